// Reading a design file of about 10 MB (100,000 line strings of ten vertices on four levels, written by the
// driver): opening it and reading every shape of every layer through the data access layer, against
// python3-gdal's OGR reader walking every feature's geometry of the same file, timed in the same run. The
// counter "over_ogr" of the last case gives our time over the reference's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/dgn/dgn.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace dgn_bench {

namespace {

// Writes one design file through the driver, then times reading it back with our own calls and
// with a Python script using OGR. DesignFile makes the file on first use and every case asks it
// for the path, so any case can run alone. ReadAll is the measured work of both of our cases. The
// reference time travels from BM_OgrReadAll to BM_Ratio in gOgr, which is why the cases have to
// run in the order they are registered.
const int kShapes = 100000;
const int kLevels = 4;

// Seconds for the reference; 0 means it has not been measured, and BM_Ratio then reports no
// counter.
double gOgr = 0;

// The path stays empty until the file is complete, so callers test for an empty string, and a call
// after a failed create tries again.
const std::string& DesignFile() {
  static std::string path;
  if (!path.empty()) return path;
  DGNRegister();
  const std::string made = BenchDir() + "/lines.dgn";
  std::remove(made.c_str());
  FILE* fp = GDBCreate(DGN_FORMAT, made.c_str(), 512, 512, 0, 1, "SubPerMaster=100 UORPerSub=10");
  if (!fp) return path;
  std::vector<GDBLayer_t*> layers;
  for (int l = 0; l < kLevels; ++l) layers.push_back(GDBCreateLayer(fp, "", "", ""));
  for (int i = 0; i < kShapes; ++i) {
    // Shapes are dealt out in turn, so shape 5 goes to layer 1 and each layer ends up with 25,000.
    GDBLayer_t* layer = layers[static_cast<size_t>(i % kLevels)];
    const int id = GDBCreateShape(layer, -1);
    GDBShape* s = GDBShapeAlloc(layer);
    s->nVertices = 10;
    s->pasVertices = static_cast<GDBVertex*>(std::calloc(10, sizeof(GDBVertex)));
    // Shape 100 has x starting at 50 and y at 100 % 97 = 3, so its vertex 2 is (52, 3.5).
    for (int k = 0; k < 10; ++k) s->pasVertices[k] = {i * 0.5 + k, (i % 97) + k * 0.25, 0};
    GDBSetShape(layer, id, s);
    GDBShapeFree(layer, s);
  }
  GDBClose(fp);
  path = made;
  return path;
}

// Opens the file and reads every shape; the vertices read.
int64_t ReadAll(benchmark::State& state, const std::string& path) {
  FILE* fp = GDBOpen(path.c_str(), "r");
  if (!fp) {
    state.SkipWithError("the design file did not open");
    return 0;
  }
  int64_t vertices = 0;
  // The search starts from 0 and continues from the last level found, until a result that is not
  // positive ends it.
  for (int level = DGNSegNext(fp, 116, 0); level > 0; level = DGNSegNext(fp, 116, level)) {
    GDBLayer_t* layer = GDBGetLayer(fp, level);
    // A level without a layer gives -1 as its first id, which skips the inner loop instead of
    // passing a null layer on.
    for (int id = layer ? GDBGetNext(layer, -1) : -1; id >= 0; id = GDBGetNext(layer, id)) {
      GDBShape* s = GDBGetShape(layer, id);
      // A complete read adds up to 100,000 x 10 = 1,000,000 vertices. Returning the sum gives the
      // callers a result to keep alive, so the reading cannot be optimised away.
      if (s) vertices += s->nVertices;
      GDBShapeFree(layer, s);
    }
  }
  GDBClose(fp);
  return vertices;
}

void BM_DGNReadAll(benchmark::State& state) {
  const std::string& path = DesignFile();
  if (path.empty()) {
    state.SkipWithError("the design file could not be written");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadAll(state, path));
  state.SetItemsProcessed(state.iterations() * kShapes);
}

void BM_OgrReadAll(benchmark::State& state) {
  const std::string& path = DesignFile();
  if (path.empty()) {
    state.SkipWithError("the design file could not be written");
    return;
  }
  const std::string script = BenchDir() + "/readdgn.py";
  FILE* f = std::fopen(script.c_str(), "w");
  // The script text is itself the format string, so a percent sign added to it must be doubled.
  // Layer 0 is enough, because OGR presents all elements of a design file as one layer.
  std::fprintf(f,
               "import sys\n"
               "from osgeo import ogr\n"
               "n = 0\n"
               "# The layer is only valid while its data set is held.\n"
               "source = ogr.Open(sys.argv[1])\n"
               "for feature in source.GetLayer(0):\n"
               "    g = feature.GetGeometryRef()\n"
               "    if g is not None: n += g.GetPointCount()\n"
               "print(n)\n");
  std::fclose(f);
  // The command starts a new interpreter each time, so the reference includes Python's start-up
  // and imports as well as the reading.
  gOgr = TimedCommand(state, "/usr/bin/python3 '" + script + "' '" + path + "' > /dev/null 2>&1", BenchDir() + "/none",
                      "python3-gdal");
}

void BM_Ratio(benchmark::State& state) {
  const std::string& path = DesignFile();
  std::vector<double> ours;
  for (auto _ : state) {
    // Each pass is clocked by hand because the ratio needs the seconds inside this function, where
    // the library's own timing is not available.
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReadAll(state, path));
    ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ours.begin(), ours.end());
  // With three passes the median is ours[1], so one slow pass does not move the result. A value
  // below 1 means our reader was faster.
  if (gOgr > 0 && !ours.empty()) state.counters["over_ogr"] = ours[ours.size() / 2] / gOgr;
}

// Cases run in the order registered here, so BM_OgrReadAll must stay ahead of BM_Ratio. Our own
// cases report wall-clock time, which includes waiting for the disk.
BENCHMARK(BM_DGNReadAll)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OgrReadAll)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ratio)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace dgn_bench
