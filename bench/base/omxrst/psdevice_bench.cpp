// The PostScript device writing a page of 10^5 filled ten-vertex polygons
// and a page with one 2048 by 2048 colour image, each against Cairo's
// PostScript surface writing the same. File sizes are reported as
// counters; each Cairo case reports the ratio of its time to ours.
#include <benchmark/benchmark.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "benchdir.h"

namespace psdevice_bench {

namespace {

// Writes whole PostScript documents in each iteration, from creating the surface or context to
// destroying it, so setup and file output are in the time. The device case of each pair runs first
// and leaves its mean seconds in a global, by which the Cairo case divides its own mean. Both
// cases of a pair use the same vertices or planes, built once on first use. Page positions are in
// millimetres and are turned into points for Cairo.
constexpr int kPolygons = 100000;
constexpr int kVertices = 10;
constexpr int kImage = 2048;
// Points per millimetre: the 200 mm page side is about 566.93 points.
constexpr double kPoints = 72 / 25.4;
const double kBox[4] = {0, 0, 200, 200};

// Mean seconds per document of our two cases, for the ratios.
double gOurPolygons = 0;
double gOurImage = 0;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  // A file that cannot be examined shows up as -1 in the "bytes" counter.
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Small decagons scattered over a 200 by 200 mm page.
const std::vector<GDBVertex>& Polygons() {
  static const std::vector<GDBVertex> all = [] {
    std::vector<GDBVertex> v;
    v.reserve(static_cast<size_t>(kPolygons) * kVertices);
    for (int p = 0; p < kPolygons; ++p) {
      // Centres stay within 5..195 and the radius is 2, so each polygon lies inside the page. For
      // p = 112, 190.4 wraps to 0.4 and cx is 5.4.
      double cx = 5 + std::fmod(p * 1.7, 190.0), cy = 5 + std::fmod(p * 0.013, 190.0);
      // 0.628 is close to a tenth of a full turn. Polygons lie one after another, so polygon p
      // starts at index p * kVertices.
      for (int i = 0; i < kVertices; ++i) v.push_back({cx + 2 * std::cos(i * 0.628), cy + 2 * std::sin(i * 0.628), 0});
    }
    return v;
  }();
  return all;
}

// Smooth gradients with some noise, so that runs and literals both occur.
struct Planes {
  std::vector<uint8_t> r, g, b;
  Planes() : r(size_t{kImage} * kImage), g(r.size()), b(r.size()) {
    uint32_t seed = 1;
    for (size_t i = 0; i < r.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      const size_t x = i % kImage, y = i / kImage;
      // Red holds the same value for 8 pixels and runs from 0 to 255 across the row; green is
      // constant along a row.
      r[i] = static_cast<uint8_t>(x / 8);
      g[i] = static_cast<uint8_t>(y / 8);
      // About one pixel in four gets a noise byte and the others 128. The choice and the value
      // come from different bits of seed.
      b[i] = (seed >> 16) % 4 == 0 ? static_cast<uint8_t>(seed >> 24) : 128;
    }
  }
};
const Planes& Image() {
  static const Planes planes;
  return planes;
}

void BM_PSDevicePolygons(benchmark::State& state) {
  RegisterOMXDevice();
  const std::string path = BenchDir() + "/polygons.ps";
  const std::vector<GDBVertex>& v = Polygons();
  double total = 0;
  for (auto _ : state) {
    // The clock covers the context's whole life, so output written as late as the flush or the
    // destruction is counted.
    const auto start = std::chrono::steady_clock::now();
    VDS_t* vds = OMXCreateVDS();
    OMXOpenDevice(vds, "PostScript Level 2", path.c_str(), kBox, 300.0, 0, 0);
    OMXRedraw(vds);
    for (int p = 0; p < kPolygons; ++p) {
      // The cast wraps red every 256 polygons, so the colour changes with each polygon.
      OMXSetRgbColor(vds, static_cast<uint8_t>(p), 40, 200);
      OMXFilledPolygon(vds, v.data() + static_cast<size_t>(p) * kVertices, kVertices);
    }
    OMXFlush(vds);
    OMXDestroyVDS(vds);
    total += Seconds(start);
  }
  // The framework may call this function several times with growing iteration counts; each call
  // replaces the mean, and the last one stays for the Cairo case.
  gOurPolygons = total / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(FileSize(path));
}

void BM_CairoPSPolygons(benchmark::State& state) {
  const std::string path = BenchDir() + "/polygons-cairo.ps";
  const std::vector<GDBVertex>& v = Polygons();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    cairo_surface_t* surface = cairo_ps_surface_create(path.c_str(), 200 * kPoints, 200 * kPoints);
    cairo_t* cr = cairo_create(surface);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (int p = 0; p < kPolygons; ++p) {
      cairo_set_source_rgb(cr, static_cast<uint8_t>(p) / 255.0, 40 / 255.0, 200 / 255.0);
      // The same slice of the shared array as in the device case, scaled to points while the path
      // is built, so the scaling is timed too.
      const GDBVertex* q = v.data() + static_cast<size_t>(p) * kVertices;
      cairo_move_to(cr, q[0].x * kPoints, q[0].y * kPoints);
      for (int i = 1; i < kVertices; ++i) cairo_line_to(cr, q[i].x * kPoints, q[i].y * kPoints);
      cairo_fill(cr);
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing the surface completes the file, which must happen before the clock is read and the
    // size is taken.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    total += Seconds(start);
  }
  if (gOurPolygons > 0)
    state.counters["ratio_to_ours"] = total / static_cast<double>(state.iterations()) / gOurPolygons;
  state.counters["bytes"] = static_cast<double>(FileSize(path));
}

void BM_PSDeviceImage(benchmark::State& state) {
  RegisterOMXDevice();
  const std::string path = BenchDir() + "/image.ps";
  const Planes& image = Image();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    VDS_t* vds = OMXCreateVDS();
    OMXOpenDevice(vds, "PostScript Level 2", path.c_str(), kBox, 300.0, 0, 0);
    OMXRedraw(vds);
    // The image covers the square from 10 to 190 mm on both axes, the same 180 mm side that the
    // Cairo case scales to.
    OMXPutImage(vds, image.r.data(), image.g.data(), image.b.data(), kImage, kImage, 10, 190, 10, 190);
    OMXFlush(vds);
    OMXDestroyVDS(vds);
    total += Seconds(start);
  }
  gOurImage = total / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(FileSize(path));
}

void BM_CairoPSImage(benchmark::State& state) {
  const std::string path = BenchDir() + "/image-cairo.ps";
  const Planes& image = Image();
  cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kImage, kImage);
  // Cairo takes its own pixel layout; packing the planes into it is part
  // of what the caller pays, as the device packs rows itself.
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Cairo requires a flush before its pixels are touched directly, and the mark_dirty call after
    // the loop tells it that they changed.
    cairo_surface_flush(pixels);
    uint8_t* data = cairo_image_surface_get_data(pixels);
    const int stride = cairo_image_surface_get_stride(pixels);
    for (int y = 0; y < kImage; ++y) {
      // Rows are found through Cairo's stride, which is in bytes and may exceed the width of the
      // pixels.
      auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < kImage; ++x) {
        const size_t i = static_cast<size_t>(y) * kImage + x;
        // RGB24 keeps each pixel in a 32-bit word with the top byte unused: 255, 128, 64 becomes
        // 0xFF8040.
        row[x] = (uint32_t{image.r[i]} << 16) | (uint32_t{image.g[i]} << 8) | image.b[i];
      }
    }
    cairo_surface_mark_dirty(pixels);
    cairo_surface_t* surface = cairo_ps_surface_create(path.c_str(), 200 * kPoints, 200 * kPoints);
    cairo_t* cr = cairo_create(surface);
    const double side = 180 * kPoints;
    // The move comes before the scaling so that its 10 mm are not scaled. One pixel is then about
    // 0.249 points, and column 2048 ends at 28.35 + 510.24 = 538.58 points, which is 190 mm.
    cairo_translate(cr, 10 * kPoints, 10 * kPoints);
    cairo_scale(cr, side / kImage, side / kImage);
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    total += Seconds(start);
  }
  if (gOurImage > 0) state.counters["ratio_to_ours"] = total / static_cast<double>(state.iterations()) / gOurImage;
  cairo_surface_destroy(pixels);
  state.counters["bytes"] = static_cast<double>(FileSize(path));
}

}  // namespace

// Each device case must be registered before its Cairo case, or the global would still be zero and
// the ratio left out.
BENCHMARK(BM_PSDevicePolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPSPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PSDeviceImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPSImage)->Unit(benchmark::kMillisecond);

}  // namespace psdevice_bench
