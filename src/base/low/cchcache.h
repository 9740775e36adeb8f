// CCHCache: a hash table from keys to values, optionally bounded in size
// with random eviction.
//
// The key kind is chosen by the flag bits CCH_KEY_MASK:
//   CCH_KEY_TEXT         a text, copied by the cache
//   CCH_KEY_INT_PAIR     a pointer to two int32_t, copied
//   CCH_KEY_DOUBLE_PAIR  a pointer to two doubles, copied
//   CCH_KEY_DOUBLE       a pointer to one double, copied
//   CCH_KEY_FLOAT        a float held in the key slot (see CCHFloatKey)
//   anything else        an integer or pointer held in the key slot; pass
//                        integers sign-extended, (const void*)(intptr_t)n
// Pairs live in per-bucket arrays: pointers to pairs stay valid only until
// the next insertion or removal.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstring>

enum {
  CCH_KEY_INT = 0,
  CCH_KEY_TEXT = 2,
  CCH_BOUNDED = 4,      // never more than size entries
  CCH_KEEP_VALUES = 8,  // the cache never frees values
  CCH_KEY_INT_PAIR = 0x10000,
  CCH_KEY_DOUBLE_PAIR = 0x20000,
  CCH_KEY_DOUBLE = 0x40000,
  CCH_KEY_FLOAT = 0x80000,
  CCH_KEY_MASK = 0xF0003
};

struct CCHPair {
  void* key;  // the cache's copy for copied kinds, else the slot value
  void* value;
};

struct CCHCache;
// Called to take a pair out when a bounded cache is full and when the
// cache is flushed; it must remove the pair (CCHDelete with pair->key).
typedef void (*CCHReleaseFunc)(CCHCache* cache, CCHPair* pair, void* userData);

struct ZYQ_API CCHCache {
  int32_t flags;
  int32_t size;  // asked for at creation; the limit when bounded
  int32_t entryCount;
  int32_t bucketCount;
  int32_t* bucketCounts;
  CCHPair** buckets;
  uint32_t (*hash)(const void* key);
  int (*compare)(const void* a, const void* b);
  CCHReleaseFunc release;
  void* userData;
};

// Null for a size of 0 or less. Without a release function the pair is
// removed and its value freed; with CCH_KEEP_VALUES the pair is only
// removed, whatever release function was given.
ZYQ_API CCHCache* CCHCreateCache(int size, int flags, CCHReleaseFunc release, void* userData);
// Stores the value under the key. Answers the value it replaces (the
// caller owns it), else null; a full bounded cache whose release function
// freed no place stores nothing and answers null.
ZYQ_API void* CCHUpdate(CCHCache* cache, const void* key, void* value);
ZYQ_API void* CCHFind(const CCHCache* cache, const void* key);
ZYQ_API CCHPair* CCHFindEntry(const CCHCache* cache, const void* key);
// Removes the pair and answers its value (the caller owns it); null when
// the key is absent.
ZYQ_API void* CCHDelete(CCHCache* cache, const void* key);
// Hands every pair to the release function.
ZYQ_API void CCHFlushCache(CCHCache* cache);
// Frees keys, values (unless CCH_KEEP_VALUES) and the cache, without the
// release function.
ZYQ_API void CCHDeleteCache(CCHCache* cache);
ZYQ_API int CCHGetNumEntries(const CCHCache* cache);
// New null-terminated arrays (the caller frees the array only), bucket by
// bucket; callers must not rely on the order.
ZYQ_API void** CCHGetAll(const CCHCache* cache);
ZYQ_API CCHPair** CCHGetAllEntries(const CCHCache* cache);
// The pair a full bounded cache gives up: the first pair of a randomly
// drawn bucket, or of the next bucket that holds any.
ZYQ_API CCHPair* UPESelect(const CCHCache* cache);

// The key slot of a float key.
inline const void* CCHFloatKey(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(bits));
}
