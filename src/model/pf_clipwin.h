// Clipping windows: axis-parallel rectangles in a georeferencing, read from
// vector layers, image files and whole ports, reprojected, intersected and
// joined, and the process functions that make them from bitmaps, images
// and vector layers as one-rectangle window layers.
#pragma once

#include <cstdio>

#include "base/proj/projinfo.h"

class MModule;
class MPort;
struct GDBLayer_t;

struct ClippingWindow {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  ProjInfo_t projection{};
};

// Gives the layer the window's projection and one closed five-vertex
// rectangle shape.
void WriteClippingWindowShape(ClippingWindow window, GDBLayer_t* layer);
// The layer's extents in its projection; 1, or 0.
int WindowFromVectorLayer(GDBLayer_t* layer, ClippingWindow* window);
// The file's georeferenced extent, smaller corner first; 1, or 0.
int WindowFromImageFile(FILE* fp, ClippingWindow* window);
// Both corners moved into the target projection; 0 leaves the window's
// projection as it was.
int ReprojectClippingWindow(ProjInfo_t target, ClippingWindow* window);
// A reprojected into B's projection and cut to, or widened by, B; 0 when
// the reprojection fails or (intersection) the windows do not overlap.
int IntersectClippingWindows(ClippingWindow a, ClippingWindow b, ClippingWindow* out);
int UnionClippingWindows(ClippingWindow a, ClippingWindow b, ClippingWindow* out);
// What all layers of the port cover in common; 1, or 0 when a layer could
// not be read or did not overlap. A port without layers leaves out alone.
int PortExtentWindow(ClippingWindow* out, MPort* port);
// The union of the extents of the areas of the layer's topology that the
// query selects (all without one); 0 with a warning when none matches.
int WindowFromTopoPolygons(GDBLayer_t* layer, const char* query, ClippingWindow* window);

// "CreateClippingAreaFromBitmapsPF": one window per layer of "BitmapsIn"
// on "ClippingAreasOut" by "method"; 1, or 0.
int CreateClippingAreaFromBitmapsPF(MModule* module, void* context);
// "CreateClippingAreaFromImagesPF": one window per layer of "ImagesIn";
// 1, or 0.
int CreateClippingAreaFromImagesPF(MModule* module, void* context);
// "CreateClippingAreaFromPolygonsPF": the extent of the selected polygons
// of each layer of "VectorPolygonsIn" (topological) or, without them, of
// "RasterPolygonsIn", on "VectorsOut"; 1, or 0.
int CreateClippingAreaFromPolygonsPF(MModule* module, void* context);
// "CreateClippingAreaFromVectorsPF": the extents of the selected shapes of
// "VectorsIn", per layer or combined by "method", on "VectorsOut"; 1, or 0.
int CreateClippingAreaFromVectorsPF(MModule* module, void* context);
