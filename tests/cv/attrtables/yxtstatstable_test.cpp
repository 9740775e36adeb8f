/*
 * Compares the cells of a statistics table with figures worked out by hand and with those of
 * python's statistics module. A case adds shapes, builds the table with MakeStats and selects
 * shapes, which recomputes the figures; Column then reads them back as texts such as "Count=2".
 * Layer and attribute table come from the base fixture, while the statistics table is owned here
 * and is deleted before the base takes its part down. The chosen statistics live in the
 * preferences, so these are cleared before and after a case.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "attrtablefixture.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/layerselection.h"
#include "cv/attrtables/yxtstatstable.h"
#include "gearkit/wpref.h"
#include "wux/yxt/yxtevents.h"

namespace yxtstatstable_test {
namespace {

using attrtabletest::kArea;
using attrtabletest::kCount;
using attrtabletest::kName;

// The using declaration makes FetchData public, so Column can fill the cells itself before it
// reads them.
struct Stats : YXTStatsTable {
  using YXTStatsTable::YXTStatsTable;
  using YXTTable::FetchData;
};

class StatsTest : public attrtabletest::AttrTableTest<YXTGDBTableSS> {
 protected:
  void SetUp() override {
    AttrTableTest::SetUp();
    WPrefFree();
  }
  void TearDown() override {
    delete stats;
    stats = nullptr;
    AttrTableTest::TearDown();
    WPrefFree();
  }
  void MakeStats() {
    MakeTable();
    stats = new Stats(window_, "(GStats)", wuxXSize, 600, wuxYSize, 200);
    stats->ShowHeadings(0, 1);
    stats->BindLayer(layer);
  }
  // Setting the selection is not relied on to refresh the figures: Recompute follows it, and a
  // case must call MakeStats first.
  void Select(std::vector<int> ids) {
    GDBSetLayerSelection(gdb, ids.data(), static_cast<int>(ids.size()));
    stats->Recompute(layer);
  }
  // The column's cells, blanks off both ends, after their row headings.
  std::vector<std::string> Column(int column) {
    // The block is one column wide and as high as the table. The fetch comes before GetCellValue,
    // and a null or blank cell becomes an empty string.
    auto texts = [&](int c) {
      const XOMRect block(c, 0, 1, stats->GetRows());
      stats->FetchData(&block, nullptr);
      std::vector<std::string> out;
      for (int r = 0; r < stats->GetRows(); ++r) {
        const char* t = static_cast<const char*>(stats->GetCellValue(c, r, wuxText));
        std::string s = t ? t : "";
        const size_t a = s.find_first_not_of(' ');
        out.push_back(a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1));
      }
      return out;
    };
    // Column -1 holds the row headings. Fields are counted from 1 here, hence the 1 + kCount in
    // the cases.
    std::vector<std::string> out = texts(-1);
    const std::vector<std::string> values = texts(column);
    for (size_t r = 0; r < out.size(); ++r) out[r] += "=" + values[r];
    return out;
  }
  Stats* stats = nullptr;
};

// What python's own statistics module makes of the values: mean, median,
// sample standard deviation, mode.
std::vector<double> PythonStatistics(const std::vector<double>& values) {
  std::ostringstream list;
  for (double v : values) list << v << ",";
  const std::string command = "/usr/bin/python3 -c 'import statistics as s; v=[" + list.str() +
                              "]; print(s.mean(v), s.median(v), s.stdev(v), s.mode(v))'";
  std::vector<double> out;
  // If the pipe cannot be opened or python fails, fewer than four numbers come back, which the
  // caller's size check reports.
  if (FILE* p = popen(command.c_str(), "r")) {
    double x = 0;
    while (std::fscanf(p, "%lf", &x) == 1) out.push_back(x);
    pclose(p);
  }
  return out;
}

TEST_F(StatsTest, NumericColumnsAgreeWithPythonsStatistics) {
  const int a = AddShape("b", 1, 2.5), b = AddShape("a", 2, 10.25), c = AddShape("b", 2, 4.0);
  AddShape("z", 9, 99);
  MakeStats();
  Select({a, b});
  // For 1 and 2 the sample deviation is sqrt(0.5) = 0.707, shown as 0.71. Both values occur once,
  // and the mode shown is 1.
  EXPECT_EQ(Column(1 + kCount), (std::vector<std::string>{"Count=2", "Min=1", "Max=2", "Mean=1.50", "Median=1.50",
                                                          "Mode=1", "Std Dev=0.71", "Sum=3"}));
  Select({a, b, c});
  const std::vector<double> oracle = PythonStatistics({2.5, 10.25, 4.0});
  ASSERT_EQ(oracle.size(), 4u);
  const std::vector<std::string> area = Column(1 + kArea);
  ASSERT_EQ(area.size(), 8u);
  auto value = [&](int row) { return std::atof(area[row].substr(area[row].find('=') + 1).c_str()); };
  EXPECT_EQ(area[0], "Count=3");
  EXPECT_DOUBLE_EQ(value(1), 2.5);
  EXPECT_DOUBLE_EQ(value(2), 10.25);
  // 16.75 / 3 = 5.58333 is shown rounded, hence the tolerance. The three areas tie for the mode,
  // so row 5 is not compared.
  EXPECT_NEAR(value(3), oracle[0], 5e-5);
  EXPECT_NEAR(value(4), oracle[1], 5e-5);
  EXPECT_NEAR(value(6), oracle[2], 5e-5);
  EXPECT_DOUBLE_EQ(value(7), 16.75);
  // The text column: its count and its most frequent text, nothing else.
  EXPECT_EQ(Column(1 + kName),
            (std::vector<std::string>{"Count=3", "Min=", "Max=", "Mean=", "Median=", "Mode=b", "Std Dev=", "Sum="}));
}

TEST_F(StatsTest, ASelectionOfNoDataValuesCountsNoneAndShowsNoData) {
  const int a = AddShape("x", -99, 1), b = AddShape("y", -99, 2);
  GDBSetFieldNoDataValue(gdb, kCount, "-99");
  MakeStats();
  Select({a, b});
  EXPECT_EQ(Column(1 + kCount),
            (std::vector<std::string>{"Count=0", "Min=NoData", "Max=NoData", "Mean=NoData", "Median=NoData",
                                      "Mode=NoData", "Std Dev=NoData", "Sum=NoData"}));
}

TEST_F(StatsTest, ChoosingStatisticsSizesTheTableAndIsKeptInThePreferences) {
  WPrefSet("Spreadsheet_MeanStats", "off");
  WPrefSet("Spreadsheet_ModeStats", "on");
  const int a = AddShape("x", 1, 1);
  MakeStats();
  // Eight statistics less the mean leave seven rows. The count was never set, yet its preference
  // reads "ON" once the table is made.
  EXPECT_EQ(stats->GetRowCount(), 7);
  EXPECT_STREQ(WPrefFetch("Spreadsheet_CountStats"), "ON");
  // The last name is in another letter case and still switches the total off.
  const char* entries[] = {"SSPCount", "SSPMin", "SSPMax", "SSPMedian", "SSPMode", "SSPStdDev", "sspTOTAL"};
  for (const char* e : entries) stats->ToggleStatistic(e);
  EXPECT_EQ(stats->GetRowCount(), 0);
  EXPECT_EQ(stats->GetRows(), 0);
  EXPECT_FALSE(stats->IsVisible());
  EXPECT_STREQ(WPrefFetch("Spreadsheet_TotalStats"), "OFF");
  stats->ToggleStatistic("SSPMedian");
  EXPECT_EQ(stats->GetRows(), 1);
  EXPECT_EQ(stats->GetColumns(), 4);
  Select({a});
  EXPECT_EQ(Column(1 + kCount), (std::vector<std::string>{"Median=1.00"}));
  stats->ToggleStatistic("NoSuchEntry");
  EXPECT_EQ(stats->GetRowCount(), 1);
}

TEST_F(StatsTest, ADestroyedLayersFetchDoesNothing) {
  AddShape("x", 1, 1);
  MakeStats();
  // The attribute table lets go of the layer before it is destroyed, and the fixture's pointer is
  // cleared because it would dangle.
  table->SetLayer(nullptr, 1);
  layer->DestroyNow();
  layer = nullptr;
  EXPECT_EQ(stats->GetBoundLayer(), nullptr);
  const int rows = stats->GetRows();
  const XOMRect cells(0, 0, 2, 2);
  stats->FetchData(&cells, nullptr);
  EXPECT_EQ(stats->GetRows(), rows);
  EXPECT_EQ(stats->GetCellValue(1, 0, wuxText), nullptr);
}

}  // namespace
}  // namespace yxtstatstable_test
