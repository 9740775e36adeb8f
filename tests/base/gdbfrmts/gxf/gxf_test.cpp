// Grid exchange files: keyword headers written by hand for row order, scaling, value syntax and refusals; created
// files checked byte by byte and read by GDAL.
#include "base/gdbfrmts/gxf/gxf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace gxf_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// A header of keyword records and the grid after it.
std::string Gxf(const std::string& extra, const std::string& grid, int points = 2, int rows = 3) {
  // Extra records go in before #GRID, because everything after that keyword is read as grid
  // values. The defaults describe 2 points by 3 rows.
  return "#TITL\nA small grid\n#POIN\n" + std::to_string(points) + "\n#ROWS\n" + std::to_string(rows) + "\n" + extra +
         "#GRID\n" + grid;
}

class GxfDriver : public ::testing::Test {
 protected:
  void SetUp() override { GXFRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  // Reads one full image line as floats from the only channel. Line numbers count from the top of
  // the image, whichever way the file stores its rows.
  std::vector<float> Line(FILE* fp, int line, int pixels) {
    std::vector<float> v(static_cast<size_t>(pixels));
    const int one = 1;
    GDBRealChanIO(fp, 0, 0, line, pixels, 1, v.data(), pixels, 1, 1, &one);
    return v;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(GxfDriver, SenseOrdersTheRows) {
  struct Case {
    const char* sense;
    float line0, line2;
    bool warned;
  } cases[] = {
      {"", 5, 1, false}, {"#SENS\n1\n", 5, 1, false}, {"#SENS\n-2\n", 1, 5, false}, {"#SENS\n2\n", 1, 5, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sense);
    const std::string path = Write("sense" + std::to_string(n++) + ".gxf", Gxf(c.sense, "1 2\n3 4\n5 6\n"));
    // Must exist before the open call, since the warning is raised while the header is read.
    Warnings warnings;
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(fp2type(fp), GXF_FORMAT);
    EXPECT_EQ(warnings.seen.size() == 1, c.warned);
    if (c.warned) EXPECT_NE(warnings.seen[0].find("#SENSE value of 2 unsupported"), std::string::npos);
    EXPECT_EQ(Line(fp, 0, 2)[0], c.line0);
    EXPECT_EQ(Line(fp, 2, 2)[0], c.line2);
    // The middle row is the same in both orders, and its two values show that points are not
    // reversed along with the rows.
    EXPECT_EQ(Line(fp, 1, 2), (std::vector<float>{3, 4}));
    char title[80] = {};
    EXPECT_EQ(GDBChanDescIO(fp, 0, 1, title), 1);
    EXPECT_STREQ(title, "A small grid");
    GDBClose(fp);
  }
}

TEST_F(GxfDriver, ValuesAndTransform) {
  // The transform is scale then offset: 5 * 2 + 10 = 20 and 1 * 2 + 10 = 12. With a single number
  // it is dropped with a warning and the values stay as stored. In the lower-case case "1.5e+03"
  // falls apart into 1.5 and +03, that is 3.
  struct Case {
    const char* name;
    std::string extra, grid;
    std::vector<float> line0;
    bool warned;
  } cases[] = {
      {"transform", "#TRAN\n2.0 10.0\n", "5 1\n", {20, 12}, false},
      {"one number", "#TRAN\n2.0\n", "5 1\n", {5, 1}, true},
      {"exponents", "", "1.5E+03 1.5D+03\n", {1500, 1500}, false},
      // A lower-case e separates values; rows may run over lines and
      // values over several separators.
      {"lower-case e", "", "1.5e+03\n", {1.5f, 3}, false},
      {"free layout", "", " 7,,\n\n  8 9", {7, 8}, false},
      {"CR LF", "", "1 2\r\n3 4\r\n", {1, 2}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("values" + std::to_string(n++) + ".gxf", Gxf("#SENS\n-2\n" + c.extra, c.grid));
    Warnings warnings;
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(warnings.seen.size() == 1, c.warned);
    EXPECT_EQ(Line(fp, 0, 2), c.line0);
    GDBClose(fp);
  }
  // A fixed-length variant: 10-character records without line ends.
  const std::string fixed =
      "##MTL 10  #POIN     2         #ROWS     1         #SENS     -2        #GRID     3 4       ";
  // The ##MTL record gives the length 10, and each keyword and each value is then padded to ten
  // characters; with no line ends, the length alone separates the records.
  const std::string path = Write("fixed.gxf", fixed);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 2);
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(Line(fp, 0, 2), (std::vector<float>{3, 4}));
  GDBClose(fp);
}

TEST_F(GxfDriver, Refusals) {
  // The last two cases announce 200000 * 100000 cells in a file of a few bytes. They must be
  // refused on opening, whether the grid holds two values or none.
  struct Case {
    const char* name;
    std::string bytes;
    const char* mode;
    int error;
    const char* message;
  } cases[] = {
      {"compressed", Gxf("#GTYP\n1\n", "1 2\n"), "r", 108, "Compressed GXF files are not supported."},
      {"no points", Gxf("", "1 2\n", 0), "r", 100, "#POIN"},
      {"no rows", Gxf("", "1 2\n", 2, -1), "r", 100, "#ROWS"},
      {"update", Gxf("", "1 2\n3 4\n5 6\n"), "r+", 2, "Cannot update an existing GXF file."},
      {"access", Gxf("", "1 2\n3 4\n5 6\n"), "w", 11, "access"},
      {"rows past the file", Gxf("", "1 2\n", 200000, 100000), "r", 19, "damaged"},
      {"an empty grid of that size", Gxf("", "", 200000, 100000), "r", 19, "damaged"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("bad" + std::to_string(n++) + ".gxf", c.bytes);
    // Calls the driver directly, so the error number and text checked next are its own.
    EXPECT_EQ(GXFOpen(path.c_str(), c.mode), nullptr);
    EXPECT_EQ(IMPErrno(), c.error);
    EXPECT_NE(ErrText().find(c.message), std::string::npos) << ErrText();
  }
  // Without "#GTYP" a file opens.
  const std::string path = Write("plain.gxf", Gxf("", "1 2\n3 4\n5 6\n"));
  FILE* fp = GXFOpen(path.c_str(), "r");
  EXPECT_NE(fp, nullptr) << ErrText();
  GXFClose(fp);
  // The probe wants one of the keywords.
  GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
  EXPECT_EQ(GXFTestOpen(probe), 1);
  GDBTestInfoDestroy(probe);
  // A title alone is not enough for the probe, although #TITL is a keyword of the format.
  const std::string other = Write("other.gxf", "#TITL\nnothing\n");
  probe = GDBTestInfoMarshal(other.c_str(), nullptr);
  EXPECT_EQ(GXFTestOpen(probe), 0);
  GDBTestInfoDestroy(probe);
}

TEST_F(GxfDriver, CreatedFilesHaveTheFixedLayoutAndReadInGdal) {
  const std::string path = dir_.file("made.gxf");
  FILE* fp = GDBCreate(GXF_FORMAT, path.c_str(), 7, 3, 1, 4, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  // Rows not yet written read as zeros.
  EXPECT_EQ(Line(fp, 1, 7), std::vector<float>(7, 0.0f));
  const int one = 1;
  std::vector<float> all(21);
  // The values run from -4 to 26 in steps of 1.5. They are exact as floats and have one decimal,
  // so the three decimals in the file lose nothing and the read back can be compared for equality.
  for (int i = 0; i < 21; ++i) all[i] = static_cast<float>(i) * 1.5f - 4;
  GDBRealChanIO(fp, 1, 0, 0, 7, 3, all.data(), 7, 3, 1, &one);
  EXPECT_EQ(Line(fp, 2, 7), std::vector<float>(all.begin() + 14, all.end()));
  GDBClose(fp);

  const std::string bytes = ReadFile(path);
  // Six values, CR LF, one value, CR LF: 95 bytes a row.
  ASSERT_EQ(bytes.size(), 276u + 3 * 95);
  EXPECT_EQ(bytes.substr(0, 7), "#TITL\r\n");
  // The title takes a fixed 80 bytes after its keyword, 7 + 80 = 87. The number is right-aligned
  // in ten characters, so the record has 7 + 10 + 2 = 19 bytes.
  EXPECT_EQ(bytes.substr(87, 19), "#POIN\r\n         7\r\n");
  EXPECT_EQ(bytes.substr(268, 8), "#GRID\r\n ");
  // Sense 1: the image's last line is the first row of the file.
  EXPECT_EQ(bytes.substr(276, 13), "       17.000");
  // Six values of 13 characters take 78 bytes; then comes the line break inside the row, the
  // seventh value and the row's own line end.
  EXPECT_EQ(bytes.substr(276 + 78, 17), "\r\n       26.000\r\n");

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  std::vector<float> back(21);
  GDBRealChanIO(fp, 0, 0, 0, 7, 3, back.data(), 7, 3, 1, &one);
  // Creation stores the rows bottom first and opening turns them round again, so the image order
  // is unchanged.
  EXPECT_EQ(back, all);
  GDBClose(fp);

  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  EXPECT_EQ(
      GdalPython(dir_, "d = gdal.Open('" + path +
                           "')\n"
                           "print(d.RasterXSize, d.RasterYSize, gdal.GetDataTypeName(d.GetRasterBand(1).DataType))\n"
                           "print([round(float(v), 3) for v in d.GetRasterBand(1).ReadAsArray().flatten()])\n"),
      "7 3 Float32\n" + [&] {
        std::string list = "[";
        for (size_t i = 0; i < all.size(); ++i) {
          char v[32];
          // One decimal is enough for multiples of 0.5 and matches how Python prints these floats,
          // such as "-4.0, -2.5".
          std::snprintf(v, sizeof v, "%s%.1f", i ? ", " : "", static_cast<double>(all[i]));
          list += v;
        }
        return list + "]\n";
      }());
}

TEST_F(GxfDriver, HandWrittenFilesReadAsGdalReadsThem) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string path =
      Write("hand.gxf", Gxf("#SENS\n1\n#XORI\n100\n#YORI\n200\n#PTSE\n5\n#RWSE\n5\n", "1 2\n3 4\n5 6\n", 2, 3));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  std::string ours;
  // Goes from the top image line down, which for sense 1 gives "5 6 3 4 1 2 ", the order in which
  // GDAL returns its rows.
  for (int line = 0; line < 3; ++line)
    for (float v : Line(fp, line, 2)) ours += std::to_string(static_cast<int>(v)) + " ";
  ProjInfo_t p{};
  EXPECT_EQ(GXFProjectionIO(fp, 0, &p), 0);
  GDBClose(fp);
  const std::string gdal = GdalPython(dir_, "d = gdal.Open('" + path +
                                                "')\n"
                                                "print(' '.join(str(int(v)) for v in "
                                                "d.GetRasterBand(1).ReadAsArray().flatten()), end=' ')\n"
                                                "print()\n");
  EXPECT_EQ(gdal, ours + "\n");
  // The origin is the upper-left corner of the first pixel here (GDAL
  // takes it for the pixel's centre).
  EXPECT_EQ(p.ul_x, 100.0);
  EXPECT_EQ(std::string(p.geosys).substr(0, 5), "METRE");
  // #YORI is the lower edge of the grid and the projection wants the upper one: 200 + 3 rows * 5 =
  // 215.
  EXPECT_EQ(p.ul_y, 215.0);
  EXPECT_EQ(p.pixel_y, -5.0);
}

TEST_F(GxfDriver, GeoreferencingAndTitleAreWrittenInPlace) {
  const std::string path = dir_.file("geo.gxf");
  // No row is written in this test, so the file stays at its header of 276 bytes and the offsets
  // below are all header fields.
  FILE* fp = GXFCreate(path.c_str(), 4, 100, 1, 4, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t p{};
  EXPECT_EQ(GXFProjectionIO(fp, 0, &p), 0);
  // A new file has no georeferencing and reports pixels as its unit. After the corner and pixel
  // sizes are written the unit reads back as METRE, though p still says PIXEL.
  EXPECT_EQ(std::string(p.geosys).substr(0, 5), "PIXEL");
  p.ul_x = 1000;
  p.ul_y = 5000;
  p.pixel_x = 10;
  p.pixel_y = -10;
  EXPECT_EQ(GXFProjectionIO(fp, 1, &p), 0);
  ProjInfo_t back{};
  EXPECT_EQ(GXFProjectionIO(fp, 0, &back), 0);
  EXPECT_EQ(std::string(back.geosys).substr(0, 5), "METRE");
  EXPECT_EQ(back.ul_x, 1000.0);
  EXPECT_EQ(back.ul_y, 5000.0);
  EXPECT_EQ(back.pixel_x, 10.0);
  EXPECT_EQ(back.pixel_y, -10.0);
  char title[] = "Gravity";
  EXPECT_EQ(GXFChanDescIO(fp, 1, 1, title), 1);
  GXFClose(fp);
  const std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 276u);
  // The rest of the title field is filled with blanks, so a shorter title leaves nothing of an
  // older one behind.
  EXPECT_EQ(bytes.substr(7, 9), "Gravity  ");
  // The four numbers have fixed fields of 12 characters and lie 21 bytes apart: 12 for the number,
  // 2 for its line end and 7 for the next keyword line. That is what lets them be rewritten
  // without moving the grid.
  EXPECT_EQ(bytes.substr(132, 12), "      10.000");
  EXPECT_EQ(bytes.substr(153, 12), "      10.000");
  EXPECT_EQ(bytes.substr(174, 12), "    1000.000");
  // The lower edge is stored, not the upper one passed in: 5000 - 100 lines * 10 = 4000. Reading
  // adds the height again, so ul_y returns as 5000.
  EXPECT_EQ(bytes.substr(195, 12), "    4000.000");
  // Reopened, the new values hold.
  fp = GXFOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t again{};
  GXFProjectionIO(fp, 0, &again);
  EXPECT_EQ(again.ul_y, 5000.0);
  char text[80] = {};
  GXFChanDescIO(fp, 0, 1, text);
  EXPECT_EQ(std::string(text).substr(0, 7), "Gravity");
  GXFClose(fp);
  // An existing file is not overwritten: the same path gives null, and the file has to be removed
  // first.
  EXPECT_EQ(GXFCreate(path.c_str(), 4, 100, 1, 4, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 2);
  // A grid file holds a single channel, so asking for two is refused.
  EXPECT_EQ(GXFCreate(dir_.file("two.gxf").c_str(), 4, 100, 2, 4, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 6);
}

}  // namespace

}  // namespace gxf_test
