// The tables of linear and area units (size in metres, message keys of their long and short names, order in the
// choosers) and the factors from degrees, feet or metres of a georeferencing system to one of them.
#include "base/proj/conunits.h"

#include <strings.h>

#include <cstring>

#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/proj/geosys.h"

namespace {

// Converts measures by table lookup: each unit row carries its size in metres or square metres,
// and a factor is the size of the system's own unit divided by the size of the wanted one. The two
// factor functions differ only in the table and the two constants they hand to Factor, which asks
// KindOf what the system measures in. The remaining functions read the same rows to move between
// English names, message keys and translated names. Returned names and keys point into the
// constant tables and must not be freed, while the lists are built anew on each call.
struct Unit {
  const char* name;
  double size;           // metres, or square metres, per unit
  const char* key;       // message key of the full name
  const char* shortKey;  // message key of the short name
};

const Unit kLinearUnits[] = {
    {"Millimeters", 0.001, "@@Millimeters", "@@mm"},
    {"Centimeters", 0.01, "@@Centimeters", "@@cm"},
    {"Meters", 1.0, "@@Meters", "@@m"},
    {"Kilometers", 1000.0, "@@Kilometers", "@@km"},
    {"Inches", 0.0254, "@@Inches", "@@in"},
    {"Feet", 0.3048, "@@Feets", "@@ft"},
    {"US feet", 0.3048006096012192, "@USFeets:US feets", "@GCTPUnitsShortUSFt:US ft"},
    {"Yards", 0.9144, "@@Yards", "@@yd"},
    {"Miles", 1609.344, "@@Miles", "@@mi"},
    {"US Miles", 1609.34721869, "@USMiles:US Miles", "@GCTPUnitsShortUSMi:US mi"},
    {"Nautical miles", 1852.0, "@NautMiles:Nautical miles", "@@nm"},
    {"UK Nautical miles", 1853.184, "@UKNautMiles:UK Nautical miles", "@GCTPUnitsShortUKNm:UK nm"}};

// Acres are 4047 square metres here, as the unit lists have always shown them.
const Unit kAreaUnits[] = {
    {"Square Millimeters", 1e-06, "@SquareMillimeters:Square Millimeters", "@GCTPUnitsShortSqMm:sq mm"},
    {"Square Meters", 1.0, "@SquareMeters:Square Meters", "@GCTPUnitsShortSqM:sq m"},
    {"Hectares", 10000.0, "@@Hectares", "@GCTPUnitsShortHa:ha"},
    {"Square Kilometers", 1000000.0, "@SquareKilometers:Square Kilometers", "@GCTPUnitsShortSqKm:sq km"},
    {"Square Inches", 0.00064516, "@SquareInches:Square Inches", "@GCTPUnitsShortSqIn:sq in"},
    {"Square Feet", 0.09290304, "@SquareFeet:Square Feet", "@GCTPUnitsShortSqFt:sq ft"},
    {"Acres", 4047.0, "@@Acres", "@GCTPUnitsShortAc:ac"},
    {"Square Miles", 2589988.110336, "@SquareMiles:Square Miles", "@GCTPUnitsShortSqMi:sq mi"}};

// The order in which the choosers list the units' keys.
const char* const kLinearKeyOrder[] = {"@@Millimeters",
                                       "@@Inches",
                                       "@@Miles",
                                       "@@Meters",
                                       "@@Kilometers",
                                       "@@Centimeters",
                                       "@USMiles:US Miles",
                                       "@USFeets:US feets",
                                       "@@Feets",
                                       "@@Yards",
                                       "@NautMiles:Nautical miles",
                                       "@UKNautMiles:UK Nautical miles"};
// EnglishOf walks this list and the linear one, matching entries to Unit::key by exact text. A key
// spelled differently from its table row could be listed but never turned back into an English
// name.
const char* const kAreaKeyOrder[] = {"@SquareMeters:Square Meters",
                                     "@SquareKilometers:Square Kilometers",
                                     "@@Hectares",
                                     "@@Acres",
                                     "@SquareMiles:Square Miles",
                                     "@SquareFeet:Square Feet",
                                     "@SquareMillimeters:Square Millimeters",
                                     "@SquareInches:Square Inches"};

// Linear scan, ignoring case. N is deduced from the array, so a new row needs no count changed
// elsewhere.
template <size_t N>
const Unit* ByName(const Unit (&table)[N], const char* name) {
  if (!name) return nullptr;
  for (const Unit& u : table)
    if (strcasecmp(u.name, name) == 0) return &u;
  return nullptr;
}

// The two tables share no name, so trying the linear one first only sets the search order, not the
// result.
const Unit* ByName(const char* name) {
  const Unit* u = ByName(kLinearUnits, name);
  return u ? u : ByName(kAreaUnits, name);
}

template <size_t N>
StringList Names(const Unit (&table)[N]) {
  // A null pointer is the empty list; the pointer returned by each call must replace the old one.
  StringList list = nullptr;
  for (const Unit& u : table) list = AddStringToList(list, u.name);
  return list;
}

template <size_t N>
StringList Keys(const char* const (&keys)[N]) {
  StringList list = nullptr;
  for (const char* k : keys) list = AddStringToList(list, k);
  return list;
}

// The English name of the unit whose key, translated, is the name.
template <size_t N, size_t M>
const char* EnglishOf(const char* const (&keys)[N], const Unit (&table)[M], const char* name) {
  // Only keys can be translated, so the search goes from key to translation and then from key to
  // row. If "@@Meters" translates to "Metri", the name "metri" stops at that key and the row
  // holding it yields "Meters".
  for (const char* k : keys)
    if (strcasecmp(NLSLookup(k), name) == 0)
      for (const Unit& u : table)
        if (std::strcmp(u.key, k) == 0) return u.name;
  return nullptr;
}

enum Kind { kPixel, kDegrees, kFeet, kOther };

// Codes not listed end as kOther, which Factor takes to mean metres, so a new system measured in
// another unit needs its own case here.
Kind KindOf(const char* geosys) {
  switch (DecodeGeosys(geosys, nullptr)) {
    case 0:  // not recognised: treated as pixels
    case 5:
      return kPixel;
    case 3:
      return kDegrees;
    case 6:   // FOOT
    case 43:  // state plane in US feet
    case 44:  // state plane in international feet
      return kFeet;
    default:
      return kOther;
  }
}

// Picks the size of one system unit, then divides by the size of the target unit. Feet to "Yards"
// gives 0.3048 / 0.9144 = 0.3333, metres to "Kilometers" gives 1 / 1000 = 0.001.
template <size_t N>
double Factor(const char* geosys, const char* unitName, const Unit (&table)[N], double degree, double foot) {
  Kind kind = KindOf(geosys);
  if (kind == kPixel || !unitName) return 1.0;
  double size = kind == kDegrees ? degree : kind == kFeet ? foot : 1.0;
  const Unit* u = ByName(table, unitName);
  return u ? size / u->size : 1.0;
}

}  // namespace

// A degree counts as 111200 metres at every latitude and in both directions: 2 degrees in
// "Kilometers" are 2 * 111200 / 1000 = 222.4.
double CONGetLinearConversionFactor(const char* geosys, const char* unitName) {
  return Factor(geosys, unitName, kLinearUnits, 111200.0, 0.3048);
}

// The constants are the squares of the linear ones: 111200 * 111200 = 12365440000 and 0.3048 *
// 0.3048 = 0.09290304. One square degree is thus 1236544 "Hectares". A linear unit name is not in
// this table and gives 1.0.
double CONGetAreaConversionFactor(const char* geosys, const char* unitName) {
  return Factor(geosys, unitName, kAreaUnits, 12365440000.0, 0.09290304);
}

StringList CONGetLinearConversionNames() { return Names(kLinearUnits); }
StringList CONGetAreaConversionNames() { return Names(kAreaUnits); }
StringList CONGetLinearConversionNLSNames() { return Keys(kLinearKeyOrder); }
StringList CONGetAreaConversionNLSNames() { return Keys(kAreaKeyOrder); }

const char* CONGetNLSUnitName(const char* englishName) {
  const Unit* u = ByName(englishName);
  return u ? u->key : nullptr;
}

const char* CONGetNLSUnitShortName(const char* englishName) {
  const Unit* u = ByName(englishName);
  return u ? u->shortKey : nullptr;
}

const char* CONGetEnglishUnitName(const char* name) {
  // EnglishOf hands the name straight to strcasecmp, which must not get null.
  if (!name) return nullptr;
  const char* english = EnglishOf(kLinearKeyOrder, kLinearUnits, name);
  return english ? english : EnglishOf(kAreaKeyOrder, kAreaUnits, name);
}
