// Distance codes of a byte mask: inside and outside a marked band, and a
// mask with nothing marked.
#include "base/omxrst/maskdistance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace maskdistance_test {

TEST(MaskDistanceCode, CodesCountInsideAndOutside) {
  // A 3-wide marked band in a row of 9.
  std::vector<uint8_t> row = {0, 0, 0, 255, 255, 255, 0, 0, 0};
  MaskDistanceCode(9, 1, row.data(), 200);
  EXPECT_EQ(row, (std::vector<uint8_t>{197, 198, 199, 200, 201, 200, 199, 198, 197}));
  std::vector<uint8_t> all(4, 0);
  MaskDistanceCode(2, 2, all.data(), 200);
  EXPECT_EQ(all[0], 0);  // nothing marked: as far as can be
}

}  // namespace maskdistance_test
