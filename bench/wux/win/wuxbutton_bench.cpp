// 10,000 drawings of an 80 x 24 text button by the toolkit's owner-draw
// handler (face, four bevel polylines, the label) against Cairo drawing the
// same face, bevel lines and text on an image surface. The button's case
// reports its time as a multiple of Cairo's in "x_cairo".
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>

#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/win/winbutton.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace wuxbutton_bench {

namespace {

// Times the same button picture drawn two ways, with kDrawings drawings in each benchmark
// iteration. The Cairo case leaves its seconds per iteration in gCairoSeconds, and the toolkit
// case divides its own figure by that. Google Benchmark runs cases in the order they are
// registered, so the Cairo case has to stay first; if a filter leaves it out, the value stays 0
// and no ratio is reported. Surface, font, window and device context are all set up before the
// clocks start.
constexpr int kDrawings = 10000;
constexpr int kWidth = 80, kHeight = 24;
double gCairoSeconds = 0;

// Strokes one open line through the points in order. The half-pixel shift puts the path on pixel
// centres: at x = 1 a vertical line of width 1 covers 1.0 to 2.0, one whole column, where an
// unshifted one would smear over two. The stroke also clears the path, so the next call starts
// afresh.
void Polyline(cairo_t* cr, double r, double g, double b, std::initializer_list<std::pair<int, int>> points) {
  cairo_set_source_rgb(cr, r, g, b);
  bool first = true;
  for (const auto& p : points) {
    if (first)
      cairo_move_to(cr, p.first + 0.5, p.second + 0.5);
    else
      cairo_line_to(cr, p.first + 0.5, p.second + 0.5);
    first = false;
  }
  cairo_stroke(cr);
}

void BM_CairoButton(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(s);
  cairo_set_line_width(cr, 1);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  const int l = 0, t = 0, rt = kWidth, b = kHeight;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (int i = 0; i < kDrawings; ++i) {
      cairo_set_source_rgb(cr, 0.83, 0.82, 0.78);
      cairo_paint(cr);
      Polyline(cr, 1, 1, 1, {{l + 1, b - 2}, {l + 1, t + 1}, {rt - 2, t + 1}});
      // This line has the face's own colour, so it shows nothing new, but its stroke still costs
      // time. Its end at x = 80 lies past the last column, 79, and is clipped.
      Polyline(cr, 0.83, 0.82, 0.78, {{l, b - 1}, {l, t}, {rt, t}});
      Polyline(cr, 0.5, 0.5, 0.5, {{rt - 2, t + 1}, {rt - 2, b - 2}, {l + 1, b - 2}});
      Polyline(cr, 0, 0, 0, {{rt - 1, t + 1}, {rt - 1, b - 1}, {l, b - 1}});
      cairo_move_to(cr, 20, 16);
      cairo_show_text(cr, "Apply");
    }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // The function may be called several times with growing iteration counts; each call overwrites
  // the value, so the last one stands.
  gCairoSeconds = took.count() / static_cast<double>(state.iterations());
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  state.SetItemsProcessed(state.iterations() * kDrawings);
}
BENCHMARK(BM_CairoButton)->Unit(benchmark::kMillisecond);

void BM_DrawButton(benchmark::State& state) {
  NWTestReset(1280, 1024, 24);
  int argc = 0;
  char** argv = nullptr;
  WuxWinMain(NWGetModuleHandle(), 0, "", NW_SW_SHOWNORMAL, &argc, &argv);
  auto* display = new WUXDisplay("Bench", wuxEnd);
  auto* window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  auto* button = new WUXButton(window, "Apply", wuxText, "Apply", wuxXOff, 0, wuxYOff, 0, wuxXSize, kWidth, wuxYSize,
                               kHeight, wuxEnd);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  auto hwnd = static_cast<NWHWND>(button->GetNTVElement());
  NWDrawItemStruct item{};
  item.CtlType = NW_ODT_BUTTON;
  item.hwndItem = hwnd;
  item.hDC = NWGetDC(hwnd);
  item.rcItem = NWRect{0, 0, kWidth, kHeight};
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (int i = 0; i < kDrawings; ++i) WINDrawButton(&item, button);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double per = took.count() / static_cast<double>(state.iterations());
  if (gCairoSeconds > 0) state.counters["x_cairo"] = per / gCairoSeconds;
  NWReleaseDC(hwnd, item.hDC);
  window->DestroyNow();
  delete display;
  state.SetItemsProcessed(state.iterations() * kDrawings);
}
BENCHMARK(BM_DrawButton)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace wuxbutton_bench
