// Runtime start-up, the task's arguments, terminal kinds, page titles,
// console paging and printing.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

typedef char** StringList;

// Starts the runtime: fills IMPInfo from the task name, the start-up flags
// (IMP_FLAG_..., impinfo.h) and the arguments, sets the trace levels from
// "ZYQDEBUG", "ZYQHDEBUG" and the options "-debug [n]", "-debug_<class>",
// "-nodebug", "-mmap" and "-nommap", opens the parameter file and reads the
// runtime's settings from it. A missing parameter file is error 3 when the
// flags require one.
ZYQ_API void IMPInit(const char* name, int flags, int argc, char** argv);
// The runtime's copy of the arguments (null-terminated); the count goes to
// the cell when given.
ZYQ_API StringList IMPGetArgs(int* count);

// Terminal kind of a terminal name (case ignored, matched by its start):
// 0 hard copy, 1 VT52, 2 VT100, 3 Tektronix, 4 ANSI, 5 VT200, 6 CDC721,
// 7 Masscomp, 8 HP2621B, 9 IBM PC and the automatic kind ("DEFAULT",
// "AUTO"); 0 for any other name.
ZYQ_API int IMPTerminal(const char* name);
ZYQ_API int IMPAutomaticTerm();
ZYQ_API int impaut_(int* kind);

// Writes a page title: the title, the subtitle, the system label and the
// time, with the terminal's screen control on standard output.
ZYQ_API void IMPPageTitle(FILE* stream, const char* title, const char* subtitle);
// The page title of the task (name and description), then an empty line
// unless noBlankLine is set.
ZYQ_API void IMPPage(FILE* stream, int noBlankLine);
// Counts lines written to standard output and, every 23 lines, asks
// whether to go on. 1 when the user asked to stop, else 0. A negative
// count resets the counter.
ZYQ_API int IMPScrPage(FILE* stream, int lines);

// Sends the file to the default printer ("lp"; the file is taken relative
// to the directory when given). 1 when the print request was accepted.
ZYQ_API int IMPPrint(void* unused, const char* file, const char* directory);
