// Splitting a brace list into its items, stripping its braces, and setting a numbered side-file entry from one item.
#include "base/gdbfrmts/envi/envilists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/sidefile.h"
#include "base/low/stringlist.h"

StringList NVISplitBraceList(const char* text) {
  StringList list = nullptr;
  if (!text) return list;
  const char* p = text;
  while (*p == ' ' || *p == '{') ++p;
  while (*p && *p != '}') {
    while (*p == ' ') ++p;
    // The scan also stops at the end of the text, so a list without its closing brace still yields
    // its last item.
    const char* end = p + std::strcspn(p, ",}");
    list = AddStringToList(list, std::string(p, end).c_str());
    // Stepping over the comma keeps the loop moving. "{a,,b}" gives "a", "" and "b", while "{a,}"
    // gives just "a" because the loop then stands on the brace.
    p = *end == ',' ? end + 1 : end;
  }
  return list;
}

char* NVIStripBraces(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p)
    if (*p != '{' && *p != '}') out += *p;
  return strdup(out.c_str());
}

StringList NVISetNumberedAuxEntry(const char* value, StringList lines, const char* keyFormat, int number) {
  char key[52];
  // The format has to take one int. A key longer than 51 characters is cut to fit.
  std::snprintf(key, sizeof key, keyFormat, number);
  return SetAuxEntry(lines, key, value);
}

StringList NVISetAuxEntryFromList(const char* listText, int index, StringList lines, const char* key, int number) {
  StringList items = NVISplitBraceList(listText);
  // An index past the list's items sets nothing.
  if (index >= 0 && index < CountStringList(items)) {
    // The item belongs to the split list, so that list is destroyed after the entry is set.
    const char* value = items[index];
    lines = number != 0 ? NVISetNumberedAuxEntry(value, lines, key, number) : SetAuxEntry(lines, key, value);
  }
  DestroyStringList(items);
  return lines;
}
