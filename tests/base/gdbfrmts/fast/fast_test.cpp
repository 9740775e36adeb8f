// EOSAT Fast Format scenes written by the independent fixture writer beside this file: the band files by their
// naming, absent bands, the three header revisions, the UTM georeferencing and the corner control points, the
// header as text, and the scenes and requests refused.
#include "base/gdbfrmts/fast/fast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace fast_test {

namespace {

// The folder is cut from __FILE__ at its last slash, so the script has to stay beside this source
// file.
const std::string kWriter = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/fast_fixture.py";

// The writer's pixel of band b (from 1), line y, pixel x.
int Value(int b, int y, int x) { return (b * 40 + y * 3 + x) % 256; }

// EFFGcpIO gets these arrays without their length. Eight places leave room beyond the four corners
// that the tests expect.
struct Points {
  int count = 0;
  char units[64] = "";
  double pixel[8] = {}, line[8] = {}, x[8] = {}, y[8] = {};
};

// Reads the control points and checks what is the same for every scene: a return of 0 and pixel
// units on the raster side. One z array serves for both height outputs because neither is looked
// at.
Points ReadPoints(FILE* fp) {
  Points p;
  char raster[64] = "", e1[64] = "", e2[64] = "";
  int ids[8] = {};
  double z[8] = {};
  EXPECT_EQ(0, EFFGcpIO(fp, 0, 1, &p.count, raster, p.units, e1, e2, ids, p.pixel, p.line, z, p.x, p.y, z));
  EXPECT_STREQ("PIXEL", raster);
  return p;
}

// The driver finds band files by their names beside the header, so each scene gets a folder of its
// own. Bands of an earlier scene would otherwise be picked up by a later one.
class Fast : public ::testing::Test {
 protected:
  void SetUp() override { EFFRegister(); }
  std::string Scene(const std::string& options) {
    folders_.emplace_back(new TempDir());
    const std::string path = folders_.back()->file("header.dat");
    // The paths are quoted for the shell but the options are not, so that "bands=123 naming=band"
    // reaches the script as two arguments.
    CommandOutput("/usr/bin/python3 " + ShellWord(kWriter) + " " + ShellWord(path) + " " + options);
    return path;
  }
  // Band `band` (from 1) of the file must read as band `stored` of the
  // writer, or as zeros for 0.
  void ExpectBand(FILE* fp, int channel, int stored) {
    // One byte for each of the 20 by 10 pixels, set to 7 beforehand. A band expected as zeros must
    // therefore really be cleared by the driver and not just skipped.
    std::vector<uint8_t> v(200, 7);
    GDBByteChanIO(fp, 0, 0, 0, 20, 10, v.data(), 20, 10, 1, &channel);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(stored ? Value(stored, y, x) : 0, v[static_cast<size_t>(y * 20 + x)])
            << channel << " " << y << "," << x;
  }
  // The folders are held by pointer, so growth of the vector does not move them, and they live
  // until the test ends.
  std::vector<std::unique_ptr<TempDir>> folders_;
  IMPFatalScope trappable_;
};

TEST_F(Fast, BandFilesAreFoundByTheirNamingAndAbsentNumbersSkipped) {
  // Position k of stored is channel k + 1, and its value is the band number the writer used. For
  // bands=123457 channel 6 must therefore hold the pixels of band 7, which start at 7 * 40 = 280 %
  // 256 = 24.
  struct Case {
    const char* options;
    std::vector<int> stored;  // per channel, 0 for zeros
    int warnings;
  };
  const Case cases[] = {
      {"bands=1234567", {1, 2, 3, 4, 5, 6, 7}, 0},
      {"bands=1234567 naming=banddat revision=B", {1, 2, 3, 4, 5, 6, 7}, 0},
      {"bands=123 naming=band", {1, 2, 3}, 0},
      // Six bands listed, band 6 absent: the sixth channel is band 7.
      {"bands=123457", {1, 2, 3, 4, 5, 7}, 0},
      // A listed band whose file is missing reads as zeros.
      {"bands=1234567 missing=7", {1, 2, 3, 4, 5, 6, 0}, 1},
      {"revision=C bands=12345", {1, 2, 3, 4, 5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = Scene(c.options);
    // Set up before the open, because the missing band file is reported while the scene is opened.
    // A new one for each case keeps the counts apart.
    Warnings w;
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    EXPECT_EQ(c.warnings, static_cast<int>(w.seen.size()));
    ASSERT_EQ(static_cast<int>(c.stored.size()), GDBChanNum(fp));
    EXPECT_EQ(20, GDBChanXSize(fp));
    EXPECT_EQ(10, GDBChanYSize(fp));
    for (size_t k = 0; k < c.stored.size(); ++k) ExpectBand(fp, static_cast<int>(k + 1), c.stored[k]);
    // Two channels in one request, each into its own plane.
    if (c.stored.size() >= 3) {
      const int list[2] = {3, 1};
      std::vector<uint8_t> v(2 * 20 * 10);
      GDBByteChanIO(fp, 0, 0, 0, 20, 10, v.data(), 20, 10, 2, list);
      EXPECT_EQ(Value(c.stored[2], 4, 5), v[(4 * 20 + 5) * 2]);
      EXPECT_EQ(Value(1, 4, 5), v[(4 * 20 + 5) * 2 + 1]);
    }
    GDBClose(fp);
  }
}

TEST_F(Fast, UtmCornersGeoreferenceAndTheCornersAreControlPoints) {
  // Both unit strings are compared only over their own length, so what follows the zone is left
  // open.
  struct Case {
    const char* options;
    const char* units;  // its start
    const char* pointUnits;
  };
  const Case cases[] = {
      {"revision=A zone=32", "UTM    32", "LONG"},
      {"revision=B zone=33", "UTM    33", "LONG"},
      {"revision=C zone=31", "UTM    31", "UTM    31"},
      // A rotated scene keeps its corners but not its georeferencing.
      {"revision=A orientation=12.50", "PIXEL", "LONG"},
      {"revision=C orientation=12.50", "PIXEL", "UTM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    FILE* fp = EFFOpen(Scene(c.options).c_str(), "r");
    ASSERT_NE(nullptr, fp) << IMPErrString();
    char units[64] = "";
    double ulx = 0, px = 0, uly = 0, py = 0;
    EFFGeorefIO(fp, 0, units, &ulx, &px, &uly, &py);
    EXPECT_EQ(0, std::strncmp(units, c.units, std::strlen(c.units))) << units;
    if (std::strncmp(c.units, "UTM", 3) == 0) {
      EXPECT_DOUBLE_EQ(500000, ulx);
      EXPECT_DOUBLE_EQ(5000000, uly);
      EXPECT_DOUBLE_EQ(30, px);
      EXPECT_DOUBLE_EQ(-30, py);
    } else {
      // Without georeferencing the driver falls back to pixel units with the origin at 0 and a
      // step of 1.
      EXPECT_DOUBLE_EQ(0, ulx);
      EXPECT_DOUBLE_EQ(1, px);
    }
    const Points p = ReadPoints(fp);
    ASSERT_EQ(4, p.count);
    EXPECT_EQ(1, EFFSegNext(fp, GDB_SEG_GCP, 0));
    EXPECT_EQ(0, std::strncmp(p.units, c.pointUnits, std::strlen(c.pointUnits))) << p.units;
    // The points lie at pixel centres: the first at 0.5, the last at 20 - 0.5 = 19.5 across and 10
    // - 0.5 = 9.5 down.
    EXPECT_DOUBLE_EQ(0.5, p.pixel[0]);
    EXPECT_DOUBLE_EQ(19.5, p.pixel[3]);
    EXPECT_DOUBLE_EQ(9.5, p.line[3]);
    if (std::strncmp(c.pointUnits, "LONG", 4) == 0) {
      EXPECT_DOUBLE_EQ(9.0, p.x[0]);
      EXPECT_DOUBLE_EQ(45.0, p.y[0]);
      // West and south negate.
      EXPECT_NEAR(-(9 + 10.0 / 60), p.x[3], 1e-12);
      EXPECT_NEAR(-(44 + 50.0 / 60), p.y[3], 1e-12);
    } else {
      // The last corner is the first one moved by the full scene: 500000 + 20 * 30 = 500600 and
      // 5000000 - 10 * 30 = 4999700.
      EXPECT_DOUBLE_EQ(500600, p.x[3]);
      EXPECT_DOUBLE_EQ(4999700, p.y[3]);
    }
    EFFClose(fp);
  }
}

TEST_F(Fast, TheHeaderReadsAsTextLineByLine) {
  FILE* fp = EFFOpen(Scene("").c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  // The header is the only segment of type 140: the search from 0 finds number 1 and the search
  // from 1 finds no more.
  EXPECT_EQ(1, EFFSegNext(fp, 140, 0));
  EXPECT_EQ(-1, EFFSegNext(fp, 140, 1));
  GDBTextHandle t{};
  ASSERT_EQ(0, EFFTextAccess(fp, &t, "R", 1));
  char line[2000] = "";
  ASSERT_EQ(1, EFFTextRead(&t, line, sizeof line));
  EXPECT_EQ(1530u, std::strlen(line));
  EXPECT_EQ(0, std::strncmp(line, "PRODUCT ID =P0001", 17));
  // A short buffer splits the next line.
  char part[11] = "";
  // Eleven bytes hold ten characters and the closing zero. The remainder of the line is not
  // dropped but comes with the next read.
  ASSERT_EQ(1, EFFTextRead(&t, part, sizeof part));
  EXPECT_EQ(10u, std::strlen(part));
  std::string rest;
  int reads = 0;
  while (EFFTextRead(&t, line, sizeof line)) rest += std::string(line) + "|", ++reads;
  // The bar added after each read marks where a line ended, so the match also shows that no
  // trailing blanks follow the last number.
  EXPECT_NE(std::string::npos, rest.find(" UL 0090000.0000E 450000.0000N 500000.000 5000000.000|")) << rest;
  EXPECT_EQ(0, EFFTextRead(&t, line, sizeof line));
  EXPECT_EQ(-1, EFFTextAccess(fp, &t, "w", 1));
  EXPECT_EQ(43, IMPErrno());
  EFFClose(fp);
}

TEST_F(Fast, ForeignScenesAndWritesAreRefused) {
  const std::string path = Scene("");
  FILE* fp = EFFOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  // The write is refused before the other arguments matter, which is why null pointers can be
  // passed for them.
  int count = 4;
  EXPECT_EQ(-1, EFFGcpIO(fp, 1, 1, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr));
  EXPECT_EQ(20, IMPErrno());
  {
    const int channel = 8;
    std::vector<uint8_t> v(200);
    // These errors are fatal and do not come back as a return value, so the call runs inside a
    // trap, which gives false when the error is raised.
    EXPECT_FALSE(IMPTrapHere([&] { EFFByteChanIO(fp, 0, 0, 0, 20, 10, v.data(), 20, 10, 1, &channel); }));
    EXPECT_EQ(21, IMPErrno());
    char units[64] = "";
    double a = 0, b = 0, c = 0, d = 0;
    EXPECT_FALSE(IMPTrapHere([&] { EFFGeorefIO(fp, 1, units, &a, &b, &c, &d); }));
    EXPECT_EQ(43, IMPErrno());
  }
  EFFClose(fp);
  EXPECT_EQ(nullptr, EFFOpen(path.c_str(), "r+"));
  EXPECT_EQ(43, IMPErrno());
  // No band listed, and no band file beside the header.
  std::string bytes = ReadFile(path);
  // Seven blanks replace seven characters, so every later field of the header keeps its offset.
  bytes.replace(1360, 7, "       ");
  WriteFile(path, bytes);
  EXPECT_EQ(nullptr, EFFOpen(path.c_str(), "r"));
  EXPECT_EQ(54, IMPErrno());
  const std::string lonely = Scene("bands=1");
  std::remove((lonely.substr(0, lonely.rfind('/')) + "/imag_01.dat").c_str());
  EXPECT_EQ(nullptr, EFFOpen(lonely.c_str(), "r"));
  EXPECT_EQ(11, IMPErrno());
  EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("Unable to determine name of Eosat band files"));
  // A band file far shorter than the band the header describes.
  const std::string shortBand = Scene("bands=1");
  std::string wide = ReadFile(shortBand);
  // Four characters replace four, as above, so only the two values change and the rest of the
  // header still parses.
  wide.replace(1086, 4, "9999");
  wide.replace(1108, 4, "9999");
  WriteFile(shortBand, wide);
  EXPECT_EQ(nullptr, EFFOpen(shortBand.c_str(), "r"));
  EXPECT_EQ(19, IMPErrno());
  WriteFile(folders_.back()->file("other.dat"), std::string(4608, ' '));
  EXPECT_EQ(nullptr, EFFOpen(folders_.back()->file("other.dat").c_str(), "r"));
  EXPECT_EQ(177, IMPErrno());
  // This is the header whose band list was blanked above. The probe still accepts it although the
  // open does not, so the probe does not depend on the bands.
  const std::string h = ReadFile(path);
  // The probe points into the bytes of h and does not own them, so h must stay alive and unchanged
  // while it is used.
  GDBTestInfo probe{GDB_PROBE_FILE, path.c_str(), const_cast<char*>(h.data()), 2048, nullptr, 0};
  EXPECT_EQ(1, EFFTestOpen(&probe));
  // The same bytes with a shorter length must be refused, which shows that the probe goes by the
  // length it is given and not by what lies behind it.
  probe.headerLength = 400;
  EXPECT_EQ(0, EFFTestOpen(&probe));
}

}  // namespace

}  // namespace fast_test
