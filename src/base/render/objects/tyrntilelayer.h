// A tile layer: the tiled, georeferenced pixel buffer of one raster channel
// or of a derived raster.
//
// The pixel grid is cut into tiles of a fixed size; a tile is allocated
// (through the default tile manager, which owns the memory) when it is
// first used, and filled by the layer's owner, who answers JDataFetchEvent
// (registered immediate: the fill happens inside the request) or
// JDataRequestEvent (queued: the fill happens later) carrying the region
// of the wanted tiles. For every tile of the region that is not valid the
// owner stores the pixels, sets the mask (normally SetMaskByBGValue(0)) and
// calls SetValid(1). The owner writes a modified tile back when the tile
// sends JCommitTileEvent, and after a write calls the tile's
// SetModified(0, null).
//
// The layer keeps the rectangle of the tiles modified since the last
// commit, invalidates tiles so that they are refilled, and takes part in
// undo with the tiles it holds.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/render/objects/tyrnundo.h"
#include "base/xom/rect.h"

class TYRNGeoref;
class TYRNMatrix;
class TYRNTile;
class TYRNTileManager;
class TYRNTileRegion;
class TransparencyNoDataValueIF;
class XOMContainer;

class ZYQ_API TYRNTileLayer : public TYRNUndo {
 public:
  // The data type is one of the sample types of a tile; priority 0 to 4 is
  // the tile manager's queue (4 freed first).
  TYRNTileLayer(TYRNObject* parent, const char* name, const TYRNGeoref* georef, int dataType, int priority,
                int lockedIfModified, int tileXSize, int tileYSize);
  ~TYRNTileLayer() override;

  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNTileLayer"; }
  void DestroyRespond() override;
  void EnableUndo(int on) override;
  void UndoMark() override;
  void* SaveState() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void DestroyState(void* state, int isRedo) override;

  // The value of pixels without data when no background interface is set;
  // GetBGValueUndefined answers it outside the library.
  ZYQ_LOCAL static const double BGValueUndefined;
  static double GetBGValueUndefined();
  // The default tile manager, made when there is none yet.
  static TYRNTileManager* GetTileManagerRef();

  // ---- geometry ----
  TYRNGeoref* GetGeorefRef() const { return georef; }
  void SetGeoref(const TYRNGeoref* other);
  double GetXSize() const;
  double GetYSize() const;
  int GetTileXSize() const { return tileXSize; }
  int GetTileYSize() const { return tileYSize; }
  int64_t GetTileMemSize() const { return tileMemSize; }
  int GetDataType() const { return dataType; }
  int GetPriority() const { return priority; }
  int GetNumCols() const { return columns; }
  int GetNumRows() const { return rows; }
  TYRNMatrix* GetTileMatrixRef() const { return matrix; }
  int GetNumTiles() const;
  // A new container (the caller deletes it, not the tiles) of every
  // allocated tile, valid or not.
  XOMContainer* GetValidTiles() const;
  int PixelToCol(int x) const { return x / tileXSize; }
  int LineToRow(int y) const { return y / tileYSize; }
  int Contains(int x, int y) const;
  void ClipPoint(int* x, int* y) const;
  int GetMinUsedCol() const;
  int GetMinUsedRow() const;
  int GetMaxUsedCol() const;
  int GetMaxUsedRow() const;
  // Detaches every tile from the grid and takes the new size.
  void Resize(int width, int height);

  // ---- tiles ----
  // The tile, allocated when missing and, when not valid, requested from
  // the owner before the call returns; with lock set the caller holds one
  // lock on it and must release it. Null outside the grid or when no tile
  // can be made.
  TYRNTile* GetTileRef(int column, int row, int lock);
  TYRNTile* GetTileRefPix(int x, int y, int lock);
  // Allocated when missing, marked referenced, neither fetched nor locked.
  TYRNTile* GetTileRef2(int column, int row);
  TYRNTile* GetTileRefPix2(int x, int y);
  // Only a tile already allocated; allocates nothing.
  TYRNTile* GetAllocTileRef2(int column, int row);
  int IsTileAllocated(int column, int row) const;
  // The tiles of a rectangle of tile positions (null: the whole grid),
  // each locked while the region lives; the caller destroys the region.
  // When a tile is not valid the owner is asked for the whole region with
  // one event. The rectangle is clipped to the grid.
  TYRNTileRegion* GetTileRegion(const XOMRect* tiles, int fetch, const char* progressText, double progressStart,
                                double progressEnd);
  TYRNTileRegion* GetTileRegionPix(const XOMRect* pixels, int fetch);
  // 1 when every allocated tile is valid.
  int IsValid() const;
  // Pixel operations through the tile that holds the pixel (fetched when
  // needed). Outside the layer: no data, nothing stored.
  double GetValue(int x, int y, int* validity);
  void SetValue(int x, int y, double value);
  void SetMaskPixel(int x, int y);
  void ClearMaskPixel(int x, int y);
  int IsMaskSetPixel(int x, int y);

  // ---- background, failed and initialize values ----
  void SetTileBGValue2(TransparencyNoDataValueIF* background);
  TransparencyNoDataValueIF* GetTileBGValue2() const { return background; }
  double GetNoDataValue() const;
  int GetHonourBGValue() const;
  void SetTileFailedValue(double value);
  double GetTileFailedValue() const { return failedValue; }
  // For tiles allocated or invalidated later: fill every byte with value.
  void InitializeTile(int flag, unsigned char value);
  int GetInitializeTileFlag() const { return initializeTile; }
  unsigned char GetInitializeTileValue() const { return initializeValue; }

  // ---- modification and invalidation ----
  void SetLockedIfModified(int flag);
  int IsLockedIfModified() const { return lockedIfModified; }
  // rect in layer pixels; null: the whole layer.
  void SetModified(int flag, const XOMRect* rect);
  // The pixel rectangle of every tile modified since the last commit, or
  // null.
  const XOMRect* GetModifiedRect() const { return modifiedRect; }
  int IsIntersectModifiedTiles(const XOMRect* rect) const;
  int IsIntersectModifiedTiles(int x, int y, int width, int height) const;
  // tiles: a rectangle of tile positions; null invalidates everything.
  void Invalidate(const XOMRect* tiles);
  void InvalidatePix(const XOMRect* pixels);
  int IsAllTilesInvalid() const { return allTilesInvalid; }
  // Copies the source's mask bits of a pixel window to (dx, dy) here.
  void CopyMask(TYRNTileLayer* source, int x, int y, int width, int height, int dx, int dy);
  void DebugValues(int x, int y, int width, int height);

 private:
  friend class TYRNTile;
  friend class TYRNTileRegion;
  friend class TYRNRasterLayer;

  // Clears the undo stack; the raster layer calls it before writing the
  // tiles back.
  void Commit();
  TYRNTile* AllocateTile(int column, int row);
  void DeallocateTile(int column, int row);
  void ComputeGrid();
  // The tile range of a pixel rectangle, clipped to the grid; false when
  // it is empty.
  bool TileRangeOfPixels(const XOMRect& pixels, int* c0, int* r0, int* c1, int* r1) const;
  // Calls fn for every allocated tile of the grid.
  template <class F>
  void ForEachTile(F&& fn) const;
  // Queued copies of an event carrying a tile or region that is going away
  // are dropped: they would reach their receivers after it is gone.
  void DropQueuedEvents(int code, const void* payload);
  void SendCommit(TYRNTile* tile);

  TYRNGeoref* georef = nullptr;
  int tileXSize = 1;
  int tileYSize = 1;
  int dataType = 0;
  int64_t tileMemSize = 0;
  TransparencyNoDataValueIF* background = nullptr;
  double failedValue = 0;
  int rows = 0;
  int columns = 0;
  TYRNMatrix* matrix = nullptr;
  int initializeTile = 0;
  unsigned char initializeValue = 0;
  int lockedIfModified = 0;
  int allTilesInvalid = 1;
  XOMRect* modifiedRect = nullptr;
  int priority = 0;
};
