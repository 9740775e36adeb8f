// The basic widgets on the headless screen: a display and one borderless
// window without margin for them, realised when the test shows it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "winfixture.h"
#include "wux/display.h"
#include "wux/win/winwidgets.h"
#include "wux/window.h"

class WidgetTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    if (IsSkipped()) return;
    WINGetStartup()->hInstance = NWGetModuleHandle();
    display_ = new WUXDisplay("Screen", wuxEnd);
    window_ = new WUXWindow(display_, "W", wuxXOff, 10, wuxYOff, 10, wuxXSize, 500, wuxYSize, 400, wuxWindowStyle, 1,
                            wuxMargin, 0, wuxEnd);
  }
  void TearDown() override {
    if (window_) window_->DestroyNow();
    delete display_;
    WinTest::TearDown();
  }
  void Show() {
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
  }
  static NWHWND Hwnd(const WUXElement* e) { return static_cast<NWHWND>(e->GetNTVElement()); }
  // A control's rectangle in its window's client coordinates.
  static NWRect Placed(NWHWND h) {
    NWRect r{};
    NWGetWindowRect(h, &r);
    NWPoint origin{0, 0};
    NWClientToScreen(NWGetParent(h), &origin);
    return NWRect{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
  }
  static std::string Text(NWHWND h) {
    char* t = WINControlText(h);
    std::string s = t;
    std::free(t);
    return s;
  }
  // A notification of the element's control, as the control sends it.
  static NWLRESULT Command(const WUXElement* e, int code) {
    NWHWND h = Hwnd(e);
    return NWSendMessage(NWGetParent(h), NW_WM_COMMAND,
                         static_cast<NWWPARAM>((static_cast<uint32_t>(code) << 16) | NWGetDlgCtrlID(h)),
                         reinterpret_cast<NWLPARAM>(h));
  }

  WUXDisplay* display_ = nullptr;
  WUXWindow* window_ = nullptr;
};
