// The street index window as the surround's index action opens it: the
// General fields' limits, the grid's lock rules, the Filtering moves and
// the parameter file written and read back, the word and entry tables
// and the Advanced window.
#include "cv/layout/srdstreetindextab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../panels/elementsearch.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/omxrst/rsttable.h"
#include "cv/layout/idxindex.h"
#include "cv/layout/idxmodel.h"
#include "cv/layout/srdactions.h"
#include "cv/layout/srdelementtab.h"
#include "cv/layout/srdfactories.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/rst.h"
#include "layouttestfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"
#include "wux/yxt/yxttree.h"

namespace srdstreetindextab_test {
namespace {

using layouttest::LayoutApp;

// A field's text goes through atof, so "25" and "25.000" compare equal in the checks and a text
// that is no number counts as 0.
double Number(WUXElement* field) { return std::atof(field->GetText()); }

// The index action's window, through the hook the surround menu calls.
SRDStreetIndexTab* OpenFromAction(LayoutApp& app) {
  SRDInstallElementProperties();
  // The setter hands back the hooks it replaces, so passing null reads the current ones; the next
  // line must put them back, since they are shared by the whole process.
  const SRDSurroundWindowHooks* hooks = SRDSetSurroundWindowHooks(nullptr);
  SRDSetSurroundWindowHooks(hooks);
  // With no hook installed the null return stops the calling test at its ASSERT_NE.
  if (!hooks || !hooks->openIndexationWizard) return nullptr;
  return SRDOpenStreetIndexWindow(app.area);
}

// The four extent fields take left, bottom, right and top in that order, the same order as the
// index's paperRect.
void SetExtents(SRDStreetIndexTab* tab, double x0, double y0, double x1, double y1) {
  const double values[4] = {x0, y0, x1, y1};
  for (int i = 0; i < 4; ++i) tab->GetExtentField(i)->SetText(std::to_string(values[i]).c_str(), 1);
}

// Each edit is read back from the same window, so the steps build on each other: the extents set
// for the first lock stay in force for the later ones. In the count and spacing fields index 0
// stands for columns and 1 for rows.
TEST(SRDStreetIndexTab, GeneralLimitsAndTheGridLockRules) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    SRDStreetIndexTab* tab = OpenFromAction(app);
    ASSERT_NE(tab, nullptr);
    // A value below the field's floor is replaced in the field itself: a count of 0 reads back as
    // 1, a width of 0 as 0.001.
    tab->GetColumnCountField()->SetText("0", 1);
    EXPECT_STREQ(tab->GetColumnCountField()->GetText(), "1");
    tab->GetColumnWidthField()->SetText("0", 1);
    EXPECT_STREQ(tab->GetColumnWidthField()->GetText(), "0.001");

    // Lock Count: 4 rows make 4 columns.
    tab->GetLock()->SetSelection(SRDStreetIndexTab::kLockCount, 1, 0);
    // This makes a grid 100 wide (120 - 20) and 60 high (90 - 30), the sizes that the counts and
    // spacings below are worked out from.
    SetExtents(tab, 20, 30, 120, 90);
    tab->GetCountField(1)->SetText("4", 1);
    EXPECT_DOUBLE_EQ(Number(tab->GetCountField(0)), 4);
    // Equal counts do not mean square cells: 60 / 4 rows gives 15, while 100 / 4 columns gives 25.
    EXPECT_DOUBLE_EQ(Number(tab->GetSpacingField(1)), 15.0);
    EXPECT_DOUBLE_EQ(Number(tab->GetSpacingField(0)), 25.0);

    // Lock Spacing over 100 x 60: a row spacing of 25 gives 25 both ways,
    // 3 rows and 4 columns.
    tab->GetLock()->SetSelection(SRDStreetIndexTab::kLockSpacing, 1, 0);
    tab->GetSpacingField(1)->SetText("25", 1);
    EXPECT_DOUBLE_EQ(Number(tab->GetSpacingField(0)), 25.0);
    // A part cell counts as a whole one: 60 / 25 = 2.4 becomes 3 rows, while 100 / 25 is exactly 4
    // columns.
    EXPECT_DOUBLE_EQ(Number(tab->GetCountField(1)), 3);
    EXPECT_DOUBLE_EQ(Number(tab->GetCountField(0)), 4);
    // The index took the grid at once.
    EXPECT_DOUBLE_EQ(tab->GetIndex()->rowSpacing, 25.0);
    // Element 2 is the right edge, the x1 of 120 given to SetExtents; it reached the index without
    // a call to Apply.
    EXPECT_DOUBLE_EQ(tab->GetIndex()->paperRect[2], 120.0);

    // No Lock: 0.01 over 100 would make 10000 columns; 0.1 it is.
    tab->GetLock()->SetSelection(SRDStreetIndexTab::kNoLock, 1, 0);
    tab->GetSpacingField(0)->SetText("0.01", 1);
    // The spacing is raised until the count fits: 100 / 0.1 = 1000 columns.
    EXPECT_DOUBLE_EQ(Number(tab->GetSpacingField(0)), 0.1);
    EXPECT_DOUBLE_EQ(Number(tab->GetCountField(0)), 1000);
    // A spacing of nothing becomes 1.
    tab->GetSpacingField(1)->SetText("0", 1);
    EXPECT_DOUBLE_EQ(Number(tab->GetSpacingField(1)), 1.0);
    tab->DestroyNow();
  });
}

// One combination of headings and title is saved, the opposite is set, and the file is loaded over
// it, so the values checked at the end can only have come from the file.
TEST(SRDStreetIndexTab, TheParameterFileKeepsTheHeadingKinds) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    // A grid is laid out over the map's style tables.
    app.map->FindRSTById(app.map->NewRST(1, 0, 1))->SetName("Town styles");
    SRDStreetIndexTab* tab = OpenFromAction(app);
    ASSERT_NE(tab, nullptr);
    // Menu 1 is for the rows and menu 0 for the columns; selection 0 means letters and 1 numbers.
    tab->GetHeadingMenu(1)->SetSelection(0, 1, 0);
    tab->GetHeadingMenu(0)->SetSelection(1, 1, 0);
    tab->GetTitleField()->SetText("Streets of the town", 1);
    const std::string file = app.dir.file("town.idx");
    ASSERT_EQ(tab->SaveTo(file.c_str()), 1);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Streets of the town"), std::string::npos) << text.str();

    // Both menus and the title now differ from what was saved; without this the checks after the
    // load would pass even if LoadFrom read nothing.
    tab->GetHeadingMenu(1)->SetSelection(1, 1, 0);
    tab->GetHeadingMenu(0)->SetSelection(0, 1, 0);
    tab->GetTitleField()->SetText("Other", 1);
    ASSERT_EQ(tab->LoadFrom(file.c_str()), 1);
    // Rows lettered, columns numbered, as saved.
    EXPECT_EQ(tab->GetHeadingMenu(1)->GetSelection(), 0);
    EXPECT_EQ(tab->GetHeadingMenu(0)->GetSelection(), 1);
    EXPECT_STREQ(tab->GetTitleField()->GetText(), "Streets of the town");
    // A file that is not there changes nothing.
    EXPECT_EQ(tab->LoadFrom(app.dir.file("missing.idx").c_str()), 0);
    // LoadFrom returned 0 for the missing file, and the title loaded before it has to survive.
    EXPECT_STREQ(tab->GetTitleField()->GetText(), "Streets of the town");
    tab->DestroyNow();
  });
}

// Two text styles with a line style between them show that the filter lists text codes only, and
// that moving the table's row takes both texts with it.
TEST(SRDStreetIndexTab, MovingAWholeTableMovesAllItsTextStyles) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    // NewRST returns an id, which FindRSTById turns into the table itself; the name set next is
    // what the tree row is looked up by further down.
    RSTAbstract* table = app.map->FindRSTById(app.map->NewRST(1, 0, 1));
    table->SetName("Town styles");
    const int group = table->CreateGroup("Town", -1, 1);
    const char* made = nullptr;
    CreateVectorTextStyle(table, group, "", "Street names", 0, 0, 0, 0, "Font 1", 2.0, 0, 0, 0, 0, "Street", &made);
    CreateSolidLineStyle(table, group, "", "Roads", 0, 0, 0, 0, 0.3, 0, "Road", &made);
    CreateVectorTextStyle(table, group, "", "River names", 0, 0, 0, 0, "Font 1", 2.0, 0, 0, 0, 0, "River", &made);
    SRDStreetIndexTab* tab = OpenFromAction(app);
    ASSERT_NE(tab, nullptr);
    // The trees are filled the first time their page is shown.
    tab->SelectTab("QSIndexationFilteringTab");
    // Only rows of this test's table are counted, as the list may hold styles of other tables too.
    int mine = 0;
    for (const auto& style : tab->GetFilterStyles())
      if (style.table == table) {
        ++mine;
        // Every text code starts in "Add".
        EXPECT_EQ(style.left->IsDisplayable(), 0);
        // A code has a row in both trees, and a move switches which of the two is displayable; the
        // right tree is "Add", the left one the exclusions.
        EXPECT_EQ(style.right->IsDisplayable(), 1);
      }
    // The line style is no text: two rows.
    EXPECT_EQ(mine, 2);
    YXTTree* right = tab->GetFilterTree(1);
    YXTTreeItem* tableRow = nullptr;
    // The table's row is found by its text, so the test does not depend on the order of the tables
    // in the tree.
    for (int i = 0; i < right->GetRoot()->GetCount(); ++i)
      if (std::string(right->GetRoot()->GetItem(i)->GetText()) == "Town styles")
        tableRow = right->GetRoot()->GetItem(i);
    ASSERT_NE(tableRow, nullptr);
    // MoveToExclude acts on the tree's selection, so the row must be selected first. Selecting the
    // table's row stands for both codes below it.
    right->SelectAndHighligth(tableRow, 0);
    tab->MoveToExclude();
    for (const auto& style : tab->GetFilterStyles())
      if (style.table == table) {
        EXPECT_EQ(style.left->IsDisplayable(), 1);
        EXPECT_EQ(style.right->IsDisplayable(), 0);
      }
    tab->DestroyNow();
  });
}

// A user's edit of a table cell: the text put in and the change announced.
void TypeInto(YXTTable* table, int column, int row, const char* text) {
  // Setting the cell comes first, because the handler of the change event reads the new text from
  // the table; the event's rectangle names this one cell, a column and a row in size.
  table->SetCellValues(column, row, wuxText, text, wuxEnd);
  auto* change = new YXTCellChangeEvent(table);
  change->rect = XOMRect(column, row, 1, 1);
  table->SendEvent(change);
}

// A click on a check box: its state changed and the change announced.
void Click(WUXCheckBox* box, int pressed) {
  // The state is set before the event goes out, so that a handler asking the box finds the new
  // state.
  box->SetPressed(pressed, 0);
  box->SendEvent(new WUXSelectEvent(nullptr));
}

// A missing button fails the test, but the ASSERT only returns from this helper; the calling test
// runs on.
void Press(const WUXParent* below, const char* name) {
  WUXElement* button = FindBelow(below, name);
  ASSERT_NE(button, nullptr) << name;
  button->SendEvent(new WUXSelectEvent(nullptr));
}

// An exclusion of 1 picks the excluded words, 0 the prefixes. The list ends with a null pointer
// and may itself be null, which gives an empty result.
std::vector<std::string> Words(IDXIndex* index, int exclusion) {
  std::vector<std::string> words;
  const char* const* list = index->GetWordList(exclusion);
  for (int i = 0; list && list[i]; ++i) words.emplace_back(list[i]);
  return words;
}

// The names are copied before FreeEntryNames gives the list back. A null name becomes an empty
// string, so positions still match the entries.
std::vector<std::string> Names(IDXIndex* index) {
  std::vector<std::string> names;
  StringList list = index->EntryNames();
  IDXItemList* entries = index->GetEntries();
  for (int i = 0; list && entries && i < entries->GetCount(); ++i) names.emplace_back(list[i] ? list[i] : "");
  index->FreeEntryNames();
  return names;
}

std::string Cell(YXTTable* table, int column, int row) {
  const char* text = static_cast<const char*>(table->GetCellValue(column, row, wuxText));
  return text ? text : "";
}

// The steps depend on each other: the one word left in the exclusion table, "Rue", is what the
// Advanced window later copies to the prefixes.
TEST(SRDStreetIndexTab, TheWordTablesTheEntryTableAndTheAdvancedChoices) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    SRDStreetIndexTab* tab = OpenFromAction(app);
    ASSERT_NE(tab, nullptr);
    IDXIndex* index = tab->GetIndex();
    WUXParent* filtering = dynamic_cast<WUXParent*>(FindBelow(tab->GetWindow(), "QSIndexationFilteringTab"));
    ASSERT_NE(filtering, nullptr);
    tab->SelectTab("QSIndexationFilteringTab");
    YXTTable* exclusions = tab->GetWordTable(1);
    ASSERT_NE(exclusions, nullptr);
    EXPECT_EQ(tab->GetExclusionBox()->GetPressed(), 1) << "checked when the page is first shown";
    EXPECT_EQ(exclusions->IsSensitive(), 1);

    // Rows typed past the list add their word, blank ones nothing; the
    // table shows the list in its order with the word's row highlighted.
    Press(filtering, "PlusB");
    // The button adds an empty row to the table only; the index gets a word once text is typed
    // into that row.
    ASSERT_EQ(exclusions->GetRows(), 1);
    TypeInto(exclusions, 0, 0, "The");
    Press(filtering, "PlusB");
    TypeInto(exclusions, 0, 1, "   ");
    EXPECT_EQ(exclusions->GetRows(), 1) << "the blank row is gone";
    Press(filtering, "PlusB");
    TypeInto(exclusions, 0, 1, " Avenue ");
    // The blanks around the word are trimmed and the list is kept sorted, so "Avenue" lands in row
    // 0 and pushes "The" down to row 1.
    EXPECT_EQ(Words(index, 1), (std::vector<std::string>{"Avenue", "The"}));
    EXPECT_EQ(Cell(exclusions, 0, 0), "Avenue");
    EXPECT_TRUE(exclusions->IsHighlighted(0, 0));
    // Row 1 now holds "The", so typing there replaces that word and adds none.
    TypeInto(exclusions, 0, 1, "Rue");
    EXPECT_EQ(Words(index, 1), (std::vector<std::string>{"Avenue", "Rue"}));
    // The minus button removes the highlighted rows, here row 0 with "Avenue".
    exclusions->SetHighlight(0, 0, 1, 1, 0, 1);
    Press(filtering, "MinusB");
    EXPECT_EQ(Words(index, 1), (std::vector<std::string>{"Rue"}));
    Click(tab->GetExclusionBox(), 0);
    EXPECT_EQ(exclusions->IsSensitive(), 0);
    Click(tab->GetExclusionBox(), 1);

    // The entry list: its buttons wait for entries.
    WUXParent* list = dynamic_cast<WUXParent*>(FindBelow(tab->GetWindow(), "QSIndexationListTab"));
    ASSERT_NE(list, nullptr);
    tab->FillEntryTable();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tab->GetListButton(i)->IsSensitive(), 0) << i;
    // These entries go straight into the index, so the table and its buttons only follow after
    // FillEntryTable is called again.
    index->AddUserEntry("Station Road", "C2", "");
    index->AddUserEntry("Abbey Street", "A1", "");
    tab->FillEntryTable();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tab->GetListButton(i)->IsSensitive(), 1) << i;
    YXTTable* entries = tab->GetEntryTable();
    Press(list, "AddSelButton");
    ASSERT_EQ(entries->GetRows(), 3);
    // The reference is put in without an event; the change announced for the name then makes the
    // entry from the whole row, "B3" included.
    entries->SetCellValues(2, 2, wuxText, "B3", wuxEnd);
    TypeInto(entries, 0, 2, "  Mill Lane ");
    // New entries stay in the order they were added, with blanks trimmed, until the Sort button is
    // pressed.
    EXPECT_EQ(Names(index), (std::vector<std::string>{"Station Road", "Abbey Street", "Mill Lane"}));
    EXPECT_STREQ(tab->GetItemCountField()->GetText(), "3");
    TypeInto(entries, 0, 0, "Station Hill");
    EXPECT_EQ(Names(index)[0], "Station Hill");
    Press(list, "SortButton");
    EXPECT_EQ(Names(index), (std::vector<std::string>{"Abbey Street", "Mill Lane", "Station Hill"}));
    EXPECT_EQ(Cell(entries, 2, 1), "B3") << "the typed cell reference stays with its entry";
    // After the sort, row 1 is "Mill Lane", the entry the delete button then removes.
    entries->SetHighlight(0, 1, 1, 1, 0, 1);
    Press(list, "DeleteRowButton");
    EXPECT_EQ(Names(index), (std::vector<std::string>{"Abbey Street", "Station Hill"}));
    Press(list, "AddDelHeadingButton");
    // The same button adds and removes the headings, and its label changes to say what the next
    // press will do.
    EXPECT_TRUE(index->HasThumbTabs());
    EXPECT_STREQ(tab->GetListButton(1)->GetText(), NLSLookup("@DeleteHeadings:Delete Headings"));
    Press(list, "AddDelHeadingButton");
    EXPECT_FALSE(index->HasThumbTabs());
    Click(tab->GetVerificationBox(), 1);
    EXPECT_EQ(index->verificationMode, 1);

    // The Advanced window: the attribute list starts with "None"; OK keeps
    // the choices, which the window shows again when it reopens.
    Press(list, "AdvanceButton");
    WUXWindow* advanced = tab->GetAdvancedWindow();
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(tab->GetShowAttributesBox()->GetPressed(), 1);
    ASSERT_NE(tab->GetAttributeList()->GetList(), nullptr);
    EXPECT_STREQ(tab->GetAttributeList()->GetList()[0], "None");
    EXPECT_STREQ(tab->GetFormatList()->GetList()[1], NLSLookup("@@Integer"));
    Press(advanced, "ExclusionList");
    EXPECT_EQ(Words(index, 0), (std::vector<std::string>{"Rue"})) << "the exclusion words copied to the prefixes";
    EXPECT_EQ(Cell(tab->GetWordTable(0), 0, 0), "Rue");
    tab->GetFormatList()->SetSelection(1, 1, 0);
    // The choice reaches the index only here; selection 1 of the format list, Integer, is stored
    // as attributeFormat 1.
    tab->ReadElementPages();  // the window's OK
    EXPECT_EQ(index->attributeFormat, 1);
    advanced->DestroyNow();
    // The tab forgets the window once it is destroyed, so the next press builds a new one, whose
    // choices must come from the index.
    EXPECT_EQ(tab->GetAdvancedWindow(), nullptr);
    Press(list, "AdvanceButton");
    ASSERT_NE(tab->GetAdvancedWindow(), nullptr);
    EXPECT_EQ(tab->GetFormatList()->GetSelection(), 1);
    Click(tab->GetShowAttributesBox(), 0);
    EXPECT_EQ(tab->GetAttributeList()->IsSensitive(), 0);
    tab->DestroyNow();
  });
}

// A code browser that hands over the code set in it when applied.
struct FakeBrowser : Panel {
  FakeBrowser() : Panel(nullptr, 0) {}
  // Nothing is needed here: the test fills in code and table and sends the PANApplyEvent itself.
  void Apply() override {}
  std::string code;
  RSTAbstract* table = nullptr;
};

// The browser the hook made last, kept so the test can reach it; null until a browse button has
// been pressed.
FakeBrowser* gBrowser = nullptr;

// The first hook opens the browser, the second takes the chosen code and table from it. The second
// returns 0 and leaves both outputs alone when the panel is another kind or has no code.
const SRDElementTabHooks kBrowserHooks = {
    [](WUXParent*, TYRNObject*, const char*, const char*, int) -> Panel* { return gBrowser = new FakeBrowser; },
    [](Panel* panel, std::string* code, RSTAbstract** table) -> int {
      auto* browser = dynamic_cast<FakeBrowser*>(panel);
      if (!browser || browser->code.empty()) return 0;
      *code = browser->code;
      *table = browser->table;
      return 1;
    },
    nullptr};

TEST(SRDStreetIndexTab, BrowsedCodesBecomeTheIndexStylesAndShowAgain) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    RSTAbstract* table = app.map->FindRSTById(app.map->NewRST(1, 0, 1));
    table->SetName("Town styles");
    const int group = table->CreateGroup("Town", -1, 1);
    const char* street = nullptr;
    CreateVectorTextStyle(table, group, "", "Street names", 0, 0, 0, 0, "Font 1", 2.0, 0, 0, 0, 0, "Street", &street);
    ASSERT_NE(street, nullptr);
    // A copy of the key, used below for the browser, the expected field text and the code lookup.
    const std::string key = street;
    {
      // Without the program's browser the buttons stay greyed.
      SRDStreetIndexTab* plain = OpenFromAction(app);
      ASSERT_NE(plain, nullptr);
      // This window must be opened before the hooks are set, as it shows the state without a
      // browser; a second one is opened afterwards.
      EXPECT_EQ(FindBelow(plain->GetWindow(), "BrowseButton0")->IsSensitive(), 0);
      plain->DestroyNow();
    }
    const SRDElementTabHooks* former = SRDSetElementTabHooks(&kBrowserHooks);
    SRDStreetIndexTab* tab = OpenFromAction(app);
    ASSERT_NE(tab, nullptr);
    WUXElement* browse = FindBelow(tab->GetWindow(), "BrowseButton0");
    ASSERT_EQ(browse->IsSensitive(), 1);
    browse->SendEvent(new WUXSelectEvent(nullptr));
    ASSERT_NE(gBrowser, nullptr);
    // Code and table are set before the apply event, because the hook that reads them reports no
    // choice while the code is empty.
    gBrowser->code = key;
    gBrowser->table = table;
    gBrowser->SendEvent(new PANApplyEvent(gBrowser));
    // BrowseButton0 fills code field 1, which shows the key, then " -" and the style's
    // description.
    EXPECT_EQ(std::string(tab->GetCodeField(1)->GetText()), key + " -Street names");
    tab->Apply();
    IDXIndex* index = tab->GetIndex();
    EXPECT_EQ(index->textStyle.table, table->GetUniqueId());
    // The index keeps the table's unique id and a numeric code, so the key is translated through
    // the table for the comparison.
    EXPECT_EQ(index->textStyle.code, table->GetREPCodeByKey(key.c_str()));
    // Shown again from the index: the code's description; a reference to
    // no table shows its number.
    index->borderStyle.table = -1;
    index->borderStyle.code = 17;
    // The fields are filled again from the index, which holds no key: field 1 changes from key and
    // description to the description alone, and field 5 shows the border style's bare 17.
    tab->LoadValues();
    EXPECT_STREQ(tab->GetCodeField(1)->GetText(), "Street names");
    EXPECT_STREQ(tab->GetCodeField(5)->GetText(), "17");
    tab->DestroyNow();
    // The former hooks go back only after the window that used the fake ones is gone.
    SRDSetElementTabHooks(former);
  });
}

}  // namespace
}  // namespace srdstreetindextab_test
