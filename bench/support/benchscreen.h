// A borderless window on a headless screen of 2560 x 400 pixels, for the
// benchmarks of the toolkit's self-drawn widgets.
#pragma once

#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

struct BenchScreen {
  BenchScreen() {
    NWTestReset(2560, 400, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    display = new WUXDisplay("Screen", wuxEnd);
    window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
  }
  ~BenchScreen() {
    window->DestroyNow();
    delete display;
  }
  BenchScreen(const BenchScreen&) = delete;
  BenchScreen& operator=(const BenchScreen&) = delete;

  WUXDisplay* display;
  WUXWindow* window;
};
