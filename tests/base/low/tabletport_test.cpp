#include "base/low/tabletport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "pty_pair.h"
#include "testsupport.h"

namespace tabletport_test {

namespace {

// Closes whatever a test left open, so that each starts with both slots free.
struct TabletPortTest : ::testing::Test {
  void TearDown() override {
    for (int id = 1; id <= 2; id++) PCTabletClose(id);
  }
};

TEST_F(TabletPortTest, TwoPortsAtMostAndTimeOutsInTensOfMilliseconds) {
  PtyPair a, b, c;
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  int first = PCTabletOpen(a.path(), 9600, 3, 8, 1, 2.7);
  int second = PCTabletOpen(b.path(), 0, 0, 0, 0, -1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(PCTabletWaitMs(first), 20);
  EXPECT_EQ(PCTabletWaitMs(second), -1);
  EXPECT_EQ(PCTabletOpen(c.path(), 9600, 3, 8, 1, 0), -1);
  EXPECT_NE(PCTabletClose(first), 0);
  int again = PCTabletOpen(c.path(), 9600, 3, 8, 1, 0);
  EXPECT_EQ(again, 1);
  EXPECT_EQ(PCTabletWaitMs(again), 0);

  EXPECT_EQ(PCTabletOpen(c.path(), 14400, 3, 8, 1, 0), -1);  // not a rate
  EXPECT_EQ(PCTabletOpen("/nonexistent/tty", 9600, 3, 8, 1, 0), -1);
}

TEST_F(TabletPortTest, UnknownIdsAreTracedAndGiveZero) {
  TraceCapture trace(1);
  char buffer[4];
  for (int id : {0, 3, -1}) {
    EXPECT_EQ(PCTabletClose(id), 0);
    EXPECT_EQ(PCTabletWrite(id, 1, "x"), 0);
    EXPECT_EQ(PCTabletFlush(id), 0);
    EXPECT_EQ(PCTabletRead(id, 4, buffer), 0);
    EXPECT_EQ(PCTabletReadRaw(id, 4, buffer), 0);
  }
  EXPECT_NE(trace.text().find("ERROR TableWriteNT with nTabletId < 0 || nTabletId >= nTABLETMAX"), std::string::npos);
  trace.clear();
  EXPECT_EQ(PCTabletRead(2, 4, buffer), 0);  // not open
  EXPECT_NE(trace.text().find("ERROR TableReadNT  with sTable[nTabletId].bInUse FALSE"), std::string::npos);
}

TEST_F(TabletPortTest, BytesMoveAndRecordsComeWhole) {
  PtyPair line;
  ASSERT_TRUE(line.ok());
  int id = PCTabletOpen(line.path(), 9600, 3, 8, 1, 1.0);
  ASSERT_EQ(id, 1);
  EXPECT_EQ(PCTabletWrite(id, 3, "ab\r"), 3);
  EXPECT_EQ(line.Receive(3), "ab\r");

  char buffer[16] = {};
  EXPECT_EQ(PCTabletReadRaw(id, 8, buffer), 0);
  line.Send("xyz");
  EXPECT_EQ(PCTabletReadRaw(id, 8, buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "xyz");

  // A tablet in stream mode sends records all the time. The read discards
  // what waits and then needs input within a few milliseconds; a busy
  // machine may keep the device thread away that long, hence the attempts.
  std::string burst;
  for (int i = 0; i < 20; i++) burst += "12345678\r";
  std::atomic<bool> stop{false};
  std::thread device([&] {
    while (!stop) {
      line.Stream(burst);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  char record[9] = {};
  int got = 0;
  for (int attempt = 0; attempt < 100 && got == 0; attempt++) got = PCTabletRead(id, 8, record);
  stop = true;
  device.join();
  EXPECT_EQ(got, 8);
  EXPECT_STREQ(record, "12345678");

  // Silence before a whole record: nothing that could pass for a point.
  std::memcpy(record, "leftover", 8);
  EXPECT_EQ(PCTabletRead(id, 8, record), 0);
  EXPECT_EQ(std::string(record, 8), std::string(8, '\0'));
}

// The write of a full line gives up after the port's wait.
TEST_F(TabletPortTest, WriteWaitsForTheLineAtMostTheTimeOut) {
  PtyPair line;
  ASSERT_TRUE(line.ok());
  int id = PCTabletOpen(line.path(), 9600, 3, 8, 1, 2.7);
  ASSERT_EQ(id, 1);
  std::string block(4096, 'w');
  std::chrono::steady_clock::duration last{};
  int written = 0;
  for (int i = 0; i < 1024; i++) {
    auto start = std::chrono::steady_clock::now();
    written = PCTabletWrite(id, static_cast<int>(block.size()), block.data());
    last = std::chrono::steady_clock::now() - start;
    if (written < static_cast<int>(block.size())) break;
  }
  EXPECT_LT(written, static_cast<int>(block.size()));
  EXPECT_GE(last, std::chrono::milliseconds(18));
  EXPECT_LT(last, std::chrono::milliseconds(1000));
}

TEST_F(TabletPortTest, CallableOpenTakesOnlyTheFirstFourSerialPorts) {
  int baud = 9600, parity = 3, data = 8, stop = 1;
  double timeout = 0;
  for (const char* name : {"COM5    ", "LPT1    ", "COMX    ", "        "}) {
    int id = 7;
    EXPECT_EQ(tblope_(&id, name, &baud, &parity, &data, &stop, &timeout), 0) << name;
    EXPECT_EQ(id, -1) << name;
  }
}

}  // namespace

}  // namespace tabletport_test
