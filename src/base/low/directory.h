// The working directory, directory tests and listings, and free capacity.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

typedef char** StringList;

// The working directory in a shared 512-byte buffer ("/" when it cannot be
// read).
ZYQ_API const char* IMPGetCWD();
// 1 when the working directory became the directory, else 0.
ZYQ_API int IMPSetCWD(const char* directory);
// 1 when the working directory became the directory of the file, else 0.
ZYQ_API int IMPSetCWDFromFile(const char* file);
// 1 when the directory was created, else 0.
ZYQ_API int IMPMkDirectory(const char* directory);
// Nonzero when the name is a directory (0 for none).
ZYQ_API int IMPIsDirectory(const char* name);
// 1 when a file can be created and deleted in the directory, else 0.
ZYQ_API int IMPIsDirectoryWritable(const char* directory);
// A new string list of the names in the directory without "." and "..";
// an empty list when the directory cannot be read.
ZYQ_API StringList IMPDirectory(const char* directory);
// Bytes available to the caller on the file system of the path (or of its
// directory when the path does not exist); -1 when it cannot be read.
ZYQ_API int64_t IMPGetFreeSpace(const char* path);
