// The merge of thematic raster polygons through the shipped module: key
// fields from the parameters, the merge mode and diagonal joining from
// their texts, and the refusals of unknown fields and of a channel with
// values that have no record.
#include "model/pf_thmmerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_thmmerge_test {

namespace {

// Polygons 1 2 / 3 4 of 10 by 10 units; 1 and 4 are of zone A, 2 and 3 of
// zone B, so that equal zones touch only at the centre corner.
class ThematicMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGISProcessFunctions();
    IDBRegister();
  }
  // The raster with the given fourth pixel, joined by ID to the polygons'
  // table.
  std::string Write(const char* name, int fourth) {
    // Callers pass a new name for each raster they need within one test, as all of them go to the
    // same directory.
    const std::string path = dir.file(name);
    // The table below has records 1 to 4, so a fourth pixel of 9 is a value without a record.
    const int pixels[2][2] = {{1, 2}, {3, fourth}};
    pftest::WriteGrid(
        path, 2, 2, 10, [&](int x, int y) { return pixels[y][x]; }, 2);
    FILE* fp = GDBOpen(path.c_str(), "r+");
    GDBLayer_t* table = GDBCreateLayer(fp, "Polygons", "Polygons", "");
    const int key = GDBAddField(table, "ID", GDB_FIELD_INTEGER, nullptr);
    const int zone = GDBAddField(table, "ZONE", GDB_FIELD_STRING, nullptr);
    for (int id = 1; id <= 4; ++id) {
      const int shape = GDBCreateShape(table, -1);
      GDBSetValue(table, shape, key, id);
      GDBSetValueString(table, shape, zone, id == 1 || id == 4 ? "A" : "B");
    }
    // The join pairs a pixel value with the record whose ID equals it, which is how a pixel gets
    // its zone.
    GDBRasterAddJoin(fp, 1, table, key);
    GDBClose(fp);
    return path;
  }
  // Each call replaces the definition that the module before it points to, so an earlier module
  // must be gone by then. The loops below keep to this by making one module per pass.
  std::unique_ptr<MModule> Module(const std::string& path, const char* method, const char* diagonal,
                                  std::vector<std::pair<int, const char*>> fields) {
    definition = pftest::Shipped("THMRMerPF");
    // An ASSERT would not compile here, because it returns without a value.
    EXPECT_NE(definition, nullptr);
    auto module = std::make_unique<MModule>(1, definition.get(), nullptr);
    module->GetNamedPort("ThematicRaster")->SetConnected(1);
    module->GetNamedPort("Output")->SetConnected(1);
    pftest::GiveFile(module->GetNamedPort("ThematicRaster"), path);
    module->GetNamedParameter("method")->SetValue(method);
    module->GetNamedParameter("JoinAtDiagonal")->SetValue(diagonal);
    // The number in each pair picks the parameter: {2, "ZONE"} sets FieldName2 and leaves
    // FieldName1 as it was.
    for (const auto& [k, field] : fields)
      module->GetNamedParameter(("FieldName" + std::to_string(k)).c_str())->SetValue(field);
    return module;
  }
  static int Run(MModule* module) { return PFTExecute(FindProcessFunction("THMRMerPF", ""), module, nullptr); }

  TempDir dir;
  std::unique_ptr<MSBatchModule> definition;
};

}  // namespace

// The zones lie A B / B A. By sides alone nothing touches its own zone and four polygons stay.
// With corners, pixel 4 joins 1 and pixel 3 joins 2, which gives 1 2 / 2 1. "All Polygons" reaches
// the same result without the diagonal. The odd texts show that "adjacentXYZ" counts as adjacent
// and "yes please" as yes, while "Y" alone does not.
TEST_F(ThematicMerge, TheMethodAndTheDiagonalChooseWhichPolygonsMerge) {
  const std::string path = Write("zones.zyq", 4);
  struct Case {
    const char* method;
    const char* diagonal;
    std::vector<float> pixels;
    int records;
  } cases[] = {
      {"Adjacent Polygons", "NO", {1, 2, 3, 4}, 4},
      {"adjacentXYZ", "yes please", {1, 2, 2, 1}, 2},
      {"Adjacent", "Y", {1, 2, 3, 4}, 4},
      {"All Polygons", "NO", {1, 2, 2, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " / " + c.diagonal);
    // The field is given as the second one with the first left unset, so a gap in the numbered
    // fields is accepted.
    auto module = Module(path, c.method, c.diagonal, {{2, "ZONE"}});
    ASSERT_EQ(Run(module.get()), 1) << module->GetLog() << IMPErrString();
    MPort* out = module->GetNamedPort("Output");
    FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
    const int channel = out->GetLayerNumber(0, kMDefaultLayers);
    EXPECT_EQ(pftest::ReadLayer(fp, channel), c.pixels);
    // Starts at a number that stands for no field, so a key left unwritten cannot match the one
    // looked up below.
    int key = -2;
    GDBLayer_t* table = GDBRasterGetJoinLayer(fp, channel, &key);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->pszName, "Attributes");
    EXPECT_EQ(key, GDBGetFieldIndex(table, "PixelValue"));
    EXPECT_EQ(GDBGetNumShapes(table), c.records);
    const int first = GDBGetFirst(table);
    // The four pixels cover 400 square units, shared equally: 100 for each of four records, 200
    // for each of two.
    EXPECT_DOUBLE_EQ(GDBGetValue(table, first, GDBGetFieldIndex(table, "Area")), 100.0 * 4 / c.records);
    char description[64] = "";
    GDBChanDescIO(fp, 0, channel, description);
    EXPECT_STREQ(description, "POLYMERGE result");
  }
}

// In the first case the valid ZONE does not make up for the unknown field beside it. The second
// names no field at all. In the third the field is fine and the raster is at fault.
TEST_F(ThematicMerge, UnknownFieldsAndValuesWithoutARecordAreRefused) {
  struct Case {
    int fourth;
    std::vector<std::pair<int, const char*>> fields;
    const char* error;
  } cases[] = {
      {4, {{2, "ZONE"}, {3, "NOPE"}}, "Cannot find attribute fields"},
      {4, {}, "Cannot find attribute fields"},
      {9,
       {{1, "ZONE"}},
       "No Metadata for NO_DATA_VALUE 0r pixel value exists without a corresponding attribute record"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The counter gives every case its own file.
    const std::string path = Write(("refused" + std::to_string(n++) + ".zyq").c_str(), c.fourth);
    auto module = Module(path, "Adjacent Polygons", "NO", c.fields);
    EXPECT_EQ(Run(module.get()), 0);
    // The error number is the same for all the refusals, so only the text tells them apart.
    EXPECT_EQ(IMPErrno(), 3);
    EXPECT_NE(std::string(IMPErrString()).find(c.error), std::string::npos) << IMPErrString();
  }
}

}  // namespace pf_thmmerge_test
