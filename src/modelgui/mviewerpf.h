// The process functions that let a model end in a viewer: a grey-level
// viewer of one raster (with a pseudo-colour or lookup table), a colour
// viewer of three rasters (with up to three lookup tables), both painting
// bitmaps and drawing vectors, and the configuration function that keeps
// one free vector input on them.
#pragma once

#include <cstdio>
#include <vector>

class MModule;
class MPort;

// "ViewBWPF", "ViewRGBPF" and "ImageViewBWConfigPF", under the empty
// library name; the editor's application object calls it.
void RegisterViewerProcessFunctions();

int ViewBWPF(MModule* module, void* context);
int ViewRGBPF(MModule* module, void* context);
int ImageViewBWConfigPF(MModule* module, void* changed);

// A new three-channel picture of the base file with the bitmap port's
// layers painted over it, the last layer first in colour 0: mode 100
// starts from the base port's first channel in grey, mode 300 from black.
FILE* BurnBitmapInFile(MPort* base, MPort* bitmaps, int mode);
// The colour form: the base file's red, green and blue channels.
FILE* BurnBitmapInFile(FILE* base, int red, int green, int blue, MPort* bitmaps);
// The picture covering the vectors of all the ports.
FILE* CreateDummyFile(const std::vector<MPort*>& ports);
