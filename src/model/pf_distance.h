// The distance and buffer process functions: cost distance, direction and
// area-of-influence rasters from start positions or from rasterized
// features, buffer zones classified from the distance to features, and
// Thiessen zones of the nearest feature.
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
// "ThiessenPolygons": the value of the nearest of the "Features" burned
// into the connected "ThiessenRaster" (of the features raster's type),
// the distance to it into "DistanceRaster" when connected; 1 without a
// "ThiessenRaster", or 0.
int ThiessenPolygons(MModule* module, void* context);
