/*
 * Checks three renderers that turn tile layers into red, green and blue output: first their ports,
 * then the pixels they draw, then how an RGB renderer shares work between warpers. The pixel tests
 * fill inputs from small patterns through tile owners, render into three prefilled outputs and
 * read single pixels back. The warper tests build a longer path, in which a file channel feeds a
 * warper, the warper fills an output layer, and that layer is connected to a renderer port. Data
 * is pulled along this path: asking an output layer for a tile runs the warper behind it.
 */
#include "base/render/renderers/layerrenderers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../objects/tile_testutil.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/tyrnwarper.h"
#include "warp_testutil.h"

namespace layerrenderers_test {

namespace {

using tiletest::Owner;

// Ports are compared by position, so their order matters as much as their names; the pseudo-colour
// and bitmap test below sets its inputs by port index and relies on that order.
TEST(LayerRenderers, PortsAndClasses) {
  struct Port {
    const char* name;
    // Layers a port needs and accepts: 1, 1 is a required input and 0, 1 an optional one, while
    // the VDS ports report -1 for both.
    int minimum, maximum;
    const char* layerClass;
  };
  struct Case {
    TYRNObject* (*create)(TYRNObject*, const char*, PTNSubTree*);
    const char* className;
    std::vector<Port> ports;
  } cases[] = {
      {CreateTYRNRGBRenderer,
       "TYRNRGBRenderer",
       {{"RedImage", 1, 1, "TYRNTileLayer"},
        {"GreenImage", 1, 1, "TYRNTileLayer"},
        {"BlueImage", 1, 1, "TYRNTileLayer"},
        {"RedLUT", 0, 1, "TYRNLUT"},
        {"GreenLUT", 0, 1, "TYRNLUT"},
        {"BlueLUT", 0, 1, "TYRNLUT"},
        {"AOI", 0, 1, "TYRNTileLayer"},
        {"VDS", -1, -1, "VDS"},
        {"PixelOperator", 0, 1, "TYRNPixelOperator"}}},
      {CreateTYRNPCTRenderer,
       "TYRNPCTRenderer",
       {{"PCTImage", 1, 1, "TYRNTileLayer"},
        {"PCT", 0, 1, "TYRNPCT"},
        {"AOI", 0, 1, "TYRNTileLayer"},
        {"VDS", -1, -1, "VDS"},
        {"PixelOperator", 0, 1, "TYRNPixelOperator"}}},
      {CreateTYRNBitmapRenderer,
       "TYRNBitmapRenderer",
       {{"BitmapImage", 1, 1, "TYRNTileLayer"},
        {"BitmapColor", 0, 1, "TYRNColor"},
        {"AOI", 0, 1, "TYRNTileLayer"},
        {"VDS", -1, -1, "VDS"},
        {"PixelOperator", 0, 1, "TYRNPixelOperator"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    auto* r = static_cast<TYRNRenderer*>(c.create(nullptr, "R", nullptr));
    EXPECT_STREQ(r->GetClassName(), c.className);
    EXPECT_TRUE(r->IsA("TYRNRenderer"));
    // The registry must return the very function called above, so creating by class name and
    // creating directly give the same class.
    EXPECT_EQ(GetTYRNRegistry()->GetCreateFunc(c.className), c.create);
    ASSERT_EQ(r->GetPortCount(), static_cast<int>(c.ports.size()));
    for (size_t i = 0; i < c.ports.size(); ++i) {
      TYRNRenderPort* p = r->GetPortInfoRef(static_cast<int>(i));
      ASSERT_NE(p, nullptr);
      EXPECT_STREQ(p->GetNameRef(), c.ports[i].name);
      EXPECT_EQ(p->GetMinLayers(), c.ports[i].minimum) << c.ports[i].name;
      EXPECT_EQ(p->GetMaxLayers(), c.ports[i].maximum) << c.ports[i].name;
      EXPECT_STREQ(p->GetLayerClass(), c.ports[i].layerClass);
      EXPECT_EQ(p->GetParent(), r);
    }
    EXPECT_EQ(r->TestRenderPorts(), 0) << "the image ports need a layer";
    r->DestroyNow();
  }
}

class LayerRendererTest : public tiletest::TileTest {
 protected:
  void SetUp() override {
    TileTest::SetUp();
    for (auto*& o : out) {
      o = MakeLayer(254, 127, 1, 127, 3, 0, "Out");
      // A recognisable byte in every output pixel shows afterwards which ones a render left alone.
      o->InitializeTile(1, kFill);
    }
  }
  // An input of two tiles filled by an owner from the pattern.
  TYRNTileLayer* Input(int type, std::function<double(int, int)> pattern) {
    // The owner supplies the tile contents when a tile is asked for, so the fixture keeps it alive
    // in owners beyond this call.
    TYRNTileLayer* in = MakeLayer(254, 127, type, 127, 3, 0, "In");
    owners.push_back(std::make_unique<Owner>(in));
    owners.back()->pattern = std::move(pattern);
    return in;
  }
  template <class T>
  T* Own(T* object) {
    owned.push_back(object);
    return object;
  }
  void Render(TYRNRenderer* r) {
    XOMRect all(0, 0, 254, 127);
    r->RenderImageLayer(out[0], out[1], out[2], &all, nullptr, nullptr);
  }
  // Reads one pixel of the three outputs from tiles already allocated. Only tile row 0 is read, so
  // y must stay below 127; x = 130 means tile 1, column 3.
  std::vector<int> At(int x, int y) {
    std::vector<int> v;
    for (TYRNTileLayer* o : out) v.push_back(o->GetAllocTileRef2(x / 127, 0)->GetDataRef()[y * 127 + x % 127]);
    return v;
  }

  static constexpr unsigned char kFill = 0xEE;
  TYRNTileLayer* out[3];
  std::vector<std::unique_ptr<Owner>> owners;
};

TEST_F(LayerRendererTest, RGBDrawsItsInputsAndKeepsTheOutputWhereAllThreeMasksAreClear) {
  TYRNTileLayer* in[3];
  for (int c = 0; c < 3; ++c) in[c] = Input(1, [c](int x, int y) { return (x + y + 40 * c) % 200; });
  auto* r = Own(new TYRNRGBRenderer(nullptr, "RGB"));
  r->SetRedData(in[0]);
  r->SetGreenData(in[1]);
  r->SetBlueData(in[2]);
  EXPECT_EQ(r->GetGreenDataRef(), in[1]);
  // Column 1 of every input has data, but no valid pixel.
  for (TYRNTileLayer* layer : in) {
    // Fetching comes before clearing: the owner fills the tile here, so the render later meets a
    // filled tile with an empty mask.
    TYRNTile* t = layer->GetTileRef(1, 0, 0);
    t->GetMaskRef()->ClearAll();
  }
  Render(r);
  // x + y is 11, plus 40 for each further channel; no sum reaches 200, so the modulo changes
  // nothing.
  EXPECT_EQ(At(5, 6), (std::vector<int>{11, 51, 91}));
  EXPECT_EQ(At(130, 6), (std::vector<int>{kFill, kFill, kFill}));
  for (TYRNTileLayer* layer : in)
    for (int col = 0; col < 2; ++col) EXPECT_EQ(layer->GetAllocTileRef2(col, 0)->GetLockCount(), 0);
}

TEST_F(LayerRendererTest, PseudoColourAndBitmapRenderersDrawTheirOneInput) {
  TYRNTileLayer* values = Input(1, [](int x, int) { return x % 2; });
  auto* pct = Own(new TYRNPCT(nullptr, "Table"));
  TYRNPCTEntry entries[2] = {};
  // The boundaries 0 and 1 equal the two input values, so x = 130 takes the first entry and x =
  // 131 the second.
  entries[0].dfBoundary = 0, entries[0].red = 10, entries[0].green = 20, entries[0].blue = 30,
  entries[0].visibility = 1;
  entries[1].dfBoundary = 1, entries[1].red = 40, entries[1].green = 50, entries[1].blue = 60,
  entries[1].visibility = 1;
  pct->SetEntries(2, entries);
  auto* p = Own(new TYRNPCTRenderer(nullptr, "PCT"));
  p->GetPortInfoRef(0)->SetLayer(values, 0);
  p->GetPortInfoRef(1)->SetLayer(pct, 0);
  Render(p);
  EXPECT_EQ(At(130, 3), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(At(131, 3), (std::vector<int>{40, 50, 60}));

  // Bits set on odd rows; the bitmap renderer paints them red over the
  // pseudo-colour output.
  TYRNTileLayer* bits = Input(10, [](int, int y) { return y % 2; });
  auto* b = Own(new TYRNBitmapRenderer(nullptr, "Bits"));
  b->GetPortInfoRef(0)->SetLayer(bits, 0);
  // Invalidated so that the outputs start again from kFill: row 2, whose bits are clear, then
  // reads kFill and not the earlier table colours.
  for (TYRNTileLayer* o : out) o->Invalidate(nullptr);
  Render(b);
  EXPECT_EQ(At(3, 1), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(At(3, 2), (std::vector<int>{kFill, kFill, kFill}));
  EXPECT_EQ(bits->GetAllocTileRef2(0, 0)->GetLockCount(), 0);
}

// Three channels of one file, each read through a warper of its own into
// an output of the same geometry, as a view's chain has them.
class RGBWarpTest : public warptest::DisplayTest {
 protected:
  void Open3(bool tiled, int tile = 127) {
    fp = Open(300, 200, {1, 1, 1});
    if (tiled) rastertest::ImageOf(fp)->tileWidth = rastertest::ImageOf(fp)->tileHeight = 64;
    // Sources and outputs share one placement, so output pixel (10, 20) corresponds to source
    // pixel (10, 20) and values can be compared directly.
    TYRNGeoref* g = warptest::NewGeoref(300, 200, warptest::kOutput);
    for (int c = 0; c < 3; ++c) {
      Layer(fp, c + 1)->GetTileLayerRef()->SetGeoref(g);
      warpers[c] = new TYRNRasterWarper(root, "Warper");
      warpers[c]->SetSourceData(Layer(fp, c + 1));
      outs[c] = new TYRNTileLayer(warpers[c], "WarperOutputTileLayer", g, 1, 3, 0, tile, tile);
      warpers[c]->SetOutputData(outs[c]);
    }
    g->DestroyNow();
  }
  template <class R = TYRNRGBRenderer>
  R* Renderer(TYRNTileLayer* r, TYRNTileLayer* g, TYRNTileLayer* b) {
    auto* renderer = new R(root, "RGB");
    renderer->SetRedData(r);
    renderer->SetGreenData(g);
    renderer->SetBlueData(b);
    return renderer;
  }
  // Inspects tile (0, 0) as it stands. GetTileRef would fetch it and hide whether another warper
  // had already filled it.
  static bool Valid(TYRNTileLayer* layer) {
    TYRNTile* t = layer->GetAllocTileRef2(0, 0);
    return t && t->IsValid();
  }

  FILE* fp = nullptr;
  TYRNRasterWarper* warpers[3] = {};
  TYRNTileLayer* outs[3] = {};
};

TEST_F(RGBWarpTest, OptimizeInputsLetsTheRedWarperFillAllThreeUnlessOneLayerIsInAllPorts) {
  struct Case {
    bool same;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.same ? "same layer" : "three layers");
    Open3(false);
    // The returned renderer is not needed here; connecting its three inputs is what links the
    // warpers.
    if (c.same)
      Renderer(outs[0], outs[0], outs[0]);
    else
      Renderer(outs[0], outs[1], outs[2]);
    // One request for the red tile only, so a valid green or blue tile can only be a by-product of
    // the red warper's pass.
    outs[0]->GetTileRef(0, 0, 0);
    EXPECT_EQ(Valid(outs[1]), !c.same);
    EXPECT_EQ(Valid(outs[2]), !c.same);
    if (!c.same) {
      // The green tile came from the green channel.
      EXPECT_EQ(outs[1]->GetValue(10, 20, nullptr), rastertest::ImageOf(fp)->At(2, 10, 20));
    }
  }
}

TEST_F(RGBWarpTest, PrefetchOnlyOverWarpersOfUntiledSources) {
  // Makes the prefetch method callable from the test and inherits the constructors that Renderer
  // needs.
  struct Probe : TYRNRGBRenderer {
    using TYRNRGBRenderer::PrefetchRenderingTiles;
    using TYRNRGBRenderer::TYRNRGBRenderer;
  };
  for (bool tiled : {true, false}) {
    SCOPED_TRACE(tiled ? "tiled" : "untiled");
    // Tiles small enough for regions that report progress.
    Open3(tiled, 64);
    auto* r = Renderer<Probe>(outs[0], outs[1], outs[2]);
    // Distinct sources: warpers that fill their own channel.
    for (TYRNRasterWarper* w : warpers) w->ResetAdditionalLayerList();
    std::vector<std::pair<double, double>> ranges;
    // Captures nothing, so it can be passed as a plain callback; the vector travels as user data
    // instead.
    auto record = [](XOMEvent* e) {
      auto* p = static_cast<JProgressEvent*>(e);
      static_cast<std::vector<std::pair<double, double>>*>(e->GetUserData())
          ->push_back({p->GetStartPercent(), p->GetEndPercent()});
    };
    GetTYRNProgressMonitor()->AddCallback(JTileRegionFetchProgressEvent::Code, record, EvImmediate, nullptr, &ranges);
    XOMRect tiles(0, 0, 3, 3);
    XOMArray* regions = r->PrefetchRenderingTiles(&tiles);
    // Must go before the iteration ends, because the callback holds a pointer to the local ranges.
    GetTYRNProgressMonitor()->RemoveCallback(JTileRegionFetchProgressEvent::Code, record, EvAny, nullptr, &ranges);
    if (tiled) {
      EXPECT_EQ(regions, nullptr);
    } else {
      ASSERT_NE(regions, nullptr);
      EXPECT_EQ(regions->GetMaxIndex(), 3);
      for (int i = 0; i < 3; ++i) {
        auto* region = static_cast<TYRNTileRegion*>((*regions)[i]);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->GetTileLayerRef(), outs[i]);
        // The caller owns the result: each region is destroyed first, then the array that held
        // them.
        region->DestroyNow();
      }
      delete regions;
      ASSERT_FALSE(ranges.empty());
      // A region may report the same range repeatedly, so neighbouring repeats are merged.
      // Interleaved regions would leave more than three entries and fail the comparison.
      std::vector<std::pair<double, double>> distinct;
      for (const auto& range : ranges)
        if (distinct.empty() || distinct.back() != range) distinct.push_back(range);
      EXPECT_EQ(distinct, (std::vector<std::pair<double, double>>{{0.0, 0.33}, {0.33, 0.66}, {0.66, 1.0}}));
    }
    // Tiled sources must not report any progress either, which shows that no region fetch ran
    // before the null result.
    EXPECT_EQ(ranges.empty(), tiled);
  }
}

}  // namespace

}  // namespace layerrenderers_test
