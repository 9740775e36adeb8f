// The bitmap windows of the data access layer as they run once the
// rendering library is loaded: a bitmap whose layer object has its tile
// layer loaded is read from and written to those tiles.
#pragma once

// Installs the service: part of the layer's start-up (TYRNInitLayer);
// calling it again reinstalls it.
void TYRNInstallBitmapHooks();
