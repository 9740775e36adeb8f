// Band statistics: minimum, maximum, mean, deviation and covariance of
// the band vectors of a data set, or of their differences at a shift,
// read strip by strip through pixel-interleaved windows.
#include "spekra/hystats.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include "base/low/imperror.h"
#include "spekra/hylt.h"
#include "spekra/hyroi.h"

namespace {

using VecOwner = std::unique_ptr<VEC, VECFree>;

// HYFreeWinEx releases what the window holds, and delete the structure itself. The window must
// have been through HYInitWinEx first, which AllocStrip does before anything can fail.
struct WinExFree {
  void operator()(HYWinEx* w) const {
    HYFreeWinEx(w);
    delete w;
  }
};
using WinExOwner = std::unique_ptr<HYWinEx, WinExFree>;

// The member's size against the band count; reports the first mismatch.
bool MembersFit(const HYBandStats* s, int bands, const char* label) {
  const struct {
    const VEC* v;
    const char* name;
  } vectors[] = {{s->pMin, "pMin"}, {s->pMax, "pMax"}, {s->pMean, "pMean"}, {s->pSD, "pSD"}};
  // A null member means that the statistic is not wanted, so it is passed over.
  for (const auto& m : vectors)
    if (m.v && static_cast<int64_t>(m.v->dim) != bands) {
      IMPError(83, IMP_FATAL, "%s: %s->dim is %d, should be %d\n", label, m.name, static_cast<int>(m.v->dim), bands);
      return false;
    }
  if (s->pCov && static_cast<int64_t>(s->pCov->m) != bands) {
    IMPError(83, IMP_FATAL, "%s: pCov->m is %d, should be %d\n", label, static_cast<int>(s->pCov->m), bands);
    return false;
  }
  if (s->pCov && static_cast<int64_t>(s->pCov->n) != bands) {
    IMPError(83, IMP_FATAL, "%s: pCov->n is %d, should be %d\n", label, static_cast<int>(s->pCov->n), bands);
    return false;
  }
  return true;
}

// The running sums of one evaluation.
struct Accumulator {
  // Borrowed from the caller. Its members double as running sums until Finish turns them into
  // results.
  HYBandStats* s;
  VEC* sum;  // pMean itself, a work vector, or null
  int bands;

  void Start() {
    // Results of an earlier evaluation are discarded, so one record can be used again.
    s->nNumSamples = 0;
    for (int b = 0; b < bands; ++b) {
      // Start values beyond ordinary data, so that the first sample replaces them.
      if (s->pMin) s->pMin->ve[b] = FLT_MAX;
      if (s->pMax) s->pMax->ve[b] = -FLT_MAX;
      if (sum) sum->ve[b] = 0.0;
      if (s->pSD) s->pSD->ve[b] = 0.0;
    }
    if (s->pCov)
      for (int b = 0; b < bands; ++b)
        for (int c = 0; c < bands; ++c) s->pCov->me[b][c] = 0.0;
  }

  void Add(const VEC* v) {
    const double* x = v->ve;
    for (int b = 0; b < bands; ++b) {
      if (s->pMin && x[b] < s->pMin->ve[b]) s->pMin->ve[b] = x[b];
      if (s->pMax && x[b] > s->pMax->ve[b]) s->pMax->ve[b] = x[b];
      if (sum) sum->ve[b] += x[b];
      // pSD collects the sum of squares here, not a deviation.
      if (s->pSD) s->pSD->ve[b] += x[b] * x[b];
      if (s->pCov) {
        double* row = s->pCov->me[b];
        // Only the diagonal and the part right of it are summed, as the matrix is symmetric;
        // Finish mirrors the rest.
        for (int c = b; c < bands; ++c) row[c] += x[b] * x[c];
      }
    }
    ++s->nNumSamples;
  }

  // For samples 1, 2 and 3 the sums are 6 and 14, so the mean is 2, the variance 14/3 - 4 = 0.667
  // and the deviation 0.816. The division is by n, not n - 1.
  void Finish() {
    // Without samples the start values stay: FLT_MAX and -FLT_MAX for the extremes, 0 for the
    // rest.
    if (s->nNumSamples == 0) return;
    const double n = static_cast<double>(s->nNumSamples);
    // This must come first, because the variance and covariance below read the sum vector as the
    // mean. Evaluate supplies that vector whenever either is wanted.
    if (sum)
      for (int b = 0; b < bands; ++b) sum->ve[b] /= n;
    if (s->pSD)
      for (int b = 0; b < bands; ++b) {
        // Rounding can leave a constant band a hair below zero.
        double var = s->pSD->ve[b] / n - sum->ve[b] * sum->ve[b];
        s->pSD->ve[b] = var > 0.0 ? std::sqrt(var) : 0.0;
      }
    if (s->pCov) {
      for (int b = 0; b < bands; ++b)
        for (int c = b; c < bands; ++c) s->pCov->me[b][c] = s->pCov->me[b][c] / n - sum->ve[b] * sum->ve[c];
      for (int b = 0; b < bands; ++b)
        for (int c = 0; c < b; ++c) s->pCov->me[b][c] = s->pCov->me[c][b];
    }
  }
};

// A pixel-interleaved window of the extent's columns, `height` lines.
bool AllocStrip(HYWinEx* w, int level, int x0, int width, int height, const HYSampDesc& desc, const char* label,
                const char* message) {
  HYInitWinEx(w);
  w->eBandIntlv = HY_PIXEL_INTLV;
  w->nRadTransLev = level;
  w->nXOff = x0;
  w->nXSize = width;
  w->nYSize = height;
  // The sampling and band count are set before HYAllocWinEx, and the band map is filled after it.
  // The line offset is left to the caller, who sets it for each strip.
  w->SampDesc.nXSampleInt = desc.nXSampleInt;
  w->SampDesc.nYSampleInt = desc.nYSampleInt;
  w->SampDesc.nNumBands = desc.nNumBands;
  if (HYAllocWinEx(w) != 0) {
    IMPError(83, IMP_FATAL, message, label);
    return false;
  }
  for (int b = 0; b < desc.nNumBands; ++b) w->SampDesc.panBandMap[b] = desc.panBandMap ? desc.panBandMap[b] : b;
  return true;
}

void Extract(VEC* v, const HYWinEx* w, int x, int y) {
  if (HYExtractVectWinEx(v, w, x, y) != 0) IMPError(83, IMP_FATAL, "HYExtractVectWinEx () failed.\n");
}

// Both evaluations: `diff` forms |v(x, y) - v(x + dx, y + dy)|.
int Evaluate(const HYDataSet* ds, int level, bool diff, int dx, int dy, const HYSampDesc* given, const HYROI* roi,
             HYBandStats* s, const char* label) {
  if (!ds) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL\n", label), 1;
  if (level < 0 || level > ds->nNumRadTrans)
    return IMPError(83, IMP_FATAL, "%s: nRadTRansLev < 0 || nRadTransLev > pDataSet->nNumRadTrans\n", label), 1;
  if (!s) return IMPError(83, IMP_FATAL, "%s: pBandStats == NULL\n", label), 1;
  // Without a description each pixel and each band of the sensor is used.
  HYSampDesc desc = given ? *given : HYSampDesc{1, 1, ds->Sensor.nNumBands, nullptr};
  if (!given) desc.panBandMap = nullptr;
  const int bands = desc.nNumBands;
  // No bands is a success that leaves the statistics untouched, sample count included.
  if (bands < 1) return 0;
  if (!MembersFit(s, bands, label)) return 1;

  int x0 = 0, width = ds->nXSize, y0 = 0, y1 = ds->nYSize - 1;
  if (roi && roi->eROIType == HY_ROI_POINT) {
    const int half = roi->nXSize / 2;
    x0 = roi->nXOff - half;
    width = roi->nXSize;
    y0 = roi->nYOff - half;
    y1 = roi->nYOff + half;
  } else if (roi) {
    // Other shapes start from their bounding rectangle; the test for each sample below then drops
    // what lies outside the shape.
    x0 = roi->nXOff;
    width = roi->nXSize;
    y0 = roi->nYOff;
    y1 = roi->nYOff + roi->nYSize - 1;
  }
  // An interval of zero or less is taken as 1, which also keeps the divisions below valid.
  const int xInt = desc.nXSampleInt > 0 ? desc.nXSampleInt : 1;
  const int yInt = desc.nYSampleInt > 0 ? desc.nYSampleInt : 1;
  const int height = y1 - y0 + 1;
  int lps = 0;
  const int maxLPS = diff ? height : height / yInt;
  if (HYLPS(ds, width / xInt, bands, 0, 1, 0.25f, maxLPS > 0 ? maxLPS : 1, &lps) != 0)
    return IMPError(83, IMP_FATAL, "HYLPS failed\n"), 1;
  // The strip height is a multiple of the line interval, so each strip starts on the sampling
  // grid: 4 sample lines at interval 3 make 12 image lines.
  const int stripLines = lps * yInt;

  WinExOwner win(new HYWinEx);
  if (!AllocStrip(win.get(), level, x0, width, stripLines, desc, label, "%s: failed to allocated memory for WinEx\n"))
    return 1;
  VecOwner vect(v_get(bands));
  if (!vect) return IMPError(83, IMP_FATAL, "%s: failed to allocated memory for pBandVect\n", label), 1;
  VecOwner off, dif;
  if (diff) {
    off.reset(v_get(bands));
    if (!off) return IMPError(83, IMP_FATAL, "%s: failed to allocated memory for pBandVectOff\n", label), 1;
    dif.reset(v_get(bands));
    if (!dif) return IMPError(83, IMP_FATAL, "%s: failed to allocated memory for pBandVectDif\n", label), 1;
  }
  VecOwner work;
  VEC* sum = s->pMean;
  // Deviation and covariance need the mean even when the caller did not ask for it; a work vector
  // then takes its place. For the extremes alone no sum is kept.
  if (!sum && (s->pSD || s->pCov)) {
    work.reset(v_get(bands));
    if (!work) return IMPError(83, IMP_FATAL, "%s: failed to allocated memory for pMean\n", label), 1;
    sum = work.get();
  }
  Accumulator acc{s, sum, bands};
  acc.Start();

  // Takes sample positions within the window, so a shift counts samples, not pixels.
  auto accumulate = [&](int x, int y) {
    Extract(vect.get(), win.get(), x, y);
    if (!diff) return acc.Add(vect.get());
    Extract(off.get(), win.get(), x + dx, y + dy);
    for (int b = 0; b < bands; ++b) dif->ve[b] = std::fabs(vect->ve[b] - off->ve[b]);
    acc.Add(dif.get());
  };

  for (int start = y0; start <= y1; start += stripLines) {
    const int remaining = y1 - start + 1;
    // The last strip may be shorter: 10 lines in strips of 4 leave 2, which get a window of their
    // own so that no line past the end is read.
    if (remaining < win->nYSize) {
      // A last piece thinner than one sampling interval holds no sample
      // line, as the rest of a whole-image window would not.
      if (remaining < yInt) break;
      // The old window is released before AllocStrip allocates the smaller one, so two strip
      // buffers are not held at once.
      win.reset(new HYWinEx);
      if (!AllocStrip(win.get(), level, x0, width, remaining, desc, label,
                      "%s: failed to allocate memory for WinEx.\n"))
        return 1;
    }
    win->nYOff = start;
    // First and last sample positions, both inclusive; HYROIWinEx replaces them when there is a
    // region.
    int fx = 0, fy = 0, lx = win->nNumXSamples - 1, ly = win->nNumYSamples - 1;
    if (roi) {
      int overlaps = 0;
      if (HYROIWinEx(roi, win.get(), &overlaps, &fx, &fy, &lx, &ly) != 0)
        return IMPError(83, IMP_FATAL, "HYROIWinEx () failed.\n"), 1;
      // A strip that the region does not touch is passed over before any reading is done.
      if (!overlaps) continue;
    }
    if (HYReadWinEx(ds, win.get()) != 0) return IMPError(83, IMP_FATAL, "HYReadWinEx () failed.\n"), 1;
    if (diff && !roi) {
      lx = win->nNumXSamples - dx - 2;
      ly = win->nNumYSamples - dy - 2;
    } else if (diff) {
      --lx;
      --ly;
    }
    for (int y = fy; y <= ly; ++y)
      for (int x = fx; x <= lx; ++x) {
        if (roi) {
          int inside = 0;
          if (HYInROIWinEx(roi, win.get(), x, y, &inside) != 0)
            return IMPError(83, IMP_FATAL, "HYInROIWinEx () failed.\n"), 1;
          if (!inside) continue;
        }
        accumulate(x, y);
      }
  }
  // Runs once, after all strips. An error return inside the loop skips it and leaves raw sums in
  // the caller's members.
  acc.Finish();
  return 0;
}

}  // namespace

// Allocates just the members named in nMask and leaves the others null, which the evaluations take
// as not wanted.
int HYAllocMembsBandStats(HYBandStats* pBandStats, int nMask, int nNumBands) {
  const char* label = "HYAllocMembsBandStats ()";
  if (!pBandStats) return IMPError(83, IMP_FATAL, "%s: pBandStats == NULL\n", label), 1;
  if (nNumBands <= 0) return IMPError(83, IMP_FATAL, "%s: nNumBands <= 0\n", label), 1;
  // Old pointers are overwritten, not freed, so release them first when reusing a record. Clearing
  // them all also lets the failure paths call HYFreeMembsBandStats on a half-filled record.
  pBandStats->pMin = pBandStats->pMax = pBandStats->pMean = pBandStats->pSD = nullptr;
  pBandStats->pCov = nullptr;
  struct {
    int bit;
    VEC** member;
    const char* message;
  } vectors[] = {{HY_BS_MIN, &pBandStats->pMin, "%s: pBandStats->pMin == NULL, v_get () failed\n"},
                 {HY_BS_MAX, &pBandStats->pMax, "%s: pBandStats->pMax == NULL, v_get () failed\n"},
                 {HY_BS_MEAN, &pBandStats->pMean, "%s: pBandStats->pMean == NULL, v_get () failed\n"},
                 {HY_BS_SD, &pBandStats->pSD, "%s: pBandStats->pSD == NULL, v_get () failed\n"}};
  for (auto& m : vectors) {
    if (!(nMask & m.bit)) continue;
    *m.member = v_get(nNumBands);
    if (!*m.member) {
      HYFreeMembsBandStats(pBandStats);
      return IMPError(83, IMP_FATAL, m.message, label), 1;
    }
  }
  if (nMask & HY_BS_COV) {
    pBandStats->pCov = m_get(nNumBands, nNumBands);
    if (!pBandStats->pCov) {
      HYFreeMembsBandStats(pBandStats);
      return IMPError(83, IMP_FATAL, "%s: pBandStats->pCov == NULL, m_get () failed\n", label), 1;
    }
  }
  return 0;
}

// Frees the members but not the record. It is meant for members from HYAllocMembsBandStats, not
// for vectors borrowed from elsewhere.
void HYFreeMembsBandStats(HYBandStats* pBandStats) {
  if (!pBandStats) return;
  for (VEC** m : {&pBandStats->pMin, &pBandStats->pMax, &pBandStats->pMean, &pBandStats->pSD}) {
    v_free(*m);
    *m = nullptr;
  }
  m_free(pBandStats->pCov);
  pBandStats->pCov = nullptr;
}

// A null region means the whole image. Returns 0 on success and 1 on failure; an area without
// samples is no failure, so callers should look at nNumSamples.
int HYEvalBandStats(const HYDataSet* pDataSet, int nRadTransLev, const HYSampDesc* pSampDesc, const HYROI* pROI,
                    HYBandStats* pBandStats) {
  return Evaluate(pDataSet, nRadTransLev, false, 0, 0, pSampDesc, pROI, pBandStats, "HYEvalBandStats ()");
}

// The statistics are those of absolute differences, so pMean becomes the mean absolute difference
// between a sample and the one at the shift.
int HYEvalDiffBandStats(const HYDataSet* pDataSet, int nRadTransLev, int nXShift, int nYShift,
                        const HYSampDesc* pSampDesc, const HYROI* pROI, HYBandStats* pBandStats) {
  return Evaluate(pDataSet, nRadTransLev, true, nXShift, nYShift, pSampDesc, pROI, pBandStats,
                  "HYEvalDiffBandStats ()");
}
