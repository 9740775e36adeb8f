// Point tags of the classes of a thematic channel: position, area and
// perimeter per value, the no-data value left out, class names from the
// channel's metadata, a stop by the callback, the standard polygon fields,
// and class areas against GDAL's polygonizer.
#include "base/raster/polygoncover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "polygonize_testutil.h"
#include "testsupport.h"

namespace polygoncover_test {

namespace {

// A one-channel raster (16-bit unsigned, or 32-bit real) of the values
// row by row, with the upper-left corner and the pixel sizes given.
FILE* WriteRaster(const TempDir& dir, int width, int height, const std::vector<float>& values, bool real = false,
                  double ulx = 0, double uly = 0, double pw = 1, double ph = -1) {
  IDBRegister();
  static int made = 0;
  FILE* fp = IDBCreate(dir.file("r" + std::to_string(++made) + ".zyq").c_str(), width, height, 0, 0, real ? 0 : 1,
                       real ? 1 : 0, "BAND");
  EXPECT_NE(fp, nullptr) << IMPErrString();
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", ulx, uly, pw, ph, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  const int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, width, height, const_cast<float*>(values.data()), width, height, 1, &channel);
  return fp;
}

struct Tag {
  double value, area, perimeter, x, y;
  std::string name, description;
};

// The tags in shape-id order; a missing field reads -1 or "-".
std::vector<Tag> ReadTags(GDBLayer_t* tags) {
  const int value = GDBGetFieldIndex(tags, "PixelValue"), area = GDBGetFieldIndex(tags, "Area");
  const int perimeter = GDBGetFieldIndex(tags, "Perimeter"), name = GDBGetFieldIndex(tags, "Name");
  const int description = GDBGetFieldIndex(tags, "Description");
  std::vector<Tag> out;
  for (int id = GDBGetFirst(tags); id != -1; id = GDBGetNext(tags, id)) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(tags, id, &n);
    EXPECT_EQ(n, 1);
    out.push_back(Tag{GDBGetValue(tags, id, value), GDBGetValue(tags, id, area),
                      perimeter >= 0 ? GDBGetValue(tags, id, perimeter) : -1, n ? v[0].x : 0, n ? v[0].y : 0,
                      name >= 0 ? GDBGetValueString(tags, id, name) : "-",
                      description >= 0 ? GDBGetValueString(tags, id, description) : "-"});
  }
  return out;
}

}  // namespace

TEST(PolygonTagsTest, OneTagPerValueAtItsFirstPixel) {
  const double diamond = 4 * std::sqrt(0.5);
  struct Case {
    const char* what;
    int width, height;
    std::vector<float> values;
    const char* noData;  // null: no entry
    double pw, ph;
    int option;
    struct Expected {
      double value, area, perimeter, x, y;
    };
    std::vector<Expected> tags;
  } cases[] = {
      {"one pixel", 1, 1, {5}, nullptr, 1, -1, 1, {{5, 1, diamond, 0.5, -0.5}}},
      {"area only: no perimeter field", 1, 1, {5}, nullptr, 1, -1, 0, {{5, 1, -1, 0.5, -0.5}}},
      // Two patches of 2 apart: one tag at the first, counting both.
      {"two patches",
       4,
       3,
       {1, 2, 1, 1,  //
        1, 1, 1, 1,  //
        1, 1, 2, 2},
       nullptr,
       10,
       -10,
       0,
       {{1, 900, -1, 5, -5}, {2, 300, -1, 15, -5}}},
      {"no-data class untagged", 3, 1, {0, 4, 0}, "0", 2, -2, 0, {{4, 4, -1, 3, -1}}},
      {"without an entry 0 is a class", 3, 1, {0, 4, 0}, nullptr, 2, -2, 0, {{0, 8, -1, 1, -1}, {4, 4, -1, 3, -1}}},
      {"all no-data", 2, 2, {7, 7, 7, 7}, "7", 1, -1, 1, {}},
      // Ascending values give ascending shape ids.
      {"value order",
       3,
       1,
       {9, 3, 6},
       nullptr,
       1,
       -1,
       0,
       {{3, 1, -1, 1.5, -0.5}, {6, 1, -1, 2.5, -0.5}, {9, 1, -1, 0.5, -0.5}}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* fp = WriteRaster(dir, c.width, c.height, c.values, false, 0, 0, c.pw, c.ph);
    if (c.noData) GDBSetMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE", c.noData);
    GDBLayer_t* tags = GDBCreateLayer(fp, "Tags", "", nullptr);
    ASSERT_EQ(CreateRasterPolygonTags(fp, 1, tags, c.option), 1) << IMPErrString();
    EXPECT_EQ(GDBGetLayerType(tags, 0), static_cast<unsigned>(GDB_LTYPE_POINTS));
    EXPECT_GE(GDBGetFieldIndex(tags, "Area"), 0);
    EXPECT_EQ(GDBGetFieldType(tags, GDBGetFieldIndex(tags, "PixelValue")), GDB_FIELD_INTEGER);
    EXPECT_STREQ(GDBGetFieldFormat(tags, GDBGetFieldIndex(tags, "Area")), "%.0lf");
    EXPECT_EQ(GDBGetFieldIndex(tags, "Perimeter") >= 0, c.option != 0);
    const std::vector<Tag> got = ReadTags(tags);
    ASSERT_EQ(got.size(), c.tags.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].value, c.tags[k].value) << k;
      EXPECT_DOUBLE_EQ(got[k].area, c.tags[k].area) << k;
      EXPECT_NEAR(got[k].perimeter, c.tags[k].perimeter, 1e-12) << k;
      EXPECT_DOUBLE_EQ(got[k].x, c.tags[k].x) << k;
      EXPECT_DOUBLE_EQ(got[k].y, c.tags[k].y) << k;
    }
    // The channel's classes get the tags as their table.
    int key = -1;
    GDBLayer_t* joined = GDBRasterGetJoinLayer(fp, 1, &key);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(key, GDBGetFieldIndex(tags, "PixelValue"));
    GDBClose(fp);
  }
}

// Names and descriptions come from "Class_<n>_Name" and "Class_<n>_Desc"
// in any letter case, n the value cut to an integer; a class without an
// entry is left empty.
TEST(PolygonTagsTest, ClassNamesAndDescriptionsFromTheChannel) {
  TempDir dir;
  FILE* fp = WriteRaster(dir, 3, 1, {3.7f, 8, 1}, true);
  GDBSetMetaDataEntry(fp, 2, 1, "class_3_NAME", "Forest");
  GDBSetMetaDataEntry(fp, 2, 1, "Class_1_Desc", "Open water");
  GDBLayer_t* tags = GDBCreateLayer(fp, "Tags", "", nullptr);
  ASSERT_EQ(CreateRasterPolygonTags(fp, 1, tags, 1), 1) << IMPErrString();
  EXPECT_EQ(GDBGetFieldType(tags, GDBGetFieldIndex(tags, "PixelValue")), GDB_FIELD_FLOAT);
  const std::vector<Tag> got = ReadTags(tags);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].name, "");
  EXPECT_EQ(got[0].description, "Open water");
  EXPECT_FLOAT_EQ(got[1].value, 3.7f);
  EXPECT_EQ(got[1].name, "Forest");
  EXPECT_EQ(got[1].description, "");
  EXPECT_EQ(got[2].name, "");
  GDBClose(fp);
}

// A stop asked for while the lines are read writes nothing: the layer
// keeps what it held.
TEST(PolygonTagsTest, AStoppedReadingLeavesTheLayerAlone) {
  TempDir dir;
  FILE* fp = WriteRaster(dir, 2, 150, std::vector<float>(300, 4));
  GDBLayer_t* tags = GDBCreateLayer(fp, "Tags", "", nullptr);
  const GDBVertex v{1, 1, 0};
  GDBSetVertices(tags, GDBCreateShape(tags, -1), 1, &v);
  std::vector<double> seen;
  auto stop = [](double fraction, const char*, void* data) {
    auto* s = static_cast<std::vector<double>*>(data);
    s->push_back(fraction);
    return fraction < 0.5 ? 1 : 0;
  };
  EXPECT_EQ(CreateRasterPolygonTags(fp, 1, tags, 1, stop, &seen), 1);
  EXPECT_EQ(GDBGetNumShapes(tags), 1);
  EXPECT_EQ(GDBGetFieldIndex(tags, "PixelValue"), -1);
  // 150 lines report in steps of one hundredth, a line each.
  ASSERT_EQ(seen.size(), 51u);
  EXPECT_DOUBLE_EQ(seen[1], 0.01);
  GDBClose(fp);
}

TEST(PolygonTagsTest, StandardPolygonFieldsFoundOrAdded) {
  TempDir dir;
  FILE* fp = WriteRaster(dir, 1, 1, {1});
  GDBLayer_t* layer = GDBCreateLayer(fp, "Polygons", "", nullptr);
  GDBAddField(layer, "JOINKEY_A", GDB_FIELD_INTEGER, nullptr);
  // Text and list fields never serve, whatever their names.
  GDBAddField(layer, "RPArea_text", GDB_FIELD_STRING, nullptr);
  GDBAddField(layer, "rpperimeterList", GDB_FIELD_COUNTED_INT, nullptr);
  const int segment = GDBLayer2Segment(layer);
  int id = -9, area = -9, perimeter = -9;
  ASSERT_EQ(RP_FormPolygon::CreateStandardAttr(fp, segment, &id, &area, &perimeter), 1) << IMPErrString();
  GDBLayer_t* read = GDBGetLayer(fp, segment);
  EXPECT_EQ(id, 0);
  EXPECT_STREQ(GDBGetFieldName(read, area), "RPArea");
  EXPECT_STREQ(GDBGetFieldName(read, perimeter), "RPPerimeter");
  for (int f : {area, perimeter}) {
    EXPECT_EQ(GDBGetFieldType(read, f), GDB_FIELD_DOUBLE);
    EXPECT_STREQ(GDBGetFieldFormat(read, f), "%.0lf");
  }
  // Found the second time, nothing added.
  const int fields = GDBGetNumFields(read);
  int id2 = -9, area2 = -9, perimeter2 = -9;
  ASSERT_EQ(RP_FormPolygon::CreateStandardAttr(fp, segment, &id2, &area2, &perimeter2), 1);
  EXPECT_EQ(GDBGetNumFields(GDBGetLayer(fp, segment)), fields);
  EXPECT_EQ(area2, area);
  EXPECT_EQ(perimeter2, perimeter);
  // A segment that is no vector layer.
  EXPECT_EQ(RP_FormPolygon::CreateStandardAttr(fp, 99, &id2, &area2, &perimeter2), 0);
  EXPECT_EQ(id2, -1);
  GDBClose(fp);
}

// Area per class and the number of classes against GDAL's polygonizer,
// which makes a polygon per patch: the tags make one point per class,
// however many patches it has, its area the sum of theirs.
TEST(PolygonTagsTest, ClassAreasAgreeWithGdal) {
  const int w = 9, h = 7;
  const std::vector<float> values = {1, 1, 2, 2, 0, 3, 3, 1, 1,  //
                                     1, 2, 2, 0, 0, 3, 1, 1, 1,  //
                                     4, 4, 2, 0, 5, 5, 5, 2, 2,  //
                                     4, 0, 0, 0, 5, 1, 5, 2, 2,  //
                                     4, 4, 3, 3, 5, 5, 5, 0, 0,  //
                                     1, 1, 3, 0, 0, 4, 4, 4, 1,  //
                                     1, 0, 3, 3, 0, 4, 2, 2, 1};
  const double ulx = 351000.5, uly = 5100020.25, pw = 12.5, ph = -7.5;
  TempDir dir;
  const std::string script = polygonizetest::PolygonizeScript(w, h, values, ulx, uly, pw, ph, "0") +
                             "for v in sorted(area): print(v, count[v], repr(area[v]))\n";
  const std::string printed = GdalPython(dir, script);
  std::map<int, std::pair<int, double>> expected;
  std::istringstream in(printed);
  for (int v, n; in >> v >> n;) in >> expected[v].second, expected[v].first = n;
  if (expected.size() != 5u) GTEST_SKIP() << "python3-gdal and numpy are needed: " << printed;
  // Several classes come in more than one patch.
  EXPECT_GT(expected[1].first, 1) << printed;
  EXPECT_GT(expected[2].first, 1) << printed;

  FILE* fp = WriteRaster(dir, w, h, values, false, ulx, uly, pw, ph);
  GDBSetMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE", "0");
  GDBLayer_t* tags = GDBCreateLayer(fp, "Tags", "", nullptr);
  ASSERT_EQ(CreateRasterPolygonTags(fp, 1, tags, 1), 1) << IMPErrString();
  const std::vector<Tag> got = ReadTags(tags);
  ASSERT_EQ(got.size(), expected.size()) << printed;
  for (const Tag& t : got) {
    SCOPED_TRACE(t.value);
    ASSERT_TRUE(expected.count(static_cast<int>(t.value)));
    EXPECT_NEAR(t.area, expected[static_cast<int>(t.value)].second, 1e-6);
    // The point is the centre of a pixel of its class.
    const int column = static_cast<int>(std::floor((t.x - ulx) / pw)),
              row = static_cast<int>(std::floor((t.y - uly) / ph));
    EXPECT_EQ(values[static_cast<size_t>(row * w + column)], t.value);
  }
  GDBClose(fp);
}

}  // namespace polygoncover_test
