// Layers and rasters made for raster modelling runs and their tests: a
// vector layer of repeatable random shapes inside a raster's extent, and
// a raster of square polygon cells with its tag layer.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// A new layer of the file holding points (vertices < 2) or lines of up to
// that many vertices with rings beyond the first when rings > 1; the same
// arguments always give the same shapes. Empty for shapes <= 0.
ZYQ_API GDBLayer_t* CreateLayerAndShapes(FILE* fp, const char* name, const char* description, int shapes, int vertices,
                                         int rings, int keepInside);
// A 16-bit raster of cells of the size (< 1: a tenth of the width, plus
// one) numbered row by row, 0 being the no-data value, with the layer
// "Polygon Tags" of their tags; the open file, or null on failure.
ZYQ_API FILE* CreateRasterPolygonFile(int cellSize, int width, int height, double pixelWidth, double pixelHeight,
                                      const char* name);
