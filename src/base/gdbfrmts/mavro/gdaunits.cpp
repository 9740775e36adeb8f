// The process's table of length units and conversions between them.
#include "base/gdbfrmts/mavro/gdaunits.h"

#include <string>

#include "base/gdbfrmts/mavro/gdabase.h"

namespace {

// Converts lengths by way of metres: each unit stores its size in metres, and a ratio is the
// quotient of two sizes. Built-in units are found by using their number as the index, so rows must
// stay in number order. Added units follow in a fixed process-wide array, and gdaUnitValid guards
// every lookup.
const UnitEntry kBuiltinUnits[GDA_BUILTIN_UNITS] = {
    {0, "metric", "millimeter", "millimeters", "mm", 0.001},
    {1, "metric", "centimeter", "centimeters", "cm", 0.01},
    {2, "metric", "meter", "meters", "m", 1.0},
    {3, "metric", "kilometer", "kilometers", "km", 1000.0},
    {4, "imperial", "inch", "inches", "in", 0.0254},
    {5, "imperial", "foot", "feet", "ft", 0.3048},
    {6, "imperial", "yard", "yards", "yd", 0.9144},
    {7, "imperial", "rod", "rods", "rd", 5.029},
    {8, "imperial", "chain", "chains", "ch", 20.1168},
    {9, "imperial", "furlong", "furlongs", "fur", 201.168},
    {10, "imperial", "mile", "miles", "mi", 1609.345},
    {11, "imperial", "league", "leagues", nullptr, 4827.9},
};

// An added unit owns copies of its texts, so that its entry never points
// at a caller's freed buffer.
struct AddedUnit {
  // The entry points into these strings, so a filled unit must stay where it is; a copy's entry
  // would still point at the old one.
  std::string system, singular, plural, abbreviation;
  bool hasAbbreviation = false;
  UnitEntry entry{};
};

AddedUnit gdaAddedUnits[GDA_ADDED_UNITS];
int gdaAddedCount = 0;

}  // namespace

int gdaUnitValid(int number) { return number >= 0 && number < GDA_BUILTIN_UNITS + gdaAddedCount; }

const UnitEntry* gdaUnitEntry(int number) {
  // An unknown number has no entry rather than one read past the table.
  if (!gdaUnitValid(number)) return nullptr;
  // Added units are numbered from 12, so number 13 is gdaAddedUnits[1].
  return number < GDA_BUILTIN_UNITS ? &kBuiltinUnits[number] : &gdaAddedUnits[number - GDA_BUILTIN_UNITS].entry;
}

int gdaUnitRatio(int from, int to, double* ratio) {
  if (!gdaUnitValid(from) || !gdaUnitValid(to)) return gdaGeneralErr;
  *ratio = gdaUnitEntry(from)->metres / gdaUnitEntry(to)->metres;
  return gdaNoErr;
}

// For example, 3 feet to yards is 3 * (0.3048 / 0.9144) = 1. An invalid unit leaves the result
// untouched.
int gdaUnitConvert(double value, int from, int to, double* result) {
  double ratio = 0;
  if (int status = gdaUnitRatio(from, to, &ratio)) return status;
  *result = value * ratio;
  return gdaNoErr;
}

// The factor counts base units: 6 with base 5 (foot) stores 6 * 0.3048 = 1.8288 metres.
int gdaUnitAdd(const char* system, const char* singular, const char* plural, const char* abbreviation, double factor,
               int base, int* number) {
  if (!gdaUnitValid(base) || gdaAddedCount >= GDA_ADDED_UNITS) return gdaGeneralErr;
  AddedUnit& u = gdaAddedUnits[gdaAddedCount];
  u.system = system ? system : "";
  u.singular = singular ? singular : "";
  u.plural = plural ? plural : "";
  u.hasAbbreviation = abbreviation != nullptr;
  u.abbreviation = abbreviation ? abbreviation : "";
  const int n = GDA_BUILTIN_UNITS + gdaAddedCount;
  u.entry = UnitEntry{n,
                      u.system.c_str(),
                      u.singular.c_str(),
                      u.plural.c_str(),
                      u.hasAbbreviation ? u.abbreviation.c_str() : nullptr,
                      factor * gdaUnitEntry(base)->metres};
  // Raised last, so the number becomes valid only when its entry is complete.
  ++gdaAddedCount;
  *number = n;
  return gdaNoErr;
}
