/*
 * Drives the commands that add, remove, link and save style tables and symbol sets, with the
 * user's part played by a script. Questions and the save panel go through replaceable hooks that
 * reach the running case through one global pointer: a question takes the next scripted answer,
 * while the save panel only stores its callback until the case closes it. The second fixture also
 * replaces the file selectors, so a save that needs a name finishes only when the case chooses
 * one. TearDown puts the former hooks and factories back.
 */
#include "cv/styles/stylecommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/omxrst/artsymbols.h"
#include "base/xom/containers.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"
#include "mapmodel/paneltestsupport.h"
#include "projectfixture.h"
#include "wux/yxt/yxtcustomdialog.h"

namespace stylecommands_test {

namespace {

// The questions asked, answered from a script (1 Yes, 2 No, 3 Cancel);
// the save panel keeps what it was given until the case closes it.
struct Script {
  // Taken from the front, one per question; when it is empty the answer is 0, which is none of the
  // three buttons.
  std::vector<int> answers;
  std::vector<std::string> asked;
  // Owned by the script once the panel is shown: CloseSavePanel deletes it, or TearDown if the
  // case left it open.
  XOMArray* saveList = nullptr;
  // Called with data when the panel closes; the second argument is 0 for cancelled and 1 for
  // saved. Null while no panel is open.
  void (*done)(void*, int) = nullptr;
  void* data = nullptr;
};
// The hooks are plain function pointers without state of their own, so they find the case's script
// here. Set in SetUp before the hooks go in, null outside a case.
Script* gScript = nullptr;

const TYRNStyleCommandHooks kStandIns = [] {
  TYRNStyleCommandHooks hooks{};
  hooks.ask = [](const char* name, const char* title, const char* message, const char*) {
    gScript->asked.push_back(std::string(name) + "|" + title + "|" + message);
    if (gScript->answers.empty()) return 0;
    const int answer = gScript->answers.front();
    gScript->answers.erase(gScript->answers.begin());
    return answer;
  };
  // Returns without an answer, so the command is over before the panel closes; whatever depends on
  // the outcome has to happen in done.
  hooks.showSavePanel = [](XOMArray* list, void (*done)(void*, int), void* data) {
    gScript->saveList = list;
    gScript->done = done;
    gScript->data = data;
  };
  return hooks;
}();

class StyleCommandsTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    gScript = &script;
    former = TYRNSetStyleCommandHooks(&kStandIns);
  }
  void TearDown() override {
    delete script.saveList;
    TYRNSetStyleCommandHooks(former);
    gScript = nullptr;
    ProjectFixture::TearDown();
  }
  // Closes the save panel as the user would.
  void CloseSavePanel(int saved) {
    ASSERT_NE(script.done, nullptr);
    // The callback runs before the list is deleted, as it may still read it. Clearing both
    // pointers keeps TearDown from deleting the list twice and makes a second close without a new
    // panel fail.
    script.done(script.data, saved);
    script.done = nullptr;
    delete script.saveList;
    script.saveList = nullptr;
  }
  Script script;
  const TYRNStyleCommandHooks* former = nullptr;
};

TEST_F(StyleCommandsTest, TheFirstTableAddedBecomesTheDefaultAndATableWithItsOwnFileGoesWithoutAQuestion) {
  const std::string rivers = dir.file("Rivers.rst"), lakes = dir.file("Lakes.rst");
  styletabletest::WriteRiversStyleFile(rivers);
  styletabletest::WriteRiversStyleFile(lakes);
  TYRNMap* map = NewMap("Roads");
  AddRSTFromFile(map, rivers.c_str());
  // The busy cursor is counted, so a command has to take back each level it adds; 0 shows that it
  // did.
  EXPECT_EQ(ViewerBusyCursor::Depth(), 0);
  ASSERT_EQ(map->GetRSTCount(), 1);
  const int first = map->GetRST(0)->GetUniqueId();
  EXPECT_EQ(map->GetDefaultRSTId(), first);
  AddRSTFromFile(map, lakes.c_str());
  ASSERT_EQ(map->GetRSTCount(), 2);
  EXPECT_EQ(map->GetDefaultRSTId(), first);

  RemoveRSTFromMap(map, map->GetRST(1));
  EXPECT_TRUE(script.asked.empty());
  EXPECT_EQ(script.done, nullptr) << "the save panel came up";
  EXPECT_EQ(map->GetRSTCount(), 1);
}

// A style file whose layer 1 holds one area style, in a table of its own.
void WriteLakesStyleFile(const std::string& path) {
  WriteFile(path,
            "GDBRST 3.0 Representation Style Table\n"
            "Table \"Lakes\"\n"
            "Repcodes\n"
            "3, 0, -1, 1010, 2, \"pond\"\n"
            "\tWidth = 0.25\n"
            "EndTable\n");
}

// Ids are given out per project: a file that got the id of another
// project's style file (one being read while the current one still lives,
// or the next project after a file closed) shows its own table.
TEST_F(StyleCommandsTest, AStyleFileWithTheIdOfAnotherProjectsFileShowsItsOwnTable) {
  // How the second file comes by the id: after the first was closed in the same project, in a
  // project that follows a destroyed one, or in a second project while the first lives.
  enum Step { kFileClosed, kNextProject, kBothOpen };
  struct Case {
    const char* what;
    Step step;
  };
  // The project of the first case, left alive through the other two so that its table can be
  // checked at the end. It is destroyed there by hand, since the fixture's member has moved on to
  // other projects.
  TYRNProject* kept = nullptr;
  // Each case starts on a project of its own whose first file gets id 0.
  for (const Case c :
       {Case{"both projects open", kBothOpen}, Case{"file closed", kFileClosed}, Case{"next project", kNextProject}}) {
    SCOPED_TRACE(c.what);
    if (c.step != kBothOpen) {
      project->DestroyNow();
      project = styletabletest::gCurrent = new TYRNProject(GetTKVApp(), "<unnamed project>");
    }
    const std::string rivers = dir.file(std::string("Rivers ") + c.what + ".rst");
    const std::string lakes = dir.file(std::string("Lakes ") + c.what + ".rst");
    styletabletest::WriteRiversStyleFile(rivers);
    WriteLakesStyleFile(lakes);
    TYRNMap* first = NewMap("Roads");
    AddRSTFromFile(first, rivers.c_str());
    ASSERT_EQ(first->GetRSTCount(), 1);
    ASSERT_STREQ(first->GetRST(0)->GetName(), "Rivers");
    if (c.step == kBothOpen) {
      kept = project;
      project = styletabletest::gCurrent = new TYRNProject(GetTKVApp(), "<unnamed project>");
    } else {
      // The map goes first, so that it no longer uses the table when the file or project behind it
      // is closed.
      first->DestroyNow();
    }
    if (c.step == kNextProject) {
      project->DestroyNow();
      projectfixture::Deliver();
      project = styletabletest::gCurrent = new TYRNProject(GetTKVApp(), "<unnamed project>");
    } else if (c.step == kFileClosed) {
      // The file may already be gone with the map, in which case the id is -1 and there is nothing
      // to close.
      const int id = Files()->FindFileIdByName(rivers.c_str());
      if (id != -1) Files()->CloseFile(id, 1);
    }
    projectfixture::Deliver();

    TYRNMap* second = NewMap("Waters");
    AddRSTFromFile(second, lakes.c_str());
    ASSERT_EQ(second->GetRSTCount(), 1);
    RSTAbstract* shown = second->GetRST(0);
    EXPECT_STREQ(shown->GetName(), "Lakes");
    ASSERT_NE(shown->GetREPStyleList(), nullptr);
    ASSERT_EQ(shown->GetNumREPStyles(), 1);
    second->DestroyNow();
  }
  // The first project still shows its own file's table.
  ASSERT_NE(kept, nullptr);
  // The map made in the first case was a local of the loop, so it is looked up again as the first
  // map among the project's children.
  TYRNMap* former = nullptr;
  for (int i = 0; i < kept->GetChildCount() && !former; ++i) former = dynamic_cast<TYRNMap*>(kept->GetChild(i));
  ASSERT_NE(former, nullptr);
  ASSERT_EQ(former->GetRSTCount(), 1);
  EXPECT_STREQ(former->GetRST(0)->GetName(), "Rivers");
  kept->DestroyNow();
}

TEST_F(StyleCommandsTest, NewWorkIsAskedAboutAndTheTableGoesOnlyWhenTheSavePanelWasNotCancelled) {
  TYRNMap* map = NewMap("Roads");
  auto* rst = map->FindRSTById(map->NewRST(1, 0, 1));
  ASSERT_NE(rst, nullptr);
  NewSymbol(rst);
  NewSymbol(rst);
  ASSERT_EQ(rst->GetNumberOfSymbolFiles(), 2);
  // Symbol sets get names no table uses yet.
  const std::string one = rst->GetSymbolFileName(0), two = rst->GetSymbolFileName(1);
  EXPECT_NE(one.find("NewSymbol"), std::string::npos);
  EXPECT_NE(one, two);
  EXPECT_NE(two.find('('), std::string::npos) << two;

  // Cancel at the first question: nothing goes.
  script.answers = {3};
  RemoveRSTFromMap(map, rst);
  EXPECT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].rfind("NewRSTDetected|@NewRSTDetected:New Representation Detected|", 0), 0u);
  EXPECT_EQ(map->GetRSTCount(), 1);

  // No for the table, Yes for the first symbols, No for the second: the
  // panel gets that one symbol set; cancelled, the table stays.
  script.asked.clear();
  script.answers = {2, 1, 2};
  RemoveRSTFromMap(map, rst);
  ASSERT_EQ(script.asked.size(), 3u);
  EXPECT_EQ(script.asked[1].rfind("NewSymbolsDetected|", 0), 0u);
  ASSERT_NE(script.saveList, nullptr);
  ASSERT_EQ(script.saveList->GetCount(), 1);
  auto* set = dynamic_cast<TYRNSymbolDataSet*>(static_cast<XOMObject*>((*script.saveList)[0]));
  ASSERT_NE(set, nullptr);
  // Index 0 is the set that was answered Yes; the one answered No stays out of the list.
  EXPECT_EQ(set->GetIndex(), 0);
  CloseSavePanel(0);
  EXPECT_EQ(map->GetRSTCount(), 1);
  // Saved this time: the table goes.
  script.answers = {2, 1, 2};
  // The cancelled attempt changed nothing, so the same three questions come again and need three
  // new answers. The table goes only once the panel reports its outcome, so the count is read
  // after the close.
  RemoveRSTFromMap(map, rst);
  CloseSavePanel(1);
  EXPECT_EQ(map->GetRSTCount(), 0);
}

// Asked in the program's own question box, the button pressed is the
// answer: Cancel keeps the new table, No removes it unsaved.
TEST_F(StyleCommandsTest, TheQuestionBoxsButtonIsTheAnswer) {
  // No hook is set, so the program's own question box comes up. Static because the pointer stays
  // installed until TearDown, after this function has returned.
  static const TYRNStyleCommandHooks kOwnBox{};
  TYRNSetStyleCommandHooks(&kOwnBox);
  // Static, since a lambda that turns into a plain function pointer cannot capture locals.
  static int pressed = 0;
  static std::vector<std::string> asked;
  const SVLQuestionAsker formerAsker = SVLSetQuestionAsker([](YXTCustomDialog* dialog) {
    asked.push_back(dialog->GetName() ? dialog->GetName() : "");
    // The asker stands in for showing the dialog, so it also has to see to its deletion; deferred,
    // so that the dialog outlives this call.
    dialog->RequestDeferredDelete();
    return pressed;
  });
  TYRNMap* map = NewMap("Roads");
  RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 0, 1));
  ASSERT_NE(rst, nullptr);
  struct Case {
    int button;
    // Cancel, 3, comes first because it leaves the table there for the No, 2, that removes it.
    int tablesLeft;
  } cases[] = {{3, 1}, {2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    pressed = c.button;
    asked.clear();
    RemoveRSTFromMap(map, rst);
    EXPECT_EQ(asked, std::vector<std::string>{"NewRSTDetected"});
    EXPECT_EQ(map->GetRSTCount(), c.tablesLeft);
  }
  // TearDown restores the hooks but knows nothing of the asker, so it is put back here.
  SVLSetQuestionAsker(formerAsker);
}

TEST_F(StyleCommandsTest, ALayerLinkedToANewClassificationTableIsAskedAboutOnlyWhenItHasStylesOfItsOwn) {
  TYRNMap* map = NewMap("Roads");
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_NE(area, nullptr);
  auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
  layer->ChangeParent(area);
  layer->SetDescription("Streets");
  // Precondition: the layer has no styles of its own, so there is nothing to ask about.
  ASSERT_TRUE(!layer->GetDirectRST() || layer->GetDirectRST()->IsEmpty());
  EXPECT_EQ(LinkNewRST(layer, 1), layer);
  // The streamed text is evaluated only when the check fails, so the index is not applied to an
  // empty list.
  EXPECT_TRUE(script.asked.empty()) << script.asked[0];
  RST* linked = layer->GetIndirectRST();
  ASSERT_NE(linked, nullptr);
  EXPECT_STREQ(linked->GetName(), "RST for Streets");
  EXPECT_EQ(linked->IsClassificationRST(), 1);
  EXPECT_EQ(linked->IsUserVisible(), 0) << "a classification table is the layer's own business";
  EXPECT_EQ(map->FindRSTById(linked->GetUniqueId()), linked);
}

TEST_F(StyleCommandsTest, AFileThatCannotBeLinkedIsReported) {
  TYRNMap* map = NewMap("Roads");
  RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 0, 1));
  const std::string missing = dir.file("none.sym");
  EXPECT_EQ(LinkSymbolFile(rst, missing.c_str()), 0);
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0],
            "FileNotLinked|@FileNotLinkedW:File Not Linked|'" + missing + "' can not be used as a symbol file.");
  EXPECT_EQ(rst->GetNumberOfSymbolFiles(), 0);
}

// The questions only: no save panel is installed, as in the program today.
const TYRNStyleCommandHooks kQuestionsOnly = [] {
  // Copied at start-up from kStandIns, which works because objects in one source file are
  // initialised in the order they are defined; this one has to stay below kStandIns.
  TYRNStyleCommandHooks hooks = kStandIns;
  hooks.showSavePanel = nullptr;
  return hooks;
}();

// The file selectors are the stand-ins; a case types the name and accepts.
class StyleSavingTest : public StyleCommandsTest {
 protected:
  void SetUp() override {
    StyleCommandsTest::SetUp();
    static const PANWidgetFactories factories = {PanelWidgets::Selector, PanelWidgets::UsedOther,
                                                 PanelWidgets::PopupSelector, PanelWidgets::List,
                                                 PanelWidgets::SetList};
    formerFactories = PANSetWidgetFactories(&factories);
    // Cleared so that a selector left from the case before is not taken for one opened by this
    // case.
    PanelWidgets::lastSelector = nullptr;
  }
  void TearDown() override {
    projectfixture::Deliver();
    PANSetWidgetFactories(formerFactories);
    StyleCommandsTest::TearDown();
  }
  // Accepts the typed name in the selector last opened, which then closes
  // as the toolkit's does; empty text closes it without a choice.
  void Choose(const std::string& typed) {
    StandInSelector* selector = PanelWidgets::lastSelector;
    ASSERT_NE(selector, nullptr) << "no file selector came up";
    // Forgotten before the events go out, so a selector opened in reply to them is kept for the
    // case, and a null afterwards means no further name was asked for.
    PanelWidgets::lastSelector = nullptr;
    if (!typed.empty()) {
      selector->SetText(typed.c_str(), 0);
      // The choice is sent before the popdown; without it the popdown counts as closing the
      // selector with nothing chosen.
      selector->SendEvent(new WUXSelectEvent);
    }
    selector->SendEvent(new WUXPopdownEvent);
    projectfixture::Deliver();
  }
  // The first style's description in each named table, as a fresh map
  // reads the files.
  std::vector<std::string> ReadBack(const std::vector<std::pair<std::string, std::string>>& files) {
    TYRNMap* other = NewMap("Check");
    for (const auto& file : files) other->AddRSTsOfFileName(file.first.c_str());
    std::vector<std::string> answers;
    for (const auto& file : files) {
      // This text remains if the file gave no table of that name; the other marker means the table
      // was read but its first style or the description is missing. The answers come in the order
      // of the files.
      std::string answer = "<unreadable>";
      for (int n = 0; n < other->GetRSTCount(); ++n) {
        RSTAbstract* rst = other->GetRST(n);
        if (!rst->GetName() || file.second != rst->GetName()) continue;
        ARTStyle_t* style = rst->GetFirstStyle();
        const char* description = style ? rst->GetDescriptionById(style->id) : nullptr;
        answer = description ? description : "<none>";
      }
      answers.push_back(answer);
    }
    other->DestroyNow();
    return answers;
  }
  const PANWidgetFactories* formerFactories = nullptr;
};

TEST_F(StyleSavingTest, ATableWithItsOwnFileIsWrittenThereByBothSaves) {
  struct Case {
    const char* what;
    // SaveRST takes a further first argument, so a lambda brings it to the one-argument form of
    // SaveRSTItem.
    int (*save)(RSTAbstract*);
    const char* description;
  } cases[] = {
      {"SaveRST", [](RSTAbstract* rst) { return SaveRST(nullptr, rst); }, "brook"},
      {"SaveRSTItem", SaveRSTItem, "creek"},
  };
  TYRNMap* map = NewMap("Roads");
  for (const Case& c : cases) {
    // A table name of its own: tables are shared by name.
    const std::string path = dir.file(std::string(c.what) + ".rst");
    WriteFile(path, std::string("GDBRST 3.0 Representation Style Table\nTable \"") + c.what +
                        "\"\nRepcodes\n3, 0, -1, 1010, 2, \"stream\"\n\tWidth = 0.75\nEndTable\n");
    AddRSTFromFile(map, path.c_str());
  }
  ASSERT_EQ(map->GetRSTCount(), 2);
  for (int n = 0; n < 2; ++n) {
    // Tables are added in the order of the cases, so table n belongs to case n; the name check
    // confirms it.
    const Case& c = cases[n];
    RSTAbstract* rst = map->GetRST(n);
    ASSERT_STREQ(rst->GetName(), c.what);
    ASSERT_EQ(IsNewRST(rst), 0) << c.what;
    // The file says stream; the new text makes the later search prove that this save wrote it.
    ASSERT_EQ(rst->ChangeREPCodeDesc(rst->GetFirstStyle()->id, c.description), 1) << c.what;
    EXPECT_EQ(c.save(rst), 1) << c.what;
    EXPECT_EQ(ViewerBusyCursor::Depth(), 0) << c.what;
    EXPECT_EQ(rst->IsModified(), 0) << c.what;
    EXPECT_EQ(PanelWidgets::lastSelector, nullptr) << c.what << ": asked for a name";
    const std::string path = dir.file(std::string(c.what) + ".rst");
    EXPECT_NE(ReadFile(path).find(std::string("\"") + c.description + "\""), std::string::npos) << ReadFile(path);
  }
  // The map goes first so that the reading map loads the file instead of sharing a table still in
  // memory.
  map->DestroyNow();
  EXPECT_EQ(ReadBack({{dir.file("SaveRST.rst"), "SaveRST"}}), std::vector<std::string>{"brook"});
  EXPECT_TRUE(script.asked.empty());
}

TEST_F(StyleSavingTest, ANewTableGetsTheSavePanelWithItsNewSymbolSets) {
  TYRNMap* map = NewMap("Roads");
  RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 0, 1));
  NewSymbol(rst);
  NewSymbol(rst);
  // The -1 says the saving was handed to the panel and is not finished, where a direct write gives
  // 1.
  EXPECT_EQ(SaveRSTItem(rst), -1);
  EXPECT_EQ(ViewerBusyCursor::Depth(), 0);
  ASSERT_NE(script.saveList, nullptr);
  // The table comes first and its two new symbol sets follow in order, so entry 2 is the set with
  // index 1.
  ASSERT_EQ(script.saveList->GetCount(), 3);
  EXPECT_EQ(static_cast<XOMObject*>((*script.saveList)[0]), rst);
  auto* second = dynamic_cast<TYRNSymbolDataSet*>(static_cast<XOMObject*>((*script.saveList)[2]));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetIndex(), 1);
  CloseSavePanel(1);

  // One symbol set alone.
  SaveSymbolSet(rst, 1);
  ASSERT_NE(script.saveList, nullptr);
  ASSERT_EQ(script.saveList->GetCount(), 1);
  EXPECT_EQ(dynamic_cast<TYRNSymbolDataSet*>(static_cast<XOMObject*>((*script.saveList)[0]))->GetIndex(), 1);
  CloseSavePanel(1);
  EXPECT_EQ(ViewerBusyCursor::Depth(), 0);
}

TEST_F(StyleSavingTest, WithoutASavePanelANewTableIsWrittenWhereTheUserChooses) {
  TYRNSetStyleCommandHooks(&kQuestionsOnly);
  TYRNMap* map = NewMap("Roads");
  RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 0, 1));
  rst->CreateGroup("Water", 1, 0);
  ASSERT_NE(rst->CreateDefaultREPStyle("brook", -1, -1, 0), nullptr);
  const int code = rst->GetREPCodeByKey("brook");
  ASSERT_EQ(rst->ChangeREPCodeDesc(code, "Small brook"), 1);

  // Returns with the selector open; the file is written once Choose delivers the name.
  SaveRSTItem(rst);
  ASSERT_NE(PanelWidgets::lastSelector, nullptr);
  EXPECT_EQ(PanelWidgets::lastSelector->title, "@RstSaveFSTitle:Save as ");
  EXPECT_EQ(PanelWidgets::lastSelector->mask, "ZYQ Representation Style Table (.rst) *.rst");
  Choose(dir.file("Brook"));  // the extension is added
  EXPECT_EQ(ViewerBusyCursor::Depth(), 0);
  const std::string path = dir.file("Brook.rst");
  ASSERT_EQ(DKCheck(path.c_str()), 1);
  EXPECT_EQ(IsNewRST(rst), 0);
  EXPECT_EQ(rst->IsModified(), 0);
  EXPECT_EQ(ReadBack({{path, rst->GetName()}}), std::vector<std::string>{"Small brook"});

  // Closed without a choice: nothing is written, the table stays new.
  RSTAbstract* other = map->FindRSTById(map->NewRST(1, 0, 1));
  SaveRST(nullptr, other);
  Choose("");
  EXPECT_EQ(IsNewRST(other), 1);
  EXPECT_TRUE(script.asked.empty());
}

TEST_F(StyleSavingTest, WithoutASavePanelATableTheUserWantsKeptStaysUntilItIsWritten) {
  TYRNSetStyleCommandHooks(&kQuestionsOnly);
  TYRNMap* map = NewMap("Roads");
  RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 0, 1));
  script.answers = {1};  // Yes, save the new representation
  RemoveRSTFromMap(map, rst);
  // The answer Yes only opens a selector, so the table has to survive until the file is written.
  EXPECT_EQ(map->GetRSTCount(), 1) << "removed before it was saved";
  Choose(dir.file("Kept.rst"));
  EXPECT_EQ(DKCheck(dir.file("Kept.rst").c_str()), 1);
  // Saved now: it goes without a question.
  script.asked.clear();
  RemoveRSTFromMap(map, map->GetRST(0));
  EXPECT_TRUE(script.asked.empty());
  EXPECT_EQ(map->GetRSTCount(), 0);
}

TEST_F(StyleSavingTest, TheChosenStyleFileIsAddedAndTheChosenSymbolFileLinked) {
  const std::string rivers = dir.file("Rivers.rst");
  styletabletest::WriteRiversStyleFile(rivers);
  TYRNMap* map = NewMap("Roads");
  OpenRSTFile(nullptr, map);
  ASSERT_NE(PanelWidgets::lastSelector, nullptr);
  EXPECT_EQ(PanelWidgets::lastSelector->title, "@RstOpenFSTitle:Select a rst");
  EXPECT_EQ(PanelWidgets::lastSelector->help, "COMMONUTILS_FILESELECTION");
  Choose(rivers);
  ASSERT_EQ(map->GetRSTCount(), 1);
  RSTAbstract* rst = map->GetRST(0);
  EXPECT_EQ(map->GetDefaultRSTId(), rst->GetUniqueId());

  // A style file is no symbol file.
  LinkSymbolSet(nullptr, rst);
  ASSERT_NE(PanelWidgets::lastSelector, nullptr);
  EXPECT_EQ(PanelWidgets::lastSelector->mask, "ZYQ Symbols (.sym) *.sym");
  // An existing file of the wrong kind is refused with the same message box as a missing one.
  Choose(rivers);
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].rfind("FileNotLinked|", 0), 0u);
  EXPECT_EQ(rst->GetNumberOfSymbolFiles(), 0);
}

TEST_F(StyleSavingTest, ASymbolSetWithAFileOfItsOwnIsWrittenInPlace) {
  TYRNSetStyleCommandHooks(&kQuestionsOnly);
  TYRNMap* map = NewMap("Roads");
  RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 0, 1));
  NewSymbol(rst);
  ASSERT_EQ(rst->IsNewSymbols(0), 1);
  // New: a name is asked for.
  SaveSymbolSet(rst, 0);
  const std::string path = dir.file("Marks.sym");
  Choose(path);
  ASSERT_EQ(DKCheck(path.c_str()), 1);
  ASSERT_EQ(rst->IsNewSymbols(0), 0);
  EXPECT_EQ(ViewerBusyCursor::Depth(), 0);

  ARTSymbolDataSet_t* set = ARTGetSymbolDataSet(rst->GetREPStyleList(), 0);
  ASSERT_NE(set, nullptr);
  // Marked by hand, so that the 0 further down shows SaveSymbolSet cleared the mark.
  set->modified = 1;
  EXPECT_EQ(SaveSymbolSet(rst, 0), 1);
  EXPECT_EQ(set->modified, 0);
  EXPECT_EQ(PanelWidgets::lastSelector, nullptr);
  EXPECT_EQ(SaveSymbolSetInPlace(rst, 0), 1);
  EXPECT_EQ(ViewerBusyCursor::Depth(), 0);

  // The written file links into another table.
  RSTAbstract* other = map->FindRSTById(map->NewRST(1, 0, 1));
  rst->UnlinkSymbolDataSet(0);
  EXPECT_EQ(LinkSymbolFile(other, path.c_str()), 1);
  EXPECT_TRUE(script.asked.empty());
}

}  // namespace

}  // namespace stylecommands_test
