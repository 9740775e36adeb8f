// The base library's own GIF writer. Its output normally goes to a stdio
// stream; a caller that wants the bytes elsewhere (in memory) installs an
// output function of its own.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

// Receives every piece of a written GIF stream with the stream handle given
// to WriteGIF; answers the bytes taken.
typedef int (*GIFWriteHandler)(FILE* file, const unsigned char* bytes, int count);

// Makes handler the output of every later WriteGIF (null: the stdio default)
// and answers it.
ZYQ_API GIFWriteHandler InstallGIFWriteHandler(GIFWriteHandler handler);

// Writes width x height palette indexes (row by row) as one GIF image with a
// global table of 256 colours: GIF87a, or GIF89a with a comment extension
// when comment is not empty. kind is unused (0); colours only shows in the
// trace; colourStyle 1 writes the table in grey. 0 when written; with the
// stdio default, 1 (nothing written) for a null file and -1 when the
// stream's error indicator is set afterwards; 1 (nothing written) for a
// size that a GIF cannot hold (outside 1 to 65535).
ZYQ_API int WriteGIF(FILE* file, const uint8_t* pixels, int kind, int width, int height, const uint8_t* red,
                     const uint8_t* green, const uint8_t* blue, int colours, int colourStyle, const char* comment);

// The first image of a GIF file as the reader gives it.
struct GIFPicInfo_t {
  uint8_t* pixels;  // width x height indexes, row by row; free()d by the caller
  int32_t width;
  int32_t height;
  uint8_t red[256], green[256], blue[256];
  int32_t normalWidth;
  int32_t normalHeight;
  char longDescription[128];
  char shortDescription[128];
  char* comment;  // the comments joined by newlines, free()d by the caller; null for none
  // Where the image lies on the logical screen, and the screen's size.
  int32_t left;
  int32_t top;
  int32_t screenWidth;
  int32_t screenHeight;
};

// Decodes the first image of the file into the record: 1, or 0 after a
// reported failure (pixels and comment then null).
int LoadGIF(const char* path, GIFPicInfo_t* pic);

// True when the file is one image filling its logical screen with the
// screen's table and nothing else: what WriteGIF writes back without loss.
bool GIFRewritesWhole(const char* path);

// ---- the GIF driver (format 45, "GIF"): one 8-bit channel with its
// colour table, pixels decoded on first use and kept in memory; a MapInfo
// raster TAB file naming a GIF opens that GIF ----

struct GDBInfo_s;
struct GDBTestInfo;
struct ProjInfo_t;

enum { GIF_FORMAT = 45 };

// Reserves format 45 and fills its record; null when it was registered.
ZYQ_API GDBInfo_s* GIFRegister();
ZYQ_API int GIFTestOpen(const GDBTestInfo* probe);
// Access "r" or "r+"; null after a trapped error.
ZYQ_API FILE* GIFOpen(const char* path, const char* access);
// One 8-bit channel, written as a GIF at close; null after a trapped error.
ZYQ_API FILE* GIFCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int GIFClose(FILE* fp);
ZYQ_API int GIFMemChanInfo(FILE* fp, int channel, void** address, int64_t* pixelStep, int64_t* lineStep,
                           int* byteSwapped);
ZYQ_API int GIFSegNext(FILE* fp, int segmentType, int previous);
ZYQ_API int GIFPctIO(FILE* fp, int write, int segment, uint8_t* table768);
ZYQ_API int GIFProjectionIO(FILE* fp, int direction, ProjInfo_t* projection);
