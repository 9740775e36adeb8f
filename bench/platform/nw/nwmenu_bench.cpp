// A pop-up menu of owner-drawn entries opened and closed as the toolkit
// does it (built, measured, drawn, closed by a key) against Cairo drawing
// the same texts on an image surface; the menu's time is also given as a
// multiple of Cairo's ("x_cairo").
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"
#include "platform/nw/nwtest.h"

namespace nwmenu_bench {

namespace {

const int kEntries = 45;
const int kOpens = 1000;
const int kRowH = 18, kWidth = 200;

std::vector<std::string>& Texts() {
  static std::vector<std::string> texts = [] {
    std::vector<std::string> v;
    for (int i = 0; i < kEntries; ++i) v.push_back("Menu entry number " + std::to_string(i));
    return v;
  }();
  return texts;
}

double gCairoSeconds = 0;  // per open, from the reference run first

// The owner measures and draws its entries: each one's text.
NWLRESULT Owner(NWHWND h, uint32_t m, NWWPARAM w, NWLPARAM l) {
  if (m == NW_WM_MEASUREITEM) {
    auto* mi = (NWMeasureItemStruct*)l;
    mi->itemWidth = kWidth;
    mi->itemHeight = kRowH;
    return 1;
  }
  if (m == NW_WM_DRAWITEM) {
    auto* di = (NWDrawItemStruct*)l;
    const std::string& t = Texts()[di->itemData];
    bool sel = di->itemState & NW_ODS_SELECTED;
    NWFillRect(di->hDC, &di->rcItem, NWGetSysColorBrush(sel ? NW_COLOR_HIGHLIGHT : NW_COLOR_MENU));
    NWSetBkMode(di->hDC, NW_TRANSPARENT);
    NWTextOut(di->hDC, di->rcItem.left + 13, di->rcItem.top + 2, t.data(), (int)t.size());
    return 1;
  }
  return NWDefWindowProc(h, m, w, l);
}

void BM_CairoMenuTexts(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth + 4, kEntries * kRowH + 4);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (int k = 0; k < kOpens; ++k) {
      cairo_set_source_rgb(cr, 0.83, 0.82, 0.78);
      cairo_paint(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      for (int i = 0; i < kEntries; ++i) {
        cairo_move_to(cr, 15, 2 + i * kRowH + 13);
        cairo_show_text(cr, Texts()[(size_t)i].c_str());
      }
      cairo_surface_flush(s);
    }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  gCairoSeconds = took.count() / ((double)state.iterations() * kOpens);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  state.SetItemsProcessed(state.iterations() * kOpens);
}
BENCHMARK(BM_CairoMenuTexts)->Unit(benchmark::kMillisecond);

void BM_PopupMenuOpenDrawClose(benchmark::State& state) {
  NWTestReset(1280, 1024, 24);
  NWWndClass wc{};
  wc.lpfnWndProc = Owner;
  wc.hInstance = NWGetModuleHandle();
  wc.lpszClassName = "Bench";
  NWRegisterClass(&wc);
  NWHWND win = NWCreateWindowEx(0, "Bench", "", NW_WS_POPUP | NW_WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                NWGetModuleHandle(), nullptr);
  NWTestPumpUntilIdle(100);
  // Shown and drawn, the menu is closed by the user's Escape.
  NWTestOnMenuIdle([](void*) { NWTestKey(NW_VK_ESCAPE, 1); }, nullptr);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (int k = 0; k < kOpens; ++k) {
      NWHMENU m = NWCreatePopupMenu();
      for (int i = 0; i < kEntries; ++i)
        NWAppendMenu(m, NW_MF_OWNERDRAW, (uintptr_t)(100 + i), (const char*)(uintptr_t)i);
      NWTrackPopupMenuEx(m, NW_TPM_RIGHTBUTTON, 300, 100, win, nullptr);
      NWDestroyMenu(m);
    }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  double per = took.count() / ((double)state.iterations() * kOpens);
  if (gCairoSeconds > 0) state.counters["x_cairo"] = per / gCairoSeconds;
  NWTestOnMenuIdle(nullptr, nullptr);
  NWTestReset(1280, 1024, 24);
  state.SetItemsProcessed(state.iterations() * kOpens);
}
BENCHMARK(BM_PopupMenuOpenDrawClose)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nwmenu_bench
