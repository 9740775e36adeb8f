#include "base/low/stringlist.h"

#include <cstdlib>

#include "base/low/heap.h"

int CountStringList(const StringList list) {
  if (!list) return 0;
  int n = 0;
  while (list[n]) ++n;
  return n;
}

// The list never records its capacity: every addition reallocates the array
// to exactly the entries plus the terminator.
StringList AddStringRefToList(StringList list, char* text) {
  int n = CountStringList(list);
  list = static_cast<StringList>(std::realloc(list, sizeof(char*) * (n + 2)));
  list[n] = text;
  list[n + 1] = nullptr;
  return list;
}

StringList AddStringToList(StringList list, const char* text) {
  return AddStringRefToList(list, _HString(text));
}

void DestroyStringList(StringList list) {
  if (!list) return;
  for (int i = 0; list[i]; ++i) std::free(list[i]);
  std::free(list);
}

StringList DuplicateStringList(const StringList list) {
  int n = CountStringList(list);
  StringList copy = static_cast<StringList>(std::malloc(sizeof(char*) * (n + 1)));
  for (int i = 0; i < n; ++i) copy[i] = _HString(list[i]);
  copy[n] = nullptr;
  return copy;
}
