// Explicit-sample windows: a rectangle of a data set held in memory as one
// float per band at every position of a grid that thins the rectangle by
// whole-number intervals, read and written with the data set's
// radiometric transforms applied up to a chosen level.
//
// Functions answer 0 or 1; failures are error 83 of kind 0 with the
// function's label.
#pragma once

#include <cstdint>

#include "spekra/hydatset.h"
#include "spekra/hymat.h"
#include "spekra/spkapi.h"

enum : int32_t { HY_BAND_SEQ = 0, HY_PIXEL_INTLV = 1, HY_LINE_INTLV = 2 };

struct SPK_API HYSampDesc {
  int32_t nXSampleInt, nYSampleInt;
  int32_t nNumBands;
  int32_t* panBandMap;  // data-set band index of each band position
};

struct SPK_API HYWinEx {
  int32_t eBandIntlv;  // 0 band-sequential, 1 pixel-, 2 line-interleaved
  int32_t nRadTransLev;
  int32_t nXOff, nYOff;
  int32_t nXSize, nYSize;
  HYSampDesc SampDesc;
  int32_t nNumXSamples, nNumYSamples;
  float* pafSamples;
  float** papafStart;  // per band (band-sequential) or per sample line
};

// Windows hold at most this many samples (bands x columns x lines), so
// that every index into them and every transfer size stays in range.
constexpr int64_t kHYMaxWinSamples = INT32_MAX;

SPK_API void HYInitWinEx(HYWinEx* pWinEx);
// Allocates samples, starts and an unfilled band map for the sizes,
// intervals and band count the caller has set; a failure leaves the
// window freed.
SPK_API int HYAllocWinEx(HYWinEx* pWinEx);
SPK_API int HYResizeWinEx(HYWinEx* pWinEx, int nXSize, int nYSize, int nXSampleInt, int nYSampleInt);
SPK_API int HYFreeWinEx(HYWinEx* pWinEx);
SPK_API int HYReadWinEx(const HYDataSet* pDataSet, HYWinEx* pWinEx);
// Undoes the transforms on the way; a pixel-interleaved window then holds
// the file's values.
SPK_API int HYWriteWinEx(const HYDataSet* pDataSet, HYWinEx* pWinEx);
// Copies matching bands, offsets taken as sample counts; destination
// samples outside the source become 0.
SPK_API int HYCopyWinEx(const HYWinEx* pWinExSrc, HYWinEx* pWinExDst);
SPK_API int HYExtractVectWinEx(VEC* pBandVect, const HYWinEx* pWinEx, int nXSample, int nYSample);
SPK_API int HYInsertVectWinEx(const VEC* pBandVect, HYWinEx* pWinEx, int nXSample, int nYSample);
