// Showing a port that holds three large rasters of three files: the cache
// viewer links the three channels into one temporary file and the viewer
// reads it at its size, against reading the same three channels once at
// that size straight from their files. Both sides run in each iteration;
// "ratio" is the viewer's time over the direct reads'.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "modelgui/mcacheview.h"

namespace mcacheview_bench {

namespace {

using Clock = std::chrono::steady_clock;

const int kSide = 10000;
const int kView = 256;

std::vector<uint8_t> gPicture;

// The file viewer's own work: the picture at its size, three channels.
void ReadAtViewSize(FILE* fp, const int channels[3]) {
  gPicture.resize(static_cast<size_t>(kView) * kView);
  for (int c = 0; c < 3; ++c) {
    int channel = channels[c];
    GDBByteChanIO(fp, 0, 0, 0, kSide, kSide, gPicture.data(), kView, kView, 1, &channel);
  }
}

XOMEvObject* Viewer(const MFileViewRequest& request) {
  FILE* fp = GDBOpen(request.file.c_str(), "r");
  const int channels[3] = {request.red, request.green, request.blue};
  ReadAtViewSize(fp, channels);
  GDBClose(fp);
  return nullptr;
}

void BM_ThreeFilesThroughTheLinkFileVsDirectReads(benchmark::State& state) {
  IDBRegister();
  XOMDispatcher dispatcher;
  dispatcher.InstallAppDispatcher([](int) { return 0; });
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    names.push_back(BenchDir() + "/band" + std::to_string(i) + ".zyq");
    GDBClose(GDBCreate(3, names.back().c_str(), kSide, kSide, 1, 1, "BAND"));
  }
  // A port of no module holds the layers, as a pipe's cache would.
  MPort port(nullptr, nullptr);
  std::vector<FILE*> files;
  for (int i = 0; i < 3; ++i) {
    files.push_back(GDBOpen(names[i].c_str(), "r"));
    port.SetLayer(files.back(), 1, 2, i, kMDefaultLayers);
  }
  MSetFileViewer(Viewer);
  double viewer = 0, direct = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    MViewPortCache(&port, -1);
    const auto t1 = Clock::now();
    for (FILE* fp : files) {
      int channel = 1;
      GDBByteChanIO(fp, 0, 0, 0, kSide, kSide, gPicture.data(), kView, kView, 1, &channel);
    }
    const auto t2 = Clock::now();
    viewer += std::chrono::duration<double>(t1 - t0).count();
    direct += std::chrono::duration<double>(t2 - t1).count();
  }
  MSetFileViewer(nullptr);
  port.ClearLayers(kMDefaultLayers);
  for (FILE* fp : files) GDBClose(fp);
  const double n = static_cast<double>(state.iterations());
  state.counters["viewer_ms"] = viewer / n * 1e3;
  state.counters["direct_ms"] = direct / n * 1e3;
  state.counters["ratio"] = direct > 0 ? viewer / direct : 0;
}
BENCHMARK(BM_ThreeFilesThroughTheLinkFileVsDirectReads)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace mcacheview_bench
