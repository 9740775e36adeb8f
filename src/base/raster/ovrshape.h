// The shape-over-image overlay: vector shapes turned into segments of the
// pixel grid, walked strip by strip over a surface, a cost or a polygon
// raster, their values gathered per shape and polygon, and the statistics
// written into shape or polygon attributes; with the raster-on-shapes and
// DEM-on-shapes entry points and their parameter records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "base/proj/projinfo.h"
#include "base/raster/ovrstats.h"
#include "base/raster/ratcost.h"
#include "base/raster/ratpolygon.h"
#include "base/raster/vtran.h"
#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
class OVRShapeObj;
class OVRShapeSegmentObj;

typedef int (*OVRPixelFilter)(OVRShapeSegmentObj* segment, int pixel, int line, double* value, double* key);
typedef void (*OVRProgressFunc)(double fraction, const char* message, void* data);

class ZYQ_API OVRShapeSegmentObj {
 public:
  OVRShapeSegmentObj(int startPixel, int startLine, int endPixel, int endLine, OVRShapeObj* owner);
  virtual ~OVRShapeSegmentObj() = default;
  // A segment belongs to its shape: copies would count its pixels twice.
  OVRShapeSegmentObj(const OVRShapeSegmentObj&) = delete;
  OVRShapeSegmentObj& operator=(const OVRShapeSegmentObj&) = delete;

  void Reset();
  void ReadValue(int pixel, int line, double value, double key);
  void ReadPolyValue(int pixel, int line, double key);
  int Done() const { return startSeen && endSeen; }
  int FirstSegInVector() const;
  int LastSegInVector() const;
  static ProcImageError SegmentBresenhamCallback(int pixel, int line, void* walk);

  OVRShapeObj* owner;
  int32_t previousPixel = -1, previousLine = -1;
  int32_t inside = 0;
  int32_t startPixel, startLine, endPixel, endLine;
  int32_t startSeen = 0, endSeen = 0;

 private:
  // Steps 1 and 2 of counting a pixel: false when the filter refuses it.
  bool Pass(int pixel, int line, double* value, double* key);
};

class ZYQ_API OVRShapeObj {
 public:
  OVRShapeObj(GDBLayer_t* layer, int shapeId, VTranInfo& transform);
  virtual ~OVRShapeObj();
  // A shape owns its segments and accumulators: it is not copied.
  OVRShapeObj(const OVRShapeObj&) = delete;
  OVRShapeObj& operator=(const OVRShapeObj&) = delete;

  void DestroyStats();
  GDBLayer_t* GetLayer() const { return layer; }
  int GetShapeId() const { return shapeId; }
  void ReadSurfaceValues(RATProcessingImage& surface, RATPolygon* polygons, int absolute);
  void ReadCostValues(RATCost& cost, RATPolygon* polygons, int absolute);
  void ReadPolyValues(RATPolygon& polygons);
  int Done() const;
  bool Overlaps(const ImageRectStruct& area) const;
  // The accumulator of the key, made with the shape's levels when new.
  OVRStatsObj& StatsFor(double key);

  std::vector<std::unique_ptr<OVRShapeSegmentObj>> segments;
  int32_t largestPixel = 0, largestLine = 0;
  int32_t smallestPixel = 2147483647, smallestLine = 2147483647;
  int16_t levels = 0;
  std::map<double, std::unique_ptr<OVRStatsObj>> stats;
  OVRPixelFilter pixelFilter = nullptr;
  // What the pixel filter may need (a raster to mark, say); not owned.
  void* filterData = nullptr;
  GDBLayer_t* layer;
  int32_t shapeId;

 private:
  void Walk(const ImageRectStruct& area, RATProcessingImage* surface, RATCost* cost, RATPolygon* polygons,
            int absolute);
};

class ZYQ_API OVRShapeImageOverlayObj : public TYRNObject {
 public:
  OVRShapeImageOverlayObj(TYRNObject* parent, const char* name);
  ~OVRShapeImageOverlayObj() override;
  const char* GetClassName() const override { return "OVRShapeImageOverlayObj"; }

  void ResetAttributeNames();
  void AddShapeSegment(GDBLayer_t* layer, ProjInfo_t projection);
  void ReportOutOfBoundsShapes(const RATImage& image, int& shapes, int& segments) const;
  void OverlaySurface(RATProcessingImage& surface, RATPolygon* polygons, int16_t levels, int absolute);
  void OverlayCostObject(RATCost& cost, RATPolygon* polygons, int16_t levels, int absolute);
  void OverlayPolygons(RATPolygon& polygons);
  void DestroyStats();
  OVRShapeObj* GetShapeObj(GDBLayer_t* layer, int shapeId) const;
  std::map<double, std::unique_ptr<OVRStatsObj>>* GetStatsObjectMap(GDBLayer_t* layer, int shapeId) const;
  int SaveToShapeAttributes(int create, int16_t level, int reset);
  int SaveToPolyAttributes(RATPolygon& polygons, int create, int16_t level, int reset);
  void ReportProgress(double fraction, const char* text) const;
  void SetProgress(OVRProgressFunc callback, void* data) {
    progress = callback;
    progressData = data;
  }

  std::vector<std::unique_ptr<OVRShapeObj>> shapes;
  const char* meanName = nullptr;
  const char* minName = nullptr;
  const char* maxName = nullptr;
  const char* sumName = nullptr;
  const char* squaredSumName = nullptr;
  const char* pixelCountName = nullptr;
  const char* stdDevName = nullptr;
  const char* countName = nullptr;
  const char* miscName = nullptr;
  OVRProgressFunc progress = nullptr;
  void* progressData = nullptr;
  int32_t spare = 0;

 private:
  // The walk over every area of the raster, calling read for each shape
  // that meets the area.
  template <class Reset, class Move, class Read>
  void OverAreas(const char* text, bool perShape, Reset reset, Move move, Read read);
};

enum { kOVRMaxLayers = 25 };

// The fields the two records begin with.
struct ZYQ_API ShapeOverlayParamsHead {
  int16_t version;
  int16_t size;
  // Files of the vector layers, up to the first null, with their layers.
  FILE* vecFiles[kOVRMaxLayers];
  int32_t layers[kOVRMaxLayers];
  FILE* rasterFile;
  int32_t channel;
  int32_t create;
  int16_t diffLevel;
  int32_t absoluteValues;
};

// The attributes of the eight statistics; a null name is not written.
struct ZYQ_API ShapeStatisticNames {
  const char* meanName;
  const char* minName;
  const char* maxName;
  const char* sumName;
  const char* squaredSumName;
  const char* pixelCountName;
  const char* stdDevName;
  const char* countName;
};

struct ZYQ_API RasterShapeOverlayParams : ShapeOverlayParamsHead {
  ShapeStatisticNames names;
  OVRProgressFunc progress;
  void* progressData;
  int32_t spare;
};

struct ZYQ_API DEMShapeOverlayParams : ShapeOverlayParamsHead {
  const char* surfaceLengthName;
  // Of the slopes met along the shapes.
  ShapeStatisticNames names;
  OVRProgressFunc progress;
  void* progressData;
  int32_t spare;
};

ZYQ_API RasterShapeOverlayParams* CreateRasterShapeOverlayParams();
ZYQ_API void DestroyRasterShapeOverlayParams(RasterShapeOverlayParams*& params);
ZYQ_API DEMShapeOverlayParams* CreateDEMShapeOverlayParams();
ZYQ_API void DestroyDEMShapeOverlayParams(DEMShapeOverlayParams*& params);
ZYQ_API int OverlayRasterOnShapes(RasterShapeOverlayParams& params);
ZYQ_API int OverlayDEMOnShapes(DEMShapeOverlayParams& params);
