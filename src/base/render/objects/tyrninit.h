// The start-up of the rendering library's object core.
#pragma once

// Installs the file objects', layers' and raster layers' services in the
// data access layer, the native driver and the layers themselves. Called
// once by the library's start-up, after the drivers; calling it again
// installs the same functions again.
void TYRNInitLayer();
