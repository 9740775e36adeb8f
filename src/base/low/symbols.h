// Loading shared libraries of the installation and binding their entry
// points by name.
//
// Libraries are only ever loaded by absolute path from the installation's
// program directories ($ZYQHOME, $ZYQGROUP and $ZYQMASTER "exe", then the
// folder of the base library itself), or from an absolute path the caller
// gives; a bare name is never looked for in the working directory or the
// system's search path. The libraries that other systems name HD413M.DLL,
// HM413M.DLL and LIBHDF_P.DLL are the platform's HDF4 and HDF-EOS
// libraries (libdfalt.so.0, libmfhdfalt.so.0, libhdfeos.so.0), looked for
// under those names in the installation and then in the system's library
// folders. Loaded libraries stay loaded for the process.
#pragma once

#include "platform/export/zyqapi.h"

// The module of the library (cached under the name as given, at most 100
// names); null when it cannot be found or loaded (traced each time).
ZYQ_API void* IMPOpenLibrary(const char* library);
// The entry's address in the library: the name with a trailing underscore
// is preferred, then with a leading underscore, then as given. Null when
// the library or the entry cannot be found. The third argument is not used.
ZYQ_API void* IMPGetSymbol(const char* library, const char* entry, int unused = 0);
