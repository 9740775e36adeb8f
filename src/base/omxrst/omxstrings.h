// String utilities of the style and output-device layer: a count of
// allocations by name, kept while tracing is on.
#pragma once

#include "platform/export/zyqapi.h"

// One name of the allocation counts and its count.
struct ZYQ_API CountAllocRecord {
  char* name;
  int count;
};

// With a global debug level other than 0: counts one more allocation under
// the name (compared without regard to case) and answers the new count.
// With tracing off: 0, and nothing is counted.
ZYQ_API int CountAlloc(const char* name);
// Counts one release under the name and answers its record (owned by the
// table); null with tracing off or for a name never counted.
ZYQ_API CountAllocRecord* CountDesalloc(const char* name);
// Traces every name still holding allocations with its count.
ZYQ_API void CountAllocDebug();
// Releases the table of counts; an exit function, registered by whoever
// first relies on the table.
void OMXReleaseCountAllocTable();
