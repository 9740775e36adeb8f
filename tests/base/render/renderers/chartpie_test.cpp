#include "base/render/renderers/chartpie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/render/renderers/chartlegend.h"
#include "chart_testutil.h"

namespace chartpie_test {

namespace {

using charttest::Drawn;
using charttest::Fill;
using charttest::Surface;

// A pie chart on a 400 x 300 surface with only the pies themselves shown,
// so the record holds slices and what a test switches back on.
struct Pie {
  Surface surface{400, 300};
  TYRNOwned<TYRNConfigChartPie> config{new TYRNConfigChartPie()};
  TYRNOwned<TYRNChartPie> chart;
  Pie(int baseType, const std::vector<std::vector<double>>& values)
      : chart(new TYRNChartPie(surface.vds, config.get(), baseType)) {
    config->SetDisplayOutline(0);
    config->SetLegendDisplay(0);
    config->GetTitleConfig()->SetDisplay(0);
    config->GetLabelConfig()->SetDisplay(0);
    config->GetDataLabelConfig()->SetDisplay(0);
    config->SetDisplayDataLine(0);
    config->SetDisplayGridLine(0);
    config->SetDisplayPieOutline(0);
    Fill(chart.get(), values);
    charttest::Record().clear();
  }
  std::vector<Drawn> Slices() {
    chart->DrawChart();
    return surface.Of("FilledPolygon");
  }
};

const double kR = 240.0 * 2 / 9;

TEST(ChartPieTest, FourEqualValuesMakeQuarterSlicesClosingOnTheFirstEdge) {
  Pie pie(1, {{1, 1, 1, 1}});
  const std::vector<Drawn> slices = pie.Slices();
  ASSERT_EQ(slices.size(), 4u);
  for (const Drawn& s : slices) {
    ASSERT_EQ(s.at.size(), 94u);
    EXPECT_DOUBLE_EQ(s.at[0].x, 140.0);
    EXPECT_DOUBLE_EQ(s.at[0].y, 140.0);
    EXPECT_DOUBLE_EQ(s.at[93].x, 140.0);
  }
  EXPECT_DOUBLE_EQ(slices[0].at[1].x, 140.0 + kR);
  EXPECT_DOUBLE_EQ(slices[0].at[1].y, 140.0);
  EXPECT_NEAR(slices[1].at[1].x, 140.0, 1e-9);
  EXPECT_NEAR(slices[1].at[1].y, 140.0 + kR, 1e-9);
  // Exactly the first edge point, not a rounding error away from it.
  EXPECT_EQ(slices[3].at[92].x, 140.0 + kR);
  EXPECT_EQ(slices[3].at[92].y, 140.0);
}

TEST(ChartPieTest, SliverIsCoveredByTheNextSliceAndNegativesAreLeftOut) {
  Pie pie(1, {{50, 0.1, 49.9}});
  std::vector<Drawn> slices = pie.Slices();
  ASSERT_EQ(slices.size(), 2u);
  EXPECT_EQ(slices[0].at.size(), 180u + 4);
  EXPECT_EQ(slices[1].at.size(), 179u + 4);
  EXPECT_NEAR(slices[1].at[1].x, 140.0 - kR, 1e-9);
  EXPECT_NEAR(slices[1].at[1].y, 140.0, 1e-9);
  EXPECT_EQ(slices[1].at[181].x, 140.0 + kR);

  Pie negative(1, {{1, -5, 1}});
  slices = negative.Slices();
  ASSERT_EQ(slices.size(), 2u);
  EXPECT_EQ(slices[0].at.size(), 184u);
  EXPECT_EQ(slices[1].at.size(), 184u);
}

TEST(ChartPieTest, DataLabelsShowTheShareAndEndOnTheLeftHalf) {
  Pie pie(1, {{1, 1, 1, 1}});
  pie.config->GetDataLabelConfig()->SetDisplay(1);
  pie.config->SetDisplayDataLine(1);
  pie.chart->DrawChart();
  const std::vector<Drawn> texts = pie.surface.Of("DrawText");
  ASSERT_EQ(texts.size(), 4u);
  const int anchors[4] = {0, 2, 2, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(texts[i].text, " 25.00 % ");
    EXPECT_EQ(texts[i].anchor, anchors[i]) << i;
    const double b = (45.0 + 90.0 * i) * M_PI / 180.0;
    EXPECT_NEAR(texts[i].at[0].x, 140.0 + 1.5 * kR * std::cos(b), 1e-9);
    EXPECT_NEAR(texts[i].at[0].y, 140.0 + 1.5 * kR * std::sin(b), 1e-9);
  }
  const std::vector<Drawn> lines = pie.surface.Of("Line");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NEAR(lines[0].at[0].x, 140.0 + 0.5 * kR * std::cos(M_PI / 4), 1e-9);
  EXPECT_NEAR(lines[0].at[1].y, 140.0 + 1.5 * kR * std::sin(M_PI / 4), 1e-9);
}

TEST(ChartPieTest, GroupsFillAGridLeftToRightTopToBottom) {
  // Five series under a non-zero base type: five pies in 2 columns, 3 rows.
  Pie pie(1, {{1}, {1}, {1}, {1}, {1}});
  pie.config->SetDisplayGridLine(1);
  pie.config->GetLabelConfig()->SetDisplay(1);
  const std::vector<Drawn> slices = pie.Slices();
  ASSERT_EQ(slices.size(), 5u);
  const double cw = 120.0, ch = 80.0;
  for (int g = 0; g < 5; ++g) {
    const int column = g % 2 + 1, row = g / 2 + 1;
    EXPECT_DOUBLE_EQ(slices[g].at[0].x, 20 + (column - 0.5) * cw) << g;
    EXPECT_DOUBLE_EQ(slices[g].at[0].y, 20 + 240 - (row - 0.5) * ch) << g;
    // A single value closes on itself: 360 arc points.
    EXPECT_EQ(slices[g].at.size(), 364u);
  }
  const std::vector<Drawn> lines = pie.surface.Of("Line");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(lines[0].at[0].x, 140.0);
  EXPECT_DOUBLE_EQ(lines[1].at[0].y, 100.0);
  EXPECT_DOUBLE_EQ(lines[2].at[0].y, 180.0);
  const std::vector<Drawn> labels = pie.surface.Of("DrawText");
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(labels[0].text, "S0");
  EXPECT_DOUBLE_EQ(labels[4].at[0].y, 60.0 - ch / 2 + 2);
}

TEST(ChartPieTest, LegendNarrowsThePieArea) {
  Pie pie(0, {{1}, {1}});
  pie.config->SetLegendDisplay(1);
  // The legend's two colour boxes come first, then the two slices.
  std::vector<Drawn> slices = pie.Slices();
  ASSERT_EQ(slices.size(), 4u);
  slices.erase(slices.begin(), slices.begin() + 2);
  const double legend = pie.chart->GetLegend()->Draw(pie.surface.vds);
  EXPECT_DOUBLE_EQ(slices[0].at[0].x, 20 + (240 - legend) / 2);
  EXPECT_DOUBLE_EQ(slices[0].at[1].x - slices[0].at[0].x, kR);
}

TEST(ChartPieTest, NothingToShareDrawsNoPie) {
  // A series without points under base type 0 gives no groups: no pie and
  // no grid line either.
  Pie noGroups(0, {{}});
  noGroups.config->SetDisplayGridLine(1);
  noGroups.chart->DrawChart();
  EXPECT_TRUE(charttest::Record().empty());

  Pie nonPositive(1, {{0, -1, 0}});
  EXPECT_TRUE(nonPositive.Slices().empty());

  // An empty chart keeps only its background and frame.
  Pie empty(0, {});
  empty.config->SetDisplayOutline(1);
  empty.chart->DrawChart();
  EXPECT_EQ(empty.surface.Of("FilledPolygon").size(), 1u);
  EXPECT_EQ(empty.surface.Of("Line").size(), 2u);
}

TEST(ChartPieTest, UnusableValuesNeverReachTheDevice) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Pie pie(1, {{nan, 1e300, inf, 1e300}, {1e308, 1e308}});
  pie.config->GetDataLabelConfig()->SetDisplay(1);
  pie.config->SetDisplayDataLine(1);
  pie.chart->DrawChart();
  // The first pie halves between its two huge values; the second's sum
  // overflows and it draws no slice.
  EXPECT_EQ(pie.surface.Of("FilledPolygon").size(), 2u);
  for (const Drawn& d : charttest::Record())
    for (const GDBVertex& v : d.at) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << d.slot;
}

}  // namespace

}  // namespace chartpie_test
