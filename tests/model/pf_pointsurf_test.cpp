// The point-surface modules: each run in a model file through the runner
// against a numpy transcription of its rules over a dozen points, the
// output grid taken from the mask port, metres turned into degrees on a
// long/lat grid, the area layer of the areas of influence and the errors.
#include "model/pf_pointsurf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/ratimage.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_pointsurf_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// A sample point: its place and the value stored in field V. A point's position in kPoints also
// serves as its shape id and as its number in the influence grid, so reordering the list changes
// what ShapeId 3 and the winners refer to.
struct Point {
  double x, y, v;
};
// Binary fractions, so that the points' single-precision places are
// exact; none sits on a pixel centre of the 1-unit grid from (0.25, 8.75).
const std::vector<Point> kPoints = {{0.25, 8.75, 3},  {10.75, 0.5, 7},   {2.5, 3.25, 5},  {5.75, 6.5, 2},
                                    {8.25, 7.75, 9},  {4.0, 1.5, 4},     {7.5, 3.0, 6},   {1.25, 6.0, 8},
                                    {9.5, 5.25, 1.5}, {6.25, 4.75, 2.5}, {3.5, 8.0, 6.5}, {5.0, 0.75, 3.5}};

// The points with their "V" field as a layer of the file; its segment.
int WritePoints(const std::string& path, const char* geosys = "METRE", const std::vector<Point>& points = kPoints) {
  IDBRegister();
  FILE* fp = IDBCreate(path.c_str(), 16, 16, 1, 0, 0, 0, "BAND");
  ProjInfo_t p{};
  // The corner (0, 16) with steps 1 and -1 makes the 16 x 16 raster cover 0 to 16 in both
  // directions, which holds the whole of kPoints. The same georeferencing is given to the file and
  // to the layer.
  Geosys2ProjInfo2(&p, geosys, 0, 16, 1, -1, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Points", "", nullptr);
  GDBSetProjectionInfo(layer, &p);
  GDBField zero{};
  const int field = GDBAddField(layer, "V", 2, &zero);
  // Shapes are made in the order of the list, and the tests rely on their ids following it: the
  // oracle picks the probability target by its row in points.txt, the module by its shape id.
  for (const Point& q : points) {
    const int id = GDBCreateShape(layer, -1);
    const GDBVertex v{q.x, q.y, 0};
    GDBSetVertices(layer, id, 1, &v);
    GDBSetValue(layer, id, field, q.v);
  }
  // Has to be asked for before IDBClose, because the layer pointer is no longer valid once the
  // file is closed.
  const int segment = GDBLayer2Segment(layer);
  IDBClose(fp);
  return segment;
}

// Stops at the first token that is no number, so a Python traceback gives too few values and fails
// the size check instead of being compared.
std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// The rules in numpy, for the grid of w x h unit pixels from (x0, y0):
// single-precision distances from each pixel centre, points strictly
// within the radius, every point for the influence members.
const char* kOracle = R"(import sys, numpy as np
case, w, h, x0, y0 = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
a = [float(t) for t in sys.argv[6:]]
pts = np.loadtxt('points.txt', ndmin=2)
px, py, pv = pts[:, 0].astype(np.float32), pts[:, 1].astype(np.float32), pts[:, 2].astype(np.float32).astype(float)
out = []
for i in range(h):
  for j in range(w):
    X, Y = x0 + j + 0.5, y0 - i - 0.5
    d = np.sqrt((px.astype(float) - X) ** 2 + (py.astype(float) - Y) ** 2).astype(np.float32).astype(float)
    order = np.argsort(d, kind='stable')
    if case == 'surface':
      f, decay, inner, outer, back = a
      s = d < np.float32(outer)
      if not s.any(): out.append(back); continue
      dd, v = d[s], pv[s]
      wgt, k = np.ones_like(dd), np.zeros_like(dd)
      far = (dd > inner) & (decay < 1)
      L = (inner - dd + outer) / outer
      if decay == 0.5:
        wgt = np.where(far, L, 1.0); k = np.where(far, -1 / (dd * outer), 0.0)
      else:
        m = decay if decay < 0.5 else 1 - decay; B = 2 * (1 - m); P = B ** ((inner - dd) / (m * outer))
        wgt = np.where(far, P * L, 1.0); k = np.where(far, -(np.log(B) * L / m + 1) * P / (dd * outer), 0.0)
      gx, gy = k * (X - px[s]), k * (Y - py[s])
      W, S = wgt.sum(), (wgt * v).sum()
      dx = ((gx * v).sum() - gx.sum() * S / W) / W; dy = ((gy * v).sum() - gy.sum() * S / W) / W
      out.append(S / W if f == 1 else 100 * np.hypot(dx, dy))
    elif case == 'influence':
      e, = a; best, win = 0.0, -1
      for q in order:
        if d[q] == 0: win = q; break
        if pv[q] / d[q] ** e > best: best, win = pv[q] / d[q] ** e, q
      out.append(win)
    elif case == 'probability':
      target, e = a; r = pv / d ** e
      out.append(r[int(target)] / r.sum() * 100)
    elif case == 'density':
      radius, weighted = a; s = d < np.float32(radius); v = pv[s] if weighted else np.ones(s.sum())
      W, D = v.sum(), (v * d[s] ** 2).sum()
      out.append(-1e8 if not s.any() else W * W * 0.5 / (D * np.pi) if s.sum() > 1 and D else W / (np.pi * radius ** 2))
    else:
      radius, back = a; s = d < np.float32(radius); v = pv[s]; n = s.sum()
      out.append(back if n < 2 or not (v * v).sum() else np.sqrt(max(0, (v * v).sum() - v.sum() ** 2 / n) / (n - 1)))
print(' '.join('%.9g' % x for x in out))
)";

// Turns name and value pairs into the InputParameters part of a module in a model file. Numbers
// are passed as text too, as the file stores them as strings here.
std::string Values(const std::vector<std::pair<const char*, std::string>>& list) {
  std::string text;
  for (auto& [name, value] : list)
    text += Tree("MParameter", Key("Name", "String", name) + Key("Value", "String", value));
  return Tree("InputParameters", text);
}

// The id is what the pipes use to name their ends, so it has to agree with the module numbers
// given to Pipe. The body carries the port areas and parameters.
std::string Module(int id, const char* name, const std::string& body) {
  return Tree("MModule", Key("Name", "String", name) + "(ModuleId Integer " + std::to_string(id) + ")\n" + body);
}

// "Incoming" names the end the data comes from and "Outgoing" the end it goes to. Pipe(0,
// "OutputVector1", 0, "InputPoints", 1, "Vector") leads from the port OutputVector1 of module 0 to
// the port InputPoints of module 1.
std::string Pipe(int id, const char* from, int fromModule, const char* to, int toModule, const char* type) {
  return Tree("MPipe", "(PipeId Integer " + std::to_string(id) + ")\n" + Key("PortDataType", "String", type) +
                           Key("IncomingPortName", "String", from) + "(IncomingModuleId Integer " +
                           std::to_string(fromModule) + ")\n" + Key("OutgoingPortName", "String", to) +
                           "(OutgoingModuleId Integer " + std::to_string(toModule) + ")\n");
}

// Gives a module a port under a name of its own next to the static one. Import and Export need
// this, so that the pipes can refer to OutputVector1 and InputRaster1. The module under test is
// written without it and uses the ports of its definition.
std::string Area(const char* which, const char* staticName, const char* name, const char* type) {
  return Tree(which, Tree("PortArea",
                          Tree("Ports", Tree("MPort", Key("StaticName", "String", staticName) +
                                                          Key("Name", "String", name) + Key("Type", "String", type)))));
}

// A module of the shipped library with the parameters, run alone.
class PointSurface : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGISProcessFunctions(); }
  // Returns 1 on success, 0 when the process function fails and -1 when there is no shipped
  // definition, so a test that expects a failure compares with 0 and does not mistake a missing
  // definition for one. A new call replaces the module, and with it the file that OutFile
  // returned.
  int Run(const char* function, const std::vector<std::pair<const char*, std::string>>& values, const std::string& path,
          int segment) {
    definition = pftest::Shipped(function);
    if (!definition) return -1;
    module = std::make_unique<MModule>(1, definition.get(), nullptr);
    FILE* fp = GDBOpen(path.c_str(), "r");
    module->GetNamedPort("InputPoints")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
    GDBClose(fp);
    for (auto& [name, value] : values) module->GetNamedParameter(name)->SetValue(value.c_str());
    const int ok = PFTExecute(FindProcessFunction(function, ""), module.get(), nullptr);
    // The error text is copied at once, before later library calls can change it, and is cleared
    // after a success, so no message from an earlier Run remains.
    error = ok ? "" : IMPErrString();
    return ok;
  }
  // The file is reached through the output port and is not closed by the tests. Call this only
  // after a successful Run, because a failed one leaves the port without layers.
  FILE* OutFile() { return module->GetNamedPort("Output")->GetLayerFile(0, kMDefaultLayers); }
  int OutChannel() { return module->GetNamedPort("Output")->GetLayerNumber(0, kMDefaultLayers); }
  pftest::Dispatching events;
  TempDir dir;
  // Declared before the module, so that the module made from it is destroyed first.
  std::unique_ptr<MSBatchModule> definition;
  std::unique_ptr<MModule> module;
  std::string error;
};

}  // namespace

TEST(PointSurfaceModel, EachModuleInAModelFileEqualsTheRulesInNumpy) {
  int status = 0;
  // The oracle cannot run without numpy, so its absence skips the test before any file is made.
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
  pftest::Dispatching events;
  TempDir dir;
  const std::string points = dir.file("points.zyq");
  const int segment = WritePoints(points);
  {
    std::string text;
    // std::to_string writes six decimals, which is exact for these points, as none needs more than
    // two. The oracle thus starts from the same numbers as the module.
    for (const Point& p : kPoints)
      text += std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.v) + "\n";
    WriteFile(dir.file("points.txt"), text);
    WriteFile(dir.file("oracle.py"), kOracle);
  }
  // The order matters, since mkdir does not make missing parents: install has to exist before
  // install/etc.
  for (const char* folder : {"install", "install/etc", "home"}) mkdir(dir.file(folder).c_str(), 0755);
  // The installation gets an empty module tree, and the shipped definitions are passed to the
  // runner as a separate library file.
  WriteFile(dir.file("install/etc/modules.def"), "(Root SubTree\n)\n");
  WriteFile(dir.file("library.def"), ReadFile(pftest::ShareDir() + "modules.def"));
  // One module with its parameters, and the oracle's arguments for the same calculation. The two
  // are written separately, so a changed parameter must be changed in both. The tolerance is
  // multiplied by the expected value where that exceeds 1.
  struct Case {
    const char* module;
    std::vector<std::pair<const char*, std::string>> values;
    const char* oracle;
    double tolerance;
  };
  // The neighbour limits of 100 exceed the twelve points, so they never cut a search and the
  // oracle needs no such rule. The two MAPSUR cases take different branches: with decay 0.3, radii
  // 1.5 and 4 and a distance of 2.5, the linear part is 0.75 and the factor 1.4^(-1/1.2), about
  // 0.756, for a weight of about 0.567. A decay of 0.5 leaves only the linear part. AREAINF has
  // tolerance 0 because its result is a point's number, where being close means nothing.
  const std::vector<Case> cases = {
      {"MAPSUR",
       {{"Function", "Weighted Average"},
        {"DecayRate", "0.3"},
        {"InnerRadius", "1.5"},
        {"OuterRadius", "4"},
        {"Neighbors", "100"},
        {"BackValue", "-1"}},
       "surface 1 0.3 1.5 4 -1",
       1e-4},
      {"MAPSUR",
       {{"Function", "slope %"},
        {"DecayRate", "0.5"},
        {"InnerRadius", "1"},
        {"OuterRadius", "5"},
        {"Neighbors", "100"},
        {"BackValue", "-1"}},
       "surface 2 0.5 1 5 -1",
       1e-3},
      {"AREAINF", {{"Exponent", "2"}}, "influence 2", 0},
      // An 8-bit channel holds the percentage.
      {"AREAPROB", {{"Source", "Shape ID"}, {"ShapeId", "3"}, {"Exponent", "1.5"}}, "probability 3 1.5", 1},
      {"DENSITY",
       {{"DensityType", "Attribute"}, {"SamplingRadius", "3"}, {"MaxNeighbors", "100"}, {"Units", "Square Meters"}},
       "density 3 1",
       1e-4},
      // Counting points needs no field.
      {"DENSITY",
       {{"DensityType", "Points"}, {"SamplingRadius", "2"}, {"MaxNeighbors", "100"}, {"Units", "Square Meters"}},
       "density 2 0",
       1e-4},
      {"MAPSTAT",
       {{"Statistic", "Attribute"},
        {"Function", "Standard Deviation"},
        {"SamplingRadius", "4"},
        {"MaxNeighbors", "100"},
        {"BackValue", "-1"}},
       "stats 4 -1",
       1e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oracle);
    std::vector<std::pair<const char*, std::string>> values = c.values;
    // The field is left out for the one case that counts points, which is recognised by its oracle
    // arguments. Changing that string in the table without changing it here would give the case a
    // field after all.
    if (std::string(c.oracle) != "density 2 0") values.push_back({"NumericFieldName1", "V"});
    const std::string out = dir.file("out.zyq");
    // The output of the previous case is removed, so a runner that writes nothing cannot pass with
    // an old file.
    std::remove(out.c_str());
    // The chain is Import, the module under test and Export, numbered 0, 1 and 2. The points reach
    // InputPoints through pipe 0, and the result goes to out.zyq through pipe 1. Nothing is
    // connected for the output grid, so the module has to derive it from the points.
    const std::string model = Tree(
        "Model",
        Tree("DrawOrderedModules",
             Module(0, "Import",
                    Area("OutputPortArea", "Output", "OutputVector1", "Vector") +
                        Values({{"Filename", points}, {"LayerSelection", points + "|2^" + std::to_string(segment)}})) +
                 Module(1, c.module, Values(values)) +
                 Module(2, "Export",
                        Area("InputPortArea", "Input", "InputRaster1", "Raster") +
                            Values({{"Filename", out}, {"OutputFormat", ""}}))) +
            Tree("DrawOrderedPipes", Pipe(0, "OutputVector1", 0, "InputPoints", 1, "Vector") +
                                         Pipe(1, "Output", 1, "InputRaster1", 2, "Raster")));
    WriteFile(dir.file("run.mod"), model);
    // HOME points to an empty directory, so settings in the user's own home play no part. The
    // error stream is joined to the output so that the assertion below can show what the runner
    // said.
    const std::string said =
        CommandOutput("HOME='" + dir.file("home") + "' " ZYQ_MODEL_RUNNER " '" + dir.file("install") + "' '" +
                          dir.file("library.def") + "' '" + dir.file("run.mod") + "' 2>&1",
                      &status);
    ASSERT_EQ(status, 0) << said;
    FILE* fp = GDBOpen(out.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    // The points span 10.5 by 8.25 units: 11 x 9 pixels from (0.25, 8.75).
    ASSERT_EQ(GDBChanXSize(fp), 11);
    ASSERT_EQ(GDBChanYSize(fp), 9);
    const std::vector<float> got = pftest::ReadLayer(fp, 1);
    GDBClose(fp);
    const std::string oracle = std::string(c.oracle);
    // The grid's size and corner must come between the case name and its numbers. "surface 1 0.3
    // 1.5 4 -1" splits into "surface" and " 1 0.3 1.5 4 -1", whose leading space separates it from
    // the 8.75 before it.
    const std::string kind = oracle.substr(0, oracle.find(' ')), rest = oracle.substr(oracle.find(' '));
    // The script opens points.txt by its bare name, so it has to be started in the directory that
    // holds it.
    const std::vector<double> expected = Numbers(
        CommandOutput("cd '" + dir.path() + "' && /usr/bin/python3 oracle.py " + kind + " 11 9 0.25 8.75" + rest));
    // Both must hold 99 values, row by row from the top, before they are compared by index.
    ASSERT_EQ(expected.size(), got.size());
    for (size_t k = 0; k < got.size(); ++k)
      EXPECT_NEAR(got[k], expected[k], c.tolerance * std::max(1.0, std::fabs(expected[k]))) << k;
  }
}

TEST_F(PointSurface, TheBitmapDecidesTheGridAndTheTypeNamesTheChannel) {
  const std::string path = dir.file("points.zyq");
  const int segment = WritePoints(path);
  // A 4 x 3 bitmap of 3-unit pixels from (0, 12), the top-left pixel off.
  const std::string maskPath = dir.file("mask.zyq");
  FILE* maskFile = IDBCreate(maskPath.c_str(), 4, 3, 0, 0, 0, 0, "BAND");
  ProjInfo_t p{};
  // With corner (0, 12) and 3-unit pixels the grid covers x from 0 to 12 and y from 12 down to 3.
  // The centre of pixel (x, y) is therefore (3x + 1.5, 10.5 - 3y).
  Geosys2ProjInfo2(&p, "METRE", 0, 12, 3, -3, 0, 0);
  GDBProjectionIO(maskFile, 1, &p);
  const int bitmap = GDBSegCreate(maskFile, "B", "", 101);
  {
    // The inner block ends the image's life before the file is closed, so that bits still buffered
    // are written while the file is open.
    RATProcessingImage bits(maskFile, bitmap, 1, RAT_BUFFER_LINES, -1, nullptr, "fixture");
    // x + y is zero only for pixel (0, 0), which is the single one switched off.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) bits.SetValue(x, y, x + y > 0 ? 1 : 0);
  }
  IDBClose(maskFile);
  // The channel types expected for three names. "8u" is written with a small letter to check that
  // case does not matter.
  for (auto [name, type] : {std::pair<const char*, int>{"16S", 2}, {"8u", 1}, {"32R", 4}}) {
    SCOPED_TRACE(name);
    definition = pftest::Shipped("MapStatsPF");
    ASSERT_TRUE(definition);
    module = std::make_unique<MModule>(1, definition.get(), nullptr);
    FILE* fp = GDBOpen(path.c_str(), "r");
    module->GetNamedPort("InputPoints")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
    // The 16 x 16 channel of the points file is connected as well. An output of 4 x 3 then shows
    // that the bitmap takes precedence over the area input.
    module->GetNamedPort("InputArea")->SetLayer(fp, 1, 2, 0, kMDefaultLayers);
    GDBClose(fp);
    FILE* mask = GDBOpen(maskPath.c_str(), "r");
    module->GetNamedPort("Bitmap")->SetLayer(mask, bitmap, 101, 0, kMDefaultLayers);
    GDBClose(mask);
    // No field is named, since the statistic counts points, and the sum is then the number of
    // points within the radius. The pixel sizes are not given either, because the bitmap decides
    // them.
    for (auto [key, value] : {std::pair<const char*, const char*>{"Statistic", "Points"},
                              {"Function", "sum"},
                              {"SamplingRadius", "2.5"},
                              {"MaxNeighbors", "100"},
                              {"BackValue", "0"},
                              {"OutputChanType", name}})
      module->GetNamedParameter(key)->SetValue(value);
    ASSERT_EQ(PFTExecute(FindProcessFunction("MapStatsPF", ""), module.get(), nullptr), 1) << IMPErrString();
    EXPECT_EQ(GDBChanXSize(OutFile()), 4);
    EXPECT_EQ(GDBChanYSize(OutFile()), 3);
    EXPECT_EQ(GDBChanType(OutFile(), OutChannel()), type);
    // Pixel (x, y) is at index 4y + x. From (1.5, 7.5) the three counted points are about 1.52,
    // 1.77 and 2.06 away, inside the radius of 2.5. The switched-off pixel at (1.5, 10.5) has a
    // point at about 2.15, so without the mask it would hold 1 and not the background.
    const std::vector<float> v = pftest::ReadLayer(OutFile(), OutChannel());
    // Pixel (1, 0) at (4.5, 10.5) has no point within 2.5: the background.
    EXPECT_EQ(v[1], 0.0f);
    // Pixel (0, 1) at (1.5, 7.5): (1.25, 6), (0.25, 8.75) and (3.5, 8).
    EXPECT_EQ(v[4], 3.0f);
    // The masked-off pixel keeps the background although (0.25, 8.75) is near.
    EXPECT_EQ(v[0], 0.0f);
    // Pixel (1, 2) at (4.5, 4.5): (2.5, 3.25), (6.25, 4.75) and (5.75, 6.5).
    EXPECT_EQ(v[2 * 4 + 1], 3.0f);
    bool found = false;
    // The entry's place in the history is not fixed by the test: the first eight are searched
    // until one matches, and missing entries are passed over.
    for (int k = 0; k < 8 && !found; ++k) {
      const char* h = GDBReadHistory(OutFile(), 2, OutChannel(), k);
      found = h && std::string(h).find("Created by the MAPSTAT Operation") != std::string::npos;
    }
    EXPECT_TRUE(found);
  }
}

TEST(PointSurfaceDistance, MetresBecomeDegreesOnlyOnALongLatGrid) {
  ProjInfo_t g{};
  // Rows from latitude 61 down to 59 in 0.5-degree steps: mean 60.
  Geosys2ProjInfo2(&g, "LONG/LAT", 10, 61, 0.5, -0.5, 0, 0);
  // 1000 metres make about 0.009009 degrees, and the cosine of 60 degrees halves this to about
  // 0.0045045. The last argument is the number of rows: four of 0.5 degrees lead from 61 down to
  // 59, which gives the mean latitude.
  EXPECT_NEAR(ConvertDistanceToLayerUnits(1000, g, 4), 1000 * 9.00900900900901e-6 * 0.5, 1e-15);
  ProjInfo_t m{};
  // The same corner and steps as before, with only the coordinate system changed, so the unchanged
  // distance depends on the system and not on numbers that could pass for degrees.
  Geosys2ProjInfo2(&m, "UTM 11 D000", 10, 61, 0.5, -0.5, 0, 0);
  EXPECT_EQ(ConvertDistanceToLayerUnits(1000, m, 4), 1000);
}

TEST_F(PointSurface, AreasOfInfluenceLeaveTheAreaEachPointWon) {
  const std::string path = dir.file("points.zyq");
  const int segment = WritePoints(path);
  // Joined, the points' fields are reached through the layer's join;
  // copied, they are the layer's own.
  for (const char* method : {"Join", "copy"}) {
    SCOPED_TRACE(method);
    const bool copy = std::string(method) == "copy";
    // The field is asked for as "v" although the layer calls it "V", so the lookup has to ignore
    // case. The pixel size of 1 makes a pixel's area 1, which the comparison of areas with pixel
    // counts below relies on.
    ASSERT_EQ(Run("AreasInfPF",
                  {{"NumericFieldName1", "v"},
                   {"Exponent", "2"},
                   {"AttributeMethod", method},
                   {"XPixSize", "1"},
                   {"YPixSize", "1"}},
                  path, segment),
              1)
        << error;
    FILE* fp = OutFile();
    // Twelve points fit an 8-bit channel.
    EXPECT_EQ(GDBChanType(fp, OutChannel()), 1);
    const std::vector<float> v = pftest::ReadLayer(fp, OutChannel());
    // The result layer is found by its name in the output file, next to the raster channel.
    const int number = GDBLayerNameToSeg(fp, "Attributes");
    ASSERT_GT(number, 0);
    GDBLayer_t* layer = GDBGetLayer(fp, number);
    const int pixelField = GDBGetFieldIndex(layer, "PixelValue"), areaField = GDBGetFieldIndex(layer, "Area");
    ASSERT_GE(pixelField, 0);
    ASSERT_GE(areaField, 0);
    const int copied = GDBGetFieldIndex(layer, "V");
    // The field V may be in the layer only when the attributes were copied. The number of joins is
    // the counterpart: one for "Join", none for "copy".
    EXPECT_EQ(copied >= 0, copy);
    EXPECT_EQ(GDBGetNumberJoins(fp, 116, number), copy ? 0 : 1);
    double total = 0;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      // The pixel value links the three sides of the check: the pixels that hold it, the shape
      // that reports their area and the point in kPoints that won them. A point of value 9 at
      // distance 3 scores 9 / 9 = 1 and beats one of value 2 at distance 2, which scores 0.5, so
      // the winner need not be the nearest.
      const int won = static_cast<int>(GDBGetValue(layer, id, pixelField));
      int pixels = 0;
      for (float x : v) pixels += x == won;
      EXPECT_EQ(GDBGetValue(layer, id, areaField), pixels) << won;
      int n = 0;
      const GDBVertex* at = GDBGetVerticesRef(layer, id, &n);
      ASSERT_EQ(n, 1);
      EXPECT_EQ(at[0].x, kPoints[static_cast<size_t>(won)].x);
      if (copy) EXPECT_EQ(GDBGetValue(layer, id, copied), kPoints[static_cast<size_t>(won)].v);
      total += GDBGetValue(layer, id, areaField);
    }
    // With areas that match the pixel counts, a total equal to the number of pixels shows that no
    // pixel was left without a winner that has a shape.
    EXPECT_EQ(total, static_cast<double>(v.size()));
    // The raster channel is joined once with either method, as the choice concerns only how the
    // points' own fields are reached.
    EXPECT_EQ(GDBGetNumberJoins(fp, 2, OutChannel()), 1);
  }
}

TEST_F(PointSurface, BadInputsFailWithAMessage) {
  const std::string path = dir.file("points.zyq");
  const int segment = WritePoints(path);
  struct Case {
    const char* function;
    std::vector<std::pair<const char*, std::string>> values;
    const char* message;
  };
  // Each entry is wrong in one respect, such as a field the layer lacks or shape id 99 among
  // twelve points. The spelling "shape id" is accepted in small letters, so that case fails on the
  // id and not on the source.
  const std::vector<Case> cases = {
      {"MapSurPF", {{"NumericFieldName1", "Height"}}, "Attribute \"Height\" not found"},
      {"AreaProbPF", {{"NumericFieldName1", "V"}, {"Source", "shape id"}, {"ShapeId", "99"}}, "Shape id 99 not found"},
      {"AreaProbPF", {{"NumericFieldName1", "V"}, {"Source", "Selection"}}, "No current selection"},
      {"DensityPF", {{"DensityType", "Attribute"}, {"NumericFieldName1", ""}}, "Attribute \"\" not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The value 0 means that the function ran and refused, where -1 would mean that its definition
    // was not found.
    EXPECT_EQ(Run(c.function, c.values, path, segment), 0);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // A failed run must leave no layer on the output port, so that nothing downstream can take a
    // half-made result for a finished one.
    EXPECT_EQ(module->GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 0);
  }
  // A line layer is refused before anything is made.
  IDBRegister();
  // Opened for update, because the line layer is added to the file that already holds the points.
  // It is closed again before Run opens the file for reading.
  FILE* fp = GDBOpen(path.c_str(), "r+");
  const int lines = pftest::AddShapes(fp, "Lines", {{{0, 0, 0}, {4, 4, 0}}}, nullptr, 6);
  GDBClose(fp);
  // The statistic "Points" needs no field, so a missing attribute cannot be the reason for the
  // failure and the layer's type remains.
  EXPECT_EQ(Run("MapStatsPF", {{"Statistic", "Points"}}, path, lines), 0);
  EXPECT_NE(error.find("Layer must be a point or unstructured layer"), std::string::npos) << error;
}

}  // namespace pf_pointsurf_test
