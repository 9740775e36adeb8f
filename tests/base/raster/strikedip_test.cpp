// Strike and dip: plane orientations of known point sets, the window
// sliding along a layer against numpy least squares, too few vertices,
// feet elevations, unit names, and vertex elevations against the DEM as
// GDAL reads it.
#include "base/raster/strikedip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace strikedip_test {

namespace {

// What DSCalc returned, with the angles in degrees. A strike of -1 stands for undefined, as for a
// horizontal plane; points on one line give result 0 and -1 for both angles.
struct Orientation {
  int result;
  double dip, strike;
};

// Runs DSCalc directly on the points, with no file or layer. The window is set to the whole set,
// and the context points into `ring`, which has to live until the call returns.
Orientation Fit(const std::vector<GDBVertex>& points) {
  std::vector<DipPoint> ring(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    ring[i].wx = points[i].x;
    ring[i].wy = points[i].y;
    ring[i].wz = points[i].z;
  }
  DipContext c{};
  // The other context fields stay zero from the braces above.
  c.points = ring.data();
  c.windowSize = static_cast<int>(points.size());
  Orientation o;
  o.result = DSCalc(&c);
  o.dip = c.dip;
  o.strike = c.strike;
  return o;
}

// Three points of the plane through (0, 0, 100) dipping `dip` degrees
// towards the azimuth.
std::vector<GDBVertex> Tilted(double dip, double azimuth) {
  // The elevation falls by `slope` per unit of distance towards the azimuth, counted clockwise
  // from north, so sin goes with x and cos with y. For 45 degrees towards 90 the slope is 1, and
  // the point (40, 0) lies at 100 - 40 = 60.
  const double r = M_PI / 180, slope = std::tan(dip * r);
  std::vector<GDBVertex> v;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {40.0, 0.0}, {0.0, 40.0}})
    v.push_back({x, y, 100 - slope * (x * std::sin(azimuth * r) + y * std::cos(azimuth * r))});
  return v;
}

// A native file holding one vector layer of the shapes, in the system.
int WriteLayer(const std::string& path, const std::vector<std::vector<GDBVertex>>& shapes,
               const char* geosys = "METRE") {
  IDBRegister();
  // A file without image channels: all four counts are 0.
  FILE* fp = IDBCreate(path.c_str(), 10, 10, 0, 0, 0, 0, "BAND");
  GDBLayer_t* layer = GDBCreateLayer(fp, "Points", "Points", nullptr);
  ProjInfo_t p{};
  Geosys2ProjInfo(&p, geosys, 0, 0, 1, -1);
  GDBSetProjectionInfo(layer, &p);
  for (const std::vector<GDBVertex>& v : shapes) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(v.size()), v.data());
  }
  GDBSyncLayer(layer);
  // The segment number is copied before the file is closed; `layer` is not used after that.
  const int segment = layer->nSegment;
  IDBClose(fp);
  return segment;
}

// The result read back from the output layer. dips and strikes get an entry for each shape, points
// just for shapes with a single vertex, so comparing the sizes shows whether the output consists
// of points.
struct DipRun {
  int result = -1;
  std::vector<GDBVertex> points;
  std::vector<double> dips, strikes;
  std::string description;
};

DipRun RunDip(const std::string& path, int segment, int window, int zUnit = 0, int outputSegment = 999) {
  // Opened for update because the output layer goes into the file that holds the input.
  FILE* fp = GDBOpen(path.c_str(), "r+");
  DipContext c{};
  c.windowSize = window;
  c.zUnit = zUnit;
  c.inputFile = c.outputFile = fp;
  c.inputSegment = segment;
  c.outputSegment = outputSegment;
  DipRun run;
  run.result = DipLayer(&c, nullptr, nullptr);
  char name[32];
  // The output layer is looked up by its name. %2d pads with a space, so segment 2 gives "Dip
  // 2_999".
  std::snprintf(name, sizeof name, "Dip%2d_%2d", segment, 999);
  const int out = GDBLayerNameToSeg(fp, name);
  // When no such layer was made the vectors stay empty, which the test with too few vertices
  // checks.
  if (out > 0) {
    GDBLayer_t* layer = GDBGetLayer(fp, out);
    const int dip = GDBGetFieldIndex(layer, "Dip"), strike = GDBGetFieldIndex(layer, "Strike");
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
      if (count == 1) run.points.push_back(v[0]);
      run.dips.push_back(GDBGetValue(layer, id, dip));
      run.strikes.push_back(GDBGetValue(layer, id, strike));
    }
    char text[128] = {0};
    GDBSegDescIO(fp, 0, 116, out, text);
    run.description = text;
  }
  GDBClose(fp);
  return run;
}

// Asks the interpreter that also runs the oracle script; the caller skips its test when the import
// fails.
bool HaveNumpy() {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  return status == 0;
}

}  // namespace

TEST(DSCalcTest, OrientationsOfKnownPointSets) {
  // Strike is the dip direction less 90 degrees: the plane dips to the
  // right of its strike.
  struct Case {
    const char* what;
    std::vector<GDBVertex> points;
    Orientation expected;
  };
  // The strike wraps into 0 to 360: dipping towards 120 gives 30, towards 300 gives 210, and
  // towards north gives 0 - 90, which is 270. The mirrored bend lies in the plane z = 2x, which
  // dips towards 270 with a slope of 2, hence atan(2) and 180.
  const std::vector<Case> cases = {
      {"dipping 30 towards 120", Tilted(30, 120), {1, 30, 30}},
      {"dipping 45 towards 300", Tilted(45, 300), {1, 45, 210}},
      {"dipping 20 towards east", Tilted(20, 90), {1, 20, 0}},
      {"dipping 60 towards north", Tilted(60, 0), {1, 60, 270}},
      {"horizontal", {{0, 0, 5}, {10, 0, 5}, {0, 10, 5}, {10, 10, 5}}, {1, 0, -1}},
      {"vertical, facing east", {{5, 0, 0}, {5, 10, 0}, {5, 0, 10}}, {1, 90, 0}},
      {"on one line", {{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {3, 6, 9}}, {0, -1, -1}},
      {"on one line, out of order, with a repeat", {{2, 4, 6}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3}}, {0, -1, -1}},
      // The two steps mirror each other: equal in the size of every
      // component, yet not on one line.
      {"a mirrored bend", {{0, 0, 0}, {1, 1, 2}, {2, 0, 4}}, {1, std::atan(2.0) * 180 / M_PI, 180}},
  };
  // The angles are compared on failure too: a result of 0 still has to leave -1 in both.
  for (const Case& c : cases) {
    const Orientation o = Fit(c.points);
    EXPECT_EQ(o.result, c.expected.result) << c.what;
    EXPECT_NEAR(o.dip, c.expected.dip, 1e-6) << c.what;
    EXPECT_NEAR(o.strike, c.expected.strike, 1e-6) << c.what;
  }
}

TEST(DipLayerTest, TheWindowSlidesAcrossShapesAsNumpyFitsIt) {
  if (!HaveNumpy()) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
  TempDir dir;
  // A bent, bumpy line over a curved surface, cut into two shapes so the
  // window runs on across the boundary.
  std::vector<GDBVertex> all;
  for (int k = 0; k < 11; ++k) {
    const double x = 100 + 7.0 * k, y = 200 + 3.0 * k + 0.4 * k * k;
    all.push_back({x, y, 50 + 0.3 * x - 0.1 * y + 0.002 * x * y + std::sin(k)});
  }
  // Four vertices and seven. With a window of 5 the first shape alone could not fill it, so the
  // fits near the cut have to take vertices from both shapes.
  const std::vector<std::vector<GDBVertex>> shapes = {{all.begin(), all.begin() + 4}, {all.begin() + 4, all.end()}};
  const std::string path = dir.file("line.zyq");
  const int segment = WriteLayer(path, shapes);
  const DipRun run = RunDip(path, segment, 5);
  ASSERT_EQ(run.result, 1) << IMPErrno() << " " << IMPErrString();
  // One output point is expected for each input vertex, 11 in all. The loops below index the
  // vectors on the strength of this check.
  ASSERT_EQ(run.points.size(), all.size());
  for (size_t k = 0; k < all.size(); ++k) {
    EXPECT_EQ(run.points[k].x, all[k].x);
    EXPECT_EQ(run.points[k].z, all[k].z);
  }
  EXPECT_EQ(run.description, "From layer " + std::to_string(segment));

  std::ostringstream input;
  // 17 significant digits bring a double back unchanged, so numpy fits exactly the coordinates the
  // layer holds.
  input.precision(17);
  for (const GDBVertex& v : all) input << v.x << " " << v.y << " " << v.z << "\n";
  WriteFile(dir.file("points.txt"), input.str());
  // The oracle script lies beside this source file, so its folder is cut out of __FILE__ up to the
  // last slash.
  const std::string oracle = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/strikedip_oracle.py";
  std::istringstream expected(
      CommandOutput("/usr/bin/python3 " + ShellWord(oracle) + " 5 < " + ShellWord(dir.file("points.txt"))));
  // The 5 in the command above is the window size and has to equal the one given to RunDip.
  // Stopping at the first failed read catches an oracle that printed too few lines.
  for (size_t k = 0; k < all.size(); ++k) {
    double dip = 0, strike = 0;
    ASSERT_TRUE(expected >> dip >> strike) << k;
    EXPECT_NEAR(run.dips[k], dip, 1e-6) << k;
    EXPECT_NEAR(run.strikes[k], strike, 1e-6) << k;
  }
}

TEST(DipLayerTest, TooFewVerticesAndFeetElevations) {
  TempDir dir;
  const std::string few = dir.file("few.zyq");
  // Two vertices against a window of 3: the fit cannot start, so the result is 0 with a single
  // warning and no output layer.
  const int fewSegment = WriteLayer(few, {{{0, 0, 0}, {1, 1, 1}}});
  {
    Warnings warnings;
    const DipRun none = RunDip(few, fewSegment, 3);
    EXPECT_EQ(none.result, 0);
    EXPECT_TRUE(none.points.empty());
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_NE(warnings.seen[0].find("nSumVert"), std::string::npos) << warnings.seen[0];
  }

  // The points never replace the layer they come from.
  const std::string line = dir.file("line.zyq");
  // Three vertices do fill a window of 3, so the refusal below comes from the output segment being
  // the input segment, not from the number of points.
  const int lineSegment = WriteLayer(line, {{{0, 0, 0}, {1, 0, 1}, {0, 1, 2}}});
  EXPECT_EQ(RunDip(line, lineSegment, 3, 0, lineSegment).result, 0);
  // The file is opened again to look at what was stored: the single shape is still there, and no
  // Dip field was added.
  FILE* fp = GDBOpen(line.c_str(), "r");
  GDBLayer_t* kept = GDBGetLayer(fp, lineSegment);
  EXPECT_EQ(GDBGetNumShapes(kept), 1);
  EXPECT_EQ(GDBGetFieldIndex(kept, "Dip"), -1);
  GDBClose(fp);

  // The plane z = x with z in feet rises 0.3048 m per metre.
  const std::string feet = dir.file("feet.zyq");
  const int feetSegment = WriteLayer(feet, {{{0, 0, 0}, {10, 0, 10}, {0, 10, 0}, {10, 10, 10}}});
  // The 1 is the unit code for feet, the one ZUnitType returns for "Feet". The dip is
  // atan(0.3048), about 16.95 degrees; the plane rises to the east and so dips towards 270, which
  // makes the strike 180.
  const DipRun run = RunDip(feet, feetSegment, 3, 1);
  ASSERT_EQ(run.result, 1) << IMPErrno() << " " << IMPErrString();
  ASSERT_EQ(run.dips.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(run.dips[k], std::atan(0.3048) * 180 / M_PI, 1e-6) << k;
    EXPECT_NEAR(run.strikes[k], 180, 1e-6) << k;
  }
}

TEST(DipLayerTest, MapLayersFitInUtmAndAddTheGridConvergence) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import osgeo.osr' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-gdal is not installed";
  TempDir dir;
  // Three points of the plane dipping 30 degrees towards 120 (grid), in
  // UTM zone 32 north around 10.5 E 50 N, and the same points as
  // longitude and latitude.
  const std::string listing = GdalPython(
      dir,
      "utm = osr.SpatialReference(); utm.ImportFromEPSG(32632)\n"
      "ll = osr.SpatialReference(); ll.ImportFromEPSG(4326)\n"
      "for s in (utm, ll): s.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)\n"
      "x0, y0, _ = osr.CoordinateTransformation(ll, utm).TransformPoint(10.5, 50.0)\n"
      "back = osr.CoordinateTransformation(utm, ll)\n"
      "import math\n"
      "t = math.tan(math.radians(30)); a = math.radians(120)\n"
      "for dx, dy in ((0, 0), (40, 0), (0, 40)):\n"
      "    x, y = x0 + dx, y0 + dy\n"
      "    lon, lat, _ = back.TransformPoint(x, y)\n"
      "    print('%.6f %.6f %.12f %.12f %.9f' % (x, y, lon, lat, 100 - t * (dx * math.sin(a) + dy * math.cos(a))))\n");
  std::istringstream lines(listing);
  std::vector<GDBVertex> utm, geographic;
  double x, y, lon, lat, z;
  while (lines >> x >> y >> lon >> lat >> z) {
    utm.push_back({x, y, z});
    geographic.push_back({lon, lat, z});
  }
  // Guards the fixed index k < 3 used below against a listing that was cut short.
  ASSERT_EQ(utm.size(), 3u) << listing;
  // The convergence at each point: its longitude from the central
  // meridian, 9 E, times the sine of its latitude.
  auto convergence = [&](size_t k) { return (geographic[k].x - 9) * std::sin(geographic[k].y * M_PI / 180); };
  struct Case {
    const char* geosys;
    std::vector<GDBVertex> points;
  };
  // A horizontal plane keeps its undefined strike whatever the convergence.
  std::vector<GDBVertex> level = utm;
  for (GDBVertex& v : level) v.z = 100;
  const int levelSegment = WriteLayer(dir.file("level.zyq"), {level}, "UTM 32 U E012");
  const DipRun flat = RunDip(dir.file("level.zyq"), levelSegment, 3);
  ASSERT_EQ(flat.result, 1);
  // Exact comparison: a level plane has to give precisely 0 and the marker -1, with no convergence
  // added to the marker.
  EXPECT_EQ(flat.dips, std::vector<double>(3, 0.0));
  EXPECT_EQ(flat.strikes, std::vector<double>(3, -1.0));
  for (const Case& c : {Case{"UTM 32 U E012", utm}, Case{"LONG/LAT E012", geographic}}) {
    const std::string path = dir.file(std::string(c.geosys[0] == 'U' ? "utm" : "ll") + ".zyq");
    const int segment = WriteLayer(path, {c.points}, c.geosys);
    const DipRun run = RunDip(path, segment, 3);
    ASSERT_EQ(run.result, 1) << c.geosys << ": " << IMPErrString();
    ASSERT_EQ(run.dips.size(), 3u) << c.geosys;
    for (size_t k = 0; k < 3; ++k) {
      // Three points and a window of 3 put all points in one fit, so the dip is the same at each.
      // The tolerance is wider than in the other tests because the coordinates come from text with
      // a limited number of decimals.
      EXPECT_NEAR(run.dips[k], 30, 1e-4) << c.geosys << " " << k;
      // At 10.5 E 50 N the convergence is 1.5 x sin(50), about 1.149, so the expected strike is
      // about 31.149 although the plane is the same in the grid.
      EXPECT_NEAR(run.strikes[k], 30 + convergence(k), 1e-4) << c.geosys << " " << k;
      // The output keeps the layer's own coordinates, degrees for the longitude and latitude
      // layer, even though the fit is made in UTM.
      EXPECT_EQ(run.points[k].x, c.points[k].x) << c.geosys << " " << k;
    }
  }
}

TEST(ZUnitTypeTest, NamesAreClassifiedAndRewritten) {
  struct Case {
    const char* in;
    int code;
    const char* out;
  };
  for (const Case& c : {Case{"Meters", 0, "METRE"}, Case{"metre", 0, "METRE"}, Case{"meter", 0, "METRE"},
                        Case{"foot", 1, "FEET"}, Case{"Feet", 1, "FEET"}, Case{"yard", -1, "yard"}}) {
    char text[32];
    // ZUnitType rewrites its argument in place, so the literal is copied into a writable buffer
    // first. An unknown name such as "yard" gives -1 and stays as it was.
    std::snprintf(text, sizeof text, "%s", c.in);
    EXPECT_EQ(ZUnitType(text), c.code) << c.in;
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

TEST(SetElevTest, VerticesTakeTheDemAsGdalReadsIt) {
  const std::string tif = ZYQ_TERRA_DIR "/elev.tif";
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import numpy, osgeo.gdal' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "numpy and python3-gdal are not installed";
  if (ReadFile(tif).empty()) GTEST_SKIP() << tif << " was not fetched (tools/install-deps.sh test)";
  TempDir dir;
  // The DEM's heights as reals with its placement, and pixel centres of a
  // few pixels each with the value GDAL reads there.
  const std::string listing = GdalPython(
      dir, "ds = gdal.Open('" + tif + "')\n" +
               "gt = ds.GetGeoTransform()\n"
               "a = ds.GetRasterBand(1).ReadAsArray()\n"
               "open('" +
               dir.file("dem.f32") +
               "', 'wb').write(a.astype('<f4').tobytes())\n"
               "print('%d %d %.15f %.15f %.15f %.15f' % (a.shape[1], a.shape[0], gt[0], gt[3], gt[1], gt[5]))\n"
               "for c, r in ((3, 4), (50, 40), (90, 85), (17, 60)):\n"
               "    print('%.12f %.12f %d' % (gt[0] + (c + 0.5) * gt[1], gt[3] + (r + 0.5) * gt[5], a[r][c]))\n");
  std::istringstream lines(listing);
  int w = 0, h = 0;
  double ulx = 0, uly = 0, dx = 0, dy = 0;
  ASSERT_TRUE(lines >> w >> h >> ulx >> uly >> dx >> dy) << listing;
  std::vector<GDBVertex> vertices;
  std::vector<double> expected;
  double x, y, v;
  while (lines >> x >> y >> v) {
    // Vertices start at -1, so one that SetElev passed over would show up against the DEM value.
    vertices.push_back({x, y, -1});
    expected.push_back(v);
  }
  ASSERT_EQ(vertices.size(), 4u) << listing;
  // Off the DEM: keeps its elevation.
  vertices.push_back({20, 20, 123});
  expected.push_back(123);

  IDBRegister();
  const std::string bytes = ReadFile(dir.file("dem.f32"));
  // The copy below takes all of `bytes`, so its size has to match the w x h floats first.
  ASSERT_EQ(bytes.size(), static_cast<size_t>(w) * h * 4);
  std::vector<float> heights(static_cast<size_t>(w) * h);
  std::memcpy(heights.data(), bytes.data(), bytes.size());
  // Of the four channel counts the last is the one for real channels.
  FILE* dem = IDBCreate(dir.file("dem.zyq").c_str(), w, h, 0, 0, 0, 1, "BAND");
  int channel = 1;
  GDBRealChanIO(dem, 1, 0, 0, w, h, heights.data(), w, h, 1, &channel);
  ProjInfo_t georef{};
  // One placement serves both the DEM and the vector layer, so vertex coordinates and pixels are
  // in the same system. It uses the step sizes GDAL reported, signs included.
  Geosys2ProjInfo(&georef, "LONG/LAT D000", ulx, uly, dx, dy);
  GDBProjectionIO(dem, 1, &georef);

  const std::string path = dir.file("points.zyq");
  FILE* fp = IDBCreate(path.c_str(), 10, 10, 0, 0, 0, 0, "BAND");
  GDBLayer_t* layer = GDBCreateLayer(fp, "Points", "Points", nullptr);
  GDBSetProjectionInfo(layer, &georef);
  // Five vertices are split over two shapes, 2 and 3, so SetElev has to go on past the first
  // shape. Reading the shapes back in order restores the sequence of `expected`.
  GDBSetVertices(layer, GDBCreateShape(layer, -1), 2, vertices.data());
  GDBSetVertices(layer, GDBCreateShape(layer, -1), 3, vertices.data() + 2);
  GDBSyncLayer(layer);
  const int segment = layer->nSegment;
  ASSERT_EQ(SetElev(fp, dem, segment, 1, nullptr, nullptr), 1) << IMPErrString();
  IDBClose(fp);

  // Opened again after closing, so the comparison sees the elevations saved in the file and not
  // those still in memory.
  fp = GDBOpen(path.c_str(), "r");
  layer = GDBGetLayer(fp, segment);
  std::vector<double> got;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    int count = 0;
    const GDBVertex* p = GDBGetVerticesRef(layer, id, &count);
    for (int k = 0; k < count; ++k) got.push_back(p[k].z);
  }
  GDBClose(fp);
  EXPECT_EQ(got, expected);

  // An empty layer is a warning and no work.
  fp = IDBCreate(dir.file("empty.zyq").c_str(), 10, 10, 0, 0, 0, 0, "BAND");
  GDBLayer_t* empty = GDBCreateLayer(fp, "Empty", "Empty", nullptr);
  GDBSyncLayer(empty);
  {
    Warnings warnings;
    // The layer was created without shapes. SetElev has to return 0 and give exactly one warning.
    EXPECT_EQ(SetElev(fp, dem, empty->nSegment, 1, nullptr, nullptr), 0);
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_NE(warnings.seen[0].find("No shape in layer"), std::string::npos) << warnings.seen[0];
  }
  IDBClose(fp);
  IDBClose(dem);
}

}  // namespace strikedip_test
