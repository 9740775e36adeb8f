/*
 * Follows menu entries from a configuration text to the widgets they become. ReadMenus writes the
 * text to a file, reads it and lets the dispatcher finish off the entries that were dropped; Shape
 * then turns what is left into one string to compare. The first test covers the dropping, the
 * second builds the widgets in a window, writes and reads back one entry and copies the bar.
 * Actions have to be registered before reading, since an entry whose command is unknown does not
 * survive it.
 */
#include "cv/shellbase/menuitems.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "configtext.h"
#include "cv/shellbase/recentlist.h"
#include "guitestsupport.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/menu.h"
#include "wux/window.h"

namespace menuitems_test {

namespace {

// The items' names as a nested list: "Bar(File(A,SEPARATOR,B),X)".
std::string Shape(const TYRNObject* object) {
  std::string text = object->GetNameRef();
  // An object without children is its bare name, so an emptied menu would show without brackets.
  if (object->GetChildCount() == 0) return text;
  text += "(";
  for (int i = 0; i < object->GetChildCount(); ++i) text += (i ? "," : "") + Shape(object->GetChild(i));
  return text + ")";
}

std::string Entries(std::initializer_list<std::string> names) {
  std::string text;
  for (const std::string& name : names) text += Node("CMenuItem", name);
  return text;
}

// Reads the menus of the text from a file of the test's.
TYRNOwned<GUIConfig> ReadMenus(const TempDir& dir, const std::string& bar) {
  // The file gets the ".cfg" ending while the reader is given the name without it.
  WriteFile(dir.file("menus.cfg"), Node("MenuGUIConfig", "Menus", "", bar));
  TYRNOwned<GUIConfig> config(MenuGUIConfig::CreateConfig(dir.file("menus").c_str()));
  // Entries that went wait for the dispatcher.
  OwnDispatcher::Drain();
  return config;
}

// Two names, the second a long path; Save and Open only record.
class ListedFiles : public TYRNRecentFileList {
 public:
  // Load can be called from here because the object already has this class's type while its own
  // constructor runs, so the override below is the one reached.
  ListedFiles() : TYRNRecentFileList(nullptr, "Files", 2) { Load(); }
  int Save() override { return 1; }
  int Load() override {
    names = AddStringToList(AddStringToList(nullptr, "/data/a.gpr"), "");
    return 1;
  }
  void OpenEntry(const char*) override {}
};

TEST(CMenuItem, EntriesWithoutACommandAndStraySeparatorsAreDroppedOnReading) {
  OwnDispatcher dispatcher;
  RegisterMenuItemClasses();
  TestActions actions({"A", "B"});
  TempDir dir;
  // In File the leading and trailing separators go, and of the two between A and B one stays. Seps
  // holds nothing but separators and Gone no known command, so both end up empty and are dropped
  // themselves. TOGGLE_TOOLBARS and RECENT_FILE_LIST are kept although the test registers no
  // action for them; Missing is not.
  const std::string bar =
      Node("CMenuBar", "Bar", "",
           Node("CMenuItem", "File", "", Entries({"SEPARATOR", "A", "SEPARATOR", "SEPARATOR", "B", "SEPARATOR"})) +
               Node("CMenuItem", "Seps", "", Entries({"SEPARATOR", "SEPARATOR"})) +
               Node("CMenuItem", "Gone", "", Entries({"NoSuchCommand", "SEPARATOR", "NorThis"})) +
               Entries({"TOGGLE_TOOLBARS", "RECENT_FILE_LIST", "Missing"}));
  TYRNOwned<GUIConfig> config = ReadMenus(dir, bar);
  ASSERT_NE(config, nullptr);
  // Siblings' names are unique: the separator kept is the file's second.
  EXPECT_EQ(Shape(config.get()), "Menus(Bar(File(A,SEPARATOR_1,B),TOGGLE_TOOLBARS,RECENT_FILE_LIST))");
}

TEST(CMenuItem, EachKindBuildsItsElementAndTheTypeIsKept) {
  OwnDispatcher dispatcher;
  RegisterMenuItemClasses();
  ProgramWidgets widgets;
  TestActions actions({"A", "C", "D", "E"});
  TempDir dir;
  // A has no type, C is type 2, D type 1, and E is hidden. All four have commands, so what is not
  // built later is left out for its type or visibility and not for a missing action.
  const std::string bar =
      Node("CMenuBar", "Bar", "",
           Node("CMenuItem", "File", "",
                Node("CMenuItem", "A") + Node("CMenuItem", "C", Int("MenuItemType", 2)) +
                    Node("CMenuItem", "D", Int("MenuItemType", 1)) + Node("CMenuItem", "E", Int("Visible", 0)) +
                    Entries({"SEPARATOR", "RECENT_FILE_LIST"})));
  TYRNOwned<GUIConfig> config = ReadMenus(dir, bar);
  ASSERT_NE(config, nullptr);
  ListedFiles files;
  // The list must be set before the widgets are made, because RECENT_FILE_LIST is replaced by one
  // entry for each name in it.
  static_cast<MenuGUIConfig*>(config.get())->SetRecentFileList(&files);

  std::unique_ptr<WUXDisplay> display(new WUXDisplay("Screen", wuxEnd));
  auto* window = new WUXWindow(display.get(), "W", wuxEnd);
  {
    TraceCapture traces(2);
    config->CreateGUIItems(window);
    EXPECT_NE(traces.text().find("CMenuItem::CreateGUIItem called on CMenuItem with param File\n"), std::string::npos);
  }
  auto* file = static_cast<WUXMenuItem*>(window->FindElement("FileMI"));
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(file->GetText(), "File") << "the entry's name looked up as its label";
  EXPECT_EQ(file->MenuHasImage(), 1);
  EXPECT_NE(file->FindElement("AMI"), nullptr);
  // The ending of the name tells the kind: "MI" for a plain item, "CB" for the check box that type
  // 2 gives. D is looked for under both endings and found under neither.
  EXPECT_NE(file->FindElement("CCB"), nullptr);
  EXPECT_EQ(file->FindElement("DMI"), nullptr);
  EXPECT_EQ(file->FindElement("DCB"), nullptr);
  EXPECT_EQ(file->FindElement("EMI"), nullptr) << "a hidden entry builds nothing";
  EXPECT_EQ(file->GetNumChildren(), 5) << "A, C, the separator and two recent entries";
  EXPECT_NE(file->FindElement("SEPARATOR"), nullptr);
  WUXElement* recent = file->FindElement("RFLTYRNRecentFileList-1");
  ASSERT_NE(recent, nullptr);
  // The label is the entry's number, a dot and the path.
  EXPECT_STREQ(recent->GetText(), "1./data/a.gpr");

  // The type is written and read back.
  TYRNObject* c = config->GetChild(0)->GetChild(0)->GetChild(1);
  std::unique_ptr<PTNSubTree> tree(c->SerializeTree());
  ASSERT_NE(tree, nullptr);
  // Recreated without a parent, so the test owns the result and the menu's own C is untouched.
  TYRNOwned<TYRNObject> back(GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), nullptr));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(static_cast<CMenuItem*>(back.get())->GetType(), 2);

  // The bar's copy refuses a copy of its own.
  CustomizableItem* barCopy = static_cast<CustomizableItem*>(config->GetChild(0))->GetClone();
  ASSERT_NE(barCopy, nullptr);
  EXPECT_STREQ(barCopy->GetNameRef(), "Bar_cloned");
  TraceCapture traces(2);
  EXPECT_EQ(barCopy->GetClone(), nullptr);
  EXPECT_NE(traces.text().find("** Error :: GetClone called on Cloned object with param Bar_cloned\n"),
            std::string::npos);

  // The window goes here, ahead of the display, which its unique_ptr deletes when the test
  // returns.
  window->DestroyNow();
}

}  // namespace

}  // namespace menuitems_test
