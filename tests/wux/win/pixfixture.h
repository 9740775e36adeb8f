// Pixmaps realised on the headless screen: a display, a borderless window
// holding one pixmap, and readers of what the window and the store show.
#pragma once

#include <cstdint>
#include <vector>

#include "base/xom/dispatcher.h"
#include "winfixture.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/win/wingdi.h"
#include "wux/win/winmain.h"
#include "wux/win/winpixmap.h"
#include "wux/window.h"

class PixmapTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    WINSetHover(nullptr, nullptr);
    WINResetDCCache();
  }
  void TearDown() override {
    if (window_) window_->DestroyNow();
    window_ = nullptr;
    delete display_;
    display_ = nullptr;
    WINSetHover(nullptr, nullptr);
    WinTest::TearDown();
  }
  void OpenDisplay() {
    if (!display_) display_ = new WUXDisplay("Screen", wuxEnd);
  }
  // Runs the screen, the toolkit and the dispatcher until all are idle.
  static void PumpAll() {
    for (int round = 0; round < 20; round++) {
      int busy = 0;
      NWTestPumpUntilIdle(100);
      while (WUXProcessEvent()) busy = 1;
      while (XOMGetDispatcher()->Dispatch(EvAllButLowest)) busy = 1;
      if (!busy) break;
    }
  }
  // A pixmap of the size with the further keys, realised and shown; the
  // queue is left for the test to run.
  template <class... A>
  WUXPixmap* Make(int width, int height, A... args) {
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    auto* pixmap = new WUXPixmap(window_, "P", wuxXSize, width, wuxYSize, height, wuxXOff, 0, wuxYOff, 0, args...);
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    return pixmap;
  }
  static NWHWND Hwnd(const WUXPixmap* p) { return static_cast<NWHWND>(p->GetNTVElement()); }
  static WINPixmapRecord* Rec(const WUXPixmap* p) { return static_cast<WINPixmapRecord*>(p->GetNativeRecord()); }
  static uint32_t Front(const WUXPixmap* p, int x, int y) { return NWTestWindowPixel(Hwnd(p), x, y); }
  // The store, read past any clip a context left in its DC.
  static uint32_t Back(const WUXPixmap* p, int x, int y) {
    NWHDC dc = Rec(p)->backingDC;
    NWSelectClipRgn(dc, nullptr);
    WINResetDCCache();
    const NWCOLORREF c = NWGetPixel(dc, x, y);
    return (uint32_t{NW_GetRValue(c)} << 16) | (uint32_t{NW_GetGValue(c)} << 8) | NW_GetBValue(c);
  }
  // The screen point of a pixmap point.
  static NWPoint Screen(const WUXPixmap* p, int x, int y) {
    NWPoint pt{x, y};
    NWClientToScreen(Hwnd(p), &pt);
    return pt;
  }
  static uint32_t Rgb(const XOMColor& c) {
    return (uint32_t(c.GetRed()) << 16) | (uint32_t(c.GetGreen()) << 8) | uint32_t(c.GetBlue());
  }

  WUXDisplay* display_ = nullptr;
  WUXWindow* window_ = nullptr;
};

// Keeps copies of the toolkit events an object sends.
struct EventCopies {
  std::vector<XOMEvent*> events;
  XOMEvObject* watched = nullptr;
  explicit EventCopies(XOMEvObject* object, int code = -1) : watched(object) {
    object->AddCallback(code, Keep, EvImmediate, nullptr, this);
  }
  ~EventCopies() {
    watched->RemoveCallback(-1, Keep, EvAny, nullptr, this);
    for (XOMEvent* e : events) delete e;
  }
  static void Keep(XOMEvent* event) {
    static_cast<EventCopies*>(event->GetUserData())->events.push_back(event->Duplicate());
  }
  std::vector<const XOMEvent*> Of(int code) const {
    std::vector<const XOMEvent*> found;
    for (const XOMEvent* e : events)
      if (e->GetCode() == code) found.push_back(e);
    return found;
  }
};
