// The vector highlight renderer's listeners on the map and its layers, the selection box that bounds each
// redraw, and the drawing of the selected shapes and the area frames into the view's buffers.
#include "cv/display/vectorhighlight.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/editing/selectioniterator.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/pvrtable.h"
#include "cv/mapmodel/renderstylemgr.h"
#include "cv/mapmodel/rstquadtree.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"

namespace {

// The selection's box grows by this many pixels on every side.
constexpr int64_t kTilePad = 69796168;

// The box comes from the application's active view, whichever view layer the asking renderer hangs
// under. Each step down the chain can fail: no application, an active view or box object of
// another class, nothing to bound. Every failure returns 0 with box left unwritten, so callers
// test the result before reading the four numbers.
int ActiveViewSelectionBox(double* box) {
  TKVApp* app = GetTKVApp();
  auto* view = app ? dynamic_cast<TYRNWUXView*>(app->GetActiveWUXView()) : nullptr;
  auto* selection = view ? dynamic_cast<SelectionsBoundingBox*>(view->GetSelectionBox()) : nullptr;
  GDBVertex low{}, high{};
  if (!selection || !selection->ComputeSelectionPaperBounds(&low, &high)) return 0;
  box[0] = low.x, box[1] = low.y, box[2] = high.x, box[3] = high.y;
  return 1;
}

// One value shared by every renderer, so replacing it changes the answer for all of them.
TYRNHighLightRendererHooks gSeams = {ActiveViewSelectionBox};

// A null hook counts as no selection. DrawIntoBuffers then skips the shapes but still goes on to
// the area frames.
int SelectionBox(double* box) { return gSeams.selectionBox ? gSeams.selectionBox(box) : 0; }

// Used after the sums are done in 64 bits: a value outside the int range stops at INT_MIN or
// INT_MAX instead of wrapping to the other sign.
int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The view pixels of a paper rectangle (x0, y0, x1, y1): the truncated top
// left corner, sizes from the floor of the near edge to the ceiling of the
// far one.
struct RasterSpan {
  double left, top, right, bottom;
};
// The corners are sorted per axis after conversion, since an axis of the paper may run against the
// pixel columns or rows. Two opposite corners are enough as long as the conversion does not
// rotate.
RasterSpan ToRaster(TYRNViewLayer* view, double x0, double y0, double x1, double y1) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  view->MapToRaster(x0, y0, &ax, &ay);
  view->MapToRaster(x1, y1, &bx, &by);
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}
// A span from 10.4 to 20.2 gives x = 10 and width 21 - 10 = 11, the pixels 10 to 20 with both
// partly covered ends. A span from 10.0 to 10.0 gives width 0, so a caller that must hit a single
// point adds a pixel itself.
XOMRect SpanRect(const RasterSpan& s) {
  return XOMRect(static_cast<int>(s.left), static_cast<int>(s.top),
                 static_cast<int>(std::ceil(s.right) - std::floor(s.left)),
                 static_cast<int>(std::ceil(s.bottom) - std::floor(s.top)));
}

}  // namespace

// The struct is copied, so the caller need not keep it, and null puts the active view's box back.
// Renderers are not told of the change; they meet it the next time they ask for the box.
void TYRNSetHighLightRendererHooks(const TYRNHighLightRendererHooks* seams) {
  gSeams = seams ? *seams : TYRNHighLightRendererHooks{ActiveViewSelectionBox};
}

// ------------------------------------------------------------ renderer

TYRNHighLightRenderer::TYRNHighLightRenderer(TYRNObject* parent, const char* name) : TYRNRenderer(parent, name) {
  mcRegisterTYRNClass("TYRNHighLightRenderer", "TYRNRenderer", CreateHighLightRenderer);
  TYRNTKVViewLayer* view = View();
  // A parent of another class gives a null view and so a null map; the methods that use them test
  // for both.
  map = view ? view->GetTKVMap() : nullptr;
  enhancer = new TYRNVectorHighlightEnhancer(this, "VECTOR_HIGHLIGHT", map);
  Listen(enhancer, JSelectionPreferenceChangeEvent::Code, OnSelectionEvent, EvUrgent);
  // The size given at opening is provisional, since drawing sets each tile's size and memory
  // through OMXSetMedia. If opening fails, device stays null and DrawIntoBuffers returns before
  // drawing anything, frames included.
  device = OMXCreateVDS();
  if (OMXOpenDevice(device, "GDIMEMDevice", 127, 127, 0, nullptr, nullptr, nullptr) != 1) {
    Debug("<TYRNHighLightRenderer> cannot open \"GDIMEMDevice\"\n");
    OMXDestroyVDS(device);
    device = nullptr;
  }
  InitSelectionTile();
}

TYRNHighLightRenderer::~TYRNHighLightRenderer() {
  // DestroyRespond may have done this already. The list is empty then and the second call does
  // nothing.
  RemoveListeners();
  delete current;
  delete previous;
  if (device) {
    OMXCloseDevice(device);
    OMXDestroyVDS(device);
  }
}

TYRNObject* TYRNHighLightRenderer::CreateHighLightRenderer(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new TYRNHighLightRenderer(parent, name);
}

void TYRNHighLightRenderer::DestroyRespond() {
  RemoveListeners();
  TYRNRenderer::DestroyRespond();
}

TYRNTKVViewLayer* TYRNHighLightRenderer::View() const { return dynamic_cast<TYRNTKVViewLayer*>(GetParent()); }

// Each registration is recorded with its code, callback and priority, because RemoveListeners
// passes the same values back to RemoveCallback. The renderer registers itself as the target,
// which is how the static callbacks find their object through GetTarget.
void TYRNHighLightRenderer::Listen(TYRNObject* object, int code, void (*callback)(XOMEvent*), int priority) {
  if (!object) return;
  object->AddCallback(code, callback, static_cast<EvPriority>(priority), this, nullptr);
  listening.push_back({object, code, callback, priority});
}

void TYRNHighLightRenderer::RemoveListeners() {
  for (const Listening& l : listening) {
    // Objects that went before the renderer took their registrations along.
    if (!GetTYRNRegistry()->Verify(l.object, nullptr)) continue;
    l.object->RemoveCallback(l.code, l.callback, static_cast<EvPriority>(l.priority), this, nullptr);
  }
  listening.clear();
}

void TYRNHighLightRenderer::ConnectMap(TYRNTKVViewLayer*) {
  if (!map) return;
  std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(static_cast<XOMObject*>((*layers)[i]));
    GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
    // The events are taken from the vector layer that owns the GDB layer, not from the map's
    // layer. A map layer without such an owner is skipped.
    TYRNVectorLayer* owner = gdb ? gdb->poOwner : nullptr;
    if (!owner) continue;
    Listen(owner, JSelectionChangeEvent::Code, OnSelectionEvent, EvUrgent);
    Listen(owner, JVectorChangeEvent::Code, OnSelectionEvent, EvLow);
  }
  for (int i = 0; i < map->GetChildCount(); ++i)
    if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i)))
      Listen(area, MAPAreaBorderChangedEvent::Code, OnAreaBorderChanged, EvUrgent);
  UpdateActiveArea();
  InitSelectionTile();
}

void TYRNHighLightRenderer::UpdateActiveArea() {
  TYRNTKVViewLayer* view = View();
  if (!view || !map) return;
  // The limits start inside out, so the first area's paper rectangle replaces them and later ones
  // widen them.
  double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
  for (int i = 0; i < map->GetChildCount(); ++i)
    if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i))) {
      const ANCRect r = area->GetPaperRect();
      x0 = std::min(x0, r.x0), y0 = std::min(y0, r.y0), x1 = std::max(x1, r.x1), y1 = std::max(y1, r.y1);
    }
  const RasterSpan s = ToRaster(view, x0, y0, x1, y1);
  // Converting a double that does not fit an int is undefined, so such values become 0 first.
  // Without any area the limits keep their huge start values; an extent beyond INT_MAX becomes a
  // zero size, which DrawIntoBuffers takes as a reason to stop.
  auto size = [](double v) { return v < 0 || v > INT_MAX ? 0 : static_cast<int>(v); };
  auto corner = [](double v) { return v < INT_MIN || v > INT_MAX ? 0 : static_cast<int>(v); };
  const XOMRect active(corner(s.left), corner(s.top), size(std::ceil(s.right) - std::floor(s.left) + 1),
                       size(std::ceil(s.bottom) - std::floor(s.top) + 1));
  SetActiveArea(&active);
}

// A box from pixel 100 to 200 gives x = max(0, 100 - 69796168) = 0 and width 100 + 139592336 + 1 =
// 139592437. Cut to an 800 pixel wide limit, that leaves x = 0 and width 800. The limit is the
// view layer's map area if it has one, otherwise the whole view.
XOMRect TYRNHighLightRenderer::SelectionTileRect(const double* box) {
  TYRNTKVViewLayer* view = View();
  if (!view) return XOMRect();
  const RasterSpan s = ToRaster(view, box[0], box[1], box[2], box[3]);
  // The padding is far wider than any view, so in practice the whole area
  // is redrawn; 64-bit arithmetic keeps it from wrapping.
  const int64_t x = std::max<int64_t>(0, static_cast<int64_t>(s.left) - kTilePad);
  const int64_t y = std::max<int64_t>(0, static_cast<int64_t>(s.top) - kTilePad);
  const int64_t w =
      std::max<int64_t>(1, static_cast<int64_t>(std::ceil(s.right) - std::floor(s.left)) + 2 * kTilePad + 1);
  const int64_t h =
      std::max<int64_t>(1, static_cast<int64_t>(std::ceil(s.bottom) - std::floor(s.top)) + 2 * kTilePad + 1);
  const XOMRect tile(ClampToInt(x), ClampToInt(y), ClampToInt(w), ClampToInt(h));
  XOMRect limit(0, 0, static_cast<int>(std::ceil(view->GetXSize())), static_cast<int>(std::ceil(view->GetYSize())));
  if (TYRNMapArea* area = view->GetMapArea()) {
    const ANCRect r = area->GetPaperRect();
    limit = SpanRect(ToRaster(view, r.x0, r.y0, r.x1, r.y1));
  }
  return tile.RectIntersect(limit);
}

// The cache takes two regions, and InvalidateSelectionTile uses both: the old box goes to the
// first, the new one to the second. An uncached renderer has the view's output cache invalidated
// instead.
void TYRNHighLightRenderer::Invalidate(const XOMRect& rect, int second) {
  TYRNTKVViewLayer* view = View();
  if (IsCached()) {
    if (second)
      InvalidateCacheRegion2(&rect, 0);
    else
      InvalidateCacheRegion1(&rect, 0);
  } else if (view) {
    // InvalidateOutputCache takes a pointer to a rectangle it could change, so it gets a copy.
    XOMRect copy = rect;
    view->InvalidateOutputCache(&copy);
  }
}

// Current and previous start as equal boxes, so the first later change already has an old tile to
// invalidate. Without a view or a selection the stored boxes stay as they are.
void TYRNHighLightRenderer::InitSelectionTile() {
  double box[4];
  if (!View() || !SelectionBox(box)) return;
  delete current;
  delete previous;
  current = new Box{{box[0], box[1], box[2], box[3]}};
  previous = new Box(*current);
  Invalidate(SelectionTileRect(current->v), 1);
}

// Reads the new box, invalidates the tile of the previous one and then that of the new one, and
// returns the rectangle around both. Afterwards previous is a copy of current, which makes the box
// just handled the old one of the next change. If there is neither an old nor a new box, the
// answer is null and no refresh is sent.
XOMRect* TYRNHighLightRenderer::InvalidateSelectionTile() {
  TYRNTKVViewLayer* view = View();
  if (!view || !map) return nullptr;
  DebugOver(2, "<TYRNHighLightRenderer[%s] = 0x%x::InvalidateSelectionTile()>\n", GetClassName(),
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
  // The cache is set up before the two tiles are marked in it.
  if (IsCached()) InitializeCache(view->GetRedLayer(), view->GetGreenLayer(), view->GetBlueLayer());
  double box[4];
  delete current;
  current = SelectionBox(box) ? new Box{{box[0], box[1], box[2], box[3]}} : nullptr;
  XOMRect* answer = nullptr;
  if (previous) {
    const XOMRect old = SelectionTileRect(previous->v);
    Invalidate(old, 0);
    answer = new XOMRect(old);
  }
  delete previous;
  previous = current ? new Box(*current) : nullptr;
  if (current) {
    const XOMRect now = SelectionTileRect(current->v);
    if (now.width != 0 || now.height != 0) {
      Invalidate(now, 1);
      if (answer)
        answer->Grow(now);
      else
        answer = new XOMRect(now);
    }
  }
  return answer;
}

int TYRNHighLightRenderer::SelectionBoxChanged() {
  double box[4];
  const int has = SelectionBox(box);
  // With no stored box, a box that has now appeared counts as a change. Otherwise one coordinate
  // has to move by at least 1e-9 paper units, so rounding noise does not cause a redraw.
  if (!current) return has;
  if (!has) return 0;
  for (int k = 0; k < 4; ++k)
    if (std::fabs(box[k] - current->v[k]) >= 1e-9) return 1;
  return 0;
}

// Serves three events: selection changes and vector changes of the layers, and the enhancer's
// preference changes. Editing a layer matters here only if it moved the selection's box, so a
// vector change is dropped early when the box is the same.
void TYRNHighLightRenderer::OnSelectionEvent(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNHighLightRenderer*>(event->GetTarget());
  if (!self) return;
  const int code = event->GetCode();
  // The rest of a burst is answered by this one redraw.
  DestroyMatchingEvents(EvAny, code, nullptr, self, OnSelectionEvent, nullptr);
  if (code == JVectorChangeEvent::Code && !self->SelectionBoxChanged()) return;
  std::unique_ptr<XOMRect> rect(self->InvalidateSelectionTile());
  TYRNTKVViewLayer* view = self->View();
  // A vector change ends here with its tiles invalidated. Selection and preference changes go on
  // to ask the view for a partial refresh of the returned rectangle.
  if (!rect || !view || code == JVectorChangeEvent::Code) return;
  auto* refresh = new JPartialViewRefreshEvent(view);
  refresh->rect = *rect;
  view->SendEvent(refresh);
}

// The redrawn rectangle is the area's pixels plus a margin of one. An area from 10.4 to 20.2 gives
// x = 9 and width 21 - 9 + 1 = 13, the pixels 9 to 21, while DrawAreaFrames draws its frame on 10
// and 20. Nothing is done while the active area has no height.
void TYRNHighLightRenderer::OnAreaBorderChanged(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNHighLightRenderer*>(event->GetTarget());
  auto* area = dynamic_cast<TYRNMapArea*>(static_cast<XOMObject*>(event->GetSource()));
  TYRNTKVViewLayer* view = self ? self->View() : nullptr;
  if (!view || !area || self->GetActiveArea()->height == 0) return;
  const ANCRect r = area->GetPaperRect();
  const RasterSpan s = ToRaster(view, r.x0, r.y0, r.x1, r.y1);
  const int x = static_cast<int>(s.left) - 1, y = static_cast<int>(s.top) - 1;
  XOMRect rect(x, y, static_cast<int>(std::ceil(s.right)) - x + 1, static_cast<int>(std::ceil(s.bottom)) - y + 1);
  view->InvalidateOutputCache(&rect);
  auto* refresh = new JPartialViewRefreshEvent(view);
  refresh->rect = rect;
  view->SendEvent(refresh);
}

// ------------------------------------------------------------ drawing

void TYRNHighLightRenderer::RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) {
  if (!red || !green || !blue || !part) return;
  // The whole tile is drawn whatever part says; part is only tested for null. Offset and size are
  // read from the red tile, so the green and blue ones must match it.
  const XOMRect buffer(red->GetXOff(), red->GetYOff(), red->GetXSize(), red->GetYSize());
  DrawIntoBuffers(red, green, blue, buffer);
}

// Draws the selected shapes first and the area frames over them. The shapes are skipped when
// nothing is selected or the selection's box misses this tile, but the frames are tried in either
// case.
void TYRNHighLightRenderer::DrawIntoBuffers(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect& buffer) {
  TYRNTKVViewLayer* view = View();
  if (!view || !map || !device) return;
  const XOMRect* active = GetActiveArea();
  if (IsActiveAreaSet() && (active->width == 0 || active->height == 0)) {
    Debug(
        "\n\n\nTYRNHighlightRenderer() - ActiveArea has zero area!\nThis should be short cut in "
        "TYRNRenderer.\n\n\n");
    return;
  }
  double box[4];
  SelectionIterator selected(map);
  bool draw = SelectionBox(box) && selected.Count() > 0;
  if (draw) {
    const RasterSpan s = ToRaster(view, box[0], box[1], box[2], box[3]);
    XOMRect boxRect = SpanRect(s);
    // The extra pixel lets the box of a single selected point, which can have no width or height,
    // still overlap the tile that holds it.
    boxRect.width += 1, boxRect.height += 1;
    draw = boxRect.Overlaps(buffer) != 0;
  }
  if (draw) {
    // The device works on the tile's own memory, and the tile's present pixels are put on it
    // first, so the highlights come on top of the picture already there.
    OMXSetMedia(device, buffer.width, buffer.height, red->GetDataRef(), green->GetDataRef(), blue->GetDataRef());
    OMXRedraw(device);
    OMXPutImage(device, red->GetDataRef(), green->GetDataRef(), blue->GetDataRef(), buffer.width, buffer.height, 0,
                buffer.width, 0, buffer.height);
    // Several selected shapes can belong to one layer, while DrawLayer draws every selected shape
    // it finds in the tile. Each layer is therefore kept once, in the order the selection first
    // names it.
    std::vector<TYRNMapVectorLayer*> layers;
    for (int id = selected.First(nullptr); id != -1; id = selected.Next(nullptr))
      if (TYRNMapVectorLayer* layer = selected.GetCurrent(nullptr))
        if (std::find(layers.begin(), layers.end(), layer) == layers.end()) layers.push_back(layer);
    for (TYRNMapVectorLayer* layer : layers) {
      if (TYRNTaskCheckCancel()) break;
      if (!layer->IsUserVisible()) continue;
      // A view layer tied to one map area draws just the layers of that area.
      if (view->GetMapArea() && layer->GetArea() != view->GetMapArea()) continue;
      DrawLayer(layer, buffer, buffer.height);
    }
    // Flushed before the frames, because DrawAreaFrames hands the same buffers to the device anew.
    // A cancelled loop passes here too.
    OMXFlush(device);
  }
  DrawAreaFrames(red, green, blue, buffer);
}

void TYRNHighLightRenderer::DrawLayer(TYRNMapVectorLayer* layer, const XOMRect& buffer, double tileHeight) {
  TYRNTKVViewLayer* view = View();
  TYRNMapArea* area = layer->GetArea();
  if (!area) return;
  const ANCRect paper = area->GetPaperRect();
  const XOMRect areaRect = SpanRect(ToRaster(view, paper.x0, paper.y0, paper.x1, paper.y1));
  const XOMRect clip = areaRect.RectIntersect(buffer);
  if (clip.width <= 0 || clip.height <= 0) return;
  OMXInitClip(device);
  // Device rows count from the bottom of the tile and view rows from the top, hence the
  // subtraction from tileHeight. With a 256 pixel tile at (256, 0) and a clip at (300, 10) sized
  // 100 by 50, x runs from 44 to 144 and y from 256 - 60 = 196 to 246.
  OMXRectClip(device, clip.x - buffer.x, tileHeight - (clip.y - buffer.y + clip.height), clip.x - buffer.x + clip.width,
              tileHeight - (clip.y - buffer.y));
  // The buffer's ground window, one pixel wider on every side.
  double gx[2], gy[2];
  for (int k = 0; k < 2; ++k) {
    double px = 0, py = 0;
    // For a tile at x = 256 with width 256, k = 0 gives 255 and k = 1 gives 513. The ground
    // corners are sorted afterwards, since ground y may run against the pixel rows.
    view->RasterToMap(buffer.x - 1 + k * (buffer.width + 2), buffer.y - 1 + k * (buffer.height + 2), &px, &py);
    area->PaperToGeoref(px, py, &gx[k], &gy[k]);
  }
  const GDBVertex low{std::min(gx[0], gx[1]), std::min(gy[0], gy[1]), 0};
  const GDBVertex high{std::max(gx[0], gx[1]), std::max(gy[0], gy[1]), 0};
  RSTQuadtree* tree = layer->GetQuadtree();
  if (!tree) return;
  int count = 0;
  LayerPVREntry** entries = tree->QuerySelected(&count, &low, &high);
  // Filed under one priority, the entries come out in shape id order.
  LayerPVRTable table;
  for (int i = 0; i < count; ++i) table.AddExisting(0, entries[i], nullptr);
  // This frees just the array. The entries it pointed to are still read through the table below.
  std::free(entries);
  // A layer in another coordinate system than its area's is brought to the
  // area's vertex by vertex.
  TYRNGeoref* own = layer->GetGeorefRef();
  // Vertices are converted only when both coordinate systems are known and differ; otherwise they
  // are taken as already in the area's.
  const bool reproject = own && area->GetGeorefRef() && !own->IsGeosysCompatible(area->GetGeorefRef());
  // Symbol outlines are laid out from the point's ground, so the enhancer
  // is given the way from the area's ground to the view's pixels.
  TYRNOwned<TYRNGeoref> toView(new TYRNGeoref(nullptr, "HighlightViewGeoref"));
  const double viewWidth = view->GetXSize(), viewHeight = view->GetYSize();
  double corner[2][2] = {{0, 0}, {0, 0}};
  for (int k = 0; k < 2; ++k) {
    double px = 0, py = 0;
    view->RasterToMap(k * viewWidth, k * viewHeight, &px, &py);
    area->PaperToGeoref(px, py, &corner[k][0], &corner[k][1]);
  }
  // A view without width or height cannot place its corners, so the shapes get a null georef
  // instead.
  const bool placed = viewWidth > 0 && viewHeight > 0;
  if (placed) {
    toView->SetXYSize(viewWidth, viewHeight);
    toView->SetULLRCorners(corner[0][0], corner[0][1], corner[1][0], corner[1][1]);
  }
  for (LayerPVREntry* e = table.First(); e && !TYRNTaskCheckCancel(); e = table.Next())
    DrawShape(layer, e, buffer, tileHeight, reproject, placed ? toView.get() : nullptr);
}

// Takes each ring from the layer's ground to the area's ground, then to paper, view pixels and
// tile pixels, and passes the result to the enhancer. Shapes without vertices or rings are
// skipped.
void TYRNHighLightRenderer::DrawShape(TYRNMapVectorLayer* layer, const LayerPVREntry* entry, const XOMRect& buffer,
                                      double tileHeight, bool reproject, TYRNGeoref* toView) {
  const int shapeId = entry->shapeId;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  TYRNMapArea* area = layer->GetArea();
  TYRNTKVViewLayer* view = View();
  GDBShape* shape = gdb ? GDBGetShapeRef(gdb, shapeId) : nullptr;
  int vertexCount = 0;
  GDBVertex* vertices = shape ? GDBGetVerticesRef(gdb, shapeId, &vertexCount) : nullptr;
  const int rings = shape ? GDBGetRingCount(gdb, shape, nullptr) : 0;
  if (!vertices || vertexCount < 1 || rings < 1) return;
  const int type = GDBGetShapeType(gdb, shapeId);
  // Types 2 and 4 take two passes, fill and then outline. Every ring is filled before the first
  // outline is drawn, so no fill covers the outline of a neighbouring ring.
  const int passes = type == 2 || type == 4 ? 2 : 1;
  TYRNHighlightItem item;
  // The part that drew the shape tells points of symbols and texts how to
  // show their selection.
  if (const StylePartRef* ref = entry->partRef) {
    item.style = ref->GetStyle();
    item.part = ref->GetPartIndex();
    item.styleList = ref->GetStyleList();
  }
  item.georef = toView;
  item.layer = gdb;
  item.shapeId = shapeId;
  const TYRNHighlightPlacement placement{static_cast<double>(buffer.x), static_cast<double>(buffer.y), tileHeight};
  // Each ring in the tile's pixels, worked out once for both passes.
  std::vector<std::vector<GDBVertex>> onTile;
  for (int r = 0; r < rings && !TYRNTaskCheckCancel(); ++r) {
    int first = 0, last = -1;
    // Last is inclusive: first 5 and last 9 make a ring of five vertices. A range that is reversed
    // or runs past the shape's vertices is skipped.
    if (!GDBGetRingInfo(gdb, shape, r, &first, &last, nullptr) || last < first || last >= vertexCount) continue;
    // The ring is a copy, because the steps below overwrite it and the layer's own vertices must
    // stay in ground units.
    std::vector<GDBVertex> ring(vertices + first, vertices + last + 1);
    bool transformed = true;
    for (GDBVertex& v : ring) {
      double xy[2] = {v.x, v.y};
      if (reproject && !area->TransformVertices(layer, xy, 1, 1)) {
        transformed = false;
        break;
      }
      v.x = xy[0], v.y = xy[1];
    }
    // One vertex that cannot be converted drops its whole ring, since a ring in mixed coordinates
    // would be drawn distorted. The other rings are still drawn.
    if (!transformed) {
      Debug("Could not transform shape %d\n", shapeId);
      continue;
    }
    area->GeorefVerticesToPaper(&ring[0].x, &ring[0].x, static_cast<int>(ring.size()));
    for (GDBVertex& v : ring) {
      double rx = 0, ry = 0;
      view->MapToRaster(v.x, v.y, &rx, &ry);
      // Moves the vertex into the tile and turns y upwards. In a 256 pixel high tile at (256,
      // 512), the view pixel (300, 600) becomes (44, 256 - 88) = (44, 168).
      v = {rx - buffer.x, tileHeight - (ry - buffer.y), 0};
    }
    onTile.push_back(std::move(ring));
  }
  for (int pass = 0; pass < passes; ++pass) {
    enhancer->SetDrawingPass(pass);
    // The rings of a shape with several are bracketed as one area, and the bracket must be closed
    // in each pass.
    if (rings > 1) OMXStartArea(device);
    for (const std::vector<GDBVertex>& ring : onTile)
      enhancer->DrawSelectedShape(ring.data(), static_cast<int>(ring.size()), item, device, placement);
    if (rings > 1) OMXEndArea(device);
  }
  // The fill pass leaves the device translucent.
  OMXSetTransparency(device, 0.0);
}

// Draws a red frame around each area that shows its border and touches this tile. It sets up the
// device itself, because it also runs when no shapes were drawn.
void TYRNHighLightRenderer::DrawAreaFrames(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect& buffer) {
  TYRNTKVViewLayer* view = View();
  for (int i = 0; i < map->GetChildCount(); ++i) {
    auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i));
    if (!area || !area->IsBorderShown()) continue;
    const ANCRect paper = area->GetPaperRect();
    const XOMRect r = SpanRect(ToRaster(view, paper.x0, paper.y0, paper.x1, paper.y1));
    if (!r.Overlaps(buffer)) continue;
    const double h = buffer.height;
    OMXSetMedia(device, buffer.width, buffer.height, red->GetDataRef(), green->GetDataRef(), blue->GetDataRef());
    OMXRedraw(device);
    OMXPutImage(device, red->GetDataRef(), green->GetDataRef(), blue->GetDataRef(), buffer.width, buffer.height, 0,
                buffer.width, 0, buffer.height);
    OMXSetWidth(device, 0);
    OMXSetRgbColor(device, 255, 0, 0);
    // Clears the clip that DrawLayer may have left at an area's edge and opens it to the whole
    // tile.
    OMXInitClip(device);
    OMXRectClip(device, 0, 0, buffer.width, buffer.height);
    // The frame lies on the outermost pixels inside the area. In a 256 pixel tile at (256, 0), an
    // area at (300, 10) sized 100 by 50 gives x from 44 to 143 and y from 245 down to 196. The
    // fifth vertex repeats the first to close the line.
    const double x0 = r.x - buffer.x, x1 = x0 + r.width - 1;
    const double y0 = h - (r.y - buffer.y) - 1, y1 = y0 - r.height + 1;
    const GDBVertex frame[5] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    OMXLine(device, frame, 5);
    OMXFlush(device);
  }
}
