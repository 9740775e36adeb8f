/*
 * Checks how a command line, given as one string or as argc and argv, is split into names with
 * lists of values, and what the getters return when a name or index is missing.
 */
#include "base/xom/cmdline.h"

#include <gtest/gtest.h>

#include <string>

namespace cmdline_test {

// "--y" does not start an option here: it becomes the third value of "-x", with one minus taken
// off. "-z" does start one, and exists with a count of 0.
TEST(XOMCmdLineTest, SplitsOptionsAndTheirValues) {
  XOMCmdLine line("prog a -x 1 2 --y -z");
  EXPECT_EQ(line.Count("prog"), 1);
  EXPECT_STREQ(line.GetString("prog", "?", 0), "a");
  EXPECT_EQ(line.Count("-X"), 3);  // names ignore case
  EXPECT_EQ(line.GetInt("-x", 0, 1), 2);
  EXPECT_STREQ(line.GetString("-x", "?", 2), "-y");
  EXPECT_TRUE(line.Exist("-z"));
  EXPECT_EQ(line.Count("-z"), 0);
  EXPECT_FALSE(line.Exist("x"));  // the minus is part of the name
}

// "-scale" has two values, so index 2 is just past the end. "prog" is followed directly by an
// option and so has no value 0.
TEST(XOMCmdLineTest, MissingOptionsAndIndexesGiveTheDefault) {
  char prog[] = "prog", opt[] = "-scale", v1[] = "2.5", v2[] = "7";
  char* argv[] = {prog, opt, v1, v2};
  XOMCmdLine line(4, argv);
  EXPECT_DOUBLE_EQ(line.GetFloat("-scale", 1.0, 0), 2.5);
  EXPECT_EQ(line.GetInt("-scale", -1, 1), 7);
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"-scale", 2}, {"-scale", -1}, {"-other", 0}, {nullptr, 0}, {"prog", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(line.GetInt(c.name, -1, c.index), -1);
    EXPECT_DOUBLE_EQ(line.GetFloat(c.name, 9.5, c.index), 9.5);
    EXPECT_STREQ(line.GetString(c.name, "none", c.index), "none");
  }
  EXPECT_FALSE(XOMCmdLine(0, nullptr).Exist("prog"));
}

TEST(XOMCmdLineTest, ValuesTravelJoinedWithABar) {
  // Values are gathered joined with "|": a bar inside one splits it and an
  // empty one vanishes.
  char prog[] = "prog", opt[] = "-f", v1[] = "a|b", v2[] = "", v3[] = "c";
  char* argv[] = {prog, opt, v1, v2, v3};
  XOMCmdLine line(5, argv);
  EXPECT_EQ(line.Count("-f"), 3);
  EXPECT_STREQ(line.GetString("-f", "?", 1), "b");
  EXPECT_STREQ(line.GetString("-f", "?", 2), "c");
}

}  // namespace cmdline_test
