// Radial basis function surfaces through scattered points, written into a
// window of a raster channel: the driver, the multiquadric (MQ) and
// thin-plate (TPS) surfaces, and the singular value decomposition they
// solve with. Arrays of points and of the solver are indexed from 1.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

// Told the fraction done with a text and the caller's data; 0 cancels.
typedef int (*RBFProgressFunc)(double fraction, const char* text, void* data);

struct RBFParams;
typedef int (*RBFSurfaceFunc)(RBFParams* params);

struct ZYQ_API RBFParams {
  FILE* outputFile;
  double pixelWidth;  // x step between output columns
  double pixelHeight;
  double firstX;  // x of the centre of column 0 of the file
  double firstY;
  double currentX;  // where the interpolate function evaluates
  double currentY;
  double currentZ;  // what it found
  double* x;        // the n points, from x[1]; the prepare function
  double* y;        // rewrites x and y in place
  double* z;
  int32_t n;
  int32_t outputChannel;
  int32_t* window;  // x offset, y offset, width, height in pixels
  RBFProgressFunc progress;
  void* progressData;
  void* coefficients;      // MQCoeffs or TPSCoeffs
  RBFSurfaceFunc prepare;  // may be null
  RBFSurfaceFunc create;   // 1 on success
  RBFSurfaceFunc destroy;
  RBFSurfaceFunc interpolate;
  double residual;  // mean squared residual at the points
};

struct ZYQ_API MQCoeffs {
  double xMinimum, yMinimum, scale;
  double c2;  // the squared multiquadric parameter
  double Flatness;
  double a0;
  double* weights;  // from weights[1]
};

struct ZYQ_API TPSCoeffs {
  double xMinimum, yMinimum, scale;
  double a0, ax, ay;
  double* weights;  // from weights[1]; twice the solved weights
};

// 1 when the whole window was written; 0 when cancelled or after a trapped
// error (rows written before a cancel stay).
ZYQ_API int RBFInterpolation(RBFParams* params);
ZYQ_API int MQTransformXYZ(RBFParams* params);
ZYQ_API int TPSTransformXYZ(RBFParams* params);
ZYQ_API int MQCreateCoeffs(RBFParams* params);
ZYQ_API int TPSCreateCoeffs(RBFParams* params);
ZYQ_API int MQInterpolateAtPoint(RBFParams* params);
ZYQ_API int TPSInterpolateAtPoint(RBFParams* params);
ZYQ_API int MQDestroyCoeffs(RBFParams* params);
ZYQ_API int TPSDestroyCoeffs(RBFParams* params);

// The m x n matrix a (a[1..m][1..n]) into u (left in a), the singular
// values w[1..n] and v[1..n][1..n]. 1, or 0 when cancelled or out of
// memory; no convergence is error 517.
ZYQ_API int svdcmp(double** a, int m, int n, double* w, double** v, RBFProgressFunc progress, void* progressData);
// Solves u diag(w) vt x = b, skipping zero singular values.
ZYQ_API void svdbacksub(double** u, const double* w, double** v, int m, int n, const double* b, double* x);
// *vector indexed from low (0 or more) to high, zeroed: 1; an allocation
// failure is error 517. Freed with free(*vector).
ZYQ_API int dvector(double** vector, int low, int high);
