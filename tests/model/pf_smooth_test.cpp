// Line smoothing through the process-function frame: the tolerance and
// layer-kind checks, the one described output layer, and a shipped
// module smoothing a line in a model file run by the runner.
#include "model/pf_smooth.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_smooth_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// Fixture that runs a smoothing function without the shipped definitions: Module builds a
// definition with one vector input and one vector output, Give puts shapes on a port, and the
// tests execute the function and read OutputA. A definition is kept here because its module holds
// just a raw pointer to it.
class Smoothing : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGISProcessFunctions();
    IDBRegister();
  }
  std::unique_ptr<MModule> Module(const char* function, std::vector<const char*> parameters) {
    definitions.push_back(
        pftest::Batch(function, Key("Name", "String", function) + Tree("InputPorts", Port("InputA", "Vector")) +
                                    Tree("OutputPorts", Port("OutputA", "Vector")) + pftest::Parameters(parameters)));
    auto module = std::make_unique<MModule>(1, definitions.back().get(), nullptr);
    module->GetNamedPort("InputA")->SetConnected(1);
    module->GetNamedPort("OutputA")->SetConnected(1);
    return module;
  }
  // Each call writes a new file and uses the port's current layer count as the slot, so repeated
  // calls append layers instead of replacing the first.
  void Give(MPort* port, const std::vector<std::vector<GDBVertex>>& shapes) {
    const std::string path = dir.file("v" + std::to_string(files++) + ".zyq");
    FILE* fp = IDBCreate(path.c_str(), 100, 100, 0, 0, 0, 0, "BAND");
    const int segment = pftest::AddShapes(fp, "Roads", shapes);
    port->SetLayer(fp, segment, 116, port->GetLayerCount(kMDefaultLayers), kMDefaultLayers);
    IDBClose(fp);
  }
  pftest::Dispatching events;
  TempDir dir;
  int files = 0;
  std::vector<std::unique_ptr<MSBatchModule>> definitions;
};

// One row per smoothing function, so that the same two tests run over all the families. The
// parameter names differ between functions, which is why they are data here.
struct Family {
  const char* function;
  const char* tolerance;
  const char* toleranceValue;
  const char* second;
  const char* secondValue;
  const char* description;
  const char* smoothed;  // the corner (0,0) (1,1) (2,0) after smoothing
};

// End points stay fixed in each row. McMaster lowers the corner to the mean height (0 + 1 + 0) / 3
// = 0.333333, Boyle to 0. Chaiken replaces it by two points a quarter of a segment away: (0.75,
// 0.75) and (1.25, 0.75).
const Family kFamilies[] = {
    {"SmMcMastPF", "mcmaster1", "1", "mcmaster2", "1", "McMaster Smoothed Layer : from ", "0,0 1,0.333333 2,0"},
    {"SmBoylePF", "boyle1", "0.5", "boyle2", "2", "Boyle Smoothed Layer : from ", "0,0 1,0 2,0"},
    {"SmChaikPF", "chaiken1", "10", "chaiken2", "0.5", "Chaiken Smoothed Layer : from ", "0,0 0.75,0.75 1.25,0.75 2,0"},
};

}  // namespace

TEST_F(Smoothing, EachFamilySmoothsIntoOneDescribedLayer) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.function);
    auto module = Module(f.function, {f.tolerance, f.second});
    module->GetNamedParameter(f.tolerance)->SetValue(f.toleranceValue);
    module->GetNamedParameter(f.second)->SetValue(f.secondValue);
    Give(module->GetNamedPort("InputA"), {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}});
    ASSERT_EQ(PFTExecute(FindProcessFunction(f.function, ""), module.get(), nullptr), 1) << module->GetLog();
    MPort* out = module->GetNamedPort("OutputA");
    ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 1);
    FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
    GDBLayer_t* layer = GDBGetLayer(fp, out->GetLayerNumber(0, kMDefaultLayers));
    // The layer name is the same for the three families; the segment description read below is
    // what tells them apart.
    EXPECT_STREQ(layer->pszName, "Vectors");
    char description[GDB_DESCRIPTION_SIZE] = "";
    GDBSegDescIO(fp, 0, 116, GDBLayer2Segment(layer), description);
    // rfind with position 0 can match only at the start, so this is a prefix test. What follows
    // "from " is left unchecked.
    EXPECT_EQ(std::string(description).rfind(f.description, 0), 0u) << description;
    EXPECT_EQ(pftest::PortShapes(out), std::vector<std::string>{f.smoothed});
  }
}

TEST_F(Smoothing, ZeroToleranceAndPointLayersAreRefused) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.function);
    // An empty tolerance must be refused just like "0". The third case has a valid tolerance but
    // only single-vertex shapes, so it gets past the tolerance check and fails for lack of lines.
    struct Case {
      const char* tolerance;
      std::vector<std::vector<GDBVertex>> shapes;
      const char* text;
    } cases[] = {{"0", {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}}, "Please set Distance Tolerance > 0."},
                 {"", {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}}, "Please set Distance Tolerance > 0."},
                 {"1", {{{1, 1, 0}}, {{5, 5, 0}}}, "No data to smooth"}};
    for (const Case& c : cases) {
      // A new module per case starts with an empty log and output port, so text found below
      // belongs to this run. The second parameter stays unset, and the refusal must come
      // regardless.
      auto module = Module(f.function, {f.tolerance, f.second});
      module->GetNamedParameter(f.tolerance)->SetValue(c.tolerance);
      Give(module->GetNamedPort("InputA"), c.shapes);
      EXPECT_EQ(PFTExecute(FindProcessFunction(f.function, ""), module.get(), nullptr), 0);
      EXPECT_NE(std::string(module->GetLog()).find(c.text), std::string::npos) << module->GetLog();
      EXPECT_EQ(module->GetNamedPort("OutputA")->GetLayerCount(kMDefaultLayers), 0);
    }
  }
}

// Runs the whole chain in a separate process: a model file is assembled as text, the runner
// imports a line, smooths it with the shipped module and exports it, and the exported file is read
// back.
TEST(SmoothingModel, TheShippedBoyleModuleSmoothsALineInAModelFile) {
  TempDir dir;
  // The order counts, since mkdir makes one level at a time: install has to exist before
  // install/etc.
  for (const char* folder : {"install", "install/etc", "home"}) mkdir(dir.file(folder).c_str(), 0755);
  // The installation's own list has just an empty root; the shipped definitions are handed to the
  // runner as library.def.
  WriteFile(dir.file("install/etc/modules.def"), "(Root SubTree\n)\n");
  WriteFile(dir.file("library.def"), ReadFile(pftest::ShareDir() + "modules.def"));
  IDBRegister();
  const std::string lines = dir.file("lines.zyq");
  FILE* fp = IDBCreate(lines.c_str(), 100, 100, 0, 0, 0, 0, "BAND");
  const int segment = pftest::AddShapes(fp, "Roads", {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}});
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
  auto area = [&](const char* which, const char* staticName, const char* name) {
    return Tree(which, Tree("PortArea", Tree("Ports", Tree("MPort", key("StaticName", staticName) + key("Name", name) +
                                                                        key("Type", "Vector")))));
  };
  // Incoming and outgoing are seen from the pipe: the incoming end is the module that produces the
  // data, the outgoing end the one that receives it.
  auto pipe = [&](int id, const char* from, int fromModule, const char* to, int toModule) {
    return Tree("MPipe", "(PipeId Integer " + std::to_string(id) + ")\n" + key("PortDataType", "Vector") +
                             key("IncomingPortName", from) + "(IncomingModuleId Integer " + std::to_string(fromModule) +
                             ")\n" + key("OutgoingPortName", to) + "(OutgoingModuleId Integer " +
                             std::to_string(toModule) + ")\n");
  };
  const std::string out = dir.file("smooth.zyq");
  // The selection names the file again, followed by the number of the vector segment to import.
  const std::string selection = lines + "|2^" + std::to_string(segment);
  // Three modules in a row: 0 imports, 1 smooths, 2 exports. The port names in the two pipes must
  // match those declared by the port areas and by the shipped SMBOYLE definition, or the chain is
  // not joined.
  const std::string model = Tree(
      "Model", Tree("DrawOrderedModules", module(0, "Import",
                                                 area("OutputPortArea", "Output", "OutputVector1") +
                                                     values({{"Filename", lines}, {"LayerSelection", selection}})) +
                                              module(1, "SMBOYLE", values({{"boyle1", "0.5"}, {"boyle2", "2"}})) +
                                              module(2, "Export",
                                                     area("InputPortArea", "Input", "InputVector1") +
                                                         values({{"Filename", out}, {"OutputFormat", ""}}))) +
                   Tree("DrawOrderedPipes",
                        pipe(0, "OutputVector1", 0, "InputA", 1) + pipe(1, "OutputA", 1, "InputVector1", 2)));
  WriteFile(dir.file("run.mod"), model);
  int status = -1;
  // HOME points into the temporary directory, which keeps the user's own home out of the run. The
  // runner's path is a string literal joined in by the preprocessor.
  const std::string output =
      CommandOutput("HOME='" + dir.file("home") + "' " ZYQ_MODEL_RUNNER " '" + dir.file("install") + "' '" +
                        dir.file("library.def") + "' '" + dir.file("run.mod") + "' 2>&1",
                    &status);
  ASSERT_EQ(status, 0) << output;
  FILE* result = GDBOpen(out.c_str(), "r");
  ASSERT_NE(result, nullptr);
  // Looked up by the name the smoothing gives its layer, because the segment number in the
  // exported file need not equal an earlier one.
  const int smoothed = GDBLayerNameToSeg(result, "Vectors");
  ASSERT_GT(smoothed, 0);
  GDBLayer_t* layer = GDBGetLayer(result, smoothed);
  int count = 0;
  // count is filled by the call, and the vertices are used before the file is closed, since the
  // pointer refers to data of the open layer.
  const GDBVertex* v = GDBGetVerticesRef(layer, GDBGetFirst(layer), &count);
  // The corner is pulled down onto the chord between its neighbours.
  ASSERT_EQ(count, 3);
  // The same tolerance pair, 0.5 and 2, as in the Boyle row of kFamilies, so the result must agree
  // with it.
  EXPECT_DOUBLE_EQ(v[1].x, 1);
  EXPECT_DOUBLE_EQ(v[1].y, 0);
  GDBClose(result);
}

}  // namespace pf_smooth_test
