// Points of the model drawing and the scale-and-offset transform between
// model and window coordinates.
#pragma once

#include "base/xom/object.h"

#include <cstdint>

class MBBox;

class MPoint : public XOMObject {
 public:
  MPoint() = default;
  MPoint(int32_t x, int32_t y) : x(x), y(y) {}
  MPoint(const MPoint& other) : XOMObject(other), x(other.x), y(other.y) {}
  MPoint& operator=(const MPoint& other) {
    x = other.x;
    y = other.y;
    return *this;
  }
  const char* GetClassName() const override { return "MPoint"; }
  bool operator==(const MPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const MPoint& other) const { return !(*this == other); }

  int32_t x = 0;
  int32_t y = 0;
};

class MViewTransform {
 public:
  MViewTransform() = default;
  virtual ~MViewTransform() = default;

  // Model to window, rounded to whole cells.
  void Forward(int32_t& x, int32_t& y) const;
  void Forward(MPoint& point) const { Forward(point.x, point.y); }
  void Forward(double& x, double& y) const;
  // The first and last cell are mapped; the size follows from them.
  void Forward(MBBox& box) const;
  // Window to model.
  void Inverse(int32_t& x, int32_t& y) const;
  void Inverse(MPoint& point) const { Inverse(point.x, point.y); }
  void Inverse(MBBox& box) const;

  // Maps `from` onto `to`; with keepAspect both axes take the smaller scale.
  void Fit(const MBBox& from, const MBBox& to, int keepAspect);
  void SetOffsetX(double offset);
  void SetOffsetY(double offset);

  double GetScaleX() const { return scaleX_; }
  double GetScaleY() const { return scaleY_; }
  double GetOffsetX() const { return offsetX_; }
  double GetOffsetY() const { return offsetY_; }

  // Rounds halves away from zero, with a small bias so that values a hair
  // off a half land the same way; whole numbers of either sign stay.
  static int32_t Round(double value);

 private:
  void UpdateInverse();

  double scaleX_ = 1.0, scaleY_ = 1.0;
  double offsetX_ = 0.0, offsetY_ = 0.0;
  double inverseScaleX_ = 1.0, inverseScaleY_ = 1.0;
  double inverseOffsetX_ = 0.0, inverseOffsetY_ = 0.0;
};
