// The point overlays' edges: the output type following the number of
// points, a point under the pixel centre winning whatever the others
// weigh, unweighted statistics, a lone neighbour's density and the weights
// of the potential-mapping surface at the decay rates that matter.
#include "base/raster/pointmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace pointmodel_test {

namespace {

struct Point {
  double x, y, v;
};

// A 10 x 10 grid of one-metre pixels from (0, 10) with one channel of the
// type, and the points with their field "V".
class Fixture {
 public:
  Fixture(const TempDir& dir, int type, const std::vector<Point>& points) {
    IDBRegister();
    fp = GDBCreate(3, dir.file("grid.zyq").c_str(), 10, 10, 1, type, "BAND");
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 0, 10, 1, -1, 0, 0);
    GDBProjectionIO(fp, 1, &p);
    layer = GDBCreateLayer(fp, "Points", "", nullptr);
    GDBSetProjectionInfo(layer, &p);
    GDBAddField(layer, "V", GDB_FIELD_DOUBLE, nullptr);
    for (const Point& q : points) {
      const int id = GDBCreateShape(layer, -1);
      const GDBVertex v{q.x, q.y, 0};
      GDBSetVertices(layer, id, 1, &v);
      GDBField f;
      f.d = q.v;
      GDBSetFieldValue(layer, id, 0, f);
    }
  }
  ~Fixture() { IDBClose(fp); }
  LayerDef Def(bool withValue) const {
    LayerDef def(fp, LAYERDEF_VECTOR, GDBLayer2Segment(layer), 0);
    if (withValue) def.SetAttDef("V");
    return def;
  }
  // Runs the operation into the channel; its pixels, row by row.
  std::vector<float> Run(LayerOverlay& op) {
    op.SetOutput(fp, LAYERDEF_IMAGE, 1);
    EXPECT_EQ(op.Run(), 1);
    std::vector<float> v(100);
    int channel = 1;
    for (int y = 0; y < 10; ++y) GDBRealChanIO(fp, 0, 0, y, 10, 1, v.data() + y * 10, 10, 1, 1, &channel);
    return v;
  }
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
};

}  // namespace

TEST(PointModelTest, InfluenceTypeFollowsThePointCountAndACentredPointWins) {
  for (auto [count, type] : {std::pair<int, int>{254, 1}, {255, 3}}) {
    TempDir dir;
    std::vector<Point> points;
    for (int k = 0; k < count; ++k) points.push_back({0.05 + (k % 100) * 0.09, 0.5 + (k / 100) * 0.25, 1});
    Fixture f(dir, 1, points);
    LayerDef def = f.Def(true);
    AreasOfInfluence op;
    op.SetParameters(def, 2, 0);
    EXPECT_EQ(op.OutputLayerSubType(), type) << count;
  }
  TempDir dir;
  // Point 0 sits on the centre of pixel (2, 2); point 1 one pixel east
  // weighs a thousand times more.
  Fixture f(dir, 1, {{2.5, 7.5, 1}, {3.5, 7.5, 1000}});
  LayerDef def = f.Def(true);
  AreasOfInfluence op;
  op.SetParameters(def, 2, 0);
  const std::vector<float> v = f.Run(op);
  EXPECT_EQ(v[2 * 10 + 2], 0.0f);
  EXPECT_EQ(v[2 * 10 + 1], 1.0f);
  EXPECT_EQ(v[2 * 10 + 3], 1.0f);
}

TEST(PointModelTest, StatisticsOfPointsWithoutValuesCountEachAsOne) {
  // Three points within 1.5 of pixel (5, 5) and one alone near (1, 1).
  const std::vector<Point> points = {{5.5, 4.0, 7}, {6.5, 4.5, 3}, {4.6, 4.5, 9}, {1.5, 8.5, 2}};
  struct Case {
    int function;
    float three;  // pixel (5, 5)
    float one;    // pixel (1, 1)
  };
  for (const Case& c :
       {Case{8, 3, 1}, Case{9, 0, 0}, Case{10, 0, -9}, Case{11, 0, -9}, Case{12, 0, -9}, Case{13, 0, -9}}) {
    TempDir dir;
    Fixture f(dir, 4, points);
    LayerDef def = f.Def(false);
    PotentialMappingStatistics op;
    op.SetParameters(def, c.function, 1.5, 100, -9);
    const std::vector<float> v = f.Run(op);
    EXPECT_EQ(v[5 * 10 + 5], c.three) << c.function;
    EXPECT_EQ(v[1 * 10 + 1], c.one) << c.function;
    // Nothing within the radius: the background.
    EXPECT_EQ(v[9 * 10 + 0], -9.0f) << c.function;
  }
}

TEST(PointModelTest, ALoneNeighbourGivesTheCountOverTheCircle) {
  TempDir dir;
  Fixture f(dir, 4, {{5.5, 4.0, 7}});
  LayerDef def = f.Def(false);
  PointDensity op;
  op.SetParameters(def, 100, 2, "Square Kilometers");
  const std::vector<float> v = f.Run(op);
  // Pixels (5, 5) and (5, 6) are each 0.5 from the point.
  EXPECT_FLOAT_EQ(v[5 * 10 + 5], static_cast<float>(1 / (M_PI * 4 * 1e-6)));
  EXPECT_FLOAT_EQ(v[6 * 10 + 5], static_cast<float>(1 / (M_PI * 4 * 1e-6)));
  EXPECT_EQ(v[0], -100000000.0f);
}

TEST(PointModelTest, SurfaceWeightsAtTheDecayRatesThatMatter) {
  const std::vector<Point> points = {{4.2, 5.1, 10}, {6.3, 4.4, 20}, {5.1, 2.9, 40}};
  auto surface = [&](double decay, int function, double inner = 0.5) {
    TempDir dir;
    Fixture f(dir, 4, points);
    LayerDef def = f.Def(true);
    PotentialMappingSurface op;
    op.SetParameters(&def, function, -1, 100, decay, inner, 3, 30, 200);
    return f.Run(op);
  };
  // Pixel (5, 5) is centred on (5.5, 4.5): distances 1.43, 0.8 and 1.68.
  const double d[] = {std::hypot(1.3, 0.6), std::hypot(0.8, 0.1), std::hypot(0.4, 1.6)};
  const double value[] = {10, 20, 40};
  auto average = [&](auto weight) {
    double w = 0, s = 0;
    for (int k = 0; k < 3; ++k) {
      w += weight(d[k]);
      s += weight(d[k]) * value[k];
    }
    return s / w;
  };
  // From 1.0 up every neighbour within the outer radius weighs 1.
  EXPECT_NEAR(surface(1.0, 1)[55], average([](double) { return 1.0; }), 1e-4);
  // At 0.5 the weight falls linearly beyond the inner radius.
  EXPECT_NEAR(surface(0.5, 1)[55], average([](double x) { return x <= 0.5 ? 1 : (0.5 - x + 3) / 3; }), 1e-4);
  // Rates m and 1 - m weigh alike.
  const std::vector<float> low = surface(0.3, 1), high = surface(0.7, 1);
  for (size_t k = 0; k < low.size(); ++k) EXPECT_EQ(low[k], high[k]) << k;
  // A neighbour within the inner radius weighs 1 and adds no slope: with
  // every point inside it the surface is flat, the incidence angle the
  // zenith, and the aspect, which has none, the background (a channel
  // cannot hold the infinity that would say so, and 0 would read north).
  EXPECT_NEAR(surface(0.5, 1, 3)[55], 70.0 / 3, 1e-4);
  EXPECT_EQ(surface(0.5, 2, 3)[55], 0.0f);
  EXPECT_EQ(surface(0.5, 4, 3)[55], -1.0f);
  EXPECT_NEAR(surface(0.5, 7, 3)[55], 30, 1e-4);
}

}  // namespace pointmodel_test
