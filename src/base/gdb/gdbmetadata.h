// Metadata entries of the layers of a data set ("key: value" lists),
// through the driver's MetaDataIO slot. A layer is named by segment type
// and number (type 1 number 0 is the file itself, 116 a vector segment).
#pragma once

#include <cstdio>

typedef char** StringList;

// Reading answers a new list (the caller destroys it) or null; writing
// gives the list to the driver, which copies it, and answers the list.
StringList GDBMetaDataIO(FILE* fp, int mode, int layerType, int number, StringList list);
// The value of an entry in a rotating formatting buffer (valid for 31
// further MkName calls); null when absent or after a trapped error.
const char* GDBFetchMetaDataEntry(FILE* fp, int layerType, int number, const char* key);
// Sets an entry (a null value removes the key); nothing is written when it
// already holds that value, or to a file not open for writing unless its
// format allows metadata there. 0, or the trapped error number.
int GDBSetMetaDataEntry(FILE* fp, int layerType, int number, const char* key, const char* value);
// Removes the entries whose key (and, when given, value) match the
// patterns; caseSensitive 0 ignores case.
void GDBDeleteMetaDataEntries(FILE* fp, int layerType, int number, const char* keyPattern,
                              const char* valuePattern, int caseSensitive);
