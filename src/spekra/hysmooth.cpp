// Spectral smoothing: the Gaussian and median smoothers over windows of
// bands taken from the unsmoothed values, and their application to
// spectra, libraries, windows and code books.
#include "spekra/hysmooth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "spekra/hyspecint.h"

namespace {

using VecOwner = std::unique_ptr<VEC, VECFree>;

bool UsableQuality(int q) { return q == HY_BQ_PLOT || q == HY_BQ_BMASK; }

// Decides whether one band may take part in a window. A sensor takes precedence over the
// spectrum's qualities, even when it has none itself, in which case each positive value is usable.
// The peBandQual array must reach at least as far as the windows do, since its length is not known
// here.
bool Usable(const HYSmoothParms* p, const std::vector<double>& values, int k) {
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(values[k] > 0.0)) return false;
  if (p->pSensor) {
    const HYSensor* s = p->pSensor;
    // A band beyond the sensor's own count has no quality entry and is treated as unusable.
    return !s->peBandQual || (k < s->nNumBands && UsableQuality(s->peBandQual[k]));
  }
  if (p->peBandQual) return UsableQuality(p->peBandQual[k]);
  return true;
}

// The smoother's walk: for every index of every range whose window fits,
// `apply` gets the index and its window's first index and writes the
// value; windows come from `copy`, the unsmoothed values.
template <class Apply>
void ForEachWindow(VEC* values, HYSmoothParms* p, int n, const Apply& apply) {
  // The window covers i - half up to i - half + n - 1. For n = 5 that is two bands on each side;
  // for n = 4 it is two before and one after.
  const int half = n / 2;
  const int bands = p->pSTSchema->nNumMeasFlds;
  // Without the copy, a band already smoothed would feed the windows of its neighbours. It also
  // makes overlapping ranges harmless: a band in two ranges gets the same result twice.
  const std::vector<double> copy(values->ve, values->ve + values->dim);
  for (int r = 0; r < p->nNumRanges; ++r) {
    int start = p->pnIndex1[r], end = p->pnIndex2[r];
    // Moves the range away from both ends of the spectrum. With 100 bands and n = 5, the range 0
    // to 100 becomes 2 to 98, so the last window, around band 97, ends at band 99. Bands left out
    // keep their values.
    if (start < half) start += half;
    if (end > bands - 2 * half) end -= half;
    // A range that has fewer than n - 1 bands after the shift is skipped as a whole, without a
    // report.
    if (end - start + 1 < n || start >= end) continue;
    for (int i = start; i < end; ++i) {
      const int first = i - half;
      // Range indexes arrive unchecked from the caller. These two tests catch a window that begins
      // before band 0, or one that reaches past the vector or the schema's fields, which
      // HYSmoothGauss indexes with the same numbers.
      if (first < 0) IMPError(83, IMP_FATAL, "%s: nStart < 0\n ", "CopyRange()");
      if (first + n > static_cast<int64_t>(values->dim) || first + n > bands)
        IMPError(83, IMP_FATAL, "%s: nStart > pValues->dim\n ", "CopyRange()");
      bool usable = true;
      // A single unusable value rules out the whole window, and band i then keeps its old value.
      // With bCheckQual off, nothing is tested.
      for (int k = first; p->bCheckQual && usable && k < first + n; ++k) usable = Usable(p, copy, k);
      if (usable) values->ve[i] = apply(copy.data() + first, first);
    }
  }
}

bool ArgsValid(VEC* values, HYSmoothParms* p, const char* label) {
  if (!values) return IMPError(83, IMP_FATAL, "%s: pValues == NULL.\n", label), false;
  if (!p) return IMPError(83, IMP_FATAL, "%s: psParms == NULL.\n", label), false;
  if (!p->pSTSchema) return IMPError(83, IMP_FATAL, "%s: psParms->pSTSchema == NULL.\n", label), false;
  // Index arrays may be null as long as there are no ranges; the smoothers then change nothing.
  if (p->nNumRanges > 0 && (!p->pnIndex1 || !p->pnIndex2))
    return IMPError(83, IMP_FATAL, "%s: psParms->pnIndex1 == NULL || psParms->pnIndex2 == NULL.\n", label), false;
  return true;
}

// Rounds to the nearest whole number: 4.4 gives 4 and 4.5 gives 5. A width below 1.5 gives fewer
// than 2 bands, too few for either smoother.
int WindowSize(const HYSmoothParms* p) { return static_cast<int>(p->fWidth + 0.5f); }

bool CheckApplier(const void* target, const char* targetMessage, const HYSmoothParms* p, HYSmoothFunc f,
                  const char* label) {
  if (!target) return IMPError(83, IMP_FATAL, targetMessage, label), false;
  if (!p) return IMPError(83, IMP_FATAL, "%s: psParms == NULL.\n", label), false;
  if (!f) return IMPError(83, IMP_FATAL, "%s: pfSmoothFunc == NULL.\n", label), false;
  return true;
}

}  // namespace

HYSmoothParms* HYCreateSmoothParms(int nNumRanges) {
  const char* label = "HYCreateSmoothParms()";
  // Zeroed memory lets HYFreeSmoothParms take a half-built record. It also leaves the width,
  // schema, qualities and sensor unset; at least width and schema must be filled in before
  // smoothing.
  auto* p = static_cast<HYSmoothParms*>(std::calloc(1, sizeof(HYSmoothParms)));
  if (!p) return IMPError(83, IMP_FATAL, "%s: psSmoothParms = NULL, HCalloc() failed.\n", label), nullptr;
  const int n = nNumRanges > 0 ? nNumRanges : 0;
  p->nNumRanges = n;
  // One element is allocated even for no ranges, because calloc of size 0 may return null, which
  // would look like a failure.
  p->pnIndex1 = static_cast<int32_t*>(std::calloc(n > 0 ? n : 1, sizeof(int32_t)));
  if (!p->pnIndex1) {
    // Freed before the report, since the report may unwind and never come back here.
    HYFreeSmoothParms(p);
    return IMPError(83, IMP_FATAL, "%s: psSmoothParms->pnIndex1 = NULL, HCalloc() failed.\n", label), nullptr;
  }
  p->pnIndex2 = static_cast<int32_t*>(std::calloc(n > 0 ? n : 1, sizeof(int32_t)));
  if (!p->pnIndex2) {
    HYFreeSmoothParms(p);
    return IMPError(83, IMP_FATAL, "%s: psSmoothParms->pnIndex2 = NULL, HCalloc() failed.\n", label), nullptr;
  }
  return p;
}

// Frees only the record and its two index arrays. Schema, qualities and sensor are merely pointed
// to and are left alone.
void HYFreeSmoothParms(HYSmoothParms* psSmoothParms) {
  if (!psSmoothParms) return;
  std::free(psSmoothParms->pnIndex1);
  std::free(psSmoothParms->pnIndex2);
  std::free(psSmoothParms);
}

int HYSmoothGauss(VEC* pValues, HYSmoothParms* psParms) {
  if (!ArgsValid(pValues, psParms, "HYSmoothGauss()")) return 0;
  const int n = WindowSize(psParms);
  // Answers 0 for a window that is too small, while HYSmoothMedian answers 1. HYSmoothWinEx and
  // HYSmoothCbk therefore stop with an error here, but pass through unchanged with the median.
  if (n < 2) return 0;
  const HYSTField* fields = psParms->pSTSchema->pMeasFlds;
  const long double width2 = static_cast<long double>(psParms->fWidth) * psParms->fWidth;
  ForEachWindow(pValues, psParms, n, [&](const double* window, int first) {
    float sum = 0.0f;
    for (int k = 0; k < n; ++k) sum += fields[first + k].fWavelength;
    // Distances are measured from the mean wavelength of the window and not from band i, which
    // matters for an even n or uneven band spacing.
    const float mean = sum / static_cast<float>(n);
    long double num = 0.0L, den = 0.0L;
    for (int k = 0; k < n; ++k) {
      const long double d = static_cast<long double>(fields[first + k].fWavelength) - mean;
      // The weight is exp(-d² / width²), with fWidth now taken in units of wavelength. For width
      // 3, wavelengths 500, 503, 506 and values 10, 40, 10, the outer weights are about 0.37 and
      // the result is about 47.4 / 1.74 = 27.3. Dividing by den makes the weights sum to one.
      const long double w = std::exp(-d * d / width2);
      num += w * window[k];
      den += w;
    }
    return static_cast<double>(num / den);
  });
  return 1;
}

int HYSmoothMedian(VEC* pValues, HYSmoothParms* psParms) {
  if (!ArgsValid(pValues, psParms, "HYSmoothMedian()")) return 0;
  const int n = WindowSize(psParms);
  if (n < 2) return 1;
  const int half = n / 2;
  // One buffer serves all windows; sorting happens in it so that the unsmoothed copy stays in band
  // order.
  std::vector<double> sorted(static_cast<size_t>(n));
  ForEachWindow(pValues, psParms, n, [&](const double* window, int) {
    std::copy(window, window + n, sorted.begin());
    std::sort(sorted.begin(), sorted.end());
    // An even window has no middle element, so the two central ones are averaged: 7, 1, 9, 3 sorts
    // to 1, 3, 7, 9 and gives 5.
    return n % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2.0;
  });
  return 1;
}

int HYSmoothSpectrum(HYSpec* psSpe, HYSmoothParms* psParms, HYSmoothFunc pfSmoothFunc) {
  const char* label = "HYSmoothSpectrum()";
  if (!psSpe) return IMPError(83, IMP_FATAL, "%s: psSpe = NULL.\n", label), 1;
  if (!psParms) return IMPError(83, IMP_FATAL, "%s: psParms = NULL.\n", label), 1;
  if (!pfSmoothFunc) return IMPError(83, IMP_FATAL, "%s: pfSmoothFunc = NULL.\n", label), 1;
  // Must precede the smoother, which finds the qualities through the record. The pointer stays
  // there after the return and is valid only as long as the spectrum keeps its qualities.
  psParms->peBandQual = psSpe->peBandQual;
  pfSmoothFunc(psSpe->pMeas, psParms);
  return 0;
}

int HYSmoothLib(GDBLayer_t* hLayerIn, GDBLayer_t* hLayerOut, HYSmoothParms* psParms, HYSmoothFunc pfSmoothFunc) {
  const char* label = "HYSmoothLib()";
  if (!hLayerIn) return IMPError(83, IMP_FATAL, "%s: hLayerIn == NULL.\n", label), 1;
  if (!hLayerOut) return IMPError(83, IMP_FATAL, "%s: hLayerOut == NULL.\n", label), 1;
  if (!psParms) return IMPError(83, IMP_FATAL, "%s: psParms == NULL.\n", label), 1;
  if (!pfSmoothFunc) return IMPError(83, IMP_FATAL, "%s: pfSmoothFunc == NULL.\n", label), 1;
  // This schema serves for reading and writing the shapes. The smoother uses the one in psParms,
  // which the caller has to set.
  HYSTSchemaOwner schema(HYSTSchemaFromLayer(hLayerIn));
  if (!schema) return 1;
  // One spectrum is refilled for each shape, so its quality pointer is handed to the record again
  // on every pass.
  HYSpecOwner spec(HYCreateSpec(schema.get()));
  if (!spec) return 1;
  for (int id = GDBGetFirst(hLayerIn); id != -1; id = GDBGetNext(hLayerIn, id)) {
    HYEvalSpecFromShape(hLayerIn, id, schema.get(), spec.get());
    psParms->peBandQual = spec->peBandQual;
    pfSmoothFunc(spec->pMeas, psParms);
    // Added whatever the smoother answered, so a spectrum that could not be smoothed goes to the
    // output layer with the values it has.
    HYAddShapeFromSpec(hLayerOut, schema.get(), spec.get());
  }
  // The record must not keep pointing at qualities about to be freed.
  psParms->peBandQual = nullptr;
  return 0;
}

int HYSmoothWinEx(HYWinEx* psWinEx, HYSmoothParms* psParms, HYSmoothFunc pfSmoothFunc) {
  const char* label = "HYSmoothWinEx()";
  // The band qualities in psParms are not replaced here, unlike in HYSmoothSpectrum; what the
  // caller left there applies to every sample.
  if (!CheckApplier(psWinEx, "%s: psWinEx == NULL.\n", psParms, pfSmoothFunc, label)) return 1;
  VecOwner sample(v_get(psWinEx->SampDesc.nNumBands));
  if (!sample) return IMPError(83, IMP_FATAL, "%s: Failed to allocate psSample, v_get failed.\n", label), 1;
  for (int y = 0; y < psWinEx->nNumYSamples; ++y)
    for (int x = 0; x < psWinEx->nNumXSamples; ++x) {
      if (HYExtractVectWinEx(sample.get(), psWinEx, x, y) != 0)
        return IMPError(83, IMP_FATAL, "%s: failed to extract vector from (%d, %d) in psWinEx\n", label, x, y), 1;
      if (!pfSmoothFunc(sample.get(), psParms))
        return IMPError(83, IMP_FATAL, "%s: failed to smooth vector  (%d, %d) from psWinEx\n", label, x, y), 1;
      // Writing back in place is possible because each sample is smoothed along its own bands
      // only. If a later sample fails, the ones before it stay smoothed.
      HYInsertVectWinEx(sample.get(), psWinEx, x, y);
    }
  return 0;
}

int HYSmoothCbk(HYCbk* psCbk, HYSmoothParms* psParms, HYSmoothFunc pfSmoothFunc) {
  const char* label = "HYSmoothCbk()";
  if (!CheckApplier(psCbk, "%s: psCbk == NULL.\n", psParms, pfSmoothFunc, label)) return 1;
  VecOwner sample(v_get(psCbk->nNumBands));
  if (!sample) return IMPError(83, IMP_FATAL, "%s: Failed to allocate psSample, v_get failed.\n", label), 1;
  // Follows the same extract, smooth and insert order as HYSmoothWinEx, so vectors ahead of a
  // failing one have already been replaced.
  for (int v = 0; v < psCbk->nNumVects; ++v) {
    if (HYExtractVectCbk(sample.get(), psCbk, v) != 0)
      return IMPError(83, IMP_FATAL, "%s: failed to extract vector %d from psCbk\n", label, v), 1;
    if (!pfSmoothFunc(sample.get(), psParms))
      return IMPError(83, IMP_FATAL, "%s: failed to smooth vector %d from psCbk\n", label, v), 1;
    HYInsertVectCbk(sample.get(), psCbk, v);
  }
  return 0;
}
