// The converter's members: its series and data mappings, filling the chart from the source, reordering, mapping and
// unmapping, pushing value and label changes, and its configuration files.

#include "base/render/renderers/chartconverter.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/chart.h"
#include "base/render/renderers/chartfiles.h"

// ---- mappings ----

TYRNChartDataMaper::TYRNChartDataMaper(int from, int to)
    : TYRNObject(nullptr, nullptr), source(from), destination(to) {}

TYRNChartDataMaper::~TYRNChartDataMaper() = default;

// ---- converter ----

TYRNChartDataConverter::TYRNChartDataConverter(TYRNChart* target) : TYRNObject(nullptr, nullptr), chart(target) {
  mcRegisterTYRNClass("TYRNChartDataConverter", "TYRNObject", nullptr);
}

TYRNChartDataConverter::~TYRNChartDataConverter() {
  // The mappings belong to the converter alone.
  for (auto* list : {&dataMappings, &seriesMappings}) {
    std::vector<TYRNChartDataMaper*> gone;
    gone.swap(*list);
    for (TYRNChartDataMaper* m : gone) m->DestroyNow();
  }
  DestroyStringList(header);
}

int TYRNChartDataConverter::Serialize(PTNSubTree* tree) const { return tree ? 1 : 0; }

int TYRNChartDataConverter::Deserialize(const PTNSubTree* tree) { return tree ? 1 : 0; }

// The header declares these pure, so a derived class must override them, but the bodies can still
// be called by qualified name as neutral answers: 0.0 for values, empty text for labels.
double TYRNChartDataConverter::GetSourceDataX(int, int) { return 0.0; }
double TYRNChartDataConverter::GetSourceDataY(int, int) { return 0.0; }
const char* TYRNChartDataConverter::GetSourceDataLabel(int, int) { return ""; }
const char* TYRNChartDataConverter::GetSourceSeriesLabel(int) { return ""; }
void TYRNChartDataConverter::InitMapping() {}

namespace {

// The chart keeps copies of what it is given; the source's text may live in
// a buffer the next question overwrites.
std::string Copied(const char* text) { return text ? text : ""; }

}  // namespace

// The label is copied before the x and y questions are asked, because answering those may
// overwrite the buffer it came from.
void TYRNChartDataConverter::SetPoint(int series, int data, int sourceSeries, int sourceData) {
  const std::string label = Copied(GetSourceDataLabel(sourceSeries, sourceData));
  chart->SetData(series, data, GetSourceDataX(-1, sourceData), GetSourceDataY(sourceSeries, sourceData), label.c_str());
}

// Names the series first, then sets one point per data mapping. Row d takes its source from the
// data mapping with destination d, so the loop relies on data destinations running from 0 to count
// - 1.
void TYRNChartDataConverter::SetSeriesData(int destination, int source) {
  const std::string label = Copied(GetSourceSeriesLabel(source));
  chart->SetSeries(destination, label.c_str());
  for (int d = 0, n = GetValidDestination(CHART_MAP_DATA); d < n; ++d)
    SetPoint(destination, d, source, GetSource(CHART_MAP_DATA, d));
}

int TYRNChartDataConverter::FillChart() {
  if (!chart) return 0;
  for (TYRNChartDataMaper* m : seriesMappings) {
    const int s = m->GetDestination();
    SetSeriesData(s, GetSource(CHART_MAP_SERIES, s));
  }
  return 1;
}

// With both arguments -1 this returns the first mapping of the list, so callers that mean one
// exact pair must pass real indexes.
TYRNChartDataMaper* TYRNChartDataConverter::GetMaper(int flag, int source, int destination) const {
  for (TYRNChartDataMaper* m : List(flag))
    if ((source == -1 || m->GetSource() == source) && (destination == -1 || m->GetDestination() == destination))
      return m;
  return nullptr;
}

int TYRNChartDataConverter::IsMap(int flag, int source, int destination) const {
  return GetMaper(flag, source, destination) ? 1 : 0;
}

// Unlike GetMaper this compares exactly: -1 is no wildcard here, only the answer for "not found".
// The first match in list order wins.
int TYRNChartDataConverter::GetSource(int flag, int destination) const {
  for (TYRNChartDataMaper* m : List(flag))
    if (m->GetDestination() == destination) return m->GetSource();
  return -1;
}

int TYRNChartDataConverter::GetDestination(int flag, int source) const {
  for (TYRNChartDataMaper* m : List(flag))
    if (m->GetSource() == source) return m->GetDestination();
  return -1;
}

// The size is a free destination only while the existing ones are numbered 0 to size - 1, which
// UpdateMapper restores after each removal.
int TYRNChartDataConverter::GetValidDestination(int flag) const { return static_cast<int>(List(flag).size()); }

void TYRNChartDataConverter::UpdateMapper(int flag) {
  int position = 0;
  for (TYRNChartDataMaper* m : List(flag)) m->SetDestination(position++);
}

// Compares every pair and swaps only the sources, so the mapping objects keep their list positions
// and destinations. Sources 2, 5, 3 at destinations 0, 1, 2 become 2, 3, 5: the first pass changes
// nothing, the second exchanges 5 and 3. Equal sources never count as crossed.
void TYRNChartDataConverter::Reorder(int flag) {
  std::vector<TYRNChartDataMaper*>& list = List(flag);
  const size_t n = list.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      TYRNChartDataMaper* a = list[i];
      TYRNChartDataMaper* b = list[j];
      const bool crossed = (b->GetSource() < a->GetSource() && a->GetDestination() < b->GetDestination()) ||
                           (a->GetSource() < b->GetSource() && b->GetDestination() < a->GetDestination());
      if (crossed) {
        const int s = a->GetSource();
        a->SetSource(b->GetSource());
        b->SetSource(s);
      }
    }
  }
}

void TYRNChartDataConverter::Map(int flag, int source, int destination) {
  if (IsMap(flag, source, destination)) return;
  std::vector<TYRNChartDataMaper*>& list = List(flag);
  // Must be worked out before the push_back, since afterwards back() would be the new mapping
  // itself. An empty list never needs a reorder.
  const bool needsReorder = !list.empty() && source < list.back()->GetSource();
  auto* mapping = new TYRNChartDataMaper(source, destination);
  list.push_back(mapping);
  // After a reorder, existing destinations may carry other sources, so the chart is emptied and
  // refilled instead of receiving one addition. With sources 1, 4 mapped, adding 2 at destination
  // 2 gives 1, 2, 4, and destination 1 changes its content too. Without a chart the mappings are
  // still put in order.
  if (reorder && needsReorder) {
    Reorder(flag);
    if (chart) {
      chart->RemoveAllSeries();
      FillChart();
    }
  } else {
    UpdateChart(flag, mapping, 0);
  }
}

// The order matters: the chart is told while the mapping still exists and holds its old
// destination, then the mapping is destroyed, and only then are the remaining ones renumbered.
// Removing the middle of destinations 0, 1, 2 leaves 0, 2, which become 0, 1.
void TYRNChartDataConverter::UnMap(int flag, int source, int destination) {
  TYRNChartDataMaper* mapping = GetMaper(flag, source, destination);
  if (!mapping) return;
  std::vector<TYRNChartDataMaper*>& list = List(flag);
  list.erase(std::find(list.begin(), list.end(), mapping));
  UpdateChart(flag, mapping, 1);
  mapping->DestroyNow();
  UpdateMapper(flag);
}

void TYRNChartDataConverter::UpdateChart(int flag, TYRNChartDataMaper* mapping, int removed) {
  if (flag == CHART_MAP_SERIES)
    UpdateChartSeries(mapping, removed);
  else
    UpdateChartData(mapping, removed);
}

void TYRNChartDataConverter::UpdateChartSeries(TYRNChartDataMaper* mapping, int removed) {
  if (!chart || !mapping) return;
  if (removed)
    chart->RemoveSeries(mapping->GetDestination());
  else
    SetSeriesData(mapping->GetDestination(), mapping->GetSource());
}

// One row touches every mapped series, so this walks the series destinations from 0 up and looks
// up the source series of each. With no series mapped, the chart is not touched.
void TYRNChartDataConverter::UpdateChartData(TYRNChartDataMaper* mapping, int removed) {
  if (!chart || !mapping) return;
  for (int i = 0, n = GetValidDestination(CHART_MAP_SERIES); i < n; ++i) {
    if (removed)
      chart->RemoveData(i, mapping->GetDestination());
    else
      SetPoint(i, mapping->GetDestination(), GetSource(CHART_MAP_SERIES, i), mapping->GetSource());
  }
}

void TYRNChartDataConverter::MappingChange(int series, int data, int remove) {
  // -1 is "any" to the mapping search: a change naming neither a series nor
  // a row must not reach the first mapping through it.
  int flag = -1, source = -1;
  if (data == -1 && series >= 0) {
    flag = CHART_MAP_SERIES;
    source = series;
  } else if (series == -1 && data >= 0) {
    flag = CHART_MAP_DATA;
    source = data;
  }
  // Adding a source that is already mapped, or removing one that is not, changes no mapping. With
  // two series mapped, series 3, data -1 and remove 0 leads to Map with source 3 and destination
  // 2.
  if (flag != -1) {
    const int destination = GetDestination(flag, source);
    if (remove && destination >= 0)
      UnMap(flag, source, destination);
    else if (!remove && destination < 0)
      Map(flag, source, GetValidDestination(flag));
  }
  if (chart) chart->DrawChart();
}

// Pushes only the y value; the x value and label stay as they were set. A source series or row
// without a mapping gives -1 and is ignored.
void TYRNChartDataConverter::DataChange(int series, int data) {
  const int s = GetDestination(CHART_MAP_SERIES, series);
  const int d = GetDestination(CHART_MAP_DATA, data);
  if (chart && s >= 0 && d >= 0) chart->ChangeDataYValue(s, d, GetSourceDataY(series, data));
}

void TYRNChartDataConverter::SeriesLabelChange(int series, int) {
  const int s = GetDestination(CHART_MAP_SERIES, series);
  if (!chart || s < 0) return;
  const std::string label = Copied(GetSourceSeriesLabel(series));
  chart->SetSeries(s, label.c_str());
}

// The text is read once, for the given source series, and set on that row in every mapped series.
// The series itself need not be mapped; only the row must be.
void TYRNChartDataConverter::DataLabelChange(int series, int data) {
  const int d = GetDestination(CHART_MAP_DATA, data);
  if (!chart || d < 0) return;
  const std::string label = Copied(GetSourceDataLabel(series, data));
  for (TYRNChartDataMaper* m : seriesMappings) chart->ChangeDataLabel(m->GetDestination(), d, label.c_str());
}

// ---- configuration files ----

char* TYRNChartDataConverter::GetConfigFileName() { return _HString("Test"); }

void TYRNChartDataConverter::DiscardWarnings(const char* text) {
  ::Debug("TYRNChartDataConverter::DiscardWarnings:: %s\n", text ? text : "");
}

char* TYRNChartDataConverter::GetFullConfigFilePath(const char* name, int mode) {
  return ChartConfigPath(name, mode, DiscardWarnings);
}

int TYRNChartDataConverter::IsConfigFile(const char* name) { return ChartIsConfigFile(name, DiscardWarnings); }

// The lambda captures nothing, so it converts to the plain function pointer the reader expects.
// The file may recreate an object of another class; the cast then fails, the comment lines are
// left unread and the object is still returned.
TYRNObject* TYRNChartDataConverter::ReadConfigFile(const char* name) {
  return ChartReadConfigFile(name, DiscardWarnings, [](TYRNObject* object, FILE* file) {
    if (auto* converter = dynamic_cast<TYRNChartDataConverter*>(object)) converter->ReadHeader(file);
  });
}

// A header that is still null makes the writer use the built-in comment lines.
int TYRNChartDataConverter::WriteConfigFile(const char* name) const {
  return ChartWriteConfigFile(*this, name, header, DiscardWarnings);
}

StringList TYRNChartDataConverter::CreateHeader() { return ChartCreateHeader(); }

void TYRNChartDataConverter::ReadHeader(FILE* file) { ChartReadHeader(file, &header); }

void TYRNChartDataConverter::WriteHeader(FILE* file) const { ChartWriteHeader(file, header); }
