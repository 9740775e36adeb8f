// One handle for the geometric models fitted to ground control points: the
// polynomial, the thin-plate spline and the two orbital models, chosen by
// a kind number. The dispatcher owns no mathematics of its own; it keeps
// each kind's storage and whether the model has been calculated.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

enum { TRN_POLY = -2, TRN_TPS = -3, TRN_RTCS = -4, TRN_SRIT = -5 };

struct ZYQ_API TRNModel {
  int32_t nType;
  int32_t bCalculated;  // 1 once a calculation succeeded
  void* pModelData;     // the kind's storage, owned by the handle
};

// A new model of the kind, not calculated; null after a trapped error (a
// kind outside -2 .. -5 is error 11).
ZYQ_API TRNModel* TRNAllocate(int nType);
ZYQ_API void TRNDeallocate(TRNModel* model);
// Fits the model so that it maps (x1, y1) to (x2, y2) over n points. The
// parameter is the kind's: for TRN_POLY the address of the order (1 to 5),
// lowered to what n supports and written back.
ZYQ_API void TRNCalculate(TRNModel* model, int n, double* x1, double* y1, double* x2, double* y2, void* parameter);
// The same with elevations of the from-points; z2 is used by no kind.
ZYQ_API void TRNCalculate3D(TRNModel* model, int n, double* x1, double* y1, double* z1, double* x2, double* y2,
                            double* z2, void* parameter);
// 1 with the point transformed; 0 and (0, 0) while not calculated.
ZYQ_API int TRNTransform(TRNModel* model, double x, double y, double* xOut, double* yOut);
// As above; zOut, when given, always gets 0.0.
ZYQ_API int TRNTransform3D(TRNModel* model, double x, double y, double z, double* xOut, double* yOut, double* zOut);
ZYQ_API void TRNRMSError(TRNModel* model, int n, double* x1, double* y1, double* x2, double* y2, double* rmsX,
                         double* rmsY);
ZYQ_API void TRNRMSError3D(TRNModel* model, int n, double* x1, double* y1, double* z1, double* x2, double* y2,
                           double* rmsX, double* rmsY);

// The orbital kinds (TRN_RTCS, TRN_SRIT) bring their storage, fit,
// transform and errors through these hooks, which their own module fills.
// A kind without hooks is allocated without storage and is never
// calculated.
struct TRNKindHooks {
  void* (*allocate)();                // the kind's storage
  void (*deallocate)(void* storage);  // frees it with its work tables
  // Fits the storage; the dispatcher decides what counts as calculated.
  void (*calculate)(void* storage, int n, double* x1, double* y1, double* z1, double* x2, double* y2, void* parameter);
  // Transforms one point of a calculated model.
  void (*transform)(void* storage, double x, double y, double z, double* xOut, double* yOut);
  // The errors with elevations (TRNRMSError3D, and TRNRMSError of TRN_RTCS
  // with elevations 0); null gives 0.0 and a trace.
  void (*rmsError)(void* storage, int n, double* x1, double* y1, double* z1, double* x2, double* y2, double* rmsX,
                   double* rmsY);
};
// Installs (a copy of) the hooks of TRN_RTCS or TRN_SRIT; null removes them.
void TRNSetKindHooks(int nType, const TRNKindHooks* hooks);
