// The condition table: counts under real ids, the reset of a record,
// sorting records by their first value, and the sequential ids of the
// integer tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/raster/conditiontable.h"

namespace conditiontable_test {

TEST(ConditionTableTest, TwoRealRecordsUnderOneIdCountOnTheFirst) {
  // With false as the second argument the values and ids are floats, so id is passed as a pointer
  // to float.
  ConditionTable table(2, false);
  const float a[] = {1.5f, 2.5f}, b[] = {3.5f, 4.5f};
  const float id = 7.0f, other = 8.0f;
  ASSERT_TRUE(table.Add(a, 10, &id, 0));
  ASSERT_TRUE(table.Add(b, 20, &id, 0));
  // Both records carry id 7, and the count goes to the earlier one only: 10 + 5 = 15, while the
  // second stays at 20.
  EXPECT_TRUE(table.AddCountById(7.0f, 5));
  EXPECT_EQ(table.records[0].count, 15);
  EXPECT_EQ(table.records[1].count, 20);
  // No record has id 9, which both calls report by returning false.
  EXPECT_FALSE(table.AddCountById(9.0f, 1));
  EXPECT_FALSE(table.SetFlagById(9.0f, 1));
  EXPECT_TRUE(table.SetFlagById(7.0f, 3));
  EXPECT_EQ(table.records[0].flag, 3);
  EXPECT_TRUE(table.HasId(&id));
  EXPECT_FALSE(table.HasId(&other));
  float back[2] = {};
  EXPECT_EQ(table.records[1].GetValues(back, 2), 2);
  EXPECT_EQ(back[0], 3.5f);
  EXPECT_EQ(back[1], 4.5f);
}

TEST(ConditionTableTest, ResetMarksEveryValueEmpty) {
  ConditionRecord record(3, true);
  const int32_t values[] = {4, 5, 6};
  record.SetValues(values, 3);
  record.count = 9;
  record.id.i = 2;
  // Reset returns how many values it emptied, here 3. In an integer record -1 marks an empty value
  // and an unset id.
  EXPECT_EQ(record.Reset(), 3);
  EXPECT_EQ(record.intValues, (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_EQ(record.id.i, -1);
  EXPECT_EQ(record.count, 0);
  // A real record without values has nothing to empty, so Reset returns 0, and its id then reads
  // -1.0e9.
  ConditionRecord real(false);
  EXPECT_EQ(real.Reset(), 0);
  EXPECT_EQ(real.id.f, -1.0e9f);
}

TEST(ConditionTableTest, SequentialIdsAndSortingByTheFirstValue) {
  ConditionTable table;
  // The layout has to be in place before the first Add, which takes its tuples and ids through
  // pointers.
  table.SetLayout(2, true);
  const int32_t tuples[][2] = {{9, 1}, {2, 8}, {5, 5}};
  for (int k = 0; k < 3; ++k) {
    const int32_t id = k + 1;
    table.Add(tuples[k], 1, &id, static_cast<uint8_t>(10 + k));
  }
  // Id 2 belongs to the second record added, whose count becomes 1 + 4 = 5. This precedes the
  // sort, after which the ids run 2, 3, 1 and no longer follow position.
  table.AddCount(2, 4);
  EXPECT_EQ(table.records[1].count, 5);
  const int32_t three = 3, four = 4;
  EXPECT_TRUE(table.HasId(&three));
  EXPECT_FALSE(table.HasId(&four));
  std::sort(table.records.begin(), table.records.end(),
            [](const ConditionRecord& x, const ConditionRecord& y) { return x.intValues[0] < y.intValues[0]; });
  // Sorting moves whole records: {2, 8} comes first and brings along its id 2, count 5 and flag
  // 11.
  struct Expected {
    int32_t first, second, id, count;
    uint8_t flag;
  } expected[] = {{2, 8, 2, 5, 11}, {5, 5, 3, 1, 12}, {9, 1, 1, 1, 10}};
  for (int k = 0; k < 3; ++k) {
    const ConditionRecord& r = table.records[k];
    EXPECT_EQ(r.intValues, (std::vector<int32_t>{expected[k].first, expected[k].second})) << k;
    EXPECT_EQ(r.id.i, expected[k].id) << k;
    EXPECT_EQ(r.count, expected[k].count) << k;
    EXPECT_EQ(r.flag, expected[k].flag) << k;
  }
}

}  // namespace conditiontable_test
