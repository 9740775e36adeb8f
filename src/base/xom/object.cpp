// The root class's default validation, dump and comparisons, and the comparison of keys: a text key and a number key
// meet as text, the number written as ten zero-padded digits.
#include "base/xom/object.h"

#include <cstring>

int XOMObject::Validate() const { return 1; }

void XOMObject::Dump(FILE* file) const {
  std::fprintf(file, "%s:%p\n", GetClassName(), static_cast<const void*>(this));
}

int XOMObject::Compare(int*) const { return 0; }
int XOMObject::Compare(const char*) const { return 0; }
int XOMObject::Compare(const XOMKey&) const { return 0; }
XOMKey XOMObject::Key() const { return XOMKey(); }

namespace {

// Keys of mixed kinds meet in their text form.
struct KeyText {
  char digits[16];
  explicit KeyText(int number) { std::snprintf(digits, sizeof digits, "%010d", number); }
};

int CompareBytes(const char* a, const char* b) {
  // strcmp compares as unsigned char; only the sign is kept.
  int r = std::strcmp(a ? a : "", b ? b : "");
  return (r > 0) - (r < 0);
}

}  // namespace

int XOMKey::compare(const char* text) const {
  switch (kind) {
    case kString:
      return CompareBytes(value.text, text);
    case kInteger:
      return CompareBytes(KeyText(value.number).digits, text);
    default:
      return 0;
  }
}

int XOMKey::compare(int number) const {
  switch (kind) {
    case kInteger:
      return (value.number > number) - (value.number < number);
    case kString:
      return CompareBytes(value.text, KeyText(number).digits);
    default:
      return 0;
  }
}

int XOMKey::compare(const XOMKey& other) const {
  switch (kind) {
    case kString:
      return other.compare(value.text);
    case kInteger:
      return other.compare(value.number);
    default:
      return 0;
  }
}

void XOMIndexedData::Dump(FILE* file) const { std::fprintf(file, "XOMIndexedData:%d:%p\n", index, data); }
