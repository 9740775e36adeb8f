// The packed pixel layout that a display prefers, and the packing of three
// 8-bit planes (red, green, blue) into it.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

struct ZYQ_API PMHPreferPixmap {
  int32_t bytesPerPixel;  // 1, 2, 3 or 4
  int32_t depth;          // bits per pixel of the display
  int32_t rowAlignment;   // every packed row is padded to a multiple of this
  int32_t redShift;       // bit position of each channel in a 24- or 32-bit pixel
  int32_t greenShift;
  int32_t blueShift;
  uint8_t redTable[256];  // colour-cube contribution of each value
  uint8_t greenTable[256];
  uint8_t blueTable[256];
  uint8_t greyTable[256];     // colour-map position of each grey value
  uint8_t abyMap8Index[256];  // display colour index of each cube or grey position
  int32_t rowsTopDown;        // 1: row 0 at the lowest address; 0: bottom-up
  int32_t useTables;          // 1 when the tables above apply
  uint8_t* colorTable;        // copy of the colour table: three planes of 256 bytes
};

// Bytes of one packed row of width pixels, padded to the row alignment (an
// alignment below 1 pads nothing).
ZYQ_API int64_t PMHPackedRowBytes(const PMHPreferPixmap* layout, int width);

// A new buffer (malloc; the caller frees it) of height packed rows made
// from the planes, whose pixel (x, y) is at (y0 + y) * rowLength + x0 + x.
// Rows are padded to the layout's alignment and stored bottom-up unless
// the layout says top-down. A layout the packer does not know (1 byte
// without tables, 3 bytes with tables) gives the buffer unfilled (zeros).
// Null for a null layout or plane, or an empty size.
ZYQ_API unsigned char* PMHPackPixmap(const PMHPreferPixmap* layout, const unsigned char* red,
                                     const unsigned char* green, const unsigned char* blue, int rowLength, int rowCount,
                                     int x0, int y0, int width, int height);

// Splits a packed pixmap of the layout back into three new planes (malloc;
// the caller frees them) of width x height bytes, rows from the top. A
// layout the unpacker does not know leaves the planes zero. Answers 0 with
// the planes null for a null layout or pixmap, or an empty size.
ZYQ_API int PMHUnpackPixmap(const PMHPreferPixmap* layout, const unsigned char* packed, int width, int height,
                            unsigned char** red, unsigned char** green, unsigned char** blue);

// Builds a virtual colour cube of red x green x blue levels and a grey
// ramp of grey levels over the colour table (three planes of tableSize
// bytes), each cube and ramp position mapped to the nearest table entry.
// The record keeps a copy of the table as three zero-padded planes of 256.
// With apply set the layout becomes 8-bit mapped. A cube of more than 256
// positions, or fewer than 2 levels of a colour (or exactly 1 grey level),
// is reported as an error and leaves the record as it was. Answers 1.
ZYQ_API int PMHUsePCT(PMHPreferPixmap* layout, int tableSize, const unsigned char* table, int redLevels,
                      int greenLevels, int blueLevels, int greyLevels, int apply);
