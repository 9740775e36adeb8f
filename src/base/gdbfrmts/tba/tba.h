// The ASCII table driver (format 66, "TBA"): the record it keeps of each
// open table file, the CreateLayer slot it installs and the token routines
// with which its Open slot splits the lines of a table file's header.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

enum { TBA_FORMAT = 66 };

// One open table file. The records form a process-wide list searched with
// Promote: `next` and `handle` lead every record.
struct TBAFileInfo {
  TBAFileInfo* next;
  FILE* handle;
  char* title;          // heap, owned: the title line of the header
  GDBLayer_t** layers;  // a table file holds at most one layer
  int32_t layerCount;
  int32_t headerWritten;  // 1 once the file's header is present
};

// The head of the list of open table files.
TBAFileInfo*& TBAOpenFiles();

// The CreateLayer slot: the table's one layer (segment 1) named and
// described as given, the description also becoming the file's title;
// the header is then written again before the first record. None for a
// handle the driver does not hold open and for a file that already has
// its layer. The extra text is not used.
ZYQ_API GDBLayer_t* TBACreateLayer(FILE* fp, const char* name, const char* description, const char* options);

// The cursor moves past the white space at its position (the current
// locale's white space); answers the new position, the first character
// that is not white space or the terminating zero.
ZYQ_API char* TBASkipWhiteSpace(char** cursor);
// The cursor moves past the token at its position and the white space that
// follows it; answers the new position: the next token or the end.
ZYQ_API char* TBASkipToken(char** cursor);
// A new heap text (free() it) of the text's first token, whole: empty when
// the text is empty or begins with white space.
ZYQ_API char* TBAFirstToken(const char* text);
