// Code books and index-map windows in memory, and vector quantisation of
// explicit-sample windows against a code book.
#include "spekra/hywinim.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"

namespace {

// Holds vector-quantisation code books and windows of code-vector numbers, and converts between
// those numbers and explicit samples. Each container is one contiguous block plus an array of
// pointers to its rows, so elements are reached as start[row][column]. The caller clears a record,
// sets its counts or sizes, allocates, uses it and frees it; the arrays belong to the record.
// Encoding replaces each multi-band sample with the number of its closest code vector, and
// decoding looks that vector up again. Status functions answer 0 for success and 1 for failure.
template <class T>
T* AllocBlock(int64_t count) {
  // A request for zero bytes may legally return null, which callers would take for lack of memory,
  // so at least one element is requested.
  if (count < 1) count = 1;
  return static_cast<T*>(std::malloc(static_cast<size_t>(count) * sizeof(T)));
}

using VecOwner = std::unique_ptr<VEC, VECFree>;

// Index array and line starts for the window's grid; on failure neither
// is kept.
int AllocIndices(HYWinIM* w) {
  const char* label = "_HYAllocWinIM()";
  // Widening one factor first makes the product 64-bit, so two large 32-bit counts cannot overflow
  // before the limit is tested.
  const int64_t count = static_cast<int64_t>(w->nNumXSamples) * w->nNumYSamples;
  // Counts of 0 arrive here when an interval exceeds the size, for example 5 / 8 = 0, and are
  // refused.
  if (w->nNumXSamples < 1 || w->nNumYSamples < 1 || count > kHYMaxWinSamples) {
    Debug("%s: a window of %d x %d samples cannot be held.\n", label, w->nNumXSamples, w->nNumYSamples);
    return 1;
  }
  // Both blocks stay with local owners until the end, so if the second allocation fails the first
  // is released and the record is not touched.
  std::unique_ptr<uint16_t, HeapFree> samples(AllocBlock<uint16_t>(count));
  if (!samples) return Debug("%s: pWinIM->pau16Samples == NULL, HMalloc()  failed\n", label), 1;
  std::unique_ptr<uint16_t*, HeapFree> starts(AllocBlock<uint16_t*>(w->nNumYSamples));
  if (!starts) return Debug("%s: pWinIM->papau16Start == NULL, HMalloc() failed\n", label), 1;
  for (int64_t y = 0; y < w->nNumYSamples; ++y) starts.get()[y] = samples.get() + y * w->nNumXSamples;
  w->pau16Samples = samples.release();
  w->papau16Start = starts.release();
  return 0;
}

// Must pass before the sample counts are worked out, because the intervals are used as divisors.
// Offsets are not tested and may be negative.
bool IMShapeValid(const HYWinIM* w, const char* label) {
  if (w->nXSampleInt < 1) return Debug("%s: pWinIM->nXSampleInt <= 0\n", label), false;
  if (w->nYSampleInt < 1) return Debug("%s: pWinIM->nYSampleInt <= 0\n", label), false;
  if (w->nXSize < 1) return Debug("%s: pWinIM->nXSize <= 0\n", label), false;
  if (w->nYSize < 1) return Debug("%s: pWinIM->nYSize <= 0\n", label), false;
  return true;
}

// Frees the window's arrays when it goes, unless kept.
struct FreeIMOnFailure {
  // Null means the window is kept; callers clear this as their last step before returning success.
  HYWinIM* w;
  ~FreeIMOnFailure() {
    if (w) HYFreeWinIM(w);
  }
};

}  // namespace

// Zeroing gives null arrays and zero counts, so the record can go to HYFreeCbk even if nothing was
// ever allocated.
void HYInitCbk(HYCbk* pCbk) {
  if (pCbk) std::memset(pCbk, 0, sizeof *pCbk);
}

// Reads the band and vector counts from the record and fills in the three arrays. The pointers are
// overwritten without being freed, so a book that already has arrays must go through HYFreeCbk
// first. Band map and values come back uninitialised.
int HYAllocCbk(HYCbk* pCbk) {
  const char* label = "HYAllocCbk()";
  if (!pCbk) return IMPError(83, IMP_FATAL, "%s: pCbk == NULL\n", label), 1;
  pCbk->panBandMap = nullptr;
  pCbk->pafCodebook = nullptr;
  pCbk->papafCodeVect = nullptr;
  const int64_t values = static_cast<int64_t>(pCbk->nNumBands) * pCbk->nNumVects;
  // The limit is tested only when both counts are positive, since two negative counts would also
  // give a positive product. 200 bands by 256 vectors, for instance, is 51200 values.
  if (pCbk->nNumBands > 0 && pCbk->nNumVects > 0 && values > kHYMaxWinSamples)
    return IMPError(83, IMP_FATAL, "%s: a code book of %lld values is more than %lld.\n", label,
                    static_cast<long long>(values), static_cast<long long>(kHYMaxWinSamples)),
           1;
  if (pCbk->nNumBands > 0) {
    pCbk->panBandMap = AllocBlock<int32_t>(pCbk->nNumBands);
    if (!pCbk->panBandMap) return IMPError(83, IMP_FATAL, "%s: pCbk->panBandMap == NULL, HMalloc() failed\n", label), 1;
  }
  if (pCbk->nNumBands > 0 && pCbk->nNumVects > 0) {
    pCbk->pafCodebook = AllocBlock<float>(values);
    if (!pCbk->pafCodebook) {
      std::free(pCbk->panBandMap);
      pCbk->panBandMap = nullptr;
      return IMPError(83, IMP_FATAL, "%s: pCbk->pafCodebook == NULL, HMalloc() failed\n", label), 1;
    }
  }
  if (pCbk->nNumVects > 0) {
    pCbk->papafCodeVect = AllocBlock<float*>(pCbk->nNumVects);
    if (!pCbk->papafCodeVect) {
      std::free(pCbk->pafCodebook);
      pCbk->pafCodebook = nullptr;
      return IMPError(83, IMP_FATAL, "%s: pCbk->papafCodeVect == NULL, HMalloc() failed\n", label), 1;
    }
    // With vectors but no bands there is no value block, so each start is null instead of an
    // offset from a null pointer.
    for (int64_t v = 0; v < pCbk->nNumVects; ++v)
      pCbk->papafCodeVect[v] = pCbk->pafCodebook ? pCbk->pafCodebook + v * pCbk->nNumBands : nullptr;
  }
  return 0;
}

// Only the arrays go; the counts remain, so the same record can be allocated again with its old
// shape. Nulling the pointers makes a second call do nothing.
int HYFreeCbk(HYCbk* pCbk) {
  if (!pCbk) return IMPError(83, IMP_FATAL, "%s: pCbk == NULL\n", "HYFreeCbk()"), 1;
  std::free(pCbk->pafCodebook);
  std::free(pCbk->papafCodeVect);
  std::free(pCbk->panBandMap);
  pCbk->pafCodebook = nullptr;
  pCbk->papafCodeVect = nullptr;
  pCbk->panBandMap = nullptr;
  return 0;
}

// Copies one code vector out of the book. The book must be allocated, as the starts array is used
// without a null test, and the caller's vector must already have one component per band.
int HYExtractVectCbk(VEC* pCodeVect, const HYCbk* pCbk, int nCodeVect) {
  const char* label = "ExtractVectCbk()";
  if (!pCodeVect) return IMPError(83, IMP_FATAL, "%s: pCodeVect == NULL\n", label), 1;
  if (!pCbk) return IMPError(83, IMP_FATAL, "%s: pCbk == NULL\n", label), 1;
  if (nCodeVect >= pCbk->nNumVects || nCodeVect < 0)
    return IMPError(83, IMP_FATAL, "%s: nCodeVect >= pCbk->nNumVects || nCodeVect < 0\n", label), 1;
  // Equality is required because the loop below writes as many components as the book has bands.
  if (pCodeVect->dim != static_cast<uint32_t>(pCbk->nNumBands))
    return IMPError(83, IMP_FATAL, "%s: pCodeVect->dim != (u_int) (pCbk->nNumBands)\n", label), 1;
  const float* v = pCbk->papafCodeVect[nCodeVect];
  for (int b = 0; b < pCbk->nNumBands; ++b) pCodeVect->ve[b] = v[b];
  return 0;
}

int HYInsertVectCbk(const VEC* pCodeVect, HYCbk* pCbk, int nCodeVect) {
  const char* label = "InsertVectCbk()";
  if (!pCodeVect) return IMPError(83, IMP_FATAL, "%s: pCodeVect == NULL\n", label), 1;
  if (!pCbk) return IMPError(83, IMP_FATAL, "%s: pCbk == NULL\n", label), 1;
  if (nCodeVect >= pCbk->nNumVects || nCodeVect < 0)
    return IMPError(83, IMP_FATAL, "%s: nCodeVect >= pCbk->nNumVects || nCodeVect < 0\n", label), 1;
  if (pCodeVect->dim != static_cast<uint32_t>(pCbk->nNumBands))
    return IMPError(83, IMP_FATAL, "%s: pCodeVect->dim != pCbk->nNumBands\n", label), 1;
  float* v = pCbk->papafCodeVect[nCodeVect];
  // The book stores floats, so precision beyond a float is lost on the way in.
  for (int b = 0; b < pCbk->nNumBands; ++b) v[b] = static_cast<float>(pCodeVect->ve[b]);
  return 0;
}

// Both books must be allocated with equal vector counts, but their bands may differ: the
// destination may hold a subset of the source's bands or the same ones in another order. Source
// bands the destination does not name are ignored.
int HYCopyCbk(const HYCbk* pCbkSrc, HYCbk* pCbkDst) {
  const char* label = "HYCopyCbk ()";
  if (!pCbkSrc) return IMPError(83, IMP_FATAL, "%s: pCbkSrc == NULL\n", label), 1;
  if (!pCbkDst) return IMPError(83, IMP_FATAL, "%s: pCbkDst == NULL\n", label), 1;
  if (pCbkSrc->nNumVects != pCbkDst->nNumVects)
    return IMPError(83, IMP_FATAL, "%s: pCbkSrc->nNumVects != pCbkDst->nNumVects\n", label), 1;
  // For each destination component, the position of its band in the source. Source bands {10, 20,
  // 30} and destination bands {30, 10} give {2, 0}. The whole map is built before any vector is
  // copied, so an unmatched band leaves the destination unchanged.
  std::vector<int> map(static_cast<size_t>(pCbkDst->nNumBands > 0 ? pCbkDst->nNumBands : 0));
  for (size_t d = 0; d < map.size(); ++d) {
    int found = -1;
    // The search stops at the first match, so a band listed twice in the source is taken from its
    // lower position.
    for (int s = 0; s < pCbkSrc->nNumBands && found < 0; ++s)
      if (pCbkSrc->panBandMap[s] == pCbkDst->panBandMap[d]) found = s;
    if (found < 0)
      return IMPError(83, IMP_FATAL,
                      "%s: destination band vector component %d does not match a source band vector component\n", label,
                      static_cast<int>(d)),
             1;
    map[d] = found;
  }
  VecOwner from(v_get(pCbkSrc->nNumBands));
  if (!from) return IMPError(83, IMP_FATAL, "%s: failed to allocate pCodeVectSrc\n", label), 1;
  VecOwner to(v_get(pCbkDst->nNumBands));
  if (!to) return IMPError(83, IMP_FATAL, "%s: failed to allocate pCodeVectDst\n", label), 1;
  for (int v = 0; v < pCbkSrc->nNumVects; ++v) {
    if (HYExtractVectCbk(from.get(), pCbkSrc, v) != 0)
      return IMPError(83, IMP_FATAL, "%s failed to extract codevector %d from pCbkSrc\n", label, v), 1;
    for (size_t d = 0; d < map.size(); ++d) to->ve[d] = from->ve[map[d]];
    if (HYInsertVectCbk(to.get(), pCbkDst, v) != 0)
      return IMPError(83, IMP_FATAL, "%s failed to insert codevector %d into pCbkDst\n", label, v), 1;
  }
  return 0;
}

// Needed before the first HYAllocWinIM on a record, because that function frees whatever the array
// pointers hold.
void HYInitWinIM(HYWinIM* pWinIM) {
  if (pWinIM) std::memset(pWinIM, 0, sizeof *pWinIM);
}

// Works out the grid from the sizes and intervals the caller has set, then allocates it. Indices
// are left uninitialised, and any arrays the window held before are released even when the new
// shape is refused.
int HYAllocWinIM(HYWinIM* pWinIM) {
  const char* label = "HYAllocWinIM()";
  if (!pWinIM) return Debug("%s: pWinIM == NULL\n", label), 1;
  FreeIMOnFailure guard{pWinIM};
  // An initialised record holds null arrays; anything else is its own
  // earlier allocation.
  HYFreeWinIM(pWinIM);
  if (!IMShapeValid(pWinIM, label)) return 1;
  // Division drops the remainder: a size of 10 at interval 3 gives 3 samples, and the last
  // position is not represented.
  pWinIM->nNumXSamples = pWinIM->nXSize / pWinIM->nXSampleInt;
  pWinIM->nNumYSamples = pWinIM->nYSize / pWinIM->nYSampleInt;
  if (AllocIndices(pWinIM) != 0) return Debug("%s: _HYAllocWinIM() failed.\n", label), 1;
  guard.w = nullptr;
  return 0;
}

// Gives an allocated window a new shape. Old indices are not carried over, so the window has to be
// filled again, and the offsets stay as they were.
int HYResizeWinIM(HYWinIM* pWinIM, int nXSize, int nYSize, int nXSampleInt, int nYSampleInt) {
  const char* label = "HYResizeWinIM()";
  if (!pWinIM) return Debug("%s: pWinIM == NULL\n", label), 1;
  FreeIMOnFailure guard{pWinIM};
  if (!IMShapeValid(pWinIM, label)) return 1;
  // Only a window that already has its arrays can be resized; a new one goes through HYAllocWinIM.
  if (!pWinIM->pau16Samples) return Debug("%s: pWinIM->pau16Samples == NULL\n", label), 1;
  if (!pWinIM->papau16Start) return Debug("%s: pWinIM->papau16Start == NULL\n", label), 1;
  pWinIM->nXSize = nXSize;
  pWinIM->nYSize = nYSize;
  pWinIM->nXSampleInt = nXSampleInt;
  pWinIM->nYSampleInt = nYSampleInt;
  // The old arrays go before the new ones are requested, so the two are not held in memory
  // together.
  HYFreeWinIM(pWinIM);
  if (!IMShapeValid(pWinIM, label)) return 1;
  pWinIM->nNumXSamples = nXSize / nXSampleInt;
  pWinIM->nNumYSamples = nYSize / nYSampleInt;
  if (AllocIndices(pWinIM) != 0) return Debug("%s: _HYAllocWinIM() failed.\n", label), 1;
  guard.w = nullptr;
  return 0;
}

// Sizes, intervals and offsets are kept. The pointers are nulled so that a second call, such as
// the one the failure guard makes after an earlier free, has nothing left to release.
int HYFreeWinIM(HYWinIM* pWinIM) {
  if (!pWinIM) return Debug("%s: pWinIM == NULL\n", "HYFreeWinIM()"), 1;
  std::free(pWinIM->pau16Samples);
  std::free(pWinIM->papau16Start);
  pWinIM->pau16Samples = nullptr;
  pWinIM->papau16Start = nullptr;
  return 0;
}

// Fills every destination index from the source sample at the same position, or with 0. Grid sizes
// may differ but sample intervals may not, since no resampling is done.
int HYCopyWinIM(const HYWinIM* pWinIMSrc, HYWinIM* pWinIMDst) {
  const char* label = "HYCopyWinIM()";
  const HYWinIM* src = pWinIMSrc;
  HYWinIM* dst = pWinIMDst;
  if (!src) return Debug("%s: pWinIMSrc == NULL\n", label), 1;
  if (!dst) return Debug("%s: pWinIMDst == NULL\n", label), 1;
  if (src->nXSampleInt != dst->nXSampleInt) return Debug("%s: X sample intervals for windows differ.\n", label), 1;
  if (src->nYSampleInt != dst->nYSampleInt) return Debug("%s: Y sample intervals for windows differ.\n", label), 1;
  // A source without arrays is accepted only if its grid is empty, in which case no source line is
  // ever read.
  if (!dst->papau16Start || (!src->papau16Start && src->nNumXSamples > 0 && src->nNumYSamples > 0))
    return Debug("%s: a window is not allocated\n", label), 1;
  // The shift from destination to source positions, in 64 bits so that the difference of two
  // extreme offsets fits. A destination offset of 5 and a source offset of 3 give 2, so
  // destination sample 0 reads source sample 2.
  const int64_t dx = static_cast<int64_t>(dst->nXOff) - src->nXOff;
  const int64_t dy = static_cast<int64_t>(dst->nYOff) - src->nYOff;
  for (int64_t y = 0; y < dst->nNumYSamples; ++y)
    for (int64_t x = 0; x < dst->nNumXSamples; ++x) {
      const int64_t sx = x + dx, sy = y + dy;
      const bool inside = sx >= 0 && sy >= 0 && sx < src->nNumXSamples && sy < src->nNumYSamples;
      dst->papau16Start[y][x] = inside ? src->papau16Start[sy][sx] : 0;
    }
  return 0;
}

// Searches the whole book for each sample, so the work grows as samples times vectors times bands.
// Sample (x, y) goes to index (x, y): offsets and intervals play no part here, and lining the two
// windows up is left to the caller.
int HYVQEncodeWin(const HYCbk* pCbk, HYWinIM* pWinIM, const HYWinEx* pWinEx) {
  const char* label = "HYVQEncodeWin()";
  if (!pCbk) return Debug("%s: pCbk == NULL\n", label), 1;
  if (!pWinIM) return Debug("%s: pWinIM == NULL\n", label), 1;
  if (!pWinEx) return Debug("%s: pWinEx == NULL\n", label), 1;
  if (pWinEx->SampDesc.nNumBands != pCbk->nNumBands)
    return Debug("%s: pWinEx->SampDesc.nNumBands != pCbk->nNumBands\n", label), 1;
  // The index map may be larger than the sample window; its entries beyond the window keep their
  // previous values.
  if (pWinEx->nNumXSamples > pWinIM->nNumXSamples)
    return Debug("%s: pWinEx->nNumXSamples > pWinIM->nNumXSamples\n", label), 1;
  if (pWinEx->nNumYSamples > pWinIM->nNumYSamples)
    return Debug("%s: pWinEx->nNumYSamples > pWinIM->nNumYSamples\n", label), 1;
  // Numbers must fit the index map's 16 bits, and there must be one to
  // choose.
  if (pCbk->nNumVects < 1 || pCbk->nNumVects > 65536)
    return Debug("%s: pCbk->nNumVects (%d) is not in [1,65536]\n", label, pCbk->nNumVects), 1;
  if (!pWinIM->papau16Start) return Debug("%s: pWinIM->papau16Start == NULL\n", label), 1;
  VecOwner vect(v_get(pWinEx->SampDesc.nNumBands));
  if (!vect) return Debug("%s: pBandVect == NULL\n", label), 1;
  const int nb = pCbk->nNumBands;
  for (int y = 0; y < pWinEx->nNumYSamples; ++y)
    for (int x = 0; x < pWinEx->nNumXSamples; ++x) {
      if (HYExtractVectWinEx(vect.get(), pWinEx, x, y) != 0)
        return Debug("%s: HYExtractVectWinEx() failed\n", label), 1;
      // Starting at infinity lets the first vector with a finite distance become the leader.
      double best = std::numeric_limits<double>::infinity();
      int winner = 0;
      for (int c = 0; c < pCbk->nNumVects; ++c) {
        const float* cv = pCbk->papafCodeVect[c];
        double dist = 0.0;
        // For sample (1, 2), vector (0, 0) is at distance 1 + 2 = 3 and vector (1, 3) at 0 + 1 =
        // 1, so the second is chosen.
        for (int b = 0; b < nb; ++b) dist += std::fabs(vect->ve[b] - static_cast<double>(cv[b]));
        // The strict comparison is what keeps the lower number on a tie. A NaN distance never
        // compares as less, so a sample containing NaN is given number 0.
        if (dist < best) {
          best = dist;
          winner = c;
        }
      }
      // The cast loses nothing, because the limit of 65536 vectors makes 65535 the highest number.
      pWinIM->papau16Start[y][x] = static_cast<uint16_t>(winner);
    }
  return 0;
}

// Rebuilds samples by table lookup. Unlike encoding, it lines the two windows up by their offsets,
// so the sample window may cover a different part of the data set than the index map.
int HYVQDecodeWin(const HYCbk* pCbk, const HYWinIM* pWinIM, HYWinEx* pWinEx) {
  const char* label = "HYVQDecodeWin()";
  if (!pCbk) return Debug("%s: pCbk == NULL\n", label), 1;
  if (!pWinIM) return Debug("%s: pWinIM == NULL\n", label), 1;
  if (!pWinEx) return Debug("%s: pWinEx == NULL\n", label), 1;
  if (pWinEx->SampDesc.nXSampleInt != pWinIM->nXSampleInt)
    return Debug("%s: X-sample intervals for the windows differ\n", label), 1;
  if (pWinEx->SampDesc.nYSampleInt != pWinIM->nYSampleInt)
    return Debug("%s: Y-sample intervals for the windows differ\n", label), 1;
  if (pWinEx->SampDesc.nNumBands != pCbk->nNumBands)
    return Debug("%s: pWinEx->SampDesc.nNumBands (%d) != pCbk->nNumBands (%d)\n", label, pWinEx->SampDesc.nNumBands,
                 pCbk->nNumBands),
           1;
  // Compared position by position: the same bands in another order are refused, because components
  // are copied straight across without a mapping.
  for (int b = 0; b < pCbk->nNumBands; ++b)
    if (pWinEx->SampDesc.panBandMap[b] != pCbk->panBandMap[b])
      return Debug("%s: Cbk and WinEx have different band maps\n", label), 1;
  VecOwner vect(v_get(pWinEx->SampDesc.nNumBands));
  if (!vect) return Debug("%s: pBandVect == NULL\n", label), 1;
  const int64_t dx = static_cast<int64_t>(pWinEx->nXOff) - pWinIM->nXOff;
  const int64_t dy = static_cast<int64_t>(pWinEx->nYOff) - pWinIM->nYOff;
  for (int y = 0; y < pWinEx->nNumYSamples; ++y)
    for (int x = 0; x < pWinEx->nNumXSamples; ++x) {
      const int64_t ix = dx + x, iy = dy + y;
      // The range test comes before the lookup so that no index outside the map is read. A map
      // without arrays decodes to zeros throughout.
      if (ix < 0 || iy < 0 || ix >= pWinIM->nNumXSamples || iy >= pWinIM->nNumYSamples || !pWinIM->papau16Start) {
        v_zero(vect.get());
      } else if (HYExtractVectCbk(vect.get(), pCbk, pWinIM->papau16Start[iy][ix]) != 0) {
        // Reached when the map holds a number the book does not have. Samples decoded before this
        // one stay written.
        return Debug("%s: HYExtractVectCbk() failed \n", label), 1;
      }
      if (HYInsertVectWinEx(vect.get(), pWinEx, x, y) != 0) return Debug("%s: HYInsertVectWinEx() failed\n", label), 1;
    }
  return 0;
}
