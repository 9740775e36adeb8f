// Regions of interest: the pixels of a data set over which a spectrum or
// band statistics are taken. A point with an odd square neighbourhood, a
// rectangle, or the set bits of a bitmap over a rectangle.
//
// Bitmap layout: pixel (x, y) relative to the corner is bit
// k = nXSize * y + x, bit (k mod 8) of byte k / 8 counted from the most
// significant bit; rows are not padded. The bitmap has
// (nXSize * nYSize + 7) / 8 bytes.
//
// Failures are reported as error 83 of kind 0 with the function's label;
// an error unwinds to the caller's trap, and whatever the function had
// allocated is released on the way.
#pragma once

#include <cstdint>

#include "spekra/spkapi.h"

struct HYWinEx;
struct HYWinIM;

enum HYROIType : int32_t { HY_ROI_UNKNOWN = 0, HY_ROI_POINT = 1, HY_ROI_RECTANGLE = 2, HY_ROI_BITMAP = 3 };

struct SPK_API HYROI {
  int32_t eROIType;  // HYROIType
  int32_t nXOff;     // point: centre; rectangle and bitmap: top-left corner
  int32_t nYOff;
  int32_t nXSize;  // point: odd side of the square; else the width
  int32_t nYSize;
  uint8_t* pbyBitmap;  // bitmap ROIs only; owned by the ROI
  int32_t nBitmapSeg;  // bitmap segment that holds the ROI in its file
};

struct SPK_API HYNameDesc {
  const char* pszName;
  const char* pszDesc;
};

// Names and descriptions of the ROI types, indexed by type (4 entries).
SPK_API const HYNameDesc* HYGetROITypeTable();
#define aHYROIType (HYGetROITypeTable())

// Bytes of a bitmap of that size.
SPK_API int64_t HYROIBitmapBytes(int32_t xSize, int32_t ySize);

SPK_API HYROI* HYCreateROI();
SPK_API void HYFreeROI(HYROI* roi);
// The list grown by one entry at index count (initialised as a new ROI);
// count 0 makes a new list of one. Null on failure, the old list intact.
SPK_API HYROI* HYAddROI(HYROI* list, int count);
SPK_API void HYFreeROIList(HYROI* list, int count);
// A zeroed bitmap of the ROI's size in place of any earlier one. 0 or 1.
SPK_API int HYAllocROIBitmap(HYROI* roi);

// Bits of pixel (x, y) relative to the ROI's corner. A pixel outside the
// ROI's size, or an ROI without a bitmap, is left alone and reads as 0.
SPK_API void HYSetROIBit(HYROI* roi, int x, int y);
SPK_API void HYClrROIBit(HYROI* roi, int x, int y);
SPK_API int HYGetROIBit(const HYROI* roi, int x, int y);

// A range of bitmap lines that holds every set bit (it may start one line
// early and end up to two late). 0 or 1.
SPK_API int HYBitmapROIBounds(const HYROI* roi, int* firstLine, int* lastLine);

// Whether and where the ROI's box overlaps the window of samples
// (offset ... offset + samples * interval - 1); on overlap the first and
// last sample column and line, inclusive. 0 or 1.
SPK_API int HYROIWin(const HYROI* roi, int xOff, int yOff, int numXSamples, int numYSamples, int xInterval,
                     int yInterval, int* overlaps, int* firstX, int* firstY, int* lastX, int* lastY);
// Whether sample (column, line) of the window lies in the ROI. 0 or 1.
SPK_API int HYInROIWin(const HYROI* roi, int xOff, int yOff, int xInterval, int yInterval, int sampleX, int sampleY,
                       int* inside);
// The same against the offsets, sample counts and intervals of an
// explicit-sample or index-map window.
SPK_API int HYROIWinEx(const HYROI* roi, const HYWinEx* pWinEx, int* overlaps, int* firstX, int* firstY, int* lastX,
                       int* lastY);
SPK_API int HYROIWinIM(const HYROI* roi, const HYWinIM* pWinIM, int* overlaps, int* firstX, int* firstY, int* lastX,
                       int* lastY);
SPK_API int HYInROIWinEx(const HYROI* roi, const HYWinEx* pWinEx, int sampleX, int sampleY, int* inside);
SPK_API int HYInROIWinIM(const HYROI* roi, const HYWinIM* pWinIM, int sampleX, int sampleY, int* inside);

// Merges the list into one bitmap ROI: the given one (its box kept, the
// rest clipped away) or, with null, a new one over the union of the boxes,
// which the caller then owns. Null on failure.
SPK_API HYROI* HYConsolidateROIs(const HYROI* list, int count, HYROI* consolidated);
