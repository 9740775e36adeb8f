// Raster polygon covers: every value of a thematic raster channel as one
// polygon with its first pixel, pixel count, perimeter and the boundary
// length it shares with each neighbouring value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct ZYQ_API RasterPolygon {
  RasterPolygon() { InitializeMembers(); }
  void InitializeMembers();

  int32_t firstColumn;
  int32_t firstRow;
  int32_t pixelCount;
  double perimeter;
  // Neighbouring value to the length of the boundary shared with it.
  std::map<double, double> neighbourPerimeters;
};

// Pixel value to its polygon, in ascending value order; one entry per
// value.
typedef std::multimap<float, RasterPolygon*> PolygonCover;

// 0 counts pixels only, 1 also measures perimeters, 2 also the boundary
// shared with each neighbour.
typedef int RP_CreationOptions;

ZYQ_API void FreeRP_PolygonCoverEntry(std::pair<const float, RasterPolygon*>& entry);

class ZYQ_API RP_FormPolygon {
 public:
  virtual ~RP_FormPolygon() = default;
  static PolygonCover* AllocatePolygonCoverFormationObject() { return new PolygonCover; }
  static int DestroyPolygonCoverFormationObject(PolygonCover* cover);
  // Fills the cover from the channel; pixels of the no-data value belong
  // to no polygon. 1, also when the progress callback stopped it.
  int ReadPolygonCover(FILE* fp, int channel, double noData, RP_CreationOptions option, PolygonCover* cover);

  IMPProgressFunc progress = nullptr;
  void* progressData = nullptr;
  int proceed = 1;
};
