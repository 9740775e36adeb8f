// Rectangle normalisation (negative sizes turned round), containment, overlap, intersection and growth to take in a
// point or another rectangle, and the scale and offset of the mapping between two rectangles.
#include "base/xom/rect.h"

#include <algorithm>

void XOMRect::Get(int* ox, int* oy, int* owidth, int* oheight) const {
  *ox = x;
  *oy = y;
  *owidth = width;
  *oheight = height;
}

int XOMRect::Normalize() {
  int changed = 0;
  if (width < 0) {
    x += width + 1;
    width = -width;
    changed = 1;
  }
  if (height < 0) {
    y += height + 1;
    height = -height;
    changed = 1;
  }
  return changed;
}

int XOMRect::Contains(int px, int py) const {
  XOMRect r(*this);
  r.Normalize();
  return px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height;
}

namespace {

// On one axis: the span that starts later must start before the other ends.
bool SpansOverlap(int32_t a, int32_t alen, int32_t b, int32_t blen) { return a <= b ? b < a + alen : a < b + blen; }

}  // namespace

int XOMRect::Overlaps(const XOMRect& other) const {
  XOMRect a(*this), b(other);
  a.Normalize();
  b.Normalize();
  return SpansOverlap(a.x, a.width, b.x, b.width) && SpansOverlap(a.y, a.height, b.y, b.height);
}

XOMRect XOMRect::RectIntersect(const XOMRect& o) const {
  int32_t xend = x + width, yend = y + height;
  int32_t oxend = o.x + o.width, oyend = o.y + o.height;
  if (xend < o.x || oxend < x || yend < o.y || oyend < y) return XOMRect();
  int32_t nx = std::max(x, o.x), ny = std::max(y, o.y);
  return XOMRect(nx, ny, std::min(xend, oxend) - nx, std::min(yend, oyend) - ny);
}

namespace {

// On one axis: a point before the origin moves it there keeping the far
// edge; a point at or past the end widens the span to take it in.
int GrowSpan(int32_t& origin, int32_t& size, int p) {
  if (p < origin) {
    size += origin - p;
    origin = p;
    return 1;
  }
  if (p >= origin + size) {
    size = p - origin + 1;
    return 1;
  }
  return 0;
}

}  // namespace

int XOMRect::Grow(int px, int py) {
  Normalize();
  if (width == 0 || height == 0) {
    Set(px, py, 1, 1);
    return 1;
  }
  int changed = GrowSpan(x, width, px);
  changed |= GrowSpan(y, height, py);
  return changed;
}

void XOMRect::Grow(const XOMRect& other) {
  if (other.width == 0 || other.height == 0) return;
  XOMRect n(other);
  n.Normalize();
  Grow(n.x, n.y);
  Grow(n.x + n.width - 1, n.y + n.height - 1);
}

void XOMTranslate::Recompute() {
  if (src[0] == src[2] || src[1] == src[3]) return;
  xScale = (dest[2] - dest[0]) / (src[2] - src[0]);
  yScale = (dest[3] - dest[1]) / (src[3] - src[1]);
  xOffset = dest[0] - src[0] * xScale;
  yOffset = dest[1] - src[1] * yScale;
}

void XOMTranslate::SetSrcRect(double x1, double y1, double x2, double y2) {
  src[0] = x1;
  src[1] = y1;
  src[2] = x2;
  src[3] = y2;
  Recompute();
}

void XOMTranslate::SetDestRect(double x1, double y1, double x2, double y2) {
  dest[0] = x1;
  dest[1] = y1;
  dest[2] = x2;
  dest[3] = y2;
  Recompute();
}

static void ReadCorners(const double* c, double* x1, double* y1, double* x2, double* y2) {
  if (x1) *x1 = c[0];
  if (y1) *y1 = c[1];
  if (x2) *x2 = c[2];
  if (y2) *y2 = c[3];
}

void XOMTranslate::GetSrcRect(double* x1, double* y1, double* x2, double* y2) const {
  ReadCorners(src, x1, y1, x2, y2);
}

void XOMTranslate::GetDestRect(double* x1, double* y1, double* x2, double* y2) const {
  ReadCorners(dest, x1, y1, x2, y2);
}

void XOMTranslate::Src2Dest(double* px, double* py) const {
  if (px) *px = Src2DestX(*px);
  if (py) *py = Src2DestY(*py);
}

void XOMTranslate::Dest2Src(double* px, double* py) const {
  if (px) *px = Dest2SrcX(*px);
  if (py) *py = Dest2SrcY(*py);
}
