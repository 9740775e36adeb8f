// Opening a drawing of 500,000 LINEs written by ezdxf (python3-ezdxf):
// DXFOpen with its scan of every entity, against "ogrinfo -so -al" of the
// same file (gdal-bin), which also reads the file through to count its
// features, timed in the same run. The counter "over_ogrinfo" of the last
// case gives our time over the reference's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdbfrmts/dxf/dxf.h"
#include "benchdir.h"
#include "timedcommand.h"

namespace dxf_bench {

namespace {

const int kLines = 500000;

double gOgr = 0;

const std::string& DrawingFile() {
  static std::string path;
  if (path.empty()) {
    path = BenchDir() + "/lines.dxf";
    const std::string script = BenchDir() + "/lines.py";
    FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(
        f,
        "import ezdxf, sys\n"
        "doc = ezdxf.new('R2000')\n"
        "msp = doc.modelspace()\n"
        "for i in range(%d):\n"
        "    msp.add_line((i * 0.5, i %% 97), (i * 0.5 + 3, i %% 89), dxfattribs={'layer': 'L%%d' %% (i %% 4)})\n"
        "doc.saveas(sys.argv[1])\n",
        kLines);
    std::fclose(f);
    if (std::system(("/usr/bin/python3 '" + script + "' '" + path + "'").c_str()) != 0) path = "";
  }
  return path;
}

void OpenAndClose(benchmark::State& state, const std::string& path) {
  FILE* fp = DXFOpen(path.c_str(), "r");
  if (!fp) {
    state.SkipWithError("the drawing did not open");
    return;
  }
  benchmark::DoNotOptimize(DXFLayerCount(fp));
  DXFClose(fp);
}

void BM_DXFOpen(benchmark::State& state) {
  const std::string& path = DrawingFile();
  if (path.empty()) {
    state.SkipWithError("ezdxf could not write the drawing");
    return;
  }
  for (auto _ : state) OpenAndClose(state, path);
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_OgrinfoSummary(benchmark::State& state) {
  const std::string& path = DrawingFile();
  if (path.empty()) {
    state.SkipWithError("ezdxf could not write the drawing");
    return;
  }
  gOgr = TimedCommand(state, "ogrinfo -ro -so -al '" + path + "' > /dev/null 2>&1", BenchDir() + "/none", "ogrinfo");
}

void BM_Ratio(benchmark::State& state) {
  const std::string& path = DrawingFile();
  std::vector<double> ours;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    OpenAndClose(state, path);
    ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ours.begin(), ours.end());
  if (gOgr > 0 && !ours.empty()) state.counters["over_ogrinfo"] = ours[ours.size() / 2] / gOgr;
}

BENCHMARK(BM_DXFOpen)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OgrinfoSummary)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Ratio)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace dxf_bench
