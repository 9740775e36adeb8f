/*
 * Tests the CCH cache, a hash table with several key kinds whose pairs lie in per-bucket arrays.
 * The tests go through the public calls and also read the struct directly, to pin down bucket
 * counts and which bucket a key falls in. Ownership runs through them: without CCH_KEEP_VALUES the
 * values are heap strings that the cache may free, with it they can be locals or statics. Bounded
 * caches and flushing are watched through a release function that records what it is given.
 */
#include "base/low/cchcache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/low/random.h"

namespace cchcache_test {

namespace {

char* Text(const char* s) { return strdup(s); }

const void* IntKey(intptr_t n) { return reinterpret_cast<const void*>(n); }

// The bucket that holds the key, or -1.
int BucketHolding(const CCHCache* c, const void* key) {
  // Searches the buckets one by one with the cache's own compare function instead of computing the
  // hash, so the result shows where the pair really lies.
  for (int b = 0; b < c->bucketCount; ++b)
    for (int i = 0; i < c->bucketCounts[b]; ++i)
      if (c->compare(c->buckets[b][i].key, key) == 0) return b;
  return -1;
}

TEST(CCHCacheTest, BucketCountsAreTheNextOddPrime) {
  struct Case {
    int size, buckets;
  } cases[] = {{1, 1}, {2, 3}, {3, 3}, {9, 11}, {10, 11}, {21, 23}, {25, 29}, {521, 521}, {1001, 1009}};
  // The size is rounded up to an odd prime, and 1 is accepted as it is. Size 2 gives 3 because 2
  // is even, 9 and 10 give 11, and 1001 goes past 1003, 1005 and 1007, which are composite, to
  // 1009. The requested size is kept beside the bucket count.
  for (const Case& c : cases) {
    CCHCache* cache = CCHCreateCache(c.size, 0, nullptr, nullptr);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->bucketCount, c.buckets) << c.size;
    EXPECT_EQ(cache->size, c.size);
    CCHDeleteCache(cache);
  }
  EXPECT_EQ(CCHCreateCache(0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(CCHCreateCache(-5, 0, nullptr, nullptr), nullptr);
}

// The hashes decide the order in which callers enumerate pairs, so each
// kind's bucket is checked for a few keys (11 buckets).
TEST(CCHCacheTest, EachKeyKindHashesAsSpecifiedAndFindsByValue) {
  int32_t ip1[2] = {3, 5}, ip2[2] = {-3, 5}, ip3[2] = {3000000, 2000000};
  double d1 = 1.0, d2 = -3.7, dp[2] = {1.0, -3.7};
  struct Case {
    int flags;
    const void* key;
    int bucket;
  } cases[] = {
      {CCH_KEY_TEXT, "ab", 8},
      {CCH_KEY_TEXT, "\xe9", 3},         // bytes count as signed
      {CCH_KEY_TEXT, "abcdefghXYZ", 1},  // only the first 8 count
      {CCH_KEY_INT_PAIR, ip1, 4},
      {CCH_KEY_INT_PAIR, ip2, 0},
      {CCH_KEY_INT_PAIR, ip3, 8},  // the product wraps at 32 bits
      {CCH_KEY_DOUBLE, &d1, 8},
      {CCH_KEY_DOUBLE, &d2, 4},
      {CCH_KEY_DOUBLE_PAIR, dp, 9},
      {CCH_KEY_FLOAT, CCHFloatKey(1.0f), 4},
      {CCH_KEY_INT, IntKey(-1), 3},
      {1, IntKey(25), 3},
      {CCH_KEY_TEXT | CCH_KEEP_VALUES, "ab", 8},  // option bits do not change the kind
  };
  for (const Case& c : cases) {
    // The value is a local int, so CCH_KEEP_VALUES is needed here: without it, deleting the cache
    // would free stack memory.
    CCHCache* cache = CCHCreateCache(10, c.flags | CCH_KEEP_VALUES, nullptr, nullptr);
    int value = 7;
    EXPECT_EQ(CCHUpdate(cache, c.key, &value), nullptr);
    EXPECT_EQ(BucketHolding(cache, c.key), c.bucket) << std::hex << c.flags;
    EXPECT_EQ(CCHFind(cache, c.key), &value);
    CCHDeleteCache(cache);
  }
}

TEST(CCHCacheTest, CopiedKeysAreTheCachesOwn) {
  CCHCache* texts = CCHCreateCache(10, CCH_KEY_TEXT | CCH_KEEP_VALUES, nullptr, nullptr);
  char key[] = "Name";
  int v1 = 1, v2 = 2;
  CCHUpdate(texts, key, &v1);
  // Changes the caller's buffer after the insertion. The cache must still know the key as "Name",
  // so the next update with "name" adds a second entry.
  key[0] = 'n';
  EXPECT_EQ(CCHFind(texts, "Name"), &v1);
  EXPECT_EQ(CCHFind(texts, "name"), nullptr);  // compared with case
  CCHUpdate(texts, key, &v2);
  EXPECT_EQ(CCHGetNumEntries(texts), 2);
  CCHDeleteCache(texts);

  CCHCache* pairs = CCHCreateCache(10, CCH_KEY_DOUBLE_PAIR | CCH_KEEP_VALUES, nullptr, nullptr);
  double p[2] = {1.5, 2.5}, swapped[2] = {2.5, 1.5}, same[2] = {1.5, 2.5};
  CCHUpdate(pairs, p, &v1);
  // The stored pair keeps 1.5, so an equal array at another address finds it, while the changed
  // original does not. The swapped pair shows that the order of the two numbers counts.
  p[0] = 9;
  EXPECT_EQ(CCHFind(pairs, same), &v1);
  EXPECT_EQ(CCHFind(pairs, swapped), nullptr);
  EXPECT_EQ(CCHFind(pairs, p), nullptr);
  CCHDeleteCache(pairs);

  // Slot keys: the whole pointer counts, not only its low 32 bits.
  CCHCache* slots = CCHCreateCache(10, CCH_KEY_INT | CCH_KEEP_VALUES, nullptr, nullptr);
  // The two keys differ only in bit 40. Cut to 32 bits both would be 0x1234, and the second update
  // would replace the first value.
  intptr_t low = 0x1234, high = (static_cast<intptr_t>(1) << 40) | 0x1234;
  CCHUpdate(slots, IntKey(low), &v1);
  CCHUpdate(slots, IntKey(high), &v2);
  EXPECT_EQ(CCHFind(slots, IntKey(low)), &v1);
  EXPECT_EQ(CCHFind(slots, IntKey(high)), &v2);
  CCHDeleteCache(slots);
}

TEST(CCHCacheTest, UpdateDeleteAndEnumerate) {
  CCHCache* cache = CCHCreateCache(5, CCH_KEY_INT, nullptr, nullptr);
  // Null is the answer for a new key. The values are heap copies because this cache owns them and
  // frees those left at the end.
  for (int k = 0; k < 12; ++k) EXPECT_EQ(CCHUpdate(cache, IntKey(k), Text("v")), nullptr);
  char* fresh = Text("new");
  // Replacing a value returns the old one, and the caller then has to free it. The number of
  // entries stays at 12.
  char* old = static_cast<char*>(CCHUpdate(cache, IntKey(3), fresh));
  ASSERT_NE(old, nullptr);
  EXPECT_STREQ(old, "v");
  std::free(old);
  EXPECT_EQ(CCHGetNumEntries(cache), 12);
  EXPECT_EQ(CCHFind(cache, IntKey(3)), fresh);
  CCHPair* pair = CCHFindEntry(cache, IntKey(3));
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->value, fresh);

  // Deleting moves the bucket's last pair into the gap: the rest stay.
  char* gone = static_cast<char*>(CCHDelete(cache, IntKey(3)));
  // Deletion also hands the value back to the caller, as a second deletion of the same key finds
  // nothing and returns null.
  EXPECT_EQ(gone, fresh);
  std::free(gone);
  EXPECT_EQ(CCHDelete(cache, IntKey(3)), nullptr);
  EXPECT_EQ(CCHGetNumEntries(cache), 11);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(CCHFind(cache, IntKey(k)) != nullptr, k != 3) << k;

  // Both arrays are allocated for the caller and end with a null pointer. They run in the same
  // order, so index n means the same pair in each. Freeing them leaves the pairs themselves in the
  // cache.
  void** all = CCHGetAll(cache);
  CCHPair** entries = CCHGetAllEntries(cache);
  int n = 0;
  int lastBucket = -1;
  std::set<intptr_t> keys;
  for (; all[n]; ++n) {
    ASSERT_NE(entries[n], nullptr);
    EXPECT_EQ(entries[n]->value, all[n]);
    int bucket = BucketHolding(cache, entries[n]->key);
    // The bucket number may repeat but not fall, as the enumeration finishes one bucket before it
    // goes to the next.
    EXPECT_GE(bucket, lastBucket);  // bucket by bucket
    lastBucket = bucket;
    keys.insert(reinterpret_cast<intptr_t>(entries[n]->key));
  }
  EXPECT_EQ(n, 11);
  EXPECT_EQ(entries[n], nullptr);
  EXPECT_EQ(keys.size(), 11u);
  std::free(all);
  std::free(entries);
  CCHDeleteCache(cache);  // frees the remaining values
}

TEST(CCHCacheTest, UnboundedCacheRebuildsPastFivePerBucket) {
  CCHCache* cache = CCHCreateCache(1, CCH_KEY_INT | CCH_KEEP_VALUES, nullptr, nullptr);
  static int values[40];
  // Five entries still fit the single bucket. The sixth triggers the rebuild: twice six is 12, and
  // the next odd prime is 13.
  for (int k = 0; k < 5; ++k) CCHUpdate(cache, IntKey(k), &values[k]);
  EXPECT_EQ(cache->bucketCount, 1);
  CCHUpdate(cache, IntKey(5), &values[5]);
  EXPECT_EQ(cache->bucketCount, 13);  // rebuilt for twice the six entries
  EXPECT_EQ(cache->size, 12);
  EXPECT_EQ(CCHGetNumEntries(cache), 6);
  for (int k = 6; k < 40; ++k) CCHUpdate(cache, IntKey(k), &values[k]);
  // Finds the first six keys as well, which shows that the rebuild carried the older pairs over to
  // their new buckets.
  for (int k = 0; k < 40; ++k) EXPECT_EQ(CCHFind(cache, IntKey(k)), &values[k]) << k;
  CCHDeleteCache(cache);

  // A bounded cache never rebuilds.
  CCHCache* bounded = CCHCreateCache(1, CCH_KEY_INT | CCH_BOUNDED | CCH_KEEP_VALUES, nullptr, nullptr);
  // The limit is one entry, so each new key displaces the one before it and the last key, 9,
  // remains.
  for (int k = 0; k < 10; ++k) CCHUpdate(bounded, IntKey(k), &values[k]);
  EXPECT_EQ(bounded->bucketCount, 1);
  EXPECT_EQ(CCHGetNumEntries(bounded), 1);
  EXPECT_EQ(CCHFind(bounded, IntKey(9)), &values[9]);
  CCHDeleteCache(bounded);
}

// What the release function saw, passed to it as user data. With remove set to false the function
// leaves the pair in the cache. The object has to outlive the cache that points to it.
struct Released {
  std::vector<std::string> keys;
  bool remove = true;
};

void Release(CCHCache* cache, CCHPair* pair, void* userData) {
  Released* r = static_cast<Released*>(userData);
  // The key is copied before the deletion, since the pair is no longer the cache's afterwards.
  // CCHDelete returns the value, which has to be freed here.
  r->keys.push_back(static_cast<const char*>(pair->key));
  if (r->remove) std::free(CCHDelete(cache, pair->key));
}

TEST(CCHCacheTest, BoundedCacheEvictsARandomPair) {
  IMPInitRandom(12345);
  std::set<std::string> evicted;
  // One round can evict only one key, so several are needed to see both go. The fixed seed above
  // makes the picks repeatable.
  for (int round = 0; round < 20; ++round) {
    Released r;
    CCHCache* cache = CCHCreateCache(2, CCH_KEY_TEXT | CCH_BOUNDED, Release, &r);
    // "a" and "b" lie in buckets 1 and 2 of 3.
    CCHUpdate(cache, "a", Text("1"));
    CCHUpdate(cache, "b", Text("2"));
    EXPECT_TRUE(r.keys.empty());
    CCHUpdate(cache, "c", Text("3"));
    // Stops the test unless exactly one pair was released, because the lines below read keys[0].
    ASSERT_EQ(r.keys.size(), 1u);
    EXPECT_EQ(CCHGetNumEntries(cache), 2);
    EXPECT_STREQ(static_cast<char*>(CCHFind(cache, "c")), "3");
    EXPECT_EQ(CCHFind(cache, r.keys[0].c_str()), nullptr);
    evicted.insert(r.keys[0]);
    CCHDeleteCache(cache);
  }
  EXPECT_EQ(evicted, (std::set<std::string>{"a", "b"}));

  // With option 8 the evicted value stays the caller's.
  // The given release function is not used then.
  static char kept[3][2] = {"a", "b", "c"};
  Released unused;
  CCHCache* holding = CCHCreateCache(2, CCH_KEY_TEXT | CCH_BOUNDED | CCH_KEEP_VALUES, Release, &unused);
  CCHUpdate(holding, "a", kept[0]);
  CCHUpdate(holding, "b", kept[1]);
  CCHUpdate(holding, "c", kept[2]);
  EXPECT_EQ(CCHGetNumEntries(holding), 2);
  EXPECT_TRUE(unused.keys.empty());
  CCHDeleteCache(holding);

  // A release function that frees no place: the new pair is refused.
  Released stubborn;
  stubborn.remove = false;
  CCHCache* full = CCHCreateCache(1, CCH_KEY_TEXT | CCH_BOUNDED, Release, &stubborn);
  CCHUpdate(full, "first", Text("1"));
  char* refused = Text("2");
  // Null is also the answer for an ordinary insertion, so the return value does not reveal the
  // refusal. The refused value still belongs to the caller, who frees it below.
  EXPECT_EQ(CCHUpdate(full, "second", refused), nullptr);
  EXPECT_EQ(stubborn.keys, std::vector<std::string>{"first"});
  EXPECT_EQ(CCHFind(full, "second"), nullptr);
  EXPECT_EQ(CCHGetNumEntries(full), 1);
  std::free(refused);
  CCHDeleteCache(full);
}

TEST(CCHCacheTest, FlushHandsEveryPairToTheReleaseFunction) {
  Released r;
  CCHCache* cache = CCHCreateCache(3, CCH_KEY_TEXT, Release, &r);
  const char* names[] = {"a", "b", "c", "d", "e", "f", "g"};
  // Seven pairs in a cache of size 3 without CCH_BOUNDED: nothing is evicted, so the seven
  // recorded keys come from the flush.
  for (const char* n : names) CCHUpdate(cache, n, Text(n));
  CCHFlushCache(cache);
  EXPECT_EQ(r.keys.size(), 7u);
  EXPECT_EQ(CCHGetNumEntries(cache), 0);
  // A flushed cache stays usable and counts from zero again.
  CCHUpdate(cache, "again", Text("x"));
  EXPECT_EQ(CCHGetNumEntries(cache), 1);
  CCHDeleteCache(cache);

  // Without a release function the values are freed (the sanitizer would
  // report them otherwise); a function that keeps its pair ends the flush.
  CCHCache* plain = CCHCreateCache(3, CCH_KEY_INT, nullptr, nullptr);
  for (int k = 0; k < 7; ++k) CCHUpdate(plain, IntKey(k), Text("v"));
  CCHFlushCache(plain);
  EXPECT_EQ(CCHGetNumEntries(plain), 0);
  CCHDeleteCache(plain);

  Released stubborn;
  stubborn.remove = false;
  CCHCache* kept = CCHCreateCache(3, CCH_KEY_TEXT, Release, &stubborn);
  CCHUpdate(kept, "a", Text("a"));
  CCHFlushCache(kept);
  // The flush has to return although its pair is still there. Repeating until the cache is empty
  // would not end with such a function.
  EXPECT_EQ(CCHGetNumEntries(kept), 1);
  CCHDeleteCache(kept);
}

TEST(CCHCacheTest, NullCacheAndNullKeys) {
  int v = 0;
  // With a null cache, lookups and updates answer null, the count is 0, and flush and delete
  // simply return.
  EXPECT_EQ(CCHUpdate(nullptr, IntKey(1), &v), nullptr);
  EXPECT_EQ(CCHFind(nullptr, IntKey(1)), nullptr);
  EXPECT_EQ(CCHFindEntry(nullptr, IntKey(1)), nullptr);
  EXPECT_EQ(CCHDelete(nullptr, IntKey(1)), nullptr);
  EXPECT_EQ(CCHGetNumEntries(nullptr), 0);
  EXPECT_EQ(CCHGetAll(nullptr), nullptr);
  EXPECT_EQ(CCHGetAllEntries(nullptr), nullptr);
  EXPECT_EQ(UPESelect(nullptr), nullptr);
  CCHFlushCache(nullptr);
  CCHDeleteCache(nullptr);

  CCHCache* texts = CCHCreateCache(4, CCH_KEY_TEXT | CCH_KEEP_VALUES, nullptr, nullptr);
  // A null text key stores nothing and the count stays 0. Integer keys are held in the pointer
  // itself, so there a null pointer is the ordinary key 0.
  EXPECT_EQ(CCHUpdate(texts, nullptr, &v), nullptr);
  EXPECT_EQ(CCHFind(texts, nullptr), nullptr);
  EXPECT_EQ(CCHGetNumEntries(texts), 0);
  CCHDeleteCache(texts);
  // Slot keys may be 0.
  CCHCache* ints = CCHCreateCache(4, CCH_KEY_INT | CCH_KEEP_VALUES, nullptr, nullptr);
  CCHUpdate(ints, IntKey(0), &v);
  EXPECT_EQ(CCHFind(ints, IntKey(0)), &v);
  CCHDeleteCache(ints);
}

}  // namespace

}  // namespace cchcache_test
