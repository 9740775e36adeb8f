// Ordinary kriging: the defaults, the variogram models, the 65th layer, a
// duplicate point ignored, many points at one place, no values, and every
// pixel against numpy's solution of the same ordinary kriging system.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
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

int lastError = 0;

// Krigs the points into a fresh 20 x 20 channel of one map unit from
// (0, 20); the pixels, row by row.
std::vector<float> Krig(const TempDir& dir, const std::vector<Pt>& points, int* result, double range = -1) {
  static int runs = 0;
  IDBRegister();
  FILE* fp = IDBCreate(dir.file("k" + std::to_string(++runs) + ".zyq").c_str(), 20, 20, 0, 0, 0, 2, "BAND");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 0, 20, 1, -1, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Points", "", nullptr);
  GDBSetProjectionInfo(layer, &p);
  for (const Pt& q : points) {
    const GDBVertex v{q.x, q.y, q.z};
    GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &v);
  }
  KRGParams k;
  InitKrigingOptions(&k);
  KRGAddLayer(&k, layer, -1);
  k.outFile = fp;
  k.varChannel = 2;
  k.range = range;
  *result = 0;
  // The error of a run without values unwinds to the caller's trap.
  if (!IMPTrap([&] { *result = PointKriging(&k); })) lastError = IMPErrno();
  std::vector<float> out(400);
  int channel = 1;
  GDBRealChanIO(fp, 0, 0, 0, 20, 20, out.data(), 20, 20, 1, &channel);
  IDBClose(fp);
  return out;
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
  EXPECT_EQ(KrigingVariogram(4, 1, 1, 10, 5), 0);
  for (int k = 0; k < KRG_MAX_LAYERS; ++k) EXPECT_EQ(KRGAddLayer(&p, nullptr, -1), k + 1);
  EXPECT_EQ(IMPTrap([&] { KRGAddLayer(&p, nullptr, -1); }), 0);
  EXPECT_NE(std::string(IMPErrString()).find("MAX = 64"), std::string::npos) << IMPErrString();
  EXPECT_EQ(p.layerCount, KRG_MAX_LAYERS);
}

TEST(KrigingTest, MatchesNumpyOrdinaryKriging) {
  if (std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0)
    GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
  TempDir dir;
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(0.5, 19.5);
  std::vector<Pt> points;
  for (int k = 0; k < 12; ++k) points.push_back({u(rng), u(rng), 10 + u(rng)});
  int result = 0;
  const std::vector<float> out = Krig(dir, points, &result);
  ASSERT_EQ(result, 1) << IMPErrString();
  // A duplicate of a point with another value changes nothing (the range
  // given, as the extra node would change the default's spacing).
  std::vector<Pt> doubled = points;
  doubled.push_back({points[3].x, points[3].y, 99});
  const std::vector<float> again = Krig(dir, doubled, &result, 8 * std::sqrt(400.0 / 12));
  ASSERT_EQ(result, 1);
  for (size_t k = 0; k < out.size(); ++k) EXPECT_NEAR(again[k], out[k], 1e-4) << k;
  // Twelve points fit in every system: each block's system is that of all
  // points, which numpy solves once.
  std::ostringstream script;
  script.precision(17);
  script << "import numpy as np\np = np.array([";
  for (const Pt& q : points) script << "[" << q.x << "," << q.y << "," << q.z << "],";
  script << "])\n"
            "a = 8 * np.sqrt(20 * 20 / len(p))\n"
            "def g(h): return np.where(h >= a, 1.0, 1.5 * h / a - 0.5 * (h / a) ** 3)\n"
            "n = len(p)\n"
            "M = np.zeros((n + 1, n + 1)); M[:n, n] = 1; M[n, :n] = 1\n"
            "M[:n, :n] = g(np.hypot(p[:, None, 0] - p[None, :, 0], p[:, None, 1] - p[None, :, 1]))\n"
            "np.fill_diagonal(M[:n, :n], 0)\n"
            "for r in range(20):\n"
            "  for c in range(20):\n"
            "    x, y = c + 0.5, 20 - r - 0.5\n"
            "    b = np.append(g(np.hypot(x - p[:, 0], y - p[:, 1])), 1.0)\n"
            "    w = np.linalg.solve(M, b)\n"
            "    print(repr(float(w[:n] @ p[:, 2])))\n";
  WriteFile(dir.file("oracle.py"), script.str());
  std::istringstream in(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("oracle.py"))));
  for (size_t k = 0; k < out.size(); ++k) {
    double expected = 0;
    in >> expected;
    ASSERT_TRUE(in) << k;
    EXPECT_NEAR(out[k], expected, 1e-5 * std::fabs(expected)) << k;
  }
}

TEST(KrigingTest, ManyPointsAtOnePlaceAndNoPoints) {
  // More points at one place than a block holds: the tree stops splitting
  // and the run ends, the place taking the first point's value.
  {
    TempDir dir;
    std::vector<Pt> points(9, Pt{10.5, 9.5, 40});
    points.push_back({2.5, 2.5, 10});
    points.push_back({17.5, 17.5, 20});
    points.push_back({2.5, 17.5, 30});
    int result = 0;
    const std::vector<float> out = Krig(dir, points, &result);
    ASSERT_EQ(result, 1);
    EXPECT_NEAR(out[10 * 20 + 10], 40, 1e-4);
  }
  TempDir dir;
  int result = -1;
  lastError = 0;
  Krig(dir, {}, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(lastError, 70);
}

}  // namespace kriging_test
