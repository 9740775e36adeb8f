/*
 * Checks C-string helpers that edit text in place, a replace function that returns heap memory,
 * and comparisons that weigh bytes through a selectable sorting map. Literals are copied into a
 * writable buffer before a helper may change them, and bytes above 127 are built from numbers. The
 * selected map is state shared by the whole process, so tests that compare through it use a
 * fixture that puts map 0 back afterwards. Most tests walk a table of cases, and the weight tables
 * are also read directly, without selecting a map.
 */
#include "base/low/textutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace textutil_test {

namespace {

// A writable copy of a literal, for the in-place helpers.
struct Buf {
  explicit Buf(const char* s) : text(s) {}
  // The pointer leads into text itself, so it is valid while the Buf lives. A helper may shorten
  // the string by writing an earlier terminator, but text.size() keeps the old length.
  char* p() { return &text[0]; }
  std::string text;
};

// Takes byte values as numbers so that the result does not depend on the encoding of the source.
// The cast keeps the bit pattern: 233 becomes -23 where char is signed.
std::string Latin1(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

class SortingMapTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a test that stops while map 1 is selected does not
  // change the comparisons of the next one.
  void TearDown() override { SMSetSortingMap(0); }
};

TEST(TextHelpersTest, InPlaceEditsTable) {
  struct Case {
    const char* name;
    char* (*fn)(char*);
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"EatWSFront", LSCEatWSFront, " \t\r\nab c ", "ab c "},
      {"EatWSBack", LSCEatWSBack, " ab c\r\n\v", " ab c"},
      {"EatWS", LSCEatWS, "\f a b \t", "a b"},
      {"EatAllWS", LSCEatAllWS, " a\tb\rc \n", "abc"},
      {"ToUpper", LSCStringToUpper, "aBc1", "ABC1"},
      {"ToLower", LSCStringToLower, "AbC1", "abc1"},
      {"OneSpace", WhiteSpaceToOneSpace, "  a  b  ", "a b "},
      {"OneSpaceMixed", WhiteSpaceToOneSpace, "\ta\r\n\tb", "a b"},
      {"RightTrimKeepsCR", RightTrimWS, "a\r\n", "a\r"},
      {"RightTrim", RightTrimWS, "a \t\n \n", "a"},
      {"Strip", StripWhiteSpace, " a \t", " a"},
  };
  for (const Case& c : cases) {
    Buf b(c.in);
    // The result must be the buffer's own start, so trimming at the front has to move the text
    // down. " \t\r\nab c " ends up as "ab c " at the same address, not behind an advanced pointer.
    EXPECT_EQ(c.fn(b.p()), b.p()) << c.name;
    EXPECT_STREQ(b.p(), c.out) << c.name;
    // Null is passed straight through, so calls can be nested without a check in between.
    EXPECT_EQ(c.fn(nullptr), nullptr) << c.name;
  }
}

TEST(TextHelpersTest, LeftTrimAndCollapse) {
  Buf a(" a\t\t b");
  // With 1 as second argument an inner run shrinks to its first character: the run of tab, tab,
  // blank in " a\t\t b" leaves one tab. With 0 the inner run stays whole.
  EXPECT_STREQ(LeftTrimWS(a.p(), 1), "a\tb");
  Buf b(" a\t\t b");
  EXPECT_STREQ(LeftTrimWS(b.p(), 0), "a\t\t b");
  Buf c(" \n a  \t b \n");
  EXPECT_STREQ(TrimWhiteSpace(c.p(), 1), "a b");
  Buf d("\ra ");
  // A leading carriage return is not trimmed here, while the trailing blank is.
  EXPECT_STREQ(TrimWhiteSpace(d.p(), 0), "\ra");
}

TEST(TextHelpersTest, SmallHelpers) {
  EXPECT_EQ(LSCIsEmptyString(nullptr), 1);
  EXPECT_EQ(LSCIsEmptyString(""), 1);
  EXPECT_EQ(LSCIsEmptyString("   "), 0);

  // The smallest int is written as a difference because 2147483648 does not fit an int literal.
  // Its magnitude has no positive int either, so a conversion that negates first would overflow.
  EXPECT_STREQ(LSCItoa(-2147483647 - 1), "-2147483648");
  EXPECT_STREQ(LSCItoa(0), "0");

  Buf ws(" \t x");
  EXPECT_EQ(LSCGetFirstNonWhiteSpace(ws.p()), ws.p() + 3);
  Buf all(" \t");
  // Text made of white space alone gives a pointer to its terminator, not null, so the result can
  // be dereferenced.
  EXPECT_EQ(*LSCGetFirstNonWhiteSpace(all.p()), '\0');

  Buf m("a-b--c");
  EXPECT_STREQ(LSCEatAllCharMatching(m.p(), '-'), "abc");
  Buf z("abc");
  // A terminator as the character to remove matches nothing and leaves the text whole.
  EXPECT_STREQ(LSCEatAllCharMatching(z.p(), '\0'), "abc");

  Buf r("abcdef");
  // The count limits the reversal to the front: four characters of "abcdef" turn round and "ef"
  // stays. A count beyond the end, such as 10 for "ab", is held to the text's length.
  EXPECT_STREQ(LSCReverseString(r.p(), 4), "dcbaef");
  EXPECT_STREQ(LSCReverseString(r.p(), 0), "dcbaef");
  Buf over("ab");
  EXPECT_STREQ(LSCReverseString(over.p(), 10), "ba");

  Buf s("abc");
  EXPECT_EQ(LSCStrChr(s.p(), 'c'), s.p() + 2);
  // Differs from the standard strchr, which would return the address of the terminator when asked
  // for 0.
  EXPECT_EQ(LSCStrChr(s.p(), 0), nullptr);
  EXPECT_EQ(LSCStrChr(nullptr, 'a'), nullptr);
  EXPECT_EQ(LSCStrpbrk(s.p(), "xc"), s.p() + 2);
  EXPECT_EQ(LSCStrpbrk(s.p(), "xyz"), nullptr);

  char chain[16] = "a";
  // The result points at the new terminator, so the next append starts there without scanning the
  // text again. After "a", "bc" and "d" it stands at chain + 4.
  char* end = LSCStrAppend(chain, "bc");
  end = LSCStrAppend(end, "d");
  EXPECT_STREQ(chain, "abcd");
  EXPECT_EQ(end, chain + 4);
}

// Unlike the standard strtok, neighbouring delimiters give an empty token between them. Null as
// text continues from the remembered position, and null comes back once the last token has been
// handed out.
TEST(TextHelpersTest, StrTokKeepsEmptyTokens) {
  Buf b("a,,b");
  EXPECT_STREQ(LSCStrTok(b.p(), ","), "a");
  EXPECT_STREQ(LSCStrTok(nullptr, ","), "");
  EXPECT_STREQ(LSCStrTok(nullptr, ","), "b");
  EXPECT_EQ(LSCStrTok(nullptr, ","), nullptr);

  Buf lead(",x");
  EXPECT_STREQ(LSCStrTok(lead.p(), ","), "");
  EXPECT_STREQ(LSCStrTok(nullptr, ","), "x");

  // Without delimiters the rest comes back and the cursor stays.
  Buf rest("p;q");
  EXPECT_STREQ(LSCStrTok(rest.p(), nullptr), "p;q");
  // The same text is split after all, which shows that the call without delimiters neither cut it
  // nor moved on.
  EXPECT_STREQ(LSCStrTok(nullptr, ";"), "p");
}

TEST(TextHelpersTest, StrStr) {
  Buf t("xAbCab");
  // The last argument selects case-sensitive search: in "xAbCab" it skips "Ab" at 1 and finds "ab"
  // at 4.
  EXPECT_EQ(LSCStrStr(t.p(), "ab", 1), t.p() + 4);
  EXPECT_EQ(LSCStrStr(t.p(), "ab", 0), t.p() + 1);
  EXPECT_EQ(LSCStrStr(t.p(), "", 1), t.p());
  EXPECT_EQ(LSCStrStr(t.p(), "zz", 0), nullptr);
  EXPECT_EQ(LSCStrStr(t.p(), nullptr, 0), nullptr);
  Buf e("");
  // An empty pattern matches at the start of a text, but an empty text gives null even for that
  // pattern.
  EXPECT_EQ(LSCStrStr(e.p(), "", 0), nullptr);
}

TEST(TextHelpersTest, StringReplace) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* repl;
    int sensitive;
    const char* out;  // null: no result
  };
  const Case cases[] = {
      {"aXbX", "x", "yy", 0, "ayybyy"},
      {"aXbX", "x", "yy", 1, "aXbX"},
      {"aXbX", "x", "", 0, nullptr},
      {"aXbX", "", "y", 0, nullptr},
      {"", "x", "y", 0, nullptr},
      {nullptr, "x", "y", 0, nullptr},
      // The search goes on after the replaced occurrence, not inside it.
      {"aaa", "a", "aa", 1, "aaaaaa"},
      {"abab", "ab", "b", 1, "bb"},
  };
  for (const Case& c : cases) {
    char* r = LSCStringReplace(c.text, c.pattern, c.repl, c.sensitive);
    if (c.out) {
      ASSERT_NE(r, nullptr) << c.text;
      EXPECT_STREQ(r, c.out);
      // The result is a new block even if nothing was replaced, as with "aXbX" and a
      // case-sensitive "x". The caller therefore owns it and can free it in each case; freeing
      // null does nothing.
      EXPECT_NE(r, c.text);
    } else {
      EXPECT_EQ(r, nullptr);
    }
    std::free(r);
  }
}

TEST(TextHelpersTest, StringReplaceLongResultIsWhole) {
  std::string text(3000, 'x');
  char* r = LSCStringReplace(text.c_str(), "x", "abc", 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r).size(), 9000u);
  // 3000 characters times three give 9000, so the last replacement begins at 8997. Looking there
  // shows that the end of a long result was not cut.
  EXPECT_EQ(std::string(r).substr(8997), "abc");
  std::free(r);
}

TEST(TextHelpersTest, SplitAuxLine) {
  Buf line("Key: some value:more");
  char* key = nullptr;
  char* value = nullptr;
  // The value runs from the first colon to the second, keeps its leading blank and drops "more".
  // Without a colon the result is null, yet the key is still set.
  EXPECT_STREQ(LSCSplitAuxLine(line.p(), &key, &value), " some value");
  EXPECT_STREQ(key, "Key");
  EXPECT_STREQ(value, " some value");
  Buf bare("Key");
  EXPECT_EQ(LSCSplitAuxLine(bare.p(), &key, &value), nullptr);
  EXPECT_STREQ(key, "Key");
}

TEST_F(SortingMapTest, WeightedComparisons) {
  EXPECT_EQ(SMStringCompare("abc", "abcd"), -1);
  EXPECT_EQ(SMStringCompare("abcd", "abc"), 1);
  EXPECT_EQ(SMStringCompare("abc", "abc"), 0);
  // Null sorts after any text, and two nulls are equal.
  EXPECT_EQ(SMStringCompare(nullptr, "a"), 1);
  EXPECT_EQ(SMStringCompare("a", nullptr), -1);
  EXPECT_EQ(SMStringCompare(nullptr, nullptr), 0);
  EXPECT_EQ(SMStringCaseCompare("ABC", "abc"), 0);
  EXPECT_EQ(SMStringCompare("ABC", "abc"), -1);
  EXPECT_EQ(SMStringNCompare("abX", "abY", 2), 0);
  EXPECT_EQ(SMStringNCompare("abX", "abY", 3), -1);
  EXPECT_EQ(SMStringNCompare("a", "b", 0), 0);
  // The null rule comes before the count: even with zero characters to compare, null is greater.
  EXPECT_EQ(SMStringNCompare(nullptr, "b", 0), 1);
  EXPECT_EQ(SMStringNCaseCompare("abX", "ABx", 3), 0);
  // High bytes compare above ASCII (unsigned weights).
  EXPECT_EQ(SMStringCompare(Latin1({200}).c_str(), "z"), 1);
}

TEST_F(SortingMapTest, AccentFoldingUnderBothMaps) {
  const std::string ete = Latin1({233, 116, 233});
  const std::string Ete = Latin1({201, 116, 233});
  EXPECT_EQ(SMGetSortingMap(), 0);
  EXPECT_EQ(SMStringCompare(ete.c_str(), "ete"), 1);
  EXPECT_EQ(SMStringCaseCompare(Ete.c_str(), "ete"), 1);

  EXPECT_EQ(SMSetSortingMap(1), 1);
  EXPECT_EQ(SMGetSortingMap(), 1);
  EXPECT_EQ(SMStringCompare(ete.c_str(), "ete"), 0);
  EXPECT_EQ(SMStringCaseCompare(Ete.c_str(), "ete"), 0);
  // The exact table of map 1 keeps case.
  EXPECT_EQ(SMStringCompare(Ete.c_str(), "ete"), -1);

  // An unknown map number is refused with 0 and the map chosen before stays selected.
  EXPECT_EQ(SMSetSortingMap(2), 0);
  EXPECT_EQ(SMSetSortingMap(-1), 0);
  EXPECT_EQ(SMGetSortingMap(), 1);
}

TEST(WeightTablesTest, TablesFollowTheirRules) {
  const int* m0 = SMWeightTable(0, 0);
  const int* m0f = SMWeightTable(0, 1);
  const int* m1 = SMWeightTable(1, 0);
  const int* m1f = SMWeightTable(1, 1);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(m0[b], b);
  for (const int* t : {m0, m0f, m1, m1f}) {
    EXPECT_EQ(t[0], 0);
    // Weight 0 belongs to the terminator alone; another byte with that weight could not be told
    // from the end of a text.
    for (int b = 1; b < 256; ++b) EXPECT_NE(t[b], 0) << b;
  }
  // The columns show the two foldings apart and together: byte 224 weighs 192 with case folded,
  // 'a' with the accent dropped, and 'A' with both.
  struct Case {
    int byte, m0f, m1, m1f;
  };
  const Case cases[] = {
      {'a', 'A', 'a', 'A'}, {'z', 'Z', 'z', 'Z'}, {'A', 'A', 'A', 'A'}, {192, 192, 'A', 'A'}, {198, 198, 'A', 'A'},
      {199, 199, 'C', 'C'}, {208, 208, 208, 208}, {209, 209, 'N', 'N'}, {215, 215, 215, 215}, {216, 216, 216, 216},
      {221, 221, 'Y', 'Y'}, {223, 223, 223, 223}, {224, 192, 'a', 'A'}, {231, 199, 'c', 'C'}, {239, 207, 'i', 'I'},
      {240, 240, 240, 240}, {241, 209, 'n', 'N'}, {246, 214, 'o', 'O'}, {247, 247, 247, 247}, {248, 248, 248, 248},
      {249, 217, 'u', 'U'}, {252, 220, 'u', 'U'}, {253, 221, 'y', 'Y'}, {254, 254, 254, 254}, {255, 216, 'y', 'Y'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m0f[c.byte], c.m0f) << c.byte;
    EXPECT_EQ(m1[c.byte], c.m1) << c.byte;
    EXPECT_EQ(m1f[c.byte], c.m1f) << c.byte;
  }
}

// Numbers inside the text are compared by value: "file9" precedes "file10" because 9 is less than
// 10, and "1e3" is read as 1000 and so follows "999".
TEST_F(SortingMapTest, SpecialComparisons) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  };
  const Case cases[] = {
      {"file9", "file10", -1}, {"x 2", "x2", 1}, {"1.0", "1", 1},    {"a1", "a01", -1},  {"a1", "a 1", -1},
      {"a2", "a10b", -1},      {"-5", "3", -1},  {"1e3", "999", 1},  {"x-y", "x-z", -1}, {"abc", "abc", 0},
      {"ab", "abc", -1},       {"abc", "ab", 1}, {"0x10", "0x9", 1},  // hexadecimal is not read: 0 = 0, then 10 > 9
      {"  a", "a", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpecialStrCmp(c.a, c.b), c.want) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, or a sort that uses the comparison would have no
    // consistent order.
    EXPECT_EQ(SpecialStrCmp(c.b, c.a), -c.want) << c.b << " vs " << c.a;
    EXPECT_EQ(SMSpecialStringCompare(c.a, c.b), c.want) << c.a << " vs " << c.b;
  }
  EXPECT_EQ(SpecialStrCmp(nullptr, "a"), 1);
  EXPECT_EQ(SpecialStrCmp("a", nullptr), -1);
  EXPECT_EQ(SpecialStrCaseCmp("File9", "fILE10"), -1);
  EXPECT_EQ(SpecialStrCmp("File9", "file10"), -1);
  EXPECT_EQ(SpecialStrCmp("B", "a"), -1);
  EXPECT_EQ(SpecialStrCaseCmp("B", "a"), 1);
  // Signed characters: a high byte sorts before ASCII in SpecialStrCmp only.
  const std::string high = Latin1({233});
  EXPECT_EQ(SpecialStrCmp(high.c_str(), "e"), -1);
  EXPECT_EQ(SMSpecialStringCompare(high.c_str(), "e"), 1);
  SMSetSortingMap(1);
  // Under map 1 byte 233 weighs the same as 'e', so the numbers decide, and 10 is greater than 9.
  EXPECT_EQ(SMSpecialStringCompare((high + "10").c_str(), "e9"), 1);
  EXPECT_EQ(SMSpecialStringCaseCompare((high + "10").c_str(), "E10"), 0);
}

}  // namespace

}  // namespace textutil_test
