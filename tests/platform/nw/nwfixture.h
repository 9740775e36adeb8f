// What the window layer's tests share: a clean headless screen per test,
// a clock the test moves, and a window class whose procedure records what
// it receives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"

// Debian's fontconfig loses a block while it parses its configuration; the
// leak checker is told so rather than failing every test that draws text.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

struct Seen {
  NWHWND hwnd;
  uint32_t msg;
  NWWPARAM wParam;
  NWLPARAM lParam;
};

class NwTest : public ::testing::Test {
 public:
  inline static int64_t nowMicros = 0;
  inline static std::vector<Seen> seen;
  // Runs for every message the recording class receives, before the
  // default handling; a true answer stops there with *result.
  inline static std::function<bool(NWHWND, uint32_t, NWWPARAM, NWLPARAM, NWLRESULT*)> handler;

  static int64_t Clock() { return nowMicros; }
  static void Advance(int ms) { nowMicros += (int64_t)ms * 1000; }

  static NWLRESULT RecProc(NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l) {
    seen.push_back(Seen{h, m, w, l});
    NWLRESULT r = 0;
    if (handler && handler(h, m, w, l, &r)) return r;
    return NWDefWindowProc(h, m, w, l);
  }

  void SetUp() override {
    if (const char* why = MissingDisplay()) GTEST_SKIP() << why;
    NWTestReset(1280, 1024, 24);
    nowMicros = 1000000000;
    NWTestSetClock(&NwTest::Clock);
    seen.clear();
    handler = nullptr;
    NWWndClass wc{};
    wc.style = NW_CS_DBLCLKS;
    wc.lpfnWndProc = &NwTest::RecProc;
    wc.hInstance = NWGetModuleHandle();
    wc.hCursor = NWLoadCursor(0, NW_IDC_ARROW);
    wc.hbrBackground = NWGetSysColorBrush(NW_COLOR_WINDOW);
    wc.lpszClassName = "Rec";
    ASSERT_TRUE(NWRegisterClass(&wc));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    handler = nullptr;
    NWTestReset(1280, 1024, 24);
    NWTestSetClock(nullptr);
  }

  static NWHWND TopLevel(int x, int y, int w, int h, uint32_t style = NW_WS_POPUP) {
    return NWCreateWindowEx(0, "Rec", "top", style, x, y, w, h, nullptr, nullptr, NWGetModuleHandle(), nullptr);
  }
  static NWHWND Child(NWHWND parent, const char* cls, const char* text, uint32_t style, int x, int y, int w, int h,
                      int id) {
    return NWCreateWindowEx(0, cls, text, NW_WS_CHILD | NW_WS_VISIBLE | style, x, y, w, h, parent,
                            (NWHMENU)(intptr_t)id, NWGetModuleHandle(), nullptr);
  }
  static int Count(uint32_t msg, NWHWND h = nullptr) {
    int n = 0;
    for (auto& s : seen)
      if (s.msg == msg && (!h || s.hwnd == h)) ++n;
    return n;
  }
  static const Seen* Last(uint32_t msg) {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->msg == msg) return &*it;
    return nullptr;
  }
};

using Pixels = std::set<std::pair<int, int>>;

inline Pixels Box(int l, int t, int r, int b) {
  Pixels p;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) p.insert({x, y});
  return p;
}

inline Pixels Minus(Pixels a, const Pixels& b) {
  for (auto& q : b) a.erase(q);
  return a;
}

// A memory DC on a white 32 x 32 bitmap; freed with the test.
struct Canvas {
  NWHDC dc;
  NWHBITMAP bmp;
  NWHGDIOBJ oldBmp;
  explicit Canvas(int w = 32, int h = 32) {
    dc = NWCreateCompatibleDC(nullptr);
    bmp = NWCreateCompatibleBitmap(dc, w, h);
    oldBmp = NWSelectObject(dc, bmp);
    NWRect all{0, 0, w, h};
    NWFillRect(dc, &all, (NWHBRUSH)NWGetStockObject(NW_WHITE_BRUSH));
  }
  ~Canvas() {
    NWSelectObject(dc, oldBmp);
    NWDeleteObject(bmp);
    NWDeleteDC(dc);
  }
  Pixels Where(NWCOLORREF c, int w = 32, int h = 32) const {
    Pixels p;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (NWGetPixel(dc, x, y) == c) p.insert({x, y});
    return p;
  }
};
