/*
 * Checks a view's cursor on 400 by 400 maps: which positions it keeps, how pixels, paper and
 * georeferenced coordinates convert into each other, and which events it sends. The cases take
 * their view from the fixture and move the cursor either by a direct call or by sending it tablet
 * and pointer events. Sent events have to be pumped before the log or the position is read,
 * whereas a SetPosition call is seen by the logs at once. The cursor hooks outlive a case, so the
 * snapping case puts the former ones back.
 */
#include "cv/viewer/tkvcursor.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/render/renderers/viewlayer.h"
#include "cv/app/appevents.h"
#include "viewfixture.h"
#include "wux/events.h"

namespace tkvcursor_test {

namespace {

// Keeps the payload of the cursor events too.
struct CursorEvent {
  int code;
  int Button, InMap;
  double RasterX, RasterY, MapX, MapY;
  int GetCode() const { return code; }
};
// Copies the fields inside Seen, while the event is being delivered, so the checks made after Pump
// do not depend on the event object still existing. Events of other types are left out of the
// list.
struct CursorLog : ModelEventLog {
  std::vector<CursorEvent> events;
  void Seen(XOMEvent* event) override {
    if (auto* m = dynamic_cast<TKVMouseButtonEvent*>(event))
      events.push_back({m->GetCode(), m->Button, m->InMap, m->RasterX, m->RasterY, m->MapX, m->MapY});
  }
};

using CursorTest = ViewFixture;

TEST_F(CursorTest, ThePaperBoundsThePositionAndOnlyAChangeIsAnnounced) {
  TYRNWUXView* view = NewView(NewMap(400, 400));
  TKVCursor* cursor = view->GetCursor();
  ASSERT_NE(cursor, nullptr);
  EXPECT_STREQ(cursor->GetNameRef(), "Cursor");
  EXPECT_TRUE(cursor->IsA("TYRNAbstractCursor"));

  struct Case {
    double x, y;
    int accepted;
  } cases[] = {
      {0, 0, 1},
      {400, 400, 1},
      {400 + 1e-9, 400, 0},
      {200, -1e-9, 0},
      {std::numeric_limits<double>::quiet_NaN(), 10, 0},
      {10, std::numeric_limits<double>::infinity(), 0},
  };
  for (const Case& c : cases) {
    // Starts each case from a known point on the paper. A refused position such as (400 + 1e-9,
    // 400) must then leave something other than the requested pair, while the corner (400, 400)
    // itself is still taken.
    cursor->SetPosition(100, 100);
    cursor->SetPosition(c.x, c.y);
    double x = 0, y = 0;
    cursor->GetPosition(&x, &y);
    EXPECT_EQ(x == c.x && y == c.y, c.accepted == 1) << c.x << ", " << c.y;
  }

  ModelEventLog own, onApp;
  own.Watch(cursor, JCursorPositionChangedEvent::Code);
  onApp.Watch(app, JCursorPositionChangedEvent::Code);
  cursor->SetPosition(50, 60);
  cursor->SetPosition(50, 60);
  // A difference of 1e-10 counts as no change, so the three calls give one event in each log. With
  // tracking on, the same place is announced again, which makes two.
  cursor->SetPosition(50 + 1e-10, 60);
  EXPECT_EQ(own.codes.size(), 1u);
  EXPECT_EQ(onApp.codes.size(), 1u) << "the view's own cursor speaks on the application too";
  cursor->SetTracking(1);
  cursor->SetPosition(50, 60);
  EXPECT_EQ(own.codes.size(), 2u) << "while tracking every position counts";
}

TEST_F(CursorTest, ViewPixelsAndMapPositionsConvertBothWays) {
  TYRNWUXView* view = NewView(NewMap(400, 400));
  TKVCursor* cursor = view->GetCursor();
  ASSERT_TRUE(cursor->SetViewPosition(100, 300));
  int px = -1, py = -1;
  EXPECT_EQ(cursor->GetPixmapPosition(&px, &py), 1);
  EXPECT_EQ(px, 100);
  EXPECT_EQ(py, 300);
  // Pixel row 300 on a paper 400 high is map y 400 - 300 = 100. The tolerance of 1.0 leaves room
  // for rounding to a whole pixel.
  const TKVMapPoint point = cursor->GetPositionCopy();
  EXPECT_NEAR(point.x, 100, 1.0);
  EXPECT_NEAR(point.y, 100, 1.0) << "rows run down the paper";

  // Zoomed in, a point of the paper lies off the pixmap.
  view->SetRasterSize(4000, 0);
  Pump();
  EXPECT_EQ(cursor->SetPosition(390, 10), 0);
  EXPECT_EQ(cursor->GetPositionCopy().x, 390) << "still kept: it is on the paper";
}

TEST_F(CursorTest, ATabletPressMovesTheCursorAndReportsTheRasterPosition) {
  TYRNWUXView* view = NewView(NewMap(400, 400));
  TKVCursor* cursor = view->GetCursor();
  // Switched off first, so that the check at the end of the press shows that the press itself
  // turned the drawing on again.
  view->SetCursorDrawing(0);
  CursorLog log;
  log.Watch(cursor, CURMouseButtonPressEvent::Code);
  log.Watch(cursor, CURMouseButtonMotionEvent::Code);
  auto* press = new DIGButtonPressedEvent;
  press->x = 120;
  press->y = 80;
  press->button = 1;
  cursor->SendEvent(press);
  Pump();
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].GetCode(), CURMouseButtonPressEvent::Code);
  EXPECT_EQ(log.events[0].Button, 1);
  double rx = 0, ry = 0;
  view->MapToRaster(120.0, 80.0, &rx, &ry);
  EXPECT_DOUBLE_EQ(log.events[0].RasterX, rx);
  EXPECT_DOUBLE_EQ(log.events[0].RasterY, ry);
  EXPECT_EQ(log.events[0].InMap, 1);
  EXPECT_NEAR(log.events[0].MapX, 120, 1e-6);
  EXPECT_EQ(cursor->GetPositionCopy().x, 120);
  EXPECT_EQ(cursor->GetPositionCopy().y, 80);
  EXPECT_EQ(view->IsCursorDrawing(), 1);

  // A tablet motion reports without moving the cursor.
  auto* motion = new DIGMouseMovedEvent;
  motion->x = 10;
  motion->y = 10;
  cursor->SendEvent(motion);
  Pump();
  ASSERT_EQ(log.events.size(), 2u);
  EXPECT_EQ(log.events[1].GetCode(), CURMouseButtonMotionEvent::Code);
  EXPECT_EQ(cursor->GetPositionCopy().x, 120);
}

TEST_F(CursorTest, ThePointerMovesTheCursorOnReleaseOrWhileTracking) {
  TYRNWUXView* view = NewView(NewMap(400, 400));
  TKVCursor* cursor = view->GetCursor();
  cursor->SetPosition(10, 10);
  CursorLog log;
  for (int code : {1000, 1001, 1002}) log.Watch(cursor, code);
  // Goes in through the fixture's pixmap, as a real pointer would, and not straight to the cursor.
  // The unchecked cast requires that the events passed here are WUXButtonEvent objects.
  auto send = [&](XOMEvent* event, int x, int y) {
    auto* button = static_cast<WUXButtonEvent*>(event);
    button->x = x;
    button->y = y;
    button->button = 1;
    pixmap->SendEvent(event);
    Pump();
  };
  send(new WUXButtonPressEvent, 200, 200);
  EXPECT_EQ(view->IsCursorDrawing(), 0) << "the cursor is not drawn while a button is down";
  send(new WUXButtonMotionEvent, 210, 200);
  EXPECT_EQ(cursor->GetPositionCopy().x, 10) << "no tracking: the cursor waits for the release";
  send(new WUXButtonReleaseEvent, 220, 200);
  EXPECT_EQ(view->IsCursorDrawing(), 1);
  int px = 0, py = 0;
  cursor->GetPixmapPosition(&px, &py);
  EXPECT_EQ(px, 220);
  EXPECT_EQ(py, 200);
  ASSERT_EQ(log.events.size(), 3u);
  EXPECT_EQ(log.events[0].GetCode(), CURMouseButtonPressEvent::Code);
  EXPECT_EQ(log.events[2].RasterX, 220);

  cursor->SetTracking(1);
  send(new WUXButtonMotionEvent, 50, 60);
  cursor->GetPixmapPosition(&px, &py);
  EXPECT_EQ(px, 50);
}

TEST_F(CursorTest, TheActiveViewsMotionIsRepeatedOnTheApplication) {
  TYRNWUXView* view = NewView(NewMap(400, 400));
  ModelEventLog onApp;
  onApp.Watch(app, CURMouseButtonMotionEvent::Code);
  view->GetCursor()->SendEvent(new CURMouseButtonMotionEvent);
  Pump();
  EXPECT_EQ(onApp.codes.size(), 0u);
  // The same event is sent twice; what differs is whether the fixture names this view as the
  // active one.
  activeView = view;
  view->GetCursor()->SendEvent(new CURMouseButtonMotionEvent);
  Pump();
  EXPECT_EQ(onApp.codes.size(), 1u);
}

TEST_F(CursorTest, TheGeoreferencedPositionComesFromTheViewsArea) {
  TYRNMap* map = NewMap(400, 400);
  TYRNMapArea* area = NewArea(map, 100, 100, 200, 100);
  TYRNWUXView* view = NewView(map, area);
  TKVCursor* cursor = view->GetCursor();
  ASSERT_TRUE(cursor->SetPosition(150, 120));
  double gx = 0, gy = 0;
  EXPECT_EQ(cursor->GetGeoPosition(&gx, &gy, nullptr), area);
  // The expected pair comes from the area's own conversion of the same paper point, so the case
  // checks that the cursor uses this area and not what the georeference is.
  double wantX = 0, wantY = 0;
  ASSERT_TRUE(area->PaperToGeoref(150, 120, &wantX, &wantY));
  EXPECT_DOUBLE_EQ(gx, wantX);
  EXPECT_DOUBLE_EQ(gy, wantY);
}

TEST_F(CursorTest, ASnappingGridRoundsToTheNearestMultipleOfItsSpacing) {
  TYRNWUXView* view = NewView(NewMap(400, 400));
  TKVCursor* cursor = view->GetCursor();
  double x = 0, y = 0;
  EXPECT_EQ(cursor->SnapToGrid(123, 77, &x, &y), 0) << "no grid, no snapping";
  TKVCursorHooks seams{};
  seams.snappingGrid = [](TYRNMap*, double* sx, double* sy) {
    *sx = 10;
    *sy = 20;
    return 1;
  };
  // Swaps the hooks and keeps the former table, because a grid left installed would snap the
  // cursors of later cases too.
  const TKVCursorHooks former = TKVSetCursorHooks(&seams);
  // Pixel (123, 77) is paper (123, 323): the grid takes it to (120, 320).
  ASSERT_EQ(cursor->SnapToGrid(123, 77, &x, &y), 1);
  // SnapToGrid answers in raster coordinates, so the result is converted back to the paper: 123 /
  // 10 rounds to 12, giving 120, and 323 / 20 = 16.15 rounds to 16, giving 320.
  double mx = 0, my = 0;
  view->RasterToMap(x, y, &mx, &my);
  EXPECT_NEAR(mx, 120, 1e-6);
  EXPECT_NEAR(my, 320, 1e-6);
  TKVSetCursorHooks(&former);
}

}  // namespace

}  // namespace tkvcursor_test
