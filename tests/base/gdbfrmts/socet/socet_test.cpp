// The Socet Set driver over a stand-in of the tiled image library installed as the plug-in: VITec and Helava
// images created, written and read back by tiles or by lines, the handle's format following the image's type,
// tiles numbered row by row, the creation option; without the plug-in a warning on every registration; and the
// real tiled image library installed in a process of its own, its files read back byte by byte.
#include "base/gdbfrmts/socet/socet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../low/installation_fixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace socet_test {

namespace {

const std::string kLibrary = ZYQ_TEST_SSILINK;
const std::string kRealLibrary = ZYQ_SSILINK;

uint32_t BigEndianWord(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

int Pattern(int x, int y, int band) { return (x * 5 + y * 11 + band * 60) % 256; }

void WritePattern(FILE* fp, int width, int height, int bands) {
  std::vector<uint8_t> values(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int band = 1; band <= bands; ++band) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
            static_cast<uint8_t>(Pattern(x, y, band));
    GDBByteChanIO(fp, 1, 0, 0, width, height, values.data(), width, height, 1, &band);
  }
}

int WrongValues(FILE* fp, int width, int height, int bands) {
  int wrong = 0;
  std::vector<uint8_t> values(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int band = 1; band <= bands; ++band) {
    GDBByteChanIO(fp, 0, 0, 0, width, height, values.data(), width, height, 1, &band);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        wrong +=
            values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != Pattern(x, y, band);
  }
  return wrong;
}

}  // namespace

// Runs before the plug-in is installed in this process.
TEST(SocetSetWithoutPlugIn, EveryRegistrationWarns) {
  IMPFatalScope trappable;
  Warnings warnings;
  SSIRegister();
  SSIRegister();
  ASSERT_EQ(warnings.seen.size(), 2u);
  EXPECT_NE(warnings.seen[1].find("Unable to find Socet Set support shared libraries (ssilink_910.so)"),
            std::string::npos);
}

class SocetSetDriver : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    WriteFile(dir_.file("exe/ssilink_910.so"), ReadFile(kLibrary));
    SSIRegister();
  }
  IMPFatalScope trappable_;
};

TEST_F(SocetSetDriver, ImagesAreWrittenAndReadByTilesOrByLines) {
  struct Case {
    const char* name;
    bool vitec;
    int width, height, bands;
    const char* options;
    int format;
  } cases[] = {{"t.vit", true, 1000, 600, 2, "TILED=256", SOCET_VITEC_FORMAT},
               {"l.hlv", false, 64, 40, 3, "TILED=64", SOCET_HELAVA_FORMAT},
               {"d.hlv", false, 300, 130, 1, "", SOCET_HELAVA_FORMAT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(c.name);
    FILE* fp = (c.vitec ? VITCreate : HLVCreate)(path.c_str(), c.width, c.height, c.bands, 1, c.options);
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    WritePattern(fp, c.width, c.height, c.bands);
    GDBClose(fp);
    fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    EXPECT_EQ(fp2type(fp), c.format);
    ASSERT_EQ(GDBChanXSize(fp), c.width);
    ASSERT_EQ(GDBChanYSize(fp), c.height);
    EXPECT_EQ(WrongValues(fp, c.width, c.height, c.bands), 0);
    GDBClose(fp);
  }
  // Tile (1, 2) of the 1000-pixel image in tiles of 256 is the library's
  // tile 9: its first byte is pixel (256, 512) of the first band.
  const std::string bytes = ReadFile(dir_.file("t.vit"));
  ASSERT_GT(bytes.size(), 64u + 9 * 65536);
  EXPECT_EQ(static_cast<uint8_t>(bytes[64 + 9 * 65536]), Pattern(256, 512, 1));
  // The default tiles are 128 by 128: the 300-pixel image has three across.
  EXPECT_EQ(ReadFile(dir_.file("d.hlv")).size(), 64u + 3 * 2 * 128 * 128);
  EXPECT_EQ(HLVCreate(dir_.file("x.hlv").c_str(), 10, 10, 1, 1, "STRIPED"), nullptr);
  EXPECT_EQ(IMPErrno(), 11);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("Illegal file creation option: STRIPED."),
            std::string::npos);
  EXPECT_EQ(SSIOpen(dir_.file("none.vit").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 3);
}

class SocetSetLibrary : public InstallationTest {};

TEST_F(SocetSetLibrary, VITecAndHelavaFilesRoundTripThroughTheDriver) {
  IN_FRESH_PROCESS([&] {
    IMPFatalScope trappable;
    WriteFile(dir_.file("exe/ssilink_910.so"), ReadFile(kRealLibrary));
    SSIRegister();
    const struct Case {
      const char* name;
      bool vitec;
      int width, height, bands;
      const char* options;
      int format;
      size_t size;
    } cases[] = {{"t.img", true, 300, 200, 2, "TILED=128", SOCET_VITEC_FORMAT, 244u + 2 * 384 * 256},
                 {"s.d", false, 64, 40, 3, "", SOCET_HELAVA_FORMAT, 64u * 40 * 3 + 16}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string path = dir_.file(c.name);
      FILE* fp = (c.vitec ? VITCreate : HLVCreate)(path.c_str(), c.width, c.height, c.bands, 1, c.options);
      ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
      WritePattern(fp, c.width, c.height, c.bands);
      GDBClose(fp);
      const std::string bytes = ReadFile(path);
      ASSERT_EQ(bytes.size(), c.size);
      if (c.vitec) {
        EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x5B\x07\x20", 4));
        EXPECT_EQ(BigEndianWord(bytes, 112 + 36), 300u);
        EXPECT_EQ(BigEndianWord(bytes, 112 + 44), 128u);
        // Tile 4 (row 1, column 1) of band 2 starts with pixel (128, 128) of the second channel.
        EXPECT_EQ(static_cast<uint8_t>(bytes[244 + (4 * 2 + 1) * 128 * 128]), Pattern(128, 128, 2));
      } else {
        EXPECT_EQ(BigEndianWord(bytes, bytes.size() - 4), 0x48411484u);
        EXPECT_EQ(static_cast<uint8_t>(bytes[2 * 64 * 40 + 5 * 64 + 7]), Pattern(7, 5, 3));
      }
      fp = GDBOpen(path.c_str(), "r");
      ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
      EXPECT_EQ(fp2type(fp), c.format);
      ASSERT_EQ(GDBChanXSize(fp), c.width);
      ASSERT_EQ(GDBChanYSize(fp), c.height);
      EXPECT_EQ(WrongValues(fp, c.width, c.height, c.bands), 0);
      GDBClose(fp);
    }
  });
}

}  // namespace socet_test
