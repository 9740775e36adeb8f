// Starting programs (found by the task search unless given with a path) and commands, watcher threads whose
// completions queue for the dispatcher's thread, documents opened with xdg-open, and questions about the process.
#include "base/low/process.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/prmfile.h"
#include "base/low/startup.h"
#include "base/low/stringlist.h"
#include "base/low/tasksearch.h"
#include "base/low/utilities.h"
#include "platform/process/process.h"

namespace {

// ---- completions handed from watcher threads to the dispatcher ----------

struct Completion {
  IMPTaskDoneFunc done;
  int pid;
  int exitCode;
};

struct CompletionQueue {
  std::mutex lock;
  std::deque<Completion> items;
};

// Never destroyed: a watcher may still post while the process ends.
CompletionQueue& Completions() {
  static CompletionQueue* queue = new CompletionQueue;
  return *queue;
}

// ---- watcher threads ----------------------------------------------------

struct Watcher {
  int flags;
  int pid;
  IMPTaskDoneFunc done;
};

// Runs on the watcher thread: it touches only its record and the queue.
void Watch(void* record) {
  std::unique_ptr<Watcher> w(static_cast<Watcher*>(record));
  int code = -1;
  if (!PLTWaitProcess(w->pid, &code)) code = -1;
  if (w->done) {
    CompletionQueue& q = Completions();
    std::lock_guard<std::mutex> hold(q.lock);
    q.items.push_back({w->done, w->pid, code});
  }
}

void StartWatcher(int pid, int flags, IMPTaskDoneFunc done) {
  Watcher* w = new Watcher{flags, pid, done};
  if (PLTStartThread(Watch, w)) return;
  delete w;
  // Without a watcher the end of the child could never be reported; the
  // process cannot go on as asked, and must not look as if it ended well.
  std::fprintf(stderr, "IMPRunTask(): unable to start the watcher thread (error %d)\n", PLTLastError());
  std::fflush(nullptr);
  _exit(1);
}

// ---- command lines --------------------------------------------------------

std::string HostPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

void AppendTokens(std::vector<std::string>& argv, const char* text) {
  if (!text) return;
  StringList tokens = Tokenize(text);
  for (int i = 0; tokens && tokens[i]; ++i) argv.push_back(tokens[i]);
  DestroyStringList(tokens);
}

// The path of a program named without a directory: the installation's
// programs first, then the system's (absolute search-path entries only).
std::string ResolveCommand(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  char found[IMP_SEARCH_PATH_SIZE];
  if (IMPExeSearch(name.c_str(), found, sizeof found)) return found;
  std::string path;
  if (char* onPath = PLTFindOnPath(name.c_str())) {
    path = onPath;
    std::free(onPath);
  }
  return path;
}

int Spawn(const std::string& path, const std::vector<std::string>& args, const char* directory, int options) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return PLTSpawn(path.c_str(), argv.data(), directory, options);
}

// A command line of its own: run it from its argument vector and wait.
int RunCommand(const std::string& name, const char* arguments, int options) {
  std::vector<std::string> argv;
  std::string host = HostPath(name);
  if (DKCheck(host.c_str()))
    argv.push_back(host);  // a program path, blanks and all
  else
    AppendTokens(argv, name.c_str());
  if (argv.empty()) return 0;
  AppendTokens(argv, arguments);
  std::string path = ResolveCommand(HostPath(argv[0]));
  if (path.empty()) return 0;
  int pid = Spawn(path, argv, nullptr, options);
  int code = -1;
  if (pid < 0 || !PLTWaitProcess(pid, &code)) return 0;
  return code == 0 ? 1 : 0;
}

int StatusCheck() {
  float values[2] = {0, 0};
  if (IMPGetNumeric("SYSERROR", "R", values, 2) != 2) return 1;
  if (values[0] == 0 && values[1] == 0) return 1;
  Debug(" <SYSERROR:%1g,%1g> ", values[0], values[1]);
  return 0;
}

}  // namespace

int IMPRunTask(const char* program, const char* arguments, int flags, IMPTaskDoneFunc done, int* pid) {
  if (!program || !*program) return 0;
  if (flags & IMP_TASK_STATUS) {
    const float unset[2] = {-1, -1};
    IMPPutReal("SYSERROR", unset, 2);
    IMPOpen(0);
  }

  // A name that is already quoted names the program up to its closing
  // quote; anything after it belongs to the arguments.
  std::string name = program;
  std::string extra;
  if (name[0] == '"') {
    size_t close = name.find('"', 1);
    if (close == std::string::npos) close = name.size();
    extra = close < name.size() ? name.substr(close + 1) : "";
    name = name.substr(1, close - 1);
  }
  if (name.empty()) return 0;

  int options = 0;
  if (flags & IMP_TASK_NOINHERIT) options |= PLT_SPAWN_NO_STD_HANDLES;

  if (flags & IMP_TASK_COMMAND) {
    std::string args = extra;
    if (arguments) args += std::string(" ") + arguments;
    return RunCommand(name, args.c_str(), options);
  }

  bool asGiven = name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == ':');
  std::string path;
  if (asGiven) {
    path = HostPath(name);
  } else {
    char found[IMP_SEARCH_PATH_SIZE];
    if (!IMPExeSearch(name.c_str(), found, sizeof found)) return 0;
    path = found;
  }
  std::vector<std::string> argv{path};
  AppendTokens(argv, extra.c_str());
  AppendTokens(argv, arguments);

  bool wait = (flags & IMP_TASK_WAIT) != 0;
  if ((flags & IMP_TASK_CONSOLE) || (!wait && !PLTHasStdout())) options |= PLT_SPAWN_NEW_SESSION;
  int child = Spawn(path, argv, nullptr, options);
  if (child < 0) return 0;
  if (pid) *pid = child;

  if (wait) {
    int code = 0;
    PLTWaitProcess(child, &code);
    return (flags & IMP_TASK_STATUS) ? StatusCheck() : 1;
  }
  StartWatcher(child, flags, done);
  return 1;
}

int IMPRunTaskArgs(const char* program, const char* const* arguments, int flags, int* pid) {
  if (!program || !*program) return 0;
  const std::string path = ResolveCommand(HostPath(program));
  if (path.empty()) return 0;
  std::vector<std::string> argv{path};
  for (const char* const* a = arguments; a && *a; ++a) argv.emplace_back(*a);
  int options = (flags & IMP_TASK_NOINHERIT) ? PLT_SPAWN_NO_STD_HANDLES : 0;
  const bool wait = (flags & IMP_TASK_WAIT) != 0;
  if (!wait && !PLTHasStdout()) options |= PLT_SPAWN_NEW_SESSION;
  const int child = Spawn(path, argv, nullptr, options);
  if (child < 0) return 0;
  if (pid) *pid = child;
  if (wait) {
    int code = 0;
    PLTWaitProcess(child, &code);
    return 1;
  }
  StartWatcher(child, flags, nullptr);
  return 1;
}

int IMPDeliverTaskCompletions() {
  CompletionQueue& q = Completions();
  int delivered = 0;
  for (;;) {
    Completion c;
    {
      std::lock_guard<std::mutex> hold(q.lock);
      if (q.items.empty()) break;
      c = q.items.front();
      q.items.pop_front();
    }
    ++delivered;
    c.done(c.pid, c.exitCode);
  }
  return delivered;
}

int IMPKillTask(int pid) {
  if (PLTKillProcess(pid)) return 2;
  int error = PLTLastError();
  Debug("terminate error code = %x or %d\n", error, error);
  return 0;
}

int IMPIsOwnChild(int pid) { return PLTIsOwnChild(pid); }

int IMPKillTaskByName(const char* name) {
  int pid = 0;
  if (!IMPGetPIDByName(name, &pid)) return 0;
  return IMPKillTask(pid);
}

int IMPGetPIDByName(const char* name, int* pid) {
  if (!name || !*name) return 0;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find(".EXE") == std::string::npos) upper += ".EXE";
  // Programs here carry no extension as a rule, but the installation's own
  // may be called "<NAME>.EXE": both forms name the program.
  std::string bare = upper;
  if (bare.size() > 4 && bare.compare(bare.size() - 4, 4, ".EXE") == 0) bare.resize(bare.size() - 4);
  int found = 0;
  if (PLTFindProcessByName(bare.c_str(), &found) || PLTFindProcessByName(upper.c_str(), &found)) {
    if (pid) *pid = found;
    return 1;
  }
  return 0;
}

int IMPStart(void*, const char* document, const char* directory, const char* parameters) {
  DebugOver(1, "<IMPStart(%s,%s,%s>\n", document ? document : "", directory ? directory : "",
            parameters ? parameters : "");
  if (!document || !*document) return 0;
  std::string cwd = IMPGetCWD();
  std::string where = directory && *directory ? HostPath(directory) : "";
  if (!where.empty() && where[0] != '/') where = cwd + "/" + where;
  // A document that is a file is named by its full path, as the opener
  // runs in the directory.
  std::string doc = document;
  std::string file = HostPath(doc);
  if (file[0] != '/') file = (where.empty() ? cwd : where) + "/" + file;
  bool isFile = DKCheck(file.c_str()) != 0;
  if (isFile) doc = file;

  std::vector<std::string> argv;
  std::string path;
  if (isFile && access(file.c_str(), X_OK) == 0) {
    path = file;
    argv.push_back(path);
    AppendTokens(argv, parameters);
  } else {
    char* opener = PLTFindOnPath("xdg-open");
    if (!opener) return 0;
    path = opener;
    std::free(opener);
    argv = {path, doc};
  }
  int child = Spawn(path, argv, where.empty() ? nullptr : where.c_str(), 0);
  if (child < 0) return 0;
  StartWatcher(child, 0, nullptr);  // only reaps it
  return 1;
}

int IMPSignal(int, void (*)(int)) { return 0; }
void IMPSignalIgnore(int) {}
int IMPGetPID() { return PLTGetPID(); }

void IMPReturn() {
  IMPOpen(0);
  impexrc(0, 0, 0);
}

char* IMPGetMyExePath() {
  StringList args = IMPGetArgs(nullptr);
  if (!args || !args[0]) return nullptr;
  const char* first = args[0];
  const char* last = nullptr;
  for (const char* p = first + (*first ? 1 : 0); *p; ++p)
    if (*p == '\\' || *p == '/') last = p;
  if (!last) return _HString(".");
  return _HString(std::string(first, last - first).c_str());
}

char* IMPGetSysName(char** name, char** version) {
  const char* sysName = nullptr;
  const char* sysVersion = nullptr;
  ZYQGetOSVersion(&sysName, &sysVersion);
  char* newName = _HString(sysName ? sysName : "Unknown");
  if (version) *version = _HString(sysVersion ? sysVersion : "Unknown");
  if (name) *name = newName;
  return newName;
}

int64_t IMPGetMemory(int* flag) {
  int64_t memory = PLTPhysicalMemory();
  if (const char* hint = IMPGetEnv("ZYQ_RAM_HINT")) {
    int64_t megabytes = std::atoll(hint);
    if (megabytes != 0) memory = megabytes * 1048576;
  }
  int found = 1;
  if (memory < 1000000) {
    Debug(
        "<IMPGetMemory() got %lld, but this is being bumped up to 1000000 ... perhaps something "
        "is wrong?>\n",
        static_cast<long long>(memory));
    memory = 1000000;
    found = 0;
  }
  if (flag) *flag = found;
  return memory;
}

char* NTGetCmdLine() { return PLTGetCommandLine(); }

int REPLoadFonts() { return 0; }
