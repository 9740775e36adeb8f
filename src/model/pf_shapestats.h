// Statistics of a raster under shapes stored on copies of the shapes: a
// surface's values, or an elevation model's slope and the length of the
// shapes over the terrain.
#pragma once

class MModule;

// "OverSurfOnShapes": the layers of "ShapesIn" copied to "ShapesOut" with
// the statistics of "RasterIn" along each shape; 1, or 0.
int OverSurfOnShapes(MModule* module, void* context);
// "OverDEMOnShapes": the same with the slope of "DEMIn" and the terrain
// length; 1, or 0.
int OverDEMOnShapes(MModule* module, void* context);
