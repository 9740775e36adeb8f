// Clipping layers by windows: rasters cut to pixel windows, vector layers
// cut to coordinate windows (topological polygon layers rebuilt with the
// window's edge), and the process function that takes its windows from a
// clipping-area port, the inputs' common extent, a latitude/longitude box
// or a grid of tiles.
#pragma once

#include <cstdio>
#include <vector>

#include "base/low/progress.h"
#include "model/pf_clipwin.h"

class MModule;
class MPort;
struct GDBLayer_t;

// One raster layer to clip or one clipped result; bitmap 1 for a bitmap
// segment, 0 for an image channel.
struct RasterClipItem {
  FILE* fp = nullptr;
  int layer = 0;
  int bitmap = 0;
};

void CollectPortRasters(MPort* port, std::vector<RasterClipItem>& list);
void CollectPortBitmaps(MPort* port, std::vector<RasterClipItem>& list);
void CollectPortVectorLayers(MPort* port, std::vector<GDBLayer_t*>& list);
// Each result handed to the port in order; 1, or 0 at the first refusal.
// The results' files are let go of: the port keeps them.
int AddClippedRasters(std::vector<RasterClipItem>& results, MPort* port);
int AddClippedBitmaps(std::vector<RasterClipItem>& results, MPort* port);
int AddClippedVectorLayers(std::vector<GDBLayer_t*>& results, MPort* port);

// Every raster cut by every window, raster by raster, into new temporary
// files appended to results; a window leaving no pixels makes nothing. 1
// when every cut succeeded; a raster that cannot be related to a window
// ends the call with 0.
int ClipRastersByWindows(const std::vector<ClippingWindow>& windows, const std::vector<RasterClipItem>& rasters,
                         std::vector<RasterClipItem>& results, IMPProgressFunc progress, void* data);
// Every layer cut by every window, layer by layer; the arc layer of a
// topology comes out as a new topology whose arcs include the window's
// edge. 1 when every cut succeeded; the module gets the log lines.
int ClipVectorLayersByWindows(const std::vector<ClippingWindow>& windows, const std::vector<GDBLayer_t*>& layers,
                              std::vector<GDBLayer_t*>& results, IMPProgressFunc progress, void* data, MModule* module);

// "ClipAreasPF": the inputs cut to the windows "ClippingMethod" chooses,
// on the matching output ports; 1, or 0 after any failed cut.
int ClipAreasPF(MModule* module, void* context);
