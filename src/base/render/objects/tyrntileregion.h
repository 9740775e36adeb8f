// Access to the pixels of tile layers over rectangles larger than one tile.
//
// A tile region is the set of tiles that cover a rectangle of tile
// positions, each held locked while the region lives; the tile layer hands
// it to its owner with a data request. The tile iterator walks a window of
// one tile; the tile-layer iterator walks a pixel window of a whole layer,
// tile after tile, holding one tile locked at a time. The amalgamater
// copies the tiles of three 8-bit layers (red, green, blue) over a
// rectangle of tiles into three contiguous buffers and back.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/render/objects/tyrnobject.h"

class TYRNTile;
class TYRNTileLayer;
class XOMBag;
class XOMRect;

class ZYQ_API TYRNTileRegion : public TYRNObject {
 public:
  // Releases the tiles' locks; the tiles stay.
  ~TYRNTileRegion() override;
  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNTileRegion"; }

  TYRNTileLayer* GetTileLayerRef() const { return layer; }
  int GetStartCol() const { return startCol; }
  int GetStartRow() const { return startRow; }
  int GetNumCols() const { return numCols; }
  int GetNumRows() const { return numRows; }
  // Row by row, as the layer visited them.
  const XOMArray* GetTilesRef() const { return &tiles; }
  // The region's pixel origin and its extent clipped to the layer.
  double GetXOff() const;
  double GetYOff() const;
  double GetXSize() const;
  double GetYSize() const;
  // A new rectangle (the caller deletes it).
  XOMRect* GetRegionRect() const;
  // Clamps into start .. start + size (the end is one past the last pixel).
  void ClipPoint(int* x, int* y) const;
  // 1 when every tile is valid, also for an empty region.
  int IsValid() const;
  void SetMaskByBGValue(int keep);
  void UndoMark();
  // The region's samples in one buffer (the caller frees it): lines of the
  // clipped width, whole tiles in height; bit data as a packed bit buffer of
  // the clipped window. Each pointer, when given, receives a window edge.
  void* RepackTileData(int* x0, int* y0, int* x1, int* y1) const;
  // Null with the answers set when every mask is all set or all clear;
  // otherwise a packed bit buffer (the caller frees it) of the clipped
  // window's mask.
  unsigned char* RepackTileMask(int* allSet, int* allClear) const;

 private:
  friend class TYRNTileLayer;
  TYRNTileRegion(TYRNTileLayer* layer, int startCol, int startRow, int numCols, int numRows);
  void AddTile(TYRNTile* tile);
  void Window(int* x0, int* y0, int* x1, int* y1) const;

  TYRNTileLayer* layer;
  XOMArray tiles;
  int startCol;
  int startRow;
  int numCols;
  int numRows;
};

// Walks the pixels of a window of one tile, line after line.
class ZYQ_API TYRNTileIter : public TYRNObject {
 public:
  // A negative width or height reaches the tile's edge.
  TYRNTileIter(TYRNTile* tile, int x, int y, int width, int height);
  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNTileIter"; }

  void Start(TYRNTile* tile, int x, int y, int width, int height);
  // The sample at the position, whatever the mask says.
  double Current() const;
  // The value at the position (no data where the mask is clear, unless the
  // background calls the stored sample transparent), then advances.
  double GetValue();
  // Marks the pixel as holding data, stores the value and advances; 0 when
  // that was the window's last pixel. The tile is not marked modified.
  int SetValue(double value);
  int HasMoreValues() const { return pixelsLeft > 0; }
  int GetX() const { return x + width - pixelsLeft; }
  int GetY() const { return y + height - linesLeft; }
  int GetXSize() const { return width; }
  int GetYSize() const { return height; }
  TYRNTile* GetTileRef() const { return tile; }

 private:
  void Advance();

  TYRNTile* tile = nullptr;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int pixelsLeft = 0;
  int linesLeft = 0;
  int64_t index = 0;
  int64_t skip = 0;
  unsigned char* data = nullptr;
  double (*fetch)(const unsigned char* data, int64_t index) = nullptr;
  void (*store)(unsigned char* data, int64_t index, double value) = nullptr;
};

// Walks a pixel window of a tile layer band by band, each band tile by
// tile. All tiles of the window are requested at once before the first
// value.
class ZYQ_API TYRNTileLayerIter : public TYRNObject {
 public:
  TYRNTileLayerIter(TYRNTileLayer* layer, int x, int y, int width, int height);
  // Releases the current tile when the walk has not finished.
  ~TYRNTileLayerIter() override;
  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNTileLayerIter"; }

  void Start(TYRNTileLayer* layer, int x, int y, int width, int height);
  double GetValue();
  // 0 after the window's last pixel. Tiles are not marked modified.
  int SetValue(double value);
  double Current() const;
  int HasMoreValues() const { return pixelsLeft > 0; }
  TYRNTileLayer* GetTileLayerRef() const { return layer; }
  TYRNTile* GetTileRef() const { return tile; }
  int GetCol() const { return column; }
  int GetRow() const { return row; }
  int GetX() const;
  int GetY() const;
  int GetXSize() const { return width; }
  int GetYSize() const { return height; }

 private:
  void NextTile();
  void Release();
  // Starts the tile iterator on the current tile; finishes when there is
  // none.
  void Enter(int xOffset, int yOffset);

  TYRNTileLayer* layer = nullptr;
  TYRNTileIter* iter = nullptr;
  TYRNTile* tile = nullptr;
  int xOffset = 0;
  int yOffset = 0;
  int pixelsLeft = 0;
  int linesLeft = 0;
  int column = 0;
  int row = 0;
  int startCol = 0;
  int startRow = 0;
  int endCol = 0;
  int endRow = 0;
  int width = 0;
  int height = 0;
};

class ZYQ_API TYRNTileAmalgamater : public TYRNObject {
 public:
  // The owner's amalgamater, made as its child when it has none (without
  // an owner, a new one without parent).
  static TYRNTileAmalgamater* GetInstance(TYRNObject* owner);
  ~TYRNTileAmalgamater() override;
  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNTileAmalgamater"; }

  // The bounding range of the positions (all of them, or only those where
  // a tile is not valid); 1 when a region was formed. The layers hold
  // 8-bit samples and share one tile size.
  int CreateMinimalRegion(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue, int firstRow, int lastRow,
                          int firstCol, int lastCol, int onlyInvalid);
  // A new bag (the caller's) of every tile visited, each locked once per
  // visit: the caller releases the locks. Null without a region or buffers.
  XOMBag* MergeTilesIntoBuffers(int onlyInvalid);
  // Neither locks nor marks the tiles.
  void SplitBuffersIntoTiles(int onlyInvalid);

  int GetTotalNumTiles() const { return cachedCount; }
  int GetTotalNumTiles(int* columns, int* rows) const;
  int GetNumTilesPerCol() const { return hasRegion ? lastCol - firstCol + 1 : -1; }
  int GetNumTilesPerRow() const { return hasRegion ? lastRow - firstRow + 1 : -1; }
  int GetStartCol() const { return hasRegion ? firstCol : -1; }
  int GetEndCol() const { return hasRegion ? lastCol : -1; }
  int GetStartRow() const { return hasRegion ? firstRow : -1; }
  int GetEndRow() const { return hasRegion ? lastRow : -1; }
  int GetTileXSize() const;
  int GetTileYSize() const;
  int GetColTileSize() const { return GetTileXSize() * GetNumTilesPerCol(); }
  int GetRowTileSize() const { return GetTileYSize() * GetNumTilesPerRow(); }
  int GetTileXOffset() const { return firstCol * GetTileXSize(); }
  int GetTileYOffset() const { return firstRow * GetTileYSize(); }
  int64_t GetTotalTileSize() const { return int64_t{GetTileXSize()} * GetTileYSize() * cachedCount; }
  unsigned char* GetRedDataRef() const { return buffers[0]; }
  unsigned char* GetGreenDataRef() const { return buffers[1]; }
  unsigned char* GetBlueDataRef() const { return buffers[2]; }

 private:
  explicit TYRNTileAmalgamater(TYRNObject* owner);
  void CopyTile(TYRNTile* tile, unsigned char* buffer, int regionCol, int regionRow, bool intoTile) const;

  int cachedCount = -1;
  unsigned char* buffers[3] = {nullptr, nullptr, nullptr};
  int hasRegion = 0;
  int firstCol = 0;
  int firstRow = 0;
  int lastCol = 0;
  int lastRow = 0;
  TYRNTileLayer* layers[3] = {nullptr, nullptr, nullptr};
};
