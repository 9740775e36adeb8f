// The window layer's regions and stretching against Cairo doing the same
// work: two polygons combined and a fill clipped to the result, and a
// large image shrunk by area averaging. Each case times both sides in the
// same run and reports their ratio (nw time / Cairo time).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/nw/nw.h"
#include "platform/nw/nwgdi.h"

namespace nwgdi_bench {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Runs nw's side and Cairo's side in turn each iteration and reports
// both times and their ratio.
template <class NwSide, class CairoSide>
void Race(benchmark::State& state, NwSide&& nwSide, CairoSide&& cairoSide) {
  double nw = 0, ref = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    nwSide();
    // One reading ends the first side and starts the second, so no time between them goes
    // uncounted.
    auto t1 = Clock::now();
    cairoSide();
    auto t2 = Clock::now();
    nw += Seconds(t0, t1);
    ref += Seconds(t1, t2);
  }
  double n = (double)state.iterations();
  state.counters["nw_ms"] = nw / n * 1e3;
  state.counters["cairo_ms"] = ref / n * 1e3;
  // The guard avoids dividing by zero if the clock saw no time pass on Cairo's side.
  state.counters["ratio"] = ref > 0 ? nw / ref : 0;
}

// A ragged star of 1,000 vertices around (cx, cy) in a 1024-pixel square.
std::vector<NWPoint> Star(double cx, double cy, unsigned seed) {
  std::vector<NWPoint> p(1000);
  for (size_t i = 0; i < p.size(); ++i) {
    // A fixed seed gives the same star in every run; the unsigned product simply wraps.
    seed = seed * 1103515245u + 12345u;
    // The radius lies between 150 and 399, so both stars used below stay inside the square. With
    // seed 1 the first radius is 150 + 88 = 238 at angle 0, which puts the first vertex of the
    // star around (450, 500) at (688, 500).
    double r = 150 + (seed >> 16) % 250, a = 2 * M_PI * (double)i / (double)p.size();
    p[i] = NWPoint{(int)(cx + r * std::cos(a)), (int)(cy + r * std::sin(a))};
  }
  return p;
}

// This only adds to the current path and needs at least one point. The caller's cairo_clip uses
// the path up, so the next polygon starts with an empty one.
void CairoPolygon(cairo_t* cr, const std::vector<NWPoint>& p) {
  cairo_move_to(cr, p[0].x, p[0].y);
  for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].x, p[i].y);
  cairo_close_path(cr);
}

void BM_CombineRgnClippedFillVsCairo(benchmark::State& state) {
  const int side = 1024;
  std::vector<NWPoint> a = Star(450, 500, 1), b = Star(580, 520, 2);
  NWHDC dc = NWCreateCompatibleDC(nullptr);
  NWHBITMAP bmp = NWCreateBitmap(side, side);
  NWHGDIOBJ old = NWSelectObject(dc, bmp);
  NWHBRUSH brush = NWCreateSolidBrush(NW_RGB(200, 40, 40));
  NWRect all{0, 0, side, side};
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
  cairo_t* cr = cairo_create(s);
  // Regions are made of whole pixels, so Cairo's edges must be too. The even-odd rule below
  // likewise matches NW_ALTERNATE.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source_rgb(cr, 200 / 255.0, 40 / 255.0, 40 / 255.0);
  Race(
      state,
      [&] {
        NWHRGN ra = NWCreatePolygonRgn(a.data(), (int)a.size(), NW_ALTERNATE);
        NWHRGN rb = NWCreatePolygonRgn(b.data(), (int)b.size(), NW_ALTERNATE);
        // The result replaces ra, so no third region is needed and the two deletes below free
        // everything.
        NWCombineRgn(ra, ra, rb, NW_RGN_AND);
        NWSelectClipRgn(dc, ra);
        NWFillRect(dc, &all, brush);
        // A null region takes the clip off, so the next iteration starts with the whole bitmap
        // open again.
        NWSelectClipRgn(dc, nullptr);
        NWDeleteObject(ra);
        NWDeleteObject(rb);
      },
      [&] {
        // Clips in Cairo can only shrink. Without this save and the restore, each iteration would
        // start inside the last one's clip.
        cairo_save(cr);
        CairoPolygon(cr, a);
        cairo_clip(cr);
        CairoPolygon(cr, b);
        // A second clip is intersected with the first, which is Cairo's counterpart of NW_RGN_AND.
        cairo_clip(cr);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_flush(s);
      });
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  // The bitmap and brush can be deleted once the context has its old bitmap back; the context
  // itself goes last.
  NWSelectObject(dc, old);
  NWDeleteObject(brush);
  NWDeleteObject(bmp);
  NWDeleteDC(dc);
}
BENCHMARK(BM_CombineRgnClippedFillVsCairo)->Unit(benchmark::kMillisecond);

void BM_StretchDIBitsHalftoneVsCairoGood(benchmark::State& state) {
  const int src = 4096, dst = 1024;
  // No padding is needed, as 4096 * 3 = 12,288 is a multiple of four.
  size_t stride = (size_t)src * 3;
  std::vector<uint8_t> bits(stride * src);
  // Multiplying and keeping bits 24 to 31 gives noise-like bytes, such as 158 for i = 1 and 60 for
  // i = 2, so the averaging has no flat areas to work on.
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = (uint8_t)((i * 2654435761u) >> 24);
  NWBitmapInfo info{};
  // The negative height makes the rows top-down, so row y here is also row y of Cairo's image.
  info.bmiHeader = NWBitmapInfoHeader{sizeof(NWBitmapInfoHeader), src, -src, 1, 24, NW_BI_RGB, 0, 0, 0, 0, 0};
  NWHDC dc = NWCreateCompatibleDC(nullptr);
  NWHBITMAP bmp = NWCreateBitmap(dst, dst);
  NWHGDIOBJ old = NWSelectObject(dc, bmp);
  NWSetStretchBltMode(dc, NW_HALFTONE);
  // Cairo gets the same pixels in its own layout, made once as the DIB is.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, src, src);
  uint8_t* data = cairo_image_surface_get_data(image);
  // Cairo chooses its own row length, so it is asked for, not computed.
  int cs = cairo_image_surface_get_stride(image);
  for (int y = 0; y < src; ++y)
    for (int x = 0; x < src; ++x) {
      // A DIB pixel is stored blue, green, red, while Cairo wants one 32-bit value with red
      // highest: bytes 10, 20, 30 become 0x001E140A.
      const uint8_t* p = &bits[(size_t)y * stride + (size_t)x * 3];
      *(uint32_t*)(data + (size_t)y * (size_t)cs + (size_t)x * 4) = (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
    }
  // Cairo must be told that its pixels were written directly, or it may go on using what it had
  // cached.
  cairo_surface_mark_dirty(image);
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, dst, dst);
  cairo_t* cr = cairo_create(target);
  Race(
      state,
      [&] { NWStretchDIBits(dc, 0, 0, dst, dst, 0, 0, src, src, bits.data(), &info, NW_DIB_RGB_COLORS, NW_SRCCOPY); },
      [&] {
        cairo_save(cr);
        // The factor is 1024 / 4096 = 0.25, so a target pixel stands for 4 by 4 source pixels. It
        // must be set before the source, which is fixed to the scale in force at that moment.
        cairo_scale(cr, (double)dst / src, (double)dst / src);
        cairo_set_source_surface(cr, image, 0, 0);
        // The filter belongs to the pattern, and the call above makes a new pattern each time, so
        // it has to be set in every iteration.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_flush(target);
      });
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  cairo_surface_destroy(image);
  NWSelectObject(dc, old);
  NWDeleteObject(bmp);
  NWDeleteDC(dc);
}
BENCHMARK(BM_StretchDIBitsHalftoneVsCairoGood)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace nwgdi_bench
