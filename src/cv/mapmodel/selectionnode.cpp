// The vertex editor's workings: sorted vertex index lists, following the target shape and the active view, bounds,
// drawing the markers and the moved edges, hit tests, vertex selection and the pending move with its write-back.
#include "cv/mapmodel/selectionnode.h"
#include "base/render/renderers/rasterview.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/gdb/topo/topoeditcheck.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnobject.h"
#include "base/xom/containers.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "wux/display.h"

namespace {

// Capacity of a list moves in steps of this many entries: Insert adds a step when the list is
// full, Remove gives one back once more than a step lies unused.
constexpr int kListStep = 16;
// Two ring ends this close are one topological node.
constexpr double kSameNode = 1e-8;

// Black lines in the inverting mix mode, so that drawing the same figure
// again restores the pixels; the device is left in copy mode.
struct InvertingPen {
  VDS_t* device;
  InvertingPen(VDS_t* d, double width) : device(d) {
    OMXSetMixMode(device, 0);
    OMXSetRgbColor(device, 0, 0, 0);
    OMXSetWidth(device, width);
  }
  ~InvertingPen() { OMXSetMixMode(device, 1); }
  InvertingPen(const InvertingPen&) = delete;
  InvertingPen& operator=(const InvertingPen&) = delete;
};

// Freeing a shape takes the layer as well, so the deleter carries it along with the pointer.
struct ShapeFree {
  GDBLayer_t* layer;
  void operator()(GDBShape* s) const { GDBShapeFree(layer, s); }
};
using ShapeOwner = std::unique_ptr<GDBShape, ShapeFree>;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Positions left of or above
// the view thus round the same way as those inside it.
int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

// Answers null instead of throwing when memory runs out.
XOMEvent* JSelectedVertexChangedEvent::Duplicate() const {
  return new (std::nothrow) JSelectedVertexChangedEvent(*this);
}

// ------------------------------------------------------------ node lists

NodeIndexList::~NodeIndexList() { std::free(values); }

// Binary search in a list kept in descending order without duplicates. Answers the place where the
// index belongs, or -1 when it is already there. For 7 in {9, 5, 2}: the middle entry 5 is
// smaller, so the search goes left; 9 is larger, so the place is 1, between 9 and 5.
int NodeIndexList::FindInsertPosition(int32_t index) const {
  int low = 0;
  int high = count;
  while (low < high) {
    const int mid = (low + high) / 2;
    if (values[mid] == index) return -1;
    if (values[mid] > index)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

int NodeIndexList::Contains(int32_t index) const { return FindInsertPosition(index) < 0; }

// Answers 0 both for an index already listed and for a failed allocation; the list is unchanged in
// either case.
int NodeIndexList::Insert(int32_t index) {
  const int at = FindInsertPosition(index);
  if (at < 0) return 0;
  if (count == capacity) {
    auto* grown = static_cast<int32_t*>(std::realloc(values, sizeof(int32_t) * (capacity + kListStep)));
    if (!grown) return 0;
    values = grown;
    capacity += kListStep;
  }
  // Opens the gap by shifting the smaller entries one up, which keeps the descending order that
  // the binary search relies on.
  std::memmove(values + at + 1, values + at, sizeof(int32_t) * (count - at));
  values[at] = index;
  ++count;
  return 1;
}

// Answers 0 when the index is not listed. The check comes first because the scan below has no end
// test of its own and stops only at a match.
int NodeIndexList::Remove(int32_t index) {
  if (FindInsertPosition(index) >= 0) return 0;
  int at = 0;
  while (values[at] != index) ++at;
  std::memmove(values + at, values + at + 1, sizeof(int32_t) * (count - at - 1));
  --count;
  // With a capacity of 32, the step is given back when the count falls to 15, not at 16. The spare
  // entry keeps alternating inserts and removes at the boundary from reallocating each time.
  if (count < capacity - kListStep) {
    capacity -= kListStep;
    if (capacity == 0) {
      std::free(values);
      values = nullptr;
    } else if (auto* shrunk = static_cast<int32_t*>(std::realloc(values, sizeof(int32_t) * capacity))) {
      values = shrunk;
    }
  }
  return 1;
}

// ------------------------------------------------------------ target

SelectionNode::SelectionNode() {
  // One empty ring slot exists from the start. A slot holds null until AddNode first selects a
  // vertex in that ring.
  nodeRings = static_cast<NodeIndexList**>(std::calloc(1, sizeof(NodeIndexList*)));
  ringSlotCount = 1;
  // Low corner above high corner: the box of an empty node selection.
  bounds.Set(DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX);
  ResetLimits();
  TKVApp* app = GetTKVApp();
  SetView(app ? app->GetActiveWUXView() : nullptr);
  if (app) app->AddCallback(JCurrentViewChangedEvent::Code, CurrentViewChangedCB, EvNormal, this, nullptr);
}

// Update ignores calls while tracking is off, so it is switched on first. Update erases the
// markers and unhooks the layer and map, which needs the view and the ring lists; both are
// therefore released only afterwards.
SelectionNode::~SelectionNode() {
  tracking = 1;
  Update(-1, nullptr);
  for (int i = 0; i < ringSlotCount; ++i) delete nodeRings[i];
  std::free(nodeRings);
  SetView(nullptr);
  if (TKVApp* app = GetTKVApp()) app->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  FreeCachedShape();
}

// Keeps the destroy callback on the current view only, so that a view closing later cannot leave a
// dangling pointer here.
void SelectionNode::SetView(TYRNObject* newView) {
  if (view == newView) return;
  if (view) view->RemoveCallback(WObjectDestroyEvent::Code, ViewDestroyedCB, EvImmediate, this, nullptr);
  view = newView;
  if (view) view->AddCallback(WObjectDestroyEvent::Code, ViewDestroyedCB, EvImmediate, this, nullptr);
}

void SelectionNode::CurrentViewChangedCB(XOMEvent* event) {
  auto* node = static_cast<SelectionNode*>(event->GetTarget());
  TKVApp* app = GetTKVApp();
  node->SetView(app ? app->GetActiveWUXView() : nullptr);
}

// Only the pointer is dropped. Drawing and conversions then do nothing until another view becomes
// current.
void SelectionNode::ViewDestroyedCB(XOMEvent* event) {
  auto* node = static_cast<SelectionNode*>(event->GetTarget());
  node->view = nullptr;
}

GDBLayer_t* SelectionNode::DataLayer() const { return layer ? layer->GetGDBLayer() : nullptr; }

// Null when the active view is not a raster view, so callers have to test the result even while a
// view is set.
TYRNRasterView* SelectionNode::View() const { return dynamic_cast<TYRNRasterView*>(view); }

// Switches to another shape, or to none with id -1. The old markers are erased first, while the
// lists, shape and layer they were drawn from are still in place: drawing is inverting, so only
// the same figure removes them. A pending move is dropped without being written.
void SelectionNode::Update(int id, TYRNMapVectorLayer* newLayer) {
  if (!tracking) return;
  if (layer) layer->Debug("SelectionNode::Update(), ShapeId = %d\n", id);
  if (highlighting && shapeId != -1) DrawAllNodes();
  Reset();
  stepTransform.SetIdentity();
  pendingTransform.SetIdentity();
  if (layer) layer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (watchedMap) watchedMap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedMap = nullptr;
  FreeCachedShape();
  shapeId = id;
  layer = newLayer;
  if (layer) {
    // LayerGoneCB serves both the destruction of the layer and its removal from the map; it tells
    // the two apart by the event code.
    layer->AddCallback(WObjectDestroyEvent::Code, LayerGoneCB, EvImmediate, this, nullptr);
    layer->AddCallback(JVectorChangeEvent::Code, VectorChangeCB, EvUrgent, this, nullptr);
    watchedMap = layer->GetMap();
    if (watchedMap) watchedMap->AddCallback(MAPVectorLayerRemovedEvent::Code, LayerGoneCB, EvImmediate, this, nullptr);
    // The slots must match the new shape's rings before the markers are drawn, since the drawing
    // loops run over the slots.
    AllocMemForNodeRingIfNeeded();
  }
  if (highlighting && shapeId != -1) DrawAllNodes();
}

// While off, Update does nothing and the editor keeps its target. Switching on again looks up the
// map's selection, because it may have changed in the meantime, and goes through Update, so the
// node selection starts empty even if the shape is the same.
void SelectionNode::SetActive(int on) {
  on = on ? 1 : 0;
  if (on == tracking) return;
  tracking = on;
  if (!on || !layer) return;
  // The map's single selected shape, or none when it has not exactly one.
  TYRNMap* map = layer->GetMap();
  TYRNMapVectorLayer* single = nullptr;
  int id = -1;
  // The array of layers is owned here and freed on return.
  std::unique_ptr<XOMArray> layers(map ? map->GetVectorLayers() : nullptr);
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto* candidate = dynamic_cast<TYRNMapVectorLayer*>((*layers)[i]);
    const int n = candidate ? GDBGetLayerSelectionCount(candidate->GetGDBLayer()) : 0;
    if (n == 0) continue;
    // A second layer with a selection, or one layer with several shapes, ends the search without a
    // target. One shape selected in each of two layers therefore gives none.
    if (single || n != 1) {
      single = nullptr;
      id = -1;
      break;
    }
    single = candidate;
    id = GDBGetLayerSelectionRef(candidate->GetGDBLayer())[0];
  }
  Update(single ? id : -1, single);
}

// One pass serves both directions, as drawing a marker a second time erases it. The flag is forced
// on during the pass because DrawNode leaves inner vertices out without it; the wanted value is
// stored at the end.
void SelectionNode::SetShowAllNodes(int on) {
  on = on ? 1 : 0;
  if (on == showVertices) return;
  // The hollow markers of the inner vertices go on or off with the flag,
  // drawn as the flag set would draw them.
  showVertices = 1;
  TYRNRasterView* v = View();
  VDS_t* device = v && highlighting ? v->GetScreenDevice() : nullptr;
  if (device && GetShape()) {
    InvertingPen pen(device, 1);
    for (int r = 0; r < ringSlotCount; ++r) {
      GDBShape* ring = GetRing(r);
      if (!ring) continue;
      const std::vector<GDBVertex> vertices(ring->pasVertices, ring->pasVertices + ring->nVertices);
      // First and last vertex are left out: their markers do not depend on the flag.
      for (int i = 1; i < static_cast<int>(vertices.size()) - 1; ++i)
        DrawNode(device, vertices[i], i, static_cast<int>(vertices.size()), 0, 0, 1);
    }
  }
  showVertices = on;
}

// Fits the number of ring slots to the shape, after a change of target or of the shape itself.
// Lists of rings that remain are kept with their selected indices; those of rings that no longer
// exist are deleted.
void SelectionNode::AllocMemForNodeRingIfNeeded() {
  if (layer) layer->Debug("SelectionNode::AllocMemForNodeRingIfNeeded()\n");
  GDBShape* current = GetShape();
  const int rings = current ? GDBGetRingCount(DataLayer(), current, shapeBuffer) : 0;
  // An unreadable shape counts as having no rings and leaves the slots alone, so there is always
  // at least one.
  if (rings == ringSlotCount || rings < 1) return;
  for (int i = rings; i < ringSlotCount; ++i) delete nodeRings[i];
  auto* grown = static_cast<NodeIndexList**>(std::realloc(nodeRings, sizeof(NodeIndexList*) * rings));
  if (!grown) return;
  for (int i = ringSlotCount; i < rings; ++i) grown[i] = nullptr;
  nodeRings = grown;
  ringSlotCount = rings;
}

// No limit in any direction. The lower offset pairs the smallest x with the largest y, and the
// upper one the reverse, because these are screen offsets while low and high refer to the layer.
void SelectionNode::ResetLimits() {
  lowerOffset = {-DBL_MAX, DBL_MAX, 0};
  upperOffset = {DBL_MAX, -DBL_MAX, 0};
}

// Empties the lists but keeps the slots, and neither erases markers nor touches the pending move.
// Callers with markers on screen have to erase them beforehand.
void SelectionNode::Reset() {
  if (layer) layer->Debug("SelectionNode::Reset()\n");
  for (int i = 0; i < ringSlotCount; ++i)
    if (nodeRings[i]) nodeRings[i]->Empty();
  bounds.Set(DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX);
  ResetLimits();
}

// ------------------------------------------------------------ the shape

void SelectionNode::FreeCachedShape() {
  // Freed through the handle it was read with, because DataLayer() is looked up on each call and
  // may answer something else by now.
  if (shape) GDBShapeFree(shapeLayerHandle, shape);
  std::free(shapeBuffer);
  shape = nullptr;
  shapeBuffer = nullptr;
  shapeLayerHandle = nullptr;
}

// Read anew on every use, as a copy of our own: a reference into the
// layer's record would change under us with the next reader.
GDBShape* SelectionNode::GetShape() {
  // Each call frees the previous copy, so ring and vertex pointers obtained earlier are dead
  // afterwards. Methods that call GetVertex or another reader must first save what they still
  // need.
  FreeCachedShape();
  GDBLayer_t* gdb = DataLayer();
  if (!gdb || shapeId < 0) return nullptr;
  // A topological area is assembled from its arcs, and its ring list comes back in shapeBuffer.
  // For other layer types shapeBuffer stays null, and the ring calls receive that null.
  if (GDBGetLayerType(gdb, 0) == GDB_LTYPE_TOPO_AREAS) {
    int error = 0;
    shape = GDBGetWholePolygon(gdb, shapeId, &shapeBuffer, 0, &error);
  } else {
    shape = GDBGetShape(gdb, shapeId);
  }
  if (shape) shapeLayerHandle = gdb;
  return shape;
}

// Works on the copy that the last GetShape read and does not read by itself, so GetShape has to
// come first.
GDBShape* SelectionNode::GetRing(int ring) {
  return shape ? GDBGetRingRef(DataLayer(), shape, ring, shapeBuffer) : nullptr;
}

// Position of the ring's first vertex in the numbering of the whole shape; 0 when it cannot be
// found out.
int SelectionNode::RingStart(int ring) {
  int first = 0;
  int last = 0;
  return shape && GDBGetRingInfo(DataLayer(), shape, ring, &first, &last, shapeBuffer) ? first : 0;
}

// Needs two vertices, as a single one would be compared with itself and pass as closed.
int SelectionNode::IsClosedRing(const GDBShape* ring) const {
  return ring && ring->nVertices >= 2 && LSCVertexEqual(&ring->pasVertices[0], &ring->pasVertices[ring->nVertices - 1]);
}

// Reads the shape again, which invalidates any ring pointer the caller still holds.
const GDBVertex* SelectionNode::GetVertex(int index, int ring) {
  if (!GetShape()) return nullptr;
  GDBShape* r = GetRing(ring);
  return r && index >= 0 && index < r->nVertices ? &r->pasVertices[index] : nullptr;
}

// ------------------------------------------------------------ node selection

int SelectionNode::AddNode(int index, int ring) {
  if (!layer) return 0;
  layer->Debug("SelectionNode::AddNode()\n");
  // This read also supplies the copy that ToggleNodeMarker uses further down.
  if (ring < 0 || ring >= ringSlotCount || !GetShape()) return 0;
  GDBShape* r = GetRing(ring);
  if (!r || index < 0 || index >= r->nVertices) return 0;
  const int count = r->nVertices;
  const int closed = IsClosedRing(r);
  if (!nodeRings[ring]) nodeRings[ring] = new NodeIndexList;
  NodeIndexList* list = nodeRings[ring];
  const int wasSelected = list->Contains(index);
  // The start of a closed ring is stored twice in its vertices, so both indices are selected
  // together. In a ring of 5 vertices, choosing 0 or 4 lists both; a move then shifts both, and
  // the ring stays closed.
  if (closed && (index == 0 || index == count - 1)) {
    list->Insert(0);
    list->Insert(count - 1);
  } else {
    list->Insert(index);
  }
  // A vertex that was already selected must not be toggled, or the inverting draw would erase its
  // marker.
  if (!wasSelected) ToggleNodeMarker(index, ring);
  AddNodeToBounds(index, ring);
  // Listeners get the index within the whole shape: vertex 3 of a ring that starts at 10 is
  // reported as 13.
  const int absolute = RingStart(ring) + index;
  SendEvent(new JSelectedVertexChangedEvent(this, absolute));
  return 1;
}

// Answers 1 and sends the event even when the vertex was not selected; 0 means that the index,
// ring or shape was unusable.
int SelectionNode::RemoveNode(int index, int ring) {
  if (!layer) return 0;
  layer->Debug("SelectionNode::RemoveNode()\n");
  if (ring < 0 || ring >= ringSlotCount || !nodeRings[ring] || !GetShape()) return 0;
  GDBShape* r = GetRing(ring);
  if (!r || index < 0 || index >= r->nVertices) return 0;
  const int count = r->nVertices;
  NodeIndexList* list = nodeRings[ring];
  // Asked before the list changes, since the marker may be erased only if it was drawn.
  const int wasSelected = list->Contains(index);
  if (IsClosedRing(r) && (index == 0 || index == count - 1)) {
    list->Remove(0);
    list->Remove(count - 1);
  } else {
    list->Remove(index);
  }
  if (wasSelected) ToggleNodeMarker(index, ring);
  if (IsNodeSelectionEmpty())
    Reset();
  else
    RemoveNodeFromBounds(index, ring);
  SendEvent(new JSelectedVertexChangedEvent(this, RingStart(ring) + index));
  return 1;
}

void SelectionNode::RemoveSelectedNodes() {
  for (int ring = 0; ring < ringSlotCount; ++ring) {
    NodeIndexList* list = nodeRings[ring];
    // Highest first; a closed ring's end goes with its partner.
    while (list && list->GetCount() > 0) {
      // RemoveNode refuses an index the shape no longer has. The entry is then taken out directly,
      // without which the loop would never end.
      const int before = list->GetCount();
      RemoveNode(list->Get(0), ring);
      if (list->GetCount() == before) list->Remove(list->Get(0));
    }
  }
  Reset();
}

int SelectionNode::IsNodeSelected(int index, int ring) const {
  return ring >= 0 && ring < ringSlotCount && nodeRings[ring] && nodeRings[ring]->Contains(index);
}

int SelectionNode::IsNodeSelectionEmpty() const { return CountSelectedNodes() == 0; }

int SelectionNode::IsRingSelectionEmpty(int ring) const {
  return ring >= 0 && ring < ringSlotCount && nodeRings[ring] && nodeRings[ring]->GetCount() == 0;
}

// Counts list entries, so the start of a closed ring counts as two.
int SelectionNode::CountSelectedNodes() const {
  int n = 0;
  for (int i = 0; i < ringSlotCount; ++i) n += CountRingSelectedNodes(i);
  return n;
}

int SelectionNode::CountRingSelectedNodes(int ring) const {
  return ring >= 0 && ring < ringSlotCount && nodeRings[ring] ? nodeRings[ring]->GetCount() : 0;
}

// Here k runs from the lowest index upwards, the reverse of the list's stored order; -1 when the
// ring has no list.
int SelectionNode::GetSelectedNode(int k, int ring) const {
  return ring >= 0 && ring < ringSlotCount && nodeRings[ring] ? nodeRings[ring]->GetAscending(k) : -1;
}

// ------------------------------------------------------------ bounds

void SelectionNode::AddNodeToBounds(int index, int ring) {
  const GDBVertex* v = GetVertex(index, ring);
  if (!v) return;
  if (CountRingSelectedNodes(ring) == 1)
    bounds.Set(v->x, v->y, v->x, v->y);
  else
    bounds.Merge(v->x, v->y, v->x, v->y);
  UpdateMoveLimits();
}

// Only a vertex on the edge of the box can make it smaller. With a box from 0 to 10 both ways,
// removing (5, 5) leaves it alone, while (10, 5) has it rebuilt from the vertices that remain
// selected.
void SelectionNode::RemoveNodeFromBounds(int index, int ring) {
  const GDBVertex* v = GetVertex(index, ring);
  if (!v) return;
  const BoundingBox::Corner& low = bounds.GetCorner(0);
  const BoundingBox::Corner& high = bounds.GetCorner(2);
  if (v->x <= low.x || v->x >= high.x || v->y <= low.y || v->y >= high.y) RecomputeBounds();
  UpdateMoveLimits();
}

void SelectionNode::RecomputeBounds() {
  bounds.Set(DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX);
  ResetLimits();
  if (!GetShape()) return;
  for (int ring = 0; ring < ringSlotCount; ++ring) {
    GDBShape* r = GetRing(ring);
    const NodeIndexList* list = nodeRings[ring];
    for (int k = 0; r && list && k < list->GetCount(); ++k) {
      const int i = list->Get(k);
      // A shape that was modified may have fewer vertices than when the index was selected; such
      // entries are passed over.
      if (i >= 0 && i < r->nVertices)
        bounds.Merge(r->pasVertices[i].x, r->pasVertices[i].y, r->pasVertices[i].x, r->pasVertices[i].y);
    }
  }
  UpdateMoveLimits();
}

// Goes from layer coordinates to paper and from there to the screen. Answers 0 and leaves x and y
// alone without a raster view or an area.
int SelectionNode::LayerToScreen(const GDBVertex& point, double* x, double* y) const {
  TYRNRasterView* v = View();
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  double px = 0, py = 0;
  if (!v || !area) return 0;
  // Off the area the conversion holds as well; the move limits are such
  // offsets.
  area->LayerGeorefToPaper(layer, point.x, point.y, &px, &py);
  v->MapToRaster(px, py, x, y);
  return 1;
}

int SelectionNode::ScreenToLayer(double x, double y, GDBVertex* out) const {
  TYRNRasterView* v = View();
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  double px = 0, py = 0;
  out->z = 0.0;
  if (!v || !area) return 0;
  v->RasterToMap(x, y, &px, &py);
  // A position off the area converts all the same (the area only reports
  // that it lies outside): a drag's displacement is measured from the
  // view's corner, which seldom lies on the area.
  area->PaperToLayerGeoref(px, py, layer, &out->x, &out->y);
  return 1;
}

// Works out how far the selection can move before its box leaves the area, as screen offsets. If
// the area spans 0 to 100 in x and the box 20 to 30, the room is -20 to the low side and 70 to the
// high side; at two pixels a unit that becomes -40 and 140.
void SelectionNode::UpdateMoveLimits() {
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!area || !View() || bounds.IsEmpty()) return;
  double px = 0, py = 0, width = 0, height = 0;
  area->GetPaperPosition(&px, &py);
  area->GetPaperSize(&width, &height);
  GDBVertex lower{};
  GDBVertex upper{};
  area->PaperToLayerGeoref(px, py, layer, &lower.x, &lower.y);
  area->PaperToLayerGeoref(px + width, py + height, layer, &upper.x, &upper.y);
  const GDBVertex low{lower.x - bounds.GetCorner(0).x, lower.y - bounds.GetCorner(0).y, 0};
  const GDBVertex high{upper.x - bounds.GetCorner(2).x, upper.y - bounds.GetCorner(2).y, 0};
  double ox = 0, oy = 0, x = 0, y = 0;
  // The distances are converted as if they were positions, so the screen position of the layer's
  // origin has to be subtracted to turn them back into distances.
  LayerToScreen(GDBVertex{0, 0, 0}, &ox, &oy);
  LayerToScreen(low, &x, &y);
  lowerOffset = {x - ox, y - oy, 0};
  LayerToScreen(high, &x, &y);
  upperOffset = {x - ox, y - oy, 0};
}

void SelectionNode::GetMoveLimits(GDBVertex* low, GDBVertex* high) const {
  if (low) *low = lowerOffset;
  if (high) *high = upperOffset;
}

// ------------------------------------------------------------ hit tests

double SelectionNode::GetTolerance() {
  TKVApp* app = GetTKVApp();
  GDBVertex a{};
  GDBVertex b{};
  // The snap tolerance is in pixels. Converting two screen points that far apart gives it in layer
  // units at the current zoom: 5 pixels at half a unit each make 2.5. Without a view both points
  // stay zero, and so does the tolerance.
  ScreenToLayer(0, 0, &a);
  ScreenToLayer(app ? app->GetSnapTolerance() : 5.0, 0, &b);
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Tests a square around each selected vertex, not a circle: x and y may each be off by the full
// tolerance.
int SelectionNode::IsOnSelectedNode(double screenX, double screenY) {
  GDBVertex point{};
  if (!layer || !View() || !ScreenToLayer(screenX, screenY, &point)) return 0;
  const double tolerance = GetTolerance();
  if (!GetShape()) return 0;
  for (int ring = 0; ring < ringSlotCount; ++ring) {
    GDBShape* r = GetRing(ring);
    const NodeIndexList* list = nodeRings[ring];
    for (int k = 0; r && list && k < list->GetCount(); ++k) {
      const int i = list->Get(k);
      if (i < r->nVertices && std::fabs(r->pasVertices[i].x - point.x) <= tolerance &&
          std::fabs(r->pasVertices[i].y - point.y) <= tolerance)
        return 1;
    }
  }
  return 0;
}

// Looks at all vertices, selected or not, and takes the first within tolerance, not the nearest.
// On a closed ring the start is therefore found as index 0 and not as the last index. Unlike the
// screen conversions, a position the area does not accept ends the search.
int SelectionNode::FindNodeAt(double paperX, double paperY, int* index, int* ring) {
  *index = -1;
  *ring = -1;
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  GDBVertex point{};
  if (!area || !View() || !area->PaperToLayerGeoref(paperX, paperY, layer, &point.x, &point.y)) return 0;
  const double tolerance = GetTolerance();
  if (!GetShape()) return 0;
  for (int r = 0; r < ringSlotCount; ++r) {
    GDBShape* ringShape = GetRing(r);
    for (int i = 0; ringShape && i < ringShape->nVertices; ++i) {
      if (std::fabs(ringShape->pasVertices[i].x - point.x) <= tolerance &&
          std::fabs(ringShape->pasVertices[i].y - point.y) <= tolerance) {
        *index = i;
        *ring = r;
        return 1;
      }
    }
  }
  return 0;
}

// ------------------------------------------------------------ pending transform

int SelectionNode::Move(double dx, double dy) {
  if (!layer) return 0;
  layer->Debug("SelectionNode::Move()\n");
  // The preview is inverted too, so the old one is erased with the old transform before that
  // changes.
  if (!pendingTransform.IsIdentity()) DrawPreview();
  stepTransform.SetTranslation(dx, dy, 0.0);
  // The step holds just this move while the pending transform adds them up: moves of 3 and then 2
  // leave a step of 2 and a pending shift of 5.
  pendingTransform.AddTranslation(dx, dy, 0.0);
  const BoundingBox::Corner a = bounds.GetCorner(0);
  const BoundingBox::Corner c = bounds.GetCorner(2);
  bounds.Set(std::fmin(a.x + dx, c.x + dx), std::fmin(a.y + dy, c.y + dy), std::fmax(a.x + dx, c.x + dx),
             std::fmax(a.y + dy, c.y + dy));
  UpdateMoveLimits();
  if (!pendingTransform.IsIdentity()) DrawPreview();
  return 1;
}

// A displacement has no position of its own, so it is taken as the difference between two
// converted points, which cancels the view's scroll offset.
int SelectionNode::MoveByScreen(double screenX, double screenY) {
  GDBVertex to{};
  GDBVertex origin{};
  if (!ScreenToLayer(screenX, screenY, &to) || !ScreenToLayer(0, 0, &origin)) return 0;
  return Move(to.x - origin.x, to.y - origin.y);
}

// Writes the pending move into the layer: the selected vertices are moved in a copy of the shape,
// the topology is asked where there is one, and only then is the layer updated. On refusal the
// layer keeps its geometry and the move is dropped.
void SelectionNode::ApplyTransformation() {
  if (layer) layer->Debug("SelectionNode::ApplyTransformation()\n");
  if (!pendingTransform.IsIdentity()) DrawPreview();
  GDBLayer_t* gdb = DataLayer();
  if (!gdb || !GetShape()) return;
  const unsigned type = GDBGetLayerType(gdb, 0);
  ShapeOwner copy(GDBShapeCopy(gdb, shape), ShapeFree{gdb});
  if (!copy) return;
  // The ring starts of the copy: the whole polygon's own list, else the
  // copy's record.
  std::unique_ptr<int32_t, decltype(&std::free)> starts(nullptr, &std::free);
  if (shapeBuffer) {
    // The first entry holds how many follow, so the list is one entry longer than that number.
    const size_t n = static_cast<size_t>(shapeBuffer[0]) + 1;
    starts.reset(static_cast<int32_t*>(std::malloc(sizeof(int32_t) * n)));
    if (starts) std::memcpy(starts.get(), shapeBuffer, sizeof(int32_t) * n);
  }
  for (int ring = 0; ring < ringSlotCount; ++ring) {
    const NodeIndexList* list = nodeRings[ring];
    if (!list || list->GetCount() == 0) continue;
    // A ring of its own, not the shared view, since its vertices are changed before they are
    // written into the copy.
    ShapeOwner r(GDBGetRing(gdb, shape, ring, shapeBuffer), ShapeFree{gdb});
    if (!r) continue;
    for (int k = 0; k < list->GetCount(); ++k) {
      const int i = list->Get(k);
      if (i < r->nVertices) r->pasVertices[i] = r->pasVertices[i] * pendingTransform;
    }
    GDBSetRingVertices(gdb, copy.get(), ring, r->pasVertices, r->nVertices, starts.get());
  }
  // Cleared before the outcome is known, so that a refresh set off by the update or the dialog
  // finds no preview to draw.
  stepTransform.SetIdentity();
  pendingTransform.SetIdentity();
  const int id = shapeId;
  if ((type != GDB_LTYPE_TOPO_ARCS && type != GDB_LTYPE_TOPO_AREAS) ||
      GDBIsTopoShapeValid(gdb, id, copy.get(), starts.get())) {
    // The markers go with the old vertices and come back on the new ones.
    const int shown = highlighting;
    if (shown) DrawAllNodes();
    // A refresh during the update would toggle the markers again; with the flag off, the refresh
    // handlers leave them alone.
    highlighting = 0;
    layer->UpdateShape(id, copy.get());
    highlighting = shown;
    // The update may raise events that detach the editor, so the layer is tested again.
    if (shown && layer) DrawAllNodes();
    RecomputeBounds();
    return;
  }
  if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
    display->PopupDialog(3, "@@Warning",
                         "@UnableToCompleteOperationSinceItWouldBreakTopology:Unable to complete operation since\n"
                         "it would break the topology.",
                         "@@OK", 1);
  // The box had moved along with the preview and goes back to the vertices as stored.
  RecomputeBounds();
}

// ------------------------------------------------------------ drawing

void SelectionNode::DrawNode(VDS_t* device, const GDBVertex& vertex, int index, int count, int closed, int selected,
                             int hollowOnly) {
  double sx = 0, sy = 0;
  if (!LayerToScreen(vertex, &sx, &sy)) return;
  const int x = Round(sx);
  const int y = Round(sy);
  const int end = index == 0 || index == count - 1;
  // The ends of an open ring always get a frame, the inner vertices only while the flag is on:
  // with 4 vertices, 0 and 3 always, 1 and 2 by the flag.
  const int hollow = (showVertices && index >= 1 && index <= count - 2) || (!closed && end);
  if (hollowOnly) {
    if (hollow) OMXRectangleWUX(device, x - 4, y - 4, 8, 8);
    return;
  }
  // The last vertex of a closed ring lies on the first. Filling both would invert the same pixels
  // twice and leave nothing.
  if (selected && !(closed && index == count - 1)) OMXFillRectangleWUX(device, x - 4, y - 4, 8, 8);
  if (hollow) OMXRectangleWUX(device, x - 4, y - 4, 8, 8);
  if (index == 0 && !closed) OMXEllipseWUX(device, x, y, 16, 16);
  if (index == 0 && closed) {
    OMXLineWUX(device, x, y - 6, x - 6, y + 4);
    OMXLineWUX(device, x - 6, y + 4, x + 6, y + 4);
    OMXLineWUX(device, x + 6, y + 4, x, y - 6);
  }
}

// Draws or erases, depending on what is on screen. Erasing works only while the view, vertices,
// selection and flags are those of the drawing, so callers run this before they change any of them
// and again afterwards.
void SelectionNode::DrawAllNodes() {
  TYRNRasterView* v = View();
  VDS_t* device = v ? v->GetScreenDevice() : nullptr;
  if (!device || !GetShape()) return;
  InvertingPen pen(device, 1);
  for (int ring = 0; ring < ringSlotCount; ++ring) {
    GDBShape* r = GetRing(ring);
    if (!r) continue;
    // The ring view is shared: copy before converting, which may read.
    const std::vector<GDBVertex> vertices(r->pasVertices, r->pasVertices + r->nVertices);
    const int count = static_cast<int>(vertices.size());
    const int closed = count >= 2 && LSCVertexEqual(&vertices[0], &vertices[count - 1]);
    for (int i = 0; i < count; ++i) DrawNode(device, vertices[i], i, count, closed, IsNodeSelected(i, ring), 0);
  }
}

// Inverts only the filled square, leaving frames and start marks alone. Relies on the copy the
// caller has just read with GetShape.
void SelectionNode::ToggleNodeMarker(int index, int ring) {
  if (!highlighting) return;
  TYRNRasterView* v = View();
  VDS_t* device = v ? v->GetScreenDevice() : nullptr;
  GDBShape* r = device ? GetRing(ring) : nullptr;
  if (!r || index < 0 || index >= r->nVertices) return;
  const int count = r->nVertices;
  // A closed ring shows its end node on the first vertex.
  if (IsClosedRing(r) && index == count - 1) index = 0;
  const GDBVertex vertex = r->pasVertices[index];
  double sx = 0, sy = 0;
  if (!LayerToScreen(vertex, &sx, &sy)) return;
  InvertingPen pen(device, 1);
  OMXFillRectangleWUX(device, Round(sx) - 4, Round(sy) - 4, 8, 8);
}

// Does nothing when the markers are already shown, as drawing them again would erase them.
void SelectionNode::HighlightAllNodes() {
  if (layer) layer->Debug("SelectionNode::HighlightAllNodes()\n");
  if (highlighting) return;
  highlighting = 1;
  DrawAllNodes();
}

void SelectionNode::UnHighlightAllNodes() {
  if (layer) layer->Debug("SelectionNode::UnHighlightAllNodes()\n");
  if (!highlighting) return;
  DrawAllNodes();
  // Cleared after the erasing pass, so the flag matches what is on screen.
  highlighting = 0;
}

void SelectionNode::HiglightShowNode(int index, int ring) {
  if (layer) layer->Debug("SelectionNode::HiglightShowNode()\n");
  TYRNRasterView* v = View();
  VDS_t* device = v && showVertices ? v->GetScreenDevice() : nullptr;
  if (!device || !GetShape()) return;
  GDBShape* r = GetRing(ring);
  if (!r || index < 0 || index >= r->nVertices) return;
  const GDBVertex vertex = r->pasVertices[index];
  const int count = r->nVertices;
  InvertingPen pen(device, 1);
  DrawNode(device, vertex, index, count, IsClosedRing(r), 0, 1);
}

void SelectionNode::DrawSegment(VDS_t* device, const GDBVertex& a, const GDBVertex& b) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  if (!LayerToScreen(a, &ax, &ay) || !LayerToScreen(b, &bx, &by)) return;
  // Only what can show in the viewport is drawn.
  TYRNRasterView* v = View();
  const double width = v->GetViewportXSize();
  const double height = v->GetViewportYSize();
  // Skips a line only when both ends lie beyond the same side. One from x -5 to 20 is still drawn,
  // as part of it may show.
  if ((ax < 0 && bx < 0) || (ay < 0 && by < 0) || (ax > width && bx > width) || (ay > height && by > height)) return;
  OMXLineWUX(device, Round(ax), Round(ay), Round(bx), Round(by));
}

namespace {

// A counted id list field of a linked topology's record, copied: reading
// the next record may replace the one it lies in.
std::vector<int32_t> ArcListOf(GDBLayer_t* layer, int id, int field) {
  // The field starts with its length: {3, 7, 12, 15} stands for the arcs 7, 12 and 15.
  const GDBShape* record = layer && field >= 0 ? GDBGetShapeRef(layer, id) : nullptr;
  const int32_t* list = record && record->pasRecord ? record->pasRecord[field].l : nullptr;
  return list ? std::vector<int32_t>(list + 1, list + 1 + list[0]) : std::vector<int32_t>{};
}

// A field that cannot be read gives -1, which matches no node, as the caller has ruled out
// negative nodes.
int IdField(GDBLayer_t* layer, int id, int field) {
  const GDBShape* record = layer && field >= 0 ? GDBGetShapeRef(layer, id) : nullptr;
  return record && record->pasRecord ? record->pasRecord[field].i : -1;
}

}  // namespace

// Shows how other arcs meeting at a moved node would follow it, by a line from each arc's adjacent
// vertex to the new position. Draws with the pen the caller has set, and does nothing for layers
// without topology.
void SelectionNode::DrawNeighbourEdges(VDS_t* device, const GDBVertex& unmoved, const GDBVertex& moved) {
  GDBLayer_t* gdb = DataLayer();
  const unsigned type = GDBGetLayerType(gdb, 0);
  if (type != GDB_LTYPE_TOPO_ARCS && type != GDB_LTYPE_TOPO_AREAS) return;
  GDBLayer_t* arcs = nullptr;
  GDBLayer_t* nodes = nullptr;
  GDBLayer_t* areas = nullptr;
  if (!GDBGetTopoLayers(gdb, &arcs, &nodes, &areas) || !arcs || !nodes || !arcs->psTopo) return;
  const GDBTopoLink* link = arcs->psTopo;
  // The node is looked up at the old position, because the topology does not know of the move
  // until it is applied.
  const double point[2] = {unmoved.x, unmoved.y};
  int node = -1;
  const int found = type == GDB_LTYPE_TOPO_AREAS
                        ? GDBFindTopoPolygonNode(gdb, GDBGetShapeRef(gdb, shapeId), point, &node)
                        : GDBFindTopoArcNode(gdb, GDBGetShapeRef(gdb, shapeId), point, &node);
  if (!found || node < 0) return;
  // The shape's own arcs move with it.
  const std::vector<int32_t> own =
      type == GDB_LTYPE_TOPO_AREAS ? ArcListOf(gdb, shapeId, link->nAreaArcListField) : std::vector<int32_t>{shapeId};
  for (int32_t arc : ArcListOf(nodes, node, link->nNodeArcListField)) {
    if (arc < 0 || std::find(own.begin(), own.end(), arc) != own.end()) continue;
    const int starts = IdField(arcs, arc, link->nStartNodeField) == node;
    const int ends = IdField(arcs, arc, link->nEndNodeField) == node;
    int count = 0;
    const GDBVertex* v = GDBGetVerticesRef(arcs, arc, &count);
    if (!v || count < 2) continue;
    const GDBVertex second = v[1], beforeLast = v[count - 2];
    // An arc that starts and ends at this node gets both lines.
    if (starts) DrawSegment(device, second, moved);
    if (ends) DrawSegment(device, beforeLast, moved);
  }
}

// Draws the selected vertices and their edges as the pending move would place them; the same call
// again erases them. Nothing is written to the shape.
void SelectionNode::DrawPreview() {
  TYRNRasterView* v = View();
  VDS_t* device = v ? v->GetScreenDevice() : nullptr;
  if (!device || !GetShape()) return;
  for (int ring = 0; ring < ringSlotCount; ++ring) {
    const NodeIndexList* list = nodeRings[ring];
    GDBShape* r = list && list->GetCount() ? GetRing(ring) : nullptr;
    if (!r) continue;
    const std::vector<GDBVertex> original(r->pasVertices, r->pasVertices + r->nVertices);
    std::vector<GDBVertex> moved(original);
    const int count = static_cast<int>(moved.size());
    const int closed = count >= 2 && LSCVertexEqual(&moved[0], &moved[count - 1]);
    // All selected vertices are moved before anything is drawn, so an edge between two of them has
    // both ends in their new places.
    for (int k = 0; k < list->GetCount(); ++k) {
      const int i = list->Get(k);
      if (i < count) moved[i] = moved[i] * pendingTransform;
    }
    const int selectedCount = list->GetCount();
    for (int k = 0; k < selectedCount; ++k) {
      const int i = list->GetAscending(k);
      if (i >= count) continue;
      {
        // This thin pen has to be gone before the wide one is made: its destructor puts the device
        // in copy mode, which would spoil the inverting lines if it ran later.
        InvertingPen pen(device, 1);
        DrawNode(device, moved[i], i, count, closed, 1, 0);
      }
      InvertingPen pen(device, 3);
      if (i > 0) DrawSegment(device, moved[i - 1], moved[i]);
      // With 2 and 3 selected, vertex 2 draws edge 1-2 and skips 2-3, since 3 comes next; vertex 3
      // then draws 2-3 and 3-4. Drawn from both sides, edge 2-3 would cancel itself out.
      const int next = k + 1 < selectedCount ? list->GetAscending(k + 1) : -1;
      // An edge between two selected vertices is drawn once, from the first.
      if (i < count - 1 && next != i + 1) DrawSegment(device, moved[i], moved[i + 1]);
      // A closed ring's closing vertex is its first one, drawn already.
      const int closing = i == count - 1 && std::fabs(original[i].x - original[0].x) < kSameNode &&
                          std::fabs(original[i].y - original[0].y) < kSameNode;
      if (!closing) DrawNeighbourEdges(device, original[i], moved[i]);
    }
  }
}

// Takes markers and preview off before the view repaints, so that the completed refresh can invert
// them onto fresh pixels.
int SelectionNode::OnImpendingRefresh() {
  if (layer) layer->Debug("Undrawing all nodes in response to impending refresh...\n");
  if (!layer || !layer->IsDisplayable()) return 1;
  if (highlighting) DrawAllNodes();
  if (!pendingTransform.IsIdentity()) DrawPreview();
  return 1;
}

int SelectionNode::OnCompletedRefresh(double dx, double dy) {
  if (layer) layer->Debug("Drawing all nodes in response to a completed refresh...\n");
  if (!layer || !layer->IsDisplayable()) return 1;
  if (highlighting) DrawAllNodes();
  if (!pendingTransform.IsIdentity()) {
    // Drawn before the shift, because Move starts by erasing the preview and would otherwise leave
    // a stray one behind.
    DrawPreview();
    MoveByScreen(-dx, -dy);
  }
  return 1;
}

// ------------------------------------------------------------ callbacks

void SelectionNode::Detach() {
  // Forces the release through even while tracking is off, then restores the setting.
  const int saved = tracking;
  tracking = 1;
  Update(-1, nullptr);
  tracking = saved;
}

void SelectionNode::LayerGoneCB(XOMEvent* event) {
  auto* node = static_cast<SelectionNode*>(event->GetTarget());
  if (event->GetCode() == MAPVectorLayerRemovedEvent::Code) {
    auto* removed = static_cast<MAPVectorLayerRemovedEvent*>(event);
    // Removal of another layer is ignored; an id of -1 is taken to concern this one too.
    if (node->layer && removed->LayerId != -1 && removed->LayerId != node->layer->GetLayerId()) return;
  }
  node->Detach();
  node->FreeCachedShape();
}

// Reacts only to changes of the edited shape. Deletion ends the editing; a modification refits the
// ring slots and keeps the selected indices.
void SelectionNode::VectorChangeCB(XOMEvent* event) {
  auto* node = static_cast<SelectionNode*>(event->GetTarget());
  auto* change = static_cast<JVectorChangeEvent*>(event);
  if (change->GetShapeId() != node->shapeId || !change->GetEvent()) return;
  const int code = change->GetEvent()->GetCode();
  if (code == JVLYRShapeDeletedEvent::Code)
    node->Detach();
  else if (code == JVLYRShapeModifiedEvent::Code)
    node->AllocMemForNodeRingIfNeeded();
}
