// The triangulated network of a point layer: nodes from the cell filters
// and the grid's edges, exact heights and planes, extrapolation beyond the
// hull, the edges written to a layer, and the triangulation and linear
// values against scipy's Delaunay and griddata.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/tin.h"
#include "testsupport.h"

namespace tin_test {

namespace {

struct Pt {
  double x, y, z;
};

// A native file whose grid is pixels x lines cells of one map unit from
// (0, lines), with a point layer in the same system.
class PointFile {
 public:
  PointFile(const TempDir& dir, int pixels, int lines) : pixels_(pixels), lines_(lines) {
    IDBRegister();
    fp_ = IDBCreate(dir.file("tin.zyq").c_str(), pixels, lines, 1, 1, 0, 0, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    Geosys2ProjInfo2(&p_, "METRE", 0, lines, 1, -1, 0, 0);
    GDBProjectionIO(fp_, 1, &p_);
    points_ = GDBCreateLayer(fp_, "Points", "", nullptr);
    GDBSetProjectionInfo(points_, &p_);
  }
  ~PointFile() {
    if (fp_) IDBClose(fp_);
  }
  PointFile(const PointFile&) = delete;
  PointFile& operator=(const PointFile&) = delete;
  void Add(const std::vector<Pt>& points) {
    for (const Pt& p : points) {
      const GDBVertex v{p.x, p.y, p.z};
      const int id = GDBCreateShape(points_, -1);
      GDBSetVertices(points_, id, 1, &v);
    }
  }
  // A network over the grid from the layer's vertex z.
  void Build(TINAnalysis& tin, int filter, int insideHull) {
    LayerDef def(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(points_), 0);
    def.SetAttDef(ATTAGGR_Z_COORD, AGGR_NONE, -1, nullptr, GDBField{});
    tin.Initialize(lines_, pixels_, fp2TYRNFile(fp_)->GetGeorefRef(), def, filter, insideHull);
  }
  GDBLayer_t* NewLayer(const char* name) {
    GDBLayer_t* layer = GDBCreateLayer(fp_, name, "", nullptr);
    GDBSetProjectionInfo(layer, &p_);
    return layer;
  }

 private:
  int pixels_, lines_;
  FILE* fp_ = nullptr;
  ProjInfo_t p_{};
  GDBLayer_t* points_ = nullptr;
};

double At(TINAnalysis& tin, int function, double x, double y, int* outside = nullptr) {
  tin.Set(function, 1);
  double v = 0;
  const int r = tin.Evaluate(x, y, v);
  if (outside) *outside = r;
  return v;
}

}  // namespace

TEST(TINAnalysisTest, CellFiltersMakeNodes) {
  // Distinct cells: one node per point whatever the filter.
  for (int filter = 0; filter < 4; ++filter) {
    TempDir dir;
    PointFile f(dir, 10, 10);
    f.Add({{1.5, 8.5, 1}, {5.5, 2.5, 2}, {8.5, 7.5, 3}, {3.5, 4.5, 4}});
    TINAnalysis tin;
    f.Build(tin, filter, 1);
    EXPECT_EQ(tin.NodeCount(), 4) << filter;
  }
  // Two points of one cell with heights 5 and 9, and three lone points.
  struct Case {
    int filter;
    int nodes;
    double x, y, z;  // the shared cell's node
  } cases[] = {{0, 4, 2.5, 8.5, 7}, {1, 4, 2.2, 8.2, 5}, {2, 4, 2.8, 8.8, 9}, {3, 5, 2.2, 8.2, 5}};
  for (const Case& c : cases) {
    TempDir dir;
    PointFile f(dir, 10, 10);
    f.Add({{2.2, 8.2, 5}, {2.8, 8.8, 9}, {8.5, 8.5, 1}, {5.5, 1.5, 1}, {1.5, 1.5, 1}});
    TINAnalysis tin;
    f.Build(tin, c.filter, 1);
    ASSERT_EQ(tin.NodeCount(), c.nodes) << c.filter;
    // The cell in line 1 is made before those of lines 8.
    EXPECT_NEAR(tin.NodeX(0), c.x, 1e-12) << c.filter;
    EXPECT_NEAR(tin.NodeY(0), c.y, 1e-12) << c.filter;
    EXPECT_EQ(tin.NodeZ(0), c.z) << c.filter;
  }
}

TEST(TINAnalysisTest, GridEdgesAndCoincidentPoints) {
  TempDir dir;
  PointFile f(dir, 10, 10);
  // Right of the last column: no node; left of the first: column 0.
  f.Add({{10.5, 5.5, 1}, {-3, 5.5, 2}, {5.5, 5.5, 3}, {5.5, 1.5, 4}, {2.5, 8.5, 5}});
  TINAnalysis tin;
  f.Build(tin, 3, 1);
  ASSERT_EQ(tin.NodeCount(), 4);
  std::set<double> heights;
  for (int k = 0; k < 4; ++k) heights.insert(tin.NodeZ(k));
  EXPECT_EQ(heights, (std::set<double>{2, 3, 4, 5}));

  // Every point of a cell as a node: two shapes on one place give one
  // node with the first one's height, and the network still holds.
  TempDir dir2;
  PointFile g(dir2, 10, 10);
  g.Add({{5.5, 5.5, 7}, {5.5, 5.5, 1}, {1.5, 1.5, 0}, {8.5, 1.5, 0}, {5.5, 8.5, 0}});
  TINAnalysis all;
  g.Build(all, 3, 1);
  ASSERT_EQ(all.NodeCount(), 4);
  EXPECT_EQ(At(all, 1, 5.5, 5.5), 7);
}

TEST(TINAnalysisTest, PlanesAndNodesAreExact) {
  TempDir dir;
  PointFile f(dir, 20, 20);
  const double a = 0.75, b = -1.25, c = 40;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(2, 18);
  std::vector<Pt> points;
  for (int k = 0; k < 60; ++k) {
    const double x = std::round(u(rng) * 64) / 64, y = std::round(u(rng) * 64) / 64;
    points.push_back({x, y, a * x + b * y + c});
  }
  f.Add(points);
  TINAnalysis tin;
  f.Build(tin, 3, 1);
  ASSERT_GE(tin.NodeCount(), 50);
  for (int k = 0; k < tin.NodeCount(); ++k) EXPECT_EQ(At(tin, 1, tin.NodeX(k), tin.NodeY(k)), tin.NodeZ(k)) << k;
  // Inside the hull: the box of the middle holds no hull.
  for (double x = 8; x <= 12; x += 0.37)
    for (double y = 8; y <= 12; y += 0.41) {
      int outside = -1;
      EXPECT_NEAR(At(tin, 1, x, y, &outside), a * x + b * y + c, 1e-9);
      EXPECT_EQ(outside, 0);
      EXPECT_NEAR(At(tin, 5, x, y), a, 1e-9);
      EXPECT_NEAR(At(tin, 6, x, y), b, 1e-9);
      EXPECT_NEAR(At(tin, 2, x, y), 100 * std::sqrt(a * a + b * b), 1e-7);
    }
}

TEST(TINAnalysisTest, CubicSurfaceHoldsPlanesNodesAndASmoothJoin) {
  auto cubic = [](TINAnalysis& tin, int function, double x, double y, int* outside = nullptr) {
    tin.Set(function, 0);
    double v = 0;
    const int r = tin.Evaluate(x, y, v);
    if (outside) *outside = r;
    return v;
  };
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(2, 18);
  std::vector<Pt> plane, bowl;
  const double a = 0.75, b = -1.25, c = 40;
  for (int k = 0; k < 80; ++k) {
    const double x = std::round(u(rng) * 64) / 64, y = std::round(u(rng) * 64) / 64;
    plane.push_back({x, y, a * x + b * y + c});
    bowl.push_back({x, y, 0.05 * ((x - 10) * (x - 10) + (y - 10) * (y - 10))});
  }
  // A plane: the estimated gradients are the plane's, and so is the cubic
  // surface with its derivatives, inside the hull and beyond it.
  {
    TempDir dir;
    PointFile f(dir, 20, 20);
    f.Add(plane);
    TINAnalysis tin;
    f.Build(tin, 3, 1);
    for (int k = 0; k < tin.NodeCount(); ++k)
      EXPECT_NEAR(cubic(tin, 1, tin.NodeX(k), tin.NodeY(k)), tin.NodeZ(k), 1e-9) << k;
    for (double x = 6; x <= 14; x += 0.37)
      for (double y = 6; y <= 14; y += 0.41) {
        int outside = -1;
        EXPECT_NEAR(cubic(tin, 1, x, y, &outside), a * x + b * y + c, 1e-8);
        EXPECT_EQ(outside, 0);
        EXPECT_NEAR(cubic(tin, 5, x, y), a, 1e-8);
        EXPECT_NEAR(cubic(tin, 6, x, y), b, 1e-8);
      }
    int outside = 0;
    EXPECT_NEAR(cubic(tin, 1, 0.5, 10, &outside), a * 0.5 + b * 10 + c, 1e-8);
    EXPECT_EQ(outside, 1);
  }
  // A bowl: the cubic surface passes its nodes, comes closer to the bowl
  // than the flat triangles do, and its slope is continuous: no jump
  // where two triangles meet, seen as a steady change along a line.
  TempDir dir;
  PointFile f(dir, 20, 20);
  f.Add(bowl);
  TINAnalysis tin;
  f.Build(tin, 3, 1);
  for (int k = 0; k < tin.NodeCount(); ++k)
    EXPECT_NEAR(cubic(tin, 1, tin.NodeX(k), tin.NodeY(k)), tin.NodeZ(k), 1e-9) << k;
  double cubicError = 0, linearError = 0;
  int n = 0;
  for (double x = 7; x <= 13; x += 0.29)
    for (double y = 7; y <= 13; y += 0.31) {
      const double truth = 0.05 * ((x - 10) * (x - 10) + (y - 10) * (y - 10));
      cubicError += std::fabs(cubic(tin, 1, x, y) - truth);
      linearError += std::fabs(At(tin, 1, x, y) - truth);
      ++n;
    }
  EXPECT_LT(cubicError, 0.8 * linearError);
  // Rough heights: the slope of the cubic surface changes steadily along
  // a line across many triangles, where the flat triangles' slope jumps.
  std::uniform_real_distribution<double> height(0, 10);
  std::vector<Pt> rough;
  for (const Pt& p : bowl) rough.push_back({p.x, p.y, height(rng)});
  TempDir dir2;
  PointFile g(dir2, 20, 20);
  g.Add(rough);
  TINAnalysis hills;
  g.Build(hills, 3, 1);
  const double h = 1e-4;
  double worstCubic = 0, worstLinear = 0;
  for (double x = 7; x <= 13; x += h) {
    const double y = 9.3 + 0.1 * x;
    for (int function : {5, 6}) {
      worstCubic = std::max(worstCubic, std::fabs(cubic(hills, function, x + h, y) - cubic(hills, function, x, y)));
      worstLinear = std::max(worstLinear, std::fabs(At(hills, function, x + h, y) - At(hills, function, x, y)));
    }
  }
  EXPECT_GT(worstLinear, 0.5);
  EXPECT_LT(worstCubic, 0.02);
}

TEST(TINAnalysisTest, OutsideTheHullValuesRunPerpendicularToTheNearestEdge) {
  TempDir dir;
  PointFile f(dir, 20, 20);
  // A square whose south edge runs from (5,5) to (15,5).
  f.Add({{5, 5, 0}, {15, 5, 10}, {15, 15, 30}, {5, 15, 20}, {10, 10, 15}});
  TINAnalysis tin;
  f.Build(tin, 0, 0);
  for (double x : {6.0, 9.0, 13.5}) {
    int outside = 0;
    const double below1 = At(tin, 1, x, 4, &outside);
    EXPECT_EQ(outside, 1);
    const double below2 = At(tin, 1, x, 0.5, &outside);
    EXPECT_EQ(outside, 1);
    // Along the south edge the height runs from 0 to 10.
    EXPECT_NEAR(below1, x - 5, 1e-9);
    EXPECT_NEAR(below2, x - 5, 1e-9);
  }
  // Beyond a corner: the corner's height.
  EXPECT_NEAR(At(tin, 1, 2, 2), 0, 1e-9);
}

TEST(TINAnalysisTest, SurfaceFunctions) {
  struct Case {
    double zx, zy, aspect;
  } cases[] = {{0, -1, 0}, {-1, 0, 90}, {0, 0, 360}, {0, 1, 180}};
  for (const Case& c : cases) EXPECT_NEAR(aspectf(c.zx, c.zy), c.aspect, 1e-9) << c.zx << " " << c.zy;
  EXPECT_DOUBLE_EQ(slopef(1, 0), 100);
  EXPECT_NEAR(std::atan(slopef(1, 0) * 0.01) * 57.29577951308232, 45, 1e-12);
  EXPECT_NEAR(anglef(0, 0, 0.5, 1), 0.5 * 57.29577951308232, 1e-12);
}

TEST(TINAnalysisTest, EdgesWrittenToALayer) {
  TempDir dir;
  PointFile f(dir, 20, 20);
  f.Add({{5, 5, 1}, {15, 5, 2}, {15, 15, 3}, {5, 15, 4}, {10, 11, 5}});
  TINAnalysis tin;
  f.Build(tin, 0, 1);
  GDBLayer_t* arcs = f.NewLayer("TINLines");
  tin.SaveTin(arcs);
  // Four hull edges and four spokes to the middle node.
  ASSERT_EQ(GDBGetNumShapes(arcs), 8);
  for (int id = GDBGetFirst(arcs); id >= 0; id = GDBGetNext(arcs, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs, id, &count);
    ASSERT_EQ(count, 2);
    EXPECT_NE(v[0].z, v[1].z);
  }
}

TEST(TINAnalysisTest, CollinearLeadingNodesThenOffTheLine) {
  // Five nodes on one line, then one on either side: the fan over the
  // ordered line, whichever side comes first.
  for (double first : {8.0, 2.0}) {
    TempDir dir;
    PointFile f(dir, 10, 10);
    std::vector<Pt> points;
    for (double x : {3.5, 0.5, 4.5, 1.5, 2.5}) points.push_back({x, 5.5, x + 5.5});
    points.push_back({2.7, first, 2.7 + first});
    points.push_back({2.7, 10 - first, 12.7 - first});
    f.Add(points);
    TINAnalysis tin;
    f.Build(tin, 0, 1);
    ASSERT_EQ(tin.NodeCount(), 7);
    GDBLayer_t* arcs = f.NewLayer("TINLines");
    tin.SaveTin(arcs);
    // 3n - 3 - h edges with four hull nodes.
    EXPECT_EQ(GDBGetNumShapes(arcs), 14) << first;
    for (double x : {1.8, 2.2, 3.3})
      for (double y : {4.6, 5.2, 6.4}) EXPECT_NEAR(At(tin, 1, x, y), x + y, 1e-9) << first << " " << x << " " << y;
  }
}

TEST(TINAnalysisTest, MatchesScipyDelaunayAndGriddata) {
  if (std::system("/usr/bin/python3 -c 'import scipy.spatial, scipy.interpolate' 2>/dev/null") != 0)
    GTEST_SKIP() << "scipy is not installed for /usr/bin/python3";
  TempDir dir;
  PointFile f(dir, 100, 100);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 100);
  std::vector<Pt> points;
  for (int k = 0; k < 400; ++k) points.push_back({u(rng), u(rng), u(rng) / 3});
  f.Add(points);
  TINAnalysis tin;
  f.Build(tin, 3, 1);
  const int n = tin.NodeCount();
  ASSERT_EQ(n, 400);
  GDBLayer_t* arcs = f.NewLayer("TINLines");
  tin.SaveTin(arcs);
  std::map<std::pair<double, double>, int> index;
  {
    std::ofstream out(dir.file("nodes.txt"));
    out.precision(17);
    for (int k = 0; k < n; ++k) {
      out << tin.NodeX(k) << " " << tin.NodeY(k) << " " << tin.NodeZ(k) << "\n";
      index[{tin.NodeX(k), tin.NodeY(k)}] = k;
    }
  }
  std::set<std::pair<int, int>> mine;
  for (int id = GDBGetFirst(arcs); id >= 0; id = GDBGetNext(arcs, id)) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs, id, &count);
    const int p = index.at({v[0].x, v[0].y}), q = index.at({v[1].x, v[1].y});
    mine.insert({std::min(p, q), std::max(p, q)});
  }
  std::vector<std::pair<double, double>> queries;
  for (int k = 0; k < 300; ++k) queries.push_back({u(rng), u(rng)});
  {
    std::ofstream out(dir.file("queries.txt"));
    out.precision(17);
    for (auto& q : queries) out << q.first << " " << q.second << "\n";
  }
  const std::string script =
      "import numpy as np\n"
      "from scipy.spatial import Delaunay\n"
      "from scipy.interpolate import griddata\n"
      "n = np.loadtxt('" +
      dir.file("nodes.txt") +
      "')\n"
      "q = np.loadtxt('" +
      dir.file("queries.txt") +
      "')\n"
      "t = Delaunay(n[:, :2])\n"
      "e = set()\n"
      "for s in t.simplices:\n"
      "  for i in range(3):\n"
      "    a, b = sorted((int(s[i]), int(s[(i + 1) % 3])))\n"
      "    e.add((a, b))\n"
      "print(len(e))\n"
      "for a, b in sorted(e): print(a, b)\n"
      "v = griddata(n[:, :2], n[:, 2], q, method='linear')\n"
      "for x in v: print(repr(float(x)))\n";
  WriteFile(dir.file("oracle.py"), script);
  std::istringstream in(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("oracle.py"))));
  size_t edges = 0;
  in >> edges;
  std::set<std::pair<int, int>> theirs;
  for (size_t k = 0; k < edges; ++k) {
    int a = 0, b = 0;
    in >> a >> b;
    theirs.insert({a, b});
  }
  EXPECT_EQ(mine, theirs);
  for (auto& q : queries) {
    std::string text;
    in >> text;
    const double expected = std::stod(text);
    int outside = 0;
    const double got = At(tin, 1, q.first, q.second, &outside);
    if (std::isnan(expected)) {
      EXPECT_EQ(outside, 1) << q.first << " " << q.second;
    } else {
      EXPECT_EQ(outside, 0) << q.first << " " << q.second;
      EXPECT_NEAR(got, expected, 1e-9) << q.first << " " << q.second;
    }
  }
}

}  // namespace tin_test
