/*
 * Runs the surround's menu commands by name on real map objects and checks what they create, hide,
 * delete or open. Each case builds a map with one area and no surround, loads the shipped command
 * definitions, binds the handlers and then invokes commands through the action registry. Deletions
 * are carried out in two steps, so those cases look at the objects both before and after Pump. The
 * window commands are observed through hooks that write to a shared record instead of opening
 * anything.
 */
#include "cv/layout/srdactions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/xom/parsetree.h"
#include "cv/layout/srdlogo.h"
#include "cv/layout/srdneatline.h"
#include "cv/layout/srdquickstyle.h"
#include "cv/layout/srdquickstylelist.h"
#include "cv/layout/srdtitle.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "layouttestfixture.h"
#include "testsupport.h"

namespace srdactions_test {
namespace {

using layouttest::LayoutApp;

// The shipped command definitions, with the surround's handlers bound.
// The installation's north arrow symbols and logo are the element
// defaults' files.
void LoadCommands() {
  // Links the shipped files into the test's own etc folder under their usual names, as the north
  // arrow and logo defaults are looked up there.
  for (const char* name : {"na_qst_dflt.sym", "tkv.lgo"}) {
    const std::string shipped = std::string(ZYQ_SOURCE_SHARE) + "/etc/" + name;
    ASSERT_EQ(symlink(shipped.c_str(), (defaulttabletest::gEtc + "/" + name).c_str()), 0) << name;
  }
  ASSERT_EQ(LoadActionDefinitions(ZYQ_SOURCE_SHARE "/etc/actions"), 1);
  RegisterSurroundCommands();
}

// Runs the named command on the object as a menu item would.
void RunCommand(const char* name, TYRNObject* target) {
  TYRNAction* action = FindAction(name);
  // Tells a command missing from the definitions apart from one that was defined but never bound
  // to a handler.
  ASSERT_NE(action, nullptr) << name;
  ASSERT_NE(action->GetHandler(), nullptr) << name;
  // Invoke hands back a value node that the caller has to free.
  FreeValueNode(action->Invoke(target, 0, nullptr));
}

// Null when the area has no surround, as dynamic_cast passes a null pointer through.
SRDSurround* SurroundOf(TYRNMapArea* area) { return dynamic_cast<SRDSurround*>(area->GetSurround()); }

// A null parent counts as having no children. strcmp gives 0 on a match, so the negation adds 1
// for each child of the class.
int CountOfClass(TYRNObject* parent, const char* className) {
  int count = 0;
  for (int i = 0; parent && i < parent->GetChildCount(); ++i)
    count += !strcmp(parent->GetChild(i)->GetClassName(), className);
  return count;
}

// Looks for a part of the text, so a case need not repeat the full wording of a message.
bool AnyPosted(const std::string& part) {
  for (const std::string& text : PostedTexts())
    if (text.find(part) != std::string::npos) return true;
  return false;
}

// One area serves all the rows: the first command has to make the surround and its table, and the
// later ones add to what is there. The order of the rows therefore matters, with the neatline
// first.
TEST(SurroundCommands, EachCreateCommandMakesTheSurroundItsTableAndTheElementOnAnAreaWithout) {
  const struct {
    const char* command;
    const char* className;
    const char* name;
  } cases[] = {
      {"CreateDefaultNeatline", "SRDNeatline", "@@Neatline"},
      {"CreateDefaultBorder", "SRDBorder", "@@Border"},
      {"CreateDefaultGrid", "SRDGrid", "@@Grid"},
      {"CreateDefaultTitle", "SRDTitle", "@@Title"},
      {"CreateDefaultScalebar", "SRDScalebar", "@@Scalebar"},
      {"CreateDefaultNorthArrow", "SRDNorthArrow", "@NorthArrow:North Arrow"},
      {"CreateDefaultLegend", "SRDLegend", "@@Legend"},
      {"CreateDefaultLogo", "SRDLogo", "@@Logo"},
  };
  IN_FRESH_PROCESS([&cases] {
    LayoutApp app(0);
    LoadCommands();
    // A null object and an object of another kind make nothing.
    RunCommand("CreateDefaultTitle", nullptr);
    RunCommand("CreateDefaultTitle", app.map);
    EXPECT_EQ(app.area->GetSurround(), nullptr);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.command);
      RunCommand(c.command, app.area);
      SRDSurround* surround = SurroundOf(app.area);
      ASSERT_NE(surround, nullptr);
      EXPECT_NE(surround->GetRST(), nullptr);
      // Exactly one shows that the command made its element and that no earlier command had made
      // one of that class on the side.
      ASSERT_EQ(CountOfClass(surround, c.className), 1);
      SRDObject* element = nullptr;
      for (int i = 0; i < surround->GetChildCount(); ++i)
        if (!strcmp(surround->GetChild(i)->GetClassName(), c.className))
          element = dynamic_cast<SRDObject*>(surround->GetChild(i));
      ASSERT_NE(element, nullptr);
      EXPECT_STREQ(element->GetNameRef(), c.name);
      EXPECT_EQ(element->GetRST(), surround->GetRST());
    }
    SRDSurround* surround = SurroundOf(app.area);
    ASSERT_NE(surround, nullptr);
    // One child for each of the eight rows, so no command brought an extra element along.
    EXPECT_EQ(surround->GetChildCount(), 8);
    // The frame kinds generate at once; the others follow the neatline.
    auto* neatline = dynamic_cast<SRDObject*>(surround->GetNeatline());
    ASSERT_NE(neatline, nullptr);
    EXPECT_TRUE(neatline->IsGenerated());
    EXPECT_GT(surround->GetGeneratedCount(), 0);
    // Without a quick style the border keeps 13 mm off the area.
    for (int i = 0; i < surround->GetChildCount(); ++i)
      if (auto* border = dynamic_cast<SRDBorder*>(surround->GetChild(i)))
        EXPECT_DOUBLE_EQ(border->GetTopSpacing(), 13.0);
  });
}

// Two title looks that differ in alignment are stored, 7 first and 3 second, and the second is
// made the default for this area. The title the command makes must then have alignment 3; 7 would
// mean that the list's first style was taken.
TEST(SurroundCommands, ACreateCommandTakesTheDefaultQuickStyleOfTheAreasPageSize) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    const std::string dir = app.dir.file("qkstyles");
    mkdir(dir.c_str(), 0755);
    // Set before the manager is fetched below, so the styles belong to this case's own folder.
    SetQuickStyleDirectory(dir.c_str());
    LoadCommands();
    SRDQuickStyleManager* manager = GetTKVApp()->GetQuickStyleManager();
    ASSERT_NE(manager, nullptr);
    // Two title looks from a second area's surround: the first one the
    // list's, the second the default of this area's page size.
    auto* other = new TYRNMapArea(app.map, 150, 30, 0, 0, 1000, 5080, 1100, 5000, 1000, "Other", 1);
    app.map->AdoptArea(other);
    auto* otherSurround = dynamic_cast<SRDSurround*>(other->CreateNewSurround(nullptr, 1));
    ASSERT_NE(otherSurround, nullptr);
    // This 7 is the title kind's list, the same number passed to SetDefaultQuickStyle below. It
    // has nothing to do with the alignment 7 in the loop.
    SRDQuickStyleList* titles = manager->GetList(7);
    for (int alignment : {7, 3}) {
      auto* look =
          new SRDTitle(otherSurround, "Look", nullptr, 0, 0, 2, 0, 1, 1, 1, 4, "Town map", "1:1000", 4.0, alignment);
      otherSurround->AddSurroundElement(look);
      ASSERT_EQ(titles->CreateQuickStyle(look), 1);
    }
    ASSERT_EQ(titles->GetQuickStyleCount(), 2);
    // Child 1 is the look with alignment 3, since the list keeps the order of creation. The name
    // is copied because the default is set and compared by name.
    const std::string second = titles->GetChild(1)->GetNameRef();
    ASSERT_EQ(manager->SetDefaultQuickStyle(7, second.c_str(), app.area), 1);
    ASSERT_EQ(manager->GetDefaultQuickStyle(7, app.area)->GetNameString(), second);

    RunCommand("CreateDefaultTitle", app.area);
    SRDSurround* surround = SurroundOf(app.area);
    ASSERT_NE(surround, nullptr);
    EXPECT_NE(surround->GetRST(), nullptr);
    // The area had no surround before the command, so the new title is its first child.
    auto* title = dynamic_cast<SRDTitle*>(surround->GetChild(0));
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->GetNameRef(), "@@Title");
    EXPECT_EQ(title->GetAlignment(), 3);
    EXPECT_EQ(title->GetRST(), surround->GetRST());
  });
}

TEST(SurroundCommands, ASecondNeatlineIsRefusedWithTheMessage) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    LoadCommands();
    RunCommand("CreateDefaultNeatline", app.area);
    // Checked after the first neatline so that the message found later can come only from the
    // second command.
    EXPECT_FALSE(AnyPosted("two or more neatlines"));
    RunCommand("CreateDefaultNeatline", app.area);
    Pump();
    SRDSurround* surround = SurroundOf(app.area);
    ASSERT_NE(surround, nullptr);
    EXPECT_EQ(CountOfClass(surround, "SRDNeatline"), 1);
    EXPECT_TRUE(AnyPosted("two or more neatlines"));
  });
}

// Hiding and showing work on the layer an element was generated into, so the case follows the
// border's layer through each command. Once the border is degenerated there is no such layer to
// switch, and the toggle must neither change its state nor generate it again.
TEST(SurroundCommands, HideShowAndToggleSetTheGeneratedElementsVisibility) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    LoadCommands();
    // Without a surround there is nothing to hide, and none is made.
    RunCommand("HideAllSurround", app.area);
    RunCommand("ShowAllSurround", app.area);
    EXPECT_EQ(app.area->GetSurround(), nullptr);

    RunCommand("CreateDefaultBorder", app.area);
    SRDSurround* surround = SurroundOf(app.area);
    ASSERT_NE(surround, nullptr);
    auto* border = dynamic_cast<SRDObject*>(surround->GetChild(0));
    ASSERT_NE(border, nullptr);
    ASSERT_TRUE(border->IsGenerated());
    TYRNMapLayer* layer = border->GetGenerationLayer();
    ASSERT_NE(layer, nullptr);
    RunCommand("HideAllSurround", app.area);
    EXPECT_FALSE(layer->IsDisplayable());
    EXPECT_EQ(border->IsVisible(), 0);
    RunCommand("ShowAllSurround", app.area);
    EXPECT_TRUE(layer->IsDisplayable());
    RunCommand("ToggleDisplaySurroundElement", border);
    EXPECT_FALSE(layer->IsDisplayable());
    RunCommand("ToggleDisplaySurroundElement", border);
    EXPECT_TRUE(layer->IsDisplayable());

    // An element not generated reads as visible, and hiding it does nothing.
    border->Degenerate(1);
    ASSERT_FALSE(border->IsGenerated());
    EXPECT_EQ(border->IsVisible(), 1);
    RunCommand("ToggleDisplaySurroundElement", border);
    EXPECT_EQ(border->IsVisible(), 1);
    EXPECT_FALSE(border->IsGenerated());
  });
}

// A delete command takes the element's generated shapes away at once but leaves the object alive
// until Pump. Deleting the border leaves the surround with one child; deleting the title leaves it
// with none, and the surround then goes in the same Pump.
TEST(SurroundCommands, DeletingTheLastElementWaitsForTheMenuAndTakesTheSurroundAlong) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    LoadCommands();
    RunCommand("CreateDefaultBorder", app.area);
    RunCommand("CreateDefaultTitle", app.area);
    SRDSurround* surround = SurroundOf(app.area);
    ASSERT_NE(surround, nullptr);
    ASSERT_EQ(surround->GetChildCount(), 2);
    auto* border = dynamic_cast<SRDObject*>(surround->GetChild(0));
    auto* title = dynamic_cast<SRDObject*>(surround->GetChild(1));
    // The registry is asked whether a pointer still stands for a live object. That works after the
    // object has been destroyed, when calling a method on it would not.
    TYRNRegistry* registry = GetTYRNRegistry();

    RunCommand("DeleteSurroundElement", border);
    // The menu that ran the command still holds the object.
    EXPECT_TRUE(registry->Verify(border, nullptr));
    EXPECT_FALSE(border->IsGenerated());
    Pump();
    EXPECT_FALSE(registry->Verify(border, nullptr));
    ASSERT_EQ(SurroundOf(app.area), surround);
    EXPECT_EQ(surround->GetChildCount(), 1);

    RunCommand("DeleteSurroundElement", title);
    EXPECT_TRUE(registry->Verify(title, nullptr));
    // The surround too must outlive the command, although its last element is already marked to
    // go.
    EXPECT_TRUE(registry->Verify(surround, nullptr));
    Pump();
    EXPECT_FALSE(registry->Verify(title, nullptr));
    EXPECT_FALSE(registry->Verify(surround, nullptr));
    EXPECT_EQ(app.area->GetSurround(), nullptr);
  });
}

TEST(SurroundCommands, DeletingTheSurroundTakesOnlyTheFilesItMade) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    // The project's name decides the name of the surround's style file: city.prj leads to
    // city_srd.rst in the same folder.
    styletabletest::gCurrent->SetName(app.dir.file("city.prj").c_str());
    LoadCommands();
    RunCommand("CreateDefaultBorder", app.area);
    SRDSurround* surround = SurroundOf(app.area);
    ASSERT_NE(surround, nullptr);
    // Writing the layout gives the surround's table its file.
    std::unique_ptr<PTNSubTree> tree(surround->SerializeTree());
    ASSERT_NE(tree, nullptr);
    const std::string made = app.dir.file("city_srd.rst");
    ASSERT_EQ(access(made.c_str(), F_OK), 0);
    // Counted after the border was generated, so the lower count at the end shows that the map
    // lost what the surround had put on it.
    const int layersBefore = app.map->GetChildCount();

    RunCommand("DeleteSurround", surround);
    EXPECT_TRUE(GetTYRNRegistry()->Verify(surround, nullptr));
    Pump();
    EXPECT_FALSE(GetTYRNRegistry()->Verify(surround, nullptr));
    EXPECT_EQ(app.area->GetSurround(), nullptr);
    EXPECT_NE(access(made.c_str(), F_OK), 0) << made;
    // The project's own style file stays.
    EXPECT_EQ(access(app.path.c_str(), F_OK), 0);
    EXPECT_LT(app.map->GetChildCount(), layersBefore);
  });
}

// The recorders below are plain functions with no object of their own, so what they note is kept
// at namespace scope.
std::vector<std::string> gOpened;
void RecordWizard(TYRNMapArea* area) { gOpened.push_back(std::string("wizard ") + area->GetNameRef()); }
void RecordProperties(TYRNFactoryBuilder* element) {
  gOpened.push_back(std::string("properties ") + element->GetNameRef());
}
void RecordIndexation(TYRNMapArea* area) { gOpened.push_back(std::string("indexation ") + area->GetNameRef()); }

TEST(SurroundCommands, TheEditorPropertyAndIndexWindowsOpenForTheirObjectWithAProject) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    LoadCommands();
    // The three entries go by position: wizard, properties, indexation.
    const SRDSurroundWindowHooks windows = {RecordWizard, RecordProperties, RecordIndexation};
    SRDSetSurroundWindowHooks(&windows);
    RunCommand("CreateDefaultBorder", app.area);
    TYRNObject* border = SurroundOf(app.area)->GetChild(0);
    RunCommand("OpenSurroundWizard", app.area);
    RunCommand("OpenSurroundElementProperties", border);
    RunCommand("OpenIndexationWizard", app.area);
    // No object, or the wrong kind of object, opens nothing.
    RunCommand("OpenSurroundWizard", nullptr);
    RunCommand("OpenSurroundElementProperties", nullptr);
    RunCommand("OpenIndexationWizard", border);
    const std::string area = app.area->GetNameRef();
    // Comparing the whole list checks the order and also that the three calls with no object or
    // the wrong kind left no entry.
    EXPECT_EQ(gOpened, (std::vector<std::string>{"wizard " + area, "properties @@Border", "indexation " + area}));

    // Without a project nothing opens.
    gOpened.clear();
    TYRNProject* project = styletabletest::gCurrent;
    // The current project is a global; it is put back after the three commands so that the rest of
    // the case and the fixture's teardown find it again.
    styletabletest::gCurrent = nullptr;
    RunCommand("OpenSurroundWizard", app.area);
    RunCommand("OpenSurroundElementProperties", border);
    RunCommand("OpenIndexationWizard", app.area);
    styletabletest::gCurrent = project;
    EXPECT_TRUE(gOpened.empty());
    // The hooks are taken off before the local table they were set from goes out of scope.
    SRDSetSurroundWindowHooks(nullptr);
  });
}

}  // namespace
}  // namespace srdactions_test
