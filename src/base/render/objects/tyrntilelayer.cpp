// The tile layer's members: its tile grid and resizing, tiles and tile regions fetched through its owner, pixel and
// mask access, background and failed values, the modified rectangle and invalidation, tile events, and undo.

#include "base/render/objects/tyrntilelayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnmatrix.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilemanager.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "base/xom/rect.h"

// Keeps a raster as a grid of tiles that are made on demand. A lookup goes to the matrix first;
// AllocateTile gets a missing tile from the tile manager, and a tile that is not yet valid is
// gathered into a region whose event asks the layer's owner for the pixels. The column and row
// counts, the matrix and the georef's size describe the same grid, so Resize changes them
// together. Changes and invalidation mark the tiles present and then tell listeners by event. Undo
// states hold plain tile pointers, which are checked before they are used again.
const double TYRNTileLayer::BGValueUndefined = 1e300;

double TYRNTileLayer::GetBGValueUndefined() { return BGValueUndefined; }

namespace {

// The layer's undo state: the tiles it held, each with the serial it had,
// so that a tile freed since (the manager frees detached tiles) is never
// attached again.
struct TileSetState {
  // Not owned: destroying a state frees this list and leaves the tiles alone. A pointer may be
  // stale, so RestoreState asks the registry about it before reading the tile.
  std::vector<std::pair<TYRNTile*, uint64_t>> tiles;
};

// Grid extent along one axis: whole tiles, one more for a remainder.
int TilesAlong(double pixels, int tileSize) {
  int n = static_cast<int>(pixels / tileSize);
  const double rest = static_cast<double>(tileSize) * n - pixels;
  // Sizes are doubles, so a difference below 1e-9 counts as whole. With tiles of 256, 1000 pixels
  // give n = 3 and rest = -232, hence 4 tiles; 1024 pixels give rest = 0 and stay at 4.
  if (!(rest > -1e-9 && rest < 1e-9)) ++n;
  return n < 0 ? 0 : n;
}

// The rectangle of tile positions under a pixel rectangle.
XOMRect TilesUnder(const XOMRect& pixels, int tileXSize, int tileYSize) {
  const int c0 = pixels.x / tileXSize, r0 = pixels.y / tileYSize;
  // The last pixel, not the one after it, picks the last tile. With tiles of 256, x = 300 and
  // width = 300 end at pixel 599, so columns 1 and 2 are covered and the width is 2; x = 0 and
  // width = 256 give one column, which would be two without the -1.
  return XOMRect(c0, r0, (pixels.x + pixels.width - 1) / tileXSize - c0 + 1,
                 (pixels.y + pixels.height - 1) / tileYSize - r0 + 1);
}

// The tile that holds a pixel of the layer, fetched when needed; null
// outside the layer.
TYRNTile* TileAtPixel(TYRNTileLayer* layer, int x, int y) {
  // The bounds are tested first, so that a pixel outside never causes a tile to be made. The tile
  // comes back without an added lock and is meant for use at once.
  return layer->Contains(x, y) ? layer->GetTileRefPix(x, y, 0) : nullptr;
}

}  // namespace

TYRNTileManager* TYRNTileLayer::GetTileManagerRef() { return TYRNTileManager::GetDefaultManager(); }

TYRNTileLayer::TYRNTileLayer(TYRNObject* parent, const char* name, const TYRNGeoref* g, int type, int level,
                             int lockedIfModifiedFlag, int tw, int th)
    : TYRNUndo(parent, name) {
  mcRegisterTYRNClass("TYRNTileLayer", "TYRNUndo", nullptr);
  // Every layer needs the manager that owns its tiles.
  if (!TYRNTileManager::GetDefaultManager() && !TYRNMemoryManager::IsShutdownInProgress())
    TYRNTileManager::InitializeTileManager();
  // The manager can still be null here, because none is created during shutdown.
  if (TYRNTileManager* manager = GetTileManagerRef()) manager->AddTileLayer(this);
  georef = new TYRNGeoref(this, "Georef");
  dataType = type;
  priority = level;
  lockedIfModified = lockedIfModifiedFlag;
  // A tile of no pixels would leave the grid arithmetic dividing by zero.
  tileXSize = tw > 0 ? tw : 1;
  tileYSize = th > 0 ? th : 1;
  tileMemSize = TYRNSampleBufferSize(dataType, tileXSize, tileYSize);
  // AllocateTile refuses to make tiles while this is 0, so a layer of an unknown sample type
  // exists but stays empty.
  if (tileMemSize < 0) tileMemSize = 0;
  if (g) georef->SetXYSize(g->GetXSize(), g->GetYSize());
  Debug("Creating tile layer %s, size (%.2f, %.2f).\n", GetNameRef(), GetXSize(), GetYSize());
  if (g) SetGeoref(g);
  // Needs the georef's size and the tile size set above, and must come before the matrix, which is
  // made with these counts.
  ComputeGrid();
  // Tiles are looked up on every transfer: the whole grid is one array.
  matrix = new TYRNMatrix(this, "TYRNMatrix", columns, rows, true);
}

TYRNTileLayer::~TYRNTileLayer() {
  delete modifiedRect;
  // Done here and not left to the base class: after this body a virtual call no longer reaches
  // this class's DestroyState, which knows the real type of the saved states.
  CleanupUndoStack();
}

void TYRNTileLayer::DestroyRespond() {
  // Regions hold locks on tiles; they go first, the last one first.
  for (int i = GetChildCount() - 1; i >= 0; --i) {
    TYRNObject* child = GetChild(i);
    if (child && child->IsA("TYRNTileRegion")) child->DestroyNow();
  }
  if (TYRNTileManager* manager = GetTileManagerRef()) manager->RemoveTileLayer(this, 0);
  TYRNUndo::DestroyRespond();
}

// Sets the counts only. A caller that already has a matrix must resize it too, as Resize does,
// since AllocateTile checks positions against these counts.
void TYRNTileLayer::ComputeGrid() {
  columns = TilesAlong(GetXSize(), tileXSize);
  rows = TilesAlong(GetYSize(), tileYSize);
}

template <class F>
void TYRNTileLayer::ForEachTile(F&& fn) const {
  // A copy: fn may take tiles out of the grid.
  XOMBag* all = matrix->GetObjects();
  XOMIter it;
  for (XOMObject* o = it.Start(all); o; o = it.Next()) fn(static_cast<TYRNTile*>(o));
  // Frees the bag alone; the tiles in it live on.
  delete all;
}

// ---- geometry ----

void TYRNTileLayer::SetGeoref(const TYRNGeoref* other) {
  // Listeners hear of real changes only. The grid is not recomputed here; the constructor does
  // that after this call.
  if (!other || georef->IsEqual(other)) return;
  georef->SetFrom(other);
  SendEvent(new JGeorefChangedEvent(nullptr));
}

double TYRNTileLayer::GetXSize() const { return georef->GetXSize(); }
double TYRNTileLayer::GetYSize() const { return georef->GetYSize(); }

int TYRNTileLayer::GetNumTiles() const { return matrix->GetCount(); }

// Holds each tile in the grid, whether or not its valid flag is set. The container is a new one,
// which ForEachTile deletes after use.
XOMContainer* TYRNTileLayer::GetValidTiles() const { return matrix->GetObjects(); }

// The size may have a fraction: at a width of 10.5, pixel 10 is still inside, in line with the
// extra tile that TilesAlong adds for a remainder.
int TYRNTileLayer::Contains(int x, int y) const { return x >= 0 && x < GetXSize() && y >= 0 && y < GetYSize(); }

void TYRNTileLayer::ClipPoint(int* x, int* y) const {
  const int w = static_cast<int>(GetXSize()), h = static_cast<int>(GetYSize());
  // The lower limit is applied last, so an empty layer gives 0 and not -1. At a width of 100, 150
  // becomes 99 and -5 becomes 0. Either pointer may be null.
  if (x) *x = std::max(0, std::min(*x, w - 1));
  if (y) *y = std::max(0, std::min(*y, h - 1));
}

int TYRNTileLayer::GetMinUsedCol() const { return matrix->GetMinUsedCol(); }
int TYRNTileLayer::GetMinUsedRow() const { return matrix->GetMinUsedRow(); }
int TYRNTileLayer::GetMaxUsedCol() const { return matrix->GetMaxUsedCol(); }
int TYRNTileLayer::GetMaxUsedRow() const { return matrix->GetMaxUsedRow(); }

void TYRNTileLayer::Resize(int width, int height) {
  const double oldWidth = GetXSize(), oldHeight = GetYSize();
  if (width == oldWidth && height == oldHeight) return;
  // Saved states name tiles by their place in the old grid, so none may be restored after the size
  // changes.
  CleanupUndoStack();
  if (TYRNAffineTransform* affine = georef->GetAffineTransformRef())
    if (width > 0 && height > 0) affine->Scale(oldWidth / width, oldHeight / height);
  georef->SetXYSize(width, height);
  ComputeGrid();
  // The old tiles leave the grid and their layer; the manager frees them
  // in time.
  ForEachTile([this](TYRNTile* tile) {
    // Detaching also ends the write-back, which is due only for a tile still attached to its
    // layer.
    matrix->Put(tile->GetCol(), tile->GetRow(), nullptr);
    tile->layer = nullptr;
  });
  // Only after the slots are emptied, since the old tiles' columns and rows may lie outside the
  // new grid.
  matrix->Resize(columns, rows);
  SendEvent(new JResizeEvent(nullptr));
  SendEvent(new JGeorefChangedEvent(nullptr));
}

// ---- tiles ----

TYRNTile* TYRNTileLayer::AllocateTile(int column, int row) {
  TYRNTileManager* manager = GetTileManagerRef();
  // These are the grid's bounds for the lookups that make tiles: a position outside yields null
  // and no tile.
  if (!manager || column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
  // An unknown sample type or a tile too large to count has no buffer.
  if (tileMemSize <= 0) return nullptr;
  // Room is made before the new tile takes its memory, and a tenth of the limit at once, so that
  // the following allocations need not each discard something.
  if (TYRNMemoryManager::IsOverLimit(tileMemSize)) manager->DiscardOldMem(TYRNMemoryManager::GetTotalMemLimit() / 10);
  TYRNTile* tile = manager->GetNewTile(this, column, row);
  if (!tile) return nullptr;
  // A tile made after EnableUndo was called on the layer must follow the layer's setting as the
  // older ones do.
  tile->EnableUndo(IsUndoEnabled());
  matrix->Put(column, row, tile);
  manager->AddTile(tile, priority);
  // The new tile may be filled later, and with the flag still set Invalidate would return early
  // and leave it untouched.
  allTilesInvalid = 0;
  return tile;
}

// Empties the slot only; the tile is neither freed nor told that it has left.
void TYRNTileLayer::DeallocateTile(int column, int row) { matrix->Put(column, row, nullptr); }

// May return a tile that is not valid yet, as nothing is fetched here. The referenced mark is one
// of the flags by which the manager decides what may be freed.
TYRNTile* TYRNTileLayer::GetTileRef2(int column, int row) {
  TYRNTile* tile = static_cast<TYRNTile*>(matrix->Get(column, row));
  if (!tile) tile = AllocateTile(column, row);
  if (tile) tile->SetReferenced(1);
  return tile;
}

TYRNTile* TYRNTileLayer::GetTileRefPix2(int x, int y) {
  if (x < 0 || y < 0) return nullptr;
  return GetTileRef2(PixelToCol(x), LineToRow(y));
}

// Looks without making a tile, so null means that the slot is empty. Unlike IsTileAllocated, it
// marks the tile as referenced.
TYRNTile* TYRNTileLayer::GetAllocTileRef2(int column, int row) {
  TYRNTile* tile = static_cast<TYRNTile*>(matrix->Get(column, row));
  if (tile) tile->SetReferenced(1);
  return tile;
}

int TYRNTileLayer::IsTileAllocated(int column, int row) const { return matrix->Get(column, row) != nullptr; }

TYRNTile* TYRNTileLayer::GetTileRef(int column, int row, int lock) {
  TYRNTile* tile = GetTileRef2(column, row);
  if (!tile) return nullptr;
  if (!tile->IsValid()) {
    XOMRect one(column, row, 1, 1);
    // The region exists only to send the fetch for this one tile and is destroyed at once, so that
    // its lock does not stay behind. The tile can still be invalid afterwards if nobody supplied
    // data.
    GetTileRegion(&one, 1, nullptr, 0.0, 1.0)->DestroyNow();
  }
  // A caller that asks for the lock must release it with DecLockCount.
  if (lock) tile->IncLockCount();
  return tile;
}

TYRNTile* TYRNTileLayer::GetTileRefPix(int x, int y, int lock) {
  if (x < 0 || y < 0) return nullptr;
  return GetTileRef(PixelToCol(x), LineToRow(y), lock);
}

TYRNTileRegion* TYRNTileLayer::GetTileRegion(const XOMRect* tileRect, int fetch, const char* progressText,
                                             double progressStart, double progressEnd) {
  int c0 = 0, r0 = 0, c1 = columns - 1, r1 = rows - 1;
  if (tileRect) {
    // Positions outside the grid have no tiles.
    c0 = std::max(tileRect->x, 0);
    r0 = std::max(tileRect->y, 0);
    c1 = std::min(tileRect->x + tileRect->width - 1, columns - 1);
    r1 = std::min(tileRect->y + tileRect->height - 1, rows - 1);
  }
  // Both ends are inclusive. In a grid of 4 columns, x = 3 and width = 3 are cut to column 3
  // alone. A rectangle wholly outside gives an empty region, which counts as valid and sends no
  // event.
  const int nc = std::max(c1 - c0 + 1, 0), nr = std::max(r1 - r0 + 1, 0);
  TYRNTileRegion* region = new TYRNTileRegion(this, c0, r0, nc, nr);
  bool allValid = true;
  for (int r = r0; r < r0 + nr; ++r) {
    for (int c = c0; c < c0 + nc; ++c) {
      TYRNTile* tile = GetTileRef2(c, r);
      if (!tile) {
        // A position without a tile still leads to a request, although the region cannot hold it.
        allValid = false;
        continue;
      }
      // Added at once, because making the next tile may have the manager discard memory, and the
      // region's lock keeps this one from being freed.
      region->AddTile(tile);
      if (!tile->IsValid()) allValid = false;
      if (progressText && nr > 2 && nc > 2 && !allValid) {
        JTileRegionFetchProgressEvent* progress = new JTileRegionFetchProgressEvent(nullptr);
        // Tiles are counted row by row from 0: in a region of 4 columns and 3 rows, the third tile
        // of the second row is 1 * 4 + 2 = 6 of 11, and the last is 11 of 11.
        progress->SetAttributes(progressText, static_cast<double>(r - r0) * nc + (c - c0),
                                static_cast<double>(nc) * nr - 1, progressStart, progressEnd);
        GetTYRNProgressMonitor()->SendEvent(progress);
      }
    }
  }
  if (allValid) {
    Debug("++-- [ Return TileRegion Valid Tile ]");
    return region;
  }
  if (fetch) {
    Debug("Sending request on tile region %p for tilelayer %p.\n", static_cast<void*>(region),
          static_cast<void*>(this));
    JDataFetchEvent* event = new JDataFetchEvent(nullptr);
    event->region = region;
    SendEvent(event);
  } else {
    JDataRequestEvent* event = new JDataRequestEvent(nullptr);
    event->region = region;
    SendEvent(event);
  }
  // The caller owns the region and ends it with DestroyNow, as GetTileRef and CopyMask do; until
  // then its tiles stay locked.
  return region;
}

TYRNTileRegion* TYRNTileLayer::GetTileRegionPix(const XOMRect* pixels, int fetch) {
  if (!pixels) return GetTileRegion(nullptr, fetch, nullptr, 0.0, 1.0);
  const XOMRect tiles = TilesUnder(*pixels, tileXSize, tileYSize);
  return GetTileRegion(&tiles, fetch, nullptr, 0.0, 1.0);
}

int TYRNTileLayer::IsValid() const {
  // Only tiles present in the grid are asked, so a layer without tiles counts as valid.
  int valid = 1;
  ForEachTile([&](TYRNTile* tile) { valid &= tile->IsValid() != 0; });
  return valid;
}

double TYRNTileLayer::GetValue(int x, int y, int* validity) {
  TYRNTile* tile = TileAtPixel(this, x, y);
  if (!tile) {
    if (validity) *validity = 0;
    return GetNoDataValue();
  }
  // The remainder is the position within the tile: with tiles of 256, x = 300 is pixel 44 of
  // column 1.
  return tile->GetValue(x % tileXSize, y % tileYSize, validity);
}

void TYRNTileLayer::SetValue(int x, int y, double value) {
  // The tile is fetched before the write, so that its other pixels hold their data. A pixel
  // outside the layer is ignored.
  if (TYRNTile* tile = TileAtPixel(this, x, y)) tile->SetValue(x % tileXSize, y % tileYSize, value);
}

void TYRNTileLayer::SetMaskPixel(int x, int y) {
  if (TYRNTile* tile = TileAtPixel(this, x, y)) tile->GetMaskRef()->Set(x % tileXSize, y % tileYSize);
}

void TYRNTileLayer::ClearMaskPixel(int x, int y) {
  if (TYRNTile* tile = TileAtPixel(this, x, y)) tile->GetMaskRef()->Clear(x % tileXSize, y % tileYSize);
}

int TYRNTileLayer::IsMaskSetPixel(int x, int y) {
  TYRNTile* tile = TileAtPixel(this, x, y);
  return tile && tile->GetMaskRef()->IsSet(x % tileXSize, y % tileYSize) ? 1 : 0;
}

// ---- background, failed and initialize values ----

void TYRNTileLayer::SetTileBGValue2(TransparencyNoDataValueIF* value) {
  if (value == background) return;
  background = value;
  // Each tile keeps its own copy of the pointer, so the tiles already in the grid must be updated
  // too.
  ForEachTile([value](TYRNTile* tile) { tile->background = value; });
  SendEvent(new JMiscChangedEvent(nullptr));
}

// Without a background interface the answer is 1e300, which callers can compare with
// GetBGValueUndefined.
double TYRNTileLayer::GetNoDataValue() const { return background ? background->GetNoDataValue() : BGValueUndefined; }

int TYRNTileLayer::GetHonourBGValue() const { return background ? background->IsValidTransparent() : 0; }

void TYRNTileLayer::SetTileFailedValue(double value) {
  // NaN differs even from itself, so setting it sends the event each time.
  if (value == failedValue) return;
  failedValue = value;
  ForEachTile([value](TYRNTile* tile) { tile->failedValue = value; });
  SendEvent(new JMiscChangedEvent(nullptr));
}

void TYRNTileLayer::InitializeTile(int flag, unsigned char value) {
  // Tiles already filled keep their pixels until they are refilled, for example by Invalidate. The
  // value is a byte repeated through the buffer: 1 makes a 16-bit sample 257.
  initializeTile = flag;
  initializeValue = value;
}

// ---- modification and invalidation ----

void TYRNTileLayer::SetLockedIfModified(int flag) {
  lockedIfModified = flag;
  const int64_t excess = TYRNMemoryManager::GetTotalMemUsed() - TYRNMemoryManager::GetTotalMemLimit();
  TYRNTileManager* manager = GetTileManagerRef();
  if (excess <= 0 || !manager) return;
  const int64_t overQuota = manager->GetMemUsed() - manager->GetMemQuota();
  // Asks for no more than the tiles hold beyond their own quota: 50 MB over the total limit but 20
  // MB over the quota asks for 20 MB. If the manager is within its quota, nothing is discarded.
  const int64_t ask = std::min(excess, overQuota);
  if (ask > 0) manager->DiscardOldMem(ask);
}

// Gives an inclusive tile range cut to the grid, or false when none is left. With tiles of 256, x
// = 200 and width = 100 end at pixel 299 and give columns 0 to 1.
bool TYRNTileLayer::TileRangeOfPixels(const XOMRect& pixels, int* c0, int* r0, int* c1, int* r1) const {
  *c0 = std::max(pixels.x / tileXSize, 0);
  *r0 = std::max(pixels.y / tileYSize, 0);
  *c1 = std::min((pixels.x + pixels.width - 1) / tileXSize, columns - 1);
  *r1 = std::min((pixels.y + pixels.height - 1) / tileYSize, rows - 1);
  return *c0 <= *c1 && *r0 <= *r1;
}

void TYRNTileLayer::SetModified(int flag, const XOMRect* rect) {
  if (rect)
    Debug("TYRNTileLayer::SetModified() called.  TileLayer %p (%d, %d), (%d, %d).\n", static_cast<void*>(this), rect->x,
          rect->y, rect->width, rect->height);
  else
    Debug(
        "TYRNTileLayer::SetModified() called.  TileLayer %p No rect specified.  Setting entire layer to "
        "modified.\n",
        static_cast<void*>(this));
  int c0 = 0, r0 = 0, c1 = columns - 1, r1 = rows - 1;
  bool any = columns > 0 && rows > 0;
  if (rect) any = TileRangeOfPixels(*rect, &c0, &r0, &c1, &r1);
  if (any) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (TYRNTile* tile = static_cast<TYRNTile*>(matrix->Get(c, r))) {
          DebugOver(2, "TYRNTileLayer::SetModified() marking tile %p as modified.\n", static_cast<void*>(tile));
          tile->modified = flag;
        }
  }
  if (!flag) {
    // The modified area is one bounding rectangle and cannot have a hole, so clearing a part
    // leaves it as it is; only clearing the whole layer drops it. Clearing sends no event.
    if (!rect) {
      delete modifiedRect;
      modifiedRect = nullptr;
    }
    return;
  }
  if (any) {
    XOMRect aligned(c0 * tileXSize, r0 * tileYSize, (c1 - c0 + 1) * tileXSize, (r1 - r0 + 1) * tileYSize);
    if (!modifiedRect)
      modifiedRect = new XOMRect(aligned);
    else if (aligned.width != 0 && aligned.height != 0)
      modifiedRect->Grow(aligned);
  }
  JTileModifiedEvent* event = new JTileModifiedEvent(nullptr);
  // Listeners get the caller's own rectangle, not the one widened to whole tiles, and they get it
  // even if no tile was present to mark.
  event->rect = rect ? *rect : XOMRect(0, 0, static_cast<int>(GetXSize()), static_cast<int>(GetYSize()));
  SendEvent(event);
}

int TYRNTileLayer::IsIntersectModifiedTiles(const XOMRect* rect) const {
  if (!modifiedRect || !rect) return 0;
  // The stored rectangle encloses all changes so far, so an overlap can also fall on an unchanged
  // area between two of them.
  return modifiedRect->Overlaps(*rect) ? 1 : 0;
}

int TYRNTileLayer::IsIntersectModifiedTiles(int x, int y, int width, int height) const {
  XOMRect rect(x, y, width, height);
  return IsIntersectModifiedTiles(&rect);
}

void TYRNTileLayer::Invalidate(const XOMRect* tiles) {
  if (allTilesInvalid) return;
  auto invalidate = [this](TYRNTile* tile) {
    // Set directly, because SetValid would take the tile out of the grid; here it keeps its slot
    // and can be filled again.
    tile->valid = 0;
    tile->FillWithInitializeValue();
  };
  XOMRect area;
  if (tiles) {
    // Limited to the columns and rows in use, so a small set of tiles in a large grid is found
    // quickly.
    const int c0 = std::max(tiles->x, matrix->GetMinUsedCol());
    const int c1 = std::min(tiles->x + tiles->width - 1, matrix->GetMaxUsedCol());
    const int r0 = std::max(tiles->y, matrix->GetMinUsedRow());
    const int r1 = std::min(tiles->y + tiles->height - 1, matrix->GetMaxUsedRow());
    for (int c = c0; c <= c1; ++c) {
      if (matrix->IsColEmpty(c)) continue;
      for (int r = r0; r <= r1; ++r)
        if (TYRNTile* tile = static_cast<TYRNTile*>(matrix->Get(c, r))) invalidate(tile);
    }
    area = XOMRect(tiles->x * tileXSize, tiles->y * tileYSize, tiles->width * tileXSize, tiles->height * tileYSize);
    const int w = static_cast<int>(GetXSize()), h = static_cast<int>(GetYSize());
    // The last tile may reach past the layer: at a width of 1000 with tiles of 256, column 3
    // starts at 768 and its width is cut from 256 to 232.
    if (area.x + area.width > w) area.width = w - area.x;
    if (area.y + area.height > h) area.height = h - area.y;
  } else {
    ForEachTile(invalidate);
    area = XOMRect(0, 0, static_cast<int>(GetXSize()), static_cast<int>(GetYSize()));
    allTilesInvalid = 1;
  }
  Debug("Invalidating tile %s (%d,%d,%d,%d)\n", GetNameRef(), area.x, area.y, area.width, area.height);
  JTileInvalidatedEvent* event = new JTileInvalidatedEvent(nullptr);
  event->rect = area;
  SendEvent(event);
}

void TYRNTileLayer::InvalidatePix(const XOMRect* pixels) {
  if (!pixels) {
    Invalidate(nullptr);
    return;
  }
  const XOMRect tiles = TilesUnder(*pixels, tileXSize, tileYSize);
  Invalidate(&tiles);
}

// Drops the undo history and nothing else; no tile is written back here.
void TYRNTileLayer::Commit() { CleanupUndoStack(); }

void TYRNTileLayer::CopyMask(TYRNTileLayer* source, int x, int y, int width, int height, int dx, int dy) {
  if (!source) return;
  XOMRect window(x, y, width, height);
  // Fetches the source tiles and keeps them locked during the copy, since making tiles in this
  // layer may have the manager discard others.
  TYRNTileRegion* region = source->GetTileRegionPix(&window, 1);
  if (source->GetTileXSize() == tileXSize && source->GetTileYSize() == tileYSize) {
    Debug("Tiles are same size...using most efficient method to copy mask.\n");
    const XOMArray* tiles = region->GetTilesRef();
    XOMIter it;
    for (XOMObject* o = it.Start(tiles); o; o = it.Next()) {
      TYRNTile* from = static_cast<TYRNTile*>(o);
      if (TYRNTile* to = GetTileRef(from->GetCol(), from->GetRow(), 0)) to->GetMaskRef()->CopyMask(from->GetMaskRef());
    }
  } else {
    Debug("Tiles are different size...using inefficient approach to copy mask.");
    for (int i = 0; i < height; ++i)
      for (int n = 0; n < width; ++n) {
        // Clears as well as sets, so that marks left in the target from before do not survive.
        if (source->IsMaskSetPixel(x + n, y + i))
          SetMaskPixel(dx + n, dy + i);
        else
          ClearMaskPixel(dx + n, dy + i);
      }
  }
  region->DestroyNow();
}

void TYRNTileLayer::DebugValues(int x, int y, int width, int height) {
  if (!Contains(x, y) || !Contains(x + width - 1, y + height - 1)) return;
  Debug("\n\nValues for tile layer %p, area (%d, %d), (%d, %d).\n\n", static_cast<void*>(this), x, y, width, height);
  for (int n = 0; n < width; ++n) Debug("%d ", x + n);
  Debug("\n");
  for (int i = 0; i < height; ++i) {
    Debug("%d: ", y + i);
    for (int n = 0; n < width; ++n) Debug("%3.0f  ", GetValue(x + n, y + i, nullptr));
    Debug("\n");
  }
}

void TYRNTileLayer::Dump(FILE* file) const {
  TYRNUndo::Dump(file);
  std::fprintf(file, "(nTileXSize=%d,nTileYSize=%d)\n", tileXSize, tileYSize);
  georef->Dump(file);
  matrix->Dump(file);
}

// ---- events carrying tiles and regions ----

void TYRNTileLayer::DropQueuedEvents(int code, const void* payload) {
  if (!gpoDispatcher) return;
  const EvPriority queues[] = {EvUrgent, EvNormal, EvLow, EvLowest};
  for (EvPriority which : queues) {
    // Takes this layer's events of the given kind out of the queue, so each one must be either
    // deleted or queued again below.
    XOMContainer* found = gpoDispatcher->FetchMatchingEvents(which, code, this, nullptr, nullptr, nullptr);
    if (!found) continue;
    XOMIter it;
    for (XOMObject* o = it.Start(found); o; o = it.Next()) {
      XOMEvent* event = static_cast<XOMEvent*>(o);
      // The code decides which class the event is cast to. For another code this stays null, and
      // the event goes back into its queue unless the payload is null too.
      const void* carried = nullptr;
      if (code == JCommitTileEvent::Code) carried = static_cast<JCommitTileEvent*>(event)->tile;
      if (code == JDataRequestEvent::Code) carried = static_cast<JDataRequestEvent*>(event)->region;
      if (code == JDataFetchEvent::Code) carried = static_cast<JDataFetchEvent*>(event)->region;
      // The others go back in their order, behind what is queued now.
      if (carried == payload || !gpoDispatcher->QueueEvent(event)) delete event;
    }
    delete found;
  }
}

void TYRNTileLayer::SendCommit(TYRNTile* tile) {
  JCommitTileEvent* event = new JCommitTileEvent(nullptr);
  event->tile = tile;
  SendEvent(event);
  // The tile is about to go, and a commit still waiting in a queue would carry a pointer to freed
  // memory.
  DropQueuedEvents(JCommitTileEvent::Code, tile);
}

// ---- undo ----

void TYRNTileLayer::EnableUndo(int on) {
  // Both sides are reduced to true or false, so that 1 and another non-zero value count as the
  // same setting.
  if ((IsUndoEnabled() != 0) == (on != 0)) return;
  TYRNUndo::EnableUndo(on);
  ForEachTile([on](TYRNTile* tile) { tile->EnableUndo(on); });
  georef->EnableUndo(on);
}

void TYRNTileLayer::UndoMark() {
  Debug("TYRNTileLayer::UndoMark()\n");
  if (!IsUndoEnabled()) return;
  TYRNUndo::UndoMark();
  // The layer's own state only lists which tiles it had; each tile marks its own state.
  ForEachTile([](TYRNTile* tile) { tile->UndoMark(); });
}

void* TYRNTileLayer::SaveState() {
  Debug("TYRNTileLayer::SaveState()\n");
  TileSetState* state = new TileSetState;
  ForEachTile([state](TYRNTile* tile) { state->tiles.emplace_back(tile, tile->GetSerial()); });
  return state;
}

void* TYRNTileLayer::RestoreState(void* state, int, int keepCurrent) {
  Debug("TYRNTileLayer::RestoreState()\n");
  void* saved = nullptr;
  if (keepCurrent) {
    // Saved before the grid is emptied, since the list is read from the grid.
    saved = SaveState();
    Set(saved);
    ForEachTile([this](TYRNTile* tile) {
      matrix->Put(tile->GetCol(), tile->GetRow(), nullptr);
      tile->layer = nullptr;
    });
  }
  TileSetState* restored = static_cast<TileSetState*>(state);
  if (restored) {
    for (auto& [tile, serial] : restored->tiles) {
      // The manager may have freed a detached tile since the state was
      // saved; only the tile object that was saved comes back.
      if (!GetTYRNRegistry()->Verify(tile, "TYRNTile") || tile->GetSerial() != serial || tile->retired) continue;
      TYRNTile* occupant = static_cast<TYRNTile*>(matrix->Get(tile->GetCol(), tile->GetRow()));
      // Two tiles cannot share a slot: the one there now is detached before the saved tile takes
      // its place.
      if (occupant && occupant != tile) occupant->layer = nullptr;
      tile->layer = this;
      matrix->Put(tile->GetCol(), tile->GetRow(), tile);
      // A valid tile is back in the grid, so the next Invalidate must not return early.
      if (tile->IsValid()) allTilesInvalid = 0;
    }
  }
  // The state is used up here, whether or not its tiles could be put back; the caller must not
  // destroy it again.
  delete restored;
  // Any tile may differ from before, so the whole layer is marked and listeners are told.
  SetModified(1, nullptr);
  return saved;
}

// The cast is needed: deleting through the void pointer would not run the destructor that frees
// the list.
void TYRNTileLayer::DestroyState(void* state, int) { delete static_cast<TileSetState*>(state); }
