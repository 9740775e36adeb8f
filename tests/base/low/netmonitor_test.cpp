/*
 * Drives both ends of a progress link: the reporting task over an in-process stream pair, and the
 * monitor with child tasks that reach it through NCHOST and NCPORT. The calls depend on order: the
 * parameter file is created first, the monitor writes its address there, and then a task is
 * started and polled. Reports arrive through NCSPoll directly, or through NCSPollCB, which hands
 * them to the installed Collect callback. Each test body runs through IN_FRESH_PROCESS because the
 * link, the task name, the working directory and gAnswer and gSeen are process-wide.
 */
#include "base/low/netmonitor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/netlink.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/xdr.h"
#include "netlink_pair.h"
#include "testsupport.h"

namespace netmonitor_test {

namespace {

const std::string kChild = ZYQ_TEST_CHILD;

// A parameter file in a fresh folder holding the monitor's parameters.
void MakeParameterFile(const TempDir& dir) {
  // The folder changes before IMPCreate so that the parameter file does not land in the directory
  // the tests were started from.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  unsetenv("ZYQ_PRMPRM");
  IMPSetPRMFilename(nullptr);
  ASSERT_EQ(IMPCreate(), 1);
  ASSERT_EQ(IMPDefParm("MONITOR", "monitor mode", 'C', 0, 0, 0, "OFF"), 1);
  ASSERT_EQ(IMPDefParm("NCHOST", "monitor host", 'C', 0, 0, 0, ""), 1);
  // The tests use this as an array of two: the port first, then the process id.
  ASSERT_EQ(IMPDefParm("NCPORT", "monitor port and pid", 'N', -1, 0, 1e8, nullptr), 1);
}

std::string Monitor() {
  char mode[65] = "";
  IMPGetChar("MONITOR", mode, 64);
  return mode;
}

// Polls until a report arrives or some seconds pass.
bool PollFor(double* fraction, std::string* text) {
  // 500 rounds of 10 ms give a child about 5 seconds to start and report before the poll gives up.
  for (int i = 0; i < 500; i++) {
    char* t = nullptr;
    if (NCSPoll(fraction, &t)) {
      *text = t;
      return true;
    }
    usleep(10000);
  }
  return false;
}

// A report goes out whenever the whole percentage changes, and the first
// one always.
TEST(NetMonitor, TaskSendsEachWholePercentOnce) {
  IN_FRESH_PROCESS([] {
    NetPair pair;
    ASSERT_TRUE(pair.ok());
    std::strcpy(IMPInfo.taskName, "TASKNAME");
    EXPECT_EQ(NCCProgress(0.5, "before the link"), 1);  // no monitor: nothing
    NCCEstablishLink(pair.client);
    // Establishing the link sends a first message by itself: the process id travels in the
    // fraction field and the task name follows the <client_pid> mark in the text.
    Message hello = ReceiveReport(pair.server);
    EXPECT_EQ(hello.fraction, IMPGetPID());
    EXPECT_EQ(hello.text, "<client_pid>TASKNAME");

    // 0.501 and 0.509 are both 50 percent, so the second is dropped, while 0.999 counts as 99 and
    // still leaves 1.0 to be sent as 100. A null text arrives as an empty string.
    for (double f : {0.0, 0.501, 0.509, 0.999, 1.0}) EXPECT_EQ(NCCProgress(f, f == 0.0 ? nullptr : "step"), 1);
    std::vector<double> sent;
    while (NETPendingRead(pair.server, 200)) {
      Message m = ReceiveReport(pair.server);
      sent.push_back(m.fraction);
      EXPECT_EQ(m.text, m.fraction == 0.0 ? "" : "step");
    }
    EXPECT_EQ(sent, (std::vector<double>{0.0, 0.501, 0.999, 1.0}));
    pair.client = nullptr;  // the monitor link is the task's until exit
  });
}

// A real task started through the runtime finds the monitor through the
// parameter file; the report of 1.0 ends its link, a task that dies reads
// as finished.
TEST(NetMonitor, MonitorFollowsATaskThroughTheParameterFile) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    MakeParameterFile(dir);
    EXPECT_EQ(NCSSetupMonitor(), 0);
    EXPECT_EQ(Monitor(), "NET");
    char host[65] = "";
    IMPGetChar("NCHOST", host, 64);
    EXPECT_STREQ(host, "localhost");
    // Setup publishes its own port and process id here, which is what the child reads to connect.
    int address[2] = {};
    ASSERT_EQ(IMPGetNumeric("NCPORT", "I", address, 2), 2);
    EXPECT_GT(address[0], 0);
    EXPECT_EQ(address[1], IMPGetPID());

    int pid = 0;
    ASSERT_EQ(IMPRunTask(kChild.c_str(), "monitor 0.25 1.0", 0, nullptr, &pid), 1);
    double fraction = 0;
    std::string text;
    ASSERT_TRUE(PollFor(&fraction, &text));
    EXPECT_EQ(fraction, 0.25);
    EXPECT_EQ(text, "0.25");
    int known = 0;
    char name[244];
    ASSERT_EQ(NCSGetTaskInfo(&known, name), 1);
    EXPECT_EQ(known, pid);
    EXPECT_STREQ(name, "MONTASK");
    ASSERT_TRUE(PollFor(&fraction, &text));
    EXPECT_EQ(fraction, 1.0);
    // Leaves time for the child's exit to reach the monitor, so the next poll shows that a
    // finished task is not reported a second time.
    usleep(100000);
    char* t = nullptr;
    EXPECT_EQ(NCSPoll(&fraction, &t), 0);

    ASSERT_EQ(IMPRunTask(kChild.c_str(), "monitor 0.5 die", 0, nullptr, &pid), 1);
    ASSERT_TRUE(PollFor(&fraction, &text));
    EXPECT_EQ(fraction, 0.5);
    // The child dies after sending 0.5, so this 1.0 comes from the broken link and not from a
    // report, and the task is no longer known afterwards.
    ASSERT_TRUE(PollFor(&fraction, &text));
    EXPECT_EQ(fraction, 1.0);
    EXPECT_EQ(NCSGetTaskInfo(&known, name), 0);
    NCSCleanup();
    EXPECT_EQ(NCSPoll(&fraction, &t), 0);
  });
}

TEST(NetMonitor, TaskWithoutItsMonitorSwitchesMonitorOn) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    MakeParameterFile(dir);
    int port = 0, pid = 0;
    // Advertising and closing at once yields a real port number on which nobody listens any more,
    // so the child's connection attempt fails.
    FILE* gone = NETAdvertise("gone", &port, &pid);
    NETClose(gone);
    IMPPutChar("MONITOR", "NET");
    IMPPutChar("NCHOST", "localhost");
    const float address[2] = {static_cast<float>(port), 1};
    IMPPutReal("NCPORT", address, 2);
    IMPOpen(0);
    // Waiting for the child matters: it changes MONITOR in the shared parameter file, and the
    // check below reads the value it left.
    EXPECT_EQ(IMPRunTask(kChild.c_str(), "monitor 0.5", IMP_TASK_WAIT), 1);
    EXPECT_EQ(Monitor(), "ON");
  });
}

// Collect returns this to the poller: 1 lets the task go on, 0 asks for it to be stopped.
int gAnswer = 1;
std::vector<double> gSeen;
int Collect(double fraction, const char*, void*) {
  gSeen.push_back(fraction);
  return gAnswer;
}

// Asked to stop, the poller ends the task it started; a pid that a peer
// announced for some other process is left alone.
TEST(NetMonitor, PollerEndsOnlyItsOwnTasks) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    MakeParameterFile(dir);
    NCSSetupMonitor();
    NCSInstallPoller(Collect, nullptr);
    gAnswer = 0;

    int port[2] = {};
    ASSERT_EQ(IMPGetNumeric("NCPORT", "I", port, 2), 2);
    // This connection plays a task by hand: a process id and tagged name as the greeting, then a
    // fraction and a text as the report. The parent's id is a live process that this program did
    // not start.
    FILE* stranger = NETOpen("", port[0], 0);
    ASSERT_NE(stranger, nullptr);
    double parentPid = getppid();
    XDRSend(stranger, XDR_DOUBLE, 1, &parentPid);
    XDRSend(stranger, XDR_STRING, 0, "<client_pid>NOTMINE");
    double half = 0.5;
    XDRSend(stranger, XDR_DOUBLE, 1, &half);
    XDRSend(stranger, XDR_STRING, 0, "");
    TraceCapture trace(1);
    // The greeting does not reach Collect, so the first value seen is the 0.5 of the report.
    for (int i = 0; i < 100 && gSeen.empty(); i++) {
      usleep(10000);
      NCSPollCB(nullptr);
    }
    ASSERT_EQ(gSeen, std::vector<double>{0.5});
    EXPECT_NE(trace.text().find("is no task of this program"), std::string::npos);
    // Signal 0 delivers nothing and only tests that the parent still exists.
    EXPECT_EQ(kill(getppid(), 0), 0);
    NETClose(stranger);
    gAnswer = 1;
    for (int i = 0; i < 100 && gSeen.back() != 1.0; i++) {
      usleep(10000);
      NCSPollCB(nullptr);
    }
    ASSERT_EQ(gSeen.back(), 1.0);  // its link broke
    gAnswer = 0;

    int pid = 0;
    ASSERT_EQ(IMPRunTask(kChild.c_str(), "monitor 0.3 sleep", 0, nullptr, &pid), 1);
    gSeen.clear();
    // Here the answer 0 does end the task: the child would sleep after 0.3, so the closing 1.0
    // comes from its being killed.
    for (int i = 0; i < 500 && (gSeen.empty() || gSeen.back() != 1.0); i++) {
      usleep(10000);
      NCSPollCB(nullptr);
    }
    ASSERT_FALSE(gSeen.empty());
    EXPECT_EQ(gSeen.back(), 1.0);
    EXPECT_NE(std::find(gSeen.begin(), gSeen.end(), 0.3), gSeen.end());
    EXPECT_NE(trace.text().find("calling IMPKillTask(" + std::to_string(pid) + ")"), std::string::npos);
  });
}

}  // namespace

}  // namespace netmonitor_test
