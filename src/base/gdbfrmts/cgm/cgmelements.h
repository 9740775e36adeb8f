// The CGM reader's element list and parser state: elements with the attributes in force for each, edge
// outlines of filled areas, counted strings, and the checks of the delimiter and font-list elements.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The attributes in force for one element: six integers, one real, then
// the six that decide a filled area's outline.
struct CGMAttributes {
  int32_t lineType = -1, lineWidth = -1, lineColour = -1, textFont = -1, textColour = -1, charHeight = -1;
  double real = -1.0;
  int32_t interior = -1, fillColour = -1, edgeType = -1, edgeWidth = -1, edgeColour = -1, edgeVisible = -1;
};

enum { CGM_OUTLINE_ELEMENT = 20, CGM_MAX_FONTS = 32 };

struct CGMReaderState {
  // Elements are counted from 1: element k is entry k - 1 of the five
  // lists, its attributes are record k; record 0 holds the defaults.
  int32_t elementCount = 0;
  std::vector<int32_t> codes, pointCounts;
  std::vector<std::vector<double>> points;
  std::vector<CGMAttributes> attributes = std::vector<CGMAttributes>(1);
  std::vector<std::string> texts;  // empty: none
  int32_t unexpectedElement = 0, formatError = 0;
  // 1 before the metafile, 2 in its descriptor, 3 in a picture's.
  int32_t parserState = 1;
  int32_t beginMetafileSeen = 0, elementListSeen = 0, beginPictureSeen = 0, endMetafileSeen = 0;
  std::string metafileName, pictureName;
  std::vector<std::string> fonts;
};

// Record 0 gets the defaults (every integer -1, the real -1.0, as a new
// record starts); any other
// record k a copy of record k - 1. `records` holds at least k + 1.
ZYQ_API void CGMInitAttributes(CGMAttributes* records, int k);
// A new element of the code with no points and no text, its record a copy
// of the one before; the new element count.
ZYQ_API int CGMAddElement(CGMReaderState* state, int code);
// After filled-area element k with c coordinate values: an outline element
// (code 20, c / 2 points, a copy of k's values) when its edge is visible,
// of some width, around a solid interior and of another colour than the
// fill. 1 when one was added.
ZYQ_API int CGMAddEdgeOutline(CGMReaderState* state, int code, int k, int c);
// A length byte and that many characters: a NUL written after them, in
// place, and the text after the length byte.
ZYQ_API char* CGMCountedString(unsigned char* parameter);
// The first element of a metafile (parser state 1).
ZYQ_API void CGMBeginMetafile(CGMReaderState* state, int elementClass, int id, const unsigned char* bytes,
                              size_t count);
// A class-0 element of the metafile descriptor (parser state 2).
ZYQ_API void CGMDelimiter(CGMReaderState* state, int id, const unsigned char* bytes, size_t count);
// The string parameter at `at` (a length byte, or 255 and a 15-bit
// length), cut at the end of the bytes; `used` gets the bytes it took.
std::string CGMReadString(const unsigned char* bytes, size_t count, size_t at, size_t* used);
// The FONT LIST element of n bytes: the names read, or n when 32 were.
ZYQ_API int CGMFontList(CGMReaderState* state, const unsigned char* bytes, int n);
