/*
 * Checks a list that keeps unique names in ascending order with their values, and the parser that
 * splits "name=value" text into such a pair. The first case works on one list throughout, so its
 * later counts and positions rest on the names added before.
 */
#include "cv/layout/namevaluelist.h"

#include <gtest/gtest.h>

#include <string>

namespace namevaluelist_test {
namespace {

TEST(NameValueList, KeepsNamesUniqueAndReadsThemInAscendingOrder) {
  NameValueList list;
  // Add answers a number of zero or more on success and -1 for a name already there.
  EXPECT_GE(list.Add("SBTckMn", "first"), 0);
  EXPECT_EQ(list.Add("SBTckMn", "second"), -1) << "a name added twice keeps its first value";
  std::string value;
  EXPECT_EQ(list.GetValue("SBTckMn", &value), 0);
  EXPECT_EQ(value, "first");
  EXPECT_GE(list.Add("SBOutLn", "o"), 0);
  EXPECT_GE(list.Add("SBTckLn", "t"), 0);
  ASSERT_EQ(list.GetCount(), 3);
  const char* expected[] = {"SBOutLn", "SBTckLn", "SBTckMn"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.GetNameAt(i), expected[i]) << i;
    EXPECT_EQ(list.Find(expected[i]), i);
  }
  EXPECT_EQ(list.GetValueAt(0), "o");
  EXPECT_EQ(list.GetNameAt(-1), "");
  EXPECT_EQ(list.GetNameAt(3), "");
  EXPECT_EQ(list.GetValueAt(3), "");
  EXPECT_EQ(list.GetAt(3), nullptr);
  EXPECT_EQ(list.Find("Absent"), -1);
  // A failed lookup leaves the caller's string as it was.
  value = "untouched";
  EXPECT_EQ(list.GetValue("Absent", &value), -1);
  EXPECT_EQ(value, "untouched");
  // Past the first room of sixteen the order holds.
  for (int i = 40; i >= 0; --i) list.Add(("K" + std::to_string(100 + i)).c_str(), "v");
  // K140 down to K100 join the three SB names, 44 in all; strict less-than also rules out
  // duplicates.
  for (int i = 1; i < list.GetCount(); ++i) EXPECT_LT(list.GetNameAt(i - 1), list.GetNameAt(i));
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetNameAt(0), "");
}

TEST(NameValueList, ParsePairSplitsAtTheEqualsSign) {
  const NameValuePair pair = NameValueList::ParsePair("LftTtl=Key12");
  EXPECT_EQ(pair.name, "LftTtl");
  EXPECT_EQ(pair.value, "Key12");
  EXPECT_EQ(NameValueList::ParsePair("Alone").name, "Alone");
  EXPECT_EQ(NameValueList::ParsePair("Alone").value, "");
}

}  // namespace
}  // namespace namevaluelist_test
