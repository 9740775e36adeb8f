// The process functions that convert one thematic raster: its connected
// groups of equal pixels numbered apart, a point per group, a bitmap of
// its pixels or its selected classes, and the surface of one attribute.
#pragma once

class MModule;

// "PXUNIQUEPF": the connected groups of equal pixels of "InputRaster",
// each with a value of its own, into one 32-bit real channel on "Output";
// "method" "One Group" joins pixels that touch at a corner. 1, or 0.
int PXUNIQUEPF(MModule* module, void* context);
// "Ras2PntPF": one point per connected group of "RasterLayer" on a new
// "Points" layer of "PointLayer", with the group's source attributes
// when "AttributeMethod" is "Copy". 1, or 0.
int Ras2PntPF(MModule* module, void* context);
// "RAS2BitPF": a "Bitmap" segment on "OutputBitmap" of the pixels of
// "InputRaster", only its selected classes when "UseSelection" is "1".
// 1, or 0 when the conversion failed.
int RAS2BitPF(MModule* module, void* context);
// "THMR2RasPF": the numeric attribute "NumericFieldName1" of the classes
// of "InputTHMR" as one channel on "Output", of the smallest type that
// holds its values; only selected classes when "Query" begins with '1'.
// 1, or 0 with the reason in the module's log.
int THMR2RasPF(MModule* module, void* context);
