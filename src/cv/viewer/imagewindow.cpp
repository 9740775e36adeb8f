// The operations of the legacy image-window machinery, as it installs
// them, with what each does before it has.
#include "cv/viewer/imagewindow.h"

#include <cstring>

namespace {

ImageWindowOps gOps = {};

}  // namespace

ImageWindowOps SetImageWindowOps(const ImageWindowOps* ops) {
  ImageWindowOps previous = gOps;
  gOps = ops ? *ops : ImageWindowOps{};
  return previous;
}

FILE* OpenContextFile(const char* name, const char* access) {
  return gOps.openContextFile ? gOps.openContextFile(name, access) : nullptr;
}

void GetBitmapRow(ImageWindow_t* window, int plane, int row, int width, uint8_t* buffer) {
  if (gOps.getBitmapRow) {
    gOps.getBitmapRow(window, plane, row, width, buffer);
    return;
  }
  if (buffer && width > 0) std::memset(buffer, 0, static_cast<size_t>(width + 7) / 8);
}

void OverlayDeferredRedraw(int raised) {
  if (gOps.overlayDeferredRedraw) gOps.overlayDeferredRedraw(raised);
}

void CounterSetValue(Counter_t* counter, double value) {
  if (gOps.counterSetValue) gOps.counterSetValue(counter, value);
}
