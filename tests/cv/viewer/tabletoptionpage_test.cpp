// The digitizing tablet page of the options window: the device interface it
// picks, the puck buttons it reads and stores, and the digitizer's reload.
#include <gtest/gtest.h>

#include <string>

#include "base/low/digtablet.h"
#include "gearkit/wpref.h"
#include "optionsdialog.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"

namespace tabletoptionpage_test {

namespace {

using optionsdialog::On;
using optionsdialog::Page;
using optionsdialog::Press;

int gReloads = 0;
void CountReload() { ++gReloads; }

std::string Stored(const char* key) {
  const char* value = WPrefFetch(key);
  return value ? value : "<absent>";
}

TEST(DIGTabletOptionArea, ReadsButtonsUpToTheFirstMissingKeyAndStoresThemWithoutAGap) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    AppOptionsSetTabletReload(CountReload);
    WPrefSet("DIG-API", "0");
    WPrefSet("DIG-ButtonAssignment 1", "ZoomOut^1");
    WPrefSet("DIG-ButtonAssignment 2", "Enter");
    WPrefSet("DIG-ButtonAssignment 3", "Escape^4");
    WPrefSet("DIG-ButtonAssignment 5", "ZoomIn^2");
    AppOptionsPanel* panel = optionsdialog::Open();
    AppOptionPage* page = Page(panel, "DIGTabletOptionA");
    ASSERT_NE(page, nullptr);
    if (!DIGWintabTablet::AsAWintabDriver())
      EXPECT_EQ(On<WUXRadioManager>(page, "APISelectionRM")->GetSelection(), 1) << "generic without a driver";
    EXPECT_STREQ(On<WUXTextField>(page, "DeviceCB")->GetText(), "COM1");
    auto* number = On<WUXTextField>(page, "ButtonTF");
    auto* action = On<WUXOptionMenu>(page, "ButtonOM");
    auto* modifier = On<WUXOptionMenu>(page, "ModifierOM");
    struct Case {
      const char* button;
      const char* shown;
      const char* action;
      int modifier;
    } const cases[] = {{"1", "1", "ZoomOut", 1}, {"2", "2", "Enter", 0}, {"3", "3", "Escape", 2},
                       {"4", "4", "Delete", 0},  {"5", "5", "None", 0},  {"0", "1", "ZoomOut", 1},
                       {"40", "32", "None", 0}};
    for (const Case& c : cases) {
      number->SetText(c.button, 1);
      programstart::Settle();
      EXPECT_STREQ(number->GetText(), c.shown) << c.button;
      EXPECT_STREQ(action->GetText(), c.action) << c.button;
      EXPECT_EQ(modifier->GetSelection(), c.modifier) << c.button;
    }
    EXPECT_FALSE(modifier->IsSensitive()) << "no modifier for None";

    // ZoomIn with Shift+Alt on button 7: 5 and 6 are stored as None.
    number->SetText("7", 1);
    action->SetText("ZoomIn", 1);
    modifier->SetSelection(5, 1, 0);
    programstart::Settle();
    EXPECT_TRUE(modifier->IsSensitive());
    Press(panel, "ApplyB");
    struct Key {
      const char* key;
      const char* value;
    } const keys[] = {{"DIG-ButtonAssignment 1", "ZoomOut^1"},
                      {"DIG-ButtonAssignment 2", "Enter^0"},
                      {"DIG-ButtonAssignment 3", "Escape^4"},
                      {"DIG-ButtonAssignment 4", "Delete^0"},
                      {"DIG-ButtonAssignment 5", "None^0"},
                      {"DIG-ButtonAssignment 6", "None^0"},
                      {"DIG-ButtonAssignment 7", "ZoomIn^3"},
                      {"DIG-ButtonAssignment 8", "<absent>"},
                      {"DIG-Device", "COM1"}};
    for (const Key& k : keys) EXPECT_EQ(Stored(k.key), k.value) << k.key;
    EXPECT_EQ(gReloads, 1);
    // Apply again without a change, and Cancel, leave the digitizer alone.
    Press(panel, "ApplyB");
    Press(panel, "CancelB");
    EXPECT_EQ(gReloads, 1);
  });
}

}  // namespace

}  // namespace tabletoptionpage_test
