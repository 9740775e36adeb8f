// Band statistics of a data set over the whole image or a region: per
// band minimum, maximum, mean and deviation and the band covariance, of
// the band vectors or of the differences of vectors a fixed shift apart.
#pragma once

#include <cstdint>

#include "spekra/hydatset.h"
#include "spekra/hymat.h"
#include "spekra/hywinex.h"
#include "spekra/spkapi.h"

// Members a mask selects.
enum : int32_t { HY_BS_MIN = 1, HY_BS_MAX = 2, HY_BS_MEAN = 4, HY_BS_SD = 8, HY_BS_COV = 16 };

// A null member is not computed.
struct SPK_API HYBandStats {
  uint32_t nNumSamples;
  VEC* pMin;
  VEC* pMax;
  VEC* pMean;
  VEC* pSD;
  MAT* pCov;
};

SPK_API int HYAllocMembsBandStats(HYBandStats* pBandStats, int nMask, int nNumBands);
SPK_API void HYFreeMembsBandStats(HYBandStats* pBandStats);
// Population statistics (divisor N) of the samples the description picks
// (intervals 1 and every band without one) inside the region (the whole
// image without one), read strip by strip at the transform level.
SPK_API int HYEvalBandStats(const HYDataSet* pDataSet, int nRadTransLev, const HYSampDesc* pSampDesc, const HYROI* pROI,
                            HYBandStats* pBandStats);
// The same of |v(x, y) - v(x + nXShift, y + nYShift)|, pairs formed inside
// one strip.
SPK_API int HYEvalDiffBandStats(const HYDataSet* pDataSet, int nRadTransLev, int nXShift, int nYShift,
                                const HYSampDesc* pSampDesc, const HYROI* pROI, HYBandStats* pBandStats);
