#include "cv/shellbase/recentlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/low/utilities.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "gearkit/wpref.h"
#include "guitestsupport.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/win/winmain.h"
#include "wux/window.h"

namespace recentlist_test {

namespace {

struct Opened {
  TYRNObject* target;
  std::string name;
};
// Shared by the action function and the cases, because a plain function has no fixture to write
// to; SetUp empties it.
std::vector<Opened> gOpened;

VORNNode* RecordOpen(TYRNAction*, TYRNObject* target, int argc, VORNNode** argv) {
  // The kind is tested before the text is read, and any other argument shape leaves a marker, so a
  // wrong call fails the name comparison.
  const bool isText = argc == 1 && argv[0] && argv[0]->kind == VORN_STRING;
  gOpened.push_back({target, isText ? argv[0]->value.text : "(not one text)"});
  return nullptr;
}

class RecentList : public ::testing::Test {
 protected:
  void SetUp() override {
    WPrefFree();
    gOpened.clear();
    // Static, so that the argument strings outlive SetUp for as long as the application may look
    // at them.
    static char program[] = "brisel";
    static char* argv[] = {program, nullptr};
    app = new TKVApp("Test", 1, argv);
    formerApp = SetTKVApp(app);
  }
  void TearDown() override {
    // The former application is put back first, so the current one never points at a destroyed
    // object.
    SetTKVApp(formerApp);
    app->DestroyNow();
    WPrefFree();
  }
  static void Store(std::vector<std::string> names) {
    // Places count from 1, so names[0] goes to RecentProject-1.
    for (size_t i = 0; i < names.size(); ++i) WPrefSet(MkName("RecentProject-%d", int(i) + 1), names[i].c_str());
  }
  static std::vector<std::string> Names(const TYRNRecentFileList& list) {
    std::vector<std::string> names;
    // Runs over the capacity, not the places in use, so it suits only a full list.
    for (int i = 0; i < list.GetCapacity(); ++i) names.push_back(list.GetName(i));
    return names;
  }

  // A member, so it exists before SetUp makes the application and outlasts TearDown.
  OwnDispatcher dispatcher;
  TKVApp* app = nullptr;
  TKVApp* formerApp = nullptr;
};

TEST_F(RecentList, ANameComesFirstAndTheOldestGoesWhenTheListIsFull) {
  Store({"p1", "p2", "p3", "p4", "p5"});
  TYRNOwned<TYRNCentrixRecentFileList> list(new TYRNCentrixRecentFileList(nullptr, "RecentProjectList", 5));
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
  // Matches p3 without regard to case: the old entry leaves, the new spelling goes first, and p5
  // keeps its place because the count has not grown.
  list->AddName("P3");
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"P3", "p1", "p2", "p4", "p5"}));
  // Nothing matches, so the list would hold six; the last one, p5, drops out.
  list->AddName("p6");
  EXPECT_EQ(Names(*list), (std::vector<std::string>{"p6", "P3", "p1", "p2", "p4"}));
  // Placeholder names, in either case and with a number after them, and a null name must leave the
  // order alone.
  list->AddName("<unnamed project>");
  list->AddName("<Unnamed Project> 2");
  list->AddName(nullptr);
  EXPECT_STREQ(list->GetMostRecent(), "p6");

  // A new project that was never saved stays out; a project saved under a
  // new name moves to the top.
  app->SetProject(new TYRNProject(nullptr, "<unnamed project>"));
  EXPECT_STREQ(list->GetMostRecent(), "p6");
  app->GetProject(0)->SetName("/data/saved.gpr");
  // Drained before the check, so that a queued notice of the new name has been delivered.
  OwnDispatcher::Drain();
  EXPECT_STREQ(list->GetMostRecent(), "/data/saved.gpr");
  app->SetProject(nullptr);
}

TEST_F(RecentList, ItemsAreNumberedShortenedAndOpenTheFullName) {
  ProgramWidgets widgets;
  TestActions open({"OpenProject"}, RecordOpen);
  const std::string longName = "/projects/surveys/two-thousand-and-six/coastal/final.gpr";
  std::vector<std::string> stored;
  for (int i = 1; i <= 9; ++i) stored.push_back("/p/" + std::to_string(i) + ".gpr");
  // The tenth place tests two things at once: a number of two digits and a name that needs
  // shortening.
  stored.push_back(longName);
  Store(stored);
  std::unique_ptr<WUXDisplay> display(new WUXDisplay("Screen", wuxEnd));
  auto* window = new WUXWindow(display.get(), "W", wuxEnd);
  auto* menu = new WUXMenuItem(window, "FileMI", wuxText, "File", wuxEnd);
  {
    // The inner scope ends the list before the window and its menu items are destroyed.
    TYRNOwned<TYRNCentrixRecentFileList> list(new TYRNCentrixRecentFileList(app, "RecentProjectList", 10));
    list->BuildMenu(menu);
    auto item = [&](int n) {
      return static_cast<WUXMenuItem*>(menu->FindElement(MkName("RFLTYRNCentrixRecentFileList-%d", n)));
    };
    ASSERT_NE(item(1), nullptr);
    EXPECT_STREQ(item(1)->GetText(), "1./p/1.gpr");
    EXPECT_EQ(item(1)->GetMnemonic(), '1');
    EXPECT_EQ(item(9)->GetMnemonic(), '9');
    ASSERT_NE(item(10), nullptr);
    // A mnemonic is one character, so place 10 has none.
    EXPECT_EQ(item(10)->GetMnemonic(), 0);
    const std::string shown = item(10)->GetText();
    EXPECT_EQ(shown.rfind("10.", 0), 0u) << shown;
    // The 3 is the length of "10."; a smaller total proves that the name itself was cut, while its
    // last part must survive.
    EXPECT_LT(shown.size(), 3 + longName.size()) << shown;
    EXPECT_NE(shown.find("final.gpr"), std::string::npos) << shown;

    item(10)->SendEvent(new WUXSelectEvent);
    OwnDispatcher::Drain();
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0].target, app);
    // The item shows a shortened name but must hand over the full one.
    EXPECT_EQ(gOpened[0].name, longName);
  }
  window->DestroyNow();
}

TEST_F(RecentList, EmptyPlacesAreNeitherShownNorWritten) {
  // With the native layer, whose menus the hidden places must leave; in a
  // process of its own, so that no other case meets the layer.
  IN_FRESH_PROCESS([this] {
    NWTestReset(640, 480, 24);
    WINInstallNativeLayer();
    char program[] = "brisel";
    char* argv[] = {program, nullptr};
    WuxWinMain(NWGetModuleHandle(), 1, argv);
    ProgramWidgets widgets;
    Store({"/p/a.gpr"});
    std::unique_ptr<WUXDisplay> display(new WUXDisplay("Screen", wuxEnd));
    auto* window = new WUXWindow(display.get(), "W", wuxEnd);
    auto* menu = new WUXMenuItem(window, "FileMI", wuxText, "File", wuxEnd);
    {
      TYRNOwned<TYRNCentrixRecentFileList> list(new TYRNCentrixRecentFileList(app, "RecentProjectList", 3));
      list->BuildMenu(menu);
      // Made after BuildMenu, so it stands behind all three places of the list, two of which are
      // still empty.
      auto* exitItem = new WUXMenuItem(menu, "ExitMI", wuxText, "Exit", wuxEnd);
      EXPECT_TRUE(menu->FindElement("RFLTYRNCentrixRecentFileList-1")->IsVisible());
      EXPECT_FALSE(menu->FindElement("RFLTYRNCentrixRecentFileList-2")->IsVisible());
      // The native pull-down holds only the places in use, and the entry
      // after the list keeps working.
      window->Popup(0, static_cast<const WUXArray*>(nullptr));
      auto pull = static_cast<NWHMENU>(menu->GetNTVElement());
      auto id = [&](int n) {
        return static_cast<WUXMenuItem*>(menu->FindElement(MkName("RFLTYRNCentrixRecentFileList-%d", n)))
            ->GetCommandId();
      };
      // Reads the command ids from top to bottom, so the comparisons cover order as well as
      // presence.
      auto entries = [&]() {
        std::vector<int> ids;
        for (int i = 0; i < NWGetMenuItemCount(pull); ++i) ids.push_back(static_cast<int>(NWGetMenuItemID(pull, i)));
        return ids;
      };
      EXPECT_EQ(entries(), (std::vector<int>{id(1), exitItem->GetCommandId()}));
      list->AddName("/p/b.gpr");
      list->UpdateMenus();
      EXPECT_STREQ(menu->FindElement("RFLTYRNCentrixRecentFileList-1")->GetText(), "1./p/b.gpr");
      EXPECT_TRUE(menu->FindElement("RFLTYRNCentrixRecentFileList-2")->IsVisible());
      EXPECT_FALSE(menu->FindElement("RFLTYRNCentrixRecentFileList-3")->IsVisible());
      // The newly used place must appear between the first one and Exit, not at the end.
      EXPECT_EQ(entries(), (std::vector<int>{id(1), id(2), exitItem->GetCommandId()}));
    }
    // Read after the list's scope has ended; the unused third place must have no preference at
    // all, not an empty one.
    EXPECT_STREQ(WPrefFetch("RecentProject-1"), "/p/b.gpr");
    EXPECT_STREQ(WPrefFetch("RecentProject-2"), "/p/a.gpr");
    EXPECT_EQ(WPrefFetch("RecentProject-3"), nullptr);
    window->DestroyNow();
  });
}

}  // namespace

}  // namespace recentlist_test
