// The result record of the grouping of 8-bit data layers into
// unique-condition labels, and its preparation and release.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

// The caller owns the record; the record owns its eleven arrays, each one
// block of the ordinary heap (malloc/calloc, released with free).
struct ZYQ_API SDIInfo {
  int32_t holdsData;  // 1 once the grouping has filled the record
  int32_t columns;
  int32_t rows;
  uint16_t* labels;  // columns x rows, row by row
  int32_t pixelCount;
  int32_t secondMaskPixels;  // every pixel when there is no second mask
  int32_t bothMasksPixels;
  int32_t layerCount;
  // 256 counts per layer, layer after layer: over all pixels, inside the
  // second mask, inside both masks.
  int32_t* histogram;
  int32_t* secondMaskHistogram;
  int32_t* bothMasksHistogram;
  int32_t labelCount;
  // One count per label, as the histograms.
  int32_t* labelPixels;
  int32_t* labelSecondMaskPixels;
  int32_t* labelBothMasksPixels;
  uint8_t* labelClasses;  // label count x layer count, label after label
  float* labelEstimates;
  int16_t* labelOutputs;
  float* layerScores;
};

// Clears the flag and the eleven array references; every other field
// keeps its value. Answers the record.
ZYQ_API SDIInfo* InitSDIInfo(SDIInfo* info);
// Frees the arrays present (the references decide, not the flag), then
// clears as InitSDIInfo. Answers the record.
ZYQ_API SDIInfo* FreeSDIInfo(SDIInfo* info);
