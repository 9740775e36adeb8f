// Making a new native file from any data set the system can open: linking
// (channels that point at the source's samples, no pixel copied) and
// importing (a full copy, channels ordered by sample type, with
// overviews). Both then copy the source's file information and segments
// with the layer transfer.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/gdb/core/gdbinfo.h"

// Options of IDBImportEx.
struct ZYQ_API IDBImportOptions {
  int32_t nReserved;
  int32_t nTransferFlags;  // nonzero: replaces the transfer's flags
};

// The window {x, y, width, height} defaults to the whole source; a null
// progress function reports nowhere. Each answers the new file opened for
// update, or null after a trapped error (the half-made file is removed).
ZYQ_API FILE* IDBLink(FILE* source, const char* path, const int* window, int unused, GDBProgressFunc progress,
                      void* data);
// The path must not exist (error 2 naming "NewFile"). Overviews are built
// with the resampling text.
ZYQ_API FILE* IDBImport(FILE* source, const int* window, int unused1, int unused2, int unused3, const char* path,
                        const char* options, const char* resampling, GDBProgressFunc progress, void* data);
// With an options record no overviews are built ("OFF"); without one
// neither.
ZYQ_API FILE* IDBImportEx(FILE* source, const int* window, int unused1, int unused2, int unused3, const char* path,
                          const char* options, const IDBImportOptions* record, GDBProgressFunc progress, void* data);

// Installs the native operations of the layer transfers.
void IDBInstallTransferHooks();
