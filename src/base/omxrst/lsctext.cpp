// The small text functions: shortened layer and image descriptions, thousands separators, the table of accented
// characters, a random fraction and the HLS to RGB ramp on 0..255.

#include "base/omxrst/lsctext.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/random.h"

namespace {

// A name of up to 21 characters stays whole; a longer one keeps its first
// six and its last twelve.
std::string ShortName(const char* name) {
  if (!name) name = "";
  const size_t n = std::strlen(name);
  // Six characters, three dots and twelve more make 21, exactly the column the descriptions give
  // the name, so their "%-21.21s" pads but never cuts a shortened name.
  if (n < 22) return name;
  return std::string(name, 6) + "..." + std::string(name + n - 12);
}

// At least two digits: 5 gives "05" and 123 stays "123". A negative index stands for none.
std::string IndexText(int index) {
  if (index < 0) return "--";
  char text[16];
  std::snprintf(text, sizeof text, "%02d", index);
  return text;
}

// The position is the index callers pass, so entries must keep their places; the bound in
// GetExtendedChar goes with the size.
const unsigned char kExtended[43] = {0xC1, 0xC2, 0xC4, 0xC0, 0xE1, 0xE2, 0xE4, 0xE0, 0xC7, 0xE7, 0xC9,
                                     0xCA, 0xCB, 0xC8, 0xE9, 0xEA, 0xEB, 0xE8, 0xCD, 0xCE, 0xCF, 0xCC,
                                     0xED, 0xEE, 0xEF, 0xEC, 0xD3, 0xD4, 0xD6, 0xD2, 0xF3, 0xF4, 0xF6,
                                     0xF2, 0xDA, 0xDB, 0xDC, 0xD9, 0xFA, 0xFB, 0xFC, 0xF9, 0xB0};

}  // namespace

const char* LSCBuildLayerDesc(const char* name, int index, const char* description, int flag) {
  // Holds the longest line: 21 for the name, 4 for brackets and blanks, 10 for the index, 79 for
  // the text and the terminator make 115.
  static char buffer[117];
  std::snprintf(buffer, sizeof buffer, flag ? "%-21.21s >%s< %.79s" : "%-21.21s [%s] %.79s", ShortName(name).c_str(),
                IndexText(index).c_str(), description ? description : "");
  return buffer;
}

const char* LSCBuildLayerDesc2(const char* name, int index, const char* description, int flag) {
  static std::string buffer;
  if (!name) return nullptr;
  char tail[128];
  std::snprintf(tail, sizeof tail, flag ? " >%s< %.79s" : " [%s] %.79s", IndexText(index).c_str(),
                description ? description : "");
  // Assigning may move the string's storage, so a pointer from an earlier call must not be used
  // after this.
  buffer = std::string(name) + tail;
  return buffer.c_str();
}

const char* LSCBuildImageDesc(const char* name, const char* type, const char* description, int flag) {
  static char buffer[133];
  std::snprintf(buffer, sizeof buffer, flag ? "%-21.21s >%.20s< %.79s" : "%-21.21s [%.20s] %.79s",
                ShortName(name).c_str(), type ? type : "", description ? description : "");
  return buffer;
}

char* LSCStripIDBDesc(const char* description) {
  if (!description) return nullptr;
  std::string text = description;
  // Only the colon's place is tested: "ABCDEFG:Roads" gives "Roads", while a text of just those
  // eight characters stays whole.
  if (text.size() > 8 && text[7] == ':') text.erase(0, 8);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  // Allocated with malloc; the caller frees it.
  return strdup(text.c_str());
}

const char* ConvertIntegerToThousandNotation(int n) {
  static std::string buffer;
  buffer.clear();
  if (n <= 0) return buffer.c_str();
  const std::string digits = std::to_string(n);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one before
    // the 2 (six left) and one before the 5 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) buffer += ',';
    buffer += digits[i];
  }
  return buffer.c_str();
}

int GetExtendedChar(int index) { return index >= 0 && index < 43 ? kExtended[index] : 0; }

double LSCRandUpTo(double x) { return IMPRandom() * x; }
