// The terminal standing in as the console, the system name and version from uname, the single-key reader (raw
// terminal without echo, put back at exit), and the progress, time and variable entries for other languages.
#include "base/low/console.h"

#include <poll.h>
#include <sys/utsname.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/impexit.h"
#include "base/low/imptime.h"
#include "base/low/netmonitor.h"

// ---- the console ----

namespace {

int gConsole = 0;

}  // namespace

int CreateConsole() {
  // The task's terminal already is its console.
  gConsole = 1;
  return 1;
}

int ShowConsole(int) { return gConsole; }

int DestroyConsole() { return gConsole; }

// ---- system queries ----

int ZYQGetOSVersion(const char** name, const char** version) {
  static char sysName[sizeof(utsname::sysname)] = "";
  static char text[64] = "";
  utsname u;
  unsigned major = 0, minor = 0, patch = 0;
  if (uname(&u) == 0) {
    std::snprintf(sysName, sizeof sysName, "%s", u.sysname);
    std::sscanf(u.release, "%u.%u.%u", &major, &minor, &patch);
  } else {
    std::snprintf(sysName, sizeof sysName, "%s", "Unknown");
  }
  std::snprintf(text, sizeof text, "%u.%u (Build: %u)", major, minor, patch);
  if (name) *name = sysName;
  if (version) *version = text;
  return 101;
}

int IsWin32s() { return 0; }

int GetResUse(int* gdi, int* user) {
  if (gdi) *gdi = 100;
  if (user) *user = 100;
  return 1;
}

// ---- the key reader ----

namespace {

// The terminal settings before single keys were switched on.
bool gKeysOn = false;
termios gSavedTerminal;

void KeysOff() {
  if (!gKeysOn) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
  gKeysOn = false;
}

// Single keys without echo, so that a key is seen as soon as it is pressed
// and does not show up in the task's output. The terminal is put back at
// exit whatever way the reader was started.
void KeysOn() {
  if (gKeysOn || !isatty(STDIN_FILENO)) return;
  if (tcgetattr(STDIN_FILENO, &gSavedTerminal) != 0) return;
  termios raw = gSavedTerminal;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  gKeysOn = true;
  if (!IMPRegisteredForExit(KeysOff)) IMPAtExit(KeysOff);
}

}  // namespace

int inatrm_(int*, int*) {
  KeysOn();
  return 0;
}

void inasyc_(int*, int* key, int* flag) {
  if (flag) *flag = 0;
  // Only a terminal has keys; a file or pipe on the standard input holds
  // the task's data.
  if (!isatty(STDIN_FILENO)) return;
  KeysOn();
  pollfd p = {STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) != 1 || !(p.revents & POLLIN)) return;
  unsigned char c = 0;
  if (read(STDIN_FILENO, &c, 1) != 1) return;
  if (key) *key = c;
  if (flag) *flag = c != 0;
}

int inaend_(int*) {
  KeysOff();
  return 0;
}

// ---- other entry points ----

int ncccnt_(float* fraction) {
  static int connected = 0;
  if (!connected) {
    connected = 1;
    NCCEstablishLinkPRM();
  }
  return NCCProgress(fraction ? static_cast<double>(*fraction) : 0.0, nullptr);
}

void imptme_(char* text, int* code) {
  if (!text) return;
  const char* now = IMPTime(nullptr, code ? *code : 0);
  size_t n = std::min<size_t>(16, std::strlen(now));
  std::memcpy(text, now, n);
  std::memset(text + n, 0, 16 - n);
}

void impenv_(const char* name, char* value, int* capacity, int* length) {
  HeapText key(GetFORTRANString(name, 80, " ;"));
  const char* found = IMPGetEnv(key.get());
  if (!found) {
    if (length) *length = -1;
    return;
  }
  int n = static_cast<int>(std::min<size_t>(std::strlen(found), capacity ? std::max(0, *capacity) : 0));
  if (value) std::memcpy(value, found, static_cast<size_t>(n));
  if (length) *length = n;
}
