// The measurement page of the options window: the stored units it shows, what
// Apply stores and hands to the measuring tools, and Cancel.
#include <gtest/gtest.h>

#include <string>

#include "cv/editing/measureunits.h"
#include "gearkit/wpref.h"
#include "optionsdialog.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/list.h"

namespace measureoptionpage_test {

namespace {

using optionsdialog::On;
using optionsdialog::Page;
using optionsdialog::Press;

// An absent entry reads as "<absent>" and an emptied one as "", so the tests can tell the two
// apart. It also keeps a null from reaching the string constructor.
std::string Stored(const char* key) {
  const char* value = WPrefFetch(key);
  return value ? value : "<absent>";
}

// All cases share one process and one set of preferences. Each round stores its unit before
// opening the window and ends with Cancel, so that the next round opens a fresh window on the next
// stored unit.
TEST(MeasureUnitsOptionArea, ShowsTheListedEntryOfAStoredUnitAndApplyWithoutAChangeStoresNothing) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    struct Case {
      const char* key;
      const char* stored;
      const char* menu;
      // Index of the entry in the menu, counted from 0. It is -1 when no entry is chosen, as for
      // an empty or unlisted unit.
      int shown;
    } const cases[] = {
        {"Meas-LinearUnit", "", "LinearUnitsOM", -1},       {"Meas-LinearUnit", "km", "LinearUnitsOM", 1},
        {"Meas-LinearUnit", "Parsec", "LinearUnitsOM", -1}, {"Meas-LinearUnit", "Inches", "LinearUnitsOM", 7},
        {"Meas-AreaUnit", "square feet", "AreaUnitsOM", 5}, {"Meas-AngleUnit", "Radian", "AngleUnitsOM", 2},
    };
    for (const Case& c : cases) {
      WPrefSet(c.key, c.stored);
      // Read before the window opens, so the comparison after Apply holds whatever the value was,
      // even when the entry is absent.
      const std::string report = Stored("Meas-GenReportWindow");
      AppOptionsPanel* panel = optionsdialog::Open();
      ASSERT_NE(panel, nullptr);
      AppOptionPage* page = Page(panel, "MeasureUnitsOptionsA");
      ASSERT_NE(page, nullptr);
      auto* menu = On<WUXOptionMenu>(page, c.menu);
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(menu->GetSelection(), c.shown) << c.stored;
      Press(panel, "ApplyB");
      // For "Parsec" the menu has no choice, yet the stored text must survive Apply instead of
      // being replaced by an empty one.
      EXPECT_EQ(Stored(c.key), c.stored);
      EXPECT_EQ(Stored("Meas-GenReportWindow"), report);
      Press(panel, "CancelB");
    }
  });
}

TEST(MeasureUnitsOptionArea, ApplyStoresTheChosenUnitsAndHandsThemToTheMeasuringTools) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    // The units object fills absent units when it is made: made first, it
    // leaves the emptied angle alone.
    ASSERT_NE(GetMeasureUnits(), nullptr);
    WPrefSet("Meas-LinearUnit", "Meter");
    WPrefSet("Meas-AngleUnit", "");
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    panel->SelectPage("@Measurement:Measurement");
    AppOptionPage* page = Page(panel, "MeasureUnitsOptionsA");
    // Entry 3 is "Mile", and entry 2 of the area menu is "Hectares", as the stored texts below
    // confirm.
    On<WUXOptionMenu>(page, "LinearUnitsOM")->SetSelection(3, 1, 0);
    On<WUXOptionMenu>(page, "AreaUnitsOM")->SetSelection(2, 1, 0);
    On<WUXCheckBox>(page, "GenReportCB")->SetPressed(1, 1);
    Press(panel, "ApplyB");
    EXPECT_EQ(Stored("Meas-LinearUnit"), "Mile");
    EXPECT_EQ(Stored("Meas-AreaUnit"), "Hectares");
    // The angle menu had no choice: it stores none.
    EXPECT_EQ(Stored("Meas-AngleUnit"), "");
    EXPECT_EQ(Stored("Meas-GenReportWindow"), "True");
    // Asks the live units object as well, which existed before the window opened. The stored
    // preference alone would not show that the new unit reached it.
    EXPECT_STREQ(GetMeasureUnits()->GetDistanceUnit(), "Mile");
    EXPECT_STREQ(GetMeasureUnits()->GetAreaUnit(), "Hectares");
    Press(panel, "OkB");
    EXPECT_EQ(AppOptionsPanel::Current(), nullptr);
  });
}

TEST(MeasureUnitsOptionArea, CancelStoresNothingAndTheNextOpeningShowsTheStoredUnit) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    WPrefSet("Meas-LinearUnit", "Feet");
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    // Entry 0 differs from the stored "Feet", which is entry 5, so a Cancel that stored the choice
    // would show in the preference.
    On<WUXOptionMenu>(Page(panel, "MeasureUnitsOptionsA"), "LinearUnitsOM")->SetSelection(0, 1, 0);
    Press(panel, "CancelB");
    EXPECT_EQ(AppOptionsPanel::Current(), nullptr);
    EXPECT_EQ(Stored("Meas-LinearUnit"), "Feet");
    panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    // A 0 here would mean that the cancelled choice had outlived its window.
    EXPECT_EQ(On<WUXOptionMenu>(Page(panel, "MeasureUnitsOptionsA"), "LinearUnitsOM")->GetSelection(), 5);
    Press(panel, "CancelB");
  });
}

}  // namespace

}  // namespace measureoptionpage_test
