// Splitting the command line into words, the start entries and their
// start-up record, the one-message step with its depth kept on unwinding,
// the end-request test, the exit and the trace file.
#include "wux/win/winmain.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/xom/dispatcher.h"
#include "wux/element.h"
#include "wux/parent.h"

namespace {

WINStartup gStartup{};
bool gStartupRegistered = false;
char** gArgv = nullptr;
int gArgc = 0;

int gDepth = 0;

WUXEndRequestTest gEndRequested = nullptr;

FILE* gTraceFile = nullptr;
int gDisplayOpen = 0;
bool gConsoleMade = false;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void FreeArguments() {
  if (gArgv) {
    for (int i = 0; i < gArgc; ++i) std::free(gArgv[i]);
    std::free(gArgv);
  }
  gArgv = nullptr;
  gArgc = 0;
}

// Lowers the step depth on every way out, unwinding included, so that
// trapped errors in window procedures cannot leave the GUI refusing steps.
struct StepDepth {
  StepDepth() { ++gDepth; }
  ~StepDepth() { --gDepth; }
  StepDepth(const StepDepth&) = delete;
  StepDepth& operator=(const StepDepth&) = delete;
};

}  // namespace

char** WINSplitCommandLine(const char* line, int* count, int* room) {
  int n = 0;
  int capacity = 30;
  auto** words = static_cast<char**>(std::calloc(capacity, sizeof(char*)));
  if (line) {
    const char* p = line;
    for (;;) {
      while (*p && IsBlank(*p)) ++p;
      if (!*p) break;
      if (n > capacity - 3) {
        capacity *= 2;
        words = static_cast<char**>(std::realloc(words, capacity * sizeof(char*)));
      }
      // Words are kept whole, however long: a fixed word buffer would
      // silently cut a long path.
      std::string word;
      while (*p && !IsBlank(*p)) {
        if (*p == '"') {
          ++p;
          while (*p && *p != '"') word += *p++;
          if (*p == '"') ++p;
        } else {
          word += *p++;
        }
      }
      words[n++] = strdup(word.c_str());
    }
  }
  words[n] = nullptr;
  if (count) *count = n;
  if (room) *room = capacity;
  return words;
}

namespace {

void RecordStartup(NWHINSTANCE instance, NWHINSTANCE previous, const char* commandLine, int show) {
  // Through the accessor, so that the vector is freed at exit.
  WINStartup* startup = WINGetStartup();
  startup->hInstance = instance;
  startup->hPrevInstance = previous;
  startup->lpCmdLine = commandLine;
  startup->nCmdShow = show;
  startup->nVersion = ZYQGetOSVersion(nullptr, nullptr);
  FreeArguments();
}

}  // namespace

int WuxWinMain(NWHINSTANCE instance, int argc, char** argv) {
  RecordStartup(instance, 0, nullptr, 1);
  gArgv = static_cast<char**>(std::calloc(static_cast<size_t>(argc > 0 ? argc : 0) + 1, sizeof(char*)));
  for (int i = 0; i < argc; ++i) gArgv[i] = strdup(argv[i] ? argv[i] : "");
  gArgc = argc > 0 ? argc : 0;
  InstallDebugHandler(WinDebugHook);
  WINInstallNativeLayer();
  return 0;
}

int WuxWinMain(NWHINSTANCE instance, NWHINSTANCE previous, const char* commandLine, int show, int* argc, char*** argv) {
  RecordStartup(instance, previous, commandLine, show);
  int n = 0;
  int room = 0;
  char** words = WINSplitCommandLine(commandLine, &n, &room);
  if (n + 2 > room) words = static_cast<char**>(std::realloc(words, (n + 2) * sizeof(char*)));
  std::memmove(words + 1, words, (n + 1) * sizeof(char*));
  char path[260] = "";
  if (NWGetModuleFileName(instance, path, sizeof path) <= 0) path[0] = '\0';
  words[0] = strdup(path);
  gArgv = words;
  gArgc = n + 1;
  if (argc) *argc = gArgc;
  if (argv) *argv = gArgv;

  InstallDebugHandler(WinDebugHook);
  WINInstallNativeLayer();
  return 0;
}

WINStartup* WINGetStartup() {
  if (!gStartupRegistered) {
    gStartupRegistered = true;
    IMPAtExit(FreeArguments);
  }
  return &gStartup;
}

int WUXProcessEvent() {
  if (gDepth > 10) {
    WINTrace("Event Recursion Limit\n");
    return 0;
  }
  StepDepth step;
  NWMsg msg;
  if (!NWPeekMessage(&msg, nullptr, 0, 0, NW_PM_NOREMOVE)) return 0;
  NWGetMessage(&msg, nullptr, 0, 0);
  NWTranslateMessage(&msg);
  NWDispatchMessage(&msg);
  return 1;
}

int WINGetStepDepth() { return gDepth; }

WUXEndRequestTest WUXSetEndRequestTest(WUXEndRequestTest test) {
  WUXEndRequestTest former = gEndRequested;
  gEndRequested = test;
  return former;
}

bool WINEndRequested() { return gEndRequested && gEndRequested(); }

void WUXExit(int code) {
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->ShuttingDown();
  if (WUXParent* root = WUXGetRoot()) root->DestroyNow();
  IMPExit(code);
  // An installed exit hook may return; the toolkit is gone either way.
  std::exit(code);
}

void WINTrace(const char* format, ...) {
  if (GetDebugMode() <= 2) return;
  // Longer messages are cut to the buffer rather than overrun it.
  char buffer[4096];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  WinDebugHook(buffer);
}

void WinDebugHook(const char* text) {
  if (!text) return;
  if (!gTraceFile) gTraceFile = std::fopen("debug", "wt");
  if (gTraceFile) {
    std::fputs(text, gTraceFile);
    std::fflush(gTraceFile);
  }
  if (!gDisplayOpen) return;
  if (!gConsoleMade) {
    gConsoleMade = true;
    if (!CreateConsole() && gTraceFile) {
      std::fputs("<CreateConsole failed in WinDebugHook()>\n", gTraceFile);
      std::fflush(gTraceFile);
    }
  }
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void WINSetDisplayOpen(int open) { gDisplayOpen = open; }

void WINCloseTraceFile() {
  if (gTraceFile) std::fclose(gTraceFile);
  gTraceFile = nullptr;
}

void WINCheckResources(int) {}
void WINReportResources(int) {}
