/*
 * Checks a fixed paper table and the categories that rank a sheet as small or large. Rows are
 * found by a bit mask, where bit n stands for row n, or by a name. The resulting row, or a plain
 * width and height, then goes to the categories, whose copies must stay independent of their
 * source.
 */
#include "base/low/paper.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "testsupport.h"

namespace paper_test {

TEST(PaperTest, RowsByMaskAndByName) {
  EXPECT_EQ(GetPaperSize(0), nullptr);
  // 6 has bits 1 and 2 set. A single lookup takes the lowest, row 1, while the list below gives
  // both rows.
  const PaperSize_t* letter = GetPaperSize(6);
  ASSERT_NE(letter, nullptr);
  EXPECT_STREQ(letter->shortName, "LETTER");
  EXPECT_EQ(letter, GetPaperListRef() + 1);
  EXPECT_EQ(TakeList(GetPaperList(6)), (std::vector<std::string>{"US Letter", "US Legal"}));
  EXPECT_EQ(GetPaperList(0), nullptr);
  // 131070 sets bits 1 to 16, hence 16 names; 127230 is the same mask without bits 8 to 11, which
  // leaves 12.
  EXPECT_EQ(TakeList(GetPaperList(131070)).size(), 16u);
  EXPECT_EQ(TakeList(GetPaperList(127230)).size(), 12u);
  EXPECT_STREQ(FORMGetPaperSize(65536)->name, "@@Custom");
  EXPECT_EQ(GetPaperSize(1 << 21), nullptr);  // past the last row

  EXPECT_EQ(GetPaperSize("a4 letter"), GetPaperListRef() + 7);
  EXPECT_STREQ(FORMGetPaperSize("B 11\" x 17\"")->shortName, "B");
  EXPECT_EQ(GetPaperSize("Folio"), nullptr);
  EXPECT_EQ(GetPaperSize(static_cast<const char*>(nullptr)), nullptr);
  // The table ends with this marker row, which the mask lookup above refuses to return.
  EXPECT_STREQ(GetPaperListRef()[21].name, "EOL");
}

TEST(PaperTest, RanksOfTheDefaultCategories) {
  PaperCategories categories;
  // Area decides these ranks: 279.4 x 431.8 is about 120645 and still small, 297 x 420 is 124740
  // and so large, while 100 x 500 is 50000.
  struct Case {
    double width, height;
    PaperRank want;
  } cases[] = {
      {215.9, 279.4, PAPER_RANK_SMALL}, {279.4, 431.8, PAPER_RANK_SMALL},  // bounds inclusive above
      {279.5, 431.9, PAPER_RANK_LARGE}, {0, 0, PAPER_RANK_NONE},
      {297.0, 420.0, PAPER_RANK_LARGE},  // A3: by its area
      {100.0, 500.0, PAPER_RANK_SMALL},  // tall but small in area
  };
  for (const Case& c : cases)
    EXPECT_EQ(categories.DetermineRank(c.width, c.height), c.want) << c.width << " x " << c.height;
  EXPECT_EQ(categories.DetermineRank(GetPaperSize(1 << 6)), PAPER_RANK_LARGE);
  EXPECT_EQ(categories.DetermineRank(GetPaperSize(1 << 1)), PAPER_RANK_SMALL);
  EXPECT_EQ(categories.DetermineRank(static_cast<const PaperSize_t*>(nullptr)), PAPER_RANK_NONE);

  EXPECT_STREQ(categories.GetCategoryName(1), "Small");
  EXPECT_EQ(categories.GetMaxWidth(2), DBL_MAX);
  EXPECT_EQ(categories.GetCategoryName(3), nullptr);
  EXPECT_EQ(categories.GetMinWidth(0), 0.0);
  // Widening the small category to 300 lets 297 x 420 fit by its sides, which is why the copy
  // ranks it small at the end.
  categories.SetMaxWidth(300.0, 1);
  categories.SetMaxWidth(1.0, 5);  // ignored
  PaperCategories copy(categories);
  categories.SetCategoryName("Tiny", 1);
  EXPECT_EQ(copy.GetMaxWidth(1), 300.0);
  EXPECT_STREQ(copy.GetCategoryName(1), "Small");
  EXPECT_EQ(copy.DetermineRank(297.0, 420.0), PAPER_RANK_SMALL);
}

TEST(PaperTest, CategoryOrdersItsBounds) {
  // The arguments are two corners, 300 x 100 and 200 x 400, and each dimension is sorted by
  // itself. The smallest area is then 200 * 100 = 20000. Lower bounds are exclusive and upper ones
  // inclusive.
  PaperCategory c("Odd", 300, 100, 200, 400);
  EXPECT_EQ(c.GetMinWidth(), 200);
  EXPECT_EQ(c.GetMaxWidth(), 300);
  EXPECT_EQ(c.GetMinHeight(), 100);
  EXPECT_EQ(c.GetMaxHeight(), 400);
  EXPECT_TRUE(c.FitsInCategory(300, 400));
  EXPECT_FALSE(c.FitsInCategory(200, 400));
  EXPECT_TRUE(c.FitsInCategory(20000.0 + 1));
  EXPECT_FALSE(c.FitsInCategory(20000.0));

  PaperCategory copy;
  copy = c;
  // Passing in its own name must not release the string before it has been copied.
  c.SetCategoryName(c.GetCategoryName());  // its own name
  EXPECT_STREQ(c.GetCategoryName(), "Odd");
  c.SetCategoryName(nullptr);
  EXPECT_STREQ(copy.GetCategoryName(), "Odd");
  EXPECT_EQ(copy.GetMaxHeight(), 400);
  EXPECT_EQ(PaperCategory().GetCategoryName(), nullptr);
}

}  // namespace paper_test
