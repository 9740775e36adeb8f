// The hash table's workings: integer and text key functions, doubly linked buckets, iterators during which removed
// entries are only marked and purged afterwards, and insertion, look-up, removal and clearing.
#include "cv/mapmodel/hashtable.h"

#include <cstdlib>
#include <cstring>

#include "base/low/heap.h"

// Entries are doubly linked so that removing one from the middle of a long
// bucket does not walk it again.
struct HashTable::Entry {
  // Null for the first entry of a bucket, which is how Unlink knows to move the bucket's head
  // instead.
  Entry* prev;
  Entry* next;
  HashKey key;
  void* value;
  // Set while a walk is under way; the entry stays linked so that an iterator standing on it can
  // still go on, but look-ups pass over it.
  int removed;
};

struct HashTable::Bucket {
  Entry* head;
  // Counts live entries only: marked ones are still in the list but already subtracted.
  int size;
};

// The 64-bit number is cut to an int, so 5 and 4294967301 share a hash. They only share a bucket,
// since equality compares the full numbers.
int HashIntegerKey(const HashKey& key) { return static_cast<int>(key.number); }

int HashIntegersEqual(const HashKey& a, const HashKey& b) { return a.number == b.number; }

int HashTextKey(const HashKey& key) {
  int sum = 0;
  if (!key.text) return 0;
  // "ab.c" gives 1 * 97 + 2 * 98 = 293, and so does "ab.d"; HashTextsEqual tells them apart by the
  // whole text. The signed cast makes bytes above 127 count as negative on every platform.
  for (int i = 0; key.text[i] && key.text[i] != '.'; ++i) sum += (i + 1) * static_cast<signed char>(key.text[i]);
  return sum;
}

int HashTextsEqual(const HashKey& a, const HashKey& b) {
  // Null equals only null, and strcmp is never handed a null pointer.
  if (!a.text || !b.text) return a.text == b.text;
  return std::strcmp(a.text, b.text) == 0;
}

HashTable::HashTable(int buckets_, HashFunc hash_, HashEqualFunc equal_)
    : bucketCount(buckets_ > 0 ? buckets_ : 1), hash(hash_), equal(equal_) {
  // At least one bucket slot exists, so BucketOf never divides by zero. The slots start null and
  // Insert makes each bucket on first use.
  buckets = static_cast<Bucket**>(std::calloc(static_cast<size_t>(bucketCount), sizeof(Bucket*)));
}

HashTable::~HashTable() {
  // Walks are cut loose first: their iterators then stop and leave the table alone, and with walks
  // empty Clear frees the entries instead of marking them.
  for (Iterator* walk = walks; walk; walk = walk->nextWalk) walk->table = nullptr;
  walks = nullptr;
  marked = 0;
  Clear();
  std::free(buckets);
  buckets = nullptr;
  bucketCount = 0;
}

HashTable* HashTable::NewIntegerTable(int buckets) { return new HashTable(buckets, HashIntegerKey, HashIntegersEqual); }

HashTable* HashTable::NewTextTable(int buckets) { return new HashTable(buckets, HashTextKey, HashTextsEqual); }

int HashTable::BucketOf(const HashKey& key) const {
  const int r = hash(key) % bucketCount;
  // The remainder takes the sign of the hash: -7 with 5 buckets gives -2, which becomes bucket 3.
  return r < 0 ? r + bucketCount : r;
}

void** HashTable::FindInBucket(int index, const HashKey& key) const {
  if (index < 0 || index >= bucketCount || !buckets[index]) return nullptr;
  // Gives the address of the value, not the value, so it holds only until that entry is freed.
  for (Entry* e = buckets[index]->head; e; e = e->next)
    if (!e->removed && equal(e->key, key)) return &e->value;
  return nullptr;
}

void* HashTable::FindByKey(int index, const char* key) const {
  void** slot = FindInBucket(index, HashKey{0, key});
  return slot ? *slot : nullptr;
}

void HashTable::Unlink(Bucket* bucket, Entry* e) {
  if (e->prev)
    e->prev->next = e->next;
  else
    bucket->head = e->next;
  if (e->next) e->next->prev = e->prev;
  // DestroyEntry frees the key text, and in a table that is not text keyed that pointer belongs to
  // the caller. Size and count are not touched here, because removal has already lowered them.
  if (!IsTextKeyed()) e->key.text = nullptr;
  DestroyEntry(e);
}

void HashTable::PurgeMarked() {
  // Stops as soon as the last marked entry is gone, without visiting the remaining buckets.
  for (int i = 0; marked && i < bucketCount; ++i) {
    Bucket* bucket = buckets[i];
    for (Entry* e = bucket ? bucket->head : nullptr; e;) {
      Entry* next = e->next;
      if (e->removed) {
        Unlink(bucket, e);
        --marked;
      }
      e = next;
    }
  }
  marked = 0;
}

HashTable::Iterator::Iterator(HashTable* t) : table(t) {
  if (!table) return;
  // Joining the table's list of walks is what makes Remove and Clear mark entries instead of
  // freeing them.
  nextWalk = table->walks;
  table->walks = this;
}

HashTable::Iterator::~Iterator() {
  if (!table) return;
  // Searches the list for its own link, so walks may end in any order; the one that leaves the
  // list empty does the purge.
  for (Iterator** link = &table->walks; *link; link = &(*link)->nextWalk)
    if (*link == this) {
      *link = nextWalk;
      break;
    }
  if (!table->walks && table->marked) table->PurgeMarked();
}

void* HashTable::Iterator::Next(HashKey* key) {
  if (!table) return nullptr;
  for (;;) {
    // The first call starts with no entry and bucket -1, so the loop below moves on to bucket 0.
    entry = entry ? entry->next : nullptr;
    while (!entry) {
      if (++bucket >= table->bucketCount) {
        // Holds the position at the end, so further calls keep answering null.
        bucket = table->bucketCount;
        return nullptr;
      }
      Bucket* b = table->buckets[bucket];
      entry = b ? b->head : nullptr;
    }
    if (entry->removed) continue;
    if (key) *key = entry->key;
    // A stored null value looks the same as the end of the walk to the caller.
    return entry->value;
  }
}

// Equal keys are not looked for: the new entry goes to the front and hides older ones from Find
// until it is removed. During a walk it is met only if its bucket has not been reached yet.
void HashTable::Insert(const HashKey& key, void* value) {
  const int index = BucketOf(key);
  Bucket*& bucket = buckets[index];
  if (!bucket) bucket = static_cast<Bucket*>(std::calloc(1, sizeof(Bucket)));
  Entry* e = static_cast<Entry*>(std::calloc(1, sizeof(Entry)));
  e->key.number = key.number;
  e->key.text = key.text && IsTextKeyed() ? _HString(key.text) : key.text;
  e->value = value;
  e->next = bucket->head;
  if (bucket->head) bucket->head->prev = e;
  bucket->head = e;
  ++bucket->size;
  ++count;
}

void* HashTable::Find(const HashKey& key) const {
  void** slot = FindInBucket(BucketOf(key), key);
  return slot ? *slot : nullptr;
}

void HashTable::DestroyEntry(Entry* entry) {
  // Only text keys were copied; an integer table's text pointer is the
  // caller's.
  std::free(const_cast<char*>(entry->key.text));
  std::free(entry);
}

void HashTable::Remove(const HashKey& key, void* value) {
  Bucket* bucket = buckets[BucketOf(key)];
  if (!bucket) return;
  for (Entry* e = bucket->head; e;) {
    Entry* next = e->next;
    if (!e->removed && equal(e->key, key) && e->value == value) {
      // The counts drop at once, even when the entry itself is only marked.
      --bucket->size;
      --count;
      if (walks) {
        // A walk may stand on this entry: it goes once the walks are over.
        e->removed = 1;
        ++marked;
      } else {
        Unlink(bucket, e);
      }
    }
    e = next;
  }
}

void HashTable::Clear() {
  if (walks) {
    for (int i = 0; i < bucketCount; ++i) {
      Bucket* bucket = buckets[i];
      for (Entry* e = bucket ? bucket->head : nullptr; e; e = e->next)
        if (!e->removed) e->removed = 1, ++marked;
      if (bucket) bucket->size = 0;
    }
    count = 0;
    return;
  }
  for (int i = 0; i < bucketCount; ++i) {
    Bucket* bucket = buckets[i];
    if (!bucket) continue;
    for (Entry* e = bucket->head; e;) {
      Entry* next = e->next;
      if (!IsTextKeyed()) e->key.text = nullptr;
      DestroyEntry(e);
      e = next;
    }
    std::free(bucket);
    buckets[i] = nullptr;
  }
  count = 0;
}

int HashTable::GetBucketSize(int index) const {
  return index >= 0 && index < bucketCount && buckets[index] ? buckets[index]->size : 0;
}
