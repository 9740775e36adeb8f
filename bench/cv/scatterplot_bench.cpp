// The scatter-plot graph's joint count of two 8-bit channels of 10,000 x
// 10,000 pixels (a native file), against numpy.histogram2d of the same
// pixels into the same 256 x 256 cells, timed inside python3 so that its
// start and the reading of the raw copy do not count. The reference
// reports the ratio of its time to ours and is skipped without python3 and
// numpy. ZYQ_SCATTER_BENCH_SIDE sets a smaller side.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "benchdir.h"
#include "benchscreen.h"
#include "cv/classification/scatterplotjt.h"
#include "selftimed.h"

namespace scatterplot_bench {

namespace {

const int kSide = [] {
  const char* side = std::getenv("ZYQ_SCATTER_BENCH_SIDE");
  return side && std::atoi(side) > 0 ? std::atoi(side) : 10000;
}();

std::string NativePath() { return BenchDir() + "/pair.zyq"; }
std::string RawPath(int band) { return BenchDir() + "/band" + std::to_string(band) + ".raw"; }

// Two bands that spread over many cells: a ramp across and a ramp down
// with a stripe pattern, the same bytes in the native file and the raw
// copies numpy reads.
uint8_t Value(int band, int x, int y) {
  return band == 1 ? static_cast<uint8_t>((x * 7 + y) & 0xFF) : static_cast<uint8_t>((y * 5 + (x / 3)) & 0xFF);
}

bool MakeFile() {
  static const bool made = [] {
    ALLRegister();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, NativePath().c_str(), kSide, kSide, 2, 1, "BAND");
    if (!fp) return false;
    const int rowsPerStep = 256;
    std::vector<uint8_t> rows(static_cast<size_t>(kSide) * rowsPerStep);
    for (int band = 1; band <= 2; ++band) {
      FILE* raw = std::fopen(RawPath(band).c_str(), "wb");
      if (!raw) return false;
      for (int top = 0; top < kSide; top += rowsPerStep) {
        const int count = std::min(rowsPerStep, kSide - top);
        for (int y = 0; y < count; ++y)
          for (int x = 0; x < kSide; ++x) rows[static_cast<size_t>(y) * kSide + x] = Value(band, x, top + y);
        GDBByteChanIO(fp, 1, 0, top, kSide, count, rows.data(), kSide, count, 1, &band);
        std::fwrite(rows.data(), 1, static_cast<size_t>(kSide) * count, raw);
      }
      std::fclose(raw);
    }
    GDBClose(fp);
    return true;
  }();
  return made;
}

double gOurs = -1;

void BM_ScatterPlotComputeMatrix(benchmark::State& state) {
  if (!MakeFile()) {
    state.SkipWithError("the image could not be made");
    return;
  }
  BenchScreen screen;
  TYRNFile* file = fp2TYRNFile(GDBOpen(NativePath().c_str(), "r"));
  auto* x = file ? dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(2, 1)) : nullptr;
  auto* y = file ? dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(2, 2)) : nullptr;
  if (!x || !y) {
    state.SkipWithError("the channels could not be opened");
    return;
  }
  auto* graph = new YXTScatterPlotJT(screen.window, "Scatter", WUXResList(wuxKeyFromList, wuxEnd));
  graph->SetLayers(x, y);
  bool counted = true;
  const double ours = TimedBody(state, [&] {
    graph->ComputeMatrix();
    counted = counted && graph->GetPointCount() == kSide * kSide;
  });
  if (!counted)
    state.SkipWithError("the graph did not count every pixel");
  else
    gOurs = ours;
  graph->DestroyNow();
  GDBClose(file->GetFilePointer());
}
BENCHMARK(BM_ScatterPlotComputeMatrix)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// numpy.histogram2d over the raw copies, the best of a few runs timed
// inside python3, which prints it.
std::string WriteReference() {
  const std::string path = BenchDir() + "/reference.py";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return "";
  const std::string script =
      "import time\nimport numpy as np\n"
      "x=np.fromfile('" +
      RawPath(1) + "',np.uint8)\ny=np.fromfile('" + RawPath(2) +
      "',np.uint8)\n"
      "best=None\n"
      "for _ in range(3):\n"
      "  t=time.perf_counter()\n"
      "  h,_,_=np.histogram2d(x,y,bins=256,range=[[0,256],[0,256]])\n"
      "  d=time.perf_counter()-t; best=d if best is None else min(best,d)\n"
      "assert int(h.sum())==x.size\n"
      "print(best)\n";
  std::fputs(script.c_str(), f);
  std::fclose(f);
  return path;
}

void BM_NumpyHistogram2d(benchmark::State& state) {
  const std::string script = MakeFile() ? WriteReference() : "";
  if (script.empty()) {
    state.SkipWithError("the image could not be made");
    return;
  }
  const double theirs = SelfTimedCommand(state, "/usr/bin/python3 '" + script + "' 2>/dev/null", "python3 with numpy");
  if (theirs > 0 && gOurs > 0) state.counters["ratio_to_ours"] = theirs / gOurs;
}
BENCHMARK(BM_NumpyHistogram2d)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

}  // namespace scatterplot_bench
