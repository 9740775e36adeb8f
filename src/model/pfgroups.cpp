#include "model/pfgroups.h"

// The groups hold no functions yet: the process functions themselves are
// registered here as they are written, each under its library name.
void RegisterImageProcessFunctions() {}
void RegisterGISProcessFunctions() {}
void RegisterReprojectionProcessFunctions() {}
void RegisterViewerProcessFunctions() {}
void RegisterHyperspectralProcessFunctions() {}
