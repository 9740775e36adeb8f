/*
 * Sends pointer events and exposures through a pixmap to the regions inside it, and checks who
 * receives them, in which coordinates, and what gets drawn. Regions hold offsets within their
 * parent, pointer events reach them in their own coordinates, and drawing is recorded in pixmap
 * coordinates. Drawing collects in a shared list, so tests clear it before the step they count.
 * The monitor and message area tests use the same route and also cover elements placed outside any
 * pixmap.
 */
#include "wux/region.h"

#include <gtest/gtest.h>

#include "drawrecorder.h"
#include "recording.h"
#include "wux/events.h"

namespace region_test {

namespace {

class RegionTest : public RecordedPixmapTest {
 protected:
  // No dispatcher runs here, so a callback has to be registered as EvImmediate to have seen the
  // event when this returns.
  template <class E>
  void Pointer(int x, int y, int button = 1) {
    E event;
    event.x = x;
    event.y = y;
    event.button = button;
    pixmap_->PropogateWUXEvents(&event);
  }
};

// Keeps the region-local positions of the pointer events a region gets.
struct Positions {
  std::vector<std::pair<int, int>> at;
  static void Keep(XOMEvent* event) {
    // The cast is unchecked, so register this only for codes whose events derive from
    // WUXButtonEvent, as the press does.
    const auto* e = static_cast<const WUXButtonEvent*>(event);
    static_cast<Positions*>(event->GetUserData())->at.push_back({e->x, e->y});
  }
};

TEST_F(RegionTest, PointerEventsArriveRegionLocalBetweenEnterAndLeave) {
  auto* region = new WUXRegion(pixmap_, "R", wuxXOff, 10, wuxYOff, 10, wuxXSize, 20, wuxYSize, 20, wuxEnd);
  EventLog log;
  log.Watch(region);
  Positions positions;
  region->AddCallback(WUXButtonPressEvent::Code, Positions::Keep, EvImmediate, nullptr, &positions);
  // Pixmap position (15, 12) less the region's offset (10, 10) is (5, 2). The region is told of
  // the enter first, although no motion came before the press.
  Pointer<WUXButtonPressEvent>(15, 12);
  EXPECT_EQ(log.codes, (std::vector<int>{WUXEnterEvent::Code, WUXButtonPressEvent::Code}));
  ASSERT_EQ(positions.at.size(), 1u);
  EXPECT_EQ(positions.at[0], std::make_pair(5, 2));
  Pointer<WUXButtonMotionEvent>(50, 50);
  EXPECT_EQ(log.codes.back(), WUXLeaveEvent::Code);
  EXPECT_EQ(log.Count(WUXLeaveEvent::Code), 1);
  // The region outlives this function but positions does not, so the callback holding its address
  // must go now.
  region->RemoveCallback(-1, Positions::Keep, EvAny, nullptr, &positions);
}

TEST_F(RegionTest, AnInvisibleChildTakesEveryPointerEvent) {
  auto* outer = new WUXRegion(pixmap_, "Outer", wuxXOff, 0, wuxYOff, 0, wuxXSize, 50, wuxYSize, 50, wuxEnd);
  auto* hidden = new WUXRegion(outer, "Hidden", wuxXOff, 40, wuxYOff, 40, wuxXSize, 5, wuxYSize, 5, wuxEnd);
  auto* sibling = new WUXRegion(outer, "Sibling", wuxXOff, 0, wuxYOff, 0, wuxXSize, 20, wuxYSize, 20, wuxEnd);
  hidden->SetVisible(0);
  EventLog log;
  log.Watch(outer);
  log.Watch(sibling);
  // The point lies on the sibling and far from the hidden region at 40 to 44, yet neither the
  // sibling nor the outer region hears of it while the hidden child is there.
  Pointer<WUXButtonPressEvent>(5, 5);
  Pointer<WUXButtonReleaseEvent>(5, 5);
  EXPECT_TRUE(log.codes.empty());
  // Once shown again it takes only what lies on it.
  hidden->SetVisible(1);
  Pointer<WUXButtonPressEvent>(5, 5);
  // The log watches both the outer region and the sibling, so a count of 1 means that just one of
  // them received the press.
  EXPECT_EQ(log.Count(WUXButtonPressEvent::Code), 1);
}

TEST_F(RegionTest, ExposuresDrawPlainRegionsAndReachTheirCallbacks) {
  auto* region = new WUXRegion(pixmap_, "R", wuxXOff, 30, wuxYOff, 40, wuxXSize, 20, wuxYSize, 10, wuxText, "hi",
                               wuxJustify, 1, wuxEnd);
  EventLog log;
  log.Watch(region);
  WUXExposeEvent far;
  far.rect = XOMRect(0, 0, 10, 10);
  pixmap_->PropogateWUXEvents(&far);
  EXPECT_TRUE(DrawCalls().empty());
  EXPECT_TRUE(log.codes.empty());
  WUXExposeEvent near;
  // This rectangle overlaps the region's lower right corner, x 45 to 49 and y 45 to 49, and that
  // is enough to draw the text and call the callback. The far one ends well before x 30.
  near.rect = XOMRect(45, 45, 10, 10);
  pixmap_->PropogateWUXEvents(&near);
  ASSERT_EQ(CountDraws("Text"), 1);
  const DrawCall& text = DrawCalls().back();
  EXPECT_EQ(text.text, "hi");
  EXPECT_EQ(text.args, (std::vector<int>{30, 40 + 10}));  // left, vertically centred
  EXPECT_EQ(text.attrib.clip.x, 30);
  EXPECT_EQ(log.Count(WUXExposeEvent::Code), 1);
}

TEST_F(RegionTest, MonitorCellsFollowTheWidth) {
  // In each row the width is 9 per cell, plus 6, plus the margin on both sides: 66 = 54 + 6 + 2 *
  // 3. A width of 76 has room for 7 cells with 7 pixels over, which cannot be halved, so one cell
  // is given up and 16 pixels split into 8 and 8.
  struct Case {
    int width, cells, margin;
  } cases[] = {{66, 6, 3}, {69, 7, 0}, {76, 6, 8}, {6, 0, 0}};
  for (const Case& c : cases) {
    auto* monitor = new WUXPixmapMonitor(pixmap_, "M", wuxEnd);
    monitor->Resize(c.width, 19);
    EXPECT_EQ(monitor->GetXSize(), c.width);
    EXPECT_EQ(monitor->GetCellCount(), c.cells) << c.width;
    EXPECT_EQ(monitor->GetSideMargin(), c.margin) << c.width;
    monitor->DestroyNow();
  }
}

TEST_F(RegionTest, UpdatingAMonitorDrawsOnlyTheMissingCells) {
  auto* monitor = new WUXPixmapMonitor(pixmap_, "M", wuxEnd);
  monitor->Resize(66, 19);
  DrawCalls().clear();
  // Half of 6 cells is 3. The last one starts at margin 3 plus inset 4 plus two cells of 9, which
  // is 25.
  monitor->UpdateMonitor(0.5);
  EXPECT_EQ(CountDraws("Fill"), 3);
  EXPECT_EQ(monitor->GetCellsDrawn(), 3);
  EXPECT_EQ(DrawCalls().back().args, (std::vector<int>{3 + 4 + 18, 4, 7, 11}));
  DrawCalls().clear();
  // A quarter of 6 cells is 1.5, which becomes 2. Going down changes the count but draws nothing,
  // so the later step to 6 draws 6 - 2 = 4 cells, the third one again among them.
  monitor->UpdateMonitor(0.25);
  EXPECT_TRUE(DrawCalls().empty());
  EXPECT_EQ(monitor->GetCellsDrawn(), 2);
  monitor->UpdateMonitor(1.0);
  EXPECT_EQ(CountDraws("Fill"), 4);
  EXPECT_EQ(monitor->GetCellsDrawn(), 6);
}

TEST_F(RegionTest, MessageAreasClipTheirTextInsideTheFrame) {
  auto* area = new WUXMessageArea(pixmap_, "Status", wuxEnd);
  area->Move(5, 6);
  area->SetText("a long status line", 0);
  WUXExposeEvent all;
  all.rect = XOMRect(0, 0, 200, 100);
  // Drops whatever Move and SetText may have drawn, so the counts below belong to the exposure
  // alone.
  DrawCalls().clear();
  pixmap_->PropogateWUXEvents(&all);
  ASSERT_EQ(CountDraws("Text"), 1);
  for (const DrawCall& call : DrawCalls()) {
    if (call.op != "Text") continue;
    // The clip starts 1 pixel inside the left edge at 5, and the text 3 pixels inside it, so a
    // long text is cut off before it can run over the frame.
    EXPECT_EQ(call.attrib.clip.x, 6);
    EXPECT_EQ(call.attrib.clip.width, 100 - 4);
    EXPECT_EQ(call.args[0], 5 + 3);
  }
  EXPECT_EQ(CountDraws("Line"), 4);

  // Outside a pixmap nothing is drawn.
  auto* lost = new WUXMessageArea(parent_, "Lost", wuxEnd);
  auto* lonely = new WUXPixmapMonitor(parent_, "Lonely", wuxEnd);
  DrawCalls().clear();
  lost->SetText("nowhere", 0);
  lost->Redraw();
  lonely->UpdateMonitor(1.0);
  EXPECT_TRUE(DrawCalls().empty());
}

}  // namespace

}  // namespace region_test
