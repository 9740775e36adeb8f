#include "cv/panels/imagelayerpanel.h"

#include <gtest/gtest.h>

#include <string>

namespace imagelayerpanel_test {

namespace {

TEST(TransparencyText, ValuesAndRangesAreCheckedAgainstTheDataType) {
  struct Case {
    const char* text;
    int type;
    int valid;
  } const cases[] = {
      {"1,3:12", 1, 1},  {"1.5", 1, 0},   {"300", 1, 0},   {"255", 1, 1},     {"12:3", 1, 0},   {"1,,3", 1, 0},
      {"", 1, 0},        {"1:2:3", 1, 0}, {"3:300", 1, 0}, {"a", 1, 0},       {"3.5:12", 4, 1}, {"1.5:1.7", 4, 1},
      {"1.7:1.5", 4, 0}, {"-1e39", 4, 0}, {"-5:-1", 2, 1}, {"-40000", 2, 0},  {"32767", 2, 1},  {"-1", 3, 0},
      {"65535", 3, 1},   {"0,1", 10, 1},  {"2", 10, 0},    {" 7 : 9 ", 1, 1}, {"3:12.5", 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValidateTransparencyText(c.text, c.type), c.valid) << '"' << c.text << "\" type " << c.type;
}

TEST(TransparencyText, NumbersLoseTheirLeadingBlanksAndAPlainDecimalItsFraction) {
  struct Case {
    const char* text;
    const char* normalised;
  } const cases[] = {{"  12.7", "12"}, {"1,3:12", "1,3:12"}, {"12", "12"},     {" \t40", "40"},
                     {"3.", "3"},      {"12.7\n", "12"},     {"1.5a", "1.5a"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(NormaliseNumberText(c.text), c.normalised) << '"' << c.text << '"';
}

}  // namespace

}  // namespace imagelayerpanel_test
