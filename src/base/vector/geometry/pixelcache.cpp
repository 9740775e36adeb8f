// The table's members: a start size capped and grown by primes as it fills, the hashing and comparison of tuples, and
// lookup, insertion, value swapping, multimap chains and removal.
#include "base/vector/geometry/pixelcache.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Callers size the table from the work (one bucket for every five pixels
// of an image): taken whole, a large image would ask gigabytes of chain
// heads before the first key. The table starts at most this big and
// grows as it fills.
constexpr int64_t kInitialBucketCap = int64_t{1} << 20;
// Hashing of tuples runs in unsigned 32-bit arithmetic, and the heads
// stay addressable by an int.
constexpr int64_t kMaxBuckets = int64_t{1} << 30;
// Longest tuple taken: keys are a few channel values or coordinates.
constexpr int kMaxTupleLength = 1 << 16;

}  // namespace

pixelCache::~pixelCache() {
  if (!chains_) return;
  for (int b = 0; b <= buckets_; ++b) {
    pixelCacheNode* node = chains_[b];
    while (node) {
      pixelCacheNode* next = node->next_;
      node->~pixelCacheNode();
      ::operator delete(node);
      node = next;
    }
  }
  std::free(chains_);
}

int pixelCache::Initialize(int kind, int tupleLength, int64_t requestedBuckets) {
  if (chains_) return -1;  // keys already stored were sized for the old kind
  kind_ = kind;
  tupleLength_ = tupleLength;
  if (kind < PIXELKEY_INT || kind > PIXELKEY_INT64 || kind == PIXELKEY_DOUBLE) return -1;
  if (kind == PIXELKEY_INT64) tupleLength_ = 1;
  if (tupleLength_ < 0 || tupleLength_ > kMaxTupleLength) return -1;
  keyBytes_ = kind == PIXELKEY_INT64 ? 8 : 4 * tupleLength_;
  if (requestedBuckets > kInitialBucketCap) requestedBuckets = kInitialBucketCap;
  int64_t count = NextPrime(requestedBuckets);
  chains_ = static_cast<pixelCacheNode**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(pixelCacheNode*)));
  if (!chains_) return -1;
  buckets_ = static_cast<int>(count);
  return 1;
}

pixelCacheNode* pixelCache::Bucket(int index) const {
  if (!chains_ || index < 0 || index > buckets_) return nullptr;
  return chains_[index];
}

int pixelCache::Hash(const void* key) {
  if (buckets_ <= 0) return current_ = -1;
  if (kind_ == PIXELKEY_INT64) {
    int64_t k;
    std::memcpy(&k, key, sizeof k);
    // A negative key lands by its two's-complement value, still in range.
    return current_ = static_cast<int>(static_cast<uint64_t>(k) % static_cast<uint64_t>(buckets_));
  }
  // Bytes of each element least significant first, whatever the host order.
  const uint32_t p = static_cast<uint32_t>(buckets_);
  const unsigned char* bytes = static_cast<const unsigned char*>(key);
  uint32_t h = 0;
  if (p <= (1u << 24)) {
    // h * 256 never wraps below 2^24 buckets, so the byte-wise fold equals
    // one remainder per element, in 64 bits: four times fewer divisions.
    uint64_t wide = 0;
    for (int e = 0; e < tupleLength_; ++e) {
      uint32_t element;
      std::memcpy(&element, bytes + 4 * e, sizeof element);
      const uint32_t ordered = (element & 0xffu) << 24 | (element & 0xff00u) << 8 | (element >> 8 & 0xff00u) |
                               element >> 24;  // the fold takes the least significant byte first
      wide = ((wide << 32) | ordered) % p;
    }
    return current_ = static_cast<int>(wide);
  }
  for (int e = 0; e < tupleLength_; ++e) {
    uint32_t element;
    std::memcpy(&element, bytes + 4 * e, sizeof element);
    for (int shift = 0; shift < 32; shift += 8) h = (h * 256u + ((element >> shift) & 0xffu)) % p;
  }
  return current_ = static_cast<int>(h);
}

bool pixelCache::KeysEqual(const void* a, const void* b) const {
  if (kind_ == PIXELKEY_FLOAT) {
    // A NaN element matches anything, as neither less nor greater.
    const float* x = static_cast<const float*>(a);
    const float* y = static_cast<const float*>(b);
    for (int e = 0; e < tupleLength_; ++e)
      if (x[e] < y[e] || x[e] > y[e]) return false;
    return true;
  }
  return std::memcmp(a, b, static_cast<size_t>(keyBytes_)) == 0;
}

double pixelCache::Find(const void* key) {
  if (Hash(key) < 0) return kNotFound;
  for (pixelCacheNode* node = chains_[current_]; node; node = node->next_) {
    if (!KeysEqual(node->Key(), key)) continue;
    cursor_ = node;
    switch (kind_) {
      case PIXELKEY_FLOAT:
        return node->value_.f;
      case PIXELKEY_INT64:
        return static_cast<double>(node->value_.l);
      default:
        return node->value_.i;
    }
  }
  return kNotFound;
}

void* pixelCache::FindFirst(const void* key) {
  if (Hash(key) < 0) return nullptr;
  for (pixelCacheNode* node = chains_[current_]; node; node = node->next_) {
    if (KeysEqual(node->Key(), key)) {
      cursor_ = node;
      return node->value_.p;
    }
  }
  return nullptr;
}

void* pixelCache::FindNext(const void* key) {
  if (!cursor_) return nullptr;
  for (pixelCacheNode* node = cursor_->next_; node; node = node->next_) {
    if (KeysEqual(node->Key(), key)) {
      cursor_ = node;
      return node->value_.p;
    }
  }
  return nullptr;
}

double pixelCache::Set(const void* key, const void* value) {
  if (current_ < 0 && Hash(key) < 0) return kNotFound;
  for (pixelCacheNode* node = chains_[current_]; node; node = node->next_)
    if (KeysEqual(node->Key(), key)) return StoreValue(node, value);
  pixelCacheNode* node = NewNode(key);
  double stored = StoreValue(node, value);
  Link(node);
  return stored;
}

int pixelCache::InsertNext(const void* key) {
  const int32_t next = -1;
  return static_cast<int>(Set(key, &next));
}

int pixelCache::SwapValue(const void* key, int value) {
  if (current_ < 0 && Hash(key) < 0) return 0;
  pixelCacheNode* node = chains_[current_];
  while (node && !KeysEqual(node->Key(), key)) node = node->next_;
  int old = 0;
  if (!node) {
    node = Link(NewNode(key));
  } else {
    old = kind_ == PIXELKEY_INT64 ? static_cast<int>(node->value_.l) : node->value_.i;
  }
  if (kind_ == PIXELKEY_INT64)
    node->value_.l = value;
  else
    node->value_.i = value;
  return old;
}

pixelCacheNode* pixelCache::Append(const void* key, void* pointer) {
  if (current_ < 0 && Hash(key) < 0) return nullptr;
  pixelCacheNode* node = NewNode(key);
  node->value_.p = pointer;
  return Link(node);
}

pixelCacheNode* pixelCache::Remove(const void* key) {
  if (Hash(key) < 0) return nullptr;
  pixelCacheNode** link = &chains_[current_];
  while (*link && !KeysEqual((*link)->Key(), key)) link = &(*link)->next_;
  if (pixelCacheNode* gone = *link) {
    *link = gone->next_;
    if (cursor_ == gone) cursor_ = nullptr;
    gone->~pixelCacheNode();
    ::operator delete(gone);
    --nodes_;
  }
  return chains_[current_];
}

void* pixelCache::NewKey() const { return std::calloc(1, keyBytes_ > 0 ? static_cast<size_t>(keyBytes_) : 1); }

void pixelCache::CopyKey(void* destination, const void* source) const {
  std::memcpy(destination, source, static_cast<size_t>(keyBytes_));
}

double pixelCache::StoreValue(pixelCacheNode* node, const void* value) {
  switch (kind_) {
    case PIXELKEY_INT:
      std::memcpy(&node->value_.i, value, sizeof(int32_t));
      return node->value_.i;
    case PIXELKEY_INT_ID: {
      int32_t v;
      std::memcpy(&v, value, sizeof v);
      if (v == -1) v = ++idCounter_;
      node->value_.i = v;
      return v;
    }
    case PIXELKEY_FLOAT:
      std::memcpy(&node->value_.f, value, sizeof(float));
      return node->value_.f;
    case PIXELKEY_INT64:
      std::memcpy(&node->value_.l, value, sizeof(int64_t));
      return static_cast<double>(node->value_.l);
    default:
      return 2147483648.0;
  }
}

int64_t pixelCache::NextPrime(int64_t request) {
  int64_t n = request < 1 ? 1 : request;
  if (n % 2 == 0) ++n;
  for (;; n += 2) {
    bool prime = true;
    for (int64_t d = 3; d * d <= n; d += 2) {
      if (n % d == 0) {
        prime = false;
        break;
      }
    }
    if (prime) return n;
  }
}

pixelCacheNode* pixelCache::NewNode(const void* key) {
  void* block = ::operator new(sizeof(pixelCacheNode) + static_cast<size_t>(keyBytes_));
  pixelCacheNode* node = new (block) pixelCacheNode;
  CopyKey(node->Key(), key);
  return node;
}

pixelCacheNode* pixelCache::Link(pixelCacheNode* node) {
  pixelCacheNode** link = &chains_[current_];
  while (*link) link = &(*link)->next_;
  *link = node;
  ++nodes_;
  if (nodes_ > 2 * static_cast<int64_t>(buckets_) && buckets_ < kMaxBuckets) {
    Grow();
    Hash(node->Key());  // the caller's key now hashes to a new bucket
  }
  return node;
}

void pixelCache::Grow() {
  int64_t count = NextPrime(2 * static_cast<int64_t>(buckets_) + 1);
  if (count > kMaxBuckets) count = kMaxBuckets - 1;
  auto* grown = static_cast<pixelCacheNode**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(pixelCacheNode*)));
  if (!grown) return;  // a fuller table is slower, not wrong
  pixelCacheNode** old = chains_;
  const int oldCount = buckets_;
  chains_ = grown;
  buckets_ = static_cast<int>(count);
  // Old chains walked in order and appended at the tails keep the nodes
  // of one key in the order they were stored.
  std::vector<pixelCacheNode**> tails(static_cast<size_t>(count));
  for (int64_t b = 0; b < count; ++b) tails[static_cast<size_t>(b)] = &chains_[b];
  for (int b = 0; b < oldCount; ++b) {
    pixelCacheNode* node = old[b];
    while (node) {
      pixelCacheNode* next = node->next_;
      node->next_ = nullptr;
      size_t to = static_cast<size_t>(Hash(node->Key()));
      *tails[to] = node;
      tails[to] = &node->next_;
      node = next;
    }
  }
  std::free(old);
}
