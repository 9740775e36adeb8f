// The terrain process functions: the visibility analysis over an
// elevation model from view-point layers.
#pragma once

class MModule;

// "InviewPF": checks the one "DEMInputLayer" raster, the vector layers of
// "ViewpointInputLayer" and the "DEMOutputLayer" output, then fails with a
// log line: this system has no visible-area finder, and an untouched
// raster handed on as the visible area would be a wrong result. 0.
int InviewPF(MModule* module, void* context);
