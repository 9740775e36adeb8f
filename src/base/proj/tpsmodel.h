// The thin-plate spline: a plane-to-plane model that hits every control
// point exactly, an affine part plus one radial term d2 ln d2 per point.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

constexpr int kTPSMaxPoints = 1024;

struct ZYQ_API TPSModel {
  int32_t radialCount;  // n for four or more points, else 0
  double controlX[kTPSMaxPoints];
  double controlY[kTPSMaxPoints];
  double a[3];  // x = a0 + a1 x + a2 y + radial terms
  double weightX[kTPSMaxPoints];
  double b[3];  // y = b0 + b1 x + b2 y + radial terms
  double weightY[kTPSMaxPoints];
};

// Fits model (zeroed by the caller) from (x1, y1) to (x2, y2), at most
// kTPSMaxPoints points. Coinciding points and a singular system are error
// 100.
ZYQ_API void TPSCalculate(TPSModel* model, int n, const double* x1, const double* y1, const double* x2,
                          const double* y2);
ZYQ_API void TPSTransform(const TPSModel* model, double x, double y, double* outX, double* outY);
// Mean and RMS of (transformed from-point - to-point), divided by n.
ZYQ_API void TPSRMSError(const TPSModel* model, int n, const double* x1, const double* y1, const double* x2,
                         const double* y2, double* meanX, double* meanY, double* rmsX, double* rmsY);
