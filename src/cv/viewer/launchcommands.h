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

// What a script wrote, from the result text the script-command window
// hands back: the first line names the file between double quotes, each
// further line "%n = ..." an image channel and "%%n = ..." a bitmap
// segment it assigned. Those layers are described as modelling results
// and drawn again, or added to the current map when add is set. 1 when
// the text named a file that could be opened.
ZYQ_API int ApplyScriptResult(int add, const char* result);

// The developers' windows of later pieces; a null entry opens nothing.
struct TYRNDebugWindowHooks {
  void (*sniffer)(const char* codes, const char* sources, const char* targets);
  void (*clipboardViewer)();
  void (*undoViewer)();
  // The script-command window over the input files (the first entry
  // stands for none), calling done with its result text.
  void (*scriptCommandWindow)(const char* const* inputs, int count, int (*done)(int add, const char* result));
};
// Answers the table installed before; null empties it.
ZYQ_API const TYRNDebugWindowHooks* TYRNSetDebugWindowHooks(const TYRNDebugWindowHooks* hooks);

// Binds the debug commands and installs the launcher handlers for the
// configured commands; before the action definitions are read.
ZYQ_API void RegisterDebugCommands();
// "ExecuteVORN" runs its text as a script command line, "ExecuteVORNScript"
// the script file it names as the procedure "ProcessFile", both in the
// shell's script session.
ZYQ_API void RegisterScriptCommands();
ZYQ_API void InstallLauncherHandlers();
