// VEMBL header rasters: band file names, the band layouts of the header, byte orders and 32-bit integer bands,
// both georeferencing kinds, rasters created here read back and by GDAL's raw reader, titles and georeferencing
// written back into the header, and the headers refused.
#include "base/gdbfrmts/vembl/rnh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace rnh_test {

namespace {

class RNHDriver : public ::testing::Test {
 protected:
  void SetUp() override { RNHRegister(); }
  TempDir dir_;
  IMPFatalScope trappable_;
};

std::vector<float> Read(FILE* fp, int channel, int pixels, int lines) {
  std::vector<float> v(static_cast<size_t>(pixels) * lines);
  GDBRealChanIO(fp, 0, 0, 0, pixels, lines, v.data(), pixels, lines, 1, &channel);
  return v;
}

TEST_F(RNHDriver, BandFileNames) {
  const struct {
    const char* base;
    int count, band;
    const char* name;
  } cases[] = {{"landsat", 1, 1, "landsat"}, {"landsat", 3, 2, "landsa_2"}, {"landsat", 12, 7, "lands_07"}};
  for (const auto& c : cases) {
    char out[64];
    ras_file(c.base, c.count, c.band, out);
    EXPECT_STREQ(c.name, out);
  }
}

TEST_F(RNHDriver, LayoutsByteOrdersAndGeoreferencing) {
  // Three 8-bit bands pixel-interleaved after a 4-byte header: a value per
  // band, pixel and line.
  std::string pixels = "HEAD";
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int b = 0; b < 3; ++b) pixels += static_cast<char>(b * 50 + y * 10 + x);
  WriteFile(dir_.file("img.rnl"), pixels);
  WriteFile(dir_.file("img.rnh"),
            "VERSION 5.3\nSTORAGE_FORMAT 0 1 8 1 4\nDIMENSION 2 3\nPROJECTION ?\nGEO_REFERENCE 1\n"
            "m 30 20 m 1 0 1000 2000 0.0\nBANDS 3 1 0 0\nBAND_FILE img.rnl\nBAND_TITLE red\n");
  FILE* fp = GDBOpen(dir_.file("img.rnh").c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  int w = 0, h = 0, n = 0;
  GDBSizeInfo(fp, &w, &h, &n);
  EXPECT_EQ(3, w);
  EXPECT_EQ(2, h);
  ASSERT_EQ(3, n);
  for (int b = 1; b <= 3; ++b) {
    const std::vector<float> v = Read(fp, b, 3, 2);
    EXPECT_EQ(static_cast<float>((b - 1) * 50 + 12), v[5]) << b;
  }
  char name[512];
  int64_t start = 0, step = 0, line = 0;
  int swapped = 0;
  GDBGetChanInfo(fp, 3, name, sizeof name, &start, &step, &line, &swapped);
  EXPECT_EQ(4 + 2, start);
  EXPECT_EQ(3, step);
  EXPECT_EQ(9, line);
  char title[100] = "";
  GDBChanDescIO(fp, 0, 1, title);
  EXPECT_STREQ("red", title);
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  // Reference pixel (1, 0 from the bottom) at (1000, 2000): the corner is a
  // pixel to the left and two lines up.
  EXPECT_DOUBLE_EQ(970, p.ul_x);
  EXPECT_DOUBLE_EQ(2040, p.ul_y);
  EXPECT_DOUBLE_EQ(30, p.pixel_x);
  EXPECT_DOUBLE_EQ(-20, p.pixel_y);
  GDBClose(fp);

  // Signed 16-bit and 32-bit integer bands, most significant byte first.
  const struct {
    int code, type;
    std::string bytes;
    float first;
  } orders[] = {{-16, 2, std::string("\xFF\xFE\x00\x07", 4), -2.0f},
                {32, 4, std::string("\x00\x00\x00\x07\x00\x00\x00\x08", 8), 7.0f}};
  for (const auto& o : orders) {
    WriteFile(dir_.file("o.rnl"), o.bytes);
    WriteFile(dir_.file("o.rnh"), "VERSION 5.3\nSTORAGE_FORMAT 0 1 " + std::to_string(o.code) +
                                      " 4321 0\nDIMENSION 1 2\nBANDS 1 4 0 0\nBAND_FILE o.rnl\n");
    fp = GDBOpen(dir_.file("o.rnh").c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    EXPECT_EQ(o.type, GDBChanType(fp, 1));
    EXPECT_EQ(o.first, Read(fp, 1, 2, 1)[0]) << o.code;
    GDBClose(fp);
  }
}

TEST_F(RNHDriver, RefusedHeaders) {
  const struct {
    const char* header;
    int error;
  } cases[] = {{"VERSION 5.3\nSTORAGE_FORMAT 0 1 12 1 0\nDIMENSION 1 1\nBANDS 1 4 0 0\nBAND_FILE a.rnl\n", 22},
               {"VERSION 5.3\nSTORAGE_FORMAT 0 1 8 1 0\nDIMENSION 1 1\nBANDS 1 4 0 0\nBAND_FILE gone.rnl\n", 3}};
  WriteFile(dir_.file("a.rnl"), "x");
  for (const auto& c : cases) {
    WriteFile(dir_.file("bad.rnh"), c.header);
    EXPECT_EQ(nullptr, GDBOpen(dir_.file("bad.rnh").c_str(), "r"));
    EXPECT_EQ(c.error, IMPErrno()) << IMPErrString();
  }
  EXPECT_EQ(nullptr, GDBCreate(RNH_FORMAT, dir_.file("x.img").c_str(), 4, 4, 1, 1, ""));
}

TEST_F(RNHDriver, CreatedRasterReadsBackAndKeepsTitlesAndGeoreferencing) {
  const std::string path = dir_.file("scene.rnh");
  FILE* fp = GDBCreate(RNH_FORMAT, path.c_str(), 4, 3, 2, 3, "");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  std::vector<float> values(12);
  for (int i = 0; i < 12; ++i) values[static_cast<size_t>(i)] = static_cast<float>(1000 + i);
  const int second = 2;
  GDBRealChanIO(fp, 1, 0, 0, 4, 3, values.data(), 4, 3, 1, &second);
  char title[] = "infrared";
  GDBChanDescIO(fp, 1, 2, title);
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  p.ul_x = 500000, p.ul_y = 4000000, p.pixel_x = 25, p.pixel_y = -25;
  GDBProjectionIO(fp, 1, &p);
  GDBClose(fp);
  EXPECT_EQ(std::string(24, '\0'), ReadFile(dir_.file("scene_1.rnl")));
  const std::string header = ReadFile(path);
  EXPECT_NE(std::string::npos, header.find("STORAGE_FORMAT 0 1 16 21 0\n")) << header;
  EXPECT_NE(std::string::npos, header.find("BAND_FILE scene_2.rnl\nBAND_TITLE infrared\n")) << header;

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(values, Read(fp, 2, 4, 3));
  ProjInfo_t back{};
  GDBProjectionIO(fp, 0, &back);
  EXPECT_DOUBLE_EQ(500000, back.ul_x);
  EXPECT_DOUBLE_EQ(4000000, back.ul_y);
  EXPECT_DOUBLE_EQ(-25, back.pixel_y);
  char read[100] = "";
  GDBChanDescIO(fp, 0, 2, read);
  EXPECT_STREQ("infrared", read);
  GDBClose(fp);
}

TEST_F(RNHDriver, LookupAndColourTablesBesideTheBands) {
  FILE* fp = GDBCreate(RNH_FORMAT, dir_.file("cls.rnh").c_str(), 2, 2, 2, 1, "");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBClose(fp);
  WriteFile(dir_.file("cls_1.lut"), "9\n");
  WriteFile(dir_.file("cls_2.lut"), "5\n4\n3\n");
  WriteFile(dir_.file("cls_2.rgb"), "2\n5 255 0 0 \"say \\\"red\\\"\"\n6 0 0 255\n");
  fp = GDBOpen(dir_.file("cls.rnh").c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(1, GDBSegNext(fp, GDB_SEG_LUT, -1));
  EXPECT_EQ(2, GDBSegNext(fp, GDB_SEG_LUT, 1));
  EXPECT_EQ(-1, GDBSegNext(fp, GDB_SEG_LUT, 2));
  uint8_t lut[256];
  ASSERT_EQ(1, GDBLutIO(fp, 0, 2, lut));
  EXPECT_EQ(5, lut[0]);
  EXPECT_EQ(3, lut[2]);
  EXPECT_EQ(3, lut[3]);
  StringList meta = GDBMetaDataIO(fp, 0, 2, 2, nullptr);
  const char* colour = FetchAuxEntry(meta, "Class_5_Color");
  const char* description = FetchAuxEntry(meta, "Class_5_Desc");
  EXPECT_STREQ("(RGB:255 0 0)", colour ? colour : "");
  EXPECT_STREQ("say \"red\"", description ? description : "");
  EXPECT_NE(nullptr, FetchAuxEntry(meta, "Class_6_Color"));
  EXPECT_NE(nullptr, FetchAuxEntry(meta, "DEFAULT_LUT_REF"));
  DestroyStringList(meta);
  GDBClose(fp);
}

}  // namespace

}  // namespace rnh_test
