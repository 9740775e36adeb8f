// Live tile layers opened as one-channel rasters (format 150, "TIL"): the data set's name is the tile layer's
// full object name, looked up at every call; pixels move between its tiles and the caller's buffers, and
// nothing touches disk.
#pragma once

#include <cstdio>

struct GDBInfo_s;

enum { TILE_LAYER_FORMAT = 150 };

// Registers the format (nothing when its number is taken).
void TileLayerFormatRegister();
// Lets the data access layer's registration list reach the format.
void TYRNInstallTileLayerFormat();
