// The pooled text: the formatter's conversions one argument at a time,
// string precision without width, the stop at an unknown conversion,
// capacities of the form 4k - 1 and copies that keep their own text.
#include "model/pf_cstr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pf_cstr_test {

TEST(CStrFormat, ConversionsTakeTheirOwnArguments) {
  CStr xyz("xyz");
  struct Case {
    std::string expected;
    CStr made;
  };
  auto format = [](auto... args) {
    CStr s;
    s.Format(args...);
    return s;
  };
  const Case cases[] = {
      {"Two linkages in same polygon : 3 7\n", format("Two linkages in same polygon : %d %d\n", 3, 7)},
      {"[abc]", format("[%.3s]", "abcdef")},
      {"[ab]", format("[%10s]", "ab")},
      {"<xyz>", format("<%!>", &xyz)},
      {"50% done %d", format("50%% done %d", 1)},
      // A "*" takes its int before the value; doubles are read whole.
      {"[   42|2.50|x]", format("[%*d|%.*f|%c]", 5, 42, 2, 2.5, 'x')},
      {"1.5e+10 -7 ff 12345678901", format("%g %ld %x %lld", 1.5e10, -7L, 255, 12345678901LL)},
      {"[ab]", format("[%.*s]", 2, "abcdef")},
      {"tail ", format("tail %")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.made.Text(), c.expected);
}

TEST(CStrFormat, LongConversionsHaveNoFixedLimit) {
  CStr s;
  s.Format("%f|%300d|", 1e300, 5);
  std::vector<char> expected(1024);
  std::snprintf(expected.data(), expected.size(), "%f|%300d|", 1e300, 5);
  EXPECT_STREQ(s.Text(), expected.data());
  EXPECT_GT(s.Length(), 600) << "past any fixed scratch buffer";
}

TEST(CStrStorage, CapacitiesAndSharing) {
  CStr a("", 10);
  EXPECT_EQ(a.Capacity(), 11) << "a 12-byte buffer";
  CStr empty;
  EXPECT_EQ(empty.Capacity(), 0);
  EXPECT_STREQ(empty.Text(), "");

  CStr first("shared");
  CStr second = first;
  EXPECT_EQ(first.Text(), second.Text()) << "copies share their buffer";
  second.Append(" and changed");
  EXPECT_STREQ(first.Text(), "shared");
  EXPECT_STREQ(second.Text(), "shared and changed");
  EXPECT_EQ(second.Capacity() & 3, 3);

  // Clearing a shared string leaves the other holder's text.
  CStr third = second;
  third.Clear();
  EXPECT_STREQ(second.Text(), "shared and changed");
  EXPECT_EQ(third.Length(), 0);
  EXPECT_GE(third.Capacity(), second.Capacity());

  // Appending a string to itself reads its old text.
  CStr self("ab");
  self.Append(self);
  self.Append(self.Text());
  EXPECT_STREQ(self.Text(), "abababab");
  EXPECT_EQ(self.EqualsNoCase("ABABABAB"), 1);
  EXPECT_EQ(self.EqualsNoCase("abab"), 0);

  // Long texts come from the heap, short ones from the lists, both whole.
  std::string big(1000, 'q');
  for (int round = 0; round < 3; ++round) {
    CStr b(big.c_str());
    CStr s("tiny");
    EXPECT_EQ(b.Length(), 1000);
    EXPECT_STREQ(s.Text(), "tiny");
  }
}

TEST(CStrFatalDeathTest, CountAndWideStringConversionsEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CStr s;
  EXPECT_DEATH(s.Format("%n", nullptr), "CStr fatal 3");
  EXPECT_DEATH(s.Format("%S", nullptr), "CStr fatal 4");
}

}  // namespace pf_cstr_test
