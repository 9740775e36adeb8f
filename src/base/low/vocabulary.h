// Numbers and small checks that every layer shares, kept here once: the
// format numbers of the open-file table, the types of the layers and
// segments of a data set, and the predicates that were copied per file.
#pragma once

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/low/fptable.h"

// Format numbers of drivers that code outside the driver refers to, and
// two that the disk file layer gives to files no driver reads.
enum : int {
  GDB_FORMAT_PLAIN_FILE = 1,          // plain disk files, opened by no driver
  GDB_FORMAT_NATIVE = 3,              // the native raster file ZYQDSK
  GDB_FORMAT_SOCKET = 5,              // socket links, and the video display over one
  GDB_FORMAT_VIDEO_DISPLAY = 5,       // the "Video Display" driver
  GDB_FORMAT_PARAMETER_FILE = 6,      // the parameter file
  GDB_FORMAT_RAW = 8,                 // the raw image engine's own format
  GDB_FORMAT_LINE_GRAPH = 21,         // line graphs
  GDB_FORMAT_TAPE = 30,               // tape drives and tape files
  GDB_FORMAT_BMP = 59,                // OS/2 and Windows bitmaps
  GDB_FORMAT_MEMORY = 60,             // data sets in memory
  GDB_FORMAT_RST = 62,                // style table files
  GDB_FORMAT_COMPRESSED_MEMORY = 67,  // data sets in memory, stored by columns
  GDB_FORMAT_COMBINED = 69,           // combined vector layers
  GDB_FORMAT_AVHRR = 74,              // NOAA AVHRR scenes
  GDB_FORMAT_NATIVE_TILED = 86,       // the native file's tiled layers
  GDB_FORMAT_SERIAL = 94,             // serial ports
  GDB_FORMAT_JOIN = 146,              // joined tables
  GDB_FORMAT_SERVER = 149             // data sets held by the data-server program
};

// Layer types: the file and an image channel, then the segment types.
enum : int {
  GDB_LAYERTYPE_FILE = 1,
  GDB_LAYERTYPE_IMAGE = 2,
  GDB_SEG_BITMAP = 101,
  GDB_SEG_VECTOR = 116,
  GDB_SEG_SIGNATURE = 121,
  GDB_SEG_GEOREF = 150,
  GDB_SEG_ORBIT = 160,
  GDB_SEG_LUT = 170,
  GDB_SEG_PCT = 171,
  GDB_SEG_BREAKPOINT_LUT = 172,
  GDB_SEG_BREAKPOINT_PCT = 173,
  GDB_SEG_APMODEL = 180,
  GDB_SEG_BINARY = 180,  // sensor models and other opaque contents
  GDB_SEG_ARRAY = 181,
  GDB_SEG_SYSTEM = 182,
  GDB_SEG_GCP = 214
};

// A handle that the open-file table knows.
inline bool IMPHandleValid(const void* handle) { return handle && fpValidate(handle); }

// Two names that are equal without regard to case; a missing name equals
// nothing.
inline bool IMPSameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// A copy of the text on the heap (released with free()); null for null.
inline char* IMPCopyText(const char* text) { return text ? strdup(text) : nullptr; }
