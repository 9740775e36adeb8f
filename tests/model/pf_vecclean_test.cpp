// Vector cleaning and weeding through the process-function frame: layers
// refused by kind, points dropped with a warning, a shoot step only with
// a tolerance, polygons built from lines, and one thinned layer per input.
#include "model/pf_vecclean.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_vecclean_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// Fixture that runs vector modules without a model file: Module builds a definition as text, Give
// writes shapes to a file and puts them on a port, Run calls the function by name. Modules keep
// raw pointers to definitions held here, so each module must go before the fixture does, which
// locals in a test body satisfy.
class Cleaning : public ::testing::Test {
 protected:
  // Run finds its functions by name and Give creates files, so both registrations have to come
  // before any test body.
  void SetUp() override {
    RegisterGISProcessFunctions();
    IDBRegister();
  }
  // Marks every named port as connected, even if no layer is given later. The cleaning tests that
  // leave InputR empty therefore run with a reference port that is connected but has no layers.
  std::unique_ptr<MModule> Module(const char* function, std::vector<const char*> inputs, const char* out,
                                  std::vector<const char*> parameters) {
    std::string ports;
    for (const char* name : inputs) ports += Port(name, "Vector");
    definitions.push_back(pftest::Batch(function, Key("Name", "String", function) + Tree("InputPorts", ports) +
                                                      Tree("OutputPorts", Port(out, "Vector")) +
                                                      pftest::Parameters(parameters)));
    // The vector owns the definition and the module gets its bare address. Because the elements
    // are unique_ptrs, a second call in one test may grow the vector without moving the definition
    // the first module uses.
    auto module = std::make_unique<MModule>(1, definitions.back().get(), nullptr);
    for (const char* name : inputs) module->GetNamedPort(name)->SetConnected(1);
    module->GetNamedPort(out)->SetConnected(1);
    return module;
  }
  // A file of one layer of the shapes, on the port.
  void Give(MPort* port, const std::vector<std::vector<GDBVertex>>& shapes, const char* geosys = "METRE") {
    // The counter gives every call a file of its own, v0.zyq, then v1.zyq, so layers given to one
    // port or to several never overwrite each other.
    const std::string path = dir.file("v" + std::to_string(files++) + ".zyq");
    FILE* fp = IDBCreate(path.c_str(), 100, 100, 0, 0, 0, 0, "BAND");
    ProjInfo_t projection{};
    Geosys2ProjInfo2(&projection, geosys, 0, 100, 1, -1, 0, 0);
    const int segment = pftest::AddShapes(fp, "Roads", shapes, &projection);
    // The port's current layer count serves as the index, so repeated calls append: the first
    // layer goes to 0, the next to 1. This happens while fp is still open.
    port->SetLayer(fp, segment, 116, port->GetLayerCount(kMDefaultLayers), kMDefaultLayers);
    IDBClose(fp);
  }
  // Passes on the function's own result; the tests expect 1 for a finished run and 0 for a refused
  // one.
  int Run(const char* function, MModule* module) {
    return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
  }
  pftest::Dispatching events;
  TempDir dir;
  int files = 0;
  std::vector<std::unique_ptr<MSBatchModule>> definitions;
};

const std::vector<const char*> kCleanParameters = {"Weed",     "WeedTol", "Shoot",     "ShootTol",     "Merge",
                                                   "MergeTol", "Pseudo",  "LayerType", "BreakIntersec"};

}  // namespace

// A shape with one vertex counts as a point and one with two or more as a line. Points alone stop
// the run with no output layer, while a point next to a line costs just a log message.
TEST_F(Cleaning, PointsAloneAreRefusedAndPointsBesideLinesDropped) {
  auto only = Module("VecCleanPF", {"Input", "InputR"}, "Output", kCleanParameters);
  Give(only->GetNamedPort("Input"), {{{1, 1, 0}}, {{5, 5, 0}}});
  EXPECT_EQ(Run("VecCleanPF", only.get()), 0);
  EXPECT_NE(std::string(only->GetLog()).find("Not Valid Input Layer"), std::string::npos) << only->GetLog();
  EXPECT_EQ(only->GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 0);

  // A fresh module keeps the log and output port of the refused run out of the checks that follow.
  auto mixed = Module("VecCleanPF", {"Input", "InputR"}, "Output", kCleanParameters);
  mixed->GetNamedParameter("LayerType")->SetValue("lines");
  Give(mixed->GetNamedPort("Input"), {{{1, 1, 0}}, {{0, 0, 0}, {10, 0, 0}}});
  ASSERT_EQ(Run("VecCleanPF", mixed.get()), 1) << mixed->GetLog();
  EXPECT_NE(std::string(mixed->GetLog()).find("Ignore some points shape"), std::string::npos) << mixed->GetLog();
  // Comparing the whole list proves both that the point is gone and that the line is unchanged.
  EXPECT_EQ(pftest::PortShapes(mixed->GetNamedPort("Output")), std::vector<std::string>{"0,0 10,0"});
  // A plain line layer gains the length field and is stored as lines.
  MPort* out = mixed->GetNamedPort("Output");
  GDBLayer_t* layer = GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
  EXPECT_GE(GDBGetFieldIndex(layer, "Length"), 0);
  EXPECT_EQ(GDBGetLayerType(layer, 0), 6u);
}

// The input is a valid METRE line in both cases, so the refusal must come from the reference. The
// first reference has the right system but is a point; the second is a proper line in another
// system. The log text tells the two refusals apart.
TEST_F(Cleaning, ReferenceLayersOfPointsOrAnotherSystemAreRefused) {
  struct Case {
    std::vector<std::vector<GDBVertex>> reference;
    const char* geosys;
    const char* text;
  } cases[] = {{{{{1, 1, 0}}}, "METRE", "Not Valid Reference Layer"},
               {{{{0, 0, 0}, {5, 5, 0}}}, "LONG/LAT D000", "projection not compatible"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto module = Module("VecCleanPF", {"Input", "InputR"}, "Output", kCleanParameters);
    Give(module->GetNamedPort("Input"), {{{0, 0, 0}, {10, 0, 0}}});
    Give(module->GetNamedPort("InputR"), c.reference, c.geosys);
    EXPECT_EQ(Run("VecCleanPF", module.get()), 0);
    EXPECT_NE(std::string(module->GetLog()).find(c.text), std::string::npos) << module->GetLog();
    EXPECT_EQ(module->GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 0);
  }
}

// The gap runs from 10,2 down to 10,0, a distance of 2, which a tolerance of 5 covers. The end may
// move only when the switch is on and the tolerance is above zero, so zero, empty and switched-off
// cases must all leave it alone.
TEST_F(Cleaning, ShootStepNeedsATolerance) {
  // A line that stops 2 short of the line it should meet.
  const std::vector<std::vector<GDBVertex>> lines = {{{0, 0, 0}, {20, 0, 0}}, {{10, 10, 0}, {10, 2, 0}}};
  struct Case {
    const char* shoot;
    const char* tolerance;
    bool moved;
  } cases[] = {{"1", "0", false}, {"1", "", false}, {"0", "5", false}, {"1", "5", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shoot) + " " + c.tolerance);
    auto module = Module("VecCleanPF", {"Input", "InputR"}, "Output", kCleanParameters);
    module->GetNamedParameter("Shoot")->SetValue(c.shoot);
    module->GetNamedParameter("ShootTol")->SetValue(c.tolerance);
    module->GetNamedParameter("LayerType")->SetValue("Lines");
    // The end moves onto the other line only where that line may be cut.
    module->GetNamedParameter("BreakIntersec")->SetValue("1");
    Give(module->GetNamedPort("Input"), lines);
    ASSERT_EQ(Run("VecCleanPF", module.get()), 1) << module->GetLog();
    const std::vector<std::string> shapes = pftest::PortShapes(module->GetNamedPort("Output"));
    bool reaches = false;
    // Searches all the shapes for one whose text begins with the moved line, because cutting the
    // other line can change the number and order of shapes. An unmoved line reads 10,10 10,2 and
    // does not match.
    for (const std::string& s : shapes) reaches = reaches || s.rfind("10,10 10,0") == 0;
    EXPECT_EQ(reaches, c.moved) << ::testing::PrintToString(shapes);
  }
}

TEST_F(Cleaning, TopologicalPolygonsAreBuiltFromTheCleanedLines) {
  auto module = Module("VecCleanPF", {"Input", "InputR"}, "Output", kCleanParameters);
  module->GetNamedParameter("LayerType")->SetValue("topological polygons");
  // Two lines closing one square.
  Give(module->GetNamedPort("Input"), {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 10, 0}, {0, 0, 0}}});
  ASSERT_EQ(Run("VecCleanPF", module.get()), 1) << module->GetLog();
  MPort* out = module->GetNamedPort("Output");
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 1);
  FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
  GDBLayer_t* polygons = GDBGetLayer(fp, out->GetLayerNumber(0, kMDefaultLayers));
  EXPECT_STREQ(polygons->pszName, "TopoPoly");
  EXPECT_EQ(GDBIsTopoLayer(polygons), GDB_TOPO_AREAS);
  EXPECT_EQ(GDBGetNumShapes(polygons), 1);
  // The port carries one layer, the polygons, so the nodes are looked up by name in the same file.
  // The two lines share their ends at 0,0 and 10,10, which makes two nodes around one area.
  GDBLayer_t* nodes = GDBGetLayer(fp, GDBLayerNameToSeg(fp, "Node"));
  ASSERT_NE(nodes, nullptr);
  EXPECT_EQ(GDBGetNumShapes(nodes), 2);
}

TEST_F(Cleaning, WeedingThinsEveryInputLayerIntoItsOwnLayer) {
  auto module = Module("VECWEEDPF", {"InputA"}, "OutputA", {"tolerance"});
  module->GetNamedParameter("tolerance")->SetValue("1");
  MPort* in = module->GetNamedPort("InputA");
  Give(in, {{{0, 0, 0}, {5, 0.5, 0}, {10, 0, 0}}});
  Give(in, {{{0, 0, 0}, {5, 3, 0}, {10, 0, 0}}});
  ASSERT_EQ(Run("VECWEEDPF", module.get()), 1) << module->GetLog();
  MPort* out = module->GetNamedPort("OutputA");
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 2);
  // Both results have the same name, so the index on the port is what ties each one to its input.
  for (int i = 0; i < 2; ++i)
    EXPECT_STREQ(GDBGetLayer(out->GetLayerFile(i, kMDefaultLayers), out->GetLayerNumber(i, kMDefaultLayers))->pszName,
                 "Thin");
  // The bend within the tolerance goes, the one beyond it stays.
  EXPECT_EQ(pftest::PortShapes(out, 0), std::vector<std::string>{"0,0 10,0"});
  EXPECT_EQ(pftest::PortShapes(out, 1), std::vector<std::string>{"0,0 5,3 10,0"});
}

TEST(CleaningModel, TheShippedWeedModuleThinsLinesInAModelFile) {
  // The library the editor offers, a model of its modules in a file, and
  // the runner that loads and runs it as the run button does.
  TempDir dir;
  // mkdir makes one level at a time, so install has to precede install/etc.
  for (const char* folder : {"install", "install/etc", "home"}) mkdir(dir.file(folder).c_str(), 0755);
  WriteFile(dir.file("install/etc/modules.def"), "(Root SubTree\n)\n");
  WriteFile(dir.file("library.def"), ReadFile(pftest::ShareDir() + "modules.def"));
  // This test does not use the fixture, so it registers the formats itself before creating a file.
  IDBRegister();
  const std::string lines = dir.file("lines.zyq");
  FILE* fp = IDBCreate(lines.c_str(), 100, 100, 0, 0, 0, 0, "BAND");
  const int segment = pftest::AddShapes(fp, "Roads", {{{0, 0, 0}, {5, 0.5, 0}, {10, 0, 0}, {15, 4, 0}}});
  // Closed before the runner starts, since another process reads the file.
  IDBClose(fp);
  auto key = [](const std::string& k, const std::string& v) { return Key(k, "String", v); };
  auto module = [&](int id, const char* name, const std::string& body) {
    return Tree("MModule", key("Name", name) + "(ModuleId Integer " + std::to_string(id) + ")\n" + body);
  };
  auto values = [&](const std::vector<std::pair<const char*, std::string>>& list) {
    std::string text;
    for (auto& [name, value] : list) text += Tree("MParameter", key("Name", name) + key("Value", value));
    return Tree("InputParameters", text);
  };
  // Gives a module's port the name that pipes refer to. Import and Export need this here; the weed
  // module is written without it and its pipes use InputA and OutputA.
  auto area = [&](const char* which, const char* staticName, const char* name) {
    return Tree(which, Tree("PortArea", Tree("Ports", Tree("MPort", key("StaticName", staticName) + key("Name", name) +
                                                                        key("Type", "Vector")))));
  };
  // Incoming and outgoing are seen from the pipe: the incoming port is the source that feeds it,
  // and the outgoing port is the destination. Swapping them would reverse the flow.
  auto pipe = [&](int id, const char* from, int fromModule, const char* to, int toModule) {
    return Tree("MPipe", "(PipeId Integer " + std::to_string(id) + ")\n" + key("PortDataType", "Vector") +
                             key("IncomingPortName", from) + "(IncomingModuleId Integer " + std::to_string(fromModule) +
                             ")\n" + key("OutgoingPortName", to) + "(OutgoingModuleId Integer " +
                             std::to_string(toModule) + ")\n");
  };
  const std::string out = dir.file("thin.zyq");
  const std::string selection = lines + "|2^" + std::to_string(segment);
  // The chain is module 0 to 1 to 2, and the ids and port names in the two pipes must match those
  // given to the modules.
  const std::string model = Tree(
      "Model", Tree("DrawOrderedModules", module(0, "Import",
                                                 area("OutputPortArea", "Output", "OutputVector1") +
                                                     values({{"Filename", lines}, {"LayerSelection", selection}})) +
                                              module(1, "VECWEED", values({{"tolerance", "1"}})) +
                                              module(2, "Export",
                                                     area("InputPortArea", "Input", "InputVector1") +
                                                         values({{"Filename", out}, {"OutputFormat", ""}}))) +
                   Tree("DrawOrderedPipes",
                        pipe(0, "OutputVector1", 0, "InputA", 1) + pipe(1, "OutputA", 1, "InputVector1", 2)));
  WriteFile(dir.file("run.mod"), model);
  // Starts as a failure value, so a status that was never filled in cannot pass for success.
  int status = -1;
  // HOME points into the temporary folder for the runner, away from the user's own. Error output
  // is merged in so that a failed assertion shows it.
  const std::string output =
      CommandOutput("HOME='" + dir.file("home") + "' " ZYQ_MODEL_RUNNER " '" + dir.file("install") + "' '" +
                        dir.file("library.def") + "' '" + dir.file("run.mod") + "' 2>&1",
                    &status);
  ASSERT_EQ(status, 0) << output;
  FILE* result = GDBOpen(out.c_str(), "r");
  ASSERT_NE(result, nullptr);
  const int thin = GDBLayerNameToSeg(result, "Thin");
  ASSERT_GT(thin, 0);
  GDBLayer_t* layer = GDBGetLayer(result, thin);
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, GDBGetFirst(layer), &count);
  // The bend of 0.5 goes, the one of 4 stays.
  ASSERT_EQ(count, 3);
  // The count check above stops the test first if there are fewer vertices, so index 1 is valid
  // here. An x of 10 rather than 5 shows which vertex was removed.
  EXPECT_EQ(v[1].x, 10);
  GDBClose(result);
}

}  // namespace pf_vecclean_test
