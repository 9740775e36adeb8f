// Inverse-distance gridding through the process-function frame: a 50-point
// shapefile gridded as a numpy transcription of the rules does it and as
// gdal_grid's invdist does where both take every point, the start radius
// defaulting to an eighth of the largest, a pixel layer's 512 x 512 grid
// and the history cut after 47 characters; the field names of a piped
// layer offered as a parameter's choices and the defined ones restored.
#include "model/pf_invdist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "model/m_event.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_invdist_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// Counts the calls of CountTold. It is a global because the callback receives only the event, and
// FieldChoices sets it to zero before registering, so that announcements from an earlier pass of
// its loop are not counted again.
int gTold = 0;
void CountTold(XOMEvent*) { ++gTold; }

// The parameter list here is the complete set of names Interpolate may set, since it dereferences
// what GetNamedParameter returns. Callers keep the returned definition in a local declared before
// the MModule built from its raw pointer, so the module is destroyed first.
std::unique_ptr<MSBatchModule> Definition() {
  return pftest::Batch("IDINTPF", Key("Name", "String", "IDINT") + Tree("InputPorts", Port("Input", "Vector")) +
                                      Tree("OutputPorts", Port("Output")) +
                                      pftest::Parameters({"FieldName", "EXPONEN", "MINPNT", "MAXRD", "STARTRD",
                                                          "EMPTYVL", "SimpleWeight", "XPixSize", "YPixSize"}));
}

// 50 points of a smooth surface with a little noise, in UTM metres, on a
// jittered lattice that puts no two of them into one 4-metre cell.
std::string WritePoints(const TempDir& dir) {
  std::ostringstream csv;
  csv << "WKT,V\n";
  // A fixed seed makes the fifty points the same on each run, so the tolerances below are applied
  // to unchanging data.
  unsigned seed = 7;
  // A linear congruential step on an unsigned value, where overflow wraps by definition. The low 8
  // bits, the least random ones, are dropped, and the result lies between 0 and 0.9999.
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % 10000 / 10000.0;
  };
  for (int k = 0; k < 50; ++k) {
    // Columns are 10 metres apart and rows 16, with a jitter below 4.9, which leaves at least 5.1
    // metres between columns and 11.1 between rows. For k = 23 the column is 3 and the row 2, so x
    // falls in 300030 to 300034.9 and y in 4000032 to 4000036.9. The two declarators are evaluated
    // in order, so x takes the earlier random number.
    const double x = 300000 + 10 * (k % 10) + 4.9 * next(), y = 4000000 + 16 * (k / 10) + 4.9 * next();
    char line[160];
    std::snprintf(line, sizeof line, "\"POINT(%.3f %.3f)\",%.4f\n", x, y,
                  10 + 0.05 * (x - 300000) - 0.03 * (y - 4000000) + 2 * next());
    csv << line;
  }
  // The stream is a temporary that is destroyed at the end of this statement, which flushes and
  // closes the file before ogr2ogr reads it.
  std::ofstream(dir.file("pts.csv")) << csv.str();
  const std::string shp = dir.file("pts.shp");
  int status = -1;
  // The WKT column becomes the geometry and is not kept as an attribute. Type detection is needed
  // to make V a numeric field, as CSV columns are otherwise read as text. The assigned reference
  // system is UTM zone 11 north, in which the coordinates are metres.
  CommandOutput("ogr2ogr -q -f 'ESRI Shapefile' -a_srs EPSG:32611 " + ShellWord(shp) + " " +
                    ShellWord(dir.file("pts.csv")) +
                    " -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES",
                &status);
  // An empty path reports that the conversion failed. SetUp turns that into a fatal failure, so
  // the tests do not run on a missing shapefile.
  return status == 0 ? shp : "";
}

// What is left of a run once its module is gone. A width of 0 means the file did not open or the
// module failed, so callers check w before they use the rest. Values are stored row by row, w to a
// row.
struct Grid {
  int w = 0, h = 0;
  ProjInfo_t g{};
  std::vector<float> values;
  std::string history;
};

// Runs the module over the shapefile with the parameters given.
Grid Interpolate(const std::string& shp, const std::vector<std::pair<const char*, const char*>>& values,
                 std::string* log = nullptr) {
  Grid grid;
  IDBRegister();
  SHPRegister();
  auto definition = Definition();
  MModule module(1, definition.get(), nullptr);
  FILE* fp = GDBOpen(shp.c_str(), "r");
  if (!fp) return grid;
  // The input is the first segment of type 116 in the shapefile, offered as the port's layer 0.
  module.GetNamedPort("Input")->SetLayer(fp, GDBSegNext(fp, 116, 0), 116, 0, kMDefaultLayers);
  // This handle is given up before the module runs, so the run depends on what the port kept from
  // SetLayer.
  GDBClose(fp);
  // Parameters not in the list stay as Definition left them. The test of the default start radius
  // relies on this by leaving STARTRD out.
  for (auto& [name, value] : values) module.GetNamedParameter(name)->SetValue(value);
  const int ok = PFTExecute(FindProcessFunction("IDINTPF", ""), &module, nullptr);
  // The module's log is handed back after a success too, while the error text is added only after
  // a failure. It must be filled before the early return below, or a failed run would leave the
  // caller nothing to print.
  if (log) *log = std::string(module.GetLog()) + (ok ? "" : IMPErrString());
  if (!ok) return grid;
  MPort* out = module.GetNamedPort("Output");
  // The file and channel are reached through the module's output port, so the size,
  // georeferencing, pixels and history are copied into the Grid before the module is destroyed on
  // return.
  FILE* result = out->GetLayerFile(0, kMDefaultLayers);
  const int channel = out->GetLayerNumber(0, kMDefaultLayers);
  grid.w = GDBChanXSize(result);
  grid.h = GDBChanYSize(result);
  GDBProjectionIO(result, 0, &grid.g);
  grid.values = pftest::ReadLayer(result, channel);
  const char* h = GDBReadHistory(result, 2, channel, 0);
  // A missing history entry becomes an empty string, because constructing a std::string from a
  // null pointer is undefined.
  grid.history = h ? h : "";
  return grid;
}

// Reading stops at the first token that is not a number, so an error text from a script gives a
// short or empty vector. Callers therefore compare the size with the expected one before they
// index.
std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

class InverseDistance : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGeophysicsProcessFunctions();
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so no points are written
    // and shp stays empty.
    if (CommandOutput("command -v ogr2ogr gdal_grid").empty()) GTEST_SKIP() << "gdal-bin is not installed";
    shp = WritePoints(dir);
    ASSERT_FALSE(shp.empty());
  }
  pftest::Dispatching events;
  TempDir dir;
  std::string shp;
};

}  // namespace

TEST_F(InverseDistance, EqualsATranscriptionOfTheRules) {
  // The settings of one run, kept as text because the same strings go to the module's parameters
  // and to the script's command line. Only the weight is translated for the script, to 0 or 1.
  struct Case {
    const char* exponent;
    const char* minPoints;
    const char* maxRadius;
    const char* weight;
  };
  // The exponents 1, 2 and 3 take the script through both sides of its n >= 2 choice, the
  // lower-case "simple" checks that case is ignored, and the last case takes the other weighting.
  // For a largest radius of 40 the search starts at 5 and grows to about 7.07, 10, 14.1, 20, 28.3
  // and 40. The factor 1.4142135 is slightly below the square root of 2, so the last step ends
  // just under 40 and is still searched.
  for (const Case& c : {Case{"2", "3", "40", "SIMPLE"}, Case{"3", "5", "30", "simple"}, Case{"1", "4", "25", "SIMPLE"},
                        Case{"2", "4", "35", "WEIGHTED"}}) {
    SCOPED_TRACE(std::string(c.exponent) + " " + c.minPoints + " " + c.maxRadius + " " + c.weight);
    std::string log;
    // EMPTYVL must stay at -9, because the script uses that number as its own start value for
    // pixels where no radius finds enough points, and the count of empty pixels below compares
    // with it.
    const Grid grid = Interpolate(shp,
                                  {{"FieldName", "V"},
                                   {"EXPONEN", c.exponent},
                                   {"MINPNT", c.minPoints},
                                   {"MAXRD", c.maxRadius},
                                   {"SimpleWeight", c.weight},
                                   {"EMPTYVL", "-9"},
                                   {"XPixSize", "2"},
                                   {"YPixSize", "2"}},
                                  &log);
    // A failed run has width 0. Stopping here shows the module's log, where going on would only
    // compare two empty grids.
    ASSERT_GT(grid.w, 0) << log;
    // The order must match the unpacking of sys.argv[1:11] in the script, and the shapefile's path
    // follows as argument 11. Size, corner and pixel steps come from the module's own output, so
    // this test judges the estimates and takes the choice of grid as given. The steps keep their
    // sign, and the script applies abs() where it needs a length.
    char args[512];
    std::snprintf(args, sizeof args, "%s %s %s %s %d %d %.6f %.6f %.6f %.6f", c.exponent, c.minPoints, c.maxRadius,
                  strcasecmp(c.weight, "SIMPLE") == 0 ? "0" : "1", grid.w, grid.h, grid.g.ul_x, grid.g.ul_y,
                  grid.g.pixel_x, grid.g.pixel_y);
    // The rules written out in numpy: one point per pixel-sized cell of the
    // grid enlarged by the largest radius (the last read wins, its place
    // kept to 1/256 of a pixel), radii from an eighth of the largest
    // growing by the square root of 2, each searched over the cells of a
    // square window of the radius rounded to pixels, estimates at the
    // pixels' corners.
    const std::string script =
        "import numpy as np, math\n"
        "from osgeo import ogr\n"
        "n, mp, R, wt, w, h, x0, y0, dx, dy = sys.argv[1:11]\n"
        "n, mp, R, wt, w, h = int(n), int(mp), float(R), int(wt), int(w), int(h)\n"
        "x0, y0, dx, dy = float(x0), float(y0), float(dx), float(dy)\n"
        "rmin, rmax = min(R * 0.125, R), max(R * 0.125, R)\n"
        "mx, my = int(rmax / abs(dx) + 0.5), int(rmax / abs(dy) + 0.5)\n"
        "left, top = x0 - mx * dx, y0 - my * dy\n"
        "nc = int(abs((x0 + (w + mx) * dx) - left) / abs(dx)); nr = int(abs((y0 + (h + my) * dy) - top) / abs(dy))\n"
        "cells = {}\n"
        "source = ogr.Open(sys.argv[11]); layer = source.GetLayer(0)\n"
        "for f in layer:\n"
        "  x, y = f.GetGeometryRef().GetX(), f.GetGeometryRef().GetY(); v = np.float32(f.GetField('V'))\n"
        "  cy, cx = (y - top) / dy, (x - left) / dx\n"
        "  if cy < 0 or cx < 0 or cy >= nr or cx >= nc: continue\n"
        "  r, c = int(cy), int(cx)\n"
        "  ox = math.trunc(abs(x - (left + c * dx)) * 256 / abs(dx)); oy = math.trunc(abs(y - (top + r * dy)) * 256 / "
        "abs(dy))\n"
        "  cells[(r, c)] = (left + c * dx + math.copysign(1, dx) * ox * abs(dx) / 256,\n"
        "                   top + r * dy + math.copysign(1, dy) * oy * abs(dy) / 256, float(v), r, c)\n"
        "pts = np.array(list(cells.values()))\n"
        "out = []\n"
        "for i in range(h):\n"
        "  for j in range(w):\n"
        "    X, Y = x0 + j * dx, y0 + i * dy\n"
        "    d = np.hypot(np.float32(pts[:, 0] - X), np.float32(pts[:, 1] - Y)).astype(np.float64)\n"
        "    r, val = rmin, -9.0\n"
        "    while r <= rmax:\n"
        "      wr, wc = int(r / abs(dy) + 0.5), int(r / abs(dx) + 0.5)\n"
        "      sel = (d <= r) & (abs(pts[:, 3] - (i + my)) <= wr) & (abs(pts[:, 4] - (j + mx)) <= wc)\n"
        "      if sel.sum() >= mp:\n"
        "        dd, zz = d[sel], pts[sel, 2]\n"
        "        if wt == 0:\n"
        "          if (dd == 0).any(): val = zz[dd == 0].mean()\n"
        "          else:\n"
        "            ww = 1 / dd ** (n if n >= 2 else 1)\n"
        "            val = (ww * zz).sum() / ww.sum()\n"
        "        else:\n"
        "          ww = np.where(dd == 0, r * r, ((r - dd) / np.where(dd == 0, 1, dd)) ** 2)\n"
        "          val = (ww * zz).sum() / ww.sum() if ww.sum() else zz.mean()\n"
        "        break\n"
        "      r *= 1.4142135\n"
        "    out.append(val)\n"
        "print(' '.join('%.6f' % v for v in out))\n";
    // The import of sys is put in front here because the script text reads sys.argv but imports
    // only numpy, math and ogr.
    WriteFile(dir.file("idw.py"), "import sys\n" + script);
    const std::vector<double> expected =
        Numbers(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("idw.py")) + " " + args + " " + ShellWord(shp)));
    // Fatal, since the loop below indexes both vectors with the same k. A script that stopped
    // early is caught here as a wrong count.
    ASSERT_EQ(expected.size(), grid.values.size());
    int empty = 0;
    for (size_t k = 0; k < expected.size(); ++k) {
      // The tolerance is relative for values above 1 and absolute below. An expected 12 may be off
      // by 0.0012, an expected 0.5 by 0.0001.
      EXPECT_NEAR(grid.values[k], expected[k], 1e-4 * std::max(1.0, std::fabs(expected[k]))) << k;
      // The exact comparison works because the script prints the empty value as -9.000000, which
      // parses back to exactly -9.
      empty += expected[k] == -9;
    }
    EXPECT_LT(empty, static_cast<int>(expected.size())) << "some pixels have values";
  }
}

// The points cover about 95 by 69 metres, so a radius of 1000 reaches them all from any pixel, and
// starting at the largest radius makes the first search the complete one. MINPNT 50 needs the
// 4-metre cells to keep the points apart: if two shared a cell, 49 would remain and the pixels
// would stay empty.
TEST_F(InverseDistance, AgreesWithGdalGridWhereBothTakeEveryPoint) {
  const Grid grid = Interpolate(shp, {{"FieldName", "V"},
                                      {"EXPONEN", "2"},
                                      {"MINPNT", "50"},
                                      {"MAXRD", "1000"},
                                      {"STARTRD", "1000"},
                                      {"SimpleWeight", "SIMPLE"},
                                      {"XPixSize", "4"},
                                      {"YPixSize", "4"}});
  ASSERT_GT(grid.w, 0);
  // gdal_grid estimates at pixel centres: its grid is shifted by half a
  // pixel so that its centres are our corners.
  char extent[256];
  const double dx = grid.g.pixel_x, dy = grid.g.pixel_y;
  // With a corner at 300000, a step of 4 and 24 columns, the extent runs from 299998 to 300094.
  // That is 24 pixels of 4 metres whose first centre is 300000. dy is used with its sign, so the
  // first -tye number belongs to the first row and both grids can be compared index by index.
  std::snprintf(extent, sizeof extent, "-txe %.6f %.6f -tye %.6f %.6f -outsize %d %d", grid.g.ul_x - dx / 2,
                grid.g.ul_x + (grid.w - 0.5) * dx, grid.g.ul_y - dy / 2, grid.g.ul_y + (grid.h - 0.5) * dy, grid.w,
                grid.h);
  int status = -1;
  // Without smoothing, gdal_grid weighs by the plain inverse square of the distance, as the module
  // does for exponent 2 and simple weights. Its radii are left at zero, which means no limit.
  CommandOutput("gdal_grid -q -a invdist:power=2:smoothing=0 -zfield V -ot Float64 " + std::string(extent) + " " +
                    ShellWord(shp) + " " + ShellWord(dir.file("grid.tif")),
                &status);
  ASSERT_EQ(status, 0);
  // The script finds the raster through its own path, by exchanging its file name for grid.tif, so
  // both files have to lie in the same directory.
  const std::vector<double> theirs =
      Numbers(GdalPython(dir,
                         "a = gdal.Open(sys.argv[0].replace('script.py', 'grid.tif')).ReadAsArray()\n"
                         "print(' '.join('%.6f' % v for v in a.ravel()))\n"));
  ASSERT_EQ(theirs.size(), grid.values.size());
  double low = 1e300, high = -1e300;
  for (double v : theirs) low = std::min(low, v), high = std::max(high, v);
  // The allowance is 1 percent of the spread of gdal_grid's values: for values from 8 to 16 it is
  // 0.08. It cannot be as tight as in the transcription test, because gdal_grid uses the exact
  // positions while the gridding rules keep a point's place only to 1/256 of a pixel.
  for (size_t k = 0; k < theirs.size(); ++k) EXPECT_NEAR(grid.values[k], theirs[k], 0.01 * (high - low)) << k;
}

TEST_F(InverseDistance, DefaultsHistoryAndPixelLayers) {
  // An eighth of 800 is 100: with one point needed, the nearest point within
  // 100 decides alone, where all points within 800 would be mixed.
  const Grid started = Interpolate(shp, {{"FieldName", "V"},
                                         {"EXPONEN", "2"},
                                         {"MINPNT", "1"},
                                         {"MAXRD", "800"},
                                         {"SimpleWeight", "SIMPLE"},
                                         {"XPixSize", "4"},
                                         {"YPixSize", "4"}});
  // Opposite corners of the points lie more than 100 metres apart, so some pixels near the corners
  // miss points at radius 100 that they take in at 800. This is what makes the two grids differ.
  const Grid wide = Interpolate(shp, {{"FieldName", "V"},
                                      {"EXPONEN", "2"},
                                      {"MINPNT", "1"},
                                      {"MAXRD", "800"},
                                      {"STARTRD", "800"},
                                      {"SimpleWeight", "SIMPLE"},
                                      {"XPixSize", "4"},
                                      {"YPixSize", "4"}});
  const Grid hundred = Interpolate(shp, {{"FieldName", "V"},
                                         {"EXPONEN", "2"},
                                         {"MINPNT", "1"},
                                         {"MAXRD", "800"},
                                         {"STARTRD", "100"},
                                         {"SimpleWeight", "SIMPLE"},
                                         {"XPixSize", "4"},
                                         {"YPixSize", "4"}});
  ASSERT_GT(started.w, 0);
  // Compared without a tolerance: leaving STARTRD out and giving 100 must lead to the same
  // calculation. The inequality after it shows that STARTRD has an effect at all, without which
  // the equality would prove nothing.
  EXPECT_EQ(started.values, hundred.values);
  EXPECT_NE(started.values, wide.values);
  // "SIVD: E=2,MNPTS=1,MXR=800,DBVS=<n>,FLD=" and the field name, cut
  // after its 47th character.
  const std::string longName = "AFieldNameLongEnoughToPassTheCut";
  EXPECT_NE(started.history.find("SIVD: E=2,MNPTS=1,MXR=800,DBVS="), std::string::npos) << started.history;
  // The shapefile has no field of this name, yet the run is expected to succeed, since the history
  // is read only after a success.
  const Grid named = Interpolate(shp, {{"FieldName", longName.c_str()},
                                       {"EXPONEN", "2"},
                                       {"MINPNT", "1"},
                                       {"MAXRD", "800"},
                                       {"SimpleWeight", "SIMPLE"},
                                       {"XPixSize", "4"},
                                       {"YPixSize", "4"}});
  const size_t at = named.history.find("SIVD:");
  // Fatal, because substr throws when it is given npos as the start.
  ASSERT_NE(at, std::string::npos) << named.history;
  const std::string kept = named.history.substr(at, 47);
  // The expected piece is worked out from where FLD= landed, so the test does not depend on how
  // many characters follow DBVS=. If that number has two, the text up to and including FLD= takes
  // 38 characters, and 9 remain for the name: "AFieldNam".
  EXPECT_EQ(kept.substr(kept.find("FLD=") + 4), longName.substr(0, 47 - (kept.find("FLD=") + 4)));
  EXPECT_EQ(named.history.find(longName), std::string::npos) << "the name is cut: " << named.history;

  // Points without georeferencing give a 512 x 512 pixel grid.
  IDBRegister();
  // This file gets no projection, and its own raster is only 8 x 8, so an output of 512 x 512
  // cannot have been copied from it.
  const std::string pixel = dir.file("pixel.zyq");
  FILE* fp = IDBCreate(pixel.c_str(), 8, 8, 1, 0, 0, 0, "BAND");
  GDBLayer_t* layer = GDBCreateLayer(fp, "P", "", nullptr);
  // The z of a point repeats its x, giving (10, 5, 10), (20, 10, 20) and (200, 100, 200). The run
  // below takes its values from the z coordinate through the field name "(z-coord)", so the layer
  // needs no attribute.
  for (double x : {10.0, 20.0, 200.0}) {
    const GDBVertex v{x, x / 2, x};
    GDBSetVertices(layer, GDBCreateShape(layer, -1), 1, &v);
  }
  // The segment number is fetched while the file is open. It stays usable after IDBClose, when the
  // layer pointer must no longer be used.
  const int segment = GDBLayer2Segment(layer);
  IDBClose(fp);
  auto definition = Definition();
  MModule module(1, definition.get(), nullptr);
  FILE* in = GDBOpen(pixel.c_str(), "r");
  module.GetNamedPort("Input")->SetLayer(in, segment, 116, 0, kMDefaultLayers);
  GDBClose(in);
  for (auto [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"FieldName", "(z-coord)"}, {"EXPONEN", "2"}, {"MINPNT", "1"}, {"MAXRD", "50"}, {"SimpleWeight", "SIMPLE"}})
    module.GetNamedParameter(name)->SetValue(value);
  ASSERT_EQ(PFTExecute(FindProcessFunction("IDINTPF", ""), &module, nullptr), 1) << module.GetLog() << IMPErrString();
  FILE* out = module.GetNamedPort("Output")->GetLayerFile(0, kMDefaultLayers);
  EXPECT_EQ(GDBChanXSize(out), 512);
  EXPECT_EQ(GDBChanYSize(out), 512);
}

// A plain TEST instead of the fixture, since nothing here needs the GDAL tools and it should run
// where they are not installed.
TEST(FieldChoices, APipedLayersFieldsReplaceTheDefinedChoicesUntilUnpiped) {
  pftest::Dispatching events;
  RegisterGeophysicsProcessFunctions();
  TempDir dir;
  IDBRegister();
  const std::string path = dir.file("fields.zyq");
  FILE* fp = IDBCreate(path.c_str(), 4, 4, 1, 0, 0, 0, "BAND");
  GDBLayer_t* layer = GDBCreateLayer(fp, "Points", "", nullptr);
  for (const char* name : {"A", "B", "C"}) GDBAddField(layer, name, 2, nullptr);
  const int segment = GDBLayer2Segment(layer);
  GDBLayer_t* bare = GDBCreateLayer(fp, "Bare", "", nullptr);
  const int bareSegment = GDBLayer2Segment(bare);
  IDBClose(fp);

  // "Height|Depth" are the choices that must come back once the pipe is gone. They share no name
  // with the layer's fields A, B and C, so either list can be told from the other.
  const std::string field =
      Tree("MStaticParameter", Key("Name", "String", "FieldName") + Key("ValueList", "String", "Height|Depth") +
                                   "(IsMandatory Bool FALSE)\n");
  auto source =
      pftest::Batch("CommentPf", Key("Name", "String", "Points") + Tree("OutputPorts", Port("Out", "Vector")));
  struct Case {
    const char* function;
    std::string keys;
  };
  // The same steps are run for two configuring functions. IDINTConfigPF is given no arguments,
  // while VectorConfigPF is told the parameter and port through ConfigChangeArgs. The second entry
  // there names a parameter the module does not have, which must not disturb the first.
  for (const Case& c : {Case{"IDINTConfigPF", ""},
                        Case{"VectorConfigPF", Key("ConfigChangeArgs", "String", "FieldName:Input:2|Nothing:Input")}}) {
    SCOPED_TRACE(c.function);
    auto idint = pftest::Batch("IDINTPF", Key("Name", "String", "IDINT") + Key("ConfigChangePF", "String", c.function) +
                                              c.keys + Tree("InputPorts", Port("Input", "Vector")) +
                                              Tree("OutputPorts", Port("Output")) + Tree("InputParameters", field));
    // The model is declared after the definitions, so it is destroyed before them. The modules
    // made with new are handed to it by AddModule and are not deleted here.
    MModel model(nullptr, "choices.mod");
    auto* from = new MModule(model.GetNewModuleId(), source.get(), nullptr);
    model.AddModule(from);
    auto* to = new MModule(model.GetNewModuleId(), idint.get(), nullptr);
    model.AddModule(to);
    MParameter* choices = to->GetNamedParameter("FieldName");
    ProcessFunction configure = FindProcessFunction(c.function, "");
    ASSERT_NE(configure, nullptr);
    // The function is called directly, so the check does not depend on whether connecting or
    // disconnecting a pipe calls it as well.
    configure(to, to);
    EXPECT_STREQ(choices->GetValidValues(), "Height|Depth") << "unpiped: the defined choices";
    ASSERT_TRUE(model.ConnectPorts(from->GetNamedPort("Out"), to->GetNamedPort("Input")));
    MPipe* pipe = to->GetNamedPort("Input")->GetPipe();
    ASSERT_NE(pipe, nullptr);
    FILE* layers = GDBOpen(path.c_str(), "r");
    // A layer without fields first: it leaves the choices as they are.
    pipe->SetLayer(layers, bareSegment, 116, 0);
    // The layer with fields is number 1, behind the bare one, so getting A|B|C shows that the
    // search goes on past a layer that offers nothing.
    pipe->SetLayer(layers, segment, 116, 1);
    GDBClose(layers);
    configure(to, to);
    EXPECT_STREQ(choices->GetValidValues(), "A|B|C");
    // Whoever shows the choices hears of the restored ones, once.
    gTold = 0;
    // Registered only now, after A|B|C has been set, so the count begins with the change back to
    // the defined choices.
    choices->AddCallback(MValueChangedEvent::Code, CountTold, EvImmediate, nullptr, nullptr);
    pipe->ClearLayers();
    model.DeletePipe(pipe);
    // Runs what deleting the pipe has queued. The port is checked for having no pipe only after
    // this.
    events.dispatcher.DispatchLoop(EvAllButLowest);
    ASSERT_EQ(to->GetNamedPort("Input")->GetPipe(), nullptr);
    configure(to, to);
    EXPECT_STREQ(choices->GetValidValues(), "Height|Depth") << "unpiped again";
    // The count must be 1 whether the choices came back while events were dispatched or in the
    // direct call. Restoring them a second time must not announce them again, which would make it
    // 2.
    EXPECT_EQ(gTold, 1);
    // Events still waiting are dispatched while the model and its modules exist, as they go out of
    // scope at the end of this pass.
    events.dispatcher.DispatchLoop(EvAllButLowest);
  }
}

}  // namespace pf_invdist_test
