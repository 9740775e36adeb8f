#include "base/low/environment.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

const char* IMPGetEnv(const char* name) { return name ? std::getenv(name) : nullptr; }

int IMPSetEnv(const char* name, const char* value) {
  if (!name) return 0;
  if (!value) return unsetenv(name) == 0;
  return setenv(name, value, 1) == 0;
}

const char* IMPMunge(const char* format, ...) {
  static std::string ring[8];
  static int next = 0;
  char raw[4096];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(raw, sizeof raw, format, ap);
  va_end(ap);
  std::string out;
  for (const char* p = raw; *p;) {
    if (*p != '$') {
      out += *p++;
      continue;
    }
    ++p;
    std::string name;
    if (*p == '(') {
      ++p;
      while (*p && *p != ')') name += *p++;
      if (*p == ')') ++p;
    } else {
      while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') name += *p++;
    }
    if (const char* v = IMPGetEnv(name.c_str())) out += v;
  }
  for (char& c : out)
    if (c == '\\') c = '/';
  std::string& slot = ring[next];
  next = (next + 1) % 8;
  slot = out;
  return slot.c_str();
}
