// The process functions that overlay and report on thematic rasters: the
// area report of one raster and the cross tabulation of two, the unique
// combinations of several and the join or stamp of two.
#pragma once

class MModule;

// "AreaRepPF" and "AreaCrosPF" (one function): the text report "Filename"
// of the layers of "Input1" and "Input2" under the "Bitmap" mask, areas
// in "Units"; a cross tabulation for two layers, an area report for one;
// 1, or 0.
int AreaRepPF(MModule* module, void* context);
// "ThmrCMBPF": a class per distinct combination of the values of the
// layers of "Input" (at least two) under the "Bitmap" mask, by "method"
// "Union" or "Intersection", on "Output" with its attribute table; 1, or 0.
int ThmrCMBPF(MModule* module, void* context);
// "RflovrPF": the layers of "Input1" and "Input2" joined or stamped by
// "method" on "Output"; 1, or 0.
int RflovrPF(MModule* module, void* context);
