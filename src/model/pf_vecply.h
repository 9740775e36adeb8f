// "VecplyPF": the lines and polygon boundaries of vector layers turned
// into a thematic raster of polygons, with an attribute layer of one
// record per polygon joined to the raster by "PixelValue".
#pragma once

class MModule;

int VecplyPF(MModule* module, void* context);
