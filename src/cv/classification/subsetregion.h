// The arithmetic of the subset tool's clip region: clamping a pixel region to
// the raster, the navigation buttons, the tile grid's sizes, counts, file
// names and rectangles, and the range of the initialisation value.
#pragma once

#include <string>
#include <vector>

#include "platform/export/zyqapi.h"

// A region, a tile or a selection bound: origin and size.
struct SelectionRect {
  double x = 0, y = 0, width = 0, height = 0;
};

// Region limits {min x, min y, max x, max y}.
struct SubsetLimits {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// A pixel region cut to a raster of width x height: x into 0 .. width - 1,
// y into 0 .. height - 1, the size to what is left of the row and column.
SelectionRect ClampRasterRegion(const SelectionRect& region, int width, int height);

// The navigation buttons of the preview.
enum SubsetMove { kSubsetSquare, kSubsetBisect, kSubsetLeft, kSubsetRight, kSubsetUp, kSubsetDown, kSubsetCentre };
// The region after one press; raster is set for inputs with raster
// channels or bitmaps (region in pixels, y down), else the region is in
// georeferenced units with a negative height.
SelectionRect MoveSubsetRegion(SubsetMove move, const SelectionRect& region, const SubsetLimits& limits, bool raster);

// The directory, base name and extension of name rebuilt as
// "<dir><base><column>_<row>.<ext>".
ZYQ_API std::string TileFileName(const char* name, int column, int row);

// A tile {x, y, w, h} grown by the overlap and cut to the extents.
ZYQ_API SubsetLimits TileRect(const SelectionRect& tile, double overlapX, double overlapY, const SubsetLimits& extents);

// A tile size cut to the region: below 1 or beyond the region's size it
// becomes the region's size (absolute values). Answers whether it changed.
bool ClampTileSize(double* tileWidth, double* tileHeight, double regionWidth, double regionHeight);
// Tile counts of a grid of tiles of that size over the region, rounded.
void TileCountsFromSize(double regionWidth, double regionHeight, double tileWidth, double tileHeight, int* nx, int* ny);
// Counts not positive or beyond the region's size become 1; answers the
// tile size of that many tiles (absolute values).
void TileSizeFromCounts(double regionWidth, double regionHeight, int* nx, int* ny, double* tileWidth,
                        double* tileHeight);

// The most tile files one run writes: a tiny tile over a large region would
// otherwise ask for millions of files.
constexpr long long kSubsetMaxTileFiles = 4096;
// Refuses a grid that writes more files than that (or none).
bool TileGridAllowed(long long nx, long long ny);

// The range an initialisation value is clamped to, from the data type codes
// of the checked raster channels: any 8-bit channel gives 0 .. 255, else the
// first 16-bit one, else 32-bit real; seen tells whether a known type was
// among them.
struct SubsetValueRange {
  double minimum = -3.41e38, maximum = 3.41e38;
  bool seen = false;
};
SubsetValueRange SubsetNoDataRange(const std::vector<int>& dataTypes);
// The value clamped to the range.
double ClampToRange(double value, const SubsetValueRange& range);
