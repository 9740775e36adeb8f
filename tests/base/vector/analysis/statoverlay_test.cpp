// The statistical overlay of vector layers: closest features with their distance, containing and contained
// features with their count and aggregated attributes, crossings, and the fields it adds to the source.
#include "base/vector/analysis/statoverlay.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/analysisinit.h"
#include "ncoracle.h"
#include "testsupport.h"

namespace statoverlay_test {

using Line = std::vector<GDBVertex>;

class StatOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    VCTAnalysisInitLayer();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "stat", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
  }
  void TearDown() override { GDBClose(fp_); }

  // A layer with an integer field CODE.
  GDBLayer_t* NewLayer(const char* name, const std::vector<Line>& shapes) {
    GDBLayer_t* layer = GDBCreateLayer(fp_, name, "", "");
    GDBAddField(layer, "CODE", GDB_FIELD_INTEGER, nullptr);
    int code = 10;
    for (const Line& line : shapes) {
      const int id = GDBCreateShape(layer, -1);
      GDBSetVertices(layer, id, static_cast<int>(line.size()), line.data());
      GDBField f;
      f.i = code;
      code += 10;
      GDBSetFieldValue(layer, id, 0, f);
    }
    return layer;
  }
  // Runs with count and distance on and SUM(CODE) of the target.
  int Run(GDBLayer_t* source, GDBLayer_t* target, bool partial = false) {
    OverlayStatistical overlay;
    LayerDef to(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(target), 0);
    to.SetAttDef(0, AGGR_SUM, -1, nullptr, GDBField{});
    overlay.SetLayers({LayerDef(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(source), 0), to});
    overlay.SetAttCount();
    overlay.SetAttDistance();
    if (partial) overlay.SetPartialWithin();
    return overlay.Run();
  }
  // "count sum distance" per source feature.
  static std::vector<std::string> Results(GDBLayer_t* layer) {
    const int count = GDBGetFieldIndex(layer, "OverlayCount"), sum = GDBGetFieldIndex(layer, "SUM(CODE)"),
              distance = GDBGetFieldIndex(layer, "OverlayDistance");
    std::vector<std::string> out;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      const GDBField* r = GDBGetRecordRef(layer, id);
      const double d = r[distance].d;
      out.push_back(std::to_string(r[count].i) + " " + std::to_string(r[sum].i) + " " +
                    (d < -1e300 ? std::string("none") : std::to_string(d).substr(0, 4)));
    }
    return out;
  }

  FILE* fp_ = nullptr;
};

Line Square(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
}

TEST_F(StatOverlayTest, PointsFindTheClosestLineFirstInLayerOrder) {
  // Line 10 along y = 0 from 0 to 2; lines 20 and 30 at y = 4 and y = 6.
  GDBLayer_t* lines = NewLayer("L", {{{0, 0, 0}, {2, 0, 0}}, {{0, 4, 0}, {2, 4, 0}}, {{0, 6, 0}, {2, 6, 0}}});
  // On line 10; equally near 20 and 30; near 30 only.
  GDBLayer_t* points = NewLayer("P", {{{1, 0, 0}}, {{1, 5, 0}}, {{1, 7, 0}}});
  ASSERT_EQ(Run(points, lines), 1) << IMPErrString();
  EXPECT_EQ(Results(points), (std::vector<std::string>{"1 10 0.00", "1 20 1.00", "1 30 1.00"}));
}

TEST_F(StatOverlayTest, PointsAggregateEveryPolygonThatHoldsThem) {
  GDBLayer_t* polygons = NewLayer("A", {Square(0, 0, 4, 4), Square(2, 2, 6, 6)});
  // In both; in the first only; outside, nearer the second's outline.
  GDBLayer_t* points = NewLayer("P", {{{3, 3, 0}}, {{1, 1, 0}}, {{8, 5, 0}}});
  ASSERT_EQ(Run(points, polygons), 1) << IMPErrString();
  EXPECT_EQ(Results(points), (std::vector<std::string>{"2 30 0.00", "1 10 0.00", "1 20 2.00"}));
}

TEST_F(StatOverlayTest, PolygonsCountWhatLiesWithinThem) {
  GDBLayer_t* lines = NewLayer("L", {{{1, 1, 0}, {2, 2, 0}},    // inside
                                     {{1, 1, 0}, {6, 1, 0}},    // leaving
                                     {{1, 2, 0}, {4, 2, 0}},    // ending on the boundary
                                     {{5, 5, 0}, {6, 6, 0}}});  // outside
  struct Case {
    bool partial;
    std::string result;
  } cases[] = {{false, "2 40 none"}, {true, "3 60 none"}};
  for (const Case& c : cases) {
    GDBLayer_t* square = NewLayer(c.partial ? "S2" : "S1", {Square(0, 0, 4, 4)});
    ASSERT_EQ(Run(square, lines, c.partial), 1) << IMPErrString();
    EXPECT_EQ(Results(square), (std::vector<std::string>{c.result})) << c.partial;
  }

  // Polygons: the same square is within, one sticking out is not, one that
  // only shares an edge is not even partly.
  GDBLayer_t* targets = NewLayer("T", {Square(0, 0, 4, 4), Square(2, 2, 5, 3), Square(4, 0, 6, 4)});
  for (const Case& c : {Case{false, "1 10 none"}, Case{true, "2 30 none"}}) {
    GDBLayer_t* square = NewLayer(c.partial ? "Q2" : "Q1", {Square(0, 0, 4, 4)});
    ASSERT_EQ(Run(square, targets, c.partial), 1);
    EXPECT_EQ(Results(square), (std::vector<std::string>{c.result})) << c.partial;
  }
}

TEST_F(StatOverlayTest, LinesCountTheLinesTheyCross) {
  GDBLayer_t* targets = NewLayer("T", {{{1, -1, 0}, {1, 1, 0}}, {{3, -1, 0}, {3, 1, 0}}, {{9, -1, 0}, {9, 1, 0}}});
  GDBLayer_t* lines = NewLayer("L", {{{0, 0, 0}, {4, 0, 0}}, {{5, 5, 0}, {6, 6, 0}}});
  ASSERT_EQ(Run(lines, targets), 1);
  EXPECT_EQ(Results(lines), (std::vector<std::string>{"2 30 none", "0 -2147483648 none"}));
}

TEST_F(StatOverlayTest, FieldsAreAddedEvenWhenNothingCanBeMeasured) {
  // A target of points and lines together runs no overlay and succeeds.
  GDBLayer_t* mixed = NewLayer("M", {{{1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}}});
  GDBLayer_t* points = NewLayer("P", {{{1, 1, 0}}});
  GDBAddField(points, "OverlayCount", GDB_FIELD_INTEGER, nullptr);
  ASSERT_EQ(Run(points, mixed), 1);
  // The new count field got a name of its own beside the one there.
  EXPECT_GE(GDBGetFieldIndex(points, "OverlayCount_1"), 0);
  EXPECT_GE(GDBGetFieldIndex(points, "SUM(CODE)"), 0);
  // Sources of mixed kinds or without shapes fail the run.
  GDBLayer_t* empty = NewLayer("E", {});
  EXPECT_EQ(Run(empty, mixed), 0);
  // A failed run leaves the source's batch mode as it found it.
  TYRNVectorLayerSetBatchMode(mixed, 0);
  EXPECT_EQ(Run(mixed, points), 0);
  EXPECT_EQ(TYRNVectorLayerGetBatchMode(mixed), 0);
}

// Points and polygons over a plain 5 by 5 raster from (0, 5) to (5, 0),
// one unit a pixel: value 7 everywhere but -9999 (its no-data value) at the
// pixel of column 4, row 4.
TEST(StatOverlayRasterTest, PixelsUnderPointsAndPolygons) {
  IDBRegister();
  TempDir dir;
  FILE* fp = IDBCreate(dir.file("r.zyq").c_str(), 5, 5, 0, 0, 0, 1, "BAND");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 0, 5, 1, -1, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  std::vector<float> values(25, 7.0f);
  values[24] = -9999;
  const int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, 5, 5, values.data(), 5, 5, 1, &channel);
  GDBSetMetaDataEntry(fp, LAYERDEF_IMAGE, 1, "NO_DATA_VALUE", "-9999");
  auto layer = [&](const char* name, const std::vector<Line>& shapes) {
    GDBLayer_t* l = GDBCreateLayer(fp, name, "", nullptr);
    GDBSetProjectionInfo(l, &p);
    for (const Line& shape : shapes)
      GDBSetVertices(l, GDBCreateShape(l, -1), static_cast<int>(shape.size()), shape.data());
    return l;
  };
  auto run = [&](GDBLayer_t* source) {
    OverlayStatistical overlay;
    LayerDef raster(fp, LAYERDEF_IMAGE, 1, 0);
    raster.SetAttDef(0, AGGR_MEAN, -1, nullptr, GDBField{});
    overlay.SetLayers({LayerDef(fp, LAYERDEF_VECTOR, GDBLayer2Segment(source), 0), raster});
    overlay.SetAttCount();
    overlay.SetAttSurfaceArea();
    overlay.SetAttCountPixel(7);
    return overlay.Run();
  };
  // "count mean area count-of-7" per feature.
  auto results = [&](GDBLayer_t* l) {
    const int count = GDBGetFieldIndex(l, "OverlayCount"), mean = GDBGetFieldIndex(l, "MEAN(PixelValue)");
    const int area = GDBGetFieldIndex(l, "SurfaceArea"), sevens = GDBGetFieldIndex(l, "OverlayCount(7)");
    std::vector<std::string> out;
    for (int id = GDBGetFirst(l); id != -1; id = GDBGetNext(l, id)) {
      const GDBField* r = GDBGetRecordRef(l, id);
      auto text = [](double d) { return d < -1e300 ? std::string("none") : std::to_string(d).substr(0, 4); };
      out.push_back(std::to_string(r[count].i) + " " + text(r[mean].d) + " " + text(r[area].d) + " " +
                    std::to_string(r[sevens].i));
    }
    return out;
  };

  // The centres of a 3 by 3 block (a flat surface of 4 pixel areas between
  // the centres); one pixel (no area); the block of four at the corner
  // whose no-data pixel drops out, leaving one triangle.
  GDBLayer_t* polygons =
      layer("Polygons", {Square(1.2, 1.2, 3.8, 3.8), Square(0.2, 4.2, 0.8, 4.8), Square(3.2, 0.2, 4.8, 1.8)});
  ASSERT_EQ(run(polygons), 1) << IMPErrString();
  EXPECT_EQ(results(polygons), (std::vector<std::string>{"9 7.00 4.00 9", "1 7.00 0.00 1", "3 7.00 0.50 3"}));

  // On a pixel; off the raster, reading 0, which is not no-data; on the
  // no-data pixel, keeping the defaults.
  GDBLayer_t* points = layer("Points", {{{2.5, 2.5, 0}}, {{9, 9, 0}}, {{4.5, 0.5, 0}}});
  ASSERT_EQ(run(points), 1) << IMPErrString();
  EXPECT_EQ(results(points), (std::vector<std::string>{"1 7.00 1.00 1", "1 0.00 1.00 0", "0 none none 0"}));

  // Lines: along the centres of a row over four pixels; off the raster;
  // leaving it, where the step across the edge counts half.
  GDBLayer_t* lines =
      layer("Lines", {{{0.5, 2.5, 0}, {3.5, 2.5, 0}}, {{6, 1, 0}, {8, 3, 0}}, {{4.5, 3.5, 0}, {6.5, 3.5, 0}}});
  OverlayStatistical overlay;
  overlay.SetLayers({LayerDef(fp, LAYERDEF_VECTOR, GDBLayer2Segment(lines), 0), LayerDef(fp, LAYERDEF_IMAGE, 1, 0)});
  overlay.SetAttCount();
  overlay.SetAttSurfaceLength();
  overlay.SetAttLengthPixel(7);
  ASSERT_EQ(overlay.Run(), 1) << IMPErrString();
  const int count = GDBGetFieldIndex(lines, "OverlayCount"), length = GDBGetFieldIndex(lines, "SurfaceLength"),
            ofSeven = GDBGetFieldIndex(lines, "SurfaceLength(7)");
  struct Expected {
    int count;
    double length, ofSeven;
  } expected[] = {{4, 3.0, 3.0}, {0, -1.7976931348623158e+308, -1.7976931348623158e+308}, {1, 0.25, 0.25}};
  int k = 0;
  for (int id = GDBGetFirst(lines); id != -1; id = GDBGetNext(lines, id), ++k) {
    const GDBField* r = GDBGetRecordRef(lines, id);
    EXPECT_EQ(r[count].i, expected[k].count) << k;
    EXPECT_DOUBLE_EQ(r[length].d, expected[k].length) << k;
    EXPECT_DOUBLE_EQ(r[ofSeven].d, expected[k].ofSeven) << k;
  }
  IDBClose(fp);
}

// Points and lines over a thematic row of three pixels of classes 1, 2 and
// 5 from (0, 1) to (3, 0), whose table knows classes 1 (VALUE 100) and 2
// (VALUE 200).
TEST(StatOverlayRasterTest, ClassesUnderPointsAndLines) {
  IDBRegister();
  TempDir dir;
  FILE* fp = IDBCreate(dir.file("t.zyq").c_str(), 3, 1, 1, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 0, 1, 1, -1, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  std::vector<float> classes = {1, 2, 5};
  const int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, 3, 1, classes.data(), 3, 1, 1, &channel);
  GDBLayer_t* table = GDBCreateLayer(fp, "Classes", "", nullptr);
  const int key = GDBAddField(table, "CLASS", GDB_FIELD_INTEGER, nullptr);
  const int value = GDBAddField(table, "VALUE", GDB_FIELD_INTEGER, nullptr);
  for (int k = 1; k <= 2; ++k) {
    const int id = GDBCreateShape(table, -1);
    GDBSetValue(table, id, key, k);
    GDBSetValue(table, id, value, 100 * k);
  }
  GDBRasterAddJoin(fp, channel, table, key);
  auto run = [&](const std::vector<Line>& shapes) {
    GDBLayer_t* l = GDBCreateLayer(fp, "Features", "", nullptr);
    GDBSetProjectionInfo(l, &p);
    for (const Line& shape : shapes)
      GDBSetVertices(l, GDBCreateShape(l, -1), static_cast<int>(shape.size()), shape.data());
    OverlayStatistical overlay;
    LayerDef raster(fp, LAYERDEF_IMAGE, channel, 0);
    raster.SetAttDef(value, AGGR_SUM, -1, nullptr, GDBField{});
    overlay.SetLayers({LayerDef(fp, LAYERDEF_VECTOR, GDBLayer2Segment(l), 0), raster});
    overlay.SetAttCount();
    EXPECT_EQ(overlay.Run(), 1) << IMPErrString();
    const int count = GDBGetFieldIndex(l, "OverlayCount"), sum = GDBGetFieldIndex(l, "SUM(VALUE)");
    std::vector<std::string> out;
    for (int id = GDBGetFirst(l); id != -1; id = GDBGetNext(l, id)) {
      const GDBField* r = GDBGetRecordRef(l, id);
      out.push_back(std::to_string(r[count].i) + " " + std::to_string(r[sum].i));
    }
    return out;
  };
  // Points store no count: on class 1, on class 5 without a record, and
  // off the raster, where class 0 has none either.
  EXPECT_EQ(run({{{0.5, 0.5, 0}}, {{2.5, 0.5, 0}}, {{7, 7, 0}}}),
            (std::vector<std::string>{"0 100", "0 -2147483648", "0 -2147483648"}));
  // A line over all three classes; one over class 2 alone.
  EXPECT_EQ(run({{{0.2, 0.5, 0}, {2.8, 0.5, 0}}, {{1.2, 0.5, 0}, {1.8, 0.5, 0}}}),
            (std::vector<std::string>{"2 300", "1 200"}));
  // Polygons over a thematic raster are refused.
  GDBLayer_t* polygons = GDBCreateLayer(fp, "Polygons", "", nullptr);
  const Line square = Square(0, 0, 1, 1);
  GDBSetVertices(polygons, GDBCreateShape(polygons, -1), 5, square.data());
  OverlayStatistical overlay;
  overlay.SetLayers({LayerDef(fp, LAYERDEF_VECTOR, GDBLayer2Segment(polygons), 0), LayerDef(fp, LAYERDEF_IMAGE, 1, 0)});
  EXPECT_EQ(overlay.Run(), 0);
  IDBClose(fp);
}

#ifdef ZYQ_SF_DIR
// Counts and sums of points per county of nc.shp, against shapely over the
// same points.
TEST_F(StatOverlayTest, PointsPerCountyAgreeWithShapely) {
  const std::string missing = ncoracle::Missing("shapely, osgeo");
  if (!missing.empty()) GTEST_SKIP() << missing;
  GDBLayer_t* counties = ncoracle::Counties(fp_);
  ASSERT_NE(counties, nullptr);
  // Points on a skewed lattice over the state, each with its number.
  TempDir dir;
  std::string text;
  std::vector<Line> points;
  for (int k = 0; k < 3000; ++k) {
    // Printed and read back, so that both sides test the very same points.
    const std::string x = std::to_string(-84.4 + std::fmod(k * 0.618034, 1.0) * 9.0);
    const std::string y = std::to_string(33.8 + (k / 3000.0) * 2.9);
    points.push_back({{std::stod(x), std::stod(y), 0}});
    text += x + " " + y + "\n";
  }
  GDBLayer_t* target = NewLayer("Points", points);
  {
    FILE* out = std::fopen(dir.file("points.txt").c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs(text.c_str(), out);
    std::fclose(out);
  }
  const std::string script =
      "import sys\nfrom osgeo import ogr\nfrom shapely import wkb\nfrom shapely.geometry import Point\n"
      "pts=[tuple(map(float,l.split())) for l in open(sys.argv[2])]\n"
      "ds=ogr.Open(sys.argv[1])\n"
      "for f in ds.GetLayer(0):\n"
      "  g=wkb.loads(bytes(f.GetGeometryRef().ExportToWkb()))\n"
      "  inside=[k for k,p in enumerate(pts) if g.covers(Point(p))]\n"
      "  print(len(inside), sum(10+10*k for k in inside) if inside else -2147483648)\n";
  const std::string expected = ncoracle::Run(dir, script, ShellWord(dir.file("points.txt")));
  ASSERT_EQ(Run(counties, target), 1) << IMPErrString();
  std::string got;
  const int count = GDBGetFieldIndex(counties, "OverlayCount"), sum = GDBGetFieldIndex(counties, "SUM(CODE)");
  for (int id = GDBGetFirst(counties); id != -1; id = GDBGetNext(counties, id)) {
    const GDBField* r = GDBGetRecordRef(counties, id);
    got += std::to_string(r[count].i) + " " + std::to_string(r[sum].i) + "\n";
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 100);
}

// Zonal means of a raster over the counties of nc.shp, against numpy over
// the counties rasterised by GDAL (pixel centres inside).
TEST_F(StatOverlayTest, ZonalMeansAgreeWithNumpy) {
  const std::string missing = ncoracle::Missing("numpy, osgeo");
  if (!missing.empty()) GTEST_SKIP() << missing;
  IDBRegister();
  GDBLayer_t* counties = ncoracle::Counties(fp_);
  ASSERT_NE(counties, nullptr);
  TempDir dir;
  const int width = 180, height = 60;
  FILE* raster = IDBCreate(dir.file("values.zyq").c_str(), width, height, 0, 0, 0, 1, "BAND");
  ASSERT_NE(raster, nullptr);
  ProjInfo_t p;
  GDBGetProjectionInfo(counties, &p);
  p.ul_x = -84.4;
  p.ul_y = 36.65;
  p.pixel_x = 0.05;
  p.pixel_y = -0.05;
  GDBProjectionIO(raster, 1, &p);
  std::vector<float> values(static_cast<size_t>(width) * height);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      values[static_cast<size_t>(r) * width + c] = static_cast<float>((c * 7 + r * 3) % 11);
  const int channel = 1;
  GDBRealChanIO(raster, 1, 0, 0, width, height, values.data(), width, height, 1, &channel);

  OverlayStatistical overlay;
  LayerDef target(raster, LAYERDEF_IMAGE, 1, 0);
  target.SetAttDef(0, AGGR_MEAN, -1, nullptr, GDBField{});
  overlay.SetLayers({LayerDef(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(counties), 0), target});
  overlay.SetAttCount();
  ASSERT_EQ(overlay.Run(), 1) << IMPErrString();

  const std::string script =
      "import sys\nimport numpy as np\nfrom osgeo import gdal, ogr\ngdal.PushErrorHandler('CPLQuietErrorHandler')\n"
      "w,h=180,60\nr,c=np.mgrid[0:h,0:w]\nv=((c*7+r*3)%11).astype(np.float32)\n"
      "ds=ogr.Open(sys.argv[1]); lyr=ds.GetLayer(0)\n"
      "for f in lyr:\n"
      "  m=gdal.GetDriverByName('MEM').Create('',w,h,1,gdal.GDT_Byte)\n"
      "  m.SetGeoTransform((-84.4,0.05,0,36.65,0,-0.05))\n"
      "  mem=ogr.GetDriverByName('Memory').CreateDataSource('m'); l=mem.CreateLayer('z')\n"
      "  g=ogr.Feature(l.GetLayerDefn()); g.SetGeometry(f.GetGeometryRef().Clone()); l.CreateFeature(g)\n"
      "  gdal.RasterizeLayer(m,[1],l,burn_values=[1])\n"
      "  inside=m.GetRasterBand(1).ReadAsArray()==1\n"
      "  n=int(inside.sum())\n"
      "  print(n, '%.6f' % (float(v[inside].astype(np.float64).mean()) if n else -1))\n";
  const std::string expected = ncoracle::Run(dir, script);
  const int count = GDBGetFieldIndex(counties, "OverlayCount"), mean = GDBGetFieldIndex(counties, "MEAN(PixelValue)");
  std::string got;
  for (int id = GDBGetFirst(counties); id != -1; id = GDBGetNext(counties, id)) {
    const GDBField* r = GDBGetRecordRef(counties, id);
    got += std::to_string(r[count].i) + " " + (r[count].i ? MkName("%.6f", r[mean].d) : "-1.000000") + "\n";
  }
  EXPECT_EQ(got, expected);
  GDBClose(raster);
}
#endif

}  // namespace statoverlay_test
