// The start-up of the renderers' layer.
#pragma once

// Installs the renderers' services that the rendering objects call
// upwards: histograms, the reduction of edits into overviews, and the
// filters' create function. Called once by the library's start-up, after
// the output devices; calling it again installs the same functions again.
void TYRNRenderersInitLayer();
