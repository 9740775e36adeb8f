// Shape statistics by polygon: pixel and shape counts per polygon, lengths
// per polygon, differences of equal values, a source attribute without its
// block, and the burn raster of the pixels measured.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/ovrpoly.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace ovrpoly_test {

namespace {

// 20 x 20 pixels of 10 units: channel 1 polygon ids (1 columns 0-5, 2
// columns 6-11, 3 columns 12-19, 4 only line 19, never crossed), channel 2
// values 7 everywhere; a line layer with a "Weight" of 2.
struct PolyOverlay : ::testing::Test {
  void SetUp() override {
    IDBRegister();
    fp = IDBCreate(dir.file("p.zyq").c_str(), 20, 20, 1, 0, 0, 1, "BAND");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    ProjInfo_t proj{};
    // The top left corner is (0, 200) and a pixel is 10 units wide and high, so pixel (p, l) has
    // its centre at (10 p + 5, 195 - 10 l).
    Geosys2ProjInfo2(&proj, "METRE", 0, 200, 10, -10, 0, 0);
    GDBProjectionIO(fp, 1, &proj);
    std::vector<uint8_t> ids(400);
    for (int i = 0; i < 400; ++i) ids[static_cast<size_t>(i)] = i / 20 == 19 ? 4 : i % 20 < 6 ? 1 : i % 20 < 12 ? 2 : 3;
    std::vector<float> sevens(400, 7.0f);
    const int idChannel = 1, valueChannel = 2;
    GDBByteChanIO(fp, 1, 0, 0, 20, 20, ids.data(), 20, 20, 1, &idChannel);
    GDBRealChanIO(fp, 1, 0, 0, 20, 20, sevens.data(), 20, 20, 1, &valueChannel);
    tags = GDBRasterCreateJoin(fp, 1, "Id", "Polys", "");
    const int key = GDBGetFieldIndex(tags, "Id");
    // The records are made in the order 1 to 4, and the expected vectors of the tests list the
    // polygons in that order.
    for (int id : {1, 2, 3, 4}) {
      GDBField f{};
      f.i = id;
      GDBSetFieldValue(tags, GDBCreateShape(tags, -1), key, f);
    }
    layer = GDBCreateLayer(fp, "Lines", "", nullptr);
    GDBSetProjectionInfo(layer, &proj);
    const int weight = GDBAddField(layer, "Weight", GDB_FIELD_DOUBLE, nullptr);
    for (auto [a, b] : {std::pair<int, int>{1, 15}, {2, 4}}) {
      const int line = a == 1 ? 4 : 8;
      GDBVertex v[2] = {{10.0 * a + 5, 195.0 - 10 * line, 0}, {10.0 * b + 5, 195.0 - 10 * line, 0}};
      const int id = GDBCreateShape(layer, -1);
      GDBSetVertices(layer, id, 2, v);
      GDBSetValue(layer, id, weight, 2);
    }
    // Polygons, image and shapes come from the one file. No output attribute is named here: each
    // test names those it wants before it runs the overlay.
    params = CreateRasterPolyOverlayParams();
    params->VecFiles[0] = fp;
    params->VecSegments[0] = layer->nSegment;
    params->PolyFile = fp;
    params->PolyChannel = 1;
    params->ImageFile = fp;
    params->ImageChannel = 2;
  }
  void TearDown() override {
    DestroyRasterPolyOverlayParams(params);
    GDBClose(fp);
  }
  // Reads one attribute over the records in the layer's own order. The field is looked up by name
  // at each call, since the overlay adds the fields after SetUp.
  std::vector<double> PerPolygon(const char* name) {
    std::vector<double> values;
    const int field = GDBGetFieldIndex(tags, name);
    for (int id = GDBGetFirst(tags); id != -1; id = GDBGetNext(tags, id))
      values.push_back(GDBGetValue(tags, id, field));
    return values;
  }
  TempDir dir;
  FILE* fp = nullptr;
  GDBLayer_t* tags = nullptr;
  GDBLayer_t* layer = nullptr;
  RasterPolyOverlayParams* params = nullptr;
};

}  // namespace

TEST_F(PolyOverlay, CountsLengthsAndValuesPerPolygon) {
  EXPECT_EQ(1, params->Version);
  params->PixelCountName = "Pixels";
  params->ShapeCountName = "Shapes";
  params->PolyValueSource = "Weight";
  params->PolyValueName = "Weights";
  params->LengthName = "Length";
  params->LengthValueSource = "Weight";
  params->LengthValueName = "WeightedLength";
  ASSERT_EQ(1, OverlayShapesDEMOnPoly(*params)) << IMPErrString();
  // Polygon 1 has pixels 1 to 5 of the long line and all 3 of the short one, 8 together; polygon 2
  // has pixels 6 to 11 and polygon 3 pixels 12 to 15.
  EXPECT_EQ((std::vector<double>{8, 6, 4, 0}), PerPolygon("Pixels"));
  EXPECT_EQ((std::vector<double>{2, 1, 1, 0}), PerPolygon("Shapes")) << "the long line crosses all three";
  // The weights of the crossing shapes are summed once per shape, not per pixel: 2 + 2 in polygon
  // 1, 2 in the next two.
  EXPECT_EQ((std::vector<double>{4, 2, 2, 0}), PerPolygon("Weights"));
  // A flat DEM: 10 a move; the move into a polygon counts in the polygon
  // it reaches.
  EXPECT_EQ((std::vector<double>{60, 60, 40, 0}), PerPolygon("Length"));
  // Each length times the weight of 2. The 60 of polygon 1 is four moves of the long line and two
  // of the short one, at 10 each.
  EXPECT_EQ((std::vector<double>{120, 120, 80, 0}), PerPolygon("WeightedLength"));
}

TEST_F(PolyOverlay, EqualValuesHaveNoDifferencesAndTheBurnRasterShowsThePixels) {
  char former[4096];
  ASSERT_NE(getcwd(former, sizeof former), nullptr);
  // The burn raster is opened below by its bare name, so it lies in the working directory; the
  // test moves into its temporary directory to keep it there.
  ASSERT_EQ(0, chdir(dir.path().c_str()));
  params->MeanName = "Mean";
  params->MaxName = "Max";
  // At level 1 the statistics are taken over differences of successive values. The image is 7
  // everywhere, so mean and maximum are 0, not 7.
  params->DiffLevel = 1;
  const int result = OverlayShapesRasterOnPoly(*params);
  EXPECT_EQ(1, result) << IMPErrString();
  EXPECT_EQ(0.0, PerPolygon("Mean")[1]);
  EXPECT_EQ(0.0, PerPolygon("Max")[0]);
  FILE* burn = GDBOpen("VectorBurn.zyq", "r");
  ASSERT_NE(burn, nullptr);
  std::vector<uint8_t> marks(400);
  const int channel = 1;
  GDBByteChanIO(burn, 0, 0, 0, 20, 20, marks.data(), 20, 20, 1, &channel);
  GDBClose(burn);
  int marked = 0;
  for (int i = 0; i < 400; ++i) marked += marks[static_cast<size_t>(i)] == 254;
  EXPECT_EQ(15 + 3, marked);
  // The index is 20 times the line plus the pixel: (15, 4) is the last pixel of the long line, and
  // (15, 5) just below it stays unmarked.
  EXPECT_EQ(254, marks[20 * 4 + 15]);
  EXPECT_EQ(0, marks[20 * 5 + 15]);
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  ASSERT_EQ(0, chdir(former));
}

TEST_F(PolyOverlay, ASourceWithoutItsBlockFails) {
  params->LengthName = "Length";
  // Unlike in the first test, the source attribute is set without a LengthValueName. The call
  // returns 0, yet the plain lengths asked for beside it are in the table.
  params->LengthValueSource = "Weight";
  EXPECT_EQ(0, OverlayShapesDEMOnPoly(*params));
  EXPECT_EQ((std::vector<double>{60, 60, 40, 0}), PerPolygon("Length")) << "written before the refusal";
}

}  // namespace ovrpoly_test
