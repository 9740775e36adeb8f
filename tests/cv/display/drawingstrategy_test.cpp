// How a map view redraws through its strategies, on the headless screen:
// the refresh rectangle, scrolling by moving pixels, cancellation with its
// requeue, packed and planar pictures, and the tile-tools outlines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../wux/win/pixfixture.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/pixmap.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrntask.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/display/drawingstrategy.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/wuutil.h"
#include "wux/image.h"

namespace drawingstrategy_test {

namespace {

// The pixel the fake render gives at a raster position.
uint32_t Pattern(int x, int y) {
  // The red byte is x and the green byte y, each modulo 256, so within a 200 x 150 viewport no two
  // pixels share a colour and a picture shifted by one pixel is seen. For example (200, 10) gives
  // red 200, green 10 and blue 610 & 0xFF = 98.
  return (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) | uint32_t((x * 3 + y) & 0xFF);
}

// Set when an action during a render destroyed the view.
int gViewGone = 0;

// A view whose render is the test's: planes of the pattern for the asked
// rectangle, or one packed block; it records what it was asked and can
// act in the middle of the render as a user or another caller would.
class FakeView : public TYRNWUXView {
 public:
  using TYRNWUXView::TYRNWUXView;

  // Notes the request before anything can end the render, so a cancelled or empty one still counts
  // in asked and tasks. On those early returns the three pointers stay null; otherwise the caller
  // receives malloc'ed memory that the view does not keep.
  void GetRenderedBuffers(XOMRect* rect, unsigned char** red, unsigned char** green, unsigned char** blue) override {
    asked.push_back(*rect);
    tasks.push_back(TYRNTask::GetCurrentTask());
    *red = *green = *blue = nullptr;
    if (during) {
      // Cleared before the call, so the action runs once: a render nested inside it, or the redraw
      // queued after it, goes through undisturbed.
      auto act = during;
      during = nullptr;
      act(this);
      // gViewGone must be tested first, and nothing after a true result may touch a member,
      // because the action may have destroyed this very object.
      if (gViewGone || TYRNTaskPollCancel()) return;
    }
    if (empty) return;
    const size_t n = size_t(rect->width) * size_t(rect->height);
    auto* r = static_cast<unsigned char*>(std::malloc(n));
    auto* g = static_cast<unsigned char*>(std::malloc(n));
    auto* b = static_cast<unsigned char*>(std::malloc(n));
    for (int y = 0; y < rect->height; ++y)
      for (int x = 0; x < rect->width; ++x) {
        // Taken at raster coordinates, not at the position within the rectangle, so a strip copied
        // to the wrong place in the pixmap shows up as wrong pixels.
        const uint32_t p = Pattern(rect->x + x, rect->y + y);
        const size_t i = size_t(y) * rect->width + x;
        r[i] = uint8_t(p >> 16);
        g[i] = uint8_t(p >> 8);
        b[i] = uint8_t(p);
      }
    // The packed form hands out one block through red and leaves green and blue null. The three
    // planes only feed the packing, so they are freed here.
    if (packedLayout) {
      *red = PMHPackPixmap(packedLayout, r, g, b, rect->width, rect->height, 0, 0, rect->width, rect->height);
      std::free(r);
      std::free(g);
      std::free(b);
      return;
    }
    *red = r;
    *green = g;
    *blue = b;
  }

  // Requested rectangles in raster coordinates, in order of request. Settle() empties this list
  // together with tasks.
  std::vector<XOMRect> asked;
  // The current task at each request, parallel to asked; a null entry means the render ran without
  // a task.
  std::vector<TYRNTask*> tasks;
  // A plain function pointer, so the lambdas given to it cannot capture; what they must report
  // goes through the view or a global such as gViewGone.
  void (*during)(FakeView*) = nullptr;
  int empty = 0;
  const PMHPreferPixmap* packedLayout = nullptr;
};

// Counts the events of one code a source sends, with their rectangles.
struct Sent {
  std::vector<XOMRect> rects;
  XOMEvObject* source;
  int code;
  // Registers its own address as user data, so the object has to stay where it is until its
  // destructor takes the callback away.
  Sent(XOMEvObject* source, int code) : source(source), code(code) {
    source->AddCallback(code, Keep, EvImmediate, nullptr, this);
  }
  // Uses the source, which must therefore still exist when this object goes out of scope.
  ~Sent() { source->RemoveCallback(code, Keep, EvAny, nullptr, this); }
  static void Keep(XOMEvent* event) {
    auto* self = static_cast<Sent*>(event->GetUserData());
    auto* withRect = dynamic_cast<XOMRectEvent*>(event);
    // An event that carries no rectangle is still counted; the entry of -1s cannot be mistaken for
    // a real or an empty rectangle.
    self->rects.push_back(withRect ? withRect->rect : XOMRect(-1, -1, -1, -1));
  }
  int count() const { return static_cast<int>(rects.size()); }
};

bool Same(const XOMRect& a, const XOMRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

const int kPixmapW = 200, kPixmapH = 150;

// A view of a 1,000 x 750 raster in a shown 200 x 150 pixmap, over an
// empty map whose sheet has that aspect.
class StrategyTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it is checked again here. The
    // pointers then stay null, which TearDown allows for.
    if (IsSkipped()) return;
    WUEnsureDispatcher();
    TKVAppInstallMapModel();
    pixmap = Make(kPixmapW, kPixmapH, wuxEnd);
    NWTestPumpUntilIdle(1000);
    map = new TYRNMap(nullptr, "Map");
    map->SetPaperSize(0, 0, 100, 75);
    view = new FakeView(nullptr, "View", map, nullptr, pixmap, 1000, 750);
    // The view's own strategy, whose parent is the view. It is null if the default is of another
    // type, which the first test rules out.
    strategy = dynamic_cast<TYRNDisplayStrategy*>(view->GetDrawingStrategy());
    // The cursor's own redraws are the cursor's cases, not these.
    view->SetCursorDrawing(0);
    Settle();
  }
  void TearDown() override {
    // The view goes before the map it was built over. The null check also serves the test that
    // destroys the view itself.
    if (view) view->DestroyNow();
    if (map) map->DestroyNow();
    if (gpoDispatcher) gpoDispatcher->DispatchLoop(EvAllButLowest);
    PixmapTest::TearDown();
  }
  // Runs every queued event and paint, then forgets what was asked.
  void Settle() {
    // Window messages and dispatcher events can each give rise to the other, so the two are run in
    // turn several times instead of once each.
    for (int i = 0; i < 3; ++i) {
      NWTestPumpUntilIdle(1000);
      gpoDispatcher->DispatchLoop(EvAllButLowest);
    }
    view->asked.clear();
    view->tasks.clear();
  }
  // Pixmap pixels that differ from the pattern of the present viewport.
  int WrongPixels(int x0 = 0, int x1 = kPixmapW) {
    // Read at the time of the check, so the expected picture follows a scroll: with the origin at
    // (50, 0), pixmap pixel (0, 0) must be Pattern(50, 0). The end column x1 is exclusive.
    const XOMRect v = view->GetViewport();
    int wrong = 0;
    for (int y = 0; y < kPixmapH; ++y)
      for (int x = x0; x < x1; ++x) wrong += Front(pixmap, x, y) != Pattern(v.x + x, v.y + y);
    return wrong;
  }

  WUXPixmap* pixmap = nullptr;
  TYRNMap* map = nullptr;
  FakeView* view = nullptr;
  TYRNDisplayStrategy* strategy = nullptr;
};

TEST_F(StrategyTest, TheViewCreatesAndRefreshesThroughItsDefaultStrategy) {
  ASSERT_NE(strategy, nullptr);
  EXPECT_STREQ(strategy->GetNameRef(), "Default Strategy");
  EXPECT_EQ(strategy->GetParent(), view);
  EXPECT_EQ(view->Refresh(nullptr, 0), 1);
  EXPECT_EQ(WrongPixels(), 0);
  EXPECT_EQ(view->IsRasterSizePending(), 0);
}

TEST_F(StrategyTest, AWholeRefreshDrawsTheViewportAndTellsTheRectangleBeforeAndAfter) {
  Sent impending(view, JImpendingRefreshEvent::Code), completed(view, JCompletedRefreshEvent::Code);
  view->SetNeedsFullRefresh(1);
  EXPECT_EQ(strategy->Refresh(nullptr, 0), 1);
  ASSERT_EQ(view->asked.size(), 1u);
  const XOMRect all(0, 0, kPixmapW, kPixmapH);
  EXPECT_TRUE(Same(view->asked[0], all));
  ASSERT_EQ(impending.count(), 1);
  ASSERT_EQ(completed.count(), 1);
  EXPECT_TRUE(Same(impending.rects[0], all));
  EXPECT_TRUE(Same(completed.rects[0], all));
  EXPECT_EQ(view->NeedsFullRefresh(), 0);
  EXPECT_EQ(WrongPixels(), 0);
  // An ordinary refresh renders under a task of its own, gone afterwards.
  ASSERT_NE(view->tasks[0], nullptr);
  EXPECT_EQ(TYRNTask::GetCurrentTask(), nullptr);
}

TEST_F(StrategyTest, APartialRefreshDrawsOnlyItsPartOfTheViewport) {
  struct Case {
    const char* what;
    XOMRect requested;
    int result;
    XOMRect rendered;
  };
  // The request is clipped to the viewport: 190 + 30 reaches 220, the viewport ends at 200, so 10
  // columns remain. If nothing remains, the result is 0 and neither a render nor a completion
  // event follows.
  const Case cases[] = {
      {"inside", XOMRect(10, 20, 13, 13), 1, XOMRect(10, 20, 13, 13)},
      {"across the right edge", XOMRect(190, 0, 30, 10), 1, XOMRect(190, 0, 10, 10)},
      {"wholly outside", XOMRect(500, 400, 20, 20), 0, XOMRect()},
      {"empty", XOMRect(5, 5, 0, 9), 0, XOMRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->asked.clear();
    Sent completed(view, JCompletedRefreshEvent::Code);
    // A copy, because Refresh takes a pointer to a rectangle it may write to, and the case table
    // is const.
    XOMRect requested = c.requested;
    EXPECT_EQ(strategy->Refresh(&requested, 0), c.result);
    if (c.result) {
      ASSERT_EQ(view->asked.size(), 1u);
      EXPECT_TRUE(Same(view->asked[0], c.rendered));
      ASSERT_EQ(completed.count(), 1);
      EXPECT_TRUE(Same(completed.rects[0], c.rendered));
    } else {
      EXPECT_TRUE(view->asked.empty());
      EXPECT_EQ(completed.count(), 0);
    }
  }
}

TEST_F(StrategyTest, AHiddenWindowAnswersOneAndDrawsNothing) {
  window_->Popdown();
  Settle();
  Sent impending(view, JImpendingRefreshEvent::Code);
  // The result 1 does not mean that pixels were drawn: a hidden window gives it for whole and for
  // immediate partial refreshes alike, without even the impending event.
  EXPECT_EQ(strategy->Refresh(nullptr, 0), 1);
  XOMRect part(0, 0, 10, 10);
  EXPECT_EQ(strategy->Refresh(&part, 1), 1);
  EXPECT_TRUE(view->asked.empty());
  EXPECT_EQ(impending.count(), 0);
}

TEST_F(StrategyTest, AFiftyPixelScrollMovesThePixelsAndRendersOneStrip) {
  ASSERT_EQ(strategy->Refresh(nullptr, 0), 1);
  Settle();
  Sent completed(view, JCompletedRefreshEvent::Code);
  // The move queues the view's refresh, which scrolls; then the screen
  // settles, expose included.
  view->SetViewportOrigin(50, 0);
  // The shift is the old origin less the new one, 0 - 50, and stays pending until a refresh has
  // moved the pixels.
  ASSERT_EQ(view->GetXShift(), -50);
  std::vector<XOMRect> rendered;
  // The same rounds as Settle(), but each round's requests are kept before the list is cleared, so
  // an extra render caused by a late expose would be found.
  for (int i = 0; i < 3; ++i) {
    NWTestPumpUntilIdle(1000);
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    rendered.insert(rendered.end(), view->asked.begin(), view->asked.end());
    view->asked.clear();
  }
  EXPECT_EQ(view->GetXShift(), 0);
  EXPECT_EQ(WrongPixels(), 0);
  // One strip of 50 columns at the right and nothing else: no redraw for
  // what the scroll exposed.
  ASSERT_EQ(rendered.size(), 1u);
  // The viewport now covers raster columns 50 to 249. Columns 50 to 199 were already on screen and
  // only moved, which leaves 200 to 249 to render.
  EXPECT_TRUE(Same(rendered[0], XOMRect(200, 0, 50, kPixmapH)));
  ASSERT_EQ(completed.count(), 2);
  // The scroll tells the whole viewport, the strip its own rectangle.
  EXPECT_TRUE(Same(completed.rects[0], XOMRect(50, 0, kPixmapW, kPixmapH)));
  EXPECT_TRUE(Same(completed.rects[1], XOMRect(200, 0, 50, kPixmapH)));
}

TEST_F(StrategyTest, TheScrolledStripIsRenderedAtOnce) {
  ASSERT_EQ(strategy->Refresh(nullptr, 0), 1);
  Settle();
  view->SetViewportOrigin(0, 50);
  // A refresh that scrolls answers 0 although the picture is complete afterwards, so 0 alone does
  // not tell a caller that the redraw failed.
  EXPECT_EQ(strategy->Refresh(nullptr, 0), 0);
  ASSERT_EQ(view->asked.size(), 1u);
  EXPECT_TRUE(Same(view->asked[0], XOMRect(0, 150, kPixmapW, 50)));
  // The strip is rendered without a task, unlike an ordinary whole refresh.
  EXPECT_EQ(view->tasks[0], nullptr);
  EXPECT_EQ(WrongPixels(), 0);
}

TEST_F(StrategyTest, ScrollingGivesWayToAFullRepaint) {
  struct Case {
    const char* what;
    int moveTo;
    int fullPending;
  };
  // A move of 450 leaves no column in common with the 200 wide viewport, so there is nothing to
  // move. A move of 30 would leave 170 columns to reuse, but the pending full refresh overrules
  // that.
  const Case cases[] = {
      {"a move wider than the viewport", 450, 0},
      {"a full refresh pending", 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->SetViewportOrigin(0, 0);
    // Each case starts from a correct picture at the origin with no events left, so the single
    // request checked below belongs to its own move.
    ASSERT_EQ(strategy->Refresh(nullptr, 0), 1);
    Settle();
    view->SetViewportOrigin(c.moveTo, 0);
    view->SetNeedsFullRefresh(c.fullPending);
    EXPECT_EQ(strategy->Refresh(nullptr, 0), 1);
    ASSERT_EQ(view->asked.size(), 1u);
    EXPECT_TRUE(Same(view->asked[0], XOMRect(c.moveTo, 0, kPixmapW, kPixmapH)));
    EXPECT_EQ(view->NeedsFullRefresh(), 0);
    EXPECT_EQ(WrongPixels(), 0);
  }
  // The repainted picture is not scrolled again by the move it absorbed.
  EXPECT_EQ(view->GetXShift(), 0);
  view->asked.clear();
  EXPECT_EQ(strategy->Refresh(nullptr, 0), 1);
  EXPECT_EQ(WrongPixels(), 0);
}

TEST_F(StrategyTest, AClickDuringARefreshCancelsItAndRequeuesOneRedraw) {
  Sent requeued(view, JViewRefreshEvent::Code);
  // The click arrives in mid-render; the fake view then polls for cancellation and returns null
  // buffers, which is how the strategy comes to give up with 0.
  view->during = [](FakeView* v) {
    const NWPoint at = Screen(v->GetPixmap(), 20, 20);
    NWTestClick(at.x, at.y);
  };
  EXPECT_EQ(strategy->Refresh(nullptr, 0), 0);
  EXPECT_EQ(requeued.count(), 1);
  EXPECT_EQ(TYRNTask::GetCurrentTask(), nullptr);
  // The requeued redraw completes it later.
  view->asked.clear();
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  EXPECT_FALSE(view->asked.empty());
  EXPECT_EQ(WrongPixels(), 0);
}

TEST_F(StrategyTest, AnImmediateRefreshHasNoTaskAndIsNotCancelled) {
  Sent requeued(view, JViewRefreshEvent::Code);
  view->during = [](FakeView* v) {
    const NWPoint at = Screen(v->GetPixmap(), 20, 20);
    NWTestClick(at.x, at.y);
  };
  XOMRect part(0, 0, 40, 40);
  // The same click as in the test before, but with immediate set there is no current task, the
  // poll lets the render go on, and no redraw is queued.
  EXPECT_EQ(strategy->Refresh(&part, 1), 1);
  ASSERT_EQ(view->tasks.size(), 1u);
  EXPECT_EQ(view->tasks[0], nullptr);
  EXPECT_EQ(requeued.count(), 0);
  // Covers columns 0 to 39 over the full height; below row 39 it relies on the picture painted
  // before, as the viewport has not moved.
  EXPECT_EQ(WrongPixels(0, 40), 0);
}

TEST_F(StrategyTest, ARefreshReachingTheStrategyDuringItsRenderStartsNoSecondRender) {
  Sent requeued(view, JViewRefreshEvent::Code);
  view->during = [](FakeView* v) {
    XOMRect part(0, 0, 10, 10);
    // The inner call is turned away with 0 and renders nothing. The outer refresh also ends with
    // 0, and one queued redraw stands for both.
    EXPECT_EQ(v->Refresh(&part, 0), 0);
  };
  EXPECT_EQ(strategy->Refresh(nullptr, 0), 0);
  EXPECT_EQ(view->asked.size(), 1u);
  EXPECT_EQ(requeued.count(), 1);
}

TEST_F(StrategyTest, AViewDestroyedDuringItsRenderRequeuesNothing) {
  int requeued = 0;
  XOMEventCallback count = [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); };
  // A bare callback on a local counter, not a Sent: the view is gone before the scope ends, and
  // the destructor of Sent would call into it.
  view->AddCallback(JViewRefreshEvent::Code, count, EvImmediate, nullptr, &requeued);
  view->during = [](FakeView* v) {
    gViewGone = 1;
    v->DestroyNow();
  };
  EXPECT_EQ(strategy->Refresh(nullptr, 0), 0);
  // Keeps TearDown from destroying the view a second time. The flag is global, so it must also be
  // reset, or a later test with an action would leave its render early.
  view = nullptr;
  gViewGone = 0;
  EXPECT_EQ(requeued, 0);
  EXPECT_EQ(TYRNTask::GetCurrentTask(), nullptr);
}

TEST_F(StrategyTest, PackedAndPlanarPicturesBothReachThePixmap) {
  WUXDisplay* display = display_;
  for (const PMHPreferPixmap* layout : {static_cast<const PMHPreferPixmap*>(nullptr),
                                        static_cast<const PMHPreferPixmap*>(display->GetPreferPixmap())}) {
    SCOPED_TRACE(layout ? "packed" : "planar");
    view->SetViewportOrigin(layout ? 120 : 60, 40);
    view->SetNeedsFullRefresh(1);
    Settle();
    // Set after Settle(), so redraws queued by the move still use the layout of the previous pass
    // and the refresh below is the first with the new one.
    view->packedLayout = layout;
    EXPECT_EQ(strategy->Refresh(nullptr, 0), 1);
    EXPECT_EQ(WrongPixels(), 0);
  }
}

TEST_F(StrategyTest, AnEmptyRenderIsNotARefresh) {
  view->empty = 1;
  Sent completed(view, JCompletedRefreshEvent::Code);
  // Null buffers still give 1; only the missing completion event tells that nothing was drawn.
  EXPECT_EQ(strategy->Refresh(nullptr, 0), 1);
  XOMRect part(0, 0, 10, 10);
  EXPECT_EQ(strategy->Refresh(&part, 1), 1);
  EXPECT_EQ(completed.count(), 0);
}

// ---- the tile-tools strategy ----

// A memory device that keeps the colour and width of every line drawn.
struct Stroke {
  uint8_t red, green, blue;
  double width;
  // Copied, as the device function is only lent the points for the length of the call.
  std::vector<GDBVertex> points;
};
// The device functions are lambdas without captures, so what they record has to live in globals,
// which TileToolsTest::SetUp clears or a later SetMedia overwrites.
std::vector<Stroke> gStrokes;
int gMediaWidth = 0, gMediaHeight = 0;

void FillRecordingDevice(OMXDeviceFuncs_t* table) {
  table->Open = [](VDS_t*, va_list*) { return 1; };
  table->SetMedia = [](VDS_t*, va_list* args) {
    // The three buffer pointers come first and are not needed, but each must be read to step the
    // argument list on to the width and height.
    va_arg(*args, unsigned char*);
    va_arg(*args, unsigned char*);
    va_arg(*args, unsigned char*);
    gMediaWidth = va_arg(*args, int);
    gMediaHeight = va_arg(*args, int);
    return 1;
  };
  table->Line = [](VDS_t* vds, const GDBVertex* points, int count) {
    // Colour and width are taken while the line is drawn, because the device holds only the
    // current ones and the next outline may change them.
    gStrokes.push_back({vds->color.c.byte[0], vds->color.c.byte[1], vds->color.c.byte[2], OMXGetWidth(vds),
                        std::vector<GDBVertex>(points, points + count)});
    return 1;
  };
}

class TileToolsTest : public StrategyTest {
 protected:
  void SetUp() override {
    StrategyTest::SetUp();
    if (IsSkipped()) return;
    // A static initialiser, so the device is registered once per process however many tests of
    // this fixture run.
    static int registered = OMXRegister("Memory", 0, FillRecordingDevice);
    (void)registered;
    gStrokes.clear();
    tiles = new TYRNDisplayTileToolsStrategy(view, "TileToolsStrategy");
  }
  TYRNMapArea* NewArea(double x, double y) { return map->FindAreaByIndex(map->NewArea(x, y)); }
  TYRNDisplayTileToolsStrategy* tiles = nullptr;
};

TEST_F(TileToolsTest, OnlyWholeViewRefreshesAreServed) {
  XOMRect part(0, 0, 20, 20);
  // Neither flag value makes a partial refresh work here: the answer is 0 and no render is asked
  // for.
  EXPECT_EQ(tiles->Refresh(&part, 0), 0);
  EXPECT_EQ(tiles->Refresh(&part, 1), 0);
  EXPECT_TRUE(view->asked.empty());
  EXPECT_EQ(tiles->Refresh(nullptr, 0), 1);
  ASSERT_EQ(view->asked.size(), 1u);
  EXPECT_EQ(WrongPixels(), 0);
  EXPECT_EQ(gMediaWidth, kPixmapW);
  EXPECT_EQ(gMediaHeight, kPixmapH);
}

TEST_F(TileToolsTest, OutlineColoursFollowTheKind) {
  struct Case {
    int kind;
    uint8_t red, green, blue;
  };
  // Kinds outside 0 to 3 keep the colour set before.
  const Case cases[] = {{0, 64, 128, 128}, {1, 255, 0, 0},  {7, 255, 0, 0},
                        {2, 0, 255, 0},    {-1, 0, 255, 0}, {3, 0, 0, 255}};
  // The order of the cases matters, as they share one device: kind 7 expects the red left by kind
  // 1, and kind -1 the green left by kind 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TYRNTileOutline entry{nullptr, c.kind};
    tiles->SetOutlineColor(&entry);
    const OMXColor2_t& now = tiles->GetDevice()->color;
    EXPECT_EQ(now.c.byte[0], c.red);
    EXPECT_EQ(now.c.byte[1], c.green);
    EXPECT_EQ(now.c.byte[2], c.blue);
  }
  // A null entry also keeps the colour, here the blue of kind 3.
  tiles->SetOutlineColor(nullptr);
  EXPECT_EQ(tiles->GetDevice()->color.c.byte[2], 255);
}

TEST_F(TileToolsTest, AnEntryWhoseAreaIsNotShownEndsTheList) {
  TYRNMapArea* first = NewArea(0, 0);
  TYRNMapArea* hidden = NewArea(10, 10);
  TYRNMapArea* third = NewArea(20, 20);
  ASSERT_TRUE(first && hidden && third);
  hidden->SetUserVisible(0);
  const TYRNTileOutline list[] = {{first, 1}, {hidden, 2}, {third, 3}, {nullptr, 0}};
  // The count of 4 includes the closing null entry, though the walk already ends at the second
  // one.
  tiles->SetTileOutlines(list, 4);
  EXPECT_EQ(tiles->Refresh(nullptr, 0), 1);
  // The map's shown areas in white and thin, the hidden one skipped; then
  // the list in its colours, thick, up to the hidden entry.
  int white = 0, red = 0, other = 0;
  for (const Stroke& s : gStrokes) {
    EXPECT_EQ(s.points.size(), 5u);
    // Width tells the two passes apart: 1 for the map's own outlines, 4 for those of the list.
    if (s.red == 255 && s.green == 255 && s.blue == 255 && s.width == 1)
      ++white;
    else if (s.red == 255 && s.green == 0 && s.blue == 0 && s.width == 4)
      ++red;
    else
      ++other;
  }
  // Compared with the map's own count, so any area it holds besides the three made here is
  // included; the one subtracted is the hidden area.
  EXPECT_EQ(white, map->GetAreaCount() - 1);
  EXPECT_EQ(red, 1);
  // A thick green line for the hidden area, or a thick blue one for the third, would be counted
  // here.
  EXPECT_EQ(other, 0);
}

}  // namespace

}  // namespace drawingstrategy_test
