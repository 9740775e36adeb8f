// A chained hash table keyed by fixed-length tuples of numbers: the values
// of several co-registered channels at one pixel, the coordinates of two
// vertices, a packed cell address. It maps a key to a number or, used as a
// multimap, to several caller-owned pointers. Set, InsertNext, SwapValue
// and Append act on the bucket of the last key hashed, so a caller hashes
// (Find, FindFirst or Hash) the same key just before calling one of them.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

// The kinds of key, and what a node stores for them.
enum PixelKeyKind {
  PIXELKEY_INT = 0,     // 32-bit integer tuples, 32-bit integer or pointer values
  PIXELKEY_INT_ID = 1,  // as 0; storing -1 hands out the next sequential id
  PIXELKEY_FLOAT = 2,   // 32-bit float tuples, 32-bit float or pointer values
  PIXELKEY_DOUBLE = 3,  // 64-bit real tuples: no use has them, Initialize refuses them
  PIXELKEY_INT64 = 4    // one 64-bit integer, 64-bit integer or pointer values
};

class ZYQ_API pixelCacheNode {
 public:
  // The key lies in the same allocation, right after the node.
  const void* Key() const { return this + 1; }
  void* Key() { return this + 1; }
  // The stored value read as a pointer (what Append stored).
  void* Value() const { return value_.p; }
  pixelCacheNode* Next() const { return next_; }

 private:
  friend class pixelCache;
  union Stored {
    int32_t i;
    float f;
    int64_t l;
    void* p;
  };
  pixelCacheNode* next_ = nullptr;
  Stored value_{};
};

class ZYQ_API pixelCache {
 public:
  pixelCache() = default;
  pixelCache(const pixelCache&) = delete;
  pixelCache& operator=(const pixelCache&) = delete;
  // Frees every node and key; pointers stored with Append stay the caller's.
  virtual ~pixelCache();

  // 1, or -1 for a kind the cache does not hold (only kind and tuple
  // length are then set). The request is capped: a large table grows by
  // rehashing as it fills instead of taking its whole size up front.
  int Initialize(int kind, int tupleLength, int64_t requestedBuckets);
  int BucketCount() const { return buckets_; }
  // Head of chain 0..BucketCount(); the last one always stays empty.
  pixelCacheNode* Bucket(int index) const;
  int Hash(const void* key);
  bool KeysEqual(const void* a, const void* b) const;

  // The value of an equal key as a real, the key's node becoming the
  // cursor; kNotFound (cursor kept) when there is none.
  double Find(const void* key);
  void* FindFirst(const void* key);
  void* FindNext(const void* key);

  double Set(const void* key, const void* value);
  int InsertNext(const void* key);
  int SwapValue(const void* key, int value);
  pixelCacheNode* Append(const void* key, void* pointer);
  pixelCacheNode* Remove(const void* key);

  // Storage for one key, freed with free.
  void* NewKey() const;
  void CopyKey(void* destination, const void* source) const;
  double StoreValue(pixelCacheNode* node, const void* value);
  static int64_t NextPrime(int64_t request);

  static constexpr double kNotFound = -1.0e9;

 private:
  pixelCacheNode* NewNode(const void* key);
  pixelCacheNode* Link(pixelCacheNode* node);
  void Grow();

  int kind_ = PIXELKEY_INT_ID;
  int tupleLength_ = 0;
  int keyBytes_ = 0;
  int buckets_ = 0;
  int32_t idCounter_ = 0;
  int current_ = -1;
  pixelCacheNode* cursor_ = nullptr;
  pixelCacheNode** chains_ = nullptr;
  int64_t nodes_ = 0;
};
