// The shared measure units seeded from the preferences, and the lookups of unit names, message keys, short
// labels and area factors.
#include "cv/editing/measureunits.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "gearkit/wpref.h"

namespace {

// The constructor sets this and the destructor clears it, so the pointer follows the most recently
// built instance and not just the one made by GetMeasureUnits().
MeasureUnits* gInstance = nullptr;

struct UnitLabel {
  const char* name;
  const char* label;
};

// The last row ends the table by its null label, so a real unit needs a non-null one or the rows
// after it are never reached. Labels go through NLSLookup() before they are handed out.
const UnitLabel kLabels[] = {
    {"Meter", "@@m"},
    {"Km", "@@km"},
    {"Centimeter", "@@cm"},
    {"Mile", "@GCTPUnitsShortUSMi:US mi"},
    {"Yards", "@@yd"},
    {"Feet", "@@ft"},
    {"Points", "Points"},
    {"Inches", "@@in"},
    {"Pica", "Picas"},
    {"Millimeters", "@@mm"},
    {"Square Meters", "@GCTPUnitsShortSqM:sq m"},
    {"Square Kilometers", "@GCTPUnitsShortSqKm:sq km"},
    {"Hectares", "@GCTPUnitsShortHa:ha"},
    {"Acres", "@GCTPUnitsShortAc:ac"},
    {"Square Miles", "@GCTPUnitsShortSqMi:sq mi"},
    {"Square Feet", "@GCTPUnitsShortSqFt:sq ft"},
    {"Square Millimeters", "@GCTPUnitsShortSqMm:sq mm"},
    {"Square Inches", "@GCTPUnitsShortSqIn:sq in"},
    {"Degrees", "d"},
    {"Radian", "r"},
    {"Deg.Min.Sec.", "dms"},
    {"EOL", nullptr},
};

struct AreaFactor {
  const char* name;
  double factor;
};

// Ground units count from square metres and paper units from square millimetres: 20000 sq m times
// 0.0001 gives 2 hectares, and 645.16 sq mm times 0.00155 gives 1 square inch.
const AreaFactor kAreaFactors[] = {
    {"Square Meters", 1.0},
    {"Square Kilometers", 1e-06},
    {"Hectares", 0.0001},
    {"Acres", 0.00024709661477637757},
    {"Square Miles", 3.862672714582092e-07},
    {"Square Feet", 10.763910416709722},
    {"Square Millimeters", 1.0},
    {"Square Inches", 0.0015500031000062},
    {"EOL", 0.0},
};

// A null on either side matches nothing, so the table lookups accept a null name.
bool SameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// The item at the index of a "|" list as a span; false past either end.
bool ListItem(const char* list, int index, const char** start, size_t* length) {
  if (!list || index < 0) return false;
  const char* item = list;
  // Steps over one separator per index. In "Meter|Km" index 1 lands on "Km", while index 2 finds
  // no further separator and fails.
  for (int i = 0; i < index; ++i) {
    item = std::strchr(item, '|');
    if (!item) return false;
    ++item;
  }
  const char* end = std::strchr(item, '|');
  *start = item;
  *length = end ? static_cast<size_t>(end - item) : std::strlen(item);
  return true;
}

// The position in names selects the key, so both lists must keep the same order: "Radian" is item
// 2 and yields "@@Radian". An unknown name gives -1, which ListItem() rejects, so the answer is
// null.
char* KeyOf(const char* names, const char* keys, const char* name) {
  return name ? GetUnitFromList(keys, FindUnitInList(names, name)) : nullptr;
}

char* PreferredUnit(const char* key, const char* fallback) {
  const char* stored = WPrefFetch(key);
  // An empty preference counts as unset, and the fallback is then stored as the preference too.
  if (!stored || !*stored) {
    WPrefSet(key, fallback);
    stored = fallback;
  }
  return strdup(stored);
}

const char* Replace(char** field, const char* name, int* changed) {
  // Copied before the old string is freed, so a caller may pass the string a getter returned. Null
  // is stored as an empty string.
  char* copy = strdup(name ? name : "");
  std::free(*field);
  *field = copy;
  *changed = 1;
  return copy;
}

}  // namespace

MeasureUnits::MeasureUnits() : TYRNObject(nullptr, "TYRNMeasureUnits") {
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "MeasureUnits", "TYRNObject", nullptr);
    return 1;
  }();
  (void)registered;
  // Seeding bypasses the setters, so a new instance starts with the changed flag at 0.
  distanceUnit = PreferredUnit("Meas-LinearUnit", "Meter");
  areaUnit = PreferredUnit("Meas-AreaUnit", "Square Meters");
  angleUnit = PreferredUnit("Meas-AngleUnit", "Degrees");
  gInstance = this;
}

MeasureUnits::~MeasureUnits() {
  std::free(distanceUnit);
  std::free(areaUnit);
  std::free(angleUnit);
  if (gInstance == this) gInstance = nullptr;
}

const char* MeasureUnits::SetDistanceUnit(const char* name) { return Replace(&distanceUnit, name, &changed); }
const char* MeasureUnits::SetAreaUnit(const char* name) { return Replace(&areaUnit, name, &changed); }
const char* MeasureUnits::SetAngleUnit(const char* name) { return Replace(&angleUnit, name, &changed); }

MeasureUnits* GetMeasureUnits() {
  // The result of new is not assigned here because the constructor stores it in gInstance.
  if (!gInstance) new MeasureUnits();
  return gInstance;
}

int FindUnitInList(const char* list, const char* name) {
  if (!list || !name) return -1;
  const size_t wanted = std::strlen(name);
  const char* start = nullptr;
  size_t length = 0;
  // Lengths are compared first, so "Deg" does not match "Degrees" by its prefix.
  for (int i = 0; ListItem(list, i, &start, &length); ++i)
    if (length == wanted && strncasecmp(start, name, length) == 0) return i;
  return -1;
}

char* GetUnitFromList(const char* list, int index) {
  const char* start = nullptr;
  size_t length = 0;
  return ListItem(list, index, &start, &length) ? strndup(start, length) : nullptr;
}

char* AngleUnitKey(const char* name) { return KeyOf(kMeasureAngleUnits, kMeasureAngleKeys, name); }
char* LinearUnitKey(const char* name) { return KeyOf(kMeasureDistanceUnits, kMeasureDistanceKeys, name); }

const char* UnitShortLabel(const char* name) {
  for (const UnitLabel* entry = kLabels; entry->label; ++entry)
    if (SameName(entry->name, name)) return NLSLookup(entry->label);
  return nullptr;
}

double AreaUnitFactor(const char* name) {
  // Stops before the end row is compared, so asking for "EOL" gives 0.0 like any unknown name.
  for (const AreaFactor* entry = kAreaFactors; std::strcmp(entry->name, "EOL") != 0; ++entry)
    if (SameName(entry->name, name)) return entry->factor;
  return 0.0;
}

int IsPaperMeasureUnit(const char* name) {
  static const char* const paper[] = {"Points", "Inches", "Pica", "Millimeters", "Square Millimeters", "Square Inches"};
  for (const char* unit : paper)
    if (SameName(unit, name)) return 1;
  return 0;
}
