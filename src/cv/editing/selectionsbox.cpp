// The selections box's counting and bounds, its conversions between paper and device, the drawing of its
// outline and centre, its hit tests, and the move, mirror, rotation and deletion of the selection.
#include "cv/editing/selectionsbox.h"

#include <strings.h>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/mat3d.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/vds.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"

namespace {

// The one kind of the box's undo steps: the selection a transform touched.
constexpr int kSelectionDeltaKind = 2;
// Flat boxes are hard to hit exactly: they get a few pixels either way.
constexpr double kFlatTolerance = 3.0;

// Owns the list fetched from the map for as long as the scope lasts. A null map or list counts as
// 0 layers, so loops over it simply do nothing. Indexing needs a position below Count() and gives
// null for an entry of another class, which SelectionOf accepts.
struct LayerList {
  std::unique_ptr<XOMArray> layers;
  explicit LayerList(TYRNMap* map) : layers(map ? map->GetVectorLayers() : nullptr) {}
  int Count() const { return layers ? layers->GetCount() : 0; }
  TYRNMapVectorLayer* operator[](int i) const { return dynamic_cast<TYRNMapVectorLayer*>((*layers)[i]); }
};

// The layer's selection when it holds any shape.
Selection* SelectionOf(TYRNMapVectorLayer* layer) {
  Selection* selection = layer ? layer->GetSelection() : nullptr;
  return selection && selection->GetCount() > 0 ? selection : nullptr;
}

// Compares just the first five letters and ignores case, so a longer name that starts with them
// matches too. A layer without a projection is not a pixel layer.
bool IsPixelLayer(TYRNMapVectorLayer* layer) {
  const ProjInfo_t* projection = layer->GetProjection();
  return projection && strncasecmp(projection->geosys, "PIXEL", 5) == 0;
}

// The layer-unit box of a selection as paper corners, lower and upper.
bool SelectionPaperBox(TYRNMapVectorLayer* layer, Selection* selection, GDBVertex* lower, GDBVertex* upper) {
  TYRNMapArea* area = layer->GetArea();
  const BoundingBox& box = selection->GetBoundingBox();
  if (!area || box.IsEmpty()) return false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Two opposite corners are enough, but the conversion may turn an axis round, so the results are
  // sorted afterwards. Layer y values 10 and 20 that land on paper at 90 and 80 still give a lower
  // y of 80 and an upper y of 90.
  area->LayerGeorefToPaper(layer, box.GetCorner(0).x, box.GetCorner(0).y, &x0, &y0);
  area->LayerGeorefToPaper(layer, box.GetCorner(2).x, box.GetCorner(2).y, &x1, &y1);
  *lower = {std::fmin(x0, x1), std::fmin(y0, y1), 0};
  *upper = {std::fmax(x0, x1), std::fmax(y0, y1), 0};
  return true;
}

// Draws in exclusive-or black one pixel wide while it lives.
struct XorPen {
  VDS_t* device;
  explicit XorPen(VDS_t* d) : device(d) {
    OMXSetRgbColor(device, 0, 0, 0);
    OMXSetMixMode(device, 0);
    OMXSetWidth(device, 1);
  }
  // Sets mix mode 1 whatever was set before the pen; colour and width stay as the constructor left
  // them.
  ~XorPen() { OMXSetMixMode(device, 1); }
  XorPen(const XorPen&) = delete;
  XorPen& operator=(const XorPen&) = delete;
};

int Round(double v) { return static_cast<int>(v + 0.5); }

// Every view's box of the current project takes the layer's new selection.
void UpdateBoxesOfLayer(TYRNMapVectorLayer* layer) {
  TYRNProject* project = layer ? TYRNGetCurrentProject() : nullptr;
  if (!project) return;
  // The bag belongs to this function and is freed at its end. A view that has no box of this class
  // gives null below and is passed over.
  std::unique_ptr<XOMBag> views(project->GetWUXViews());
  XOMIter walk;
  for (XOMObject* item = views->Start(walk); item; item = views->Next(walk))
    if (SelectionsBoundingBox* box = GetSelectionsBoundingBox(dynamic_cast<TYRNWUXView*>(item)))
      box->UpdateLayer(layer->GetLayerId());
}

}  // namespace

SelectionsBoundingBox* GetSelectionsBoundingBox(TYRNWUXView* view) {
  return view ? dynamic_cast<SelectionsBoundingBox*>(view->GetSelectionBox()) : nullptr;
}

SelectionsBoundingBox::SelectionsBoundingBox(TYRNWUXView* owner)
    : DeltaStepOwner<TYRNUndo>(nullptr, "SelectionsBoundingBox"), view(owner) {
  // A static initialiser runs once, for the first box built, so the class and the selection hook
  // are registered a single time however many views make a box.
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "SelectionsBoundingBox", "TYRNUndo", nullptr);
    TYRNSetSelectionChangedHook(UpdateBoxesOfLayer);
    return 1;
  }();
  (void)registered;
  EnableUndo(1);
}

SelectionsBoundingBox::~SelectionsBoundingBox() {
  CleanupUndoStack();
  view = nullptr;
  spare = nullptr;
  BoundingBox::Reset();
}

TYRNMap* SelectionsBoundingBox::Map() const { return view ? view->GetTYRNMap() : nullptr; }

// The visitor is a plain function pointer, so the lambdas passed in cannot capture anything and
// hand their results back through data. Layers without a selected shape are not visited.
void SelectionsBoundingBox::ForEachSelectedLayer(void (*visit)(TYRNMapVectorLayer*, Selection*, void*),
                                                 void* data) const {
  LayerList list(Map());
  for (int i = 0; i < list.Count(); ++i)
    if (Selection* selection = SelectionOf(list[i])) visit(list[i], selection, data);
}

// ---- what is selected ----

int SelectionsBoundingBox::CountSelected() const {
  int count = 0;
  ForEachSelectedLayer([](TYRNMapVectorLayer*, Selection* s, void* n) { *static_cast<int*>(n) += s->GetCount(); },
                       &count);
  return count;
}

int SelectionsBoundingBox::IsAnythingSelected() const { return CountSelected() > 0; }

int SelectionsBoundingBox::CountLayersWithSelection() const {
  int count = 0;
  ForEachSelectedLayer([](TYRNMapVectorLayer*, Selection*, void* n) { ++*static_cast<int*>(n); }, &count);
  return count;
}

// Starts from yes, and one failing layer turns the answer to 0, so an empty selection counts as
// editable. Layer type 3 always fails, type 1 passes only with an editable data layer, and a layer
// without a GDB layer is treated as type 0, which leaves just the writable test.
int SelectionsBoundingBox::AllSelectionEditable() const {
  int editable = 1;
  ForEachSelectedLayer(
      [](TYRNMapVectorLayer* layer, Selection*, void* answer) {
        GDBLayer_t* gdb = layer->GetGDBLayer();
        const unsigned type = gdb ? GDBGetLayerType(gdb, 0) : 0;
        TYRNVectorLayer* data = layer->GetDataLayer();
        if (!layer->IsWritable() || type == 3 || (type == 1 && (!data || !data->IsEditable())))
          *static_cast<int*>(answer) = 0;
      },
      &editable);
  return editable;
}

// ---- the box ----

int SelectionsBoundingBox::ComputeSelectionPaperBounds(GDBVertex* lower, GDBVertex* upper) const {
  BoundingBox box;
  // Units can differ from layer to layer, so each box is turned into paper units before it joins
  // the union. Layers that have no area or an empty box add nothing.
  ForEachSelectedLayer(
      [](TYRNMapVectorLayer* layer, Selection* selection, void* data) {
        GDBVertex a{}, b{};
        if (SelectionPaperBox(layer, selection, &a, &b)) static_cast<BoundingBox*>(data)->Extend(a, b);
      },
      &box);
  // The out arguments are left untouched when nothing contributed; callers have to look at the
  // answer first.
  if (box.IsEmpty()) return 0;
  box.GetCorners(lower, upper);
  return 1;
}

void SelectionsBoundingBox::Recompute() {
  GDBVertex lower{}, upper{};
  if (ComputeSelectionPaperBounds(&lower, &upper))
    BoundingBox::Set(lower.x, lower.y, upper.x, upper.y);
  else
    BoundingBox::Reset();
}

int SelectionsBoundingBox::GetDeviceBounds(GDBVertex* topLeft, GDBVertex* bottomRight) const {
  GDBVertex lower{}, upper{};
  if (!ComputeSelectionPaperBounds(&lower, &upper)) return 0;
  *topLeft = *bottomRight = GDBVertex{0, 0, 0};
  // Device y grows downwards while paper y grows upwards, so the top left corner pairs the lower x
  // with the upper y. The bounds come fresh from the selections, not from the box's stored
  // corners.
  PaperToDevice(lower.x, upper.y, &topLeft->x, &topLeft->y);
  PaperToDevice(upper.x, lower.y, &bottomRight->x, &bottomRight->y);
  return 1;
}

int SelectionsBoundingBox::GetShapePaperExtents(int layerId, int shapeId, GDBVertex* lower, GDBVertex* upper) const {
  TYRNMap* map = Map();
  auto* layer = map ? dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(layerId)) : nullptr;
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!gdb || !area) return 0;
  GDBVertex min{}, max{};
  // A minimum beyond the maximum is taken as having no extents, like a failed lookup.
  if (!GDBFindShapeExtents(gdb, shapeId, &min, &max, 1) || min.x > max.x) return 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  area->LayerGeorefToPaper(layer, min.x, min.y, &x0, &y0);
  area->LayerGeorefToPaper(layer, max.x, max.y, &x1, &y1);
  *lower = {std::fmin(x0, x1), std::fmin(y0, y1), 0};
  *upper = {std::fmax(x0, x1), std::fmax(y0, y1), 0};
  return 1;
}

// Looks at one layer only and can only grow the box: it is left alone when both corners of that
// layer's selection already lie inside. The remainder of an earlier clamped move is dropped
// because it belongs to a drag of the former selection.
void SelectionsBoundingBox::ExtendByLayerSelection(int layerId) {
  pendingMove[0] = pendingMove[1] = 0;
  TYRNMap* map = Map();
  auto* layer = map ? dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(layerId)) : nullptr;
  Selection* selection = SelectionOf(layer);
  GDBVertex lower{}, upper{};
  if (selection && SelectionPaperBox(layer, selection, &lower, &upper) &&
      (!ContainsPoint(lower.x, lower.y) || !ContainsPoint(upper.x, upper.y)))
    Extend(lower, upper);
  ResetCentre();
}

void SelectionsBoundingBox::RefreshForShape(int layerId, int shapeId) {
  pendingMove[0] = pendingMove[1] = 0;
  GDBVertex lower{}, upper{};
  if (GetShapePaperExtents(layerId, shapeId, &lower, &upper)) {
    // Recomputing walks every layer, so it is skipped when the shape's extents match the box on
    // all four sides within 1e-6. One differing side is enough: a shape from 2 to 5 in a box from
    // 0 to 10 brings a recompute.
    const double edges[4][2] = {
        {lower.x, GetCorner(0).x}, {lower.y, GetCorner(0).y}, {upper.x, GetCorner(2).x}, {upper.y, GetCorner(2).y}};
    for (const auto& edge : edges)
      if (std::fabs(edge[0] - edge[1]) > 1e-6) {
        Recompute();
        break;
      }
  }
  ResetCentre();
}

void SelectionsBoundingBox::UpdateLayer(int /*layerId*/) {
  // A selection may shrink as well as grow, so the box is made afresh
  // from every layer rather than extended by the one that changed.
  const int shown = outlineDrawn;
  // The outline is erased by drawing the same lines again, so this has to come before Recompute
  // changes the corners; otherwise the old lines would stay on the screen. It also clears
  // outlineDrawn, which is why the flag was saved above.
  HideOutline();
  pendingMove[0] = pendingMove[1] = 0;
  Recompute();
  ResetCentre();
  if (shown) ShowOutline();
}

// ---- conversions ----

int SelectionsBoundingBox::PaperToDevice(double px, double py, double* x, double* y) const {
  // Without a view or its layer reference the outputs are not written, so callers set them
  // beforehand.
  if (!view || !view->GetViewLayerRef()) return 0;
  return view->MapToRaster(px, py, x, y);
}

int SelectionsBoundingBox::DeviceToPaper(double x, double y, double* px, double* py) const {
  if (!view || !view->GetViewLayerRef()) return 0;
  return view->RasterToMap(x, y, px, py);
}

// ---- drawing ----

void SelectionsBoundingBox::DrawOutline() {
  VDS_t* device = view ? view->GetScreenDevice() : nullptr;
  const char* name = device && device->devInfo ? device->devInfo->name : nullptr;
  // Only devices named Screen or GDIScreen, in either case of letters, are drawn on. A missing
  // view, device or name ends here as well.
  if (!name || (strcasecmp(name, "Screen") != 0 && strcasecmp(name, "GDIScreen") != 0)) return;
  double x[4] = {0, 0, 0, 0};
  double y[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) PaperToDevice(GetCorner(i).x, GetCorner(i).y, &x[i], &y[i]);
  // A flat box still shows as a line one pixel across.
  if (std::fabs(x[2] - x[0]) < 1e-9) x[2] += 1;
  if (std::fabs(y[2] - y[0]) < 1e-9) y[2] += 1;
  XorPen pen(device);
  for (int i = 0; i < 4; ++i) {
    // The remainder closes the figure: the sides run 0-1, 1-2, 2-3 and 3-0. Drawing corner to
    // corner lets a box turned by RotateSelection show tilted.
    const int j = (i + 1) % 4;
    OMXLineWUX(device, Round(x[i]), Round(y[i]), Round(x[j]), Round(y[j]));
  }
}

void SelectionsBoundingBox::DrawCentre() {
  VDS_t* device = view ? view->GetScreenDevice() : nullptr;
  const char* name = device && device->devInfo ? device->devInfo->name : nullptr;
  if (!name || (strcasecmp(name, "Screen") != 0 && strcasecmp(name, "GDIScreen") != 0)) return;
  double fx = 0, fy = 0;
  PaperToDevice(centre.x, centre.y, &fx, &fy);
  const int x = Round(fx);
  const int y = Round(fy);
  XorPen pen(device);
  OMXEllipseWUX(device, x, y, 20, 20);
  OMXLineWUX(device, x - 15, y, x + 15, y);
  OMXLineWUX(device, x, y - 15, x, y + 15);
}

// A second exclusive-or drawing would wipe the first, so a shown outline is not drawn again. An
// empty box has no corners worth drawing and leaves the flag at 0.
void SelectionsBoundingBox::ShowOutline() {
  if (!outlineEnabled || outlineDrawn || IsEmpty()) return;
  DrawOutline();
  outlineDrawn = 1;
}

// Erases at the corners as they are now, so call it before anything moves them or changes the
// view's scale. It does nothing while the outline is disabled, so hide first and disable
// afterwards.
void SelectionsBoundingBox::HideOutline() {
  if (!outlineEnabled || !outlineDrawn) return;
  DrawOutline();
  outlineDrawn = 0;
}

// No flag records whether the centre is on the screen. Each call flips the mark, and a second call
// erases it only if centre and view are unchanged in between.
void SelectionsBoundingBox::DrawCentreIfSelected() {
  if (outlineEnabled && IsAnythingSelected()) DrawCentre();
}

// ---- centre ----

void SelectionsBoundingBox::SetCentre(double x, double y) { centre = {x, y, 0}; }

void SelectionsBoundingBox::SetCentreFromDevice(double x, double y) {
  double px = 0, py = 0;
  if (DeviceToPaper(x, y, &px, &py)) SetCentre(px, py);
}

// A single selected shape turns about its first vertex. If that shape, its area or its vertices
// can't be had, or if the count is not exactly one, the middle of the box serves instead.
void SelectionsBoundingBox::ResetCentre() {
  if (CountSelected() == 1) {
    LayerList list(Map());
    for (int i = 0; i < list.Count(); ++i) {
      Selection* selection = SelectionOf(list[i]);
      GDBLayer_t* gdb = selection ? list[i]->GetGDBLayer() : nullptr;
      TYRNMapArea* area = gdb ? list[i]->GetArea() : nullptr;
      const GDBShape* shape = area ? GDBGetShapeRef(gdb, selection->GetShapeId(0)) : nullptr;
      if (!shape || shape->nVertices < 1) continue;
      double px = 0, py = 0;
      area->LayerGeorefToPaper(list[i], shape->pasVertices[0].x, shape->pasVertices[0].y, &px, &py);
      SetCentre(px, py);
      return;
    }
  }
  // The middle of a diagonal is also the middle of a box that was turned or mirrored. A box from
  // (0, 0) to (10, 4) gives (5, 2).
  SetCentre((GetCorner(1).x + GetCorner(3).x) / 2, (GetCorner(1).y + GetCorner(3).y) / 2);
}

// ---- hit tests ----

int SelectionsBoundingBox::IsNearBox(double x, double y) const {
  if (IsEmpty()) return 0;
  double x0 = 0, y0 = 0, x2 = 0, y2 = 0;
  if (!PaperToDevice(GetCorner(0).x, GetCorner(0).y, &x0, &y0) ||
      !PaperToDevice(GetCorner(2).x, GetCorner(2).y, &x2, &y2))
    return 0;
  // Flatness is judged in paper units, so it does not depend on the zoom. A horizontal selection
  // at device y 50 is hit from 47 to 53, while a box with some width and height gets only enough
  // slack for rounding.
  const int flat =
      std::fabs(GetCorner(0).x - GetCorner(2).x) < 1e-9 || std::fabs(GetCorner(0).y - GetCorner(2).y) < 1e-9;
  const double t = flat ? kFlatTolerance : 1e-6;
  // Corner 2 is the upper one on paper and so has the smaller device y, hence y2 is the lower
  // limit and y0 the upper one.
  return x0 - t <= x && x <= x2 + t && y2 - t <= y && y <= y0 + t;
}

// The box test comes first because it is cheap and spares the shape tests for distant points. The
// box must therefore be up to date, or a selected shape outside it is missed.
int SelectionsBoundingBox::HitSelection(double x, double y) {
  if (!IsNearBox(x, y)) return 0;
  LayerList list(Map());
  for (int i = 0; i < list.Count(); ++i)
    if (Selection* selection = SelectionOf(list[i]))
      if (selection->HitTest(view, x, y)) return 1;
  return 0;
}

// ---- transforms ----

int SelectionsBoundingBox::RefuseUnlessEditable(const char* operation) {
  if (AllSelectionEditable()) return 0;
  // The previews of all layers are dropped too, so a refused operation doesn't leave earlier steps
  // of a drag pending. Note the sense of the answer: 1 means refused, and callers then return 0.
  ResetTransforms();
  ::Debug("%s() - Not all selection is editable.\n", operation);
  return 1;
}

void SelectionsBoundingBox::MapCorners(const Mat3D& matrix) {
  for (int i = 0; i < 4; ++i) {
    // The corners are mapped one by one and not sorted again, so after a turn or a flip corner 0
    // need not be the lower left until Recompute sets the box afresh.
    const GDBVertex moved = GDBVertex{GetCorner(i).x, GetCorner(i).y, 0} * matrix;
    SetCorner(i, moved.x, moved.y);
  }
}

int SelectionsBoundingBox::ClampMove(double* dx, double* dy, int reject) {
  // Starts with unlimited room, so a move stays uncut if there is no view layer or no selection to
  // narrow it.
  double low[2] = {-DBL_MAX, -DBL_MAX};
  double high[2] = {DBL_MAX, DBL_MAX};
  if (view && view->GetViewLayerRef()) {
    LayerList list(Map());
    for (int i = 0; i < list.Count(); ++i) {
      Selection* selection = SelectionOf(list[i]);
      if (!selection) continue;
      double l[3], h[3];
      selection->GetMoveLimits(l, h);
      for (int a = 0; a < 2; ++a) {
        // The ranges of all selections are intersected, so every layer moves by the same amount
        // and the tightest one decides. Ranges -5 to 8 and -3 to 20 leave -3 to 8.
        low[a] = std::fmax(low[a], l[a]);
        high[a] = std::fmin(high[a], h[a]);
      }
    }
  }
  double* move[2] = {dx, dy};
  int cut = 0;
  for (int a = 0; a < 2; ++a) {
    const double room = *move[a] > 0 ? high[a] : low[a];
    if ((*move[a] > 0 && *move[a] > room) || (*move[a] < 0 && *move[a] < room)) {
      cut = 1;
      if (reject) {
        *move[a] = 0;
      } else {
        // The part cut off is kept for the next MoveSelection. With room for 8, a drag of 10 moves
        // 8 and keeps 2; dragging back by 5 then moves -5 + 2 = -3, so the selection ends at 5,
        // again level with the pointer. With reject set, the axis is stopped and nothing is kept.
        pendingMove[a] = *move[a] - room;
        *move[a] = room;
      }
    }
  }
  return cut ? 2 : 1;
}

// Previews one step of a drag: the selections and the box move here, and ApplyTransformation later
// writes the result. From and to are the ends of this step alone, since the moves add up.
int SelectionsBoundingBox::MoveSelection(const GDBVertex& from, const GDBVertex& to, int reject) {
  if (RefuseUnlessEditable("MoveSelection")) return 0;
  double fx = 0, fy = 0, tx = 0, ty = 0;
  DeviceToPaper(from.x, from.y, &fx, &fy);
  DeviceToPaper(to.x, to.y, &tx, &ty);
  double dx = tx - fx + pendingMove[0];
  double dy = ty - fy + pendingMove[1];
  // Cleared after it went into dx and dy and before ClampMove, which may store a new remainder.
  // Clearing it later would lose that remainder.
  pendingMove[0] = pendingMove[1] = 0;
  const int answer = ClampMove(&dx, &dy, reject);
  if (answer) {
    LayerList list(Map());
    for (int i = 0; i < list.Count(); ++i)
      if (Selection* selection = SelectionOf(list[i])) selection->Move(dx, dy);
    // Shifts the stored corners by the clamped amount so that the box follows the preview without
    // a recompute. An outline on the screen must be hidden before the move, since hiding draws at
    // the current corners.
    for (int i = 0; i < 4; ++i) SetCorner(i, GetCorner(i).x + dx, GetCorner(i).y + dy);
  }
  DebugOver(2, "MoveSelection() - (%g, %g) (%g, %g) (%g, %g) (%g, %g)\n", GetCorner(0).x, GetCorner(0).y,
            GetCorner(1).x, GetCorner(1).y, GetCorner(2).x, GetCorner(2).y, GetCorner(3).x, GetCorner(3).y);
  return answer;
}

// Unlike a move or a rotation, a mirror is not left as a preview: it is applied at the end of the
// same call. The undo step is opened first so that the applied change falls into it.
int SelectionsBoundingBox::MirrorSelection(const GDBVertex& point, int useGivenPoint, int axis) {
  if (RefuseUnlessEditable("MirrorSelection")) return 0;
  if (TYRNUndoManager* manager = TYRNUndoManager::Get()) manager->StartNewUndoStep("@MirrorSelection:Mirror Selection");
  double cx = (GetCorner(0).x + GetCorner(2).x) / 2;
  double cy = (GetCorner(0).y + GetCorner(2).y) / 2;
  // The given point is in device units and replaces the box's middle. Without a view layer to
  // convert by, the middle set above stays in use.
  if (useGivenPoint) DeviceToPaper(point.x, point.y, &cx, &cy);
  LayerList list(Map());
  for (int i = 0; i < list.Count(); ++i)
    if (Selection* selection = SelectionOf(list[i])) {
      if (axis)
        selection->FlipVertical(cx, cy);
      else
        selection->FlipHorizontal(cx, cy);
    }
  Mat3D scaling(1, 0);
  // A set axis reverses y and a zero one reverses x, in line with the flips above. With axis 0 and
  // cx 10, a corner at x 12 goes to 8.
  scaling.SetScaling(axis ? 1 : -1, axis ? -1 : 1, 1, cx, cy, 0);
  MapCorners(scaling);
  // The default record carries no matrix, so each selection is written with the flip it was just
  // given. It also has apply set, so a result outside the area is refused with 0.
  return ApplyTransformation(SelectionTransform{});
}

int SelectionsBoundingBox::RotateSelection(double angle) {
  if (RefuseUnlessEditable("RotateSelection")) return 0;
  // Stays set over the steps of a drag until ApplyTransformation completes or ResetTransforms
  // clears it.
  rotating = 1;
  LayerList list(Map());
  for (int i = 0; i < list.Count(); ++i)
    if (Selection* selection = SelectionOf(list[i])) {
      // Pixel systems count y downwards: the same turn on paper is the
      // opposite one in their units.
      const double turn = IsPixelLayer(list[i]) ? -angle : angle;
      selection->Rotate(centre.x, centre.y, turn, turn);
    }
  Mat3D rotation(1, 0);
  // The corners are in paper units, so they take the angle as given, without the change of sign
  // made for pixel layers.
  rotation.SetRotation(angle, centre, 0, 0, 1);
  MapCorners(rotation);
  return 1;
}

int SelectionsBoundingBox::RotateByDrag(const GDBVertex& start, const GDBVertex& current) {
  double cx = 0, cy = 0;
  PaperToDevice(centre.x, centre.y, &cx, &cy);
  // The angle, in radians, lies between two directions seen from the centre in device units. Start
  // at (100, 0) and current at (0, 100) from the centre give pi/2. Where the directions pass the
  // jump at pi the difference is off by a full turn, which is the same rotation. Steps add up on
  // the corners, so start must be the previous position, not the first press.
  const double angle = std::atan2(current.y - cy, current.x - cx) - std::atan2(start.y - cy, start.x - cx);
  return RotateSelection(angle);
}

int SelectionsBoundingBox::ApplyTransformation(const SelectionTransform& record) {
  if (RefuseUnlessEditable("ApplyTransformation")) return 0;
  LayerList list(Map());
  // All selections are checked before the first is written, so one that would leave its area keeps
  // every layer unchanged. With apply at 0 neither this check nor the final recompute takes place.
  if (record.apply) {
    for (int i = 0; i < list.Count(); ++i) {
      Selection* selection = SelectionOf(list[i]);
      if (selection && !selection->IsTransformInsideArea()) {
        HideOutline();
        Recompute();
        return 0;
      }
    }
  }
  const Mat3D* matrix = record.matrix;
  // The undo entry holds a single matrix: the given one or, failing that, that of the first layer
  // with a selection. The writing below still passes record.matrix, null or not.
  for (int i = 0; i < list.Count() && !matrix; ++i)
    if (Selection* selection = SelectionOf(list[i])) matrix = &selection->GetTotalTransform();
  UndoMark();
  const double anchor[3] = {centre.x, centre.y, centre.z};
  auto* entry = new DeltaShapeLists(matrix, record.mode, anchor, record.parameter);
  std::set<GDBLayer_t*> handled;
  for (int i = 0; i < list.Count(); ++i) {
    Selection* selection = SelectionOf(list[i]);
    if (!selection) continue;
    // Two map layers can show the same GDB layer. Its shapes must be changed once only, so a later
    // map layer just drops its preview and is not recorded.
    if (!handled.insert(list[i]->GetGDBLayer()).second) {
      selection->ResetTransform();
      continue;
    }
    entry->AddIdList(selection->GetShapeIds(), selection->GetCount(), list[i]->GetLayerId());
    selection->ApplyTransformation(record.matrix, record.mode, record.parameter);
    // A flip leaves the previewed bounds inside out; the written shapes
    // say where the selection now is.
    selection->RecomputeBounds();
  }
  // Appended once complete, so that the account takes the ids in its size.
  AppendDelta(kSelectionDeltaKind, entry);
  if (record.apply) Recompute();
  // Cleared without erasing, so that the next ShowOutline draws at the new corners instead of
  // taking the outline as already there.
  outlineDrawn = 0;
  pendingMove[0] = pendingMove[1] = 0;
  rotating = 0;
  return 1;
}

// Abandons a preview. It goes through GetSelection rather than SelectionOf, so a selection that
// has become empty is reset as well.
void SelectionsBoundingBox::ResetTransforms() {
  LayerList list(Map());
  for (int i = 0; i < list.Count(); ++i)
    if (Selection* selection = list[i] ? list[i]->GetSelection() : nullptr) {
      // A previewed move carried the selection's bounds along with it.
      selection->ResetTransform();
      selection->RecomputeBounds();
    }
  pendingMove[0] = pendingMove[1] = 0;
  rotating = 0;
  HideOutline();
  Recompute();
}

void SelectionsBoundingBox::DeleteAllSelection(const char* label) {
  if (!view) return;
  if (!AllSelectionEditable()) {
    ResetTransforms();
    ::Debug("DeleteAllSelection() - Not all selection is editable.\n");
    return;
  }
  pendingMove[0] = pendingMove[1] = 0;
  if (TYRNUndoManager* manager = TYRNUndoManager::Get()) manager->StartNewUndoStep(label);
  LayerList list(Map());
  for (int i = 0; i < list.Count(); ++i) {
    TYRNMapVectorLayer* layer = list[i];
    if (!layer) continue;
    // Comes before the tests below, so every vector layer gets its mark, even one from which
    // nothing is deleted.
    layer->UndoMark();
    Selection* selection = SelectionOf(layer);
    GDBLayer_t* gdb = layer->GetGDBLayer();
    if (!selection || !layer->IsWritable() || !gdb) continue;
    // The ids are copied because the selection is emptied on the next line, before the loop that
    // needs them. Emptying it first means that no deleted shape is still selected.
    const std::vector<int> ids(selection->GetShapeIds(), selection->GetShapeIds() + selection->GetCount());
    GDBSetLayerSelection(gdb, nullptr, 0);
    for (int id : ids) layer->DeleteShape(id);
  }
  Recompute();
}

// ---- undo ----

void SelectionsBoundingBox::ReplayDelta(int kind, const Delta& delta) {
  const auto* lists = dynamic_cast<const DeltaShapeLists*>(&delta);
  if (kind != kSelectionDeltaKind || !lists) return;
  // Entries recorded with mode 0 leave the rotation centre where it is.
  if (lists->GetMode()) centre = {lists->GetAnchor()[0], lists->GetAnchor()[1], lists->GetAnchor()[2]};
  // The entry for the redo side holds the selection as it is now.
  auto* again = new DeltaShapeLists(lists->GetMatrix(), lists->GetMode(), lists->GetAnchor(), lists->GetParameter());
  LayerList list(Map());
  for (int i = 0; i < list.Count(); ++i) {
    Selection* selection = list[i] ? list[i]->GetSelection() : nullptr;
    // A negative count means the entry says nothing of this layer, whose selection is then left
    // alone. A count of 0 is a recorded empty selection and is restored as such, which is why
    // empty selections are not skipped here.
    const int count = lists->FindIdCount(list[i] ? list[i]->GetLayerId() : -1);
    if (!selection || count < 0) continue;
    // Must come before SetShapes, which replaces the very ids being recorded.
    again->AddIdList(selection->GetShapeIds(), selection->GetCount(), list[i]->GetLayerId());
    selection->SetShapes(lists->FindIdList(list[i]->GetLayerId()), count);
  }
  AppendDelta(kSelectionDeltaKind, again);
  Recompute();
}
