// The process functions of the dip tool, vertex elevations from a DEM and
// the contact extension over a DEM.
#pragma once

class MModule;

// "DIPPF": a point layer with the strike and dip of every vertex of each
// input vector layer, in the output layer at its position; 1, or 0.
int DIPPF(MModule* module, void* context);
// "SETELEVPF": each input vector layer copied into a new output layer
// whose vertices take the elevations of the "InputDem" layer; 1, or 0.
int SETELEVPF(MModule* module, void* context);
// "CONTACTXPF": the traces of the contact plane through a point of
// "InputVec" across the "InputElev" DEM as a new vector layer; 1, or 0.
int CONTACTXPF(MModule* module, void* context);
