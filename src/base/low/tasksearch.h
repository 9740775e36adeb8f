// Finding programs, script procedures and help files in the directory
// trees (local, group, system, master).
//
// The directories come from parameters of the parameter file and from the
// tree variables; they are decided at the first search of each kind.
// Each search writes the path it found into the caller's buffer, which
// holds size bytes; a path that does not fit counts as not found.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstddef>

enum { IMP_SEARCH_PATH_SIZE = 1024 };

// Programs: "<dir><name>.EXE" in the program directories, then the bare
// name in a few of them. Programs are only ever taken from directories
// named by absolute paths, never relative to the working directory. 1
// found, 0 not.
ZYQ_API int IMPExeSearch(const char* name, char* path, size_t size = IMP_SEARCH_PATH_SIZE);
// Script procedures ("<name>.VRN" unless the name has an extension). 1
// found, 0 not.
ZYQ_API int IMPVrnSearch(const char* name, char* path, size_t size = IMP_SEARCH_PATH_SIZE);
// Help files ("<NAME>.HLP"). 1 found, 0 not.
ZYQ_API int IMPHlpSearch(const char* name, char* path, size_t size = IMP_SEARCH_PATH_SIZE);
