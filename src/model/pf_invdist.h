// The process function of inverse-distance gridding of point layers, and
// the configuration changes that offer a vector layer's field names as a
// parameter's choices.
#pragma once

class MModule;

// "IDINTPF": the points of the "Input" layers with the values of
// "FieldName" interpolated by inverse distance into a new 32-bit real
// "Output" channel over the first layer's extents; 1, or 0.
int IDINTPF(MModule* module, void* context);

// Configuration change: the field names of the vector layers piped into
// the module's inputs as the choices of "FieldName" (the last layer with
// fields wins); an input without a pipe restores the defined choices.
int IDINTConfigPF(MModule* module, void* context);
// Configuration change over the "parameter:port[:layer]" items of the
// module's "ConfigChangeArgs", separated by "|": the choices of each
// parameter become the field names of that layer (from 1) of the port's
// pipe, or the defined ones when the port has no pipe.
int VectorConfigPF(MModule* module, void* context);
