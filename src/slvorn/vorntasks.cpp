// RUN and STATUS of procedures and programs, the task intrinsics with the
// exit functions of finished tasks, the task-exit poller and the progress
// polling intrinsics.
#include "slvorn/vorntasks.h"

#include <strings.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptrapcall.h"
#include "base/low/paths.h"
#include "base/low/prmfile.h"
#include "base/low/process.h"
#include "base/low/progress.h"
#include "base/low/startup.h"
#include "base/low/tasksearch.h"
#include "base/xom/dispatcher.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

namespace {

// ---- RUN's sessions ------------------------------------------------------

// What a session's RUN of a program keeps while the program runs. The
// running flag is cleared by the completion, which may come from another
// thread than the one that reads it.
struct RunState {
  VORNSession* session;
  std::atomic<int> running{0};
  int taskId = 0;
};

// A list, so that a state never moves while a completion may look at it.
std::list<RunState>& RunStates() {
  static std::list<RunState> states;
  return states;
}

RunState* StateOf(VORNSession* session) {
  for (RunState& s : RunStates())
    if (s.session == session) return &s;
  RunState& state = RunStates().emplace_back();
  state.session = session;
  return &state;
}

VORNWaitHook gWaitHook = nullptr;

// The runtime's fatal-error setting as it stands.
int FatalNow() {
  const int fatal = IMPFatal(0);
  IMPFatal(fatal);
  return fatal;
}

bool IsOnErrorClause(const VORNNode* node) { return node && node->kind == VORN_KEYWORD && node->code == VK_ONERROR; }

VORNNode* ClauseAfter(VORNNode* from) {
  for (VORNNode* at = from; at; at = at->next)
    if (IsOnErrorClause(at)) return at;
  return nullptr;
}

int InternedId(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}

// A loaded user procedure of the name (never an intrinsic).
VORNNode* UserProcedure(int id) {
  VORNNode* entry = id ? FindInList(2, id) : nullptr;
  return entry && entry->kind == 516 ? entry : nullptr;
}

// The procedure file of the name in the procedure directories, parsed
// under the name; null when there is none or it does not parse.
VORNNode* ProcedureFromFile(const char* file, const char* name) {
  std::string wanted = file;
  const char* base = std::strrchr(file, '/');
  if (const char* back = std::strrchr(file, '\\'); back && (!base || back > base)) base = back;
  if (!std::strchr(base ? base : file, '.')) wanted += ".vrn";
  char* found = IMPFindFile("pro", wanted.c_str());
  if (!found) return nullptr;
  VORNNode* entry = nullptr;
  if (FILE* source = DKOpen(found, 4, "r")) {
    VORNSetSourceFile(source);
    entry = ParseProcedure(name);
    VORNSetSourceFile(nullptr);
    DKClose(source);
  }
  std::free(found);
  return entry;
}

std::string TimeText() {
  char text[32];
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

void LogRun(const char* word, const char* name) {
  char line[512];
  std::snprintf(line, sizeof line, "! %s  %-12s %s", TimeText().c_str(), word, name);
  VORNLogLine(line, 3);
}

// The program's SYSERROR from the parameter file (0 when it cannot be read).
int ReadSysError() {
  int values[2] = {0, 0};
  IMPFatalScope nonFatal;
  IMPTrapCallBody([&] {
    IMPOpen(1);
    if (IMPGetNumeric("SYSERROR", "I", values, 2) < 1) values[0] = 0;
  });
  IMPSetErrno(0);
  return values[0];
}

void ReportSysError(int error, bool positive) {
  if (error > 0 && positive) ScriptError(error, "Execution terminated/aborted");
  if (error < 0) ScriptError(610, "Execution terminated/aborted");
}

bool ParameterFileMissing() { return !DKCheck(IMPGetPRMFilename()); }

void SetParameterText(const char* key, const char* text) {
  IMPFatalScope nonFatal;
  IMPTrapCallBody([&] {
    if (IMPOpen(-1) == 0) IMPPutChar(key, text);
  });
  IMPSetErrno(0);
}

void SetSysError(int number) {
  const float values[2] = {static_cast<float>(number), 1};
  IMPFatalScope nonFatal;
  IMPTrapCallBody([&] {
    if (IMPOpen(-1) == 0) IMPPutReal("SYSERROR", values, 2);
  });
  IMPSetErrno(0);
}

// A program named by an absolute path is taken as it is; other names are
// looked for in the program directories.
bool FindProgram(const char* name, char* path, size_t size) {
  if (name[0] != '/' && name[0] != '\\') return IMPExeSearch(name, path, size) != 0;
  std::string host = name;
  for (char& c : host)
    if (c == '\\') c = '/';
  struct stat status;
  if (DKStat(host.c_str(), &status) != 1 || !S_ISREG(status.st_mode) || host.size() >= size) return false;
  std::memcpy(path, host.c_str(), host.size() + 1);
  return true;
}

// Runs the procedure with the argument text as its one argument (none for
// an empty text).
void InvokeWithArgument(VORNNode* entry, const char* argument) {
  VORNNode* arguments = argument && *argument ? NewStringValue(argument) : nullptr;
  FreeValueNode(CallUFunction(entry, arguments));
  FreeValueNode(arguments);
}

// The RUN statement's work once its clause is counted.
void RunBody(VORNNode* statement, const char* procName, const char* fileName, RunState* state, bool* waiting) {
  VORNNode* name = statement->child;
  VORNNode* argument = name ? name->next : nullptr;
  VORNNode* value = argument && !IsOnErrorClause(argument) ? EvalExpressionProtected(argument) : nullptr;
  if (value) CoerceBufferToString(value);
  if (VORNGetErrorState()) {
    FreeValueNode(value);
    return;
  }
  if (value && value->kind != VORN_STRING) {
    FreeValueNode(value);
    ScriptError(600, "Illegal argument expression for RUN command.\n");
    return;
  }
  const std::string text = value && value->value.text ? value->value.text : "";
  FreeValueNode(value);

  const int id = InternedId(procName);
  VORNNode* entry = UserProcedure(id);
  if (!entry) {
    entry = ProcedureFromFile(fileName, procName);
    if (!entry && VORNGetErrorState()) return;
  }
  if (entry) {
    LogRun("BEGIN", procName);
    char line[300];
    std::snprintf(line, sizeof line, "RUN %s", procName);
    VORNLogLine(line, 3);
    InvokeWithArgument(entry, text.c_str());
    LogRun("END", procName);
    if (const int error = VORNGetErrorState()) {
      FlushParameters();
      MarkParametersStale();
      SetSysError(error);
    }
    return;
  }
  char path[IMP_SEARCH_PATH_SIZE];
  if (!FindProgram(fileName, path, sizeof path)) {
    ScriptError(603, "Unable to find requested procedure/executable.");
    return;
  }
  if (ParameterFileMissing()) {
    ScriptError(609, "PRM.PRM file missing.");
    return;
  }
  FlushParameters();
  MarkParametersStale();
  SetParameterText("MODE", "RUN");
  IMPOpen(0);
  LogRun("BEGIN", procName);
  char line[300];
  std::snprintf(line, sizeof line, "RUN %s", procName);
  VORNLogLine(line, 3);
  const char* arguments = text.empty() ? nullptr : text.c_str();
  if (VORNSessionAsynchronous(state->session) && XOMGetDispatcher()) {
    state->running = 1;
    int pid = 0;
    if (!IMPRunTask(path, arguments, IMP_TASK_STATUS, VORNRunDone, &pid) || pid <= 0) {
      state->running = 0;
      ScriptError(603, "Unable to start requested executable.");
      return;
    }
    state->taskId = pid;
    // The statement comes back until the program has ended.
    VORNSetContextStatement(VORNCurrentContext(), statement);
    *waiting = true;
    return;
  }
  IMPRunTask(path, arguments, IMP_TASK_WAIT | IMP_TASK_STATUS);
  ReportSysError(ReadSysError(), true);
  LogRun("END", procName);
}

}  // namespace

// ---- RUN and STATUS ------------------------------------------------------

VORNWaitHook VORNSetWaitHook(VORNWaitHook hook) {
  VORNWaitHook former = gWaitHook;
  gWaitHook = hook;
  return former;
}

int VORNSessionWaitsForProgram(VORNSession* session) {
  for (RunState& s : RunStates())
    if (s.session == session) return s.running.load();
  return 0;
}

void VORNRunDone(int pid, int) {
  for (RunState& s : RunStates())
    if (s.taskId == pid) s.running = 0;
}

void VORNRun(VORNNode* statement) {
  VORNNode* name = statement->child;
  if (!name) return;
  std::string procName, fileName;
  if (name->kind == VORN_STRING) {
    fileName = name->value.text ? name->value.text : "";
    if (IMPGlob* glob = IMPFile2Glob(fileName.c_str(), 3)) {
      const char* base = IMPGetFilenameRef(glob);
      procName = base ? base : "";
      IMPDestroyGlob(glob);
    }
    if (size_t dot = procName.rfind('.'); dot != std::string::npos && dot > 0) procName.resize(dot);
  } else {
    const char* text = SymbolIdName(name->code);
    procName = text ? text : "";
    for (char& c : procName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fileName = procName;
  }
  RunState* state = StateOf(VORNCurrentSession());
  VORNNode* clause = ClauseAfter(name->next);
  if (state->running) {
    DebugOver(1, "W");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    VORNSetContextStatement(VORNCurrentContext(), statement);
    if (gWaitHook) gWaitHook();
    return;
  }
  if (state->taskId) {
    LogRun("END", procName.c_str());
    state->taskId = 0;
    ReportSysError(ReadSysError(), true);
    VORNOnError(clause);
    return;
  }
  if (clause) VORNAddErrorNesting(VORNCurrentSession(), 1, 0);
  bool waiting = false;
  {
    IMPFatalScope nonFatal(clause ? 0 : FatalNow());
    RunBody(statement, procName.c_str(), fileName.c_str(), state, &waiting);
  }
  if (clause && !waiting) {
    VORNAddErrorNesting(VORNCurrentSession(), -1, 0);
    VORNOnError(clause);
  } else if (clause) {
    VORNAddErrorNesting(VORNCurrentSession(), -1, 0);
  }
}

void VORNStatusShow(VORNNode* procedure) {
  FlushParameters();
  if (IMPOpen(1) != 0) {
    ScriptError(609, ParameterFileMissing() ? "PRM.PRM file missing." : "Unable to access PRM.PRM file.");
    return;
  }
  const auto* entry = reinterpret_cast<const VORNProcedure*>(procedure);
  for (VORNNode* s = entry && entry->body ? entry->body->child : nullptr; s && !VORNGetErrorState(); s = s->next) {
    if (s->kind != VORN_KEYWORD) continue;
    if (s->code == VK_STATUS_SHOW) {
      VORNNode* key = s->child;
      const char* keyName = key ? SymbolIdName(key->code) : nullptr;
      if (key && key->kind == VORN_STRING) keyName = key->value.text;
      const int64_t m = key && key->next ? EvalInteger(key->next) : 64;
      const int64_t n = key && key->next && key->next->next ? EvalInteger(key->next->next) : 0;
      char kind = '*';
      {
        IMPFatalScope nonFatal;
        IMPTrapCallBody(
            [&] { kind = IMPGetDefault(keyName ? keyName : "", nullptr, nullptr, nullptr, nullptr, nullptr); });
        IMPSetErrno(0);
      }
      if (kind == '*') {
        ScriptError(601, "STATUS_SHOW failed, because parameter `%s' doesn't exist.\n", keyName ? keyName : "");
        break;
      }
      IMPSeeParm(keyName, kind == 'C' ? 'C' : 'R', static_cast<int>(n), static_cast<int>(m));
    } else if (s->code == VK_STATUS_TITLE) {
      VORNNode* title = s->child ? EvalExpressionProtected(s->child) : nullptr;
      const std::string text = title && title->kind == VORN_STRING && title->value.text ? title->value.text : "";
      FreeValueNode(title);
      char description[40] = {};
      const std::string key = text.substr(0, 7) + ".";
      char kind = '*';
      {
        IMPFatalScope nonFatal;
        IMPTrapCallBody([&] { kind = IMPGetChar(key.c_str(), description, 39) == 0 ? 'C' : '*'; });
        IMPSetErrno(0);
      }
      if (kind == '*') description[0] = 0;
      IMPPageTitle(stdout, text.c_str(), description);
      DKPrintf("\n");
    } else if (s->code == VK_STATUS_END) {
      break;
    }
  }
}

void VORNStatus(VORNNode* statement) {
  VORNNode* name = statement->child;
  if (!name) return;
  VORNNode* clause = ClauseAfter(name->next);
  if (clause) VORNAddErrorNesting(VORNCurrentSession(), 1, 0);
  std::string procName;
  if (name->kind == VORN_STRING) {
    procName = name->value.text ? name->value.text : "";
  } else {
    const char* text = SymbolIdName(name->code);
    procName = text ? text : "";
  }
  for (char& c : procName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  {
    IMPFatalScope nonFatal(clause ? 0 : FatalNow());
    VORNNode* entry = UserProcedure(InternedId(procName.c_str()));
    VORNNode* parsed = nullptr;
    if (entry && reinterpret_cast<VORNProcedure*>(entry)->parameterCount != 0) entry = nullptr;
    if (!entry) entry = parsed = ProcedureFromFile(procName.c_str(), procName.c_str());
    if (IMPOpen(-1) != 0 && ParameterFileMissing()) {
      ScriptError(609, "PRM.PRM file missing.");
    } else if (entry) {
      VORNStatusShow(entry);
    } else if (!VORNGetErrorState()) {
      char path[IMP_SEARCH_PATH_SIZE];
      if (!FindProgram(procName.c_str(), path, sizeof path)) {
        ScriptError(603, "Unable to find requested procedure/executable.");
      } else {
        SetParameterText("MODE", "STAT");
        FlushParameters();
        IMPOpen(0);
        const bool pause = IMPGetEnv("ZYQ_STATUS_WAIT") != nullptr;
        if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(700));
        IMPRunTask(path, nullptr, IMP_TASK_WAIT | IMP_TASK_STATUS);
        if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(700));
        SetParameterText("MODE", "RUN");
        MarkParametersStale();
        ReportSysError(ReadSysError(), clause != nullptr);
      }
    }
    (void)parsed;
  }
  if (clause) {
    VORNAddErrorNesting(VORNCurrentSession(), -1, 0);
    VORNOnError(clause);
  }
}

// ---- tasks and their exit functions -------------------------------------

namespace {

struct TaskRecord {
  int pid;
  VORNNode* function;
  int exitCode;
  TaskRecord* next;
};

constexpr double kPollerPeriod = 3.0;
VORNEventObject* gPoller = nullptr;
void QueuePoll(VORNEventObject* poller);

// Both lists change under one lock: completions and the executor meet here.
std::mutex gTaskLock;
TaskRecord* gRegistered = nullptr;
TaskRecord* gFinished = nullptr;
std::atomic<int> gFinishedCount{0};

void ExecuteTaskExitFunc(TaskRecord* record) {
  DebugOver(1, "In ExecuteTaskExitFunc\n");
  FlushParameters();
  MarkParametersStale();
  const int pidId = InternedId("EISProcessID");
  const int codeId = InternedId("EISReturnValue");
  VORNNode* arguments = NewNode(VORN_KEYWORD, ',');
  AppendChild(arguments, NewNode(VORN_IDENTIFIER, pidId));
  AppendChild(arguments, NewNode(VORN_IDENTIFIER, codeId));
  PushContext(71);
  for (const auto& [id, number] : {std::pair<int, double>{pidId, record->pid}, {codeId, record->exitCode}}) {
    VORNNode* target = NewNode(VORN_IDENTIFIER, id);
    VORNNode* value = NewNumberValue(number);
    VORNAssign(target, value);
    FreeValueNode(value);
    FreeValueNode(target);
  }
  FreeValueNode(CallUFunction(record->function, arguments));
  PopContext();
  FreeValueNode(arguments);
  delete record;
}

const struct {
  const char* word;
  int flag;
} kTaskOptions[] = {{"WAIT", IMP_TASK_WAIT},
                    {"OWNTERM", IMP_TASK_CONSOLE},
                    {"SYSERROR", IMP_TASK_STATUS},
                    {"QUIET", IMP_TASK_HIDDEN},
                    {"SUBSHELL", IMP_TASK_COMMAND}};

int TaskFlags(const char* options) {
  int flags = 0;
  std::string word;
  for (const char* p = options;; ++p) {
    if (!*p || *p == ' ' || *p == '|' || *p == '\t') {
      for (const auto& o : kTaskOptions)
        if (!word.empty() && strcasecmp(word.c_str(), o.word) == 0) flags |= o.flag;
      word.clear();
      if (!*p) break;
    } else {
      word += *p;
    }
  }
  return flags;
}

VORNNode* RunTask(int argc, VORNNode** argv) {
  VORNNode* function = nullptr;
  if (argc >= 4) {
    VORNNode* named = argv[3];
    if (!named || named->kind != VORN_IDENTIFIER) {
      ScriptError(600, "RunTask() requires a function argument.");
      return NewNumberValue(-1);
    }
    const char* text = SymbolIdName(named->code);
    if (!text || strcasecmp(text, "NULL") != 0) {
      function = UserProcedure(named->code);
      if (!function) {
        ScriptError(600, "RunTask() unable to find call-back function.");
        return NewNumberValue(-1);
      }
    }
  }
  const int flags = TaskFlags(argv[2]->value.text ? argv[2]->value.text : "");
  FlushParameters();
  MarkParametersStale();
  IMPOpen(0);
  const char* program = argv[0]->value.text ? argv[0]->value.text : "";
  const char* arguments = argv[1]->value.text && *argv[1]->value.text ? argv[1]->value.text : nullptr;
  int pid = 0;
  int started;
  if (flags & IMP_TASK_COMMAND) {
    // The language asks for the command interpreter by name: the program
    // text and its arguments together are its command line. Only here does
    // a shell see a script's text.
    std::string line = program;
    if (arguments) line += std::string(" ") + arguments;
    const char* shellArguments[] = {"-c", line.c_str(), nullptr};
    if (function) DebugOver(1, "RunTask(): no exit function for a command line\n");
    started = IMPRunTaskArgs("/bin/sh", shellArguments, flags & (IMP_TASK_WAIT | IMP_TASK_HIDDEN), &pid);
    if (!started) return NewNumberValue(-1);
    return NewNumberValue(flags & IMP_TASK_WAIT ? 1 : pid);
  }
  if (function && !(flags & IMP_TASK_WAIT)) {
    auto* record = new TaskRecord{0, function, 0, nullptr};
    {
      std::lock_guard<std::mutex> hold(gTaskLock);
      record->next = gRegistered;
      gRegistered = record;
    }
    // The interpreter may have started before the dispatcher existed: the
    // poller's round starts with the first task that needs it.
    if (gPoller && gPoller->active && !gPoller->queued) QueuePoll(gPoller);
    // Completions are handed to this thread by the dispatcher, so the id is
    // in the record before its end can be handled.
    started = IMPRunTask(program, arguments, flags, ETaskExitHandler, &pid);
    std::lock_guard<std::mutex> hold(gTaskLock);
    record->pid = pid;
    if (!started) {
      for (TaskRecord** link = &gRegistered; *link; link = &(*link)->next)
        if (*link == record) {
          *link = record->next;
          break;
        }
      delete record;
    }
  } else {
    started = IMPRunTask(program, arguments, flags, nullptr, &pid);
  }
  if (flags & IMP_TASK_WAIT) return NewNumberValue(pid > 0 || started ? 1 : -1);
  return NewNumberValue(started ? pid : -1);
}

VORNNode* KillTask(int, VORNNode** argv) {
  const int pid = static_cast<int>(argv[0]->value.number);
  return NewNumberValue(pid > 0 && IMPKillTask(pid) ? 1 : -1);
}

VORNNode* KillTaskByName(int, VORNNode** argv) {
  return NewNumberValue(IMPKillTaskByName(argv[0]->value.text ? argv[0]->value.text : "") ? 1 : -1);
}

VORNNode* GetPID(int, VORNNode**) { return NewNumberValue(IMPGetPID()); }

VORNNode* GetPIDByName(int, VORNNode** argv) {
  int pid = 0;
  if (!IMPGetPIDByName(argv[0]->value.text ? argv[0]->value.text : "", &pid)) return NewNumberValue(-1);
  return NewNumberValue(pid);
}

}  // namespace

void ETaskExitHandler(int pid, int exitCode) {
  DebugOver(1, "ETaskExitHandler invoked for PID: %d\n", pid);
  std::lock_guard<std::mutex> hold(gTaskLock);
  if (GetDebugMode() >= 2) {
    Debug("Registered Task Dump:\n");
    for (TaskRecord* t = gRegistered; t; t = t->next) {
      const char* name = t->function ? SymbolIdName(t->function->code) : nullptr;
      Debug("  Task  PID: %d, ", t->pid);
      if (name)
        Debug("Exit Function: %s\n", name);
      else
        Debug("Exit Function: NULL\n");
    }
  }
  for (TaskRecord** link = &gRegistered; *link; link = &(*link)->next) {
    TaskRecord* record = *link;
    if (record->pid != pid) continue;
    *link = record->next;
    record->exitCode = exitCode;
    record->next = gFinished;
    gFinished = record;
    ++gFinishedCount;
    return;
  }
  DebugOver(1, "ETaskHandler failed to locate PID: %d\n", pid);
}

void RunTaskExitFunctions() {
  if (GetDebugMode() > 3) Debug("VORN: Checking for task exit-functions waiting for execution.\n");
  for (;;) {
    TaskRecord* record;
    {
      std::lock_guard<std::mutex> hold(gTaskLock);
      if (!gFinished) return;
      // Oldest first: the list is newest first.
      TaskRecord** link = &gFinished;
      while ((*link)->next) link = &(*link)->next;
      record = *link;
      *link = nullptr;
      --gFinishedCount;
    }
    ExecuteTaskExitFunc(record);
  }
}

int VORNRunLatestTaskExit() {
  // An exit function runs whole before the next one starts: the loop of
  // its own statements leaves the others to the loop that called it, so
  // they run in the order they were taken.
  static int running = 0;
  if (running || !gFinishedCount.load()) return 0;
  TaskRecord* record;
  {
    std::lock_guard<std::mutex> hold(gTaskLock);
    if (!gFinished) return 0;
    // The list is newest first.
    record = gFinished;
    gFinished = record->next;
    --gFinishedCount;
  }
  struct Running {
    Running() { running = 1; }
    ~Running() { running = 0; }
  } hold;
  ExecuteTaskExitFunc(record);
  return 1;
}

int VORNFinishedTaskCount() { return gFinishedCount.load(); }

int VORNPendingTaskCount() {
  std::lock_guard<std::mutex> hold(gTaskLock);
  int count = 0;
  for (TaskRecord* t = gRegistered; t; t = t->next) ++count;
  for (TaskRecord* t = gFinished; t; t = t->next) ++count;
  return count;
}

void VORNRegisterTaskIntrinsics() {
  AddIntrinsic("RunTask", RunTask, "SSS! ");
  AddIntrinsic("KillTask", KillTask, "N");
  AddIntrinsic("KillTaskByName", KillTaskByName, "S");
  AddIntrinsic("GetPID", GetPID, "");
  AddIntrinsic("GetPIDByName", GetPIDByName, "S");
  AddGlobalVariable("EISProcessId", NewNumberValue(0));
  AddGlobalVariable("EISReturnValue", NewNumberValue(0));
  VORNSetStatementHandler(VK_RUN, VORNRun);
  VORNSetStatementHandler(VK_STATUS, VORNStatus);
}

// ---- the task-exit poller ------------------------------------------------

namespace {

void QueuePoll(VORNEventObject* poller) {
  if (!XOMGetDispatcher()) return;
  poller->SendDelayedEvent(new XOMMessageEvent(poller), kPollerPeriod);
  poller->queued = 1;
}

void PollerTick(XOMEvent* event) {
  auto* poller = static_cast<VORNEventObject*>(event->GetTarget());
  if (poller) poller->queued = 0;
  if (!poller || !poller->active) return;
  // Exit functions run only between scripts: a running script takes them
  // before its next statement.
  if (VORNRunDepth() == 0) RunTaskExitFunctions();
  QueuePoll(poller);
}

void DestroyPoller() {
  if (!gPoller) return;
  if (XOMGetDispatcher()) XOMGetDispatcher()->DestroyObjectsEvents(gPoller);
  delete gPoller;
  gPoller = nullptr;
}

}  // namespace

void SetTaskExitPollerActive(VORNEventObject* poller, int active) {
  if (!poller) return;
  if (active && !poller->active) QueuePoll(poller);
  poller->active = active;
}

VORNEventObject* VORNTaskExitPoller() { return gPoller; }

void InitTaskExit() {
  if (gPoller) return;
  gPoller = new VORNEventObject;
  gPoller->AddCallback(XOMMessageEvent::Code, PollerTick, EvImmediate, gPoller, nullptr);
  SetTaskExitPollerActive(gPoller, 1);
  _IMPAtExit(DestroyPoller, __FILE__, __LINE__);
}

// ---- progress polling ----------------------------------------------------

namespace {

void WaitOnce() {
  if (XOMGetDispatcher()) XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
}

VORNNode* ProgressCounter(int argc, VORNNode** argv) {
  const char* text = argc > 1 && argv[1]->value.text ? argv[1]->value.text : "";
  const intptr_t address = argc > 2 ? reinterpret_cast<intptr_t>(argv[2]->value.pointer.address) : 0;
  return NewNumberValue(IMPTermProgressCounter(argv[0]->value.number, text, static_cast<int>(address)));
}

VORNNode* SetupNCPolling(int argc, VORNNode** argv) {
  VORNPollingRecord* record = SetupPolling(argv[0], argc > 1 ? argv[1] : nullptr);
  if (!record) {
    if (!VORNGetErrorState()) ScriptError(600, "SetupPolling() unable to find polling function.");
    return NewNumberValue(0);
  }
  // The progress monitor's link is not part of this system: the record
  // stays for the transfers that take it.
  return NewNumberValue(1);
}

VORNNode* StopNCPolling(int, VORNNode**) {
  DKPrintf("StopNCPolling(): Warning, unimplemented!\n");
  return NewNumberValue(0);
}

}  // namespace

VORNPollingRecord* SetupPolling(VORNNode* function, VORNNode* data) {
  if (!XOMGetDispatcher()) {
    ScriptError(606, "SetupPolling(): Event Dispatcher unavailable.");
    return nullptr;
  }
  if (!function || function->kind != VORN_IDENTIFIER) {
    ScriptError(600, "SetupPolling() requires a function argument.");
    return nullptr;
  }
  VORNNode* entry = FindInList(2, function->code);
  if (!entry || (entry->kind != 516 && entry->kind != 515)) {
    ScriptError(600, "SetupPolling() unable to find specified function.");
    return nullptr;
  }
  auto* record = new VORNPollingRecord{entry, nullptr};
  record->data = data ? CopyValueNode(data) : nullptr;
  if (!record->data) record->data = NewPointerValue(VT_BYTE, 0, nullptr);
  return record;
}

void FreePollingRecord(VORNPollingRecord* record) {
  if (!record) return;
  FreeValueNode(record->data);
  delete record;
}

int VORNProgressPoller(double fraction, const char* text, void* data) {
  auto* record = static_cast<VORNPollingRecord*>(data);
  if (GetDebugMode() > 2) Debug("VORNProgressPoller Invoked (%f,\"%s\",%p)\n", fraction, text ? text : "", data);
  if (!record || !record->function) return 0;
  VORNNode* arguments = NewNode(VORN_KEYWORD, ',');
  AppendChild(arguments, NewNumberValue(fraction));
  AppendChild(arguments, NewStringValue(text ? text : ""));
  AppendChild(arguments, CopyValueNode(record->data));
  VORNNode* result = nullptr;
  if (record->function->kind == 516)
    result = InvokeUFunction(record->function, arguments, nullptr, 0);
  else if (record->function->kind == 515)
    result = CallIntrinsic(record->function, arguments);
  int answer = 1;
  if (!result || (result->kind == VORN_NUMBER && result->value.number == 0)) {
    DKPrintf("VORNProgressPoller: Warning, Supposed to kill task but don't know how.\n");
    answer = 0;
  }
  FreeValueNode(result);
  FreeValueNode(arguments);
  return answer;
}

void VORNRegisterProgressIntrinsics() {
  AddIntrinsic("ProgressCounter", ProgressCounter, "N!SR");
  AddIntrinsic("SetupNCPolling", SetupNCPolling, " !*");
  AddIntrinsic("StopNCPolling", StopNCPolling, "");
  VORNSetWaitHook(WaitOnce);
}
