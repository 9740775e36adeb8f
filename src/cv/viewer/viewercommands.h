// The viewer's side of the named commands: at start-up every command name
// the viewer implements gets its handler (and, where one is needed, its
// sensitivity predicate) bound in the action of that name, which the
// command definition file "actions" defines. A name the file lacks stays
// unbound. Handlers take (action, target or null, count, values), fall
// back to the project's active objects and viewer window when the target
// is null, and do nothing for a missing or unsuitable target.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNAction;
class TYRNMap;
class TYRNMapVectorLayer;
class TYRNObject;
class TYRNProject;
class TYRNViewWindow;
class XOMEvObject;
struct VORNNode;

// Loads "actions" and binds the viewer's commands; nothing is bound when
// the file cannot be loaded.
ZYQ_API void RegisterViewerCommands();
// Binds into the actions already loaded.
ZYQ_API void BindViewerCommands();
// Reads the initial display (or builds the default one), then shows what
// the start has posted so far: the message centre opens when any of it is
// unseen, and all of it counts as seen from then on.
ZYQ_API void ShowStartupMessages();

// The routines of the command groups, in the order the start-up calls
// them.
ZYQ_API void RegisterProjectCommands();
ZYQ_API void RegisterViewCommands();
ZYQ_API void RegisterClipboardCommands();
ZYQ_API void RegisterGroupCommands();
ZYQ_API void RegisterMapCommands();
ZYQ_API void RegisterAreaCommands();
ZYQ_API void RegisterLayerCommands();
ZYQ_API void RegisterUndoCommands();
ZYQ_API void RegisterToolCommands();
// The layer commands that the tool commands bind.
ZYQ_API void RegisterLayerToolCommands();
ZYQ_API void RegisterPEDModeCommands();

// The edit-mode toggle: the named mode, or back to "PEDDefault" when that
// mode is the current one.
ZYQ_API void TogglePEDMode(TYRNAction* action, const char* modeName);

// Where the toggles meet the viewer window's edit-mode machine and its tool
// area; a null entry leaves that step out.
struct TYRNPEDModeHooks {
  // The window's edit-mode machine, or null.
  XOMEvObject* (*editMachine)(TYRNViewWindow* window);
  // The name of the installed mode, or null.
  const char* (*currentMode)(XOMEvObject* machine);
  void (*installDefault)(XOMEvObject* machine);
  // Installs the named mode and answers the mode object, or null.
  XOMEvObject* (*installMode)(XOMEvObject* machine, const char* name);
  // The command's button definition in the window's tool area, or null.
  XOMEvObject* (*findButton)(TYRNViewWindow* window, TYRNAction* action);
  void (*setPressed)(XOMEvObject* button, int pressed);
};
// Answers the table installed before; null brings back the viewer's own.
ZYQ_API const TYRNPEDModeHooks* TYRNSetPEDModeHooks(const TYRNPEDModeHooks* hooks);

// ---- what every handler uses ----

// Shows the command's tool button of the window pressed or released.
ZYQ_API void ViewerSetCommandButtonPressed(TYRNViewWindow* window, TYRNAction* action, int pressed);

// The busy cursor for the life of the object: every path out of a handler
// switches it off again.
class ZYQ_API ViewerBusyCursor {
 public:
  ViewerBusyCursor();
  ~ViewerBusyCursor();
  ViewerBusyCursor(const ViewerBusyCursor&) = delete;
  ViewerBusyCursor& operator=(const ViewerBusyCursor&) = delete;
  // How many are alive.
  static int Depth();
};

// The text of argument index, or null when it is missing or not a text.
ZYQ_API const char* ViewerArgText(int argc, VORNNode** argv, int index);
ZYQ_API TYRNProject* ViewerProject();
ZYQ_API TYRNViewWindow* ViewerWindow();
// The map the project's viewer window shows, else the project's first map.
ZYQ_API TYRNMap* ViewerCurrentMap();
// How many vector layers of the map hold selected shapes; the first
// capacity of them, in the order of the map's tree, go to layers.
ZYQ_API int ViewerSelectedLayers(TYRNMap* map, TYRNMapVectorLayer** layers, int capacity);
// Runs the named command with no target and no values.
ZYQ_API void RunViewerCommand(const char* name);
