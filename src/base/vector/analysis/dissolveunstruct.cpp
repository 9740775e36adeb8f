// The unstructured dissolve: the shapes of a layer without topology sorted
// by what they can take part in, chains of lines joined, polygons merged,
// points kept apart or gathered with the rest of their key, and the shapes
// left over carried into the output under new ids.
#include "base/vector/analysis/dissolveunstruct.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/topo/topoedit.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/vector/analysis/aggregateshapes.h"
#include "base/vector/analysis/wholepolymerge.h"
#include "base/vector/geometry/shapegroup.h"

namespace {

const char kMessage[] = "@DissUnstruct:Dissolve Unstruct Layer";

// Coordinates count as equal when they differ by less than 1e-9 in layer units, whatever their
// magnitude: 1.0 and 1.0000000005 match, 1.0 and 1.00000001 do not.
bool Same(double a, double b) { return a - b > -1e-9 && a - b < 1e-9; }

// A single vertex compares with itself and so counts as closed. Callers therefore test the vertex
// count as well. The n > 0 test comes first, so an empty list is never indexed.
bool Closed(const GDBVertex* v, int n) { return n > 0 && Same(v[0].x, v[n - 1].x) && Same(v[0].y, v[n - 1].y); }

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The id as the first member of a one-element set.
std::set<int> One(int id) { return std::set<int>{id}; }

}  // namespace

DLUnstructLayer::DLUnstructLayer(DLWindowState* state) : DLLayer(state) { SourceLayer = InLayerDef.GetGDBLayer(); }

DLUnstructLayer::~DLUnstructLayer() = default;

// The three tests search the lists built by AddValidShape from the front, so each costs time in
// proportion to the number of shapes of that kind.
bool DLUnstructLayer::IsPoint(int id) const { return Contains(PointIds, id); }
bool DLUnstructLayer::IsLine(int id) const { return Contains(LineIds, id); }
bool DLUnstructLayer::IsPolygon(int id) const { return Contains(PolygonIds, id); }

// Files the id under exactly one of PolygonIds, LineIds, PointIds or UnusedIds. The type is that
// of the layer, not of the shape. In UnusedIds the value is a mark until the shape is copied: -1
// for a shape to be reported later with its new id, -2 for a closed line that is carried over
// without being reported.
void DLUnstructLayer::AddValidShape(int id, unsigned type) {
  int n = 0;
  const GDBVertex* v = GDBGetVerticesRef(SourceLayer, id, &n);
  switch (type) {
    case GDB_LTYPE_UNKNOWN: {
      // A layer of unknown type may mix kinds, so here each shape is judged by its own type.
      const int shape = GDBGetShapeType(SourceLayer, id);
      if (shape == GDB_SHAPE_AREA)
        PolygonIds.push_back(id);
      else if (shape == GDB_SHAPE_POINT)
        PointIds.push_back(id);
      else if (shape == GDB_SHAPE_LINE)
        LineIds.push_back(id);
      else
        UnusedIds[id] = -1;
      return;
    }
    case GDB_LTYPE_WHOLE_POLYGONS: {
      // The first ring of more than two vertices decides.
      GDBShape* whole = GDBGetShapeRef(SourceLayer, id);
      // A shape that cannot be fetched has zero rings, skips the loop and ends as unused.
      const int rings = whole ? GDBGetRingCount(SourceLayer, whole, nullptr) : 0;
      for (int r = 0; r < rings; ++r) {
        int first = 0, last = 0;
        // Rings are inclusive vertex ranges, so 5 to 6 is two vertices and is passed over. With
        // rings of 2, 5 and 4 vertices the second one decides: if it is open the shape is unused,
        // even when the third is closed.
        if (!GDBGetRingInfo(SourceLayer, whole, r, &first, &last, nullptr) || last - first + 1 <= 2) continue;
        if (Closed(whole->pasVertices + first, last - first + 1)) {
          PolygonIds.push_back(id);
          return;
        }
        break;
      }
      UnusedIds[id] = -1;
      return;
    }
    case GDB_LTYPE_POINTS:
      if (n == 1)
        PointIds.push_back(id);
      else
        UnusedIds[id] = -1;
      return;
    case GDB_LTYPE_ARCS:
      // An open line needs two vertices. A ring of four vertices whose ends meet gets -2, while a
      // line of one vertex, or of two coinciding ones, gets -1.
      if (n >= 2 && !Closed(v, n))
        LineIds.push_back(id);
      else
        UnusedIds[id] = n >= 3 ? -2 : -1;
      return;
    default:
      UnusedIds[id] = -1;
      return;
  }
}

// Sorts either all shapes or only the selected ones, then rebuilds ValidIds as polygons, lines,
// points. Only ValidIds is cleared here, so a second call on the same object would enter the same
// ids into the other lists again.
void DLUnstructLayer::CheckShapesRelatedToType(unsigned type) {
  if (UseAllShapes == 1) {
    for (int id = GDBGetFirst(SourceLayer); id != -1; id = GDBGetNext(SourceLayer, id)) AddValidShape(id, type);
  } else {
    const int* selected = GDBGetLayerSelectionRef(SourceLayer);
    const int count = GDBGetLayerSelectionCount(SourceLayer);
    for (int k = 0; selected && k < count; ++k) AddValidShape(selected[k], type);
  }
  ValidIds.clear();
  ValidIds.insert(ValidIds.end(), PolygonIds.begin(), PolygonIds.end());
  ValidIds.insert(ValidIds.end(), LineIds.begin(), LineIds.end());
  ValidIds.insert(ValidIds.end(), PointIds.begin(), PointIds.end());
  // From here on the flag means that every shape of the layer is usable. With 10 shapes of which
  // one is unusable, ValidIds holds 9 and the flag drops to 0 even without a selection. The
  // dissolve methods rely on this to know that there are unused shapes to copy.
  if (static_cast<int>(ValidIds.size()) != GDBGetNumShapes(SourceLayer)) UseAllShapes = 0;
}

// Runs the whole dissolve: sort the shapes, prepare the target with the usable ids, dissolve by
// layer type and mode, add the unselected shapes, and put a temporary result in its final place.
// Returns the finished layer, or null when the run is refused or fails; a failure in the dissolve
// step gives up the target through AbandonTarget.
GDBLayer_t* DLUnstructLayer::StartDissolve() {
  if (!WindowState || ShapeCount == 0 || !SourceLayer) return nullptr;
  SourceLayerType = GDBGetLayerType(SourceLayer, 1);
  // Tables have no geometry, and topological layers have dissolves of
  // their own.
  if (SourceLayerType == GDB_LTYPE_TABLE || (SourceLayerType >= 1 && SourceLayerType <= 3)) return nullptr;
  // Has to run before PrepareRun, which is handed the ValidIds collected here.
  CheckShapesRelatedToType(SourceLayerType);
  // With no usable shape the grouping gets an empty list, not the
  // selection.
  static const int kNone = -1;
  if (!PrepareRun(DL_OUT_PLAIN, ValidIds.empty() ? &kNone : ValidIds.data(), static_cast<int>(ValidIds.size())))
    return nullptr;
  StartProcessMonitor(kMessage);
  const int allFeatures = WindowState->DissolveMode == 2;
  GDBLayer_t* result = nullptr;
  switch (SourceLayerType) {
    case GDB_LTYPE_WHOLE_POLYGONS:
      result = DissolveWholePolygon(1, 1);
      break;
    case GDB_LTYPE_ARCS:
      result = allFeatures ? DissolveAllFeatures() : DissolveAdjArcs(1, 1);
      break;
    case GDB_LTYPE_POINTS:
      result = allFeatures ? DissolveAllFeatures() : DissolveAdjPoints(1, 1);
      // Points are never merged: none of them counts as unprocessed.
      UnusedIds.clear();
      break;
    default:
      // Adjacent dissolve of a mixed layer takes two passes over one output. The first adds the
      // fields and writes lines and points, and leaves the unused shapes alone. The second adds
      // the polygons without repeating the fields and then copies the unused shapes, so they are
      // copied once.
      result = allFeatures ? DissolveAllFeatures() : (DissolveAdjArcs(1, 0) ? DissolveWholePolygon(0, 1) : nullptr);
      break;
  }
  StopProcessMonitor();
  if (!result) {
    AbandonTarget();
    return nullptr;
  }
  // Comes before FinishReplacement, because the copies have to be part of the result when it takes
  // the place of the old layer.
  AddUnSelectedShapes(result);
  if (WritesThroughTemporary()) {
    result = FinishReplacement(0, 1);
    if (!result) return nullptr;
  }
  if (OperateType != DL_OP_IN_PLACE)
    GDBTransferMetaData(GDB_SEG_VECTOR, GDBLayer2fp(SourceLayer), GDBLayer2Segment(SourceLayer), GDBLayer2fp(result),
                        GDBLayer2Segment(result), 0);
  GDBSyncLayer(result);
  return result;
}

// Gives old and new ids as a flat array that the caller must free, and returns the number of
// pairs, not of integers. An UnusedIds of 7 to 12 and 9 to 13 becomes 7, 12, 9, 13 with a return
// of 2. The extra element keeps the allocation from being of size zero when there are no pairs.
int DLUnstructLayer::GetMappedUnUsedShapeIds(int** pairs) {
  *pairs = static_cast<int*>(malloc(sizeof(int) * (2 * UnusedIds.size() + 1)));
  int n = 0;
  for (const auto& entry : UnusedIds) {
    (*pairs)[2 * n] = entry.first;
    (*pairs)[2 * n + 1] = entry.second;
    ++n;
  }
  return n;
}

// Readies the target's fields and creates the Aggregator that every later shape needs. A dissolve
// method may thus be called with addFields 0 only after another call has been through here. The
// kind decides the measure fields: area and perimeter for whole polygons, length for arcs, none
// for points.
GDBLayer_t* DLUnstructLayer::AddAttributeFields(DLOutLayerType kind) {
  GDBLayer_t* target = WritesThroughTemporary() ? TargetLayerDef.GetGDBLayer() : OutLayerDef.GetGDBLayer();
  if (!target) return nullptr;
  WindowState->ExistingOutputLayer = target;
  GDBField zero;
  zero.d = 0.0;
  // Adds the field only when the target lacks it, but names it as the special field in both cases,
  // so a field that already exists is taken up as well.
  auto system = [&](const char* name, int (*set)(GDBLayer_t*, const char*)) {
    if (GDBGetFieldIndex(target, name) < 0 && GDBAddField(target, name, GDB_FIELD_DOUBLE, &zero) < 0) return false;
    set(target, name);
    return true;
  };
  if (kind == DL_OUT_WHOLE_POLYGONS && (!system("Area", GDBSetAreaField) || !system("Perimeter", GDBSetPerimeterField)))
    return nullptr;
  if (kind == DL_OUT_TOPO_ARCS && !system("Length", GDBSetLengthField)) return nullptr;
  // The aggregator is given Groups, so the grouping must exist before this point.
  delete Aggregator;
  Aggregator = new DLAggregateShapes(SourceLayer, &WindowState->InputLayer, Groups);
  Aggregator->SetOutLayerType(1);
  if (!Aggregator->AddFieldsToLayer(target)) return nullptr;
  // An existing ring field is reused. The adjacent line and point dissolves drop it again when no
  // multi-part shape turned up.
  RingIndex = GDBGetFieldIndex(target, "RingStart");
  if (RingIndex < 0) RingIndex = GDBAddField(target, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  if (RingIndex < 0) return nullptr;
  return target;
}

// Copies the current groups into vectors of their own, which leaves callers free of the cursor
// inside Groups. The result reflects the grouping at the time of the call, so any regrouping has
// to happen first. A negative count yields an empty group.
std::vector<std::vector<int>> DLUnstructLayer::GroupIds() {
  std::vector<std::vector<int>> groups;
  const int count = Groups ? Groups->GetNumberGroups() : 0;
  if (count == 0) return groups;
  Groups->MoveToFirstGroup();
  for (int g = 0; g < count; ++g) {
    int* ids = nullptr;
    const int n = Groups->GetShapeIdArray(&ids);
    groups.emplace_back(ids, ids + std::max(n, 0));
    free(ids);
    if (!Groups->MoveToNextGroup()) break;
  }
  return groups;
}

// Creates one output shape from the vertices, with a record aggregated from the given ids. Returns
// its id, or -1. After a failed aggregation the new shape stays in the output, so callers must end
// the run.
int DLUnstructLayer::AddLineShape(const GDBVertex* vertices, int count, const int* ids, int idCount) {
  GDBLayer_t* output = Output();
  const int id = GDBCreateShape(output, -1);
  if (id < 0) return -1;
  GDBSetVertices(output, id, count, vertices);
  if (!Aggregator->AggregateShape(output, id, ids, idCount)) return -1;
  if (OperateType == DL_OP_IN_PLACE) MergedMembers[id] = std::set<int>(ids, ids + idCount);
  return id;
}

// Appends the source's rings one at a time, which keeps the parts separate in the target. A ring
// without readable bounds is skipped and still counts as success; 0 means only that the source
// shape could not be fetched.
int DLUnstructLayer::AddRingsToShape(int id, GDBShape* target) {
  GDBShape* source = GDBGetShapeRef(SourceLayer, id);
  if (!source) return 0;
  const int rings = GDBGetRingCount(SourceLayer, source, nullptr);
  for (int r = 0; r < rings; ++r) {
    int first = 0, last = 0;
    if (!GDBGetRingInfo(SourceLayer, source, r, &first, &last, nullptr)) continue;
    DLAddRingToShape(target, source->pasVertices + first, last - first + 1);
  }
  return 1;
}

// Carries one shape over unmerged, as a group of one, so its aggregated fields are filled like
// those of dissolved shapes. The shape is built outside the layer and stored only when both record
// and rings succeeded. Returns the new id or -1.
int DLUnstructLayer::CopyShape(int id) {
  GDBLayer_t* output = Output();
  GDBShape* source = GDBGetShapeRef(SourceLayer, id);
  if (!output || !source) return -1;
  if (GDBGetRingCount(SourceLayer, source, nullptr) > 1) MultiPart = 1;
  const int made = GDBCreateShape(output, -1);
  if (made < 0) return -1;
  GDBShape* shape = GDBShapeAlloc(output);
  int ok = Aggregator->AggregateShape(output, shape, &id, 1, 0);
  if (ok) {
    AllocShapeVertexMem(shape, source->nVertices, GDBGetRingCount(SourceLayer, source, nullptr));
    ok = AddRingsToShape(id, shape);
  }
  if (ok) GDBSetShape(output, made, shape);
  GDBShapeFree(output, shape);
  if (!ok) return -1;
  // AddDataToInPlaceLayer walks MergedMembers and deletes whatever it did not write. A result
  // shape without an entry here would be missing from the layer after an in-place run.
  if (OperateType == DL_OP_IN_PLACE) MergedMembers[made] = One(id);
  AdvanceProcessMonitor(1, kMessage);
  return made;
}

// Writes one line per chain, then the points. With carryOver 0 it leaves UnusedIds untouched for
// the polygon pass that follows.
GDBLayer_t* DLUnstructLayer::DissolveAdjArcs(int addFields, int carryOver) {
  if (addFields && !AddAttributeFields(DL_OUT_TOPO_ARCS)) return nullptr;
  GDBLayer_t* output = Output();
  // The regrouping into chains must precede GroupIds, which reads the groups as they stand.
  if (!output || !Groups->ArcGrouping(nullptr, nullptr)) return nullptr;
  const std::vector<std::vector<int>> groups = GroupIds();
  if (groups.empty() && !carryOver) return output;
  for (const std::vector<int>& group : groups) {
    // Polygons of a mixed layer may share a group with lines; they are left for
    // DissolveWholePolygon.
    std::vector<int> kept;
    for (int id : group)
      if (IsLine(id)) kept.push_back(id);
    if (kept.empty()) continue;
    for (int id : kept)
      if (GDBShape* s = GDBGetShapeRef(SourceLayer, id); s && GDBGetRingCount(SourceLayer, s, nullptr) > 1)
        MultiPart = 1;
    int n = 0;
    GDBVertex* line = nullptr;
    // Only two or more lines need joining; a single one keeps its own vertices. Either way the
    // buffer belongs to this loop and is freed after the shape is written.
    if (kept.size() == 1) {
      const GDBVertex* own = GDBGetVerticesRef(SourceLayer, kept[0], &n);
      line = own && n > 0 ? GDBVertexCopy(own, n) : nullptr;
    } else {
      line = GDBCombineVertices(SourceLayer, kept.data(), static_cast<int>(kept.size()), &n);
    }
    const int id = AddLineShape(line, n, kept.data(), static_cast<int>(kept.size()));
    free(line);
    if (id < 0) return nullptr;
    AdvanceProcessMonitor(static_cast<int>(kept.size()), kMessage);
  }
  // Points of a mixed layer stay points of their own.
  for (const std::vector<int>& group : groups) {
    for (int id : group) {
      if (!IsPoint(id)) continue;
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(SourceLayer, id, &n);
      if (AddLineShape(v, n, &id, 1) < 0) return nullptr;
    }
    AdvanceProcessMonitor(static_cast<int>(group.size()), kMessage);
  }
  if (carryOver) {
    // Replaces the marks by new ids. If 4 is marked -1 and 6 is marked -2, and they are copied as
    // 20 and 21, both shapes are in the output but only 4 to 20 remains in the map.
    std::map<int, int> copies;
    if (UseAllShapes == 0)
      for (const auto& entry : UnusedIds) {
        const int made = CopyShape(entry.first);
        if (made < 0) return nullptr;
        // Closed lines are carried over without being reported.
        if (entry.second != -2) copies[entry.first] = made;
      }
    UnusedIds = copies;
  }
  if (!MultiPart) GDBDeleteField(output, "RingStart");
  return output;
}

// Goes through PointIds rather than the groups, so each point gets a shape and record of its own
// even when several share a key.
GDBLayer_t* DLUnstructLayer::DissolveAdjPoints(int addFields, int carryOver) {
  if (addFields && !AddAttributeFields(DL_OUT_TOPO_NODES)) return nullptr;
  GDBLayer_t* output = Output();
  if (!output) return nullptr;
  for (int id : PointIds) {
    int n = 0;
    const GDBVertex* v = GDBGetVerticesRef(SourceLayer, id, &n);
    if (AddLineShape(v, n, &id, 1) < 0) return nullptr;
    AdvanceProcessMonitor(1, kMessage);
  }
  if (carryOver && UseAllShapes == 0)
    for (auto& entry : UnusedIds) {
      const int made = CopyShape(entry.first);
      if (made < 0) return nullptr;
      entry.second = made;
    }
  if (!MultiPart) GDBDeleteField(output, "RingStart");
  return output;
}

// The merger starts counting at ProgressDone, so its reports continue from the work already
// finished.
void DLUnstructLayer::SetWholePolyParameters(DisWholePoly* merger) {
  merger->SetInLayer(SourceLayer);
  merger->SetOutLayer(Output());
  merger->SetMode(WindowState->DissolveMode);
  merger->SetProgress(WindowState->Progress, WindowState->ProgressData);
  merger->SetProgressNum(ProgressDone);
}

// Merges the polygons of each group and writes every resulting polygon as a shape of its own. The
// merge follows the run's dissolve mode, so this method serves both modes of a whole polygon
// layer.
GDBLayer_t* DLUnstructLayer::DissolveWholePolygon(int addFields, int carryOver) {
  if (addFields && !AddAttributeFields(DL_OUT_WHOLE_POLYGONS)) return nullptr;
  GDBLayer_t* output = Output();
  if (!output) return nullptr;
  DisWholePoly merger;
  SetWholePolyParameters(&merger);
  for (const std::vector<int>& group : GroupIds()) {
    for (int id : group)
      if (IsPolygon(id)) merger.AddShapeToMap(id);
    if (merger.GetShapeCount() > 0) {
      merger.MergeWholePolygons();
      for (int more = merger.GotoFirst(); more != -1; more = merger.GotoNext()) {
        const int id = GDBCreateShape(output, -1);
        if (id < 0) return nullptr;
        GDBShape* shape = GDBShapeAlloc(output);
        merger.AddCurrVeritces(shape);
        int* members = nullptr;
        // The members are the ids behind this one polygon, not the whole group, so the aggregated
        // values cover just the shapes merged into it.
        const int count = merger.GetCurrIdGroups(&members);
        const int ok = count > 0 && Aggregator->AggregateShape(output, shape, members, count, 0);
        if (ok) GDBSetShape(output, id, shape);
        GDBShapeFree(output, shape);
        if (ok && OperateType == DL_OP_IN_PLACE) MergedMembers[id] = std::set<int>(members, members + count);
        free(members);
        if (!ok) return nullptr;
      }
    }
    // Empties the merger after each group; otherwise the next group's polygons would be added to
    // those of this one.
    merger.ReleaseResources();
    ProgressDone += static_cast<int>(group.size());
    merger.SetProgressNum(ProgressDone);
  }
  if (carryOver && UseAllShapes == 0)
    for (auto& entry : UnusedIds) {
      const int made = CopyShape(entry.first);
      if (made < 0) return nullptr;
      entry.second = made;
    }
  return output;
}

// Joins the lines into chains and appends each chain to the target as a ring, so lines that do not
// connect become separate parts of one shape. The grouping is a local one, which leaves Groups as
// it was.
int DLUnstructLayer::MergeArcGroup(GDBShape* target, const std::vector<int>& ids) {
  ShapeGroup chains;
  if (!chains.SetShapeIds(SourceLayer, ids.data(), static_cast<int>(ids.size())) ||
      !chains.ArcGrouping(nullptr, nullptr))
    return 0;
  const int count = chains.GetNumberGroups();
  chains.MoveToFirstGroup();
  for (int g = 0; g < count; ++g) {
    int* members = nullptr;
    const int n = chains.GetShapeIdArray(&members);
    int vertices = 0;
    GDBVertex* line = nullptr;
    if (n == 1) {
      const GDBVertex* own = GDBGetVerticesRef(SourceLayer, members[0], &vertices);
      line = own && vertices > 0 ? GDBVertexCopy(own, vertices) : nullptr;
    } else if (n > 1) {
      line = GDBCombineVertices(SourceLayer, members, n, &vertices);
    }
    if (line && vertices > 0) DLAddRingToShape(target, line, vertices);
    free(line);
    free(members);
    if (!chains.MoveToNextGroup()) break;
  }
  return 1;
}

// Takes only the first merged result, so the merger must be in mode 2, as DissolveAllFeatures sets
// it.
int DLUnstructLayer::MergeWholePolygon(DisWholePoly* merger, GDBShape* target, const std::vector<int>& ids) {
  for (int id : ids) merger->AddShapeToMap(id);
  if (!merger->MergeWholePolygons()) return 0;
  if (merger->GotoFirst() != -1) merger->AddCurrVeritces(target);
  merger->ReleaseResources();
  return 1;
}

// Writes exactly one shape per group, whatever kinds of geometry the group holds, with a record
// aggregated over all its members. Whole polygon layers do not come here; StartDissolve sends them
// to DissolveWholePolygon in both modes.
GDBLayer_t* DLUnstructLayer::DissolveAllFeatures() {
  if (!AddAttributeFields(DL_OUT_TOPO_ARCS)) return nullptr;
  GDBLayer_t* output = Output();
  if (!output) return nullptr;
  // Every polygon of a group merged into the parts of its one shape.
  DisWholePoly merger;
  SetWholePolyParameters(&merger);
  merger.SetMode(2);
  for (const std::vector<int>& group : GroupIds()) {
    std::vector<int> polygons, lines, points;
    // Whatever is neither polygon nor line falls into the points.
    for (int id : group) (IsPolygon(id) ? polygons : IsLine(id) ? lines : points).push_back(id);
    int total = 0;
    GetTotalVertexNum(SourceLayer, group.data(), static_cast<int>(group.size()), &total, nullptr);
    const int id = GDBCreateShape(output, -1);
    if (id < 0) return nullptr;
    GDBShape* shape = GDBShapeAlloc(output);
    int ok = Aggregator->AggregateShape(output, shape, group.data(), static_cast<int>(group.size()), 0);
    if (ok) AllocShapeVertexMem(shape, total, static_cast<int>(group.size()));
    // Shares ok with the enclosing loop: after the first failure the remaining members are skipped
    // and the shape is not stored.
    auto rings = [&](const std::vector<int>& ids) {
      for (int member : ids)
        if (ok) ok = AddRingsToShape(member, shape);
    };
    if (ok) {
      // In point and arc layers AddValidShape fills only the list of that kind, so the real
      // mixture is handled by the last branch, where lines are chained and polygons merged before
      // the points are appended.
      if (SourceLayerType == GDB_LTYPE_POINTS) {
        rings(points);
        rings(lines);
        rings(polygons);
      } else if (SourceLayerType == GDB_LTYPE_ARCS) {
        if (!lines.empty()) ok = MergeArcGroup(shape, lines);
        rings(polygons);
        rings(points);
      } else {
        if (!lines.empty()) ok = MergeArcGroup(shape, lines);
        if (ok && !polygons.empty()) ok = MergeWholePolygon(&merger, shape, polygons);
        rings(points);
      }
    }
    if (ok) GDBSetShape(output, id, shape);
    GDBShapeFree(output, shape);
    if (!ok) return nullptr;
    if (OperateType == DL_OP_IN_PLACE) MergedMembers[id] = std::set<int>(group.begin(), group.end());
    // Polygons are counted apart from the rest: in a group of 5 with 2 polygons, 2 are added here
    // and 3 go through the monitor. The merger is then moved on to the new total.
    ProgressDone += static_cast<int>(polygons.size());
    AdvanceProcessMonitor(static_cast<int>(group.size() - polygons.size()), kMessage);
    merger.SetProgressNum(ProgressDone);
  }
  std::map<int, int> copies;
  for (const auto& entry : UnusedIds) {
    const int made = CopyShape(entry.first);
    if (made < 0) return nullptr;
    // Closed lines, marked -2, were copied above but are left out of the reported pairs.
    if (entry.second == -1) copies[entry.first] = made;
  }
  UnusedIds = copies;
  return output;
}

int DLUnstructLayer::AddUnSelectedShapes(GDBLayer_t* layer) {
  // Only a run limited to the selection leaves the other shapes out; they
  // are carried over as they are.
  if (UseAllShapes == 1 || !WindowState->SelectedOnly || GDBGetLayerSelectionCount(SourceLayer) <= 0 || !layer)
    return 1;
  // Selected shapes that could not be dissolved are in this set too. The dissolve step has already
  // dealt with them through UnusedIds, so skipping the entire selection keeps them from being
  // copied twice.
  const std::set<int> selected(GDBGetLayerSelectionRef(SourceLayer),
                               GDBGetLayerSelectionRef(SourceLayer) + GDBGetLayerSelectionCount(SourceLayer));
  for (int id = GDBGetFirst(SourceLayer); id != -1; id = GDBGetNext(SourceLayer, id)) {
    if (selected.count(id)) continue;
    if (CopyShape(id) < 0) return 0;
  }
  return 1;
}
