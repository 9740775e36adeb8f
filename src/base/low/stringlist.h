// StringList: a null-terminated array of heap texts that the list owns.
//
// A null list is an empty list for every reading operation and for the
// adding operations, which then create the array. Indexes count from 0.
#pragma once

#include "platform/export/zyqapi.h"

#include <memory>

typedef char** StringList;

ZYQ_API int CountStringList(const StringList list);
// Appends a heap copy of the text (an empty text for null); the caller
// continues with the returned list.
ZYQ_API StringList AddStringToList(StringList list, const char* text);
// Appends the text pointer itself; the list takes ownership.
ZYQ_API StringList AddStringRefToList(StringList list, char* text);
ZYQ_API StringList AddStringList(StringList list, const StringList other);
ZYQ_API void DestroyStringList(StringList list);
// Owner of a list, destroying it with its texts.
struct StringListFree {
  void operator()(StringList list) const { DestroyStringList(list); }
};
using HeapList = std::unique_ptr<char*, StringListFree>;
// A deep copy; never null (a null list gives an empty list).
ZYQ_API StringList DuplicateStringList(const StringList list);

// 1 when both lists hold the same texts in the same order, ignoring case.
ZYQ_API int StringListsEqual(const StringList list, const StringList other);
// Index of the first entry equal to the text ignoring case, or -1.
ZYQ_API int FindEntryInStringList(const StringList list, const char* text);
ZYQ_API int IsInStringList(const StringList list, const char* text);
// Index of the first entry the file-name pattern matches (ignoring case),
// or -1.
ZYQ_API int FindRegexInStringList(const StringList list, const char* pattern);
ZYQ_API int IsInStringListRegex(const StringList list, const char* pattern);

// 0 on success, -1 when the index is not an entry index.
ZYQ_API int ReplaceStringInList(StringList list, const char* text, int index);
ZYQ_API StringList DeleteStringListEntry(StringList list, int index);
// Inserts a copy of the text before the index (after == 0) or after it
// (after != 0; index -1 then inserts at the front). The caller continues
// with the returned list.
ZYQ_API StringList InsertStringInList(StringList list, const char* text, int index, int after);
// Byte-wise order; descending when ascending is 0.
ZYQ_API void SortStringList(StringList list, int ascending);

// One entry per line, line ends removed; null when the path is no
// existing file or the file cannot be read.
ZYQ_API StringList TextFileToStringList(const char* path);
// Writes every entry and a newline to a new file. 0 without writing when
// the file exists already or the write fails, else 1.
ZYQ_API int StringListToFile(const StringList list, const char* path);

// New heap texts (freed with free()), or null for an empty list or
// delimiter.
ZYQ_API char* StringListToDelimBuffer(const StringList list, const char* delimiter);
ZYQ_API char* StringListToBuffer(const StringList list);
// Splits at newlines, skipping empty lines; never null.
ZYQ_API StringList BufferToStringList(const char* text);
