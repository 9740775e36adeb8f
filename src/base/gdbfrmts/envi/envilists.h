// Brace lists of ENVI headers ("{" items separated by "," "}") and the
// side-file entries made of their items.
#pragma once

#include "platform/export/zyqapi.h"

typedef char** StringList;

// The items of a brace list in a new list: leading blanks and "{" are
// skipped, each item loses the blanks before it and keeps those before its
// delimiter, and the list ends at "}" or the end of the text. Null when it
// has no item.
ZYQ_API StringList NVISplitBraceList(const char* text);
// A new text (freed with free()): the text without its "{" and "}".
ZYQ_API char* NVIStripBraces(const char* text);
// Sets the entry of the key made by applying the key format to the number.
// Continue with the returned list.
ZYQ_API StringList NVISetNumberedAuxEntry(const char* value, StringList lines, const char* keyFormat, int number);
// Sets item `index` (from 0, an item of the list) of the brace list as the
// value of the key, formatted with the number when it is not 0. Continue
// with the returned list.
ZYQ_API StringList NVISetAuxEntryFromList(const char* listText, int index, StringList lines, const char* key,
                                          int number);
