#include "cv/styles/cretableviews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artunits.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/rst.h"
#include "cv/styles/creentries.h"
#include "gearkit/wpref.h"
#include "platform/nw/nw.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/window.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace cretableviews_test {

namespace {

// A table of the kind (0 user, 8 a layer's default) with one group whose
// styles have the keys; every style without parts (size 0).
RSTIndirect* MakeTable(const char* name, int type, const std::vector<std::string>& keys) {
  auto* rst = new RSTIndirect(1, name, type);
  const int group = rst->CreateGroup("G", -1, 0);
  for (const std::string& key : keys) rst->CreateDefaultREPStyle(key.c_str(), group, -1, 0);
  return rst;
}

std::vector<std::unique_ptr<CREStyleRow>> RowsOf(RSTAbstract* rst, const std::vector<int>& counts) {
  std::vector<std::unique_ptr<CREStyleRow>> rows;
  TKVLutGroup_t* group = rst->GetFirstGroup();
  size_t i = 0;
  for (TKVLutEntry_t* e = rst->GetFirstEntryByGroup(group->id); e; e = rst->GetNextEntryByGroup(e, group->id)) {
    auto row = std::make_unique<CREStyleRow>();
    row->rst = rst;
    row->repCode = e->repCode;
    row->count = i < counts.size() ? counts[i] : 0;
    ++i;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string KeyOf(const CREStyleRow* row) { return row->rst->GetKeyByREPCode(row->repCode); }

class CREViewsTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    table = new YXTTable(window, "CREStyleTable", wuxXSize, 560, wuxYSize, 360, wuxEnd);
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    table->Resize(560, 360);
  }
  YXTTable* table = nullptr;
};

}  // namespace

// The layer's default rows stay in front in their own order; the others
// follow by Count, largest first when descending, and a second sort by the
// same column inverts the order.
TEST_F(CREViewsTest, SortKeepsDefaultRowsFirstAndCountOrdersTheRest) {
  RSTIndirect* fallback = MakeTable("Default", 8, {"d0", "d1", "d2"});
  RSTIndirect* user = MakeTable("User", 0, {"a", "b", "c"});
  CRERSTTableDetailedView view(table);
  ASSERT_EQ(view.GetSortColumn(), 1);

  auto defaults = RowsOf(fallback, {5, 1, 3});
  std::vector<CREStyleRow*> onlyDefaults = {defaults[0].get(), defaults[1].get(), defaults[2].get()};
  table->SetSize(4, 4);
  view.SortByColumn(3);
  view.SetSortOrder(0);
  view.SetEntries(onlyDefaults.data(), 3);
  view.Sort();
  EXPECT_EQ(onlyDefaults, (std::vector<CREStyleRow*>{defaults[0].get(), defaults[1].get(), defaults[2].get()}));

  auto users = RowsOf(user, {2, 9, 4});
  std::vector<CREStyleRow*> mixed = {users[0].get(), defaults[2].get(), users[1].get(), users[2].get()};
  view.SetEntries(mixed.data(), 4);
  std::vector<std::string> keys;
  for (CREStyleRow* r : mixed) keys.push_back(KeyOf(r));
  EXPECT_EQ(keys, (std::vector<std::string>{"d2", "b", "c", "a"}));
  view.SortByColumn(3);
  EXPECT_EQ(view.IsAscending(), 1);
  view.Sort();
  keys.clear();
  for (CREStyleRow* r : mixed) keys.push_back(KeyOf(r));
  EXPECT_EQ(keys, (std::vector<std::string>{"d2", "a", "c", "b"}));
  // Values compare embedded numbers by value.
  RSTIndirect* numbered = MakeTable("Numbered", 0, {"k10", "K9", "k100"});
  auto byKey = RowsOf(numbered, {});
  std::vector<CREStyleRow*> keyed = {byKey[0].get(), byKey[1].get(), byKey[2].get()};
  view.SortByColumn(1);
  view.SetSortOrder(1);
  view.SetEntries(keyed.data(), 3);
  keys.clear();
  for (CREStyleRow* r : keyed) keys.push_back(KeyOf(r));
  EXPECT_EQ(keys, (std::vector<std::string>{"K9", "k10", "k100"}));
  // A click on a data cell turns sorting off.
  view.SetSortEnabled(0);
  view.SortByColumn(1);
  view.Sort();
  EXPECT_EQ(KeyOf(keyed[0]), "K9");
  for (RSTAbstract* rst :
       {static_cast<RSTAbstract*>(fallback), static_cast<RSTAbstract*>(user), static_cast<RSTAbstract*>(numbered)})
    rst->DestroyNow();
}

// Styles of no size give both relative scales the size 5.0; a table with
// a sized style gives the user scale its size.
TEST_F(CREViewsTest, ZeroSizedStylesGetTheRelativeScaleOfFive) {
  RSTIndirect* zero = MakeTable("Zero", 0, {"a", "b"});
  RSTIndirect* sized = MakeTable("Sized", 0, {"wide"});
  const OMXColor2_t black = OMXMakeRGB(0, 0, 0);
  sized->AddPart(sized->GetREPCodeByKey("wide"), REPCreateLineSolidPart(1, &black, 2.5, 0, 0, 0), 0);
  ASSERT_LT(std::fabs(zero->GetStylesMaxSize()), 1e-9);
  ASSERT_GT(sized->GetStylesMaxSize(), 1e-9);
  CRERSTTableDetailedView view(table);
  const double width = NWGetSystemMetrics(NW_SM_CXSCREEN);
  RSTAbstract* zeros[] = {zero};
  view.InitializePreviewParam(zeros, 1, nullptr);
  EXPECT_NEAR(view.GetUserScale(), width / 347.98 * 5.0, 1e-9);
  EXPECT_NEAR(view.GetDefaultScale(), width / 347.98 * 5.0, 1e-9);
  RSTAbstract* both[] = {zero, sized};
  view.InitializePreviewParam(both, 2, nullptr);
  EXPECT_NEAR(view.GetUserScale(), width / 347.98 * sized->GetStylesMaxSize(), 1e-9);
  zero->DestroyNow();
  sized->DestroyNow();
}

// A table in ground units is measured on a copy in paper millimetres, at
// its own unit's factor when no layer gives a map scale; the unit's name
// is the localised one.
TEST_F(CREViewsTest, GroundUnitTablesAreMeasuredInPaperUnits) {
  struct Case {
    int unit;
    double factor;  // paper millimetres per stored length
    const char* name;
  } cases[] = {{ART_UNIT_METER, 1000.0, "Meters"}, {ART_UNIT_MM, 1.0, "Millimeters"}};
  const double width = NWGetSystemMetrics(NW_SM_CXSCREEN);
  for (const Case& c : cases) {
    RSTIndirect* ground = MakeTable("Ground", 0, {"hedge"});
    const OMXColor2_t black = OMXMakeRGB(0, 0, 0);
    ground->AddPart(ground->GetREPCodeByKey("hedge"), REPCreateLineSolidPart(1, &black, 0.004, 0, 0, 0), 0);
    const double paperSize = ground->GetStylesMaxSize();
    ground->SetRstUnit(REPUnits_t{ART_UNITS_GROUND, c.unit});
    EXPECT_STREQ(RSTUnitName(ground), c.name);
    CRERSTTableDetailedView view(table);
    RSTAbstract* tables[] = {ground};
    view.InitializePreviewParam(tables, 1, nullptr);
    EXPECT_NEAR(view.GetUserScale(), width / 347.98 * paperSize * c.factor, 1e-6) << c.name;
    EXPECT_EQ(ground->GetRstUnit().type, ART_UNITS_GROUND) << "the table itself stays in ground units";
    ground->DestroyNow();
  }
}

// The preview aspect is one setting: changing it answers 1 once, and a
// view going away stores it.
TEST_F(CREViewsTest, ThePreviewAspectIsStoredWhenAViewGoes) {
  CRERSTTableView::SetRelativePreview(0);
  {
    CRERSTTableDetailedView view(table);
    EXPECT_EQ(CRERSTTableView::SetRelativePreview(1), 1);
    EXPECT_EQ(CRERSTTableView::SetRelativePreview(1), 0);
  }
  EXPECT_STREQ(WPrefFetch("CRE_PREF_PREVIEW_ASPECT"), "TRUE");
  {
    CRERSTTableIconView view(table);
    CRERSTTableView::TogglePreview();
  }
  EXPECT_STREQ(WPrefFetch("CRE_PREF_PREVIEW_ASPECT"), "FALSE");
}

// Without a layer the Count column is hidden and Values and Description
// take 28 and 36 per cent of the free width; with a layer the shares are
// 35, 45 and 20; the Count heading names pixels only for an image layer's
// "<Pixel Value>".
TEST_F(CREViewsTest, CountColumnFollowsTheLayerAndTheWidthsFollowTheShares) {
  CRERSTTableViewManager& manager = *new CRERSTTableViewManager(window, "CRETableViewMgr", table);
  auto* view = static_cast<CRERSTTableDetailedView*>(manager.GetCurrentView());
  ASSERT_STREQ(view->GetName(), "DetailedView");
  auto* roads = new projectfixture::PlainLayer("Roads");
  TYRNMapLayer& layer = *roads;
  struct Case {
    TYRNMapLayer* layer;
    int columns;
    std::vector<int> percent;
  } cases[] = {{nullptr, 3, {28, 36}}, {&layer, 4, {35, 45, 20}}};
  for (const Case& c : cases) {
    manager.SetCountInfo(c.layer, nullptr);
    EXPECT_EQ(view->GetColumns()->GetVisibleCount(), c.columns);
    table->SetSize(c.columns, 2);
    view->ActivateView();
    const int free = table->GetClientXSize() - table->GetCellWidth(-1) - 60;
    ASSERT_GT(free, 100);
    EXPECT_EQ(table->GetCellWidth(0), 60);
    for (size_t i = 0; i < c.percent.size(); ++i)
      EXPECT_EQ(table->GetCellWidth(static_cast<int>(i) + 1), static_cast<int>(c.percent[i] * free / 100.0 + 0.5))
          << "column " << i + 1 << " of " << c.columns;
  }
  view->SetField("<pixel value>");
  EXPECT_STREQ(view->GetColumns()->GetName(3), "@@Count");
  EXPECT_STREQ(view->GetField(), "<pixel value>");
  // The icon view lays the table out as a grid of 60-pixel cells.
  manager.SetCurrentView(manager.GetView(1));
  EXPECT_EQ(table->GetColumns(), table->GetClientXSize() / 60);
  EXPECT_EQ(manager.GetCurrentView()->GetIcon(), std::string("cv_areaview.bmp"));
  manager.SetCountInfo(nullptr, nullptr);
  roads->DestroyNow();
}

// The counts of the counties of North Carolina by their SID74 value, as
// the Count column shows them, against SpatiaLite's GROUP BY (ogrinfo); the
// counties whose value the user table lacks count for the default area row.
TEST_F(CREViewsTest, CountColumnOfNcBySid74MatchesOgrinfo) {
  const std::string source = std::string(ZYQ_SF_DIR) + "/nc.shp";
  if (!std::ifstream(source).good()) GTEST_SKIP() << "no " << source << " (tools/install-deps.sh test fetches it)";
  FILE* fp = GDBOpen(source.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* gdb = GDBGetLayer(fp, GDBSegNext(fp, GDB_SEG_VECTOR, 0));
  ASSERT_NE(gdb, nullptr);
  const int field = GDBGetFieldIndex(gdb, "SID74");
  ASSERT_GE(field, 0);
  std::set<std::string> values;
  for (int id = GDBGetFirst(gdb); id != -1; id = GDBGetNext(gdb, id)) values.insert(GDBGetValueString(gdb, id, field));
  const std::string missing = *values.begin();
  RSTIndirect* user = MakeTable("SIDS", 0, std::vector<std::string>(std::next(values.begin()), values.end()));
  RSTIndirect* fallback = new RSTIndirect(1, "Default", 8);
  fallback->CreateDefaultREPStyle("Default-Polygon", fallback->CreateGroup("Defaults", -1, 0), 2, 0);
  auto owned = RowsOf(user, {});
  auto defaults = RowsOf(fallback, {});
  ASSERT_EQ(defaults.size(), 1u);
  ASSERT_EQ(defaults[0]->repCode, 2);
  std::vector<CREStyleRow*> rows;
  for (auto& r : owned) rows.push_back(r.get());
  rows.push_back(defaults[0].get());
  CRECountRows(rows.data(), static_cast<int>(rows.size()), user, gdb, "SID74");

  CRERSTTableViewManager& manager = *new CRERSTTableViewManager(window, "CRETableViewMgr", table);
  auto* layer = new projectfixture::PlainLayer("nc");
  manager.SetCountInfo(layer, gdb);
  CRERSTTableView* view = manager.GetCurrentView();
  // The table keeps every cell, so that all rows can be read back.
  table->SetContainerMode(1);
  table->SetSize(4, static_cast<int>(rows.size()));
  view->SetEntries(rows.data(), static_cast<int>(rows.size()));
  view->ActivateView();
  view->FillTable(0, static_cast<int>(rows.size()) - 1, 0, 3);
  std::map<double, int> shown;
  int total = 0, byDefault = -1;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const char* key = static_cast<const char*>(table->GetCellValue(1, r, wuxText));
    const char* count = static_cast<const char*>(table->GetCellValue(3, r, wuxText));
    ASSERT_TRUE(key && count) << "row " << r;
    if (rows[r]->rst == fallback)
      byDefault = std::atoi(count);
    else
      shown[std::atof(key)] = std::atoi(count);
    total += std::atoi(count);
  }
  EXPECT_EQ(rows[0]->rst, fallback) << "the default row comes first";
  EXPECT_EQ(total, GDBGetNumShapes(gdb));
  GDBClose(fp);

  const std::string listed =
      CommandOutput("ogrinfo -q -ro -dialect SQLite -sql 'SELECT SID74 AS v, COUNT(*) AS n FROM nc GROUP BY SID74' " +
                    ShellWord(source));
  std::map<double, int> theirs;
  std::istringstream lines(listed);
  double value = 0;
  for (std::string line; std::getline(lines, line);) {
    int n = 0;
    if (std::sscanf(line.c_str(), " v (Real) = %lf", &value) == 1) continue;
    if (std::sscanf(line.c_str(), " n (Integer) = %d", &n) == 1) theirs[value] = n;
  }
  ASSERT_FALSE(theirs.empty()) << listed.substr(0, 400);
  ASSERT_EQ(theirs.count(std::atof(missing.c_str())), 1u) << missing;
  EXPECT_EQ(byDefault, theirs[std::atof(missing.c_str())]);
  theirs.erase(std::atof(missing.c_str()));
  EXPECT_EQ(shown, theirs);
  manager.SetCountInfo(nullptr, nullptr);
  layer->DestroyNow();
  user->DestroyNow();
  fallback->DestroyNow();
}

}  // namespace cretableviews_test
