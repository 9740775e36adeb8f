// The rectangle's arithmetic: normalising, containment and overlap,
// union and intersection, growth, fitting to an aspect ratio and scaling
// about a point.
#include "model/m_bbox.h"

#include <algorithm>
#include <cstdlib>

// A zero size is kept as it is; a negative one is flipped first, so the width answered is the
// normalised one.
int32_t MBBox::Set(int32_t nx, int32_t ny, int32_t nwidth, int32_t nheight) {
  x = nx;
  y = ny;
  width = nwidth;
  height = nheight;
  Normalise();
  return width;
}

// The start cell stays in the box: x = 5 with width -3 becomes x = 3 with width 3, which still
// covers cells 3 to 5.
void MBBox::Normalise() {
  if (width < 0) {
    x = x + width + 1;
    width = -width;
  }
  if (height < 0) {
    y = y + height + 1;
    height = -height;
  }
}

// Works on cells, not edges: x = 2 with width 5 covers 2 to 6 and gives (5 + 4 - 1) / 2 = 4.
MPoint MBBox::GetCenter() const { return MPoint((width + 2 * x - 1) / 2, (height + 2 * y - 1) / 2); }

int MBBox::Contains(int32_t px, int32_t py) const { return px >= x && px < x + width && py >= y && py < y + height; }

namespace {

// One axis of Overlaps: the box covers [start, start + size), the other
// extent starts at v and runs d cells (backwards when d is negative).
bool AxisOverlaps(int32_t start, int32_t size, int32_t v, int32_t d) {
  // Turns a backward run into a half-open range the way Normalise does: v = 5, d = -3 gives [3,
  // 6).
  int32_t otherStart = d < 0 ? v + d + 1 : v;
  int32_t otherEnd = d < 0 ? v + 1 : v + d;
  if (otherStart >= start) return otherStart < start + size;
  return start < otherEnd;
}

}  // namespace

int MBBox::Overlaps(int32_t ox, int32_t oy, int32_t owidth, int32_t oheight) const {
  return AxisOverlaps(x, width, ox, owidth) && AxisOverlaps(y, height, oy, oheight);
}

void MBBox::Include(int32_t px, int32_t py) {
  // Both edges are worked out before x and width are overwritten, since the far edge depends on
  // them.
  int32_t x1 = std::min(x, px), y1 = std::min(y, py);
  int32_t x2 = std::max(x + width - 1, px), y2 = std::max(y + height - 1, py);
  x = x1;
  y = y1;
  width = x2 - x1 + 1;
  height = y2 - y1 + 1;
}

void MBBox::Unite(const MBBox& other) {
  Include(other.x, other.y);
  Include(other.x + other.width - 1, other.y + other.height - 1);
}

void MBBox::Intersect(const MBBox& other, int* empty) {
  int dummy = 0;
  int& isEmpty = empty ? *empty : dummy;
  isEmpty = 0;
  // A box wholly inside the other is already the answer. Otherwise Overlaps must pass first, or
  // the subtraction below could give a negative size.
  if (other.Contains(x, y) && other.Contains(x + width - 1, y + height - 1)) return;
  if (!Overlaps(other.x, other.y, other.width, other.height)) {
    isEmpty = 1;
    return;
  }
  int32_t x1 = std::max(x, other.x), y1 = std::max(y, other.y);
  int32_t x2 = std::min(x + width, other.x + other.width), y2 = std::min(y + height, other.y + other.height);
  x = x1;
  y = y1;
  width = x2 - x1;
  height = y2 - y1;
}

// The centre is taken before the size changes. With keepCentre, x = 2 and width 5 grown by 2
// becomes x = 4 - 7 / 2 = 1 and width 7.
void MBBox::Grow(int32_t dw, int32_t dh, int keepCentre) {
  MPoint c = GetCenter();
  width += dw;
  height += dh;
  if (keepCentre) {
    x = c.x - width / 2;
    y = c.y - height / 2;
  }
  Normalise();
}

void MBBox::FitAspect(double ratio, int keepCentre, int widen) {
  MPoint c = GetCenter();
  double r = static_cast<double>(width) / static_cast<double>(height);
  // With widen 0 one side shrinks, with 1 one side grows: 100 by 100 at ratio 2 becomes 100 by 50
  // or 200 by 100. The 1e-8 keeps a result just under a whole number from being cut down by one.
  if ((widen == 0 && r < ratio) || (widen == 1 && !(r < ratio)))
    height = static_cast<int32_t>(width / ratio + 1e-8);
  else
    width = static_cast<int32_t>(ratio * height + 1e-8);
  if (keepCentre) {
    x = c.x - width / 2;
    y = c.y - height / 2;
  }
}

// Scales the first and last cells, not the size: cells 2 to 4 doubled about 0 become 4 to 8, so
// the width is 5 and not 6.
void MBBox::ScaleAbout(double t, const MPoint& p) {
  double nx = p.x + t * (x - p.x);
  double ny = p.y + t * (y - p.y);
  int32_t newWidth = static_cast<int32_t>(p.x + t * (x + width - 1 - p.x) - nx + 1.00000001);
  int32_t newHeight = static_cast<int32_t>(p.y + t * (y + height - 1 - p.y) - ny + 1.00000001);
  x = static_cast<int32_t>(nx + 1e-8);
  y = static_cast<int32_t>(ny + 1e-8);
  width = newWidth;
  height = newHeight;
}
