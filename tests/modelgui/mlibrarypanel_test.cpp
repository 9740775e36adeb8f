// The librarian tree and the "Select Algorithm" window on the headless
// screen: what the tree leaves out and how it groups and sorts, the find
// options and matches, the recent algorithms, and Accept opening the
// algorithm's control panel from the viewer's hook.
#include "modelgui/mlibrarypanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../cv/guitestsupport.h"
#include "../model/modeltest.h"
#include "../wux/win/pixfixture.h"
#include "base/xom/dispatcher.h"
#include "gearkit/modeleroptions.h"
#include "gearkit/wuutil.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"
#include "modelgui/mcontrolpanel.h"
#include "modelgui/mlibrariantree.h"
#include "modelgui/modelapp.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/window.h"

namespace mlibrarypanel_test {
namespace {

// Holds the text of the dialogs shown during a test, one entry per dialog. It is global because
// the dialog shower is a plain function without captures, and SetUp clears it so that a test sees
// its own dialogs only.
std::vector<std::string> gDialogs;

// Builds one algorithm definition with a single input port "In1" of the given type. The category
// argument is a list of "parent|child" paths separated by blanks, so one algorithm can stand in
// several categories. The texts are pasted in unchanged, so a double quote in an argument would
// end its string early.
std::string Module(const char* name, const char* comment, const char* keywords, const char* category,
                   const char* inputType) {
  return std::string("(MSBatchModule SubTree\n(MStaticModule SubTree\n(Name String \"") + name +
         "\")\n(Comment String \"" + comment + "\")\n(KeyWords String \"" + keywords + "\")\n(CategoryList String \"" +
         category + "\")\n(InputPorts SubTree\n(MStaticPort SubTree\n(Name String \"In1\")\n(Type String \"" +
         inputType + "\")\n)\n)\n)\n)\n";
}

// "PanelCommon" stands for the common category; "PanelImagery" has an
// "All" child that becomes the group entries and a "Filters" child.
const std::string kLibrary =
    "(Root SubTree\n"
    "(MCategory SubTree\n(Name String \"Common\")\n(LongName String \"Common\")\n(Children SubTree\n"
    "(MCategory SubTree\n(Name String \"Basic\")\n(LongName String \"Basic\")\n)\n)\n)\n"
    "(MCategory SubTree\n(Name String \"PanelImagery\")\n(LongName String \"Panel Imagery\")\n(Children SubTree\n"
    "(MCategory SubTree\n(Name String \"All\")\n(LongName String \"All\")\n)\n"
    "(MCategory SubTree\n(Name String \"Filters\")\n(LongName String \"Filters\")\n)\n)\n)\n" +
    Module("Import", "Reads", "", "Common|Basic PanelImagery|All", "Raster") +
    Module("PNLedge", "Edge detection", "sharpen image", "PanelImagery|All PanelImagery|Filters", "Raster") +
    Module("pnlbuffer", "Buffer of lines", "vector zone", "PanelImagery|All", "Vector") +
    Module("PNLSMOOTH", "Smooth image", "filter blur", "PanelImagery|All PanelImagery|Filters", "Raster") +
    Module("PNLZone", "Zones of vectors", "vector image", "PanelImagery|All", "Vector") + ")\n";

// Runs the librarian on the pixmap display with the program's own panel link and window factory
// installed. Links, factory and dialog shower are process-wide, so SetUp keeps the former link and
// factory and TearDown puts them back.
class LibraryPanelTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    // The base may have skipped the test. Nothing below has then been installed, and TearDown
    // leaves out its undoing by the same check.
    if (IsSkipped()) return;
    // A dispatcher that is already installed is used as it is. Only one made here is owned by
    // dispatcher_ and goes away in TearDown.
    if (!XOMGetDispatcher()) {
      dispatcher_ = std::make_unique<XOMDispatcher>();
      dispatcher_->InstallAppDispatcher([](int) { return 0; });
    }
    // The definitions stay registered for the whole process, so they are read for the first test
    // that runs and the later ones find them again. The file is needed only during the reading,
    // and the directory may go at the end of the block.
    static bool read = false;
    Parked().Unpark();
    if (!read) {
      TempDir dir;
      WriteFile(dir.file("lib.def"), kLibrary);
      MStaticModule::ReadModuleDefinitions(dir.file("lib.def").c_str());
      read = true;
    }
    gDialogs.clear();
    // Records a dialog instead of showing it, so no test waits for a user. The null-terminated
    // lines are joined by newlines: "a" and "b" become "a\nb".
    WUXSetDialogShower([](WUXDisplay*, WUXDialogType, const char*, char** lines, char**, int) {
      std::string text;
      for (int i = 0; lines && lines[i]; ++i) text += (i ? "\n" : "") + std::string(lines[i]);
      gDialogs.push_back(text);
      return 0;
    });
    OpenDisplay();
    // The program's panels and library window, and afterwards what other
    // suites had.
    formerLink_ = ModelAppSetPanelLink(nullptr);
    formerFactory_ = ModelAppSetLibrarianPanelFactory(nullptr);
    MInstallModuleControlPanels();
  }
  static modeltest::ParkedCategories& Parked() {
    // Never destroyed: the categories stay reachable to the end.
    static auto* parked = new modeltest::ParkedCategories({"Common", "PanelImagery"});
    return *parked;
  }
  // The panel and the application go first, and the pump then handles what their end has queued
  // while display and dispatcher still exist. Only after that do the former link and factory
  // return. The dispatcher is released last because Pump uses it.
  void TearDown() override {
    if (!IsSkipped()) {
      Parked().Park();
      DestroyLibrarianPanel();
      if (FindModelApp()) FindModelApp()->DestroyNow();
      Pump();
      WUXSetDialogShower(nullptr);
      ModelAppSetPanelLink(formerLink_);
      ModelAppSetLibrarianPanelFactory(formerFactory_);
    }
    PixmapTest::TearDown();
    dispatcher_.reset();
  }
  // Alternates between the dispatcher's queue and the window system's, since handling one can put
  // new work into the other. Five rounds let such chains run out.
  void Pump() {
    for (int i = 0; i < 5; ++i) {
      if (XOMGetDispatcher()) XOMGetDispatcher()->DispatchLoop(EvAllButLowest);
      NWTestPumpUntilIdle(1000);
    }
  }
  // Opens the window the way the viewer's "Select Algorithm" does.
  MLibrarianPanel* Open(int layerType) {
    options_.layerType = layerType;
    PrepareModelAppForLayer(&options_, 0, display_);
    OpenAlgorithmLibrarianForLayer(&options_, nullptr);
    Pump();
    // The cast yields null when there is no panel or one of another class, which is why the tests
    // assert on the result before using it.
    return dynamic_cast<MLibrarianPanel*>(ModelAppGetLibrarianPanel());
  }
  // Lists the direct children that can be displayed, in tree order. Hidden items are missing here
  // although Child still finds them, and a null item gives an empty list.
  static std::vector<std::string> Texts(YXTTreeItem* item) {
    std::vector<std::string> out;
    for (int i = 0; item && i < item->GetCount(); ++i)
      if (item->GetItem(i)->IsDisplayable()) out.push_back(item->GetItem(i)->GetText());
    return out;
  }
  // Returns the first direct child with exactly this text, hidden or not, or null. A null item is
  // accepted, so a failed lookup can be passed on.
  static YXTTreeItem* Child(YXTTreeItem* item, const char* text) {
    for (int i = 0; item && i < item->GetCount(); ++i)
      if (std::string(item->GetItem(i)->GetText()) == text) return item->GetItem(i);
    return nullptr;
  }
  // Works through the find window's own widgets, so that window must be open. Repeating the same
  // text is the same as pressing Find Next again: the search goes on from the last match.
  void Find(MLibrarianPanel* panel, const char* text) {
    panel->GetFindWindow()->FindElement("MLibFindTextTF")->SetText(text, 0);
    panel->GetFindWindow()->FindElement("MLibFindNextB")->SendEvent(new WUXSelectEvent);
    Pump();
  }
  std::vector<std::string> MatchNames(MLibrarianPanel* panel) {
    std::vector<std::string> out;
    for (MLibrarianStaticModuleItem* item : panel->GetMatches()) out.push_back(item->GetDefinition()->GetShortName());
    return out;
  }

  ProgramWidgets widgets_;
  const ModelAppPanelLink* formerLink_ = nullptr;
  MLibrarianPanelFactory formerFactory_ = nullptr;
  std::unique_ptr<XOMDispatcher> dispatcher_;
  MRModelerOptions options_;
};

// "Import" belongs to "Common" as well as to "PanelImagery|All", and the common membership keeps
// it out of the group. The order is that of byte values, capitals before small letters: after
// "PNL" come S, Z and e, and "pnlbuffer" is last because p sorts after P.
TEST_F(LibraryPanelTest, TheTreeLeavesOutCommonEntriesGroupsAllAndSortsByByteValue) {
  MLibrarianPanel* panel = Open(0);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetWindow(), nullptr);
  YXTTreeItem* root = panel->GetTree()->GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetText(), "Algorithm Library");
  // "Common" never shows; the category with an "All" child is hidden and
  // "All Algorithms" stands beside it.
  const std::vector<std::string> top = Texts(root);
  EXPECT_EQ(std::count(top.begin(), top.end(), "Common"), 0);
  EXPECT_EQ(std::count(top.begin(), top.end(), "Panel Imagery"), 0);
  ASSERT_EQ(std::count(top.begin(), top.end(), "All Algorithms"), 1);
  EXPECT_EQ(Texts(Child(root, "All Algorithms")),
            (std::vector<std::string>{"PNLSMOOTH : Smooth image", "PNLZone : Zones of vectors",
                                      "PNLedge : Edge detection", "pnlbuffer : Buffer of lines"}));
  YXTTreeItem* category = Child(root, "Panel Imagery");
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(Texts(category), (std::vector<std::string>{"Filters"}));

  // Double-click folds an open item; Enter leaves it open; a click on a
  // check mark leaves it as it was.
  auto* all = dynamic_cast<MLibrarianTreeItem*>(Child(root, "All Algorithms"));
  all->SetState(YXTExpanded, 0);
  all->ActionWhenEnterKey();
  EXPECT_EQ(all->GetState(), YXTExpanded);
  all->ActionWhenDoubleClicked();
  EXPECT_EQ(all->GetState(), YXTCollapsed);
  all->SetChecked(1, 1);
  EXPECT_FALSE(all->IsChecked());
  EXPECT_STREQ(MLibrarianLayerTypeName(172), "LUT");
  EXPECT_STREQ(MLibrarianLayerTypeName(999), "Applicable");
}

// Layer type 116 selects the algorithms whose input port takes "Vector": PNLZone and pnlbuffer.
// The raster ones stay out of the extra group.
TEST_F(LibraryPanelTest, AVectorLayerAddsTheFilteredGroupAndChecksItsAlgorithms) {
  MLibrarianPanel* panel = Open(116);
  ASSERT_NE(panel, nullptr);
  YXTTreeItem* root = panel->GetTree()->GetRoot();
  YXTTreeItem* vector = Child(root, "All Vector Algorithms");
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(Texts(vector), (std::vector<std::string>{"PNLZone : Zones of vectors", "pnlbuffer : Buffer of lines"}));
  // The comparison above has already shown that there are two items, so this loop cannot pass by
  // being empty.
  for (int i = 0; i < vector->GetCount(); ++i) EXPECT_TRUE(vector->GetItem(i)->IsChecked());
  EXPECT_TRUE(root->IsChecked());
  EXPECT_TRUE(MLibrarianPanel::AppliesToLayerType(MStaticModule::GetNamedStaticModule("PNLZone"), 116));
  EXPECT_FALSE(MLibrarianPanel::AppliesToLayerType(MStaticModule::GetNamedStaticModule("PNLedge"), 116));
  // Layer type 0 means that no type was asked for, and then even a vector algorithm does not count
  // as applicable.
  EXPECT_FALSE(MLibrarianPanel::AppliesToLayerType(MStaticModule::GetNamedStaticModule("PNLZone"), 0));
}

TEST_F(LibraryPanelTest, FindMatchesNamesOrDescriptionsAndReportsTheEndOfTheSearch) {
  MLibrarianPanel* panel = Open(0);
  ASSERT_NE(panel, nullptr);
  panel->OpenFindWindow();
  Pump();
  ASSERT_NE(panel->GetFindWindow(), nullptr);
  // A comma joins two words that either name may contain, in any case.
  Find(panel, "smooth,ZONE");
  // The match list holds all hits in tree order, while the selection and the window title follow
  // the current one.
  EXPECT_EQ(MatchNames(panel), (std::vector<std::string>{"PNLSMOOTH", "PNLZone"}));
  EXPECT_STREQ(panel->GetSelectedDefinition()->GetShortName(), "PNLSMOOTH");
  EXPECT_STREQ(panel->GetWindow()->GetText(), "Select Algorithm - PNLSMOOTH");
  // The same text again moves from PNLSMOOTH to PNLZone. The third call finds nothing behind it
  // and, with wrap still off, reports the end of the search, quoting the text in small letters.
  Find(panel, "smooth,ZONE");
  EXPECT_STREQ(panel->GetSelectedDefinition()->GetShortName(), "PNLZone");
  Find(panel, "smooth,ZONE");
  ASSERT_FALSE(gDialogs.empty());
  EXPECT_EQ(gDialogs.back(), "End of search. No further matches\nfor text 'smooth,zone'");
  // With wrap on it starts again at the first match.
  panel->SetMatchOption(3, 1);
  Find(panel, "smooth,ZONE");
  EXPECT_STREQ(panel->GetSelectedDefinition()->GetShortName(), "PNLSMOOTH");

  // Turning every match option off leaves match name on.
  panel->SetMatchOption(0, 0);
  EXPECT_EQ(panel->GetMatchOption(0), 1);
  // All keywords: description and keywords hold both words; any: either.
  panel->GetTree()->FlushSelection(nullptr);
  panel->SetMatchOption(2, 1);
  // Name matching can be turned off here only because option 2 was turned on first. With no other
  // match option set it would stay on, as the check above shows.
  panel->SetMatchOption(0, 0);
  EXPECT_EQ(panel->GetMatchOption(0), 0);
  Find(panel, "vector image");
  // PNLZone alone has both words: its keywords are "vector image". The keywords of pnlbuffer hold
  // just "vector", while PNLedge and PNLSMOOTH hold "image" in keywords or description. These
  // three join it under "any", which makes four.
  EXPECT_EQ(MatchNames(panel), (std::vector<std::string>{"PNLZone"}));
  panel->SetMatchOption(1, 1);
  // Options 1 and 2, any and all keywords, exclude each other: setting one clears the other.
  EXPECT_EQ(panel->GetMatchOption(2), 0);
  panel->GetTree()->FlushSelection(nullptr);
  Find(panel, "vector image");
  EXPECT_EQ(MatchNames(panel).size(), 4u);

  gDialogs.clear();
  // Text of blanks alone counts as no text, so the user is asked for some and no search is
  // reported.
  Find(panel, "   ");
  EXPECT_EQ(gDialogs, (std::vector<std::string>{"Please enter text to find"}));
  gDialogs.clear();
  // Drops the selection that the earlier search left, so that the new text is looked for afresh. A
  // text without a match gets a message different from the one at the end of a search.
  panel->GetTree()->FlushSelection(nullptr);
  Find(panel, "nothing-like-it");
  EXPECT_EQ(gDialogs, (std::vector<std::string>{"Could not find match for text 'nothing-like-it'"}));

  // Closing and opening again keeps the search text and the options.
  panel->CloseWindow();
  // Closing takes away the window but not the panel object, so the pointer from the first opening
  // remains valid and its search state carries over.
  Open(0);
  EXPECT_EQ(panel->GetSearchText(), "nothing-like-it");
  EXPECT_EQ(panel->GetMatchOption(1), 1);
}

TEST_F(LibraryPanelTest, AcceptOpensTheControlPanelAndKeepsFiveRecentAlgorithms) {
  MLibrarianPanel* panel = Open(0);
  ASSERT_NE(panel, nullptr);
  panel->OpenFindWindow();
  // The find is what makes the selection here, and Accept becomes sensitive once a definition is
  // selected.
  Find(panel, "pnledge");
  ASSERT_NE(panel->GetSelectedDefinition(), nullptr);
  EXPECT_TRUE(panel->GetWindow()->FindElement("AcceptB")->IsSensitive());
  panel->GetWindow()->FindElement("AcceptB")->SendEvent(new WUXSelectEvent);
  Pump();
  // Accept closes the library window, enters the algorithm in the recent list and keeps a module
  // for its definition.
  EXPECT_EQ(panel->GetWindow(), nullptr);
  ASSERT_EQ(panel->GetRecent().size(), 1u);
  EXPECT_STREQ(panel->GetRecent()[0]->GetShortName(), "PNLedge");
  MStaticModule* edge = MStaticModule::GetNamedStaticModule("PNLedge");
  ASSERT_NE(panel->GetSavedModule(edge), nullptr);
  // The control panel of a module of the single-algorithm model is open.
  ModelApp* app = FindModelApp();
  MModule* fresh = panel->OpenMCP(edge);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(app->GetModuleControlPanel(fresh), nullptr);
  EXPECT_EQ(fresh->GetModel(), app->GetSingleModel());

  // The recent list: one entry per algorithm, the newest last, at most 5.
  const char* names[] = {"PNLSMOOTH", "PNLZone", "pnlbuffer", "Import", "PNLedge"};
  // The list already holds PNLedge from Accept. Four new names fill it to five, and the repeated
  // PNLedge moves from the front to the end instead of becoming a sixth entry. PNLSMOOTH is then
  // the oldest, until adding it again moves it to the end and leaves PNLZone in front.
  for (const char* name : names) panel->AddRecentModule(MStaticModule::GetNamedStaticModule(name));
  ASSERT_EQ(panel->GetRecent().size(), 5u);
  EXPECT_STREQ(panel->GetRecent()[4]->GetShortName(), "PNLedge");
  EXPECT_STREQ(panel->GetRecent()[0]->GetShortName(), "PNLSMOOTH");
  panel->AddRecentModule(MStaticModule::GetNamedStaticModule("PNLSMOOTH"));
  EXPECT_STREQ(panel->GetRecent()[0]->GetShortName(), "PNLZone");
  EXPECT_STREQ(panel->GetRecent()[4]->GetShortName(), "PNLSMOOTH");

  // Without the program's primary display the warning goes to the error
  // stream.
  testing::internal::CaptureStderr();
  panel->OpenModule("NoSuchAlgorithm");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("The file `NoSuchAlgorithm' could not be found."),
            std::string::npos);
}

}  // namespace
}  // namespace mlibrarypanel_test
