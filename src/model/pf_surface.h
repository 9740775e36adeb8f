// The process functions that grid surfaces from the points of a vector
// layer: the triangulated-network surface and its derivatives.
#pragma once

class MModule;

// "TININTPF": the network of "InputPoints" sampled into "Output" over the
// area of "Bitmap", "InputArea" or the points' extents, its edges into
// "OutputArcs" when attached; 1, or 0.
int TININTPF(MModule* module, void* context);
