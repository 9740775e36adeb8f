// Labelling and border distance on byte rasters held in memory: width x
// height bytes, row after row, without padding.
#pragma once

#include "platform/export/zyqapi.h"

// Gives every 4-connected region of 255 pixels one label of 1 .. count
// (count clamped to 1 .. 254), in raster order cycling 1, 2, .., count, 1,
// or at random with random non-zero. The raster's outermost rows and
// columns are cleared first.
ZYQ_API void LabelRegion(int width, int height, unsigned char* raster, int labelCount, int random);

// Turns a raster of inside (at least the threshold) and outside pixels into
// a two-sided distance map: inside pixels become threshold plus their step
// distance from the outside (at most 255), outside pixels threshold - 1
// less their distance from the inside (at least 0). Diagonal steps pass
// only through even values. Returns the raster.
ZYQ_API unsigned char* BitmapSignedDistance(int width, int height, unsigned char* raster, int threshold);
