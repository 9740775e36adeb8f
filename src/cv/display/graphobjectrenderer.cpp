// The graph object renderer's ports and layer order, its drawing of objects into the view's tiles, and the
// collection of object changes merged into one refresh on an idle pass.
#include "cv/display/graphobjectrenderer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/renderport.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/graphobject.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// The two ports run in parallel: layer i of the georef port belongs to the object at layer i of
// the object port, and is null for objects placed directly on the map.
constexpr int kObjectPort = 0;
constexpr int kGeorefPort = 1;
constexpr double kZero = 1e-9;

using Extents = TYRNGraphObjectRenderer::Extents;

// Unknown extents: the object may draw anywhere.
bool IsUnknown(const Extents& e) {
  // Only four values near zero count as unknown. A box such as {0, 0, 5, 0} is known and is tested
  // like any other.
  for (double v : e.v)
    if (std::fabs(v) >= kZero) return false;
  return true;
}

// Rectangles of any sign of size, compared as the closed spans they cover.
bool Overlap(const double* a, const double* b) {
  // Turns a start and a signed size into low and high ends: 10 with size -4 spans 6 to 10. Because
  // the ends are included, spans 0 to 5 and 5 to 8 overlap.
  auto span = [](const double* r, int axis, double* lo, double* hi) {
    *lo = std::min(r[axis], r[axis] + r[axis + 2]);
    *hi = std::max(r[axis], r[axis] + r[axis + 2]);
  };
  for (int axis = 0; axis < 2; ++axis) {
    double alo, ahi, blo, bhi;
    span(a, axis, &alo, &ahi);
    span(b, axis, &blo, &bhi);
    if (ahi < blo || bhi < alo) return false;
  }
  return true;
}

// Accepts negative sizes and returns sizes that are zero or more. In x, 10 with width -4 and 12
// with width 3 give 6 to 15, so x is 6 and the width 9.
Extents Union(const Extents& a, const Extents& b) {
  const double x0 = std::min({a.v[0], a.v[0] + a.v[2], b.v[0], b.v[0] + b.v[2]});
  const double x1 = std::max({a.v[0], a.v[0] + a.v[2], b.v[0], b.v[0] + b.v[2]});
  const double y0 = std::min({a.v[1], a.v[1] + a.v[3], b.v[1], b.v[1] + b.v[3]});
  const double y1 = std::max({a.v[1], a.v[1] + a.v[3], b.v[1], b.v[1] + b.v[3]});
  return {{x0, y0, x1 - x0, y1 - y0}};
}

// The view pixels that a map rectangle (x0, y0, x1, y1) covers.
XOMRect ToRaster(TYRNViewLayer* view, double x0, double y0, double x1, double y1) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  view->MapToRaster(x0, y0, &ax, &ay);
  view->MapToRaster(x1, y1, &bx, &by);
  // The corners are sorted after the conversion, since a map axis may run against the pixel axis.
  const double lx = std::min(ax, bx), hx = std::max(ax, bx);
  const double ly = std::min(ay, by), hy = std::max(ay, by);
  // The size is taken between whole pixels so that partly covered ones count: 2.3 to 5.1 gives x =
  // 2 and width 6 - 2 = 4.
  return XOMRect(static_cast<int>(lx), static_cast<int>(ly), static_cast<int>(std::ceil(hx) - std::floor(lx)),
                 static_cast<int>(std::ceil(hy) - std::floor(ly)));
}

XOMRect WholeView(TYRNViewLayer* view) {
  // A view without a red layer is treated as one pixel by one.
  const bool sized = view->GetRedLayer() != nullptr;
  return XOMRect(0, 0, static_cast<int>(std::ceil(sized ? view->GetXSize() : 1.0)),
                 static_cast<int>(std::ceil(sized ? view->GetYSize() : 1.0)));
}

Extents ExtentsOf(TYRNGraphObject* object) {
  // Starts as the unknown value, so an object that writes no box is treated as one that may draw
  // anywhere.
  Extents e{{0, 0, 0, 0}};
  object->GetBoundingBox(e.v);
  return e;
}

}  // namespace

TYRNGraphObjectRenderer::TYRNGraphObjectRenderer(TYRNObject* parent, const char* name) : TYRNRenderer(parent, name) {
  mcRegisterTYRNClass("TYRNGraphObjectRenderer", "TYRNRenderer", Create);
  // Only a renderer under a toolkit view layer gets a device. For others it stays null and
  // RenderImage returns without drawing.
  if (dynamic_cast<TYRNTKVViewLayer*>(parent)) {
    device = OMXCreateVDS();
    const double origin[3] = {0, 0, 0};
    // The size given here is provisional, as RenderImage sets the media to the size of each tile.
    // A device that fails to open is destroyed and nulled, so the destructor does not close it.
    if (OMXOpenDevice(device, "GDIMEMDevice", 127, 127, 0, nullptr, nullptr, nullptr) == 1) {
      OMXSetOrigin(device, origin);
    } else {
      Debug("<TYRNGraphObjectRenderer> cannot open \"GDIMEMDevice\"\n");
      OMXDestroyVDS(device);
      device = nullptr;
    }
  }
}

TYRNGraphObjectRenderer::~TYRNGraphObjectRenderer() {
  // The dispatcher holds a plain pointer to this object, so a pending pass has to be withdrawn
  // before the object goes, or IdlePass would run on freed memory.
  if (idleRegistered)
    if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->DeregisterIdleFunction(IdlePass, this);
  if (device) {
    OMXCloseDevice(device);
    OMXDestroyVDS(device);
  }
  changes.clear();
  drawn.clear();
}

TYRNObject* TYRNGraphObjectRenderer::Create(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new TYRNGraphObjectRenderer(parent, name);
}

void TYRNGraphObjectRenderer::Fill(TYRNRenderer* renderer, TYRNMap*) {
  auto* self = dynamic_cast<TYRNGraphObjectRenderer*>(renderer);
  if (!self) return;
  // The object port exists only after Setup, so its presence tells a used renderer from a new one.
  if (self->GetPortInfoRef(kObjectPort))
    self->Reset();
  else
    self->Setup();
}

TYRNTKVViewLayer* TYRNGraphObjectRenderer::View() const { return dynamic_cast<TYRNTKVViewLayer*>(GetParent()); }

void TYRNGraphObjectRenderer::MakePorts() {
  SetPort(new TYRNRenderPort(this, "GraphObject", -1, -1, "TYRNGraphObject"), kObjectPort);
  SetPort(new TYRNRenderPort(this, "Georef", 0, -1, "TYRNGeoref"), kGeorefPort);
}

void TYRNGraphObjectRenderer::DropPorts() {
  TYRNRenderPort* objects = GetPortInfoRef(kObjectPort);
  TYRNRenderPort* georefs = GetPortInfoRef(kGeorefPort);
  // Several objects of one area share its georeferencing: each once.
  std::set<TYRNObject*> owned;
  // The georefs are gathered while the layers still hold them and destroyed last, when no port
  // refers to them any more. The graph objects belong to the map or its areas and are only
  // unhooked here.
  for (int i = 0; georefs && i < georefs->GetNumLayers(); ++i)
    if (TYRNObject* g = georefs->GetLayerRef(i)) owned.insert(g);
  for (TYRNRenderPort* port : {objects, georefs}) {
    if (!port) continue;
    for (int i = port->GetNumLayers() - 1; i >= 0; --i) port->SetLayer(nullptr, i);
    port->ChangeParent(nullptr);
    port->DestroyNow();
  }
  for (TYRNObject* g : owned) g->DestroyNow();
}

void TYRNGraphObjectRenderer::Setup() {
  MakePorts();
  RebuildLayers();
  // The cache is set up once, here. Reset keeps it and only invalidates its contents.
  SetupCache(RCT_CACHE_BEFORE);
  if (TYRNTKVViewLayer* view = View())
    InitializeCache(view->GetRedLayer(), view->GetGreenLayer(), view->GetBlueLayer());
  InvalidateCache(nullptr, 0);
}

void TYRNGraphObjectRenderer::Reset() {
  DropPorts();
  // The entries are keyed by layer index, and rebuilding hands out the indices anew, so old
  // entries would name the wrong objects.
  drawn.clear();
  MakePorts();
  RebuildLayers();
  InvalidateCache(nullptr, 0);
}

void TYRNGraphObjectRenderer::RebuildLayers() {
  TYRNTKVViewLayer* view = View();
  TYRNMap* map = view ? view->GetTKVMap() : nullptr;
  TYRNRenderPort* objects = GetPortInfoRef(kObjectPort);
  TYRNRenderPort* georefs = GetPortInfoRef(kGeorefPort);
  if (!map || !objects || !georefs) return;
  const XOMRect whole = WholeView(view);
  // The whole view is the starting value; when the view shows a single area it is narrowed to that
  // area's rectangle below.
  SetActiveArea(&whole);

  std::vector<std::pair<TYRNObject*, TYRNGeoref*>> pairs;
  // Takes direct children only. The order of collection matters, because the stable sort keeps it
  // among equal priorities: the map's own objects come before those of its areas.
  auto collect = [&pairs](TYRNObject* parent, TYRNGeoref* georef) {
    for (int i = 0; i < parent->GetChildCount(); ++i) {
      TYRNObject* child = parent->GetChild(i);
      if (child && child->IsA("TYRNGraphObject")) pairs.emplace_back(child, georef);
    }
  };
  collect(map, nullptr);
  auto areaGeoref = [&](TYRNMapArea* area) {
    XOMRect rect;
    // One georef is made per call and shared by all objects of that area, which is why DropPorts
    // gathers them in a set before destroying them.
    TYRNGeoref* georef = view->CreateWarpGeoref(area, &rect, nullptr);
    return std::make_pair(georef, rect);
  };
  // A view that shows one area draws the map's own objects and those of that area; otherwise the
  // objects of every area are taken.
  if (TYRNMapArea* shown = view->GetMapArea()) {
    auto [georef, rect] = areaGeoref(shown);
    SetActiveArea(&rect);
    collect(shown, georef);
  } else {
    for (int i = 0; i < map->GetChildCount(); ++i)
      if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i))) collect(area, areaGeoref(area).first);
  }
  // Equal priorities keep their child order: the priority comparison
  // never answers "equal", so it cannot drive a sort by itself.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return TYRNGraphObject::PriorityLess(a.first, b.first); });
  // The index is also the drawing order: RenderImage goes through the layers upwards, so objects
  // sorted later paint over earlier ones.
  for (size_t i = 0; i < pairs.size(); ++i) {
    objects->SetLayer(pairs[i].first, static_cast<int>(i));
    georefs->SetLayer(pairs[i].second, static_cast<int>(i));
  }
}

void TYRNGraphObjectRenderer::PortUpdated(TYRNRenderPort* port, int index, TYRNObject* oldObject,
                                          TYRNObject* newObject) {
  TYRNRenderer::PortUpdated(port, index, oldObject, newObject);
  // Georefs and emptied layers stop here; only graph objects get callbacks.
  if (!dynamic_cast<TYRNGraphObject*>(newObject)) return;
  // The layer index travels as user data, so that ObjectDestroyedCB finds the layer without a
  // search.
  newObject->AddCallback(WObjectDestroyEvent::Code, ObjectDestroyedCB, EvImmediate, this,
                         reinterpret_cast<void*>(static_cast<intptr_t>(index)));
  newObject->AddCallback(JGOVisibilityChangedEvent::Code, VisibilityChangedCB, EvNormal, this, nullptr);
  newObject->AddCallback(JGOModifiedEvent::Code, ModifiedCB, EvNormal, this, nullptr);
}

void TYRNGraphObjectRenderer::RenderRegion(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue,
                                           const XOMTRect<int>* range, const XOMRect* pixels, TYRNTileLayer* packed,
                                           PMHPreferPixmap* pixmap) {
  // Lists afresh what this region needs. RenderImage draws only what is listed, so the list must
  // be complete before the base class renders at the end.
  drawn.clear();
  TYRNTKVViewLayer* view = View();
  TYRNRenderPort* objects = GetPortInfoRef(kObjectPort);
  if (view && objects && pixels) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    view->RasterToMap(pixels->x, pixels->y, &x0, &y0);
    view->RasterToMap(pixels->x + pixels->width, pixels->y + pixels->height, &x1, &y1);
    // Width or height may be negative when an axis is reversed; Overlap allows for that.
    const double region[4] = {x0, y0, x1 - x0, y1 - y0};
    for (int i = 0; i < objects->GetNumLayers() && !TYRNTaskCheckCancel(); ++i) {
      auto* object = dynamic_cast<TYRNGraphObject*>(objects->GetLayerRef(i));
      if (!object || !object->GetDisplayable()) continue;
      const Extents e = ExtentsOf(object);
      // An object of unknown extents is always kept, since nothing proves it lies outside the
      // region.
      if (!IsUnknown(e) && !Overlap(e.v, region)) continue;
      object->Prepare(view);
      // The extents are stored along with the index, so that RenderImage can test each tile
      // without asking the object again.
      drawn[i] = e;
    }
  }
  TYRNRenderer::RenderRegion(red, green, blue, range, pixels, packed, pixmap);
}

void TYRNGraphObjectRenderer::RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) {
  TYRNTKVViewLayer* view = View();
  TYRNRenderPort* objects = GetPortInfoRef(kObjectPort);
  TYRNRenderPort* georefs = GetPortInfoRef(kGeorefPort);
  // With nothing listed the tile keeps its pixels and the device is left alone.
  if (!device || !view || !objects || !georefs || !red || !green || !blue || !part || drawn.empty()) return;
  const int w = red->GetXSize(), h = red->GetYSize();
  const double ox = red->GetXOff(), oy = red->GetYOff();
  uint8_t* planes[3] = {red->GetDataRef(), green->GetDataRef(), blue->GetDataRef()};
  OMXSetMedia(device, w, h, planes[0], planes[1], planes[2]);
  OMXRedraw(device);
  // The tile's present pixels go into the device first, so that the objects are drawn over the
  // layers beneath them.
  OMXPutImage(device, planes[0], planes[1], planes[2], w, h, 0, w, 0, h);
  OMXInitClip(device);
  // The device counts rows from the bottom, the tile from the top. In a tile 100 high, a part at y
  // = 10 with height 20 is clipped to rows 70 to 90.
  OMXRectClip(device, part->x, h - part->y - part->height, part->x + part->width, h - part->y);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->RasterToMap(ox + part->x, oy + part->y, &x0, &y0);
  view->RasterToMap(ox + part->x + part->width, oy + part->y + part->height, &x1, &y1);
  // Sorted to a positive size, because this rectangle is also handed to each object's Draw.
  const double visible[4] = {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
  ViewConverter plain(ox, oy, h, view);
  // The map iterates by rising index, which keeps the priority order set in RebuildLayers.
  for (const auto& [index, extents] : drawn) {
    if (TYRNTaskCheckCancel()) break;
    auto* object =
        index < objects->GetNumLayers() ? dynamic_cast<TYRNGraphObject*>(objects->GetLayerRef(index)) : nullptr;
    // A second, finer test: the object touched the region, but it may miss this part of the tile.
    // A layer emptied since the list was made is skipped too.
    if (!object || (!IsUnknown(extents) && !Overlap(extents.v, visible))) continue;
    auto* georef = index < georefs->GetNumLayers() ? dynamic_cast<TYRNGeoref*>(georefs->GetLayerRef(index)) : nullptr;
    // Objects of an area are placed through its georef; the map's own objects share the plain
    // converter.
    if (georef) {
      GeorefViewConverter placed(ox, oy, h, view, georef);
      object->Draw(device, visible, &placed);
    } else {
      object->Draw(device, visible, &plain);
    }
  }
  OMXFlush(device);
}

// ------------------------------------------------------------ changes

void TYRNGraphObjectRenderer::NoteChange(TYRNObject* object) {
  auto* graph = dynamic_cast<TYRNGraphObject*>(object);
  // Only the first change of a burst registers the pass; later ones just add their extents.
  if (changes.empty() && !idleRegistered) {
    if (XOMDispatcher* dispatcher = XOMGetDispatcher()) {
      dispatcher->RegisterIdleFunction(IdlePass, 1, this);
      idleRegistered = 1;
    }
  }
  // The extents are read now, because the object may have moved or been destroyed by the time the
  // pass runs.
  if (GetParent() && graph) changes.push_back(ExtentsOf(graph));
}

void TYRNGraphObjectRenderer::ObjectDestroyedCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNGraphObjectRenderer*>(event->GetTarget());
  if (!self) return;
  const int index = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  TYRNRenderPort* objects = self->GetPortInfoRef(kObjectPort);
  // The source is compared because the index dates from when the callback was added, and the layer
  // may hold another object by now.
  if (objects && index < objects->GetNumLayers() && objects->GetLayerRef(index) == event->GetSource())
    objects->SetLayer(nullptr, index);
  self->drawn.erase(index);
  self->NoteChange(dynamic_cast<TYRNObject*>(event->GetSource()));
}

void TYRNGraphObjectRenderer::VisibilityChangedCB(XOMEvent* event) {
  // Unlike ModifiedCB this does not ask whether the object is displayable: one that was just
  // hidden must still be wiped from the picture.
  if (auto* self = dynamic_cast<TYRNGraphObjectRenderer*>(event->GetTarget()))
    self->NoteChange(dynamic_cast<TYRNObject*>(event->GetSource()));
}

void TYRNGraphObjectRenderer::ModifiedCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNGraphObjectRenderer*>(event->GetTarget());
  auto* object = dynamic_cast<TYRNGraphObject*>(event->GetSource());
  if (self && object && object->GetDisplayable()) self->NoteChange(object);
}

void TYRNGraphObjectRenderer::Merge() {
  auto overlapping = [](const Extents& a, const Extents& b) {
    // A negative size covers one unit more the other way.
    auto normal = [](const Extents& e) {
      Extents n = e;
      // Applies to the test only: x = 10 with width -5 is compared as 6 to 10, while Union still
      // joins the full 5 to 10.
      for (int k = 2; k < 4; ++k)
        if (n.v[k] < 0) n.v[k] += 1;
      return n;
    };
    return Overlap(normal(a).v, normal(b).v);
  };
  // Starts over after each merge, because the grown rectangle may now reach one it missed before.
  // With spans 0 to 2, 5 to 7 and 1 to 6, the first and third join to 0 to 6, which then takes in
  // 5 to 7. Each merge removes an entry, so the loop ends.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < changes.size() && !merged; ++i)
      for (size_t j = i + 1; j < changes.size() && !merged; ++j)
        if (overlapping(changes[i], changes[j])) {
          changes[i] = Union(changes[i], changes[j]);
          changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
  }
}

void TYRNGraphObjectRenderer::IdlePass(void* data) {
  auto* self = static_cast<TYRNGraphObjectRenderer*>(data);
  // The pass runs once per registration. Clearing the flag as well lets a later change register it
  // again.
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->DeregisterIdleFunction(IdlePass, self);
  self->idleRegistered = 0;
  TYRNTKVViewLayer* view = self->View();
  if (!view) {
    self->changes.clear();
    return;
  }
  XOMRect shownArea;
  TYRNMapArea* area = view->GetMapArea();
  if (area) {
    const ANCRect a = area->GetPaperRect();
    shownArea = ToRaster(view, a.x0, a.y0, a.x1, a.y1);
  }
  // When the view shows one area, nothing outside that area's paper rectangle is refreshed.
  auto limit = [&](const XOMRect& r) { return area ? r.RectIntersect(shownArea) : r; };
  auto send = [&](const XOMRect& r) {
    auto* refresh = new JPartialViewRefreshEvent(view);
    refresh->rect = r;
    view->SendEvent(refresh);
  };
  // One change of unknown extents calls for the whole view, which makes the other rectangles
  // pointless. This has to come before Merge, which would take the four zeros for a point at the
  // map origin and lose their meaning.
  if (std::any_of(self->changes.begin(), self->changes.end(), IsUnknown)) {
    self->InvalidateCache(nullptr, 0);
    send(limit(WholeView(view)));
    self->changes.clear();
    return;
  }
  self->Merge();
  XOMRect all;
  bool any = false;
  for (const Extents& e : self->changes) {
    const XOMRect r = limit(ToRaster(view, e.v[0], e.v[1], e.v[0] + e.v[2], e.v[1] + e.v[3]));
    // The cache is invalidated rectangle by rectangle, but one refresh covers them all: changes at
    // pixels 0 to 10 and 90 to 100 spoil two small pieces and send 0 to 100.
    self->InvalidateCache(&r, 0);
    if (any) {
      all.Grow(r);
    } else {
      // The first rectangle is copied, not grown into, so the default value of the empty start
      // never enters the result.
      all = r;
      any = true;
    }
  }
  // Emptied before the event goes out, so that changes noted while it is handled start a new burst
  // and are not wiped here.
  self->changes.clear();
  if (any) send(all);
}
