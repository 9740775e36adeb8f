// The word stream of DFAD feature files: 36-bit words packed two to nine
// bytes, most significant first, in blocks of 600 words from byte 3375 on.
// The readers work on the DFAD driver's record of an open file.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

enum { DFAD_STREAM_START = 3375, DFAD_BLOCK_WORDS = 600 };

// What the readers keep of an open DFAD file. The word read last is the
// 32 bits of window[0 .. 3] followed by the high four bits of window[4].
struct ZYQ_API DFADFileInfo {
  DFADFileInfo* next = nullptr;
  FILE* handle = nullptr;
  int64_t position = DFAD_STREAM_START;  // the next byte of the stream
  int32_t feature = 0;                   // the number of the current feature
  uint8_t window[5] = {};
  // 1: the low half of window[4] holds the first four bits of the next word.
  int32_t phase = 0;
  int32_t wordsInBlock = 0;  // words read in the current block
};

// The head of the driver's list of open files, searched with Promote.
ZYQ_API DFADFileInfo*& DFADFiles();

// Reads the next word into the window: 1, 0 when the file ends first, -1
// when the handle has no record.
ZYQ_API int DFADReadWord(FILE* fp);
// Moves to the header word of the next feature and records its number: 1;
// 0 at the end of the features (the stream is rewound); -1 when a word
// cannot be read or the handle has no record.
ZYQ_API int DFADNextFeature(FILE* fp);
