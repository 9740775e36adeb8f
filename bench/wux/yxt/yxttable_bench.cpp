// A full redraw of a 1280 x 1024 table of 100,000 rows whose owner hands
// over each text as the table asks (about 1,200 cells on screen), 100
// times, against Cairo painting the same cell backgrounds, grid lines and
// texts on an image surface of that size as often. The table's case
// reports its time as a multiple of Cairo's in "x_cairo".
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstdio>

#include "benchscreen.h"
#include "platform/nw/nwtest.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace yxttable_bench {

namespace {

const int kWidth = 1280, kHeight = 1024, kRounds = 100;
const int kColumns = 20, kRows = 100000, kCellWidth = 60, kCellHeight = 12;
// Outer sizes in the default grid style: one-pixel borders and margins.
const int kOuterWidth = kCellWidth + 4, kOuterHeight = kCellHeight + 4;
// Seconds for one Cairo iteration of 100 pages. BM_CairoTablePage must run first, which its
// earlier registration ensures; if it is filtered out this stays 0 and BM_TableRedraw reports no
// "x_cairo".
double gCairoSeconds = 0;

// Both cases take their strings from here, so they draw equal texts. The row is printed first
// though it is the second argument: column 19, row 99999 gives "R99999 C19", which fits the
// callers' 32 bytes.
void CellText(int column, int row, char* text, size_t size) { snprintf(text, size, "R%d C%d", row, column); }

void BM_CairoTablePage(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  // One outer cell is set aside at the left and at the top: (1280 - 64) / 64 + 1 = 20 columns and
  // (1024 - 16) / 16 + 1 = 64 rows, so each round issues 1,280 cells.
  const int columns = (kWidth - kOuterWidth) / kOuterWidth + 1, rows = (kHeight - kOuterHeight) / kOuterHeight + 1;
  char text[32];
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (int round = 0; round < kRounds; ++round) {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
          const int x = 1 + kOuterWidth + c * kOuterWidth, y = 1 + kOuterHeight + r * kOuterHeight;
          cairo_set_source_rgb(cr, 240 / 255.0, 240 / 255.0, 240 / 255.0);
          cairo_rectangle(cr, x, y, kOuterWidth, kOuterHeight);
          cairo_fill(cr);
          cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
          // Cairo centres a stroke on its path, so the half coordinates make each line cover one
          // whole pixel row or column. For the first cell (x 65, y 17) these are row 32 and column
          // 128. The fill above has emptied the path, so the background's outline is not stroked
          // too.
          cairo_move_to(cr, x, y + kOuterHeight - 0.5);
          cairo_line_to(cr, x + kOuterWidth - 1, y + kOuterHeight - 0.5);
          cairo_move_to(cr, x + kOuterWidth - 0.5, y);
          cairo_line_to(cr, x + kOuterWidth - 0.5, y + kOuterHeight);
          cairo_stroke(cr);
          CellText(c, r, text, sizeof text);
          cairo_set_source_rgb(cr, 0, 0, 0);
          // The point is the text's baseline, not its top: 13 pixels down in a cell 16 high.
          cairo_move_to(cr, x + 8, y + kOuterHeight - 3);
          cairo_show_text(cr, text);
        }
      cairo_surface_flush(surface);
    }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  gCairoSeconds = took.count() / static_cast<double>(state.iterations());
  state.counters["cells"] = columns * rows;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoTablePage)->Unit(benchmark::kMillisecond);

// Both ends of the requested range are inclusive, hence the <=. The casts are unchecked, so
// register this only for YXTTableDataFetchEvent::Code on a YXTTable.
void Fetch(XOMEvent* event) {
  auto* fetch = static_cast<YXTTableDataFetchEvent*>(event);
  auto* table = static_cast<YXTTable*>(event->GetSource());
  char text[32];
  for (int r = fetch->firstRow; r <= fetch->lastRow; ++r)
    for (int c = fetch->firstColumn; c <= fetch->lastColumn; ++c) {
      CellText(c, r, text, sizeof text);
      table->SetCellValues(c, r, wuxText, text, wuxEnd);
    }
}

void BM_TableRedraw(benchmark::State& state) {
  BenchScreen screen(kWidth + 40, kHeight + 40);
  WUXWindow* window = screen.window;
  auto* table = new YXTTable(window, "T", wuxXOff, 0, wuxYOff, 0, wuxXSize, kWidth, wuxYSize, kHeight, YXTResColumns,
                             kColumns, YXTResRows, kRows, YXTResCellWidth, kCellWidth, YXTResCellHeight, kCellHeight);
  // Added before Popup so that the first drawing can already fetch. Fetch finds the table through
  // the event's source and needs no user data.
  table->AddCallback(YXTTableDataFetchEvent::Code, Fetch, EvImmediate, nullptr, nullptr);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  // One draw before the clock starts keeps first-time work out of the measured rounds.
  table->Draw(1);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (int round = 0; round < kRounds; ++round) table->Draw(1);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double per = took.count() / static_cast<double>(state.iterations());
  if (gCairoSeconds > 0) state.counters["x_cairo"] = per / gCairoSeconds;
  state.counters["cells"] = table->GetNumColumnsShowing() * table->GetNumRowsShowing();
}
BENCHMARK(BM_TableRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace yxttable_bench
