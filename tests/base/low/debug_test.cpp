/*
 * Checks trace levels, the formatter and the timing monitor. The trace tests install Capture,
 * which appends each text to gTraces, and compare the resulting list. The fixture saves and
 * restores the global DebugMode and removes the handler, so one case does not affect the next.
 */
#include "base/low/debug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/stringlist.h"

namespace debug_test {

namespace {

std::vector<std::string> gTraces;
void Capture(const char* text) { gTraces.push_back(text); }

class DebugTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTraces.clear();
    saved_ = DebugMode;
    InstallDebugHandler(Capture);
  }
  void TearDown() override {
    InstallDebugHandler(nullptr);
    DebugMode = saved_;
  }
  int saved_ = 0;
};

TEST_F(DebugTraceTest, LevelsGateDebugAndDebugOver) {
  struct Case {
    int mode;
    bool debug, over0, over1;
  };
  // Debug passes at any non-zero mode, DebugOver(n) only when the mode is greater than n. Mode 1
  // therefore lets level 0 through but not level 1, and mode -1 enables Debug alone.
  const Case cases[] = {
      {0, false, false, false},
      {1, true, true, false},
      {2, true, true, true},
      {-1, true, false, false},
  };
  for (const Case& c : cases) {
    gTraces.clear();
    DebugMode = c.mode;
    Debug("d");
    DebugOver(0, "o0");
    DebugOver(1, "o1");
    std::vector<std::string> want;
    if (c.debug) want.push_back("d");
    if (c.over0) want.push_back("o0");
    if (c.over1) want.push_back("o1");
    EXPECT_EQ(gTraces, want) << "mode " << c.mode;
  }
}

TEST_F(DebugTraceTest, OnOffRestore) {
  DebugMode = 5;
  EXPECT_EQ(DebugOFF(), 5);
  EXPECT_EQ(DebugMode, 0);
  EXPECT_EQ(DebugRESTORE(), 1);  // the on state, not the former level
  DebugMode = 0;
  EXPECT_EQ(DebugON(), 0);
  EXPECT_EQ(DebugMode, 1);
  EXPECT_EQ(DebugRESTORE(), 0);
}

TEST_F(DebugTraceTest, PercentSignReachesStandardOutputIntact) {
  InstallDebugHandler(nullptr);
  DebugMode = 1;
  testing::internal::CaptureStdout();
  // The percent sign arrives as an argument; using the finished text as a format again would
  // damage it.
  Debug("%s", "100% done");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% done");
}

TEST(HSPrintfTest, FormatsWholeLongArguments) {
  std::string big(20000, 'q');
  // The last argument is 2 to the power 40, which would lose its value if it were read as 32 bits.
  char* s = HSPrintf("<%s|%d|%5.2f|%%|%lld>", big.c_str(), -7, 2.5, 1LL << 40);
  EXPECT_EQ(std::string(s), "<" + big + "|-7| 2.50|%|1099511627776>");
  std::free(s);
}

TEST(HSPrintfDeathTest, UnknownConversionIsError999) {
  EXPECT_EXIT(
      {
        const char* fmt = "%y";
        HSPrintf(fmt, 1);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST(PerformanceMonitorTest, CountsUnbalancedCallsAndAverages) {
  PMInitialize(1);
  // An end without a start is counted as an error and still enters the action in the list read
  // below.
  PMEndTiming("never");
  EXPECT_EQ(PMGetErrors("never"), 1);
  PMStartProcess();
  PMStartTiming("step");
  // The second start comes while the first is still running, which is the one error expected.
  PMStartTiming("step");
  EXPECT_EQ(PMGetErrors("step"), 1);
  EXPECT_EQ(PMGetAverageActionTime("step"), 0.0);  // no completed process run yet
  PMEndTiming("step");
  PMEndProcess();
  EXPECT_GE(PMGetAverageActionTime("step"), 0.0);
  StringList actions = PMGetActions();
  ASSERT_EQ(CountStringList(actions), 3);
  EXPECT_STREQ(actions[0], "step");  // newest first
  EXPECT_STREQ(actions[2], "never");
  DestroyStringList(actions);
  PMInitialize(0);
}

}  // namespace

}  // namespace debug_test
