// Value pools, their shared node store, and the value functions of the
// pools the style library makes.
#include "base/gdb/core/stylepools.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/heap.h"

namespace {

// ---- the node store ----

const int kBlockSlots = 10000;
// A block counts as full one slot early.
const int kBlockFull = kBlockSlots - 1;

// Pools link nodes by address, so a block is allocated whole, held by pointer and never moved or
// freed; growth of the block list moves only the pointers.
struct NodeBlock {
  HashTableNode_t nodes[kBlockSlots];
  int used = 0;
};

// Lives for the whole process: released nodes keep their entry records.
struct NodeStore {
  std::vector<NodeBlock*> blocks;
  std::vector<HashTableNode_t*> released;

  // Released nodes are reused first, last in first out. Both paths answer a node with an entry
  // record whose count is 0 and value null, because Give resets what it takes back.
  HashTableNode_t* Take() {
    if (!released.empty()) {
      HashTableNode_t* node = released.back();
      released.pop_back();
      return node;
    }
    // After 9999 nodes used equals kBlockFull and a new block is started, so slot 9999 of a block
    // stays unused.
    if (blocks.empty() || blocks.back()->used >= kBlockFull) blocks.push_back(new NodeBlock());
    NodeBlock* block = blocks.back();
    HashTableNode_t* node = &block->nodes[block->used++];
    node->entry = new HashTableEntry_t{0, nullptr};
    node->next = nullptr;
    return node;
  }

  // Clears next, so the caller must unlink the node or save its successor first. The value is
  // dropped, not freed, and the entry record may later serve another value, even in another pool.
  void Give(HashTableNode_t* node) {
    node->entry->count = 0;
    node->entry->value = nullptr;
    node->next = nullptr;
    if (released.size() == released.capacity()) released.reserve(released.size() + 100);
    released.push_back(node);
  }
};

// Allocated once and never deleted, so pools can still be released while static objects are being
// destroyed. All pools share this store without a lock, so calls that change pools must not
// overlap.
NodeStore& Store() {
  static NodeStore* store = new NodeStore();
  return *store;
}

// The hash is made unsigned before the division, so a negative one still gives a valid index: -1
// with 7 buckets lands in bucket 3. The bucket count must not be 0, which HashTablePrimeSize
// ensures.
int BucketOf(HashTableHashFunc hash, const void* value, int buckets) {
  return static_cast<int>(static_cast<uint32_t>(hash(value, buckets)) % static_cast<uint32_t>(buckets));
}

// The chain link that points at the node of the first equal entry, or null.
HashTableNode_t** FindLink(HashTable_t* pool, const void* value) {
  // The bucket array holds bare heads without entries, so the search starts at the head's next
  // field. Answering the link instead of the node lets ReleaseAt unlink the first and later nodes
  // in the same way.
  HashTableNode_t** link = &pool->buckets[BucketOf(pool->valueHash, value, pool->bucketCount)].next;
  for (; *link; link = &(*link)->next)
    if (pool->valueEqual((*link)->entry->value, value)) return link;
  return nullptr;
}

ARTPrimitiveParamCountFunc gParamCount = nullptr;

inline int Bucket(uint32_t hash, int buckets) { return static_cast<int>(hash % static_cast<uint32_t>(buckets)); }

// False when either side is NaN, and for two equal infinities, whose difference is NaN.
inline bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

// A real truncated toward zero, as the unsigned 32-bit pattern of that
// integer (modulo 2^32, so that any magnitude has a defined hash).
uint32_t TruncatedBits(double x) {
  // Infinities and NaN have no integer value to convert, so they share hash 0.
  if (!std::isfinite(x)) return 0;
  // The result is brought into 0 to 4294967295 before the cast: -1.5 truncates to -1 and becomes
  // 4294967295.
  double m = std::fmod(std::trunc(x), 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

const ARTParameter_t* Param(const void* v) { return static_cast<const ARTParameter_t*>(v); }

// The shared frame of the parameter pools: a value-less parameter hashes to
// 0; equal needs the same declaration and flag, and then either no value on
// both sides or equal values by the pool's rule.
template <typename Hash>
int HashParam(const void* value, int buckets, Hash hash) {
  const ARTParameter_t* p = Param(value);
  if (p->isDefault || !p->payload) return 0;
  return Bucket(hash(p->payload), buckets);
}

template <typename Equal>
int EqualParam(const void* stored, const void* value, Equal equal) {
  const ARTParameter_t *a = Param(stored), *b = Param(value);
  if (a->id != b->id || a->isDefault != b->isDefault) return 0;
  // The flags are known to agree here, so testing one side is enough; two default parameters are
  // equal whatever their payloads.
  if (a->isDefault) return 1;
  if (!a->payload || !b->payload) return !a->payload && !b->payload;
  return equal(a->payload, b->payload) ? 1 : 0;
}

int32_t Int(const void* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The offset counts bytes, so 0, 4 and 8 reach three consecutive floats; the copy avoids any
// demand on alignment.
float FloatAt(const ARTColor_t* c, int offset) {
  float f;
  std::memcpy(&f, c->components + offset, sizeof f);
  return f;
}

int32_t IntAt(const ARTColor_t* c, int offset) {
  int32_t v;
  std::memcpy(&v, c->components + offset, sizeof v);
  return v;
}

// Folded to lower case: texts equal but for case must meet in one bucket.
uint32_t FontHash(const char* text) {
  uint32_t h = 0;
  // Runs from the last character to the first; a null text hashes to 0. "Ab" and "AB" both fold to
  // "ab": 98 first, then 97 ^ (98 << 5) = 3169.
  for (size_t i = text ? std::strlen(text) : 0; i-- > 0;) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    // The cast to signed char gives characters above 127 the same hash whether plain char is
    // signed or not.
    h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))) ^ (h >> 27) ^ (h << 5);
  }
  return h;
}

// Two null texts are the same and one null differs from any text; strcasecmp is reached only with
// both present.
bool SameText(const char* a, const char* b) { return a && b ? strcasecmp(a, b) == 0 : a == b; }

// Without an installed lookup, or with a negative answer, the count is 0 and the part functions
// look at no values.
int PartParamCount(int primitive) {
  int n = gParamCount ? gParamCount(primitive) : 0;
  return n > 0 ? n : 0;
}

}  // namespace

// Answers the first odd prime at or above the request, except that 1 is possible for small ones: 0
// gives 1, and 8 becomes 9, which 3 divides, so 11 is answered. The largest int is itself prime,
// so the result always fits.
int HashTablePrimeSize(int requested) {
  int64_t n = requested > 0 ? requested : 0;
  if (n % 2 == 0) ++n;
  if (n <= 8) return static_cast<int>(n);
  for (;; n += 2) {
    bool prime = true;
    for (int64_t d = 3; d * d <= n && prime; d += 2) prime = n % d != 0;
    if (prime) return static_cast<int>(n);
  }
}

HashTable_t* HashTableCreate(const char* name, int size, HashTableHashFunc valueHash, HashTableEqualFunc valueEqual,
                             HashTableHashFunc keyHash, HashTableEqualFunc keyEqual) {
  // The two value functions are required because each search calls them; the key functions are
  // only stored and may be null.
  if (!valueHash || !valueEqual) return nullptr;
  HashTable_t* pool = static_cast<HashTable_t*>(std::calloc(1, sizeof(HashTable_t)));
  pool->name = _HString(name ? name : "");
  pool->valueHash = valueHash;
  pool->valueEqual = valueEqual;
  pool->keyHash = keyHash;
  pool->keyEqual = keyEqual;
  pool->bucketCount = HashTablePrimeSize(size);
  // Zeroed heads have a null next, which is what an empty chain looks like.
  pool->buckets =
      static_cast<HashTableNode_t*>(std::calloc(static_cast<size_t>(pool->bucketCount), sizeof(HashTableNode_t)));
  return pool;
}

// Stores the caller's pointer, not a copy, so the value must stay alive and keep its hash while it
// is in the pool. For a value equal to a stored one, the entry keeps the first pointer: interning
// equal A and then B answers A's entry with count 2, and B remains the caller's.
HashTableEntry_t* HashTableIntern(void* value, HashTable_t* pool, int* count) {
  if (!pool) return nullptr;
  if (HashTableNode_t** link = FindLink(pool, value)) {
    HashTableEntry_t* entry = (*link)->entry;
    ++entry->count;
    if (count) *count = entry->count;
    return entry;
  }
  // A new node goes in right behind the head, so the newest value in a bucket is met first.
  HashTableNode_t& head = pool->buckets[BucketOf(pool->valueHash, value, pool->bucketCount)];
  HashTableNode_t* node = Store().Take();
  node->entry->count = 1;
  node->entry->value = value;
  node->next = head.next;
  head.next = node;
  if (count) *count = 1;
  return node->entry;
}

namespace {

int ReleaseAt(HashTableNode_t** link, int* count) {
  HashTableNode_t* node = *link;
  const int left = --node->entry->count;
  if (count) *count = left;
  if (left <= 0) {
    *link = node->next;
    // The node is already out of its chain here; Give clears next, so the order cannot be swapped.
    Store().Give(node);
  }
  return left > 0 ? left : 0;
}

}  // namespace

// Finds the value by the pool's equality rule, so any equal value will do. Answers the uses left,
// 0 when the entry was removed, or -1 when nothing matched, in which case *count is not touched.
int HashTableRelease(const void* value, HashTable_t* pool, int* count) {
  if (!pool) return -1;
  HashTableNode_t** link = FindLink(pool, value);
  return link ? ReleaseAt(link, count) : -1;
}

// Matches the stored pointer itself, so an equal value at another address answers -1. The hash
// still reads the value, which must therefore not be freed before this call.
int HashTableReleaseExact(const void* value, HashTable_t* pool, int* count) {
  if (!pool) return -1;
  HashTableNode_t** link = &pool->buckets[BucketOf(pool->valueHash, value, pool->bucketCount)].next;
  for (; *link; link = &(*link)->next)
    if ((*link)->entry->value == value) return ReleaseAt(link, count);
  return -1;
}

void HashTableDestroy(HashTable_t* pool) {
  if (!pool) return;
  for (int b = 0; b < pool->bucketCount; ++b) {
    HashTableNode_t* node = pool->buckets[b].next;
    while (node) {
      // Read before Give clears the link. Nodes are returned whatever their counts, and the values
      // remain for their owner to free.
      HashTableNode_t* next = node->next;
      Store().Give(node);
      node = next;
    }
  }
  std::free(pool->buckets);
  std::free(pool->name);
  std::free(pool);
}

// ---- value functions ----

int ARTHashParamInteger(const void* value, int buckets) {
  return HashParam(value, buckets, [](const void* p) { return static_cast<uint32_t>(Int(p)); });
}
int ARTEqualParamInteger(const void* stored, const void* value) {
  return EqualParam(stored, value, [](const void* a, const void* b) { return Int(a) == Int(b); });
}

int ARTHashParamDouble(const void* value, int buckets) {
  // 2.1 and 2.9 share a bucket and are told apart by the equality function.
  return HashParam(value, buckets, [](const void* p) { return TruncatedBits(*static_cast<const double*>(p)); });
}
int ARTEqualParamDouble(const void* stored, const void* value) {
  return EqualParam(stored, value, [](const void* a, const void* b) {
    // The same payload address counts as equal even when it holds NaN, which Near would refuse.
    return a == b || Near(*static_cast<const double*>(a), *static_cast<const double*>(b));
  });
}

int ARTHashParamFont(const void* value, int buckets) {
  return HashParam(value, buckets, [](const void* p) { return FontHash(static_cast<const char*>(p)); });
}
int ARTEqualParamFont(const void* stored, const void* value) {
  return EqualParam(stored, value, [](const void* a, const void* b) {
    return strcasecmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
  });
}

int ARTHashColor(const ARTColor_t* c, int buckets) {
  if (!c || buckets <= 0) return 0;
  const uint8_t* k = c->components;
  uint32_t h = 0;
  switch (c->kind) {
    case ART_COLOR_GREY:
      h = k[0];
      break;
    case ART_COLOR_RGB:
      // For example 1, 2, 3 gives 65536 + 512 + 3 = 66051.
      h = k[0] * 65536u + k[1] * 256u + k[2];
      break;
    case ART_COLOR_CMYK:
      h = k[0] * 16777216u + k[1] * 65536u + k[2] * 256u + k[3];
      break;
    case ART_COLOR_HLS:
      // Each float is truncated and cut to its low 8 bits, so 300.7 adds 300 & 255 = 44 in its
      // place.
      h = (TruncatedBits(FloatAt(c, 0)) & 0xff) * 65536u + (TruncatedBits(FloatAt(c, 4)) & 0xff) * 256u +
          (TruncatedBits(FloatAt(c, 8)) & 0xff);
      break;
    case ART_COLOR_PALETTE:
    case ART_COLOR_PANTONE:
      // The palette and the further Pantone floats are left to ARTEqualColor; colours that differ
      // only there share a bucket.
      h = static_cast<uint32_t>(IntAt(c, 0)) * 256u + k[4];
      break;
    default:
      h = 0;
  }
  return Bucket(h, buckets);
}

int ARTEqualColor(const ARTColor_t* a, const ARTColor_t* b) {
  if (!a || !b) return a == b;
  if (a->kind != b->kind) return 0;
  const uint8_t *x = a->components, *y = b->components;
  switch (a->kind) {
    case ART_COLOR_GREY:
      return x[0] == y[0];
    case ART_COLOR_RGB:
      return std::memcmp(x, y, 3) == 0;
    case ART_COLOR_CMYK:
      return std::memcmp(x, y, 4) == 0;
    case ART_COLOR_HLS:
      return Near(FloatAt(a, 0), FloatAt(b, 0)) && Near(FloatAt(a, 4), FloatAt(b, 4)) &&
             Near(FloatAt(a, 8), FloatAt(b, 8));
    case ART_COLOR_PALETTE:
    case ART_COLOR_PANTONE: {
      bool same = IntAt(a, 0) == IntAt(b, 0) && x[4] == y[4] && a->palette == b->palette;
      if (a->kind == ART_COLOR_PANTONE)
        same = same && Near(FloatAt(a, 8), FloatAt(b, 8)) && Near(FloatAt(a, 12), FloatAt(b, 12));
      return same;
    }
    default:
      // A kind without a rule of its own is equal by kind alone, matching its hash of 0.
      return 1;
  }
}

int ARTHashParamColor(const void* value, int buckets) {
  const ARTParameter_t* p = Param(value);
  if (p->isDefault || !p->payload) return 0;
  // ARTHashColor already reduces to a bucket, so the HashParam frame, which would reduce again, is
  // not used.
  return ARTHashColor(static_cast<const ARTColor_t*>(p->payload), buckets);
}
int ARTEqualParamColor(const void* stored, const void* value) {
  return EqualParam(stored, value, [](const void* a, const void* b) {
    return ARTEqualColor(static_cast<const ARTColor_t*>(a), static_cast<const ARTColor_t*>(b)) != 0;
  });
}

int ARTHashParamAnchor(const void* value, int buckets) {
  return HashParam(value, buckets,
                   [](const void* p) { return static_cast<uint32_t>(static_cast<const ARTAnchor_t*>(p)->alignment); });
}
int ARTEqualParamAnchor(const void* stored, const void* value) {
  return EqualParam(stored, value, [](const void* a, const void* b) {
    const ARTAnchor_t *x = static_cast<const ARTAnchor_t*>(a), *y = static_cast<const ARTAnchor_t*>(b);
    // The value counts only with alignment 3; for other alignments a differing value is ignored.
    return x->alignment == y->alignment && (x->alignment != 3 || Near(x->value, y->value));
  });
}

int ARTHashParamSymbol(const void* value, int buckets) {
  return HashParam(value, buckets,
                   [](const void* p) { return static_cast<uint32_t>(static_cast<const ARTSymbolStruct_t*>(p)->id); });
}
int ARTEqualParamSymbol(const void* stored, const void* value) {
  return EqualParam(stored, value, [](const void* a, const void* b) {
    const ARTSymbolStruct_t *x = static_cast<const ARTSymbolStruct_t*>(a),
                            *y = static_cast<const ARTSymbolStruct_t*>(b);
    // The hash uses the id alone, so symbols with one id from different files meet in a bucket and
    // are separated here.
    return x->id == y->id && SameText(x->fileName, y->fileName);
  });
}

// Install the lookup before parts are interned: ARTHashPart adds as many values as it reports, so
// a later change could send a stored part's search to another bucket.
void ARTSetPrimitiveParamCountFunc(ARTPrimitiveParamCountFunc lookup) { gParamCount = lookup; }

int ARTHashPart(const void* value, int buckets) {
  const ARTPart_t* part = static_cast<const ARTPart_t*>(value);
  uint32_t h = static_cast<uint32_t>(part->priority);
  const int n = part->values ? PartParamCount(part->primitive) : 0;
  // The addresses of the values are hashed, not their contents, so parameters must be interned in
  // their own pools first for equal parts to meet. The sum ignores order, which ARTEqualPart
  // checks.
  for (int i = 0; i < n; ++i) h += static_cast<uint32_t>(reinterpret_cast<uintptr_t>(part->values[i]));
  return Bucket(h, buckets);
}

int ARTEqualPart(const void* stored, const void* value) {
  const ARTPart_t *a = static_cast<const ARTPart_t*>(stored), *b = static_cast<const ARTPart_t*>(value);
  if (a->primitive != b->primitive || a->priority != b->priority) return 0;
  if (!a->values || !b->values) return !a->values && !b->values;
  const int n = PartParamCount(a->primitive);
  for (int i = 0; i < n; ++i)
    if (a->values[i] != b->values[i]) return 0;
  return 1;
}

int ARTEqualStyle(const void* stored, const void* value) {
  const ARTStyle_t *a = static_cast<const ARTStyle_t*>(stored), *b = static_cast<const ARTStyle_t*>(value);
  if (a->id != b->id || a->partCount != b->partCount || a->group != b->group || a->rangeLow != b->rangeLow ||
      a->rangeHigh != b->rangeHigh)
    return 0;
  // Parts are compared by address, so they too must be interned before the style. The counts
  // already agree, so one bound serves both arrays.
  for (int i = 0; i < a->partCount; ++i)
    if (a->parts[i] != b->parts[i]) return 0;
  return 1;
}
