/*
 * Checks where chart axes put their line, ticks, tick labels, axis label and grid lines, and how
 * they choose tick limits. Each test builds an Axis over a few values, draws on the recording
 * surface and compares the recorded coordinates, texts and font sizes. Numeric axes take their
 * limits from the data or from manual settings, while data axes have one tick per group. The
 * orientation and the anchor, 1 to 4, together decide whether an axis starts at the origin or is
 * centred on it.
 */
#include "base/render/renderers/chartaxis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chart_testutil.h"

namespace chartaxis_test {

namespace {

using charttest::Drawn;
using charttest::Fill;
using charttest::Surface;
using charttest::TestChart;

template <class T>
using Owned = TYRNOwned<T>;

constexpr int kHorizontal = 0;
constexpr int kVertical = 1;

// A chart over the values and an axis of the kind on it, on a recording
// surface. The configurations outlive the chart and the axis.
struct Axis {
  // The order of the members matters, as they are destroyed in reverse: the axis, its
  // configuration, the chart, the chart's configuration and last the surface that they draw on.
  Surface surface;
  Owned<TYRNConfigChart> chartConfig{new TYRNConfigChart()};
  Owned<TestChart> chart;
  Owned<TYRNConfigChartXYAxis> config;
  Owned<TYRNChartAxisAbstract> axis;

  Axis(bool numeric, int orientation, const std::vector<std::vector<double>>& values, int anchor = 1,
       double length = 200.0)
      : chart(new TestChart(nullptr, chartConfig.get(), 0)), config(new TYRNConfigChartXYAxis(orientation)) {
    Fill(chart.get(), values);
    chart->SetVDS(surface.vds);
    if (numeric)
      axis.reset(new TYRNChartNumericAxis(surface.vds, config.get(), chart.get()));
    else
      axis.reset(new TYRNChartDataAxis(surface.vds, config.get(), chart.get()));
    axis->SetAxisAnchor(anchor);
    axis->SetLength(length);
    // Comes last, so that only what the test itself draws is counted.
    charttest::Record().clear();
  }
  TYRNConfigChartXYAxisTick* Tick() const { return config->GetTickConfig(0); }
  // The tick labels drawn, without the axis label.
  std::vector<Drawn> TickLabels() const {
    std::vector<Drawn> out;
    // Tick labels and the axis label both go through DrawText, so only the text tells them apart.
    // A test that changes the axis label's text has to keep this in mind.
    for (const Drawn& d : surface.Of("DrawText"))
      if (d.text != "TEST AXIS") out.push_back(d);
    return out;
  }
};

TEST(ChartAxisTest, ValueAxisLimitsFollowTheData) {
  struct Case {
    std::vector<std::vector<double>> values;
    int anchor;
    int minTick, maxTick, space;
  };
  const Case cases[] = {
      {{{37}}, 1, 0, 50, 5}, {{{40}}, 1, 0, 50, 5},        {{{45}}, 1, 0, 50, 5},      {{{46}}, 1, 0, 60, 6},
      {{}, 1, 0, 10, 1},     {{{-83, 20}}, 3, -90, 90, 9}, {{{-83, 20}}, 2, 0, 30, 3}, {{{12}, {-3.5}}, 4, -20, 20, 2},
  };
  // The limits expected fit rounding to the nearest ten, a half downwards, and adding ten: 45
  // gives 40 + 10 = 50, 46 gives 50 + 10 = 60, and no data gives 10. Vertical axes with anchors 3
  // and 4 are symmetric and follow the largest magnitude, so -83 gives -90 to 90; with anchor 2
  // the -83 is left out and 20 gives 0 to 30. The tick space is a tenth of the maximum, also when
  // the axis has two sides.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << " max tick " << c.maxTick);
    Axis a(true, kVertical, c.values, c.anchor);
    TYRNChartAxisTick* tick = a.axis->GetTick(0);
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->GetAnchor(), c.anchor);
    tick->ComputeTickLimits();
    EXPECT_EQ(a.Tick()->GetNumTicks(), 10);
    EXPECT_EQ(a.Tick()->GetMinTick(), c.minTick);
    EXPECT_EQ(a.Tick()->GetMaxTick(), c.maxTick);
    EXPECT_EQ(a.Tick()->GetTickSpace(), c.space);
  }
}

TEST(ChartAxisTest, ValueTicksStandAtTenthsAndNoneAtTheOrigin) {
  for (int orientation : {kHorizontal, kVertical}) {
    SCOPED_TRACE(orientation);
    Axis a(true, orientation, {{37, 3}});
    a.axis->Draw();
    const std::vector<Drawn> lines = a.surface.Of("Line");
    ASSERT_EQ(lines.size(), 11u);  // the axis and ten ticks
    const std::vector<Drawn> labels = a.TickLabels();
    ASSERT_EQ(labels.size(), 10u);
    // lines[0] is the axis itself, so tick i is lines[i] but its label is labels[i - 1]. The value
    // 37 gives a maximum of 50, so ten ticks step by 5 in value and by 200 / 10 = 20 in place.
    for (int i = 1; i <= 10; ++i) {
      const Drawn& mark = lines[i];
      const Drawn& label = labels[i - 1];
      EXPECT_EQ(label.text, std::to_string(5 * i));
      if (orientation == kHorizontal) {
        EXPECT_DOUBLE_EQ(mark.at[0].x, 20.0 * i);
        EXPECT_DOUBLE_EQ(mark.at[0].y, -2.5);
        EXPECT_DOUBLE_EQ(mark.at[1].y, 2.5);
        EXPECT_DOUBLE_EQ(label.at[0].x, 20.0 * i);
        // The label stands below the mark: from its end at 2.5 down by the font size of 12 and a
        // gap of 4.
        EXPECT_DOUBLE_EQ(label.at[0].y, 2.5 - 12 - 4);
      } else {
        EXPECT_DOUBLE_EQ(mark.at[0].y, 20.0 * i);
        EXPECT_DOUBLE_EQ(mark.at[0].x, -2.5);
        EXPECT_DOUBLE_EQ(label.at[0].x, 2.5 - 4);
        EXPECT_DOUBLE_EQ(label.at[0].y, 20.0 * i - 12);
      }
    }
  }
}

TEST(ChartAxisTest, ManualTicksBindValueAxesOnly) {
  for (bool numeric : {true, false}) {
    SCOPED_TRACE(numeric);
    Axis a(numeric, kHorizontal, {{1, 2, 3, 4, 5}});
    TYRNConfigChartXYAxisTick* t = a.Tick();
    t->SetTickSetManually(1);
    t->SetNumTicks(4);
    t->SetMinTick(-7);
    t->SetMaxTick(13);
    t->SetTickSpace(5);
    a.axis->GetTick(0)->ComputeTickLimits();
    // The numeric axis keeps all four manual values. The data axis replaces them with what its
    // five points ask for: five ticks from 0 to 5 in steps of 1.
    if (numeric) {
      EXPECT_EQ(t->GetNumTicks(), 4);
      EXPECT_EQ(t->GetMinTick(), -7);
      EXPECT_EQ(t->GetMaxTick(), 13);
      EXPECT_EQ(t->GetTickSpace(), 5);
    } else {
      EXPECT_EQ(t->GetNumTicks(), 5);
      EXPECT_EQ(t->GetMinTick(), 0);
      EXPECT_EQ(t->GetMaxTick(), 5);
      EXPECT_EQ(t->GetTickSpace(), 1);
    }
  }
}

TEST(ChartAxisTest, ManualZeroTicksDrawNoTicks) {
  Axis a(true, kHorizontal, {{5}});
  a.Tick()->SetTickSetManually(1);
  a.Tick()->SetNumTicks(0);
  // With no ticks there is nothing to divide the length by, and the scale is 0.0.
  EXPECT_EQ(a.axis->GetTick(0)->GetTickScale(200.0), 0.0);
  a.axis->Draw();
  // The one line is the axis itself.
  EXPECT_EQ(a.surface.Of("Line").size(), 1u);
  EXPECT_TRUE(a.TickLabels().empty());
}

TEST(ChartAxisTest, CategoryTicksSitAtTheCentreOfEachGroup) {
  Axis a(false, kHorizontal, {{1, 2, 3, 4, 5}}, 1, 300.0);
  a.axis->Draw();
  const std::vector<Drawn> labels = a.TickLabels();
  ASSERT_EQ(labels.size(), 5u);
  // Five groups on a length of 300 have a pitch of 300 / (5 + 1) = 50, so they sit at 50 to 250
  // with one pitch free at either end.
  for (int g = 0; g < 5; ++g) {
    EXPECT_DOUBLE_EQ(labels[g].at[0].x, 50.0 * (g + 1));
    EXPECT_EQ(labels[g].text, "P" + std::to_string(g));
  }
  // Centred, the groups sit at (g + 1) * pitch - length / 2; the one at
  // the origin, like every tick there, goes without a label.
  Axis centred(false, kHorizontal, {{1, 2, 3, 4, 5}}, 2, 300.0);
  centred.axis->Draw();
  const std::vector<Drawn> shifted = centred.TickLabels();
  ASSERT_EQ(shifted.size(), 4u);
  // (g + 1) * 50 - 150 gives -100, -50, 0, 50 and 100. P2 falls on 0 and is missing, so the names
  // skip it.
  const double at[] = {-100, -50, 50, 100};
  const char* names[] = {"P0", "P1", "P3", "P4"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(shifted[i].at[0].x, at[i]);
    EXPECT_EQ(shifted[i].text, names[i]);
  }
}

TEST(ChartAxisTest, AxisLabelSitsOutsideTheMiddleOfItsAxis) {
  struct Case {
    int orientation;
    int anchor;
    double length;
    double x, y;
  };
  const Case cases[] = {
      {kVertical, 3, 200, -26, 0},      {kVertical, 2, 200, -126, 100},  {kVertical, 1, 200, -26, 100},
      {kVertical, 4, 200, -126, 0},     {kHorizontal, 1, 300, 150, -26}, {kHorizontal, 2, 300, 0, -26},
      {kHorizontal, 3, 300, 150, -176}, {kHorizontal, 4, 300, 0, -176},
  };
  // At font size 10 the label lies 26 outside the axis, which fits 2 * 10 + 6. Where the crossing
  // axis is centred, half the length is added: -100 - 26 = -126 for 200 and -150 - 26 = -176 for
  // 300. Along its own axis the label is at the middle: half the length for an axis starting at
  // the origin, 0 for a centred one.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.orientation << " anchor " << c.anchor);
    Axis a(true, c.orientation, {{5}}, c.anchor, c.length);
    a.config->GetAxisLabelConfig()->SetFontSize(10.0);
    a.axis->DrawAxisLabel();
    const std::vector<Drawn> texts = a.surface.Of("DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0].at[0].x, c.x);
    EXPECT_DOUBLE_EQ(texts[0].at[0].y, c.y);
    EXPECT_EQ(texts[0].anchor, c.orientation == kHorizontal ? 1 : 2);
  }
}

TEST(ChartAxisTest, AxisLinesStartAtTheOriginOrAreCentredOnIt) {
  struct Case {
    int orientation;
    int anchor;
    double start, end;
  };
  const Case cases[] = {
      {kHorizontal, 1, 0, 200}, {kHorizontal, 2, -100, 100}, {kHorizontal, 3, 0, 200},  {kHorizontal, 4, -100, 100},
      {kVertical, 1, 0, 200},   {kVertical, 2, 0, 200},      {kVertical, 3, -100, 100}, {kVertical, 4, -100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.orientation << " anchor " << c.anchor);
    Axis a(true, c.orientation, {{5}}, c.anchor);
    a.axis->DrawAxis();
    a.axis->DrawGridLine(10, 20);
    const std::vector<Drawn> lines = a.surface.Of("Line");
    ASSERT_EQ(lines.size(), 2u);
    const bool h = c.orientation == kHorizontal;
    EXPECT_DOUBLE_EQ(h ? lines[0].at[0].x : lines[0].at[0].y, c.start);
    EXPECT_DOUBLE_EQ(h ? lines[0].at[1].x : lines[0].at[1].y, c.end);
    EXPECT_DOUBLE_EQ(h ? lines[0].at[0].y : lines[0].at[0].x, 0.0);
    // The grid line's place is counted from the start of the axis, not from the origin: a
    // horizontal axis starting at -100 has it at -100 + 10 = -90. The first argument is the x and
    // the second the y, so a vertical axis uses 20 for the place and 10 for the reach.
    EXPECT_DOUBLE_EQ(h ? lines[1].at[0].x : lines[1].at[0].y, c.start + (h ? 10 : 20));
    EXPECT_DOUBLE_EQ(h ? lines[1].at[1].y : lines[1].at[1].x, h ? 20 : 10);
  }
}

// The recording device measures 0.6 of the size for any text.
TEST(ChartAxisTest, TooWideTextsShrinkInStepsOfTwoButNeverToNothing) {
  struct Case {
    const char* name;
    double length;
    double size;  // the size the tick labels are drawn at
  };
  // At length 30 the size goes 12, 10, 8, 6, 4: a width of 0.6 * 6 = 3.6 is still too much and 2.4
  // fits. At length 12 even size 2 is too wide, and as another step of two would reach 0, the size
  // ends at 1.
  const Case cases[] = {{"fits", 300, 12}, {"shrinks", 30, 4}, {"at the floor", 12, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Axis a(false, kHorizontal, {{1, 2, 3, 4, 5}}, 1, c.length);
    a.axis->Draw();
    const std::vector<Drawn> labels = a.TickLabels();
    ASSERT_EQ(labels.size(), 5u);
    for (const Drawn& d : labels) {
      EXPECT_EQ(d.fontSize, c.size);
      EXPECT_DOUBLE_EQ(d.at[0].y, 2.5 - c.size - 4);
      EXPECT_EQ(d.anchor, 1);
    }
    EXPECT_EQ(a.Tick()->GetTickLabelConfig()->GetAnchor()->code, 1);
    // The shrinking holds only while drawing; the configuration has its 12 back, so a later draw
    // on a longer axis starts from the full size.
    EXPECT_EQ(a.Tick()->GetTickLabelConfig()->GetFontSize(), 12.0);
  }

  // The axis label shrinks to fit the axis, and its place follows.
  Axis label(true, kHorizontal, {{5}}, 1, 5.0);
  label.axis->DrawAxisLabel();
  ASSERT_EQ(label.surface.Of("DrawText").size(), 1u);
  EXPECT_EQ(label.surface.Of("DrawText")[0].fontSize, 8.0);
  EXPECT_DOUBLE_EQ(label.surface.Of("DrawText")[0].at[0].y, -22.0);

  // Vertical tick labels keep their size and take anchor code 2.
  Axis vertical(true, kVertical, {{37}}, 1, 10.0);
  vertical.axis->Draw();
  EXPECT_EQ(vertical.Tick()->GetTickLabelConfig()->GetAnchor()->code, 2);
  for (const Drawn& d : vertical.TickLabels()) EXPECT_EQ(d.fontSize, 12.0);

  // Blank texts measure nothing and are never shrunk.
  Axis blank(false, kHorizontal, {{1, 2}}, 1, 3.0);
  blank.chart->ChangeDataLabel(0, 0, "");
  blank.chart->ChangeDataLabel(0, 1, "  ");
  blank.config->GetAxisLabelConfig()->SetText(" ");
  blank.axis->Draw();
  EXPECT_TRUE(blank.surface.Of("DrawText").empty());
  // Neither the tick labels nor the axis label has left a reduced size on the context, though the
  // axis is only 3 long.
  EXPECT_EQ(blank.surface.vds->fontSize, 12.0);
}

// Where the chart draws a value v at v * length / (max tick - min tick)
// from the origin, the ticks of centred and symmetric axes stand there too,
// on both sides, within the axis line, each naming its value.
TEST(ChartAxisTest, TicksOfCentredAxesNameTheValueAtTheirPlace) {
  struct Case {
    const char* name;
    int orientation;
    int anchor;
    std::vector<std::vector<double>> values;
    double length;
    double unit;  // length / (max tick - min tick)
    size_t labels;
  };
  const Case cases[] = {
      {"vertical, symmetric", kVertical, 3, {{-83, 20}}, 180, 1.0, 20},
      {"horizontal, centred from 0", kHorizontal, 2, {{37}}, 100, 2.0, 10},
      {"horizontal, symmetric from the origin", kHorizontal, 3, {{-4}}, 200, 10.0, 20},
  };
  // The first case has limits of -90 to 90, so 180 / 180 = 1.0 and ten labels a side. The second
  // has 0 to 50 on a line from -50 to 50, so 100 / 50 = 2.0 and the labels run from -25 to 25 in
  // fives without 0. The third has -10 to 10 on a line from 0 to 200, so 200 / 20 = 10.0 and the
  // labels are 1 to 20, past the maximum tick.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Axis a(true, c.orientation, c.values, c.anchor, c.length);
    a.axis->Draw();
    const std::vector<Drawn> labels = a.TickLabels();
    EXPECT_EQ(labels.size(), c.labels);
    for (const Drawn& d : labels) {
      const double value = std::atof(d.text.c_str());
      // A vertical tick's label is drawn one font size below its tick, so adding the size gives
      // the tick's place again.
      const double at = c.orientation == kHorizontal ? d.at[0].x : d.at[0].y + d.fontSize;
      // atof gives 0 for text that is no number, so this rules out unreadable labels as well as
      // one at the origin.
      EXPECT_NE(value, 0.0);
      EXPECT_DOUBLE_EQ(at, value * c.unit) << d.text;
    }
  }
}

TEST(ChartAxisTest, AxesWithoutConfigurationsMakeTheirOwn) {
  Surface surface;
  Owned<TestChart> chart(new TestChart(surface.vds, nullptr, 0));
  Fill(chart.get(), {{3, 4}});
  // Both axes get a null configuration, and so does the chart, so everything read below comes from
  // ones they made themselves. The data axis counts two ticks for the two points.
  Owned<TYRNChartNumericAxis> numeric(new TYRNChartNumericAxis(surface.vds, nullptr, chart.get()));
  Owned<TYRNChartDataAxis> category(new TYRNChartDataAxis(surface.vds, nullptr, chart.get()));
  EXPECT_EQ(numeric->GetOrientation(), 0);
  EXPECT_EQ(numeric->GetConfig()->GetNumTicksType(), 1);
  EXPECT_EQ(category->GetTick(0)->GetConfig()->GetNumTicks(), 2);
  numeric->Draw();
  category->Draw();

  // A configuration counting more tick sets than it lists gets one per
  // count, made as needed.
  Owned<TYRNConfigChartXYAxis> config(new TYRNConfigChartXYAxis(1));
  // Only the count is raised here; no tick configuration is added to match it.
  config->SetNumTicksType(3);
  Owned<TYRNChartNumericAxis> three(new TYRNChartNumericAxis(surface.vds, config.get(), chart.get()));
  EXPECT_EQ(three->GetTickCount(), 3);
}

}  // namespace

}  // namespace chartaxis_test
