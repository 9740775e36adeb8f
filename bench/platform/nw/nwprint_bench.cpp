// The printers' document writing against Cairo's own PDF and PostScript
// surfaces drawing the same: 100 pages of 10^4 small filled polygons each.
// Both sides write a file in the temporary folder; the ratio is
// nw time / Cairo time.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/nw/nwgdi.h"
#include "platform/nw/nwprint.h"

namespace nwprint_bench {

namespace {

using Clock = std::chrono::steady_clock;

// Race builds one triangle list and, in each iteration, passes it first to ThroughDC, which draws
// it through a printer device context, then to ThroughCairo, which draws it on a Cairo surface.
// Each call opens and closes its own document, so set-up and the final writing count on both
// sides. Polygon i is the three points from index i * 3, a layout that Triangles and both drawing
// functions share.
constexpr int kPages = 100, kPolygons = 10000;

// Triangles spread over an A4 page at 300 dpi, the same on every page.
std::vector<NWPoint> Triangles() {
  std::vector<NWPoint> pts;
  unsigned seed = 12345;
  // A linear congruential generator with a fixed seed gives the same triangles in every run. The
  // shift drops the low bits, which repeat with short periods.
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 8) % (unsigned)range);
  };
  for (int i = 0; i < kPolygons; ++i) {
    int x = next(2400), y = next(3400);
    pts.push_back(NWPoint{x, y});
    // Braced initialisers are evaluated left to right, so the order of the draws is fixed. The
    // largest coordinates are 2399 + 64 = 2463 and 3399 + 64 = 3463, inside a page of about 2480 x
    // 3508 dots.
    pts.push_back(NWPoint{x + 5 + next(60), y + next(20)});
    pts.push_back(NWPoint{x + next(30), y + 5 + next(60)});
  }
  return pts;
}

std::string Scratch(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  // The process id keeps the files of concurrent runs apart; an empty TMPDIR counts as unset.
  return std::string(dir && *dir ? dir : "/tmp") + "/nwprint_bench_" + std::to_string(getpid()) + name;
}

void ThroughDC(const char* printer, const std::vector<NWPoint>& tri, const std::string& out) {
  NWDevMode m{};
  NWGetDefaultDevMode(printer, &m);
  NWHDC dc = NWCreateDC("nw-cups", printer, "file:", &m);
  NWDocInfo doc{"bench", out.c_str(), nullptr};
  NWStartDoc(dc, &doc);
  // Without a pen the polygons get no outline, matching the plain cairo_fill on the other side.
  NWSelectObject(dc, NWGetStockObject(NW_NULL_PEN));
  NWHBRUSH brushes[2] = {NWCreateSolidBrush(NW_RGB(200, 30, 30)), NWCreateSolidBrush(NW_RGB(30, 30, 200))};
  for (int p = 0; p < kPages; ++p) {
    NWStartPage(dc);
    for (int i = 0; i < kPolygons; ++i) {
      // The brush changes for every polygon, so neither side can draw a run in one colour.
      NWSelectObject(dc, brushes[i & 1]);
      NWPolygon(dc, &tri[(size_t)i * 3], 3);
    }
    NWEndPage(dc);
  }
  NWEndDoc(dc);
  NWDeleteDC(dc);
  // One brush stays selected until the DC is gone, so the brushes are deleted after it.
  NWDeleteObject(brushes[0]);
  NWDeleteObject(brushes[1]);
}

void ThroughCairo(bool pdf, const std::vector<NWPoint>& tri, const std::string& out) {
  double w = 595.28, h = 841.89;
  cairo_surface_t* s = pdf ? cairo_pdf_surface_create(out.c_str(), w, h) : cairo_ps_surface_create(out.c_str(), w, h);
  cairo_t* cr = cairo_create(s);
  for (int p = 0; p < kPages; ++p) {
    cairo_save(cr);
    // Dots become points: x = 2400 lands at 2400 * 0.24 = 576. The save and restore around each
    // page keep the scale from multiplying into the next.
    cairo_scale(cr, 72.0 / 300, 72.0 / 300);
    for (int i = 0; i < kPolygons; ++i) {
      const NWPoint* t = &tri[(size_t)i * 3];
      if (i & 1)
        cairo_set_source_rgb(cr, 30 / 255.0, 30 / 255.0, 200 / 255.0);
      else
        cairo_set_source_rgb(cr, 200 / 255.0, 30 / 255.0, 30 / 255.0);
      cairo_move_to(cr, t[0].x, t[0].y);
      cairo_line_to(cr, t[1].x, t[1].y);
      cairo_line_to(cr, t[2].x, t[2].y);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Destroying the surface finishes the document, so this belongs to the timed work.
  cairo_surface_destroy(s);
}

void Race(benchmark::State& state, bool pdf) {
  std::vector<NWPoint> tri = Triangles();
  std::string ours = Scratch(pdf ? "_nw.pdf" : "_nw.ps"), theirs = Scratch(pdf ? "_cairo.pdf" : "_cairo.ps");
  double nw = 0, ref = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ThroughDC(pdf ? NW_PDF_PRINTER : NW_PS_PRINTER, tri, ours);
    auto t1 = Clock::now();
    ThroughCairo(pdf, tri, theirs);
    auto t2 = Clock::now();
    nw += std::chrono::duration<double>(t1 - t0).count();
    ref += std::chrono::duration<double>(t2 - t1).count();
  }
  unlink(ours.c_str());
  unlink(theirs.c_str());
  double n = (double)state.iterations();
  state.counters["nw_ms"] = nw / n * 1e3;
  state.counters["cairo_ms"] = ref / n * 1e3;
  state.counters["ratio"] = ref > 0 ? nw / ref : 0;
}

void BM_PdfPrinterVsCairoPdf(benchmark::State& state) { Race(state, true); }
void BM_PostScriptPrinterVsCairoPs(benchmark::State& state) { Race(state, false); }

}  // namespace

// The benchmark's own time covers both sides together; the counters separate them.
BENCHMARK(BM_PdfPrinterVsCairoPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostScriptPrinterVsCairoPs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace nwprint_bench
