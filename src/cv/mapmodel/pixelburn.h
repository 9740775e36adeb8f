// Pixel burn: raster editing tools overwrite channel pixels in place. Before
// they do, the map layer that shows the channels records the old values of
// the rectangle in its undo step; undo and redo write them back, recording
// what they overwrite, so a step can be replayed either way.
//
// A mask set is the pixel accessor of both sides: bound to one tile layer,
// it fetches the tile a pixel falls in once, keeps it locked until it is
// unbound, and reads and writes single pixels as doubles whatever the
// channel's sample type. Values written are clamped to the type's range.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

class TYRNBitmapLayer;
class TYRNMapBitmapLayer;
class TYRNMask;
class TYRNTile;
class TYRNTileLayer;
class XOMEvent;

class ZYQ_API TYRNLayerMaskSet {
 public:
  TYRNLayerMaskSet() = default;
  ~TYRNLayerMaskSet() { Clear(); }
  TYRNLayerMaskSet(const TYRNLayerMaskSet&) = delete;
  TYRNLayerMaskSet& operator=(const TYRNLayerMaskSet&) = delete;

  TYRNLayerMaskSet* Bind(TYRNTileLayer* tiles);
  // Gives back the tile locks and forgets the tile layer; also run when the
  // tile layer goes away first.
  void Unbind();
  // Unbind, then free the per-tile arrays.
  void Clear();

  // Unbound, outside the layer or of an unknown type: 0.0, nothing stored.
  // A write sets the pixel's mask bit whatever the value.
  double Get(int x, int y);
  void Set(int x, int y, double value);

  TYRNTileLayer* GetTileLayer() const { return tileLayer; }
  int GetTileCount() const { return tileCount; }
  int GetDataType() const { return dataType; }
  int GetPixelWidth() const { return pixelWidth; }
  int GetPixelHeight() const { return pixelHeight; }
  // 1 when the type is one the set reads and writes.
  int IsKnownType() const { return bytesPerPixel >= 0; }

 private:
  static void TileLayerDestroyedCB(XOMEvent* event);
  // Makes the pixel's tile current; false when there is none.
  bool Fetch(int x, int y);

  TYRNTileLayer* tileLayer = nullptr;
  int tileWidth = 0;
  int tileHeight = 0;
  int cachedColumn = -1;
  int cachedRow = -1;
  int pixelWidth = 0;
  int pixelHeight = 0;
  unsigned char* currentData = nullptr;
  TYRNMask* currentMask = nullptr;
  int dataType = 0;
  TYRNMask** masks = nullptr;
  unsigned char** dataPointers = nullptr;
  TYRNTile** tiles = nullptr;
  int tilesAcross = 0;
  int tilesDown = 0;
  int tileCount = 0;
  int bytesPerPixel = -1;
};

// The bitmap layer's replay of the burns of an undo step (a map layer's
// step), through the bitmap's tiles.
ZYQ_API void TYRNReplayBitmapBurns(TYRNMapBitmapLayer* layer, TYRNBitmapLayer* bitmap, void* state);
