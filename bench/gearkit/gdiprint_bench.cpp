// A map page of 10^5 filled ten-vertex polygons, every third one with a
// pattern and every third one half transparent, printed through
// "GDIPRNScreen" to the "PDF File" printer, against Cairo's PDF surface
// filling the same polygons (the patterned ones with a repeating surface
// pattern of the same cell). The reference reports the ratio of its time
// to ours.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "benchscreen.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwprint.h"
#include "scatteredpolygons.h"
#include "wux/pixmap.h"

namespace gdiprint_bench {

namespace {

// Prints the same page of polygons twice, through the GDI printer device and through Cairo, and
// times each from opening the document to closing it. Both benchmarks draw the shared Polygons in
// the same order, with p % 3 choosing plain, patterned or half transparent. The printing benchmark
// leaves its mean time in gOurs, which the Cairo one divides into its own, so it has to run first.
constexpr int kSide = 2048;  // pixels at 300 dpi
constexpr int kPolygons = 100000;
constexpr int kVertices = 10;

// One flat array in which polygon p starts at p * kVertices. Both benchmarks call this before
// starting a clock, so making the vertices is not timed.
const std::vector<GDBVertex>& Polygons() {
  static const std::vector<GDBVertex> all = ScatteredPolygons(211u, kSide, kPolygons, kVertices);
  return all;
}

std::string OutputFile(const char* name) {
  // An unset or empty TMPDIR falls back to /tmp; the process id keeps runs at the same time from
  // sharing a file.
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/" + name + "-" + std::to_string(getpid()) + ".pdf";
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Mean seconds per printed page; while it is 0 the Cairo benchmark reports no ratio.
double gOurs = 0;

void BM_GDIPrinterPdfPage(benchmark::State& state) {
  BenchScreen screen(640, 480);
  auto* owner = new WUXPixmap(screen.window, "P", wuxXSize, 40, wuxYSize, 30, wuxEnd);
  screen.window->Popup(0, static_cast<const WUXArray*>(nullptr));
  NWTestPumpUntilIdle(1000);
  RegisterOMXDevice();
  GDIRegisterDevices();
  const std::string file = OutputFile("gdiprint-bench");
  const std::vector<GDBVertex>& all = Polygons();
  const double extent[4] = {0, 0, 1, 1}, spacing[2] = {0, 0};
  double total = 0;
  for (auto _ : state) {
    GDIPrintJob_t job{};
    NWDevMode mode{};
    mode.fields = NW_DM_PAPERWIDTH | NW_DM_PAPERLENGTH | NW_DM_PRINTQUALITY;
    // Paper sizes are in tenths of a millimetre, 254 to the inch: 2048 * 254 / 300 gives 1733
    // after integer division.
    mode.paperWidth = mode.paperLength = static_cast<int32_t>(kSide * 254 / 300);
    mode.printQuality = 300;
    GDIReadDevMode(&job, &mode);
    job.printerDC = NWCreateDC("nw-cups", NW_PDF_PRINTER, "file:", &mode);
    // Allocated with strdup because the end of the round releases it with std::free.
    job.outputFile = strdup(file.c_str());
    NWOpenPrinter(NW_PDF_PRINTER, &job.printer);
    VDS_t* vds = OMXCreateVDS();
    const auto start = std::chrono::steady_clock::now();
    if (GDIStartDocument(vds, &job, static_cast<NWHWND>(screen.window->GetNTVElement())) != 1 ||
        OMXOpenDevice(vds, "GDIPRNScreen", &job, owner) != 1) {
      // Leaves before any time is added; if this is the first round, total stays 0 and so does
      // gOurs.
      state.SkipWithError("the printer did not start");
      break;
    }
    OMXRedraw(vds);
    for (int p = 0; p < kPolygons; ++p) {
      const int kind = p % 3;
      if (kind == 1) {
        // The cell is drawn in a unit square at scale 8, so the line from 0.1 to 0.9 at height 0.5
        // corresponds to 0.8 to 7.2 at height 4 in Cairo's cell.
        OMXSetRep2PixScale(vds, 8);
        if (OMXSetPattern(vds, 7, 1, extent, nullptr, spacing, 0, 0) == 0) {
          OMXSetRgbColor(vds, 0, 120, 0);
          GDBVertex line[2] = {{0.1, 0.5, 0}, {0.9, 0.5, 0}};
          OMXLine(vds, line, 2);
          OMXEndPattern(vds);
        }
        // Back to 1 whether or not the cell was drawn, since the polygon's vertices are pixels.
        OMXSetRep2PixScale(vds, 1);
      }
      OMXSetRgbColor(vds, uint8_t(p), uint8_t(p >> 8), 200);
      // Set for every polygon, or the 50 of one would carry over to the next.
      OMXSetTransparency(vds, kind == 2 ? 50 : 0);
      OMXFilledPolygon(vds, all.data() + p * kVertices, kVertices);
    }
    OMXFlush(vds);
    // Closing is inside the timed part, to match cairo_surface_finish in the reference.
    OMXCloseDevice(vds);
    const double s = Seconds(start);
    total += s;
    state.SetIterationTime(s);
    OMXDestroyVDS(vds);
    std::free(job.outputFile);
  }
  unlink(file.c_str());
  gOurs = total / std::max<int64_t>(state.iterations(), 1);
}

void BM_CairoPdfPage(benchmark::State& state) {
  const std::string file = OutputFile("cairo-bench");
  const std::vector<GDBVertex>& all = Polygons();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // A PDF surface is measured in points, 72 to the inch, so the side is 2048 * 72 / 300 =
    // 491.52. The scale of 0.24 below lets the vertices and the 8 x 8 cell stay in pixels at 300
    // dpi.
    const double points = kSide * 72.0 / 300;
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), points, points);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 72.0 / 300, 72.0 / 300);
    cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cc = cairo_create(cell);
    cairo_set_source_rgb(cc, 0, 120 / 255.0, 0);
    cairo_move_to(cc, 0.8, 4);
    cairo_line_to(cc, 7.2, 4);
    cairo_stroke(cc);
    cairo_destroy(cc);
    cairo_pattern_t* tiles = cairo_pattern_create_for_surface(cell);
    // Without repetition the cell would paint once at the origin and leave the other patterned
    // polygons empty.
    cairo_pattern_set_extend(tiles, CAIRO_EXTEND_REPEAT);
    for (int p = 0; p < kPolygons; ++p) {
      const GDBVertex* v = all.data() + p * kVertices;
      const int kind = p % 3;
      if (kind == 1)
        cairo_set_source(cr, tiles);
      else
        cairo_set_source_rgba(cr, uint8_t(p) / 255.0, uint8_t(p >> 8) / 255.0, 200 / 255.0, kind == 2 ? 0.5 : 1);
      cairo_move_to(cr, v[0].x, v[0].y);
      for (int i = 1; i < kVertices; ++i) cairo_line_to(cr, v[i].x, v[i].y);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    cairo_pattern_destroy(tiles);
    cairo_surface_destroy(cell);
    cairo_destroy(cr);
    // Finishing writes out the rest of the PDF, so it must come before the clock is read.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    const double s = Seconds(start);
    total += s;
    state.SetIterationTime(s);
  }
  unlink(file.c_str());
  if (gOurs > 0) state.counters["ratio_to_ours"] = total / state.iterations() / gOurs;
}

}  // namespace

// Registered ahead of the Cairo benchmark so that, in the default order, gOurs is set when the
// ratio is taken.
BENCHMARK(BM_GDIPrinterPdfPage)->Iterations(2)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CairoPdfPage)->Iterations(2)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace gdiprint_bench
