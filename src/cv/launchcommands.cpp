#include "cv/launchcommands.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/gdb/topo/topoeditcheck.h"
#include "base/low/debug.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/process.h"
#include "cv/cvbase/actionregistry.h"
#include "cv/cvbase/scriptvalues.h"
#include "cv/cvbase/tyrnaction.h"
#include "cv/scriptrun.h"
#include "cv/tkvapp.h"
#include "cv/viewercommands.h"

namespace {

constexpr int kScriptFileError = 77;

const TYRNDebugWindowHooks kNoWindows{};
const TYRNDebugWindowHooks* gWindows = &kNoWindows;

std::string HomeDirectory() {
  HeapText home(HStringExpand("$USERHOME"));
  return home ? home.get() : "";
}

struct DebugCommand {
  const char* name;
  const char* trace;
  void (*effect)();
};

const DebugCommand kDebugCommands[] = {
    {"MemoryTest", "TYRNActionMemoryTestCB\n", nullptr},
    {"MemoryReport", "TYRNActionMemoryReportCB\n", nullptr},
    {"MemoryReportByFile", "TYRNActionMemoryReportByFileCB\n", nullptr},
    {"MarkMemory", "TYRNActionMarkMemoryCB\n", nullptr},
    {"CheckMemory", "TYRNActionCheckMemoryCB\n", nullptr},
    {"LaunchSniffer", "TYRNActionLaunchSnifferCB\n",
     [] {
       if (gWindows->sniffer) gWindows->sniffer("*", "*", "*");
     }},
    {"LaunchClpbdViewer", "TYRNActionCLPBDViewerCB\n",
     [] {
       TKVApp* app = GetTKVApp();
       if (GetDebugMode() && app && app->GetDisplay() && gWindows->clipboardViewer) gWindows->clipboardViewer();
     }},
    {"DumpFiles", "TYRNActionDumpFilesCB\n", [] { fpDumpFiles(); }},
    {"OpenUndoViewer", "TYRNActionOpenUndoViewerCB\n",
     [] {
       TKVApp* app = GetTKVApp();
       if (app && app->GetDisplay() && gWindows->undoViewer) gWindows->undoViewer();
     }},
    {"GDBTesting", "TYRNActionGDBTestingCB\n", [] { GDBUnitTesting(); }},
    {"PerformanceMonitorEnable", "TYRNActionPerformanceMonitorEnableCB\n", [] { PMInitialize(1); }},
    {"PerformanceMonitorDisable", "TYRNActionPerformanceMonitorDisableCB\n", [] { PMInitialize(0); }},
    {"PerformanceMonitorDebugReport", "TYRNActionPerformanceMonitorDebugReportCB\n", [] { PMDebugReport(); }},
};

VORNNode* DebugCB(TYRNAction* action, TYRNObject*, int, VORNNode**) {
  for (const DebugCommand& command : kDebugCommands)
    if (!strcasecmp(action->GetNameRef(), command.name)) {
      ::Debug("%s", command.trace);
      if (command.effect) command.effect();
    }
  return nullptr;
}

const char* ActionPath(TYRNAction* action) { return action ? action->GetFullPathRef() : nullptr; }

// The whole file as text; false when it cannot be read.
bool ReadScript(const char* path, std::string* text) {
  FILE* file = std::fopen(path, "r");
  if (!file) return false;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, n);
  std::fclose(file);
  return true;
}

void RunScriptFile(const char* path) {
  std::string text;
  if (!ReadScript(path, &text)) {
    IMPError(kScriptFileError, IMP_ERROR, NLSLookup("File %s not found"), path);
    return;
  }
  const VORNRunnerHooks* vorn = VORNGetRunnerHooks();
  if (!vorn || !vorn->createSession || !vorn->parseProcedure || !vorn->setSourceText) return;
  // The session and its context go however the run ends: a report below
  // unwinds to the command's trap.
  struct Scope {
    const VORNRunnerHooks* vorn;
    VORNSession* former;
    VORNSession* session;
    ~Scope() {
      if (vorn->popContext) vorn->popContext();
      if (vorn->selectSession && former) vorn->selectSession(former);
      if (vorn->destroySession) vorn->destroySession(session);
    }
  } scope{vorn, vorn->currentSession ? vorn->currentSession() : nullptr, vorn->createSession("Processfile")};
  VORNSession* session = scope.session;
  if (vorn->selectSession) vorn->selectSession(session);
  if (vorn->pushContext) vorn->pushContext(71);
  vorn->setSourceText(text.c_str());
  VORNNode* procedure = vorn->parseProcedure("ProcessFile");
  if (procedure) {
    if (vorn->runProtected && vorn->runProtected(procedure) != 0)
      IMPError(kScriptFileError, IMP_ERROR, "%s", NLSLookup("Execution failue"));
    if (vorn->destroySymbolEntry) vorn->destroySymbolEntry(procedure);
  } else {
    IMPError(kScriptFileError, IMP_ERROR, "%s", NLSLookup("Error in input"));
  }
  const char* error = vorn->lastErrorText ? vorn->lastErrorText(session) : nullptr;
  if (error && *error) IMPError(kScriptFileError, IMP_ERROR, NLSLookup("Error - %s"), error);
}

}  // namespace

const TYRNDebugWindowHooks* TYRNSetDebugWindowHooks(const TYRNDebugWindowHooks* hooks) {
  const TYRNDebugWindowHooks* former = gWindows;
  gWindows = hooks ? hooks : &kNoWindows;
  return former == &kNoWindows ? nullptr : former;
}

VORNNode* RunProgramCommand(TYRNAction* action, TYRNObject*, int argc, VORNNode** argv) {
  const char* program = argc > 0 ? ViewerArgText(argc, argv, 0) : ActionPath(action);
  const char* directory = argc > 1 ? ViewerArgText(argc, argv, 1) : nullptr;
  const char* arguments = argc > 2 ? ViewerArgText(argc, argv, 2) : argc > 0 ? nullptr : action->GetOptionsRef();
  if (!program || !*program) return nullptr;
  const std::string where = directory && *directory ? directory : HomeDirectory();
  if (!where.empty() && chdir(where.c_str()) != 0) ::Debug("<RunProgramCommand: no directory %s>\n", where.c_str());
  // By path with an argument vector: the definition file or a script
  // argument must not decide what a command interpreter would run.
  IMPRunTask(program, arguments, IMP_TASK_WAIT);
  return nullptr;
}

VORNNode* ProcessFileCommand(TYRNAction* action, TYRNObject*, int argc, VORNNode** argv) {
  const char* path = argc > 0 ? ViewerArgText(argc, argv, 0) : ActionPath(action);
  if (!path) return nullptr;
  IMPTrapCallBody([&] { RunScriptFile(path); });
  return nullptr;
}

void RegisterDebugCommands() {
  for (const DebugCommand& command : kDebugCommands) BindActionHandler(command.name, DebugCB, nullptr);
}

void InstallLauncherHandlers() {
  static const TYRNUserActionHandlers kHandlers{RunProgramCommand, ProcessFileCommand};
  TYRNSetUserActionHandlers(&kHandlers);
}
