// Clipping layers by windows through the process-function frame: rasters
// cut by clipping-area layers in order, windows outside a raster, tiles
// covering every pixel, vector tiles, exact clipping by areas and the
// method and tile-count errors.
#include "model/pf_clipareas.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_clipareas_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// A raster of w x h pixels from (1000, 2000), pixel 1 m, value 1000 y + x.
void Grid(const std::string& path, int w, int h) {
  // The value names its source pixel, so a cut's first pixel tells where the cut began: 25050 can
  // only be row 25, column 50. This holds for rasters up to 1000 pixels wide; beyond that two
  // pixels could share a value.
  pftest::WriteGrid(path, w, h, 1.0, [&](int x, int y) { return 1000.0 * y + x; });
}

// Fixture for one clipping module. A test connects the ports it needs, hands layers to the inputs,
// sets parameters as text and calls Run, then reads the output port or the module's log. Ports
// that are not connected take no part, which is how a test picks between rasters, vectors and
// polygons.
class ClipAreas : public ::testing::Test {
 protected:
  // Some tests call this again in a loop to get a module without the layers, parameters and log of
  // the round before, so it has to work on a fixture that is already set up.
  void SetUp() override {
    RegisterGISProcessFunctions();
    IDBRegister();
    MRYRegister();
    // Upper left corner (1000, 2000) with 1 m pixels and a negative y step: column c starts at x =
    // 1000 + c and row r at y = 2000 - r.
    Geosys2ProjInfo2(&georef, "METRE", 1000, 2000, 1, -1, 0, 0);
    // The old module was built on a raw pointer to the definition, so it has to go before the
    // assignment below destroys that definition.
    module.reset();
    definition = pftest::Batch(
        "ClipAreasPF",
        Key("Name", "String", "CLIPAREAS") +
            Tree("InputPorts", Port("VectorClippingAreas", "Vector") + Port("BitmapsToBeClipped", "Bitmap") +
                                   Port("RastersToBeClipped") + Port("VectorsToBeClipped", "Vector") +
                                   Port("RasterPolygonsToBeClipped") + Port("VectorPolygonsToBeClipped", "Vector")) +
            Tree("OutputPorts", Port("ClippedBitmaps", "Bitmap") + Port("ClippedRasters") +
                                    Port("ClippedVectors", "Vector") + Port("ClippedRasterPolygons") +
                                    Port("ClippedVectorPolygons", "Vector")) +
            pftest::Parameters({"ClippingMethod", "NumberofTilesAcross", "NumberofTilesDown"}));
    module = std::make_unique<MModule>(1, definition.get(), nullptr);
  }
  // Returns the port so that the call can be nested in another one. The name must be one of the
  // definition's ports, since the pointer is used at once.
  MPort* Connect(const char* name) {
    MPort* port = module->GetNamedPort(name);
    port->SetConnected(1);
    return port;
  }
  void Set(const char* name, const char* value) { module->GetNamedParameter(name)->SetValue(value); }
  // The result is 1 when the function succeeds and 0 when it refuses its input; the reason for a
  // refusal is then in the module's log.
  int Run() { return PFTExecute(FindProcessFunction("ClipAreasPF", ""), module.get(), nullptr); }
  // A layer of the shapes in a new file on the port.
  void GiveShapes(MPort* port, const std::string& name, const std::vector<std::vector<GDBVertex>>& shapes) {
    FILE* fp = IDBCreate(dir.file(name).c_str(), 16, 16, 0, 0, 0, 0, "BAND");
    const int segment = pftest::AddShapes(fp, "L", shapes, &georef);
    // The current layer count serves as the index, so a further call appends a layer and the
    // windows keep the order of the calls. SetLayer takes the open file, which is why the close
    // comes after it.
    port->SetLayer(fp, segment, 116, port->GetLayerCount(kMDefaultLayers), kMDefaultLayers);
    IDBClose(fp);
  }
  // A closed ring of five vertices, the last repeating the first. Callers pass the lower left
  // corner and then the upper right one, in map units.
  static std::vector<GDBVertex> Box(double x1, double y1, double x2, double y2) {
    return {{x1, y1, 0}, {x1, y2, 0}, {x2, y2, 0}, {x2, y1, 0}, {x1, y1, 0}};
  }
  // Size and first pixel of each raster on the port: "w x h @ value".
  static std::vector<std::string> Rasters(MPort* port) {
    std::vector<std::string> list;
    for (int i = 0; i < port->GetLayerCount(kMDefaultLayers); ++i) {
      FILE* fp = port->GetLayerFile(i, kMDefaultLayers);
      // The first pixel read is the upper left one. On a raster from Grid it gives the row and
      // column where the cut starts; an empty layer is not allowed here because front() needs an
      // element.
      const std::vector<float> pixels = pftest::ReadLayer(fp, port->GetLayerNumber(i, kMDefaultLayers));
      list.push_back(std::to_string(GDBChanXSize(fp)) + "x" + std::to_string(GDBChanYSize(fp)) + "@" +
                     std::to_string(static_cast<int>(pixels.front())));
    }
    return list;
  }
  // Members are destroyed in reverse order, so this one, declared first, outlives the module.
  pftest::Dispatching events;
  TempDir dir;
  ProjInfo_t georef{};
  // Declared before the module, which holds a raw pointer to it and is therefore destroyed first.
  std::unique_ptr<MSBatchModule> definition;
  std::unique_ptr<MModule> module;
};

}  // namespace

TEST_F(ClipAreas, RastersCutByEachWindowInOrder) {
  // Windows (in map units) over a 40 x 30 raster from (1000, 2000): the
  // second reaches past the right edge, the third lies wholly left of it.
  MPort* areas = Connect("VectorClippingAreas");
  // On the 1 m raster this is columns 2 to 12 and rows 2000 - 1995 = 5 to 2000 - 1990 = 10, a cut
  // of 10 x 5 pixels.
  GiveShapes(areas, "w1.zyq", {Box(1002, 1990, 1012, 1995)});
  // Columns 30 to 100 and rows 0 to 20. The first raster ends at column 40, so 10 x 20 pixels
  // remain of it.
  GiveShapes(areas, "w2.zyq", {Box(1030, 1980, 1100, 2000)});
  GiveShapes(areas, "w3.zyq", {Box(900, 1980, 950, 1990)});
  MPort* rasters = Connect("RastersToBeClipped");
  Connect("ClippedRasters");
  Grid(dir.file("a.zyq"), 40, 30);
  Grid(dir.file("b.zyq"), 20, 25);
  for (const char* name : {"a.zyq", "b.zyq"}) {
    FILE* fp = GDBOpen(dir.file(name).c_str(), "r");
    // Both rasters go on the same port, one layer each, so the run has two rasters and three
    // windows to combine.
    rasters->SetLayer(fp, 1, 2, rasters->GetLayerCount(kMDefaultLayers), kMDefaultLayers);
    GDBClose(fp);
  }
  Set("ClippingMethod", "Inside");
  // The raster is the outer loop and the window the inner one: the first raster gives its two cuts
  // before the second gives its single cut. With the loops swapped, the two 10x5 cuts would stand
  // side by side. A window that misses a raster adds no layer and is no error.
  ASSERT_EQ(Run(), 1) << module->GetLog();
  // Row 5 column 2 is 5002; the second window starts at column 30 row 0
  // of the first raster and misses the second, which is 20 wide; the
  // third misses both.
  EXPECT_EQ(Rasters(module->GetNamedPort("ClippedRasters")),
            (std::vector<std::string>{"10x5@5002", "10x20@30", "10x5@5002"}));
  // The cut keeps the georeferencing of its corner.
  FILE* first = module->GetNamedPort("ClippedRasters")->GetLayerFile(0, kMDefaultLayers);
  ProjInfo_t cut{};
  // With 0 as its second argument the call reads the georeferencing into the structure; elsewhere
  // in these tests 1 writes it.
  GDBProjectionIO(first, 0, &cut);
  EXPECT_DOUBLE_EQ(cut.ul_x, 1002);
  // The upper left y is the window's top edge, 1995, and not the 1990 that Box was given first.
  EXPECT_DOUBLE_EQ(cut.ul_y, 1995);
}

// No clipping-area port is connected here: in tiled mode the windows come from the raster's size
// and the two tile counts.
TEST_F(ClipAreas, TilesCoverEveryPixel) {
  MPort* rasters = Connect("RastersToBeClipped");
  Connect("ClippedRasters");
  // Odd sizes, so that halving leaves a remainder. 101 / 2 is cut down to 50 and 51 / 2 to 25, and
  // the last tile runs to the raster's edge. The four tiles hold 1250 + 1300 + 1275 + 1326 = 5151
  // pixels, which is 101 x 51, so none is lost or doubled.
  Grid(dir.file("t.zyq"), 101, 51);
  pftest::GiveFile(rasters, dir.file("t.zyq"));
  // Lower case here and capitalised in the vector tests: the method is recognised in both
  // spellings.
  Set("ClippingMethod", "tiled");
  Set("NumberofTilesAcross", "2");
  Set("NumberofTilesDown", "2");
  ASSERT_EQ(Run(), 1) << module->GetLog();
  // Across outer, down inner; edges at 0, 50, 101 and 0, 25, 51.
  EXPECT_EQ(Rasters(module->GetNamedPort("ClippedRasters")),
            (std::vector<std::string>{"50x25@0", "50x26@25000", "51x25@50", "51x26@25050"}));
}

TEST_F(ClipAreas, VectorTilesAndAreaClipping) {
  // A line 10 units wide tiled three across is cut at 0, 3, 6 and 10.
  MPort* vectors = Connect("VectorsToBeClipped");
  Connect("ClippedVectors");
  // The inner edges are whole numbers: 10 / 3 becomes 3 and 20 / 3 becomes 6, which leaves the
  // last tile 4 wide. The line slopes up to y = 4, but with one tile down it is cut in x alone.
  GiveShapes(vectors, "line.zyq", {{{0, 0, 0}, {10, 4, 0}}});
  Set("ClippingMethod", "Tiled");
  Set("NumberofTilesAcross", "3");
  Set("NumberofTilesDown", "1");
  ASSERT_EQ(Run(), 1) << module->GetLog();
  MPort* out = module->GetNamedPort("ClippedVectors");
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 3);
  const double cuts[4] = {0, 3, 6, 10};
  for (int i = 0; i < 3; ++i) {
    GDBLayer_t* layer = GDBGetLayer(out->GetLayerFile(i, kMDefaultLayers), out->GetLayerNumber(i, kMDefaultLayers));
    GDBVertex low{}, high{};
    ASSERT_TRUE(GDBCalcExtents(layer, &low, &high));
    // The line crosses the full width, so the extent of a piece in x is exactly its tile's two
    // edges.
    EXPECT_NEAR(low.x, cuts[i], 1e-9);
    EXPECT_NEAR(high.x, cuts[i + 1], 1e-9);
  }

  // With a clipping-area layer the vectors are cut exactly by its areas:
  // "inside" in any case keeps the inside, anything else the outside.
  for (const char* method : {"inside", "Outside"}) {
    // Starts over with an empty module, because the first half left a layer and tile counts on the
    // old one. The port and layer pointers taken above belong to that old module and must not be
    // used from here on.
    SetUp();
    MPort* areas = Connect("VectorClippingAreas");
    // The box starts below the line's y = 0, so the line passes through its interior and not along
    // an edge. The temporary directory survives SetUp, so the method is part of the file name to
    // keep the rounds apart.
    GiveShapes(areas, std::string("area") + method + ".zyq", {Box(2, -1, 5, 5)});
    GiveShapes(Connect("VectorsToBeClipped"), std::string("l") + method + ".zyq", {{{0, 0, 0}, {10, 0, 0}}});
    Connect("ClippedVectors");
    Set("ClippingMethod", method);
    ASSERT_EQ(Run(), 1) << module->GetLog();
    MPort* clipped = module->GetNamedPort("ClippedVectors");
    // Clipping to the outside leaves two pieces, yet they arrive in one layer.
    ASSERT_EQ(clipped->GetLayerCount(kMDefaultLayers), 1);
    double length = 0;
    GDBLayer_t* layer =
        GDBGetLayer(clipped->GetLayerFile(0, kMDefaultLayers), clipped->GetLayerNumber(0, kMDefaultLayers));
    // Part by part: the step between two pieces is no part of the line.
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      GDBShape* shape = GDBGetShapeRef(layer, id);
      for (int r = 0; r < GDBGetRingCount(layer, shape, nullptr); ++r) {
        // These starting values describe an empty range, so a ring whose limits are not filled in
        // adds nothing to the length.
        int first = 0, last = -1;
        GDBGetRingInfo(layer, shape, r, &first, &last, nullptr);
        // Starting one past the first vertex keeps each step within one part. Outside the box the
        // parts are 0 to 2 and 5 to 10; a step across the gap would add 3 and give 10 instead of
        // 7.
        for (int k = first + 1; k <= last; ++k)
          length += std::fabs(shape->pasVertices[k].x - shape->pasVertices[k - 1].x);
      }
    }
    // Inside the box the line runs from x = 2 to 5, length 3; outside, 2 + 5 = 7 remain.
    EXPECT_NEAR(length, method[0] == 'i' ? 3 : 7, 1e-9) << method;
  }
}

TEST_F(ClipAreas, BadMethodsAndTileCountsAreRefused) {
  // One refused setting: the method, the number of tiles across and a piece of text that the log
  // must contain.
  struct Case {
    const char* method;
    const char* across;
    const char* text;
  } cases[] = {
      {"", "1", "Parameter 'Clipping Method' does not have value.\n"},
      {"Sideways", "1", "Illegal value in parameter 'Clipping Method'\n"},
      {"Tiled", "0", "NumberofTilesAcross must be at least 1"},
      {"Tiled", "", "Parameter NumberofTilesAcross does not have value.\n"},
      {"Intersection of Inputs", "1", "Extents of inputs are either missing or unreadable.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    SetUp();
    // The port is connected but gets no layer. The intersection mode therefore has no extents to
    // work from, while the method and tile-count cases are refused for their parameter.
    Connect("RastersToBeClipped");
    Connect("ClippedRasters");
    Set("ClippingMethod", c.method);
    Set("NumberofTilesAcross", c.across);
    // The count down stays valid, so a tile-count error can only come from the count across.
    Set("NumberofTilesDown", "1");
    EXPECT_EQ(Run(), 0);
    // A search and not a comparison, since the log may hold more than the expected message.
    EXPECT_NE(std::string(module->GetLog()).find(c.text), std::string::npos) << module->GetLog();
  }
}

// Builds a small polygon topology by hand, cuts it and checks that the result is again a full
// topology with arcs, nodes and areas.
TEST_F(ClipAreas, PolygonTopologyRebuiltWithTheWindowEdge) {
  // Squares (0, 0)-(10, 10) and (10, 0)-(20, 10) sharing an arc, cut by
  // the window x 5 to 15 (taller than both).
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("topo.zyq").c_str(), 8, 8, 1, 1, "BAND");
  GDBLayer_t* arcs = GDBCreateTopoLayers(fp, "", 1, "", 1, "");
  ASSERT_NE(arcs, nullptr);
  GDBSetProjectionInfo(arcs, &georef);
  // Four arcs that meet at shared end points: the left square's bottom, the common side at x = 10,
  // the left square's top and left side, and the rest of the right square. The common side is
  // stored once, and the ends must match exactly for the arcs to join.
  const std::vector<std::vector<GDBVertex>> lines = {{{0, 0, 0}, {10, 0, 0}},
                                                     {{10, 0, 0}, {10, 10, 0}},
                                                     {{10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
                                                     {{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}}};
  for (const auto& line : lines) ASSERT_NE(GDBAddTopoArc(arcs, static_cast<int>(line.size()), line.data()), -1);
  // The number is what identifies the layer after the close; it is used to pick the arcs from the
  // reopened file.
  const int segment = arcs->nSegment;
  GDBClose(fp);
  fp = GDBOpen(dir.file("topo.zyq").c_str(), "r+");
  MPort* polygons = Connect("VectorPolygonsToBeClipped");
  polygons->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
  GDBClose(fp);
  Connect("ClippedVectorPolygons");
  // From x = 5 to 15 the window keeps half of each square, and it stands 5 units above and below
  // them.
  GiveShapes(Connect("VectorClippingAreas"), "window.zyq", {Box(5, -5, 15, 15)});
  Set("ClippingMethod", "Inside");
  ASSERT_EQ(Run(), 1) << module->GetLog();
  MPort* out = module->GetNamedPort("ClippedVectorPolygons");
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 1);
  GDBLayer_t* clipped = GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
  GDBLayer_t *newArcs = nullptr, *nodes = nullptr, *areas = nullptr;
  // The one layer on the output port is enough to find its nodes and areas, and the check on
  // newArcs below shows that this layer is the arc layer.
  ASSERT_EQ(GDBGetTopoLayers(clipped, &newArcs, &nodes, &areas), 1);
  ASSERT_NE(areas, nullptr);
  EXPECT_EQ(newArcs, clipped);
  // The arcs reach the window's edge and no further; the areas tile it.
  GDBVertex low{}, high{};
  ASSERT_TRUE(GDBCalcExtents(clipped, &low, &high));
  // The squares end at y = 0 and 10, so -5 and 15 can only come from the window's own outline,
  // added as arcs. The numbers are small integers, which makes an exact comparison of doubles
  // possible.
  EXPECT_EQ(std::vector<double>({low.x, low.y, high.x, high.y}), std::vector<double>({5, -5, 15, 15}));
  // A lower bound: the two half squares must be there, and the strips of the window above and
  // below them may count as areas too.
  EXPECT_GE(GDBGetNumShapes(areas), 2);
}

TEST_F(ClipAreas, RasterCutsEqualAnOutsideSubset) {
  // The same 40 x 30 raster of 2.5 m pixels from (1000, 2000) as a GeoTIFF
  // cut by gdal_translate -projwin to the same windows.
  struct Window {
    // Lower left and upper right corner. Both windows fall on pixel edges, so no rounding rule can
    // make the results differ: the first is columns 2 to 12 and rows 4 to 16, or 10 x 12 pixels,
    // the second columns 21 to 40 and rows 0 to 29, or 19 x 29.
    double x1, y1, x2, y2;
  } windows[] = {{1005, 1960, 1030, 1990}, {1052.5, 1927.5, 1100, 2000}};
  // The script writes the same pixel values as the grid further down. Setting d to None closes the
  // dataset, so the file is complete before it is opened for cutting.
  std::string script =
      "import numpy as np\nfrom osgeo import gdal\ngdal.UseExceptions()\n"
      "d = gdal.GetDriverByName('GTiff').Create('" +
      dir.file("in.tif") +
      "', 40, 30, 1, gdal.GDT_Float32)\n"
      "d.SetGeoTransform((1000, 2.5, 0, 2000, 0, -2.5))\n"
      "y, x = np.mgrid[0:30, 0:40]\nd.GetRasterBand(1).WriteArray((1000.0 * y + x).astype(np.float32))\nd = None\n";
  // The projWin option wants upper left and then lower right, hence x1, y2, x2, y1. Each window
  // prints one line: width, height and the pixels row by row.
  for (const Window& w : windows)
    script += "o = gdal.Translate('/vsimem/o.tif', '" + dir.file("in.tif") + "', projWin=[" + std::to_string(w.x1) +
              "," + std::to_string(w.y2) + "," + std::to_string(w.x2) + "," + std::to_string(w.y1) +
              "])\na = o.GetRasterBand(1).ReadAsArray()\nprint(a.shape[1], a.shape[0], ' '.join('%g' % v for v in "
              "a.flatten()))\n";
  WriteFile(dir.file("oracle.py"), script);
  int status = -1;
  // Error output is dropped so that warnings do not get into the text that is compared.
  const std::string oracle = CommandOutput("/usr/bin/python3 '" + dir.file("oracle.py") + "' 2>/dev/null", &status);
  // Any failure of the script skips the test, and the starting value of -1 counts as a failure as
  // well.
  if (status != 0) GTEST_SKIP() << "numpy and python3-gdal are not installed";

  pftest::WriteGrid(dir.file("in.zyq"), 40, 30, 2.5, [](int x, int y) { return 1000.0 * y + x; });
  MPort* areas = Connect("VectorClippingAreas");
  int k = 0;
  // The running number keeps the file names apart, and the windows go on the port in the order in
  // which the script prints its cuts.
  for (const Window& w : windows) GiveShapes(areas, "w" + std::to_string(k++) + ".zyq", {Box(w.x1, w.y1, w.x2, w.y2)});
  MPort* rasters = Connect("RastersToBeClipped");
  Connect("ClippedRasters");
  pftest::GiveFile(rasters, dir.file("in.zyq"));
  Set("ClippingMethod", "Inside");
  ASSERT_EQ(Run(), 1) << module->GetLog();
  MPort* out = module->GetNamedPort("ClippedRasters");
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 2);
  std::string ours;
  for (int i = 0; i < out->GetLayerCount(kMDefaultLayers); ++i) {
    FILE* fp = out->GetLayerFile(i, kMDefaultLayers);
    ours += std::to_string(GDBChanXSize(fp)) + " " + std::to_string(GDBChanYSize(fp));
    char value[32];
    for (float v : pftest::ReadLayer(fp, out->GetLayerNumber(i, kMDefaultLayers))) {
      // The same %g as in the script. The largest value, 29039, has five digits and so fits the
      // format's six without loss.
      std::snprintf(value, sizeof value, " %g", v);
      ours += value;
    }
    ours += "\n";
  }
  EXPECT_EQ(ours, oracle);
}

// With both counts at 2 the edges are 0, 5, 10 and 0, 4, 8. The first two lines cross at (5, 4),
// the corner common to all tiles. The lengths come to about 9.403, 11, 5 and 9.403, so a swapped
// order of the middle tiles would show.
TEST_F(ClipAreas, VectorTilesEqualAnOutsideClip) {
  // Three lines over 10 x 8 tiled 2 x 2; each tile's line length against
  // GDAL's intersection of the same lines with the same rectangles.
  const std::vector<std::vector<GDBVertex>> lines = {
      {{0, 0, 0}, {10, 8, 0}}, {{1, 7, 0}, {9, 1, 0}}, {{2, 1, 0}, {2, 7, 0}, {8, 7, 0}}};
  std::string script = "from osgeo import ogr\nlines = [";
  for (const auto& line : lines) {
    script += "'LINESTRING(";
    for (size_t k = 0; k < line.size(); ++k)
      script += (k ? "," : "") + std::to_string(line[k].x) + " " + std::to_string(line[k].y);
    script += ")',";
  }
  // The x ranges form the outer loop and the y ranges, lowest first, the inner one. This must
  // match the order of the output layers, since the results are compared line by line.
  script +=
      "]\nfor x1, x2 in ((0, 5), (5, 10)):\n  for y1, y2 in ((0, 4), (4, 8)):\n"
      "    r = ogr.CreateGeometryFromWkt('POLYGON((%g %g,%g %g,%g %g,%g %g,%g %g))' % (x1, y1, x1, y2, x2, y2, x2, y1, "
      "x1, y1))\n"
      "    print('%.6f' % sum(ogr.CreateGeometryFromWkt(l).Intersection(r).Length() for l in lines))\n";
  WriteFile(dir.file("oracle.py"), script);
  int status = -1;
  const std::string oracle = CommandOutput("/usr/bin/python3 '" + dir.file("oracle.py") + "' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-gdal is not installed";

  GiveShapes(Connect("VectorsToBeClipped"), "lines.zyq", lines);
  Connect("ClippedVectors");
  Set("ClippingMethod", "Tiled");
  Set("NumberofTilesAcross", "2");
  Set("NumberofTilesDown", "2");
  ASSERT_EQ(Run(), 1) << module->GetLog();
  MPort* out = module->GetNamedPort("ClippedVectors");
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 4);
  std::string ours;
  for (int i = 0; i < 4; ++i) {
    GDBLayer_t* layer = GDBGetLayer(out->GetLayerFile(i, kMDefaultLayers), out->GetLayerNumber(i, kMDefaultLayers));
    double length = 0;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      GDBShape* shape = GDBGetShapeRef(layer, id);
      for (int r = 0; r < GDBGetRingCount(layer, shape, nullptr); ++r) {
        int first = 0, last = -1;
        GDBGetRingInfo(layer, shape, r, &first, &last, nullptr);
        // Measured ring by ring, as a layer holds separate pieces of several lines; joining them
        // would add the gaps.
        for (int k = first + 1; k <= last; ++k)
          length += std::hypot(shape->pasVertices[k].x - shape->pasVertices[k - 1].x,
                               shape->pasVertices[k].y - shape->pasVertices[k - 1].y);
      }
    }
    char text[32];
    // The same six decimals and line end as the script's print, so the two texts can be compared
    // directly.
    std::snprintf(text, sizeof text, "%.6f\n", length);
    ours += text;
  }
  EXPECT_EQ(ours, oracle);
}

TEST_F(ClipAreas, UserExtentsInLongitudeAndLatitude) {
  // A 100 x 100 raster of 30 m pixels in UTM from (500000, 5000000); the
  // box's corners are the geographic positions of the pixel centres
  // (20.5, 60.5) and (60.5, 20.5).
  const std::string path = dir.file("utm.zyq");
  pftest::WriteGrid(path, 100, 100, 30, [](int x, int y) { return 1000.0 * y + x; });
  ProjInfo_t utm{};
  Geosys2ProjInfo(&utm, "UTM 11 E000", 500000, 5000000, 30, -30);
  FILE* fp = GDBOpen(path.c_str(), "r+");
  // Replaces the georeferencing in the file with the UTM one; the file was opened with "r+" for
  // this.
  GDBProjectionIO(fp, 1, &utm);
  GDBClose(fp);
  ProjInfo_t longLat{};
  ASSERT_TRUE(LongLatProjInfo(utm.geosys, &utm, &longLat));
  double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  // The lower left corner of the box: x = 500615, y = 4998185. The next call gives the upper right
  // one, x = 501815, y = 4999385. Pixel centres lie 15 m from the nearest pixel edge, so a tiny
  // error in the conversion cannot shift the first row or column.
  ASSERT_TRUE(GCTPTransform(&utm, 500000 + 20.5 * 30, 5000000 - 60.5 * 30, &longLat, &lon1, &lat1));
  ASSERT_TRUE(GCTPTransform(&utm, 500000 + 60.5 * 30, 5000000 - 20.5 * 30, &longLat, &lon2, &lat2));
  // The parameters of this mode come with a definition of their own.
  module.reset();
  definition =
      pftest::Batch("ClipAreasPF", Key("Name", "String", "CLIPAREAS") + Tree("InputPorts", Port("RastersToBeClipped")) +
                                       Tree("OutputPorts", Port("ClippedRasters")) +
                                       pftest::Parameters({"ClippingMethod", "Maximum Latitude", "Minimum Latitude",
                                                           "Maximum Longitude", "Minimum Longitude"}));
  module = std::make_unique<MModule>(1, definition.get(), nullptr);
  pftest::GiveFile(Connect("RastersToBeClipped"), path);
  Connect("ClippedRasters");
  Set("ClippingMethod", "user extents");
  const std::pair<const char*, double> corners[] = {
      {"Minimum Longitude", lon1}, {"Minimum Latitude", lat1}, {"Maximum Longitude", lon2}, {"Maximum Latitude", lat2}};
  for (auto [name, value] : corners) {
    char text[32];
    // Twelve decimals of a degree are far finer than a 30 m pixel, so passing the corner as text
    // does not move the cut.
    std::snprintf(text, sizeof text, "%.12f", value);
    Set(name, text);
  }
  ASSERT_EQ(Run(), 1) << module->GetLog();
  // Columns from 20 and rows from 20, each truncation(60 - 20.5) = 39 long.
  EXPECT_EQ(Rasters(module->GetNamedPort("ClippedRasters")), (std::vector<std::string>{"39x39@20020"}));
}

TEST(ClipAreasModel, TheShippedModuleTilesARasterInAModelFile) {
  // The editor's library, a model of its modules run by the runner as the
  // run button does: a 40 x 10 raster tiled two across and exported.
  TempDir dir;
  // The order matters: mkdir makes one level at a time, so "install" has to exist before
  // "install/etc".
  for (const char* folder : {"install", "install/etc", "home"}) mkdir(dir.file(folder).c_str(), 0755);
  // The installation gets a module tree with nothing in it, while the shipped definitions are
  // copied to a library file that the runner receives as a separate argument.
  WriteFile(dir.file("install/etc/modules.def"), "(Root SubTree\n)\n");
  WriteFile(dir.file("library.def"), ReadFile(pftest::ShareDir() + "modules.def"));
  const std::string in = dir.file("in.zyq"), out = dir.file("tiles.zyq");
  pftest::WriteGrid(in, 40, 10, 1, [](int x, int y) { return 100 * y + x; });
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
                                                                        key("Type", "Raster")))));
  };
  // The names are seen from the pipe: "Incoming" is the end where data enters it, the source
  // module's output port, and "Outgoing" is the port that receives the data.
  auto pipe = [&](int id, const char* from, int fromModule, const char* to, int toModule) {
    return Tree("MPipe", "(PipeId Integer " + std::to_string(id) + ")\n" + key("PortDataType", "Raster") +
                             key("IncomingPortName", from) + "(IncomingModuleId Integer " + std::to_string(fromModule) +
                             ")\n" + key("OutgoingPortName", to) + "(OutgoingModuleId Integer " +
                             std::to_string(toModule) + ")\n");
  };
  // Data runs from module 0, the import, through the tiling in module 1 to the export in module 2.
  // The pipes refer to modules by these ids and to ports by name, so both must agree with the
  // module entries.
  const std::string model = Tree(
      "Model",
      Tree("DrawOrderedModules",
           module(0, "Import",
                  area("OutputPortArea", "Output", "OutputRaster1") +
                      values({{"Filename", in}, {"LayerSelection", in + "|1^1"}})) +
               module(1, "CLIPAREA",
                      values({{"ClippingMethod", "Tiled"}, {"NumberofTilesAcross", "2"}, {"NumberofTilesDown", "1"}})) +
               module(2, "Export",
                      area("InputPortArea", "Input", "InputRaster1") +
                          values({{"Filename", out}, {"OutputFormat", ""}}))) +
          Tree("DrawOrderedPipes",
               pipe(0, "OutputRaster1", 0, "RastersToBeClipped", 1) + pipe(1, "ClippedRasters", 1, "InputRaster1", 2)));
  WriteFile(dir.file("run.mod"), model);
  int status = -1;
  // HOME points into the temporary directory, which keeps the runner away from the user's own
  // files. Error output joins the normal output so that a failed check can show it.
  const std::string output =
      CommandOutput("HOME='" + dir.file("home") + "' " ZYQ_MODEL_RUNNER " '" + dir.file("install") + "' '" +
                        dir.file("library.def") + "' '" + dir.file("run.mod") + "' 2>&1",
                    &status);
  ASSERT_EQ(status, 0) << output;
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr) << output;
  // Both tiles end up in one file, as two channels of 20 x 10 pixels.
  EXPECT_EQ(GDBChanNum(fp), 2);
  EXPECT_EQ(GDBChanXSize(fp), 20);
  EXPECT_EQ(GDBChanYSize(fp), 10);
  const std::vector<float> right = pftest::ReadLayer(fp, 2);
  GDBClose(fp);
  EXPECT_EQ(right[0], 20.0f);
  // The last pixel of the right tile is row 9, column 19, which is column 39 of the source: 100 *
  // 9 + 39 = 939.
  EXPECT_EQ(right[9 * 20 + 19], 939.0f);
}

}  // namespace pf_clipareas_test
