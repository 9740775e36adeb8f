// Polynomial models fitted to ground control points: the fit, its
// evaluation and its errors, and the sorting of parallel GCP arrays.
#pragma once

#include "platform/export/zyqapi.h"

// A polynomial of order 1 to 5 from one plane to another. Term i is
// x^e(i) * y^f(i) of the source position in this order: 1, x, y, xy, x2,
// y2, x2y, xy2, x3, y3, x2y2, x3y, xy3, x4, y4, x3y2, x2y3, x4y, xy4, x5,
// y5. lin_x and lin_y keep the first-order fit of the same points.
struct ZYQ_API GCPPolyModel {
  int nterms_x;
  int nterms_y;
  double coef_x[21];
  double coef_y[21];
  double lin_x[3];
  double lin_y[3];
};

// Fits model from (srcX, srcY) to (dstX, dstY). *order (1-5) is limited by
// the number of points and written back; nterms of 0 or less takes the
// order's count. Longitudes of a geographic system that straddle the 180
// degree meridian are made continuous in the caller's arrays first.
ZYQ_API void GCPRegression2(GCPPolyModel* model, const char* srcGeosys, double* srcX, double* srcY,
                            const char* dstGeosys, double* dstX, double* dstY, int n, int* order, int nterms,
                            double* rmsX, double* rmsY);
// The same, and each point's absolute error in errX and errY.
ZYQ_API void GCPRegression2WithErrors(GCPPolyModel* model, const char* srcGeosys, double* srcX, double* srcY,
                                      const char* dstGeosys, double* dstX, double* dstY, int n, int* order, int nterms,
                                      double* rmsX, double* rmsY, double* errX, double* errY);
ZYQ_API void GCPRegression(GCPPolyModel* model, double* srcX, double* srcY, double* dstX, double* dstY, int n,
                           int* order, double* rmsX, double* rmsY);
// Evaluates the model; a term count outside 1-21 is error 11.
ZYQ_API void GCPTransform(const GCPPolyModel* model, double x, double y, double* outX, double* outY);
// RMS errors over n - max(nterms) degrees of freedom; 0 without any left.
ZYQ_API void GCPRootMeanSq(const GCPPolyModel* model, const double* srcX, const double* srcY, const double* dstX,
                           const double* dstY, int n, double* rmsX, double* rmsY);
// Deletes point `remove` (1-based, 0 none) and sorts every array by id.
// The last three arrays take part only when `extra` is not 0.
ZYQ_API void GCPList(int remove, int* count, int* ids, double* a1, double* a2, double* a3, double* a4, double* a5,
                     double* a6, int extra, double* a7, double* a8, double* a9);
