// The process functions that grid surfaces from vector layers: the
// triangulated-network surface and its derivatives, natural-neighbour and
// radial basis surfaces, the elevation model from heighted and shaping
// features, and ground control points given an elevation model's heights.
#pragma once

class MModule;

// "TININTPF": the network of "InputPoints" sampled into "Output" over the
// area of "Bitmap", "InputArea" or the points' extents, its edges into
// "OutputArcs" when attached; 1, or 0.
int TININTPF(MModule* module, void* context);

// "VDEMINTPF": an elevation model in a new 32-bit real "Output" channel
// gridded from the layers of "Input", each of the kind its "VecType"
// entry gives; 1, or 0.
int VDEMINTPF(MModule* module, void* context);

// "NNINTPF": the points of "Input" with the value of "FieldName" gridded
// by natural neighbours into a new 32-bit real "Output" channel over the
// points' extents at "XPixSize" by "YPixSize", extrapolating when
// "EXTRAP" is "ON"; 1, or 0.
int NNINTPF(MModule* module, void* context);

// "TPSINTPF": the points of "Input" with the value of "FieldName" fitted
// by a thin-plate spline into a new 32-bit real "Output" channel over the
// points' area; more points than the solver's memory allows are refused
// in the log; 1, or 0.
int TPSINTPF(MModule* module, void* context);
// "MQSINTPF": the same with a multiquadric surface of "Flatness".
int MQSINTPF(MModule* module, void* context);

// "GCPELEVPF": the control points of "InputGCP" with their elevations
// taken from the "InputDEM" layer ((value + "Offset") x "Scale") in a new
// segment of "OutputGCP"; points outside the model or on its background
// ("BackElev") keep theirs and are named in the log; 1, or 0.
int GCPELEVPF(MModule* module, void* context);
