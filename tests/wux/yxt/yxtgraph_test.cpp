// The graph on the headless screen: its parts, ranges and primitives, the
// layout read back from its regions and pixels, zooms, markers, the cache
// and the files it writes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../win/pixfixture.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/bmp/bmp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/xom/dispatcher.h"
#include "platform/nw/nwtest.h"
#include "wux/menu.h"
#include "wux/region.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtgraph.h"

namespace yxtgraph_test {

namespace {

const uint32_t kBlack = 0x000000u, kBlue = 0x0000FFu;

// Every line and clear that reaches the native half, passed on to it.
struct Seen {
  // Each entry holds the four integers that follow the context: two end points for a line; left,
  // top, width and height for a clear.
  std::vector<std::vector<int>> lines, clears;
  // Doubles as the mark that Watch has run: while it is null, TearDown has no hooks to put back.
  const WUXDrawContextHooks* native = nullptr;
  // A copy of the native table with two entries replaced, so the other hooks keep working. It is
  // installed by address and therefore lives in the fixture, not on Watch's stack.
  WUXDrawContextHooks mine{};
};
// The recording lambdas capture nothing, so they reach the running test's Seen through this
// pointer. It is set from SetUp to TearDown.
Seen* gSeen = nullptr;

class GraphTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    gSeen = &seen_;
  }
  // The order matters: the native hooks go back first, because a line drawn after gSeen is cleared
  // would go through a null pointer. The base class comes last, so whatever it draws or clears no
  // longer passes through the recorder.
  void TearDown() override {
    if (seen_.native) WUXSetDrawContextHooks(seen_.native);
    gSeen = nullptr;
    PixmapTest::TearDown();
  }
  // Further resources are name and value pairs placed just before wuxEnd, so callers pass no
  // terminator. The graph comes back popped up and settled, which lets tests read its layout and
  // pixels at once.
  template <class... A>
  YXTGraph* Make(int w, int h, A... args) {
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    auto* g = new YXTGraph(window_, "Graph", wuxXOff, 0, wuxYOff, 0, wuxXSize, w, wuxYSize, h, YXTResGraphControls, 0,
                           args..., wuxEnd);
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    Settle();
    return g;
  }
  // Native messages can queue toolkit events, and handling those can post native messages again,
  // hence a pump on both sides of the dispatch loop.
  void Settle() {
    NWTestPumpUntilIdle(1000);
    dispatcher_.DispatchLoop(EvLow);
    NWTestPumpUntilIdle(1000);
  }
  // Lines and clears from here on are kept.
  void Watch() {
    // The setter returns the former table, so null is installed just long enough to learn the
    // pointer and the table is put back at once. Call this once per test: a second call would take
    // mine for the native table, and drawLine would then call itself without end.
    const WUXDrawContextHooks* native = WUXSetDrawContextHooks(nullptr);
    WUXSetDrawContextHooks(native);
    seen_.native = native;
    seen_.mine = *native;
    seen_.mine.drawLine = [](WUXDrawContext* c, int a, int b, int d, int e) {
      gSeen->lines.push_back({a, b, d, e});
      gSeen->native->drawLine(c, a, b, d, e);
    };
    seen_.mine.clearArea = [](WUXDrawContext* c, int a, int b, int d, int e) {
      gSeen->clears.push_back({a, b, d, e});
      gSeen->native->clearArea(c, a, b, d, e);
    };
    WUXSetDrawContextHooks(&seen_.mine);
    seen_.lines.clear();
    seen_.clears.clear();
  }
  // Graph units whose pixels are their own values: x to the right, y down
  // from the plot's top.
  static void PixelUnits(YXTGraph* g) {
    // With a plot 300 wide the range is 0 to 299, so value 299 falls on the last column. The
    // rectangle is read before the ranges change, so the units hold only while the new ranges
    // leave the plot's size alone.
    const XOMRect r = g->GetPlotRect();
    g->SetXRange(0, r.width - 1);
    g->SetYRange(0, r.height - 1);
    g->Refresh(1);
  }
  // Turns a row counted from the plot's top into a graph value, since graph values grow upwards.
  // In a plot 200 high, row 10 is the value 189.
  static double Up(YXTGraph* g, double y) { return g->GetPlotRect().height - 1 - y; }
  // Coordinates are those of the whole pixmap, so tests add the plot's corner r.x, r.y to reach a
  // plot pixel.
  uint32_t At(YXTGraph* g, int x, int y) { return Back(g->GetPixmap(), x, y); }

  XOMDispatcher dispatcher_;
  Seen seen_;
};

// The event is made on the heap and not deleted or touched here after SendEvent. E can be an event
// type that has these four fields.
template <class E>
void Send(XOMEvObject* to, int x, int y, int button, int modifier) {
  auto* e = new E;
  e->x = x;
  e->y = y;
  e->button = button;
  e->modifier = modifier;
  to->SendEvent(e);
}

}  // namespace

TEST_F(GraphTest, PartsComeWithTheFirstNonEmptyListAndAxisModesGuardTheRightAxis) {
  OpenDisplay();
  window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxEnd);
  // Built without a resource list, the graph has no pixmap yet, and an empty list does not bring
  // one either. The list with sizes further down is what creates the parts.
  auto* bare = new YXTGraph(window_, "Bare");
  EXPECT_EQ(bare->GetPixmap(), nullptr);
  bare->SetResources(WUXResList());
  EXPECT_EQ(bare->GetPixmap(), nullptr);
  bare->SetResources(WUXResList(wuxXSize, 300, wuxYSize, 200, YXTResYAxisLayout, 0, YXTResGraphControls, 0, wuxEnd));
  ASSERT_NE(bare->GetPixmap(), nullptr);
  EXPECT_EQ(bare->FindElement("YXTGraphP"), bare->GetPixmap());
  EXPECT_EQ(bare->GetYAxisMode(), 1);
  // In this axis mode the right axis is closed to callers: the title stays null and the range
  // stays at 0 to 255 instead of 5 to 9.
  bare->SetRtYAxisTitle("Right");
  EXPECT_EQ(bare->GetRtYAxisTitle(), nullptr);
  bare->SetRightYRange(5, 9);
  // Starting at -1 shows that the getter really wrote both values.
  double lo = -1, hi = -1;
  bare->GetCurRightYRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 255);

  // Layout 4 gives the right axis a range of its own: setting the left one to 0 to 1 afterwards
  // leaves the right at 10 to 20.
  auto* four = new YXTGraph(window_, "Four", wuxXSize, 300, wuxYSize, 200, YXTResYAxisLayout, 4, wuxEnd);
  four->SetRightYRange(10, 20);
  four->SetYRange(0, 1);
  four->GetCurRightYRange(&lo, &hi);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 20);
  four->GetCurYRange(&lo, &hi);
  EXPECT_EQ(hi, 1);
  four->SetRtYAxisTitle("Right");
  EXPECT_STREQ(four->GetRtYAxisTitle(), "Right");
}

TEST_F(GraphTest, LinesAreClippedToTheSquareAndOddCountsLoseTheirLastValue) {
  YXTGraph* g = Make(400, 300);
  PixelUnits(g);
  const XOMRect r = g->GetPlotRect();
  Watch();
  const double y = Up(g, 10);
  // Values are taken in pairs as points. Five values make two points and a stray 99, hence one
  // line; three make a single point and a stray 30, hence none.
  const double five[] = {1, y, 30, y, 99}, three[] = {1, y, 30};
  g->DrawLineArray(three, 3, nullptr);
  EXPECT_TRUE(seen_.lines.empty());
  g->DrawLineArray(five, 5, nullptr);
  EXPECT_EQ(seen_.lines, (std::vector<std::vector<int>>{{r.x + 1, r.y + 10, r.x + 30, r.y + 10}}));
  seen_.lines.clear();
  // The first line is cut to plot pixels 0 to 2048, the second lies wholly beyond 2048 and the
  // third has no usable start. Three calls therefore leave one recorded line.
  g->DrawLine(-1e9, y, 1e9, y, nullptr, 0);
  g->DrawLine(3000, y, 4000, y, nullptr, 0);
  g->DrawLine(NAN, y, 5, y, nullptr, 0);
  EXPECT_EQ(seen_.lines, (std::vector<std::vector<int>>{{r.x, r.y + 10, r.x + 2048, r.y + 10}}));
  // A range of no width leaves the scale as it was: nothing non-finite is
  // rounded.
  g->SetXRange(5, 5);
  g->DrawLine(5, y, 6, y, nullptr, 0);
  // What was drawn shows inside the plot, black by default.
  EXPECT_EQ(At(g, r.x + 20, r.y + 10), kBlack);
}

TEST_F(GraphTest, RefreshRequestsOfOneRoundGiveOneRedrawWithItsLegendEntries) {
  YXTGraph* g = Make(500, 300);
  const char* texts[] = {"Red", "Green", nullptr};
  g->SetLegendText(texts);
  // The work caused by the new legend texts is finished before the counting starts, otherwise its
  // expose would be counted with those of the loop.
  Settle();
  EventCopies exposes(g, YXTGraphExposeEvent::Code), entries(g, YXTGraphDrawLegendEvent::Code);
  // Refresh(0) only asks for a redraw, so three requests can merge into one; tests that read
  // pixels straight afterwards use Refresh(1).
  for (int i = 0; i < 3; ++i) g->Refresh(0);
  Settle();
  ASSERT_EQ(exposes.events.size(), 1u);
  ASSERT_EQ(entries.events.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const auto* e = static_cast<YXTGraphDrawLegendEvent*>(entries.events[i]);
    EXPECT_EQ(e->index, i);
    EXPECT_STREQ(e->label, texts[i]);
    EXPECT_EQ(e->rect.x, 3);
    EXPECT_GT(e->rect.width, 0);
    if (i == 1) {
      EXPECT_GT(e->rect.y, static_cast<YXTGraphDrawLegendEvent*>(entries.events[0])->rect.y);
    }
  }
}

TEST_F(GraphTest, ACrossWithoutColourIsBlackAndLeavesTheCurrentColour) {
  YXTGraph* g = Make(400, 300);
  PixelUnits(g);
  const XOMColor red(255, 0, 0), blue(0, 0, 255);
  // A blue ground makes pixels the cross leaves out recognisable. The current colour is red, so a
  // cross drawn in it by mistake would not pass as black.
  g->DrawGraphBackground(&blue);
  g->SetColor(&red);
  g->DrawCross(40, Up(g, 40), nullptr, 8);
  const XOMRect r = g->GetPlotRect();
  EXPECT_EQ(At(g, r.x + 40, r.y + 40), kBlack);
  // Three pixels right of the centre still lies on the horizontal arm, while three right and three
  // down is bare ground: the shape is an upright plus, not a diagonal cross.
  EXPECT_EQ(At(g, r.x + 43, r.y + 40), kBlack);
  EXPECT_EQ(At(g, r.x + 43, r.y + 43), kBlue);
  EXPECT_TRUE(g->GetColor() == red);
}

TEST_F(GraphTest, LayoutOfAxesTitlesFrameAndLegend) {
  YXTGraph* g = Make(500, 360, YXTResXAxisLayout, 3, YXTResYAxisLayout, 3);
  const XOMColor blue(0, 0, 255);
  g->SetGraphBackground(&blue);
  g->Refresh(1);
  XOMRect r = g->GetPlotRect();
  EXPECT_GT(g->GetLeftAxisWidth(), 0);
  // Ticks below and above the plot at the first label (x = 0), the frame
  // one pixel outside, the background inside.
  EXPECT_EQ(At(g, r.x, r.y + r.height + 2), kBlack);
  EXPECT_EQ(At(g, r.x, r.y - 2), kBlack);
  EXPECT_EQ(At(g, r.x - 1, r.y + r.height / 2), kBlack);
  EXPECT_EQ(At(g, r.x + r.width, r.y + r.height / 2), kBlack);
  EXPECT_EQ(At(g, r.x + 1, r.y + r.height / 2), kBlue);
  int mw = 0, mh = 0;
  // mh is the height of two lines of text, not one. The plot's height is what remains of the
  // pixmap after four such heights and an X axis above and below.
  WUXStringSize(g, "XX\nXX", &mw, &mh, -1);
  EXPECT_EQ(r.height, g->GetPixmap()->GetYSize() - 4 * mh - 2 * g->GetXAxisHeight());
  // The title is underlined: a black run on the row of the title's height.
  int th = 0, black = 0;
  WUXStringSize(g, "Graph TitleX", nullptr, &th, -1);
  // Letters alone could leave a few black pixels on this row, so the test asks for more than 20.
  for (int x = 0; x < g->GetPixmap()->GetXSize(); ++x) black += At(g, x, th) == kBlack;
  EXPECT_GT(black, 20);

  g->SetYAxisTitle("");
  g->Refresh(1);
  EXPECT_EQ(g->GetLeftAxisWidth(), 0);
  EXPECT_EQ(g->GetRightAxisWidth(), 0);
}

// The width of an axis follows its labels, so a range up to 1000000 needs more room than one up to
// 1. One side is widened at a time and the other must keep its former width, which shows that
// neither borrows the other's range.
TEST_F(GraphTest, TheRightAxisOfModeFourFollowsItsOwnRange) {
  YXTGraph* g = Make(500, 300, YXTResYAxisLayout, 4);
  g->SetYRange(0, 1);
  g->SetRightYRange(0, 1);
  g->Refresh(1);
  const int left = g->GetLeftAxisWidth(), right = g->GetRightAxisWidth();
  g->SetRightYRange(0, 1000000);
  g->Refresh(1);
  EXPECT_EQ(g->GetLeftAxisWidth(), left);
  EXPECT_GT(g->GetRightAxisWidth(), right);
  g->SetYRange(0, 1000000);
  g->SetRightYRange(0, 1);
  g->Refresh(1);
  EXPECT_GT(g->GetLeftAxisWidth(), left);
  EXPECT_EQ(g->GetRightAxisWidth(), right);
}

TEST_F(GraphTest, TheLegendHidesGivesItsRoomAndSpreadsOverColumns) {
  YXTGraph* g = Make(500, 300);
  const char* two[] = {"One", "Two", nullptr};
  g->SetLegendText(two);
  g->Refresh(1);
  int w = 0, h = 0;
  g->GetLegendSize(&w, &h);
  EXPECT_GT(w, 0);
  EXPECT_EQ(g->GetLegendColumns(), 1);
  const int withLegend = g->GetPlotRect().width;
  // A size of 0 by 0 is how the legend is hidden, and the plot grows into the room it had.
  g->SetLegendSize(0, 0);
  g->Refresh(1);
  g->GetLegendSize(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_GT(g->GetPlotRect().width, withLegend);
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("Entry" + std::to_string(i));
  // These pointers refer into names, so they are collected only once names is complete: growing
  // that vector could move the strings and leave the pointers dangling. The closing null ends the
  // list.
  std::vector<const char*> many;
  for (auto& n : names) many.push_back(n.c_str());
  many.push_back(nullptr);
  g->SetLegendText(many.data());
  g->Refresh(1);
  EXPECT_GT(g->GetLegendColumns(), 1);
}

TEST_F(GraphTest, ZoomsStayInsideTheDataAndStopAtAThousandthOfIt) {
  YXTGraph* g = Make(400, 300);
  g->SetXRange(0, 1);
  g->SetYRange(0, 1);
  double lo, hi;
  // Two zooms by 2 about 0.5 shrink the width from 1 to 0.5 and then 0.25, giving 0.375 to 0.625.
  g->Zoom(0.5, 0.5, 2, 2);
  g->Zoom(0.5, 0.5, 2, 2);
  g->GetCurXRange(&lo, &hi);
  EXPECT_DOUBLE_EQ(lo, 0.375);
  EXPECT_DOUBLE_EQ(hi, 0.625);
  // Centred on 0.99, a window 0.25 wide would reach 1.115. It is pushed back to end at 1 and keeps
  // its width rather than being cut.
  g->Roam(0.99, 0.5);
  g->GetCurXRange(&lo, &hi);
  EXPECT_DOUBLE_EQ(hi, 1);
  EXPECT_DOUBLE_EQ(hi - lo, 0.25);
  // The width halves down to 1/512, which is still above a thousandth, and once more to 1/1024,
  // which is below it. Further zooms then change nothing.
  for (int i = 0; i < 20; ++i) g->Zoom(0.5, 0.5, 2, 2);
  g->GetCurXRange(&lo, &hi);
  EXPECT_DOUBLE_EQ(hi - lo, 1.0 / 1024);
  g->ViewAll();
  g->GetCurXRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1);
}

TEST_F(GraphTest, RubberBandsClicksAndThePopup) {
  YXTGraph* g = Make(400, 300);
  g->SetXRange(0, 100);
  g->SetYRange(0, 100);
  Settle();
  WUXPixmap* p = g->GetPixmap();
  const XOMRect r = g->GetPlotRect();
  EventCopies presses(g, WUXButtonPressEvent::Code);
  double lo, hi;
  struct Case {
    int dx, dy, modifier;
    // The first three cases show that both sides of the band must measure at least 4 pixels: 3 by
    // 40 and 40 by 3 do nothing, 4 by 4 zooms. In the last, Shift at the press keeps a drag from
    // starting, whatever the distance.
    bool zooms;
  } cases[] = {{3, 40, 0, false}, {40, 3, 0, false}, {4, 4, 0, true}, {40, 40, WUXModShift, false}};
  for (const Case& c : cases) {
    g->ViewAll();
    Settle();
    const int x0 = r.x + 50, y0 = r.y + 50;
    Send<WUXButtonPressEvent>(p, x0, y0, 1, c.modifier);
    Settle();
    EXPECT_EQ(g->IsDragModeOn(), c.modifier == 0) << c.dx;
    Send<WUXButtonMotionEvent>(p, x0 + c.dx, y0 + c.dy, 1, 0);
    Settle();
    Send<WUXButtonReleaseEvent>(p, x0 + c.dx, y0 + c.dy, 1, 0);
    Settle();
    g->GetCurXRange(&lo, &hi);
    EXPECT_EQ(hi - lo < 100, c.zooms) << c.dx << " " << c.dy;
    EXPECT_FALSE(g->IsDragModeOn());
  }
  // Owners hear of the press in graph units.
  ASSERT_FALSE(presses.events.empty());
  const auto* first = static_cast<WUXButtonPressEvent*>(presses.events[0]);
  // The last case began with ViewAll and did not zoom, so the window is again that of the first
  // press and the same conversion applies. The event's fields are integers, hence the casts.
  double gx = r.x + 50, gy = r.y + 50;
  g->Pixmap2Graph(&gx, &gy);
  EXPECT_EQ(first->x, static_cast<int>(gx));
  EXPECT_EQ(first->y, static_cast<int>(gy));

  // Ctrl and button 1 zooms in by 2 about the point, button 3 out again.
  g->ViewAll();
  Settle();
  WUXRegion* plot = g->GetPlotRegion();
  // This goes to the plot region rather than the pixmap, so the point counts from the plot's own
  // corner. The width goes from 100 to 50 and back.
  Send<WUXButtonReleaseEvent>(plot, r.width / 2, r.height / 2, 1, WUXModControl);
  g->GetCurXRange(&lo, &hi);
  EXPECT_NEAR(hi - lo, 50, 1e-9);
  Send<WUXButtonReleaseEvent>(plot, r.width / 2, r.height / 2, 3, WUXModControl);
  g->GetCurXRange(&lo, &hi);
  EXPECT_NEAR(hi - lo, 100, 1e-9);

  g->EnablePopupControl(3, 0);
  WUXPopupItem* menu = g->GetPopupControl();
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(menu->GetName(), "PopupControl");
  for (const char* item : {"ZoomIn", "ZoomOut", "ShowAll"}) EXPECT_NE(menu->FindElement(item), nullptr) << item;
  // Make switches the graph controls off, so the menu has no entry for them.
  EXPECT_EQ(menu->FindElement("GraphControls"), nullptr);
}

TEST_F(GraphTest, MarkersAreHeldAtTheWindowAndTheCacheTakesRectangles) {
  YXTGraph* g = Make(400, 300);
  g->SetXRange(10, 20);
  // The marker at 5 lies left of the window 10 to 20. It is stored as 10 and so drawn at the
  // plot's first column.
  const double at[] = {5};
  g->SetXMarkers(1, at);
  g->Refresh(1);
  EXPECT_EQ(g->GetXMarkers()[0], 10);
  const XOMRect r = g->GetPlotRect();
  const int bottom = r.y + r.height;
  EXPECT_EQ(At(g, r.x, bottom + 5), kBlack);
  Watch();
  g->EraseXMarkers();
  // Columns r.x - 4 to r.x + 4 make the width of 9 around the marker, and the 8 rows start just
  // below the plot.
  EXPECT_EQ(seen_.clears, (std::vector<std::vector<int>>{{r.x - 4, bottom + 1, 9, 8}}));

  PixelUnits(g);
  g->StartCache();
  ASSERT_NE(g->GetCache(), nullptr);
  const XOMColor green(0, 200, 0);
  // Corners (2, 10) and (5, 4) in pixels: rows 3 up to 9, columns 2 to 4.
  g->DrawFillRect(2, Up(g, 10), 5, Up(g, 4), &green);
  const WUXImage* c = g->GetCache();
  // The planes are stored row by row, and the cache counts from the plot's corner: its pixel (3,
  // 5) later appears at r.x + 3, r.y + 5 in the pixmap.
  auto green_at = [&](int x, int y) { return c->GetGreenData()[static_cast<size_t>(y) * c->GetXSize() + x] == 200; };
  EXPECT_TRUE(green_at(2, 3));
  EXPECT_TRUE(green_at(4, 8));
  EXPECT_FALSE(green_at(5, 5));
  EXPECT_FALSE(green_at(3, 9));
  EXPECT_FALSE(green_at(3, 2));
  // Flushing copies the cached picture to the pixmap and ends caching, so GetCache is null again.
  g->FlushCache();
  EXPECT_EQ(g->GetCache(), nullptr);
  EXPECT_EQ(At(g, r.x + 3, r.y + 5), 0x00C800u);
}

TEST_F(GraphTest, PostScriptAndRasterFilesHoldThePixmap) {
  OpenDisplay();
  const int b = 5;
  // The margin is added on both sides so that the pixmap itself is exactly 200 by 100, the numbers
  // the file is checked against.
  YXTGraph* g = Make(200 + 2 * b, 100 + 2 * b, wuxMargin, b);
  ASSERT_EQ(g->GetPixmap()->GetXSize(), 200);
  ASSERT_EQ(g->GetPixmap()->GetYSize(), 100);
  g->Refresh(1);
  const std::string eps = scratch_.file("g.eps");
  ASSERT_EQ(g->CreatePSFile(eps.c_str()), 1);
  std::ifstream in(eps);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
  EXPECT_EQ(lines[1], "%%BoundingBox:  0 0 200 100");
  EXPECT_EQ(lines[6], "save");
  // The picture is 540 wide and, at 200 by 100, 270 high. Centred on 612 by 792 it starts at (612
  // - 540) / 2 = 36 and (792 - 270) / 2 = 261.
  EXPECT_EQ(lines[9], "36 261 translate");
  EXPECT_EQ(lines[10], "5.400000e+02 2.700000e+02 scale");
  // 100 rows of 200 triplets, 11 to a line: 18 full lines and one of 2.
  int hexLines = 0, shortLines = 0;
  for (const std::string& l : lines)
    if (!l.empty() && l.find_first_not_of("0123456789ABCDEF") == std::string::npos) {
      ++hexLines;
      // A triplet takes 6 hex digits, so a full line of 11 has 66 characters and the closing line
      // of 2 has 12.
      shortLines += l.size() == 6 * 2;
      EXPECT_TRUE(l.size() == 66 || l.size() == 12) << l.size();
    }
  EXPECT_EQ(hexLines, 100 * 19);
  EXPECT_EQ(shortLines, 100);
  EXPECT_EQ(g->CreatePSFile(scratch_.file("no/such/dir/g.eps").c_str()), 0);

  // Ghostscript puts the picture 540 points wide at (36, 261) of a letter
  // page; at 72 dots per inch every graph pixel is 2.7 page pixels.
  const std::string ppm = scratch_.file("g.ppm");
  const std::string cmd =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 "
      "-dFIXEDMEDIA -sDEVICE=ppmraw -r72 -sOutputFile=" +
      ShellWord(ppm) + " " + ShellWord(eps) + " >" + ShellWord(scratch_.file("gs.log")) + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile(scratch_.file("gs.log"));
  std::ifstream page(ppm, std::ios::binary);
  std::string magic;
  int pw = 0, ph = 0, maxval = 0;
  page >> magic;
  // A comment line follows the magic number.
  while (page >> std::ws && page.peek() == '#') page.ignore(1 << 16, '\n');
  page >> pw >> ph >> maxval;
  // Exactly one white-space byte separates the largest value from the pixels; skipping more could
  // swallow pixel data.
  page.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(pw, 612);
  ASSERT_EQ(ph, 792);
  std::vector<unsigned char> pixels(static_cast<size_t>(pw) * ph * 3);
  page.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  const XOMRect plot = g->GetPlotRect();
  for (auto [x, y] : {std::pair<int, int>{1, 1}, {plot.x + plot.width / 2, plot.y + plot.height / 2}}) {
    // The half aims at the middle of a graph pixel, away from its edges. For x = 1 this is 36 +
    // 1.5 * 2.7 = 40.05, so column 40. Rows count from the page's top, and the picture's upper
    // edge is at 261 + 270 = 531 points from the bottom.
    const int px = static_cast<int>(36 + (x + 0.5) * 2.7), py = static_cast<int>(792 - 531 + (y + 0.5) * 2.7);
    const size_t o = (static_cast<size_t>(py) * pw + px) * 3;
    const uint32_t rgb = uint32_t{pixels[o]} << 16 | uint32_t{pixels[o + 1]} << 8 | pixels[o + 2];
    EXPECT_EQ(rgb, At(g, x, y)) << x << " " << y;
  }

  IDBRegister();
  BMPDBRegister();
  std::unique_ptr<WUXImage> shown(g->GetImage(WUXImageRGB, 0, 0, 200, 100));
  for (int format : {3, 59}) {
    const std::string name = scratch_.file(format == 3 ? "g.zyq" : "g.bmp");
    ASSERT_EQ(g->CreateZyqFile(name.c_str(), format), 1) << format;
    FILE* fp = GDBOpen(name.c_str(), "r");
    ASSERT_NE(fp, nullptr) << format;
    std::vector<uint8_t> plane(200 * 100);
    const unsigned char* want[3] = {shown->GetRedData(), shown->GetGreenData(), shown->GetBlueData()};
    // Channels count from 1 and the array from 0, hence c - 1. The planes must match exactly, so a
    // lossy or colour-mapped file would fail.
    for (int c = 1; c <= 3; ++c) {
      GDBByteChanIO(fp, 0, 0, 0, 200, 100, plane.data(), 200, 100, 1, &c);
      EXPECT_EQ(std::vector<uint8_t>(want[c - 1], want[c - 1] + 200 * 100), plane) << format << " " << c;
    }
    GDBClose(fp);
  }
  // A data set that cannot be made: no file and the answer 0.
  EXPECT_EQ(g->CreateZyqFile(scratch_.file("none/g.zyq").c_str(), 3), 0);
  EXPECT_EQ(g->CreateZyqFile(scratch_.file("g.tif").c_str(), 7), 0);
  EXPECT_FALSE(std::ifstream(scratch_.file("g.tif")).good());
}

}  // namespace yxtgraph_test
