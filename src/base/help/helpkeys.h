// Keyword index files ("*.KEY*"): one line per entry, three double-quoted
// fields (topic path, document name, description) separated by blanks,
// keyword lines followed by their keywords. Written from document trees
// by a help tool, searched by keyword at run time.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct dn;
typedef char** StringList;

// Writes the index lines of the chain from first and its descendants;
// name and description are the fields in force at the start.
ZYQ_API void DNGenerateKeys(FILE* stream, const dn* first, const char* name, const char* description);
// The hits of the query in one index file as triples path, name,
// description (at most 100), ended by three nulls; null when the file
// could not be searched. Words join with "and" / "or" from left to right.
ZYQ_API StringList DNKeySearch(const char* query, const char* path);
// The hits of every index file of DNKeyFileList, in order; null without
// index files.
ZYQ_API StringList DNKeySearchAll(const char* query);
// The index files of the group, master and home help folders and of the
// working folder, found once per process (owned here).
ZYQ_API StringList DNKeyFileList();
