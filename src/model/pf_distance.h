// The distance and buffer process functions: cost distance, direction and
// area-of-influence rasters from start positions or from rasterized
// features, buffer zones classified from the distance to features, and
// Thiessen zones of the nearest feature, as a raster or as polygons of
// points.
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
// the distance to it into "DistanceRaster" when connected, and one tag
// per zone into "ThiessenPolygonTags" when connected; 1 without a
// "ThiessenRaster", or 0.
int ThiessenPolygons(MModule* module, void* context);
// "ThiessenPF": the Thiessen polygons of the first "InputPoints" layer,
// bounded by the "InputArea" raster's extent when one is attached, else
// by the points' own, into a layer "Thiessen" on "Output"; the points'
// fields copied when "AttributeMethod" is "Copy" (any case), else joined;
// 1, or 0.
int ThiessenPF(MModule* module, void* context);
