// Services of the data access layer and of the native raster layer that
// the raw engine calls but that those layers do not offer yet. Each has a
// stand-in here that goes straight to the driver slots of the handle's
// format; the layers install their own with RawSetServices as they come.
#pragma once

#include <cstdint>
#include <cstdio>

struct GDBLayer_t;
struct GDBVertex;

struct RawServices {
  // Creates a data set through the format's Create slot and makes it an
  // open data set like one from GDBOpen.
  FILE* (*Create)(int format, const char* name, int pixels, int lines, int channels, int dataType,
                  const char* options);
  // Sizes and channel types of any open data set.
  int (*SizeInfo)(FILE* fp, int* pixels, int* lines, int* channels);
  int (*ChanType)(FILE* fp, int channel);
  // Window transfers of an open data set (through its file object once
  // there is one).
  int (*ByteChanIO)(FILE* fp, int func, int x, int y, int width, int height, uint8_t* buffer, int bufferWidth,
                    int bufferHeight, int count, const int* channels);
  int (*IntChanIO)(FILE* fp, int func, int x, int y, int width, int height, int32_t* buffer, int bufferWidth,
                   int bufferHeight, int count, const int* channels);
  int (*RealChanIO)(FILE* fp, int func, int x, int y, int width, int height, float* buffer, int bufferWidth,
                    int bufferHeight, int count, const int* channels);
  // Window transfers straight through the driver slots.
  void (*ByteChanIOLow)(FILE* fp, int func, int x, int y, int width, int height, uint8_t* buffer, int bufferWidth,
                        int bufferHeight, int count, const int* channels);
  void (*RealChanIOLow)(FILE* fp, int func, int x, int y, int width, int height, float* buffer, int bufferWidth,
                        int bufferHeight, int count, const int* channels);
  // A window reduced to the buffer by the mean / the most frequent value of
  // each buffer pixel's block.
  void (*AvgRead)(FILE* fp, int x, int y, int width, int height, float* buffer, int bufferWidth, int bufferHeight,
                  int channel);
  void (*ModeRead)(FILE* fp, int x, int y, int width, int height, float* buffer, int bufferWidth, int bufferHeight,
                   int channel);
  // The address of a channel's first sample in the handle's memory mapping:
  // 1 when the whole channel lies in it, else 0.
  int (*MemChanInfo)(FILE* fp, int channel, void** address, int64_t* pixelOffset, int64_t* lineOffset,
                     int* byteSwapped);
  // The process-wide window buffer shared with the native raster layer,
  // grown to at least `minimum` bytes and marked as holding none of that
  // layer's blocks; its size goes to *size. Null when it cannot grow.
  uint8_t* (*WindowBuffer)(int64_t minimum, int64_t* size);
  // The extents of a vector layer computed from its shapes; the stand-in
  // gives the layer's stored extents.
  int (*CalcExtents)(GDBLayer_t* layer, GDBVertex* minimum, GDBVertex* maximum);
};

// Installs the services given (null members keep what is installed); null
// puts every stand-in back.
void RawSetServices(const RawServices* services);
const RawServices& RawGetServices();
