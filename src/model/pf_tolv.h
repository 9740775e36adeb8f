// Process functions that run older TOLV programs of the hyperspectral
// toolset through the parameter file, each under the program's name.
#pragma once

#include <cstdio>

class MModule;
struct GDBLayer_t;

// Nothing to do; a module using it always succeeds.
int LINTRN(MModule* module, void* context);
int APPLRT(MModule* module, void* context);
int DRSUB(MModule* module, void* context);
int ROLLCOR(MModule* module, void* context);
int SAM(MModule* module, void* context);
int PANSHARP(MModule* module, void* context);
int SMSPEC(MModule* module, void* context);
int ATRLUT(MModule* module, void* context);
int FTLOC(MModule* module, void* context);
int SPUNMIX(MModule* module, void* context);
int RESRLUT(MModule* module, void* context);
int GENRLUT(MModule* module, void* context);
int GENTP5(MModule* module, void* context);
int RLUTSP(MModule* module, void* context);

// The spectra table layer of a spectral library, from the hyperspectral
// library once it is built; until then, and with null, none is found.
typedef GDBLayer_t* (*MSpectraLayerReader)(FILE* fp);
void MSetSpectraLayerReader(MSpectraLayerReader reader);
