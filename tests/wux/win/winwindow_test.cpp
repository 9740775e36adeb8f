/*
 * Checks the native window layer: class registration and procedures, placement and frames, the
 * action row's sash, native messages turned into geometry and events, focus, overlap and area
 * titles. Every test starts with the instance handle set and a fresh display_. Tests that build
 * windows pop them up before they use a handle, compare native rectangles, pixels or logged events
 * with the element's own values, and end with DestroyNow. The class procedures, the action button
 * factory and the frame painter are shared beyond a single window, so a test that replaces one
 * puts the former value back.
 */
#include "wux/win/winwindow.h"

#include <string>
#include <vector>

#include "../recording.h"
#include "winfixture.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/parent.h"
#include "wux/win/winpopup.h"
#include "wux/win/winspin.h"
#include "wux/window.h"

namespace winwindow_test {

namespace {

// A window that counts the sizes its native side reports.
class SizedWindow : public WUXWindow {
 public:
  // Hands the whole tagged argument list on to the base, so callers end it with wuxEnd as for any
  // WUXWindow.
  template <class... A>
  SizedWindow(WUXParent* parent, const char* name, A... args) : WUXWindow(parent, name, args...) {}
  void _Resize(int w, int h) override {
    // Recorded before the base acts, so a report that repeats the current size counts too.
    resizes.push_back({w, h});
    WUXWindow::_Resize(w, h);
  }
  std::vector<std::pair<int, int>> resizes;
};

class WindowTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    // Window class names are built from this handle, so it is set before the display is made.
    WINGetStartup()->hInstance = NWGetModuleHandle();
    display_ = new WUXDisplay("Screen", wuxEnd);
  }
  void TearDown() override {
    // The display goes first, while the native side that the base class tears down is still there.
    delete display_;
    WinTest::TearDown();
  }
  static NWHWND Hwnd(WUXElement* w) { return static_cast<NWHWND>(w->GetNTVElement()); }
  static NWRect WindowRect(NWHWND h) {
    NWRect r{};
    NWGetWindowRect(h, &r);
    return r;
  }
  static NWRect ClientRect(NWHWND h) {
    NWRect r{};
    NWGetClientRect(h, &r);
    return r;
  }

  WUXDisplay* display_ = nullptr;
};

TEST_F(WindowTest, ClassesCarryTheInstance) {
  const NWHINSTANCE mine = WINGetStartup()->hInstance;
  const std::string first = WINClassName("WUX_MAIN");
  EXPECT_EQ(first, "WUX_MAIN" + std::to_string(mine));
  // Asking under another instance registers a second class beside the first, as the NWGetClassInfo
  // calls below confirm. The handle is put back at once because later names depend on it.
  WINGetStartup()->hInstance = mine + 1;
  const std::string second = WINClassName("WUX_MAIN");
  WINGetStartup()->hInstance = mine;
  EXPECT_EQ(second, "WUX_MAIN" + std::to_string(mine + 1));
  NWWndClass wc{};
  EXPECT_TRUE(NWGetClassInfo(mine, first.c_str(), &wc));
  EXPECT_TRUE(NWGetClassInfo(mine + 1, second.c_str(), &wc));
  EXPECT_EQ(wc.lpfnWndProc, &WndProc);
  // The system's own classes get no instance suffix; EDIT comes back in lower case and LISTBOX as
  // it was given.
  EXPECT_STREQ(WINClassName("EDIT"), "edit");
  EXPECT_STREQ(WINClassName("LISTBOX"), "LISTBOX");
}

// A window procedure is a plain function with no user data, so what it records goes into a global
// that the test clears before use.
std::vector<uint32_t> gClassMessages;
NWLRESULT RecordClassMessages(NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l) {
  gClassMessages.push_back(m);
  // Passing everything on to the default procedure keeps creation and destruction working while
  // this one is installed.
  return NWDefWindowProc(h, m, w, l);
}

TEST_F(WindowTest, PopupAndSpinButtonClassesReachTheirInstalledProcedures) {
  const NWHINSTANCE mine = WINGetStartup()->hInstance;
  struct Case {
    const char* base;
    int background;
    NWWNDPROC installed;  // by the native layer's start
  } cases[] = {{"WUX_POPUP", NW_COLOR_BTNFACE, MsgPopUpProc}, {"WUX_SPINBUTTON", NW_COLOR_BTNFACE, WINSpinButtonProc}};
  for (const Case& c : cases) {
    const std::string name = WINClassName(c.base);
    EXPECT_EQ(name, c.base + std::to_string(mine));
    NWWndClass wc{};
    ASSERT_TRUE(NWGetClassInfo(mine, name.c_str(), &wc)) << c.base;
    EXPECT_EQ(wc.style, uint32_t{NW_CS_HREDRAW | NW_CS_VREDRAW});
    EXPECT_EQ(wc.hIcon, nullptr);
    EXPECT_EQ(wc.hCursor, NWLoadCursor(0, NW_IDC_ARROW));
    EXPECT_EQ(wc.hbrBackground, NWGetSysColorBrush(c.background));
    EXPECT_EQ(wc.cbWndExtra, 0);

    // Windows made before the procedure arrives use it all the same.
    NWHWND h = NWCreateWindowEx(0, name.c_str(), "", NW_WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, mine, nullptr);
    ASSERT_NE(h, nullptr);
    // Without this the second class would still see the message recorded for the first, and the
    // comparison below allows exactly one.
    gClassMessages.clear();
    // WINSetClassProcedure answers the procedure it replaces. The first call thus shows what was
    // installed at the start, and the second, which puts it back, shows that the replacement had
    // taken hold.
    EXPECT_EQ(WINSetClassProcedure(c.base, RecordClassMessages), c.installed);
    NWSendMessage(h, NW_WM_USER + 7, 0, 0);
    EXPECT_EQ(gClassMessages, std::vector<uint32_t>{NW_WM_USER + 7}) << c.base;
    EXPECT_EQ(WINSetClassProcedure(c.base, c.installed), &RecordClassMessages);
    NWDestroyWindow(h);
  }
  // The main window class takes no procedure this way: the answer is nullptr, and WndProc stays
  // the one it was registered with.
  EXPECT_EQ(WINSetClassProcedure("WUX_MAIN", RecordClassMessages), nullptr);
}

TEST_F(WindowTest, PlacementAndFrames) {
  struct Case {
    int x, style, resizable;
    bool outerIsElement;  // else the client area is
  } cases[] = {{100, 1, 0, true}, {100, 0, 0, false}, {100, 0, 1, false}, {-1000, 0, 0, false}};
  for (const Case& c : cases) {
    // Without a display to centre on, -1000 reaches the native side.
    auto* w = new WUXWindow(c.x == -1000 ? nullptr : display_, "W", wuxXOff, c.x, wuxYOff, 500, wuxXSize, 200, wuxYSize,
                            120, wuxWindowStyle, c.style, wuxResizable, c.resizable ? WUXOBoth : WUXONone, wuxEnd);
    w->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWHWND h = Hwnd(w);
    ASSERT_NE(h, nullptr);
    const NWRect outer = WindowRect(h), client = ClientRect(h);
    // With style 1 the whole window measures 200 by 120. With style 0 the client area does, and
    // the frame is added around it.
    const NWRect& sized = c.outerIsElement ? outer : client;
    EXPECT_EQ(sized.right - sized.left, 200) << c.style;
    EXPECT_EQ(sized.bottom - sized.top, 120) << c.style;
    if (c.x == -1000) {
      // Placed by the system, whatever the y offset.
      EXPECT_EQ(outer.left, 32);
      EXPECT_EQ(outer.top, 32);
    } else {
      EXPECT_EQ(outer.left, 100);
      EXPECT_EQ(outer.top, 500);
    }
    // A fixed size bounds the tracking sizes.
    NWMinMaxInfo info{};
    NWSendMessage(h, NW_WM_GETMINMAXINFO, 0, reinterpret_cast<NWLPARAM>(&info));
    if (!c.resizable) {
      // Both limits equal the outer size, frame included, which leaves no room to drag. The width
      // is checked on the minimum and the height on the maximum.
      EXPECT_EQ(info.ptMinTrackSize.x, outer.right - outer.left);
      EXPECT_EQ(info.ptMaxTrackSize.y, outer.bottom - outer.top);
    }
    w->DestroyNow();
    EXPECT_FALSE(NWIsWindow(h));
    // The system may give the same handle value to a later window, so the lookup has to forget it
    // on destruction.
    EXPECT_EQ(WINFindWindow(h), nullptr);
  }
}

// Gives the action row a recording element of a known 60 by 20 in place of a real button; the
// resources passed in are ignored.
WUXElement* MakeButton(WUXWindow* window, const char* name, const WUXResList&) {
  auto* b = new RecElement(window, name, 3);
  b->_Resize(60, 20);
  return b;
}

TEST_F(WindowTest, SashLiesOnePixelAboveTheActionRow) {
  // Installed before AddActionButton, which gets its button from the factory.
  WUXActionButtonFactory former = WUXSetActionButtonFactory(MakeButton);
  auto* w = new WUXWindow(display_, "Dialog", wuxXOff, 10, wuxYOff, 10, wuxXSize, 200, wuxYSize, 120, wuxEnd);
  WUXElement* ok = w->AddActionButton("OK", wuxEnd);
  w->Popup(0, static_cast<const WUXArray*>(nullptr));
  // Put back before the first ASSERT, so that a failure there cannot leave the factory in place
  // for later tests.
  WUXSetActionButtonFactory(former);
  NWHWND sash = NWTestFindWindow("static", "button-sash", -1, nullptr);
  ASSERT_NE(sash, nullptr);
  EXPECT_EQ(NWGetParent(sash), Hwnd(w));
  const NWRect r = WindowRect(sash);
  EXPECT_EQ(r.bottom - r.top, 1);
  NWPoint origin{0, 0};
  NWClientToScreen(Hwnd(w), &origin);
  // The sash is measured on the screen and the button from the client area, so the client origin
  // is subtracted. With an indent of 6, a button at 90 puts the sash at 84.
  EXPECT_EQ(r.top - origin.y, ok->GetWinYOff() - display_->GetIndent());
  w->DestroyNow();
  EXPECT_EQ(NWTestFindWindow("static", "button-sash", -1, nullptr), nullptr);
}

int gPaintsInLoop = 0;
// Counts a paint only when it comes inside the size loop after the size has changed, which is when
// a frame would be drawn for a size that is not final. The painter receives nothing but the
// window, hence the global counter.
void CountFrames(WUXWindow* window) {
  auto* r = static_cast<WINWindowRecord*>(window->GetNativeRecord());
  if (r->bInResize && r->sizeChanged) ++gPaintsInLoop;
}

TEST_F(WindowTest, NativeMessagesBecomeGeometryAndEvents) {
  auto* w = new SizedWindow(display_, "Main", wuxXOff, 300, wuxYOff, 300, wuxXSize, 200, wuxYSize, 120, wuxResizable,
                            WUXOBoth, wuxPopdownWindow, 0, wuxEnd);
  w->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  NWHWND h = Hwnd(w);
  EXPECT_TRUE(w->resizes.empty());  // popping up resizes nothing

  {
    // The close box only asks.
    EventLog events;
    events.Watch(w);
    NWSendMessage(h, NW_WM_CLOSE, 0, 0);
    // With wuxPopdownWindow 0 the request is reported once and nothing else happens: the window
    // stays alive and showing.
    EXPECT_EQ(events.Count(WUXCloseRequestEvent::Code), 1);
    EXPECT_TRUE(NWIsWindow(h));
    EXPECT_TRUE(w->IsShowing());
  }

  // A move message carries each coordinate in 16 bits, and -50 read without its sign would come
  // out as 65486. The outer size of 204 by 124 keeps the client area at 200 by 120.
  NWMoveWindow(h, -50, -20, 204, 124, 1);
  NWTestPumpUntilIdle(1000);
  EXPECT_LT(w->GetXOff(), 0);
  EXPECT_LT(w->GetYOff(), 0);

  // A drag resizes once, at its end, and paints no frames meanwhile.
  gPaintsInLoop = 0;
  WINFramePainter formerPainter = WINSetFramePainter(CountFrames);
  // Drops anything the move above reported, so that only the drag is counted.
  w->resizes.clear();
  NWTestSizeMove(h, 10, 10, 304, 224);
  NWTestPumpUntilIdle(1000);
  WINSetFramePainter(formerPainter);
  ASSERT_EQ(w->resizes.size(), 1u);
  // The drag ends at an outer size of 304 by 224; the frame takes 4 each way, which leaves 300 by
  // 220 for the element.
  EXPECT_EQ(w->resizes[0], std::make_pair(300, 220));
  EXPECT_EQ(gPaintsInLoop, 0);
  w->DestroyNow();
}

// Focus that moves to one of the window's own controls leaves it focused:
// a drop-down list closes on losing focus, and the click into its list
// must not close it first. Focus that leaves for another window, or for
// none, is lost.
TEST_F(WindowTest, FocusMovingToItsOwnControlIsNotLost) {
  auto* w = new WUXWindow(display_, "Drop", wuxXOff, 100, wuxYOff, 100, wuxEnd);
  auto* control = new WUXButton(w, "Entry", wuxText, "Entry", wuxEnd);
  auto* other = new WUXWindow(display_, "Other", wuxXOff, 400, wuxYOff, 100, wuxEnd);
  w->Popup(0, static_cast<const WUXArray*>(nullptr));
  other->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  ASSERT_NE(Hwnd(control), nullptr);
  struct Case {
    const char* what;
    NWHWND next;
    int lost;
  } const cases[] = {{"its own control", Hwnd(control), 0}, {"another window", Hwnd(other), 1}, {"none", nullptr, 1}};
  for (const Case& c : cases) {
    EventLog events;
    events.Watch(w);
    // The message names the window that gains the focus, so sending it by hand tries each
    // destination without moving the real focus.
    NWSendMessage(Hwnd(w), NW_WM_KILLFOCUS, reinterpret_cast<NWWPARAM>(c.next), 0);
    EXPECT_EQ(events.Count(WUXLoseFocusEvent::Code), c.lost) << c.what;
  }
  other->DestroyNow();
  w->DestroyNow();
}

TEST_F(WindowTest, ObscuredByTheWindowAbove) {
  auto* low =
      new WUXWindow(display_, "Low", wuxXOff, 0, wuxYOff, 0, wuxXSize, 200, wuxYSize, 100, wuxWindowStyle, 1, wuxEnd);
  auto* high = new WUXWindow(display_, "High", wuxXOff, 150, wuxYOff, 60, wuxXSize, 200, wuxYSize, 100, wuxWindowStyle,
                             1, wuxEnd);
  low->Popup(0, static_cast<const WUXArray*>(nullptr));
  // Nothing lies above the window yet, so this is the value to compare with once High appears.
  EXPECT_EQ(low->IsObscured(), 0);
  high->Popup(0, static_cast<const WUXArray*>(nullptr));
  XOMRect overlap;
  EXPECT_EQ(low->IsObscured(&overlap), 1);
  EXPECT_EQ(overlap.x, 150);
  EXPECT_EQ(overlap.y, 60);
  // Low covers 0 to 200 across and 0 to 100 down, and High starts at (150, 60). They share 200 -
  // 150 = 50 by 100 - 60 = 40 pixels.
  EXPECT_EQ(overlap.width, 50);
  EXPECT_EQ(overlap.height, 40);
  // High was popped up last and lies on top, and an overlap counts only against the window
  // beneath.
  EXPECT_EQ(high->IsObscured(), 0);
  // High still exists after this but is no longer shown, so it must stop counting as an obstacle.
  high->Popdown();
  EXPECT_EQ(low->IsObscured(), 0);
  high->DestroyNow();
  low->DestroyNow();
}

TEST_F(WindowTest, TitledAreasShowTheirTitles) {
  auto* w = new WUXWindow(display_, "Areas", wuxXOff, 20, wuxYOff, 20, wuxEnd);
  auto* a = new WUXArea(w, "First", wuxTitle, "Alpha", wuxXSize, 150, wuxYSize, 60, wuxEnd);
  auto* b = new WUXArea(w, "Second", wuxTitle, "Beta", wuxXSize, 150, wuxYSize, 60, wuxXOff, 0, wuxYOff, 90, wuxEnd);
  w->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  for (WUXArea* area : {a, b}) {
    NWHWND title = NWTestFindWindow("static", area->GetText(), -1, nullptr);
    ASSERT_NE(title, nullptr) << area->GetText();
    NWRect r = WindowRect(title);
    NWPoint origin{0, 0};
    NWClientToScreen(Hwnd(w), &origin);
    // The title starts two pixels inside the area's margin, while its top is level with the area's
    // own top edge.
    EXPECT_EQ(r.left - origin.x, area->GetWinXOff() + area->GetMargin() + 2);
    EXPECT_EQ(r.top - origin.y, area->GetWinYOff());
    // Some pixel of the title is drawn in another colour than the window.
    const uint32_t background = NWTestWindowPixel(Hwnd(w), 1, 1);
    // The title's rectangle is in screen coordinates and NWTestWindowPixel takes client ones, so
    // the origin is subtracted for each pixel. The search ends at the first pixel that differs.
    bool drawn = false;
    for (int y = r.top; y < r.bottom && !drawn; ++y)
      for (int x = r.left; x < r.right && !drawn; ++x)
        drawn = NWTestWindowPixel(Hwnd(w), x - origin.x, y - origin.y) != background;
    EXPECT_TRUE(drawn) << area->GetText();
  }
  EXPECT_EQ(NWTestWritePNG(Hwnd(w), scratch_.file("areas.png").c_str()), 1);
  a->SetText("Gamma", 0);
  // The title is looked up by its text, so finding "Gamma" shows that SetText reached the control
  // of an area already on screen.
  EXPECT_NE(NWTestFindWindow("static", "Gamma", -1, nullptr), nullptr);
  w->DestroyNow();
  EXPECT_EQ(NWTestFindWindow("static", "Beta", -1, nullptr), nullptr);
}

}  // namespace

}  // namespace winwindow_test
