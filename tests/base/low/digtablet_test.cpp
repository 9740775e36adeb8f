/*
 * Sends input events through a pipe to the pen layer and checks the packets that DIGWintabTablet
 * makes of them. RecordedPen redirects the pen layer for one test and puts it back afterwards; its
 * helpers write the events. ReadAll then collects the packets, so a test writes a batch first and
 * looks at the outcome as a whole.
 */
#include "base/low/digtablet.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/pen/pen.h"
#include "testsupport.h"

namespace digtablet_test {

namespace {

// Recorded pen events fed to the pen layer through a pipe, in place of a
// device; without it the pen layer looks in an empty folder.
struct RecordedPen {
  TempDir none;
  int fds[2] = {-1, -1};
  explicit RecordedPen(bool present) {
    PLTPenSearchIn(none.path().c_str());
    if (present && pipe(fds) == 0) PLTPenUseEvents(fds[0], "Recorded pen");
    DIGWintabTablet::RegisterLibrary();
  }
  ~RecordedPen() {
    // The pen layer is told to let go of the descriptor before it is closed below.
    PLTPenUseEvents(-1, nullptr);
    PLTPenSearchIn(nullptr);
    // Entries still at -1 were never opened, as when no pen was asked for.
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  void Event(int type, int code, int value) {
    input_event e{};
    e.type = static_cast<__u16>(type);
    e.code = static_cast<__u16>(code);
    e.value = value;
    ASSERT_EQ(write(fds[1], &e, sizeof e), static_cast<ssize_t>(sizeof e));
  }
  // A SYN_REPORT closes a group of changes, so the x and y sent before it form one position.
  void Report() { Event(EV_SYN, SYN_REPORT, 0); }
  void Button(int code, int down) {
    Event(EV_KEY, code, down);
    Report();
  }
  void MoveTo(int x, int y) {
    Event(EV_ABS, ABS_X, x);
    Event(EV_ABS, ABS_Y, y);
    Report();
  }
};

// Relies on Read returning 0, rather than waiting, once no packet is left.
std::vector<DIGPacket> ReadAll(DIGTablet& tablet) {
  std::vector<DIGPacket> packets;
  DIGPacket p;
  while (tablet.Read(&p)) packets.push_back(p);
  return packets;
}

TEST(SystemTablet, WithoutAPenNothingOpens) {
  RecordedPen pen(false);
  EXPECT_EQ(DIGWintabTablet::AsAWintabDriver(), 0);
  DIGWintabTablet tablet(nullptr);
  EXPECT_EQ(tablet.Open(), 0);
  EXPECT_EQ(tablet.IsOpened(), 0);
  EXPECT_EQ(tablet.GetName(), nullptr);
  DIGPacket p;
  EXPECT_EQ(tablet.Read(&p), 0);
}

TEST(SystemTablet, PointModeReportsPressesAndStreamModePressesAndReleases) {
  RecordedPen pen(true);
  ASSERT_NE(DIGWintabTablet::AsAWintabDriver(), 0);
  DIGWintabTablet tablet(nullptr);
  EXPECT_EQ(tablet.GetType(), DIG_SYSTEM_TABLET);
  EXPECT_STREQ(tablet.GetName(), "Recorded pen");
  tablet.SetMode(DIG_POINT_MODE);
  ASSERT_EQ(tablet.Open(), 1);

  pen.MoveTo(100, 200);
  pen.Button(BTN_TOUCH, 1);
  pen.Button(BTN_TOUCH, 0);
  std::vector<DIGPacket> got = ReadAll(tablet);
  // Three reports give one packet: the move only updates the position and the release is dropped.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].event, DIG_EVENT_POINT);
  EXPECT_EQ(got[0].button, 1);  // the tip, counted from one
  EXPECT_EQ(got[0].x, 100);
  EXPECT_EQ(got[0].y, 200);

  tablet.SetMode(DIG_STREAM_MODE);
  pen.MoveTo(5, 6);
  pen.Button(BTN_STYLUS, 1);
  pen.Button(BTN_STYLUS, 0);
  got = ReadAll(tablet);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].event, DIG_EVENT_MOVE);
  EXPECT_EQ(got[1].event, DIG_EVENT_PRESS);
  EXPECT_EQ(got[1].button, 2);
  EXPECT_EQ(got[2].event, DIG_EVENT_RELEASE);
  EXPECT_EQ(got[2].button, 2);
  // A button event has no coordinates of its own, so the packet carries those of the last move.
  EXPECT_EQ(got[2].x, 5);

  pen.Button(BTN_TOUCH, 1);
  // The press just written must be gone after the flush.
  tablet.FlushQueue();
  EXPECT_TRUE(ReadAll(tablet).empty());
  EXPECT_EQ(tablet.Close(), 1);
  EXPECT_EQ(tablet.IsOpened(), 0);
}

}  // namespace

}  // namespace digtablet_test
