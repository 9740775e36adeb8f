// String utilities of the style and output-device layer: a count of
// allocations by name, kept while tracing is on.
#pragma once

#include "platform/export/zyqapi.h"

// With a global debug level other than 0: counts one more allocation under
// the name (compared without regard to case) and answers the new count.
// With tracing off: 0, and nothing is counted.
ZYQ_API int CountAlloc(const char* name);
// Releases the table of counts; an exit function, registered by whoever
// first relies on the table.
void OMXReleaseCountAllocTable();
