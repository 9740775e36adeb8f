// Drawing contexts against what a user would compare them with: an image
// drawn into a store-backed pixmap (packed for the display, then put into
// the window and the store) against copying the packed bytes once, and a
// long polyline against Cairo drawing it without antialiasing.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wuxpicture.h"

namespace wuxdraw_bench {

namespace {

const int kSide = 2048;
const int kPoints = 100000;

// A display, a window and one pixmap of the given kind, for the life of
// the object.
class Scene {
 public:
  explicit Scene(int backingStore) {
    NWTestReset(kSide + 64, kSide + 64, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    display = new WUXDisplay("Screen", wuxEnd);
    window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxEnd);
    pixmap = new WUXPixmap(window, "P", wuxXSize, kSide, wuxYSize, kSide, wuxXOff, 0, wuxYOff, 0, wuxBackingStore,
                           backingStore, wuxEnd);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    context = new WUXDrawContext(pixmap, wuxEnd);
  }
  ~Scene() {
    window->DestroyNow();
    delete display;
  }
  WUXDisplay* display;
  WUXWindow* window;
  WUXPixmap* pixmap;
  WUXDrawContext* context;
};

std::unique_ptr<WUXImage> Picture() { return BenchPicture(kSide); }

void BM_DrawImageIntoStoreBackedPixmap(benchmark::State& state) {
  Scene scene(1);
  auto image = Picture();
  for (auto _ : state) scene.context->DrawImage(image.get(), 0, 0, 0, 0, kSide, kSide);
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 3);
}
BENCHMARK(BM_DrawImageIntoStoreBackedPixmap)->Unit(benchmark::kMillisecond);

// The reference: the packed image's bytes copied once.
void BM_MemcpyPackedImage(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>((kSide * 3 + 3) & ~3) * kSide;
  std::vector<unsigned char> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 3);
}
BENCHMARK(BM_MemcpyPackedImage)->Unit(benchmark::kMillisecond);

std::vector<WUXPoint> Zigzag() {
  std::vector<WUXPoint> points(kPoints);
  // Short segments, as a map's outlines have.
  for (int i = 0; i < kPoints; ++i) points[i] = WUXPoint{(i * 3) % kSide, 100 + (i / 683) * 19 % 1800 + (i % 2) * 12};
  return points;
}

void BM_DrawLines(benchmark::State& state) {
  Scene scene(0);
  std::vector<WUXPoint> points = Zigzag();
  for (auto _ : state) scene.context->DrawLines(points.data(), kPoints);
}
BENCHMARK(BM_DrawLines)->Unit(benchmark::kMillisecond);

// The reference: the same polyline on a Cairo image surface, one pixel
// wide, without antialiasing.
void BM_CairoPolyline(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgb(cr, 1, 1, 1);
  std::vector<WUXPoint> points = Zigzag();
  for (auto _ : state) {
    cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
    for (int i = 1; i < kPoints; ++i) cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
    cairo_stroke(cr);
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoPolyline)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace wuxdraw_bench
