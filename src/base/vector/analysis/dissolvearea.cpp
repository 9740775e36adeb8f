// The area dissolve: border arcs of each group of touching areas copied
// once into a new arc layer whose topology is then built, with the groups'
// attributes matched to the new areas by a point inside each group; or
// each key one polygon shape whose rings are traced through the nodes.
#include "base/vector/analysis/dissolvearea.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/cchcache.h"
#include "base/low/imperror.h"
#include "base/vector/analysis/aggregateshapes.h"
#include "base/vector/geometry/shapegroup.h"

namespace {

// Arcs taken into a ring are marked with this count.
constexpr int kUsedArc = 10000;

// The number itself is stored in the pointer, so a key needs no memory of its own; CurrentKey
// casts it back. The pointer must not be followed.
const void* ArcKey(int key) { return reinterpret_cast<const void*>(static_cast<intptr_t>(key)); }

// A name made from the layer name for its one "%s".
std::string AreaLayerNamed(const char* pattern, const std::string& name) {
  // The pattern must contain "%s": without it find returns npos and replace throws. "Node-%s" with
  // the name "soil" gives "Node-soil".
  std::string out(pattern);
  out.replace(out.find("%s"), 2, name);
  return out;
}

}  // namespace

// ---- DLCacheMap ----

int DLCacheMap::Create(int64_t expected, int flags, int kind) {
  // May be called again on a used map, since the old contents go first. The kind decides which
  // counter works: Count accepts only 12, CountWithValue only 13, and each returns 0 for the
  // other.
  Release();
  MapKind = kind;
  // Half as much room again as expected, held between 16 and 2^30 so that the cast to int below
  // cannot overflow. 100 expected keys give 150; 10 give 15, which is raised to 16.
  int64_t size = static_cast<int64_t>(static_cast<double>(expected) * 1.5);
  if (size < 16) size = 16;
  if (size > (int64_t{1} << 30)) size = int64_t{1} << 30;
  // A bounded cache would drop counts when full; the counts must all stay.
  Cache = CCHCreateCache(static_cast<int>(size), (flags & ~CCH_BOUNDED & ~CCH_KEEP_VALUES) & ~CCH_KEY_MASK, nullptr,
                         nullptr);
  Cursor = 0;
  return Cache ? 1 : 0;
}

// Leaves the map empty but reusable. Each pointer is cleared after it is freed, so a second call
// does nothing, and Find, Contains and the counters answer as for an absent key or fail.
void DLCacheMap::Release() {
  free(Entries);
  Entries = nullptr;
  if (Cache) CCHDeleteCache(Cache);
  Cache = nullptr;
  Cursor = 0;
}

int DLCacheMap::Contains(int key) const { return Cache && CCHFind(Cache, ArcKey(key)) ? 1 : 0; }

// The slot is a pair of integers changed in place once it is in the cache: [0] is the count, [1]
// stays 0 in this kind. 0 is returned for the wrong kind, a map not created or no memory.
int DLCacheMap::Count(int key) {
  if (MapKind != 12 || !Cache) return 0;
  auto* slot = static_cast<int32_t*>(CCHFind(Cache, ArcKey(key)));
  if (slot) {
    ++slot[0];
    return 1;
  }
  slot = static_cast<int32_t*>(calloc(2, sizeof(int32_t)));
  if (!slot) return 0;
  slot[0] = 1;
  CCHUpdate(Cache, ArcKey(key), slot);
  return 1;
}

// Counts like Count and also keeps the value of the latest call, replacing the earlier one. Arc 7
// counted with area 3 and then with area 5 has count 2 and value 5.
int DLCacheMap::CountWithValue(int key, int value) {
  if (MapKind != 13 || !Cache) return 0;
  auto* slot = static_cast<int32_t*>(CCHFind(Cache, ArcKey(key)));
  if (!slot) {
    slot = static_cast<int32_t*>(calloc(2, sizeof(int32_t)));
    if (!slot) return 0;
    CCHUpdate(Cache, ArcKey(key), slot);
  }
  // A new slot comes zeroed from calloc, so this one increment serves new and known keys alike.
  ++slot[0];
  slot[1] = value;
  return 1;
}

// Changes only a key that is already present and never adds one. The ring tracing uses it to turn
// a border arc's count of 1 into kUsedArc.
int DLCacheMap::SetCount(int key, int count) {
  auto* slot = Cache ? static_cast<int32_t*>(CCHFind(Cache, ArcKey(key))) : nullptr;
  if (!slot) return -1;
  slot[0] = count;
  return 1;
}

// An absent key gives -1, not 0, so the tests for a count of exactly 1 in the tracing turn down
// unknown, shared and already used arcs at once.
int DLCacheMap::Find(int key) const {
  const auto* slot = Cache ? static_cast<const int32_t*>(CCHFind(Cache, ArcKey(key))) : nullptr;
  return slot ? slot[0] : -1;
}

int DLCacheMap::FindValue(int key) const {
  if (MapKind != 13) return -1;
  const auto* slot = Cache ? static_cast<const int32_t*>(CCHFind(Cache, ArcKey(key))) : nullptr;
  return slot ? slot[1] : -1;
}

// Starts a walk over an array of entries that ends with a null pointer. The array of an earlier
// walk is freed first, so only one walk can run on a map at a time. The order is the cache's own,
// not that of insertion.
int DLCacheMap::First() {
  free(Entries);
  Entries = Cache ? CCHGetAllEntries(Cache) : nullptr;
  Cursor = 0;
  return Entries && Entries[0] ? 1 : 0;
}

int DLCacheMap::CurrentCount() const {
  return Entries && Entries[Cursor] ? static_cast<const int32_t*>(Entries[Cursor]->value)[0] : 0;
}

int DLCacheMap::CurrentKey() const {
  return Entries && Entries[Cursor] ? static_cast<int>(reinterpret_cast<intptr_t>(Entries[Cursor]->key)) : -1;
}

int DLCacheMap::Next() {
  if (!Entries || !Entries[Cursor]) return 0;
  ++Cursor;
  return Entries[Cursor] ? 1 : 0;
}

int DLCacheMap::HasEntries(int) const { return Cache && CCHGetNumEntries(Cache) > 0 ? 1 : 0; }

// ---- DLAreaLayer ----

DLAreaLayer::DLAreaLayer(DLWindowState* state) : DLLayer(state) { InputAreaLayer = InputGDBLayer; }

DLAreaLayer::~DLAreaLayer() {
  delete CopiedArcs;
  delete GroupArcs;
}

// Element 0 of the list is the number of entries, which follow from index 1. The arcs of the outer
// ring come first and a -1 stands before each inner ring. The pointer belongs to the layer's
// cache, so copy the list before reading other areas if it is still needed afterwards.
const int32_t* DLAreaLayer::AreaArcList(int areaId) {
  const GDBField* v = AreaArcListField >= 0 ? GDBGetFieldValue(InputAreaLayer, areaId, AreaArcListField) : nullptr;
  return v ? v->l : nullptr;
}

// Same layout as the area list: the count in element 0, then the arcs that meet at the node. Null
// without a node layer, which the callers treat as an empty list.
const int32_t* DLAreaLayer::NodeArcList(int nodeId) {
  if (!InputNodeLayer || NodeArcListField < 0) return nullptr;
  const GDBField* v = GDBGetFieldValue(InputNodeLayer, nodeId, NodeArcListField);
  return v ? v->l : nullptr;
}

int DLAreaLayer::ArcNode(int arc, int field) { return GDBTopoArcValue(InputArcLayer, arc, field); }

// Mode 2 gives plain polygon shapes and needs the node layer for tracing rings; the other modes
// give an arc layer with a topology built on it, and return its area layer. Both start from the
// linked topology of the input and fail without it.
GDBLayer_t* DLAreaLayer::StartDissolve() {
  if (!WindowState || ShapeCount == 0 || !InputAreaLayer) return nullptr;
  InputArcLayer = GDBTopoLinkedArcLayer(InputAreaLayer);
  if (!InputArcLayer || !InputAreaLayer->psTopo) return nullptr;
  InputNodeLayer = InputAreaLayer->psTopo->psNodeLayer;
  const int allFeatures = WindowState->DissolveMode == 2;
  if (!PrepareRun(allFeatures ? DL_OUT_PLAIN : DL_OUT_ARCS)) return nullptr;
  FILE* memory = nullptr;
  // Only mode 2 follows arcs from node to node, so only it pays for building missing nodes. The
  // output is already prepared here, which is why a failure has to abandon it.
  if (allFeatures && !InputNodeLayer) {
    memory = BuildNodesInMemory(InputArcLayer);
    if (!memory) {
      AbandonTarget();
      return nullptr;
    }
  }
  // The record is read only after the possible node build, so that the node layer and field
  // numbers taken from it are those the tracing will use.
  const GDBTopoLink* topo = InputAreaLayer->psTopo;
  InputNodeLayer = topo->psNodeLayer;
  StartNodeField = topo->nStartNodeField;
  EndNodeField = topo->nEndNodeField;
  AreaArcListField = topo->nAreaArcListField;
  NodeArcListField = topo->nNodeArcListField;

  if (allFeatures) {
    GDBLayer_t* result = DissAllFeaturesAreas();
    if (result)
      for (int id = GDBGetFirst(result); id != -1; id = GDBGetNext(result, id)) GDBGetShapeRef(result, id);
    // The temporary nodes must outlive the whole dissolve, as every traced ring reads them.
    // Clearing InputNodeLayer afterwards makes NodeArcList return null instead of reaching into a
    // released layer.
    if (memory) ReleaseNodeLayer(memory, InputArcLayer);
    InputNodeLayer = nullptr;
    if (!result) AbandonTarget();
    if (!WritesThroughTemporary()) return result;
    return FinishReplacement(0, result != nullptr);
  }
  GDBLayer_t* result = DissAdjAreasWithNewLayer();
  if (!result) return nullptr;
  if (!WritesThroughTemporary()) return result;
  GDBLayer_t* replaced = FinishReplacement(3, 1);
  if (!replaced) return nullptr;
  // The replacement may hand back a layer of the topology other than the areas; in that case the
  // area layer is looked up through the links.
  if (GDBIsTopoLayer(replaced) == GDB_TOPO_AREAS) return replaced;
  GDBLayer_t* areas = nullptr;
  GDBGetTopoLayers(replaced, nullptr, nullptr, &areas);
  return areas;
}

// A field added here becomes the layer's measure field. One that was there already takes that role
// only if the layer has none, so an existing choice of another field is kept.
int DLAreaLayer::EnsureMeasureField(GDBLayer_t* layer, const char* name, bool area) {
  const bool had = GDBGetFieldIndex(layer, name) >= 0;
  if (!had) {
    GDBField zero;
    zero.d = 0.0;
    if (GDBAddField(layer, name, GDB_FIELD_DOUBLE, &zero) < 0) return 0;
  }
  const int current = area ? GDBGetAreaFieldIndex(layer) : GDBGetPerimeterFieldIndex(layer);
  if (!had || current < 0) area ? GDBSetAreaField(layer, name) : GDBSetPerimeterField(layer, name);
  return 1;
}

// Each link owns its malloc'ed AreaIds, so both are released here. The list is left empty and a
// second call is harmless.
void DLAreaLayer::FreeLinks(std::list<DLDissolveLink*>& links) {
  for (DLDissolveLink* link : links) {
    free(link->AreaIds);
    delete link;
  }
  links.clear();
}

// Needs at least one id. The point comes from the first area alone: the members merge into one new
// area, so a point inside any of them is also inside the result, and that is how the attributes
// find their way back after the topology build.
int DLAreaLayer::AssembleAreaIdsAndPoint(DLDissolveLink* link, const int* ids, int count) {
  link->AreaIds = static_cast<int*>(malloc(sizeof(int) * static_cast<size_t>(count > 0 ? count : 1)));
  if (!link->AreaIds) return 0;
  memcpy(link->AreaIds, ids, sizeof(int) * static_cast<size_t>(count));
  link->AreaCount = count;
  int error = 0;
  GDBVertex* inside = GDBGetInteriorPoint(InputAreaLayer, ids[0], 0, 0, &error);
  if (!inside) return 0;
  link->InsidePoint[0] = inside->x;
  link->InsidePoint[1] = inside->y;
  link->InsidePoint[2] = 0.0;
  free(inside);
  return 1;
}

int DLAreaLayer::AddGroup(GDBLayer_t* target, const int* ids, int count, std::list<DLDissolveLink*>& links) {
  auto* link = new DLDissolveLink;
  // The link enters the list before it is filled, so the caller's FreeLinks also releases it when
  // a later step fails.
  links.push_back(link);
  if (!AssembleAreaIdsAndPoint(link, ids, count)) return 0;
  return AddGroupArcsToNoTopoLayer(target, ids, count);
}

// New areas get their ids from the topology build, so they cannot be tied to groups by number. The
// order therefore matters: remember a point and the members of each group while copying its border
// arcs, build the topology, then look up which point lies in which new area.
GDBLayer_t* DLAreaLayer::DissAdjAreasWithNewLayer() {
  GDBLayer_t* target = WritesThroughTemporary() ? TargetLayerDef.GetGDBLayer() : OutLayerDef.GetGDBLayer();
  std::list<DLDissolveLink*> links;
  auto fail = [&]() -> GDBLayer_t* {
    delete CopiedArcs;
    CopiedArcs = nullptr;
    FreeLinks(links);
    AbandonTarget();
    return nullptr;
  };
  if (!target) return fail();
  FILE* fp = GDBLayer2fp(target);
  const char* description = WindowState->LayerDescription.c_str();
  GDBLayer_t* nodes = GDBCreateLayer(fp, AreaLayerNamed("Node-%s", WindowState->LayerName).c_str(), description, "");
  GDBLayer_t* areas =
      nodes ? GDBCreateLayer(fp, AreaLayerNamed("Area-%s", WindowState->LayerName).c_str(), description, "") : nullptr;
  if (!areas) return fail();
  WindowState->ExistingOutputLayer = target;

  // One map serves all groups of the run. An arc between two groups is a border of both, and
  // without this record it would be written twice and give the build two identical lines.
  delete CopiedArcs;
  CopiedArcs = new DLCacheMap;
  if (!CopiedArcs->Create(static_cast<int64_t>(GDBGetNumShapes(InputArcLayer) * 1.4), 9, 12)) return fail();
  if (!Groups->AreaGrouping(WindowState->Progress, WindowState->ProgressData)) return fail();

  const char* message = "@DissolveAreasAdj:Dissolve Areas: Adjacent - New Layer";
  StartProcessMonitor(message);
  const int grouped = EachGroup([&](const int* ids, int count, int single) {
    if (!AddGroup(target, ids, count, links)) return 0;
    AdvanceProcessMonitor(single ? 1 : count, message);
    return 1;
  });
  if (!grouped) return fail();

  // The copied arcs are synchronized before the build works on the layer.
  GDBSyncLayer(target);
  if (!GDBPolig(target, nodes, areas, WindowState->ProgressData ? WindowState->Progress : nullptr,
                WindowState->ProgressData))
    return fail();
  // The build may have linked fresh layer objects; the areas are the
  // target's.
  GDBGetTopoLayers(target, nullptr, &nodes, &areas);
  if (!areas) return fail();

  delete Aggregator;
  Aggregator = new DLAggregateShapes(InputAreaLayer, &WindowState->InputLayer, Groups);
  Aggregator->SetOutLayerType(1);
  if (!Aggregator->AddFieldsToLayer(areas)) return fail();
  if (!EnsureMeasureField(areas, "Area", true) || !EnsureMeasureField(areas, "Perimeter", false)) return fail();

  StopProcessMonitor();
  const char* adding = "@DissolveAreasAdd:Dissolve Areas:Add Attributes";
  StartProcessMonitor("@DissolveAreasAdd:Dissolve Areas: Add Attributes");
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) {
    int32_t* starts = nullptr;
    int error = 0;
    GDBShape* polygon = GDBGetWholePolygon(areas, id, &starts, 0, &error);
    int matched = 0;
    if (polygon && polygon->nVertices > 0) {
      GDBVertex lo{}, hi{};
      GDBFindExtents(polygon->pasVertices, polygon->nVertices, &lo, &hi);
      // The comparison with the extents is cheap and rules out most points before the full polygon
      // test. The ring starts go along with the vertices, so that a point in a hole, though within
      // the extents, is not taken for one of this area.
      for (auto it = links.begin(); it != links.end(); ++it) {
        const double* p = (*it)->InsidePoint;
        if (!(p[0] > lo.x && p[0] < hi.x && p[1] > lo.y && p[1] < hi.y)) continue;
        if (GDBIsPointInsideVertices(p, polygon->nVertices, polygon->pasVertices, starts) != 1) continue;
        DLDissolveLink* link = *it;
        if (!Aggregator->AggregateShape(areas, id, link->AreaIds, link->AreaCount)) {
          free(starts);
          GDBShapeFree(areas, polygon);
          return fail();
        }
        // The member ids must be copied before the link is freed just below.
        if (OperateType == DL_OP_IN_PLACE)
          MergedMembers[id] = std::set<int>(link->AreaIds, link->AreaIds + link->AreaCount);
        // Kept aside because the link is deleted next. Progress counts old areas, so a new area
        // made from 5 advances it by 5 and one that matches no group by 0.
        matched = link->AreaCount;
        free(link->AreaIds);
        delete link;
        // A group has one new area, so its link is dropped once matched and later searches get
        // shorter. The erase makes the iterator invalid, hence the break right after it.
        links.erase(it);
        break;
      }
    }
    free(starts);
    GDBShapeFree(areas, polygon);
    AdvanceProcessMonitor(matched, adding);
  }
  StopProcessMonitor();
  delete CopiedArcs;
  CopiedArcs = nullptr;
  for (GDBLayer_t* layer : {target, areas, nodes}) {
    if (!layer) continue;
    GDBSyncLayer(layer);
    GDBFlushCache(layer);
    layer->bDirectWrite = 1;
  }
  FreeLinks(links);
  return areas;
}

int DLAreaLayer::AddGroupArcsToNoTopoLayer(GDBLayer_t* arcs, const int* ids, int count) {
  int result = 0;
  IMPTrapHere([&] {
    int total = 0;
    FindArcNum(ids, count, &total);
    // The sum of the list lengths is an upper limit for the border arcs, since shared arcs and
    // separators are counted too. Lists of 4 and 5 entries give 9, and the extra element keeps the
    // allocation from being empty.
    DLDissolveArea area;
    area.BorderArcs = static_cast<int*>(calloc(static_cast<size_t>(total) + 1, sizeof(int)));
    area.RingLengths = static_cast<int*>(calloc(static_cast<size_t>(total) + 1, sizeof(int)));
    area.BorderArcCount = total;
    result = FindArcInfoInAreaGroup(&area, ids, count);
    if (result) result = AddArcsToNoTopoLayer(arcs, area.BorderArcs, area.BorderArcCount);
    ReleaseDissDataStruct(&area);
  });
  return result;
}

int DLAreaLayer::FindArcNum(const int* ids, int count, int* total) {
  *total = 0;
  for (int k = 0; k < count; ++k)
    if (const int32_t* list = AreaArcList(ids[k])) *total += list[0];
  return 1;
}

// An arc listed by one member only lies on the border of the group; one listed by two lies between
// them and disappears. With the lists 1 2 3 4 and 3 5 6 7, arc 3 reaches count 2 and the other six
// remain. On entry BorderArcCount is the room in the array, on return the number of arcs stored.
int DLAreaLayer::FindArcInfoInAreaGroup(DLDissolveArea* area, const int* ids, int count) {
  const int allFeatures = WindowState->DissolveMode == 2;
  delete GroupArcs;
  GroupArcs = new DLCacheMap;
  auto release = [this](int answer) {
    delete GroupArcs;
    GroupArcs = nullptr;
    return answer;
  };
  if (!GroupArcs->Create(area->BorderArcCount, 5, allFeatures ? 13 : 12)) return release(0);
  for (int k = 0; k < count; ++k) {
    const int32_t* list = AreaArcList(ids[k]);
    for (int32_t e = 1; list && e <= list[0]; ++e) {
      if (list[e] == -1) continue;
      const int ok = allFeatures ? GroupArcs->CountWithValue(list[e], ids[k]) : GroupArcs->Count(list[e]);
      if (!ok) return release(0);
    }
  }
  // A topology build puts arcs together by itself, so here the border arcs may be stored in any
  // order and no ring lengths are needed.
  if (!allFeatures) {
    int n = 0;
    if (GroupArcs->First()) {
      do
        if (GroupArcs->CurrentCount() == 1) area->BorderArcs[n++] = GroupArcs->CurrentKey();
      while (GroupArcs->Next());
    }
    area->BorderArcCount = n;
    return release(1);
  }
  // A copy, because FindRingsOrderInGroup overwrites the front of the array with the areas to
  // start tracing from.
  std::vector<int> order(ids, ids + count);
  int starts = 0;
  FindRingsOrderInGroup(order.data(), count, area, &starts);
  // From here the count is the next free position in BorderArcs. GroupArcs must still be alive
  // during the tracing, which reads and marks its counts.
  area->BorderArcCount = 0;
  area->RingCount = 0;
  for (int k = 0; k < starts; ++k) {
    if (order[static_cast<size_t>(k)] == -1) continue;
    if (!BuildBorderArcsInOrder(order[static_cast<size_t>(k)], area)) return release(0);
  }
  return release(1);
}

// CopiedArcs must exist before the call. Each arc is recorded when first met, so that the group on
// its other side passes over it.
int DLAreaLayer::AddArcsToNoTopoLayer(GDBLayer_t* arcs, const int* arcIds, int count) {
  for (int k = 0; k < count; ++k) {
    if (CopiedArcs->Contains(arcIds[k])) continue;
    CopiedArcs->Count(arcIds[k]);
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(InputArcLayer, arcIds[k], &n);
    const int id = GDBCreateShape(arcs, -1);
    if (id >= 0 && v && n > 0) GDBSetVertices(arcs, id, n, v);
  }
  return 1;
}

int DLAreaLayer::ReleaseDissDataStruct(DLDissolveArea* area) {
  free(area->FormerAreas);
  free(area->BorderArcs);
  free(area->RingLengths);
  area->FormerAreas = area->BorderArcs = area->RingLengths = nullptr;
  area->BorderArcCount = area->RingCount = 0;
  return 1;
}

// Fields come before shapes: the measure, aggregate and RingStart fields must all exist when the
// shapes are allocated for the target.
GDBLayer_t* DLAreaLayer::DissAllFeaturesAreas() {
  GDBLayer_t* target = WritesThroughTemporary() ? TargetLayerDef.GetGDBLayer() : OutLayerDef.GetGDBLayer();
  if (!target) return nullptr;
  WindowState->ExistingOutputLayer = target;
  if (!EnsureMeasureField(target, "Area", true) || !EnsureMeasureField(target, "Perimeter", false)) return nullptr;
  delete Aggregator;
  Aggregator = new DLAggregateShapes(InputAreaLayer, &WindowState->InputLayer, Groups);
  Aggregator->SetOutLayerType(1);
  if (!Aggregator->AddFieldsToLayer(target)) return nullptr;
  RingIndex = GDBGetFieldIndex(target, "RingStart");
  if (RingIndex < 0) RingIndex = GDBAddField(target, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  if (RingIndex < 0) return nullptr;
  const char* message = "@DissoveAreasAllFeat:Dissolve Areas: All Features";
  StartProcessMonitor(message);

  // Attributes and rings are gathered in a shape in memory and stored only when both succeed. The
  // memory shape is freed in either case; a false result stops the run and the caller abandons the
  // target.
  auto addShape = [&](int wanted, const int* ids, int count) -> bool {
    const int id = GDBCreateShape(target, wanted);
    if (id < 0) return false;
    GDBShape* shape = GDBShapeAlloc(target);
    bool ok = Aggregator->AggregateShape(target, shape, ids, count, 0) != 0;
    if (ok)
      ok = (count == 1 ? AddRingsToTargetShape(ids[0], shape) : DissolveGeometricData(target, shape, ids, count)) != 0;
    if (ok) {
      GDBSetShape(target, id, shape);
      if (OperateType == DL_OP_IN_PLACE) MergedMembers[id] = std::set<int>(ids, ids + count);
    }
    GDBShapeFree(target, shape);
    return ok;
  };
  // The groups take the ids 0, 1, 2 ... in order; areas left unselected
  // ids the layer chooses.
  int next = 0;
  const int ok = EachGroup([&](const int* ids, int count, int single) {
    if (!addShape(single ? -1 : next++, ids, count)) return 0;
    AdvanceProcessMonitor(single ? 1 : count, message);
    return 1;
  });
  if (!ok) return nullptr;
  StopProcessMonitor();
  return target;
}

// Areas of one key need not touch, so they are grouped again into touching regions, and each
// region adds its rings to the same shape. If areas 1 and 2 touch and 7 lies apart, the border of
// 1 and 2 is traced while the rings of 7 are copied as they are.
int DLAreaLayer::DissolveGeometricData(GDBLayer_t*, GDBShape* shape, const int* ids, int count) {
  ShapeGroup regions;
  if (!regions.SetShapeIds(InputAreaLayer, ids, count) || !regions.AreaGrouping(nullptr, nullptr)) return 0;
  const int regionCount = regions.GetNumberGroups();
  regions.MoveToFirstGroup();
  for (int r = 0; r < regionCount; ++r) {
    int* members = nullptr;
    const int n = regions.GetShapeIdArray(&members);
    int ok = 1;
    if (n > 1) {
      int total = 0;
      FindArcNum(members, n, &total);
      DLDissolveArea area;
      area.BorderArcs = static_cast<int*>(calloc(static_cast<size_t>(total) + 1, sizeof(int)));
      area.RingLengths = static_cast<int*>(calloc(static_cast<size_t>(total) + 1, sizeof(int)));
      area.BorderArcCount = total;
      ok = FindArcInfoInAreaGroup(&area, members, n) && AddRingsToTargetShape(&area, shape);
      ReleaseDissDataStruct(&area);
    } else if (n == 1) {
      ok = AddRingsToTargetShape(members[0], shape);
    }
    free(members);
    if (!ok) return 0;
    regions.MoveToNextGroup();
  }
  return 1;
}

// The rings lie one after another in BorderArcs. Lengths 3 and 1 mean that the first ring is made
// of the arcs at 0 to 2 and the second of the arc at 3.
int DLAreaLayer::AddRingsToTargetShape(DLDissolveArea* area, GDBShape* shape) {
  int at = 0;
  for (int r = 0; r < area->RingCount; ++r) {
    const int length = area->RingLengths[r];
    int n = 0;
    GDBVertex* ring = GDBCombineVertices(InputArcLayer, area->BorderArcs + at, length, &n);
    if (ring && n > 0) GDBAddRingToShape(WindowState->ExistingOutputLayer, shape, ring, n);
    free(ring);
    at += length;
  }
  return 1;
}

int DLAreaLayer::AddRingsToTargetShape(int areaId, GDBShape* shape) {
  int32_t* starts = nullptr;
  int error = 0;
  GDBShape* polygon = GDBGetWholePolygon(InputAreaLayer, areaId, &starts, 0, &error);
  if (!polygon) {
    free(starts);
    return 0;
  }
  // starts[0] is the number of ring starts that follow; the first ring begins at 0 and the last
  // ends at the vertex count. Starts of 2, 40, 60 with 75 vertices give the bounds 0, 40, 60, 75
  // and rings of 40, 20 and 15 vertices. Empty stretches are skipped.
  std::vector<int> bounds{0};
  if (starts)
    for (int32_t k = 1; k <= starts[0]; ++k) bounds.push_back(starts[k]);
  bounds.push_back(polygon->nVertices);
  for (size_t r = 0; r + 1 < bounds.size(); ++r) {
    const int first = bounds[r], count = bounds[r + 1] - bounds[r];
    if (count > 0) GDBAddRingToShape(WindowState->ExistingOutputLayer, shape, polygon->pasVertices + first, count);
  }
  free(starts);
  GDBShapeFree(InputAreaLayer, polygon);
  return 1;
}

// The answer names the end by which the arc touches the node, so the walk leaves by the opposite
// one. The end node is tested first, so a closed arc gives 1.
int DLAreaLayer::FindMatchNodeField(int node, int arc) {
  if (ArcNode(arc, EndNodeField) == node) return 1;
  if (ArcNode(arc, StartNodeField) == node) return 2;
  return 3;
}

// Traces the rings that contain unused border arcs of this area and appends them to the group's
// arrays. A ring may run on through arcs of other members; their marks keep it from being traced
// again when those areas have their turn.
int DLAreaLayer::BuildBorderArcsInOrder(int areaId, DLDissolveArea* area) {
  const int32_t* own = AreaArcList(areaId);
  if (!own) return 1;
  // The list is read from a layer cache that the walk below may refill.
  const std::vector<int32_t> list(own + 1, own + 1 + own[0]);
  for (int32_t arc : list) {
    if (arc == -1 || GroupArcs->Find(arc) != 1) continue;
    // An arc that starts and ends at the same node is a complete ring and needs no walk.
    const int start = ArcNode(arc, StartNodeField);
    if (start == ArcNode(arc, EndNodeField)) {
      area->BorderArcs[area->BorderArcCount++] = arc;
      area->RingLengths[area->RingCount++] = 1;
      GroupArcs->SetCount(arc, kUsedArc);
      continue;
    }
    // The walk leaves through the arc's start node: any other unused border arc there becomes the
    // second arc of the ring.
    const int32_t* atStart = NodeArcList(start);
    int partner = -1;
    for (int32_t e = 1; atStart && e <= atStart[0]; ++e) {
      const int32_t other = atStart[e];
      if (other != -1 && other != arc && GroupArcs->Find(other) == 1) {
        partner = other;
        break;
      }
    }
    if (partner == -1) continue;
    // Remembers where this ring begins. ReOrderBorderArcs appends behind the two arcs stored here,
    // and the total is then set from the ring's final length.
    TracePosition = area->BorderArcCount;
    area->BorderArcs[area->BorderArcCount++] = arc;
    area->BorderArcs[area->BorderArcCount++] = partner;
    GroupArcs->SetCount(arc, kUsedArc);
    GroupArcs->SetCount(partner, kUsedArc);
    const int flag = FindMatchNodeField(start, partner);
    if (flag == 3) return 0;
    int length = 2;
    if (!ReOrderBorderArcs(arc, partner, area->BorderArcs + TracePosition, &length, flag)) return 0;
    area->BorderArcCount = TracePosition + length;
    area->RingLengths[area->RingCount++] = length;
  }
  return 1;
}

// Each round goes to the far node of the current arc and takes an unused border arc there, until
// the first arc turns up. Say the first arc runs from node 1 to 2 and the second from 3 to 1: the
// flag is 1, so the walk goes to node 3, takes an arc from 3 to 2, gets flag 2, and at node 2
// meets the first arc with a count of 3.
int DLAreaLayer::ReOrderBorderArcs(int first, int current, int* arcs, int* count, int endFlag) {
  for (;;) {
    const int node = ArcNode(current, endFlag == 2 ? EndNodeField : StartNodeField);
    const int32_t* list = NodeArcList(node);
    int taken = -1;
    for (int32_t e = 1; list && e <= list[0]; ++e) {
      const int32_t arc = list[e];
      if (arc == -1) continue;
      if (arc == first) return 1;
      if (arc != current && GroupArcs->Find(arc) == 1) {
        taken = arc;
        break;
      }
    }
    // No way on and the first arc not reached: the ring is open, and the 0 makes the whole group
    // fail.
    if (taken == -1) return 0;
    arcs[(*count)++] = taken;
    // Marking the arc at once is also what ends the loop, since each round uses up one of a
    // limited number of arcs.
    GroupArcs->SetCount(taken, kUsedArc);
    endFlag = FindMatchNodeField(node, taken);
    if (endFlag == 3) return 0;
    current = taken;
  }
}

// Only areas with inner rings are kept as starting points, with the first replaced by the one its
// outward walk ends at. That area may be -1, which the caller skips, or appear twice, which does
// no harm because its arcs are marked after the first visit.
int DLAreaLayer::FindRingsOrderInGroup(int* ids, int count, DLDissolveArea*, int* outCount) {
  std::vector<int> kept;
  for (int k = 0; k < count; ++k)
    if (FindRingExistInCurrAreaShape(ids[k])) kept.push_back(ids[k]);
  if (kept.empty()) {
    *outCount = 1;
    return 1;
  }
  kept[0] = FindAreaWithOutsideBorder(kept[0]);
  for (size_t k = 0; k < kept.size(); ++k) ids[k] = kept[k];
  *outCount = static_cast<int>(kept.size());
  return 1;
}

// If an arc of the current outer ring is listed among the inner rings of the neighbour, the
// current area lies in a hole of that neighbour and the search moves there. With no such neighbour
// the current area is the answer. -1 means that the arc and area records do not agree or a list is
// absent.
int DLAreaLayer::FindAreaWithOutsideBorder(int areaId) {
  const GDBTopoLink* topo = InputAreaLayer->psTopo;
  int current = areaId;
  // Each step goes outwards, so no area is visited twice.
  for (int steps = 0; steps <= ShapeCount; ++steps) {
    const int32_t* own = AreaArcList(current);
    if (!own) return -1;
    const std::vector<int32_t> list(own + 1, own + 1 + own[0]);
    int moved = -2;
    for (int32_t arc : list) {
      // The first -1 ends the outer ring; arcs of holes would lead inwards.
      if (arc == -1) break;
      const int left = GDBTopoArcValue(InputArcLayer, arc, topo->nLeftAreaField);
      const int right = GDBTopoArcValue(InputArcLayer, arc, topo->nRightAreaField);
      // The neighbour is whichever side the current area is not on. -2 marks an arc that names the
      // current area on neither side, kept apart from -1, which is passed over as no neighbour.
      const int other = current == left ? right : current == right ? left : -2;
      if (other == -2) return -1;
      if (other == -1 || !FindRingExistInCurrAreaShape(other)) continue;
      const int position = FindCurrArcPosInAreaShape(arc, other);
      if (position == 6) {
        moved = other;
        break;
      }
      if (position == 4) return -1;
    }
    if (moved == -2) return current;
    current = moved;
  }
  return current;
}

// 5 for an arc of the outer ring, 6 for one of an inner ring, 4 when it is not listed. In the list
// 11 12 -1 20, arc 12 gives 5, arc 20 gives 6 and arc 30 gives 4.
int DLAreaLayer::FindCurrArcPosInAreaShape(int arc, int areaId) {
  const int32_t* list = AreaArcList(areaId);
  if (!list) return 4;
  bool inner = false;
  for (int32_t e = 1; e <= list[0]; ++e) {
    if (list[e] == -1) {
      inner = true;
      continue;
    }
    if (list[e] == arc) return inner ? 6 : 5;
  }
  return 4;
}

// A separator occurs only before an inner ring, so finding one is enough to know that the area has
// a hole.
int DLAreaLayer::FindRingExistInCurrAreaShape(int areaId) {
  const int32_t* list = AreaArcList(areaId);
  for (int32_t e = 1; list && e <= list[0]; ++e)
    if (list[e] == -1) return 1;
  return 0;
}
