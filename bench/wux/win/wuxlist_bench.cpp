// 10,000 file names handed to a realised list with a horizontal scroll bar
// (entries added, each one's width estimated for the bar's extent) against
// Cairo measuring the same names with cairo_text_extents. The list's case
// reports its time as a multiple of Cairo's in "x_cairo".
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/list.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace wuxlist_bench {

namespace {

constexpr int kNames = 10000;
double gCairoSeconds = 0;

// Names as a folder of scenes holds them, of varied lengths.
const std::vector<std::string>& Names() {
  static std::vector<std::string> names;
  if (names.empty()) {
    static const char* const kinds[] = {"scene", "Ortho_Mosaic", "dem", "landcover_2024", "NDVI"};
    static const char* const endings[] = {".tif", ".zyq", ".img", ".shp", ".jp2"};
    char name[128];
    for (int i = 0; i < kNames; ++i) {
      std::snprintf(name, sizeof name, "%s_%05d_r%03d%s", kinds[i % 5], i, (i * 37) % 1000, endings[(i / 5) % 5]);
      names.push_back(name);
    }
  }
  return names;
}

// Two lists of the same names that differ, so that each SetList replaces.
char** Entries(int round) {
  auto** list = static_cast<char**>(std::calloc(kNames + 1, sizeof(char*)));
  for (int i = 0; i < kNames; ++i) list[i] = const_cast<char*>(Names()[(size_t)((i + round) % kNames)].c_str());
  return list;
}

void BM_CairoTextExtents(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  double widest = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (const std::string& name : Names()) {
      cairo_text_extents_t e;
      cairo_text_extents(cr, name.c_str(), &e);
      if (e.x_advance > widest) widest = e.x_advance;
    }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  gCairoSeconds = took.count() / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(widest);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_CairoTextExtents)->Unit(benchmark::kMillisecond);

void BM_ListSetList(benchmark::State& state) {
  NWTestReset(1280, 1024, 24);
  int argc = 0;
  char** argv = nullptr;
  WuxWinMain(NWGetModuleHandle(), 0, "", NW_SW_SHOWNORMAL, &argc, &argv);
  auto* display = new WUXDisplay("Bench", wuxEnd);
  auto* window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  auto* list = new WUXList(window, "Files", wuxHeightInChars, 20, wuxWidthInChars, 40, wuxHasScrollBar, 3, wuxEnd);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  char** lists[2] = {Entries(0), Entries(1)};
  int round = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) list->SetList(0, wuxStringList, lists[round++ & 1], wuxEnd);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double per = took.count() / static_cast<double>(state.iterations());
  if (gCairoSeconds > 0) state.counters["x_cairo"] = per / gCairoSeconds;
  std::free(lists[0]);
  std::free(lists[1]);
  window->DestroyNow();
  delete display;
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_ListSetList)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace wuxlist_bench
