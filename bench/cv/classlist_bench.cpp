// The class list's passes over a training channel and over training areas.
//
// ScanChannel of a 20,000 x 20,000 training channel holding 50 classes is
// timed against one GDBByteChanIO pass over the same channel (the floor of
// any scan); the consolidation of 1,000 training areas into one region and
// the colour table of 254 classes are timed against numpy doing the same
// work plainly (an OR of the same masks into one array, a fancy-indexed
// table), timed inside python3 so that its start does not count. Each
// reference case reports ratio_to_ours (reference time / our time).
#include <benchmark/benchmark.h>

#include <chrono>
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
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/roiminibitmap.h"

namespace classlist_bench {

namespace {

const int kSide = 20000, kBlock = 400, kClasses = 50;
const int kAreaSide = 40, kAreaStep = 50, kAreaColumns = 40, kAreas = 1000;

XOMDispatcher& Dispatcher() {
  static XOMDispatcher* dispatcher = XOMGetDispatcher() ? XOMGetDispatcher() : new XOMDispatcher;
  return *dispatcher;
}

// The training channel, written once per run: blocks of 400 x 400 pixels
// whose values cycle through the 50 classes.
FILE* TrainingChannel() {
  static FILE* fp = [] {
    ALLRegister();
    const std::string path = BenchDir() + "/training.zyq";
    FILE* out = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSide, kSide, 1, 1, "BAND");
    if (!out) std::abort();
    const int rows = 256;
    std::vector<uint8_t> strip(static_cast<size_t>(kSide) * rows);
    int channel = 1;
    for (int y0 = 0; y0 < kSide; y0 += rows) {
      int n = std::min(rows, kSide - y0);
      for (int r = 0; r < n; ++r)
        for (int x = 0; x < kSide; ++x)
          strip[static_cast<size_t>(r) * kSide + x] =
              static_cast<uint8_t>(1 + (x / kBlock + 7 * ((y0 + r) / kBlock)) % kClasses);
      GDBByteChanIO(out, 1, 0, y0, kSide, n, strip.data(), kSide, n, 1, &channel);
    }
    GDBClose(out);
    FILE* in = GDBOpen(path.c_str(), "r");
    if (!in) std::abort();
    return in;
  }();
  return fp;
}

double gScan = -1, gPass = -1, gConsolidate = -1, gColorTable = -1;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ScanChannel(benchmark::State& state) {
  Dispatcher();
  FILE* fp = TrainingChannel();
  double total = 0;
  for (auto _ : state) {
    auto* list = new TYRNClassInfoList(fp, 0, nullptr);
    const auto start = std::chrono::steady_clock::now();
    list->ScanChannel(fp, 1, 0);
    const double s = Seconds(start);
    if (list->GetClassCount() != kClasses) state.SkipWithError("the scan did not find the 50 classes");
    list->DestroyNow();
    total += s;
    state.SetIterationTime(s);
  }
  gScan = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_ScanChannel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ByteChanIOPass(benchmark::State& state) {
  FILE* fp = TrainingChannel();
  const int rows = 52;  // about a megabyte a read
  std::vector<uint8_t> buffer(static_cast<size_t>(kSide) * rows);
  int channel = 1;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int y0 = 0; y0 < kSide; y0 += rows) {
      int n = std::min(rows, kSide - y0);
      GDBByteChanIO(fp, 0, 0, y0, kSide, n, buffer.data(), kSide, n, 1, &channel);
      benchmark::DoNotOptimize(buffer.data());
    }
    const double s = Seconds(start);
    total += s;
    state.SetIterationTime(s);
  }
  gPass = total / static_cast<double>(state.iterations());
  if (gScan > 0 && gPass > 0) state.counters["ratio_to_ours"] = gPass / gScan;
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_ByteChanIOPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The pattern of area i's mask at (c, r).
bool MaskBit(int i, int c, int r) { return ((c * 3 + r * 5 + i) % 7) < 4; }

void BM_GetConsolidatedROI(benchmark::State& state) {
  Dispatcher();
  auto* owner = new TYRNClassInfo(nullptr, 1, nullptr, nullptr);
  MiniBitmap* areas = owner->GetTrainingAreas();
  for (int i = 0; i < kAreas; ++i) {
    ROIArea* area =
        areas->AddArea(XOMRect((i % kAreaColumns) * kAreaStep, (i / kAreaColumns) * kAreaStep, kAreaSide, kAreaSide));
    area->AllocateBits();
    for (int r = 0; r < kAreaSide; ++r)
      for (int c = 0; c < kAreaSide; ++c)
        if (MaskBit(i, c, r)) HYSetROIBit(area->GetRegion(), c, r);
    area->filled = 1;
  }
  if (areas->GetAreaCount() != kAreas) state.SkipWithError("areas merged");
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    HYROI* merged = areas->GetConsolidatedROI();
    benchmark::DoNotOptimize(merged);
    const double s = Seconds(start);
    HYFreeROI(merged);
    total += s;
    state.SetIterationTime(s);
  }
  gConsolidate = total / static_cast<double>(state.iterations());
  owner->DestroyNow();
}
BENCHMARK(BM_GetConsolidatedROI)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BuildColorTable(benchmark::State& state) {
  Dispatcher();
  auto* list = new TYRNClassInfoList(static_cast<FILE*>(nullptr), 0, nullptr);
  for (int v = 1; v <= 254; ++v) list->AddClass(v, 0);
  XOMColor grey(128, 128, 128);
  uint8_t mask[768];
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    uint8_t* table = list->BuildColorTable(&grey, mask, 255);
    benchmark::DoNotOptimize(table);
    const double s = Seconds(start);
    std::free(table);
    total += s;
    state.SetIterationTime(s);
  }
  gColorTable = total / static_cast<double>(state.iterations());
  list->DestroyNow();
}
BENCHMARK(BM_BuildColorTable)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Seconds of one run of the python3 script's timed work, which prints it;
// -1 when python3 or numpy is missing.
double NumpySeconds(const std::string& body) {
  const std::string path = BenchDir() + "/reference.py";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return -1;
  std::fputs(body.c_str(), f);
  std::fclose(f);
  FILE* p = popen(("/usr/bin/python3 '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
  pclose(p);
  return seconds;
}

// Times the script's work as the case's iterations and reports the ratio
// of its time to ours.
void TimeNumpy(benchmark::State& state, const std::string& script, double ours) {
  double seconds = -1;
  for (auto _ : state) {
    seconds = NumpySeconds(script);
    if (seconds < 0) {
      state.SkipWithError("python3 with numpy is missing");
      return;
    }
    state.SetIterationTime(seconds);
  }
  if (ours > 0) state.counters["ratio_to_ours"] = seconds / ours;
}

void BM_NumpyOrOfMasks(benchmark::State& state) {
  const std::string script =
      "import time\nimport numpy as np\n"
      "S,STEP,COLS,N=" +
      std::to_string(kAreaSide) + "," + std::to_string(kAreaStep) + "," + std::to_string(kAreaColumns) + "," +
      std::to_string(kAreas) +
      "\n"
      "c=np.arange(S)[None,:]; r=np.arange(S)[:,None]\n"
      "masks=[((c*3+r*5+i)%7)<4 for i in range(N)]\n"
      "boxes=[((i%COLS)*STEP,(i//COLS)*STEP) for i in range(N)]\n"
      "W=max(x for x,_ in boxes)+S; H=max(y for _,y in boxes)+S\n"
      "best=None\n"
      "for _ in range(20):\n"
      "  t=time.perf_counter(); out=np.zeros((H,W),bool)\n"
      "  for (x,y),m in zip(boxes,masks): out[y:y+S,x:x+S]|=m\n"
      "  d=time.perf_counter()-t; best=d if best is None else min(best,d)\n"
      "print(best)\n";
  TimeNumpy(state, script, gConsolidate);
}
BENCHMARK(BM_NumpyOrOfMasks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NumpyColorTable(benchmark::State& state) {
  const std::string script =
      "import time\nimport numpy as np\n"
      "values=np.arange(1,255); colours=np.random.randint(0,256,(254,3),dtype=np.uint8)\n"
      "best=None\n"
      "for _ in range(2000):\n"
      "  t=time.perf_counter(); table=np.full((3,256),128,np.uint8); mask=np.zeros((3,256),np.uint8)\n"
      "  table[:,values]=colours.T; mask[:,values]=255\n"
      "  d=time.perf_counter()-t; best=d if best is None else min(best,d)\n"
      "print(best)\n";
  TimeNumpy(state, script, gColorTable);
}
BENCHMARK(BM_NumpyColorTable)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

}  // namespace

}  // namespace classlist_bench
