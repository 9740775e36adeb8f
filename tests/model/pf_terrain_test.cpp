// The terrain process functions: unsuitable visibility inputs refused
// without an output layer, suitable ones failing with a log line while no
// visible-area finder exists; the perspective view's view points and
// targets against a projection worked out here, its missing inputs, and
// the shipped module run in a model file.
#include "model/pf_terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/segments.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_terrain_test {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

TEST(Inview, RefusesUnsuitableInputsAndHandsOnNoUncomputedRaster) {
  RegisterGISProcessFunctions();
  TempDir dir;
  const std::string dem = dir.file("dem.zyq"), points = dir.file("p.zyq");
  pftest::WriteGrid(dem, 6, 4, 10, [](int x, int y) { return x + y; });
  IDBRegister();
  FILE* fp = IDBCreate(points.c_str(), 6, 4, 0, 0, 0, 0, "BAND");
  const int segment = pftest::AddShapes(fp, "V", {{{1020, 1980, 0}}});
  IDBClose(fp);
  struct Case {
    const char* what;
    int demLayers;
    const char* pointType;
    bool checked;  // the inputs pass and the missing finder is logged
  } cases[] = {{"two DEM layers", 2, "Vector", false},
               {"a raster for the view points", 1, "Raster", false},
               {"suitable inputs", 1, "Vector", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto definition = pftest::Batch(
        "InviewPF", Key("Name", "String", "INVIEW") +
                        Tree("InputPorts", Port("DEMInputLayer") + Port("ViewpointInputLayer", c.pointType)) +
                        Tree("OutputPorts", Port("DEMOutputLayer")) +
                        pftest::Parameters({"CALCAREA", "CALCPERIMETER", "MINPOLYPIXEL"}));
    MModule module(1, definition.get(), nullptr);
    FILE* file = GDBOpen(dem.c_str(), "r");
    for (int i = 0; i < c.demLayers; ++i)
      module.GetNamedPort("DEMInputLayer")->SetLayer(file, 1, 2, i, kMDefaultLayers);
    GDBClose(file);
    MPort* viewpoints = module.GetNamedPort("ViewpointInputLayer");
    if (std::string(c.pointType) == "Vector") {
      file = GDBOpen(points.c_str(), "r");
      viewpoints->SetLayer(file, segment, 116, 0, kMDefaultLayers);
    } else {
      file = GDBOpen(dem.c_str(), "r");
      viewpoints->SetLayer(file, 1, 2, 0, kMDefaultLayers);
    }
    GDBClose(file);
    module.GetNamedPort("DEMOutputLayer")->SetConnected(1);
    EXPECT_EQ(PFTExecute(FindProcessFunction("InviewPF", ""), &module, nullptr), 0);
    EXPECT_EQ(module.GetNamedPort("DEMOutputLayer")->GetLayerCount(kMDefaultLayers), 0);
    EXPECT_EQ(std::string(module.GetLog()).find("No visible-area finder is available") != std::string::npos, c.checked)
        << module.GetLog();
  }
}

namespace {

// A 10 x 10 ramp of 10 m pixels from (1000, 2000), rising 5 a row to the
// north, so that every mesh line faces a viewer in the south.
std::string Ramp(TempDir& dir) {
  const std::string dem = dir.file("ramp.zyq");
  pftest::WriteGrid(dem, 10, 10, 10, [](int, int y) { return (9 - y) * 5.0; });
  return dem;
}

// The same ramp twice, as two layers of one file.
std::string TwoRamps(TempDir& dir) {
  const std::string dem = dir.file("ramps.zyq");
  pftest::WriteRaster(dem, 10, 10, 2, 4, [](int, int, int y) { return (9 - y) * 5.0f; });
  FILE* fp = GDBOpen(dem.c_str(), "r+");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 1000, 2000, 10, -10, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  GDBClose(fp);
  return dem;
}

// The mesh nodes of the ramp with ten lines (at the pixel centres) seen in
// parallel projection from v towards t: x across the line of sight, y up
// the picture, z towards the viewer.
std::vector<GDBVertex> ProjectedNodes(const GDBVertex& v, const GDBVertex& t) {
  const double f = std::atan2(v.y - t.y, v.x - t.x), e = std::atan2(v.z - t.z, std::hypot(v.x - t.x, v.y - t.y));
  std::vector<GDBVertex> nodes;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      const double dx = 1005 + 10 * j - t.x, dy = 1995 - 10 * i - t.y, dz = (9 - i) * 5.0 - t.z;
      nodes.push_back({-std::sin(f) * dx + std::cos(f) * dy,
                       -std::sin(e) * std::cos(f) * dx - std::sin(e) * std::sin(f) * dy + std::cos(e) * dz,
                       std::cos(e) * std::cos(f) * dx + std::cos(e) * std::sin(f) * dy + std::sin(e) * dz});
    }
  return nodes;
}

// Every vertex of the layer is one of the nodes.
::testing::AssertionResult AllNodes(GDBLayer_t* layer, const std::vector<GDBVertex>& nodes) {
  int shapes = 0;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id), ++shapes) {
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
    for (int k = 0; k < count; ++k) {
      bool found = false;
      for (const GDBVertex& n : nodes)
        found = found ||
                (std::fabs(n.x - v[k].x) < 1e-6 && std::fabs(n.y - v[k].y) < 1e-6 && std::fabs(n.z - v[k].z) < 1e-6);
      if (!found)
        return ::testing::AssertionFailure()
               << "shape " << id << " vertex " << v[k].x << "," << v[k].y << "," << v[k].z << " is no node";
    }
  }
  if (shapes != 180) return ::testing::AssertionFailure() << shapes << " shapes";
  return ::testing::AssertionSuccess();
}

const std::vector<const char*> kViewParameters = {
    "TargetType", "TargetX", "TargetY", "TargetZ",         "ViewPoint", "A_Bearing",  "A_Height",   "A_Distance",
    "R_X",        "R_Y",     "R_Z",     "VertExageration", "NumLines",  "FlatBorder", "NoDataValue"};

}  // namespace

// The view point as given ("ViewPoint" "1") or by bearing, angle and
// distance from the target, and the target as given or at the DEM's centre
// with the heights lifted to the terrain's mid height, for each of two
// DEM layers alike: each view's lines are the mesh nodes projected from
// the view point the parameters mean. A "NoDataValue" without a value
// makes no height missing, even with the flat border (the ramp's lowest
// row is 0).
TEST(PerspectiveViewPF, ViewPointsAndTargets) {
  RegisterGISProcessFunctions();
  TempDir dir;
  const std::string dem = Ramp(dir), twice = TwoRamps(dir);
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> values;
    GDBVertex view, target;
    int layers;
  } cases[] = {
      {"absolute view point, the angles ignored, no no-data value",
       {{"FlatBorder", "1"},
        {"TargetType", "0"},
        {"TargetX", "1050"},
        {"TargetY", "1950"},
        {"TargetZ", "0"},
        {"ViewPoint", "1"},
        {"R_X", "1030"},
        {"R_Y", "900"},
        {"R_Z", "700"},
        {"A_Bearing", "123"},
        {"A_Height", "45"},
        {"A_Distance", "5"}},
       {1030, 900, 700},
       {1050, 1950, 0},
       1},
      {"bearing 0, angle 90 and 1000: due south at the target's height",
       {{"TargetType", "0"},
        {"TargetX", "1040"},
        {"TargetY", "1960"},
        {"TargetZ", "5"},
        {"ViewPoint", "0"},
        {"A_Bearing", "0"},
        {"A_Height", "90"},
        {"A_Distance", "1000"}},
       {1040, 960, 5},
       {1040, 1960, 5},
       1},
      {"bearing 0, angle 60 and 1000",
       {{"TargetType", "0"},
        {"TargetX", "1040"},
        {"TargetY", "1960"},
        {"TargetZ", "0"},
        {"ViewPoint", "0"},
        {"A_Bearing", "0"},
        {"A_Height", "60"},
        {"A_Distance", "1000"}},
       {1040, 1960 - 1000 * std::sin(60 * 0.017453292519943295), 1000 * std::cos(60 * 0.017453292519943295)},
       {1040, 1960, 0},
       1},
      {"target at the centre of two layers, each lifted to the mid height 22.5",
       {{"TargetType", "1"},
        {"TargetX", "0"},
        {"TargetY", "0"},
        {"TargetZ", "0"},
        {"ViewPoint", "1"},
        {"R_X", "1050"},
        {"R_Y", "950"},
        {"R_Z", "300"}},
       {1050, 950, 322.5},
       {1050, 1950, 22.5},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<MSBatchModule> definition = pftest::Shipped("PerspectiveViewPF");
    ASSERT_NE(definition, nullptr);
    MModule module(1, definition.get(), nullptr);
    pftest::GiveFile(module.GetNamedPort("InputRaster"), c.layers == 2 ? twice : dem);
    module.GetNamedPort("OutputVector")->SetConnected(1);
    module.GetNamedParameter("NumLines")->SetValue("10");
    for (auto& [name, value] : c.values) module.GetNamedParameter(name)->SetValue(value);
    ASSERT_EQ(PFTExecute(FindProcessFunction("PerspectiveViewPF", ""), &module, nullptr), 1) << module.GetLog();
    MPort* output = module.GetNamedPort("OutputVector");
    ASSERT_EQ(output->GetLayerCount(kMDefaultLayers), c.layers);
    FILE* fp = output->GetLayerFile(0, kMDefaultLayers);
    for (int i = 0; i < c.layers; ++i) {
      GDBLayer_t* layer =
          GDBGetLayer(output->GetLayerFile(i, kMDefaultLayers), output->GetLayerNumber(i, kMDefaultLayers));
      ASSERT_NE(layer, nullptr);
      EXPECT_TRUE(AllNodes(layer, ProjectedNodes(c.view, c.target))) << "layer " << i;
    }
    // The output file takes the DEM's georeferencing.
    ProjInfo_t georef{};
    GDBProjectionIO(fp, 0, &georef);
    EXPECT_EQ(georef.ul_x, 1000);
    EXPECT_EQ(georef.pixel_y, -10);
  }
}

// A missing DEM, output port or parameter is logged with its own line and
// fails the module.
TEST(PerspectiveViewPF, MissingInputsAreLogged) {
  RegisterGISProcessFunctions();
  TempDir dir;
  const std::string dem = Ramp(dir);
  std::vector<const char*> withoutLines;
  for (const char* name : kViewParameters)
    if (std::string(name) != "NumLines") withoutLines.push_back(name);
  struct Case {
    const char* what;
    bool demLayer;
    const char* output;
    std::vector<const char*> parameters;
    const char* logged;
  } cases[] = {
      {"no DEM layer", false, "OutputVector", kViewParameters, "Error: DEM layer is mandatory.\n"},
      {"no output port", true, "Other", kViewParameters, "Error: No output vector layer was provided.\n"},
      {"no line count", true, "OutputVector", withoutLines, "Error: No Number of Lines Parameter could be found.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto definition = pftest::Batch(
        "PerspectiveViewPF", Key("Name", "String", "PERSPEC") + Tree("InputPorts", Port("InputRaster")) +
                                 Tree("OutputPorts", Port(c.output, "Vector")) + pftest::Parameters(c.parameters));
    MModule module(1, definition.get(), nullptr);
    if (c.demLayer) pftest::GiveFile(module.GetNamedPort("InputRaster"), dem);
    EXPECT_EQ(PFTExecute(FindProcessFunction("PerspectiveViewPF", ""), &module, nullptr), 0);
    EXPECT_NE(std::string(module.GetLog()).find(c.logged), std::string::npos) << module.GetLog();
  }
}

// The shipped module in a model file run by the runner: the DEM imported,
// the view exported as a vector file read back here.
TEST(PerspectiveViewPF, TheShippedModuleRunsInAModelFile) {
  TempDir dir;
  const std::string dem = Ramp(dir);
  const std::string out = dir.file("view.zyq");
  using pftest::ModelArea, pftest::ModelModule, pftest::ModelPipe, pftest::ModelValues;
  const std::string model = Tree(
      "Model",
      Tree("DrawOrderedModules", ModelModule(0, "Import",
                                             ModelArea("OutputPortArea", "Output", "OutputRaster1") +
                                                 ModelValues({{"Filename", dem}, {"LayerSelection", dem + "|1^1"}})) +
                                     ModelModule(1, "PERSPEC",
                                                 ModelValues({{"TargetType", "1"},
                                                              {"ViewPoint", "1"},
                                                              {"R_X", "1050"},
                                                              {"R_Y", "950"},
                                                              {"R_Z", "300"},
                                                              {"NumLines", "10"}})) +
                                     ModelModule(2, "Export",
                                                 ModelArea("InputPortArea", "Input", "InputVector1", "Vector") +
                                                     ModelValues({{"Filename", out}, {"OutputFormat", ""}}))) +
          Tree("DrawOrderedPipes", ModelPipe(0, "OutputRaster1", 0, "InputRaster", 1) +
                                       ModelPipe(1, "OutputVector", 1, "InputVector1", 2, "Vector")));
  int status = -1;
  const std::string said = pftest::RunModelText(dir, model, &status);
  ASSERT_EQ(status, 0) << said;
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  const int segment = GDBSegNext(fp, 116, 0);
  ASSERT_GT(segment, 0);
  EXPECT_TRUE(AllNodes(GDBGetLayer(fp, segment), ProjectedNodes({1050, 950, 322.5}, {1050, 1950, 22.5})));
  GDBClose(fp);
}

}  // namespace pf_terrain_test
