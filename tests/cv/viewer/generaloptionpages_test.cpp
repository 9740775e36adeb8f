// The general interface and warnings pages of the options window: their
// defaults, what Apply changes at once, and warnings shown again.
#include <gtest/gtest.h>

#include <string>

#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/layout/ddawarnings.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/wpref.h"
#include "optionsdialog.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/yxt/yxttree.h"

namespace generaloptionpages_test {

namespace {

using optionsdialog::On;
using optionsdialog::Page;
using optionsdialog::Press;

TEST(GeneralOptionArea, WithoutStoredKeysShowsTheDefaultsAndApplySwitchesTheWindowAtOnce) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    AppOptionPage* page = Page(panel, "GeneralOptionA");
    ASSERT_NE(page, nullptr);
    struct Case {
      const char* box;
      const char* key;
      int shown;
    } const cases[] = {
        {"ReloadPreviousProjectCB", "ReopenPreviousProject", 0},
        {"ShowTreeListCB", "ShowTreeList", 1},
        {"ShowLegendTreeListCB", "ShowTreeListLegend", 1},
        {"ShowMessageBarCB", "ShowMessageBar", 1},
        {"ShowTooltipsCB", "ShowToolTip", 1},
        {"ShowOverviewWindowCB", "ShowOverviewWindow", 0},
    };
    for (const Case& c : cases) {
      ASSERT_EQ(WPrefFetch(c.key), nullptr) << c.key;
      auto* box = On<WUXCheckBox>(page, c.box);
      ASSERT_NE(box, nullptr) << c.box;
      EXPECT_EQ(box->GetPressed(), c.shown) << c.box;
    }
    WUXDisplay* display = GetTKVApp()->GetDisplay() ? GetTKVApp()->GetDisplay() : WUXDisplay::GetDefaultDisplay();
    ASSERT_NE(display, nullptr);
    display->SetShowToolTip(1);
    TYRNViewWindow* window = ViewerWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->HasProjectView());
    On<WUXCheckBox>(page, "ShowTooltipsCB")->SetPressed(0, 0);
    On<WUXCheckBox>(page, "ShowTreeListCB")->SetPressed(0, 0);
    Press(panel, "ApplyB");
    // Tool tips and tabs go without a restart; untouched switches are not
    // written.
    EXPECT_EQ(display->CanShowToolTip(), 0);
    EXPECT_FALSE(window->HasProjectView());
    EXPECT_STREQ(WPrefFetch("ShowToolTip"), "False");
    EXPECT_STREQ(WPrefFetch("ShowTreeList"), "False");
    EXPECT_EQ(WPrefFetch("ShowMessageBar"), nullptr);
    EXPECT_EQ(WPrefFetch("ReopenPreviousProject"), nullptr);
    Press(panel, "CancelB");
  });
}

YXTTreeItem* WarningItem(AppOptionPage* page, int index) {
  auto* tree = On<YXTTree>(page, "GeneralDDAWarningA-TreeTL");
  YXTTreeItem* root = tree ? tree->GetRoot() : nullptr;
  return root && index < root->GetCount() ? root->GetItem(index) : nullptr;
}

TEST(DDAWarningsOptionArea, ShowsASuppressedWarningAtOnceAndResetsOnlyThroughApply) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    DDAWarnings* warnings = DDAWarnings::Instance();
    ASSERT_GE(warnings->GetCount(), 2);
    const std::string first = warnings->GetDefinition(0)->GetName();
    AppOptionsPanel* panel = optionsdialog::Open();
    ASSERT_NE(panel, nullptr);
    AppOptionPage* page = Page(panel, "GeneralDDAWarningA");
    ASSERT_NE(page, nullptr);
    auto* reset = On<WUXButton>(page, "GeneralDDAWarningA-ResetB");
    ASSERT_NE(reset, nullptr);
    ASSERT_EQ(On<YXTTree>(page, "GeneralDDAWarningA-TreeTL")->GetRoot()->GetCount(), warnings->GetCount());
    for (int i = 0; i < warnings->GetCount(); ++i) EXPECT_TRUE(WarningItem(page, i)->IsChecked()) << i;
    EXPECT_FALSE(reset->IsSensitive());

    // The warning's own window switches it off while the list is up.
    WPrefSet(first.c_str(), "FALSE");
    GetTKVApp()->SendEvent(new DDAWarningChangedEvent(GetTKVApp()));
    programstart::Settle();
    EXPECT_FALSE(WarningItem(page, 0)->IsChecked());
    EXPECT_TRUE(WarningItem(page, 1)->IsChecked());
    EXPECT_TRUE(reset->IsSensitive());

    // Reset then Cancel: the warning stays off.
    reset->SendEvent(new WUXSelectEvent(nullptr));
    programstart::Settle();
    EXPECT_TRUE(WarningItem(page, 0)->IsChecked());
    EXPECT_FALSE(reset->IsSensitive());
    Press(panel, "CancelB");
    EXPECT_STREQ(WPrefFetch(first.c_str()), "FALSE");

    // Reset then Apply: every warning is on again.
    panel = optionsdialog::Open();
    page = Page(panel, "GeneralDDAWarningA");
    EXPECT_FALSE(WarningItem(page, 0)->IsChecked());
    On<WUXButton>(page, "GeneralDDAWarningA-ResetB")->SendEvent(new WUXSelectEvent(nullptr));
    Press(panel, "ApplyB");
    for (int i = 0; i < warnings->GetCount(); ++i)
      EXPECT_STREQ(WPrefFetch(warnings->GetDefinition(i)->GetName()), "TRUE") << i;
    Press(panel, "CancelB");
  });
}

}  // namespace

}  // namespace generaloptionpages_test
