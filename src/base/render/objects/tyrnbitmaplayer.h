// The raster layer of a one-bit bitmap segment: masks, areas of interest
// and classification regions. Beyond what every raster layer does, it
// turns its set pixels into polygon geometry, once, and gives the extents
// of that geometry, so that a view can zoom to a mask and a clip or an
// export can follow it.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/rect.h"

class GDBGeometryIF;
class LayerDef;
struct GDBLayer_t;

typedef int (*TYRNBitmapProgress)(double fraction, const char* message, void* data);

class ZYQ_API TYRNBitmapLayer : public TYRNRasterLayer {
 public:
  // x and y scaling: how many pixels of the segment one pixel of the layer
  // covers; a reduced layer reads over the full-resolution tile layer.
  TYRNBitmapLayer(int segment, FILE* handle, TYRNObject* parent, const char* name, double xScale = 1.0,
                  double yScale = 1.0, TYRNTileLayer* fullRes = nullptr);
  ~TYRNBitmapLayer() override;
  const char* GetClassName() const override { return "TYRNBitmapLayer"; }
  void DestroyRespond() override;
  int GetDataType() const override { return 10; }
  // The tile layer, watched for changes of the bitmap: a change drops the
  // geometry, which the next request computes again.
  TYRNTileLayer* GetTileLayerRef(int tileXSize = -1, int tileYSize = -1) override;

  // The geometry of the set pixels (owned by the layer), computed on the
  // first request; its extents go into *extents when one is given and
  // they can be had.
  GDBGeometryIF* VectorizeBitmap(XOMTRect<double>* extents, TYRNBitmapProgress progress, void* data);
  // A new rectangle (the caller's) of the geometry's extents: x, y the
  // minimum, width and height the spans; null without a geometry.
  XOMTRect<double>* GetExtentsFromMask(TYRNBitmapProgress progress, void* data);

  static void BitmapChangedCB(XOMEvent* event);

 private:
  GDBGeometryIF* _VectorizeBitmap(TYRNBitmapProgress progress, void* data);
  void DropGeometry();

  GDBGeometryIF* geometry = nullptr;
  TYRNTileLayer* watched = nullptr;
};

// The conversion of a bitmap's set regions into area shapes: one shape per
// region in the areas layer, with a "PixelValue" field and ring starts,
// plus its arcs and nodes. Non-zero on success. The raster modelling
// installs it; until then every conversion fails and a bitmap's geometry
// is the rectangle of its raster.
typedef int (*TYRNRasterToVectorFunc)(const LayerDef* layer, GDBLayer_t* arcs, GDBLayer_t* nodes, GDBLayer_t* areas,
                                      TYRNBitmapProgress progress, void* data);
// Installs the conversion (null removes it); answers the previous one.
ZYQ_API TYRNRasterToVectorFunc TYRNSetRasterToVector(TYRNRasterToVectorFunc convert);

// The file object's maker of a segment's bitmap layer (full resolution).
TYRNLayer* TYRNMakeBitmapLayer(int index, FILE* fp, TYRNObject* parent, const char* name);
