// The legend tab opened from the legend's factory: the column count, the
// columns' first items and widths, the filter and the code hierarchy, the
// structure edits with their Apply and Cancel, and the title's stored key.
#include "cv/layout/srdlegendtab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "base/omxrst/rsttable.h"
#include "cv/layout/srdfactories.h"
#include "cv/layout/srdgenttle.h"
#include "cv/layout/srdlegend.h"
#include "cv/layout/srdlegendtree.h"
#include "cv/layout/srdlgditem.h"
#include "cv/layout/srdsection.h"
#include "cv/layout/srdstyles.h"
#include "cv/mapmodel/rst.h"
#include "layouttestfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/yxt/yxttabcontrol.h"
#include "wux/yxt/yxttree.h"

namespace srdlegendtab_test {
namespace {

using layouttest::LayoutApp;

SRDLegend* AddLegend(LayoutApp& app, int columns) {
  auto* legend = new SRDLegend(app.surround, "@@Legend", app.surround->GetRST(), "Legend of the town", 1, 1, 0.5,
                               SRDMillimeters(), 0, columns, 1, 1, 15.0, 0.0, 1, 0, 2, 0, 1, 1, 2, 4);
  app.surround->AddSurroundElement(legend);
  return legend;
}

// Sections straight under the root, committed as if they were stored.
void AddSections(SRDLegend* legend, int count) {
  for (int i = 0; i < count; ++i) {
    SRDSection* made = legend->GetRootSection()->AddNewDfltSection(("Part " + std::to_string(i)).c_str(), 1);
    made->ApplyAllChanges();
  }
}

// Two vector layers under one table "Town styles", a third with a table of
// its own; the shared table has the group "Transport" of three codes.
struct Town {
  RSTIndirect* shared = nullptr;
  RSTIndirect* own = nullptr;
};

Town AddTown(LayoutApp& app) {
  Town town;
  town.shared = new RSTIndirect(1, "Town styles", 0);
  town.own = new RSTIndirect(1, "Water styles", 0);
  app.map->AddRST(town.shared);
  app.map->AddRST(town.own);
  const int transport = town.shared->CreateGroup("Transport", -1, 1);
  const char* made = nullptr;
  CreateSolidLineStyle(town.shared, transport, "Transport", "Road", 10, 200, 0, 0, 0.5, 0, "Road", &made);
  CreatePolygonFillStyle(town.shared, transport, "Transport", "Park", 10, 0, 160, 0, "Park", &made);
  CreatePointSymbolStyle(town.shared, transport, "Transport", nullptr, 1, "Well", 10, 0, 0, 200, 0, "Well", &made);
  const int water = town.own->CreateGroup("Water", -1, 1);
  CreateSolidLineStyle(town.own, water, "Water", "River", 10, 0, 0, 200, 0.5, 0, "River", &made);
  const char* names[3] = {"Roads", "Parks", "Rivers"};
  for (int i = 0; i < 3; ++i) {
    const int id = app.map->NewVectorLayer(app.area, nullptr, names[i]);
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(app.map->FindLayerById(id));
    if (!layer) continue;
    layer->SetRST(i < 2 ? town.shared : town.own);
    const GDBVertex line[2] = {{1010.0 + i, 5010, 0}, {1050, 5040, 0}};
    layer->AddShape(-1, 2, line, i < 2 ? "Road" : "River", 0);
  }
  return town;
}

SRDLegendTab* Open(SRDLegend* legend) {
  auto* factory = dynamic_cast<FCTRYSurroundElement*>(legend->GetFactory());
  if (!factory) return nullptr;
  auto* tab = dynamic_cast<SRDLegendTab*>(factory->CreatePropertiesPanel(nullptr, 0));
  if (tab) tab->Popup();
  return tab;
}

std::vector<int> FirstRows(SRDLegendTab* tab, int count) {
  std::vector<int> rows;
  for (int i = 0; i < count; ++i) rows.push_back(tab->GetWorkingColumn(i)->GetFirstRow());
  return rows;
}

std::vector<std::string> RowTexts(SRDInfoCont* legend) {
  std::vector<std::string> texts;
  for (int i = 1; i < legend->GetRowCount(); ++i) {
    SRDRowItem* row = legend->GetRow(i);
    if (auto* section = dynamic_cast<SRDSection*>(row))
      texts.push_back("S" + (section->GetSectionTitle() ? section->GetSectionTitle()->GetText() : std::string()));
    else if (auto* item = dynamic_cast<SRDLegendItem*>(row))
      texts.push_back("I" + item->GetDescription());
  }
  return texts;
}

// A check box clicked: its new state and the event a click sends.
void Click(WUXCheckBox* box, int on) {
  box->SetPressed(on, 0);
  box->SendEvent(new WUXSelectEvent);
}

YXTTreeItem* FindText(YXTTreeItem* item, const std::string& text) {
  if (!item) return nullptr;
  if (item->GetText() && text == item->GetText()) return item;
  for (int i = 0; i < item->GetCount(); ++i)
    if (YXTTreeItem* found = FindText(item->GetItem(i), text)) return found;
  return nullptr;
}

TEST(SRDLegendTab, TheColumnCountIsKeptInRangeAndMovesTheEditedColumn) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDLegend* legend = AddLegend(app, 3);
    AddSections(legend, 7);
    SRDLegendTab* tab = Open(legend);
    ASSERT_NE(tab, nullptr);
    EXPECT_STREQ(tab->GetColumnCountField()->GetText(), "3");
    // The element's own pages come first, then Position and Quick Style.
    std::vector<std::string> pages;
    const WUXArray& children = tab->GetTabs()->GetChildren();
    for (int i = 0; i < children.GetCount(); ++i)
      if (children[i]->GetName() && std::string(children[i]->GetName()).find("Tab") != std::string::npos)
        pages.push_back(children[i]->GetName());
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(pages[pages.size() - 2], "QSTSurroundElementPositionTab");
    EXPECT_EQ(pages.back(), "QSTSurroundElementTab");
    // The border's code follows "Show legend border".
    EXPECT_EQ(tab->GetBorderCodeField()->IsSensitive(), 1);
    Click(tab->GetShowBorderBox(), 0);
    EXPECT_EQ(tab->GetBorderCodeField()->IsSensitive(), 0);
    EXPECT_EQ(tab->GetBorderBrowse()->IsSensitive(), 0);
    // 3 columns over 7 entries below the root section.
    tab->RedistributeFirstItems();
    EXPECT_EQ(FirstRows(tab, 3), (std::vector<int>{0, 2, 4}));

    tab->GetColumnEditField()->SetText("3", 1);
    EXPECT_EQ(tab->GetEditedColumn(), 3);
    tab->GetColumnCountField()->SetText("2", 1);
    EXPECT_EQ(tab->GetEditedColumn(), 2);
    EXPECT_STREQ(tab->GetColumnEditField()->GetText(), "2");
    EXPECT_EQ(legend->GetEditorColumnCount(), 2);

    const struct {
      const char* typed;
      const char* shown;
      int columns;
    } cases[] = {{"0", "1", 1}, {"250", "100", 100}, {"-4", "1", 1}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      tab->GetColumnCountField()->SetText(c.typed, 1);
      EXPECT_STREQ(tab->GetColumnCountField()->GetText(), c.shown);
      EXPECT_EQ(legend->GetEditorColumnCount(), c.columns);
      EXPECT_EQ(tab->GetEditedColumn(), 1);
    }
    // Cancel takes the columns the tab added away again.
    tab->Cancel();
    EXPECT_EQ(legend->GetColumnCount(), 3);
    tab->DestroyNow();
  });
}

TEST(SRDLegendTab, FirstItemsAreSpreadAndAChoiceTooCloseIsRefused) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDLegend* legend = AddLegend(app, 3);
    AddSections(legend, 2);
    const int committedRow = legend->GetColumn(1)->GetFirstRow();
    SRDLegendTab* tab = Open(legend);
    ASSERT_NE(tab, nullptr);
    tab->RedistributeFirstItems();
    EXPECT_EQ(FirstRows(tab, 3), (std::vector<int>{0, 1, -1}));

    AddSections(legend, 5);
    tab->ShowPage("@@Columns");
    tab->RedistributeFirstItems();
    ASSERT_EQ(FirstRows(tab, 3), (std::vector<int>{0, 2, 4}));
    tab->GetColumnEditField()->SetText("2", 1);
    ASSERT_EQ(tab->GetEditedColumn(), 2);
    // Entry 2 is row 1, only one after column 1's row 0: refused.
    tab->ChooseFirstItem(2);
    EXPECT_EQ(tab->GetWorkingColumn(1)->GetFirstRow(), 2);
    // Past the next column's first item: refused as well.
    tab->ChooseFirstItem(6);
    EXPECT_EQ(tab->GetWorkingColumn(1)->GetFirstRow(), 2);
    tab->ChooseFirstItem(4);
    EXPECT_EQ(tab->GetWorkingColumn(1)->GetFirstRow(), 3);
    // Column 1 always begins with the first item.
    tab->GetColumnEditField()->SetText("1", 1);
    tab->ChooseFirstItem(3);
    EXPECT_EQ(tab->GetWorkingColumn(0)->GetFirstRow(), 0);
    // The last column has no following bound; neither has a column whose
    // follower has no first item.
    tab->GetWorkingColumn(2)->SetFirstRow(-1);
    tab->GetColumnEditField()->SetText("2", 1);
    tab->ChooseFirstItem(6);
    EXPECT_EQ(tab->GetWorkingColumn(1)->GetFirstRow(), 5);
    // Nothing reached the legend's own columns before Apply.
    EXPECT_EQ(legend->GetColumn(1)->GetClone() != nullptr, true);
    // Closed without Apply: the legend keeps no working copy.
    tab->DestroyNow();
    EXPECT_EQ(legend->GetColumn(1)->GetClone(), nullptr);
    EXPECT_EQ(legend->GetColumn(1)->GetFirstRow(), committedRow);
  });
}

TEST(SRDLegendTab, AWidthBelowTheMarginsClearsThemAndKeepAllWidensEveryColumn) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDLegend* legend = AddLegend(app, 2);
    SRDLegendTab* tab = Open(legend);
    ASSERT_NE(tab, nullptr);
    Click(tab->GetKeepEqualBox(), 0);
    tab->GetMarginField(0)->SetText("3", 1);
    tab->GetMarginField(1)->SetText("2", 1);
    tab->GetKeepEqualBox()->SetPressed(1, 0);
    tab->GetColumnWidthField()->SetText("4", 1);
    EXPECT_EQ(tab->GetKeepEqualBox()->GetPressed(), 0);
    EXPECT_STREQ(tab->GetMarginField(0)->GetText(), "0.0");
    EXPECT_STREQ(tab->GetMarginField(1)->GetText(), "0.0");
    // "Keep all columns same width" is on: both columns take 4 mm.
    EXPECT_DOUBLE_EQ(tab->GetWorkingColumn(1)->GetWidth(), 4.0);
    tab->GetColumnWidthField()->SetText("0.5", 1);
    EXPECT_STREQ(tab->GetColumnWidthField()->GetText(), "1.0");
    // With "Keep equal" on, a margin typed goes to the other one.
    tab->GetColumnWidthField()->SetText("50", 1);
    Click(tab->GetKeepEqualBox(), 1);
    tab->GetMarginField(0)->SetText("6", 1);
    EXPECT_STREQ(tab->GetMarginField(1)->GetText(), "6");
    tab->Apply();
    EXPECT_DOUBLE_EQ(legend->GetColumn(0)->GetWidth(), 50.0);
    EXPECT_DOUBLE_EQ(legend->GetColumn(0)->GetMarginRight(), 6.0);
    EXPECT_DOUBLE_EQ(legend->GetColumn(1)->GetWidth(), 50.0);
    EXPECT_EQ(legend->GetColumn(0)->GetClone(), nullptr);
    tab->DestroyNow();
  });
}

TEST(SRDLegendTab, TheFilterFeedsTheHierarchy) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    Town town = AddTown(app);
    SRDLegend* legend = AddLegend(app, 1);
    SRDLegendTab* tab = Open(legend);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->GetFilterRows().size(), 3u);
    for (const auto& row : tab->GetFilterRows()) EXPECT_EQ(row.generate, 1);
    // "All Repcode" on the first layer changes the second, which shares
    // its table, and not the third.
    tab->ClickFilterCell(2, 0);
    EXPECT_EQ(tab->GetFilterRows()[0].allCodes, 0);
    EXPECT_EQ(tab->GetFilterRows()[1].allCodes, 0);
    EXPECT_EQ(tab->GetFilterRows()[2].allCodes, 1);
    // Only the codes the layers use are shown then.
    tab->ShowPage("@StructureTab:Structure");
    EXPECT_EQ(tab->IsFilterChanged(), 0);
    YXTTreeItem* root = tab->GetHierarchyTree()->GetRoot();
    ASSERT_NE(FindText(root, "Road"), nullptr);
    EXPECT_EQ(FindText(root, "Road")->IsDisplayable(), 1);
    EXPECT_EQ(FindText(root, "Park")->IsDisplayable(), 0);
    EXPECT_EQ(FindText(root, "River")->IsDisplayable(), 1);

    // The "Generate" heading with row 1 checked unchecks every row; the
    // hierarchy is empty on the next showing of the Structure page.
    tab->ShowPage("@@Filter");
    tab->ClickFilterCell(0, -1);
    for (const auto& row : tab->GetFilterRows()) EXPECT_EQ(row.generate, 0);
    EXPECT_EQ(tab->IsFilterChanged(), 1);
    tab->ShowPage("@StructureTab:Structure");
    root = tab->GetHierarchyTree()->GetRoot();
    ASSERT_NE(root, nullptr);
    for (int i = 0; i < root->GetCount(); ++i) EXPECT_EQ(root->GetItem(i)->IsDisplayable(), 0) << i;
    (void)town;
    tab->DestroyNow();
  });
}

TEST(SRDLegendTab, StructureEditsApplyInTreeOrderAndCancelLeavesTheRows) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    Town town = AddTown(app);
    SRDLegend* legend = AddLegend(app, 1);
    ASSERT_EQ(legend->Generate(1), 1);
    // A section made before the tab, never through an editor's Apply, is
    // the legend's own: the tab's Cancel keeps it.
    legend->GetRootSection()->AddNewDfltSection("Kept", 1);
    const std::vector<std::string> before = RowTexts(legend);
    ASSERT_EQ(std::count(before.begin(), before.end(), "SKept"), 1);
    SRDLegendTab* tab = Open(legend);
    ASSERT_NE(tab, nullptr);
    tab->ShowPage("@StructureTab:Structure");
    YXTTree* hierarchy = tab->GetHierarchyTree();
    YXTTree* tree = tab->GetLegendTreeWidget();
    // The root section cannot be removed.
    tree->SelectAndHighligth(tab->GetLegendTreeRoot(), 0);
    EXPECT_EQ(tab->GetSectionArea()->IsVisible(), 1);
    EXPECT_EQ(tab->GetRemoveButton()->IsSensitive(), 0);
    tab->RemoveSelectedFromLegend();
    EXPECT_EQ(RowTexts(legend), before);

    // "-->" on a group: one section named after it, one item per shown
    // code; on a code with nothing selected: one item in the root section.
    tree->FlushSelection(nullptr);
    hierarchy->SelectAndHighligth(FindText(hierarchy->GetRoot(), "Water"), 0);
    tab->AddSelectedToLegend();
    hierarchy->FlushSelection(nullptr);
    tree->FlushSelection(nullptr);
    hierarchy->SelectAndHighligth(FindText(hierarchy->GetRoot(), "Park"), 0);
    tab->AddSelectedToLegend();
    tab->AddSection();
    std::vector<std::string> expected = before;
    for (const char* added : {"SWater", "IRiver", "IPark", "SDefault Section"}) expected.push_back(added);
    // Cancel: the target's rows are as they were.
    tab->Cancel();
    EXPECT_EQ(RowTexts(legend), before);
    tab->DestroyNow();

    tab = Open(legend);
    ASSERT_NE(tab, nullptr);
    tab->ShowPage("@StructureTab:Structure");
    hierarchy = tab->GetHierarchyTree();
    hierarchy->SelectAndHighligth(FindText(hierarchy->GetRoot(), "Water"), 0);
    tab->AddSelectedToLegend();
    hierarchy->FlushSelection(nullptr);
    tab->GetLegendTreeWidget()->FlushSelection(nullptr);
    hierarchy->SelectAndHighligth(FindText(hierarchy->GetRoot(), "Park"), 0);
    tab->AddSelectedToLegend();
    tab->AddSection();
    tab->Apply();
    std::vector<std::string> after = RowTexts(legend);
    // Tree order: the Water section holds River; Park and the new section
    // hang under the root after what was there.
    const std::vector<std::string> tail(after.end() - std::min<size_t>(after.size(), 4), after.end());
    EXPECT_EQ(after.size(), before.size() + 4);
    EXPECT_EQ(std::count(after.begin(), after.end(), "SWater"), std::count(before.begin(), before.end(), "SWater") + 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), "IPark"), std::count(before.begin(), before.end(), "IPark") + 1);
    EXPECT_EQ(tail.back(), "SDefault Section");
    // Regenerated by the Apply.
    EXPECT_TRUE(legend->IsGenerated());
    EXPECT_FALSE(legend->NeedsRegeneration());
    (void)town;
    tab->DestroyNow();
  });
}

TEST(SRDLegendTab, ATitleShownAsTheTranslationOfItsKeyKeepsTheKey) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDLegend* legend = AddLegend(app, 1);
    legend->GetGenTitle()->SetText("@@Legend");
    SRDLegendTab* tab = Open(legend);
    ASSERT_NE(tab, nullptr);
    EXPECT_STREQ(tab->GetTitleField()->GetText(), NLSLookup("@@Legend"));
    tab->GetTitleDistanceField()->SetText("4", 1);
    tab->Apply();
    EXPECT_EQ(legend->GetGenTitle()->GetText(), "@@Legend");
    EXPECT_DOUBLE_EQ(legend->GetGenTitle()->GetDistance(), 4.0);
    tab->GetTitleField()->SetText("Town legend", 1);
    tab->Apply();
    EXPECT_EQ(legend->GetGenTitle()->GetText(), "Town legend");
    tab->DestroyNow();
  });
}

TEST(SRDLegendTab, TheAdvancedWindowKeepsItsPairsEqualAndOkWritesTheSectionCopy) {
  IN_FRESH_PROCESS([] {
    LayoutApp app;
    SRDLegend* legend = AddLegend(app, 1);
    AddSections(legend, 1);
    SRDLegendTab* tab = Open(legend);
    ASSERT_NE(tab, nullptr);
    tab->ShowPage("@StructureTab:Structure");
    auto* entry = tab->GetLegendTreeRoot()->GetItem(0);
    ASSERT_NE(entry, nullptr);
    tab->GetLegendTreeWidget()->SelectAndHighligth(entry, 0);
    SRDSection* section = static_cast<LegendGenericItem*>(entry)->GetSection();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(tab->GetRemoveButton()->IsSensitive(), 1);
    tab->OpenAdvancedWindow();
    ASSERT_NE(tab->GetAdvancedWindow(), nullptr);
    // Indentation left/right is a pair kept equal; 0 or less becomes 1.0.
    auto number = [&](int field) { return std::atof(tab->GetAdvancedField(field)->GetText()); };
    EXPECT_DOUBLE_EQ(number(0), 2.0);
    Click(tab->GetAdvancedKeepBox(0), 1);
    tab->GetAdvancedField(0)->SetText("4", 1);
    EXPECT_DOUBLE_EQ(number(1), 4.0);
    tab->GetAdvancedField(1)->SetText("-1", 1);
    EXPECT_DOUBLE_EQ(number(0), 1.0);
    EXPECT_DOUBLE_EQ(number(1), 1.0);
    tab->GetAdvancedField(2)->SetText("3", 1);
    tab->ReadElementPages();
    auto* copy = dynamic_cast<SRDSection*>(section->GetClone());
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(copy->GetIndentLeft(), 1.0);
    EXPECT_DOUBLE_EQ(copy->GetInterSpacing(), 3.0);
    // The live section waits for Apply.
    EXPECT_DOUBLE_EQ(section->GetInterSpacing(), 1.5);
    tab->Apply();
    EXPECT_DOUBLE_EQ(section->GetInterSpacing(), 3.0);
    tab->DestroyNow();
  });
}

}  // namespace
}  // namespace srdlegendtab_test
