// The display and print renderers of vector groups, and how a view layer
// makes and connects them.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/gdb/vector/gdblayer.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/proj/gctptran.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/renderport.h"
#include "base/vector/geometry/polyclip.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/omxcolor.h"
#include "base/xom/rect.h"
#include "cv/display/omxrenderer.h"
#include "cv/display/overview.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/pvrtable.h"
#include "cv/mapmodel/quickstylecache.h"
#include "cv/mapmodel/renderqueue.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapmodel/wysiwyg.h"

namespace {

// Symbols keep this size in pixels per representation unit when the
// project does not scale them with the map.
constexpr double kOMXFixedRep2Pix = 2.5;

// Gives the tile's offset and size in the view's raster pixels, as the double rectangle that the
// clipping and placement code works with.
TYRNDRect OMXTileRectOf(const TYRNTile* tile) {
  return TYRNDRect{double(tile->GetXOff()), double(tile->GetYOff()), double(tile->GetXSize()),
                   double(tile->GetYSize())};
}

// The search begins with the object itself and climbs the parents. Null means that it belongs to
// no project.
TYRNProject* OMXProjectOf(TYRNObject* object) {
  for (TYRNObject* up = object; up; up = up->GetParent())
    if (auto* project = dynamic_cast<TYRNProject*>(up)) return project;
  return nullptr;
}

// Ground units per paper unit of the area, or the given value when the
// area has no paper width.
double OMXGroundPerPaper(const TYRNMapArea* area, double fallback) {
  // A paper width of 10 showing 5000 ground units gives 500. The near-zero test prevents a
  // division by zero, and PrepareScale passes the current scale as the fallback so that it stays
  // unchanged.
  const ANCRect paper = area->GetPaperRect();
  const double width = paper.x1 - paper.x0;
  if (std::fabs(width) < 1e-9) return fallback;
  const ANCRect ground = area->GetGroundRect();
  return std::fabs(ground.x1 - ground.x0) / width;
}

void OMXToRGB(const XOMColor& c, OMXColor_t* out) {
  out->red = static_cast<uint8_t>(c.GetRed());
  out->green = static_cast<uint8_t>(c.GetGreen());
  out->blue = static_cast<uint8_t>(c.GetBlue());
}

// Owns the merged item table of one pass; the entries stay the index's.
struct OMXItemTable {
  // May be null when CollectItems returns no table. Deleting it is then harmless, and the callers
  // test it before they draw.
  LayerPVRTable* table;
  ~OMXItemTable() { delete table; }
};

}  // namespace

// Every concrete renderer walks its items the same way: the layer colour
// on every change of layer, the clip and the scale on every change of
// area; the items of an area whose clip fails are skipped.
template <class Draw>
void TYRNOMXRenderer::DrawItems(LayerPVRTable* table, const TYRNDRect& tileRect, const TYRNDRect* active, Draw draw) {
  // The setup is kept between items and repeated only on a change, so items grouped by layer are
  // cheap while alternating layers pay for it every time.
  TYRNMapVectorLayer* lastLayer = nullptr;
  TYRNMapArea* lastArea = nullptr;
  TYRNGeoref* georef = nullptr;
  // The first flag forces the setup even when the first item has no layer, since a null layer
  // would otherwise look unchanged.
  bool clipped = false, first = true;
  for (LayerPVREntry* entry = table->First(); entry; entry = table->Next()) {
    // Cancelling stops between items, so the device may hold part of the picture. RenderRegion
    // checks again and then does not write it to the tiles.
    if (TYRNTaskCheckCancel()) break;
    TYRNDrawItem item;
    ItemOf(entry, &item);
    if (first || item.layer != lastLayer) {
      lastLayer = item.layer;
      georef = nullptr;
      // The georeference is found by the layer's position among the renderer's vector objects. It
      // stays null if the layer is not connected, and it is looked up before the clip, which needs
      // it.
      for (int i = 0, n = GetVectorObjectCount(); i < n && !georef; ++i)
        if (GetVectorObject(i) == lastLayer) georef = GetGeoref(i);
      GetLayerColor(lastLayer, layerColor);
      TYRNMapArea* area = lastLayer ? lastLayer->GetArea() : nullptr;
      // Layers that share an area share its clip and scale, so moving from one to the other
      // updates just the colour and the georeference.
      if (first || area != lastArea) {
        lastArea = area;
        clipped = DrawItemClipped(lastLayer, georef, &tileRect, active) != 0;
        // The scale is set only for an area that can be drawn. When the clip fails and there is
        // just one area, no later item could succeed, so the walk ends.
        if (clipped)
          PrepareScale(area);
        else if (GetParams()->GetAreaCount() == 1)
          break;
      }
      first = false;
    }
    if (!clipped) continue;
    item.georef = georef;
    currentTable = item.table;
    draw(item);
  }
}

// ---------------------------------------------------------------- display

TYRNOMXDisplayRenderer::TYRNOMXDisplayRenderer(TYRNObject* parent, const char* name) : TYRNOMXRenderer(parent, name) {
  mcRegisterTYRNClass("TYRNOMXDisplayRenderer", "TYRNOMXRenderer", CreateOMXDisplayRenderer);
  TYRNRenderPort* port = GetPortInfoRef(kVDSPort);
  // A memory device is made only when the port has none yet. ownDevice records that this renderer
  // must close it, while a device supplied by someone else is left alone.
  if (port && !port->GetVDSRef()) {
    ARTInitSystem();
    ownDevice = OMXCreateVDS();
    // Any result but 1 is a failure. The device is destroyed and the pointer nulled, so the
    // destructor skips it, the port stays empty and DrawIntoBuffers returns without drawing.
    if (OMXOpenDevice(ownDevice, "GDIMEMDevice", 127, 127, 0, nullptr, nullptr, nullptr) != 1) {
      Debug("Could not open the memory device \"GDIMEMDevice\"\n");
      OMXDestroyVDS(ownDevice);
      ownDevice = nullptr;
    } else {
      OMXSetSpeed(ownDevice, 15);
      const double origin[2] = {0, 0};
      OMXSetOrigin(ownDevice, origin);
      port->SetVDS(ownDevice);
    }
  }
  InitOMXRenderer();
}

TYRNOMXDisplayRenderer::~TYRNOMXDisplayRenderer() {
  // The ports, children of the renderer, are gone by now.
  if (!ownDevice) return;
  // The device is closed before it is destroyed, the reverse of the open and create steps in the
  // constructor.
  OMXCloseDevice(ownDevice);
  OMXDestroyVDS(ownDevice);
}

TYRNObject* TYRNOMXDisplayRenderer::CreateOMXDisplayRenderer(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new TYRNOMXDisplayRenderer(parent, name);
}

void TYRNOMXDisplayRenderer::RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) {
  if (!red || !green || !blue || !part) return;
  // The part is already relative to the tile, as DrawIntoBuffers expects, whereas the buffer
  // rectangle is in the view's raster pixels.
  const TYRNDRect active{double(part->x), double(part->y), double(part->width), double(part->height)};
  const TYRNDRect buffer = OMXTileRectOf(red);
  DrawIntoBuffers(red->GetDataRef(), green->GetDataRef(), blue->GetDataRef(), &active, &buffer);
}

void TYRNOMXDisplayRenderer::RenderRegion(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue,
                                          const XOMTRect<int>* range, const XOMRect* pixels, TYRNTileLayer* packed,
                                          PMHPreferPixmap* pixmap) {
  // A style changed since the last region must not be drawn from a cache.
  TYRNColorQuickStyleCache::GetInstance()->Clear();
  TYRNDefaultQuickStyleCache::GetInstance()->Clear();
  TYRNTKVViewLayer* view = GetTKVViewLayer();
  if (!view || !red || !green || !blue || !range || !pixels) return;
  // The tiles still to draw are merged into one buffer: a shape crossing
  // tile edges is drawn once, not once per tile it touches.
  TYRNTileAmalgamater* merger = TYRNTileAmalgamater::GetInstance(view);
  // Rows are passed before columns. A zero result means there is nothing to draw in the range, and
  // the tiles are left alone.
  if (!merger->CreateMinimalRegion(red, green, blue, range->y, range->height, range->x, range->width, 1)) return;
  XOMBag* merged = merger->MergeTilesIntoBuffers(1);
  if (!merged) return;
  // The merge's locks pass to the tiles this drawing validates, which
  // gives them back when the drawing ends.
  XOMBag* touched = GetTilesToValidateBag();
  XOMIter it;
  for (XOMObject* o = it.Start(merged); o; o = it.Next()) {
    // With a bag the locks are kept until the drawing ends; without one nobody else would give
    // them back, so they are released at once.
    if (touched)
      touched->Add(o);
    else
      static_cast<TYRNTile*>(o)->DecLockCount();
  }
  delete merged;
  const TYRNDRect buffer{double(merger->GetTileXOffset()), double(merger->GetTileYOffset()),
                         double(merger->GetColTileSize()), double(merger->GetRowTileSize())};
  TYRNDRect active = TYRNIntersectRects(
      TYRNDRect{double(pixels->x), double(pixels->y), double(pixels->width), double(pixels->height)}, buffer);
  // The active rectangle is clipped in view pixels and then moved to the buffer's origin: pixels
  // starting at 600 in a buffer that begins at 512 start at 88. An empty overlap is not moved, and
  // DrawIntoBuffers turns it away.
  if (active.width > 0) active.x -= buffer.x, active.y -= buffer.y;
  DrawIntoBuffers(merger->GetRedDataRef(), merger->GetGreenDataRef(), merger->GetBlueDataRef(), &active, &buffer);
  // A cancelled drawing leaves the tiles as they were: half a picture
  // must not pass for a drawn one.
  if (TYRNTaskCheckCancel()) return;
  // Copies the merged picture back to the single tiles. It must precede the packing, which reads
  // those tiles.
  merger->SplitBuffersIntoTiles(1);
  if (!packed) return;
  for (int row = merger->GetStartRow(); row <= merger->GetEndRow(); ++row)
    for (int col = merger->GetStartCol(); col <= merger->GetEndCol(); ++col) {
      TYRNTile *r = red->GetTileRef2(col, row), *g = green->GetTileRef2(col, row), *b = blue->GetTileRef2(col, row);
      // A tile is packed when at least one of its three channels is not yet valid. Positions where
      // a channel has no tile are skipped.
      if (r && g && b && !(r->IsValid() && g->IsValid() && b->IsValid()))
        PackTilesWithinPackedLayer(r, g, b, packed, pixmap);
    }
}

// Draws the collected items over the contents of the three buffers. The active rectangle is
// relative to the buffer, and the buffer rectangle gives its place and size in the view.
void TYRNOMXDisplayRenderer::DrawIntoBuffers(uint8_t* red, uint8_t* green, uint8_t* blue, const TYRNDRect* active,
                                             const TYRNDRect* buffer) {
  VDS_t* vds = GetVDS();
  if (!vds || !red || !green || !blue) return;
  // DrawThinShape and DrawPointMarker draw straight on this member, so it has to be set before the
  // walk begins.
  device = vds;
  // An empty area is rejected before the items are collected, so it costs no search.
  if (std::fabs(active->width) < 1e-9 || std::fabs(active->height) < 1e-9) {
    Debug(
        "\n\n\nTYRNOMXRenderer() - ActiveArea has zero area!\nThis should be short cut in "
        "TYRNRenderer.\n\n\n");
    return;
  }
  const int layers = GetVectorObjectCount();
  if (TYRNTaskCheckCancel()) return;
  ForgetTopology();
  // The areas are entered before the walk, because DrawItems asks these parameters for their
  // number and DrawItemClipped asks them for the clip rectangles.
  GetParams()->AddLayerAreas(layers);
  OMXItemTable items{CollectItems(*buffer)};
  if (!items.table) return;

  const TYRNPlacement placement{buffer->x, buffer->y, buffer->width, buffer->height};
  // The negated buffer origin moves view pixels into the buffer. With a view, the vertical value
  // is replaced below by the raster row of map origin (0, 0), measured from the top of the buffer.
  placementX = -buffer->x;
  placementY = -buffer->y;
  if (TYRNTKVViewLayer* view = GetTKVViewLayer()) {
    double x = 0, y = 0;
    view->MapToRaster(0, 0, &x, &y);
    placementY = y - buffer->y;
  }
  const int w = static_cast<int>(buffer->width), h = static_cast<int>(buffer->height);
  // The device is pointed at the buffers first, since the existing picture is then loaded into it
  // at the same width and height.
  OMXSetMedia(vds, w, h, red, green, blue);
  OMXRedraw(vds);
  // Shapes are drawn over what the renderers before this one left.
  OMXPutImage(vds, red, green, blue, w, h, 0, w, 0, h);
  // DrawThinShape gets each item first. Only its answer 2 leads to the full drawing; 0 and 1 mean
  // the item is finished.
  DrawItems(items.table, *buffer, active, [&](const TYRNDrawItem& item) {
    if (DrawThinShape(red, green, blue, &placement, &item) == 2) DrawShape(&item, &placement, 1);
  });
  // Flushing completes the device's work before the caller splits the buffers into tiles or uses
  // them.
  OMXFlush(vds);
}

void TYRNOMXDisplayRenderer::PrepareScale(TYRNMapArea* area) {
  VDS_t* vds = GetVDS();
  if (!vds || !area) return;
  // The scale turns representation units into pixels. Normally it is pixels per paper unit times
  // the area's factor, so symbols grow and shrink with the map.
  const double factor = area->GetScaleFactor();
  TYRNProject* project = OMXProjectOf(area);
  TYRNWysiwyg* wysiwyg = project ? dynamic_cast<TYRNWysiwyg*>(project->GetNamedChild("Wysiwyg")) : nullptr;
  TYRNTKVViewLayer* view = GetTKVViewLayer();
  double scale = GetPixelsPerPaperUnit() * factor;
  // Only a project that keeps symbols at their screen size says so; an
  // area of no project scales them with the map.
  if (wysiwyg && !wysiwyg->GetScaleMode() && view && view->GetMapArea()) {
    // The fixed value replaces the map's scale entirely, so zooming no longer changes the symbol
    // size.
    scale = kOMXFixedRep2Pix;
    // An overview shrinks its symbols as far as it shrinks the main view.
    if (auto* overview = dynamic_cast<TYRNOverview*>(view->GetView())) {
      // The project cannot be null here, since the wysiwyg object was found through it. With an
      // overview 200 pixels wide and a main view of 1000, the scale becomes 2.5 * 0.2 = 0.5. A
      // main view without width leaves it at 2.5, which avoids a division by zero.
      auto* main = dynamic_cast<TYRNRasterView*>(project->GetActiveView());
      if (main && main->GetViewportXSize() > 0)
        scale *= static_cast<double>(overview->GetViewportXSize()) / main->GetViewportXSize();
    }
  }
  OMXSetRep2PixScale(vds, scale);
  drawingScale = OMXGroundPerPaper(area, drawingScale);
}

// A part without a colour leaves the output as the caller set it; DrawThinShape starts from black.
void TYRNOMXDisplayRenderer::GetItemColor(XOMColor* out, const TYRNDrawItem* item) {
  const ARTPart_t* part = item ? ARTGetPart(item->style, item->partIndex) : nullptr;
  if (!part) return;
  const OMXColor2_t* colour = nullptr;
  if (ARTGetPartParam(part, ART_PARAM_COLOR, &colour) == 0 && colour) {
    // The conversion works on a copy, so the colour stored in the style keeps its own colour
    // space.
    OMXColor2_t rgb = *colour;
    OMXConvertColor(colour, &rgb, OMX_RGB);
    out->SetRGB(rgb.c.byte[0], rgb.c.byte[1], rgb.c.byte[2]);
    return;
  }
  int32_t packed = 0;
  // The second form packs the components as red, green, blue from the high byte down: 0xFF8000
  // gives 255, 128, 0.
  if (ARTGetPartParam(part, ART_PARAM_INTCOLOR, &packed) == 0)
    out->SetRGB((packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF);
}

int TYRNOMXDisplayRenderer::DrawThinShape(uint8_t*, uint8_t*, uint8_t*, const TYRNPlacement* placement,
                                          const TYRNDrawItem* item) {
  // Returns 0 when there is nothing to draw, 1 when the item was dealt with here, and 2 when the
  // caller has to draw it in full. Missing layer data, georeference or device cannot be handled by
  // the shortcut and so give 2.
  if (!item->layer || !item->layer->GetGDBLayer() || !item->georef || !device) return 2;
  ARTPart_t* part = ARTGetPart(item->style, item->partIndex);
  if (!part) return 0;
  double lx = item->low[0], ly = item->low[1], hx = item->high[0], hy = item->high[1];
  // Text whose box has no width or no height is dropped before any projection work.
  if (ARTGetPrimType(part->primitive) == ART_PRIM_TEXT && (std::fabs(hx - lx) < 1e-9 || std::fabs(hy - ly) < 1e-9))
    return 0;
  TYRNRenderingParams* p = GetParams();
  // The box corners are moved to the target projection before the georeference turns them into
  // pixels. If either transform fails the box cannot be judged, and the item goes to the full
  // drawing.
  if (p->NeedsTransform(item->layer)) {
    ProjInfo_t* source = p->GetSourceProjection(item->layer);
    ProjInfo_t* target = p->GetTargetProjection(item->layer);
    if (!GCTPTransform(source, lx, ly, target, &lx, &ly) || !GCTPTransform(source, hx, hy, target, &hx, &hy)) return 2;
  }
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  item->georef->GeorefToRaster(lx, ly, &x0, &y0);
  item->georef->GeorefToRaster(hx, hy, &x1, &y1);
  // The vertical axis may run the other way in the raster, so the low ground corner can become the
  // larger pixel value. Sorting makes the size and clip tests below valid.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0 -= placement->x;
  x1 -= placement->x;
  y0 -= placement->y;
  y1 -= placement->y;
  // A box at most one pixel wide or high looks like a line at this scale. One of 0.4 by 30 pixels
  // becomes a vertical stroke and one of 30 by 0.4 a horizontal one, while 30 by 40 returns 2.
  const bool thin = x1 - x0 <= 1.0;
  if (!thin && y1 - y0 > 1.0) return 2;
  if (!IsItemStyleVisible(item)) return 0;
  if (DrawPointMarker(x0, y0, x1, y1, placement, item)) return 1;
  const double cl = device->clipX0, ct = device->clipY0, cr = device->clipX1, cb = device->clipY1;
  if (x1 < cl || x0 >= cr || y1 < ct || y0 >= cb) return 2;

  // The cache remembers the colour of the part it was last given, so a run of thin shapes of the
  // same part reads the style once. RenderRegion clears it, since a part may change its colour
  // while its address stays the same.
  TYRNColorQuickStyleCache* cache = TYRNColorQuickStyleCache::GetInstance();
  XOMColor colour(0, 0, 0);
  if (cache->GetKey() == part && cache->GetColor(part)) {
    colour = *cache->GetColor(part);
  } else {
    if (item->style)
      GetItemColor(&colour, item);
    else
      GetLayerColor(item->layer, &colour);
    cache->SetColor(part, &colour);
  }
  OMXSetWidth(device, GetThinLineWidth());
  OMXColor_t rgb;
  OMXToRGB(colour, &rgb);
  OMXSetColor(device, &rgb);
  // The device counts rows from the bottom and the buffer from the top, so in a buffer 256 high
  // row 10 becomes 246. The stroke's ends are held to the clip rectangle before the flip.
  const double H = placement->height;
  GDBVertex line[2];
  if (thin)
    line[0] = {x0, H - std::max(y0, ct), 0}, line[1] = {x0, H - std::min(y1, cb), 0};
  else
    line[0] = {std::max(x0, cl), H - y0, 0}, line[1] = {std::min(x1, cr), H - y0, 0};
  OMXLine(device, line, 2);
  return 1;
}

int TYRNOMXDisplayRenderer::DrawPointMarker(double x0, double y0, double x1, double y1, const TYRNPlacement* placement,
                                            const TYRNDrawItem* item) {
  (void)x1;
  (void)y1;
  // Only an item without a style whose box is exactly one point gets a marker. For any other item
  // 0 tells DrawThinShape to go on.
  if (!item || item->style || item->low[0] != item->high[0] || item->low[1] != item->high[1] || !device) return 0;
  GetLayerColor(item->layer, layerColor);
  const double x = x0, y = y0;
  // The limit is the smaller of the clip's edge and the buffer's last pixel, so a clip reaching
  // past the buffer does not let a marker outside it through.
  const double right = std::min<double>(device->clipX1, placement->width - 1);
  const double bottom = std::min<double>(device->clipY1, placement->height - 1);
  // A point outside the limits still returns 1: it has been dealt with, and nothing else should
  // draw it.
  if (x < device->clipX0 || x > right || y < device->clipY0 || y > bottom) return 1;
  OMXColor_t rgb;
  OMXToRGB(*layerColor, &rgb);
  OMXSetColor(device, &rgb);
  OMXSetWidth(device, 0);
  const double Y = placement->height - y;
  // One polyline makes the whole cross by passing through the centre. For x 10 and Y 20 it runs
  // from 8 to 13 along the row, back to 10, then to 17 and up to 23 in the column.
  const GDBVertex cross[5] = {{x - 2, Y, 0}, {x + 3, Y, 0}, {x, Y, 0}, {x, Y - 3, 0}, {x, Y + 3, 0}};
  OMXLine(device, cross, 5);
  return 1;
}

// Rewrites the vertices in place, from ground coordinates to device pixels counted from the
// buffer's bottom. A second call on the same list would transform pixels as if they were ground.
// Without a georeference the list stays as it is.
void TYRNOMXDisplayRenderer::TransformVertices(TYRNGeoref* georef, TYRNVertexList* list,
                                               const TYRNPlacement* placement) {
  if (!georef) return;
  for (int i = 0; i < list->count; ++i) {
    GDBVertex& v = list->vertices[i];
    double x = 0, y = 0;
    georef->GeorefToRaster(v.x, v.y, &x, &y);
    v.x = x - placement->x;
    // With the buffer starting at row 512 and 256 high, raster row 600 is 88 from the top and
    // becomes 168 from the bottom.
    v.y = placement->height - (y - placement->y);
    v.z = 0;
  }
}

// Answers for point shapes alone; for other items it returns 0 and leaves the outputs unset. The
// corners keep the order low, high and are not sorted, so after the flip neither is sure to be the
// smaller.
int TYRNOMXDisplayRenderer::GetItemDeviceBox(const TYRNPlacement* placement, const TYRNDrawItem* item, double* first,
                                             double* second) {
  if (!item || !item->layer || !item->georef || !item->layer->IsPointShape(item->shapeId)) return 0;
  double x = 0, y = 0;
  item->georef->GeorefToRaster(item->low[0], item->low[1], &x, &y);
  first[0] = x - placement->x;
  first[1] = placement->height - (y - placement->y);
  item->georef->GeorefToRaster(item->high[0], item->high[1], &x, &y);
  second[0] = x - placement->x;
  second[1] = placement->height - (y - placement->y);
  return 1;
}

namespace {

// An area draws through its own outline when it has clip rings or a
// raster mask; any other area clips to its rectangle.
bool OMXClipsThroughOutline(const TYRNMapArea* area) {
  if (area->GetClipMode() == 2) return true;
  // A clip polygon counts only while clipping is enabled, and one without rings is treated as
  // none, so the area then clips to its rectangle.
  const gpc_polygon* polygon = area->IsClippingEnable() ? area->GetClipPolygon() : nullptr;
  return polygon && polygon->count > 0;
}

}  // namespace

// Returns nonzero when the clip is set and items may be drawn; on 0 DrawItems skips the items of
// the area. The active rectangle matters only on the outline path.
int TYRNOMXDisplayRenderer::DrawItemClipped(TYRNMapVectorLayer* layer, TYRNGeoref* georef, const TYRNDRect* rect,
                                            const TYRNDRect* second) {
  VDS_t* vds = GetVDS();
  if (!vds) return 0;
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!area || OMXClipsThroughOutline(area)) return DrawThroughClip(layer, georef, rect, second);
  // The previous area's clip is reset before the new rectangle is set, so the two do not add up.
  OMXInitClip(vds);
  TYRNDRect clipRect;
  if (!GetParams()->ClipRectForArea(area, *rect, &clipRect)) return 0;
  return GetClip()->ClipRect(vds, &clipRect, rect);
}

int TYRNOMXDisplayRenderer::DrawThroughClip(TYRNMapVectorLayer* layer, TYRNGeoref* georef, const TYRNDRect* rect,
                                            const TYRNDRect* second) {
  VDS_t* vds = GetVDS();
  return vds ? GetClip()->ClipToArea(vds, layer, georef, rect, second) : 0;
}

// A plain function with the registry's create signature, which TYRNInstallOMXRenderers registers
// in place of the static member.
TYRNObject* CreateOMXDisplayRenderer(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return TYRNOMXDisplayRenderer::CreateOMXDisplayRenderer(parent, name, tree);
}

// ---------------------------------------------------------------- print

TYRNOMXPrintRenderer::TYRNOMXPrintRenderer(TYRNObject* parent, const char* name) : TYRNOMXRenderer(parent, name) {
  mcRegisterTYRNClass("TYRNOMXPrintRenderer", "TYRNOMXRenderer", CreateOMXPrintRenderer);
  // Unlike the display renderer this one makes no device of its own. Until one is supplied,
  // RenderImage finds none and returns.
  InitOMXRenderer();
}

TYRNOMXPrintRenderer::~TYRNOMXPrintRenderer() = default;

TYRNObject* TYRNOMXPrintRenderer::CreateOMXPrintRenderer(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new TYRNOMXPrintRenderer(parent, name);
}

TYRNObject* CreateOMXPrintRenderer(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  return TYRNOMXPrintRenderer::CreateOMXPrintRenderer(parent, name, tree);
}

namespace {

// Shapes flip against the printable page, as the view layer's images do:
// the raster's top row lies at the top of the page, not at its bottom.
double PrintFlipHeight(TYRNTKVViewLayer* view) {
  // A missing page or one without height falls back to the view's height, so there is still a
  // height to flip against.
  const XOMTRect<double>* page = view->GetPrintPaperExtents();
  return page && page->height > 0 ? page->height : view->GetYSize();
}

}  // namespace

// The output goes to the print device rather than into tile memory, so the red tile serves only
// for its position and size and the other two are ignored.
void TYRNOMXPrintRenderer::RenderImage(TYRNTile* red, TYRNTile*, TYRNTile*, const XOMRect* part) {
  VDS_t* vds = GetVDS();
  TYRNTKVViewLayer* view = GetTKVViewLayer();
  if (!vds || !view || !view->GetPrintMode() || !red || !part) return;
  device = vds;
  if (part->width == 0 || part->height == 0) {
    Debug(
        "\n\n\nTYRNOMXPrintRenderer() - ActiveArea has zero area!\nThis should be short cut in "
        "TYRNRenderer.\n\n\n");
    return;
  }
  double ox = 0, oy = 0;
  view->GetPrintOrigin(&ox, &oy);
  // The vertical offset changes sign because the shapes are flipped against the page before they
  // reach the device.
  const double origin[2] = {ox, -oy};
  OMXSetOrigin(vds, origin);
  const TYRNDRect tile = OMXTileRectOf(red);
  ForgetTopology();
  GetParams()->AddLayerAreas(GetVectorObjectCount());
  OMXItemTable items{CollectItems(tile)};
  if (!items.table) return;
  double x = 0, y = 0;
  view->MapToRaster(0, 0, &x, &y);
  placementX = -tile.x;
  placementY = y - tile.y;
  // The placement covers the whole page from 0, 0 and not the tile, so shapes keep their page
  // position whichever tile is being printed. The tile limits the drawing through the clip.
  const TYRNPlacement placement{0, 0, view->GetXSize(), PrintFlipHeight(view)};
  // Every item that passes the clip is drawn in full. The shortcut for thin shapes draws pixel
  // strokes into a buffer and is not used on paper.
  DrawItems(items.table, tile, nullptr, [&](const TYRNDrawItem& item) { DrawShape(&item, &placement, 1); });
}

void TYRNOMXPrintRenderer::PrepareScale(TYRNMapArea* area) {
  VDS_t* vds = GetVDS();
  if (!vds || !area) return;
  double vx = 1, vy = 1;
  OMXGetVec2PixScale(vds, &vx, &vy);
  // The scale for the screen is multiplied by the device's horizontal vector-to-pixel factor,
  // which stays 1 if the device does not change it.
  OMXSetRep2PixScale(vds, GetPixelsPerPaperUnit() * area->GetScaleFactor() * vx);
  drawingScale = OMXGroundPerPaper(area, drawingScale);
}

void TYRNOMXPrintRenderer::TransformVertices(TYRNGeoref* georef, TYRNVertexList* list, const TYRNPlacement* placement) {
  if (!georef || list->count <= 0) return;
  // The whole list is transformed in one call. No tile offset is taken off, because the print
  // placement begins at 0, 0, and only the flip remains to be done.
  georef->GeorefToRaster(list->vertices, list->count);
  for (int i = 0; i < list->count; ++i) {
    list->vertices[i].y = placement->height - list->vertices[i].y;
    list->vertices[i].z = 0;
  }
}

int TYRNOMXPrintRenderer::DrawItemClipped(TYRNMapVectorLayer* layer, TYRNGeoref* georef, const TYRNDRect* rect,
                                          const TYRNDRect* second) {
  VDS_t* vds = GetVDS();
  TYRNTKVViewLayer* view = GetTKVViewLayer();
  if (!vds || !view) return 0;
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!area || OMXClipsThroughOutline(area)) return DrawThroughClip(layer, georef, rect, second);
  OMXInitClip(vds);
  double r[4] = {0, 0, 0, 0};
  view->ComputeActiveArea(area, r, nullptr);
  // The area's active rectangle, given as x, y, width and height, is cut down to the tile. The
  // page is passed as the reference so that the clip flips against the same height as the
  // vertices.
  const TYRNDRect inter = TYRNIntersectRects(TYRNDRect{r[0], r[1], r[2], r[3]}, *rect);
  const TYRNDRect whole{0, 0, view->GetXSize(), PrintFlipHeight(view)};
  return GetClip()->ClipRect(vds, &inter, &whole);
}

// Clips against the view rectangle instead of a buffer. The active rectangle is unused, as
// RenderImage passes none when printing.
int TYRNOMXPrintRenderer::DrawThroughClip(TYRNMapVectorLayer* layer, TYRNGeoref* georef, const TYRNDRect* rect,
                                          const TYRNDRect*) {
  VDS_t* vds = GetVDS();
  return vds ? GetClip()->ClipToViewRect(vds, layer, georef, rect) : 0;
}

// ---------------------------------------------------------------- groups

TYRNRenderer* CreateVectorRenderer(LayerItemArray* group, TYRNTKVViewLayer* view) {
  // The class is chosen by print mode and created through the registry, so TYRNInstallOMXRenderers
  // must have run first. Otherwise a message is logged and the result is null.
  if (!view) return nullptr;
  const char* className = view->GetPrintMode() ? "TYRNOMXPrintRenderer" : "TYRNOMXDisplayRenderer";
  TYRNCreateFunc create = GetTYRNRegistry()->GetCreateFunc(className);
  if (!create) {
    view->Debug("Do not know how to create renderer of type TYRNOMXRenderer\n");
    return nullptr;
  }
  auto* renderer = dynamic_cast<TYRNRenderer*>(create(view, "Renderer", nullptr));
  // The link leads from the renderer to the group it draws; a null group simply gets no link.
  if (renderer && group) renderer->MakeLink(group, "Displays", 0);
  return renderer;
}

void ConnectGroupLayers(LayerItemArray* group, TYRNTKVViewLayer* view, TYRNRenderer* renderer) {
  if (!group || !view || !renderer) return;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  // Counts the layers actually connected, not their positions in the group. With render flags 1,
  // 0, 1 the first and third layers get numbers 0 and 1, leaving no gap.
  int j = 0;
  for (int i = 0; i < group->GetCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(group->GetLayer(i));
    if (!layer || !group->GetRenderFlag(i)) continue;
    layer->ConnectRenderer(view, renderer, j);
    double r[4] = {0, 0, 0, 0};
    view->ComputeActiveArea(layer->GetArea(), r, nullptr);
    // A layer whose area is empty stays connected but does not widen the active rectangle.
    if (r[2] > 0 && r[3] > 0) {
      // The first rectangle found starts the union. Beginning from the zeros instead would stretch
      // it to the origin.
      x0 = any ? std::min(x0, r[0]) : r[0];
      y0 = any ? std::min(y0, r[1]) : r[1];
      x1 = any ? std::max(x1, r[0] + r[2]) : r[0] + r[2];
      y1 = any ? std::max(y1, r[1] + r[3]) : r[1] + r[3];
      any = true;
    }
    ++j;
  }
  XOMRect active;
  if (any) {
    // Rounding outward keeps partly covered pixels inside: edges at 10.3 and 20.2 give a start of
    // 10 and a width of 21 - 10 = 11.
    const int ix = static_cast<int>(std::floor(x0)), iy = static_cast<int>(std::floor(y0));
    active = XOMRect(ix, iy, static_cast<int>(std::ceil(x1)) - ix, static_cast<int>(std::ceil(y1)) - iy);
  }
  // Set even when no layer has a visible area. The renderer then receives the default rectangle
  // and does not keep one from an earlier connection.
  renderer->SetActiveArea(&active);
}

void TYRNInstallOMXRenderers() {
  TYRNRegistry* registry = GetTYRNRegistry();
  // The base class is registered without a create function and ahead of the two classes that name
  // it as their parent.
  registry->RegisterClass(nullptr, "TYRNOMXRenderer", "TYRNRenderer", nullptr);
  registry->RegisterClass(nullptr, "TYRNOMXDisplayRenderer", "TYRNOMXRenderer", CreateOMXDisplayRenderer);
  registry->RegisterClass(nullptr, "TYRNOMXPrintRenderer", "TYRNOMXRenderer", CreateOMXPrintRenderer);
  // The hooks are copied, completed and set as a whole, so hooks already installed by others
  // survive. It also makes a repeated call harmless to them.
  TYRNTKVViewLayerHooks hooks = *TYRNGetTKVViewLayerHooks();
  if (!hooks.createVectorRenderer) hooks.createVectorRenderer = CreateVectorRenderer;
  if (!hooks.connectGroupLayers) hooks.connectGroupLayers = ConnectGroupLayers;
  TYRNSetTKVViewLayerHooks(&hooks);
}
