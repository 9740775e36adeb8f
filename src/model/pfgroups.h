// The built-in groups of process functions, registered in this order the
// first time the module library is needed (the engine's own import, export
// and marshalling functions come second, after the image group).
#pragma once

void RegisterImageProcessFunctions();
void RegisterGISProcessFunctions();
void RegisterMiscProcessFunctions();
void RegisterGeophysicsProcessFunctions();
void RegisterHyperspectralProcessFunctions();
