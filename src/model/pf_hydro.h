// The hydrology process functions: elevation models conditioned for
// drainage, flow accumulated over them, river mouths and river lines found
// from the flow, and perimeter masks that keep the work on the data area.
#pragma once

class MModule;

// "ConditionDEMPF": a 32-bit real copy of "RasterIn" on "RasterOut" with
// single-pixel pits filled and flat areas removed in alternating passes,
// at most "MaxIterations" + 1 of them, under the "MaskIn" bitmap; 1, or 0.
int ConditionDEMPF(MModule* module, void* context);
// "SumRasterDirectionalyPF": the "SumRasterIn" amounts (one per pixel when
// none) moved downhill over "RasterIn" (an elevation model, or a direction
// raster when "InputIsDEM" is 0) into "CumulativeRasterOut"; 1, or 0.
int SumRasterDirectionalyPF(MModule* module, void* context);
// "CreateFlowDirectionRasterPF": on "RasterOut", for every pixel of the
// "RasterIn" elevation model the neighbour on its least-cost way to the
// nearest outlet, the non-zero "SumRasterIn" pixels where flow leaves the
// raster or the "MaskIn" bitmap, encoded as "RasterType" asks; 1, or 0.
int CreateFlowDirectionRasterPF(MModule* module, void* context);
// "FindRiverMouthsPF": one point per pixel where the accumulated flow
// leaves the processed area, on "RiversMouthsOut" with its "Water Volume";
// 1, or 0.
int FindRiverMouthsPF(MModule* module, void* context);
// "CreateRiversPF": lines joining the pixels of "RasterIn" at or above the
// threshold, on "RiversOut"; 1, or 0.
int CreateRiversPF(MModule* module, void* context);
// "MaskPerimeterPF": for each layer of "RasterIn" a bitmap on "MaskOut"
// that shuts out the collar of background pixels; 1, or 0.
int MaskPerimeterPF(MModule* module, void* context);
