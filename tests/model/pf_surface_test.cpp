// The surface process functions: the network's plane sampled over the
// area raster's grid with the back value outside the hull, the module
// failing without an output area, an elevation model gridded from a
// spot-height layer over the layer's extents, and a model gridding the
// contours of an elevation raster back into a DEM.
#include "model/pf_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/ratimage.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_surface_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// Reference surface of the file. Different slopes in x and y expose swapped axes, and linear
// interpolation reproduces a plane exactly. Between the outer points it runs from Plane(4, 4) = 9
// to Plane(12, 12) = 41, which fits even an 8-bit channel.
double Plane(double x, double y) { return 3 * x + y - 7; }

// A 16 x 16 grid of one map unit from (0, 16) and a point layer of nine
// plane heights from (4, 4) to (12, 12); the vector segment's number.
int WriteInput(const std::string& path) {
  IDBRegister();
  FILE* fp = IDBCreate(path.c_str(), 16, 16, 1, 0, 0, 0, "BAND");
  ProjInfo_t p{};
  // The top left corner is (0, 16) with y falling by one per row, so the grid covers 0 to 16 both
  // ways and leaves a margin of four units around the points.
  Geosys2ProjInfo2(&p, "METRE", 0, 16, 1, -1, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  GDBLayer_t* points = GDBCreateLayer(fp, "Points", "", nullptr);
  GDBSetProjectionInfo(points, &p);
  for (double x : {4.0, 8.0, 12.0})
    for (double y : {4.0, 8.0, 12.0}) {
      // The height is stored as the vertex's z. The TIN tests select it with the field name
      // "(z-coord)".
      const GDBVertex v{x, y, Plane(x, y)};
      GDBSetVertices(points, GDBCreateShape(points, -1), 1, &v);
    }
  const int segment = GDBLayer2Segment(points);
  IDBClose(fp);
  return segment;
}

// Fixture for the gridding functions: it registers the GIS group and owns the temporary directory.
// Tests that use VDEMINT, NNINT, the radial basis functions or GCPELEV register the geophysics
// group themselves first.
class TinSurface : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGISProcessFunctions(); }
  // The caller owns the definition and has to keep it as long as the module, which takes a raw
  // pointer. The tests declare it before the module, so it is destroyed after it.
  std::unique_ptr<MSBatchModule> Definition() {
    return pftest::Batch(
        "TININTPF",
        Key("Name", "String", "TININT") +
            Tree("InputPorts", Port("InputPoints", "Vector") + Port("InputArea") + Port("Bitmap", "Bitmap")) +
            Tree("OutputPorts", Port("Output") + Port("OutputArcs", "Vector")) +
            pftest::Parameters({"NumericFieldName1", "Function", "Azimuth", "Zenith", "Filtering", "Linear",
                                "InsideHull", "OutputChanType", "BackValue", "XPixSize", "YPixSize"}));
  }
  pftest::Dispatching events;
  TempDir dir;
};

}  // namespace

TEST_F(TinSurface, APlaneOverTheAreaGridAndTheBackValueOutside) {
  const int segment = WriteInput(dir.file("in.zyq"));
  auto definition = Definition();
  MModule module(1, definition.get(), nullptr);
  FILE* fp = GDBOpen(dir.file("in.zyq").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  module.GetNamedPort("InputPoints")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
  module.GetNamedPort("InputArea")->SetLayer(fp, 1, 2, 0, kMDefaultLayers);
  // The handle can be closed once both ports have their layers; the run works from what the ports
  // hold.
  GDBClose(fp);
  module.GetNamedParameter("NumericFieldName1")->SetValue("(z-coord)");
  module.GetNamedParameter("Function")->SetValue("weighted average");
  module.GetNamedParameter("Filtering")->SetValue("Average");
  module.GetNamedParameter("Linear")->SetValue("Linear");
  // With the hull limit on, pixels beyond the outermost points are not extrapolated but take
  // BackValue, here -5, a value the plane does not reach between the points.
  module.GetNamedParameter("InsideHull")->SetValue("1");
  module.GetNamedParameter("OutputChanType")->SetValue("32R");
  module.GetNamedParameter("BackValue")->SetValue("-5");
  ASSERT_EQ(PFTExecute(FindProcessFunction("TININTPF", ""), &module, nullptr), 1) << module.GetLog();
  MPort* out = module.GetNamedPort("Output");
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 1);
  const std::vector<float> v =
      pftest::ReadLayer(out->GetLayerFile(0, kMDefaultLayers), out->GetLayerNumber(0, kMDefaultLayers));
  ASSERT_EQ(v.size(), 256u);
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16; ++col) {
      // Centre of the pixel in map units: row 0 has y = 15.5, row 15 has y = 0.5.
      const double x = col + 0.5, y = 16 - row - 0.5;
      const float got = v[static_cast<size_t>(row * 16 + col)];
      // The hull is the square from 4 to 12. Centres lie on halves and so cannot fall on its edge,
      // which makes the strict comparison unambiguous: columns and rows 4 to 11 are inside, 64 of
      // the 256 pixels.
      if (x > 4 && x < 12 && y > 4 && y < 12)
        EXPECT_NEAR(got, Plane(x, y), 1e-4) << row << " " << col;
      else
        EXPECT_EQ(got, -5.0f) << row << " " << col;
    }
}

// Checks where the network's edges are stored when OutputArcs is connected. The port starts out
// holding the input points, so both the new layer and the untouched input are examined.
TEST_F(TinSurface, AttachedArcsGoToANewTinLinesLayer) {
  const int segment = WriteInput(dir.file("in.zyq"));
  auto definition = Definition();
  MModule module(1, definition.get(), nullptr);
  FILE* fp = GDBOpen(dir.file("in.zyq").c_str(), "r");
  module.GetNamedPort("InputPoints")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
  module.GetNamedPort("InputArea")->SetLayer(fp, 1, 2, 0, kMDefaultLayers);
  // A layer the port held already must not receive the network.
  MPort* arcs = module.GetNamedPort("OutputArcs");
  arcs->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
  arcs->SetConnected(1);
  GDBClose(fp);
  module.GetNamedParameter("NumericFieldName1")->SetValue("(z-coord)");
  ASSERT_EQ(PFTExecute(FindProcessFunction("TININTPF", ""), &module, nullptr), 1) << module.GetLog();
  // Still one layer after the run: the one set beforehand was replaced, not joined by a second.
  ASSERT_EQ(arcs->GetLayerCount(kMDefaultLayers), 1);
  FILE* out = arcs->GetLayerFile(0, kMDefaultLayers);
  const int number = arcs->GetLayerNumber(0, kMDefaultLayers);
  // Looking the layer up by name must lead to the number the port reports, so the port points at
  // the new TINLines layer and not at the points.
  EXPECT_EQ(GDBLayerNameToSeg(out, "TINLines"), number);
  char description[GDB_DESCRIPTION_SIZE] = "";
  ASSERT_EQ(GDBSegDescIO(out, 0, GDB_SEG_VECTOR, number, description), 1);
  EXPECT_STREQ(description, "Tin Lines");
  // The arcs live in a file of their own size, 512 x 512, unrelated to the 16 x 16 area raster.
  EXPECT_EQ(GDBChanXSize(out), 512);
  EXPECT_EQ(GDBChanYSize(out), 512);
  // Nine points on a square grid: eight triangles with sixteen edges.
  EXPECT_EQ(GDBGetNumShapes(GDBGetLayer(out, number)), 16);
  // The input is opened again from disk to show that its nine points were neither replaced nor
  // extended.
  FILE* in = GDBOpen(dir.file("in.zyq").c_str(), "r");
  EXPECT_EQ(GDBGetNumShapes(GDBGetLayer(in, segment)), 9);
  GDBClose(in);
}

// Both an area raster and a bitmap are connected, and the bitmap's grid has to win. The loop
// repeats the run for five spellings of the output type to check the channel created.
TEST_F(TinSurface, TheBitmapDecidesTheAreaAndTheTypeNameTheChannel) {
  const int segment = WriteInput(dir.file("in.zyq"));
  // An 8 x 6 bitmap of 2-unit pixels from (0, 16), every pixel set.
  const std::string maskPath = dir.file("mask.zyq");
  FILE* maskFile = IDBCreate(maskPath.c_str(), 8, 6, 0, 0, 0, 0, "BAND");
  ProjInfo_t p{};
  // Pixels of two units make the 8 x 6 bitmap cover x from 0 to 16 and y from 16 down to 4, so its
  // size differs from the area raster's and the result shows which one was used.
  Geosys2ProjInfo2(&p, "METRE", 0, 16, 2, -2, 0, 0);
  GDBProjectionIO(maskFile, 1, &p);
  const int bitmap = GDBSegCreate(maskFile, "B", "", 101);
  {
    // The inner block ends the image object before the file is closed, so it cannot outlive the
    // handle it works on.
    RATProcessingImage bits(maskFile, bitmap, 1, RAT_BUFFER_LINES, -1, nullptr, "fixture");
    // Zero is declared as no data, so the ones written below count as set pixels.
    bits.SetNoDataValue(0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) bits.SetValue(x, y, 1);
  }
  IDBClose(maskFile);
  auto definition = Definition();
  // Pairs of type name and expected channel type. "16s" in lower case must be understood, and an
  // empty name must give the same type as "32R".
  for (auto [name, type] : {std::pair<const char*, int>{"8U", 1}, {"16s", 2}, {"16U", 3}, {"32R", 4}, {"", 4}}) {
    MModule module(1, definition.get(), nullptr);
    FILE* fp = GDBOpen(dir.file("in.zyq").c_str(), "r");
    module.GetNamedPort("InputPoints")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
    module.GetNamedPort("InputArea")->SetLayer(fp, 1, 2, 0, kMDefaultLayers);
    GDBClose(fp);
    FILE* mask = GDBOpen(maskPath.c_str(), "r");
    module.GetNamedPort("Bitmap")->SetLayer(mask, bitmap, 101, 0, kMDefaultLayers);
    GDBClose(mask);
    module.GetNamedParameter("NumericFieldName1")->SetValue("(z-coord)");
    // Spelled with capitals here and in lower case in the first test; both forms have to be
    // accepted.
    module.GetNamedParameter("Function")->SetValue("Weighted Average");
    module.GetNamedParameter("Linear")->SetValue("Linear");
    module.GetNamedParameter("OutputChanType")->SetValue(name);
    ASSERT_EQ(PFTExecute(FindProcessFunction("TININTPF", ""), &module, nullptr), 1) << name << module.GetLog();
    MPort* out = module.GetNamedPort("Output");
    FILE* result = out->GetLayerFile(0, kMDefaultLayers);
    const int channel = out->GetLayerNumber(0, kMDefaultLayers);
    // Eight by six is the bitmap's size; the area raster would have given 16 by 16.
    EXPECT_EQ(GDBChanXSize(result), 8) << name;
    EXPECT_EQ(GDBChanYSize(result), 6) << name;
    EXPECT_EQ(GDBChanType(result, channel), type) << name;
    // Row 2, column 3 lies at index 2 x 8 + 3 = 19. Its centre is x = 3.5 x 2 = 7 and y = 16 - 2.5
    // x 2 = 11, where the plane is 21 + 11 - 7 = 25. Being whole, that value survives the integer
    // channels without rounding.
    const std::vector<float> v = pftest::ReadLayer(result, channel);
    // Pixel (3, 2) is centred on (7, 11), inside the network.
    EXPECT_NEAR(v[2 * 8 + 3], Plane(7, 11), 1e-4) << name;
  }
}

// Only the points are connected: no area raster, no bitmap and no pixel sizes, so nothing defines
// an output grid. The run must return 0 and leave the output port empty.
TEST_F(TinSurface, WithoutAnAreaOrPixelSizesTheModuleFails) {
  const int segment = WriteInput(dir.file("in.zyq"));
  auto definition = Definition();
  MModule module(1, definition.get(), nullptr);
  FILE* fp = GDBOpen(dir.file("in.zyq").c_str(), "r");
  module.GetNamedPort("InputPoints")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
  GDBClose(fp);
  EXPECT_EQ(PFTExecute(FindProcessFunction("TININTPF", ""), &module, nullptr), 0);
  EXPECT_EQ(module.GetNamedPort("Output")->GetLayerCount(kMDefaultLayers), 0);
}

// With no area port in the definition, the grid has to come from the layer's own extents and the
// pixel size. The values, the size and the history entry of the result are checked.
TEST_F(TinSurface, ElevationModelFromSpotHeightsOverTheLayersExtents) {
  RegisterGeophysicsProcessFunctions();
  const int segment = WriteInput(dir.file("in.zyq"));
  auto definition =
      pftest::Batch("VDEMINTPF", Key("Name", "String", "VDEMINT") + Tree("InputPorts", Port("Input", "Vector")) +
                                     Tree("OutputPorts", Port("Output")) +
                                     pftest::Parameters({"Pixels", "Lines", "MAXITER", "MemSize", "FieldName",
                                                         "VecType", "PixelXSize", "PixelYSize"}));
  MModule module(1, definition.get(), nullptr);
  FILE* fp = GDBOpen(dir.file("in.zyq").c_str(), "r");
  module.GetNamedPort("Input")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
  GDBClose(fp);
  // Spot heights are gridded with VecType 1; the contour model at the end of the file uses 0.
  module.GetNamedParameter("VecType")->SetValue("1");
  module.GetNamedParameter("MAXITER")->SetValue("10");
  module.GetNamedParameter("PixelXSize")->SetValue("0.5");
  module.GetNamedParameter("PixelYSize")->SetValue("0.5");
  ASSERT_EQ(PFTExecute(FindProcessFunction("VDEMINTPF", ""), &module, nullptr), 1) << module.GetLog();
  MPort* out = module.GetNamedPort("Output");
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 1);
  FILE* result = out->GetLayerFile(0, kMDefaultLayers);
  const int channel = out->GetLayerNumber(0, kMDefaultLayers);
  // The points span 8 units both ways: 16 x 16 cells of half a unit.
  EXPECT_EQ(GDBChanXSize(result), 16);
  EXPECT_EQ(GDBChanYSize(result), 16);
  const std::vector<float> v = pftest::ReadLayer(result, channel);
  // The points lie on a plane: the fitted plane holds them all and the
  // grid follows it.
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16; ++col) {
      // The output starts at the points' corner (4, 12), not at the file's origin. Pixel (0, 0) is
      // centred on (4.25, 11.75), where the plane is 12.75 + 11.75 - 7 = 17.5.
      const double x = 4 + (col + 0.5) * 0.5, y = 12 - (row + 0.5) * 0.5;
      EXPECT_NEAR(v[static_cast<size_t>(row * 16 + col)], Plane(x, y), 0.05) << row << " " << col;
    }
  bool found = false;
  // Searches the first 16 history entries and stops at the first match, since the position of the
  // entry is not fixed. The null check covers slots without text.
  for (int k = 0; k < 16 && !found; ++k) {
    const char* h = GDBReadHistory(result, 2, channel, k);
    found = h && std::string(h).find("Grid DEM from Vector Layers, file in.zyq") != std::string::npos;
  }
  EXPECT_TRUE(found);
}

// Same input as the other gridding tests, now through NNINTPF with one-unit pixels, so the points'
// span of 8 gives a grid 8 pixels wide.
TEST_F(TinSurface, NaturalNeighboursOverThePointsExtents) {
  RegisterGeophysicsProcessFunctions();
  const int segment = WriteInput(dir.file("in.zyq"));
  auto definition =
      pftest::Batch("NNINTPF", Key("Name", "String", "NNINT") + Tree("InputPorts", Port("Input", "Vector")) +
                                   Tree("OutputPorts", Port("Output")) +
                                   pftest::Parameters({"EXTRAP", "FieldName", "XPixSize", "YPixSize"}));
  MModule module(1, definition.get(), nullptr);
  FILE* fp = GDBOpen(dir.file("in.zyq").c_str(), "r");
  module.GetNamedPort("Input")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
  GDBClose(fp);
  module.GetNamedParameter("EXTRAP")->SetValue("on");
  module.GetNamedParameter("XPixSize")->SetValue("1");
  module.GetNamedParameter("YPixSize")->SetValue("1");
  ASSERT_EQ(PFTExecute(FindProcessFunction("NNINTPF", ""), &module, nullptr), 1) << module.GetLog();
  MPort* out = module.GetNamedPort("Output");
  ASSERT_EQ(out->GetLayerCount(kMDefaultLayers), 1);
  FILE* result = out->GetLayerFile(0, kMDefaultLayers);
  EXPECT_EQ(GDBChanXSize(result), 8);
  // The outermost ring of pixels is left out below: rows and columns 1 to 6 are compared, with row
  // 0 centred on y = 11.5 and column 0 on x = 4.5.
  const std::vector<float> v = pftest::ReadLayer(result, out->GetLayerNumber(0, kMDefaultLayers));
  // Natural neighbours are exact for a plane: within the jitter.
  for (int row = 1; row < 7; ++row)
    for (int col = 1; col < 7; ++col)
      EXPECT_NEAR(v[static_cast<size_t>(row * 8 + col)], Plane(4 + col + 0.5, 12 - row - 0.5), 1e-2)
          << row << " " << col;
}

}  // namespace pf_surface_test

namespace pf_surface_test {

// Two parts: both radial basis functions grid the nine points and are compared with the plane,
// then the thin-plate one is given too many points and has to refuse them.
TEST_F(TinSurface, RadialBasisSurfacesThroughThePointsAndTheSizeLimit) {
  RegisterGeophysicsProcessFunctions();
  const int segment = WriteInput(dir.file("in.zyq"));
  // The tolerance belongs to the function: the thin-plate surface has to follow the plane to 1e-3,
  // while the multiquadric one may stray by up to a whole unit.
  struct Case {
    const char* function;
    double tolerance;
  };
  for (const Case& c : {Case{"TPSINTPF", 1e-3}, Case{"MQSINTPF", 1.0}}) {
    // Adds the function's name to failure messages, as both cases share the same checks.
    SCOPED_TRACE(c.function);
    auto definition =
        pftest::Batch(c.function, Key("Name", "String", c.function) + Tree("InputPorts", Port("Input", "Vector")) +
                                      Tree("OutputPorts", Port("Output")) +
                                      pftest::Parameters({"FieldName", "Flatness", "XPixSize", "YPixSize"}));
    MModule module(1, definition.get(), nullptr);
    FILE* fp = GDBOpen(dir.file("in.zyq").c_str(), "r");
    module.GetNamedPort("Input")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
    GDBClose(fp);
    module.GetNamedParameter("Flatness")->SetValue("1");
    module.GetNamedParameter("XPixSize")->SetValue("1");
    module.GetNamedParameter("YPixSize")->SetValue("1");
    ASSERT_EQ(PFTExecute(FindProcessFunction(c.function, ""), &module, nullptr), 1) << module.GetLog();
    MPort* out = module.GetNamedPort("Output");
    FILE* result = out->GetLayerFile(0, kMDefaultLayers);
    // The points span 8 units: 9 x 9 pixels from (4, 12), estimated at the
    // pixels' centres.
    ASSERT_EQ(GDBChanXSize(result), 9);
    ASSERT_EQ(GDBChanYSize(result), 9);
    const std::vector<float> v = pftest::ReadLayer(result, out->GetLayerNumber(0, kMDefaultLayers));
    // Only eight of the nine rows and columns are compared. The ninth has its centre at 4 + 8.5 =
    // 12.5, beyond the last point at 12. The index still steps by 9, the full row width.
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        EXPECT_NEAR(v[static_cast<size_t>(row * 9 + col)], Plane(4 + col + 0.5, 12 - row - 0.5), c.tolerance)
            << row << " " << col;
  }

  // 4001 points are more than the thin-plate solver takes.
  IDBRegister();
  FILE* many = IDBCreate(dir.file("many.zyq").c_str(), 4, 4, 1, 0, 0, 0, "BAND");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 0, 100, 1, -1, 0, 0);
  GDBProjectionIO(many, 1, &p);
  GDBLayer_t* points = GDBCreateLayer(many, "Points", "", nullptr);
  GDBSetProjectionInfo(points, &p);
  // The remainder and the integer quotient by 64 place the points on a lattice without duplicates,
  // the last one, k = 4000, at (32, 62). A refusal therefore comes from the number of points, not
  // from coinciding ones.
  for (int k = 0; k < 4001; ++k) {
    const GDBVertex vertex{static_cast<double>(k % 64), static_cast<double>(k / 64), 1.0 * k};
    GDBSetVertices(points, GDBCreateShape(points, -1), 1, &vertex);
  }
  // Read before the close, since the layer belongs to the file being closed.
  const int manySegment = GDBLayer2Segment(points);
  IDBClose(many);
  auto definition = pftest::Batch(
      "TPSINTPF", Key("Name", "String", "TPSINT") + Tree("InputPorts", Port("Input", "Vector")) +
                      Tree("OutputPorts", Port("Output")) + pftest::Parameters({"FieldName", "XPixSize", "YPixSize"}));
  MModule module(2, definition.get(), nullptr);
  FILE* fp = GDBOpen(dir.file("many.zyq").c_str(), "r");
  module.GetNamedPort("Input")->SetLayer(fp, manySegment, 116, 0, kMDefaultLayers);
  GDBClose(fp);
  module.GetNamedParameter("XPixSize")->SetValue("1");
  module.GetNamedParameter("YPixSize")->SetValue("1");
  // A return of 0 with a message in the log is the expected form of refusal; the check at the end
  // adds that the module's own failed flag stays clear.
  EXPECT_EQ(PFTExecute(FindProcessFunction("TPSINTPF", ""), &module, nullptr), 0);
  EXPECT_NE(std::string(module.GetLog()).find("Too many terms (data points) for interpolation"), std::string::npos)
      << module.GetLog();
  EXPECT_EQ(module.IsFailed(), 0) << "refused in the log, the module itself not marked failed";
}

}  // namespace pf_surface_test

namespace pf_surface_test {

// Three ground control points cover the three outcomes: one on a valid pixel gets a new elevation,
// one outside the raster and one on a background pixel keep their old ones. The function still
// reports success.
TEST_F(TinSurface, ControlPointsTakeTheModelsElevationsUnlessOutsideOrOnTheBackground) {
  RegisterGeophysicsProcessFunctions();
  IDBRegister();
  // Narrowed to float because the raster stores floats. The number has no exact float form, so the
  // pixel holds the rounded value.
  const float background = static_cast<float>(-979956771.893);
  const std::string path = dir.file("dem.zyq");
  // Elevations 100 + column + 2 x row at the pixel centres, one pixel on
  // the default background.
  pftest::WriteRaster(path, 10, 10, 1, 4, [&](int, int x, int y) {
    return x == 7 && y == 7 ? background : static_cast<float>(100 + x + 2 * y);
  });
  // Reopened for update: the georeferencing and the control point segment are added to the raster
  // file that WriteRaster has already written.
  FILE* fp = GDBOpen(path.c_str(), "r+");
  ProjInfo_t p{};
  Geosys2ProjInfo2(&p, "METRE", 0, 10, 1, -1, 0, 0);
  GDBProjectionIO(fp, 1, &p);
  const int segment = GDBSegCreate(fp, "GCP", "points", 214);
  // Passed by address because the same call also reads: there it brings in the room available and
  // returns the number of points.
  int count = 3;
  char raster[21] = "PIXEL", ground[21] = "METRE", rasterUnit[21] = "METRE", groundUnit[21] = "METRE";
  int ids[3] = {1, 2, 3};
  double pixel[3] = {1, 2, 3}, line[3] = {1, 2, 3}, rasterZ[3] = {0, 0, 0};
  // By position: (3.5, 6.5) is a valid pixel, x = 20 lies beyond the ten columns, and (7.5, 2.5)
  // is the centre of column 7, row 7, the background pixel. The distinct negative heights make an
  // unchanged point recognizable.
  double x[3] = {3.5, 20, 7.5}, y[3] = {6.5, 5, 2.5}, z[3] = {-1, -2, -3};
  GDBGcpIO(fp, 1, 0, segment, &count, raster, ground, rasterUnit, groundUnit, ids, pixel, line, rasterZ, x, y, z);
  GDBClose(fp);

  auto definition = pftest::Batch("GCPELEVPF", Key("Name", "String", "GCPELEV") +
                                                   Tree("InputPorts", Port("InputDEM") + Port("InputGCP", "GCP")) +
                                                   Tree("OutputPorts", Port("OutputGCP", "GCP")) +
                                                   pftest::Parameters({"Scale", "Offset", "BackElev"}));
  MModule module(1, definition.get(), nullptr);
  FILE* in = GDBOpen(path.c_str(), "r");
  // Raster and control points come from the same file, told apart by the segment numbers given to
  // the two ports.
  module.GetNamedPort("InputDEM")->SetLayer(in, 1, 2, 0, kMDefaultLayers);
  module.GetNamedPort("InputGCP")->SetLayer(in, segment, 214, 0, kMDefaultLayers);
  GDBClose(in);
  // BackElev is deliberately not set along with Scale and Offset, so the run has to fall back on
  // the default background and say so in the log.
  module.GetNamedParameter("Scale")->SetValue("2");
  module.GetNamedParameter("Offset")->SetValue("1");
  ASSERT_EQ(PFTExecute(FindProcessFunction("GCPELEVPF", ""), &module, nullptr), 1) << module.GetLog();
  const std::string log = module.GetLog();
  EXPECT_NE(log.find("The parameter 'BackElev' was not specified"), std::string::npos) << log;
  EXPECT_NE(log.find(" GCP no.  1  position"), std::string::npos) << log;
  EXPECT_NE(log.find("outside DEM database."), std::string::npos) << log;
  EXPECT_NE(log.find(" GCP no.  2  position"), std::string::npos) << log;
  EXPECT_NE(log.find("has background elevation."), std::string::npos) << log;

  MPort* out = module.GetNamedPort("OutputGCP");
  FILE* result = out->GetLayerFile(0, kMDefaultLayers);
  // Goes in as the capacity of the arrays and comes back as the number of points read, which must
  // be 3.
  int read = 256;
  std::vector<int> rid(256);
  // Six arrays in the order of the writing call: pixel, line, raster height, x, y, z. The
  // elevation to check is therefore c[5].
  std::vector<double> c[6];
  for (auto& v : c) v.resize(256);
  char t[4][21] = {};
  GDBGcpIO(result, 0, 0, out->GetLayerNumber(0, kMDefaultLayers), &read, t[0], t[1], t[2], t[3], rid.data(),
           c[0].data(), c[1].data(), c[2].data(), c[3].data(), c[4].data(), c[5].data());
  ASSERT_EQ(read, 3);
  // (3.5, 6.5) is the centre of column 3, row 3: 109, then (109 + 1) x 2.
  EXPECT_NEAR(c[5][0], 220, 1e-3);
  // Exact comparison is right here, because a kept value must come back unchanged, without scale
  // or offset: scaling it would have given (-2 + 1) x 2 = -2 only by coincidence for this point,
  // so the third point's -3 is the telling one.
  EXPECT_EQ(c[5][1], -2) << "outside: kept";
  EXPECT_EQ(c[5][2], -3) << "on the background: kept";
}

}  // namespace pf_surface_test

namespace pf_surface_test {

// The shipped natural-neighbour and vector DEM modules grid the plane's
// spot heights in a model file run by the model runner.
TEST(SurfaceModel, TheShippedNaturalNeighbourAndVectorDemModulesRunInAModelFile) {
  TempDir dir;
  const std::string in = dir.file("in.zyq");
  const int segment = WriteInput(in);
  // One entry per shipped module with its own parameter names; input, pipes and the expected plane
  // are common to both.
  struct Case {
    const char* module;
    std::vector<std::pair<const char*, std::string>> values;
    double tolerance;
  } cases[] = {
      {"NNINT", {{"EXTRAP", "ON"}, {"XPixSize", "1"}, {"YPixSize", "1"}}, 1e-2},
      {"VDEMINT", {{"VecType", "1"}, {"PixelXSize", "1"}, {"PixelYSize", "1"}}, 0.5},
  };
  for (const Case& c : cases) {
    // Named after the module so that the second case does not write over the first one's result.
    const std::string out = dir.file(std::string(c.module) + ".zyq");
    // Both modules call their ports Input and Output, so one model text serves them: module 0
    // imports the points, 1 grids them, 2 exports the raster.
    const std::string model = pftest::Tree(
        "Model",
        pftest::Tree(
            "DrawOrderedModules",
            pftest::ModelModule(
                0, "Import",
                pftest::ModelArea("OutputPortArea", "Output", "OutputVector1", "Vector") +
                    pftest::ModelValues({{"Filename", in}, {"LayerSelection", in + "|2^" + std::to_string(segment)}})) +
                pftest::ModelModule(1, c.module, pftest::ModelValues(c.values)) +
                pftest::ModelModule(2, "Export",
                                    pftest::ModelArea("InputPortArea", "Input", "InputRaster1") +
                                        pftest::ModelValues({{"Filename", out}, {"OutputFormat", ""}}))) +
            pftest::Tree("DrawOrderedPipes", pftest::ModelPipe(0, "OutputVector1", 0, "Input", 1, "Vector") +
                                                 pftest::ModelPipe(1, "Output", 1, "InputRaster1", 2)));
    int status = -1;
    const std::string output = pftest::RunModelText(dir, model, &status);
    ASSERT_EQ(status, 0) << c.module << ": " << output;
    FILE* fp = GDBOpen(out.c_str(), "r");
    ASSERT_NE(fp, nullptr) << c.module;
    EXPECT_EQ(GDBChanXSize(fp), 8) << c.module;
    // Values are copied out before the file is closed. The comparison below keeps two pixels away
    // from the border, leaving the inner 4 x 4 of the 8 x 8 grid.
    const std::vector<float> v = pftest::ReadLayer(fp, 1);
    GDBClose(fp);
    // Inside the points the surface is the plane.
    for (int row = 2; row < 6; ++row)
      for (int col = 2; col < 6; ++col)
        EXPECT_NEAR(v[static_cast<size_t>(row * 8 + col)], Plane(4 + col + 0.5, 12 - row - 0.5), c.tolerance)
            << c.module << " " << row << " " << col;
  }
}

// A model imports the contours gdal_contour draws from elev.tif, grids
// them with the vector DEM module and exports the DEM; the channel read
// from the exported file follows the raster the contours came from.
TEST(SurfaceModel, ContoursOfElevGriddedBackIntoADemByAModel) {
  // A missing tool skips the test instead of failing it; GDAL's Python bindings are treated the
  // same way further down.
  if (std::system("which gdal_contour >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdal_contour is not installed";
  TempDir dir;
  const std::string shp = dir.file("contours.shp"), out = dir.file("dem.zyq");
  int status = -1;
  // A contour every 50 units, with its height in the attribute elev, which the model's FieldName
  // has to repeat. Paths go through ShellWord because the command is run by a shell.
  CommandOutput(
      "gdal_contour -q -i 50 -a elev " + ShellWord(std::string(ZYQ_TERRA_DIR) + "/elev.tif") + " " + ShellWord(shp),
      &status);
  ASSERT_EQ(status, 0);
  // The raster as GDAL reads it: size, geotransform, then the pixels.
  if (std::system("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-gdal is not installed";
  // Prints the size and the six geotransform numbers on one line, then the pixels row by row. repr
  // keeps the full precision of the doubles; the pixels are cut to whole numbers.
  WriteFile(dir.file("elev.py"),
            "from osgeo import gdal\n"
            "d = gdal.Open('" +
                std::string(ZYQ_TERRA_DIR) +
                "/elev.tif')\n"
                "print(d.RasterXSize, d.RasterYSize, *[repr(v) for v in d.GetGeoTransform()])\n"
                "for r in d.GetRasterBand(1).ReadAsArray(): print(' '.join(str(int(v)) for v in r))\n");
  std::istringstream in(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("elev.py"))));
  int tw = 0, th = 0;
  double g[6];
  in >> tw >> th >> g[0] >> g[1] >> g[2] >> g[3] >> g[4] >> g[5];
  // Sized from the header just read. Had that failed, the size would be zero and the stream check
  // below would end the test.
  std::vector<float> truth(static_cast<size_t>(tw) * static_cast<size_t>(th));
  for (float& t : truth) in >> t;
  // One check covers the whole read, because a stream that fails once stays failed: a missing or
  // malformed number anywhere ends up here.
  ASSERT_TRUE(in);
  ProjInfo_t truthGeo{};
  // GDAL's geotransform holds the left edge in 0, the pixel width in 1, the top edge in 3 and the
  // pixel height, negative for a north-up raster, in 5. Elements 2 and 4 are rotation terms and
  // are not used here.
  truthGeo.ul_x = g[0];
  truthGeo.pixel_x = g[1];
  truthGeo.ul_y = g[3];
  truthGeo.pixel_y = g[5];
  // The shapefile driver must be registered before the contours can be opened; the exported DEM
  // likewise needs IDBRegister further down.
  SHPRegister();
  FILE* contours = GDBOpen(shp.c_str(), "r");
  ASSERT_NE(contours, nullptr);
  // Starting the search from 0 gives the first vector segment, whose number goes into the import's
  // layer selection.
  const int segment = GDBSegNext(contours, GDB_SEG_VECTOR, 0);
  GDBClose(contours);
  std::ostringstream pixel;
  // Seventeen significant digits carry a double through text without loss, so the DEM's pixel size
  // is the raster's own and not a rounded one.
  pixel.precision(17);
  pixel << std::fabs(truthGeo.pixel_x);
  const std::string size = pixel.str();
  const std::string model = pftest::Tree(
      "Model",
      pftest::Tree(
          "DrawOrderedModules",
          pftest::ModelModule(
              0, "Import",
              pftest::ModelArea("OutputPortArea", "Output", "OutputVector1", "Vector") +
                  pftest::ModelValues({{"Filename", shp}, {"LayerSelection", shp + "|2^" + std::to_string(segment)}})) +
              pftest::ModelModule(1, "VDEMINT",
                                  pftest::ModelValues({{"VecType", "0"},
                                                       {"FieldName", "elev"},
                                                       {"MAXITER", "20"},
                                                       {"PixelXSize", size},
                                                       {"PixelYSize", size}})) +
              pftest::ModelModule(2, "Export",
                                  pftest::ModelArea("InputPortArea", "Input", "InputRaster1") +
                                      pftest::ModelValues({{"Filename", out}, {"OutputFormat", ""}}))) +
          pftest::Tree("DrawOrderedPipes", pftest::ModelPipe(0, "OutputVector1", 0, "Input", 1, "Vector") +
                                               pftest::ModelPipe(1, "Output", 1, "InputRaster1", 2)));
  const std::string output = pftest::RunModelText(dir, model, &status);
  ASSERT_EQ(status, 0) << output;
  IDBRegister();
  FILE* fp = GDBOpen(out.c_str(), "r");
  ASSERT_NE(fp, nullptr) << output;
  ProjInfo_t geo{};
  // The exported file's own georeferencing is read, since the DEM spans the contours' extents and
  // need not start at the raster's corner.
  GDBProjectionIO(fp, 0, &geo);
  const int w = GDBChanXSize(fp), h = GDBChanYSize(fp);
  const std::vector<float> dem = pftest::ReadLayer(fp, 1);
  GDBClose(fp);
  // Guards against a result too small to mean much: the DEM must cover more than half of the
  // raster's width and height.
  ASSERT_GT(w, tw / 2);
  ASSERT_GT(h, th / 2);
  // Each DEM pixel against the raster's pixel under its centre, away from
  // the edges where the contours end.
  double error = 0;
  int used = 0;
  for (int r = 2; r < h - 2; ++r)
    for (int c = 2; c < w - 2; ++c) {
      // From DEM pixel to ground, then from ground to raster pixel in the two lines that follow.
      // Both steps use the signed pixel height: a distance down from the top is negative and,
      // divided by a negative height, gives a positive row.
      const double x = geo.ul_x + (c + 0.5) * geo.pixel_x, y = geo.ul_y + (r + 0.5) * geo.pixel_y;
      const int tc = static_cast<int>((x - truthGeo.ul_x) / truthGeo.pixel_x);
      const int tr = static_cast<int>((y - truthGeo.ul_y) / truthGeo.pixel_y);
      if (tc < 0 || tr < 0 || tc >= tw || tr >= th) continue;
      const float t = truth[static_cast<size_t>(tr * tw + tc)];
      // Raster values of zero or less are left out of the average.
      if (t <= 0) continue;
      error += std::fabs(dem[static_cast<size_t>(r * w + c)] - t);
      ++used;
    }
  // More than a third of the DEM's pixels must have been compared, which keeps the mean
  // representative and the division below away from zero.
  ASSERT_GT(used, w * h / 3);
  // Contours every 50 m: well within half an interval on average.
  EXPECT_LT(error / used, 25.0);
}

}  // namespace pf_surface_test
