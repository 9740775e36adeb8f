// The sorted list of (name, value) text pairs in which a layout element maps
// its virtual style keys to the real keys of its style table. Names are
// unique; positions seen from outside run in ascending name order.
#pragma once

#include <string>
#include <vector>

#include "platform/export/zyqapi.h"

struct ZYQ_API NameValuePair {
  std::string name;
  std::string value;
};

class ZYQ_API NameValueList {
 public:
  NameValueList() { Init(); }
  ~NameValueList() { Clear(); }
  NameValueList(const NameValueList&) = delete;
  NameValueList& operator=(const NameValueList&) = delete;

  void Init();
  void Clear();
  // The position of the name, or -1.
  int Find(const char* name) const;
  // Copies the value out when the name is present; its position or -1.
  int GetValue(const char* name, std::string* value) const;
  int Contains(const char* name) const { return Find(name) >= 0 ? 1 : 0; }
  // -1 when the name is already present (the first value stays); else the
  // array index the pair went to.
  int Add(const char* name, const char* value);
  int AddPair(const NameValuePair& pair) { return Add(pair.name.c_str(), pair.value.c_str()); }
  // "name=value" split at the first "=" into its two tokens.
  static NameValuePair ParsePair(const char* text);
  const NameValuePair* GetAt(int position) const;
  std::string GetNameAt(int position) const;
  std::string GetValueAt(int position) const;
  int GetCount() const { return count; }

 private:
  // Binary search over the descending array: the index where the name is
  // (found 1) or where it would be inserted.
  int Search(const char* name, int* found) const;
  int ToIndex(int position) const { return reversedView ? count - 1 - position : position; }

  std::vector<NameValuePair*> pairs;
  int capacity = 0;
  int count = 0;
  int reversedView = 1;
  int sorted = 1;
  int position = -1;
};
