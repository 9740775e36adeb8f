// The box's setting, reset and extension, its corners, and the containment, overlap and intersection tests.
#include "cv/mapmodel/boundingbox.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/gdb/vector/gdbvertex.h"

namespace {

// Fine mode tightens the slack to a thousandth of the normal value; the point, rectangle and
// overlap tests widen each edge by this amount.
double Tolerance(int fine) { return fine ? 1e-9 : 1e-6; }

}  // namespace

// Works on the exact edges without a tolerance, so rectangles that only touch give all zeros. For
// example, {0, 0, 10, 10} and {4, 6, 10, 10} give left 4, bottom 6, right 10 and top 10, hence {4,
// 6, 6, 4}.
BoxRect IntersectRect(const BoxRect& a, const BoxRect& b) {
  const double left = std::max(a.x, b.x);
  const double bottom = std::max(a.y, b.y);
  const double right = std::min(a.x + a.width, b.x + b.width);
  const double top = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || top <= bottom) return BoxRect{0, 0, 0, 0};
  return BoxRect{left, bottom, right - left, top - bottom};
}

BoundingBox::BoundingBox() { Reset(); }

// The arguments change order here: this constructor takes both x edges first, while Set takes the
// lower corner and then the upper one.
BoundingBox::BoundingBox(double minX, double maxX, double minY, double maxY) { Set(minX, minY, maxX, maxY); }

// The two vertices may be any opposite corners, as the smaller and larger value is picked
// separately for x and y.
BoundingBox::BoundingBox(const GDBVertex& a, const GDBVertex& b) {
  Set(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// The corners are stored directly because going through Set would rebuild c1 and c3 from c0 and c2
// and lose the turn.
BoundingBox::BoundingBox(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
  c[0] = {x0, y0};
  c[1] = {x1, y1};
  c[2] = {x2, y2};
  c[3] = {x3, y3};
}

void BoundingBox::Set(double minX, double minY, double maxX, double maxY) {
  c[0] = {minX, minY};
  c[1] = {maxX, minY};
  c[2] = {maxX, maxY};
  c[3] = {minX, maxY};
}

// The maximum starts at -DBL_MAX and not at DBL_MIN, which is the smallest positive normal double
// and would win over negative coordinates.
void BoundingBox::Reset() { Set(DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX); }

// The comparison is strict, so a box of zero width or height, such as a single point, does not
// count as empty.
int BoundingBox::IsEmpty() const { return c[0].x > c[2].x || c[0].y > c[2].y; }

void BoundingBox::Merge(double minX, double minY, double maxX, double maxY) {
  // Only c0 and c2 are read, and the arguments are passed by value, so Set can overwrite the
  // corners without disturbing the result.
  Set(std::min(c[0].x, minX), std::min(c[0].y, minY), std::max(c[2].x, maxX), std::max(c[2].y, maxY));
}

// Each of these four setters moves the two corners that share the edge and leaves the order of the
// edges unchecked; a left edge set beyond the right one makes IsEmpty true.
void BoundingBox::SetLeft(double x) { c[0].x = c[3].x = x; }
void BoundingBox::SetRight(double x) { c[1].x = c[2].x = x; }
void BoundingBox::SetBottom(double y) { c[0].y = c[1].y = y; }
void BoundingBox::SetTop(double y) { c[2].y = c[3].y = y; }

void BoundingBox::Extend(const GDBVertex& a, const GDBVertex& b) {
  Merge(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

void BoundingBox::ExtendByBox(const BoundingBox& other) {
  // An empty box that came from Reset changes nothing here, since its extreme values lose every
  // min and max.
  Merge(other.c[0].x, other.c[0].y, other.c[2].x, other.c[2].y);
}

void BoundingBox::GetCorners(GDBVertex* lower, GDBVertex* upper) const {
  if (lower) *lower = GDBVertex{c[0].x, c[0].y, 0.0};
  if (upper) *upper = GDBVertex{c[2].x, c[2].y, 0.0};
}

// Mind the parameter order: v3 comes before v2. Null pointers are skipped.
void BoundingBox::GetAllCorners(GDBVertex* v0, GDBVertex* v1, GDBVertex* v3, GDBVertex* v2) const {
  GetCorners(v0, v2);
  if (v1) *v1 = GDBVertex{c[1].x, c[1].y, 0.0};
  if (v3) *v3 = GDBVertex{c[3].x, c[3].y, 0.0};
}

int BoundingBox::Equals(const BoundingBox& other) const {
  // Corners are compared index by index, so the same outline that starts at a different corner is
  // not equal.
  for (int i = 0; i < 4; ++i)
    if (std::fabs(c[i].x - other.c[i].x) > 1e-6 || std::fabs(c[i].y - other.c[i].y) > 1e-6) return 0;
  return 1;
}

int BoundingBox::NearestCorner(double x, double y) const {
  int nearest = 0;
  double best = DBL_MAX;
  for (int i = 0; i < 4; ++i) {
    const double d = std::hypot(c[i].x - x, c[i].y - y);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  return nearest;
}

int BoundingBox::ContainsPoint(double x, double y, int fine) const {
  const double t = Tolerance(fine);
  return x >= c[0].x - t && x <= c[2].x + t && y >= c[0].y - t && y <= c[2].y + t;
}

int BoundingBox::ContainsRect(double minX, double minY, double maxX, double maxY, int fine) const {
  // Two opposite corners are enough, because the box is read as axis-aligned.
  return ContainsPoint(minX, minY, fine) && ContainsPoint(maxX, maxY, fine);
}

int BoundingBox::IsPointInsidePoly(double x, double y) const {
  // Even-odd crossings over the four edges.
  int inside = 0;
  for (int i = 0, j = 3; i < 4; j = i++) {
    const Corner& a = c[i];
    const Corner& b = c[j];
    // The first test holds only if the edge's ends lie on different sides of y, which also keeps
    // b.y - a.y from being zero. In a square from 0 to 10, the point (5, 5) has the crossing at x
    // = 10 to its right and the one at x = 0 to its left, so inside flips once and ends as 1.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

int BoundingBox::Overlaps(const BoundingBox& other, int fine) const {
  // The comparisons below are not enough for a box with swapped edges: one with x from 6 to 4
  // would still pass the x tests against 0 to 10.
  if (IsEmpty() || other.IsEmpty()) return 0;
  const double t = Tolerance(fine);
  return other.c[0].x <= c[2].x + t && other.c[2].x >= c[0].x - t && other.c[0].y <= c[2].y + t &&
         other.c[2].y >= c[0].y - t;
}

BoundingBox* BoundingBox::Intersection(const BoundingBox& other, int fine) const {
  if (!Overlaps(other, fine)) return nullptr;
  // Boxes that share just an edge still give a result: x from 0 to 10 and from 10 to 20 yield a
  // box of zero width at 10.
  return new BoundingBox(std::max(c[0].x, other.c[0].x), std::min(c[2].x, other.c[2].x), std::max(c[0].y, other.c[0].y),
                         std::min(c[2].y, other.c[2].y));
}
