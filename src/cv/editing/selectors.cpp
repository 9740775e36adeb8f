// The selection context's lookups, the selector base's default answers, the vector selector's layer
// selection, and the region operator that searches through a layer's drawing index.
#include "cv/editing/selectors.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <vector>

#include "base/gdb/vector/gdbgeometry.h"
#include "base/render/objects/shapeidlist.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/editing/clickfinder.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rstquadtree.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"

// ---- the context ----

TYRNWUXView* SelectionContext::GetActiveViewObject() const {
  // The active view is asked for on each call and not remembered, so a switch of views takes
  // effect at once.
  TYRNWUXView* view = TYRNGetActiveWUXView();
  return view && map && view->GetTYRNMap() == map ? view : nullptr;
}

TYRNMapArea* SelectionContext::GetViewArea() const {
  TYRNWUXView* view = GetActiveViewObject();
  return view ? view->GetMapArea() : nullptr;
}

// On 0 for want of a view the outputs are left unwritten, so callers must check the answer before
// using px and py.
int SelectionContext::ViewToPaper(double x, double y, double* px, double* py) const {
  TYRNWUXView* view = GetActiveViewObject();
  if (!view) return 0;
  return view->RasterToMap(x, y, px, py);
}

// The same rule as ViewToPaper: no view showing this map means 0 and untouched outputs.
int SelectionContext::PaperToView(double px, double py, double* x, double* y) const {
  TYRNWUXView* view = GetActiveViewObject();
  if (!view) return 0;
  return view->MapToRaster(px, py, x, y);
}

SelectionsBoundingBox* SelectionContext::GetSelectionsBox() const {
  return GetSelectionsBoundingBox(GetActiveViewObject());
}

// ---- the abstract selector: a selector that handles nothing ----

TYRNMap* SelectorAbstract::Map() const { return context ? context->GetMap() : nullptr; }

GDBLayer_t* SelectorAbstract::GetLayerHandle(int) { return nullptr; }

// The id -1 stands for no layer and is answered with null without asking the map.
TYRNMapLayer* SelectorAbstract::GetMapLayer(int layerId) const {
  TYRNMap* map = Map();
  return map && layerId != -1 ? map->FindLayerById(layerId) : nullptr;
}

// A selector without a context, or with one that has no click finder, still gets a usable
// tolerance.
double SelectorAbstract::GetContextValue() const {
  TYRNClickFinder* finder = context ? context->GetSelection() : nullptr;
  return finder ? finder->GetTolerance() : 5.0;
}

// Refusing every kind makes SetSelection, AddToSelection and ToggleSelection do nothing in the
// base. A derived selector turns them on by overriding this together with Select, Deselect,
// ClearAll and IsSelected.
int SelectorAbstract::AcceptsKind(int) const { return 0; }
void SelectorAbstract::Deselect(int, int, int) {}
void SelectorAbstract::ClearLayer(int, int) {}
void SelectorAbstract::ClearAll(int) {}
void SelectorAbstract::Select(int, int, int) {}
void SelectorAbstract::SelectAllInLayer(int, int) {}
void SelectorAbstract::SelectAll(int) {}

// Only the layer is looked up; the item id is merely compared with -1, so 1 does not prove that
// the layer holds such an item.
int SelectorAbstract::IsSelectable(int layerId, int itemId) const {
  return Map() && itemId != -1 && Map()->FindLayerById(layerId) ? 1 : 0;
}

int SelectorAbstract::IsSelected(int, int) { return 0; }
void SelectorAbstract::SetMap(TYRNMap*) {}

// The tolerance lives in the shared click finder, so setting it here changes it for every selector
// using the same context. Without a finder the value is dropped and GetTolerance goes on answering
// 5.0.
void SelectorAbstract::SetTolerance(double tolerance) {
  if (TYRNClickFinder* finder = context ? context->GetSelection() : nullptr) finder->SetTolerance(tolerance);
}

double SelectorAbstract::GetTolerance() const { return GetContextValue(); }
int SelectorAbstract::Pick(double, double, int*, int, int) { return -1; }
int SelectorAbstract::PickNode(double, double, int, int, int, int) { return 0; }
int SelectorAbstract::PickText(double, double, int*, int, int) { return -1; }
int SelectorAbstract::PickPoint(double, double, int*, int, int) { return -1; }
int SelectorAbstract::GetPickCandidate(int*) { return -1; }
int SelectorAbstract::SelectNode(int, int, int, int, int, int) { return 0; }
int SelectorAbstract::UpdateNodeEditing(int, int, int, int) { return 0; }

// The kind is checked before anything is cleared, so a request of a foreign kind leaves the
// selection as it was. Clearing comes before selecting, or the new item would be lost again.
void SelectorAbstract::SetSelection(int layerId, int itemId, int kind) {
  if (!AcceptsKind(kind)) return;
  ClearAll(kind);
  Select(layerId, itemId, kind);
}

void SelectorAbstract::AddToSelection(int layerId, int itemId, int kind) {
  if (AcceptsKind(kind)) Select(layerId, itemId, kind);
}

void SelectorAbstract::ToggleSelection(int layerId, int itemId, int kind) {
  if (!AcceptsKind(kind)) return;
  // The present state decides, so two calls with the same item bring the selection back to where
  // it began.
  if (IsSelected(layerId, itemId))
    Deselect(layerId, itemId, kind);
  else
    Select(layerId, itemId, kind);
}

void SelectorAbstract::SelectNodesInRect(int, int, double, double, double, double, int, int) {}
void SelectorAbstract::SelectInRegion(int, SelectorFilter, void*, int, int, const SelectorRegion&) {}
void SelectorAbstract::SelectInRegion(int, int, int, const SelectorRegion&) {}
void SelectorAbstract::AddSelector(SelectorAbstract*) {}
void SelectorAbstract::RemoveSelector(SelectorAbstract*) {}

// ---- the vector selector ----

GDBLayer_t* VectorSelector::GetLayerHandle(int layerId) {
  // A dynamic_cast of null gives null, so an unknown layer id and a layer of another type end in
  // the same null answer.
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(GetMapLayer(layerId));
  return vector ? vector->GetGDBLayer() : nullptr;
}

Selection* VectorSelector::GetLayerSelection(int layerId) const {
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(GetMapLayer(layerId));
  return vector ? vector->GetSelection() : nullptr;
}

SelectionNode* VectorSelector::GetSelectionNode() const { return Map() ? Map()->GetSelectionNode() : nullptr; }

// The item id -1 is refused before the lookup, because IndexOf also uses -1, there to say that a
// shape is absent.
int VectorSelector::IsSelected(int layerId, int itemId) {
  Selection* selection = itemId != -1 ? GetLayerSelection(layerId) : nullptr;
  return selection && selection->IndexOf(itemId) != -1 ? 1 : 0;
}

// The item id and mode passed in are ignored; the layer's selection itself decides. One selected
// shape goes to the node editor, while none, two or more, or a layer without a selection clear it.
// Clearing also answers 1, so the result says that the request was handled, not that a shape is
// being edited.
int VectorSelector::UpdateNodeEditing(int layerId, int, int, int kind) {
  SelectionNode* node = GetSelectionNode();
  if (!AcceptsKind(kind) || !node) return 0;
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(GetMapLayer(layerId));
  Selection* selection = vector ? vector->GetSelection() : nullptr;
  if (selection && selection->GetCount() == 1)
    node->Update(selection->GetShapeId(0), vector);
  else
    node->Update(-1, nullptr);
  return 1;
}

// ---- the drawing-index pre-filter ----

QuadtreeRegionOperator::QuadtreeRegionOperator(const GDBGeometryIF* source, RSTQuadtree* index,
                                               const TYRNGeoref* georef, GDBOperatorIF* operand)
    : GDBSpatialOp(source, georef, operand), quadtree(index) {}

// The base operator's answer serves to detect an empty search. Otherwise the ids come from the
// index, asked with the bounding rectangle of the query vertices, so for a circle or polygon the
// result is as coarse as that rectangle.
GDBShapeIdList* QuadtreeRegionOperator::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  GDBShapeIdList* found = GDBSpatialOp::GetResult(layer, candidates);
  auto* vector = dynamic_cast<TYRNVectorLayer*>(layer);
  GDBVertex* vertices = nullptr;
  int count = 0;
  // The conversion stands last, so the vertices are only produced once the layer, index and base
  // result are known to exist. Failure gives an empty list and not null.
  if (!vector || !quadtree || !found || !ConvertedVertices(vector->GetGeorefRef(), &vertices, &count)) {
    delete found;
    return new GDBShapeIdList(nullptr, 0, 0);
  }
  // A list that stands for all shapes is asked about first, so it is never taken for an empty one.
  // The converted vertices must be freed on this early way out too.
  if (!found->IsAll() && found->IsEmpty()) {
    std::free(vertices);
    return found;
  }
  // The corners start at opposite extremes so that the first vertex replaces both. Vertices (2,7)
  // and (5,3) give low (2,3) and high (5,7).
  GDBVertex low{DBL_MAX, DBL_MAX, 0};
  GDBVertex high{-DBL_MAX, -DBL_MAX, 0};
  for (int i = 0; i < count; ++i) {
    low.x = std::min(low.x, vertices[i].x);
    low.y = std::min(low.y, vertices[i].y);
    high.x = std::max(high.x, vertices[i].x);
    high.y = std::max(high.y, vertices[i].y);
  }
  std::free(vertices);
  delete found;
  int n = 0;
  int* ids = quadtree->QueryShapeIds(&n, &low, &high);
  // A shape filed in several nodes is answered once, in ascending order as
  // the list operations expect.
  std::sort(ids, ids + n);
  // unique only drops neighbouring repeats, which is why the sort comes first: 7, 3, 7 becomes 3,
  // 7, 7 and then 3, 7 with n = 2.
  n = static_cast<int>(std::unique(ids, ids + n) - ids);
  return new GDBShapeIdList(ids, n, 0);
}
