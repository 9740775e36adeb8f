// The view layer's members: callbacks on its map, area and output layers, running the renderer chain over requested
// regions, resizing and background, render-cache invalidation, rendered and packed buffers, and printing.

#include "base/render/renderers/viewlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/debug.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/pixmap.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/abstractmap.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "base/xom/colorif.h"
#include "base/xom/dispatcher.h"

namespace {

std::string ViewLayerName(const TYRNAbstractMap* map, double xSize, double ySize) {
  char text[64];
  std::snprintf(text, sizeof text, "-VL-%d-%d", static_cast<int>(xSize), static_cast<int>(ySize));
  const char* mapName = map && map->GetNameRef() ? map->GetNameRef() : "";
  return std::string(mapName) + text;
}

// Destroys the tile regions of a request however it ends.
struct Regions {
  TYRNTileRegion* r[3] = {nullptr, nullptr, nullptr};
  ~Regions() {
    for (TYRNTileRegion* region : r)
      if (region) region->DestroyNow();
  }
};

// The temporary layers of a print, destroyed however it ends.
struct TemporaryLayers {
  TYRNTileLayer* layers[3] = {nullptr, nullptr, nullptr};
  ~TemporaryLayers() {
    for (TYRNTileLayer* layer : layers)
      if (layer) layer->DestroyNow();
  }
};

double Ceil(double v) { return std::ceil(v); }

}  // namespace

// Registers for the destruction of the view, the map and the area, then creates the tile layers.
// The rendering chain is not built here; the buffer methods do that on first use.
TYRNViewLayer::TYRNViewLayer(TYRNAbstractMap* map, XOMEvObject* area, PMHPreferPixmap* pixmap, TYRNObject* view,
                             double xSize, double ySize, int tileSize, unsigned char backgroundRed,
                             unsigned char backgroundGreen, unsigned char backgroundBlue, int printMode)
    : TYRNObject(map, ViewLayerName(map, xSize, ySize).c_str()),
      background{backgroundRed, backgroundGreen, backgroundBlue},
      tileSize(tileSize > 0 ? tileSize : 127),
      pixmap(pixmap),
      map(map),
      view(view),
      printMode(printMode) {
  mcRegisterTYRNClass("TYRNViewLayer", "TYRNObject", nullptr);
  if (view) view->AddCallback(WObjectDestroyEvent::Code, ViewDestroyCB, EvImmediate, this, nullptr);
  // The paper extents exist only in print mode, and SetPrintPaperExtents relies on that null
  // pointer to ignore calls otherwise.
  if (printMode) paperExtents = new XOMTRect<double>();
  AddMapCallbacks();
  SetArea(area);
  // Must come after the members are set, since Resize reads the map, the pixmap, the print mode,
  // the tile size and the background.
  Resize(xSize, ySize);
  if (map) MakeLink(map, "Uses", 0);
}

TYRNViewLayer::~TYRNViewLayer() {
  ::Debug("<TYRNViewLayer::~TYRNViewLayer()>: %p\n", static_cast<void*>(this));
  delete paperExtents;
}

void TYRNViewLayer::DestroyRespond() {
  delete paperExtents;
  // The destructor deletes this pointer again, so it has to be null from here on.
  paperExtents = nullptr;
  // Pending render events aimed at this object are dropped first, so that none is delivered after
  // its teardown.
  DestroyMatchingEvents(EvAny, -1, nullptr, this, DataFetchCB, nullptr);
  SetArea(nullptr);
  // Needs the map pointer, so it has to run before map is cleared below.
  RemoveMapCallbacks();
  if (view) view->RemoveCallback(WObjectDestroyEvent::Code, ViewDestroyCB, EvAny, this, nullptr);
  map = nullptr;
  view = nullptr;
  TYRNObject::DestroyRespond();
}

void TYRNViewLayer::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  if (map) map->Dump(file);
  if (!file) return;
  if (red && green && blue)
    std::fprintf(file, "RedLayer=%s, GreenLayer=%s, BlueLayer=%s\n", red->GetNameRef(), green->GetNameRef(),
                 blue->GetNameRef());
  if (head && tail) std::fprintf(file, "Head Renderer=%s, Tail Renderer=%s\n", head->GetNameRef(), tail->GetNameRef());
  std::fprintf(file, "nTileSize=%d\n", tileSize);
}

// ---- callbacks ----

void TYRNViewLayer::AddMapCallbacks() {
  // The map shares AreaDestroyCB with the area, so the end of either one ends this view layer.
  if (map) map->AddCallback(WObjectDestroyEvent::Code, AreaDestroyCB, EvImmediate, this, nullptr);
}

void TYRNViewLayer::RemoveMapCallbacks() {
  if (map) map->RemoveCallback(WObjectDestroyEvent::Code, AreaDestroyCB, EvAny, this, nullptr);
}

// Moves the destroy callback from the old area to the new one. Passing null only detaches, which
// is how both teardown paths use it.
void TYRNViewLayer::SetArea(XOMEvObject* newArea) {
  if (area) area->RemoveCallback(WObjectDestroyEvent::Code, AreaDestroyCB, EvAny, this, nullptr);
  area = newArea;
  if (area) area->AddCallback(WObjectDestroyEvent::Code, AreaDestroyCB, EvImmediate, this, nullptr);
}

void TYRNViewLayer::AddTileLayerCallbacks() {
  // Removing first keeps a repeated call from registering the same callback twice, which would
  // render every request twice.
  RemoveTileLayerCallbacks();
  for (TYRNTileLayer* layer : {red, green, blue, packed}) {
    if (!layer) continue;
    layer->AddCallback(JDataRequestEvent::Code, DataFetchCB, EvNormal, this, layer);
    // The fetch callback is immediate because GetRenderedBuffers reads the tiles straight after
    // sending the fetch. The layer travels as user data, which lets DataFetchCB tell the packed
    // layer from the colour layers.
    layer->AddCallback(JDataFetchEvent::Code, DataFetchCB, EvImmediate, this, layer);
  }
}

void TYRNViewLayer::RemoveTileLayerCallbacks() {
  for (TYRNTileLayer* layer : {red, green, blue, packed}) {
    if (!layer) continue;
    layer->RemoveCallback(JDataRequestEvent::Code, DataFetchCB, EvAny, this, layer);
    layer->RemoveCallback(JDataFetchEvent::Code, DataFetchCB, EvAny, this, layer);
  }
}

void TYRNViewLayer::ViewDestroyCB(XOMEvent* event) {
  auto* self = static_cast<TYRNViewLayer*>(event->GetTarget());
  if (!self || !self->view) return;
  self->view->RemoveCallback(WObjectDestroyEvent::Code, ViewDestroyCB, EvAny, self, nullptr);
  // Cleared so that DestroyRespond, which may follow from the Destroy below, does not reach for a
  // view that is going away.
  self->view = nullptr;
  // A layer its view gave up (an earlier zoom) can never be found again;
  // the one the view still holds goes when the view lets it go.
  if (!self->IsLocked()) self->Destroy();
}

// Runs when either the map or the area is destroyed. It undoes each registration while the
// pointers are still set, then clears them, and only then destroys the object.
void TYRNViewLayer::AreaDestroyCB(XOMEvent* event) {
  auto* self = static_cast<TYRNViewLayer*>(event->GetTarget());
  if (!self) return;
  ::Debug("TYRNViewLayer Area Destroyed %p, from map %p\n ", static_cast<void*>(self->area),
          static_cast<void*>(self->map));
  if (self->view) self->view->RemoveCallback(WObjectDestroyEvent::Code, ViewDestroyCB, EvAny, self, nullptr);
  self->view = nullptr;
  self->RemoveTileLayerCallbacks();
  self->RemoveMapCallbacks();
  // The map is the parent given in the constructor, so the layer leaves it before destroying
  // itself.
  self->ChangeParent(nullptr);
  self->SetArea(nullptr);
  self->map = nullptr;
  self->Destroy();
}

// Turns the tile region of a request or fetch event into a rectangle in image pixels and runs the
// rendering chain over it. Both events share this path; they differ only in the reply at the end.
void TYRNViewLayer::DataFetchCB(XOMEvent* event) {
  auto* self = static_cast<TYRNViewLayer*>(event->GetTarget());
  auto* layer = static_cast<TYRNTileLayer*>(event->GetUserData());
  if (!self || !layer) return;
  const int code = event->GetCode();
  TYRNTileRegion* region = code == JDataRequestEvent::Code ? static_cast<JDataRequestEvent*>(event)->region
                                                           : static_cast<JDataFetchEvent*>(event)->region;
  if (!region) return;
  XOMRect rect;
  if (layer == self->packed && self->pixmap) {
    const int bpp = self->pixmap->bytesPerPixel > 0 ? self->pixmap->bytesPerPixel : 1;
    const int ptw = layer->GetTileXSize(), pth = layer->GetTileYSize();
    // Packed columns are counted in bytes, so they are divided by the bytes per pixel. With 4
    // bytes and tiles 508 bytes wide, tile column 2 starts at byte 1016, which is image column
    // 254.
    rect.x = ptw * region->GetStartCol() / bpp;
    rect.width = static_cast<int>(region->GetXSize()) / bpp;
    rect.height = static_cast<int>(region->GetYSize());
    rect.y = self->pixmap->rowsTopDown ? pth * region->GetStartRow()
                                       : layer->GetNumRows() * pth - (pth * region->GetStartRow() + rect.height);
  } else {
    // The region's own layer decides the tile size where it has one; the layer the event was
    // registered for is the fallback.
    TYRNTileLayer* of = region->GetTileLayerRef() ? region->GetTileLayerRef() : layer;
    rect = XOMRect(of->GetTileXSize() * region->GetStartCol(), of->GetTileYSize() * region->GetStartRow(),
                   static_cast<int>(region->GetXSize()), static_cast<int>(region->GetYSize()));
  }
  if (self->head)
    self->head->RenderImageLayer(self->red, self->green, self->blue, &rect, self->packed, self->pixmap);
  else
    ::Debug("DataFetchCB() - No rendering chain...\n");
  // Only a request is answered with a ready event; the sender of a fetch goes on by itself once
  // the render has returned. A cancelled task sends no reply, since its pixels may be incomplete.
  if (code == JDataRequestEvent::Code && !TYRNTaskCheckCancel()) region->SendEvent(new JRequestReadyEvent(region));
}

// ---- layers ----

void TYRNViewLayer::SetRenderingChain(TYRNRenderer* headRenderer, TYRNRenderer* tailRenderer) {
  head = headRenderer;
  tail = tailRenderer;
  // Without a given tail, the links are followed from the head to the last renderer, so the chain
  // must not be circular. A null head leaves both ends null.
  if (!tail)
    for (TYRNRenderer* r = head; r; r = r->GetRenderLink()) tail = r;
}

// The red layer stands for the size of all three. Without it the size is 1 and not 0, which keeps
// the divisions in the coordinate methods defined.
double TYRNViewLayer::GetXSize() const { return red ? red->GetXSize() : 1.0; }
double TYRNViewLayer::GetYSize() const { return red ? red->GetYSize() : 1.0; }

// Replaces all output layers with new ones of the given size. The chain is forgotten as well, so
// the next buffer request builds a new one; the renderers themselves are not destroyed here.
void TYRNViewLayer::Resize(double xSize, double ySize) {
  ::Debug("<TYRNViewLayer::Resize(%f, %f)>", xSize, ySize);
  if (red) {
    ::Debug("<TYRNViewLayer:: calling DestroyNow() on old R/G/B Layers...\n");
    // Has to run while the layer pointers are still valid, before the loop destroys the layers and
    // clears them.
    RemoveTileLayerCallbacks();
    for (TYRNTileLayer** layer : {&red, &green, &blue, &packed}) {
      if (*layer) (*layer)->DestroyNow();
      *layer = nullptr;
    }
    head = tail = nullptr;
  }
  ::Debug("<TYRNViewLayer:: Recreating R/G/B Layers...\n");
  if (xSize < 1) xSize = 1;
  if (ySize < 1) {
    const double mx = map ? map->GetXSize() : 0;
    // A missing height follows the map's proportions: 600 wide on a map of 2000 by 1000 gives 300.
    // If the map is absent or has no width, the output is square.
    ySize = mx > 0 ? xSize * map->GetYSize() / mx : xSize;
  }
  // A temporary template for all the layers. Its size is changed for the packed layer and it is
  // destroyed afterwards, so this relies on the tile layers not holding on to the object itself.
  TYRNGeoref* georef = new TYRNGeoref(nullptr, "TYRNGeoref");
  georef->SetXYSize(xSize, ySize);
  const int priority = printMode ? 0 : 1;
  red = new TYRNTileLayer(this, "RedOutputTileLayer", georef, 1, priority, 0, tileSize, tileSize);
  green = new TYRNTileLayer(this, "GreenOutputTileLayer", georef, 1, priority, 0, tileSize, tileSize);
  blue = new TYRNTileLayer(this, "BlueOutputTileLayer", georef, 1, priority, 0, tileSize, tileSize);
  if (pixmap) {
    const int bpp = pixmap->bytesPerPixel > 0 ? pixmap->bytesPerPixel : 1;
    // Bottom-up rows are packed in whole tile rows, so that the last image
    // row starts a packed tile.
    const double packedHeight = pixmap->rowsTopDown ? ySize : double(red->GetNumRows()) * tileSize;
    // The packed width counts bytes, and the tile width is multiplied by the same factor, so a
    // packed tile spans the same image columns as a colour tile. For 300 lines stored bottom-up
    // with 127-line tiles, the packed height is 381.
    georef->SetXYSize(xSize * bpp, packedHeight);
    packed = new TYRNTileLayer(this, "PackedLayer", georef, 1, priority, 0, tileSize * bpp, tileSize);
  }
  georef->DestroyNow();
  // In print mode PrintData runs the renderers directly, so the layers need no event callbacks.
  if (!printMode) AddTileLayerCallbacks();
  red->InitializeTile(1, background[0]);
  green->InitializeTile(1, background[1]);
  blue->InitializeTile(1, background[2]);
}

// Stores the colour for later resizes as well as applying it now. Existing tiles may still show
// the old background, so each layer is invalidated after its initial value changes.
void TYRNViewLayer::SetBackgroundRGB(unsigned char r, unsigned char g, unsigned char b) {
  background[0] = r;
  background[1] = g;
  background[2] = b;
  TYRNTileLayer* const layers[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    if (!layers[i]) continue;
    layers[i]->InitializeTile(1, background[i]);
    layers[i]->Invalidate(nullptr);
  }
  auto* modified = new JViewLayerModifiedEvent(this);
  // The size is rounded up so that a partial last column or line is included: a width of 599.5
  // gives 600.
  modified->rect = XOMRect(0, 0, static_cast<int>(Ceil(GetXSize())), static_cast<int>(Ceil(GetYSize())));
  SendEvent(modified);
}

// Invalidates the colour layers and the renderer caches. A null rectangle means everything; a
// rectangle fully outside the raster does nothing, and any other is clipped in place, so the
// caller sees it change.
void TYRNViewLayer::InvalidateOutputCache(XOMRect* rect) {
  if (rect) {
    const XOMRect whole(0, 0, static_cast<int>(Ceil(GetXSize())), static_cast<int>(Ceil(GetYSize())));
    const XOMRect inside = rect->RectIntersect(whole);
    if (inside.width < 1 || inside.height < 1) return;
    *rect = inside;
  }
  for (TYRNTileLayer* layer : {red, green, blue})
    if (layer) layer->InvalidatePix(rect);
  InvalidateRenderCache(rect);
}

// The caches are reached directly: going through a renderer's own
// invalidation would come back here from an uncached renderer of the
// chain and never end.
void TYRNViewLayer::InvalidateRenderCache(XOMRect* rect) {
  for (TYRNRenderer* r = head; r; r = r->GetRenderLink())
    if (r->GetCacheRef()) r->GetCacheRef()->InvalidateCache(rect, 0);
}

// Renders only when some cached renderer lacks valid data for the rectangle. Uncached renderers do
// not count, so a chain without caches sends no fetch from here.
void TYRNViewLayer::SendDataFetchIfRenderCacheInvalid(XOMRect* rect, TYRNTileRegion* region) {
  if (!red || !region) return;
  for (TYRNRenderer* r = head; r; r = r->GetRenderLink()) {
    if (!r->IsCached() || r->IsCacheValid(rect)) continue;
    auto* fetch = new JDataFetchEvent(red);
    fetch->region = region;
    red->SendEvent(fetch);
    // One fetch is enough: DataFetchCB runs the whole chain from its head and fills all three
    // colour layers, though the event is sent on red alone.
    return;
  }
}

// ---- pixels ----

bool TYRNViewLayer::ClipToRaster(XOMRect* rect) const {
  // The far edges are worked out before x and y are moved, or the clipped part would stay in the
  // size. For x = -10 and width 50, right is 40, so x becomes 0 and the width 40.
  const int right = std::min(rect->x + rect->width, static_cast<int>(Ceil(GetXSize())));
  const int bottom = std::min(rect->y + rect->height, static_cast<int>(Ceil(GetYSize())));
  rect->x = std::max(rect->x, 0);
  rect->y = std::max(rect->y, 0);
  rect->width = right - rect->x;
  rect->height = bottom - rect->y;
  ::Debug("GetRenderedBuffers() psRect=(%d,%d, %dx%d)\n", rect->x, rect->y, rect->width, rect->height);
  return rect->width > 0 && rect->height > 0;
}

// Returns the rendered pixels as one buffer per colour. The rectangle is clipped in place, so the
// caller must take the buffers' dimensions from it after the call.
void TYRNViewLayer::GetRenderedBuffers(XOMRect* rect, unsigned char** outRed, unsigned char** outGreen,
                                       unsigned char** outBlue) {
  if (!rect) return;
  ::Debug("--++Getting rendered buffer for (%d, %d), (%d, %d).\n", rect->x, rect->y, rect->width, rect->height);
  // Cleared up front, so every early return below leaves null buffers and no stale pointers.
  for (unsigned char** out : {outRed, outGreen, outBlue})
    if (out) *out = nullptr;
  if (pixmap) {
    // With a pixmap the interleaved pixels all go out through outRed, and the other two outputs
    // stay null.
    GetPackedBuffer(rect, outRed);
    return;
  }
  if (TYRNTaskCheckCancel()) return;
  // The chain is built on demand, which also covers the first call after Resize has dropped it.
  if (!head) CreateRenderingChain();
  if (!ClipToRaster(rect)) return;
  if (printMode) {
    // Printing draws on the device and fills no buffers, so the outputs remain null.
    PrintData(rect);
    return;
  }
  Regions regions;
  TYRNTileLayer* const layers[3] = {red, green, blue};
  const char* traces[3] = {"Get Tile Region Red\n", "Get Tile Region Green\n", "Get Tile Region Blue\n"};
  for (int i = 0; i < 3; ++i) {
    // Cancellation is checked before each region because fetching one may take long; those already
    // obtained are released by the Regions destructor.
    if (TYRNTaskCheckCancel()) return;
    ::Debug("%s", traces[i]);
    regions.r[i] = layers[i]->GetTileRegionPix(rect, 1);
  }
  if (TYRNTaskCheckCancel()) return;
  // Has to precede the copying below, which would otherwise read tiles that have not been rendered
  // again.
  SendDataFetchIfRenderCacheInvalid(rect, regions.r[0]);
  if (!TYRNTaskCheckCancel() && outRed) {
    ::Debug("PackTilePixmap\n");
    *outRed = TilesToUChar(regions.r[0], rect);
    if (outGreen) *outGreen = TilesToUChar(regions.r[1], rect);
    if (outBlue) *outBlue = TilesToUChar(regions.r[2], rect);
  }
  if (TYRNObject* amalgamater = GetNamedChild("TYRNTileAmalgamater")) amalgamater->DestroyNow();
}

// Returns the rectangle in the pixmap's own pixel layout, with each row padded to its alignment.
// The result comes from calloc, and out stays null when nothing could be produced.
void TYRNViewLayer::GetPackedBuffer(XOMRect* rect, unsigned char** out) {
  if (out) *out = nullptr;
  if (!rect || !out || !pixmap) return;
  if (!head) CreateRenderingChain();
  if (!ClipToRaster(rect) || !packed) return;
  const int bpp = pixmap->bytesPerPixel > 0 ? pixmap->bytesPerPixel : 1;
  XOMRect packedRect(rect->x * bpp, rect->y, rect->width * bpp, rect->height);
  if (!pixmap->rowsTopDown) packedRect.y = packed->GetNumRows() * packed->GetTileYSize() - (rect->y + rect->height);
  if (TYRNTaskCheckCancel()) return;
  Regions regions;
  regions.r[0] = packed->GetTileRegionPix(&packedRect, 1);
  unsigned char* rows = TilesToUChar(regions.r[0], &packedRect);
  if (!rows) return;
  const int64_t width = packedRect.width;
  const int64_t alignment = pixmap->rowAlignment > 1 ? pixmap->rowAlignment : 1;
  // Rounds the row length up to a multiple of the alignment: 301 pixels of 3 bytes are 903 bytes,
  // which become 904 at alignment 4.
  const int64_t stride = (width + alignment - 1) / alignment * alignment;
  // The zeroed allocation leaves the padding bytes at 0. If it fails, the copy is skipped, the
  // unpadded rows are still freed and the caller gets null.
  auto* buffer = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(stride * packedRect.height), 1));
  if (buffer)
    for (int64_t y = 0; y < packedRect.height; ++y)
      std::memcpy(buffer + y * stride, rows + y * width, static_cast<size_t>(width));
  std::free(rows);
  *out = buffer;
}

// ---- coordinates ----

int TYRNViewLayer::RasterToMap(double x, double y, double* mapX, double* mapY) {
  const double mx = map ? map->GetXSize() : 0, my = map ? map->GetYSize() : 0;
  const double gx = mx / GetXSize() * x, gy = my - my / GetYSize() * y;
  if (mapX) *mapX = gx;
  if (mapY) *mapY = gy;
  // The outputs are written even for a point outside the map; the return value says whether it
  // lies inside, edges included.
  return gx >= 0 && gx <= mx && gy >= 0 && gy <= my;
}

// The inverse of RasterToMap. A map without a size returns 0 and leaves the outputs untouched,
// which also prevents a division by zero.
int TYRNViewLayer::MapToRaster(double mapX, double mapY, double* x, double* y) {
  const double mx = map ? map->GetXSize() : 0, my = map ? map->GetYSize() : 0;
  if (mx <= 0 || my <= 0) return 0;
  const double rx = GetXSize() / mx * mapX, ry = GetYSize() / my * (my - mapY);
  if (x) *x = rx;
  if (y) *y = ry;
  // The test uses whole pixel indices: in a layer 600 wide, 599.9 is inside and 600 is not. The
  // map's right edge is therefore refused here although RasterToMap accepts it.
  return std::trunc(rx) >= 0 && std::trunc(rx) < std::trunc(GetXSize()) && std::trunc(ry) >= 0 &&
         std::trunc(ry) < std::trunc(GetYSize());
}

int TYRNViewLayer::Contains(int x, int y) const {
  return x >= 0 && x < static_cast<int>(GetXSize()) && y >= 0 && y < static_cast<int>(GetYSize());
}

// Finds the first renderer in the chain whose Displays link points at the object; a null object or
// an empty chain gives null.
TYRNRenderer* TYRNViewLayer::GetAssociatedRenderer(TYRNObject* displayed) const {
  for (TYRNRenderer* r = head; r; r = r->GetRenderLink())
    if (displayed && r->GetLink("Displays", 0) == displayed) return r;
  return nullptr;
}

void TYRNViewLayer::SetPrintPaperExtents(const XOMTRect<double>* extents) {
  // The values are copied, so the caller keeps its own rectangle. Outside print mode there is
  // nothing to copy into and the call has no effect.
  if (paperExtents && extents) *paperExtents = *extents;
}

// ---- printing ----

void TYRNViewLayer::PrintData(XOMRect* rect) {
  TemporaryLayers temporary;
  const char* names[3] = {"TmpRedLayer", "TmpGreenLayer", "TmpBlueLayer"};
  TYRNTileLayer* const outputs[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    // The renderers draw into these white layers, which share the size and tiling of the real
    // outputs, so the output layers keep their contents.
    temporary.layers[i] = new TYRNTileLayer(this, names[i], outputs[i]->GetGeorefRef(), 1, 0, 0, tileSize, tileSize);
    temporary.layers[i]->InitializeTile(1, 255);
  }
  TYRNTileLayer** t = temporary.layers;
  // All renderers work on the same three layers in chain order, so each one starts from the result
  // of those before it and is printed before the next one runs.
  for (TYRNRenderer* r = head; r && !TYRNTaskCheckCancel(); r = r->GetRenderLink()) {
    r->RenderImageLayer(t[0], t[1], t[2], rect, packed, pixmap);
    // Only a bitmap renderer at the very end of the chain is printed as coloured lines; one with a
    // successor is printed as an image like the others.
    if (r->IsA("TYRNBitmapRenderer") && !r->GetRenderLink()) PrintBitmapImages(r, t[0], t[1], t[2], rect);
    // Vector renderers draw straight onto the device, and the selection's
    // highlight is the screen's only: their tiles, blank or the image
    // before them, printed once more would cover what was drawn.
    else if (!r->IsA("TYRNOMXRenderer") && !r->IsA("TYRNHighLightRenderer"))
      PrintRGBImages(r, t[0], t[1], t[2], rect);
  }
  // A second pass, because tiles in the bags are marked valid and their lock counts lowered only
  // after the printing loop has ended. A cancelled task skips the remaining bags.
  for (TYRNRenderer* r = head; r && !TYRNTaskCheckCancel(); r = r->GetRenderLink()) {
    XOMBag* bag = r->GetTilesToValidateBag();
    XOMIter it;
    for (XOMObject* o = it.Start(bag); o; o = it.Next()) {
      auto* tile = static_cast<TYRNTile*>(o);
      tile->SetValid(1);
      tile->DecLockCount();
    }
    // Emptying the bag keeps the next print from lowering the same lock counts again.
    bag->Empty();
  }
}

namespace {

// What both print forms share: the clip of the request to the renderer's
// area, the tile range of the request, the context, and its origin and
// clip rectangle in paper coordinates (y up from the paper's foot).
struct PrintSetup {
  VDS_t* vds = nullptr;
  double height = 0;
  // The last indices start below the first, so the tile loops would do nothing with a setup that
  // was never filled in.
  int firstCol = 0, firstRow = 0, lastCol = -1, lastRow = -1;
  int tileWidth = 1, tileHeight = 1;
};

// Prepares the device for one renderer. Returns false, and the renderer prints nothing, when the
// request misses its active area or there is no device context.
bool SetUpPrint(TYRNViewLayer* viewLayer, TYRNRenderer* renderer, TYRNTileLayer* layer, const XOMRect* rect,
                PrintSetup* s) {
  XOMRect clip = *rect;
  if (renderer->IsActiveAreaSet()) clip = clip.RectIntersect(*renderer->GetActiveArea());
  if (clip.width < 1 || clip.height < 1) return false;
  s->tileWidth = layer->GetTileXSize();
  s->tileHeight = layer->GetTileYSize();
  s->firstCol = rect->x / s->tileWidth;
  // The subtraction makes the last index inclusive: 254 pixels from 0 with 127-pixel tiles end in
  // column 253 / 127 = 1, where 254 / 127 would add a tile outside the request.
  s->lastCol = (rect->x + rect->width - 1) / s->tileWidth;
  s->firstRow = rect->y / s->tileHeight;
  s->lastRow = (rect->y + rect->height - 1) / s->tileHeight;
  s->height = viewLayer->GetPrintPaperExtents() ? viewLayer->GetPrintPaperExtents()->height : 0;
  // The device context is always taken from the head renderer's port, whichever renderer is being
  // printed.
  TYRNRenderer* head = viewLayer->GetHeadRenderer();
  TYRNRenderPort* port = head ? head->GetPortInfoRef("VDS") : nullptr;
  s->vds = port ? port->GetVDSRef() : nullptr;
  if (!s->vds) return false;
  double originX = 0, originY = 0;
  viewLayer->GetPrintOrigin(&originX, &originY);
  const double origin[2] = {originX, -originY};
  OMXSetOrigin(s->vds, origin);
  OMXRectClip(s->vds, clip.x, s->height - (clip.y + clip.height), clip.x + clip.width, s->height - clip.y);
  return true;
}

}  // namespace

void TYRNViewLayer::PrintRGBImages(TYRNRenderer* renderer, TYRNTileLayer* r, TYRNTileLayer* g, TYRNTileLayer* b,
                                   XOMRect* rect) {
  PrintSetup s;
  if (!SetUpPrint(this, renderer, r, rect, &s)) return;
  for (int row = s.firstRow; row <= s.lastRow; ++row)
    for (int col = s.firstCol; col <= s.lastCol; ++col) {
      TYRNTile* tiles[3] = {r->GetTileRef2(col, row), g->GetTileRef2(col, row), b->GetTileRef2(col, row)};
      // Tiles that do not exist are passed over. The image call below is told the layer's tile
      // width, so a tile of another width would have its rows read wrongly.
      if (!tiles[0] || !tiles[1] || !tiles[2] || tiles[0]->GetXSize() != s.tileWidth) continue;
      const double xmin = double(col) * s.tileWidth;
      // Places the tile by its grid position: column 2 with 127-pixel tiles spans 254 to 381
      // across, while rows count down from the top of the paper.
      OMXPutImage(s.vds, tiles[0]->GetDataRef(), tiles[1]->GetDataRef(), tiles[2]->GetDataRef(), s.tileWidth,
                  s.tileHeight, xmin, xmin + s.tileWidth, s.height - (double(row) * s.tileHeight + s.tileHeight),
                  s.height - double(row) * s.tileHeight);
    }
}

// Prints drawn pixels as horizontal lines in one colour instead of as an image, so blank pixels
// leave what is already on the paper visible.
void TYRNViewLayer::PrintBitmapImages(TYRNRenderer* renderer, TYRNTileLayer* r, TYRNTileLayer* g, TYRNTileLayer* b,
                                      XOMRect* rect) {
  PrintSetup s;
  if (!SetUpPrint(this, renderer, r, rect, &s)) return;
  unsigned char colour[3] = {255, 0, 0};
  TYRNRenderPort* port = renderer->GetPortInfoRef("BitmapColor");
  TYRNObject* object = port && port->GetNumLayers() > 0 ? port->GetLayerRef(0) : nullptr;
  // The cast gives null for a missing object or one without a colour, and the default of 255, 0, 0
  // then stays.
  if (auto* c = dynamic_cast<ColorIF*>(object)) c->GetRGBColor(&colour[0], &colour[1], &colour[2]);
  OMXSetRgbColor(s.vds, colour[0], colour[1], colour[2]);
  const unsigned char fill = r->GetInitializeTileValue();
  // Holds one row of one tile, so it relies on no tile being wider than the layer's tile width.
  std::vector<GDBVertex> run(static_cast<size_t>(s.tileWidth));
  for (int row = s.firstRow; row <= s.lastRow; ++row)
    for (int col = s.firstCol; col <= s.lastCol; ++col) {
      TYRNTile* tiles[3] = {r->GetTileRef2(col, row), g->GetTileRef2(col, row), b->GetTileRef2(col, row)};
      if (!tiles[0] || !tiles[1] || !tiles[2]) continue;
      const int w = tiles[0]->GetXSize(), h = tiles[0]->GetYSize();
      for (int k = 0; k < h; ++k) {
        // Runs start afresh for each row of each tile; a line crossing a tile border is drawn in
        // two pieces.
        int count = 0;
        for (int m = 0; m < w; ++m) {
          const int64_t i = int64_t{k} * w + m;
          // A pixel counts as drawn when any of the three colours differs from the red layer's
          // initial value, which PrintData sets to the same 255 in all three.
          const bool drawn = tiles[0]->GetDataRef()[i] != fill || tiles[1]->GetDataRef()[i] != fill ||
                             tiles[2]->GetDataRef()[i] != fill;
          if (drawn) {
            GDBVertex& v = run[static_cast<size_t>(count++)];
            // The half pixel puts the vertex at the pixel's centre: tile column 1 with 127-pixel
            // tiles and m = 3 gives 130.5.
            v.x = double(col) * s.tileWidth + m + 0.5;
            v.y = s.height - (double(row) * s.tileHeight + k + 0.5);
            v.z = 0;
          } else if (count) {
            // A blank pixel ends the current run, which is drawn at once so that the vertex buffer
            // can be reused.
            OMXLine(s.vds, run.data(), count);
            count = 0;
          }
        }
        // A run that reaches the tile's right edge meets no blank pixel to end it, so it is drawn
        // here.
        if (count) OMXLine(s.vds, run.data(), count);
      }
    }
}
