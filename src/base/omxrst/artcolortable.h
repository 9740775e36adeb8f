// The colour table of a style list: indexed output colours that palette
// colours of the list's parameters refer to, its default contents, and the
// conversions between a list and a 256-entry pseudo-colour table (red,
// green and blue planes of 256 bytes each).
#pragma once

#include <cstdint>

#include "base/xom/omxcolor.h"
#include "platform/export/zyqapi.h"

struct ARTStyleList_t;
struct ARTStyle_t;
struct ARTPrimitiveDeclr_t;

ZYQ_API int ARTCreateColorTable(ARTStyleList_t* list);
ZYQ_API void ARTDestroyColorTable(ARTStyleList_t* list);
ZYQ_API int ARTAddColor(ARTStyleList_t* list, const OMXColor2_t* color);
ZYQ_API int ARTModifyColor(ARTStyleList_t* list, int index, const OMXColor2_t* color);
// 1, or 0 for an index outside the table.
ZYQ_API int ARTRemoveColor(ARTStyleList_t* list, int index);
ZYQ_API int ARTCountColor(const ARTStyleList_t* list);
ZYQ_API OMXPalette_t* ARTGetColorTable(const ARTStyleList_t* list);
ZYQ_API OMXColor2_t* ARTGetColor(const ARTStyleList_t* list, int index);
ZYQ_API int ARTPutColorTable(ARTStyleList_t* list, OMXPalette_t* table);
ZYQ_API int ARTUseDefaultColorTable(ARTStyleList_t* list);
// Ties the "Color" values of the style's parts to the list's table. The
// parts get new values: pooled ones are shared and never changed in place.
ZYQ_API void ARTSetColorTable(ARTStyleList_t* list, ARTStyle_t* style);
ZYQ_API OMXPalette_t ARTColorTableFromOMXColor2(const OMXColor2_t* color);
// A new null-terminated array (the caller frees it, not the colours) of
// the "Color" records of the list's parts in the colour space.
ZYQ_API OMXColor2_t** GetListOfColorbyRST(const ARTStyleList_t* list, int colorSpace, int* count);
ZYQ_API ARTStyleList_t* ARTBuildARTFromPCT(const uint8_t* pct, const ARTPrimitiveDeclr_t* primitive);
// A new 768-byte table (free()).
ZYQ_API uint8_t* ARTBuildPCTFromART(const ARTStyleList_t* list);

// An RGB colour with no palette.
OMXColor2_t ARTRgbColor(int red, int green, int blue);
