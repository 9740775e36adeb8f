// Running script texts: to the end at once, or in slices between
// dispatcher events so that the GUI stays live; the start-up commands of
// the command line and the preferences; and the script items that "menu"
// preference lines add to menu bars.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/xom/events.h"
#include "cv/mapmodel/scriptvalues.h"
#include "platform/export/zyqapi.h"

class TKVApp;
class WUXParent;
struct VORNSession;

// One time-sliced run. It owns its parsed procedure and its copy of the
// text until DestroyThread frees them; the session stays in the
// interpreter's list.
class ZYQ_API MacroThread_t : public XOMEvObject {
 public:
  MacroThread_t(VORNSession* session, int unitsPerSlice, EvPriority priority, VORNNode* procedure, const char* text);
  ~MacroThread_t() override;
  const char* GetClassName() const override { return "MacroThread_t"; }

  VORNSession* GetSession() const { return session; }
  int GetUnitsPerSlice() const { return unitsPerSlice; }
  EvPriority GetPriority() const { return priority; }
  VORNNode* GetProcedure() const { return procedure; }
  // The script text as it was given; null once the run was destroyed.
  const char* GetText() const { return text; }
  // 1 once the completion event was sent: nothing more runs.
  int IsFinished() const { return finished; }
  // 1 once its procedure and text were freed.
  int IsReleased() const { return released; }

 private:
  friend struct MacroRunState;

  VORNSession* session;
  int32_t unitsPerSlice;
  EvPriority priority;
  VORNNode* procedure;
  char* text;
  int finished = 0;
  int contextPopped = 0;
  int released = 0;
};

// The completion event of a run (code 6) and its slice event (code 4).
enum { MACRO_SLICE_CODE = 4, MACRO_DONE_CODE = 6 };

// One-time set-up of the interpreter; the runners call it themselves.
ZYQ_API void VORNInitInterpreter();
// 1 once the set-up ran.
int VORNIsInterpreterInitialized();
// The interpreter's number of the database "Primary", or -1 when it was
// not opened.
int VORNGetPrimaryFileNumber();

// Runs the text to its end in the session (which must be given): null when
// it ended without error, else the session's last error text.
ZYQ_API const char* RunMacro(const char* text, VORNSession* session);
// Starts a time-sliced run and returns at once; callers may register their
// own code-6 callbacks on the run before control returns to the dispatcher.
ZYQ_API MacroThread_t* RunMacroTimeSliced(const char* text, EvPriority priority, int unitsPerSlice);
// The code-4 callback of a run: one slice.
ZYQ_API void MacroTimeSlice(XOMEvent* event);
// A completion callback that shows a failed run's error.
ZYQ_API void ReportMacroError(XOMEvent* event);
// The completion callback every run registers for itself.
ZYQ_API void DestroyThread(XOMEvent* event);
// The number of time-sliced runs started in this process.
int GetTimeSlicedRunCount();

// The "-cmd" arguments and the "LaunchCommand" preferences, each started
// as a time-sliced run. A "-cmd" text "-" is the script on the standard
// input. With "-batch" (or a "-cmd -") on the command line they run one
// after another and the program ends after the last: with status 0, or 1
// when one of them failed.
ZYQ_API void RunStartupCommands();
// 1 when the command line asks for a batch run.
ZYQ_API int IsBatchRun(int argc, char** argv);

// A request to stop the running script. It only sets a flag, so a signal
// handler may make it; the statement loop answers it before its next
// statement at any depth, and the outermost run clears it.
ZYQ_API void VORNRequestInterrupt();
ZYQ_API int VORNInterruptRequested();
ZYQ_API void VORNClearInterrupt();

// How a script ends the program (QUIT, the end of a batch run): the shell
// installs it; without one the program runs on.
typedef void (*VORNProgramEnd)(int status);
ZYQ_API void VORNSetProgramEnd(VORNProgramEnd end);
// Syntax errors of scripts go to the standard error from now on.
ZYQ_API void VORNReportSyntaxErrorsOnStandardError();
// The application's link to the start-up commands.
void TKVAppRunStartupCommands(TKVApp* app);

// Adds the script item a "menu" preference line describes under the menu
// bar: command, item text, menu names down from the bar, item name.
ZYQ_API void AddMenubarEntry(WUXParent* menuBar, const char* line);
// The Select callback of a script item; the command is the user data.
ZYQ_API void Menu2Procedure(XOMEvent* event);
// The commands of all script items (null-terminated), kept until exit.
char** GetMenuCommands();

// What the runners use of the interpreter and of the legacy image windows.
// The interpreter installs the table when it is built into the program;
// without one the runners trace and do nothing.
struct VORNRunnerHooks {
  // Registrations of the set-up, in this order.
  void (*registerKeywords)();
  void (*registerVectorIntrinsics)();
  void (*registerContextClass)();
  void (*registerElementClass)();
  void (*registerGUIIntrinsics)();
  void (*registerWizardIntrinsics)();

  // Sessions: creation (linked into the interpreter's list, never freed
  // here), the current one and switching.
  VORNSession* (*createSession)(const char* name);
  VORNSession* (*currentSession)();
  void (*selectSession)(VORNSession* session);

  // The state of a session: status code, last error text, slice counter of
  // statement units, errors-deferred count, waiting-for-program flag and
  // whether it has a current database open.
  int (*getStatus)(VORNSession* session);
  void (*setStatus)(VORNSession* session, int status);
  const char* (*lastErrorText)(VORNSession* session);
  int (*sliceCounter)(VORNSession* session);
  void (*clearSliceCounter)(VORNSession* session);
  void (*addErrorsDeferred)(VORNSession* session, int delta);
  int (*isWaitingForProgram)(VORNSession* session);
  int (*hasCurrentDatabase)(VORNSession* session);

  // Contexts, alias expansion within the buffer size, the lexer's source
  // and the parser (null on a parse error, which it reports itself).
  void (*pushContext)(int slots);
  void (*popContext)();
  void (*expandAlias)(char* buffer, size_t size);
  void (*setSourceText)(const char* text);
  VORNNode* (*parseProcedure)(const char* name);
  void (*destroySymbolEntry)(VORNNode* node);

  // Running: a whole procedure under the interpreter's own trap (0, or the
  // status after a trapped error); the execution state set to a procedure
  // (null: nothing to run); statements of the current state up to a budget
  // of units; whether a next statement is left.
  int (*runProtected)(VORNNode* procedure);
  void (*startProcedure)(VORNNode* procedure);
  void (*executeStatements)(int budget);
  int (*hasNextStatement)();
  // Closes the files the script opened and frees temporary values.
  void (*releaseFiles)();

  // The open data file added to the interpreter's file table; its number.
  int (*registerScriptFile)(FILE* file);
  // A legacy image-window context by name, or null.
  void* (*findContext)(const char* name);
  // Frees a session made for one command (null: sessions are kept).
  void (*destroySession)(VORNSession* session);

  // Whether QUIT ran since the flag was cleared, and clearing it.
  int (*quitRequested)();
  void (*clearQuit)();
  // Installs the receiver of syntax-error texts; answers the former one.
  void (*(*setSyntaxErrorHook)(void (*hook)(const char* text)))(const char* text);
  // Installs where the interpreter reads lines typed at its prompts (the
  // debugger's among them): the prompt shown, a line of at most size - 1
  // characters into the buffer; 0 at the end of input. Null restores the
  // console. Answers the former one.
  int (*(*setReadLineHook)(int (*hook)(const char* prompt, char* buffer, int size)))(const char* prompt, char* buffer,
                                                                                     int size);
  // The script classes of the application's own objects (its project,
  // maps, areas, layers, views and tree widgets), which the application
  // registers once its map model is in place.
  void (*registerApplicationBindings)();
};
// Answers the table installed before; null removes it.
const VORNRunnerHooks* VORNSetRunnerHooks(const VORNRunnerHooks* links);
const VORNRunnerHooks* VORNGetRunnerHooks();
