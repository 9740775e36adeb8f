// Building a StringList entry by entry, for readers and splitters that
// do not know the count beforehand.
#pragma once

#include <cstddef>

typedef char** StringList;

// The array grows by a factor, not on every entry; a list not handed out
// is freed with its entries.
class StringListBuilder {
 public:
  StringListBuilder();
  ~StringListBuilder();
  StringListBuilder(const StringListBuilder&) = delete;
  StringListBuilder& operator=(const StringListBuilder&) = delete;

  // Appends a heap copy of the first n bytes of the text.
  void Add(const char* text, size_t n);
  // Appends a heap copy of the text.
  void Add(const char* text);
  // The list (never null), the caller's from then on; nothing is added
  // after it.
  StringList Release();

 private:
  size_t room_;
  size_t count_;
  StringList list_;
};
