// The overview a multi-level window builds of a large image for a 1,024 x
// 768 window: a 20,000 x 20,000 three-band 8-bit native file read whole,
// resampled into the window-sized memory image by the data access layer.
// The reference is gdal_translate -outsize 1024 768 of a GeoTIFF of the
// same pixels (process start included); it reports the ratio of its time
// to ours and is skipped without gdal-bin. The files lie in the run's
// folder under $TMPDIR and are removed at exit (about 2.4 GB while made);
// ZYQ_MLW_BENCH_SIDE sets a smaller side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "chequerimage.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/multilevelwin.h"
#include "gearkit/wuutil.h"
#include "timedcommand.h"

struct ImageContext_t {
  int width = 0, height = 0;
  std::vector<std::vector<uint8_t>> planes;
};

namespace multilevelwin_bench {

namespace {

const int kSide = [] {
  const char* side = std::getenv("ZYQ_MLW_BENCH_SIDE");
  return side && std::atoi(side) > 0 ? std::atoi(side) : 20000;
}();
const int kWidth = 1024, kHeight = 768;
std::string NativePath() { return BenchDir() + "/multilevel.zyq"; }
std::string TiffPath() { return BenchDir() + "/multilevel.tif"; }

bool MakeImages() {
  static const bool made = MakeChequerImages(NativePath(), TiffPath(), kSide, false);
  return made;
}

// The memory images in memory, each load one resampled read per channel.
ImageContext_t* NewContext(const char*, int width, int height, int planes) {
  auto* c = new ImageContext_t;
  c->width = width;
  c->height = height;
  c->planes.assign(static_cast<size_t>(planes), std::vector<uint8_t>(static_cast<size_t>(width) * height));
  return c;
}
void EndContext(ImageContext_t* c) { delete c; }
int Load(ImageContext_t* c, FILE* fp, int count, const int* channels, const XOMRect* source, const XOMRect* target, int,
         Counter_t*) {
  std::vector<uint8_t> buffer(static_cast<size_t>(target->width) * target->height);
  for (int i = 0; i < count; ++i) {
    GDBByteChanIO(fp, 0, source->x, source->y, source->width, source->height, buffer.data(), target->width,
                  target->height, 1, &channels[i]);
    for (int y = 0; y < target->height; ++y)
      std::copy_n(&buffer[static_cast<size_t>(y) * target->width], target->width,
                  &c->planes[static_cast<size_t>(i)][static_cast<size_t>(y + target->y) * c->width + target->x]);
  }
  return 1;
}

double gOurs = -1;

void BM_MultiLevelOverview(benchmark::State& state) {
  if (!MakeImages()) {
    state.SkipWithError("the native file could not be made");
    return;
  }
  WUEnsureDispatcher();
  ImageWindowOps ops{};
  ops.createContext = NewContext;
  ops.destroyContext = EndContext;
  ops.loadImage = Load;
  const ImageWindowOps former = SetImageWindowOps(&ops);
  double total = 0;
  bool shown = true;
  for (auto _ : state) {
    auto window = std::make_unique<ImageWindow_t>();
    window->name = "Bench";
    window->width = kWidth;
    window->height = kHeight;
    window->view.Set(0, 0, kWidth, kHeight);
    const auto start = std::chrono::steady_clock::now();
    FILE* fp = GDBOpen(NativePath().c_str(), "r");
    auto mlw = std::make_unique<MultiLevelWin>(window.get());
    const int channels[] = {1, 2, 3};
    mlw->SetFile(fp, 3, channels);
    GDBClose(fp);
    mlw->Zoom(0);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The squares show: overview pixels a square apart differ.
    const ImageContext_t* overview = mlw->GetOverviewContext();
    const int square = mlw->GetOverviewRect().width / 32;
    shown = shown && overview && mlw->IsOverviewShown() &&
            overview->planes[0][static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 4] !=
                overview->planes[0][static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 4 + square];
    mlw.reset();
    while (gpoDispatcher->Dispatch(EvAllButLowest)) {
    }
    total += s;
    state.SetIterationTime(s);
  }
  SetImageWindowOps(&former);
  if (!shown) {
    state.SkipWithError("the overview did not show the image");
    return;
  }
  if (state.iterations()) gOurs = total / state.iterations();
}
BENCHMARK(BM_MultiLevelOverview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GdalTranslateOutsize(benchmark::State& state) {
  BenchGdalOutsize(state, MakeImages(), TiffPath(), kWidth, kHeight, gOurs);
}
BENCHMARK(BM_GdalTranslateOutsize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace multilevelwin_bench
