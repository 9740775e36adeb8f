// The dip, vertex elevation and contact extension modules run from model
// files: the dip points equal the library's over a window of three when
// two is asked for, an unknown elevation unit fails the run, vertices take
// the DEM's heights without touching the input, and a contact trace.
#include "model/pf_dip.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/strikedip.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_dip_test {

namespace {

using pftest::Key;
using pftest::Tree;

// Shorthand for a string entry, the kind that most of the model text below is made of.
std::string Text(const std::string& k, const std::string& v) { return Key(k, "String", v); }

// One module of a model file with its parameter values and, for the
// import and export modules, the one port they show.
std::string Module(int id, const char* name, const std::vector<std::pair<const char*, std::string>>& values,
                   const std::string& area = "") {
  std::string parameters;
  for (auto& [n, v] : values) parameters += Tree("MParameter", Text("Name", n) + Text("Value", v));
  return Tree("MModule", Text("Name", name) + "(ModuleId Integer " + std::to_string(id) + ")\n" + area +
                             Tree("InputParameters", parameters));
}
// The port is described by two names: StaticName is the generic one ("Input" or "Output"), Name
// the numbered one, such as "OutputVector1", that a pipe refers to.
std::string Area(const char* which, const char* staticName, const char* name, const char* type) {
  return Tree(which, Tree("PortArea", Tree("Ports", Tree("MPort", Text("StaticName", staticName) + Text("Name", name) +
                                                                      Text("Type", type)))));
}
// The layer selection repeats the file path before the bar. Callers pass "1^1" for the raster
// channel and "2^" plus the segment number for a vector layer.
std::string Import(int id, const std::string& file, const std::string& selection, const char* port, const char* type) {
  return Module(id, "Import", {{"Filename", file}, {"LayerSelection", file + "|" + selection}},
                Area("OutputPortArea", "Output", port, type));
}
std::string Export(int id, const std::string& file) {
  return Module(id, "Export", {{"Filename", file}, {"OutputFormat", ""}},
                Area("InputPortArea", "Input", "InputVector1", "Vector"));
}
// The "Incoming" fields describe where the pipe's data comes from and the "Outgoing" ones where it
// goes. Pipe(0, "OutputVector1", 0, "Input", 1, "Vector") therefore leads from module 0 to module
// 1; swapping them would turn the flow round.
std::string Pipe(int id, const char* from, int fromModule, const char* to, int toModule, const char* type) {
  return Tree("MPipe", "(PipeId Integer " + std::to_string(id) + ")\n" + Text("PortDataType", type) +
                           Text("IncomingPortName", from) + "(IncomingModuleId Integer " + std::to_string(fromModule) +
                           ")\n" + Text("OutgoingPortName", to) + "(OutgoingModuleId Integer " +
                           std::to_string(toModule) + ")\n");
}

// Runs the model with the shipped library in an installation of its own
// under the folder; what the runner printed, its status in `status`.
std::string RunModel(TempDir& dir, const std::string& modules, const std::string& pipes, int* status) {
  // Parents come before children, as mkdir makes one level at a time: "install" has to exist
  // before "install/etc".
  for (const char* folder : {"install", "install/etc", "home"}) mkdir(dir.file(folder).c_str(), 0755);
  // The installation's own module list is an empty root, so the definitions used come from the
  // shipped library, copied to library.def and passed as the second argument.
  WriteFile(dir.file("install/etc/modules.def"), "(Root SubTree\n)\n");
  WriteFile(dir.file("library.def"), ReadFile(pftest::ShareDir() + "modules.def"));
  WriteFile(dir.file("run.mod"), Tree("Model", Tree("DrawOrderedModules", modules) + Tree("DrawOrderedPipes", pipes)));
  // HOME points into the test's folder to keep the runner away from the user's own. Standard error
  // is merged in, so that error messages can be searched for in the returned text.
  return CommandOutput("HOME='" + dir.file("home") + "' " ZYQ_MODEL_RUNNER " '" + dir.file("install") + "' '" +
                           dir.file("library.def") + "' '" + dir.file("run.mod") + "' 2>&1",
                       status);
}

const ProjInfo_t& Metres() {
  static ProjInfo_t p = [] {
    ProjInfo_t q{};
    Geosys2ProjInfo(&q, "METRE", 0, 20, 1, -1);
    return q;
  }();
  return p;
}

// A native file of a 20 x 20 DEM of unit pixels from (0, 20), heights by
// (column, line), and one vector layer of the shapes; its segment.
int WriteDemAndShapes(const std::string& path, float (*height)(int, int),
                      const std::vector<std::vector<GDBVertex>>& shapes) {
  pftest::WriteRaster(path, 20, 20, 1, 4, [&](int, int c, int r) { return height(c, r); });
  FILE* fp = GDBOpen(path.c_str(), "r+");
  // A copy is needed because the calls below take a pointer that is not const. The raster and the
  // shapes get the same georeferencing, so that vertices can be matched to pixels.
  ProjInfo_t georef = Metres();
  GDBProjectionIO(fp, 1, &georef);
  const int segment = pftest::AddShapes(fp, "Vertices", shapes, &georef);
  GDBClose(fp);
  return segment;
}

float Flat(int, int) { return 0; }
float RampEast(int c, int) { return static_cast<float>(c); }
// Gives heights that tell column and line apart: (3, 4) is 143, (12, 0) is 112 and (7, 19) is 297,
// so swapped axes would show.
float Terraced(int c, int r) { return static_cast<float>(100 + c + 10 * r); }

// Entry k of the dips and strikes belongs to shape k. Both lists stay empty when the layer is read
// without asking for dips.
struct Layer {
  std::vector<std::vector<GDBVertex>> shapes;
  std::vector<double> dips, strikes;
};

// The shapes of the file's first vector layer that has a field "Dip",
// or of its first vector layer when `dip` is false.
Layer ReadLayer(const std::string& path, bool dip) {
  Layer out;
  FILE* fp = GDBOpen(path.c_str(), "r");
  // A file that cannot be opened gives an empty layer, which the callers notice by the number of
  // shapes.
  if (!fp) return out;
  for (int s = GDBSegNext(fp, 116, 0); s > 0; s = GDBSegNext(fp, 116, s)) {
    GDBLayer_t* layer = GDBGetLayer(fp, s);
    const int d = GDBGetFieldIndex(layer, "Dip"), k = GDBGetFieldIndex(layer, "Strike");
    // The file may also hold layers without dips; these are passed over until one with the field
    // turns up.
    if (dip && d < 0) continue;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
      // The vertices are copied out because the pointer refers to the layer's own storage and the
      // file is closed before the result is used.
      out.shapes.emplace_back(v, v + count);
      if (dip) {
        out.dips.push_back(GDBGetValue(layer, id, d));
        out.strikes.push_back(GDBGetValue(layer, id, k));
      }
    }
    // Stops after the first layer that qualifies, so shapes of later layers are never mixed in.
    break;
  }
  GDBClose(fp);
  return out;
}

std::vector<std::vector<GDBVertex>> BumpyLine() {
  std::vector<GDBVertex> line;
  // x runs evenly from 2 to 14 while y grows with the square of k, from 3 to 13.8. No three
  // neighbouring vertices therefore lie on a straight line in plan, and every window of three
  // fixes a plane.
  for (int k = 0; k < 7; ++k) line.push_back({2.0 + 2 * k, 3.0 + 0.3 * k * k, 10 + std::sin(1.3 * k) + 0.2 * k});
  return {line};
}

}  // namespace

TEST(DipModel, FilterLengthTwoFitsWindowsOfThree) {
  TempDir dir;
  const std::string in = dir.file("line.zyq"), out = dir.file("dip.zyq");
  const int segment = WriteDemAndShapes(in, Flat, BumpyLine());
  int status = -1;
  // Asks for a filter length of 2 through the whole chain of import, dip and export; the result is
  // compared below with a direct library call that uses 3.
  const std::string output = RunModel(
      dir,
      Import(0, in, "2^" + std::to_string(segment), "OutputVector1", "Vector") +
          Module(1, "DIP", {{"FilterLength", "2"}, {"ZUnit", "meters"}}) + Export(2, out),
      Pipe(0, "OutputVector1", 0, "Input", 1, "Vector") + Pipe(1, "Output", 1, "InputVector1", 2, "Vector"), &status);
  ASSERT_EQ(status, 0) << output;
  const Layer got = ReadLayer(out, true);

  // The library's own over a copy of the layer, window 3.
  const std::string copy = dir.file("copy.zyq");
  // A second, identical file is used because the direct call writes its output into the file it
  // reads.
  const int copySegment = WriteDemAndShapes(copy, Flat, BumpyLine());
  FILE* fp = GDBOpen(copy.c_str(), "r+");
  DipContext c{};
  c.windowSize = 3;
  c.inputFile = c.outputFile = fp;
  c.inputSegment = copySegment;
  c.outputSegment = 99;
  ASSERT_EQ(DipLayer(&c, nullptr, nullptr), 1);
  GDBClose(fp);
  const Layer expected = ReadLayer(copy, true);
  // Seven vertices give seven dip points, one for each vertex and none dropped at the ends of the
  // line.
  ASSERT_EQ(expected.dips.size(), 7u);
  ASSERT_EQ(got.shapes.size(), 7u) << output;
  // Compared exactly, not within a tolerance: the module has to reach the same numbers as the
  // direct call with window 3.
  EXPECT_EQ(got.dips, expected.dips);
  EXPECT_EQ(got.strikes, expected.strikes);
  // The points must also follow the order of the line's vertices, otherwise equal lists of dips
  // could belong to other places.
  for (size_t k = 0; k < 7; ++k) EXPECT_EQ(got.shapes[k][0].y, BumpyLine()[0][k].y);
}

TEST(DipModel, AnUnknownElevationUnitFailsTheRun) {
  TempDir dir;
  const std::string in = dir.file("line.zyq");
  const int segment = WriteDemAndShapes(in, Flat, BumpyLine());
  int status = -1;
  const std::string output = RunModel(
      dir,
      Import(0, in, "2^" + std::to_string(segment), "OutputVector1", "Vector") +
          Module(1, "DIP", {{"FilterLength", "3"}, {"ZUnit", "yard"}}) + Export(2, dir.file("dip.zyq")),
      Pipe(0, "OutputVector1", 0, "Input", 1, "Vector") + Pipe(1, "Output", 1, "InputVector1", 2, "Vector"), &status);
  // Failing is not enough: the printed text has to name the parameter at fault. The filter length
  // here is a valid 3, which leaves the unit "yard" as the cause.
  EXPECT_NE(status, 0) << output;
  EXPECT_NE(output.find("ZUNIT"), std::string::npos) << output;
}

TEST(SetElevModel, VerticesTakeTheDemsHeightsAndTheInputKeepsItsOwn) {
  TempDir dir;
  const std::string dem = dir.file("dem.zyq"), points = dir.file("points.zyq"), out = dir.file("elev.zyq");
  // The DEM file gets an empty list of shapes; the vertices live in a file of their own.
  WriteDemAndShapes(dem, Terraced, {});
  // Pixel centres of (3, 4) and (12, 0), then (7, 19) and a vertex off the DEM.
  const std::vector<std::vector<GDBVertex>> shapes = {{{3.5, 15.5, -1}, {12.5, 19.5, -1}},
                                                      {{7.5, 0.5, -1}, {40, 40, 55}}};
  // The raster in the points file is flat at 0, so heights taken from it by mistake would differ
  // from every expected value.
  const int segment = WriteDemAndShapes(points, Flat, shapes);
  int status = -1;
  const std::string output = RunModel(dir,
                                      Import(0, dem, "1^1", "OutputRaster1", "Raster") +
                                          Import(1, points, "2^" + std::to_string(segment), "OutputVector1", "Vector") +
                                          Module(2, "SETELEV", {}) + Export(3, out),
                                      Pipe(0, "OutputRaster1", 0, "InputDem", 2, "Raster") +
                                          Pipe(1, "OutputVector1", 1, "InputVec", 2, "Vector") +
                                          Pipe(2, "OutputVec", 2, "InputVector1", 3, "Vector"),
                                      &status);
  ASSERT_EQ(status, 0) << output;
  const Layer got = ReadLayer(out, false);
  ASSERT_EQ(got.shapes.size(), 2u) << output;
  ASSERT_EQ(got.shapes[0].size(), 2u);
  ASSERT_EQ(got.shapes[1].size(), 2u);
  EXPECT_EQ(got.shapes[0][0].z, Terraced(3, 4));
  EXPECT_EQ(got.shapes[0][1].z, Terraced(12, 0));
  EXPECT_EQ(got.shapes[1][0].z, Terraced(7, 19));
  // (40, 40) lies outside the 20 x 20 DEM, so the vertex keeps the height it came with.
  EXPECT_EQ(got.shapes[1][1].z, 55);
  // Opens the input again after the run: its first vertex must still have the height -1 it was
  // written with.
  FILE* fp = GDBOpen(points.c_str(), "r");
  GDBLayer_t* original = GDBGetLayer(fp, segment);
  int count = 0;
  EXPECT_EQ(GDBGetVerticesRef(original, GDBGetFirst(original), &count)[0].z, -1);
  GDBClose(fp);
}

TEST(ContactModel, TheTraceOfAHorizontalContactIsItsContour) {
  TempDir dir;
  const std::string file = dir.file("ramp.zyq"), out = dir.file("trace.zyq");
  // The ramp's height equals its column number, and the one point given lies at x 7.3 with height
  // 7.3.
  const int segment = WriteDemAndShapes(file, RampEast, {{{7.3, 10, 7.3}}});
  int status = -1;
  const std::string output = RunModel(
      dir,
      Import(0, file, "1^1", "OutputRaster1", "Raster") +
          Import(1, file, "2^" + std::to_string(segment), "OutputVector1", "Vector") +
          Module(2, "CONTACTX", {{"Dip", "0"}, {"Strike", "0"}, {"ShapeNumber", "0"}}) + Export(3, out),
      Pipe(0, "OutputRaster1", 0, "InputElev", 2, "Raster") + Pipe(1, "OutputVector1", 1, "InputVec", 2, "Vector") +
          Pipe(2, "OutputVec", 2, "InputVector1", 3, "Vector"),
      &status);
  ASSERT_EQ(status, 0) << output;
  const Layer got = ReadLayer(out, true);
  ASSERT_EQ(got.shapes.size(), 1u) << output;
  // With dip 0 the plane is level at 7.3 and meets the ramp along a north-south line at x = 7.3.
  // The trace has one vertex for each of the 20 raster lines.
  ASSERT_EQ(got.shapes[0].size(), 20u);
  for (const GDBVertex& v : got.shapes[0]) EXPECT_NEAR(v.x, 7.3, 1e-6);
  EXPECT_EQ(got.dips[0], 0);
}

}  // namespace pf_dip_test
