// The charts with two axes: bar, line, stacked bar and scatter charts on a
// shared frame. The frame fills the background, draws the legend and the
// title, lays out a square plot area, moves the origin to where the axes
// meet (to the middle of a centred axis when values are negative), draws
// the axes and lets the kind draw its series.
//
// Categories always lie along the horizontal axis and values along the
// vertical one; the chart and x-axis alignment codes of the configuration
// are kept but do not change the layout.
#pragma once

#include "platform/export/zyqapi.h"

#include <functional>

#include "base/render/renderers/chart.h"

class TYRNChartAxisAbstract;

class ZYQ_API TYRNChartXY : public TYRNChart {
 public:
  TYRNChartXY(VDS_t* vds, TYRNConfigChartXY* config, int baseType);
  ~TYRNChartXY() override;
  const char* GetClassName() const override { return "TYRNChartXY"; }
  // Reading a configuration replaces its axis configurations, so the axes
  // are made again on the new ones.
  int Deserialize(const PTNSubTree* tree) override;

  void DrawChart() override;
  void SetVDS(VDS_t* value) override;

  virtual void CreateAxis() = 0;
  virtual void AdjustApexPoint();
  virtual void DrawAxis();

  TYRNChartAxisAbstract* GetHorizontalAxis() const { return horizontal.get(); }
  TYRNChartAxisAbstract* GetVerticalAxis() const { return vertical.get(); }
  TYRNConfigChartXY* GetXYConfig() { return static_cast<TYRNConfigChartXY*>(GetConfig()); }

 protected:
  void DrawOutline();
  void ComputeQuadType();
  void ComputeAxisSpecification();
  void DrawChartTitle();
  // A category (or else value) axis across and a value axis up, on the
  // configuration's axis configurations; earlier axes are destroyed.
  void CreateAxes(bool categories);

  // What the kinds share when they draw their series: groups, members,
  // the category pitch and the value scale. Not usable (nothing to draw)
  // without groups or members, or when an axis has no length or the
  // value ticks span nothing.
  struct Layout {
    int groups = 0;
    int members = 0;
    double categoryLength = 0.0;
    double valueLength = 0.0;
    double pitch = 0.0;
    double scale = 0.0;
    bool centred = false;
    bool usable = false;
    double Position(int group) const { return (group + 1) * pitch - (centred ? categoryLength / 2 : 0.0); }
  };
  Layout GetLayout();
  // Sets the colour of (group, member).
  void SetDataColor(int group, int member);
  // The node of a line or scatter chart at the point.
  void DrawNode(const TYRNChartNodeStyle* style, double x, double y);
  // Each member as one line across the groups, every segment in its end
  // point's colour (when joined) and a node at every point (with a style).
  using PointOf = std::function<void(int group, int member, double* x, double* y)>;
  void DrawMembers(const Layout& l, const PointOf& point, double lineWidth, bool join, const TYRNChartNodeStyle* nodes);

  int redrawAxes = 0;

 private:
  TYRNOwned<TYRNChartAxisAbstract> horizontal;
  TYRNOwned<TYRNChartAxisAbstract> vertical;
};

class ZYQ_API TYRNChartBar : public TYRNChartXY {
 public:
  // A null configuration makes a default one that the chart owns.
  TYRNChartBar(VDS_t* vds, TYRNConfigChartBar* config, int baseType);
  ~TYRNChartBar() override;
  const char* GetClassName() const override { return "TYRNChartBar"; }
  ChartTypeEnum_t GetType() override { return CHART_BAR; }
  void DrawSeries() override;
  void CreateAxis() override;
};

class ZYQ_API TYRNChartLine : public TYRNChartXY {
 public:
  TYRNChartLine(VDS_t* vds, TYRNConfigChartLine* config, int baseType);
  ~TYRNChartLine() override;
  const char* GetClassName() const override { return "TYRNChartLine"; }
  ChartTypeEnum_t GetType() override { return CHART_LINE; }
  void DrawSeries() override;
  void CreateAxis() override;
};

class ZYQ_API TYRNChartStacked : public TYRNChartXY {
 public:
  TYRNChartStacked(VDS_t* vds, TYRNConfigChartStacked* config, int baseType);
  ~TYRNChartStacked() override;
  const char* GetClassName() const override { return "TYRNChartStacked"; }
  ChartTypeEnum_t GetType() override { return CHART_STACKED; }
  void DrawSeries() override;
  void CreateAxis() override;
  // The largest value times the number of series, so the value axis has
  // room for the stacked sums.
  void GetMinMaxDataValue(double* minimum, double* maximum) override;
};

class ZYQ_API TYRNChartScatter : public TYRNChartXY {
 public:
  TYRNChartScatter(VDS_t* vds, TYRNConfigChartScatter* config, int baseType);
  ~TYRNChartScatter() override;
  const char* GetClassName() const override { return "TYRNChartScatter"; }
  ChartTypeEnum_t GetType() override { return CHART_SCATTER; }
  void DrawSeries() override;
  void CreateAxis() override;
};
