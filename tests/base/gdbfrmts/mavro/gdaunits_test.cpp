// Tests of the length units: the built-in table's conversions and the
// process-wide table of added units, each case in a fresh process.
#include "base/gdbfrmts/mavro/gdaunits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/gdbfrmts/mavro/gdabase.h"
#include "testsupport.h"

// Lengths are converted by the ratio between two numbered units, and units added at run time get
// the numbers after the built-in ones. The first test covers the fixed table and its bounds. The
// second adds units in a process of its own, because the added ones are shared by the whole
// process and would change the numbers seen elsewhere.
TEST(GdaUnitsTest, BuiltInUnitsConvert) {
  struct Case {
    double value;
    int from, to;
    double expected;
  } cases[] = {
      {1, 10, 5, 5280.003280},  // the table's mile is 1609.345 m
      {2.5, 3, 2, 2500},       {12, 4, 5, 1}, {1, 11, 11, 1}, {1, 0, 3, 1e-6},
  };
  for (const Case& c : cases) {
    double result = 0;
    ASSERT_EQ(gdaUnitConvert(c.value, c.from, c.to, &result), 0);
    // The tolerance grows with the expected value, about 0.005 for 5280 feet, and stays at 1e-6
    // for values below 1.
    EXPECT_NEAR(result, c.expected, 1e-6 * std::max(1.0, c.expected)) << c.from << " to " << c.to;
  }
  EXPECT_STREQ(gdaUnitEntry(5)->plural, "feet");
  EXPECT_EQ(gdaUnitEntry(11)->abbreviation, nullptr);
  EXPECT_EQ(gdaUnitValid(-1), 0);
  EXPECT_EQ(gdaUnitEntry(12), nullptr) << "no unit was added here";
  double r = 0;
  EXPECT_EQ(gdaUnitRatio(2, -1, &r), gdaGeneralErr);
}

TEST(GdaUnitsTest, AddedUnitsNumberFromTwelveAndStopAtTen) {
  IN_FRESH_PROCESS([] {
    gdaErrorStateInit();
    double r = 0;
    EXPECT_EQ(gdaUnitRatio(12, 2, &r), gdaGeneralErr);
    EXPECT_EQ(gdaErrorState()->code, 0) << "unit failures leave the last error alone";
    char name[16];
    std::strcpy(name, "fathom");
    int n = 0;
    ASSERT_EQ(gdaUnitAdd("nautical", name, "fathoms", nullptr, 6, 5, &n), 0);
    std::strcpy(name, "XXXXXX");
    EXPECT_EQ(n, 12);
    // The new unit is defined as 6 of unit 5, the foot: 6 * 0.3048 = 1.8288 metres.
    EXPECT_NEAR(gdaUnitEntry(12)->metres, 1.8288, 1e-12);
    EXPECT_STREQ(gdaUnitEntry(12)->singular, "fathom") << "the unit keeps its own copy of the texts";
    ASSERT_EQ(gdaUnitRatio(12, 2, &r), 0);
    EXPECT_NEAR(r, 1.8288, 1e-12);
    // Unit 22 does not exist, so nothing can be built on it, and the failed call uses up no
    // number.
    EXPECT_EQ(gdaUnitAdd("x", "x", "x", "x", 2, 22, &n), gdaGeneralErr);
    // Units may build on added ones.
    for (int k = 1; k < 10; ++k) ASSERT_EQ(gdaUnitAdd("x", "x", "x", "x", 2, 11 + k, &n), 0);
    EXPECT_EQ(n, 21);
    // Nine more units each double the one before, which gives 2 to the power of 9, or 512 fathoms.
    EXPECT_NEAR(gdaUnitEntry(21)->metres, 1.8288 * 512, 1e-9);
    // Ten units, 12 to 21, are the limit, so this is refused although its base unit is valid.
    EXPECT_EQ(gdaUnitAdd("x", "x", "x", "x", 2, 2, &n), gdaGeneralErr);
    EXPECT_EQ(gdaUnitValid(22), 0);
    gdaErrorStateFree();
  });
}
