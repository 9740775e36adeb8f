// The grouping's result record and the relief shading of one row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/gdb/raster/sdiinfo.h"
#include "base/gdb/raster/shadowcast.h"

namespace sdishade_test {

namespace {

// Each pointer gets its own heap block, so one that FreeSDIInfo skips is leaked and one it
// releases twice is a double free. The counts describe the arrays but own nothing, and they must
// keep their values.
TEST(SDIInfoRecord, FreeReleasesTheElevenArraysAndKeepsTheCounts) {
  SDIInfo info{};
  info.holdsData = 1;
  info.columns = 3, info.rows = 2, info.pixelCount = 6, info.layerCount = 2, info.labelCount = 4;
  auto block = [] { return std::malloc(16); };
  info.labels = static_cast<uint16_t*>(block());
  info.histogram = static_cast<int32_t*>(block());
  info.secondMaskHistogram = static_cast<int32_t*>(block());
  info.bothMasksHistogram = static_cast<int32_t*>(block());
  info.labelPixels = static_cast<int32_t*>(block());
  info.labelSecondMaskPixels = static_cast<int32_t*>(block());
  info.labelBothMasksPixels = static_cast<int32_t*>(block());
  info.labelClasses = static_cast<uint8_t*>(block());
  info.labelEstimates = static_cast<float*>(block());
  info.labelOutputs = static_cast<int16_t*>(block());
  info.layerScores = static_cast<float*>(block());
  // The leak checker reports any array left behind.
  EXPECT_EQ(FreeSDIInfo(&info), &info);
  EXPECT_EQ(info.holdsData, 0);
  EXPECT_EQ(info.labels, nullptr);
  EXPECT_EQ(info.layerScores, nullptr);
  EXPECT_EQ(info.labelClasses, nullptr);
  EXPECT_EQ(info.pixelCount, 6);
  EXPECT_EQ(info.labelCount, 4);
  EXPECT_EQ(info.columns, 3);
  // Freeing again, and with the flag clear, frees what is present only.
  info.labelOutputs = static_cast<int16_t*>(block());
  FreeSDIInfo(&info);
  EXPECT_EQ(info.labelOutputs, nullptr);
}

// InitSDIInfo drops the pointers without releasing their blocks, so the test keeps both addresses
// and frees them itself. layerCount stays 5, so the call does not zero the whole record.
TEST(SDIInfoRecord, InitFreesNothing) {
  SDIInfo info{};
  info.holdsData = 1;
  info.layerCount = 5;
  void* labels = std::malloc(8);
  void* scores = std::malloc(8);
  info.labels = static_cast<uint16_t*>(labels);
  info.layerScores = static_cast<float*>(scores);
  EXPECT_EQ(InitSDIInfo(&info), &info);
  EXPECT_EQ(info.holdsData, 0);
  EXPECT_EQ(info.labels, nullptr);
  EXPECT_EQ(info.layerScores, nullptr);
  EXPECT_EQ(info.layerCount, 5);
  // Had InitSDIInfo freed them, these would be double frees.
  std::free(labels);
  std::free(scores);
}

// Shades the middle column of a 3 x 3 window with the light at azimuth 315.
float ShadeCentre(float elevation, float gx, float gy, std::vector<float>* row = nullptr) {
  ShadowCastInfo info{};
  info.azimuth = 315;
  info.elevation = elevation;
  // The light is worked out from azimuth and elevation, so both must be set before this call.
  ShadowCastSetLight(&info);
  // Right minus left is gx and below minus above is gy. Over p = q = 2 with z = 1, a gx of 2 is a
  // slope of 1.
  info.p = info.q = 2;
  info.z = 1;
  const float above[3] = {0, 0, 0}, below[3] = {0, gy, 0}, current[3] = {0, 0, gx};
  std::vector<float> out(3, -1.0f);
  info.above = above;
  info.below = below;
  info.current = current;
  info.output = out.data();
  info.columns = 3;
  ShadowCastRow(&info);
  if (row) *row = out;
  return out[1];
}

// Expected values are 255 times the cosine between the light and the surface normal, cut off at 0.
// Flat ground gives 255 * sin(elevation), 180.31 at 45 degrees. With gx = 2 the ground rises
// eastward and faces the north-western light: (0.7071 + 0.5) / sqrt(2) * 255 = 217.66. With gx =
// -2 the 0.5 is subtracted instead, giving 37.34.
TEST(ShadowCastRow, ShadesByTheAngleBetweenLightAndSlope) {
  struct Case {
    float elevation, gx, gy, expected;
  } cases[] = {
      {45, 0, 0, 180.31f}, {45, 2, 0, 217.66f},  {45, -2, 0, 37.34f}, {45, 0, 2, 217.66f},
      {45, 0, -2, 37.34f}, {90, 0, 0, 255.0f},   {30, 0, 0, 127.5f},  {0, 0, 0, 0.0f},
      {-10, 0, 0, 0.0f},   {45, -40, -40, 0.0f},  // turned away from the light
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ShadeCentre(c.elevation, c.gx, c.gy), c.expected, 0.01)
        << "el " << c.elevation << " gx " << c.gx << " gy " << c.gy;
  // Three columns compute column 1 only; the edges repeat it.
  std::vector<float> row;
  ShadeCentre(45, 2, 0, &row);
  EXPECT_EQ(row[0], row[1]);
  EXPECT_EQ(row[2], row[1]);
}

// With one or two columns no column has a neighbour on both sides, so the flat value is due: 255 *
// sin(90) = 255. The samples 5 and 9 differ so that a slope taken between them would darken the
// result. Azimuth can stay 0 because the light is overhead.
TEST(ShadowCastRow, RowsTooShortForADifferenceGetTheFlatValue) {
  for (int n : {1, 2}) {
    ShadowCastInfo info{};
    info.elevation = 90;
    ShadowCastSetLight(&info);
    info.p = info.q = info.z = 1;
    const float rowData[2] = {5, 9};
    float out[2] = {-1, -1};
    info.above = info.below = info.current = rowData;
    info.output = out;
    info.columns = n;
    ShadowCastRow(&info);
    for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(out[i], 255.0f) << n;
  }
}

}  // namespace

}  // namespace sdishade_test
