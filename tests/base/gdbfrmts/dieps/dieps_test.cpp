// DIEPS rasters written by the independent fixture writer beside this file, and ones the driver creates read back
// by it: the probe's naming rule, the sample sizes refused, the colour table, the header as text, and the name
// rules and limits of creation.
#include "base/gdbfrmts/dieps/dieps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace dieps_test {

namespace {

// The script sits beside this source, so its folder is cut from __FILE__. That path must hold a
// slash: without one rfind gives npos and the whole file name stays in front.
const std::string kWriter = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/dieps_fixture.py";

class Dieps : public ::testing::Test {
 protected:
  void SetUp() override { EPHRegister(); }
  // The path goes through ShellWord but the options do not, so "xsize=512 ysize=3" reaches the
  // script as two arguments.
  std::string Raster(const std::string& name, const std::string& options) {
    const std::string path = dir_.file(name);
    CommandOutput("/usr/bin/python3 " + ShellWord(kWriter) + " write " + ShellWord(path) + " " + options);
    return path;
  }
  int Probe(const std::string& path) {
    std::string bytes = ReadFile(path);
    bytes.resize(2049, '\0');
    // The count is taken from the file, because the buffer is 2049 bytes by now whatever the file
    // held: a 300-byte file is passed as 300 and its zero padding is not counted. The struct holds
    // bare pointers, so path and bytes must outlive the call.
    GDBTestInfo probe{GDB_PROBE_FILE, path.c_str(),
                      bytes.data(),   static_cast<int32_t>(std::min<size_t>(ReadFile(path).size(), 2048)),
                      nullptr,        0};
    return EPHTestOpen(&probe);
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(Dieps, AnEphHeaderOpensWithItsPixelsAndOtherNamesAreNotProbed) {
  const std::string path = Raster("scene.eph", "xsize=512 ysize=3");
  EXPECT_EQ(1, Probe(path));
  const std::string other = dir_.file("scene.hdr");
  // The same bytes under another extension, so the different answer can come from nothing but the
  // name.
  WriteFile(other, ReadFile(path));
  EXPECT_EQ(0, Probe(other));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(512, GDBChanXSize(fp));
  EXPECT_EQ(3, GDBChanYSize(fp));
  EXPECT_EQ(1, GDBChanNum(fp));
  std::vector<uint8_t> v(512 * 3);
  const int one = 1;
  GDBByteChanIO(fp, 0, 0, 0, 512, 3, v.data(), 512, 3, 1, &one);
  // Steps of 37 sample 14 columns a row, some past the point where values wrap: x = 296 in row 1
  // gives 303 % 256 = 47. The 7 added per row would show up swapped rows.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 512; x += 37) EXPECT_EQ((x + 7 * y) % 256, v[static_cast<size_t>(y * 512 + x)]);
  GDBClose(fp);
}

TEST_F(Dieps, SamplesOtherThanOneByteAreRefused) {
  for (const char* options : {"bits=16", "bytes=2"}) {
    SCOPED_TRACE(options);
    EXPECT_EQ(nullptr, EPHOpen(Raster("wide.eph", options).c_str(), "r"));
    EXPECT_EQ(11, IMPErrno());
    EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("not supported.")) << IMPErrString();
  }
}

TEST_F(Dieps, TheHeadersColourTableAndTextAreSegments) {
  FILE* fp = EPHOpen(Raster("pal.eph", "palette=3").c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(1, EPHSegNext(fp, GDB_SEG_PCT, 0));
  EXPECT_EQ(-1, EPHSegNext(fp, GDB_SEG_PCT, 1));
  uint8_t table[768];
  // Filling with 9 first proves that the zeros checked past the third entry were written by the
  // call. Entry i sits at i, 256 + i and 512 + i.
  std::memset(table, 9, sizeof table);
  EXPECT_EQ(0, EPHPctIO(fp, 0, 1, table));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(10 + i, table[i]);
    EXPECT_EQ(20 + i, table[256 + i]);
    EXPECT_EQ(30 + i, table[512 + i]);
  }
  EXPECT_EQ(0, table[3]);
  EXPECT_EQ(0, table[255 + 512]);
  // Text: the header's lines in order, then nothing.
  EXPECT_EQ(1, EPHSegNext(fp, 140, 0));
  GDBTextHandle t{};
  ASSERT_EQ(0, EPHTextAccess(fp, &t, "r", 1));
  std::vector<std::string> lines;
  char line[100];
  while (EPHTextRead(&t, line, sizeof line)) lines.push_back(line);
  ASSERT_EQ(11u, lines.size());
  EXPECT_EQ("RECEIVEDATE : 000000", lines[0]);
  EXPECT_EQ("CUSTOMPALETTE : 10 20 30", lines[7]);
  EXPECT_EQ("  12 22 32", lines[9]);
  EXPECT_EQ(-1, EPHTextAccess(fp, &t, "w", 1));
  EXPECT_EQ(43, IMPErrno());
  EPHClose(fp);
  FILE* plain = EPHOpen(Raster("plain.eph", "").c_str(), "r");
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(-1, EPHSegNext(plain, GDB_SEG_PCT, 0));
  EPHClose(plain);
}

TEST_F(Dieps, CreatedRastersTakeTheHeaderAndDataNamesAndOneEightBitChannel) {
  Warnings w;
  FILE* fp = EPHCreate(dir_.file("x.img").c_str(), 6, 2, 1, 1, "");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  // One warning must name both the file asked for and the header written in its place.
  ASSERT_EQ(1u, w.seen.size());
  for (const char* name : {"x.eph", "x.img"})
    EXPECT_NE(std::string::npos, w.seen[0].find(dir_.file(name))) << w.seen[0];
  const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const int one = 1;
  // Mode 1 writes, where the read above passed 0. One call serves both directions, hence the
  // const_cast on a buffer that is the source here.
  GDBByteChanIO(fp, 1, 0, 0, 6, 2, const_cast<uint8_t*>(pixels.data()), 6, 2, 1, &one);
  // Closed before the script runs, since another process sees just what has been flushed.
  GDBClose(fp);
  const std::string read = CommandOutput("/usr/bin/python3 " + ShellWord(kWriter) + " read " +
                                         ShellWord(dir_.file("x.eph")) + " " + ShellWord(dir_.file("x")));
  EXPECT_EQ(
      "RECEIVEDATE : 000000\nRECEIVETIME : 000000\nBIASEDERRORS : 0.000000 0.000000\nDESCRIPTION : ZYQ GDB "
      "Generated\nXORIGIN : 0\nYORIGIN : 0\nXSIZE : 6\nYSIZE : 2\nBITSPERPIXEL : 8\nBYTESPERPIXEL : 1\n"
      "1 2 3 4 5 6 7 8 9 10 11 12\n",
      read);
  // Named as the header, nothing is said.
  Warnings none;
  FILE* again = EPHCreate(dir_.file("y.eph").c_str(), 4, 4, 1, 1, "");
  ASSERT_NE(nullptr, again);
  EXPECT_TRUE(none.seen.empty());
  EPHClose(again);
  // The fourth argument is the channel count and the fifth the sample type, so these two calls
  // fail for different reasons and with different messages.
  EXPECT_EQ(nullptr, EPHCreate(dir_.file("z.eph").c_str(), 4, 4, 3, 1, ""));
  EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("one band,\nnot 3")) << IMPErrString();
  EXPECT_EQ(nullptr, EPHCreate(dir_.file("z.eph").c_str(), 4, 4, 1, 3, ""));
  EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("eight bit data")) << IMPErrString();
}

}  // namespace

}  // namespace dieps_test
