// Spectral convolution: resampling library spectra to a sensor's bands by
// the response-weighted mean under each band, and keeping only the
// samples at a schema's wavelengths when the library already has them.
#pragma once

#include <cstdint>

#include "spekra/hydatset.h"
#include "spekra/hyspec.h"
#include "spekra/spkapi.h"

// The value of an output band without one (its quality is then "mask").
constexpr double kHYNoValue = -1.23e34;

// One weight per library sample; shared samples of overlapping bands keep
// the weight of the band with the higher index.
struct SPK_API HYConvCoeffs {
  float* pafCoeffs;
  int32_t nNumCoeffs;
  int32_t nNumOutBands;
  int32_t* panStartInd;  // first library sample under each band, -1 when none
  int32_t* panEndInd;    // last (inclusive), -1 when none
};

SPK_API HYConvCoeffs* HYGenSpPrConvCoeffs(const HYSTSchema* pSTSchema, const HYSensor* pSensor);
SPK_API void HYFreeConvCoeffs(HYConvCoeffs* pConvCoeffs);
// Output position i is sensor band panSelBands[i]; with bUseQual only
// input values of quality plot or bmask count.
SPK_API int HYConvSpec(const HYSpec* pSpectrumIn, HYSpec* pSpectrumOut, const HYConvCoeffs* pConvCoeffs, int bUseQual,
                       const int* panSelBands, int nNumSelBands);
// 1 when every measurement wavelength of the smaller schema (a on a tie)
// is one of the other's, to 0.001; else 0.
SPK_API int HYSimilarSTSchema(const HYSTSchema* pSTSchemaA, const HYSTSchema* pSTSchemaB);
SPK_API int HYFiltSpecSamples(HYSpec* pSpectrum, const HYSTSchema* pSTSchemaFilt);
// Every spectrum of the library layer at the selected sensor bands; the
// caller owns the array and its spectra.
SPK_API HYSpec** HYConvLib(GDBLayer_t* hLibLayer, const HYSensor* pSensor, const int* panSelBands, int nNumSelBands,
                           int* pnSpectra);
