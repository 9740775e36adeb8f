// The street index window as the surround's index action opens it: the
// General fields' limits, the grid's lock rules, the Filtering moves and
// the parameter file written and read back.
#include "cv/layout/srdstreetindextab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/omxrst/rsttable.h"
#include "cv/layout/idxindex.h"
#include "cv/layout/srdactions.h"
#include "cv/layout/srdfactories.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/rst.h"
#include "layouttestfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/yxt/yxttree.h"

namespace srdstreetindextab_test {
namespace {

using layouttest::LayoutApp;

double Number(WUXElement* field) { return std::atof(field->GetText()); }

// The index action's window, through the hook the surround menu calls.
SRDStreetIndexTab* OpenFromAction(LayoutApp& app) {
  SRDInstallElementProperties();
  const SRDSurroundWindowHooks* hooks = SRDSetSurroundWindowHooks(nullptr);
  SRDSetSurroundWindowHooks(hooks);
  if (!hooks || !hooks->openIndexationWizard) return nullptr;
  return SRDOpenStreetIndexWindow(app.area);
}

void SetExtents(SRDStreetIndexTab* tab, double x0, double y0, double x1, double y1) {
  const double values[4] = {x0, y0, x1, y1};
  for (int i = 0; i < 4; ++i) tab->GetExtentField(i)->SetText(std::to_string(values[i]).c_str(), 1);
}

TEST(SRDStreetIndexTab, GeneralLimitsAndTheGridLockRules) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    SRDStreetIndexTab* tab = OpenFromAction(app);
    ASSERT_NE(tab, nullptr);
    tab->GetColumnCountField()->SetText("0", 1);
    EXPECT_STREQ(tab->GetColumnCountField()->GetText(), "1");
    tab->GetColumnWidthField()->SetText("0", 1);
    EXPECT_STREQ(tab->GetColumnWidthField()->GetText(), "0.001");

    // Lock Count: 4 rows make 4 columns.
    tab->GetLock()->SetSelection(SRDStreetIndexTab::kLockCount, 1, 0);
    SetExtents(tab, 20, 30, 120, 90);
    tab->GetCountField(1)->SetText("4", 1);
    EXPECT_DOUBLE_EQ(Number(tab->GetCountField(0)), 4);
    EXPECT_DOUBLE_EQ(Number(tab->GetSpacingField(1)), 15.0);
    EXPECT_DOUBLE_EQ(Number(tab->GetSpacingField(0)), 25.0);

    // Lock Spacing over 100 x 60: a row spacing of 25 gives 25 both ways,
    // 3 rows and 4 columns.
    tab->GetLock()->SetSelection(SRDStreetIndexTab::kLockSpacing, 1, 0);
    tab->GetSpacingField(1)->SetText("25", 1);
    EXPECT_DOUBLE_EQ(Number(tab->GetSpacingField(0)), 25.0);
    EXPECT_DOUBLE_EQ(Number(tab->GetCountField(1)), 3);
    EXPECT_DOUBLE_EQ(Number(tab->GetCountField(0)), 4);
    // The index took the grid at once.
    EXPECT_DOUBLE_EQ(tab->GetIndex()->rowSpacing, 25.0);
    EXPECT_DOUBLE_EQ(tab->GetIndex()->paperRect[2], 120.0);

    // No Lock: 0.01 over 100 would make 10000 columns; 0.1 it is.
    tab->GetLock()->SetSelection(SRDStreetIndexTab::kNoLock, 1, 0);
    tab->GetSpacingField(0)->SetText("0.01", 1);
    EXPECT_DOUBLE_EQ(Number(tab->GetSpacingField(0)), 0.1);
    EXPECT_DOUBLE_EQ(Number(tab->GetCountField(0)), 1000);
    // A spacing of nothing becomes 1.
    tab->GetSpacingField(1)->SetText("0", 1);
    EXPECT_DOUBLE_EQ(Number(tab->GetSpacingField(1)), 1.0);
    tab->DestroyNow();
  });
}

TEST(SRDStreetIndexTab, TheParameterFileKeepsTheHeadingKinds) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
    // A grid is laid out over the map's style tables.
    app.map->FindRSTById(app.map->NewRST(1, 0, 1))->SetName("Town styles");
    SRDStreetIndexTab* tab = OpenFromAction(app);
    ASSERT_NE(tab, nullptr);
    tab->GetHeadingMenu(1)->SetSelection(0, 1, 0);
    tab->GetHeadingMenu(0)->SetSelection(1, 1, 0);
    tab->GetTitleField()->SetText("Streets of the town", 1);
    const std::string file = app.dir.file("town.idx");
    ASSERT_EQ(tab->SaveTo(file.c_str()), 1);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Streets of the town"), std::string::npos) << text.str();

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
    EXPECT_STREQ(tab->GetTitleField()->GetText(), "Streets of the town");
    tab->DestroyNow();
  });
}

TEST(SRDStreetIndexTab, MovingAWholeTableMovesAllItsTextStyles) {
  IN_FRESH_PROCESS([] {
    LayoutApp app(0);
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
    int mine = 0;
    for (const auto& style : tab->GetFilterStyles())
      if (style.table == table) {
        ++mine;
        // Every text code starts in "Add".
        EXPECT_EQ(style.left->IsDisplayable(), 0);
        EXPECT_EQ(style.right->IsDisplayable(), 1);
      }
    // The line style is no text: two rows.
    EXPECT_EQ(mine, 2);
    YXTTree* right = tab->GetFilterTree(1);
    YXTTreeItem* tableRow = nullptr;
    for (int i = 0; i < right->GetRoot()->GetCount(); ++i)
      if (std::string(right->GetRoot()->GetItem(i)->GetText()) == "Town styles")
        tableRow = right->GetRoot()->GetItem(i);
    ASSERT_NE(tableRow, nullptr);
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

}  // namespace
}  // namespace srdstreetindextab_test
