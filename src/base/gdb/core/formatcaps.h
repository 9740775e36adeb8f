// What a format can hold, read from its driver record, and how many image
// channels of each data type an open file has: the answers that fill the
// choice lists of output formats and of the file browser's kind filter.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

typedef char** StringList;

// Kinds the capability test knows besides the layer and segment types: 1
// any layer at all, 100 everything of a native file, 200 imagery, 300 all
// of a native file's segments.
enum : int { GDB_KIND_ANY = 1, GDB_KIND_ALL = 100, GDB_KIND_IMAGERY = 200, GDB_KIND_ALL_SEGMENTS = 300 };
// The first kind answered when a format offers none.
enum : int { GDB_KIND_NONE = 100000 };

// 1 when files of the format can hold layers of the kind; 0 for a format
// number without a record.
ZYQ_API int GDBFormatSupports(int format, int kind);
// The labels (message keys) of the kinds the format offers, in the kind
// list's order, with each label's index in that list stored in the next
// place of indices (room for 13 entries); freed with DestroyStringList.
// Null when the format offers none; *firstKind is then GDB_KIND_NONE, else
// the first offered kind.
ZYQ_API StringList ListSupportedLayerKinds(int format, int* firstKind, int* indices);
// counts[0..3]: the file's image channels of 8-bit unsigned, 16-bit
// signed, 16-bit unsigned and 32-bit real data; other types are not
// counted. A null file counts nothing.
ZYQ_API void CountChannelTypes(FILE* fp, int counts[4]);
