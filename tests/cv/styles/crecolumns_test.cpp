#include "cv/styles/crecolumns.h"

#include <gtest/gtest.h>

#include <vector>

namespace crecolumns_test {

namespace {

CREColumnSet Detailed() {
  return CREColumnSet({{"@@Style", -60}, {"@@Values", 35}, {"@@Description", 45}, {"@@Count", 20}});
}

}  // namespace

// The free width is shared by the shown columns' shares: 35, 45 and 20 per
// cent with Count shown, 28 and 36 per cent without it; without free width
// the shown columns split the client width evenly.
TEST(CREColumnSet, SharesTheFreeWidthAmongTheShownColumns) {
  CREColumnSet columns = Detailed();
  EXPECT_EQ(columns.GetFixedWidth(), 60);
  EXPECT_EQ(columns.LayOut(1000, 1060), (std::vector<int>{60, 350, 450, 200}));
  columns.SetVisible(3, 0);
  EXPECT_EQ(columns.GetVisibleCount(), 3);
  EXPECT_EQ(columns.LayOut(1000, 1060), (std::vector<int>{60, 280, 360, 0}));
  EXPECT_EQ(columns.LayOut(0, 90), (std::vector<int>{30, 30, 30, 0}));
}

TEST(CREColumnSet, NamesAndFlagsOutOfRange) {
  CREColumnSet columns = Detailed();
  EXPECT_STREQ(columns.GetName(1), "@@Values");
  EXPECT_EQ(columns.GetName(4), nullptr);
  columns.SetName(3, "@PixelEOLCount:Pixel\nCount");
  EXPECT_STREQ(columns.GetName(3), "@PixelEOLCount:Pixel\nCount");
  columns.SetVisible(9, 0);
  EXPECT_EQ(columns.IsVisible(-1), 1);
  EXPECT_EQ(columns.IsVisible(4), 0);
  EXPECT_EQ(columns.GetVisibleCount(), 4);
}

}  // namespace crecolumns_test
