/*
 * Checks the values that image data may treat as absent or transparent: single no-data values,
 * sets of transparent values for each data type, and the object that joins one of each. That
 * object keeps the two in step, so a valid no-data value is also in the set unless it was made
 * visible, and replacing either side updates the set. The factories and GetTransparentVector
 * return heap objects, which the helpers here put into smart pointers.
 */
#include "base/render/objects/tyrnnodata.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/xom/parsetree.h"

namespace tyrnnodata_test {

namespace {

// A null vector becomes {-999}, so a set that returns no vector cannot pass for an empty one.
std::vector<double> Values(const RangeTransparencyIF* set) {
  std::unique_ptr<std::vector<double>> v(set->GetTransparentVector());
  return v ? *v : std::vector<double>{-999};
}

// Takes the text before the no-data value, while the factory wants them the other way round, so
// that most tests can stop after the text.
std::unique_ptr<ImageRangeTransparency> NewSet(int type, const char* text = nullptr,
                                               const NoDataValueIF* noData = nullptr,
                                               const ImageRangeTransparency* from = nullptr) {
  return std::unique_ptr<ImageRangeTransparency>(FactoryGetRangeTransparency(type, noData, text, from));
}

// Lets a unique_ptr release a TYRNObject through DestroyNow instead of a plain delete.
struct Destroyer {
  void operator()(TYRNObject* o) const { o->DestroyNow(); }
};

}  // namespace

TEST(NoDataValue, HoldersAndPerTypeValidity) {
  DoubleNoDataValue d(-9999.5);
  // Only the getter rounds down; the comparison uses the value as given, so -9999.5 matches and
  // -10000 does not.
  EXPECT_EQ(d.GetNoDataValue(), -10000.0) << "the floor";
  EXPECT_EQ(d.IsNoDataValue(-9999.5), 1);
  EXPECT_EQ(d.IsNoDataValue(-10000.0), 0);
  IntegerNoDataValue i(7);
  EXPECT_EQ(i.IsNoDataValue(7.9), 1) << "truncated";
  EXPECT_EQ(i.IsNoDataValue(8.0), 0);
  EXPECT_EQ(i.IsNoDataValue(1e300), 0);
  FloatNoDataValue f(2.5f);
  EXPECT_EQ(f.IsNoDataValue(2.5), 1);
  // The argument is compared as a float, and 2.50001 is still distinct from 2.5 at that precision.
  EXPECT_EQ(f.IsNoDataValue(2.50001), 0);

  struct Case {
    int type;
    double value;
    int valid;
  };
  // Valid means that the type can hold the value: 0 to 255, 0 to 65535, -32768 to 32767, or the
  // range of a float. A one-bit type has no valid value at all.
  const Case cases[] = {
      {TYRN_DATA_8U, 0, 1},        {TYRN_DATA_8U, 255, 1},    {TYRN_DATA_8U, 256, 0},     {TYRN_DATA_8U, -1, 0},
      {TYRN_DATA_16U, 65535, 1},   {TYRN_DATA_16U, 65536, 0}, {TYRN_DATA_16S, -32768, 1}, {TYRN_DATA_16S, 32768, 0},
      {TYRN_DATA_32R, -9999.5, 1}, {TYRN_DATA_32R, 1e300, 0}, {TYRN_DATA_1BIT, 0, 0},     {TYRN_DATA_8U, 1e300, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ImageNoDataValue> n(FactoryGetNoDataValue(c.type, c.value, 0));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->IsValidNoDataValue(), c.valid) << c.type << " " << c.value;
    // A visible value never acts as no-data.
    n->SetVisibilityOnNoDataValue(1);
    EXPECT_EQ(n->IsValidNoDataValue(), 0);
  }
  // An unknown data type gives null rather than a default holder.
  EXPECT_EQ(FactoryGetNoDataValue(5, 0, 0), nullptr);
  std::unique_ptr<ImageNoDataValue> n(FactoryGetNoDataValue(TYRN_DATA_16U, 3, 0));
  // The setter reports whether the state changed: a new value is already not visible, so 0 changes
  // nothing and 1 does.
  EXPECT_EQ(n->SetVisibilityOnNoDataValue(0), 0);
  EXPECT_EQ(n->SetVisibilityOnNoDataValue(1), 1);
  n->SetNoDataValue(12);
  EXPECT_EQ(n->IsNoDataValue(12.7), 1) << "an integer holder now";
}

TEST(RangeTransparency, IntegerSetsKeepOneFlagPerValue) {
  auto s8 = NewSet(TYRN_DATA_8U);
  EXPECT_EQ(s8->IsValidTransparent(), 0);
  EXPECT_EQ(s8->Add(44), 1);
  EXPECT_EQ(s8->IsTransparent(300.7), 1) << "300 & 255 is 44";
  EXPECT_EQ(s8->IsTransparent(static_cast<unsigned char>(44)), 1);
  EXPECT_EQ(s8->IsTransparent(44.0f), 0) << "an 8-bit set answers only its own typed test";
  EXPECT_EQ(s8->IsTransparent(1e300), 0);
  // Add refuses fractions, values outside the type and values already in the set, each with 0.
  EXPECT_EQ(s8->Add(2.5), 0);
  EXPECT_EQ(s8->Add(256), 0);
  EXPECT_EQ(s8->Add(44), 0);
  EXPECT_EQ(s8->Remove(300), 1) << "transparent by its low bits, but not valid: kept";
  EXPECT_EQ(s8->IsTransparent(44.0), 1);
  EXPECT_EQ(s8->Remove(44), 1);
  EXPECT_EQ(s8->IsValidTransparent(), 0);
  EXPECT_EQ(s8->Remove(44), 0);

  auto s16 = NewSet(TYRN_DATA_16S);
  EXPECT_EQ(s16->Add(-1), 1);
  EXPECT_EQ(s16->Add(-1), 0);
  EXPECT_EQ(s16->Add(-32768), 1);
  EXPECT_EQ(s16->Add(32767), 1);
  EXPECT_EQ(s16->IsTransparent(static_cast<short>(-1)), 1);
  EXPECT_EQ(s16->IsTransparent(-1.0), 1);
  EXPECT_EQ(s16->IsTransparent(static_cast<unsigned short>(65535)), 0) << "not the signed set's typed test";
  // The values come back in ascending order, not in the order in which they were added.
  EXPECT_EQ(Values(s16.get()), (std::vector<double>{-32768, -1, 32767}));
  EXPECT_EQ(s16->GetMin(), -32768);
  EXPECT_EQ(s16->GetMax(), 32767);

  auto u16 = NewSet(TYRN_DATA_16U);
  EXPECT_EQ(u16->Add(70000), 0);
  EXPECT_EQ(u16->Add(65535), 1);
  EXPECT_EQ(u16->IsTransparent(static_cast<unsigned short>(65535)), 1);
  EXPECT_EQ(u16->GetDataType(), TYRN_DATA_16U);

  // A 16-bit set built from an 8-bit set copies every value.
  auto from = NewSet(TYRN_DATA_8U, "0,250:255");
  auto wide = NewSet(TYRN_DATA_16U, nullptr, nullptr, from.get());
  EXPECT_EQ(Values(wide.get()), (std::vector<double>{0, 250, 251, 252, 253, 254, 255}));
}

TEST(RangeTransparency, RealAndOneBitSets) {
  auto r = NewSet(TYRN_DATA_32R);
  EXPECT_EQ(r->IsValidTransparent(), 0);
  EXPECT_EQ(r->Add(-9999.5), 1);
  EXPECT_EQ(r->Add(-9999.5), 0);
  EXPECT_EQ(r->Add(1e300), 0);
  // 0.1 has no exact float, so the set holds the nearest one. Queries and removals given as double
  // are narrowed the same way, and the vector shows that float widened again.
  EXPECT_EQ(r->Add(0.1), 1);
  EXPECT_EQ(r->IsTransparent(0.1f), 1);
  EXPECT_EQ(r->IsTransparent(0.1), 1) << "through float";
  EXPECT_EQ(r->IsTransparent(static_cast<short>(0)), 0);
  EXPECT_EQ(Values(r.get()), (std::vector<double>{-9999.5, static_cast<double>(0.1f)}));
  EXPECT_EQ(r->Remove(0.1), 1);
  EXPECT_EQ(r->Remove(0.1), 0);

  // A one-bit set exists but stays empty: the text adds nothing, Add refuses, and the vector is
  // null instead of empty.
  auto bit = NewSet(TYRN_DATA_1BIT, "0,1");
  EXPECT_EQ(bit->Add(1), 0);
  EXPECT_EQ(bit->IsValidTransparent(), 0);
  std::unique_ptr<std::vector<double>> none(bit->GetTransparentVector());
  EXPECT_EQ(none, nullptr);
  std::unique_ptr<ImageNoDataValue> n(FactoryGetNoDataValue(TYRN_DATA_1BIT, 0, 0));
  EXPECT_EQ(n->IsValidNoDataValue(), 0);
  EXPECT_EQ(FactoryGetRangeTransparency(7, nullptr, "1", nullptr), nullptr);
}

TEST(RangeTransparency, TextsOfValuesAndRanges) {
  struct Case {
    int type;
    const char* text;
    std::vector<double> values;
  };
  // Entries that do not fit are skipped and reading goes on, so "2.5,300,-1,9" leaves 9. A
  // reversed range adds nothing, and a range that runs past the type stops at its last value:
  // 254:2000000000 gives 254 and 255. A real range steps by one from its start.
  const Case cases[] = {
      {TYRN_DATA_8U, "0,250:255", {0, 250, 251, 252, 253, 254, 255}},
      {TYRN_DATA_8U, "5:3", {}},
      {TYRN_DATA_8U, "7", {7}},
      {TYRN_DATA_8U, "1:2:3", {1}},
      {TYRN_DATA_8U, "2.5,300,-1,9", {9}},
      {TYRN_DATA_8U, "254:2000000000", {254, 255}},
      {TYRN_DATA_8U, "", {}},
      {TYRN_DATA_16S, "-2:0", {-2, -1, 0}},
      {TYRN_DATA_32R, "1.5:3", {1.5, 2.5, 3.5}},
  };
  for (const Case& c : cases) {
    auto set = NewSet(c.type, c.text);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Values(set.get()), c.values) << c.text;
  }
  // The no-data value joins the set built with it.
  std::unique_ptr<ImageNoDataValue> n(FactoryGetNoDataValue(TYRN_DATA_8U, 3, 0));
  auto withNoData = NewSet(TYRN_DATA_8U, "7", n.get());
  EXPECT_EQ(Values(withNoData.get()), (std::vector<double>{3, 7}));
}

TEST(TYRNTransparencyNoDataValue, ValidNoDataValueStaysTransparent) {
  // The same no-data object goes to the set's factory, which adds its value 0, and to the joined
  // object, which then hands back this very pointer.
  ImageNoDataValue* noData = FactoryGetNoDataValue(TYRN_DATA_8U, 0, 0);
  std::unique_ptr<TYRNTransparencyNoDataValue, Destroyer> t(new TYRNTransparencyNoDataValue(
      nullptr, "NO_DATA_VALUE_TRANS", noData, FactoryGetRangeTransparency(TYRN_DATA_8U, noData, "", nullptr)));
  EXPECT_EQ(t->GetNoDataValueRef(), noData);
  EXPECT_EQ(t->IsValidNoDataValue(), 1);
  EXPECT_EQ(t->IsTransparent(static_cast<unsigned char>(0)), 1);
  EXPECT_EQ(t->GetDataType(), TYRN_DATA_8U);

  // Making the value visible takes it out of the set but does not forget it: IsNoDataValue still
  // answers 1, and hiding it again puts it back. A call that changes nothing returns 0.
  EXPECT_EQ(t->SetVisibilityOnNoDataValue(1), 1);
  EXPECT_EQ(t->SetVisibilityOnNoDataValue(1), 0);
  EXPECT_EQ(t->IsTransparent(0.0), 0);
  EXPECT_EQ(t->IsValidNoDataValue(), 0);
  EXPECT_EQ(t->IsNoDataValue(0), 1);
  EXPECT_EQ(t->SetVisibilityOnNoDataValue(0), 1);
  EXPECT_EQ(t->IsTransparent(0.0), 1);

  // A new value replaces the old one in the set.
  t->ResetNoDataValue(9.0);
  EXPECT_EQ(Values(t.get()), std::vector<double>{9});
  t->ResetNoDataValue(9.0);
  EXPECT_EQ(Values(t.get()), std::vector<double>{9});
  // A new set takes the no-data value too.
  t->ResetTransparency(FactoryGetRangeTransparency(TYRN_DATA_8U, nullptr, "200", nullptr));
  EXPECT_EQ(Values(t.get()), (std::vector<double>{9, 200}));
  // So does a new no-data object, and the old value leaves.
  t->ResetNoDataValue(FactoryGetNoDataValue(TYRN_DATA_8U, 50, 0));
  EXPECT_EQ(Values(t.get()), (std::vector<double>{50, 200}));
  // The undefined value 1e300 is valid for no type.
  t->ResetNoDataValue(1e300);
  EXPECT_EQ(t->IsValidNoDataValue(), 0);
  EXPECT_EQ(Values(t.get()), std::vector<double>{200});

  // Nothing is stored.
  PTNSubTree info("InstanceInfo");
  EXPECT_EQ(t->Serialize(&info), 0);
  EXPECT_EQ(t->SerializeTree(), nullptr);
}

TEST(TYRNTransparencyNoDataValue, EmptyObjectAnswersDefaults) {
  std::unique_ptr<TYRNTransparencyNoDataValue, Destroyer> t(new TYRNTransparencyNoDataValue(nullptr, "Empty", 5.0));
  EXPECT_EQ(t->GetNoDataValueRef(), nullptr) << "without a set there is no type to make one for";
  EXPECT_EQ(t->GetRangeTransparencyRef(), nullptr);
  EXPECT_EQ(t->IsValidNoDataValue(), 0);
  // The undefined value stands in for a missing holder, and the limits below lie just outside the
  // range of a float.
  EXPECT_EQ(t->GetNoDataValue(), 1e300);
  EXPECT_EQ(t->IsNoDataValue(5), 0);
  EXPECT_EQ(t->IsValidTransparent(), 0);
  EXPECT_EQ(t->IsTransparent(5.0), 0);
  EXPECT_EQ(t->GetDataType(), 0);
  EXPECT_EQ(t->GetMin(), -3.41e38);
  EXPECT_EQ(t->GetMax(), 3.41e38);
  EXPECT_EQ(t->GetTransparentVector(), nullptr);
  EXPECT_EQ(t->SetVisibilityOnNoDataValue(1), 0);

  // Through the interface a tile layer holds.
  TransparencyNoDataValueIF* asInterface = t.get();
  // The set must come first: it supplies the data type from which a holder for -7 can be made. The
  // value then joins -5 in the set.
  t->ResetTransparency(FactoryGetRangeTransparency(TYRN_DATA_16S, nullptr, "-5", nullptr));
  t->ResetNoDataValue(-7.0);
  EXPECT_EQ(asInterface->IsNoDataValue(-7), 1);
  EXPECT_EQ(asInterface->IsTransparent(static_cast<short>(-7)), 1);
  EXPECT_EQ(asInterface->IsTransparent(static_cast<short>(-5)), 1);
}

}  // namespace tyrnnodata_test
