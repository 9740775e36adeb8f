// The rotation dialog: the angle and its unit, the turn of the selection
// about its centre, and the panel's life with the rotate mode and project.
#include "cv/viewer/rotationpanel.h"

#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/rastereditpanel.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/unitswidget.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"

namespace {

RotationPanel* gPanel = nullptr;

TYRNViewWindow* ProjectWindow() {
  TKVApp* app = GetTKVApp();
  auto* project = app ? dynamic_cast<TYRNProject*>(app->GetProject(0)) : nullptr;
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

}  // namespace

RotationPanel* RotationPanel::Current() { return gPanel; }

RotationPanel* RotationPanel::GetInstance() {
  if (gPanel) return gPanel;
  TYRNViewWindow* viewer = ProjectWindow();
  WUXWindow* parent = viewer ? viewer->GetToolkitWindow() : nullptr;
  if (!parent) return nullptr;
  gPanel = new RotationPanel(parent);
  return gPanel;
}

RotationPanel::RotationPanel(WUXParent* parent)
    : WUXWindow(parent, "RotationP",
                WUXResList(wuxKeyFromList, wuxTitle, "@RotateSelection:Rotate Selection", wuxResizable, 0, wuxEnd)) {
  angleField = new WUXTextField(this, "AngleTF", wuxFieldType, 1, wuxResizable, 0, wuxEnd);
  units = new UpdateUnitsWidget(0);
  units->AddField(angleField, 0, 0, 0);
  units->SetValue("@@Degrees", angleField, 0.0);
  unitMenu = new WUXOptionMenu(this, "AngleTypeOM", wuxTokenString, "@@Degrees|@@Radian|@@Gradient", wuxEnd);
  WUXArrangeGrid(1, 2, 0, 0, wuxElement, angleField, wuxElement, unitMenu, wuxEnd);
  unitMenu->AddCallback(WUXValueChangedEvent::Code, UnitCB, EvNormal, this, nullptr);
  AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction, OkCB,
                  wuxCallbackTarget, this, wuxEnd);
  AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                  PopdownTargetCB, wuxCallbackTarget, this, wuxEnd);
  AddActionButton("ApplyB", wuxText, "@@Apply", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                  ApplyCB, wuxCallbackTarget, this, wuxEnd);
  AddCallback(WUXPopupEvent::Code, PopupCB, EvNormal, this, nullptr);
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvNormal, this, nullptr);
}

RotationPanel::~RotationPanel() {
  Unhook();
  if (gPanel == this) gPanel = nullptr;
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (unitMenu) unitMenu->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  delete units;
}

void RotationPanel::Unhook() {
  if (project) project->RemoveCallback(WObjectDestroyEvent::Code, DestroyTargetCB, EvAny, this, nullptr);
  if (mode) mode->RemoveCallback(PEDLeavingModeEvent::Code, PopdownTargetCB, EvAny, this, nullptr);
  project = mode = nullptr;
}

void RotationPanel::Apply() {
  TYRNViewWindow* viewer = ProjectWindow();
  SelectionsBoundingBox* box = viewer ? GetSelectionsBoundingBox(viewer->GetView()) : nullptr;
  if (!box || !units) return;
  const double angle = units->GetValueAsDouble("@@Radian", angleField);
  if (!box->RotateSelection(angle)) return;
  box->ApplyTransformation(SelectionTransform{1, nullptr, 0, 0.0});
}

void RotationPanel::PopupCB(XOMEvent* event) {
  auto* self = static_cast<RotationPanel*>(event->GetTarget());
  self->Unhook();
  TKVApp* app = GetTKVApp();
  if (auto* project = app ? dynamic_cast<TYRNProject*>(app->GetProject(0)) : nullptr) {
    self->project = project;
    project->AddCallback(WObjectDestroyEvent::Code, DestroyTargetCB, EvImmediate, self, nullptr);
  }
  TYRNViewWindow* viewer = ProjectWindow();
  FSMPED* machine = viewer ? viewer->GetEditMachine() : nullptr;
  PEDMode* current = machine ? machine->GetCurrentMode() : nullptr;
  if (current && current == machine->GetNamedChild("PEDRotate")) {
    self->mode = current;
    current->AddCallback(PEDLeavingModeEvent::Code, PopdownTargetCB, EvUrgent, self, nullptr);
  }
}

void RotationPanel::PopdownCB(XOMEvent* event) {
  auto* self = static_cast<RotationPanel*>(event->GetTarget());
  self->Unhook();
  if (gPanel == self) gPanel = nullptr;
  self->DestroyNow();
}

void RotationPanel::UnitCB(XOMEvent* event) {
  auto* self = static_cast<RotationPanel*>(event->GetTarget());
  if (self->units && self->unitMenu) self->units->SetUnits(self->unitMenu->GetText());
}

void RotationPanel::OkCB(XOMEvent* event) {
  auto* self = static_cast<RotationPanel*>(event->GetTarget());
  self->Apply();
  self->Popdown();
}

void RotationPanel::ApplyCB(XOMEvent* event) { static_cast<RotationPanel*>(event->GetTarget())->Apply(); }
