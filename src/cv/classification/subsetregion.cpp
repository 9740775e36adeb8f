// The arithmetic of the subset tool's clip region: clamping, navigation,
// the tile grid and the initialisation value's range.
#include "cv/classification/subsetregion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/low/heap.h"
#include "base/low/paths.h"

// The origin is clamped first and the size is then measured from it. On a raster 100 wide, x 120
// with width 50 gives x 99, then width 50 cut to 100 - 99 = 1.
SelectionRect ClampRasterRegion(const SelectionRect& region, int width, int height) {
  SelectionRect out = region;
  out.x = std::clamp(out.x, 0.0, std::max(0.0, width - 1.0));
  out.y = std::clamp(out.y, 0.0, std::max(0.0, height - 1.0));
  out.width = std::min(out.width, static_cast<double>(width));
  out.width = std::min(out.width, width - out.x);
  out.height = std::min(out.height, static_cast<double>(height));
  out.height = std::min(out.height, height - out.y);
  return out;
}

SelectionRect MoveSubsetRegion(SubsetMove move, const SelectionRect& region, const SubsetLimits& limits, bool raster) {
  SelectionRect r = region;
  const double w = r.width, h = r.height;
  switch (move) {
    case kSubsetSquare:
      // The shorter side wins. In georeferenced units the height is negative, so it is compared by
      // its absolute value and set to -w to keep its sign.
      if (w > std::fabs(h))
        r.width = std::fabs(h);
      else
        r.height = raster ? w : -w;
      break;
    case kSubsetBisect:
      r.width = w / 2;
      r.height = h / 2;
      break;
    case kSubsetRight:
      // A whole width is stepped, shortened so that the region ends at the limit: with maxX 100
      // and width 30, x 60 goes to 70, not 90.
      if (r.x + w <= limits.maxX) r.x = std::min(r.x + w, limits.maxX - w);
      break;
    case kSubsetLeft:
      r.x = std::max(r.x - w, limits.minX);
      break;
    case kSubsetUp:
      r.y = raster ? std::max(r.y - h, limits.minY) : std::min(r.y - h, limits.maxY);
      break;
    case kSubsetDown:
      if (raster) {
        if (r.y + h >= limits.maxY) break;
        // A step that would pass the bottom limit is shortened: y 50, h 30 and maxY 100 give 110,
        // so y becomes 70.
        r.y = r.y + 2 * h >= limits.maxY ? limits.maxY - h : r.y + h;
      } else {
        if (r.y + h < limits.minY) break;
        // The height is negative, so adding it moves down and minY - h puts the lower edge on the
        // limit: y 40, h -30 and minY 0 give y 30.
        r.y = r.y + 2 * h < limits.minY ? limits.minY - h : r.y + h;
      }
      break;
    case kSubsetCentre:
      if (raster) {
        // Raster limits are taken to start at 0, so only the maximum enters.
        r.x = (limits.maxX - w) / 2;
        r.y = (limits.maxY - h) / 2;
      } else {
        r.x = limits.minX + (limits.maxX - limits.minX - w) / 2;
        // With limits 0 to 100 and h -40 this is 100 + (-100 + 40) / 2 = 70, a region from 70 down
        // to 30.
        r.y = limits.maxY + (limits.minY - limits.maxY - h) / 2;
      }
      break;
  }
  return r;
}

std::string TileFileName(const char* name, int column, int row) {
  GlobPtr glob(IMPFile2Glob(name ? name : "", IMP_PATH_PARSE));
  if (!glob) return std::string();
  HeapText directory(IMPGetPath(glob.get(), IMP_PATH_HOST));
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, "%d_%d", column, row);
  std::string out = directory ? directory.get() : "";
  out += glob->name ? glob->name : "";
  out += numbers;
  if (glob->extension && *glob->extension) out += std::string(".") + glob->extension;
  return out;
}

// The result holds corners, not a size: x 100, width 50 and overlap 10 give 90 to 160 before the
// cut to the extents.
SubsetLimits TileRect(const SelectionRect& tile, double overlapX, double overlapY, const SubsetLimits& extents) {
  SubsetLimits out;
  out.minX = std::max(tile.x - overlapX, extents.minX);
  out.minY = std::max(tile.y - overlapY, extents.minY);
  out.maxX = std::min(tile.x + tile.width + overlapX, extents.maxX);
  out.maxY = std::min(tile.y + tile.height + overlapY, extents.maxY);
  return out;
}

bool ClampTileSize(double* tileWidth, double* tileHeight, double regionWidth, double regionHeight) {
  const double rw = std::fabs(regionWidth), rh = std::fabs(regionHeight);
  bool changed = false;
  if (*tileWidth < 1 || *tileWidth > rw) {
    *tileWidth = rw;
    changed = true;
  }
  if (*tileHeight < 1 || *tileHeight > rh) {
    *tileHeight = rh;
    changed = true;
  }
  return changed;
}

// Adding 0.5 before the cut to int rounds: 1000 over 300 gives 3, over 280 gives 4. A tile more
// than twice the region's size gives 0, which TileGridAllowed refuses.
void TileCountsFromSize(double regionWidth, double regionHeight, double tileWidth, double tileHeight, int* nx,
                        int* ny) {
  *nx = tileWidth > 0 ? static_cast<int>(std::fabs(regionWidth) / tileWidth + 0.5) : 1;
  *ny = tileHeight > 0 ? static_cast<int>(std::fabs(regionHeight) / tileHeight + 0.5) : 1;
}

void TileSizeFromCounts(double regionWidth, double regionHeight, int* nx, int* ny, double* tileWidth,
                        double* tileHeight) {
  const double rw = std::fabs(regionWidth), rh = std::fabs(regionHeight);
  if (*nx <= 0 || *nx > rw) *nx = 1;
  if (*ny <= 0 || *ny > rh) *ny = 1;
  *tileWidth = rw / *nx;
  *tileHeight = rh / *ny;
}

bool TileGridAllowed(long long nx, long long ny) { return nx >= 1 && ny >= 1 && nx * ny <= kSubsetMaxTileFiles; }

SubsetValueRange SubsetNoDataRange(const std::vector<int>& dataTypes) {
  SubsetValueRange range;
  // 0 nothing seen, 1 32-bit real, 2 a 16-bit type, 3 8-bit.
  int strongest = 0;
  // An 8-bit type overrides whatever came before, a 16-bit one only a real or nothing, a real only
  // nothing. Types 4, 3, 2 therefore end with 0 to 65535, from the first 16-bit type.
  for (int type : dataTypes) {
    if (type == 1) {
      range.minimum = 0;
      range.maximum = 255;
      strongest = 3;
    } else if ((type == 2 || type == 3) && strongest < 2) {
      range.minimum = type == 2 ? -32768 : 0;
      range.maximum = type == 2 ? 32767 : 65535;
      strongest = 2;
    } else if (type == 4 && strongest == 0) {
      range.minimum = -3.41e38;
      range.maximum = 3.41e38;
      strongest = 1;
    }
  }
  range.seen = strongest > 0;
  return range;
}

double ClampToRange(double value, const SubsetValueRange& range) {
  return std::clamp(value, range.minimum, range.maximum);
}
