// The traces (through an installed handler, or to an outside message router when $MSDEBUG asks), the switching of
// the level on and off, HSPrintf with its format check, and the performance monitor's timings per action.
#include "base/low/debug.h"

#include <strings.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "platform/clock/clock.h"
#include "platform/dynlib/dynlib.h"

int DebugMode = 0;

namespace {

DebugHandler gHandler = nullptr;
int gSavedState = 1;

// The outside message router: looked for once per process.
typedef void (*RouteFn)(const char*);
int gRouterTried = 0;
RouteFn gRouter = nullptr;

RouteFn Router() {
  if (!gRouterTried) {
    gRouterTried = 1;
    std::string path = std::string(PLTInstallLibDir()) + "/routemsg.so";
    if (void* lib = PLTLoadLibrary(path.c_str()))
      gRouter = reinterpret_cast<RouteFn>(PLTGetSymbol(lib, "RouteDebugMsg"));
  }
  return gRouter;
}

void Emit(char* text) {
  if (IMPGetEnv("MSDEBUG")) {
    if (RouteFn route = Router()) {
      if (std::strlen(text) > 510) text[510] = '\0';
      route(text);
      return;
    }
  }
  if (gHandler) {
    gHandler(text);
  } else {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
}

void Write(size_t bufsize, const char* format, va_list ap) {
  char* buf = static_cast<char*>(std::malloc(bufsize));
  std::vsnprintf(buf, bufsize, format, ap);
  Emit(buf);
  std::free(buf);
}

}  // namespace

void Debug(const char* format, ...) {
  if (DebugMode == 0) return;
  va_list ap;
  va_start(ap, format);
  Write(32000, format, ap);
  va_end(ap);
}

void DebugOver(int level, const char* format, ...) {
  if (!(DebugMode > level)) return;
  va_list ap;
  va_start(ap, format);
  Write(16000, format, ap);
  va_end(ap);
}

DebugHandler InstallDebugHandler(DebugHandler handler) {
  gHandler = handler;
  return handler;
}

int DebugON() {
  int found = DebugMode;
  if (DebugMode == 0) {
    gSavedState = 0;
    DebugMode = 1;
  }
  return found;
}

int DebugOFF() {
  int found = DebugMode;
  if (DebugMode != 0) {
    gSavedState = 1;
    DebugMode = 0;
  }
  return found;
}

int DebugRESTORE() {
  DebugMode = gSavedState;
  return DebugMode;
}

int GetDebugMode() { return DebugMode; }

// Every conversion must be one the formatter knows; the length modifiers of
// 64-bit values (ll, z, j) are accepted besides l and h.
static void CheckHSPrintfFormat(const char* format) {
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p && (std::strchr("0123456789.*", *p))) ++p;
    while (*p && std::strchr("lhzjL", *p)) ++p;
    if (!*p || !std::strchr("eEfgGdiouxXcps", *p)) {
      IMPError(999, IMP_FATAL, NLSLookup("@InvalidHSPrintfSpecifier_EXP_:Invalid HSPrintf specifier %c.\n"),
               *p ? *p : ' ');
      return;
    }
  }
}

char* HSPrintf(const char* format, ...) {
  CheckHSPrintfFormat(format);
  va_list ap;
  va_start(ap, format);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  if (n < 0) n = 0;
  char* out = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
  std::vsnprintf(out, static_cast<size_t>(n) + 1, format, ap2);
  va_end(ap2);
  return out;
}

// ---- performance monitor ----

namespace {

struct PMRecord {
  PMRecord* next;
  char* name;
  int active;
  int errors;
  double start;
  int ran;
  double current;
  double total;
  int runs;
};

PMRecord* gActions = nullptr;
int gPMEnabled = 0;
int gPMRegistered = 0;

void PMFreeAll() {
  while (gActions) {
    PMRecord* next = gActions->next;
    std::free(gActions->name);
    delete gActions;
    gActions = next;
  }
}

PMRecord* PMFind(const char* name) {
  for (PMRecord* r = gActions; r; r = r->next)
    if (strcasecmp(r->name, name) == 0) return r;
  PMRecord* r = new PMRecord{};
  r->name = strdup(name);
  r->next = gActions;
  gActions = r;
  return r;
}

const char kOverall[] = "OverallProcess";

}  // namespace

void PMInitialize(int enable) {
  if (!gPMRegistered) {
    gPMRegistered = 1;
    IMPAtExit(PMFreeAll);
  } else {
    PMFreeAll();
  }
  gPMEnabled = enable;
}

void PMStartTiming(const char* action) {
  if (!gPMEnabled) return;
  PMRecord* r = PMFind(action);
  if (r->active) {
    r->errors++;
    Debug("<PMStartTiming(%s): action already active!>\n", action);
    return;
  }
  r->active = 1;
  r->start = PLTMonotonicSeconds();
}

void PMEndTiming(const char* action) {
  if (!gPMEnabled) return;
  PMRecord* r = PMFind(action);
  if (!r->active) {
    r->errors++;
    Debug("<PMEndTiming(%s): action not active!>\n", action);
    return;
  }
  r->active = 0;
  r->ran = 1;
  r->current += PLTMonotonicSeconds() - r->start;
}

void PMStartProcess() { PMStartTiming(kOverall); }

void PMEndProcess() {
  PMEndTiming(kOverall);
  for (PMRecord* r = gActions; r; r = r->next) {
    if (!r->ran) continue;
    r->total += r->current;
    r->current = 0;
    r->ran = 0;
    r->runs++;
  }
}

StringList PMGetActions() {
  StringList list = nullptr;
  for (PMRecord* r = gActions; r; r = r->next) list = AddStringToList(list, r->name);
  return list;
}

double PMGetAverageActionTime(const char* action) {
  PMRecord* r = PMFind(action);
  return r->runs ? r->total / r->runs : 0.0;
}

int PMGetErrors(const char* action) { return PMFind(action)->errors; }

void PMDebugReport() {
  double overall = PMGetAverageActionTime(kOverall);
  Debug("\n");
  Debug("_________________________Action__  _Average Time_  _Percent_\n");
  for (PMRecord* r = gActions; r; r = r->next) {
    double avg = r->runs ? r->total / r->runs : 0.0;
    double pct = overall > 0 ? avg / overall * 100.0 : 0.0;
    Debug("%33.33s  %12.4fs    %6.2f%%\n", r->name, avg, pct);
  }
  Debug("\n");
}
