// The view layer's following of its map, building the renderer chain from the drawing queue (clipped to the area
// and its clipping bitmap), warping raster sources into the view, and turning changes into refreshes.
#include "cv/mapmodel/tkvviewlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/omxrst/geometry.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnmatrix.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/tyrnprocess.h"
#include "base/render/renderers/tyrnwarper.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rastertransparency.h"
#include "cv/mapmodel/renderqueue.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/mapmodel/wysiwyg.h"

namespace {

// Builds a linked chain of renderers for one map view and keeps it in step with the map's events.
// CreateRenderingChain takes an installed queue of layer groups or asks the map for one,
// BuildChain turns the shown items into renderers, and the overlays follow them. Map events arrive
// at static callbacks, which merge queued repeats and then either reset the chain or invalidate
// the output cache and send a view event. The warping methods turn paper rectangles into view
// pixels and are reached by the map layers through hooks. The views share one hook table, gSeams.
TYRNTKVViewLayerHooks gSeams{};

// The cast is unchecked, so the callbacks below must be registered with a view layer as their
// target.
TYRNTKVViewLayer* Self(XOMEvent* event) { return static_cast<TYRNTKVViewLayer*>(event->GetTarget()); }

// The table a LUT or PCT layer holds; anything else stands for itself.
TYRNObject* TableOf(TYRNObject* object) {
  if (!object) return nullptr;
  // Both names in the list lead to the same static cast, so a class name added here must belong to
  // a class derived from TYRNLUTLayer; the next line has the same rule for TYRNPCTLayer.
  if (object->IsAmong("TYRNLUTLayer|TYRNBreakPointLUTLayer")) return static_cast<TYRNLUTLayer*>(object)->GetLUTRef();
  if (object->IsAmong("TYRNPCTLayer|TYRNBreakPointPCTLayer")) return static_cast<TYRNPCTLayer*>(object)->GetPCTRef();
  return object;
}

// Null means either that the layer has no such port or that nothing is bound to it; callers do not
// tell the two apart.
TYRNObject* BoundObject(const TYRNMapLayer* layer, const char* portName) {
  TYRNMapLayerPort* port = layer->FindPort(portName);
  return port ? port->GetObject() : nullptr;
}

// A layer's rectangle on the paper (x0, y0, x1, y1): its extents within
// the area, or the area's paper rectangle without a layer.
void PaperRectOf(TYRNMapArea* area, TYRNMapLayer* layer, double* rect) {
  if (layer) {
    layer->GetExtentsInArea(rect);
    return;
  }
  const ANCRect paper = area ? area->GetPaperRect() : ANCRect{};
  rect[0] = paper.x0;
  rect[1] = paper.y0;
  rect[2] = paper.x1;
  rect[3] = paper.y1;
}

// The clipping bitmap layer that limits what the area draws, or null.
TYRNMapLayer* ClippingLayerOf(TYRNMapArea* area) {
  return area && area->IsClippingEnable() ? area->GetClipBitmapLayer() : nullptr;
}

// Trims a span to 0..limit. With limit 50, a start of -20 and length 100 first become 0 and 80,
// then 0 and 50; a start of 70 becomes 50 with length 0.
void ClipSpan(double* start, double* length, double limit) {
  if (*start < 0) {
    *length += *start;
    *start = 0;
  }
  if (*start > limit) {
    *start = limit;
    *length = 0;
  }
  if (*start + *length > limit) *length = limit - *start;
}

// The pixel form takes two bounds because a fractional view size gives a different last start and
// last end. With limit 100 and end 101, a start of 90 and length 20 keeps the start and gets
// length 11.
void ClipSpan(int* start, int* length, int limit, int end) {
  if (*start < 0) {
    *length += *start;
    *start = 0;
  }
  if (*start > limit) {
    *start = limit;
    *length = 0;
  }
  if (*start + *length > end) *length = end - *start;
}

// Rounded up so that a partly covered last pixel is included: a width of 100.2 gives 101.
XOMRect WholeRect(const TYRNViewLayer* view) {
  return XOMRect(0, 0, static_cast<int>(std::ceil(view->GetXSize())), static_cast<int>(std::ceil(view->GetYSize())));
}

// A corner coordinate of -1 asks for the whole view. The far corner is tested too, so x -5 with
// width 4 also counts.
bool IsWholeRequest(const XOMRect& r) { return r.x == -1 || r.y == -1 || r.x + r.width == -1 || r.y + r.height == -1; }

// Grows the box (min x, min y, max x, max y) by the rectangle's corners.
void GrowBox(int* box, const XOMRect& r) {
  // The box must already hold a real point of the region; one seeded with zeros would stretch to
  // the origin.
  ExpandBoundary(r.x, r.y, &box[0], &box[1], &box[2], &box[3]);
  ExpandBoundary(r.x + r.width, r.y + r.height, &box[0], &box[1], &box[2], &box[3]);
}

// Turns corners back into origin and size: 10, 20, 40, 60 becomes x 10, y 20, width 30, height 40.
XOMRect BoxRect(const int* box) { return XOMRect(box[0], box[1], box[2] - box[0], box[3] - box[1]); }

}  // namespace

// The table is copied, so the caller's struct may go away afterwards; null clears every entry.
// Chains already built keep the renderers they got from the earlier hooks.
void TYRNSetTKVViewLayerHooks(const TYRNTKVViewLayerHooks* seams) { gSeams = seams ? *seams : TYRNTKVViewLayerHooks{}; }
const TYRNTKVViewLayerHooks* TYRNGetTKVViewLayerHooks() { return &gSeams; }

TYRNTKVViewLayer::TYRNTKVViewLayer(TYRNMap* map, TYRNMapArea* area, PMHPreferPixmap* pixmap, TYRNObject* view,
                                   double xSize, double ySize, int tileSize, unsigned char red, unsigned char green,
                                   unsigned char blue, int printMode)
    : TYRNViewLayer(map, area, pixmap, view, xSize, ySize, tileSize, red, green, blue, printMode) {
  mcRegisterTYRNClass("TYRNTKVViewLayer", "TYRNViewLayer", nullptr);
  if (map) {
    // The paper is remembered as corners so that MapChangedCB can later tell a real change of
    // paper from an event that leaves it as it was.
    TYRNPaperRect paper;
    map->GetPaperRect(&paper);
    paperRect[0] = paper.x;
    paperRect[1] = paper.y;
    paperRect[2] = paper.x + paper.width;
    paperRect[3] = paper.y + paper.height;
    overlays = map->GetViewLayerSwitch();
  }
  // Runs after the paper rectangle is stored, since the callbacks compare against it. Inside a
  // constructor the virtual call reaches this class's version, not an override in a further
  // derived class.
  AddMapCallbacks();
}

// Frees the queue if it is still held; the map callbacks and the listener on the last renderer are
// taken off in DestroyRespond.
TYRNTKVViewLayer::~TYRNTKVViewLayer() { ReleaseQueue(); }

// Null when there is no map or it is of another class, so each user has to test the result.
TYRNMap* TYRNTKVViewLayer::GetTKVMap() const { return dynamic_cast<TYRNMap*>(GetMap()); }

TYRNMapArea* TYRNTKVViewLayer::GetMapArea() const { return dynamic_cast<TYRNMapArea*>(GetArea()); }

void TYRNTKVViewLayer::DumpArea(FILE* file) const {
  Dump(file);
  if (file && GetMapArea()) std::fprintf(file, "poArea=%s\n", GetMapArea()->GetNameRef());
}

// ------------------------------------------------------------ callbacks

void TYRNTKVViewLayer::AddMapCallbacks() {
  if (TYRNMap* map = GetTKVMap()) {
    // MapChangedCB and DropQueuedMapChanges look for queued changes by this same EvLow priority,
    // so the priority must be changed in all three places together.
    map->AddCallback(JMapChangedEvent::Code, MapChangedCB, EvLow, this, nullptr);
    map->AddCallback(JMapObjectChangedEvent::Code, MapObjectChangedCB, EvLow, this, nullptr);
    map->AddCallback(MAPPaperSizeChangedEvent::Code, MapChangedCB, EvNormal, this, nullptr);
  }
  TYRNViewLayer::AddMapCallbacks();
}

void TYRNTKVViewLayer::RemoveMapCallbacks() {
  if (TYRNMap* map = GetTKVMap()) {
    // Events already queued for this view go first, so that none is left waiting for a callback
    // that is about to be removed.
    DropMapEvents();
    map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
  TYRNViewLayer::RemoveMapCallbacks();
}

void TYRNTKVViewLayer::DestroyRespond() {
  // The base class runs last, once this class has let go of the map, the listened renderer and the
  // queue.
  RemoveMapCallbacks();
  if (listened) listened->RemoveCallback(JRendererModifiedEvent::Code, RefreshCB, EvAny, this, nullptr);
  listened = nullptr;
  ReleaseQueue();
  TYRNViewLayer::DestroyRespond();
}

void TYRNTKVViewLayer::DropMapEvents() {
  // Takes events of any priority and code that the map has queued for this view;
  // DropQueuedMapChanges below is the narrow form, for low-priority map changes bound for
  // MapChangedCB.
  if (GetMap()) DestroyMatchingEvents(EvAny, -1, GetMap(), this, nullptr, nullptr);
}

void TYRNTKVViewLayer::DropQueuedMapChanges() {
  if (GetMap()) DestroyMatchingEvents(EvLow, JMapChangedEvent::Code, GetMap(), this, MapChangedCB, nullptr);
}

void TYRNTKVViewLayer::ReleaseQueue() {
  // A queue installed through SetRenderingQueue is only forgotten here, because its owner frees
  // it.
  if (ownsQueue) DestroyObjectArray(queue);
  queue = nullptr;
  ownsQueue = 0;
}

void TYRNTKVViewLayer::SetRenderingQueue(XOMArray* groups) {
  // Releasing first also clears ownsQueue, which marks the new queue as the caller's. The caller
  // must keep it alive while it is in use and must not pass back the queue the view layer made
  // itself, as that one is freed here.
  ReleaseQueue();
  queue = groups;
}

// ------------------------------------------------------------ the chain

void TYRNTKVViewLayer::CreateRenderingChain() {
  Debug("<TYRNTKVViewLayer::CreateRenderingChain()>\n");
  TYRNMap* map = GetTKVMap();
  // An installed queue is used exactly as given. Only a queue made here has its covered layers
  // hidden, and not when printing.
  if (!queue && map) {
    queue = map->CreateRenderingQueue(this);
    ownsQueue = 1;
    if (!GetPrintMode()) HideCoveredLayers(queue);
  }
  // The chain is about to be built from the map's present state, so changes still queued would
  // only cause a needless second look.
  DropMapEvents();
  BuildChain(queue);
  if (TYRNRenderer* last = GetTailRenderer()) {
    last->AddCallback(JRendererModifiedEvent::Code, RefreshCB, EvLow, this, nullptr);
    // Remembered so that the callback can be removed from the same renderer later, before it is
    // destroyed.
    listened = last;
  }
}

// Null is ignored, so a step that made no renderer leaves the chain as it was. The first renderer
// becomes both head and tail.
void TYRNTKVViewLayer::Append(TYRNRenderer* renderer) {
  if (!renderer) return;
  if (!GetHeadRenderer()) {
    SetRenderingChain(renderer, renderer);
    return;
  }
  // The old tail has to be linked before the tail moves, because GetTailRenderer answers with the
  // new one afterwards.
  GetTailRenderer()->SetRenderLink(renderer);
  SetRenderingChain(GetHeadRenderer(), renderer);
}

void TYRNTKVViewLayer::BuildChain(XOMArray* groups) {
  // This only forgets the head and tail; destroying old renderers is the work of
  // ResetRenderingChain.
  SetRenderingChain(nullptr, nullptr);
  int rasterSeen = 0;
  int highlight = 0;
  const int count = groups ? groups->GetCount() : 0;
  for (int g = 0; g < count; ++g) {
    auto* group = static_cast<LayerItemArray*>(static_cast<XOMObject*>((*groups)[g]));
    if (!group || !group->GetEnabled()) continue;
    // Counted per group: three shown vector layers in one group share one renderer, while the same
    // layers in three groups get three.
    int vectorRendered = 0;
    for (int i = 0; i < group->GetCount(); ++i) {
      TYRNMapLayer* layer = group->GetLayer(i);
      if (!layer || !group->GetRenderFlag(i)) continue;
      // The renderer is built from the layer's current state, so changes the layer queued earlier
      // need no answer of their own.
      DestroyMatchingEvents(EvAny, -1, layer, nullptr, nullptr, nullptr);
      if (!layer->IsA("TYRNMapVectorLayer")) {
        AddLayerRenderer(layer);
        rasterSeen = 1;
        // A raster layer calls for the highlight renderer only when its area shows a border; a
        // shown vector layer always does, through the other branch.
        if (!highlight && layer->GetArea()) highlight = layer->GetArea()->IsBorderShown();
      } else {
        if (!vectorRendered) AddVectorGroupRenderer(layer, group);
        vectorRendered = 1;
        highlight = 1;
      }
      Debug("Renderer: %d\t Layer: %s\t Priority: %lld, VL = %p Renderer = %p\n", g, layer->GetNameRef(),
            static_cast<long long>(group->GetPriority()), static_cast<void*>(this),
            static_cast<void*>(GetTailRenderer()));
    }
  }
  // The overlays go behind the layers in a fixed order: raster highlight, highlight, graph
  // objects. An empty queue still asks for the highlight renderer, although no layer does.
  if (!overlays) return;
  if (rasterSeen) AddHighlightRasterRenderer();
  if (highlight || count == 0) AddHighlightRenderer();
  AddGraphObjectRenderer();
}

int TYRNTKVViewLayer::IsOverview() const { return GetView() && GetView()->IsA("TYRNOverview"); }

void TYRNTKVViewLayer::AddLayerRenderer(TYRNMapLayer* layer) {
  // An overview with imagery switched off gets no renderer for the layer, and the layer is not
  // connected to this view either.
  if (IsOverview() && !TKVAppPreferences::GetShowOverviewImagery()) return;
  TYRNRenderer* renderer = layer->CreateRenderer(this);
  // Connecting and preparing happen before the null test, so an implementation of either must be
  // ready for a null renderer.
  layer->ConnectRenderer(this, renderer, 0);
  layer->PrepareRenderer(this, renderer);
  if (!renderer) return;
  Append(renderer);
  if (layer->IsA("TYRNMapPCTLayer")) {
    // A table already bound to the layer is left alone. RGB layers, by contrast, go through their
    // setup each time, which itself stops when nothing new was built.
    if (!BoundObject(layer, "PCT")) SetupPCT(layer, renderer);
  } else if (auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer)) {
    SetupRGBLUTs(rgb, renderer);
  }
}

void TYRNTKVViewLayer::SetupPCT(TYRNMapLayer* layer, TYRNRenderer* renderer) {
  // When the hook is set it replaces the built-in choice entirely, including the check for a
  // usable table.
  if (gSeams.createDefaultPCT) {
    gSeams.createDefaultPCT(layer);
  } else if (auto* pct = dynamic_cast<TYRNMapPCTLayer*>(layer)) {
    // Only a layer with no table of its own gets the ramp: a file's or a
    // classification's colours must not be drawn over.
    if (!pct->HasUsablePCT()) pct->CreateDefaultPCT();
  }
  // The renderer was connected before the table existed, so its port is pointed at the new table
  // by hand.
  if (TYRNRenderPort* port = renderer->GetPortInfoRef("PCT")) port->SetLayer(TableOf(BoundObject(layer, "PCT")), 0);
  // Making the table may itself queue change events. They are dropped here, since the renderer
  // already has the result and answering them could reset the chain being built.
  DropMapEvents();
  DestroyMatchingEvents(EvAny, -1, layer, nullptr, nullptr, nullptr);
}

void TYRNTKVViewLayer::SetupRGBLUTs(TYRNMapLayer* layer, TYRNRenderer* renderer) {
  auto* rgb = static_cast<TYRNMapRGBLayer*>(layer);
  // Building the stretch starts the adjustments from zero: what the user
  // set before must be laid on the new tables again.
  const double brightness = rgb->GetBrightness();
  const double contrast = rgb->GetContrast();
  // Any result but 1 leaves the tables, the adjustments and the renderer's ports as they are.
  if (rgb->EnsureEnhancement() != 1) return;
  rgb->GetEnhancementKind();
  // Values within 1e-9 of zero equal the fresh state of the tables and need not be applied again.
  if (std::fabs(brightness) > 1e-9) rgb->SetBrightness(brightness);
  if (std::fabs(contrast) > 1e-9) rgb->SetContrast(contrast);
  // As with the colour table, the renderer was connected earlier and must be pointed at the tables
  // just built.
  for (const char* name : {"RedLUT", "GreenLUT", "BlueLUT"})
    if (TYRNRenderPort* port = renderer->GetPortInfoRef(name)) port->SetLayer(TableOf(BoundObject(layer, name)), 0);
  // The steps above may have queued changes from the map or the layer; left in place, they could
  // trigger a reset of this very chain.
  DropMapEvents();
  DestroyMatchingEvents(EvAny, -1, layer, nullptr, nullptr, nullptr);
}

void TYRNTKVViewLayer::AddVectorGroupRenderer(TYRNMapLayer* layer, LayerItemArray* group) {
  (void)layer;
  if (IsOverview() && !TKVAppPreferences::GetShowOverviewVector()) return;
  if (!gSeams.createVectorRenderer) {
    Debug("Do not know how to create renderer of type TYRNOMXRenderer\n");
    return;
  }
  TYRNRenderer* renderer = gSeams.createVectorRenderer(group, this);
  if (!renderer) return;
  TYRNMap* map = GetTKVMap();
  TYRNProject* project = nullptr;
  // Climbs from the map through its parents to the nearest project. A map outside any project
  // gives a null wysiwyg setting.
  for (TYRNObject* up = map; up && !project; up = up->GetParent()) project = dynamic_cast<TYRNProject*>(up);
  renderer->SetWysiwyg(project ? GetProjectWysiwyg(project) : nullptr);
  if (gSeams.connectGroupLayers) gSeams.connectGroupLayers(group, this, renderer);
  Append(renderer);
}

namespace {

// A renderer of a registered class as a child of the view layer; null
// (with the trace) when the class cannot be created.
TYRNRenderer* CreateOverlay(TYRNTKVViewLayer* view, const char* className, const char* name) {
  // The class is looked up by name at run time, so an overlay whose class is not registered is
  // left out and the rest of the chain is still built.
  TYRNCreateFunc create = GetTYRNRegistry()->GetCreateFunc(className);
  if (!create) {
    view->Debug("Do not know how to create renderer of type %s\n", className);
    return nullptr;
  }
  return dynamic_cast<TYRNRenderer*>(create(view, name, nullptr));
}

}  // namespace

void TYRNTKVViewLayer::AddHighlightRasterRenderer() {
  if (IsOverview()) return;
  TYRNRenderer* renderer = CreateOverlay(this, "TYRNHighlightRasterRenderer", "HighlightRasterRenderer");
  if (!renderer) return;
  renderer->SetupCache(RCT_CACHE_BEFORE);
  // Appended before the hook runs, so the hook finds this renderer already in the chain;
  // AddHighlightRenderer binds first and appends afterwards.
  Append(renderer);
  if (gSeams.bindHighlightRenderer) gSeams.bindHighlightRenderer(renderer, this);
}

void TYRNTKVViewLayer::AddHighlightRenderer() {
  if (IsOverview()) return;
  TYRNRenderer* renderer = CreateOverlay(this, "TYRNHighLightRenderer", "HighLightRenderer");
  if (!renderer) return;
  renderer->SetupCache(RCT_CACHE_BEFORE);
  if (gSeams.bindHighlightRenderer) gSeams.bindHighlightRenderer(renderer, this);
  Append(renderer);
}

void TYRNTKVViewLayer::AddGraphObjectRenderer() {
  if (IsOverview()) return;
  // The class is asked for first so that its absence is told even when
  // there is nothing to draw; a renderer is made only when it draws.
  if (!GetTYRNRegistry()->GetCreateFunc("TYRNGraphObjectRenderer")) {
    Debug("Do not know how to create renderer of type TYRNGraphObjectRenderer\n");
    return;
  }
  if (!HasGraphObjects()) return;
  TYRNRenderer* renderer = CreateOverlay(this, "TYRNGraphObjectRenderer", "GraphObjectRenderer");
  if (!renderer) return;
  if (gSeams.fillGraphObjectRenderer) gSeams.fillGraphObjectRenderer(renderer, GetTKVMap());
  Append(renderer);
}

int TYRNTKVViewLayer::HasGraphObjects() const {
  TYRNMap* map = GetTKVMap();
  if (!map) return 0;
  // Objects may hang on the map itself or on one of its areas; the search stops at the first place
  // that has some.
  if (map->GetChildCount(nullptr, "TYRNGraphObject") > 0) return 1;
  for (int i = 0; i < map->GetChildCount(); ++i) {
    TYRNObject* child = map->GetChild(i);
    if (child && child->IsA("TYRNMapArea") && child->GetChildCount(nullptr, "TYRNGraphObject") > 0) return 1;
  }
  return 0;
}

void TYRNTKVViewLayer::RefreshGraphObjects() {
  TYRNRenderer* found = nullptr;
  // An existing renderer is refilled in place, which avoids a reset when only the graph objects
  // changed. One is added only if the chain has none and overlays are on.
  for (TYRNRenderer* r = GetHeadRenderer(); r && !found; r = r->GetRenderLink())
    if (r->IsA("TYRNGraphObjectRenderer")) found = r;
  if (found) {
    if (gSeams.fillGraphObjectRenderer) gSeams.fillGraphObjectRenderer(found, GetTKVMap());
  } else if (overlays) {
    AddGraphObjectRenderer();
  }
  auto* refresh = new JPartialViewRefreshEvent(this);
  // The changed objects are not known here, so the whole view is named, yet as a partial refresh
  // because the chain itself stays.
  refresh->rect = WholeRect(this);
  SendEvent(refresh);
}

void TYRNTKVViewLayer::ResetRenderingChain() {
  // Must come before the loop below, which destroys the listened renderer along with the others.
  if (listened) listened->RemoveCallback(JRendererModifiedEvent::Code, RefreshCB, EvAny, this, nullptr);
  listened = nullptr;
  TYRNRenderer* r = GetHeadRenderer();
  // The view lets go of the chain before taking it apart, so nothing reaches a half-destroyed
  // chain through the head or tail.
  SetRenderingChain(nullptr, nullptr);
  while (r) {
    // The link is read before Destroy, since the renderer cannot be asked for it afterwards.
    TYRNRenderer* next = r->GetRenderLink();
    r->ChangeParent(nullptr);
    r->Destroy();
    r = next;
  }
  // Dropping the queue makes the next CreateRenderingChain ask the map for a fresh one; an
  // installed queue is forgotten as well. Nothing is rebuilt here, only a full refresh is sent.
  ReleaseQueue();
  RefreshRect(nullptr);
}

void TYRNTKVViewLayer::SetVDS(VDS_t* surface) {
  // Reaches the renderers in the chain at this moment; after a rebuild the surface has to be set
  // again.
  for (TYRNRenderer* r = GetHeadRenderer(); r; r = r->GetRenderLink())
    if (TYRNRenderPort* port = r->GetPortInfoRef("VDS")) port->SetVDS(surface);
}

// ------------------------------------------------------------ the queue

int TYRNTKVViewLayer::IsCoveredBy(TYRNMapLayer* top, TYRNMapLayer* other) {
  // A top layer with hidden items could let the other show through, so it covers nothing. A layer
  // does not cover itself either.
  if (!top || !other || top == other || !top->AreAllItemsVisible()) return 0;
  TYRNMapArea* topArea = top->GetArea();
  TYRNMapArea* otherArea = other->GetArea();
  if (!topArea || !otherArea) return 0;
  const ANCRect a = topArea->GetPaperRect(), b = otherArea->GetPaperRect();
  // The rectangles must be equal, not merely nested: a layer on 0..10 is not counted as covered by
  // one on 0..20. This errs on the side of drawing too much.
  if (a.x0 != b.x0 || a.y0 != b.y0 || a.x1 != b.x1 || a.y1 != b.y1) return 0;
  TYRNGeoref* topGeoref = top->GetGeorefRef();
  TYRNGeoref* otherGeoref = other->GetGeorefRef();
  if (!topGeoref || !otherGeoref || !topGeoref->IsEqual(otherGeoref)) return 0;
  // Equal layer georeferences are not enough, because two areas may show different parts of the
  // same ground; the areas must agree too. A missing georeference counts as not covered.
  if (!topArea->GetGeorefRef() || !otherArea->GetGeorefRef() ||
      !topArea->GetGeorefRef()->IsEqual(otherArea->GetGeorefRef()))
    return 0;
  other->Debug("%%%%   Layer: %s\t is completely cover\n\n", other->GetNameRef());
  return 1;
}

void TYRNTKVViewLayer::HideCoveredLayers(XOMArray* groups) {
  TYRNMap* map = GetTKVMap();
  if (!groups || !map || !map->GetScaleRangeDisplay()) return;
  auto groupAt = [groups](int i) { return static_cast<LayerItemArray*>(static_cast<XOMObject*>((*groups)[i])); };
  // Goes from the last group down, and only the last item of a group may cover others. With the
  // same opaque raster in three groups, the third clears the flags of the first two, and these are
  // then skipped by the flag test when their turn comes.
  for (int i = groups->GetCount() - 1; i >= 0; --i) {
    LayerItemArray* group = groupAt(i);
    const int last = group->GetCount() - 1;
    if (last < 0 || !group->GetRenderFlag(last) || !group->GetEnabled()) continue;
    TYRNMapLayer* top = group->GetLayer(last);
    if (!top || !top->IsA("TYRNMapRasterLayer") || top->HasTransparency()) continue;
    // The group of the covering layer is included, so lower items in it are hidden too;
    // IsCoveredBy keeps the top item from hiding itself.
    for (int k = 0; k <= i; ++k) {
      LayerItemArray* below = groupAt(k);
      for (int j = 0; j < below->GetCount(); ++j)
        if (IsCoveredBy(top, below->GetLayer(j))) below->SetRenderFlag(0, j);
    }
  }
}

int TYRNTKVViewLayer::QueueUnchanged() {
  TYRNMap* map = GetTKVMap();
  if (!queue || !map) return 0;
  XOMArray* fresh = map->CreateRenderingQueue(this);
  // The trial queue needs the same hiding as in CreateRenderingChain; otherwise the flags cleared
  // there would make equal queues look different.
  if (!GetPrintMode()) HideCoveredLayers(fresh);
  const int equal = RenderingQueuesEqual(fresh, queue);
  DestroyObjectArray(fresh);
  return equal;
}

int TYRNTKVViewLayer::AnalyzeEvent(const XOMEvent* event) {
  // A null cause becomes -1 and falls to the default, so an unknown change rebuilds the chain.
  switch (event ? event->GetCode() : -1) {
    case 705:
    case LYRVisibleChangedEvent::Code:
    case 1074:
    case 2812:
    case 2813:
      // These causes may leave the drawing as it is, so a new queue is compared with the one in
      // use and the chain is reset only if they differ.
      if (QueueUnchanged()) return 0;
      ResetRenderingChain();
      return 1;
    case LYRReadWriteChangedEvent::Code:
      return 0;
    case JGOListChangedEvent::Code:
      RefreshGraphObjects();
      return 0;
    default:
      // A new kind of cause ends up here and costs a full rebuild; to spare that it needs its own
      // case. The result 1 tells MapChangedCB that the chain was reset.
      Debug("AnalyzeEvent() conclude a reset of rendering chain...\n");
      ResetRenderingChain();
      return 1;
  }
}

// ------------------------------------------------------------ refreshes

void TYRNTKVViewLayer::RefreshRect(const XOMRect* rect) {
  XOMRect area = rect ? *rect : WholeRect(this);
  // The cache call gets its own copy, so anything written through the pointer cannot alter the
  // rectangle the event carries.
  XOMRect invalid = area;
  InvalidateOutputCache(rect ? &invalid : nullptr);
  XOMRectEvent* event = nullptr;
  if (rect)
    event = new JPartialViewRefreshEvent(this);
  else
    event = new JViewLayerModifiedEvent(this);
  event->rect = area;
  SendEvent(event);
}

void TYRNTKVViewLayer::MapChangedCB(XOMEvent* event) {
  TYRNTKVViewLayer* self = Self(event);
  if (!self) return;
  self->Debug("MapChangedCB. Verify if we need to recreate rendering chain...\n");
  const int code = event->GetCode();
  if (code == JMapChangedEvent::Code) {
    auto* change = static_cast<JMapChangedEvent*>(event);
    TYRNObject* area = change->GetArea();
    // A change that names only a layer is placed by the layer's parent. It is ignored only when
    // both areas are known and differ; a view without an area follows them all.
    if (!area && change->GetLayer()) area = change->GetLayer()->GetParent();
    if (self->GetArea() && area && self->GetArea() != area) return;
    self->Debug("MapChangedCB. ViewLayer = %p and Area = %p\n", static_cast<void*>(self), static_cast<void*>(area));
    // The collapsed changes are weighed too: a burst whose first cause
    // keeps the chain may carry one that needs a new chain.
    XOMContainer* queued = nullptr;
    XOMDispatcher* dispatcher = XOMGetDispatcher();
    if (dispatcher && self->GetMap())
      queued =
          dispatcher->FetchMatchingEvents(EvLow, JMapChangedEvent::Code, self->GetMap(), self, MapChangedCB, nullptr);
    int reset = self->AnalyzeEvent(change->GetCause());
    if (queued) {
      XOMIter it;
      for (XOMObject* o = it.Start(queued); o; o = it.Next()) {
        auto* other = static_cast<JMapChangedEvent*>(o);
        // Once one cause has reset the chain the others need no weighing, but each fetched event
        // must still be deleted here, as must the container.
        if (!reset) reset = self->AnalyzeEvent(other->GetCause());
        delete other;
      }
      delete queued;
    }
    return;
  }
  self->DropQueuedMapChanges();
  if (code == MAPPaperSizeChangedEvent::Code) {
    TYRNMap* map = self->GetTKVMap();
    if (!map) return;
    TYRNPaperRect paper;
    map->GetPaperRect(&paper);
    // Stored as corners, in the same order as in the constructor, so the two can be compared
    // directly.
    double now[4] = {paper.x, paper.y, paper.x + paper.width, paper.y + paper.height};
    if (!LSCXYRangeEqual(now, self->paperRect)) self->ResetRenderingChain();
    std::copy(now, now + 4, self->paperRect);
    return;
  }
  self->ResetRenderingChain();
}

void TYRNTKVViewLayer::MapObjectChangedCB(XOMEvent* event) {
  TYRNTKVViewLayer* self = Self(event);
  if (!self) return;
  // The rectangle is copied out before the queued events are fetched and merged with it.
  const XOMRect rect = static_cast<XOMRectEvent*>(event)->rect;
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  XOMContainer* queued = dispatcher ? dispatcher->FetchMatchingEvents(EvAny, JMapObjectChangedEvent::Code, nullptr,
                                                                      self, MapObjectChangedCB, nullptr)
                                    : nullptr;
  int whole = IsWholeRequest(rect);
  // Seeded with the event's own corner. For a whole-view request the seed is meaningless, but then
  // the box is never used.
  int box[4] = {rect.x, rect.y, rect.x, rect.y};
  if (!whole) GrowBox(box, rect);
  if (queued) {
    XOMIter it;
    for (XOMObject* o = it.Start(queued); o; o = it.Next()) {
      auto* other = static_cast<XOMRectEvent*>(o);
      // A queued whole-view change must not shrink into the union of the
      // partial ones.
      if (IsWholeRequest(other->rect))
        whole = 1;
      else
        GrowBox(box, other->rect);
      delete other;
    }
    delete queued;
  }
  if (whole) {
    self->RefreshRect(nullptr);
    return;
  }
  // The union may take in untouched pixels: 10, 10, 20, 20 and 50, 40, 10, 10 give one refresh of
  // 10, 10, 50, 40.
  const XOMRect bounds = BoxRect(box);
  self->RefreshRect(&bounds);
}

void TYRNTKVViewLayer::RefreshCB(XOMEvent* event) {
  TYRNTKVViewLayer* self = Self(event);
  if (!self) return;
  self->Debug("<TYRNTKVViewLayer::RefreshCB(%s)>\n", event->GetClassName());
  const XOMRect rect = static_cast<XOMRectEvent*>(event)->rect;
  int box[4] = {rect.x, rect.y, rect.x, rect.y};
  GrowBox(box, rect);
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  // Only queued changes from the same renderer are merged, so a burst from it ends in one refresh.
  if (XOMContainer* queued = dispatcher ? dispatcher->FetchMatchingEvents(EvAny, JRendererModifiedEvent::Code,
                                                                          event->GetSource(), self, RefreshCB, nullptr)
                                        : nullptr) {
    XOMIter it;
    for (XOMObject* o = it.Start(queued); o; o = it.Next()) {
      GrowBox(box, static_cast<XOMRectEvent*>(o)->rect);
      delete static_cast<XOMEvent*>(o);
    }
    delete queued;
  }
  XOMRect bounds = BoxRect(box);
  // Taken before the cache call, which receives a pointer to bounds, so the event reports the full
  // union.
  const XOMRect carried = bounds;
  self->InvalidateOutputCache(&bounds);
  auto* modified = new JViewLayerModifiedEvent(self);
  modified->rect = carried;
  self->SendEvent(modified);
}

// ------------------------------------------------------------ raster warping

void TYRNTKVViewLayer::ComputeActiveArea(TYRNMapArea* area, double* rect, TYRNMapLayer* layer) {
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  TYRNMap* map = GetTKVMap();
  // Without a usable paper size the result stays all zero, and the divisions below are not
  // reached.
  if (!map || map->GetPaperWidth() <= 0 || map->GetPaperHeight() <= 0) return;
  const double w = GetXSize(), h = GetYSize();
  const double pw = map->GetPaperWidth(), ph = map->GetPaperHeight();
  const double sx = w / pw, sy = h / ph;
  auto compute = [&](TYRNMapLayer* of, double* out) {
    double r[4];
    PaperRectOf(area, of, r);
    // Paper y grows upward and view y downward, so the top edge r[3] gives the start. With paper 8
    // by 10 and a view of 800 by 1000, the paper rectangle 1, 2, 5, 9 becomes x 100, y 100, width
    // 400, height 700.
    out[0] = r[0] * sx;
    out[1] = sy * (ph - r[3]);
    out[2] = sx * r[2] - out[0];
    out[3] = sy * (ph - r[1]) - out[1];
  };
  compute(layer, rect);
  if (TYRNMapLayer* clip = ClippingLayerOf(area)) {
    double c[4];
    compute(clip, c);
    const double x0 = std::max(rect[0], c[0]), y0 = std::max(rect[1], c[1]);
    const double x1 = std::min(rect[0] + rect[2], c[0] + c[2]), y1 = std::min(rect[1] + rect[3], c[1] + c[3]);
    // Without overlap the differences would be zero or negative, so an empty rectangle is given
    // instead.
    if (x1 <= x0 || y1 <= y0) {
      rect[0] = rect[1] = rect[2] = rect[3] = 0;
    } else {
      rect[0] = x0;
      rect[1] = y0;
      rect[2] = x1 - x0;
      rect[3] = y1 - y0;
    }
  }
  ClipSpan(&rect[0], &rect[2], w);
  ClipSpan(&rect[1], &rect[3], h);
}

void TYRNTKVViewLayer::ComputeRasterRect(TYRNMapArea* area, XOMRect* rect, TYRNMapLayer* layer) {
  auto compute = [&](TYRNMapLayer* of) {
    double r[4];
    PaperRectOf(area, of, r);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    MapToRaster(r[0], r[1], &x0, &y0);
    MapToRaster(r[2], r[3], &x1, &y1);
    // Widened outward to whole pixels so that no partly covered one is lost: x from 10.4 to 20.2
    // gives x 10 and width 21 - 10 = 11.
    return XOMRect(static_cast<int>(std::floor(x0)), static_cast<int>(y1),
                   static_cast<int>(std::ceil(x1) - std::floor(x0)), static_cast<int>(std::ceil(y0) - std::floor(y1)));
  };
  *rect = compute(layer);
  if (TYRNMapLayer* clip = ClippingLayerOf(area)) *rect = rect->RectIntersect(compute(clip));
  const double w = GetXSize(), h = GetYSize();
  // The start is held to the rounded-down size and the end to the nearest whole size. A view 100.6
  // wide allows a start up to 100 and an end up to 101.
  ClipSpan(&rect->x, &rect->width, static_cast<int>(std::floor(w)), static_cast<int>(std::floor(w + 0.5)));
  ClipSpan(&rect->y, &rect->height, static_cast<int>(std::floor(h)), static_cast<int>(std::floor(h + 0.5)));
}

TYRNGeoref* TYRNTKVViewLayer::CreateWarpGeoref(TYRNMapArea* area, XOMRect* rect, TYRNMapLayer* layer) {
  // Done first, so the caller's rectangle is filled even when null is returned below.
  ComputeRasterRect(area, rect, layer);
  Debug("\nArea sub Rect computed %d %d %d %d", rect->x, rect->y, rect->width, rect->height);
  TYRNMap* map = GetTKVMap();
  TYRNGeoref* g = area ? area->GetGeorefRef() : nullptr;
  if (!map || !g) return nullptr;
  const ANCRect a = area->GetPaperRect();
  // An area without width or height would divide by zero in the corner formulas.
  if (a.x1 <= a.x0 || a.y1 <= a.y0) return nullptr;
  TYRNPaperRect paper;
  map->GetPaperRect(&paper);
  const double py0 = paper.y, px1 = paper.x + paper.width, py1 = paper.y + paper.height;
  const double gw = g->GetXSize(), gh = g->GetYSize();
  // Finds the paper's corners in the pixels of the area's georeference, which may lie outside its
  // raster. With gw 400, an area from 2 to 6 and paper from 0 to 8, the x values are -200 and 600:
  // 800 pixels for 8 paper units.
  double xs[2] = {-gw * a.x0 / (a.x1 - a.x0), (px1 - a.x0) / (a.x1 - a.x0) * gw};
  double ys[2] = {-(py1 - a.y1) * gh / (a.y1 - a.y0), gh / (a.y1 - a.y0) * (a.y0 - py0) + gh};
  Debug("\nCorners set: (%f, %f), (%f, %f)", xs[0], ys[0], xs[1], ys[1]);
  // Converts both corners in place, from pixels to georeferenced coordinates.
  g->RasterToGeoref(xs, ys, 2);
  Debug("\nCorners set: (%f, %f), (%f, %f).\n", xs[0], ys[0], xs[1], ys[1]);
  auto* extended = new TYRNGeoref(this, "Extended-Georef");
  // The copy comes first, so that the size and corners set next replace the copied ones. The
  // area's own georeference is not touched; the new one spans the paper at the view's size.
  extended->SetFrom(g);
  extended->SetXYSize(GetXSize(), GetYSize());
  extended->SetULLRCorners(xs[0], ys[0], xs[1], ys[1]);
  return extended;
}

// Returns the warper's output layer, not the warper. The warper is created under the renderer and
// the output under the warper, so the caller reaches the warper through the output's parent.
TYRNTileLayer* TYRNTKVViewLayer::CreateWarper(TYRNRenderer* renderer, TYRNRasterLayer* source, TYRNObject* process,
                                              TYRNGeoref* georef, const XOMRect* rect, TYRNMapLayer* layer) {
  (void)rect;
  if (!renderer || !source) return nullptr;
  auto* warper = new TYRNRasterWarper(renderer, "Warper");
  warper->SetSourceData(source);
  auto* output = new TYRNTileLayer(warper, "WarperOutputTileLayer", georef, source->GetDataType(),
                                   GetPrintMode() ? 0 : 2, 0, GetTileSize(), GetTileSize());
  warper->SetOutputData(output);
  double active[4];
  // The active area follows the layer's own area when there is a layer, and the view's area
  // otherwise.
  ComputeActiveArea(layer ? layer->GetArea() : GetMapArea(), active, layer);
  TYRNDoubleRect area;
  area.x = active[0];
  area.y = active[1];
  area.width = active[2];
  area.height = active[3];
  warper->SetActiveArea(&area);
  if (layer && layer->IsA("TYRNMapRasterLayer")) {
    static const char* const kResampling[] = {"NEAREST", "AVERAGE", "MODE"};
    const int kind = static_cast<TYRNMapRasterLayer*>(layer)->GetOverviewResampling();
    // A kind outside 0 to 2 leaves the warper's own setting, which also keeps the index inside the
    // table.
    if (kind >= 0 && kind <= 2) warper->SetOverviewResampling(kResampling[kind]);
  }
  warper->SetProcess(dynamic_cast<TYRNProcess*>(process));
  return output;
}

// Sets three entries and leaves the rest of the struct as it was. The lambdas capture nothing, as
// plain function pointers require, so the view comes in as an argument.
void TYRNTKVViewLayer::FillMapLayerHooks(TYRNMapLayerHooks* seams) {
  seams->viewGeoref = [](TYRNTKVViewLayer* view, TYRNMapLayer* layer, XOMRect* rect) -> TYRNGeoref* {
    if (!view || !layer) return nullptr;
    return view->CreateWarpGeoref(layer->GetArea(), rect, layer);
  };
  seams->createWarpedLayer = [](TYRNTKVViewLayer* view, TYRNRenderer* renderer, TYRNObject* source, TYRNObject* process,
                                TYRNGeoref* georef, const XOMRect* rect, TYRNMapLayer* layer) -> TYRNObject* {
    // A source that is not a raster layer gives null, and no warper is made.
    auto* raster = dynamic_cast<TYRNRasterLayer*>(source);
    return view && raster ? view->CreateWarper(renderer, raster, process, georef, rect, layer) : nullptr;
  };
  seams->setWarperBackground = [](TYRNObject* warper, TYRNObject* setup) {
    auto* target = dynamic_cast<TYRNRasterWarper*>(warper);
    if (!target) return;
    auto* transparency = dynamic_cast<TYRNMapRasterLayerTransparency*>(setup);
    // A setup of any other class, or none, clears the warper's background by passing null.
    target->SetWarperBG(transparency ? transparency->GetNoDataTransparency() : nullptr);
  };
}
