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

Counter_t* CreateCounter(void* parent, const char* title) {
  return gOps.createCounter ? gOps.createCounter(parent, title) : nullptr;
}

void DataToGeoref(const Georef_t* georef, double pixel, double line, double* x, double* y) {
  if (gOps.dataToGeoref) {
    gOps.dataToGeoref(georef, pixel, line, x, y);
    return;
  }
  *x = pixel;
  *y = line;
}

int CompactVectorArrays(int* count, double** vertices, int* vertexCounts, int* types, int* groups, int* attributes) {
  return gOps.compactVectorArrays ? gOps.compactVectorArrays(count, vertices, vertexCounts, types, groups, attributes)
                                  : 0;
}

void FreeVectorTree(void* tree) {
  if (gOps.freeVectorTree) gOps.freeVectorTree(tree);
}

void RebuildVectorTree(VectorData_t* set) {
  if (gOps.rebuildVectorTree) gOps.rebuildVectorTree(set);
}
