/*
 * Checks the layout and the series drawing of the bar, line, stacked and scatter charts through
 * the shapes they send to a recording surface. The XY fixture builds a chart with its legend,
 * title and outline switched off, and a test switches back on what it needs. Layout tests draw the
 * whole chart and look at the axes and the surface's origin. Series tests draw the whole chart
 * first, because that sets up the scales, then clear the record and draw the series alone. In the
 * worked numbers, k is the axis length divided by the range of its ticks.
 */
#include "base/render/renderers/chartxy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/chartaxis.h"
#include "base/render/renderers/chartlegend.h"
#include "base/xom/parsetree.h"
#include "chart_testutil.h"

namespace chartxy_test {

namespace {

using charttest::Drawn;
using charttest::Fill;
using charttest::Record;
using charttest::Rgb;
using charttest::Surface;

using Points = std::vector<std::pair<double, double>>;

// One series of (x, y) points.
void FillPoints(TYRNChart* chart, const Points& points) {
  chart->SetSeries(0, "S0");
  for (size_t j = 0; j < points.size(); ++j)
    chart->SetData(0, static_cast<int>(j), points[j].first, points[j].second, "P");
}

// A chart of a kind on a surface, with only the plot shown unless a test
// switches a part back on.
template <class Chart, class Config>
struct XY {
  // The order of the members matters: the chart is built from the surface and the configuration,
  // so both must exist before it and go after it.
  Surface surface;
  TYRNOwned<Config> config{new Config()};
  TYRNOwned<Chart> chart;
  XY(int width, int height, int baseType)
      : surface(width, height), chart(new Chart(surface.vds, config.get(), baseType)) {
    config->SetLegendDisplay(0);
    config->GetTitleConfig()->SetDisplay(0);
    config->SetDisplayOutline(0);
  }
  // What the series alone draw, on the layout of a whole drawing.
  std::vector<Drawn> Series() {
    // The full drawing fixes the ticks, scales and origin that the series need. Its own output is
    // then dropped, so the result holds no axes, labels or frame.
    chart->DrawChart();
    Record().clear();
    chart->DrawSeries();
    return Record();
  }
};

using Bar = XY<TYRNChartBar, TYRNConfigChartBar>;
using Line = XY<TYRNChartLine, TYRNConfigChartLine>;
using Stacked = XY<TYRNChartStacked, TYRNConfigChartStacked>;
using Scatter = XY<TYRNChartScatter, TYRNConfigChartScatter>;

// Fixes the first tick set of an axis, so the scale no longer follows the data: 0 to 10 on an axis
// 300 long gives 30 units for each step of 1.
void SetTicksByHand(TYRNConfigChartXYAxis* axis, int minimum, int maximum) {
  TYRNConfigChartXYAxisTick* tick = axis->GetTickConfig(0);
  tick->SetTickSetManually(1);
  tick->SetMinTick(minimum);
  tick->SetMaxTick(maximum);
  tick->SetTickSpace(1);
  tick->SetNumTicks(10);
}

// Corners are expected in the order top left, top right, bottom right, bottom left. "Top" is the
// end at the value, so for a negative bar it is the smaller y. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void ExpectRectangle(const Drawn& d, double left, double right, double bottom, double top) {
  ASSERT_EQ(d.slot, "FilledPolygon");
  ASSERT_EQ(d.at.size(), 4u);
  EXPECT_DOUBLE_EQ(d.at[0].x, left);
  EXPECT_DOUBLE_EQ(d.at[0].y, top);
  EXPECT_DOUBLE_EQ(d.at[1].x, right);
  EXPECT_DOUBLE_EQ(d.at[1].y, top);
  EXPECT_DOUBLE_EQ(d.at[2].x, right);
  EXPECT_DOUBLE_EQ(d.at[2].y, bottom);
  EXPECT_DOUBLE_EQ(d.at[3].x, left);
  EXPECT_DOUBLE_EQ(d.at[3].y, bottom);
}

// Compares exactly, without a tolerance, so it suits only coordinates that come out the same to
// the last bit.
bool IsLine(const Drawn& d, double x0, double y0, double x1, double y1) {
  return d.slot == "Line" && d.at.size() == 2 && d.at[0].x == x0 && d.at[0].y == y0 && d.at[1].x == x1 &&
         d.at[1].y == y1;
}

TEST(ChartXYTest, WithoutOutlineAndSeriesNothingIsDrawn) {
  Bar bar(400, 300, 0);
  bar.chart->DrawChart();
  EXPECT_TRUE(Record().empty());
  // With the outline: the background and the frame, nothing else.
  bar.config->SetDisplayOutline(1);
  bar.chart->DrawChart();
  EXPECT_EQ(bar.surface.Of("FilledPolygon").size(), 1u);
  EXPECT_EQ(bar.surface.Of("Line").size(), 2u);
  EXPECT_EQ(Record().size(), 3u);
}

TEST(ChartXYTest, PlotAreaIsASquareBesideTheAxisLabel) {
  // Text is 0.6 of its size wide on the test device: the default label at
  // size 12 gives a left margin of 42.2.
  struct Case {
    int width, height;
    double labelSize;
    double length, left;
  } cases[] = {
      {400, 300, 12, 210.0, 42.2},    // a = 210, b = 347.8 raised to 348.8
      {400, 301, 12, 212.0, 42.2},    // a = 211 raised to 212
      {200, 300, 12, 148.8, 42.2},    // the horizontal label, b = 147.8 raised
      {400, 300, 1001, 76.4, 314.6},  // the label shrinks by 1 to 466 to fit 280
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Bar bar(c.width, c.height, 0);
    bar.config->GetYAxisConfig()->GetAxisLabelConfig()->SetFontSize(c.labelSize);
    bar.config->GetXAxisConfig()->GetAxisLabelConfig()->SetFontSize(c.labelSize);
    Fill(bar.chart.get(), {{1, 2}});
    bar.chart->DrawChart();
    EXPECT_DOUBLE_EQ(bar.chart->GetMaxHeight(), c.height - 20.0);
    EXPECT_DOUBLE_EQ(bar.chart->GetMaxWidth(), c.width - 5.0);
    // Both axes take the smaller of the two candidates. At 200 x 300 the height allows 210, but
    // the width leaves 200 - 5 - 5 - 42.2 = 147.8, raised to 148.8, so both axes are 148.8 long.
    EXPECT_NEAR(bar.chart->GetHorizontalAxis()->GetLength(), c.length, 1e-9);
    EXPECT_NEAR(bar.chart->GetVerticalAxis()->GetLength(), c.length, 1e-9);
    // The margin is the label's width plus 35: 7.2 + 35 = 42.2 at size 12, and 279.6 + 35 = 314.6
    // at size 466. The origin is its negative, which puts the plot's zero point that far in from
    // the left edge.
    EXPECT_NEAR(bar.surface.vds->originX, -c.left, 1e-9);
    EXPECT_DOUBLE_EQ(bar.surface.vds->originY, -60.0);
  }
}

TEST(ChartXYTest, NegativeValuesCentreTheirAxisAndRedrawTheAxesOverTheSeries) {
  struct Case {
    Points points;
    int quad;
    double originX, originY;
    double hStart, vStart;
    int axisDraws;
  } cases[] = {
      {{{0, 1}, {1, 2}}, 1, -42.2, -60.0, 0.0, 0.0, 1},
      {{{0, 1}, {1, -2}}, 3, -42.2, -165.0, 0.0, -105.0, 2},
      {{{-1, 1}, {1, 2}}, 2, -147.2, -60.0, -105.0, 0.0, 1},
      {{{-1, -1}}, 4, -147.2, -165.0, -105.0, -105.0, 2},
  };
  // A negative x centres the horizontal axis and a negative y the vertical one. Half of the length
  // 210 is 105, so the origin moves from -42.2 to -147.2 or from -60 to -165, and the axis starts
  // at -105 instead of 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quad);
    Bar bar(400, 300, 0);
    FillPoints(bar.chart.get(), c.points);
    bar.chart->DrawChart();
    EXPECT_EQ(bar.config->GetChartQuadType(), c.quad);
    EXPECT_EQ(bar.chart->GetHorizontalAxis()->GetAxisAnchor(), c.quad);
    EXPECT_EQ(bar.chart->GetVerticalAxis()->GetAxisAnchor(), c.quad);
    EXPECT_NEAR(bar.surface.vds->originX, c.originX, 1e-9);
    EXPECT_DOUBLE_EQ(bar.surface.vds->originY, c.originY);
    const std::vector<Drawn>& drawn = Record();
    int horizontal = 0, vertical = 0;
    size_t lastAxis = 0, lastBar = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      if (IsLine(drawn[i], c.hStart, 0.0, c.hStart + 210.0, 0.0)) ++horizontal;
      if (IsLine(drawn[i], 0.0, c.vStart, 0.0, c.vStart + 210.0)) {
        ++vertical;
        lastAxis = i;
      }
      if (drawn[i].slot == "FilledPolygon") lastBar = i;
    }
    EXPECT_EQ(horizontal, c.axisDraws);
    EXPECT_EQ(vertical, c.axisDraws);
    // With a negative y the axes are drawn once before the bars and once after them, so the last
    // vertical axis follows the last bar. Otherwise the single drawing comes before the bars and
    // the comparison is false.
    EXPECT_EQ(lastAxis > lastBar, c.axisDraws == 2);
  }
}

TEST(ChartXYTest, QuadTypeSetByHandKeepsTheAnchorsAndMovesTheOrigin) {
  Bar bar(400, 300, 0);
  FillPoints(bar.chart.get(), {{0, 1}, {1, -2}});
  bar.chart->DrawChart();
  // The first drawing derived type 3 from the negative y. With the type set by hand, the next
  // drawing keeps 2 and places the origin for it, x centred at -42.2 - 105 and y back at -60,
  // while the axes still carry anchor 3 from the data.
  bar.config->SetManuallyQuad(1);
  bar.config->SetChartQuadType(2);
  bar.chart->DrawChart();
  EXPECT_EQ(bar.config->GetChartQuadType(), 2);
  EXPECT_EQ(bar.chart->GetHorizontalAxis()->GetAxisAnchor(), 3);
  EXPECT_EQ(bar.chart->GetVerticalAxis()->GetAxisAnchor(), 3);
  EXPECT_NEAR(bar.surface.vds->originX, -147.2, 1e-9);
  EXPECT_DOUBLE_EQ(bar.surface.vds->originY, -60.0);
}

TEST(ChartXYTest, LegendShortensTheHorizontalAxisAndTheTitleShrinksToIt) {
  Bar bar(400, 300, 0);
  Fill(bar.chart.get(), {{1, 2}, {3, 4}});
  bar.config->SetLegendDisplay(1);
  bar.chart->DrawChart();
  // Drawing the legend once more is how the test gets its width, which is what the horizontal axis
  // must have lost. The vertical axis keeps its full 210.
  const double legend = bar.chart->GetLegend()->Draw(bar.surface.vds);
  ASSERT_GT(legend, 0.0);
  EXPECT_DOUBLE_EQ(bar.chart->GetHorizontalAxis()->GetLength(), 210.0 - legend);
  EXPECT_DOUBLE_EQ(bar.chart->GetVerticalAxis()->GetLength(), 210.0);

  // 0.6 * 400 is wider than 210 - 20; steps of 2 end at 316 (189.6 wide).
  bar.config->SetLegendDisplay(0);
  TYRNConfigChartLabel* title = bar.config->GetTitleConfig();
  title->SetDisplay(1);
  title->SetFontSize(400);
  bar.chart->DrawChart();
  const std::vector<Drawn> texts = bar.surface.Of("DrawText");
  // The axis labels are in the record as well, so the title is found by its text. The pointer
  // refers into the local vector and is valid as long as that is.
  const Drawn* drawn = nullptr;
  for (const Drawn& d : texts)
    if (d.text == "TEST GRAPH") drawn = &d;
  ASSERT_NE(drawn, nullptr);
  // At 318 the title would be 190.8 wide and miss the limit of 190, so 316 is the first size that
  // fits. It is centred on the axis at 210 / 2 and sits 5 above the plot.
  EXPECT_DOUBLE_EQ(drawn->fontSize, 316.0);
  EXPECT_DOUBLE_EQ(drawn->at[0].x, 105.0);
  EXPECT_DOUBLE_EQ(drawn->at[0].y, 215.0);
  // The smaller size is used for drawing only; the configured one must survive, or the title could
  // not grow back on a larger chart.
  EXPECT_DOUBLE_EQ(title->GetFontSize(), 400.0);
}

TEST(ChartBarTest, BarsClusterAroundTheirCategoryInMemberColours) {
  // A 300 long category axis: p = 75, t = 33, clusters 66 wide. The
  // largest value 30 gives a maximum tick of 40, so k = 7.5.
  Bar bar(500, 390, 0);
  Fill(bar.chart.get(), {{10, 20, 30}, {5, 15, 25}});
  const std::vector<Drawn> bars = bar.Series();
  ASSERT_EQ(bars.size(), 6u);
  // Three categories divide the axis into four parts, with centres at 75, 150 and 225. Each
  // cluster starts 33 left of its centre, so the first pair begins at 42 and 75. The bars come
  // category by category, which is why the values of the two series alternate.
  const double side[6] = {42, 75, 117, 150, 192, 225};
  const double value[6] = {10, 5, 20, 15, 30, 25};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ExpectRectangle(bars[i], side[i], side[i] + 33, 0.0, value[i] * 7.5);
    const Rgb colour{bars[i].red, bars[i].green, bars[i].blue};
    EXPECT_EQ(colour, i % 2 == 0 ? (Rgb{0, 255, 0}) : (Rgb{0, 0, 255}));
  }
}

TEST(ChartBarTest, BarsAreCutAtTheTopOfTheValueAxisOnly) {
  // Ticks 0 .. 10 by hand: k = 30, so 20 reaches 600 and -20 reaches -600.
  Bar bar(500, 390, 0);
  SetTicksByHand(bar.config->GetYAxisConfig(), 0, 10);
  Fill(bar.chart.get(), {{20, -20, 5}});
  const std::vector<Drawn> bars = bar.Series();
  ASSERT_EQ(bars.size(), 3u);
  // The value 20 would reach 600 and is cut to the axis length of 300. The value -20 keeps its
  // full -600, and 5 gives 5 * 30 = 150.
  EXPECT_DOUBLE_EQ(bars[0].at[0].y, 300.0);
  EXPECT_DOUBLE_EQ(bars[1].at[0].y, -600.0);
  EXPECT_DOUBLE_EQ(bars[2].at[0].y, 150.0);
}

TEST(ChartStackedTest, SegmentsStackFromTheRunningBaseUncut) {
  // Two groups (p = 100, t = 60); the maximum 20 of two series makes 40,
  // the minimum -5 a symmetric axis of -50 .. 50, so k = 3.
  Stacked stacked(500, 390, 0);
  Fill(stacked.chart.get(), {{10, -5}, {20, 10}});
  std::vector<Drawn> segments = stacked.Series();
  ASSERT_EQ(segments.size(), 4u);
  // Group centres are 100 and 200, and a width of 60 gives 70 to 130 and 170 to 230. In the second
  // group -5 moves the base to -15, and 10 then rises 30 from there to 15: positive and negative
  // values share one running base.
  ExpectRectangle(segments[0], 70, 130, 0, 30);
  ExpectRectangle(segments[1], 70, 130, 30, 90);
  ExpectRectangle(segments[2], 170, 230, 0, -15);
  ExpectRectangle(segments[3], 170, 230, -15, 15);

  // Nothing is cut at the axis: ticks 0 .. 10 by hand, k = 30; one group,
  // so p = 150 and t = 90.
  SetTicksByHand(stacked.config->GetYAxisConfig(), 0, 10);
  // Only the series are replaced. The ticks set by hand belong to the configuration and stay in
  // force for the new data.
  stacked.chart->RemoveAllSeries();
  Fill(stacked.chart.get(), {{20}, {20}});
  segments = stacked.Series();
  ASSERT_EQ(segments.size(), 2u);
  ExpectRectangle(segments[1], 105, 195, 600, 1200);
}

TEST(ChartStackedTest, ValueAxisLeavesRoomForTheSums) {
  // Three series whose largest value is 20: the axis is worked out from
  // 60 (top 65, space 7), not from 20.
  Stacked stacked(400, 300, 0);
  Fill(stacked.chart.get(), {{20}, {5}, {1}});
  stacked.chart->DrawChart();
  EXPECT_DOUBLE_EQ(stacked.config->GetYAxisConfig()->GetMaxTick(), 70.0);
  double minimum = 0.0, maximum = 0.0;
  stacked.chart->GetMinMaxDataValue(&minimum, &maximum);
  // The limit is the largest value times the number of series, 20 * 3, and not the real sum of 26.
  // No stack of three values up to 20 can exceed it.
  EXPECT_DOUBLE_EQ(maximum, 60.0);
}

// Series of one point each whose own colour is (10 * i, 0, 0), under base
// type 1: one member running across three groups.
void FillOwnColours(TYRNChart* chart, const std::vector<double>& values) {
  // Each value becomes a series of its own with a single point at x = i. Because the colours
  // differ by 10, a test can tell from a shape's red part which point it was coloured by.
  for (size_t i = 0; i < values.size(); ++i) {
    auto* s = new TYRNChartSeries();
    s->SetData(0, double(i), values[i], nullptr);
    XOMColorEx colour(static_cast<int>(10 * i), 0, 0);
    s->GetData(0)->SetColor(&colour);
    chart->AddSeries(s);
  }
}

TEST(ChartLineTest, EachSegmentTakesItsEndColourAndNodesSitOnThePoints) {
  Line line(500, 390, 1);
  line.config->SetLineWidth(2);
  line.config->SetNodeWidth(9);
  line.config->SetNodeOutlineWidth(3);
  line.config->SetNodeCenterWidth(5);
  line.config->SetNodeCenterColor({1, 2, 3});
  line.config->SetNodeOutlineColor({4, 5, 6});
  FillOwnColours(line.chart.get(), {10, 20, 30});
  const std::vector<Drawn> drawn = line.Series();
  // Points at the category centres 75, 150, 225 and values * 7.5.
  ASSERT_EQ(drawn.size(), 8u);
  // Each segment is drawn before the node at its end point, so that node covers the line's end.
  const char* slots[8] = {"FilledEllipse", "Ellipse", "Line",          "FilledEllipse",
                          "Ellipse",       "Line",    "FilledEllipse", "Ellipse"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(drawn[i].slot, slots[i]) << i;
  EXPECT_TRUE(IsLine(drawn[2], 75, 75, 150, 150));
  EXPECT_TRUE(IsLine(drawn[5], 150, 150, 225, 225));
  // The segment from point 0 to point 1 has red 10, the colour of point 1; point 0's own colour
  // would be black.
  EXPECT_EQ((Rgb{drawn[2].red, drawn[2].green, drawn[2].blue}), (Rgb{10, 0, 0}));
  EXPECT_EQ((Rgb{drawn[5].red, drawn[5].green, drawn[5].blue}), (Rgb{20, 0, 0}));
  EXPECT_DOUBLE_EQ(drawn[5].width, 2.0);
  const Drawn& centre = drawn[6];
  EXPECT_DOUBLE_EQ(centre.at[0].x, 225.0);
  EXPECT_DOUBLE_EQ(centre.at[0].y, 225.0);
  EXPECT_DOUBLE_EQ(centre.radius, 5.0);
  EXPECT_EQ((Rgb{centre.red, centre.green, centre.blue}), (Rgb{1, 2, 3}));
  const Drawn& outline = drawn[7];
  // A stroke 3 wide on a radius of 7.5 covers 6 to 9, so its outer edge lies at the node width of
  // 9.
  EXPECT_DOUBLE_EQ(outline.radius, 7.5);
  EXPECT_DOUBLE_EQ(outline.width, 3.0);
  EXPECT_EQ((Rgb{outline.red, outline.green, outline.blue}), (Rgb{4, 5, 6}));
}

TEST(ChartLineTest, OneGroupDrawsOnlyItsNodes) {
  Line line(400, 300, 1);
  FillOwnColours(line.chart.get(), {10});
  std::vector<Drawn> drawn = line.Series();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].slot, "FilledEllipse");
  EXPECT_EQ(drawn[1].slot, "Ellipse");
  // With a single group there is no segment to draw, so switching the nodes off leaves nothing at
  // all.
  line.config->SetLineNode(0);
  EXPECT_TRUE(line.Series().empty());
}

TEST(ChartScatterTest, PointsSitOnBothScalesAndJoinByScatterType) {
  // Both axes take their limits from the y values (largest 30: ticks to
  // 40, k = 7.5) unless the x ticks are set by hand (0 .. 20: kx = 15).
  const Points points = {{2, 10}, {6, 30}, {4, 20}};
  struct Case {
    int baseType, scatterType;
    bool xTicksByHand;
    double kx;
    size_t lines;
  } cases[] = {
      {0, 1, false, 7.5, 2},
      {1, 1, false, 7.5, 2},
      {0, 0, false, 7.5, 0},
      {0, 1, true, 15.0, 2},
  };
  for (const Case& c : cases) {
    // The trace number packs the case into its digits: 11 is base type 0, scatter type 1, with the
    // x ticks set by hand.
    SCOPED_TRACE(c.baseType * 100 + c.scatterType * 10 + c.xTicksByHand);
    Scatter scatter(500, 390, c.baseType);
    scatter.config->SetScatterType(c.scatterType);
    scatter.config->SetScatterLineWidth(2);
    if (c.xTicksByHand) SetTicksByHand(scatter.config->GetXAxisConfig(), 0, 20);
    if (c.baseType == 0) {
      FillPoints(scatter.chart.get(), points);
    } else {
      // One point per series: the groups are the series.
      for (size_t i = 0; i < points.size(); ++i) {
        scatter.chart->SetSeries(static_cast<int>(i), "S");
        scatter.chart->SetData(static_cast<int>(i), 0, points[i].first, points[i].second, "P");
      }
    }
    const std::vector<Drawn> drawn = scatter.Series();
    std::vector<Drawn> nodes, lines;
    for (const Drawn& d : drawn) (d.slot == "Line" ? lines : nodes).push_back(d);
    ASSERT_EQ(lines.size(), c.lines);
    // Each of the three points gives two shapes, so the shapes of point i start at 2 * i.
    ASSERT_EQ(nodes.size(), 6u);
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_DOUBLE_EQ(nodes[2 * i].at[0].x, points[i].first * c.kx);
      EXPECT_DOUBLE_EQ(nodes[2 * i].at[0].y, points[i].second * 7.5);
    }
    if (c.lines) {
      // The second line runs from x = 6 back to x = 4: points are joined in the order they were
      // given and are not sorted by x.
      EXPECT_TRUE(IsLine(lines[1], 6 * c.kx, 225, 4 * c.kx, 150));
      EXPECT_DOUBLE_EQ(lines[1].width, 2.0);
    }
  }
}

TEST(ChartXYTest, BadInputDrawsNothingOrStaysFiniteAndNear) {
  using Make = std::function<TYRNChartXY*(VDS_t*, int)>;
  // Each kind is made without a configuration of the test's own, so the chart's is reached through
  // GetXYConfig.
  const std::pair<const char*, Make> kinds[] = {
      {"bar", [](VDS_t* v, int b) { return new TYRNChartBar(v, nullptr, b); }},
      {"line", [](VDS_t* v, int b) { return new TYRNChartLine(v, nullptr, b); }},
      {"stacked", [](VDS_t* v, int b) { return new TYRNChartStacked(v, nullptr, b); }},
      {"scatter", [](VDS_t* v, int b) { return new TYRNChartScatter(v, nullptr, b); }},
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    int baseType;
    std::vector<std::vector<double>> values;
    bool equalTicks;
    bool seriesDrawNothing;
  } cases[] = {
      {"equal ticks", 0, {{1, 2, 3}}, true, true},
      {"no members", 1, {{}}, false, true},
      {"huge and odd values", 0, {{1, nan, 1e300, -1e300, inf, -inf, 1e308, 1e308}}, false, false},
  };
  for (const auto& kind : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.first) + ": " + c.name);
      Surface surface(400, 300);
      TYRNOwned<TYRNChartXY> chart(kind.second(surface.vds, c.baseType));
      Fill(chart.get(), c.values);
      if (c.equalTicks) {
        // The axis range runs from the least tick and 0 to the largest
        // and 0: only ticks at 0 leave it empty.
        SetTicksByHand(chart->GetXYConfig()->GetYAxisConfig(), 0, 0);
        // The horizontal axis needs the same ticks because in the scatter chart it carries values
        // too.
        SetTicksByHand(chart->GetXYConfig()->GetXAxisConfig(), 0, 0);
      }
      chart->DrawChart();
      for (const Drawn& d : Record())
        for (const GDBVertex& v : d.at) {
          ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << d.slot;
          // Being finite is not enough: an uncut 1e300 would pass the check above and still be far
          // off any drawing area. The bound catches such coordinates.
          ASSERT_LE(std::fabs(v.x) + std::fabs(v.y), 4e6) << d.slot;
        }
      Record().clear();
      // The series are drawn once more on their own, since the full drawing may rightly leave axes
      // and labels in the record even when there is nothing to plot.
      chart->DrawSeries();
      if (c.seriesDrawNothing) {
        EXPECT_TRUE(Record().empty());
      }
    }
  }
}

TEST(ChartXYTest, ReadingAConfigurationRebuildsTheAxesOnIt) {
  Surface surface(400, 300);
  TYRNOwned<TYRNChartLine> chart(new TYRNChartLine(surface.vds, nullptr, 0));
  Fill(chart.get(), {{1, -2, 3}});
  // Drawing before the round trip makes sure that the axes have already been used with the old
  // configuration when it is replaced.
  chart->DrawChart();
  PTNSubTree tree("Chart");
  ASSERT_EQ(chart->Serialize(&tree), 1);
  ASSERT_EQ(chart->Deserialize(&tree), 1);
  // Fetched after reading, because a pointer taken earlier would name the configuration that was
  // replaced. The checks compare addresses, not contents: each axis, and its tick as well, must
  // point into the new one.
  TYRNConfigChartXY* config = chart->GetXYConfig();
  EXPECT_EQ(chart->GetHorizontalAxis()->GetConfig(), config->GetXAxisConfig());
  EXPECT_EQ(chart->GetVerticalAxis()->GetConfig(), config->GetYAxisConfig());
  EXPECT_EQ(chart->GetVerticalAxis()->GetTick(0)->GetConfig(), config->GetYAxisConfig()->GetTickConfig(0));
  // The old axis configurations are gone; drawing must not reach them.
  chart->DrawChart();
  // The node outlines of the line chart show that the series were really drawn after the change.
  EXPECT_FALSE(surface.Of("Ellipse").empty());
}

TEST(ChartXYTest, KindsRegisterUnderTheFrame) {
  Surface surface;
  // The order here has to match both the numeric values of the types, 0 to 3, and the list of
  // configuration names below, since one index runs through all three.
  const TYRNOwned<TYRNChartXY> made[] = {
      TYRNOwned<TYRNChartXY>(new TYRNChartBar(surface.vds, nullptr, 0)),
      TYRNOwned<TYRNChartXY>(new TYRNChartLine(surface.vds, nullptr, 0)),
      TYRNOwned<TYRNChartXY>(new TYRNChartStacked(surface.vds, nullptr, 0)),
      TYRNOwned<TYRNChartXY>(new TYRNChartScatter(surface.vds, nullptr, 0)),
  };
  const char* configs[] = {"TYRNConfigChartBar", "TYRNConfigChartLine", "TYRNConfigChartStacked",
                           "TYRNConfigChartScatter"};
  TYRNRegistry* registry = GetTYRNRegistry();
  ASSERT_NE(registry, nullptr);
  EXPECT_STREQ(registry->GetSuperClassRef("TYRNChartXY"), "TYRNChart");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(static_cast<int>(made[i]->GetType()), i);
    EXPECT_STREQ(registry->GetSuperClassRef(made[i]->GetClassName()), "TYRNChartXY");
    EXPECT_STREQ(made[i]->GetConfig()->GetClassName(), configs[i]);
  }
  // The scatter chart's horizontal axis is a value axis.
  EXPECT_STREQ(made[3]->GetHorizontalAxis()->GetClassName(), "TYRNChartNumericAxis");
  EXPECT_STREQ(made[0]->GetHorizontalAxis()->GetClassName(), "TYRNChartDataAxis");
}

}  // namespace

}  // namespace chartxy_test
