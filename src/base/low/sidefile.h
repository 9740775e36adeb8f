// Entry lists and the side files that keep them on disk.
//
// An entry list is a StringList of entries "key: value"; keys are 1 to 254
// characters without a colon and are compared without regard to case. A
// side file lies next to its data file with the extension "aux"; its first
// line, "AuxilaryTarget: " and the data file's name without directory,
// ties it to that file, every further line is one entry. Preference files
// ("prf") have the same lines under their own name.
#pragma once

#include "platform/export/zyqapi.h"

typedef char** StringList;

// The entries of the side file of a data file (or of the side or
// preference file itself when the path names one), in a new list. Null for
// a null path, a missing file, a first line that names another data file,
// or a trapped error. A side or preference file named directly is read
// whole, its first line included.
ZYQ_API StringList ReadAuxFile(const char* path);
// New text (freed with free()): the path of the side file of a data file
// when it exists and its first line names that data file. Null otherwise,
// for a side or preference file named directly, and after a trapped error.
char* FindAuxFile(const char* path);
// Writes the side file of a data file (or the side or preference file
// named): the target line, then every entry except target lines. The file
// is written beside the old one under a temporary name and renamed into
// place, so a failure leaves the old file as it was. Errors end the call
// silently.
ZYQ_API void WriteAuxFile(const char* path, const StringList list);

// New heap text "key: value" (freed with free()).
ZYQ_API char* BuildAuxEntry(const char* key, const char* value);
// Appends "key: value" even when the key is present; a null list becomes
// a new one. Continue with the returned list.
ZYQ_API StringList AddAuxEntry(StringList list, const char* key, const char* value);
// Replaces the first entry of the key (ignoring case), or appends one. A
// null value deletes every entry whose key matches the key as a pattern.
// Continue with the returned list.
ZYQ_API StringList SetAuxEntry(StringList list, const char* key, const char* value);
// The value of the first entry of the key: a pointer into the list, valid
// while the entry lives; null when none.
ZYQ_API char* FetchAuxEntry(const StringList list, const char* key);
// The value of the next entry of the key after the entry that holds the
// previous value; null when there is none. Walks repeated keys:
//   for (char* v = FetchAuxEntry(l, k); v; v = FetchNextAuxEntry(l, k, v))
ZYQ_API char* FetchNextAuxEntry(const StringList list, const char* key, const char* previous);
// The number of characters before the first colon; 0 without a colon.
ZYQ_API int FetchAuxFieldNameLength(const char* entry);
// Splits an entry: 0 when the key is not 1 to 254 characters long; else 1,
// the key in a rotating MkName buffer (valid for 31 further MkName calls)
// and the value as a pointer into the entry past the colon and one blank.
ZYQ_API int ParseAuxEntry(const char* entry, char** key, const char** value);
// Removes the entries whose key matches the key pattern and whose value
// matches the value pattern (file-name patterns; a null pattern matches
// everything; caseSensitive 0 ignores case). Entries without a proper key
// are dropped with a trace. Answers the same list (null for null).
ZYQ_API StringList DeleteAuxEntries(StringList list, const char* keyPattern, const char* valuePattern,
                                    int caseSensitive);
