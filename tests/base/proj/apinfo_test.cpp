#include "base/proj/apinfo.h"

#include <gtest/gtest.h>

#include "base/proj/projinfo.h"

namespace apinfo_test {

TEST(APInfoTest, NewRecordHasThirdIntSetAndEmptyParts) {
  APInfo* r = APAllocate(nullptr);
  EXPECT_EQ(r->ints[0], 0);
  EXPECT_EQ(r->ints[2], 1);
  EXPECT_EQ(r->params[49], 0.0);
  EXPECT_STREQ(r->text, "");
  EXPECT_STREQ(r->geosys, "");
  ASSERT_NE(r->proj, nullptr);
  APDeallocate(r);

  APInfo given;
  EXPECT_EQ(APAllocate(&given), &given);
  EXPECT_EQ(given.ints[2], 1);
  APInfo* heap = APAllocate(nullptr);
  APDeallocate(heap);
  APDeallocate(nullptr);
  // The given record's parts are the caller's to free with the record.
  std::free(given.text);
  std::free(given.geosys);
  std::free(given.proj);
}

}  // namespace apinfo_test
