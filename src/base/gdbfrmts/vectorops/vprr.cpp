// Map units to units of resolution, rounded towards zero and held at the limit rather than wrapped, and the
// rectangle of a shape's extents.
#include "base/gdbfrmts/vectorops/vprr.h"

#include <cmath>
#include <limits>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"

namespace {

// Beyond 21,474,836.47 map units the units of resolution leave the 32-bit
// members: such a coordinate stays at the limit, never wraps.
int32_t Member(long value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace

VPRR::VPRR() {}

VPRR::VPRR(long xMin, long yMin, long xMax, long yMax)
    : nXMin(Member(xMin)), nXMax(Member(xMax)), nYMax(Member(yMax)), nYMin(Member(yMin)) {}

VPRR::VPRR(const GDBShape* shape) {
  GDBVertex lo = {}, hi = {};
  if (shape) GDBFindExtents(shape->pasVertices, shape->nVertices, &lo, &hi);
  nXMin = Member(UU2Uors(lo.x));
  nXMax = Member(UU2Uors(hi.x));
  nYMax = Member(UU2Uors(hi.y));
  nYMin = Member(UU2Uors(lo.y));
}

VPRR::~VPRR() {}

bool VPRR::IsValid() const { return nXMin <= nXMax; }

long VPRR::UU2Uors(double value) {
  const double scaled = std::trunc(value * 100.0);
  // Converting a value outside the range of long is undefined: hold it
  // at the limit (and NaN at 0).
  if (std::isnan(scaled)) return 0;
  if (scaled >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
  if (scaled <= static_cast<double>(std::numeric_limits<long>::min())) return std::numeric_limits<long>::min();
  return static_cast<long>(scaled);
}
