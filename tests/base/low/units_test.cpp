/*
 * Checks unit conversion, the factor tables behind it, the mapping of loosely spelled names to
 * standard ones, and the lists of names. Factors count units per base unit, and a name that a
 * table does not hold gives 1.0. Text and lists returned by the library are taken over through
 * TakeText and TakeList. Names also depend on the message catalogue, whose test mode is shared by
 * the process and has to be switched off again.
 */
#include "base/low/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/low/nls.h"
#include "testsupport.h"

namespace units_test {

namespace {

std::string Or(const char* text) { return text ? text : "(null)"; }

}  // namespace

// Angles and lengths do not convert into each other, but an unknown name is accepted with factor
// 1, so 3 "Furlongs" become 3 meters. A null name fails.
TEST(UnitsTest, ConvertBetweenUnits) {
  struct Case {
    const char* from;
    double value;
    const char* to;
    int ok;
    double want;
  } cases[] = {
      {"Meters", 1.0, "Feet", 1, 3.28083989501},
      {"Degrees", 180.0, "Radian", 1, M_PI},
      {"Degrees", 1.0, "Meters", 0, 0},
      {"Meters", 1.0, "Seconds", 0, 0},
      {"Kilometres", 2.0, "metre", 1, 2000.0},
      {"Minutes", 90.0, "degrees", 1, 1.5},
      {"Gradients", 100.0, "Degrees", 1, 90.0},
      {"inches", 12.0, "INCHES", 1, 12.0},
      {"Furlongs", 3.0, "Meters", 1, 3.0},
      {nullptr, 1.0, "Meters", 0, 0},
      {"Meters", 1.0, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    // A value that no case expects: after a refused conversion it must still be there, which shows
    // that the output was not written.
    double got = -7;
    EXPECT_EQ(ConvertUnitsFromTo(c.from, c.value, c.to, &got), c.ok) << Or(c.from) << " -> " << Or(c.to);
    // The tolerance grows with the expected value: 1e-9 relative allows 2e-6 for 2000 meters.
    if (c.ok)
      EXPECT_NEAR(got, c.want, 1e-9 * std::fabs(c.want)) << Or(c.from) << " -> " << Or(c.to);
    else
      EXPECT_EQ(got, -7) << Or(c.from) << " -> " << Or(c.to);
  }
}

TEST(UnitsTest, FactorsOfEachTable) {
  struct Case {
    double (*factor)(const char*);
    const char* name;
    double want;
  } cases[] = {
      {GetAngularConversionFactor, "Gradient", 1.1111111111111112},
      {GetAngularConversionFactor, "radians", 0.017453292519943295},
      {GetDegreeConversionFactor, "Seconds", 1.0},  // not in the degree table
      {GetLinearConversionFactor, "US feets", 3.28083333334},
      {GetLinearConversionFactor, "Centimetres", 100.0},
      {GetLinearConversionFactor, "EOL", 1.0},
      {GetLinearConversionFactor, nullptr, 1.0},
      {GetConversionFactor, "Inches", 0.03937007874015748},
      {GetScaleConversionFactor, "Inches", 0.39370078740157477},
      {GetScaleConversionFactor, "Millimetre", 1.0},
      {GetGroundConversionFactor, "Kilometers", 0.001},
      {GetGroundConversionFactor, "Feet", 1.0},  // only US feet are a ground unit
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.factor(c.name), c.want) << Or(c.name);
}

TEST(UnitsTest, NamesStepsAndLists) {
  struct Case {
    const char* (*fn)(const char*);
    const char* name;
    const char* want;
  } cases[] = {
      {ValidateUnit, "Metres", "Meter"},
      {ValidateUnit, "kilometers", "Km"},
      {ValidateUnit, "US Miles", "US Mile"},
      {ValidateUnit, "@Unheard:Cubits", "Cubits"},  // through the catalogue
      {ValidateUnit, "Cubits", "Cubits"},
      {ValidateUnit, nullptr, nullptr},
      {GetLowerWeightedUnit, "Seconds", "Mils"},
      {GetLowerWeightedUnit, "Mils", nullptr},
      {GetLowerWeightedUnit, "kilometers", "Meter"},
      {GetHigherWeightedUnit, "Meters", nullptr},
      {GetHigherWeightedUnit, "Meter", "Km"},
      {GetHigherWeightedUnit, "US feet", "US Mile"},
      {GetHigherWeightedUnit, nullptr, nullptr},
  };
  // Both sides go through Or, so the comparison is by content rather than by address. A null step
  // marks the end of a chain, as below "Mils".
  for (const Case& c : cases) EXPECT_EQ(Or(c.fn(c.name)), Or(c.want)) << Or(c.name);

  EXPECT_TRUE(IsAngularUnits("Radians"));
  EXPECT_FALSE(IsAngularUnits("Meters"));
  EXPECT_FALSE(IsAngularUnits(nullptr));
  // A known unit comes back as its catalogue key with the "@@" prefix, while an unknown name is
  // returned unchanged.
  EXPECT_EQ(TakeText(TranslateBackLinearUnit("Metres")), "@@Meter");
  EXPECT_EQ(TakeText(TranslateBackLinearUnit("Cubits")), "Cubits");

  std::vector<std::string> linear = TakeList(GetLinearUnitsList());
  // Stops the test here if the size is wrong, since indexing a shorter vector below would be
  // undefined.
  ASSERT_EQ(linear.size(), 14u);
  EXPECT_EQ(linear[4], "US feet");
  // The English list holds the full catalogue keys, so index 4 has the tag before the same name
  // that the linear list shows alone.
  EXPECT_EQ(TakeList(GetEnglishLinearUnitsList())[4], "@USFeet:US feet");
  EXPECT_EQ(TakeList(GetPaperUnitsList()).size(), 4u);
  EXPECT_EQ(TakeList(GetGroundUnitsList()).size(), 10u);
  EXPECT_EQ(TakeList(GetAngularUnitsList()).size(), 6u);
  EXPECT_EQ(TakeList(GetDegreeUnitsList()).size(), 4u);
  EXPECT_EQ(TakeList(GetScaleUnitsList()).size(), 4u);
  EXPECT_EQ(TakeList(GetProjUnitsList()).size(), 7u);
  std::vector<std::string> earth = TakeList(GetProjEllipsoidList());
  ASSERT_EQ(earth.size(), 20u);
  EXPECT_EQ(earth[19], "Normal Sphere, 6370997 m.");
  std::vector<std::string> projections = TakeList(GetProjectionList());
  ASSERT_EQ(projections.size(), 24u);
  EXPECT_EQ(projections[23], "Modified Stereographic Conformal");
}

TEST(UnitsTest, NamesFollowTheCatalogueLanguage) {
  // In the translators' test mode every catalogue text comes back changed;
  // names given in that language still find their units.
  NLSSetTestMode(1);
  // The expected names are looked up while the mode is on, so the test need not know how the mode
  // changes a text.
  std::string meter = NLSLookup("@@Meter"), km = NLSLookup("@@Km");
  EXPECT_NE(meter, "Meter");
  EXPECT_EQ(Or(GetHigherWeightedUnit(meter.c_str())), km);
  EXPECT_EQ(Or(ValidateUnit("Metres")), meter);
  EXPECT_DOUBLE_EQ(GetLinearConversionFactor(km.c_str()), 0.001);
  // The plain name no longer matches in this mode and falls back to 1.0, the factor of an unknown
  // unit.
  EXPECT_DOUBLE_EQ(GetLinearConversionFactor("Km"), 1.0);
  // Reached even after a failed check because the checks above are EXPECTs; an ASSERT could return
  // early and leave the mode on for later tests.
  NLSSetTestMode(0);
}

}  // namespace units_test
