// The release of the socket library.
#include "base/gdb/socketlibrary.h"

void* gSocketLibrary = nullptr;

void FreeSocketLibrary() { gSocketLibrary = nullptr; }
