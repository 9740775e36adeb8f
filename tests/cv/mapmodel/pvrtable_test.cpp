#include "cv/mapmodel/pvrtable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "cv/mapmodel/hashtable.h"
#include "cv/mapmodel/renderstylemgr.h"
#include "cv/mapmodel/stylekeyindex.h"
#include "testsupport.h"

namespace pvrtable_test {

namespace {

// An entry without style: no part reference, priority -1.
LayerPVREntry* Bare(int shapeId, double x0, double y0, double x1, double y1) {
  const GDBVertex low{x0, y0, 0}, high{x1, y1, 0};
  return new LayerPVREntry(nullptr, nullptr, nullptr, nullptr, nullptr, shapeId, &low, &high, nullptr);
}

// (low x, shape id) of every entry of a walk.
std::vector<std::pair<int, int>> Walk(LayerPVRTable& table) {
  std::vector<std::pair<int, int>> seen;
  for (LayerPVREntry* e = table.First(); e; e = table.Next()) seen.emplace_back(static_cast<int>(e->lowX), e->shapeId);
  return seen;
}

TEST(LayerPVRTable, QueriesCollectTouchingEntriesAndWalkByPriorityThenShape) {
  // The node's owning table; the entries' low x records their priority.
  LayerPVRTable node;
  const GDBVertex far{500, 500, 0};
  // Their low y records the filing order.
  const std::vector<std::pair<int, int>> filed{{3, 9}, {1, 7}, {3, 2}, {1, 7}, {2, 4}};
  for (const auto& p : filed) {
    const GDBVertex low{static_cast<double>(p.first), static_cast<double>(&p - filed.data()), 0};
    ASSERT_NE(node.AddNew(nullptr, nullptr, nullptr, p.first, nullptr, nullptr, p.second, &low, &low, nullptr),
              nullptr);
  }
  node.AddNew(nullptr, nullptr, nullptr, 2, nullptr, nullptr, 1, &far, &far, nullptr);
  EXPECT_EQ(node.GetCount(), 6);
  node.GetPriority(0, 0);  // an empty first list the walk must pass
  EXPECT_EQ(Walk(node), (std::vector<std::pair<int, int>>{{1, 7}, {1, 7}, {500, 1}, {2, 4}, {3, 2}, {3, 9}}));
  // Two entries of one shape come in the order they were filed.
  const auto filingOrderOf7 = [](LayerPVRTable& table) {
    std::vector<int> order;
    for (LayerPVREntry* e = table.First(); e; e = table.Next())
      if (e->shapeId == 7) order.push_back(static_cast<int>(e->lowY));
    return order;
  };
  EXPECT_EQ(filingOrderOf7(node), (std::vector<int>{1, 3}));

  // The view's box touches the entries at x = 3 on its right border and
  // misses the far one.
  LayerPVRTable view;
  const GDBVertex boxLow{-10, -10, 0}, boxHigh{3, 10, 0};
  view.MergeOverlapping(&node, nullptr, &boxLow, &boxHigh);
  EXPECT_EQ(Walk(view), (std::vector<std::pair<int, int>>{{1, 7}, {1, 7}, {2, 4}, {3, 2}, {3, 9}}));
  EXPECT_EQ(filingOrderOf7(view), (std::vector<int>{1, 3}));
  ASSERT_NE(view.FindPriority(3), nullptr);
  EXPECT_EQ(view.FindPriority(3)->IsReferencing(), 1);
  // Asked for an owning list, the table answers the referencing one it has.
  EXPECT_EQ(view.GetPriority(3, 0), view.FindPriority(3));
  EXPECT_EQ(view.GetPriority(3, 0)->IsReferencing(), 1);

  // An entry without part has priority -1; the table has a list of -1 that
  // does not hold it, so no other list is asked.
  LayerPVREntry* first = node.First();
  view.GetPriority(-1, 1);
  EXPECT_EQ(view.Remove(first), 0);
  EXPECT_EQ(Walk(view).size(), 5u);
  // Without a list of its priority every list is asked; the referencing
  // list lets go without destroying, the owning one destroys (ASan).
  LayerPVRTable other;
  other.AddExisting(1, first, nullptr);
  EXPECT_EQ(other.Remove(first), 1);
  EXPECT_EQ(node.Remove(first), 1);
  EXPECT_EQ(node.GetCount(), 5);
  LayerPVRPriority owning(0, 0);
  LayerPVREntry* bare = Bare(5, 0, 0, 1, 1);
  owning.Add(bare, nullptr);  // the owning list files a copy
  EXPECT_NE(owning.First(), bare);
  delete bare;
}

TEST(LayerPVREntry, SharedReferencesStayTheManagersAndOwnedOnesAreCopied) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    ARTPart_t* part = ARTBuildPart(4, 1010, 0, nullptr);
    ARTStyle_t* style = ARTBuildStyle("s", 1, 0, 1, &part);
    const GDBVertex low{0, 0, 0};
    LayerPVREntry owned(nullptr, nullptr, "7", style, part, 3, &low, &low, nullptr);
    ASSERT_NE(owned.partRef, nullptr);
    EXPECT_EQ(owned.GetPartPriority(), 4);
    LayerPVREntry copy(owned);
    EXPECT_NE(copy.partRef, owned.partRef);
    EXPECT_STREQ(copy.partRef->GetKey(), "7");
    // A shared entry of a layer without style tables gets no reference.
    const uint8_t shared = 1;
    LayerPVREntry borrowed(nullptr, nullptr, "7", style, part, 3, &low, &low, &shared);
    EXPECT_EQ(borrowed.partRef, nullptr);
    StylePartRef* managers = new StylePartRef("7", nullptr, style, part);
    borrowed.partRef = managers;
    {
      LayerPVREntry taken(borrowed);
      EXPECT_EQ(taken.partRef, managers);
    }
    EXPECT_EQ(managers->GetPartPriority(), 4) << "still alive after the copy went";
    delete managers;
    borrowed.partRef = nullptr;
    ARTDestroyStyle(style);
  });
}

TEST(StyleKeyIndex, KeysShareBucketsRangesWalkKeysAndEmptiedSetsGo) {
  IN_FRESH_PROCESS([] {
    ARTInitSystem();
    // Bucket 49 of 509 holds both 1998 and 1.
    EXPECT_EQ(StyleKeyHash(HashKey{0, "1998"}) % 509, 49);
    EXPECT_EQ(StyleKeyHash(HashKey{0, "1"}) % 509, 49);
    struct Same {
      const char* a;
      const char* b;
      int equal;
    };
    for (const Same& c : {Same{"12", "12.0", 1}, Same{"12", "12.75", 1}, Same{"12", "123", 0}, Same{"1998", "1", 0}})
      EXPECT_EQ(StyleKeyEqual(HashKey{0, c.a}, HashKey{0, c.b}), c.equal) << c.a << " " << c.b;

    ARTPart_t* part = ARTBuildPart(1, 1010, 0, nullptr);
    ARTStyle_t* style = ARTBuildStyle("s", 1, 0, 1, &part);
    LayerPVRTable node;
    StyleKeyIndex index;
    const GDBVertex at{0, 0, 0};
    auto put = [&](const char* key, int shapeId) {
      LayerPVREntry* e = node.AddNew(nullptr, nullptr, key, 1, style, part, shapeId, &at, &at, nullptr);
      index.Add(8, key, e);
      return e;
    };
    for (const char* key : {"1998", "1", "12", "12.0", "12.75", "123", "256", "257", "300", "301", "abc"}) put(key, 1);
    put("7", 2);
    EXPECT_EQ(index.GetSetCount(), 10) << "12, 12.0 and 12.75 are one key";
    EXPECT_EQ(index.Count(8, "12"), 3);
    EXPECT_EQ(index.Count(8, "1"), 1);
    EXPECT_EQ(index.Count(8, "abc"), 1);
    EXPECT_EQ(index.Count(0, "abc"), 0);
    EXPECT_EQ(index.Count(5, "abc"), 1) << "other types share the type-8 slot";

    struct RangeCase {
      const char* key;
      int counted;  // entries whose key value lies in the range
      int met;      // entries of shape 1 in the sets the walk meets
    };
    for (const RangeCase& c : {
             RangeCase{"0 - 300", 9, 11},                            // wide: every set, values tested
             RangeCase{"0 - 256", 7, 6},                             // the 257 keys 0 to 256
             RangeCase{"<5", 1, 11},                                 // open ends visit every set
             RangeCase{">5", 10, 11}, RangeCase{"300 - 300", 1, 1},  // one key
         }) {
      EXPECT_EQ(index.Count(8, c.key), c.counted) << c.key;
      PVREntrySet met;
      index.CollectShape(8, 1, c.key, &met);
      EXPECT_EQ(static_cast<int>(met.size()), c.met) << c.key;
    }
    PVREntrySet inRange;
    index.CollectByKeyText(8, "0 - 1000000", &inRange);
    EXPECT_EQ(inRange.size(), 11u) << "abc has no key value";
    PVREntrySet byText;
    index.CollectByKeyText(8, "ABC", &byText);
    EXPECT_EQ(byText.size(), 1u);
    EXPECT_EQ(index.HasShapePart(8, 2, 0, "7"), 1);
    EXPECT_EQ(index.HasShapePart(8, 2, 1, "7"), 0);

    // The range removal takes the last entry of "7" and drops its set.
    EXPECT_EQ(index.RemoveShape(8, 2, "0 - 10"), 1);
    EXPECT_EQ(index.FindSet("7"), nullptr);
    EXPECT_EQ(index.GetSetCount(), 9);
    EXPECT_EQ(node.GetCount(), 11);
    PVREntrySet everywhere;
    index.CollectShapeEverywhere(8, 2, &everywhere);
    EXPECT_TRUE(everywhere.empty());
    // A wide removal tests values: "abc" stays, every numeric key goes.
    EXPECT_EQ(index.RemoveShape(8, 1, "<1000000"), 1);
    EXPECT_EQ(index.GetSetCount(), 1);
    ASSERT_NE(index.FindSet("abc"), nullptr);
    LayerPVREntry* abc = node.First();
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(index.RemoveEntry(8, "abc", index.FindSet("abc"), abc), 1);
    EXPECT_EQ(index.GetSetCount(), 0);
    EXPECT_EQ(node.GetCount(), 0);
    ARTDestroyStyle(style);
  });
}

TEST(HashTable, AWalkSurvivesRemovalOfTheCurrentAndOtherEntries) {
  HashTable* table = HashTable::NewIntegerTable(4);
  std::vector<int> values(10);
  for (int i = 0; i < 10; ++i) table->Insert(i, &values[i]);
  int visited = 0;
  {
    HashTable::Iterator walk(table);
    HashKey key{};
    while (void* value = walk.Next(&key)) {
      ++visited;
      table->Remove(key, value);
      // Its bucket neighbour goes too, and is then not met.
      const int64_t other = (key.number + 4) % 10;
      table->Remove(other, &values[other]);
    }
    EXPECT_EQ(table->GetCount(), 0);
  }
  EXPECT_LT(visited, 10);
  EXPECT_EQ(table->Find(int64_t{3}), nullptr);
  {
    HashTable::Iterator outlived(table);
    table->Insert(1, &values[1]);
    delete table;
    EXPECT_EQ(outlived.Next(), nullptr);
  }
}

}  // namespace

}  // namespace pvrtable_test
