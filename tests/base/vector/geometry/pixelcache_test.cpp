// The tuple-keyed hash table: lookups, sequential ids, the multimap use
// through Append, bucket sizing and growth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/vector/geometry/pixelcache.h"

namespace pixelcache_test {

TEST(PixelCacheTest, SequentialIdsAndLookups) {
  pixelCache cache;
  EXPECT_EQ(cache.BucketCount(), 0);
  ASSERT_EQ(cache.Initialize(PIXELKEY_INT_ID, 2, 101), 1);
  EXPECT_EQ(cache.BucketCount(), 101);
  const int32_t a[2] = {3, 7}, b[2] = {7, 3}, c[2] = {-1, 0}, missing[2] = {9, 9};
  EXPECT_EQ(cache.Find(a), pixelCache::kNotFound);  // empty chain
  std::vector<int> ids;
  for (const int32_t* key : {a, b, c}) {
    cache.Find(key);
    ids.push_back(cache.InsertNext(key));
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(cache.Find(b), 2.0);
  EXPECT_EQ(cache.Find(missing), pixelCache::kNotFound);
  // -1 on a key already there hands out the next id in place of its old one.
  const int32_t next = -1;
  cache.Find(a);
  EXPECT_EQ(cache.Set(a, &next), 4.0);
  EXPECT_EQ(cache.Find(a), 4.0);
  cache.Find(c);
  EXPECT_EQ(cache.SwapValue(c, 40), 3);
  EXPECT_EQ(cache.Find(c), 40.0);
  cache.Remove(b);
  EXPECT_EQ(cache.Find(b), pixelCache::kNotFound);
  EXPECT_EQ(cache.Find(a), 4.0);
}

TEST(PixelCacheTest, AppendedPointersComeBackInOrder) {
  pixelCache cache;
  ASSERT_EQ(cache.Initialize(PIXELKEY_INT64, 1, 11), 1);
  int first = 0, second = 0, other = 0;
  // 5, 16 and 27 share bucket 5 of 11.
  const int64_t key = 5, same = 16, third = 27, absent = 38;
  cache.FindFirst(&key);
  cache.Append(&key, &first);
  cache.Append(&key, &second);
  cache.FindFirst(&same);
  cache.Append(&same, &other);
  EXPECT_EQ(cache.FindFirst(&key), &first);
  // A failed lookup leaves the cursor where FindFirst put it.
  EXPECT_EQ(cache.Find(&absent), pixelCache::kNotFound);
  EXPECT_EQ(cache.FindNext(&key), &second);
  EXPECT_EQ(cache.FindNext(&key), nullptr);

  // A new key goes to the end of its chain.
  pixelCache chain;
  ASSERT_EQ(chain.Initialize(PIXELKEY_INT64, 1, 11), 1);
  for (int64_t k : {key, same, third}) {
    chain.Find(&k);
    chain.Set(&k, &k);
  }
  std::vector<int64_t> order;
  for (const pixelCacheNode* n = chain.Bucket(5); n; n = n->Next())
    order.push_back(*static_cast<const int64_t*>(n->Key()));
  EXPECT_EQ(order, (std::vector<int64_t>{5, 16, 27}));
  EXPECT_EQ(chain.Find(&third), 27.0);
  EXPECT_EQ(chain.Bucket(11), nullptr);  // the spare head past the last bucket
}

TEST(PixelCacheTest, BucketCountsHashesAndKeyRules) {
  struct Case {
    int64_t request, prime;
  };
  for (const Case& c : {Case{0, 1}, {1, 1}, {2, 3}, {3, 3}, {8, 11}, {9, 11}, {12, 13}, {24, 29}})
    EXPECT_EQ(pixelCache::NextPrime(c.request), c.prime) << c.request;

  pixelCache ints;
  ASSERT_EQ(ints.Initialize(PIXELKEY_INT, 1, 11), 1);
  const int32_t one = 1;
  EXPECT_EQ(ints.Hash(&one), 5);  // bytes 01 00 00 00 folded modulo 11
  // Longer keys, negative elements, a large table: the fold byte by byte.
  for (int64_t request : {101, 400000}) {
    pixelCache tuples;
    ASSERT_EQ(tuples.Initialize(PIXELKEY_INT, 3, request), 1);
    const uint32_t p = static_cast<uint32_t>(tuples.BucketCount());
    for (int32_t seed = -40; seed < 40; ++seed) {
      const int32_t key[3] = {seed * 7919, -seed, seed * seed * 65537};
      uint32_t h = 0;
      for (int32_t element : key)
        for (int shift = 0; shift < 32; shift += 8)
          h = (h * 256u + (static_cast<uint32_t>(element) >> shift & 0xffu)) % p;
      ASSERT_EQ(tuples.Hash(key), static_cast<int>(h)) << seed << " of " << p;
    }
  }

  pixelCache floats;
  ASSERT_EQ(floats.Initialize(PIXELKEY_FLOAT, 2, 7), 1);
  const float p[2] = {1.5f, 2.0f}, q[2] = {1.5f, NAN}, r[2] = {1.5f, 2.5f};
  EXPECT_TRUE(floats.KeysEqual(p, q));
  EXPECT_FALSE(floats.KeysEqual(p, r));
  const float value = 0.25f;
  floats.Find(p);
  EXPECT_EQ(floats.Set(p, &value), 0.25);
  EXPECT_EQ(floats.Find(p), 0.25);

  for (int kind : {3, 5, -1}) {
    pixelCache refused;
    EXPECT_EQ(refused.Initialize(kind, 2, 10), -1) << kind;
    EXPECT_EQ(refused.BucketCount(), 0);
  }
  pixelCache twice;
  ASSERT_EQ(twice.Initialize(PIXELKEY_INT, 1, 3), 1);
  EXPECT_EQ(twice.Initialize(PIXELKEY_INT64, 1, 3), -1);
}

TEST(PixelCacheTest, GrowsAsItFillsAndKeepsEveryEntry) {
  // One bucket for every five pixels of a 100,000 x 100,000 image would be
  // 16 GB of chain heads before the first key.
  pixelCache huge;
  ASSERT_EQ(huge.Initialize(PIXELKEY_INT_ID, 3, int64_t{100000} * 100000 / 5), 1);
  EXPECT_LT(huge.BucketCount(), 2000000);

  pixelCache cache;
  ASSERT_EQ(cache.Initialize(PIXELKEY_INT_ID, 2, 3), 1);
  int64_t extra[3] = {0, 0, 0};
  pixelCache multi;
  ASSERT_EQ(multi.Initialize(PIXELKEY_INT64, 1, 1), 1);
  const int64_t shared = 7;
  for (int32_t i = 0; i < 3000; ++i) {
    const int32_t key[2] = {i, -i};
    cache.Find(key);
    ASSERT_EQ(cache.InsertNext(key), i + 1);
    const int64_t k = 1000 + i;
    multi.FindFirst(&k);
    multi.Append(&k, nullptr);
    if (i % 1000 == 0) {
      multi.FindFirst(&shared);
      multi.Append(&shared, &extra[i / 1000]);
    }
  }
  EXPECT_GT(cache.BucketCount(), 1000);
  for (int32_t i = 0; i < 3000; ++i) {
    const int32_t key[2] = {i, -i};
    ASSERT_EQ(cache.Find(key), i + 1.0) << i;
  }
  // Growing relinks the nodes of one key in the order they were stored.
  EXPECT_EQ(multi.FindFirst(&shared), &extra[0]);
  EXPECT_EQ(multi.FindNext(&shared), &extra[1]);
  EXPECT_EQ(multi.FindNext(&shared), &extra[2]);
  EXPECT_EQ(multi.FindNext(&shared), nullptr);
}

}  // namespace pixelcache_test
