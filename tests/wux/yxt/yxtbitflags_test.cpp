/*
 * Checks a bit set at its edges: indexes and ranges beyond its size, shrinking and growing, and
 * the union of two sets.
 */
#include "wux/yxt/yxtbitflags.h"

#include <gtest/gtest.h>

namespace yxtbitflags_test {

namespace {

TEST(BITFlags, EdgesOfSettingClearingAndResizing) {
  BITFlags six;
  six.SetSize(6);
  EXPECT_EQ(six.IsSet(-1), 0);
  EXPECT_EQ(six.IsSet(6), 0);
  // The range 5 to 7 is cut to bit 5, the last of six. The result tells whether a bit changed, so
  // the repeat gives 0.
  EXPECT_EQ(six.Set(5, 3), 1);
  EXPECT_EQ(six.Set(5, 3), 0);
  EXPECT_EQ(six.GetSetCount(), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(six.IsSet(i), 0) << i;
  EXPECT_NE(six.IsSet(5), 0);
  EXPECT_EQ(six.GetData()[0], 0x04);  // bit 5: the sixth from the top

  BITFlags sixteen;
  sixteen.SetSize(16);
  sixteen.Set(2, 1);
  sixteen.Set(9, 1);
  EXPECT_EQ(sixteen.SetSize(4), 1);
  EXPECT_EQ(sixteen.SetSize(4), 0);
  EXPECT_EQ(sixteen.GetSetCount(), 1);
  EXPECT_NE(sixteen.IsSet(2), 0);
  // Bit 9 was dropped by shrinking to 4 and must not return.
  sixteen.SetSize(16);
  EXPECT_EQ(sixteen.IsSet(9), 0);
  EXPECT_EQ(sixteen.GetSetCount(), 1);

  BITFlags empty;
  EXPECT_EQ(empty.Clear(-1, 1), 0);
  BITFlags one;
  one.SetSize(3);
  one.Set(1, 1);
  EXPECT_EQ(one.Clear(-1, 1), 1);
  EXPECT_EQ(one.GetSize(), 0);
  EXPECT_EQ(one.GetSetCount(), 0);
  EXPECT_EQ(one.IsSet(1), 0);

  BITFlags eight;
  eight.SetSize(8);
  eight.Set(0, 1);
  eight.Set(7, 1);
  EXPECT_EQ(eight.GetByteCount(), 1);
  eight.SetSize(9);
  EXPECT_EQ(eight.GetByteCount(), 2);
  EXPECT_EQ(eight.GetData()[0], 0x81);
  EXPECT_EQ(eight.GetData()[1], 0);
  // Bits 7 to 16 are asked for, of nine; bit 7 goes and bit 0 stays.
  EXPECT_EQ(eight.Clear(7, 10), 1);
  EXPECT_EQ(eight.GetSetCount(), 1);
}

TEST(BITFlags, AddIsTheUnionOfSetsOfOneSizeOnly) {
  BITFlags a, b, c;
  a.SetSize(10);
  b.SetSize(10);
  c.SetSize(12);
  a.Set(1, 2);
  b.Set(2, 3);
  c.Set(0, 12);
  // Sizes 10 and 12 differ, so nothing is merged.
  EXPECT_EQ(a.Add(&c), 0);
  EXPECT_EQ(a.GetSetCount(), 2);
  EXPECT_EQ(a.IsSet(0), 0);
  a.Add(&b);
  EXPECT_EQ(a.GetSetCount(), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_NE(a.IsSet(i), 0) << i;
  EXPECT_EQ(a.Add(nullptr), 0);
}

}  // namespace

}  // namespace yxtbitflags_test
