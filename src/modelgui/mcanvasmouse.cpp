// The canvas's mouse modes: selecting, rubber-banding, dragging, resizing
// Comment modules, placing new modules and connecting ports with pipes,
// with the outlines drawn inverted on the window only.
#include <strings.h>

#include <chrono>
#include <cstdio>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/xom/dispatcher.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "modelgui/mcanvas.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mmodelview.h"
#include "modelgui/modelapp.h"
#include "modelgui/mportview.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace {

// A box with a signed size as a drawable box: a negative width w starts
// at x + w + 1.
MBBox SignedBox(const MBBox& b) {
  // A rubber band pulled left or up has a negative size, and the press point then has to be the
  // last pixel of the box, not the first. With x 100 and width -40 the box starts at 61 and is 40
  // wide, so it covers 61 to 100.
  MBBox r;
  const int x = b.width < 0 ? b.x + b.width + 1 : b.x;
  const int y = b.height < 0 ? b.y + b.height + 1 : b.y;
  r.x = x;
  r.y = y;
  // A size of zero becomes one, so a press without motion still gives a one-pixel box that
  // EndRubberBand can select with.
  r.width = b.width < 0 ? -b.width : (b.width ? b.width : 1);
  r.height = b.height < 0 ? -b.height : (b.height ? b.height : 1);
  return r;
}

// The remainder that takes the value down to the grid line below it, for
// either sign.
int FloorMod(int value, int spacing) {
  // The % operator keeps the sign of the value: -5 % 16 is -5, which becomes 11 here, and -5 - 11
  // lands on the grid line at -16. The spacing must be above zero; SnapToGrid checks that before
  // it calls.
  const int r = value % spacing;
  return r < 0 ? r + spacing : r;
}

// Returns null for a mode without a text of its own, such as the normal mode. SetMode then leaves
// the read-only or writeable text standing.
const char* ModeName(int mode) {
  switch (mode) {
    case MCanvas::kPlacementMode:
      return "Placement Mode";
    case MCanvas::kSelectionMode:
      return "Selection Mode";
    case MCanvas::kDraggingMode:
      return "Dragging Mode";
    case MCanvas::kResizeMode:
      return "Resize Module Mode";
    default:
      return nullptr;
  }
}

// A port accepts a further pipe when it is an output or has none yet.
int PortTakesPipe(MPort* port) { return !port->GetPipe() || port->IsOutput(); }

}  // namespace

void MCanvas::RegisterPixmapCallbacks() {
  if (!pixmap_) return;
  // The handlers are static and get the canvas back from the user data, so the canvas itself is
  // passed along with each registration.
  pixmap_->AddCallback(WUXEnterEvent::Code, EnterPixmapCB, EvImmediate, this, this);
  pixmap_->AddCallback(WUXLeaveEvent::Code, LeavePixmapCB, EvImmediate, this, this);
  pixmap_->AddCallback(WUXButtonMotionEvent::Code, ButtonMotionCB, EvNormal, this, this);
  pixmap_->AddCallback(WUXButtonPressEvent::Code, ButtonPressCB, EvImmediate, this, this);
  // Double presses share the handler of single ones; ButtonPressCB tells them apart by the event
  // code.
  pixmap_->AddCallback(WUXDoubleButtonPressEvent::Code, ButtonPressCB, EvImmediate, this, this);
  pixmap_->AddCallback(WUXButtonReleaseEvent::Code, ButtonReleaseCB, EvImmediate, this, this);
  pixmap_->AddCallback(WUXKeyPressEvent::Code, KeyPressCB, EvNormal, this, this);
}

// ------------------------------------------------------------------ modes

void MCanvas::SetModeCursor(int mode) {
  switch (mode) {
    case kPlacementMode:
      SetCursor(kCrossCursor);
      break;
    case kDraggingMode:
      SetCursor(kMoveCursor);
      break;
    case kResizeMode:
      SetCursor(kResizeCursor);
      SetStatusHint("Resize Module Mode");
      break;
    default:
      SetCursor(kArrowCursor);
      break;
  }
}

// Without a model the text is the writeable one; only a model that denies permission shows as
// read-only.
void MCanvas::ShowWritableState() { SetStateText(model_ && !model_->GetPermissions() ? " ReadOnly" : " Writeable"); }

// Leaving a mode is what completes its work: placement puts the module into the model, selection
// picks the modules in the band, resizing applies the new size. Callers therefore finish an action
// just by setting the normal mode. To give up a placement, EndPlacingModuleMode(0) has to be
// called instead.
void MCanvas::SetMode(int mode) {
  placeDrawn_ = 0;
  // Setting the current mode again must not run the leaving step below, which would finish an
  // action that is still going on.
  if (mode == mode_) return;
  switch (mode_) {
    case kPlacementMode:
      EndPlacingModuleMode(1);
      break;
    case kSelectionMode:
      EndRubberBand();
      break;
    case kResizeMode:
      EndResize();
      break;
    default:
      break;
  }
  SetModeCursor(mode);
  mode_ = mode;
  ShowWritableState();
  // Written after ShowWritableState, so a mode that has a name replaces the permission text, while
  // the normal mode keeps it.
  if (const char* name = ModeName(mode)) SetStateText(name);
}

// ---------------------------------------------------------- pointer events

void MCanvas::EnterPixmapCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  if (canvas->mode_ == kPlacementMode) canvas->placeDrawn_ = 0;
  canvas->SetModeCursor(canvas->mode_);
}

void MCanvas::LeavePixmapCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  if (canvas->mode_ == kPlacementMode) {
    canvas->ErasePlaceModuleRect();
  } else if (WUXDisplay* display = canvas->GetDisplay()) {
    // The remembered cursor stays, to be set again on entering.
    display->SetCursor(kArrowCursor, nullptr);
  }
}

// Passes a motion to the handler of the current mode. Here p is the position in the view, used for
// drawing outlines, and q the same position in model coordinates, used for finding modules, ports
// and pipes.
void MCanvas::ButtonMotionCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  auto* e = static_cast<WUXButtonEvent*>(event);
  const MPoint p(e->GetXPos(), e->GetYPos());
  MPoint q = p;
  canvas->transform_.Inverse(q);
  MModel* model = canvas->model_;
  if (canvas->mode_ == kResizeMode) {
    canvas->HandleButtonMotionResize(q, p);
  } else if (canvas->mode_ == kSelectionMode) {
    canvas->DrawRubberBand();
    // The size stays signed and relative to the press point: a press at x 100 with the pointer now
    // at 60 gives -40. SignedBox turns that into a drawable box.
    canvas->band_.width = p.x - canvas->band_.x;
    canvas->band_.height = p.y - canvas->band_.y;
    canvas->DrawRubberBand();
  } else if (canvas->mode_ == kPlacementMode && !(model && model->IsRunning())) {
    canvas->HandleButtonMotionPlaceNewModule(p);
  } else if (model && model->GetSelectedModuleCount() > 0 && canvas->mode_ == kDraggingMode) {
    canvas->MoveDragOutlines(p);
  } else if (model) {
    canvas->HoverStep(q);
  } else {
    DebugOver(2, "<MCanvas::ButtonMotionCB() ... but poModel == NULL>\n");
  }
  // Only the latest position counts.
  DestroyMatchingEvents(EvAny, WUXButtonMotionEvent::Code, canvas->pixmap_, nullptr, ButtonMotionCB, canvas);
}

void MCanvas::DrawRubberBand() {
  if (mode_ != kSelectionMode) return;
  DrawXorRectangle(SignedBox(band_), 2);
  bandDrawn_ = !bandDrawn_;
}

// Works out the cursor, the status hint and the hover labels for a pointer at q in model
// coordinates. Hints are set in the order module, pipe, port, so a later one replaces an earlier
// one.
void MCanvas::HoverStep(const MPoint& q) {
  MPipe* pipe = model_->GetPipe(q);
  MModule* module = model_->GetModule(q);
  int wanted = kArrowCursor;
  char text[512];
  if (module) {
    // The model can report a module for a point that the module itself does not contain. Passing
    // null in that case takes down the name label.
    HandleModuleNameDisplay(module->ContainsPoint(q) ? module : nullptr);
    if (module->IsOnCommentResizeHandle(q)) {
      wanted = kResizeCursor;
    } else if (module->ContainsPoint(q)) {
      std::snprintf(text, sizeof text, "%s Module", module->GetShortName());
      SetStatusHint(text);
    }
  } else {
    HandleModuleNameDisplay(nullptr);
    // Off every module no port is under the pointer either: a port label
    // shown goes with the module's.
    HandlePortInfoDisplay(nullptr);
    SetStatusHint("");
  }
  if (pipe && pipe->GetIncomingPort()) {
    MPort* source = pipe->GetIncomingPort();
    MStaticPort* def = source->GetStaticPort();
    const char* typeName = MPortDataTypeName(source->GetType());
    // While a port is selected, a connection is being made, so the layer limits are of more use
    // than the label. Otherwise the label is shown, or the type name if the label is empty.
    if (model_->GetSelectedPort() && def) {
      std::snprintf(text, sizeof text, "%s Pipe: Min %d, Max %d Layers, %d Cached", typeName, def->GetLayerMin(),
                    def->GetLayerMax(), pipe->GetLayerCount());
    } else if (def && *def->GetLabel()) {
      std::snprintf(text, sizeof text, "%s", def->GetLabel());
    } else {
      std::snprintf(text, sizeof text, "%s Pipe", typeName);
    }
    SetStatusHint(text);
  }
  if (module) {
    MPort* port = module->GetCurrentModule()->GetPort(q);
    if (port) HandleArrowPortDisplay(port);
    HandlePortInfoDisplay(port);
  }
  // Motions come in quick succession, so the cursor is set only when it differs from the one in
  // use.
  if (wanted != cursor_) SetCursor(wanted);
}

// Rebuilds the outlines in view coordinates from the places the selected modules have in the
// model, which do not change while a drag is going on.
void MCanvas::TakeDragOutlines() {
  dragOutlines_.clear();
  for (int i = 0; model_ && i < model_->GetSelectedModuleCount(); ++i) {
    MModule* m = model_->GetSelectedModuleAt(i);
    MBBox b = m->GetBBox();
    transform_.Forward(b);
    dragOutlines_.push_back({m, b});
  }
}

void MCanvas::MoveDragOutlines(const MPoint& p) {
  // Drawing an inverted rectangle a second time restores what was below it. This has to come
  // before TakeDragOutlines, which replaces the boxes that were drawn.
  if (dragDrawn_)
    for (const DragOutline& d : dragOutlines_) DrawXorRectangle(d.box, 2);
  TakeDragOutlines();
  for (DragOutline& d : dragOutlines_) {
    // The shift is counted from the press point and applied to the module's unmoved box, so
    // rounding does not add up over many motions. A box at x 100, pressed at 110 and dragged to
    // 150, is drawn at 140.
    MPoint t(p.x + d.box.x - dragAnchor_.x, p.y + d.box.y - dragAnchor_.y);
    // Each outline is snapped by itself, so modules dragged together can change their distances to
    // one another by the rounding to the grid.
    if (model_->IsSnapToGrid()) t = SnapToGrid(d.box, t);
    // The moved position is kept in the outline, because ButtonReleaseCB reads the final place of
    // each module from there.
    d.box.x = t.x;
    d.box.y = t.y;
    DrawXorRectangle(d.box, 2);
  }
  dragDrawn_ = 1;
}

void MCanvas::HandleButtonMotionResize(const MPoint& q, const MPoint& p) {
  if (!resizing_) return;
  const MBBox& box = resizing_->GetBBox();
  // A comment cannot get smaller than about 80 by 50 in model units. A pointer nearer to the top
  // left corner is ignored, and the last valid outline stays.
  if (q.x < box.x + 80 || q.y < box.y + 50) return;
  if (resizeDrawn_) DrawXorRectangle(resizeRect_, 2);
  // The pixel under the pointer belongs to the box: with the left edge at 100 and the pointer at
  // 199 the width is 100.
  resizeRect_.width = p.x - resizeRect_.x + 1;
  resizeRect_.height = p.y - resizeRect_.y + 1;
  DrawXorRectangle(resizeRect_, 2);
  resizeDrawn_ = 1;
}

void MCanvas::HandleButtonMotionPlaceNewModule(const MPoint& p) {
  // The old outline goes first, even if there turns out to be nothing to place.
  ErasePlaceModuleRect();
  if (!toPlace_ || !model_) return;
  MBBox b = toPlace_->GetBBox();
  transform_.Forward(b);
  const MPoint c = b.GetCenter();
  // Moves the box so that its centre lies under the pointer. With x 10, centre 60 and the pointer
  // at 200 it starts at 150.
  MPoint t(b.x + p.x - c.x, b.y + p.y - c.y);
  if (model_->IsSnapToGrid()) t = SnapToGrid(b, t);
  b.x = t.x;
  b.y = t.y;
  // Kept in view coordinates; EndPlacingModuleMode turns it back into the model position of the
  // new module.
  placeRect_ = b;
  DrawXorRectangle(placeRect_, 2);
  placeDrawn_ = 1;
}

void MCanvas::ErasePlaceModuleRect() {
  // The flag keeps drawing and erasing in pairs. Inverting a rectangle that is not on the window
  // would draw it instead of removing it.
  if (!placeDrawn_) return;
  DrawXorRectangle(placeRect_, 2);
  placeDrawn_ = 0;
}

// Takes a box at its old place and the top left corner it should move to, both in view
// coordinates, and returns that corner moved so that the alignment point of the box falls on the
// nearest grid line. The rounding is done in model coordinates, so the result does not depend on
// the zoom.
MPoint MCanvas::SnapToGrid(const MBBox& viewBox, const MPoint& viewTopLeft) const {
  if (!model_) return viewTopLeft;
  MBBox b = viewBox;
  transform_.Inverse(b);
  MPoint t = viewTopLeft;
  transform_.Inverse(t);
  MPoint ref;
  // The alignment picks the point that has to meet the grid: 1 the top right corner, 2 the bottom
  // left, 3 the bottom right, 4 the centre, and otherwise the top left.
  switch (model_->GetSnapAlignment()) {
    case 1:
      ref = MPoint(b.x + b.width - 1, b.y);
      break;
    case 2:
      ref = MPoint(b.x, b.y + b.height - 1);
      break;
    case 3:
      ref = MPoint(b.x + b.width - 1, b.y + b.height - 1);
      break;
    case 4:
      ref = b.GetCenter();
      break;
    default:
      ref = MPoint(b.x, b.y);
      break;
  }
  // The point was taken from the box at its old place, so it is carried along by the same distance
  // as the corner.
  ref.x += t.x - b.x;
  ref.y += t.y - b.y;
  int gx = 16, gy = 16;
  model_->GetGridSpacing(&gx, &gy);
  // A spacing of zero or less leaves this direction unsnapped, which also keeps FloorMod from
  // dividing by zero.
  if (gx > 0) {
    // The remainder of the alignment point corrects the corner. With spacing 16, a point at 39 has
    // remainder 7 and moves back to 32; one at 41 has remainder 9 and moves on to 48. A remainder
    // of exactly half goes back.
    const int r = FloorMod(ref.x, gx);
    t.x -= r;
    if (r > gx / 2) t.x += gx;
  }
  if (gy > 0) {
    const int r = FloorMod(ref.y, gy);
    t.y -= r;
    if (r > gy / 2) t.y += gy;
  }
  transform_.Forward(t);
  return t;
}

// ---------------------------------------------------------------- presses

void MCanvas::ButtonPressCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  auto* e = static_cast<WUXButtonEvent*>(event);
  const int twice = event->GetCode() == WUXDoubleButtonPressEvent::Code;
  // Button 3 leads to the popup menu handler and button 2 to the one for zooming and control
  // panels, so the handler names do not follow the order of the numbers.
  switch (e->GetButton()) {
    case 1:
      canvas->HandleLeftButtonPress(e->GetXPos(), e->GetYPos(), e->GetModifier(), twice);
      break;
    case 3:
      canvas->HandleMiddleButtonPress(e->GetXPos(), e->GetYPos(), e->GetModifier());
      break;
    case 2:
      canvas->HandleRightButtonPress(e->GetXPos(), e->GetYPos(), e->GetModifier());
      break;
    default:
      break;
  }
}

// Tries what lies under the pointer in a fixed order: a pending placement, then a module, then a
// pipe, and last the empty canvas, where a rubber band starts.
void MCanvas::HandleLeftButtonPress(int x, int y, int modifier, int doublePress) {
  if (!model_) return;
  const MPoint p(x, y);
  // ButtonReleaseCB compares the release with this point to tell a click from a drag.
  lastPress_ = p;
  MPoint q = p;
  transform_.Inverse(q);
  if (mode_ == kPlacementMode && model_->GetPermissions()) {
    // A press with no motion since placing began (a click right after
    // choosing the module) still places it where the press is.
    HandleButtonMotionPlaceNewModule(p);
    // Leaving the placement mode is what adds the module, through EndPlacingModuleMode(1), at the
    // outline just updated.
    SetMode(kNormalMode);
    return;
  }
  if (MModule* s = model_->GetModule(q)) {
    // A double press opens the panels of all selected modules, not just the one under the pointer.
    if (doublePress && mode_ == kNormalMode) {
      for (int i = 0; app_ && i < model_->GetSelectedModuleCount(); ++i)
        app_->OpenModuleControlPanel(model_->GetSelectedModuleAt(i));
      return;
    }
    // With Shift, a press on a port starts placing a module that suits it: an Import for an input,
    // an Export for an output.
    MPort* port = (modifier & WUXModShift) ? s->GetCurrentModule()->GetPort(q) : nullptr;
    if (port) {
      if (!port->IsOutput()) {
        StartPlacingModule("Import");
      } else {
        // The output is selected before placing starts, because EndPlacingModuleMode connects the
        // new Export to whichever output port is selected then.
        port->SetSelected(1);
        SelectConnectionPort(port);
        StartPlacingModule("Export");
      }
      return;
    }
    PressOnModule(s, q, p, modifier);
    return;
  }
  if (MPipe* r = model_->GetPipe(q)) {
    // The cache marker's own handling is left to the cache viewers.
    PressOnPipe(r, q);
    if ((modifier & WUXModShift) && r->GetIncomingPort()) {
      r->GetIncomingPort()->SetSelected(1);
      SelectPipeSourcePort(r);
      StartPlacingModule("Export");
    }
    return;
  }
  // A press on the empty canvas gives up a connection that was begun, besides clearing the
  // selection.
  ConnectToPort(nullptr);
  model_->DeselectAll();
  SetMode(kSelectionMode);
  band_ = MBBox();
  band_.x = p.x;
  band_.y = p.y;
  band_.width = 0;
  band_.height = 0;
  bandDrawn_ = 0;
}

void MCanvas::PressOnModule(MModule* s, const MPoint& q, const MPoint& p, int modifier) {
  // The resize handle comes before ports and selection, so grabbing it neither selects the comment
  // nor starts a drag.
  if (s->IsOnCommentResizeHandle(q)) {
    SetMode(kResizeMode);
    resizeRect_ = s->GetBBox();
    transform_.Forward(resizeRect_);
    resizing_ = s;
    resizeDrawn_ = 0;
    return;
  }
  auto refreshPanel = [this](MModule* m) {
    // Only a panel that already exists is brought up to date; selecting a module does not open a
    // new one.
    if (app_ && app_->GetModuleControlPanel(m)) app_->OpenModuleControlPanel(m);
  };
  MPort* port = s->GetCurrentModule()->GetPort(q);
  if (port && !port->IsDisabled() && port->IsSensitive() && PortTakesPipe(port)) {
    // The first port pressed becomes the start of a connection, and the second one is its other
    // end.
    if (model_->GetSelectedPort()) {
      ConnectToPort(port);
    } else {
      // The module is selected before its port, since resetting the sensitivities afterwards would
      // undo what SelectConnectionPort marks for the chosen port.
      if (!s->IsSelected()) {
        model_->DeselectAll();
        model_->SetAllSensitive();
        s->SetSelected(1);
        model_->AddSelectedModule(s);
        refreshPanel(s);
      }
      if (port->IsOutput() || !port->GetPipe()) SelectConnectionPort(port);
    }
  }
  // A plain press on an unselected module replaces the selection, and with Control it adds to it.
  // Control on a selected module takes it out. A plain press on a selected one changes nothing, so
  // a whole group can be dragged.
  if (!s->IsSelected()) {
    if (!(modifier & WUXModControl)) {
      model_->DeselectAll();
      model_->SetAllSensitive();
    }
    s->SetSelected(1);
    model_->AddSelectedModule(s);
    if (MPort* selected = model_->GetSelectedPort()) model_->SetSensitivities(selected);
    refreshPanel(s);
  } else if (modifier & WUXModControl) {
    s->SetSelected(0);
    model_->RemoveSelectedModule(s);
  }
  model_->PromoteDrawOrdering(s);
  // A drag starts only from the body of a module, as a press on a port is about connecting, and
  // only if the model may be changed.
  if (!port && model_->GetPermissions()) SetMode(kDraggingMode);
  dragDrawn_ = 0;
  dragAnchor_ = p;
  TakeDragOutlines();
}

void MCanvas::PressOnPipe(MPipe* r, const MPoint& q) {
  MPipe* selected = model_->GetSelectedPipe();
  // Going from one selected pipe to another drops the connection begun from the first; pressing
  // the same pipe again keeps it.
  if (selected && selected != r) {
    ConnectToPort(nullptr);
    model_->DeselectPipe();
  }
  model_->DeselectModules();
  if (r->SelectAt(q, 0)) {
    model_->SetSelectedPipe(r);
    model_->PromoteDrawOrdering(r);
  }
  // With a port waiting, the pipe stands for its source port and is connected to. Without one, the
  // source port becomes the start of a new connection.
  if (model_->GetSelectedPort())
    ConnectToPipe(r);
  else
    SelectPipeSourcePort(r);
}

void MCanvas::HandleMiddleButtonPress(int x, int y, int modifier) {
  if (!model_ || mode_ != kNormalMode) return;
  MPoint q(x, y);
  transform_.Inverse(q);
  MModule* m = model_->GetModule(q);
  if (!(modifier & WUXModShift)) {
    // A module that is already selected keeps the rest of the selection, so that the menu can act
    // on the group.
    if (m && !m->IsSelected()) {
      model_->DeselectAll();
      model_->SetAllSensitive();
      m->SetSelected(1);
      model_->AddSelectedModule(m);
    }
  } else {
    MPort* port = m ? m->GetCurrentModule()->GetPort(q) : nullptr;
    // An output port takes precedence over a pipe at the same point. On an input port the pipe is
    // still looked up.
    MPipe* pipe = port && port->IsOutput() ? nullptr : model_->GetPipe(q);
    if (port && port->IsOutput()) {
      port->SetSelected(1);
      SelectConnectionPort(port);
    } else if (pipe) {
      if (pipe->GetIncomingPort()) pipe->GetIncomingPort()->SetSelected(1);
      SelectPipeSourcePort(pipe);
    } else {
      return;
    }
  }
  if (!popup_) return;
  // The menu is brought in line with the selection made above, so this has to follow the selecting
  // and come before the popup.
  SetPopupMenuState();
  SetPopupMenuItems();
  const int top = drawingArea_ ? drawingArea_->GetYOff() : 0;
  popup_->Popup(x, y + top, 3);
}

void MCanvas::HandleRightButtonPress(int x, int y, int modifier) {
  const MPoint p(x, y);
  // Zooming is handled before the checks on model and mode, so it also works in the middle of
  // another mode.
  if (modifier & WUXModControl) {
    ZoomAboutPoint(0.8, p);
    return;
  }
  if (!model_ || mode_ != kNormalMode || !app_) return;
  MPoint q = p;
  transform_.Inverse(q);
  if (MModule* m = model_->GetModule(q)) app_->OpenModuleControlPanel(m);
}

// ---------------------------------------------------------------- release

void MCanvas::ButtonReleaseCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  auto* e = static_cast<WUXButtonEvent*>(event);
  if (e->GetButton() != 1) return;
  MModel* model = canvas->model_;
  if (canvas->mode_ == kResizeMode || canvas->mode_ == kSelectionMode) {
    // Leaving the mode applies the result, through EndResize or EndRubberBand.
    canvas->SetMode(kNormalMode);
  } else if (canvas->mode_ == kDraggingMode && model && model->GetSelectedModuleCount() > 0) {
    // A release at the press point counts as a click, so the modules are not moved and not snapped
    // to the grid either.
    if (e->GetXPos() != canvas->lastPress_.x || e->GetYPos() != canvas->lastPress_.y) {
      if (canvas->dragDrawn_)
        for (const DragOutline& d : canvas->dragOutlines_) canvas->DrawXorRectangle(d.box, 2);
      // The outlines are where the last motion left them.
      const std::vector<DragOutline> moves = canvas->dragOutlines_;
      canvas->dragDrawn_ = 0;
      for (const DragOutline& d : moves) {
        MPoint t(d.box.x, d.box.y);
        canvas->transform_.Inverse(t);
        model->MoveModule(d.module, t);
      }
    }
    canvas->SetMode(kNormalMode);
  }
}

void MCanvas::EndRubberBand() {
  if (bandDrawn_) {
    DrawXorRectangle(SignedBox(band_), 2);
    bandDrawn_ = 0;
  }
  if (!model_) return;
  // The band is held in view coordinates, while modules are selected in model coordinates.
  MBBox b = SignedBox(band_);
  transform_.Inverse(b);
  model_->SelectModulesInBBox(b, 1);
  TakeDragOutlines();
}

void MCanvas::EndResize() {
  // The size changes only if an outline was drawn. A click on the handle, or a motion that stayed
  // below the minimum, leaves the comment as it was.
  if (resizeDrawn_ && resizing_) {
    DrawXorRectangle(resizeRect_, 2);
    MBBox b = resizeRect_;
    transform_.Inverse(b);
    resizing_->ResizeComment(b.width, b.height);
    if (model_) model_->UpdateBBox();
  }
  resizeDrawn_ = 0;
  resizing_ = nullptr;
}

// ---------------------------------------------------------------- placing

void MCanvas::DestroyModuleToPlace() {
  // The canvas owns the module until EndPlacingModuleMode hands it to the model. Deleting null is
  // harmless, so no check is needed.
  delete toPlace_;
  toPlace_ = nullptr;
}

void MCanvas::StartPlacingModule(const char* name) {
  // Asking for a placement while one is going on cancels it, whatever the name given.
  if (mode_ == kPlacementMode) {
    EndPlacingModuleMode(0);
    return;
  }
  SetMode(kPlacementMode);
  placeDrawn_ = 0;
  DestroyModuleToPlace();
  MStaticModule* def = MStaticModule::GetNamedStaticModule(name);
  if (!def) {
    IMPError(-1, IMP_WARNING, "Unable to find MStaticModule %s", name ? name : "");
    return;
  }
  if (model_) toPlace_ = new MModule(model_->GetNewModuleId(), def, nullptr);
}

void MCanvas::SetModuleToPlace(MModule* module) {
  // The canvas takes over the module passed in. Without this check, setting the same one again
  // would delete it and keep a dangling pointer.
  if (module == toPlace_) return;
  DestroyModuleToPlace();
  toPlace_ = module;
}

void MCanvas::HandleAddMergeModuleCB(XOMEvent* event) {
  auto* canvas = dynamic_cast<MCanvas*>(event->GetTarget());
  const auto* name = static_cast<const char*>(event->GetUserData());
  if (canvas && name) canvas->StartPlacingModule(name);
}

void MCanvas::DuplicateSelectedModuleCB() {
  // Only the first selected module is duplicated; the others are left out.
  if (!model_ || model_->GetSelectedModuleCount() == 0) return;
  if (mode_ == kPlacementMode) {
    EndPlacingModuleMode(0);
    return;
  }
  MModule* first = model_->GetSelectedModuleAt(0);
  SetMode(kPlacementMode);
  placeDrawn_ = 0;
  DestroyModuleToPlace();
  MStaticModule* def = first->GetDefinition();
  if (!def) {
    IMPError(-1, IMP_WARNING, "Unable to find MStaticModule %s", first->GetShortName());
    return;
  }
  toPlace_ = new MModule(model_->GetNewModuleId(), def, nullptr);
  MModule::Copy(toPlace_, first);
}

// With place set, the waiting module goes into the model and is connected where possible; SetMode
// calls it this way. With zero the placement is cancelled.
void MCanvas::EndPlacingModuleMode(int place) {
  if (!place) {
    // The mode is set directly, because SetMode would call back here with 1 and place the module
    // after all.
    mode_ = kNormalMode;
    SetModeCursor(kNormalMode);
    return;
  }
  ErasePlaceModuleRect();
  if (!toPlace_) return;
  // A running model takes no new modules, so the waiting one is deleted.
  if (!model_ || model_->IsRunning()) {
    DestroyModuleToPlace();
    return;
  }
  MModule* m = toPlace_;
  // From here on the module goes to the model, so the pointer is cleared to keep
  // DestroyModuleToPlace from deleting it later.
  toPlace_ = nullptr;
  MPort* selected = model_->GetSelectedPort();
  MPort* target = nullptr;
  // Only a few modules are connected by themselves, and only to a selected output port. For all
  // others target stays null and the module is placed unconnected.
  if (selected && selected->IsOutput()) {
    MModule* shown = m->GetCurrentModule();
    const char* name = m->GetShortName();
    if (strcasecmp(name, "Split") == 0 || strcasecmp(name, "Merge") == 0) {
      target = m->GetNamedPort("Input1");
    } else if (strcasecmp(name, "Export") == 0) {
      MPortArea* area = shown->GetPortAreaAt(0);
      target = area ? area->GetPort(0) : nullptr;
    } else if (strcasecmp(name, "ViewRGB") == 0) {
      const int type = selected->GetType();
      target = type == 2     ? m->GetNamedPort("Input1")
               : type == 101 ? m->GetNamedPort("InputBIT")
               : type == 116 ? m->GetNamedPort("InputVector1")
                             : nullptr;
    }
  }
  model_->DeselectAll();
  model_->AddModule(m);
  // The connection is made once the module is in the model, so that the
  // pipe belongs to it.
  if (target && selected) {
    // DeselectAll came in between, so the port remembered above is set again for ConnectToPort,
    // which reads its first end from the model.
    model_->SetSelectedPort(selected);
    ConnectToPort(target);
  }
  m->SetSelected(1);
  model_->AddSelectedModule(m);
  if (MPort* still = model_->GetSelectedPort()) model_->SetSensitivities(still);
  MBBox at = placeRect_;
  transform_.Inverse(at);
  model_->MoveModule(m, MPoint(at.x, at.y));
  m->UpdateExecutionState();
  m->SetCompactLook(model_->IsCompactLook());
  m->SetIconVisible(model_->IsIconVisible());
}

// ------------------------------------------------------------- connecting

void MCanvas::SelectConnectionPort(MPort* port) {
  // A new port becomes the selected one. The same port, or null while one is selected, only
  // refreshes the sensitivities; null without a selected port does nothing.
  if (!model_) return;
  if (port && port != model_->GetSelectedPort())
    model_->SetSelectedPort(port);
  else if (!port && !model_->GetSelectedPort())
    return;
  model_->SetSensitivities(model_->GetSelectedPort());
  if (model_->GetPermissions()) SetStateText("In Connection Mode");
}

void MCanvas::SelectPipeSourcePort(MPipe* pipe) {
  if (pipe) SelectConnectionPort(pipe->GetIncomingPort());
}

void MCanvas::ConnectToPort(MPort* port) {
  if (!model_) return;
  MPort* selected = model_->GetSelectedPort();
  // Null, the selected port itself, or no port to start from all end the connection without making
  // a pipe. Callers pass null to cancel.
  if (!port || port == selected || !selected) {
    model_->DeselectPort();
    model_->SetAllSensitive();
  } else if (model_->GetPermissions()) {
    // If the model refuses the connection, the first port stays selected, so another end can be
    // tried.
    if (model_->ConnectPorts(selected, port)) {
      if (selected->GetModule() && selected->GetModule()->AreMandatoryPortsConnected()) SetStatusHint("All Ports Set");
      model_->DeselectPort();
      model_->SetAllSensitive();
    }
  }
  if (model_->GetPermissions()) ShowWritableState();
}

void MCanvas::ConnectToPipe(MPipe* pipe) {
  if (!model_ || !pipe) return;
  MPort* selected = model_->GetSelectedPort();
  MPort* source = pipe->GetIncomingPort();
  // A pipe is joined by connecting to the output it comes from. If that fails, the port and pipe
  // selections stay as they are.
  if (!selected || !source || !model_->ConnectPorts(selected, source)) return;
  if (selected->GetModule() && selected->GetModule()->AreMandatoryPortsConnected()) SetStatusHint("All Ports Set");
  model_->DeselectPort();
  model_->DeselectPipe();
  model_->SetAllSensitive();
}

// Returns 0 for up, 1 for down, 2 for left and 3 for right, as HandleArrowPortDisplay draws them.
// An output on the left side gives 2, an input there gives 3. A null port, or one without a
// module, gives 3.
int MPortArrowDirection(MPort* port) {
  MModule* module = port ? port->GetModule() : nullptr;
  if (!module) return 3;
  const MPortArea* area = port->GetArea();
  const bool secondary = area && area->IsSecondary();
  int side;
  if (port->IsOutput())
    side = secondary ? module->GetSecOutputAreaAttachment() : module->GetOutputAreaAttachment();
  else
    side = secondary ? 3 : module->GetInputAreaAttachment();
  // Sides: 0 left, 1 right, 2 top, 3 bottom. An output points away from
  // the module, an input towards it.
  static const int kAway[4] = {2, 3, 0, 1}, kToward[4] = {3, 2, 1, 0};
  // An unknown side counts as the right one, which also keeps the index within the tables.
  if (side < 0 || side > 3) side = 1;
  return port->IsOutput() ? kAway[side] : kToward[side];
}

void MCanvas::HighlightedPortDestroyCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  // The source is compared because the highlight may have moved to another port; only the pointer
  // to the port being destroyed is cleared.
  if (event->GetSource() == canvas->highlightedPort_) canvas->highlightedPort_ = nullptr;
}

void MCanvas::HandleArrowPortDisplay(MPort* port) {
  if (highlightedPort_ && highlightedPort_ != port) {
    highlightedPort_->RemoveCallback(-1, nullptr, EvAny, this, this);
    highlightedPort_ = nullptr;
    // The arrow was drawn on the window only, so a repaint removes it.
    SendEvent(new MPartialRepaintEvent(this));
  }
  // After the step above, a port still highlighted is this same one, and its arrow is already
  // there. A covered port gets no arrow.
  if (!port || highlightedPort_ || !model_ || model_->IsPortCovered(port)) return;
  highlightedPort_ = port;
  port->AddCallback(MPortDestroyEvent::Code, HighlightedPortDestroyCB, EvImmediate, this, this);
  MStaticPort* def = port->GetStaticPort();
  // The warning colour marks a port that is disabled or not sensitive, or a mandatory input that
  // has no pipe yet.
  const int warn =
      port->IsDisabled() || !port->IsSensitive() || (!port->IsOutput() && port->IsMandatory() && !port->GetPipe());
  if (dc_) {
    MBBox b = port->GetBBox();
    transform_.Forward(b);
    XOMColor colour;
    MPaletteColour(warn ? 8 : 7, &colour);
    dc_->Change(wuxDrawColor, &colour, wuxLineWidth, 2, wuxDrawBuffer, WUXDrawFront, wuxEnd);
    const XOMRect r(b.x, b.y, b.width, b.height);
    switch (MPortArrowDirection(port)) {
      case 0:
        DrawArrowUp(dc_, r);
        break;
      case 1:
        DrawArrowDown(dc_, r);
        break;
      case 2:
        DrawArrowLeft(dc_, r);
        break;
      default:
        DrawArrowRight(dc_, r);
        break;
    }
    // The drawing context is shared with the other drawing, so it goes back to the back buffer and
    // line width 0.
    dc_->Change(wuxLineWidth, 0, wuxDrawBuffer, WUXDrawBack, wuxEnd);
  }
  char text[512];
  const char* typeName = MPortDataTypeName(port->GetType());
  if (model_->GetSelectedPort() && def)
    std::snprintf(text, sizeof text, "%s Port; %s: Min %d, Max %d Layers", typeName,
                  def->IsMandatory() ? "Mandatory" : "Optional", def->GetLayerMin(), def->GetLayerMax());
  else if (def && *def->GetLabel())
    std::snprintf(text, sizeof text, "%s", def->GetLabel());
  else
    std::snprintf(text, sizeof text, "%s Port", typeName);
  SetStatusHint(text);
}

// ------------------------------------------------------------ hover labels

namespace {

double HoverNow() {
  using namespace std::chrono;
  // A steady clock is used so that setting the system time neither hurries nor delays a label. The
  // result is in seconds, to the millisecond.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 1000.0;
}

// The label waits this long; the timer may come a little early.
constexpr double kHoverDelay = 2.0, kHoverSlack = 0.05;

}  // namespace

// A module pointer that may have gone with a deletion is only compared,
// never followed, until it is found among the model's modules.
static bool ModuleInModel(MModel* model, MModule* module) {
  if (!model || !module) return false;
  for (int i = 0; i < model->GetModuleCount(); ++i)
    if (model->GetModuleAt(i, 0) == module) return true;
  return false;
}

void MCanvas::EraseHoverLabel(const MBBox& label) {
  // An empty box means that no label was drawn, so there is nothing to repaint.
  if (label.width <= 0 || label.height <= 0) return;
  MBBox b = label;
  transform_.Inverse(b);
  if (view_) view_->AddEraseArea(b);
  SendEvent(new MPartialRepaintEvent(this));
}

void MCanvas::HandleModuleNameDisplay(MModule* module) {
  MModule* last = hoveredModule_;
  if (last && module != last) {
    // The module may have been deleted since the last motion, so it is looked for in the model
    // before its label box is read.
    const bool present = ModuleInModel(model_, last);
    DebugOver(2, "Should not be in module (poModule %d  poLastModule %d\n", module ? module->GetModuleId() : 0,
              present ? last->GetModuleId() : 0);
    if (present) {
      EraseHoverLabel(last->GetLabelBox());
      // The empty box marks the label as gone, so that EraseHoverLabel does not repaint for it
      // again.
      last->SetLabelBox(MBBox(0, 0, 0, 0));
    }
    hoveredModule_ = nullptr;
    moduleEnterTime_ = HoverNow();
  }
  if (!module || module == hoveredModule_) return;
  DebugOver(2, "Enter or leave module (poModule %d poModulePort %d )\n", module->GetModuleId(),
            hoveredPort_ ? hoveredPort_->GetPortId() : 0);
  hoveredModule_ = module;
  moduleEnterTime_ = HoverNow();
  // Timers started earlier are not cancelled. HoverTimerCB checks the time since entering instead:
  // if one module is entered at 10.0 and the next at 11.5, the timer at 12.0 sees 0.5 seconds and
  // draws nothing, and the one at 13.5 draws the label.
  SendDelayedEvent(new MHoverTimerEvent(this), kHoverDelay);
}

void MCanvas::HoveredPortDestroyCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  if (event->GetSource() == canvas->hoveredPort_) canvas->hoveredPort_ = nullptr;
}

void MCanvas::HandlePortInfoDisplay(MPort* port) {
  MPort* last = hoveredPort_;
  if (last && port != last) {
    DebugOver(2, "Should not be in port (poPort %d  poLastPort %d\n", port ? port->GetPortId() : 0, last->GetPortId());
    // Unlike the module pointer, this one is cleared by a callback when the port is destroyed, so
    // it can be followed without a search. The callback is removed here so that entering the port
    // again does not register it twice.
    last->RemoveCallback(MPortDestroyEvent::Code, HoveredPortDestroyCB, EvAny, this, this);
    EraseHoverLabel(last->GetLabelRect());
    last->SetLabelRect(MBBox(0, 0, 0, 0));
    hoveredPort_ = nullptr;
    portEnterTime_ = HoverNow();
  }
  if (!port || port == hoveredPort_) return;
  DebugOver(2, "Enter or leave port (poPort %d poLastPort %d )\n", port->GetPortId(), last ? last->GetPortId() : 0);
  hoveredPort_ = port;
  port->AddCallback(MPortDestroyEvent::Code, HoveredPortDestroyCB, EvImmediate, this, this);
  portEnterTime_ = HoverNow();
  SendDelayedEvent(new MHoverTimerEvent(this), kHoverDelay);
}

void MCanvas::HoverTimerCB(XOMEvent* event) {
  auto* canvas = static_cast<MCanvas*>(event->GetUserData());
  if (!canvas->model_ || !canvas->view_ || !canvas->dc_) return;
  MModuleView* modules = canvas->view_->GetModuleView();
  // The labels go on the window only: a repaint from the pixmap takes them.
  canvas->dc_->Change(wuxDrawBuffer, WUXDrawFront, wuxEnd);
  if (MModule* module = canvas->hoveredModule_; ModuleInModel(canvas->model_, module)) {
    const double now = HoverNow();
    DebugOver(2, "1a dCurrent = %f, dPrevious = %f\n", now, canvas->moduleEnterTime_);
    // The slack lets a timer that fires slightly early still count, as from 1.95 seconds on.
    // Without it the label could fail to appear, since no further timer follows until something
    // else is entered.
    if (now - canvas->moduleEnterTime_ >= kHoverDelay - kHoverSlack) {
      DebugOver(2, "<poLastModule %d>\n", module->GetModuleId());
      if (modules) modules->DrawNameLabel(module);
    }
  }
  if (MPort* port = canvas->hoveredPort_) {
    const double now = HoverNow();
    DebugOver(2, "1a dCurrent = %f, dPrevious = %f\n", now, canvas->portEnterTime_);
    if (now - canvas->portEnterTime_ >= kHoverDelay - kHoverSlack) {
      DebugOver(2, "<poLastPort %d>\n", port->GetPortId());
      if (modules && modules->GetPortView()) modules->GetPortView()->DrawPortLabel(port);
    }
  }
  // Later drawing expects the back buffer, so this has to be reached on each path after the switch
  // to the front one; the early return comes before that switch.
  canvas->dc_->Change(wuxDrawBuffer, WUXDrawBack, wuxEnd);
}
