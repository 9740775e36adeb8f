// A map view's redraws through its display strategy on the headless
// screen: a full 1,280 x 1,024 redraw of a warm view, a 50-pixel scroll and
// a 13 x 13 cursor refresh. The view's pixels come from a warm cache (the
// rendered planes copied out of memory), so what is measured is the
// strategy and the toolkit. Baselines a user would compare with: the
// toolkit's DrawImage of the same planes (the floor of any redraw), and
// gdal_translate -srcwin of the same window into a memory file (process
// start included; skipped without gdal-bin).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/xom/dispatcher.h"
#include "benchdir.h"
#include "cv/app/tkvapp.h"
#include "cv/display/drawingstrategy.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/wuutil.h"
#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace viewrefresh_bench {

namespace {

const int kW = 1280, kH = 1024;
// The raster behind the view: room to scroll both ways.
const int kRasterW = 4 * kW, kRasterH = 4 * kH;

uint8_t Value(int channel, int x, int y) { return static_cast<uint8_t>(x * (channel + 1) + y * 3); }

// A view whose view layer is warm: every pixel it is asked for is copied
// out of three planes kept in memory.
class WarmView : public TYRNWUXView {
 public:
  using TYRNWUXView::TYRNWUXView;
  void GetRenderedBuffers(XOMRect* rect, unsigned char** red, unsigned char** green, unsigned char** blue) override {
    unsigned char** out[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
      auto* plane = static_cast<unsigned char*>(std::malloc(size_t(rect->width) * size_t(rect->height)));
      for (int y = 0; y < rect->height; ++y)
        std::memcpy(plane + size_t(y) * rect->width, Cache(c) + size_t(rect->y + y) * kRasterW + rect->x,
                    size_t(rect->width));
      *out[c] = plane;
    }
  }
  static const unsigned char* Cache(int channel) {
    static std::vector<std::vector<unsigned char>> planes = [] {
      std::vector<std::vector<unsigned char>> p(3, std::vector<unsigned char>(size_t(kRasterW) * kRasterH));
      for (int c = 0; c < 3; ++c)
        for (int y = 0; y < kRasterH; ++y)
          for (int x = 0; x < kRasterW; ++x) p[c][size_t(y) * kRasterW + x] = Value(c, x, y);
      return p;
    }();
    return planes[channel].data();
  }
};

// The headless screen, a shown window with a 1,280 x 1,024 pixmap and a
// view of a 5,120 x 4,096 raster in it, drawn once. One scene serves every
// case and lives until the process ends.
class Scene {
 public:
  Scene() {
    NWTestReset(kW + 64, kH + 64, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    WUEnsureDispatcher();
    TKVAppInstallMapModel();
    display = new WUXDisplay("Screen", wuxEnd);
    window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxMargin, 0, wuxEnd);
    pixmap = new WUXPixmap(window, "P", wuxXSize, kW, wuxYSize, kH, wuxXOff, 0, wuxYOff, 0, wuxEnd);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    map = new TYRNMap(nullptr, "Map");
    map->SetPaperSize(0, 0, 400, 320);
    view = new WarmView(nullptr, "View", map, nullptr, pixmap, kRasterW, kRasterH);
    view->SetCursorDrawing(0);
    strategy = dynamic_cast<TYRNDisplayStrategy*>(view->GetDrawingStrategy());
    Settle();
    view->SetViewportOrigin(kW, kH);
    Settle();
  }
  void Settle() {
    NWTestPumpUntilIdle(1000);
    gpoDispatcher->DispatchLoop(EvAllButLowest);
  }
  WUXDisplay* display;
  WUXWindow* window;
  WUXPixmap* pixmap;
  TYRNMap* map;
  WarmView* view;
  TYRNDisplayStrategy* strategy;
};

Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_FullRedrawOfAWarmView(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    scene.view->SetNeedsFullRefresh(1);
    if (scene.strategy->Refresh(nullptr, 0) != 1) state.SkipWithError("the redraw drew nothing");
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}
BENCHMARK(BM_FullRedrawOfAWarmView)->Unit(benchmark::kMillisecond);

// Back and forth by 50 pixels: each refresh moves the pixels on screen and
// draws one 50-pixel strip.
void BM_Scroll50Pixels(benchmark::State& state) {
  Scene& scene = TheScene();
  int step = 50;
  for (auto _ : state) {
    const XOMRect v = scene.view->GetViewport();
    scene.view->SetViewportOrigin(v.x + step, v.y);
    step = -step;
    scene.strategy->Refresh(nullptr, 0);
  }
  // Leave the viewport's own refresh events to the scene's end.
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}
BENCHMARK(BM_Scroll50Pixels)->Unit(benchmark::kMillisecond);

void BM_CursorRefresh13x13(benchmark::State& state) {
  Scene& scene = TheScene();
  XOMRect square(600, 500, 13, 13);
  for (auto _ : state) {
    XOMRect rect = square;
    if (scene.strategy->Refresh(&rect, 1) != 1) state.SkipWithError("the refresh drew nothing");
  }
}
BENCHMARK(BM_CursorRefresh13x13)->Unit(benchmark::kMicrosecond);

// The floor: the toolkit drawing the same three planes, already rendered.
void BM_DrawImageOfTheSamePlanes(benchmark::State& state) {
  Scene& scene = TheScene();
  std::vector<unsigned char> planes[3];
  for (int c = 0; c < 3; ++c) {
    planes[c].resize(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y) std::memcpy(&planes[c][size_t(y) * kW], WarmView::Cache(c) + size_t(y) * kRasterW, kW);
  }
  WUXImage image(WUXImageRGB, kW, kH, planes[0].data(), planes[1].data(), planes[2].data(), 0);
  WUXDrawContext* context = scene.view->GetDrawContext();
  for (auto _ : state) context->DrawImage(&image, 0, 0, 0, 0, kW, kH);
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}
BENCHMARK(BM_DrawImageOfTheSamePlanes)->Unit(benchmark::kMillisecond);

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A binary PPM of the raster's top-left 2,560 x 2,048 pixels, once.
const std::string& SourceImage() {
  static const std::string path = [] {
    const std::string file = BenchDir() + "/viewrefresh.ppm";
    FILE* fp = std::fopen(file.c_str(), "wb");
    if (!fp) return std::string();
    const int w = 2 * kW, h = 2 * kH;
    std::fprintf(fp, "P6\n%d %d\n255\n", w, h);
    std::vector<unsigned char> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + c] = WarmView::Cache(c)[size_t(y) * kRasterW + x];
      std::fwrite(row.data(), 1, row.size(), fp);
    }
    std::fclose(fp);
    return file;
  }();
  return path;
}

void BM_GdalTranslateSrcwinToMemory(benchmark::State& state) {
  if (!Run("command -v gdal_translate >/dev/null")) {
    state.SkipWithError("gdal_translate is not installed (gdal-bin)");
    return;
  }
  const std::string& source = SourceImage();
  const std::string command = "GDAL_PAM_ENABLED=NO gdal_translate -q -of MEM -srcwin " + std::to_string(kW) + " " +
                              std::to_string(kH) + " " + std::to_string(kW) + " " + std::to_string(kH) + " " + source +
                              " mem";
  for (auto _ : state)
    if (!Run(command)) state.SkipWithError("gdal_translate failed");
  state.SetItemsProcessed(state.iterations() * int64_t{kW} * kH);
}
BENCHMARK(BM_GdalTranslateSrcwinToMemory)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace viewrefresh_bench
