// Class label points of a thematic raster: the middle of the longest run,
// areas, names and descriptions from the class metadata, copied table
// fields only where a class has a record, and the table's area field
// refreshed through the data access layer.
#include "base/raster/rasterattributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace rasterattributes_test {

namespace {

// One label point as read back from the output layer. Equality compares the doubles exactly, which
// works because pixels of 2 x 2 units put every expected coordinate and area on a whole number.
struct Point {
  int value;
  double x, y, area;
  std::string name, extra;
  bool operator==(const Point& o) const {
    return value == o.value && x == o.x && y == o.y && area == o.area && name == o.name && extra == o.extra;
  }
};

// Lets gtest print the points themselves when a vector comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Point& p) {
  return out << "{" << p.value << " " << p.x << "," << p.y << " " << p.area << " " << p.name << " " << p.extra << "}";
}

// One 8-bit channel of width x height, pixels of 2 x 2 map units from
// (0, 2 height), no-data 0.
class ClassRaster {
 public:
  // The upper-left corner is at y = 2 * height and y falls by 2 a line, so the raster's lower edge
  // lies at y = 0. The values go line by line from the top and must number width * height.
  ClassRaster(const TempDir& dir, int width, int height, std::vector<float> values) {
    IDBRegister();
    fp_ = IDBCreate(dir.file("a.zyq").c_str(), width, height, 1, 0, 0, 0, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    ProjInfo_t p{};
    Geosys2ProjInfo2(&p, "METRE", 0, 2.0 * height, 2, -2, 0, 0);
    GDBProjectionIO(fp_, 1, &p);
    const int channel = 1;
    GDBRealChanIO(fp_, 1, 0, 0, width, height, values.data(), width, height, 1, &channel);
    GDBSetMetaDataEntry(fp_, 2, 1, "NO_DATA_VALUE", "0");
  }
  // Locals die in reverse order, so a test must declare its TempDir before the raster for the file
  // to be closed before the directory object goes.
  ~ClassRaster() { GDBClose(fp_); }
  ClassRaster(const ClassRaster&) = delete;
  ClassRaster& operator=(const ClassRaster&) = delete;
  // Runs the operation on channel 1 into a new layer and reads that layer back in id order. The
  // argument extra names one more field to fetch, for checking what the attribute copy brought
  // along.
  std::vector<Point> Points(int copy, const char* extra = "Soil") {
    GDBLayer_t* points = GDBCreateLayer(fp_, "Centroids", "", nullptr);
    RasterAttributes op;
    op.SetLayer(fp_, LAYERDEF_IMAGE, 1, 0);
    op.SetOutput(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(points));
    op.SetAttrCopy(copy);
    EXPECT_EQ(op.Run(), 1) << IMPErrString();
    std::vector<Point> got;
    // Looked up only after Run, since the layer was created here without adding any fields.
    const int pv = GDBGetFieldIndex(points, "PixelValue"), area = GDBGetFieldIndex(points, "Area");
    for (int id = GDBGetFirst(points); id != -1; id = GDBGetNext(points, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(points, id, &n);
      // A shape without vertices gives -1 for both coordinates, so it shows up as a mismatch
      // instead of reading v[0] out of bounds.
      Point p{static_cast<int>(GDBGetValue(points, id, pv)),
              n ? v[0].x : -1,
              n ? v[0].y : -1,
              GDBGetValue(points, id, area),
              "",
              ""};
      // A missing field leaves the string empty, just as an empty value does; names_ below keeps
      // the two cases apart for "Name".
      if (GDBGetFieldIndex(points, "Name") >= 0)
        p.name = GDBGetValueString(points, id, GDBGetFieldIndex(points, "Name"));
      if (GDBGetFieldIndex(points, extra) >= 0)
        p.extra = GDBGetValueString(points, id, GDBGetFieldIndex(points, extra));
      got.push_back(p);
    }
    names_ = GDBGetFieldIndex(points, "Name") >= 0;
    return got;
  }
  // Joins a record table to channel 1 through its "Class" field. The records are left to the
  // caller, so a test decides which classes have one.
  GDBLayer_t* Table() {
    GDBLayer_t* table = GDBRasterCreateJoin(fp_, 1, "Class", "Classes", "");
    GDBSetLayerType(table, GDB_LTYPE_TABLE);
    return table;
  }
  bool HadNames() const { return names_; }
  FILE* fp() const { return fp_; }

 private:
  FILE* fp_ = nullptr;
  bool names_ = false;
};

}  // namespace

TEST(RasterAttributesTest, LabelPointsAtTheMiddleOfTheLongestRun) {
  TempDir dir;
  // Class 1: runs of 2 (line 0) and 3 (line 1, the longest); class 2: two
  // runs of 2, the first wins; class 3: one pixel; 0 is no data.
  ClassRaster r(dir, 5, 3,
                {1, 1, 0, 2, 2,  //
                 1, 1, 1, 0, 3,  //
                 0, 2, 2, 0, 0});
  // Class 1 starts its run at pixel 0, so the middle is 0 + 3 / 2 = 1: x = 1.5 * 2 = 3 and y = 6 -
  // 1.5 * 2 = 3. The area counts all of the class, not just the run: 5 pixels of 4 units make 20.
  const std::vector<Point> expected = {{1, 3, 3, 20, "", ""},  // pixel 1 of line 1
                                       {2, 9, 5, 16, "", ""},  // pixel 4 of line 0 (3 + 2 / 2)
                                       {3, 9, 3, 4, "", ""}};  // its own pixel's centre
  EXPECT_EQ(r.Points(0), expected);
  EXPECT_FALSE(r.HadNames());  // no class metadata, no "Name" field
}

TEST(RasterAttributesTest, NamesFromMetadataAndCopiesOnlyWhereARecordIs) {
  TempDir dir;
  ClassRaster r(dir, 3, 1, {4, 4, 6});
  GDBSetMetaDataEntry(r.fp(), 2, 1, "Class_4_Name", "Lake");
  GDBSetMetaDataEntry(r.fp(), 2, 1, "Class_6_Name", "Moor");
  GDBLayer_t* table = r.Table();
  const int key = GDBGetFieldIndex(table, "Class");
  const int soil = GDBAddField(table, "Soil", GDB_FIELD_STRING, nullptr);
  const int id = GDBCreateShape(table, -1);
  GDBSetValue(table, id, key, 6);
  GDBSetValueString(table, id, soil, "peat");
  // Both names come from the metadata, but only class 6 has a record, so class 4 keeps an empty
  // "Soil".
  const std::vector<Point> expected = {{4, 3, 1, 8, "Lake", ""}, {6, 5, 1, 4, "Moor", "peat"}};
  EXPECT_EQ(r.Points(1), expected);
}

TEST(RasterAttributesTest, TheTablesAreaFieldIsRefreshed) {
  TempDir dir;
  ClassRaster r(dir, 3, 1, {4, 4, 6});
  GDBLayer_t* table = r.Table();
  const int key = GDBGetFieldIndex(table, "Class");
  const int area = GDBAddField(table, "Area", GDB_FIELD_DOUBLE, nullptr);
  GDBSetAreaField(table, "Area");
  for (int v : {4, 6, 9}) GDBSetValue(table, GDBCreateShape(table, -1), key, v);
  // Two pixels of class 4 give 8 and one of class 6 gives 4, written into the field that
  // GDBSetAreaField named.
  GDBUpdateRasterSystemFields(r.fp(), 2, 1);
  std::vector<double> areas;
  for (int id = GDBGetFirst(table); id != -1; id = GDBGetNext(table, id)) areas.push_back(GDBGetValue(table, id, area));
  // Class 9 has no pixel: its area stays as it was.
  EXPECT_EQ(areas, (std::vector<double>{8, 4, 0}));
}

TEST(RasterAttributesTest, OneInputOnly) {
  TempDir dir;
  ClassRaster r(dir, 1, 1, {1});
  RasterAttributes op;
  op.SetLayer(r.fp(), LAYERDEF_IMAGE, 1, 0);
  // Even with identical arguments a second call adds an input instead of replacing the first, so
  // Run sees two and raises an error, which the trap turns into false.
  op.SetLayer(r.fp(), LAYERDEF_IMAGE, 1, 0);
  EXPECT_FALSE(IMPTrapHere([&] { op.Run(); }));
  EXPECT_NE(std::string(IMPErrString()).find("Must specifiy only 1 raster input layers."), std::string::npos);
}

}  // namespace rasterattributes_test
