// The digitizing tablet page of the options window: the device interface it
// picks, the puck buttons it reads and stores, and the digitizer's reload.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../base/low/pty_pair.h"
#include "base/low/digtablet.h"
#include "base/low/environment.h"
#include "cv/attrtables/digtestpanel.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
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

// "tablet.def" of the test's own: one pad reporting "XXXXX,YYYYY,N".
std::string gDefinition;
char* FindDefinition(const char*, const char* name) {
  return std::strcmp(name, "tablet.def") == 0 ? strdup(gDefinition.c_str()) : nullptr;
}

// The program's digitizer as the test window sees it.
int gDigitizerOpen = 0;
std::vector<int> gDigitizerSet;
int IsOpen() { return gDigitizerOpen; }
void SetOpen(int open) {
  gDigitizerSet.push_back(open);
  gDigitizerOpen = open;
}

// "Test connection..." on the generic device: one window however often it
// is pressed, the pad's records shown as they come over the line, the
// program's digitizer closed meanwhile and given back when the window goes.
TEST(DIGTabletOptionArea, TestConnectionShowsThePucksReportsWhileTheDigitizerWaits) {
  IN_FRESH_PROCESS([] {
    PtyPair line;
    ASSERT_TRUE(line.ok());
    TempDir dir;
    gDefinition = dir.file("tablet.def");
    WriteFile(gDefinition,
              "TABLET(1)\nNAME(Pty Pad)\nFORMAT(XXXXX,YYYYY,N)\nBAUD(4800)\nPARITY(0)\nDATA(8)\nSTOP(1)\n");
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    IMPOverrideFindFileFunc(FindDefinition);
    DIGTestConnectionPanel::SetDigitizerState(IsOpen, SetOpen);
    WPrefSet("DIG-API", "1");
    WPrefSet("DIG-Device", line.path());
    WPrefSet("DIG-Tablet", "Pty Pad");
    for (const int wasOpen : {1, 0}) {
      gDigitizerOpen = wasOpen;
      gDigitizerSet.clear();
      AppOptionsPanel* panel = optionsdialog::Open();
      AppOptionPage* page = Page(panel, "DIGTabletOptionA");
      ASSERT_NE(page, nullptr);
      ASSERT_EQ(On<WUXRadioManager>(page, "APISelectionRM")->GetSelection(), 1);
      EXPECT_STREQ(On<WUXTextField>(page, "DeviceCB")->GetText(), line.path());
      // While the window reads the line the program is never idle: the
      // steps run the program's rounds until what they wait for shows.
      auto click = [](WUXParent* in, const char* name) { FindBelow(in, name)->SendEvent(new WUXSelectEvent(nullptr)); };
      click(panel, "TestConnectionB");
      ASSERT_TRUE(programstart::PumpUntil([] {
        return DIGTestConnectionPanel::Current() && DIGTestConnectionPanel::Current()->IsShowing();
      })) << wasOpen;
      DIGTestConnectionPanel* test = DIGTestConnectionPanel::Current();
      EXPECT_EQ(gDigitizerOpen, 0) << wasOpen;
      click(panel, "TestConnectionB");
      ASSERT_TRUE(programstart::PumpUntil([] { return true; }));
      EXPECT_EQ(DIGTestConnectionPanel::Current(), test) << "one window";
      ASSERT_NE(FindBelow(test, "DeviceStringA"), nullptr);
      auto text = [&](const char* name) {
        auto* field = dynamic_cast<WUXTextField*>(FindBelow(test, name));
        return std::string(field && field->GetText() ? field->GetText() : "<none>");
      };
      EXPECT_EQ(text("XTF"), "");
      line.Send("00123,00456,2");
      EXPECT_TRUE(programstart::PumpUntil([&] { return text("XTF") == "123"; })) << text("XTF");
      EXPECT_EQ(text("YTF"), "456");
      EXPECT_EQ(text("ButtonTF"), "2");
      EXPECT_EQ(text("DeviceStringTF"), "00123,00456,2");
      click(test, "OkB");
      ASSERT_TRUE(programstart::PumpUntil([] { return DIGTestConnectionPanel::Current() == nullptr; }));
      EXPECT_EQ(gDigitizerOpen, wasOpen) << "given back as it was";
      Press(panel, "CancelB");
    }

    // Without a device and a definition the window reads the system's
    // tablet driver and has no record row.
    ASSERT_NE(ViewerWindow(), nullptr);
    DIGTestConnectionPanel* system = DIGTestConnectionPanel::Get(ViewerWindow()->GetToolkitWindow(), nullptr, nullptr);
    ASSERT_NE(system, nullptr);
    system->Popup(0, static_cast<const WUXArray*>(nullptr));
    ASSERT_TRUE(programstart::PumpUntil([&] { return system->IsShowing() && system->GetTablet(); }));
    EXPECT_EQ(FindBelow(system, "DeviceStringA"), nullptr);
    EXPECT_NE(FindBelow(system, "XTF"), nullptr);
    EXPECT_NE(dynamic_cast<DIGWintabTablet*>(system->GetTablet()), nullptr);
    system->Popdown();
    programstart::Settle();
    EXPECT_EQ(DIGTestConnectionPanel::Current(), nullptr);
  });
}

}  // namespace

}  // namespace tabletoptionpage_test
