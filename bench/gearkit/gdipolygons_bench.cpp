// 10^5 filled ten-vertex polygons on a 2048 x 2048 "GDIMEMDevice" against
// the same polygons on the memory raster device ("Memory") and against
// Cairo filling them without antialiasing on an image surface of the same
// size. Each reference reports the ratio of its time to ours.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwtest.h"
#include "scatteredpolygons.h"

namespace gdipolygons_bench {

namespace {

constexpr int kSide = 2048;
constexpr int kPolygons = 100000;
constexpr int kVertices = 10;

const std::vector<GDBVertex>& Polygons() {
  static const std::vector<GDBVertex> all = ScatteredPolygons(119u, kSide, kPolygons, kVertices);
  return all;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double gOurs = 0;

// Fills every polygon on the named device, opened at the raster's size;
// plain leaves the GDI device's alpha renderer out.
double FillOn(benchmark::State& state, const char* device, bool gdi, bool plain = false) {
  VDS_t* vds = OMXCreateVDS();
  if (gdi)
    OMXOpenDevice(vds, device, kSide, kSide, 1, nullptr, nullptr, nullptr);
  else
    OMXOpenDevice(vds, device, kSide, kSide, 1);
  vds->scaling = 0;  // the vertices are pixels
  if (plain) GDIDetachRenderer(vds);
  const std::vector<GDBVertex>& all = Polygons();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int p = 0; p < kPolygons; ++p) {
      OMXSetRgbColor(vds, uint8_t(p), uint8_t(p >> 8), 200);
      OMXFilledPolygon(vds, all.data() + p * kVertices, kVertices);
    }
    OMXFlush(vds);
    const double s = Seconds(start);
    total += s;
    state.SetIterationTime(s);
  }
  OMXDestroyVDS(vds);
  return total / state.iterations();
}

void BM_GDIMEMDeviceFill(benchmark::State& state) {
  NWTestReset(1280, 1024, 24);
  RegisterOMXDevice();
  GDIRegisterDevices();
  gOurs = FillOn(state, "GDIMEMDevice", true);
}

// Where the time goes: the same device filling through GDI polygons alone.
void BM_GDIMEMDevicePlainGDIFill(benchmark::State& state) {
  const double mean = FillOn(state, "GDIMEMDevice", true, true);
  if (gOurs > 0) state.counters["ratio_to_ours"] = mean / gOurs;
}

void BM_MemoryDeviceFill(benchmark::State& state) {
  const double mean = FillOn(state, "Memory", false);
  if (gOurs > 0) state.counters["ratio_to_ours"] = mean / gOurs;
}

void BM_CairoFillNoAntialias(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  const std::vector<GDBVertex>& all = Polygons();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int p = 0; p < kPolygons; ++p) {
      const GDBVertex* v = all.data() + p * kVertices;
      cairo_set_source_rgb(cr, uint8_t(p) / 255.0, uint8_t(p >> 8) / 255.0, 200 / 255.0);
      cairo_move_to(cr, v[0].x, v[0].y);
      for (int i = 1; i < kVertices; ++i) cairo_line_to(cr, v[i].x, v[i].y);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    cairo_surface_flush(surface);
    const double s = Seconds(start);
    total += s;
    state.SetIterationTime(s);
  }
  if (gOurs > 0) state.counters["ratio_to_ours"] = total / state.iterations() / gOurs;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(BM_GDIMEMDeviceFill)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GDIMEMDevicePlainGDIFill)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MemoryDeviceFill)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CairoFillNoAntialias)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace gdipolygons_bench
