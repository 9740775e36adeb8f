/*
 * Starts the program on a small new image, opens the options window through its "Preferences"
 * action and checks which pages it builds, applies and closes. Test pages are registered by name
 * through factory functions before the program starts, and the window later creates them in place
 * of real ones. What they saw is kept in function-local statics, so it can be read after the
 * window and its pages are gone. Each test body runs through IN_FRESH_PROCESS, as registrations,
 * statics and the current window belong to the process.
 */
#include "cv/viewer/appoptionspanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../panels/elementsearch.h"
#include "base/low/nls.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "programstart.h"
#include "testsupport.h"
#include "wux/events.h"
#include "wux/yxt/yxttree.h"

namespace appoptionspanel_test {

namespace {

// A page of another part of the program, counting what the window asks
// of it.
struct CountingPage : AppOptionPage {
  CountingPage(WUXParent* parent, const char* name, const char* title) : AppOptionPage(parent, name, title) {}
  void Apply() override { ++Applied(); }
  void Closing() override { ++Cancelled(); }
  // The count is shared by all instances, so two pages applied once each give 2. It is never
  // reset, so a second test in the same process would start from the old number.
  static int& Applied() {
    static int n = 0;
    return n;
  }
  static int& Cancelled() {
    static int n = 0;
    return n;
  }
};

AppOptionPage* MakeCounting(WUXParent* parent, const char* name, const char* title) {
  return new CountingPage(parent, name, title);
}

// A page that notes its name when it is applied.
struct RecordingPage : AppOptionPage {
  RecordingPage(WUXParent* parent, const char* name, const char* title) : AppOptionPage(parent, name, title) {}
  void Apply() override { Order().push_back(GetName()); }
  // The list outlives the pages: the test reads it after OK has already taken the window down.
  static std::vector<std::string>& Order() {
    static std::vector<std::string> order;
    return order;
  }
};

AppOptionPage* MakeRecording(WUXParent* parent, const char* name, const char* title) {
  return new RecordingPage(parent, name, title);
}

// The item's text goes through NLSLookup before it is compared, so the tests expect displayed
// titles rather than stored text. A null item or null text gives an empty string, which lets a
// missing row fail a comparison instead of crashing.
std::string Label(const YXTTreeItem* item) { return item && item->GetText() ? NLSLookup(item->GetText()) : ""; }

TEST(AppOptionsPanel, ThePreferencesActionShowsTheTreeOfPagesWhichTheProjectsCloseCancels) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    // The two pages registered here are the source of both expected counts of 2 below, one for
    // Apply and one for Closing.
    AppOptionsRegisterPage("MeasureUnitsOptionsA", MakeCounting);
    AppOptionsRegisterPage("PointSelectionOptionsA", MakeCounting);
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    TYRNAction* action = FindAction("Preferences");
    ASSERT_NE(action, nullptr);
    action->Invoke(nullptr, 0, nullptr);
    programstart::Settle();
    AppOptionsPanel* panel = AppOptionsPanel::Current();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsShowing());
    EXPECT_STREQ(panel->GetText(), "Options");
    EXPECT_STREQ(panel->GetName(), "AppOptionsP");

    YXTTreeItem* root = panel->GetTree()->GetRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetCount(), 13);
    struct Row {
      int place;
      const char* title;
      std::vector<std::string> subPages;
    } const rows[] = {
        {0, "General interface", {"General interface - Warnings"}},
        {1, "Layers", {}},
        {9,
         "Selection",
         {"Selection - Points", "Selection - Lines", "Selection - Polygons", "Selection - Texts",
          "Selection - Raster"}},
        {12, "Measurement", {}},
    };
    // Places count from 0, so 12 is the last of the 13 top entries. The checks in this loop do not
    // stop the test, hence the guard on item in the inner loop.
    for (const Row& row : rows) {
      YXTTreeItem* item = root->GetItem(row.place);
      EXPECT_EQ(Label(item), row.title);
      std::vector<std::string> subs;
      for (int i = 0; item && i < item->GetCount(); ++i) subs.push_back(Label(item->GetItem(i)));
      EXPECT_EQ(subs, row.subPages) << row.title;
    }
    // The page of a tree item shows alone.
    panel->SelectPage("@Measurement:Measurement");
    ASSERT_NE(panel->GetCurrentPage(), nullptr);
    EXPECT_STREQ(panel->GetCurrentPage()->GetName(), "MeasureUnitsOptionsA");

    // Apply reaches every page and sub-page that has settings.
    FindBelow(panel, "ApplyB")->SendEvent(new WUXSelectEvent(nullptr));
    // One click gives one Apply for each of the two counting pages, though only the measurement
    // page is showing.
    EXPECT_EQ(CountingPage::Applied(), 2);
    EXPECT_TRUE(panel->IsShowing());

    // The project closes while the window is up: the pages' edits go, and
    // so does the window; the next request makes a new one.
    GetTKVApp()->GetProject(0)->DestroyNow();
    programstart::Settle();
    EXPECT_EQ(CountingPage::Cancelled(), 2);
    EXPECT_EQ(AppOptionsPanel::Current(), nullptr);
    programstart::Settle();
  });
}

TEST(AppOptionsPanel, ApplyReachesEachSubPageRightAfterItsPage) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    // The array is both the list to register and the expected order. Names are compared letter by
    // letter with what GetName returns, so their spelling must stay as it is.
    const char* const pages[] = {"GeneralOptionA",
                                 "GeneralDDAWarningA",
                                 "ImageryOptionA",
                                 "SelectionOptionsA",
                                 "PointSelectionOptionsA",
                                 "LineSelectionOptionsA",
                                 "PolygontSelectionOptionsA",
                                 "TextSelectionOptionsA",
                                 "RastertSelectionOptionsA",
                                 "MeasureUnitsOptionsA"};
    for (const char* name : pages) AppOptionsRegisterPage(name, MakeRecording);
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 3), nullptr);
    FindAction("Preferences")->Invoke(nullptr, 0, nullptr);
    programstart::Settle();
    AppOptionsPanel* panel = AppOptionsPanel::Current();
    ASSERT_NE(panel, nullptr);
    FindBelow(panel, "OkB")->SendEvent(new WUXSelectEvent(nullptr));
    programstart::Settle();
    // Comparing whole vectors also catches a page that was left out or applied twice, not just a
    // wrong order.
    EXPECT_EQ(RecordingPage::Order(), std::vector<std::string>(std::begin(pages), std::end(pages)));
    // OK takes the window down, and with it its pages.
    EXPECT_EQ(AppOptionsPanel::Current(), nullptr);
  });
}

}  // namespace

}  // namespace appoptionspanel_test
