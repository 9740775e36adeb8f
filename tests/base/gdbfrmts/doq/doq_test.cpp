// DOQ files from an independent writer of the two header kinds (GDAL's readers ask for fields these headers
// need not have): the keyword header's
// sizes, bands, header bytes and georeferencing, its keywords as metadata never written back; the fixed header's
// bands and corners, its range checks and its refusals.
#include "base/gdbfrmts/doq/doq.h"

#include <gtest/gtest.h>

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
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace doq_test {

namespace {

// A zero exit code means the osgeo import worked, so a missing interpreter and a missing module
// both count as no GDAL.
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// Pixel (x, y) of band b holds (x * 7 + y * 3 + b * 50) % 256.
const char kWriter[] =
    "def pixels(w, h, bands):\n"
    "    return bytes((x * 7 + y * 3 + b * 50) % 256 for y in range(h) for x in range(w) for b in range(bands))\n"
    "def rec(text): return text.ljust(79).encode() + b'\\n'\n"
    "def keyword(name, w, h, bands, byte_count, origin=True):\n"
    "    head = rec('BEGIN_USGS_DOQ_HEADER')\n"
    "    keys = [('QUADRANGLE_NAME', 'SOME   PLACE'), ('SAMPLES_AND_LINES', '%d     %d' % (w, h)),\n"
    "            ('BAND_CONTENT', 'BLACK&WHITE' if bands == 1 else 'RED'),\n"
    "            ('HORIZONTAL_COORDINATE_SYSTEM', 'UTM'), ('COORDINATE_ZONE', '11'),\n"
    "            ('HORIZONTAL_DATUM', 'NAD27'), ('HORIZONTAL_RESOLUTION', '2.000000')]\n"
    "    if origin: keys.append(('XY_ORIGIN', '400000.000 3800000.000'))\n"
    "    if byte_count: keys.append(('BYTE_COUNT', str(byte_count)))\n"
    "    for k, v in keys: head += rec(k.ljust(30) + v)\n"
    "    head += rec('END_USGS_HEADER')\n"
    "    size = byte_count or w * bands\n"
    "    head = head.ljust(size, b' ')\n"
    "    open(sys.argv[0].replace('script.py', name), 'wb').write(head + pixels(w, h, bands))\n"
    "def fixed(name, w, h, organisation, elevation=0, interleave=0):\n"
    "    bands = {5: 3, 6: 4}.get(organisation, 1)\n"
    "    line = w * bands\n"
    "    r = bytearray(b' ' * (4 * line))\n"
    "    def put(at, text): r[at:at + len(text)] = text.encode()\n"
    "    put(0, 'QUAD NAME')\n"
    "    put(141, '%3d%6d%6d%3d%3d%3d' % (2, h, w, organisation, elevation, interleave))\n"
    "    put(167, '%2d' % 1)\n"
    "    put(195, '%3d%6d' % (1, 11))\n"
    "    put(2 * line + 288, '%24.6f%24.6f' % (400001.0, 3799999.0))\n"
    "    put(3 * line + 59, '%12.6f%12.6f' % (2.0, 2.0))\n"
    "    open(sys.argv[0].replace('script.py', name), 'wb').write(bytes(r) + pixels(w, h, bands))\n";

// Must stay in step with pixels() in the script. The band counts from 0 here: pixel (30, 10) of
// band 1 gives 210 + 30 + 50 = 290, so 34 after wrapping to a byte.
int Expected(int x, int y, int band) { return (x * 7 + y * 3 + band * 50) % 256; }

class DOQDrivers : public ::testing::Test {
 protected:
  // Both drivers are registered, so GDBOpen has to find the right one from the file; the tests
  // call DO2Open or DOQOpen directly where one driver's own refusal matters.
  void SetUp() override {
    DO2Register();
    DOQRegister();
  }
  // The word made is printed after the last writer call, so a Python error part way gives false
  // just as a missing GDAL does. Callers that must tell the two apart ask HaveGdal again.
  bool Write(const std::string& calls) {
    return HaveGdal() && GdalPython(dir_, kWriter + calls + "print('made')\n") == "made\n";
  }
  // Every band's values as read, checked against the writer's pattern.
  int WrongValues(FILE* fp, int width, int height, int bands) {
    int wrong = 0;
    for (int band = 1; band <= bands; ++band) {
      std::vector<uint8_t> values(static_cast<size_t>(width) * static_cast<size_t>(height));
      // One band per call, through a one-entry channel list. Channels are numbered from 1 but the
      // writer's bands from 0, hence band - 1 in the comparison.
      GDBByteChanIO(fp, 0, 0, 0, width, height, values.data(), width, height, 1, &band);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          wrong += values[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] !=
                   Expected(x, y, band - 1);
    }
    return wrong;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(DOQDrivers, KeywordHeadersGiveSizesBandsHeaderBytesAndGeoreferencing) {
  // Without BYTE_COUNT a 3-band header takes three lines of bytes.
  ASSERT_TRUE(Write("keyword('grey.doq', 37, 21, 1, 4000)\nkeyword('rgb.doq', 300, 21, 3, 0)\n") || !HaveGdal());
  // The assertion above lets a missing GDAL through but fails when GDAL is there and the script
  // broke, so a damaged writer cannot pass as a skipped test.
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  struct Case {
    const char* name;
    int bands;
    int width;
  } cases[] = {{"grey.doq", 1, 37}, {"rgb.doq", 3, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* fp = GDBOpen(dir_.file(c.name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    EXPECT_EQ(GDBChanXSize(fp), c.width);
    EXPECT_EQ(GDBChanYSize(fp), 21);
    EXPECT_EQ(GDBChanNum(fp), c.bands);
    // A wrong header length would shift the pixels and show here. The text of grey.doq is 11
    // records of 80 bytes, 880, padded to 4000; that of rgb.doq is 10 records, 800, padded to 300
    // * 3 = 900.
    EXPECT_EQ(WrongValues(fp, c.width, 21, c.bands), 0);
    ProjInfo_t georef{};
    GDBProjectionIO(fp, 0, &georef);
    EXPECT_EQ(std::string(georef.geosys), "UTM    11   E000");
    EXPECT_DOUBLE_EQ(georef.ul_x, 400000);
    EXPECT_DOUBLE_EQ(georef.ul_y, 3800000);
    EXPECT_DOUBLE_EQ(georef.pixel_x, 2);
    EXPECT_DOUBLE_EQ(georef.pixel_y, -2);
    GDBClose(fp);
  }
}

TEST_F(DOQDrivers, KeywordsAreMetadataThatIsNeverWrittenBack) {
  // The header text, 9 records of 80 bytes, is far longer than the 8 bytes the writer would pad it
  // to, so this file serves for keywords and georeferencing and its pixels are not read.
  if (!Write("keyword('m.doq', 8, 4, 1, 0, origin=False)\n")) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string before = ReadFile(dir_.file("m.doq"));
  FILE* fp = GDBOpen(dir_.file("m.doq").c_str(), "r");
  ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
  StringList meta = GDBMetaDataIO(fp, 0, 1, 0, nullptr);
  // Inner blanks of a value stay; the keyword's underscores become hyphens.
  EXPECT_STREQ(FetchAuxEntry(meta, "DOQ_QUADRANGLE-NAME"), "SOME   PLACE");
  EXPECT_STREQ(FetchAuxEntry(meta, "DOQ_SAMPLES-AND-LINES"), "8     4");
  // The 1 asks for a write, on a file opened for reading. The list still belongs to the test
  // afterwards, which destroys it itself.
  GDBMetaDataIO(fp, 1, 1, 0, meta);
  DestroyStringList(meta);
  // Without an origin the georeferencing is plain metres from 0, 0.
  ProjInfo_t georef{};
  GDBProjectionIO(fp, 0, &georef);
  EXPECT_EQ(std::string(georef.geosys).substr(0, 5), "METRE");
  EXPECT_DOUBLE_EQ(georef.ul_x, 0);
  GDBClose(fp);
  // Compared after GDBClose, so that anything held back until closing would show as well.
  EXPECT_EQ(ReadFile(dir_.file("m.doq")), before);
  // A header without its size.
  WriteFile(dir_.file("nosize.doq"), "BEGIN_USGS_DOQ_HEADER" + std::string(600, ' '));
  EXPECT_EQ(DO2Open(dir_.file("nosize.doq").c_str(), "r"), nullptr);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("Unable to find SAMPLES_AND_LINES"),
            std::string::npos);
}

TEST_F(DOQDrivers, FixedHeadersGiveBandsAndCornersAndRefuseWhatTheyCannotRead) {
  if (!Write("fixed('grey.doq1', 300, 9, 0)\nfixed('rgb.doq1', 200, 7, 5, interleave=3)\n"
             "fixed('elev.doq1', 300, 9, 0, elevation=1, interleave=1)\n"))
    GTEST_SKIP() << "python3-gdal is not installed";
  struct Case {
    const char* name;
    int width, height, bands;
  } cases[] = {{"grey.doq1", 300, 9, 1}, {"rgb.doq1", 200, 7, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* fp = GDBOpen(dir_.file(c.name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    EXPECT_EQ(GDBChanNum(fp), c.bands);
    EXPECT_EQ(fp2type(fp), DOQ_FORMAT);
    EXPECT_EQ(WrongValues(fp, c.width, c.height, c.bands), 0);
    char units[20] = {};
    double x = 0, width = 0, y = 0, height = 0;
    // Origin and pixel size alternate in the argument list: width and height receive the size of
    // one pixel, not of the image.
    GDBGeorefIO(fp, 0, units, &x, &width, &y, &height);
    EXPECT_EQ(std::string(units), "UTM    11   E000");
    // The writer puts 400001 and 3799999 in the header, the centre of the first pixel. Half a 2
    // metre pixel out to its corner gives 400000 and 3800000.
    EXPECT_DOUBLE_EQ(x, 400000);
    EXPECT_DOUBLE_EQ(y, 3800000);
    EXPECT_DOUBLE_EQ(width, 2);
    EXPECT_DOUBLE_EQ(height, -2);
    GDBClose(fp);
  }
  EXPECT_EQ(DOQOpen(dir_.file("elev.doq1").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 177);
  // A mode that would write is refused before the file is touched.
  const std::string grey = ReadFile(dir_.file("grey.doq1"));
  EXPECT_EQ(DOQOpen(dir_.file("grey.doq1").c_str(), "w"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
  EXPECT_EQ(ReadFile(dir_.file("grey.doq1")), grey);
  // Out of range fields: quietly not a DOQ file.
  std::string bad = ReadFile(dir_.file("grey.doq1"));
  // The writer put 2 in this three-character field. The replacement has the same width, so the
  // later fields stay in their places and only this value is out of range.
  bad.replace(141, 3, "  3");
  WriteFile(dir_.file("bad.doq1"), bad);
  // Error 43 is still set from the refused write mode; without clearing it the check for 0 could
  // not show that this refusal sets no error.
  IMPSetErrno(0);
  EXPECT_EQ(DOQOpen(dir_.file("bad.doq1").c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 0);
}

}  // namespace

}  // namespace doq_test
