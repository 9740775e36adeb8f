// Clipping toolkits: cutting data to a clipping area. The area is a
// geometry (one or more polygons, a rectangle, or a bitmap segment's
// raster geometry) in the coordinate system of a georef, optionally
// narrowed by a second, rectangular geometry.
//
// The vector toolkit cuts polygon shapes to the area and combines
// geometries with it. The area is folded into one polygon of the polygon
// clipper on first use (the clipping path): the parts of a multi-geometry
// after its first are holes of it, further geometries of the area are
// joined to it, and the narrowing rectangle is intersected with it.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/render/objects/tyrnobject.h"
#include "base/vector/geometry/polyclip.h"
#include "base/xom/rect.h"

class DoubleNoDataValue;
class GDBGMultiGeometry;
class GDBGeometryIF;
class LayerDef;
class NoDataValueIF;
struct VDS_t;
class TYRNGeoref;
class TYRNLayer;
struct GDBLayer_t;
struct GDBShape;

class ZYQ_API ClippingToolKitIF {
 public:
  virtual ~ClippingToolKitIF() = default;
  virtual TYRNGeoref* GetGeoref() const = 0;
  virtual GDBGeometryIF* GetGeometry() const = 0;
  // Sets the pixels of a strip outside the area to the no-data value; 1
  // when the strip was clipped.
  virtual int ClipBuffer(int width, int height, int channels, int dataType, void* buffer, TYRNLayer* layer) = 0;
  // Appends the source shape cut to the area as rings of the target
  // shape; 1 when the target received rings.
  virtual int ClipVector(GDBLayer_t* sourceLayer, const GDBShape* sourceShape, GDBLayer_t* targetLayer,
                         GDBShape* targetShape, TYRNLayer* layerObject) = 0;
};

class ZYQ_API ClippingAbstractToolKit : public ClippingToolKitIF {
 public:
  ~ClippingAbstractToolKit() override;
  ClippingAbstractToolKit(const ClippingAbstractToolKit&) = delete;
  ClippingAbstractToolKit& operator=(const ClippingAbstractToolKit&) = delete;

  TYRNGeoref* GetGeoref() const override { return georef; }
  GDBGeometryIF* GetGeometry() const override { return area; }
  // Keeps a copy of the rectangle, moved from its georef into the
  // toolkit's when both are known; a later rectangle replaces it. Nothing
  // for none.
  void SetRectClipping(GDBGeometryIF* rectangle, TYRNGeoref* rectangleGeoref);

 protected:
  // Neither the area nor the georef (which may be null: no conversions)
  // is owned.
  ClippingAbstractToolKit(GDBGeometryIF* area, TYRNGeoref* georef);
  // Vertices in place from the toolkit's coordinate system into the
  // target's; 0 when the two systems cannot be converted.
  int GeorefToGeoref(TYRNGeoref* target, GDBVertex* vertices, int count);

  TYRNGeoref* georef;
  GDBGeometryIF* area;
  GDBGeometryIF* rectangle = nullptr;
};

class ZYQ_API ClippingVectorToolKit : public ClippingAbstractToolKit {
 public:
  ClippingVectorToolKit(GDBGeometryIF* area, TYRNGeoref* georef);
  ~ClippingVectorToolKit() override;

  // A vector toolkit clips no pixels.
  int ClipBuffer(int, int, int, int, void*, TYRNLayer*) override { return 0; }
  // Polygons (closed shapes): the rings, reprojected from the layer
  // object's georef when it has one and dropped when that fails, cut to
  // the area and appended closed in the layer's coordinates. Lines are cut
  // against every area of the clip layer: into rings of the target shape
  // when the target layer keeps ring starts, else into new shapes of the
  // target layer, one per ring, carrying the target shape's record (and
  // then 0, so that the caller writes nothing more). Without a clip layer
  // a line is left alone and answers 0.
  int ClipVector(GDBLayer_t* sourceLayer, const GDBShape* sourceShape, GDBLayer_t* targetLayer, GDBShape* targetShape,
                 TYRNLayer* layerObject) override;

  // The geometry (in geometryGeoref's coordinates) combined with the area:
  // a new multi-geometry with one part per resulting contour, in the same
  // coordinates, or null when the result is empty, there is no area, no
  // geometry or no georef.
  GDBGeometryIF* GetPolygonClipDIFF(GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref);
  GDBGeometryIF* GetPolygonClipINT(GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref);
  GDBGeometryIF* GetPolygonClipXOR(GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref);
  GDBGeometryIF* GetPolygonClipUNION(GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref);
  // The polygon (in polygonGeoref's coordinates, the toolkit's when null)
  // intersected with the area, in the same coordinates: a new polygon the
  // caller frees with gpc_free_polygon and delete, or null when empty.
  gpc_polygon* GetPolygonClipINT(gpc_polygon* polygon, TYRNGeoref* polygonGeoref);
  // The same for a shape's rings (held as rings by the layer's ring
  // starts, or the whole vertex list as one ring without the layer).
  gpc_polygon* GetPolygonClipINT(const GDBLayer_t* layer, const GDBShape* shape, TYRNGeoref* shapeGeoref);

 private:
  void InitializeClippingPath();
  // The path as area shapes of a temporary native file, in the projection
  // of the georef (none for null); no clip layer when it cannot be made.
  void CreateTempVectorFile(TYRNGeoref* projectionGeoref);
  void DropClipFile();
  int ClipLine(GDBLayer_t* sourceLayer, const GDBShape* sourceShape, GDBLayer_t* targetLayer, GDBShape* targetShape,
               TYRNGeoref* layerGeoref);
  GDBGeometryIF* GetPolygonClip(gpc_op op, GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref);
  // What the path does to a box: 0 the box lies outside it, 1 inside it,
  // 2 the path's outline comes near it.
  int Locate(const GDBVertex& low, const GDBVertex& high);
  struct EdgeGrid;

  bool pathBuilt = false;
  std::unique_ptr<EdgeGrid> edges;
  gpc_polygon path = {0, nullptr, nullptr};
  std::vector<GDBVertex> vertexBuffer;
  FILE* clipFile = nullptr;
  std::string clipDirectory;
  std::string clipFileName;
  GDBLayer_t* clipLayer = nullptr;
};

// Sets the pixels of a run of strips outside the area to a no-data value.
// The strips come one after another down a window that starts at the
// area's extent in the layer's pixels, each as wide as that window; a
// strip of another layer, or the one after the strip that reaches the
// area's bottom, starts the window again.
class ZYQ_API ClippingRasterToolKit : public ClippingAbstractToolKit {
 public:
  ClippingRasterToolKit(GDBGeometryIF* area, TYRNGeoref* georef, double noDataValue);
  // The value of the interface, 0.0 without one.
  ClippingRasterToolKit(GDBGeometryIF* area, TYRNGeoref* georef, const NoDataValueIF* noDataValue);
  ~ClippingRasterToolKit() override;

  // width x height pixels of channels values each, pixel-interleaved: bytes
  // for 8-bit data (1), 32-bit integers for 16-bit data (2, 3), 32-bit
  // reals for real data (4), bits for bitmaps (10). Values of pixels
  // outside the area become the no-data value, clamped to the data type's
  // range (bitmaps: cleared). 1 when the strip was clipped; 0, with the
  // buffer untouched, when no slice could be made.
  int ClipBuffer(int width, int height, int channels, int dataType, void* buffer, TYRNLayer* layer) override;
  // A raster toolkit cuts no shapes.
  int ClipVector(GDBLayer_t*, const GDBShape*, GDBLayer_t*, GDBShape*, TYRNLayer*) override { return 0; }

 private:
  void BaseInit();
  // Vertices in place from the toolkit's coordinates into the pixels of
  // the georef's raster; without a georef they are pixels already.
  int GeorefToRaster(TYRNGeoref* target, GDBVertex* vertices, int count);
  // One bit per pixel of the slice, set inside the area; empty when no
  // slice can be made.
  std::vector<uint8_t> GetSlice(TYRNGeoref* layerGeoref, TYRNLayer* layer);
  std::vector<uint8_t> GetSliceFromRasterGeometry(TYRNLayer* layer);
  std::vector<uint8_t> GetSliceFromVectorGeometry(TYRNGeoref* layerGeoref);
  void SetUpBBoxClipping(VDS_t* vds, TYRNGeoref* layerGeoref);
  std::vector<GDBVertex> SetUpVectorClipping(const GDBGeometryIF* part, TYRNGeoref* layerGeoref);
  void BurnGeometry(VDS_t* vds, const GDBGeometryIF* part, TYRNGeoref* layerGeoref);

  TYRNLayer* currentLayer = nullptr;
  NoDataValueIF* noData = nullptr;
  XOMTRect<int> areaRect;
  XOMTRect<int> sliceRect;
};

// What callers hold to clip to an area: it owns a copy of the area and
// makes each toolkit on first use.
class ZYQ_API ClippingToolKitMediator : public TYRNObject {
 public:
  // Copies the area; neither the georef nor the rectangle is owned (each
  // toolkit keeps its own copy of the rectangle).
  ClippingToolKitMediator(GDBGeometryIF* area, TYRNGeoref* georef, double noDataValue, GDBGeometryIF* rectangle);
  // The area of a layer, without a georef: for a vector segment the whole
  // polygons of its shapes (only the selected ones when the definition
  // asks for the selection), for a bitmap segment its raster geometry, for
  // anything else none. The no-data value is the interface's, 0.0 without.
  ClippingToolKitMediator(LayerDef* layer, GDBGeometryIF* rectangle, NoDataValueIF* noDataValue);
  ~ClippingToolKitMediator() override;
  const char* GetClassName() const override { return "ClippingToolKitManager"; }

  // 1 when the area is itself one rectangle.
  int IsClippingFromBBox() const;
  int RasterClip(int width, int height, int channels, int dataType, void* buffer, TYRNLayer* layer);
  int VectorClip(GDBLayer_t* sourceLayer, const GDBShape* sourceShape, GDBLayer_t* targetLayer, GDBShape* targetShape,
                 TYRNLayer* layerObject);
  GDBGeometryIF* GetGeometry() const { return area; }

 private:
  void Register();

  GDBGeometryIF* area = nullptr;
  TYRNGeoref* georef = nullptr;
  GDBGeometryIF* rectangle = nullptr;
  ClippingVectorToolKit* vectorKit = nullptr;
  ClippingRasterToolKit* rasterKit = nullptr;
  DoubleNoDataValue* noData = nullptr;
};

// The whole polygons of a vector segment's shapes, or of its selection,
// one part per shape with its rings; the caller's. Null when the segment
// is missing.
GDBGMultiGeometry* ClipWholePolygonsOf(const LayerDef& definition);
