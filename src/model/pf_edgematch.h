// The process functions that join neighbouring vector layers: edge
// matching along the seam of two map sheets, and the overlay of two
// polygon layers into a topology.
#pragma once

class MModule;

// "EdMatchPF": the "InputVariable" layer copied to "OutputA" and joined
// along the seam to the "Inputreference" layer within "Edgetol" and
// "Nodetol"; the matcher's result, or 0 with the reason in the log.
int EdMatchPF(MModule* module, void* context);
// "VecOverPF": the first layers of "Layer1In" and "Layer2In" overlaid
// into the "Areas", "Nodes" and "Arcs" layers of one file on "LayerOut";
// 1, or 0.
int VecOverPF(MModule* module, void* context);
