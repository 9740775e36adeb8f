// The toolkit's contact with the process: the start entry and its
// argument vector, the start-up record every native part reads, the
// one-message step the dispatcher calls each round, the orderly exit and
// the toolkit's trace output.
#pragma once

#include <cstdint>

#include "platform/nw/nw.h"
#include "wux/wuxapi.h"

struct WINStartup {
  NWHINSTANCE hInstance;
  NWHINSTANCE hPrevInstance;
  const char* lpCmdLine;  // the pointer handed to the start entry, not copied
  int32_t nCmdShow;
  int32_t nVersion;  // as ZYQGetOSVersion answers it
};

// Records the start-up record, builds the argument vector (program path
// first, null-terminated) and installs the trace handler and the native
// layer. Answers 0.
WUX_API int WuxWinMain(NWHINSTANCE instance, NWHINSTANCE previous, const char* commandLine, int show, int* argc,
                       char*** argv);
// The same for a program whose host hands it an argument vector already:
// the words are kept as they are (no command line to split), so paths with
// blanks or quotes reach the program unchanged. The record has no command
// line.
WUX_API int WuxWinMain(NWHINSTANCE instance, int argc, char** argv);
WUX_API WINStartup* WINGetStartup();
// Handles at most one message: 1 when it did, 0 when the queue was empty
// or ten steps are already running.
WUX_API int WUXProcessEvent();
// Shuts the dispatcher, deletes the hidden root and ends the process.
[[noreturn]] WUX_API void WUXExit(int code);
// The program's answer to whether it has been asked to end (a signal from
// the terminal or the session); while it answers non-zero, a blocking box
// waits for nobody. None is installed at first. Answers the former test.
typedef int (*WUXEndRequestTest)();
WUX_API WUXEndRequestTest WUXSetEndRequestTest(WUXEndRequestTest test);
// A trace line of the toolkit, above debug level 2 only.
WUX_API void WINTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
WUX_API void WinDebugHook(const char* text);
// The older family's free-resource watch; nothing to watch on this host.
WUX_API void WINCheckResources(int allowExit);
WUX_API void WINReportResources(int allowExit);

// Internals shared with the rest of the native layer and its tests.

// Splits a command line into heap words, null-terminated; *count receives
// the number of words and *room, when given, the vector's capacity.
char** WINSplitCommandLine(const char* commandLine, int* count, int* room);
// The display marks itself open (traces then also reach the console).
void WINSetDisplayOpen(int open);
// Installs the native layer's seams in the element model.
void WINInstallNativeLayer();
// Closes the trace file, so the next trace opens "debug" afresh.
void WINCloseTraceFile();
// The size of the control table.
int WINGetControlTableSize();
// The number of message steps running.
int WINGetStepDepth();
// Whether the installed test says the program is to end.
bool WINEndRequested();
