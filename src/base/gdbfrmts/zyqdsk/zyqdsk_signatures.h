// Classification signatures in ZYQDSK signature segments (type 121): the
// name is the segment's name, the description its description, the
// statistics 16-character text fields in 12 data blocks.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct SigRecord;

// func 0 reads the segment into the record (its name and description are
// replaced), 1 writes the record into the segment, which must exist and be
// a signature segment. Arms its own trap: 1, or 0 after a trapped error
// (46 not a ZYQDSK file or a write to one not open for writing, 43 another
// func, 20 not a signature segment).
ZYQ_API int IDBSignatureIO(FILE* fp, int func, int segment, SigRecord* signature);
