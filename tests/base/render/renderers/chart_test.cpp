/*
 * Checks that a chart keeps its series, their points and the listed configurations in step while
 * they are added, changed, removed, serialized and read back. Most tests build a Charted, fill it
 * through SetSeries and SetData, and then compare the chart's answers with the objects held by its
 * configuration. The base type decides how the same values are grouped: by point number for 0, by
 * series for 1. Calls naming a series or point that does not exist are made on purpose, to show
 * that they change nothing.
 */
#include "base/render/renderers/chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/render/renderers/chartlegend.h"
#include "base/xom/parsetree.h"
#include "chart_testutil.h"

namespace chart_test {

namespace {

using charttest::Fill;
using charttest::Rgb;
using charttest::RgbOf;
using charttest::TestChart;

template <class T>
using Owned = TYRNOwned<T>;

// A chart on its own configuration, which outlives it.
struct Charted {
  // Declared before the chart because members are destroyed in reverse order: the chart goes
  // first, while the configuration it points to still exists.
  Owned<TYRNConfigChart> config;
  Owned<TestChart> chart;
  explicit Charted(int baseType = 0, VDS_t* vds = nullptr)
      : config(new TYRNConfigChart()), chart(new TestChart(vds, config.get(), baseType)) {}
};

TEST(ChartTest, SetSeriesMakesAndRecoloursBySlot) {
  Charted c;
  EXPECT_EQ(c.chart->SetSeries(0, "A"), 1);
  ASSERT_EQ(c.chart->GetNumOfSeries(), 1);
  TYRNChartSeries* s = c.chart->GetSeries(0);
  EXPECT_STREQ(s->GetLabel(), "A");
  EXPECT_EQ(RgbOf(s->GetColor()), (Rgb{0, 255, 0}));
  EXPECT_EQ(c.config->GetConfigSeriesCount(), 1);
  EXPECT_EQ(c.config->GetConfigSeries(0), s->GetConfig());

  // Kept only to compare addresses: setting the slot again gives the series a new colour object,
  // with the same RGB value as before.
  const XOMColorEx* first = s->GetColor();
  c.chart->SetSeries(0, "B");
  EXPECT_EQ(c.chart->GetNumOfSeries(), 1);
  EXPECT_EQ(c.chart->GetSeries(0), s);
  EXPECT_STREQ(s->GetLabel(), "B");
  EXPECT_NE(s->GetColor(), first);
  EXPECT_EQ(RgbOf(s->GetColor()), (Rgb{0, 255, 0}));

  // There is no slot 12 yet, so the series is appended and is found at index 1, not at 12.
  c.chart->SetSeries(12, "C");
  EXPECT_EQ(RgbOf(c.chart->GetSeries(1)->GetColor()), (Rgb{255, 0, 0}));
  // The series takes the configuration listed at its slot when there is one.
  Charted reuse;
  auto* listed = new TYRNConfigChartSeries();
  // This entry only fills slot 0, so that listed stands at slot 1. The chart has no series yet, so
  // the new one gets index 0 while its configuration comes from slot 1, and the count stays at 2
  // because none had to be added.
  reuse.config->AddSeriesConfig(new TYRNConfigChartSeries());
  reuse.config->AddSeriesConfig(listed);
  reuse.chart->SetSeries(1, "L");
  EXPECT_EQ(reuse.chart->GetSeries(0)->GetConfig(), listed);
  EXPECT_EQ(reuse.config->GetConfigSeriesCount(), 2);
}

TEST(ChartTest, SetDataAppendsAndPicksTheDataConfiguration) {
  Charted c;
  Fill(c.chart.get(), {{1.0, 2.0}});
  // Two points exist, so number 5 is appended as the third and is found at index 2. Its
  // configuration is likewise added as the third of the list, at index 2.
  EXPECT_EQ(c.chart->SetData(0, 5, 1.0, 2.0, "p"), 1);
  TYRNChartSeries* s = c.chart->GetSeries(0);
  ASSERT_EQ(s->GetDataCount(), 3);
  TYRNChartData* p = s->GetData(2);
  EXPECT_EQ(p->GetXData(), 1.0);
  EXPECT_EQ(p->GetYData(), 2.0);
  EXPECT_STREQ(p->GetLabel(), "p");
  EXPECT_EQ(RgbOf(p->GetColor()), (Rgb{255, 127, 0}));
  EXPECT_EQ(c.config->GetConfigDataCount(), 3);
  EXPECT_EQ(c.config->GetConfigData(2), p->GetConfig());

  // With six data configurations listed, number 5 is taken as it is.
  Charted six;
  for (int i = 0; i < 6; ++i) six.config->AddDataConfig(new TYRNConfigChartData("listed", nullptr));
  six.chart->SetSeries(0, "A");
  six.chart->SetData(0, 5, 0.0, 1.0, "p");
  EXPECT_EQ(six.chart->GetSeries(0)->GetData(0)->GetConfig(), six.config->GetConfigData(5));
  // The label passed in, "p", gives way to the one of the listed configuration.
  EXPECT_STREQ(six.chart->GetSeries(0)->GetDataLabel(0), "listed");

  // An existing point is changed in place.
  c.chart->SetData(0, 1, 7.0, 8.0, "q");
  EXPECT_EQ(s->GetDataCount(), 3);
  EXPECT_EQ(s->GetYDataValue(1), 8.0);
  EXPECT_STREQ(s->GetDataLabel(1), "q");

  // Series 3 does not exist: the call returns 0 and leaves neither a series nor a data
  // configuration behind.
  EXPECT_EQ(c.chart->SetData(3, 0, 1.0, 1.0, "none"), 0);
  EXPECT_EQ(c.chart->GetNumOfSeries(), 1);
  EXPECT_EQ(c.config->GetConfigDataCount(), 3);
}

TEST(ChartTest, ChartWithoutConfigurationKeepsItsOwn) {
  Owned<TestChart> chart(new TestChart(nullptr, nullptr, 0));
  chart->SetSeries(0, "A");
  chart->SetData(0, 3, 1.0, 4.0, "p");
  // There is no series 1, so this point is dropped.
  chart->SetData(1, 0, 1.0, 4.0, "none");
  EXPECT_STREQ(chart->GetSeries(0)->GetDataLabel(0), "p");
  EXPECT_EQ(RgbOf(chart->GetSeries(0)->GetDataColor(0)), (Rgb{255, 255, 0}));
  chart->AddSeries(new TYRNChartSeries());
  // The added series moves down from index 1 to 0 and shows the label a series has when none was
  // given.
  chart->RemoveSeries(0);
  EXPECT_STREQ(chart->GetSeries(0)->GetLabel(), "Serie Label");
  Owned<TYRNChartData> bare(new TYRNChartData(0, 0, nullptr));
  EXPECT_STREQ(bare->GetLabel(), "Data");
}

TEST(ChartTest, GroupsFollowTheBaseType) {
  Charted c(0);
  Fill(c.chart.get(), {{1, 2, 3}, {4}});
  // Both start at -1, a value no count can have, so a call that set nothing would show.
  int groups = -1, members = -1;
  c.chart->GetIteratorMax(&groups, &members);
  EXPECT_EQ(groups, 3);
  EXPECT_EQ(members, 2);
  // With base type 0 the first argument is the point number and the second the series. Series 1
  // has no third point, so (2, 1) reads as 0.0, while (0, 1) is its only point, 4. The sum of
  // group 0 is 1 + 4 = 5.
  EXPECT_EQ(c.chart->GetDataValue(2, 1), 0.0);
  EXPECT_EQ(c.chart->GetDataValue(0, 1), 4.0);
  EXPECT_EQ(c.chart->GetTotalDataSum(0), 5.0);
  EXPECT_STREQ(c.chart->GetDataLabel(1), "P1");
  EXPECT_EQ(c.chart->GetDataColor(0, 1), c.chart->GetSeries(1)->GetColor());
  EXPECT_EQ(c.chart->GetSeriesSize(), 3);
  EXPECT_EQ(c.chart->GetMaxSizeSeries(), c.chart->GetSeries(0));

  // The same values are now grouped by series: two groups, the longest with three members. The
  // sums are 1 + 2 + 3 = 6 and 4; group 2 does not exist and gives 0.0, and a null label.
  c.chart->SetChartBaseType(1);
  c.chart->GetIteratorMax(&groups, &members);
  EXPECT_EQ(groups, 2);
  EXPECT_EQ(members, 3);
  EXPECT_EQ(c.chart->GetTotalDataSum(0), 6.0);
  EXPECT_EQ(c.chart->GetTotalDataSum(1), 4.0);
  EXPECT_EQ(c.chart->GetTotalDataSum(2), 0.0);
  EXPECT_EQ(c.chart->GetDataValue(0, 2), 3.0);
  EXPECT_STREQ(c.chart->GetDataLabel(1), "S1");
  EXPECT_EQ(c.chart->GetDataLabel(2), nullptr);
  EXPECT_EQ(c.chart->GetDataColor(1, 0), c.chart->GetSeries(1)->GetDataColor(0));
  EXPECT_EQ(c.chart->GetDataColor(1, 1), nullptr);
}

TEST(ChartTest, MinMaxWidensTheCallersRange) {
  struct Case {
    std::vector<std::vector<double>> values;
    double min, max;
  };
  const Case cases[] = {
      {{{3, -2, 7}}, -2, 7},
      {{{3, 7}}, 0, 7},
      {{{3}, {-9, 1}}, -9, 3},
      {{}, 0, 0},
  };
  // The range starts as 0 to 0 and is only widened, so 0 stays inside it: {3, 7} gives 0 to 7, not
  // 3 to 7, and an empty chart leaves it alone. In the third case the ends come from different
  // series, 3 from the first and -9 from the second.
  for (const Case& k : cases) {
    Charted c;
    Fill(c.chart.get(), k.values);
    double min = 0, max = 0;
    c.chart->GetMinMaxDataValue(&min, &max);
    EXPECT_EQ(min, k.min);
    EXPECT_EQ(max, k.max);
  }
}

TEST(ChartTest, RemovingSeriesAndPoints) {
  Charted c;
  Fill(c.chart.get(), {{1, 2}, {3}});
  TYRNChartSeries* second = c.chart->GetSeries(1);
  c.chart->RemoveSeries(5);
  c.chart->RemoveSeries(-1);
  EXPECT_EQ(c.chart->GetNumOfSeries(), 2);
  c.chart->RemoveSeries(0);
  EXPECT_EQ(c.chart->GetNumOfSeries(), 1);
  EXPECT_EQ(c.chart->GetSeries(0), second);
  // The series configuration stays with the chart configuration.
  EXPECT_EQ(c.config->GetConfigSeriesCount(), 2);

  // The remaining series has moved to index 0 and holds one point, so index 4 matches nothing and
  // index 0 empties it.
  c.chart->RemoveData(0, 4);
  c.chart->RemoveData(0, 0);
  EXPECT_EQ(second->GetDataCount(), 0);
  // Series 0 has no points left, so this change finds nothing to act on.
  c.chart->ChangeDataYValue(0, 0, 9.0);
  c.chart->RemoveAllData();
  EXPECT_EQ(c.chart->IsEmpty(), 1);
  EXPECT_EQ(c.chart->GetMaxSizeSeries(), nullptr);
}

TEST(ChartTest, ChangingPointValues) {
  Charted c;
  Fill(c.chart.get(), {{1, 2}});
  c.chart->ChangeDataXValue(0, 1, 10.0);
  c.chart->ChangeDataYValue(0, 1, 20.0);
  c.chart->ChangeDataLabel(0, 1, "new");
  // Point 2 and, in the next call, series 4 do not exist. The reads below show that no point was
  // made: a missing one gives 0.0 and a null label.
  c.chart->ChangeDataLabel(0, 2, "none");
  c.chart->ChangeDataLabel(4, 0, "none");
  TYRNChartSeries* s = c.chart->GetSeries(0);
  EXPECT_EQ(s->GetXDataValue(1), 10.0);
  EXPECT_EQ(s->GetYDataValue(1), 20.0);
  EXPECT_STREQ(s->GetDataLabel(1), "new");
  EXPECT_EQ(s->GetYDataValue(2), 0.0);
  EXPECT_EQ(s->GetDataLabel(2), nullptr);
}

TEST(ChartTest, SurfaceSizeLeavesRoomForTheFrame) {
  charttest::Surface surface(400, 300);
  Charted c(0, surface.vds);
  // The size stays 0 until ComputeChartSpecification takes it from the surface. Of 400 x 300 it
  // leaves 395 x 280, which is 5 less in width and 20 less in height.
  EXPECT_EQ(c.chart->GetMaxWidth(), 0.0);
  c.chart->ComputeChartSpecification();
  EXPECT_EQ(c.chart->GetMaxWidth(), 395.0);
  EXPECT_EQ(c.chart->GetMaxHeight(), 280.0);
}

TEST(ChartTest, SerializeWritesLegendThenConfiguration) {
  Charted c;
  // One value is changed in the legend and one in the chart configuration, so that reading back
  // into a fresh chart proves both parts were carried over.
  c.chart->GetLegend()->GetConfig()->GetTitleConfig()->SetText("Key");
  c.config->SetOutlineWidth(3.0);
  PTNSubTree tree("InstanceInfo");
  ASSERT_EQ(c.chart->Serialize(&tree), 1);
  ASSERT_EQ(tree.GetChildren().GetCount(), 2);
  EXPECT_STREQ(static_cast<XOMParseTreeNode*>(tree.GetChildren()[0])->GetName(), "Legend");
  EXPECT_STREQ(static_cast<XOMParseTreeNode*>(tree.GetChildren()[1])->GetName(), "ChartConfig");

  Charted read;
  ASSERT_EQ(read.chart->Deserialize(&tree), 1);
  EXPECT_STREQ(read.chart->GetLegend()->GetConfig()->GetTitleConfig()->GetText(), "Key");
  EXPECT_EQ(read.config->GetOutlineWidth(), 3.0);

  // Without "Legend" the legend keeps its configuration.
  PTNSubTree onlyConfig("InstanceInfo");
  auto* part = new PTNSubTree("ChartConfig");
  onlyConfig.AddChild(part);
  // Set after the first read, so the legend now holds "Key" from the tree and 4.0 from here. Both
  // must survive a tree that has only an empty "ChartConfig".
  read.chart->GetLegend()->GetConfig()->SetOutlineWidth(4.0);
  read.chart->Deserialize(&onlyConfig);
  EXPECT_STREQ(read.chart->GetLegend()->GetConfig()->GetTitleConfig()->GetText(), "Key");
  EXPECT_EQ(read.chart->GetLegend()->GetConfig()->GetOutlineWidth(), 4.0);

  EXPECT_EQ(c.chart->Serialize(nullptr), 0);
  EXPECT_EQ(c.chart->Deserialize(nullptr), 0);
}

TEST(ChartTest, LabelWidthIsMeasuredInEachLabelsOwnSize) {
  charttest::Surface surface;
  Charted c;
  Fill(c.chart.get(), {{1, 2}});
  TYRNChartSeries* s = c.chart->GetSeries(0);
  // Only the second label is enlarged. The expected 12.0 is 0.6 * 20, so the widest label decides,
  // and it is measured at its own size and not at that of the first.
  s->GetData(1)->GetConfig()->GetLabelConfig()->SetFontSize(20.0);
  // The recording device's text box is 600 thousandths of the size wide.
  EXPECT_DOUBLE_EQ(s->GetMaxLabelLength(surface.vds), 12.0);
  Owned<TYRNChartSeries> empty(new TYRNChartSeries());
  EXPECT_EQ(empty->GetMaxLabelLength(surface.vds), 0.0);
}

}  // namespace

}  // namespace chart_test
