// Spectral convolution: coefficients from the five response shapes, the
// convolution of one spectrum, the wavelength filter, and the resampling
// of a whole spectral library.
#include "spekra/hyconv.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "spekra/hyspecint.h"

namespace {

// Frees through HYFreeConvCoeffs, because a plain free of the record would lose its three arrays.
// With this owner an early return in the code below releases a half-built set.
struct CoeffsFree {
  void operator()(HYConvCoeffs* c) const { HYFreeConvCoeffs(c); }
};
using CoeffsOwner = std::unique_ptr<HYConvCoeffs, CoeffsFree>;

// A wavelength in whole thousandths, as schemas are matched.
long long Thousandths(float wlen) { return static_cast<long long>(static_cast<double>(wlen) * 1000.0 + 0.5); }

// The record and its arrays start zeroed. That lets HYFreeConvCoeffs take a partly built record on
// the failure returns, and it leaves a weight of 0 on library samples that lie under no band. On
// success the caller takes ownership.
HYConvCoeffs* CreateConvCoeffs(int samples, int bands) {
  const char* label = "HYCreateConvCoeffs ()";
  CoeffsOwner c(static_cast<HYConvCoeffs*>(std::calloc(1, sizeof(HYConvCoeffs))));
  if (!c) return IMPError(83, IMP_FATAL, "%s: pRetVal == NULL, HMalloc () failed.\n", label), nullptr;
  c->nNumCoeffs = samples;
  c->nNumOutBands = bands;
  // A count of zero still asks for one element, since calloc may return null for an empty request
  // and null is read here as out of memory.
  c->pafCoeffs = static_cast<float*>(std::calloc(samples > 0 ? samples : 1, sizeof(float)));
  if (!c->pafCoeffs)
    return IMPError(83, IMP_FATAL, "%s: pRetVal->pafCoeffs == NULL, HMalloc () failed.\n", label), nullptr;
  c->panStartInd = static_cast<int32_t*>(std::calloc(bands > 0 ? bands : 1, sizeof(int32_t)));
  if (!c->panStartInd)
    return IMPError(83, IMP_FATAL, "%s: pRetVal->panStartInd == NULL, HMalloc () failed.\n", label), nullptr;
  c->panEndInd = static_cast<int32_t*>(std::calloc(bands > 0 ? bands : 1, sizeof(int32_t)));
  if (!c->panEndInd)
    return IMPError(83, IMP_FATAL, "%s: pRetVal->panEndInd == NULL, HMalloc () failed.\n", label), nullptr;
  return c.release();
}

// The library samples strictly inside the library's span that lie under
// band b's interval, or -1 and -1.
void EvalStartEnd(HYConvCoeffs* c, const HYSTSchema* schema, const HYSensor* sensor, int b) {
  const char* label = "_EvalInterval ()";
  if (b < 0 || b >= sensor->nNumBands)
    IMPError(83, IMP_FATAL, "%s: nOutBand < 0 || nOutBand >= pSensor->nNumBands.\n", label);
  const HYBandResp& r = sensor->pBandResp[b];
  float lo, hi;
  // The range test needs the enum values from Gaussian to trapezoidal to stay adjacent, with
  // custom outside them. A centre of 550 and a width of 10 give the interval 545 to 555. A custom
  // response states its own ends instead.
  if (r.eRespType >= HY_RT_GAUSSIAN && r.eRespType <= HY_RT_TRAPEZOIDAL) {
    lo = r.fCentre - r.fFWHM * 0.5f;
    hi = r.fCentre + r.fFWHM * 0.5f;
  } else if (r.eRespType == HY_RT_CUSTOM) {
    lo = r.fStart;
    hi = r.fEnd;
  } else {
    IMPError(83, IMP_FATAL, "%s: Unrecognized response type.\n", label);
    return;
  }
  const int n = schema->nNumMeasFlds;
  const HYSTField* w = schema->pMeasFlds;
  int start = -1, end = -1;
  // One scan runs up for the first sample at or above lo, the other down for the last at or below
  // hi, so the samples must be in ascending wavelength. With samples at 540, 546, 552 and 558 and
  // the interval 545 to 555, start is 1 and end is 2.
  for (int j = 0; j < n && start < 0; ++j)
    if (w[j].fWavelength >= lo) start = j;
  for (int j = n - 1; j >= 0 && end < 0; --j)
    if (w[j].fWavelength <= hi) end = j;
  // Index 0 or n - 1 means the interval reaches the end of the library, where part of the band may
  // have no samples, so the band is given up whole. Start exceeds end when the interval falls
  // between two neighbouring samples.
  if (start <= 0 || end < 0 || end == n - 1 || start > end) start = end = -1;
  c->panStartInd[b] = start;
  c->panEndInd[b] = end;
}

// The custom response at wavelength l: linear between the samples, the
// last sample beyond them.
float CustomWeight(const HYBandResp& r, float l) {
  // With fStart 400, fEnd 410 and 4 samples the step is 2. Wavelength 403 is then position 1.5,
  // halfway between s[1] and s[2], and from 406 on the result is s[3].
  const float step = (r.fEnd - r.fStart) / static_cast<float>(r.nNumSamples + 1);
  const int last = r.nNumSamples - 1;
  const float* s = r.pafSamples;
  double pos = (static_cast<double>(l) - r.fStart) / step;
  if (pos <= 0.0) return s[0];
  const int k = static_cast<int>(pos);
  // Stopping at the last sample keeps s[k + 1] inside the array. With a single sample, last is 0
  // and s[0] is the answer everywhere.
  if (k >= last) return s[last];
  return static_cast<float>(s[k] + (s[k + 1] - s[k]) * (pos - k));
}

// Fills the weights of the samples under band b, so EvalStartEnd must have set that band's range
// first. The weights are stored by library sample and not by band, which is why a later band
// overwrites an earlier one where they overlap.
void GenWeights(HYConvCoeffs* c, const HYSTSchema* schema, const HYSensor* sensor, int b) {
  const HYBandResp& r = sensor->pBandResp[b];
  if (c->panStartInd[b] < 0) return;
  if (r.eRespType == HY_RT_CUSTOM) {
    const char* label = "_GenCustConvCoeffs ()";
    // Written as a negated comparison so that a NaN end is reported as well. CustomWeight divides
    // by a step derived from this span.
    if (!(r.fEnd > r.fStart)) IMPError(83, IMP_FATAL, "%s: pSensor->pBandResp[%d].fEnd <= fStart.\n", label, b);
    if (r.nNumSamples < 1 || !r.pafSamples)
      IMPError(83, IMP_FATAL, "%s: pSensor->pBandResp[%d] has no samples.\n", label, b);
  }
  const double half = r.fFWHM * 0.5;
  for (int j = c->panStartInd[b]; j <= c->panEndInd[b]; ++j) {
    const float l = schema->pMeasFlds[j].fWavelength;
    const double d = std::fabs(static_cast<double>(r.fCentre) - l);
    double weight = 1.0;
    switch (r.eRespType) {
      case HY_RT_GAUSSIAN: {
        // The floor on the width keeps w above zero, so a band of zero width does not divide by
        // zero.
        const long double width = r.fFWHM < 0.0001f ? 0.0001L : static_cast<long double>(r.fFWHM);
        // This scale makes the weight one half at half the width from the centre. For a width of
        // 10, w is about 36.07, and a distance of 5 gives exp(-25 / 36.07), about 0.5.
        const long double w = width * width / (4.0L * std::log(2.0L));
        weight = static_cast<double>(std::exp(-static_cast<long double>(d) * d / w));
        break;
      }
      case HY_RT_TRIANGULAR:
        // Falls from 1 at the centre to 0 at the interval's ends: with half 5 and distance 2 the
        // weight is 0.6.
        weight = (half - d) / half;
        break;
      case HY_RT_BOX:
        weight = 1.0;
        break;
      case HY_RT_TRAPEZOIDAL: {
        const double top = r.fTopWidth * 0.5;
        // Flat at 1 across the top, then linear down to 0 at half the width. With a width of 10
        // and a top of 4, a distance of 3 gives (5 - 3) / (5 - 2), about 0.67.
        weight = d <= top ? 1.0 : (half - d) / (half - top);
        break;
      }
      default:
        weight = CustomWeight(r, l);
        break;
    }
    c->pafCoeffs[j] = static_cast<float>(weight);
  }
}

// Compares whole thousandths rather than floats, so 550.0004 matches 550. The scan covers the full
// schema and does not depend on its order.
bool WlenInSchema(long long wlen, const HYSTSchema* s) {
  for (int i = 0; i < s->nNumMeasFlds; ++i)
    if (Thousandths(s->pMeasFlds[i].fWavelength) == wlen) return true;
  return false;
}

// The target name with the suffix appended.
void AppendToTarget(char** target, const char* suffix, const char* message, const char* label) {
  // A spectrum without a name stays without one; the suffix alone is not made into a name.
  if (!*target) return;
  std::string name = std::string(*target) + suffix;
  char* grown = strdup(name.c_str());
  // The message serves as the format string, so it must hold exactly one %s for the label.
  if (!grown) IMPError(83, IMP_FATAL, message, label);
  std::free(*target);
  *target = grown;
}

}  // namespace

// Builds ranges for all the sensor's bands, not just a selection, so that HYConvSpec can look them
// up by sensor band index. The caller frees the result with HYFreeConvCoeffs.
HYConvCoeffs* HYGenSpPrConvCoeffs(const HYSTSchema* pSTSchema, const HYSensor* pSensor) {
  const char* label = "HYGenSpPrConvCoeffs ()";
  if (!pSTSchema) return IMPError(83, IMP_FATAL, "%s: pSTSchema == NULL.\n", label), nullptr;
  if (!pSensor) return IMPError(83, IMP_FATAL, "%s: pSensor == NULL.\n", label), nullptr;
  if (!pSensor->pBandResp) return IMPError(83, IMP_FATAL, "%s: pSensor->peBandResp == NULL.\n", label), nullptr;
  CoeffsOwner c(CreateConvCoeffs(pSTSchema->nNumMeasFlds, pSensor->nNumBands));
  if (!c) return IMPError(83, IMP_FATAL, "%s: pRetVal == NULL, HYCreateConvCoeffs() failed.\n", label), nullptr;
  for (int b = 0; b < pSensor->nNumBands; ++b) {
    // The range comes first because GenWeights reads it. Going through the bands in ascending
    // order is what leaves a shared sample with the weight of the higher band.
    EvalStartEnd(c.get(), pSTSchema, pSensor, b);
    GenWeights(c.get(), pSTSchema, pSensor, b);
  }
  return c.release();
}

// Accepts null, and also a record whose later arrays were not yet allocated, since those pointers
// are still null.
void HYFreeConvCoeffs(HYConvCoeffs* pConvCoeffs) {
  if (!pConvCoeffs) return;
  std::free(pConvCoeffs->pafCoeffs);
  std::free(pConvCoeffs->panStartInd);
  std::free(pConvCoeffs->panEndInd);
  std::free(pConvCoeffs);
}

// Each output is the sum of weight times value over the sum of weights, taken across the samples
// under the band. The output spectrum must already have exactly one value per selected band. All
// checks come before the first write, so a rejected call leaves the output as it was.
int HYConvSpec(const HYSpec* pSpectrumIn, HYSpec* pSpectrumOut, const HYConvCoeffs* pConvCoeffs, int bUseQual,
               const int* panSelBands, int nNumSelBands) {
  const char* label = "HYConvSpec ()";
  if (!pSpectrumIn) return IMPError(83, IMP_FATAL, "%s: pSpectrumIn == NULL.\n", label), 1;
  if (!pSpectrumOut) return IMPError(83, IMP_FATAL, "%s: pSpectrumOut == NULL.\n", label), 1;
  if (!pConvCoeffs) return IMPError(83, IMP_FATAL, "%s: pConvCoeffs == NULL.\n", label), 1;
  if (!panSelBands) return IMPError(83, IMP_FATAL, "%s: panSelBands == NULL.\n", label), 1;
  if (nNumSelBands <= 0) return IMPError(83, IMP_FATAL, "%s: nNumSelBands <= 0.\n", label), 1;
  // The same index j addresses both the input values and the coefficients, so the two lengths must
  // agree.
  if (pSpectrumIn->nNumMeasVals != pConvCoeffs->nNumCoeffs)
    return IMPError(83, IMP_FATAL, "%s: pSpectrumIn->nNumMeasVals != pConvCoeffs->nNumCoeffs.\n", label), 1;
  if (pSpectrumOut->nNumMeasVals > pConvCoeffs->nNumOutBands)
    return IMPError(83, IMP_FATAL, "%s: pSpectrumOut->nNumMeasVals > pConvCoeffs->nNumOutBands.\n", label), 1;
  if (pSpectrumOut->nNumMeasVals != nNumSelBands)
    return IMPError(83, IMP_FATAL, "%s: pSpectrumOut->nNumMeasVals != nNumSelBands.\n", label), 1;
  for (int i = 0; i < nNumSelBands; ++i)
    if (panSelBands[i] < 0 || panSelBands[i] >= pConvCoeffs->nNumOutBands)
      return IMPError(83, IMP_FATAL, "%s: panSelBands[%d] (%d) is not a band of the coefficients.\n", label, i,
                      panSelBands[i]),
             1;
  if (pSpectrumIn->szTarget) {
    std::free(pSpectrumOut->szTarget);
    pSpectrumOut->szTarget = strdup(pSpectrumIn->szTarget);
    AppendToTarget(&pSpectrumOut->szTarget, " (resampled)", "%s: pSpectrumOut->szTarget == NULL, HMalloc() failed.\n",
                   label);
  }
  pSpectrumOut->eRadQuant = pSpectrumIn->eRadQuant;
  for (int i = 0; i < nNumSelBands; ++i) {
    const int b = panSelBands[i];
    const int start = pConvCoeffs->panStartInd[b], end = pConvCoeffs->panEndInd[b];
    // The result for a band with no library samples under it, or with none that count.
    double value = kHYNoValue;
    int quality = HY_BQ_MASK;
    if (start >= 0 && end >= 0) {
      int n = 0;
      double num = 0.0, den = 0.0;
      for (int j = start; j <= end; ++j) {
        // Without a quality list each sample is unknown, so asking for bUseQual then skips them
        // all and each output band ends up masked.
        const int q = pSpectrumIn->peBandQual ? pSpectrumIn->peBandQual[j] : HY_BQ_UNKNOWN;
        if (bUseQual && q != HY_BQ_PLOT && q != HY_BQ_BMASK) continue;
        const double v = pSpectrumIn->pMeas->ve[j];
        // Negative values are skipped whatever bUseQual says. This also keeps the large negative
        // kHYNoValue marker out of the mean.
        if (v < 0.0) continue;
        ++n;
        num += pConvCoeffs->pafCoeffs[j] * v;
        den += pConvCoeffs->pafCoeffs[j];
      }
      // Weights 0.5, 1 and 0.5 on values 0.2, 0.4 and 0.3 give 0.65 / 2 = 0.325. The threshold is
      // on the weighted sum, so a band whose values are all zero gets no value rather than 0.
      if (n > 0 && num > 1e-05) {
        value = num / den;
        quality = HY_BQ_PLOT;
      }
    }
    pSpectrumOut->pMeas->ve[i] = value;
    pSpectrumOut->peBandQual[i] = quality;
  }
  return 0;
}

// A single cursor moves forward through the larger schema, so both must list their wavelengths in
// the same order. Looking for 500 and 510 in 490, 500, 505, 510 stops at 1 and then at 3. The
// cursor stays on a match, so a repeated wavelength matches again, and an empty smaller schema
// gives 1.
int HYSimilarSTSchema(const HYSTSchema* pSTSchemaA, const HYSTSchema* pSTSchemaB) {
  if (!pSTSchemaA || !pSTSchemaB) return 0;
  const HYSTSchema* small = pSTSchemaA;
  const HYSTSchema* other = pSTSchemaB;
  if (pSTSchemaB->nNumMeasFlds < pSTSchemaA->nNumMeasFlds) std::swap(small, other);
  int cursor = 0;
  for (int i = 0; i < small->nNumMeasFlds; ++i) {
    const long long want = Thousandths(small->pMeasFlds[i].fWavelength);
    while (cursor < other->nNumMeasFlds && Thousandths(other->pMeasFlds[cursor].fWavelength) != want) ++cursor;
    if (cursor == other->nNumMeasFlds) return 0;
  }
  return 1;
}

// Compacts the spectrum in place. The write position kept is at most the read position i, so no
// sample is overwritten before it is read. The arrays keep their allocated size and only the
// counts shrink.
int HYFiltSpecSamples(HYSpec* pSpectrum, const HYSTSchema* pSTSchemaFilt) {
  const char* label = "HYFiltSpecSamples ()";
  if (!pSpectrum) return IMPError(83, IMP_FATAL, "%s: pSpectrum == NULL.\n", label), 1;
  if (!pSTSchemaFilt) return IMPError(83, IMP_FATAL, "%s: pSTSchemaFilt == NULL.\n", label), 1;
  int kept = 0;
  for (int i = 0; i < pSpectrum->nNumMeasVals; ++i) {
    if (!WlenInSchema(Thousandths(pSpectrum->pafWlen[i]), pSTSchemaFilt)) continue;
    pSpectrum->pafWlen[kept] = pSpectrum->pafWlen[i];
    pSpectrum->pMeas->ve[kept] = pSpectrum->pMeas->ve[i];
    pSpectrum->pSD->ve[kept] = pSpectrum->pSD->ve[i];
    pSpectrum->peBandQual[kept] = pSpectrum->peBandQual[i];
    ++kept;
  }
  // Must be worked out before the next line overwrites the old count.
  const bool dropped = kept < pSpectrum->nNumMeasVals;
  pSpectrum->nNumMeasVals = kept;
  // The two vectors carry their own lengths, which have to follow nNumMeasVals.
  pSpectrum->pMeas->dim = static_cast<uint32_t>(kept);
  pSpectrum->pSD->dim = static_cast<uint32_t>(kept);
  if (dropped)
    AppendToTarget(&pSpectrum->szTarget, " (selected samples)", "%s: szTargetNew == NULL, HMalloc() failed.\n", label);
  return 0;
}

// Reads each shape of the layer into a spectrum on the library's wavelengths, then either filters
// it or convolves it, depending on how the two schemas compare. On failure it returns null and
// leaves pnSpectra unset.
HYSpec** HYConvLib(GDBLayer_t* hLibLayer, const HYSensor* pSensor, const int* panSelBands, int nNumSelBands,
                   int* pnSpectra) {
  const char* label = "HYConvLib ()";
  if (!pSensor) return IMPError(83, IMP_FATAL, "%s: pSensor == NULL.\n", label), nullptr;
  if (!panSelBands) return IMPError(83, IMP_FATAL, "%s: panSelBands == NULL.\n", label), nullptr;
  if (!hLibLayer) return IMPError(83, IMP_FATAL, "%s: hLibLayer == NULL.\n", label), nullptr;
  if (!pnSpectra) return IMPError(83, IMP_FATAL, "%s: pnSpectra == NULL.\n", label), nullptr;
  HYSTSchemaOwner lib(HYSTSchemaFromLayer(hLibLayer));
  if (!lib) return Debug("%s: HYSTSchemaFromLayer() failed\n", label), nullptr;
  HYSTSchemaOwner sensor(HYSTSchemaFromProfile(pSensor, panSelBands, nNumSelBands, 0));
  if (!sensor) return Debug("%s: HYSTSchemaFromProfile() failed\n", label), nullptr;
  const bool similar = HYSimilarSTSchema(lib.get(), sensor.get()) != 0;
  int count = 0;
  // A first pass only counts the shapes, so that the array can be sized before any spectrum is
  // made.
  for (int id = GDBGetFirst(hLibLayer); id != -1; id = GDBGetNext(hLibLayer, id)) ++count;
  // Every spectrum made so far goes with the array on a failure.
  struct Spectra {
    HYSpec** list;
    int count;
    ~Spectra() {
      if (!list) return;
      for (int i = 0; i < count; ++i) HYFreeSpec(list[i]);
      std::free(list);
    }
  } out{static_cast<HYSpec**>(std::calloc(count > 0 ? count : 1, sizeof(HYSpec*))), count};
  if (!out.list) return Debug("%s: Memory allocation for papsSpectrum failed\n", label), nullptr;
  CoeffsOwner coeffs;
  if (!similar) {
    // Made once before the loop, as the weights depend on the library schema and the sensor but
    // not on a single spectrum.
    coeffs.reset(HYGenSpPrConvCoeffs(lib.get(), pSensor));
    if (!coeffs) return Debug("%s: HYGenSpPrConvCoeffs () failed\n", label), nullptr;
  }
  int k = 0;
  // The bound on k keeps the second pass inside the array sized by the first.
  for (int id = GDBGetFirst(hLibLayer); id != -1 && k < count; id = GDBGetNext(hLibLayer, id), ++k) {
    HYSpecOwner spec(HYCreateSpec(lib.get()));
    if (!spec) return Debug("%s: HYCreateSpec () failed\n", label), nullptr;
    if (HYEvalSpecFromShape(hLibLayer, id, lib.get(), spec.get()) != 0)
      return Debug("%s: HYEvalSpecFromShape () failed\n", label), nullptr;
    if (similar) {
      if (HYFiltSpecSamples(spec.get(), sensor.get()) != 0)
        return Debug("%s: HYFiltSpecSamples () failed\n", label), nullptr;
      // Ownership moves to the array only once the spectrum is finished; until then its own holder
      // frees it on a return.
      out.list[k] = spec.release();
      continue;
    }
    HYSpecOwner resampled(HYCreateSpec(sensor.get()));
    if (!resampled) return Debug("%s: HYCreateSpec () failed\n", label), nullptr;
    if (HYConvSpec(spec.get(), resampled.get(), coeffs.get(), 0, panSelBands, nNumSelBands) != 0)
      return Debug("%s: HYConvSpec () failed\n", label), nullptr;
    out.list[k] = resampled.release();
  }
  *pnSpectra = k;
  HYSpec** list = out.list;
  // Clearing the pointer disarms the destructor above, which would otherwise free the array being
  // returned.
  out.list = nullptr;
  return list;
}
