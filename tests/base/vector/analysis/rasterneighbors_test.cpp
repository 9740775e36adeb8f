// Neighbours of the classes of a thematic raster: shared boundaries and
// outside rows, no-data classes and channels without a join, and the
// contain and inside levels of nested classes.
#include "base/vector/analysis/rasterneighbors.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace rasterneighbors_test {

namespace {

// A class raster in a fresh native file, joined to a table of the listed
// classes (record ids in list order) unless none are listed.
class Classes {
 public:
  Classes(const TempDir& dir, int width, const std::vector<float>& values, const std::vector<int>& classes,
          const char* noData) {
    IDBRegister();
    const int height = static_cast<int>(values.size()) / width;
    fp_ = IDBCreate(dir.file("c.zyq").c_str(), width, height, 0, 0, 0, 1, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    std::vector<float> v = values;
    const int channel = 1;
    GDBRealChanIO(fp_, 1, 0, 0, width, height, v.data(), width, height, 1, &channel);
    if (noData) GDBSetMetaDataEntry(fp_, 2, 1, "NO_DATA_VALUE", noData);
    if (classes.empty()) return;
    GDBLayer_t* table = GDBRasterCreateJoin(fp_, 1, "Class", "Classes", "");
    EXPECT_NE(table, nullptr);
    const int key = GDBGetFieldIndex(table, "Class");
    for (int value : classes) {
      const int id = GDBCreateShape(table, -1);
      GDBField f{};
      f.i = value;
      GDBSetFieldValue(table, id, key, f);
    }
  }
  ~Classes() { IDBClose(fp_); }
  Classes(const Classes&) = delete;
  Classes& operator=(const Classes&) = delete;
  LayerDef Input() const { return LayerDef(fp_, LAYERDEF_THEMATIC, 1, 0); }

 private:
  FILE* fp_ = nullptr;
};

// (input, neighbour) -> (level, shared, percent)
using Rows = std::map<std::pair<int, int>, std::tuple<int, double, double>>;
Rows RowsOf(const AreaNeighbors& a) {
  Rows rows;
  for (int k = 0; k < a.GetCount(); ++k)
    rows[{a.GetInputShapeId()[k], a.GetNeighborShapeId()[k]}] = {a.GetLevel()[k], a.GetSharedPerimeter()[k],
                                                                 a.GetSharedPercentage()[k]};
  return rows;
}

// Class 1 (id 0) round class 2 (id 1), no-data 0 all round; id 2 is the
// no-data class itself.
const std::vector<float> kRing = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 2, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0};

}  // namespace

TEST(RasterNeighborsTest, OutsideRowsOnlyWhereAClassBordersNoData) {
  TempDir dir;
  Classes image(dir, 5, kRing, {1, 2, 0}, "0");
  NeighborTHMRaster analysis(image.Input());
  analysis.SetOperation(NGHBR_ADJACENT);
  analysis.SetOutsideReport();
  analysis.Run();
  const Rows rows = RowsOf(analysis);
  ASSERT_EQ(rows.count({1, 0}), 1u);
  EXPECT_EQ(rows.count({1, -1}), 0u) << "class 2 is wholly bordered by class 1";
  EXPECT_NEAR(std::get<2>(rows.at({1, 0})), 100, 1e-9);
  ASSERT_EQ(rows.count({0, -1}), 1u) << "class 1 borders no-data";
  EXPECT_NEAR(std::get<2>(rows.at({0, 1})) + std::get<2>(rows.at({0, -1})), 100, 1e-9);
  EXPECT_DOUBLE_EQ(std::get<1>(rows.at({0, 1})), std::get<1>(rows.at({1, 0})));
  EXPECT_EQ(rows.size(), 3u);
  for (const auto& [pair, row] : rows) EXPECT_EQ(std::get<0>(row), 1);
  // Without outside report only the two classes' rows stay.
  NeighborTHMRaster plain(image.Input());
  plain.Run();
  EXPECT_EQ(RowsOf(plain).size(), 2u);
  // One id: its rows only; the no-data class none.
  NeighborTHMRaster one(image.Input());
  one.Run(0);
  EXPECT_EQ(RowsOf(one).size(), 1u);
  one.Run(2);
  EXPECT_EQ(one.GetCount(), 0);
}

TEST(RasterNeighborsTest, AChannelWithoutAJoinOrNoDataEntryGivesNoRows) {
  TempDir dir;
  Classes image(dir, 5, kRing, {}, nullptr);
  NeighborTHMRaster analysis(image.Input());
  analysis.Run(0);
  EXPECT_EQ(analysis.GetCount(), 0);
  analysis.Run();
  EXPECT_EQ(analysis.GetCount(), 0);
}

TEST(RasterNeighborsTest, NestedClassesGetContainAndInsideLevels) {
  TempDir dir;
  // Forest 1 (id 0) round a lake 5 (id 1) round an island 9 (id 2).
  std::vector<float> values(49, 1);
  for (int y = 1; y < 6; ++y)
    for (int x = 1; x < 6; ++x) values[y * 7 + x] = 5;
  values[3 * 7 + 3] = 9;
  Classes image(dir, 7, values, {1, 5, 9}, "0");
  NeighborTHMRaster contain(image.Input());
  contain.SetOperation(NGHBR_CONTAIN);
  contain.Run();
  Rows rows = RowsOf(contain);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(std::get<0>(rows.at({0, 1})), 1);
  EXPECT_GT(std::get<1>(rows.at({0, 1})), 0);
  EXPECT_EQ(std::get<0>(rows.at({0, 2})), 2);
  EXPECT_EQ(std::get<1>(rows.at({0, 2})), 0) << "forest and island do not touch";
  EXPECT_EQ(std::get<0>(rows.at({1, 2})), 1);
  NeighborTHMRaster inside(image.Input());
  inside.SetOperation(NGHBR_INSIDE);
  inside.Run();
  rows = RowsOf(inside);
  EXPECT_EQ(std::get<0>(rows.at({2, 1})), 1);
  EXPECT_EQ(std::get<0>(rows.at({2, 0})), 2);
  EXPECT_EQ(std::get<0>(rows.at({1, 0})), 1);
  EXPECT_NEAR(std::get<2>(rows.at({2, 1})), 100, 1e-9) << "the island's whole boundary is the lake's";
}

TEST(RasterNeighborsTest, AClassOutsideAGapInTheRingIsNotContained) {
  TempDir dir;
  // Class 2 at the centre of a ring of class 1 broken at a corner: the
  // ring's corner pixels touch diagonally only, so the outside reaches in.
  const std::vector<float> values = {3, 3, 3, 3, 3, 3, 1, 1, 3, 3, 3, 1, 2, 1, 3, 3, 1, 1, 1, 3, 3, 3, 3, 3, 3};
  Classes image(dir, 5, values, {1, 2, 3}, "0");
  NeighborTHMRaster contain(image.Input());
  contain.SetOperation(NGHBR_CONTAIN);
  contain.Run();
  const Rows rows = RowsOf(contain);
  EXPECT_EQ(rows.count({0, 1}), 0u);
  EXPECT_EQ(rows.count({2, 0}), 1u) << "class 3 round everything holds class 1";
}

}  // namespace rasterneighbors_test
