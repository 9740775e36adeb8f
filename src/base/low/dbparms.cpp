// The parse of a data-source text into its source and optional items, each a fresh heap text; an unknown item fails
// the whole parse, and the texts already taken are wiped before they are freed, since one may be a password.
#include "base/low/dbparms.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

// A word runs to the next blank or the end.
char* TakeWord(const char** p) {
  const char* start = *p;
  while (**p && **p != ' ' && **p != '\t') (*p)++;
  return strndup(start, *p - start);
}

bool IsItem(const char* p) { return p[0] != '\0' && p[1] == '='; }

}  // namespace

int IMPGetDatabaseParms(const char* text, char** source, char** user, char** password, char** database, char** where,
                        char** column) {
  char** outputs[] = {source, user, password, database, where, column};
  for (char** out : outputs)
    if (out) *out = nullptr;
  char* values[6] = {};
  auto give = [&](int ok) {
    for (int i = 0; i < 6; i++) {
      if (ok && outputs[i]) {
        *outputs[i] = values[i];
      } else {
        if (values[i]) std::memset(values[i], 0, std::strlen(values[i]));
        std::free(values[i]);
      }
    }
    return ok;
  };
  if (!text) return 0;
  const char* p = std::strchr(text, ':');
  if (!p) return 0;
  p = SkipBlanks(p + 1);
  if (*p && !IsItem(p)) {
    values[0] = TakeWord(&p);
    p = SkipBlanks(p);
  }
  if (p[0] == 'w' && p[1] == '=') {
    p += 2;
    if (*p == '"') {
      const char* start = ++p;
      const char* end = std::strchr(start, '"');
      if (!end) end = start + std::strlen(start);
      values[4] = strndup(start, end - start);
      p = *end ? end + 1 : end;
    } else {
      values[4] = TakeWord(&p);
    }
    p = SkipBlanks(p);
  }
  // The remaining items in their fixed order: user, password, database,
  // column.
  const struct {
    char key;
    int slot;
  } order[] = {{'u', 1}, {'p', 2}, {'d', 3}, {'c', 5}};
  for (const auto& item : order) {
    if (p[0] == item.key && p[1] == '=') {
      p += 2;
      values[item.slot] = TakeWord(&p);
      p = SkipBlanks(p);
    }
  }
  while (*p) {
    if (IsItem(p) && !std::strchr("wupdc", p[0])) return give(0);
    while (*p && *p != ' ' && *p != '\t') p++;
    p = SkipBlanks(p);
  }
  return give(1);
}
