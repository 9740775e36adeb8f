// The automatic DEM extraction on the synthetic stereo pair: the hill comes
// back through the epipolar DEM and its geocoding, the report's tables and
// statistics, a reused DEM file, and the errors and the stop that leave no
// half-made file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/geomodel/genautodem.h"
#include "base/geomodel/gensatep.h"
#include "base/geomodel/geosatdem.h"
#include "base/geomodel/sensorconv.h"
#include "base/proj/projinfo.h"
#include "stereoscene.h"
#include "testsupport.h"

namespace genautodem_test {

namespace {

using stereoscene::Camera;
using stereoscene::kSize;

// Both lie below every elevation range used here, so neither can be taken for a height, and both
// are whole numbers that a float holds exactly for the == tests.
constexpr int kFail = -100, kBack = -150;

// Lattice noise on the ground at two scales, never 0 (no data).
double Lattice(double u, double v) {
  // Hashes a lattice node to 0 to 1 in steps of 1/999. The result depends on the node alone, so
  // both cameras see the same ground pattern.
  const auto hash = [](long i, long j) {
    unsigned long h = static_cast<unsigned long>(i) * 73856093ul ^ static_cast<unsigned long>(j) * 19349663ul;
    h ^= h >> 13;
    h *= 0x5bd1e995ul;
    h ^= h >> 15;
    return static_cast<double>(h % 1000) / 999.0;
  };
  const double fu = std::floor(u), fv = std::floor(v), a = u - fu, b = v - fv;
  const long i = static_cast<long>(fu), j = static_cast<long>(fv);
  // The four weights sum to 1, so the blend stays within 0 to 1 and is continuous across cell
  // borders.
  return (1 - a) * (1 - b) * hash(i, j) + a * (1 - b) * hash(i + 1, j) + (1 - a) * b * hash(i, j + 1) +
         a * b * hash(i + 1, j + 1);
}

// Converts the position to ground samples from the scene's centre and adds noise with cells of 3
// and 11 samples. The offsets 500 and 900 take the two layers from different parts of the lattice.
// The weights sum to 1, so the result runs from 20 to 235 and stays off 0, the no-data value.
uint8_t Texture(double lon, double lat) {
  const double px = 2 * stereoscene::kHalfLon / kSize, py = 2 * stereoscene::kHalfLat / kSize;
  const double u = (lon - stereoscene::kLon) / px, v = (lat - stereoscene::kLat) / py;
  const double t = 0.6 * Lattice(u / 3 + 500, v / 3 + 500) + 0.4 * Lattice(u / 11 + 900, v / 11 + 900);
  return static_cast<uint8_t>(20 + 215 * t);
}

// Follows each pixel's centre through the camera to the hill and paints the ground found there.
// Both images therefore share one texture, and they differ only by the viewing geometry that the
// matching has to recover.
void Render(const Camera& camera, const std::string& name) {
  std::vector<uint8_t> image(static_cast<size_t>(kSize) * kSize);
  for (int j = 0; j < kSize; ++j)
    for (int i = 0; i < kSize; ++i) {
      double x = 0, y = 0, z = 0;
      camera.OnHill(i + 0.5, j + 0.5, &x, &y, &z);
      image[static_cast<size_t>(j) * kSize + i] = Texture(x, y);
    }
  FILE* fp = GDBCreate(3, name.c_str(), kSize, kSize, 1, GDB_CHAN_8U, "");
  const int channel = 1;
  GDBByteChanIO(fp, 1, 0, 0, kSize, kSize, image.data(), kSize, kSize, 1, &channel);
  GDBClose(fp);
}

// Twenty points on the hill seen by the first camera, alternately control
// and check points (or all control points).
struct Points {
  // info keeps raw pointers into these vectors and members, so it is filled last, after the
  // vectors have stopped growing. A copied object would still point into the original.
  std::vector<char> ids, kinds;
  std::vector<double> pixel, line, x, y, z;
  char geosys[17] = "LONG/LAT E012";
  ProjInfo_t projection{};
  GCPInfo info{};
  Points(const Camera& first, bool allControl) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 5; ++c) {
        // Pixels run from 95 to 205 and lines from 95 to 206. The ground position and height come
        // from the camera itself and are exact, so they serve later as the truth for the report.
        const double p = 95 + 27.5 * c, l = 95 + 37.0 * r;
        double gx = 0, gy = 0, h = 0;
        first.OnHill(p, l, &gx, &gy, &h);
        pixel.push_back(p);
        line.push_back(l);
        x.push_back(gx);
        y.push_back(gy);
        z.push_back(h);
        // Even indices become control points and odd ones check points, ten of each. With five
        // points in a row the kinds also alternate from row to row.
        kinds.push_back(allControl || (r * 5 + c) % 2 == 0 ? 'G' : 'C');
      }
    ids.assign(pixel.size() * IDB_GCP_ID_SLOT, '\0');
    // Each id sits in its own fixed-width, zero-filled slot. Its digits are the point's index,
    // which the tests read back with atoi to find the true values.
    for (size_t k = 0; k < pixel.size(); ++k)
      std::snprintf(&ids[k * IDB_GCP_ID_SLOT], IDB_GCP_ID_SLOT, "P%02d", static_cast<int>(k));
    InitProjInfo(&projection, 0);
    info.count = static_cast<int32_t>(pixel.size());
    info.ids = ids.data();
    info.kinds = kinds.data();
    info.geosys = geosys;
    info.pixel = pixel.data();
    info.line = line.data();
    info.groundX = x.data();
    info.groundY = y.data();
    info.elevation = z.data();
    info.projection = &projection;
  }
};

// A file that cannot be opened gives an empty text, so a test that some words are absent also
// passes when there is no file.
std::string Slurp(const std::string& name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0;
}

// Reads a whole channel row by row as floats. If the file does not open, the test is marked
// failed, the result is empty and width and lines are left as they were.
std::vector<float> Channel(const std::string& name, int channel, int* width, int* lines) {
  FILE* fp = GDBOpen(name.c_str(), "r");
  EXPECT_NE(fp, nullptr) << name;
  if (!fp) return {};
  int n = 0;
  GDBSizeInfo(fp, width, lines, &n);
  std::vector<float> v(static_cast<size_t>(*width) * *lines);
  GDBRealChanIO(fp, 0, 0, 0, *width, *lines, v.data(), *width, *lines, 1, &channel);
  GDBClose(fp);
  return v;
}

// The epipolar pair of the textured hill, made once per case.
struct Pair {
  // Declared first because members are initialised in this order and the paths below are built
  // from it.
  TempDir dir;
  Camera left{-0.05, 0, 0}, right{0.10, 0.02, 0.02};
  std::string raw1 = dir.file("left.zyq"), raw2 = dir.file("right.zyq");
  std::string epi1 = dir.file("epi1.zyq"), epi2 = dir.file("epi2.zyq");
  std::string dem = dir.file("dem.zyq"), report = dir.file("report.txt");
  // Registers the formats, renders both views and makes the epipolar pair. Run passes no points to
  // GenAutoDem, so the points in its report come from what is stored here with the epipolar files.
  // With allControl there are no check points to report.
  explicit Pair(bool allControl = false) {
    ImageRegister();
    Render(left, raw1);
    Render(right, raw2);
    Points points(left, allControl);
    const int channel = 1;
    EXPECT_EQ(GenSatEpipolar(raw1.c_str(), raw2.c_str(), epi1.c_str(), epi2.c_str(), 1, &channel, &channel, 1, 0,
                             SENSOR_RF, left.m, right.m, &points.info, nullptr, 0, nullptr, nullptr),
              1);
  }
  // The defaults describe a run that succeeds, so each test sets only what it is about. The
  // interval of 2 makes the DEM grid kSize / 2 on a side, and a null report means the pair's own
  // report file.
  struct Args {
    const char* detail = "MED";
    const char* editing = "NO";
    const char* score = "YES";
    int demType = 1, interval = 2;
    double elevation[2] = {-50, 400};
    const char* report = nullptr;
    const char* geo = "";
    const char* merge = "";
    IMPProgressFunc progress = nullptr;
  };
  // Read and written by GenAutoDem: the window test puts a raw image window in and gets an
  // epipolar one back. As a member it also carries over from one Run to the next on the same pair.
  int window[4] = {-1, 0, 0, 0};
  // Uses the current epi1 and epi2, which lets a test swap an input before the call. demName sends
  // the DEM to another file and leaves the pair's own untouched.
  int Run(const Args& a, char* error, int errorSize, const std::string* demName = nullptr) {
    int kind = 0, ls = 0, rs = 0;
    const double ground[4] = {0, 0, 0, 0};
    return GenAutoDem(epi1.c_str(), epi2.c_str(), (demName ? *demName : dem).c_str(), a.geo, &kind, &ls, &rs, window,
                      a.elevation, kFail, kBack, a.interval, a.detail, a.editing, a.score, a.demType, ground, a.merge,
                      a.report ? a.report : report.c_str(), a.progress, nullptr, error, errorSize);
  }
};

// The rows of one report table (the lines of the ids "Pnn").
struct Row {
  // a and b are the two position columns: the DEM cell's column and row in the epipolar tables,
  // while a is ground x in the geocoded one. diff is dem minus gcp.
  std::string id;
  double a, b, gcp, dem, diff;
};
// Starts at the heading and stops at the line of statistics, or at the one saying there are no
// points; without that stop the rows of the next table would be added. A missing heading gives no
// rows.
std::vector<Row> TableAfter(const std::string& text, const std::string& heading) {
  std::vector<Row> rows;
  size_t at = text.find(heading);
  if (at == std::string::npos) return rows;
  std::istringstream in(text.substr(at));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (line.rfind("No. of", 0) == 0 || line.rfind("No points", 0) == 0) break;
    Row r;
    char id[32];
    // Only an id followed by five numbers counts as a row, so further heading lines and blank ones
    // are passed over.
    if (std::sscanf(line.c_str(), "%31s %lf %lf %lf %lf %lf", id, &r.a, &r.b, &r.gcp, &r.dem, &r.diff) == 6) {
      r.id = id;
      rows.push_back(r);
    }
  }
  return rows;
}

// A missing label gives NAN, which fails every EXPECT_NEAR, so absent statistics cannot pass
// unnoticed.
double After(const std::string& text, size_t from, const std::string& label) {
  const size_t at = text.find(label, from);
  return at == std::string::npos ? NAN : std::atof(text.c_str() + at + label.size());
}

// The RMS of a geocoded DEM against the hill over its cells with data.
double HillRms(const std::string& name, long* count) {
  // Without a file, or without one cell of data, the result is HUGE_VAL, so the callers' upper
  // limits fail instead of passing on nothing.
  FILE* fp = GDBOpen(name.c_str(), "r");
  EXPECT_NE(fp, nullptr);
  if (!fp) return HUGE_VAL;
  int w = 0, h = 0, n = 0;
  GDBSizeInfo(fp, &w, &h, &n);
  char system[64] = {};
  double ulx = 0, uly = 0, px = 0, py = 0;
  GDBGeorefIO(fp, 0, system, &ulx, &px, &uly, &py);
  std::vector<float> v(static_cast<size_t>(w) * h);
  const int one = 1;
  GDBRealChanIO(fp, 0, 0, 0, w, h, v.data(), w, h, 1, &one);
  GDBClose(fp);
  double sum = 0;
  *count = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float z = v[static_cast<size_t>(y) * w + x];
      // Cells never reached and cells where matching failed are both left out of the error.
      if (z == kBack || z == kFail) continue;
      // The half cell moves from the corner given by the georeferencing to the cell's centre,
      // where the hill is evaluated.
      const double d = z - stereoscene::Hill(ulx + (x + 0.5) * px, uly + (y + 0.5) * py);
      sum += d * d;
      ++*count;
    }
  // The pair's overlap covers well over a quarter of the grid.
  EXPECT_GT(*count, w * h / 4);
  return *count ? std::sqrt(sum / *count) : HUGE_VAL;
}

}  // namespace

TEST(GenAutoDem, ExtractsTheHillAndReportsAgainstThePoints) {
  Pair p;
  // Filled beforehand to show that a successful run empties the text.
  char error[128] = "stale";
  Pair::Args a;
  a.detail = "Medium";
  a.editing = "YES";
  ASSERT_EQ(p.Run(a, error, sizeof error), 1) << error;
  EXPECT_STREQ(error, "");

  // Geocoded, the DEM is the hill inside the pair's overlap.
  const std::string geo = p.dir.file("geo.zyq");
  int gw = 0, gh = 0;
  // Called for the size alone; the values are dropped.
  Channel(p.dem, 1, &gw, &gh);
  ASSERT_EQ(gw, kSize / 2);
  const int window[4] = {0, 0, gw, gh};
  char geoError[128] = {};
  // Channel 3 is where the DEM lies in a file that GenAutoDem has created itself.
  ASSERT_EQ(GeoSatDEM(p.dem.c_str(), 3, window, geo.c_str(), 1, 2.5e-4, kFail, kBack, "YES", 0, nullptr, nullptr,
                      geoError, sizeof geoError),
            1)
      << geoError;
  long cells = 0;
  EXPECT_LT(HillRms(geo, &cells), 5.0);

  // Extracted again into the geocoded DEM, averaged: cells without data
  // keep it, the merged DEM is still the hill, and the report has the
  // geocoded tables.
  {
    int w = 0, h = 0;
    const std::vector<float> before = Channel(geo, 1, &w, &h);
    const std::string again = p.dir.file("again.zyq"), report = p.dir.file("again.txt");
    Pair::Args b;
    b.geo = geo.c_str();
    b.merge = "AVER";
    b.report = report.c_str();
    ASSERT_EQ(p.Run(b, error, sizeof error, &again), 1) << error;
    const std::vector<float> after = Channel(geo, 1, &w, &h);
    long changed = 0;
    for (size_t k = 0; k < before.size(); ++k) {
      // The merge may neither fill cells without data nor clear cells that had some.
      ASSERT_EQ(before[k] == kBack, after[k] == kBack) << k;
      if (before[k] != after[k]) ++changed;
    }
    // Without this, a run that left the geocoded file alone would also pass the check against the
    // hill.
    EXPECT_GT(changed, 100);
    EXPECT_LT(HillRms(geo, &cells), 5.0);
    const std::string text = Slurp(report);
    const size_t at = text.find("\nRMS Error Report on Geocoded DEM File :\n\n");
    ASSERT_NE(at, std::string::npos) << text;
    // Cut at the geocoded section first, so the search cannot stop in the epipolar tables before
    // it.
    const std::vector<Row> rows = TableAfter(text.substr(at), "      GCP         GCP       GCP        GCP      Calc");
    EXPECT_GE(rows.size(), 5u);
    // Built with the same camera and flag as in the Pair constructor, so index k is the same point
    // that the report names.
    Points truth(p.left, false);
    for (const Row& r : rows) {
      const int k = std::atoi(r.id.c_str() + 1);
      // Half a unit of the last printed digit, a tenth, plus a little slack.
      EXPECT_NEAR(r.a, truth.x[k], 0.051);
      EXPECT_LT(std::fabs(r.dem - truth.z[k]), 10.0) << r.id;
    }
    EXPECT_NE(text.find("Average Error : ", at), std::string::npos);
    FILE* fp = GDBOpen(geo.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char line[96] = {};
    IDBChanReadHis(fp, 1, 1, line);
    GDBClose(fp);
    EXPECT_NE(std::strstr(line, "Extracted DEM: Failed= -100 Back= -150"), nullptr) << line;
  }

  // The report: summary, and each table row is the DEM file's cell against
  // the point's own elevation, with statistics over the rows.
  const std::string text = Slurp(p.report);
  EXPECT_EQ(text.rfind("Program started at ", 0), 0u) << text;
  for (const char* s : {"Program stopped at ", "DEM Extraction summary\n", " CellSpacing: Every 2 Pixel\n",
                        " DEMElevationMin: -50.000000\n", " DEMBackGroundValue: -150\n", " DEMFailureValue: -100\n",
                        " DEMEditing: YES\n", "\nRMS Error Report on Epipolar DEM File :\n\n"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
  // This report is from the first run, which named no geocoded file; the second wrote to its own
  // report.
  EXPECT_EQ(text.find("Geocoded DEM File"), std::string::npos);
  const std::vector<float> z = Channel(p.dem, 3, &gw, &gh);
  Points truth(p.left, false);
  for (const char* heading : {"      GCP          DEM      DEM", "     Check         DEM      DEM"}) {
    const std::vector<Row> rows = TableAfter(text, heading);
    ASSERT_GE(rows.size(), 5u) << heading << text;
    double sq = 0, sum = 0, worst = 0;
    for (const Row& r : rows) {
      const int k = std::atoi(r.id.c_str() + 1);
      // The control heading has G at index 6, while the check heading has its C at 5 and an h at
      // 6.
      EXPECT_EQ(truth.kinds[k], heading[6] == 'G' ? 'G' : 'C');
      EXPECT_NEAR(r.gcp, truth.z[k], 0.051);
      // The cell under the printed position (printed to a tenth).
      bool onCell = false;
      // Rounding may have carried the position over a cell border: 46.96 prints as 47.0 but lies
      // in cell 46. Trying 46.95 and 47.05 covers both cells.
      for (double da : {-0.05, 0.05})
        for (double db : {-0.05, 0.05}) {
          const long ci = static_cast<long>(std::floor(r.a + da)), cj = static_cast<long>(std::floor(r.b + db));
          // The bounds are tested before z is indexed, since a shifted position can leave the
          // grid.
          if (ci >= 0 && cj >= 0 && ci < gw && cj < gh && std::fabs(z[cj * gw + ci] - r.dem) <= 0.051) onCell = true;
        }
      EXPECT_TRUE(onCell) << r.id;
      const double diff = r.dem - truth.z[k];
      // The printed height and the printed difference are each off by up to 0.05, which together
      // make 0.1.
      EXPECT_NEAR(r.diff, diff, 0.1) << r.id;
      EXPECT_LT(std::fabs(diff), 10.0) << r.id;
      sq += diff * diff;
      sum += diff;
      worst = std::fmax(worst, std::fabs(diff));
    }
    // Both tables use the same labels, so the search for the statistics has to begin at this
    // table's heading.
    const size_t at = text.find(heading);
    const double n = static_cast<double>(rows.size());
    // Recomputed from the rows, whose heights are rounded to a tenth, hence the wider tolerance.
    EXPECT_NEAR(After(text, at, "RMS Error        : "), std::sqrt(sq / n), 0.1);
    EXPECT_NEAR(After(text, at, "Average Error    : "), sum / n, 0.1);
    EXPECT_NEAR(After(text, at, "Maximum Error    : "), worst, 0.1);
  }
}

TEST(GenAutoDem, LowDetailToTheTerminalInAReusedFile) {
  // All points are control points here, which leaves the check point table empty.
  Pair p(true);
  // An existing DEM file of the grid's size whose channel 2 is 16-bit
  // signed holds the DEM there, without a score, though one is asked for.
  {
    FILE* fp = GDBCreate(3, p.dem.c_str(), kSize / 2, kSize / 2, 1, GDB_CHAN_8U, "");
    GDBChanAdd(fp, GDB_CHAN_16S, 2, nullptr);
    GDBClose(fp);
  }
  Pair::Args a;
  a.detail = "lowest";
  // This word in place of a file name sends the report to standard output, which is why the output
  // is captured and no report file may appear.
  a.report = "term";
  char error[128] = {};
  testing::internal::CaptureStdout();
  const int ok = p.Run(a, error, sizeof error);
  // Ends the capture before the first assertion that can leave the test, so standard output is
  // restored in any case.
  const std::string text = testing::internal::GetCapturedStdout();
  ASSERT_EQ(ok, 1) << error;
  EXPECT_FALSE(Exists(p.report));
  EXPECT_NE(text.find("DEM Extraction summary\n"), std::string::npos);
  // Only control points: the check point table is empty.
  const size_t check = text.find("     Check ");
  EXPECT_EQ(check, std::string::npos);
  EXPECT_NE(text.find("No. of GCPs      : "), std::string::npos);
  EXPECT_NE(text.find("No points inside DEM Window\n\n"), std::string::npos);

  int w = 0, h = 0;
  const std::vector<float> dem = Channel(p.dem, 2, &w, &h), untouched = Channel(p.dem, 3, &w, &h);
  // Interval 2 at the reduced level: each result fills 2 x 2 cells.
  long blocks = 0;
  for (int j = 0; j + 1 < h; j += 2)
    for (int i = 0; i + 1 < w; i += 2) {
      const float v = dem[static_cast<size_t>(j) * w + i];
      if (v == kBack || v == kFail) continue;
      ++blocks;
      EXPECT_EQ(dem[static_cast<size_t>(j) * w + i + 1], v);
      EXPECT_EQ(dem[static_cast<size_t>(j + 1) * w + i], v);
      EXPECT_EQ(dem[static_cast<size_t>(j + 1) * w + i + 1], v);
    }
  // Guards the loop above, which would pass without a single comparison if every cell lacked data.
  EXPECT_GT(blocks, 100);
  for (float v : untouched) ASSERT_EQ(v, 0.0f);
}

TEST(GenAutoDem, AWindowOfTheRawImageLimitsTheCells) {
  Pair p;
  // Column, line, width and height, so the right edge is at 240 and the bottom at 230.
  const int raw[4] = {60, 70, 180, 160};
  std::copy(raw, raw + 4, p.window);
  Pair::Args a;
  a.detail = "low";
  char error[128] = {};
  ASSERT_EQ(p.Run(a, error, sizeof error), 1) << error;
  // Given back in left epipolar pixels, whose columns are the second
  // image's at the epipolar elevation 0: the first camera sees ground
  // sample s at s - 150 * 0.05 there, the second at s - 150 * 0.10 less.
  EXPECT_EQ(p.window[0], 37);  // 60 - 22.5
  // The right edge moves by the same shift to 217.5, which leaves a width of about 180.5 from
  // column 37.
  EXPECT_NEAR(p.window[2], 240 - 22.5 - 37, 1.0);
  // Lines move by the pair's slight shear only.
  EXPECT_NEAR(p.window[1], raw[1], 15);
  EXPECT_NEAR(p.window[1] + p.window[3], raw[1] + raw[3], 15);
  int w = 0, h = 0;
  const std::vector<float> dem = Channel(p.dem, 3, &w, &h);
  long inside = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const float v = dem[static_cast<size_t>(j) * w + i];
      // With an interval of 2, cell i stands for epipolar column 2 * i.
      const int x = 2 * i, y = 2 * j;
      const bool in =
          x >= p.window[0] && x < p.window[0] + p.window[2] && y >= p.window[1] && y < p.window[1] + p.window[3];
      // Outside the window a cell must hold the background value, not the failure value, as no
      // match was tried there.
      if (!in) EXPECT_EQ(v, kBack) << i << " " << j;
      if (in && v != kBack && v != kFail) ++inside;
    }
  EXPECT_GT(inside, 200);
}

TEST(GenAutoDem, ElevationsOutsideTheRangeFail) {
  Pair p;
  // A range of one value is accepted, and matches elsewhere on the hill fail.
  Pair::Args a;
  a.detail = "High";
  a.elevation[0] = a.elevation[1] = 100;
  char error[128] = {};
  ASSERT_EQ(p.Run(a, error, sizeof error), 1) << error;
  int w = 0, h = 0;
  const std::vector<float> dem = Channel(p.dem, 3, &w, &h);
  long failed = 0, valid = 0;
  // Background cells enter neither count, so only cells where a match was tried are compared.
  for (float v : dem) {
    if (v == kFail) ++failed;
    if (v != kFail && v != kBack) {
      ++valid;
      EXPECT_EQ(v, 100.0f);
    }
  }
  // Also holds when no cell is valid, but then at least one failure is needed.
  EXPECT_GT(failed, 20 * valid);
}

TEST(GenAutoDem, ErrorsLeaveNoFileBehind) {
  Pair p;
  TempDir other;
  // A right file carrying another model kind.
  const std::string satellite = other.file("sat.zyq");
  {
    FILE* fp = GDBCreate(3, satellite.c_str(), 128, 128, 1, GDB_CHAN_8U, "");
    const int segment = GDBSegCreate(fp, "MODEL", "model", GDB_SEG_BINARY);
    // The segment begins with its kind, padded to eight characters; the long-named file further
    // down uses RFMODEL in the same place.
    char block[512] = "MODEL   ";
    GDBBinaryIO(fp, 1, segment, 0, 512, block);
    GDBClose(fp);
  }
  const std::string tiny = other.file("tiny.zyq");
  GDBClose(GDBCreate(3, tiny.c_str(), 99, 99, 1, GDB_CHAN_8U, ""));
  const std::string oneChannel = other.file("one.zyq");
  // Right in size and wrong only in its single channel, while the next file has two channels and
  // the wrong size, so each meets its own error.
  GDBClose(GDBCreate(3, oneChannel.c_str(), kSize / 2, kSize / 2, 1, GDB_CHAN_16S, ""));
  const std::string wrongSize = other.file("wrong.zyq");
  GDBClose(GDBCreate(3, wrongSize.c_str(), kSize, kSize, 2, GDB_CHAN_16S, ""));
  const std::string fresh = other.file("fresh.zyq");
  const std::string text = other.file("notes.zyq");
  std::ofstream(text) << "not a raster";

  // right and dem point to the names to use. A null error accepts any text as long as there is
  // one.
  struct Case {
    const char* detail;
    double low, high;
    const std::string* right;
    const std::string* dem;
    const char* error;
  } cases[] = {
      {"Fine", 0, 400, &p.epi2, &fresh, "Error! Invalid DEM Detailness"},
      {"MED", 400, 0, &p.epi2, &fresh, nullptr},
      {"MED", 0, 400, &satellite, &fresh, "Error! Epipolar pair's model do not match"},
      {"MED", 0, 400, &tiny, &fresh, "Error! Epipolar file size too small for DEM extraction."},
      {"MED", 0, 400, &p.epi2, &oneChannel, "Error! Existing DEM has only 1 channel"},
      {"MED", 0, 400, &p.epi2, &wrongSize, "Error! Existing DEM does not match dem extraction interval"},
      {"MED", 0, 400, &p.epi2, &text, nullptr},
  };
  for (const Case& c : cases) {
    Pair::Args a;
    a.detail = c.detail;
    a.elevation[0] = c.low;
    a.elevation[1] = c.high;
    // A copy, because the cases point at p.epi2 itself. It must be put back after the run, or
    // later cases with &p.epi2 would use the replaced file.
    const std::string right = p.epi2;
    p.epi2 = *c.right;
    char error[128] = {};
    EXPECT_EQ(p.Run(a, error, sizeof error, c.dem), 0) << c.detail;
    p.epi2 = right;
    if (c.error)
      EXPECT_STREQ(error, c.error);
    else
      EXPECT_STRNE(error, "");
    // Checked after every case, so a file left by one error is reported under that case.
    EXPECT_FALSE(Exists(fresh));
  }
  // Files that existed before a failed run stay; only a newly made one is removed.
  EXPECT_TRUE(Exists(oneChannel));
  EXPECT_EQ(Slurp(text), "not a raster");

  // A stop during the matching: 0, no DEM file, no summary.
  Pair::Args a;
  // Returning 0 asks for the stop. Calls with a message or at the end get 1, so the stop falls on
  // a plain progress step in the middle of the work.
  a.progress = [](double fraction, const char* message, void*) { return fraction >= 1.0 || message ? 1 : 0; };
  char error[128] = {};
  EXPECT_EQ(p.Run(a, error, sizeof error), 0);
  EXPECT_FALSE(Exists(p.dem));
  EXPECT_EQ(Slurp(p.report).find("DEM Extraction summary"), std::string::npos);

  // A text naming a long file is cut to the caller's buffer.
  const std::string longName = other.file(std::string(80, 'n') + ".zyq");
  {
    FILE* fp = GDBCreate(3, longName.c_str(), 128, 128, 1, GDB_CHAN_8U, "");
    const int segment = GDBSegCreate(fp, "RFMODEL", "model", GDB_SEG_BINARY);
    // The kind matches the left file's, but the rest of the block is zeros and cannot be read as a
    // model, which gives the text that names the file.
    char block[512] = "RFMODEL ";
    GDBBinaryIO(fp, 1, segment, 0, 512, block);
    GDBClose(fp);
  }
  int kind = SENSOR_RF, ls = 2, rs = 2, window[4] = {-1, 0, 0, 0};
  const double range[2] = {0, 400}, ground[4] = {0, 0, 0, 0};
  char small[24];
  // Filled without a terminator, so a length of 23 below shows that the call cut the text and
  // ended it in the last byte.
  std::memset(small, 'x', sizeof small);
  // Called directly because Run fixes the model kind and segment numbers at 0.
  EXPECT_EQ(
      GenAutoDem(p.epi1.c_str(), longName.c_str(), fresh.c_str(), "", &kind, &ls, &rs, window, range, kFail, kBack, 2,
                 "MED", "NO", "NO", 1, ground, "", p.report.c_str(), nullptr, nullptr, small, sizeof small),
      0);
  EXPECT_EQ(std::strlen(small), sizeof small - 1);
  EXPECT_EQ(std::string(small).rfind("Error! Invalid", 0), 0u) << small;
  EXPECT_FALSE(Exists(fresh));
}

}  // namespace genautodem_test
