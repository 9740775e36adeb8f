// Radiometric transforms of a data set: per-band gains and offsets that
// take stored values to a physical quantity, their composition, and the
// levels of a data set's sequence by quantity.
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "spekra/hydatset.h"

namespace {

// The position is the HY_RQ_ code, so the entries must stay in the order of those codes. Entry 0
// has no description, which HYRadTransDescList turns into an empty text.
const HYNameDesc kRadQuant[] = {{"unknown", nullptr},
                                {"uncal", "uncalibrated DN values"},
                                {"adj_no_units", "non-physical adjustment"},
                                {"apprad", "at-sensor (apparent) radiance"},
                                {"scrad", "scene radiance"},
                                {"scirrad", "scene irradiance"},
                                {"refl", "reflectance"}};

}  // namespace

// The table is static: callers share it and must not free it.
const HYNameDesc* HYGetRadQuantTable() { return kRadQuant; }

// A count of 0 gives a record without arrays, and a negative one gives null. Otherwise gains and
// offsets are left uninitialised, and the caller must fill every one before use.
HYRadTrans* HYCreateRadTrans(int nNumGainsOffs) {
  const char* label = "HYCreateRadTrans()";
  if (nNumGainsOffs < 0) {
    Debug("%s: nNumGainsOffs < 0\n", label);
    return nullptr;
  }
  // Zeroed, so that HYFreeRadTrans can release the record when only one of the arrays could be
  // allocated.
  auto* trans = static_cast<HYRadTrans*>(std::calloc(1, sizeof(HYRadTrans)));
  if (!trans) {
    Debug("%s: pRadTrans == NULL, HMalloc() failed\n", label);
    return nullptr;
  }
  if (nNumGainsOffs == 0) return trans;
  trans->pafGains = static_cast<float*>(std::malloc(sizeof(float) * static_cast<size_t>(nNumGainsOffs)));
  if (!trans->pafGains) {
    Debug("%s: pRadTrans->pafGains == NULL, HMalloc() failed\n", label);
    HYFreeRadTrans(trans);
    return nullptr;
  }
  trans->pafOffsets = static_cast<float*>(std::malloc(sizeof(float) * static_cast<size_t>(nNumGainsOffs)));
  if (!trans->pafOffsets) {
    Debug("%s: pRadTrans->pafOffsets == NULL, HMalloc() failed\n", label);
    HYFreeRadTrans(trans);
    return nullptr;
  }
  return trans;
}

void HYFreeRadTrans(HYRadTrans* pRadTrans) {
  if (!pRadTrans) return;
  std::free(pRadTrans->pafGains);
  std::free(pRadTrans->pafOffsets);
  std::free(pRadTrans);
}

int HYCombRadTrans(HYRadTrans* const* papRadTransSeq, int nNumRadTrans, int nNumBands, HYRadTrans* pRadTrans) {
  const char* label = "HYCombRadTrans()";
  if (!papRadTransSeq) return Debug("%s: papRadTransSeq == NULL\n", label), 1;
  if (!pRadTrans) return Debug("%s: pRadTrans == NULL\n", label), 1;
  // The whole sequence is checked before the first band is computed, so a null entry leaves
  // pRadTrans unchanged.
  for (int i = 0; i < nNumRadTrans; ++i)
    if (!papRadTransSeq[i]) return Debug("%s: *(papRadTransSeq + i) == NULL\n", label), 1;
  if (nNumBands < 1) return 0;
  for (int b = 0; b < nNumBands; ++b) {
    // Applying T1 first: the offset of every earlier transform is scaled
    // by the gains that follow it.
    float gain = 1.0f, offset = 0.0f;
    // Gain 2, offset 1 followed by gain 3, offset 4 gives gain 6 and offset 1 * 3 + 4 = 7: a
    // stored 10 becomes 21, then 67, which is 6 * 10 + 7. An empty sequence gives the identity.
    for (int k = 0; k < nNumRadTrans; ++k) {
      gain *= papRadTransSeq[k]->pafGains[b];
      offset = offset * papRadTransSeq[k]->pafGains[b] + papRadTransSeq[k]->pafOffsets[b];
    }
    pRadTrans->pafGains[b] = gain;
    pRadTrans->pafOffsets[b] = offset;
  }
  return 0;
}

// On success the data set holds the pointer itself, not a copy, and HYDelRadTrans will free it. On
// failure it stays with the caller.
int HYAddRadTrans(HYDataSet* pDataSet, HYRadTrans* pRadTrans) {
  const char* label = "HYAddRadTrans()";
  if (!pDataSet) return Debug("%s: pDataSet == NULL\n", label), 1;
  if (!pRadTrans) return Debug("%s: pRadTrans == NULL\n", label), 1;
  if (pDataSet->nNumRadTrans < 0) return Debug("%s: pDataSet->nNumRadTrans < 0\n", label), 1;
  size_t count = static_cast<size_t>(pDataSet->nNumRadTrans) + 1;
  void* grown = pDataSet->nNumRadTrans == 0 || !pDataSet->papRadTransSeq
                    ? std::malloc(sizeof(HYRadTrans*) * count)
                    : std::realloc(pDataSet->papRadTransSeq, sizeof(HYRadTrans*) * count);
  // The result is tested before it replaces the member, because a failed realloc leaves the old
  // array valid and the data set still needs it.
  if (!grown) {
    Debug("%s: pDataSet->papRadTransSeq == NULL, HMalloc or HRealloc failed\n", label);
    return 1;
  }
  pDataSet->papRadTransSeq = static_cast<HYRadTrans**>(grown);
  pDataSet->papRadTransSeq[pDataSet->nNumRadTrans++] = pRadTrans;
  return 0;
}

// Removes and frees the last transform only, so the levels of the others do not change.
int HYDelRadTrans(HYDataSet* pDataSet) {
  const char* label = "HYDelRadTrans()";
  if (!pDataSet) return Debug("%s: pDataSet == NULL\n", label), 1;
  // Nothing to delete is a success when there is no array either. An array without a count is
  // reported as inconsistent.
  if (pDataSet->nNumRadTrans <= 0) {
    if (!pDataSet->papRadTransSeq) return 0;
    Debug("%s: pDataSet->nNumRadTrans <= 0 && pDataSet->papRadTransSeq != NULL\n", label);
    return 1;
  }
  --pDataSet->nNumRadTrans;
  HYFreeRadTrans(pDataSet->papRadTransSeq[pDataSet->nNumRadTrans]);
  pDataSet->papRadTransSeq[pDataSet->nNumRadTrans] = nullptr;
  // The array goes with its last transform, which restores the empty state the test above accepts.
  if (pDataSet->nNumRadTrans == 0) {
    std::free(pDataSet->papRadTransSeq);
    pDataSet->papRadTransSeq = nullptr;
  }
  return 0;
}

int HYRadTransQuantToLev(const HYDataSet* pDataSet, int eRadQuant) {
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", "HYRadTransQuantToLev ()"), -1;
  // Level 0 is the stored values, and level k is the result after the first k transforms. For a
  // sequence of apprad then refl, refl gives 2. The first match wins, and -1 means that the
  // quantity is not there.
  if (eRadQuant == HY_RQ_UNCAL) return 0;
  for (int k = 0; k < pDataSet->nNumRadTrans; ++k)
    if (pDataSet->papRadTransSeq[k] && pDataSet->papRadTransSeq[k]->eRadQuant == eRadQuant) return k + 1;
  return -1;
}

char** HYRadTransDescList(const HYDataSet* pDataSet) {
  const char* label = "HYRadTransDescList()";
  if (!pDataSet) return IMPError(83, IMP_FATAL, "%s: pDataSet == NULL.\n", label), nullptr;
  int levels = pDataSet->nNumRadTrans > 0 ? pDataSet->nNumRadTrans : 0;
  // Two slots beyond the transforms: one for level 0 and one that stays null from calloc to end
  // the list. Two transforms make four slots.
  HeapList list(static_cast<char**>(std::calloc(static_cast<size_t>(levels) + 2, sizeof(char*))));
  if (!list) return IMPError(83, IMP_FATAL, "%s: ppcRetVal == NULL.\n", label), nullptr;
  for (int k = 0; k <= levels; ++k) {
    int quant = k == 0 ? HY_RQ_UNCAL : pDataSet->papRadTransSeq[k - 1]->eRadQuant;
    const char* desc = quant >= 0 && quant <= HY_RQ_REFL ? kRadQuant[quant].pszDesc : nullptr;
    // A quantity without a description gets an empty text, since a null here would end the list
    // early and shift no later level into view.
    list.get()[k] = _HString(desc ? desc : "");
  }
  // The caller now owns the list; until here HeapList held it.
  return list.release();
}
