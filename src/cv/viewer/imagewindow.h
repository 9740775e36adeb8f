// What the viewer windows ask of the legacy image-window machinery, which
// arrives with the printing and image-window work: the window's record of
// its in-memory planes and vectors, its progress counters and the few
// operations on its named contexts and vector sets. Until that machinery installs its operations, a
// context does not open and rows read as zero.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/export/zyqapi.h"

// One image plane of a window: its pixel type (a data type of the data
// access layer) and its lookup table.
struct ImagePlane_t {
  int pixelType = 1;
  uint8_t lut[256] = {};
};

// The georeferencing of a window's data: an affine transform from window
// pixels to map coordinates, and the units text.
struct Georef_t {
  double transform[6] = {0, 1, 0, 0, 0, 1};
  char units[17] = {};
};

// Vectors drawn in a window, in window pixel coordinates: per vector its
// vertex count, three values passed through to the file unchanged and its
// vertices (x, y pairs); and the search tree over them.
struct VectorData_t {
  Georef_t georef;
  int count = 0;
  int* vertexCounts = nullptr;
  int* types = nullptr;
  int* groups = nullptr;
  int* attributes = nullptr;
  double** vertices = nullptr;
  void* tree = nullptr;
};

// A vector layer of a file that a window shows.
struct VectorRef_t {
  FILE* file = nullptr;
  int layer = 0;
};

// A legacy image window as the save requests read it: the name of its
// planes' context, the file it views, the size of its memory image, its
// image and bitmap planes, its pseudo-colour table, its vector sets and
// the vector layers it shows.
struct ImageWindow_t {
  std::string name;
  FILE* file = nullptr;
  int width = 0;
  int height = 0;
  std::vector<ImagePlane_t> planes;
  int bitmapPlanes = 0;
  uint8_t pct[768] = {};
  std::vector<VectorData_t*> vectorSets;
  std::vector<VectorRef_t> vectorRefs;
};

// A progress counter with its monitor window.
struct Counter_t;

struct ImageWindowOps {
  // A raw file over the window's planes, opened with access "r" or "r+",
  // closed with GDBClose; null when the context does not exist.
  FILE* (*openContextFile)(const char* name, const char* access);
  // Row `row` of bitmap plane `plane` (1-based) as packed bits, `width`
  // pixels, into the buffer.
  void (*getBitmapRow)(ImageWindow_t* window, int plane, int row, int width, uint8_t* buffer);
  // Raises (1) or lowers (0) the overlays' deferred-redraw flag.
  void (*overlayDeferredRedraw)(int raised);
  // A value of 1 or more closes the counter's monitor.
  void (*counterSetValue)(Counter_t* counter, double value);
  // A counter with its monitor window under the parent.
  Counter_t* (*createCounter)(void* parent, const char* title);
  // Window pixel to map coordinates.
  void (*dataToGeoref)(const Georef_t* georef, double pixel, double line, double* x, double* y);
  // Drops the vectors without vertices or without a vertex array from the
  // parallel arrays; 1 when it removed any.
  int (*compactVectorArrays)(int* count, double** vertices, int* vertexCounts, int* types, int* groups,
                             int* attributes);
  void (*freeVectorTree)(void* tree);
  // The set's bounds and a new search tree.
  void (*rebuildVectorTree)(VectorData_t* set);
};

// Installs the operations (null: none); answers the previous ones.
ZYQ_API ImageWindowOps SetImageWindowOps(const ImageWindowOps* ops);

ZYQ_API FILE* OpenContextFile(const char* name, const char* access);
ZYQ_API void GetBitmapRow(ImageWindow_t* window, int plane, int row, int width, uint8_t* buffer);
ZYQ_API void OverlayDeferredRedraw(int raised);
ZYQ_API void CounterSetValue(Counter_t* counter, double value);
ZYQ_API Counter_t* CreateCounter(void* parent, const char* title);
ZYQ_API void DataToGeoref(const Georef_t* georef, double pixel, double line, double* x, double* y);
ZYQ_API int CompactVectorArrays(int* count, double** vertices, int* vertexCounts, int* types, int* groups,
                                int* attributes);
ZYQ_API void FreeVectorTree(void* tree);
ZYQ_API void RebuildVectorTree(VectorData_t* set);
