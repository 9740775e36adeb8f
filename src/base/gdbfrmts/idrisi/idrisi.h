// Idrisi raster images: the record of an open image and the line readers
// of the two forms that cannot be addressed by offset.
//
// ASCII images hold one decimal value per text line, image line after
// image line. Packed binary images are a headerless sequence of run pairs
// (count, value) whose runs continue across line ends: 2-byte pairs of an
// unsigned 8-bit count and a byte for 8-bit images, 4-byte pairs of a
// signed 16-bit count and a 16-bit value, both least significant byte
// first, for 16-bit images.
//
// The driver makes channel 1 of such an image a function channel with one
// of the readers below and marks it byte-swapped: the readers deliver
// samples least significant byte first, as the file has them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/export/zyqapi.h"

// Data types of Idrisi images.
enum { IDR_TYPE_BYTE = 1, IDR_TYPE_INTEGER = 2, IDR_TYPE_REAL = 4 };

struct ZYQ_API IDRFileInfo {
  IDRFileInfo* next = nullptr;
  FILE* fp = nullptr;
  int32_t dataType = IDR_TYPE_BYTE;
  int32_t rows = 0;
  // The file position of every image line. Entry 0 is -1 until the first
  // read builds the table; a line whose start the data never reached keeps
  // -1 after that and reads as zeros.
  std::vector<int64_t> lineStarts;
  // Packed images: how many values of the run in a line's first pair
  // belong to the lines before it.
  std::vector<int32_t> runAdjust;
};

// The driver's open images; the head is the image being read, which the
// driver's channel transfer makes current before the raw engine asks the
// readers for a line.
extern IDRFileInfo* IDRList;

// Line readers of the function channel (FCNLineFunc): line `line` (from 0)
// of `width` values of the current image into `buffer`. The first call
// builds the line-start table with one pass over the file. Lines outside
// the image, lines the data never reached and values missing at the end
// of the data read as zeros.
ZYQ_API int IDRReadAsciiLine(FILE* fp, intptr_t data, int line, int width, void* buffer);
ZYQ_API int IDRReadPackedLine(FILE* fp, intptr_t data, int line, int width, void* buffer);
