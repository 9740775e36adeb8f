// A thematic raster to the surface of one attribute: the value per class
// with its no-data and selection rules, the progress steps and the
// stored no-data text.
#include "base/raster/polysurface.h"

#include <gtest/gtest.h>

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
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace polysurface_test {

namespace {

// Classes 1 to 5 in one line, a second channel for the surface, and a
// table: class 1 -> 10, 2 -> the field's no-data, 3 -> 30 then 31, 4
// without a record, 5 -> 50 (not selected).
struct Classes {
  // Each of the height lines holds the same five classes, so a taller raster changes the number of
  // lines to process but not the values expected per line.
  explicit Classes(const TempDir& dir, int height = 1) {
    IDBRegister();
    fp = IDBCreate(dir.file("c.zyq").c_str(), 5, height, 0, 0, 0, 2, "BAND");
    std::vector<float> line = {1, 2, 3, 4, 5};
    const int channel = 1;
    // The 1 after the file makes the call write the line; the same call with 0 reads it back in
    // Surface.
    for (int y = 0; y < height; ++y) GDBRealChanIO(fp, 1, 0, y, 5, 1, line.data(), 5, 1, 1, &channel);
    table = GDBRasterCreateJoin(fp, 1, "Class", "Classes", "");
    const int key = GDBGetFieldIndex(table, "Class");
    value = GDBAddField(table, "Value", GDB_FIELD_DOUBLE, nullptr);
    text = GDBAddField(table, "Name", GDB_FIELD_STRING, nullptr);
    GDBSetFieldNoDataValue(table, value, "-5");
    for (auto [cls, v] : std::vector<std::pair<int, double>>{{1, 10}, {2, -5}, {3, 30}, {3, 31}, {5, 50}}) {
      const int id = GDBCreateShape(table, -1);
      GDBSetValue(table, id, key, cls);
      GDBSetValue(table, id, value, v);
      GDBSetValueString(table, id, text, "x");
      // Class 5 stays out of the selection, so its 50 appears in a surface only while selectedOnly
      // is 0.
      if (cls != 5) GDBAddToLayerSelection(table, id);
    }
  }
  ~Classes() { GDBClose(fp); }
  std::vector<float> Surface(int field, int selectedOnly) {
    PolygonToSurface(fp, 1, fp, 2, field, -9999, selectedOnly, nullptr, nullptr);
    std::vector<float> out(5);
    const int channel = 2;
    GDBRealChanIO(fp, 0, 0, 0, 5, 1, out.data(), 5, 1, 1, &channel);
    return out;
  }
  FILE* fp = nullptr;
  GDBLayer_t* table = nullptr;
  // Field indexes in the table, set by the constructor and passed to PolygonToSurface to choose
  // the attribute.
  int value = -1, text = -1;
};

}  // namespace

TEST(PolygonToSurfaceTest, ValuePerClass) {
  TempDir dir;
  Classes c(dir);
  // Class 2 holds the field's own no-data value -5 and class 4 has no record, so both become
  // -9999. Class 3 keeps 30 from its first record, not the later 31.
  EXPECT_EQ(c.Surface(c.value, 0), (std::vector<float>{10, -9999, 30, -9999, 50}));
  EXPECT_EQ(c.Surface(c.value, 1), (std::vector<float>{10, -9999, 30, -9999, -9999}));
  // A string field gives 1 wherever the class has a record. Class 2 gets 1 too, since -5 is
  // no-data for the value field only.
  EXPECT_EQ(c.Surface(c.text, 0), (std::vector<float>{1, 1, 1, -9999, 1}));
  EXPECT_STREQ(GDBFetchMetaDataEntry(c.fp, 2, 2, "NO_DATA_VALUE"), "-9999.000000");
}

TEST(PolygonToSurfaceTest, ProgressEveryStepAndAMissingFileIsAnError) {
  TempDir dir;
  Classes c(dir, 100);
  std::vector<double> calls;
  // The lambda captures nothing; the vector reaches it through the data pointer.
  auto record = [](double f, const char* message, void* data) {
    EXPECT_STREQ(message, "Converting Thematic Raster to Raster");
    static_cast<std::vector<double>*>(data)->push_back(f);
    return 1;
  };
  PolygonToSurface(c.fp, 1, c.fp, 2, c.value, 0, 0, record, &calls);
  std::vector<double> expected;
  // With 100 lines a call comes every 10 lines: 0, 0.1 up to 0.9, then the closing 1.0001. The
  // comparison is exact, so the fractions are divided out here, not summed in steps of 0.1.
  for (int y = 0; y < 100; y += 10) expected.push_back(y / 100.0);
  expected.push_back(1.0001);
  EXPECT_EQ(calls, expected);
  EXPECT_FALSE(IMPTrapHere([&] { PolygonToSurface(c.fp, 1, nullptr, 2, c.value, 0, 0, nullptr, nullptr); }));
  EXPECT_NE(std::string(IMPErrString()).find("both covers must be defined"), std::string::npos);
}

// Classes of a real channel joined on a double key: pixels and keys meet
// at the channel's precision.
TEST(PolygonToSurfaceTest, FractionalClassesFindTheirRecords) {
  TempDir dir;
  IDBRegister();
  FILE* fp = IDBCreate(dir.file("f.zyq").c_str(), 2, 1, 0, 0, 0, 2, "BAND");
  // 0.1f widened to double is about 0.1000000015, not the key's 0.1, so an exact comparison of
  // doubles would miss it. 2.5 is the same in both types.
  std::vector<float> line = {0.1f, 2.5f};
  const int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, 2, 1, line.data(), 2, 1, 1, &channel);
  GDBLayer_t* table = GDBCreateLayer(fp, "Classes", "", nullptr);
  const int key = GDBAddField(table, "Class", GDB_FIELD_DOUBLE, nullptr);
  const int value = GDBAddField(table, "Value", GDB_FIELD_DOUBLE, nullptr);
  for (auto [cls, v] : std::vector<std::pair<double, double>>{{0.1, 7}, {2.5, 9}}) {
    const int id = GDBCreateShape(table, -1);
    GDBSetValue(table, id, key, cls);
    GDBSetValue(table, id, value, v);
  }
  ASSERT_GE(GDBRasterAddJoin(fp, 1, table, key), 0);
  // The no-data value -1 differs from both 7 and 9, so a class that missed its record would show.
  PolygonToSurface(fp, 1, fp, 2, value, -1, 0, nullptr, nullptr);
  std::vector<float> out(2);
  const int second = 2;
  GDBRealChanIO(fp, 0, 0, 0, 2, 1, out.data(), 2, 1, 1, &second);
  EXPECT_EQ(out, (std::vector<float>{7, 9}));
  GDBClose(fp);
}

}  // namespace polysurface_test
