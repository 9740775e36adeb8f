// HDF-EOS files as directories of swaths and grids (format 104, "EDR"), read only, through the HDF-EOS library:
// the image fields of the swaths and the grids listed as child data sets, a file of one child opened as it.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

typedef char** StringList;
struct GDBInfo_s;
struct GDBTestInfo;

enum { EOS_FORMAT = 104 };

// Registers the directory and then the grid and swath drivers: what the
// swath registration answers, null when the library is missing (warned on
// the first call) and nothing was registered.
ZYQ_API GDBInfo_s* EOSRegister();
ZYQ_API int EOSTestOpen(const GDBTestInfo* probe);
// "r" only: the directory, or the child's own handle when there is one
// child. Null after a trapped error.
ZYQ_API FILE* EOSOpen(const char* path, const char* mode);
ZYQ_API int EOSClose(FILE* fp);
// Reading: a copy of the child entries; writing stores nothing.
ZYQ_API StringList EOSMetaDataIO(FILE* fp, int func, int layerType, int object, StringList list);
// Kind 2: the names of the raster objects, each to be appended to the
// path; null for any other kind.
ZYQ_API StringList EOSListNames(const char* path, int kind);
