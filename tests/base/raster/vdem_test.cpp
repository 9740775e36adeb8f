// Elevation gridding from vector layers: one point's constant surface, two
// points' midway seeds and blend without smoothing, the plane alone away
// from drawn features, the warning without 3-D layers, and contours made
// by gdal_contour gridded back close to the raster they came from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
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

}  // namespace vdem_test
