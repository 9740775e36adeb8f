// The legend's drawing: the rows of coloured squares and labels for series or for data points, their heights and
// widths, and the legend box with its outline and title.

#include "base/render/renderers/chartlegend.h"

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/repfonts.h"
#include "base/render/renderers/chart.h"
#include "base/render/renderers/chartdrawing.h"

// ---- items ----

TYRNChartLegendItem::TYRNChartLegendItem(TYRNChartDataInfoIF* data) : TYRNObject(nullptr, nullptr), info(data) {}

TYRNChartLegendItem::~TYRNChartLegendItem() = default;

namespace {

// The base line of entry i: entry 0 is the top row.
double RowBase(const XOMTRect<double>* rect, double itemHeight, int item) {
  // Rows sit one and a half item heights apart, counted down from the top edge. With y 0, height
  // 100 and itemHeight 10, entry 0 has its base line at 85 and entry 1 at 70, so half an item
  // height stays free above the top square.
  return rect->y + rect->height - 1.5 * itemHeight * (item + 1);
}

}  // namespace

void TYRNChartLegendItem::DrawSymbol(VDS_t* vds, int item, const XOMTRect<double>* rect, const XOMColorEx* color) {
  // The symbol is 15 wide and two less than the item height tall. Both height methods add 2 to the
  // largest font size, so the square ends up as tall as the largest label font.
  const double h = GetLegendItemHeight();
  const double r = RowBase(rect, h, item);
  ChartSetColor(vds, color);
  const GDBVertex box[4] = {
      {rect->x + 5, r, 0.0}, {rect->x + 20, r, 0.0}, {rect->x + 20, r + h - 2, 0.0}, {rect->x + 5, r + h - 2, 0.0}};
  OMXFilledPolygon(vds, box, 4);
}

void TYRNChartLegendItem::DrawLabel(VDS_t* vds, int item, const XOMTRect<double>* rect, TYRNConfigChartLabel* label,
                                    const char* text) {
  // An entry without a label configuration keeps its row and its square; only the text is left
  // out.
  if (!label) return;
  const double r = RowBase(rect, GetLegendItemHeight(), item);
  ChartSetColor(vds, label->GetColor());
  ChartSetFont(vds, label, label->GetFontSize());
  OMXSetFontAnchor(vds, label->GetAnchor());
  // The text shares the square's base line and starts 5 to the right of the square's edge at x +
  // 20. TYRNChartLegend::Draw counts on this offset of 25 when it adds 30 to the widest label.
  ChartText(vds, text, rect->x + 25, r);
}

void TYRNChartLegendItem::DrawEntries(VDS_t* vds, const XOMTRect<double>* rect, const Entry& entry) {
  // With no entries the callback is never called, so the subclasses' functions may rely on their
  // series being there.
  for (int i = 0, n = GetNumber(); i < n; ++i) {
    const XOMColorEx* color = nullptr;
    TYRNConfigChartLabel* label = nullptr;
    const char* text = nullptr;
    entry(i, &color, &label, &text);
    DrawSymbol(vds, i, rect, color);
    DrawLabel(vds, i, rect, label, text);
  }
}

int TYRNChartSeriesLegendItem::GetNumber() { return info ? info->GetNumOfSeries() : 0; }

// The largest font among the series sets one height for all rows, which RowBase needs for even
// spacing. Without series the result is 2, not 0.
double TYRNChartSeriesLegendItem::GetLegendItemHeight() {
  double largest = 0.0;
  for (int i = 0, n = GetNumber(); i < n; ++i) {
    const double size = info->GetSeries(i)->GetConfig()->GetLabelConfig()->GetFontSize();
    if (size > largest) largest = size;
  }
  return largest + 2;
}

// Each label is measured in its own font, which changes the font set on the surface. DrawLabel
// sets the font again for every row, so nothing depends on what is left here.
double TYRNChartSeriesLegendItem::GetMaxLegendLength(VDS_t* vds) {
  double widest = 0.0;
  for (int i = 0, n = GetNumber(); i < n; ++i) {
    TYRNChartSeries* s = info->GetSeries(i);
    const TYRNConfigChartLabel* label = s->GetConfig()->GetLabelConfig();
    ChartSetFont(vds, label, label->GetFontSize());
    const double width = REPGetStringWidth(vds, label->GetFontSize(), s->GetLabel());
    if (width > widest) widest = width;
  }
  return widest;
}

void TYRNChartSeriesLegendItem::Draw(VDS_t* vds, XOMTRect<double>* rect) {
  DrawEntries(vds, rect, [this](int i, const XOMColorEx** color, TYRNConfigChartLabel** label, const char** text) {
    TYRNChartSeries* s = info->GetSeries(i);
    *color = s->GetColor();
    *label = s->GetConfig()->GetLabelConfig();
    *text = s->GetLabel();
  });
}

namespace {

TYRNChartSeries* Longest(TYRNChartDataInfoIF* info) { return info ? info->GetMaxSizeSeries() : nullptr; }

}  // namespace

int TYRNChartDataLegendItem::GetNumber() {
  // The count comes from the same series that Draw takes its entries from, so each index that
  // DrawEntries passes lies within that series' data.
  TYRNChartSeries* longest = Longest(info);
  return longest ? longest->GetDataCount() : 0;
}

double TYRNChartDataLegendItem::GetLegendItemHeight() {
  double largest = 0.0;
  if (TYRNChartSeries* longest = Longest(info)) {
    for (int i = 0; i < longest->GetDataCount(); ++i) {
      const double size = longest->GetData(i)->GetConfig()->GetLabelConfig()->GetFontSize();
      if (size > largest) largest = size;
    }
  }
  return largest + 2;
}

// Widths are taken over every series, though only the longest one is listed. The box can therefore
// be wider than the labels shown in it need.
double TYRNChartDataLegendItem::GetMaxLegendLength(VDS_t* vds) {
  double widest = 0.0;
  for (int i = 0, n = info ? info->GetNumOfSeries() : 0; i < n; ++i) {
    const double width = info->GetSeries(i)->GetMaxLabelLength(vds);
    if (width > widest) widest = width;
  }
  return widest;
}

void TYRNChartDataLegendItem::Draw(VDS_t* vds, XOMTRect<double>* rect) {
  // This may be null, but then GetNumber answers 0 and the lambda, which uses it unchecked, does
  // not run.
  TYRNChartSeries* longest = Longest(info);
  DrawEntries(vds, rect, [longest](int i, const XOMColorEx** color, TYRNConfigChartLabel** label, const char** text) {
    TYRNConfigChartData* data = longest->GetData(i)->GetConfig();
    *color = data->GetColor();
    *label = data->GetLabelConfig();
    *text = data->GetLabel();
  });
}

// ---- legend ----

TYRNChartLegend::TYRNChartLegend(TYRNChartDataInfoIF* data, TYRNConfigChartLegend* given)
    : TYRNObject(nullptr, nullptr), info(data), config(given) {
  // A configuration passed in is only pointed to and has to outlive the legend; ownConfig stays
  // empty in that case.
  if (!config) {
    config = new TYRNConfigChartLegend();
    ownConfig.reset(config);
  }
  if (info && info->GetChartBaseType() != 0)
    item.reset(new TYRNChartDataLegendItem(info));
  else
    item.reset(new TYRNChartSeriesLegendItem(info));
}

TYRNChartLegend::~TYRNChartLegend() = default;

int TYRNChartLegend::Serialize(PTNSubTree* tree) const { return config->Serialize(tree); }

int TYRNChartLegend::Deserialize(const PTNSubTree* tree) { return config->Deserialize(tree); }

double TYRNChartLegend::Draw(VDS_t* vds) {
  const double H = info ? info->GetMaxHeight() : 0.0;
  const double W = info ? info->GetMaxWidth() : 0.0;
  const int n = item->GetNumber();
  const double h = item->GetLegendItemHeight();
  const double l = item->GetMaxLegendLength(vds);
  XOMTRect<double> rect;
  // This equals n rows of 1.5 h plus one h, the spacing RowBase uses, so the last row's base line
  // lies h above the bottom edge. Three entries of height 12 give 36 + 30 = 66. Without entries a
  // small empty frame is still drawn.
  rect.height = n * h + (n + 2) * h / 2;
  rect.width = l + 30;
  // The right edge stays 5 inside the chart: with W 400 and labels 40 wide, the box is 70 wide and
  // runs from 325 to 395. The next line centres it vertically.
  rect.x = W - 5 - rect.width;
  rect.y = H / 2 - rect.height / 2;
  DrawOutline(vds, rect);
  DrawTitle(vds, rect);
  item->Draw(vds, &rect);
  return rect.width;
}

void TYRNChartLegend::DrawOutline(VDS_t* vds, const XOMTRect<double>& r) {
  ChartSetColor(vds, config->GetOutlineColor());
  OMXSetWidth(vds, config->GetOutlineWidth());
  const double left = r.x, right = r.x + r.width, bottom = r.y, top = r.y + r.height;
  ChartLine(vds, left, bottom, right, bottom);
  ChartLine(vds, right, bottom, right, top);
  ChartLine(vds, right, top, left, top);
  ChartLine(vds, left, top, left, bottom);
}

// The title stands 3 above the frame, centred on it, and counts neither in the box's height nor in
// the width Draw returns.
void TYRNChartLegend::DrawTitle(VDS_t* vds, const XOMTRect<double>& r) {
  TYRNConfigChartLabel* title = config->GetTitleConfig();
  ChartSetFont(vds, title, title->GetFontSize());
  OMXSetFontAnchor(vds, title->GetAnchor());
  ChartText(vds, title->GetText(), r.x + r.width / 2, r.y + r.height + 3);
}
