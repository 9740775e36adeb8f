/*
 * Checks how a view layer answers requests for rendered pixels, using a renderer that paints a
 * formula so that expected values can be computed. A request is clipped to the raster, the chain
 * of renderers fills the tiles, and the pixels come back as three planes or one packed buffer,
 * which the caller frees. Tiles stay valid between requests until a background change or an
 * invalidated cache drops them, and queued requests wait until the dispatcher is drained. In print
 * mode the chain sends images and lines to a recording device instead of returning pixels.
 */
#include "base/render/renderers/viewlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/pixmap.h"
#include "base/omxrst/vds.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/layerrenderers.h"
#include "base/render/renderers/rendercache.h"
#include "base/render/renderers/renderport.h"
#include "recdevice.h"
#include "view_testutil.h"

namespace viewlayer_test {

namespace {

using namespace viewtest;

class ViewLayerTest : public tiletest::TileTest {
 protected:
  TestMap* Map(double x = 100, double y = 100) {
    auto* map = new TestMap(x, y);
    owned.push_back(map);
    return map;
  }
  static TestViewLayer* Find(TestMap* map, double x, double y) {
    return static_cast<TestViewLayer*>(map->FindViewLayer(nullptr, nullptr, x, y));
  }
  // Renders the whole raster.
  static void RenderAll(TYRNViewLayer* layer) {
    // The buffers are thrown away; what counts is that the tiles are valid afterwards.
    XOMRect all(0, 0, static_cast<int>(layer->GetXSize()), static_cast<int>(layer->GetYSize()));
    unsigned char *r = nullptr, *g = nullptr, *b = nullptr;
    layer->GetRenderedBuffers(&all, &r, &g, &b);
    for (unsigned char* p : {r, g, b}) std::free(p);
  }
  static int ValidTiles(TYRNTileLayer* layer) {
    int n = 0;
    for (int r = 0; r < layer->GetNumRows(); ++r)
      for (int c = 0; c < layer->GetNumCols(); ++c) {
        // A null tile counts as not valid, so a layer whose tiles were never allocated gives 0.
        TYRNTile* t = layer->GetAllocTileRef2(c, r);
        n += t && t->IsValid();
      }
    return n;
  }
};

TEST_F(ViewLayerTest, RequestsAreClippedToTheRasterAndAnsweredWithItsPixels) {
  TestViewLayer* layer = Find(Map(), 100, 100);
  EXPECT_STREQ(layer->GetNameRef(), "TYRN Abstract Map-VL-100-100");
  // The map passes a tile size of 0, which leads to tiles of 127. A raster of 300 by 200 therefore
  // has 3 by 2 tiles, the 6 counted in later tests.
  EXPECT_EQ(layer->GetRedLayer()->GetTileXSize(), 127);
  // The far edge stays where it was when the start is cut: -10 + 50 = 40, so the width is 40. A
  // request starting at the raster's end keeps its height of 5 but has width 0 and gets no
  // buffers.
  struct Case {
    XOMRect asked, clipped;
    bool buffers;
  } cases[] = {
      {XOMRect(-10, -10, 50, 50), XOMRect(0, 0, 40, 40), true},
      {XOMRect(90, 60, 30, 50), XOMRect(90, 60, 10, 40), true},
      {XOMRect(100, 0, 5, 5), XOMRect(100, 0, 0, 5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tiletest::RectText(c.asked));
    XOMRect rect = c.asked;
    unsigned char *r = nullptr, *g = nullptr, *b = nullptr;
    layer->GetRenderedBuffers(&rect, &r, &g, &b);
    EXPECT_EQ(tiletest::RectText(rect), tiletest::RectText(c.clipped));
    ASSERT_EQ(r != nullptr, c.buffers);
    if (!c.buffers) continue;
    unsigned char* planes[3] = {r, g, b};
    // Rows in the planes are as long as the clipped width, not the asked one. Mismatches are
    // summed, so a failure gives one number instead of thousands of messages.
    int wrong = 0;
    for (int ch = 0; ch < 3; ++ch)
      for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x)
          wrong += planes[ch][y * rect.width + x] != Pattern(ch, rect.x + x, rect.y + y);
    EXPECT_EQ(wrong, 0);
    for (unsigned char* p : planes) std::free(p);
  }
  EXPECT_EQ(layer->chains, 1) << "the chain is built once, on the first request";
}

TEST_F(ViewLayerTest, PackedLayerAnswersWithOneBufferInTheDisplaysRowOrder) {
  // A height of 300 needs 3 rows of 127-pixel tiles. Bottom-up, the packed layer is padded to
  // whole tiles, 3 * 127 = 381, and its first tile row holds the image's last, which starts at
  // 254. Top-down, it keeps 300 rows and starts at 0.
  struct Case {
    int topDown;
    int packedRows;
    int fetchedY;  // the rows a fetch of packed tile row 0 renders
  } cases[] = {{0, 381, 254}, {1, 300, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topDown ? "top-down" : "bottom-up");
    PMHPreferPixmap pixmap{};
    pixmap.bytesPerPixel = 3;
    pixmap.rowAlignment = 4;
    pixmap.redShift = 16;
    pixmap.greenShift = 8;
    pixmap.rowsTopDown = c.topDown;
    TestMap* map = Map(200, 300);
    map->pixmap = &pixmap;
    TestViewLayer* layer = Find(map, 200, 300);
    ASSERT_NE(layer->GetPackedLayer(), nullptr);
    EXPECT_EQ(layer->IsPackedAvailable(), 1);
    EXPECT_EQ(layer->GetPackedLayer()->GetYSize(), c.packedRows);
    EXPECT_EQ(layer->GetPackedLayer()->GetTileXSize(), 3 * 127);

    XOMRect rect(-5, 10, 25, 20);
    // g and b start out non-null so that the test can see the call reset them: a packed answer
    // uses r alone.
    unsigned char *r = nullptr, *g = &pixmap.redTable[0], *b = &pixmap.redTable[0];
    layer->GetRenderedBuffers(&rect, &r, &g, &b);
    EXPECT_EQ(tiletest::RectText(rect), "0,10,20,20");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(b, nullptr);
    unsigned char *pr = nullptr, *pg = nullptr, *pb = nullptr;
    // Unpacking undoes the display's row order, so row y of the planes is image row 10 + y in both
    // cases.
    ASSERT_EQ(PMHUnpackPixmap(&pixmap, r, 20, 20, &pr, &pg, &pb), 1);
    int wrong = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) wrong += pg[y * 20 + x] != Pattern(1, x, 10 + y);
    EXPECT_EQ(wrong, 0);
    for (unsigned char* p : {r, pr, pg, pb}) std::free(p);
    // Asked again, the packed tiles answer without a render.
    const size_t renders = layer->Pattern()->rects.size();
    // The first call replaced the rectangle with the clipped one, so it is set again.
    rect = XOMRect(-5, 10, 25, 20);
    layer->GetRenderedBuffers(&rect, &r, nullptr, nullptr);
    std::free(r);
    EXPECT_EQ(layer->Pattern()->rects.size(), renders);

    // A fetch of the packed layer's first tile row renders the image rows
    // it holds.
    PatternRenderer* pattern = layer->Pattern();
    pattern->rects.clear();
    XOMRect first(0, 0, 1, 1);
    TYRNTileRegion* row0 = layer->GetPackedLayer()->GetTileRegion(&first, 1, nullptr, 0, 1);
    // Getting the region may already have rendered; clearing again leaves just what the fetch
    // event causes.
    pattern->rects.clear();
    auto* fetch = new JDataFetchEvent(nullptr);
    fetch->region = row0;
    layer->GetPackedLayer()->SendEvent(fetch);
    row0->DestroyNow();
    ASSERT_EQ(pattern->rects.size(), 1u);
    EXPECT_EQ(tiletest::RectText(pattern->rects[0]), "0," + std::to_string(c.fetchedY) + ",127,127");
    // The layers were given a pointer to `pixmap`, which ends with this pass of the loop, so they
    // have to go first.
    map->DestroyViewLayers();
  }
}

TEST_F(ViewLayerTest, BackgroundChangeInvalidatesEveryTileAndAnnouncesTheRaster) {
  TestViewLayer* layer = Find(Map(), 300, 200);
  RenderAll(layer);
  EXPECT_EQ(ValidTiles(layer->GetBlueLayer()), 6);
  tiletest::Codes events(layer);
  layer->SetBackgroundRGB(255, 255, 255);
  for (TYRNTileLayer* l : {layer->GetRedLayer(), layer->GetGreenLayer(), layer->GetBlueLayer()}) {
    EXPECT_EQ(ValidTiles(l), 0);
    EXPECT_EQ(l->GetInitializeTileValue(), 255);
  }
  // Three tile layers are invalidated, yet listeners get a single event that spans the whole
  // raster.
  ASSERT_EQ(events.Count(JViewLayerModifiedEvent::Code), 1);
  EXPECT_EQ(tiletest::RectText(events.rects.back()), "0,0,300,200");
}

TEST_F(ViewLayerTest, QueuedRequestIsAnsweredUnlessCancelled) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "plain");
    TestViewLayer* layer = Find(Map(), 300, 200);
    layer->CreateRenderingChain();
    // With 0 as the second argument the request stays queued until Drain, by which time the task
    // may be cancelled.
    TYRNTileRegion* region = layer->GetRedLayer()->GetTileRegion(nullptr, 0, nullptr, 0, 1);
    tiletest::Codes ready(region);
    TYRNTask* task = new TYRNTask(nullptr, "Draw");
    owned.push_back(task);
    task->InstallAsCurrent();
    if (cancel) TYRNTaskCancel();
    Drain(EvNormal);
    task->Uninstall();
    EXPECT_EQ(ready.Count(JRequestReadyEvent::Code), cancel ? 0 : 1);
    // Cancelling does not keep the renderer from being called: it runs once in both passes, and
    // what is missing is the ready event.
    EXPECT_EQ(layer->Pattern()->rects.size(), 1u);
    region->DestroyNow();
  }
}

TEST_F(ViewLayerTest, UncachedRendererBehindACachedOneInvalidatesTheOutputOnce) {
  TestMap* map = Map();
  PatternRenderer* cached = nullptr;
  PatternRenderer* uncached = nullptr;
  // The lambda runs during the first request, inside RenderAll, so both pointers are null until
  // then. The layer is given the head alone and reaches the second renderer through its link.
  map->make = [&](TestViewLayer* layer) {
    cached = new PatternRenderer(layer);
    cached->SetupCache(RCT_CACHE_AFTER);
    uncached = new PatternRenderer(layer);
    cached->SetRenderLink(uncached);
    layer->SetRenderingChain(cached);
  };
  TestViewLayer* layer = Find(map, 300, 200);
  RenderAll(layer);
  ASSERT_EQ(ValidTiles(layer->GetRedLayer()), 6);
  EXPECT_EQ(layer->GetTailRenderer(), uncached);
  XOMRect corner(0, 0, 10, 10);
  // The 10 by 10 corner lies within the first 127-pixel tile, so one of the six tiles becomes
  // invalid.
  cached->InvalidateCache(&corner, 0);
  EXPECT_EQ(ValidTiles(layer->GetRedLayer()), 5) << "the uncached link invalidated the view layer's output";
  EXPECT_EQ(cached->IsCacheValid(&corner), 0);
}

}  // namespace

namespace {

using namespace viewtest;

// An RGB renderer over a white image, then a bitmap renderer, printed on a
// recording device: the first as images, the second as runs of pixel
// centres, with rows flipped into paper coordinates 300 high.
TEST_F(ViewLayerTest, PrintingSendsImagesThenBitmapRuns) {
  recdevice::Opened device;
  TYRNTileLayer* white[3];
  std::vector<std::unique_ptr<tiletest::Owner>> owners;
  for (auto*& layer : white) {
    layer = MakeLayer(254, 254, 1, 127, 3, 0, "White");
    owners.push_back(std::make_unique<tiletest::Owner>(layer));
    owners.back()->pattern = [](int, int) { return 255; };
  }
  // A run of three pixels, a lone pixel in the second tile column (200 is past 127) and one in the
  // second tile row (130).
  const std::set<std::pair<int, int>> set = {{10, 3}, {11, 3}, {12, 3}, {200, 3}, {5, 130}};
  TYRNTileLayer* bits = MakeLayer(254, 254, 10, 127, 3, 0, "Bits");
  owners.push_back(std::make_unique<tiletest::Owner>(bits));
  owners.back()->pattern = [&](int x, int y) { return set.count({x, y}) ? 1 : 0; };

  TestMap* map = Map();
  TYRNRGBRenderer* rgb = nullptr;
  TYRNBitmapRenderer* bitmap = nullptr;
  map->make = [&](TestViewLayer* layer) {
    rgb = new TYRNRGBRenderer(layer, "RGB");
    rgb->SetRedData(white[0]);
    rgb->SetGreenData(white[1]);
    rgb->SetBlueData(white[2]);
    rgb->GetPortInfoRef("VDS")->SetVDS(device.vds);
    bitmap = new TYRNBitmapRenderer(layer, "Bits");
    bitmap->GetPortInfoRef(0)->SetLayer(bits, 0);
    rgb->SetRenderLink(bitmap);
    layer->SetRenderingChain(rgb);
  };
  // Created directly rather than through Find, because the last argument switches on print mode.
  auto* layer = static_cast<TestViewLayer*>(map->CreateViewLayer(nullptr, nullptr, 254, 254, 1));
  // The paper is 46 higher than the raster. Image height y lands at 300 - y, so the raster takes
  // up 46 to 300.
  const XOMTRect<double> paper(0, 0, 254, 300);
  layer->SetPrintPaperExtents(&paper);
  XOMRect all(0, 0, 254, 254);
  unsigned char *r = nullptr, *g = nullptr, *b = nullptr;
  layer->GetRenderedBuffers(&all, &r, &g, &b);
  EXPECT_EQ(r, nullptr) << "a print returns no pixels";

  std::vector<std::vector<double>> images, clips;
  std::vector<std::vector<std::pair<double, double>>> lines;
  for (const recdevice::Call& c : recdevice::Calls()) {
    if (c.slot == "PutImage") images.push_back(c.numbers);
    if (c.slot == "RectClip") clips.push_back(c.numbers);
    if (c.slot == "Line") {
      lines.emplace_back();
      for (const GDBVertex& v : c.vertices) lines.back().push_back({v.x, v.y});
    }
  }
  // The last four numbers are a tile's x range and y range on paper: the upper tile row spans 300
  // - 127 = 173 to 300, the lower one 46 to 173.
  const std::vector<std::vector<double>> wantImages = {{255, 127, 127, 0, 127, 173, 300},
                                                       {255, 127, 127, 127, 254, 173, 300},
                                                       {255, 127, 127, 0, 127, 46, 173},
                                                       {255, 127, 127, 127, 254, 46, 173}};
  EXPECT_EQ(images, wantImages);
  EXPECT_EQ(clips, (std::vector<std::vector<double>>(2, {0, 46, 254, 300})));
  // Pixel centres: column 10 gives 10.5, row 3 gives 300 - 3.5 = 296.5 and row 130 gives 169.5.
  // Neighbours in a row share one line; a lone pixel becomes a line of a single point.
  const std::vector<std::vector<std::pair<double, double>>> wantLines = {
      {{10.5, 296.5}, {11.5, 296.5}, {12.5, 296.5}}, {{200.5, 296.5}}, {{5.5, 169.5}}};
  EXPECT_EQ(lines, wantLines);
  EXPECT_EQ(device.vds->color.c.byte[0], 255);
  EXPECT_EQ(device.vds->color.c.byte[1], 0);
  for (TYRNRenderer* renderer : {static_cast<TYRNRenderer*>(rgb), static_cast<TYRNRenderer*>(bitmap)})
    EXPECT_EQ(renderer->GetTilesToValidateBag()->GetCount(), 0);
  EXPECT_EQ(layer->GetChildCount(nullptr, "TYRNTileLayer"), 3) << "the temporary layers are gone";

  // Under a printing view layer a renderer takes the printer path: the
  // touched tiles wait in its bag for the view layer to validate them.
  TYRNTileLayer* out = MakeLayer(254, 254);
  rgb->RenderImageLayer(out, out, out, &all, nullptr, nullptr);
  XOMBag* bag = rgb->GetTilesToValidateBag();
  EXPECT_GT(bag->GetCount(), 0);
  XOMIter it;
  // Each tile in the bag carries a lock that is released when the view layer validates it.
  // RenderImageLayer was called directly here, so the test lowers the counts itself, before
  // Empty() takes away the way to reach the tiles.
  for (XOMObject* o = it.Start(bag); o; o = it.Next()) static_cast<TYRNTile*>(o)->DecLockCount();
  bag->Empty();
}

}  // namespace

}  // namespace viewlayer_test
