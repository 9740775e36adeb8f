// The display window pages of the options window: the texture limit's
// choice, the layer manager's columns, the zoom window's sizes and bars,
// and the overview's switches.
#include <gtest/gtest.h>

#include <string>

#include "gearkit/wpref.h"
#include "optionsdialog.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"

namespace displayoptionpages_test {

namespace {

using optionsdialog::On;
using optionsdialog::Page;
using optionsdialog::Press;

// Reads the preference store directly, so a check sees what was stored and not what a control
// shows. A key with no value gives "<absent>", because building a std::string from a null pointer
// is undefined and an empty text could be a stored value.
std::string Stored(const char* key) {
  const char* value = WPrefFetch(key);
  return value ? value : "<absent>";
}

TEST(OpenGLOptionArea, AFirstOpeningSettlesAutoAndAStoredSizeShowsTheManualChoice) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    // The key has to be missing here, or the Auto found after Cancel would not show that opening
    // the window wrote it.
    ASSERT_EQ(Stored("TextureSize"), "<absent>");
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    Press(panel, "CancelB");
    EXPECT_EQ(Stored("TextureSize"), "Auto") << "kept through Cancel";
    // One round: the text stored before the window opens, the radio index (0 automatic, 1 manual),
    // the state and text of the size menu, and the text stored after Apply. For example "700"
    // selects the manual choice, but the menu shows 512, so Apply replaces 700 with 512; "AUTO"
    // comes back spelled "Auto".
    struct Case {
      const char* stored;
      int choice;
      bool menuSensitive;
      const char* menu;
      const char* applied;
    } const cases[] = {{"AUTO", 0, false, "512", "Auto"},
                       {"auto", 0, false, "512", "Auto"},
                       {"2048", 1, true, "2048", "2048"},
                       {"700", 1, true, "512", "512"}};
    for (const Case& c : cases) {
      // Stored before the window opens, since the checks below read the controls as the opening
      // page filled them.
      WPrefSet("TextureSize", c.stored);
      panel = optionsdialog::Open();
      AppOptionPage* page = Page(panel, "OpenGLOptionA");
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(On<WUXRadioManager>(page, "MaximumTextureSizeRM")->GetSelection(), c.choice) << c.stored;
      auto* menu = On<WUXOptionMenu>(page, "MaximumTextureSizeOM");
      EXPECT_EQ(menu->IsSensitive() != 0, c.menuSensitive) << c.stored;
      EXPECT_STREQ(menu->GetText(), c.menu) << c.stored;
      Press(panel, "ApplyB");
      EXPECT_EQ(Stored("TextureSize"), c.applied) << c.stored;
      // Apply leaves the window up, so Cancel ends the round and the next one opens on its own
      // stored value.
      Press(panel, "CancelB");
    }
    // Choosing the manual size makes the menu sensitive; its item is stored.
    WPrefSet("TextureSize", "Auto");
    panel = optionsdialog::Open();
    AppOptionPage* page = Page(panel, "OpenGLOptionA");
    On<WUXRadioManager>(page, "MaximumTextureSizeRM")->SetSelection(1, 1, 0);
    EXPECT_TRUE(On<WUXOptionMenu>(page, "MaximumTextureSizeOM")->IsSensitive());
    On<WUXOptionMenu>(page, "MaximumTextureSizeOM")->SetSelection(3, 1, 0);
    Press(panel, "OkB");
    EXPECT_EQ(Stored("TextureSize"), "4096");
  });
}

TEST(ZoomOptionArea, KeepEqualCopiesOneSizeIntoTheOtherAndApplyStoresBoth) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    // Two different sizes, so that a copy from one field to the other shows.
    WPrefSet("DefaultZoomWindowXSize", "256");
    WPrefSet("DefaultZoomWindowYSize", "300");
    AppOptionsPanel* panel = optionsdialog::Open();
    AppOptionPage* page = Page(panel, "ZoomOptionsA");
    ASSERT_NE(page, nullptr);
    auto* keep = On<WUXCheckBox>(page, "WinSizeKeepEqualCB");
    auto* x = On<WUXTextField>(page, "DefaultXSizeA");
    auto* y = On<WUXTextField>(page, "DefaultYSizeA");
    EXPECT_FALSE(keep->GetPressed());
    EXPECT_STREQ(x->GetText(), "256");
    EXPECT_STREQ(y->GetText(), "300");
    keep->SetPressed(1, 0);
    // SetPressed changes the box's state; the select event stands in for the user's click and is
    // what the page reacts to. Settle lets it be handled before y is read, which goes from 300 to
    // 256.
    keep->SendEvent(new WUXSelectEvent(nullptr));
    programstart::Settle();
    EXPECT_STREQ(y->GetText(), "256");
    // The copy works in the other direction too: 400 typed into y replaces the 256 in x.
    y->SetText("400", 1);
    programstart::Settle();
    EXPECT_STREQ(x->GetText(), "400");
    On<WUXCheckBox>(page, "ShowStatusBarCB")->SetPressed(0, 0);
    Press(panel, "ApplyB");
    EXPECT_EQ(Stored("DefaultZoomWindowXSize"), "400");
    EXPECT_EQ(Stored("DefaultZoomWindowYSize"), "400");
    EXPECT_EQ(Stored("ShowZoomWindowMessageBar"), "False");
    // The toolbar's box was not touched, so Apply leaves its key unwritten.
    EXPECT_EQ(Stored("ShowZoomWindowToolbar"), "<absent>");
    // A size out of the range keeps the stored one.
    keep->SetPressed(0, 0);
    x->SetText("20", 1);
    Press(panel, "ApplyB");
    // 400 comes from the Apply before; the refused 20 neither replaces nor clears it.
    EXPECT_EQ(Stored("DefaultZoomWindowXSize"), "400");
    Press(panel, "CancelB");
  });
}

// Changes one switch on each of two pages and applies once, which must store both.
TEST(LayerManagerAndOverviewOptionAreas, ApplyStoresTheColumnAndOverviewSwitches) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    AppOptionsPanel* panel = optionsdialog::Open();
    AppOptionPage* columns = Page(panel, "LayerManagerOptionsA");
    ASSERT_NE(columns, nullptr);
    ASSERT_NE(On<WUXCheckBox>(columns, "ShowNameCB"), nullptr);
    // The name column's box is insensitive, so a user cannot switch that column off.
    EXPECT_FALSE(On<WUXCheckBox>(columns, "ShowNameCB")->IsSensitive());
    On<WUXCheckBox>(columns, "ShowOpacityCB")->SetPressed(0, 0);
    AppOptionPage* overview = Page(panel, "OverviewOptionsA");
    ASSERT_NE(overview, nullptr);
    EXPECT_TRUE(On<WUXCheckBox>(overview, "ShowVectorCB")->GetPressed());
    On<WUXCheckBox>(overview, "ShowVectorCB")->SetPressed(0, 0);
    Press(panel, "ApplyB");
    EXPECT_EQ(Stored("LyrMgr-VisibleOpacity"), "False");
    EXPECT_EQ(Stored("ShowOverviewVector"), "False");
    EXPECT_EQ(Stored("ShowOverviewImagery"), "<absent>");
    // The view box keeps its red, now stored.
    EXPECT_EQ(Stored("OverviewBBoxRedColor"), "255");
    // Unlike the untouched imagery switch, the untouched colour is written by Apply, with a key
    // for each component.
    EXPECT_EQ(Stored("OverviewBBoxGreenColor"), "0");
    Press(panel, "CancelB");
  });
}

}  // namespace

}  // namespace displayoptionpages_test
