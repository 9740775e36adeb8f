/*
 * Tests how the renderer of a map's graph objects turns object changes into view refreshes and
 * object state into pixels. The tests place coloured Patch objects in the fixture's map, open a
 * 200 x 100 view with View(), and read the logged refresh rectangles or the picture from Pixels().
 * Changes travel as events: AfterIdle() lets the renderer's idle pass run, and a RefreshLog
 * collects what reaches the view. A log has to be watching before the change is made and be
 * removed before it goes out of scope.
 */
#include "cv/display/graphobjectrenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/render/objects/tyrnevents.h"
#include "base/render/renderers/rendercache.h"
#include "base/render/renderers/renderport.h"
#include "cv/app/appevents.h"
#include "graphviewfixture.h"

namespace graphobjectrenderer_test {

namespace {

using graphviewtest::Patch;
using graphviewtest::RefreshLog;

class GraphObjectRendererTest : public graphviewtest::GraphView {
 protected:
  // The refreshes the view is sent once the changes' burst is over.
  std::vector<XOMRect> AfterIdle(RefreshLog* log) {
    Pump();
    TYRNGraphObjectRenderer::IdlePass(Renderer());
    Pump();
    // The log is not cleared here, so a second call also returns the rectangles of the first.
    return log->rects;
  }
};

void ExpectRect(const XOMRect& r, const XOMRect& want) {
  EXPECT_EQ(r.x, want.x);
  EXPECT_EQ(r.y, want.y);
  EXPECT_EQ(r.width, want.width);
  EXPECT_EQ(r.height, want.height);
}

TEST_F(GraphObjectRendererTest, ChangesInOneBurstGiveOneMergedRefresh) {
  // Map y grows upwards, view rows downwards: (10, 60, 20, 20) mm covers
  // view pixels (10, 20, 20, 20).
  struct Case {
    const char* what;
    // Each box is x, y, width and height in map units; all zeros stands for unknown extents.
    std::vector<std::vector<double>> boxes;
    XOMRect refreshed;
    XOMRect lastInvalidated;
  } cases[] = {
      {"overlapping: one rectangle", {{10, 60, 20, 20}, {25, 70, 20, 20}}, {10, 10, 35, 30}, {10, 10, 35, 30}},
      // Far apart: each is invalidated by itself, the refresh covers both.
      {"far apart: two", {{10, 60, 20, 20}, {150, 10, 20, 20}}, {10, 20, 160, 70}, {150, 70, 20, 20}},
      {"unknown extents: everything", {{10, 60, 20, 20}, {0, 0, 0, 0}}, {0, 0, 200, 100}, {0, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Patch*> patches;
    for (const auto& b : c.boxes) patches.push_back(new Patch(map, "Patch", b[0], b[1], b[2], b[3], 0xFF0000));
    View();
    TYRNRenderer* renderer = Renderer();
    ASSERT_NE(renderer, nullptr);
    RefreshLog log;
    log.Watch(view, JPartialViewRefreshEvent::Code);
    // All events go out before the idle pass runs; a pass between them would split the burst into
    // several refreshes.
    for (Patch* p : patches) p->SendEvent(new JGOModifiedEvent(p));
    const std::vector<XOMRect> sent = AfterIdle(&log);
    ASSERT_EQ(sent.size(), 1u);
    ExpectRect(sent[0], c.refreshed);
    ASSERT_NE(renderer->GetCacheRef()->GetRegion1(), nullptr);
    ExpectRect(*renderer->GetCacheRef()->GetRegion1(), c.lastInvalidated);
    // The log lives for one case only, so its callback has to go while both it and the view still
    // exist.
    view->RemoveCallback(-1, nullptr, EvAny, nullptr, &log);
    view->DestroyNow();
    view = nullptr;
    // The map is shared by the cases, so patches left behind would show up in the next one.
    for (Patch* p : patches) p->DestroyNow();
  }
}

TEST_F(GraphObjectRendererTest, OnlyShownObjectsAreDrawnAndTheirChangesTold) {
  auto* box = new Patch(map, "Box", 10, 60, 20, 20, 0xFF0000);
  auto* everywhere = new Patch(map, "Everywhere", 0, 0, 0, 0, 0x0000FF);
  everywhere->SetDisplayable(0, 0);
  View();
  RefreshLog log;
  log.Watch(view, JPartialViewRefreshEvent::Code);
  std::vector<uint32_t> pixels = Pixels();
  ASSERT_EQ(pixels.size(), 200u * 100u);
  // Column 20, row 30 is inside the box's view rectangle (10, 20, 20, 20); column 100, row 60 is
  // outside it.
  EXPECT_EQ(pixels[30 * 200 + 20], 0xFF0000u);
  EXPECT_EQ(pixels[60 * 200 + 100], 0xFFFFFFu);
  EXPECT_EQ(everywhere->draws, 0);

  // A hidden object's modification is nobody's business; showing it is.
  everywhere->SendEvent(new JGOModifiedEvent(everywhere));
  EXPECT_TRUE(AfterIdle(&log).empty());
  everywhere->SetDisplayable(1, 1);
  const std::vector<XOMRect> sent = AfterIdle(&log);
  ASSERT_EQ(sent.size(), 1u);
  ExpectRect(sent[0], XOMRect(0, 0, 200, 100));

  // Unknown extents draw in every tile of the view (127-pixel tiles: two).
  pixels = Pixels();
  EXPECT_EQ(pixels[60 * 200 + 100], 0x0000FFu);
  // Column 199 lies in the second tile and column 100 in the first, so together they show that
  // both were drawn.
  EXPECT_EQ(pixels[99 * 200 + 199], 0x0000FFu);
  EXPECT_GE(everywhere->draws, 2);

  // A destroyed object leaves its port entry: it is not drawn again.
  TYRNRenderPort* objects = Renderer()->GetPortInfoRef("GraphObject");
  ASSERT_NE(objects, nullptr);
  everywhere->DestroyNow();
  // The destroyed object's address is only compared here, not followed.
  for (int i = 0; i < objects->GetNumLayers(); ++i) EXPECT_NE(objects->GetLayerRef(i), everywhere);
  // Forces a new drawing; a kept picture could still show the destroyed object's blue.
  view->InvalidateOutputCache(nullptr);
  pixels = Pixels();
  EXPECT_EQ(pixels[60 * 200 + 100], 0xFFFFFFu);
  EXPECT_EQ(pixels[30 * 200 + 20], 0xFF0000u);
  view->RemoveCallback(-1, nullptr, EvAny, nullptr, &log);
  box->DestroyNow();
}

TEST_F(GraphObjectRendererTest, PriorityOrdersTheDrawingAndTiesKeepChildOrder) {
  struct Case {
    const char* what;
    int first, second;
    uint32_t top;
  } cases[] = {
      {"equal priorities: the later child on top", 0, 0, 0x0000FF},
      {"the higher priority on top", 1, 0, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* a = new Patch(map, "A", 10, 60, 20, 20, 0xFF0000);
    auto* b = new Patch(map, "B", 10, 60, 20, 20, 0x0000FF);
    a->SetPriority(c.first);
    b->SetPriority(c.second);
    View();
    // Both patches cover this pixel completely, so its colour tells which was drawn last.
    EXPECT_EQ(Pixels()[30 * 200 + 20], c.top);
    view->DestroyNow();
    view = nullptr;
    a->DestroyNow();
    b->DestroyNow();
  }
}

}  // namespace

}  // namespace graphobjectrenderer_test
