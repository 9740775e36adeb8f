// Chip correlation: chips cut from a textured image found again, also
// after a sub-pixel shift, the pyramid depth by chip size, the odd window,
// images too small, background values, and the array matchers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/gdbfrmts/imggeo/imggeo.h"
#include "base/geomodel/chipmatch.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace chipmatch_test {

namespace {

// A smooth texture without repeats: value noise over lattices of 9, 17
// and 31 pixels, interpolated with a smooth step.
double Lattice(int i, int j, int seed) {
  uint32_t h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}
double Noise(double x, double y, double cell, int seed) {
  const double u = x / cell, v = y / cell;
  const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
  auto smooth = [](double t) { return t * t * (3 - 2 * t); };
  const double a = smooth(u - i), b = smooth(v - j);
  return (1 - b) * ((1 - a) * Lattice(i, j, seed) + a * Lattice(i + 1, j, seed)) +
         b * ((1 - a) * Lattice(i, j + 1, seed) + a * Lattice(i + 1, j + 1, seed));
}
// Round marks on a jittered 20-pixel grid over faint noise: the noise
// makes every place unlike the others, the marks give peaks whose centre a
// 3 x 3 fit can find.
const int kMarkStep = 20;
int MarkX(int i, int j) { return kMarkStep * i + static_cast<int>(Lattice(i, j, 7) * 8) - 4; }
int MarkY(int i, int j) { return kMarkStep * j + static_cast<int>(Lattice(i, j, 8) * 8) - 4; }
double Texture(double x, double y) {
  double v = 100 + 50 * Noise(x, y, 31, 1) + 35 * Noise(x, y, 13, 2);
  const int ci = static_cast<int>(std::lround(x / kMarkStep)), cj = static_cast<int>(std::lround(y / kMarkStep));
  for (int i = ci - 1; i <= ci + 1; ++i)
    for (int j = cj - 1; j <= cj + 1; ++j) {
      const double sigma = 2 + 1.5 * Lattice(i, j, 9), height = 60 + 60 * Lattice(i, j, 10);
      const double dx = x - MarkX(i, j), dy = y - MarkY(i, j);
      v += height * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
    }
  return v;
}

std::vector<float> Image(int width, int height, double dx = 0, double dy = 0, int x0 = 0, int y0 = 0) {
  std::vector<float> v(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) v[static_cast<size_t>(y) * width + x] = Texture(x0 + x + dx, y0 + y + dy);
  return v;
}

struct Found {
  int passes;
  float x, y;
  std::vector<double> scores;
};

Found Correlate(const std::vector<float>& search, int sw, int sh, const std::vector<float>& chip, int cw, int ch,
                int coarse = 7, int fine = 15, float background = -1) {
  Found f{};
  double* scores = nullptr;
  f.passes = HVCorrelate(search.data(), sw, sh, chip.data(), cw, ch, cw / 2, ch / 2, coarse, fine, 8, background, &f.x,
                         &f.y, &scores);
  if (scores) f.scores.assign(scores, scores + f.passes);
  std::free(scores);
  return f;
}

}  // namespace

TEST(HVCorrelate, FindsCutChipsAtEachPyramidDepth) {
  const int sw = 400, sh = 360;
  const std::vector<float> search = Image(sw, sh);
  struct Case {
    int size;
    int passes;  // coarse passes plus the refinement
    double dx, dy;
  };
  for (const Case c : {Case{32, 1, 0, 0}, Case{32, 1, 0.3, -0.4}, Case{64, 2, 0, 0}, Case{64, 2, -0.25, 0.35},
                       Case{120, 3, 0, 0}, Case{120, 3, 0.4, 0.2}}) {
    // The chip's centre on the mark nearest (170, 130).
    const int x0 = MarkX(8, 6) - c.size / 2, y0 = MarkY(8, 6) - c.size / 2;
    const std::vector<float> chip = Image(c.size, c.size, c.dx, c.dy, x0, y0);
    const Found f = Correlate(search, sw, sh, chip, c.size, c.size, 31);
    EXPECT_EQ(f.passes, c.passes) << c.size;
    ASSERT_EQ(f.scores.size(), static_cast<size_t>(c.passes));
    EXPECT_GT(f.scores.back(), 0.9);
    EXPECT_NEAR(f.x, x0 + c.size / 2 + c.dx, 0.1) << c.size << " " << c.dx;
    EXPECT_NEAR(f.y, y0 + c.size / 2 + c.dy, 0.1) << c.size << " " << c.dy;
  }
}

TEST(HVCorrelate, EvenWindowsSmallImagesAndBackground) {
  const int sw = 300, sh = 300;
  const std::vector<float> search = Image(sw, sh);
  const std::vector<float> chip = Image(64, 64, 0, 0, 100, 120);
  // A coarse window of 6 is one of 5.
  const Found six = Correlate(search, sw, sh, chip, 64, 64, 6);
  const Found five = Correlate(search, sw, sh, chip, 64, 64, 5);
  ASSERT_EQ(six.scores.size(), 2u);
  EXPECT_EQ(six.scores, five.scores);
  EXPECT_EQ(six.x, five.x);

  // A search image smaller than the 9 x 9 refinement region.
  const std::vector<float> tiny = Image(6, 6, 0, 0, 113, 133);
  const Found lost = Correlate(tiny, 6, 6, Image(30, 30, 0, 0, 100, 120), 30, 30);
  EXPECT_EQ(lost.x, -1);
  EXPECT_EQ(lost.y, -1);

  // A chip holding the background value anywhere in its sampled block.
  std::vector<float> holed = Image(30, 30, 0, 0, 100, 120);
  holed[15 * 30 + 12] = 0;
  TraceCapture traces(1);
  const Found none = Correlate(search, sw, sh, holed, 30, 30, 7, 15, 0);
  EXPECT_EQ(none.passes, 0);
  EXPECT_EQ(none.x, -1);
  EXPECT_NE(traces.text().find("Template chip has background value"), std::string::npos);
}

TEST(SubPixel, SymmetricAndCrossFreeSurfaces) {
  double dx = 9, dy = 9;
  SubPixel(0.5, 0.7, 0.5, 0.7, 1.0, 0.7, 0.5, 0.7, 0.5, &dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  // No cross term: dy is 0 whatever the slope in y.
  SubPixel(0.6, 0.8, 0.6, 0.6, 0.9, 0.6, 0.3, 0.5, 0.3, &dx, &dy);
  EXPECT_EQ(dy, 0);
}

TEST(MeanMatch, MatchersFindTheTemplateOffset) {
  const int width = 20, n = 5, m = 16;
  std::vector<double> search(static_cast<size_t>(width) * width);
  for (int y = 0; y < width; ++y)
    for (int x = 0; x < width; ++x) search[static_cast<size_t>(y) * width + x] = Texture(3.7 * x, 2.9 * y);
  std::vector<double> templ;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) templ.push_back(search[static_cast<size_t>(7 + a) * width + 4 + b] * 2 + 5);
  std::vector<double> surface(static_cast<size_t>(m) * m);
  double score = 0;
  int column = -1, row = -1;
  MeanMatch(templ.data(), n, search.data(), width, surface.data(), m, &score, &column, &row);
  EXPECT_NEAR(score, 1, 1e-12);
  EXPECT_EQ(column, 4);
  EXPECT_EQ(row, 7);
  EXPECT_NEAR(surface[4 + 7 * m], 1, 1e-12);

  // Differences need the same contrast: the template as it stands.
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      templ[static_cast<size_t>(a) * n + b] = search[static_cast<size_t>(7 + a) * width + 4 + b] + 5;
  int difference = -1;
  DiffMatch(templ.data(), n, search.data(), width, surface.data(), m, &difference, &score, &column, &row);
  EXPECT_EQ(difference, 0);
  EXPECT_NEAR(score, 1, 1e-12);
  EXPECT_EQ(column, 4);
  EXPECT_EQ(row, 7);
}

TEST(HVFindSampleArea, AreaAroundTheChipsGroundPosition) {
  // A raw image placed in UTM 18 with 10 m pixels; the chip's position is
  // in longitude and latitude.
  ProjInfo_t utm{}, geographic{};
  Geosys2ProjInfo(&utm, "UTM 18 T E008", 400000, 5000000, 10, -10);
  Geosys2ProjInfo(&geographic, "LONG/LAT E008", 0, 0, 1, 1);
  ImgGeo* model = ImgGeoFromProjection(&utm);
  ProjInfo_t from = geographic, to = utm;
  double lon = 0, lat = 0;
  ASSERT_TRUE(GCTPTransform(&to, 400000 + 10 * 300.5, 5000000 - 10 * 200.5, &from, &lon, &lat));
  CDBChipPointer chip{};
  chip.x = lon;
  chip.y = lat;
  int x = -1, y = -1, w = -1, h = -1;
  EXPECT_EQ(HVFindSampleArea(&chip, 64, 32, model, &geographic, 1000, 1000, &x, &y, &w, &h), 1);
  EXPECT_EQ(x, 300 - 82);
  EXPECT_EQ(y, 200 - 66);
  EXPECT_EQ(w, 164);
  EXPECT_EQ(h, 132);
  // An image too small for the area: the corner is written, the size not.
  w = h = -1;
  EXPECT_EQ(HVFindSampleArea(&chip, 64, 32, model, &geographic, 350, 1000, &x, &y, &w, &h), 0);
  EXPECT_EQ(x, 218);
  EXPECT_EQ(w, -1);
  ImgGeoDeallocate(model);
}

}  // namespace chipmatch_test
