/*
 * Checks how a chart data converter turns changes of mappings, values and labels in a client's
 * table into calls on a chart. A Table maps its rows first and clears the log, so the log
 * afterwards holds just what the series mapped later and the test's own steps caused. The chart
 * logs the calls that change its content before passing them to the base class, which lets a test
 * compare both the order of the calls and what the chart ends up with. The converter under test
 * computes values and labels from source indices, so a number such as 21 shows at once that it
 * came from series 2, row 1.
 */
#include "base/render/renderers/chartconverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart_testutil.h"

namespace chartconverter_test {

namespace {

// A chart that notes every change a converter makes and every redraw.
class LoggedChart : public charttest::TestChart {
 public:
  LoggedChart() : TestChart(nullptr, nullptr, 0) {}
  std::vector<std::string> log;

  // Not passed on to the base class: the chart is built on null arguments, and the tests need to
  // know only that a redraw was asked for and when.
  void DrawChart() override { log.push_back("Draw"); }
  void RemoveAllSeries() override {
    log.push_back("RemoveAll");
    TestChart::RemoveAllSeries();
  }
  void RemoveSeries(int index) override {
    log.push_back("RemoveSeries " + std::to_string(index));
    TestChart::RemoveSeries(index);
  }
  void RemoveData(int s, int d) override {
    log.push_back("RemoveData " + std::to_string(s) + " " + std::to_string(d));
    TestChart::RemoveData(s, d);
  }
  // The log takes the index asked for, not the one the base returns. The same call adds a series
  // and gives an existing one a new label, so both appear as "SetSeries".
  int SetSeries(int index, const char* label) override {
    log.push_back("SetSeries " + std::to_string(index) + " " + label);
    return TestChart::SetSeries(index, label);
  }
  int SetData(int s, int d, double x, double y, const char* label) override {
    log.push_back("SetData " + std::to_string(s) + " " + std::to_string(d));
    return TestChart::SetData(s, d, x, y, label);
  }

  // Each series as "label: y/point label ...".
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (int i = 0; i < GetNumOfSeries(); ++i) {
      TYRNChartSeries* s = GetSeries(i);
      std::string text = std::string(s->GetLabel()) + ":";
      // The cast drops fractions, which loses nothing here because the table's values are whole:
      // series 2, row 1 gives "21/R1".
      for (int j = 0; j < s->GetDataCount(); ++j)
        text += " " + std::to_string(static_cast<int>(s->GetYDataValue(j))) + "/" + s->GetDataLabel(j);
      out.push_back(text);
    }
    return out;
  }
  int Draws() const {
    int n = 0;
    for (const std::string& e : log) n += e == "Draw";
    return n;
  }
};

// The client's table: value 10 * series + row, labels "S<series>" and
// "R<row>"; the x value of a row is row + 0.5 and is asked for with series
// -1. Labels come from one reused buffer, as a client's often do.
class TableConverter : public TYRNChartDataConverter {
 public:
  explicit TableConverter(TYRNChart* chart) : TYRNChartDataConverter(chart) {}
  // Keeps the last series other than -1 that an x value was asked with, so it is still -1 at the
  // end only if no such call came.
  int xAskedWithSeries = -1;
  // Added to each y value, so a test can change the source without telling the converter.
  double bump = 0.0;
  // One buffer for row labels and one for series labels. The next call of the same kind overwrites
  // the text, so a pointer kept from an earlier call would no longer give the old label.
  std::string labels[2] = {"", ""};

  double GetSourceDataX(int series, int data) override {
    if (series != -1) xAskedWithSeries = series;
    return data + 0.5;
  }
  double GetSourceDataY(int series, int data) override { return 10.0 * series + data + bump; }
  const char* GetSourceDataLabel(int series, int data) override {
    // Series 9 answers "N" instead of "R", which shows which series a row label was asked with.
    labels[0] = (series == 9 ? "N" : "R") + std::to_string(data);
    return labels[0].c_str();
  }
  const char* GetSourceSeriesLabel(int series) override {
    labels[1] = "S" + std::to_string(series);
    return labels[1].c_str();
  }
  void InitMapping() override {}

  // Lists the source held at each destination from 0 up: {3, 5} means that source 3 is at 0 and
  // source 5 at 1.
  std::vector<int> Sources(int flag) const {
    std::vector<int> out;
    for (int d = 0; d < GetValidDestination(flag); ++d) out.push_back(GetSource(flag, d));
    return out;
  }
};

struct Table {
  // Declared before the converter, which is given its pointer: the chart is made first and
  // destroyed last.
  TYRNOwned<LoggedChart> chart{new LoggedChart()};
  TYRNOwned<TableConverter> converter{new TableConverter(chart.get())};
  explicit Table(std::vector<int> rows = {0, 1}) {
    // A series of -1 marks a change of rows. Mapping the rows before any series means that each
    // series added later is filled with all of them at once.
    for (int r : rows) converter->MappingChange(-1, r, 0);
    chart->log.clear();
  }
  void AddSeries(std::vector<int> sources) {
    for (int s : sources) converter->MappingChange(s, -1, 0);
  }
};

TEST(ChartConverterTest, SeriesGoToTheEndAndTheChartIsRedrawnEachTime) {
  Table t;
  t.AddSeries({0, 1, 2});
  EXPECT_EQ(t.converter->Sources(CHART_MAP_SERIES), (std::vector<int>{0, 1, 2}));
  const std::vector<std::string> once = {"SetSeries 1 S1", "SetData 1 0", "SetData 1 1", "Draw"};
  // Each series adds four entries, one SetSeries, two SetData and one Draw, so the second series
  // takes entries 4 to 7 and three series make 12.
  EXPECT_EQ(std::vector<std::string>(t.chart->log.begin() + 4, t.chart->log.begin() + 8), once);
  EXPECT_EQ(t.chart->log.size(), 12u);
  EXPECT_EQ(t.chart->Draws(), 3);
  EXPECT_EQ(t.chart->Shown(), (std::vector<std::string>{"S0: 0/R0 1/R1", "S1: 10/R0 11/R1", "S2: 20/R0 21/R1"}));
  EXPECT_EQ(t.chart->GetSeries(2)->GetXDataValue(1), 1.5);
  EXPECT_EQ(t.converter->xAskedWithSeries, -1);

  // A row mapped later reaches every mapped series; unmapping it leaves
  // every series and renumbers the rows behind it.
  t.converter->MappingChange(-1, 7, 0);
  EXPECT_EQ(t.chart->Shown()[1], "S1: 10/R0 11/R1 17/R7");
  t.chart->log.clear();
  t.converter->MappingChange(-1, 0, 1);
  EXPECT_EQ(t.chart->log, (std::vector<std::string>{"RemoveData 0 0", "RemoveData 1 0", "RemoveData 2 0", "Draw"}));
  EXPECT_EQ(t.converter->Sources(CHART_MAP_DATA), (std::vector<int>{1, 7}));
  EXPECT_EQ(t.chart->Shown()[2], "S2: 21/R1 27/R7");
}

TEST(ChartConverterTest, ASmallerSourceReordersAndRefillsUnlessTheFlagIsCleared) {
  Table t;
  t.AddSeries({5, 3});
  EXPECT_EQ(t.converter->Sources(CHART_MAP_SERIES), (std::vector<int>{3, 5}));
  // Series 5 is first appended at 0. Source 3 is smaller and belongs in front of it, so the chart
  // is emptied and filled again in the new order, with a single redraw at the end.
  EXPECT_EQ(t.chart->log, (std::vector<std::string>{"SetSeries 0 S5", "SetData 0 0", "SetData 0 1", "Draw", "RemoveAll",
                                                    "SetSeries 0 S3", "SetData 0 0", "SetData 0 1", "SetSeries 1 S5",
                                                    "SetData 1 0", "SetData 1 1", "Draw"}));
  EXPECT_EQ(t.chart->Shown(), (std::vector<std::string>{"S3: 30/R0 31/R1", "S5: 50/R0 51/R1"}));

  Table appended;
  appended.converter->SetReorder(0);
  appended.AddSeries({5, 3});
  EXPECT_EQ(appended.converter->Sources(CHART_MAP_SERIES), (std::vector<int>{5, 3}));
  EXPECT_EQ(appended.chart->Shown(), (std::vector<std::string>{"S5: 50/R0 51/R1", "S3: 30/R0 31/R1"}));
  for (const std::string& e : appended.chart->log) EXPECT_NE(e, "RemoveAll");
}

TEST(ChartConverterTest, UnmappingTheFirstOfThreeRenumbers) {
  Table t;
  t.AddSeries({4, 6, 8});
  t.chart->log.clear();
  t.converter->MappingChange(4, -1, 1);
  EXPECT_EQ(t.chart->log, (std::vector<std::string>{"RemoveSeries 0", "Draw"}));
  EXPECT_EQ(t.converter->Sources(CHART_MAP_SERIES), (std::vector<int>{6, 8}));
  // Source 8 was at destination 2 and moves up by one when source 4 leaves. Destination 2 is then
  // past the end, and both lookups answer -1 for what is not mapped.
  EXPECT_EQ(t.converter->GetDestination(CHART_MAP_SERIES, 8), 1);
  EXPECT_EQ(t.chart->Shown(), (std::vector<std::string>{"S6: 60/R0 61/R1", "S8: 80/R0 81/R1"}));
  EXPECT_EQ(t.converter->GetSource(CHART_MAP_SERIES, 2), -1);
  EXPECT_EQ(t.converter->GetDestination(CHART_MAP_SERIES, 4), -1);
}

TEST(ChartConverterTest, ChangesThatNameNoSingleMappingOnlyRedraw) {
  struct Case {
    int series, data, remove;
  };
  // Both given; neither given (-1 would match any mapping); a mapped
  // series mapped again; an unmapped series or row removed.
  const Case cases[] = {{1, 0, 0},  {1, 0, 1},  {-1, -1, 0}, {-1, -1, 1}, {1, -1, 0},
                        {2, -1, 1}, {-1, 5, 1}, {-2, -1, 0}, {-1, -3, 0}};
  for (const Case& c : cases) {
    // A new table for each case, with rows 0 and 1 and series 1 mapped, so no case sees the effect
    // of another. The last two cases use negative indices other than -1, which must not become
    // mappings.
    Table t;
    t.AddSeries({1});
    t.chart->log.clear();
    t.converter->MappingChange(c.series, c.data, c.remove);
    EXPECT_EQ(t.chart->log, std::vector<std::string>{"Draw"}) << c.series << " " << c.data << " " << c.remove;
    EXPECT_EQ(t.converter->Sources(CHART_MAP_SERIES), std::vector<int>{1});
    EXPECT_EQ(t.converter->Sources(CHART_MAP_DATA), (std::vector<int>{0, 1}));
  }
}

TEST(ChartConverterTest, ValueAndLabelChangesReachOnlyMappedPoints) {
  Table t;
  t.AddSeries({9, 2});
  t.chart->log.clear();
  // Series 9 is mapped at 1 after the reorder; the chart keeps the values
  // it was given until a change is told.
  TYRNChartSeries* nine = t.chart->GetSeries(1);
  t.converter->bump = 100.0;
  EXPECT_EQ(nine->GetYDataValue(1), 91.0);
  t.converter->DataChange(9, 1);
  EXPECT_EQ(nine->GetYDataValue(1), 191.0);
  // Series 3 and row 4 are not mapped, so neither call may touch the chart.
  t.converter->DataChange(3, 1);
  t.converter->DataChange(9, 4);

  // A row label belongs to the row across all mapped series: asked with series 9, "N1" also
  // replaces "R1" on series 2. Row 0 keeps the label each series was filled with.
  t.converter->DataLabelChange(9, 1);
  EXPECT_STREQ(t.chart->GetSeries(0)->GetDataLabel(1), "N1");
  EXPECT_STREQ(nine->GetDataLabel(1), "N1");
  EXPECT_STREQ(nine->GetDataLabel(0), "N0");
  t.converter->DataLabelChange(2, 4);
  t.converter->SeriesLabelChange(7, 0);
  t.converter->SeriesLabelChange(2, 0);
  // Only the relabelling of mapped series 2 is logged: series 7 is unmapped, and value and row
  // label changes neither go through SetData nor redraw.
  EXPECT_EQ(t.chart->log, std::vector<std::string>{"SetSeries 0 S2"});
  EXPECT_EQ(t.chart->Shown(), (std::vector<std::string>{"S2: 20/R0 21/N1", "S9: 90/N0 191/N1"}));
}

TEST(ChartConverterTest, WithoutAChartOnlyTheMappingsChange) {
  TYRNOwned<TableConverter> converter(new TableConverter(nullptr));
  converter->MappingChange(-1, 0, 0);
  // Mapping 3 and then 1 takes the reordering path, which must also work with no chart to empty
  // and refill.
  converter->MappingChange(3, -1, 0);
  converter->MappingChange(1, -1, 0);
  converter->DataChange(1, 0);
  converter->DataLabelChange(1, 0);
  EXPECT_EQ(converter->Sources(CHART_MAP_SERIES), (std::vector<int>{1, 3}));
  EXPECT_EQ(converter->FillChart(), 0);
}

}  // namespace

}  // namespace chartconverter_test
