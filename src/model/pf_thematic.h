// The process functions that report on thematic rasters: the area report
// of one raster and the area cross tabulation of two.
#pragma once

class MModule;

// "AreaRepPF" and "AreaCrosPF" (one function): the text report "Filename"
// of the layers of "Input1" and "Input2" under the "Bitmap" mask, areas
// in "Units"; a cross tabulation for two layers, an area report for one;
// 1, or 0.
int AreaRepPF(MModule* module, void* context);
