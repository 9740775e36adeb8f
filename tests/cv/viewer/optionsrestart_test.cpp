// The options window across a restart: one value changed on every page
// and sub-page, Apply, the program ended; the next run shows each of them
// again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialoglog.h"
#include "gearkit/wpref.h"
#include "optionsdialog.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/list.h"

namespace optionsrestart_test {

namespace {

using optionsdialog::Page;
using optionsdialog::Press;

// The first check box or choice menu of more than one entry on the page,
// in the order the page made them; null when it has none. A "Keep equal"
// box stores nothing of its own: it shows whether the stored width and
// height are equal and ties the two fields while they are typed.
WUXElement* FirstSetting(const WUXParent* parent) {
  for (int i = 0; parent && i < parent->GetChildren().GetCount(); ++i) {
    WUXElement* child = parent->GetChildren()[i];
    if (dynamic_cast<AppOptionPage*>(child)) continue;  // a sub-page has its own
    if (child->GetName() && std::strstr(child->GetName(), "KeepEqual")) continue;
    if (child->IsSensitive() && child->GetName()) {
      if (dynamic_cast<WUXCheckBox*>(child)) return child;
      if (auto* menu = dynamic_cast<WUXOptionMenu*>(child); menu && menu->GetChildren().GetCount() > 1) return child;
    }
    if (WUXElement* found = FirstSetting(dynamic_cast<const WUXParent*>(child))) return found;
  }
  return nullptr;
}

int Shown(WUXElement* setting) {
  if (auto* box = dynamic_cast<WUXCheckBox*>(setting)) return box->GetPressed();
  return setting->GetSelection();
}

// Every page and sub-page of the window.
std::vector<AppOptionPage*> AllPages(AppOptionsPanel* panel) {
  std::vector<AppOptionPage*> all;
  for (AppOptionPage* page : panel->GetPages()) {
    all.push_back(page);
    for (AppOptionPage* sub : page->GetSubPages()) all.push_back(sub);
  }
  return all;
}

TEST(OptionsRestart, AValueChangedOnEveryPageIsShownAgainAfterARestart) {
  // Both runs find the home and the record of what was changed here.
  const std::string fixed = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/options-restart-case";
  const std::string record = fixed + "/changed.txt";
  IN_FRESH_PROCESS([&] {
    ASSERT_EQ(system(("rm -rf '" + fixed + "' && mkdir -p '" + fixed + "'").c_str()), 0);
    // Kept past this run: the next one starts from its home.
    TempDir& dir = *new TempDir(fixed.c_str());
    WriteFile(fixed + "/home.txt", dir.path());
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3, true), nullptr);
    WUXSetDialogShower(DialogLog::Show);
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    std::ofstream out(record);
    int changed = 0;
    for (AppOptionPage* page : AllPages(panel)) {
      // A changed tablet set-up makes Apply start the tablet anew, which
      // waits on its missing device definitions; that page's own cases
      // cover what it stores.
      if (!std::strcmp(page->GetName(), "DIGTabletOptionA")) continue;
      WUXElement* setting = FirstSetting(page);
      if (!setting) continue;
      if (auto* box = dynamic_cast<WUXCheckBox*>(setting)) {
        box->SetPressed(!box->GetPressed(), 1);
      } else {
        const int entries = static_cast<WUXParent*>(setting)->GetChildren().GetCount();
        setting->SetSelection((setting->GetSelection() + 1) % entries, 1, 0);
      }
      programstart::Settle();
      out << page->GetName() << ' ' << setting->GetName() << ' ' << Shown(setting) << '\n';
      ++changed;
    }
    out.close();
    EXPECT_GE(changed, 10) << "pages with a setting";
    Press(panel, "ApplyB");
    Press(panel, "CancelB");
    WPrefSave();
  });
  IN_FRESH_PROCESS([&] {
    // The same user: the first run's home, its preference files with it.
    TempDir dir(fixed.c_str());
    const std::string first = ReadFile(fixed + "/home.txt");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(system(("cp -a '" + first + "'/. '" + dir.path() + "'/ && rm '" + dir.file("scene.zyq") + "'").c_str()),
              0);
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3, true), nullptr);
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    std::ifstream in(record);
    std::string pageName, settingName;
    int value = 0, checked = 0;
    while (in >> pageName >> settingName >> value) {
      AppOptionPage* page = Page(panel, pageName.c_str());
      ASSERT_NE(page, nullptr) << pageName;
      WUXElement* setting = FindBelow(page, settingName.c_str());
      ASSERT_NE(setting, nullptr) << pageName << " " << settingName;
      EXPECT_EQ(Shown(setting), value) << pageName << " " << settingName;
      ++checked;
    }
    EXPECT_GE(checked, 10);
  });
  ASSERT_EQ(system(("rm -rf '" + fixed + "'").c_str()), 0);
}

}  // namespace

}  // namespace optionsrestart_test
