// The topology plug-in module, loaded through its stub driver from a test
// installation: node, arc and area layers of pairs written here, their
// attributes from the study area's internal table, study-area coordinates,
// metadata, descriptions and the refusals; the areas checked against GEOS.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/gdb/core/deferredstubs.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/gdbfrmts/vembl/tbb.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "plugininstall.h"
#include "testsupport.h"
#include "topwriter.h"
#include "vembltestsupport.h"

namespace toplink_test {

using namespace topwriter;

// The installation with the module, loaded once per process.
plugininstall::PlugInInstallation& Installation() {
  // Built on the first call and kept until the process ends, so the tests share one loaded module.
  // The second static is initialised after this one, so the two drivers register once, with the
  // installation already in place.
  static plugininstall::PlugInInstallation installation(ZYQ_TOPLINK, {"toplink"});
  static bool registered = [] {
    VTXRegister();
    TBBRegister();
    return true;
  }();
  (void)registered;
  return installation;
}

// Opens a dataset and indexes its vector layers by name. When the open fails, fp stays null and
// the map empty, so tests assert fp before they go on. The layer pointers are not freed here and
// the destructor closes the file, so use them only while this object lives.
struct Layers {
  FILE* fp = nullptr;
  std::map<std::string, GDBLayer_t*> byName;
  explicit Layers(const std::string& path, const char* mode = "r") {
    // The drivers have to be registered before GDBOpen can probe the path, so each open asks for
    // the installation first.
    Installation();
    fp = GDBOpen(path.c_str(), mode);
    if (!fp) return;
    // GDBSegNext takes the previous segment and returns the one after it: the walk starts from 0
    // and ends at -1. A segment that yields no layer is left out of the map.
    for (int s = GDBSegNext(fp, GDB_SEG_VECTOR, 0); s != -1; s = GDBSegNext(fp, GDB_SEG_VECTOR, s))
      if (GDBLayer_t* layer = GDBGetLayer(fp, s)) byName[layer->pszName] = layer;
  }
  ~Layers() {
    if (fp) GDBClose(fp);
  }
  // Looks before it indexes: the map's own operator would insert a null entry for a missing name,
  // and the tests check byName.size().
  GDBLayer_t* operator[](const char* name) { return byName.count(name) ? byName[name] : nullptr; }
};

std::vector<std::string> FieldNames(GDBLayer_t* layer) {
  std::vector<std::string> names;
  for (int k = 0; k < layer->nFields; ++k) names.push_back(layer->pasFieldDefn[k].pszName);
  return names;
}

// Holds one shape fetched straight through the layer's driver table and frees it on the way out. s
// is null when the driver gives no shape, and the accessors below do not check for that, so assert
// s first where it is in doubt. They return copies, so their results outlive a temporary Shape.
// The layer's dataset must still be open when the destructor runs.
struct Shape {
  GDBLayer_t* layer;
  GDBShape* s;
  Shape(GDBLayer_t* l, int id) : layer(l), s(l->psInfo->GetShape(l, id)) {}
  ~Shape() {
    if (s) GDBShapeFree(layer, s);
  }
  // The looked-up index is used unchecked, so the field must exist in the layer and hold an
  // integer.
  int Int(const char* field) const { return s->pasRecord[GDBGetFieldIndex(layer, field)].i; }
  // The first element of a list field is its count, and it is kept in the result: three arcs 1, 2,
  // 3 come back as {3, 1, 2, 3}. A null list gives an empty vector, which differs from a list of
  // no elements, {0}.
  std::vector<int> List(const char* field) const {
    const int32_t* l = s->pasRecord[GDBGetFieldIndex(layer, field)].l;
    return l ? std::vector<int>(l, l + 1 + l[0]) : std::vector<int>();
  }
  std::vector<double> XY() const {
    std::vector<double> xy;
    for (int k = 0; k < s->nVertices; ++k) xy.push_back(s->pasVertices[k].x), xy.push_back(s->pasVertices[k].y);
    return xy;
  }
};

// A missing entry becomes a visible text, since a std::string cannot be made from a null pointer
// and a failed comparison then prints something readable.
std::string Meta(FILE* fp, int segment, const char* key) {
  const char* value = GDBFetchMetaDataEntry(fp, GDB_SEG_VECTOR, segment, key);
  return value ? value : "(none)";
}

// Squares with a second island in area 1: the lower right corner square.
Map TwoIslands() {
  Map m = Squares();
  // The new arc is a closed ring that both leaves and enters this node, so the node lists it
  // twice, once with each sign.
  m.nodes.push_back({400, 600, {5, -5}});
  m.arcs.push_back({5, 5, 1, 4, {{400, 600}, {400, 800}, {450, 800}, {450, 600}, {400, 600}}});
  // Squares already holds areas 0 to 3, with 0 the outside, so the area pushed here gets id 4, the
  // number the new arc names beside area 1.
  Area a4;
  a4.boundary = {5};
  m.areas.push_back(a4);
  Area second;
  second.link = 1;
  second.boundary = {5};
  m.islands.push_back(second);
  // Replaces the list of area 1 so that it names the old island and the new one, in the order in
  // which the layer is expected to give them.
  m.areas[1].islands = {1, 2};
  return m;
}

TEST(TopVtxDriver, OpensThroughTheStubAsNodesArcsAndAreas) {
  TempDir dir;
  Write(TwoIslands(), kDOS, dir.file("roads"));
  Installation();
  std::vector<std::string>& warnings = plugininstall::Warnings();
  // The warnings are shared by the whole process, so they are emptied after the installation is up
  // and just before the open. The single warning expected below then belongs to this open.
  warnings.clear();
  Layers set(dir.file("roads.top"));
  ASSERT_NE(nullptr, set.fp) << IMPErrString();
  EXPECT_EQ(63, fp2type(set.fp));
  // The folder has no study area parameters. That costs a warning but not the open, and the
  // coordinates stay as stored.
  ASSERT_EQ(1u, warnings.size());
  EXPECT_NE(std::string::npos, warnings[0].find("Could not find valid curparam.dat in " + dir.file("roads.top")))
      << warnings[0];
  struct Case {
    const char* name;
    int segment, shapes;
    const char* description;
    std::vector<std::string> fields;
  } cases[] = {{"Nodes", 1, 4, "Node Layer", {"ArcIdList"}},
               {"Arcs", 2, 5, "Arc Layer", {"StartNodeId", "EndNodeId", "LeftAreaId", "RightAreaId"}},
               {"Areas", 3, 4, "Area Layer", {"ArcIdList"}}};
  // The shape counts follow from the map: 3 + 1 nodes, 4 + 1 arcs, and 5 area records less the
  // outside area 0, which is no shape. For that reason id 0 is refused as firmly as the id after
  // the last.
  for (const Case& c : cases) {
    GDBLayer_t* layer = set[c.name];
    ASSERT_NE(nullptr, layer) << c.name;
    EXPECT_EQ(c.segment, layer->nSegment);
    EXPECT_STREQ(c.description, layer->pszDescription);
    EXPECT_EQ(c.shapes, GDBGetNumShapes(layer)) << c.name;
    EXPECT_EQ(c.fields, FieldNames(layer)) << c.name;
    EXPECT_EQ(nullptr, layer->psInfo->GetShape(layer, c.shapes + 1));
    EXPECT_EQ(nullptr, layer->psInfo->GetShape(layer, 0));
  }
  // Raw integers without a study area; node arc lists as absolute ids.
  Shape node(set["Nodes"], 2);
  ASSERT_NE(nullptr, node.s);
  EXPECT_EQ((std::vector<double>{500, 1000}), node.XY());
  // The file holds -1, 2, -3 for this node, where the sign tells whether the arc ends or starts
  // there. The layer drops the sign and puts the count 3 in front.
  EXPECT_EQ((std::vector<int>{3, 1, 2, 3}), node.List("ArcIdList"));
  // The outside area is -1.
  Shape arc(set["Arcs"], 3);
  ASSERT_NE(nullptr, arc.s);
  EXPECT_EQ((std::vector<int>{1, 2, 2, -1}), (std::vector<int>{arc.Int("StartNodeId"), arc.Int("EndNodeId"),
                                                               arc.Int("LeftAreaId"), arc.Int("RightAreaId")}));
  EXPECT_EQ((std::vector<double>{500, 0, 1000, 0, 1000, 1000, 500, 1000}), arc.XY());
  // The boundary, then each island after a -1; the count takes in both.
  Shape area(set["Areas"], 1);
  ASSERT_NE(nullptr, area.s);
  EXPECT_EQ(0, area.s->nVertices);
  // Boundary arcs 1 and 2, then -1 and 4, then -1 and 5 make six entries. Because the arc ids are
  // given without their direction, a -1 in the list can only be a separator.
  EXPECT_EQ((std::vector<int>{6, 1, 2, -1, 4, -1, 5}), area.List("ArcIdList"));
  // Shape ids run 1 to the count.
  GDBLayer_t* areas = set["Areas"];
  std::vector<int> ids;
  // -1 both starts the walk and ends it, so the id is assigned before it is tested.
  for (int id = -1; (id = areas->psInfo->GetNextShapeId(areas, id)) != -1;) ids.push_back(id);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), ids);
}

// The areas the arc lists build are the faces GEOS finds among the arcs.
TEST(TopVtxDriver, AreasAreTheFacesOfTheArcs) {
  TempDir dir;
  Write(TwoIslands(), kBigEndian, dir.file("m"));
  Layers set(dir.file("m.top"));
  ASSERT_NE(nullptr, set.fp) << IMPErrString();
  std::map<int, std::vector<double>> arcs;
  // Each Shape is a temporary freed at the end of the statement; only the copied coordinates stay.
  for (int id = 1; id <= 5; ++id) arcs[id] = Shape(set["Arcs"], id).XY();
  std::string script = "from shapely.geometry import LineString\nfrom shapely.ops import polygonize, linemerge\n";
  script += "arcs = {}\n";
  for (const auto& a : arcs) {
    script += "arcs[" + std::to_string(a.first) + "] = LineString([";
    for (size_t k = 0; k < a.second.size(); k += 2)
      script += "(" + std::to_string(a.second[k]) + "," + std::to_string(a.second[k + 1]) + "),";
    script += "])\n";
  }
  // polygonize returns bounded faces only, so the outside does not appear and four faces stand
  // against the four area shapes. Sizes are compared, not outlines: area 4, for example, must come
  // out as 50 x 200 = 10000.
  script += "faces = sorted(round(p.area) for p in polygonize(list(arcs.values())))\nours = []\n";
  for (int id = 1; id <= 4; ++id) {
    // Rings from the list: the outer boundary, then each island.
    std::vector<int> list = Shape(set["Areas"], id).List("ArcIdList");
    std::string rings = "[[";
    // Starts at 1 to skip the count, and each -1 closes one ring and opens the next: {6, 1, 2, -1,
    // 4, -1, 5} becomes [[1,2,],[4,],[5,]], whose trailing commas Python accepts.
    for (size_t k = 1; k < list.size(); ++k) rings += list[k] == -1 ? "],[" : std::to_string(list[k]) + ",";
    rings += "]]";
    // linemerge joins lines at shared ends whichever way they run, so the direction missing from
    // the arc list does no harm.
    script += "rings = [linemerge([arcs[i] for i in r]) for r in " + rings + "]\n";
    script += "from shapely.geometry import Polygon\n";
    // The first ring is the shell and the others are holes, so the islands are taken off the area
    // as they are in the faces.
    script += "ours.append(round(Polygon(rings[0].coords, [r.coords for r in rings[1:]]).area))\n";
  }
  script += "print(sorted(ours) == faces, sorted(ours), faces)\n";
  WriteFile(dir.file("faces.py"), script);
  int status = 0;
  // The error stream is merged into the output so that a failed import can be recognised below and
  // skip the test instead of failing it.
  const std::string out = CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("faces.py")) + " 2>&1", &status);
  if (out.find("No module named 'shapely'") != std::string::npos) GTEST_SKIP() << "shapely is not installed";
  EXPECT_EQ(0, status) << out;
  // The output must begin with True. The two lists printed after it are there to explain a
  // failure.
  EXPECT_EQ(0u, out.find("True")) << out;
}

// Without areas: nodes and arcs only, the table's fields on the arcs and
// their length in metres; one area record: an empty area layer.
TEST(TopVtxDriver, AreaCountsAndTheStudyAreasTable) {
  TempDir dir;
  const double corners[4] = {0, 0, 32.768, 32.768};
  WriteStudyAreaParameters(dir.path(), corners, "1 1");
  MakeStudyArea(dir, {VemblWindow("00", "Whole area", 0, 32768, 32768, 0)});
  {
    FILE* table = GDBCreate(TBB_FORMAT, dir.file("net.tbb").c_str(), 512, 512, 0, 1, "");
    ASSERT_NE(nullptr, table) << IMPErrString();
    GDBLayer_t* layer = GDBCreateLayer(table, "net", "Road network", "");
    // The returned value is the new field's index, and the rows below rely on it being 0.
    ASSERT_EQ(0, GDBAddField(layer, "length", GDB_FIELD_INTEGER, nullptr, "%6d"));
    for (int i = 0; i < 4; ++i) {
      const int id = GDBCreateShape(layer, -1);
      GDBShape* shape = GDBShapeAlloc(layer);
      // The rows hold 3, 4, 5 and 6. Arc 2 takes the second, 4 km, which is read back as 4000
      // metres.
      shape->pasRecord[0].i = 3 + i;
      GDBSetShape(layer, id, shape);
      GDBShapeFree(layer, shape);
    }
    // The table is closed before the pair of the same base name is opened, as that open reads its
    // attributes from it.
    GDBClose(table);
  }
  Map m = Squares();
  // Keeps the topology, nodes and arcs bits and leaves out the areas bit 0x0010. No area layer is
  // then made, and the arcs lose their LeftAreaId and RightAreaId fields.
  m.flags = 0x80A0;
  m.areas.clear();
  m.islands.clear();
  Write(m, kAlpha, dir.file("net"));
  {
    Layers set(dir.file("net.top"));
    ASSERT_NE(nullptr, set.fp) << IMPErrString();
    EXPECT_EQ(2u, set.byName.size());
    GDBLayer_t* arcs = set["Arcs"];
    ASSERT_NE(nullptr, arcs);
    EXPECT_EQ((std::vector<std::string>{"length", "StartNodeId", "EndNodeId"}), FieldNames(arcs));
    Shape arc(arcs, 2);
    ASSERT_NE(nullptr, arc.s);
    EXPECT_EQ(4000, arc.Int("length"));  // 4 km
    EXPECT_EQ(2, arc.Int("StartNodeId"));
    EXPECT_EQ("length", Meta(set.fp, 2, "Length_FieldId"));
    EXPECT_EQ("Kilometers", Meta(set.fp, 2, "Field_length_ConversionName"));
    EXPECT_EQ("TOPO_ARCS", Meta(set.fp, 2, "LAYER_TYPE"));
    // Coordinates of the study area: quad space onto its universe.
    ProjInfo_t proj;
    double e[4];
    ASSERT_EQ(1, GetVEMBLStudyAreaProjection(dir.file("net.top").c_str(), &proj, nullptr, e, nullptr));
    // This is 2 to the power 30, the width of the quad space. Arc 2 starts at (500, 1000), so its
    // first x lies 500 / 2^30 of the way from e[0] to e[2]; its second vertex has x 0 and lands on
    // e[0] itself.
    const double s = 1073741824.0;
    const std::vector<double> expected = {e[0] + (e[2] - e[0]) * 500 / s, e[1] + (e[3] - e[1]) * 1000 / s, e[0],
                                          e[1] + (e[3] - e[1]) * 1000 / s};
    const std::vector<double> xy = arc.XY();
    ASSERT_EQ(8u, xy.size());
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(expected[k], xy[k], 1e-6) << k;
    // The window "00" gives the extents, least corner first.
    double first[2], second[2];
    ASSERT_EQ(1, RetrieveWindow(dir.file("net.top").c_str(), "00", first, second));
    ASSERT_LT(first[1], second[1]);
    EXPECT_EQ((std::vector<double>{first[0], first[1], second[0], second[1]}),
              (std::vector<double>{arcs->sExtentMin.x, arcs->sExtentMin.y, arcs->sExtentMax.x, arcs->sExtentMax.y}));
    ProjInfo_t got;
    EXPECT_GT(arcs->psInfo->GetProjectionInfo(arcs, &got), 0);
    EXPECT_STREQ(proj.geosys, got.geosys);
  }
  Map one = Squares();
  // Only the outside area is left, while the areas bit stays set: the layer exists with no shapes
  // and the arcs keep their area fields. The islands go too, since the areas they belong to are
  // gone. No table is named "one", so no "length" field appears.
  one.areas.resize(1);
  one.islands.clear();
  Write(one, kDOS, dir.file("one"));
  Layers set(dir.file("one.top"));
  ASSERT_NE(nullptr, set.fp) << IMPErrString();
  ASSERT_NE(nullptr, set["Areas"]);
  EXPECT_EQ(0, GDBGetNumShapes(set["Areas"]));
  EXPECT_EQ(-1, set["Areas"]->psInfo->GetNextShapeId(set["Areas"], -1));
  EXPECT_EQ((std::vector<std::string>{"StartNodeId", "EndNodeId", "LeftAreaId", "RightAreaId"}),
            FieldNames(set["Arcs"]));
}

// Area and perimeter in the study area's units come back in square metres
// and metres, each in its field's own type.
TEST(TopVtxDriver, AreaUnits) {
  TempDir dir;
  const double corners[4] = {0, 0, 32.768, 32.768};
  WriteStudyAreaParameters(dir.path(), corners, "1 1");
  MakeStudyArea(dir, {});
  FILE* table = GDBCreate(TBB_FORMAT, dir.file("lots.tbb").c_str(), 512, 512, 0, 1, "");
  ASSERT_NE(nullptr, table) << IMPErrString();
  GDBLayer_t* layer = GDBCreateLayer(table, "lots", "Lots", "");
  ASSERT_EQ(0, GDBAddField(layer, "area", GDB_FIELD_FLOAT, nullptr, "%8.3f"));
  ASSERT_EQ(1, GDBAddField(layer, "perimete", GDB_FIELD_DOUBLE, nullptr, "%8.3f"));
  for (int i = 0; i < 3; ++i) {
    const int id = GDBCreateShape(layer, -1);
    GDBShape* shape = GDBShapeAlloc(layer);
    shape->pasRecord[0].f = 2.5f;
    // Area 2 takes the second row: 0.25 x 2 = 0.5 km gives 500 m, and 2.5 square kilometres give
    // 2,500,000 square metres. That value is exact in a float, so the check below can ask for
    // equality.
    shape->pasRecord[1].d = 0.25 * (i + 1);
    GDBSetShape(layer, id, shape);
    GDBShapeFree(layer, shape);
  }
  GDBClose(table);
  Write(Squares(), kDOS, dir.file("lots"));
  Layers set(dir.file("lots.top"));
  ASSERT_NE(nullptr, set.fp) << IMPErrString();
  GDBLayer_t* areas = set["Areas"];
  ASSERT_NE(nullptr, areas);
  EXPECT_EQ((std::vector<std::string>{"area", "perimete", "ArcIdList"}), FieldNames(areas));
  Shape area(areas, 2);
  ASSERT_NE(nullptr, area.s);
  EXPECT_EQ(2500000.0f, area.s->pasRecord[0].f);
  EXPECT_DOUBLE_EQ(500.0, area.s->pasRecord[1].d);
  EXPECT_EQ("area", Meta(set.fp, 3, "Area_FieldId"));
  EXPECT_EQ("Square Kilometers", Meta(set.fp, 3, "Field_area_ConversionName"));
  EXPECT_EQ("perimete", Meta(set.fp, 3, "Perimeter_FieldId"));
  EXPECT_EQ("Kilometers", Meta(set.fp, 3, "Field_perimete_ConversionName"));
  // The table's description stands for the layer's.
  char text[81] = "";
  EXPECT_EQ(1, GDBSegDescIO(set.fp, 0, GDB_SEG_VECTOR, 3, text));
  EXPECT_STREQ("Lots", text);
}

TEST(TopVtxDriver, MetadataAndDescriptions) {
  TempDir dir;
  Write(Squares(), kDOS, dir.file("roads"));
  Layers set(dir.file("roads.top"));
  ASSERT_NE(nullptr, set.fp) << IMPErrString();
  EXPECT_EQ("TOPO_NODES", Meta(set.fp, 1, "LAYER_TYPE"));
  EXPECT_EQ("TOPO_AREAS", Meta(set.fp, 3, "LAYER_TYPE"));
  // Each layer names its siblings' segments of this file.
  const std::string arcRef = Meta(set.fp, 1, "ARC_REF");
  EXPECT_NE(std::string::npos, arcRef.find("{VEC:2}")) << arcRef;
  EXPECT_EQ(arcRef, Meta(set.fp, 3, "ARC_REF"));
  EXPECT_EQ("(none)", Meta(set.fp, 2, "ARC_REF"));
  EXPECT_NE(std::string::npos, Meta(set.fp, 2, "AREA_REF").find("{VEC:3}"));
  EXPECT_NE(std::string::npos, Meta(set.fp, 2, "NODE_REF").find("{VEC:1}"));
  // Stored entries come back after the computed ones; the computed keys
  // are never stored.
  StringList list = SetAuxEntry(SetAuxEntry(nullptr, "LAYER_TYPE", "POINTS"), "Colour", "red");
  // Written and read through the driver's own table, with 1 to store and 0 to read. The list
  // offers a LAYER_TYPE of its own, which must be dropped, and a Colour, which must be kept.
  set.byName["Arcs"]->psInfo->MetaDataIO(set.fp, 1, GDB_SEG_VECTOR, 2, list);
  DestroyStringList(list);
  std::vector<std::string> read =
      TakeList(set.byName["Arcs"]->psInfo->MetaDataIO(set.fp, 0, GDB_SEG_VECTOR, 2, nullptr));
  EXPECT_EQ("LAYER_TYPE: TOPO_ARCS", read.at(0));
  EXPECT_EQ("Colour: red", read.back());
  // A single entry under this key shows that the offered POINTS was not stored beside the computed
  // value.
  EXPECT_EQ(1, std::count_if(read.begin(), read.end(), [](const std::string& e) { return e.find("LAYER_TYPE") == 0; }));
  char text[81] = "";
  GDBInfo_s* info = set.byName["Arcs"]->psInfo;
  EXPECT_EQ(1, info->SegDescIO(set.fp, 0, GDB_SEG_VECTOR, 2, text));
  EXPECT_STREQ("Arcs for roads", text);
  EXPECT_EQ(1, info->SegDescIO(set.fp, 0, 1, 0, text));
  EXPECT_STREQ("roads", text);
  EXPECT_EQ(0, info->SegDescIO(set.fp, 0, GDB_SEG_VECTOR, 4, text));
  EXPECT_EQ(23, IMPErrno());
  EXPECT_EQ(-1, info->SegNext(set.fp, GDB_SEG_VECTOR, 3));
  EXPECT_EQ(nullptr, info->GetLayer(set.fp, 4));
  // Whole polygons.
  Map w;
  // Without the topology bit there are no node or arc layers, so Areas becomes segment 1 instead
  // of 3. Its shapes carry their own vertices, and their arc list is present but empty, {0}.
  w.flags = 0x0010;
  Area a;
  a.xy = {{0, 0}, {0, 10}, {10, 10}, {0, 0}};
  w.areas = {a, a};
  Write(w, kAlpha, dir.file("parcels"));
  Layers polygons(dir.file("parcels.top"));
  ASSERT_NE(nullptr, polygons.fp) << IMPErrString();
  ASSERT_EQ(1u, polygons.byName.size());
  EXPECT_EQ(2, GDBGetNumShapes(polygons["Areas"]));
  EXPECT_EQ("WHOLE_POLYGON", Meta(polygons.fp, 1, "LAYER_TYPE"));
  Shape polygon(polygons["Areas"], 2);
  ASSERT_NE(nullptr, polygon.s);
  EXPECT_EQ((std::vector<double>{0, 0, 0, 10, 10, 10, 0, 0}), polygon.XY());
  EXPECT_EQ((std::vector<int>{0}), polygon.List("ArcIdList"));
}

TEST(TopVtxDriver, NamesAndRefusals) {
  TempDir dir;
  Write(Squares(), kDOS, dir.file("roads"));
  Write(Squares(), kDOS, dir.file("UPPER"));
  rename(dir.file("UPPER.top").c_str(), dir.file("UPPER.TOP").c_str());
  rename(dir.file("UPPER.vtx").c_str(), dir.file("UPPER.VTX").c_str());
  Installation();
  GDBInfo_s* info = GDBGetFormatInfo(63);
  ASSERT_NE(nullptr, info);
  // Loaded by the first probe that accepted a pair.
  EXPECT_EQ(63, GDBTestOpen(dir.file("roads.top").c_str()));
  ASSERT_NE(nullptr, info->DataSetName);
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {{"a/roads.VTX", "a/roads.TOP"},
               {"a/roads.vtx", "a/roads.top"},
               {"a/roads.Vtx", "a/roads.top"},
               {"a/roads.top", "a/roads.top"},
               {"a.vtx/roads", "a.vtx/roads"}};
  // Only the path's text matters here, as none of these files exist. An extension wholly in
  // capitals gives .TOP, any other spelling tried gives .top, and a dot in a folder name is not
  // taken for an extension.
  for (const Case& c : cases) EXPECT_EQ(c.name, TakeText(info->DataSetName(c.path))) << c.path;
  {
    Layers set(dir.file("roads.vtx"));
    ASSERT_NE(nullptr, set.fp) << IMPErrString();
    EXPECT_EQ(dir.file("roads.top"), fp2filename(set.fp));
    EXPECT_EQ(3u, set.byName.size());
  }
  {
    Layers set(dir.file("UPPER.VTX"));
    ASSERT_NE(nullptr, set.fp) << IMPErrString();
    EXPECT_EQ(dir.file("UPPER.TOP"), fp2filename(set.fp));
  }
  // Update refused, the files untouched.
  const std::string before = ReadFile(dir.file("roads.top"));
  // Called on the driver itself so that the error number and text checked next are its own.
  EXPECT_EQ(nullptr, info->Open(dir.file("roads.top").c_str(), "r+"));
  EXPECT_EQ(43, IMPErrno());
  EXPECT_NE(
      nullptr,
      std::strstr(IMPErrString(),
                  ("VEMBL top/vtx datasets (" + dir.file("roads.top") + ") may not be accessed for update.").c_str()))
      << IMPErrString();
  EXPECT_EQ(before, ReadFile(dir.file("roads.top")));
  // A pair the reader refuses.
  WriteFile(dir.file("bad.top"), "5.0 v   " + std::string(100, 'x'));
  WriteFile(dir.file("bad.vtx"), "");
  EXPECT_EQ(nullptr, info->Open(dir.file("bad.top").c_str(), "r"));
  EXPECT_NE(nullptr, std::strstr(IMPErrString(), ("File " + dir.file("bad.top") + " could not be opened").c_str()));
  // An unknown handle.
  int notAHandle = 0;
  // The pointer leads to an int, not to a stream, so it must be refused by its value alone,
  // without being looked into.
  EXPECT_EQ(-1, info->Close(reinterpret_cast<FILE*>(&notAHandle)));
  EXPECT_EQ(177, IMPErrno());
}

// A record whose vertices the .vtx does not hold gives no shape; the
// others are still read.
TEST(TopVtxDriver, UnreadableRecordsGiveNoShape) {
  TempDir dir;
  Write(Squares(), kDOS, dir.file("m"));
  std::string top = ReadFile(dir.file("m.top"));
  const int32_t count = 1 << 30;
  // In the DOS layout the arc records start after a 60-byte header and three nodes of 26 bytes, at
  // 138, and the vertex count lies 46 bytes into the record, at 184. The open does not check this
  // count, so it still succeeds and the failure shows only when the arc is read.
  std::memcpy(&top[60 + 3 * 26 + 46], &count, 4);  // arc 1's vertex count
  WriteFile(dir.file("m.top"), top);
  Layers set(dir.file("m.top"));
  ASSERT_NE(nullptr, set.fp) << IMPErrString();
  EXPECT_EQ(nullptr, Shape(set["Arcs"], 1).s);
  EXPECT_NE(nullptr, Shape(set["Arcs"], 2).s);
  // Areas 1 and 2 start with arc 1: their orientation cannot be told.
  EXPECT_EQ(nullptr, Shape(set["Areas"], 2).s);
  EXPECT_NE(nullptr, Shape(set["Areas"], 3).s);
}

}  // namespace toplink_test
