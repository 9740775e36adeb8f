// The module manager panel: the catalogue's categories and modules on the
// left, modules activated on the right, their removal and their
// properties panels, and the developers' command that opens it.
#include "modelgui/guimodulemgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../cv/headlessapp.h"
#include "base/low/debug.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/project.h"
#include "model/mgzcatalogue.h"
#include "wux/menu.h"

namespace guimodulemgr_test {

namespace {

// Fixture for the manager panel and its two trees. SetUp provides a project through the hooks but
// leaves the launch to each test, which keeps the result in panel for TearDown to delete. Tests
// find catalogue entries by text, double-click them and compare the active tree with the module
// list behind it. The last test needs no fixture and checks the catalogue's own refusals.
class ModuleMgrTest : public HeadlessAppTest {
 protected:
  void SetUp() override {
    HeadlessAppTest::SetUp();
    formerDebug = DebugMode;
    DebugMode = 1;
    current = new TYRNProject(nullptr, "Project");
    // One table serves all the tests, since its lambda looks up current when it is called and not
    // when the table is built.
    static const TYRNProjectAppHooks links = [] {
      TYRNProjectAppHooks table{};
      table.getProject = [](TKVApp*) { return current; };
      return table;
    }();
    formerLinks = TYRNSetProjectAppHooks(&links);
  }
  void TearDown() override {
    // The panel stays null when the command opened nothing, and deleting null does nothing.
    delete panel;
    TYRNSetProjectAppHooks(formerLinks);
    current->DestroyNow();
    current = nullptr;
    DebugMode = formerDebug;
    HeadlessAppTest::TearDown();
  }
  // Lists the direct children only, so sub-categories appear by name without their contents.
  static std::vector<std::string> Texts(const YXTTreeItem* item) {
    std::vector<std::string> texts;
    for (int i = 0; i < item->GetCount(); ++i) texts.push_back(item->GetItem(i)->GetText());
    return texts;
  }
  // The first item of the available tree with the text.
  YXTTreeItem* Available(const char* text) const {
    // Searches all levels and stops at the first match. It returns null for an unknown text, so
    // callers that use the result directly rely on the entry being in the catalogue.
    int count = 0;
    YXTTreeItem** all = panel->GetAvailableRoot()->GetAllChildrenUnderneath(&count);
    YXTTreeItem* found = nullptr;
    for (int i = 0; i < count && !found; ++i)
      if (std::string(all[i]->GetText()) == text) found = all[i];
    std::free(all);
    return found;
  }

  static inline TYRNProject* current = nullptr;
  const TYRNProjectAppHooks* formerLinks = nullptr;
  int formerDebug = 0;
  GUIModuleMgr* panel = nullptr;
};

// Double-clicks a module, the root, an empty kind and a whole category in turn, watching how the
// active tree grows.
TEST_F(ModuleMgrTest, TheCatalogueShowsByCategoryAndAModuleAddedTwiceIsActiveTwice) {
  panel = LaunchGeneralizationModules(toplevel);
  ASSERT_NE(panel, nullptr);
  EXPECT_STREQ(panel->GetWindow()->GetName(), "Available ModulesW");
  EXPECT_EQ(Texts(panel->GetAvailableRoot()), (std::vector<std::string>{"Generalization", "Vector Cleaning"}));
  EXPECT_EQ(Texts(Available("Generalization")),
            (std::vector<std::string>{"Collapse", "Amalgamation", "Edge Matching"}));
  const std::vector<std::string> cleaning = Texts(Available("Vector Cleaning"));
  ASSERT_GE(cleaning.size(), 2u);
  EXPECT_EQ(cleaning[0], "Simplification") << "sub-categories come first";
  EXPECT_EQ(cleaning[1], "Smoothing");
  EXPECT_EQ(Available("Simplification")->GetCount(), 5);

  YXTTreeItem* douglas = Available("Douglas Peuker");
  ASSERT_NE(douglas, nullptr);
  EXPECT_STREQ(douglas->GetClassName(), "GUIMGZModuleItem");
  douglas->ActionWhenDoubleClicked();
  douglas->ActionWhenDoubleClicked();
  EXPECT_EQ(Texts(panel->GetActiveRoot()), (std::vector<std::string>{"Douglas Peuker", "Douglas Peuker"}));
  EXPECT_EQ(panel->GetModuleMgr()->GetActiveModules().size(), 2u);
  // The root, a category without data, and a kind without a module add
  // nothing.
  panel->GetAvailableRoot()->ActionWhenDoubleClicked();
  Available("Amalgamation")->ActionWhenDoubleClicked();
  EXPECT_EQ(panel->GetActiveRoot()->GetCount(), 2);
  // A category brings its sub-categories' modules first.
  Available("Vector Cleaning")->ActionWhenDoubleClicked();
  // Two entries were there before, so the category must have added more than eight.
  ASSERT_GT(panel->GetActiveRoot()->GetCount(), 2 + 8);
  // Index 2 is the first entry the category added: it comes from Simplification, which is taken
  // before the category's own modules.
  EXPECT_STREQ(panel->GetActiveRoot()->GetItem(2)->GetText(), "Douglas Peuker");
}

// Two modules are activated so that the removal can be seen to take out the right one and leave
// Collapse.
TEST_F(ModuleMgrTest, AnActiveModuleIsRemovedAndOpensThePropertiesPanelOfItsKind) {
  panel = LaunchGeneralizationModules(toplevel);
  ASSERT_NE(panel, nullptr);
  Available("Douglas Peuker")->ActionWhenDoubleClicked();
  Available("Collapse")->ActionWhenDoubleClicked();
  auto* douglas = dynamic_cast<GUIMGZActiveModule*>(panel->GetActiveRoot()->GetItem(0));
  ASSERT_NE(douglas, nullptr);
  ASSERT_EQ(douglas->GetModule()->GetKind(), 10);
  EXPECT_STREQ(GUIModuleMgr::PropertiesClass(10), "GUIMGZModFilterDouglas");
  EXPECT_EQ(GUIModuleMgr::PropertiesClass(3), nullptr);
  // The double click opens the module's window; asking again finds it.
  douglas->ActionWhenDoubleClicked();
  TYRNObject* opened = panel->OpenProperties(douglas->GetModule());
  ASSERT_NE(opened, nullptr);
  EXPECT_STREQ(opened->GetClassName(), "GUIMGZModFilterDouglas");
  EXPECT_EQ(opened->GetParent(), douglas->GetModule());
  // The window is kept as a child of its module, so a repeated request returns the same object
  // instead of building another.
  EXPECT_EQ(panel->OpenProperties(douglas->GetModule()), opened);

  douglas->BuildPopupMenu();
  ASSERT_NE(douglas->GetPopupMenu(), nullptr);
  EXPECT_STREQ(douglas->GetPopupMenu()->GetName(), "GUIMGZActiveModulePopup");
  EXPECT_NE(douglas->GetPopupMenu()->FindElement("GUIMGZActiveModulePopup2"), nullptr);
  // Removal has to clear both the tree entry and the manager's module, hence the two checks that
  // follow; douglas is not used after this.
  EXPECT_EQ(panel->RemoveActive(douglas), 1);
  EXPECT_EQ(Texts(panel->GetActiveRoot()), (std::vector<std::string>{"Collapse"}));
  EXPECT_EQ(panel->GetModuleMgr()->GetActiveModules().size(), 1u);
}

// Lowers the level that SetUp had raised, just before the launch; TearDown restores the original
// one.
TEST_F(ModuleMgrTest, TheCommandOpensNothingAtDebugLevelZero) {
  DebugMode = 0;
  EXPECT_EQ(LaunchGeneralizationModules(toplevel), nullptr);
}

TEST(MGZCatalogue, KindsWithoutAModuleAndCategoriesBelowTheTopAreRefused) {
  MGZModuleMgr manager(nullptr, "ModuleMgr", 1);
  EXPECT_EQ(manager.GetCategories().size(), 2u);
  EXPECT_EQ(manager.AddCategorie(2), 0) << "a sub-category is not a top-level one";
  EXPECT_EQ(manager.AddCategorie(0), 1) << "there already";
  EXPECT_EQ(manager.CreateModule(3), nullptr);
  // These kinds are refused with null, just like kind 3 above, while 19 in between them has a
  // module.
  for (int kind : {15, 16, 17, 18, 20}) EXPECT_EQ(manager.CreateModule(kind), nullptr) << kind;
  MGZModule* module = manager.CreateModule(19);
  ASSERT_NE(module, nullptr);
  EXPECT_STREQ(module->GetClassName(), "MGZModEdgeMatch");
  // Kind 10 is one the manager can create, so the refusal below rests on who made the module and
  // not on its kind.
  MGZModule stranger(nullptr, 10);
  EXPECT_EQ(manager.DestroyModule(&stranger), 0) << "only its own modules";
  EXPECT_EQ(manager.DestroyModule(module), 1);
  // An empty list also shows that the refused kinds left no entries behind.
  EXPECT_TRUE(manager.GetActiveModules().empty());
}

}  // namespace

}  // namespace guimodulemgr_test
