// Ordinary kriging of vector points into a raster channel, and optionally
// its standard error into another: the points kept in blocks of an
// adaptive tree, one kriging system per block of its own points and its
// nearest neighbours balanced over eight octants.
#pragma once

#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

enum { KRG_MAX_LAYERS = 64 };

struct KRGLayer {
  GDBLayer_t* layer;
  int field;  // -1 the vertex z
};

struct KRGParams {
  int layerCount;
  KRGLayer layers[KRG_MAX_LAYERS];
  FILE* outFile;
  int outChannel;
  int varChannel;  // 0: no standard errors
  int* window;     // x offset, y offset, width, height; null the whole channel
  IMPProgressFunc progress;
  void* progressData;
  int useBackground;  // nonzero: only pixels holding backgroundValue
  double backgroundValue;
  int model;  // 1 spherical, 2 exponential, 3 Gaussian
  double nugget;
  double sill;
  double range;  // not above 0: 8 times the average node spacing
  int maxPerMatrix;
  int minPerOctant;
  int blockMode;  // 1 fixed blocks, 2 adaptive tree
  int maxPerBlock;
  double xBlockSize;
  double yBlockSize;
};

ZYQ_API void InitKrigingOptions(KRGParams* p);
// Appends a layer; the new count. A 65th raises error 11.
ZYQ_API int KRGAddLayer(KRGParams* p, GDBLayer_t* layer, int field);
ZYQ_API double KrigingVariogram(int model, double nugget, double sill, double range, double h);
// 1 on success, 0 on failure or cancel.
ZYQ_API int PointKriging(KRGParams* p);
