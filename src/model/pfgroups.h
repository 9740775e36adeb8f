// The built-in groups of process functions, registered in this order the
// first time the module library is needed.
#pragma once

void RegisterImageProcessFunctions();
void RegisterGISProcessFunctions();
void RegisterReprojectionProcessFunctions();
void RegisterViewerProcessFunctions();
void RegisterHyperspectralProcessFunctions();
