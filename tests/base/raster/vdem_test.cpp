// Elevation gridding from vector layers: one point's constant surface, two
// points' midway seeds and blend without smoothing, the plane alone away
// from drawn features, the warning without 3-D layers, and contours made
// by gdal_contour gridded back close to the raster they came from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/vdem.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace vdem_test {

namespace {

// A native file of one 32-bit real channel, pixels of one map unit from
// (0, lines), and vector layers in the same system.
class DemFile {
 public:
  DemFile(const TempDir& dir, int pixels, int lines) : pixels_(pixels), lines_(lines) {
    IDBRegister();
    fp_ = IDBCreate(dir.file("dem.zyq").c_str(), pixels, lines, 0, 0, 0, 1, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    Geosys2ProjInfo2(&p_, "METRE", 0, lines, 1, -1, 0, 0);
    GDBProjectionIO(fp_, 1, &p_);
  }
  ~DemFile() {
    if (fp_) IDBClose(fp_);
  }
  DemFile(const DemFile&) = delete;
  DemFile& operator=(const DemFile&) = delete;
  GDBLayer_t* Layer(const std::vector<std::vector<GDBVertex>>& shapes) {
    GDBLayer_t* layer = GDBCreateLayer(fp_, "Features", "", nullptr);
    GDBSetProjectionInfo(layer, &p_);
    for (const auto& s : shapes) GDBSetVertices(layer, GDBCreateShape(layer, -1), int(s.size()), s.data());
    return layer;
  }
  std::vector<float> Run(std::vector<GDBLayer_t*> layers, std::vector<int32_t> kinds, int maxIter) {
    std::vector<int32_t> fields(layers.size(), -1);
    VDEMParams_t p;
    VDEMParamInit(&p);
    p.nLayers = int(layers.size());
    p.layerList = layers.data();
    p.fieldList = fields.data();
    p.kindList = kinds.data();
    p.outFile = fp_;
    p.maxIter = maxIter;
    VDEM(&p);
    std::vector<float> v(static_cast<size_t>(pixels_) * lines_);
    int channel = 1;
    GDBRealChanIO(fp_, 0, 0, 0, pixels_, lines_, v.data(), pixels_, lines_, 1, &channel);
    return v;
  }

 private:
  int pixels_, lines_;
  FILE* fp_ = nullptr;
  ProjInfo_t p_{};
};

}  // namespace

TEST(VDEMTest, DefaultsAndOnePointGivesAConstantWindow) {
  VDEMParams_t p;
  VDEMParamInit(&p);
  EXPECT_EQ(p.outChannel, 1);
  EXPECT_EQ(p.xOff, -1);
  EXPECT_EQ(p.xSize, -1);
  EXPECT_EQ(p.maxIter, 10);
  EXPECT_FLOAT_EQ(p.maxErr, 0.1f);
  EXPECT_EQ(p.addHistory, 1);
  TempDir dir;
  DemFile f(dir, 12, 9);
  GDBLayer_t* point = f.Layer({{{4.5, 3.5, 123.25}}});
  for (float v : f.Run({point}, {1}, 10)) EXPECT_FLOAT_EQ(v, 123.25f);
}

TEST(VDEMTest, TwoPointsWithoutSmoothingMeetAtTheirMean) {
  TempDir dir;
  // One line, so that every distance runs along it.
  DemFile f(dir, 20, 1);
  GDBLayer_t* points = f.Layer({{{2.5, 0.5, 0}}, {{17.5, 0.5, 100}}});
  const std::vector<float> v = f.Run({points}, {1}, 0);
  const float* row = v.data();
  EXPECT_FLOAT_EQ(row[2], 0);
  EXPECT_FLOAT_EQ(row[17], 100);
  // Where the nearest point changes a seed takes the plane, 50; between
  // a point and the seed the heights blend by the two distances.
  EXPECT_FLOAT_EQ(row[10], 50);
  EXPECT_FLOAT_EQ(row[6], 25);
  for (int j = 3; j < 17; ++j) EXPECT_LE(row[j - 1], row[j]) << j;
}

TEST(VDEMTest, NoInterpolationWritesThePlaneAwayFromFeatures) {
  TempDir dir;
  DemFile f(dir, 16, 16);
  GDBLayer_t* points = f.Layer({{{2.5, 2.5, 10}}, {{13.5, 3.5, 40}}, {{3.5, 13.5, 25}}, {{12.5, 12.5, 70}}});
  const std::vector<float> v = f.Run({points}, {1}, -1);
  auto at = [&](int i, int j) { return double(v[size_t(i) * 16 + size_t(j)]); };
  // Pixels 13.5 - y = line: the points sit at (line, column) below.
  const int feature[4][2] = {{13, 2}, {12, 13}, {2, 3}, {3, 12}};
  auto isFeature = [&](int i, int j) {
    for (const auto& p : feature)
      if (p[0] == i && p[1] == j) return true;
    return false;
  };
  // Away from the features the output is one plane: its second
  // differences vanish.
  for (int i = 0; i < 16; ++i)
    for (int j = 1; j + 1 < 16; ++j)
      if (!isFeature(i, j - 1) && !isFeature(i, j) && !isFeature(i, j + 1))
        EXPECT_NEAR(at(i, j - 1) - 2 * at(i, j) + at(i, j + 1), 0, 1e-3) << i << " " << j;
  EXPECT_NEAR(at(13, 2), 10, 0.01);
  EXPECT_NEAR(at(2, 3), 25, 0.01);
  EXPECT_NEAR(at(3, 12), 70, 0.01);
}

TEST(VDEMTest, WithoutA3DLayerNothingIsWritten) {
  TempDir dir;
  DemFile f(dir, 6, 6);
  GDBLayer_t* line = f.Layer({{{0.5, 0.5, 0}, {5.5, 5.5, 0}}});
  for (float v : f.Run({line}, {5}, 10)) EXPECT_EQ(v, 0.0f);
  GDBLayer_t* ignored = f.Layer({{{2.5, 2.5, 9}}});
  for (float v : f.Run({ignored}, {6}, 10)) EXPECT_EQ(v, 0.0f);
}

TEST(VDEMTest, ContoursOfElevGridBackCloseToTheRaster) {
  if (std::system("which gdal_contour >/dev/null 2>&1") != 0 ||
      std::system("/usr/bin/python3 -c 'from osgeo import ogr; import scipy.interpolate' 2>/dev/null") != 0)
    GTEST_SKIP() << "gdal_contour, python3-gdal or scipy is not installed";
  TempDir dir;
  const std::string elev = std::string(ZYQ_TERRA_DIR) + "/elev.tif";
  const std::string shp = dir.file("contours.shp");
  CommandOutput("gdal_contour -q -i 50 -a elev " + ShellWord(elev) + " " + ShellWord(shp));
  // Each contour as its height and vertex count, then its vertices; then
  // the raster itself, row by row.
  std::istringstream in(GdalPython(dir,
                                   "from osgeo import ogr\n"
                                   "d = gdal.Open('" +
                                       elev +
                                       "')\n"
                                       "g = d.GetGeoTransform()\n"
                                       "print(d.RasterXSize, d.RasterYSize, *g)\n"
                                       "s = ogr.Open('" +
                                       shp +
                                       "')\n"
                                       "l = s.GetLayer(0)\n"
                                       "print(l.GetFeatureCount())\n"
                                       "for f in l:\n"
                                       "  p = f.GetGeometryRef().GetPoints()\n"
                                       "  print(f.GetField('elev'), len(p))\n"
                                       "  for q in p: print(repr(q[0]), repr(q[1]))\n"
                                       "a = d.GetRasterBand(1).ReadAsArray()\n"
                                       "print(d.GetRasterBand(1).GetNoDataValue())\n"
                                       "for r in a: print(' '.join(str(int(v)) for v in r))\n"
                                       "import numpy as np\n"
                                       "from scipy.interpolate import griddata\n"
                                       "l.ResetReading()\n"
                                       "p = []; z = []\n"
                                       "for f in l:\n"
                                       "  for q in f.GetGeometryRef().GetPoints():\n"
                                       "    p.append(q[:2]); z.append(f.GetField('elev'))\n"
                                       "X, Y = np.meshgrid(g[0] + (np.arange(d.RasterXSize) + 0.5) * g[1],\n"
                                       "                   g[3] + (np.arange(d.RasterYSize) + 0.5) * g[5])\n"
                                       "v = griddata(np.array(p), np.array(z), (X, Y), method='linear')\n"
                                       "for r in v: print(' '.join(repr(float(x)) for x in r))\n"));
  int w = 0, h = 0, count = 0;
  double g[6];
  in >> w >> h >> g[0] >> g[1] >> g[2] >> g[3] >> g[4] >> g[5] >> count;
  ASSERT_TRUE(in);
  ASSERT_EQ(w, 95);
  ASSERT_GT(count, 5);
  IDBRegister();
  FILE* fp = IDBCreate(dir.file("dem.zyq").c_str(), w, h, 0, 0, 0, 1, "BAND");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", g[0], g[3], g[1], g[5], 0, 0);
  GDBProjectionIO(fp, 1, &p);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Contours", "", nullptr);
  GDBSetProjectionInfo(layer, &p);
  for (int c = 0; c < count; ++c) {
    double z = 0;
    int n = 0;
    in >> z >> n;
    std::vector<GDBVertex> v(static_cast<size_t>(n));
    for (GDBVertex& q : v) {
      in >> q.x >> q.y;
      q.z = z;
    }
    GDBSetVertices(layer, GDBCreateShape(layer, -1), n, v.data());
  }
  double noData = 0;
  in >> noData;
  std::vector<double> truth(static_cast<size_t>(w) * h);
  for (double& t : truth) in >> t;
  // Linear interpolation of the contours' vertices (nan outside their
  // hull), the yardstick.
  std::vector<double> linear(truth.size());
  for (double& t : linear) {
    std::string word;
    in >> word;
    t = std::stod(word);
  }
  ASSERT_TRUE(in);
  std::vector<GDBLayer_t*> layers = {layer};
  std::vector<int32_t> fields = {-1}, kinds = {0};
  VDEMParams_t params;
  VDEMParamInit(&params);
  params.nLayers = 1;
  params.layerList = layers.data();
  params.fieldList = fields.data();
  params.kindList = kinds.data();
  params.outFile = fp;
  params.maxIter = 20;
  VDEM(&params);
  std::vector<float> out(truth.size());
  int channel = 1;
  GDBRealChanIO(fp, 0, 0, 0, w, h, out.data(), w, h, 1, &channel);
  IDBClose(fp);
  double ours = 0, theirs = 0;
  int used = 0;
  for (size_t k = 0; k < truth.size(); ++k) {
    if (truth[k] == noData || std::isnan(linear[k])) continue;
    ours += std::fabs(out[k] - truth[k]);
    theirs += std::fabs(linear[k] - truth[k]);
    ++used;
  }
  ASSERT_GT(used, w * h / 3);
  // Contours every 50 m over rugged ground: the gridded surface comes as
  // close to the raster as linear interpolation of the contour vertices,
  // within a quarter, and well within half an interval.
  EXPECT_LT(ours / used, 1.25 * theirs / used);
  EXPECT_LT(ours / used, 25.0);
}

}  // namespace vdem_test
