// Thematic rasters to polygons and lines through the process-function
// frame: a ring round a core as whole or topological polygons with their
// areas, the boundary lines with and without the outer border, and the
// refusals.
#include "model/pf_thmvector.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/imperror.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_thmvector_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// A ring of class 2 round a one-pixel core of class 3 in a field of 1,
// pixels of 10 x 10.
constexpr int kSize = 5;
// Sixteen pixels of class 1, eight of class 2 and one of class 3.
const int kRing[kSize][kSize] = {{1, 1, 1, 1, 1}, {1, 2, 2, 2, 1}, {1, 2, 3, 2, 1}, {1, 2, 2, 2, 1}, {1, 1, 1, 1, 1}};

// Each test gets a fresh ring raster. Module builds a definition for the named function and fills
// the input, Run executes it, and Output fetches a layer from the output port.
class RegionsToVectors : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGISProcessFunctions();
    MRYRegister();
    path = dir.file("ring.zyq");
    pftest::WriteGrid(
        path, kSize, kSize, 10, [](int x, int y) { return kRing[y][x]; }, 1);
  }
  // With withInput false the input port exists but is neither connected nor filled, which is the
  // state the refusals need.
  std::unique_ptr<MModule> Module(const char* function, std::vector<const char*> parameters, bool withInput = true) {
    // Kept in the fixture because the module holds a bare pointer to its definition.
    definitions.push_back(
        pftest::Batch(function, Key("Name", "String", function) + Tree("InputPorts", Port("Input", "Any")) +
                                    Tree("OutputPorts", Port("Output", "Vector")) + pftest::Parameters(parameters)));
    auto module = std::make_unique<MModule>(1, definitions.back().get(), nullptr);
    module->GetNamedPort("Output")->SetConnected(1);
    if (withInput) {
      module->GetNamedPort("Input")->SetConnected(1);
      pftest::GiveFile(module->GetNamedPort("Input"), path);
    }
    return module;
  }
  int Run(const char* function, MModule* module) {
    return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
  }
  // The layer is read from the module's output port, so the module has to outlive every use of it.
  GDBLayer_t* Output(MModule* module, int index = 0) {
    MPort* out = module->GetNamedPort("Output");
    return GDBGetLayer(out->GetLayerFile(index, kMDefaultLayers), out->GetLayerNumber(index, kMDefaultLayers));
  }
  pftest::Dispatching events;
  TempDir dir;
  std::string path;
  std::vector<std::unique_ptr<MSBatchModule>> definitions;
};

}  // namespace

// The boundaries run through the middles of the pixel sides, so the
// core is a diamond of half a pixel and the ring gains at its inner
// corners what it gives up at its outer ones.
TEST_F(RegionsToVectors, NestedRegionsBecomeARingWithAHoleAndItsCore) {
  // The layer type texts are given in different letter case, and each leads to a layer name of its
  // own.
  struct Case {
    const char* layerType;
    const char* name;
  } cases[] = {{"Whole Polygons", "Poly"}, {"topological polygons", "TopoPoly"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layerType);
    auto module = Module("THMR2ArePF", {"LayerType"});
    module->GetNamedParameter("LayerType")->SetValue(c.layerType);
    ASSERT_EQ(Run("THMR2ArePF", module.get()), 1) << module->GetLog() << IMPErrString();
    GDBLayer_t* polygons = Output(module.get());
    EXPECT_STREQ(polygons->pszName, c.name);
    const int value = GDBGetFieldIndex(polygons, "PixelValue");
    ASSERT_GE(value, 0);
    std::map<int, std::pair<int, double>> rings;  // class -> rings, area
    for (int id = GDBGetFirst(polygons); id != -1; id = GDBGetNext(polygons, id)) {
      // Stays null when the polygon has no further rings. Otherwise starts[0] is how many more
      // rings there are, and the entries after it are the first vertices of those rings.
      int32_t* starts = nullptr;
      int error = 0;
      GDBShape* whole = GDBGetWholePolygon(polygons, id, &starts, 0, &error);
      ASSERT_NE(whole, nullptr);
      // Ring r runs from begin[r] up to begin[r + 1], so the vertex count closes the list. A
      // polygon with one hole gives {0, first vertex of the hole, nVertices}, which is three
      // entries for two rings.
      std::vector<int> begin = {0};
      for (int k = 1; starts && k <= starts[0]; ++k) begin.push_back(starts[k]);
      begin.push_back(whole->nVertices);
      double area = 0;
      for (size_t r = 0; r + 1 < begin.size(); ++r) {
        // The shoelace sum, which is twice the signed area. It has no step from the last vertex
        // back to the first, so it needs rings whose last vertex repeats the first.
        double twice = 0;
        for (int k = begin[r]; k + 1 < begin[r + 1]; ++k)
          twice += whole->pasVertices[k].x * whole->pasVertices[k + 1].y -
                   whole->pasVertices[k + 1].x * whole->pasVertices[k].y;
        // The first ring is the outline and the later ones are holes, so they are taken off. The
        // absolute value makes the direction of a ring irrelevant.
        area += (r ? -1 : 1) * std::fabs(twice) / 2;
      }
      // Polygons of the same class add up in one entry, which starts at zero rings and zero area.
      auto& entry = rings[static_cast<int>(GDBGetValue(polygons, id, value))];
      entry.first += static_cast<int>(begin.size()) - 1;
      entry.second += area;
      // Both the list of starts and the shape belong to the caller and are released in different
      // ways.
      std::free(starts);
      GDBShapeFree(polygons, whole);
    }
    // A corner cut through the side middles takes off 5 * 5 / 2 = 12.5, so four take off 50. The
    // core is 2 * 5 * 5 = 50. The ring's outline holds 900 - 50 = 850, less the core 800. The
    // field holds 2500 - 50 = 2450, less the 850 of the ring's outline 1600.
    const std::map<int, std::pair<int, double>> expected = {{1, {2, 1600}}, {2, {2, 800}}, {3, {1, 50}}};
    EXPECT_EQ(rings, expected);
    // Whole polygons carry their area in a field. For the topological ones the test looks instead
    // for the node and line layers that go with them in the same file.
    if (c.name == std::string("Poly")) {
      const int area = GDBGetAreaFieldIndex(polygons);
      ASSERT_EQ(area, GDBGetFieldIndex(polygons, "Area"));
      EXPECT_LT(GDBGetFieldIndex(polygons, "ArcIdList"), 0);
      // The stored areas, summed by class, have to equal the ones worked out from the vertices
      // above, so a hole has to be taken off in the field as well.
      std::map<int, double> areas;
      for (int id = GDBGetFirst(polygons); id != -1; id = GDBGetNext(polygons, id))
        areas[static_cast<int>(GDBGetValue(polygons, id, value))] += GDBGetValue(polygons, id, area);
      EXPECT_EQ(areas, (std::map<int, double>{{1, 1600}, {2, 800}, {3, 50}}));
    } else {
      FILE* fp = module->GetNamedPort("Output")->GetLayerFile(0, kMDefaultLayers);
      EXPECT_GT(GDBLayerNameToSeg(fp, "Node"), 0);
      EXPECT_GT(GDBLayerNameToSeg(fp, "TopoLine"), 0);
    }
  }
}

// Each case changes two settings at once: the count of arcs follows RemoveEdge, and the type of
// the layer follows LayerType.
TEST_F(RegionsToVectors, BoundaryLinesWithAndWithoutTheOuterBorder) {
  struct Case {
    const char* removeEdge;
    const char* layerType;
    int arcs;
    unsigned type;
  } cases[] = {{"0", "Lines", 3, 6}, {"1", "Topological Lines", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removeEdge);
    auto module = Module("THMR2ArcPF", {"RemoveEdge", "LayerType"});
    module->GetNamedParameter("RemoveEdge")->SetValue(c.removeEdge);
    module->GetNamedParameter("LayerType")->SetValue(c.layerType);
    ASSERT_EQ(Run("THMR2ArcPF", module.get()), 1) << module->GetLog() << IMPErrString();
    GDBLayer_t* arcs = Output(module.get());
    EXPECT_STREQ(arcs->pszName, "Arcs");
    // The border, the ring's outer and inner boundaries: closed rings.
    EXPECT_EQ(GDBGetNumShapes(arcs), c.arcs);
    EXPECT_EQ(GDBGetLayerType(arcs, 0), c.type);
    EXPECT_EQ(GDBGetLengthFieldIndex(arcs), GDBGetFieldIndex(arcs, "Length"));
    // A lower bound only. Each side of the core's diamond is the square root of 5 * 5 + 5 * 5,
    // about 7.07, so the diamond alone is about 28.28 long and the other boundaries add to it. A
    // Length field left at zero would fail here.
    double length = 0;
    for (int id = GDBGetFirst(arcs); id != -1; id = GDBGetNext(arcs, id))
      length += GDBGetValue(arcs, id, GDBGetLengthFieldIndex(arcs));
    // The diamond of the core: four half diagonals of a pixel.
    EXPECT_GT(length, 4 * std::sqrt(50.0));
  }
}

// A refusal returns 0 and also leaves the output port without a layer, so that nothing further on
// could take a half-made result.
TEST_F(RegionsToVectors, WithoutAnInputNothingIsMade) {
  auto polygons = Module("THMR2ArePF", {"LayerType"}, false);
  EXPECT_EQ(Run("THMR2ArePF", polygons.get()), 0);
  EXPECT_NE(std::string(polygons->GetLog()).find("Error: No input thematic raster was provided."), std::string::npos);
  EXPECT_EQ(polygons->GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 0);
  auto lines = Module("THMR2ArcPF", {"RemoveEdge"}, false);
  EXPECT_EQ(Run("THMR2ArcPF", lines.get()), 0);
  EXPECT_EQ(lines->GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 0);
}

// The shipped module reached through a model file run by the runner: the
// ring raster imported, its boundary lines exported.
TEST_F(RegionsToVectors, TheShippedLineModuleRunsInAModelFile) {
  // The parents come first in the list, because mkdir makes one level at a time.
  for (const char* folder : {"install", "install/etc", "home"}) mkdir(dir.file(folder).c_str(), 0755);
  // The install tree's own list is empty. The shipped definitions are copied to library.def, which
  // the runner gets as its second argument.
  WriteFile(dir.file("install/etc/modules.def"), "(Root SubTree\n)\n");
  WriteFile(dir.file("library.def"), ReadFile(pftest::ShareDir() + "modules.def"));
  auto key = [](const std::string& k, const std::string& v) { return Key(k, "String", v); };
  // The small builders from here on write the nested text of a model file. The id given here is
  // the one the pipes use to name their ends.
  auto module = [&](int id, const char* name, const std::string& body) {
    return Tree("MModule", key("Name", name) + "(ModuleId Integer " + std::to_string(id) + ")\n" + body);
  };
  auto values = [&](const std::vector<std::pair<const char*, std::string>>& list) {
    std::string text;
    for (auto& [name, value] : list) text += Tree("MParameter", key("Name", name) + key("Value", value));
    return Tree("InputParameters", text);
  };
  // Gives a port an instance name: StaticName is the port in the definition, and Name is what the
  // pipes refer to.
  auto area = [&](const char* which, const char* staticName, const char* name, const char* type) {
    return Tree(which, Tree("PortArea", Tree("Ports", Tree("MPort", key("StaticName", staticName) + key("Name", name) +
                                                                        key("Type", type)))));
  };
  // The names are seen from the pipe: "Incoming" is the end where the data enters it, so it takes
  // the source module and port, and "Outgoing" takes the receiving ones.
  auto pipe = [&](int id, const char* type, const char* from, int fromModule, const char* to, int toModule) {
    return Tree("MPipe", "(PipeId Integer " + std::to_string(id) + ")\n" + key("PortDataType", type) +
                             key("IncomingPortName", from) + "(IncomingModuleId Integer " + std::to_string(fromModule) +
                             ")\n" + key("OutgoingPortName", to) + "(OutgoingModuleId Integer " +
                             std::to_string(toModule) + ")\n");
  };
  const std::string out = dir.file("lines.zyq");
  // Import, line module and export in a chain, with ids 0, 1 and 2. The middle module has no port
  // area, so its pipes use the plain port names "Input" and "Output".
  const std::string model = Tree(
      "Model", Tree("DrawOrderedModules", module(0, "Import",
                                                 area("OutputPortArea", "Output", "OutputRaster1", "Raster") +
                                                     values({{"Filename", path}, {"LayerSelection", path + "|1^1"}})) +
                                              module(1, "THMR2ARC", values({{"RemoveEdge", "1"}})) +
                                              module(2, "Export",
                                                     area("InputPortArea", "Input", "InputVector1", "Vector") +
                                                         values({{"Filename", out}, {"OutputFormat", ""}}))) +
                   Tree("DrawOrderedPipes", pipe(0, "Raster", "OutputRaster1", 0, "Input", 1) +
                                                pipe(1, "Vector", "Output", 1, "InputVector1", 2)));
  WriteFile(dir.file("run.mod"), model);
  int status = -1;
  // HOME points into the temporary directory, so anything the runner looks for there is not taken
  // from the user's own home.
  const std::string output =
      CommandOutput("HOME='" + dir.file("home") + "' " ZYQ_MODEL_RUNNER " '" + dir.file("install") + "' '" +
                        dir.file("library.def") + "' '" + dir.file("run.mod") + "' 2>&1",
                    &status);
  // The runner's output is shown on a failure, since it is the only trace of what happened in the
  // other process.
  ASSERT_EQ(status, 0) << output;
  FILE* result = GDBOpen(out.c_str(), "r");
  ASSERT_NE(result, nullptr);
  // Asserted to be found before the layer is taken from it. The count of two below matches the
  // earlier case with RemoveEdge "1", where the outer border is left out.
  const int segment = GDBSegNext(result, 116, 0);
  ASSERT_GT(segment, 0);
  // The ring's outer boundary and the core's diamond.
  EXPECT_EQ(GDBGetNumShapes(GDBGetLayer(result, segment)), 2);
  GDBClose(result);
}

}  // namespace pf_thmvector_test
