// Writing one value into every marked pixel of a tile layer: the mask of a
// raster edit marks the pixels, the writer holds the tiles it touched until
// it goes, so that each tile is fetched and locked once per edit. A writer
// goes before its layer.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class TYRNTile;
class TYRNTileLayer;

class ZYQ_API RasterTileWriter {
 public:
  explicit RasterTileWriter(TYRNTileLayer* layer);
  ~RasterTileWriter();
  RasterTileWriter(const RasterTileWriter&) = delete;
  RasterTileWriter& operator=(const RasterTileWriter&) = delete;

  TYRNTileLayer* GetLayer() const { return layer; }
  // The tile at the position, fetched (and made) with a lock on first use;
  // null outside the layer.
  TYRNTile* Tile(int column, int row);
  int GetFetchCount() const { return fetches; }

 private:
  TYRNTileLayer* layer;
  std::map<std::pair<int, int>, TYRNTile*> held;
  int fetches = 0;
};

class ZYQ_API RasterEditMask {
 public:
  // The rectangle in the layer's pixels; every bit starts clear.
  explicit RasterEditMask(const XOMRect& rect);

  void Clear();
  // Column and row within the rectangle.
  void Set(int column, int row);
  int IsSet(int column, int row) const;
  const XOMRect& GetRect() const { return rect; }

  // Writes value into every marked pixel by the layer's data type and
  // marks it valid. A data type it does not know writes nothing and says
  // so once. 1 written, 0 not.
  int Apply(RasterTileWriter* writer, double value);

 private:
  XOMRect rect;
  std::vector<uint8_t> bits;
};
