// The small routines the Ilwis drivers share for their per-file state: the data-file record and its release,
// and the lookup of a class name in a domain's packed class list.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

typedef char** StringList;

// One data file of a driver's state.
struct ILWISDataFile {
  FILE* file;  // of the disk-file layer; may be null
  char* path;
  StringList lists[4];
  int32_t words[2];  // not touched here
  int64_t* offsets;
};

// A domain's classes packed one after the other: the name (NUL-ended), 8
// bytes, and for kind 4 or more kind - 3 further NUL-ended texts, the first
// of them the class code. `bytes` bounds the list.
struct ILWISDomain {
  int32_t width;
  int32_t classCount;
  int32_t kind;
  const char* classes;
  size_t bytes;
};

// Has no effect; the drivers call it while they create their state.
ZYQ_API void ILWISInitState();
// Closes the file, frees the offsets, the four lists and the path.
ZYQ_API void ILWISFreeDataFile(ILWISDataFile record);
// Class n (from 1): 1 with a heap copy of its name and, for kind 4, of its
// code; 0 when the list ends first. Both texts are null unless set; the
// caller frees them.
ZYQ_API int ILWISClassName(const ILWISDomain* domain, int n, char** name, char** code);
