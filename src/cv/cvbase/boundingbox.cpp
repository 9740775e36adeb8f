/*
 * Keeps a box as four corners but tests and grows it by corners 0 and 2 alone, so IsEmpty and
 * Merge count on an axis-aligned box.
 */
#include "cv/cvbase/boundingbox.h"

#include <algorithm>
#include <cfloat>

BoundingBox::BoundingBox() { Reset(); }

void BoundingBox::Set(double minX, double minY, double maxX, double maxY) {
  c[0] = {minX, minY};
  c[1] = {maxX, minY};
  c[2] = {maxX, maxY};
  c[3] = {minX, maxY};
}

void BoundingBox::Reset() { Set(DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX); }

// The comparisons are strict, so a single point or a line is not empty.
int BoundingBox::IsEmpty() const { return c[0].x > c[2].x || c[0].y > c[2].y; }

void BoundingBox::Merge(double minX, double minY, double maxX, double maxY) {
  Set(std::min(c[0].x, minX), std::min(c[0].y, minY), std::max(c[2].x, maxX), std::max(c[2].y, maxY));
}
