// Gould LIPS headers written here in both byte orders, the refusals, and created files read back by their bytes.
#include "base/gdbfrmts/lips/lips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace lips_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Builds one 512-byte header block, zero except for the bytes set here. Bytes 2 to 5 are two
// 16-bit sizes, lines first and then samples per line. Byte 8 says how to read them: 0 for high
// byte first, 1 for low byte first.
std::string Header(uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t bits, uint8_t order) {
  std::string s(512, '\0');
  s[0] = 'D';
  s[1] = 'I';
  s[2] = static_cast<char>(b2);
  s[3] = static_cast<char>(b3);
  s[4] = static_cast<char>(b4);
  s[5] = static_cast<char>(b5);
  s[6] = static_cast<char>(bits);
  s[8] = static_cast<char>(order);
  return s;
}

class LipsDriver : public ::testing::Test {
 protected:
  void SetUp() override { LIPRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(LipsDriver, HeaderByteOrders) {
  struct Case {
    const char* name;
    std::string header;
    // In the first case 01 00 reads high byte first as 256 lines. In the second it reads low byte
    // first as 1 line, and 0c 00 gives 12 samples, which at 24 bits (3 channels) makes 4 pixels.
    int pixels, lines, channels;
  } cases[] = {
      {"big-endian", Header(0x01, 0x00, 0x00, 0x04, 8, 0), 4, 256, 1},
      {"little-endian", Header(0x01, 0x00, 0x0c, 0x00, 24, 1), 4, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The body of 3072 bytes covers either case, which need 1024 and 12, so neither file can be
    // refused as too short.
    const std::string path = Write("image.lip", c.header + std::string(4 * 3 * 256, '\x05'));
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(LIPTestOpen(probe), 1);
    GDBTestInfoDestroy(probe);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(fp2type(fp), LIP_FORMAT);
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, c.pixels);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(channels, c.channels);
    GDBClose(fp);
  }
  const std::string wide = Write("wide.lip", Header(1, 0, 8, 0, 64, 1) + std::string(8, '\0'));
  EXPECT_EQ(LIPOpen(wide.c_str(), "r"), nullptr);
  EXPECT_NE(ErrText().find("64 bit complex LIPS files not supported"), std::string::npos) << ErrText();
  // At 600 bytes the file is longer than a header, so what it lacks is the DI mark and not length.
  const std::string other = Write("other.lip", std::string(600, 'x'));
  EXPECT_EQ(LIPOpen(other.c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 19);
  EXPECT_EQ(LIPOpen(other.c_str(), "w"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
}

TEST_F(LipsDriver, CreatedFilesHoldTheirHeaderAndPixels) {
  // The offset of the marker byte depends on the channel count: byte 11 for one channel, byte 10
  // for three.
  struct Case {
    int pixels, channels, bitsByte, markerAt;
  } cases[] = {{10, 1, 8, 11}, {100, 3, 24, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    const std::string path = dir_.file("made" + std::to_string(c.channels) + ".lip");
    FILE* fp = GDBCreate(LIP_FORMAT, path.c_str(), c.pixels, 10, c.channels, 1, "");
    ASSERT_NE(fp, nullptr) << ErrText();
    const int one = 1;
    uint8_t v = 77;
    GDBByteChanIO(fp, 1, 0, 0, 1, 1, &v, 1, 1, 1, &one);
    // The file must be closed before its bytes are read from disk, or buffered data could be
    // missing.
    GDBClose(fp);
    const std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 512u);
    // Low byte first: 100 pixels of 3 channels give 300, stored as 44 and 1, and 44 + 256 is 300.
    // The casts keep a byte of 128 or more from turning negative where char is signed.
    const int perLine = static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8;
    EXPECT_EQ(perLine, c.pixels * c.channels);
    EXPECT_EQ(static_cast<uint8_t>(bytes[6]), c.bitsByte);
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(bytes[c.markerAt], c.channels == 3 ? 2 : 1);
    EXPECT_EQ(static_cast<uint8_t>(bytes[512]), 77);
    fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    uint8_t back = 0;
    GDBByteChanIO(fp, 0, 0, 0, 1, 1, &back, 1, 1, 1, &one);
    EXPECT_EQ(back, 77);
    GDBClose(fp);
  }
  EXPECT_EQ(LIPCreate(dir_.file("two.lip").c_str(), 4, 4, 2, 1, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 19);
  // 30000 pixels of 3 channels need 90000 samples per line, more than the 65535 that the two-byte
  // field can hold.
  EXPECT_EQ(LIPCreate(dir_.file("huge.lip").c_str(), 30000, 4, 3, 1, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 11);
}

}  // namespace

}  // namespace lips_test
