// LGSOWG imagery files built here field by field: the channel layouts of one band per record, complex values and
// lines over several records, the prefix's second place, the probe, the descriptors refused, and the UTM
// georeferencing of SPOTIMAGE and RADARSAT leaders checked against GDAL's own projection of the same angles.
#include "base/gdbfrmts/lgsowg/lgsowg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace lgsowg_test {

namespace {

// The import's exit status decides, with its output thrown away. Tests that compare with GDAL skip
// themselves when this is false.
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// A record of `length` bytes with the header's sequence number, types and
// big-endian length.
struct Record {
  std::vector<uint8_t> b;
  // The body starts as spaces, so fields never written read as blank text. The length must be at
  // least 12, because the header is copied without a check.
  Record(int length, uint8_t t1, uint8_t t2, uint8_t t3, uint8_t t4) : b(static_cast<size_t>(length), ' ') {
    // The sequence number is 1 in every record, whatever its place. A length of 720 is stored as
    // 0, 0, 2, 208.
    const uint8_t head[12] = {0,
                              0,
                              0,
                              1,
                              t1,
                              t2,
                              t3,
                              t4,
                              static_cast<uint8_t>(length >> 24),
                              static_cast<uint8_t>(length >> 16),
                              static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length)};
    std::memcpy(b.data(), head, 12);
  }
  // Text right-aligned in its field, as the fixed-width fields are written.
  Record& Put(int at, int width, const std::string& text) {
    // Short text is padded on the left, so 8 in a width of 4 becomes three spaces and an 8. Text
    // that is too long loses its right end.
    const std::string t = std::string(static_cast<size_t>(width) - std::min<size_t>(text.size(), width), ' ') + text;
    std::memcpy(b.data() + at, t.data(), static_cast<size_t>(width));
    return *this;
  }
  // Writes just the text's own length; what follows keeps its earlier contents, normally spaces.
  Record& Left(int at, const std::string& text) {
    std::memcpy(b.data() + at, text.data(), text.size());
    return *this;
  }
  Record& Int(int at, int width, long v) { return Put(at, width, std::to_string(v)); }
  // Seven decimals can overflow a narrow field, and Put then drops trailing digits: 1 in a width
  // of 8 becomes 1.000000, which is still the same number.
  Record& Real(int at, int width, double v) {
    char t[64];
    std::snprintf(t, sizeof t, "%.7f", v);
    return Put(at, width, t);
  }
};

// The 12-byte record header, the prefix and the data bytes must fit in recordLength, as Imagery
// copies without checking. The defaults use 12 + 20 + 10 = 42 of 100 bytes.
struct Layout {
  std::string name = "SPOT1";  // the descriptor's file name field
  std::string document = "   ";
  std::string format = "    ";
  int bits = 8, bands = 1, lines = 3, pixels = 10, prefix = 20, recordsPerLine = 1, recordLength = 100;
  int dataBytes = 0;        // per record; 0: pixels × group bytes
  bool prefixLate = false;  // the prefix in bytes 278-281
  // Written after the name at 48, so it replaces the name from its fifth character on.
  std::string at52;
};

// Also the offset of the first image record, from which the expected channel starts are counted.
constexpr int kDescriptor = 720;

// The value of pixel x of line y of band b (all from 0), as stored.
int Value(int b, int y, int x) { return (b * 50 + y * 10 + x) % 200; }

std::string Imagery(const Layout& l) {
  // group is the bytes of a whole pixel and sample the bytes of one number in it. 12 bits round up
  // to 2 bytes; CI*4 has a group of 4 and a sample of 2.
  const int group = l.format == "CI*4" ? 4 : l.format == "CI*2" ? 2 : (l.bits + 7) / 8;
  const int sample = l.format == "CI*4" ? 2 : l.format == "CI*2" ? 1 : group;
  const int dataBytes = l.dataBytes ? l.dataBytes : l.pixels * group;
  Record d(kDescriptor, 0x3F, 0xC0, 0x12, 0x12);
  d.Left(16, l.document).Left(48, l.name);
  if (!l.at52.empty()) d.Left(52, l.at52);
  // The record count covers every band and line: three bands of three lines in single records give
  // 9.
  d.Int(180, 6, int64_t{l.lines} * l.bands * l.recordsPerLine).Int(186, 6, l.recordLength);
  d.Int(216, 4, l.bits).Int(232, 4, l.bands).Int(236, 8, l.lines).Int(248, 8, l.pixels);
  if (l.prefixLate)
    // The field ends where the data bytes' field begins: two digits at most.
    d.Put(274, 2, "  ").Left(276, "99").Left(278, std::to_string(l.prefix));
  else
    d.Int(276, 4, l.prefix);
  d.Int(280, 8, dataBytes).Left(428, l.format);
  std::string out(d.b.begin(), d.b.end());
  // One line's samples, cut into the records that hold it.
  for (int y = 0; y < l.lines; ++y)
    for (int b = 0; b < l.bands; ++b) {
      std::vector<uint8_t> line(static_cast<size_t>(l.pixels * group));
      for (int x = 0; x < l.pixels; ++x) {
        const int v = Value(b, y, x);
        uint8_t* p = line.data() + x * group;
        if (sample == 1) {
          p[0] = static_cast<uint8_t>(v);
          // The second byte of a complex pair differs from the first, so a reader that mixes up
          // the two parts is noticed.
          if (group == 2) p[1] = static_cast<uint8_t>(200 - v);
        } else {
          // Samples are big-endian. A value of 23 gives 69, stored as 00 45, and a complex pixel
          // adds -23 as FF E9. Plain 16-bit pixels store the first part alone.
          const int parts[2] = {v * 3, -v};
          for (int k = 0; k < group / sample; ++k)
            p[2 * k] = static_cast<uint8_t>((parts[k] >> 8) & 255), p[2 * k + 1] = static_cast<uint8_t>(parts[k] & 255);
        }
      }
      for (int k = 0; k < l.recordsPerLine; ++k) {
        Record r(l.recordLength, 0xED, 0xED, 0x12, 0x12);
        const size_t from = static_cast<size_t>(k) * dataBytes;
        // Eleven bytes at 4 per record are cut into 4, 4 and 3. A record that starts past the end
        // of the line keeps its spaces.
        if (from < line.size())
          std::memcpy(r.b.data() + 12 + l.prefix, line.data() + from, std::min<size_t>(dataBytes, line.size() - from));
        out.append(r.b.begin(), r.b.end());
      }
    }
  return out;
}

class Lgsowg : public ::testing::Test {
 protected:
  void SetUp() override { LIMRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// The buffer has the size of the window, so nothing is resampled and pixel x of line y is at y *
// pixels + x.
std::vector<float> Channel(FILE* fp, int channel, int pixels, int lines) {
  std::vector<float> v(static_cast<size_t>(pixels) * lines);
  GDBRealChanIO(fp, 0, 0, 0, pixels, lines, v.data(), pixels, lines, 1, &channel);
  return v;
}

TEST_F(Lgsowg, TheRasterListRegistersTheDriver) {
  ImageRegister();
  const GDBInfo_s* info = GDBGetFormatInfo(LGSOWG_FORMAT);
  ASSERT_NE(nullptr, info);
  EXPECT_STREQ("LIM", info->ShortName);
  EXPECT_STREQ("LGSOWG Image", info->Description);
  // Comparing the function pointers ties the entry to this driver, not just to its names. The null
  // Create below means the entry offers no way to make new files.
  EXPECT_EQ(&LIMOpen, info->Open);
  EXPECT_EQ(nullptr, info->Create);
}

TEST_F(Lgsowg, LayoutsReadAsWritten) {
  struct Case {
    const char* what;
    Layout layout;
    int channels, type;
    // True when the channel can be described by a start and fixed steps. A line spread over
    // records is broken up by their headers and prefixes, so it cannot.
    bool direct;
  };
  Layout three;
  three.bands = 3;
  Layout late;
  late.prefixLate = true, late.prefix = 16;
  Layout twelve;
  // Two bytes per pixel need 12 + 20 + 20 = 52 bytes, within the 60 of the record.
  twelve.bits = 12, twelve.recordLength = 60;
  Layout complex;
  complex.name = "RSAT-1", complex.bits = 32, complex.format = "CI*4", complex.recordLength = 80;
  Layout spread;
  // Eleven pixels do not divide evenly by 4, so the last record of each line is partly filled.
  spread.recordsPerLine = 3, spread.dataBytes = 4, spread.recordLength = 40, spread.pixels = 11;
  Layout spreadComplex = complex;
  // A line of 40 bytes is split into 24 and 16, and a full record takes 12 + 20 + 24 = 56 of its
  // 60 bytes.
  spreadComplex.recordsPerLine = 2, spreadComplex.dataBytes = 24, spreadComplex.recordLength = 60;
  const Case cases[] = {
      {"three bands", three, 3, 1, true},
      {"prefix at 278", late, 1, 1, true},
      {"12 bits", twelve, 1, 3, true},
      {"complex", complex, 2, 2, true},
      {"line over records", spread, 1, 1, false},
      {"complex over records", spreadComplex, 2, 2, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Layout& l = c.layout;
    const std::string path = Write("img" + std::to_string(n++) + ".dat", Imagery(l));
    FILE* fp = LIMOpen(path.c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(l.pixels, pixels);
    EXPECT_EQ(l.lines, lines);
    ASSERT_EQ(c.channels, channels);
    char name[4096] = "";
    int64_t start = 0, pixelStep = 0, lineStep = 0;
    int swapped = 0;
    // Asks about the last channel, where an error in the band or sample offset shows.
    const int direct = GDBGetChanInfo(fp, channels, name, sizeof name, &start, &pixelStep, &lineStep, &swapped);
    EXPECT_EQ(c.direct ? 1 : 0, direct);
    if (c.direct) {
      // The last band's first line follows the other bands' records.
      const int bands = l.bands;
      // Three bands give 720 + 12 + 20 + 200 = 952. The second complex channel starts 2 bytes into
      // the pixel, at 754.
      EXPECT_EQ(kDescriptor + 12 + l.prefix + int64_t{bands - 1} * l.recordLength + (c.type == 2 ? 2 : 0), start);
      EXPECT_EQ(int64_t{bands} * l.recordLength, lineStep);
    }
    for (int ch = 1; ch <= channels; ++ch) {
      EXPECT_EQ(c.type, GDBChanType(fp, ch));
      const std::vector<float> v = Channel(fp, ch, pixels, lines);
      for (int y = 0; y < lines; ++y)
        for (int x = 0; x < pixels; ++x) {
          // Both complex channels come from the same band, as the two halves of each pixel;
          // otherwise channel n is band n - 1.
          const int band = c.type == 2 ? 0 : ch - 1, value = Value(band, y, x);
          // 16-bit samples are written as three times the value.
          const float want = c.type == 2   ? (ch == 1 ? 3.0f * value : -value)
                             : c.type == 3 ? 3.0f * value
                                           : static_cast<float>(value);
          // Exact comparison works because these small whole numbers have exact float forms.
          EXPECT_EQ(want, v[static_cast<size_t>(y * pixels + x)]) << ch << " " << y << " " << x;
        }
    }
    EXPECT_EQ(0, LIMClose(fp));
  }
}

TEST_F(Lgsowg, ComplexBytesGiveTwoByteChannelsWithAWarning) {
  Layout l;
  l.format = "CI*2";
  l.bits = 8;
  const std::string path = Write("c2.dat", Imagery(l));
  FILE* fp = LIMOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  ASSERT_EQ(2, channels);
  EXPECT_EQ(1, GDBChanType(fp, 2));
  EXPECT_EQ(200.0f - Value(0, 2, 4), Channel(fp, 2, pixels, lines)[2 * 10 + 4]);
  LIMClose(fp);
}

TEST_F(Lgsowg, ProbeAndRefusedDescriptors) {
  Layout l;
  const std::string good = Imagery(l);
  GDBTestInfo probe{};
  probe.kind = GDB_PROBE_FILE;
  // The probe is given a pointer into this string, so the string must outlive the calls below.
  std::string header = good.substr(0, 400);
  probe.header = header.data();
  probe.headerLength = 400;
  EXPECT_EQ(1, LIMTestOpen(&probe));
  Layout seawifs;
  seawifs.at52 = "SeaWiFS";
  std::string other = Imagery(seawifs).substr(0, 400);
  probe.header = other.data();
  EXPECT_EQ(0, LIMTestOpen(&probe));
  probe.header = header.data();
  // The same bytes now end at 234, inside the band count field at 232 to 235, and the probe must
  // decline them.
  probe.headerLength = 234;
  EXPECT_EQ(0, LIMTestOpen(&probe));

  struct Bad {
    const char* what;
    std::string bytes;
    int error;
  };
  Layout bits;
  bits.bits = 24;
  Layout noLines;
  // With no lines Imagery writes no image records, leaving the descriptor alone.
  noLines.lines = 0;
  Layout split;
  split.bands = 2, split.recordsPerLine = 2;
  std::string notCeos = good;
  // Changes the second type code from 0xC0 and leaves the rest of the valid file as it was.
  notCeos[5] = 0x11;
  const Bad bad[] = {{"24 bits", Imagery(bits), 108},
                     {"no lines and no trailer", Imagery(noLines), 11},
                     {"two bands over two records each", Imagery(split), 108},
                     {"not a descriptor", notCeos, 177}};
  int n = 0;
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    const std::string path = Write("bad" + std::to_string(n++) + ".dat", b.bytes);
    EXPECT_EQ(nullptr, LIMOpen(path.c_str(), "r"));
    EXPECT_EQ(b.error, IMPErrno()) << IMPErrString();
  }
}

TEST_F(Lgsowg, LinesComeFromTheTrailerWhenTheDescriptorLacksThem) {
  Layout l;
  l.lines = 4;
  // Four lines of records are really present, so the count taken from the trailer matches the
  // data.
  std::string bytes = Imagery(l);
  // The descriptor's lines field blanked: the trailer's centre line, 2, gives 4.
  std::memcpy(&bytes[236], "        ", 8);
  // The shared ending _01 pairs this image with tra_01.dat, which must exist before the open.
  const std::string path = Write("img_01.dat", bytes);
  std::string trailer(1100, ' ');
  std::memcpy(&trailer[1044], "       2", 8);
  Write("tra_01.dat", trailer);
  FILE* fp = LIMOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(4, lines);
  LIMClose(fp);
}

// What GDAL makes of a longitude and latitude in a UTM zone.
std::vector<double> GdalUtm(const TempDir& dir, int zone, bool north, const std::vector<double>& lonLat) {
  std::ostringstream script;
  // The default six digits would turn 48.508333 into 48.5083, an error of over 3 m on the ground
  // and far beyond the 0.05 allowed below.
  script.precision(12);
  // The axis order is set on both systems because GDAL 3 would otherwise expect latitude first for
  // WGS84, while the points are passed longitude first.
  script << "s = osr.SpatialReference(); s.SetWellKnownGeogCS('WGS84')\n"
            "t = osr.SpatialReference(); t.SetWellKnownGeogCS('WGS84'); t.SetUTM("
         << zone << ", " << (north ? 1 : 0)
         << ")\n"
            "for o in (s, t): o.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)\n"
            "c = osr.CoordinateTransformation(s, t)\n";
  for (size_t i = 0; i + 1 < lonLat.size(); i += 2)
    script << "p = c.TransformPoint(" << lonLat[i] << ", " << lonLat[i + 1] << "); print(repr(p[0]), repr(p[1]))\n";
  // Reading stops at the first thing that is not a number, so a failed script gives a short list.
  // Callers check the count before indexing.
  std::istringstream in(GdalPython(dir, script.str()));
  std::vector<double> out;
  double v = 0;
  while (in >> v) out.push_back(v);
  return out;
}

TEST_F(Lgsowg, SpotLeaderCornersGiveTheUtmGeoreferencing) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  Layout l;
  l.pixels = 10, l.lines = 3;
  const std::string path = Write("SPIMG.DAT", Imagery(l));
  // The scene centre at 48°30'00"N 2°15'00"E; corners UL, UR, LR, LL, with
  // the spacings left blank so that they come from the corners.
  Record first(720, 0x3F, 0xC0, 0x12, 0x12);
  first.Left(48, "SPLEADER");
  Record second(1500, 0x12, 0x12, 0x12, 0x12);
  second.Left(84, "N0483000").Left(100, "E0021500");
  // These are the centre line, 1, and the centre pixel, 5, which the expected spacings and upper
  // left corner below rely on.
  second.Int(127, 5, 1).Int(143, 5, 5);
  // The last corner is south and west, so its letters must turn into minus signs. The line spacing
  // therefore stretches across the equator and is very large.
  const char* corners[4][2] = {
      {"N0483030", "E0021400"}, {"N0483030", "E0021600"}, {"N0482930", "E0021600"}, {"S0482930", "W0021400"}};
  // Corners are 64 bytes apart, each longitude 16 bytes after its latitude: 148 and 164, then 212
  // and 228.
  for (int i = 0; i < 4; ++i) second.Left(148 + 64 * i, corners[i][0]).Left(164 + 64 * i, corners[i][1]);
  std::string leader(first.b.begin(), first.b.end());
  leader.append(second.b.begin(), second.b.end());
  Write("LEAD.DAT", leader);
  FILE* fp = LIMOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  ProjInfo_t p{};
  LIMProjectionIO(fp, 0, &p);
  // Longitude 2.25 gives zone 31, as (2.25 + 180) / 6 is 30.375, and latitude 48.5 lies in band U,
  // from 48 to 56.
  EXPECT_STREQ("UTM    31 U E012", p.geosys);
  const double lat = 48.5, lon = 2.25, cornerLat = 48 + 30 / 60.0 + 30 / 3600.0;
  // Pairs come back in the order centre, upper left, upper right, lower left; the lower right
  // corner is not needed.
  const std::vector<double> u = GdalUtm(dir_, 31, true,
                                        {lon, lat, 2 + 14 / 60.0, cornerLat, 2 + 16 / 60.0, cornerLat, -(2 + 14 / 60.0),
                                         -(48 + 29 / 60.0 + 30 / 3600.0)});
  ASSERT_EQ(8u, u.size());
  // The width is the top edge over twice the centre pixel, and the height is the left edge over
  // twice the centre line.
  const double h = std::fabs(u[4] - u[2]) / (2 * 5), g = std::fabs(u[7] - u[3]) / (2 * 1);
  EXPECT_NEAR(h, p.pixel_x, 1e-3);
  EXPECT_NEAR(-g, p.pixel_y, 1e-3);
  // Pixels count from 0 and the centre point is mid-pixel, so the outer corner is 5.5 pixels west
  // and 1.5 lines north of it.
  EXPECT_NEAR(u[0] - 5 * h - h / 2, p.ul_x, 0.05);
  EXPECT_NEAR(u[1] + 1.5 * g, p.ul_y, 0.05);
  LIMClose(fp);
}

TEST_F(Lgsowg, RadarsatScanSarDescendingLeaderFlipsThePixelWidth) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  Layout l;
  l.name = "RSAT-1-SAR";
  const std::string path = Write("scene.img", Imagery(l));
  Record first(720, 0x3F, 0xC0, 0x12, 0x12);
  Record second(1800, 0x12, 0x0A, 0x12, 0x14);
  second.Left(31, "SCNB").Left(100, "DESCENDING");
  second.Real(116, 16, 45.25).Real(132, 16, -75.5).Real(324, 8, 1).Real(332, 8, 4);
  // The pixel spacing is at 1702 and the line spacing at 1686, so swapping the two would give 25
  // by 50.
  second.Real(1702, 16, 50).Real(1686, 16, 25);
  std::string leader(first.b.begin(), first.b.end());
  leader.append(second.b.begin(), second.b.end());
  Write("scene.led", leader);
  FILE* fp = LIMOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  ProjInfo_t p{};
  LIMProjectionIO(fp, 0, &p);
  // Longitude -75.5 falls in zone 18 and latitude 45.25 in band T, from 40 to 48.
  EXPECT_STREQ("UTM    18 T E012", p.geosys);
  const std::vector<double> u = GdalUtm(dir_, 18, true, {-75.5, 45.25});
  ASSERT_EQ(2u, u.size());
  // The spacings come straight from the leader's text, not from a projection, so they must match
  // closely; both are negative here.
  EXPECT_DOUBLE_EQ(-50, p.pixel_x);
  EXPECT_DOUBLE_EQ(-25, p.pixel_y);
  // With a negative width the first pixel lies east of the centre: 4.5 pixels of 50 m are added,
  // 225 m, along with half a line, 12.5 m, to the north.
  EXPECT_NEAR(u[0] + 50 * 4.5, p.ul_x, 0.05);
  EXPECT_NEAR(u[1] + 12.5, p.ul_y, 0.05);
  LIMClose(fp);
}

}  // namespace

}  // namespace lgsowg_test
