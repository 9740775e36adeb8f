// A hash table of a fixed number of buckets whose hash and equality are
// chosen when it is made: integer keys (legends of pseudo-colour and RGB
// layers, the quick-style cache's layer look-up) or text keys (hidden
// representation codes). Values are not owned: whoever put them in
// destroys them.
#pragma once

#include <cstdint>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

// A key as the table sees it: the number of an integer key, the text of a
// text key.
struct HashKey {
  int64_t number;
  const char* text;
};

typedef int (*HashFunc)(const HashKey& key);
typedef int (*HashEqualFunc)(const HashKey& a, const HashKey& b);

// The integer itself, and equal integers.
ZYQ_API int HashIntegerKey(const HashKey& key);
ZYQ_API int HashIntegersEqual(const HashKey& a, const HashKey& b);
// The sum of position times character (a signed byte, positions from 1)
// over the text before its first "."; equal texts.
ZYQ_API int HashTextKey(const HashKey& key);
ZYQ_API int HashTextsEqual(const HashKey& a, const HashKey& b);

class ZYQ_API HashTable : public XOMEvObject {
 public:
  // Text tables copy the keys they are given.
  HashTable(int bucketCount, HashFunc hash, HashEqualFunc equal);
  ~HashTable() override;
  const char* GetClassName() const override { return "HashTable"; }

  static HashTable* NewIntegerTable(int bucketCount);
  static HashTable* NewTextTable(int bucketCount);

  // The bucket of a key: its hash modulo the bucket count, never negative.
  int BucketOf(const HashKey& key) const;
  // Where the value of the bucket's first entry equal to key is kept, or
  // null when the bucket was never made or holds no such entry.
  void** FindInBucket(int bucketIndex, const HashKey& key) const;

  // The value of the first entry of the bucket whose key the table's
  // equality accepts; the caller computes the bucket from the key.
  void* FindByKey(int bucketIndex, const char* key) const;

  void Insert(const HashKey& key, void* value);
  void* Find(const HashKey& key) const;
  // Removes every entry of the key's bucket with an equal key and value.
  void Remove(const HashKey& key, void* value);
  void Clear();

  void Insert(const char* key, void* value) { Insert(HashKey{0, key}, value); }
  void* Find(const char* key) const { return Find(HashKey{0, key}); }
  void Remove(const char* key, void* value) { Remove(HashKey{0, key}, value); }
  void Insert(int64_t key, void* value) { Insert(HashKey{key, nullptr}, value); }
  void* Find(int64_t key) const { return Find(HashKey{key, nullptr}); }
  void Remove(int64_t key, void* value) { Remove(HashKey{key, nullptr}, value); }

  int GetCount() const { return count; }
  int GetBucketCount() const { return bucketCount; }
  int IsTextKeyed() const { return hash == HashTextKey; }
  // The number of entries in one bucket (0 for one never made).
  int GetBucketSize(int bucketIndex) const;

 private:
  struct Entry;
  struct Bucket;

 public:
  // Walks every entry in bucket order, then bucket-list order. Entries
  // removed while any walk is under way are only marked and purged when
  // the last walk ends, so the loop body may remove the current entry or
  // any other; a walk whose table is destroyed stops.
  class ZYQ_API Iterator {
   public:
    explicit Iterator(HashTable* table);
    ~Iterator();
    Iterator(const Iterator&) = delete;
    Iterator& operator=(const Iterator&) = delete;
    // The next value, or null at the end.
    void* Next(HashKey* key = nullptr);

   private:
    friend class HashTable;
    HashTable* table;
    Iterator* nextWalk = nullptr;
    int bucket = -1;
    Entry* entry = nullptr;
  };

 private:
  static void DestroyEntry(Entry* entry);
  void Unlink(Bucket* bucket, Entry* entry);
  void PurgeMarked();
  Iterator* walks = nullptr;
  int marked = 0;

  Bucket** buckets = nullptr;
  int count = 0;
  int bucketCount = 0;
  HashFunc hash;
  HashEqualFunc equal;
};
