// A box of four corners in paper units. Axis-aligned it holds
// c0 = (min x, min y), c1 = (max x, min y), c2 = (max x, max y) and
// c3 = (min x, max y); the empty box has every minimum at the largest
// double and every maximum at its negative, so that the first extension
// takes the extended box's values.
#pragma once

#include "platform/export/zyqapi.h"

class ZYQ_API BoundingBox {
 public:
  struct Corner {
    double x;
    double y;
  };

  BoundingBox();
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

 private:
  Corner c[4];
};
