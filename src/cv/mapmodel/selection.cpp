// The selection's workings: following its data layer, queries and bounds, group-aware changes, the pending
// transform, coordinate conversions, the hit test and the highlight drawn in inverting mode.
#include "cv/mapmodel/selection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "base/gdb/topo/topoeditcheck.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/render/renderers/rasterview.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "wux/display.h"

namespace {

// The event a vector map layer gets when its shapes are replaced wholesale.
constexpr int kLayerResetCode = 1054;
// These three parts make the colour that goes in with the inverting mix, so what shows on screen
// also depends on the pixels underneath.
constexpr int kHighlightRed = 32;
constexpr int kHighlightGreen = 197;
constexpr int kHighlightBlue = 103;
constexpr int kHighlightWidth = 3;
// Output capacity of a group expansion grows in steps of this many ids.
constexpr int kExpandStep = 512;

// GDBShapeFree needs the layer as well as the shape, so the deleter carries the layer along. The
// layer must therefore outlive each ShapeOwner made for it.
struct ShapeFree {
  GDBLayer_t* layer;
  void operator()(GDBShape* shape) const { GDBShapeFree(layer, shape); }
};
using ShapeOwner = std::unique_ptr<GDBShape, ShapeFree>;
using RingsOwner = std::unique_ptr<int32_t, decltype(&std::free)>;

// The shape with its rings assembled, and its ring-start list (count of
// rings after the first, then the start of each).
struct WholeShape {
  // A null shape means that nothing could be fetched, so callers test it before touching the
  // vertices.
  ShapeOwner shape;
  RingsOwner rings;
  WholeShape(GDBLayer_t* layer, int id) : shape(nullptr, ShapeFree{layer}), rings(nullptr, &std::free) {
    // Starts out null, so a fetch that hands back no ring list leaves rings empty. Readers then
    // take the shape as one single ring.
    int32_t* starts = nullptr;
    int error = 0;
    shape.reset(GDBGetWholePolygon(layer, id, &starts, 0, &error));
    rings.reset(starts);
  }
};

// Draws the lines in the inverting mix mode, so that drawing them again
// restores the pixels, and leaves the device in copy mode.
struct InvertingPen {
  VDS_t* device;
  explicit InvertingPen(VDS_t* d) : device(d) {
    OMXSetMixMode(device, 0);
    OMXSetRgbColor(device, kHighlightRed, kHighlightGreen, kHighlightBlue);
    OMXSetWidth(device, kHighlightWidth);
  }
  // Copy mode comes back on each way out of the drawing scope, early returns included.
  ~InvertingPen() { OMXSetMixMode(device, 1); }
  InvertingPen(const InvertingPen&) = delete;
  InvertingPen& operator=(const InvertingPen&) = delete;
};

// Draws a square of 10 pixels a side around the point: for (100, 50) it runs from 95 to 105 across
// and from 45 to 55 down. The fractions are cut off first.
void DrawMarker(VDS_t* device, double fx, double fy) {
  const int x = static_cast<int>(fx);
  const int y = static_cast<int>(fy);
  OMXLineWUX(device, x - 5, y - 5, x - 5, y + 5);
  OMXLineWUX(device, x - 5, y + 5, x + 5, y + 5);
  OMXLineWUX(device, x + 5, y + 5, x + 5, y - 5);
  OMXLineWUX(device, x + 5, y - 5, x - 5, y - 5);
}

// What shows the selections on screen, told of every change.
void (*gSelectionChanged)(TYRNMapVectorLayer* layer) = nullptr;

}  // namespace

// There is one hook for the whole program: setting another replaces it, and null turns the notices
// off.
void TYRNSetSelectionChangedHook(void (*changed)(TYRNMapVectorLayer* layer)) { gSelectionChanged = changed; }

Selection::Selection(TYRNMapVectorLayer* owner) : layer(owner) {
  // The static initializer runs once, so the class is registered with the first selection made and
  // not again for later ones.
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "Selection", "TYRNObject", nullptr);
    return 1;
  }();
  (void)registered;
  ResetBounds();
  if (layer) {
    layer->AddCallback(JParentChangedEvent::Code, LayerParentCB, EvNormal, this, nullptr);
    layer->AddCallback(kLayerResetCode, LayerResetCB, EvNormal, this, nullptr);
    // Immediate, unlike the two above, because the handler still has to use the layer while it
    // exists.
    layer->AddCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, this, nullptr);
    WatchData();
  }
  // Not OnSelectionChanged: the views' boxes would ask the layer for its
  // selection, which is this one still being made.
  RecomputeBounds();
  UpdateCurrentShape(-1);
}

Selection::~Selection() {
  // The data layer is let go first. After LayerDestroyedCB has run, both pointers are null and
  // nothing is left to undo here.
  UnwatchData();
  if (layer) layer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// ---- callbacks ----

void Selection::WatchData() {
  // The data layer is remembered rather than asked for again later, so that UnwatchData removes
  // the callback from the very object it was added to, even if the map layer has another one by
  // then.
  watchedData = layer ? layer->GetDataLayer() : nullptr;
  if (watchedData) watchedData->AddCallback(JSelectionChangeEvent::Code, DataSelectionCB, EvImmediate, this, nullptr);
}

void Selection::UnwatchData() {
  if (watchedData)
    watchedData->RemoveCallback(JSelectionChangeEvent::Code, DataSelectionCB, EvImmediate, this, nullptr);
  watchedData = nullptr;
}

// The event's value is the id of the shape concerned, or -1 when the selection changed as a whole.
void Selection::DataSelectionCB(XOMEvent* event) {
  static_cast<Selection*>(event->GetTarget())->OnSelectionChanged(static_cast<JSelectionChangeEvent*>(event)->value);
}

// The ids and the pending transform belong to the shapes that were just replaced, so both are
// dropped.
void Selection::LayerResetCB(XOMEvent* event) {
  auto* self = static_cast<Selection*>(event->GetTarget());
  self->Clear();
  self->ResetTransform();
}

// A layer that has just lost its parent keeps its present watch. With a parent, the watch is moved
// to whatever data layer the map layer has now.
void Selection::LayerParentCB(XOMEvent* event) {
  auto* self = static_cast<Selection*>(event->GetTarget());
  if (!self->layer || !self->layer->GetParent()) return;
  self->UnwatchData();
  self->WatchData();
}

// The order matters. Unwatching first keeps Clear from coming back through DataSelectionCB and
// telling the hook about a dying layer. Clear reaches the data through the layer pointer, so that
// is set to null last, which also keeps the destructor away from the layer.
void Selection::LayerDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<Selection*>(event->GetTarget());
  if (!self->layer) return;
  self->UnwatchData();
  self->layer->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->Clear();
  self->layer = nullptr;
}

// ---- queries ----

GDBLayer_t* Selection::DataLayer() const { return layer ? layer->GetGDBLayer() : nullptr; }

TYRNMapArea* Selection::Area() const { return layer ? layer->GetArea() : nullptr; }

int Selection::GetCount() const { return GDBGetLayerSelectionCount(DataLayer()); }

const int* Selection::GetShapeIds() const { return GDBGetLayerSelectionRef(DataLayer()); }

// Answers -1 for an index outside the selection, so an empty selection gives -1 for index 0.
int Selection::GetShapeId(int index) const {
  if (index < 0 || index >= GetCount()) return -1;
  return GetShapeIds()[index];
}

// A binary search, which relies on the layer keeping its selected ids in ascending order. With ids
// 3, 7 and 12, looking for 7 gives 1, while looking for 8 stops at 12 and gives -1.
int Selection::IndexOf(int id) const {
  const int* ids = GetShapeIds();
  const int count = GetCount();
  if (!ids || count < 1) return -1;
  const int* at = std::lower_bound(ids, ids + count, id);
  return at != ids + count && *at == id ? static_cast<int>(at - ids) : -1;
}

// Answers the position in the selection, not the shape id; -1 means either not selected or not a
// point. The layer is asked about the kind only after the id was found.
int Selection::FindPointShape(int id) const {
  const int index = IndexOf(id);
  return index >= 0 && layer->IsPointShape(id) ? index : -1;
}

int Selection::FindTextShape(int id) const {
  const int index = IndexOf(id);
  return index >= 0 && layer->IsTextShape(id) ? index : -1;
}

// Gives two opposite corners, either of which may be left out with null. They are not a sorted
// minimum and maximum: after a horizontal flip the first x can be the larger one, and after a
// rotation the box may stand at an angle.
void Selection::GetBounds(double* first, double* third) const {
  if (first) {
    first[0] = bounds.GetCorner(0).x;
    first[1] = bounds.GetCorner(0).y;
  }
  if (third) {
    third[0] = bounds.GetCorner(2).x;
    third[1] = bounds.GetCorner(2).y;
  }
}

// Each array needs room for three doubles, the last set to zero. The limits are offsets in paper
// units, not positions.
void Selection::GetMoveLimits(double* low, double* high) const {
  if (low) low[0] = moveLimitLow.x, low[1] = moveLimitLow.y, low[2] = 0.0;
  if (high) high[0] = moveLimitHigh.x, high[1] = moveLimitHigh.y, high[2] = 0.0;
}

// ---- changing the selection ----

int* Selection::ExpandGroups(const int* ids, int n, int* count) const {
  GDBLayer_t* gdb = DataLayer();
  std::vector<int> out;
  out.reserve(kExpandStep);
  std::set<int> expanded;
  for (int i = 0; ids && i < n; ++i) {
    // A group number of zero or less, or one without a record, counts as ungrouped.
    const int group = gdb ? GDBGetGroupId(gdb, ids[i]) : 0;
    GDBGroup_t* record = group > 0 ? GDBGetGroup(gdb, group) : nullptr;
    if (!record) {
      out.push_back(ids[i]);
    } else if (expanded.insert(group).second) {
      out.insert(out.end(), record->panMembers, record->panMembers + record->nMembers);
    }
  }
  *count = static_cast<int>(out.size());
  // One more than needed, so that an empty result still asks for a block of nonzero size.
  auto* result = static_cast<int*>(std::malloc((out.size() + 1) * sizeof(int)));
  std::copy(out.begin(), out.end(), result);
  return result;
}

// An empty request leaves the selection as it is; emptying it is the work of Clear. Bounds and
// current shape follow through the data layer's change event, not from here.
void Selection::SetShapes(const int* ids, int n) {
  GDBLayer_t* gdb = DataLayer();
  if (!gdb || n <= 0) return;
  int count = 0;
  std::unique_ptr<int, decltype(&std::free)> all(ExpandGroups(ids, n, &count), &std::free);
  GDBSetLayerSelection(gdb, all.get(), count);
}

void Selection::AddShapes(const int* ids, int n) {
  GDBLayer_t* gdb = DataLayer();
  if (!gdb || n <= 0) return;
  int count = 0;
  std::unique_ptr<int, decltype(&std::free)> all(ExpandGroups(ids, n, &count), &std::free);
  GDBAddToMultipleLayerSelection(gdb, all.get(), count);
}

// The id -1 is accepted and changes nothing. A grouped shape goes through AddShapes, which brings
// in the rest of its group; a single one is added directly.
int Selection::AddShapeGroup(int id) {
  GDBLayer_t* gdb = DataLayer();
  if (!gdb || id == -1) return 1;
  const int group = GDBGetGroupId(gdb, id);
  if (group > 0 && GDBGetGroup(gdb, group))
    AddShapes(&id, 1);
  else
    GDBAddToLayerSelection(gdb, id);
  return 1;
}

// Takes out the shape and the other members of its group: from 2, 5, 6, 9 with 5 and 6 grouped,
// removing 5 leaves 2 and 9. The id -1 stands for the last one in the list. Answers 0 when nothing
// was removed.
int Selection::RemoveShape(int id) {
  GDBLayer_t* gdb = DataLayer();
  const int count = GetCount();
  if (!gdb || count < 1) return 0;
  const int index = id == -1 ? count - 1 : IndexOf(id);
  if (index < 0) return 0;
  const int* ids = GetShapeIds();
  const int removed = ids[index];
  std::set<int> gone{removed};
  const int group = GDBGetGroupId(gdb, removed);
  if (GDBGroup_t* record = group > 0 ? GDBGetGroup(gdb, group) : nullptr)
    gone.insert(record->panMembers, record->panMembers + record->nMembers);
  // The remaining ids are gathered in a list of their own before the layer's selection, which ids
  // points into, is replaced.
  std::vector<int> kept;
  for (int i = 0; i < count; ++i)
    if (!gone.count(ids[i])) kept.push_back(ids[i]);
  // Clear also resets the box, which RecomputeBounds would leave standing, since it returns early
  // for an empty selection.
  if (kept.empty())
    Clear();
  else
    GDBSetLayerSelection(gdb, kept.data(), static_cast<int>(kept.size()));
  return 1;
}

// Drops the angle waiting for points and texts too, but not the step and total transforms, which
// are left to ResetTransform.
void Selection::ResetBounds() {
  bounds.Reset();
  moveLimitLow.x = -DBL_MAX;
  moveLimitLow.y = DBL_MAX;
  moveLimitHigh.x = DBL_MAX;
  moveLimitHigh.y = -DBL_MAX;
  pendingRotation = 0.0;
}

// The bounds are reset after the layer's selection is emptied, so nothing the change event does to
// them on the way remains.
void Selection::Clear() {
  if (GDBLayer_t* gdb = DataLayer()) GDBSetLayerSelection(gdb, nullptr, 0);
  ResetBounds();
}

// For a single id it is enough to grow the box by that shape; -1 means measuring the whole
// selection again. The hook comes last, so that it finds the bounds and the current shape up to
// date.
void Selection::OnSelectionChanged(int id) {
  if (id == -1)
    RecomputeBounds();
  else
    AddShapeToBounds(id);
  UpdateCurrentShape(id);
  if (layer && gSelectionChanged) gSelectionChanged(layer);
}

void Selection::UpdateCurrentShape(int id) {
  const int count = GetCount();
  if (count == 1)
    currentShape = id;
  else if (count == 0)
    currentShape = -1;
  else if (currentShape == -1 || IndexOf(currentShape) < 0)
    currentShape = GetShapeId(0);
}

// ---- bounds ----

void Selection::GetShapeExtents(int id, GDBVertex* min, GDBVertex* max) const {
  *min = {DBL_MAX, DBL_MAX, 0};
  *max = {-DBL_MAX, -DBL_MAX, 0};
  if (!layer) return;
  if (layer->IsPointShape(id))
    layer->GetPointSymbolShapeBox(id, min, max, nullptr);
  else if (layer->IsTextShape(id))
    layer->GetTextShapeExtents(id, min, max, nullptr);
  else if (GDBLayer_t* gdb = DataLayer())
    GDBFindShapeExtents(gdb, id, min, max, 1);
}

// With one shape selected the box is replaced, which drops what an earlier selection left there.
// Otherwise it grows: 0 to 10 merged with 5 to 20 gives 0 to 20.
void Selection::ExtendBounds(const GDBVertex& min, const GDBVertex& max) {
  if (GetCount() == 1)
    bounds.Set(min.x, min.y, max.x, max.y);
  else
    bounds.Merge(min.x, min.y, max.x, max.y);
}

void Selection::AddShapeToBounds(int id) {
  if (!layer || !layer->GetParent()) return;
  GDBVertex min{};
  GDBVertex max{};
  GetShapeExtents(id, &min, &max);
  ExtendBounds(min, max);
  UpdateMoveLimits();
}

void Selection::RecomputeBounds() {
  const int count = GetCount();
  if (!layer || !layer->GetParent() || count < 1) return;
  const int* ids = GetShapeIds();
  for (int i = 0; i < count; ++i) {
    GDBVertex min{};
    GDBVertex max{};
    GetShapeExtents(ids[i], &min, &max);
    // The first shape sets the box and the rest are merged in, so the former box has no part in
    // the result.
    if (i == 0)
      bounds.Set(min.x, min.y, max.x, max.y);
    else
      bounds.Merge(min.x, min.y, max.x, max.y);
  }
  UpdateMoveLimits();
}

// Works out how far the box may move before corner 0 reaches the area's paper position or corner 2
// the opposite corner. It has to run again whenever the box is moved or measured anew.
void Selection::UpdateMoveLimits() {
  TYRNMapArea* area = Area();
  if (!area) return;
  double px = 0, py = 0, width = 0, height = 0;
  area->GetPaperPosition(&px, &py);
  area->GetPaperSize(&width, &height);
  GDBVertex lower{};
  GDBVertex upper{};
  PaperToLayer(px, py, &lower);
  PaperToLayer(px + width, py + height, &upper);
  const GDBVertex low{lower.x - bounds.GetCorner(0).x, lower.y - bounds.GetCorner(0).y, 0};
  const GDBVertex high{upper.x - bounds.GetCorner(2).x, upper.y - bounds.GetCorner(2).y, 0};
  // A layer distance becomes a paper distance by converting it as a point and subtracting the
  // converted layer origin. If one paper unit covers 100 layer units, an area edge at 1000 and a
  // corner at 1500 give -500, which ends as a limit of -5.
  double ox = 0, oy = 0, x = 0, y = 0;
  LayerToPaper(GDBVertex{0, 0, 0}, &ox, &oy);
  LayerToPaper(low, &x, &y);
  moveLimitLow.x = x - ox;
  moveLimitLow.y = y - oy;
  LayerToPaper(high, &x, &y);
  moveLimitHigh.x = x - ox;
  moveLimitHigh.y = y - oy;
}

// ---- conversions ----

int Selection::PaperToLayer(double x, double y, GDBVertex* out) const {
  TYRNMapArea* area = Area();
  out->z = 0.0;
  return area ? area->PaperToLayerGeoref(x, y, layer, &out->x, &out->y) : 0;
}

int Selection::LayerToPaper(const GDBVertex& point, double* x, double* y) const {
  TYRNMapArea* area = Area();
  return area ? area->LayerGeorefToPaper(layer, point.x, point.y, x, y) : 0;
}

// Goes by way of paper coordinates. When that first step fails, x and y are left untouched.
int Selection::LayerToScreen(TYRNRasterView* view, const GDBVertex& point, double* x, double* y) const {
  double px = 0, py = 0;
  if (!LayerToPaper(point, &px, &py)) return 0;
  return view->MapToRaster(px, py, x, y);
}

int Selection::ScreenToLayer(TYRNRasterView* view, double x, double y, GDBVertex* out) const {
  double px = 0, py = 0;
  view->RasterToMap(x, y, &px, &py);
  return PaperToLayer(px, py, out);
}

// ---- pending transform ----

int Selection::Move(double paperDx, double paperDy) {
  GDBVertex to{};
  GDBVertex origin{};
  PaperToLayer(paperDx, paperDy, &to);
  PaperToLayer(0.0, 0.0, &origin);
  const double dx = to.x - origin.x;
  const double dy = to.y - origin.y;
  // The step transform holds just the latest change, while the total gathers the changes since the
  // last reset and is what ApplyToShape writes into the shapes.
  stepTransform.SetTranslation(dx, dy, 0.0);
  totalTransform.AddTranslation(dx, dy, 0.0);
  bounds.Set(bounds.GetCorner(0).x + dx, bounds.GetCorner(0).y + dy, bounds.GetCorner(2).x + dx,
             bounds.GetCorner(2).y + dy);
  UpdateMoveLimits();
  return 1;
}

int Selection::Rotate(double paperX, double paperY, double geometryAngle, double attributeAngle) {
  GDBVertex centre{};
  PaperToLayer(paperX, paperY, &centre);
  return RotateAbout(centre.x, centre.y, geometryAngle, attributeAngle);
}

// The geometry angle turns the vertices. The attribute angle is only summed up here and is added
// to the stored angle of points and texts when the transform is applied.
int Selection::RotateAbout(double x, double y, double geometryAngle, double attributeAngle) {
  pendingRotation += attributeAngle;
  const GDBVertex centre{x, y, 0};
  stepTransform.SetRotation(geometryAngle, centre, 0, 0, 1);
  totalTransform.AddRotation(geometryAngle, centre, 0, 0, 1);
  for (int i = 0; i < 4; ++i) {
    // The corners already include the earlier changes, so they are turned by the step and not by
    // the total.
    const GDBVertex moved = GDBVertex{bounds.GetCorner(i).x, bounds.GetCorner(i).y, 0} * stepTransform;
    bounds.SetCorner(i, moved.x, moved.y);
  }
  return 1;
}

int Selection::FlipVertical(double paperX, double paperY) { return Flip(1, -1, paperX, paperY); }

int Selection::FlipHorizontal(double paperX, double paperY) { return Flip(-1, 1, paperX, paperY); }

int Selection::Flip(double sx, double sy, double paperX, double paperY) {
  GDBVertex centre{};
  PaperToLayer(paperX, paperY, &centre);
  // A flip replaces any pending transform.
  stepTransform.SetScaling(sx, sy, 1, centre.x, centre.y, 0);
  totalTransform.SetScaling(sx, sy, 1, centre.x, centre.y, 0);
  // Checked before the box is touched, so a refused flip has no corners to put back.
  if (!IsTransformInsideArea()) {
    ResetTransform();
    return 0;
  }
  const GDBVertex a = GDBVertex{bounds.GetCorner(0).x, bounds.GetCorner(0).y, 0} * stepTransform;
  const GDBVertex c = GDBVertex{bounds.GetCorner(2).x, bounds.GetCorner(2).y, 0} * stepTransform;
  bounds.SetCorner(0, a.x, a.y);
  bounds.SetCorner(2, c.x, c.y);
  // The other two corners are put together from the mirrored ones. Flipping a box from (0, 0) to
  // (10, 4) horizontally about x = 10 gives corner 0 at (20, 0) and corner 2 at (10, 4), hence
  // corner 1 at (10, 0) and corner 3 at (20, 4).
  bounds.SetCorner(1, c.x, a.y);
  bounds.SetCorner(3, a.x, c.y);
  return 1;
}

void Selection::ResetTransform() {
  stepTransform.SetIdentity();
  totalTransform.SetIdentity();
  pendingRotation = 0.0;
}

// Tests the selected shapes with the total transform applied, working on copies of their vertices.
// Without a layer or an area there is nothing to exceed, so the answer is 1.
int Selection::IsTransformInsideArea() const {
  GDBLayer_t* gdb = DataLayer();
  TYRNMapArea* area = Area();
  if (!gdb || !area) return 1;
  double px = 0, py = 0, width = 0, height = 0;
  area->GetPaperPosition(&px, &py);
  area->GetPaperSize(&width, &height);
  const int count = GetCount();
  const int* ids = GetShapeIds();
  for (int i = 0; i < count; ++i) {
    int error = 0;
    ShapeOwner shape(GDBGetWholePolygon(gdb, ids[i], nullptr, 0, &error), ShapeFree{gdb});
    if (!shape || shape->nVertices < 1) continue;
    std::vector<GDBVertex> moved(shape->pasVertices, shape->pasVertices + shape->nVertices);
    for (GDBVertex& v : moved) v = v * totalTransform;
    GDBVertex min{};
    GDBVertex max{};
    GDBFindExtents(moved.data(), static_cast<int>(moved.size()), &min, &max);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    LayerToPaper(min, &x0, &y0);
    LayerToPaper(max, &x1, &y1);
    // The smaller and larger values are picked again after the conversion, because an axis may run
    // the other way on paper. A shape that just touches the edge still counts as inside.
    if (std::min(x0, x1) < px || std::max(x0, x1) > px + width || std::min(y0, y1) < py ||
        std::max(y0, y1) > py + height)
      return 0;
  }
  return 1;
}

// Answers 0 only when the changed shape would break the topology, and then its geometry is not
// written. Having nothing to change counts as success.
int Selection::ApplyToShape(int id) {
  GDBLayer_t* gdb = DataLayer();
  if (!gdb) return 1;
  if (FindTextShape(id) >= 0 || FindPointShape(id) >= 0) {
    double angle = 0.0;
    layer->GetShapeAngle(id, &angle);
    layer->SetShapeAngle(id, angle + pendingRotation);
  }
  WholeShape whole(gdb, id);
  if (!whole.shape) return 1;
  // The transform is worked out on a copy, which reaches the layer only after the topology check
  // below.
  ShapeOwner copy(GDBShapeCopy(gdb, whole.shape.get()), ShapeFree{gdb});
  for (int i = 0; i < copy->nVertices; ++i) {
    GDBVertex& v = copy->pasVertices[i];
    // A mirrored matrix comes from the caller of ApplyTransformation and is applied through
    // Multiply; the transforms gathered here by moving, rotating and flipping use the operator.
    v = mirrored ? totalTransform.Multiply(v) : v * totalTransform;
  }
  if (!GDBIsTopoShapeValid(gdb, id, copy.get(), whole.rings.get())) return 0;
  layer->UpdateShape(id, copy.get());
  return 1;
}

// With a matrix, the caller's transform takes the place of the pending one; without, the pending
// one is applied. Mirroring turns the sense of the angle round, so 30 with mirror 1 is added as
// -30.
void Selection::ApplyTransformation(const Mat3D* matrix, int mirror, double angle) {
  if (matrix) {
    totalTransform = *matrix;
    pendingRotation = mirror == 1 ? -angle : angle;
    mirrored = mirror == 1 ? 1 : 0;
  }
  // The ids are read before the loop: the writes announce changes that
  // may touch the selection.
  const std::vector<int> ids(GetShapeIds(), GetShapeIds() + GetCount());
  int refused = 0;
  for (int id : ids)
    if (!ApplyToShape(id)) refused = 1;
  // The shapes now contain the transform, so keeping it would apply it a second time next time.
  ResetTransform();
  mirrored = 0;
  // One warning for the whole apply, not one per refused shape.
  WUXDisplay* display = refused ? WUXDisplay::GetDefaultDisplay() : nullptr;
  if (display)
    display->PopupDialog(3, "@@Warning",
                         "@UnableToCompleteOperationSinceItWouldBreakTopology:Unable to complete operation since\n"
                         "it would break the topology.",
                         "@@OK", 1);
}

// ---- hit test ----

int Selection::HitTest(TYRNRasterView* view, double x, double y) {
  GDBLayer_t* gdb = DataLayer();
  TKVApp* app = GetTKVApp();
  if (!gdb || !view) return 0;
  const unsigned type = GDBGetLayerType(gdb, 0);
  // On layers of these two types a hit is reported only while a single shape is selected.
  if ((type == 1 || type == 2) && GetCount() > 1) return 0;
  GDBVertex a{};
  GDBVertex b{};
  GDBVertex point{};
  ScreenToLayer(view, 0.0, 0.0, &a);
  ScreenToLayer(view, 0.0, app ? app->GetSnapTolerance() : 5.0, &b);
  // The snap distance is given in pixels, so it is measured as the layer distance between two
  // screen points that far apart. At 2 layer units per pixel, the fallback of 5 gives a tolerance
  // of 10.
  const double tolerance = std::hypot(b.x - a.x, b.y - a.y);
  ScreenToLayer(view, x, y, &point);
  const int count = GetCount();
  const int* ids = GetShapeIds();
  for (int i = 0; i < count; ++i) {
    // Points and texts are hit anywhere within their box, with a tiny margin for rounding, and not
    // by the snap tolerance.
    if (layer->IsTextShape(ids[i]) || layer->IsPointShape(ids[i])) {
      GDBVertex min{};
      GDBVertex max{};
      GetShapeExtents(ids[i], &min, &max);
      if (point.x >= min.x - 1e-6 && point.x <= max.x + 1e-6 && point.y >= min.y - 1e-6 && point.y <= max.y + 1e-6)
        return 1;
      continue;
    }
    WholeShape whole(gdb, ids[i]);
    if (!whole.shape || whole.shape->nVertices < 1) continue;
    const int rings = whole.rings ? whole.rings.get()[0] : 0;
    int start = 0;
    // The list names the rings after the first, so the loop makes one pass more than its count.
    // With 10 vertices and the list 1, 6 the passes cover vertices 0 to 5 and 6 to 9.
    for (int r = 0; r <= rings; ++r) {
      const int end = r < rings ? whole.rings.get()[r + 1] : whole.shape->nVertices;
      if (end > start && IsPointOnEntity(whole.shape->pasVertices + start, end - start, &point, tolerance)) return 1;
      start = end;
    }
  }
  return 0;
}

// ---- highlight ----

void Selection::Draw(TYRNRasterView* view) {
  if (!highlight || !view || !DataLayer()) return;
  VDS_t* device = view->GetScreenDevice();
  if (!device) return;
  InvertingPen pen(device);
  const int count = GetCount();
  const int* ids = GetShapeIds();
  for (int i = 0; i < count; ++i) {
    if (layer->IsTextShape(ids[i]) || layer->IsPointShape(ids[i]))
      HighlightFrame(view, device, ids[i]);
    else
      HighlightShape(view, device, ids[i]);
  }
}

void Selection::HighlightShape(TYRNRasterView* view, VDS_t* device, int id) {
  GDBLayer_t* gdb = DataLayer();
  WholeShape whole(gdb, id);
  if (!whole.shape || whole.shape->nVertices < 1) return;
  const GDBShape& shape = *whole.shape;
  std::vector<GDBVertex> screen(shape.nVertices);
  for (int i = 0; i < shape.nVertices; ++i) {
    LayerToScreen(view, shape.pasVertices[i] * totalTransform, &screen[i].x, &screen[i].y);
  }
  // A single vertex gives no line to draw, so it is shown as a marker.
  if (shape.nVertices == 1) {
    DrawMarker(device, screen[0].x, screen[0].y);
    return;
  }
  const int32_t* rings = whole.rings.get();
  const int ringCount = rings ? rings[0] : 0;
  int nextRing = 1;
  for (int i = 1; i < shape.nVertices; ++i) {
    // A vertex that starts a ring is not joined to the one before it. With 9 vertices and the list
    // 1, 5 no line runs from vertex 4 to vertex 5. This counts on the starts being in ascending
    // order.
    if (nextRing <= ringCount && rings[nextRing] == i) {
      ++nextRing;
      continue;
    }
    OMXLineWUX(device, static_cast<int>(screen[i - 1].x), static_cast<int>(screen[i - 1].y),
               static_cast<int>(screen[i].x), static_cast<int>(screen[i].y));
  }
}

void Selection::HighlightFrame(TYRNRasterView* view, VDS_t* device, int id) {
  GDBVertex min{};
  GDBVertex max{};
  GetShapeExtents(id, &min, &max);
  // The box is still inside out, so no extents were found and there is no frame to draw.
  if (min.x > max.x) return;
  const GDBVertex corners[4] = {{min.x, min.y, 0}, {max.x, min.y, 0}, {max.x, max.y, 0}, {min.x, max.y, 0}};
  int x[4];
  int y[4];
  for (int i = 0; i < 4; ++i) {
    double sx = 0, sy = 0;
    // The four corners are transformed one by one, so the frame turns with a pending rotation
    // instead of staying upright.
    LayerToScreen(view, corners[i] * totalTransform, &sx, &sy);
    x[i] = static_cast<int>(sx + 0.5);
    y[i] = static_cast<int>(sy + 0.5);
  }
  // The remainder leads the last side back to corner 0 and closes the frame.
  for (int i = 0; i < 4; ++i) OMXLineWUX(device, x[i], y[i], x[(i + 1) % 4], y[(i + 1) % 4]);
}
