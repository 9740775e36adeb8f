// Processes through posix_spawn (empty signal mask, default handlers, optional new session or /dev/null standard
// handles), waitpid and SIGKILL; look-ups in /proc, standard-handle redirection, PATH search and detached threads.
#include "platform/process/process.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

thread_local int tLastError = 0;

char* Dup(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Owns the spawn attributes so that every return path releases them.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

std::string BaseName(std::string path) {
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The base name of a process's program: its executable's link, or its
// command name when the link cannot be read (processes of other users).
std::string ProcessName(const char* pid) {
  std::string dir = std::string("/proc/") + pid;
  char link[4096];
  ssize_t n = readlink((dir + "/exe").c_str(), link, sizeof link - 1);
  if (n > 0) {
    link[n] = '\0';
    return BaseName(link);
  }
  std::string comm;
  if (FILE* f = std::fopen((dir + "/comm").c_str(), "r")) {
    char buf[256];
    if (std::fgets(buf, sizeof buf, f)) comm = buf;
    std::fclose(f);
  }
  while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
  return comm;
}

struct ThreadStart {
  void (*fn)(void*);
  void* arg;
};

void* ThreadMain(void* p) {
  ThreadStart start = *static_cast<ThreadStart*>(p);
  delete static_cast<ThreadStart*>(p);
  start.fn(start.arg);
  return nullptr;
}

}  // namespace

int PLTSpawn(const char* path, char* const argv[], const char* directory, int options) {
  if (!path || !argv || !argv[0]) {
    tLastError = EINVAL;
    return -1;
  }
  SpawnSetup setup;
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  // Signals this process ignores or handles start at their defaults.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  if (options & PLT_SPAWN_NEW_SESSION) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&setup.attributes, flags);
  if (directory && *directory) posix_spawn_file_actions_addchdir_np(&setup.actions, directory);
  if (options & PLT_SPAWN_NO_STD_HANDLES) {
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  }
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path, &setup.actions, &setup.attributes, argv, environ);
  if (rc != 0) {
    tLastError = rc;
    return -1;
  }
  return static_cast<int>(pid);
}

int PLTWaitProcess(int pid, int* exitCode) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(static_cast<pid_t>(pid), &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    tLastError = errno;
    return 0;
  }
  int code = 0;
  if (WIFEXITED(status))
    code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    code = 128 + WTERMSIG(status);
  if (exitCode) *exitCode = code;
  return 1;
}

int PLTKillProcess(int pid) {
  if (pid < 1) {
    tLastError = ESRCH;
    return 0;
  }
  if (kill(static_cast<pid_t>(pid), SIGKILL) != 0) {
    tLastError = errno;
    return 0;
  }
  return 1;
}

int PLTLastError() { return tLastError; }

int PLTFindProcessByName(const char* name, int* pid) {
  if (!name || !*name) return 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  int found = 0;
  while (struct dirent* entry = readdir(proc)) {
    const char* id = entry->d_name;
    bool numeric = *id != '\0';
    for (const char* p = id; *p; ++p)
      if (!std::isdigit(static_cast<unsigned char>(*p))) numeric = false;
    if (!numeric) continue;
    if (strcasecmp(ProcessName(id).c_str(), name) == 0) {
      if (pid) *pid = std::atoi(id);
      found = 1;
      break;
    }
  }
  closedir(proc);
  return found;
}

int PLTGetPID() { return static_cast<int>(getpid()); }

int PLTIsOwnChild(int pid) {
  if (pid < 1) return 0;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  char line[1024];
  size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = '\0';
  // The command name in brackets may hold blanks and brackets of its own:
  // the fields after it start behind the last closing bracket.
  const char* p = std::strrchr(line, ')');
  int parent = 0;
  char state = 0;
  if (!p || std::sscanf(p + 1, " %c %d", &state, &parent) != 2) return 0;
  return parent == static_cast<int>(getpid()) && state != 'Z' ? 1 : 0;
}

char* PLTGetCommandLine() {
  std::string raw;
  if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) raw.append(buf, n);
    std::fclose(f);
  }
  std::string line;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    std::string arg = raw.substr(start, end - start);
    if (!line.empty()) line += ' ';
    line += arg.find_first_of(" \t") == std::string::npos ? arg : "\"" + arg + "\"";
    start = end + 1;
  }
  return Dup(line);
}

int64_t PLTPhysicalMemory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<int64_t>(pages) * size;
}

int PLTHasStdout() { return fcntl(1, F_GETFD) != -1 ? 1 : 0; }

int PLTOpenRedirection(const char* file) {
  int fd = file ? open(file, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666) : -1;
  if (fd < 0) tLastError = errno;
  return fd;
}

void PLTCloseRedirection(int fd) {
  if (fd >= 0) close(fd);
}

int PLTRedirectStdHandle(int which, int fd) {
  if ((which != 1 && which != 2) || fd < 0) return -1;
  int saved = fcntl(which, F_DUPFD_CLOEXEC, 0);
  if (saved < 0) saved = -2;
  if (dup2(fd, which) < 0) {
    tLastError = errno;
    if (saved >= 0) close(saved);
    saved = -1;
  }
  return saved;
}

void PLTRestoreStdHandle(int which, int saved) {
  if (which != 1 && which != 2) return;
  if (saved == -2) {
    close(which);
  } else if (saved >= 0) {
    dup2(saved, which);
    close(saved);
  }
}

char* PLTFindOnPath(const char* name) {
  if (!name || !*name || std::strchr(name, '/')) return nullptr;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    start = end + 1;
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = dir + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return Dup(candidate);
  }
  return nullptr;
}

int PLTStartThread(void (*fn)(void*), void* arg) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return 0;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  ThreadStart* start = new ThreadStart{fn, arg};
  pthread_t thread;
  int rc = pthread_create(&thread, &attributes, ThreadMain, start);
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    delete start;
    tLastError = rc;
    return 0;
  }
  return 1;
}
