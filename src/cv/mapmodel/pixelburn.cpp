// The mask set's binding to a tile layer and its pixel reads and writes, and the map layer's recording, applying
// and replaying of burns for undo and redo.
#include "cv/mapmodel/pixelburn.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "base/low/nls.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "cv/mapmodel/deltas.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "gearkit/compat.h"

namespace {

const char kUnknownTypeText[] = "The type of layer for Set is not known.\n";
const char kNotUndoableKey[] = "@BurnNotUndoable:This edit is too large to be undone: its pixels cannot be restored.";

}  // namespace

// ================================================================ mask set

TYRNLayerMaskSet* TYRNLayerMaskSet::Bind(TYRNTileLayer* layer) {
  // Clearing first gives back the tile locks of an earlier binding, so a set can be bound again at
  // will. A null layer leaves the set unbound, and reads then give 0.0.
  Clear();
  if (!layer) return this;
  tileLayer = layer;
  tilesAcross = layer->GetNumCols();
  tilesDown = layer->GetNumRows();
  tileCount = tilesAcross > 0 && tilesDown > 0 ? tilesAcross * tilesDown : 0;
  // At least one slot is allocated because calloc of zero elements may return null, which the test
  // below would take for lack of memory.
  const size_t slots = tileCount > 0 ? static_cast<size_t>(tileCount) : 1;
  tiles = static_cast<TYRNTile**>(std::calloc(slots, sizeof *tiles));
  dataPointers = static_cast<unsigned char**>(std::calloc(slots, sizeof *dataPointers));
  masks = static_cast<TYRNMask**>(std::calloc(slots, sizeof *masks));
  if (!tiles || !dataPointers || !masks) tileCount = 0;
  cachedColumn = cachedRow = -1;
  currentData = nullptr;
  currentMask = nullptr;
  pixelWidth = static_cast<int>(layer->GetXSize());
  pixelHeight = static_cast<int>(layer->GetYSize());
  tileWidth = layer->GetTileXSize();
  tileHeight = layer->GetTileYSize();
  dataType = layer->GetDataType();
  // A negative size marks an unknown type. Type 10 is known but gets 0 bytes per pixel, so only
  // the sign of bytesPerPixel says whether samples can be read and written.
  const int64_t sample = TYRNSampleBufferSize(dataType, 1, 1);
  bytesPerPixel = sample < 0 ? -1 : dataType == 10 ? 0 : static_cast<int>(sample);
  // Said once here: repeating it for every pixel of a burn would bury the
  // user in boxes.
  if (bytesPerPixel < 0) PopupMessage(kUnknownTypeText, nullptr);
  // The layer may be destroyed while the set is bound. The callback then runs Unbind, so that no
  // tile of the dead layer is touched later.
  layer->AddCallback(WObjectDestroyEvent::Code, TileLayerDestroyedCB, EvImmediate, nullptr, this);
  return this;
}

void TYRNLayerMaskSet::TileLayerDestroyedCB(XOMEvent* event) {
  static_cast<TYRNLayerMaskSet*>(event->GetUserData())->Unbind();
}

void TYRNLayerMaskSet::Unbind() {
  // The locks go back first, since this needs both the tile pointers and tileCount, which are
  // reset below. A second call finds no layer and a count of zero and changes nothing.
  if (tileLayer) {
    tileLayer->RemoveCallback(WObjectDestroyEvent::Code, TileLayerDestroyedCB, EvImmediate, nullptr, this);
    for (int i = 0; i < tileCount; ++i)
      if (tiles[i] && tiles[i]->GetLockCount() > 0) tiles[i]->DecLockCount();
  }
  // A later bind must not find tiles of this layer.
  if (tiles)
    for (int i = 0; i < tileCount; ++i) tiles[i] = nullptr, dataPointers[i] = nullptr, masks[i] = nullptr;
  tileCount = 0;
  tileLayer = nullptr;
  cachedColumn = cachedRow = -1;
  currentData = nullptr;
  currentMask = nullptr;
}

void TYRNLayerMaskSet::Clear() {
  // Unbind reads the tile array to give back the locks, so it has to run before the arrays are
  // freed.
  Unbind();
  std::free(tiles);
  std::free(dataPointers);
  std::free(masks);
  tiles = nullptr;
  dataPointers = nullptr;
  masks = nullptr;
}

bool TYRNLayerMaskSet::Fetch(int x, int y) {
  // Negative coordinates must be refused before the division: -1 / 64 is 0 in C++ and would pass
  // for a pixel of the first tile.
  if (!tileLayer || x < 0 || y < 0 || x >= pixelWidth || y >= pixelHeight || tileWidth <= 0 || tileHeight <= 0)
    return false;
  const int column = x / tileWidth, row = y / tileHeight;
  // Neighbouring pixels mostly fall in the tile of the previous call. A tile that could not be had
  // is remembered too, so it is not asked for again until another tile has been current.
  if (column == cachedColumn && row == cachedRow) return currentData != nullptr;
  if (column >= tilesAcross || row >= tilesDown) return false;
  cachedColumn = column;
  cachedRow = row;
  // Tiles are numbered row by row. With 64 by 64 tiles, four across, pixel (130, 70) lies in
  // column 2, row 1, which is index 1 * 4 + 2 = 6.
  const int index = row * tilesAcross + column;
  if (!dataPointers[index]) {
    TYRNTile* tile = tileLayer->GetTileRef(column, row, 1);
    if (tile) {
      tiles[index] = tile;
      dataPointers[index] = tile->GetDataRef();
      masks[index] = tile->GetMaskRef();
    }
  }
  currentData = dataPointers[index];
  currentMask = masks[index];
  return currentData != nullptr;
}

double TYRNLayerMaskSet::Get(int x, int y) {
  if (bytesPerPixel < 0 || !Fetch(x, y)) return 0.0;
  // The sample's position inside its tile, widened to 64 bits before multiplying. In a 64 by 64
  // tile, pixel (130, 70) gives 64 * 6 + 2 = 386.
  const int64_t p = int64_t{tileWidth} * (y % tileHeight) + x % tileWidth;
  const double value = TYRNFetchSample(currentData, dataType, p);
  return dataType == 10 ? (value != 0.0 ? 1.0 : 0.0) : value;
}

void TYRNLayerMaskSet::Set(int x, int y, double value) {
  if (!Fetch(x, y)) return;
  const int64_t p = int64_t{tileWidth} * (y % tileHeight) + x % tileWidth;
  // Clamped to the type's range: storing the low bits would turn 256 into
  // 0 and -1 into 255, a different value than the one painted.
  if (bytesPerPixel >= 0) TYRNStoreSample(currentData, dataType, p, value);
  if (currentMask) currentMask->Set(static_cast<unsigned>(p));
}

// ================================================================ burns

void TYRNMapLayer::RecordBurn(const XOMRect* rect, TYRNLayerMaskSet** sets, int count) {
  if (!rect || !sets || count <= 0 || rect->width <= 0 || rect->height <= 0) return;
  // The size is checked before UndoMark, so a refused burn adds nothing to the undo record.
  if (!DeltaBurn::IsRecordable(count, rect->width, rect->height)) {
    // The edit goes ahead without a record; the user must know that undo
    // will not bring these pixels back.
    PopupMessage(NLSLookup(kNotUndoableKey), nullptr);
    return;
  }
  UndoMark();
  auto delta = std::make_unique<DeltaBurn>(*rect, count);
  for (int k = 0; k < count; ++k) {
    // One buffer per channel, filled row by row. For a rectangle 3 wide at (10, 5), pixel (11, 6)
    // lands at 1 + 1 * 3 = 4, the index ApplyBurn reads. A null set still fills its buffer, with
    // 0.0.
    double* out = delta->GetBuffer(k);
    if (!out) return;
    TYRNLayerMaskSet* set = sets[k];
    for (int y = rect->y; y < rect->y + rect->height; ++y)
      for (int x = rect->x; x < rect->x + rect->width; ++x) *out++ = set ? set->Get(x, y) : 0.0;
  }
  AddDelta(RASTER_DELTA_BURN, delta.release());
}

void TYRNMapLayer::ApplyBurn(DeltaBurn* delta, TYRNLayerMaskSet** sets) {
  if (!delta || !sets) return;
  const XOMRect rect = delta->GetRect();
  const int count = delta->GetChannelCount();
  // The present pixels are recorded before they are overwritten, which is what makes undo and redo
  // the same operation. If a pixel holds 7 and the delta 3, the new record keeps 7 and the pixel
  // becomes 3; applying that record brings 7 back.
  RecordBurn(&rect, sets, count);
  for (int k = 0; k < count; ++k) {
    const double* in = delta->GetBuffer(k);
    TYRNLayerMaskSet* set = sets[k];
    if (!in || !set) continue;
    for (int j = 0; j < rect.height; ++j)
      for (int i = 0; i < rect.width; ++i) set->Set(rect.x + i, rect.y + j, in[i + int64_t{j} * rect.width]);
  }
  // Announced once per channel after all pixels are written, with the whole rectangle, rather than
  // for each pixel.
  for (int k = 0; k < count; ++k)
    if (sets[k] && sets[k]->GetTileLayer() && rect.width > 0 && rect.height > 0)
      sets[k]->GetTileLayer()->SetModified(1, &rect);
}

void TYRNMapLayer::ReplayBurns(const LayerUndoState& step, TYRNTileLayer* const* channels, int count) {
  // Newest first, because burns of one step can overlap. A pixel painted 1, 2, 3 left records of 1
  // and then 2; writing 2 and then 1 ends at the value before the step, while the other order
  // would end at 2.
  for (int i = step.sequence.count - 1; i >= 0; --i) {
    DeltaEntry* entry = step.sequence.entries[i];
    if (entry->kind != RASTER_DELTA_BURN || !entry->delta) continue;
    auto* burn = static_cast<DeltaBurn*>(entry->delta);
    const int n = burn->GetChannelCount();
    // A channel the burn wrote is no longer shown: its values have no place.
    if (n <= 0 || n > count) continue;
    // The sets live for one burn only; their destructors give the tile locks back before the next
    // burn is replayed.
    std::unique_ptr<TYRNLayerMaskSet[]> sets(new TYRNLayerMaskSet[n]);
    std::vector<TYRNLayerMaskSet*> bound(n);
    for (int k = 0; k < n; ++k) bound[k] = sets[k].Bind(channels[k]);
    ApplyBurn(burn, bound.data());
  }
}

void TYRNMapLayer::ReplaySourceBurns(const LayerUndoState& step) {
  std::vector<TYRNTileLayer*> channels;
  // A burn knows its channels by position alone, so they are gathered in port order. The walk
  // stops at the first port without tiles: skipping it would shift later channels into the wrong
  // place.
  for (const char* const* name = GetSourcePortNames(); name && *name; ++name) {
    TYRNMapLayerPort* port = FindPort(*name);
    auto* raster = port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
    TYRNTileLayer* tiles = raster ? raster->GetTileLayerRef() : nullptr;
    if (!tiles) break;
    channels.push_back(tiles);
  }
  ReplayBurns(step, channels.data(), static_cast<int>(channels.size()));
}

void TYRNReplayBitmapBurns(TYRNMapBitmapLayer* layer, TYRNBitmapLayer* bitmap, void* state) {
  // A bitmap has a single tile layer, passed on as a channel list of length one. Burns of more
  // channels are therefore passed over by ReplayBurns.
  TYRNTileLayer* tiles = bitmap ? bitmap->GetTileLayerRef() : nullptr;
  if (layer && tiles && state) layer->ReplayBurns(*static_cast<const LayerUndoState*>(state), &tiles, 1);
}
