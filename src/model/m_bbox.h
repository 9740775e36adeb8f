// The integer rectangle of the model drawing: module, port and pipe boxes
// and the model's extent.
#pragma once

#include "base/xom/object.h"

#include <cstdint>

#include "model/m_point.h"

class MBBox : public XOMObject {
 public:
  MBBox() = default;
  MBBox(int32_t x, int32_t y, int32_t width, int32_t height) { Set(x, y, width, height); }
  MBBox(const MBBox& other) : XOMObject(other), x(other.x), y(other.y), width(other.width), height(other.height) {}
  MBBox& operator=(const MBBox& other) {
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    return *this;
  }
  const char* GetClassName() const override { return "MBBox"; }

  // Sets and normalises (a negative size counts back from the start);
  // answers the width.
  int32_t Set(int32_t x, int32_t y, int32_t width, int32_t height);
  MPoint GetCenter() const;
  int Contains(int32_t px, int32_t py) const;
  int Overlaps(int32_t ox, int32_t oy, int32_t owidth, int32_t oheight) const;
  void Include(int32_t px, int32_t py);
  void Unite(const MBBox& other);
  // Clips to the other box; *empty is 1 (and the box unchanged) when they
  // do not meet.
  void Intersect(const MBBox& other, int* empty);
  void Grow(int32_t dw, int32_t dh, int keepCentre);
  void FitAspect(double ratio, int keepCentre, int widen);
  void ScaleAbout(double factor, const MPoint& point);

  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 1;
  int32_t height = 1;

 private:
  void Normalise();
};
