// Centroids through the process-function frame: one input kind at a
// time, closed lines only when polygons are asked for, the source's
// attributes copied or joined, and a point per class of a raster.
#include "model/pf_centroid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_centroid_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// Fixture whose helpers follow the order of a run: Module builds a module, GiveShapes or
// GiveRaster attaches input to its ports, Run executes it by name, and Points opens the layer it
// produced. Every input file lives in the fixture's temporary directory.
class Centroids : public ::testing::Test {
 protected:
  // Runs before each test, ahead of the lookup by name in Run and the creation of input files.
  void SetUp() override {
    RegisterGISProcessFunctions();
    IDBRegister();
  }
  std::unique_ptr<MModule> Module() {
    // The definition is built by hand, so a port or parameter that a test looks up by name has to
    // be listed here.
    definitions.push_back(
        pftest::Batch("GDBCentrPF", Key("Name", "String", "GDBCentrPF") +
                                        Tree("InputPorts", Port("Input", "Vector") + Port("InputTHMR", "Raster")) +
                                        Tree("OutputPorts", Port("OutputPoints", "Vector")) +
                                        pftest::Parameters({"method", "AttributeMethod", "UseSelection"})));
    auto module = std::make_unique<MModule>(1, definitions.back().get(), nullptr);
    // Only the output is connected here. The inputs stay unconnected until a Give helper is
    // called, which is what lets a test run with both kinds or with neither.
    module->GetNamedPort("OutputPoints")->SetConnected(1);
    return module;
  }
  // The shapes on the port; with an owner, an integer field "OWNER"
  // holding it for every shape.
  void GiveShapes(MPort* port, const std::vector<std::vector<GDBVertex>>& shapes, int owner = 0) {
    // The counter is shared with GiveRaster and moves on with each call, so no two inputs of a
    // test share a file.
    const std::string path = dir.file("v" + std::to_string(files++) + ".zyq");
    FILE* fp = IDBCreate(path.c_str(), 100, 100, 0, 0, 0, 0, "BAND");
    const int segment = pftest::AddShapes(fp, "Parcels", shapes);
    // An owner of 0 means no "OWNER" field at all, so 0 itself cannot serve as a test value.
    if (owner) {
      GDBLayer_t* layer = GDBGetLayer(fp, segment);
      GDBField zero{};
      const int field = GDBAddField(layer, "OWNER", GDB_FIELD_INTEGER, &zero);
      GDBField value{};
      value.i = owner;
      for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) GDBSetFieldValue(layer, id, field, value);
      GDBSyncLayer(layer);
    }
    // The port is given its layer while the file is still open; the handle is closed only
    // afterwards.
    port->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
    port->SetConnected(1);
    IDBClose(fp);
  }
  void GiveRaster(MPort* port) {
    const std::string path = dir.file("r" + std::to_string(files++) + ".zyq");
    // Columns 0 to 2 are class 1 (12 pixels); of the rest, rows 0 and 1 are class 2 and rows 2 and
    // 3 class 3 (6 pixels each).
    pftest::WriteGrid(
        path, 6, 4, 10, [](int x, int y) { return x < 3   ? 1
                                                  : y < 2 ? 2
                                                          : 3; }, 1);
    pftest::GiveFile(port, path);
    port->SetConnected(1);
  }
  int Run(MModule* module) { return PFTExecute(FindProcessFunction("GDBCentrPF", ""), module, nullptr); }
  // Meaningful only after a successful Run, since file and layer number are both read from the
  // output port.
  GDBLayer_t* Points(MModule* module) {
    MPort* out = module->GetNamedPort("OutputPoints");
    return GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
  }
  pftest::Dispatching events;
  TempDir dir;
  int files = 0;
  // Modules hold a bare pointer to their definition. Keeping the definitions in the fixture makes
  // them outlive the modules, which are locals of the tests.
  std::vector<std::unique_ptr<MSBatchModule>> definitions;
};

}  // namespace

TEST_F(Centroids, OneInputKindAtATime) {
  auto both = Module();
  GiveShapes(both->GetNamedPort("Input"), {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}}});
  GiveRaster(both->GetNamedPort("InputTHMR"));
  EXPECT_EQ(Run(both.get()), 0);
  EXPECT_NE(std::string(both->GetLog()).find("Can not specify both a vector and thematic raster layer"),
            std::string::npos)
      << both->GetLog();
  auto neither = Module();
  EXPECT_EQ(Run(neither.get()), 0);
  EXPECT_NE(std::string(neither->GetLog()).find("No vector or thematic raster layer specified"), std::string::npos)
      << neither->GetLog();
}

TEST_F(Centroids, PolygonsOnlyKeepsTheClosedLinesOfALineLayer) {
  struct Case {
    const char* method;
    int points;
  } cases[] = {{"Polygons only", 1}, {"All shapes", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    auto module = Module();
    module->GetNamedParameter("method")->SetValue(c.method);
    module->GetNamedParameter("AttributeMethod")->SetValue("Link");
    // An open two-point line comes first, then a 10 by 10 square closed by repeating its first
    // vertex; only the square counts as a polygon.
    GiveShapes(module->GetNamedPort("Input"),
               {{{0, 0, 0}, {10, 20, 0}}, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}});
    ASSERT_EQ(Run(module.get()), 1) << module->GetLog();
    GDBLayer_t* points = Points(module.get());
    ASSERT_EQ(GDBGetNumShapes(points), c.points);
    // Not copying: each point names its source shape.
    const int field = GDBGetFieldIndex(points, "SrcId");
    ASSERT_GE(field, 0);
    // The last point belongs to the square in both cases. Its source id is 1 even when it is the
    // only point, so ids must not be renumbered after the line is skipped.
    int last = -1;
    for (int id = GDBGetFirst(points); id != -1; id = GDBGetNext(points, id)) last = id;
    EXPECT_EQ(GDBGetFieldValue(points, last, field)->i, 1);
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(points, last, &count);
    ASSERT_EQ(count, 1);
    // Strict bounds reject a corner of the square, and also the middle of the open line, (5, 10),
    // whose y is not below 10.
    EXPECT_GT(v[0].x, 0);
    EXPECT_LT(v[0].x, 10);
    EXPECT_GT(v[0].y, 0);
    EXPECT_LT(v[0].y, 10);
  }
}

TEST_F(Centroids, CopyingBringsTheSourceValuesOntoThePoints) {
  auto module = Module();
  module->GetNamedParameter("AttributeMethod")->SetValue("copy");
  GiveShapes(module->GetNamedPort("Input"), {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}}, 42);
  ASSERT_EQ(Run(module.get()), 1) << module->GetLog();
  GDBLayer_t* points = Points(module.get());
  const int copied = GDBGetFieldIndex(points, "OWNER");
  ASSERT_GE(copied, 0);
  // The link field must be absent when values are copied; the two ways of carrying attributes
  // exclude each other.
  EXPECT_LT(GDBGetFieldIndex(points, "SrcId"), 0);
  EXPECT_EQ(GDBGetFieldValue(points, GDBGetFirst(points), copied)->i, 42);
}

TEST_F(Centroids, OnePointPerClassOfARaster) {
  auto module = Module();
  GiveRaster(module->GetNamedPort("InputTHMR"));
  ASSERT_EQ(Run(module.get()), 1) << module->GetLog();
  // The 24 pixels hold three classes, so the count follows the classes and not the pixels.
  EXPECT_EQ(GDBGetNumShapes(Points(module.get())), 3);
}

}  // namespace pf_centroid_test
