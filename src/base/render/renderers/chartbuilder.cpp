// The chart factory's kinds and the builder's members: serializing the chart's kind, legend and configuration,
// recreating a chart from them, and its configuration files.

#include "base/render/renderers/chartbuilder.h"

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/chart.h"
#include "base/render/renderers/chartconverter.h"
#include "base/render/renderers/chartfiles.h"
#include "base/render/renderers/chartpie.h"
#include "base/render/renderers/chartxy.h"
#include "base/xom/parsetree.h"

// ---- factory ----

TYRNChart* TYRNChartFactory::CreateChart(int type) {
  switch (type) {
    case CHART_BAR:
      return new TYRNChartBar(nullptr, nullptr, 0);
    case CHART_LINE:
      return new TYRNChartLine(nullptr, nullptr, 0);
    case CHART_STACKED:
      return new TYRNChartStacked(nullptr, nullptr, 0);
    case CHART_SCATTER:
      return new TYRNChartScatter(nullptr, nullptr, 0);
    case CHART_PIE:
      return new TYRNChartPie(nullptr, nullptr, 0);
    default:
      return nullptr;
  }
}

// ---- builder ----

TYRNChartBuilder::TYRNChartBuilder(TYRNChart* given, TYRNChartDataConverter* givenConverter)
    : TYRNObject(nullptr, nullptr), chart(given), converter(givenConverter) {
  mcRegisterTYRNClass("TYRNChartBuilder", "TYRNObject", Create);
}

TYRNChartBuilder::~TYRNChartBuilder() {
  chart = nullptr;
  converter = nullptr;
  DestroyStringList(header);
}

int TYRNChartBuilder::Serialize(PTNSubTree* tree) const {
  if (!tree) return 0;
  if (chart) {
    tree->AddChild(new PTNInteger("ChartType", chart->GetType()));
    auto* chartTree = new PTNSubTree("Chart");
    tree->AddChild(chartTree);
    chart->Serialize(chartTree);
  }
  // Written even without a converter, so that a builder read back from a
  // file (which has none) writes the same tree again.
  auto* converterTree = new PTNSubTree("DataConverter");
  tree->AddChild(converterTree);
  if (converter) converter->Serialize(converterTree);
  return 1;
}

int TYRNChartBuilder::Deserialize(const PTNSubTree* tree) {
  if (!tree) return 0;
  if (tree->GetChild("ChartType")) {
    TYRNChart* made = TYRNChartFactory::CreateChart(tree->GetChildAsInteger("ChartType"));
    // Nothing outside refers to a chart the builder made before; a chart
    // it was handed remains its owner's.
    if (madeChart && chart) chart->DestroyNow();
    chart = made;
    madeChart = made ? 1 : 0;
  }
  if (const auto* chartTree = static_cast<const PTNSubTree*>(tree->GetChild("Chart", "PTNSubTree")))
    if (chart) chart->Deserialize(chartTree);
  // A stored "DataConverter" is not recreated: the client supplies its own.
  return 1;
}

TYRNObject* TYRNChartBuilder::Create(TYRNObject*, const char* name, PTNSubTree* tree) {
  auto* builder = new TYRNChartBuilder(nullptr, nullptr);
  // The stored name, not a fresh one made from an address: a builder read
  // from a file writes the file back unchanged.
  if (name && *name) builder->SetName(name);
  if (!builder->Deserialize(tree)) {
    builder->DestroyNow();
    return nullptr;
  }
  return builder;
}

// ---- configuration files ----

char* TYRNChartBuilder::GetConfigFileName() { return _HString("Test"); }

void TYRNChartBuilder::DiscardWarnings(const char* text) {
  ::Debug("TYRNChartBuilder::DiscardWarnings:: %s\n", text ? text : "");
}

char* TYRNChartBuilder::GetFullConfigFilePath(const char* name, int mode) {
  return ChartConfigPath(name, mode, DiscardWarnings);
}

int TYRNChartBuilder::IsConfigFile(const char* name) { return ChartIsConfigFile(name, DiscardWarnings); }

TYRNObject* TYRNChartBuilder::ReadConfigFile(const char* name) {
  return ChartReadConfigFile(name, DiscardWarnings, [](TYRNObject* object, FILE* file) {
    if (auto* builder = dynamic_cast<TYRNChartBuilder*>(object)) builder->ReadHeader(file);
  });
}

int TYRNChartBuilder::WriteConfigFile(const char* name) const {
  return ChartWriteConfigFile(*this, name, header, DiscardWarnings);
}

StringList TYRNChartBuilder::CreateHeader() { return ChartCreateHeader(); }

void TYRNChartBuilder::ReadHeader(FILE* file) { ChartReadHeader(file, &header); }

void TYRNChartBuilder::WriteHeader(FILE* file) const { ChartWriteHeader(file, header); }
