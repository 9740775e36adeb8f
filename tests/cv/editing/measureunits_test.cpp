/*
 * Checks that the measuring units follow the stored preferences and that the unit lists can be
 * searched by name. The first test seeds preferences, builds the shared units object and watches
 * its values, its changed flag and the preferences move separately, with Stored reading the
 * preferences back. The second calls the list functions and passes the strings it has to release
 * through Taken.
 */
#include "cv/editing/measureunits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gearkit/wpref.h"

namespace measureunits_test {
namespace {

// A null result becomes a marker text, since building a std::string from a null pointer is
// undefined.
std::string Stored(const char* key) {
  const char* value = WPrefFetch(key);
  return value ? value : "<unset>";
}

// Takes ownership of the text: it is copied before the release, and free accepts the null that
// stands for no match.
std::string Taken(char* text) {
  std::string out = text ? text : "<null>";
  std::free(text);
  return out;
}

TEST(MeasureUnits, MissingOrEmptyPreferencesAreSeededWithTheDefaults) {
  WPrefFree();
  WPrefSet("Meas-AreaUnit", "");
  // Of the three keys one is missing, one is empty and one is set; only this last one must survive
  // the seeding.
  WPrefSet("Meas-AngleUnit", "Radian");
  MeasureUnits* units = GetMeasureUnits();
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(GetMeasureUnits(), units);
  EXPECT_STREQ(units->GetDistanceUnit(), "Meter");
  EXPECT_STREQ(units->GetAreaUnit(), "Square Meters");
  EXPECT_STREQ(units->GetAngleUnit(), "Radian");
  EXPECT_EQ(Stored("Meas-LinearUnit"), "Meter");
  EXPECT_EQ(Stored("Meas-AreaUnit"), "Square Meters");
  EXPECT_EQ(units->IsChanged(), 0);

  // A setter leaves the preference alone and raises the flag.
  EXPECT_STREQ(units->SetDistanceUnit("Feet"), "Feet");
  EXPECT_EQ(units->IsChanged(), 1);
  EXPECT_EQ(Stored("Meas-LinearUnit"), "Meter");
  units->ClearChanged();
  EXPECT_EQ(units->IsChanged(), 0);

  // Once destroyed, the next one is built again from the preferences.
  units->DestroyNow();
  WPrefSet("Meas-LinearUnit", "Km");
  units = GetMeasureUnits();
  EXPECT_STREQ(units->GetDistanceUnit(), "Km");
  units->DestroyNow();
  WPrefFree();
}

TEST(MeasureUnits, TheVocabularyLooksUpNamesIgnoringCase) {
  EXPECT_EQ(FindUnitInList(kMeasureDistanceUnits, "meter"), 0);
  EXPECT_EQ(FindUnitInList(kMeasureDistanceUnits, "millimeters"), 9);
  // A match needs the whole name, so a prefix finds nothing.
  EXPECT_EQ(FindUnitInList(kMeasureDistanceUnits, "Met"), -1);
  EXPECT_EQ(FindUnitInList(nullptr, "Meter"), -1);
  // Index 9 holds the last distance unit, so 10 is the first index past the end.
  EXPECT_EQ(Taken(GetUnitFromList(kMeasureDistanceUnits, 10)), "<null>");
  EXPECT_EQ(Taken(GetUnitFromList(kMeasureDistanceUnits, -1)), "<null>");
  EXPECT_EQ(Taken(GetUnitFromList(kMeasureDistanceUnits, 9)), "Millimeters");
  EXPECT_EQ(Taken(GetUnitFromList(kMeasureAreaUnits, 3)), "Acres");
  EXPECT_EQ(Taken(AngleUnitKey("deg.min.sec.")), "@DegMinSec:Deg.Min.Sec.");
  EXPECT_EQ(Taken(AngleUnitKey("Meter")), "<null>");
  EXPECT_EQ(Taken(LinearUnitKey("Pica")), "@@Pica");

  EXPECT_STREQ(UnitShortLabel("Points"), "Points");
  EXPECT_STREQ(UnitShortLabel("Square Meters"), "sq m");
  EXPECT_STREQ(UnitShortLabel("Deg.Min.Sec."), "dms");
  EXPECT_EQ(UnitShortLabel("Furlong"), nullptr);
  EXPECT_DOUBLE_EQ(AreaUnitFactor("Square Millimeters"), 1.0);
  EXPECT_DOUBLE_EQ(AreaUnitFactor("square feet"), 10.763910416709722);
  EXPECT_DOUBLE_EQ(AreaUnitFactor("EOL"), 0.0);
  EXPECT_EQ(IsPaperMeasureUnit("Inches"), 1);
  EXPECT_EQ(IsPaperMeasureUnit("Feet"), 0);
}

}  // namespace
}  // namespace measureunits_test
