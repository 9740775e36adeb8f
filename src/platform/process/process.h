// Starting, waiting for and stopping host processes, watcher threads and
// the few questions about the running process the runtime asks.
//
// Programs are always started from an argument vector: no command
// interpreter ever sees the text, so blanks, quotes and metacharacters in
// arguments reach the program unchanged.
#pragma once

#include <cstdint>

// Spawn options.
enum {
  PLT_SPAWN_NO_STD_HANDLES = 1,  // standard handles on /dev/null, nothing else inherited
  PLT_SPAWN_NEW_SESSION = 2      // detached from the caller's terminal
};

// Starts the program (a path with a "/") with argv (argv[0] the name the
// program sees, null-terminated) in the directory (null: the caller's).
// The process id, or -1 with PLTLastError set.
int PLTSpawn(const char* path, char* const argv[], const char* directory, int options);
// Waits without time limit for a child; 1 with its exit code (128 plus the
// signal number for a child ended by a signal), 0 when it cannot be waited
// for.
int PLTWaitProcess(int pid, int* exitCode);
// Ends the process at once. 1 done, 0 failed (PLTLastError set); process
// ids below 1 are refused, as they name groups of processes.
int PLTKillProcess(int pid);
// The system error of the last failed call of this layer on this thread.
int PLTLastError();

// The first process whose program file's base name is the name (case
// ignored); 1 found, 0 not.
int PLTFindProcessByName(const char* name, int* pid);
int PLTGetPID();
// 1 when the process is a running child of this one (not yet ended).
int PLTIsOwnChild(int pid);
// The process's command line, its arguments joined by blanks (those with
// blanks in double quotes), in a new heap text.
char* PLTGetCommandLine();
// Installed physical memory in bytes; 0 when unknown.
int64_t PLTPhysicalMemory();
// 1 when the process has an open standard output.
int PLTHasStdout();

// Opens the file for a redirection: created when missing (never through a
// link), for reading and writing. A descriptor, or -1.
int PLTOpenRedirection(const char* file);
void PLTCloseRedirection(int fd);
// Makes the standard descriptor (1 or 2) write where fd writes. Answers
// what PLTRestoreStdHandle needs to put the former descriptor back (-2
// when there was none), or -1 when nothing changed.
int PLTRedirectStdHandle(int which, int fd);
// Puts the saved descriptor back as the standard one (closes it when there
// was none before) and closes the copy.
void PLTRestoreStdHandle(int which, int saved);

// New heap text with the full path of an executable program of that name
// in a directory of the search path; only directories given as absolute
// paths are looked at (an empty or relative entry would mean the working
// directory). Null when not found.
char* PLTFindOnPath(const char* name);

// Starts a detached thread running fn(arg); 1 started, 0 not.
int PLTStartThread(void (*fn)(void*), void* arg);
