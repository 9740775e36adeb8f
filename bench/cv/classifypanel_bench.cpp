// A supervised run of the classification panel by minimum distance over a
// 10,000 x 10,000, 4-band file, without and with a bitmap mask (whose test
// is one call per pixel), against scikit-learn's NearestCentroid.predict
// over the same pixels, measured in the same run (ratio_to_ours =
// reference time / ours).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "benchscreen.h"
#include "cv/classification/classifypanel.h"
#include "cv/classification/session.h"
#include "gearkit/wuevents.h"
#include "wux/button.h"

namespace classifypanel_bench {

namespace {

// Four blocks fit along each side, which gives the 16 classes. Each block has a training square of
// 60 x 60, or 3,600 pixels.
const int kSide = 10000, kBands = 4, kBlock = 2500, kSite = 60;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The value of band b at (x, y): 16 blocks of 2,500 pixels, each its own
// class, plus a ripple; the python reference computes the same.
uint8_t Value(int x, int y, int b) {
  // Blocks are numbered 0 to 15 by rows: (7600, 2600) lies in 3 + 4 * 1 = 7.
  const int cls = x / kBlock + 4 * (y / kBlock);
  // The ripple of 0 to 8 is smaller than the class step of 12, so classes never overlap within a
  // band. The largest value is 20 + 180 + 9 + 8 = 217, which fits a byte. At (7600, 2600) band 1
  // gives 20 + 84 + 3 + 8 = 115.
  return static_cast<uint8_t>(20 + cls * 12 + b * 3 + (x * 7 + y * 3 + b) % 9);
}

// Builds the image, training channel, mask and class names, then the session and the panel on
// them, and lastly times the reference once. Both benchmarks share the result and go through Run,
// which sets the panel up anew each time.
struct Scene {
  Scene() {
    if (!XOMGetDispatcher()) new XOMDispatcher;
    ALLRegister();
    TYRNInstallDataAccessHooks();
    const std::string path = BenchDir() + "/classify.zyq";
    // Six channels: 1 to 4 are the bands, 5 the training classes and 6 receives the result.
    fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kSide, kSide, kBands + 2, 1, "BAND");
    if (!fp) std::abort();
    const int rows = 50, all[kBands + 1] = {1, 2, 3, 4, 5};
    std::vector<uint8_t> strip(static_cast<size_t>(kSide) * rows * (kBands + 1));
    std::vector<uint8_t> bits(static_cast<size_t>(kSide) * rows / 8);
    mask = GDBSegCreate(fp, "MASK", "Half mask", GDB_SEG_BITMAP);
    for (int y0 = 0; y0 < kSide; y0 += rows) {
      // The loop below only ever sets bits, so those of the previous strip must be cleared first.
      std::fill(bits.begin(), bits.end(), 0);
      for (int r = 0; r < rows; ++r)
        for (int x = 0; x < kSide; ++x) {
          const int y = y0 + r;
          // The five channels of a pixel lie side by side, in the order of the list all.
          uint8_t* p = &strip[(static_cast<size_t>(r) * kSide + x) * (kBands + 1)];
          for (int b = 0; b < kBands; ++b) p[b] = Value(x, y, b);
          // Training value 1 to 16 inside the square at each block's corner, 0 elsewhere: (2510,
          // 30) is in block 1 and gets 2.
          p[kBands] =
              x % kBlock < kSite && y % kBlock < kSite ? static_cast<uint8_t>(x / kBlock + 4 * (y / kBlock) + 1) : 0;
          // A checkerboard of 64-pixel cells, highest bit first: x = 10 in the first row sets 0x20
          // in byte 1. Taking the bit from x alone works because a row of 10,000 pixels fills
          // whole bytes.
          if ((x / 64 + y / 64) % 2 == 0) bits[(static_cast<size_t>(r) * kSide + x) / 8] |= 0x80 >> (x % 8);
        }
      GDBByteChanIO(fp, 1, 0, y0, kSide, rows, strip.data(), kSide, rows, kBands + 1, all);
      GDBBitmapIO(fp, 1, mask, 0, y0, kSide, rows, bits.data(), kSide, rows);
    }
    StringList md = nullptr;
    // The numbers in the names are the training values written above, 1 to 16.
    for (int c = 1; c <= 16; ++c)
      md = AddStringToList(md, ("Class_" + std::to_string(c) + "_Name: Block " + std::to_string(c)).c_str());
    GDBMetaDataIO(fp, 1, GDB_LAYERTYPE_IMAGE, kBands + 1, md);
    DestroyStringList(md);
    TYRNFile* file = fp2TYRNFile(fp);
    session = new TYRNSession(file, file->GetLayerRef(GDB_LAYERTYPE_IMAGE, kBands + 1));
    session->SetTrainingChannel(kBands + 1);
    session->SetResultChannel(kBands + 2);
    for (int b = 1; b <= kBands; ++b) session->AddInputChannel(b);
    session->CreateClassList(nullptr, "|");
    panel = TYRNClassifyPanel::Open(session, nullptr);
    Reference();
  }

  // One run through the panel; the mask entry 1 (inside) or none.
  double Run(int masked) {
    // Everything up to the clock prepares the panel as a user would; after each choice the
    // matching panel method is called directly. Only Classify is timed.
    panel->SendEvent(new WPopupEvent(panel));
    static_cast<WUXCheckBox*>(panel->GetControl("ShowReportCheckBox"))->SetPressed(0, 0);
    WUXElement* methods = panel->GetControl("AlgSupervisedRM");
    methods->SetSelection(1, 0, 0);
    panel->SelectSupervised(methods->GetText());
    panel->GetControl("BitmapMenu")->SetSelection(masked ? 1 : 0, 0, 0);
    panel->BitmapMenuChanged();
    const auto start = std::chrono::steady_clock::now();
    panel->Classify();
    return Seconds(start);
  }

  // NearestCentroid fitted on the same training squares, predicting the
  // same pixels in strips; only the predictions are timed.
  void Reference() {
    const std::string script = BenchDir() + "/reference.py";
    FILE* out = std::fopen(script.c_str(), "w");
    if (!out) return;
    // The script repeats the formula of Value and the numbering of the training squares, so a
    // change to either must be made here too. Size, block and square are passed in, but the 4
    // blocks per side, the 4 bands and the factors are literals. Strips of 250 rows limit the
    // memory held at once and must divide the side evenly. The doubled percent sign reaches python
    // as one.
    std::fprintf(out,
                 "import numpy as np, time\n"
                 "from sklearn.neighbors import NearestCentroid\n"
                 "S, B, K = %d, %d, %d\n"
                 "def band(x, y, b):\n"
                 "    cls = x // B + 4 * (y // B)\n"
                 "    return (20 + cls * 12 + b * 3 + (x * 7 + y * 3 + b) %% 9).astype(np.uint8).astype(float)\n"
                 "xs, ys = np.meshgrid(np.arange(S), np.arange(K))\n"
                 "X, t = [], []\n"
                 "for by in range(4):\n"
                 "    for bx in range(4):\n"
                 "        x, y = (xs[:, :K] + bx * B).ravel(), (ys[:, :K] + by * B).ravel()\n"
                 "        X.append(np.stack([band(x, y, b) for b in range(4)], 1)); t += [bx + 4 * by + 1] * len(x)\n"
                 "nc = NearestCentroid().fit(np.concatenate(X), np.array(t))\n"
                 "spent = 0.0\n"
                 "for y0 in range(0, S, 250):\n"
                 "    x, y = np.meshgrid(np.arange(S), np.arange(y0, y0 + 250))\n"
                 "    x, y = x.ravel(), y.ravel()\n"
                 "    P = np.stack([band(x, y, b) for b in range(4)], 1)\n"
                 "    start = time.perf_counter(); nc.predict(P); spent += time.perf_counter() - start\n"
                 "print(spent)\n",
                 kSide, kBlock, kSite);
    std::fclose(out);
    if (FILE* p = popen(("/usr/bin/python3 " + script + " 2>/dev/null").c_str(), "r")) {
      // If python or scikit-learn is absent no number is printed, and reference stays 0, which
      // makes Classify leave out the ratio.
      if (std::fscanf(p, "%lf", &reference) != 1) reference = 0;
      pclose(p);
    }
  }

  BenchScreen screen;
  FILE* fp = nullptr;
  int mask = 0;
  TYRNSession* session = nullptr;
  TYRNClassifyPanel* panel = nullptr;
  double reference = 0;
};

// Built by whichever case runs first, before its timing loop, and never destroyed.
Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

void Classify(benchmark::State& state, int masked) {
  Scene& scene = TheScene();
  double total = 0;
  for (auto _ : state) {
    const double s = scene.Run(masked);
    // Run's own measurement is what counts under UseManualTime, so the panel's set-up stays out of
    // the result.
    state.SetIterationTime(s);
    total += s;
  }
  const double ours = total / static_cast<double>(state.iterations());
  // Above 1 the panel is faster: 6 s against a mean of 2 s gives 3. The reference covers all
  // pixels in the masked case too.
  if (ours > 0 && scene.reference > 0) state.counters["ratio_to_ours"] = scene.reference / ours;
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

void BM_MinimumDistance(benchmark::State& state) { Classify(state, 0); }
BENCHMARK(BM_MinimumDistance)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MinimumDistanceInsideMask(benchmark::State& state) { Classify(state, 1); }
BENCHMARK(BM_MinimumDistanceInsideMask)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

}  // namespace classifypanel_bench
