// Services of the data access layer and of the native raster layer that
// the raw engine calls through a hook: the averaged and mode reads, the
// native layer's shared window buffer, and the extents of a vector layer.
// Each has a default here; the layers install their own with
// RawSetServices.
#pragma once

#include <cstdint>
#include <cstdio>

struct GDBLayer_t;
struct GDBVertex;

struct RawServices {
  // A window reduced to the buffer by the mean / the most frequent value of
  // each buffer pixel's block.
  void (*AvgRead)(FILE* fp, int x, int y, int width, int height, float* buffer, int bufferWidth, int bufferHeight,
                  int channel);
  void (*ModeRead)(FILE* fp, int x, int y, int width, int height, float* buffer, int bufferWidth, int bufferHeight,
                   int channel);
  // The process-wide window buffer shared with the native raster layer,
  // grown to at least `minimum` bytes and marked as holding none of that
  // layer's blocks; its size goes to *size. Null when it cannot grow.
  uint8_t* (*WindowBuffer)(int64_t minimum, int64_t* size);
  // The extents of a vector layer computed from its shapes
  // (GDBCalcExtents).
  int (*CalcExtents)(GDBLayer_t* layer, GDBVertex* minimum, GDBVertex* maximum);
};

// Installs the services given (null members keep what is installed); null
// puts every stand-in back.
void RawSetServices(const RawServices* services);
const RawServices& RawGetServices();
