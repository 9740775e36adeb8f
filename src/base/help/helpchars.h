// Character tests and small text conversions the help layer's files share
// (not exported).
#pragma once

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

// Blank characters of help sources: blank, tab, newline, carriage return,
// vertical tab and form feed.
inline bool IsHelpBlankChar(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// 1 when the text begins with the tag, case ignored.
inline bool HelpStartsWith(const char* text, const char* tag) { return strncasecmp(text, tag, std::strlen(tag)) == 0; }

inline std::string HelpUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
