/*
 * Checks which entries a chart's legend lists and where its box, title, colour boxes and labels
 * are drawn. Each test builds a filled chart on a recording surface, lets the chart work out its
 * layout and clears the record, so that what is read back comes from the legend alone. Positions
 * are checked against the width that drawing the legend returns.
 */
#include "base/render/renderers/chartlegend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart_testutil.h"

namespace chartlegend_test {

namespace {

using charttest::Drawn;
using charttest::Fill;
using charttest::Surface;
using charttest::TestChart;

template <class T>
using Owned = TYRNOwned<T>;

struct Legend {
  Surface surface{400, 300};
  Owned<TYRNConfigChart> config{new TYRNConfigChart()};
  // Declared last because it is built from the surface and the configuration, which therefore also
  // outlive it.
  Owned<TestChart> chart;
  Legend(int baseType, const std::vector<std::vector<double>>& values)
      : chart(new TestChart(surface.vds, config.get(), baseType)) {
    Fill(chart.get(), values);
    // The legend is drawn here without a full chart drawing, so the layout has to be computed by
    // hand first. Clearing the record afterwards drops anything logged up to then.
    chart->ComputeChartSpecification();
    charttest::Record().clear();
  }
  double Draw() { return chart->GetLegend()->Draw(surface.vds); }
};

struct Entry {
  std::string text;
  int r, g, b;
};

// The entries as drawn: each fill's colour with the label that follows it.
std::vector<Entry> Entries(const Surface& surface) {
  const std::vector<Drawn> fills = surface.Of("FilledPolygon");
  std::vector<Drawn> texts = surface.Of("DrawText");
  std::vector<Entry> out;
  // The first text is the title, so fill i belongs to text i + 1. A fill without a text gets an
  // empty label instead of a read past the end.
  for (size_t i = 0; i < fills.size(); ++i)
    out.push_back({i + 1 < texts.size() ? texts[i + 1].text : "", fills[i].red, fills[i].green, fills[i].blue});
  return out;
}

TEST(ChartLegendTest, ListsSeriesOrThePointsOfTheLongestSeries) {
  Legend bySeries(0, {{1, 2}, {3, 4, 5}});
  bySeries.Draw();
  const std::vector<Entry> series = Entries(bySeries.surface);
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0].text, "S0");
  EXPECT_EQ((std::vector<int>{series[0].r, series[0].g, series[0].b}), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(series[1].text, "S1");
  EXPECT_EQ((std::vector<int>{series[1].r, series[1].g, series[1].b}), (std::vector<int>{0, 0, 255}));

  Legend byData(1, {{1}, {3, 4, 5}});
  byData.Draw();
  const std::vector<Entry> points = Entries(byData.surface);
  ASSERT_EQ(points.size(), 3u);
  const int colours[3][3] = {{0, 255, 0}, {0, 0, 255}, {255, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(points[i].text, "P" + std::to_string(i));
    EXPECT_EQ((std::vector<int>{points[i].r, points[i].g, points[i].b}),
              (std::vector<int>{colours[i][0], colours[i][1], colours[i][2]}));
  }

  // The kind stays the one chosen when the chart was made.
  bySeries.chart->SetChartBaseType(1);
  charttest::Record().clear();
  bySeries.Draw();
  EXPECT_EQ(Entries(bySeries.surface).size(), 2u);
}

TEST(ChartLegendTest, BoxIsCentredAtTheRightEdge) {
  Legend l(0, {{1}, {2}, {3}});
  // Labels of size 12 make rows 14 high; each label is 0.6 * 12 wide.
  const double width = l.Draw();
  // The 30 is the space around the label: 5 before the colour box, 15 for the box, 5 between box
  // and label, and 5 after the label.
  EXPECT_DOUBLE_EQ(width, 7.2 + 30);
  // The chart area is the 400 x 300 surface less 5 and 20. Three rows of 14 and five gaps of 7
  // make a height of 77, so y is 140 - 38.5 = 101.5 and x is 390 - 37.2 = 352.8.
  const double W = 395, H = 280, height = 14 * 3 + 5 * 7;
  const double x = W - 5 - width, y = H / 2 - height / 2;

  // The frame is traced from the lower left corner: bottom, right, top, left.
  const std::vector<Drawn> lines = l.surface.Of("Line");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_DOUBLE_EQ(lines[0].at[0].x, x);
  EXPECT_DOUBLE_EQ(lines[0].at[0].y, y);
  EXPECT_DOUBLE_EQ(lines[0].at[1].x, W - 5);
  EXPECT_DOUBLE_EQ(lines[1].at[1].y, y + 77);
  EXPECT_DOUBLE_EQ(lines[2].at[1].x, x);
  EXPECT_DOUBLE_EQ(lines[3].at[1].y, y);
  EXPECT_DOUBLE_EQ(lines[0].width, 1.0);

  const std::vector<Drawn> texts = l.surface.Of("DrawText");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].text, "Legend Title");
  EXPECT_DOUBLE_EQ(texts[0].at[0].x, x + width / 2);
  EXPECT_DOUBLE_EQ(texts[0].at[0].y, y + height + 3);
  EXPECT_EQ(texts[0].anchor, 1);

  const std::vector<Drawn> boxes = l.surface.Of("FilledPolygon");
  ASSERT_EQ(boxes.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Rows run from the top down, 21 apart: their lower edges lie 56, 35 and 14 above the bottom
    // of the box.
    const double row = y + height - 1.5 * 14 * (i + 1);
    EXPECT_DOUBLE_EQ(boxes[i].at[0].x, x + 5);
    EXPECT_DOUBLE_EQ(boxes[i].at[0].y, row);
    EXPECT_DOUBLE_EQ(boxes[i].at[2].x, x + 20);
    EXPECT_DOUBLE_EQ(boxes[i].at[2].y, row + 12);
    EXPECT_DOUBLE_EQ(texts[i + 1].at[0].x, x + 25);
    EXPECT_DOUBLE_EQ(texts[i + 1].at[0].y, row);
  }
}

TEST(ChartLegendTest, EmptyChartGetsFrameAndTitleOnly) {
  for (int baseType : {0, 1}) {
    Legend l(baseType, {});
    // Without labels only the fixed spacing of 30 is left as the width.
    EXPECT_DOUBLE_EQ(l.Draw(), 30.0);
    EXPECT_EQ(l.surface.Of("Line").size(), 4u);
    EXPECT_TRUE(l.surface.Of("FilledPolygon").empty());
    ASSERT_EQ(l.surface.Of("DrawText").size(), 1u);
    EXPECT_EQ(l.surface.Of("DrawText")[0].text, "Legend Title");
  }
}

}  // namespace

}  // namespace chartlegend_test
