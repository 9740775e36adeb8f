// The join and merge editor: picking the edited line's end and a target end, collecting candidates when
// several lines meet there, and joining, merging or closing the line as one change of the layer.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/tkvlut.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/clickfinder.h"
#include "cv/editing/entityeditor.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/wuxview.h"
#include "cv/viewer/zoomstack.h"

namespace {

// Each editing round starts with PickStartVertex, which records the line's layer, shape, ring and
// vertex. PickTargetVertex or CollectCandidates then fills the target fields and sets found,
// without which JoinEntity does nothing. JoinEntity brings in another shape's rings or hands over
// to JoinWithinShape when both ends belong to one shape; the vertices are merged by JoinRing in
// both cases. After a merge the start fields and picked describe the new loose end, so that
// CollectCandidates can continue the chain from there. The int results share one code: 0 nothing
// joined, 1 joined, 2 a choice is needed, 3 different layers, 4 different styles, 5 nothing to
// close.
std::vector<GDBVertex> RingVertices(const GDBShape* ring) {
  if (!ring || ring->nVertices <= 0) return {};
  return std::vector<GDBVertex>(ring->pasVertices, ring->pasVertices + ring->nVertices);
}

// Replaces one ring by new vertices. A shape of one ring is rewritten in
// place, so that layers without ring starts can be joined as well; with
// several rings the new one goes last. Answers the ring's new number.
int ReplaceRing(GDBLayer_t* data, GDBShape* shape, int ring, const std::vector<GDBVertex>& vertices) {
  const int count = static_cast<int>(vertices.size());
  if (GDBGetRingCount(data, shape, nullptr) <= 1) {
    GDBSetRingVertices(data, shape, ring, vertices.data(), count, nullptr);
    return ring;
  }
  // Deleting and adding renumbers the rings, so a caller that goes on using the ring has to take
  // the number answered here and not its old one.
  GDBDeleteRing(data, shape, ring, nullptr);
  return GDBAddRingToShape(data, shape, vertices.data(), count);
}

}  // namespace

TYRNClickFinder* JoinMergeEditor::MakeFinder(TYRNMap* map) const {
  TKVApp* app = GetTKVApp();
  const double pixels = std::fmax(app ? app->GetSnapTolerance() : 2.0, 2.0);
  double ax = 0, ay = 0, bx = 0, by = 0;
  // The finder measures its tolerance on the area's paper.
  ViewToPaper(0, 0, &ax, &ay);
  ViewToPaper(pixels, 0, &bx, &by);
  return TYRNClickFinder::Create(map, std::hypot(bx - ax, by - ay));
}

// Answers a copy, so that a missing layer or code never reaches strcasecmp as a null pointer.
std::string JoinMergeEditor::RepCode(GDBLayer_t* layer, int shapeId) const {
  const char* code = layer ? LUTGetRepCode2(layer, shapeId) : nullptr;
  return code ? code : "";
}

// The second chance for lines whose codes differ: they may still be joined when the direct table
// gives both a style and the parts compare equal. A style missing on either side counts as
// different.
int JoinMergeEditor::SameDirectStyles(TYRNMapVectorLayer* layer) const {
  RST* direct = layer->GetDirectRST();
  if (!direct || !direct->IsA("RSTDirect")) return 0;
  GDBLayer_t* data = layer->GetGDBLayer();
  const ARTStyle_t* a = direct->GetShapeStyle(data, startShape, 0, 0);
  const ARTStyle_t* b = direct->GetShapeStyle(data, targetShape, 0, 0);
  return a && b && ARTCompareStyleByParts(a, b) == 0;
}

// FindEndVertex leaves the end it found in vertexIndex and ringIndex, and these are copied as the
// start end. Clearing closing lets CollectCandidates and ChooseCandidate work again after an
// earlier line was closed.
int JoinMergeEditor::PickStartVertex(TYRNMap* map, double x, double y) {
  startLayer = GetLayerId();
  startShape = GetShapeId();
  if (!PickEndVertex(map, x, y, startLayer, startShape)) return 0;
  closing = 0;
  startVertex = vertexIndex;
  startRing = ringIndex;
  return 1;
}

// Clears found first, so that a failed pick also keeps JoinEntity from using the target of an
// earlier one.
int JoinMergeEditor::PickTargetVertex(TYRNMap* map, double x, double y) {
  found = 0;
  double px = 0, py = 0;
  if (!map || !ViewToPaper(x, y, &px, &py)) return 0;
  std::unique_ptr<TYRNClickFinder> finder(MakeFinder(map));
  int layerId = -1;
  // Touching ends lie under one click: the start end itself is answered
  // only when no other end is there, or the user could never join lines
  // that already meet.
  int selfVertex = -1, selfRing = -1;
  for (int shape = finder->FindFirst(px, py, &layerId); shape != -1; shape = finder->FindNext(&layerId)) {
    if (FindEndVertex(map, x, y, layerId, shape)) {
      // All four values must match for the hit to be the start end. The opposite end of the same
      // line differs in its vertex and is therefore a proper target, which leads to closing the
      // line.
      if (shape == startShape && layerId == startLayer && vertexIndex == startVertex && ringIndex == startRing) {
        selfVertex = vertexIndex;
        selfRing = ringIndex;
      } else {
        SetTarget(layerId, shape, vertexIndex, ringIndex);
        return 1;
      }
    }
    // Only shapes of the start layer are looked through; an end of
    // another layer's shape is answered, for the join to refuse.
    if (layerId != startLayer) break;
  }
  // With the start end as its own target, JoinEntity goes to JoinWithinShape, which finds equal
  // rings and vertices and answers 5.
  if (selfVertex >= 0) SetTarget(startLayer, startShape, selfVertex, selfRing);
  return found;
}

int JoinMergeEditor::JoinEntity() {
  TYRNMapVectorLayer* layer = GetLayer();
  if (layer) layer->Debug("JoinMergeEditor::JoinEntity()\n");
  if (!found) return 0;
  // The layers are compared before anything is looked up, because targetShape is read from the
  // start layer's data below.
  if (startLayer != targetLayer) return 3;
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  if (!data || !ActiveView()) return 0;
  if (strcasecmp(RepCode(data, startShape).c_str(), RepCode(data, targetShape).c_str()) != 0 &&
      !SameDirectStyles(layer))
    return 4;
  if (targetShape == startShape) return JoinWithinShape(layer);
  GDBShape* shape = GDBGetShape(data, startShape);
  GDBShape* ring = shape ? GDBGetRing(data, shape, startRing, nullptr) : nullptr;
  if (!ring) {
    GDBShapeFree(data, shape);
    return 0;
  }
  start.Set(data, shape, ring, startRing);
  GDBShape* other = GDBGetShape(data, targetShape);
  const int rings = other ? GDBGetRingCount(data, other, nullptr) : 0;
  // Example: a one-ring start S joined to ring 1 of a target T0, T1, T2. T2 is appended, giving S,
  // T2; then S is replaced by the merged ring, giving T2, S+T1, with startRing now 1; T0 is
  // appended last and leaves that number valid.
  for (int r = rings - 1; r >= 0; --r) {
    // The holder frees the previous ring; the shape stays the same.
    target.Set(data, other, GDBGetRing(data, other, r, nullptr), r);
    JoinRing(layer);
  }
  // The start holder's shape carries the target's rings by now, so the target can leave the layer
  // before the joined shape is stored.
  layer->DeleteShape(targetShape);
  layer->UpdateShape(startShape, start.GetShape());
  start.Reset();
  target.Reset();
  return 1;
}

// Merges the held target ring into the start ring so that the two picked ends meet in the middle.
// The start ring is turned until its picked end is last, and the target's vertices follow,
// beginning at its picked end.
void JoinMergeEditor::JoinRing(TYRNMapVectorLayer* layer) {
  layer->Debug("JoinMergeEditor::JoinRing()\n");
  GDBLayer_t* data = layer->GetGDBLayer();
  const std::vector<GDBVertex> b = RingVertices(target.GetRing());
  if (b.empty() || !start.GetShape()) return;
  if (target.GetRingIndex() != targetRing) {
    // The other rings of a multi-ring target become rings of the result.
    if (startShape != targetShape) GDBAddRingToShape(data, start.GetShape(), b.data(), static_cast<int>(b.size()));
    return;
  }
  // The start ring as the shape holds it now: earlier rings of the target
  // may have been added behind it.
  const GDBShape* view = GDBGetRingRef(data, start.GetShape(), startRing, nullptr);
  std::vector<GDBVertex> a = RingVertices(view);
  if (a.empty()) return;
  const int nA = static_cast<int>(a.size());
  const int nB = static_cast<int>(b.size());
  const int s = startVertex;
  const int t = targetVertex;
  if (s == 0 && nA > 1) LSCReverseArrayOfVertices(a.data(), nA);
  const GDBVertex& last = a.back();
  // Example: P0 P1 P2 picked at P0 and Q0 Q1 picked at Q1. The first was reversed to P2 P1 P0, the
  // second is added backward, giving P2 P1 P0 Q1 Q0. If Q1 equals P0 it is left out, so the
  // meeting point is not stored twice.
  if ((s == 0 && t == 0) || (s != 0 && t != nB - 1)) {
    // B forward from its first kept vertex.
    const int from = LSCVertexEqual(&b.front(), &last) ? 1 : 0;
    a.insert(a.end(), b.begin() + from, b.end());
  } else {
    // B backward from its last kept vertex.
    const int from = LSCVertexEqual(&b.back(), &last) ? nB - 2 : nB - 1;
    // A target ring of one vertex equal to the meeting point starts at -1 and adds nothing.
    for (int i = from; i >= 0; --i) a.push_back(b[static_cast<size_t>(i)]);
  }
  // The far end of the added ring is the new loose end, from which the next join goes on.
  startVertex = static_cast<int>(a.size()) - 1;
  picked = a.back();
  vertexIndex = startVertex;
  // Selected nodes carry vertex and ring numbers of the old ring. They go before the ring is
  // replaced, and the new node is added after it, once startRing holds the new number.
  if (selectionNode) selectionNode->RemoveSelectedNodes();
  startRing = ReplaceRing(data, start.GetShape(), startRing, a);
  ringIndex = startRing;
  if (selectionNode) selectionNode->AddNode(startVertex, startRing);
}

// Two ends of one ring close it; ends of two rings merge these into one ring and the shape keeps
// its other rings. Answers 5 when the same end was picked twice or the ring is closed already.
int JoinMergeEditor::JoinWithinShape(TYRNMapVectorLayer* layer) {
  GDBLayer_t* data = layer->GetGDBLayer();
  GDBShape* shape = GDBGetShape(data, startShape);
  GDBShape* ringA = shape ? GDBGetRing(data, shape, startRing, nullptr) : nullptr;
  GDBShape* ringB = shape ? GDBGetRing(data, shape, targetRing, nullptr) : nullptr;
  if (!ringA || !ringB) {
    // The holders have not taken the rings and the shape yet, so they are freed by hand here.
    GDBShapeFree(data, ringA);
    GDBShapeFree(data, ringB);
    GDBShapeFree(data, shape);
    return 0;
  }
  start.Set(data, shape, ringA, startRing);
  // The target holder shares the start's shape; only its ring is its own.
  target.Set(data, nullptr, ringB, targetRing);
  if (startRing == targetRing) {
    std::vector<GDBVertex> a = RingVertices(ringA);
    if (startVertex == targetVertex || LSCVertexEqual(&a.front(), &a.back())) {
      start.Reset();
      target.Reset();
      return 5;
    }
    // Repeating the first vertex closes the ring: four vertices become five. The existing vertices
    // keep their numbers, so startVertex still holds.
    a.push_back(a.front());
    ReplaceRing(data, shape, targetRing, a);
    if (selectionNode) {
      selectionNode->RemoveSelectedNodes();
      selectionNode->AddNode(startVertex, startRing);
    }
  } else {
    const int before = startRing;
    JoinRing(layer);
    // The joined ring went last, so a target ring after the old start ring
    // moved down by one, and the joined ring moves down once the target
    // ring goes.
    GDBDeleteRing(data, shape, targetRing < before ? targetRing : targetRing - 1, nullptr);
    startRing = GDBGetRingCount(data, shape, nullptr) - 1;
    ringIndex = startRing;
    // JoinRing selected the node under the ring number valid before the deletion, so it is
    // selected again under the final one.
    if (selectionNode) {
      selectionNode->RemoveSelectedNodes();
      selectionNode->AddNode(startVertex, startRing);
    }
  }
  layer->UpdateShape(startShape, shape);
  start.Reset();
  target.Reset();
  return 1;
}

// Works on startShape and startRing alone, without the target fields. A ring that already ends
// where it begins gets no second closing vertex.
void JoinMergeEditor::CloseEntity() {
  TYRNMapVectorLayer* layer = GetLayer();
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  if (!data) return;
  layer->Debug("JoinMergeEditor::CloseEntity()\n");
  StartUndoStep("@CloseEntity:Close Entity", layer);
  GDBShape* shape = GDBGetShape(data, startShape);
  // The view belongs to the shape and is not freed; its vertices are copied before the ring is
  // rewritten.
  const GDBShape* view = shape ? GDBGetRingRef(data, shape, startRing, nullptr) : nullptr;
  std::vector<GDBVertex> ring = RingVertices(view);
  if (!ring.empty()) {
    if (!LSCVertexEqual(&ring.front(), &ring.back())) ring.push_back(ring.front());
    GDBSetRingVertices(data, shape, startRing, ring.data(), static_cast<int>(ring.size()), nullptr);
    layer->UpdateShape(startShape, shape);
  }
  GDBShapeFree(data, shape);
}

void JoinMergeEditor::SetTarget(int layerId, int shapeId, int vertex, int ring) {
  targetLayer = layerId;
  targetShape = shapeId;
  targetVertex = vertex;
  targetRing = ring;
  found = 1;
}

// The four candidate lists grow together, so an index from FindCandidate is valid in all of them.
void JoinMergeEditor::AddCandidate(int shapeId) {
  candidateVertices.push_back(vertexIndex);
  candidateRings.push_back(ringIndex);
  candidateRingRefs.push_back(EntityEditor::ring);
  candidateShapes.push_back(shapeId);
}

int JoinMergeEditor::FindCandidate(int shapeId) const {
  auto at = std::find(candidateShapes.begin(), candidateShapes.end(), shapeId);
  return at == candidateShapes.end() ? -1 : static_cast<int>(at - candidateShapes.begin());
}

void JoinMergeEditor::ClearCandidates() {
  candidateVertices.clear();
  candidateRings.clear();
  candidateRingRefs.clear();
  candidateShapes.clear();
  found = 0;
}

// Choosing the line itself means closing it. That ends the chain: the answer is 0 and closing
// keeps further candidate searches from starting.
int JoinMergeEditor::JoinOrClose(int shapeId) {
  if (shapeId == startShape) {
    CloseEntity();
    closing = 1;
    return 0;
  }
  closing = 0;
  return JoinEntity();
}

// Looks for lines of the same code that end at the loose end in picked. A single one is joined or
// closed at once, several are selected and 2 is answered for ChooseCandidate to finish, and 0
// means the chain ends here.
int JoinMergeEditor::CollectCandidates(TYRNMap* map) {
  TYRNMapVectorLayer* layer = GetLayer();
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  if (closing || !data || !selectionNode || !ActiveView() || !map) return 0;
  ClearCandidates();
  double x = 0, y = 0, px = 0, py = 0;
  LayerToView(layer, picked, &x, &y);
  ViewToPaper(x, y, &px, &py);
  const std::string code = RepCode(data, startShape);
  // The end lookups below work on other shapes and can move picked, so it is put back from this
  // copy.
  const GDBVertex chainEnd = picked;
  int closingCandidate = -1;
  Selection* selection = layer->GetSelection();
  {
    std::unique_ptr<TYRNClickFinder> finder(MakeFinder(map));
    int layerId = -1;
    for (int hit = finder->FindFirst(px, py, &layerId); hit != -1; hit = finder->FindNext(&layerId)) {
      // A shape can be hit again; it counts as one candidate, or a single line could look like a
      // choice.
      if (layerId != startLayer || FindCandidate(hit) >= 0) continue;
      if (strcasecmp(RepCode(data, hit).c_str(), code.c_str()) != 0) continue;
      if (!FindEndVertex(map, x, y, layerId, hit)) continue;
      if (hit == startShape) {
        // The line itself continues only with its other end.
        const int other = vertexIndex != startVertex || ringIndex != startRing;
        picked = chainEnd;
        vertexIndex = startVertex;
        // The lookup may have answered the loose end itself. IsOtherEndNear then decides, with
        // picked and vertexIndex set back to that end.
        if (!other && !IsOtherEndNear()) continue;
        closingCandidate = hit;
      }
      SetTarget(layerId, hit, vertexIndex, ringIndex);
      AddCandidate(hit);
    }
  }
  picked = chainEnd;
  if (selection) selection->SetHighlight(0);
  int result = 0;
  if (GetCandidateCount() == 1) {
    const int only = closingCandidate != -1 ? closingCandidate : candidateShapes.front();
    SetTarget(startLayer, only, candidateVertices.front(), candidateRings.front());
    result = JoinOrClose(only);
  } else if (GetCandidateCount() > 1) {
    // The user is shown where the choice is asked.
    if (TYRNWUXView* view = ActiveView()) {
      if (TKVCursor* cursor = view->GetCursor()) cursor->SetPosition(px, py);
      if (XOMArray* stack = view->GetZoomStack()) ZoomStackPush(stack);
    }
    SelectCandidates();
    closing = 0;
    result = 2;
  }
  if (result == 0 && selection) selection->SetHighlight(1);
  return result;
}

// Finishes the choice that CollectCandidates left open with 2. A click on anything but a candidate
// drops the choice and answers 0.
int JoinMergeEditor::ChooseCandidate(TYRNMap* map, double x, double y) {
  TYRNMapVectorLayer* layer = GetLayer();
  double px = 0, py = 0;
  if (closing || !layer || !map || !ViewToPaper(x, y, &px, &py)) return 0;
  int layerId = -1;
  int hit = -1;
  {
    // The finder's scope ends before the selection and the shapes are changed.
    std::unique_ptr<TYRNClickFinder> finder(MakeFinder(map));
    hit = finder->FindFirst(px, py, &layerId);
  }
  // Done before the join, while the candidate shapes still exist; JoinEntity deletes the one it
  // takes in.
  UnselectCandidates();
  const int index = hit != -1 && layerId == startLayer ? FindCandidate(hit) : -1;
  if (index >= 0) {
    // The end recorded when collecting is used, so the user may click the line anywhere and not
    // just near its end.
    SetTarget(layerId, hit, candidateVertices[static_cast<size_t>(index)], candidateRings[static_cast<size_t>(index)]);
    if (const int result = JoinOrClose(hit)) return result;
  }
  if (Selection* selection = layer->GetSelection()) selection->SetHighlight(1);
  return 0;
}

// Pauses node selection until UnselectCandidates turns it on again, so the two belong together.
// The start shape is left out of both, which keeps its own selection untouched.
void JoinMergeEditor::SelectCandidates() {
  TYRNMapVectorLayer* layer = GetLayer();
  Selection* selection = layer ? layer->GetSelection() : nullptr;
  if (!selection) return;
  if (selectionNode) selectionNode->SetActive(0);
  selection->SetHighlight(1);
  for (int id : candidateShapes)
    if (id != startShape) selection->AddShapeGroup(id);
  selection->SetHighlight(0);
}

void JoinMergeEditor::UnselectCandidates() {
  TYRNMapVectorLayer* layer = GetLayer();
  Selection* selection = layer ? layer->GetSelection() : nullptr;
  if (selection) {
    selection->SetHighlight(1);
    for (int id : candidateShapes)
      if (id != startShape) selection->RemoveShape(id);
    selection->SetHighlight(0);
  }
  if (selectionNode) selectionNode->SetActive(1);
}
