// Points inside the polygons of a vector layer or the regions of a
// thematic raster: the centroid process function and its vector worker.
#pragma once

class MModule;
struct GDBLayer_t;

// One point per shape of the source (only closed ones when polygonsOnly
// is set on a layer that is not a polygon layer; only selected ones with
// useSelection) at its interior point, into the output as a point layer:
// with copy the source's fields and values, else a "SrcId" field joined
// back to the source; with angle a double field "Angle" besides. 1.
int ComputeCentroids(GDBLayer_t* source, GDBLayer_t* output, int polygonsOnly, int copy, int useSelection, int angle);
// "GDBCentrPF": the points of the "Input" layer's shapes or of the
// "InputTHMR" raster's regions on a "Centroids" layer of "OutputPoints";
// 1, or 0 when both or neither input is given or no point was made.
int GDBCentrPF(MModule* module, void* context);
