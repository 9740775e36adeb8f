// Charts of small tables of numbers: a chart holds series, a series holds
// data points (x, y and a data configuration with label and colour). What
// every chart kind shares lives here: the series list, the grouping of
// values into groups and members by the base type, the colour palette and
// the chart's serialization. The kinds themselves draw.
//
// Ownership: a chart owns its legend and its series, a series its data
// points; the configurations they point at belong to the chart
// configuration (or, made for want of one, to the series or point itself).
#pragma once

#include "platform/export/zyqapi.h"

#include <vector>

#include "base/omxrst/vds.h"
#include "base/render/objects/tyrnobject.h"
#include "base/render/renderers/chartconfig.h"
#include "base/xom/color.h"

class PTNSubTree;
class TYRNChartLegend;
class TYRNChartSeries;

enum ChartTypeEnum_t {
  CHART_BAR = 0,
  CHART_LINE = 1,
  CHART_STACKED = 2,
  CHART_SCATTER = 3,
  CHART_PIE = 4,
};

// What drawing parts (axes, ticks, legend) read of a chart. With base type
// 0 the groups are the data indexes and the members the series; with any
// other base type the groups are the series and the members the data
// indexes.
class ZYQ_API TYRNChartDataInfoIF {
 public:
  virtual int GetSeriesSize() = 0;
  virtual int GetNumOfSeries() = 0;
  virtual TYRNChartSeries* GetSeries(int index) = 0;
  virtual TYRNChartSeries* GetMaxSizeSeries() = 0;
  virtual double GetTotalDataSum(int group) = 0;
  virtual void GetIteratorMax(int* groups, int* members) = 0;
  virtual double GetDataValue(int group, int member) = 0;
  virtual XOMColorEx* GetDataColor(int group, int member) = 0;
  virtual const char* GetDataLabel(int group) = 0;
  virtual int IsEmpty() = 0;
  virtual void GetMinMaxDataValue(double* minimum, double* maximum) = 0;
  virtual double GetMaxHeight() = 0;
  virtual double GetMaxWidth() = 0;
  virtual int GetChartBaseType() = 0;

 protected:
  TYRNChartDataInfoIF() = default;
  TYRNChartDataInfoIF(const TYRNChartDataInfoIF&) {}
  TYRNChartDataInfoIF& operator=(const TYRNChartDataInfoIF&) { return *this; }
  ~TYRNChartDataInfoIF() = default;
};

// How data reaches a chart.
class ZYQ_API TYRNChartDataOperationIF {
 public:
  virtual void AddSeries(TYRNChartSeries* series) = 0;
  virtual void RemoveSeries(int index) = 0;
  virtual void RemoveData(int series, int data) = 0;
  virtual void RemoveAllSeries() = 0;
  virtual void RemoveAllData() = 0;
  virtual int SetData(int series, int data, double x, double y, const char* label) = 0;
  virtual int SetSeries(int index, const char* label) = 0;
  virtual void ChangeDataXValue(int series, int data, double value) = 0;
  virtual void ChangeDataYValue(int series, int data, double value) = 0;
  virtual void ChangeDataLabel(int series, int data, const char* label) = 0;

 protected:
  TYRNChartDataOperationIF() = default;
  TYRNChartDataOperationIF(const TYRNChartDataOperationIF&) {}
  TYRNChartDataOperationIF& operator=(const TYRNChartDataOperationIF&) { return *this; }
  ~TYRNChartDataOperationIF() = default;
};

class ZYQ_API TYRNChartData : public TYRNObject {
 public:
  // A null configuration makes one of the point's own, labelled "Data".
  TYRNChartData(double x, double y, TYRNConfigChartData* config);
  ~TYRNChartData() override;
  const char* GetClassName() const override { return "TYRNChartData"; }

  TYRNConfigChartData* GetConfig() const { return config; }
  double GetXData() const { return x; }
  void SetXData(double value) { x = value; }
  double GetYData() const { return y; }
  void SetYData(double value) { y = value; }
  XOMColorEx* GetColor() const { return config->GetColor(); }
  void SetColor(const XOMColorEx* color) { config->SetColor(color); }
  const char* GetLabel() const { return config->GetLabel(); }
  void SetLabel(const char* label) { config->SetLabel(label); }

 private:
  double x;
  double y;
  TYRNConfigChartData* config;
  TYRNOwned<TYRNConfigChartData> ownConfig;
};

class ZYQ_API TYRNChartSeries : public TYRNObject {
 public:
  // A null configuration makes one of the series' own.
  explicit TYRNChartSeries(TYRNConfigChartSeries* config = nullptr);
  ~TYRNChartSeries() override;
  const char* GetClassName() const override { return "TYRNChartSeries"; }

  TYRNConfigChartSeries* GetConfig() const { return config; }
  void SetLabel(const char* label) { config->SetLabel(label); }
  const char* GetLabel() const { return config->GetLabel(); }
  void SetColor(const XOMColorEx* color) { config->SetColor(color); }
  XOMColorEx* GetColor() const { return config->GetColor(); }

  int GetDataCount() const { return static_cast<int>(points.size()); }
  TYRNChartData* GetData(int index) const;
  // 0.0 for an index that names no point.
  double GetXDataValue(int index) const;
  double GetYDataValue(int index) const;
  // Null for an index that names no point.
  XOMColorEx* GetDataColor(int index) const;
  const char* GetDataLabel(int index) const;
  // Appends a point; the index is not used.
  void SetData(int index, double x, double y, TYRNConfigChartData* config);
  void RemoveData(int index);
  // The widest data label, each in its own font and size.
  double GetMaxLabelLength(VDS_t* vds) const;

  // Called when a chart configuration takes over the series' own
  // configuration, which then outlives the series.
  void ReleaseOwnConfig();

 private:
  TYRNConfigChartSeries* config;
  TYRNOwned<TYRNConfigChartSeries> ownConfig;
  std::vector<TYRNChartData*> points;
};

class ZYQ_API TYRNChart : public TYRNObject, public TYRNChartDataInfoIF, public TYRNChartDataOperationIF {
 public:
  // The configuration may be null; the legend's kind follows the base type
  // given here.
  TYRNChart(VDS_t* vds, TYRNConfigChart* config, int baseType);
  TYRNChart(const TYRNChart&) = delete;
  TYRNChart& operator=(const TYRNChart&) = delete;
  ~TYRNChart() override;

  const char* GetClassName() const override { return "TYRNChart"; }
  // Writes "Legend" and "ChartConfig"; the series' values are not stored.
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  virtual ChartTypeEnum_t GetType() = 0;
  virtual void DrawChart() {}
  virtual void SetChartBaseType(int value) { baseType = value; }
  virtual void SetVDS(VDS_t* value) { vds = value; }
  virtual void DrawSeries() {}
  virtual TYRNConfigChart* GetConfig() { return config; }

  VDS_t* GetChartVDS() const { return vds; }
  TYRNChartLegend* GetLegend() const { return legend.get(); }
  // The usable surface: the context's bitmap less 5 across and 20 down.
  void ComputeChartSpecification();

  // A new palette colour for the index (the caller owns it).
  static XOMColorEx* SelectColor(int index);
  static XOMColorEx* SelectSeriesColor(int index) { return SelectColor(index); }
  static XOMColorEx* SelectDataColor(int index) { return SelectColor(index); }

  // ---- data information ----
  int GetSeriesSize() override;
  int GetNumOfSeries() override { return static_cast<int>(series.size()); }
  TYRNChartSeries* GetSeries(int index) override;
  TYRNChartSeries* GetMaxSizeSeries() override;
  double GetTotalDataSum(int group) override;
  void GetIteratorMax(int* groups, int* members) override;
  double GetDataValue(int group, int member) override;
  XOMColorEx* GetDataColor(int group, int member) override;
  const char* GetDataLabel(int group) override;
  int IsEmpty() override { return series.empty() ? 1 : 0; }
  void GetMinMaxDataValue(double* minimum, double* maximum) override;
  double GetMaxHeight() override { return maxHeight; }
  double GetMaxWidth() override { return maxWidth; }
  int GetChartBaseType() override { return baseType; }

  // ---- data operations ----
  // The chart owns the series from then on.
  void AddSeries(TYRNChartSeries* added) override;
  void RemoveSeries(int index) override;
  void RemoveData(int seriesIndex, int dataIndex) override;
  void RemoveAllSeries() override;
  void RemoveAllData() override { RemoveAllSeries(); }
  int SetData(int seriesIndex, int dataIndex, double x, double y, const char* label) override;
  int SetSeries(int index, const char* label) override;
  void ChangeDataXValue(int seriesIndex, int dataIndex, double value) override;
  void ChangeDataYValue(int seriesIndex, int dataIndex, double value) override;
  void ChangeDataLabel(int seriesIndex, int dataIndex, const char* label) override;

 protected:
  // For a kind that makes its own default configuration: the chart then
  // owns it and releases it last.
  void AdoptConfig(TYRNConfigChart* made);

 private:
  double maxHeight = 0.0;
  double maxWidth = 0.0;
  VDS_t* vds;
  TYRNOwned<TYRNChartLegend> legend;
  int baseType;
  TYRNConfigChart* config;
  std::vector<TYRNChartSeries*> series;
  TYRNOwned<TYRNConfigChart> ownConfig;
};
