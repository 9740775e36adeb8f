// Mosaic balancing: overlap statistics and their line fits, gains and
// offsets of the bundle adjustment, the trend surface against numpy least
// squares and its removal.
#include "base/geomodel/mosaicbalance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace mosaicbalance_test {

std::string gTrace;

// Collects the traces of one call.
struct Traces {
  Traces() {
    gTrace.clear();
    DebugON();
    InstallDebugHandler([](const char* text) { gTrace += text; });
  }
  ~Traces() {
    InstallDebugHandler(nullptr);
    DebugRESTORE();
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (size_t at = gTrace.find(what); at != std::string::npos; at = gTrace.find(what, at + 1)) ++n;
    return n;
  }
};

// A north-up image of one-unit pixels, top-left corner at (x, y), whose
// pixel at ground column gx and line gy holds v(gx, gy).
template <class V>
FILE* Image(const TempDir& dir, const char* name, int w, int h, int x, int y, V v, int type = GDB_CHAN_32R) {
  IDBRegister();
  FILE* fp = IDBCreate(dir.file(name).c_str(), w, h, type == GDB_CHAN_8U, 0, 0, type == GDB_CHAN_32R, "BAND");
  EXPECT_NE(fp, nullptr);
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", x, -y, 1, -1, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  std::vector<float> values(static_cast<size_t>(w) * h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) values[j * w + i] = static_cast<float>(v(x + i, y + j));
  const int c = 1;
  GDBRealChanIO(fp, 1, 0, 0, w, h, values.data(), w, h, 1, &c);
  return fp;
}

// A scattered but repeatable brightness of a ground position.
double Texture(int gx, int gy) { return 20 + (gx * 37 + gy * 91 + gx * gy * 13) % 200; }

// Identical values over the overlap: the diagonal with bias 0 and R2 1,
// nothing trimmed, and the pair balances to gain 1 and offset 0.
TEST(ImagePairStatsTest, IdenticalOverlapIsTheDiagonal) {
  TempDir dir;
  FILE* a = Image(dir, "a.zyq", 40, 30, 0, 0, Texture);
  FILE* b = Image(dir, "b.zyq", 40, 30, 15, 10, Texture);
  PairOverlapStats s{};
  {
    Traces t;
    ASSERT_EQ(ImagePairStats(a, 1, b, 1, 3.0, &s), 1);
    EXPECT_EQ(t.Count("Slope angle bias in degrees: 0.000000   R2 = 1.000000"), 1) << gTrace;
    EXPECT_EQ(t.Count("Reset regression line"), 0);
    EXPECT_EQ(t.Count("Outlier threshold for residual in iteration 4:"), 1);
  }
  EXPECT_EQ(s.n, 25 * 20);
  EXPECT_EQ(s.sumFirst, s.sumSecond);
  EXPECT_NEAR(s.ssFirst, s.spFirstSecond, 1e-6 * s.ssFirst);
  EXPECT_NEAR(s.ssSecond, s.spFirstSecond, 1e-6 * s.ssFirst);

  const BalancePair pair{0, 1, s};
  GainOffset r[2];
  BundleBalance(1, 2, &pair, -1, r);
  for (const GainOffset& g : r) {
    EXPECT_NEAR(g.gain, 1, 1e-9);
    EXPECT_NEAR(g.offset, 0, 1e-6);
  }
  IDBClose(a);
  IDBClose(b);
}

// Unrelated images (R2 near 0) fall back to the diagonal once, on the first
// fit; a linear relation v = 2u + 5 keeps its own line. No overlap, or only
// zeros in one image, gives 0 and zeroed statistics.
TEST(ImagePairStatsTest, DiagonalFallbackAndEmptyOverlaps) {
  TempDir dir;
  FILE* a = Image(dir, "a.zyq", 40, 30, 0, 0, Texture);
  FILE* noise = Image(dir, "n.zyq", 40, 30, 10, 0, [](int x, int y) { return 1 + (x * 7919 + y * 104729) % 97; });
  FILE* linear = Image(dir, "l.zyq", 40, 30, 10, 0, [](int x, int y) { return 2 * Texture(x, y) + 5; });
  FILE* apart = Image(dir, "p.zyq", 40, 30, 100, 0, Texture);
  PairOverlapStats s{};
  {
    Traces t;
    ImagePairStats(a, 1, noise, 1, 3.0, &s);
    const size_t at = gTrace.find("R2 = ");
    ASSERT_NE(at, std::string::npos) << gTrace;
    EXPECT_LT(std::stod(gTrace.substr(at + 5)), 7.4 / 37.4);
    EXPECT_EQ(t.Count("Reset regression line to diagonal line.\n"), 1) << gTrace;
  }
  {
    Traces t;
    ASSERT_EQ(ImagePairStats(a, 1, linear, 1, 3.0, &s), 1);
    EXPECT_EQ(t.Count("Reset regression line"), 0);
    EXPECT_NEAR(s.spFirstSecond / s.ssFirst, 2, 1e-9);
    EXPECT_NEAR((s.sumSecond - 2 * s.sumFirst) / s.n, 5, 1e-6);
  }
  s.n = 7;
  EXPECT_EQ(ImagePairStats(a, 1, apart, 1, 3.0, &s), 0);
  EXPECT_EQ(s.n, 0);
  EXPECT_EQ(s.sumFirst, 0);
  for (FILE* fp : {a, noise, linear, apart}) IDBClose(fp);
}

// With a huge outlier factor nothing is trimmed: the statistics are
// numpy's sums over all pairs and the fitted line (traced) is the major
// axis of numpy's covariance. With factor 3 ten gross outliers go.
TEST(ImagePairStatsTest, OrthogonalFitAgainstNumpyAndTrimming) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
  TempDir dir;
  const auto u = Texture;
  const auto v = [](int x, int y) { return 0.8 * Texture(x, y) + 30 + ((x * 31 + y * 17) % 11) - 5; };
  FILE* a = Image(dir, "a.zyq", 30, 20, 0, 0, u);
  FILE* b = Image(dir, "b.zyq", 30, 20, 0, 0, v);
  PairOverlapStats s{};
  double slope = 0;
  {
    Traces t;
    ASSERT_EQ(ImagePairStats(a, 1, b, 1, 1e9, &s), 1);
    const size_t at = gTrace.rfind("slope=");
    ASSERT_NE(at, std::string::npos);
    slope = std::stod(gTrace.substr(at + 6));
  }
  std::ostringstream script;
  script << "import numpy as np\n"
         << "x, y = np.meshgrid(np.arange(30), np.arange(20))\n"
         << "u = 20 + (x * 37 + y * 91 + x * y * 13) % 200\n"
         << "v = (0.8 * u + 30 + ((x * 31 + y * 17) % 11) - 5).astype(np.float32).astype(float)\n"
         << "u = u.ravel().astype(float); v = v.ravel()\n"
         << "c = np.cov(u, v, bias=True) * u.size\n"
         << "w, e = np.linalg.eigh(c)\n"
         << "print(u.size, u.sum(), v.sum(), c[0,0], c[0,1], c[1,1], e[1,1] / e[0,1])\n";
  WriteFile(dir.file("o.py"), script.str());
  std::istringstream out(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("o.py"))));
  double want[7];
  for (double& w : want) out >> w;
  ASSERT_TRUE(out) << "numpy oracle failed";
  const double got[6] = {s.n, s.sumFirst, s.sumSecond, s.ssFirst, s.spFirstSecond, s.ssSecond};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-7 * std::fabs(want[k]) + 1e-6) << k;
  EXPECT_NEAR(slope, want[6], 1e-5);

  // Ten pixels far off the line are trimmed, the rest kept.
  FILE* c = Image(dir, "c.zyq", 30, 20, 0, 0, [](int x, int y) { return Texture(x, y) + (x == 3 * y ? 150 : 0); });
  ASSERT_EQ(ImagePairStats(a, 1, c, 1, 3.0, &s), 1);
  EXPECT_EQ(s.n, 600 - 10);
  EXPECT_EQ(s.sumFirst, s.sumSecond);
  for (FILE* fp : {a, b, c}) IDBClose(fp);
}

// The minimiser behind the bundle adjustment finds the valley floor of
// Rosenbrock's function from its classic start and of a 4-d quadratic bowl.
TEST(BundleBalanceTest, MinimiserConvergesOnHardValleys) {
  struct Case {
    int n;
    std::vector<double> start, minimum;
    VariableMetricObjective f;
  } cases[] = {{2,
                {-1.2, 1},
                {1, 1},
                [](int, const double* x, double* v, double* g) {
                  const double a = x[1] - x[0] * x[0], b = 1 - x[0];
                  *v = 100 * a * a + b * b;
                  g[0] = -400 * x[0] * a - 2 * b;
                  g[1] = 200 * a;
                }},
               {4, {5, -3, 2, 9}, {1, 2, 3, 4}, [](int n, const double* x, double* v, double* g) {
                  *v = 0;
                  for (int k = 0; k < n; ++k) {
                    const double d = x[k] - (k + 1), w = std::pow(10.0, k);
                    *v += w * d * d;
                    g[k] = 2 * w * d;
                  }
                }}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::vector<double> x = c.start, g(c.n), work(c.n * (c.n + 7) / 2);
    double value = 0;
    EXPECT_EQ(MinimiseVariableMetric(c.n, x.data(), &value, g.data(), 1e-8, 1e-16, 500, work.data(), c.f), 0);
    for (int k = 0; k < c.n; ++k) EXPECT_NEAR(x[k], c.minimum[k], 1e-5) << k;
    EXPECT_LT(value, 1e-10);
  }
}

// Statistics of a pair whose second image is gain * u + offset of the
// first over the same pixels.
BalancePair Pair(int first, int second, double gain, double offset) {
  double n = 0, su = 0, sv = 0, suu = 0, suv = 0, svv = 0;
  for (int k = 0; k < 50; ++k) {
    const double u = 10 + (k * 37) % 101, v = gain * u + offset;
    n += 1, su += u, sv += v, suu += u * u, suv += u * v, svv += v * v;
  }
  return {first, second, {n, su, sv, suu - su * su / n, suv - su * sv / n, svv - sv * sv / n}};
}

// Gains and offsets that undo known radiometric differences, the median
// reference for three and four images, and an image without overlaps.
TEST(BundleBalanceTest, GainsOffsetsAndReference) {
  // Image 1 is 2u + 10 of image 0, image 2 is 4u of image 0 (seen from 1).
  const BalancePair pairs[] = {Pair(0, 1, 2, 10), Pair(1, 2, 2, -20), Pair(2, 2, 9, 9), Pair(0, 7, 3, 0)};
  GainOffset r[4];
  BundleBalance(4, 4, pairs, 0, r);
  const double gains[] = {1, 0.5, 0.25, 1}, offsets[] = {0, -5, 0, 0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(r[k].gain, gains[k], 1e-6) << k;
    EXPECT_NEAR(r[k].offset, offsets[k], 1e-4) << k;
  }
  // -1: of gains 1, 0.5, 0.25 the middle one, image 1, is the reference.
  BundleBalance(2, 3, pairs, -1, r);
  EXPECT_NEAR(r[1].gain, 1, 1e-9);
  EXPECT_NEAR(r[0].gain, 2, 1e-5);
  EXPECT_NEAR(r[1].offset, 0, 1e-9);
  EXPECT_NEAR(r[0].offset, 10, 1e-3);
  // Four images of gains 1, 0.5, 0.25, 0.125: the second smallest, image 2.
  const BalancePair chain[] = {Pair(0, 1, 2, 0), Pair(1, 2, 2, 0), Pair(2, 3, 2, 0)};
  BundleBalance(3, 4, chain, 99, r);
  EXPECT_NEAR(r[2].gain, 1, 1e-9);
  EXPECT_NEAR(r[0].gain, 4, 1e-4);
  EXPECT_NEAR(r[3].gain, 0.5, 1e-5);
}

// The trend surface of a noisy quadratic equals numpy's least squares over
// the non-zero pixels, less the mean; removing it keeps 0 at 0 and raises
// values below 1 to 1; an all-zero image fits six zeros.
TEST(TrendSurfaceTest, FitAgainstNumpyAndRemoval) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
  TempDir dir;
  const auto value = [](int i, int j) {
    if ((i + 2 * j) % 13 == 0) return 0.0;
    const double x = i / 40.0, y = j / 25.0;
    return 100 + 30 * x * x - 12 * x * y + 8 * y * y + 5 * x - 9 * y + ((i * 7 + j * 3) % 5);
  };
  FILE* in = Image(dir, "in.zyq", 40, 25, 0, 0, value);
  double c[6];
  FitPoly2(in, 1, c);
  std::ostringstream script;
  script << "import numpy as np\n"
         << "j, i = np.mgrid[0:25, 0:40]\n"
         << "x = i / 40.0; y = j / 25.0\n"
         << "v = (100 + 30*x*x - 12*x*y + 8*y*y + 5*x - 9*y + ((i*7 + j*3) % 5)).astype(np.float32).astype(float)\n"
         << "k = (i + 2*j) % 13 != 0\n"
         << "a = np.stack([x*x, x*y, y*y, x, y, np.ones_like(x)], -1)[k]\n"
         << "c = np.linalg.lstsq(a, v[k], rcond=None)[0]\n"
         << "c[5] -= v[k].mean()\n"
         << "print(*c)\n";
  WriteFile(dir.file("o.py"), script.str());
  std::istringstream out(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("o.py"))));
  for (int k = 0; k < 6; ++k) {
    double want = 0;
    out >> want;
    ASSERT_TRUE(out) << "numpy oracle failed";
    EXPECT_NEAR(c[k], want, 1e-6) << k;
  }

  // A surface far above the values: every valid pixel becomes 1, zeros stay.
  FILE* out8 = Image(
      dir, "o8.zyq", 40, 25, 0, 0, [](int, int) { return 0.0; }, GDB_CHAN_8U);
  const double high[6] = {0, 0, 0, 0, 0, 1000};
  RemoveTrend(in, 1, out8, 1, high);
  std::vector<uint8_t> bytes(40 * 25);
  const int one = 1;
  GDBByteChanIO(out8, 0, 0, 0, 40, 25, bytes.data(), 40, 25, 1, &one);
  for (int j = 0; j < 25; ++j)
    for (int i = 0; i < 40; ++i) ASSERT_EQ(bytes[j * 40 + i], value(i, j) == 0 ? 0 : 1) << i << " " << j;
  // Below: 8-bit output tops out at 255, 32-bit real keeps the fraction.
  const double low[6] = {0, 0, 0, 0.25, 0, -200};
  RemoveTrend(in, 1, out8, 1, low);
  GDBByteChanIO(out8, 0, 0, 0, 40, 25, bytes.data(), 40, 25, 1, &one);
  EXPECT_EQ(bytes[1], 255);
  FILE* out32 = Image(dir, "o32.zyq", 40, 25, 0, 0, [](int, int) { return 0.0; });
  RemoveTrend(in, 1, out32, 1, low);
  float first = 0;
  GDBRealChanIO(out32, 0, 1, 0, 1, 1, &first, 1, 1, 1, &one);
  EXPECT_NEAR(first, static_cast<float>(value(1, 0)) - (0.25 / 40 - 200), 1e-3);

  FILE* zero = Image(dir, "z.zyq", 10, 10, 0, 0, [](int, int) { return 0.0; });
  FitPoly2(zero, 1, c);
  for (double k : c) EXPECT_EQ(k, 0);
  for (FILE* fp : {in, out8, out32, zero}) IDBClose(fp);
}

}  // namespace mosaicbalance_test
