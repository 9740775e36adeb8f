// Tests of the map driver's vector layers through the data access layer:
// the layers a level's elements give, their shapes and built-in fields,
// feature classes, and the polygon-table and point-table layers with their
// records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/mavro/gdadriver.h"
#include "base/gdbfrmts/mavro/gdaopen.h"
#include "base/low/imperror.h"
#include "mavrofixture.h"
#include "testsupport.h"

namespace {

// Each test writes a map into its own directory, opens it through the general GDB calls and must
// end with Close, because the fixture has no tear-down that frees shapes or closes the file.
class GDALayers : public ::testing::Test {
 protected:
  void SetUp() override { GDARegister(); }
  // Options are passed on to the fixture writer, and the maps are big-endian with 1000 units to
  // each coordinate unit. A companion file such as FEAT_CL.INI has to be in the directory before
  // this call.
  FILE* Open(const std::string& options) {
    const std::string base = dir_.file("map");
    EXPECT_EQ(WriteMavroFixture(base, "big", "unitsize=1000 " + options), "");
    FILE* fp = GDBOpen((base + ".hdr").c_str(), "r");
    EXPECT_NE(fp, nullptr) << (imp_errstring ? imp_errstring : "");
    return fp;
  }
  // A shape the test owns until Close.
  GDBShape* Shape(GDBLayer_t* layer, int id) {
    GDBShape* shape = GDBGetShape(layer, id);
    if (shape) shapes_.push_back({layer, shape});
    return shape;
  }
  void Close(FILE* fp) {
    // Shapes are freed through their layer, so this must come before GDBClose ends the layers'
    // life.
    for (auto& [layer, shape] : shapes_) GDBShapeFree(layer, shape);
    shapes_.clear();
    GDBClose(fp);
  }
  TempDir dir_;
  IMPFatalScope trappable_;
  std::vector<std::pair<GDBLayer_t*, GDBShape*>> shapes_;
};

std::vector<int> LayerIds(FILE* fp) {
  std::vector<int> ids;
  // The walk starts from 0 and stops when no further id comes. The cap of 300 turns a walk that
  // does not end into a failed comparison instead of a hang.
  for (int id = GDBSegNext(fp, 116, 0); id > 0 && ids.size() < 300; id = GDBSegNext(fp, 116, id)) ids.push_back(id);
  return ids;
}

std::vector<int> ShapeIds(GDBLayer_t* layer) {
  std::vector<int> ids;
  // Shape ids start at 0, so the walk begins at -1 and only a negative id ends it.
  for (int id = GDBGetNext(layer, -1); id >= 0 && ids.size() < 1000; id = GDBGetNext(layer, id)) ids.push_back(id);
  return ids;
}

std::string Description(FILE* fp, int id) {
  char text[80] = {};
  GDBSegDescIO(fp, 0, 116, id, text);
  return text;
}

}  // namespace

TEST_F(GDALayers, LevelsGiveLayersByTheirElementKinds) {
  FILE* fp = Open("lineindex=1 text=3:hello text=3:world line=5:0,0,10,20 point3=5:7,8,9");
  ASSERT_NE(fp, nullptr);
  // A layer id is the level plus a base for the kind of element: 128 + 3 for the texts on level 3,
  // 5 itself for the line, and 64 + 5 for the point. Layers come in order of level, so one level's
  // kinds stay together.
  EXPECT_EQ(LayerIds(fp), (std::vector<int>{131, 5, 69}));
  EXPECT_EQ(Description(fp, 131), "Misc. Elements:03:LEVEL03");
  EXPECT_EQ(Description(fp, 5), "Vector Elements:05:LEVEL05");

  GDBLayer_t* misc = GDBGetLayer(fp, 131);
  ASSERT_NE(misc, nullptr);
  EXPECT_EQ(ShapeIds(misc), (std::vector<int>{0, 1}));
  GDBShape* s = Shape(misc, 1);
  ASSERT_NE(s, nullptr);
  // Field 5 carries the text of a text element, and its single vertex is the position.
  EXPECT_STREQ(s->pasRecord[5].s, "world");
  EXPECT_EQ(s->pasRecord[1].i, 1004);
  EXPECT_EQ(s->nVertices, 1);

  GDBLayer_t* lines = GDBGetLayer(fp, 5);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->nFields, 7);
  EXPECT_STREQ(lines->pasFieldDefn[0].pszName, "GraphicIndex");
  s = Shape(lines, 0);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->nVertices, 2);
  EXPECT_DOUBLE_EQ(s->pasVertices[1].x, 10);
  EXPECT_DOUBLE_EQ(s->pasVertices[1].y, 20);
  EXPECT_EQ(s->pasRecord[2].i, 7);
  GDBLayer_t* points = GDBGetLayer(fp, 69);
  ASSERT_NE(points, nullptr);
  s = Shape(points, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_DOUBLE_EQ(s->pasVertices[0].z, 9);
  // The level holds one point, so asking for a second shape gives null.
  EXPECT_EQ(Shape(points, 1), nullptr);
  // Level 5 has no text, so 128 + 5 is not a layer.
  EXPECT_EQ(GDBGetLayer(fp, 133), nullptr);
  Close(fp);
}

TEST_F(GDALayers, FeatureClassesFilterEveryLevel) {
  // Two sections supply classes and their names match without regard to case, while the line under
  // [Other] must be ignored. Everything has no filter. Roads takes lines on levels 1 to 5 except
  // 3.
  WriteFile(dir_.file("FEAT_CL.INI"),
            "[Scan Feature Class Names]\r\nEverything\r\n[feature class names]\r\nRoads=l:1-5,~3 2DLine\r\n"
            "[Other]\r\nIgnored=l:1\r\n");
  std::string options = "lineindex=1";
  for (int level = 1; level <= 6; ++level)
    options += " line=" + std::to_string(level) + ":0,0," + std::to_string(level) + ",1";
  options += " text=2:t point=4:1,1";
  FILE* fp = Open(options);
  ASSERT_NE(fp, nullptr);
  const std::vector<int> ids = LayerIds(fp);
  ASSERT_GE(ids.size(), 2u);
  // Class layers are numbered from 257 in the order of the file. Layer 259 would exist if the
  // [Other] section had been read.
  EXPECT_EQ(Description(fp, 257), "Feature Class: Everything");
  EXPECT_EQ(Description(fp, 258), "Feature Class: Roads");
  EXPECT_EQ(GDBGetLayer(fp, 259), nullptr);
  GDBLayer_t* everything = GDBGetLayer(fp, 257);
  ASSERT_NE(everything, nullptr);
  // Six lines, one text and one point pass a class without filters.
  EXPECT_EQ(ShapeIds(everything).size(), 8u);
  GDBLayer_t* roads = GDBGetLayer(fp, 258);
  ASSERT_NE(roads, nullptr);
  std::vector<double> ends;
  for (int id : ShapeIds(roads)) {
    GDBShape* s = Shape(roads, id);
    ASSERT_NE(s, nullptr);
    ends.push_back(s->pasVertices[1].x);
  }
  // Level 3 is excluded and level 6 lies outside the range. The text on level 2 and the point on
  // level 4 are dropped by the element type.
  EXPECT_EQ(ends, (std::vector<double>{1, 2, 4, 5}));
  Close(fp);
}

TEST_F(GDALayers, ClassLinesParseIntoRanges) {
  GDAFeatureClass c;
  // The letters choose a list whatever their case: l fills list 0, g list 1 and c list 3, while
  // the type name 2DLine goes to list 4. The x item leaves list 2 empty.
  ASSERT_TRUE(GDAParseFeatureClass("Roads=l:1-5,~3 2DLine G:All,7 x:9 c:~2-4", &c));
  EXPECT_EQ(c.name, "Roads");
  for (int level : {1, 2, 4, 5}) EXPECT_TRUE(GDAClassPasses(c.lists[0], level)) << level;
  for (int level : {0, 3, 6}) EXPECT_FALSE(GDAClassPasses(c.lists[0], level)) << level;
  EXPECT_TRUE(GDAClassPasses(c.lists[1], 7));
  // All beside a number does not open the list to everything: 7 passes and 8 does not.
  EXPECT_FALSE(GDAClassPasses(c.lists[1], 8));
  EXPECT_TRUE(GDAClassPasses(c.lists[2], 12345)) << "an empty list passes everything";
  EXPECT_FALSE(GDAClassPasses(c.lists[3], 3)) << "exclusions only";
  EXPECT_EQ(c.lists[4].size(), 1u);
  // A blank line defines no class, and a line without an equals sign is taken whole as the name.
  EXPECT_FALSE(GDAParseFeatureClass("   ", &c));
  ASSERT_TRUE(GDAParseFeatureClass("All of it", &c));
  EXPECT_EQ(c.name, "All of it");
}

TEST_F(GDALayers, TablesFeedTheirLayersFields) {
  FILE* fp = Open("pointindex=1 recno=1 table=1:3 table=2:4 point=4:5,6");
  ASSERT_NE(fp, nullptr);
  // Layer 68 is the point on level 4, as 64 + 4. Layer 195 is the table of kind 1 on level 3, as
  // 192 + 3. The table of kind 2 on level 4 gets no layer of its own, because its fields join the
  // point layer.
  EXPECT_EQ(LayerIds(fp), (std::vector<int>{68, 195}));
  GDBLayer_t* points = GDBGetLayer(fp, 68);
  ASSERT_NE(points, nullptr);
  // Seven built-in fields come first and the two table fields follow, so 42 and ALPHA sit at
  // indexes 7 and 8.
  ASSERT_EQ(points->nFields, 9);
  EXPECT_STREQ(points->pasFieldDefn[8].pszName, "NAME");
  GDBShape* s = Shape(points, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pasRecord[7].i, 42);
  EXPECT_STREQ(s->pasRecord[8].s, "ALPHA");

  GDBLayer_t* polygons = GDBGetLayer(fp, 195);
  ASSERT_NE(polygons, nullptr);
  EXPECT_EQ(Description(fp, 195), "Polygon DB:03:");
  // A polygon-table layer has just the table's own fields, without the built-in ones. Its shapes
  // are bare records, which is why the vertex count below is 0.
  EXPECT_EQ(polygons->nFields, 2);
  // Record 2 is free and record 3 deleted.
  EXPECT_EQ(ShapeIds(polygons), (std::vector<int>{0}));
  s = Shape(polygons, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pasRecord[0].i, 42);
  EXPECT_EQ(s->nVertices, 0);
  Close(fp);
}

TEST_F(GDALayers, TableFieldsOfOneNameGetNumberedNames) {
  FILE* fp = Open("recno=1 table=1:3 extrafield=NAME extrafield=NAME");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* polygons = GDBGetLayer(fp, 195);
  ASSERT_NE(polygons, nullptr);
  // Two fields from the table and two extra ones make four. The first NAME keeps its name and
  // later ones get _1 and _2 in order.
  ASSERT_EQ(polygons->nFields, 4);
  EXPECT_STREQ(polygons->pasFieldDefn[1].pszName, "NAME");
  EXPECT_STREQ(polygons->pasFieldDefn[2].pszName, "NAME_1");
  EXPECT_STREQ(polygons->pasFieldDefn[3].pszName, "NAME_2");
  GDBShape* s = Shape(polygons, 0);
  ASSERT_NE(s, nullptr);
  // Values must follow the field's position and not its name, or every NAME column would show
  // ALPHA.
  EXPECT_STREQ(s->pasRecord[1].s, "ALPHA");
  EXPECT_STREQ(s->pasRecord[3].s, "XY");
  Close(fp);
}
