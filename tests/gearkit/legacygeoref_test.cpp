// Turning a georeferencing about an image position and writing it into a
// data set, as the georeferencing editor and its panel do.
#include "gearkit/legacygeoref.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdbfrmts/registration.h"
#include "legacyfixture.h"
#include "testsupport.h"

namespace legacygeoref_gearkit_test {

constexpr double kTurn = 6.283185307179586;

// Whatever the rotation before, the transform ends with the one asked for
// and the centre keeps its map position; pixel sizes stay.
TEST_F(LegacyTest, RotationBecomesTheRequestedAngleAboutTheCentre) {
  for (double start : {0.0, 0.4}) {
    for (double angle : {0.3, -0.1, 2.0, 0.0}) {
      SCOPED_TRACE(testing::Message() << start << " then " << angle);
      Georef_t g;
      GeorefSetTransform(&g, 1000, 10, 5000, -10, 0, 0, 0);
      g.SetRotation(start, 50, 40);
      double cx = 0, cy = 0;
      DataToGeoref(&g, 50, 40, &cx, &cy);
      g.SetRotation(angle, 50, 40);
      const double wanted = angle < 0 ? angle + kTurn : angle;
      EXPECT_NEAR(std::remainder(g.GetRotation() - wanted, kTurn), 0, 1e-6);
      double x = 0, y = 0;
      DataToGeoref(&g, 50, 40, &x, &y);
      EXPECT_NEAR(x, cx, 1e-6);
      EXPECT_NEAR(y, cy, 1e-6);
      EXPECT_NEAR(std::hypot(g.transform[Georef_t::A], g.transform[Georef_t::D]), 10, 1e-9);
      EXPECT_NEAR(std::hypot(g.transform[Georef_t::B], g.transform[Georef_t::E]), 10, 1e-9);
    }
  }
}

// The georeferencing reaches the file and is read back from it; writing
// what the file already holds succeeds too.
TEST_F(LegacyTest, WrittenGeoreferencingIsReadBackFromTheFile) {
  ALLRegister();
  TempDir dir;
  const std::string path = dir.file("geo.zyq");
  FILE* made = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 20, 10, 1, 1, "BAND");
  ASSERT_NE(made, nullptr);
  GDBClose(made);
  FILE* file = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(file, nullptr);
  Georef_t g;
  SetGeorefUnits(&g, "UTM    11 S D000", nullptr);
  GeorefSetTransform(&g, 500000, 30, 4000000, -30, 0, 0, 0);
  EXPECT_EQ(WriteGeorefToFile(file, &g), 1);
  EXPECT_EQ(WriteGeorefToFile(file, &g), 1);
  GDBClose(file);

  file = GDBOpen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char units[32] = {};
  double ulx = 0, pw = 0, uly = 0, ph = 0;
  GDBGeorefIO(file, 0, units, &ulx, &pw, &uly, &ph);
  EXPECT_EQ(std::string(units).substr(0, 9), "UTM    11");
  EXPECT_DOUBLE_EQ(ulx, 500000);
  EXPECT_DOUBLE_EQ(pw, 30);
  EXPECT_DOUBLE_EQ(uly, 4000000);
  EXPECT_DOUBLE_EQ(ph, -30);
  Georef_t back;
  CreateGeorefFromFile(file, 0, &back);
  EXPECT_EQ(GeorefsEqual(&back, &g), 1);
  GDBClose(file);
}

}  // namespace legacygeoref_gearkit_test
