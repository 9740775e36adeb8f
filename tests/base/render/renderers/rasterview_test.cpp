/*
 * Drives a raster view over a map of 1000 x 800 units and checks how viewport, raster size,
 * resolution and pixel shifts follow one another. Most tests start from a raster of 500 x 400, so
 * one pixel spans two map units, with pixel rows counted from the top and map y from the bottom.
 * Changes show up as events on the view, some of them queued, so the tests drain the queue before
 * they look at refresh counts or at replaced view layers.
 */
#include "base/render/renderers/rasterview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/render/objects/tyrnevents.h"
#include "view_testutil.h"

namespace rasterview_test {

namespace {

using namespace viewtest;
using tiletest::RectText;

// The warning handler is a plain function without user data, so the texts it collects need a place
// both it and the tests can reach.
std::vector<std::string>& Warnings() {
  static std::vector<std::string> warnings;
  return warnings;
}
void RecordWarning(const char* text) { Warnings().push_back(text ? text : ""); }

class RasterViewTest : public tiletest::TileTest {
 protected:
  void SetUp() override {
    TileTest::SetUp();
    map = new TestMap(1000, 800);
    owned.push_back(map);
  }
  // A view over a raster of 500 x 400 pixels, viewport (0, 0, 100, 100).
  TestView* View(const char* name = "View", TYRNObject* area = nullptr) {
    auto* view = new TestView(map, name, area);
    // Views go to the front of the list, ahead of the map that SetUp appended.
    owned.insert(owned.begin(), view);
    // The height argument of 0 is not used; the height follows from the map's shape: 500 * 800 /
    // 1000 = 400.
    view->SetRasterSize(500, 0);
    view->SetViewport(0, 0, 100, 100);
    // Setting up the view may queue refreshes of its own. They are run and the counter cleared, so
    // a test counts only what it causes itself.
    Drain();
    view->refreshes = 0;
    return view;
  }

  TestMap* map = nullptr;
};

// Sizes are limited to between 1 and the raster size first, then the origin is moved back until
// the rectangle fits: x 450 with width 100 ends at 550, so x becomes 400.
TEST_F(RasterViewTest, ViewportIsClampedIntoTheRaster) {
  TestView* view = View();
  EXPECT_EQ(view->GetRasterXSize(), 500);
  EXPECT_EQ(view->GetRasterYSize(), 400);
  struct Case {
    XOMRect asked, got;
  } cases[] = {
      {XOMRect(-10, -10, 0, 0), XOMRect(0, 0, 1, 1)},
      {XOMRect(450, 0, 100, 100), XOMRect(400, 0, 100, 100)},
      {XOMRect(0, 390, 600, 50), XOMRect(0, 350, 500, 50)},
  };
  for (const Case& c : cases) {
    view->SetViewport(c.asked.x, c.asked.y, c.asked.width, c.asked.height);
    EXPECT_EQ(RectText(view->GetViewport()), RectText(c.got)) << RectText(c.asked);
  }
  // The map rectangle follows: (400, 0, 100, 100) of 500 x 400 pixels.
  view->SetViewport(400, 0, 100, 100);
  // At two units per pixel, column 400 is map x 800 and 100 pixels are 200 units. The y offset is
  // the upper edge, so pixel row 0 is map y 800.
  EXPECT_DOUBLE_EQ(view->GetXOff(), 800);
  EXPECT_DOUBLE_EQ(view->GetYOff(), 800);
  EXPECT_DOUBLE_EQ(view->GetXSize(), 200);
  EXPECT_DOUBLE_EQ(view->GetYSize(), 200);
  tiletest::Codes events(view);
  view->SetViewport(400, 0, 100, 100);
  EXPECT_EQ(events.codes, std::vector<int>{JViewportUnchangedEvent::Code});
}

// A shift is the old origin minus the new one, summed over calls: x goes 50, 55, 60 and gives -10,
// y goes 50, 47, 44 and gives 6. Changing the viewport size makes the old picture useless for
// shifting, so both go to 0.
TEST_F(RasterViewTest, HardwareShiftsAddUpUntilARefreshOrASizeChange) {
  TestView* view = View();
  view->SetViewport(50, 50, 100, 100);
  view->SetXShift(0);
  view->SetYShift(0);
  view->SetViewport(55, 47, 100, 100);
  view->SetViewport(60, 44, 100, 100);
  EXPECT_EQ(view->GetXShift(), -10);
  EXPECT_EQ(view->GetYShift(), 6);
  view->Refresh(nullptr, 0);
  view->SetViewport(65, 41, 100, 100);
  EXPECT_EQ(view->GetXShift(), -5) << "a refresh starts the count again";
  view->SetViewport(65, 41, 90, 100);
  EXPECT_EQ(view->GetXShift(), 0);
  EXPECT_EQ(view->GetYShift(), 0);
}

// The factor is corrected in place. The upper limit keeps the new width within an int: 2147483647
// / 1000 gives 2147483. At 0.0005 the raster would be half a pixel wide, and the factor becomes 1.
TEST_F(RasterViewTest, ZoomFactorIsLimitedToWhatTheRasterCanTake) {
  TestView* view = View();
  view->SetRasterSize(1000, 0);
  struct Case {
    double factor, want;
  } cases[] = {{0.0005, 1}, {2.0, 2.0}, {-1.0, -1.0}, {1e7, 2147483}};
  for (const Case& c : cases) {
    double f = c.factor;
    view->ValidatezoomFactor(&f);
    EXPECT_EQ(f, c.want) << c.factor;
  }
}

TEST_F(RasterViewTest, RasterSizeAndResolutionChanges) {
  TestView* view = View();
  TYRNViewLayer* first = view->GetViewLayerRef();
  {
    tiletest::Codes events(view);
    // The width is still 500, so the differing height of 123 counts for nothing and the size is
    // reported as unchanged.
    view->SetRasterSize(500, 123);
    EXPECT_EQ(events.codes, std::vector<int>{JRasterSizeUnchangedEvent::Code});
  }
  {
    // Factor 1 only puts the map point (600, 400) in the middle.
    tiletest::Codes events(view);
    // Map point (600, 400) is pixel (300, 200); taking off half the viewport gives the origin
    // (250, 150).
    view->ChangeResolution(1, 600, 400);
    EXPECT_EQ(view->GetViewLayerRef(), first);
    EXPECT_EQ(RectText(view->GetViewport()), "250,150,100,100");
    EXPECT_EQ(events.Count(JRasterSizeChangedEvent::Code), 0);
  }
  {
    // An offset outside the map is refused with a warning.
    Warnings().clear();
    InstallIMPWarningHandler(RecordWarning);
    view->SetOffset(-1, 10);
    PopIMPWarningHandler();
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("TYRNRasterView: SetOffset() called with an invalid offset."), std::string::npos);
    EXPECT_EQ(RectText(view->GetViewport()), "250,150,100,100");
  }
  // Map x 100 is column 50, and map y 700 lies 100 units below the top edge, which is row 50.
  view->SetOffset(100, 700);
  EXPECT_EQ(RectText(view->GetViewport()), "50,50,100,100");
  // Doubling the raster to 1000 columns makes one pixel one map unit. The view moves to another
  // view layer and gives up its lock on the old one.
  view->ChangeResolution(2, 500, 400);
  EXPECT_NE(view->GetViewLayerRef(), first);
  EXPECT_EQ(view->GetRasterXSize(), 1000);
  EXPECT_EQ(view->GetResolution(), 1.0);
  EXPECT_FALSE(first->IsLocked());
}

TEST_F(RasterViewTest, QueuedRefreshesCollapseAndAPrintViewIgnoresThem) {
  TestView* view = View();
  // The two views are made alike except for the name, and only this one ignores the refresh
  // events.
  TestView* print = View("PrintView");
  for (TestView* v : {view, print})
    for (int i = 0; i < 3; ++i) v->SendEvent(new JViewRefreshEvent(v));
  Drain();
  EXPECT_EQ(view->refreshes, 1);
  EXPECT_EQ(print->refreshes, 0);
  // A modification of the view layer refreshes too and resets the shifts.
  view->SetXShift(4);
  // Changing the background modifies the view layer, and the view hears of it through the queue,
  // hence the drain before the checks.
  view->GetViewLayerRef()->SetBackgroundRGB(0, 0, 0);
  Drain();
  EXPECT_EQ(view->refreshes, 2);
  EXPECT_EQ(view->GetXShift(), 0);
}

TEST_F(RasterViewTest, DestroyedAreaLeavesTheViewWithANewViewLayer) {
  auto* area = new TYRNObject(nullptr, "Area");
  owned.push_back(area);
  TestView* view = View("View", area);
  TYRNViewLayer* first = view->GetViewLayerRef();
  ASSERT_EQ(first->GetArea(), area);
  tiletest::Codes gone(first);
  area->DestroyNow();
  // The handler is popped right after the call under test, so later warnings go where they went
  // before.
  Drain();
  // The view layer built on the area is destroyed along with it. The view then takes a fresh one
  // at its former raster width, and that is the only layer the map still lists as locked.
  EXPECT_EQ(gone.Count(WObjectDestroyEvent::Code), 1);
  ASSERT_NE(view->GetViewLayerRef(), nullptr);
  EXPECT_NE(view->GetViewLayerRef(), first);
  EXPECT_EQ(view->GetRasterXSize(), 500);
  EXPECT_EQ(map->GetLockedViewLayers(), std::vector<TYRNViewLayer*>{view->GetViewLayerRef()});

  // The map going away takes its view layers; the view asks it for no new
  // one.
  map->DestroyNow();
  Drain();
  EXPECT_EQ(view->GetViewLayerRef(), nullptr);
  EXPECT_EQ(view->GetMap(), nullptr);
}

}  // namespace

}  // namespace rasterview_test
