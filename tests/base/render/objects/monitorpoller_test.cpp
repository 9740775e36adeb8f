/*
 * Starts a progress monitor in a fresh process, connects to its port as a working task would, and
 * checks that turning the dispatcher is enough to bring the task's fraction to the installed
 * callback.
 */
#include "base/render/objects/monitorpoller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/netlink.h"
#include "base/low/netmonitor.h"
#include "base/low/prmfile.h"
#include "base/low/xdr.h"
#include "base/xom/dispatcher.h"
#include "testsupport.h"

namespace monitorpoller_test {

namespace {

std::vector<double> gSeen;
int Keep(double fraction, const char*, void*) {
  gSeen.push_back(fraction);
  return 1;
}

// With a dispatcher, the poller object polls by itself every half second.
TEST(MonitorPoller, PollsFromTheDispatcherRounds) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    unsetenv("ZYQ_PRMPRM");
    IMPSetPRMFilename(nullptr);
    ASSERT_EQ(IMPCreate(), 1);
    IMPDefParm("MONITOR", "", 'C', 0, 0, 0, "OFF");
    IMPDefParm("NCHOST", "", 'C', 0, 0, 0, "");
    IMPDefParm("NCPORT", "", 'N', -1, 0, 1e8, nullptr);
    XOMDispatcher dispatcher;
    NCSSetupMonitor();
    int address[2] = {};
    // Asked for only after NCSSetupMonitor, since the first number is the port the task connects
    // to below.
    ASSERT_EQ(IMPGetNumeric("NCPORT", "I", address, 2), 2);
    NCSInstallPoller(Keep, nullptr);

    FILE* task = NETOpen("", address[0], 0);
    ASSERT_NE(task, nullptr);
    double value = 0.4;
    XDRSend(task, XDR_DOUBLE, 1, &value);
    XDRSend(task, XDR_STRING, 0, "working");
    // At 10 ms a round, 300 rounds leave the half-second poll about three seconds; the loop stops
    // at the first value seen.
    for (int i = 0; i < 300 && gSeen.empty(); i++) {
      dispatcher.Dispatch(EvAllButLowest);
      usleep(10000);
    }
    EXPECT_EQ(gSeen, std::vector<double>{0.4});
    NETClose(task);
  });
}

}  // namespace

}  // namespace monitorpoller_test
