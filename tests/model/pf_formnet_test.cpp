// Line networks through the process-function frame: the arcs an exact
// copy when no option is on ("1" alone switches one on), lines cut at
// their crossings in a copy, lines of one attribute value joined end to
// end, and one node per distinct end point.
#include "model/pf_formnet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_formnet_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

class Network : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGISProcessFunctions();
    IDBRegister();
    // The joins and crossings are made in a data set in memory.
    MRYRegister();
  }
  std::unique_ptr<MModule> Module(const char* join, const char* intersect, const char* attribute = "") {
    std::string ports;
    for (const char* name : {"InputA", "InputB", "InputC", "InputD"}) ports += Port(name, "Vector");
    definitions.push_back(pftest::Batch(
        "FormNetPF", Key("Name", "String", "FormNetPF") + Tree("InputPorts", ports) +
                         Tree("OutputPorts", Port("OutputA", "Vector")) +
                         pftest::Parameters({"joinLines", "similarAttribute", "repErrorTags", "IntersectLines"})));
    auto module = std::make_unique<MModule>(1, definitions.back().get(), nullptr);
    module->GetNamedPort("InputA")->SetConnected(1);
    module->GetNamedPort("OutputA")->SetConnected(1);
    module->GetNamedParameter("joinLines")->SetValue(join);
    module->GetNamedParameter("IntersectLines")->SetValue(intersect);
    module->GetNamedParameter("similarAttribute")->SetValue(attribute);
    return module;
  }
  // A file of one line layer with an integer field "ROAD" holding each
  // line's value, on the port; the layer as written.
  void Give(MPort* port, const std::vector<std::vector<GDBVertex>>& lines, const std::vector<int>& roads) {
    path = dir.file("lines" + std::to_string(files++) + ".zyq");
    FILE* fp = IDBCreate(path.c_str(), 100, 100, 0, 0, 0, 0, "BAND");
    segment = pftest::AddShapes(fp, "Roads", lines);
    GDBLayer_t* layer = GDBGetLayer(fp, segment);
    GDBField zero{};
    const int field = GDBAddField(layer, "ROAD", GDB_FIELD_INTEGER, &zero);
    int k = 0;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      GDBField value{};
      value.i = roads[static_cast<size_t>(k++)];
      GDBSetFieldValue(layer, id, field, value);
    }
    GDBSyncLayer(layer);
    port->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
    IDBClose(fp);
  }
  int Run(MModule* module) { return PFTExecute(FindProcessFunction("FormNetPF", ""), module, nullptr); }
  // The distinct end points of the shapes.
  static size_t DistinctEnds(MPort* port) {
    GDBLayer_t* layer = GDBGetLayer(port->GetLayerFile(0, kMDefaultLayers), port->GetLayerNumber(0, kMDefaultLayers));
    std::set<std::pair<double, double>> ends;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
      ends.insert({v[0].x, v[0].y});
      ends.insert({v[count - 1].x, v[count - 1].y});
    }
    return ends.size();
  }
  static int NodeCount(MPort* port) {
    return GDBGetNumShapes(
        GDBGetLayer(port->GetLayerFile(1, kMDefaultLayers), port->GetLayerNumber(1, kMDefaultLayers)));
  }
  pftest::Dispatching events;
  TempDir dir;
  std::string path;
  int segment = 0, files = 0;
  std::vector<std::unique_ptr<MSBatchModule>> definitions;
};

// Each shape's vertex text read in whichever direction sorts first: the
// node build may turn an arc round.
std::vector<std::string> Undirected(const std::vector<std::string>& shapes) {
  std::vector<std::string> out;
  for (const std::string& shape : shapes) {
    std::vector<std::string> points;
    for (size_t at = 0, next; at <= shape.size(); at = next + 1) {
      next = shape.find(' ', at);
      if (next == std::string::npos) next = shape.size();
      points.push_back(shape.substr(at, next - at));
    }
    std::string back;
    for (auto p = points.rbegin(); p != points.rend(); ++p) back += (back.empty() ? "" : " ") + *p;
    out.push_back(std::min(shape, back));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A cross and a line continuing one of its arms.
const std::vector<std::vector<GDBVertex>> kLines = {
    {{0, 5, 0}, {10, 5, 0}}, {{5, 0, 0}, {5, 10, 0}}, {{10, 5, 0}, {20, 5, 0}}};

}  // namespace

TEST_F(Network, WithoutOptionsTheArcsCopyTheLines) {
  // Only the text "1" switches an option on.
  for (const char* off : {"0", "TRUE", ""}) {
    SCOPED_TRACE(off);
    auto module = Module(off, off, "ROAD");
    Give(module->GetNamedPort("InputA"), kLines, {1, 2, 1});
    ASSERT_EQ(Run(module.get()), 1) << module->GetLog();
    MPort* out = module->GetNamedPort("OutputA");
    ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 2);
    EXPECT_EQ(Undirected(pftest::PortShapes(out)), Undirected(pftest::PortShapes(module->GetNamedPort("InputA"))));
    EXPECT_EQ(NodeCount(out), static_cast<int>(DistinctEnds(out)));
    EXPECT_EQ(NodeCount(out), 5);
  }
}

TEST_F(Network, CrossingsCutTheArcsButNotTheLines) {
  auto module = Module("0", "1");
  Give(module->GetNamedPort("InputA"), kLines, {1, 2, 1});
  ASSERT_EQ(Run(module.get()), 1) << module->GetLog();
  MPort* out = module->GetNamedPort("OutputA");
  // Each arm of the cross is an arc of its own.
  EXPECT_EQ(Undirected(pftest::PortShapes(out)),
            (std::vector<std::string>{"0,5 5,5", "10,5 20,5", "10,5 5,5", "5,0 5,5", "5,10 5,5"}));
  EXPECT_EQ(NodeCount(out), static_cast<int>(DistinctEnds(out)));
  // The user's layer is as it was.
  FILE* fp = GDBOpen(path.c_str(), "r");
  GDBLayer_t* layer = GDBGetLayer(fp, segment);
  int count = 0;
  GDBGetVerticesRef(layer, GDBGetFirst(layer), &count);
  EXPECT_EQ(count, 2);
  GDBClose(fp);
}

TEST_F(Network, LinesOfOneValueJoinEndToEnd) {
  auto module = Module("1", "0", "ROAD");
  Give(module->GetNamedPort("InputA"), kLines, {1, 2, 1});
  ASSERT_EQ(Run(module.get()), 1) << module->GetLog();
  MPort* out = module->GetNamedPort("OutputA");
  EXPECT_EQ(Undirected(pftest::PortShapes(out)), (std::vector<std::string>{"0,5 10,5 20,5", "5,0 5,10"}));
  EXPECT_EQ(NodeCount(out), 4);
  GDBLayer_t* arcs = GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
  EXPECT_GE(GDBGetFieldIndex(arcs, "ROAD"), 0);

  // A field the lines do not have fails the run with its name.
  auto unknown = Module("1", "0", "STREET");
  Give(unknown->GetNamedPort("InputA"), kLines, {1, 2, 1});
  EXPECT_EQ(Run(unknown.get()), 0);
  EXPECT_NE(std::string(unknown->GetLog()).find("STREET"), std::string::npos) << unknown->GetLog();
}

}  // namespace pf_formnet_test
