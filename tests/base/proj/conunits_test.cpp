/*
 * Checks the factors that turn a coordinate system's own unit into a named unit, and the lookups
 * between English unit names, translation keys and short names. A unit without a known conversion
 * gives the factor 1 instead of an error, while a failed name lookup gives null.
 */
#include "base/proj/conunits.h"

#include <gtest/gtest.h>

#include <string>

#include "base/low/nls.h"
#include "testsupport.h"

namespace conunits_test {

// The system decides the starting unit: SPAF counts in feet, so metres need 0.3048. A degree
// counts as 111.2 km, and its square, 12365.44, is the area factor. PIXEL has no real size and
// stays at 1.
TEST(ConversionFactors, LinearAndAreaFactorsByKindOfSystem) {
  struct Case {
    const char* geosys;
    const char* unit;
    bool area;
    double factor;
  } cases[] = {
      {"LONG/LAT    D000", "Kilometers", false, 111.2},
      {"PIXEL", "Kilometers", false, 1.0},
      {"PIXEL", "Square Miles", true, 1.0},
      {"FEET", "Meters", false, 0.3048},
      {"SPAF 401    D000", "meters", false, 0.3048},
      {"METRE", "Kilometers", false, 0.001},
      {"UTM 11 S E000", "Furlongs", false, 1.0},
      {"METRE", "Hectares", true, 0.0001},
      {"METRE", "Acres", true, 1.0 / 4047.0},
      {"FOOT", "Square Feet", true, 1.0},
      {"LONG/LAT    D000", "Square Kilometers", true, 12365.44},
      {"METRE", nullptr, false, 1.0},
  };
  for (const Case& c : cases) {
    double f = c.area ? CONGetAreaConversionFactor(c.geosys, c.unit) : CONGetLinearConversionFactor(c.geosys, c.unit);
    // The tolerance scales with the factor, so small factors such as 0.0001 are checked as
    // strictly as large ones.
    EXPECT_NEAR(f, c.factor, c.factor * 1e-12) << c.geosys << " / " << (c.unit ? c.unit : "null");
  }
}

TEST(ConversionFactors, EnglishNamesAndTheirKeys) {
  std::vector<std::string> linear = TakeList(CONGetLinearConversionNames());
  ASSERT_EQ(linear.size(), 12u);
  EXPECT_EQ(linear[6], "US feet");
  EXPECT_EQ(TakeList(CONGetAreaConversionNames()).size(), 8u);
  std::vector<std::string> keys = TakeList(CONGetLinearConversionNLSNames());
  ASSERT_EQ(keys.size(), 12u);
  EXPECT_EQ(keys[2], "@@Miles");
  EXPECT_EQ(TakeList(CONGetAreaConversionNLSNames())[3], "@@Acres");

  // The function pointer lets one table drive all three lookups, which ignore case.
  struct Case {
    const char* (*fn)(const char*);
    const char* name;
    const char* want;
  } cases[] = {
      {CONGetNLSUnitName, "feet", "@@Feets"},
      {CONGetNLSUnitName, "Square Miles", "@SquareMiles:Square Miles"},
      {CONGetNLSUnitName, "Furlongs", nullptr},
      {CONGetNLSUnitName, nullptr, nullptr},
      {CONGetNLSUnitShortName, "US Miles", "@GCTPUnitsShortUSMi:US mi"},
      {CONGetNLSUnitShortName, "Hectares", "@GCTPUnitsShortHa:ha"},
      {CONGetEnglishUnitName, "feets", "Feet"},
      {CONGetEnglishUnitName, "US FEETS", "US feet"},
      {CONGetEnglishUnitName, "Acres", "Acres"},
      {CONGetEnglishUnitName, "Feet", nullptr},  // the key's text is "Feets"
      {CONGetEnglishUnitName, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const char* got = c.fn(c.name);
    // Null is mapped to a marker text on both sides, because a std::string cannot be built from a
    // null pointer.
    EXPECT_EQ(std::string(got ? got : "(null)"), std::string(c.want ? c.want : "(null)")) << (c.name ? c.name : "null");
  }
}

}  // namespace conunits_test
