// The bounding rectangle of a shape in units of resolution (hundredths of
// a map unit), so that shapes and views compare with integer arithmetic.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct GDBShape;

class ZYQ_API VPRR {
 public:
  // The members are left unset.
  VPRR();
  // Stored as given, neither converted nor ordered.
  VPRR(long xMin, long yMin, long xMax, long yMax);
  // The corners of the shape's vertices, in units of resolution.
  explicit VPRR(const GDBShape* shape);
  virtual ~VPRR();

  // The x range is not empty (the y members are not looked at).
  bool IsValid() const;
  // Map units times 100, truncated toward zero.
  static long UU2Uors(double value);
  long Width() const { return static_cast<long>(nXMax) - nXMin; }
  long Height() const { return static_cast<long>(nYMax) - nYMin; }

  // A coordinate beyond the 32-bit range of a member is held at its limit.
  int32_t nXMin;
  int32_t nXMax;
  int32_t nYMax;
  int32_t nYMin;
};
