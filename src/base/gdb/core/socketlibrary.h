// The release of the socket library. The system's sockets come with the C
// library here, so no socket library is ever loaded: the handle stays
// null and releasing it only keeps it so.
#pragma once

#include "platform/export/zyqapi.h"

// The module handle of a loaded socket library; null when none is loaded.
extern void* gSocketLibrary;

// Unloads the socket library when it is loaded; the handle becomes null.
ZYQ_API void FreeSocketLibrary();
