// The render cache's members: its three cache layers, whether positions are allocated, cached or valid, invalidating
// and dropping tiles, and copying whole output tiles into the cache and back.

#include "base/render/renderers/rendercache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"

namespace {

const char* const kCacheNames[3] = {"RedCache", "GreenCache", "BlueCache"};
// Cache layers keep the view layers' tile size, so that whole tiles copy.
const int kCacheTileSize = 127;

// Whole tiles are copied, so only tiles of one byte size and of 8-bit
// samples are: a cached renderer over other tiling keeps no copy.
// A tile that was never valid stays in its layer when it is marked
// invalid; a cache tile that is reset or dropped must leave in any case.
void TakeOutOfLayer(TYRNTile* tile) {
  if (!tile->IsValid()) tile->SetValid(1);
  tile->SetValid(0);
}

bool SameTiles(const TYRNTile* a, const TYRNTile* b) {
  return a->GetMemSize() == b->GetMemSize() && a->GetDataType() == 1 && b->GetDataType() == 1;
}

}  // namespace

TYRNRenderCache::TYRNRenderCache(TYRNObject* parent, const char* name, RCTCacheType type)
    : TYRNObject(parent, name), cacheType(type) {
  mcRegisterTYRNClass("TYRNRenderCache", "TYRNObject", nullptr);
}

void TYRNRenderCache::DestroyRespond() {
  delete region1;
  delete region2;
  region1 = region2 = nullptr;
  for (int i = 0; i < 3; ++i) cache[i] = source[i] = nullptr;
  TYRNObject::DestroyRespond();
}

void TYRNRenderCache::InitializeCache(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue) {
  if (!red || !green || !blue) return;
  TYRNTileLayer* const outputs[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    // The outputs of each request: a print draws every tile into layers of
    // its own, gone once the tile is drawn.
    source[i] = outputs[i];
    if (cache[i]) continue;
    cache[i] =
        new TYRNTileLayer(this, kCacheNames[i], outputs[i]->GetGeorefRef(), 1, 0, 0, kCacheTileSize, kCacheTileSize);
  }
  const double x = source[0]->GetXSize(), y = source[0]->GetYSize();
  if (std::fabs(x - cache[0]->GetXSize()) < 1e-9 && std::fabs(y - cache[0]->GetYSize()) < 1e-9) return;
  for (TYRNTileLayer* layer : cache) layer->Resize(static_cast<int>(x), static_cast<int>(y));
}

int TYRNRenderCache::IsTileAllocated(int row, int col) const {
  if (!HasLayers()) return 0;
  for (TYRNTileLayer* layer : cache)
    if (!layer->GetAllocTileRef2(col, row)) return 0;
  return 1;
}

int TYRNRenderCache::IsTileCached(int row, int col) const {
  int cached = HasLayers();
  for (int i = 0; cached && i < 3; ++i) {
    TYRNTile* tile = cache[i]->GetAllocTileRef2(col, row);
    cached = tile && tile->IsValid();
  }
  DebugOver(2, "TYRNRenderCache::IsTileCached(%d, %d) = %s", row, col, cached ? "True" : "False");
  return cached;
}

bool TYRNRenderCache::TileRange(const XOMRect& pixels, int* r0, int* c0, int* r1, int* c1) const {
  if (!cache[0]) return false;
  const int tw = cache[0]->GetTileXSize(), th = cache[0]->GetTileYSize();
  *r0 = std::max(pixels.y / th, cache[0]->GetMinUsedRow());
  *c0 = std::max(pixels.x / tw, cache[0]->GetMinUsedCol());
  *r1 = std::max(*r0, std::min((pixels.y + pixels.height - 1) / th, cache[0]->GetMaxUsedRow()));
  *c1 = std::max(*c0, std::min((pixels.x + pixels.width - 1) / tw, cache[0]->GetMaxUsedCol()));
  return true;
}

int TYRNRenderCache::IsCacheValid(const XOMRect* pixels) const {
  if (!pixels || !HasLayers()) return 0;
  bool allInvalid = true;
  for (TYRNTileLayer* layer : cache) allInvalid = allInvalid && layer->GetNumTiles() > 0 && layer->IsAllTilesInvalid();
  if (allInvalid) return 0;
  if (!region1 && !region2) return 1;
  int r0, c0, r1, c1;
  TileRange(*pixels, &r0, &c0, &r1, &c1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      if (!IsTileCached(r, c)) return 0;
  return 1;
}

void TYRNRenderCache::SetTileValidity(TYRNTileLayer* cacheLayer, int valid, int row, int col) {
  if (!cacheLayer) return;
  DebugOver(2, "SetTileValidity(%d, %d) = %s", row, col, valid ? "True" : "False");
  TYRNTile* tile = cacheLayer->GetAllocTileRef2(col, row);
  if (!tile) return;
  if (valid)
    tile->SetValid(1);
  else
    TakeOutOfLayer(tile);
}

void TYRNRenderCache::SetTileValidity(int valid, int row, int col) {
  for (TYRNTileLayer* layer : cache) SetTileValidity(layer, valid, row, col);
}

void TYRNRenderCache::SetTileValidity(int valid, int firstRow, int firstCol, int lastRow, int lastCol) {
  for (int r = firstRow; r <= lastRow; ++r)
    for (int c = firstCol; c <= lastCol; ++c) SetTileValidity(valid, r, c);
}

void TYRNRenderCache::SetTileValidity(TYRNTileLayer* cacheLayer, int valid, const XOMRect* pixels) {
  int r0, c0, r1, c1;
  if (!cacheLayer || !pixels || !TileRange(*pixels, &r0, &c0, &r1, &c1)) return;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) SetTileValidity(cacheLayer, valid, r, c);
}

void TYRNRenderCache::SetTileValidity(int valid, const XOMRect* pixels) {
  if (!pixels) return;
  for (TYRNTileLayer* layer : cache) SetTileValidity(layer, valid, pixels);
}

void TYRNRenderCache::ResetTileStatus(TYRNTile* tile) {
  if (!tile) return;
  if (tile->GetLockCount() > 0) tile->DecLockCount();
  TakeOutOfLayer(tile);
}

void TYRNRenderCache::ResetTileStatus(int row, int col) {
  for (TYRNTileLayer* layer : cache)
    if (layer) ResetTileStatus(layer->GetAllocTileRef2(col, row));
}

void TYRNRenderCache::ResetTileStatus(const XOMRect* pixels) {
  int r0, c0, r1, c1;
  if (!pixels || !TileRange(*pixels, &r0, &c0, &r1, &c1)) return;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) ResetTileStatus(r, c);
}

XOMRect TYRNRenderCache::ValidateRect(const XOMRect* pixels) const {
  XOMRect result(0, 0, 0, 0);
  if (!cache[0]) return result;
  const XOMRect extent(0, 0, static_cast<int>(cache[0]->GetGeorefRef()->GetXSize()),
                       static_cast<int>(cache[0]->GetGeorefRef()->GetYSize()));
  if (!pixels) return extent;
  const XOMRect clipped = pixels->RectIntersect(extent);
  if (clipped.width != 0 && clipped.height != 0) result = clipped;
  return result;
}

// An empty rectangle invalidates nothing: the tile range of a rectangle
// always holds one position, which an empty one does not cover.
void TYRNRenderCache::DropRect(const XOMRect* rect, int dropTiles) {
  if (!rect || rect->width < 1 || rect->height < 1) return;
  if (dropTiles) {
    // Dropped tiles give their lock back, as every reset does: a dropped
    // tile that kept it would stay in memory for good.
    ResetTileStatus(rect);
    return;
  }
  for (TYRNTileLayer* layer : cache)
    if (layer) layer->InvalidatePix(rect);
}

void TYRNRenderCache::InvalidateRegion(XOMRect** region, const XOMRect* pixels, int dropTiles) {
  delete *region;
  *region = new XOMRect(ValidateRect(pixels));
  DropRect(*region, dropTiles);
}

void TYRNRenderCache::InvalidateCache(const XOMRect* pixels, int dropTiles) {
  delete region2;
  region2 = nullptr;
  InvalidateRegion(&region1, pixels, dropTiles);
  region2 = new XOMRect(*region1);
}

void TYRNRenderCache::InvalidateCacheRegion1(const XOMRect* pixels, int dropTiles) {
  InvalidateRegion(&region1, pixels, dropTiles);
}

void TYRNRenderCache::InvalidateCacheRegion2(const XOMRect* pixels, int dropTiles) {
  InvalidateRegion(&region2, pixels, dropTiles);
}

int TYRNRenderCache::IsTileIntersectWithRegion(int row, int col, const XOMRect* region) const {
  if (!region || !source[0]) return 0;
  const int tw = source[0]->GetTileXSize(), th = source[0]->GetTileYSize();
  return region->Overlaps(XOMRect(col * tw, row * th, tw, th));
}

TYRNTile* TYRNRenderCache::GetTileCache(TYRNTileLayer* cacheLayer, int row, int col, int outputValid) {
  TYRNTile* tile = cacheLayer->GetTileRef2(col, row);
  if (!tile) return nullptr;
  if (!outputValid && tile->GetDataRef())
    std::memset(tile->GetDataRef(), source[0]->GetInitializeTileValue(), static_cast<size_t>(tile->GetMemSize()));
  if (tile->GetLockCount() == 0) tile->IncLockCount();
  return tile;
}

void TYRNRenderCache::UpdateCache(TYRNTile* red, TYRNTile* green, TYRNTile* blue, int row, int col, int outputValid) {
  const int allocated = IsTileAllocated(row, col);
  if (!red || !green || !blue || !HasLayers() || (outputValid && allocated)) return;
  if (!allocated && !IsTileIntersectWithRegion(row, col, region1) && !IsTileIntersectWithRegion(row, col, region2))
    return;
  TYRNTile* const outputs[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    // The fill only shows where no copy follows: a whole-tile copy
    // overwrites it.
    const bool copies = cache[i]->GetTileMemSize() == outputs[i]->GetMemSize();
    TYRNTile* copy = GetTileCache(cache[i], row, col, outputValid || copies);
    if (!copy || !SameTiles(copy, outputs[i]) || !copy->GetDataRef() || !outputs[i]->GetDataRef()) continue;
    // The same registration twice is kept once.
    outputs[i]->AddCallback(WObjectDestroyEvent::Code, OutputCacheTileDestroyCB, EvImmediate, this, copy);
    std::memcpy(copy->GetDataRef(), outputs[i]->GetDataRef(), static_cast<size_t>(copy->GetMemSize()));
  }
  DebugOver(2, "%%%%%%TYRNRenderCache::UpdateCache(Row=%d, Col=%d)", row, col);
}

void TYRNRenderCache::RetrieveCache(TYRNTile* red, TYRNTile* green, TYRNTile* blue, int row, int col) {
  if (!red || !green || !blue || !HasLayers()) return;
  TYRNTile* copies[3];
  for (int i = 0; i < 3; ++i)
    if (!(copies[i] = cache[i]->GetAllocTileRef2(col, row))) return;
  TYRNTile* const outputs[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    if (!SameTiles(copies[i], outputs[i]) || !copies[i]->GetDataRef() || !outputs[i]->GetDataRef()) continue;
    std::memcpy(outputs[i]->GetDataRef(), copies[i]->GetDataRef(), static_cast<size_t>(copies[i]->GetMemSize()));
  }
  DebugOver(2, "%%%%%%TYRNRenderCache::RetrieveCache(Row=%d, Col=%d)", row, col);
}

namespace {

// The three output tiles of a position, each held with one more lock for
// the guard's life.
struct LockedOutputs {
  TYRNTile* tiles[3] = {nullptr, nullptr, nullptr};
  LockedOutputs(TYRNTileLayer* const* layers, int row, int col) {
    for (int i = 0; i < 3; ++i)
      if ((tiles[i] = layers[i]->GetTileRef2(col, row))) tiles[i]->IncLockCount();
  }
  ~LockedOutputs() {
    for (TYRNTile* tile : tiles)
      if (tile) tile->DecLockCount();
  }
  LockedOutputs(const LockedOutputs&) = delete;
  LockedOutputs& operator=(const LockedOutputs&) = delete;
  bool AllValid() const {
    return tiles[0] && tiles[1] && tiles[2] && tiles[0]->IsValid() && tiles[1]->IsValid() && tiles[2]->IsValid();
  }
};

}  // namespace

void TYRNRenderCache::UpdateCache(int firstRow, int firstCol, int lastRow, int lastCol) {
  if (!source[0] || !source[1] || !source[2]) return;
  for (int r = firstRow; r <= lastRow; ++r)
    for (int c = firstCol; c <= lastCol; ++c) {
      LockedOutputs out(source, r, c);
      UpdateCache(out.tiles[0], out.tiles[1], out.tiles[2], r, c, out.AllValid());
    }
}

void TYRNRenderCache::RetrieveCache(int firstRow, int firstCol, int lastRow, int lastCol) {
  if (!source[0] || !source[1] || !source[2]) return;
  for (int r = firstRow; r <= lastRow; ++r)
    for (int c = firstCol; c <= lastCol; ++c) {
      LockedOutputs out(source, r, c);
      RetrieveCache(out.tiles[0], out.tiles[1], out.tiles[2], r, c);
    }
}

bool TYRNRenderCache::OwnsTile(const TYRNTile* tile) const {
  for (TYRNTileLayer* layer : cache)
    if (layer && tile->GetTileLayerRef() == layer && layer->GetAllocTileRef2(tile->GetCol(), tile->GetRow()) == tile)
      return true;
  return false;
}

void TYRNRenderCache::OutputCacheTileDestroyCB(XOMEvent* event) {
  auto* copy = static_cast<TYRNTile*>(event->GetUserData());
  XOMEvObject* output = event->GetSource();
  auto* self = static_cast<TYRNRenderCache*>(event->GetTarget());
  if (!copy || !output || !self) return;
  output->RemoveCallback(WObjectDestroyEvent::Code, OutputCacheTileDestroyCB, EvAny, self, copy);
  // A copy reset earlier may since serve another layer: only a tile the
  // cache still holds is reset.
  if (self->OwnsTile(copy)) self->ResetTileStatus(copy);
}
