// Units of style lists: factors, paper/ground conversion and validation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/heap.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artunits.h"

namespace artunits_test {

namespace {

// The comma expression runs ARTInitSystem before the list is allocated, and the destructor
// releases the list, so a test must not destroy it itself.
struct ListOwner {
  ARTStyleList_t* list;
  ListOwner() : list((ARTInitSystem(), ARTAllocStyleList())) {}
  ~ListOwner() { ARTDestroyStyleList(list); }
};

// A style of one solid line; no width given leaves the declared default.
void AddLine(ARTStyleList_t* list, int id, const double* width) {
  // The array is built either way, but without a width the part gets a count of 0 and a null
  // pointer, so the 0 in it is not passed on.
  const ARTParamArg_t args[] = {{"Width", ART_TYPE_DOUBLE, ARTValue_t::Double(width ? *width : 0)}};
  ARTPart_t* part = ARTBuildPart(1, 1010, width ? 1 : 0, width ? args : nullptr);
  ASSERT_NE(part, nullptr);
  // ASSERT_EQ returns from the enclosing function, which therefore has to be void. A failure ends
  // AddLine, not the test that called it.
  ASSERT_EQ(ARTAddStyle(list, ARTBuildStyle("line", id, 0, 1, &part)), 0);
}

double WidthOf(const ARTStyleList_t* list, int id) {
  double width = -1;
  EXPECT_EQ(ARTGetStyleParam(ARTGetStyleById(list, id), 0, ART_PARAM_WIDTH, &width), 0);
  return width;
}

// Reads up to the -1 terminator and frees the array, so the caller must not use the pointer again.
// Null also gives an empty vector, so the result does not tell null from a list with no ids.
std::vector<int32_t> Ids(int32_t* ids) {
  std::vector<int32_t> out;
  for (int32_t* p = ids; p && *p != -1; ++p) out.push_back(*p);
  std::free(ids);
  return out;
}

TEST(ArtUnits, Factors) {
  struct Case {
    int from, to;
    double factor;
  };
  for (const Case& c : {Case{1, 2, 0.001}, Case{2, 1, 1000}, Case{3, 2, 0.30480000046573436}, Case{2, 4, 39.37},
                        Case{1, 1, 1}, Case{9, 2, 1}}) {
    EXPECT_DOUBLE_EQ(ARTUNTGetUnitsFactors(c.from, c.to), c.factor) << c.from << "->" << c.to;
  }
}

TEST(ArtUnits, PaperGroundRoundTrip) {
  ListOwner o;
  const double five = 5;
  AddLine(o.list, 1, &five);
  AddLine(o.list, 2, nullptr);
  ARTSetARTUnit(o.list, REPUnits_t{2, 2});

  // The list's current unit type picks the direction. From ground metres to paper mm, 5 / 10000 *
  // 1000 = 0.5.
  ASSERT_EQ(ARTPaperGroundConv(o.list, 10000), 1);
  EXPECT_EQ(ARTUNTGetUnitsType(o.list), 1);
  EXPECT_EQ(ARTUNTGetUnitsValue(o.list), 1);
  EXPECT_NEAR(WidthOf(o.list, 1), 0.5, 1e-12);
  EXPECT_EQ(WidthOf(o.list, 2), 0);

  // The same call now converts back, because the list is in paper units: 0.5 * 10000 / 1000 = 5.
  ASSERT_EQ(ARTPaperGroundConv(o.list, 10000), 1);
  EXPECT_EQ(ARTGetARTUnit(o.list).type, 2);
  EXPECT_EQ(ARTGetARTUnit(o.list).value, 2);
  EXPECT_NEAR(WidthOf(o.list, 1), 5, 1e-12);
  EXPECT_EQ(WidthOf(o.list, 2), 0);
}

TEST(ArtUnits, UnusableScaleChangesNothing) {
  ListOwner o;
  const double five = 5;
  AddLine(o.list, 1, &five);
  // Zero, negative and infinite scales are refused before anything is written, even with the
  // fixing flag of ARTValidateART set.
  for (double scale : {0.0, -100.0, 1.0 / 0.0}) {
    EXPECT_EQ(ARTPaperGroundConv(o.list, scale), 0) << scale;
    EXPECT_EQ(ARTValidateART(o.list, scale, 1), nullptr) << scale;
  }
  EXPECT_EQ(ARTUNTGetUnitsType(o.list), 1);
  EXPECT_EQ(WidthOf(o.list, 1), 5);
  EXPECT_EQ(ARTPaperGroundConv(nullptr, 1000), 0);
  EXPECT_EQ(ARTConvertStyleListWithFactor(o.list, nullptr, 2), 0);
}

TEST(ArtUnits, ValidateReportsAndFixes) {
  ListOwner o;
  const double wide = 200000, fine = 1;
  AddLine(o.list, 3, &wide);
  AddLine(o.list, 4, &fine);
  EXPECT_EQ(Ids(ARTValidateART(o.list, 1000000, 0)), std::vector<int32_t>{3});
  EXPECT_EQ(WidthOf(o.list, 3), 200000);
  // The fixing call still returns id 3, so the result names the styles found invalid, not those
  // left invalid. Only the next call comes back empty.
  EXPECT_EQ(Ids(ARTValidateART(o.list, 1000000, 1)), std::vector<int32_t>{3});
  EXPECT_NEAR(WidthOf(o.list, 3), 100000, 1e-6);
  EXPECT_EQ(WidthOf(o.list, 4), 1);
  EXPECT_EQ(Ids(ARTValidateART(o.list, 1000000, 0)), std::vector<int32_t>{});
  EXPECT_EQ(ARTValidateART(nullptr, 1000, 0), nullptr);
}

TEST(ArtUnits, Texts) {
  struct Case {
    int type, value;
    const char* text;
  };
  ListOwner o;
  for (const Case& c : {Case{2, 2, "@@Ground (Meter)"}, Case{1, 1, "@@Paper (mm)"}, Case{2, 3, "@@Ground (Foot)"},
                        Case{1, 4, nullptr}}) {
    ARTSetARTUnit(o.list, REPUnits_t{c.type, c.value});
    HeapText text(ARTUNTUnitsTypeText(o.list));
    if (c.text)
      EXPECT_STREQ(text.get(), c.text);
    else
      EXPECT_EQ(text.get(), nullptr);
  }
  EXPECT_EQ(ARTUNTUnitsTypeText(nullptr), nullptr);

  EXPECT_EQ(ARTUNTUnitsValueFromString("meter"), 2);
  EXPECT_EQ(ARTUNTUnitsValueFromString("FOOT"), 3);
  EXPECT_EQ(ARTUNTUnitsValueFromString("mm"), 1);
  // An unknown name and null both fall back to 1, the same value as "mm", so a caller cannot
  // detect the fallback from the result.
  EXPECT_EQ(ARTUNTUnitsValueFromString("yard"), 1);
  EXPECT_EQ(ARTUNTUnitsValueFromString(nullptr), 1);

  HeapList paper(ARTUNTUnitsValueString(1));
  ASSERT_EQ(CountStringList(paper.get()), 2);
  EXPECT_STREQ(paper.get()[0], "MM");
  EXPECT_STREQ(paper.get()[1], "Meter");
  HeapList ground(ARTUNTUnitsValueString(2));
  ASSERT_EQ(CountStringList(ground.get()), 1);
  EXPECT_STREQ(ground.get()[0], "Meter");
  EXPECT_EQ(ARTUNTUnitsValueString(3), nullptr);
}

}  // namespace

}  // namespace artunits_test
