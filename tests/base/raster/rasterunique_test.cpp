// Raster regions with values of their own: two regions of one value
// beside a larger value, no-data regions left alone, corner neighbours by
// the diagonal flag, copied source attributes and areas, and a skipped
// output no-data value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/rasterunique.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace rasterunique_test {

namespace {

struct Row {
  int value;
  double area;
  std::string name;
  bool operator==(const Row& o) const { return value == o.value && area == o.area && name == o.name; }
};

// The input in channel 1 (8-bit) of width x height, the output in channel
// 2 (32-bit real); pixels of 2 x 2 map units.
class Regions {
 public:
  Regions(const TempDir& dir, int width, int height, std::vector<float> values) : width_(width), height_(height) {
    IDBRegister();
    fp_ = IDBCreate(dir.file("r.zyq").c_str(), width, height, 1, 0, 0, 1, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 0, 2.0 * height, 2, -2, 0, 0);
    GDBProjectionIO(fp_, 1, &p);
    const int channel = 1;
    GDBRealChanIO(fp_, 1, 0, 0, width, height, values.data(), width, height, 1, &channel);
  }
  ~Regions() { GDBClose(fp_); }
  Regions(const Regions&) = delete;
  Regions& operator=(const Regions&) = delete;
  // A table joined to the input: one record per (value, name).
  void Names(const std::vector<std::pair<int, const char*>>& names) {
    GDBLayer_t* table = GDBRasterCreateJoin(fp_, 1, "Class", "Classes", "");
    const int key = GDBGetFieldIndex(table, "Class");
    const int name = GDBAddField(table, "Name", GDB_FIELD_STRING, nullptr);
    GDBAddField(table, "Area", GDB_FIELD_DOUBLE, nullptr);
    for (auto [value, text] : names) {
      const int id = GDBCreateShape(table, -1);
      GDBField f{};
      f.i = value;
      GDBSetFieldValue(table, id, key, f);
      f.s = const_cast<char*>(text);
      GDBSetFieldValue(table, id, name, f);
    }
  }
  int Run(int diagonal) {
    RasterUnique op;
    op.SetLayer(fp_, LAYERDEF_IMAGE, 1, 0);
    op.SetOutput(fp_, LAYERDEF_IMAGE, 2);
    op.SetDiagonal(diagonal);
    op.SetParameters(1, 1);
    return op.Run();
  }
  // The region points of the input into a new point layer, copying the
  // source attributes or not; null when the run fails.
  GDBLayer_t* Points(int copy) {
    GDBLayer_t* points = GDBCreateLayer(fp_, "Points", "", nullptr);
    RasterPoint op;
    op.SetLayer(fp_, LAYERDEF_IMAGE, 1, 0);
    op.SetOutput(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(points));
    op.SetParameters(copy);
    return op.Run() ? points : nullptr;
  }
  std::vector<float> Output() const {
    std::vector<float> v(static_cast<size_t>(width_) * height_);
    const int channel = 2;
    GDBRealChanIO(fp_, 0, 0, 0, width_, height_, v.data(), width_, height_, 1, &channel);
    return v;
  }
  std::vector<Row> Table() const {
    int key = -2;
    GDBLayer_t* table = GDBRasterGetJoinLayer(fp_, 2, &key);
    std::vector<Row> rows;
    if (!table) return rows;
    EXPECT_EQ(key, GDBGetFieldIndex(table, "PixelValue"));
    const int pv = GDBGetFieldIndex(table, "PixelValue"), area = GDBGetFieldIndex(table, "Area");
    const int name = GDBGetFieldIndex(table, "SourceName");
    EXPECT_LT(GDBGetFieldIndex(table, "SourceArea"), 0);
    for (int id = GDBGetFirst(table); id != -1; id = GDBGetNext(table, id)) {
      // The field's text lasts only until the next read.
      GDBField* f = name >= 0 ? GDBGetFieldValue(table, id, name) : nullptr;
      const std::string text = f && f->s ? f->s : "";
      rows.push_back({static_cast<int>(GDBGetValue(table, id, pv)), GDBGetValue(table, id, area), text});
    }
    return rows;
  }
  FILE* fp() const { return fp_; }

 private:
  int width_, height_;
  FILE* fp_ = nullptr;
};

}  // namespace

TEST(RasterUniqueTest, ASecondRegionOfAValueGoesAboveTheLargest) {
  TempDir dir;
  Regions r(dir, 5, 3, {5, 5, 0, 9, 9, 0, 0, 0, 0, 0, 5, 5, 0, 1, 1});
  GDBSetMetaDataEntry(r.fp(), 2, 1, "NO_DATA_VALUE", "0");
  r.Names({{5, "five"}, {9, "nine"}, {1, "one"}});
  ASSERT_EQ(r.Run(1), 1) << IMPErrString();
  EXPECT_EQ(r.Output(), (std::vector<float>{5, 5, 0, 9, 9, 0, 0, 0, 0, 0, 10, 10, 0, 1, 1}));
  const std::vector<Row> expected = {{5, 8, "five"}, {9, 8, "nine"}, {1, 8, "one"}, {10, 8, "five"}};
  EXPECT_EQ(r.Table(), expected);
}

TEST(RasterUniqueTest, CornersJoinOnlyWithTheDiagonalFlag) {
  for (int diagonal : {1, 0}) {
    TempDir dir;
    Regions r(dir, 2, 2, {4, 0, 0, 4});
    GDBSetMetaDataEntry(r.fp(), 2, 1, "NO_DATA_VALUE", "0");
    ASSERT_EQ(r.Run(diagonal), 1);
    EXPECT_EQ(r.Output(), (diagonal ? std::vector<float>{4, 0, 0, 4} : std::vector<float>{4, 0, 0, 5}));
    EXPECT_EQ(r.Table().size(), diagonal ? 1u : 2u);
  }
}

TEST(RasterUniqueTest, NewValuesStepOverTheOutputNoData) {
  TempDir dir;
  // No-data 3 = largest 2 + 1: the second region of 2 becomes 4.
  Regions r(dir, 3, 1, {2, 3, 2});
  GDBSetMetaDataEntry(r.fp(), 2, 1, "NO_DATA_VALUE", "3");
  ASSERT_EQ(r.Run(1), 1);
  EXPECT_EQ(r.Output(), (std::vector<float>{2, 3, 4}));
}

TEST(RasterUniqueTest, OnePointPerRegionInValueOrder) {
  TempDir dir;
  Regions r(dir, 5, 3, {5, 5, 0, 9, 9, 0, 0, 0, 0, 0, 5, 5, 0, 1, 0});
  GDBSetMetaDataEntry(r.fp(), 2, 1, "NO_DATA_VALUE", "0");
  r.Names({{5, "five"}, {9, "nine"}, {1, "one"}});
  GDBLayer_t* points = r.Points(1);
  ASSERT_NE(points, nullptr) << IMPErrString();
  struct Point {
    int value;
    double x, y;
    std::string name;
    bool operator==(const Point& o) const { return value == o.value && x == o.x && y == o.y && name == o.name; }
  };
  std::vector<Point> got;
  const int pv = GDBGetFieldIndex(points, "PixelValue"), name = GDBGetFieldIndex(points, "Name");
  ASSERT_GE(name, 0);
  for (int id = GDBGetFirst(points); id != -1; id = GDBGetNext(points, id)) {
    GDBField* f = GDBGetFieldValue(points, id, name);
    const std::string text = f && f->s ? f->s : "";
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(points, id, &n);
    const double x = n ? v[0].x : -1, y = n ? v[0].y : -1;
    got.push_back({static_cast<int>(GDBGetValue(points, id, pv)), x, y, text});
  }
  // Pixel centres in map units of 2 x 2 from (0, 6): a one-pixel region at
  // its pixel, two-pixel runs at their first pixel (the middle rounded down).
  const std::vector<Point> expected = {{1, 7, 1, "one"}, {5, 1, 5, "five"}, {5, 1, 1, "five"}, {9, 7, 5, "nine"}};
  EXPECT_EQ(got, expected);
}

// Without copying, the points reach the source attributes through a join
// from their "PixelValue" to the raster table's key field, and take the
// table's projection.
TEST(RasterUniqueTest, PointsWithoutCopiesJoinTheSourceTable) {
  TempDir dir;
  Regions r(dir, 3, 1, {5, 0, 9});
  GDBSetMetaDataEntry(r.fp(), 2, 1, "NO_DATA_VALUE", "0");
  r.Names({{9, "nine"}, {5, "five"}});
  GDBLayer_t* source = GDBRasterGetJoinLayer(r.fp(), 1, nullptr);
  ASSERT_NE(source, nullptr);
  ProjInfo_t utm{};
  Geosys2ProjInfo2(&utm, "UTM 17 D000", 0, 0, 1, -1, 0, 0);
  GDBSetProjectionInfo(source, &utm);
  GDBLayer_t* points = r.Points(0);
  ASSERT_NE(points, nullptr) << IMPErrString();
  EXPECT_EQ(GDBGetNumFields(points), 1);
  GDBJoinInfo_t* joins = GDBReadJoins(points);
  ASSERT_NE(joins, nullptr);
  ASSERT_NE(joins[0].nJoin, -1);
  EXPECT_EQ(joins[0].nSegment, GDBLayer2Segment(source));
  EXPECT_EQ(joins[0].nPrimaryKey, GDBGetFieldIndex(points, "PixelValue"));
  EXPECT_EQ(joins[0].nForeignKey, GDBGetFieldIndex(source, "Class"));
  EXPECT_EQ(joins[1].nJoin, -1);
  GDBDestroyJoinInfo(joins);
  ProjInfo_t got{};
  GDBGetProjectionInfo(points, &got);
  EXPECT_STREQ(got.geosys, utm.geosys);
}

}  // namespace rasterunique_test
