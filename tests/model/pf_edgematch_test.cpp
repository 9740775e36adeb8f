// Edge matching and polygon overlay through the process-function frame:
// the snap choice by its exact text, empty layers named by their own
// segment and file, mixed layers refused, area layers merged or fitted,
// and overlay areas against an outside geometry library.
#include "model/pf_edgematch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_edgematch_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// The fixture owns the module definitions, because a module gets just a raw pointer to its own.
// The modules are locals of the test bodies, so they are gone before the fixture drops the
// definitions.
class Matching : public ::testing::Test {
 protected:
  // Registration has to come before Run, which looks the process function up by its name.
  void SetUp() override {
    RegisterGISProcessFunctions();
    IDBRegister();
    // The overlay builds its polygons in a data set in memory.
    MRYRegister();
  }
  std::unique_ptr<MModule> Module(const char* function, std::vector<const char*> inputs, const char* out,
                                  std::vector<const char*> parameters) {
    std::string ports;
    for (const char* name : inputs) ports += Port(name, "Vector");
    // A growing vector moves the unique pointers but not the definitions they point to, so modules
    // built earlier keep valid pointers.
    definitions.push_back(pftest::Batch(function, Key("Name", "String", function) + Tree("InputPorts", ports) +
                                                      Tree("OutputPorts", Port(out, "Vector")) +
                                                      pftest::Parameters(parameters)));
    auto module = std::make_unique<MModule>(1, definitions.back().get(), nullptr);
    // No pipes exist in these tests, so the ports are marked as connected by hand.
    for (const char* name : inputs) module->GetNamedPort(name)->SetConnected(1);
    module->GetNamedPort(out)->SetConnected(1);
    return module;
  }
  // A file of one layer of the shapes, on the port; the file's path.
  std::string Give(MPort* port, const std::vector<std::vector<GDBVertex>>& shapes, int layerType = -1) {
    // The counter gives each call a fresh name, v0.zyq, v1.zyq and so on, so several inputs of one
    // test can live in the same directory.
    const std::string path = dir.file("v" + std::to_string(files++) + ".zyq");
    FILE* fp = IDBCreate(path.c_str(), 100, 100, 0, 0, 0, 0, "BAND");
    // An empty layer of the same name goes in first. The name alone therefore cannot tell the two
    // layers apart, and the port must work by the segment number it is given.
    pftest::AddShapes(fp, "Sheet", {});
    const int segment = pftest::AddShapes(fp, "Sheet", shapes, nullptr, layerType);
    // The current layer count is the next free index, so a second call on the same port appends a
    // layer instead of replacing the first.
    port->SetLayer(fp, segment, 116, port->GetLayerCount(kMDefaultLayers), kMDefaultLayers);
    // The tests go on using the layer after this close, so they rely on the port keeping the file
    // open for itself.
    IDBClose(fp);
    return path;
  }
  int Run(const char* function, MModule* module) {
    return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
  }
  // Both tolerances are 1, wider than the gaps of 0.4 and 0.2 used below, so those ends count as
  // matching. The other three parameters stay unset until a test sets the one it studies.
  std::unique_ptr<MModule> Matcher() {
    auto module = Module("EdMatchPF", {"InputVariable", "Inputreference"}, "OutputA",
                         {"Edgetol", "Nodetol", "RemoveNeatline", "SnapMethod", "MergeLayers"});
    module->GetNamedParameter("Edgetol")->SetValue("1");
    module->GetNamedParameter("Nodetol")->SetValue("1");
    return module;
  }
  pftest::Dispatching events;
  TempDir dir;
  int files = 0;
  std::vector<std::unique_ptr<MSBatchModule>> definitions;
};

// Gives one shape, a closed ring of five vertices whose last repeats the first.
std::vector<std::vector<GDBVertex>> Square(double lo, double hi) {
  return {{{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}, {lo, lo, 0}}};
}

}  // namespace

TEST_F(Matching, OnlyTheExactTextJoinKeepsTheVariableEnd) {
  // Two sheets meeting at x = 10; the lines stop short of the seam.
  struct Case {
    const char* method;
    std::string first;
  } cases[] = {{"Join", "0,5 9.8,5 10.2,5"}, {"join", "0,5 10.2,5"}, {"Snap", "0,5 10.2,5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    auto module = Matcher();
    module->GetNamedParameter("SnapMethod")->SetValue(c.method);
    // The second line ends exactly on the seam and brings this layer's extent to x = 10; the first
    // line alone would end it at 9.8. The reference layer likewise starts at 10 through its own
    // second line.
    Give(module->GetNamedPort("InputVariable"), {{{0, 5, 0}, {9.8, 5, 0}}, {{0, 0, 0}, {10, 0, 0}}});
    Give(module->GetNamedPort("Inputreference"), {{{10.2, 5, 0}, {20, 5, 0}}, {{10, 0, 0}, {20, 0, 0}}});
    ASSERT_EQ(Run("EdMatchPF", module.get()), 1) << module->GetLog();
    const std::vector<std::string> shapes = pftest::PortShapes(module->GetNamedPort("OutputA"));
    ASSERT_FALSE(shapes.empty());
    // The gap runs from 9.8 to 10.2. With "Join" the old end stays and the reference end is added
    // after it, giving three vertices; with the other texts, lower-case "join" included, the
    // reference end replaces 9.8.
    EXPECT_EQ(shapes[0], c.first);
  }
}

TEST_F(Matching, EmptyLayersAndMixedLayersAreRefusedWithTheirOwnText) {
  auto empty = Matcher();
  Give(empty->GetNamedPort("InputVariable"), {{{0, 5, 0}, {9.8, 5, 0}}});
  const std::string reference = Give(empty->GetNamedPort("Inputreference"), {});
  EXPECT_EQ(Run("EdMatchPF", empty.get()), 0);
  // The message gives the file without its directory, so the path is cut after its last slash.
  const std::string name = reference.substr(reference.rfind('/') + 1);
  EXPECT_NE(std::string(empty->GetLog()).find("There are no shapes in the segment 3 of " + name), std::string::npos)
      << empty->GetLog();

  auto mixed = Matcher();
  Give(mixed->GetNamedPort("InputVariable"), {{{0, 5, 0}, {9.8, 5, 0}}});
  // The reference is a closed ring and the variable layer an open line. The refusal is worded
  // about the variable layer, though the polygon sits on the reference port.
  Give(mixed->GetNamedPort("Inputreference"), Square(10, 20));
  EXPECT_EQ(Run("EdMatchPF", mixed.get()), 0);
  EXPECT_NE(std::string(mixed->GetLog()).find("The variable layer is not a polygon layer."), std::string::npos)
      << mixed->GetLog();
}

TEST_F(Matching, AreaLayersAreMergedOrFittedAlongTheSeam) {
  if (std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0)
    GTEST_SKIP() << "shapely for python3 is not installed";
  // The east sheet's square stops 0.2 short of the west sheet's side.
  struct Case {
    const char* merge;
    // The wanted text lists ring count, validity, area and coordinate count. Merged, 100 for the
    // west square, 98 for the east one and 2 for the closed gap make 200, with four corners, two
    // seam points and the closing point. Unmerged, the east square stretched back to x = 10 has
    // area 100 and five points.
    const char* want;
  } cases[] = {{"1", "1 True 200.0 7"}, {"0", "1 True 100.0 5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.merge);
    auto module = Matcher();
    module->GetNamedParameter("MergeLayers")->SetValue(c.merge);
    Give(module->GetNamedPort("InputVariable"), {{{10.2, 0, 0}, {10.2, 10, 0}, {20, 10, 0}, {20, 0, 0}, {10.2, 0, 0}}});
    Give(module->GetNamedPort("Inputreference"), {{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}}});
    ASSERT_EQ(Run("EdMatchPF", module.get()), 1) << module->GetLog();
    const std::vector<std::string> shapes = pftest::PortShapes(module->GetNamedPort("OutputA"));
    ASSERT_EQ(shapes.size(), 1u);
    // The shape's text holds "x,y" pairs parted by blanks, which the script splits into points.
    // The script stands in single quotes for the shell, so it may use double quotes inside but no
    // single ones.
    const std::string oracle = CommandOutput(
        "/usr/bin/python3 -c 'from shapely.geometry import Polygon, box\n"
        "p = Polygon([tuple(map(float, v.split(\",\"))) for v in \"" +
            shapes[0] +
            "\".split()])\n"
            "print(len(p.interiors) + 1, p.is_valid, round(p.area, 9), len(p.exterior.coords))'",
        nullptr);
    EXPECT_EQ(oracle, std::string(c.want) + "\n") << shapes[0];
  }
}

TEST_F(Matching, OverlayAreasMatchAnOutsideIntersection) {
  const std::string check = "/usr/bin/python3 -c 'import shapely' 2>/dev/null";
  if (std::system(check.c_str()) != 0) GTEST_SKIP() << "shapely for python3 is not installed";
  const std::vector<std::vector<GDBVertex>> a = {{{0, 0, 0}, {10, 0, 0}, {10, 8, 0}, {0, 8, 0}, {0, 0, 0}}};
  const std::vector<std::vector<GDBVertex>> b = {{{4, 2, 0}, {15, 2, 0}, {9, 12, 0}, {4, 2, 0}}};
  auto module = Module("VecOverPF", {"Layer1In", "Layer2In"}, "LayerOut", {});
  // Polygon layers say so in their type.
  Give(module->GetNamedPort("Layer1In"), a, 4);
  // Giving the rectangle twice puts two layers on the first port, which must make the module log
  // that it uses the first one.
  Give(module->GetNamedPort("Layer1In"), a, 4);
  Give(module->GetNamedPort("Layer2In"), b, 4);
  ASSERT_EQ(Run("VecOverPF", module.get()), 1) << module->GetLog();
  EXPECT_NE(std::string(module->GetLog()).find("Using first layer on input port 1.\n"), std::string::npos);
  MPort* out = module->GetNamedPort("LayerOut");
  FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
  GDBLayer_t* areas = GDBGetLayer(fp, out->GetLayerNumber(0, kMDefaultLayers));
  EXPECT_STREQ(areas->pszName, "Areas");
  EXPECT_GT(GDBLayerNameToSeg(fp, "Nodes"), 0);
  EXPECT_GT(GDBLayerNameToSeg(fp, "Arcs"), 0);
  // The field names join the port's "Layer1" or "Layer2" with the layer's name "Sheet", so they
  // depend on the name Give writes.
  const int first = GDBGetFieldIndex(areas, "Layer1_Sheet");
  const int second = GDBGetFieldIndex(areas, "Layer2_Sheet");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // The area of the faces inside both polygons, by the shoelace formula
  // over the faces' outer rings.
  double both = 0, any = 0;
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) {
    int error = 0;
    GDBShape* polygon = GDBGetWholePolygon(areas, id, nullptr, 0, &error);
    ASSERT_NE(polygon, nullptr);
    double twice = 0;
    // The sum has no edge from the last vertex back to the first, so the ring must come back
    // closed. The triangle sticks out of the rectangle, so no face has a hole that this sum would
    // miss.
    for (int k = 0; k + 1 < polygon->nVertices; ++k)
      twice += polygon->pasVertices[k].x * polygon->pasVertices[k + 1].y -
               polygon->pasVertices[k + 1].x * polygon->pasVertices[k].y;
    const double area = std::fabs(twice) / 2;
    const GDBShape* shape = GDBGetShapeRef(areas, id);
    // A value of zero or more in a layer's field marks the face as inside that layer's polygon; a
    // face outside it holds a negative value.
    if (shape->pasRecord[first].i >= 0 && shape->pasRecord[second].i >= 0) both += area;
    if (shape->pasRecord[first].i >= 0 || shape->pasRecord[second].i >= 0) any += area;
    GDBShapeFree(areas, polygon);
  }
  // By hand, the rectangle has area 80 and the triangle 55. Their overlap is 6 wide at y = 2 and 3
  // wide at y = 8, which gives 27, so the union is 80 + 55 - 27 = 108.
  const std::string oracle = CommandOutput(
      "/usr/bin/python3 -c 'from shapely.geometry import Polygon\n"
      "a = Polygon([(0,0),(10,0),(10,8),(0,8)]); b = Polygon([(4,2),(15,2),(9,12)])\n"
      "print(a.intersection(b).area, a.union(b).area)'",
      nullptr);
  double expectedBoth = 0, expectedAny = 0;
  ASSERT_EQ(std::sscanf(oracle.c_str(), "%lf %lf", &expectedBoth, &expectedAny), 2) << oracle;
  EXPECT_NEAR(both, expectedBoth, 1e-6);
  EXPECT_NEAR(any, expectedAny, 1e-6);
}

}  // namespace pf_edgematch_test
