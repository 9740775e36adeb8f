// The hash and comparison of each key kind (copied texts and pairs, doubles by mantissa, values held in the key
// slot), buckets of a prime count rebuilt at twice the entries, random eviction when bounded, and the listings.
#include "base/low/cchcache.h"

#include <cmath>
#include <cstdlib>

#include "base/low/debug.h"
#include "base/low/random.h"

namespace {

int KeyKind(int flags) {
  int kind = flags & CCH_KEY_MASK;
  switch (kind) {
    case CCH_KEY_TEXT:
    case CCH_KEY_INT_PAIR:
    case CCH_KEY_DOUBLE_PAIR:
    case CCH_KEY_DOUBLE:
    case CCH_KEY_FLOAT:
      return kind;
    default:
      return CCH_KEY_INT;
  }
}

// Kinds whose key is a pointer to data that the cache copies.
bool CopiesKey(int kind) {
  return kind == CCH_KEY_TEXT || kind == CCH_KEY_INT_PAIR || kind == CCH_KEY_DOUBLE_PAIR || kind == CCH_KEY_DOUBLE;
}

template <class T>
int Order(T a, T b) {
  if (a == b) return 0;  // so that a NaN never equals anything
  return a < b ? -1 : 1;
}

// ---- texts ----

uint32_t HashText(const void* key) {
  const signed char* p = static_cast<const signed char*>(key);
  int sum = 0;
  for (int i = 0; i < 8 && p[i]; ++i) sum += p[i];
  return static_cast<uint32_t>(sum);
}

int CompareText(const void* a, const void* b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// ---- integer pairs ----

uint32_t HashIntPair(const void* key) {
  const int32_t* k = static_cast<const int32_t*>(key);
  int64_t product = static_cast<int64_t>(k[1] % 636947) * (k[0] % 1298849);
  return static_cast<uint32_t>(product);
}

// Integer and double pairs order by their first value, then their second.
template <class T>
int ComparePair(const void* a, const void* b) {
  const T* x = static_cast<const T*>(a);
  const T* y = static_cast<const T*>(b);
  int first = Order(x[0], y[0]);
  return first ? first : Order(x[1], y[1]);
}

// ---- doubles ----

// The integer part of the mantissa times 1e8; 0 for infinities and NaN,
// which have no mantissa.
int32_t Mantissa(double x) {
  int exponent;
  double m = std::frexp(x, &exponent);
  return std::isfinite(m) ? static_cast<int32_t>(m * 100000000.0) : 0;
}

// Repeated lookups of one key are common (a shape asked for again and
// again), so each double hash remembers its last key.
struct DoubleMemo {
  bool valid = false;
  double x = 0;
  uint32_t hash = 0;
};
struct PairMemo {
  bool valid = false;
  double x = 0, y = 0;
  uint32_t hash = 0;
};
thread_local DoubleMemo gDoubleMemo;
thread_local PairMemo gPairMemo;

uint32_t HashDouble(const void* key) {
  double x = *static_cast<const double*>(key);
  if (gDoubleMemo.valid && gDoubleMemo.x == x) return gDoubleMemo.hash;
  gDoubleMemo = {true, x, static_cast<uint32_t>(Mantissa(x) % 2031391)};
  return gDoubleMemo.hash;
}

int CompareDouble(const void* a, const void* b) {
  return Order(*static_cast<const double*>(a), *static_cast<const double*>(b));
}

uint32_t HashDoublePair(const void* key) {
  const double* k = static_cast<const double*>(key);
  if (gPairMemo.valid && gPairMemo.x == k[0] && gPairMemo.y == k[1]) return gPairMemo.hash;
  int64_t product = static_cast<int64_t>(Mantissa(k[0]) % 2031391) * (Mantissa(k[1]) % 988877);
  gPairMemo = {true, k[0], k[1], static_cast<uint32_t>(product)};
  return gPairMemo.hash;
}

// ---- values in the key slot ----

uint32_t HashFloat(const void* key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)); }

float SlotFloat(const void* key) {
  uint32_t bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

int CompareFloat(const void* a, const void* b) { return Order(SlotFloat(a), SlotFloat(b)); }

uint32_t HashInt(const void* key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)); }

// The whole slot takes part, so pointers that differ only above the low 32
// bits stay apart.
int CompareInt(const void* a, const void* b) {
  return Order(reinterpret_cast<intptr_t>(a), reinterpret_cast<intptr_t>(b));
}

void* CopyKey(int kind, const void* key) {
  size_t bytes;
  switch (kind) {
    case CCH_KEY_TEXT:
      bytes = std::strlen(static_cast<const char*>(key)) + 1;
      break;
    case CCH_KEY_INT_PAIR:
      bytes = 2 * sizeof(int32_t);
      break;
    case CCH_KEY_DOUBLE_PAIR:
      bytes = 2 * sizeof(double);
      break;
    case CCH_KEY_DOUBLE:
      bytes = sizeof(double);
      break;
    default:
      return const_cast<void*>(key);
  }
  void* copy = std::malloc(bytes);
  std::memcpy(copy, key, bytes);
  return copy;
}

void RemovePair(CCHCache* cache, CCHPair* pair, void*) { CCHDelete(cache, pair->key); }

void RemovePairAndValue(CCHCache* cache, CCHPair* pair, void*) { std::free(CCHDelete(cache, pair->key)); }

// The smallest odd number not below the size with no odd divisor from 3 up
// to its square root plus 1 (a prime above 2).
int32_t BucketCountFor(int size) {
  if (size == 1) return 1;
  int64_t n = size % 2 == 0 ? static_cast<int64_t>(size) + 1 : size;
  for (;; n += 2) {
    int64_t limit = static_cast<int64_t>(std::sqrt(static_cast<double>(n)) + 1);
    bool divided = false;
    for (int64_t d = 3; d <= limit && !divided; d += 2) divided = n % d == 0;
    if (!divided) return static_cast<int32_t>(n);
  }
}

// A key that a copying kind would read through must not be null.
bool UsableKey(const CCHCache* cache, const void* key) { return key || !CopiesKey(KeyKind(cache->flags)); }

uint32_t BucketOf(const CCHCache* cache, const void* key) {
  return cache->hash(key) % static_cast<uint32_t>(cache->bucketCount);
}

// Index of the key within its bucket, or -1.
int FindIn(const CCHCache* cache, uint32_t bucket, const void* key) {
  const CCHPair* pairs = cache->buckets[bucket];
  for (int i = 0; i < cache->bucketCounts[bucket]; ++i)
    if (cache->compare(pairs[i].key, key) == 0) return i;
  return -1;
}

void Append(CCHCache* cache, uint32_t bucket, CCHPair pair) {
  int32_t n = cache->bucketCounts[bucket];
  CCHPair* grown =
      static_cast<CCHPair*>(std::realloc(cache->buckets[bucket], (static_cast<size_t>(n) + 1) * sizeof(CCHPair)));
  grown[n] = pair;
  cache->buckets[bucket] = grown;
  cache->bucketCounts[bucket] = n + 1;
  cache->entryCount++;
}

// Spreads the pairs over the bucket count of a cache of twice the entry
// count. The record keeps its address; the pairs keep their key copies.
void Rebuild(CCHCache* cache) {
  int32_t size = cache->entryCount * 2;
  int32_t count = BucketCountFor(size);
  int32_t* counts = static_cast<int32_t*>(std::calloc(count, sizeof(int32_t)));
  CCHPair** buckets = static_cast<CCHPair**>(std::calloc(count, sizeof(CCHPair*)));
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t b = 0; b < cache->bucketCount; ++b) {
      for (int32_t i = 0; i < cache->bucketCounts[b]; ++i) {
        const CCHPair& pair = cache->buckets[b][i];
        uint32_t to = cache->hash(pair.key) % static_cast<uint32_t>(count);
        if (pass == 1) buckets[to][counts[to]] = pair;
        counts[to]++;
      }
    }
    if (pass == 0) {
      for (int32_t b = 0; b < count; ++b) {
        if (counts[b]) buckets[b] = static_cast<CCHPair*>(std::malloc(counts[b] * sizeof(CCHPair)));
        counts[b] = 0;
      }
    }
  }
  for (int32_t b = 0; b < cache->bucketCount; ++b) std::free(cache->buckets[b]);
  std::free(cache->buckets);
  std::free(cache->bucketCounts);
  cache->size = size;
  cache->bucketCount = count;
  cache->bucketCounts = counts;
  cache->buckets = buckets;
}

}  // namespace

CCHCache* CCHCreateCache(int size, int flags, CCHReleaseFunc release, void* userData) {
  if (size <= 0) return nullptr;
  CCHCache* cache = static_cast<CCHCache*>(std::calloc(1, sizeof(CCHCache)));
  cache->flags = flags;
  cache->size = size;
  cache->bucketCount = BucketCountFor(size);
  cache->bucketCounts = static_cast<int32_t*>(std::calloc(cache->bucketCount, sizeof(int32_t)));
  cache->buckets = static_cast<CCHPair**>(std::calloc(cache->bucketCount, sizeof(CCHPair*)));
  switch (KeyKind(flags)) {
    case CCH_KEY_TEXT:
      cache->hash = HashText;
      cache->compare = CompareText;
      break;
    case CCH_KEY_INT_PAIR:
      cache->hash = HashIntPair;
      cache->compare = ComparePair<int32_t>;
      break;
    case CCH_KEY_DOUBLE_PAIR:
      cache->hash = HashDoublePair;
      cache->compare = ComparePair<double>;
      break;
    case CCH_KEY_DOUBLE:
      cache->hash = HashDouble;
      cache->compare = CompareDouble;
      break;
    case CCH_KEY_FLOAT:
      cache->hash = HashFloat;
      cache->compare = CompareFloat;
      break;
    default:
      cache->hash = HashInt;
      cache->compare = CompareInt;
      break;
  }
  if (flags & CCH_KEEP_VALUES)
    cache->release = RemovePair;
  else
    cache->release = release ? release : RemovePairAndValue;
  cache->userData = userData;
  return cache;
}

void* CCHUpdate(CCHCache* cache, const void* key, void* value) {
  if (!cache || !UsableKey(cache, key)) return nullptr;
  if (CCHPair* pair = CCHFindEntry(cache, key)) {
    void* previous = pair->value;
    pair->value = value;
    return previous;
  }
  bool bounded = (cache->flags & CCH_BOUNDED) != 0;
  if (bounded && cache->entryCount >= cache->size) {
    if (CCHPair* victim = UPESelect(cache)) cache->release(cache, victim, cache->userData);
    if (cache->entryCount >= cache->size) return nullptr;
  }
  Append(cache, BucketOf(cache, key), {CopyKey(KeyKind(cache->flags), key), value});
  if (!bounded && cache->entryCount > 5 * cache->bucketCount) Rebuild(cache);
  return nullptr;
}

CCHPair* CCHFindEntry(const CCHCache* cache, const void* key) {
  if (!cache || !UsableKey(cache, key)) return nullptr;
  uint32_t bucket = BucketOf(cache, key);
  int i = FindIn(cache, bucket, key);
  return i < 0 ? nullptr : &cache->buckets[bucket][i];
}

void* CCHFind(const CCHCache* cache, const void* key) {
  CCHPair* pair = CCHFindEntry(cache, key);
  return pair ? pair->value : nullptr;
}

void* CCHDelete(CCHCache* cache, const void* key) {
  if (!cache || !UsableKey(cache, key)) return nullptr;
  uint32_t bucket = BucketOf(cache, key);
  int i = FindIn(cache, bucket, key);
  if (i < 0) return nullptr;
  CCHPair* pairs = cache->buckets[bucket];
  void* value = pairs[i].value;
  // The key may be the stored copy itself: it is not read after this.
  if (CopiesKey(KeyKind(cache->flags))) std::free(pairs[i].key);
  int32_t last = --cache->bucketCounts[bucket];
  pairs[i] = pairs[last];
  cache->entryCount--;
  return value;
}

void CCHFlushCache(CCHCache* cache) {
  if (!cache) return;
  for (int32_t b = 0; b < cache->bucketCount; ++b) {
    while (cache->bucketCounts[b] > 0) {
      int32_t before = cache->bucketCounts[b];
      cache->release(cache, &cache->buckets[b][0], cache->userData);
      // A release function that keeps the pair would have us loop forever.
      if (cache->bucketCounts[b] >= before) break;
    }
    // Most buckets of a large cache never held a pair: a call to free for
    // each of them cost more than the flush itself.
    if (cache->bucketCounts[b] == 0 && cache->buckets[b]) {
      std::free(cache->buckets[b]);
      cache->buckets[b] = nullptr;
    }
  }
}

void CCHDeleteCache(CCHCache* cache) {
  if (!cache) return;
  bool copies = CopiesKey(KeyKind(cache->flags));
  bool keep = (cache->flags & CCH_KEEP_VALUES) != 0;
  for (int32_t b = 0; b < cache->bucketCount; ++b) {
    if (!cache->buckets[b]) continue;
    for (int32_t i = 0; i < cache->bucketCounts[b]; ++i) {
      if (copies) std::free(cache->buckets[b][i].key);
      if (!keep) std::free(cache->buckets[b][i].value);
    }
    std::free(cache->buckets[b]);
  }
  std::free(cache->buckets);
  std::free(cache->bucketCounts);
  std::free(cache);
}

int CCHGetNumEntries(const CCHCache* cache) { return cache ? cache->entryCount : 0; }

void** CCHGetAll(const CCHCache* cache) {
  if (!cache) return nullptr;
  void** all = static_cast<void**>(std::malloc((cache->entryCount + 1) * sizeof(void*)));
  int n = 0;
  for (int32_t b = 0; b < cache->bucketCount; ++b)
    for (int32_t i = 0; i < cache->bucketCounts[b]; ++i) all[n++] = cache->buckets[b][i].value;
  all[n] = nullptr;
  return all;
}

CCHPair** CCHGetAllEntries(const CCHCache* cache) {
  if (!cache) return nullptr;
  CCHPair** all = static_cast<CCHPair**>(std::malloc((cache->entryCount + 1) * sizeof(CCHPair*)));
  int n = 0;
  for (int32_t b = 0; b < cache->bucketCount; ++b)
    for (int32_t i = 0; i < cache->bucketCounts[b]; ++i) all[n++] = &cache->buckets[b][i];
  all[n] = nullptr;
  return all;
}

CCHPair* UPESelect(const CCHCache* cache) {
  if (!cache) return nullptr;
  if (cache->size == 1) return cache->bucketCounts[0] ? &cache->buckets[0][0] : nullptr;
  int drawn = static_cast<int>(IMPRandom() * cache->bucketCount);
  int start = drawn;
  if (drawn >= cache->bucketCount) {
    Debug("<UPESelect() - nEntry == %d of %d>\n", drawn, cache->bucketCount);
    start = cache->bucketCount - 1;
  }
  for (int32_t i = 0; i < cache->bucketCount; ++i) {
    int32_t b = (start + i) % cache->bucketCount;
    if (cache->bucketCounts[b]) return &cache->buckets[b][0];
  }
  return nullptr;
}
