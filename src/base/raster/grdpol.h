// Vector-to-raster gridding: the parameter record shared by the line,
// polygon and edge-and-fill burners, the line burner itself, the polygon
// filler and its scan-line burner of pixel-coordinate rings.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct ZYQ_API GrdpolParams {
  FILE* input;            // the file holding the vector layers
  FILE* output;           // the raster file written
  int32_t layerCount;     // number of vector layers
  int32_t* segments;      // vector segment numbers, one per layer
  int32_t* valueSources;  // per layer: a field index, -1 the first vertex's z, below -1 the shape id
  int32_t reserved1;
  int32_t* channel;  // output channel, or bitmap segment
  float lineWidth;   // in pixels; above 1 lines are drawn thick
  int32_t reserved2;
  int32_t bitmap;  // non-zero: the output is a bitmap segment
  int32_t memory;  // bytes allowed for the strip buffer
  IMPProgressFunc progress;
  void* progressData;
  int32_t keep;            // polygons: write only into pixels that hold 0
  int32_t selectedOnly;    // polygons: only selected shapes
  int32_t attributeTable;  // polygons: write the first layer's records as a joined table
};

// A window of whole lines of the output held in memory, handed to the
// ring burner.
struct ZYQ_API GrdpolStrip {
  int32_t width;
  int32_t height;  // of the whole raster, not read by the burner
  int32_t top;
  int32_t lines;
  float* values;  // width x lines values, or null
  uint8_t* bits;  // width x lines bits, most significant first, or null
  int32_t reserved;
  int32_t keep;  // non-zero: a value goes only into pixels that hold 0
};

// What the polygon and edge-and-fill burners counted.
struct ZYQ_API GrdpolStats {
  int32_t seeds;
  int32_t seedsTooClose;
  int32_t duplicateSeeds;
  int32_t griddedPolygons;
  int32_t unresolvedPolygons;
  int32_t rings;
  int32_t shortRings;
  int32_t nonClosedShapes;
  int32_t shapes;
  int32_t burningCalls;
};

// Every field zeroed, memory 5 % of the task's memory figure, progress
// the dummy one.
ZYQ_API void GrdpolParamInit(GrdpolParams* params);
// Burns the lines of every listed layer into the output, strip by strip.
ZYQ_API void GridArcs(GrdpolParams* params);
// Fills the polygons of every listed layer into the output; the
// background (0, or the smallest value less 1 when some value is 0)
// becomes the channel's no-data value. Values outside the range of an 8-
// or 16-bit channel are warned about and nothing is written. The counts
// go to *stats when given.
ZYQ_API void GridPolygons(GrdpolParams* params, GrdpolStats* stats = nullptr);
// Fills the inside (even-odd) of the rings, each of counts[k] (x, y)
// float pairs in pixel coordinates without a closing repeat, into the
// strip.
ZYQ_API void BurnPolygonsInImage(int ringCount, const int* counts, float* const* rings, float value,
                                 const GrdpolStrip* strip);
// Polygons given as arcs with seed points inside their areas: each area
// takes the value of the first seed found in it, areas without one the
// background. The counts go to *stats when given.
ZYQ_API void GridEdgeAndFill(GrdpolParams* params, GrdpolStats* stats = nullptr);
