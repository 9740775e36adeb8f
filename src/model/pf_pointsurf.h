// The process functions that make a raster surface of the points of a
// vector layer: potential mapping and its statistics, areas of influence,
// the probability of one point's area and the density of points.
#pragma once

struct ProjInfo_t;
class MModule;

// A distance in metres in the units of a grid of that many lines: on a
// long/lat grid degrees at the grid's mean latitude, else unchanged.
double ConvertDistanceToLayerUnits(double metres, const ProjInfo_t& georef, int lines);

// Each takes the points of "InputPoints" into a new one-channel "Output"
// over the area of "Bitmap" (also the mask), "InputArea" or the points'
// extents at "XPixSize" by "YPixSize"; 1, or 0.
// "MapSurPF": the weighted average of "NumericFieldName1" or its slopes,
// aspect, derivatives, incidence angle or weighted sum ("Function").
int MapSurPF(MModule* module, void* context);
// "AreasInfPF": the shape id of the most influential point, with the
// area each point won in an "Attributes" layer joined to the output.
int AreasInfPF(MModule* module, void* context);
// "AreaProbPF": the share in percent of one point (its "ShapeId", or the
// first selected) in the influence of all points.
int AreaProbPF(MModule* module, void* context);
// "DensityPF": points, or attribute-weighted points, per "Units" of area
// within "SamplingRadius" metres.
int DensityPF(MModule* module, void* context);
// "MapStatsPF": a "Function" statistic of the points, or of their values,
// within "SamplingRadius" metres.
int MapStatsPF(MModule* module, void* context);
