// The bridge from a client's table of values to a chart. A converter keeps
// two ordered lists of index mappings, series (columns) and data (rows),
// from the client's source indexes to the chart's destination indexes, and
// pushes values, labels and removals into the chart whenever a mapping or
// a source value changes. A client derives from it and answers the source
// questions from its own table.
//
// Converter and builder also read and write chart configuration files: the
// object's serialization tree after a few comment lines.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>
#include <vector>

#include "base/render/objects/tyrnobject.h"

class TYRNChart;
typedef char** StringList;

// One mapping of a source index onto a destination index.
class ZYQ_API TYRNChartDataMaper : public TYRNObject {
 public:
  TYRNChartDataMaper(int source, int destination);
  ~TYRNChartDataMaper() override;

  int GetSource() const { return source; }
  void SetSource(int value) { source = value; }
  int GetDestination() const { return destination; }
  void SetDestination(int value) { destination = value; }

 private:
  int source;
  int destination;
};

// List flags of the mapping operations.
enum { CHART_MAP_DATA = 0, CHART_MAP_SERIES = 1 };

class ZYQ_API TYRNChartDataConverter : public TYRNObject {
 public:
  // The chart is not owned; it may be null until SetChart.
  explicit TYRNChartDataConverter(TYRNChart* chart);
  // Destroys the mappings and the header lines.
  ~TYRNChartDataConverter() override;

  const char* GetClassName() const override { return "TYRNChartDataConverter"; }
  // A plain converter stores nothing; both answer 0 only without a tree.
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  // ---- what a derived converter answers from its table ----
  // The series index of the x value is always -1. The texts stay the
  // converter's; the converter copies them before the chart sees them.
  virtual double GetSourceDataX(int series, int data) = 0;
  virtual double GetSourceDataY(int series, int data) = 0;
  virtual const char* GetSourceDataLabel(int series, int data) = 0;
  virtual const char* GetSourceSeriesLabel(int series) = 0;
  // Left to the client to call, to set up its first mappings.
  virtual void InitMapping() = 0;

  void SetChart(TYRNChart* value) { chart = value; }
  TYRNChart* GetChart() const { return chart; }
  void SetReorder(int on) { reorder = on; }
  int IsReorder() const { return reorder; }

  // Sets every mapped series and its data points in the chart; 0 without
  // a chart.
  int FillChart();
  // Adds the mapping unless that pair is mapped already. A source below
  // the last one's makes, with the reorder flag set, a reorder and a
  // rebuilt chart; otherwise the chart takes the new series or row.
  void Map(int flag, int source, int destination);
  int IsMap(int flag, int source, int destination) const;
  // -1 when no mapping has that destination (source).
  int GetSource(int flag, int destination) const;
  int GetDestination(int flag, int source) const;
  // The next free destination: the list's size.
  int GetValidDestination(int flag) const;
  // Numbers the destinations 0 .. count - 1 in list order.
  void UpdateMapper(int flag);
  // Exchanges sources so that ascending destinations carry ascending
  // sources.
  void Reorder(int flag);
  void UpdateChart(int flag, TYRNChartDataMaper* mapping, int removed);

  // ---- the client's change notifications ----
  // data -1 names a series, series -1 a data row: mapped (at the end) or
  // unmapped by the remove flag. The chart is redrawn in every case.
  void MappingChange(int series, int data, int remove);
  void DataChange(int series, int data);
  void SeriesLabelChange(int series, int data);
  void DataLabelChange(int series, int data);

  // ---- configuration files ----
  static char* GetConfigFileName();
  static int IsConfigFile(const char* name);
  // The object recreated from the file "$USERHOME/<name>.prf" whose first
  // subtree is named <name>; null when there is none.
  static TYRNObject* ReadConfigFile(const char* name);
  static void DiscardWarnings(const char* text);
  // Mode 1: an existing "<name>.prf" or "<name>.cfg" of the etc trees;
  // mode 0: the user's "$USERHOME/<name>.prf". Freed by the caller.
  static char* GetFullConfigFilePath(const char* name, int mode);
  // 1 written, 0 for a refused name, no tree, or a file that could not be
  // opened or written.
  int WriteConfigFile(const char* name) const;
  // The built-in comment lines, ended by an empty entry; the caller frees
  // the list.
  static StringList CreateHeader();
  void ReadHeader(FILE* file);
  void WriteHeader(FILE* file) const;
  const char* const* GetHeader() const { return header; }

 protected:
  void UnMap(int flag, int source, int destination);
  // The first mapping matching the source and destination, -1 matching
  // any; null when none.
  TYRNChartDataMaper* GetMaper(int flag, int source, int destination) const;
  void UpdateChartSeries(TYRNChartDataMaper* mapping, int removed);
  void UpdateChartData(TYRNChartDataMaper* mapping, int removed);

 private:
  std::vector<TYRNChartDataMaper*>& List(int flag) { return flag ? seriesMappings : dataMappings; }
  const std::vector<TYRNChartDataMaper*>& List(int flag) const { return flag ? seriesMappings : dataMappings; }
  // Sets the data points of the chart's series at destination from the
  // source series, one per data mapping.
  void SetSeriesData(int destination, int source);
  void SetPoint(int series, int data, int sourceSeries, int sourceData);

  std::vector<TYRNChartDataMaper*> dataMappings;
  std::vector<TYRNChartDataMaper*> seriesMappings;
  TYRNChart* chart;
  int reorder = 1;
  StringList header = nullptr;
};
