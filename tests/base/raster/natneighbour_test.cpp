// Natural-neighbour interpolation: a plane reproduced, a pixel on a data
// point taking its value, equal values giving a flat surface, three points
// writing nothing, the null value and untouched lines outside the data,
// two runs giving the same raster and a window giving the same pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/raster/natneighbour.h"
#include "testsupport.h"

namespace natneighbour_test {

namespace {

struct Gridded {
  std::vector<float> out;
  int result = -1;
};

// Interpolates the points (pixel coordinates) into a fresh w x h channel
// prefilled with 7.
Gridded Interpolate(const TempDir& dir, int w, int h, std::vector<double> x, std::vector<double> y,
                    std::vector<double> v, int extrapolate, int writeNull, const int* area = nullptr) {
  IDBRegister();
  static int runs = 0;
  FILE* fp = IDBCreate(dir.file("nn" + std::to_string(++runs) + ".zyq").c_str(), w, h, 0, 0, 0, 1, "BAND");
  std::vector<float> fill(static_cast<size_t>(w) * h, 7.0f);
  int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, w, h, fill.data(), w, h, 1, &channel);
  XYZPoints p{};
  p.x = x.data();
  p.y = y.data();
  p.value = v.data();
  p.count = static_cast<int>(x.size());
  p.writeNull = writeNull;
  const int whole[4] = {0, 0, w, h};
  const int* window = area ? area : whole;
  Gridded r;
  r.result = NNInterpolate(fp, &p, channel, window, extrapolate, nullptr, nullptr);
  r.out.resize(fill.size());
  GDBRealChanIO(fp, 0, 0, 0, w, h, r.out.data(), w, h, 1, &channel);
  IDBClose(fp);
  return r;
}

double PlaneAt(double x, double y) { return 2 * x - 3 * y + 50; }

}  // namespace

TEST(NNInterpolateTest, APlaneIsReproducedAndRunsRepeat) {
  TempDir dir;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 30);
  std::vector<double> x, y, v;
  for (int k = 0; k < 60; ++k) {
    x.push_back(u(rng));
    y.push_back(u(rng));
    v.push_back(PlaneAt(x.back(), y.back()));
  }
  // Corners so that the middle lies well inside the data.
  for (double cx : {0.0, 30.0})
    for (double cy : {0.0, 30.0}) {
      x.push_back(cx);
      y.push_back(cy);
      v.push_back(PlaneAt(cx, cy));
    }
  // With extrapolation every pixel, inside the data or beyond it where the
  // enclosing corners carry the fitted plane, is on the plane. It is exact
  // but for the jitter of the points (at most half of 1e-5 of the range on
  // each axis, times the gradient) and the channel's 32-bit rounding.
  const double jitter = 0.5e-5 * 30 * (2 + 3);
  const Gridded a = Interpolate(dir, 30, 30, x, y, v, 1, 1);
  ASSERT_EQ(a.result, 1);
  for (int l = 0; l < 30; ++l)
    for (int j = 0; j < 30; ++j) {
      const double expected = PlaneAt(j + 0.5, l + 0.5);
      EXPECT_NEAR(a.out[size_t(l) * 30 + size_t(j)], expected, jitter + 4e-6 * std::fabs(expected)) << l << " " << j;
    }
  const Gridded b = Interpolate(dir, 30, 30, x, y, v, 1, 1);
  EXPECT_EQ(a.out, b.out);
  // A window off the channel's centre finds the same neighbours through
  // the quadrant lists: its pixels equal the full run's, the rest stays.
  const int window[4] = {3, 5, 20, 17};
  const Gridded part = Interpolate(dir, 30, 30, x, y, v, 1, 1, window);
  for (int l = 0; l < 30; ++l)
    for (int j = 0; j < 30; ++j) {
      const bool in = j >= 3 && j < 23 && l >= 5 && l < 22;
      EXPECT_EQ(part.out[size_t(l) * 30 + size_t(j)], in ? a.out[size_t(l) * 30 + size_t(j)] : 7.0f) << l << " " << j;
    }
}

TEST(NNInterpolateTest, DataPointsFlatValuesAndTooFewPoints) {
  TempDir dir;
  // A point in the middle of pixel (5, 4) among corners.
  const Gridded on = Interpolate(dir, 10, 10, {0, 10, 0, 10, 5.5}, {0, 0, 10, 10, 4.5}, {0, 0, 0, 0, 80}, 0, 1);
  ASSERT_EQ(on.result, 1);
  EXPECT_NEAR(on.out[4 * 10 + 5], 80, 1e-2);
  const Gridded flat = Interpolate(dir, 10, 10, {0, 10, 0, 10, 3}, {0, 0, 10, 10, 6}, {12, 12, 12, 12, 12}, 1, 1);
  ASSERT_EQ(flat.result, 1);
  for (float f : flat.out) EXPECT_NEAR(f, 12, 1e-4);
  const Gridded three = Interpolate(dir, 10, 10, {0, 10, 0}, {0, 0, 10}, {1, 2, 3}, 1, 1);
  EXPECT_EQ(three.result, 0);
  for (float f : three.out) EXPECT_EQ(f, 7.0f);
}

TEST(NNInterpolateTest, OutsideTheDataNullOrOldValues) {
  TempDir dir;
  // Data from line 3 to line 6 only, columns 2 to 7.
  const std::vector<double> x = {2, 7, 2, 7, 4.5}, y = {3, 3, 6, 6, 4.5}, v = {1, 2, 3, 4, 2.5};
  const Gridded null = Interpolate(dir, 10, 10, x, y, v, 0, 1);
  ASSERT_EQ(null.result, 1);
  // Lines wholly above or below the data stay as they were.
  for (int j = 0; j < 10; ++j) {
    EXPECT_EQ(null.out[size_t(j)], 7.0f);
    EXPECT_EQ(null.out[size_t(9 * 10 + j)], 7.0f);
  }
  // Beside the data on a covered line: the null value; within it a value.
  EXPECT_EQ(null.out[4 * 10 + 0], -150.0f);
  EXPECT_GT(null.out[4 * 10 + 4], 1.0f);
  const Gridded kept = Interpolate(dir, 10, 10, x, y, v, 0, 0);
  EXPECT_EQ(kept.out[4 * 10 + 0], 7.0f);
  const Gridded all = Interpolate(dir, 10, 10, x, y, v, 1, 1);
  for (float f : all.out) EXPECT_NE(f, -150.0f);
}

}  // namespace natneighbour_test
