// A window of a bitmap segment scaled into a region of a bit array in
// memory: reduced, a destination pixel is set when the share of set source
// pixels in its block exceeds the threshold; enlarged, source pixels are
// repeated.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// n units over m cells, in order: n / m each, and one more for the n mod m
// cells spread evenly among them.
std::vector<int> SpreadUnits(int n, int m);

// The destination holds bitmapSizeX x bitmapSizeY pixels, rows without
// padding, first pixel of a byte in its most significant bit; only the
// destSizeX x destSizeY pixels at (destOffsetX, destOffsetY) change.
// Parameter errors (88 "Bitmap", 105 "BitmapSizeX"/"BitmapSizeY", 309
// "Threshold", 62 "DestOffsetX"/"DestOffsetY", 133 "DestSizeX"/"DestSizeY")
// and read errors end the call with nothing written.
void LoadThresholdBitmap(FILE* fp, int srcX, int srcY, int srcWidth, int srcHeight, int bitmapSegment,
                         uint8_t* destination, int destOffsetX, int destOffsetY, int destSizeX, int destSizeY,
                         int bitmapSizeX, int bitmapSizeY, double threshold);
