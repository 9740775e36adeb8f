// Style buckets: lookup by representation code, growth of a bucket, the
// parts of all styles in priority order, and emptying between repaints.

#include "cv/viewer/legacystylebuckets.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/gdb/core/stylepools.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"

namespace legacystylebuckets_test {

namespace {

// A style of the code whose parts have the priorities, all solid lines.
ARTStyle_t* Style(int code, std::vector<int> priorities) {
  ARTInitSystem();
  std::vector<ARTPart_t*> parts;
  for (int p : priorities) {
    parts.push_back(ARTBuildPart(p, 1010, 0, nullptr));
    EXPECT_NE(parts.back(), nullptr);
  }
  return ARTBuildStyle("s", code, 0, static_cast<int>(parts.size()), parts.data());
}

TEST(StyleBucketsTest, PartsOfAllStylesAreDrawnByPriority) {
  ARTStyleList_t* list = ARTAllocStyleList();
  // Added out of code order: the sort puts them in order for the lookup.
  ARTAddStyle(list, Style(20, {2, 4}));
  ARTAddStyle(list, Style(10, {5, 1, 3}));
  StyleBuckets_t* buckets = CreateStyleBuckets(list);
  ASSERT_EQ(buckets->entries.size(), 2u);
  SortStyleBuckets(buckets);
  EXPECT_EQ(AddShapeToStyleBucket(buckets, 10, 7), 1);
  EXPECT_EQ(AddShapeToStyleBucket(buckets, 20, 8), 1);
  // A code without a style is left to the default primitives.
  EXPECT_EQ(AddShapeToStyleBucket(buckets, 15, 9), 0);
  ExpandStyleBucketParts(buckets);
  struct Expected {
    int code, priority, shape;
  } expected[] = {{10, 1, 7}, {20, 2, 8}, {10, 3, 7}, {20, 4, 8}, {10, 5, 7}};
  ASSERT_EQ(buckets->entries.size(), 5u);
  for (size_t i = 0; i < 5; i++) {
    const StyleBucket_t& e = buckets->entries[i];
    EXPECT_EQ(e.style->id, expected[i].code) << i;
    EXPECT_EQ(e.part->priority, expected[i].priority) << i;
    ASSERT_EQ(e.count, 1) << i;
    EXPECT_EQ(e.ids[0], expected[i].shape) << i;
  }
  // Between repaints only the styles' own entries stay, empty.
  ResetStyleBuckets(buckets);
  ASSERT_EQ(buckets->entries.size(), 2u);
  for (const StyleBucket_t& e : buckets->entries) {
    EXPECT_EQ(e.partIndex, 0);
    EXPECT_EQ(e.count, 0);
  }
  DestroyStyleBuckets(buckets);
  ARTDestroyStyleList(list);
}

TEST(StyleBucketsTest, ABucketGrowsFrom120To264) {
  ARTStyleList_t* list = ARTAllocStyleList();
  ARTAddStyle(list, Style(3, {1}));
  StyleBuckets_t* buckets = CreateStyleBuckets(list);
  SortStyleBuckets(buckets);
  AddShapeToStyleBucket(buckets, 3, 0);
  EXPECT_EQ(buckets->entries[0].capacity, 120);
  for (int id = 1; id < 120; id++) AddShapeToStyleBucket(buckets, 3, id);
  EXPECT_EQ(buckets->entries[0].capacity, 120);
  AddShapeToStyleBucket(buckets, 3, 120);
  EXPECT_EQ(buckets->entries[0].capacity, 264);
  EXPECT_EQ(buckets->entries[0].count, 121);
  EXPECT_EQ(buckets->entries[0].ids[120], 120);
  DestroyStyleBuckets(buckets);
  ARTDestroyStyleList(list);
}

}  // namespace

}  // namespace legacystylebuckets_test
