// Formatted writes cut to the field's width (reals with "D" exponents), zero-padded texts, and the reads of texts
// and numbers back from fields.
#include "base/gdb/core/fixedfields.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/low/utilities.h"

size_t GDBPutField(uint8_t* at, size_t width, const char* format, ...) {
  char text[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  const size_t written = std::min(std::strlen(text), width);
  std::memcpy(at, text, written);
  return written;
}

void GDBPutDField(uint8_t* at, size_t width, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  for (char* p = text; *p; ++p)
    if (*p == 'E' || *p == 'e') *p = 'D';
  std::memcpy(at, text, std::min(std::strlen(text), width));
}

void GDBPutFieldText(uint8_t* at, const char* text, size_t size) {
  std::memset(at, 0, size);
  if (text) std::memcpy(at, text, strnlen(text, size));
}

void GDBGetFieldText(char* out, const uint8_t* at, size_t size) {
  std::memcpy(out, at, size);
  out[size] = '\0';
}

int GDBGetFieldInt(const uint8_t* at, size_t size) {
  char field[64];
  size = std::min<size_t>(size, 63);
  GDBGetFieldText(field, at, size);
  return ScanInt(field, static_cast<int>(size));
}

double GDBGetFieldDouble(const uint8_t* at, size_t size) {
  char field[64];
  size = std::min<size_t>(size, 63);
  GDBGetFieldText(field, at, size);
  return ScanDouble(field, static_cast<int>(size));
}
