// A borderless window on a headless screen (2560 x 400 pixels unless told
// otherwise), for the benchmarks of the toolkit's self-drawn widgets.
#pragma once

#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

struct BenchScreen {
  explicit BenchScreen(int width = 2560, int height = 400) {
    NWTestReset(width, height, 24);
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
