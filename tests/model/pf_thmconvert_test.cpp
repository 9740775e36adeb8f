// Thematic raster conversions through the process-function frame: groups
// of equal pixels against an outside labelling with the chosen
// connectivity, a point per group, and a bitmap of every pixel.
#include "model/pf_thmconvert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/raster/ratimage.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_thmconvert_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// Classes with groups that touch only at corners.
constexpr int kWidth = 8, kHeight = 6;
// Indexed row first, as kClasses[y][x]. At the top left the 1s at (0,0), (1,0) and (0,1) meet
// those at (2,1), (1,2) and (2,2) just at corners, so the six pixels are one group with 8
// neighbours and two groups with 4.
const int kClasses[kHeight][kWidth] = {{1, 1, 2, 2, 3, 3, 3, 1}, {1, 2, 1, 2, 3, 1, 3, 1}, {2, 1, 1, 2, 1, 3, 3, 1},
                                       {2, 2, 2, 1, 2, 2, 2, 2}, {3, 3, 1, 3, 3, 1, 1, 2}, {3, 1, 3, 1, 3, 1, 2, 1}};

// Each test gets its own directory with the class raster in it. A test builds a module with
// Module, sets its parameters, runs it by function name with Run, and then reads the output port.
class Thematic : public ::testing::Test {
 protected:
  // The registration has to come before any Run, which looks the function up by its name.
  void SetUp() override {
    RegisterGISProcessFunctions();
    IDBRegister();
    path = dir.file("classes.zyq");
    pftest::WriteGrid(
        path, kWidth, kHeight, 10, [](int x, int y) { return kClasses[y][x]; }, 1);
  }
  // Builds a one-input, one-output definition and a module on it. There is no model with pipes
  // here, so both ports are marked as connected by hand, and the input gets the file that path
  // names at the time of the call.
  std::unique_ptr<MModule> Module(const char* function, const char* in, const char* out, const char* outType,
                                  std::vector<const char*> parameters) {
    // The module is given a bare pointer to its definition, so the fixture keeps the definition
    // until the test has ended. Holding it by unique_ptr keeps the address fixed when the vector
    // grows.
    definitions.push_back(
        pftest::Batch(function, Key("Name", "String", function) + Tree("InputPorts", Port(in, "Raster")) +
                                    Tree("OutputPorts", Port(out, outType)) + pftest::Parameters(parameters)));
    auto module = std::make_unique<MModule>(1, definitions.back().get(), nullptr);
    module->GetNamedPort(in)->SetConnected(1);
    module->GetNamedPort(out)->SetConnected(1);
    pftest::GiveFile(module->GetNamedPort(in), path);
    return module;
  }
  int Run(const char* function, MModule* module) {
    return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
  }
  pftest::Dispatching events;
  TempDir dir;
  std::string path;
  std::vector<std::unique_ptr<MSBatchModule>> definitions;
};

// The group number of each pixel by scipy's labelling of each class, with
// 8 neighbours or 4; empty when scipy is missing.
std::vector<int> OracleGroups(bool corners) {
  // Becomes the inside of a Python list of lists, such as "[1,1,2,2,3,3,3,1,],[1,2,...". Python
  // accepts the trailing commas.
  std::string rows;
  for (const auto& row : kClasses) {
    rows += "[";
    for (int v : row) rows += std::to_string(v) + ",";
    rows += "],";
  }
  // scipy labels one class at a time and starts again from 1, so base lifts each class above the
  // groups already counted: if class 1 has n groups, the first group of class 2 is n + 1. Without
  // a structure scipy joins pixels across their sides only.
  const std::string script =
      "import numpy as np\nfrom scipy import ndimage\n"
      "a = np.array([" +
      rows + "])\nout = np.zeros(a.shape, int); base = 0\n" + "s = np.ones((3, 3)) if " + (corners ? "True" : "False") +
      " else None\n"
      "for v in np.unique(a):\n"
      "  lab, n = ndimage.label(a == v, structure=s); out[lab > 0] = lab[lab > 0] + base; base += n\n"
      "print(' '.join(str(x) for x in out.flatten()))\n";
  TempDir dir;
  WriteFile(dir.file("oracle.py"), script);
  int status = -1;
  // Error output lands in the same text, so the status has to be looked at before any number is
  // read from it.
  const std::string text = CommandOutput("/usr/bin/python3 '" + dir.file("oracle.py") + "' 2>&1", &status);
  std::vector<int> groups;
  if (status != 0) return groups;
  std::istringstream in(text);
  for (int g; in >> g;) groups.push_back(g);
  return groups;
}

}  // namespace

// The group numbers need not be the oracle's own numbers; what has to agree is which pixels share
// one. The method text selects the connectivity that the oracle is asked for.
TEST_F(Thematic, EqualPixelGroupsMatchAnOutsideLabelling) {
  struct Case {
    const char* method;
    bool corners;
  } cases[] = {{"one group", true}, {"Separate Groups", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::vector<int> oracle = OracleGroups(c.corners);
    // Also catches a list of the wrong length, which the loop below would index past its end. The
    // skip leaves the whole test, so the second method is not tried either.
    if (oracle.size() != static_cast<size_t>(kWidth * kHeight)) GTEST_SKIP() << "numpy and scipy are not installed";
    auto module = Module("PXUNIQUEPF", "InputRaster", "Output", "Raster", {"method"});
    module->GetNamedParameter("method")->SetValue(c.method);
    ASSERT_EQ(Run("PXUNIQUEPF", module.get()), 1) << module->GetLog();
    // The raster has no attribute table: said, and the run goes on.
    EXPECT_NE(std::string(module->GetLog()).find("does not have any attributes"), std::string::npos);
    MPort* out = module->GetNamedPort("Output");
    FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
    EXPECT_EQ(GDBChanType(fp, out->GetLayerNumber(0, kMDefaultLayers)), 4);
    // The comparison goes by position, so both lists have to run in the same order; the script's
    // flatten gives the rows from the top, each from left to right.
    const std::vector<float> values = pftest::ReadLayer(fp, out->GetLayerNumber(0, kMDefaultLayers));
    // One output value per oracle group and the other way round.
    std::map<float, int> toOracle;
    std::map<int, float> fromOracle;
    for (size_t k = 0; k < values.size(); ++k) {
      // emplace keeps an entry that is already there, so each pixel is compared with the first one
      // that had the same key. This direction fails when one output value covers two oracle
      // groups.
      EXPECT_EQ(toOracle.emplace(values[k], oracle[k]).first->second, oracle[k]) << "pixel " << k;
      // This direction fails when one oracle group is split over several output values. The check
      // above would miss that: a separate number for every pixel would pass it.
      EXPECT_EQ(fromOracle.emplace(oracle[k], values[k]).first->second, values[k]) << "pixel " << k;
    }
  }
}

// The raster is the same for both functions. AttributeMethod is declared but left without a value.
TEST_F(Thematic, PointsPerGroupAndABitmapOfEveryPixel) {
  auto points = Module("Ras2PntPF", "RasterLayer", "PointLayer", "Vector", {"AttributeMethod"});
  ASSERT_EQ(Run("Ras2PntPF", points.get()), 1) << points->GetLog();
  MPort* out = points->GetNamedPort("PointLayer");
  GDBLayer_t* layer = GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
  EXPECT_STREQ(layer->pszName, "Points");
  // The points are counted against groups joined across corners. Without scipy just this count is
  // left out and the rest of the test still runs.
  const std::vector<int> oracle = OracleGroups(true);
  if (!oracle.empty()) {
    // Used as a set: its size is the number of different group numbers.
    std::map<int, int> groups;
    for (int g : oracle) groups[g] = 1;
    EXPECT_EQ(GDBGetNumShapes(layer), static_cast<int>(groups.size()));
  }

  // Without the selection parameter every pixel is converted.
  auto bitmap = Module("RAS2BitPF", "InputRaster", "OutputBitmap", "Bitmap", {});
  ASSERT_EQ(Run("RAS2BitPF", bitmap.get()), 1) << bitmap->GetLog();
  MPort* bits = bitmap->GetNamedPort("OutputBitmap");
  RATProcessingImage image(bits->GetLayerFile(0, kMDefaultLayers), bits->GetLayerNumber(0, kMDefaultLayers), 1,
                           RAT_BUFFER_LINES, -1, nullptr, "check");
  int set = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Reset for each pixel, so that a value left over from the one before cannot be counted.
      double value = 0;
      image.GetValue(x, y, value);
      set += value != 0;
    }
  EXPECT_EQ(set, kWidth * kHeight);
}

// Classes 1 to 100 whose "Value" is their own number: 8-bit output with
// no-data 0; a text attribute is refused.
TEST_F(Thematic, AnAttributeSurfaceOfTheSmallestTypeAndNoTextField) {
  // Replaces the fixture's class raster, since Module hands over whatever path names.
  path = dir.file("hundred.zyq");
  // Pixel values run from 1 at (0,0) to 100 at (9,9), one pixel for each class.
  pftest::WriteGrid(
      path, 10, 10, 10, [](int x, int y) { return y * 10 + x + 1; }, 1);
  FILE* fp = GDBOpen(path.c_str(), "r+");
  GDBLayer_t* table = GDBRasterCreateJoin(fp, 1, "Class", "Classes", "");
  // The key field comes with the join and is looked up; the other two fields are added here.
  const int key = GDBGetFieldIndex(table, "Class");
  const int value = GDBAddField(table, "Value", GDB_FIELD_INTEGER, nullptr);
  const int name = GDBAddField(table, "Name", GDB_FIELD_STRING, nullptr);
  for (int c = 1; c <= 100; ++c) {
    const int id = GDBCreateShape(table, -1);
    GDBSetValue(table, id, key, c);
    GDBSetValue(table, id, value, c);
    GDBSetValueString(table, id, name, "class");
  }
  // The file is closed before the modules below open it through their input ports.
  GDBClose(fp);
  // The empty log text of the first case is found in any log, so that case checks nothing there.
  struct Case {
    const char* field;
    int result;
    const char* log;
  } cases[] = {{"Value", 1, ""},
               {"Name", 0, "Error: Cannot use a string or counted integer field."},
               {"Missing", 0, "Error: The name of the attribute to write is invalid."},
               {"", 0, "Error: No attribute to write could be found."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    auto module = Module("THMR2RasPF", "InputTHMR", "Output", "Raster", {"NumericFieldName1", "Query"});
    module->GetNamedParameter("NumericFieldName1")->SetValue(c.field);
    ASSERT_EQ(Run("THMR2RasPF", module.get()), c.result) << module->GetLog();
    EXPECT_NE(std::string(module->GetLog()).find(c.log), std::string::npos) << module->GetLog();
    // A refused run has no output raster to look at.
    if (!c.result) continue;
    MPort* out = module->GetNamedPort("Output");
    FILE* result = out->GetLayerFile(0, kMDefaultLayers);
    const int channel = out->GetLayerNumber(0, kMDefaultLayers);
    EXPECT_EQ(GDBChanType(result, channel), 1);
    EXPECT_STREQ(GDBFetchMetaDataEntry(result, 2, channel, "NO_DATA_VALUE"), "0.000000");
    const std::vector<float> pixels = pftest::ReadLayer(result, channel);
    // The pixel at index k is of class k + 1, and its attribute is the same number: index 0 gives
    // 1 and index 99 gives 100.
    for (size_t k = 0; k < pixels.size(); ++k) ASSERT_EQ(pixels[k], static_cast<float>(k + 1)) << k;
  }
}

}  // namespace pf_thmconvert_test
