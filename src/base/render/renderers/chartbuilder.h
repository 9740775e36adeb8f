// Making charts: the factory creates an empty chart of a kind; the builder
// holds a chart and its converter, stores the chart's kind, legend and
// configuration in a parse tree or a chart configuration file, and
// recreates a chart of the stored kind from one.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/render/objects/tyrnobject.h"

class TYRNChart;
class TYRNChartDataConverter;
typedef char** StringList;

class ZYQ_API TYRNChartFactory {
 public:
  // A new chart of the kind (a ChartTypeEnum_t) with no context, its
  // default configuration and base type 0; null for any other value.
  static TYRNChart* CreateChart(int type);
};

class ZYQ_API TYRNChartBuilder : public TYRNObject {
 public:
  // Neither is owned.
  TYRNChartBuilder(TYRNChart* chart, TYRNChartDataConverter* converter);
  // Leaves the chart and the converter alone: a chart the builder read
  // from a tree is the caller's once it has taken it with GetChart.
  ~TYRNChartBuilder() override;

  const char* GetClassName() const override { return "TYRNChartBuilder"; }
  // "ChartType" and "Chart" (when there is a chart), then "DataConverter".
  int Serialize(PTNSubTree* tree) const override;
  // A stored kind replaces the chart with a new one of that kind (a chart
  // the builder made itself goes; one it was given stays its owner's),
  // which then reads its legend and configuration. The result has no
  // converter.
  int Deserialize(const PTNSubTree* tree) override;

  TYRNChart* GetChart() const { return chart; }
  TYRNChartDataConverter* GetDataConverter() const { return converter; }

  // ---- configuration files, as those of the converter ----
  static char* GetConfigFileName();
  static int IsConfigFile(const char* name);
  static TYRNObject* ReadConfigFile(const char* name);
  static void DiscardWarnings(const char* text);
  static char* GetFullConfigFilePath(const char* name, int mode);
  int WriteConfigFile(const char* name) const;
  static StringList CreateHeader();
  void ReadHeader(FILE* file);
  void WriteHeader(FILE* file) const;
  const char* const* GetHeader() const { return header; }

  // The registry's create function: a builder from the tree, or null.
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  TYRNChart* chart;
  TYRNChartDataConverter* converter;
  StringList header = nullptr;
  // Set while the chart is one that Deserialize made.
  int madeChart = 0;
};
