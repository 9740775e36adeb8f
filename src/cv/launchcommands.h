// The developers' debug commands and the handlers of configured commands
// that start an outside program ("EXEC…") or run a script file ("VORN…").
#pragma once

#include "platform/export/zyqapi.h"

class TYRNAction;
class TYRNObject;
struct VORNNode;

// Program, working directory and argument text from the values (or the
// action's own path and options, in the user's home). The program is run
// by its path with the argument text split at blanks (double quotes
// grouping) into its arguments, never through a command interpreter, so a
// ";" or "$(…)" in the text reaches it as written. Waits for its end.
ZYQ_API VORNNode* RunProgramCommand(TYRNAction* action, TYRNObject* target, int argc, VORNNode** argv);
// Runs the script file (the first value, or the action's path) as the
// procedure "ProcessFile"; a missing file is reported (error 77).
ZYQ_API VORNNode* ProcessFileCommand(TYRNAction* action, TYRNObject* target, int argc, VORNNode** argv);

// The developers' windows of later pieces; a null entry opens nothing.
struct TYRNDebugWindowHooks {
  void (*sniffer)(const char* codes, const char* sources, const char* targets);
  void (*clipboardViewer)();
  void (*undoViewer)();
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNDebugWindowHooks* TYRNSetDebugWindowHooks(const TYRNDebugWindowHooks* hooks);

// Binds the debug commands and installs the launcher handlers for the
// configured commands; before the action definitions are read.
ZYQ_API void RegisterDebugCommands();
ZYQ_API void InstallLauncherHandlers();
