// The view layer through which a viewer window, an overview or a print job
// draws one map. The rendering library's view layer owns the output raster
// and the drawing; this one builds the chain of renderers from the map's
// drawing queue, warps every raster source into the view's georeferencing
// on the way, decides after each map change whether the chain must be
// built again, and turns renderer and map-object changes into refreshes.
#pragma once

#include <cstdio>

#include "base/render/renderers/viewlayer.h"
#include "platform/export/zyqapi.h"

class LayerItemArray;
class TYRNGeoref;
class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNRasterLayer;
class TYRNTileLayer;
class TYRNTKVViewLayer;
struct TYRNMapLayerHooks;
class XOMArray;
class XOMEvent;
class XOMRect;
struct PMHPreferPixmap;
struct VDS_t;

// What the view layer asks of the display machinery built later: the
// vector group renderers, the overlay renderers' bindings and the default
// colour table of a pseudo-colour layer. A null entry leaves that step out.
struct TYRNTKVViewLayerHooks {
  // The renderer that draws a group of vector layers (null: none), and
  // connecting the group's shown layers to it.
  TYRNRenderer* (*createVectorRenderer)(LayerItemArray* group, TYRNTKVViewLayer* view);
  void (*connectGroupLayers)(LayerItemArray* group, TYRNTKVViewLayer* view, TYRNRenderer* renderer);
  // Binds a highlight renderer (raster or vector selection) to the view.
  void (*bindHighlightRenderer)(TYRNRenderer* renderer, TYRNTKVViewLayer* view);
  // Fills the graph-object renderer from the map's graph objects.
  void (*fillGraphObjectRenderer)(TYRNRenderer* renderer, TYRNMap* map);
  // Makes the default colour table of a pseudo-colour layer.
  void (*createDefaultPCT)(TYRNMapLayer* layer);
};
ZYQ_API void TYRNSetTKVViewLayerHooks(const TYRNTKVViewLayerHooks* seams);
// The hooks in force (all null when none were given).
ZYQ_API const TYRNTKVViewLayerHooks* TYRNGetTKVViewLayerHooks();

class ZYQ_API TYRNTKVViewLayer : public TYRNViewLayer {
 public:
  TYRNTKVViewLayer(TYRNMap* map, TYRNMapArea* area, PMHPreferPixmap* pixmap, TYRNObject* view, double xSize,
                   double ySize, int tileSize, unsigned char red, unsigned char green, unsigned char blue,
                   int printMode);
  ~TYRNTKVViewLayer() override;

  const char* GetClassName() const override { return "TYRNTKVViewLayer"; }
  void DestroyRespond() override;
  void CreateRenderingChain() override;
  void AddMapCallbacks() override;
  void RemoveMapCallbacks() override;
  // The base dump, then the area's name when the view shows one area.
  virtual void DumpArea(FILE* file) const;

  void ResetRenderingChain();
  // The event that caused a map change (null: unknown): rebuild, refresh
  // the graph objects or keep the chain.
  int AnalyzeEvent(const XOMEvent* event);
  // A partial refresh of rect, or (null) a full one.
  void RefreshRect(const XOMRect* rect);
  // Every renderer of the chain with a "VDS" port draws on surface.
  void SetVDS(VDS_t* surface);

  // ---- raster warping, for the map layers' renderer wiring ----
  // rect: x, y, width, height in view pixels.
  void ComputeActiveArea(TYRNMapArea* area, double* rect, TYRNMapLayer* layer);
  void ComputeRasterRect(TYRNMapArea* area, XOMRect* rect, TYRNMapLayer* layer);
  TYRNGeoref* CreateWarpGeoref(TYRNMapArea* area, XOMRect* rect, TYRNMapLayer* layer);
  TYRNTileLayer* CreateWarper(TYRNRenderer* renderer, TYRNRasterLayer* source, TYRNObject* process, TYRNGeoref* georef,
                              const XOMRect* rect, TYRNMapLayer* layer);

  // ---- the drawing queue ----
  // The queue the chain was built from (an array of groups), or null. A
  // print job installs its own prepared queue, which it keeps owning; a
  // queue the view layer made itself is its own to free.
  XOMArray* GetRenderingQueue() const { return queue; }
  void SetRenderingQueue(XOMArray* groups);
  int GetOverlays() const { return overlays; }
  void SetOverlays(int on) { overlays = on; }
  // Clears the shown flag of every item an opaque raster above it covers.
  void HideCoveredLayers(XOMArray* groups);
  // 1 when top hides other completely on the paper.
  static int IsCoveredBy(TYRNMapLayer* top, TYRNMapLayer* other);
  int QueueUnchanged();

  TYRNMap* GetTKVMap() const;
  TYRNMapArea* GetMapArea() const;

  // Fills the map layers' seams that belong to the view layer: the view's
  // georeferencing, the warped layers and the warper's background.
  static void FillMapLayerHooks(TYRNMapLayerHooks* seams);

  static void MapChangedCB(XOMEvent* event);
  static void MapObjectChangedCB(XOMEvent* event);
  static void RefreshCB(XOMEvent* event);

 private:
  void BuildChain(XOMArray* groups);
  void Append(TYRNRenderer* renderer);
  void AddLayerRenderer(TYRNMapLayer* layer);
  void AddVectorGroupRenderer(TYRNMapLayer* layer, LayerItemArray* group);
  void AddHighlightRasterRenderer();
  void AddHighlightRenderer();
  void AddGraphObjectRenderer();
  void SetupPCT(TYRNMapLayer* layer, TYRNRenderer* renderer);
  void SetupRGBLUTs(TYRNMapLayer* layer, TYRNRenderer* renderer);
  void RefreshGraphObjects();
  int HasGraphObjects() const;
  int IsOverview() const;
  void DropMapEvents();
  void DropQueuedMapChanges();
  // Frees the queue when the view layer made it, and forgets it.
  void ReleaseQueue();

  XOMArray* queue = nullptr;
  int ownsQueue = 0;
  double paperRect[4] = {0, 0, 0, 0};
  int overlays = 1;
  TYRNRenderer* listened = nullptr;
};
