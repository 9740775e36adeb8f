// What the drawing modules share: where a DC's pixels are and how a
// colour and a raster operation reach them.
#pragma once

#include <functional>
#include <vector>

#include "platform/nw/nwint.h"

namespace nw {

// The pixels a DC draws into: the image, the image position of the DC's
// device origin and the rectangle (image coordinates) it may touch. When
// the DC clips to more than one rectangle, rgn (device coordinates) says
// which pixels of that rectangle are in.
struct Surface {
  Image* img = nullptr;
  int ox = 0, oy = 0;
  NWRect clip{};
  const Region* rgn = nullptr;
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
// Whether a pixel (image coordinates) may be drawn.
bool InClip(const Surface& s, int x, int y);
// Calls f(x0, x1) for each run of drawable pixels of image row y within
// [x0, x1).
void ClipSpans(const Surface& s, int y, int x0, int x1, const std::function<void(int, int)>& f);

// Leaves the code of a failed call for NWGetLastError.
void SetError(uint32_t code);

// Polygon scan conversion shared by fills, regions and wide pens: for each
// row y in [ylo, yhi), span(y, x0, x1) gets each run of pixels whose
// centres lie inside (left edges inclusive, right ones not).
struct DPoint {
  double x, y;
};
using Rings = std::vector<std::vector<DPoint>>;
void ScanRings(const Rings& rings, bool winding, int ylo, int yhi, const std::function<void(int, int, int)>& span);

// Polygons of logical points as rings of device coordinates.
Rings DeviceRings(NWHDC dc, const NWPoint* points, const int* counts, int polygons);
bool HasPen(NWHDC dc);
bool HasBrush(NWHDC dc);
// Fills rings of device coordinates with the raster operation.
void FillRingsDevice(const Surface& s, const Rings& rings, bool winding, uint32_t px, int rop);
// The outline of a line of the given width along the points: a rectangle
// per segment, caps at the ends of an open line, joins at the corners;
// filled under the winding rule, it is their union.
Rings StrokeRings(const std::vector<DPoint>& pts, double width, uint32_t endCap, uint32_t join, bool closed);
// What a rectangle's outline covers with the pen: the pixels inside
// outer and not inside inner, the brush filling inner.
void PenFrame(const Pen& p, NWRect r, NWRect* outer, NWRect* inner);
// The pixels on and off of a cosmetic pen's style (none for a solid one).
const std::vector<int>& DashPattern(uint32_t style);
// Strokes device points with the DC's pen.
void StrokeFigure(NWHDC dc, const Surface& s, const NWPoint* dev, int n, bool closed);
// While a path is being recorded, the line and polygon calls add to it
// (logical points) instead of drawing.
bool Recording(NWHDC dc);
void RecordFigure(NWHDC dc, const NWPoint* pts, int n, bool closed);
void RecordLineTo(NWHDC dc, NWPoint from, NWPoint to);

// Device-independent bitmaps (dib.cpp).
size_t DibStride(int width, int bpp);
bool ValidDib(const NWBitmapInfo* info);
// Decodes one row (top-down index) of a DIB into pixels; bits holds the
// scan lines [firstRowInBits, firstRowInBits + rowsInBits).
bool DibRow(NWHDC hdc, const NWBitmapInfo* info, const uint8_t* bits, int topRow, int firstRowInBits, int rowsInBits,
            uint32_t usage, uint32_t* out);
// Brings a DIB section's pixels up to date with its bits before drawing.
void DibSectionIn(NWGdiObject* bitmap);

// Regions (rgn.cpp).
Region RectRegion(NWRect r);
Region RingsRegion(const Rings& rings, bool winding, bool* ok);
// NW_RGN_AND ... NW_RGN_COPY; ok turns false when the result would be too
// large to hold.
Region CombineRegions(const Region& a, const Region& b, int mode, bool* ok);
bool RegionContains(const Region& r, int x, int y);
int RegionKind(const Region& r);
void OffsetRegion(Region* r, int dx, int dy);

// Metafile DCs write each call down as it is made.
void MetaPoints(NWHDC hdc, uint32_t type, const NWPoint* pts, int count);
void MetaValue(NWHDC hdc, uint32_t type, uint32_t value);
// A record of its type alone (the path brackets and path drawing).
void MetaMark(NWHDC hdc, uint32_t type);
void MetaSelect(NWHDC hdc, NWGdiObject* o);
void MetaText(NWHDC hdc, int x, int y, uint32_t options, const NWRect* rect, const char* text, int count,
              const int* dx);
// An object deleted: its handles in recordings are deleted too.
void MetaForget(NWGdiObject* o);
// A metafile DC freed without being closed.
void MetaDrop(NWHDC hdc);

}  // namespace nw
