// VEMBL ASCII vector sets (.veh header, .vec data, .tba attributes): points, nodes with arc lists over
// continuation lines, arcs with their columns and table attributes, arc-built areas with islands, whole polygons,
// extents, ids not found, update refused, and the metadata of topological layers.
#include "base/gdbfrmts/vembl/veh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/vembl/tba.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace veh_test {

namespace {

// Checks a vector format driver in both directions through the general GDB calls, using small text
// files written to a temporary directory. The reading tests hand-write a header, data and
// sometimes a table with Set, open the .vec path, and compare layers, shapes and metadata with the
// text. The writing tests create a set, add fields before shapes, close it, look at the raw files,
// then reopen them and compare with what was stored. Fields must come first because adding one
// after a shape exists is refused. Shapes handed out or allocated are freed against their layer
// before the file is closed.
class VEHDriver : public ::testing::Test {
 protected:
  void SetUp() override { VEHRegister(); }
  // Writes the set's files; answers the .vec path.
  std::string Set(const std::string& header, const std::string& data, const std::string& table = "") {
    // The three files share one base name, and only the .vec path is handed to GDBOpen, so the
    // header and table have to lie beside it. A second call in the same test overwrites the first
    // header and data, but an empty table leaves any earlier map.tba where it is.
    WriteFile(dir_.file("map.veh"), header);
    WriteFile(dir_.file("map.vec"), data);
    if (!table.empty()) WriteFile(dir_.file("map.tba"), table);
    return dir_.file("map.vec");
  }
  // A new set written as whole polygons, its layer with a RingStart field.
  static GDBLayer_t* NewPolygons(const std::string& path, FILE** fp) {
    *fp = GDBCreate(VEH_FORMAT, path.c_str(), 512, 512, 0, 1, "");
    // GoogleTest's ASSERT macros work only in functions that return void, so this one records the
    // failure with EXPECT and guards against null itself. The caller receives the handle through
    // fp and closes it after use.
    EXPECT_NE(nullptr, *fp) << IMPErrString();
    GDBLayer_t* layer = *fp ? GDBCreateLayer(*fp, "parcels", "", "") : nullptr;
    if (!layer) return nullptr;
    // The layer type has to be known before shapes are stored, so it is set here, ahead of the
    // fields. In these tests a second argument of 1 to GDBMetaDataIO stores the list and 0 reads
    // it; either way the caller destroys its list.
    StringList meta = SetAuxEntry(nullptr, "LAYER_TYPE", "WHOLE_POLYGONS");
    GDBMetaDataIO(*fp, 1, GDB_SEG_VECTOR, 1, meta);
    DestroyStringList(meta);
    EXPECT_GE(GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr), 0);
    return layer;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

// A counted list keeps its length in element 0 and its values after it: {4, 1, 2, -1, 3} comes
// back as the four values 1, 2, -1, 3. A null list gives an empty vector.
std::vector<int> List(const GDBShape* shape, int field) {
  const int32_t* l = shape->pasRecord[field].l;
  return l ? std::vector<int>(l + 1, l + 1 + l[0]) : std::vector<int>();
}

std::string Field(GDBLayer_t* layer, int k) { return layer->pasFieldDefn[k].pszName; }

// SetUp has already called VEHRegister, so VectorRegister runs on top of an earlier registration
// here, and both formats must still be found by their codes.
TEST_F(VEHDriver, TheVectorListRegistersBothFormats) {
  VectorRegister();
  const struct {
    int format;
    const char* code;
    const char* description;
  } formats[] = {{VEH_FORMAT, "VEH", "VEMBL ASCII Vectors"}, {TBA_FORMAT, "TBA", "VEMBL ASCII Table"}};
  for (const auto& f : formats) {
    const GDBInfo_s* info = GDBGetFormatInfo(f.format);
    ASSERT_NE(nullptr, info) << f.code;
    EXPECT_STREQ(f.code, info->ShortName);
    EXPECT_STREQ(f.description, info->Description);
    EXPECT_NE(nullptr, info->Open);
    EXPECT_NE(nullptr, info->Create);
  }
}

// One set with four kinds of section, read as layers 1 to 4 in the order points, nodes, arcs,
// areas. The expected values are chosen so that a reader that loses its place in one record fails
// on the next.
TEST_F(VEHDriver, PointsNodesArcsAndAreasWithAttributes) {
  const std::string header =
      "FILE_TYPE A X U 1 1\n"
      "POINTS_HEADER 2 0 1 1 9 9 4 4 0 0\n"
      "NODES_HEADER 2 1 0 1 1 9 9\n"
      "ARCS_HEADER 3 0 0 0 10 10 5 3 0 4 5 0 0\n"
      "AREAS_HEADER 4 0 0 1 1 9 9 4 2 0 0 0 3 4\n";
  std::string data = "POINTS\n1 1.5 2.5 7\n\n2 3 4 8\nNODES\n1 0 0 23\n";
  // Writes 1 -2 3 -4 and so on up to 23, breaking the line after 10, 20 and 23, so the list of
  // node 1 spans three lines. The reader has to go by the count of 23, not by line ends.
  for (int i = 1; i <= 23; ++i) data += std::to_string(i % 2 ? i : -i) + (i % 10 == 0 || i == 23 ? "\n" : " ");
  // Node 2 has no arcs. It is found at 5 5 only if the reader consumed exactly the 23 ids before
  // it.
  data += "2 5 5 0\n";
  // An arc record starts with its id, vertex count, classification, start node and end node, then
  // has one vertex per line. Arc 3 has a single vertex whose x is written with a D exponent, 1D1,
  // meaning 10.
  data += "ARCS\n1 2 11 1 2\n0 0\n5 5\n2 3 12 2 1\n5 5\n6 6\n7 7\n3 1 13 1 1\n1D1 2\n";
  // Record 0 is the outside; record 3 is an island of area 1.
  data += "AREAS\n0 0 0 0\n1 5 1 2\n3\n1 -2\n2 6 0 1\n3\n-3 0 0 1\n3\n";
  // The table has one column, road, and a row for each arc. It becomes the fourth field of the arc
  // layer, after the three that come from the arc records, while the point layer keeps its single
  // field.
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
  // The blank line between the two point records must be skipped for shape 2 to be found at x 3
  // with classification 8.
  EXPECT_EQ(3, shape->pasVertices[0].x);
  EXPECT_EQ(8, shape->pasRecord[0].i);
  GDBShapeFree(points, shape);

  GDBLayer_t* nodes = GDBGetLayer(fp, 2);
  shape = GDBGetShape(nodes, 1);
  ASSERT_NE(nullptr, shape);
  const std::vector<int> ids = List(shape, 0);
  ASSERT_EQ(23u, ids.size());
  // The file has -2 in this place; the sign is dropped when the arc list is read.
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
    // The classifications are 11, 12 and 13 for arcs 1 to 3, so each value shows which record was
    // really read.
    EXPECT_EQ(10 + id, shape->pasRecord[0].i);
    EXPECT_STREQ(("A" + std::to_string(id)).c_str(), shape->pasRecord[3].s);
    if (id == 2) {
      ASSERT_EQ(3, shape->nVertices);
      EXPECT_EQ(7, shape->pasVertices[2].x);
      EXPECT_EQ(1, shape->pasRecord[2].i);
    }
    // The vertex written as 1D1 must read as 10; a parser that stops at the D would give 1.
    if (id == 3) EXPECT_EQ(10, shape->pasVertices[0].x);
    GDBShapeFree(arcs, shape);
  }
  // Asking for an id that the layer lacks returns null.
  EXPECT_EQ(nullptr, GDBGetShape(arcs, 9));
  // Extents with a 0 among them are not the layer's.
  GDBVertex low{}, high{};
  GDBGetExtents(points, &low, &high);
  // The 9 comes from the extents in the header, 1 1 9 9; the points themselves reach only x 3.
  EXPECT_EQ(9, high.x);

  GDBLayer_t* areas = GDBGetLayer(fp, 4);
  // The section has four records, but the outside (id 0) and the island (id -3) are not shapes,
  // which leaves areas 1 and 2.
  EXPECT_EQ(2, GDBGetNumShapes(areas));
  shape = GDBGetShape(areas, 1);
  ASSERT_NE(nullptr, shape);
  // An area built from arcs carries no vertices of its own, only the list of arcs around it.
  EXPECT_EQ(0, shape->nVertices);
  // Record 1 reads as id 1, classification 5, one island and two arcs, then island 3, then arcs 1
  // and -2. The list holds its own arcs without signs, 1 and 2, then -1 as a separator, then arc 3
  // taken from the island's record.
  EXPECT_EQ((std::vector<int>{1, 2, -1, 3}), List(shape, 0));
  EXPECT_EQ(5, shape->pasRecord[1].i);
  GDBShapeFree(areas, shape);

  StringList meta = GDBMetaDataIO(fp, 0, GDB_SEG_VECTOR, 3, nullptr);
  const char* type = FetchAuxEntry(meta, "LAYER_TYPE");
  EXPECT_STREQ("TOPO_ARCS", type ? type : "");
  // A topological arc layer refers to the area and node layers of the same set, but not to itself.
  EXPECT_NE(nullptr, FetchAuxEntry(meta, "AREA_REF"));
  EXPECT_NE(nullptr, FetchAuxEntry(meta, "NODE_REF"));
  EXPECT_EQ(nullptr, FetchAuxEntry(meta, "ARC_REF"));
  DestroyStringList(meta);
  GDBClose(fp);
}

TEST_F(VEHDriver, WholePolygonsAndAFileWithoutFileType) {
  // Whole polygons hold their vertices directly: the second record is id 2, three vertices,
  // classification 7. The closing line -1 0 0 is not counted as a shape.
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
  // The same files have just been opened for reading, so it is the r+ mode alone that makes this
  // open fail.
  EXPECT_EQ(nullptr, GDBOpen(dir_.file("map.vec").c_str(), "r+"));
  EXPECT_NE(std::string::npos, std::string(IMPErrString()).find("Unable to open VEC/VEH files for update access"));
}

TEST_F(VEHDriver, WrittenArcsReadBackIdenticalWithTheirAttributes) {
  const std::string path = dir_.file("new.vec");
  FILE* fp = GDBCreate(VEH_FORMAT, path.c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* layer = GDBCreateLayer(fp, "roads", "", "");
  ASSERT_NE(nullptr, layer);
  ASSERT_GE(GDBAddField(layer, "name", GDB_FIELD_STRING, nullptr), 0);
  ASSERT_GE(GDBAddField(layer, "lanes", GDB_FIELD_INTEGER, nullptr), 0);
  const struct {
    std::vector<GDBVertex> v;
    const char* name;
    int lanes;
  } arcs[] = {{{{0, 0, 0}, {10, 5, 0}}, "High street", 2}, {{{10, 5, 0}, {20, 5, 0}, {20, 30, 0}}, "Lane", 1}};
  for (const auto& a : arcs) {
    // An id of -1 asks the layer for a new shape number. The reading loop below relies on the
    // numbers being 1 and 2 in the order of the table.
    const int id = GDBCreateShape(layer, -1);
    ASSERT_GT(id, 0);
    GDBShape* shape = GDBShapeAlloc(layer);
    shape->nVertices = static_cast<int>(a.v.size());
    shape->pasVertices = GDBVertexCopy(a.v.data(), shape->nVertices);
    // The fields are looked up by name because the layer can have built-in fields ahead of the
    // added ones.
    const int name = GDBGetFieldIndex(layer, "name"), lanes = GDBGetFieldIndex(layer, "lanes");
    // The shape owns its strings and GDBShapeFree releases them, so the old value is freed first
    // and the new one is a heap copy, not a pointer to the literal.
    std::free(shape->pasRecord[name].s);
    shape->pasRecord[name].s = strdup(a.name);
    shape->pasRecord[lanes].i = a.lanes;
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
  }
  // Fields are fixed once shapes exist.
  EXPECT_LT(GDBAddField(layer, "late", GDB_FIELD_INTEGER, nullptr), 0);
  // The set is closed before its files are read, so that the header can carry final totals: 2
  // arcs, with extents 0 0 to 20 30 taken from the vertices.
  GDBClose(fp);
  const std::string header = ReadFile(dir_.file("new.veh"));
  EXPECT_EQ(0u,
            header.find("FILE_TYPE A X U 0 1\nARCS_HEADER 2 4 0.000000 0.000000 20.000000 30.000000 3 1 0 0 0 0 0\n"))
      << header;
  // Creating over an existing set is refused, and the open that follows shows that the earlier
  // files are still intact.
  EXPECT_EQ(nullptr, GDBCreate(VEH_FORMAT, path.c_str(), 512, 512, 0, 1, ""));

  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  layer = GDBGetLayer(fp, 1);
  ASSERT_NE(nullptr, layer);
  // Only arcs were written, so the reopened set has one layer and no empty ones for the other
  // kinds.
  EXPECT_EQ(nullptr, GDBGetLayer(fp, 2));
  ASSERT_EQ(2, GDBGetNumShapes(layer));
  const int name = GDBGetFieldIndex(layer, "name"), lanes = GDBGetFieldIndex(layer, "lanes");
  ASSERT_GE(name, 0);
  ASSERT_GE(lanes, 0);
  for (int id = 1; id <= 2; ++id) {
    GDBShape* shape = GDBGetShape(layer, id);
    ASSERT_NE(nullptr, shape);
    const auto& a = arcs[id - 1];
    ASSERT_EQ(static_cast<int>(a.v.size()), shape->nVertices);
    for (int k = 0; k < shape->nVertices; ++k) {
      EXPECT_EQ(a.v[static_cast<size_t>(k)].x, shape->pasVertices[k].x);
      EXPECT_EQ(a.v[static_cast<size_t>(k)].y, shape->pasVertices[k].y);
    }
    EXPECT_STREQ(a.name, shape->pasRecord[name].s);
    EXPECT_EQ(a.lanes, shape->pasRecord[lanes].i);
    GDBShapeFree(layer, shape);
  }
  GDBClose(fp);
}

// One shape with two rings becomes two records. The first line, 1 4 1, is record 1 with four
// vertices and shape id 1; the second, 2 4 0, has 0 in place of the id, and the header counts 2
// records.
TEST_F(VEHDriver, WholePolygonOutputWritesLaterRingsWithoutTheShapeId) {
  const std::string path = dir_.file("poly.vec");
  FILE* fp = nullptr;
  GDBLayer_t* layer = NewPolygons(path, &fp);
  ASSERT_NE(nullptr, layer);
  const int id = GDBCreateShape(layer, -1);
  GDBShape* shape = GDBShapeAlloc(layer);
  const GDBVertex outer[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}};
  const GDBVertex hole[] = {{2, 2, 0}, {3, 2, 0}, {3, 3, 0}, {2, 2, 0}};
  GDBAddRingToShape(layer, shape, outer, 4);
  GDBAddRingToShape(layer, shape, hole, 4);
  GDBSetShape(layer, id, shape);
  GDBShapeFree(layer, shape);
  GDBClose(fp);
  const std::string data = ReadFile(path);
  EXPECT_EQ(0u, data.find("AREAS\n1 4 1\n")) << data;
  EXPECT_NE(std::string::npos, data.find("\n2 4 0\n")) << data;
  EXPECT_EQ(0u, ReadFile(dir_.file("poly.veh")).find("FILE_TYPE P O U 0 1\nAREAS_HEADER 2 1 4 "));
}

// A closed square of the given corner and side.
std::vector<GDBVertex> Square(double x, double y, double side) {
  // Five vertices, the last repeating the first: Square(2, 2, 2) gives (2,2), (2,4), (4,4), (4,2),
  // (2,2). Outer rings and holes made this way run in the same direction, so direction cannot tell
  // them apart.
  return {{x, y, 0}, {x, y + side, 0}, {x + side, y + side, 0}, {x + side, y, 0}, {x, y, 0}};
}

// The rings go in out of order, so the writer has to work out which ring lies inside which. By
// area, shape 1 comes out as 100 with its hole of 4, then 25 with its hole of 1; shape 2 follows
// with 9.
TEST_F(VEHDriver, WholePolygonsAreWrittenOneOuterRingAtATimeAndReadBack) {
  const std::string path = dir_.file("parcels.vec");
  FILE* fp = nullptr;
  GDBLayer_t* layer = NewPolygons(path, &fp);
  ASSERT_NE(nullptr, layer);
  ASSERT_GE(GDBAddField(layer, "owner", GDB_FIELD_STRING, nullptr), 0);
  const int owner = GDBGetFieldIndex(layer, "owner");
  // Shape 1: the smaller polygon and its hole first, then the larger one,
  // whose hole comes before it; shape 2: one ring.
  const struct {
    std::vector<std::vector<GDBVertex>> rings;
    const char* owner;
  } shapes[] = {{{Square(20, 20, 5), Square(21, 21, 1), Square(2, 2, 2), Square(0, 0, 10)}, "Ames"},
                {{Square(40, 0, 3)}, "Bell"}};
  for (const auto& s : shapes) {
    const int id = GDBCreateShape(layer, -1);
    GDBShape* shape = GDBShapeAlloc(layer);
    for (const auto& ring : s.rings) GDBAddRingToShape(layer, shape, ring.data(), static_cast<int>(ring.size()));
    std::free(shape->pasRecord[owner].s);
    shape->pasRecord[owner].s = strdup(s.owner);
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
  }
  GDBClose(fp);
  EXPECT_EQ(0u, ReadFile(dir_.file("parcels.veh")).find("FILE_TYPE P O U 0 1\nAREAS_HEADER 5 1 4 "));

  // One record per ring: each outer ring, largest first, carries its
  // shape's id and attributes, each hole follows its own outer ring.
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(nullptr, fp) << IMPErrString();
  GDBLayer_t* areas = GDBGetLayer(fp, 1);
  ASSERT_NE(nullptr, areas);
  // Two shapes were stored, but reading counts rings: four from the first and one from the second.
  // From here on a shape number means a record, not the original shape.
  ASSERT_EQ(5, GDBGetNumShapes(areas));
  const int id = GDBGetFieldIndex(areas, "Classification(Area)"), name = GDBGetFieldIndex(areas, "owner");
  ASSERT_GE(id, 0);
  ASSERT_GE(name, 0);
  const struct {
    int id;
    double x, y, side;
    const char* owner;
  } records[] = {
      {1, 0, 0, 10, "Ames"}, {0, 2, 2, 2, ""}, {1, 20, 20, 5, "Ames"}, {0, 21, 21, 1, ""}, {2, 40, 0, 3, "Bell"}};
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const auto& r = records[k - 1];
    GDBShape* shape = GDBGetShape(areas, k);
    ASSERT_NE(nullptr, shape);
    // The classification field holds the id of the original shape on an outer ring and 0 on a
    // hole, whose owner is likewise empty.
    EXPECT_EQ(r.id, shape->pasRecord[id].i);
    EXPECT_STREQ(r.owner, shape->pasRecord[name].s);
    const std::vector<GDBVertex> square = Square(r.x, r.y, r.side);
    ASSERT_EQ(5, shape->nVertices);
    for (int v = 0; v < 5; ++v) {
      // Vertices are compared in order, so the starting corner, the direction and the repeated
      // closing vertex must all survive the round trip.
      EXPECT_EQ(square[static_cast<size_t>(v)].x, shape->pasVertices[v].x);
      EXPECT_EQ(square[static_cast<size_t>(v)].y, shape->pasVertices[v].y);
    }
    GDBShapeFree(areas, shape);
  }
  GDBClose(fp);
}

}  // namespace

}  // namespace veh_test
