// The release of the socket library.
#include "base/gdb/core/socketlibrary.h"

void* gSocketLibrary = nullptr;

void FreeSocketLibrary() { gSocketLibrary = nullptr; }
