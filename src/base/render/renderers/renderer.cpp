// The renderer base's members: ports, chain and active area, the render cache calls, invalidation and modified
// events, the screen and printer tile loops, and the packing of rendered tiles into a display pixmap.

#include "base/render/renderers/renderer.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/omxrst/pixmap.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/viewlayer.h"

#include <algorithm>

// Draws a chain of renderers, tile by tile, into three 8-bit output layers and keeps the chain's
// caches in step with changed inputs. RenderImageLayer locks the tiles it touches, has
// RenderRegion restore cached pixels and draw each tile, and then hands the request to the linked
// renderer, which draws on top. The tiles are marked valid only after that. In the other
// direction, an input that changes triggers a modified event, whose handler invalidates this
// renderer's cache and passes the event down the same link. The flag areaInvalidated joins the two
// paths: it mutes repeated events once the whole active area is stale, and the next render clears
// it.
WysiwygIF::~WysiwygIF() = default;

namespace {

// The cast is unchecked, so the bag may hold nothing but tiles.
template <class F>
void ForEachTile(XOMBag* bag, F&& fn) {
  XOMIter it;
  for (XOMObject* o = it.Start(bag); o; o = it.Next()) fn(static_cast<TYRNTile*>(o));
}

// Gives back the locks of the touched tiles and empties the bag when a
// render leaves early through an error; a render that ends normally has
// done both itself and disarms the guard.
struct TouchedTilesGuard {
  XOMBag* bag;
  bool armed = true;
  explicit TouchedTilesGuard(XOMBag* b) : bag(b) {}
  ~TouchedTilesGuard() {
    if (!armed || !bag) return;
    // Each bag entry stands for one lock, taken in AddTouchedTiles or PackTilesWithinPackedLayer,
    // so one decrement per entry balances them. Validity is left as it was, because the tiles may
    // be only partly drawn.
    ForEachTile(bag, [](TYRNTile* t) { t->DecLockCount(); });
    bag->Empty();
  }
  TouchedTilesGuard(const TouchedTilesGuard&) = delete;
  TouchedTilesGuard& operator=(const TouchedTilesGuard&) = delete;
};

// Destroys the prefetched input regions however the render ends.
struct PrefetchGuard {
  XOMArray* regions = nullptr;
  // A null array is normal, since the base PrefetchRenderingTiles returns none. Elements that are
  // not event objects are skipped, and only the array itself is then deleted.
  ~PrefetchGuard() {
    if (!regions) return;
    for (int i = 0; i < regions->GetMaxIndex(); ++i)
      if (auto* object = dynamic_cast<XOMEvObject*>((*regions)[i])) object->DestroyNow();
    delete regions;
  }
};

// All three pointers must be non-null; RenderRegion tests them before it calls this.
bool AllValid(TYRNTile* const* tiles) { return tiles[0]->IsValid() && tiles[1]->IsValid() && tiles[2]->IsValid(); }

// The part of the tile that the rectangle covers, relative to the tile.
XOMRect TilePart(const TYRNTile* tile, const XOMRect& pixels) {
  const XOMRect tileRect(tile->GetXOff(), tile->GetYOff(), tile->GetXSize(), tile->GetYSize());
  XOMRect part = tileRect.RectIntersect(pixels);
  part.x -= tileRect.x;
  part.y -= tileRect.y;
  return part;
}

// The inclusive tile range of a non-empty rectangle on the layer's tiling.
XOMTRect<int> TileRangeOf(const TYRNTileLayer* layer, const XOMRect& r) {
  const int tw = layer->GetTileXSize(), th = layer->GetTileYSize();
  return XOMTRect<int>(r.x / tw, r.y / th, (r.x + r.width - 1) / tw, (r.y + r.height - 1) / th);
}

}  // namespace

TYRNRenderer::TYRNRenderer(TYRNObject* parent, const char* name)
    : TYRNObject(parent, name), tilesToValidate(new XOMBag) {
  mcRegisterTYRNClass("TYRNRenderer", "TYRNObject", nullptr);
  // The renderer listens to its own modified event. That is how SendModified reaches the cache and
  // the linked renderer, so removing this callback would leave stale pixels in both.
  AddCallback(JRendererModifiedEvent::Code, RendererModifiedCB, EvImmediate, this, nullptr);
}

TYRNRenderer::~TYRNRenderer() {
  Debug("TYRNRenderer destroyed.");
  delete tilesToValidate;
  // The cache is made with this renderer as its parent object, so the pointer is only forgotten
  // here and not deleted.
  cache = nullptr;
  ports.Empty();
}

void TYRNRenderer::DestroyRespond() {
  // The self-callback comes off before the base class takes the object apart, with the same code,
  // function, target and data as in the constructor.
  RemoveCallback(JRendererModifiedEvent::Code, RendererModifiedCB, EvAny, this, nullptr);
  cache = nullptr;
  TYRNObject::DestroyRespond();
}

// ---- ports ----

void TYRNRenderer::SetPort(TYRNRenderPort* port, int index) {
  // A negative index is ignored without a message.
  if (index >= 0) ports.SetAt(index, port);
}

TYRNRenderPort* TYRNRenderer::GetPortInfoRef(int index) const { return static_cast<TYRNRenderPort*>(ports[index]); }

// The comparison ignores case, and when several ports share a name the one with the highest index
// wins, because the loop does not stop at the first match.
TYRNRenderPort* TYRNRenderer::GetPortInfoRef(const char* name) const {
  if (!name) return nullptr;
  TYRNRenderPort* found = nullptr;
  for (int i = 0; i < ports.GetMaxIndex(); ++i) {
    auto* port = static_cast<TYRNRenderPort*>(ports[i]);
    if (port && port->GetNameRef() && strcasecmp(port->GetNameRef(), name) == 0) found = port;
  }
  return found;
}

// Empty slots pass the test; a single port that fails makes the whole renderer unfit to draw.
int TYRNRenderer::TestRenderPorts() const {
  for (int i = 0; i < ports.GetMaxIndex(); ++i) {
    auto* port = static_cast<TYRNRenderPort*>(ports[i]);
    if (port && !port->TestPort()) return 0;
  }
  return 1;
}

// The old object is detached before the new one is hooked up. A null new object ends the call
// there, with no modified event. Tile layers report the rectangle that changed, so only that part
// is redrawn; the other kinds with a callback affect any pixel and invalidate the whole active
// area.
void TYRNRenderer::PortUpdated(TYRNRenderPort*, int, TYRNObject* oldObject, TYRNObject* newObject) {
  if (oldObject) oldObject->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (!newObject) return;
  if (newObject->Verify("TYRNTileLayer")) {
    newObject->AddCallback(JTileInvalidatedEvent::Code, RectInvalidateCB, EvImmediate, this, nullptr);
  } else if (newObject->Verify("TYRNLUT")) {
    newObject->AddCallback(JLUTChangedEvent::Code, CompleteInvalidateCB, EvImmediate, this, nullptr);
  } else if (newObject->Verify("TYRNPCT")) {
    newObject->AddCallback(JPCTChangedEvent::Code, CompleteInvalidateCB, EvImmediate, this, nullptr);
    newObject->AddCallback(JPCTVisibilityChangedEvent::Code, CompleteInvalidateCB, EvImmediate, this, nullptr);
  } else if (newObject->Verify("TYRNGeoref")) {
    newObject->AddCallback(JProjectionChangedEvent::Code, CompleteInvalidateCB, EvImmediate, this, nullptr);
    newObject->AddCallback(JTransformChangedEvent::Code, CompleteInvalidateCB, EvImmediate, this, nullptr);
    newObject->AddCallback(JResizeEvent::Code, CompleteInvalidateCB, EvImmediate, this, nullptr);
  } else if (newObject->Verify("RST")) {
  } else if (newObject->Verify("TYRNVectorLayer")) {
    newObject->AddCallback(JVectorChangeEvent::Code, CompleteInvalidateCB, EvNormal, this, nullptr);
  } else {
    DebugOver(1, "TYRNRenderer::PortUpdated() with %s ... what to do?\n", newObject->GetClassName());
  }
  // A new input can change every pixel this renderer draws, so the whole active area is reported.
  SendModified(activeArea);
}

XOMArray* TYRNRenderer::PrefetchRenderingTiles(XOMRect*) { return nullptr; }
// A renderer whose parent is missing or is not a view layer counts as not printing.
int TYRNRenderer::IsParentPrinting() const {
  auto* viewLayer = dynamic_cast<TYRNViewLayer*>(GetParent());
  return viewLayer && viewLayer->GetPrintMode() ? 1 : 0;
}
// Translucency here depends only on the AOI port: its first layer must be set, and a port with
// layers but an empty first slot gives 0.
int TYRNRenderer::UsesTranslucency() {
  TYRNRenderPort* aoi = GetPortInfoRef("AOI");
  return aoi && aoi->GetNumLayers() > 0 && aoi->GetLayerRef(0) ? 1 : 0;
}
// The answer 0 claims no coverage, so RenderRegion of the renderer before this one in the chain
// goes on to draw its tile.
int TYRNRenderer::DoI_CoverYOU(int, int, const XOMRect*) { return 0; }
void TYRNRenderer::OptimizeInputs() {}
void TYRNRenderer::SetWysiwyg(WysiwygIF*) {}

// ---- chain and area ----

void TYRNRenderer::SetRenderLink(TYRNRenderer* link) {
  renderLink = link;
  if (link) MakeLink(link, "RenderLink", 0);
}

// A null area lifts the limit on rendering but keeps the old rectangle, which CompleteInvalidateCB
// and PortUpdated still send as the modified area.
void TYRNRenderer::SetActiveArea(const XOMRect* area) {
  if (area) {
    activeArea = *area;
    activeAreaSet = 1;
  } else {
    activeAreaSet = 0;
  }
}

// ---- cache ----

void TYRNRenderer::SetupCache(RCTCacheType type) {
  if (!cache) cache = new TYRNRenderCache(this, "TYRNRenderCache", type);
}
// Without a cache the answer is 0, which is also the value of RCT_CACHE_BEFORE, so this cannot be
// used to find out whether a cache exists.
int TYRNRenderer::GetCacheType() const { return cache ? cache->GetCacheType() : 0; }
int TYRNRenderer::IsCacheValid(const XOMRect* pixels) const { return cache ? cache->IsCacheValid(pixels) : 0; }
void TYRNRenderer::SetCacheTileValidity(int valid, int row, int col) {
  if (cache) cache->SetTileValidity(valid, row, col);
}
void TYRNRenderer::SetCacheTileValidity(int valid, int firstRow, int firstCol, int lastRow, int lastCol) {
  if (cache) cache->SetTileValidity(valid, firstRow, firstCol, lastRow, lastCol);
}
int TYRNRenderer::IsCacheTileAllocated(int row, int col) const { return cache ? cache->IsTileAllocated(row, col) : 0; }
int TYRNRenderer::IsTileCached(int row, int col) const { return cache ? cache->IsTileCached(row, col) : 0; }
void TYRNRenderer::InitializeCache(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue) {
  if (!cache) return;
  DebugOver(1, "Initialize Cache for Renderer = %p", static_cast<void*>(this));
  cache->InitializeCache(red, green, blue);
}
void TYRNRenderer::RetrieveCache(int firstRow, int firstCol, int lastRow, int lastCol) {
  if (cache) cache->RetrieveCache(firstRow, firstCol, lastRow, lastCol);
}
void TYRNRenderer::RetrieveCache(TYRNTile* red, TYRNTile* green, TYRNTile* blue, int row, int col) {
  if (cache) cache->RetrieveCache(red, green, blue, row, col);
}
void TYRNRenderer::UpdateCache(int firstRow, int firstCol, int lastRow, int lastCol) {
  if (cache) cache->UpdateCache(firstRow, firstCol, lastRow, lastCol);
}
void TYRNRenderer::UpdateCache(TYRNTile* red, TYRNTile* green, TYRNTile* blue, int row, int col, int outputValid) {
  if (cache) cache->UpdateCache(red, green, blue, row, col, outputValid);
}

// Asks only the renderers further down the link, never this one, and stops at the first that has
// the position cached.
int TYRNRenderer::IsCacheAvailable(int row, int col) const {
  for (TYRNRenderer* r = renderLink; r; r = r->renderLink)
    if (int cached = r->IsTileCached(row, col)) return cached;
  return 0;
}

// ---- invalidation ----
// An uncached renderer hands the rectangle to its view layer, which
// invalidates its output and the cache of every cached renderer of its
// chain (reaching the caches directly, so nothing comes back here).

void TYRNRenderer::InvalidateOutputOfParent(const XOMRect* pixels) {
  auto* viewLayer = dynamic_cast<TYRNViewLayer*>(GetParent());
  if (!viewLayer) return;
  if (!pixels) {
    viewLayer->InvalidateOutputCache(nullptr);
    return;
  }
  // The view layer gets a copy, so the caller's rectangle stays as it was.
  XOMRect rect = *pixels;
  viewLayer->InvalidateOutputCache(&rect);
}

void TYRNRenderer::InvalidateCache(const XOMRect* pixels, int dropTiles) {
  if (cache)
    _InvalidateCache(pixels, dropTiles);
  else
    InvalidateOutputOfParent(pixels);
}
void TYRNRenderer::InvalidateCacheRegion1(const XOMRect* pixels, int dropTiles) {
  if (cache)
    _InvalidateCacheRegion1(pixels, dropTiles);
  else
    InvalidateOutputOfParent(pixels);
}
void TYRNRenderer::InvalidateCacheRegion2(const XOMRect* pixels, int dropTiles) {
  if (cache)
    _InvalidateCacheRegion2(pixels, dropTiles);
  else
    InvalidateOutputOfParent(pixels);
}

// Past a renderer with a cache, the next one is told to drop its tiles even when dropTiles is 0
// here: it draws on top of this output, so its saved pixels build on what has just become stale.
// Without a cache here, the caller's choice is passed on unchanged. The two region variants follow
// the same rule.
void TYRNRenderer::_InvalidateCache(const XOMRect* pixels, int dropTiles) {
  if (cache) cache->InvalidateCache(pixels, dropTiles);
  if (renderLink) renderLink->InvalidateCache(pixels, cache ? 1 : dropTiles);
}
void TYRNRenderer::_InvalidateCacheRegion1(const XOMRect* pixels, int dropTiles) {
  if (cache) cache->InvalidateCacheRegion1(pixels, dropTiles);
  if (renderLink) renderLink->InvalidateCacheRegion1(pixels, cache ? 1 : dropTiles);
}
void TYRNRenderer::_InvalidateCacheRegion2(const XOMRect* pixels, int dropTiles) {
  if (cache) cache->InvalidateCacheRegion2(pixels, dropTiles);
  if (renderLink) renderLink->InvalidateCacheRegion2(pixels, cache ? 1 : dropTiles);
}

// The event comes back to RendererModifiedCB of this same renderer, which does the actual
// invalidation.
void TYRNRenderer::SendModified(const XOMRect& rect) {
  auto* event = new JRendererModifiedEvent(this);
  event->rect = rect;
  SendEvent(event);
}

void TYRNRenderer::RectInvalidateCB(XOMEvent* event) {
  auto* self = static_cast<TYRNRenderer*>(event->GetTarget());
  // Once the whole active area is known to be stale, further input changes add nothing until the
  // next render clears the flag.
  if (!self || self->areaInvalidated) return;
  self->DebugOver(1, "<TYRNRenderer[%s]::RectInvalidateCB(%s)>\n", self->GetClassName(), event->GetClassName());
  XOMRect rect = static_cast<XOMRectEvent*>(event)->rect;
  // Clips the rectangle to the active area. Moving the left or top edge must also shorten the
  // side, or the far edge would move too: with an area from x = 100 and a change at x = 50 of
  // width 100, the result is x = 100 and width 50.
  if (self->activeAreaSet) {
    const XOMRect& a = self->activeArea;
    if (rect.x < a.x) {
      rect.width -= a.x - rect.x;
      rect.x = a.x;
    }
    if (rect.y < a.y) {
      rect.height -= a.y - rect.y;
      rect.y = a.y;
    }
    if (rect.x + rect.width > a.x + a.width) rect.width = a.x + a.width - rect.x;
    if (rect.y + rect.height > a.y + a.height) rect.height = a.y + a.height - rect.y;
  }
  self->DebugOver(1, "RectInvalidateCB() Sending JRendererModifiedEvent\n");
  self->SendModified(rect);
}

void TYRNRenderer::CompleteInvalidateCB(XOMEvent* event) {
  auto* self = static_cast<TYRNRenderer*>(event->GetTarget());
  if (!self || self->areaInvalidated) return;
  self->DebugOver(1, "<TYRNRenderer[%s]::CompleteInvalidateCB(%s)>\n", self->GetClassName(), event->GetClassName());
  self->SendModified(self->activeArea);
}

void TYRNRenderer::RendererModifiedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNRenderer*>(event->GetTarget());
  if (!self) return;
  const XOMRect rect = static_cast<XOMRectEvent*>(event)->rect;
  const XOMRect& a = self->activeArea;
  const bool same = rect.x == a.x && rect.y == a.y && rect.width == a.width && rect.height == a.height;
  // A repeat of the full-area event stops here and is not passed on either. A different rectangle
  // still goes on to the linked renderer, although this cache is not invalidated again.
  if (self->areaInvalidated && same) return;
  self->DebugOver(1, "<TYRNRenderer::RendererModifiedCB(%s)>\n", self->GetClassName());
  if (!self->areaInvalidated && self->cache) {
    self->DebugOver(1, "Renderer invalidating (%d,%d) (%dx%d)\n", rect.x, rect.y, rect.width, rect.height);
    // The 0 keeps the cache tiles in their layers and only marks the pixels invalid.
    self->cache->InvalidateCache(&rect, 0);
  }
  if (TYRNRenderer* link = self->renderLink) {
    // The linked renderer gets its own copy of the event, with itself as source, and its handler
    // repeats these steps. A change therefore travels to the end of the chain.
    XOMEvent* copy = event->Duplicate();
    copy->SetSource(link);
    link->SendEvent(copy);
  }
  // Only a rectangle that covers the active area completely sets the flag. A partial one must not,
  // or later changes elsewhere in the area would be muted.
  if (rect.x <= a.x && rect.y <= a.y && rect.x + rect.width >= a.x + a.width && rect.y + rect.height >= a.y + a.height)
    self->areaInvalidated = 1;
}

// ---- rendering ----

void TYRNRenderer::AddTouchedTiles(TYRNTileLayer* const* layers, int col, int row, TYRNTile** tiles) {
  for (int i = 0; i < 3; ++i) {
    tiles[i] = layers[i]->GetTileRef2(col, row);
    if (!tiles[i]) continue;
    tiles[i]->IncLockCount();
    tilesToValidate->Add(tiles[i]);
  }
}

void TYRNRenderer::RenderImageLayer(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue,
                                    const XOMRect* pixels, TYRNTileLayer* packed, PMHPreferPixmap* pixmap) {
  // Cleared before any drawing, so that an input change arriving during the render is reported
  // again instead of being muted.
  areaInvalidated = 0;
  if (!TestRenderPorts())
    IMPError(-1, IMP_FATAL, "%s",
             NLSLookup("@RenderPortsNotProperlyConfig:The render ports have not been properly configured."));
  // Tiles are locked from here on, so an error thrown below must still give the locks back.
  TouchedTilesGuard guard(tilesToValidate);
  XOMRect work = pixels ? *pixels : XOMRect();
  if (activeAreaSet) work = work.RectIntersect(activeArea);
  if (red && green && blue && work.width > 0 && work.height > 0) {
    const XOMTRect<int> range = TileRangeOf(red, work);
    // The inclusive range becomes a start and a count: columns 0 to 2 give a width of 3.
    XOMRect tiles(range.x, range.y, range.width - range.x + 1, range.height - range.y + 1);
    PrefetchGuard prefetched;
    prefetched.regions = PrefetchRenderingTiles(&tiles);
    // Must come before RenderRegion: the cache copies from the layers it is given here and tests
    // its regions against their tile size.
    InitializeCache(red, green, blue);
    RenderRegion(red, green, blue, &range, &work, packed, pixmap);
  }
  // The link gets the caller's rectangle, not the clipped one, because the active area belongs to
  // this renderer alone. It is called even when nothing was drawn here. No tile of this render has
  // been marked valid yet, which matters because a renderer without a cache skips valid tiles.
  if (renderLink && !TYRNTaskCheckCancel()) renderLink->RenderImageLayer(red, green, blue, pixels, packed, pixmap);
  // Read once, so that both passes below act on the same answer even if a cancel arrives in
  // between.
  const int cancelled = TYRNTaskCheckCancel();
  ForEachTile(tilesToValidate, [&](TYRNTile* t) {
    if (!cancelled) t->SetValid(1);
    t->DecLockCount();
  });
  if (cancelled && red) {
    const unsigned char fill = red->GetInitializeTileValue();
    // A cancelled render may leave half-drawn tiles. They are made invalid and filled with the red
    // layer's initial value, so the next render draws them again. Packed tiles in the bag get the
    // same treatment.
    ForEachTile(tilesToValidate, [&](TYRNTile* t) {
      t->SetValid(0);
      if (t->GetDataRef()) std::memset(t->GetDataRef(), fill, static_cast<size_t>(t->GetMemSize()));
    });
  }
  // The locks are already returned at this point, so the guard must be disarmed or it could
  // release them a second time.
  tilesToValidate->Empty();
  guard.armed = false;
}

void TYRNRenderer::RenderRegion(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue,
                                const XOMTRect<int>* range, const XOMRect* pixels, TYRNTileLayer* packed,
                                PMHPreferPixmap* pixmap) {
  if (!range || !pixels || !red || !green || !blue) return;
  TYRNTileLayer* const layers[3] = {red, green, blue};
  const int columns = range->width - range->x + 1, rows = range->height - range->y + 1;
  // One less than the number of tiles, so that the last tile reports the full total: 3 columns and
  // 2 rows give 5, and the last position is 3 * 1 + 2 = 5.
  const double total = double(columns) * rows - 1;
  for (int row = range->y; row <= range->height && !TYRNTaskCheckCancel(); ++row) {
    for (int col = range->x; col <= range->width && !TYRNTaskCheckCancel(); ++col) {
      DebugOver(2, "\nWorking on tile (%d, %d).\n", col, row);
      TYRNProgressMonitor* monitor = GetTYRNProgressMonitor();
      auto* progress = new JRenderProgressEvent(monitor);
      progress->SetAttributes("Rendering", double(columns) * (row - range->y) + (col - range->x), total, 0.0, 1.0);
      monitor->SendEvent(progress);

      TYRNTile* tiles[3];
      AddTouchedTiles(layers, col, row, tiles);
      if (!tiles[0] || !tiles[1] || !tiles[2]) continue;
      const int valid = AllValid(tiles);
      // Without a cache a valid tile needs no work. With one it is still processed, since the
      // saved pixels must be put back before this renderer draws over them again.
      if (valid && !cache) continue;
      const XOMRect part = TilePart(tiles[0], *pixels);
      DebugOver(1, "Rendering tile (%d, %d).\n", col, row);
      if (part.width < 1 || part.height < 1) continue;
      if (cache) {
        // This copy must be taken before RenderImage, while the tile holds only what the earlier
        // renderers drew. Passing the validity matters: a valid tile already contains this
        // renderer's own drawing, so the cache then keeps the copy it has.
        if (cache->GetCacheType() == RCT_CACHE_BEFORE) UpdateCache(tiles[0], tiles[1], tiles[2], row, col, valid);
        // Puts the saved pixels back: for a BEFORE cache the picture underneath, for an AFTER
        // cache this renderer's last result. Nothing is copied if a cache layer lacks the tile.
        RetrieveCache(tiles[0], tiles[1], tiles[2], row, col);
      }
      // Asked only after the cache step, so the picture beneath is saved even when this tile is
      // not drawn. The position is not marked valid in the cache, because drawing was skipped.
      if (renderLink && renderLink->DoI_CoverYOU(col, row, &part)) {
        DebugOver(1, " ^^^^ TILE COVER ^^^^^Tile %d,%d of renderer %p was completely\ncover by renderer %p\n", col, row,
                  static_cast<void*>(this), static_cast<void*>(renderLink));
        continue;
      }
      RenderImage(tiles[0], tiles[1], tiles[2], &part);
      // An AFTER cache saves the finished result, so this has to follow RenderImage.
      if (cache && cache->GetCacheType() == RCT_CACHE_AFTER) UpdateCache(tiles[0], tiles[1], tiles[2], row, col, valid);
      // Affects only cache tiles that exist at this position, and does nothing without a cache.
      SetCacheTileValidity(1, row, col);
      // Each renderer that draws the tile packs it again, so the packed layer ends up with the
      // picture of the last one to draw.
      if (packed) PackTilesWithinPackedLayer(tiles[0], tiles[1], tiles[2], packed, pixmap);
    }
  }
}

// Unlike the screen path, this draws every touched tile even if it is valid, uses no cache and
// does not go on to the linked renderer. A parent that is not in print mode is only logged.
void TYRNRenderer::RenderPrinterImageLayer(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue,
                                           const XOMRect* pixels, TYRNTileLayer*, PMHPreferPixmap*) {
  if (!IsParentPrinting()) {
    DebugOver(1, "RenderPrinterImage called and the VDS is not\n");
    DebugOver(1, "in printing mode\n");
  }
  areaInvalidated = 0;
  XOMRect work = pixels ? *pixels : XOMRect();
  DebugOver(1, "RenderImageLayer called for %s, region: (%d, %d), (%d, %d).\n", GetClassName(), work.x, work.y,
            work.width, work.height);
  const char* className = GetClassName();
  PMStartTiming(className);
  if (!TestRenderPorts())
    IMPError(-1, IMP_FATAL, "%s",
             NLSLookup("@RenderPortsNotProperlyConfig:The render ports have not been properly configured."));
  if (activeAreaSet) work = work.RectIntersect(activeArea);
  if (red && green && blue && work.width > 0 && work.height > 0) {
    TYRNTileLayer* const layers[3] = {red, green, blue};
    const XOMTRect<int> range = TileRangeOf(red, work);
    for (int row = range.y; row <= range.height && !TYRNTaskCheckCancel(); ++row)
      for (int col = range.x; col <= range.width && !TYRNTaskCheckCancel(); ++col) {
        DebugOver(2, "\nWorking on tile (%d, %d).\n", col, row);
        TYRNTile* tiles[3];
        AddTouchedTiles(layers, col, row, tiles);
        if (!tiles[0] || !tiles[1] || !tiles[2]) continue;
        const XOMRect part = TilePart(tiles[0], work);
        if (part.width > 0 && part.height > 0) RenderImage(tiles[0], tiles[1], tiles[2], &part);
      }
  }
  // The renderer can be destroyed while it draws, so the timing is closed only if the object still
  // passes the class check. The name was fetched before the drawing for the same reason.
  if (Verify("TYRNRenderer"))
    PMEndTiming(className);
  else
    ::Debug("<TYRNRenderer destroyed while rendering ... may be ok>\n");
}

// ---- packing and the tile grid ----

void TYRNRenderer::PackTilesWithinPackedLayer(TYRNTile* red, TYRNTile* green, TYRNTile* blue, TYRNTileLayer* packed,
                                              PMHPreferPixmap* pixmap) {
  if (!red || !green || !blue || !packed || !pixmap) return;
  // Without top-down rows the packed layer counts from the bottom: in a layer of 5 rows, tile row
  // 1 goes to packed row 5 - 1 - 1 = 3.
  const int row = pixmap->rowsTopDown ? red->GetRow() : packed->GetNumRows() - red->GetRow() - 1;
  TYRNTile* target = packed->GetTileRef2(red->GetCol(), row);
  if (!target) return;
  // Not released here: the tile is added to the bag below, and the end of RenderImageLayer gives
  // the lock back.
  target->IncLockCount();
  const int savedAlignment = pixmap->rowAlignment;
  // An alignment of 1 leaves no padding between rows. It must stay in force for both the packing
  // and the byte count, which have to agree, and is then restored for the pixmap's other users.
  pixmap->rowAlignment = 1;
  const int tw = red->GetXSize(), th = red->GetYSize();
  // The red tile's size is used for all three, so green and blue must be at least as large.
  unsigned char* bytes =
      PMHPackPixmap(pixmap, red->GetDataRef(), green->GetDataRef(), blue->GetDataRef(), tw, th, 0, 0, tw, th);
  // At 3 bytes per pixel, a tile of 127 by 127 makes 127 * 3 = 381 bytes a row and 48387 in total.
  const int64_t made = PMHPackedRowBytes(pixmap, tw) * th;
  pixmap->rowAlignment = savedAlignment;
  if (bytes) {
    // The packed tile takes its own byte size from the buffer: a packed
    // layer with larger tiles gets the rest as zeros, never bytes read past
    // the buffer.
    if (target->GetMemSize() > made) {
      auto* padded = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(target->GetMemSize()), 1));
      if (padded) std::memcpy(padded, bytes, static_cast<size_t>(made));
      std::free(bytes);
      bytes = padded;
    }
    if (bytes) target->SetData(bytes, 0, 1);
    std::free(bytes);
  }
  target->GetMaskRef()->SetAll();
  tilesToValidate->Add(target);
}

// Draws a one-pixel frame in pure red (255, 0, 0) along the tile's edges, straight into the tile
// data, so that the tiling shows in the picture.
void TYRNRenderer::UpdateForTileGridMode(TYRNTile* red, TYRNTile* green, TYRNTile* blue) {
  if (!red || !green || !blue) return;
  TYRNTile* const tiles[3] = {red, green, blue};
  const unsigned char colour[3] = {255, 0, 0};
  for (int i = 0; i < 3; ++i) {
    unsigned char* data = tiles[i]->GetDataRef();
    const int w = tiles[i]->GetXSize(), h = tiles[i]->GetYSize();
    // The frame is written at one byte per sample, so a buffer shorter than w * h is left alone.
    // The product is taken in 64 bits to avoid overflow.
    if (!data || w < 1 || h < 1 || tiles[i]->GetMemSize() < int64_t{w} * h) continue;
    // In a tile 4 wide and 3 high, the bottom row starts at byte 2 * 4 = 8, and the loop below
    // sets bytes 4 and 7 for the sides of the middle row.
    for (int x = 0; x < w; ++x) data[x] = data[int64_t{h - 1} * w + x] = colour[i];
    for (int y = 0; y < h; ++y) data[int64_t{y} * w] = data[int64_t{y} * w + w - 1] = colour[i];
  }
}

// Copies a pixel rectangle out of a tile region into one contiguous buffer, row after row without
// padding. The caller owns the result and must release it with free. Null means an argument was
// missing, the rectangle was empty or the allocation failed.
unsigned char* TilesToUChar(TYRNTileRegion* region, const XOMRect* pixels) {
  if (!region || !pixels || pixels->width < 1 || pixels->height < 1 || !region->GetTileLayerRef()) return nullptr;
  TYRNTileLayer* layer = region->GetTileLayerRef();
  const int tw = layer->GetTileXSize(), th = layer->GetTileYSize();
  Debug("Tile region is %dx%d.  Each tile is %dx%d.\n", static_cast<int>(region->GetXSize()),
        static_cast<int>(region->GetYSize()), tw, th);
  Debug("Tile region has %d rows and %d columns.\n", region->GetNumRows(), region->GetNumCols());
  const int64_t w = pixels->width;
  // Every byte is written once: from its tile, or zero where no byte tile
  // holds it.
  auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w * pixels->height)));
  if (!out) return nullptr;
  const XOMArray* tiles = region->GetTilesRef();
  for (int y = 0; y < pixels->height; ++y) {
    unsigned char* line = out + y * w;
    const int py = pixels->y + y;
    // Tile positions are relative to the region's first row: with tiles 127 high and a region
    // starting at row 1, pixel row 300 is tile row 2, so index 1. The test on py is needed because
    // a small negative row would also divide to 0.
    const int r = py / th - region->GetStartRow();
    if (py < 0 || r < 0 || r >= region->GetNumRows()) {
      std::memset(line, 0, static_cast<size_t>(w));
      continue;
    }
    for (int x = 0; x < pixels->width;) {
      const int px = pixels->x + x;
      const int c = (px >= 0 ? px / tw : -1) - region->GetStartCol();
      // A run ends at the tile's right edge or at the end of the line. With tiles 127 wide, a line
      // of 300 pixels from x = 100 is copied as 27, 127, 127 and 19. Left of 0 the run is a single
      // pixel, which is filled with zero.
      const int run = px >= 0 ? std::min<int>(tw - px % tw, pixels->width - x) : 1;
      TYRNTile* tile = nullptr;
      if (px >= 0 && c >= 0 && c < region->GetNumCols())
        tile = static_cast<TYRNTile*>((*tiles)[r * region->GetNumCols() + c]);
      const unsigned char* data = tile && tile->GetDataType() == 1 ? tile->GetDataRef() : nullptr;
      if (data)
        std::memcpy(line + x, data + int64_t{py % th} * tw + px % tw, static_cast<size_t>(run));
      else
        std::memset(line + x, 0, static_cast<size_t>(run));
      x += run;
    }
  }
  return out;
}
