// Full presents of a 1280 x 1024 window through the X11 back end against
// a bare XPutImage of a buffer of the same size on the same connection,
// each waited for (XSync) so that the server has taken every pixel. Runs
// on the display in DISPLAY (e.g. under xvfb-run); skipped without one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"
#include "platform/nw/nwtest.h"

// After nw's headers: Xlib's macros would take names of other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace nwx11_bench {

namespace {

const int kWidth = 1280, kHeight = 1024;

NWLRESULT Proc(NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l) { return NWDefWindowProc(h, m, w, l); }

// The window, shown on the server; null without a display.
NWHWND Shown() {
  static NWHWND win = nullptr;
  if (win) return win;
  const char* display = getenv("DISPLAY");
  if (!display || !*display) return nullptr;
  setenv("ZYQ_NW_BACKEND", "x11", 1);
  NWWndClass wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = NWGetModuleHandle();
  wc.lpszClassName = "Bench";
  NWRegisterClass(&wc);
  win = NWCreateWindowEx(0, "Bench", "present", NW_WS_POPUP | NW_WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                         NWGetModuleHandle(), nullptr);
  auto* dpy = static_cast<Display*>(NWTestNativeDisplay());
  for (int i = 0; i < 500; ++i) {
    NWTestPumpUntilIdle(1000);
    XWindowAttributes a{};
    Window xid = NWTestNativeWindow(win);
    if (xid && XGetWindowAttributes(dpy, xid, &a) && a.map_state == IsViewable) break;
    NWWaitMessage(10000);
  }
  return win;
}

// The whole client area drawn (so the whole window changed) and presented.
void BM_X11FullPresent(benchmark::State& state) {
  NWHWND win = Shown();
  if (!win) return state.SkipWithError("DISPLAY is unset");
  auto* dpy = static_cast<Display*>(NWTestNativeDisplay());
  NWHDC dc = NWGetDC(win);
  NWHBRUSH brushes[2] = {NWCreateSolidBrush(NW_RGB(200, 40, 40)), NWCreateSolidBrush(NW_RGB(40, 40, 200))};
  NWRect all{0, 0, kWidth, kHeight};
  int n = 0;
  for (auto _ : state) {
    NWFillRect(dc, &all, brushes[++n & 1]);
    NWGdiFlush();
    XSync(dpy, False);
  }
  for (NWHBRUSH b : brushes) NWDeleteObject(b);
  NWReleaseDC(win, dc);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_X11FullPresent)->Unit(benchmark::kMillisecond);

// The reference: the same number of pixels put straight into the window.
void BM_BareXPutImage(benchmark::State& state) {
  NWHWND win = Shown();
  if (!win) return state.SkipWithError("DISPLAY is unset");
  auto* dpy = static_cast<Display*>(NWTestNativeDisplay());
  Window xid = NWTestNativeWindow(win);
  int screen = DefaultScreen(dpy);
  std::vector<uint32_t> px((size_t)kWidth * kHeight, 0x2828C8);
  XImage* img = XCreateImage(dpy, DefaultVisual(dpy, screen), (unsigned)DefaultDepth(dpy, screen), ZPixmap, 0,
                             reinterpret_cast<char*>(px.data()), kWidth, kHeight, 32, kWidth * 4);
  GC gc = XCreateGC(dpy, xid, 0, nullptr);
  int n = 0;
  for (auto _ : state) {
    px[0] = (uint32_t)++n;
    XPutImage(dpy, xid, gc, img, 0, 0, 0, 0, kWidth, kHeight);
    XSync(dpy, False);
  }
  XFreeGC(dpy, gc);
  img->data = nullptr;
  XDestroyImage(img);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareXPutImage)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nwx11_bench
