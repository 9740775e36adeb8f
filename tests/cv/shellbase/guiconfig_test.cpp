/*
 * Checks how menu and tool bar configurators are read from files, made through the registry and
 * edited by way of copies. The first test writes small configuration texts and reads them back as
 * the right class, the wrong class or not at all. The second calls the registered create functions
 * with one argument left out and expects a warning and no object. The last follows an item and its
 * clone: the clone carries a command of its own, and applying it moves that command into the item
 * and the action registry.
 */
#include "cv/shellbase/guiconfig.h"

#include <gtest/gtest.h>

#include <string>

#include "base/low/imperror.h"
#include "base/render/objects/tyrnregistry.h"
#include "configtext.h"
#include "cv/shellbase/menuitems.h"
#include "guitestsupport.h"
#include "testsupport.h"

namespace guiconfig_test {

namespace {

TEST(GUIConfig, ReadsOnlyAFileWhoseTopSubtreeNamesItsClass) {
  RegisterMenuItemClasses();
  TestActions actions({"Zoom"});
  TempDir dir;
  // The separator is written without any fields, so that reading it shows the defaults.
  const std::string menus =
      Node("MenuGUIConfig", "Menus", "",
           Node("CMenuItem", "Zoom", Int("Position", 3) + Int("Visible", 0)) + Node("CMenuItem", "SEPARATOR"));
  WriteFile(dir.file("menus.cfg"), "# the test's menus\n" + menus + "# its end\n");
  // This is the same tree without the comment lines. Its top node still says MenuGUIConfig, which
  // is why reading it as tool bars below gives null.
  WriteFile(dir.file("other.cfg"), menus);

  // The name goes without ".cfg", though the file on disk has it: the reader finds the file
  // itself, and GetConfigFile still returns the shorter name.
  const std::string asGiven = dir.file("menus");
  TYRNOwned<GUIConfig> config(MenuGUIConfig::CreateConfig(asGiven.c_str()));
  ASSERT_NE(config, nullptr);
  EXPECT_STREQ(config->GetClassName(), "MenuGUIConfig");
  EXPECT_STREQ(config->GetConfigFile(), asGiven.c_str()) << "the name as given, not the path found";
  EXPECT_EQ(ListEntries(config->GetCommentLines()), (std::vector<std::string>{"# the test's menus", "# its end"}));
  ASSERT_EQ(config->GetChildCount(), 2);
  auto* zoom = static_cast<CustomizableItem*>(config->GetChild(0));
  EXPECT_EQ(zoom->GetPosition(), 3);
  EXPECT_EQ(zoom->GetVisible(), 0);
  EXPECT_EQ(zoom->GetCommand(), FindAction("Zoom"));
  auto* separator = static_cast<CustomizableItem*>(config->GetChild(1));
  // Defaults of an entry with no fields: position -1, visible, and no command, as a separator runs
  // nothing.
  EXPECT_EQ(separator->GetPosition(), -1);
  EXPECT_EQ(separator->GetVisible(), 1);
  EXPECT_EQ(separator->GetCommand(), nullptr);

  // Read as tool bars, as nothing at all, or from nowhere: no configurator.
  EXPECT_EQ(ToolbarGUIConfig::CreateConfig(dir.file("other").c_str()), nullptr);
  EXPECT_EQ(ToolbarGUIConfig::CreateConfig(dir.file("missing").c_str()), nullptr);
  EXPECT_EQ(GUIConfig::ReadConfigFile("", "MenuGUIConfig"), nullptr);
  EXPECT_EQ(MenuGUIConfig::CreateConfig(nullptr), nullptr);
}

TEST(GUIConfig, TheCreateFunctionsWarnWhenTheyCannotMakeAConfigurator) {
  RegisterGUIConfigClasses();
  struct Case {
    const char* className;
    // Says which argument the failing call gets: true passes the parent and no name, false passes
    // the name and no parent.
    bool withParent;
    const char* warning;
  } cases[] = {
      {"MenuGUIConfig", true, "Unable to create menu configurator\n"},
      {"ToolbarGUIConfig", true, "Unable to create toolbar configurator\n"},
      {"PopupItemGUIConfig", false, "Unable to create popupitem configurator\n"},
  };
  TYRNOwned<TYRNObject> parent(new TYRNObject(nullptr, "Window"));
  for (const Case& c : cases) {
    TYRNCreateFunc create = GetTYRNRegistry()->GetCreateFunc(c.className);
    ASSERT_NE(create, nullptr) << c.className;
    {
      // The capture covers the failing call alone, so its count must be exactly one for each
      // class, and the successful call after it lies outside.
      Warnings warnings;
      EXPECT_EQ(create(c.withParent ? parent.get() : nullptr, c.withParent ? nullptr : "Named", nullptr), nullptr);
      ASSERT_EQ(warnings.seen.size(), 1u) << c.className;
      EXPECT_NE(warnings.seen[0].find(c.warning), std::string::npos) << warnings.seen[0];
    }
    // With both parent and name given the same function succeeds, so the missing argument was the
    // cause of the null.
    TYRNOwned<TYRNObject> made(create(parent.get(), "Named", nullptr));
    ASSERT_NE(made, nullptr) << c.className;
    EXPECT_TRUE(made->IsA("GUIConfig"));
  }
}

TEST(CustomizableItem, AClonesCommandReplacesTheLiveOneWhenApplied) {
  RegisterMenuItemClasses();
  TestActions actions({"Zoom"});
  TYRNAction* live = FindAction("Zoom");
  TYRNOwned<CMenuItem> item(new CMenuItem(nullptr, "Zoom"));
  PTNSubTree info("InstanceInfo");
  info.AddChild(new PTNInteger("Position", 4));
  ASSERT_TRUE(item->Deserialize(&info));
  item->SetType(2);

  // The first call makes the copy and the item remembers it; later calls return the same one until
  // DestroyClone. Position 4 and type 2 are set beforehand to show that both are carried over.
  CustomizableItem* clone = item->GetClone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(item->GetClone(), clone) << "the same copy again";
  EXPECT_STREQ(clone->GetNameRef(), "Zoom_cloned");
  EXPECT_TRUE(clone->IsClone());
  EXPECT_EQ(clone->GetPosition(), 4);
  EXPECT_EQ(static_cast<CMenuItem*>(clone)->GetType(), 2);
  ASSERT_NE(clone->GetCommand(), nullptr);
  EXPECT_NE(clone->GetCommand(), live) << "a copy of its own";
  {
    TraceCapture traces(2);
    EXPECT_EQ(clone->GetClone(), nullptr);
    EXPECT_NE(traces.text().find("** Error CMenuItem::GetClone called on Cloned object with param Zoom_cloned\n"),
              std::string::npos)
        << traces.text();
    // A clone also refuses to be written, returning 0, so a copy under edit does not end up in a
    // saved configuration.
    PTNSubTree refused("InstanceInfo");
    EXPECT_EQ(clone->Serialize(&refused), 0);
  }

  // The panel edits the copy; applying it puts the edit under the name.
  TYRNAction* edited = clone->GetCommand();
  edited->SetHintText("Edited hint");
  clone->SetPosition(7);
  // The command is handed over, not copied: the item and the registry now hold the very object
  // that was edited, and the clone's pointer becomes null. The registry count of 1 below shows
  // that the former Zoom action was replaced and not joined by a second.
  item->SetValuesFrom(clone);
  EXPECT_EQ(item->GetPosition(), 7);
  EXPECT_EQ(FindAction("Zoom"), edited);
  EXPECT_STREQ(FindAction("Zoom")->GetHintTextRef(), "Edited hint");
  EXPECT_EQ(item->GetCommand(), edited);
  EXPECT_EQ(clone->GetCommand(), nullptr);
  EXPECT_EQ(GetActionRegistry()->GetChildCount("Zoom*", "TYRNAction"), 1);

  item->DestroyClone();
  EXPECT_EQ(item->GetCloneRef(), nullptr);
}

}  // namespace

}  // namespace guiconfig_test
