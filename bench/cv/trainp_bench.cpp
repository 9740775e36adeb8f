// The training-site editor's two passes over a 10,000 x 10,000 scene:
// recoding one class's training sites over the whole training channel
// (one read and one write of every pixel), against one GDBByteChanIO read
// and write of the same pixels in the same strips; and the live preview
// of a 1,280 x 1,024 view by maximum likelihood, against one SigClassify
// of the same window (ratio_to_ours = reference time / ours).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/raster/channelwindow.h"
#include "base/raster/sigclassify.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/xom/dispatcher.h"
#include "base/xom/rect.h"
#include "benchdir.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/session.h"
#include "cv/classification/sigcalc.h"
#include "cv/classification/trainp.h"
#include "sigwindow.h"

namespace trainp_bench {

namespace {

// Scene creates one large file with two value bands and a training channel, then puts a
// classification session, an editing panel and a classifying process on top of it. The four
// benchmarks share that scene and work in pairs: the first of a pair stores its mean time in
// gRecode or gPreview, and the second times the plain library route and divides by it. Each pair
// must therefore run in the order it is registered here. kTraining serves both as the number of
// the training channel and as the count of channels, because that channel is the last.
const int kSide = 10000, kBands = 2, kTraining = kBands + 1, kViewWidth = 1280, kViewHeight = 1024, kTile = 256;
const int kStripBytes = 1048576;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Two bands of four blocks of values and a training channel with one site
// of each class per block row.
struct Scene {
  // The dispatcher and the default tile manager are made only if none exists yet, as other code in
  // the same process may have set them up. Formats and hooks are installed before the file is
  // created and wrapped.
  Scene() {
    if (!XOMGetDispatcher()) new XOMDispatcher;
    ALLRegister();
    TYRNInstallDataAccessHooks();
    TYRNInstallSessionHooks();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    const std::string path = BenchDir() + "/training.zyq";
    fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSide, kSide, kTraining, 1, "BAND");
    if (!fp) std::abort();
    const int rows = 100;
    // Holds 100 rows with the three channels of a pixel side by side, 3,000,000 bytes. The loop
    // below has no short last strip, so kSide must stay a multiple of rows.
    std::vector<uint8_t> strip(static_cast<size_t>(kSide) * rows * kTraining);
    const int all[kTraining] = {1, 2, 3};
    for (int y0 = 0; y0 < kSide; y0 += rows) {
      for (int r = 0; r < rows; ++r)
        for (int x = 0; x < kSide; ++x) {
          const int y = y0 + r;
          // The four blocks are vertical stripes 2,500 columns wide: x = 2600 gives cls 1.
          const int cls = (x / 2500) % 4;
          uint8_t* p = &strip[(static_cast<size_t>(r) * kSide + x) * kTraining];
          // Each class spans 11 values per band and classes lie 40 apart, so they never overlap:
          // band 0 holds 30 to 40 for cls 0 and 70 to 80 for cls 1. The highest value is 30 + 120
          // + 5 + 10 = 165, which fits a byte.
          for (int b = 0; b < kBands; ++b)
            p[b] = static_cast<uint8_t>(30 + cls * 40 + b * 5 + (x * 7 + y * 3 + b) % 11);
          // A site is the 50 x 50 corner of each 2,500-pixel block, 16 sites in all. Stored
          // classes run from 1 to 4, since 0 marks a pixel outside the sites; x = 2510, y = 20
          // gets 2.
          p[kBands] = (x % 2500 < 50 && y % 2500 < 50) ? static_cast<uint8_t>(cls + 1) : 0;
        }
      // Channel numbers count from 1, and their order in all must match the order of the bytes in
      // p.
      GDBByteChanIO(fp, 1, 0, y0, kSide, rows, strip.data(), kSide, rows, kTraining, all);
    }
    TYRNFile* file = fp2TYRNFile(fp);
    session = new TYRNSession(file, file->GetLayerRef(GDB_LAYERTYPE_IMAGE, kTraining));
    session->SetTrainingChannel(kTraining);
    // The inputs are channels 1 and 2, the same pair the SigClassify reference is given, so both
    // classify the same data.
    for (int b = 1; b <= kBands; ++b) session->AddInputChannel(b);
    session->CreateClassList(nullptr, "|");
    panel = new ClassChoice(nullptr, nullptr, session);
    process = new SupervisedClassProcess(nullptr, "Process", session, 4);
  }
  FILE* fp = nullptr;
  TYRNSession* session = nullptr;
  ClassChoice* panel = nullptr;
  SupervisedClassProcess* process = nullptr;
};

Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

// Mean seconds per iteration. They stay 0 when a filter leaves the first of a pair out, and the
// second then reports no ratio.
double gRecode = 0, gPreview = 0;

// Class 1 recoded to 9 and back, over a rectangle that reaches past the
// right edge: every row of the channel, in one pass.
void BM_RecodeOneClass(benchmark::State& state) {
  Scene& scene = TheScene();
  const XOMRect rect(10, 0, kSide, kSide);
  double total = 0;
  int from = 1, to = 9;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scene.panel->RecodeRegion(rect, &from, 1, to);
    const double s = Seconds(start);
    // Swapping after the clock is read makes the passes run 1 to 9, 9 to 1, 1 to 9. With a fixed
    // pair, later passes would find no pixels left to change.
    std::swap(from, to);
    state.SetIterationTime(s);
    total += s;
  }
  gRecode = total / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_RecodeOneClass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ByteChanIOReadAndWrite(benchmark::State& state) {
  Scene& scene = TheScene();
  // 1048576 / 10000 gives 104 rows, so the channel takes 96 full strips and a last one of 16 rows.
  // The lower bound of 1 matters for a side above 1,048,576: a strip of 0 rows would never advance
  // the loop.
  const int strip = std::clamp(kStripBytes / kSide, 1, kSide);
  std::vector<uint8_t> buffer(static_cast<size_t>(strip) * kSide);
  const int channel = kTraining;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int y0 = 0; y0 < kSide; y0 += strip) {
      const int rows = std::min(strip, kSide - y0);
      // The third-from-left zero and one differ only in direction: the strip is read and the same
      // bytes are written back, so the channel's contents do not change.
      GDBByteChanIO(scene.fp, 0, 0, y0, kSide, rows, buffer.data(), kSide, rows, 1, &channel);
      GDBByteChanIO(scene.fp, 1, 0, y0, kSide, rows, buffer.data(), kSide, rows, 1, &channel);
    }
    const double s = Seconds(start);
    state.SetIterationTime(s);
    total += s;
  }
  const double reference = total / static_cast<double>(state.iterations());
  // Above 1 means the recoding is faster: a reference of 2 s against 1 s for ours gives 2.
  if (gRecode > 0 && reference > 0) state.counters["ratio_to_ours"] = reference / gRecode;
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_ByteChanIOReadAndWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The tiles of a 1,280 x 1,024 view as the renderer asks for them.
void BM_PreviewOfAView(benchmark::State& state) {
  Scene& scene = TheScene();
  // The returned array is not used, only freed. The request is made here so that what the session
  // does to answer it stays out of the timed loop, as does UpdateOptions().
  delete[] scene.session->GetSignatures(nullptr);
  scene.process->UpdateOptions();
  double total = 0;
  for (auto _ : state) {
    // The rectangle counts tiles, not pixels: 1280 / 256 = 5 across and 1024 / 256 = 4 down, 20
    // tiles that cover the view exactly.
    const double s =
        TimedProcessRegions(scene.process, kSide, kTile, {XOMRect(0, 0, kViewWidth / kTile, kViewHeight / kTile)});
    state.SetIterationTime(s);
    total += s;
  }
  gPreview = total / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * int64_t{kViewWidth} * kViewHeight);
}
BENCHMARK(BM_PreviewOfAView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SigClassifyOfTheWindow(benchmark::State& state) {
  Scene& scene = TheScene();
  int count = 0;
  // The caller frees the array with delete[] but not the records it points to. It must outlive the
  // loop, which passes it to every run.
  SigRecord** sigs = scene.session->GetSignatures(&count);
  // Declared outside the loop so that one output vector serves all the iterations.
  std::vector<uint8_t> out;
  double total = 0;
  for (auto _ : state) {
    const double s = TimedSigClassify(scene.fp, 4, {1, 2}, sigs, count, kViewWidth, kViewHeight, &out);
    state.SetIterationTime(s);
    total += s;
  }
  delete[] sigs;
  const double reference = total / static_cast<double>(state.iterations());
  if (gPreview > 0 && reference > 0) state.counters["ratio_to_ours"] = reference / gPreview;
  state.SetItemsProcessed(state.iterations() * int64_t{kViewWidth} * kViewHeight);
}
BENCHMARK(BM_SigClassifyOfTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace trainp_bench
