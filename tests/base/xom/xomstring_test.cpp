/*
 * Exercises a string class that converts to a C string, which is how EXPECT_STREQ can read it
 * directly. The cases go from building and copying through appending, resizing, slicing and
 * comparing to formatted output. They fix the behaviour at the edges: null pointers act as empty
 * text, counts past the end are clamped, failed searches give -1, and comparisons give exactly -1,
 * 0 or 1.
 */
#include "base/xom/xomstring.h"

#include <gtest/gtest.h>

#include <string>

namespace xomstring_test {

namespace {

TEST(XOMStringTest, ConstructionAndAssignment) {
  XOMString empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(!empty);
  EXPECT_STREQ(empty, "");
  EXPECT_STREQ(XOMString(nullptr), "");
  EXPECT_STREQ(XOMString("abcdef", 3), "abc");
  EXPECT_STREQ(XOMString('x', 4), "xxxx");
  EXPECT_EQ(XOMString('x', 0).GetLength(), 0);

  XOMString s("hello");
  XOMString copy(s);
  // Writing through the index must change the copy alone, so s is checked again afterwards.
  copy[0] = 'j';
  EXPECT_STREQ(s, "hello");
  EXPECT_STREQ(copy, "jello");
  s = s;  // self-assignment keeps the text
  EXPECT_STREQ(s, "hello");
  s = "hi";
  EXPECT_STREQ(s, "hi");
  EXPECT_EQ(s.GetLength(), 2);
  s = 'z';
  EXPECT_STREQ(s, "z");
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(XOMStringTest, ConcatenationGrows) {
  XOMString s;
  for (int i = 0; i < 100; ++i) s += 'a';
  EXPECT_EQ(s.GetLength(), 100);
  s = "ab";
  // The source is the very string being grown, so its text has to survive the growth until it has
  // been copied.
  s += s;  // appending a string to itself doubles it
  EXPECT_STREQ(s, "abab");
  s += "cd";
  s += XOMString("e");
  EXPECT_STREQ(s, "ababcde");

  XOMString a("x");
  EXPECT_STREQ(a + XOMString("y"), "xy");
  EXPECT_STREQ(a + "y", "xy");
  EXPECT_STREQ("y" + a, "yx");
  EXPECT_STREQ(a + 'z', "xz");
  EXPECT_STREQ('z' + a, "zx");
  EXPECT_STREQ(a, "x");
}

TEST(XOMStringTest, LengthAndCharacters) {
  XOMString s("ab");
  s.SetLength(5);
  EXPECT_STREQ(s, "ab   ");
  s.SetLength(1);
  EXPECT_STREQ(s, "a");
  EXPECT_EQ(s.GetLength(), 1);
  // Index 1 equals the length, so "a" first becomes "aq"; index 0 is then replaced in place.
  s.SetAt(1, 'q');  // at the length: appended
  s.SetAt(0, 'p');
  EXPECT_STREQ(s, "pq");
  EXPECT_EQ(s.GetAt(1), 'q');
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());
  XOMString fresh;
  fresh.SetLength(3);
  EXPECT_STREQ(fresh, "   ");
}

TEST(XOMStringTest, SlicesAndSearches) {
  XOMString s("hello");
  struct Case {
    XOMString got;
    const char* want;
  };
  // A count of -1 or none takes the rest, and a start beyond the end gives an empty string.
  const Case cases[] = {
      {s.Mid(2), "llo"}, {s.Mid(2, -1), "llo"}, {s.Mid(1, 2), "el"}, {s.Mid(3, 10), "lo"},   {s.Mid(9), ""},
      {s.Left(2), "he"}, {s.Left(10), "hello"}, {s.Right(2), "lo"},  {s.Right(10), "hello"}, {s.Right(0), ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.got, c.want);
  EXPECT_EQ(s.Find('l'), 2);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(s.Find("lo"), 3);
  EXPECT_EQ(s.Find("xy"), -1);
  EXPECT_EQ(s.ReverseFind('l'), 3);
  EXPECT_EQ(s.ReverseFind('z'), -1);
}

TEST(XOMStringTest, CompareCaseAndNumbers) {
  XOMString s("Abc");
  EXPECT_EQ(s.Compare("Abc"), 0);
  EXPECT_EQ(s.Compare("abc"), -1);
  EXPECT_EQ(s.Compare("Ab"), 1);
  // 0xE9 is 233 and sorts after 'z' (122); as a signed char it would be -23 and sort before it.
  EXPECT_EQ(XOMString("\xe9").Compare("z"), 1);  // unsigned bytes
  EXPECT_EQ(s.CompareNoCase("aBC"), 0);
  // In byte order 'b' (98) follows 'B' (66), which would give 1; the -1 comes from c against D
  // with case set aside.
  EXPECT_EQ(s.Collate("ABD"), -1);
  s.MakeUpper();
  EXPECT_STREQ(s, "ABC");
  s.MakeLower();
  EXPECT_STREQ(s, "abc");
  EXPECT_EQ(XOMString("42x").ToInt(), 42);
  // D is accepted as the exponent letter, as in Fortran: 2.5 x 100 = 250.
  EXPECT_DOUBLE_EQ(XOMString("2.5D2").ToDouble(), 250.0);
}

TEST(XOMStringTest, FormatHasNoLengthLimit) {
  XOMString s;
  s.Format("%s-%d", "a", 7);
  EXPECT_STREQ(s, "a-7");
  std::string big(40000, 'q');
  s.Format("<%s>", big.c_str());
  EXPECT_EQ(s.GetLength(), 40002);
  // 2.25 is exact in binary, so the tie rounds to the even digit, and zeros pad the result to five
  // characters.
  XOMString f = XOMFormat("%05.1f", 2.25);
  EXPECT_STREQ(f, "002.2");
}

}  // namespace

}  // namespace xomstring_test
