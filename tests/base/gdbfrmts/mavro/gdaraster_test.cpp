// Tests of raster covers: cover headers and names from the writer's maps
// in both byte orders, decoding run-length lines, real covers, hostile
// lines, and maps without a raster file.
#include "base/gdbfrmts/mavro/gdaraster.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "mavrofixture.h"
#include "testsupport.h"

namespace {

// Opens maps written from option strings and checks what the cover calls report and decode. A
// cover is reached by kind and number: gdaCoverInfo describes it, while reading goes through an
// accessor that is opened, asked for lines and closed. Each test keeps its map in this holder,
// declared after the temporary directory, so the map is closed before the directory object goes
// away even when an assertion leaves early.
struct Map {
  MapRecord* m = nullptr;
  ~Map() { gdaMapClose(m); }
};

}  // namespace

TEST(GdaRasterTest, CoversDescribeThemselvesAndDecodeTheirLines) {
  for (const char* order : {"little", "big"}) {
    SCOPED_TRACE(order);
    TempDir dir;
    const std::string base = dir.file("r");
    // A cover is given as kind, number, bytes per value and pixels, then one slash per line. In
    // the line -3,5,7 the negative count repeats the next value, so it decodes to 5, 5, 5, 7.
    ASSERT_EQ(WriteMavroFixture(base, order,
                                "cover=1,2,2,4/-3,5,7/1,2,3,4 cover=3,2,1,5/1,2,3,4,250 cover=2,7,4,3/-2,70000,9 "
                                "covername=2:PCOV:SCOV"),
              "");
    Map map;
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &map.m), 0) << LastGdaError();
    GDACoverInfo info;
    ASSERT_EQ(gdaCoverInfo(map.m, 1, 2, &info), 0) << LastGdaError();
    // The level's two names go to the polygon cover and the surface cover of number 2. The
    // reference cover further down has none and yields an empty text.
    EXPECT_STREQ(info.name, "PCOV");
    EXPECT_EQ(info.pixels, 4);
    EXPECT_EQ(info.lines, 2);
    EXPECT_EQ(info.valueSize, 2);
    EXPECT_EQ(info.cellWidth, 10);
    EXPECT_EQ(info.maximum, 7);
    EXPECT_EQ(info.isReal, 0);
    ASSERT_EQ(gdaCoverInfo(map.m, 3, 2, &info), 0);
    EXPECT_STREQ(info.name, "SCOV");
    ASSERT_EQ(gdaCoverInfo(map.m, 2, 7, &info), 0);
    EXPECT_STREQ(info.name, "");
    EXPECT_EQ(gdaCoverInfo(map.m, 1, 3, &info), gdaNoSuchObjectErr);
    EXPECT_NE(LastGdaError().find("Polygon Cover"), std::string::npos) << LastGdaError();
    EXPECT_EQ(gdaCoverInfo(map.m, 4, 1, &info), gdaNoSuchObjectErr);

    RasterAccessor* a = nullptr;
    ASSERT_EQ(gdaOpenRasterAccessor(map.m, 1, 2, &a), 0) << LastGdaError();
    int16_t lines[8];
    // Lines count from 1 and the size is in bytes: two lines of four 16-bit values need exactly
    // these 16.
    ASSERT_EQ(gdaReadRasterLines(a, 1, 2, lines, sizeof lines), 0) << LastGdaError();
    EXPECT_EQ(std::vector<int16_t>(lines, lines + 8), (std::vector<int16_t>{5, 5, 5, 7, 1, 2, 3, 4}));
    EXPECT_EQ(gdaReadRasterLines(a, 2, 2, lines, sizeof lines), gdaParamErr);
    EXPECT_EQ(gdaReadRasterLines(a, 0, 1, lines, sizeof lines), gdaParamErr);
    EXPECT_EQ(gdaReadRasterLines(a, 1, 2, lines, 7), gdaBufferTooSmallErr);
    ASSERT_EQ(gdaCloseRasterAccessor(&a), 0);

    ASSERT_EQ(gdaOpenRasterAccessor(map.m, 3, 2, &a), 0) << LastGdaError();
    uint8_t bytes[5];
    ASSERT_EQ(gdaReadRasterLines(a, 1, 1, bytes, sizeof bytes), 0) << LastGdaError();
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{1, 2, 3, 4, 250}));
    ASSERT_EQ(gdaCloseRasterAccessor(&a), 0);

    ASSERT_EQ(gdaOpenRasterAccessor(map.m, 2, 7, &a), 0) << LastGdaError();
    // The output type follows the cover's value size, here four bytes, since 70000 does not fit in
    // 16 bits.
    int32_t wide[3];
    ASSERT_EQ(gdaReadRasterLines(a, 1, 1, wide, sizeof wide), 0) << LastGdaError();
    EXPECT_EQ(std::vector<int32_t>(wide, wide + 3), (std::vector<int32_t>{70000, 70000, 9}));
    ASSERT_EQ(gdaCloseRasterAccessor(&a), 0);
  }
}

TEST(GdaRasterTest, OneByteLinesHoldThePixelsRoundedToEven) {
  TempDir dir;
  const std::string base = dir.file("b");
  ASSERT_EQ(WriteMavroFixture(base, "big", "cover=1,1,1,5/9,8,7,6,5"), "");
  const std::string bytes = ReadFile(base + ".rfl");
  Map map;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &map.m), 0) << LastGdaError();
  // Addresses count 16-bit words. The first line's address stands 32 words into the cover header,
  // and the line opens with its own length.
  const int32_t header = map.m->coverSlots[0];
  const int32_t line = RawLong(bytes, header + 32, true);
  // Five one-byte pixels are padded to six, which makes three words.
  EXPECT_EQ(RawWord(bytes, line, true), 3);
}

TEST(GdaRasterTest, RealCoversScaleTheirStoredValues) {
  TempDir dir;
  const std::string base = dir.file("s");
  ASSERT_EQ(WriteMavroFixture(base, "little", "cover=3,1,2,3,0,100,10/260,0,10 cover=3,2,2,2,4,0,1/3,1"), "");
  Map map;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &map.m), 0) << LastGdaError();
  RasterAccessor* a = nullptr;
  ASSERT_EQ(gdaOpenRasterAccessor(map.m, 3, 1, &a), 0) << LastGdaError();
  double values[3];
  ASSERT_EQ(gdaReadRasterLines(a, 1, 1, values, sizeof values), 0) << LastGdaError();
  // The numbers behind the pixel count scale the stored values: (260 - 10) / 100 = 2.5.
  EXPECT_DOUBLE_EQ(values[0], 2.5);
  // A stored 0 means no value and becomes DBL_MAX, where plain scaling would have given -0.1.
  EXPECT_EQ(values[1], DBL_MAX);
  EXPECT_DOUBLE_EQ(values[2], 0.0);
  ASSERT_EQ(gdaCloseRasterAccessor(&a), 0);
  ASSERT_EQ(gdaOpenRasterAccessor(map.m, 3, 2, &a), 0) << LastGdaError();
  ASSERT_EQ(gdaReadRasterLines(a, 1, 1, values, sizeof values), 0) << LastGdaError();
  // Here the factor multiplies instead: (3 - 1) * 4 = 8.
  EXPECT_DOUBLE_EQ(values[0], 8.0);
  EXPECT_DOUBLE_EQ(values[1], 0.0);
  ASSERT_EQ(gdaCloseRasterAccessor(&a), 0);
}

TEST(GdaRasterTest, DamagedLinesGiveStatus23) {
  struct Case {
    const char* cover;
  } cases[] = {
      {"cover=1,1,2,3/-3,5,7"},         // more values than pixels
      {"cover=1,1,2,3/5,-2"},           // a run count in the last place
      {"cover=1,1,2,3/5,5"},            // too few values
      {"cover=1,1,2,3/-32768,1"},       // a run far beyond the line
      {"cover=1,1,4,3/-2147483647,1"},  // the same with wide items
      {"cover=1,1,1,5/1,2,3"},          // a byte line of the wrong length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cover);
    TempDir dir;
    const std::string base = dir.file("h");
    ASSERT_EQ(WriteMavroFixture(base, "big", c.cover), "");
    Map map;
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &map.m), 0) << LastGdaError();
    RasterAccessor* a = nullptr;
    // Opening the map and the accessor succeeds even with damaged lines, as the damage shows just
    // when the line is decoded.
    ASSERT_EQ(gdaOpenRasterAccessor(map.m, 1, 1, &a), 0) << LastGdaError();
    // At 32 bytes the buffer exceeds what any of these lines needs, so a failure can't come from
    // its size.
    int32_t out[8];
    EXPECT_EQ(gdaReadRasterLines(a, 1, 1, out, sizeof out), gdaBadRasterDataErr);
    gdaCloseRasterAccessor(&a);
  }
}

TEST(GdaRasterTest, MapsWithoutARasterFileOrReferenceDirectoryHaveNoCovers) {
  TempDir dir;
  const std::string base = dir.file("n");
  ASSERT_EQ(WriteMavroFixture(base, "little", "noraster"), "");
  Map map;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &map.m), 0) << LastGdaError();
  GDACoverInfo info;
  // The map itself opens without a raster file, and asking for a cover then reports that it does
  // not exist.
  EXPECT_EQ(gdaCoverInfo(map.m, 1, 1, &info), gdaNoSuchObjectErr);
  gdaMapClose(map.m);
  // Cleared by hand because the holder would otherwise close the same map a second time if the
  // next open fails.
  map.m = nullptr;
  ASSERT_EQ(WriteMavroFixture(base, "little", "norefdir cover=3,4,2,1/5"), "");
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &map.m), 0) << LastGdaError();
  // Without the reference directory, kind 2 alone is affected and the surface cover is still
  // found.
  EXPECT_EQ(gdaCoverInfo(map.m, 3, 4, &info), 0) << LastGdaError();
  EXPECT_EQ(gdaCoverInfo(map.m, 2, 4, &info), gdaNoSuchObjectErr);
}
