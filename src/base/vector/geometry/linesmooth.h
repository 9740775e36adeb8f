// Smoothing of lines and polygon rings: the sliding average, the pull
// towards a vertex ahead and corner cutting, over a whole layer.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct GDBLayer_t;
typedef int (*IMPProgressFunc)(double fraction, const char* message, void* data);

// What an entry point hands to the layer run; only the chosen method's
// fields are set, the others are zero. Method 0 McMaster, 1 Boyle,
// 2 Chaikin.
struct ZYQ_API VCTSmoothParams {
  double boyleFactor;
  int boyleLookAhead;
  double chaikinTolerance;
  double chaikinSplit;
  double mcMasterSlide;
  int mcMasterSlideAverage;
  int method;
};

// Output the input itself smooths in place; another layer receives every
// shape, the selected ones (all without a selection) smoothed; a topology
// smoothed into another layer is linked to copies of its nodes and areas
// (made beside it, the areas into the output for an area layer). Arcs, areas
// of a topology (through its arcs), whole polygons and plain lines are
// smoothed; other layer types are left alone. Stretches of boundary two
// whole polygons share are smoothed once, so both keep the same boundary.
// A stop asked by the progress function keeps what was smoothed so far.
// A slide value of exactly 0 does nothing; one outside 0..1 becomes 0.5.
ZYQ_API void VCTSmoothMcMaster(GDBLayer_t* input, GDBLayer_t* output, double slide, int slideAverage,
                               const int32_t* ids, int count, IMPProgressFunc progress, void* data);
// A factor not in (0, 1] becomes 0.5, a look-ahead below 1 becomes 2.
ZYQ_API void VCTSmoothBoyle(GDBLayer_t* input, GDBLayer_t* output, double factor, int lookAhead, const int32_t* ids,
                            int count, IMPProgressFunc progress, void* data);
// The split is clamped to 0..1; a second pass runs when an inner segment
// of the first is longer than the tolerance.
ZYQ_API void VCTSmoothChaiken(GDBLayer_t* input, GDBLayer_t* output, double tolerance, double split, const int32_t* ids,
                              int count, IMPProgressFunc progress, void* data);
