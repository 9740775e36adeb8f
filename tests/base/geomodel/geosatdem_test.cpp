// The elevation geocoder on the synthetic stereo pair: the hill comes back
// in the map grid, failed samples and their neighbours add nothing, an
// existing output is averaged, and the errors that stop it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/satmodel.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/geosatdem.h"
#include "base/geomodel/satepipolar.h"
#include "base/geomodel/sensorconv.h"
#include "stereoscene.h"
#include "testsupport.h"

namespace geosatdem_test {

namespace {

using stereoscene::kSize;

constexpr double kFailed = -100, kNoData = -9999;

struct Grid {
  int width = 0, lines = 0;
  double ulx = 0, uly = 0, px = 0, py = 0;
  std::vector<float> v;
  std::string history;
  float At(int col, int line) const { return v[static_cast<size_t>(line) * width + col]; }
};

Grid Read(const std::string& name) {
  Grid g;
  FILE* fp = GDBOpen(name.c_str(), "r");
  EXPECT_NE(fp, nullptr);
  if (!fp) return g;
  int channels = 0;
  GDBSizeInfo(fp, &g.width, &g.lines, &channels);
  char system[64] = {};
  GDBGeorefIO(fp, 0, system, &g.ulx, &g.px, &g.uly, &g.py);
  g.v.resize(static_cast<size_t>(g.width) * g.lines);
  const int channel = 1;
  GDBRealChanIO(fp, 0, 0, 0, g.width, g.lines, g.v.data(), g.width, g.lines, 1, &channel);
  char line[96] = {};
  IDBChanReadHis(fp, 1, 1, line);
  g.history = line;
  GDBClose(fp);
  return g;
}

// An elevation image in the first epipolar image's geometry of the pair,
// with the pair's models in segments 2 and 3.
struct Scene {
  TempDir dir;
  stereoscene::Camera left{-0.05, 0, 0}, right{0.15, 0.02, 0.02};
  std::string dem = dir.file("dem.zyq"), out = dir.file("geo.zyq");
  std::vector<SatEpLine> table = std::vector<SatEpLine>(kSize);
  Scene() {
    ImageRegister();
    const double trial[3] = {0, 5000, 10000};
    SatEpBuildTable(SENSOR_RF, left.m, right.m, kSize, kSize, 1, 0, trial, kSize, table.data());
  }
  // The true elevation seen at each epipolar sample, or value(x, y) when given.
  template <class Value>
  void Write(Value value) {
    std::vector<float> z(static_cast<size_t>(kSize) * kSize, static_cast<float>(kNoData));
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        double rx = 0, ry = 0, lon = 0, lat = 0, h = 0;
        int failed = 1;
        SatEp1ToImg(SENSOR_RF, left.m, right.m, x + 0.5, y + 0.5, &rx, &ry, 0.0, kSize, table.data(), kSize, kSize,
                    &failed, 1);
        if (failed || rx < 0 || ry < 0 || rx > kSize || ry > kSize) continue;
        left.OnHill(rx, ry, &lon, &lat, &h);
        z[static_cast<size_t>(y) * kSize + x] = static_cast<float>(value(x, y, h));
      }
    std::remove(dem.c_str());
    FILE* fp = GDBCreate(3, dem.c_str(), kSize, kSize, 1, GDB_CHAN_32R, "");
    ASSERT_NE(fp, nullptr);
    // Segment 1 is the file's georeferencing: the models go to 2 and 3.
    GDBRFModelIO(fp, 1, 0, left.m);
    GDBRFModelIO(fp, 1, 0, right.m);
    const int channel = 1;
    GDBRealChanIO(fp, 1, 0, 0, kSize, kSize, z.data(), kSize, kSize, 1, &channel);
    GDBClose(fp);
  }
  int Run(double pixel = 0, char* error = nullptr, int errorSize = 0, IMPProgressFunc progress = nullptr) {
    const int window[4] = {0, 0, kSize, kSize};
    char own[256];
    if (!error) {
      error = own;
      errorSize = sizeof own;
    }
    return GeoSatDEM(dem.c_str(), 1, window, out.c_str(), 1, pixel, kFailed, kNoData, "YES", 0, progress, nullptr,
                     error, errorSize);
  }
};

}  // namespace

TEST(GeoSatDEM, GeocodesTheKnownHill) {
  Scene s;
  s.Write([](int, int, double h) { return h; });
  char error[256] = "stale";
  // Cells of about four samples, so that each holds a mean around its centre.
  ASSERT_EQ(s.Run(2.5e-4, error, sizeof error), 1) << error;
  EXPECT_STREQ(error, "");
  const Grid g = Read(s.out);
  ASSERT_GT(g.width, 50);
  double sum = 0;
  long count = 0;
  for (int y = 0; y < g.lines; ++y)
    for (int x = 0; x < g.width; ++x) {
      const float v = g.At(x, y);
      if (v == kNoData) continue;
      const double d = v - stereoscene::Hill(g.ulx + (x + 0.5) * g.px, g.uly + (y + 0.5) * g.py);
      sum += d * d;
      ++count;
    }
  EXPECT_GT(count, g.width * g.lines / 3);
  EXPECT_LT(std::sqrt(sum / count), 2.5);
  // The summit sits where the grid says: the centroid of the cells above
  // 200 m, in cells, against the hill's centre. The running mean of a cell
  // leans toward its last samples (right and down) by a fraction of a
  // cell; half a cell more would be a grid placed off its corner.
  double sw = 0, sx = 0, sy = 0;
  for (int y = 0; y < g.lines; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.At(x, y) > 200) {
        const double w = g.At(x, y) - 200;
        sw += w;
        sx += w * (x + 0.5);
        sy += w * (y + 0.5);
      }
  ASSERT_GT(sw, 0);
  EXPECT_NEAR(sx / sw, (stereoscene::kLon - g.ulx) / g.px, 0.4);
  EXPECT_NEAR(sy / sw, (stereoscene::kLat - g.uly) / g.py, 0.4);
  EXPECT_NE(g.history.find(" Geocoded DEM from chan. 1 of "), std::string::npos) << g.history;
}

TEST(GeoSatDEM, FailedSamplesAndTheirNeighboursAddNothing) {
  Scene s;
  // 100 m everywhere but a block of failed samples and one of no-data.
  s.Write([](int x, int y, double) {
    if (x >= 120 && x < 160 && y >= 120 && y < 160) return kFailed;
    if (x >= 40 && x < 80 && y >= 40 && y < 80) return kNoData;
    return 100.0;
  });
  ASSERT_EQ(s.Run(), 1);
  const Grid g = Read(s.out);
  long valid = 0, empty = 0;
  for (float v : g.v) {
    if (v == kNoData) {
      ++empty;
      continue;
    }
    ++valid;
    ASSERT_EQ(v, 100.0f);
  }
  EXPECT_GT(valid, 1000);
  EXPECT_GT(empty, 1000);
}

TEST(GeoSatDEM, ExistingOutputHoldsTheMean) {
  Scene s;
  s.Write([](int, int, double) { return 100.0; });
  ASSERT_EQ(s.Run(), 1);
  const Grid first = Read(s.out);
  s.Write([](int, int, double) { return 200.0; });
  ASSERT_EQ(s.Run(), 1);
  const Grid second = Read(s.out);
  ASSERT_EQ(second.width, first.width);
  EXPECT_EQ(second.ulx, first.ulx);
  // A cell the second run hit once holds the mean of 100 and 200, each
  // further hit the mean of that and 200; cells it missed keep 100.
  long once = 0;
  for (size_t k = 0; k < first.v.size(); ++k)
    if (first.v[k] == 100.0f) {
      const float v = second.v[k];
      ASSERT_TRUE(v == 100.0f || v == 150.0f || v == 175.0f || v == 187.5f || v == 193.75f) << k << " " << v;
      once += v == 150.0f;
    }
  EXPECT_GT(once, 1000);
}

TEST(GeoSatDEM, ErrorsLeaveNoOutputAndFitTheBuffer) {
  Scene s;
  s.Write([](int, int, double h) { return h; });
  // Four columns at most: the size error, and no file.
  char error[256] = {};
  EXPECT_EQ(s.Run(0.0254 / 3.6, error, sizeof error), 0);
  EXPECT_STREQ(error, "Error! Output size less than 5 pixels.  Please check the resolution");
  FILE* probe = std::fopen(s.out.c_str(), "rb");
  EXPECT_EQ(probe, nullptr);
  if (probe) std::fclose(probe);
  // A short buffer takes what fits; a file of that name that is no image
  // is left as it was.
  { std::ofstream(s.out) << "notes"; }
  char small[12];
  EXPECT_EQ(s.Run(0.0254 / 3.6, small, sizeof small), 0);
  EXPECT_STREQ(small, "Error! Outp");
  std::ifstream kept(s.out);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "notes");
  // An input without model segments.
  std::remove(s.dem.c_str());
  FILE* fp = GDBCreate(3, s.dem.c_str(), 20, 20, 1, GDB_CHAN_32R, "");
  GDBClose(fp);
  EXPECT_EQ(s.Run(0, error, sizeof error), 0);
  EXPECT_STREQ(error, "Error! Cannot find MODEL or GCP segment");
}

TEST(GeoSatDEM, CancelledRunWritesNoHistory) {
  Scene s;
  s.Write([](int, int, double h) { return h; });
  const auto stop = [](double fraction, const char*, void*) { return fraction < 0.2 ? 1 : 0; };
  char error[64] = {};
  EXPECT_EQ(s.Run(0, error, sizeof error, stop), 0);
  EXPECT_STREQ(error, "");
  const Grid g = Read(s.out);
  EXPECT_EQ(g.history.find("Geocoded DEM"), std::string::npos) << g.history;
}

}  // namespace geosatdem_test
