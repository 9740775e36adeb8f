// The program's preferences: entries "key: value" in two lists. The user's
// own list is read from one local preference file and written back to it;
// the default list gathers the group, home-tree and master files, the
// command line's "-preffile" and "-pref" and the common "zyq.prf" files,
// and is never written. Look-ups ask the user list first.
#pragma once

#include "platform/export/zyqapi.h"

typedef char** StringList;

// The value of the first entry of the key, user list first; null for a
// null key or none. Points into the list: valid until the entry changes.
ZYQ_API const char* WPrefFetch(const char* key);
// The next value of a repeated key after `previous` (a value this store
// answered): on through the user list, then into the default list.
ZYQ_API const char* WPrefFetchNext(const char* key, const char* previous);
// Sets the user entry of the key (a null value removes the user entries).
// 0, with nothing changed, for a null key or when the key already reads
// as that value ignoring case; else 1 and the preferences are modified.
ZYQ_API int WPrefSet(const char* key, const char* value);
// Appends one more entry of a repeated key to the user list.
ZYQ_API void WPrefAdd(const char* key, const char* value);
// Removes the user entries whose key matches the key pattern (null: all)
// and, when given, whose value matches the value pattern; the patterns
// are the runtime's file-name patterns, compared with case when the flag
// is set. Answers the number of user entries left.
ZYQ_API int WPrefDeleteMatching(const char* keyPattern, const char* valuePattern, int caseSensitive);
ZYQ_API int WPrefDeleteKeys(const char* keyPattern, int caseSensitive);

// Reads the preference files once per session ("<appname>.prf", lower
// case), then applies them when `apply` is set; later calls only apply.
// `extra` is not used.
ZYQ_API void WPrefLoad(const char* appName, int apply, const char* extra);
ZYQ_API void WPrefInit(const char* appName, const char* extra);
// Registers the named colours, hands the user list to the tool-button
// bars and sets the rendering library's memory limit from "TYRNCacheSize".
ZYQ_API void WPrefApply();
// Writes the user list to the local preference file when it was modified;
// a failed write is reported and leaves the old file as it was.
ZYQ_API void WPrefSave();

// The tool-button bars keep their set-up among the user's entries. Until
// the bars are there nothing is installed, and the saved entries of the
// bars stay in the user list untouched.
struct WPrefButconConfig {
  // Takes the whole user list at start.
  void (*setAll)(const StringList list);
  // Appends the bars' own entries to the list and answers it.
  StringList (*getAll)(StringList list);
};
// Installs the bars' entries (null: none); answers the former ones.
const WPrefButconConfig* WPrefSetButconConfig(const WPrefButconConfig* config);

// Frees both lists and the local file's path, clears the modified flag and
// returns the store to its unloaded state (run at exit).
void WPrefFree();
