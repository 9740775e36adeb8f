// Descriptions of coordinate systems: the normalised string, the name of
// the projection and a description of the earth model, in the user's
// language.
#include "base/proj/geosysdesc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/nls.h"
#include "base/proj/datum.h"
#include "base/proj/geosys.h"

namespace {

// Indexed by the code that DecodeGeosys answers. A null marks a code without a description, for
// which GeosysDescription answers -1.
const char* const kProjectionNames[52] = {
    nullptr,
    "@desc_UTM:Universal Transverse Mercator",
    "@desc_UTM:Universal Transverse Mercator",
    "@desc_LONG:Geographic (geodetic)",
    "@@METER",
    "@desc_PIXEL:Image coordinates (pixels / lines)",
    "@@FOOT",
    "@@Millimeters",
    "@desc_UPS:Universal Polar Stereographic",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "@AlbersConicalEqualArea:Albers Conical Equal-Area",
    "@AzimuthalEquidistant:Azimuthal Equidistant",
    "@APCEquidistantConic:Equidistant Conic",
    "@desc_ER:Equirectangular (Plate Carree)",
    "@@Gnomonic",
    "@desc_GVNP:General Vertical Near-Side Perspective",
    "@APCLambertAzimuthalEqualArea:Lambert Azimuthal Equal-Area",
    "@APCLambertConformalConic:Lambert Conformal Conic",
    "@APCMillerCylindrical:Miller Cylindrical",
    "@@Mercator",
    "@@Orthographic",
    "@APCObliqueMercator:Oblique Mercator",
    "@@Polyconic",
    "@APCPolarStereographic:Polar Stereographic",
    "@@Robinson",
    "@@Stereographic",
    "@@Sinusoidal",
    "@desc_SPCS:State Plane (Meters)",
    "@desc_TM:Transverse Mercator (Gauss-Krueger)",
    "@APCVanderGrinten:Van der Grinten",
    "@APCSpaceObliqueMercator:Space Oblique Mercator",
    "@APCModifiedStereographicConformal:Modified Stereographic Conformal",
    "@desc_GOOD:Goode's Homolosine",
    "@desc_SPAF:State Plane (U.S. Survey Feet)",
    "@desc_SPIF:State Plane (International Feet)",
    "@desc_CASS:Cassini",
    "@desc_RSO:Rectified Skew Orthomorphic",
    "@desc_KROV:Krovak",
    "@desc_SGDO:Stereographic Double",
    "@desc_LBSG:Lebanese Stereographic",
    "@desc_ISIN:Integerized Sinusoidal",
    "@desc_KRON:Krovak (negative)",
};

// In the same code order as kProjectionNames, so a new code needs an entry in both and a wider
// range check in GeosysDescription. The table of the same name in geosys.cpp is searched by text
// instead and has its own order.
const char* const kKeywords[52] = {
    "",     "UTM", "UTM", "LONG/LAT", "METRE", "PIXEL", "FOOT", "MILLIMETRE", "UPS",  "",     "",     "",     "",
    "",     "",    "",    "",         "",      "",      "",     "ACEA",       "AE",   "EC",   "ER",   "GNO",  "GVNP",
    "LAEA", "LCC", "MC",  "MER",      "OG",    "OM",    "PC",   "PS",         "ROB",  "SG",   "SIN",  "SPCS", "TM",
    "VDG",  "SOM", "MSC", "GOOD",     "SPAF",  "SPIF",  "CASS", "RSO",        "KROV", "SGDO", "LBSG", "ISIN", "KRON"};

// Indexed by the number of an E code, E000 to E019; the range check in GeosysDescription depends
// on this size.
const char* const kEllipsoidNames[20] = {
    "@desc_E000:NAD 27 - Clarke 1866",
    "@desc_E001:Clarke 1880",
    "@desc_E002:Bessel",
    "@APENewInternational1967:New International 1967",
    "@APEInternational1924:International 1924",
    "@desc_E005:WGS 72",
    "@desc_E006:Everest",
    "@desc_E007:WGS 66",
    "@desc_E008:NAD 83 - GRS 1980",
    "@desc_E009:Airy",
    "@APEModifiedEverest:Modified Everest",
    "@APEModifiedAiry:Modified Airy",
    "@desc_E012:WGS 84 (GPS)",
    "@SoutheastAsia:Southeast Asia",
    "@AustralianNational:Australian National",
    "@desc_E015:Krassovsky",
    "@desc_E016:Hough",
    "@desc_E017:Mercury 1960",
    "APEModifiedMercury1968:Modified Mercury 1968",  // shown as written
    "@desc_E019:Sphere, rad 6370997 m",
};

// The texts handed out live until the next call.
std::string gProjection, gEarth;

}  // namespace

// Describes either a code from 0 to 51 or, for any other code, the geosys string. The answer is
// the code, or -1 when the system, its projection name or its earth model is unknown. After a -1
// the outputs may still be partly filled, for example with a valid projection name beside an
// unknown datum. Each output pointer may be null; normalised needs room for 17 characters.
int GeosysDescription(int code, const char* geosys, char* normalised, const char** projection, const char** earth) {
  if (normalised) normalised[0] = '\0';
  gProjection = "(unknown projection)";
  gEarth = "(unknown ellipse/datum)";
  int answer = code;
  char kept[20];
  bool fromString = code < 0 || code > 51;
  if (fromString) {
    // A null string leaves kept unwritten, which is harmless because -1 skips the block that reads
    // it. Code 0 becomes -1 too, so the PIXEL fallback is not passed on as normalised.
    if (!geosys || (answer = DecodeGeosys(geosys, kept)) == 0) {
      answer = -1;
    }
  } else {
    // Pads to sixteen characters, so the copy of 17 below takes the text and its zero, as it does
    // after DecodeGeosys.
    snprintf(kept, sizeof(kept), "%-16s", kKeywords[code]);
  }
  if (answer >= 0) {
    if (normalised) memcpy(normalised, kept, 17);
    const char* name = kProjectionNames[answer];
    gProjection = name ? NLSLookup(name) : "";
    // A code without a name, such as 9, answers -1 with an empty projection text, but normalised
    // has been filled by then.
    int resolved = name ? answer : -1;
    // A bare code carries no earth model, so its earth text stays at the default and does not
    // affect the answer.
    if (fromString) {
      const char* em = kept + 12;
      // "E012" gives 12 and "E-05" gives -5, hence the lower bound below. With blank columns, as
      // in a plain METRE, neither branch runs: the default text stays and the answer is still the
      // code.
      int number = atoi(em + 1);
      if (em[0] == 'E') {
        char* found = nullptr;
        if (number >= 0 && number <= 19) {
          gEarth = kEllipsoidNames[number][0] == '@' ? NLSLookup(kEllipsoidNames[number]) : kEllipsoidNames[number];
        } else if (number == 999) {
          gEarth = NLSLookup("@desc_E999:User defined earth model");
        } else if (GetEllipsoidInfo(kept, nullptr, nullptr, nullptr, &found)) {
          // The string takes its own copy, so the buffer can be freed at once.
          gEarth = found;
          free(found);
        } else {
          gEarth = "(unknown ellipsoid)";
          resolved = -1;
        }
      } else if (em[0] == 'D') {
        DatumRecord* d = nullptr;
        if (GetDatumInfo2(kept, &d)) {
          char text[512];
          // A longer description is cut at 511 characters.
          snprintf(text, sizeof(text), "%s (%s) - %s", d->name, d->area, d->ellipsoidName);
          gEarth = text;
        } else {
          gEarth = "(unknown datum)";
          resolved = -1;
        }
      }
    }
    answer = resolved;
  }
  // These point into the shared strings, so a caller that needs two descriptions at once has to
  // copy the first.
  if (projection) *projection = gProjection.c_str();
  if (earth) *earth = gEarth.c_str();
  return answer;
}
