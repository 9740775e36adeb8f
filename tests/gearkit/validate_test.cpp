/*
 * Checks the number validators and two string helpers against tables of inputs. A number text goes
 * through the integer or the real validator with the range 0 to 100, once silently and once with a
 * report, and both the result and the warning are compared. The validators and TrimChar work in
 * the caller's buffer, so the tests hand them writable copies.
 */
#include "gearkit/validate.h"

#include <gtest/gtest.h>

#include <string>

#include "legacyfixture.h"

namespace validate_test {

namespace {

TEST_F(LegacyTest, NumbersInFieldsAreCheckedAndWarnedInTheUsersWords) {
  // The rows show which complaint wins: 4.0 is refused as no integer, 4a as not numeric, and 1e5,
  // which is 100000, as out of range. A lone sign passes as an integer but not as a real. The
  // warning for -3.5 keeps its line end, and the long malformed text is quoted only up to its 15th
  // character.
  struct Case {
    bool real;
    const char* text;
    int valid;
    const char* warning;  // with report flag 1
  } cases[] = {
      {false, "  42 ", 1, ""},
      {false, "4.0", 0, "Field entry 4.0 must be integer"},
      {false, "+", 1, ""},
      {true, "+", 0, "Field entry + must be numeric"},
      {false, "101", 0, "Value 101 must be between 0 and 100"},
      {false, "99999999999", 0, "Value 99999999999 must be between 0 and 100"},
      {false, "4294967338", 0, "Value 4294967338 must be between 0 and 100"},  // 42 once wrapped
      {false, "4a", 0, "Field entry 4a must be numeric"},
      {false, "", 0, "Field entry  must be numeric"},
      {false, "42\n", 1, ""},
      {true, "1e5", 0, "Value 1e5 must be between 0 and 100"},
      {true, "1e1", 1, ""},
      {true, "1e", 0, "Field entry 1e must be numeric"},
      {true, "1e+", 0, "Field entry 1e+ must be numeric"},
      {true, "12.", 1, ""},
      {true, ".5", 1, ""},
      {true, ".x", 0, "Field entry .x must be numeric"},
      {true, ".", 0, "Field entry . must be numeric"},
      {true, "-3.5\r\n", 0, "Value -3.5\r\n must be between 0 and 100"},
      {true, "50\n", 1, ""},
      {true, "12345678901234567890x", 0, "Field entry 123456789012345 must be numeric"},
  };
  IN_FRESH_PROCESS([&] {
    StartLayer();
    for (const Case& c : cases) {
      for (int report : {0, 1}) {
        std::string text = c.text;
        int valid = c.real ? ValidateRealText(nullptr, &text[0], 0, 100, report)
                           : ValidateIntText(nullptr, &text[0], 0, 100, report);
        EXPECT_EQ(valid, c.valid) << c.text;
        // The silent call after a reported failure expects an empty text, so a warning has to be
        // gone once it was read.
        EXPECT_EQ(TakeFieldWarning(), report == 1 ? c.warning : "") << c.text << " report " << report;
      }
    }
    char bad[] = "4.0";
    // Report 2 refuses the text as 1 does but leaves no field warning.
    EXPECT_EQ(ValidateIntText(nullptr, bad, 0, 100, 2), 0);
    EXPECT_EQ(TakeFieldWarning(), "");
    // The caller's own text loses its trailing blanks.
    char blanks[] = "  42  ";
    EXPECT_EQ(ValidateIntText(nullptr, blanks, 0, 100, 1), 1);
    EXPECT_STREQ(blanks, "  42");
    char big[] = "9999999999";
    EXPECT_EQ(ValidateLongText(nullptr, big, 0, 9999999999L, 1), 1);
    EXPECT_EQ(ValidateLongText(nullptr, big, 0, 10, 1), 0);
    EXPECT_EQ(TakeFieldWarning(), "Value 9999999999 must be between 0 and 10");
  });
}

TEST(ValidateTest, TrimAndCount) {
  // Mode -1 strips the front, 1 the end and 0 both. The front is skipped by moving the returned
  // pointer, the end is cut off in the buffer; with xxxx in mode 0 the front takes everything, so
  // the buffer stays whole.
  struct Case {
    int mode;
    const char* text;
    const char* kept;   // from the returned position
    const char* whole;  // the buffer after the call
  } cases[] = {
      {0, "xxabxx", "ab", "xxab"}, {-1, "xxabxx", "abxx", "xxabxx"}, {1, "xxabxx", "xxab", "xxab"},
      {0, "xxxx", "", "xxxx"},     {1, "abxx", "ab", "ab"},          {0, "", "", ""},
  };
  for (const Case& c : cases) {
    std::string buffer = c.text;
    EXPECT_STREQ(TrimChar(&buffer[0], 'x', c.mode), c.kept) << c.mode << c.text;
    EXPECT_STREQ(buffer.c_str(), c.whole) << c.mode << c.text;
  }
  EXPECT_EQ(CountChar("a.b.c", '.'), 2);
  EXPECT_EQ(CountChar(nullptr, '.'), 0);
}

}  // namespace

}  // namespace validate_test
