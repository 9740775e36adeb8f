// Vector coordinates to pixel positions and back: pixel units, north-up
// and rotated georeferencing, a degenerate affine, long/lat against UTM and
// a system that cannot be reached.
#include <gtest/gtest.h>

#include <string>

#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/raster/vtran.h"
#include "testsupport.h"

namespace vtran_test {

namespace {

// Builds one georeferenced system from zeroed storage. The defaults give a corner at (0, 0), unit
// pixels and no rotation, which is enough for a system used only as a source of coordinates.
ProjInfo_t Proj(const char* geosys, double ulx = 0, double uly = 0, double px = 1, double py = 1, double r1 = 0,
                double r2 = 0) {
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, geosys, ulx, uly, px, py, r1, r2);
  return p;
}

TEST(VTran, PixelUnitsAreTheIdentity) {
  const ProjInfo_t image = Proj("UTM 11 E000", 500000, 4000000, 30, -30, 2, 3);
  // The unit name is matched without regard to case and may be shortened. Only geosys is filled
  // in, and the image has rotation terms, so the affine, if it were applied, would move 12.5 and
  // 7.25 far away.
  for (const char* name : {"PIXEL", "pix", "Pixel"}) {
    ProjInfo_t vector{};
    snprintf(vector.geosys, sizeof vector.geosys, "%s", name);
    VTranInfo info;
    ASSERT_EQ(VTranSetup(&image, &vector, &info), 1);
    double p, l, x, y;
    VTranToPixel(&info, 12.5, 7.25, &p, &l);
    EXPECT_EQ(p, 12.5) << name;
    EXPECT_EQ(l, 7.25) << name;
    VTranFromPixel(&info, 3, 4, &x, &y);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, 4.0);
  }
}

TEST(VTran, AffineBothWays) {
  struct Case {
    ProjInfo_t image;
    double x, y, pixel, line;
  } cases[] = {
      {Proj("UTM 11 E000", 500000, 4000000, 30, -30), 500300, 3999400, 10, 20},
      {Proj("UTM 11 E000", 500000, 4000000, 30, -30, 4, 5), 500300 + 5 * 20, 3999400 + 4 * 10, 10, 20},
      {Proj("UTM 11 E000", 500000, 4000000, 0, 0), 500007, 4000009, 7, 9},  // d = 0: the offsets
  };
  for (const auto& c : cases) {
    VTranInfo info;
    ASSERT_EQ(VTranSetup(&c.image, &c.image, &info), 1);
    EXPECT_EQ(info.bReproject, 0);
    double p, l, x, y;
    VTranToPixel(&info, c.x, c.y, &p, &l);
    EXPECT_NEAR(p, c.pixel, 1e-9);
    EXPECT_NEAR(l, c.line, 1e-9);
    // With all four terms zero each pixel would land on the corner, so there is no way back to
    // check.
    if (c.image.pixel_x == 0) continue;
    VTranFromPixel(&info, p, l, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-6);
    EXPECT_NEAR(y, c.y, 1e-6);
  }
}

TEST(VTran, LongLatAgainstUtmReprojectsBothWays) {
  ProjInfo_t image = Proj("UTM 11 E000", 400000, 5000000, 100, -100);
  ProjInfo_t geo = Proj("LONG/LAT E000");
  VTranInfo info;
  {
    TraceCapture trace(1);
    ASSERT_EQ(VTranSetup(&image, &geo, &info), 1);
    EXPECT_NE(trace.text().find("Reprojection is required."), std::string::npos);
  }
  ASSERT_EQ(info.bReproject, 1);
  double e, n;
  // The expected position comes straight from the projection call, independent of the code under
  // test. The point lies more than 100 km west of the zone's central meridian at 117 W, so its
  // pixel is negative: positions off the image are not clipped.
  ASSERT_EQ(GCTPTransform(&geo, -118.5, 44.8, &image, &e, &n), 1);
  double p, l, lon, lat;
  VTranToPixel(&info, -118.5, 44.8, &p, &l);
  EXPECT_NEAR(p, (e - 400000) / 100, 1e-6);
  EXPECT_NEAR(l, (n - 5000000) / -100, 1e-6);
  VTranFromPixel(&info, p, l, &lon, &lat);
  EXPECT_NEAR(lon, -118.5, 1e-8);
  EXPECT_NEAR(lat, 44.8, 1e-8);
}

TEST(VTran, AnUnreachableSystemIsWarning35) {
  ProjInfo_t image = Proj("UTM 11 E000", 400000, 5000000, 100, -100);
  // A state plane zone that this UTM corner cannot be carried into.
  ProjInfo_t vector = Proj("SPCS 101 E008");
  VTranInfo info;
  Warnings shown;
  // Setup still succeeds. The failure shows only as a warning, and the mapping goes on without
  // reprojection.
  ASSERT_EQ(VTranSetup(&image, &vector, &info), 1);
  // The projection layer may say why first; ours names both systems.
  ASSERT_FALSE(shown.seen.empty());
  const std::string& ours = shown.seen.back();
  EXPECT_NE(ours.find("Unable to transform/reproject vector points"), std::string::npos) << ours;
  EXPECT_NE(ours.find("`SPCS "), std::string::npos) << ours;
  EXPECT_NE(ours.find("`UTM "), std::string::npos) << ours;
  // Starting from -1 exposes outputs left unset. The coordinates are taken as if already in the
  // image's system: (400100 - 400000) / 100 = 1 and (4999900 - 5000000) / -100 = 1.
  double p = -1, l = -1;
  VTranToPixel(&info, 400100, 4999900, &p, &l);
  EXPECT_NEAR(p, 1, 1e-9);
  EXPECT_NEAR(l, 1, 1e-9);
}

}  // namespace

}  // namespace vtran_test
