// The editing tools of the vector tool window: add vertex, join, join
// polygon, split, split polygon, extend, merge and break. They handle the
// mouse, the feedback, the undo steps and the messages; the geometry is
// the entity editors' and the map layer's.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/low/imperror.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/clickfinder.h"
#include "cv/editing/digitizepolyline.h"
#include "cv/editing/digitizeshapes.h"
#include "cv/editing/entityeditor.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedvectortools.h"
#include "cv/editing/pointconstraint.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"

namespace {

constexpr double kMarkerRadius = 0.7;
// A split line's point this close to the boundary point (view units, in
// x and in y) is the boundary point.
constexpr double kBoundaryMerge = 5.0;
// Shown by the join, extend and merge tools when a pick hits no end; after it they stay in the
// same phase, so the next press or release tries again.
constexpr const char* kSelectExtremity = "@SELECT_EXTREMITY: You must select an extremity.";

// Answers the unknown type for a null layer or one without a data layer, so callers can compare
// the result without checking the layer first.
unsigned LayerType(TYRNMapVectorLayer* layer) {
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  return data ? GDBGetLayerType(data, 0) : static_cast<unsigned>(GDB_LTYPE_UNKNOWN);
}

// Accepts the four odd values up to 7, those with the lowest bit set: 5 is a shift state, 4 is
// not. Larger values such as 9 are refused as well.
int IsShiftState(int modifiers) { return modifiers == 1 || modifiers == 3 || modifiers == 5 || modifiers == 7; }

// The digitizer's vertices (view positions) in the layer's units.
std::vector<GDBVertex> LayerPoints(DigitizePolyline* line, TYRNMapVectorLayer* layer) {
  int count = 0;
  // GetVertices hands over a C buffer that the caller must release, hence the free deleter. A null
  // line skips the call and leaves the result empty.
  std::unique_ptr<GDBVertex, decltype(&std::free)> view(line ? line->GetVertices(&count) : nullptr, &std::free);
  std::vector<GDBVertex> out;
  for (int i = 0; view && i < count; ++i) {
    GDBVertex v{};
    // A position that does not convert is left out, so the result can hold fewer points than the
    // digitizer. Callers must go by its size, not by the vertex count.
    if (EntityEditor::ViewToLayer(layer, view.get()[i].x, view.get()[i].y, &v)) out.push_back(v);
  }
  return out;
}

// The first shape under the pointer on one layer, within the snap
// tolerance; -1 when none.
int ShapeUnder(TYRNMap* map, TYRNMapVectorLayer* layer, double x, double y) {
  // The snap tolerance is in view units while the finder wants a paper distance, so two view
  // points that far apart are converted and measured. If (0,0) lands on paper at (10,20) and (2,0)
  // at (10.5,20), the tolerance is 0.5. The hypotenuse keeps this right when the view's x axis
  // does not run along the paper's.
  TKVApp* app = GetTKVApp();
  const double pixels = app ? app->GetSnapTolerance() : 2.0;
  double px = 0, py = 0, ax = 0, ay = 0, bx = 0, by = 0;
  if (!map || !layer || !EntityEditor::ViewToPaper(x, y, &px, &py)) return -1;
  EntityEditor::ViewToPaper(0, 0, &ax, &ay);
  EntityEditor::ViewToPaper(pixels, 0, &bx, &by);
  std::unique_ptr<TYRNClickFinder> finder(TYRNClickFinder::CreateForLayer(map, layer, std::hypot(bx - ax, by - ay)));
  int layerId = -1;
  return finder ? finder->FindFirst(px, py, &layerId) : -1;
}

// Takes the address of the caller's pointer so that it can be nulled. Leaving a mode and the
// destructor may both come here, and the second call then finds nothing to delete.
void DestroyLine(DigitizePolyline** line) {
  if (*line) (*line)->Reset();
  delete *line;
  *line = nullptr;
}

// A null line is skipped, since most figures exist just while their tool is active and a refresh
// can come at another time.
void RefreshLine(DigitizePolyline* line, XOMRect* rect, double sx, double sy, int completed) {
  if (!line) return;
  if (completed)
    line->CompletedRefresh(rect, sx, sy);
  else
    line->ImpendingRefresh(rect, sx, sy);
}

// Two digitized figures and the markers erase (or redraw) themselves around
// a view refresh.
void RefreshFeedback(DigitizePolyline* a, DigitizePolyline* b, PEDSnapMarkers* markers, XOMRect* rect, double sx,
                     double sy, int completed) {
  RefreshLine(a, rect, sx, sy, completed);
  RefreshLine(b, rect, sx, sy, completed);
  if (completed)
    markers->CompletedRefresh(rect, sx, sy);
  else
    markers->ImpendingRefresh(rect, sx, sy);
}

// The pointer snapped to the nearest vertex of the active map, else the
// pointer itself.
void SnapToMapVertex(PEDMode* mode, TKVMouseButtonEvent* event, PEDSnapMarkers* markers, double* x, double* y) {
  *x = event->RasterX;
  *y = event->RasterY;
  // The snap writes into x and y itself, so after a miss the pointer position is stored again
  // rather than trusting what the attempt left there.
  if (mode->SnapInActiveMapAt(event, x, y, markers->Circle(), markers->Square())) return;
  *x = event->RasterX;
  *y = event->RasterY;
}

}  // namespace

// ------------------------------------------------------------ PEDSnapMarkers

void PEDSnapMarkers::Create() {
  // Creates just what is missing, so entering a mode twice neither leaks markers nor replaces
  // those in use. Every Create needs a later Destroy, which the modes call on leaving.
  if (!circle) circle = new DigitizeCircle(1, 0, kMarkerRadius, nullptr);
  if (!square) square = new DigitizeSquare(1, 0, nullptr);
}

void PEDSnapMarkers::Destroy() {
  delete circle;
  delete square;
  circle = nullptr;
  square = nullptr;
}

void PEDSnapMarkers::Hide() {
  // The accessors give both markers as the common base type, which lets one list hold the circle
  // and the square.
  for (DigitizePolyline* marker : {Circle(), Square()})
    if (marker && marker->GetVertexCount() > 0) {
      // Drawing comes before Reset because it needs the vertices: drawing the marker again where
      // it stands takes it off the view, and after Reset there would be nothing left to draw. A
      // marker without vertices is not on the view and is skipped.
      marker->DrawPolyline();
      marker->Reset();
    }
}

DigitizePolyline* PEDSnapMarkers::Circle() const { return circle; }
DigitizePolyline* PEDSnapMarkers::Square() const { return square; }

void PEDSnapMarkers::ImpendingRefresh(XOMRect* rect, double sx, double sy) {
  RefreshLine(Circle(), rect, sx, sy, 0);
  RefreshLine(Square(), rect, sx, sy, 0);
}

void PEDSnapMarkers::CompletedRefresh(XOMRect* rect, double sx, double sy) {
  RefreshLine(Circle(), rect, sx, sy, 1);
  RefreshLine(Square(), rect, sx, sy, 1);
}

// ------------------------------------------------------------ PEDAddVertex

PEDAddVertex::PEDAddVertex(TYRNObject* machine, const char* name, PEDVectorToolsMgr* owner)
    : PEDVectorTools(machine, name, owner) {}

PEDAddVertex::~PEDAddVertex() { DropExtension(); }

// Drops the digitized line without writing to the layer. A null extension is also the tool's
// state: it means that clicks add vertices to the selected shape again.
void PEDAddVertex::DropExtension() {
  DestroyLine(&extension);
  DestroyLine(&closingBand);
}

void PEDAddVertex::EnteringMode() {
  EnterTool(kVTAddVertex);
  markers.Create();
  insertX = insertY = 0.0;
}

void PEDAddVertex::LeavingMode() {
  PEDVectorTools::LeavingMode();
  DropExtension();
  markers.Destroy();
}

void PEDAddVertex::ImpendingRefresh(XOMRect* rect) {
  RefreshFeedback(extension, closingBand, &markers, rect, GetScrollX(), GetScrollY(), 0);
  PEDVectorTools::ImpendingRefresh(rect);
}

void PEDAddVertex::CompletedRefresh(XOMRect* rect) {
  RefreshFeedback(extension, closingBand, &markers, rect, GetScrollX(), GetScrollY(), 1);
  PEDVectorTools::CompletedRefresh(rect);
}

void PEDAddVertex::SnapExtensionPoint(TKVMouseButtonEvent* event, double* x, double* y) {
  SnapToMapVertex(this, event, &markers, x, y);
}

// Works in two phases. While an extension runs, its free end follows the pointer and snaps to
// vertices of the whole active map. Otherwise the pointer snaps within the selected shape's layer,
// and the place is kept for the release to use.
int PEDAddVertex::Motion(TKVMouseButtonEvent* event) {
  double x = event->RasterX, y = event->RasterY;
  if (extension && extension->GetVertexCount() >= 1) {
    SnapExtensionPoint(event, &x, &y);
    extension->MoveTo(x, y);
    // The closing band runs from the starting vertex to the pointer. With a single point in the
    // extension it would lie on the extension's own moving segment, so it follows from the second
    // point on.
    if (closingBand && extension->GetVertexCount() >= 2) closingBand->MoveTo(x, y);
    return 0;
  }
  SelectionNode* node = Node();
  int shape = node ? node->GetShapeId() : -1;
  if (!node || !SnapInLayerAt(event, &x, &y, markers.Circle(), markers.Square(), node->GetLayer(), &shape)) {
    x = event->RasterX;
    y = event->RasterY;
  }
  // LeftButtonReleased adds the vertex here and not at its own event position, so the vertex lands
  // where the marker was last shown.
  insertX = x;
  insertY = y;
  return 0;
}

// The extension is created by a release, so the press that picked its starting vertex finds none
// and adds nothing; each later press adds one point.
int PEDAddVertex::LeftButtonPressed(TKVMouseButtonEvent* event) {
  if (extension) {
    double x = 0, y = 0;
    SnapExtensionPoint(event, &x, &y);
    extension->AddViewPoint(x, y);
  }
  if (manager) manager->LocateCursor();
  return 0;
}

int PEDAddVertex::LeftButtonReleased(TKVMouseButtonEvent* event) {
  NodeEditor* editor = manager ? manager->GetNodeEditor() : nullptr;
  TYRNMap* map = PEDVectorToolsMgr::ActiveMap();
  if (extension || !editor || !map) return 0;
  // The continuation pick goes first: a release on such a vertex starts an extension, and just a
  // miss adds a vertex to the shape. Swapping the two would put a new vertex where the user wanted
  // to continue.
  if (editor->PickContinuationVertex(map, event->RasterX, event->RasterY)) {
    StartExtension();
    return 0;
  }
  EntityEditor::StartUndoStep("@AddVertices:Add Vertices", editor->GetLayer());
  editor->AddVertices(insertX, insertY);
  return 0;
}

// Begins the line at the stored position of the picked vertex rather than at the pointer, so the
// new part joins the old without a gap. Layers of topological areas are not extended, and the
// release then has no effect.
void PEDAddVertex::StartExtension() {
  NodeEditor* editor = manager ? manager->GetNodeEditor() : nullptr;
  TYRNMapVectorLayer* layer = editor ? editor->GetLayer() : nullptr;
  if (!layer || !layer->GetArea() || !TYRNGetActiveWUXView()) return;
  const unsigned type = LayerType(layer);
  if (type == GDB_LTYPE_TOPO_AREAS) return;
  if (!extension) extension = new DigitizePolyline(1, 0, -1, nullptr);
  DestroyLine(&closingBand);
  // Whole polygons alone get the second band, which previews the edge back to the start that
  // FinishExtension adds.
  if (type == GDB_LTYPE_WHOLE_POLYGONS) closingBand = new DigitizePolyline(1, 0, 2, nullptr);
  double x = 0, y = 0;
  EntityEditor::LayerToView(layer, editor->GetPickedVertex(), &x, &y);
  extension->AddViewPoint(x, y);
  if (closingBand) closingBand->AddViewPoint(x, y);
}

void PEDAddVertex::FinishExtension() {
  NodeEditor* editor = manager ? manager->GetNodeEditor() : nullptr;
  if (!extension || !editor) return;
  TYRNMapVectorLayer* layer = editor->GetLayer();
  // The points are taken over before DropExtension destroys the line. For a whole polygon
  // digitized as A, B, C the editor receives A, B, C, A, four points. The line is dropped at the
  // end even when nothing could be joined.
  std::vector<GDBVertex> points = LayerPoints(extension, layer);
  const unsigned type = LayerType(layer);
  // An area's extension closes back to where it started.
  if ((type == GDB_LTYPE_TOPO_AREAS || type == GDB_LTYPE_WHOLE_POLYGONS) && !points.empty())
    points.push_back(points.front());
  if (!points.empty() && TYRNGetActiveWUXView() && layer && layer->GetArea())
    editor->JoinEntityToDigPolyline(static_cast<int>(points.size()), points.data());
  DropExtension();
}

int PEDAddVertex::EnterPressed(WUXKeyEvent*) {
  FinishExtension();
  return 0;
}

int PEDAddVertex::LeftDoubleClick(TKVMouseButtonEvent*) {
  FinishExtension();
  return 0;
}

// Answers 0 when there was an extension to drop and 1 when there was none.
int PEDAddVertex::EscapePressed(WUXKeyEvent*) {
  const int had = extension && extension->GetVertexCount() > 0;
  DropExtension();
  return had ? 0 : 1;
}

int PEDAddVertex::DeletePressed(WUXKeyEvent*) {
  if (!extension) return 0;
  extension->RemoveLastPoint();
  // An extension without points must go altogether: as long as the pointer is set, a release
  // neither adds a vertex nor picks a new starting point.
  if (extension->GetVertexCount() == 0) {
    DropExtension();
  } else if (extension->GetVertexCount() == 1 && closingBand && closingBand->GetVertexCount() > 0) {
    // With one point left there is no area to close, so the band is folded onto that point; Motion
    // leaves it there until a second point is added.
    const GDBVertex first = extension->GetCurrentViewPoint();
    closingBand->MoveTo(first.x, first.y);
  }
  return 0;
}

// ------------------------------------------------------------ PEDJoin

PEDJoin::PEDJoin(TYRNObject* machine, const char* name, PEDVectorToolsMgr* owner)
    : PEDVectorTools(machine, name, owner) {}

void PEDJoin::EnteringMode() {
  EnterTool(kVTJoin);
  // The flag tells which end the next release picks, 0 the start and 1 the target. Clearing it
  // here forgets a start picked before the tool was last left.
  firstExtremity = 0;
}

int PEDJoin::LeftButtonReleased(TKVMouseButtonEvent* event) {
  Debug("PEDJoin::LeftButtonReleased()\n");
  TYRNMap* map = PEDVectorToolsMgr::ActiveMap();
  JoinMergeEditor* editor = manager ? manager->GetJoinMergeEditor() : nullptr;
  SelectionNode* node = Node();
  if (!map || !editor || !node) return 0;
  const double x = event->RasterX, y = event->RasterY;
  if (!firstExtremity) {
    // The flag is set just on a hit, so a miss leaves the tool waiting for the start.
    if (editor->PickStartVertex(map, x, y))
      firstExtremity = 1;
    else
      ShowMessage(kSelectExtremity);
    return 0;
  }
  if (!editor->PickTargetVertex(map, x, y)) {
    ShowMessage(kSelectExtremity);
    return 0;
  }
  EntityEditor::StartUndoStep("@PEDJoin:Join Entity", node->GetLayer());
  // Result 1 is the finished join and returns the tool to its first phase. After any other result
  // the flag stays set, so the next release picks another target for the same start.
  switch (editor->JoinEntity()) {
    case 1:
      firstExtremity = 0;
      node->RemoveSelectedNodes();
      break;
    case 3:
      ShowMessage("@PED_SAME_LAYER: You must select an entity in the same layer.");
      break;
    case 4:
      ShowMessage("@PED_SAME_REPCODE: You must select an entity with the same repcode.");
      break;
    case 5:
      ShowMessage("@PED_NOT_SAME_EXTREMITY: You cannot select the same extremity.");
      break;
    default:
      break;
  }
  manager->LocateCursor();
  return 0;
}

PEDJoinPolygon::PEDJoinPolygon(TYRNObject* machine, const char* name, PEDVectorToolsMgr* owner)
    : PEDJoin(machine, name, owner) {}

// Unlike the base tool, this one needs a single release and no extremities: the selected shape is
// joined with the shape under the pointer. The map comes from the selected shape's layer, not from
// the active map. A release on the selected shape itself or on empty ground starts no undo step.
int PEDJoinPolygon::LeftButtonReleased(TKVMouseButtonEvent* event) {
  SelectionNode* node = Node();
  TYRNMapVectorLayer* layer = node ? node->GetLayer() : nullptr;
  TYRNMap* map = EntityEditor::GetLayerMap(layer);
  if (!layer || !map) return 0;
  const int selected = node->GetShapeId();
  const int found = ShapeUnder(map, layer, event->RasterX, event->RasterY);
  if (selected != -1 && found != -1 && selected != found) {
    EntityEditor::StartUndoStep("@PEDJoinPolygon:Join Polygon", layer);
    layer->JoinShapes(selected, found);
  }
  return 0;
}

// ------------------------------------------------------------ PEDSplit

PEDSplit::PEDSplit(TYRNObject* machine, const char* name, PEDVectorToolsMgr* owner)
    : PEDVectorTools(machine, name, owner) {}

void PEDSplit::EnteringMode() {
  EnterTool(kVTSplit);
  markers.Create();
  splitX = splitY = 0.0;
}

void PEDSplit::LeavingMode() {
  PEDVectorTools::LeavingMode();
  markers.Destroy();
}

void PEDSplit::ImpendingRefresh(XOMRect* rect) {
  markers.ImpendingRefresh(rect, GetScrollX(), GetScrollY());
  PEDVectorTools::ImpendingRefresh(rect);
}

void PEDSplit::CompletedRefresh(XOMRect* rect) {
  markers.CompletedRefresh(rect, GetScrollX(), GetScrollY());
  PEDVectorTools::CompletedRefresh(rect);
}

// Keeps the snapped place for the release. PEDSplitPolygon calls this as well and uses the same
// place as its boundary point, the start and end of its split line.
int PEDSplit::Motion(TKVMouseButtonEvent* event) {
  SelectionNode* node = Node();
  double x = event->RasterX, y = event->RasterY;
  int shape = node ? node->GetShapeId() : -1;
  if (!node || !SnapInLayerAt(event, &x, &y, markers.Circle(), markers.Square(), node->GetLayer(), &shape)) {
    x = event->RasterX;
    y = event->RasterY;
  }
  splitX = x;
  splitY = y;
  return 0;
}

int PEDSplit::LeftButtonReleased(TKVMouseButtonEvent*) {
  SelectionNode* node = Node();
  TYRNMapVectorLayer* layer = node ? node->GetLayer() : nullptr;
  if (!layer || node->GetShapeId() < 0) return 0;
  EntityEditor::StartUndoStep("@PEDSplit:Split Entity", layer);
  GDBVertex at{};
  // The split uses the place stored by Motion, not the release event, so the shape is cut where
  // the marker showed.
  if (!EntityEditor::ViewToLayer(layer, splitX, splitY, &at)) return 0;
  const int id = node->GetShapeId();
  // The error number is cleared first so that one left by an earlier call is not reported for this
  // split. A result of -1 alone shows no warning; the number must have been set too.
  IMPSetErrno(0);
  const int second = IMPWithoutFatal([&] { return layer->SplitShape(id, &at); });
  // A point off the line is the map layer's error, told as a warning.
  if (second == -1 && IMPErrno()) IMPReportError(IMPErrno(), 2, IMPErrString(), 0);
  return 0;
}

// ------------------------------------------------------------ PEDSplitPolygon

PEDSplitPolygon::PEDSplitPolygon(TYRNObject* machine, const char* name, PEDVectorToolsMgr* owner)
    : PEDSplit(machine, name, owner) {}

PEDSplitPolygon::~PEDSplitPolygon() { DestroyParts(); }

// Frees what this class adds to PEDSplit. It runs on leaving and again from the destructor, which
// works because each pointer is nulled once its object is deleted.
void PEDSplitPolygon::DestroyParts() {
  DestroyLine(&splitLine);
  DestroyLine(&closingBand);
  vertexMarkers.Destroy();
}

void PEDSplitPolygon::EnteringMode() {
  PEDSplit::EnteringMode();
  SelectionNode* node = Node();
  // The constraint is bound to the shape selected at this moment. Leaving the mode destroys the
  // line, so the next entry builds one for the shape selected then; keeping the line would hold
  // new points to the old shape.
  if (!splitLine)
    splitLine = new DigitizePolyline(
        1, 0, -1, node && node->GetLayer() ? MakeInsideShapeConstraint(node->GetLayer(), node->GetShapeId()) : nullptr);
  vertexMarkers.Create();
  if (!closingBand) closingBand = new DigitizePolyline(1, 0, 2, nullptr);
}

void PEDSplitPolygon::LeavingMode() {
  PEDSplit::LeavingMode();
  DestroyParts();
}

void PEDSplitPolygon::ImpendingRefresh(XOMRect* rect) {
  RefreshFeedback(splitLine, closingBand, &vertexMarkers, rect, GetScrollX(), GetScrollY(), 0);
  PEDSplit::ImpendingRefresh(rect);
}

void PEDSplitPolygon::CompletedRefresh(XOMRect* rect) {
  RefreshFeedback(splitLine, closingBand, &vertexMarkers, rect, GetScrollX(), GetScrollY(), 1);
  PEDSplit::CompletedRefresh(rect);
}

// Snaps with this tool's own markers. The inherited pair shows the boundary point, this one the
// moving end of the split line, and both can be on the view at once.
void PEDSplitPolygon::SnapLinePoint(TKVMouseButtonEvent* event, double* x, double* y) {
  SnapToMapVertex(this, event, &vertexMarkers, x, y);
}

// Order matters: the base Motion first renews the boundary point, then the line's end is snapped,
// the two are merged when close, and the line and band are redrawn from the result. Before the
// line has a first point, the end follows the bare pointer.
int PEDSplitPolygon::Motion(TKVMouseButtonEvent* event) {
  PEDSplit::Motion(event);
  double x = event->RasterX, y = event->RasterY;
  const int snapped = splitLine && splitLine->GetVertexCount() >= 1 &&
                      SnapInActiveMapAt(event, &x, &y, vertexMarkers.Circle(), vertexMarkers.Square());
  if (!snapped) {
    x = event->RasterX;
    y = event->RasterY;
  } else {
    TKVApp* app = GetTKVApp();
    const double tolerance = app ? app->GetPickTolerance() : 1.0;
    // Decides which of two near points gives way. With tolerance 3, a vertex at (100,100) and a
    // boundary point at (103,98) differ by 3 and 2, both under 5, so the line's end moves to
    // (103,98). With tolerance 8 the second branch applies and the boundary point moves to
    // (100,100). The marker of the point that gave way is hidden.
    if (tolerance <= kBoundaryMerge) {
      if (std::fabs(x - splitX) < kBoundaryMerge && std::fabs(y - splitY) < kBoundaryMerge) {
        vertexMarkers.Hide();
        x = splitX;
        y = splitY;
      }
    } else if (std::fabs(x - splitX) < tolerance && std::fabs(y - splitY) < tolerance) {
      markers.Hide();
      splitX = x;
      splitY = y;
    }
  }
  if (!splitLine) return 0;
  // A zero answer means the line did not take the point, as its inside-shape constraint can
  // demand. The end is then put on the boundary point and no band is shown; otherwise the band is
  // rebuilt from the end to the boundary point.
  const int moved = splitLine->MoveTo(x, y);
  if (closingBand) closingBand->Reset();
  if (moved && closingBand && splitLine->GetVertexCount() >= 1) {
    closingBand->AddViewPoint(x, y);
    closingBand->MoveTo(splitX, splitY);
  } else if (!moved) {
    splitLine->MoveTo(splitX, splitY);
  }
  return 0;
}

int PEDSplitPolygon::LeftButtonPressed(TKVMouseButtonEvent* event) {
  // The first point is left to the release, because it must be the boundary point and not the
  // pointer. From then on each press adds a point and the release does nothing.
  if (!splitLine || splitLine->GetVertexCount() < 1) return 0;
  double x = 0, y = 0;
  SnapLinePoint(event, &x, &y);
  splitLine->AddViewPoint(x, y);
  return 0;
}

int PEDSplitPolygon::LeftButtonReleased(TKVMouseButtonEvent* event) {
  if (!splitLine || splitLine->GetVertexCount() > 0) return 0;
  SelectionNode* node = Node();
  TYRNMapVectorLayer* layer = node ? node->GetLayer() : nullptr;
  // Shift with a layer of unknown type cuts at the boundary point in the manner of the base tool,
  // without a split line. A null layer counts as unknown too, and the base tool then returns
  // without a change.
  if (IsShiftState(event->Modifiers) && LayerType(layer) == GDB_LTYPE_UNKNOWN)
    return PEDSplit::LeftButtonReleased(event);
  splitLine->AddViewPoint(splitX, splitY);
  return 0;
}

int PEDSplitPolygon::LeftDoubleClick(TKVMouseButtonEvent*) {
  if (!splitLine) return 0;
  // The double click's own press added a last vertex; on the boundary
  // point it would come twice.
  const int count = splitLine->GetVertexCount();
  int n = 0;
  std::unique_ptr<GDBVertex, decltype(&std::free)> view(count ? splitLine->GetVertices(&n) : nullptr, &std::free);
  // With the last vertex at (200,50) and the boundary point at (202,47), the differences 2 and 3
  // are under 5, so that vertex is replaced by the boundary point. A vertex farther off stays and
  // the boundary point follows it.
  if (view && n > 0 && std::fabs(view.get()[n - 1].x - splitX) < kBoundaryMerge &&
      std::fabs(view.get()[n - 1].y - splitY) < kBoundaryMerge)
    splitLine->RemoveLastPoint();
  splitLine->AddViewPoint(splitX, splitY);
  SplitAlongLine();
  return 0;
}

// Ends the line on the current boundary point. Unlike the double click, no press came before, so
// there is no extra vertex to take away.
int PEDSplitPolygon::EnterPressed(WUXKeyEvent*) {
  if (!splitLine) return 0;
  splitLine->AddViewPoint(splitX, splitY);
  SplitAlongLine();
  return 0;
}

int PEDSplitPolygon::EscapePressed(WUXKeyEvent*) {
  const int had = splitLine && splitLine->GetVertexCount() > 0;
  if (splitLine) splitLine->Reset();
  if (closingBand) closingBand->Reset();
  return had ? 0 : 1;
}

// The band is cleared because its start has gone; the next Motion draws it again. When the last
// point goes, the next release starts a new line at the boundary point.
int PEDSplitPolygon::DeletePressed(WUXKeyEvent*) {
  if (splitLine) splitLine->RemoveLastPoint();
  if (closingBand) closingBand->Reset();
  return 0;
}

void PEDSplitPolygon::SplitAlongLine() {
  SelectionNode* node = Node();
  TYRNMapVectorLayer* layer = node ? node->GetLayer() : nullptr;
  if (!splitLine || !layer) return;
  const std::vector<GDBVertex> points = LayerPoints(splitLine, layer);
  // A split needs two converted points. With fewer no undo step is started, but the line is still
  // cleared below, so the tool is ready for a new one either way.
  if (points.size() > 1) {
    EntityEditor::StartUndoStep("@PEDSplitPolygon:Split Polygon", layer);
    layer->AddShape(node->GetShapeId(), static_cast<int>(points.size()), points.data(), nullptr, 1);
  }
  splitLine->Reset();
  vertexMarkers.Hide();
  if (closingBand) closingBand->Reset();
}

// ------------------------------------------------------------ PEDSnap

PEDSnap::PEDSnap(TYRNObject* machine, const char* name, PEDVectorToolsMgr* owner)
    : PEDVectorTools(machine, name, owner) {}

void PEDSnap::EnteringMode() {
  EnterTool(kVTExtend);
  dragging = 0;
  markers.Create();
}

void PEDSnap::LeavingMode() {
  PEDVectorTools::LeavingMode();
  // Leaving in mid-drag counts as giving up: the extent line is taken off and the selection
  // dropped. With no drag running this does nothing. The event is not used there, hence the null.
  EscapePressed(nullptr);
  markers.Destroy();
}

void PEDSnap::ImpendingRefresh(XOMRect* rect) {
  markers.ImpendingRefresh(rect, GetScrollX(), GetScrollY());
  PEDVectorTools::ImpendingRefresh(rect);
}

void PEDSnap::CompletedRefresh(XOMRect* rect) {
  markers.CompletedRefresh(rect, GetScrollX(), GetScrollY());
  PEDVectorTools::CompletedRefresh(rect);
}

int PEDSnap::LeftButtonPressed(TKVMouseButtonEvent* event) {
  Debug("PEDSnap::LeftButtonPressed()\n");
  TYRNMap* map = PEDVectorToolsMgr::ActiveMap();
  ExtentSnapEditor* editor = manager ? manager->GetExtentSnapEditor() : nullptr;
  // A press that comes while a drag is still running ends that drag instead of starting a second.
  // Without a map or editor and with no drag, the call simply returns 0.
  if (dragging || !map || !editor) return LeftDragReleased(event);
  if (!editor->StartExtend(map, event->RasterX, event->RasterY)) {
    ShowMessage(kSelectExtremity);
    return 0;
  }
  EntityEditor::StartUndoStep("@@Snap", editor->GetLayer());
  dragging = 1;
  double x = event->RasterX, y = event->RasterY;
  editor->StartDrag(&x, &y);
  editor->DrawExtentLine();
  return 0;
}

// The extent line is drawn once at its old place to take it off and once at its new place to show
// it. The end must move between the two calls: moved before the first, the old line would stay on
// the view.
void PEDSnap::DragStep(TKVMouseButtonEvent* event) {
  ExtentSnapEditor* editor = manager ? manager->GetExtentSnapEditor() : nullptr;
  if (!editor) return;
  editor->DrawExtentLine();
  markers.Hide();
  double x = event->RasterX, y = event->RasterY;
  editor->MoveEnd(&x, &y);
  // The crossing line is looked for after MoveEnd, from the position it left in x and y. Markers
  // appear just when a crossing was found.
  if (IsSnapEnabled(event) && editor->SnapToCrossingLine(&x, &y)) {
    TKVApp* app = GetTKVApp();
    ShowSnapMarkers(x, y, 1, 0, app ? app->GetPickTolerance() : 1.0, markers.Circle(), markers.Square());
  }
  editor->DrawExtentLine();
}

int PEDSnap::LeftDrag(TKVMouseButtonEvent* event) {
  Debug("PEDSnap::LeftDrag()\n");
  if (dragging) DragStep(event);
  return 0;
}

int PEDSnap::LeftDragReleased(TKVMouseButtonEvent* event) {
  Debug("PEDExtend::LeftDragReleased()\n");
  ExtentSnapEditor* editor = manager ? manager->GetExtentSnapEditor() : nullptr;
  if (!dragging || !editor) return 0;
  // Cleared before the work, so a later release or Escape does not end the same drag again. The
  // last DragStep brings the end to the release point, with snapping, and leaves the line drawn;
  // the extra draw takes it off before the extent is applied.
  dragging = 0;
  DragStep(event);
  markers.Hide();
  editor->DrawExtentLine();
  editor->ApplyExtent();
  manager->LocateCursor();
  return 0;
}

int PEDSnap::EscapePressed(WUXKeyEvent*) {
  // Without a drag there is no line on the view, and drawing one here would leave it standing.
  // Answers 1 then, 0 when a drag was given up.
  if (!dragging) return 1;
  dragging = 0;
  if (ExtentSnapEditor* editor = manager ? manager->GetExtentSnapEditor() : nullptr) editor->DrawExtentLine();
  if (SelectionNode* node = Node()) node->RemoveSelectedNodes();
  return 0;
}

// ------------------------------------------------------------ PEDMerge

PEDMerge::PEDMerge(TYRNObject* machine, const char* name, PEDVectorToolsMgr* owner)
    : PEDVectorTools(machine, name, owner) {}

void PEDMerge::EnteringMode() {
  EnterTool(kVTMerge);
  started = 0;
  status = 0;
}

// Clears what a pending choice left on the view: the candidates are unselected and the layer's
// selection is highlighted again.
void PEDMerge::Finish() {
  JoinMergeEditor* editor = manager ? manager->GetJoinMergeEditor() : nullptr;
  SelectionNode* node = Node();
  Selection* selection = node && node->GetLayer() ? node->GetLayer()->GetSelection() : nullptr;
  if (editor) editor->UnselectCandidates();
  if (selection) selection->SetHighlight(1);
}

void PEDMerge::LeavingMode() {
  PEDVectorTools::LeavingMode();
  // A status other than 0 here means the tool is being left while it waits for a choice, so the
  // candidates must be cleared before the status is.
  if (status != 0) Finish();
  // The busy cursor never outlives the tool.
  if (TKVApp* app = GetTKVApp(); app && started) app->SetCursor(0, 0);
  started = 0;
  status = 0;
}

// One merge may take several releases. The first picks the end and starts the undo step; while
// status is 2 the merge waits, and each further release chooses a candidate and goes on. As
// started stays set in between, the whole merge belongs to one undo step.
int PEDMerge::LeftButtonReleased(TKVMouseButtonEvent* event) {
  Debug("PEDMerge::LeftButtonReleased()\n");
  TYRNMap* map = PEDVectorToolsMgr::ActiveMap();
  SelectionNode* node = Node();
  TYRNMapVectorLayer* layer = node ? node->GetLayer() : nullptr;
  JoinMergeEditor* editor = manager ? manager->GetJoinMergeEditor() : nullptr;
  TKVApp* app = GetTKVApp();
  if (!map || !layer || !layer->GetSelection() || !editor) return 0;
  if (!started) {
    if (status != 0) return 0;
    if (!editor->PickStartVertex(map, event->RasterX, event->RasterY)) {
      ShowMessage(kSelectExtremity);
      return 0;
    }
    // The same release merges from the picked end.
    EntityEditor::StartUndoStep("@@Merge", layer);
    started = 1;
  }
  int chosen = -1;
  if (status == 2) {
    chosen = status = editor->ChooseCandidate(map, event->RasterX, event->RasterY);
    SetMessage("");
  }
  if (app) app->SetCursor(1, 0);
  // On the first release chosen is still -1, so collecting begins at once. A choice of 0 ends the
  // merge without collecting more. Status 1 means go on: answers of 1, 1, 2 make three calls and
  // then ask the user to choose.
  if (chosen != 0) do
      status = editor->CollectCandidates(map);
    while (status == 1);
  if (status == 2 && LayerType(layer) == GDB_LTYPE_TOPO_ARCS) {
    // Arcs of a topology meet at nodes: no choice is asked there.
    status = 0;
    Finish();
  }
  if (status == 2) ShowMessage("@ONE_OF_SELECT_ENTITIES: You must choose one of the selected entities.");
  if (status == 3) ShowMessage("@MERGE_SAME_LAYER: Cannot merge entities within different layers.");
  if (status == 4) ShowMessage("@MERGE_SAME_REPCODE: Cannot merge entities with  different repcodes.");
  // Any end of the merge, completed or refused, comes through here: the state and the cursor are
  // reset and the find tool is installed. Status 2 skips this, so the state lives on until the
  // next release.
  if (status != 1 && status != 2) {
    started = 0;
    SetMessage("");
    node->RemoveSelectedNodes();
    if (app) app->SetCursor(0, 0);
    status = 0;
    char name[160];
    manager->ToolName("PEDFind", name, sizeof name);
    if (FSMPED* machine = GetMachine()) machine->InstallModeByName(name, 1, 1);
  }
  manager->LocateCursor();
  return 0;
}

// ------------------------------------------------------------ PEDBreak

PEDBreak::PEDBreak(TYRNObject* machine, const char* name, PEDVectorToolsMgr* owner)
    : PEDVectorTools(machine, name, owner) {}

void PEDBreak::EnteringMode() { EnterTool(kVTBreak); }

// Takes one release: the selected shape and the one found under the pointer are passed in that
// order. As with joining polygons, the same shape or none leaves the layer and its undo steps
// untouched.
int PEDBreak::LeftButtonReleased(TKVMouseButtonEvent* event) {
  SelectionNode* node = Node();
  TYRNMapVectorLayer* layer = node ? node->GetLayer() : nullptr;
  TYRNMap* map = EntityEditor::GetLayerMap(layer);
  if (!layer || !map) return 0;
  const int selected = node->GetShapeId();
  const int found = ShapeUnder(map, layer, event->RasterX, event->RasterY);
  if (selected != -1 && found != -1 && selected != found) {
    EntityEditor::StartUndoStep("@BreakLinePoly:Break Line/Polygon", layer);
    layer->BreakShapes(selected, found);
  }
  return 0;
}
