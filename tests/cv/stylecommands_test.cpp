#include "cv/stylecommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/xom/containers.h"
#include "cv/cvbase/rst.h"
#include "cv/cvbase/tyrnmap.h"
#include "cv/viewercommands.h"
#include "projectfixture.h"

namespace stylecommands_test {

namespace {

// The questions asked, answered from a script (1 Yes, 2 No, 3 Cancel);
// the save panel keeps what it was given until the case closes it.
struct Script {
  std::vector<int> answers;
  std::vector<std::string> asked;
  // Deleted by this side, in CloseSavePanel or, if the panel was left open, in TearDown.
  XOMArray* saveList = nullptr;
  void (*done)(void*, int) = nullptr;
  void* data = nullptr;
};
// The hooks are plain functions without captures and reach the running case's script through this
// pointer, which is set from SetUp to TearDown.
Script* gScript = nullptr;

const TYRNStyleCommandHooks kStandIns = [] {
  TYRNStyleCommandHooks hooks{};
  hooks.ask = [](const char* name, const char* title, const char* message, const char*) {
    gScript->asked.push_back(std::string(name) + "|" + title + "|" + message);
    // With no answers left it gives 0, which is none of the three buttons; the question has
    // already been noted, so a surplus one still shows.
    if (gScript->answers.empty()) return 0;
    const int answer = gScript->answers.front();
    gScript->answers.erase(gScript->answers.begin());
    return answer;
  };
  hooks.showSavePanel = [](XOMArray* list, void (*done)(void*, int), void* data) {
    // Only stores the request and returns, so the command has to go on from the callback.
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
    // Called before the list is deleted, because the command may still read it.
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
  // Every busy cursor the command raised must have been taken down again.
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
  // Only the beginning is compared, which leaves the wording of the message free.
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
  // Index 0 is the first symbol set, the one answered with Yes.
  EXPECT_EQ(set->GetIndex(), 0);
  CloseSavePanel(0);
  EXPECT_EQ(map->GetRSTCount(), 1);
  // Saved this time: the table goes.
  script.answers = {2, 1, 2};
  RemoveRSTFromMap(map, rst);
  // The same three questions are answered again, since a cancelled panel must leave the new work
  // as it was; a nonzero result now completes the removal.
  CloseSavePanel(1);
  EXPECT_EQ(map->GetRSTCount(), 0);
}

TEST_F(StyleCommandsTest, AFileThatCannotBeLinkedIsReported) {
  TYRNMap* map = NewMap("Roads");
  RSTAbstract* rst = map->FindRSTById(map->NewRST(1, 0, 1));
  const std::string missing = dir.file("none.sym");
  // The file was never written, so linking answers 0, asks once and must leave no entry behind in
  // the table.
  EXPECT_EQ(LinkSymbolFile(rst, missing.c_str()), 0);
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0],
            "FileNotLinked|@FileNotLinkedW:File Not Linked|'" + missing + "' can not be used as a symbol file.");
  EXPECT_EQ(rst->GetNumberOfSymbolFiles(), 0);
}

}  // namespace

}  // namespace stylecommands_test
