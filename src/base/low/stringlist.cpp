// The list's growth within the block it has (more room only when full), the builder, adding, copying, comparing,
// searching (also by pattern), inserting and deleting entries, sorting, and lists to and from texts and files.
#include "base/low/stringlist.h"

#include <malloc.h>
#include <strings.h>
#include <cstdlib>
#include <cstring>

#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/pattern.h"
#include "base/low/sorting.h"
#include "base/low/stringlistbuilder.h"
#include "base/low/textutil.h"

namespace {

// The slots include the one for the closing null, and their contents are undefined until the
// caller fills them.
StringList AllocList(size_t slots) { return static_cast<StringList>(std::malloc(sizeof(char*) * slots)); }

// A list with just its closing null: unlike a null pointer, it tells the caller that the operation
// worked and found nothing.
StringList EmptyList() {
  StringList list = AllocList(1);
  list[0] = nullptr;
  return list;
}

// The sort passes the addresses of the array's elements, so each argument points to a text pointer
// and not to the text.
int CompareAscending(const void* a, const void* b) {
  return std::strcmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

int CompareDescending(const void* a, const void* b) { return CompareAscending(b, a); }

}  // namespace

// The closing null is in place from the start and after each Add, so the list can be released or
// destroyed at any moment.
StringListBuilder::StringListBuilder() : room_(10), count_(0), list_(AllocList(10)) { list_[0] = nullptr; }

StringListBuilder::~StringListBuilder() { DestroyStringList(list_); }

void StringListBuilder::Add(const char* text, size_t n) {
  // One slot is kept for the closing null. With room for 10, the tenth entry finds 9 + 1 >= 10 and
  // the room becomes 18 + 1 = 19, then 35.
  if (count_ + 1 >= room_) {
    room_ = static_cast<size_t>(room_ * 1.8) + 1;
    list_ = static_cast<StringList>(std::realloc(list_, sizeof(char*) * room_));
  }
  char* copy = static_cast<char*>(std::malloc(n + 1));
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  list_[count_++] = copy;
  list_[count_] = nullptr;
}

void StringListBuilder::Add(const char* text) { Add(text, std::strlen(text)); }

StringList StringListBuilder::Release() {
  StringList out = list_;
  // Giving up the pointer keeps the destructor from freeing what the caller now owns;
  // DestroyStringList does nothing for null.
  list_ = nullptr;
  return out;
}

// The tests run from left to right and stop at the first null, so the steps of four do not read
// past the end of the list.
int CountStringList(const StringList list) {
  if (!list) return 0;
  // Four entries a step: appending to a long list counts it every time.
  size_t n = 0;
  while (list[n] && list[n + 1] && list[n + 2] && list[n + 3]) n += 4;
  while (list[n]) ++n;
  return static_cast<int>(n);
}

// The list never records its capacity; the allocator knows the block's
// size, so an addition reallocates only when the block is full, and then
// with room to spare, which keeps long runs of additions from copying the
// array each time.
StringList AddStringRefToList(StringList list, char* text) {
  size_t n = static_cast<size_t>(CountStringList(list));
  // Room for the old entries, the new one and the closing null. With 10 entries and 8-byte
  // pointers that is 96 bytes, and a full block is enlarged to 144, or 18 slots.
  size_t need = sizeof(char*) * (n + 2);
  if (!list || malloc_usable_size(list) < need) list = static_cast<StringList>(std::realloc(list, need + need / 2));
  list[n] = text;
  list[n + 1] = nullptr;
  return list;
}

StringList AddStringToList(StringList list, const char* text) { return AddStringRefToList(list, _HString(text)); }

StringList AddStringList(StringList list, const StringList other) {
  int n = CountStringList(list);
  int m = CountStringList(other);
  // The array may move here while other is still to be read, so the two must be different lists.
  // With both null this makes an empty list.
  list = static_cast<StringList>(std::realloc(list, sizeof(char*) * (n + m + 1)));
  for (int i = 0; i < m; ++i) list[n + i] = _HString(other[i]);
  list[n + m] = nullptr;
  return list;
}

void DestroyStringList(StringList list) {
  if (!list) return;
  for (int i = 0; list[i]; ++i) std::free(list[i]);
  std::free(list);
}

StringList DuplicateStringList(const StringList list) {
  int n = CountStringList(list);
  StringList copy = AllocList(n + 1);
  for (int i = 0; i < n; ++i) copy[i] = _HString(list[i]);
  copy[n] = nullptr;
  return copy;
}

// Null equals only null: compared with a list that exists but has no entries, it gives 0. The
// counts are compared first so that one index can serve both lists.
int StringListsEqual(const StringList list, const StringList other) {
  if (!list && !other) return 1;
  if (!list || !other) return 0;
  int n = CountStringList(list);
  if (n != CountStringList(other)) return 0;
  for (int i = 0; i < n; ++i)
    if (strcasecmp(list[i], other[i]) != 0) return 0;
  return 1;
}

int FindEntryInStringList(const StringList list, const char* text) {
  if (!list || !text) return -1;
  for (int i = 0; list[i]; ++i)
    if (strcasecmp(list[i], text) == 0) return i;
  return -1;
}

int IsInStringList(const StringList list, const char* text) { return FindEntryInStringList(list, text) >= 0 ? 1 : 0; }

int FindRegexInStringList(const StringList list, const char* pattern) {
  if (!list || !pattern) return -1;
  for (int i = 0; list[i]; ++i)
    if (IMPRegex(pattern, list[i], 0)) return i;
  return -1;
}

int IsInStringListRegex(const StringList list, const char* pattern) {
  return FindRegexInStringList(list, pattern) >= 0 ? 1 : 0;
}

int ReplaceStringInList(StringList list, const char* text, int index) {
  if (index < 0 || index >= CountStringList(list)) return -1;
  // The old entry is freed before the new text is copied, so the text must not be that entry
  // itself.
  std::free(list[index]);
  list[index] = _HString(text);
  return 0;
}

// The index must be that of an existing entry, as it is not checked here.
StringList DeleteStringListEntry(StringList list, int index) {
  int n = CountStringList(list);
  std::free(list[index]);
  // The closing null moves along: with 4 entries and index 1, three pointers move down, entries 2
  // and 3 and the null.
  std::memmove(list + index, list + index + 1, sizeof(char*) * (n - index));
  return list;
}

// The entries move into the new array as they are: the old array is given
// up, so copying each text would only cost time.
StringList InsertStringInList(StringList list, const char* text, int index, int after) {
  int n = CountStringList(list);
  // Adding behind the last entry can use the spare room of the block instead of a new array. This
  // also takes an empty or null list with index -1.
  if (after == 1 && index == n - 1) return AddStringToList(list, text);
  int at = after ? index + 1 : index;
  StringList result = AllocList(n + 2);
  for (int i = 0; i < at; ++i) result[i] = list[i];
  result[at] = _HString(text);
  for (int i = at; i < n; ++i) result[i + 1] = list[i];
  result[n + 1] = nullptr;
  std::free(list);
  return result;
}

void SortStringList(StringList list, int ascending) {
  int n = CountStringList(list);
  if (n < 2) return;
  ZYQ_qsort(list, static_cast<size_t>(n), sizeof(char*), ascending ? CompareAscending : CompareDescending);
}

char* StringListToDelimBuffer(const StringList list, const char* delimiter) {
  // The count test also covers a null list, so the loops below can read the list without another
  // check.
  if (CountStringList(list) == 0 || LSCIsEmptyString(delimiter)) return nullptr;
  size_t dlen = std::strlen(delimiter);
  // The last entry gets no delimiter, which leaves room for the terminator.
  size_t size = 0;
  // "a" and "bc" with a newline need (1 + 1) + (2 + 1) = 5 bytes, just enough for the four
  // characters and the terminator.
  for (int i = 0; list[i]; ++i) size += std::strlen(list[i]) + dlen;
  char* buffer = static_cast<char*>(std::malloc(size));
  buffer[0] = '\0';
  char* end = buffer;
  for (int i = 0; list[i]; ++i) {
    // Each append goes on from the end of the one before, which saves searching the growing text
    // from its start.
    if (i > 0) end = LSCStrAppend(end, delimiter);
    end = LSCStrAppend(end, list[i]);
  }
  return buffer;
}

char* StringListToBuffer(const StringList list) { return StringListToDelimBuffer(list, "\n"); }

StringList BufferToStringList(const char* text) {
  if (!text) return EmptyList();
  // strtok_r writes into the text it splits, so it works on a copy. It treats a run of newlines as
  // one: "a\n\nb" gives two entries.
  char* copy = _HString(text);
  StringListBuilder list;
  char* save = nullptr;
  for (char* piece = strtok_r(copy, "\n", &save); piece; piece = strtok_r(nullptr, "\n", &save)) list.Add(piece);
  std::free(copy);
  return list.Release();
}

StringList TextFileToStringList(const char* path) {
  if (!DKCheck(path)) return nullptr;
  StringListBuilder result;
  DKCloser file;
  bool opened = false;
  if (!IMPTrap([&] {
        file.fp = DKOpen(path, 4, "r");
        if (!file.fp) return;
        opened = true;
        while (char* line = DKReadLine(file.fp)) result.Add(line);
        file.Close();
      }))
    return nullptr;
  // An empty file that was opened gives an empty list; null is left for a file that could not be
  // opened or read.
  return opened ? result.Release() : nullptr;
}

int StringListToFile(const StringList list, const char* path) {
  if (!path || DKCheck(path)) return 0;
  DKCloser file;
  bool written = false;
  if (!IMPTrap([&] {
        file.fp = DKOpen(path, 4, "w");
        if (!file.fp) return;
        for (int i = 0; list && list[i]; ++i) {
          int64_t n = static_cast<int64_t>(std::strlen(list[i]));
          // A short write leaves written at false, so the caller gets 0.
          if (DKFWrite(list[i], 1, n, file.fp) != n || DKFWrite("\n", 1, 1, file.fp) != 1) return;
        }
        file.Close();
        written = true;
      }))
    return 0;
  return written ? 1 : 0;
}
