// IIS files written here block by block: the probe, tiled channels, the user coordinate system, the orbit of EOC
// header samples, binary segments and the refusals.
#include "base/gdbfrmts/iis/iis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

void Big(std::string& s, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (24 - 8 * i));
}
void BigReal(std::string& s, size_t at, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i) s[at + i] = static_cast<char>(bits >> (56 - 8 * i));
}
int32_t GetBig(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return static_cast<int32_t>(v);
}

// Blocks: 0 the header, 1 the directory, 2 the label, 3 the UCS, 4 the
// tiles, 5 and 6 two binary segments. A 5 x 3 image of 16-bit values in
// tiles of 2 x 2, pixel (x, y) holding 1000 + 10 y + x.
struct IisFile {
  std::string magic = "IIS ";
  int dataType = 2;
  std::string ucsName = "UTM - 17 north";
  int ucsKind = 1;
  bool withLabel = true;
  bool withUcs = true;
  // EOC header records in blocks 7 to 9: line times of 140, 150, ... s,
  // and two ephemeris and two attitude samples at these times.
  std::vector<double> eocTimes;
  std::string Bytes() const {
    const bool eoc = !eocTimes.empty();
    std::string s((eoc ? 10 : 7) * 512, '\0');
    Big(s, 4, 512);
    s.replace(8, 4, magic);
    Big(s, 512 + 20, eoc ? 10 : 7);
    size_t e = 512 + 24;
    const auto entry = [&](int type, int block, int size) {
      Big(s, e, type);
      Big(s, e + 8, block);
      Big(s, e + 12, size);
      e += 16;
    };
    if (withLabel) entry(32, 2, 48);
    if (withUcs) entry(48, 3, 136);
    entry(34, 4, 48);
    entry(170, 5, 10);
    entry(170, 6, 4);
    if (eoc) {
      entry(208, 7, 5 * 16);
      entry(208, 8, 2 * 64);
      entry(208, 9, 2 * 40);
      for (int i = 0; i < 5; ++i) BigReal(s, 3584 + 16 * i + 8, 140 + 10 * i);
      // A polar orbit of 7000 km radius at the speed of a circular one,
      // over the equator at 5 and 15 degrees east.
      const double speed = std::sqrt(3.9860064e14 / 7e6) / 1000;
      for (int k = 0; k < 2; ++k) {
        const size_t at = 4096 + 64 * k;
        const double lon = (5 + 10 * k) * M_PI / 180;
        BigReal(s, at + 8, eocTimes[static_cast<size_t>(k)]);
        BigReal(s, at + 16, 7000 * std::cos(lon));
        BigReal(s, at + 24, 7000 * std::sin(lon));
        BigReal(s, at + 56, speed);
        BigReal(s, 4608 + 40 * k + 8, eocTimes[static_cast<size_t>(k)]);
        BigReal(s, 4608 + 40 * k + 32, 1 + 2 * k);
      }
    }
    Big(s, e, -1);
    const int label[12] = {0, dataType, 5, 3, 1, 0, 2, 2, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) Big(s, 1024 + 4 * i, label[i]);
    Big(s, 1536 + 4, ucsKind);
    s.replace(1536 + 12, ucsName.size(), ucsName);
    const double d[6] = {30, 485000, -30, 4500000, 0, 0};
    for (int i = 0; i < 6; ++i) BigReal(s, 1536 + 44 + 8 * i, d[i]);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const int r = y / 2, c = x / 2;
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
  EXPECT_NEAR(e.Height, 7000000.0 - 6378137.0, 1e-6);
  EXPECT_NEAR(e.EarthSatelliteDist, 7000000.0, 1e-6);
  EXPECT_NEAR(e.Inclination, M_PI / 2, 1e-12);
  EXPECT_NEAR(e.Eccentricity, 0.0, 1e-9);
  EXPECT_NEAR(e.RadialSpeed, 0.0, 1e-9);
  EXPECT_NEAR(e.AngularSpd, std::sqrt(3.9860064e14 / 7e6) / 7e6, 1e-15);
  EXPECT_EQ(e.NominalPitch, 2.0);  // the third attitude value, interpolated
  EXPECT_EQ(e.PixelRes, 6.7);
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

TEST_F(IisDriver, ProbeLabelAndTypes) {
  struct Case {
    const char* name;
    IisFile file;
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
  EXPECT_EQ(IISBinaryIO(fp, 0, 4, 8, 5, text), -1);
  EXPECT_NE(ErrText().find("Attempt to read 3 bytes past end of segment 4"), std::string::npos) << ErrText();
  EXPECT_EQ(IISGetBinaryLength(fp, 1), -1);
  EXPECT_EQ(IMPErrno(), 22);
  EXPECT_EQ(IISGetBinaryLength(fp, 9), -1);
  EXPECT_EQ(IMPErrno(), 23);
  // The earlier segment cannot grow; the last one can, past its block.
  EXPECT_EQ(IISBinaryIO(fp, 1, 4, 8, 5, const_cast<char*>("abcde")), -1);
  EXPECT_NE(ErrText().find("isn't at the end of the file"), std::string::npos) << ErrText();
  std::string long_(600, 'x');
  EXPECT_EQ(IISBinaryIO(fp, 1, 5, 0, 600, long_.data()), 0) << ErrText();
  EXPECT_EQ(IISGetBinaryLength(fp, 5), 600);
  const int created = IISSegCreate(fp, "", "", GDB_SEG_BINARY);
  EXPECT_EQ(created, 6) << ErrText();
  EXPECT_EQ(IISSegCreate(fp, "", "", GDB_SEG_PCT), -1);
  IISClose(fp);
  const std::string bytes = ReadFile(path);
  EXPECT_EQ(GetBig(bytes, 512 + 20), 8);                  // (3072 + 600 + 511) / 512
  EXPECT_EQ(GetBig(bytes, 512 + 24 + 4 * 16 + 12), 600);  // the last entry's size
  EXPECT_EQ(GetBig(bytes, 512 + 24 + 5 * 16), 170);       // the new entry
  EXPECT_EQ(GetBig(bytes, 512 + 24 + 5 * 16 + 8), 8);     // at the end of the file
  EXPECT_EQ(GetBig(bytes, 512 + 24 + 6 * 16), -1);
}

}  // namespace

}  // namespace iis_test
