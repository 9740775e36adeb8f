/*
 * Drives a SubWindow_t, a small overview of an image with a rectangle in it, by sending made-up
 * mouse events to its pixmap, then checks the rectangle in image coordinates. Helpers build the
 * events, replay a whole drag and turn a rectangle into text. The single test leads one object
 * through its modes, so a block can start from what the one before left.
 */
#include "gearkit/subwindow.h"

#include <gtest/gtest.h>

#include <string>

#include "legacyfixture.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace subwindow_test {

namespace {

// The mouse as the pixmap reports it.
void Mouse(SubWindow_t* s, int code, int x = 0, int y = 0) {
  XOMEvent* event = nullptr;
  if (code == WUXEnterEvent::Code) event = new WUXEnterEvent;
  if (code == WUXButtonPressEvent::Code) event = new WUXButtonPressEvent;
  if (code == WUXButtonReleaseEvent::Code) event = new WUXButtonReleaseEvent;
  if (code == WUXButtonMotionEvent::Code) {
    auto* motion = new WUXButtonMotionEvent;
    motion->x = x;
    motion->y = y;
    event = motion;
  }
  s->pixmap->SendEvent(event);
}

// Press and release are given no position here, so the motion before the press sets where the drag
// takes hold and the one before the release sets where it ends.
void DragFromTo(SubWindow_t* s, int x0, int y0, int x1, int y1) {
  Mouse(s, WUXEnterEvent::Code);
  Mouse(s, WUXButtonMotionEvent::Code, x0, y0);
  Mouse(s, WUXButtonPressEvent::Code);
  Mouse(s, WUXButtonMotionEvent::Code, x1, y1);
  Mouse(s, WUXButtonReleaseEvent::Code);
}

std::string Text(const XOMRect& r) {
  return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height);
}

}  // namespace

// The overview takes the longer side; a left edge dragged past the right
// leaves no width; a fixed rectangle ignores the mouse, and a movable one
// without edges only moves.
TEST_F(LegacyTest, SubWindowDragsKeepTheRectangleInTheImage) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    auto* window = new WUXWindow(WUGetPrimaryDisplay(), "SubW", wuxTitle, "Sub", wuxEnd);
    // The longer side, 1000, is shown as 160 pixels, so one pixel covers 6.25 image units and 500
    // becomes 80.
    SubWindow_t* s = CreateSubWindowArea(window, 1000, 500, 160, 3);
    EXPECT_EQ(s->pixmapWidth, 160);
    EXPECT_EQ(s->pixmapHeight, 80);
    EXPECT_EQ(Text(s->window), "0 0 1000 500");

    s->window = XOMRect(0, 0, 500, 500);
    // The box has to be worked out again whenever window is set directly; 500 image units end at
    // pixel 80.
    ComputeSubWindowBox(s);
    EXPECT_EQ(SubWindowHitTest(s, 2, 40), 4);
    EXPECT_EQ(SubWindowHitTest(s, 2, 2), 5);
    EXPECT_EQ(SubWindowHitTest(s, 40, 40), 9);
    DragFromTo(s, 2, 40, 159, 40);
    EXPECT_EQ(s->window.width, 0);
    // Pixel 159 times 6.25 is 993.75, cut to 993.
    EXPECT_EQ(s->window.x, 993);

    s->mode = 0;
    s->window = XOMRect(0, 0, 500, 500);
    ComputeSubWindowBox(s);
    DragFromTo(s, 40, 40, 100, 40);
    EXPECT_EQ(Text(s->window), "0 0 500 500");
    EXPECT_EQ(s->dragging, 0);

    s->mode = 1;
    s->handle = 0;
    // The same point hit the left edge before (4); with handle at 0 it counts as the inside (9).
    EXPECT_EQ(SubWindowHitTest(s, 2, 40), 9);
    DragFromTo(s, 2, 40, 41, 40);
    EXPECT_EQ(s->window.width, 500);
    EXPECT_EQ(s->window.x, 246);

    SetSubWindowImageSize(s, 800, 1000);
    EXPECT_EQ(Text(s->window), "0 0 800 1000");
    EXPECT_EQ(s->pixmapWidth, 128);
    EXPECT_EQ(s->pixmapHeight, 160);
    delete s;
    window->DestroyNow();
  });
}

}  // namespace subwindow_test
