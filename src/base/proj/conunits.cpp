#include "base/proj/conunits.h"

#include <strings.h>

#include "base/proj/geosys.h"

namespace {

struct Unit {
  const char* name;
  double size;  // metres, or square metres, per unit
};

const Unit kLinearUnits[] = {
    {"Millimeters", 0.001},   {"Centimeters", 0.01},          {"Meters", 1.0},
    {"Kilometers", 1000.0},   {"Inches", 0.0254},             {"Feet", 0.3048},
    {"US feet", 0.3048006096012192}, {"Yards", 0.9144},       {"Miles", 1609.344},
    {"US Miles", 1609.34721869},     {"Nautical miles", 1852.0}, {"UK Nautical miles", 1853.184}};

// Acres are 4047 square metres here, as the unit lists have always shown them.
const Unit kAreaUnits[] = {{"Square Millimeters", 1e-06}, {"Square Meters", 1.0},
                           {"Hectares", 10000.0},         {"Square Kilometers", 1000000.0},
                           {"Square Inches", 0.00064516}, {"Square Feet", 0.09290304},
                           {"Acres", 4047.0},             {"Square Miles", 2589988.110336}};

enum Kind { kPixel, kDegrees, kFeet, kOther };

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

template <size_t N>
double Factor(const char* geosys, const char* unitName, const Unit (&table)[N], double degree, double foot) {
  Kind kind = KindOf(geosys);
  if (kind == kPixel || !unitName) return 1.0;
  double size = kind == kDegrees ? degree : kind == kFeet ? foot : 1.0;
  for (const Unit& u : table)
    if (strcasecmp(u.name, unitName) == 0) return size / u.size;
  return 1.0;
}

}  // namespace

double CONGetLinearConversionFactor(const char* geosys, const char* unitName) {
  return Factor(geosys, unitName, kLinearUnits, 111200.0, 0.3048);
}

double CONGetAreaConversionFactor(const char* geosys, const char* unitName) {
  return Factor(geosys, unitName, kAreaUnits, 12365440000.0, 0.09290304);
}
