// The error trap for programs that link the shared library: the trap
// templates of imperror.h expand into a call the library keeps to itself,
// so code outside it arms a trap through this entry.
#pragma once

#include "platform/export/zyqapi.h"

// Runs fn(ctx) inside an error trap: 1 when it ran to its end, 0 when an
// error was trapped.
ZYQ_API int IMPTrapCall(void (*fn)(void*), void* ctx);
