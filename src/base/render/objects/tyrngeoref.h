// Georeferencing: a raster's size in pixels, its coordinate system, and up
// to two transforms from pixel and line to map coordinates, an affine
// transform and a math model, applied in that order from raster to map and
// in the reverse order back. Conversions into another georef's coordinate
// system go through the projection engine.
//
// Each change is announced: JResizeEvent (sizes), JProjectionChangedEvent
// (coordinate system), JTransformChangedEvent (either transform, or a
// change inside the affine transform child). Conversions answer 1 on
// success and 0 on failure; map-to-map conversions also set the points
// they could not convert to -12345.0.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnundo.h"

struct GDBVertex;
class TYRNAffineTransform;
class TYRNMathModel;

class ZYQ_API TYRNGeoref : public TYRNUndo {
 public:
  TYRNGeoref(TYRNObject* parent, const char* name);
  ~TYRNGeoref() override;

  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNGeoref"; }
  int Serialize(PTNSubTree* instanceInfo) const override;
  void* SaveState() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void DestroyState(void* state, int isRedo) override;
  virtual void SetXYSize(double xSize, double ySize);

  // The create function of the registry.
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);

  // Sizes, projection and both transforms of the other georef.
  void SetFrom(const TYRNGeoref* other);
  double GetXSize() const { return xSize; }
  double GetYSize() const { return ySize; }
  TYRNAffineTransform* GetAffineTransformRef() const { return affine; }
  TYRNMathModel* GetMathModelRef() const { return model; }

  // ---- coordinate system ----
  // 0 when the record denotes the current system under the same name;
  // otherwise copies and completes it and answers 1.
  int SetProjection(const ProjInfo_t* projection);
  // Copies the projection into the record when one is given; answers the
  // georef's own record.
  const ProjInfo_t* GetProjectionRef(ProjInfo_t* copy = nullptr) const;
  // 1 when no reprojection is needed between the two.
  int IsGeosysCompatible(const TYRNGeoref* other) const;
  // 1 when points can move into the other's system.
  int Projectable(TYRNGeoref* other);
  int IsEqual(const TYRNGeoref* other) const;

  // ---- transforms ----
  // Installs a copy (null removes the transform).
  void SetAffineTransform(const TYRNAffineTransform* transform);
  void SetMathModelTransform(const TYRNMathModel* model);
  void SetULLRCorners(double ulx, double uly, double lrx, double lry);
  // Grows the affine placement so that the raster covers every point; 1
  // when it changed.
  int GrowBounds(int count, const double* xs, const double* ys);

  // ---- raster to map and back ----
  int RasterToGeoref(double* xs, double* ys, int count);
  int RasterToGeoref(double* xs, double* ys, double* zs, int count);
  int RasterToGeoref(double x, double y, double* outX, double* outY);
  int RasterToGeoref(double x, double y, double z, double* outX, double* outY, double* outZ);
  int RasterToGeoref(GDBVertex* vertices, int count);
  int GeorefToRaster(double* xs, double* ys, int count);
  int GeorefToRaster(double* xs, double* ys, double* zs, int count);
  int GeorefToRaster(double x, double y, double* outX, double* outY);
  int GeorefToRaster(double x, double y, double z, double* outX, double* outY, double* outZ);
  // Vertex by vertex, stopping at the first failure.
  int GeorefToRaster(GDBVertex* vertices, int count);

  // ---- map to another georef's map ----
  int GeorefToGeoref(double x, double y, TYRNGeoref* other, double* outX, double* outY);
  int GeorefToGeoref(double x, double y, double z, TYRNGeoref* other, double* outX, double* outY, double* outZ);
  int GeorefToGeoref(TYRNGeoref* other, double* xs, double* ys, int count);
  int GeorefToGeoref(TYRNGeoref* other, double* xs, double* ys, double* zs, int count);
  int GeorefToGeoref(TYRNGeoref* other, GDBVertex* vertices, int count);

  // The map box of the raster's corners and edge middles; 0 (nothing
  // stored) when a conversion fails.
  int GetExtents(double* minX, double* minY, double* maxX, double* maxY);
  // Map distances of one pixel step along x and along y.
  int GetXYRawPixelSize(double* xPixelSize, double* yPixelSize);
  double GetXRawPixelSize();
  double GetYRawPixelSize();

  static void ManagerCB(XOMEvent* event);

 private:
  // Takes up a transform child under the georef: registers for its
  // changes.
  void Adopt(TYRNObject* child);
  // Stops listening to a transform child's changes.
  void Release(TYRNObject* child);
  // Forgets transforms that are no longer children (destroyed or moved).
  void ForgetLostTransforms();

  double xSize = 1.0;
  double ySize = 1.0;
  ProjInfo_t projection;
  TYRNMathModel* model = nullptr;
  TYRNAffineTransform* affine = nullptr;
};
