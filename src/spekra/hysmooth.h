// Smoothing along the band axis: a Gaussian-weighted mean over wavelength
// and a running median, applied to one spectrum, every spectrum of a
// spectra layer, every sample of a window or every code vector of a code
// book, inside ranges of band indexes.
#pragma once

#include <cstdint>

#include "spekra/hydatset.h"
#include "spekra/hymat.h"
#include "spekra/hyspec.h"
#include "spekra/hywinex.h"
#include "spekra/hywinim.h"
#include "spekra/spkapi.h"

struct SPK_API HYSmoothParms {
  float fWidth;           // rounded: bands per window; also the Gaussian width
  HYSTSchema* pSTSchema;  // wavelengths and band count; required
  int32_t* peBandQual;    // qualities of the spectrum being smoothed, or null
  HYSensor* pSensor;      // when set, its qualities decide instead
  int32_t bCheckQual;     // smooth only windows whose every value is usable
  int32_t* pnIndex1;      // first band of each range
  int32_t* pnIndex2;      // end of each range (exclusive)
  int32_t nNumRanges;
};

// Smooths the vector in place; non-zero on success.
typedef int (*HYSmoothFunc)(VEC* pValues, HYSmoothParms* psParms);

SPK_API HYSmoothParms* HYCreateSmoothParms(int nNumRanges);
SPK_API void HYFreeSmoothParms(HYSmoothParms* psSmoothParms);
SPK_API int HYSmoothGauss(VEC* pValues, HYSmoothParms* psParms);
SPK_API int HYSmoothMedian(VEC* pValues, HYSmoothParms* psParms);
// 0 whatever the function answered.
SPK_API int HYSmoothSpectrum(HYSpec* psSpe, HYSmoothParms* psParms, HYSmoothFunc pfSmoothFunc);
SPK_API int HYSmoothLib(GDBLayer_t* hLayerIn, GDBLayer_t* hLayerOut, HYSmoothParms* psParms, HYSmoothFunc pfSmoothFunc);
SPK_API int HYSmoothWinEx(HYWinEx* psWinEx, HYSmoothParms* psParms, HYSmoothFunc pfSmoothFunc);
SPK_API int HYSmoothCbk(HYCbk* psCbk, HYSmoothParms* psParms, HYSmoothFunc pfSmoothFunc);
