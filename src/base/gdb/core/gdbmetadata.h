// Metadata entries of the layers of a data set ("key: value" lists). A
// layer is named by segment type and number (type 1 number 0 is the file
// itself, 2 an image channel, 116 a vector segment). The lists are held
// by the layer objects of the handle's file object, which read and write
// them through the driver's MetaDataIO slot (holding changes till commit
// when asked to); a layer object that works on another handle of the
// file (a joined or promoted view) is passed by, straight to the driver.
// A layer the file object does not have is warning 372.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

typedef char** StringList;

// Reading answers a new list (the caller destroys it) or null; writing
// stores a copy of the list and answers the list. Writing to a file not
// open for writing is error 46 unless its format allows metadata there.
ZYQ_API StringList GDBMetaDataIO(FILE* fp, int mode, int layerType, int number, StringList list);
// The value of an entry, not the caller's: owned by the layer object, or
// in a rotating formatting buffer (valid for 31 further MkName calls) when
// read past it. Null when absent or after a trapped error.
ZYQ_API const char* GDBFetchMetaDataEntry(FILE* fp, int layerType, int number, const char* key);
// Sets an entry (a null value removes the key) and announces the change;
// nothing is written when it already holds that value. 0; 46 (with a
// trace, no report) for a file not open for writing whose format does not
// allow metadata there; or the trapped error number.
ZYQ_API int GDBSetMetaDataEntry(FILE* fp, int layerType, int number, const char* key, const char* value);
// Removes the entries whose key (and, when given, value) match the
// patterns; caseSensitive 0 ignores case.
ZYQ_API void GDBDeleteMetaDataEntries(FILE* fp, int layerType, int number, const char* keyPattern,
                                      const char* valuePattern, int caseSensitive);

// Flag bits of GDBTransferMetaData.
enum {
  GDB_MD_DROP_DERIVED = 1,  // drops "Histogram_*" and "LAYER_CRC"
  GDB_MD_DROP_EXTENTS = 2,  // drops "Extents" (so does 4)
  GDB_MD_DROP_REFS = 8      // drops the layer references "*_REF"
};
// Copies a layer's entries to a layer of another (or the same) data set:
// the source's system entries ("_...") stay behind, the destination keeps
// its own. A destination of the wavelet format 134 always drops the
// derived entries. Answers 1.
ZYQ_API int GDBTransferMetaData(int layerType, FILE* source, int sourceNumber, FILE* destination, int destinationNumber,
                                int flags);
