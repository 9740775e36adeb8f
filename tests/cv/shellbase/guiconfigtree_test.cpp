/*
 * Drives the tree in which a user arranges menus, through its pop-up menus and through direct
 * calls on its items. The fixture builds a small tree, a category "Menus" holding "File" with
 * "Open" and "Close", next to configuration objects for File and Open only. Hooks stand in for the
 * owning panel and record in gReports what the tree tells it. Work started from a pop-up entry is
 * queued, so the tests run the dispatcher before they look at the outcome.
 */
#include "cv/shellbase/guiconfigtree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../gearkit/legacyfixture.h"
#include "base/render/objects/tyrnobject.h"
#include "base/xom/dispatcher.h"
#include "cv/shellbase/menuitems.h"
#include "gearkit/legacylayer.h"
#include "platform/nw/nwtest.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace guiconfigtree_test {

namespace {

// The panel that owns the tree comes later: what it is told is recorded.
struct Reports {
  std::vector<YXTTreeItem*> shown;
  std::vector<YXTTreeItem*> renamed;
};
// The hooks are plain function pointers and cannot capture, so they reach the running test's
// Reports through this global. It is set before the hooks are installed and cleared after they are
// taken out.
Reports* gReports = nullptr;

const GUIConfigTreeHooks kPanel = {
    [](CustomizePanel*, YXTTreeItem* item) { gReports->shown.push_back(item); },
    [](CustomizePanel*, YXTTreeItem* item) {
      gReports->renamed.push_back(item);
      return 1;
    },
};

std::vector<std::string> Texts(const YXTTreeItem* parent) {
  std::vector<std::string> texts;
  for (int i = 0; i < parent->GetCount(); ++i) texts.push_back(parent->GetItem(i)->GetText());
  return texts;
}

// A null parent simply gives null. Where names repeat, as the separators of a menu do, the first
// match is returned.
WUXElement* Child(WUXParent* parent, const char* name) {
  for (int i = 0; parent && i < parent->GetNumChildren(); ++i)
    if (std::string(parent->GetChildren()[i]->GetName()) == name) return parent->GetChildren()[i];
  return nullptr;
}

class GUIConfigTreeTest : public LegacyTest {
 protected:
  void SetUp() override {
    LegacyTest::SetUp();
    // The base set-up may skip the test, and a skip does not leave this function by itself.
    // Without the return the widgets would be built on a layer that is not there.
    if (IsSkipped()) return;
    StartLayer();
    gReports = &reports;
    former = GUISetConfigTreeHooks(&kPanel);
    window = new WUXWindow(WUGetPrimaryDisplay(), "W", wuxEnd);
    tree = new GUIConfigTree(nullptr, window, "ConfigTree", wuxXSize, 300, wuxYSize, 300);
    root = new YXTTreeItem(tree, "Root_Tree");
    tree->SetRoot(root);
    menus = new MenuGuiConfigTI(root, "Menus");
    // File has no parent object and owns Open. The tree items below mirror that pair, while Close
    // gets a null object and serves as the unbound entry.
    file = new CMenuItem(nullptr, "File");
    open = new CMenuItem(file, "Open");
    fileItem = new CustomMenuTI(file, menus, "File");
    openItem = new CustomMenuTI(open, fileItem, "Open");
    closeItem = new CustomMenuTI(nullptr, fileItem, "Close");
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    // Each round takes the native events first and the program's queued ones next, so what the
    // first round sets off can be handled in the second. The tree is drawn only after that.
    for (int i = 0; i < 2; ++i) {
      NWTestPumpUntilIdle(1000);
      gpoDispatcher->DispatchLoop(EvLow);
    }
    tree->Draw();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    // The window takes the tree and its items along. File is not part of the window, so it is
    // destroyed separately, and Open goes with it if a test has not removed it already.
    window->DestroyNow();
    if (file) file->DestroyNow();
    gpoDispatcher->InstallAppDispatcher([](int) { return 0; });
    // The queue is emptied while the hooks and gReports are still in place: a hook called after
    // the reset would write through a null pointer.
    gpoDispatcher->DispatchLoop(EvAllButLowest);
    GUISetConfigTreeHooks(former);
    gReports = nullptr;
    LegacyTest::TearDown();
  }
  // The item's menu and its Options sub-menu.
  static WUXMenuItem* Options(YXTTreeItem* item, WUXPopupItem** menu) {
    // The menu is built first, as GetPopupMenu only returns what exists. Categories and entries
    // have no common type for that call, so anything that is not a GUIConfigTI is taken to be a
    // CustomTI; the plain root item must not be passed.
    item->BuildPopupMenu();
    auto* category = dynamic_cast<GUIConfigTI*>(item);
    *menu = category ? category->GetPopupMenu() : static_cast<CustomTI*>(item)->GetPopupMenu();
    return static_cast<WUXMenuItem*>(Child(*menu, "CPOptionsPM"));
  }

  Reports reports;
  const GUIConfigTreeHooks* former = nullptr;
  WUXWindow* window = nullptr;
  GUIConfigTree* tree = nullptr;
  YXTTreeItem* root = nullptr;
  GUIConfigTI* menus = nullptr;
  CMenuItem* file = nullptr;
  CMenuItem* open = nullptr;
  CustomTI *fileItem = nullptr, *openItem = nullptr, *closeItem = nullptr;
};

TEST_F(GUIConfigTreeTest, TheMenuIsFullEverywhereAndOptionsOpensOnlyForALeafMenuEntry) {
  const std::vector<std::string> entries = {"CPRemovePM",  "CPRenamePM", "SEPARATOR",  "CPAddPM",
                                            "CPInsertSPM", "SEPARATOR",  "CPOptionsPM"};
  // The new entry has no object yet, so it is one more leaf whose Options must stay closed. It
  // also gives File a third child.
  CustomTI* added = fileItem->Add();
  struct Case {
    const char* what;
    YXTTreeItem* item;
    int optionsSensitive;
  } cases[] = {{"a category", menus, 0},
               {"an entry with children", fileItem, 0},
               {"a leaf bound to a menu item", openItem, 1},
               {"an unbound leaf", closeItem, 0},
               {"an entry just added", added, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WUXPopupItem* menu = nullptr;
    WUXMenuItem* options = Options(c.item, &menu);
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->GetName(), "MapItemPopup");
    EXPECT_EQ(menu->GetParent(), window);
    std::vector<std::string> names;
    for (int i = 0; i < menu->GetNumChildren(); ++i) names.push_back(menu->GetChildren()[i]->GetName());
    EXPECT_EQ(names, entries);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetNumChildren(), 4);
    EXPECT_EQ(options->IsSensitive(), c.optionsSensitive);
  }
  // The category's entries do nothing when chosen.
  WUXPopupItem* menu = nullptr;
  Options(menus, &menu);
  Child(menu, "CPAddPM")->SendEvent(new WUXSelectEvent);
  Child(menu, "CPRemovePM")->SendEvent(new WUXSelectEvent);
  EXPECT_EQ(Texts(root), std::vector<std::string>{"Menus"});
  // Still one child, File: neither Add nor Remove changed the category.
  EXPECT_EQ(menus->GetCount(), 1);
}

TEST_F(GUIConfigTreeTest, AddAndInsertSeparatorPlaceTheirEntriesWhereTheUserAsked) {
  WUXPopupItem* menu = nullptr;
  Options(fileItem, &menu);
  Child(menu, "CPAddPM")->SendEvent(new WUXSelectEvent);
  // The new entry appears only once the queued work has run.
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  ASSERT_EQ(Texts(fileItem), (std::vector<std::string>{"Open", "Close", "New Item"}));
  YXTTreeItem* added = fileItem->GetItem(2);
  EXPECT_TRUE(added->IsChecked());
  EXPECT_TRUE(added->IsSelected());
  EXPECT_EQ(static_cast<CustomTI*>(added)->GetObject(), nullptr);

  // After the last child: at the end; after the first: second.
  static_cast<CustomTI*>(added)->InsertSeparator();
  // Open is at index 0, so its separator lands at index 1 and moves the later entries down by one.
  // The separator put in before it, behind the last entry, ends up at index 4.
  openItem->InsertSeparator();
  EXPECT_EQ(Texts(fileItem), (std::vector<std::string>{"Open", "-----------", "Close", "New Item", "-----------"}));
  EXPECT_TRUE(fileItem->GetItem(1)->IsChecked());
}

TEST_F(GUIConfigTreeTest, RenameLeavesSeparatorsAloneAndARenameBecomesTheCaption) {
  auto* separator = new CustomMenuTI(nullptr, fileItem, "-----------");
  separator->Rename();
  // No item in edit means the separator refused. The same call on Close must start an edit, which
  // is then ended so that it does not stay open on the tree.
  EXPECT_EQ(tree->GetItemToEdit(), nullptr);
  closeItem->Rename();
  EXPECT_EQ(tree->GetItemToEdit(), closeItem);
  tree->TerminateEdition();

  closeItem->SetText("Shut", 0);
  // Called directly, in place of a finished edit. The report holds Close once, so neither the
  // separator's refused rename nor the ended edit was reported.
  closeItem->ActionWhenNameChanged();
  EXPECT_EQ(reports.renamed, std::vector<YXTTreeItem*>{closeItem});
}

TEST_F(GUIConfigTreeTest, RemoveTakesTheConfigurationObjectWithTheEntry) {
  // The counter is raised by the object's own destroy event, so the test can tell that Open is
  // gone without touching the pointer, which is dangling by then.
  int gone = 0;
  open->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }, EvImmediate,
      nullptr, &gone);
  WUXPopupItem* menu = nullptr;
  Options(openItem, &menu);
  Child(menu, "CPRemovePM")->SendEvent(new WUXSelectEvent);
  gpoDispatcher->DispatchLoop(EvAllButLowest);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(file->GetChildCount(), 0);
  EXPECT_EQ(Texts(fileItem), std::vector<std::string>{"Close"});
}

TEST_F(GUIConfigTreeTest, SelectionReportsEntriesNotCategoriesAndLosingTheInputDimsIt) {
  menus->ActionWhenSelected(0);
  openItem->ActionWhenSelected(0);
  // Selecting the category reports null, which tells the panel that there is no entry to show.
  // Selecting Open reports the item itself.
  EXPECT_EQ(reports.shown, (std::vector<YXTTreeItem*>{nullptr, openItem}));

  tree->SelectAndHighligth(openItem, 0);
  tree->Draw();
  ASSERT_TRUE(openItem->IsSelected());
  EXPECT_FALSE(openItem->IsDormant());
  // Losing the focus makes the selected item dormant; before the event it was selected and not
  // dormant.
  tree->SendEvent(new WUXLoseFocusEvent);
  EXPECT_TRUE(openItem->IsDormant());
}

}  // namespace

}  // namespace guiconfigtree_test
