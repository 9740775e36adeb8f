// Reference polygons on overlay polygons through the shipped module: the
// query made from the range or the expression, shares, counts and sums on
// the copied overlay polygons with their own fields kept, an overlay
// raster on another grid, and the field choices of the module.
#include "model/pf_polyref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_polyref_test {

namespace {

// Both rasters of a case are written with this same string, so they differ in values and pixel
// size but share one georeferencing.
const char* const kGeosys = "UTM    11 D000";

// One row of a test layer. The id also sets the x position of its shape.
struct Record {
  int id;
  int cls;
  double area;
  const char* name;
};

// A layer of records with "ID", "CLASS", "AREA" and "NAME" in a file of
// its own.
int WriteRecords(const std::string& path, const std::vector<Record>& records) {
  IDBRegister();
  FILE* fp = IDBCreate(path.c_str(), 12, 10, 1, 0, 0, 0, "BAND");
  GDBLayer_t* layer = GDBCreateLayer(fp, "Polygons", "", nullptr);
  // The order of these calls fixes the field indexes 0 to 3 used for the values below, and also
  // the order "ID|CLASS|AREA|NAME" that the last test expects in the choices.
  GDBAddField(layer, "ID", 4, nullptr);
  GDBAddField(layer, "CLASS", 4, nullptr);
  GDBAddField(layer, "AREA", 2, nullptr);
  GDBAddField(layer, "NAME", 3, nullptr);
  for (const Record& r : records) {
    // The shape number comes from the layer and is independent of the "ID" field, so the module
    // has to match polygons through the field value.
    const int shape = GDBCreateShape(layer, -1);
    // Each shape is a single point without extent, for example x = 1001 for id 1. The shares and
    // counts therefore have to come from the raster pixels.
    const GDBVertex v[1] = {{1000.0 + r.id, 1995, 0}};
    GDBSetVertices(layer, shape, 1, v);
    GDBSetValue(layer, shape, 0, r.id);
    GDBSetValue(layer, shape, 1, r.cls);
    GDBSetValue(layer, shape, 2, r.area);
    GDBSetValueString(layer, shape, 3, r.name);
  }
  // The segment number is taken while the file is still open, because the layer belongs to it.
  const int segment = GDBLayer2Segment(layer);
  IDBClose(fp);
  return segment;
}

class PolyRef : public ::testing::Test {
 protected:
  // Registration has to come first, since the tests look their process functions up by name.
  void SetUp() override { RegisterGISProcessFunctions(); }

 public:
  // Reference polygon 1 on columns 0 to 2, 2 on the rest of a 12 x 10
  // grid; overlay polygon 7 over all of it, drawn at `pixel` metres.
  std::unique_ptr<MModule> Module(double pixel, const std::vector<std::pair<const char*, const char*>>& values) {
    // The module receives only a raw pointer, so the fixture keeps the definition alive. A further
    // call replaces it, which is why each loop lets its module go before asking for the next.
    definition = pftest::Shipped("PolyRefPF");
    auto module = std::make_unique<MModule>(1, definition.get(), nullptr);
    // A new number per call gives every module its own four files, so a later case does not write
    // over the files of an earlier one.
    const std::string run = std::to_string(++made);
    const std::string refRaster = dir.file("ref" + run + ".zyq"), overRaster = dir.file("over" + run + ".zyq");
    pftest::WriteGrid(
        refRaster, 12, 10, 1, [](int x, int) { return x < 3 ? 1.0f : 2.0f; }, 1, kGeosys);
    // The pixel count follows the pixel size so that the extent stays 12 by 10: at 0.5 the overlay
    // raster has 24 x 20 pixels.
    const int n = static_cast<int>(12 / pixel), m = static_cast<int>(10 / pixel);
    pftest::WriteGrid(
        overRaster, n, m, pixel, [](int, int) { return 7.0f; }, 1, kGeosys);
    const std::string refs = dir.file("refs" + run + ".zyq"), overs = dir.file("overs" + run + ".zyq");
    Give(module.get(), "InputA", refRaster, 2, 1);
    // WriteRecords runs while the arguments are evaluated, so the file is complete and closed
    // before Give opens it.
    Give(module.get(), "InputB", refs, 116, WriteRecords(refs, {{1, 3, 10, "one"}, {2, 4, 20, "two"}}));
    Give(module.get(), "InputC", overRaster, 2, 1);
    // No pixel holds the value 8, so "dry" is the overlay polygon that nothing touches and whose
    // sum and count must be 0.
    Give(module.get(), "InputD", overs, 116, WriteRecords(overs, {{7, 0, 0.5, "lake"}, {8, 0, 0, "dry"}}));
    // Column reads the result from this port, so it is marked connected although no pipe leads
    // from it.
    module->GetNamedPort("OutputA")->SetConnected(1);
    for (auto [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"POLYID", "ID"}, {"OVERPOLYID", "ID"}, {"COUNT", "REFCOUNT"}, {"ATTRIBUTE1", "AREA"}})
      module->GetNamedParameter(name)->SetValue(value);
    // The values of the case are set after the defaults, so a name given in both takes the value
    // of the case.
    for (auto [name, value] : values) module->GetNamedParameter(name)->SetValue(value);
    return module;
  }
  // Puts one layer of a file on an input port. The handle is opened and closed here, and callers
  // need not keep the file open for the later run.
  static void Give(MModule* module, const char* port, const std::string& path, int type, int layer) {
    FILE* fp = GDBOpen(path.c_str(), "r");
    module->GetNamedPort(port)->SetLayer(fp, layer, type, 0, kMDefaultLayers);
    GDBClose(fp);
    module->GetNamedPort(port)->SetConnected(1);
  }
  int Run(MModule* module) {
    // The error number is cleared so that an error left by an earlier case cannot be taken for one
    // of this run.
    IMPSetErrno(0);
    return PFTExecute(FindProcessFunction("PolyRefPF", ""), module, nullptr);
  }
  // Field values of the copied overlay polygons, in order.
  std::vector<std::string> Column(MModule* module, const char* field) {
    MPort* out = module->GetNamedPort("OutputA");
    GDBLayer_t* layer = GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
    const int f = GDBGetFieldIndex(layer, field);
    // A missing field yields one telling entry, so the comparison fails with a readable text and
    // no invalid index is used.
    if (f < 0) return {"no field"};
    std::vector<std::string> values;
    for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id))
      values.push_back(GDBGetValueString(layer, id, f));
    return values;
  }

  pftest::Dispatching events;
  TempDir dir;
  std::unique_ptr<MSBatchModule> definition;
  int made = 0;
};

}  // namespace

TEST_F(PolyRef, QueryFromTheExpressionOrTheRange) {
  struct Case {
    const char* expr;
    const char* query;
    const char* range;
    int result;
    const char* text;
  };
  // One value after the field name gives an equality and two give inclusive bounds. A name alone
  // or three values are refused with 0, while an empty range is accepted and gives an empty query.
  for (const Case& c : {
           Case{"YES", "CLASS > 1", "CLASS,3", 1, "CLASS > 1"},
           // Only "YES" itself chooses the expression.
           Case{"yes", "CLASS > 1", "CLASS,3", 1, "(CLASS = 3)"},
           Case{"NO", "", "AREA,10,20", 1, "(AREA >= 10) and (AREA <= 20)"},
           Case{"NO", "", "", 1, ""},
           Case{"NO", "", "AREA", 0, ""},
           Case{"NO", "", "AREA,1,2,3", 0, ""},
       }) {
    auto module = Module(1, {{"QUERYEXPR", c.expr}, {"QUERY", c.query}, {"QUERYRANGE", c.range}});
    // The old text must be gone in every case, including the refused ones, where the expected
    // query is empty.
    std::string query = "stale";
    EXPECT_EQ(PolyRefQueryText(module.get(), &query), c.result) << c.range;
    EXPECT_EQ(query, c.text) << c.range;
    if (!c.result) EXPECT_NE(std::string(module->GetLog()).find("QUERYRANGE"), std::string::npos) << c.range;
  }
}

TEST_F(PolyRef, SharesCountsAndSumsOnTheCopiedOverlays) {
  // Sums and counts are listed in the order of the overlay polygons, 7 before 8. Shares are texts
  // looked for in the report.
  struct Case {
    double pixel;
    const char* range;
    std::vector<std::string> sums;
    std::vector<std::string> counts;
    std::vector<const char*> shares;
  };
  // Without a range both areas count, 10 + 20 = 30. With "CLASS,3" only reference polygon 1
  // remains, so the sum is 10 and its 30 pixels are the whole of the selected area, 100.00.
  for (const Case& c : {
           // 30 of 120 pixels: 25 %; each reference polygon's area enters
           // the sum once, not per pixel.
           Case{1, "", {"30", "0"}, {"2", "0"}, {"25.00", "75.00"}},
           Case{1, "CLASS,3", {"10", "0"}, {"1", "0"}, {"100.00"}},
           // An overlay raster of half-metre pixels is brought onto the
           // reference grid first.
           Case{0.5, "", {"30", "0"}, {"2", "0"}, {"25.00", "75.00"}},
       }) {
    const std::string report = dir.file("report.txt");
    auto module = Module(c.pixel, {{"QUERYRANGE", c.range}, {"Report", report.c_str()}});
    ASSERT_EQ(Run(module.get()), 1) << module->GetLog();
    EXPECT_EQ(Column(module.get(), "AREA_SUM"), c.sums) << c.range;
    EXPECT_EQ(Column(module.get(), "REFCOUNT"), c.counts) << c.range;
    // The overlay polygons' own fields keep their values.
    EXPECT_EQ(Column(module.get(), "NAME"), (std::vector<std::string>{"lake", "dry"}));
    const std::string text = ReadFile(report);
    EXPECT_NE(text.find("Intersect Reference Polygon(s) on Overlay Polygon Report"), std::string::npos);
    for (const char* share : c.shares) EXPECT_NE(text.find(share), std::string::npos) << share << "\n" << text;
    // The log must hold the report as well. Its last character is left out of the comparison.
    EXPECT_NE(std::string(module->GetLog()).find(text.substr(0, text.size() - 1)), std::string::npos);
  }
}

TEST_F(PolyRef, MissingNamesAndEmptySelectionsFail) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> values;
    const char* message;
  };
  // Each case spoils one setting of an otherwise working module, so the message can be traced to
  // that setting. The classes are 3 and 4, so "CLASS,9" is a well-formed query that selects
  // nothing.
  for (const Case& c : {
           Case{{{"QUERYRANGE", "CLASS,9"}}, "No Polygons match query string (CLASS = 9)"},
           Case{{{"POLYID", "NOPE"}}, "Polygon Attribute Id Name is Invalid !!"},
           Case{{{"OVERPOLYID", "NOPE"}}, "Overlay Polygon Attribute Id Name is Invalid !!"},
           Case{{{"ATTRIBUTE2", "NOPE"}}, "Statistic Reference Attribute Name is Invalid NOPE!!"},
       }) {
    auto module = Module(1, c.values);
    EXPECT_EQ(Run(module.get()), 0) << c.message;
    EXPECT_NE(std::string(module->GetLog()).find(c.message), std::string::npos) << module->GetLog();
  }
}

TEST_F(PolyRef, APipedReferenceLayersFieldsAreTheChoicesUntilUnpiped) {
  definition = pftest::Shipped("PolyRefPF");
  ASSERT_NE(definition, nullptr);
  auto source = pftest::Batch("CommentPf", pftest::Key("Name", "String", "Polygons") +
                                               pftest::Tree("OutputPorts", pftest::Port("Out", "Vector")));
  // The model is declared after the source definition and so is destroyed before it, while both
  // definitions used by its modules still exist.
  MModel model(nullptr, "polyref.mod");
  auto* from = new MModule(model.GetNewModuleId(), source.get(), nullptr);
  model.AddModule(from);
  auto* to = new MModule(model.GetNewModuleId(), definition.get(), nullptr);
  model.AddModule(to);
  ProcessFunction configure = FindProcessFunction("PolyRefConfigPF", "");
  ASSERT_NE(configure, nullptr);
  const std::vector<const char*> reference = {"POLYID", "ATTRIBUTE1", "ATTRIBUTE2", "ATTRIBUTE3", "ATTRIBUTE4"};
  // The choices are read afresh at each call, so the same helper serves before and after the pipe
  // is deleted.
  auto choices = [&](const char* name) { return std::string(to->GetNamedParameter(name)->GetValidValues()); };

  const std::string refs = dir.file("refs.zyq");
  const int segment = WriteRecords(refs, {{1, 3, 10, "one"}});
  ASSERT_TRUE(model.ConnectPorts(from->GetNamedPort("Out"), to->GetNamedPort("InputB")));
  MPipe* pipe = to->GetNamedPort("InputB")->GetPipe();
  ASSERT_NE(pipe, nullptr);
  FILE* fp = GDBOpen(refs.c_str(), "r");
  // Here the layer is set on the pipe and not on the port, so the configuration has to find the
  // fields through the connection.
  pipe->SetLayer(fp, segment, 116, 0);
  GDBClose(fp);
  // Choices left from an earlier connection of the overlay port.
  to->GetNamedParameter("OVERPOLYID")->SetValueList("STALE");
  EXPECT_EQ(configure(to, to), 1);
  for (const char* name : reference) EXPECT_EQ(choices(name), "ID|CLASS|AREA|NAME") << name;
  EXPECT_EQ(choices("OVERPOLYID"), "") << "the unconnected overlay port: the defined choices, none";

  pipe->ClearLayers();
  model.DeletePipe(pipe);
  // Pending events are dispatched before the port is checked, so that any part of the deletion
  // left to the queue is done.
  events.dispatcher.DispatchLoop(EvAllButLowest);
  ASSERT_EQ(to->GetNamedPort("InputB")->GetPipe(), nullptr);
  // The same call without the pipe must put the defined choices back, which are empty for all the
  // reference parameters.
  EXPECT_EQ(configure(to, to), 1);
  for (const char* name : reference) EXPECT_EQ(choices(name), "") << name;
}

}  // namespace pf_polyref_test
