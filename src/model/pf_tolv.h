// Process functions that run older TOLV programs of the hyperspectral
// toolset through the parameter file.
#pragma once

class MModule;

// Nothing to do; a module using it always succeeds.
int LINTRN(MModule* module, void* context);
