// The start-up of the base library: every layer's initialisation, in the
// order of the layers.
#pragma once

// Runs GDBInitLayer, GDBDriversInitLayer, TYRNInitLayer, OMXInitLayer,
// TYRNRenderersInitLayer and GEOInitLayer in that order (the layers below the data access
// layer have nothing to install). Runs when the library is loaded; calling it again installs the
// same functions again, so a test that replaced hooks puts them all back
// with one call.
void ZYQInitLayers();
