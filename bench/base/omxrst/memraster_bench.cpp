// Filling and stroking on the memory device against what a user would
// compare with: a 10^4-vertex polygon filled into a 4096 x 4096 planar
// raster against "gdal_rasterize -burn" of the same polygon into a raster
// of the same size (gdal-bin, "tools/install-deps.sh bench"), the two
// pixel sets compared here; and a 10^5-vertex polyline 4 pixels wide
// against Cairo stroking it without antialiasing on an image surface.
// Each reference reports the ratio of its time to ours.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/memdevice.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace memraster_bench {

namespace {

// Times two pairs of cases that meet through globals: each memory device case stores its mean
// seconds, and the reference registered after it divides its own mean by that figure. The fill
// case also leaves a copy of plane 0 for the pixel comparison. Both cases of a pair draw the same
// vertices, built once on first use. A ratio above 1 means the memory device was quicker; it is
// left out when the first case of the pair has not run.
constexpr int kSide = 4096;

// A star-shaped polygon whose radius wanders, so rows cross many edges.
const std::vector<GDBVertex>& Polygon() {
  // The seed is fixed, so each run draws the same shape. noise >> 8 keeps 24 bits, which puts the
  // radius in [600, 2000) and every vertex inside the raster. For i = 0 noise becomes 1193672923,
  // the radius about 989.09 and the vertex about (3037.22, 2048.38).
  static const std::vector<GDBVertex> polygon = [] {
    std::vector<GDBVertex> v;
    uint32_t noise = 108;
    for (int i = 0; i < 10000; ++i) {
      noise = noise * 1664525u + 1013904223u;
      const double a = 2 * M_PI * i / 10000.0;
      const double r = 600 + 1400.0 * (noise >> 8) / double(1u << 24);
      v.push_back({kSide / 2 + r * std::cos(a) + 0.123, kSide / 2 + r * std::sin(a) + 0.377, 0});
    }
    return v;
  }();
  return polygon;
}

// A random walk across the raster.
const std::vector<GDBVertex>& Polyline() {
  static const std::vector<GDBVertex> line = [] {
    std::vector<GDBVertex> v;
    uint32_t noise = 2026;
    double x = kSide / 2, y = kSide / 2;
    for (int i = 0; i < 100000; ++i) {
      noise = noise * 1664525u + 1013904223u;
      const double a = 2 * M_PI * (noise >> 8) / double(1u << 24);
      // A step is 20 pixels long unless the clamp to 8..4088 shortens it; the clamp keeps the
      // centre line off the raster's border.
      x = std::fmin(std::fmax(x + 20 * std::cos(a), 8), kSide - 8);
      y = std::fmin(std::fmax(y + 20 * std::sin(a), 8), kSide - 8);
      v.push_back({x, y, 0});
    }
    return v;
  }();
  return line;
}

// Owns one open device context for the length of a case. Pixels needed later must be copied out
// before the destructor runs.
struct Raster {
  VDS_t* vds;
  Raster() {
    RegisterOMXDevice();
    vds = OMXCreateVDS();
    OMXOpenDevice(vds, "Memory", kSide, kSide, 1);
    vds->scaling = 0;  // the vertices are pixels
    OMXSetRgbColor(vds, 255, 255, 255);
  }
  ~Raster() { OMXDestroyVDS(vds); }
  void Wipe() { std::fill(vds->planes[0], vds->planes[0] + int64_t{kSide} * kSide, 0); }
};

double gOurFill = 0, gOurLine = 0;
std::vector<uint8_t> gOurFillPixels;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MEMFilledPolygon(benchmark::State& state) {
  Raster r;
  const std::vector<GDBVertex>& polygon = Polygon();
  double total = 0;
  for (auto _ : state) {
    // Clearing stays outside the timed span; manual timing reports just the seconds passed to
    // SetIterationTime.
    r.Wipe();
    const auto start = std::chrono::steady_clock::now();
    MEMFilledPolygon(r.vds, polygon.data(), static_cast<int>(polygon.size()));
    const double s = Seconds(start);
    total += s;
    state.SetIterationTime(s);
  }
  gOurFill = total / state.iterations();
  // Plane 0 holds the last iteration's fill alone, since each iteration starts with a wipe.
  gOurFillPixels.assign(r.vds->planes[0], r.vds->planes[0] + int64_t{kSide} * kSide);
}

void BM_GdalRasterizeBurn(benchmark::State& state) {
  if (std::system("command -v gdal_rasterize > /dev/null 2>&1") != 0) {
    state.SkipWithError("gdal-bin not installed (tools/install-deps.sh bench)");
    return;
  }
  // The same polygon as GeoJSON, y turned up so that GDAL's rows from the
  // top are the memory raster's rows.
  const std::string json = BenchDir() + "/polygon.geojson", out = BenchDir() + "/burn.bin";
  {
    std::ofstream f(json);
    // 17 significant digits bring a double back exactly; the default 6 would turn 2048.377 into
    // 2048.38.
    f.precision(17);
    f << R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
      << R"("geometry":{"type":"Polygon","coordinates":[[)";
    const std::vector<GDBVertex>& polygon = Polygon();
    // Runs one past the end so that the first vertex is written again, as a GeoJSON ring must
    // close.
    for (size_t i = 0; i <= polygon.size(); ++i) {
      const GDBVertex& p = polygon[i % polygon.size()];
      f << (i ? "," : "") << "[" << p.x << "," << kSide - p.y << "]";
    }
    f << "]]}}]}\n";
  }
  // Extent and size are both 4096, so one map unit is one pixel. ENVI output is raw bytes with the
  // header in a separate file, so it can be read straight into a buffer of kSide * kSide bytes.
  const std::string command = "gdal_rasterize -q -burn 255 -ot Byte -of ENVI -ts " + std::to_string(kSide) + " " +
                              std::to_string(kSide) + " -te 0 0 " + std::to_string(kSide) + " " +
                              std::to_string(kSide) + " " + json + " " + out + " > /dev/null 2>&1";
  const double mean = TimedCommand(state, command, out, "gdal_rasterize");
  if (mean < 0) return;
  if (gOurFill > 0) state.counters["ratio_to_ours"] = mean / gOurFill;
  std::vector<uint8_t> burnt(static_cast<size_t>(kSide) * kSide);
  std::ifstream in(out, std::ios::binary);
  in.read(reinterpret_cast<char*>(burnt.data()), static_cast<std::streamsize>(burnt.size()));
  // The saved copy is empty when the fill case did not run, and then no pixels are compared.
  if (gOurFillPixels.size() == burnt.size()) {
    int64_t differ = 0, filled = 0;
    for (size_t i = 0; i < burnt.size(); ++i) {
      // Any nonzero value counts as filled, so the two rasters need not hold the same fill value.
      differ += (burnt[i] != 0) != (gOurFillPixels[i] != 0);
      filled += burnt[i] != 0;
    }
    state.counters["pixels_filled"] = static_cast<double>(filled);
    state.counters["pixels_differing"] = static_cast<double>(differ);
  }
}

void BM_MEMLineWide(benchmark::State& state) {
  Raster r;
  OMXSetWidth(r.vds, 4);
  OMXSetEndStyle(r.vds, 0);
  OMXSetJoinStyle(r.vds, 0);
  const std::vector<GDBVertex>& line = Polyline();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    MEMLine(r.vds, line.data(), static_cast<int>(line.size()));
    const double s = Seconds(start);
    total += s;
    state.SetIterationTime(s);
  }
  gOurLine = total / state.iterations();
}

void BM_CairoStrokeNoAntialias(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 4);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // Joins sharper than 2 * asin(1 / 10), about 11.5 degrees, are bevelled instead of mitred.
  cairo_set_miter_limit(cr, 10);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  const std::vector<GDBVertex>& line = Polyline();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // cairo_stroke clears the path, so each iteration builds it anew, and that work is part of the
    // time.
    cairo_move_to(cr, line[0].x, line[0].y);
    for (size_t i = 1; i < line.size(); ++i) cairo_line_to(cr, line[i].x, line[i].y);
    cairo_stroke(cr);
    cairo_surface_flush(surface);
    const double s = Seconds(start);
    total += s;
    state.SetIterationTime(s);
  }
  if (gOurLine > 0) state.counters["ratio_to_ours"] = total / state.iterations() / gOurLine;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(BM_MEMFilledPolygon)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GdalRasterizeBurn)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MEMLineWide)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CairoStrokeNoAntialias)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace memraster_bench
