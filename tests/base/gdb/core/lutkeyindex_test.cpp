// The key index of look-up tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/gdb/core/lutkeyindex.h"
#include "base/low/heap.h"

namespace lutkeyindex_test {

namespace {

TKVLutEntry_t* TextEntry(const char* key) {
  TKVLutEntry_t* e = static_cast<TKVLutEntry_t*>(std::calloc(1, sizeof(TKVLutEntry_t)));
  e->key = _HString(key);
  e->description = _HString("described");
  return e;
}

TKVLutEntry_t* NumberEntry(double value) {
  TKVLutEntry_t* e = TextEntry("n");
  e->flags = TKV_LUT_NUMBER_KEY;
  e->low = e->high = value;
  return e;
}

TEST(LUTKeyIndex, FindsByExactTextAndByNearNumber) {
  LUTKeyIndex_t* index = LUTKeyIndexNew(97);
  TKVLutEntry_t *a1 = TextEntry("A1"), *num = NumberEntry(2.5), *high = TextEntry("\xe9t\xe9");
  ASSERT_EQ(LUTKeyIndexInsert(index, a1), 1);
  ASSERT_EQ(LUTKeyIndexInsert(index, num), 1);
  // Keys with characters above 127 are indexed and found like any other.
  ASSERT_EQ(LUTKeyIndexInsert(index, high), 1);
  EXPECT_EQ(index->count, 3);
  EXPECT_EQ(LUTKeyIndexFindText(index, "A1"), a1);
  EXPECT_EQ(LUTKeyIndexFindText(index, "a1"), nullptr);
  EXPECT_EQ(LUTKeyIndexFindText(index, "\xe9t\xe9"), high);
  EXPECT_EQ(LUTKeyIndexFindNumber(index, 2.5), num);
  EXPECT_EQ(LUTKeyIndexFindNumber(index, 2.50001), nullptr);
  EXPECT_EQ(LUTKeyIndexInsert(index, nullptr), 0);
  EXPECT_EQ(LUTKeyIndexNew(0), nullptr);
  LUTKeyIndexFree(index);  // frees the entries with their texts
}

TEST(LUTKeyIndex, RemoveTakesTheEntrysOwnNode) {
  LUTKeyIndex_t* index = LUTKeyIndexNew(1);
  // Two entries with the same key: removing the first one inserted must
  // leave the other's node, not take the first node with an equal key.
  TKVLutEntry_t *older = TextEntry("K"), *newer = TextEntry("K");
  LUTKeyIndexInsert(index, older);
  LUTKeyIndexInsert(index, newer);
  EXPECT_EQ(LUTKeyIndexRemove(index, older), 1);
  EXPECT_EQ(index->count, 1);
  EXPECT_EQ(LUTKeyIndexFindText(index, "K"), newer);
  EXPECT_EQ(LUTKeyIndexRemove(index, older), 0);
  std::free(older->key);
  std::free(older->description);
  std::free(older);
  // Number entries, and a text key that reads as that number.
  TKVLutEntry_t *n1 = NumberEntry(7.0), *t7 = TextEntry("7");
  LUTKeyIndexInsert(index, n1);
  LUTKeyIndexInsert(index, t7);
  EXPECT_EQ(LUTKeyIndexRemove(index, n1), 1);
  EXPECT_EQ(LUTKeyIndexFindNumber(index, 7.0), t7);  // one chain holds all
  EXPECT_EQ(index->count, 2);
  std::free(n1->key);
  std::free(n1->description);
  std::free(n1);
  LUTKeyIndexFree(index);
}

}  // namespace

}  // namespace lutkeyindex_test
