#include "base/render/renderers/viewlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/omxrst/pixmap.h"
#include "base/render/renderers/rendercache.h"
#include "base/render/tyrnevents.h"
#include "base/render/tyrntask.h"
#include "base/render/tyrntileregion.h"
#include "view_testutil.h"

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
    XOMRect all(0, 0, static_cast<int>(layer->GetXSize()), static_cast<int>(layer->GetYSize()));
    unsigned char *r = nullptr, *g = nullptr, *b = nullptr;
    layer->GetRenderedBuffers(&all, &r, &g, &b);
    for (unsigned char* p : {r, g, b}) std::free(p);
  }
  static int ValidTiles(TYRNTileLayer* layer) {
    int n = 0;
    for (int r = 0; r < layer->GetNumRows(); ++r)
      for (int c = 0; c < layer->GetNumCols(); ++c) {
        TYRNTile* t = layer->GetAllocTileRef2(c, r);
        n += t && t->IsValid();
      }
    return n;
  }
};

TEST_F(ViewLayerTest, RequestsAreClippedToTheRasterAndAnsweredWithItsPixels) {
  TestViewLayer* layer = Find(Map(), 100, 100);
  EXPECT_STREQ(layer->GetNameRef(), "TYRN Abstract Map-VL-100-100");
  EXPECT_EQ(layer->GetRedLayer()->GetTileXSize(), 127);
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
    unsigned char *r = nullptr, *g = &pixmap.redTable[0], *b = &pixmap.redTable[0];
    layer->GetRenderedBuffers(&rect, &r, &g, &b);
    EXPECT_EQ(tiletest::RectText(rect), "0,10,20,20");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(b, nullptr);
    unsigned char *pr = nullptr, *pg = nullptr, *pb = nullptr;
    ASSERT_EQ(PMHUnpackPixmap(&pixmap, r, 20, 20, &pr, &pg, &pb), 1);
    int wrong = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) wrong += pg[y * 20 + x] != Pattern(1, x, 10 + y);
    EXPECT_EQ(wrong, 0);
    for (unsigned char* p : {r, pr, pg, pb}) std::free(p);

    // A fetch of the packed layer's first tile row renders the image rows
    // it holds.
    PatternRenderer* pattern = layer->Pattern();
    pattern->rects.clear();
    XOMRect first(0, 0, 1, 1);
    TYRNTileRegion* row0 = layer->GetPackedLayer()->GetTileRegion(&first, 1, nullptr, 0, 1);
    pattern->rects.clear();
    auto* fetch = new JDataFetchEvent(nullptr);
    fetch->region = row0;
    layer->GetPackedLayer()->SendEvent(fetch);
    row0->DestroyNow();
    ASSERT_EQ(pattern->rects.size(), 1u);
    EXPECT_EQ(tiletest::RectText(pattern->rects[0]), "0," + std::to_string(c.fetchedY) + ",127,127");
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
  ASSERT_EQ(events.Count(JViewLayerModifiedEvent::Code), 1);
  EXPECT_EQ(tiletest::RectText(events.rects.back()), "0,0,300,200");
}

TEST_F(ViewLayerTest, QueuedRequestIsAnsweredUnlessCancelled) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "plain");
    TestViewLayer* layer = Find(Map(), 300, 200);
    layer->CreateRenderingChain();
    TYRNTileRegion* region = layer->GetRedLayer()->GetTileRegion(nullptr, 0, nullptr, 0, 1);
    tiletest::Codes ready(region);
    TYRNTask* task = new TYRNTask(nullptr, "Draw");
    owned.push_back(task);
    task->InstallAsCurrent();
    if (cancel) TYRNTaskCancel();
    Drain(EvNormal);
    task->Uninstall();
    EXPECT_EQ(ready.Count(JRequestReadyEvent::Code), cancel ? 0 : 1);
    EXPECT_EQ(layer->Pattern()->rects.size(), 1u);
    region->DestroyNow();
  }
}

TEST_F(ViewLayerTest, UncachedRendererBehindACachedOneInvalidatesTheOutputOnce) {
  TestMap* map = Map();
  PatternRenderer* cached = nullptr;
  PatternRenderer* uncached = nullptr;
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
  cached->InvalidateCache(&corner, 0);
  EXPECT_EQ(ValidTiles(layer->GetRedLayer()), 5) << "the uncached link invalidated the view layer's output";
  EXPECT_EQ(cached->IsCacheValid(&corner), 0);
}

}  // namespace
