// Line-by-line access to text segments of data sets, to plain text files
// and to the terminal.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

// A text being read or written, owned by the caller and filled by
// GDBTextAccess and the driver's TextAccess slot.
struct ZYQ_API GDBTextHandle {
  int access;    // 0 read, 1 write or append; set by the driver
  FILE* fp;      // the data set holding the text segment
  int segment;   // the text segment, 0 when a stream is used
  FILE* stream;  // a file, the standard input or output, or null
  // The driver's own state: a block buffer, the position in it and the
  // current data block.
  char* buffer;
  int position;
  int block;
};

// Opens a text with mode "r", "w" or "a". Without a name the segment of the
// data set is used. The name "TERM" (case ignored) is the standard input
// for reading and the standard output for writing, "OFF" is nowhere; with
// a data set, a name of leading digits followed by a blank or its end is a
// segment number; any other name is a text file (parameter error 159
// naming "filename" when it cannot be opened). A data set's driver opens
// its segment (on the native format also a new one: segment 0, no name,
// mode other than "r"). Answers the segment in use, 0 for a stream or
// after a trapped error.
ZYQ_API int GDBTextAccess(FILE* fp, GDBTextHandle* handle, const char* mode, int segment, const char* name);
// Writes a line and a line end; a null line ends the text and closes its
// file (the standard output excepted). 1, or 0 after a trapped error.
ZYQ_API int GDBTextWrite(GDBTextHandle* handle, const char* line);
