// Statistics under shapes through the shipped modules: means of a surface
// along lines against gdal_rasterize and numpy, the terrain length written
// before the slope statistics, a run that names no statistic, and counts
// and sums stored per polygon of a copied raster polygon cover.
#include "model/pf_shapestats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_shapestats_test {

namespace {

// Raster size shared by the test grids, the numpy reshape and the rasterizer's extent. The columns
// and rows in kLines must stay inside 0 to 19 and 0 to 14.
const int kWidth = 20, kHeight = 15;

// The modulo term makes neighbouring pixels differ irregularly, so a mean over the wrong pixels
// shows up. Surface(2, 1) is (14 + 13) % 23 + 0.5 = 4.5; quarters are exact in a float.
float Surface(int x, int y) { return static_cast<float>((x * 7 + y * 13) % 23) + 0.25f * x; }

// Lines through pixel centres, in pixel columns and rows.
struct Line {
  double c0, r0, c1, r1;
};
// Order matters: line k has id k + 1 in the GeoJSON, and results are matched to lines by position.
// The first runs east-west, the second diagonally, the last north-south.
const std::vector<Line> kLines = {{0, 3, 12, 3}, {2, 1, 11, 10}, {15, 2, 15, 13}};

// Ground coordinates of a pixel centre of the grid that WriteGrid makes.
double GroundX(double c) { return 1000 + c + 0.5; }
// Rows count downwards while northings grow upwards, hence the minus signs: row 3 has its centre
// at 1996.5.
double GroundY(double r) { return 2000 - r - 0.5; }

int WriteLines(const std::string& path) {
  IDBRegister();
  FILE* fp = IDBCreate(path.c_str(), kWidth, kHeight, 1, 0, 0, 0, "BAND");
  ProjInfo_t p{};
  // Origin (1000, 2000) and a pixel of 1 by -1 must agree with GroundX and GroundY, or the lines
  // would miss the pixels they are meant to cross.
  Geosys2ProjInfo2(&p, "METRE", 1000, 2000, 1, -1, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Lines", "", nullptr);
  GDBSetProjectionInfo(layer, &p);
  for (const Line& l : kLines) {
    const int shape = GDBCreateShape(layer, -1);
    const GDBVertex v[2] = {{GroundX(l.c0), GroundY(l.r0), 0}, {GroundX(l.c1), GroundY(l.r1), 0}};
    GDBSetVertices(layer, shape, 2, v);
  }
  // The segment number is taken while the file is open, because callers reopen the file by path
  // and find the layer by this number.
  const int segment = GDBLayer2Segment(layer);
  IDBClose(fp);
  return segment;
}

// Fixture for one statistics run: Module builds a shipped module with lines and a raster on its
// input ports, Run executes it, and Output then finds the resulting shape layer. PolygonStatistics
// below adds the polygon cover on top.
class ShapeStatistics : public ::testing::Test {
 protected:
  // Run looks its function up by name, so the functions must be registered before a test body
  // starts.
  void SetUp() override { RegisterGISProcessFunctions(); }

 public:
  std::unique_ptr<MModule> Module(const char* function, const char* rasterPort, const std::string& raster,
                                  const std::vector<std::pair<const char*, const char*>>& values) {
    // The module receives only a raw pointer to its definition, so the fixture keeps the owner.
    // Growing the vector moves the unique_ptrs, not the definitions they point to.
    definitions.push_back(pftest::Shipped(function));
    auto module = std::make_unique<MModule>(1, definitions.back().get(), nullptr);
    // A test may build several modules, so the counter gives each its own lines file.
    const std::string lines = dir.file("lines" + std::to_string(++made) + ".zyq");
    const int segment = WriteLines(lines);
    FILE* fp = GDBOpen(lines.c_str(), "r");
    module->GetNamedPort("ShapesIn")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
    GDBClose(fp);
    fp = GDBOpen(raster.c_str(), "r");
    module->GetNamedPort(rasterPort)->SetLayer(fp, 1, 2, 0, kMDefaultLayers);
    GDBClose(fp);
    // The null check lets one list of port names serve definitions that lack one of them.
    for (const char* port : {"ShapesIn", rasterPort, "ShapesOut"})
      if (MPort* p = module->GetNamedPort(port)) p->SetConnected(1);
    for (auto [name, value] : values) module->GetNamedParameter(name)->SetValue(value);
    return module;
  }
  int Run(const char* function, MModule* module) {
    // Clears the error number so that one left by an earlier run in the same test cannot carry
    // over into this one.
    IMPSetErrno(0);
    return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
  }
  // Gives null unless the port holds exactly one layer, so callers assert on the pointer before
  // they read fields. The layer is reached through the port's file, so use it while the module is
  // alive.
  GDBLayer_t* Output(MModule* module) {
    MPort* out = module->GetNamedPort("ShapesOut");
    if (out->GetLayerCount(kMDefaultLayers) != 1) return nullptr;
    return GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
  }

  pftest::Dispatching events;
  TempDir dir;
  std::vector<std::unique_ptr<MSBatchModule>> definitions;
  int made = 0;
};

}  // namespace

// The expected means come from outside: gdal_rasterize burns each line into its own mask and numpy
// averages the surface under it. The module's MEAN field is then compared line by line.
TEST_F(ShapeStatistics, MeansAlongLinesEqualTheRasterizedPixelsMean) {
  int status = -1;
  CommandOutput("gdal_rasterize --version 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "gdal_rasterize is not installed";
  // The comma operator runs the command first and then tests the status it stored; the text it
  // printed is dropped.
  if (CommandOutput("/usr/bin/python3 -c 'import numpy; from osgeo import gdal' 2>&1", &status), status != 0)
    GTEST_SKIP() << "numpy with GDAL's Python bindings is not installed for /usr/bin/python3";
  const std::string surface = dir.file("surface.zyq");
  pftest::WriteGrid(surface, kWidth, kHeight, 1, Surface);
  // The lines as GeoJSON for the outside rasterizer, each burned alone.
  std::string json = "{\"type\":\"FeatureCollection\",\"features\":[";
  for (size_t k = 0; k < kLines.size(); ++k) {
    const Line& l = kLines[k];
    char feature[256];
    // A comma goes before every feature but the first. Three decimals hold the half-pixel
    // coordinates exactly, and one feature takes roughly 130 characters of the 256.
    std::snprintf(feature, sizeof feature,
                  "%s{\"type\":\"Feature\",\"properties\":{\"id\":%zu},\"geometry\":{\"type\":\"LineString\","
                  "\"coordinates\":[[%.3f,%.3f],[%.3f,%.3f]]}}",
                  k ? "," : "", k + 1, GroundX(l.c0), GroundY(l.r0), GroundX(l.c1), GroundY(l.r1));
    json += feature;
  }
  WriteFile(dir.file("lines.geojson"), json + "]}");
  // Row by row with x running fastest, the order in which numpy's reshape to (height, width) reads
  // the raw file back.
  std::vector<float> values;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) values.push_back(Surface(x, y));
  FILE* raw = std::fopen(dir.file("surface.f32").c_str(), "wb");
  std::fwrite(values.data(), sizeof(float), values.size(), raw);
  std::fclose(raw);
  std::string script = "import numpy as n, subprocess as s\nfrom osgeo import gdal\n";
  script += "v = n.fromfile('" + dir.file("surface.f32") + "', n.float32).reshape(" + std::to_string(kHeight) + "," +
            std::to_string(kWidth) + ")\n";
  // One mask per line matters because lines cross: the horizontal and the diagonal both pass pixel
  // (4, 3), which has to count in both means.
  script += "for k in range(" + std::to_string(kLines.size()) + "):\n";
  script += "    out = '" + dir.file("mask") + "%d.tif' % k\n";
  // The extent 1000, 1985 to 1020, 2000 at one unit per pixel gives a mask of 20 x 15, the same
  // shape as v, so it can index v directly.
  script += "    s.check_call(['gdal_rasterize', '-q', '-burn', '1', '-where', 'id=%d' % (k + 1), '-te', '1000', '" +
            std::to_string(2000 - kHeight) + "', '" + std::to_string(1000 + kWidth) + "', '2000', '-tr', '1', '1', " +
            "'-ot', 'Byte', '" + dir.file("lines.geojson") + "', out])\n";
  script += "    m = gdal.Open(out).ReadAsArray() > 0\n";
  // Widened to float64 before averaging to avoid float32 rounding; six decimals are finer than the
  // 1e-4 tolerance used below.
  script += "    print('%.6f' % v[m].astype(n.float64).mean())\n";
  WriteFile(dir.file("means.py"), script);
  const std::string said = CommandOutput("/usr/bin/python3 '" + dir.file("means.py") + "' 2>&1", &status);
  ASSERT_EQ(status, 0) << said;
  const std::vector<std::string> oracle = TextLines(said);
  ASSERT_EQ(oracle.size(), kLines.size()) << said;

  auto module = Module("OverSurfOnShapes", "RasterIn", surface, {{"UseMeanAttr", "1"}, {"MeanAttr", "MEAN"}});
  ASSERT_EQ(Run("OverSurfOnShapes", module.get()), 1) << module->GetLog();
  GDBLayer_t* out = Output(module.get());
  ASSERT_NE(out, nullptr);
  const int field = GDBGetFieldIndex(out, "MEAN");
  ASSERT_GE(field, 0);
  size_t k = 0;
  // Starting from -1 yields the first shape, and a negative id ends the walk. k advances with it
  // to pick the matching oracle line.
  for (int id = GDBGetNext(out, -1); id >= 0; id = GDBGetNext(out, id), ++k) {
    ASSERT_LT(k, oracle.size());
    EXPECT_NEAR(GDBGetValue(out, id, field), std::stod(oracle[k]), 1e-4) << "line " << k;
  }
  // The loop alone would pass on an output with too few shapes; this count catches that.
  EXPECT_EQ(k, kLines.size());
}

TEST_F(ShapeStatistics, TerrainLengthComesBeforeTheSlopeStatistics) {
  // A plane rising 1 metre per metre eastward: the east-west line is
  // longer over the terrain than on the map, the north-south one is not.
  const std::string dem = dir.file("dem.zyq");
  pftest::WriteGrid(dem, kWidth, kHeight, 1, [](int x, int) { return static_cast<float>(x); });
  auto module = Module(
      "OverDEMOnShapes", "DEMIn", dem,
      {{"UseSlopeDistanceAttr", "1"}, {"SlopeDistanceAttr", "LENGTH3D"}, {"UseMeanAttr", "1"}, {"MeanAttr", "SLOPE"}});
  ASSERT_EQ(Run("OverDEMOnShapes", module.get()), 1) << module->GetLog();
  GDBLayer_t* out = Output(module.get());
  ASSERT_NE(out, nullptr);
  const int length = GDBGetFieldIndex(out, "LENGTH3D"), slope = GDBGetFieldIndex(out, "SLOPE");
  ASSERT_GE(length, 0);
  // The slope field directly follows the length field, which shows the order in which the two were
  // added.
  EXPECT_EQ(slope, length + 1);
  const int first = GDBGetNext(out, -1);
  int last = first;
  // Leaves last at the final shape, the north-south line, while first is the east-west one.
  for (int id = first; id >= 0; id = GDBGetNext(out, id)) last = id;
  // Twelve units on the map at a slope of 1 are 12 x 1.414 = 16.97 over the terrain; the bound of
  // 15.6 clearly excludes the map length.
  EXPECT_GT(GDBGetValue(out, first, length), 12.0 * 1.3);
  // Rows 2 to 13 lie at constant height, so the length stays near the 11 units on the map.
  EXPECT_NEAR(GDBGetValue(out, last, length), 11.0, 1.5);
  EXPECT_NE(std::string(module->GetLog()).find("Total time elapsed: "), std::string::npos);
}

TEST_F(ShapeStatistics, NoStatisticNamedIsRefused) {
  const std::string surface = dir.file("surface.zyq");
  pftest::WriteGrid(surface, kWidth, kHeight, 1, Surface);
  for (const char* function : {"OverSurfOnShapes", "OverDEMOnShapes"}) {
    // Character 4 is the first one after "Over": 'S' in OverSurfOnShapes, 'D' in OverDEMOnShapes.
    // It picks the name of the raster port.
    auto module = Module(function, function[4] == 'S' ? "RasterIn" : "DEMIn", surface, {{"UseMeanAttr", "0"}});
    EXPECT_EQ(Run(function, module.get()), 0) << function;
    EXPECT_NE(std::string(module->GetLog()).find("No attributes were specified on input.\n"), std::string::npos)
        << function << ": " << module->GetLog();
  }
  // The layer list ends at its first empty slot: the shipped port takes
  // 24 layers and no 25th.
  auto many = Module("OverSurfOnShapes", "RasterIn", surface, {});
  MPort* in = many->GetNamedPort("ShapesIn");
  FILE* fp = in->GetLayerFile(0, kMDefaultLayers);
  const int segment = in->GetLayerNumber(0, kMDefaultLayers);
  // Slot 0 was filled by Module, so k = 24 attempts the 25th layer, and the count must stay at 24.
  for (int k = 1; k < 25; ++k) in->SetLayer(fp, segment, 116, k, kMDefaultLayers);
  EXPECT_EQ(in->GetLayerCount(kMDefaultLayers), 24);
  // A name asked for but left empty names itself in the error.
  auto module = Module("OverSurfOnShapes", "RasterIn", surface, {{"MeanAttr", ""}});
  EXPECT_EQ(Run("OverSurfOnShapes", module.get()), 0);
  EXPECT_NE(std::string(module->GetLog()).find("Parameter MeanAttr does not have value.\n"), std::string::npos)
      << module->GetLog();
}

namespace {

// A cover of polygon 1 west of column 10 and 2 east of it, with its tags
// in the same file, joined by "Value" unless asked not to.
std::string WriteCover(TempDir& dir, bool join, int* segment) {
  static int made = 0;
  const std::string path = dir.file("cover" + std::to_string(++made) + ".zyq");
  pftest::WriteGrid(
      path, kWidth, kHeight, 1, [](int x, int) { return x < 10 ? 1.0f : 2.0f; }, 1);
  FILE* fp = GDBOpen(path.c_str(), "r+");
  GDBLayer_t* tags = GDBCreateLayer(fp, "Tags", "", nullptr);
  // Value is the first field of the new layer, so index 0 refers to it both when the tags are
  // filled and when the join is added.
  GDBAddField(tags, "Value", 4, nullptr);
  for (int v : {1, 2}) {
    const int shape = GDBCreateShape(tags, -1);
    const GDBVertex at[1] = {{GroundX(v == 1 ? 5 : 15), GroundY(7), 0}};
    GDBSetVertices(tags, shape, 1, at);
    GDBSetValue(tags, shape, 0, v);
  }
  if (join) GDBRasterAddJoin(fp, 1, tags, 0);
  *segment = GDBLayer2Segment(tags);
  GDBClose(fp);
  return path;
}

}  // namespace

class PolygonStatistics : public ShapeStatistics {
 public:
  std::unique_ptr<MModule> Polygons(bool join, const std::vector<std::pair<const char*, const char*>>& values) {
    const std::string surface = dir.file("surface.zyq");
    pftest::WriteGrid(surface, kWidth, kHeight, 1, Surface);
    auto module = Module("OverlayShapesRasterOnPoly", "RasterIn", surface, values);
    int segment = 0;
    const std::string cover = WriteCover(dir, join, &segment);
    FILE* fp = GDBOpen(cover.c_str(), "r");
    module->GetNamedPort("PolyRasterIn")->SetLayer(fp, 1, 2, 0, kMDefaultLayers);
    module->GetNamedPort("PolyTagIn")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
    GDBClose(fp);
    for (const char* port : {"PolyRasterIn", "PolyTagIn", "PolyRasterOut", "PolyTagOut"})
      module->GetNamedPort(port)->SetConnected(1);
    // Turned off first, then the caller's values are applied again, so that a caller who names
    // UseMeanAttr still wins over this line.
    module->GetNamedParameter("UseMeanAttr")->SetValue("0");
    for (auto [name, value] : values) module->GetNamedParameter(name)->SetValue(value);
    return module;
  }
  // The values of the field on the copied tags, by polygon value.
  std::vector<double> Stored(MModule* module, const char* field, int* fields = nullptr) {
    MPort* out = module->GetNamedPort("PolyTagOut");
    // A missing layer or field gives an empty vector, which fails the caller's comparison instead
    // of reading through a bad index.
    if (out->GetLayerCount(kMDefaultLayers) != 1) return {};
    GDBLayer_t* tags = GDBGetLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
    if (fields) *fields = GDBGetNumFields(tags);
    const int f = GDBGetFieldIndex(tags, field);
    if (f < 0) return {};
    std::vector<double> values;
    for (int id = GDBGetNext(tags, -1); id >= 0; id = GDBGetNext(tags, id)) values.push_back(GDBGetValue(tags, id, f));
    return values;
  }
};

TEST_F(PolygonStatistics, CountsAndSumsPerPolygon) {
  // Only the shape count: one field more on the copied tags. The
  // horizontal and the diagonal line cross both polygons, the vertical
  // one only the eastern.
  auto counted = Polygons(true, {{"UseShapeCountAttr", "1"}, {"ShapeCountAttr", "SHAPES"}});
  ASSERT_EQ(Run("OverlayShapesRasterOnPoly", counted.get()), 1) << counted->GetLog();
  int fields = 0;
  // Polygon 1 holds columns 0 to 9 and is met by two lines. The horizontal line ends at column 12
  // and the diagonal at 11, so both reach polygon 2, where the vertical at column 15 makes three.
  EXPECT_EQ(Stored(counted.get(), "SHAPES", &fields), (std::vector<double>{2, 3}));
  // Value and SHAPES: the disabled mean must not have added a field.
  EXPECT_EQ(fields, 2);
  EXPECT_NE(std::string(counted->GetLog()).find("Total time elapsed: "), std::string::npos);
  // A summed attribute the shapes lack counts 0, with a warning.
  auto summed =
      Polygons(true, {{"UseSumAttrPolyAttr", "1"}, {"SumAttrPolyAttr", "ATTRSUM"}, {"SumAttrShapeAttr", "NOPE"}});
  ASSERT_EQ(Run("OverlayShapesRasterOnPoly", summed.get()), 1) << summed->GetLog();
  EXPECT_EQ(Stored(summed.get(), "ATTRSUM"), (std::vector<double>{0, 0}));
}

// The tag layer is connected as usual and only the join is left out, so the refusal can be traced
// to the join.
TEST_F(PolygonStatistics, ACoverWithoutAJoinIsRefused) {
  auto module = Polygons(false, {{"UseShapeCountAttr", "1"}, {"ShapeCountAttr", "SHAPES"}});
  EXPECT_EQ(Run("OverlayShapesRasterOnPoly", module.get()), 0);
  EXPECT_NE(std::string(module->GetLog()).find("Input raster polygon is missing tag layer join \n"), std::string::npos)
      << module->GetLog();
}

}  // namespace pf_shapestats_test
