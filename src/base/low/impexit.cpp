// The exit functions (registered with where they came from, run newest first), the task's end and its hook, the
// assertion that ends the task, and the check that an assertion's expression has no side effects.
#include "base/low/impexit.h"

#include <strings.h>
#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/prmfile.h"
#include "base/low/stringlist.h"

namespace {
// Keeps the exit functions in three parallel arrays in IMPInfo and runs them from the last slot
// down, either in IMPExit, which then ends the process or calls the hook, or in impcax_, which
// returns to its caller. A failed assertion reports error 364 through IMPError, whose path leads
// back to IMPExit. IMPHandlingError links the two: while it is nonzero, IMPExit skips the exit
// functions. IMPCheckExpr stands apart and scans an assertion's source text without evaluating it.
IMPExitHook gExitHook = nullptr;
// -1 undecided, 0 off, 1 on.
int gFast = -1;
}  // namespace

// Entry i of the three arrays belongs together, so they grow in step. Duplicates are not refused:
// a function registered twice runs twice, unless the caller asks IMPRegisteredForExit first.
void _IMPAtExit(IMPExitFunc fn, const char* file, int line) {
  int n = IMPInfo.exitCount + 1;
  IMPInfo.exitFuncs = static_cast<IMPExitFunc*>(std::realloc(IMPInfo.exitFuncs, sizeof(IMPExitFunc) * n));
  IMPInfo.exitFiles = static_cast<char**>(std::realloc(IMPInfo.exitFiles, sizeof(char*) * n));
  IMPInfo.exitLines = static_cast<int*>(std::realloc(IMPInfo.exitLines, sizeof(int) * n));
  IMPInfo.exitFuncs[n - 1] = fn;
  // A copy of its own, which FreeExitRegistry and impcax_ free.
  IMPInfo.exitFiles[n - 1] = _HString(file);
  IMPInfo.exitLines[n - 1] = line;
  IMPInfo.exitCount = n;
  DebugOver(2, "<Exit proc: <%s>, Line: <%d> registered.\n", file ? file : "", line);
}

int IMPRegisteredForExit(IMPExitFunc fn) {
  for (int i = 0; i < IMPInfo.exitCount; ++i)
    if (IMPInfo.exitFuncs[i] == fn) return 1;
  return 0;
}

// The names go first, while the array and the count are still there. Null pointers and a zero
// count let a later registration start afresh, as realloc of null allocates.
static void FreeExitRegistry() {
  for (int i = 0; i < IMPInfo.exitCount; ++i) std::free(IMPInfo.exitFiles[i]);
  std::free(IMPInfo.exitFuncs);
  std::free(IMPInfo.exitFiles);
  std::free(IMPInfo.exitLines);
  IMPInfo.exitFuncs = nullptr;
  IMPInfo.exitFiles = nullptr;
  IMPInfo.exitLines = nullptr;
  IMPInfo.exitCount = 0;
}

void IMPForgetExitFunctions() { FreeExitRegistry(); }

int IMPExit(int status) {
  // From here on IMP_Protect only counts levels and arms no new ring.
  IMPFatal(1);
  IMPOpen(0);
  if (IMPHandlingError == 0) {
    DebugOver(1, "<Calling %d registered IMPAtExit functions>\n", IMPInfo.exitCount);
    // Functions registered while these run are appended beyond `count` and
    // so are not run.
    int count = IMPInfo.exitCount;
    for (int i = count - 1; i >= 0; --i) {
      DebugOver(2, "<Exit proc: <%s>, Line: <%d> run.\n", IMPInfo.exitFiles[i], IMPInfo.exitLines[i]);
      IMPExitFunc fn = IMPInfo.exitFuncs[i];
      // Emptied before the call, so that a function which itself ends in IMPExit is not run again;
      // the nested pass goes on with the older entries.
      IMPInfo.exitFuncs[i] = nullptr;
      if (fn) fn();
    }
    FreeExitRegistry();
    // Released after the exit functions, which may still read the arguments.
    DestroyStringList(IMPInfo.args);
    IMPInfo.args = nullptr;
    if (DebugMode > 0) fpDumpFiles();
  }
  std::fflush(nullptr);
  // The hook decides how the process ends; if it returns, so does IMPExit, with the hook's value.
  if (gExitHook) return gExitHook(status);
  std::exit(status);
}

// Returns the hook just installed, not the former one. Null brings back the plain std::exit.
IMPExitHook IMPInstallExitFunc(IMPExitHook hook) {
  gExitHook = hook;
  return hook;
}

int IMPDefaultExitHook(int status) {
  std::fflush(nullptr);
  // While an error is being handled, _exit leaves out the atexit functions and static destructors
  // that std::exit would run.
  if (IMPHandlingError != 0) _exit(status);
  std::exit(status);
}

void impcax_() {
  if (!IMPInitialized) return;
  for (int i = IMPInfo.exitCount - 1; i >= 0; --i)
    if (IMPInfo.exitFuncs[i]) IMPInfo.exitFuncs[i]();
  // The arrays stay for later registrations; the names of the emptied
  // entries would otherwise be lost.
  for (int i = 0; i < IMPInfo.exitCount; ++i) {
    std::free(IMPInfo.exitFiles[i]);
    IMPInfo.exitFiles[i] = nullptr;
  }
  // The next registration starts at slot 0 again. A function registered during the loop above is
  // not run and is dropped here with the rest.
  IMPInfo.exitCount = 0;
}

int _IMPAssert(const char* expression, const char* file, int line) {
  if (IMPInitialized) {
    Debug("\n\n%s(%d):IMPAssert(%s) failed.\n\n", file, line, expression);
    IMPError(364, IMP_FATAL, "%d:%s:IMPAssert(%s) failed.\n", line, file, expression);
    // Error 364 is never trapped, so the report above ends the task.
  }
  // Reached before initialization, when the error report is not used.
  std::fprintf(stderr, "\n\n%d:%s:IMPAssert(%s) failed.\n\n", line, file, expression);
  std::abort();
}

// ---- side-effect check of assertion expressions ----

static bool FastChecking() {
  if (gFast >= 0) return gFast == 1;
  // Leaves gFast undecided, so the arguments are still examined once initialization is done.
  if (!IMPInitialized) return false;
  gFast = 0;
  // Compares five characters regardless of case, so "-FASTER" switches it on too.
  for (int i = 0; IMPInfo.args && IMPInfo.args[i]; ++i)
    if (strncasecmp(IMPInfo.args[i], "-fast", 5) == 0) gFast = 1;
  return gFast == 1;
}

// Compared as whole texts, ignoring case but not blanks; a differently spaced expression goes
// through the scans below.
static const char* const kAcceptedExpressions[] = {"!fpTestFlag(fp,FPF_TXT)",
                                                   "DKPromote(fp)",
                                                   "fpTestFlag(fp, FPF_STDIO)",
                                                   "CCHIsEnabled(psCache)",
                                                   "fpValidate(stream)",
                                                   "fpValidate(fp)",
                                                   "nProtectRingCount == IMPGetProtectRingCount()",
                                                   "nRow >= 0 && nRow < nRows",
                                                   "nCol >= 0 && nCol < nColumns"};

// Matched anywhere in the called name and with case: "fpFindLayer" passes by "Find", "fpfindlayer"
// does not.
static const char* const kHarmlessWords[] = {
    "Test",       "Get",     "Read",  "Can",      "Has",    "DKPromote",  "strlen", "strstr",      "EQUAL",
    "sizeof",     "Find",    "Count", "Validate", "EQZERO", "AlignDWord", "Verify", "GDBLayer2fp", "Raw",
    "FileOpened", "Current", "abs",   "fabs",     "Exist",  "floor",      "size",   "ABS"};

static bool HasAssignment(const char* e) {
  size_t n = std::strlen(e);
  size_t start = (n > 0 && e[0] == '=') ? 1 : 0;
  for (size_t i = start; i < n; ++i) {
    if (e[i] != '=') continue;
    if (i + 1 < n && e[i + 1] == '=') {
      ++i;  // "==": skip its second sign too
      continue;
    }
    char before = i > 0 ? e[i - 1] : '\0';
    if (before == '!' || before == '=') continue;
    // Tells comparisons from shifts: in "a<=b" the sign before '<' is 'a', so it is skipped; in
    // "a<<=2" it is another '<', so it counts as an assignment.
    if (before == '<' || before == '>') {
      char before2 = i > 1 ? e[i - 2] : '\0';
      if (before2 != before) continue;
    }
    // Any double quote further left makes the sign count as part of a text.
    if (std::memchr(e, '"', i)) continue;
    return true;
  }
  return false;
}

static bool HasFunctionCall(const char* e) {
  size_t n = std::strlen(e);
  size_t start = (n > 0 && e[0] == '(') ? 1 : 0;
  for (size_t i = start; i < n; ++i) {
    if (e[i] != '(') continue;
    size_t j = i;
    while (j > 0 && e[j - 1] == ' ') --j;
    // No letter or digit before the parenthesis means it only groups, as in "a && (b)".
    if (j == 0 || !std::isalnum(static_cast<unsigned char>(e[j - 1]))) continue;
    size_t k = j;
    while (k > 0 && std::isalnum(static_cast<unsigned char>(e[k - 1]))) --k;
    // Includes blanks before the parenthesis: "a && Load (fp)" gives i = 10, k = 5 and the name
    // "Load ", which no harmless word matches, so it is reported as a call.
    std::string name(e + k, i - k);
    bool harmless = false;
    for (const char* w : kHarmlessWords)
      if (name.find(w) != std::string::npos) harmless = true;
    if (strncasecmp(name.c_str(), "Is", 2) == 0 || strncasecmp(name.c_str(), "LSCIs", 5) == 0) harmless = true;
    if (!harmless) return true;
  }
  return false;
}

void IMPCheckExpr(const char* expression, const char* file, int line) {
  if (!expression) return;
  if (FastChecking()) return;
  for (const char* ok : kAcceptedExpressions)
    if (strcasecmp(ok, expression) == 0) return;
  bool assign = HasAssignment(expression);
  bool call = HasFunctionCall(expression);
  if (!assign && !call) return;
  const char* finding = assign && call ? "Expression contains an assignment and a function call."
                        : assign       ? "Expression contains an assignment."
                                       : "Expression contains a function call.";
  if (!IMPInitialized) {
    std::fprintf(stderr, "\n\n%d:%s:IMPCheckExpr(%s) failed: %s\n\n", line, file, expression, finding);
    // An assignment ends the task, here or through error 364 below; a function call alone is just
    // logged.
    if (assign) std::abort();
    return;
  }
  Debug("\n%s(%d):IMPCheckExpr(%s) failed: %s\n\n", file, line, expression, finding);
  if (assign) IMPError(364, IMP_FATAL, "%d:%s:IMPCheckExpr(%s) failed.\n", line, file, expression);
}
