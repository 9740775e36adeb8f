// The point query: which points are stored on the grid, the radius they must lie strictly within, the order of
// equal distances, the window and ring searches, and the points kept by falling attribute value.
#include "base/raster/pointquery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace pointquery_test {

namespace {

// A 10 by 10 grid from (0, 10) down to (10, 0), one unit a cell, with a
// point layer whose field VALUE holds the given values.
class Grid {
 public:
  explicit Grid(const TempDir& dir) {
    IDBRegister();
    fp = IDBCreate(dir.file("grid.zyq").c_str(), 10, 10, 1, 0, 0, 0, "BAND");
    EXPECT_NE(fp, nullptr) << IMPErrString();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 0, 10, 1.0, -1.0, 0, 0);
    GDBProjectionIO(fp, 1, &p);
    layer = GDBCreateLayer(fp, "Points", "", nullptr);
    GDBSetProjectionInfo(layer, &p);
    GDBAddField(layer, "VALUE", GDB_FIELD_DOUBLE, nullptr);
  }
  ~Grid() { IDBClose(fp); }
  void Add(std::vector<GDBVertex> vertices, double value) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(vertices.size()), vertices.data());
    GDBField f;
    f.d = value;
    GDBSetFieldValue(layer, id, 0, f);
  }
  TYRNGeoref* Georef() const {
    return dynamic_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(LAYERDEF_IMAGE, 1))->GetFileGeorefRef();
  }
  LayerDef Def() const {
    LayerDef def(fp, LAYERDEF_VECTOR, GDBLayer2Segment(layer), 0);
    def.SetAttDef(0, AGGR_NONE, -1, "VALUE", GDBField{});
    return def;
  }
  FILE* fp = nullptr;
  GDBLayer_t* layer = nullptr;
};

// The values of the results in order, as far as GetNext lets them be read.
std::vector<float> Values(PointQuery& query) {
  std::vector<float> out;
  for (int more = query.GetBegin(); more; more = query.GetNext()) out.push_back(query.GetAttribute(0));
  return out;
}

}  // namespace

TEST(PointQueryTest, OnlySingleVerticesOnTheGridAreStored) {
  TempDir dir;
  Grid grid(dir);
  grid.Add({{-0.5, 9.5, 0}}, 1);        // pixel -0.5 truncates to column 0
  grid.Add({{-1.5, 9.5, 0}}, 2);        // off the grid
  grid.Add({{3, 3, 0}, {4, 4, 0}}, 3);  // not a point
  grid.Add({{9.9, 0.1, 0}}, 4);         // the last cell
  PointQuery query;
  query.Initialize(10, 10, grid.Georef(), grid.Def());
  EXPECT_EQ(query.GetPointCount(), 2);
  // A count above the number of points gives that number.
  EXPECT_EQ(query.Find(0, 0, 5), 2);
  EXPECT_EQ(Values(query), (std::vector<float>{1, 4}));
}

TEST(PointQueryTest, APointOnTheRadiusIsNotFound) {
  TempDir dir;
  Grid grid(dir);
  // About the centre (5.5, 4.5) of row 5, column 5: one point on the
  // radius 2, one just inside it, two at distance 1, found row by row
  // and column by column.
  grid.Add({{7.5, 4.5, 0}}, 1);
  grid.Add({{5.5, 6.4, 0}}, 2);
  grid.Add({{6.5, 4.5, 0}}, 3);
  grid.Add({{4.5, 4.5, 0}}, 4);
  PointQuery query;
  query.SetDistance(2.0f);
  query.Initialize(10, 10, grid.Georef(), grid.Def());
  ASSERT_EQ(query.GetPointCount(), 4);

  EXPECT_EQ(query.Find(5, 5, 2.0f), 3);
  EXPECT_EQ(Values(query), (std::vector<float>{4, 3, 2}));
  // The window of a query away from column 0 is its own.
  EXPECT_EQ(query.Find(5, 7, 2.0f), 2);
  EXPECT_EQ(Values(query), (std::vector<float>{1, 3}));

  // The ring search asked row by row from column 0 finds the same, and
  // reads no more than the count asked for.
  std::vector<float> found, limited;
  for (int row = 0; row < 10; ++row)
    for (int column = 0; column < 10; ++column) {
      const int n = query.Find(row, column, 2, 2.0f);
      if (row == 5 && column == 5) {
        EXPECT_EQ(n, 3);
        limited = Values(query);
      }
      if (row == 0 && column == 0) EXPECT_EQ(n, 0);
    }
  EXPECT_EQ(limited, (std::vector<float>{4, 3}));
}

TEST(PointQueryTest, PointsAreKeptByFallingValueAndTheBestRatioIsFound) {
  TempDir dir;
  Grid grid(dir);
  grid.Add({{0.5, 9.5, 0}}, 1);  // at the centre of row 0, column 0
  grid.Add({{3.5, 9.5, 0}}, 9);  // three away
  grid.Add({{1.5, 9.5, 0}}, 2);  // one away
  PointQuery query;
  query.SetAttribute(0);
  query.Initialize(10, 10, grid.Georef(), grid.Def());
  // Stored from the largest value down.
  ASSERT_EQ(query.Find(4, 9, 3), 3);
  ASSERT_EQ(query.GetBegin(), 1);
  query.Find(0, 3, 3);
  ASSERT_EQ(query.GotoMaxValue(), 1);
  // 9 / 0 beats 2 / 2 and 1 / 3.
  EXPECT_FLOAT_EQ(query.GetAttribute(0), 9);
  query.Find(0, 1, 3);
  ASSERT_EQ(query.GotoMaxValue(), 1);
  // 2 at 0 is the best of 2 / 0, 1 / 1 and 9 / 2.
  EXPECT_FLOAT_EQ(query.GetAttribute(0), 2);
  PointQuery unsorted;
  unsorted.Initialize(10, 10, grid.Georef(), grid.Def());
  unsorted.Find(0, 0, 3);
  EXPECT_EQ(unsorted.GotoMaxValue(), 0);
}

}  // namespace pointquery_test
