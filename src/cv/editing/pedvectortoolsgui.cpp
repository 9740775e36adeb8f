// The vector tools window's building beside the viewer, its tool and vertex buttons' sensitivity and pressed
// state, and its close, key and project callbacks.
#include "cv/editing/pedvectortoolsgui.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cv/app/appevents.h"
#include "cv/editing/fsmped.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewwindow.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace {

// The tool buttons in bar order; the two groups have no action of their
// own and are made here.
const char* const kToolActions[kVTButtonCount] = {"VETFind",  "VETReverse", "VETAddVertex", "VETJoin",
                                                  "VETSplit", "VETExtend",  "VETMerge",     "CloseShape",
                                                  nullptr,    nullptr,      "VETBreak"};
// Indexed by the vertex button constants, so the order here must match them: SetVertexButtons,
// DisableVertexButtons and the show-vertices setters address these slots by number.
const char* const kVertexActions[kVBCount] = {"StartVertex", "PreviousVertex", "MidVertex",  "NextVertex",
                                              "EndVertex",   "ShowVertices",   "VertexPanel"};

// A tool button that stands for two actions. BuildWindow makes its button, GroupRule derives when
// it can be used and GroupSelectCB runs its press.
struct Group {
  int index;
  const char* name;
  const char* label;
  // What a press of the group's button runs: its first item.
  const char* first;
  // Counts only towards the group's rule; pressing the button never runs it.
  const char* second;
};
// The order matters: GroupSelectCB recognises the rotation group as entry 1. Each index must also
// be a null slot of kToolActions, or BuildWindow would overwrite the group's button with an
// action's.
const Group kGroups[] = {
    {kVTMirror, "MirrorToolsBBD", "@MirrorTools:Mirror Tools", "MirrorX", "MirrorY"},
    {kVTRotation, "RotationToolsBBD", "@RotationTools:Rotation Tools", "FreeRotation", "RotationByAngle"}};

// The group's button can be used while any of its actions can:
// "(rule)|(rule)" over the actions' own rules.
std::string GroupRule(const Group& group) {
  // With rules A and B the result is "(A)|(B)"; the parentheses keep an operator inside one rule
  // from binding across the bar. An action that isn't found or has no rule adds nothing, so the
  // result can be A's part alone or empty.
  std::string rule;
  for (const char* item : {group.first, group.second}) {
    TYRNAction* action = FindAction(item);
    const char* own = action ? action->GetPreconditionRef() : nullptr;
    if (!own || !*own) continue;
    if (!rule.empty()) rule += "|";
    rule += "(" + std::string(own) + ")";
  }
  return rule;
}

// The cast is valid because the constructor stores a PEDVectorToolsGUI pointer, and no other type,
// in the table's window field.
PEDVectorToolsGUI* Of(void* window) { return static_cast<PEDVectorToolsGUI*>(window); }

// A template shared by all tool windows, with its window field left null. The lambdas capture
// nothing, which is what lets them convert to plain function pointers; the window arrives as the
// first argument instead.
const PEDVectorToolButtons kButtonTable = [] {
  PEDVectorToolButtons t{};
  t.setToolSensitive = [](void* w, int i, int on) { Of(w)->SetToolSensitive(i, on); };
  t.setToolPressed = [](void* w, int i, int on) { Of(w)->SetToolPressed(i, on); };
  t.setVertexButtons = [](void* w, int s, int p, int m, int n, int e) { Of(w)->SetVertexButtons(s, p, m, n, e); };
  t.disableVertexButtons = [](void* w) { Of(w)->DisableVertexButtons(); };
  t.setShowVerticesSensitive = [](void* w, int on) { Of(w)->SetShowVerticesSensitive(on); };
  t.setShowVerticesPressed = [](void* w, int on) { Of(w)->SetShowVerticesPressed(on); };
  return t;
}();

// Null is expected here: a slot stays empty when its action isn't found or the window was never
// built, and callers rely on this check.
void SetButton(YXTButconDefn* button, int sensitive, int pressed) {
  if (!button) return;
  button->SetSensitive(sensitive);
  button->SetPressed(pressed, nullptr);
}

}  // namespace

// The button table has to be complete before the manager is made from it, and the buttons have to
// exist before they are switched off. Every tool and vertex button therefore starts insensitive
// and released, until the tools report otherwise through the table.
PEDVectorToolsGUI::PEDVectorToolsGUI(FSMPED* editMachine, WUXParent* parent, const char* viewerName, TYRNObject* owner)
    : TYRNObject(nullptr, "PEDVectorToolsGUI"), machine(editMachine), project(owner) {
  PEDVectorToolButtons table = kButtonTable;
  table.window = this;
  manager = new PEDVectorToolsMgr(machine, &table);
  manager->AddCallback(PEDEnteringModeEvent::Code, ManagerEnteringCB, EvUrgent, this, nullptr);
  BuildWindow(parent, viewerName);
  DisableVertexButtons();
  for (int i = 0; i < kVTButtonCount; ++i) SetToolSensitive(i, 0);
  SetShowVerticesSensitive(0);
  if (project) project->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, this, nullptr);
}

// Callbacks on the rotation mode, the project and the manager are removed before anything is
// deleted, so none of them can call back into a half-destroyed window.
PEDVectorToolsGUI::~PEDVectorToolsGUI() {
  WatchRotation(nullptr);
  if (project) project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The manager goes before the machine whose children its tools are.
  if (manager) manager->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  delete manager;
  manager = nullptr;
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->Popdown();
    window->DestroyNow();
  }
  window = nullptr;
  // The bars were made with the window as their parent, so they are only forgotten here and not
  // destroyed one by one.
  toolBar = vertexBar = nullptr;
  // The definitions are this window's own: their names carry its bars'.
  for (YXTButconDefn*& b : toolButtons) {
    // The loop variable is a reference to the pointer, so the null written next lands in the array
    // itself.
    if (b) b->DestroyNow();
    b = nullptr;
  }
  for (YXTButconDefn*& b : vertexButtons) {
    if (b) b->DestroyNow();
    b = nullptr;
  }
}

// Without a parent nothing is built: the window and its buttons stay null, which the other methods
// check for. The viewer's name goes into each widget name to keep the windows of several viewers
// apart.
void PEDVectorToolsGUI::BuildWindow(WUXParent* parent, const char* viewerName) {
  if (!parent) return;
  const char* viewer = viewerName ? viewerName : "";
  char name[256];
  std::snprintf(name, sizeof name, "VECEditingW-%s", viewer);
  window = new WUXWindow(parent, name, wuxTitle, "@VTToolbar-VectorEdit:Vector Editing Tools", wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseRequestCB, EvImmediate, this, nullptr);
  window->AddCallback(WUXKeyPressEvent::Code, KeyPressCB, EvImmediate, this, nullptr);
  std::snprintf(name, sizeof name, "VecEditToolsTB-%s", viewer);
  toolBar = new YXTButconBar(window, name, wuxButtonStyle, 5, wuxEnd);
  std::snprintf(name, sizeof name, "VerticesToolsTB-%s", viewer);
  vertexBar = new YXTButconBar(window, name, wuxButtonStyle, 5, wuxEnd);
  // Returns null for a null name, an unknown action or an action that yields no definition; the
  // slot then stays empty and the bar simply lacks that button.
  auto fromAction = [](YXTButconBar* bar, const char* action) -> YXTButconDefn* {
    TYRNAction* a = action ? FindAction(action) : nullptr;
    auto* button = a ? static_cast<YXTButconDefn*>(a->CreateButtonDefinition(bar, nullptr)) : nullptr;
    if (button) bar->AddButcon(button, 0);
    return button;
  };
  // Buttons are added in index order, so the groups land at 8 and 9, between the close and break
  // tools, where kToolActions holds null.
  for (int i = 0; i < kVTButtonCount; ++i) {
    for (const Group& g : kGroups)
      if (g.index == i) {
        toolButtons[i] = new YXTButconDefn(nullptr, g.name, wuxText, g.label, wuxHintText, g.label, YXTResGroup,
                                           "VectorTools", wuxEnd);
        // The user data is the very pointer held in kGroups, which GroupSelectCB later compares by
        // address; a copy of the string would not match.
        toolButtons[i]->AddCallback(YXTButconSelectEvent::Code, GroupSelectCB, EvImmediate, this,
                                    const_cast<char*>(g.first));
        toolBar->AddButcon(toolButtons[i], 0);
      }
    if (kToolActions[i]) toolButtons[i] = fromAction(toolBar, kToolActions[i]);
  }
  for (int i = 0; i < kVBCount; ++i) vertexButtons[i] = fromAction(vertexBar, kVertexActions[i]);
  WUXArrangeGrid(WUXOVertical, 2, 0, 0, wuxElement, toolBar, wuxElement, vertexBar, wuxEnd);
  // The groups have no action whose definition follows the viewer's
  // rules, so they are tied to them here.
  auto* owner = dynamic_cast<TYRNProject*>(project);
  auto* rules = dynamic_cast<TYRNViewWindow*>(owner ? owner->GetViewWindow() : nullptr);
  int linked = 0;
  for (const Group& g : kGroups) linked += TYRNTieDownLinker::Link(toolButtons[g.index], GroupRule(g).c_str(), rules);
  // One update request serves both groups, and none is made when nothing was linked.
  if (linked) rules->GetUpdateItem()->RequestUpdate();
}

YXTButconDefn* PEDVectorToolsGUI::GetToolButton(int index) const {
  return index >= 0 && index < kVTButtonCount ? toolButtons[index] : nullptr;
}

YXTButconDefn* PEDVectorToolsGUI::GetVertexButton(int index) const {
  return index >= 0 && index < kVBCount ? vertexButtons[index] : nullptr;
}

void PEDVectorToolsGUI::ActivateFind() {
  if (window) {
    // Read before placed is set, so the window is positioned only on its first showing and later
    // showings don't move it. Popup comes first because PlaceBesideViewer gives up on a window
    // that isn't realized.
    const bool first = !placed;
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    placed = 1;
    if (first) PlaceBesideViewer();
  }
  char name[160];
  // The name includes the manager's address, which picks this viewer's find tool and not
  // another's.
  manager->ToolName("PEDFind", name, sizeof name);
  if (machine) machine->InstallModeByName(name, 1, 1);
}

// The window opens centred on its viewer, where it would take the clicks
// meant for the view: it goes below the viewer, else above, right or left
// of it, on the screen; where none fits it stays.
void PEDVectorToolsGUI::PlaceBesideViewer() {
  auto* viewer = dynamic_cast<WUXWindow*>(window ? window->GetParent() : nullptr);
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!viewer || !display || !viewer->IsRealized() || !window->IsRealized()) return;
  int vx = 0, vy = 0, tx = 0, ty = 0;
  viewer->GetFramePosition(&vx, &vy);
  window->GetFramePosition(&tx, &ty);
  const int vw = viewer->GetOuterXSize(), vh = viewer->GetOuterYSize();
  const int w = window->GetOuterXSize(), h = window->GetOuterYSize();
  const int sw = display->GetXSize(), sh = display->GetYSize();
  // Also guarantees that the upper clamp bounds below, sw - w and sh - h, are not negative.
  if (w <= 0 || h <= 0 || w > sw || h > sh) return;
  const int candidates[4][2] = {{vx, vy + vh}, {vx, vy - h}, {vx + vw, vy}, {vx - w, vy}};
  for (const auto& c : candidates) {
    // Each candidate is pushed onto the screen and dropped if that makes it cover the viewer. On a
    // 1280x800 screen with an 800x600 viewer at (100,100) and a 300x200 window, below clamps to y
    // 600 and overlaps, above clamps to y 0 and overlaps, and right gives (900,100), which only
    // touches the edge and is taken.
    const int x = std::min(std::max(c[0], 0), sw - w), y = std::min(std::max(c[1], 0), sh - h);
    const bool overlaps = x < vx + vw && vx < x + w && y < vy + vh && vy < y + h;
    if (overlaps) continue;
    // Move works on the window's offset while x and y are frame positions, so the offset is
    // shifted by the difference: offset 405 with frame 400 and target 900 gives 905.
    window->Move(window->GetXOff() + x - tx, window->GetYOff() + y - ty);
    return;
  }
}

// The window is hidden, not destroyed, so ActivateFind can show it again.
void PEDVectorToolsGUI::InstallDefaultMode() {
  if (window) window->Popdown();
  if (machine) machine->InstallDefault(1, 1);
}

// Also makes the button sensitive, even when pressed is 0.
void PEDVectorToolsGUI::SetToolPressed(int index, int pressed) { SetButton(GetToolButton(index), 1, pressed); }

// Also releases the button, whichever way the sensitivity goes. The index comes back unchanged,
// even one out of range.
int PEDVectorToolsGUI::SetToolSensitive(int index, int sensitive) {
  SetButton(GetToolButton(index), sensitive, 0);
  return index;
}

void PEDVectorToolsGUI::SetVertexButtons(int start, int previous, int mid, int next, int end) {
  // All five or nothing: one missing button leaves the others as they were.
  for (int i = kVBStart; i <= kVBEnd; ++i)
    if (!vertexButtons[i]) return;
  // Indexed by the button constants directly, so kVBStart must be 0 and the five must follow in
  // this order.
  const int pressed[] = {start, previous, mid, next, end};
  for (int i = kVBStart; i <= kVBEnd; ++i) SetButton(vertexButtons[i], 1, pressed[i]);
}

void PEDVectorToolsGUI::DisableVertexButtons() {
  for (int i = kVBStart; i <= kVBEnd; ++i) SetButton(vertexButtons[i], 0, 0);
}

void PEDVectorToolsGUI::SetShowVerticesPressed(int pressed) { SetButton(vertexButtons[kVBShowVertices], 1, pressed); }

void PEDVectorToolsGUI::SetShowVerticesSensitive(int sensitive) {
  SetButton(vertexButtons[kVBShowVertices], sensitive, 0);
}

// Sends the event on as this window's own, so listeners need to know only the window and not its
// manager.
void PEDVectorToolsGUI::ManagerEnteringCB(XOMEvent* event) {
  auto* self = static_cast<PEDVectorToolsGUI*>(event->GetTarget());
  self->SendEvent(new PEDEnteringModeEvent(self));
}

void PEDVectorToolsGUI::CloseRequestCB(XOMEvent* event) {
  static_cast<PEDVectorToolsGUI*>(event->GetTarget())->InstallDefaultMode();
}

// Delete typed in this window goes to the find tool whatever mode is current. It gets a null key
// event, so PEDFind::DeletePressed must not depend on one.
void PEDVectorToolsGUI::KeyPressCB(XOMEvent* event) {
  auto* self = static_cast<PEDVectorToolsGUI*>(event->GetTarget());
  if (static_cast<WUXKeyEvent*>(event)->GetKey() != WUXKeyDelete || !self->manager || !self->machine) return;
  char name[160];
  self->manager->ToolName("PEDFind", name, sizeof name);
  if (auto* find = dynamic_cast<PEDFind*>(self->machine->GetNamedChild(name))) find->DeletePressed(nullptr);
}

void PEDVectorToolsGUI::ProjectGoneCB(XOMEvent* event) {
  auto* self = static_cast<PEDVectorToolsGUI*>(event->GetTarget());
  // Cleared first so the destructor doesn't remove callbacks from a project that is already being
  // destroyed.
  self->project = nullptr;
  self->DestroyNow();
}

void PEDVectorToolsGUI::GroupSelectCB(XOMEvent* event) {
  auto* self = static_cast<PEDVectorToolsGUI*>(event->GetTarget());
  if (TYRNAction* action = FindAction(static_cast<const char*>(event->GetUserData())))
    TYRNAction::InvokeIfSensitive(action, nullptr, 0, nullptr);
  // The mode is looked up after the action has run, since the action may have been missing,
  // insensitive or without effect. The rotation button stays pressed only if a PEDRotate mode is
  // really current.
  PEDMode* mode = self->machine ? self->machine->GetCurrentMode() : nullptr;
  const bool rotationGroup = event->GetUserData() == kGroups[1].first;
  if (!rotationGroup || !mode || strcmp(mode->GetClassName(), "PEDRotate")) return;
  self->SetToolPressed(kVTRotation, 1);
  self->WatchRotation(mode);
}

// Watches at most one mode: the old one's callbacks go before the new one's are added, so passing
// the same mode twice doesn't register twice. Null just stops watching.
void PEDVectorToolsGUI::WatchRotation(TYRNObject* mode) {
  if (rotation) {
    rotation->RemoveCallback(PEDLeavingModeEvent::Code, RotationEndedCB, EvAny, this, nullptr);
    rotation->RemoveCallback(WObjectDestroyEvent::Code, RotationEndedCB, EvAny, this, nullptr);
  }
  rotation = mode;
  if (!rotation) return;
  rotation->AddCallback(PEDLeavingModeEvent::Code, RotationEndedCB, EvImmediate, this, nullptr);
  rotation->AddCallback(WObjectDestroyEvent::Code, RotationEndedCB, EvImmediate, this, nullptr);
}

void PEDVectorToolsGUI::RotationEndedCB(XOMEvent* event) {
  auto* self = static_cast<PEDVectorToolsGUI*>(event->GetTarget());
  // Leaving and destruction both lead here; unwatching first keeps the later one from reporting
  // again and drops the pointer before the mode is gone.
  self->WatchRotation(nullptr);
  // Calls the button directly because SetToolPressed would also make it sensitive, overriding the
  // state its linked rule gave it.
  if (YXTButconDefn* button = self->toolButtons[kVTRotation]) button->SetPressed(0, nullptr);
}
