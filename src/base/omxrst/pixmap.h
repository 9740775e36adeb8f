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
  uint8_t* colorTable;        // copy of the display's colour table (three planes)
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
                                     const unsigned char* green, const unsigned char* blue, int rowLength,
                                     int rowCount, int x0, int y0, int width, int height);
