// An image drawn into an OpenGL-enabled pixmap (glDrawPixels into the
// renderer's front buffer, a flush, and the buffer shown in the window)
// against the same image drawn through the native half into an ordinary
// pixmap, as a user would compare the two ways of showing a picture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/opengl.h"
#include "wux/pixmap.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wuxpicture.h"

namespace wuxopengl_bench {

namespace {

const int kSide = 1024;

class Scene {
 public:
  explicit Scene(bool openGL) {
    NWTestReset(kSide + 64, kSide + 64, 24);
    WINInstallNativeLayer();
    WINGetStartup()->hInstance = NWGetModuleHandle();
    display = new WUXDisplay("Screen", wuxEnd);
    window = new WUXWindow(display, "W", wuxXOff, 0, wuxYOff, 0, wuxWindowStyle, 1, wuxEnd);
    pixmap = new WUXPixmap(window, "P", wuxXSize, kSide, wuxYSize, kSide, wuxXOff, 0, wuxYOff, 0, wuxOpenGLInfo,
                           openGL ? static_cast<void*>(&info) : nullptr, wuxEnd);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    if (openGL) pixmap->MakeCurrent();
    context = new WUXDrawContext(pixmap, wuxEnd);
  }
  ~Scene() {
    window->DestroyNow();
    delete display;
  }
  int info = 0;
  WUXDisplay* display;
  WUXWindow* window;
  WUXPixmap* pixmap;
  WUXDrawContext* context;
};

std::unique_ptr<WUXImage> Picture() { return BenchPicture(kSide); }

void BM_DrawImageIntoOpenGLPixmap(benchmark::State& state) {
  // The plug-in sits in the build's program folder.
  setenv("ZYQGROUP", ZYQ_BENCH_SHARE, 0);
  if (!OpenGLWrapper::IsOpenGLAvailable()) {
    state.SkipWithError("no OpenGL renderer");
    return;
  }
  Scene scene(true);
  auto image = Picture();
  for (auto _ : state) scene.context->DrawImage(image.get(), 0, 0, 0, 0, kSide, kSide);
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 3);
}
BENCHMARK(BM_DrawImageIntoOpenGLPixmap)->Unit(benchmark::kMillisecond);

// The reference: the same image into an ordinary pixmap's window.
void BM_DrawImageIntoPixmap(benchmark::State& state) {
  Scene scene(false);
  auto image = Picture();
  for (auto _ : state) scene.context->DrawImage(image.get(), 0, 0, 0, 0, kSide, kSide);
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 3);
}
BENCHMARK(BM_DrawImageIntoPixmap)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace wuxopengl_bench
