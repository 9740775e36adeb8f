// Small procedural helpers of the map-file library: guarded allocation, a
// growable array of fixed-size elements, a bounded text builder, bounded
// string copies and comparisons, and file helpers.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstddef>
#include <cstdint>

// ---- memory ----

// Allocates size + 2 bytes into *pointer: 1, or 0 when the heap is
// exhausted (*pointer is then null). A pointer that is not null on entry
// gives a warning and is dropped.
ZYQ_API int mem_Alloc(void** pointer, size_t size);
ZYQ_API void mem_Free(void** pointer);
// Copies size bytes, the areas may overlap; answers size.
ZYQ_API size_t mem_Copy(void* destination, const void* source, size_t size);
// A new zero-filled block of elementSize x newCount bytes holding the
// start of the old block, which is freed; null (the old block kept) when
// the heap is exhausted.
ZYQ_API void* mem_Resize(void* old, int elementSize, int oldCount, int newCount);

// ---- growable array ----

struct varr_t {
  uint32_t magic;  // str_FourCC("varr") while it lives
  int32_t elementSize;
  int32_t count;  // one more than the highest index set
  int32_t capacity;
  int32_t step;  // the capacity grows by multiples of this
  void* data;    // capacity x elementSize bytes, zero where never set
};

ZYQ_API varr_t* varr_New(int elementSize);
ZYQ_API void varr_Delete(varr_t* array);
// Makes the index usable: 1, or 0 (the array unchanged) when the storage
// cannot be had.
ZYQ_API int varr_Grow(varr_t* array, int index);
ZYQ_API int varr_Reserve(varr_t* array, int n);
ZYQ_API int varr_Set(varr_t* array, int index, const void* value);
// As varr_Set with the value's first elementSize bytes (at most eight) as
// the host holds them.
ZYQ_API int varr_SetValue(varr_t* array, int index, uint64_t value);
// The address of the element (it moves when the array grows). The index
// is not checked: callers keep it below the capacity.
ZYQ_API void varr_GetPtr(const varr_t* array, int index, void** pointer);
ZYQ_API int32_t varr_GetValue(const varr_t* array, int index);
ZYQ_API int varr_Count(const varr_t* array);

// ---- text builder ----

struct sbuf_t {
  char* buffer;
  int32_t capacity;  // bytes, terminator included
  int32_t length;    // of the text added, at most the capacity
};

ZYQ_API sbuf_t* sbuf_Init(sbuf_t* builder, char* buffer, int capacity);
// Adds what fits; answers the room there was before.
ZYQ_API int sbuf_Add(sbuf_t* builder, const char* text);
ZYQ_API int sbuf_AddInt(sbuf_t* builder, int value);
ZYQ_API int sbuf_AddLong(sbuf_t* builder, long value);

// ---- strings ----

ZYQ_API void str_Copy(char* destination, const char* source, size_t size);
ZYQ_API void str_CopyBytes(const char* source, size_t count, char* destination, size_t destinationSize);
ZYQ_API void str_Cat(char* destination, const char* source, size_t destinationSize);
ZYQ_API size_t str_Len(const char* text);
ZYQ_API int str_Equal(const char* a, const char* b);
ZYQ_API int str_EqualNoCase(const char* a, const char* b);
ZYQ_API char* str_Upper(char* text);
// Removes leading and trailing blanks (character 32 only) in place.
ZYQ_API char* str_Trim(char* text);
// The bytes folded into a number, the first byte the most significant.
ZYQ_API uint32_t str_FourCC(const char* text);

// ---- files ----

// Deletes the file when it exists; always 1.
ZYQ_API int file_Delete(const char* path);
// Renames when the source exists and the target does not: 1; else 0 and
// nothing changes.
ZYQ_API int file_Rename(const char* from, const char* to);
