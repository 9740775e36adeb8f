// The boundaries between regions of different value in a raster channel
// or bitmap traced into arcs, and the polygons built from them with the
// raster's values or class attributes.
#pragma once

#include "base/gdb/core/layerdef.h"
#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

struct ZYQ_API RasterPolygonToVectorsParams {
  // A raster channel (kind 2) read as reals, or a bitmap segment (any
  // other kind) read as 0 and 1.
  LayerDef input;
  GDBLayer_t* output = nullptr;
  int reserved = 0;
  IMPProgressFunc progress = nullptr;
  void* progressData = nullptr;
  // 1: nothing is traced at the corners on the raster's outer border.
  int removeEdge = 0;
  // The value assumed all around the raster.
  float noData = 0;
};

// Traces the boundaries into line shapes of the output layer, split where
// three or more regions meet. 1, or 0 when the callback stopped it, memory
// ran out or chains could not be joined.
ZYQ_API int RasterPolygonToVectors(RasterPolygonToVectorsParams* params);

// Traces the raster of the layer definition into the arc layer, builds
// the topology of nodes and areas from it, and gives each area the raster
// value ("PixelValue") or the class attributes found at its interior
// point. 1, or 0 when tracing or building failed; a stop asked for while
// the attributes are transferred is an error that unwinds to the caller.
ZYQ_API int RasterPolygonToVectorPolygon(const LayerDef* input, GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas,
                                         IMPProgressFunc progress, void* data);
