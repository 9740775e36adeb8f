// USGS DEM files from an independent writer in every record layout and from GDAL's writer: the profiles'
// places and lengths, packed and exponent-bearing values, partial profiles left as no-data, real elevations,
// the extent checks; new quadrangles written whole and opened files updated in place, both read back by GDAL.
#include "base/gdbfrmts/dem/usgsdem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace usgsdem_test {

namespace {

// Starts the interpreter through the shell and takes exit status 0 as proof that the bindings
// import; the output is thrown away so a missing module leaves no noise in the test log. Nothing
// is cached, so each call costs a Python start.
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// Writes a DEM from the record tables: record A, one record B per profile
// (x, y, values south to north) and record C, in the layout named.
const char kWriter[] =
    "def f6(v): return '%6d' % v\n"
    "def r24(v): return ('%24.15E' % v).replace('E', 'D')\n"
    "def r12(v): return ('%12.5E' % v).replace('E', 'D')\n"
    "def put(rec, at, text):\n"
    "    rec[at:at + len(text)] = text\n"
    "def header(code, zone, xs, ys, zs, pixels, nw, se, datum):\n"
    "    a = bytearray(b' ' * 1024)\n"
    "    put(a, 0, b'TEST QUADRANGLE')\n"
    "    for at, t in ((144, f6(1)), (150, f6(1)), (156, f6(code)), (162, f6(zone)), (528, f6(2)), (534, f6(2)),\n"
    "                  (540, f6(4)), (594, r24(nw[0])), (618, r24(nw[1])), (690, r24(se[0])), (714, r24(se[1])),\n"
    "                  (816, r12(xs)), (828, r12(ys)), (840, r12(zs)), (852, f6(1)), (858, f6(pixels))):\n"
    "        put(a, at, t.encode())\n"
    "    if datum: put(a, 890, ('%2d' % datum).encode())\n"
    "    return a\n"
    "def head(col, x, y, values, low):\n"
    "    h = f6(1) + f6(col) + f6(len(values)) + f6(1) + r24(x) + r24(y) + r24(0) + low + r24(max(values))\n"
    "    return h.encode()\n"
    "def blocked(h, values, block, end):\n"
    "    rec = bytearray(h); at = 144\n"
    "    for v in values:\n"
    "        rec += f6(v).encode(); at += 6\n"
    "        if 1024 - at % 1024 < 10:\n"
    "            rec += b' ' * (1024 - at % 1024); at += 1024 - at % 1024\n"
    "    rec += b' ' * ((1024 - len(rec) % 1024) % 1024)\n"
    "    return b''.join(bytes(rec[i:i + 1024]) + end for i in range(0, len(rec), 1024))\n"
    "def free(h, values, end):\n"
    "    text = h + end\n"
    "    for i in range(0, len(values), 8):\n"
    "        text += ''.join(f6(v) for v in values[i:i + 8]).encode() + end\n"
    "    return text\n"
    "def write(name, layout, code, zone, xs, ys, zs, profiles, nw, se, datum=0, exponent_low=False):\n"
    "    a = header(code, zone, xs, ys, zs, len(profiles), nw, se, datum)\n"
    "    ends = {'1': b'', '884': b'', '2': b'\\n', '4': b'\\r\\n', '3': b'\\n', '5': b'\\r\\n', 'despite': b''}\n"
    "    end = ends[layout]\n"
    "    if layout == '884': out = bytes(a[:884])\n"
    "    elif layout in ('3', '5'): out = bytes(a[:893]) + end\n"
    "    elif layout == 'despite':\n"
    "        a[900:901] = b'\\r'; out = bytes(a)\n"
    "    else: out = bytes(a) + end\n"
    "    for col, (x, y, values) in enumerate(profiles, 1):\n"
    "        low = '-0.5D-01'.rjust(24) if exponent_low else r24(min(values))\n"
    "        h = head(col, x, y, values, low)\n"
    "        if layout in ('3', '5'): out += free(h, values, end)\n"
    "        else: out += blocked(h, values, 1024, end)\n"
    "    c = (f6(0) * 10).ljust(1024).encode()\n"
    "    out += c if layout in ('1', '884', 'despite') else c[:60] + end\n"
    "    open(sys.argv[0].replace('script.py', name), 'wb').write(out)\n";

// Three geographic profiles of `posts` posts, 3 arc-seconds apart: post i
// (south to north) of profile c holds c * 1000 + i - 50.
std::string GeographicCall(const std::string& name, const std::string& layout, bool exponentLow, int posts) {
  // The two corners passed to the writer must agree with the profiles. The last of n posts lies 3
  // * (n - 1) arc-seconds north of 122400, so 150 posts put the top at 122847.
  const std::string n = std::to_string(posts), top = std::to_string(122400 + 3 * (posts - 1));
  return "profiles = [(-424800 + 3 * c, 122400, [c * 1000 + i - 50 for i in range(" + n +
         ")]) for c in range(3)]\n"
         "write('" +
         name + "', '" + layout + "', 0, 0, 3.0, 3.0, 1.0, profiles, (-424800, " + top +
         "), (-424794, 122400), exponent_low=" + (exponentLow ? "True" : "False") + ")\nprint('made')\n";
}

// Returns the whole grid row by row from the north, so the value at a row and column is at index
// row * width + column.
std::vector<float> ReadReal(FILE* fp, int width, int height) {
  std::vector<float> values(static_cast<size_t>(width) * static_cast<size_t>(height));
  const int channel = 1;
  // The buffer has the same size as the window, so one value comes back per post and no resampling
  // can blur a comparison. The zero after the file pointer asks for a read; the tests pass 1 there
  // to write.
  GDBRealChanIO(fp, 0, 0, 0, width, height, values.data(), width, height, 1, &channel);
  return values;
}

class USGSDEMDriver : public ::testing::Test {
 protected:
  // Registration comes before each test body because the files are opened through GDBOpen, which
  // is not told the format.
  void SetUp() override { DEMRegister(); }
  // Runs the writer with the calls given; false without python3-gdal.
  bool Write(const std::string& calls) { return HaveGdal() && GdalPython(dir_, kWriter + calls) == "made\n"; }
  // The Python scripts build their output path by replacing script.py in their own path, so what
  // they write lands here and is found again through file(name).
  TempDir dir_;
  IMPFatalScope trappable_;
};

// The same three profiles go through each layout and must give the same grid, georeferencing and
// metadata. Only the number of posts, and with it the top edge, changes the expected results.
TEST_F(USGSDEMDriver, EveryRecordLayoutReadsTheSameProfiles) {
  // The post counts sit on the edge of a block. The profile header takes 144 of 1024 bytes and
  // each value 6, so 146 values end at byte 1020; the 4 bytes left are padded and value 147 opens
  // the next block.
  struct Case {
    const char* layout;
    bool exponentLow;  // a profile minimum written "-0.5D-01", one value to the free-text scan
    int posts;         // 146 fill one block of a blocked layout, 147 two
  } cases[] = {{"1", false, 150}, {"1", false, 146}, {"1", false, 147}, {"884", false, 150}, {"2", false, 146},
               {"2", false, 147}, {"4", false, 147}, {"3", true, 150},  {"5", true, 150},    {"despite", false, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.posts));
    // Layout and post count both go into the name, as in g1_146.dem and g1_147.dem, so no case
    // overwrites the file of another.
    const std::string name = std::string("g") + c.layout + "_" + std::to_string(c.posts) + ".dem";
    // A skip returns from the whole test, so the remaining cases do not run either.
    if (!Write(GeographicCall(name, c.layout, c.exponentLow, c.posts))) GTEST_SKIP() << "python3-gdal is not installed";
    FILE* fp = GDBOpen(dir_.file(name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    const int lines = c.posts;
    ASSERT_EQ(GDBChanXSize(fp), 3);
    ASSERT_EQ(GDBChanYSize(fp), lines);
    // A height step of 1.0 gives channel type 2; the step of 0.1 in the next test gives 4.
    EXPECT_EQ(GDBChanType(fp, 1), 2);
    const std::vector<float> values = ReadReal(fp, 3, lines);
    // Mismatches are counted and checked once, so a misread layout gives one failure and not
    // hundreds.
    int wrong = 0;
    // Profiles run south to north but rows run north to south, so a row holds post lines - 1 -
    // row. With 150 posts, row 0 of column 2 holds post 149, which is 2000 + 149 - 50 = 2099.
    for (int row = 0; row < lines; ++row)
      for (int col = 0; col < 3; ++col)
        wrong += values[static_cast<size_t>(row) * 3 + static_cast<size_t>(col)] != col * 1000 + (lines - 1 - row) - 50;
    EXPECT_EQ(wrong, 0);
    ProjInfo_t georef{};
    GDBProjectionIO(fp, 0, &georef);
    EXPECT_EQ(std::string(georef.geosys).substr(0, 4), "LONG");
    // The header places post centres while the georeferencing gives the outer edge, so the corner
    // lies half a post, 1.5 arc-seconds, further west and north. Dividing by 3600 turns
    // arc-seconds into degrees.
    EXPECT_NEAR(georef.ul_x, (-424800 - 1.5) / 3600, 1e-9);
    EXPECT_NEAR(georef.ul_y, (122400 + 3 * (lines - 1) + 1.5) / 3600, 1e-9);
    EXPECT_NEAR(georef.pixel_x, 3.0 / 3600, 1e-12);
    // The step is negative because rows count southwards from the upper edge.
    EXPECT_NEAR(georef.pixel_y, -3.0 / 3600, 1e-12);
    const std::vector<std::string> meta = TakeList(GDBMetaDataIO(fp, 0, 2, 1, nullptr));
    // The no-data value is listed even though each post of this grid is filled.
    EXPECT_EQ(meta, (std::vector<std::string>{"ELEVATION_UNITS: METER", "NO_DATA_VALUE: -32767"}));
    char description[96] = {};
    GDBChanDescIO(fp, 0, 1, description);
    // Only the written title is compared, so whatever padding follows it does not matter.
    EXPECT_EQ(std::string(description).substr(0, 15), "TEST QUADRANGLE");
    GDBClose(fp);
  }
}

TEST_F(USGSDEMDriver, PartialUTMProfilesLeaveNoDataAndTenthsGiveReals) {
  // The middle profile starts two rows higher and holds three posts.
  const std::string calls =
      "p = [(500000, 3000000, [10, 11, 12, 13, 14]), (500030, 3000060, [-7, 8, 9]), (500060, 3000000, [1, 2, 3, 4, "
      "5])]\n"
      "write('utm.dem', '1', 1, 11, 30.0, 30.0, 1.0, p, (500000, 3000120), (500060, 3000000), datum=3)\n"
      "write('tenths.dem', '1', 1, 11, 30.0, 30.0, 0.1, p, (500000, 3000120), (500060, 3000000))\n"
      "print('made')\n";
  if (!Write(calls)) GTEST_SKIP() << "python3-gdal is not installed";
  FILE* fp = GDBOpen(dir_.file("utm.dem").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  ASSERT_EQ(GDBChanXSize(fp), 3);
  ASSERT_EQ(GDBChanYSize(fp), 5);
  EXPECT_EQ(GDBChanType(fp, 1), 2);
  // This whole number is exact in a float, so the comparisons below can test for equality.
  const float n = -32767;
  // The middle profile starts at 3000060, two 30-metre posts above 3000000. Its -7, 8 and 9
  // therefore fall in rows 2, 1 and 0 counted from the north, and rows 3 and 4 keep the no-data
  // value.
  EXPECT_EQ(ReadReal(fp, 3, 5), (std::vector<float>{14, 9, 5, 13, 8, 4, 12, -7, 3, 11, n, 2, 10, n, 1}));
  ProjInfo_t georef{};
  GDBProjectionIO(fp, 0, &georef);
  // Datum code 3 names the earth model "D000".
  EXPECT_EQ(std::string(georef.geosys), "UTM    11   D000");
  // Half of a 30-metre post is 15, so the western post at 500000 gives an edge at 499985 and the
  // northern one at 3000120 gives 3000135.
  EXPECT_DOUBLE_EQ(georef.ul_x, 499985);
  EXPECT_DOUBLE_EQ(georef.ul_y, 3000135);
  EXPECT_DOUBLE_EQ(georef.pixel_y, -30);
  GDBClose(fp);
  fp = GDBOpen(dir_.file("tenths.dem").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // Elevations in tenths cannot be held as whole numbers, so the same stored integers now come
  // back through a real channel.
  EXPECT_EQ(GDBChanType(fp, 1), 4);
  const std::vector<float> reals = ReadReal(fp, 3, 5);
  // Index 0 is the stored 14 times 0.1, and index 7, row 2 of column 1, is the stored -7 times
  // 0.1.
  EXPECT_FLOAT_EQ(reals[0], 1.4f);
  EXPECT_FLOAT_EQ(reals[7], -0.7f);
  // The no-data mark must not be multiplied by the height step, or it would read as -3276.7 and no
  // longer match the advertised value.
  EXPECT_EQ(reals[10], n);
  GDBClose(fp);
}

TEST_F(USGSDEMDriver, AnExtentOfNoSensibleSizeIsRefused) {
  const std::string calls =
      "write('tall.dem', '1', 1, 11, 30.0, 30.0, 1.0, [(0, 0, [1]), (30, 300000, [2])], (0, 300000), (30, 0))\n"
      "print('made')\n";
  if (!Write(calls)) GTEST_SKIP() << "python3-gdal is not installed";
  // The northing runs from 0 to 300000 in steps of 30, which makes 300000 / 30 + 1 = 10001 lines.
  // The driver is called directly here, so the error checked next comes from its own open.
  EXPECT_EQ(DEMOpen(dir_.file("tall.dem").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 19);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("Computed ysize of 10001 is illegal"),
            std::string::npos);
  // At 2000 bytes the text is longer than a 1024-byte header record, so it is the content and not
  // a short file that has to be rejected.
  WriteFile(dir_.file("text.dem"), std::string(2000, 'x'));
  EXPECT_EQ(DEMOpen(dir_.file("text.dem").c_str(), "r"), nullptr);
  // A file that is not a DEM gives a different code from the 19 of a DEM with an impossible
  // extent.
  EXPECT_EQ(IMPErrno(), 177);
}

TEST_F(USGSDEMDriver, ChangesToAFreeTextFileAreRefusedAndTheFileKept) {
  if (!Write(GeographicCall("free.dem", "3", false, 150))) GTEST_SKIP() << "python3-gdal is not installed";
  // The bytes are taken before the file is opened for update, so any later write shows up in the
  // final comparison.
  const std::string before = ReadFile(dir_.file("free.dem"));
  FILE* fp = GDBOpen(dir_.file("free.dem").c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  std::vector<int32_t> value = {5};
  const int channel = 1;
  // The north-west post holds 149 - 50 = 99, so writing 5 is a real change that the driver has to
  // deal with.
  GDBIntChanIO(fp, 1, 0, 0, 1, 1, value.data(), 1, 1, 1, &channel);
  // Values of free text have no fixed places to be written back into.
  EXPECT_EQ(DEMSync(fp), -1);
  EXPECT_EQ(IMPErrno(), 338);
  GDBClose(fp);
  // Compared after the close, because closing is a second chance for pending changes to reach the
  // file.
  EXPECT_EQ(ReadFile(dir_.file("free.dem")), before);
}

TEST_F(USGSDEMDriver, AGdalFileReadsAsGdalReadsItAndTakesChangesBack) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  // The source values are i % 500 - 20, from -20 to 479, so negative elevations are covered and no
  // value comes near those written later.
  const std::string made =
      GdalPython(dir_,
                 "import numpy as np\n"
                 "ds = gdal.GetDriverByName('MEM').Create('', 40, 30, 1, gdal.GDT_Int16)\n"
                 "ds.SetGeoTransform((400000, 30, 0, 3800000, 0, -30))\n"
                 "sr = osr.SpatialReference(); sr.ImportFromEPSG(32611); ds.SetProjection(sr.ExportToWkt())\n"
                 "ds.GetRasterBand(1).WriteArray((np.arange(1200).reshape(30, 40) % 500 - 20).astype(np.int16))\n"
                 "gdal.GetDriverByName('USGSDEM').CreateCopy(sys.argv[0].replace('script.py', 'g.dem'), ds, "
                 "options=['PRODUCT=DEFAULT'])\n"
                 "print('made')\n");
  // Everything below needs this file, so a failed script ends the test here.
  ASSERT_EQ(made, "made\n");
  FILE* fp = GDBOpen(dir_.file("g.dem").c_str(), "r+");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 30);
  ProjInfo_t georef{};
  GDBProjectionIO(fp, 0, &georef);
  EXPECT_DOUBLE_EQ(georef.ul_x, 400000);
  EXPECT_DOUBLE_EQ(georef.ul_y, 3800000);
  // GDAL's values at the centres of this driver's posts (its reader puts
  // the grid's edges elsewhere, by up to a post).
  char script[640];
  // Each post centre, half a step in from the cell edge, is turned into GDAL's own row and column
  // through its geotransform, so grids with different edges compare by ground position. The
  // arguments must keep the order of the formats: rows, columns, then origin and step for x and
  // for y.
  std::snprintf(script, sizeof script,
                "import math\n"
                "d = gdal.Open(sys.argv[0].replace('script.py', 'g.dem'))\n"
                "t = d.GetGeoTransform(); a = d.GetRasterBand(1).ReadAsArray()\n"
                "out = []\n"
                "for row in range(%d):\n"
                "    for col in range(%d):\n"
                "        x = %.3f + (col + 0.5) * %.3f; y = %.3f + (row + 0.5) * %.3f\n"
                "        out.append(str(a[int(math.floor((y - t[3]) / t[5])), int(math.floor((x - t[0]) / t[1]))]))\n"
                "print(' '.join(out))\n",
                height, width, georef.ul_x, georef.pixel_x, georef.ul_y, georef.pixel_y);
  // Prints the grid in the form the script prints it, integers parted by spaces with a newline at
  // the end, so whole grids compare as strings. It reads through fp on each call, so it must not
  // be used after the close.
  const auto ours = [&] {
    std::string text;
    for (float v : ReadReal(fp, width, height)) text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(v));
    return text + "\n";
  };
  EXPECT_EQ(ours(), GdalPython(dir_, script));
  // Changes written back in place: a window of positive and negative
  // values, and a new description.
  std::vector<int32_t> window = {1234, -5, 0, 777};
  const int channel = 1;
  // The 2 by 2 window starts at column 10 of row 12, where the source value is 490 - 20 = 470. Row
  // 12 receives 1234 and -5, row 13 receives 0 and 777.
  GDBIntChanIO(fp, 1, 10, 12, 2, 2, window.data(), 2, 2, 1, &channel);
  char description[] = "CHANGED";
  GDBChanDescIO(fp, 1, 1, description);
  // Taken while the file is still open, this is the driver's own view of the changed grid; GDAL's
  // reading after the close must match it.
  const std::string changed = ours();
  GDBClose(fp);
  EXPECT_EQ(GdalPython(dir_, script), changed);
  // Without this check a write that was silently dropped would pass, since both readings would
  // show the old grid. The source never exceeds 479, so 1234 can only come from the window.
  EXPECT_NE(changed.find(" 1234 -5 "), std::string::npos);
  // The description fills the start of the header record, so the new text must be the first bytes
  // of the file.
  EXPECT_EQ(ReadFile(dir_.file("g.dem")).substr(0, 7), "CHANGED");
}

TEST_F(USGSDEMDriver, ANewQuadrangleIsWrittenWholeForGdal) {
  const std::string path = dir_.file("q.dem");
  FILE* fp = DEMCreate(path.c_str(), 0, -118.0, 34.0, 11, "METER");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  // A 7.5-minute quadrangle at 30 metres is some 385 by 465 posts.
  EXPECT_GT(width, 350);
  EXPECT_GT(height, 450);
  std::vector<int32_t> values(static_cast<size_t>(width) * static_cast<size_t>(height));
  // The pattern runs from -100 to 3899, which fits the six-character fields and 16-bit integers
  // and includes negative values.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int32_t>(i % 4000) - 100;
  const int channel = 1;
  GDBIntChanIO(fp, 1, 0, 0, width, height, values.data(), width, height, 1, &channel);
  // The file is closed before the checks below, which need it complete on disk.
  GDBClose(fp);
  // An existing file is not replaced. The read-back further down would also show if this attempt
  // had damaged it.
  EXPECT_EQ(DEMCreate(path.c_str(), 0, -118.0, 34.0, 11, "METER"), nullptr);
  EXPECT_EQ(IMPErrno(), 2);
  EXPECT_EQ(DEMCreate(dir_.file("k.dem").c_str(), 2, -118.0, 34.125, 11, "METER"), nullptr);
  EXPECT_EQ(IMPErrno(), 11);
  // Read back by this driver: the posts inside the quadrangle as written.
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  ASSERT_EQ(GDBChanXSize(fp), width);
  // The centre post is tested because a quadrangle bounded by meridians and parallels sits askew
  // in a UTM grid, so posts near the corners can fall outside it. For 385 by 465 posts the index
  // is 232 * 385 + 192 = 89512, which holds 1512 - 100 = 1412.
  const int middle = height / 2 * width + width / 2;
  const int32_t expected = values[static_cast<size_t>(middle)];
  EXPECT_EQ(ReadReal(fp, width, height)[static_cast<size_t>(middle)], expected);
  ProjInfo_t georef{};
  // Read before the close because the script below needs the corner and the steps.
  GDBProjectionIO(fp, 0, &georef);
  GDBClose(fp);
  // The skip comes this late so that creating, refusing and reading back are still tested on
  // machines without GDAL.
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  char script[512];
  // Only the centre of the middle post is looked up, by ground position. The integer halves of
  // width and height must match those used for the index above, or another post would be compared.
  std::snprintf(script, sizeof script,
                "import math\n"
                "d = gdal.Open(sys.argv[0].replace('script.py', 'q.dem'))\n"
                "t = d.GetGeoTransform(); a = d.GetRasterBand(1).ReadAsArray()\n"
                "c = int(math.floor((%.3f - t[0]) / t[1])); r = int(math.floor((%.3f - t[3]) / t[5]))\n"
                "print(d.GetRasterBand(1).DataType, a[r, c])\n",
                georef.ul_x + (width / 2 + 0.5) * georef.pixel_x, georef.ul_y + (height / 2 + 0.5) * georef.pixel_y);
  // The leading 3 is GDAL's code for a signed 16-bit band, so the type is checked along with the
  // elevation.
  EXPECT_EQ(GdalPython(dir_, script), "3 " + std::to_string(expected) + "\n");
}

}  // namespace

}  // namespace usgsdem_test
