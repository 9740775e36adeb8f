// ELAS rasters: files that GDAL writes read as their source, and headers
// written byte by byte for the layout, georeferencing and refusals.
#include "base/gdbfrmts/elas/elas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace elas_test {

namespace {

// A null message pointer becomes an empty string, because building a std::string from null is
// undefined and the searches below need a real one.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Overwrites four bytes in place, so the string must already reach at + 4. The shift starts at 24:
// 1024, which is 0x00000400, lands as 00 00 04 00 whatever the host's byte order.
void PutBig(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * (3 - i)));
}
// Copies the float's bits into an integer and lets PutBig order them, so 30.0f (0x41F00000) is
// stored as 41 F0 00 00.
void PutBigReal(std::string& s, size_t at, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutBig(s, at, bits);
}

// A header and its records, written most significant byte first.
struct Elas {
  // The defaults form a valid image that a test then spoils in one place. Bounds are inclusive, so
  // elements 1 to 8 are eight samples, and one channel of one-byte samples fills the 8-byte record
  // exactly.
  int bytesPerRecord = 8, firstLine = 1, lastLine = 2, firstElement = 1, lastElement = 8, channels = 1;
  int code = 1, bytes = 1;
  float pixelHeight = 30, pixelWidth = 20;
  std::string comment = "Band of a test";
  // The length is only the value written in the first word. Header() builds 1024 bytes whatever it
  // says, so a test can declare a false length without moving anything else.
  int headerLength = 1024, check = 4321;

  std::string Header() const {
    std::string s(1024, '\0');
    PutBig(s, 0, static_cast<uint32_t>(headerLength));
    PutBig(s, 4, static_cast<uint32_t>(bytesPerRecord));
    PutBig(s, 8, static_cast<uint32_t>(firstLine));
    PutBig(s, 12, static_cast<uint32_t>(lastLine));
    PutBig(s, 16, static_cast<uint32_t>(firstElement));
    PutBig(s, 20, static_cast<uint32_t>(lastElement));
    PutBig(s, 24, static_cast<uint32_t>(channels));
    PutBig(s, 28, static_cast<uint32_t>(check));
    PutBigReal(s, 48, pixelHeight);
    PutBigReal(s, 52, pixelWidth);
    // The type code sits above the two lowest bits of its byte: code 1 is stored as 4 and code 16
    // as 64. The sample size in bytes follows in the next byte.
    s[74] = static_cast<char>(code << 2);
    s[75] = static_cast<char>(bytes);
    // Replaces as many bytes as it inserts, so the header stays 1024 bytes long and the comment is
    // followed by zeros.
    s.replace(480, comment.size(), comment);
    return s;
  }
};

class ElasDriver : public ::testing::Test {
 protected:
  void SetUp() override { ELASRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// An 8-bit file of GDAL's. Its 32-bit real files are not compared: GDAL
// stores their samples least significant byte first under a header most
// significant byte first, where the format's reals are most significant
// byte first (the test below).
TEST_F(ElasDriver, FilesThatGdalWritesReadAsTheirSource) {
  const std::string path = dir_.file("gdal.elas");
  const std::string script = dir_.file("make.py");
  WriteFile(script,
            "from osgeo import gdal\n"
            "d = gdal.GetDriverByName('ELAS').Create('" +
                path +
                "', 13, 4, 2, gdal.GDT_Byte)\n"
                "for b in (1, 2):\n"
                "  v = bytes((x * 3 + y * 11 + b * 40) % 256 for y in range(4) for x in range(13))\n"
                "  d.GetRasterBand(b).WriteRaster(0, 0, 13, 4, v)\n"
                "d = None\n");
  // The script has to finish before the file is opened. Its last statement drops the data set,
  // which is what makes GDAL flush it to disk.
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "'").c_str()), 0);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), ELAS_FORMAT);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  ASSERT_EQ(pixels, 13);
  ASSERT_EQ(lines, 4);
  ASSERT_EQ(channels, 2);
  EXPECT_EQ(GDBChanType(fp, 2), 1);
  std::vector<uint8_t> got(13 * 4 * 2), want;
  const int list[2] = {1, 2};
  GDBByteChanIO(fp, 0, 0, 0, 13, 4, got.data(), 13, 4, 2, list);
  // Channels vary fastest, then pixels, then lines, which is the order the read above delivers. At
  // x = 1, y = 2, b = 2 the value is 3 + 22 + 80 = 105.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 13; ++x)
      for (int b = 1; b <= 2; ++b) want.push_back(static_cast<uint8_t>((x * 3 + y * 11 + b * 40) % 256));
  EXPECT_EQ(got, want);
  GDBClose(fp);
}

TEST_F(ElasDriver, ImageStartsAtTheFirstElementOfEachRecord) {
  Elas e;
  // A record of 880 bytes holds 220 four-byte samples, but the image uses only 200 of them (2
  // channels of 100) after skipping 4. The 16 left over make a reader fail if it computes the line
  // stride from the image size instead of the record length.
  e.bytesPerRecord = 4 * 220;
  e.firstElement = 5;
  e.lastElement = 104;
  e.lastLine = 2;
  e.channels = 2;
  e.code = 16;
  e.bytes = 4;
  // Zero pixel sizes are expected to come back as 1.0 from the projection call below.
  e.pixelWidth = e.pixelHeight = 0;
  std::string data = e.Header();
  // Sample n of a line's record holds line * 1000 + n; channel 2 follows
  // channel 1's 100 samples.
  for (int line = 0; line < 2; ++line)
    for (int n = 0; n < 220; ++n) {
      std::string sample(4, '\0');
      PutBigReal(sample, 0, static_cast<float>(line * 1000 + n));
      data += sample;
    }
  const std::string path = Write("first.elas", data);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 100);
  EXPECT_EQ(lines, 2);
  // Line 1, channel 2: from sample 4 + 100 (from 0) of the line's record.
  float line[100];
  const int two[1] = {2};
  GDBRealChanIO(fp, 0, 0, 1, 100, 1, line, 100, 1, 1, two);
  EXPECT_EQ(line[0], 1104.0f);
  EXPECT_EQ(line[99], 1203.0f);
  const int one[1] = {1};
  GDBRealChanIO(fp, 0, 0, 0, 100, 1, line, 100, 1, 1, one);
  EXPECT_EQ(line[0], 4.0f);

  ProjInfo_t projection{};
  EXPECT_EQ(ELASProjectionIO(fp, 0, &projection), 4);
  EXPECT_STREQ(std::string(projection.geosys).substr(0, 5).c_str(), "METRE");
  EXPECT_EQ(projection.pixel_x, 1.0);
  EXPECT_EQ(projection.pixel_y, 1.0);
  EXPECT_EQ(projection.ul_x, 0.0);
  char text[64] = {};
  EXPECT_EQ(ELASChanDescIO(fp, 0, 1, text), 1);
  EXPECT_STREQ(text, "Band of a test");
  char other[64] = "kept";
  // This call passes 1 for access, a write. It reports success, yet the next read still gives the
  // header's text, and gives it for channel 2 as well, since the header holds one comment for the
  // file.
  EXPECT_EQ(ELASChanDescIO(fp, 1, 1, other), 1);
  EXPECT_EQ(ELASChanDescIO(fp, 0, 2, text), 1);
  EXPECT_STREQ(text, "Band of a test");
  GDBClose(fp);
  // GDBClose has already closed the stream, so the driver's own close must answer -1 with error 29
  // instead of closing it a second time.
  EXPECT_EQ(ELASClose(fp), -1);
  EXPECT_EQ(IMPErrno(), 29);
}

TEST_F(ElasDriver, ProbeAndRefusals) {
  struct Probe {
    const char* name;
    Elas e;
    int accepted;
  } probes[] = {{"good", Elas{}, 1},
                {"length",
                 [] {
                   Elas e;
                   e.headerLength = 1000;
                   return e;
                 }(),
                 0},
                {"check word",
                 [] {
                   Elas e;
                   e.check = 1234;
                   return e;
                 }(),
                 0}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    // Sixteen zero bytes are the two full 8-byte records the default header announces, so the
    // probe's answer depends on the header alone.
    const std::string path = Write("probe.elas", p.e.Header() + std::string(16, '\0'));
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(ELASTestOpen(probe), p.accepted);
    GDBTestInfoDestroy(probe);
  }
  // Each case starts from a fresh valid header and applies one change, so a refusal can only come
  // from that change.
  auto with = [](void (*change)(Elas&)) {
    Elas e;
    change(e);
    return e.Header();
  };
  // The "records" case asks for 9 one-byte elements from a record of 8 bytes, and "cut short"
  // keeps 600 of the header's 1024 bytes.
  struct Case {
    const char* name;
    std::string bytes;
    int error;
    const char* says;
  } cases[] = {
      {"data type", with([](Elas& e) { e.code = 2, e.bytes = 2; }), -1,
       "Unrecognised ELAS image data type 2, with BytesPerSample=2."},
      {"lines", with([](Elas& e) { e.firstLine = 5, e.lastLine = 4; }), 19, "lines run from 5 to 4"},
      {"elements", with([](Elas& e) { e.firstElement = 9, e.lastElement = 3; }), 19, "elements run from 9 to 3"},
      {"channels", with([](Elas& e) { e.channels = 0; }), 19, "0 channels"},
      {"records", with([](Elas& e) { e.lastElement = 9; }), 19, "line records of 8 bytes"},
      {"cut short", Elas{}.Header().substr(0, 600), 19, "filename"},
  };
  // Counted before the first case, so that a refused open which leaves its stream behind shows up
  // in the comparison inside the loop.
  const int streams = DKOpenStreams();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMPSetErrno(0);
    EXPECT_EQ(ELASOpen(Write("bad.elas", c.bytes).c_str(), "r"), nullptr);
    EXPECT_EQ(IMPErrno(), c.error);
    EXPECT_NE(ErrText().find(c.says), std::string::npos) << ErrText();
    EXPECT_EQ(DKOpenStreams(), streams);
  }
  // Records the file does not hold read as zeros.
  FILE* fp = ELASOpen(Write("short.elas", Elas{}.Header() + "\x05\x06").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  uint8_t line[8];
  // The filler differs from both data and zero, so a byte that the read leaves untouched would be
  // noticed.
  std::memset(line, 0xEE, sizeof line);
  ELASReadLine(fp, 1, 0, 8, line);
  EXPECT_EQ(std::vector<uint8_t>(line, line + 8), (std::vector<uint8_t>{5, 6, 0, 0, 0, 0, 0, 0}));
  ELASReadLine(fp, 1, 1, 8, line);
  EXPECT_EQ(std::vector<uint8_t>(line, line + 8), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(ELASClose(fp), 0);
}

}  // namespace

}  // namespace elas_test
