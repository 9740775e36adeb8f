// Chip rotation and scale: chip pixels on the ground, the tolerances of the
// rotation and scales, resampling through the warper (unchanged, a quarter
// turn swapping width and height) and deleted chips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/geomodel/chiprotate.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace chiprotate_test {

namespace {

const double kPi = 3.14159265358979323846;

// A database (by a name without blanks, as chip data set names need) with
// one 40 x 20 8-bit chip of 10 m pixels centred near 76.2 W, 45.1 N.
struct Chips {
  TempDir dir;
  InFolder here{dir.path()};
  FILE* db = nullptr;
  int chip = -1;
  std::vector<uint8_t> pixels;
  CDBChipPointer pointer{};
  CDBChipHeader header{};
  Chips() {
    IMPFatal(0);
    db = CDBCreate("./chips.cdb");
    pointer.state = 'A';
    std::strcpy(pointer.id, "1");
    pointer.x = -76.2339;
    pointer.y = 45.1213;
    pointer.pixelSizeX = pointer.pixelSizeY = 10;
    pointer.secondImage = 'N';
    header.channels = 1;
    header.type = 1;
    header.width = 40;
    header.height = 20;
    header.centreLongitude = 20;
    header.centreLatitude = 10;
    header.secondMark = 'N';
    std::snprintf(header.projection, sizeof header.projection, "%-16.16s 0", "UTM 18 T E008");
    for (int i = 0; i < 40 * 20; ++i) pixels.push_back(static_cast<uint8_t>(1 + (i * 37) % 251));
    chip = CDBInsertChip(db, &pointer, &header, pixels.data(), nullptr);
  }
  ~Chips() {
    if (db) CDBClose(db);
  }
  Chips(const Chips&) = delete;
  Chips& operator=(const Chips&) = delete;

  // The chip's own corners, turned by `degrees` about the first corner.
  std::vector<double> Corners(double degrees) const {
    std::vector<double> c(8);
    const double px[4] = {0, 40, 0, 40}, py[4] = {0, 0, 20, 20};
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(HVGetChipCoordinates(&pointer, &header, px[k], py[k], &c[2 * k], &c[2 * k + 1]), 1);
    const double a = degrees * kPi / 180;
    for (int k = 1; k < 4; ++k) {
      const double dx = c[2 * k] - c[0], dy = c[2 * k + 1] - c[1];
      c[2 * k] = c[0] + dx * std::cos(a) - dy * std::sin(a);
      c[2 * k + 1] = c[1] + dx * std::sin(a) + dy * std::cos(a);
    }
    return c;
  }
};

}  // namespace

TEST(HVGetChipCoordinates, PixelsLieOnTheGroundAroundTheCentre) {
  Chips c;
  double lon = 0, lat = 0;
  ASSERT_EQ(HVGetChipCoordinates(&c.pointer, &c.header, 20, 10, &lon, &lat), 1);
  EXPECT_NEAR(lon, c.pointer.x, 1e-9);
  EXPECT_NEAR(lat, c.pointer.y, 1e-9);
  // 20 pixels right and 10 down: 200 m east and 100 m south on the UTM
  // grid, where GDAL puts that point.
  double lon2 = 0, lat2 = 0;
  ASSERT_EQ(HVGetChipCoordinates(&c.pointer, &c.header, 40, 20, &lon2, &lat2), 1);
  EXPECT_NEAR(lon2, -76.2313383, 1e-6);
  EXPECT_NEAR(lat2, 45.1204275, 1e-6);
}

TEST(HVCalcRotScalReq, TolerancesGiveExactZeroAndOne) {
  Chips c;
  struct Case {
    double turn, angleTolerance, rawPixel, scaleTolerance;
    bool rotated;
    double scale;
  };
  for (const Case k : {Case{0.5, 1.0, 10.5, 10, false, 1.0}, Case{0.5, 0.1, 20, 10, true, 0.5},
                       Case{3, 1.0, 10.2, 1, true, 10 / 10.2}}) {
    const std::vector<double> corners = c.Corners(k.turn);
    double rotation = -1, xs = -1, ys = -1;
    ASSERT_EQ(HVCalcRotScalReq(c.db, c.chip, corners.data(), k.rawPixel, k.rawPixel, k.angleTolerance, k.scaleTolerance,
                               &rotation, &xs, &ys),
              1);
    if (k.rotated)
      EXPECT_NEAR(std::fabs(rotation) * 180 / kPi, k.turn, 0.05 * k.turn) << k.turn;
    else
      EXPECT_EQ(rotation, 0.0);
    EXPECT_DOUBLE_EQ(xs, k.scale);
    EXPECT_DOUBLE_EQ(ys, k.scale);
  }
}

TEST(HVRotateScale, UnchangedQuarterTurnAndDeletedChips) {
  Chips c;
  const int channel = 1;
  int type = 0;
  CDBChipHeader header{};
  CDBChipPointer pointer{};
  auto* same =
      static_cast<uint8_t*>(HVRotateScale(c.db, c.chip, &channel, 1, 0, 1, 1, nullptr, &type, &pointer, &header));
  ASSERT_NE(same, nullptr) << IMPErrString();
  EXPECT_EQ(type, 1);
  EXPECT_EQ(header.width, 40);
  EXPECT_EQ(std::vector<uint8_t>(same, same + 800), c.pixels);
  std::free(same);

  auto* turned =
      static_cast<uint8_t*>(HVRotateScale(c.db, c.chip, &channel, 1, kPi / 2, 1, 1, nullptr, &type, &pointer, &header));
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(header.width, 20);
  EXPECT_EQ(header.height, 40);
  EXPECT_NEAR(header.value, -90, 1e-9);
  // Output pixel (col, row) shows chip pixel (row, 19 - col); the last
  // column lands a rounding short of the chip's half-pixel edge.
  for (int row : {0, 17, 39})
    for (int col : {0, 5, 18}) EXPECT_EQ(turned[row * 20 + col], c.pixels[(19 - col) * 40 + row]) << col << " " << row;
  std::free(turned);

  float* reals = nullptr;
  type = 4;
  reals = static_cast<float*>(HVRotateScale(c.db, c.chip, &channel, 1, 0, 2, 2, nullptr, &type, &pointer, nullptr));
  ASSERT_NE(reals, nullptr);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(pointer.pixelSizeX, 5);
  std::free(reals);

  ASSERT_EQ(CDBDeleteChip(c.db, c.chip), 0);
  type = 1;
  EXPECT_EQ(HVRotateScale(c.db, c.chip, &channel, 1, 0, 1, 1, nullptr, &type, nullptr, nullptr), nullptr);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(IMPErrno(), 177);
  const std::vector<double> corners = c.Corners(0);
  double rotation = 0, xs = 0, ys = 0;
  EXPECT_EQ(HVCalcRotScalReq(c.db, c.chip, corners.data(), 10, 10, 1, 1, &rotation, &xs, &ys), 0);
  EXPECT_EQ(IMPErrno(), 177);
}

}  // namespace chiprotate_test
