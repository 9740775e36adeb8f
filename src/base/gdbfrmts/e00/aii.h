// The Arc/Info import/export driver (format 52, "E00"): the records it
// keeps of its open files and of the layers it makes, the line reader the
// driver reads its files through, and the ClearLayer slot it installs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

enum { AII_FORMAT = 52 };

// The driver's state of one layer, attached as the layer's driver data to
// every layer the driver makes (read from an E00 file or created in one)
// and freed with the layer.
struct ZYQ_API AIILayerInfo {
  int32_t kind;    // the coverage part the layer stands for
  char* coverage;  // heap, owned: the coverage's name
};

// The line reader's state of one file. Uncompressed files are read in
// chunks through one buffer (a memory-mapped file is its own single
// chunk); the compressed export form is decoded into logical lines of at
// most 200 characters.
struct ZYQ_API AIILineState {
  int32_t compressed = 0;  // the number after "EXP "
  int32_t mapped = 0;      // the chunk is the file's mapped view
  int32_t line = 0;        // number of the current line; 0 before the first
  // The chunk: `data` holds `length` bytes of the file from `chunkStart`.
  std::vector<char> buffer;
  const char* data = nullptr;
  int64_t length = 0;
  int64_t chunkSize = 0;  // fixed at the first fill unless set before it
  int64_t chunkStart = 0;
  int64_t chunksRead = 0;
  int64_t nextFill = 0;   // file position after the last chunk
  int64_t position = 0;   // read position inside the chunk
  int64_t lineStart = 0;  // file offset of the current line
  int32_t seeked = 0;     // the read position was set by a seek
  int32_t atEnd = 0;      // no more data
  std::string text;       // the current line
};

// One open E00 file. The records form a process-wide list searched with
// Promote: `next` and `handle` lead every record.
struct ZYQ_API AIIFileInfo {
  AIIFileInfo* next;
  FILE* handle;
  AIILineState reader = {};
};

// The head of the list of open E00 files.
AIIFileInfo*& AIIOpenFiles();

// The ClearLayer slot: 1 when the layer of an open E00 file carries no
// driver state (it is empty), 0 for a layer carrying the driver's record
// and for a layer of a file the driver does not hold open. Nothing is
// changed but the order of the list of open files.
ZYQ_API int AIIClearLayer(GDBLayer_t* layer);

// ---- the line reader ----

// The next logical line (never null: "" at the end), counting lines. A
// compressed line that runs past 200 characters is error 11.
ZYQ_API const char* AIIReadLine(AIIFileInfo* file);
// The chunk at the file position after the previous one (the first chunk
// when no line was read yet), with read errors made non-fatal; its first
// line. A fill that reads nothing sets the end of data.
ZYQ_API const char* AIIFillBuffer(AIIFileInfo* file);
// The next character of a compressed file across physical lines; 0 at the
// end of the file.
ZYQ_API int AIINextCompressedChar(AIIFileInfo* file);
// Decodes the next logical line of a compressed file into the state's
// text.
ZYQ_API const char* AIIDecodeCompressedLine(AIIFileInfo* file);
// 1 when the text is empty or only white space.
ZYQ_API int AIIIsBlank(const char* text);
// Back to the start of the file, its first line read.
ZYQ_API void AIIRewind(AIIFileInfo* file);
// Back to an offset AIITell gave: the next AIIReadLine returns the line
// after the one that was current there.
ZYQ_API void AIISeek(AIIFileInfo* file, int64_t offset);
ZYQ_API int64_t AIITell(const AIIFileInfo* file);
ZYQ_API int AIIAtEnd(const AIIFileInfo* file);
