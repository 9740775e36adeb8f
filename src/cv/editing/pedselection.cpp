// The selection modes: the rubber-band box and click selection they share, the dragging of the selection by
// the element mode, and the rotation mode's movable centre and rotation steps.
#include "cv/editing/pedselection.h"

#include <cmath>

#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/appevents.h"
#include "cv/editing/digitizeshapes.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/layoutgrid.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "wux/image.h"

namespace {

constexpr int kArrowCursor = 0;
constexpr int kMoveCursor = 4;
// Beyond this many selected shapes the hover test is not worth its cost.
constexpr int kHoverLimit = 5000;
// The drawn rotation centre is a circle of this radius in view pixels.
constexpr double kCentreReach = 10.0;
// A box whose sides are both no longer than this counts as a click.
constexpr double kNoSize = 1e-9;
// The kinds of transformation the selections box applies.
constexpr int kApplyTranslation = 0;
constexpr int kApplyRotation = 1;

GDBVertex Pointer(const TKVMouseButtonEvent* event) { return {event->RasterX, event->RasterY, 0}; }

// Where the layout grid put the pointer; the pointer itself without a grid.
GDBVertex GridPointer(const TKVMouseButtonEvent* event) {
  return event->GridFlag ? GDBVertex{event->GridX, event->GridY, 0} : Pointer(event);
}

GDBVertex PaperToView(TYRNWUXView* view, double px, double py) {
  double x = 0, y = 0;
  view->MapToRaster(px, py, &x, &y);
  return {x, y, 0};
}

}  // namespace

// ------------------------------------------------------------ PEDSelection

PEDSelection::PEDSelection(TYRNObject* parent, const char* name) : PEDMode(parent, name) {
  static const int registered = [] {
    // Registered without a create function: the class serves as the parent of the element and
    // rotation modes.
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDSelection", "PEDMode", nullptr);
    return 1;
  }();
  (void)registered;
}

PEDSelection::~PEDSelection() {
  delete box;
  delete circle;
  delete square;
}

// Looked up at each use, because the active view can change between events. Null is possible, and
// callers have to test for it.
SelectionsBoundingBox* PEDSelection::SelectionBox() { return GetSelectionsBoundingBox(TYRNGetActiveWUXView()); }

void PEDSelection::EnteringMode() {
  SetMessage("");
  // The circle and the square are handed to the snap functions during hovering and dragging. They
  // live from entering to leaving, and an existing one is kept.
  if (!circle) circle = new DigitizeCircle(1, 0, 0.7, nullptr);
  if (!square) square = new DigitizeSquare(1, 0, nullptr);
}

void PEDSelection::LeavingMode() {
  SetMessage("");
  // A box still being pulled is dropped without selecting anything.
  DiscardBox();
  delete circle;
  delete square;
  circle = nullptr;
  square = nullptr;
}

// Starting a box ends a pending move, so that a following drag pulls the box and does not shift
// the selection.
void PEDSelection::StartBox(double x, double y) {
  DiscardBox();
  box = new DigitizeRectangle(1, 1, nullptr);
  box->AddViewPoint(x, y);
  // Kept apart from the digitizer because FinishBox needs the first corner after the box has been
  // deleted.
  boxAnchor = {x, y, 0};
  moving = 0;
}

void PEDSelection::PullBox(double x, double y) {
  if (box) box->MoveTo(x, y);
}

void PEDSelection::DiscardBox() {
  if (box) box->Reset();
  delete box;
  box = nullptr;
}

void PEDSelection::FinishBox(double x, double y, int modifiers) {
  if (!box) return;
  PullBox(x, y);
  // Copied first, then the box is taken down before anything is selected. A press at (10, 10)
  // released at (60, 40) selects inside that rectangle; released at (10, 10) it selects at the
  // point. A difference in one direction is enough to make it a box.
  const GDBVertex first = boxAnchor;
  DiscardBox();
  if (std::fabs(x - first.x) > kNoSize || std::fabs(y - first.y) > kNoSize)
    SelectInBox(first.x, first.y, x, y, modifiers, 0);
  else
    SelectAt(first.x, first.y, modifiers, 0);
}

void PEDSelection::PressSelection(TKVMouseButtonEvent* event) {
  const int m = event->Modifiers;
  // These modifier values start a box even over selected shapes, so the selection can be changed
  // there and is not dragged. Other values go on to the hit test.
  if (m == 1 || m == 4 || m == 5) {
    StartBox(event->RasterX, event->RasterY);
    return;
  }
  SelectionsBoundingBox* selection = SelectionBox();
  // One shape that may not be edited keeps the whole selection from being moved; the press then
  // starts a box, as it does beside the selection.
  if (selection && selection->AllSelectionEditable() && selection->HitSelection(event->RasterX, event->RasterY)) {
    moving = 1;
    return;
  }
  StartBox(event->RasterX, event->RasterY);
}

// Ends a move or rotation: the steps of the drag have shifted the selections box, and this applies
// the result to the shapes.
void PEDSelection::ApplyPending(int kind) {
  SelectionsBoundingBox* selection = SelectionBox();
  // Both flags are set before the null test, so the next drag takes a new start point even when
  // the selection box has gone.
  fresh = 1;
  moving = 0;
  if (!selection) return;
  // The undo step has to be opened before the transformation, so that the change falls into it.
  if (TYRNUndoManager* manager = TYRNUndoManager::Get())
    manager->StartNewUndoStep("@ApplyTranformation:Apply Tranformation");
  selection->HideOutline();
  SelectionTransform record;
  // Only the kind is passed on here. The amount was given to the selections box by MoveSelection
  // or RotateByDrag during the drag.
  record.mode = kind;
  selection->ApplyTransformation(record);
}

int PEDSelection::EscapePressed(WUXKeyEvent*) {
  // A box is cancelled before a move. The result is 0 when something was cancelled and 1 when
  // there was nothing to cancel.
  if (box) {
    DiscardBox();
    return 0;
  }
  if (!moving) return 1;
  if (SelectionsBoundingBox* selection = SelectionBox()) selection->ResetTransforms();
  moving = 0;
  // The next drag must not go on from the start point of the cancelled one.
  fresh = 1;
  return 0;
}

int PEDSelection::DeletePressed(WUXKeyEvent*) {
  if (SelectionsBoundingBox* selection = SelectionBox()) selection->DeleteAllSelection();
  return 0;
}

int PEDSelection::LeftButtonPressed(TKVMouseButtonEvent* event) {
  PressSelection(event);
  return 0;
}

// A release without a drag. The box or move that the press began is dropped, so clicking on a
// selected shape selects at that point and transforms nothing.
int PEDSelection::LeftButtonReleased(TKVMouseButtonEvent* event) {
  DiscardBox();
  moving = 0;
  SelectAt(event->RasterX, event->RasterY, event->Modifiers, 0);
  return 0;
}

int PEDSelection::LeftDrag(TKVMouseButtonEvent* event) {
  PullBox(event->RasterX, event->RasterY);
  return 0;
}

int PEDSelection::LeftDragReleased(TKVMouseButtonEvent* event) {
  FinishBox(event->RasterX, event->RasterY, event->Modifiers);
  return 0;
}

void PEDSelection::ImpendingRefresh(XOMRect* rect) {
  if (box) box->ImpendingRefresh(rect, GetScrollX(), GetScrollY());
  if (circle) circle->ImpendingRefresh(rect, GetScrollX(), GetScrollY());
  if (square) square->ImpendingRefresh(rect, GetScrollX(), GetScrollY());
  // The outline of a running move is hidden before the refresh and shown again in
  // CompletedRefresh; the two calls belong together.
  if (moving)
    if (SelectionsBoundingBox* selection = SelectionBox()) selection->HideOutline();
}

void PEDSelection::CompletedRefresh(XOMRect* rect) {
  if (box) box->CompletedRefresh(rect, GetScrollX(), GetScrollY());
  if (circle) circle->CompletedRefresh(rect, GetScrollX(), GetScrollY());
  if (square) square->CompletedRefresh(rect, GetScrollX(), GetScrollY());
  if (moving)
    if (SelectionsBoundingBox* selection = SelectionBox()) selection->ShowOutline();
  PEDMode::CompletedRefresh(rect);
}

// ------------------------------------------------------------ PEDElement

PEDElement::PEDElement(TYRNObject* parent, const char* name) : PEDSelection(parent, name) {
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDElement", "PEDSelection", Create);
    return 1;
  }();
  (void)registered;
}

TYRNObject* PEDElement::Create(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new PEDElement(parent, name);
}

int PEDElement::Motion(TKVMouseButtonEvent* event) {
  // Marks and snap of the previous position are cleared first, so hoverSnapped describes the
  // latest pointer position alone.
  if (circle) circle->Reset();
  if (square) square->Reset();
  hoverSnapped = 0;
  SelectionsBoundingBox* selection = SelectionBox();
  // The count is tested before the costly hit test: 5000 selected shapes are still tested, 5001
  // get the plain arrow and no snapping.
  if (selection && selection->CountSelected() <= kHoverLimit &&
      selection->HitSelection(event->RasterX, event->RasterY)) {
    SetCursor(kMoveCursor);
    double x = event->RasterX, y = event->RasterY;
    if (SnapToSelectedAt(event, &x, &y, circle, square)) {
      // Remembered for the first MoveStep, which then starts from this vertex and not from the
      // press position.
      hoverSnapped = 1;
      hover = {x, y, 0};
    }
  } else {
    SetCursor(kArrowCursor);
  }
  return 0;
}

GDBVertex PEDElement::SnappedPointer(TKVMouseButtonEvent* event) {
  double x = event->RasterX, y = event->RasterY;
  // A snap that is switched off may still have moved the copies.
  if (!SnapInActiveMapAt(event, &x, &y, circle, square)) return GridPointer(event);
  return {x, y, 0};
}

// Moves the selection from start to the given point and makes that point the new start. The first
// step of a drag also chooses the start: the hovered vertex, else a corner of the selection under
// a layout grid, else the press position.
void PEDElement::MoveStep(GDBVertex to, const TKVMouseButtonEvent* event) {
  SelectionsBoundingBox* selection = SelectionBox();
  if (fresh) {
    fresh = 0;
    FSMPED* machine = GetMachine();
    // The press position, not the first drag event, so that the distance covered before that event
    // is not lost.
    start = machine ? GDBVertex{machine->GetPressX(), machine->GetPressY(), 0} : to;
    TYRNWUXView* view = TYRNGetActiveWUXView();
    GDBVertex lower{}, upper{};
    double px = 0, py = 0;
    if (hoverSnapped) {
      // The grabbed vertex lands exactly on the target.
      start = hover;
    } else if (event && event->GridFlag && view && selection &&
               selection->ComputeSelectionPaperBounds(&lower, &upper) &&
               view->RasterToMap(start.x, start.y, &px, &py)) {
      // The corner of the selection nearest the press goes onto the grid
      // point nearest the pointer.
      const GDBVertex corners[] = {
          {lower.x, lower.y, 0}, {upper.x, lower.y, 0}, {upper.x, upper.y, 0}, {lower.x, upper.y, 0}};
      // Distances are compared on paper, and a tie keeps the earlier corner. For bounds from (0,
      // 0) to (10, 5) and a press at (9, 1), the corner (10, 0) is nearest, about 1.41 away.
      const GDBVertex* nearest = &corners[0];
      for (const GDBVertex& c : corners)
        if (std::hypot(c.x - px, c.y - py) < std::hypot(nearest->x - px, nearest->y - py)) nearest = &c;
      double gx = 0, gy = 0;
      // SnapToLayoutGrid changes gx and gy in place. If it or the conversion fails, the press
      // position and the given target stay in force.
      if (view->RasterToMap(to.x, to.y, &gx, &gy) &&
          SnapToLayoutGrid(&gx, &gy, dynamic_cast<TYRNMap*>(view->GetMap()))) {
        // Both ends are replaced, so the first step carries the corner exactly onto the grid
        // point. With the corner at 10.3 and the grid point at 10, it moves by -0.3 wherever the
        // shape was grabbed.
        start = PaperToView(view, nearest->x, nearest->y);
        to = PaperToView(view, gx, gy);
      }
    }
    // The hover snap serves one drag; the steps after the first go on from the previous target.
    hoverSnapped = 0;
  }
  if (!selection || !moving || !selection->IsAnythingSelected()) return;
  selection->HideOutline();
  selection->MoveSelection(start, to, 0);
  selection->ShowOutline();
  // Steps add up in the selections box, so each passes on just the new distance. From a press at
  // 100, pointers at 110 and 125 give moves of 10 and 15, together 25.
  start = to;
}

int PEDElement::LeftDrag(TKVMouseButtonEvent* event) {
  // The press decided between box and move; without a move the drag belongs to the base class.
  if (!moving) return PEDSelection::LeftDrag(event);
  SetCursor(kMoveCursor);
  MoveStep(SnappedPointer(event), event);
  return 0;
}

int PEDElement::LeftDragReleased(TKVMouseButtonEvent* event) {
  if (!moving) return PEDSelection::LeftDragReleased(event);
  SetCursor(kArrowCursor);
  // Computed before the marks are reset, because the snap is given the same circle and square.
  const GDBVertex to = SnappedPointer(event);
  if (circle) circle->Reset();
  if (square) square->Reset();
  // The last step needs moving still set; ApplyPending clears it. If no drag event came before,
  // this step also chooses the start.
  MoveStep(to, event);
  ApplyPending(kApplyTranslation);
  return 0;
}

void PEDElement::CompletedRefresh(XOMRect* rect) {
  // The view scrolled under a move: the start point moves with the paper
  // under it, so that the scroll itself does not shift the shapes.
  if (moving && !fresh) {
    // With a scroll of -30, a start of 200 becomes 170. Before the first step there is no start to
    // correct, hence the test of fresh.
    start.x += GetScrollX();
    start.y += GetScrollY();
  }
  PEDSelection::CompletedRefresh(rect);
}

// ------------------------------------------------------------ PEDRotate

PEDRotate::PEDRotate(TYRNObject* parent, const char* name) : PEDSelection(parent, name) {
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "PEDRotate", "PEDSelection", Create);
    return 1;
  }();
  (void)registered;
  rotateCursor = MakeImageCursor("as_rotat.bmp");
}

PEDRotate::~PEDRotate() {
  ForgetImageCursor(rotateCursor);
  delete rotateCursor;
}

TYRNObject* PEDRotate::Create(TYRNObject* parent, const char* name, PTNSubTree*) { return new PEDRotate(parent, name); }

void PEDRotate::EnteringMode() {
  // The base class makes the circle and square that PlaceCentre uses for snapping.
  PEDSelection::EnteringMode();
  if (SelectionsBoundingBox* selection = SelectionBox()) {
    if (!selection->IsAnythingSelected()) return;
    // A centre moved by the user during an earlier stay in the mode is given up on entering.
    selection->ResetCentre();
    selection->DrawCentreIfSelected();
  }
}

void PEDRotate::LeavingMode() {
  PEDSelection::LeavingMode();
  // Drawing the exclusive-or mark a second time takes away the one drawn while the mode was
  // active.
  if (SelectionsBoundingBox* selection = SelectionBox()) selection->DrawCentreIfSelected();
}

int PEDRotate::OnCentre(double x, double y) const {
  TYRNWUXView* view = TYRNGetActiveWUXView();
  SelectionsBoundingBox* selection = SelectionBox();
  if (!view || !selection || !selection->IsAnythingSelected()) return 0;
  double cx = 0, cy = 0;
  // The centre is kept in map positions and converted for the comparison, so its reach stays 10
  // raster pixels at any zoom. With the centre at (200, 150), a pointer at (206, 158) is exactly
  // 10 away and still counts.
  view->MapToRaster(selection->GetCentre().x, selection->GetCentre().y, &cx, &cy);
  return std::hypot(x - cx, y - cy) <= kCentreReach;
}

int PEDRotate::Motion(TKVMouseButtonEvent* event) {
  SelectionsBoundingBox* selection = SelectionBox();
  // The centre is tested before the shapes, since it can lie on top of them; LeftButtonPressed
  // uses the same order.
  if (OnCentre(event->RasterX, event->RasterY))
    SetCursor(kMoveCursor);
  else if (selection && selection->CountSelected() <= kHoverLimit &&
           selection->HitSelection(event->RasterX, event->RasterY))
    ShowImageCursor(rotateCursor);
  else
    SetCursor(kArrowCursor);
  return 0;
}

int PEDRotate::LeftButtonPressed(TKVMouseButtonEvent* event) {
  if (OnCentre(event->RasterX, event->RasterY)) {
    // Dragging the centre and turning the shapes exclude each other, so a pending move is switched
    // off here.
    movingCentre = 1;
    moving = 0;
    return 0;
  }
  movingCentre = 0;
  return PEDSelection::LeftButtonPressed(event);
}

void PEDRotate::PlaceCentre(TKVMouseButtonEvent* event) {
  SelectionsBoundingBox* selection = SelectionBox();
  if (!selection) return;
  double x = event->RasterX, y = event->RasterY;
  if (!SnapInActiveMapAt(event, &x, &y, circle, square)) {
    // x and y are taken afresh from the grid or the pointer, because a snap that reports nothing
    // may still have changed them.
    x = GridPointer(event).x;
    y = GridPointer(event).y;
  }
  // The centre mark is drawn in exclusive-or: drawn again, it goes.
  selection->DrawCentreIfSelected();
  // Has to stand between the two drawings: the first removes the mark at the old centre, the
  // second draws it at the new one.
  selection->SetCentreFromDevice(x, y);
  selection->DrawCentreIfSelected();
}

void PEDRotate::RotateStep(const GDBVertex& to) {
  if (fresh) {
    fresh = 0;
    FSMPED* machine = GetMachine();
    // As in a move, the first step starts at the press position, so the turn made before the first
    // drag event is included.
    start = machine ? GDBVertex{machine->GetPressX(), machine->GetPressY(), 0} : to;
  }
  SelectionsBoundingBox* selection = SelectionBox();
  if (!selection || !selection->IsAnythingSelected()) return;
  selection->HideOutline();
  // Each step turns by the angle between the previous and the new pointer position, and start then
  // advances to the new one.
  selection->RotateByDrag(start, to);
  selection->ShowOutline();
  start = to;
}

int PEDRotate::LeftDrag(TKVMouseButtonEvent* event) {
  // An open box comes first; otherwise the flags set at the press choose between moving the centre
  // and turning.
  if (box) return PEDSelection::LeftDrag(event);
  if (movingCentre) {
    PlaceCentre(event);
  } else if (moving) {
    ShowImageCursor(rotateCursor);
    // Rotation follows the pointer itself, without the grid or vertex snapping used for the
    // centre.
    RotateStep(Pointer(event));
  }
  return 0;
}

int PEDRotate::LeftDragReleased(TKVMouseButtonEvent* event) {
  if (box) return PEDSelection::LeftDragReleased(event);
  if (movingCentre) {
    PlaceCentre(event);
    if (circle) circle->Reset();
    if (square) square->Reset();
    movingCentre = 0;
  } else if (moving) {
    SetCursor(kArrowCursor);
    // The last pointer position has to be added before ApplyPending gives the rotation to the
    // shapes.
    RotateStep(Pointer(event));
    ApplyPending(kApplyRotation);
  }
  return 0;
}

void PEDRotate::ImpendingRefresh(XOMRect* rect) {
  // Takes the centre mark away before the repaint; CompletedRefresh draws it again. An unpaired
  // call would turn the exclusive-or mark into its opposite state.
  if (SelectionsBoundingBox* selection = SelectionBox()) selection->DrawCentreIfSelected();
  PEDSelection::ImpendingRefresh(rect);
}

void PEDRotate::CompletedRefresh(XOMRect* rect) {
  if (SelectionsBoundingBox* selection = SelectionBox()) selection->DrawCentreIfSelected();
  // Keeps the start of a running rotation over the same spot of the map. Without a running one the
  // shift has no effect, because the first RotateStep sets start anew.
  start.x += GetScrollX();
  start.y += GetScrollY();
  PEDSelection::CompletedRefresh(rect);
}

void RegisterSelectionModes() {
  // Registers the parent class before the two modes that name it as their parent.
  GetTYRNRegistry()->RegisterClass(nullptr, "PEDSelection", "PEDMode", nullptr);
  GetTYRNRegistry()->RegisterClass(nullptr, "PEDElement", "PEDSelection", PEDElement::Create);
  GetTYRNRegistry()->RegisterClass(nullptr, "PEDRotate", "PEDSelection", PEDRotate::Create);
}
