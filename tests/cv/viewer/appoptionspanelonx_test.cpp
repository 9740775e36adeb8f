// The options window driven by a person at the X server: opened from the
// viewer's Tools menu, a switch on its first page clicked off and Apply
// clicked, the setting is stored and in force at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "../panels/elementsearch.h"
#include "../panels/onscreen.h"
#include "cv/app/tkvapp.h"
#include "cv/viewer/appoptionspanel.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/wpref.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"

namespace appoptionspanelonx_test {

namespace {

using screenperson::Person;

// A click in the middle of the options window's element of that name.
void ClickOption(const Person& p, const char* name) {
  NWPoint at{};
  ASSERT_TRUE(screenperson::OnProgramOr(
      [&] {
        AppOptionsPanel* panel = AppOptionsPanel::Current();
        WUXElement* element = panel ? FindBelow(panel, name) : nullptr;
        return element && onscreen::Middle(element, &at);
      },
      false))
      << name;
  p.Click(at.x, at.y);
}

std::string Stored(const char* key) {
  return screenperson::OnProgramOr(
      [&] {
        const char* value = WPrefFetch(key);
        return std::string(value ? value : "<absent>");
      },
      std::string("?"));
}

// In the suite of the program's other property windows on the X server.
TEST(PropertyPanelsOnX, ToolTipsClickedOffInTheOptionsWindowAreStoredAndOffAtOnceOnApply) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir* dir = new TempDir();  // the program keeps its files for the process
    ASSERT_NE(programstart::StartOnNewImage(*dir, 8, 8, 3), nullptr);
    ASSERT_TRUE(programstart::UntilViewerShown());
    const auto display = [] {
      TKVApp* app = GetTKVApp();
      return app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
    };
    if (WUXDisplay* shown = display()) shown->SetShowToolTip(1);
    screenperson::WithPerson([&](const Person& p) {
      ASSERT_TRUE(onscreen::ChooseFromMenu(p, "Tools", "Preferences...")) << "no such entry";
      ASSERT_NE(p.WaitForWindow("Options").xid, 0u);
      const auto ticked = [] {
        return screenperson::OnProgramOr(
            [] {
              AppOptionsPanel* panel = AppOptionsPanel::Current();
              auto* box = panel ? dynamic_cast<WUXCheckBox*>(FindBelow(panel, "ShowTooltipsCB")) : nullptr;
              return box ? box->GetPressed() : -1;
            },
            -1);
      };
      ASSERT_TRUE(Person::WaitUntil([&] { return ticked() == 1; }, std::chrono::seconds(5)));
      ClickOption(p, "ShowTooltipsCB");
      EXPECT_TRUE(Person::WaitUntil([&] { return ticked() == 0; }, std::chrono::seconds(5)));
      EXPECT_EQ(Stored("ShowToolTip"), "<absent>") << "nothing is stored before Apply";
      ClickOption(p, "ApplyB");
      EXPECT_TRUE(Person::WaitUntil([] { return Stored("ShowToolTip") == "False"; }, std::chrono::seconds(5)))
          << Stored("ShowToolTip");
      EXPECT_EQ(screenperson::OnProgramOr([&] { return display() ? display()->CanShowToolTip() : -1; }, -1), 0);
      EXPECT_TRUE(p.Showing("Options")) << "Apply keeps the window up";
      ClickOption(p, "CancelB");
      EXPECT_TRUE(Person::WaitUntil(
          [] { return screenperson::OnProgramOr([] { return AppOptionsPanel::Current() == nullptr; }, false); },
          std::chrono::seconds(5)));
    });
  });
}

}  // namespace

}  // namespace appoptionspanelonx_test
