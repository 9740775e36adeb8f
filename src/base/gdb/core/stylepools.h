// Value pools: named, reference-counted intern tables in which the style
// library keeps one shared copy of each distinct style, part and parameter
// value; and the hash and equality functions of the pools it makes.
//
// A pool does not own its values: the first value interned stands for all
// equal ones, and the caller frees a value once its count drops to 0.
// Pool nodes come from one store shared by all pools, in blocks, and are
// recycled, so interning and releasing do not allocate in the steady
// state. The style library runs on one thread; nothing here is guarded.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

// The bucket of a value (or a raw key) among `buckets`; a result outside
// the range is taken modulo the bucket count as an unsigned number.
typedef int (*HashTableHashFunc)(const void* value, int buckets);
// Nonzero when a stored value and a new one are equal.
typedef int (*HashTableEqualFunc)(const void* stored, const void* value);

struct HashTableEntry_t {
  int count;
  void* value;
};

struct HashTableNode_t {
  HashTableEntry_t* entry;
  HashTableNode_t* next;
};

struct HashTable_t {
  char* name;
  HashTableHashFunc valueHash;
  HashTableEqualFunc valueEqual;
  HashTableHashFunc keyHash;  // for a raw key in place of a value; may be null
  HashTableEqualFunc keyEqual;
  int bucketCount;
  // One zeroed head node per bucket; its next link starts the chain.
  HashTableNode_t* buckets;
};

// A pool of at least `size` buckets: the size made odd, then, above 8, the
// next prime.
ZYQ_API HashTable_t* HashTableCreate(const char* name, int size, HashTableHashFunc valueHash,
                                     HashTableEqualFunc valueEqual, HashTableHashFunc keyHash,
                                     HashTableEqualFunc keyEqual);
// The entry that stands for the value, found (its count raised) or new
// (count 1); the count after the call goes to *count when given.
ZYQ_API HashTableEntry_t* HashTableIntern(void* value, HashTable_t* pool, int* count);
// Drops one reference of the entry equal to the value and stores the count
// left; at 0 the entry leaves the pool. Answers the count left, or -1 (and
// changes nothing) when no equal entry is held.
ZYQ_API int HashTableRelease(const void* value, HashTable_t* pool, int* count);
// The same for exactly this record rather than the first equal one, for
// callers whose values may have come to equal one another.
ZYQ_API int HashTableReleaseExact(const void* value, HashTable_t* pool, int* count);
// Frees the pool; its values are the caller's.
ZYQ_API void HashTableDestroy(HashTable_t* pool);

// The bucket count a requested size gives.
int HashTablePrimeSize(int requested);

// ---- the style library's values ----

// A colour: components read by kind (grey: byte 0; RGB: bytes 0-2; CMYK:
// bytes 0-3; HLS: floats at bytes 0, 4, 8; palette: a 32-bit number at 0
// and an index byte at 4; Pantone: as palette, with floats at 8 and 12),
// the kind, the palette the colour refers to and a further word.
enum { ART_COLOR_GREY, ART_COLOR_RGB, ART_COLOR_CMYK, ART_COLOR_HLS, ART_COLOR_PALETTE, ART_COLOR_PANTONE };
struct ZYQ_API ARTColor_t {
  uint8_t components[16];
  int32_t kind;
  void* palette;
  int32_t word;
};

// A text anchor: alignment code (3: wrapped into a box of the given width).
struct ARTAnchor_t {
  int32_t alignment;
  double value;
};

struct ZYQ_API ARTSymbolStruct_t {
  int32_t id;
  char* fileName;
};

// A parameter value: its declaration, whether it has no value of its own
// (it reads as the declaration's default), and a pointer to the value: a
// 32-bit integer, a double, a text, an ARTColor_t, an ARTAnchor_t or an
// ARTSymbolStruct_t by the pool it lives in.
struct ZYQ_API ARTParameter_t {
  int32_t id;
  uint8_t isDefault;
  void* payload;
};

// A drawing part: its priority, its primitive and one interned parameter
// value per parameter of the primitive (none for a primitive without
// parameters).
struct ZYQ_API ARTPart_t {
  int32_t priority;
  int16_t primitive;
  ARTParameter_t** values;
};

// A style: its code, name, group, range pair and parts in drawing order.
struct ZYQ_API ARTStyle_t {
  int32_t id;
  char* name;
  int32_t group;
  int32_t rangeLow;
  int32_t rangeHigh;
  int32_t partCount;
  ARTPart_t** parts;
};

// Functions of the pools "Param-Integer", "Param-Double", "Param-Font",
// "Param-Color", "Param-Anchor" and "Param-Symbol" (over ARTParameter_t).
int ARTHashParamInteger(const void* value, int buckets);
int ARTEqualParamInteger(const void* stored, const void* value);
int ARTHashParamDouble(const void* value, int buckets);
int ARTEqualParamDouble(const void* stored, const void* value);
int ARTHashParamFont(const void* value, int buckets);
int ARTEqualParamFont(const void* stored, const void* value);
int ARTHashParamColor(const void* value, int buckets);
int ARTEqualParamColor(const void* stored, const void* value);
int ARTHashParamAnchor(const void* value, int buckets);
int ARTEqualParamAnchor(const void* stored, const void* value);
int ARTHashParamSymbol(const void* value, int buckets);
int ARTEqualParamSymbol(const void* stored, const void* value);
// The colour rules on bare colour records.
int ARTHashColor(const ARTColor_t* color, int buckets);
int ARTEqualColor(const ARTColor_t* a, const ARTColor_t* b);
// Functions of a primitive's "Prim-%s" pool (over ARTPart_t); the
// parameter count comes from the style library's primitive table.
int ARTHashPart(const void* value, int buckets);
int ARTEqualPart(const void* stored, const void* value);
// Equality of a style list's "RST-%s" pool (over ARTStyle_t): code, part
// count, group, range pair and the same parts in order; not the name.
int ARTEqualStyle(const void* stored, const void* value);

// The style library installs the look-up of a primitive's parameter count
// (-1 or 0 for an unknown primitive); until it does, parts have none.
typedef int (*ARTPrimitiveParamCountFunc)(int primitiveId);
void ARTSetPrimitiveParamCountFunc(ARTPrimitiveParamCountFunc lookup);
