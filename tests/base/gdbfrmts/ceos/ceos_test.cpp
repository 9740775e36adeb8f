// CEOS scenes written by the independent fixture writer beside this file: the companion files by name, the
// pixels of direct and line-read layouts against the writer's formulas and GDAL's reading, complex samples, the
// projections, calibration arrays, the ephemeris, and the scenes refused.
#include "base/gdbfrmts/ceos/ceos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace ceos_test {

namespace {

// True when python3 can import the GDAL bindings: std::system gives 0 only if the command ran and
// succeeded. Only the comparison with GDAL's own reading depends on this; the other scenes need
// python3 and the writer script alone.
bool HaveGdal() { return std::system("/usr/bin/python3 -c 'from osgeo import gdal' >/dev/null 2>&1") == 0; }

// Taken from the path the compiler was given for this source, so the script is found beside it
// without any setting. If that path is relative, the test has to run from a directory where it
// still resolves.
const std::string kWriter = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/ceos_fixture.py";

// The options go to the shell unquoted so that it splits them into separate arguments; a value
// with blanks therefore carries its own quotes, as in projection='TRANSVERSE MERCATOR'. The
// writer's output is dropped, so a failed run shows only when the caller opens or reads the scene.
std::string Scene(const TempDir& dir, const std::string& name, const std::string& options) {
  const std::string path = dir.file(name);
  CommandOutput("/usr/bin/python3 " + ShellWord(kWriter) + " " + ShellWord(path) + " " + options);
  return path;
}

// The writer's value of pixel x of line y of channel c (all from 0).
int Value(int c, int y, int x) { return (c * 50 + y * 10 + x) % 120; }

// GoogleTest builds a new fixture object for each test, so every test has its own directory and
// file names such as p0.img need to be distinct only within one test.
class Ceos : public ::testing::Test {
 protected:
  // Runs before every test of the fixture, so the registration has to stand being repeated within
  // one process.
  void SetUp() override { CEOSRegister(); }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// An empty expected name means that no such companion is found, and the result still has four
// entries so that positions keep their meaning. In the first case lea_02.001 is a decoy: the
// number in the leader's name must match that of the imagery. The second shows .led winning over
// .lea when both exist, the third .lea and .trl accepted when they stand alone.
TEST_F(Ceos, CompanionsAreFoundByTheScenesNamingRules) {
  struct Case {
    const char* imagery;
    std::vector<const char*> present;
    std::vector<const char*> expected;  // volume, leader, trailer, null volume
  };
  const Case cases[] = {
      {"dat_01.001",
       {"vdf_dat.001", "lea_01.001", "tra_01.001", "nul_vdf.001", "lea_02.001"},
       {"vdf_dat.001", "lea_01.001", "tra_01.001", "nul_vdf.001"}},
      {"scene.img", {"scene.lea", "scene.led", "scene.tra", "scene.vol"}, {"scene.vol", "scene.led", "scene.tra", ""}},
      {"scene.img", {"scene.lea", "scene.trl", "scene.nul"}, {"", "scene.lea", "scene.trl", "scene.nul"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imagery);
    // A new directory for each case, hiding the names of the last one: two cases share scene.img,
    // and a scene.led left over from the second would be chosen in the third before its scene.lea.
    TempDir dir;
    WriteFile(dir.file(c.imagery), "x");
    for (const char* p : c.present) WriteFile(dir.file(p), "x");
    const std::vector<std::string> found = CEOSCompanions(dir.file(c.imagery));
    ASSERT_EQ(4u, found.size());
    // An empty expected name is compared with an empty string, not joined to the directory, which
    // would give a path.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(*c.expected[i] ? dir.file(c.expected[i]) : std::string(), found[i]) << i;
  }
}

// Each layout is opened, described and read back in full. The flag `direct` is what GDBGetChanInfo
// must report: 1 when the samples can be addressed in the file by a start and two steps, 0 when
// they come through the line reader. The complex scene is written with one channel but opens with
// two, one for each component.
TEST_F(Ceos, PixelsOfEveryLayoutReadAsWritten) {
  struct Case {
    const char* options;
    int channels, type;
    bool direct;
  };
  const Case cases[] = {
      {"channels=2 interleave=BSQ", 2, 1, true},
      {"channels=3 interleave=BIL type=IU2 bpp=2", 3, 3, true},
      // A line over two records goes through the line reader.
      {"channels=2 interleave=BIL records=2 pixels=12", 2, 1, false},
      {"channels=1 type=C*8 bpp=8", 2, 4, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = Scene(dir_, "s" + std::to_string(n++) + ".img", c.options);
    FILE* fp = CEOSOpen(path.c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(12, pixels);
    EXPECT_EQ(5, lines);
    ASSERT_EQ(c.channels, channels);
    char name[4096] = "";
    int64_t start = 0, pixelStep = 0, lineStep = 0;
    int swapped = 0;
    EXPECT_EQ(c.direct ? 1 : 0, GDBGetChanInfo(fp, 1, name, sizeof name, &start, &pixelStep, &lineStep, &swapped));
    for (int ch = 1; ch <= channels; ++ch) {
      EXPECT_EQ(c.type, GDBChanType(fp, ch));
      // Room for one whole channel: 12 pixels by 5 lines.
      std::vector<float> v(60);
      GDBRealChanIO(fp, 0, 0, 0, 12, 5, v.data(), 12, 5, 1, &ch);
      const bool complex = c.type == 4;
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x) {
          const int value = Value(complex ? 0 : ch - 1, y, x);
          const float want = complex ? (ch == 1 ? value + 0.25f : -value) : static_cast<float>(value);
          EXPECT_EQ(want, v[static_cast<size_t>(y * 12 + x)]) << ch << " " << y << " " << x;
        }
    }
    CEOSClose(fp);
  }
}

// A second opinion on the layout, independent of the writer's formula. Both sides are turned into
// the same text, one line for each band with single blanks between the values, so the strings can
// be compared whole.
TEST_F(Ceos, PixelsEqualGdalsReading) {
  if (!HaveGdal()) GTEST_SKIP() << "python3-gdal is not installed";
  const std::string path = Scene(dir_, "g.img", "channels=2 interleave=BSQ type=IU2 bpp=2 pixels=30 lines=7");
  const std::string gdal = GdalPython(dir_, "d = gdal.Open(" + ShellWord(path) +
                                                ")\n"
                                                "for b in range(d.RasterCount):\n"
                                                "  print(' '.join(str(v) for v in "
                                                "d.GetRasterBand(b + 1).ReadAsArray().flatten()))\n");
  FILE* fp = CEOSOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  std::string ours;
  for (int ch = 1; ch <= 2; ++ch) {
    std::vector<int32_t> v(30 * 7);
    GDBIntChanIO(fp, 0, 0, 0, 30, 7, v.data(), 30, 7, 1, &ch);
    std::string row;
    // The blank goes before every value but the first, which matches what Python's join prints.
    for (int32_t i : v) row += (row.empty() ? "" : " ") + std::to_string(i);
    ours += row + "\n";
  }
  EXPECT_EQ(gdal, ours);
  CEOSClose(fp);
}

// Two complex channels open as four: channels 1 and 2 are the components of the first, 3 and 4
// those of the second.
TEST_F(Ceos, ComplexSixteenBitSamplesDoubleTheChannels) {
  const std::string path = Scene(dir_, "c.img", "channels=2 interleave=BSQ type=CI*4 bpp=4");
  FILE* fp = CEOSOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  ASSERT_EQ(4, GDBChanNum(fp));
  for (int ch = 1; ch <= 4; ++ch) {
    EXPECT_EQ(2, GDBChanType(fp, ch));
    char name[64] = "";
    int64_t a = 0, b = 0, c = 0;
    int s = 0;
    EXPECT_EQ(0, GDBGetChanInfo(fp, ch, name, sizeof name, &a, &b, &c, &s)) << "a line-read channel";
    std::vector<int32_t> v(60);
    GDBIntChanIO(fp, 0, 0, 0, 12, 5, v.data(), 12, 5, 1, &ch);
    const int band = (ch - 1) / 2, sign = ch % 2 ? 1 : -1;
    EXPECT_EQ(sign * Value(band, 3, 7) * 100, v[3 * 12 + 7]) << ch;
  }
  CEOSClose(fp);
}

// The leader's projection name selects the georeferencing, and two spellings of UTM and of the
// oblique Mercator have to lead to the same result. Scenes without a usable record still open and
// fall back to plain pixel coordinates.
TEST_F(Ceos, TheMapProjectionRecordGivesTheGeoreferencing) {
  struct Case {
    const char* projection;
    const char* geosys;  // its start
  };
  const Case cases[] = {
      {"projection=UTM zone=32", "UTM    32"},
      {"projection='UNIVERSAL TRANSVERSE MERCATOR' zone=33", "UTM    33"},
      {"projection='TRANSVERSE MERCATOR'", "TM"},
      {"projection='OBLIQUE MERCATOR'", "OM"},
      {"projection='HOTINE OBLIQUE MERCATOR'", "OM"},
      // No map projection record, and one naming none we know.
      {"", "PIXEL"},
      {"projection='SOMETHING ELSE'", "PIXEL"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.projection);
    const std::string name = "p" + std::to_string(n++);
    const std::string path = Scene(dir_, name + ".img", std::string("leader=") + name + ".led " + c.projection);
    FILE* fp = CEOSOpen(path.c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    ProjInfo_t p{};
    CEOSProjectionIO(fp, 0, &p);
    // Only the start is compared, because the string may go on after it, as the UTM check for E012
    // below shows.
    EXPECT_EQ(0, std::strncmp(p.geosys, c.geosys, std::strlen(c.geosys))) << p.geosys;
    if (!std::strncmp(c.geosys, "UTM", 3)) {
      EXPECT_NE(nullptr, std::strstr(p.geosys, "E012")) << p.geosys;
      EXPECT_DOUBLE_EQ(500000, p.ul_x);
      EXPECT_DOUBLE_EQ(5000000, p.ul_y);
      EXPECT_DOUBLE_EQ(30, p.pixel_x);
      EXPECT_DOUBLE_EQ(-30, p.pixel_y);
    } else if (!std::strncmp(c.geosys, "PIXEL", 5)) {
      // The fallback grid starts at 0 with steps of 1, and its line step is positive, unlike the
      // -30 of the UTM scenes.
      EXPECT_DOUBLE_EQ(0, p.ul_x);
      EXPECT_DOUBLE_EQ(1, p.pixel_x);
      EXPECT_DOUBLE_EQ(1, p.pixel_y);
    } else {
      EXPECT_NE(0, p.pixel_x);
      EXPECT_NE(0, p.pixel_y);
    }
    // The comparison starts at the first character, so the UTM cases do not enter here.
    if (!std::strncmp(c.geosys, "TM", 2)) {
      EXPECT_DOUBLE_EQ(0.9996, p.parms[8]);
      EXPECT_DOUBLE_EQ(45.0, p.parms[3]);
    }
    // A nonzero second argument asks for writing, which is refused; the error number is what
    // identifies the refusal.
    EXPECT_EQ(0, CEOSProjectionIO(fp, 1, &p));
    EXPECT_EQ(177, IMPErrno());
    CEOSClose(fp);
  }
}

// CEOSSegNext returns the segment after the one given, starting from 0, and -1 at the end, so this
// leader offers exactly two arrays: the calibration constants and a gain for each pixel.
TEST_F(Ceos, CalibrationArraysComeFromTheLeaderTables) {
  const std::string path = Scene(dir_, "cal.img", "leader=cal.led calibration=3 step=4");
  FILE* fp = CEOSOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(1, CEOSSegNext(fp, GDB_SEG_ARRAY, 0));
  EXPECT_EQ(2, CEOSSegNext(fp, GDB_SEG_ARRAY, 1));
  EXPECT_EQ(-1, CEOSSegNext(fp, GDB_SEG_ARRAY, 2));
  int dims = 0, size[4] = {};
  double* values = nullptr;
  ASSERT_EQ(0, CEOSArrayIO(fp, 0, 1, &dims, size, &values));
  EXPECT_EQ(1, dims);
  ASSERT_EQ(9, size[0]);
  const double constants[9] = {1.5, 4.5, 2.5, 0.5, 1.5, 2.5, 3.5, 4.5, 5.5};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(constants[i], values[i]) << i;
  // The array is handed over to the caller and has to be freed before the next call replaces the
  // pointer. Nothing is freed after the failing calls further down, where the pointer still holds
  // its old value.
  std::free(values);
  // Table 10, 11, 12 at every fourth pixel, extrapolated past its end.
  ASSERT_EQ(0, CEOSArrayIO(fp, 0, 2, &dims, size, &values));
  // One value for each of the 12 pixels, 10 + x / 4: pixel 2 lies halfway between the first two
  // entries at 10.5. The last entry belongs to pixel 8, so pixels 9 and 11 continue the slope to
  // 12.25 and 12.75.
  ASSERT_EQ(12, size[0]);
  EXPECT_DOUBLE_EQ(10.0, values[0]);
  EXPECT_DOUBLE_EQ(10.5, values[2]);
  EXPECT_DOUBLE_EQ(12.25, values[9]);
  EXPECT_DOUBLE_EQ(12.75, values[11]);
  std::free(values);
  EXPECT_EQ(-1, CEOSArrayIO(fp, 1, 1, &dims, size, &values));
  EXPECT_EQ(338, IMPErrno());
  CEOSClose(fp);
  // A table over 512 entries is no calibration.
  const std::string long_ = Scene(dir_, "long.img", "leader=long.led calibration=513");
  fp = CEOSOpen(long_.c_str(), "r");
  // The scene itself still opens; only its arrays are missing, and asking for one gives a
  // different error from the refused write above.
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(-1, CEOSSegNext(fp, GDB_SEG_ARRAY, 0));
  EXPECT_EQ(-1, CEOSArrayIO(fp, 0, 1, &dims, size, &values));
  EXPECT_EQ(23, IMPErrno());
  CEOSClose(fp);
}

// At most one orbit segment is offered: the walk gives 1 and then ends. Pixel and line counts must
// agree with the imagery, 12 by 5.
TEST_F(Ceos, TheEphemerisComesFromTheDataSetSummary) {
  const std::string path = Scene(dir_, "e.img", "leader=e.led projection=UTM");
  FILE* fp = CEOSOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(1, CEOSSegNext(fp, GDB_SEG_ORBIT, 0));
  EXPECT_EQ(-1, CEOSSegNext(fp, GDB_SEG_ORBIT, 1));
  GDBSatEphemeris e{};
  ASSERT_EQ(0, CEOSSatEphemerisIO(fp, 0, 1, &e));
  EXPECT_STREQ("SCENE-0042", e.SceneID);
  EXPECT_STREQ("ERS1-SAR", e.SatelliteDesc);
  EXPECT_STREQ("SAR-1", e.SatelliteSensor);
  EXPECT_EQ(12, e.NumberSamplePerLine);
  EXPECT_EQ(5, e.NumberImageLine);
  EXPECT_DOUBLE_EQ(30, e.PixelRes);
  // Releases what the read attached to the structure; the structure itself is a local variable.
  GDBSatEphemerisFree(&e);
  EXPECT_EQ(-1, CEOSSatEphemerisIO(fp, 1, 1, &e));
  EXPECT_EQ(338, IMPErrno());
  CEOSClose(fp);
}

TEST_F(Ceos, DamagedOrForeignScenesAreRefused) {
  struct Case {
    const char* options;
    const char* text;
  };
  // Unknown sample type, unknown interleaving and an image without lines are different faults, but
  // all are reported with the same number and wording.
  const Case cases[] = {
      {"type=XX12", "Unsupported type"},
      {"interleave=BIP", "Unsupported type"},
      {"lines=0", "Unsupported type"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = Scene(dir_, "bad" + std::to_string(n++) + ".img", c.options);
    EXPECT_EQ(nullptr, CEOSOpen(path.c_str(), "r"));
    EXPECT_EQ(177, IMPErrno());
    EXPECT_NE(std::string::npos, std::string(IMPErrString()).find(c.text)) << IMPErrString();
  }
  // A line larger than the file.
  std::string bytes = ReadFile(Scene(dir_, "wide.img", ""));
  // Eight digits replace eight bytes, so nothing behind the field moves and the rest of the scene
  // stays valid.
  bytes.replace(248, 8, "99999999");
  WriteFile(dir_.file("wide.img"), bytes);
  EXPECT_EQ(nullptr, CEOSOpen(dir_.file("wide.img").c_str(), "r"));
  EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("Unsupported type")) << IMPErrString();
  // Lines from the data set summary, doubled, when the descriptor has none.
  const std::string summary = Scene(dir_, "sum.img", "lines=0 leader=sum.led summarylines=4");
  // (the imagery holds no lines at all: only the layout is asked for)
  FILE* fp = CEOSOpen(summary.c_str(), "r");
  // Without a leader, lines=0 was refused above; here the summary's 4 lines, doubled, give the 8
  // expected below.
  ASSERT_NE(nullptr, fp) << IMPErrString();
  EXPECT_EQ(8, GDBChanYSize(fp));
  CEOSClose(fp);
  WriteFile(dir_.file("text.img"), std::string(100, 'x'));
  EXPECT_EQ(nullptr, CEOSOpen(dir_.file("text.img").c_str(), "r"));
  EXPECT_EQ(177, IMPErrno());
  const std::string good = Scene(dir_, "good.img", "");
  // The scene is well formed, so the refusal rests on the update mode alone.
  EXPECT_EQ(nullptr, CEOSOpen(good.c_str(), "r+"));
  EXPECT_EQ(43, IMPErrno());
  bytes = ReadFile(good);
  // The probe points into `bytes`, which must stay unchanged while it is in use.
  GDBTestInfo probe{GDB_PROBE_FILE, good.c_str(), const_cast<char*>(bytes.data()), 720, nullptr, 0};
  EXPECT_EQ(1, CEOSTestOpen(&probe));
  probe.header = const_cast<char*>("xxxxxxxxxxxxxxxx");
  EXPECT_EQ(0, CEOSTestOpen(&probe));
}

// The record holds the corner and step in x, then the corner and step in y. With the last argument
// 1, units become pixels: (1090 - 1000) / 30 = 3 and (4910 - 5000) / -30 = 3. With 0 the same
// pointers work the other way: 1000 + 10 * 30 = 1300 and 5000 - 2 * 30 = 4940.
TEST(CeosUnits, Unit2PixelGoesBothWays) {
  const double record[4] = {1000, 30, 5000, -30};
  double x = 1090, y = 4910, column = 0, row = 0;
  Unit2Pixel(record, &x, &y, &column, &row, 1);
  EXPECT_DOUBLE_EQ(3, column);
  EXPECT_DOUBLE_EQ(3, row);
  column = 10, row = 2;
  Unit2Pixel(record, &x, &y, &column, &row, 0);
  EXPECT_DOUBLE_EQ(1300, x);
  EXPECT_DOUBLE_EQ(4940, y);
}

}  // namespace

}  // namespace ceos_test
