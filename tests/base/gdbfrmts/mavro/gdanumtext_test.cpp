// Tests of the fixed-width number texts of table fields.
#include "base/gdbfrmts/mavro/gdanumtext.h"

#include <gtest/gtest.h>

#include <string>

// Feeds literal texts and numbers to the text functions and compares value, kept text, flags and
// width with hand-written answers. Parsing runs from a table of cases, the remaining checks call
// one function after another on a shared result that each call overwrites.
TEST(GdaNumTextTest, ParsingKeepsRangeFlags) {
  struct Case {
    const char* text;
    int length;
    bool valid;
    bool fits16;
    bool fits32;
    int32_t value;
    const char* kept;
  } cases[] = {
      {" -32768 ", 0, true, true, true, -32768, "-32768"},
      {"32767", 0, true, true, true, 32767, "32767"},
      {"32768", 0, true, false, true, 32768, "32768"},
      {"2147483648", 0, true, false, false, 0, "2147483648"},
      {"-2147483648", 0, true, false, true, INT32_MIN, "-2147483648"},
      {"+12", 0, true, true, true, 12, "12"},
      {"12a", 0, false, true, true, 0, ""},
      {"+", 0, false, true, true, 0, ""},
      {"", 0, false, true, true, 0, ""},
      {"1 2", 0, false, true, true, 0, ""},
      {"4567xyz", 2, true, true, true, 45, "45"},
  };
  for (const Case& c : cases) {
    GdaParsedInt r;
    gdaParseInt(c.text, c.length, &r);
    EXPECT_EQ(r.valid != 0, c.valid) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_STREQ(r.text, c.kept) << c.text;
    // The two range flags are compared just for accepted texts, so their entries in refused rows
    // are never checked.
    if (!c.valid) continue;
    EXPECT_EQ(r.fits16 != 0, c.fits16) << c.text;
    EXPECT_EQ(r.fits32 != 0, c.fits32) << c.text;
  }
  GdaParsedInt r;
  // A text of 101 digits is refused as invalid, whereas 2147483648 stays valid and merely loses
  // both range flags.
  gdaParseInt(std::string(101, '7').c_str(), 0, &r);
  EXPECT_FALSE(r.valid);
}

TEST(GdaNumTextTest, WidthsAndTexts) {
  GdaNumText t;
  gdaRealText(-3.14159, 2, &t);
  EXPECT_STREQ(t.text, "-3.14");
  gdaRealText(0.5, 2, &t);
  EXPECT_STREQ(t.text, "0.50");
  EXPECT_EQ(t.length, 4);
  EXPECT_EQ(gdaRealWidth(0.5, 2), 4);
  // Surplus decimals are cut off, not rounded: 1234.999 without decimals gives 1234, not 1235, and
  // no point.
  gdaRealText(1234.999, 0, &t);
  EXPECT_STREQ(t.text, "1234");
  EXPECT_EQ(gdaRealWidth(-1234.5, 1), 7);
  gdaIntTextDecimals(42, 3, &t);
  EXPECT_STREQ(t.text, "42.000");
  EXPECT_EQ(gdaIntWidthDecimals(42, 3), 6);
  gdaIntText(INT32_MIN, &t);
  EXPECT_STREQ(t.text, "-2147483648");
  EXPECT_EQ(gdaIntWidth(INT32_MIN), 11);
  EXPECT_EQ(gdaIntWidth(0), 1);
  EXPECT_TRUE(gdaFitsShort(-32768));
  EXPECT_FALSE(gdaFitsShort(32768));
  char field[8];
  gdaPadRight("ab", 2, field, 5);
  // The comparison takes exactly five characters, so it needs no terminator behind the padded
  // field.
  EXPECT_EQ(std::string(field, 5), "ab   ");
  gdaPadLeft("ab", 2, field, 5);
  EXPECT_EQ(std::string(field, 5), "   ab");
  EXPECT_EQ(gdaTrimmedLength("ab   ", 5), 2);
}
