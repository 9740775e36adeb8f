// The distance and buffer process functions: cost distance, direction and
// area-of-influence rasters from start positions or from rasterized
// features, and buffer zones classified from the distance to features.
#pragma once

class MModule;

// "CalcDistance": spreads from the start pixels of "StartPositions" into
// the connected "DistanceRaster", "DirectionRaster" and
// "AreaInfluenceRaster"; 1, or 0.
int CalcDistance(MModule* module, void* context);
// "DistanceFromFeatures": as CalcDistance from the "Features" burned into
// a temporary raster; 1, or 0.
int DistanceFromFeatures(MModule* module, void* context);
// "BuffersAroundVectors": the zone number of the first buffer boundary (or
// lookup-table bound) at or beyond each pixel's distance to the
// "Features", the background beyond the last, on "OutputRaster"; 1, or 0.
int BuffersAroundVectors(MModule* module, void* context);
