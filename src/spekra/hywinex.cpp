// Allocating, reading, writing and copying explicit-sample windows, and
// moving single samples in and out as band vectors.
#include "spekra/hywinex.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "spekra/hydatsetint.h"

namespace {

// Owns a heap array until it is released into a window, so the early returns need no cleanup of
// their own.
template <class T>
using Block = std::unique_ptr<T, HeapFree>;

template <class T>
T* AllocBlock(int64_t count) {
  // malloc(0) may return null, which the callers would take for running out of memory.
  if (count < 1) count = 1;
  return static_cast<T*>(std::malloc(static_cast<size_t>(count) * sizeof(T)));
}

int64_t SampleCount(const HYWinEx* w) {
  // Widened before multiplying: 200 bands of 4000 x 4000 samples are 3.2e9, more than 32 bits
  // hold.
  return static_cast<int64_t>(w->SampDesc.nNumBands) * w->nNumXSamples * w->nNumYSamples;
}

// Where band position b of sample (x, y) lives in the window's layout.
int64_t SampleIndex(const HYWinEx* w, int64_t x, int64_t y, int64_t b) {
  // For a 4 x 3 grid of 2 bands, sample (1, 1) at band position 1 sits at 12 + 4 + 1 = 17
  // band-sequentially, 8 + 2 + 1 = 11 pixel-interleaved and 8 + 4 + 1 = 13 line-interleaved.
  const int64_t nx = w->nNumXSamples, ny = w->nNumYSamples, nb = w->SampDesc.nNumBands;
  switch (w->eBandIntlv) {
    case HY_BAND_SEQ:
      return b * nx * ny + y * nx + x;
    case HY_PIXEL_INTLV:
      return y * nb * nx + x * nb + b;
    // Line interleaving, but any unknown value ends here too, which is why allocation, extraction
    // and insertion check the layout themselves.
    default:
      return y * nb * nx + b * nx + x;
  }
}

// Samples and starts for the window's grid; on failure neither is kept.
int AllocSamples(HYWinEx* w) {
  // The caller must have set the grid and have freed and nulled the old arrays, because success
  // overwrites both pointers.
  const char* label = "_HYAllocWinEx()";
  if (w->nNumXSamples < 1) return IMPError(83, IMP_FATAL, "%s: pWinEx->nNumXSamples < 1.\n", label), 1;
  if (w->nNumYSamples < 1) return IMPError(83, IMP_FATAL, "%s: pWinEx->nNumYSamples < 1.\n", label), 1;
  const int64_t count = SampleCount(w);
  if (count > kHYMaxWinSamples)
    return IMPError(83, IMP_FATAL, "%s: a window of %lld samples is more than %lld.\n", label,
                    static_cast<long long>(count), static_cast<long long>(kHYMaxWinSamples)),
           1;
  Block<float> samples(AllocBlock<float>(count));
  if (!samples) return IMPError(83, IMP_FATAL, "%s: pWinEx->pafSamples == NULL, HMalloc() failed.\n", label), 1;
  // One start pointer per band when band-sequential, otherwise one per line. A 4 x 3 grid of 2
  // bands gets 2 pointers 12 floats apart, or 3 pointers 8 apart.
  int64_t starts = 0, step = 0;
  switch (w->eBandIntlv) {
    case HY_BAND_SEQ:
      starts = w->SampDesc.nNumBands;
      step = static_cast<int64_t>(w->nNumXSamples) * w->nNumYSamples;
      break;
    case HY_PIXEL_INTLV:
    case HY_LINE_INTLV:
      starts = w->nNumYSamples;
      step = static_cast<int64_t>(w->SampDesc.nNumBands) * w->nNumXSamples;
      break;
    default:
      return IMPError(83, IMP_FATAL, "%s: unsupported pWinEx->eBandIntlv value.\n", label), 1;
  }
  Block<float*> start(AllocBlock<float*>(starts));
  if (!start) return IMPError(83, IMP_FATAL, "%s: pWinEx->papafStart == NULL, HMalloc() failed.\n", label), 1;
  for (int64_t i = 0; i < starts; ++i) start.get()[i] = samples.get() + i * step;
  // Ownership passes to the window only once both allocations have succeeded. The start pointers
  // point into pafSamples, so the two arrays must be replaced together.
  w->pafSamples = samples.release();
  w->papafStart = start.release();
  return 0;
}

// The checks that allocation and resizing share; false after reporting.
bool ShapeValid(const HYWinEx* w, const char* label) {
  // Must pass before the grid is computed, since the sizes are divided by these intervals.
  if (w->SampDesc.nXSampleInt < 1)
    return IMPError(83, IMP_FATAL, "%s: pWinEx->SampDesc.nXSampleInt <= 0.\n", label), false;
  if (w->SampDesc.nYSampleInt < 1)
    return IMPError(83, IMP_FATAL, "%s: pWinEx->SampDesc.nYSampleInt <= 0.\n", label), false;
  if (w->nXSize < 1) return IMPError(83, IMP_FATAL, "%s: pWinEx->nXSize <= 0.\n", label), false;
  if (w->nYSize < 1) return IMPError(83, IMP_FATAL, "%s: pWinEx->nYSize <= 0.\n", label), false;
  if (w->SampDesc.nNumBands < 1) return IMPError(83, IMP_FATAL, "%s: pWinEx->SampDesc.nNumBands <= 0.\n", label), false;
  return true;
}

// Frees the window's arrays when it goes, unless kept.
struct FreeOnFailure {
  // Setting this to null disarms the guard. While armed it frees the band map as well as the
  // samples, on every return path.
  HYWinEx* w;
  ~FreeOnFailure() {
    if (w) HYFreeWinEx(w);
  }
};

// The checks that reading and writing share, after the interval checks;
// false after reporting.
bool TransferValid(const HYDataSet* ds, const HYWinEx* w, const char* label) {
  if (w->nXOff < 0) return IMPError(83, IMP_FATAL, "%s: pWinEx->nXOff < 0.\n", label), false;
  if (w->nYOff < 0) return IMPError(83, IMP_FATAL, "%s: pWinEx->nYOff < 0.\n", label), false;
  // Added in 64 bits so that a large offset plus size cannot wrap around and pass the check.
  if (static_cast<int64_t>(w->nXOff) + w->nXSize > ds->nXSize)
    return IMPError(83, IMP_FATAL, "%s: pWinEx->nXOff + pWinEx->nXSize > pDataSet->nXSize.\n", label), false;
  if (static_cast<int64_t>(w->nYOff) + w->nYSize > ds->nYSize)
    return IMPError(83, IMP_FATAL, "%s: pWinEx->nYOff (%d) + pWinEx->nYSize (%d) > pDataSet->nYSize (%d).\n", label,
                    w->nYOff, w->nYSize, ds->nYSize),
           false;
  if (w->SampDesc.nNumBands < 1) return IMPError(83, IMP_FATAL, "%s: pWinEx->SampDesc.nNumBands <= 0.\n", label), false;
  if (!w->SampDesc.panBandMap)
    return IMPError(83, IMP_FATAL, "%s: pWinEx->SampDesc.panBandMap == NULL.\n", label), false;
  // Only the upper end is tested; a level below 1 means the values as stored, without any
  // transform.
  if (w->nRadTransLev > ds->nNumRadTrans)
    return IMPError(83, IMP_FATAL, "%s: pWinEx->nRadTransLev > pDataSet->nNumRadTrans.\n", label), false;
  // A band index outside the data set would read another band's
  // reference, or none.
  for (int b = 0; b < w->SampDesc.nNumBands; ++b) {
    int band = w->SampDesc.panBandMap[b];
    if (band < 0 || band >= ds->Sensor.nNumBands || !ds->pBandRefs)
      return IMPError(83, IMP_FATAL, "%s: pWinEx->SampDesc.panBandMap[%d] (= %d) is not a band of the data set.\n",
                      label, b, band),
             false;
  }
  return true;
}

// Gains and offsets of the band positions at the window's level (none at
// level 0); false after reporting.
bool PositionTransforms(const HYDataSet* ds, const HYWinEx* w, const char* label, std::vector<float>* gains,
                        std::vector<float>* offsets) {
  // Success with both vectors left empty is how the callers learn that no transform applies.
  if (w->nRadTransLev < 1) return true;
  HYRadTransOwner comb = HYCombinedTrans(ds, w->nRadTransLev, label, true);
  if (!comb) return false;
  const int nb = w->SampDesc.nNumBands;
  gains->resize(static_cast<size_t>(nb));
  offsets->resize(static_cast<size_t>(nb));
  // The combined transform is indexed by sensor band, the results by band position: with a map of
  // {7, 2}, gains[0] is the gain of band 7.
  for (int b = 0; b < nb; ++b) {
    (*gains)[b] = comb->pafGains[w->SampDesc.panBandMap[b]];
    (*offsets)[b] = comb->pafOffsets[w->SampDesc.panBandMap[b]];
  }
  return true;
}

std::vector<int> ChannelList(const HYDataSet* ds, const HYWinEx* w) {
  // Gives the file channel for each band position. It indexes pBandRefs unchecked, so
  // TransferValid must have passed first.
  std::vector<int> chans(static_cast<size_t>(w->SampDesc.nNumBands));
  for (int b = 0; b < w->SampDesc.nNumBands; ++b) chans[b] = ds->pBandRefs[w->SampDesc.panBandMap[b]].nChan;
  return chans;
}

}  // namespace

// Merges the radiometric transforms up to the level into one gain and offset per sensor band.
// Returns null after reporting a failure; dotted only decides whether the message ends in a full
// stop.
HYRadTransOwner HYCombinedTrans(const HYDataSet* ds, int level, const char* label, bool dotted) {
  HYRadTransOwner comb(HYCreateRadTrans(ds->Sensor.nNumBands));
  if (!comb) {
    IMPError(83, IMP_FATAL,
             dotted ? "%s: pRadTrans == NULL, HYCreateRadTrans() failed.\n"
                    : "%s: pRadTrans == NULL, HYCreateRadTrans() failed\n",
             label);
    return nullptr;
  }
  if (HYCombRadTrans(ds->papRadTransSeq, level, ds->Sensor.nNumBands, comb.get()) != 0) {
    IMPError(83, IMP_FATAL, dotted ? "%s: HYCombRadTrans() failed.\n" : "%s: HYCombRadTrans() failed\n", label);
    return nullptr;
  }
  return comb;
}

void HYInitWinEx(HYWinEx* pWinEx) {
  if (!pWinEx) return;
  // Nulls the array pointers, which HYAllocWinEx passes to free, so a new record must come through
  // here first. The sample intervals become 0 too and have to be set to at least 1 before
  // allocating.
  std::memset(pWinEx, 0, sizeof *pWinEx);
  pWinEx->eBandIntlv = HY_PIXEL_INTLV;
}

// Expects sizes, intervals, band count and layout to be set; derives the grid and allocates
// samples, start pointers and band map. The new map has no contents yet, so the caller fills it
// afterwards, before any read or write.
int HYAllocWinEx(HYWinEx* pWinEx) {
  const char* label = "HYAllocWinEx()";
  if (!pWinEx) return IMPError(83, IMP_FATAL, "%s: pWinEx == NULL\n", label), 1;
  FreeOnFailure guard{pWinEx};
  // An initialised record holds null arrays; anything else is its own
  // earlier allocation, which must not be lost.
  std::free(pWinEx->pafSamples);
  std::free(pWinEx->papafStart);
  pWinEx->pafSamples = nullptr;
  pWinEx->papafStart = nullptr;
  if (!ShapeValid(pWinEx, label)) return 1;
  // Whole intervals only: 10 pixels at interval 3 give 3 samples. An interval larger than the size
  // gives 0, which AllocSamples refuses.
  pWinEx->nNumXSamples = pWinEx->nXSize / pWinEx->SampDesc.nXSampleInt;
  pWinEx->nNumYSamples = pWinEx->nYSize / pWinEx->SampDesc.nYSampleInt;
  if (AllocSamples(pWinEx) != 0) return IMPError(83, IMP_FATAL, "%s: _HYAllocWinEx() failed.\n", label), 1;
  // A map from before the call is dropped, entries and all, because the band count may have
  // changed.
  std::free(pWinEx->SampDesc.panBandMap);
  pWinEx->SampDesc.panBandMap = AllocBlock<int32_t>(pWinEx->SampDesc.nNumBands);
  if (!pWinEx->SampDesc.panBandMap)
    return IMPError(83, IMP_FATAL, "%s: pWinEx->SampDesc.panBandMap == NULL, HMalloc() failed.\n", label), 1;
  guard.w = nullptr;
  return 0;
}

// Gives an allocated window a new size and intervals, keeping its band map and layout. Old sample
// values are lost, and any failure frees the whole window, map included.
int HYResizeWinEx(HYWinEx* pWinEx, int nXSize, int nYSize, int nXSampleInt, int nYSampleInt) {
  const char* label = "HYResizeWinEx()";
  if (!pWinEx) return IMPError(83, IMP_FATAL, "%s: pWinEx == NULL.\n", label), 1;
  FreeOnFailure guard{pWinEx};
  if (!ShapeValid(pWinEx, label)) return 1;
  if (!pWinEx->SampDesc.panBandMap)
    return IMPError(83, IMP_FATAL, "%s: pWinEx->SampDesc.panBandMap == NULL.\n", label), 1;
  if (!pWinEx->papafStart) return IMPError(83, IMP_FATAL, "%s: pWinEx->papafStart == NULL.\n", label), 1;
  if (!pWinEx->pafSamples) return IMPError(83, IMP_FATAL, "%s: pWinEx->pafSamples == NULL.\n", label), 1;
  pWinEx->nXSize = nXSize;
  pWinEx->nYSize = nYSize;
  pWinEx->SampDesc.nXSampleInt = nXSampleInt;
  pWinEx->SampDesc.nYSampleInt = nYSampleInt;
  // Freed before the new block is requested, so both are never held at once.
  std::free(pWinEx->pafSamples);
  std::free(pWinEx->papafStart);
  pWinEx->pafSamples = nullptr;
  pWinEx->papafStart = nullptr;
  // The second check covers the new values, which must be valid before the divisions below.
  if (!ShapeValid(pWinEx, label)) return 1;
  pWinEx->nNumXSamples = nXSize / nXSampleInt;
  pWinEx->nNumYSamples = nYSize / nYSampleInt;
  if (AllocSamples(pWinEx) != 0) return IMPError(83, IMP_FATAL, "%s: _HYAllocWinEx() failed.\n", label), 1;
  guard.w = nullptr;
  return 0;
}

// Releases the arrays but not the record. Nulling the pointers makes a repeated call harmless and
// lets the record be allocated again.
int HYFreeWinEx(HYWinEx* pWinEx) {
  if (!pWinEx) return 0;
  std::free(pWinEx->pafSamples);
  std::free(pWinEx->papafStart);
  std::free(pWinEx->SampDesc.panBandMap);
  pWinEx->pafSamples = nullptr;
  pWinEx->papafStart = nullptr;
  pWinEx->SampDesc.panBandMap = nullptr;
  return 0;
}

// Fills the window from the file: the checks, then one channel read in pixel order, then gain and
// offset, then the move into the window's layout. The band map must be filled beforehand.
int HYReadWinEx(const HYDataSet* pDataSet, HYWinEx* pWinEx) {
  const char* label = "HYReadWinEx()";
  const HYDataSet* ds = pDataSet;
  HYWinEx* w = pWinEx;
  if (!ds) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), 1;
  if (!w) return IMPError(83, IMP_FATAL, "%s: pWinEx == NULL.\n", label), 1;
  if (w->SampDesc.nXSampleInt < 1) return IMPError(83, IMP_FATAL, "%s: pWinEx->SampDesc.nXSampleInt <= 0.\n", label), 1;
  if (w->SampDesc.nYSampleInt < 1) return IMPError(83, IMP_FATAL, "%s: pWinEx->SampDesc.nYSampleInt <= 0.\n", label), 1;
  if (!TransferValid(ds, w, label)) return 1;
  // The arrays were sized from this grid. A size or interval changed without HYResizeWinEx is
  // caught here, before the read could overrun them.
  if (w->nNumXSamples != w->nXSize / w->SampDesc.nXSampleInt)
    return IMPError(83, IMP_FATAL, "%s: pWinEx->nNumXSamples != pWinEx->nXSize / pWinEx->SampDesc.nXSampleInt.\n",
                    label),
           1;
  if (w->nNumYSamples != w->nYSize / w->SampDesc.nYSampleInt)
    return IMPError(83, IMP_FATAL, "%s: pWinEx->nNumYSamples != pWinEx->nYSize / pWinEx->SampDesc.nYSampleInt.\n",
                    label),
           1;
  if (!w->papafStart) return IMPError(83, IMP_FATAL, "%s: pWinEx->papafStart == NULL.\n", label), 1;
  if (!w->pafSamples) return IMPError(83, IMP_FATAL, "%s: pWinEx->pafSamples == NULL.\n", label), 1;
  if (w->nXSize < 1 || w->nYSize < 1 || w->nNumXSamples < 1 || w->nNumYSamples < 1) return 0;
  std::vector<float> gains, offsets;
  // Done before the file is touched, so a failed transform leaves the samples as they were.
  if (!PositionTransforms(ds, w, label, &gains, &offsets)) return 1;
  const int64_t count = SampleCount(w);
  Block<float> temp;
  float* buffer = w->pafSamples;
  // The channel read delivers all bands of a sample together. Only a pixel-interleaved window can
  // take that directly; the other layouts need a buffer in between.
  if (w->eBandIntlv != HY_PIXEL_INTLV) {
    temp.reset(AllocBlock<float>(count));
    if (!temp) return IMPError(83, IMP_FATAL, "%s: pBuf == NULL.\n", label), 1;
    buffer = temp.get();
  }
  std::vector<int> chans = ChannelList(ds, w);
  const int nb = w->SampDesc.nNumBands;
  // Receives both the region in pixels and the sample grid, which is smaller when the intervals
  // exceed 1.
  GDBRealChanIOLow(ds->GDBFile, 0, w->nXOff, w->nYOff, w->nXSize, w->nYSize, buffer, w->nNumXSamples, w->nNumYSamples,
                   nb, chans.data());
  const bool transformed = !gains.empty();
  if (w->eBandIntlv == HY_PIXEL_INTLV) {
    // In pixel order the remainder is the band position: with 3 bands, element 7 is position 1 of
    // the third sample.
    if (transformed)
      for (int64_t i = 0; i < count; ++i) buffer[i] = gains[i % nb] * buffer[i] + offsets[i % nb];
    return 0;
  }
  // Runs through the buffer in pixel order while SampleIndex finds the place in the window.
  int64_t i = 0;
  for (int64_t y = 0; y < w->nNumYSamples; ++y)
    for (int64_t x = 0; x < w->nNumXSamples; ++x)
      for (int b = 0; b < nb; ++b, ++i) {
        float v = buffer[i];
        w->pafSamples[SampleIndex(w, x, y, b)] = transformed ? gains[b] * v + offsets[b] : v;
      }
  return 0;
}

// The reverse of HYReadWinEx: values at the window's level are turned back into stored values, put
// in pixel order and written in one call.
int HYWriteWinEx(const HYDataSet* pDataSet, HYWinEx* pWinEx) {
  const char* label = "HYWriteWinEx()";
  const HYDataSet* ds = pDataSet;
  HYWinEx* w = pWinEx;
  if (!ds) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), 1;
  if (!w) return IMPError(83, IMP_FATAL, "%s: pWinEx == NULL.\n", label), 1;
  // A coarser window lacks the pixels between its samples, so only interval 1 can be written.
  if (w->SampDesc.nXSampleInt != 1)
    return IMPError(83, IMP_FATAL, "%s: pWinEx->SampDesc.nXSampleInt != 1.\n", label), 1;
  if (w->SampDesc.nYSampleInt != 1)
    return IMPError(83, IMP_FATAL, "%s: pWinEx->SampDesc.nYSampleInt != 1.\n", label), 1;
  if (!TransferValid(ds, w, label)) return 1;
  for (int b = 0; b < w->SampDesc.nNumBands; ++b) {
    int band = w->SampDesc.panBandMap[b];
    // Tested for every band before anything is written, so a refused band leaves the file
    // unchanged. The message counts bands from 1.
    if (ds->pBandRefs[band].bExplicit != 1)
      return IMPError(83, IMP_FATAL,
                      "%s: window contains data for a band %d, which is not stored in explicit format.\n", label,
                      band + 1),
             1;
  }
  if (w->nXSize < 1 || w->nYSize < 1) return 0;
  // The grid must be the one the arrays were made for before anything is
  // taken from them.
  if (w->nNumXSamples != w->nXSize || w->nNumYSamples != w->nYSize || !w->pafSamples)
    return IMPError(83, IMP_FATAL, "%s: pWinEx is not allocated for its size.\n", label), 1;
  std::vector<float> gains, offsets;
  if (!PositionTransforms(ds, w, label, &gains, &offsets)) return 1;
  const bool transformed = !gains.empty();
  const int nb = w->SampDesc.nNumBands;
  const int64_t count = SampleCount(w);
  Block<float> temp;
  float* buffer = w->pafSamples;
  // The inverse runs in place here, so afterwards a pixel-interleaved window holds stored values.
  // The other layouts are converted in a separate buffer and keep theirs.
  if (w->eBandIntlv == HY_PIXEL_INTLV) {
    if (transformed)
      for (int64_t i = 0; i < count; ++i) buffer[i] = (buffer[i] - offsets[i % nb]) / gains[i % nb];
  } else {
    temp.reset(AllocBlock<float>(count));
    if (!temp) return IMPError(83, IMP_FATAL, "%s: pBuf == NULL.\n", label), 1;
    buffer = temp.get();
    int64_t i = 0;
    for (int64_t y = 0; y < w->nNumYSamples; ++y)
      for (int64_t x = 0; x < w->nNumXSamples; ++x)
        for (int b = 0; b < nb; ++b, ++i) {
          float v = w->pafSamples[SampleIndex(w, x, y, b)];
          // Undoes the read's gain * v + offset: with gain 0.5 and offset 10, a window value of 60
          // is stored as 100.
          buffer[i] = transformed ? (v - offsets[b]) / gains[b] : v;
        }
  }
  std::vector<int> chans = ChannelList(ds, w);
  GDBRealChanIOLow(ds->GDBFile, 1, w->nXOff, w->nYOff, w->nXSize, w->nYSize, buffer, w->nNumXSamples, w->nNumYSamples,
                   nb, chans.data());
  return 0;
}

// Fills every sample of the destination from the source, matching bands by their index in the data
// set and not by position. Both windows must already be allocated and have equal intervals; no
// gain or offset is applied.
int HYCopyWinEx(const HYWinEx* pWinExSrc, HYWinEx* pWinExDst) {
  const char* label = "HYCopyWinEx()";
  const HYWinEx* src = pWinExSrc;
  HYWinEx* dst = pWinExDst;
  if (!src) return IMPError(83, IMP_FATAL, "%s: pWinExSrc == NULL.\n", label), 1;
  if (!dst) return IMPError(83, IMP_FATAL, "%s: pWinExDst == NULL.\n", label), 1;
  if (src->SampDesc.nXSampleInt != dst->SampDesc.nXSampleInt)
    return IMPError(83, IMP_FATAL, "%s: X-sample intervals for the windows differ.\n", label), 1;
  if (src->SampDesc.nYSampleInt != dst->SampDesc.nYSampleInt)
    return IMPError(83, IMP_FATAL, "%s: Y-sample intervals for the windows differ.\n", label), 1;
  // For each destination position, the source position of the same band: source bands {4, 7, 9}
  // and destination {9, 4} give {2, 0}. Source bands the destination does not name are ignored,
  // and of duplicates the first is used.
  std::vector<int> map(static_cast<size_t>(dst->SampDesc.nNumBands > 0 ? dst->SampDesc.nNumBands : 0));
  for (size_t d = 0; d < map.size(); ++d) {
    int found = -1;
    for (int s = 0; s < src->SampDesc.nNumBands && found < 0; ++s)
      if (src->SampDesc.panBandMap[s] == dst->SampDesc.panBandMap[d]) found = s;
    if (found < 0)
      return IMPError(83, IMP_FATAL,
                      "%s: Destination band vector component %d does not match a source band vector component.\n",
                      label, static_cast<int>(d)),
             1;
    map[d] = found;
  }
  std::unique_ptr<VEC, VECFree> from(v_get(src->SampDesc.nNumBands));
  if (!from) return IMPError(83, IMP_FATAL, "%s: Failed to allocate pBandVectSrc, v_get failed.\n", label), 1;
  std::unique_ptr<VEC, VECFree> to(v_get(dst->SampDesc.nNumBands));
  if (!to) return IMPError(83, IMP_FATAL, "%s: Failed to allocate pBandVectDst, v_get failed.\n", label), 1;
  const int64_t dx = static_cast<int64_t>(dst->nXOff) - src->nXOff;
  const int64_t dy = static_cast<int64_t>(dst->nYOff) - src->nYOff;
  for (int y = 0; y < dst->nNumYSamples; ++y)
    for (int x = 0; x < dst->nNumXSamples; ++x) {
      const int64_t sx = x + dx, sy = y + dy;
      // Destination samples outside the source are set to zero in all bands; they are not an error
      // and do not keep their old values.
      if (sx < 0 || sy < 0 || sx >= src->nNumXSamples || sy >= src->nNumYSamples) {
        v_zero(from.get());
      } else if (HYExtractVectWinEx(from.get(), src, static_cast<int>(sx), static_cast<int>(sy)) != 0) {
        return IMPError(83, IMP_FATAL, "%s: failed to extract vector from (%d, %d) in WinExSrc\n", label,
                        static_cast<int>(sx), static_cast<int>(sy)),
               1;
      }
      // Reorders the source vector into the destination's band order; the two layouts may differ,
      // since extraction and insertion each follow their own window.
      for (size_t d = 0; d < map.size(); ++d) to->ve[d] = from->ve[map[d]];
      if (HYInsertVectWinEx(to.get(), dst, x, y) != 0)
        return IMPError(83, IMP_FATAL, "%s: failed to insert vector at (%d, %d) in WinExDst\n", label, x, y), 1;
    }
  return 0;
}

// Copies one sample's bands into a vector, in band map order. The coordinates count samples within
// the window, not image pixels.
int HYExtractVectWinEx(VEC* pBandVect, const HYWinEx* pWinEx, int nXSample, int nYSample) {
  const char* label = "HYExtractVectWinEx()";
  if (!pBandVect) return IMPError(83, IMP_FATAL, "%s: pBandVect == NULL.\n", label), 1;
  if (!pWinEx) return IMPError(83, IMP_FATAL, "%s: pWinEx == NULL.\n", label), 1;
  // The vector must have exactly the window's band count; it is neither resized nor partly filled.
  if (pBandVect->dim != static_cast<uint32_t>(pWinEx->SampDesc.nNumBands))
    return IMPError(83, IMP_FATAL, "%s: pBandVect->dim != pWinEx->SampDesc.nNumBands.\n", label), 1;
  if (nXSample >= pWinEx->nNumXSamples || nXSample < 0)
    return IMPError(83, IMP_FATAL, "%s: nXSample >= pWinEx->nNumXSamples || nXSample < 0.\n", label), 1;
  if (nYSample >= pWinEx->nNumYSamples || nYSample < 0)
    return IMPError(83, IMP_FATAL, "%s: nYSample >= pWinEx->nNumYSamples || nYSample < 0.\n", label), 1;
  // SampleIndex would treat an unknown layout as line-interleaved and return the wrong samples, so
  // it is refused first.
  if (pWinEx->eBandIntlv < HY_BAND_SEQ || pWinEx->eBandIntlv > HY_LINE_INTLV)
    return IMPError(83, IMP_FATAL, "%s: Unsupported pWinEx->eBandIntlv value.\n", label), 1;
  for (int b = 0; b < pWinEx->SampDesc.nNumBands; ++b)
    pBandVect->ve[b] = pWinEx->pafSamples[SampleIndex(pWinEx, nXSample, nYSample, b)];
  return 0;
}

// Counterpart of HYExtractVectWinEx with the same conditions. It changes the window in memory
// only; HYWriteWinEx takes the values to the file.
int HYInsertVectWinEx(const VEC* pBandVect, HYWinEx* pWinEx, int nXSample, int nYSample) {
  const char* label = "HYInsertVectWinEx()";
  if (!pBandVect) return IMPError(83, IMP_FATAL, "%s: pBandVect == NULL.\n", label), 1;
  if (!pWinEx) return IMPError(83, IMP_FATAL, "%s: pWinEx == NULL.\n", label), 1;
  if (pBandVect->dim != static_cast<uint32_t>(pWinEx->SampDesc.nNumBands))
    return IMPError(83, IMP_FATAL, "%s: pBandVect->dim != pWinEx->SampDesc.nNumBands.\n", label), 1;
  if (nXSample >= pWinEx->nNumXSamples || nXSample < 0)
    return IMPError(83, IMP_FATAL, "%s: nXSample (%d) >= pWinEx->nNumXSamples (%d) || nXSample < 0.\n", label, nXSample,
                    pWinEx->nNumXSamples),
           1;
  if (nYSample >= pWinEx->nNumYSamples || nYSample < 0)
    return IMPError(83, IMP_FATAL, "%s: nYSample (%d) >= pWinEx->nNumYSamples (%d) || nYSample < 0.\n", label, nYSample,
                    pWinEx->nNumYSamples),
           1;
  if (pWinEx->eBandIntlv < HY_BAND_SEQ || pWinEx->eBandIntlv > HY_LINE_INTLV)
    return IMPError(83, IMP_FATAL, "%s: Unsupported pWinEx->eBandIntlv value.\n", label), 1;
  // All checks are done by now, so a refused call leaves the sample unchanged. The values are
  // narrowed to float, the window's sample type.
  for (int b = 0; b < pWinEx->SampDesc.nNumBands; ++b)
    pWinEx->pafSamples[SampleIndex(pWinEx, nXSample, nYSample, b)] = static_cast<float>(pBandVect->ve[b]);
  return 0;
}
