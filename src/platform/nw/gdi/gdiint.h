// What the drawing modules share: where a DC's pixels are and how a
// colour and a raster operation reach them.
#pragma once

#include "platform/nw/nwint.h"

namespace nw {

// The pixels a DC draws into: the image, the image position of the DC's
// device origin and the rectangle (image coordinates) it may touch.
struct Surface {
  Image* img = nullptr;
  int ox = 0, oy = 0;
  NWRect clip{};
};

// A new drawing object, tracked so that stale handles are refused.
NWGdiObject* NewObject(int kind);
bool IsLiveDC(NWHDC hdc);
bool IsLiveObject(NWHGDIOBJ obj, int kind);
// False when the DC draws nowhere (a stale window, the screen DC).
bool GetSurface(NWHDC hdc, Surface* s);
// A colour reference, palette indices resolved through the DC's palette.
uint32_t ColorOf(NWHDC hdc, NWCOLORREF c);
uint32_t ApplyRop2(int rop, uint32_t dst, uint32_t pen);
// Fills a rectangle of device coordinates with the raster operation.
void FillDevice(const Surface& s, NWRect r, uint32_t px, int rop);

}  // namespace nw
