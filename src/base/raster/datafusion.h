// Fusing a colour image with a sharper intensity image into a three-channel
// output by IHS or ratio substitution of the intensity.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/gdb/raster/resample.h"

struct FusionOptions {
  FILE* colorFile;
  int colorChannels[3];  // red, green, blue; only the first with singleChannel
  int colorWindow[4];    // x offset, y offset, width, height in colour pixels
  // Non-zero: one colour channel whose stretched value indexes all three
  // lookup tables.
  int singleChannel;
  uint8_t redLUT[256], greenLUT[256], blueLUT[256];
  float colorMin[3], colorMax[3];  // stretch of red, green, blue to 0 .. 255
  int colorResample;               // as GDBResampleRealImage takes it

  FILE* intensityFile;
  int intensityChannel;
  int intensityWindow[4];
  uint8_t intensityLUT[256];
  float intensityMin, intensityMax;
  int intensityResample;

  FILE* outputFile;
  int outputChannels[3];
  int model;  // 1 "CYLINDER", 2 "HEXCONE", 3 ratio substitution
  // Non-zero: fused pixels are written as intensity, hue, saturation; 1
  // also labels the output channels with the model.
  int keepIHS;
  GDBResampleProgress progress;  // fraction done; may be null
};

// The defaults: no files, identity tables, stretches 0 .. 255, nearest
// resampling, the cylinder model. Answers options.
ZYQ_API FusionOptions* InitFusionOptions(FusionOptions* options);

// Writes the fused image onto the output file's grid: colour alone and
// intensity alone (as grey) where only one input covers the output, fused
// where both do. Errors end the call through its own error trap.
ZYQ_API void DataFusion(const FusionOptions* options);
