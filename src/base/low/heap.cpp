// The heap copy of a text; a null text gives a zeroed buffer of 16 bytes.
#include "base/low/heap.h"

#include <cstdlib>
#include <cstring>

char* _HString(const char* text) {
  if (!text) return static_cast<char*>(std::calloc(16, 1));
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  std::memcpy(copy, text, n);
  return copy;
}
