// Starting, watching and stopping other programs, opening documents, and
// small questions about the running process.
//
// Programs are started from an argument vector (the program's path, then
// the argument text split at blanks, double quotes grouping), never through
// a command interpreter.
//
// A program started without waiting is watched by a thread of its own that
// only waits for it. Its completion function is not called on that thread:
// the end is handed to the thread that runs the dispatcher, which calls
// IMPDeliverTaskCompletions in each round; the function runs there, beside
// the rest of the system's state.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

// IMPRunTask flags.
enum {
  IMP_TASK_WAIT = 1,        // wait for the end (no watcher, no completion)
  IMP_TASK_CONSOLE = 2,     // a session of its own
  IMP_TASK_STATUS = 4,      // parameter-file status protocol ("SYSERROR")
  IMP_TASK_HIDDEN = 8,      // no window (nothing to do here)
  IMP_TASK_NOINHERIT = 16,  // standard handles on /dev/null, nothing inherited
  IMP_TASK_COMMAND = 0x100  // the name is a command line: run it and wait
};

// Called with the process id and the exit code (128 plus the signal number
// for a program ended by a signal, -1 when the end could not be read).
typedef void (*IMPTaskDoneFunc)(int pid, int exitCode);

// Starts the program: a name beginning with "/" or "\" or with a drive is
// used as given, others are found with IMPExeSearch. With IMP_TASK_COMMAND
// the name is a command line of its own. 1 started (or, when waited for,
// finished; with IMP_TASK_STATUS finished without an error in "SYSERROR";
// with IMP_TASK_COMMAND ended with status 0), 0 not found, not started or
// failed.
ZYQ_API int IMPRunTask(const char* program, const char* arguments, int flags, IMPTaskDoneFunc done = nullptr,
                       int* pid = nullptr);

// The same with the arguments as a vector (null-terminated, the program's
// name not among them): each reaches the program as one argument, blanks
// and quotes included. The program is found as IMPRunTask finds it, then
// on the search path. Only IMP_TASK_WAIT, IMP_TASK_HIDDEN and
// IMP_TASK_NOINHERIT count.
ZYQ_API int IMPRunTaskArgs(const char* program, const char* const* arguments, int flags, int* pid = nullptr);

// Calls, on the calling thread, the completion functions of the watched
// programs that have ended since the last call, oldest first; answers how
// many were called. The dispatcher calls it in every round. A completion
// function that reports an error leaves the later ones queued.
int IMPDeliverTaskCompletions();

// 2 terminated, 0 failed.
ZYQ_API int IMPKillTask(int pid);
// 1 when the process is a running child of this program, not yet ended
// nor reaped: the only kind of process a task abort may signal.
ZYQ_API int IMPIsOwnChild(int pid);
// IMPKillTask of the first process of that program, 0 when there is none.
ZYQ_API int IMPKillTaskByName(const char* name);
// 1 with the id of a running process of that program (".EXE" optional,
// case ignored), 0 when none.
ZYQ_API int IMPGetPIDByName(const char* name, int* pid);

// Opens the document with the desktop's opener, or starts it with the
// parameters when it is an executable file; in the directory when given.
// 1 when started, else 0.
ZYQ_API int IMPStart(void* unused, const char* document, const char* directory, const char* parameters);

ZYQ_API int IMPSignal(int signal, void (*handler)(int));
ZYQ_API void IMPSignalIgnore(int signal);
ZYQ_API int IMPGetPID();
// Closes the parameter file and ends the task normally ("SYSERROR" 0, 0;
// exit status 0).
[[noreturn]] ZYQ_API void IMPReturn();

// New text: the directory part of the program's first argument ("." when
// it has none); null when the runtime holds no arguments.
ZYQ_API char* IMPGetMyExePath();
// Bytes of memory a task may plan to use: the installed memory, or
// $ZYQ_RAM_HINT megabytes when that is a nonzero number; at least
// 1,000,000. The flag (when given) is 1 when taken as found, 0 when raised
// to the floor.
ZYQ_API int64_t IMPGetMemory(int* flag);
// New texts (freed with free()) with the system's name and version
// (ZYQGetOSVersion); answers the name.
ZYQ_API char* IMPGetSysName(char** name, char** version);
// New copy of the process's command line.
ZYQ_API char* NTGetCmdLine();
ZYQ_API int REPLoadFonts();
