// An image of fixed-size lines of which only a window of consecutive lines
// is in memory; the rest lives in a temporary file, and the caller asks
// for the lines it needs before touching them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

// Access flags of FBAccessLine.
enum { FB_READ = 1, FB_WRITE = 2 };

struct ZYQ_API FBImage_t {
  int32_t width;
  int32_t lines;
  int32_t pixelSize;
  int32_t linesInMemory;
  int32_t firstResident;
  int32_t endResident;
  uint8_t** lineTable;
  uint8_t* block;
  int32_t lastAccess;
  int32_t allInMemory;
  FILE* file;
  char* fileName;
};

// The line table: entries of resident lines point at their bytes, the
// others are null. The lines in memory are clamped into 1 ... lines.
ZYQ_API uint8_t** FBAllocImage(int width, int lines, int pixelSize, int linesInMemory, FBImage_t* image);
// Makes lines line - before ... line + after (clipped to the image)
// resident for the access the flags name; fetch pointers from the table
// after each call.
ZYQ_API void FBAccessLine(int line, int before, int after, int flags, FBImage_t* image);
// Closes and removes the backing file, frees the table and the block;
// resident lines are not saved.
ZYQ_API void FBFreeImage(FBImage_t* image);
