// The pie chart's drawing: the grid of cells, one pie per group with its slices of positive values, the leader lines,
// the data and group labels, the legend and the title.

#include "base/render/renderers/chartpie.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/chartdrawing.h"
#include "base/render/renderers/chartlegend.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// An odd, positive integer part is lowered by one so the area splits evenly.
double EvenSide(double side) {
  // The fraction is kept: 341.5 becomes 340.5, while 340.5 stays. Zero and negative sides pass
  // through unchanged.
  const long long whole = static_cast<long long>(side);
  return whole > 0 && whole % 2 != 0 ? side - 1.0 : side;
}

// A value a pie can take a share of: NaN, infinities and non-positive
// values never reach the sum or a slice.
bool Counts(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

TYRNChartPie::TYRNChartPie(VDS_t* vds, TYRNConfigChartPie* config, int baseType) : TYRNChart(vds, config, baseType) {
  mcRegisterTYRNClass("TYRNChartPie", "TYRNChart", nullptr);
  // The default has to be in place before any drawing, because PieConfig casts whatever GetConfig
  // returns to the pie type without a check.
  if (!config) AdoptConfig(new TYRNConfigChartPie());
}

TYRNChartPie::~TYRNChartPie() = default;

// Applies the same test as DrawSeries, so the shares of one pie add up to 100. The values 30, -5,
// NaN and 10 give 40; a group with nothing to count gives 0. Large finite values can still
// overflow to infinity, which DrawSeries tests for.
double TYRNChartPie::GetTotalDataSum(int group) {
  int groups = 0, members = 0;
  GetIteratorMax(&groups, &members);
  double sum = 0.0;
  for (int m = 0; m < members; ++m) {
    const double v = GetDataValue(group, m);
    if (Counts(v)) sum += v;
  }
  return sum;
}

void TYRNChartPie::DrawChart() {
  VDS_t* vds = GetChartVDS();
  if (!vds) return;
  const double origin[2] = {0.0, 0.0};
  OMXSetOrigin(vds, origin);
  TYRNConfigChartPie* config = PieConfig();
  if (config->IsOutlineDisplay()) DrawOutline();
  // An empty chart still shows its outline, but no legend, title or slices.
  if (IsEmpty()) return;
  ComputeChartSpecification();
  double legendWidth = 0.0;
  if (config->IsLegendDisplay()) legendWidth = GetLegend()->Draw(vds);
  ComputeAxisSpecification();
  // The legend's width has to come off after ComputeAxisSpecification, which sets the area anew on
  // each draw. Only the width shrinks, so the area is no longer square: a side of 340 and a legend
  // of 70 leave 270 by 340. The title and the grid that follow use the reduced width.
  pieAreaWidth -= legendWidth;
  if (config->IsTitleDisplay()) DrawChartTitle();
  DrawSeries();
}

void TYRNChartPie::DrawOutline() { ChartDrawOutline(GetChartVDS(), GetConfig()); }

void TYRNChartPie::ComputeAxisSpecification() {
  VDS_t* vds = GetChartVDS();
  pieBottom = 20.0;
  pieLeft = 20.0;
  // A surface of 600 by 400 gives a height of 340 and a width of 555, lowered to 554. The smaller
  // of the two, 340, then becomes both sides.
  pieAreaHeight = EvenSide(static_cast<double>(vds->pixHeight) - 60.0);
  pieAreaWidth = EvenSide(static_cast<double>(vds->pixWidth) - 45.0);
  const double side = pieAreaWidth < pieAreaHeight ? pieAreaWidth : pieAreaHeight;
  pieAreaWidth = pieAreaHeight = side;
}

void TYRNChartPie::DrawChartTitle() {
  VDS_t* vds = GetChartVDS();
  TYRNConfigChartLabel* title = GetConfig()->GetTitleConfig();
  OMXSetFontAnchor(vds, title->GetAnchor());
  ChartSetFont(vds, title, title->GetFontSize());
  ChartShrinkToFit(vds, title->GetText(), title->GetFontSize(), GetMaxWidth() - 20.0);
  // Centred over the pie area rather than the surface: a width of 270 and a left margin of 20 put
  // it at 155, clear of the legend's share.
  ChartText(vds, title->GetText(), pieAreaWidth / 2 + pieLeft, GetMaxHeight());
}

void TYRNChartPie::GetGrid(int* columns, int* rows) {
  const int n = GetChartBaseType() == 0 ? GetSeriesSize() : GetNumOfSeries();
  // The column count is the rounded square root, and adding 0.99 rounds the rows up, so that every
  // pie has a cell. Five pies give 2 columns and 3 rows, seven give 3 and 3. With no pies both are
  // 0, which avoids the division and makes DrawSeries stop.
  int c = static_cast<int>(std::sqrt(static_cast<double>(n)) + 0.5);
  int r = c > 0 ? static_cast<int>(static_cast<double>(n) / c + 0.99) : 0;
  if (columns) *columns = c;
  if (rows) *rows = r;
}

void TYRNChartPie::DrawGridLine(int columns, int rows) {
  VDS_t* vds = GetChartVDS();
  TYRNConfigChartPie* config = PieConfig();
  ChartSetColor(vds, config->GetGridLineColor());
  OMXSetWidth(vds, config->GetGridLineWidth());
  const double w = pieAreaWidth, h = pieAreaHeight;
  // Only the lines between cells are drawn: three columns give two lines, a single column none.
  for (int i = 1; i < columns; ++i) {
    const double x = pieLeft + i * w / columns;
    ChartLine(vds, x, pieBottom, x, pieBottom + h);
  }
  for (int i = 1; i < rows; ++i) {
    const double y = pieBottom + i * h / rows;
    ChartLine(vds, pieLeft, y, pieLeft + w, y);
  }
}

void TYRNChartPie::DrawSeries() {
  VDS_t* vds = GetChartVDS();
  if (!vds) return;
  TYRNConfigChartPie* config = PieConfig();
  int columns = 0, rows = 0;
  GetGrid(&columns, &rows);
  if (columns < 1 || rows < 1) return;
  const double ch = pieAreaHeight / rows;
  const double cw = pieAreaWidth / columns;
  // The radius follows the cell's height alone. A cell 180 high gives 40, and the leader lines and
  // labels reach out to 1.5 radii, 60, within the half height of 90.
  const double r = ch * 2.0 / 9.0;
  if (config->IsGridLineDisplay()) DrawGridLine(columns, rows);
  int groups = 0, members = 0;
  GetIteratorMax(&groups, &members);
  if (groups < 1) return;
  int column = 1, row = 1;
  for (int g = 0; g < groups; ++g) {
    const double cx = pieLeft + (column - 0.5) * cw;
    const double cy = pieBottom + pieAreaHeight - (row - 0.5) * ch;
    // Cells fill from left to right and from the top row down. The step is taken before the total
    // is checked, so a group without a pie still uses up its cell and later pies keep their
    // places.
    if (++column > columns) {
      column = 1;
      ++row;
    }
    const double total = GetTotalDataSum(g);
    // Drawn ahead of the check on the total, so a group with nothing to show still has its name.
    if (config->IsPieLabelDisplay()) DrawPieLabel(cx, cy, ch, g);
    // A sum that overflowed leaves no share to take.
    if (!Counts(total)) continue;
    const GDBVertex centre{cx, cy, 0.0};
    // The first slice starts at angle 0, to the right of the centre, and the slices go round
    // counterclockwise.
    GDBVertex p{cx + r, cy, 0.0};
    double angle = 0.0;
    for (int m = 0; m < members; ++m) {
      const double v = GetDataValue(g, m);
      if (!Counts(v)) continue;
      // A value of 30 in a total of 40 has a share of 75 percent and a sweep of 270 degrees.
      const double share = v / total * 100.0;
      const double sweep = share * 360.0 * 0.01;
      const double next = angle + sweep;
      // A sliver under a degree is left to the next slice drawn, which
      // starts from the same edge point and so covers it.
      if (sweep < 1.0) {
        // Only the angle moves on while p stays. After a sliver of 0.6 degrees, a slice of 90 runs
        // from the edge point at 0 to the one at 90.6.
        angle = next;
        continue;
      }
      // The slice that completes the circle ends on exactly the point where the first one began,
      // so rounding in the sine and cosine leaves no gap.
      GDBVertex q{cx + r, cy, 0.0};
      if (std::fabs(next - 360.0) >= 1e-9)
        q = {cx + r * std::cos(next * kDegree), cy + r * std::sin(next * kDegree), 0.0};
      ChartSetColor(vds, GetDataColor(g, m));
      DrawPie(p, q, centre, r, sweep);
      if (config->IsDataLineDisplay()) DrawLineLabel(p, centre, r, sweep);
      if (config->IsDataLabelDisplay()) DrawPieDataLabel(p, centre, r, sweep, share);
      // p may move only now: the slice, its line and its label all work out their start angle from
      // it.
      p = q;
      angle = next;
    }
  }
}

void TYRNChartPie::DrawPie(const GDBVertex& p, const GDBVertex& q, const GDBVertex& c, double r, double d) {
  VDS_t* vds = GetChartVDS();
  // The arc gets one point per whole degree, and q closes the remaining fraction. A sweep of 90.5
  // gives the centre, p, 90 arc points, q and the centre again: 94 points, the k + 4 reserved.
  const int k = static_cast<int>(d);
  const double a0 = std::atan2(p.y - c.y, p.x - c.x);
  std::vector<GDBVertex> slice;
  slice.reserve(static_cast<size_t>(k) + 4);
  slice.push_back(c);
  slice.push_back(p);
  for (int j = 1; j <= k; ++j) {
    const double a = a0 + j * kDegree;
    slice.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a), 0.0});
  }
  slice.push_back(q);
  slice.push_back(c);
  const int count = static_cast<int>(slice.size());
  OMXFilledPolygon(vds, slice.data(), count);
  TYRNConfigChartPie* config = PieConfig();
  if (config->IsPieOutlineDisplay()) {
    ChartSetColor(vds, config->GetPieOutlineColor());
    OMXSetWidth(vds, config->GetPieOutlineWidth());
    // The list begins and ends at the centre, so the same points draw a closed outline with both
    // straight edges.
    OMXLine(vds, slice.data(), count);
  }
}

void TYRNChartPie::DrawLineLabel(const GDBVertex& p, const GDBVertex& c, double r, double d) {
  VDS_t* vds = GetChartVDS();
  TYRNConfigChartPie* config = PieConfig();
  // The slice's middle direction: its start angle plus half its sweep. The line runs along it from
  // half a radius inside the slice to 1.5 radii, the point where DrawPieDataLabel puts the text.
  const double b = std::atan2(p.y - c.y, p.x - c.x) + d / 2 * kDegree;
  ChartSetColor(vds, config->GetDataLineColor());
  OMXSetWidth(vds, config->GetDataLineWidth());
  ChartLine(vds, c.x + 0.5 * r * std::cos(b), c.y + 0.5 * r * std::sin(b), c.x + 1.5 * r * std::cos(b),
            c.y + 1.5 * r * std::sin(b));
}

void TYRNChartPie::DrawPieDataLabel(const GDBVertex& p, const GDBVertex& c, double r, double d, double share) {
  VDS_t* vds = GetChartVDS();
  TYRNConfigChartLabel* label = PieConfig()->GetDataLabelConfig();
  const double b = std::atan2(p.y - c.y, p.x - c.x) + d / 2 * kDegree;
  char text[64];
  std::snprintf(text, sizeof text, " %.2f %% ", share);
  // Labels on the left half end at their position so they stay clear of
  // the pie.
  const bool left = (b > kPi / 2 && b < 3 * kPi / 2) || (b > -3 * kPi / 2 && b < -kPi / 2);
  const OMXAnchor2_t anchor{left ? 2 : 0, 0.0};
  ChartSetColor(vds, label->GetColor());
  ChartSetFont(vds, label, label->GetFontSize());
  OMXSetFontAnchor(vds, &anchor);
  ChartText(vds, text, c.x + 1.5 * r * std::cos(b), c.y + 1.5 * r * std::sin(b));
}

void TYRNChartPie::DrawPieLabel(double cx, double cy, double ch, int group) {
  VDS_t* vds = GetChartVDS();
  TYRNConfigChartLabel* label = PieConfig()->GetLabelConfig();
  ChartSetColor(vds, label->GetColor());
  ChartSetFont(vds, label, label->GetFontSize());
  OMXSetFontAnchor(vds, label->GetAnchor());
  const char* text = GetDataLabel(group);
  // The label goes 2 above the cell's lower edge. A cell 180 high centred at 270 puts it at 182.
  ChartText(vds, text ? text : "", cx, cy - ch / 2 + 2);
}
