#include "base/low/nls.h"

#include <cstring>

// Without a catalogue a key resolves to its default text.
const char* NLSLookup(const char* text) {
  if (!text) return "";
  if (text[0] != '@') return text;
  if (text[1] == '@') return text + 2;
  const char* colon = std::strchr(text, ':');
  return colon ? colon + 1 : text;
}
