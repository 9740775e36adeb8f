#include "base/low/pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace pattern_test {

TEST(PatternTest, Cases) {
  struct Case {
    const char* pattern;
    const char* name;
    int caseFlag;
    int expected;
  } cases[] = {
      {"*.zyq", "A.ZYQ", 0, 1},
      {"*.zyq", "A.ZYQ", 1, 0},
      {"*.zyq", "a.zyq", 1, 1},
      {"!*.zyq", "a.tif", 0, 1},
      {"!*.zyq", "a.zyq", 0, 0},
      {"a?c", "abc", 1, 1},
      {"a\\?c", "abc", 1, 0},
      {"a\\?c", "a?c", 1, 1},
      {"\\*", "*", 1, 1},
      {"\\*", "x", 1, 0},
      {"\\!x", "!x", 1, 1},
      {"\\!x", "y", 1, 0},     // an escaped "!" does not invert
      {"a\\b", "a\\b", 1, 1},  // other backslashes are literal
      // Backtracking: the "*" must be able to take more than the shortest run.
      {"*a", "aba", 1, 1},
      {"*a", "abb", 1, 0},
      {"*.tif", "a.b.tif", 1, 1},
      {"a*b*c", "axxbyybzc", 1, 1},
      {"a*b*c", "axxbyybz", 1, 0},
      {"*ab", "aab", 1, 1},
      {"*?", "", 1, 0},
      {"*", "", 1, 1},
      {"**", "abc", 1, 1},
      {"", "", 1, 1},
      {"", "a", 1, 0},
      {"abc", "ab", 1, 0},
      {"ab", "abc", 1, 0},
      {"?", "", 1, 0},
      {"a*", "a", 1, 1},
      {"!", "", 1, 0},
      {"!", "x", 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IMPRegex(c.pattern, c.name, c.caseFlag), c.expected)
        << "pattern '" << c.pattern << "' name '" << c.name << "' case " << c.caseFlag;
}

TEST(PatternTest, LongNamesDoNotBlowUp) {
  // Many stars over a long non-matching name: must finish promptly.
  std::string name(2000, 'a');
  EXPECT_EQ(IMPRegex("*a*a*a*a*a*a*a*b", name.c_str(), 1), 0);
  std::string pattern(3000, 'x');
  EXPECT_EQ(IMPRegex(pattern.c_str(), pattern.c_str(), 0), 1);
}

}  // namespace pattern_test
