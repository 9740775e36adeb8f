#include "base/low/progress.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/low/console.h"
#include "base/low/impexit.h"
#include "base/low/impinfo.h"
#include "base/low/netmonitor.h"
#include "console_pty.h"
#include "netlink_pair.h"
#include "testsupport.h"

namespace progress_test {

namespace {

struct Call {
  double fraction;
  std::string message;
  bool hasMessage;
  void* data;
};
std::vector<Call> gCalls;
int gAnswer = 1;

int Record(double fraction, const char* message, void* data) {
  gCalls.push_back({fraction, message ? message : "", message != nullptr, data});
  return gAnswer;
}

// The counter redraws its line in place: a cursor-up before every line but
// the first, none when the fraction is negative, nothing when neither the
// whole percentage nor the message changed.
TEST(ProgressCounter, RedrawsOneLineOnTheTerminal) {
  IN_FRESH_PROCESS([] {
    std::strcpy(IMPInfo.taskName, "TASK");
    IMPInfo.monitorMode = 1;
    IMPInfo.terminalKind = 2;
    ConsolePty out(1);
    ASSERT_TRUE(out.ok());
    struct Case {
      double fraction;
      const char* message;
      std::string shown;
    } cases[] = {
        {0.5, "Copying", "(TASK     50%) - Copying\n"},          {0.501, "Copying", ""},
        {0.51, "Copying", "\033[1A(TASK     51%) - Copying\n"},  {0.512, "COPYING", ""},  // case is ignored
        {0.515, "Reading", "\033[1A(TASK     51%) - Reading\n"}, {1.7, "Reading", "\033[1A(TASK    100%) - Reading\n"},
        {-0.2, "Reading", "(TASK      0%) - Reading\n"},         {0.3, nullptr, "\033[1A(TASK     30%)\n"},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(IMPTermProgressCounter(c.fraction, c.message, 0), 1);
      EXPECT_EQ(out.Shown(), c.shown) << c.fraction;
    }
  });
}

// Output that is no terminal gets the lines without screen control; with
// the monitor off the message goes to the trace only.
TEST(ProgressCounter, PlainOutputAndMonitorOff) {
  IN_FRESH_PROCESS([] {
    std::strcpy(IMPInfo.taskName, "TASK");
    IMPInfo.monitorMode = 1;
    testing::internal::CaptureStdout();
    IMPTermProgressCounter(0.1, "a", 0);
    IMPCounter(0.2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(TASK     10%) - a\n(TASK     20%)\n");

    IMPInfo.monitorMode = 0;
    TraceCapture trace(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(IMPTermProgressCounter(0.9, "to the trace", 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(trace.text(), "to the trace\n");
  });
}

// In network mode the counter, and the entry point for other languages,
// report to the task's monitor.
TEST(ProgressCounter, NetworkModeReportsToTheMonitor) {
  IN_FRESH_PROCESS([] {
    NetPair pair;
    ASSERT_TRUE(pair.ok());
    std::strcpy(IMPInfo.taskName, "TASK");
    NCCEstablishLink(pair.client);
    ReceiveReport(pair.server);  // the task's pid and name
    IMPInfo.monitorMode = 2112;
    EXPECT_EQ(IMPTermProgressCounter(0.25, "Resampling", 0), 1);
    Message r = ReceiveReport(pair.server);
    EXPECT_DOUBLE_EQ(r.fraction, 0.25);
    EXPECT_EQ(r.text, "Resampling");
    float half = 0.5f;
    EXPECT_EQ(ncccnt_(&half), 1);
    r = ReceiveReport(pair.server);
    EXPECT_DOUBLE_EQ(r.fraction, 0.5);
    EXPECT_EQ(r.text, "");
  });
}

TEST(ProgressCounter, CumulativeRecordMapsOntoASlice) {
  int data = 0;
  void* record = IMPCreateCumulativeProgress(0.5, 0.5, Record, &data);
  ASSERT_NE(record, nullptr);
  struct Case {
    double in, out;
  } cases[] = {{0.5, 0.75}, {1.2, 1.01}, {0, 0.5}, {-1, -1}};
  gAnswer = 0;
  for (const auto& c : cases) {
    gCalls.clear();
    EXPECT_EQ(IMPCumulativeProgress(c.in, "m", record), 0) << c.in;  // the outer answer
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_DOUBLE_EQ(gCalls[0].fraction, c.out) << c.in;
    EXPECT_EQ(gCalls[0].message, "m");
    EXPECT_EQ(gCalls[0].data, &data);
  }
  gAnswer = 1;
  std::free(record);

  // The process-wide form.
  static double seen = -1;
  IMPSetCumulativeParms(0.2, 0.5, [](double f) { seen = f; });
  IMPCumulativeCounter(0.6);
  EXPECT_DOUBLE_EQ(seen, 0.5);
}

TEST(ProgressCounter, NestedLevels) {
  int data = 0;
  gCalls.clear();
  CumuCounterInit(Record, &data);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].fraction, -1);
  EXPECT_FALSE(gCalls[0].hasMessage);
  EXPECT_EQ(gCalls[0].data, &data);

  CumuCounterSetRange(0.2, 0.5);  // moves to level 2
  CumuCounterProgress(0.5);
  EXPECT_DOUBLE_EQ(gCalls.back().fraction, 0.45);
  EXPECT_EQ(CumuCounterNewLevel(), 3);
  CumuCounterSetRange(0.5, 0.5);
  CumuCounterProgress(0);
  EXPECT_DOUBLE_EQ(gCalls.back().fraction, 0.45);
  CumuCounterProgress(1.0);
  EXPECT_DOUBLE_EQ(gCalls.back().fraction, 0.7);
  CumuCounterProgress(7);  // clamped
  EXPECT_DOUBLE_EQ(gCalls.back().fraction, 0.7);
  EXPECT_EQ(CumuCounterExitLevel(), 2);
  CumuCounterProgress(0.0);
  EXPECT_DOUBLE_EQ(gCalls.back().fraction, 0.2);

  // A range never reaches past the level above.
  CumuCounterSetRange(0.8, 0.9);
  CumuCounterProgress(0.5);
  EXPECT_DOUBLE_EQ(gCalls.back().fraction, 0.9);

  for (int i = 0; i < 12; ++i) CumuCounterNewLevel();
  EXPECT_EQ(CumuCounterNewLevel(), 10);
  for (int i = 0; i < 12; ++i) CumuCounterExitLevel();
  EXPECT_EQ(CumuCounterExitLevel(), 1);

  // Messages: cut to 63 characters, a shorter one padded to the longest.
  CumuCounterSetMessage(std::string(80, 'x').c_str());
  CumuCounterProgress(0);
  EXPECT_EQ(gCalls.back().message, std::string(63, 'x'));
  CumuCounterSetMessage("short");
  CumuCounterProgress(0);
  EXPECT_EQ(gCalls.back().message, "short" + std::string(58, ' '));
}

TEST(ProgressCounter, GateIgnoresAStopAndTracesItOnce) {
  TraceCapture trace(1);
  int data = 0;
  gCalls.clear();
  gAnswer = 0;
  IMPGatedProgressFunc gated = IMPProgressCounterGate(Record, "Copying", &data);
  EXPECT_EQ(gated(0.1), 1);
  EXPECT_EQ(gated(0.2), 1);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_DOUBLE_EQ(gCalls[1].fraction, 0.2);
  EXPECT_EQ(gCalls[1].message, "Copying");
  EXPECT_EQ(gCalls[1].data, &data);
  const std::string once = "<IMPTermProgressViaCounter: Terminate requested & ignored>\n";
  EXPECT_EQ(trace.text(), once);
  gated = IMPProgressCounterGate(Record, nullptr, &data);  // re-armed
  gated(0.3);
  EXPECT_FALSE(gCalls.back().hasMessage);
  EXPECT_EQ(trace.text(), once + once);
  gAnswer = 1;
}

// Keys are read one at a time without echo, and the terminal is put back.
TEST(AsyncKeys, ReadsAKeyWithoutEchoAndRestoresTheTerminal) {
  IN_FRESH_PROCESS([] {
    ConsolePty in(0);
    ASSERT_TRUE(in.ok());
    termios before;
    tcgetattr(in.terminal(), &before);
    before.c_lflag |= ECHO | ICANON;  // a terminal as the user has it
    tcsetattr(in.terminal(), TCSANOW, &before);
    EXPECT_EQ(IMPAsyncGetChar(), 0);  // nothing typed: at once
    EXPECT_EQ(IMPRegisteredForExit(IMPAsyncDisable), 1);
    in.Type("k");
    int key = 0;
    for (int i = 0; i < 200 && !key; ++i) {
      key = IMPAsyncGetChar();
      if (!key) usleep(5000);
    }
    EXPECT_EQ(key, 'k');
    EXPECT_EQ(in.Shown(), "");  // not echoed
    IMPAsyncDisable();
    termios after;
    tcgetattr(in.terminal(), &after);
    EXPECT_EQ(after.c_lflag & (ECHO | ICANON), before.c_lflag & (ECHO | ICANON));
  });
}

// Standard input that is no terminal holds data, not keys.
TEST(AsyncKeys, NoKeysFromAPipe) {
  IN_FRESH_PROCESS([] {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "q", 1), 1);
    dup2(fds[0], 0);
    int unit = 0, key = 0, flag = 1;
    inasyc_(&unit, &key, &flag);
    EXPECT_EQ(flag, 0);
    char c = 0;
    EXPECT_EQ(read(0, &c, 1), 1);  // still there for the task
  });
}

}  // namespace

}  // namespace progress_test
