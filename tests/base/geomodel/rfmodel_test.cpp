// Rational function conversions: the constant model, zero denominators,
// starting values, round trips on a model fitted by numpy to a projective
// camera, lookups on an elevation raster and the stereo intersection.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/rfmodel.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace rfmodel_test {

namespace {

struct Model {
  RFInfo* m;
  explicit Model(int terms) : m(RFAllocate(nullptr, terms)) {
    // Ground around (-75, 45) within 0.1 degree and 0..1000 m; a
    // 1000 x 1000 image.
    const double p[10] = {-75, 0.1, 45, 0.1, 500, 500, 500, 500, 500, 500};
    for (int i = 0; i < 10; ++i) m->parameters[i] = p[i];
    m->sampleDenominator[0] = m->lineDenominator[0] = 1;
    Geosys2ProjInfo(m->projection, "LONG/LAT E012", 0, 0, 1, 1);
    snprintf(m->geosys, 17, "%s", "LONG/LAT E012");
  }
  ~Model() { RFDeallocate(m); }
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
};

// A projective camera over normalised ground, fitted by numpy's least
// squares with the full cubic: 20 numerator and 19 denominator terms per
// coordinate. Empty when numpy is absent.
std::vector<double> FitCamera() {
  TempDir dir;
  const std::string script = R"(
import numpy as np
g = np.linspace(-1, 1, 9)
X, Y, H = [a.ravel() for a in np.meshgrid(g, g, np.linspace(-1, 1, 5))]
def terms(x, y, h):
    return np.stack([np.ones_like(x), x, y, h, x*y, x*h, y*h, x*x, y*y, h*h, x*y*h, x**3, x*y*y, x*h*h,
                     x*x*y, y**3, y*h*h, x*x*h, y*y*h, h**3], axis=1)
T = terms(X, Y, H)
den = 1 + 0.05*X - 0.03*Y + 0.02*H
S = (0.9*X + 0.1*Y + 0.2*H + 0.01) / den
L = (-0.05*X + 0.95*Y - 0.15*H - 0.02) / den
out = []
for v in (S, L):
    A = np.hstack([T, -v[:, None] * T[:, 1:]])
    c = np.linalg.lstsq(A, v, rcond=None)[0]
    out += list(c[:20]) + [1.0] + list(c[20:])
print(' '.join(repr(float(a)) for a in out))
)";
  WriteFile(dir.file("fit.py"), script);
  int status = 0;
  const std::string text = CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("fit.py")) + " 2>/dev/null", &status);
  std::vector<double> values;
  if (status != 0) return values;
  std::istringstream in(text);
  for (double v; in >> v;) values.push_back(v);
  if (values.size() != 80) values.clear();
  return values;
}

// The fit, made once per run: false when numpy is absent.
bool LoadCamera(RFInfo* m) {
  static const std::vector<double> c = FitCamera();
  if (c.empty()) return false;
  for (int k = 0; k < 20; ++k) {
    m->sampleNumerator[k] = c[k];
    m->sampleDenominator[k] = c[20 + k];
    m->lineNumerator[k] = c[40 + k];
    m->lineDenominator[k] = c[60 + k];
  }
  return true;
}

// A 32-bit real elevation raster of 100 x 100 cells of 0.002 degrees
// whose corner is (-75.1, 45.1), every cell at `height`.
FILE* Dem(const TempDir& dir, const char* name, const char* geosys, float height) {
  IDBRegister();
  FILE* fp = IDBCreate(dir.file(name).c_str(), 100, 100, 0, 0, 0, 1, "BAND");
  ProjInfo_t p{};
  Geosys2ProjInfo(&p, geosys, -75.1, 45.1, 0.002, -0.002);
  GDBProjectionIO(fp, 1, &p);
  std::vector<float> v(100 * 100, height);
  const int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, 100, 100, v.data(), 100, 100, 1, &channel);
  return fp;
}

}  // namespace

TEST(RFGeo2Img, ConstantModelZeroDenominatorAndShifts) {
  Model one(1);
  one.m->sampleNumerator[0] = 0.5;
  one.m->lineNumerator[0] = -0.25;
  one.m->lineDenominator[0] = 0;  // counts as 1
  one.m->parameters[10] = 3;      // sample shift
  one.m->parameters[13] = -2;     // line shift
  one.m->parameters[11] = 99;     // travels with the model, not applied
  struct Ground {
    double x, y, h;
  };
  for (const Ground g : {Ground{-75, 45, 0}, Ground{-74.9, 45.05, 1000}, Ground{0, 0, -50}}) {
    double s = 0, l = 0;
    RFGeo2Img(one.m, g.x, g.y, g.h, &s, &l);
    EXPECT_DOUBLE_EQ(s, 0.5 * 500 + 3 + 500);
    EXPECT_DOUBLE_EQ(l, -0.25 * 500 - 2 + 500);
  }
}

TEST(RFImg2Geo, RoundTripsOnAFittedCameraAndStartingValues) {
  Model model(20);
  if (!LoadCamera(model.m)) GTEST_SKIP() << "numpy under /usr/bin/python3 is not installed";
  model.m->parameters[10] = 1.5;
  model.m->parameters[13] = -0.75;
  for (double sample : {10.0, 300.5, 777.25, 990.0})
    for (double line : {5.0, 512.0, 998.0})
      for (double h : {0.0, 250.0, 1000.0}) {
        double x = 0.0, y = -9999.0, z = h;
        ASSERT_EQ(RFImg2Geo(model.m, sample, line, &x, &y, &z, nullptr, 0, 0), 1) << sample << " " << line;
        EXPECT_EQ(z, h);
        double s = 0, l = 0;
        RFGeo2Img(model.m, x, y, h, &s, &l);
        EXPECT_NEAR(s, sample, 0.001);
        EXPECT_NEAR(l, line, 0.001);
      }
  // A height of 0.0 is a height, -9999.0 is the height offset (500 m):
  // the two give different ground points.
  double x0 = 0, y0 = 0, h0 = 0.0, x1 = 0, y1 = 0, h1 = -9999.0, x2 = 0, y2 = 0, h2 = 500.0;
  ASSERT_EQ(RFImg2Geo(model.m, 100, 100, &x0, &y0, &h0, nullptr, 0, 0), 1);
  ASSERT_EQ(RFImg2Geo(model.m, 100, 100, &x1, &y1, &h1, nullptr, 0, 0), 1);
  ASSERT_EQ(RFImg2Geo(model.m, 100, 100, &x2, &y2, &h2, nullptr, 0, 0), 1);
  EXPECT_GT(std::fabs(x0 - x1), 1e-4);
  EXPECT_DOUBLE_EQ(x1, x2);
  EXPECT_DOUBLE_EQ(y1, y2);

  // Identical models and image points: parallel rays.
  RFInfo* pair[2] = {model.m, model.m};
  double gx = 1, gy = 2, gh = 3;
  EXPECT_EQ(RFDetGeo(pair, 400, 400, 400, 400, &gx, &gy, &gh), 0);
  EXPECT_EQ(gx, 1);
}

TEST(RFImg2Geo, FailsWithOutputsUnchangedOnASingularModel) {
  Model flat(20);  // every numerator 0: the Jacobian vanishes
  double x = 7, y = 8, h = 9;
  EXPECT_EQ(RFImg2Geo(flat.m, 10, 10, &x, &y, &h, nullptr, 0, 0), -1);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(h, 9);
}

TEST(RFImg2Geo, FollowsTheDemAndTakesNoDataOutsideIt) {
  Model model(20);
  if (!LoadCamera(model.m)) GTEST_SKIP() << "numpy under /usr/bin/python3 is not installed";
  TempDir dir;
  FILE* dem = Dem(dir, "dem.zyq", "LONG/LAT E012", 320.0f);
  ASSERT_NE(dem, nullptr);
  double x = 0, y = 0, h = 0;
  ASSERT_EQ(RFImg2Geo(model.m, 500, 500, &x, &y, &h, dem, -32768, 1), 1);
  EXPECT_NEAR(h, 320.0, 1e-3);
  double s = 0, l = 0;
  RFGeo2Img(model.m, x, y, h, &s, &l);
  EXPECT_NEAR(s, 500, 0.001);
  EXPECT_NEAR(l, 500, 0.001);

  // The DEM covers -75.1 .. -74.9; the image's left edge lies near -75.1
  // and its right edge beyond -74.9: the no-data value is the height there.
  double ox = 0, oy = 0, oh = 0;
  RFImg2Geo(model.m, 999, 500, &ox, &oy, &oh, dem, -32768, 1);
  EXPECT_EQ(oh, -32768);
  IDBClose(dem);

  FILE* pixels = Dem(dir, "pixels.zyq", "PIXEL", 1.0f);
  ASSERT_NE(pixels, nullptr);
  double px = 0, py = 0, ph = 0;
  EXPECT_EQ(IMPTrap([&] { RFImg2Geo(model.m, 500, 500, &px, &py, &ph, pixels, -32768, 1); }), 0);
  EXPECT_EQ(IMPErrno(), 32);
  EXPECT_NE(std::string(IMPErrString()).find("DEM is not projectable to input projection."), std::string::npos);
  IDBClose(pixels);
}

TEST(RFDetGeo, IntersectsTheRaysOfAStereoPair) {
  Model left(20), right(20);
  if (!LoadCamera(left.m) || !LoadCamera(right.m)) GTEST_SKIP() << "numpy under /usr/bin/python3 is not installed";
  // The second view looks the other way along x: height moves its sample
  // the opposite way.
  for (double* a : {right.m->sampleNumerator, right.m->lineNumerator}) a[3] = -a[3];
  const double gx = -74.97, gy = 45.02, gh = 640;
  double s1, l1, s2, l2;
  RFGeo2Img(left.m, gx, gy, gh, &s1, &l1);
  RFGeo2Img(right.m, gx, gy, gh, &s2, &l2);
  RFInfo* pair[2] = {left.m, right.m};
  double x = 0, y = 0, h = 0;
  ASSERT_EQ(RFDetGeo(pair, s1, l1, s2, l2, &x, &y, &h), 1);
  // The last correction, under 2 m, is not applied.
  EXPECT_NEAR(h, gh, 3.0);
  EXPECT_NEAR(x, gx, 2e-4);
  EXPECT_NEAR(y, gy, 2e-4);
}

}  // namespace rfmodel_test
