// The chart's shared members: data points and series, the chart's palette, the data grouped by base type, adding,
// setting and removing series and data, and serialization.

#include "base/render/renderers/chart.h"

#include <memory>

#include "base/omxrst/fonts.h"
#include "base/omxrst/repfonts.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/chartlegend.h"
#include "base/xom/parsetree.h"

// ---- data points ----

TYRNChartData::TYRNChartData(double xValue, double yValue, TYRNConfigChartData* given)
    : x(xValue), y(yValue), config(given) {
  // A given configuration is only borrowed. Without one the point makes its own, and ownConfig
  // frees it; config points to the one in use in both cases.
  if (!config) {
    config = new TYRNConfigChartData("Data", nullptr);
    ownConfig.reset(config);
  }
}

TYRNChartData::~TYRNChartData() = default;

// ---- series ----

TYRNChartSeries::TYRNChartSeries(TYRNConfigChartSeries* given) : config(given) {
  // The same rule as for a data point: borrowed when given, otherwise made here and owned until
  // ReleaseOwnConfig.
  if (!config) {
    config = new TYRNConfigChartSeries();
    ownConfig.reset(config);
  }
}

TYRNChartSeries::~TYRNChartSeries() {
  // The series owns its points.
  for (TYRNChartData* p : points) p->DestroyNow();
}

// Gives up ownership without freeing; config still points to the object. Call it only once another
// owner has the configuration, or it leaks. For a borrowed configuration there is nothing to give
// up.
void TYRNChartSeries::ReleaseOwnConfig() { (void)ownConfig.release(); }

TYRNChartData* TYRNChartSeries::GetData(int index) const {
  // Null for an index out of range. The getters below turn that into 0 or null, which lets the
  // chart loop up to the longest series' length over shorter ones.
  return index >= 0 && index < GetDataCount() ? points[index] : nullptr;
}

double TYRNChartSeries::GetXDataValue(int index) const {
  const TYRNChartData* p = GetData(index);
  return p ? p->GetXData() : 0.0;
}

double TYRNChartSeries::GetYDataValue(int index) const {
  const TYRNChartData* p = GetData(index);
  return p ? p->GetYData() : 0.0;
}

XOMColorEx* TYRNChartSeries::GetDataColor(int index) const {
  const TYRNChartData* p = GetData(index);
  return p ? p->GetColor() : nullptr;
}

const char* TYRNChartSeries::GetDataLabel(int index) const {
  const TYRNChartData* p = GetData(index);
  return p ? p->GetLabel() : nullptr;
}

// The index is ignored and the point goes to the end: index 7 on a series of two points makes
// point 2. The chart's SetData counts on this to find the new point last.
void TYRNChartSeries::SetData(int, double x, double y, TYRNConfigChartData* dataConfig) {
  points.push_back(new TYRNChartData(x, y, dataConfig));
}

void TYRNChartSeries::RemoveData(int index) {
  TYRNChartData* gone = GetData(index);
  if (!gone) return;
  // Taken off the list before it is destroyed, so the list never holds a dead point. The points
  // after it move down by one index.
  points.erase(points.begin() + index);
  gone->DestroyNow();
}

double TYRNChartSeries::GetMaxLabelLength(VDS_t* vds) const {
  double widest = 0.0;
  for (TYRNChartData* p : points) {
    TYRNConfigChartLabel* label = p->GetConfig()->GetLabelConfig();
    // Each label may have its own font and size, so both are set before its text is measured. The
    // context is left with those of the last point.
    OMXSetFont(vds, label->GetFont());
    OMXSetFontSize(vds, label->GetFontSize());
    const double width = REPGetStringWidth(vds, label->GetFontSize(), p->GetLabel());
    if (width > widest) widest = width;
  }
  return widest;
}

// ---- chart ----

TYRNChart::TYRNChart(VDS_t* context, TYRNConfigChart* given, int base)
    : TYRNObject(nullptr, nullptr), vds(context), baseType(base), config(given) {
  mcRegisterTYRNClass("TYRNChart", "TYRNObject", nullptr);
  legend.reset(new TYRNChartLegend(this, nullptr));
}

TYRNChart::~TYRNChart() {
  // Done in the destructor's body, while the chart's own configuration still stands: members go
  // only afterwards, and the series may point into it.
  for (TYRNChartSeries* s : series) s->DestroyNow();
  series.clear();
}

// Takes ownership; a configuration adopted earlier is freed by the reset. One passed to the
// constructor stays borrowed.
void TYRNChart::AdoptConfig(TYRNConfigChart* made) {
  config = made;
  ownConfig.reset(made);
}

void TYRNChart::ComputeChartSpecification() {
  // Without a context both limits keep their values. With one of 800 by 600 pixels they become 795
  // wide and 580 high.
  if (!vds) return;
  maxHeight = static_cast<double>(vds->pixHeight) - 20.0;
  maxWidth = static_cast<double>(vds->pixWidth) - 5.0;
}

XOMColorEx* TYRNChart::SelectColor(int index) {
  static const unsigned char kPalette[10][3] = {
      {0, 255, 0},   {0, 0, 255},     {255, 0, 0},     {255, 255, 0}, {255, 0, 255},
      {255, 127, 0}, {127, 255, 127}, {127, 127, 255}, {255, 127, 0}, {255, 0, 127},
  };
  // A negative index would read before the table.
  const int i = ((index % 10) + 10) % 10;
  // The caller owns the new colour. Indexes wrap every ten entries: 12 gives entry 2, and -1 gives
  // (-1 + 10) % 10 = 9.
  return new XOMColorEx(kPalette[i][0], kPalette[i][1], kPalette[i][2]);
}

// ---- data information ----

int TYRNChart::GetSeriesSize() {
  // The length of the longest series, not the number of points in all.
  int most = 0;
  for (TYRNChartSeries* s : series)
    if (s->GetDataCount() > most) most = s->GetDataCount();
  return most;
}

TYRNChartSeries* TYRNChart::GetSeries(int index) {
  return index >= 0 && index < GetNumOfSeries() ? series[index] : nullptr;
}

TYRNChartSeries* TYRNChart::GetMaxSizeSeries() {
  TYRNChartSeries* longest = nullptr;
  for (TYRNChartSeries* s : series)
    if (!longest || s->GetDataCount() > longest->GetDataCount()) longest = s;
  return longest;
}

// What a group is depends on the base type: a series when it is not 0, otherwise one data index
// across all series. With series {1, 2, 3} and {4, 5}, group 1 sums to 4 + 5 + 0 = 9 in the first
// case and to 2 + 5 = 7 in the second.
double TYRNChart::GetTotalDataSum(int group) {
  double sum = 0.0;
  if (baseType != 0) {
    if (TYRNChartSeries* s = GetSeries(group))
      for (int j = 0, n = GetSeriesSize(); j < n; ++j) sum += s->GetYDataValue(j);
  } else {
    for (TYRNChartSeries* s : series) sum += s->GetYDataValue(group);
  }
  return sum;
}

// Gives the loop bounds that fit GetDataValue and GetDataColor. Series of 3 and 2 points make 2
// groups of 3 members for a base type other than 0, and 3 groups of 2 members for 0. Either
// pointer may be null.
void TYRNChart::GetIteratorMax(int* groups, int* members) {
  const int numSeries = GetNumOfSeries();
  const int size = GetSeriesSize();
  if (groups) *groups = baseType != 0 ? numSeries : size;
  if (members) *members = baseType != 0 ? size : numSeries;
}

// Group and member swap roles with the base type: for series {1, 2, 3} and {4, 5}, group 0 and
// member 1 give 2 when it is not 0, and 4 when it is. A missing series or point gives 0.
double TYRNChart::GetDataValue(int group, int member) {
  if (baseType != 0) {
    TYRNChartSeries* s = GetSeries(group);
    return s ? s->GetYDataValue(member) : 0.0;
  }
  TYRNChartSeries* s = GetSeries(member);
  return s ? s->GetYDataValue(group) : 0.0;
}

// When a group is a series, its members are told apart by their points' colours; otherwise each
// member is a series and has the series' colour, whatever the group.
XOMColorEx* TYRNChart::GetDataColor(int group, int member) {
  if (baseType != 0) {
    TYRNChartSeries* s = GetSeries(group);
    return s ? s->GetDataColor(member) : nullptr;
  }
  TYRNChartSeries* s = GetSeries(member);
  return s ? s->GetColor() : nullptr;
}

const char* TYRNChart::GetDataLabel(int group) {
  if (baseType != 0) {
    TYRNChartSeries* s = GetSeries(group);
    return s ? s->GetLabel() : nullptr;
  }
  // Groups run up to the longest series' length, so only that series is sure to have a point, and
  // so a label, for each of them.
  TYRNChartSeries* longest = GetMaxSizeSeries();
  return longest ? longest->GetDataLabel(group) : nullptr;
}

// The caller sets both starting values; they are only widened here, and stay as they are when
// there are no points. Series shorter than the longest count as 0 past their end.
void TYRNChart::GetMinMaxDataValue(double* minimum, double* maximum) {
  if (!minimum || !maximum) return;
  const int size = GetSeriesSize();
  for (TYRNChartSeries* s : series) {
    for (int j = 0; j < size; ++j) {
      const double v = s->GetYDataValue(j);
      if (!(v >= *minimum)) *minimum = v;
      if (v > *maximum) *maximum = v;
    }
  }
}

// ---- data operations ----

void TYRNChart::AddSeries(TYRNChartSeries* added) {
  if (!added) return;
  series.push_back(added);
  // The chart's configuration gets the series' configuration first, and only then does the series
  // give up its ownership. Without a chart configuration the series goes on owning it.
  if (config) {
    config->AddSeriesConfig(added->GetConfig());
    added->ReleaseOwnConfig();
  }
}

void TYRNChart::RemoveSeries(int index) {
  TYRNChartSeries* gone = GetSeries(index);
  if (!gone) return;
  // Taken off the list before it is destroyed; later series move down by one index.
  series.erase(series.begin() + index);
  gone->DestroyNow();
}

void TYRNChart::RemoveData(int seriesIndex, int dataIndex) {
  if (TYRNChartSeries* s = GetSeries(seriesIndex)) s->RemoveData(dataIndex);
}

void TYRNChart::RemoveAllSeries() {
  // Nothing refers to the dropped series any more: they go with the list.
  std::vector<TYRNChartSeries*> gone;
  gone.swap(series);
  for (TYRNChartSeries* s : gone) s->DestroyNow();
}

int TYRNChart::SetSeries(int index, const char* label) {
  TYRNChartSeries* s = GetSeries(index);
  const bool made = !s;
  // A new series is appended, so the index only chooses its configuration and colour: index 4 on
  // an empty chart makes series 0.
  if (made) s = new TYRNChartSeries(config ? config->GetConfigSeries(index) : nullptr);
  s->SetLabel(label);
  // The colour object lives only until this call returns.
  std::unique_ptr<XOMColorEx> color(SelectSeriesColor(index));
  s->SetColor(color.get());
  // Added last, so the chart's configuration receives a series whose label and colour are already
  // set.
  if (made) AddSeries(s);
  return 1;
}

// Returns 0 only when the series does not exist. A point already at the index is changed in place;
// otherwise a new one is appended.
int TYRNChart::SetData(int seriesIndex, int dataIndex, double x, double y, const char* label) {
  TYRNChartSeries* s = GetSeries(seriesIndex);
  if (!s) return 0;
  if (TYRNChartData* p = s->GetData(dataIndex)) {
    p->SetXData(x);
    p->SetYData(y);
    p->SetLabel(label);
    return 1;
  }
  // Looked up by data index alone, not by series. One found here is used as it stands: the label
  // given is not applied and no colour is chosen.
  TYRNConfigChartData* dataConfig = config ? config->GetConfigData(dataIndex) : nullptr;
  std::unique_ptr<XOMColorEx> color;
  if (!dataConfig) color.reset(SelectDataColor(dataIndex));
  if (!dataConfig && config) {
    // Made with the label and colour already in it and handed to the chart's configuration, so the
    // point only borrows it.
    dataConfig = new TYRNConfigChartData(label, color.get());
    config->AddDataConfig(dataConfig);
  }
  s->SetData(dataIndex, x, y, dataConfig);
  if (!dataConfig) {
    // Without a chart configuration to keep it, the point keeps its own.
    TYRNChartData* p = s->GetData(s->GetDataCount() - 1);
    p->SetLabel(label);
    p->SetColor(color.get());
  }
  return 1;
}

void TYRNChart::ChangeDataXValue(int seriesIndex, int dataIndex, double value) {
  TYRNChartSeries* s = GetSeries(seriesIndex);
  // A series or point that does not exist is passed over silently, here and in the two methods
  // below.
  if (TYRNChartData* p = s ? s->GetData(dataIndex) : nullptr) p->SetXData(value);
}

void TYRNChart::ChangeDataYValue(int seriesIndex, int dataIndex, double value) {
  TYRNChartSeries* s = GetSeries(seriesIndex);
  if (TYRNChartData* p = s ? s->GetData(dataIndex) : nullptr) p->SetYData(value);
}

void TYRNChart::ChangeDataLabel(int seriesIndex, int dataIndex, const char* label) {
  TYRNChartSeries* s = GetSeries(seriesIndex);
  if (TYRNChartData* p = s ? s->GetData(dataIndex) : nullptr) p->SetLabel(label);
}

// ---- parse trees ----

int TYRNChart::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  auto* legendTree = new PTNSubTree("Legend");
  tree->AddChild(legendTree);
  legend->Serialize(legendTree);
  // This subtree is added even without a configuration and then stays empty. Deserialize looks
  // both subtrees up by these names.
  auto* configTree = new PTNSubTree("ChartConfig");
  tree->AddChild(configTree);
  if (config) config->Serialize(configTree);
  return 1;
}

int TYRNChart::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  // A missing subtree leaves that part of the chart as it is, and the result is still 1. A stored
  // configuration is read only into one the chart already has; none is made here.
  if (const auto* l = static_cast<const PTNSubTree*>(tree->GetChild("Legend", "PTNSubTree"))) legend->Deserialize(l);
  if (const auto* c = static_cast<const PTNSubTree*>(tree->GetChild("ChartConfig", "PTNSubTree")))
    if (config) config->Deserialize(c);
  return 1;
}
