// The per-pixel routines with which the raster warper fills an output tile:
// resampling routines that read the source at computed positions (nearest
// neighbour, bilinear, cubic convolution), one per source data type and
// method, and copy routines that move a rectangle of source pixels
// unchanged for the integer-translation cases.
//
// The source is seen through the packed region (a row-by-row buffer of the
// source rectangle [x0, x1) x [y0, y1) with a row stride in pixels, an
// optional packed validity bitmap of the same layout and an all-invalid
// flag) and, outside that rectangle, through the source tile layer itself.
// Positions are continuous pixel coordinates: pixel (i, j) covers
// [i, i + 1) x [j, j + 1). A position with a negative (or non-finite)
// coordinate gets no value.
//
// A routine writes the value of position i at output index start + i and
// clears the output mask bit of every position that gets no value; it
// never sets mask bits (the caller set the whole mask first) and leaves the
// coordinate arrays as they were, since the same arrays serve every layer
// of a tile.
#pragma once

class TYRNMask;
class TYRNTileLayer;
class XOMArray;

typedef void (*TYRNWarpResampleRoutine)(void* outputData, int start, TYRNMask* mask, const double* xs, const double* ys,
                                        int count, void* regionData, unsigned char* regionBitmap, int allInvalid,
                                        int stride, int x0, int x1, int y0, int y1, TYRNTileLayer* source, int tw,
                                        int th);

// Copies width x height source pixels from (sx, sy) to consecutive output
// indices from start. tiles holds the fetched region's tiles row by row,
// tilesPerRow of them per row, the region's first tile starting at pixel
// (originX, originY). Stops at the first pixel whose tile is not in the
// list.
typedef void (*TYRNWarpCopyRoutine)(void* outputData, int start, int sx, int sy, int width, int height,
                                    const XOMArray* tiles, int tilesPerRow, int originX, int originY, int tw, int th);

#define TYRN_WARP_RESAMPLE(name)                                                                                       \
  void name(void* outputData, int start, TYRNMask* mask, const double* xs, const double* ys, int count,                \
            void* regionData, unsigned char* regionBitmap, int allInvalid, int stride, int x0, int x1, int y0, int y1, \
            TYRNTileLayer* source, int tw, int th)
#define TYRN_WARP_COPY(name)                                                                           \
  void name(void* outputData, int start, int sx, int sy, int width, int height, const XOMArray* tiles, \
            int tilesPerRow, int originX, int originY, int tw, int th)

TYRN_WARP_RESAMPLE(ResampleTile8UNearest);
TYRN_WARP_RESAMPLE(ResampleTile16UNearest);
TYRN_WARP_RESAMPLE(ResampleTile16SNearest);
TYRN_WARP_RESAMPLE(ResampleTile32RNearest);
// The output's data is zeroed by the caller; a set source bit sets the
// output bit. The source masks are not consulted.
TYRN_WARP_RESAMPLE(ResampleTileBITNearest);
TYRN_WARP_RESAMPLE(ResampleTile8UBilinear);
TYRN_WARP_RESAMPLE(ResampleTile16UBilinear);
TYRN_WARP_RESAMPLE(ResampleTile16SBilinear);
TYRN_WARP_RESAMPLE(ResampleTile32RBilinear);
TYRN_WARP_RESAMPLE(ResampleTile8UCubic);
TYRN_WARP_RESAMPLE(ResampleTile16UCubic);
TYRN_WARP_RESAMPLE(ResampleTile16SCubic);
TYRN_WARP_RESAMPLE(ResampleTile32RCubic);

TYRN_WARP_COPY(CopyTile8UOneToOne);
TYRN_WARP_COPY(CopyTile16UOneToOne);
TYRN_WARP_COPY(CopyTile16SOneToOne);
TYRN_WARP_COPY(CopyTile32ROneToOne);
// The output's data is zeroed by the caller.
TYRN_WARP_COPY(CopyTileBITOneToOne);

#undef TYRN_WARP_RESAMPLE
#undef TYRN_WARP_COPY

// The routine of a data type (1, 2, 3, 4 or 10) and method (1 nearest,
// 2 bilinear, 3 cubic; bitmaps always nearest); null for other types.
TYRNWarpResampleRoutine TYRNWarpResampleRoutineFor(int dataType, int method);
TYRNWarpCopyRoutine TYRNWarpCopyRoutineFor(int dataType);
