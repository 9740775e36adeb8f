// The pie chart: one pie per group, laid out in a grid of cells, each slice
// sized by its share of the group's positive values.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/renderers/chart.h"

class ZYQ_API TYRNChartPie : public TYRNChart {
 public:
  // A null configuration makes a default one that the chart owns.
  TYRNChartPie(VDS_t* vds, TYRNConfigChartPie* config, int baseType);
  ~TYRNChartPie() override;
  const char* GetClassName() const override { return "TYRNChartPie"; }
  ChartTypeEnum_t GetType() override { return CHART_PIE; }
  void DrawChart() override;
  void DrawSeries() override;
  // Only positive values count toward a pie's whole.
  double GetTotalDataSum(int group) override;

 protected:
  void DrawChartTitle();
  void DrawOutline();
  void ComputeAxisSpecification();
  void GetGrid(int* columns, int* rows);
  void DrawGridLine(int columns, int rows);
  void DrawPie(const GDBVertex& p, const GDBVertex& q, const GDBVertex& c, double r, double d);
  void DrawLineLabel(const GDBVertex& p, const GDBVertex& c, double r, double d);
  void DrawPieDataLabel(const GDBVertex& p, const GDBVertex& c, double r, double d, double share);
  void DrawPieLabel(double cx, double cy, double ch, int group);

  double GetPieAreaWidth() const { return pieAreaWidth; }
  double GetPieAreaHeight() const { return pieAreaHeight; }

 private:
  TYRNConfigChartPie* PieConfig() { return static_cast<TYRNConfigChartPie*>(GetConfig()); }

  double pieBottom = 20.0;
  double pieLeft = 20.0;
  double pieAreaWidth = 0.0;
  double pieAreaHeight = 0.0;
};
