// Polygon rasters over a channel joined to its tag layer: no-data pixels
// name no polygon, integer fields round half up, integer lists parse and
// print, fields are found and made once, tags are walked, and queries give
// pixel extents.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/ratpolygon.h"
#include "testsupport.h"

namespace ratpolygon_test {

namespace {

// A 10 x 5 raster of ids with no-data 0: polygon 5 covers pixels 2..4 of
// line 1, polygon 9 pixel 7 of line 3; polygon 12 has a tag but no pixel.
struct Polygons : ::testing::Test {
  // The steps build on each other: the join needs the id channel and its no-data entry in place,
  // and the extra fields and tags need the table the join returns. GDBCreateShape gives each tag
  // its number, under which the id is then stored in the key field.
  void SetUp() override {
    IDBRegister();
    fp = IDBCreate(dir.file("poly.zyq").c_str(), 10, 5, 1, 0, 0, 0, "BAND");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 0, 50, 10, -10, 0, 0);
    GDBProjectionIO(fp, 1, &p);
    std::vector<uint8_t> ids(50, 0);
    ids[12] = ids[13] = ids[14] = 5;
    ids[37] = 9;
    const int channel = 1;
    GDBByteChanIO(fp, 1, 0, 0, 10, 5, ids.data(), 10, 5, 1, &channel);
    GDBSetMetaDataEntry(fp, 2, 1, "NO_DATA_VALUE", "0");
    GDBLayer_t* table = GDBRasterCreateJoin(fp, 1, "PolyId", "Polygons", "");
    ASSERT_NE(table, nullptr);
    key = GDBGetFieldIndex(table, "PolyId");
    whole = GDBAddField(table, "Whole", GDB_FIELD_INTEGER, nullptr);
    list = GDBAddField(table, "List", GDB_FIELD_COUNTED_INT, nullptr);
    name = GDBAddField(table, "Name", GDB_FIELD_STRING, nullptr);
    for (int id : {5, 9, 12}) {
      const int shape = GDBCreateShape(table, -1);
      GDBField f{};
      f.i = id;
      GDBSetFieldValue(table, shape, key, f);
    }
  }
  void TearDown() override { GDBClose(fp); }
  TempDir dir;
  FILE* fp = nullptr;
  // The indices stay -1 until SetUp has found or made the fields in the joined table.
  int key = -1, whole = -1, list = -1, name = -1;
};

}  // namespace

TEST_F(Polygons, NoDataPixelsNameNoPolygon) {
  RATPolygon polygons(fp, 1, nullptr, "polygons", 3);
  ASSERT_TRUE(polygons.IsInitalized());
  EXPECT_EQ(key, polygons.GetKeyFieldIndex());
  EXPECT_EQ(nullptr, polygons.GetRecord(0, 0));
  EXPECT_EQ(nullptr, polygons.GetRecordRef(0, 0));
  EXPECT_EQ(nullptr, polygons.GetTagRef(0, 0));
  EXPECT_EQ(nullptr, polygons.GetTag(0.0));
  double value = 7;
  EXPECT_EQ(0, polygons.GetAttrValueNumeric(0, 0, whole, value));
  EXPECT_EQ(nullptr, polygons.GetAttrValueString(0, 0, whole));
  EXPECT_EQ(nullptr, polygons.GetRecord(-1, 0)) << "an unreadable pixel names none";
  // Pixel (3, 1) lies in polygon 5. The tag from GetTag is given back through FreeTag of the same
  // object.
  GDBShape* tag = polygons.GetTag(3, 1);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(5, tag->pasRecord[key].i);
  polygons.FreeTag(tag);
}

TEST_F(Polygons, NumbersTextsAndLists) {
  RATPolygon polygons(fp, 1, nullptr, "polygons", 3);
  struct Case {
    double written, stored;
  } cases[] = {{2.5, 3}, {-2.7, -2}, {7.49, 7}};
  // The stored numbers follow from adding 0.5 and cutting toward zero: 2.5 becomes 3.0 and gives
  // 3, -2.7 becomes -2.2 and gives -2, 7.49 becomes 7.99 and gives 7. The setter also writes the
  // stored number back into its argument. Writing at pixel 2 and reading at pixel 4 shows that the
  // value belongs to the polygon, not to the pixel.
  for (const auto& c : cases) {
    double value = c.written;
    EXPECT_EQ(1, polygons.SetAttrValueNumeric(2, 1, whole, value)) << c.written;
    EXPECT_EQ(c.stored, value) << c.written;
    double read = 0;
    EXPECT_EQ(1, polygons.GetAttrValueNumeric(4, 1, whole, read));
    EXPECT_EQ(c.stored, read) << c.written;
  }
  double value = 4.4;
  // This overload takes the polygon id itself. The text is read back through (7, 3), the one pixel
  // that carries id 9.
  EXPECT_EQ(1, polygons.SetAttrValueNumeric(9.0, whole, value));
  EXPECT_STREQ("4", polygons.GetAttrValueString(7, 3, whole));
  value = 1;
  EXPECT_EQ(0, polygons.SetAttrValueNumeric(2, 1, list, value)) << "a list takes no number";
  EXPECT_EQ(0.0, value);

  // The colon separates like the comma and spans no range: 7:9 adds 7 and 9 but not 8. Element 0
  // of the stored list is the count, hence 3, 4, 7, 9.
  EXPECT_EQ(1, polygons.SetAttrValueString(3, 1, list, "4, 7:9"));
  GDBField* record = polygons.GetRecord(2, 1);
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record[list].l, nullptr);
  EXPECT_EQ((std::vector<int32_t>{3, 4, 7, 9}), std::vector<int32_t>(record[list].l, record[list].l + 4));
  polygons.RecordFree(record);
  EXPECT_STREQ("4,7,9", polygons.GetAttrValueString(2, 1, list));
  // The text has 11 characters, so the 13 blanks expected before it make the default display 24
  // wide.
  EXPECT_EQ(1, polygons.SetAttrValueString(3, 1, name, "north field"));
  // Texts follow the field's display format; a format from the file that
  // is more than a padding is not handed to the formatter.
  EXPECT_EQ(std::string(13, ' ') + "north field", polygons.GetAttrValueString(4, 1, name));
  // Left-justified in 14 places, the 11 characters are followed by three blanks.
  GDBSetFieldFormat(polygons.GetTagLayer(), name, "%-14s");
  EXPECT_STREQ("north field   ", polygons.GetAttrValueString(4, 1, name));
  GDBSetFieldFormat(polygons.GetTagLayer(), name, "%n%s");
  EXPECT_STREQ("north field", polygons.GetAttrValueString(4, 1, name));
  EXPECT_EQ(1, polygons.SetAttrValueString(3, 1, whole, "12.6"));
  EXPECT_STREQ("13", polygons.GetAttrValueString(4, 1, whole));
  EXPECT_EQ(0, polygons.SetAttrValueString(3, 1, 17, "1")) << "no such field";
}

TEST_F(Polygons, FieldsTagsAndQueryExtents) {
  RATPolygon polygons(fp, 1, nullptr, "polygons", 3);
  EXPECT_EQ(name, polygons.GetAttributeIndex("NAME"));
  EXPECT_EQ(-1, polygons.GetAttributeIndex(nullptr));
  // The name matches the existing integer field regardless of case, so its index comes back
  // although another type is asked for. A name not yet present is appended as the last field.
  EXPECT_EQ(whole, polygons.CreateAttribute("whole", GDB_FIELD_DOUBLE, nullptr));
  const int fresh = polygons.CreateAttribute("Area", GDB_FIELD_DOUBLE, nullptr);
  EXPECT_EQ(polygons.GetNumFields() - 1, fresh);
  int tags = 0;
  // A negative id ends the walk. Polygon 12 is counted too, since tags are walked in the table and
  // not through pixels.
  for (int id = polygons.GetFirstTag(); id >= 0; id = polygons.GetNextTag(id)) ++tags;
  EXPECT_EQ(3, tags);

  // Extents are inclusive pixel bounds: polygon 5 spans (2, 1) to (4, 1), and joining polygon 9 at
  // (7, 3) stretches them to (7, 3). The result tells whether a tag matched, not whether a pixel
  // did: id 12 returns 1 and id 40 returns 0, yet both leave the bounds inverted, with minimum
  // above maximum.
  struct Case {
    const char* query;
    int result;
    std::vector<int> extent;
  } cases[] = {
      {"PolyId = 5", 1, {2, 1, 4, 1}},
      {"(PolyId = 5) or (PolyId = 9)", 1, {2, 1, 7, 3}},
      {"PolyId = 12", 1, {INT_MAX, INT_MAX, -2147483647, -2147483647}},
      {"PolyId = 40", 0, {INT_MAX, INT_MAX, -2147483647, -2147483647}},
  };
  for (const auto& c : cases) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    EXPECT_EQ(c.result, polygons.GetExtentsWithQuerry(x0, y0, x1, y1, c.query)) << c.query;
    EXPECT_EQ(c.extent, (std::vector<int>{x0, y0, x1, y1})) << c.query;
  }
}

}  // namespace ratpolygon_test
