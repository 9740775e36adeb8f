// The exported trap entry, which runs the caller's function under the library's own protected call.
#include "base/low/imptrapcall.h"

#include "base/low/imperror.h"

int IMPTrapCall(void (*fn)(void*), void* ctx) { return IMPRunProtected(fn, ctx); }
