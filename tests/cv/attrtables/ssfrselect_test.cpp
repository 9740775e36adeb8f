/*
 * Drives the spreadsheet's find and replace dialog over a few shapes and checks the result in the
 * focus cell, the stored names, the undo list and the widget sizes. Questions the dialog raises go
 * to a replacement shower that keeps their titles and answers with a set button, so no test waits
 * for a user. A test adds its shapes first, then builds the table and the dialog, fills a tab and
 * calls the search or replace methods directly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "attrtablefixture.h"
#include "base/low/stringlist.h"
#include "cv/attrtables/ssfrselect.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace ssfrselect_test {
namespace {

using attrtabletest::kName;

std::vector<std::string> gAsked;
int gAnswer = 1;
int Answer(WUXDisplay*, WUXDialogType, const char* title, char**, char**, int) {
  gAsked.push_back(title ? title : "");
  return gAnswer;
}

class FindReplaceTest : public attrtabletest::AttrTableTest<YXTGDBTableSS> {
 protected:
  void SetUp() override {
    AttrTableTest::SetUp();
    gAsked.clear();
    gAnswer = 1;
    // The former shower is kept because the setting is not tied to one dialog; TearDown puts it
    // back for the tests that follow.
    former = WUXSetDialogShower(Answer);
  }
  void TearDown() override {
    delete dialog;
    dialog = nullptr;
    WUXSetDialogShower(former);
    AttrTableTest::TearDown();
  }
  void Make(const char* mode = "REPLACE") {
    MakeTable();
    table->SetFocusRect(1, 0);
    dialog = new SSFRSelect(window_, layer, mode, table);
  }
  // Tab 0 is Find and tab 1 Replace. Options are only pressed here, never released, so a second
  // call on the same tab keeps the earlier ones.
  void Set(int tab, const char* text, std::vector<int> checked) {
    dialog->GetSearchField(tab)->SetText(text, 0);
    for (int o : checked) dialog->GetOption(tab, o)->SetPressed(1, 0);
  }
  int FocusRow() {
    int column = 0, row = 0;
    table->GetFocusCell(&column, &row);
    return row;
  }
  std::vector<std::string> Names(const std::vector<int>& ids) {
    std::vector<std::string> out;
    for (int id : ids) out.push_back(Value(id, kName));
    return out;
  }
  WUXDialogShower former = nullptr;
  SSFRSelect* dialog = nullptr;
};

TEST_F(FindReplaceTest, TwoQuotesStandForTheEmptyCellAndTheEmptyReplacement) {
  const std::vector<int> ids{AddShape("x", 1, 1), AddShape("", 2, 2), AddShape("xx", 3, 3)};
  Make("FIND");
  Set(0, "\"\"", {SSFRSelect::kEntireCell});
  EXPECT_EQ(dialog->FindNext(), 1);
  EXPECT_EQ(FocusRow(), 1);
  dialog->SetFindMode(0);
  // Whole-cell matching is why "xx" survives: only the cell that is exactly x is emptied.
  Set(1, "x", {SSFRSelect::kEntireCell});
  dialog->GetReplaceField()->SetText("\"\"", 0);
  dialog->ReplaceAll();
  EXPECT_EQ(Names(ids), (std::vector<std::string>{"", "", "xx"}));
}

TEST_F(FindReplaceTest, LimitingToFieldsWithNoneHighlightedAsksAndNoCancels) {
  AddShape("a", 1, 1);
  AddShape("b", 2, 2);
  MakeTable();
  // Row -1 is the heading, so this highlights field 1 as a whole. It is done before the dialog is
  // built, which is why Make is not used here.
  table->SetHighlight(1, -1, 1, 1, 0, 0);
  table->SetFocusRect(1, 0);
  dialog = new SSFRSelect(window_, layer, "FIND", table);
  ASSERT_TRUE(dialog->GetOption(0, SSFRSelect::kLimitFields)->IsSensitive());
  // The grid tells the dialog when its highlights go; a box checked
  // before that (as a tab change copies it) still reaches the grid.
  table->RemoveHighlight(1, -1, 1, 1, 0);
  Set(0, "b", {SSFRSelect::kLimitFields});
  // Button 2 is No: the search gives up with 0 and the focus stays on row 0, although "b" sits in
  // row 1.
  gAnswer = 2;
  EXPECT_EQ(dialog->FindNext(), 0);
  EXPECT_EQ(gAsked, (std::vector<std::string>{"Find Error"}));
  EXPECT_EQ(FocusRow(), 0);
}

TEST_F(FindReplaceTest, TheReplaceTabFollowsWhetherTheLayerIsWritable) {
  AddShape("a", 1, 1);
  layer->SetWritable(0);
  // REPLACE is asked for, yet the dialog opens on tab 0 because the layer cannot be written.
  Make();
  EXPECT_FALSE(dialog->GetTabs()->GetTabElement(1)->IsSensitive());
  EXPECT_EQ(dialog->GetTabs()->GetSelectedTabIndex(), 0);
  layer->SetWritable(1);
  dispatcher.DispatchLoop(EvLow);
  EXPECT_TRUE(dialog->GetTabs()->GetTabElement(1)->IsSensitive());
}

TEST_F(FindReplaceTest, WideningWidensTheTextFieldsAndOptionAreasAlone) {
  AddShape("a", 1, 1);
  Make();
  WUXElement* parts[] = {dialog->GetSearchField(0), dialog->GetSearchField(1), dialog->GetReplaceField(),
                         dialog->GetOptionArea(1), dialog->GetReplaceMainArea()};
  WUXWindow* window = dialog->GetWindow();
  // Laying out once at 600 gives the base sizes, so the second pass at 650 must add exactly 50 to
  // each part's width and nothing to its height.
  window->Resize(600, window->GetYSize());
  dialog->ResizeElements();
  std::vector<int> widths, heights;
  for (WUXElement* e : parts) {
    widths.push_back(e->GetXSize());
    heights.push_back(e->GetYSize());
  }
  const int findOptions = dialog->GetOptionArea(0)->GetXSize();
  window->Resize(650, window->GetYSize());
  ASSERT_EQ(window->GetXSize(), 650);
  dialog->ResizeElements();
  for (size_t i = 0; i < widths.size(); ++i) {
    EXPECT_EQ(parts[i]->GetXSize(), widths[i] + 50) << parts[i]->GetName();
    EXPECT_EQ(parts[i]->GetYSize(), heights[i]) << parts[i]->GetName();
  }
  EXPECT_EQ(dialog->GetOptionArea(0)->GetXSize(), findOptions);
}

TEST_F(FindReplaceTest, ReplaceAndReplaceAllAreOneUndoStepEach) {
  const std::vector<int> ids{AddShape("banana", 1, 1), AddShape("cab", 2, 2), AddShape("pear", 3, 3)};
  Make();
  Set(1, "a", {});
  dialog->GetReplaceField()->SetText("o", 0);
  dialog->ReplaceAll();
  EXPECT_EQ(Names(ids), (std::vector<std::string>{"bonono", "cob", "peor"}));
  // Entry 0 is the latest step, and the caller has to destroy the list.
  StringList undo = manager->GetUndoList();
  ASSERT_GT(CountStringList(undo), 0);
  EXPECT_STREQ(undo[0], "Undo Replace All");
  DestroyStringList(undo);
  ASSERT_EQ(manager->Undo(), 1);
  EXPECT_EQ(Names(ids), (std::vector<std::string>{"banana", "cab", "pear"}));
  // Replace works on the focus cell, so with row 1 in focus only "cab" changes, though the other
  // names hold an a too.
  table->SetFocusRect(1, 1);
  dialog->Replace();
  undo = manager->GetUndoList();
  ASSERT_GT(CountStringList(undo), 0);
  EXPECT_STREQ(undo[0], "Undo Replace");
  DestroyStringList(undo);
  EXPECT_EQ(Names(ids), (std::vector<std::string>{"banana", "cob", "pear"}));
}

}  // namespace
}  // namespace ssfrselect_test
