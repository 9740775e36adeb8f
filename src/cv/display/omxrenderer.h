// The renderers that draw vector map layers through the output-device
// layer. The base holds the ports a vector group connects to, draws one
// shape with one style part (reprojecting its vertices when the layer and
// the view differ in projection) and clips the device to the map area
// shown; the display renderer draws into the view's tiles through a
// memory device of its own, the print renderer onto the printer device the
// print code puts on its "VDS" port. Items are drawn in style-part
// priority order across the whole group, so that a low part (a casing, a
// fill) lies under every higher one.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/render/renderers/renderer.h"
#include "platform/export/zyqapi.h"

class LayerItemArray;
class LayerPVREntry;
class LayerPVRTable;
class RSTAbstract;
class TYRNGeoref;
class TYRNMapArea;
class TYRNMapVectorLayer;
class TYRNOMXRendClip;
class TYRNRenderingParams;
class TYRNTileLayer;
class TYRNTKVViewLayer;
class XOMColor;
struct ARTStyle_t;
struct ARTStyleList_t;
struct GDBLayer_t;
struct GDBVertex;
struct ProjInfo_t;
struct VDS_t;

// One shape to draw with one part of its style.
struct ZYQ_API TYRNDrawItem {
  ARTStyle_t* style = nullptr;
  int partIndex = -1;
  const char* key = nullptr;
  ARTStyleList_t* styleList = nullptr;
  RSTAbstract* table = nullptr;
  TYRNGeoref* georef = nullptr;
  TYRNMapVectorLayer* layer = nullptr;
  int shapeId = -1;
  // The shape's box as filed (layer coordinates, widened by the part).
  double low[2] = {0, 0}, high[2] = {0, 0};
};

// Vertices of one ring; ring is 0 for a shape taken whole.
struct ZYQ_API TYRNVertexList {
  GDBVertex* vertices = nullptr;
  int count = 0;
  int ring = 0;
};

// Where a buffer lies in the view: x and y offsets, width and height (the
// height turns raster rows into the device's upward y).
struct ZYQ_API TYRNPlacement {
  double x = 0, y = 0, width = 0, height = 0;
};

// A rectangle of doubles: x, y, width, height.
struct ZYQ_API TYRNDRect {
  double x = 0, y = 0, width = 0, height = 0;
};

// Negative sizes move the origin by size + 1 and become positive.
ZYQ_API TYRNDRect TYRNNormalizeRect(TYRNDRect r);
// Touching edges do not overlap.
ZYQ_API int TYRNRectsOverlap(TYRNDRect a, TYRNDRect b);
// The common part of two rectangles; all zero when they do not overlap.
TYRNDRect TYRNIntersectRects(TYRNDRect a, TYRNDRect b);

class ZYQ_API TYRNOMXRenderer : public TYRNRenderer {
 public:
  enum { kVectorPort, kGeorefPort, kIndirectPort, kDirectPort, kAOIPort, kVectorObjectPort, kVDSPort };

  TYRNOMXRenderer(TYRNObject* parent, const char* name);
  ~TYRNOMXRenderer() override;
  const char* GetClassName() const override { return "TYRNOMXRenderer"; }

  TYRNByteRendererFactory* GetFactory() override { return nullptr; }
  void SetWysiwyg(WysiwygIF* settings) override;
  virtual void GetLayerColor(TYRNMapVectorLayer* layer, XOMColor* out);
  virtual void PrepareScale(TYRNMapArea*) {}
  virtual void DrawShape(const TYRNDrawItem* item, const TYRNPlacement* placement, int fillAreas);
  virtual void DrawShapePart(TYRNVertexList* list, const TYRNDrawItem* item, const TYRNPlacement* placement);
  virtual int DrawPointMarker(double, double, double, double, const TYRNPlacement*, const TYRNDrawItem*) { return 0; }
  virtual void TransformVertices(TYRNGeoref*, TYRNVertexList*, const TYRNPlacement*) {}
  virtual int GetItemDeviceBox(const TYRNPlacement*, const TYRNDrawItem*, double*, double*) { return 0; }
  virtual int DrawItemClipped(TYRNMapVectorLayer*, TYRNGeoref*, const TYRNDRect*, const TYRNDRect*) { return 0; }
  virtual int DrawThroughClip(TYRNMapVectorLayer*, TYRNGeoref*, const TYRNDRect*, const TYRNDRect*) { return 0; }

  VDS_t* GetVDS() const;
  TYRNTileLayer* GetAOILayerFor(const TYRNMapVectorLayer* layer) const;
  // Entry i of "Georef"; the first entry answers for layers beyond it, as
  // every layer of a group is drawn into the same view.
  TYRNGeoref* GetGeoref(int i) const;
  TYRNMapVectorLayer* GetVectorObject(int i) const;
  int GetVectorObjectCount() const;
  TYRNTKVViewLayer* GetTKVViewLayer() const;
  double GetPixelsPerPaperUnit() const;
  int IsItemStyleVisible(const TYRNDrawItem* item) const;
  TYRNRenderingParams* GetParams() const { return params; }
  TYRNOMXRendClip* GetClip() const { return clip; }
  double GetDrawingScale() const { return drawingScale; }

  // The shared vertex buffer: every vertex of a ring goes through it.
  static GDBVertex* GrowVertexBuffer(int64_t count);

 protected:
  // The shared part of every concrete constructor, once its device is in
  // place.
  void InitOMXRenderer();
  // Links a topological layer once per pass; 0 (with the trace) when its
  // link fails. The answers are kept for one drawing pass only, keyed by
  // the map layer, so a layer made later at a freed one's address never
  // inherits them.
  int CheckTopology(TYRNMapVectorLayer* layer, GDBLayer_t* gdb);
  void ForgetTopology() { topology.clear(); }
  // The items of the "VectorObject" layers within the rectangle (view
  // pixels), merged into one table in priority order; null when none.
  LayerPVRTable* CollectItems(const TYRNDRect& rect);
  // The item of an entry of a collected table.
  static void ItemOf(LayerPVREntry* entry, TYRNDrawItem* item);
  // Walks the collected table: layer colour, clip and scale on every change
  // of layer and area, then draw(item). 0 when a clip failed for the only
  // area (the pass ends).
  template <class Draw>
  void DrawItems(LayerPVRTable* table, const TYRNDRect& tileRect, const TYRNDRect* active, Draw draw);

  VDS_t* device = nullptr;
  double drawingScale = 1.0;
  double placementX = 0.0, placementY = 0.0;
  XOMColor* layerColor = nullptr;
  RSTAbstract* currentTable = nullptr;

 private:
  TYRNRenderingParams* params = nullptr;
  TYRNOMXRendClip* clip = nullptr;
  std::unordered_map<const TYRNMapVectorLayer*, int> topology;
};

// The map areas a renderer draws with their rectangles in the view, and
// the projection decision of every layer.
class ZYQ_API TYRNRenderingParams : public TYRNObject {
 public:
  TYRNRenderingParams(TYRNObject* parent, const char* name);
  ~TYRNRenderingParams() override;
  const char* GetClassName() const override { return "TYRNRenderingParams"; }

  TYRNTKVViewLayer* GetViewLayer() const;
  int IndexOfArea(TYRNObject* area) const;
  void AddArea(TYRNMapArea* area);
  void AddAllAreas();
  void AddLayerAreas(int n);
  int GetAreaCount() const { return static_cast<int>(areas.size()); }
  int CountBorderedAreas() const;
  int AreaIntersection(int index, const TYRNDRect& rect, TYRNDRect* out) const;
  int AnyAreaOverlaps(const TYRNDRect& rect) const;
  // The area's rectangle within the tile rectangle, relative to the tile;
  // all zero when they do not meet, 0 when the area is not stored.
  int ClipRectForArea(TYRNMapArea* area, const TYRNDRect& tile, TYRNDRect* out) const;
  // Fills the layer's projection entry and the tile rectangle's corners in
  // the layer's coordinates.
  void PrepareLayer(TYRNMapVectorLayer* layer, TYRNGeoref* tileGeoref, const TYRNDRect& tile, double* corner1,
                    double* corner2);
  int NeedsTransform(const TYRNMapVectorLayer* layer) const;
  ProjInfo_t* GetSourceProjection(const TYRNMapVectorLayer* layer);
  ProjInfo_t* GetTargetProjection(const TYRNMapVectorLayer* layer);
  void Clear();

 private:
  struct ProjectionEntry;
  ProjectionEntry* FindEntry(const TYRNMapVectorLayer* layer) const;
  std::vector<TYRNMapArea*> areas;
  std::vector<TYRNDRect> rects;
  std::vector<ProjectionEntry*> projections;
};

// Sets the device clip from an area's polygons, a raster area of interest
// or a rectangle. Rectangles are in tile pixels, rows downwards.
class ZYQ_API TYRNOMXRendClip : public TYRNObject {
 public:
  TYRNOMXRendClip(TYRNObject* parent, const char* name);
  ~TYRNOMXRendClip() override;
  const char* GetClassName() const override { return "TYRNOMXRendClip"; }

  int ClipToArea(VDS_t* vds, TYRNMapVectorLayer* layer, TYRNGeoref* tileGeoref, const TYRNDRect* tile,
                 const TYRNDRect* device);
  int ClipToViewRect(VDS_t* vds, TYRNMapVectorLayer* layer, TYRNGeoref* tileGeoref, const TYRNDRect* tile);
  int ClipRect(VDS_t* vds, const TYRNDRect* rect, const TYRNDRect* tile);
  int ClipPolygonRect(VDS_t* vds, const TYRNDRect* rect, const TYRNDRect* tile);
  // Adds the area's clip rings (1 when it had any).
  int ClipAreaPolygons(VDS_t* vds, TYRNMapArea* area, TYRNGeoref* tileGeoref, const TYRNDRect* tile);
  // The area of interest as a bit mask at the device's size.
  int ClipBitmapMask(VDS_t* vds, TYRNTileLayer* aoi, const TYRNDRect* tile);

 private:
  std::vector<GDBVertex> buffer;
};

class ZYQ_API TYRNOMXDisplayRenderer : public TYRNOMXRenderer {
 public:
  TYRNOMXDisplayRenderer(TYRNObject* parent, const char* name);
  ~TYRNOMXDisplayRenderer() override;
  const char* GetClassName() const override { return "TYRNOMXDisplayRenderer"; }

  void RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) override;
  void RenderRegion(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue, const XOMTRect<int>* range,
                    const XOMRect* pixels, TYRNTileLayer* packed, PMHPreferPixmap* pixmap) override;
  void PrepareScale(TYRNMapArea* area) override;
  int DrawPointMarker(double x0, double y0, double x1, double y1, const TYRNPlacement* placement,
                      const TYRNDrawItem* item) override;
  void TransformVertices(TYRNGeoref* georef, TYRNVertexList* list, const TYRNPlacement* placement) override;
  int GetItemDeviceBox(const TYRNPlacement* placement, const TYRNDrawItem* item, double* first,
                       double* second) override;
  int DrawItemClipped(TYRNMapVectorLayer* layer, TYRNGeoref* georef, const TYRNDRect* rect,
                      const TYRNDRect* second) override;
  int DrawThroughClip(TYRNMapVectorLayer* layer, TYRNGeoref* georef, const TYRNDRect* rect,
                      const TYRNDRect* second) override;
  virtual double GetThinLineWidth() { return 0.0; }
  virtual void GetItemColor(XOMColor* out, const TYRNDrawItem* item);
  // active: the part of the buffer to draw (buffer pixels); buffer: where
  // the buffers lie in the view.
  virtual void DrawIntoBuffers(uint8_t* red, uint8_t* green, uint8_t* blue, const TYRNDRect* active,
                               const TYRNDRect* buffer);
  // 0 nothing to draw, 1 drawn as one line, 2 draw normally.
  int DrawThinShape(uint8_t* red, uint8_t* green, uint8_t* blue, const TYRNPlacement* placement,
                    const TYRNDrawItem* item);

  static TYRNObject* CreateOMXDisplayRenderer(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  VDS_t* ownDevice = nullptr;
};

class ZYQ_API TYRNOMXPrintRenderer : public TYRNOMXRenderer {
 public:
  TYRNOMXPrintRenderer(TYRNObject* parent, const char* name);
  ~TYRNOMXPrintRenderer() override;
  const char* GetClassName() const override { return "TYRNOMXPrintRenderer"; }

  void RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) override;
  void PrepareScale(TYRNMapArea* area) override;
  void TransformVertices(TYRNGeoref* georef, TYRNVertexList* list, const TYRNPlacement* placement) override;
  int DrawItemClipped(TYRNMapVectorLayer* layer, TYRNGeoref* georef, const TYRNDRect* rect,
                      const TYRNDRect* second) override;
  int DrawThroughClip(TYRNMapVectorLayer* layer, TYRNGeoref* georef, const TYRNDRect* rect,
                      const TYRNDRect* second) override;

  static TYRNObject* CreateOMXPrintRenderer(TYRNObject* parent, const char* name, PTNSubTree* tree);
};

ZYQ_API TYRNObject* CreateOMXDisplayRenderer(TYRNObject* parent, const char* name, PTNSubTree* tree);
ZYQ_API TYRNObject* CreateOMXPrintRenderer(TYRNObject* parent, const char* name, PTNSubTree* tree);

// The group renderer of a view layer by its print mode, named "Renderer"
// and linked "Displays" to the group; null when the class is unknown.
ZYQ_API TYRNRenderer* CreateVectorRenderer(LayerItemArray* group, TYRNTKVViewLayer* view);
// Connects the group's shown vector layers as port sets 0, 1, ... and sets
// the union of their areas' rectangles as the active area.
ZYQ_API void ConnectGroupLayers(LayerItemArray* group, TYRNTKVViewLayer* view, TYRNRenderer* renderer);
// Registers both classes and fills the view layer's vector hooks that are
// still empty.
ZYQ_API void TYRNInstallOMXRenderers();
