// The terrain process functions: the visibility analysis over an
// elevation model from view-point layers, and its perspective view.
#pragma once

class MModule;

// "InviewPF": checks the one "DEMInputLayer" raster, the vector layers of
// "ViewpointInputLayer" and the "DEMOutputLayer" output, then fails with a
// log line: this system has no visible-area finder, and an untouched
// raster handed on as the visible area would be a wrong result. 0.
int InviewPF(MModule* module, void* context);

// "PerspectiveViewPF": one "OutputVector" layer per "InputRaster" layer,
// each the DEM's mesh seen from the view point (absolute with "ViewPoint"
// "1", else by bearing, angle and distance from the target), optionally
// draped with "InputDrapeRaster"; one "OutputPCT" layer each when the port
// exists. 1, or 0 with a log line for a missing port or parameter.
int PerspectiveViewPF(MModule* module, void* context);
