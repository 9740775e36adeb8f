// The console (the terminal the task runs in), system queries, console
// text with screen control, and entry points for task programs in other
// languages.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

// The terminal is the task's console: there is no window to create, show
// or free. CreateConsole answers 1.
ZYQ_API int CreateConsole();
ZYQ_API int ShowConsole(int show);
ZYQ_API int DestroyConsole();

// Version code of the system (101: callers take their newest paths) with
// its name and the text "major.minor (Build: patch)" of the kernel release;
// both texts are shared and overwritten by the next call.
ZYQ_API int ZYQGetOSVersion(const char** name, const char** version);
ZYQ_API int IsWin32s();
// Free system resources in percent: always 100 and 100. Answers 1.
ZYQ_API int GetResUse(int* gdi, int* user);

// Program groups of the desktop menu. A group item is nine texts: the
// command line, the item name, the icon file (may be null) and, seventh,
// the working directory (may be null); the others are not used.
typedef const char* ProgmanGroupItem[9];
// Raw command texts of the old program manager conversation are not
// understood here: answers 0.
ZYQ_API int ProgmanExecute(unsigned long instance, const char* command);
// Makes the group as a menu of its own (XDG desktop menu files under the
// user's data and configuration folders) with one desktop entry per item,
// replacing items of the same name. 1 when everything was written.
ZYQ_API int ProgmanBuildGroup(const char* group, const ProgmanGroupItem* items, int count);

// Writes console text, carrying out its screen-control sequences (ESC "["
// ...: cursor moves, clearing, reverse video) on a terminal and leaving
// them out of files and pipes. 0 when everything was handled, -1 at the
// first malformed sequence (the text before it has been written).
ZYQ_API short AParse(const char* text);
// The same for the given stream (used for standard error as well).
short AParseStream(FILE* stream, const char* text);
// The same for a fixed-length text: a length of 0 or less takes the text up
// to and including the first "_" within 130 characters; at most 130. A
// carriage control beginning with a blank adds a new line; otherwise an
// option whose second character is n or N adds a backspace.
ZYQ_API short ANSIPARSE(const char* text, int* length, const char* carriageControl, const char* option);

// Entry points for task programs in other languages (arguments by address,
// blank-padded fixed-length texts).
// Key reader: inatrm_ switches the console to single keys without echo,
// inasyc_ polls it without waiting (flag 1 and the key when one was
// pressed, else flag 0), inaend_ puts the console back.
ZYQ_API int inatrm_(int* unit, int* value);
ZYQ_API void inasyc_(int* unit, int* key, int* flag);
ZYQ_API int inaend_(int* unit);
// Reports progress to the task's network monitor (connecting first).
ZYQ_API int ncccnt_(float* fraction);
// The current time in the form of the code (IMPTime): exactly 16
// characters, padded with zero bytes.
ZYQ_API void imptme_(char* text, int* code);
// The value of the environment variable named by the blank-padded name (80
// characters): its first min(capacity, length) characters without a
// terminator and that count in length, or -1 when the variable is not set.
ZYQ_API void impenv_(const char* name, char* value, int* capacity, int* length);
