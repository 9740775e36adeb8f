// The vector and statistics intrinsics on real files: shapes, vertices and
// fields read from a shapefile and written to a new one that GDAL reads
// back, spatial queries against shapely, field aggregates against numpy,
// channel statistics against gdalinfo, and the refusals of bad fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdbfrmts/envi/envi.h"
#include "base/gdbfrmts/shp/shp.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vornvector_test {

namespace {

struct Vectors : vorntest::InFolder {
  void SetUp() override {
    InFolder::SetUp();
    SHPRegister();
    NVIRegister();
  }
  void TearDown() override {
    vorntest::CloseScriptFiles();
    InFolder::TearDown();
  }
  // What the Python text printed, run with the arguments.
  static std::string Python(const std::string& text, const std::string& arguments) {
    int status = -1;
    std::string out = CommandOutput("/usr/bin/python3 -c " + ShellWord(text) + " " + arguments, &status);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return status == 0 ? out : "failed: " + out;
  }
  static bool Have(const char* modules) {
    int status = -1;
    CommandOutput(std::string("/usr/bin/python3 -c 'import ") + modules + "' 2>/dev/null", &status);
    return status == 0;
  }
  const std::string nc = std::string(ZYQ_SF_DIR) + "/nc.shp";
  std::string Open() const { return "LOCAL f, s, n, i\nf = DBOpen(\"" + nc + "\", \"r\")\n"; }
};

// The first shape's vertex count (all parts), its first vertex, a text
// and a real field, as OGR reads them.
const char* const kFirstShape =
    "import sys\nfrom osgeo import ogr\nd = ogr.Open(sys.argv[1]); l = d.GetLayer(0); g = l.GetFeature(0)\n"
    "pts = []\n"
    "def walk(h):\n"
    "    if h.GetGeometryCount() == 0: pts.extend(h.GetPoints() or [])\n"
    "    for i in range(h.GetGeometryCount()): walk(h.GetGeometryRef(i))\n"
    "walk(g.GetGeometryRef())\n"
    "print('%d %d %.4f %.4f %s Double %.3f' % (l.GetFeatureCount(), len(pts), pts[0][0], pts[0][1], "
    "g.GetField('NAME'), g.GetField('AREA')))\n";

TEST_F(Vectors, ShapesAndFieldsReadAsGdalReadsThem) {
  if (!Have("osgeo.ogr")) GTEST_SKIP() << "python3-gdal is not installed";
  std::string error;
  EXPECT_EQ(Printed(Open() + "LOCAL Vertex PTR v\nn = 0\ns = VECNextShape(f, 1, -1)\nWHILE s >= 0\nn = n + 1\n"
                             "s = VECNextShape(f, 1, s)\nENDWHILE\nv = VECGetVertices(f, 1, 0)\n"
                             "PRINTF \"%d %d %.4f %.4f %s %s %.3f\", n, F$LEN(v), v(1).X, v(1).Y, "
                             "VECGetField(f, 1, 0, 5), VECGetFieldType(f, 1, 1), VECGetField(f, 1, 0, 1)\n"
                             "CALL EFree(v)\n",
                    &error),
            Python(kFirstShape, ShellWord(nc)));
  EXPECT_EQ(error, "");
}

// The layer's projection (geographic on NAD27, whose Clarke 1866
// ellipsoid is earth model E000) reaches the script's GeoInfo.
TEST_F(Vectors, ReadGeoInfoGivesTheLayersProjection) {
  std::string error;
  EXPECT_EQ(Printed(Open() + "LOCAL GeoInfo geo\nLOCAL Vertex v\nCALL VECReadGeoInfo(f, 1, geo)\nPRINT geo.Units\n"
                             "CALL VECReadGeoInfo(f, 1, v)\n",
                    &error),
            "LONG/LAT    E000\n");
  EXPECT_EQ(error,
            "E608:Expecting pointer of type `GeoInfo' as argument 3\n of VECReadGeoInfo(), but got a pointer of type "
            "Vertex.\n");
}

TEST_F(Vectors, ANewLayerWrittenByScriptIsWhatGdalReads) {
  if (!Have("osgeo.ogr")) GTEST_SKIP() << "python3-gdal is not installed";
  std::string error;
  EXPECT_EQ(Printed(In("LOCAL g, s, seg, k\nLOCAL Vertex w(3)\n"
                       "g = DBCreate(\"@/out.shp\", \"SHP\", 1, 1, 0, \"8U\", \"ARC\")\n"
                       "seg = VECCreateLayer(g, \"lines\")\nk = VECAddField(g, seg, \"LABEL\", \"String\")\n"
                       "PRINT seg, \" \", k, \" \", VECAddField(g, seg, \"VAL\", \"Double\")\n"
                       "s = VECCreateShape(g, seg)\nw(1).X = 1.5\nw(1).Y = 2\nw(2).X = 3\nw(2).Y = 4.25\n"
                       "w(3).X = -1\nw(3).Y = 7\nCALL VECSetVertices(g, seg, s, 3, w)\n"
                       "CALL VECSetField(g, seg, s, 1, \"first\")\nCALL VECSetField(g, seg, s, 2, 2.5)\n"
                       "PRINT VECGetField(g, seg, s, 1), \" \", VECGetField(g, seg, s, 2)\nCALL DBClose(g)\n"),
                    &error),
            "1 1 2\nfirst 2.5\n");
  EXPECT_EQ(error, "");
  EXPECT_EQ(Python("import sys\nfrom osgeo import ogr\nd = ogr.Open(sys.argv[1]); l = d.GetLayer(0)\n"
                   "for g in l: print(g.GetGeometryRef().ExportToWkt(), g.GetField('LABEL'), g.GetField('VAL'))\n",
                   ShellWord(dir.file("out.shp"))),
            "LINESTRING (1.5 2.0,3.0 4.25,-1 7) first 2.5");
  EXPECT_EQ(Printed(Open() + "PRINT VECAddField(f, 1, \"BAD\", \"counted\")\n", &error), "");
  EXPECT_EQ(error, "E608:Unrecognised field type `counted'.\n");
}

TEST_F(Vectors, RectangleAndRadiusQueriesFindWhatShapelyFinds) {
  if (!Have("osgeo.ogr, shapely.wkt")) GTEST_SKIP() << "python3-gdal and shapely are not installed";
  std::string error;
  const std::string ours = Printed(Open() +
                                       "LOCAL INTEGER PTR ids\nLOCAL Vertex a(1), b(1)\na(1).X = -80\na(1).Y = 35\n"
                                       "b(1).X = -79\nb(1).Y = 36\nids = VECQueryRect(f, 1, a, b)\n"
                                       "FOR i = 1 TO F$LEN(ids)\nPRINTF \"%d \", ids(i)\nENDFOR\nPRINT \"|\"\n"
                                       "CALL EFree(ids)\na(1).X = -78\na(1).Y = 35.5\nids = VECQueryRadius(f, 1, a, "
                                       "0.4)\nFOR i = 1 TO F$LEN(ids)\nPRINTF \"%d \", ids(i)\nENDFOR\nPRINT \"|\"\n"
                                       "CALL EFree(ids)\n",
                                   &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ours, Python("import sys\nfrom osgeo import ogr\nfrom shapely import wkt\nfrom shapely.geometry import "
                         "box, Point\nd = ogr.Open(sys.argv[1]); l = d.GetLayer(0)\n"
                         "gs = [(g.GetFID(), wkt.loads(g.GetGeometryRef().ExportToWkt())) for g in l]\n"
                         "r = box(-80, 35, -79, 36)\nprint(''.join('%d ' % i for i, g in gs if g.intersects(r)) + "
                         "'|')\np = Point(-78, 35.5)\n"
                         "print(''.join('%d ' % i for i, g in gs if g.distance(p) <= 0.4) + '|')\n",
                         ShellWord(nc)) +
                      "\n");
}

TEST_F(Vectors, FieldAggregatesAgreeWithNumpy) {
  if (!Have("osgeo.ogr, numpy")) GTEST_SKIP() << "python3-gdal and numpy are not installed";
  std::string error;
  EXPECT_EQ(
      Printed(Open() + "PRINTF \"%.6f %.6f %.6f %.6f %d %.6f %d\", VECGetFieldValueMean(f, 1, \"bir74\"), "
                       "VECGetFieldValueMedian(f, 1, \"BIR74\"), VECGetFieldValueStd(f, 1, 9), "
                       "VECGetFieldValueWgtAvg(f, 1, \"AREA\", \"BIR74\"), VECGetFieldValueCount(f, 1, \"NAME\"), "
                       "VECGetFieldValueMax(f, 1, \"CRESS_ID\"), VECGetFieldValueSum(f, 1, \"NAME\")\n",
              &error),
      Python("import sys, numpy\nfrom osgeo import ogr\nd = ogr.Open(sys.argv[1]); l = d.GetLayer(0)\n"
             "b = numpy.array([g.GetField('BIR74') for g in l]); l.ResetReading()\n"
             "a = numpy.array([g.GetField('AREA') for g in l]); l.ResetReading()\n"
             "c = numpy.array([g.GetField('CRESS_ID') for g in l])\n"
             "print('%.6f %.6f %.6f %.6f %d %.6f 0' % (b.mean(), numpy.median(b), b.std(ddof=1), (a * b).sum() / "
             "b.sum(), len(b), c.max()))",
             ShellWord(nc)));
  EXPECT_EQ(error, "");
  const Case cases[] = {
      {"PRINT VECGetFieldValueMean(f, 1, \"NOPE\")", "", "E605:Field NOPE not found in table nc.\n"},
      {"PRINT VECGetFieldValueMean(f, 1, 0)", "", "E605:Requested field `0' does not exist.\n"},
      {"LOCAL Vertex V\nPRINT VECGetFieldValueMean(f, 1, V)", "",
       "E608:First argument to Field() must be int, real or string.\n"},
      {"PRINT VECGetFieldValueMean(f, 7, 1)", "", "E608:Non existant layer `7'.\n"},
      {"PRINT VECGetField(f, 1, 0, 0)", "", "E605:Requested field `0' does not exist.\n"},
      {"LOCAL Vertex V(4)\nLOCAL INTEGER PTR ids\nids = VECQueryPolygon(f, 1, 5, V)", "",
       "E605:Vertex count (5) larger the vertex array (4).\n"},
      {"PRINT DBChanMin(f, 0)", "", "E608:Invalid Channel Number\n"},
  };
  std::vector<std::string> texts;
  texts.reserve(sizeof cases / sizeof cases[0]);
  for (const Case& c : cases) {
    texts.push_back(Open() + c.text);
    const Case opened{texts.back().c_str(), c.printed, c.error};
    Check(&opened, 1);
  }
}

TEST_F(Vectors, ChannelStatisticsAgreeWithGdalinfo) {
  if (!Have("osgeo.gdal, numpy")) GTEST_SKIP() << "python3-gdal and numpy are not installed";
  const std::string path = dir.file("stats");
  ASSERT_EQ(Python("import sys, numpy\nfrom osgeo import gdal\n"
                   "d = gdal.GetDriverByName('ENVI').Create(sys.argv[1], 70, 50, 2, gdal.GDT_Byte)\n"
                   "y, x = numpy.mgrid[0:50, 0:70]\n"
                   "d.GetRasterBand(2).WriteArray(((x * x + 3 * y) % 200 + 20).astype('uint8'))\nd = None\n"
                   "print('ok')",
                   ShellWord(path)),
            "ok");
  std::string error;
  const std::string ours = Printed("LOCAL f\nf = DBOpen(\"" + path +
                                       ".hdr\", \"r\")\nPRINTF \"%.4f %.4f %.2f %d\", DBChanMin(f, 2), "
                                       "DBChanMax(f, 2), DBChanMean(f, 2), DBChanCount(f, 2)\n",
                                   &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ours, Python("import sys, json, subprocess\n"
                         "j = json.loads(subprocess.check_output(['gdalinfo', '-json', '-stats', sys.argv[1]]))\n"
                         "b = j['bands'][1]\nprint('%.4f %.4f %.2f 3500' % (b['minimum'], b['maximum'], b['mean']))",
                         ShellWord(path)));
}

}  // namespace

}  // namespace vornvector_test
