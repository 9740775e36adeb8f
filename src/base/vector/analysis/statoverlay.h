// The statistical overlay: for every feature of a source layer, the features of a target layer that are closest
// to it, cross it or lie in it, stored on the source feature as new fields (aggregates of the target's attributes,
// their count, the distance to the closest).
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/raster/layeroverlay.h"
#include "platform/export/zyqapi.h"

class TYRNGeoref;

// Where one aggregation definition of the target lands in the source.
struct ShapePart;

struct AggregateFieldSpec {
  int field = -1;  // in the target layer
  int type = GDB_FIELD_INTEGER;
  int function = -1;
  int weightField = -1;
  int weightType = 0;
  int outputField = -1;  // in the source layer
};

class ZYQ_API OverlayStatistical : public LayerOverlay {
 public:
  OverlayStatistical() = default;
  void SetAttCount() { count_ = true; }
  void SetAttDistance() { distance_ = true; }
  void SetPartialWithin() { partial_ = true; }
  // Over a raster target: values equal to the value counted, the surface
  // area of the pixels found, and the area of those of the value.
  void SetAttCountPixel(int value) {
    countPixel_ = static_cast<float>(value);
    countPixelOn_ = true;
  }
  void SetAttSurfaceArea() { surfaceArea_ = true; }
  // Over a raster target: the length of lines over the surface, and over
  // the pixels of one value.
  void SetAttSurfaceLength() { surfaceLength_ = true; }
  void SetAttLengthPixel(int value) {
    lengthPixel_ = static_cast<float>(value);
    lengthPixelOn_ = true;
  }
  void SetAttAreaPixel(int value) {
    areaPixel_ = static_cast<float>(value);
    areaPixelOn_ = true;
  }
  int OutputLayerType() override { return -1; }
  int OutputLayerSubType() override { return 1; }

  // Kinds of the two inputs.
  enum { KIND_NONE = 0, KIND_POINT = 1, KIND_LINE = 2, KIND_POLYGON = 3, KIND_THEMATIC = 4, KIND_RASTER = 5 };

 protected:
  int InitializeLayers() override;
  int Execute() override;
  int Terminate() override;

 private:
  struct Polygon;

  int ExecuteBody();
  int SetAggrAttributes(const LayerDef& source, const LayerDef& target);
  int SetOtherAttributes();
  int SetAggrPixelAttributes();
  int GetFirstShapeId(GDBLayer_t* layer, int selected);
  int GetNextShapeId(GDBLayer_t* layer, int id, int selected);
  void DisplayProgress(int done, int total);
  // Runs the search on every source feature taking part, with progress.
  void WalkSource(const std::function<void(int)>& each);
  // Stores what was found for the feature and writes it back.
  void Store(int id, std::vector<int>& ids, double distance, bool withDistance, bool counted = true);
  void AddAggregateAtt(GDBShape* feature, const std::vector<int>& ids);

  void OverlayClosest();
  void OverlayPointPolygon();
  void OverlayLineCrossing();
  void OverlayPolygonContain();
  bool GetPolygon(GDBLayer_t* layer, int topo, int id, Polygon* polygon);

  // Over a plain raster target.
  int SetRasterTarget();
  float GetPointOnPixel(const GDBVertex& point, bool* inside);
  void GetPolygonContainPixels(Polygon& polygon, std::vector<float>* values, std::vector<float>* window,
                               std::vector<int>* mask, int* width, int* height);
  void AddAggregatePixelAtt(GDBShape* feature, const std::vector<float>& values);
  // Surface area or length as the source is polygons and points or lines.
  void StorePixels(int id, const std::vector<float>& values, double surface, double ofValue = -1);
  double GetSurfaceArea(int count) const;
  double GetSurfaceArea(int count, const float* values, float value) const;
  double GetSurfaceArea(const float* elevations, const int* mask, int width, int height, int value) const;
  // The part in raster coordinates and the window of pixels under its
  // extents; false when it misses the raster.
  bool PartWindow(const ShapePart& part, std::vector<GDBVertex>* raster, std::vector<float>* window, int* c0, int* r0,
                  int* width, int* height);
  void GetLineOnPixels(GDBShape* line, std::vector<float>* values);
  // Each half-pixel step along the line over the raster: whether its ends
  // lie on the raster, their values, and its planar length in map units.
  void WalkLineSteps(GDBShape* line,
                     const std::function<void(bool onA, float a, bool onB, float b, double planar)>& step);
  double GetSurfaceLength(GDBShape* line);
  double GetSurfaceLength(GDBShape* line, int value);
  void OverlayLineRaster();
  // The record of a class of the thematic target: by its class-value field,
  // or its shape id without one; -1 for none.
  int GetClassShapeId(int value);
  void OverlayVectorTHMR();
  void OverlayPointRaster();
  void OverlayPolygonRaster();

  GDBLayer_t* source_ = nullptr;
  GDBLayer_t* target_ = nullptr;
  int sourceKind_ = KIND_NONE, targetKind_ = KIND_NONE;
  int sourceTopo_ = 0, targetTopo_ = 0;
  int sourceSelected_ = 0, targetSelected_ = 0;
  int batchMode_ = 0;
  bool batchSet_ = false;
  bool count_ = false, distance_ = false, partial_ = false;
  int countField_ = -1, distanceField_ = -1;
  bool countPixelOn_ = false, surfaceArea_ = false, areaPixelOn_ = false;
  float countPixel_ = 0, areaPixel_ = 0;
  int countPixelField_ = -1, surfaceAreaField_ = -1, areaPixelField_ = -1;
  bool surfaceLength_ = false, lengthPixelOn_ = false;
  float lengthPixel_ = 0;
  int surfaceLengthField_ = -1, lengthPixelField_ = -1;
  TYRNGeoref* sourceGeoref_ = nullptr;
  TYRNGeoref* targetGeoref_ = nullptr;
  bool reproject_ = false;
  FILE* rasterFile_ = nullptr;
  int rasterChannel_ = 0, rasterType_ = 0, rasterWidth_ = 0, rasterHeight_ = 0;
  float rasterNoData_ = 0;
  double pixelArea_ = 0;
  int classField_ = -1;
  std::map<int, int> classIds_;
  std::vector<AggregateFieldSpec> specs_;
  std::vector<AttAggrDef> defs_;
};

// 1 when the extents of the two polylines overlap and a pair of their
// segments meets within the tolerance.
ZYQ_API int DoPolylinesCross(const GDBVertex* a, int na, const GDBVertex* b, int nb, double tolerance);
// 1 when the polyline crosses the polygon's outline or starts inside it.
ZYQ_API int IsPolylineOnPolygon(const GDBVertex* line, int n, const GDBVertex* polygon, int count, const int32_t* rings,
                                double tolerance);
