// IIS files written here block by block: the probe, tiled channels, the user coordinate system, the orbit of EOC
// header samples and of SPOT header records, binary segments and the refusals.
#include "base/gdbfrmts/iis/iis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace iis_test {

namespace {

// Builds image files in memory byte by byte and checks what the driver makes of them. IisFile lays
// out the blocks and the directory from a few switches, SpotRecords supplies header text for one
// kind of orbit, and the fixture writes the bytes to a temporary path to be opened. Bad orbit
// samples show up at the open, as a refusal or as a missing orbit segment. Expected values follow
// from the numbers put into the file or from outside tools named beside them. The segment test
// also goes the other way and reads the directory back from disk.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Stores the highest byte first, so 512 becomes 00 00 02 00. The value is made unsigned before the
// shift, which lets -1 come out as four FF bytes. The string must already reach past at + 3, as
// nothing here makes it grow.
void Big(std::string& s, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (24 - 8 * i));
}
// Copies the bits of the double into an integer and shifts them out from the top, so the result
// does not depend on the host's byte order: 30.0 is stored as 40 3E followed by six zero bytes.
void BigReal(std::string& s, size_t at, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i) s[at + i] = static_cast<char>(bits >> (56 - 8 * i));
}
// The inverse of Big. The cast to uint8_t matters where char is signed: a byte of FF would
// otherwise widen to a negative number and overwrite the bytes gathered before it.
int32_t GetBig(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return static_cast<int32_t>(v);
}

// Blocks: 0 the header, 1 the directory, 2 the label, 3 the UCS, 4 the
// tiles, 5 and 6 two binary segments. A 5 x 3 image of 16-bit values in
// tiles of 2 x 2, pixel (x, y) holding 1000 + 10 y + x.
struct IisFile {
  // Four characters at byte 8 of the header block. The probe test changes them to show which
  // spellings are recognised.
  std::string magic = "IIS ";
  // Goes into the second word of the label. The tests expect 1 to give channel type 1 and 2 to
  // give channel type 3, and 3 to be refused.
  int dataType = 2;
  std::string ucsName = "UTM - 17 north";
  // With 1 the system is read as a map projection; with 2 the image falls back to pixel
  // georeferencing.
  int ucsKind = 1;
  bool withLabel = true;
  bool withUcs = true;
  // EOC header records in blocks 7 to 9: line times of 140, 150, ... s,
  // and two ephemeris and two attitude samples at these times.
  std::vector<double> eocTimes;
  // SPOT header records from block 7 on, in one entry.
  std::string spotRecords;
  // Lays the file out in a zeroed string, so fields not set here read as 0. EOC and SPOT records
  // both start at block 7, so a test fills in one of the two and leaves the other empty.
  std::string Bytes() const {
    const bool eoc = !eocTimes.empty();
    // Rounds the SPOT records up to whole blocks: 11880 characters give (11880 + 511) / 512 = 24,
    // so the file has 31. Without header records the count is 7.
    const int blocks = eoc ? 10 : 7 + static_cast<int>((spotRecords.size() + 511) / 512);
    std::string s(static_cast<size_t>(blocks) * 512, '\0');
    Big(s, 4, 512);
    s.replace(8, 4, magic);
    Big(s, 512 + 20, blocks);
    // Entries start 24 bytes into the directory block, behind the block count at byte 20.
    size_t e = 512 + 24;
    // An entry takes 16 bytes: the type, a word left at 0, the first block and the size in bytes.
    // e moves on with each call, so the order of the calls is the order of the directory.
    const auto entry = [&](int type, int block, int size) {
      Big(s, e, type);
      Big(s, e + 8, block);
      Big(s, e + 12, size);
      e += 16;
    };
    // Binary segments are numbered by their place in the directory, counted from 1. With the
    // label, the UCS and the image ahead of them the two get 4 and 5; leaving out an entry moves
    // them down.
    if (withLabel) entry(32, 2, 48);
    if (withUcs) entry(48, 3, 136);
    entry(34, 4, 48);
    entry(170, 5, 10);
    entry(170, 6, 4);
    if (eoc) {
      // Sizes are the record count times the record length: five line times of 16 bytes, two
      // ephemeris samples of 64 and two attitude samples of 40.
      entry(208, 7, 5 * 16);
      entry(208, 8, 2 * 64);
      entry(208, 9, 2 * 40);
      for (int i = 0; i < 5; ++i) BigReal(s, 3584 + 16 * i + 8, 140 + 10 * i);
      // A polar orbit of 7000 km radius at the speed of a circular one,
      // over the equator at 5 and 15 degrees east.
      const double speed = std::sqrt(3.9860064e14 / 7e6) / 1000;
      // An ephemeris record has its time at 8, the position in km from 16 and the velocity in km/s
      // from 40. Only x, y and the z velocity are written; the zeros left elsewhere put the
      // satellite on the equator, moving due north at about 7.546 km/s.
      for (int k = 0; k < 2; ++k) {
        const size_t at = 4096 + 64 * k;
        const double lon = (5 + 10 * k) * M_PI / 180;
        BigReal(s, at + 8, eocTimes[static_cast<size_t>(k)]);
        BigReal(s, at + 16, 7000 * std::cos(lon));
        BigReal(s, at + 24, 7000 * std::sin(lon));
        BigReal(s, at + 56, speed);
        BigReal(s, 4608 + 40 * k + 8, eocTimes[static_cast<size_t>(k)]);
        // The third attitude value is 1 and then 3, so half way between the samples it is 2.
        BigReal(s, 4608 + 40 * k + 32, 1 + 2 * k);
      }
    }
    if (!spotRecords.empty()) {
      entry(208, 7, static_cast<int>(spotRecords.size()));
      // The replaced range is as long as the text, so the blocks keep their places.
      s.replace(3584, spotRecords.size(), spotRecords);
    }
    // A type of -1 ends the directory, so it has to follow the last entry written.
    Big(s, e, -1);
    // After the data type come 5 pixels, 3 lines and 1 channel; the two 2s further on are the tile
    // size.
    const int label[12] = {0, dataType, 5, 3, 1, 0, 2, 2, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) Big(s, 1024 + 4 * i, label[i]);
    Big(s, 1536 + 4, ucsKind);
    s.replace(1536 + 12, ucsName.size(), ucsName);
    // Scale and offset for x, then for y. The expected corner shows that pixels count from 1:
    // 485000 + 30 * 1 = 485030 and 4500000 - 30 * 1 = 4499970.
    const double d[6] = {30, 485000, -30, 4500000, 0, 0};
    for (int i = 0; i < 6; ++i) BigReal(s, 1536 + 44 + 8 * i, d[i]);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const int r = y / 2, c = x / 2;
        // Tiles of 8 bytes run down the image first, two to a column, and pixels run along the
        // lines within a tile. Pixel (3, 2) has r = 1 and c = 1, so it is in tile 3 at 2048 + 24 +
        // 2 = 2074 and holds 1023. The three tile columns and two rows make the 48 bytes of the
        // entry; cells beyond the image stay 0.
        const size_t at = 2048 + 8 * (r + c * 2) + 2 * ((y % 2) * 2 + x % 2);
        const int v = 1000 + 10 * y + x;
        s[at] = static_cast<char>(v >> 8);
        s[at + 1] = static_cast<char>(v & 0xff);
      }
    s.replace(2560, 10, "0123456789");
    s.replace(3072, 4, "tail");
    return s;
  }
};

class IisDriver : public ::testing::Test {
 protected:
  void SetUp() override { IISRegister(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  // Held for the life of the fixture, so the tests call the driver directly and look at a null or
  // -1 result and IMPErrno, without a trap around each call.
  IMPFatalScope trappable_;
};

TEST_F(IisDriver, TiledChannelsAndTheCoordinateSystem) {
  const std::string path = Write("image.iis", IisFile{}.Bytes());
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), IIS_FORMAT);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 5);
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(GDBChanType(fp, 1), 3);
  std::vector<int32_t> all(15);
  const int one = 1;
  // The window and the buffer are both 5 x 3, so no resampling comes in, and the partly filled
  // tiles at the right and bottom edges are covered.
  GDBIntChanIO(fp, 0, 0, 0, 5, 3, all.data(), 5, 3, 1, &one);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(all[y * 5 + x], 1000 + 10 * y + x) << x << "," << y;
  ProjInfo_t p{};
  EXPECT_GE(GDBProjectionIO(fp, 0, &p), 0);
  EXPECT_EQ(std::string(p.geosys), "UTM    17   D000");
  EXPECT_EQ(p.ul_x, 485030.0);
  EXPECT_EQ(p.ul_y, 4499970.0);
  EXPECT_EQ(p.pixel_x, 30.0);
  EXPECT_EQ(p.pixel_y, -30.0);
  // No header records: no orbit.
  EXPECT_EQ(IISSatEphemerisIO(fp, 0, 1, nullptr), -1);
  EXPECT_EQ(IMPErrno(), 23);
  // The first argument after fp is the direction. Writing an orbit is refused with an error of its
  // own, different from that of a segment that is not there.
  EXPECT_EQ(IISSatEphemerisIO(fp, 1, 1, nullptr), -1);
  EXPECT_EQ(IMPErrno(), 338);
  GDBClose(fp);
}

TEST_F(IisDriver, EocHeaderSamplesGiveTheOrbitAtTheCentreLine) {
  IisFile file;
  file.withUcs = false;
  file.eocTimes = {100, 200};
  const std::string path = Write("eoc.iis", file.Bytes());
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  // The orbit is segment 1, although the entries of its header records come last in the directory.
  EXPECT_EQ(IISSegNext(fp, GDB_SEG_ORBIT, 0), 1);
  EXPECT_EQ(IISSegNext(fp, GDB_SEG_ORBIT, 1), -1);
  GDBSatEphemeris e{};
  ASSERT_EQ(GDBSatEphemerisIO(fp, 0, 0, &e), 0) << ErrText();
  EXPECT_STREQ(e.SatelliteDesc, "EOC IIS format");
  EXPECT_STREQ(e.SatelliteSensor, "EOC-1           ");
  EXPECT_EQ(e.TimeAtCentre, 150.0);  // line time 2 of a 5-pixel image
  EXPECT_EQ(e.NumColCentre + 10 * e.NumLineCentre, 12.0);
  // Half way between the samples: over 10 degrees east on the equator.
  EXPECT_NEAR(e.LongCentreDeg, 10.0, 1e-12);
  EXPECT_NEAR(e.LatCentreDeg, 0.0, 1e-12);
  // The height is the distance from the Earth's centre less the equatorial radius, here 621863 m.
  EXPECT_NEAR(e.Height, 7000000.0 - 6378137.0, 1e-6);
  EXPECT_NEAR(e.EarthSatelliteDist, 7000000.0, 1e-6);
  EXPECT_NEAR(e.Inclination, M_PI / 2, 1e-12);
  EXPECT_NEAR(e.Eccentricity, 0.0, 1e-9);
  EXPECT_NEAR(e.RadialSpeed, 0.0, 1e-9);
  // The speed of the circular orbit divided by its radius, in radians per second.
  EXPECT_NEAR(e.AngularSpd, std::sqrt(3.9860064e14 / 7e6) / 7e6, 1e-15);
  EXPECT_EQ(e.NominalPitch, 2.0);  // the third attitude value, interpolated
  EXPECT_EQ(e.PixelRes, 6.7);
  // Ten degrees east is in zone (10 + 180) / 6 = 31, plus 1.
  EXPECT_STREQ(e.MapUnit, "UTM 32 N E12");
  // gdaltransform of 10E 0N into UTM zone 32 north gives 611280.651, 0.
  EXPECT_NEAR(e.UtmXCentre, 611280.651, 0.01);
  EXPECT_NEAR(e.UtmYCentre, 0.0, 0.01);
  EXPECT_EQ(e.NumberSamplePerLine * 10 + e.NumberImageLine, 53);
  GDBSatEphemerisFree(&e);
  // Without a user coordinate system the image is placed by its centre.
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 9), "UTM    32") << p.geosys;
  EXPECT_NEAR(p.ul_x, 611280.651 - 2 * 6.7, 0.01);
  EXPECT_NEAR(p.ul_y, 6.7, 0.01);
  EXPECT_EQ(p.pixel_x, 6.7);
  EXPECT_EQ(p.pixel_y, -6.7);
  GDBClose(fp);

  // Samples that do not bracket the centre time give no orbit.
  for (const std::vector<double>& times : {std::vector<double>{160, 200}, std::vector<double>{100, 120}}) {
    IisFile late;
    late.eocTimes = times;
    const std::string other = Write("late.iis", late.Bytes());
    // The message is printed during the open, so the capture has to start before it. The file
    // itself still opens, just without an orbit.
    testing::internal::CaptureStdout();
    FILE* lateFp = GDBOpen(other.c_str(), "r");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in ephemeris data time\n");
    ASSERT_NE(lateFp, nullptr) << ErrText();
    EXPECT_EQ(IISSegNext(lateFp, GDB_SEG_ORBIT, 0), -1);
    EXPECT_EQ(IISSatEphemerisIO(lateFp, 0, 1, &e), -1);
    EXPECT_EQ(IMPErrno(), 23);
    GDBClose(lateFp);
  }
}

// Three SPOT header records of 3960 characters: a level-1A panchromatic
// scene centred at 45 30' N 7 15' 30" E, line and pixel 3000, mirror step
// 51, nine ephemeris samples a minute apart of an orbit of 7200 km, e
// 0.01, inclination 98.7 and node 30 degrees, and thirteen attitude
// samples 500 lines apart.
struct SpotRecords {
  std::string level = "1A";
  // 'P' is panchromatic; 'X' makes the scene multispectral and doubles the pixel size, the line
  // interval and the field of view.
  char spectral = 'P';
  double firstDistance = 0;       // when set, the first sample is moved to this radius (km)
  bool stillFirstSample = false;  // no velocity, so none across the radius
  int badAttitudeEntry = -1;      // an entry (from 0) starting with a letter
  // A hemisphere letter, three digits of degrees, two of minutes and two of seconds: 45 30' 00".
  std::string centreLatitude = "N0453000";
  std::string r1 = std::string(3960, ' '), r2 = std::string(3960, ' '), r3 = std::string(3960, ' ');
  // Writes over the blanks in place. The width in the format must match the field: a longer number
  // would run into the next one, since the replacement does not shift the rest of the record.
  static void Put(std::string& r, size_t at, const char* format, double v) {
    char text[32];
    const int n = std::snprintf(text, sizeof text, format, v);
    r.replace(at, static_cast<size_t>(n), text);
  }
  // Fills in r2 and r3 from the switches above, so these must be set before the call. r1 stays
  // blank.
  std::string Bytes() {
    r2.replace(612, 4, "SPOT");
    r2.replace(84, 8, centreLatitude);
    r2.replace(100, 8, "E0071530");
    const char* corners[4][2] = {
        {"N0454000", "E0070000"}, {"N0454000", "E0073000"}, {"N0452000", "E0073000"}, {"N0452000", "E0070000"}};
    // Corners go clockwise from the upper left, 64 characters apart. The line number at 192 is 1
    // for the upper two, and the pixel number at 208 is 1 for the left two.
    for (int c = 0; c < 4; ++c) {
      r2.replace(148 + 64 * static_cast<size_t>(c), 8, corners[c][0]);
      r2.replace(164 + 64 * static_cast<size_t>(c), 8, corners[c][1]);
      Put(r2, 192 + 64 * static_cast<size_t>(c), "%4.0f", c < 2 ? 1 : 6000);
      Put(r2, 208 + 64 * static_cast<size_t>(c), "%4.0f", c == 0 || c == 3 ? 1 : 6000);
    }
    Put(r2, 128, "%4.0f", 3000);
    Put(r2, 144, "%4.0f", 3000);
    r2[644] = spectral;
    // The expected view angle shows how the mirror step counts: 51 is three steps of 0.6 degrees
    // from 48, or 1.8 degrees before the 0.163 offset of the spectral mode.
    r2.replace(690, 2, "51");
    r2.replace(500, 8, "19960704");
    r2.replace(1316, 2, level);
    Put(r3, 981, "%9.2f", 1215.5);
    // Positions and velocities in km and km/s, then the time in seconds.
    const double samples[9][7] = {{-5320.6414, -2295.5819, -4393.4251, 3.456006, 3.014004, -5.765207, 1000},
                                  {-5103.4861, -2110.5724, -4730.9280, 3.780253, 3.151059, -5.481391, 1060},
                                  {-4867.2929, -1917.6898, -5050.7828, 4.090409, 3.276364, -5.177116, 1120},
                                  {-4612.9414, -1717.6529, -5351.7946, 4.385349, 3.389463, -4.853480, 1180},
                                  {-4341.3768, -1511.2066, -5632.8364, 4.664001, 3.489943, -4.511646, 1240},
                                  {-4053.6075, -1299.1196, -5892.8527, 4.925342, 3.577430, -4.152841, 1300},
                                  {-3750.7012, -1082.1815, -6130.8636, 5.168412, 3.651597, -3.778353, 1360},
                                  {-3433.7816, -861.2001, -6345.9682, 5.392309, 3.712160, -3.389525, 1420},
                                  {-3104.0245, -636.9992, -6537.3476, 5.596193, 3.758881, -2.987750, 1480}};
    for (size_t k = 0; k < 9; ++k) {
      double v[7];
      // Works on a copy, so a case that changes the first sample leaves the table as it is.
      std::copy(samples[k], samples[k] + 7, v);
      if (k == 0 && firstDistance > 0) {
        const double d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Scaling the three coordinates alike changes the radius but keeps the direction, so the
        // distance is what the reader objects to.
        for (int i = 0; i < 3; ++i) v[i] *= firstDistance / d;
      }
      if (k == 0 && stillFirstSample)
        for (int i = 0; i < 3; ++i) v[3 + i] = 0;
      // Samples are 100 characters apart from column 20: three positions, three velocities from 36
      // on and the time at 77.
      const size_t at = 20 + 100 * k;
      for (size_t i = 0; i < 3; ++i) {
        Put(r3, at + 12 * i, "%10.4f", v[i]);
        Put(r3, at + 36 + 12 * i, "%10.6f", v[3 + i]);
      }
      Put(r3, at + 77, "%12.3f", v[6]);
    }
    for (int k = 0; k < 13; ++k) {
      const size_t at = 1000 + 20 * static_cast<size_t>(k);
      Put(r3, at, "%4.0f", 100 + 500 * k);
      Put(r3, at + 4, "%5.0f", 20 + 3 * k - 7 * (k % 3));
      Put(r3, at + 9, "%5.0f", -15 + 2 * k + 11 * (k % 2));
      Put(r3, at + 14, "%5.0f", 5);
    }
    Put(r3, 1000 + 20 * 13, "%4.0f", 0);
    // Entries beyond the line number 0 in entry 13 are still examined: a letter in entry 40 makes
    // the open fail, while one in entry 72 goes unnoticed.
    if (badAttitudeEntry >= 0) r3[1000 + 20 * static_cast<size_t>(badAttitudeEntry)] = 'X';
    return r1 + r2 + r3;
  }
};

TEST_F(IisDriver, SpotHeaderRecordsGiveTheFittedOrbitAndTheAttitudeTable) {
  IisFile file;
  file.withUcs = false;
  SpotRecords spot;
  file.spotRecords = spot.Bytes();
  const std::string path = Write("spot.iis", file.Bytes());
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(IISSegNext(fp, GDB_SEG_ORBIT, 0), 1);
  GDBSatEphemeris e{};
  ASSERT_EQ(GDBSatEphemerisIO(fp, 0, 0, &e), 0) << ErrText();
  EXPECT_STREQ(e.SatelliteDesc, "SPOT IIS format");
  EXPECT_STREQ(e.SatelliteSensor, "PLA-1           ");
  EXPECT_STREQ(e.SensorNumber, "1");
  EXPECT_STREQ(e.DateImageTaken, "19960704");
  EXPECT_EQ(e.TimeAtCentre, 1215.5);
  // The elements of the first eight samples fitted by numpy.polyfit(x, y,
  // 3) at x = -3.5 ... 3.5, evaluated at (1215.5 - 1210) / 60.
  EXPECT_NEAR(e.EarthSatelliteDist, 7270842.01449414, 1e-5);
  EXPECT_NEAR(e.RadialSpeed, -13.156858228982713, 1e-8);
  EXPECT_NEAR(e.Inclination, 1.7226399659418514, 1e-12);
  EXPECT_NEAR(e.SatelliteArg, 4.017479476761713, 1e-12);
  EXPECT_NEAR(e.AscNodeLong, 0.5235987741996893, 1e-12);
  EXPECT_NEAR(e.AngularSpd, 0.001013313817019128, 1e-15);
  EXPECT_NEAR(e.Eccentricity, 0.010000623050985393, 1e-12);
  // The angle is larger than 2 pi, as it is not reduced to a single turn; reducing it would break
  // this comparison.
  EXPECT_NEAR(e.ArgPerigee, 7.522085631295309, 1e-11);
  // Three mirror steps less the panchromatic offset: 1.8 - 0.163 = 1.637 degrees.
  EXPECT_NEAR(e.ViewAngle, (3 * 0.6 - 0.163) * M_PI / 180, 1e-15);
  EXPECT_EQ(e.NumColCentre, 3000.0);
  EXPECT_EQ(e.NumLineCentre, 3000.0);
  EXPECT_NEAR(e.LatCentreDeg, 45.5, 1e-12);
  EXPECT_NEAR(e.LongCentreDeg, 7.0 + 15.5 / 60, 1e-12);
  EXPECT_STREQ(e.MapUnit, "UTM 32 T E12");
  // gdaltransform -s_srs EPSG:4326 -t_srs EPSG:32632 of the centre and of
  // the upper-left corner (7E 45 40' N).
  EXPECT_NEAR(e.UtmXCentre, 363929.490, 0.01);
  EXPECT_NEAR(e.UtmYCentre, 5039971.821, 0.01);
  EXPECT_EQ(e.CornerAvail, 1);
  EXPECT_NEAR(e.LatUL, 45.0 + 40.0 / 60, 1e-12);
  EXPECT_NEAR(e.LongLR, 7.5, 1e-12);
  EXPECT_NEAR(e.UtmXUL, 344208.755, 0.01);
  EXPECT_NEAR(e.UtmYUL, 5058958.264, 0.01);
  EXPECT_EQ(e.XUL + e.YUL + e.XUR + e.YLR, 1 + 1 + 6000 + 6000);
  EXPECT_EQ(e.YUR + e.XLL, 2.0);
  EXPECT_EQ(e.FieldOfView, 1.2e-05);
  EXPECT_EQ(e.TimeInterval, 0.001504);
  EXPECT_EQ(e.PixelRes, 10.0);
  EXPECT_NEAR(e.NominalPitch, -0.529 * M_PI / 180, 1e-15);
  EXPECT_EQ(e.SPOT1Count, 0);
  // The attitude model, from the running sums of the rates about line
  // 3000 less their drift (numpy.linalg.lstsq through the origin), smoothed
  // at nodes 250 lines apart and scaled by the slant range at the centre.
  ASSERT_EQ(e.Type, GDB_ORBIT_ATTITUDE);
  ASSERT_NE(e.OrbitLine, nullptr);
  const AttSeg* att = e.OrbitLine->AttitudeSeg;
  ASSERT_NE(att, nullptr);
  EXPECT_NEAR(att->Roll, 9.488901787673582e-08, 1e-20);
  EXPECT_NEAR(att->Pitch, 1.07837677374455e-08, 1e-20);
  EXPECT_NEAR(att->Yaw, 1.4505728490644366e-08, 1e-20);
  ASSERT_EQ(att->NumberData, 6000);
  const struct {
    int line;
    double along, across;
  } table[] = {{1, 0.06044644882437385, 0.08780309060493129},
               {3000, 0.005289301102747173, 0.0011422682845326159},
               {3100, 0.005118048255079572, 0.0009785496502248065},
               {6000, 0.05587970621990447, 0.08113521030459002}};
  for (const auto& t : table) {
    // The table has one entry per image line and lines count from 1, hence the - 1.
    EXPECT_NEAR(att->Line[t.line - 1].ChangeInAttitude, t.along, 1e-9) << t.line;
    EXPECT_NEAR(att->Line[t.line - 1].ChangeEarthSatelliteDist, t.across, 1e-9) << t.line;
  }
  GDBSatEphemerisFree(&e);
  // Without a user coordinate system the scene centre places the image.
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 9), "UTM    32") << p.geosys;
  EXPECT_NEAR(p.ul_x, 363929.490 - 3000 * 10, 0.01);
  EXPECT_NEAR(p.ul_y, 5039971.821 + 3000 * 10, 0.01);
  EXPECT_EQ(p.pixel_x, 10.0);
  EXPECT_EQ(p.pixel_y, -10.0);
  GDBClose(fp);
}

TEST_F(IisDriver, SpotHeaderRecordsOfOtherKindsAndDamagedOnes) {
  struct Case {
    const char* name;
    // Changes the switches of a fresh SpotRecords before its text is built, so no case affects the
    // next.
    void (*change)(SpotRecords&);
    int error;  // 0: opens with an orbit, -1: opens without one
    const char* message;
    const char* printed;
  } cases[] = {
      {"level 1B: no attitude model", [](SpotRecords& s) { s.level = "1B"; }, 0, "", ""},
      {"multispectral", [](SpotRecords& s) { s.spectral = 'X'; }, 0, "", ""},
      {"the 73rd attitude entry may be text", [](SpotRecords& s) { s.badAttitudeEntry = 72; }, 0, "", ""},
      {"a sample inside the Earth", [](SpotRecords& s) { s.firstDistance = 5999; }, 11,
       "Incorrect distance between center of earth & satellite `5999.", ""},
      {"a sample beyond 8000 km", [](SpotRecords& s) { s.firstDistance = 8000.5; }, 11, "`8000.", ""},
      {"text among the attitude entries", [](SpotRecords& s) { s.badAttitudeEntry = 40; }, 100,
       "Error in reading altitude data.", ""},
      {"a centre that is not a number: no orbit", [](SpotRecords& s) { s.centreLatitude = "Nnan0000"; }, -1, "", ""},
      {"a sample at rest", [](SpotRecords& s) { s.stillFirstSample = true; }, 11, "Incorrect ephemeris data",
       "Incorrect ephemeris data at:\nPosition X=-5320.641400  Position Y=-2295.581900  Position Z=-4393.425100\n"
       "Velocity X=0.000000  Velocity Y=0.000000  Velocity Z=0.000000\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpotRecords spot;
    c.change(spot);
    IisFile file;
    file.withUcs = false;
    file.spotRecords = spot.Bytes();
    const std::string path = Write("case.iis", file.Bytes());
    testing::internal::CaptureStdout();
    FILE* fp = GDBOpen(path.c_str(), "r");
    // The capture is ended before the first assertion, so a failing case cannot leave stdout
    // captured.
    const std::string printed = testing::internal::GetCapturedStdout();
    // Just the beginning is compared; a case with an empty expected text therefore accepts
    // whatever was printed.
    EXPECT_EQ(printed.substr(0, std::strlen(c.printed)), c.printed);
    if (c.error < 0) {
      ASSERT_NE(fp, nullptr) << ErrText();
      EXPECT_EQ(IISSegNext(fp, GDB_SEG_ORBIT, 0), -1);
      GDBClose(fp);
      continue;
    }
    if (c.error) {
      EXPECT_EQ(fp, nullptr);
      EXPECT_EQ(IMPErrno(), c.error);
      EXPECT_NE(ErrText().find(c.message), std::string::npos) << ErrText();
      continue;
    }
    ASSERT_NE(fp, nullptr) << ErrText();
    GDBSatEphemeris e{};
    ASSERT_EQ(GDBSatEphemerisIO(fp, 0, 0, &e), 0) << ErrText();
    // The attitude table comes with level 1A alone, while the fitted orbit is expected for both
    // levels.
    const bool oneA = spot.level == "1A";
    EXPECT_EQ(e.Type, oneA ? GDB_ORBIT_ATTITUDE : GDB_ORBIT_NO_DATA);
    EXPECT_EQ(e.OrbitLine != nullptr, oneA);
    const bool ms = spot.spectral == 'X';
    EXPECT_EQ(e.TimeInterval, ms ? 0.003008 : 0.001504);
    EXPECT_EQ(e.PixelRes, ms ? 20.0 : 10.0);
    EXPECT_EQ(e.FieldOfView, ms ? 2.4e-05 : 1.2e-05);
    EXPECT_NEAR(e.ViewAngle, (1.8 + (ms ? 0.163 : -0.163)) * M_PI / 180, 1e-15);
    // The same distance as in the full test: neither the level nor the spectral mode changes the
    // fit.
    EXPECT_NEAR(e.EarthSatelliteDist, 7270842.01449414, 1e-5);
    GDBSatEphemerisFree(&e);
    ProjInfo_t p{};
    GDBProjectionIO(fp, 0, &p);
    EXPECT_EQ(p.pixel_x, ms ? 20.0 : 10.0);
    GDBClose(fp);
  }
}

TEST_F(IisDriver, ProbeLabelAndTypes) {
  struct Case {
    const char* name;
    IisFile file;
    // The probe and the open are judged separately. Another magic fails the probe yet IISOpen
    // takes the file, while a bad data type or a missing label passes the probe and is refused by
    // the open.
    int probed;
    bool opens;
    int type;
  } cases[] = {
      {"lower-case magic",
       [] {
         IisFile f;
         f.magic = "iis ";
         return f;
       }(),
       1, true, 3},
      {"bytes",
       [] {
         IisFile f;
         f.dataType = 1;
         return f;
       }(),
       1, true, 1},
      {"other magic",
       [] {
         IisFile f;
         f.magic = "XYZ ";
         return f;
       }(),
       0, true, 3},
      {"data type 3",
       [] {
         IisFile f;
         f.dataType = 3;
         return f;
       }(),
       1, false, 0},
      {"no label",
       [] {
         IisFile f;
         f.withLabel = false;
         return f;
       }(),
       1, false, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("p" + std::to_string(n++) + ".iis", c.file.Bytes());
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(IISTestOpen(probe), c.probed);
    GDBTestInfoDestroy(probe);
    // Calls the driver itself, so that the probe's answer has no say in whether the file opens.
    FILE* fp = IISOpen(path.c_str(), "r");
    EXPECT_EQ(fp != nullptr, c.opens) << ErrText();
    if (fp) {
      EXPECT_EQ(GDBChanType(fp, 1), c.type);
      IISClose(fp);
    }
  }
  const std::string path = Write("mode.iis", IisFile{}.Bytes());
  EXPECT_EQ(IISOpen(path.c_str(), "w"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
  // A rigid system gives pixel georeferencing.
  IisFile rigid;
  rigid.ucsKind = 2;
  const std::string other = Write("rigid.iis", rigid.Bytes());
  FILE* fp = IISOpen(other.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t p{};
  IISProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 5), "PIXEL");
  EXPECT_EQ(p.ul_x, -30.0);
  IISClose(fp);
}

TEST_F(IisDriver, BinarySegmentsGrowOnlyAtTheEnd) {
  const std::string path = Write("segments.iis", IisFile{}.Bytes());
  FILE* fp = IISOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(IISSegNext(fp, GDB_SEG_BINARY, 0), 4);
  EXPECT_EQ(IISSegNext(fp, GDB_SEG_BINARY, 4), 5);
  EXPECT_EQ(IISSegNext(fp, GDB_SEG_BINARY, 5), -1);
  EXPECT_EQ(IISGetBinaryLength(fp, 4), 10);
  char text[16] = {};
  EXPECT_EQ(IISBinaryIO(fp, 0, 4, 2, 5, text), 0);
  EXPECT_STREQ(text, "23456");
  // Bytes 8 to 12 are asked for from a segment of 10, which makes the 3 bytes in the message.
  EXPECT_EQ(IISBinaryIO(fp, 0, 4, 8, 5, text), -1);
  EXPECT_NE(ErrText().find("Attempt to read 3 bytes past end of segment 4"), std::string::npos) << ErrText();
  // Segment 1 exists but is not binary, while 9 is not in the directory; the two have different
  // error codes.
  EXPECT_EQ(IISGetBinaryLength(fp, 1), -1);
  EXPECT_EQ(IMPErrno(), 22);
  EXPECT_EQ(IISGetBinaryLength(fp, 9), -1);
  EXPECT_EQ(IMPErrno(), 23);
  // The earlier segment cannot grow; the last one can, past its block.
  EXPECT_EQ(IISBinaryIO(fp, 1, 4, 8, 5, const_cast<char*>("abcde")), -1);
  EXPECT_NE(ErrText().find("isn't at the end of the file"), std::string::npos) << ErrText();
  std::string long_(600, 'x');
  // The segment starts at block 6, byte 3072, with 4 bytes. Nothing follows it, so 600 bytes can
  // spill into a further block.
  EXPECT_EQ(IISBinaryIO(fp, 1, 5, 0, 600, long_.data()), 0) << ErrText();
  EXPECT_EQ(IISGetBinaryLength(fp, 5), 600);
  const int created = IISSegCreate(fp, "", "", GDB_SEG_BINARY);
  EXPECT_EQ(created, 6) << ErrText();
  EXPECT_EQ(IISSegCreate(fp, "", "", GDB_SEG_PCT), -1);
  // The file is closed before its bytes are read, so the directory is checked as it stands on
  // disk.
  IISClose(fp);
  const std::string bytes = ReadFile(path);
  EXPECT_EQ(GetBig(bytes, 512 + 20), 8);                  // (3072 + 600 + 511) / 512
  EXPECT_EQ(GetBig(bytes, 512 + 24 + 4 * 16 + 12), 600);  // the last entry's size
  EXPECT_EQ(GetBig(bytes, 512 + 24 + 5 * 16), 170);       // the new entry
  EXPECT_EQ(GetBig(bytes, 512 + 24 + 5 * 16 + 8), 8);     // at the end of the file
  // The end mark has moved behind the new entry, which took its old place.
  EXPECT_EQ(GetBig(bytes, 512 + 24 + 6 * 16), -1);
}

}  // namespace

}  // namespace iis_test
