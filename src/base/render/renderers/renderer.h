// The base of every renderer: turns the layers set on its render ports into
// a view layer's three 8-bit output tile layers, tile by tile.
//
// Renderers of one view layer form a chain through their render links;
// each draws over the output of the ones before it, and one that covers a
// tile completely (DoI_CoverYOU) spares the one before it that tile. The
// base owns the ports, the active area, the bag of output tiles touched
// by the current render (each held with one extra lock), the optional
// render cache, the callbacks that turn changes of its inputs into
// renderer-modified events (736), the tile loops for screen and printer,
// and the packing of rendered tiles into a display pixmap. Subclasses draw
// one tile (RenderImage) and give the byte-render factory.
//
// The order of the virtual operations is part of the interface: the main
// program derives its own renderers from it.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/objects/tyrnobject.h"
#include "base/render/renderers/rendercache.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"

class TYRNByteRendererFactory;
class TYRNRenderPort;
class TYRNTile;
class TYRNTileLayer;
class TYRNTileRegion;
struct PMHPreferPixmap;

// Display-fidelity flags that the main program's drawing settings answer.
class ZYQ_API WysiwygIF {
 public:
  virtual int GetFlags() = 0;
  virtual ~WysiwygIF();
};

class ZYQ_API TYRNRenderer : public TYRNObject {
 public:
  TYRNRenderer(TYRNObject* parent, const char* name);
  ~TYRNRenderer() override;
  const char* GetClassName() const override { return "TYRNRenderer"; }
  void DestroyRespond() override;

 protected:
  friend class TYRNRenderPort;
  // Called by a port before its slot changes: moves the input callbacks
  // from the old object to the new one.
  virtual void PortUpdated(TYRNRenderPort* port, int index, TYRNObject* oldObject, TYRNObject* newObject);
  // The input tile regions of a render over a range of tiles (x, y first
  // column and row, width and height counts), destroyed after the render;
  // the base asks for none.
  virtual XOMArray* PrefetchRenderingTiles(XOMRect* tiles);

 public:
  // The screen path: renders the tiles of the rectangle that are not
  // valid yet (all of them when cached), hands on to the render link and
  // marks the touched tiles valid. packed and pixmap may be null.
  virtual void RenderImageLayer(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue, const XOMRect* pixels,
                                TYRNTileLayer* packed, PMHPreferPixmap* pixmap);
  // The printer path: draws every tile of the rectangle, without cache,
  // link, packing or validation (the view layer validates after printing).
  virtual void RenderPrinterImageLayer(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue,
                                       const XOMRect* pixels, TYRNTileLayer* packed, PMHPreferPixmap* pixmap);
  // Draws the part (relative to the tile's corner) of one output tile.
  virtual void RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) = 0;
  // range: first column, first row, last column, last row, inclusive.
  virtual void RenderRegion(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue, const XOMTRect<int>* range,
                            const XOMRect* pixels, TYRNTileLayer* packed, PMHPreferPixmap* pixmap);
  virtual int UsesTranslucency();
  // 1 when this renderer draws every pixel of the part of the tile, so
  // that the renderer before it need not.
  virtual int DoI_CoverYOU(int col, int row, const XOMRect* part);
  virtual void OptimizeInputs();
  virtual TYRNByteRendererFactory* GetFactory() = 0;
  virtual void SetWysiwyg(WysiwygIF* settings);

  // ---- ports ----
  int GetPortCount() const { return ports.GetMaxIndex(); }
  TYRNRenderPort* GetPortInfoRef(int index) const;
  // Compared without regard to case; the last of several such.
  TYRNRenderPort* GetPortInfoRef(const char* name) const;
  int TestRenderPorts() const;

  // ---- chain and area ----
  void SetRenderLink(TYRNRenderer* link);
  TYRNRenderer* GetRenderLink() const { return renderLink; }
  // A copy is kept; null only clears the mark.
  void SetActiveArea(const XOMRect* area);
  const XOMRect* GetActiveArea() const { return &activeArea; }
  int IsActiveAreaSet() const { return activeAreaSet; }
  int IsAreaInvalidated() const { return areaInvalidated; }
  XOMBag* GetTilesToValidateBag() const { return tilesToValidate; }

  // ---- cache (nothing, or 0, when uncached) ----
  void SetupCache(RCTCacheType type);
  int GetCacheType() const;
  int IsCached() const { return cache != nullptr; }
  int IsCacheValid(const XOMRect* pixels) const;
  TYRNRenderCache* GetCacheRef() const { return cache; }
  // The first cached copy of the tile along the render links after this.
  int IsCacheAvailable(int row, int col) const;

  // ---- invalidation ----
  void InvalidateCache(const XOMRect* pixels, int dropTiles);
  void InvalidateCacheRegion1(const XOMRect* pixels, int dropTiles);
  void InvalidateCacheRegion2(const XOMRect* pixels, int dropTiles);

  static void RectInvalidateCB(XOMEvent* event);
  static void CompleteInvalidateCB(XOMEvent* event);
  static void RendererModifiedCB(XOMEvent* event);

 protected:
  // Subclass constructors create their ports as children and store them
  // in order.
  void SetPort(TYRNRenderPort* port, int index);

  void SetCacheTileValidity(int valid, int row, int col);
  void SetCacheTileValidity(int valid, int firstRow, int firstCol, int lastRow, int lastCol);
  int IsCacheTileAllocated(int row, int col) const;
  int IsTileCached(int row, int col) const;
  void InitializeCache(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue);
  void RetrieveCache(int firstRow, int firstCol, int lastRow, int lastCol);
  void RetrieveCache(TYRNTile* red, TYRNTile* green, TYRNTile* blue, int row, int col);
  void UpdateCache(int firstRow, int firstCol, int lastRow, int lastCol);
  void UpdateCache(TYRNTile* red, TYRNTile* green, TYRNTile* blue, int row, int col, int outputValid);

  void _InvalidateCache(const XOMRect* pixels, int dropTiles);
  void _InvalidateCacheRegion1(const XOMRect* pixels, int dropTiles);
  void _InvalidateCacheRegion2(const XOMRect* pixels, int dropTiles);

  void PackTilesWithinPackedLayer(TYRNTile* red, TYRNTile* green, TYRNTile* blue, TYRNTileLayer* packed,
                                  PMHPreferPixmap* pixmap);
  // Paints a one-pixel frame of pure red along the tile's borders.
  void UpdateForTileGridMode(TYRNTile* red, TYRNTile* green, TYRNTile* blue);

  // 1 when the parent is a view layer made for printing.
  int IsParentPrinting() const;

 private:
  void InvalidateOutputOfParent(const XOMRect* pixels);
  void SendModified(const XOMRect& rect);
  void AddTouchedTiles(TYRNTileLayer* const* layers, int col, int row, TYRNTile** tiles);

  // Mutable for the array's counting, which packs nothing.
  mutable XOMArray ports;
  XOMRect activeArea;
  int activeAreaSet = 0;
  int areaInvalidated = 1;
  TYRNRenderer* renderLink = nullptr;
  XOMBag* tilesToValidate = nullptr;
  TYRNRenderCache* cache = nullptr;
};

// A new buffer (malloc; the caller frees it) of the rectangle's 8-bit
// pixels (pixel coordinates of the region's tile layer), row by row;
// pixels outside the region's tiles are 0. Null for a null argument or an
// empty rectangle.
ZYQ_API unsigned char* TilesToUChar(TYRNTileRegion* region, const XOMRect* pixels);
