// VEMBL header rasters: band file names, the band layouts of the header, byte orders and 32-bit integer bands,
// both georeferencing kinds, rasters described only by the study-area database, rasters created here read back,
// titles and georeferencing written back into the header, bitmap bands, lookup and colour tables written beside
// the bands, and the headers refused.
#include "base/gdbfrmts/vembl/rnh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/vembl/vemblstore.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace rnh_test {

namespace {

// Googletest builds a new fixture object for each test, so the tests can reuse names such as
// cls.rnh, each in the directory of its own dir_.
class RNHDriver : public ::testing::Test {
 protected:
  // Runs before each test, so within one process the driver is registered repeatedly.
  void SetUp() override { RNHRegister(); }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// Pixels, lines and channels of an open raster.
std::vector<int> Size(FILE* fp) {
  int w = 0, h = 0, n = 0;
  GDBSizeInfo(fp, &w, &h, &n);
  return {w, h, n};
}

std::vector<float> Read(FILE* fp, int channel, int pixels, int lines) {
  std::vector<float> v(static_cast<size_t>(pixels) * lines);
  GDBRealChanIO(fp, 0, 0, 0, pixels, lines, v.data(), pixels, lines, 1, &channel);
  return v;
}

// A raster record of the study area: name, storage code, projection text,
// width and height in map units, left and bottom, lines and pixels.
std::string RasterRecord(const char* name, int8_t code, const char* projection, double width, double height,
                         double left, double bottom, int16_t lines, int16_t pixels) {
  // The zero fill ends both texts, so the name must stay under 51 bytes and the projection under
  // 72. The fields close up exactly: four doubles at 124 end at 156, and two 16-bit counts from
  // there end at 160.
  std::string r(160, '\0');
  std::memcpy(&r[0], name, std::strlen(name));
  std::memcpy(&r[51], &code, 1);
  std::memcpy(&r[52], projection, std::strlen(projection));
  const double reals[4] = {width, height, left, bottom};
  // Numbers are copied in the byte order of the machine. Offset 124 is no multiple of 8, so memcpy
  // is used rather than a store through a double pointer.
  std::memcpy(&r[124], reals, sizeof reals);
  std::memcpy(&r[156], &lines, 2);
  std::memcpy(&r[158], &pixels, 2);
  return r;
}

// A study area holding the raster records, each with band records of the
// titles as members of its bands set.
void StoreRasters(const TempDir& dir, const std::vector<std::pair<std::string, std::vector<std::string>>>& rasters) {
  // The ASSERT macros return from the enclosing function, which is why this helper returns void. A
  // failure here ends the helper but not the test that called it.
  ASSERT_EQ(VDB_OK, VDBCreate(dir.path().c_str()));
  ASSERT_EQ(VDB_OK, VDBOpen(dir.path().c_str(), "vembl", "o"));
  for (const auto& raster : rasters) {
    // The order matters: the raster record is stored first, then made owner of the bands set, and
    // the bands stored after it are connected to that set one by one, in title order.
    ASSERT_EQ(VDB_OK, VDBFillNew(VDB_RASTER_RECORD, raster.first.data(), raster.first.size()));
    ASSERT_EQ(VDB_OK, VDBSetOwner(VDB_RASTER_BANDS_SET));
    for (const std::string& title : raster.second) {
      // The title starts at byte 9 of a 58-byte record, which leaves 49 bytes for it, the zero
      // that ends it included.
      std::string band(58, '\0');
      std::memcpy(&band[9], title.data(), title.size());
      ASSERT_EQ(VDB_OK, VDBFillNew(6, band.data(), band.size()));
      ASSERT_EQ(VDB_OK, VDBConnect(VDB_RASTER_BANDS_SET));
    }
  }
  VDBClose();
}

// Calls the driver's own SegDescIO, with 0 to read, and returns a copy of the text. A description
// must fit in 100 bytes with its ending zero.
std::string Text(FILE* fp, int type, int segment) {
  char text[100] = "";
  GDBGetFormatInfo(RNH_FORMAT)->SegDescIO(fp, 0, type, segment, text);
  return text;
}

// Takes over the list and destroys it, so the caller must not use it afterwards. Each entry ends
// in a newline, the last one too, and a null list gives an empty string.
std::string Entries(StringList list) {
  std::string all;
  for (StringList e = list; e && *e; ++e) all += std::string(*e) + "\n";
  DestroyStringList(list);
  return all;
}

// A single band keeps the base name. Otherwise the band number is padded to the digits of the
// count and the base is cut so that the name stays at eight characters: with 12 bands, band 7
// becomes _07 and landsat shrinks to lands.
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
  // The band runs fastest, then the pixel, then the line. The largest value is 2 * 50 + 1 * 10 + 2
  // = 112, which fits a signed char too.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int b = 0; b < 3; ++b) pixels += static_cast<char>(b * 50 + y * 10 + x);
  WriteFile(dir_.file("img.rnl"), pixels);
  // DIMENSION gives lines before pixels, so 2 3 reads back as 3 pixels by 2 lines. The last number
  // of STORAGE_FORMAT is the 4 bytes of HEAD to skip.
  WriteFile(dir_.file("img.rnh"),
            "VERSION 5.3\nSTORAGE_FORMAT 0 1 8 1 4\nDIMENSION 2 3\nPROJECTION ?\nGEO_REFERENCE 1\n"
            "m 30 20 m 1 0 1000 2000 0.0\nBANDS 3 1 0 0\nBAND_FILE img.rnl\nBAND_TITLE red\n");
  FILE* fp = GDBOpen(dir_.file("img.rnh").c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  ASSERT_EQ((std::vector<int>{3, 2, 3}), Size(fp));
  for (int b = 1; b <= 3; ++b) {
    const std::vector<float> v = Read(fp, b, 3, 2);
    EXPECT_EQ(static_cast<float>((b - 1) * 50 + 12), v[5]) << b;
  }
  char name[512];
  int64_t start = 0, step = 0, line = 0;
  int swapped = 0;
  // Band 3 starts two bytes after band 1, behind the 4 header bytes. Three interleaved bands make
  // the pixel step 3 bytes, and three pixels make the line step 9.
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
  // The corner is x = 1000 - 1 * 30 and y = 2000 + 2 * 20. Different pixel sizes, 30 and 20, make
  // a mix-up of the axes show.
  EXPECT_DOUBLE_EQ(2040, p.ul_y);
  EXPECT_DOUBLE_EQ(30, p.pixel_x);
  // The header holds a positive height; the sign turns because y falls from one line to the next.
  EXPECT_DOUBLE_EQ(-20, p.pixel_y);
  GDBClose(fp);

  // Signed 16-bit and 32-bit integer bands, most significant byte first.
  const struct {
    // A positive code is unsigned at 16 bits, as another test shows with type 3; the minus sign
    // makes it signed, type 2. FF FE is -2 here, but would be 65534 if read unsigned and -257 if
    // read with its bytes swapped.
    int code, type;
    // The length is given explicitly because the bytes contain zeros, at which a plain C string
    // would end.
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
    // The next round overwrites o.rnl and o.rnh, so the raster is closed first.
    GDBClose(fp);
  }
}

TEST_F(RNHDriver, RefusedHeaders) {
  const struct {
    const char* header;
    // Error 22 answers a sample size of 12 bits, error 3 a band file that does not exist.
    int error;
  } cases[] = {{"VERSION 5.3\nSTORAGE_FORMAT 0 1 12 1 0\nDIMENSION 1 1\nBANDS 1 4 0 0\nBAND_FILE a.rnl\n", 22},
               {"VERSION 5.3\nSTORAGE_FORMAT 0 1 8 1 0\nDIMENSION 1 1\nBANDS 1 4 0 0\nBAND_FILE gone.rnl\n", 3}};
  // The band file of the first case must exist, so that its refusal comes from the storage format
  // and not from a missing file.
  WriteFile(dir_.file("a.rnl"), "x");
  for (const auto& c : cases) {
    WriteFile(dir_.file("bad.rnh"), c.header);
    EXPECT_EQ(nullptr, GDBOpen(dir_.file("bad.rnh").c_str(), "r"));
    EXPECT_EQ(c.error, IMPErrno()) << IMPErrString();
  }
  // One-byte bands can be created under .rnh names, as other tests do; under a name ending in .img
  // the creation must return null.
  EXPECT_EQ(nullptr, GDBCreate(RNH_FORMAT, dir_.file("x.img").c_str(), 4, 4, 1, 1, ""));
}

TEST_F(RNHDriver, CreatedRasterReadsBackAndKeepsTitlesAndGeoreferencing) {
  const std::string path = dir_.file("scene.rnh");
  FILE* fp = GDBCreate(RNH_FORMAT, path.c_str(), 4, 3, 2, 3, "");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  std::vector<float> values(12);
  // Values from 1000 to 1011 need both bytes of a 16-bit sample, so swapped bytes would not read
  // back equal.
  for (int i = 0; i < 12; ++i) values[static_cast<size_t>(i)] = static_cast<float>(1000 + i);
  // Band 1 is deliberately left unwritten, to check below that its file exists all the same.
  const int second = 2;
  GDBRealChanIO(fp, 1, 0, 0, 4, 3, values.data(), 4, 3, 1, &second);
  char title[] = "infrared";
  GDBChanDescIO(fp, 1, 2, title);
  ProjInfo_t p{};
  // The projection is read first so that the fields not set below go back as the driver gave them.
  GDBProjectionIO(fp, 0, &p);
  p.ul_x = 500000, p.ul_y = 4000000, p.pixel_x = 25, p.pixel_y = -25;
  GDBProjectionIO(fp, 1, &p);
  GDBClose(fp);
  // 4 pixels by 3 lines by 2 bytes make 24 zero bytes for the band that was never written.
  EXPECT_EQ(std::string(24, '\0'), ReadFile(dir_.file("scene_1.rnl")));
  const std::string header = ReadFile(path);
  // Type 3 becomes code 16, without a sign. Byte order 21 is most significant byte first, as the
  // two-band test below shows with its own bytes.
  EXPECT_NE(std::string::npos, header.find("STORAGE_FORMAT 0 1 16 21 0\n")) << header;
  EXPECT_NE(std::string::npos, header.find("BAND_FILE scene_2.rnl\nBAND_TITLE infrared\n")) << header;

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  // Whole numbers this small are exact in a float, so the vectors can be compared for equality.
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
  // The raster is closed before the tables are written beside it, and the open that follows has to
  // find them.
  GDBClose(fp);
  WriteFile(dir_.file("cls_1.lut"), "9\n");
  // Three entries for a table of 256: the last value carries on, so entry 3, past the end of the
  // file, reads as 3 too.
  WriteFile(dir_.file("cls_2.lut"), "5\n4\n3\n");
  // The first line counts the entries. The first description holds escaped quotes, which must come
  // back without their backslashes; the second entry has no description at all.
  WriteFile(dir_.file("cls_2.rgb"), "2\n5 255 0 0 \"say \\\"red\\\"\"\n6 0 0 255\n");
  fp = GDBOpen(dir_.file("cls.rnh").c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  // Segment numbers are band numbers. The walk starts below the first one, passes the last number
  // found, and ends with -1.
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
  // An entry without a description must still yield its colour.
  EXPECT_NE(nullptr, FetchAuxEntry(meta, "Class_6_Color"));
  EXPECT_NE(nullptr, FetchAuxEntry(meta, "DEFAULT_LUT_REF"));
  DestroyStringList(meta);
  GDBClose(fp);
}

TEST_F(RNHDriver, HeaderAndStudyAreaRastersRead) {
  // Two 16-bit bands most significant byte first, 3 pixels by 2 lines: a
  // value per band, pixel and line.
  auto bandBytes = [](int band) {
    // Band 2 holds 600 to 605 and band 1 300 to 305. These are above 255, so both bytes count: 605
    // is written as 02 5D.
    std::string bytes;
    for (int i = 0; i < 6; ++i) {
      const int v = 300 * band + i;
      bytes += static_cast<char>(v >> 8), bytes += static_cast<char>(v & 255);
    }
    return bytes;
  };
  WriteFile(dir_.file("hdr_1.rnl"), bandBytes(1));
  WriteFile(dir_.file("hdr_2.rnl"), bandBytes(2));
  WriteFile(dir_.file("hdr.rnh"),
            "VERSION 5.3\nSTORAGE_FORMAT 0 1 16 4321 0\nDIMENSION 2 3\nPROJECTION ?\nGEO_REFERENCE 1\n"
            "m 10 10 m 0 0 100 200 0.0\nBANDS 2 4 0 0\nBAND_FILE hdr_1.rnl\nBAND_TITLE near\n"
            "BAND_FILE hdr_2.rnl\nBAND_TITLE far\n");
  // The same pixels known only to the study area, with a UTM projection and
  // a 30 by 20 unit extent, a raster whose band file is gone, and the name
  // of a data set of the study area that is no raster.
  WriteFile(dir_.file("dbr_1.rnl"), bandBytes(1));
  WriteFile(dir_.file("dbr_2.rnl"), bandBytes(2));
  // Just the first band file of lost is written, so that opening it fails on the second, whose
  // name the message must contain.
  WriteFile(dir_.file("lost_1.rnl"), bandBytes(1));
  // The record gives an extent where the header gives a pixel size: 30 units over 3 pixels and 20
  // over 2 lines make 10 by 10. The top is the bottom plus the height, 7000 + 20 = 7020.
  StoreRasters(
      dir_, {{RasterRecord("dbr", 16, "3 1 -75.0 0.0 0.9996 500000.0 0.0", 30, 20, 5000, 7000, 2, 3), {"near", "far"}},
             {RasterRecord("lost", -8, "1", 3, 2, 0, 0, 2, 3), {"a", "b"}}});
  const struct {
    const char* path;
    const char* geosys;
    // For hdr.rnh the reference pixel 0 0 lies at 100, 200, so the top is 200 + 2 * 10 = 220.
    // DBR.rnl must lead to the same raster as dbr.rnh, in spite of its case and its band file
    // extension.
    double ulX, ulY, pixelX, pixelY;
  } cases[] = {{"hdr.rnh", "PIXEL           ", 100, 220, 10, -10},
               {"dbr.rnh", "UTM    18 N E008", 5000, 7020, 10, -10},
               {"DBR.rnl", "UTM    18 N E008", 5000, 7020, 10, -10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FILE* fp = GDBOpen(dir_.file(c.path).c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    ASSERT_EQ((std::vector<int>{3, 2, 2}), Size(fp));
    EXPECT_EQ(3, GDBChanType(fp, 2));
    EXPECT_EQ(605, Read(fp, 2, 3, 2)[5]);
    EXPECT_EQ(301, Read(fp, 1, 3, 2)[1]);
    char title[100] = "";
    GDBChanDescIO(fp, 0, 2, title);
    EXPECT_STREQ("far", title);
    ProjInfo_t p{};
    GDBProjectionIO(fp, 0, &p);
    EXPECT_STREQ(c.geosys, p.geosys);
    EXPECT_DOUBLE_EQ(c.ulX, p.ul_x);
    EXPECT_DOUBLE_EQ(c.ulY, p.ul_y);
    EXPECT_DOUBLE_EQ(c.pixelX, p.pixel_x);
    EXPECT_DOUBLE_EQ(c.pixelY, p.pixel_y);
    GDBClose(fp);
  }

  // A raster of the study area has no header to carry a change: the change
  // is refused, not lost at close.
  FILE* fp = GDBOpen(dir_.file("dbr.rnh").c_str(), "r+");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  char retitled[] = "other";
  // The driver is called directly so that its return value can be checked: 0 for the refused
  // change, with error 11.
  EXPECT_EQ(0, GDBGetFormatInfo(RNH_FORMAT)->ChanDescIO(fp, 1, 1, retitled));
  EXPECT_EQ(11, IMPErrno());
  GDBClose(fp);
  // Closing must not have left a header behind either.
  EXPECT_FALSE(DKCheck(dir_.file("dbr.rnh").c_str()));

  // Neither a header nor a record, and a record whose second band file is
  // missing.
  const struct {
    const char* path;
    const char* message;
  } refused[] = {{"none.rnh", "nor does the raster exist"}, {"lost.rnh", "lost_2.rnl"}};
  for (const auto& c : refused) {
    // The driver's own Open is called, so the error number and message checked are the ones it
    // sets.
    EXPECT_EQ(nullptr, GDBGetFormatInfo(RNH_FORMAT)->Open(dir_.file(c.path).c_str(), "r")) << c.path;
    EXPECT_EQ(3, IMPErrno()) << c.path;
    EXPECT_NE(std::string::npos, std::string(IMPErrString()).find(c.message)) << IMPErrString();
  }
}

TEST_F(RNHDriver, CreatedColourAndLookupTablesReadBack) {
  const std::string path = dir_.file("cls.rnh");
  FILE* fp = GDBCreate(RNH_FORMAT, path.c_str(), 2, 2, 2, 1, "");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ("Uninitialized PCT ... no .RGB file.", Text(fp, GDB_SEG_PCT, 1));
  EXPECT_EQ("Uninitialized LUT ... no .lut file.", Text(fp, GDB_SEG_LUT, 1));
  // Each call gives a table to the next band that has none. With two bands the third call finds no
  // band left and returns -1. Colour tables are counted apart, so the first one again goes to band
  // 1.
  EXPECT_EQ(1, GDBSegCreate(fp, "", "", GDB_SEG_LUT));
  EXPECT_EQ(2, GDBSegCreate(fp, "", "", GDB_SEG_LUT));
  EXPECT_EQ(-1, GDBSegCreate(fp, "", "", GDB_SEG_LUT));
  EXPECT_EQ(1, GDBSegCreate(fp, "", "", GDB_SEG_PCT));
  EXPECT_EQ(-1, GDBGetFormatInfo(RNH_FORMAT)->SegCreate(fp, "", "", GDB_SEG_VECTOR));
  EXPECT_EQ(11, IMPErrno());
  EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("creation of")) << IMPErrString();
  // Lookup tables hold one entry a line, colour files a count line and
  // "value red green blue" with a quoted description.
  std::string identity, grey = "256\n";
  // A new lookup table maps each value to itself, and a new colour table is a grey ramp with empty
  // descriptions. The files are compared byte for byte, so the three-column padding matters.
  for (int i = 0; i < 256; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%3d\n", i);
    identity += line;
    std::snprintf(line, sizeof line, "%3d %3d %3d %3d \"\"\n", i, i, i, i);
    grey += line;
  }
  EXPECT_EQ(identity, ReadFile(dir_.file("cls_1.lut")));
  EXPECT_EQ(identity, ReadFile(dir_.file("cls_2.lut")));
  EXPECT_EQ(grey, ReadFile(dir_.file("cls_1.rgb")));
  // Position 0 means that the description begins with this text.
  EXPECT_EQ(0u, Text(fp, GDB_SEG_PCT, 1).find("VEMBL RGB File:"));
  EXPECT_NE(std::string::npos, Text(fp, GDB_SEG_LUT, 2).find("cls_2.lut"));

  uint8_t table[256];
  // The reversed table differs from the identity written at creation, so the file must really have
  // been rewritten: it now runs from 255 down to 0.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  ASSERT_EQ(1, GDBLutIO(fp, 1, 2, table));
  GDBClose(fp);
  std::string reversed;
  for (int i = 0; i < 256; ++i) reversed += MkName("%3d\n", 255 - i);
  EXPECT_EQ(reversed, ReadFile(dir_.file("cls_2.lut")));

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  uint8_t back[256];
  ASSERT_EQ(1, GDBLutIO(fp, 0, 2, back));
  EXPECT_EQ(0, std::memcmp(table, back, 256));
  StringList meta = GDBMetaDataIO(fp, 0, 2, 1, nullptr);
  const char* colour = FetchAuxEntry(meta, "Class_200_Color");
  EXPECT_STREQ("(RGB:200 200 200)", colour ? colour : "");
  const char* description = FetchAuxEntry(meta, "Class_200_Desc");
  // The fallback text tells a missing entry from one that is present but empty, as the quoted
  // empty description requires.
  EXPECT_STREQ("", description ? description : "(none)");
  DestroyStringList(meta);
  GDBClose(fp);
}

TEST_F(RNHDriver, BitmapBand) {
  const std::string path = dir_.file("bm.rnh");
  // No image channels are asked for. The band comes into being with the bitmap segment, so the
  // search right after creation finds none.
  FILE* fp = GDBCreate(RNH_FORMAT, path.c_str(), 10, 3, 0, 1, "");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(-1, GDBSegNext(fp, GDB_SEG_BITMAP, 0));
  ASSERT_EQ(1, GDBSegCreate(fp, "", "mask", GDB_SEG_BITMAP));
  // A second band would need a header layout of its own.
  EXPECT_EQ(-1, GDBSegCreate(fp, "", "again", GDB_SEG_BITMAP));
  // Pixels (0, 0) and (9, 2) set: bit j * 10 + i of the buffer.
  uint8_t bits[4] = {};
  bits[0] = 0x80;
  bits[29 / 8] = static_cast<uint8_t>(0x80 >> (29 % 8));
  GDBBitmapIO(fp, 1, 1, 0, 0, 10, 3, bits, 10, 3);
  GDBClose(fp);
  // Lines of the band file are two bytes; pixel 9 of line 2 is bit 6 of
  // byte 5. (The raw engine writes whole blocks: the file may be longer.)
  EXPECT_EQ(std::string("\x80\0\0\0\0\x40", 6), ReadFile(dir_.file("bm.rnl")).substr(0, 6));
  const std::string header = ReadFile(path);
  EXPECT_NE(std::string::npos, header.find("STORAGE_FORMAT 0 1 1 1 0\n")) << header;
  EXPECT_NE(std::string::npos, header.find("BANDS 1 4 0 0\n")) << header;
  EXPECT_NE(std::string::npos, header.find("BAND_FILE bm.rnl\nBAND_TITLE mask\nBAND_LIMITS 0 1\nCLASSIFICATION 0\n"))
      << header;

  WriteFile(dir_.file("bm.rgb"), "1\n1 0 0 255 \"water\"\n");
  fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  // The 1-bit band is not counted as a channel; it shows up as bitmap segment 1.
  EXPECT_EQ((std::vector<int>{10, 3, 0}), Size(fp));
  EXPECT_EQ(1, GDBSegNext(fp, GDB_SEG_BITMAP, 0));
  EXPECT_EQ(-1, GDBSegNext(fp, GDB_SEG_BITMAP, 1));
  EXPECT_EQ("mask", Text(fp, GDB_SEG_BITMAP, 1));
  // The buffer starts at zero because 30 pixels fill 30 of its 32 bits, and the comparison below
  // covers the last two as well.
  uint8_t read[4] = {};
  GDBBitmapIO(fp, 0, 1, 0, 0, 10, 3, read, 10, 3);
  EXPECT_EQ(0, std::memcmp(bits, read, sizeof bits));
  const std::string meta = Entries(GDBMetaDataIO(fp, 0, GDB_SEG_BITMAP, 1, nullptr));
  EXPECT_NE(std::string::npos, meta.find("Class_1_Color: (RGB:0 0 255)")) << meta;
  char title[] = "water";
  EXPECT_EQ(1, GDBGetFormatInfo(RNH_FORMAT)->SegDescIO(fp, 1, GDB_SEG_BITMAP, 1, title));
  GDBClose(fp);
  // The band's title line is rewritten, not added again.
  const std::string retitled = ReadFile(path);
  EXPECT_NE(std::string::npos, retitled.find("BAND_FILE bm.rnl\nBAND_TITLE water\n")) << retitled;
  // The first and the last BAND_FILE being the same one proves that the band is still listed once.
  EXPECT_EQ(retitled.find("BAND_FILE"), retitled.rfind("BAND_FILE")) << retitled;
}

TEST_F(RNHDriver, TwoBandRasterWithTablesIsCreatedAnewEqual) {
  // Two 16-bit bands, a lookup table and a colour file for band 1, as
  // another program writes them.
  std::string one, two;
  // Read most significant byte first, band 1 holds i * 256 + i * 7, and band 2 starts at 255 * 256
  // = 65280, which would turn negative if taken as signed.
  for (int i = 0; i < 12; ++i) {
    one += static_cast<char>(i), one += static_cast<char>(i * 7);
    two += static_cast<char>(255 - i), two += static_cast<char>(i);
  }
  WriteFile(dir_.file("shot_1.rnl"), one);
  WriteFile(dir_.file("shot_2.rnl"), two);
  WriteFile(dir_.file("shot.rnh"),
            "VERSION 5.3\nTITLE shot\nSTORAGE_FORMAT 0 1 16 21 0\nDIMENSION 3 4\n"
            "PROJECTION 3 1 -75.0 0.0 0.9996 500000.0 0.0\nGEO_REFERENCE 1\nm 25 25 m 0 0 400000 4500000 0.0\n"
            "BANDS 2 4 0 0\nBAND_FILE shot_1.rnl\nBAND_TITLE visible\nBAND_FILE shot_2.rnl\nBAND_TITLE thermal\n");
  std::string lut, rgb = "256\n";
  for (int i = 0; i < 256; ++i) {
    // Entry 3 is 9, and from entry 86 on the values wrap: 258 becomes 2. The table thus differs
    // from the identity that a new one holds.
    lut += MkName("%3d\n", (i * 3) % 256);
    rgb += MkName("%3d %3d %3d %3d \"\"\n", i, i, i, i);
  }
  WriteFile(dir_.file("shot_1.lut"), lut);
  WriteFile(dir_.file("shot_1.rgb"), rgb);

  // What is compared between the two rasters. The lut array has no initial value and is filled by
  // the read below.
  struct Raster {
    std::vector<float> bands[2];
    std::string titles[2];
    ProjInfo_t projection{};
    std::vector<int> luts;
    uint8_t lut[256];
    std::string meta;
  };
  // The result goes out through a reference because the ASSERT macros need a function that returns
  // void.
  auto read = [&](const std::string& path, Raster& r) {
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    ASSERT_EQ((std::vector<int>{4, 3, 2}), Size(fp));
    for (int b = 0; b < 2; ++b) {
      r.bands[b] = Read(fp, b + 1, 4, 3);
      char title[100] = "";
      GDBChanDescIO(fp, 0, b + 1, title);
      r.titles[b] = title;
    }
    GDBProjectionIO(fp, 0, &r.projection);
    // The search starts at 0 here and ends at the first number that is not positive.
    for (int s = GDBSegNext(fp, GDB_SEG_LUT, 0); s > 0; s = GDBSegNext(fp, GDB_SEG_LUT, s)) r.luts.push_back(s);
    GDBLutIO(fp, 0, 1, r.lut);
    r.meta = Entries(GDBMetaDataIO(fp, 0, 2, 1, nullptr));
    GDBClose(fp);
  };
  Raster original;
  read(dir_.file("shot.rnh"), original);
  // Sample 7 has the bytes 7 and 49, the high one first.
  EXPECT_EQ(static_cast<float>(7 * 256 + 49), original.bands[0][7]);
  EXPECT_EQ("thermal", original.titles[1]);
  EXPECT_EQ(std::vector<int>{1}, original.luts);
  EXPECT_EQ(9, original.lut[3]);
  EXPECT_DOUBLE_EQ(4500000 + 3 * 25, original.projection.ul_y);
  EXPECT_NE(std::string::npos, original.meta.find("Class_9_Color")) << original.meta;

  FILE* fp = GDBCreate(RNH_FORMAT, dir_.file("copy.rnh").c_str(), 4, 3, 2, 3, "");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  for (int b = 0; b < 2; ++b) {
    const int channel = b + 1;
    GDBRealChanIO(fp, 1, 0, 0, 4, 3, original.bands[b].data(), 4, 3, 1, &channel);
    // The call takes a writable buffer, so it gets a copy and the original title stays as it was
    // for the comparison.
    std::string title = original.titles[b];
    GDBChanDescIO(fp, 1, channel, &title[0]);
  }
  GDBProjectionIO(fp, 1, &original.projection);
  // The segment has to exist before its entries can be written; the next call replaces the
  // identity it starts with.
  ASSERT_EQ(1, GDBSegCreate(fp, "", "", GDB_SEG_LUT));
  ASSERT_EQ(1, GDBLutIO(fp, 1, 1, original.lut));
  // No colours are copied: a new colour table is a grey ramp, the very content of the source file.
  ASSERT_EQ(1, GDBSegCreate(fp, "", "", GDB_SEG_PCT));
  GDBClose(fp);

  Raster copy;
  read(dir_.file("copy.rnh"), copy);
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(original.bands[b], copy.bands[b]) << b;
    EXPECT_EQ(original.titles[b], copy.titles[b]) << b;
  }
  EXPECT_STREQ(original.projection.geosys, copy.projection.geosys);
  EXPECT_DOUBLE_EQ(original.projection.ul_x, copy.projection.ul_x);
  EXPECT_DOUBLE_EQ(original.projection.ul_y, copy.projection.ul_y);
  EXPECT_DOUBLE_EQ(original.projection.pixel_x, copy.projection.pixel_x);
  EXPECT_DOUBLE_EQ(original.projection.pixel_y, copy.projection.pixel_y);
  EXPECT_EQ(original.luts, copy.luts);
  EXPECT_EQ(0, std::memcmp(original.lut, copy.lut, 256));
  // The metadata names the file's own lookup table; the colours are the
  // same.
  auto colours = [](const std::string& meta) {
    std::string kept;
    // Goes from newline to newline and keeps the lines that begin with Class_. Text after the last
    // newline would be dropped, but Entries ends each line with one.
    for (size_t at = 0, end; (end = meta.find('\n', at)) != std::string::npos; at = end + 1)
      if (meta.compare(at, 6, "Class_") == 0) kept += meta.substr(at, end + 1 - at);
    return kept;
  };
  EXPECT_EQ(colours(original.meta), colours(copy.meta));
  // The band files are compared over the 24 bytes of the samples, since the file may be longer;
  // the table files must match as a whole.
  EXPECT_EQ(one, ReadFile(dir_.file("copy_1.rnl")).substr(0, one.size()));
  EXPECT_EQ(two, ReadFile(dir_.file("copy_2.rnl")).substr(0, two.size()));
  EXPECT_EQ(lut, ReadFile(dir_.file("copy_1.lut")));
  EXPECT_EQ(rgb, ReadFile(dir_.file("copy_1.rgb")));
}

}  // namespace

}  // namespace rnh_test
