// The task's arguments as a fixed-length text and the wait by unit.
#include "base/low/callerargs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "base/low/process.h"
#include "testsupport.h"

namespace callerargs_test {

TEST(CallerArgsTest, ArgumentsWithoutTerminator) {
  struct Case {
    const char* line;
    int length;
    const char* text;
  } cases[] = {{"prog   -a b", 4, "-a b"}, {"prog", 0, ""}, {"  prog x", 1, "x"}, {"", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    char buffer[130];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(CommandLineArguments(c.line, buffer), c.length);
    EXPECT_EQ(std::string(buffer, c.length), c.text);
    EXPECT_EQ(buffer[c.length], '#');
  }
  // A long line: its length, its first 128 characters.
  const std::string longLine = "prog " + std::string(200, 'x');
  char buffer[130];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(CommandLineArguments(longLine.c_str(), buffer), 200);
  EXPECT_EQ(buffer[127], 'x');
  EXPECT_EQ(buffer[128], '#');

  // This process's own line: the test program's arguments.
  const std::string own = TakeText(NTGetCmdLine());
  char mine[130] = {};
  const int n = FGETCMD(mine);
  const size_t blank = own.find(' ');
  EXPECT_EQ(n, blank == std::string::npos ? 0 : static_cast<int>(own.size() - own.find_first_not_of(' ', blank)));
}

TEST(CallerArgsTest, WaitByUnit) {
  using Clock = std::chrono::steady_clock;
  const auto elapsed = [](int amount, int unit, int yield) {
    const auto start = Clock::now();
    const int unused = 0;
    waitpr_(&amount, &unit, &unused, &yield);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  EXPECT_LT(elapsed(3, 2, 1), 100);  // the yield flag returns at once
  EXPECT_LT(elapsed(3, 7, 0), 100);  // an unknown unit does nothing
  EXPECT_GE(elapsed(40, 1, 0), 40);
}

}  // namespace callerargs_test
