// The map-file library's helpers: allocation through the heap with a
// warning for a pointer still in use, arrays that grow in steps of ten
// zero-filled elements, texts built and copied within their buffers.
#include "base/gdbfrmts/grass/mapsupport.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"

// The two bytes added mean that even a size of 0 asks for a real block, so a null result can only
// mean failure. The contents are not cleared.
int mem_Alloc(void** pointer, size_t size) {
  if (*pointer) IMPError(-1, IMP_WARNING, "calling mem_Alloc over non-NULL pointer\n");
  *pointer = std::malloc(size + 2);
  return *pointer ? 1 : 0;
}

// Setting the pointer to null lets it go to mem_Alloc again without the warning, and makes a
// second call harmless.
void mem_Free(void** pointer) {
  std::free(*pointer);
  *pointer = nullptr;
}

// The two areas may overlap. With a size of 0 neither pointer is touched.
size_t mem_Copy(void* destination, const void* source, size_t size) {
  if (size) std::memmove(destination, source, size);
  return size;
}

// Makes a new zeroed block and copies what fits of the old. Going from 10 to 20 elements of 4
// bytes clears 80 and copies 40. The old block is freed only on success, so after a null result it
// is still the caller's.
void* mem_Resize(void* old, int elementSize, int oldCount, int newCount) {
  const size_t size = static_cast<size_t>(std::max(elementSize, 0)) * static_cast<size_t>(std::max(newCount, 0));
  void* block = nullptr;
  if (!mem_Alloc(&block, size)) return nullptr;
  std::memset(block, 0, size);
  if (old) {
    const size_t kept = static_cast<size_t>(std::max(elementSize, 0)) * static_cast<size_t>(std::max(oldCount, 0));
    std::memcpy(block, old, std::min(kept, size));
    std::free(old);
  }
  return block;
}

varr_t* varr_New(int elementSize) {
  void* p = nullptr;
  if (elementSize < 1 || !mem_Alloc(&p, sizeof(varr_t))) return nullptr;
  varr_t* a = static_cast<varr_t*>(p);
  *a = varr_t{str_FourCC("varr"), elementSize, 0, 0, 10, nullptr};
  return a;
}

void varr_Delete(varr_t* array) {
  if (!array) return;
  std::free(array->data);
  array->data = nullptr;
  // Changes the mark before the block is released, so it no longer reads as a live array.
  array->magic = str_FourCC("xxxx");
  std::free(array);
}

// Makes the index usable without changing the count. On failure the array keeps its data and
// capacity.
int varr_Grow(varr_t* array, int index) {
  if (!array || index < 0) return 0;
  if (index < array->capacity) return 1;
  // The first of capacity + step, + 2 step ... above the index.
  const int64_t steps = (int64_t{index} - array->capacity) / array->step + 1;
  // With capacity 10 and step 10, index 25 needs 15 / 10 + 1 = 2 steps, giving 30; index 10 needs
  // one, giving 20. The 64-bit sums let the limit below be tested before anything overflows.
  const int64_t capacity = array->capacity + steps * array->step;
  if (capacity > INT32_MAX || capacity * array->elementSize > INT32_MAX) return 0;
  void* data = mem_Resize(array->data, array->elementSize, array->capacity, static_cast<int>(capacity));
  if (!data) return 0;
  array->data = data;
  array->capacity = static_cast<int32_t>(capacity);
  return 1;
}

int varr_Reserve(varr_t* array, int n) { return n <= 0 ? 1 : varr_Grow(array, n - 1); }

// Setting an index beyond the count takes in the elements between, which read as zeros if never
// set, since growth clears them.
int varr_Set(varr_t* array, int index, const void* value) {
  if (!varr_Grow(array, index)) return 0;
  std::memcpy(static_cast<char*>(array->data) + static_cast<size_t>(index) * array->elementSize, value,
              static_cast<size_t>(array->elementSize));
  array->count = std::max(array->count, index + 1);
  return 1;
}

// Narrow elements take the first bytes of the value as the host stores it, which on a
// little-endian host are its low ones.
int varr_SetValue(varr_t* array, int index, uint64_t value) {
  if (!array) return 0;
  unsigned char bytes[8] = {};
  std::memcpy(bytes, &value, sizeof value);
  if (array->elementSize <= 8) return varr_Set(array, index, bytes);
  // Wider elements take the value's bytes and zeros behind them.
  if (!varr_Grow(array, index)) return 0;
  char* at = static_cast<char*>(array->data) + static_cast<size_t>(index) * array->elementSize;
  std::memset(at, 0, static_cast<size_t>(array->elementSize));
  std::memcpy(at, bytes, sizeof bytes);
  array->count = std::max(array->count, index + 1);
  return 1;
}

// The index isn't checked and must lie within the capacity. The pointer goes stale when the array
// grows, because mem_Resize moves the data.
void varr_GetPtr(const varr_t* array, int index, void** pointer) {
  *pointer = static_cast<char*>(array->data) + static_cast<size_t>(index) * array->elementSize;
}

// Copies at most four bytes over a zero. On a little-endian host a one-byte element of 0xFF
// therefore reads as 255, not -1.
int32_t varr_GetValue(const varr_t* array, int index) {
  int32_t v = 0;
  std::memcpy(&v, static_cast<const char*>(array->data) + static_cast<size_t>(index) * array->elementSize,
              static_cast<size_t>(std::min(array->elementSize, 4)));
  return v;
}

int varr_Count(const varr_t* array) { return array ? array->count : 0; }

// The buffer stays the caller's and must outlive the builder.
sbuf_t* sbuf_Init(sbuf_t* builder, char* buffer, int capacity) {
  builder->buffer = buffer;
  builder->capacity = capacity;
  builder->length = 0;
  if (buffer && capacity > 0) buffer[0] = '\0';
  return builder;
}

// Returns the room there was before the text, not the length added. With capacity 8 and length 5,
// adding "abcd" returns 3, keeps "ab" and sets the length to 8, so a length equal to the capacity
// marks a full builder and later calls return 0.
int sbuf_Add(sbuf_t* builder, const char* text) {
  const int room = builder->capacity - builder->length;
  if (room <= 0 || !text) return std::max(room, 0);
  const size_t n = std::strlen(text);
  char* at = builder->buffer + builder->length;
  if (n < static_cast<size_t>(room)) {
    std::memcpy(at, text, n + 1);
  } else {
    std::memcpy(at, text, static_cast<size_t>(room));
    builder->buffer[builder->capacity - 1] = '\0';
  }
  builder->length =
      static_cast<int32_t>(std::min<int64_t>(int64_t{builder->length} + static_cast<int64_t>(n), builder->capacity));
  return room;
}

int sbuf_AddInt(sbuf_t* builder, int value) {
  char text[16];
  // Only the low 16 bits are printed, as a signed number: 70000 comes out as 4464.
  std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(value));
  return sbuf_Add(builder, text);
}

int sbuf_AddLong(sbuf_t* builder, long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  return sbuf_Add(builder, text);
}

void str_Copy(char* destination, const char* source, size_t size) {
  if (size == 0) return;
  std::strncpy(destination, source, size);
  // strncpy leaves no closing zero when the source fills the size, so the last byte is set here.
  destination[size - 1] = '\0';
}

// Copies by count and doesn't stop at a zero byte, so the source needs no terminator but must hold
// the bytes copied.
void str_CopyBytes(const char* source, size_t count, char* destination, size_t destinationSize) {
  if (destinationSize < 1) return;
  const size_t n = std::min(count, destinationSize - 1);
  std::memcpy(destination, source, n);
  destination[n] = '\0';
}

// The size is that of the whole destination. With size 6, "abc" and "defg" give "abcde": the f
// lands in the last byte and is replaced by the zero.
void str_Cat(char* destination, const char* source, size_t destinationSize) {
  size_t length = std::strlen(destination);
  while (*source && length < destinationSize) destination[length++] = *source++;
  if (length >= destinationSize) {
    if (destinationSize > 0) destination[destinationSize - 1] = '\0';
  } else {
    destination[length] = '\0';
  }
}

size_t str_Len(const char* text) { return std::strlen(text); }

int str_Equal(const char* a, const char* b) { return std::strcmp(a, b) == 0 ? 1 : 0; }

int str_EqualNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0 ? 1 : 0; }

char* str_Upper(char* text) { return UCaseString(text); }

char* str_Trim(char* text) {
  size_t first = 0;
  while (text[first] == ' ') ++first;
  size_t length = std::strlen(text + first);
  while (length > 0 && text[first + length - 1] == ' ') --length;
  // The ranges overlap when leading blanks are dropped, hence memmove. A text of blanks alone ends
  // up empty.
  std::memmove(text, text + first, length);
  text[length] = '\0';
  return text;
}

// The first character ends up in the highest byte, so "varr" gives 0x76617272 on any host. Of a
// longer text the last four characters remain.
uint32_t str_FourCC(const char* text) {
  uint32_t code = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) code = code << 8 | *p;
  return code;
}

// A file that isn't there counts as deleted, so the result is 1 either way.
int file_Delete(const char* path) {
  if (DKCheck(path)) DKDelete(path);
  return 1;
}

// An existing target is not replaced. Success is judged by looking at both paths afterwards, not
// by what DKRename returns.
int file_Rename(const char* from, const char* to) {
  if (!DKCheck(from) || DKCheck(to)) return 0;
  DKRename(from, to);
  return DKCheck(to) && !DKCheck(from) ? 1 : 0;
}
