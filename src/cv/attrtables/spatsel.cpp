// The spatial selection's query shapes, target layers and merged results,
// the distance panel, and the viewer seam that makes one query per window.
#include "cv/attrtables/spatsel.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/low/units.h"
#include "base/render/objects/shapeidlist.h"
#include "base/render/objects/spatialop.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/containers.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/selectioniterator.h"
#include "cv/layout/ddawarnings.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/wpref.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"

namespace {

// Turns selected shapes, or the cursor position for distance queries, into spatial operators,
// tries them on target layers and makes what they find those layers' selection. Run drives each
// pass: it empties the results, queries shape by shape, then hands the merged lists to
// ApplyResults. In between, ApplyOperator picks each target's data layer and MergeResult keeps one
// id list per data layer. Distance kinds start in a panel, which must store distance and unit in
// the query before it calls Run. The pointer here holds the one open panel; both classes use it,
// and the panel's destructor clears it.
SpatialDistancePanel* gPanel = nullptr;

// Answers null both when the layer has no port of that name and when nothing is bound to it, so
// callers can cast the result without asking first.
TYRNObject* PortObject(TYRNMapLayer* layer, const char* port) {
  TYRNMapLayerPort* bound = layer->FindPort(port);
  return bound ? bound->GetObject() : nullptr;
}

// Accepts null, which lets GetTargetLayers pass the result of a failed cast straight in.
bool Usable(TYRNMapLayer* layer) { return layer && layer->IsDisplayable() && layer->AllRequiredPortsBound(); }

// A shape of the layer with its whole polygon for topological areas; the
// rings are freed with it.
struct QueryShapeOf {
  // Two ownership cases share these fields. For topological areas the polygon is assembled for
  // this object, so owned and shape are the same pointer and the destructor frees it. For other
  // layers shape is a reference into the layer and owned stays null, so nothing of the layer's is
  // freed.
  GDBLayer_t* gdb = nullptr;
  GDBShape* owned = nullptr;
  const GDBShape* shape = nullptr;
  int32_t* starts = nullptr;
  QueryShapeOf(GDBLayer_t* layer, int id) : gdb(layer) {
    // An area of a topological layer has to be put together from linked layers, so the link must
    // succeed before the whole polygon is asked for. On failure shape stays null, which QueryWith
    // takes as nothing to query.
    if (GDBIsTopoLayer(gdb) == GDB_TOPO_AREAS) {
      if (!GDBLinkTopoLayers(nullptr, nullptr, gdb)) {
        Debug("<GDBLinkTopoLayers() fails.>\n");
        return;
      }
      int error = 0;
      owned = GDBGetWholePolygon(gdb, id, &starts, 0, &error);
      shape = owned;
    } else {
      shape = GDBGetShapeRef(gdb, id);
      starts = nullptr;
    }
  }
  ~QueryShapeOf() {
    if (owned) GDBShapeFree(gdb, owned);
    // The ring starts are a separate allocation from the shape. For ordinary layers the pointer is
    // null and free does nothing.
    std::free(starts);
  }
  // A copy would free the same polygon and ring starts twice.
  QueryShapeOf(const QueryShapeOf&) = delete;
  QueryShapeOf& operator=(const QueryShapeOf&) = delete;
};

}  // namespace

// ---------------------------------------------------------- the query

SpatSel::SpatSel(TYRNViewWindow* window, int kind) : TYRNSpatialQuery(window, kind), window(window) {}

// The panel keeps a plain pointer to its query, so a panel still open for this one has to go with
// it. Lists left in results are owned here and freed too.
SpatSel::~SpatSel() {
  std::free(unit);
  for (auto& entry : results) delete entry.second;
  if (gPanel && gPanel->GetQuery() == this) gPanel->Close();
}

// The old unit is freed before the new name is copied, so the name passed in must not be the
// query's own unit string. A null name means the distance is taken as metres.
void SpatSel::SetDistance(double value, const char* unitName) {
  distance = value;
  std::free(unit);
  unit = unitName ? _HString(unitName) : nullptr;
}

// GetLinearConversionFactor answers units per metre: dividing by it gives
// metres. The distance goes to the operators in metres whether it is taken
// around the cursor or around a shape, so that both measure alike.
double SpatSel::DistanceInMetres() const {
  // With a unit of 0.001 per metre, a kilometre, a distance of 2 becomes 2 / 0.001 = 2000. A
  // factor of zero or less cannot be divided by, and the distance is then passed on unchanged.
  const double factor = unit ? GetLinearConversionFactor(unit) : 1.0;
  return factor > 0 ? distance / factor : distance;
}

// Kinds that need no distance run at once. For the two distance kinds nothing is queried here: the
// panel calls Run when the user applies it.
void SpatSel::PopupPanel() {
  const int kind = GetKind();
  if (kind != kSpatSelWithinDistance && kind != kSpatSelFullyWithinDistance) {
    Run();
    return;
  }
  // A top-level window of the viewer's display: a window made inside the
  // viewer's own would stand within its client area.
  WUXParent* parent = window && window->GetToolkitWindow() ? window->GetToolkitWindow()->GetDisplay() : nullptr;
  if (!parent) parent = WUXDisplay::GetDefaultDisplay();
  if (SpatialDistancePanel* panel = SpatialDistancePanel::Open(this, parent, kind))
    panel->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// A selection takes precedence over the cursor: the cursor position is read just when nothing is
// selected in the map. Results of an earlier pass are dropped first, so that they cannot mix with
// this one.
void SpatSel::Run() {
  TYRNMap* map = window ? window->GetMap() : nullptr;
  if (!map) return;
  SelectionIterator selected(map);
  const int count = selected.Count();
  for (auto& entry : results) delete entry.second;
  results.clear();
  if (count > 0) {
    // The ids are gathered first: selecting in a layer moves the iterator.
    std::vector<std::pair<int, int>> shapes;
    int layerId = -1;
    for (int id = selected.First(&layerId); id != -1 && layerId != -1; id = selected.Next(&layerId))
      shapes.emplace_back(layerId, id);
    // Layers are looked up again by id, and an id the map no longer knows is skipped. Each shape
    // adds to results, so with several shapes a target is selected if it meets the rule for at
    // least one of them.
    for (const auto& s : shapes)
      if (TYRNMapLayer* layer = map->FindLayerById(s.first)) QueryShape(layer, s.second);
    ApplyResults();
    return;
  }
  TKVApp* app = GetTKVApp();
  double x = 0, y = 0;
  // Without a cursor position in both map and geographic coordinates the query ends here and the
  // selections stay as they are.
  if (!app || !app->GetCursorPosition(&x, &y) || !app->GetCursorGeoPosition(&cursorX, &cursorY)) return;
  app->MapToRaster(x, y, &cursorColumn, &cursorRow);
  QueryFromCursor();
  ApplyResults();
}

void SpatSel::QueryShape(TYRNMapLayer* layer, int shapeId) {
  if (!Usable(layer)) return;
  switch (GetKind()) {
    case kSpatSelFullyWithin:
    case kSpatSelPartiallyWithin:
      QueryWithin(layer, shapeId);
      break;
    case kSpatSelWithinDistance:
    case kSpatSelFullyWithinDistance:
      QueryDistance(layer, shapeId);
      break;
    case kSpatSelIntersect:
      QueryCrosses(layer, shapeId);
      break;
    default:
      // Contains has no rule of its own yet: it selects nothing.
      break;
  }
}

// Within and intersect need a shape to start from, so for them the cursor adds nothing and
// ApplyResults finds an empty map.
void SpatSel::QueryFromCursor() {
  if (GetKind() == kSpatSelWithinDistance) QueryDistanceFromPoint(0);
  if (GetKind() == kSpatSelFullyWithinDistance) QueryDistanceFromPoint(1);
}

void SpatSel::QueryWithin(TYRNMapLayer* layer, int shapeId) { QueryWith(kWithin, layer, shapeId); }
void SpatSel::QueryDistance(TYRNMapLayer* layer, int shapeId) { QueryWith(kDistance, layer, shapeId); }
void SpatSel::QueryCrosses(TYRNMapLayer* layer, int shapeId) { QueryWith(kCrosses, layer, shapeId); }

// Answers 1 for lines, 0 for areas and 5 for points. The layer type decides where it is specific;
// otherwise the ring does. One vertex or none is a point, equal first and last vertices an area,
// anything else a line: (0,0) (4,0) (4,3) (0,0) gives 0, and without the last vertex 1. The
// comparison is exact and includes z, so a ring closing at another height counts as a line.
int SpatSel::GetGeometryKind(unsigned layerType, const GDBShape* ring) {
  switch (layerType) {
    case GDB_LTYPE_TOPO_ARCS:
    case GDB_LTYPE_ARCS:
      return 1;
    case GDB_LTYPE_TOPO_AREAS:
    case GDB_LTYPE_WHOLE_POLYGONS:
      return 0;
    case GDB_LTYPE_TOPO_NODES:
    case GDB_LTYPE_POINTS:
      return 5;
    default:
      break;
  }
  if (!ring || ring->nVertices <= 1) return 5;
  const GDBVertex& a = ring->pasVertices[0];
  const GDBVertex& b = ring->pasVertices[ring->nVertices - 1];
  return a.x != b.x || a.y != b.y || a.z != b.z ? 1 : 0;
}

// Shared path of the three shape queries. It fetches the shape, checks that its geometry suits the
// query, builds the operator and tries it on the layers beside the source. Unsuitable shapes are
// passed over silently, so a mixed selection still yields results from the others.
void SpatSel::QueryWith(Query query, TYRNMapLayer* layer, int shapeId) {
  GDBLayer_t* gdb = layer->GetGDBLayer();
  if (!gdb) return;
  QueryShapeOf source(gdb, shapeId);
  if (!source.shape || source.shape->nVertices <= 0) return;
  // Ring 0 alone stands for the shape; further rings take no part in the query.
  const GDBShape* ring = GDBGetRingRef(gdb, source.shape, 0, source.starts);
  if (!ring || ring->nVertices <= 0) return;
  const int geometry = GetGeometryKind(GDBGetLayerType(gdb, 1), ring);
  // Lying within needs an area to lie in, and a single point cannot be crossed. Distance queries
  // accept all three geometries.
  if (query == kWithin && geometry != 0) return;
  if (query == kCrosses && geometry == 5) return;
  // The ring view is overwritten by the next ring call: the geometry copies it.
  const GDBGShape shape(ring->pasVertices, ring->nVertices);
  const TYRNGeoref* georef = layer->GetGeorefRef();
  std::unique_ptr<GDBSpatialOp> op;
  if (query == kWithin) {
    op.reset(new GDBSpatialOpWithin(&shape, georef, nullptr, GetKind() == kSpatSelFullyWithin, 1));
  } else if (query == kCrosses) {
    op.reset(new GDBSpatialOpCrosses(&shape, georef, nullptr, 1));
  } else {
    auto* near = new GDBSpatialOpDistance(&shape, DistanceInMetres(), georef, nullptr,
                                          GetKind() == kSpatSelFullyWithinDistance, 1);
    // The distance is in metres already.
    near->SetUnit(unit);
    // A factor of 1 keeps the operator from converting a second time: 2 km arrives as 2000 and
    // must stay 2000, although the unit name still says kilometres.
    near->SetLinearConversionFactor(1.0);
    op.reset(near);
  }
  // The source layer's parent is the container, so the targets are its sibling layers and the
  // source layer itself, unless selection is constrained to the active layer.
  ApplyOperator(op.get(), layer->GetParent());
}

// Uses the geographic position that Run has just stored, so it must not be called before that. The
// point takes its georeference from the active area. Without such an area the null container makes
// GetTargetLayers fall back to the window's own.
void SpatSel::QueryDistanceFromPoint(int whollyWithin) {
  TKVApp* app = GetTKVApp();
  auto* area = dynamic_cast<TYRNMapArea*>(app ? app->GetActiveArea() : nullptr);
  const GDBVertex at{cursorX, cursorY, 0};
  const GDBGPoint point(&at);
  GDBSpatialOpDistance op(&point, DistanceInMetres(), area ? area->GetGeorefRef() : nullptr, nullptr, whollyWithin, 1);
  op.SetUnit(unit);
  op.SetLinearConversionFactor(1.0);
  ApplyOperator(&op, area);
}

std::vector<TYRNMapLayer*> SpatSel::GetTargetLayers(TYRNObject* container) const {
  std::vector<TYRNMapLayer*> targets;
  if (!container) container = window ? window->GetArea() : nullptr;
  // With the constraint on, the container is ignored: the answer is the project's active vector
  // layer, or an empty list when the active object is something else, and then nothing gets
  // selected.
  if (TKVAppPreferences::GetSelectionConstraintToLayer()) {
    TYRNProject* project = GetTKVApp() ? GetTKVApp()->GetProject(0) : nullptr;
    auto* active = dynamic_cast<TYRNMapVectorLayer*>(project ? project->GetActiveObject(nullptr) : nullptr);
    if (active) targets.push_back(active);
    return targets;
  }
  if (!container) {
    TYRNMap* map = window ? window->GetMap() : nullptr;
    std::unique_ptr<XOMArray> layers(map ? map->GetMapLayers() : nullptr);
    for (int i = 0; layers && i < layers->GetCount(); ++i)
      if (auto* layer = dynamic_cast<TYRNMapLayer*>((*layers)[i])) targets.push_back(layer);
    return targets;
  }
  for (int i = 0; i < container->GetChildCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(container->GetChild(i));
    if (Usable(layer)) targets.push_back(layer);
  }
  return targets;
}

// Finds the data object behind each target and collects the operator's hits. Targets whose port
// holds no suitable layer are skipped.
void SpatSel::ApplyOperator(GDBSpatialOp* op, TYRNObject* container) {
  bool raster = false;
  for (TYRNMapLayer* target : GetTargetLayers(container)) {
    TYRNLayer* data = nullptr;
    if (TYRNMapLayer::IsVectorLayer(target)) {
      data = dynamic_cast<TYRNLayer*>(PortObject(target, "Vector"));
    } else if (TYRNMapLayer::IsImageLayer(target)) {
      auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(target);
      if (!rgb) {
        data = dynamic_cast<TYRNLayer*>(PortObject(target, "BitmapImage"));
        if (!data) data = dynamic_cast<TYRNLayer*>(PortObject(target, "PCTImage"));
      } else if (rgb->IsGreyLayer()) {
        data = dynamic_cast<TYRNLayer*>(PortObject(target, "RedImage"));
      } else {
        // The first of red, green and blue that holds a layer stands for the whole RGB layer, so
        // its hits are filed under that one channel. If red is unbound and green is bound, green
        // is used.
        for (const char* port : {"RedImage", "GreenImage", "BlueImage"})
          if (!data) data = dynamic_cast<TYRNLayer*>(PortObject(target, port));
      }
      raster = raster || data != nullptr;
    }
    if (!data) continue;
    GDBShapeIdList* found = op->GetResult(data, nullptr);
    if (found) MergeResult(data, found);
  }
  if (GetKind() == kSpatSelFullyWithin && raster) DDAWarnings::IsEnabled("DDAWARNING_SPATSEL_FULLY_WITHIN_RASTER");
}

// Takes ownership of the list: it is either stored or deleted here. A second list for the same
// layer is joined to the first, so {1,2} and {2,5} leave {1,2,5}. If the union cannot be made, the
// earlier list stays.
void SpatSel::MergeResult(TYRNLayer* layer, GDBShapeIdList* list) {
  // Lists flagged as all or inverse are brought up to date with the layer first, since
  // ApplyLayerResult reads ids and count directly.
  if (list->IsAll() || list->IsInverse()) list->UpdateList(layer);
  auto at = results.find(layer);
  if (at == results.end()) {
    results[layer] = list;
    return;
  }
  GDBShapeIdList* both = at->second->Or(list);
  delete list;
  if (!both) return;
  delete at->second;
  at->second = both;
}

void SpatSel::ApplyResults() {
  for (auto& entry : results) ApplyLayerResult(entry.first, entry.second);
  // ApplyLayerResult has already deleted the lists, so the entries are dropped without another
  // delete.
  results.clear();
}

// Owns the list and frees it on each way out. The selection lives in the vector or raster layer's
// underlying table, so both kinds are handled alike from there on.
void SpatSel::ApplyLayerResult(TYRNLayer* layer, GDBShapeIdList* list) {
  std::unique_ptr<GDBShapeIdList> owned(list);
  GDBLayer_t* gdb = nullptr;
  if (auto* vector = dynamic_cast<TYRNVectorLayer*>(layer))
    gdb = vector->GetGDBLayer();
  else if (auto* raster = dynamic_cast<TYRNRasterLayer*>(layer))
    gdb = raster->GetGDBLayer();
  // An empty result changes nothing: even when results replace the selection, the old one stays
  // and no event is sent.
  if (!gdb || !list || list->GetCount() <= 0) return;
  const char* add = WPrefFetch("AddtoSelection");
  // Adding is the default; the preference has to read "False", in either case, for the result to
  // replace the selection. With {3,4} selected and {4,9} found, adding gives {3,4,9} and replacing
  // gives {4,9}.
  if (!add || strcasecmp(add, "False") != 0) {
    int* current = GDBGetLayerSelectionRef(gdb);
    const int count = GDBGetLayerSelectionCount(gdb);
    // Room for at least one id is asked for, because malloc of zero bytes may return null, which
    // would look like a failure.
    int* copy = static_cast<int*>(std::malloc(sizeof(int) * (count > 0 ? count : 1)));
    for (int i = 0; copy && current && i < count; ++i) copy[i] = current[i];
    const GDBShapeIdList before(copy, copy && current ? count : 0, 0);
    std::unique_ptr<GDBShapeIdList> both(before.Or(list));
    if (both) GDBSetLayerSelection(gdb, both->GetShapeIds(), both->GetCount());
  } else {
    GDBSetLayerSelection(gdb, list->GetShapeIds(), list->GetCount());
  }
  TKVApp* app = GetTKVApp();
  // The active map is told first, and the window's map stands in when there is none. One event
  // goes out for each layer whose selection was set, not one for the whole pass.
  TYRNAbstractMap* map = app ? app->GetActiveMap() : nullptr;
  if (!map && window) map = window->GetMap();
  if (map) map->SendEvent(new MAPSelectionChangedEvent(map));
}

// ---------------------------------------------------------- the panel

SpatialDistancePanel* SpatialDistancePanel::GetOpen() { return gPanel; }

SpatialDistancePanel* SpatialDistancePanel::Open(SpatSel* query, WUXParent* parent, int kind) {
  const char* wanted = kind == kSpatSelFullyWithinDistance ? "FullWithinDist" : "WithinDist";
  // The window's name tells the two kinds apart. A panel is reused when both its query and its
  // kind match; asking for the other kind closes it and builds a new one.
  if (gPanel && gPanel->window && gPanel->query == query && !strcasecmp(gPanel->window->GetName(), wanted))
    return gPanel;
  if (gPanel) gPanel->Close();
  gPanel = new SpatialDistancePanel(query, parent, kind);
  return gPanel;
}

// Builds the window and fills it with the distance and unit last accepted by ReadValues. The panel
// is passed as target and user data of its callbacks: the static handlers get back to it through
// the data, and the destructor removes them by target.
SpatialDistancePanel::SpatialDistancePanel(SpatSel* query, WUXParent* parent, int kind) : query(query) {
  const bool fully = kind == kSpatSelFullyWithinDistance;
  static const char kWithinTopic[] = "Vezide_Rozezi|SpatialQuery|DistancePanel|WithinDistance";
  static const char kFullyTopic[] = "Vezide_Rozezi|SpatialQuery|DistancePanel|FullyWithinDistance";
  window =
      new WUXWindow(parent, fully ? "FullWithinDist" : "WithinDist", wuxTitle,
                    fully ? "@FullyWithinDstance:Fully within distance" : "@WithinDstance:Within distance", wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, CancelCB, EvImmediate, this, this);
  window->AddActionButton("OKB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, OkCB,
                          wuxCallbackTarget, this, wuxCallbackData, this, wuxEnd);
  window->AddActionButton("ApplyB", wuxText, "@@Apply", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          ApplyCB, wuxCallbackTarget, this, wuxCallbackData, this, wuxEnd);
  window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          CancelCB, wuxCallbackTarget, this, wuxCallbackData, this, wuxEnd);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          WUXHelpCB, wuxCallbackData, fully ? kFullyTopic : kWithinTopic, wuxEnd);
  auto* area = new WUXArea(window, "SpatSel_PDistanceA", wuxEnd);
  auto* label = new WUXLabel(area, "SpatSel_PDistL", wuxText, "@@Distance", wuxEnd);
  const char* stored = WPrefFetch("SpatQueryDistance");
  char text[64];
  // With no stored distance the field shows 0.000000, which ReadValues refuses until the user
  // types something greater.
  std::snprintf(text, sizeof text, "%f", stored && *stored ? std::atof(stored) : 0.0);
  distanceField =
      new WUXTextField(area, "SpatSel_PDistanceTF", wuxWidthInChars, 11, wuxText, text, wuxLeftAttach, label, wuxEnd);
  StringList units = GetGroundUnitsList();
  unitMenu = new WUXOptionMenu(area, "SpatSel_PDistanceOM", wuxStringList, units, wuxLeftAttach, distanceField, wuxEnd);
  const char* lastUnit = WPrefFetch("SpatQueryDistanceUnit");
  // The first unit is chosen when none is stored or the stored name is not in the list. Names are
  // compared without regard to case.
  int chosen = 0;
  for (int i = 0; lastUnit && units && units[i]; ++i)
    if (!strcasecmp(units[i], lastUnit)) chosen = i;
  if (units && units[0]) unitMenu->SetSelection(chosen, 0, 0);
  DestroyStringList(units);
}

// Callbacks are removed before the window is popped down, so that closing it cannot call into a
// half-destroyed panel. The window's deletion is deferred because this often runs inside a
// callback of one of its own buttons.
SpatialDistancePanel::~SpatialDistancePanel() {
  if (gPanel == this) gPanel = nullptr;
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (window->IsShowing()) window->Popdown();
    window->RequestDeferredDelete();
  }
}

// Answers 1 once the values are in the query and the preferences, and 0 with both untouched. A
// missing unit is refused silently, a distance of zero or less with a message. Text that is not a
// number reads as 0 and so gets the message too.
int SpatialDistancePanel::ReadValues() {
  const char* text = distanceField ? distanceField->GetText() : nullptr;
  const double value = text ? std::atof(text) : 0.0;
  const char* chosen = unitMenu ? unitMenu->GetText() : nullptr;
  if (!chosen || !*chosen) return 0;
  if (value <= 0) {
    if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
      display->PopupDialog(3, nullptr, "@SQ_Distance:Distance must be greater than zero.", "Ok", 1);
    return 0;
  }
  query->SetDistance(value, chosen);
  char stored[64];
  std::snprintf(stored, sizeof stored, "%f", value);
  // Kept for the next panel's constructor: an entry of 250 is stored as "250.000000", together
  // with its unit name.
  WPrefSet("SpatQueryDistance", stored);
  WPrefSet("SpatQueryDistanceUnit", chosen);
  return 1;
}

void SpatialDistancePanel::Apply() {
  // Run is reached just when ReadValues has accepted the input. The panel stays open, so the user
  // can try another distance.
  if (query && ReadValues()) query->Run();
}

void SpatialDistancePanel::Ok() {
  Apply();
  // Must come last, as it deletes the panel; no member may be touched afterwards.
  Close();
}

// Deletes the object, so a panel has to be made with new, as Open does. Callers must drop their
// pointer after this call.
void SpatialDistancePanel::Close() {
  if (gPanel == this) gPanel = nullptr;
  delete this;
}

void SpatialDistancePanel::ApplyCB(XOMEvent* event) {
  static_cast<SpatialDistancePanel*>(event->GetUserData())->Apply();
}
void SpatialDistancePanel::OkCB(XOMEvent* event) { static_cast<SpatialDistancePanel*>(event->GetUserData())->Ok(); }
void SpatialDistancePanel::CancelCB(XOMEvent* event) {
  static_cast<SpatialDistancePanel*>(event->GetUserData())->Close();
}

// ---------------------------------------------------------- the seam

void SpatSelInstallQueries() {
  // Static, because its address is handed over below and must stay valid after this function
  // returns.
  static TYRNAnalysisHooks hooks{};
  // Setting null first is how the table in force is obtained. Copying it keeps the hooks others
  // have installed; without that, they would be lost when this table is set.
  if (const TYRNAnalysisHooks* former = TYRNSetAnalysisHooks(nullptr)) hooks = *former;
  hooks.newSpatialQuery = [](TYRNViewWindow* window, int kind) -> TYRNSpatialQuery* {
    // No query is made without a window; otherwise the new object passes to the caller.
    return window ? new SpatSel(window, kind) : nullptr;
  };
  TYRNSetAnalysisHooks(&hooks);
}
