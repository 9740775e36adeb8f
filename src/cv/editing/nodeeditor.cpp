// The node editor: continuing a line from its end vertex, inserting, removing and reversing vertices, and
// moving the selected vertices within limits, topological areas included.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/topo/topoedit.h"
#include "base/gdb/topo/topoeditcheck.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/ringvertices.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/geometry.h"
#include "cv/editing/entityeditor.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/selectionnode.h"
#include "wux/display.h"

namespace {

// Freeing a shape needs the layer it was read from, so the layer must outlive every EditedShape.
struct EditedShapeFree {
  GDBLayer_t* layer;
  void operator()(GDBShape* shape) const { GDBShapeFree(layer, shape); }
};
using EditedShape = std::unique_ptr<GDBShape, EditedShapeFree>;
using EditedStarts = std::unique_ptr<int32_t, decltype(&std::free)>;

// The edited shape as the editors change it: a topological area as its
// assembled rings with their own start list, any other shape as a copy
// whose record keeps its starts.
EditedShape ReadEditedShape(GDBLayer_t* layer, int id, EditedStarts* starts) {
  // Callers pass starts on to the ring functions in both cases. It is filled for topological areas
  // only and stays null for the rest, whose rings are found through the shape's own record.
  if (GDBIsTopoLayer(layer) == static_cast<int>(GDB_LTYPE_TOPO_AREAS)) {
    int32_t* list = nullptr;
    int error = 0;
    GDBShape* whole = GDBGetWholePolygon(layer, id, &list, 0, &error);
    starts->reset(list);
    return EditedShape(whole, EditedShapeFree{layer});
  }
  return EditedShape(GDBGetShape(layer, id), EditedShapeFree{layer});
}

// Hands back its own copy of the ring, so a caller can change the list freely and write it back
// with GDBSetRingVertices(). A missing or empty ring gives an empty list.
std::vector<GDBVertex> EditedRingVertices(GDBLayer_t* layer, const GDBShape* shape, int ring, const int32_t* starts) {
  const GDBShape* view = GDBGetRingRef(layer, shape, ring, starts);
  if (!view || view->nVertices <= 0) return {};
  return std::vector<GDBVertex>(view->pasVertices, view->pasVertices + view->nVertices);
}

}  // namespace

// Remembers layer, shape, ring and end vertex for JoinEntityToDigPolyline(), which should run only
// after this has returned 1.
int NodeEditor::PickContinuationVertex(TYRNMap* map, double x, double y) {
  continuationLayer = GetLayerId();
  continuationShape = GetShapeId();
  if (!PickEndVertex(map, x, y, continuationLayer, continuationShape)) return 0;
  continuationVertex = vertexIndex;
  continuationRing = ringIndex;
  return 1;
}

// Lengthens the remembered line by the digitized points. The first point stands for the end vertex
// the line already has and is skipped, so a ring of 4 vertices and n = 3 give 6.
int NodeEditor::JoinEntityToDigPolyline(int n, const GDBVertex* points) {
  TYRNMapVectorLayer* layer = GetLayer();
  if (layer) layer->Debug("NodeEditor::JoinEntityToDigPolyline()\n");
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  if (!data || n < 1 || !points) return 0;
  StartUndoStep("@JoinToPolyline:Join Polyline", layer);
  EditedStarts starts(nullptr, &std::free);
  EditedShape shape = ReadEditedShape(data, continuationShape, &starts);
  const std::vector<GDBVertex> old =
      shape ? EditedRingVertices(data, shape.get(), continuationRing, starts.get()) : std::vector<GDBVertex>{};
  if (old.empty()) return 0;
  layer->RemoveFromSelection(continuationShape);
  std::vector<GDBVertex> joined;
  joined.reserve(old.size() + static_cast<size_t>(n) - 1);
  // Any index but 0 means the far end, where the points are appended in order. At the start they
  // go in front in reverse, so old A B with points P0 P1 P2 becomes P2 P1 A B and the line keeps
  // its direction.
  if (continuationVertex != 0) {
    joined.insert(joined.end(), old.begin(), old.end());
    joined.insert(joined.end(), points + 1, points + n);
  } else {
    for (int i = n - 1; i >= 1; --i) joined.push_back(points[i]);
    joined.insert(joined.end(), old.begin(), old.end());
  }
  // Selected nodes are held by index, and points put in front shift all of them, so the selection
  // cannot survive the edit.
  if (selectionNode) selectionNode->RemoveSelectedNodes();
  GDBSetRingVertices(data, shape.get(), continuationRing, joined.data(), static_cast<int>(joined.size()), starts.get());
  layer->UpdateShape(continuationShape, shape.get());
  layer->AddToSelection(continuationShape);
  return 1;
}

// Looks in each ring for the point on the line nearest to the cursor and keeps the best one within
// the snap distance. On success segment is the index of the segment's first vertex; on failure
// segment and point are left untouched.
int NodeEditor::IsANodeCouldBeInsert(double x, double y, int* segment, GDBVertex* point) {
  TYRNMapVectorLayer* layer = GetLayer();
  if (layer) layer->Debug("NodeEditor::IsANodeCouldBeInsert()\n");
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  if (!data) return 0;
  EditedStarts starts(nullptr, &std::free);
  EditedShape shape = ReadEditedShape(data, GetShapeId(), &starts);
  GDBVertex p{};
  if (!shape || !ViewToLayer(layer, x, y, &p)) return 0;
  const double snap = GetSnapDistance();
  double best = DBL_MAX;
  int found = 0;
  const int rings = GDBGetRingCount(data, shape.get(), starts.get());
  for (int r = 0; r < rings; ++r) {
    const GDBShape* view = GDBGetRingRef(data, shape.get(), r, starts.get());
    int s = -1;
    const GDBVertex* nearest = view ? LSCFindNearestPoint(&p, view->pasVertices, view->nVertices, &s) : nullptr;
    if (!nearest || s < 0) continue;
    const GDBVertex candidate = *nearest;
    // On an existing vertex there is nothing to insert.
    if (LSCVertexEqual(&candidate, &view->pasVertices[s]) || LSCVertexEqual(&candidate, &view->pasVertices[s + 1]))
      continue;
    // Measured in layer coordinates, since p was converted above, so the snap distance has to be
    // in the same units. On equal distances the earlier ring wins.
    const double distance = std::hypot(candidate.x - p.x, candidate.y - p.y);
    if (distance < best && distance <= snap) {
      best = distance;
      *segment = s;
      *point = candidate;
      found = 1;
      // The shape is freed when this method returns, so insertion gets copies of its own. A nearer
      // ring found later replaces them.
      GDBShape* copy = GDBGetRing(data, shape.get(), r, starts.get());
      insertion.Set(data, GDBShapeCopy(data, shape.get()), copy, r);
    }
  }
  return found;
}

int NodeEditor::AddVertices(double x, double y) {
  TYRNMapVectorLayer* layer = GetLayer();
  if (layer) layer->Debug("NodeEditor::AddVertices()\n");
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  const int id = GetShapeId();
  int s = -1;
  GDBVertex point{};
  if (!data || id < 0) return 0;
  // A failed test clears the insertion, so no candidate from an earlier cursor position is left
  // behind.
  if (!IsANodeCouldBeInsert(x, y, &s, &point)) {
    insertion.Reset();
    return 0;
  }
  insertionSegment = s;
  // The ring index must be taken before Reset() drops the candidate.
  insertionRing = insertion.GetRingIndex();
  insertion.Reset();
  EditedStarts starts(nullptr, &std::free);
  EditedShape shape = ReadEditedShape(data, id, &starts);
  std::vector<GDBVertex> ring =
      shape ? EditedRingVertices(data, shape.get(), insertionRing, starts.get()) : std::vector<GDBVertex>{};
  // Segment s needs both its ends, so a hit on segment 3 requires at least 5 vertices in the ring
  // read afresh here.
  if (static_cast<int>(ring.size()) < s + 2) return 0;
  const GDBVertex& a = ring[s];
  const GDBVertex& b = ring[s + 1];
  // The new vertex takes its z from the segment's two ends. It is computed before the insert,
  // which may move the storage that a and b refer to.
  const GDBVertex inserted{point.x, point.y, GDBZOnLine(point.x, point.y, a.x, a.y, a.z, b.x, b.y, b.z)};
  // With s = 1 the new vertex gets index 2 and the old vertex 2 becomes 3, which is why the node
  // selection is cleared next.
  ring.insert(ring.begin() + s + 1, inserted);
  if (selectionNode) selectionNode->RemoveSelectedNodes();
  GDBSetRingVertices(data, shape.get(), insertionRing, ring.data(), static_cast<int>(ring.size()), starts.get());
  layer->UpdateShape(id, shape.get());
  // The new vertex is the one selected, so the user can drag it at once.
  if (selectionNode) selectionNode->AddNode(s + 1, insertionRing);
  return 1;
}

// Works on the shape read from the layer and writes it back only at the end. Having nothing
// selected counts as success; 0 means that something needed is absent or the topology would break.
int NodeEditor::RemoveVertices() {
  TYRNMapVectorLayer* layer = GetLayer();
  if (layer) layer->Debug("NodeEditor::RemoveVertices()\n");
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  const int id = GetShapeId();
  if (!data || !selectionNode || !ActiveView()) return 0;
  const unsigned type = GDBGetLayerType(data, 0);
  EditedStarts starts(nullptr, &std::free);
  EditedShape shape = ReadEditedShape(data, id, &starts);
  if (!shape) return 0;
  if (selectionNode->IsNodeSelectionEmpty()) return 1;
  const int rings = GDBGetRingCount(data, shape.get(), starts.get());
  int kept = 0;
  // Runs from the last ring down, so deleting a ring does not shift the indices of those still to
  // be visited.
  for (int r = rings - 1; r >= 0; --r) {
    // An untouched ring is only counted, which stops the whole shape from being deleted while
    // another ring still has vertices.
    if (selectionNode->CountRingSelectedNodes(r) == 0) {
      kept += static_cast<int>(EditedRingVertices(data, shape.get(), r, starts.get()).size());
      continue;
    }
    const std::vector<GDBVertex> ring = EditedRingVertices(data, shape.get(), r, starts.get());
    std::vector<GDBVertex> keep;
    // When the whole ring is selected the filter is skipped, keep stays empty and the ring is
    // deleted below.
    if (selectionNode->CountRingSelectedNodes(r) < static_cast<int>(ring.size())) {
      for (size_t i = 0; i < ring.size(); ++i) {
        int shared = 0;
        int node = -1;
        const double at[2] = {ring[i].x, ring[i].y};
        // Nodes that other features share stay where they are.
        if (type == GDB_LTYPE_TOPO_ARCS)
          shared = GDBFindTopoArcNode(data, shape.get(), at, &node);
        else if (type == GDB_LTYPE_TOPO_AREAS)
          shared = GDBFindTopoPolygonNode(data, shape.get(), at, &node);
        // The index i refers to the ring as it was before the edit, which is also how the
        // selection numbers its nodes.
        if (!selectionNode->IsNodeSelected(static_cast<int>(i), r) || shared) keep.push_back(ring[i]);
      }
    }
    // An area ring must end on its first vertex. If A B C D A loses its first A, B C D A is left
    // and gets a second B at the end.
    if ((type == GDB_LTYPE_WHOLE_POLYGONS || type == GDB_LTYPE_TOPO_AREAS) && !keep.empty() &&
        !LSCVertexEqual(&keep.front(), &keep.back()))
      keep.push_back(keep.front());
    if (keep.empty())
      GDBDeleteRing(data, shape.get(), r, starts.get());
    else
      GDBSetRingVertices(data, shape.get(), r, keep.data(), static_cast<int>(keep.size()), starts.get());
    kept += static_cast<int>(keep.size());
  }
  // The old indices no longer fit the edited rings. This comes before the topology check, so a
  // refused removal clears the selection as well.
  selectionNode->RemoveSelectedNodes();
  // The layer has not been updated yet, so returning here discards the edit and leaves the stored
  // shape as it was.
  if ((type == GDB_LTYPE_TOPO_ARCS || type == GDB_LTYPE_TOPO_AREAS) &&
      !GDBIsTopoShapeValid(data, id, shape.get(), starts.get())) {
    if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
      display->PopupDialog(static_cast<WUXDialogType>(3), "@@Warning",
                           "@UnableToCompleteOperationSinceItWouldBreakTopology:Unable to complete operation "
                           "since\nit would break the topology.",
                           "@@OK", 1);
    return 0;
  }
  // With no vertex left in any ring there is nothing to store, so the feature itself is deleted.
  if (kept == 0)
    layer->DeleteShape(id);
  else
    layer->UpdateShape(id, shape.get());
  return 1;
}

// Unlike the other edits, this one works on the layer by shape id, without reading the shape
// first, so the undo step is opened before the call.
void NodeEditor::ReverseVertices() {
  TYRNMapVectorLayer* layer = GetLayer();
  if (!layer) return;
  layer->Debug("NodeEditor::ReverseVertices()\n");
  StartUndoStep("@ReverseVertices:Reverse Vertices", layer);
  GDBReverseVertices(layer->GetGDBLayer(), GetShapeId());
}

// Adds what the last clamp held back, so the vertices stay in step with the pointer. If the limit
// is 10, a move of 14 shifts them by 10 and carries 4; a following -6 then shifts them by -2 when
// the limits allow it.
int NodeEditor::MoveSelectedVertices(double dx, double dy) {
  dx += carriedX;
  dy += carriedY;
  // Must be cleared before the clamp, which writes a carry only for an axis that goes past its
  // limit.
  carriedX = 0.0;
  carriedY = 0.0;
  ClampDisplacement(&dx, &dy, 0);
  if (selectionNode) selectionNode->MoveByScreen(dx, dy);
  return 1;
}

// Limits each axis on its own. With zero set, an axis past its limit does not move at all and
// carries nothing; otherwise it moves up to the limit and the rest is carried.
void NodeEditor::ClampDisplacement(double* dx, double* dy, int zero) {
  if (!selectionNode) return;
  GDBVertex low{};
  GDBVertex high{};
  selectionNode->GetMoveLimits(&low, &high);
  // The view's y runs down while the layer's runs up: the bounds come as
  // the two corners' offsets, in either order.
  auto clamp = [zero](double* d, double a, double b, double* carried) {
    const double smallest = std::fmin(a, b);
    const double largest = std::fmax(a, b);
    double bound = *d;
    if (*d > 0 && *d > largest)
      bound = largest;
    else if (*d < 0 && *d < smallest)
      bound = smallest;
    else
      return;
    if (zero) {
      *d = 0;
      return;
    }
    *carried = *d - bound;
    *d = bound;
  };
  clamp(dx, low.x, high.x, &carriedX);
  clamp(dy, low.y, high.y, &carriedY);
}

// A carry left from this drag would shift the start of the next one, so it is dropped before the
// move is applied.
void NodeEditor::ApplyMove() {
  carriedX = 0.0;
  carriedY = 0.0;
  if (selectionNode) selectionNode->ApplyTransformation();
}
