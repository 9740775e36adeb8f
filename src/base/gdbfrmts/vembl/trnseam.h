// The polynomial transformations that the VEMBL code fits through two point
// pairs (quad space to map units). They belong to the geometric correction
// layer, which sits above the drivers and installs its functions here;
// until it does, a caller keeps what it had and traces the fact.
#pragma once

struct TRNSeamHooks {
  // A new transformation of the kind (-2: a polynomial fitted by
  // regression), or null.
  void* (*TRNAllocate)(int kind);
  // Fits it through count point pairs; order in and out. 1 on success.
  int (*TRNCalculate)(void* transform, int count, const double* sourceX, const double* sourceY, const double* targetX,
                      const double* targetY, int* order);
  // Transforms one point; 1 on success.
  int (*TRNTransform)(void* transform, double x, double y, double* outX, double* outY);
  void (*TRNDeallocate)(void* transform);
};

// Installs (a copy of) the hooks; null removes them.
void TRNSetSeamHooks(const TRNSeamHooks* hooks);
// The hooks, or null while any of them is missing.
const TRNSeamHooks* TRNGetSeamHooks();
