// The open-file table: every open file and data set of the process, keyed
// by the handle its callers hold (for disk files the stream itself).
#pragma once

#include "platform/export/zyqapi.h"

// Flag bits of an entry.
enum {
  FPF_TXT = 1,     // opened in text mode
  FPF_WRITE = 2,   // opened for writing
  FPF_DKIO = 4,    // opened through the disk file layer
  FPF_STDIO = 8,   // a standard I/O stream
  FPF_TAPE = 16,   // a tape device
  FPF_SHARE = 32,  // may be handed to a second opener of the same name
  FPF_GDB = 64     // opened as a data set of the data access layer
};

// Registers a handle under a name and format number (index -1, flags 0,
// count 1). With no handle the entry's own address becomes the handle.
ZYQ_API void* fpAlloc(const char* name, int format, void* handle);
ZYQ_API int fpDealloc(const void* handle);
ZYQ_API int fpRealloc(const void* handle, const char* name, int format);
ZYQ_API int fpValidate(const void* handle);

// The recorded name, owned by the table; null for an unknown handle.
ZYQ_API const char* fp2filename(const void* handle);
// The recorded name for messages and traces: empty text for an unknown handle.
ZYQ_API const char* fp2name(const void* handle);
ZYQ_API int fp2type(const void* handle);
ZYQ_API int fp2index(const void* handle);
ZYQ_API int fpSETindex(const void* handle, int index);
ZYQ_API void fpSETflag(const void* handle, int bits);
ZYQ_API void fpCLEARflag(const void* handle, int bits);
ZYQ_API int fpTestFlag(const void* handle, int bits);

ZYQ_API int fpReference(const void* handle);
ZYQ_API int fpDereference(const void* handle);
ZYQ_API int fpGetRefCount(const void* handle);

// A new null-terminated array of all handles, most recently used first;
// the caller frees it with free().
ZYQ_API void** fpFileList();
// One trace line per entry; answers the number of entries.
ZYQ_API int fpDumpFiles();

// Entries opened through the disk file layer or standard streams, and
// whether they come close to the system's limit of open streams.
ZYQ_API int DKOpenStreams();
ZYQ_API int DKFilesLow();
