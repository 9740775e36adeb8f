// What the data-set, metadata and window sources of the library share and
// nothing outside it sees.
#pragma once

#include <memory>

#include "spekra/hydatset.h"

// Releases everything of the record that describes bands, sensor,
// transforms and cube, leaving the file, its name and the open mode.
void HYReleaseDescription(HYDataSet* pDataSet);

struct HYDataSetFree {
  void operator()(HYDataSet* pDataSet) const { HYFree(pDataSet); }
};
using HYDataSetOwner = std::unique_ptr<HYDataSet, HYDataSetFree>;

struct HYRadTransFree {
  void operator()(HYRadTrans* pRadTrans) const { HYFreeRadTrans(pRadTrans); }
};
using HYRadTransOwner = std::unique_ptr<HYRadTrans, HYRadTransFree>;

// The composite of the first `level` transforms of the data set for all
// its bands, or null after reporting error 83 under the label (the
// messages end with "." when `dotted`).
HYRadTransOwner HYCombinedTrans(const HYDataSet* pDataSet, int level, const char* label, bool dotted);
