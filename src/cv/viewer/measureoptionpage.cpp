// The measurement page of the options window: the linear, area and angle
// units the measuring tools report in, and whether they also write a report.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/measureunits.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/appoptionpages.h"
#include "cv/viewer/appoptionspanel.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"

namespace {

// The order here is a contract. The position of an item is the index that Load and Apply use in
// kMeasureAreaUnits, so Square Miles, at index 4, must also be the fifth unit there.
constexpr const char* kAreaUnitKeys =
    "@SquareMeters:Square Meters|@SquareKilometers:Square Kilometers|@@Hectares|@@Acres|@SquareMiles:Square "
    "Miles|@SquareFeet:Square Feet|@SquareMillimeters:Square Millimeters|@SquareInches:Square Inches";

struct UnitMenu {
  const char* key;
  const char* menuName;
  const char* labelName;
  const char* label;
  const char* items;
  // The stored values, at the items' indices, so that the stored value
  // never depends on the language.
  const char* values;
};
// The row number matters: 0 is distance, 1 area and 2 angle. Apply picks the MeasureUnits setter
// and the Decimal Degrees case by it, so a row cannot be moved on its own.
const UnitMenu kUnitMenus[] = {
    {"Meas-LinearUnit", "LinearUnitsOM", "LinearL", "@@Linear", kMeasureDistanceKeys, kMeasureDistanceUnits},
    {"Meas-AreaUnit", "AreaUnitsOM", "AreaL", "@@Area", kAreaUnitKeys, kMeasureAreaUnits},
    {"Meas-AngleUnit", "AngleUnitsOM", "AngleL", "@@Angle", kMeasureAngleKeys, kMeasureAngleUnits},
};
// Must equal the number of rows in kUnitMenus; the constructor also places exactly three pairs of
// label and menu by index.
constexpr int kMenuCount = 3;
constexpr const char* kReportKey = "Meas-GenReportWindow";

class MeasureUnitsOptionArea : public AppOptionPage {
 public:
  MeasureUnitsOptionArea(WUXParent* parent, const char* name, const char* title);
  const char* GetClassName() const override { return "MeasureUnitsOptionArea"; }
  void Apply() override;

 private:
  static void ChangeCB(XOMEvent* event);
  void Load();

  WUXOptionMenu* menus[kMenuCount] = {};
  WUXCheckBox* report = nullptr;
  // Set by ChangeCB, cleared by Load and Apply. While it is 0, Apply writes nothing.
  int modified = 0;
};

MeasureUnitsOptionArea::MeasureUnitsOptionArea(WUXParent* parent, const char* name, const char* title)
    : AppOptionPage(parent, name, title) {
  SetHelpTopic("Vezide_Rozezi|Measure_Units_Area");
  auto* units = new WUXArea(this, "UnitsA", wuxTitle, "@@Units", wuxEnd);
  auto* grid = new WUXArea(units, "UnitsSubA", wuxEnd);
  WUXElement* labels[kMenuCount] = {};
  for (int i = 0; i < kMenuCount; ++i) {
    const UnitMenu& row = kUnitMenus[i];
    const std::string text = OptionLabelText(row.label);
    labels[i] = new WUXLabel(grid, row.labelName, wuxText, text.c_str(), wuxEnd);
    menus[i] = new WUXOptionMenu(grid, row.menuName, wuxTokenString, row.items, wuxEnd);
  }
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, labels[0], wuxElement, menus[0], wuxElement, labels[1],
                 wuxElement, menus[1], wuxElement, labels[2], wuxElement, menus[2], wuxEnd);
  report = new WUXCheckBox(this, "GenReportCB", wuxText, "@GenReportCBT:Generate Report to Window", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, units, wuxElement, report, wuxEnd);
  // Load runs before the callbacks are added, so that filling the menus from the preferences does
  // not count as a change by the user.
  Load();
  for (WUXOptionMenu* menu : menus) menu->AddCallback(WUXValueChangedEvent::Code, ChangeCB, EvImmediate, this, nullptr);
  report->AddCallback(WUXSelectEvent::Code, ChangeCB, EvImmediate, this, nullptr);
}

void MeasureUnitsOptionArea::Load() {
  for (int i = 0; i < kMenuCount; ++i) {
    const char* stored = WPrefFetch(kUnitMenus[i].key);
    const int index = stored && *stored ? FindUnitInList(kUnitMenus[i].values, stored) : -1;
    // A unit the list does not hold is shown as no choice at all.
    if (index >= 0)
      menus[i]->SetSelection(index, 0, 0);
    else
      menus[i]->_SetSelection(-1, 0);
  }
  const char* generate = WPrefFetch(kReportKey);
  // A missing value, or any other than True (case ignored), leaves the box clear.
  report->SetPressed(generate && strcasecmp(generate, "True") == 0, 0);
  modified = 0;
}

void MeasureUnitsOptionArea::ChangeCB(XOMEvent* event) {
  DebugOver(2, "<MeasureUnitsOptionArea::ChangeCB\n");
  static_cast<MeasureUnitsOptionArea*>(event->GetTarget())->modified = 1;
}

void MeasureUnitsOptionArea::Apply() {
  if (!modified) return;
  for (int i = 0; i < kMenuCount; ++i) {
    const int index = menus[i]->GetSelection();
    // A menu without a choice leaves its preference as it is, including a unit that Load could not
    // find in the list.
    if (index < 0) continue;
    char* value = GetUnitFromList(kUnitMenus[i].values, index);
    const char* shown = menus[i]->GetText();
    // Here the shown text decides, compared with its translation: for Decimal Degrees the stored
    // value is Degrees, whatever the list holds at that index. The first copy is freed before it
    // is replaced.
    if (i == 2 && shown && strcmp(shown, NLSLookup("@DecimalDegrees:Decimal Degrees")) == 0) {
      std::free(value);
      value = strdup("Degrees");
    }
    if (value) WPrefSet(kUnitMenus[i].key, value);
    std::free(value);
  }
  WPrefSet(kReportKey, report->GetPressed() ? "True" : "False");
  // The units are read back from the preferences, not from the menus, so a menu without a choice
  // still hands on its stored unit. An empty preference leaves that unit of MeasureUnits
  // untouched.
  MeasureUnits* units = GetMeasureUnits();
  for (int i = 0; i < kMenuCount; ++i) {
    const char* stored = WPrefFetch(kUnitMenus[i].key);
    if (!stored || !*stored) continue;
    if (i == 0)
      units->SetDistanceUnit(stored);
    else if (i == 1)
      units->SetAreaUnit(stored);
    else
      units->SetAngleUnit(stored);
  }
  modified = 0;
}

}  // namespace

AppOptionPage* MakeMeasureUnitsOptionArea(WUXParent* parent, const char* name, const char* title) {
  return new MeasureUnitsOptionArea(parent, name, title);
}
