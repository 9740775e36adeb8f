// The match itself: "?" and "*" (with "\" before "!", "*" or "?" for the character), backtracking only to the last
// "*", a leading "!" turning the answer round, case folded unless asked not to.
#include "base/low/pattern.h"

#include <cctype>
#include <cstring>

namespace {

bool Escapable(char c) { return c == '!' || c == '*' || c == '?'; }

bool SameChar(char a, char b, bool caseSensitive) {
  if (caseSensitive) return a == b;
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Glob matching with backtracking: when a later part fails after a "*",
// the "*" takes one more character and the rest is tried again. Only the
// last "*" needs to be remembered, which keeps the match linear in space
// and at worst quadratic in time.
bool Match(const char* p, const char* s, bool caseSensitive) {
  const char* starP = nullptr;  // pattern just after the last "*"
  const char* starS = nullptr;  // where that "*" ends in the name so far
  while (*s) {
    if (*p == '*') {
      while (*p == '*') ++p;
      starP = p;
      starS = s;
      continue;
    }
    if (*p == '?') {
      ++p;
      ++s;
      continue;
    }
    if (*p) {
      const char* lit = p;
      if (*lit == '\\' && Escapable(lit[1])) ++lit;
      if (SameChar(*lit, *s, caseSensitive)) {
        p = lit + 1;
        ++s;
        continue;
      }
    }
    if (!starP) return false;
    p = starP;
    s = ++starS;
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

}  // namespace

int IMPRegex(const char* pattern, const char* name, int caseSensitive) {
  if (!pattern) pattern = "";
  if (!name) name = "";
  bool invert = false;
  if (*pattern == '!') {
    invert = true;
    ++pattern;
  }
  bool matched = Match(pattern, name, caseSensitive != 0);
  return matched != invert ? 1 : 0;
}
