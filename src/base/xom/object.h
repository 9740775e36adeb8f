// The root of every class family, its sort key, and the indexed pair.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

class XOMKey;

class ZYQ_API XOMObject {
 public:
  XOMObject() = default;
  // An object's identity is its address: copies start with nothing of it.
  XOMObject(const XOMObject&) {}
  XOMObject& operator=(const XOMObject&) { return *this; }
  virtual ~XOMObject() = default;

  virtual int Validate() const;
  // Writes "<class name>:<address>" and a newline.
  virtual void Dump(FILE* file) const;
  virtual const char* GetClassName() const = 0;
  virtual int Compare(int* value) const;
  virtual int Compare(const char* text) const;
  virtual int Compare(const XOMKey& key) const;
  virtual XOMKey Key() const;
};

// A sort key: a text (not owned), an integer, or nothing. Integer keys take
// part in text comparisons as "%010d".
class ZYQ_API XOMKey {
 public:
  enum { kString = 0, kInteger = 1, kNone = 2 };

  XOMKey(const char* text) : kind(kString) { value.text = text; }
  XOMKey(int number) : kind(kInteger) { value.number = number; }
  XOMKey() : kind(kNone) { value.text = nullptr; }
  XOMKey(const XOMKey& other) = default;
  XOMKey& operator=(const XOMKey& other) = default;
  ~XOMKey() {}

  // Sign of this key minus the text.
  int compare(const char* text) const;
  // Sign of this key minus the number.
  int compare(int number) const;
  // Sign of the other key minus this key (negative: the other sorts first).
  int compare(const XOMKey& other) const;

  int kind;
  union {
    const char* text;
    int number;
  } value;
};

// An index paired with an untyped pointer, keyed by the index.
class ZYQ_API XOMIndexedData : public XOMObject {
 public:
  XOMIndexedData(int index, void* data) : index(index), data(data) {}
  XOMIndexedData(const XOMIndexedData& other) = default;
  XOMIndexedData& operator=(const XOMIndexedData& other) = default;

  XOMKey Key() const override { return XOMKey(index); }
  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "XOMIndexedData"; }

  int index;
  void* data;
};
