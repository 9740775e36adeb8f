// The supervised classification process filling every tile of a 4,000 x
// 4,000, 4-band file by maximum likelihood with 16 classes, one data
// request per 256 x 256 tile as a renderer makes them, against one
// SigClassify over the whole file into memory: the ratio is the cost of
// classifying region by region (ratio_to_ours = reference time / ours).
#include <benchmark/benchmark.h>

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
#include "base/raster/sigclassify.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/xom/dispatcher.h"
#include "base/xom/rect.h"
#include "benchdir.h"
#include "cv/classification/classlist.h"
#include "cv/classification/session.h"
#include "cv/classification/sigcalc.h"
#include "sigwindow.h"

namespace sigcalc_bench {

namespace {

// Both benchmarks draw on one lazily built scene: a five-channel file, a session trained on its
// last channel, and a classification process fed by that session. The first times the process tile
// by tile and leaves its mean seconds per pass in a global; the second classifies the same file
// with the session's own signatures and divides its mean by that global. The tiled benchmark
// therefore has to run first, as it is registered, or no ratio is reported.
const int kSide = 4000, kBands = 4, kClasses = 16, kTile = 256, kBlock = 250;

// Four bands whose values depend on the block's class plus a ripple, and
// a training channel with a 40 x 40 site in each of the 4 x 4 blocks of
// 1,000 pixels.
struct Scene {
  Scene() {
    if (!XOMGetDispatcher()) new XOMDispatcher;
    ALLRegister();
    TYRNInstallDataAccessHooks();
    if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
    const std::string path = BenchDir() + "/scene.zyq";
    fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSide, kSide, kBands + 1, 1, "BAND");
    if (!fp) std::abort();
    const int rows = 100;
    std::vector<uint8_t> strip(static_cast<size_t>(kSide) * rows * (kBands + 1));
    // Channel numbers start at 1; the list must hold kBands + 1 entries, in the order the bytes
    // are interleaved in the strip.
    const int all[kBands + 1] = {1, 2, 3, 4, 5};
    // Each pass writes a full strip, so the side must stay a multiple of rows.
    for (int y0 = 0; y0 < kSide; y0 += rows) {
      for (int r = 0; r < rows; ++r)
        for (int x = 0; x < kSide; ++x) {
          const int y = y0 + r;
          const int cls = (x / 1000) + 4 * (y / 1000);
          uint8_t* p = &strip[(static_cast<size_t>(r) * kSide + x) * (kBands + 1)];
          // Classes lie 12 apart and the ripple spans 0 to 8, so no two classes share a value
          // within a band. The largest value, 20 + 180 + 9 + 8 = 217, still fits a byte. At x =
          // 2010, y = 1020 the class is 2 + 4 = 6 and band 0 gets 20 + 72 + 3 = 95.
          for (int b = 0; b < kBands; ++b) p[b] = static_cast<uint8_t>(20 + cls * 12 + b * 3 + (x * 7 + y * 3 + b) % 9);
          // Training values are the class plus one, because 0 marks pixels outside the sites; each
          // class gets 1,600 of them.
          p[kBands] = (x % 1000 < 40 && y % 1000 < 40) ? static_cast<uint8_t>(cls + 1) : 0;
        }
      GDBByteChanIO(fp, 1, 0, y0, kSide, rows, strip.data(), kSide, rows, kBands + 1, all);
    }
    StringList md = nullptr;
    // The numbers run from 1 to match the values stored in the training channel.
    for (int c = 1; c <= kClasses; ++c)
      md = AddStringToList(md, ("Class_" + std::to_string(c) + "_Name: Class " + std::to_string(c)).c_str());
    GDBMetaDataIO(fp, 1, GDB_LAYERTYPE_IMAGE, kBands + 1, md);
    DestroyStringList(md);
    TYRNFile* file = fp2TYRNFile(fp);
    session = new TYRNSession(file, file->GetLayerRef(GDB_LAYERTYPE_IMAGE, kBands + 1));
    session->SetTrainingChannel(kBands + 1);
    for (int b = 1; b <= kBands; ++b) session->AddInputChannel(b);
    session->CreateClassList(nullptr, "|");
    process = new SupervisedClassProcess(nullptr, "Process", session, 4);
  }
  FILE* fp = nullptr;
  TYRNSession* session = nullptr;
  SupervisedClassProcess* process = nullptr;
};

Scene& TheScene() {
  // Built on first use, ahead of either timing loop, and kept until the program exits.
  static Scene* scene = new Scene;
  return *scene;
}

double gOurs = 0;

void BM_ProcessEveryTile(benchmark::State& state) {
  Scene& scene = TheScene();
  double total = 0;
  for (auto _ : state) {
    const double s = TimedProcessRegions(scene.process, kSide, kTile, {});
    state.SetIterationTime(s);
    total += s;
  }
  gOurs = total / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_ProcessEveryTile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WholeFileSigClassify(benchmark::State& state) {
  Scene& scene = TheScene();
  int count = 0;
  // Fetched before the loop, so obtaining the signatures is not part of the measured time.
  SigRecord** sigs = scene.session->GetSignatures(&count);
  std::vector<uint8_t> out;
  double total = 0;
  for (auto _ : state) {
    const double s = TimedSigClassify(scene.fp, 4, {1, 2, 3, 4}, sigs, count, kSide, kSide, &out);
    state.SetIterationTime(s);
    total += s;
  }
  // Frees the array of pointers only, not the records they point to.
  delete[] sigs;
  const double reference = total / static_cast<double>(state.iterations());
  // With the tiled benchmark filtered out, gOurs is still 0 and the counter is omitted.
  if (gOurs > 0 && reference > 0) state.counters["ratio_to_ours"] = reference / gOurs;
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_WholeFileSigClassify)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace sigcalc_bench
