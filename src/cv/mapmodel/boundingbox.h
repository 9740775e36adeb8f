// A box of four corners in paper units. Axis-aligned it holds
// c0 = (min x, min y), c1 = (max x, min y), c2 = (max x, max y) and
// c3 = (min x, max y); the empty box has every minimum at the largest
// double and every maximum at its negative, so that the first extension
// takes the extended box's values.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBVertex;

// A rectangle as a position and a size.
struct BoxRect {
  double x;
  double y;
  double width;
  double height;
};

// The overlap of two rectangles; all zeros when they do not overlap.
ZYQ_API BoxRect IntersectRect(const BoxRect& a, const BoxRect& b);

class ZYQ_API BoundingBox {
 public:
  struct Corner {
    double x;
    double y;
  };

  BoundingBox();
  // Note the order: both x edges first.
  BoundingBox(double minX, double maxX, double minY, double maxY);
  BoundingBox(const GDBVertex& a, const GDBVertex& b);
  // The corners c0 to c3 as they are, for a turned box.
  BoundingBox(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);
  virtual ~BoundingBox() = default;
  BoundingBox(const BoundingBox&) = default;
  BoundingBox& operator=(const BoundingBox&) = default;

  virtual const char* GetClassName() const { return "BoundingBox"; }

  // Makes the box axis-aligned with those edges.
  void Set(double minX, double minY, double maxX, double maxY);
  void Reset();
  int IsEmpty() const;

  const Corner& GetCorner(int index) const { return c[index]; }
  // A corner on its own, for boxes that were turned.
  void SetCorner(int index, double x, double y) { c[index] = {x, y}; }
  // Grows the box to take the rectangle in; the box becomes axis-aligned.
  void Merge(double minX, double minY, double maxX, double maxY);

  void SetLeft(double x);
  void SetRight(double x);
  void SetBottom(double y);
  void SetTop(double y);
  // Grows the box to take the rectangle spanned by a and b; c1 and c3 are
  // derived again from c0 and c2.
  void Extend(const GDBVertex& a, const GDBVertex& b);
  void ExtendByBox(const BoundingBox& other);
  // c0 and c2 (or all four) as vertices with z 0.
  void GetCorners(GDBVertex* lower, GDBVertex* upper) const;
  void GetAllCorners(GDBVertex* v0, GDBVertex* v1, GDBVertex* v3, GDBVertex* v2) const;
  // Every coordinate within 1e-6.
  int Equals(const BoundingBox& other) const;
  // The index of the nearest corner; of equal ones the first in the order
  // c0, c1, c2, c3.
  int NearestCorner(double x, double y) const;

  // The tests below allow 1e-6, or 1e-9 with fine set, and read the box
  // as axis-aligned (c0 and c2), except IsPointInsidePoly.
  int ContainsPoint(double x, double y, int fine = 0) const;
  int ContainsRect(double minX, double minY, double maxX, double maxY, int fine = 0) const;
  // Point in the polygon of the four corners, for a turned box.
  int IsPointInsidePoly(double x, double y) const;
  int Overlaps(const BoundingBox& other, int fine = 0) const;
  // A new box (the caller deletes it), or null when the boxes do not meet.
  BoundingBox* Intersection(const BoundingBox& other, int fine = 0) const;

 private:
  Corner c[4];
};
