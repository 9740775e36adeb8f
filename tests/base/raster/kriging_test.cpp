// Ordinary kriging: the defaults and their corrections, the variogram
// models, the 65th layer, duplicate points, many points at one place, no
// values, bad channels and windows, fixed blocks (rounding, counts, the
// pre-scan, cancel) and pixels against numpy's solution of the same
// ordinary kriging systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/kriging.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace kriging_test {

namespace {

struct Pt {
  double x, y, z;
};

// A channel of w x h pixels of size px from (ulx, uly) in the system
// geosys, and the system of the points' layer (null: the channel's).
struct Grid {
  int w = 20, h = 20;
  double ulx = 0, uly = 20, px = 1;
  const char* geosys = "METRE";
  const char* layerGeosys = nullptr;
};

struct Outcome {
  int result = 0;
  int error = 0;
  KRGParams params{};
  std::vector<float> estimate, error2;  // the channels, row by row
  std::vector<double> fractions;        // the progress calls
  std::vector<std::string> texts;
};

std::vector<double>* progressFractions = nullptr;
std::vector<std::string>* progressTexts = nullptr;
double cancelAbove = 2;

int Progress(double fraction, const char* text, void*) {
  progressFractions->push_back(fraction);
  progressTexts->push_back(text ? text : "");
  return fraction > cancelAbove ? 0 : 1;
}

std::string traces;
void Trace(const char* text) { traces += text; }

Outcome Krig(const TempDir& dir, const std::vector<Pt>& points, const Grid& g = Grid(),
             const std::function<void(KRGParams&)>& setup = nullptr) {
  static int runs = 0;
  IDBRegister();
  FILE* fp = IDBCreate(dir.file("k" + std::to_string(++runs) + ".zyq").c_str(), g.w, g.h, 0, 0, 0, 2, "BAND");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, g.geosys, g.ulx, g.uly, g.px, -g.px, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Points", "", nullptr);
  ProjInfo_t own = p;
  // An empty system is kept as it is: the layer's system unknown.
  if (g.layerGeosys && *g.layerGeosys) Geosys2ProjInfo2(&own, g.layerGeosys, 0, 0, 1, 1, 0, 0);
  if (g.layerGeosys && !*g.layerGeosys) own.geosys[0] = '\0';
  GDBSetProjectionInfo(layer, &own);
  for (const Pt& q : points) {
    const GDBVertex v{q.x, q.y, q.z};
    GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &v);
  }
  Outcome o;
  KRGParams& k = o.params;
  InitKrigingOptions(&k);
  KRGAddLayer(&k, layer, -1);
  k.outFile = fp;
  k.varChannel = 2;
  k.progress = Progress;
  progressFractions = &o.fractions;
  progressTexts = &o.texts;
  if (setup) setup(k);
  // The error of a run without values unwinds to the caller's trap.
  IMPSetErrno(0);
  if (!IMPTrap([&] { o.result = PointKriging(&k); }) || !o.result) o.error = IMPErrno();
  const size_t n = static_cast<size_t>(g.w) * static_cast<size_t>(g.h);
  o.estimate.resize(n);
  o.error2.resize(n);
  int one = 1, two = 2;
  GDBRealChanIO(fp, 0, 0, 0, g.w, g.h, o.estimate.data(), g.w, g.h, 1, &one);
  GDBRealChanIO(fp, 0, 0, 0, g.w, g.h, o.error2.data(), g.w, g.h, 1, &two);
  IDBClose(fp);
  cancelAbove = 2;
  return o;
}

std::vector<Pt> RandomPoints(unsigned seed, int count, const Grid& g) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.01, 0.99), z(10, 30);
  std::vector<Pt> points;
  for (int k = 0; k < count; ++k) points.push_back({g.ulx + u(rng) * g.w * g.px, g.uly - u(rng) * g.h * g.px, z(rng)});
  return points;
}

// The oracle: for each pixel the system of its block's own points and the
// `nearest` other points closest to the block's rectangle (all others when
// nearest is at least their number), solved by numpy; the estimate and the
// standard error per pixel.
std::vector<double> NumpyKriging(const TempDir& dir, const std::vector<Pt>& points, const Grid& g, const KRGParams& k,
                                 int nearest, const std::vector<int>& pixels) {
  std::ostringstream s;
  s.precision(17);
  s << "import numpy as np\np = np.array([";
  for (const Pt& q : points) s << "[" << q.x << "," << q.y << "," << q.z << "],";
  s << "])\nulx, uly, px, W, H = " << g.ulx << "," << g.uly << "," << g.px << "," << g.w << "," << g.h
    << "\nmodel, c0, c, a, K = " << k.model << "," << k.nugget << "," << k.sill << "," << k.range << "," << nearest
    << "\nxb, yb = " << k.xBlockSize << "," << k.yBlockSize << "\npixels = [";
  for (int q : pixels) s << q << ",";
  s << "]\n"
       "X0, X1, Y0, Y1 = ulx, ulx + W * px, uly - H * px, uly\n"
       "def count(L, b):\n"
       "  n = int(L / b)\n"
       "  return max(n + (1 if L - n * b > b / 2 else 0), 1)\n"
       "nx, ny = count(X1 - X0, xb), count(Y1 - Y0, yb)\n"
       "def g(h):\n"
       "  if model == 1: return np.where(h >= a, c0 + c, c0 + c * (1.5 * h / a - 0.5 * (h / a) ** 3))\n"
       "  if model == 2: return c0 + c * (1 - np.exp(-3 * h / a))\n"
       "  return c0 + c * (1 - np.exp(-3 * h * h / (a * a)))\n"
       "def block(x, y):\n"
       "  return (min(max(int((x - X0) / xb), 0), nx - 1), min(max(int((y - Y0) / yb), 0), ny - 1))\n"
       "def edges(b):\n"
       "  bx, by = b\n"
       "  return (X0 + bx * xb, X1 if bx == nx - 1 else X0 + (bx + 1) * xb,\n"
       "          Y0 + by * yb, Y1 if by == ny - 1 else Y0 + (by + 1) * yb)\n"
       "home = [block(q[0], q[1]) for q in p]\n"
       "n = len(p)\n"
       "for pix in pixels:\n"
       "  r, col = divmod(pix, W)\n"
       "  x, y = ulx + (col + 0.5) * px, uly - (r + 0.5) * px\n"
       "  if K >= n:\n"
       "    idx = list(range(n))\n"
       "  else:\n"
       "    b = block(x, y)\n"
       "    x0, x1, y0, y1 = edges(b)\n"
       "    own = [i for i in range(n) if home[i] == b]\n"
       "    other = [i for i in range(n) if home[i] != b]\n"
       "    d2 = [max(x0 - p[i, 0], 0, p[i, 0] - x1) ** 2 + max(y0 - p[i, 1], 0, p[i, 1] - y1) ** 2 for i in other]\n"
       "    idx = own + [other[j] for j in np.argsort(d2, kind='stable')[:K]]\n"
       "  q = p[idx]\n"
       "  m = len(q)\n"
       "  M = np.zeros((m + 1, m + 1)); M[:m, m] = 1; M[m, :m] = 1\n"
       "  M[:m, :m] = g(np.hypot(q[:, None, 0] - q[None, :, 0], q[:, None, 1] - q[None, :, 1]))\n"
       "  np.fill_diagonal(M[:m, :m], c0)\n"
       "  rhs = np.append(g(np.hypot(x - q[:, 0], y - q[:, 1])), 1.0)\n"
       "  w = np.linalg.solve(M, rhs)\n"
       "  print(repr(float(w[:m] @ q[:, 2])), repr(float(np.sqrt(max(w[:m] @ rhs[:m], 0)))))\n";
  WriteFile(dir.file("oracle.py"), s.str());
  std::istringstream in(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("oracle.py"))));
  std::vector<double> out;
  for (double v = 0; in >> v;) out.push_back(v);
  return out;
}

// Within 1e-9 of the oracle before the channel's 32-bit rounding.
void ExpectAsStored(float stored, double expected, const std::string& where) {
  const float f = static_cast<float>(expected);
  const double halfUlp = 0.5 * (std::nextafter(f, 1e30f) - f);
  EXPECT_LE(std::fabs(stored - expected), halfUlp + 1e-9) << where << " expected " << expected;
}

bool HaveNumpy() { return std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") == 0; }

// The points carried from longitude and latitude into UTM zone 11 north
// by GDAL's own transformation.
std::vector<Pt> ToUtm11(const TempDir& dir, const std::vector<Pt>& geographic) {
  std::ostringstream s;
  s.precision(17);
  s << "from osgeo import osr\n"
       "utm = osr.SpatialReference(); utm.ImportFromEPSG(32611)\n"
       "ll = osr.SpatialReference(); ll.ImportFromEPSG(4326)\n"
       "for r in (utm, ll): r.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)\n"
       "t = osr.CoordinateTransformation(ll, utm)\n"
       "for lon, lat in [";
  for (const Pt& q : geographic) s << "(" << q.x << "," << q.y << "),";
  s << "]:\n"
       "  x, y, _ = t.TransformPoint(lon, lat)\n"
       "  print(repr(x), repr(y))\n";
  WriteFile(dir.file("utm.py"), s.str());
  std::istringstream in(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("utm.py"))));
  std::vector<Pt> out;
  for (const Pt& q : geographic) {
    double x = 0, y = 0;
    if (!(in >> x >> y)) break;
    out.push_back({x, y, q.z});
  }
  return out;
}

bool HaveOsr() { return std::system("/usr/bin/python3 -c 'import osgeo.osr' 2>/dev/null") == 0; }

int Count(const std::vector<std::string>& texts, const std::string& part) {
  return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                        [&](const std::string& t) { return t.find(part) != std::string::npos; }));
}

}  // namespace

TEST(KrigingTest, DefaultsVariogramsAndLayerLimit) {
  KRGParams p;
  InitKrigingOptions(&p);
  EXPECT_EQ(p.model, 1);
  EXPECT_EQ(p.nugget, 0.0);
  EXPECT_EQ(p.sill, 1.0);
  EXPECT_EQ(p.range, -1.0);
  EXPECT_EQ(p.blockMode, 2);
  EXPECT_EQ(p.minPerOctant, 1);
  EXPECT_EQ(p.backgroundValue, 1.0e24);
  for (int model = 1; model <= 3; ++model) EXPECT_EQ(KrigingVariogram(model, 0.25, 2, 10, 0), 0.25) << model;
  EXPECT_EQ(KrigingVariogram(1, 0.25, 2, 10, 10), 2.25);
  EXPECT_EQ(KrigingVariogram(1, 0.25, 2, 10, 30), 2.25);
  EXPECT_NEAR(KrigingVariogram(1, 0, 1, 10, 5), 1.5 * 0.5 - 0.5 * 0.125, 1e-15);
  EXPECT_NEAR(KrigingVariogram(2, 0, 1, 10, 5), 1 - std::exp(-1.5), 1e-15);
  EXPECT_NEAR(KrigingVariogram(3, 0, 1, 10, 5), 1 - std::exp(-0.75), 1e-15);
  EXPECT_EQ(KrigingVariogram(4, 1, 1, 10, 5), 0);
  for (int k = 0; k < KRG_MAX_LAYERS; ++k) EXPECT_EQ(KRGAddLayer(&p, nullptr, -1), k + 1);
  EXPECT_EQ(IMPTrap([&] { KRGAddLayer(&p, nullptr, -1); }), 0);
  EXPECT_NE(std::string(IMPErrString()).find("MAX = 64"), std::string::npos) << IMPErrString();
  EXPECT_EQ(p.layerCount, KRG_MAX_LAYERS);

  // A run writes its corrections back: blocks of 5, 15 per system, the
  // range 8 times the average spacing of 16 nodes over 20 x 20.
  TempDir dir;
  const Outcome o = Krig(dir, RandomPoints(3, 16, Grid()));
  ASSERT_EQ(o.result, 1);
  EXPECT_EQ(o.params.maxPerBlock, 5);
  EXPECT_EQ(o.params.maxPerMatrix, 15);
  EXPECT_EQ(o.params.minPerOctant, 1);
  EXPECT_DOUBLE_EQ(o.params.range, 8 * std::sqrt(400.0 / 16));
  // Tree mode tells its progress per leaf and never pre-scans.
  EXPECT_EQ(o.texts.front(), "Scanning Data");
  EXPECT_EQ(std::count(o.texts.begin(), o.texts.end(), "Pre-Scanning Data"), 0);
}

TEST(KrigingTest, MatchesNumpyOrdinaryKriging) {
  if (!HaveNumpy()) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
  const Grid g{40, 40, 1000, 2020, 0.5};
  std::vector<int> pixels(static_cast<size_t>(g.w * g.h));
  std::iota(pixels.begin(), pixels.end(), 0);
  std::shuffle(pixels.begin(), pixels.end(), std::mt19937(5));
  pixels.resize(1000);
  struct Case {
    const char* name;
    int count, nearest;
    int model;
    double nugget, sill, range;
    int blockMode;
    double blockSize;
    int minPerOctant, maxPerMatrix;
  };
  const Case cases[] = {
      // Every system holds all points, so the tree's leaves and searches
      // cannot change the answer: exponential and Gaussian with nuggets.
      {"exponential, tree", 30, 1000, 2, 0.1, 2, 15, 2, -1, 1, 64},
      {"Gaussian, tree", 30, 1000, 3, 0.05, 1, 6, 2, -1, 1, 64},
      // Fixed blocks of 3.5 (3.3 made whole pixels), with no minimum per
      // octant: the systems are each block's own points and its 12
      // nearest others; some blocks are empty.
      {"spherical, fixed blocks, 12 nearest", 60, 12, 1, 0, 1, -1, 1, 3.3, 0, 12},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::vector<Pt> points = RandomPoints(9, c.count, g);
    const Outcome o = Krig(dir, points, g, [&](KRGParams& k) {
      k.model = c.model;
      k.nugget = c.nugget;
      k.sill = c.sill;
      k.range = c.range;
      k.blockMode = c.blockMode;
      k.xBlockSize = k.yBlockSize = c.blockSize;
      k.minPerOctant = c.minPerOctant;
      k.maxPerMatrix = c.maxPerMatrix;
    });
    ASSERT_EQ(o.result, 1) << c.name << " " << IMPErrString();
    const std::vector<double> expected = NumpyKriging(dir, points, g, o.params, c.nearest, pixels);
    ASSERT_EQ(expected.size(), 2 * pixels.size()) << c.name;
    for (size_t k = 0; k < pixels.size(); ++k) {
      const size_t at = static_cast<size_t>(pixels[k]);
      const std::string where = std::string(c.name) + " pixel " + std::to_string(at);
      ExpectAsStored(o.estimate[at], expected[2 * k], where);
      ExpectAsStored(o.error2[at], expected[2 * k + 1], where + " (standard error)");
    }
  }
}

TEST(KrigingTest, DuplicatesAndManyPointsAtOnePlace) {
  // A second point at a place is counted and ignored; its trace names the
  // two values only when they differ.
  {
    TempDir dir;
    const std::vector<Pt> points = RandomPoints(4, 12, Grid());
    const auto range = [](KRGParams& k) { k.range = 20; };
    const Outcome once = Krig(dir, points, Grid(), range);
    ASSERT_EQ(once.result, 1);
    for (double z : {99.0, points[3].z}) {
      std::vector<Pt> doubled = points;
      doubled.push_back({points[3].x, points[3].y, z});
      traces.clear();
      const DebugHandler old = InstallDebugHandler(Trace);
      DebugON();
      const Outcome twice = Krig(dir, doubled, Grid(), range);
      DebugRESTORE();
      InstallDebugHandler(old);
      ASSERT_EQ(twice.result, 1);
      EXPECT_EQ(twice.estimate, once.estimate) << z;
      EXPECT_NE(traces.find("Number of duplicate points processed 1"), std::string::npos) << traces;
      EXPECT_EQ(traces.find("second ignored") != std::string::npos, z == 99.0) << traces;
    }
  }
  // More points at one place than a block holds: the tree stops splitting
  // and the run ends, the place taking the first point's value.
  {
    TempDir dir;
    std::vector<Pt> points(9, Pt{10.5, 9.5, 40});
    points.push_back({2.5, 2.5, 10});
    points.push_back({17.5, 17.5, 20});
    points.push_back({2.5, 17.5, 30});
    const Outcome o = Krig(dir, points);
    ASSERT_EQ(o.result, 1);
    EXPECT_NEAR(o.estimate[10 * 20 + 10], 40, 1e-4);
  }
}

TEST(KrigingTest, NoValuesBadChannelsAndWindowsStopTheRun) {
  TempDir dir;
  const Outcome none = Krig(dir, {});
  EXPECT_EQ(none.result, 0);
  EXPECT_EQ(none.error, 70);
  // The checks of the set-up end it with result 0 and nothing written.
  static int window[4] = {0, 0, 0, 0};
  const struct {
    const char* name;
    int channel, var;
    const int* window;
    int error;
  } cases[] = {
      {"output channel 3 of 2", 3, 2, nullptr, 21},
      {"variance channel 5 of 2", 1, 5, nullptr, 21},
      {"window beyond the channel", 1, 2, window, 133},
  };
  for (const auto& c : cases) {
    window[0] = 5;
    window[1] = 5;
    window[2] = window[3] = 30;
    const Outcome o = Krig(dir, RandomPoints(1, 12, Grid()), Grid(), [&](KRGParams& k) {
      k.outChannel = c.channel;
      k.varChannel = c.var;
      k.window = const_cast<int*>(c.window);
    });
    EXPECT_EQ(o.result, 0) << c.name;
    EXPECT_EQ(o.error, c.error) << c.name;
    for (float v : o.estimate) ASSERT_EQ(v, 0.0f) << c.name;
  }
}

TEST(KrigingTest, FixedBlocksRoundingCountsPreScanAndCancel) {
  // Given sizes become whole pixels (4.2 -> 5, 4.01 -> 5); 52 / 5 = 10.4
  // columns give 10 blocks, 53 / 5 = 10.6 rows give 11. Progress comes
  // once per block as (b + 1) / blocks.
  TempDir dir;
  const Grid wide{52, 53, 0, 53, 1};
  const Outcome o = Krig(dir, RandomPoints(2, 40, wide), wide, [](KRGParams& k) {
    k.blockMode = 1;
    k.xBlockSize = 4.2;
    k.yBlockSize = 4.01;
  });
  ASSERT_EQ(o.result, 1);
  EXPECT_EQ(o.params.xBlockSize, 5);
  EXPECT_EQ(o.params.yBlockSize, 5);
  double smallest = 1;
  for (double f : o.fractions)
    if (f > 0) smallest = std::min(smallest, f);
  EXPECT_NEAR(1 / smallest, 110, 1e-9);
  EXPECT_EQ(std::count(o.texts.begin(), o.texts.end(), "Pre-Scanning Data"), 0);
  // Every pixel has an estimate, those of empty blocks too.
  for (float v : o.estimate) ASSERT_TRUE(v >= 10 && v <= 30) << v;

  // Without sizes the points are counted first: 1,600 pixels for 64
  // points, 5 a block, give sides of trunc(sqrt(25 x 5)) = 11 pixels of
  // 0.5, and 20 / 5.5 = 3.6 gives 4 x 4 blocks.
  const Grid half{40, 40, 1000, 2020, 0.5};
  const Outcome scanned = Krig(dir, RandomPoints(6, 64, half), half, [](KRGParams& k) { k.blockMode = 1; });
  ASSERT_EQ(scanned.result, 1);
  EXPECT_EQ(scanned.params.xBlockSize, 5.5);
  EXPECT_EQ(scanned.params.yBlockSize, 5.5);
  ASSERT_GE(scanned.texts.size(), 2u);
  EXPECT_EQ(scanned.texts[0], "Pre-Scanning Data");
  EXPECT_EQ(scanned.texts[1], "Scanning Data");
  smallest = 1;
  for (double f : scanned.fractions)
    if (f > 0) smallest = std::min(smallest, f);
  EXPECT_NEAR(1 / smallest, 16, 1e-9);

  // A 0 from the progress callback before the ninth of 16 blocks: the
  // result is 0, the first eight blocks (columns 0 and 1, pixels 0 to 21)
  // stay written and the rest of the fresh channel stays 0.
  cancelAbove = 8.5 / 16;
  const Outcome cancelled = Krig(dir, RandomPoints(6, 64, half), half, [](KRGParams& k) { k.blockMode = 1; });
  EXPECT_EQ(cancelled.result, 0);
  for (int r = 0; r < half.h; ++r)
    for (int c = 0; c < half.w; ++c) {
      const float v = cancelled.estimate[static_cast<size_t>(r * half.w + c)];
      if (c < 22)
        EXPECT_EQ(v, scanned.estimate[static_cast<size_t>(r * half.w + c)]) << r << "," << c;
      else
        EXPECT_EQ(v, 0) << r << "," << c;
    }
}

TEST(KrigingTest, LayersInOtherSystemsAreCarriedIntoTheOutputs) {
  if (!HaveOsr()) GTEST_SKIP() << "python3-gdal is not installed";
  // A geographic grid of 0.0005 degrees near 118 W 34 N; the points once
  // in degrees and once in UTM 11 (by GDAL), in the tree and in fixed
  // blocks sized from a first count, the counting searching the layer
  // through the box of the grid's corners carried into UTM.
  Grid geo{40, 40, -118.02, 34.02, 0.0005, "LONG/LAT E012"};
  TempDir dir;
  const std::vector<Pt> points = RandomPoints(8, 40, geo);
  const std::vector<Pt> utm = ToUtm11(dir, points);
  ASSERT_EQ(utm.size(), points.size());
  Grid inUtm = geo;
  inUtm.layerGeosys = "UTM 11 S E012";
  for (int mode : {2, 1}) {
    const auto setup = [&](KRGParams& k) { k.blockMode = mode; };
    const Outcome same = Krig(dir, points, geo, setup);
    ASSERT_EQ(same.result, 1) << mode << " " << IMPErrString();
    Warnings shown;
    traces.clear();
    const DebugHandler old = InstallDebugHandler(Trace);
    DebugON();
    const Outcome carried = Krig(dir, utm, inUtm, setup);
    DebugRESTORE();
    InstallDebugHandler(old);
    ASSERT_EQ(carried.result, 1) << mode << " " << IMPErrString();
    EXPECT_EQ(Count(shown.seen, "Georeferencing unknown"), 0) << mode;
    EXPECT_NE(traces.find("KrigingInit: Layer Projection Units in KRGParams: UTM"), std::string::npos) << traces;
    EXPECT_DOUBLE_EQ(carried.params.range, same.params.range) << mode;
    double worst = 0;
    for (size_t k = 0; k < same.estimate.size(); ++k)
      worst = std::max(worst, static_cast<double>(std::fabs(carried.estimate[k] - same.estimate[k])));
    EXPECT_LT(worst, 1e-4) << mode;
  }
}

TEST(KrigingTest, UnknownSystemWarnsOnceAndUnreachableOneStopsTheRun) {
  // A layer whose system is unknown is read in the channel's: one warning
  // 32 for the run, the same values as a layer in the channel's system.
  TempDir dir;
  const std::vector<Pt> points = RandomPoints(7, 20, Grid());
  const Outcome same = Krig(dir, points);
  ASSERT_EQ(same.result, 1);
  Grid unknown;
  unknown.layerGeosys = "";
  {
    Warnings shown;
    const Outcome o = Krig(dir, points, unknown);
    ASSERT_EQ(o.result, 1) << IMPErrString();
    EXPECT_EQ(Count(shown.seen, "Georeferencing unknown, output raster system used."), 1);
    EXPECT_EQ(o.estimate, same.estimate);
  }
  // A state plane zone that a UTM grid's corners cannot be carried into:
  // error 35 from the scan (tree) or from the first count (fixed blocks
  // without sizes), and the channels stay as they were.
  const Grid far{20, 20, 400000, 5000000, 100, "UTM 11 E000", "SPCS 101 E008"};
  for (int mode : {2, 1}) {
    Warnings shown;
    const Outcome o = Krig(dir, RandomPoints(7, 20, far), far, [&](KRGParams& k) { k.blockMode = mode; });
    EXPECT_EQ(o.result, 0) << mode;
    EXPECT_EQ(o.error, 35) << mode << " " << IMPErrString();
    EXPECT_NE(std::string(IMPErrString()).find("Trouble with coordinate conversion for layer."), std::string::npos)
        << IMPErrString();
    for (float v : o.estimate) ASSERT_EQ(v, 0.0f) << mode;
    for (float v : o.error2) ASSERT_EQ(v, 0.0f) << mode;
  }
}

TEST(KrigingTest, TimesAreTracedOnlyWithDebugOn) {
  const std::vector<Pt> points = RandomPoints(5, 16, Grid());
  for (bool on : {true, false}) {
    TempDir dir;
    traces.clear();
    const DebugHandler old = InstallDebugHandler(Trace);
    if (on) DebugON();
    const Outcome o = Krig(dir, points);
    if (on) DebugRESTORE();
    InstallDebugHandler(old);
    ASSERT_EQ(o.result, 1);
    size_t at = 0;
    for (const char* what : {"Vector scanning time", "Grid interpolation time", "Total processing time"}) {
      // A short run takes well under a minute: the seconds-only form.
      const std::string line = std::string("\n    Kriging: ") + what + ": ";
      const size_t found = traces.find(line, at);
      if (!on) {
        EXPECT_EQ(found, std::string::npos) << what;
        continue;
      }
      ASSERT_NE(found, std::string::npos) << what << " in\n" << traces;
      const std::string rest = traces.substr(found + line.size(), 9);
      EXPECT_EQ(rest.substr(4), " sec\n") << what << ": " << rest;
      EXPECT_GE(std::atof(rest.c_str()), 0.0) << rest;
      at = found;
    }
  }
}

}  // namespace kriging_test
