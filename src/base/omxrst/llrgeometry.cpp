// The raster devices' pixel-coordinate drawing: clipped plotting through the active writer, thin lines, filled
// polygons over the scan converter, outlined and filled ellipses, glyph bitmaps, clears and scaled images.

#include "base/omxrst/llrgeometry.h"

#include "base/omxrst/llrprims.h"
#include "base/omxrst/polyscan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Draws the pixel when the clip rectangle and the mask let it through.
inline void Plot(VDS_t* v, int x, int y) {
  if (x < v->clipX0 || x >= v->clipX1 || y < v->clipY0 || y >= v->clipY1) return;
  if (v->maskOn && v->mask && !LLRMaskBit(v, x, y)) return;
  if (!v->pp) return;
  LLRCursor_t& c = LLRCursor();
  c.x = x;
  c.y = y;
  v->pp();
}

bool BoxOutside(const VDS_t* v, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return x1 < v->clipX0 || x0 > v->clipX1 - 1 || y1 < v->clipY0 || y0 > v->clipY1 - 1;
}

int Run(int y, int x0, int x1) {
  VDS_t* v = LLRCursor().vds;
  if (v->pp == LLRPP24 && !v->maskOn) {
    if (!v->planes[0]) return 0;
    const int64_t at = int64_t{x0} + int64_t{y} * v->pixWidth;
    const size_t n = static_cast<size_t>(int64_t{x1} - x0 + 1);
    for (int c = 0; c < 3; ++c) std::memset(v->planes[c] + at, v->pixel[c], n);
    return 0;
  }
  for (int x = x0; x <= x1; ++x) Plot(v, x, y);
  return 0;
}

// The ellipse walk of one quadrant: draws the two start points, then
// calls visit with (x, y) after every step.
template <typename Visit>
void WalkEllipse(VDS_t* vds, int rx, int ry, int cx, int cy, Visit visit) {
  const int64_t a2 = int64_t{rx} * rx, b2 = int64_t{ry} * ry;
  int64_t x = 0, y = ry;
  int64_t d1 = (1 - 2 * int64_t{ry}) * a2 + 2 * b2;
  int64_t d2 = b2 - 2 * (2 * int64_t{ry} - 1) * a2;
  int64_t t = 3, u = 1, v = int64_t{ry} - 1, w = (4 * int64_t{ry} - 6) * a2;
  Plot(vds, cx, cy + ry);
  Plot(vds, cx, cy - ry);
  while (y > 0) {
    if (d1 < 0) {
      d1 += 2 * b2 * t;
      d2 += 4 * b2 * u;
      t += 2;
      u += 1;
      x += 1;
    } else if (d2 < 0) {
      d1 += 2 * b2 * t - 4 * a2 * v;
      d2 += 4 * b2 * u - w;
      t += 2;
      u += 1;
      x += 1;
      y -= 1;
      v -= 1;
      w -= 4 * a2;
    } else {
      d1 -= 4 * a2 * v;
      d2 -= w;
      y -= 1;
      v -= 1;
      w -= 4 * a2;
    }
    visit(static_cast<int>(x), static_cast<int>(y));
  }
}

bool EllipseOutside(const VDS_t* v, int rx, int ry, int cx, int cy) {
  return rx < 0 || ry < 0 || BoxOutside(v, int64_t{cx} - rx, int64_t{cy} - ry, int64_t{cx} + rx, int64_t{cy} + ry);
}

}  // namespace

void LLRPutPixel(VDS_t* vds, int x, int y) {
  if (!vds) return;
  LLRMakeCurrent(vds);
  Plot(vds, x, y);
}

void LLRThinLine(VDS_t* vds, int x0, int y0, int x1, int y1) {
  if (!vds) return;
  LLRMakeCurrent(vds);
  if (BoxOutside(vds, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1))) return;
  const int64_t dx = std::llabs(int64_t{x1} - x0), dy = std::llabs(int64_t{y1} - y0);
  const bool xMajor = dy < dx;
  // Major and minor axes: position, step, extent and clip range.
  int64_t major = xMajor ? x0 : y0, minor = xMajor ? y0 : x0;
  const int64_t sMajor = (xMajor ? x1 >= x0 : y1 >= y0) ? 1 : -1;
  const int64_t sMinor = (xMajor ? y1 >= y0 : x1 >= x0) ? 1 : -1;
  const int64_t dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
  const int64_t lo = xMajor ? vds->clipX0 : vds->clipY0, hi = (xMajor ? vds->clipX1 : vds->clipY1) - 1;
  const int64_t A = 2 * dMinor, B = 2 * (dMinor - dMajor);
  int64_t d = 2 * dMinor - dMajor;
  int64_t steps = dMajor;
  // A start before the clip range jumps straight to its edge: after F
  // major steps the minor moves are the one count that keeps the decision
  // within [B, A), as stepping would have left it.
  const int64_t F = sMajor > 0 ? (major < lo ? lo - major : 0) : (major > hi ? major - hi : 0);
  if (F > 0) {
    if (F > steps) return;
    const int64_t t = (dMajor + F * A) / (2 * dMajor);
    d += (F - t) * A + t * B;
    major += sMajor * F;
    minor += sMinor * t;
    steps -= F;
  }
  // Steps beyond the far edge of the clip range cannot draw.
  const int64_t room = sMajor > 0 ? hi - major : major - lo;
  if (room < 0) return;
  steps = std::min(steps, room);
  for (int64_t i = 0;; ++i) {
    // Both stay between the end points, so they fit an int.
    Plot(vds, static_cast<int>(xMajor ? major : minor), static_cast<int>(xMajor ? minor : major));
    if (i == steps) break;
    major += sMajor;
    if (d < 0) {
      d += A;
    } else {
      d += B;
      minor += sMinor;
    }
  }
}

void LLRFilledPolygon(VDS_t* vds, const GDBVertex* vertices, int count) {
  if (!vds || !vertices || count <= 0) return;
  LLRMakeCurrent(vds);
  if (vds->clipX1 <= vds->clipX0 || vds->clipY1 <= vds->clipY0) return;
  const int32_t window[4] = {vds->clipX0, vds->clipY0, vds->clipX1 - 1, vds->clipY1 - 1};
  LLRScanPolygon(vds, count, vertices, window, Run);
}

void LLREllipse(VDS_t* vds, int rx, int ry, int cx, int cy) {
  if (!vds) return;
  LLRMakeCurrent(vds);
  if (EllipseOutside(vds, rx, ry, cx, cy)) return;
  WalkEllipse(vds, rx, ry, cx, cy, [vds, cx, cy](int px, int py) {
    Plot(vds, cx + px, cy + py);
    Plot(vds, cx - px, cy + py);
    Plot(vds, cx + px, cy - py);
    Plot(vds, cx - px, cy - py);
  });
}

void LLRFilledEllipse(VDS_t* vds, int rx, int ry, int cx, int cy) {
  if (!vds) return;
  LLRMakeCurrent(vds);
  if (EllipseOutside(vds, rx, ry, cx, cy)) return;
  WalkEllipse(vds, rx, ry, cx, cy, [vds, cx, cy](int px, int py) {
    // Only the part of the row inside the clip rectangle can draw.
    const int from = std::max(cx - px, vds->clipX0), to = std::min(cx + px, vds->clipX1 - 1);
    for (int row : {cy + py, cy - py})
      for (int xx = from; xx <= to; ++xx) Plot(vds, xx, row);
  });
}

void LLRDisplayGlyph(VDS_t* vds, const LLRGlyph_t* glyph, int penX, int penY) {
  if (!vds || !glyph || !glyph->bits) return;
  LLRMakeCurrent(vds);
  const int bitsPerRow = glyph->rightBearing - glyph->leftBearing;
  if (bitsPerRow <= 0) return;
  const int rowBytes = (bitsPerRow + 7) / 8;
  const int last = penX + glyph->rightBearing;
  const uint8_t* row = glyph->bits;
  for (int y = penY - glyph->ascent; y < penY + glyph->descent; ++y, row += rowBytes) {
    int column = penX + glyph->leftBearing;
    for (int byte = 0; byte < rowBytes && column < last; ++byte)
      for (int bit = 7; bit >= 0 && column < last; --bit) {
        ++column;
        if ((row[byte] >> bit) & 1) Plot(vds, column, y);
      }
  }
}

void LLRClear(VDS_t* vds, int x0, int y0, int x1, int y1) {
  if (!vds) return;
  LLRMakeCurrent(vds);
  x0 = std::max(x0, vds->clipX0);
  y0 = std::max(y0, vds->clipY0);
  x1 = std::min(x1, vds->clipX1 - 1);
  y1 = std::min(y1, vds->clipY1 - 1);
  if (x0 >= x1 || y0 >= y1 || !vds->clear) return;
  const OMXColor2_t drawing = vds->color;
  vds->color = vds->backColor;
  vds->recolor = 1;
  LLRMakeCurrent(vds);
  vds->clear(x0, y0, x1, y1);
  vds->color = drawing;
  // The next drawing converts the drawing colour afresh.
  vds->recolor = 1;
}

void LLRPutImage(VDS_t* vds, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceX, int sourceY,
                 int sourceWidth, int sourceHeight, int x0, int y0, double xStep, double yStep) {
  if (!vds || !vds->putImage) return;
  if (!(xStep > 0) || !(yStep > 0) || !std::isfinite(xStep) || !std::isfinite(yStep)) return;
  LLRMakeCurrent(vds);
  const double across = std::trunc((sourceWidth - sourceX) / xStep);
  const double down = std::trunc((sourceHeight - sourceY) / yStep);
  const int x1 = static_cast<int>(std::min<double>(vds->pixWidth, x0 + across));
  const int y1 = static_cast<int>(std::min<double>(vds->pixHeight, y0 + down));
  vds->putImage(red, green, blue, sourceX, sourceY, sourceWidth, sourceHeight, x0, y0, x1, y1, xStep, yStep);
}
