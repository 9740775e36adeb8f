/*
 * Checks the aggregation of field values over groups of shapes, in three forms: a list of
 * definitions computed together into typed results, a single field with one kind, and a plain
 * float array. The fixture opens a fake layer with one field per type, and Group adds shapes whose
 * ids are then passed to the call under test. The forms differ on empty groups and unsupported
 * kinds, which is why such cases are repeated for each. Results belong to the caller, and those
 * holding text need their contents freed before the array.
 */
#include "base/gdb/vector/aggregate.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "base/gdb/vector/fieldprops.h"
#include "vectorfakes.h"

namespace aggregate_test {

using namespace vecfakes;

namespace {

// A layer of points whose fields V (integer), F (float), W (double weight)
// and T (text) hold what each test stores.
class AggregateTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    // The fake driver takes the fields from gNextFields when a file is opened, so they are set
    // before Open.
    gNextFields = {{"V", GDB_FIELD_INTEGER}, {"F", GDB_FIELD_FLOAT}, {"W", GDB_FIELD_DOUBLE}, {"T", GDB_FIELD_STRING}};
    layer_ = GDBGetLayer(Open("VEC:aggr"), 1);
    ASSERT_NE(layer_, nullptr);
  }
  // New shapes (ids from 0 on, never reused: the layer caches what it
  // read) with the values of V (and W, T when given).
  std::vector<int> Group(std::vector<int> v, std::vector<double> w = {}, std::vector<const char*> t = {}) {
    std::vector<int> ids;
    for (size_t k = 0; k < v.size(); ++k) {
      int id = next_++;
      Seed(layer_, id, {{double(k), 0, 0}});
      GDBField* record = SegmentOf(layer_).shapes[id]->pasRecord;
      record[0].i = v[k];
      record[1].f = static_cast<float>(v[k]);
      if (k < w.size()) record[2].d = w[k];
      if (k < t.size()) {
        // The record owns its text, so the old string is freed before a copy from strdup replaces
        // it. A null entry leaves the shape without text.
        std::free(record[3].s);
        record[3].s = t[k] ? strdup(t[k]) : nullptr;
      }
      ids.push_back(id);
    }
    return ids;
  }
  GDBLayer_t* layer_ = nullptr;
  // Runs on across calls of Group within a test, so a later group never meets cached shapes of an
  // earlier one.
  int next_ = 0;
};

// A weight of -1 means no weight field; otherwise it is the index of the field that holds the
// weights.
AttAggrDef Def(int field, int kind, int weight = -1) { return AttAggrDef{field, kind, weight, nullptr, {}}; }

TEST_F(AggregateTest, ListFormComputesEveryKindInOnePass) {
  std::vector<int> ids = Group({1, 2, 2, 3, 3}, {1, 1, 1, 1, 1});
  std::vector<AttAggrDef> defs = {Def(0, AGGR_MODE),        Def(0, AGGR_MEDIAN), Def(0, AGGR_MEAN), Def(0, AGGR_STDDEV),
                                  Def(0, AGGR_VALID_COUNT), Def(0, AGGR_COUNT),  Def(0, AGGR_SUM),  Def(0, AGGR_MIN),
                                  Def(0, AGGR_MAX),         Def(0, AGGR_FIRST),  Def(0, AGGR_LAST), Def(-1, AGGR_SUM)};
  // The sum is 11, so the mean is 11 / 5 = 2.2. The squared deviations add up to 2.8, and the
  // standard deviation divides by n - 1: the root of 2.8 / 4 is 0.83666. Field -1 stands for the
  // shape id.
  GDBFatField* r = GDBGetAggrField(layer_, ids.data(), 5, defs.data(), static_cast<int>(defs.size()));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0].nType, GDB_FIELD_INTEGER);
  EXPECT_EQ(r[0].uValue.i, 2);  // the smaller of the two values seen twice
  EXPECT_EQ(r[1].nType, GDB_FIELD_DOUBLE);
  EXPECT_DOUBLE_EQ(r[1].uValue.d, 2.0);
  EXPECT_DOUBLE_EQ(r[2].uValue.d, 2.2);
  EXPECT_NEAR(r[3].uValue.d, 0.83666, 5e-6);
  EXPECT_EQ(r[4].uValue.i, 5);
  EXPECT_EQ(r[5].uValue.i, 5);
  EXPECT_EQ(r[6].uValue.i, 11);
  EXPECT_EQ(r[7].uValue.i, 1);
  EXPECT_EQ(r[8].uValue.i, 3);
  EXPECT_EQ(r[9].uValue.i, 1);
  EXPECT_EQ(r[10].uValue.i, 3);
  EXPECT_EQ(r[11].uValue.i, 0 + 1 + 2 + 3 + 4);  // the shape ids
  EXPECT_DOUBLE_EQ(GDBGetValue(r[2]), 2.2);
  // Frees what the results hold, such as text, but not the array, which is freed separately.
  GDBFatRecordFree(static_cast<int>(defs.size()), r);
  std::free(r);

  // An even count takes the mean of the middle two; float SUM stays float.
  ids = Group({4, 1, 3, 2});
  // Sorted, the values are 1, 2, 3, 4, so the median is (2 + 3) / 2 = 2.5.
  AttAggrDef median[] = {Def(0, AGGR_MEDIAN), Def(1, AGGR_SUM), Def(0, AGGR_MEAN)};
  r = GDBGetAggrField(layer_, ids.data(), 4, median, 3);
  EXPECT_DOUBLE_EQ(r[0].uValue.d, 2.5);
  EXPECT_EQ(r[1].nType, GDB_FIELD_FLOAT);
  EXPECT_FLOAT_EQ(r[1].uValue.f, 10.0f);
  EXPECT_DOUBLE_EQ(r[2].uValue.d, 2.5);
  std::free(r);
}

TEST_F(AggregateTest, NoDataAndEmptyGroupsGiveZeroOrTheNoDataValue) {
  GDBSetFieldNoDataValue(layer_, 0, "-9");
  // Both values equal the no-data value just set, so the group has shapes but no valid value.
  std::vector<int> ids = Group({-9, -9}, {1, 1});
  struct Case {
    int kind;
    int allNoData;
    int empty;
  };
  const Case cases[] = {
      {AGGR_SUM, 0, 0},   {AGGR_VALID_COUNT, 0, 0}, {AGGR_COUNT, 0, 0},  {AGGR_MIN, -9, -9},
      {AGGR_MAX, -9, -9}, {AGGR_FIRST, -9, -9},     {AGGR_LAST, -9, -9}, {AGGR_MODE, -9, -9},
  };
  for (const Case& c : cases) {
    AttAggrDef def = Def(0, c.kind);
    GDBFatField* all = GDBGetAggrField(layer_, ids.data(), 2, &def, 1);
    GDBFatField* none = GDBGetAggrField(layer_, ids.data(), 0, &def, 1);
    EXPECT_EQ(all[0].uValue.i, c.allNoData) << "kind " << c.kind;
    EXPECT_EQ(none[0].uValue.i, c.empty) << "kind " << c.kind;
    std::free(all);
    std::free(none);
  }
  // Double results: the no-data value for a group of no-data values, 0 (or
  // the no-data value for MEDIAN) for an empty one.
  const struct {
    int kind;
    double empty;
  } doubles[] = {{AGGR_MEAN, 0}, {AGGR_STDDEV, 0}, {AGGR_WEIGHTED, 0}, {AGGR_MEDIAN, -9}};
  for (const auto& c : doubles) {
    // Field 2 is passed as weight for each kind, though only AGGR_WEIGHTED is about weights.
    AttAggrDef def = Def(0, c.kind, 2);
    GDBFatField* all = GDBGetAggrField(layer_, ids.data(), 2, &def, 1);
    GDBFatField* none = GDBGetAggrField(layer_, ids.data(), 0, &def, 1);
    EXPECT_DOUBLE_EQ(all[0].uValue.d, -9.0) << "kind " << c.kind;
    EXPECT_DOUBLE_EQ(none[0].uValue.d, c.empty) << "kind " << c.kind;
    std::free(all);
    std::free(none);
  }
}

TEST_F(AggregateTest, WeightedMeanSkipsNoDataWeights) {
  std::vector<int> ids = Group({10, 20}, {1, 3});
  AttAggrDef def = Def(0, AGGR_WEIGHTED, 2);
  GDBFatField* r = GDBGetAggrField(layer_, ids.data(), 2, &def, 1);
  // (10 * 1 + 20 * 3) / (1 + 3) = 17.5.
  EXPECT_DOUBLE_EQ(r[0].uValue.d, 17.5);
  std::free(r);
  GDBSetFieldNoDataValue(layer_, 0, "-1");
  GDBSetFieldNoDataValue(layer_, 2, "7");
  // Both weights equal the no-data value of the weight field, so nothing is left to average and
  // the result is the no-data value of the value field, -1.
  ids = Group({10, 20}, {7, 7});
  r = GDBGetAggrField(layer_, ids.data(), 2, &def, 1);
  EXPECT_DOUBLE_EQ(r[0].uValue.d, -1.0);
  std::free(r);
  // The single-field form weighs the same way.
  ids = Group({10, 20}, {1, 3});
  // This overload takes field, kind and weight directly and returns one bare value without a type,
  // so the caller must know which member to read.
  GDBField* single = GDBGetAggrField(layer_, ids.data(), 2, 0, AGGR_WEIGHTED, 2);
  ASSERT_NE(single, nullptr);
  EXPECT_DOUBLE_EQ(single->d, 17.5);
  std::free(single);
}

TEST_F(AggregateTest, TextFieldsTakeFirstLastAndMode) {
  std::vector<int> ids = Group({0, 0, 0, 0}, {}, {nullptr, "b", "a", "b"});
  // LAST and MODE both give "b", the mode because it occurs twice. A sum of text has no value but
  // does not make the whole call fail.
  AttAggrDef defs[] = {Def(3, AGGR_FIRST), Def(3, AGGR_LAST), Def(3, AGGR_MODE), Def(3, AGGR_SUM)};
  GDBFatField* r = GDBGetAggrField(layer_, ids.data(), 4, defs, 4);
  EXPECT_EQ(r[0].nType, GDB_FIELD_STRING);
  EXPECT_EQ(r[0].uValue.s, nullptr);  // the first shape has no text: no value, though later ones do
  EXPECT_STREQ(r[1].uValue.s, "b");
  EXPECT_STREQ(r[2].uValue.s, "b");
  EXPECT_EQ(r[3].uValue.s, nullptr);
  GDBFatRecordFree(4, r);
  std::free(r);
  // The no-data text counts as no text, without regard to case.
  GDBSetFieldNoDataValue(layer_, 3, "NoData");
  ids = Group({0}, {}, {"nodata"});
  r = GDBGetAggrField(layer_, ids.data(), 1, defs, 1);
  EXPECT_EQ(r[0].uValue.s, nullptr);
  std::free(r);
}

TEST_F(AggregateTest, UnknownKindsAndNamesAndPlainValues) {
  std::vector<int> ids = Group({1});
  AttAggrDef defs[] = {Def(0, AGGR_SUM), Def(0, 13)};
  // One unknown kind refuses the whole list, even though the first definition is valid.
  EXPECT_EQ(GDBGetAggrField(layer_, ids.data(), 1, defs, 2), nullptr);
  EXPECT_EQ(GDBGetAggrFieldTypes(layer_, defs, 2), nullptr);

  EXPECT_STREQ(GDBGetAggrOutputName(AGGR_WEIGHTED, "Pop", "Area"), "WEIGHTED(Pop/Area)");
  // A count keeps the plain field name, and so does an unknown kind; other kinds wrap it.
  EXPECT_STREQ(GDBGetAggrOutputName(AGGR_COUNT, "Pop", nullptr), "Pop");
  EXPECT_STREQ(GDBGetAggrOutputName(AGGR_MEDIAN, "Pop", nullptr), "MEDIAN(Pop)");
  EXPECT_STREQ(GDBGetAggrOutputName(42, "Pop", nullptr), "Pop");

  const float mode[] = {2.7f, 2.2f, 3.9f};
  // The mode works on whole numbers: 2.7 and 2.2 both become 2, which beats the single 3 from 3.9.
  EXPECT_DOUBLE_EQ(GDBAggregateValues(mode, 3, AGGR_MODE), 2.0);
  const float v[] = {1, 2, 2, 3, 3};
  EXPECT_NEAR(GDBAggregateValues(v, 5, AGGR_STDDEV), 0.83666, 5e-6);
  // Only the first four values count: 1, 2, 2, 3 have 2 and 2 in the middle.
  EXPECT_DOUBLE_EQ(GDBAggregateValues(v, 4, AGGR_MEDIAN), 2.0);
  EXPECT_DOUBLE_EQ(GDBAggregateValues(v, 5, AGGR_VALID_COUNT), 0.0);
  EXPECT_DOUBLE_EQ(GDBAggregateValues(v, 0, AGGR_SUM), 0.0);
}

TEST_F(AggregateTest, SingleFieldFormTypesItsResult) {
  // The large last value makes the mode cover a wide range of integers with few values in it.
  std::vector<int> ids = Group({2, 3, 3, 1000000});
  GDBField* sum = GDBGetAggrField(layer_, ids.data(), 2, 0, AGGR_SUM, -1);
  EXPECT_EQ(sum->i, 5);
  GDBField* mean = GDBGetAggrField(layer_, ids.data(), 2, 0, AGGR_MEAN, -1);
  EXPECT_DOUBLE_EQ(mean->d, 2.5);
  GDBField* mode = GDBGetAggrField(layer_, ids.data(), 4, 0, AGGR_MODE, -1);
  EXPECT_EQ(mode->i, 3);
  for (GDBField* f : {sum, mean, mode}) std::free(f);
  // Unlike the list form, which gives 0 for these, the single form returns null for a valid count
  // and for an empty group.
  EXPECT_EQ(GDBGetAggrField(layer_, ids.data(), 2, 0, AGGR_VALID_COUNT, -1), nullptr);
  EXPECT_EQ(GDBGetAggrField(layer_, ids.data(), 0, 0, AGGR_SUM, -1), nullptr);
  EXPECT_EQ(GDBGetAggrField(layer_, ids.data(), 2, 3, AGGR_SUM, -1), nullptr);  // text
}

}  // namespace

}  // namespace aggregate_test
