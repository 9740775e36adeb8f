// The name-value list's binary search, insertion and lookups, and the parsing of a "name=value" pair.
#include "cv/layout/namevaluelist.h"

#include <cstring>

// Keeps unique name-value pairs in an array sorted by descending name, while callers look them up
// by positions in ascending order. Find and Add share the binary Search, and ToIndex turns a
// position back into an array index. The pairs are heap objects that the list owns and Clear
// deletes.
void NameValueList::Init() {
  capacity = 16;
  pairs.reserve(capacity);
  reversedView = 1;
  sorted = 1;
  position = -1;
}

void NameValueList::Clear() {
  for (NameValuePair* pair : pairs) delete pair;
  pairs.clear();
  pairs.shrink_to_fit();
  capacity = 0;
  count = 0;
  position = -1;
}

int NameValueList::Search(const char* name, int* found) const {
  *found = 0;
  // Names up to low are greater than the wanted one, names past high smaller. For "c" in {"d",
  // "b"}, mid 0 holds "d", so low = 0; mid 1 holds "b", so high = 0; the result is 1, between
  // them.
  int low = -1;
  int high = count - 1;
  while (low < high) {
    // Rounding up keeps mid above low, so low = mid makes progress and the loop ends.
    const int mid = (low + high + 1) / 2;
    const int order = std::strcmp(pairs[mid]->name.c_str(), name);
    if (order < 0) {
      high = mid - 1;
    } else if (order > 0) {
      low = mid;
    } else {
      *found = 1;
      return mid;
    }
  }
  return low + 1;
}

int NameValueList::Find(const char* name) const {
  if (!name) return -1;
  int index = -1;
  if (sorted) {
    int found = 0;
    index = Search(name, &found);
    if (!found) return -1;
  } else {
    for (int i = 0; i < count && index < 0; ++i)
      if (pairs[i]->name == name) index = i;
    if (index < 0) return -1;
  }
  // With 3 pairs, array index 0, the greatest name, becomes position 2.
  return reversedView ? count - 1 - index : index;
}

int NameValueList::GetValue(const char* name, std::string* value) const {
  const int at = Find(name);
  if (at >= 0 && value) *value = pairs[ToIndex(at)]->value;
  return at;
}

int NameValueList::Add(const char* name, const char* value) {
  if (!name || Contains(name)) return -1;
  if (count == capacity) {
    capacity += 16;
    pairs.reserve(capacity);
  }
  int index = count;
  if (sorted) {
    int found = 0;
    index = Search(name, &found);
  }
  pairs.insert(pairs.begin() + index, new NameValuePair{name, value ? value : ""});
  ++count;
  return index;
}

NameValuePair NameValueList::ParsePair(const char* text) {
  NameValuePair pair;
  if (!text) return pair;
  const char* equals = std::strchr(text, '=');
  if (!equals) {
    pair.name = text;
    return pair;
  }
  // Only the first "=" splits: "a=b=c" gives "a" and "b=c". Spaces are kept.
  pair.name.assign(text, equals - text);
  pair.value = equals + 1;
  return pair;
}

const NameValuePair* NameValueList::GetAt(int at) const {
  if (at < 0 || at >= count) return nullptr;
  return pairs[ToIndex(at)];
}

std::string NameValueList::GetNameAt(int at) const {
  const NameValuePair* pair = GetAt(at);
  return pair ? pair->name : std::string();
}

std::string NameValueList::GetValueAt(int at) const {
  const NameValuePair* pair = GetAt(at);
  return pair ? pair->value : std::string();
}
