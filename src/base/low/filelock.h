// Whole-file locks on open streams.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

// Locks the whole file of the stream against other opens. Without wait the
// attempt is made once; with wait 1 it is retried twice more, a second
// apart. Nonzero when locked.
ZYQ_API int IMPLockFile(FILE* stream, int wait);
// Nonzero when unlocked.
ZYQ_API int IMPUnlockFile(FILE* stream);
