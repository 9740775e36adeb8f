// A block-cached reader of one file with a reader of lines and of
// group-code pairs on top (a code line holding a whole number, then a
// value line), which keeps named positions so that a caller can come back
// to a part of the file without searching for it again.
//
// The file is read forward block by block; seeking to a mark costs one
// block read at most.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

// The group last read: its value text (the reader's line buffer, valid
// until the next read), its code and its code line as read without the
// trailing blanks (at most seven characters).
struct ZYQ_API LSCCacheGroup {
  char* value;
  int32_t code;
  char codeText[8];
};

struct LSCCacheMark;

struct ZYQ_API LSCCache_t {
  FILE* file;
  FILE* secondFile;  // closed with the reader when set
  int32_t swap;      // 1: every 4-byte word read is byte-reversed
  uint8_t* block;    // capacity words, allocated on the first read
  int64_t blockOffset;
  int64_t blockBytes;  // -1 while no block is loaded
  int32_t capacity;    // words per block
  int32_t wordSize;
  char* line;  // the last line read, without its line end
  int64_t lineSize;
  int64_t previousLine;  // where the last line (or group) began; -1 none
  int64_t currentLine;   // where the next read begins
  LSCCacheGroup group;
  int32_t previousCode;  // the code of the group before, -1 none
  int64_t lineCount;
  LSCCacheMark* marks;  // in the order their names were first set
};

// Opens the file (DKOpen with the format and mode "rm"); null when it
// cannot be opened. The record is the caller's to free with LSCCacheFree
// after LSCCacheClose.
ZYQ_API LSCCache_t* LSCCacheOpen(const char* path, int format, int unused, int swap, int words);
ZYQ_API void LSCCacheClose(LSCCache_t* reader);
ZYQ_API void LSCCacheFree(LSCCache_t* reader);
// Frees the buffers and the marks; the file stays open.
ZYQ_API void LSCCacheRelease(LSCCache_t* reader);
// Forgets the line state, so that reading starts afresh.
ZYQ_API void LSCCacheResetLines(LSCCache_t* reader);

// The 32-bit value of the four bytes at the offset (any alignment), read
// as little-endian; bytes past the end of the file read as 0. 1, or 0 when
// the file has no byte there.
ZYQ_API int LSCCacheReadWord(LSCCache_t* reader, int64_t offset, uint32_t* word);
ZYQ_API int LSCCacheReadByte(LSCCache_t* reader, int64_t offset, int index, uint8_t* byte);
ZYQ_API int LSCCacheReadHalf(LSCCache_t* reader, int64_t offset, int index, uint16_t* half);
// count bytes at the offset into buffer (room for count + 4), terminated.
ZYQ_API int LSCCacheReadText(LSCCache_t* reader, int64_t offset, char* buffer, int count);
ZYQ_API int LSCCacheReadNumber(LSCCache_t* reader, int64_t offset, double* value);

// The next line without its line end (carriage returns left out), or null
// at the end of the data. A last line without a line feed is delivered.
ZYQ_API char* LSCCacheReadLine(LSCCache_t* reader);
// The next group; comments (code 999) and blank code lines (unless the
// group before had code 1) are skipped. Null at the end of the data.
ZYQ_API LSCCacheGroup* LSCCacheReadGroup(LSCCache_t* reader);
ZYQ_API LSCCacheGroup* LSCCacheCurrentGroup(LSCCache_t* reader);
ZYQ_API char* LSCCacheCurrentLine(LSCCache_t* reader);
// Where the last group (or line) read began.
ZYQ_API int64_t LSCCacheLastPosition(const LSCCache_t* reader);

// Marks, by name without regard to case. SetMark records the start of the
// last group read: 1 for a new name, 0 when its position was replaced.
ZYQ_API int LSCCacheSetMark(LSCCache_t* reader, const char* name);
// Makes the mark's position the next read; nothing for an unknown name.
ZYQ_API void LSCCacheSeekMark(LSCCache_t* reader, const char* name);
// Makes the position the next read.
ZYQ_API void LSCCacheSeek(LSCCache_t* reader, int64_t position);
// Gives `to` the position of `from`: 1, or 0 when `from` is unknown.
ZYQ_API int LSCCacheCopyMark(LSCCache_t* reader, const char* from, const char* to);
// 1 when no mark exists at all, or `name` is known and `other` is unknown
// or lies before it; else 0.
ZYQ_API int LSCCacheMarkBefore(LSCCache_t* reader, const char* name, const char* other);
// 1 with the position of the named mark.
ZYQ_API int LSCCacheMarkPosition(LSCCache_t* reader, const char* name, int64_t* position);
