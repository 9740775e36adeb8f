// Numbers and texts in the fixed-width fields of segment images, shared by
// the codecs that keep records as text at fixed offsets, and the zeroed
// parts of the records they build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/low/imperror.h"

// Formats into a field of `width` bytes; a text too wide is cut rather
// than overrunning the next field. Bytes after the text stay as they are.
// Answers the number of bytes written.
size_t GDBPutField(uint8_t* at, size_t width, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same for one real, with "D" as the exponent letter.
void GDBPutDField(uint8_t* at, size_t width, const char* format, double value);
// At most `size` characters of the text, NULs after it; null writes NULs.
void GDBPutFieldText(uint8_t* at, const char* text, size_t size);
// A field copied out and terminated: `out` takes size + 1 bytes.
void GDBGetFieldText(char* out, const uint8_t* at, size_t size);
// Numbers of a field of at most 63 characters; "D" reads as an exponent.
int GDBGetFieldInt(const uint8_t* at, size_t size);
double GDBGetFieldDouble(const uint8_t* at, size_t size);

// `count` zeroed elements from calloc (null for none); running out of
// memory is error 6.
template <class T>
T* GDBNewZeroed(size_t count = 1) {
  if (count == 0) return nullptr;
  void* p = std::calloc(count, sizeof(T));
  if (!p) IMPErrMsg(6, IMP_ERROR);
  return static_cast<T*>(p);
}
