// Style list units: metre factors of each unit, the rescaling of chosen length parameters, the paper/ground
// conversion at a scale, the check of lengths against their limits, and the unit names shown to users.

#include "base/omxrst/artunits.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/low/heap.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"

namespace {

// Metres in one unit. The foot and inch values are the reciprocals of 3.28083989 and 39.37 in
// UnitsPerMetre, so converting there and back gives a factor of 1 to within rounding. Change both
// tables together.
double MetresPerUnit(int value) {
  switch (value) {
    case ART_UNIT_MM:
      return 0.001;
    case ART_UNIT_FOOT:
      return 0.30480000046573436;
    case ART_UNIT_INCH:
      return 0.025400050800101603;
    // ART_UNIT_METER has no case of its own and lands here with the unknown values.
    default:
      return 1;
  }
}

double UnitsPerMetre(int value) {
  switch (value) {
    case ART_UNIT_MM:
      return 1000;
    case ART_UNIT_FOOT:
      return 3.28083989;
    case ART_UNIT_INCH:
      return 39.37;
    default:
      return 1;
  }
}

// The scale serves as a factor in one direction and as a divisor in the other, so zero and
// infinity are both refused; isfinite also turns away NaN.
bool UsableScale(double scale) { return std::isfinite(scale) && scale > 0; }

// Calls visit(style, part index, declaration, current value) for every
// double parameter of every part whose id the filter accepts; visit answers
// false to skip the rest of that part.
template <typename Filter, typename Visit>
void EachLength(ARTStyleList_t* list, Filter accepts, Visit visit) {
  for (ARTStyle_t* style = ARTGetFirstStyle(list); style; style = ARTGetNextStyle(list)) {
    for (int p = 0; p < style->partCount; ++p) {
      const ARTPrimitiveDeclr_t* prim = ARTGetPrimitiveById(style->parts[p]->primitive);
      if (!prim) continue;
      for (int i = 0; i < prim->paramCount; ++i) {
        const ARTParamDeclr_t* d = ARTGetParamDeclrByIndex(prim->params[i]);
        // The type test has to come before the payload is read, because the cast below takes it
        // for a double.
        if (!d || d->type != ART_TYPE_DOUBLE || !accepts(d->id)) continue;
        // Setting a value puts another part in the style's place, so the
        // part is looked up afresh for every parameter.
        const ARTPart_t* part = style->parts[p];
        // values runs parallel to prim->params, so the same index i serves both; a null stands for
        // a parameter the part holds no value for.
        const ARTParameter_t* held = part->values ? part->values[i] : nullptr;
        // The number is copied out before visit runs, since visit may replace the part it was read
        // from.
        double value = *static_cast<const double*>(ARTParamPayloadOf(d, held));
        // Ends only the parameter loop: the style's next part is still visited.
        if (!visit(style, p, d, value)) break;
      }
    }
  }
}

void SetLength(ARTStyle_t* style, int part, const ARTParamDeclr_t* d, double value) {
  ARTSetPartParam(style, part, d->id, ART_TYPE_DOUBLE, ARTValue_t::Double(value));
}

}  // namespace

REPUnits_t ARTGetARTUnit(const ARTStyleList_t* list) {
  return list ? list->units : REPUnits_t{ART_UNITS_PAPER, ART_UNIT_MM};
}

// Changes the label only; the stored lengths are not rescaled.
void ARTSetARTUnit(ARTStyleList_t* list, REPUnits_t units) {
  if (list) list->units = units;
}

int ARTUNTGetUnitsType(const ARTStyleList_t* list) { return list ? list->units.type : 1; }

int ARTUNTGetUnitsValue(const ARTStyleList_t* list) { return list ? list->units.value : 1; }

// Goes through metres: foot to inch is 0.3048 * 39.37, about 12.
double ARTUNTGetUnitsFactors(int from, int to) { return MetresPerUnit(from) * UnitsPerMetre(to); }

// Leaves list->units as it was, and a second call multiplies the lengths again.
int ARTUnitsConversion(ARTStyleList_t* list, int from, int to) {
  return ARTConvertStyleListWithFactor(list, gpanGroundParameters, ARTUNTGetUnitsFactors(from, to));
}

int ARTConvertStyleListWithFactor(ARTStyleList_t* list, const int32_t* parameterIds, double factor) {
  if (!list || !parameterIds) return 0;
  EachLength(
      list, [parameterIds](int id) { return ARTIsParamList(parameterIds, id) != 0; },
      [factor](ARTStyle_t* style, int part, const ARTParamDeclr_t* d, double value) {
        SetLength(style, part, d, value * factor);
        return true;
      });
  return 1;
}

// The list's current type picks the direction. At scale 50000 a ground length of 25 m is
// multiplied by 1000 / 50000 and becomes 0.5 mm; back again, 0.5 is multiplied by 0.001 * 50000
// and gives 25.
int ARTPaperGroundConv(ARTStyleList_t* list, double scale) {
  // A scale of 0 (or none at all) would turn every length into an infinity
  // or a NaN, which the parameters then silently drop to their defaults.
  if (!list || !UsableScale(scale)) return 0;
  if (list->units.type == ART_UNITS_GROUND) {
    if (!ARTConvertStyleListWithFactor(list, gpanGroundParameters,
                                       ARTUNTGetUnitsFactors(ART_UNIT_METER, ART_UNIT_MM) / scale))
      return 0;
    // The units change only after the lengths are converted, so a failed conversion keeps the old
    // label.
    list->units = REPUnits_t{ART_UNITS_PAPER, ART_UNIT_MM};
    return 1;
  }
  if (!ARTConvertStyleListWithFactor(list, gpanGroundParameters,
                                     ARTUNTGetUnitsFactors(ART_UNIT_MM, ART_UNIT_METER) * scale))
    return 0;
  list->units = REPUnits_t{ART_UNITS_GROUND, ART_UNIT_METER};
  return 1;
}

int32_t* ARTValidateART(ARTStyleList_t* list, double scale, int fix) {
  if (!list || !UsableScale(scale)) return nullptr;
  const bool paper = list->units.type == ART_UNITS_PAPER;
  // Used for the comparison only; the list keeps its own units. A paper length of 0.5 mm at scale
  // 50000 is compared as 25.
  const double conversion = paper ? 0.001 * scale : 1 / scale;
  const double upperFactor = paper ? 1 : 1e-8;
  std::vector<int32_t> failed;
  EachLength(
      list, [](int id) { return ARTIsGroundParam(id) != 0; },
      [&](ARTStyle_t* style, int part, const ARTParamDeclr_t* d, double value) {
        const double converted = value * conversion;
        const double low = d->limits.d.low, high = d->limits.d.high * upperFactor;
        if (converted >= low && converted <= high) return true;
        failed.push_back(style->id);
        // Without fix a part is left at its first failing length, so it adds its style's id once
        // at most. With fix each failing length adds it, and either way an id can occur several
        // times.
        if (!fix) return false;
        // The limit is divided by the conversion to return to the list's own units: on a paper
        // list at scale 50000, an upper limit of 10 is stored as 0.2 mm.
        SetLength(style, part, d, converted < low ? low / conversion : d->limits.d.high / conversion * upperFactor);
        return true;
      });
  // The extra element holds the closing -1, so a list without failures gives an array of just -1,
  // not null.
  int32_t* ids = static_cast<int32_t*>(std::malloc((failed.size() + 1) * sizeof(int32_t)));
  if (!ids) return nullptr;
  std::copy(failed.begin(), failed.end(), ids);
  ids[failed.size()] = -1;
  return ids;
}

char* ARTUNTUnitsTypeText(const ARTStyleList_t* list) {
  if (!list) return nullptr;
  const char* format;
  switch (list->units.value) {
    case ART_UNIT_MM:
      format = "%s (mm)";
      break;
    case ART_UNIT_FOOT:
      format = "%s (Foot)";
      break;
    case ART_UNIT_INCH:
      return nullptr;
    default:
      format = "%s (Meter)";
      break;
  }
  // Any type other than ground is named as paper.
  const char* key = list->units.type == ART_UNITS_GROUND ? "@@Ground" : "@@Paper";
  char text[64];
  std::snprintf(text, sizeof text, format, key);
  return _HString(text);
}

StringList ARTUNTUnitsValueString(int unitsType) {
  if (unitsType == ART_UNITS_PAPER) return AddStringToList(AddStringToList(nullptr, "MM"), "Meter");
  if (unitsType == ART_UNITS_GROUND) return AddStringToList(nullptr, "Meter");
  return nullptr;
}

// The whole word must match: "Meters" or "Inch" gives millimetres.
int ARTUNTUnitsValueFromString(const char* text) {
  if (!text) return ART_UNIT_MM;
  if (strcasecmp(text, "Meter") == 0) return ART_UNIT_METER;
  if (strcasecmp(text, "Foot") == 0) return ART_UNIT_FOOT;
  return ART_UNIT_MM;
}
