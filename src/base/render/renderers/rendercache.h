// The render cache: a copy of a renderer's three 8-bit output channels in
// three tile layers of its own, so that a renderer drawing over others can
// restore the picture under it (RCT_CACHE_BEFORE) or its own last result
// (RCT_CACHE_AFTER) without rendering the layers beneath again.
//
// Tile positions are (row, column) here and (column, row) in tile-layer
// calls. A position is allocated when all three cache layers hold a tile
// there and cached when all three tiles are valid; making a cache tile
// invalid takes it out of its layer. Every cache tile handed out holds a
// lock of at least 1 until it is reset.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/objects/tyrnobject.h"
#include "base/xom/rect.h"

class TYRNTile;
class TYRNTileLayer;

enum RCTCacheType { RCT_CACHE_BEFORE = 0, RCT_CACHE_AFTER = 1 };

class ZYQ_API TYRNRenderCache : public TYRNObject {
 public:
  TYRNRenderCache(TYRNObject* parent, const char* name, RCTCacheType type);
  const char* GetClassName() const override { return "TYRNRenderCache"; }
  void DestroyRespond() override;

  RCTCacheType GetCacheType() const { return cacheType; }
  // Makes the cache layers on the first call (8-bit, 127-pixel tiles) and
  // follows the output layers' size on later ones. Nothing when a layer
  // is null.
  void InitializeCache(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue);

  int IsTileAllocated(int row, int col) const;
  int IsTileCached(int row, int col) const;
  int IsCacheValid(const XOMRect* pixels) const;

  void SetTileValidity(TYRNTileLayer* cacheLayer, int valid, int row, int col);
  void SetTileValidity(int valid, int row, int col);
  // Inclusive ranges.
  void SetTileValidity(int valid, int firstRow, int firstCol, int lastRow, int lastCol);
  void SetTileValidity(TYRNTileLayer* cacheLayer, int valid, const XOMRect* pixels);
  void SetTileValidity(int valid, const XOMRect* pixels);

  // Each sets its region(s) to the rectangle clipped to the cache extent
  // (null: the whole extent) and invalidates it: dropTiles removes the
  // cache tiles, 0 only marks their pixels invalid.
  void InvalidateCache(const XOMRect* pixels, int dropTiles);
  void InvalidateCacheRegion1(const XOMRect* pixels, int dropTiles);
  void InvalidateCacheRegion2(const XOMRect* pixels, int dropTiles);

  // Copies output tiles into the cache; inclusive ranges of positions.
  void UpdateCache(int firstRow, int firstCol, int lastRow, int lastCol);
  void UpdateCache(TYRNTile* red, TYRNTile* green, TYRNTile* blue, int row, int col, int outputValid);
  // Copies the cache into output tiles.
  void RetrieveCache(int firstRow, int firstCol, int lastRow, int lastCol);
  void RetrieveCache(TYRNTile* red, TYRNTile* green, TYRNTile* blue, int row, int col);

  const XOMRect* GetRegion1() const { return region1; }
  const XOMRect* GetRegion2() const { return region2; }
  TYRNTileLayer* GetCacheLayer(int colour) const { return colour >= 0 && colour < 3 ? cache[colour] : nullptr; }

 private:
  void ResetTileStatus(TYRNTile* tile);
  void ResetTileStatus(int row, int col);
  void ResetTileStatus(const XOMRect* pixels);
  XOMRect ValidateRect(const XOMRect* pixels) const;
  int IsTileIntersectWithRegion(int row, int col, const XOMRect* region) const;
  TYRNTile* GetTileCache(TYRNTileLayer* cacheLayer, int row, int col, int outputValid);
  static void OutputCacheTileDestroyCB(XOMEvent* event);

  // The tile range of a pixel rectangle on the red cache layer, limited
  // to the used part of its grid; false without a cache layer.
  bool TileRange(const XOMRect& pixels, int* r0, int* c0, int* r1, int* c1) const;
  bool HasLayers() const { return cache[0] && cache[1] && cache[2]; }
  // 1 when the tile is one this cache handed out and still holds.
  bool OwnsTile(const TYRNTile* tile) const;
  void InvalidateRegion(XOMRect** region, const XOMRect* pixels, int dropTiles);
  void DropRect(const XOMRect* rect, int dropTiles);

  RCTCacheType cacheType;
  TYRNTileLayer* cache[3] = {nullptr, nullptr, nullptr};
  TYRNTileLayer* source[3] = {nullptr, nullptr, nullptr};
  XOMRect* region1 = nullptr;
  XOMRect* region2 = nullptr;
};
