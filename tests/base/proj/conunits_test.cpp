#include "base/proj/conunits.h"

#include <gtest/gtest.h>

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
    EXPECT_NEAR(f, c.factor, c.factor * 1e-12) << c.geosys << " / " << (c.unit ? c.unit : "null");
  }
}
