// Statistics of a raster under shapes stored on copies of the shapes or,
// per polygon, on a copy of a raster polygon cover: a surface's values, or
// an elevation model's slope and the length of the shapes over the
// terrain, with counts and attribute sums of the shapes.
#pragma once

class MModule;

// "OverSurfOnShapes": the layers of "ShapesIn" copied to "ShapesOut" with
// the statistics of "RasterIn" along each shape; 1, or 0.
int OverSurfOnShapes(MModule* module, void* context);
// "OverDEMOnShapes": the same with the slope of "DEMIn" and the terrain
// length; 1, or 0.
int OverDEMOnShapes(MModule* module, void* context);
// "OverlayShapesRasterOnPoly": per polygon of a copy of the "PolyRasterIn"
// cover (on "PolyRasterOut" with its tags on "PolyTagOut"), statistics of
// "RasterIn" along the "ShapesIn" shapes inside it, their length, counts
// and attribute sums; 1, or 0.
int OverlayShapesRasterOnPoly(MModule* module, void* context);
// The same with the slope of "RasterIn" as an elevation model and the
// shapes' length over the terrain; 1, or 0.
int OverlayShapesDEMOnPoly(MModule* module, void* context);
