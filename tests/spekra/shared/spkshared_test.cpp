// The hyperspectral library as the program links it: its failures unwind
// out of the shared library, through the trap of the caller, and what a
// failing function had made is released on the way.
#include <gtest/gtest.h>

#include <string>

#include "base/low/imptrapcall.h"
#include "spekra/hyroi.h"

namespace spkshared_test {

TEST(SpekraShared, FailuresUnwindToTheCallersTrap) {
  int reached = 0;
  EXPECT_EQ(IMPTrapCallBody([&] {
              HYAllocROIBitmap(nullptr);
              reached = 1;
            }),
            0);
  EXPECT_EQ(reached, 0);
  EXPECT_EQ(IMPErrno(), 83);
  EXPECT_NE(std::string(IMPErrString()).find("HYAllocROIBitmap(): pROI == NULL"), std::string::npos);

  // The merge made its result before it met the bad entry; the leak check
  // of the sanitized build sees whether it was freed.
  HYROI* list = HYAddROI(nullptr, 0);
  list = HYAddROI(list, 1);
  list[0] = HYROI{HY_ROI_RECTANGLE, 0, 0, 64, 64, nullptr, -1};
  list[1] = HYROI{7, 0, 0, 1, 1, nullptr, -1};
  HYROI* merged = reinterpret_cast<HYROI*>(1);
  EXPECT_EQ(IMPTrapCallBody([&] { merged = HYConsolidateROIs(list, 2, nullptr); }), 0);
  EXPECT_EQ(merged, reinterpret_cast<HYROI*>(1));
  HYFreeROIList(list, 2);
}

}  // namespace spkshared_test
