#include "base/low/imptrapcall.h"

#include "base/low/imperror.h"

int IMPTrapCall(void (*fn)(void*), void* ctx) { return IMPRunProtected(fn, ctx); }
