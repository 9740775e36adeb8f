// Checks shared by the operations on typed segment contents (tables,
// bitmaps, arrays, GCPs); for the files of the native layer only.
#pragma once

#include <cstdio>

struct GDBInfo_s;
struct IDBFileInfo;

// Fills the driver record's slots of the segment contents.
void idbFillContentSlots(GDBInfo_s* info);

// The record of an open ZYQDSK handle; anything else is error 46 naming
// "idb_fp".
IDBFileInfo* idbContentFile(FILE* fp);
// A write (func 1) needs a file opened for update: error 46 naming
// "idb_fp".
void idbRequireUpdate(FILE* fp, const IDBFileInfo* info, int func);
// Makes the segment's entry current; unless it is in use and of the type,
// IDBSegCheck fails the call naming `name`.
void idbRequireSegment(FILE* fp, int segment, int type, const char* name);
// A segment whose contents contradict themselves (a count beyond what the
// segment holds, a text with fewer numbers than it announces): error 177.
[[noreturn]] void idbContentDamaged(FILE* fp, int segment);
