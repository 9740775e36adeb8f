// Raster polygon covers: every value of a thematic raster channel as one
// polygon with its first pixel, pixel count, perimeter and the boundary
// length it shares with each neighbouring value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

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
  RP_FormPolygon() = default;
  // The cover belongs to whoever allocated it: the former only forgets it.
  virtual ~RP_FormPolygon() { cover = nullptr; }
  RP_FormPolygon(const RP_FormPolygon&) = delete;
  RP_FormPolygon& operator=(const RP_FormPolygon&) = delete;

  static PolygonCover* AllocatePolygonCoverFormationObject() { return new PolygonCover; }
  static int DestroyPolygonCoverFormationObject(PolygonCover* cover);
  // Fills the cover from the channel; pixels of the no-data value belong
  // to no polygon. 1, also when the progress callback stopped it.
  int ReadPolygonCover(FILE* fp, int channel, double noData, RP_CreationOptions option, PolygonCover* cover);
  // Clears the layer and writes one point per value of the cover, joined
  // to the channel on "PixelValue"; with a non-zero option the points
  // carry "Perimeter". 1, or 0 when a field cannot be added.
  int CreatePolygonTags(FILE* fp, int channel, GDBLayer_t* tags, RP_CreationOptions option, PolygonCover* cover);
  // The id, area and perimeter fields of the vector segment, found or
  // added; 1 when all three exist, 0 otherwise (also after an error).
  static int CreateStandardAttr(FILE* fp, int segment, int* idField, int* areaField, int* perimeterField);

  IMPProgressFunc progress = nullptr;
  void* progressData = nullptr;
  int proceed = 1;
  // Half the pixel width, height and diagonal, in georeferenced units.
  double hw = 0.0;
  double hh = 0.0;
  double hd = 0.0;
  int32_t width = 0;
  int32_t height = 0;
  float noData = 0.0f;
  RP_CreationOptions option = 0;
  PolygonCover* cover = nullptr;
};

// Tags the classes of the channel into the layer (see
// RP_FormPolygon::CreatePolygonTags), with the channel's "NO_DATA_VALUE"
// left out. 1 also when the callback stopped the reading, and then
// nothing is written; 0 after an error.
ZYQ_API int CreateRasterPolygonTags(FILE* fp, int channel, GDBLayer_t* tags, RP_CreationOptions option,
                                    IMPProgressFunc progress, void* progressData);
ZYQ_API int CreateRasterPolygonTags(FILE* fp, int channel, GDBLayer_t* tags, RP_CreationOptions option);
