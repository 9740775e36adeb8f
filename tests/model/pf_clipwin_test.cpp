// Clipping windows through the process-function frame: a bitmap's set
// pixels as a georeferenced rectangle, an empty bitmap making no window,
// pixel ranges, vector bounds per layer or combined, and the window
// operations' overlap rules.
#include "model/pf_clipwin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/proj/gctpconv.h"
#include "base/raster/ratimage.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_port.h"
#include "model/pfgroups.h"
#include "model/pfuncman.h"
#include "pftest.h"
#include "testsupport.h"

namespace pf_clipwin_test {

namespace {

using pftest::Key;
using pftest::Port;
using pftest::Tree;

// The vertices of the window layers on the port, as text.
std::vector<std::string> Windows(MPort* port) {
  // One text per layer, with the vertices of all its shapes run together. Coordinates are cut to
  // integers, so this suits windows with whole-number corners; a layer without shapes gives an
  // empty text.
  std::vector<std::string> list;
  for (int i = 0; i < port->GetLayerCount(kMDefaultLayers); ++i) {
    GDBLayer_t* layer = GDBGetLayer(port->GetLayerFile(i, kMDefaultLayers), port->GetLayerNumber(i, kMDefaultLayers));
    std::string text;
    // Asking for the shape after -1 yields the first one, and a negative id ends the loop.
    for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id)) {
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
      for (int k = 0; k < count; ++k) text += std::to_string(int(v[k].x)) + "," + std::to_string(int(v[k].y)) + " ";
    }
    list.push_back(text);
  }
  return list;
}

// Builds the text that Windows gives for one closed ring. The order of corners is part of the
// comparison: windows from rasters start at the top, as in (10, 25, 20, 22), those from vectors at
// the bottom, as in (1, 2, 5, 9).
std::string Rectangle(int x1, int y1, int x2, int y2) {
  auto p = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y) + " "; };
  return p(x1, y1) + p(x1, y2) + p(x2, y2) + p(x2, y1) + p(x1, y1);
}

// Fixture shared by several window functions. Unlike a fixture with one fixed module, it makes a
// module per call, with one input and one output port already connected, and leaves layers and
// parameter values to the test.
class Clipping : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGISProcessFunctions();
    IDBRegister();
    // Upper left corner (0, 30) with 1 m pixels, so a 40 x 30 file covers x 0 to 40 and y 30 down
    // to 0, and row r starts at y = 30 - r.
    Geosys2ProjInfo2(&georef, "METRE", 0, 30, 1, -1, 0, 0);
  }
  std::unique_ptr<MModule> Module(const char* function, const char* in, const char* inType, const char* out,
                                  std::vector<const char*> parameters) {
    // The module receives a raw pointer, so the definition is kept in the fixture, which outlives
    // the modules local to a test. The vector may grow freely, because it moves the owning
    // pointers and not the definitions.
    definitions.push_back(
        pftest::Batch(function, Key("Name", "String", function) + Tree("InputPorts", Port(in, inType)) +
                                    Tree("OutputPorts", Port(out, "Vector")) + pftest::Parameters(parameters)));
    auto module = std::make_unique<MModule>(1, definitions.back().get(), nullptr);
    module->GetNamedPort(in)->SetConnected(1);
    module->GetNamedPort(out)->SetConnected(1);
    return module;
  }
  // A 40 x 30 file with a bitmap whose pixels are set where the function
  // says, no-data 0, on the port.
  template <class F>
  void Bitmap(MPort* port, const std::string& name, F set) {
    const std::string path = dir.file(name);
    FILE* fp = IDBCreate(path.c_str(), 40, 30, 0, 0, 0, 0, "BAND");
    GDBProjectionIO(fp, 1, &georef);
    const int segment = GDBSegCreate(fp, "B", "", 101);
    {
      // The image lives in a block of its own, so it is destroyed, and done with the file, before
      // the layer goes to the port and the file is closed.
      RATProcessingImage bitmap(fp, segment, 1, RAT_BUFFER_LINES, -1, nullptr, "fixture");
      // Makes the zeros written below count as no-data, so a bitmap that is all zeros has no valid
      // pixel.
      bitmap.SetNoDataValue(0);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) bitmap.SetValue(x, y, set(x, y) ? 1 : 0);
    }
    // Appends to the port, so two calls give the function two bitmaps in that order.
    port->SetLayer(fp, segment, 101, port->GetLayerCount(kMDefaultLayers), kMDefaultLayers);
    IDBClose(fp);
  }
  int Run(const char* function, MModule* module) {
    return PFTExecute(FindProcessFunction(function, ""), module, nullptr);
  }
  pftest::Dispatching events;
  TempDir dir;
  ProjInfo_t georef{};
  std::vector<std::unique_ptr<MSBatchModule>> definitions;
};

}  // namespace

TEST_F(Clipping, BitmapPixelsBecomeAGeoreferencedWindow) {
  struct Case {
    const char* method;
    // One entry per bitmap, in port order. An empty entry means that the bitmap makes no window.
    // Rows 5 to 7 span y = 30 - 5 = 25 to 30 - 8 = 22, as a window ends at the far edge of its
    // last pixel. The pixel area case leaves its four limits unset; they act as 0, and the window
    // shrinks to the point (0, 30).
    std::vector<std::string> windows;
  } cases[] = {
      // Set pixels in columns 10-19, rows 5-7: (10, 5) to (20, 8).
      {"clip masked area", {Rectangle(10, 25, 20, 22), ""}},
      // The unset pixels reach every edge; the empty bitmap is all unset.
      {"Clip Unmasked Area", {Rectangle(0, 30, 40, 0), Rectangle(0, 30, 40, 0)}},
      {"use extents", {Rectangle(0, 30, 40, 0), Rectangle(0, 30, 40, 0)}},
      {"pixel area", {Rectangle(0, 30, 0, 30), Rectangle(0, 30, 0, 30)}},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // The directory is shared by all rounds, so the round's number goes into the file names.
    const std::string tag = std::to_string(run++);
    auto module = Module("CreateClippingAreaFromBitmapsPF", "BitmapsIn", "Bitmap", "ClippingAreasOut",
                         {"method", "MinX", "MinY", "MaxX", "MaxY"});
    module->GetNamedParameter("method")->SetValue(c.method);
    MPort* in = module->GetNamedPort("BitmapsIn");
    Bitmap(in, "a" + tag + ".zyq", [](int x, int y) { return x >= 10 && x <= 19 && y >= 5 && y <= 7; });
    Bitmap(in, "b" + tag + ".zyq", [](int, int) { return false; });
    // A bitmap without matching pixels is no failure: the run still returns 1 and goes on to make
    // the other window.
    ASSERT_EQ(Run("CreateClippingAreaFromBitmapsPF", module.get()), 1) << module->GetLog();
    // The empty entries are left out, because a bitmap without a window adds no layer to the port,
    // not even an empty one.
    std::vector<std::string> expected;
    for (const std::string& w : c.windows)
      if (!w.empty()) expected.push_back(w);
    EXPECT_EQ(Windows(module->GetNamedPort("ClippingAreasOut")), expected);
    // The bitmap without a target pixel says so and makes no window.
    EXPECT_EQ(std::string(module->GetLog()).find("no pixels") != std::string::npos, c.windows[1].empty())
        << module->GetLog();
  }
  // An unknown method, by contrast, fails the run, even though the bitmap itself is usable.
  auto module = Module("CreateClippingAreaFromBitmapsPF", "BitmapsIn", "Bitmap", "ClippingAreasOut", {"method"});
  module->GetNamedParameter("method")->SetValue("clip everything");
  Bitmap(module->GetNamedPort("BitmapsIn"), "a.zyq", [](int, int) { return true; });
  EXPECT_EQ(Run("CreateClippingAreaFromBitmapsPF", module.get()), 0);
  EXPECT_NE(std::string(module->GetLog()).find("Parameter 'method' contains a weird value."), std::string::npos);
}

TEST_F(Clipping, VectorBoundsPerLayerOrCombined) {
  const std::string path = dir.file("v.zyq");
  FILE* fp = IDBCreate(path.c_str(), 40, 30, 0, 0, 0, 0, "BAND");
  GDBProjectionIO(fp, 1, &georef);
  std::vector<int> segments;
  // The middle layer stays without shapes. The other two have the bounds (1, 2)-(5, 9) and (3,
  // 4)-(12, 6): their union is (1, 2)-(12, 9) and their intersection (3, 4)-(5, 6). The empty
  // layer must affect neither, and uncombined it gives no window.
  const std::vector<std::vector<GDBVertex>> shapes = {{{1, 2, 0}, {5, 9, 0}}, {}, {{3, 4, 0}, {12, 6, 0}}};
  for (size_t k = 0; k < shapes.size(); ++k) {
    GDBLayer_t* layer = GDBCreateLayer(fp, ("L" + std::to_string(k)).c_str(), "", nullptr);
    GDBSetProjectionInfo(layer, &georef);
    if (!shapes[k].empty()) {
      const int id = GDBCreateShape(layer, -1);
      GDBSetVertices(layer, id, static_cast<int>(shapes[k].size()), shapes[k].data());
    }
    // The numbers are kept because the layers are picked from the file again after it has been
    // closed and reopened.
    segments.push_back(layer->nSegment);
  }
  IDBClose(fp);
  struct Case {
    const char* method;
    std::vector<std::string> windows;
  } cases[] = {{"Do Not Combine", {Rectangle(1, 2, 5, 9), Rectangle(3, 4, 12, 6)}},
               {"union of inputs", {Rectangle(1, 2, 12, 9)}},
               {"", {Rectangle(1, 2, 12, 9)}},
               {"Intersection of Inputs", {Rectangle(3, 4, 5, 6)}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    auto module =
        Module("CreateClippingAreaFromVectorsPF", "VectorsIn", "Vector", "VectorsOut", {"SelectionQuery", "method"});
    module->GetNamedParameter("method")->SetValue(c.method);
    FILE* file = GDBOpen(path.c_str(), "r");
    for (size_t k = 0; k < segments.size(); ++k)
      module->GetNamedPort("VectorsIn")->SetLayer(file, segments[k], 116, static_cast<int>(k), kMDefaultLayers);
    GDBClose(file);
    ASSERT_EQ(Run("CreateClippingAreaFromVectorsPF", module.get()), 1) << module->GetLog();
    EXPECT_EQ(Windows(module->GetNamedPort("VectorsOut")), c.windows);
    const std::string log = module->GetLog();
    // The first and the last match are at the same place, so the warning appears once, for the one
    // empty layer. If it were missing, both searches would return npos and still agree, which is
    // why the next check is needed.
    EXPECT_EQ(log.find("Warning: Your query returned no results.\n"), log.rfind("Warning: Your query")) << log;
    EXPECT_NE(log.find("Warning: Your query returned no results.\n"), std::string::npos) << log;
  }
}

TEST_F(Clipping, PolygonWindowsNeedTheirInputs) {
  // Builds a module with two input ports that are both left unconnected; a test connects the one
  // it wants.
  auto Definition = [&] {
    definitions.push_back(
        pftest::Batch("CreateClippingAreaFromPolygonsPF",
                      Key("Name", "String", "CLIPPOLY") +
                          Tree("InputPorts", Port("VectorPolygonsIn", "Vector") + Port("RasterPolygonsIn")) +
                          Tree("OutputPorts", Port("VectorsOut", "Vector")) + pftest::Parameters({"SelectionQuery"})));
    auto module = std::make_unique<MModule>(1, definitions.back().get(), nullptr);
    module->GetNamedPort("VectorsOut")->SetConnected(1);
    return module;
  };
  // With neither input connected the run must stop with a message.
  auto none = Definition();
  EXPECT_EQ(Run("CreateClippingAreaFromPolygonsPF", none.get()), 0);
  EXPECT_NE(std::string(none->GetLog()).find("No input pipes connected.\n"), std::string::npos) << none->GetLog();
  // A plain vector layer has no topology to take the areas from.
  const std::string path = dir.file("plain.zyq");
  FILE* fp = IDBCreate(path.c_str(), 40, 30, 0, 0, 0, 0, "BAND");
  GDBLayer_t* layer = GDBCreateLayer(fp, "P", "", nullptr);
  // A closed triangle that looks like a polygon but is stored as a plain shape, so there are no
  // arc, node or area layers to go with it.
  const GDBVertex ring[4] = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 0, 0}};
  GDBSetVertices(layer, GDBCreateShape(layer, -1), 4, ring);
  const int segment = layer->nSegment;
  IDBClose(fp);
  auto plain = Definition();
  fp = GDBOpen(path.c_str(), "r");
  plain->GetNamedPort("VectorPolygonsIn")->SetLayer(fp, segment, 116, 0, kMDefaultLayers);
  GDBClose(fp);
  plain->GetNamedPort("VectorPolygonsIn")->SetConnected(1);
  EXPECT_EQ(Run("CreateClippingAreaFromPolygonsPF", plain.get()), 0);
  EXPECT_NE(std::string(plain->GetLog()).find("it was not possible to locate all layers"), std::string::npos)
      << plain->GetLog();
  // The refused run must leave no partial result on its output port.
  EXPECT_EQ(plain->GetNamedPort("VectorsOut")->GetLayerCount(kMDefaultLayers), 0);
}

TEST_F(Clipping, WindowOperationsOverlapRules) {
  ClippingWindow a, b, out;
  a.projection = b.projection = georef;
  a.x1 = 0, a.y1 = 0, a.x2 = 10, a.y2 = 10;
  b.x1 = 5, b.y1 = -5, b.x2 = 20, b.y2 = 7;
  // The larger of the lower limits and the smaller of the upper ones: x from 5 to 10, y from 0 to
  // 7. The union below takes the opposite choice and gives x 0 to 20, y -5 to 10.
  ASSERT_EQ(IntersectClippingWindows(a, b, &out), 1);
  EXPECT_EQ(std::vector<double>({out.x1, out.y1, out.x2, out.y2}), std::vector<double>({5, 0, 10, 7}));
  ASSERT_EQ(UnionClippingWindows(a, b, &out), 1);
  EXPECT_EQ(std::vector<double>({out.x1, out.y1, out.x2, out.y2}), std::vector<double>({0, -5, 20, 10}));
  // Now b starts at x = 11, past a's right edge at 10. The y ranges still overlap, so a gap in one
  // direction is enough for a result of 0.
  b.x1 = 11, b.x2 = 12;
  EXPECT_EQ(IntersectClippingWindows(a, b, &out), 0);

  // Two overlapping north-up images: 40 x 30 from (0, 30) and 20 x 20 from
  // (30, 25) have (30, 5) to (40, 25) in common.
  ProjInfo_t second{};
  Geosys2ProjInfo2(&second, "METRE", 30, 25, 1, -1, 0, 0);
  const std::string first = dir.file("i1.zyq"), other = dir.file("i2.zyq");
  pftest::WriteRaster(first, 40, 30, 1, 1, [](int, int, int) { return 1.0f; });
  pftest::WriteRaster(other, 20, 20, 1, 1, [](int, int, int) { return 1.0f; });
  for (auto [path, info] : {std::pair{first, georef}, std::pair{other, second}}) {
    FILE* fp = GDBOpen(path.c_str(), "r+");
    // Gives each file its own position; without this the two images would not overlap in the way
    // the expected numbers assume.
    GDBProjectionIO(fp, 1, &info);
    GDBClose(fp);
  }
  auto module = Module("CreateClippingAreaFromImagesPF", "ImagesIn", "Raster", "ClippingAreasOut", {"UseExtents"});
  MPort* images = module->GetNamedPort("ImagesIn");
  for (const std::string& path : {first, other}) {
    FILE* fp = GDBOpen(path.c_str(), "r");
    images->SetLayer(fp, 1, 2, images->GetLayerCount(kMDefaultLayers), kMDefaultLayers);
    GDBClose(fp);
  }
  ClippingWindow common;
  // Called directly on the port, before the run. It reduces all layers to their common area,
  // whereas the function below makes one window per image.
  ASSERT_EQ(PortExtentWindow(&common, images), 1);
  EXPECT_EQ(std::vector<double>({common.x1, common.y1, common.x2, common.y2}), std::vector<double>({30, 5, 40, 25}));
  // The images' own windows, one per layer.
  ASSERT_EQ(Run("CreateClippingAreaFromImagesPF", module.get()), 1) << module->GetLog();
  EXPECT_EQ(Windows(module->GetNamedPort("ClippingAreasOut")),
            (std::vector<std::string>{Rectangle(0, 30, 40, 0), Rectangle(30, 25, 50, 5)}));
}

}  // namespace pf_clipwin_test
