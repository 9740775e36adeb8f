/*
 * Tests the index that finds a shape id by a key value. It is first filled by hand, then built
 * from a field of a layer in the fake driver, where field -1 stands for the shape id. Lookups give
 * a shape id or -1 and can also tell whether the key is unique. The last test gives the layer a
 * driver that answers queries itself, so that a lookup turns into a query text.
 */
#include "base/gdb/vector/keyindex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "vectorfakes.h"

namespace keyindex_test {

using namespace vecfakes;

namespace {

// The fields share storage: clearing the double first gives the bytes beyond the narrower value a
// defined content.
GDBField Float(float v) {
  GDBField f;
  f.d = 0;
  f.f = v;
  return f;
}
GDBField Int(int v) {
  GDBField f;
  f.d = 0;
  f.i = v;
  return f;
}
// Makes no copy: the field points at the caller's text, which must outlive it and must not be
// written or freed through it.
GDBField Text(const char* v) {
  GDBField f;
  f.s = const_cast<char*>(v);
  return f;
}

TEST(KeyIndex, ToleranceAndOrderOfEntries) {
  GDBKeyIndex_t* index = GDBKeyIndexInit();
  index->nKeyType = GDB_KEY_FLOAT;
  // These keys differ by 0.00008 and count as equal; 1.0002 below is 0.00019 away from the stored
  // key and is not found.
  GDBField k1 = Float(1.00001f), k2 = Float(1.00009f);
  GDBKeyIndexAddShapeId(index, &k1, 11, 1);
  // Starts at -1 so that a lookup that fails to set it is noticed.
  int unique = -1;
  EXPECT_EQ(GDBKeyIndexGetShapeId(index, &k2, GDB_KEY_FLOAT, &unique), 11);
  EXPECT_EQ(unique, 1);
  GDBField far = Float(1.0002f);
  EXPECT_EQ(GDBKeyIndexGetShapeId(index, &far, GDB_KEY_FLOAT, nullptr), -1);
  GDBKeyIndexFree(index);

  // Three entries of key 7 among others: the first placed answers, not unique.
  index = GDBKeyIndexInit();
  for (auto [key, id] : std::vector<std::pair<int, int>>{{9, 1}, {7, 2}, {7, 3}, {3, 4}, {7, 5}}) {
    GDBField k = Int(key);
    GDBKeyIndexAddShapeId(index, &k, id, 0);
  }
  GDBField seven = Int(7);
  EXPECT_EQ(GDBKeyIndexGetShapeId(index, &seven, GDB_KEY_INTEGER, &unique), 2);  // unsorted: first in order
  // Key 7 now belongs to shapes 2, 3, 5 and 6. Adding with 1 as last argument must not change
  // which of them answers: still 2, the first placed.
  GDBKeyIndexAddShapeId(index, &seven, 6, 1);
  unique = -1;
  EXPECT_EQ(GDBKeyIndexGetShapeId(index, &seven, GDB_KEY_INTEGER, &unique), 2);
  EXPECT_EQ(unique, 0);
  GDBField three = Int(3), four = Int(4);
  EXPECT_EQ(GDBKeyIndexGetShapeId(index, &three, GDB_KEY_INTEGER, &unique), 4);
  EXPECT_EQ(unique, 1);
  EXPECT_EQ(GDBKeyIndexGetShapeId(index, &four, GDB_KEY_INTEGER, &unique), -1);
  EXPECT_EQ(GDBKeyIndexNumOfShapes(index), 6);
  GDBKeyIndexFree(index);
}

TEST(KeyIndex, QueryFormatKeepsOnlyTheConversion) {
  // Flags and width go, but precision and length stay: "%10.3f" becomes "%.3f" and "%lf" is
  // unchanged. Text conversions gain single quotes.
  struct Case {
    const char* format;
    int text;
    const char* want;
  } cases[] = {
      {"%10.3f", 0, "POP = %.3f"}, {"%-20s", 1, "POP = '%s'"}, {"%8d", 0, "POP = %d"}, {"%lf", 0, "POP = %lf"}};
  for (const Case& c : cases) {
    char* format = GDBKeyIndexQueryFormat("POP", c.format, c.text);
    EXPECT_STREQ(format, c.want) << c.format;
    std::free(format);
  }
}

class KeyIndexLayerTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    // Must be set before Open, which makes the layer with these fields: 0 is text, 1 an integer.
    gNextFields = {{"Name", GDB_FIELD_STRING}, {"Value", GDB_FIELD_INTEGER}};
    layer_ = GDBGetLayer(Open("VEC:keys"), 1);
    ASSERT_NE(layer_, nullptr);
  }
  GDBLayer_t* layer_ = nullptr;
};

TEST_F(KeyIndexLayerTest, BuiltFromALayerSkippingNoDataAndReportingGaps) {
  Seed(layer_, 1, {{0, 0, 0}}, 30);
  Seed(layer_, 2, {{0, 0, 0}}, 10);
  // The third shape holds the no-data value, so two of the three shapes are indexed.
  Seed(layer_, 3, {{0, 0, 0}}, GDBGetQuickFieldNoDataInteger(layer_, 1));
  GDBKeyIndex_t* index = GDBKeyIndexInit();
  EXPECT_EQ(GDBKeyIndexCreateFromLayer(index, layer_, 1, 1), 1);
  EXPECT_EQ(GDBKeyIndexNumOfShapes(index), 2);
  GDBField ten = Int(10);
  EXPECT_EQ(GDBKeyIndexGetShapeId(index, &ten, GDB_KEY_INTEGER, nullptr), 2);
  // Text keys ignore case; shape-id keys index every shape.
  EXPECT_EQ(GDBKeyIndexCreateFromLayer(index, layer_, 0, 1), 1);
  GDBField seed = Text("SEED");
  EXPECT_NE(GDBKeyIndexGetShapeId(index, &seed, GDB_KEY_STRING, nullptr), -1);
  EXPECT_EQ(GDBKeyIndexCreateFromLayer(index, layer_, -1, 1), 1);
  EXPECT_EQ(GDBKeyIndexType(index), GDB_KEY_INTEGER);
  GDBField three = Int(3);
  EXPECT_EQ(GDBKeyIndexGetShapeId(index, &three, GDB_KEY_INTEGER, nullptr), 3);
  // The layer has no field 7, so the build fails.
  EXPECT_EQ(GDBKeyIndexCreateFromLayer(index, layer_, 7, 1), 0);

  // A shape without a record leaves the index short of the layer.
  GDBShape* bare = SegmentOf(layer_).shapes[2];
  GDBRecordFree(layer_, bare->pasRecord);
  bare->pasRecord = nullptr;
  GDBLayer_t* fresh = GDBGetLayer(Open("VEC:keys2"), 1);
  Seed(fresh, 1, {{0, 0, 0}}, 5);
  GDBShape* none = SegmentOf(fresh).shapes[1];
  GDBRecordFree(fresh, none->pasRecord);
  // Cleared after freeing, so that the shape does not keep a pointer to a freed record.
  none->pasRecord = nullptr;
  Seed(fresh, 2, {{0, 0, 0}}, 6);
  // The answer 0 reports the gap, yet the index still holds the one shape that has a record.
  EXPECT_EQ(GDBKeyIndexCreateFromLayer(index, fresh, 1, 0), 0);
  EXPECT_EQ(GDBKeyIndexNumOfShapes(index), 1);
  GDBKeyIndexFree(index);
}

std::vector<std::string> gQueries;

TEST_F(KeyIndexLayerTest, DriverQueriesGetTheKeyQuoted) {
  // Works on a copy, so the registered driver stays as it is. The layer must get its own driver
  // back before this local goes out of scope.
  GDBInfo_s driver = *layer_->psInfo;
  driver.Caps.QueryPushDown = 1;
  driver.AttributeQuery = [](GDBLayer_t*, int* count, const int*, int, const char* query) -> int* {
    gQueries.push_back(query);
    int* ids = static_cast<int*>(std::malloc(sizeof(int)));
    ids[0] = 42;
    *count = 1;
    return ids;
  };
  GDBInfo_s* saved = layer_->psInfo;
  layer_->psInfo = &driver;
  GDBKeyIndex_t* index = GDBKeyIndexInit();
  EXPECT_EQ(GDBKeyIndexCreateFromLayer(index, layer_, 0, 1), 1);
  // With query push-down the index has no entries of its own to count.
  EXPECT_EQ(GDBKeyIndexNumOfShapes(index), -1);
  GDBField key = Text("O'Neil\\' or (1 = 1");
  EXPECT_EQ(GDBKeyIndexGetShapeId(index, &key, GDB_KEY_STRING, nullptr), 42);
  ASSERT_EQ(gQueries.size(), 1u);
  // The quote and the backslash in the key each get a backslash in front; otherwise the key's own
  // quote would end the quoted text early.
  EXPECT_EQ(gQueries[0], "Name = 'O\\'Neil\\\\\\' or (1 = 1'");
  GDBKeyIndexFree(index);
  layer_->psInfo = saved;
}

}  // namespace

}  // namespace keyindex_test
