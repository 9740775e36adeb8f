// The request record of the image warper and its defaults. The warper
// itself (WarpImage) sits in the geometric correction layer; the image
// operations that prepare a warp (reprojection, mosaicking) fill this
// record first.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/raster/channelwindow.h"
#include "platform/export/zyqapi.h"

// Maps an output pixel position (x, y) to an input pixel position; -10000.0
// in a result marks a position without a mapping.
typedef void (*WarpTransformFunc)(void* data, double x, double y, double* outX, double* outY);
// Told the fraction of the output window done after every output line.
typedef void (*WarpProgressFunc)(double fraction);

struct ZYQ_API WarpOptions {
  const ChannelWindow* outputWindow;  // null: the whole output
  FILE* inputFile;
  FILE* outputFile;  // open for update
  int32_t channelCount;
  const int32_t* inputChannels;        // from 1 (bitmap segments with bitChannelInput)
  const int32_t* outputChannels;       // from 1, in the same order
  const uint8_t* const* lookupTables;  // per channel, 256 bytes, or null
  const double* const* gainOffsets;    // per channel, {gain, offset}, or null
  int32_t cacheSize;                   // bytes of cacheBuffer; 0: the warper sizes its own
  void* cacheBuffer;
  int32_t stripMegabytes;
  const double* cutline;  // closed polygon, x, y pairs in output pixel coordinates
  int32_t cutlineCount;   // vertices (pairs)
  WarpProgressFunc stripProgress;
  double noDataValue;
  const void* noDataEnabled;  // non-null turns the no-data handling on
  double featherWidth;        // half-width of the blend band on each side of the cutline
  int32_t bitChannelInput;
  int32_t bitmapOutput;
  WarpTransformFunc transform;
  void* transformData;
  int32_t resampling;  // 1 nearest, 2 bilinear, 3 cubic, 4 and 5 sin(x)/x, 6 cache nearest
  int32_t sampleStep;
  int32_t transferLayers;
  int32_t reportThrashing;
};

ZYQ_API void InitWarpOptions(WarpOptions* options);
ZYQ_API void IdentityTransform(void* data, double x, double y, double* outX, double* outY);
