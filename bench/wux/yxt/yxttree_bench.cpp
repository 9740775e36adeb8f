// A tree of 100,000 items (1,000 collapsed parents of 100 leaves each):
// one parent expanded and collapsed again, each with its redraw of the
// page, 100 times, against Cairo drawing the same page of rows (dotted
// lines, expander boxes with their signs, texts) twice on an image surface
// as often. The tree's case reports its time as a multiple of Cairo's in
// "x_cairo".
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <string>

#include "benchscreen.h"
#include "platform/nw/nwtest.h"
#include "wux/yxt/yxttree.h"

namespace yxttree_bench {

namespace {

const int kParents = 1000, kLeaves = 100, kRounds = 100;
const int kWidth = 400, kHeight = 600, kRow = 23;
// Seconds for one iteration of BM_CairoTreePage, which is registered first so that
// BM_TreeExpandCollapse can divide by it; 0 means it has not run.
double gCairoSeconds = 0;

void BM_CairoTreePage(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  // (600 - 10) / 23 = 25 whole rows, the last ending at y 585.
  const int rows = (kHeight - 10) / kRow;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (int round = 0; round < 2 * kRounds; ++round) {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      for (int r = 0; r < rows; ++r) {
        const int y = 10 + r * kRow, x = 27;
        cairo_set_source_rgb(cr, 0.76, 0.76, 0.76);
        // The dots are 1 x 1 squares on every second pixel, gathered into one path and filled
        // together. The horizontal ones, at x 34, 36 and 38, start just right of the expander box.
        for (int py = y; py < y + kRow; py += 2) cairo_rectangle(cr, 10, py, 1, 1);
        for (int px = x + 7; px < x + 12; px += 2) cairo_rectangle(cr, px, y + 11, 1, 1);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // With the half-pixel offsets the outline covers pixels 21 to 33, centred on x = 27. The
        // sign's line covers 24 to 30 on the box's middle row, y + 11.
        cairo_rectangle(cr, x - 6 + 0.5, y + 5 + 0.5, 12, 12);
        cairo_move_to(cr, x - 3, y + 11.5);
        cairo_line_to(cr, x + 4, y + 11.5);
        cairo_stroke(cr);
        const std::string text = "Item " + std::to_string(r);
        cairo_move_to(cr, x + 19, y + 16);
        cairo_show_text(cr, text.c_str());
      }
      cairo_surface_flush(surface);
    }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  gCairoSeconds = took.count() / static_cast<double>(state.iterations());
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoTreePage)->Unit(benchmark::kMillisecond);

void BM_TreeExpandCollapse(benchmark::State& state) {
  BenchScreen screen(kWidth + 40, kHeight + 40);
  WUXWindow* window = screen.window;
  auto* tree = new YXTTree(window, "T", wuxXOff, 0, wuxYOff, 0, wuxXSize, kWidth, wuxYSize, kHeight);
  auto* root = new YXTTreeItem(tree, "Root");
  YXTTreeItem* chosen = nullptr;
  for (int p = 0; p < kParents; ++p) {
    // Each parent starts collapsed, so the leaves exist in the tree but take no rows until their
    // parent is expanded.
    auto* parent = new YXTTreeItem(root, ("Parent " + std::to_string(p)).c_str(), YXTResInitialState, 0);
    for (int l = 0; l < kLeaves; ++l) new YXTTreeItem(parent, ("Item " + std::to_string(l)).c_str());
    // With Root open, only Root and three parents come before this one, so its leaves unfold near
    // the top of the page and the redraw has visible rows to change.
    if (p == 3) chosen = parent;
  }
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // Empties the event queue so that the first showing is not charged to the timed rounds.
  NWTestPumpUntilIdle(1000);
  tree->Draw();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (int round = 0; round < kRounds; ++round) {
      // Each round ends collapsed as it began, so every round does the same work and no state
      // carries over between iterations.
      chosen->SetState(YXTExpanded, 1);
      chosen->SetState(YXTCollapsed, 1);
    }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double per = took.count() / static_cast<double>(state.iterations());
  // Both figures cover 200 page drawings per iteration, so the quotient compares equal amounts of
  // work.
  if (gCairoSeconds > 0) state.counters["x_cairo"] = per / gCairoSeconds;
  // An item here is one state change, two per round, not a tree item.
  state.SetItemsProcessed(state.iterations() * kRounds * 2);
}
BENCHMARK(BM_TreeExpandCollapse)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace yxttree_bench
