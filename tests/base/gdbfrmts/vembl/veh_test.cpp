// VEMBL ASCII vector sets (.veh header, .vec data, .tba attributes): points, nodes with arc lists over
// continuation lines, arcs with their columns and table attributes, arc-built areas with islands, whole polygons,
// extents, ids not found, update refused, and the metadata of topological layers.
#include "base/gdbfrmts/vembl/veh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace veh_test {

namespace {

class VEHDriver : public ::testing::Test {
 protected:
  void SetUp() override { VEHRegister(); }
  // Writes the set's files; answers the .vec path.
  std::string Set(const std::string& header, const std::string& data, const std::string& table = "") {
    WriteFile(dir_.file("map.veh"), header);
    WriteFile(dir_.file("map.vec"), data);
    if (!table.empty()) WriteFile(dir_.file("map.tba"), table);
    return dir_.file("map.vec");
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

std::vector<int> List(const GDBShape* shape, int field) {
  const int32_t* l = shape->pasRecord[field].l;
  return l ? std::vector<int>(l + 1, l + 1 + l[0]) : std::vector<int>();
}

std::string Field(GDBLayer_t* layer, int k) { return layer->pasFieldDefn[k].pszName; }

TEST_F(VEHDriver, PointsNodesArcsAndAreasWithAttributes) {
  const std::string header =
      "FILE_TYPE A X U 1 1\n"
      "POINTS_HEADER 2 0 1 1 9 9 4 4 0 0\n"
      "NODES_HEADER 2 1 0 1 1 9 9\n"
      "ARCS_HEADER 3 0 0 0 10 10 5 3 0 4 5 0 0\n"
      "AREAS_HEADER 4 0 0 1 1 9 9 4 2 0 0 0 3 4\n";
  std::string data = "POINTS\n1 1.5 2.5 7\n\n2 3 4 8\nNODES\n1 0 0 23\n";
  for (int i = 1; i <= 23; ++i) data += std::to_string(i % 2 ? i : -i) + (i % 10 == 0 || i == 23 ? "\n" : " ");
  data += "2 5 5 0\n";
  data += "ARCS\n1 2 11 1 2\n0 0\n5 5\n2 3 12 2 1\n5 5\n6 6\n7 7\n3 1 13 1 1\n1D1 2\n";
  // Record 0 is the outside; record 3 is an island of area 1.
  data += "AREAS\n0 0 0 0\n1 5 1 2\n3\n1 -2\n2 6 0 1\n3\n-3 0 0 1\n3\n";
  const std::string table = "TABTYPE 3\nTITLE arcs\n1 20 8 0 road Road name\nDATA\nA1\nA2\nA3\n";
  FILE* fp = GDBOpen(Set(header, data, table).c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();

  GDBLayer_t* points = GDBGetLayer(fp, 1);
  ASSERT_NE(nullptr, points);
  EXPECT_STREQ("VEC/VEH Point Layer", points->pszDescription);
  ASSERT_EQ(1, points->nFields);
  EXPECT_EQ("Classification(Point)", Field(points, 0));
  GDBShape* shape = GDBGetShape(points, 2);
  ASSERT_NE(nullptr, shape);
  EXPECT_EQ(3, shape->pasVertices[0].x);
  EXPECT_EQ(8, shape->pasRecord[0].i);
  GDBShapeFree(points, shape);

  GDBLayer_t* nodes = GDBGetLayer(fp, 2);
  shape = GDBGetShape(nodes, 1);
  ASSERT_NE(nullptr, shape);
  const std::vector<int> ids = List(shape, 0);
  ASSERT_EQ(23u, ids.size());
  EXPECT_EQ(2, ids[1]);
  EXPECT_EQ(23, ids[22]);
  GDBShapeFree(nodes, shape);
  shape = GDBGetShape(nodes, 2);
  ASSERT_NE(nullptr, shape);
  EXPECT_EQ(5, shape->pasVertices[0].y);
  GDBShapeFree(nodes, shape);

  GDBLayer_t* arcs = GDBGetLayer(fp, 3);
  ASSERT_EQ(4, arcs->nFields);
  EXPECT_EQ("Classification(Arc)", Field(arcs, 0));
  EXPECT_EQ("StartNodeId", Field(arcs, 1));
  EXPECT_EQ("EndNodeId", Field(arcs, 2));
  EXPECT_EQ("road", Field(arcs, 3));
  // Backwards after a later arc, and an id that is not there.
  for (int id : {3, 2, 1}) {
    shape = GDBGetShape(arcs, id);
    ASSERT_NE(nullptr, shape) << id;
    EXPECT_EQ(10 + id, shape->pasRecord[0].i);
    EXPECT_STREQ(("A" + std::to_string(id)).c_str(), shape->pasRecord[3].s);
    if (id == 2) {
      ASSERT_EQ(3, shape->nVertices);
      EXPECT_EQ(7, shape->pasVertices[2].x);
      EXPECT_EQ(1, shape->pasRecord[2].i);
    }
    if (id == 3) EXPECT_EQ(10, shape->pasVertices[0].x);
    GDBShapeFree(arcs, shape);
  }
  EXPECT_EQ(nullptr, GDBGetShape(arcs, 9));
  // Extents with a 0 among them are not the layer's.
  GDBVertex low{}, high{};
  GDBGetExtents(points, &low, &high);
  EXPECT_EQ(9, high.x);

  GDBLayer_t* areas = GDBGetLayer(fp, 4);
  EXPECT_EQ(2, GDBGetNumShapes(areas));
  shape = GDBGetShape(areas, 1);
  ASSERT_NE(nullptr, shape);
  EXPECT_EQ(0, shape->nVertices);
  EXPECT_EQ((std::vector<int>{1, 2, -1, 3}), List(shape, 0));
  EXPECT_EQ(5, shape->pasRecord[1].i);
  GDBShapeFree(areas, shape);

  StringList meta = GDBMetaDataIO(fp, 0, GDB_SEG_VECTOR, 3, nullptr);
  const char* type = FetchAuxEntry(meta, "LAYER_TYPE");
  EXPECT_STREQ("TOPO_ARCS", type ? type : "");
  EXPECT_NE(nullptr, FetchAuxEntry(meta, "AREA_REF"));
  EXPECT_NE(nullptr, FetchAuxEntry(meta, "NODE_REF"));
  EXPECT_EQ(nullptr, FetchAuxEntry(meta, "ARC_REF"));
  DestroyStringList(meta);
  GDBClose(fp);
}

TEST_F(VEHDriver, WholePolygonsAndAFileWithoutFileType) {
  FILE* fp = GDBOpen(Set("FILE_TYPE P O U 0 1\nAREAS_HEADER 2 1 3 0 0 0 0 3 3 0 2 0 0 0\n",
                         "AREAS\n1 4 6\n0 0\n1 0\n1 1\n0 0\n2 3 7\n0 0\n2 0\n0 0\n-1 0 0\n")
                         .c_str(),
                     "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* areas = GDBGetLayer(fp, 1);
  ASSERT_EQ(2, GDBGetNumShapes(areas));
  GDBShape* shape = GDBGetShape(areas, 2);
  ASSERT_NE(nullptr, shape);
  EXPECT_EQ(3, shape->nVertices);
  EXPECT_EQ(7, shape->pasRecord[0].i);
  GDBShapeFree(areas, shape);
  StringList meta = GDBMetaDataIO(fp, 0, GDB_SEG_VECTOR, 1, nullptr);
  const char* type = FetchAuxEntry(meta, "LAYER_TYPE");
  EXPECT_STREQ("WHOLE_POLYGONS", type ? type : "");
  DestroyStringList(meta);
  GDBClose(fp);

  // No FILE_TYPE: an arc file.
  fp = GDBOpen(Set("ARCS_HEADER 1 0 0 0 0 0 2 0 0 0 0 0 0\n", "ARCS\n1 2\n0 0\n1 1\n").c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  meta = GDBMetaDataIO(fp, 0, GDB_SEG_VECTOR, 1, nullptr);
  type = FetchAuxEntry(meta, "LAYER_TYPE");
  EXPECT_STREQ("ARCS", type ? type : "");
  DestroyStringList(meta);
  GDBClose(fp);
  EXPECT_EQ(nullptr, GDBOpen(dir_.file("map.vec").c_str(), "r+"));
  EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("Unable to open VEC/VEH files for update access"));
}

}  // namespace

}  // namespace veh_test
