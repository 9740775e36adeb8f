// Merging layers of several open files into one output file: the layer
// entries and settings the merge wizard collects, the checks it makes
// before the run (format, overlap, output size) and the run itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/proj/projinfo.h"
#include "platform/export/zyqapi.h"

// The tree icon's file name for a layer or segment type.
ZYQ_API const char* LayerTypeIconName(int type);

// One layer to merge, as an output tree item holds it.
struct ZYQ_API MergeLayerEntry {
  FILE* source = nullptr;
  int layerType = 0;    // 2 channel, 101 bitmap, 116 vector (subtype in the high 16 bits), ...
  int layerNumber = 0;  // channel or segment of the source
  std::string label;    // written as the target's description
  int dataType = 0;     // rasters: 1 8U, 2 16S, 3 16U, 4 32R
  int scaling = 0;      // index into LIN, SQR, ROOT, POW 1, POW 2, LOG, NQ, EQ
  int order = 0;        // index: Exact, Thin Plate Spline, 1st..5th order
  int sampling = 1;
  int resampling = 1;  // 1 nearest, 2 bilinear, 3 cubic
  float noData = 0.0f;
  int hasNoData = 0;
  int target = 0;  // channel or segment of the output; 0 makes a new one
  int clip = 1;    // vectors: cut to the output's extents
  int newOutput = 1;
  int newTarget = 1;
  int menuIndex = 0;
};

// What steps 2 and 3 of the wizard leave for the run.
struct ZYQ_API MergeSettings {
  std::string name;
  int format = 3;
  std::string options;
  int pixels = 1, lines = 1;
  ProjInfo_t projection{};  // geosys, upper-left corner and pixel sizes used
  int resampling = 1, order = 0, sampling = 1;
};

// The merge's messages: printf into a text.
std::string MergePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The scaling function's name for the scaling menu's index.
ZYQ_API const char* MergeScalingName(int index);
// The order handed to the reprojection for a transform order index.
ZYQ_API int MergeReprojectionOrder(int index);

// Adds one channel of the type under its own error trap: 1 done, 0 not.
ZYQ_API int MergeAddChannel(FILE* output, int dataType);
// Adds a channel and answers its number (a native file keeps its channels
// grouped by type), -1 when none was added.
ZYQ_API int MergeAddOutputChannel(FILE* output, FILE* source, int sourceChannel, int dataType);
// A new segment or vector layer of the type for a non-raster layer; its
// number, 0 when none could be made (error -1 says which).
ZYQ_API int MergeCreateTargetLayer(FILE* source, int sourceLayer, FILE* output, int layerType);

// The layer types of the checked input items, for the format check.
struct MergeCheckedLayer {
  int layerType;
  int dataType;  // rasters: of the source channel
};
// Empty when the format can hold every layer; else the message listing
// what it cannot.
ZYQ_API std::string MergeFormatCheck(int format, const std::vector<MergeCheckedLayer>& layers);

// 1 when the layer's extent, carried into the output's system, overlaps
// the output's extent (touching counts).
ZYQ_API int MergeLayerOverlapsOutput(ProjInfo_t* layer, ProjInfo_t* output, int layerPixels, int layerLines,
                                     int outputPixels, int outputLines);

// The output size from the corners and the pixel size. When the size is
// not integral, `ask` is called (once per caller's flag) and answers 0
// "Change Resolution" or 1 "Change Lower Right". Returns 0 and leaves the
// size alone when it is larger than a file can hold.
struct MergeSize {
  double x0, y0, x1, y1;  // corners
  double px, py;          // pixel sizes (their signs follow the corners)
  int64_t pixels, lines;
};
ZYQ_API int MergeDatabaseSize(MergeSize* size, int* asked, int* answer, const std::function<int()>& ask);

// Where the run reports while it works: a status line for each step, and
// the progress of the transfer and of each reprojection, in the toolkit's
// progress callback form (fraction, text, data).
struct MergeProgress {
  std::function<void(const std::string&)> status;
  int (*progress)(double fraction, const char* text, void* data) = nullptr;
  void* data = nullptr;
};

// The run: creates or opens the output, adds and fills its layers in entry
// order. Warnings go to `warn`, steps and progress to `progress` when
// given. 1 when the output was written, 0 when the run stopped before.
ZYQ_API int MergeRunLayers(MergeSettings& settings, std::vector<MergeLayerEntry>& entries,
                           const std::function<void(const std::string&)>& warn,
                           const MergeProgress* progress = nullptr);
