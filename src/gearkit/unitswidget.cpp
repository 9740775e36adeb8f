// The unit names, each field's stored value and its shown text, clamping
// of typed values, and the conversion of every field when the units
// change, geocoded units among them.
#include "gearkit/unitswidget.h"

#include <strings.h>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/nls.h"
#include "base/low/units.h"
#include "gearkit/wpref.h"
#include "wux/element.h"
#include "wux/events.h"

namespace {

// Keeps a full-precision number behind text that shows only a rounded form of it. The base widget
// holds one entry per field, and an edit reaches it through FieldChangedCB, which calls the
// virtual FieldChanged. The derived widget adds a current unit, an index into this table, and
// converts on the way out or when the units change. WriteShown records the number the text stands
// for, so that CurrentValue can tell a user's edit from mere rounding. In geocoded units edits are
// ignored and stored values go out unconverted.
const char* const kUnitKeys[] = {"@@Millimeters",
                                 "@@Inches",
                                 "@@Points",
                                 "@@Picas",
                                 "@@Degrees",
                                 "@@Minutes",
                                 "@@Seconds",
                                 "@@Radian",
                                 "@@Gradient",
                                 "@@Mils",
                                 "@@Meter",
                                 "@@Km",
                                 "@@Mile",
                                 "@USMile:US Mile",
                                 "@USFeet:US feet",
                                 "@@Feet",
                                 "@@Yards",
                                 "@NautMile:Nautical mile",
                                 "@UKNautMile:UK Nautical mile",
                                 "@@Geocoded",
                                 "@@Centimeter",
                                 "EOL"};
constexpr int kUnitCount = sizeof kUnitKeys / sizeof kUnitKeys[0];
// The position of "@@Geocoded" in the table above, counted from 0; it must move with that entry
// when names are inserted before it.
constexpr int kGeocoded = 19;

double TextNumber(const WUXElement* field) {
  const char* text = field->GetText();
  // atof reads the leading number, so "12 mm" gives 12 and text that starts with no number gives
  // 0.
  return text ? std::atof(text) : 0.0;
}

void FieldChangedCB(XOMEvent* event) {
  // The user data is the `this` that AddField registered, already a BaseUnitsWidget pointer, so
  // the static cast is exact.
  auto* widget = static_cast<BaseUnitsWidget*>(event->GetUserData());
  if (auto* field = dynamic_cast<WUXElement*>(event->GetSource())) widget->FieldChanged(field);
}

}  // namespace

BaseUnitsWidget::BaseUnitsWidget() = default;

// Only the entry array is owned; the fields belong to others.
BaseUnitsWidget::~BaseUnitsWidget() { delete[] entries; }

// The array grows by one and the old entries are copied over, so references to entries held from
// before are invalid afterwards. Value and shown both start at 0, so a field that already reads
// "5" counts as edited and CurrentValue gives 0 + (5 - 0) = 5.
void BaseUnitsWidget::AddField(WUXElement* field, double minimum, double maximum, int clamp) {
  auto* grown = new Entry[count + 1];
  for (int i = 0; i < count; ++i) grown[i] = entries[i];
  grown[count] = {field, 0.0, 0.0, minimum, maximum, clamp};
  delete[] entries;
  entries = grown;
  ++count;
  if (field) field->AddCallback(WUXValueChangedEvent::Code, FieldChangedCB, EvImmediate, nullptr, this);
}

int BaseUnitsWidget::FindField(const WUXElement* field) const {
  for (int i = 0; i < count; ++i)
    if (entries[i].field == field) return i;
  return -1;
}

// The cast for "%d" is needed because a variadic call does not convert a double to int. Reading
// the number back from the text makes `shown` carry the same rounding as the field: 3.14159 with
// "%.2f" stores 3.14.
void BaseUnitsWidget::WriteShown(Entry& entry, const char* format, double value) {
  char text[512];
  if (std::strcmp(format, "%d") == 0)
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
  else
    std::snprintf(text, sizeof text, format, value);
  entry.field->SetText(text, 0);
  entry.shown = std::atof(text);
}

void BaseUnitsWidget::SetValue(double value, WUXElement* field) {
  const int i = FindField(field);
  if (i < 0) return;
  entries[i].value = value;
  WriteShown(entries[i], "%.2f", value);
}

void BaseUnitsWidget::SetValue(int value, WUXElement* field) {
  const int i = FindField(field);
  if (i < 0) return;
  entries[i].value = value;
  WriteShown(entries[i], "%d", value);
}

double BaseUnitsWidget::GetStoredValue(const WUXElement* field) const {
  const int i = FindField(field);
  return i < 0 ? 0.0 : entries[i].value;
}

// Adds only the difference between the text and what was last written. With value 3.14159 shown as
// 3.14, an untouched field gives 3.14159 again, while a text changed to 4.14 gives 4.14159.
double BaseUnitsWidget::CurrentValue(const Entry& entry) {
  return entry.value + (TextNumber(entry.field) - entry.shown);
}

void BaseUnitsWidget::FieldChanged(WUXElement* field) {
  const int i = FindField(field);
  if (i < 0) return;
  Entry& entry = entries[i];
  const char* text = field->GetText();
  // An emptied field gets its stored value back instead of being read as 0.
  if (!text || !*text) {
    WriteShown(entry, "%f", entry.value);
    entry.shown = entry.value;
    return;
  }
  double number = std::atof(text);
  bool clamped = false;
  // Clamping needs the flag and bounds in order; a minimum above the maximum turns it off. With 0
  // to 10, a typed 12 is stored as 10 and the text rewritten as "10.000000"; a number within the
  // bounds leaves the text as typed.
  if (entry.clamp && entry.minimum <= entry.maximum) {
    if (number < entry.minimum) number = entry.minimum, clamped = true;
    if (number > entry.maximum) number = entry.maximum, clamped = true;
  }
  entry.value = entry.shown = number;
  if (clamped) WriteShown(entry, "%f", number);
}

UpdateUnitsWidget::UpdateUnitsWidget(int unitIndex) : units(unitIndex) {}

bool UpdateUnitsWidget::IsGeocoded() const { return units == kGeocoded; }

void UpdateUnitsWidget::FieldChanged(WUXElement* field) {
  if (!IsGeocoded()) BaseUnitsWidget::FieldChanged(field);
}

// The factors work as units per common base: if the target's factor is 25.4 times the current one,
// 2 becomes 50.8. The target name alone picks the angular or linear table, and the current units
// are looked up in that same table.
double UpdateUnitsWidget::Convert(double value, const char* name) const {
  const char* current = GetUnitsName();
  if (IsAngularUnits(name)) return value * GetAngularConversionFactor(name) / GetAngularConversionFactor(current);
  return value * GetLinearConversionFactor(name) / GetLinearConversionFactor(current);
}

void UpdateUnitsWidget::SetUnits(const char* name) {
  if (IsGeocoded() || !name) return;
  for (int i = 0; i < count; ++i) {
    // Starts from CurrentValue, so an edit not yet taken in is converted too. The stored result
    // keeps full precision and only the text is rounded to two decimals.
    entries[i].value = Convert(CurrentValue(entries[i]), name);
    WriteShown(entries[i], "%.2f", entries[i].value);
  }
  // Must follow the loop, since Convert divides by the factor of the units still current.
  SetUnitIndex(name);
}

double* UpdateUnitsWidget::GetValues(const char* name, int* valueCount) const {
  if (valueCount) *valueCount = count;
  if (!count) return nullptr;
  auto* values = new double[count];
  for (int i = 0; i < count; ++i) values[i] = IsGeocoded() ? entries[i].value : Convert(CurrentValue(entries[i]), name);
  return values;
}

double UpdateUnitsWidget::GetValueAsDouble(const char* name, const WUXElement* field) const {
  const int i = FindField(field);
  // Unlike GetStoredValue, which answers 0 here, this result can't be mistaken for an ordinary
  // zero.
  if (i < 0) return -DBL_MAX;
  return IsGeocoded() ? entries[i].value : Convert(CurrentValue(entries[i]), name);
}

// The value is taken as already in the named units. Other fields keep their numbers unconverted;
// SetUnits is the call that converts them.
void UpdateUnitsWidget::SetValue(const char* name, WUXElement* field, double value) {
  BaseUnitsWidget::SetValue(value, field);
  SetUnitIndex(name);
}

void UpdateUnitsWidget::SetUnitIndex(const char* name) {
  if (!name || strcasecmp(name, "Percent") == 0) return;
  const char* wanted = ValidateUnit(name);
  if (!wanted) return;
  for (int i = 0; i < kUnitCount; ++i) {
    // The comparison ignores case and uses the looked-up text of the key, not the key itself.
    if (strcasecmp(NLSLookup(kUnitKeys[i]), wanted) == 0) {
      units = i;
      return;
    }
  }
}

const char* UpdateUnitsWidget::GetUnitsName() const {
  return units >= 0 && units < kUnitCount ? NLSLookup(kUnitKeys[units]) : nullptr;
}

char* GetPreferredUnits() {
  // Both paths return a strdup copy, so the caller can free the result whether the preference
  // existed or not.
  if (const char* units = WPrefFetch("Units")) return strdup(units);
  WPrefSet("Units", "mm");
  char factor[64];
  std::snprintf(factor, sizeof factor, "%f", 1.0);
  WPrefSet("UnitFactor", factor);
  return strdup("mm");
}
