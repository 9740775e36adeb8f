#include "base/low/serialport.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "platform/serial/serial.h"
#include "pty_pair.h"
#include "testsupport.h"

namespace serialport_test {

namespace {

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) n++;
    closedir(d);
  }
  return n;
}

TEST(SerialPort, CharactersMoveBothWaysAndReadsNeverWait) {
  PtyPair line;
  ASSERT_TRUE(line.ok());
  SIO* port = SIOOpen(line.path(), "rw", 9600, 0, 8, 1);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(fp2type(port), 94);
  EXPECT_STREQ(fp2filename(port), line.path());

  char c = 'x';
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SIOGetChar(port, &c), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));

  // Null bytes and line ends pass unchanged both ways.
  line.Send(std::string("a\0\r\n", 4));
  std::string got;
  while (SIOGetChar(port, &c)) got += c;
  EXPECT_EQ(got, std::string("a\0\r\n", 4));
  for (char out : std::string("\r\n\0z", 4)) EXPECT_EQ(SIOPutChar(port, out), 1);
  EXPECT_EQ(line.Receive(4), std::string("\r\n\0z", 4));

  EXPECT_EQ(SIOClose(port), 1);
  EXPECT_FALSE(fpValidate(port));
}

// Only "rw" opens for writing; the table's write flag follows "w" or "+".
TEST(SerialPort, ModeTextDecidesAccessAndWriteFlag) {
  PtyPair line;
  ASSERT_TRUE(line.ok());
  struct Case {
    const char* mode;
    bool writes;
    bool flagged;
  } cases[] = {{"rw", true, true},  {"r", false, false}, {"w", false, true},
               {"r+", false, true}, {"wr", false, true}, {"RW", false, false}};
  for (const Case& c : cases) {
    SIO* port = SIOOpen(line.path(), c.mode, 4800, 2, 7, 2);
    ASSERT_NE(port, nullptr) << c.mode;
    EXPECT_EQ(fpTestFlag(port, FPF_WRITE) != 0, c.flagged) << c.mode;
    EXPECT_EQ(SIOPutChar(port, 'q'), c.writes ? 1 : 0) << c.mode;
    if (c.writes) {
      EXPECT_EQ(line.Receive(1), "q");
    }
    SIOClose(port);
  }
}

TEST(SerialPort, BadSettingsCloseTheDeviceAndNameIt) {
  PtyPair line;
  ASSERT_TRUE(line.ok());
  struct Case {
    int baud, parity, data, stop;
  } cases[] = {{14400, 0, 8, 1}, {0, 0, 8, 1},    {9600, 3, 8, 1}, {9600, -1, 8, 1},
               {9600, 0, 9, 1},  {9600, 0, 6, 1}, {9600, 0, 8, 0}, {9600, 0, 8, 3}};
  int before = OpenDescriptors();
  for (const Case& c : cases) {
    EXPECT_EQ(SIOOpen(line.path(), "rw", c.baud, c.parity, c.data, c.stop), nullptr) << c.baud << c.parity;
    EXPECT_EQ(imp_errno, 11);
    EXPECT_EQ(imp_errtype, IMP_ERROR);
    std::string expected = std::string("Error configuring the I/O channel for device ") + line.path();
    EXPECT_NE(std::strstr(imp_errstring, expected.c_str()), nullptr) << imp_errstring;
  }
  EXPECT_EQ(OpenDescriptors(), before);
  for (const Case& c : {Case{300, 1, 7, 2}, Case{38400, 0, 8, 1}}) {
    SIO* port = SIOOpen(line.path(), "rw", c.baud, c.parity, c.data, c.stop);
    EXPECT_NE(port, nullptr) << c.baud;
    SIOClose(port);
  }
}

TEST(SerialPort, DeviceThatCannotBeOpenedIsNamed) {
  TempDir dir;
  std::string plain = dir.file("notaline");
  WriteFile(plain, "x");
  for (const std::string& name : {dir.file("missing"), plain}) {
    EXPECT_EQ(SIOOpen(name.c_str(), "rw", 9600, 0, 8, 1), nullptr);
    EXPECT_EQ(imp_errno, 11);
    EXPECT_NE(std::strstr(imp_errstring, ("Error opening device " + name).c_str()), nullptr) << imp_errstring;
  }
}

TEST(SerialPort, DeviceNamesMapToHostPaths) {
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {{"COM1", "/dev/ttyS0"},           {"com4", "/dev/ttyS3"}, {"COM12", "/dev/ttyS11"},
               {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"COM0", "COM0"},       {"COM1:", "COM1:"}};
  for (const Case& c : cases) {
    char path[64];
    ASSERT_EQ(PLTSerialDevicePath(c.name, path, sizeof path), 1);
    EXPECT_STREQ(path, c.path) << c.name;
  }
  char small[4];
  EXPECT_EQ(PLTSerialDevicePath("COM1", small, sizeof small), 0);
}

// The device never reads, so the line fills up; the character that no
// longer fits is given up after about 50 milliseconds.
TEST(SerialPort, WriteThatCannotGoOutGivesUpAfterFiftyMilliseconds) {
  PtyPair line;
  ASSERT_TRUE(line.ok());
  SIO* port = SIOOpen(line.path(), "rw", 38400, 0, 8, 1);
  ASSERT_NE(port, nullptr);
  int sent = 0;
  std::chrono::steady_clock::duration failedAfter{};
  for (; sent < 1 << 22; sent++) {
    auto start = std::chrono::steady_clock::now();
    if (!SIOPutChar(port, 'f')) {
      failedAfter = std::chrono::steady_clock::now() - start;
      break;
    }
  }
  EXPECT_LT(sent, 1 << 22);
  EXPECT_GE(failedAfter, std::chrono::milliseconds(45));
  EXPECT_LT(failedAfter, std::chrono::milliseconds(1000));
  SIOClose(port);
}

}  // namespace

}  // namespace serialport_test
