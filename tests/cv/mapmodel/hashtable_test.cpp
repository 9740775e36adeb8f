/*
 * Checks which bucket integer and text keys fall into, and that a lookup compares the whole key
 * and not just the bucket. Insert files a value in the bucket BucketOf names, and the cases use
 * keys that collide to tell the two steps apart.
 */
#include "cv/mapmodel/hashtable.h"

#include <gtest/gtest.h>

namespace hashtable_test {
namespace {

TEST(HashTable, NegativeIntegerKeysTakeTheNonNegativeRemainder) {
  HashTable table(32, HashIntegerKey, HashIntegersEqual);
  // Of 32 buckets, -5 takes -5 + 32 = 27; the plain C++ remainder would be -5, which is no bucket
  // index.
  EXPECT_EQ(table.BucketOf(HashKey{-5, nullptr}), 27);
  int value = 0;
  table.Insert(int64_t{-5}, &value);
  EXPECT_EQ(table.GetBucketSize(27), 1);
  EXPECT_EQ(table.Find(int64_t{-5}), &value);
  EXPECT_EQ(table.Find(int64_t{27}), nullptr);
  EXPECT_EQ(table.FindInBucket(3, HashKey{-5, nullptr}), nullptr);
}

TEST(HashTable, TextKeysDifferingAfterTheirFirstDotShareABucketAndStayApart) {
  HashTable* table = HashTable::NewTextTable(512);
  int a = 0, b = 0;
  EXPECT_EQ(table->BucketOf(HashKey{0, "road.major"}), table->BucketOf(HashKey{0, "road.minor"}));
  // "ab" hashes to 1*97 + 2*98 = 293; an empty key to 0.
  EXPECT_EQ(table->BucketOf(HashKey{0, "ab"}), 293);
  EXPECT_EQ(table->BucketOf(HashKey{0, ""}), 0);
  table->Insert("road.major", &a);
  table->Insert("road.minor", &b);
  // Hashing stops at the first dot, so "road" picks the bucket of both keys while being equal to
  // neither.
  const int bucket = table->BucketOf(HashKey{0, "road"});
  EXPECT_EQ(table->GetBucketSize(bucket), 2);
  EXPECT_EQ(table->Find("road.major"), &a);
  EXPECT_EQ(table->Find("road.minor"), &b);
  EXPECT_EQ(table->Find("road"), nullptr);
  // Remove wants key and value both.
  table->Remove("road.major", &b);
  EXPECT_EQ(table->GetCount(), 2);
  table->Remove("road.major", &a);
  EXPECT_EQ(table->GetCount(), 1);
  EXPECT_EQ(table->Find("road.major"), nullptr);
  EXPECT_EQ(table->Find("road.minor"), &b);
  table->Clear();
  EXPECT_EQ(table->GetCount(), 0);
  EXPECT_EQ(table->Find("road.minor"), nullptr);
  delete table;
}

}  // namespace
}  // namespace hashtable_test
