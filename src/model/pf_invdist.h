// The process function of inverse-distance gridding of point layers.
#pragma once

class MModule;

// "IDINTPF": the points of the "Input" layers with the values of
// "FieldName" interpolated by inverse distance into a new 32-bit real
// "Output" channel over the first layer's extents; 1, or 0.
int IDINTPF(MModule* module, void* context);
