/*
 * Checks the descriptive names given for a system and its earth model. The system comes either as
 * a string with code -1 or as a code with a null string, and one table runs both ways through the
 * same call. The answer is the system code, or -1 if a part is not recognised, but the names are
 * filled in even then.
 */
#include "base/proj/geosysdesc.h"

#include <gtest/gtest.h>

#include <string>

namespace geosysdesc_test {

namespace {

// An absent earth model is no failure: METRE still answers 4. An unlisted one such as E555 gives
// -1, although the projection is still named. Unlike DecodeGeosys, an unknown name leaves an empty
// string here, not PIXEL.
TEST(GeosysDescription, NamesOfSystemsAndEarthModels) {
  struct Case {
    int code;
    const char* geosys;
    int answer;
    const char *normalised, *projection, *earth;
  } cases[] = {
      {-1, "UTM 11 S D000", 2, "UTM    11 S D000", "Universal Transverse Mercator", "WGS 84 (Global) - WGS 84"},
      {27, nullptr, 27, "LCC             ", "Lambert Conformal Conic", "(unknown ellipse/datum)"},
      {-1, "LONG/LAT E012", 3, "LONG/LAT    E012", "Geographic (geodetic)", "WGS 84 (GPS)"},
      {-1, "LONG/LAT E999", 3, "LONG/LAT    E999", "Geographic (geodetic)", "User defined earth model"},
      {-1, "LONG/LAT E018", 3, "LONG/LAT    E018", "Geographic (geodetic)",
       "APEModifiedMercury1968:Modified Mercury 1968"},
      {-1, "KROV", 47, "KROV        E002", "Krovak", "Bessel"},
      {-1, "SGDO", 48, "SGDO        E910", "Stereographic Double", "Average Terrestrial System 1977"},
      {-1, "LONG/LAT E555", -1, "LONG/LAT    E555", "Geographic (geodetic)", "(unknown ellipsoid)"},
      {-1, "LONG/LAT D555", -1, "LONG/LAT    D555", "Geographic (geodetic)", "(unknown datum)"},
      {-1, "XYZ", -1, "", "(unknown projection)", "(unknown ellipse/datum)"},
      {0, nullptr, -1, "                ", "", "(unknown ellipse/datum)"},
      {-1, "METRE", 4, "METRE           ", "METER", "(unknown ellipse/datum)"},
  };
  for (const auto& c : cases) {
    // Prefilled so that the empty result expected for XYZ must have been written by the call.
    char normalised[20] = "x";
    const char *projection = nullptr, *earth = nullptr;
    EXPECT_EQ(GeosysDescription(c.code, c.geosys, normalised, &projection, &earth), c.answer) << c.normalised;
    EXPECT_STREQ(normalised, c.normalised);
    EXPECT_STREQ(projection, c.projection) << c.normalised;
    EXPECT_STREQ(earth, c.earth) << c.normalised;
  }
}

}  // namespace

}  // namespace geosysdesc_test
