// Runtime services for callers that pass everything by address and take
// texts as fixed-length buffers: the task's arguments and a timed wait.
#pragma once

#include "platform/export/zyqapi.h"

// The process's command line after the program name and the blanks that
// follow it: its length, and its first 128 characters (at most) copied
// into the buffer without a terminating zero.
ZYQ_API int FGETCMD(char* buffer);
// The same for a given command line.
int CommandLineArguments(const char* line, char* buffer);

// With the yield flag set, gives up the rest of the time slice and
// returns; otherwise sleeps the amount in milliseconds (unit 1), seconds
// (2) or minutes (3); another unit does nothing. The third argument is
// not read.
ZYQ_API void waitpr_(const int* amount, const int* unit, const int* unused, const int* yield);
