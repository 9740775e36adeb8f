// Vector gridding through the process-function frame: the channel type and
// no-data value chosen from field and grey values, thematic ids, points
// and lines chosen by kind, lines across strip seams, the width limit,
// line connectivity, and polygons equal to gdal_rasterize's inside them.
#include "model/pf_vecgrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_vecgrid_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// A native file of 40 x 30 one-metre pixels from (0, 30) holding vector
// layers made by the caller.
struct Vectors {
  // The georeference is filled in before any layer exists because Add gives the same one to each
  // layer, so shapes and raster share one grid. The point (5.5, 25.5) then lies in column 5 and,
  // counted down from y = 30, row 4.
  explicit Vectors(const std::string& file) : path(file) {
    IDBRegister();
    fp = IDBCreate(path.c_str(), 40, 30, 1, 0, 0, 0, "BAND");
    Geosys2ProjInfo2(&georef, "METRE", 0, 30, 1, -1, 0, 0);
    GDBProjectionIO(fp, 1, &georef);
  }
  // VAL is the first field added to the layer, which makes it field 0, the index Shape writes to.
  GDBLayer_t* Add(const char* name) {
    GDBLayer_t* layer = GDBCreateLayer(fp, name, "", nullptr);
    GDBSetProjectionInfo(layer, &georef);
    GDBAddField(layer, "VAL", 2, nullptr);
    return layer;
  }
  // Expects a layer from Add, because the value goes to field index 0. The id returned by
  // GDBCreateShape ties the vertices and the value to the same shape. One vertex makes a point,
  // two make a line, and a polygon ring repeats its first vertex at the end.
  void Shape(GDBLayer_t* layer, const std::vector<GDBVertex>& v, double value) {
    const int id = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, id, static_cast<int>(v.size()), v.data());
    GDBSetValue(layer, id, 0, value);
  }
  // The tests take segment numbers from their layers before this call and afterwards reach the
  // file by path through GiveLayers.
  void Close() { IDBClose(fp); }
  std::string path;
  FILE* fp;
  ProjInfo_t georef{};
};

// A test sets the parameters it needs and leaves the others as the definition makes them. A raster
// on InputArea supplies the output geometry, so XPixSize and YPixSize are then left unset.
std::unique_ptr<MSBatchModule> VecDefinition() {
  return pftest::Batch(
      "GRDVECPF",
      Key("Name", "String", "GRDVEC") +
          Tree("InputPorts", Port("Input", "Vector") + Port("InputRaster") + Port("InputArea")) +
          Tree("OutputPorts", Port("Output")) +
          pftest::Parameters({"VecType", "FieldName", "GreyValue", "Connect", "UseSelection", "XPixSize", "YPixSize"}));
}

// There are two outputs, and a test marks the one it wants with SetConnected.
std::unique_ptr<MSBatchModule> PolyDefinition() {
  return pftest::Batch(
      "GRDPOLPF",
      Key("Name", "String", "GRDPOL") + Tree("InputPorts", Port("Input", "Vector") + Port("InputArea")) +
          Tree("OutputPorts", Port("OutputRaster") + Port("OutputBitmap", "Bitmap")) +
          pftest::Parameters({"ALGO", "NumericFieldName1", "UseSelection", "LayerType", "XPixSize", "YPixSize"}));
}

// The position in segments becomes the layer's index on the port, and GreyValue entries are
// matched to layers by that index. The handle is closed before the module runs, so the tests rely
// on the port keeping the layers reachable by itself.
void GiveLayers(MPort* port, const std::string& path, const std::vector<int>& segments) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  for (size_t i = 0; i < segments.size(); ++i)
    port->SetLayer(fp, segments[i], 116, static_cast<int>(i), kMDefaultLayers);
  GDBClose(fp);
}

// Returns 1 when the function succeeds and 0 when it refuses its input. The function is looked up
// by name, so the registration in SetUp has to come first.
int Execute(const char* function, MModule* module) {
  return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
}

// The test framework builds a new fixture for each test, so files of the same name, such as v.zyq,
// do not meet between tests.
class Gridding : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGISProcessFunctions(); }
  pftest::Dispatching events;
  TempDir dir;
};

}  // namespace

// The type follows the range of values, and no-data is a value outside it. Where 0 is free it is
// used, as for 1..255; 0..200 uses 0 itself and gets 255; -3..100 gets -4, one below the minimum.
// -40000 does not fit 16 signed bits, so that range moves to type 4.
TEST_F(Gridding, ChannelTypeFromFieldValues) {
  Vectors v(dir.file("v.zyq"));
  struct Case {
    double first, last;
    int type;
    double noData;
  };
  const Case cases[] = {{0, 200, 1, 255}, {1, 300, 3, 0},         {1, 255, 1, 0},  {0, 65534, 3, 65534},
                        {-3, 100, 2, -4}, {-40000, 3, 4, -40001}, {0.5, 1e6, 4, 0}};
  int k = 0;
  for (const Case& c : cases) {
    GDBLayer_t* layer = v.Add(("L" + std::to_string(k++)).c_str());
    // The midpoint can be a fraction: 1 and 300 give 150.5, and type 3 is still expected for that
    // layer.
    for (double value : {c.first, (c.first + c.last) / 2, c.last}) v.Shape(layer, {{1, 1, 0}}, value);
    // Starts at 0, a type no case expects, so a call that left it unset would fail the check.
    int type = 0;
    double noData = 0;
    ChooseFieldChannelType(layer, 0, "VAL", &type, &noData);
    EXPECT_EQ(type, c.type) << c.first << ".." << c.last;
    EXPECT_EQ(noData, c.noData) << c.first << ".." << c.last;
  }
  // This layer has a field of type 3 and no shapes, so there is no range to judge by. Type 4 and
  // no-data -1 are expected, and both differ from the starting zeros.
  GDBLayer_t* text = GDBCreateLayer(v.fp, "T", "", nullptr);
  GDBAddField(text, "NAME", 3, nullptr);
  int type = 0;
  double noData = 0;
  ChooseFieldChannelType(text, 0, "NAME", &type, &noData);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(noData, -1);
  v.Close();
}

// Grey values follow a different no-data rule from field values. With "0,10" the 0 is taken and
// the result is the signed type 2 with -1, not type 1 with 255. In "-5, 40000" the negative value
// needs a sign and 40000 exceeds 32767, so type 4 is expected, with -6.
TEST_F(Gridding, GreyValuesDecideTypeAndNoData) {
  Vectors v(dir.file("v.zyq"));
  GDBLayer_t* a = v.Add("A");
  v.Shape(a, {{2.5, 27.5, 0}, {10.5, 27.5, 0}}, 1);
  v.Shape(a, {{10.5, 27.5, 0}, {10.5, 10.5, 0}}, 1);
  GDBLayer_t* b = v.Add("B");
  v.Shape(b, {{2.5, 20.5, 0}, {2.5, 10.5, 0}}, 1);
  const int sa = GDBLayer2Segment(a), sb = GDBLayer2Segment(b);
  v.Close();
  struct Case {
    const char* grey;
    int type;
    double noData;
  };
  for (const Case& c : {Case{"5,10", 1, 0}, Case{"0,10", 2, -1}, Case{"-5, 40000", 4, -6}}) {
    // The module receives a raw pointer to the definition, so the definition is declared first and
    // is destroyed after the module.
    auto definition = VecDefinition();
    MModule module(1, definition.get(), nullptr);
    GiveLayers(module.GetNamedPort("Input"), v.path, {sa, sb});
    module.GetNamedParameter("GreyValue")->SetValue(c.grey);
    module.GetNamedParameter("XPixSize")->SetValue("1");
    module.GetNamedParameter("YPixSize")->SetValue("1");
    // Both texts are printed on failure because a refusal may be reported in either the module's
    // log or the error string.
    ASSERT_EQ(Execute("GRDVECPF", &module), 1) << module.GetLog() << IMPErrString();
    MPort* out = module.GetNamedPort("Output");
    FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
    const int channel = out->GetLayerNumber(0, kMDefaultLayers);
    EXPECT_EQ(GDBChanType(fp, channel), c.type) << c.grey;
    // The no-data value is stored as text in the channel's metadata. The null check must precede
    // atof, which cannot take a null pointer.
    const char* noData = GDBFetchMetaDataEntry(fp, 2, channel, "NO_DATA_VALUE");
    ASSERT_NE(noData, nullptr);
    EXPECT_DOUBLE_EQ(std::atof(noData), c.noData) << c.grey;
    // The first layer's extents from (2.5, 27.5) to (10.5, 10.5): 9 x 18
    // pixels.
    ASSERT_EQ(GDBChanXSize(fp), 9);
    // Both end pixels count: 27.5 - 10.5 = 17 metres gives 17 + 1 rows, just as 8 metres across
    // gives 9 columns.
    ASSERT_EQ(GDBChanYSize(fp), 18);
    const std::vector<float> pixels = pftest::ReadLayer(fp, channel);
    const float first = static_cast<float>(std::atof(c.grey));
    // Needs a comma in every grey string of the cases. atof skips the blank that follows it in the
    // last one.
    const float second = static_cast<float>(std::atof(std::strchr(c.grey, ',') + 1));
    EXPECT_EQ(pixels[0 * 9 + 4], first) << "the first layer's line along the top row";
    // Row 10 is y = 17.5, within the second layer's line from 20.5 to 10.5; its x of 2.5 is column
    // 0.
    EXPECT_EQ(pixels[10 * 9 + 0], second) << "the second layer's line down the first column";
    EXPECT_EQ(pixels[5 * 9 + 8], first) << "the first layer's line down the last column";
    EXPECT_EQ(pixels[10 * 9 + 5], static_cast<float>(c.noData)) << "no-data elsewhere";
  }
}

TEST_F(Gridding, PointsLinesAndStripSeams) {
  Vectors v(dir.file("v.zyq"));
  GDBLayer_t* layer = v.Add("A");
  v.Shape(layer, {{5.5, 25.5, 0}}, 7);                    // a point
  v.Shape(layer, {{20.5, 29.5, 0}, {20.5, 0.5, 0}}, 9);   // a line down the whole raster
  v.Shape(layer, {{30.5, 25.5, 0}, {36.5, 21.5, 0}}, 3);  // a slanted line
  const int segment = GDBLayer2Segment(layer);
  v.Close();
  // The area raster of 40 x 30 pixels gives the geometry.
  const std::string area = dir.file("area.zyq");
  pftest::WriteRaster(area, 40, 30, 1, 1, [](int, int, int) { return 0.0f; });
  // The area raster is reopened for writing to give it the same grid as Vectors, which is what
  // lets pixel positions be computed from the shape coordinates below.
  FILE* afp = GDBOpen(area.c_str(), "r+");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 0, 30, 1, -1, 0, 0);
  GDBProjectionIO(afp, 1, &p);
  GDBClose(afp);

  struct Case {
    const char* kind;
    bool point, line;
  };
  for (const Case& c : {Case{"POINT", true, false}, Case{"LINE", false, true}, Case{"both", true, true}}) {
    auto definition = VecDefinition();
    MModule module(1, definition.get(), nullptr);
    GiveLayers(module.GetNamedPort("Input"), v.path, {segment});
    pftest::GiveFile(module.GetNamedPort("InputArea"), area);
    module.GetNamedParameter("VecType")->SetValue(c.kind);
    module.GetNamedParameter("FieldName")->SetValue("VAL");
    ASSERT_EQ(Execute("GRDVECPF", &module), 1) << module.GetLog() << IMPErrString();
    MPort* out = module.GetNamedPort("Output");
    const std::vector<float> px =
        pftest::ReadLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
    ASSERT_EQ(px.size(), 1200u);
    // Comparing with the flag tests both ways: the pixel must hold 7 when points are chosen and
    // must not when they are left out.
    EXPECT_EQ(px[4 * 40 + 5] == 7, c.point) << c.kind;
    int column = 0;
    // The line runs from y = 29.5 in row 0 to y = 0.5 in row 29, so all 30 rows must hold 9.
    for (int y = 0; y < 30; ++y) column += px[static_cast<size_t>(y * 40 + 20)] == 9;
    EXPECT_EQ(column, c.line ? 30 : 0) << c.kind;
    EXPECT_EQ(px[4 * 40 + 30] == 3, c.line) << c.kind;
  }

  // A raster 4096 pixels wide has strips of 128 rows: a line down 300 rows
  // crosses two seams without a gap.
  Vectors wide(dir.file("wide.zyq"));
  GDBLayer_t* tall = wide.Add("Tall");
  // This line also sets the extents: 4095 metres across and 300 down give 4096 x 301 pixels, in
  // strips of 128, 128 and 45 rows.
  wide.Shape(tall, {{0.5, 300.5, 0}, {4095.5, 0.5, 0}}, 1);
  wide.Shape(tall, {{100.5, 300.5, 0}, {100.5, 0.5, 0}}, 2);
  const int tallSegment = GDBLayer2Segment(tall);
  wide.Close();
  auto definition = VecDefinition();
  MModule module(2, definition.get(), nullptr);
  GiveLayers(module.GetNamedPort("Input"), wide.path, {tallSegment});
  module.GetNamedParameter("FieldName")->SetValue("VAL");
  module.GetNamedParameter("XPixSize")->SetValue("1");
  module.GetNamedParameter("YPixSize")->SetValue("1");
  ASSERT_EQ(Execute("GRDVECPF", &module), 1) << module.GetLog() << IMPErrString();
  MPort* out = module.GetNamedPort("Output");
  FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
  ASSERT_EQ(GDBChanXSize(fp), 4096);
  ASSERT_EQ(GDBChanYSize(fp), 301);
  const std::vector<float> px = pftest::ReadLayer(fp, out->GetLayerNumber(0, kMDefaultLayers));
  for (int y = 0; y < 300; ++y) {
    // The slanted line crosses column 100 near row 7, since 100 * 300 / 4095 is about 7.3.
    // Expecting 2 there too means the shape added later overwrites the earlier one.
    EXPECT_EQ(px[static_cast<size_t>(y) * 4096 + 100], 2) << y;
    int onRow = 0;
    for (int x = 0; x < 4096; ++x) onRow += px[static_cast<size_t>(y) * 4096 + x] == 1;
    // The slanted line covers about 13 columns per row, so the pixel lost at the crossing still
    // leaves others on that row.
    EXPECT_GT(onRow, 0) << "the slanted line on row " << y;
  }
}

// The two refusals are reported in different places: the width in the error string, the unknown
// field in the module's log.
TEST_F(Gridding, TooWideAndWrongFieldsAreRefused) {
  Vectors v(dir.file("v.zyq"));
  GDBLayer_t* layer = v.Add("A");
  v.Shape(layer, {{0, 1, 0}, {26.3, 1, 0}}, 1);
  const int segment = GDBLayer2Segment(layer);
  v.Close();
  {
    auto definition = VecDefinition();
    MModule module(1, definition.get(), nullptr);
    GiveLayers(module.GetNamedPort("Input"), v.path, {segment});
    module.GetNamedParameter("GreyValue")->SetValue("1");
    module.GetNamedParameter("XPixSize")->SetValue("0.0001");  // 263001 pixels
    module.GetNamedParameter("YPixSize")->SetValue("1");
    EXPECT_EQ(Execute("GRDVECPF", &module), 0);
    EXPECT_NE(std::string(IMPErrString()).find("PIXELS"), std::string::npos) << IMPErrString();
  }
  auto definition = VecDefinition();
  MModule module(2, definition.get(), nullptr);
  GiveLayers(module.GetNamedPort("Input"), v.path, {segment});
  module.GetNamedParameter("FieldName")->SetValue("NoSuch");
  module.GetNamedParameter("XPixSize")->SetValue("1");
  module.GetNamedParameter("YPixSize")->SetValue("1");
  EXPECT_EQ(Execute("GRDVECPF", &module), 0);
  EXPECT_NE(std::string(module.GetLog()).find("Wrong Field Name NoSuch"), std::string::npos) << module.GetLog();
}

// Columns and rows passed to DrawRasterLine count from 1. The arguments after the buffer are its
// width, its first row, its number of rows, the two end points as column and row, the value and
// the connectivity.
TEST(DrawRasterLine, EightAndFourConnectedSteps) {
  std::vector<float> strip(6 * 6, 0);
  auto count = [&] {
    int n = 0;
    for (float v : strip) n += v != 0;
    return n;
  };
  DrawRasterLine(strip.data(), 6, 1, 6, 1, 1, 4, 4, 1, 8);
  EXPECT_EQ(count(), 4) << "a diagonal of 8-connected steps";
  // The second line lies on the same diagonal, so without clearing, pixels it missed would still
  // be counted from the first.
  std::fill(strip.begin(), strip.end(), 0.0f);
  DrawRasterLine(strip.data(), 6, 1, 6, 1, 1, 4, 4, 1, 4);
  EXPECT_EQ(count(), 7) << "one extra pixel per step keeps it 4-connected";
  // The step from (k-1, k-1) to (k, k) needs one corner pixel. Either corner is accepted, so the
  // test does not fix which side the line takes.
  for (int k = 1; k < 4; ++k) {
    const bool below = strip[static_cast<size_t>(k) * 6 + (k - 1)] != 0;
    const bool beside = strip[static_cast<size_t>(k - 1) * 6 + k] != 0;
    EXPECT_TRUE(below || beside) << k;
  }
  // Rows outside the strip (rows 3 and 4 from 1 here) are not written.
  std::vector<float> part(2 * 6, 0);
  // The line runs down column 2 from row 1 to row 6, but the buffer starts at row 3 and holds two
  // rows. Rows 3 and 4 become buffer rows 0 and 1, and column 2 becomes index 1.
  DrawRasterLine(part.data(), 6, 3, 2, 2, 1, 2, 6, 5, 8);
  EXPECT_EQ(part[0 * 6 + 1], 5);
  EXPECT_EQ(part[1 * 6 + 1], 5);
}

// 300 shapes need more ids than 8 bits can tell apart, hence type 3.
TEST_F(Gridding, ThematicIdsOfManyShapesTakeSixteenBits) {
  Vectors v(dir.file("v.zyq"));
  GDBLayer_t* layer = v.Add("Squares");
  for (int k = 0; k < 300; ++k) {
    // Twenty squares to a row, two metres apart, leave a one-metre gap between neighbours. The
    // last, k = 299, starts at x = 38, y = 2 and so stays inside the 40 x 30 area.
    const double x = (k % 20) * 2, y = 30 - (k / 20) * 2;
    v.Shape(layer, {{x, y, 0}, {x + 1, y, 0}, {x + 1, y - 1, 0}, {x, y - 1, 0}, {x, y, 0}}, k);
  }
  const int segment = GDBLayer2Segment(layer);
  v.Close();
  auto definition = PolyDefinition();
  MModule module(1, definition.get(), nullptr);
  GiveLayers(module.GetNamedPort("Input"), v.path, {segment});
  module.GetNamedPort("OutputRaster")->SetConnected(1);
  module.GetNamedParameter("LayerType")->SetValue("thematic raster");
  module.GetNamedParameter("XPixSize")->SetValue("1");
  module.GetNamedParameter("YPixSize")->SetValue("1");
  ASSERT_EQ(Execute("GRDPOLPF", &module), 1) << module.GetLog() << IMPErrString();
  MPort* out = module.GetNamedPort("OutputRaster");
  FILE* fp = out->GetLayerFile(0, kMDefaultLayers);
  EXPECT_EQ(GDBChanType(fp, out->GetLayerNumber(0, kMDefaultLayers)), 3);
  EXPECT_EQ(module.GetNamedPort("OutputBitmap")->GetLayerCount(kMDefaultLayers), 0) << "not attached";
}

// Polygons of a shapefile gridded by the module and by gdal_rasterize over
// the same grid agree on every pixel whose neighbours all have its value.
TEST_F(Gridding, PolygonsEqualGdalRasterizeInsideThem) {
  if (!CommandOutput("command -v gdal_rasterize ogr2ogr").size()) GTEST_SKIP() << "gdal-bin is not installed";
  // The unnamed stream is closed at the end of this statement, so the text is complete on disk
  // before ogr2ogr reads it.
  std::ofstream(dir.file("poly.csv"))
      << "WKT,VAL\n"
         "\"POLYGON((500003.3 4000047.1,500031.7 4000044.2,500024.9 4000012.6,500005.2 4000018.3,500003.3 "
         "4000047.1),(500012.1 4000035.5,500020.4 4000034.9,500017.7 4000024.2,500012.1 4000035.5))\",5\n"
         "\"POLYGON((500040.2 4000049.6,500058.8 4000030.3,500036.6 4000020.1,500040.2 4000049.6))\",9\n"
         "\"POLYGON((500030.5 4000010.5,500059.5 4000010.5,500059.5 4000000.2,500030.5 4000000.2,500030.5 "
         "4000010.5))\",12\n";
  int status = -1;
  const std::string shp = dir.file("poly.shp");
  CommandOutput("ogr2ogr -q -f 'ESRI Shapefile' -a_srs EPSG:32611 " + ShellWord(shp) + " " +
                    ShellWord(dir.file("poly.csv")) +
                    " -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES",
                &status);
  ASSERT_EQ(status, 0);
  // No Vectors object is built in this test, so the formats are registered here before the
  // shapefile is opened.
  IDBRegister();
  SHPRegister();
  FILE* fp = GDBOpen(shp.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  const int segment = GDBSegNext(fp, 116, 0);
  auto definition = PolyDefinition();
  MModule module(1, definition.get(), nullptr);
  module.GetNamedPort("Input")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
  GDBClose(fp);
  module.GetNamedPort("OutputRaster")->SetConnected(1);
  module.GetNamedParameter("NumericFieldName1")->SetValue("VAL");
  module.GetNamedParameter("LayerType")->SetValue("Raster");
  module.GetNamedParameter("XPixSize")->SetValue("1");
  module.GetNamedParameter("YPixSize")->SetValue("1");
  ASSERT_EQ(Execute("GRDPOLPF", &module), 1) << module.GetLog() << IMPErrString();
  MPort* out = module.GetNamedPort("OutputRaster");
  FILE* result = out->GetLayerFile(0, kMDefaultLayers);
  const int channel = out->GetLayerNumber(0, kMDefaultLayers);
  EXPECT_EQ(GDBChanType(result, channel), 1) << "values 5 to 12";
  const int w = GDBChanXSize(result), h = GDBChanYSize(result);
  ProjInfo_t g{};
  // The second argument 0 reads the georeference, where 1 writes it.
  GDBProjectionIO(result, 0, &g);
  const std::vector<float> ours = pftest::ReadLayer(result, channel);
  char te[256];
  // The extent is given as left, bottom, right, top. pixel_y is negative, so adding pixel_y * h to
  // the top gives the bottom. Fixing the size to w by h as well makes both rasters share one grid,
  // pixel for pixel.
  std::snprintf(te, sizeof te, "-te %.6f %.6f %.6f %.6f -ts %d %d", g.ul_x, g.ul_y + g.pixel_y * h,
                g.ul_x + g.pixel_x * w, g.ul_y, w, h);
  const std::string tif = dir.file("gdal.tif");
  CommandOutput(
      "gdal_rasterize -q -a VAL -ot Float32 -init 0 " + std::string(te) + " " + ShellWord(shp) + " " + ShellWord(tif),
      &status);
  ASSERT_EQ(status, 0);
  const std::string dump = CommandOutput(
      "/usr/bin/python3 -c \"import sys; from osgeo import gdal; a=gdal.Open(sys.argv[1]).ReadAsArray(); "
      "print(' '.join(str(int(v)) for v in a.ravel()))\" " +
      ShellWord(tif));
  std::istringstream in(dump);
  std::vector<float> theirs;
  // Reading stops at the first word that is not a number, so an error text from Python leaves the
  // list short and the size check below shows its beginning.
  for (int v; in >> v;) theirs.push_back(static_cast<float>(v));
  ASSERT_EQ(theirs.size(), ours.size()) << dump.substr(0, 200);
  int compared = 0, filled = 0;
  // The outermost rows and columns are left out so that the 3 x 3 window stays inside the raster.
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      const float v = theirs[static_cast<size_t>(y * w + x)];
      bool uniform = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) uniform = uniform && theirs[static_cast<size_t>((y + dy) * w + x + dx)] == v;
      // Pixels near an outline are skipped because the two programs may assign a partly covered
      // pixel differently.
      if (!uniform) continue;
      ++compared;
      filled += v != 0;
      EXPECT_EQ(ours[static_cast<size_t>(y * w + x)], v) << x << " " << y;
    }
  // The polygons less the hole cover about 1300 square metres, or as many pixels, so 600 leaves
  // room for the skipped outlines yet fails if little was drawn.
  EXPECT_GT(filled, 600) << "the polygons' insides were compared";
  // Holds only if some compared pixels were 0, so an empty background is tested as well as the
  // filled parts.
  EXPECT_GT(compared, filled) << "and the background and the hole";
}

}  // namespace pf_vecgrid_test
