// The built-in primitives: 10^5 polylines of 50 vertices drawn dashed,
// dotted and with spaced symbols onto a device that only counts what it
// receives, against the same polylines drawn solid (the floor); and the
// EPS device writing 10^5 polylines against Cairo's EPS surface writing the
// same paths. File sizes are reported as counters.
#include <benchmark/benchmark.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artprims.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "benchdir.h"

namespace artprims_bench {

namespace {

constexpr int kLines = 100000;
constexpr int kVertices = 50;

// A global, because the device functions are captureless lambdas and have no other place to keep a
// count. DrawAll clears it at the start of each iteration.
int64_t gReceived = 0;

// Fills in just the three entries it needs. A line counts by its vertices and an ellipse as one,
// so the counter measures how much a primitive sends, not how many calls it makes.
void FillCounter(OMXDeviceFuncs_t* t) {
  t->Open = [](VDS_t*, va_list*) { return 1; };
  t->Line = [](VDS_t*, const GDBVertex*, int n) {
    gReceived += n;
    return 1;
  };
  t->FilledEllipse = [](VDS_t*, const GDBVertex*, double, double) {
    ++gReceived;
    return 1;
  };
}

// Zig-zag polylines of unit segments, each shifted up from the last.
const std::vector<GDBVertex>& Vertices() {
  static const std::vector<GDBVertex> all = [] {
    std::vector<GDBVertex> v;
    // Room for all 5,000,000 vertices at once, so the vector is never regrown while it fills.
    v.reserve(static_cast<size_t>(kLines) * kVertices);
    // Vertices alternate between two heights, (0, 0), (0.8, 0.6), (1.6, 0) and so on. Each step is
    // 0.8 across and 0.6 up or down, hence exactly 1 long, and a polyline measures 49.
    for (int line = 0; line < kLines; ++line)
      for (int i = 0; i < kVertices; ++i) v.push_back(GDBVertex{0.8 * i, 0.001 * line + 0.6 * (i % 2), 0.0});
    return v;
  }();
  return all;
}

// Made on the first call and shared by the drawing benchmarks, so set-up is never timed. The
// device must be registered before it can be opened, and the name must be the same in both calls.
VDS_t* CounterContext() {
  static VDS_t* vds = [] {
    ARTInitSystem();
    RegisterOMXDevice();
    OMXRegister("BenchCounter", 0, FillCounter);
    VDS_t* d = OMXCreateVDS();
    OMXOpenDevice(d, "BenchCounter");
    return d;
  }();
  return vds;
}

// Draws every polyline with the primitive and the values.
void DrawAll(benchmark::State& state, int primitive, std::vector<ARTParameter_t> values) {
  // values was taken by copy and isn't resized after this, so the pointers put into array stay
  // valid for the whole run.
  VDS_t* vds = CounterContext();
  ARTDrawContext_t ctx{};
  ctx.vds = vds;
  ctx.groundDivisor = 1.0;
  // Slots beyond the given values stay null; with an empty list, as for BM_Solid, all 16 are. No
  // more than 16 values may be passed.
  std::vector<ARTParameter_t*> array(16, nullptr);
  for (size_t i = 0; i < values.size(); ++i) array[i] = &values[i];
  // Looked up once before the loop, so the search for the primitive isn't part of the drawing
  // time.
  ARTPrimFunc_t draw = ARTGetPrimFunc(primitive);
  const std::vector<GDBVertex>& v = Vertices();
  for (auto _ : state) {
    gReceived = 0;
    for (int line = 0; line < kLines; ++line) {
      GDBShape shape{const_cast<GDBVertex*>(v.data()) + static_cast<size_t>(line) * kVertices, kVertices, nullptr};
      draw(&ctx, nullptr, line, &shape, array.data());
    }
    benchmark::DoNotOptimize(gReceived);
  }
  // Holds the count of the last iteration alone, not a sum over all of them.
  state.counters["received"] = static_cast<double>(gReceived);
}

// Parameters hold pointers to these, so they must outlive the drawing. Against segments of length
// 1, dash plus space makes 0.5, half a segment, the same as gStep.
double gDash = 0.3, gSpace = 0.2, gStep = 0.5, gScale = 0.2;
ARTSymbolStruct_t gSymbol = {1, nullptr};

void BM_Solid(benchmark::State& state) { DrawAll(state, 1010, {}); }
void BM_Dashed(benchmark::State& state) {
  DrawAll(state, 25, {{ART_PARAM_DASH, 0, &gDash}, {ART_PARAM_SPACE, 0, &gSpace}});
}
void BM_Dotted(benchmark::State& state) { DrawAll(state, 40, {{ART_PARAM_STEP, 0, &gStep}}); }
void BM_SpacedSymbols(benchmark::State& state) {
  DrawAll(state, 30, {{ART_PARAM_STEP, 0, &gStep}, {ART_PARAM_SCALE, 0, &gScale}, {ART_PARAM_SYMBOLID, 0, &gSymbol}});
}

// Gives -1 when the file can't be examined, so a missing output shows up as a negative "bytes"
// counter rather than as an empty file.
int64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Page coordinates in millimetres that stay on a 200 by 200 mm page.
GDBVertex OnPage(const GDBVertex& v) { return GDBVertex{5 + std::fmod(v.x, 190.0), 5 + std::fmod(v.y * 50, 190.0), 0}; }

void BM_EpsDevice(benchmark::State& state) {
  // Needed here as well, since a filtered run may start this benchmark without CounterContext ever
  // being called.
  RegisterOMXDevice();
  const std::string path = BenchDir() + "/lines.eps";
  const double box[4] = {0, 0, 200, 200};
  const std::vector<GDBVertex>& v = Vertices();
  std::vector<GDBVertex> page(v.size());
  // Converted before the timed loop. For the last polyline's second vertex, y = 100.599 becomes
  // 5029.95, which leaves 89.95 after the modulus and lands at 94.95 mm.
  for (size_t i = 0; i < v.size(); ++i) page[i] = OnPage(v[i]);
  for (auto _ : state) {
    VDS_t* vds = OMXCreateVDS();
    OMXOpenDevice(vds, "AI88", path.c_str(), box);
    for (int line = 0; line < kLines; ++line)
      OMXLine(vds, page.data() + static_cast<size_t>(line) * kVertices, kVertices);
    // Inside the loop, so each iteration covers the whole life of a file, from opening to tearing
    // down the context, and the size is read only afterwards.
    OMXDestroyVDS(vds);
  }
  state.counters["bytes"] = static_cast<double>(FileSize(path));
}

void BM_CairoEps(benchmark::State& state) {
  const std::string path = BenchDir() + "/lines-cairo.eps";
  const std::vector<GDBVertex>& v = Vertices();
  std::vector<GDBVertex> page(v.size());
  for (size_t i = 0; i < v.size(); ++i) page[i] = OnPage(v[i]);
  // Points per millimetre, 72 / 25.4 rounded, since Cairo's PostScript surfaces measure in points;
  // the 200 mm page becomes 567 points.
  const double points = 2.835;
  for (auto _ : state) {
    cairo_surface_t* surface = cairo_ps_surface_create(path.c_str(), 200 * points, 200 * points);
    // Has to be set before anything is drawn on the page.
    cairo_ps_surface_set_eps(surface, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_set_line_width(cr, points);
    for (int line = 0; line < kLines; ++line) {
      const GDBVertex* p = page.data() + static_cast<size_t>(line) * kVertices;
      cairo_move_to(cr, p[0].x * points, p[0].y * points);
      for (int i = 1; i < kVertices; ++i) cairo_line_to(cr, p[i].x * points, p[i].y * points);
      // Stroking also clears the current path, so the next polyline starts empty instead of adding
      // to this one.
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Completes the file and closes it within the iteration, so the cost of writing out is timed
    // here too.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
  }
  state.counters["bytes"] = static_cast<double>(FileSize(path));
}

}  // namespace

BENCHMARK(BM_Solid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dashed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dotted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpacedSymbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EpsDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoEps)->Unit(benchmark::kMillisecond);

}  // namespace artprims_bench
