// The tool-bar panel and the erase settings panel, opened through their
// commands as the menus and the erase pull-down run them.
#include "cv/viewer/toolbarpanels.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../gearkit/legacyfixture.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shellbase/guiconfigtree.h"
#include "cv/viewer/customizepanel.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewwindow.h"
#include "testsupport.h"
#include "viewerapptest.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace toolbarpanels_test {

namespace {

// A viewer window with its tool bars built as the main window builds them.
class ToolbarWindow : public TYRNViewWindow {
 public:
  using TYRNViewWindow::TYRNViewWindow;
  // The docking manager has to exist first, because the tool-bar builder is handed it. The
  // configuration the builder returns is kept so the tests can reach the bars it made.
  void InitButconBarState() override {
    dockingManager = new TBDSManager(this);
    config = TBBuildWindowToolbars(this, dockingManager);
  }
  // The manager goes before the base class takes the window down, and the pointer is cleared so
  // that the base teardown finds null there and not a deleted object.
  void DestroyRespond() override {
    delete dockingManager;
    dockingManager = nullptr;
    TYRNViewWindow::DestroyRespond();
  }
  // Null until InitButconBarState has run, so a test that reads the bars needs a window that was
  // built.
  TBToolbarConfig* config = nullptr;
};

// Number of apply events the panel has sent. It stands outside the fixture because the counting
// callback captures nothing; SetUp sets it back to 0 for each test.
int gApplies = 0;

// Runs the panels against a started viewer with one project and one window. The user's folder is a
// temporary one, so a test can look there for toolbars.prf or block its writing.
class PanelTest : public ViewerAppTest {
 protected:
  // Calls LegacyTest::SetUp directly and starts the viewer itself, with the commands these tests
  // need. A skip in the base set-up returns from that function alone, so it has to be checked
  // again here.
  void SetUp() override {
    LegacyTest::SetUp();
    if (IsSkipped()) return;
    // Points the user's folder at the temporary directory before the viewer starts, so that
    // toolbars.prf is looked for and written there.
    user = std::make_unique<ScopedEnv>("ZYQUSER", dir.path().c_str());
    StartViewer({"ZoomIn", "ZoomOut", "NewProject", "CustomizationPanel", "EraseEditing"}, nullptr);
    RegisterToolbarPanelCommands();
    current = project;
    // The table is static because its address is handed over and must outlive this function. It is
    // filled once for all tests, so its lambda reads the static member current, which each SetUp
    // sets anew.
    static const TYRNProjectAppHooks links = [] {
      TYRNProjectAppHooks table{};
      table.getProject = [](TKVApp*) { return current; };
      return table;
    }();
    formerLinks = TYRNSetProjectAppHooks(&links);
    window = new ToolbarWindow(project, "Viewer");
    window->Build(project, nullptr, nullptr, "Viewer", 640, 400, 20, 20);
    Pump();
    gApplies = 0;
  }
  // Undoes SetUp in reverse: the panel first, while the viewer still runs, then the viewer, and
  // after that the hooks and the project pointer they read. The environment variable is restored
  // last.
  void TearDown() override {
    if (IsSkipped()) return;
    if (TBCustomizePanel* panel = TBCustomizePanel::Current()) panel->DestroyNow();
    ViewerAppTest::TearDown();
    TYRNSetProjectAppHooks(formerLinks);
    current = nullptr;
    user.reset();
  }
  // Runs a command by name, as a menu would, and handles the events that follow. A failed ASSERT
  // leaves this function but not the calling test, so callers check for the panel themselves.
  static void Run(const char* command) {
    TYRNAction* action = FindAction(command);
    ASSERT_NE(action, nullptr) << command;
    TYRNAction::InvokeIfSensitive(action, nullptr, 0, nullptr);
    Pump();
  }
  // Lists the window's bars in the order of the configuration, which is also the row order of the
  // panel's table. The array is freed here, while the bars it points to stay with their owner.
  std::vector<TBToolbar*> Bars() const {
    std::vector<TBToolbar*> bars;
    std::unique_ptr<XOMArray> all(window->config->GetToolbars());
    for (int i = 0; i < all->GetCount(); ++i) bars.push_back(static_cast<TBToolbar*>((*all)[i]));
    return bars;
  }
  // Gives the index that serves both for the list of bars and for the table's row, or -1 when no
  // bar has the name. It compares the stored name, such as "@@Zoom", not the translated text.
  static int Row(const std::vector<TBToolbar*>& bars, const char* name) {
    for (size_t i = 0; i < bars.size(); ++i)
      if (std::string(bars[i]->GetNameRef()) == name) return static_cast<int>(i);
    return -1;
  }
  // Opens the panel by its command and counts its apply events from then on. Each call adds
  // another callback to the same panel, so after a second opening one Apply would count twice.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  TBCustomizePanel* OpenToolbarPanel() {
    Run("CustomizationPanel");
    TBCustomizePanel* panel = TBCustomizePanel::Current();
    EXPECT_NE(panel, nullptr);
    if (panel)
      panel->AddCallback(
          PANApplyEvent::Code, [](XOMEvent*) { ++gApplies; }, EvImmediate, nullptr, nullptr);
    return panel;
  }

  // Static so that the hook's lambda, which captures nothing, can reach it. It must follow project
  // whenever a test replaces that.
  static inline TYRNProject* current = nullptr;
  const TYRNProjectAppHooks* formerLinks = nullptr;
  TempDir dir;
  std::unique_ptr<ScopedEnv> user;
  ToolbarWindow* window = nullptr;
};

TEST_F(PanelTest, TheToolbarPanelListsEveryBarAndApplyingWithoutEditsWritesNothing) {
  ASSERT_NE(window->config, nullptr);
  std::vector<TBToolbar*> bars = Bars();
  ASSERT_GT(bars.size(), 3u);
  // One bar of the user's own: its name may be edited.
  bars[2]->SetSystemToolbar(0);
  // A hidden bar gives the table both cases for the column of ticks: this row must have no draw
  // function, the visible ones must have one.
  bars[1]->SetVisible(0);
  TBCustomizePanel* panel = OpenToolbarPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->GetWindow(), nullptr);
  EXPECT_STREQ(panel->GetWindow()->GetName(), "ToolbarEditW");
  EXPECT_TRUE(panel->GetWindow()->IsShowing());
  YXTTable* table = panel->GetTable();
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->GetName(), "ToolbarCustomizationTBL");
  ASSERT_EQ(table->GetRows(), static_cast<int>(bars.size()));
  // Column 0 holds the translated name, editable just for bar 2, the one taken out of the system
  // bars above. Column 1 shows a tick by having a draw function, and none when the bar is hidden.
  for (size_t i = 0; i < bars.size(); ++i) {
    const int row = static_cast<int>(i);
    SCOPED_TRACE(bars[i]->GetNameRef());
    EXPECT_STREQ(static_cast<const char*>(table->GetCellValue(0, row, wuxText)), NLSLookup(bars[i]->GetNameRef()));
    EXPECT_EQ(table->GetCellValue(0, row, wuxIsEditable) != nullptr, i == 2) << "system bars keep their names";
    EXPECT_EQ(table->GetCellValue(1, row, YXTResCellDrawFunction) != nullptr, bars[i]->GetVisible() != 0);
  }
  // The apply event is sent even when there is nothing to store, so the count rises to 1 while no
  // file appears.
  panel->Apply();
  EXPECT_EQ(gApplies, 1);
  struct stat info {};
  EXPECT_NE(stat(dir.file("toolbars.prf").c_str(), &info), 0) << "nothing changed, nothing written";
  // This opening adds a second counting callback, which does no harm since nothing is applied
  // after it.
  EXPECT_EQ(OpenToolbarPanel(), panel) << "a second opening shows the same panel";
}

TEST_F(PanelTest, ARenameAndAnUntickAreWrittenToTheUsersFileAndHideTheBar) {
  std::vector<TBToolbar*> bars = Bars();
  const int zoom = Row(bars, "@@Zoom"), projectBar = Row(bars, "@@Project");
  ASSERT_GE(zoom, 0);
  ASSERT_GE(projectBar, 0);
  // Makes the bar the user's own, so that its name is one the panel lets the user edit. This has
  // to happen before the panel opens and fills its table.
  bars[zoom]->SetSystemToolbar(0);
  TBCustomizePanel* panel = OpenToolbarPanel();
  ASSERT_NE(panel, nullptr);
  panel->GetTable()->SetCellValues(0, zoom, wuxText, "My Zoom", wuxEnd);
  // The bar is visible at the start, so one toggle unticks it.
  panel->ToggleVisible(projectBar);
  panel->Ok();
  EXPECT_FALSE(panel->GetWindow()->IsShowing());
  EXPECT_STREQ(bars[zoom]->GetNameRef(), "My Zoom");
  EXPECT_EQ(bars[projectBar]->GetVisible(), 0);
  // Hiding keeps the built bar: the element is still there and is merely not visible.
  ASSERT_NE(bars[projectBar]->GetElement(), nullptr);
  EXPECT_FALSE(bars[projectBar]->GetElement()->IsVisible()) << "the bar left the window";

  // A second window, never built, takes the objects read from the file. That keeps them apart from
  // the live bars, so the checks below see what was written and not what is in memory.
  TYRNOwned<TYRNViewWindow> reader(new TYRNViewWindow(project, "Reader"));
  TBToolbarConfig* written = ReadObjectsFromFile(dir.file("toolbars.prf").c_str(), reader.get());
  ASSERT_NE(written, nullptr) << "the user's file";
  std::unique_ptr<XOMArray> read(written->GetToolbars());
  // Counted rather than flagged, so that a bar written twice would fail the test with 2.
  int renamed = 0, hidden = 0;
  for (int i = 0; i < read->GetCount(); ++i) {
    auto* bar = static_cast<TBToolbar*>((*read)[i]);
    renamed += std::string(bar->GetNameRef()) == "My Zoom";
    hidden += std::string(bar->GetNameRef()) == "@@Project" && !bar->GetVisible();
  }
  EXPECT_EQ(renamed, 1);
  EXPECT_EQ(hidden, 1);
}

TEST_F(PanelTest, AFailedWriteWarnsWithThePathAndKeepsTheEdits) {
  // A folder where the file would go: it cannot be written.
  ASSERT_EQ(mkdir(dir.file("toolbars.prf").c_str(), 0755), 0);
  std::vector<TBToolbar*> bars = Bars();
  const int projectBar = Row(bars, "@@Project");
  TBCustomizePanel* panel = OpenToolbarPanel();
  ASSERT_NE(panel, nullptr);
  panel->ToggleVisible(projectBar);
  // Drops earlier messages, so that the first entry afterwards is the one this Apply raised.
  Dialogs().clear();
  panel->Apply();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_NE(Dialogs()[0].text.find("Failed to write toolbar configuration file"), std::string::npos)
      << Dialogs()[0].text;
  EXPECT_NE(Dialogs()[0].text.find(dir.file("toolbars.prf")), std::string::npos) << Dialogs()[0].text;
  EXPECT_EQ(bars[projectBar]->GetVisible(), 0) << "the edit stays";
  // The apply event goes out although the write failed.
  EXPECT_EQ(gApplies, 1);
}

TEST_F(PanelTest, TheEraseWidthDropsItsFractionAndAWidthOfNoneKeepsThePanelUp) {
  Run("EraseEditing");
  EraseEditPanel* panel = EraseEditPanel::Current();
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(panel->GetName(), "EraseEditP");
  EXPECT_TRUE(panel->IsShowing());
  panel->GetFillBox()->SetPressed(0, 0);
  // 2.7 tells dropping from rounding: cut off it gives 2, rounded it would give 3. The corrected
  // text is read after the events are handled.
  panel->GetWidthField()->SetText("2.7", 1);
  Pump();
  EXPECT_STREQ(panel->GetWidthField()->GetText(), "2");
  panel->Ok();
  EXPECT_FALSE(panel->IsShowing());
  ASSERT_NE(GetEraseEditing(), nullptr);
  EXPECT_EQ(GetEraseEditing()->GetLineWidth(), 2);
  EXPECT_EQ(GetEraseEditing()->GetFillPolygon(), 0);

  Run("EraseEditing");
  EXPECT_EQ(EraseEditPanel::Current(), panel) << "the panel is kept for the next opening";
  panel->GetWidthField()->SetText("0", 1);
  Pump();
  Dialogs().clear();
  // With a width of 0, Ok warns, stores nothing and leaves the panel open. The stored 2 from the
  // first round shows that, and Cancel then closes the panel without the width being put right.
  panel->Ok();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_NE(Dialogs()[0].text.find("The line width must be greater than 0!"), std::string::npos) << Dialogs()[0].text;
  EXPECT_TRUE(panel->IsShowing());
  EXPECT_EQ(GetEraseEditing()->GetLineWidth(), 2) << "nothing stored";
  panel->Cancel();
  EXPECT_FALSE(panel->IsShowing());
}

TEST_F(PanelTest, TheErasePanelGoesWithTheProjectItWasOpenedFor) {
  Run("EraseEditing");
  ASSERT_NE(EraseEditPanel::Current(), nullptr);
  project->DestroyNow();
  // The fixture's pointer and the hook's both named the destroyed project. They get a new one, so
  // that the teardown works on a live object.
  project = current = new TYRNProject(nullptr, "Project");
  EXPECT_EQ(EraseEditPanel::Current(), nullptr);
}

// The developers' customize panel, opened by the same command at a debug
// level above 0.
class CustomizeTest : public PanelTest {
 protected:
  // The debug level is raised after the common set-up and before the command runs, since the level
  // decides which of the two panels the command opens.
  void SetUp() override {
    PanelTest::SetUp();
    if (IsSkipped()) return;
    formerDebug = DebugMode;
    DebugMode = 1;
    Run("CustomizationPanel");
    panel = CustomizePanel::Current();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    // Goes before the viewer does, and the debug level is restored for the tests that follow.
    // Deleting null is harmless when no panel was opened.
    delete CustomizePanel::Current();
    DebugMode = formerDebug;
    PanelTest::TearDown();
  }
  // Searches the whole tree below the root for the first item with this text, or gives null. The
  // array of pointers is the caller's to free, with free and not delete; the items stay in the
  // tree.
  YXTTreeItem* Find(const char* text) const {
    int count = 0;
    YXTTreeItem** all = panel->GetRootItem()->GetAllChildrenUnderneath(&count);
    YXTTreeItem* found = nullptr;
    for (int i = 0; i < count && !found; ++i)
      if (std::string(all[i]->GetText()) == text) found = all[i];
    std::free(all);
    return found;
  }
  int formerDebug = 0;
  CustomizePanel* panel = nullptr;
};

TEST_F(CustomizeTest, TheCommandOpensThePanelOfTheMenusAndToolBarsAboveDebugLevelZero) {
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(panel->GetWindow()->GetName(), "CPWindow");
  EXPECT_EQ(TBCustomizePanel::Current(), nullptr) << "not the tool-bar panel";
  EXPECT_STREQ(panel->GetRootItem()->GetText(), "Root_Tree");
  EXPECT_NE(Find("Toolbars"), nullptr);
  // However the user makes it smaller, it stays at least 600 x 500.
  panel->GetWindow()->Resize(300, 200);
  // The geometry event is sent by hand, so that the panel answers the new size at once. Asked for
  // 300 x 200, it must grow back to its least size.
  panel->GetWindow()->SendEvent(new WUXGeometryEvent(panel->GetWindow()));
  Pump();
  EXPECT_GE(panel->GetWindow()->GetXSize(), 600);
  EXPECT_GE(panel->GetWindow()->GetYSize(), 500);
}

TEST_F(CustomizeTest, ACaptionWithAnAmpersandGivesTheLabelAndItsMnemonic) {
  ASSERT_NE(panel, nullptr);
  TYRNAction* zoom = FindAction("ZoomIn");
  ASSERT_NE(zoom, nullptr);
  panel->ShowAction(zoom);
  // The mark stands before the I, so the label becomes "Zoom In" and the mnemonic 'I'.
  panel->GetField(CustomizePanel::kCaption)->SetText("Zoom &In", 1);
  Pump();
  EXPECT_STREQ(zoom->GetUserNameRef(), "Zoom In");
  EXPECT_EQ(zoom->GetMnemonic(), 'I');
  EXPECT_TRUE(panel->GetApplyButton()->IsSensitive());
  // Showing no action in between makes the field fill again from the action, so the text checked
  // is rebuilt from label and mnemonic and is not what was typed.
  panel->ShowAction(nullptr);
  panel->ShowAction(zoom);
  EXPECT_STREQ(panel->GetField(CustomizePanel::kCaption)->GetText(), "Zoom &In") << "shown again with its mark";
  panel->GetField(CustomizePanel::kScreenTip)->SetText("Closer", 1);
  Pump();
  EXPECT_STREQ(zoom->GetHintTextRef(), "Closer");
}

TEST_F(CustomizeTest, AddAndRemoveWarnWithoutOneSelectedItemAndChangeOnlyTheTree) {
  ASSERT_NE(panel, nullptr);
  YXTTreeItem* one = Find("child_1");
  YXTTreeItem* two = Find("child_2");
  ASSERT_TRUE(one && two);
  Dialogs().clear();
  panel->RemoveItems();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].text, "Select a item in configuration tree to delete ");
  // Without a modifier an item is selected alone; with Control the second joins it, which gives
  // the two selected items that AddItem refuses.
  panel->GetTree()->SelectAndHighligth(one, 0);
  panel->GetTree()->SelectAndHighligth(two, WUXModControl);
  ASSERT_EQ(panel->GetTree()->GetSelectionCount(), 2);
  panel->AddItem();
  ASSERT_EQ(Dialogs().size(), 2u);
  EXPECT_EQ(Dialogs()[1].text, "Can not select more than one item in configuration tree");
  EXPECT_EQ(one->GetCount(), 0);
  EXPECT_EQ(two->GetCount(), 0);
  panel->GetTree()->SelectAndHighligth(one, 0);
  panel->AddItem();
  ASSERT_EQ(one->GetCount(), 1);
  EXPECT_STREQ(one->GetItem(0)->GetText(), "New Menu Item");
  // Nothing is selected by hand here: AddItem left its new item selected, so this removes that one
  // and not its parent.
  panel->RemoveItems();
  EXPECT_EQ(one->GetCount(), 0) << "the new, selected item went";
  EXPECT_EQ(Dialogs().size(), 2u);
}

}  // namespace

}  // namespace toolbarpanels_test
