// The debug commands, running a script file or a script command window in a session of its own, the handlers that
// start outside programs or process files, and their registration.
#include "cv/viewer/launchcommands.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/topo/topoeditcheck.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/abstractmap.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shellbase/scriptrun.h"
#include "cv/viewer/viewercommands.h"

namespace {

// Every report RunScriptFile makes carries this number, whether the file, the parse, the run or
// the interpreter's own error text caused it.
constexpr int kScriptFileError = 77;

// Stands in while no hooks are installed, so gWindows is never null. Its members are all null,
// which is why each hook is tested before it is called.
const TYRNDebugWindowHooks kNoWindows{};
const TYRNDebugWindowHooks* gWindows = &kNoWindows;

// Copies the expanded text into the returned string before the local holder goes out of scope; an
// expansion that yields null becomes an empty string, which RunProgramCommand takes as "do not
// change directory".
std::string HomeDirectory() {
  HeapText home(HStringExpand("$USERHOME"));
  return home ? home.get() : "";
}

// One row per command. A null effect means the command only writes its trace. Effects are plain
// function pointers, so the lambdas in the table must not capture anything.
struct DebugCommand {
  const char* name;
  const char* trace;
  void (*effect)();
};

// Both RegisterDebugCommands and DebugCB walk this table, so a new row is bound and dispatched
// without further code.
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
       // Needs debug mode, an application with a display and an installed hook; when one is
       // lacking the command ends after its trace.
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

// One handler serves all rows and finds its own by the action's name, ignoring case. The loop does
// not stop at a match, so two rows of the same name would both run.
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
  // Read in pieces of at most 4096 bytes: a file of 10000 bytes arrives as 4096, 4096 and 1808,
  // and the next read of 0 ends the loop.
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, n);
  std::fclose(file);
  return true;
}

// Runs the file as the procedure "ProcessFile" in a session of its own
// ("Processfile"), or in the given one, which stays.
void RunScriptFile(const char* path, VORNSession* in = nullptr) {
  std::string text;
  if (!ReadScript(path, &text)) {
    IMPError(kScriptFileError, IMP_ERROR, NLSLookup("File %s not found"), path);
    return;
  }
  const VORNRunnerHooks* vorn = VORNGetRunnerHooks();
  // These three operations are indispensable, and without them the run ends with no report. The
  // others are optional and are tested where they are used.
  if (!vorn || !vorn->createSession || !vorn->parseProcedure || !vorn->setSourceText) return;
  // The session and its context go however the run ends: a report below
  // unwinds to the command's trap.
  struct Scope {
    const VORNRunnerHooks* vorn;
    // The session current before the run. Braced initialisers are evaluated left to right, so it
    // is read before createSession is called and cannot be the new session.
    VORNSession* former;
    VORNSession* session;
    bool own;
    // The order matters: the context is popped while the run's session is still selected, the
    // former session is selected again, and only then is an own session destroyed, so that the
    // current session is not the one being destroyed.
    ~Scope() {
      if (vorn->popContext) vorn->popContext();
      if (vorn->selectSession && former) vorn->selectSession(former);
      if (own && vorn->destroySession) vorn->destroySession(session);
    }
  } scope{vorn, vorn->currentSession ? vorn->currentSession() : nullptr, in ? in : vorn->createSession("Processfile"),
          in == nullptr};
  VORNSession* session = scope.session;
  if (vorn->selectSession) vorn->selectSession(session);
  if (vorn->pushContext) vorn->pushContext(71);
  // parseProcedure is given only a name, so the source must be set first. The string is declared
  // before the scope guard and therefore outlives the session's clean-up.
  vorn->setSourceText(text.c_str());
  VORNNode* procedure = vorn->parseProcedure("ProcessFile");
  if (procedure) {
    if (vorn->runProtected && vorn->runProtected(procedure) != 0)
      IMPError(kScriptFileError, IMP_ERROR, "%s", NLSLookup("Execution failue"));
    if (vorn->destroySymbolEntry) vorn->destroySymbolEntry(procedure);
  } else {
    IMPError(kScriptFileError, IMP_ERROR, "%s", NLSLookup("Error in input"));
  }
  // Asked for even when the run returned zero, as the session may still hold an error text; null
  // and empty both count as no error.
  const char* error = vorn->lastErrorText ? vorn->lastErrorText(session) : nullptr;
  if (error && *error) IMPError(kScriptFileError, IMP_ERROR, NLSLookup("Error - %s"), error);
}

bool EndsWithNoCase(const char* text, const char* end) {
  const size_t n = strlen(text), m = strlen(end);
  // The length test comes first so that the pointer cannot fall before the start of the text.
  // "A.SYM" against ".sym" compares from offset 1 and matches; "sym" is shorter than the ending
  // and fails at once.
  return n >= m && !strcasecmp(text + n - m, end);
}

// The script-command window: the files a script may write to (open for
// update, none of the symbol, style or ground-control files), after the
// entry that stands for none.
void OpenScriptCommandWindow() {
  if (!gWindows->scriptCommandWindow) return;
  std::vector<std::string> names{NLSLookup("@a_cv-NoInputFile:No input file")};
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  // The entries have no count here: the walk ends at the first index that yields null, and does
  // not start without a file manager.
  for (int n = 0; files && files->GetEntryAt(n); ++n) {
    FMGDBFile* entry = files->GetEntryAt(n);
    const char* name = entry->GetPath();
    if (entry->IsHidden() || entry->GetFileType() == 60 || entry->GetAccessMode() != 2 || !name) continue;
    if (EndsWithNoCase(name, ".sym") || EndsWithNoCase(name, ".rst") || EndsWithNoCase(name, ".gtd")) continue;
    names.push_back(name);
  }
  const char* prm = IMPGetEnv("ZYQ_PRMPRM");
  // A value already in the environment wins; only an unset or empty one is replaced, before the
  // file name is asked for below.
  if (!prm || !*prm) IMPSetEnv("ZYQ_PRMPRM", "CENTRIX.PRM");
  const char* parameters = IMPGetPRMFilename();
  if (parameters && !DKCheck(parameters)) IMPAcquirePRMFile(parameters, 0);
  // These pointers refer to the strings in names, so they are collected only once that list is
  // complete: a later push_back could move the strings. They are good until this function returns.
  std::vector<const char*> inputs;
  for (const std::string& name : names) inputs.push_back(name.c_str());
  gWindows->scriptCommandWindow(inputs.data(), static_cast<int>(inputs.size()), ApplyScriptResult);
}

VORNNode* VornCommandCB(TYRNAction*, TYRNObject*, int, VORNNode**) {
  ::Debug("TYRNActionVornCommandCB\n");
  OpenScriptCommandWindow();
  return nullptr;
}

// "%n =" names image channel n, "%%n =" bitmap segment n: the layer kind
// and number, or false for any other line.
bool AssignedLayer(const char* line, int* kind, int* number) {
  while (*line == ' ' || *line == '\t') ++line;
  if (*line != '%') return false;
  *kind = line[1] == '%' ? GDB_SEG_BITMAP : GDB_LAYERTYPE_IMAGE;
  line += *kind == GDB_SEG_BITMAP ? 2 : 1;
  char* end = nullptr;
  // strtol skips blanks itself, so "% 5 =" also names channel 5. The upper limit in the next test
  // keeps the value within int for the cast below.
  const long value = strtol(line, &end, 10);
  if (end == line || value < 0 || value > 1000000) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Only a single target directly before the sign counts: "%3 = %1" gives image channel 3 and "%%2
  // = 0" bitmap segment 2, while "%3,%4 = 0" is refused at the comma.
  if (*end != '=') return false;
  *number = static_cast<int>(value);
  return true;
}

// The shell's own session, where scripts run by command line or by name
// share their state.
VORNSession* ShellSession() {
  // The interpreter is initialised before its hooks are fetched, as the session is reached through
  // them.
  VORNInitInterpreter();
  const VORNRunnerHooks* vorn = VORNGetRunnerHooks();
  return vorn && vorn->currentSession ? vorn->currentSession() : nullptr;
}

// Serves two commands: "ExecuteVORNScript" takes its argument as the path of a script file, the
// other name hands it to RunMacro. Both run in the shell's session, which RunScriptFile leaves
// alive because it was passed in. Without an argument the interpreter is not even initialised.
VORNNode* ExecuteScriptCB(TYRNAction* action, TYRNObject*, int argc, VORNNode** argv) {
  const char* text = ViewerArgText(argc, argv, 0);
  VORNSession* session = text ? ShellSession() : nullptr;
  if (!session) return nullptr;
  if (!strcasecmp(action->GetNameRef(), "ExecuteVORNScript"))
    IMPTrapCallHere([&] { RunScriptFile(text, session); });
  else
    RunMacro(text, session);
  return nullptr;
}

}  // namespace

void RegisterScriptCommands() {
  BindActionHandler("ExecuteVORN", ExecuteScriptCB, nullptr);
  BindActionHandler("ExecuteVORNScript", ExecuteScriptCB, nullptr);
}

// The first line of the result carries the file's path in quotes, and the later lines are searched
// for assigned layers. Answers 0 when the text, project or file is not to be had, and 1 otherwise,
// even if no line named an existing layer.
int ApplyScriptResult(int add, const char* result) {
  if (!result) return 0;
  std::vector<std::string> lines;
  // Splits at newlines and keeps empty pieces: "a\nb\n" gives "a", "b" and "". Even an empty
  // result gives one line, so lines[0] exists.
  for (const char* at = result;;) {
    const char* end = strchr(at, '\n');
    lines.emplace_back(at, end ? static_cast<size_t>(end - at) : strlen(at));
    if (!end) break;
    at = end + 1;
  }
  std::string first = lines[0];
  // Drops the closing quote, which must be the line's last character: from x="/d/a.pix" the text
  // after the first quote is then /d/a.pix.
  if (!first.empty()) first.pop_back();
  const size_t quote = first.find('"');
  const std::string path = quote == std::string::npos ? "" : first.substr(quote + 1);
  if (path.empty() || !DKCheck(path.c_str())) return 0;
  TYRNProject* project = TYRNGetCurrentProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  if (!files) return 0;
  // A file the project already holds is reused; a negative id means it is not there yet and has to
  // be opened.
  int id = files->FindFileIdByName(path.c_str());
  if (id < 0) id = files->OpenForDisplay(path.c_str());
  FILE* handle = id >= 0 ? files->GetFileHandle(id) : nullptr;
  TYRNFile* file = handle ? fp2TYRNFile(handle) : nullptr;
  if (!file) return 0;
  // Layers already dealt with, as kind and number. A script that assigns "%3 =" on several lines
  // has channel 3 updated, or added to the map, once.
  std::set<std::pair<int, int>> done;
  for (size_t i = 1; i < lines.size(); ++i) {
    int kind = 0, number = 0;
    if (!AssignedLayer(lines[i].c_str(), &kind, &number) || !done.insert({kind, number}).second) continue;
    TYRNLayer* layer = file->GetLayerRef(kind, number);
    if (!layer) continue;
    layer->SetDescription(NLSLookup("@VORNModeling:VORN Modeling Result"));
    // What the script wrote is on disk: tiles read before are stale.
    if (auto* raster = dynamic_cast<TYRNRasterLayer*>(layer))
      if (TYRNTileLayer* tiles = raster->GetFullResTileLayerRef()) tiles->Invalidate(nullptr);
    if (add) {
      project->AddFileToMap(handle, kind, number, 1, nullptr, nullptr);
    } else if (TKVApp* app = GetTKVApp()) {
      if (TYRNAbstractMap* map = app->GetActiveMap()) map->SendEvent(new JMapChangedEvent(map));
    }
  }
  return 1;
}

const TYRNDebugWindowHooks* TYRNSetDebugWindowHooks(const TYRNDebugWindowHooks* hooks) {
  const TYRNDebugWindowHooks* former = gWindows;
  gWindows = hooks ? hooks : &kNoWindows;
  return former == &kNoWindows ? nullptr : former;
}

VORNNode* RunProgramCommand(TYRNAction* action, TYRNObject*, int argc, VORNNode** argv) {
  const char* program = argc > 0 ? ViewerArgText(argc, argv, 0) : ActionPath(action);
  const char* directory = argc > 1 ? ViewerArgText(argc, argv, 1) : nullptr;
  // The action's own options apply only when the script passes no arguments at all. With one or
  // two the program runs without arguments, rather than with options meant for the action's own
  // path.
  const char* arguments = argc > 2 ? ViewerArgText(argc, argv, 2) : argc > 0 ? nullptr : action->GetOptionsRef();
  if (!program || !*program) return nullptr;
  const std::string where = directory && *directory ? directory : HomeDirectory();
  // chdir acts on the whole process, so relative paths resolve from there afterwards. A directory
  // that cannot be entered is only traced, and the program is still started.
  if (!where.empty() && chdir(where.c_str()) != 0) ::Debug("<RunProgramCommand: no directory %s>\n", where.c_str());
  // By path with an argument vector: the definition file or a script
  // argument must not decide what a command interpreter would run.
  IMPRunTask(program, arguments, IMP_TASK_WAIT);
  return nullptr;
}

VORNNode* ProcessFileCommand(TYRNAction* action, TYRNObject*, int argc, VORNNode** argv) {
  const char* path = argc > 0 ? ViewerArgText(argc, argv, 0) : ActionPath(action);
  if (!path) return nullptr;
  // A script that fails ends the command, never the program.
  IMPTrapCallHere([&] { RunScriptFile(path); });
  return nullptr;
}

void RegisterDebugCommands() {
  for (const DebugCommand& command : kDebugCommands) BindActionHandler(command.name, DebugCB, nullptr);
  BindActionHandler("_VornCommandInterface", VornCommandCB, nullptr);
}

void InstallLauncherHandlers() {
  // Static because its address is handed over and has to stay valid after this function returns.
  static const TYRNUserActionHandlers kHandlers{RunProgramCommand, ProcessFileCommand};
  TYRNSetUserActionHandlers(&kHandlers);
}
