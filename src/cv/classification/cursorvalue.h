// The value of an image's pixel under the cursor of the active viewer, the
// cursor's place carried into the image's projection when they differ.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNRasterLayer;
class TYRNObject;

// 1 with *value the full-resolution pixel's value (and *usedArea, when
// asked, the map area the cursor is over); 0 when there is no cursor, the
// place cannot be converted or it falls outside the image.
ZYQ_API int TYRNImageValueAtCursor(TYRNRasterLayer* image, double* value, TYRNObject** usedArea = nullptr);

// The same place as the image's full-resolution pixel and line, truncated;
// 0 under the same conditions, writing nothing.
ZYQ_API int TYRNImagePixelAtCursor(TYRNRasterLayer* image, int* pixel, int* line, TYRNObject** usedArea = nullptr);
