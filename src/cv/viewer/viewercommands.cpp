// The helpers every viewer handler shares (target, project, window, selected layers, busy cursor), binding the
// viewer's handlers to their actions at start-up, and the editing-mode toggles.
#include "cv/viewer/viewercommands.h"

#include <strings.h>

#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/layout/srdactions.h"
#include "cv/layout/srdfactories.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/symeditactions.h"
#include "cv/viewer/launchcommands.h"
#include "cv/viewer/viewwindow.h"

namespace {

// The number of ViewerBusyCursor objects alive. Handlers can call each other while each holds one,
// and the cursor changes just when this leaves or reaches 0.
int gBusyDepth = 0;

// Null for a null object as well as for another kind of machine, which the hooks below treat
// alike.
FSMPED* AsMachine(XOMEvObject* object) { return dynamic_cast<FSMPED*>(object); }

// The table used until another is installed, built once by the lambda that is called on the spot.
// It has no findButton and no setPressed, so with it modes are switched but no button changes.
const TYRNPEDModeHooks kOwnPEDHooks = [] {
  TYRNPEDModeHooks hooks{};
  // The window must not be null; TogglePEDMode checks it before the call.
  hooks.editMachine = [](TYRNViewWindow* window) -> XOMEvObject* { return window->GetEditMachine(); };
  hooks.currentMode = [](XOMEvObject* machine) -> const char* {
    PEDMode* mode = AsMachine(machine) ? AsMachine(machine)->GetCurrentMode() : nullptr;
    return mode ? mode->GetNameRef() : nullptr;
  };
  hooks.installDefault = [](XOMEvObject* machine) {
    if (FSMPED* fsm = AsMachine(machine)) fsm->InstallDefault(1, 1);
  };
  hooks.installMode = [](XOMEvObject* machine, const char* name) -> XOMEvObject* {
    FSMPED* fsm = AsMachine(machine);
    if (!fsm) return nullptr;
    fsm->InstallModeByName(name, 1, 1);
    PEDMode* mode = fsm->GetCurrentMode();
    // Success is judged by reading the current mode back and comparing names. If the machine ended
    // up in another mode the answer is null, so no caller attaches itself to the wrong one.
    return mode && mode->GetNameRef() && !strcasecmp(mode->GetNameRef(), name) ? mode : nullptr;
  };
  return hooks;
}();

const TYRNPEDModeHooks* gPEDHooks = &kOwnPEDHooks;

// Runs when a mode is left. The event's source is the mode and its target the button, as
// TogglePEDMode passed them to AddCallback.
void ModeEndedCB(XOMEvent* event) {
  if (gPEDHooks->setPressed) gPEDHooks->setPressed(event->GetTarget(), 0);
  // The button is told once, for the mode it was pressed for.
  if (XOMEvObject* mode = event->GetSource())
    mode->RemoveCallback(PEDLeavingModeEvent::Code, ModeEndedCB, EvAny, event->GetTarget(), nullptr);
}

// The action's name doubles as the name of the mode; without an action the name is null and
// nothing is toggled.
VORNNode* PEDModeCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  TogglePEDMode(action, action ? action->GetNameRef() : nullptr);
  return nullptr;
}

}  // namespace

// -------------------------------------------------------------- shared

ViewerBusyCursor::ViewerBusyCursor() {
  // The depth is compared before it is raised, so a second object inside the first finds 1 and
  // leaves the cursor alone.
  if (gBusyDepth++ == 0)
    if (TKVApp* app = GetTKVApp()) app->SetCursor(1, 0);
}

ViewerBusyCursor::~ViewerBusyCursor() {
  // Lowered first and then compared: with two objects alive the inner one reaches 1 and does
  // nothing, and the outer one reaches 0 and restores the cursor.
  if (--gBusyDepth == 0)
    if (TKVApp* app = GetTKVApp()) app->SetCursor(0, 0);
}

int ViewerBusyCursor::Depth() { return gBusyDepth; }

// Null for an index out of range, a missing node or a node that is not a string. The text is the
// node's own and not a copy, so it must not be used after the node is freed.
const char* ViewerArgText(int argc, VORNNode** argv, int index) {
  if (index < 0 || index >= argc || !argv || !argv[index] || argv[index]->kind != VORN_STRING) return nullptr;
  return argv[index]->value.text;
}

TYRNProject* ViewerProject() { return TYRNGetCurrentProject(); }

TYRNViewWindow* ViewerWindow() {
  TYRNProject* project = ViewerProject();
  // Also null when the project's window is of another type, so handlers must test the result even
  // with a project open.
  return project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
}

TYRNMap* ViewerCurrentMap() {
  TYRNProject* project = ViewerProject();
  return project ? dynamic_cast<TYRNMap*>(project->GetCurrentMap()) : nullptr;
}

namespace {

// Walks the tree depth first. A vector layer ends its branch whether or not it has a selection;
// other objects are searched further down.
void CollectSelectedLayers(TYRNObject* object, TYRNMapVectorLayer** layers, int capacity, int* count) {
  for (int i = 0; i < object->GetChildCount(); ++i) {
    TYRNObject* child = object->GetChild(i);
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(child);
    Selection* selection = layer ? layer->GetSelection() : nullptr;
    if (selection && selection->GetCount() > 0) {
      // The count goes on past the capacity while the writing stops: with room for 1 and three
      // selected layers, the first is stored and the count is 3.
      if (*count < capacity) layers[*count] = layer;
      ++*count;
    } else if (!layer) {
      CollectSelectedLayers(child, layers, capacity, count);
    }
  }
}

}  // namespace

int ViewerSelectedLayers(TYRNMap* map, TYRNMapVectorLayer** layers, int capacity) {
  int count = 0;
  // Without an array the capacity is taken as 0, which turns the call into a plain count. Callers
  // that pass an array must not read beyond its capacity, even if the answer is larger.
  if (map) CollectSelectedLayers(map, layers, layers ? capacity : 0, &count);
  return count;
}

void ViewerSetCommandButtonPressed(TYRNViewWindow* window, TYRNAction* action, int pressed) {
  const TYRNPEDModeHooks& hooks = *gPEDHooks;
  XOMEvObject* button = window && action && hooks.findButton ? hooks.findButton(window, action) : nullptr;
  if (button && hooks.setPressed) hooks.setPressed(button, pressed);
}

void RunViewerCommand(const char* name) {
  // The action runs without target and arguments, so its handler falls back on the current
  // project, window or map. The result is not used and is freed here; an unknown name does
  // nothing.
  if (TYRNAction* action = FindAction(name)) FreeValueNode(action->Invoke(nullptr, 0, nullptr));
}

// ------------------------------------------------------------ start-up

void RegisterViewerCommands() {
  // Configured "EXEC" and "VORN" commands take their handlers as the file
  // is read.
  InstallLauncherHandlers();
  // If the definitions cannot be loaded, none of the handlers below are bound.
  if (!LoadActionDefinitions("actions")) return;
  BindViewerCommands();
}

void BindViewerCommands() {
  RegisterProjectCommands();
  RegisterViewCommands();
  RegisterClipboardCommands();
  RegisterGroupCommands();
  RegisterMapCommands();
  RegisterAreaCommands();
  RegisterLayerCommands();
  RegisterUndoCommands();
  RegisterToolCommands();
  RegisterPEDModeCommands();
  RegisterDebugCommands();
  RegisterSurroundCommands();
  SRDInstallElementProperties();
  BindSymbolEditorActions();
}

void ShowStartupMessages() {
  // Comes before the count so that messages raised while reading are among those that open the
  // message centre.
  TYRNInitialDisplay::ReadAtStartup();
  // The count is taken first: the start's messages are marked seen whether
  // or not the window can come up, so the next long operation opens the
  // centre only for its own.
  TYRNMessageCentre* centre = GetMessageCentre();
  const int unseen = centre->GetUnseenCount();
  centre->MarkAllSeen();
  if (unseen > 0) RunViewerCommand("OpenMessageCentre");
}

// ----------------------------------------------------------- edit modes

const TYRNPEDModeHooks* TYRNSetPEDModeHooks(const TYRNPEDModeHooks* hooks) {
  // The former table is returned even when it is the built-in one, unlike in
  // TYRNSetViewCommandHooks, where that case answers null.
  const TYRNPEDModeHooks* former = gPEDHooks;
  gPEDHooks = hooks ? hooks : &kOwnPEDHooks;
  return former;
}

void RegisterPEDModeCommands() {
  static const char* const kModes[] = {"PEDZoomArea", "PEDELT",          "PEDMeasure",    "PEDRotate",
                                       "PEDElement",  "PEDSearchCircle", "PEDSearchArea", "PEDSelectToolViewer"};
  for (const char* name : kModes) BindActionHandler(name, PEDModeCB, nullptr);
}

// Choosing the running mode again ends it, and choosing another replaces it. With PEDMeasure
// running, its button returns to the default mode, while PEDRotate goes through the default mode
// and then installs its own.
void TogglePEDMode(TYRNAction* action, const char* modeName) {
  TYRNViewWindow* window = ViewerWindow();
  const TYRNPEDModeHooks& hooks = *gPEDHooks;
  XOMEvObject* machine = window && hooks.editMachine ? hooks.editMachine(window) : nullptr;
  if (!machine || !modeName) return;
  const char* current = hooks.currentMode ? hooks.currentMode(machine) : nullptr;
  // Must be settled before the default mode is installed, since that changes the current mode and
  // may end the life of the name that current points to.
  const bool same = current && !strcasecmp(current, modeName);
  if (hooks.installDefault) hooks.installDefault(machine);
  if (same) return;
  XOMEvObject* mode = hooks.installMode ? hooks.installMode(machine, modeName) : nullptr;
  XOMEvObject* button = action && hooks.findButton ? hooks.findButton(window, action) : nullptr;
  // The mode stays installed even when no button is found; there is then nothing to press or
  // release.
  if (!button) return;
  if (hooks.setPressed) hooks.setPressed(button, 1);
  // The button travels as the callback's target, which is how ModeEndedCB knows which one to
  // release when the mode is left.
  if (mode) mode->AddCallback(PEDLeavingModeEvent::Code, ModeEndedCB, EvImmediate, button, nullptr);
}
