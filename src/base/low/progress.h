// Progress reporting of long operations.
#pragma once

#include "platform/export/zyqapi.h"

// A progress function gets the fraction done (0 to 1), a message (may be
// null) and the caller's data; it returns 0 to ask the operation to stop.
typedef int (*IMPProgressFunc)(double fraction, const char* message, void* data);

// The progress function used where a caller passes none: shows nothing and
// never asks to stop.
ZYQ_API int IMPDummyProgress(double fraction, const char* message, void* data);
