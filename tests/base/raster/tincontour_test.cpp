// The network's surface as a raster overlay: a plane reproduced in the
// output channel, pixels outside the hull holding the back value that is
// also the channel's no-data value (read back from the reopened file),
// extrapolation without it, and the edges written to the arc segment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/tincontour.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace tincontour_test {

namespace {

// 20 x 20 pixels of one map unit from (0, 20), one 32-bit real channel,
// and the corners of a plane's square from (4, 4) to (16, 16).
struct Fixture {
  explicit Fixture(const TempDir& dir) : name(dir.file("tin.zyq")) {
    IDBRegister();
    fp = IDBCreate(name.c_str(), 20, 20, 0, 0, 0, 1, "BAND");
    EXPECT_NE(fp, nullptr) << IMPErrString();
    Geosys2ProjInfo2(&p, "METRE", 0, 20, 1, -1, 0, 0);
    GDBProjectionIO(fp, 1, &p);
    points = GDBCreateLayer(fp, "Points", "", nullptr);
    GDBSetProjectionInfo(points, &p);
    for (double x : {4.0, 10.0, 16.0})
      for (double y : {4.0, 10.0, 16.0}) {
        const GDBVertex v{x, y, Plane(x, y)};
        GDBSetVertices(points, GDBCreateShape(points, -1), 1, &v);
      }
  }
  ~Fixture() {
    if (fp) IDBClose(fp);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;
  static double Plane(double x, double y) { return 2 * x - 0.5 * y + 3; }
  int Run(int insideHull, float back, int arcs = -1) {
    LayerDef def(fp, LAYERDEF_VECTOR, GDBLayer2Segment(points), 0);
    def.SetAttDef("(z-coord)");
    TinContour op;
    op.SetOutput(fp, LAYERDEF_IMAGE, 1);
    if (arcs >= 0) op.SetOutArcFile(fp, LAYERDEF_VECTOR, arcs);
    op.SetParameters(def, 3, 1, 1, insideHull, back);
    return op.Run();
  }
  std::string name;
  FILE* fp = nullptr;
  ProjInfo_t p{};
  GDBLayer_t* points = nullptr;
};

}  // namespace

TEST(TinContourTest, PlaneInsideTheHullAndBackValueOutside) {
  TempDir dir;
  Fixture f(dir);
  ASSERT_EQ(f.Run(1, -9999.0f), 1) << IMPErrString();
  IDBClose(f.fp);
  f.fp = nullptr;
  // Read back from the file as it was left on disk.
  FILE* fp = GDBOpen(f.name.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  const char* noData = GDBFetchMetaDataEntry(fp, LAYERDEF_IMAGE, 1, "NO_DATA_VALUE");
  ASSERT_NE(noData, nullptr);
  EXPECT_EQ(std::stod(noData), -9999.0);
  std::vector<float> values(400);
  int channel = 1;
  GDBRealChanIO(fp, 0, 0, 0, 20, 20, values.data(), 20, 20, 1, &channel);
  GDBClose(fp);
  for (int row = 0; row < 20; ++row)
    for (int col = 0; col < 20; ++col) {
      const double v = values[static_cast<size_t>(row * 20 + col)];
      const double x = col + 0.5, y = 20 - row - 0.5;
      const bool inside = x > 4 && x < 16 && y > 4 && y < 16;
      if (inside)
        EXPECT_NEAR(v, Fixture::Plane(x, y), 1e-4) << row << " " << col;
      else
        EXPECT_EQ(v, -9999.0) << row << " " << col;
    }
}

TEST(TinContourTest, ExtrapolatesOutsideAndWritesEdges) {
  TempDir dir;
  Fixture f(dir);
  GDBLayer_t* arcs = GDBCreateLayer(f.fp, "TINLines", "Tin Lines", nullptr);
  GDBSetProjectionInfo(arcs, &f.p);
  ASSERT_EQ(f.Run(0, -1.0f, GDBLayer2Segment(arcs)), 1) << IMPErrString();
  std::vector<float> v(400);
  int channel = 1;
  GDBRealChanIO(f.fp, 0, 0, 0, 20, 20, v.data(), 20, 20, 1, &channel);
  // West of the hull, level with a hull edge: that edge's height along
  // the perpendicular.
  EXPECT_NEAR(v[static_cast<size_t>(10 * 20 + 0)], Fixture::Plane(4, 9.5), 1e-4);
  EXPECT_NEAR(v[static_cast<size_t>(10 * 20 + 10)], Fixture::Plane(10.5, 9.5), 1e-4);
  // A 3 x 3 grid of nodes: 8 hull edges, 4 inner ones and 4 diagonals.
  EXPECT_EQ(GDBGetNumShapes(arcs), 16);
}

}  // namespace tincontour_test
