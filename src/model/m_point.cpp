// The view transform: rounding, forward and inverse mapping of points and
// boxes, fitting one box into another and the offsets kept in step with
// the inverse.
#include "model/m_point.h"

#include <algorithm>

#include "model/m_bbox.h"

int32_t MViewTransform::Round(double v) {
  // The cast cuts toward zero, so half is first added with the value's own sign: 2.5 becomes
  // 3.0000001 and gives 3, -2.5 gives -3, and 0 still gives 0.
  return static_cast<int32_t>(v > 0 ? v + 0.5 + 0.0000001 : v - 0.5 - 0.0000001);
}

void MViewTransform::Forward(int32_t& x, int32_t& y) const {
  x = Round(x * scaleX_ + offsetX_);
  y = Round(y * scaleY_ + offsetY_);
}

void MViewTransform::Forward(double& x, double& y) const {
  x = x * scaleX_ + offsetX_;
  y = y * scaleY_ + offsetY_;
}

void MViewTransform::Inverse(int32_t& x, int32_t& y) const {
  x = Round(x * inverseScaleX_ + inverseOffsetX_);
  y = Round(y * inverseScaleY_ + inverseOffsetY_);
}

namespace {

template <class Map>
void MapBox(MBBox& box, Map map) {
  // The far corner is the last cell inside the box. With x 10 and width 5, cells 10 and 14 are
  // mapped; at scale 2 they land on 20 and 28, so the new width is 9.
  int32_t x1 = box.x, y1 = box.y, x2 = box.x + box.width - 1, y2 = box.y + box.height - 1;
  map(x1, y1);
  map(x2, y2);
  box.x = x1;
  box.y = y1;
  box.width = x2 - x1 + 1;
  box.height = y2 - y1 + 1;
}

}  // namespace

void MViewTransform::Forward(MBBox& box) const {
  MapBox(box, [this](int32_t& x, int32_t& y) { Forward(x, y); });
}

void MViewTransform::Inverse(MBBox& box) const {
  MapBox(box, [this](int32_t& x, int32_t& y) { Inverse(x, y); });
}

void MViewTransform::Fit(const MBBox& from, const MBBox& to, int keepAspect) {
  scaleX_ = static_cast<double>(to.width) / from.width;
  scaleY_ = static_cast<double>(to.height) / from.height;
  if (keepAspect) scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
  // Needs the final scale, so that the corner of `from` lands on that of `to`.
  offsetX_ = to.x - from.x * scaleX_;
  offsetY_ = to.y - from.y * scaleY_;
  UpdateInverse();
}

void MViewTransform::SetOffsetX(double offset) {
  offsetX_ = offset;
  UpdateInverse();
}

void MViewTransform::SetOffsetY(double offset) {
  offsetY_ = offset;
  UpdateInverse();
}

void MViewTransform::UpdateInverse() {
  // From w = m * s + o follows m = w / s - o / s, so both scales must be nonzero. Scale 2 and
  // offset 10 give 0.5 and -5.
  inverseScaleX_ = 1.0 / scaleX_;
  inverseScaleY_ = 1.0 / scaleY_;
  inverseOffsetX_ = -offsetX_ / scaleX_;
  inverseOffsetY_ = -offsetY_ / scaleY_;
}
