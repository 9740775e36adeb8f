// Texture measures of one channel in a moving window: co-occurrence and
// grey-level difference statistics of the pixel pairs at one offset, one
// output channel per measure.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"
#include "base/raster/channelwindow.h"
#include "platform/export/zyqapi.h"

// Measure numbers.
enum {
  TEX_HOMOGENEITY = 1,
  TEX_CONTRAST = 2,
  TEX_DISSIMILARITY = 3,
  TEX_MEAN = 4,
  TEX_STDDEV = 5,
  TEX_ENTROPY = 6,
  TEX_ASM = 7,
  TEX_CORRELATION = 8,
  TEX_GLDV_ASM = 9,
  TEX_GLDV_ENTROPY = 10,
  TEX_GLDV_MEAN = 11,
  TEX_GLDV_CONTRAST = 12,
  TEX_INVERSE_DIFFERENCE = 13,
  TEX_MEASURES = 13
};

struct TextureParms_t {
  FILE* inputFile;
  FILE* outputFile;
  int32_t* inputChannel;
  int32_t* outputChannels;  // one per measure, in request order
  int32_t* measures;
  int32_t measureCount;  // 1 to 13
  int32_t inputXOffset, inputYOffset;
  int32_t outputXOffset, outputYOffset;
  int32_t width, height;
  int32_t filterWidth, filterHeight;  // odd, at most the window
  int32_t spatialX, spatialY;         // the pair offset
  int32_t greyLevels;                 // 2 to 256
  int32_t directionInvariant;         // nonzero: four directions at distance |spatialX| (1 for 0)
};

// 1 when every measure was written; 0 for more than 13 measures (nothing
// is said or written), when the progress function asked to stop, or after
// a trapped error (bad sizes, levels or measure numbers among them).
ZYQ_API int TextureMeasures(TextureParms_t* parms, IMPProgressFunc progress, void* data);

// The equal-population levels 0 ... levels - 1 of the window, row by row
// (what the measures are computed on).
void TextureQuantise(FILE* fp, int channel, const ChannelWindow& window, int levels, uint8_t* out);
