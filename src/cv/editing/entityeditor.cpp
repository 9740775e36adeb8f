// What the entity editors share: the copy of the edited shape, conversions between view, paper and layer
// positions, the snap distance, the finding and picking of end vertices, and the rubber-band line.
#include "cv/editing/entityeditor.h"

#include <cmath>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/mapselectors.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"

// ------------------------------------------------------------ ShapeHolder

void ShapeHolder::Set(GDBLayer_t* newLayer, GDBShape* newShape, GDBShape* newRing, int newRingIndex) {
  // The old copies are freed through the layer they were stored with, so this has to run before
  // layer is replaced. Passing a pointer that is already held keeps that copy alive instead of
  // freeing what is about to be stored again.
  if (shape && shape != newShape) GDBShapeFree(layer, shape);
  if (ring && ring != newRing) GDBShapeFree(layer, ring);
  layer = newLayer;
  shape = newShape;
  ring = newRing;
  ringIndex = newRingIndex;
}

// Frees both copies but leaves layer set, unlike Release, which forgets the layer too.
void ShapeHolder::Reset() {
  GDBShapeFree(layer, shape);
  GDBShapeFree(layer, ring);
  shape = nullptr;
  ring = nullptr;
  ringIndex = -1;
}

// Forgets the pointers without freeing them, so it suits only a holder that owns nothing;
// otherwise the copies would leak.
void ShapeHolder::Init() {
  ringIndex = -1;
  layer = nullptr;
  ring = nullptr;
  shape = nullptr;
}

// All or nothing: with a null argument the holder keeps its present contents and does not take
// over the shapes passed in.
void ShapeHolder::Set(GDBShape* newShape, GDBShape* newRing, int newRingIndex, GDBLayer_t* newLayer) {
  if (!newShape || !newRing || !newLayer) return;
  Set(newLayer, newShape, newRing, newRingIndex);
}

void ShapeHolder::Release() {
  ringIndex = -1;
  if (layer) {
    // When shape and ring are the same object it is freed here, and the ring test below then skips
    // it.
    if (shape) GDBShapeFree(layer, shape);
    // A ring held without its shape is freed too rather than lost.
    if (ring && ring != shape) GDBShapeFree(layer, ring);
    shape = nullptr;
    ring = nullptr;
  }
  layer = nullptr;
}

// ------------------------------------------------------------ EntityEditor

EntityEditor::EntityEditor(SelectionNode* node) : selectionNode(node) {}

TYRNMapVectorLayer* EntityEditor::GetLayer() const { return selectionNode ? selectionNode->GetLayer() : nullptr; }

int EntityEditor::GetLayerId() const {
  TYRNMapVectorLayer* layer = GetLayer();
  return layer ? layer->GetLayerId() : -1;
}

int EntityEditor::GetShapeId() const { return selectionNode ? selectionNode->GetShapeId() : -1; }

// A null node is ignored, so an editor that has a node cannot lose it through this call.
void EntityEditor::SetSelectionNode(SelectionNode* node) {
  if (node) selectionNode = node;
}

TYRNMap* EntityEditor::GetLayerMap(TYRNMapLayer* layer) { return layer ? layer->GetMap() : nullptr; }

TYRNWUXView* EntityEditor::ActiveView() { return TYRNGetActiveWUXView(); }

// On 0, without an active view, px and py are left untouched.
int EntityEditor::ViewToPaper(double x, double y, double* px, double* py) {
  TYRNWUXView* view = ActiveView();
  if (!view) return 0;
  view->RasterToMap(x, y, px, py);
  return 1;
}

void EntityEditor::StartUndoStep(const char* label, TYRNMapVectorLayer* layer) {
  if (TYRNUndoManager* undo = TYRNUndoManager::Get()) undo->StartNewUndoStep(label, layer);
}

// Goes from view to paper to layer georeference. On failure z is already zeroed but x and y keep
// their old values, so callers must test the result.
int EntityEditor::ViewToLayer(TYRNMapLayer* layer, double x, double y, GDBVertex* out) {
  TYRNWUXView* view = ActiveView();
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  out->z = 0.0;
  if (!view || !area) return 0;
  double px = 0, py = 0;
  ViewToPaper(x, y, &px, &py);
  // Positions off the area convert as well; the area only says they lie
  // outside it.
  area->PaperToLayerGeoref(px, py, layer, &out->x, &out->y);
  return 1;
}

int EntityEditor::LayerToView(TYRNMapLayer* layer, const GDBVertex& point, double* x, double* y) {
  TYRNWUXView* view = ActiveView();
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  double px = 0, py = 0;
  if (!view || !area) return 0;
  area->LayerGeorefToPaper(layer, point.x, point.y, &px, &py);
  view->MapToRaster(px, py, x, y);
  return 1;
}

// Turns the tolerance from view units, at least 2, into layer units by converting two view points
// that far apart. With a tolerance of 5 and 10 layer units per view unit the result is 50. It
// returns 0.0 when no conversion is possible, and the box tests then accept only exact matches.
double EntityEditor::GetSnapDistance() const {
  TKVApp* app = GetTKVApp();
  TYRNMapVectorLayer* layer = GetLayer();
  if (!layer || !layer->GetArea() || !GetLayerMap(layer) || !ActiveView()) return 0.0;
  const double tolerance = std::fmax(app ? app->GetSnapTolerance() : 2.0, 2.0);
  GDBVertex a{};
  GDBVertex b{};
  if (!ViewToLayer(layer, 0, 0, &a) || !ViewToLayer(layer, tolerance, 0, &b)) return 0.0;
  // The full length is used rather than the x difference, so a layer turned against the view still
  // gives the right distance.
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Searches the first and last vertex of each ring for the one nearest the view position. The
// vertexIndex, ringIndex and ring fields change only on success, so an earlier find survives a
// miss.
int EntityEditor::FindEndVertex(TYRNMap* map, double x, double y, int layerId, int shapeId) {
  TYRNMapLayer* layer = map ? map->FindLayerById(layerId) : nullptr;
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  GDBLayer_t* data = vector ? vector->GetGDBLayer() : nullptr;
  if (!ActiveView() || !data || !vector->GetArea()) return 0;
  GDBShape* shape = GDBGetShapeRef(data, shapeId);
  GDBVertex p{};
  if (!shape || !ViewToLayer(vector, x, y, &p)) return 0;
  const double d = GetSnapDistance();
  int bestVertex = -1, bestRing = -1;
  double best = 0.0;
  const int rings = GDBGetRingCount(data, shape, nullptr);
  for (int r = 0; r < rings; ++r) {
    const GDBShape* view = GDBGetRingRef(data, shape, r, nullptr);
    if (!view || view->nVertices <= 0) continue;
    const int ends[2] = {0, view->nVertices - 1};
    // A one-vertex ring has the same vertex at both ends, so it is tested once.
    for (int k = 0; k < (view->nVertices > 1 ? 2 : 1); ++k) {
      const GDBVertex& v = view->pasVertices[ends[k]];
      // The catch area is a square, and the distance only ranks candidates: with d = 10 a vertex
      // off by 9 and 9 is accepted although it lies about 12.7 away.
      if (v.x < p.x - d || v.x > p.x + d || v.y < p.y - d || v.y > p.y + d) continue;
      const double distance = std::hypot(v.x - p.x, v.y - p.y);
      // The strict comparison keeps the earlier vertex on a tie, so a ring whose ends coincide
      // yields index 0.
      if (bestVertex < 0 || distance < best) {
        best = distance;
        bestVertex = ends[k];
        bestRing = r;
      }
    }
  }
  if (bestVertex < 0) return 0;
  vertexIndex = bestVertex;
  ringIndex = bestRing;
  // The ring view is one process-wide object; the one kept is the picked
  // ring's.
  ring = GDBGetRingRef(data, shape, bestRing, nullptr);
  return 1;
}

int EntityEditor::PickEndVertex(TYRNMap* map, double x, double y, int layerId, int shapeId) {
  if (!FindEndVertex(map, x, y, layerId, shapeId)) return 0;
  // Copies first: selecting may make the layer read the shape again.
  const GDBShape* r = ring;
  // The neighbour is the vertex next to the picked end: in a ring of five, picking 4 gives 3 and
  // picking 0 gives 1. A lone vertex is its own neighbour.
  neighbour = r->pasVertices[vertexIndex != 0 ? vertexIndex - 1 : (r->nVertices > 1 ? 1 : 0)];
  picked = r->pasVertices[vertexIndex];
  if (SelectorAbstract* selector = TYRNGetMapSelector(map))
    selector->SelectNode(layerId, shapeId, vertexIndex, ringIndex, 0, 0);
  return 1;
}

int EntityEditor::IsOtherEndNear() const {
  TYRNMapVectorLayer* layer = GetLayer();
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  GDBShape* shape = data ? GDBGetShapeRef(data, GetShapeId()) : nullptr;
  // The kept ring view may be stale: the ring is looked up again.
  const GDBShape* r = shape && ringIndex >= 0 ? GDBGetRingRef(data, shape, ringIndex, nullptr) : nullptr;
  if (!r || r->nVertices <= 0) return 0;
  const GDBVertex& first = r->pasVertices[0];
  const GDBVertex& last = r->pasVertices[r->nVertices - 1];
  // Ends that already coincide, as in a closed or one-vertex ring, do not count as near.
  if (LSCVertexEqual(&first, &last)) return 0;
  // The opposite end is compared with picked, the stored position, and not with the ring's current
  // vertex.
  const GDBVertex& other = vertexIndex == 0 ? last : first;
  const double d = GetSnapDistance();
  return std::fabs(other.x - picked.x) <= d && std::fabs(other.y - picked.y) <= d;
}

void EntityEditor::DrawRubberLine(const GDBVertex& from, const GDBVertex& to) const {
  TYRNMapVectorLayer* layer = GetLayer();
  TYRNWUXView* view = ActiveView();
  VDS_t* device = view && layer && layer->GetArea() ? view->GetScreenDevice() : nullptr;
  double ax = 0, ay = 0, bx = 0, by = 0;
  // Both ends are converted before the device is touched, so a failure leaves its drawing state
  // alone.
  if (!device || !LayerToView(layer, from, &ax, &ay) || !LayerToView(layer, to, &bx, &by)) return;
  OMXSetRgbColor(device, 0, 0, 0);
  OMXSetMixMode(device, 0);
  OMXSetWidth(device, 3.0);
  // Adding 0.5 before the cast rounds non-negative coordinates to the nearest integer: 10.6
  // becomes 11.
  OMXLineWUX(device, static_cast<int>(ax + 0.5), static_cast<int>(ay + 0.5), static_cast<int>(bx + 0.5),
             static_cast<int>(by + 0.5));
  // Mix mode ends as 1 whatever it was before; colour and width stay as set here.
  OMXSetMixMode(device, 1);
}
