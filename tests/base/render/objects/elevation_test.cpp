/*
 * Checks elevation lookup on a real raster file, the line-buffered sampler on a fake channel, and
 * geoid heights against reference values. The two grid fixtures fill their pixels with a linear
 * formula of column and row, so the expected results can be worked out by hand. The lookup
 * averages pixels only near their edges, while the sampler interpolates between pixel centres and
 * keeps lines from one call to the next. That kept state is why the sampler tests set the reload
 * flag whenever a point must not depend on the one before.
 */
#include "base/render/objects/elevation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../gdb/raster/chanfakes.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/dem/detdem.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "testsupport.h"

namespace elevation_test {

namespace {

// A 30 x 30 elevation raster whose pixel (c, r) holds c + 100 r, placed
// with its corner at (1000, 2000) and 10 m pixels.
class ElevationRaster : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("dem.zyq");
    FILE* fp = IDBCreate(path.c_str(), 30, 30, 0, 0, 0, 1, "");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    std::vector<float> values(900);
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 30; ++c) values[static_cast<size_t>(r * 30 + c)] = static_cast<float>(c + 100 * r);
    // Pixel (11, 20) would hold 2011. Replacing it gives the no-data test one bad pixel among good
    // neighbours.
    values[20 * 30 + 11] = -9999;
    const int channel = 1;
    IDBRealChanIO(fp, 1, 0, 0, 30, 30, values.data(), 30, 30, 1, &channel);
    char geosys[32] = "METRE";
    double ulX = 1000, pixelWidth = 10, ulY = 2000, pixelHeight = -10;
    IDBGeorefIO(fp, 1, geosys, &ulX, &pixelWidth, &ulY, &pixelHeight);
    // The file is closed before it is opened again, so the tests read what was stored through a
    // read-only handle.
    IDBClose(fp);
    handle = GDBOpen(path.c_str(), "r");
    ASSERT_NE(handle, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at a failed assertion, and the handle may then still
    // be null.
    if (handle) GDBClose(handle);
  }
  TempDir dir;
  std::string path;
  FILE* handle = nullptr;
};

}  // namespace

TEST_F(ElevationRaster, EdgesAndCornersAverageWithTheirNeighbours) {
  struct Case {
    double pixel, line;
    int found;
    double elevation;
  };
  const double noData = GETELEV_DEFAULT_NODATA;
  // Inside a pixel its own value counts: (10.5, 20.5) gives 10 + 2000. Close to an edge two pixels
  // are averaged, (305 + 306) / 2 = 305.5, and close to a corner four, (305 + 306 + 405 + 406) / 4
  // = 355.5. At the raster's own corners there are no neighbours, so the single value stands.
  // Points outside, NaN included, return 0 and the default no-data value.
  const Case cases[] = {
      {10.5, 20.5, 1, 2010}, {5.999, 3.5, 1, 305.5},    {5.5, 3.001, 1, 255},  {5.999, 3.999, 1, 355.5},
      {0.001, 0.001, 1, 0},  {29.999, 29.999, 1, 2929}, {-0.5, 4, 0, noData},  {30.5, 4, 0, noData},
      {4, 30, 0, noData},    {NAN, 4, 0, noData},       {1e300, 4, 0, noData},
  };
  for (const Case& c : cases) {
    double elevation = 0;
    EXPECT_EQ(GetElev(handle, 1, 1000 + 10 * c.pixel, 2000 - 10 * c.line, &elevation, 0, 0), c.found)
        << c.pixel << "," << c.line;
    EXPECT_NEAR(elevation, c.elevation, 1e-6) << c.pixel << "," << c.line;
  }
}

TEST_F(ElevationRaster, NoDataNeighboursGiveNoElevation) {
  double elevation = 0;
  EXPECT_EQ(GetElev(handle, 1, 1000 + 10 * 10.5, 2000 - 10 * 20.5, &elevation, 1, -9999), 1);
  EXPECT_EQ(elevation, 2010);
  // Column 10 itself is good, but at 10.999 the average needs column 11. One no-data neighbour is
  // enough to refuse, where averaging it in would give a false height. At 10.5 that neighbour is
  // not used.
  EXPECT_EQ(GetElev(handle, 1, 1000 + 10 * 10.999, 2000 - 10 * 20.5, &elevation, 1, -9999), 0)
      << "(11, 20) holds no data";
  EXPECT_EQ(elevation, -9999);
  EXPECT_EQ(GetElev(handle, 1, 1000 + 10 * 11.5, 2000 - 10 * 20.5, &elevation, 1, -9999), 0);
}

// ---- the sampler ----

namespace {

class Sampler : public chanfakes::ChanTest {
 protected:
  // A 6 x 5 grid whose pixel (c, r) holds c + 10 r, its corner at (0, 0)
  // with unit pixels running down.
  void SetUp() override {
    chanfakes::ChanTest::SetUp();
    fp = Open(chanfakes::kReals, 6, 5, 1);
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 6; ++c) chanfakes::Images()[fp].at(1, c, r) = c + 10 * r;
  }
  double At(double x, double y) {
    double result = 0;
    // The buffer, the reload flag and the cached line number persist between calls, so the result
    // may come from lines read earlier. DetDem gives -1 for a point it cannot sample.
    DetDem(fp, x, y, &result, 0, 0, 1, 1, 6, 5, 1, &reload, buffer, 8, -1, &cached);
    return result;
  }
  int Reads() const {
    int n = 0;
    // Mode 0 is a read, so writes are left out of the count.
    for (const auto& c : chanfakes::Calls()) n += c.mode == 0;
    return n;
  }
  FILE* fp = nullptr;
  float buffer[16] = {};
  int reload = 1;
  int cached = -1;
};

}  // namespace

TEST_F(Sampler, InterpolatesBetweenPixelCentresAndRepeatsTheLastPixels) {
  struct Case {
    double x, y, expected;
  };
  // Centres lie at half coordinates, so (2.5, 1.5) is exactly pixel (2, 1) = 12, and (3.0, 2.0)
  // averages 12, 13, 22 and 23 to 17.5. Beyond the outer centres the last pixel is repeated for up
  // to half a pixel past the edge: x = 6.4 still gives 15, and 6.5 gives -1.
  const Case cases[] = {
      {2.5, 1.5, 12}, {3.0, 1.5, 12.5}, {2.5, 2.0, 17}, {3.0, 2.0, 17.5}, {0.0, 0.0, 0}, {6.0, 1.5, 15}, {6.4, 1.5, 15},
      {6.5, 1.5, -1}, {2.5, 5.4, 42},   {2.5, 5.0, 42}, {-1.7, 2, -1},    {NAN, 2, -1},  {2, 1e300, -1},
  };
  for (const Case& c : cases) {
    // Forces a fresh read, so that each case stands alone whatever line the previous one left in
    // the buffer.
    reload = 1;
    EXPECT_NEAR(At(c.x, c.y), c.expected, 1e-6) << c.x << "," << c.y;
  }
  // Past the last line the walk from the line before and a fresh read
  // agree.
  reload = 1;
  At(2.5, 4.5);
  const double walked = At(2.5, 5.25);
  reload = 1;
  EXPECT_NEAR(At(2.5, 5.25), walked, 1e-6);
  EXPECT_NEAR(walked, 42, 1e-6);
}

TEST_F(Sampler, AProfileReadsEachLineOnce) {
  // The flag is not set again here, so lines are reused. The first point reads two lines, and
  // passing the centres at 1.5, 2.5, 3.5 and 4.5 costs one read each, 2 + 4 = 6.
  for (double y = 0.5; y < 4.9; y += 0.01) At(2.5 + (y - 0.5) / 2, y);
  // The first point reads two lines, every later line one.
  EXPECT_EQ(Reads(), 6);
}

// ---- the geoid grid ----

TEST(GeoidHeight, AgreesWithTheReferenceGridInterpolation) {
  // Heights that PROJ's vgridshift gives on the same EGM96 15' grid.
  struct Case {
    double longitude, latitude, height;
  };
  // Longitudes -10 and 350 are the same meridian and must agree. The points at -179.9 and 179.95
  // lie in the cells on either side of the 180 degree meridian, and latitude -89.8 falls in the
  // last quarter-degree row before the pole.
  const Case cases[] = {
      {-10, 52, 58.362259},     {350, 52, 58.362259},       {0.1, 0.1, 17.140652},       {135.37, -33.91, -6.377473},
      {-179.9, 65.2, 4.750091}, {179.95, -12.5, 41.820483}, {72.125, -89.8, -29.657682}, {-75.5, 45.01, -33.291219},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(GetGeoidHt(c.longitude, c.latitude), c.height, 0.001) << c.longitude << "," << c.latitude;
}

TEST(GeoidHeight, CoordinatesOutOfRangeAreError44) {
  struct Case {
    double longitude, latitude;
    const char* name;
  };
  // NaN compares false with both limits, so a test that only asks whether the value is too small
  // or too large would let it through.
  const Case cases[] = {{361, 0, "Longitude"}, {-361, 0, "Longitude"}, {10, 91, "Latitude"}, {10, NAN, "Latitude"}};
  for (const Case& c : cases) {
    // The error is raised, not returned, so the call runs inside a trap, which gives 0 when the
    // error stopped it.
    EXPECT_EQ(IMPTrap([&] { GetGeoidHt(c.longitude, c.latitude); }), 0) << c.longitude << "," << c.latitude;
    EXPECT_EQ(imp_errno, 44);
    // The report shows the first eight characters of a parameter's name.
    EXPECT_NE(std::string(imp_errstring).find(std::string(c.name).substr(0, 8)), std::string::npos) << imp_errstring;
  }
}

}  // namespace elevation_test
