// What the viewer windows ask of the legacy image-window machinery, which
// arrives with the printing and image-window work: the window's record of
// its in-memory planes, its progress counters and the few operations on
// its named contexts. Until that machinery installs its operations, a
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

// A legacy image window as the save requests read it: the name of its
// planes' context, the file it views, the size of its memory image, its
// image and bitmap planes and its pseudo-colour table.
struct ImageWindow_t {
  std::string name;
  FILE* file = nullptr;
  int width = 0;
  int height = 0;
  std::vector<ImagePlane_t> planes;
  int bitmapPlanes = 0;
  uint8_t pct[768] = {};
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
};

// Installs the operations (null: none); answers the previous ones.
ZYQ_API ImageWindowOps SetImageWindowOps(const ImageWindowOps* ops);

ZYQ_API FILE* OpenContextFile(const char* name, const char* access);
ZYQ_API void GetBitmapRow(ImageWindow_t* window, int plane, int row, int width, uint8_t* buffer);
ZYQ_API void OverlayDeferredRedraw(int raised);
ZYQ_API void CounterSetValue(Counter_t* counter, double value);
