// The two-axis frame (axes, layout, origin, title, and nodes and shapes cut far outside the surface) and the series
// drawing of the bar, line, stacked bar and scatter charts.

#include "base/render/renderers/chartxy.h"

#include <algorithm>
#include <cmath>

#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/repfonts.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/chartaxis.h"
#include "base/render/renderers/chartdrawing.h"
#include "base/render/renderers/chartlegend.h"

namespace {

// Far outside any surface a chart is drawn on. Shapes are cut there and
// points beyond it are left out, so a huge value never hands a device a
// coordinate it cannot convert; what is visible does not change.
constexpr double kFar = 1.0e6;

// An odd, positive integer part is raised by one so the plot area splits
// evenly.
double EvenUp(double side) {
  // The fraction is kept: 335.4 becomes 336.4, while 336.4 stays. Zero and negative sides are not
  // raised.
  const long long whole = static_cast<long long>(side);
  return whole > 0 && whole % 2 != 0 ? side + 1.0 : side;
}

// Infinities end at the bounds too. NaN has no meaningful place here, so the bar and stacked loops
// drop it before they call this.
double Cut(double v) { return std::max(-kFar, std::min(kFar, v)); }

// Points are tested rather than cut, because moving one to the bound would change the slope of the
// line that leads to it. NaN and infinities fail the test.
bool Placeable(double v) { return std::isfinite(v) && std::fabs(v) <= kFar; }

// Top may lie below bottom, as it does for a negative value; the four corners then still go round
// the same kind of rectangle, below the base line.
void FillRectangle(VDS_t* vds, double left, double right, double bottom, double top) {
  const GDBVertex corners[4] = {{left, top, 0.0}, {right, top, 0.0}, {right, bottom, 0.0}, {left, bottom, 0.0}};
  OMXFilledPolygon(vds, corners, 4);
}

}  // namespace

// ---- frame ----

TYRNChartXY::TYRNChartXY(VDS_t* vds, TYRNConfigChartXY* config, int baseType) : TYRNChart(vds, config, baseType) {
  mcRegisterTYRNClass("TYRNChartXY", "TYRNChart", nullptr);
}

TYRNChartXY::~TYRNChartXY() = default;

// Builds both axes from the current configuration, so that configuration has to be in place first.
// The old axes are replaced last, once their anchors have been copied to the new ones.
void TYRNChartXY::CreateAxes(bool categories) {
  VDS_t* vds = GetChartVDS();
  TYRNConfigChartXY* config = GetXYConfig();
  TYRNChartAxisAbstract* across;
  if (categories)
    across = new TYRNChartDataAxis(vds, config->GetXAxisConfig(), this);
  else
    across = new TYRNChartNumericAxis(vds, config->GetXAxisConfig(), this);
  auto* up = new TYRNChartNumericAxis(vds, config->GetYAxisConfig(), this);
  // A quad type set by hand leaves the anchors as they were.
  if (horizontal) across->SetAxisAnchor(horizontal->GetAxisAnchor());
  if (vertical) up->SetAxisAnchor(vertical->GetAxisAnchor());
  horizontal.reset(across);
  vertical.reset(up);
}

int TYRNChartXY::Deserialize(const PTNSubTree* tree) {
  const int done = TYRNChart::Deserialize(tree);
  // The axes hold parts of the configuration, so a successful read rebuilds them through the
  // concrete chart's CreateAxis. A failed read leaves the present axes alone.
  if (done) CreateAxis();
  return done;
}

void TYRNChartXY::SetVDS(VDS_t* value) {
  TYRNChart::SetVDS(value);
  // Each axis was given the surface when it was made and draws on its own, so a change has to be
  // passed on. The tests cover a chart whose axes are not made yet.
  if (horizontal) horizontal->SetVDS(value);
  if (vertical) vertical->SetVDS(value);
}

void TYRNChartXY::DrawChart() {
  VDS_t* vds = GetChartVDS();
  if (!vds || !horizontal || !vertical) return;
  const double origin[2] = {0.0, 0.0};
  OMXSetOrigin(vds, origin);
  TYRNConfigChartXY* config = GetXYConfig();
  if (config->IsOutlineDisplay()) DrawOutline();
  if (IsEmpty()) return;
  // Comes before everything that reads the quad type: the shift of the origin, the axes and the
  // layout. A type set by hand is left as it is.
  if (!config->IsQuadSetManually()) ComputeQuadType();
  ComputeChartSpecification();
  double legendWidth = 0.0;
  if (config->IsLegendDisplay()) legendWidth = GetLegend()->Draw(vds);
  ComputeAxisSpecification();
  // Has to follow ComputeAxisSpecification, which sets both lengths anew. Only the horizontal axis
  // gives up room to the legend.
  horizontal->SetLength(horizontal->GetLength() - legendWidth);
  if (config->IsTitleDisplay()) DrawChartTitle();
  // The title is placed from the plot's lower left corner, so it is drawn before this moves the
  // origin to where the axes cross.
  AdjustApexPoint();
  // DrawAxis sets this again for quad types 3 and 4. Clearing it on each draw keeps an earlier
  // quad type from causing a second pass.
  redrawAxes = 0;
  DrawAxis();
  DrawSeries();
  // Under negative values the axes cross the series: draw them on top.
  if (redrawAxes) DrawAxis();
}

void TYRNChartXY::DrawOutline() { ChartDrawOutline(GetChartVDS(), GetConfig()); }

void TYRNChartXY::ComputeQuadType() {
  // Starting from 0 means that only negative values register, and NaN fails both comparisons. The
  // type is 1 with no negatives, 2 with negative x only, 3 with negative y only and 4 with both.
  // Values of x from 1 to 5 with a y of -3 give 3.
  double minX = 0.0, minY = 0.0;
  const int size = GetSeriesSize();
  for (int i = 0, n = GetNumOfSeries(); i < n; ++i) {
    TYRNChartSeries* s = GetSeries(i);
    for (int j = 0; j < size; ++j) {
      const double x = s->GetXDataValue(j), y = s->GetYDataValue(j);
      if (x < minX) minX = x;
      if (y < minY) minY = y;
    }
  }
  const int quad = minX >= 0.0 ? (minY >= 0.0 ? 1 : 3) : (minY >= 0.0 ? 2 : 4);
  GetXYConfig()->SetChartQuadType(quad);
  horizontal->SetAxisAnchor(quad);
  vertical->SetAxisAnchor(quad);
}

void TYRNChartXY::ComputeAxisSpecification() {
  VDS_t* vds = GetChartVDS();
  const double H = GetMaxHeight(), W = GetMaxWidth();
  // The wider label of the longer side sets the left margin.
  TYRNConfigChartLabel* label = (W > H ? vertical : horizontal)->GetConfig()->GetAxisLabelConfig();
  const double d = std::trunc(std::min(W, H));
  double f = label->GetFontSize();
  ChartSetFont(vds, label, f);
  OMXSetFontAnchor(vds, label->GetAnchor());
  // The margin below is measured with the size that came back, so it fits the label as shrunk and
  // not as configured.
  f = ChartShrinkToFit(vds, label->GetText(), f, d, 1.0);
  const double left = REPGetStringWidth(vds, f, label->GetText()) + 35.0;
  const double bottom = 60.0;
  // Both axes get the shorter of the two available lengths, so the plot is square. On a surface of
  // 600 by 400 with a label 15 wide, left is 50, a is 330 and b is 545 raised to 546; the length
  // is 330.
  const double a = EvenUp(H - 10.0 - bottom);
  const double b = EvenUp(W - 5.0 - left);
  const double length = std::min(a, b);
  // The origin names the coordinates of the surface's lower left corner, so negative values put
  // (0, 0) at the plot's corner, inside the margins.
  const double origin[2] = {-left, -bottom};
  OMXSetOrigin(vds, origin);
  horizontal->SetLength(length);
  vertical->SetLength(length);
}

void TYRNChartXY::DrawChartTitle() {
  VDS_t* vds = GetChartVDS();
  TYRNConfigChartLabel* title = GetConfig()->GetTitleConfig();
  const double across = horizontal->GetLength();
  OMXSetFontAnchor(vds, title->GetAnchor());
  ChartSetFont(vds, title, title->GetFontSize());
  ChartShrinkToFit(vds, title->GetText(), title->GetFontSize(), across - 20.0);
  // Centred on the horizontal length, from which the legend's width is already taken, and 5 above
  // the end of the vertical axis.
  ChartText(vds, title->GetText(), across / 2, vertical->GetLength() + 5.0);
}

void TYRNChartXY::AdjustApexPoint() {
  VDS_t* vds = GetChartVDS();
  // The shift is relative to the origin that ComputeAxisSpecification has just set, so it must run
  // once per draw; a second run would shift again. With a length of 330 and an origin of -50,
  // types 2 and 4 give -215, which puts the crossing point in the middle of the horizontal axis.
  double origin[2] = {vds->originX, vds->originY};
  const int quad = GetXYConfig()->GetChartQuadType();
  if (quad == 2 || quad == 4) origin[0] -= horizontal->GetLength() / 2;
  if (quad == 3 || quad == 4) origin[1] -= vertical->GetLength() / 2;
  OMXSetOrigin(vds, origin);
}

void TYRNChartXY::DrawAxis() {
  horizontal->Draw();
  vertical->Draw();
  const int quad = GetXYConfig()->GetChartQuadType();
  if (quad == 3 || quad == 4) redrawAxes = 1;
}

// Gathers what the series drawing needs, after the axis lengths and the quad type are final.
// Callers check usable before they rely on the numbers.
TYRNChartXY::Layout TYRNChartXY::GetLayout() {
  Layout l;
  GetIteratorMax(&l.groups, &l.members);
  l.categoryLength = horizontal->GetLength();
  l.valueLength = vertical->GetLength();
  const int quad = GetXYConfig()->GetChartQuadType();
  // True for types 2 and 4, the ones for which AdjustApexPoint moves the origin to the middle of
  // the horizontal axis.
  l.centred = quad != 1 && quad != 3;
  // One more interval than there are groups leaves room at the ends: a length of 300 with 4 groups
  // gives a pitch of 60.
  l.pitch = l.categoryLength / (l.groups + 1);
  const TYRNConfigChartXYAxis* values = GetXYConfig()->GetYAxisConfig();
  const double range = values->GetMaxTick() - values->GetMinTick();
  // Ticks set by hand to one value leave no scale to draw with.
  if (range > 0.0) l.scale = l.valueLength / range;
  l.usable = l.groups > 0 && l.members > 0 && l.categoryLength > 0.0 && l.valueLength > 0.0 && range > 0.0 &&
             std::isfinite(l.scale) && std::isfinite(l.pitch);
  return l;
}

void TYRNChartXY::SetDataColor(int group, int member) { ChartSetColor(GetChartVDS(), GetDataColor(group, member)); }

void TYRNChartXY::DrawNode(const TYRNChartNodeStyle* style, double x, double y) {
  VDS_t* vds = GetChartVDS();
  const GDBVertex at{x, y, 0.0};
  OMXColor_t color = style->GetNodeCenterColor();
  OMXSetColor(vds, &color);
  OMXFilledEllipse(vds, &at, style->GetNodeCenterWidth(), style->GetNodeCenterWidth());
  color = style->GetNodeOutlineColor();
  OMXSetColor(vds, &color);
  OMXSetWidth(vds, style->GetNodeOutlineWidth());
  // The stroke is centred on this radius, so its outer edge falls on the node width. A width of 5
  // with an outline of 2 gives 4, and the ring covers 3 to 5.
  const double r = style->GetNodeWidth() - style->GetNodeOutlineWidth() / 2;
  OMXEllipse(vds, &at, r, r);
}

void TYRNChartXY::DrawMembers(const Layout& l, const PointOf& point, double lineWidth, bool join,
                              const TYRNChartNodeStyle* nodes) {
  VDS_t* vds = GetChartVDS();
  // One member is followed through all groups before the next begins, which makes each member a
  // line of its own. Of four points whose second cannot be placed, only the third and fourth are
  // joined.
  for (int m = 0; m < l.members; ++m) {
    // A point that cannot be placed breaks the member's line.
    bool joined = false;
    double px = 0.0, py = 0.0;
    for (int g = 0; g < l.groups; ++g) {
      double x = 0.0, y = 0.0;
      point(g, m, &x, &y);
      const bool placed = Placeable(x) && Placeable(y);
      // Colour and width are set for each point because DrawNode changes both. A segment takes the
      // colour of the point it leads to.
      SetDataColor(g, m);
      if (join) {
        OMXSetWidth(vds, lineWidth);
        if (placed && joined) ChartLine(vds, px, py, x, y);
      }
      if (placed && nodes) DrawNode(nodes, x, y);
      joined = placed;
      px = x;
      py = y;
    }
  }
}

// ---- bar chart ----

TYRNChartBar::TYRNChartBar(VDS_t* vds, TYRNConfigChartBar* config, int baseType) : TYRNChartXY(vds, config, baseType) {
  mcRegisterTYRNClass("TYRNChartBar", "TYRNChartXY", nullptr);
  if (!config) AdoptConfig(new TYRNConfigChartBar());
  // CreateAxes reads the axis parts of the configuration, so this has to follow the adoption of a
  // default. The line, stacked and scatter constructors keep the same order.
  CreateAxis();
}

TYRNChartBar::~TYRNChartBar() = default;

void TYRNChartBar::CreateAxis() { CreateAxes(true); }

void TYRNChartBar::DrawSeries() {
  const Layout l = GetLayout();
  if (!l.usable) return;
  // The bars of a group take up at most nine tenths of the pitch, in whole units of width. A pitch
  // of 60 with 3 members gives bars of 18 and a cluster of 54, leaving 6 between groups.
  const double t = std::trunc(l.pitch * 0.9 / l.members);
  const double cluster = l.members * t;
  for (int g = 0; g < l.groups; ++g) {
    for (int m = 0; m < l.members; ++m) {
      const double length = GetDataValue(g, m) * l.scale;
      // Only NaN is dropped. Positive infinity stops at the top of the axis, and negative infinity
      // is cut at the far bound.
      if (std::isnan(length)) continue;
      // A bar past the top of the value axis stops there; one below the
      // origin runs its full length.
      const double end = Cut(length > l.valueLength ? l.valueLength : length);
      // The cluster is centred on the group's position: with three bars of 18 the first starts 27
      // to its left, and the others follow side by side.
      const double side = l.Position(g) - cluster / 2 + m * t;
      SetDataColor(g, m);
      FillRectangle(GetChartVDS(), side, side + t, 0.0, end);
    }
  }
}

// ---- line chart ----

TYRNChartLine::TYRNChartLine(VDS_t* vds, TYRNConfigChartLine* config, int baseType)
    : TYRNChartXY(vds, config, baseType) {
  mcRegisterTYRNClass("TYRNChartLine", "TYRNChartXY", nullptr);
  if (!config) AdoptConfig(new TYRNConfigChartLine());
  CreateAxis();
}

TYRNChartLine::~TYRNChartLine() = default;

void TYRNChartLine::CreateAxis() { CreateAxes(true); }

void TYRNChartLine::DrawSeries() {
  const Layout l = GetLayout();
  if (!l.usable) return;
  const auto* config = static_cast<const TYRNConfigChartLine*>(GetConfig());
  // The line's configuration doubles as its node style, and a null style turns the nodes off. The
  // lambda refers to the local layout, which is fine because DrawMembers uses it only during this
  // call.
  DrawMembers(
      l,
      [this, &l](int g, int m, double* x, double* y) {
        *x = l.Position(g);
        *y = GetDataValue(g, m) * l.scale;
      },
      config->GetLineWidth(), true, config->IsLineHasNode() ? config : nullptr);
}

// ---- stacked bar chart ----

TYRNChartStacked::TYRNChartStacked(VDS_t* vds, TYRNConfigChartStacked* config, int baseType)
    : TYRNChartXY(vds, config, baseType) {
  mcRegisterTYRNClass("TYRNChartStacked", "TYRNChartXY", nullptr);
  if (!config) AdoptConfig(new TYRNConfigChartStacked());
  CreateAxis();
}

TYRNChartStacked::~TYRNChartStacked() = default;

void TYRNChartStacked::CreateAxis() { CreateAxes(true); }

void TYRNChartStacked::GetMinMaxDataValue(double* minimum, double* maximum) {
  if (!minimum || !maximum) return;
  // The largest value is multiplied by the number of series to leave room for a full pile: three
  // series with a maximum of 40 give 120, even if no stack gets that high. The minimum stays as
  // the base class found it.
  TYRNChart::GetMinMaxDataValue(minimum, maximum);
  *maximum *= GetNumOfSeries();
}

void TYRNChartStacked::DrawSeries() {
  const Layout l = GetLayout();
  if (!l.usable) return;
  const double t = std::trunc(l.pitch * 0.6);
  for (int g = 0; g < l.groups; ++g) {
    const double centre = l.Position(g);
    // Each segment starts where the last one ended, so a negative value lowers the base for those
    // after it: lengths of 50 and -20 leave it at 30. The running sum is kept uncut and only the
    // drawn edges are cut, so later segments keep their true place.
    double base = 0.0;
    for (int m = 0; m < l.members; ++m) {
      const double length = GetDataValue(g, m) * l.scale;
      // Stacking on an infinite segment would leave nothing placeable
      // above it.
      if (!std::isfinite(length)) continue;
      const double top = base + length;
      SetDataColor(g, m);
      FillRectangle(GetChartVDS(), centre - t / 2, centre + t / 2, Cut(base), Cut(top));
      base = top;
    }
  }
}

// ---- scatter chart ----

TYRNChartScatter::TYRNChartScatter(VDS_t* vds, TYRNConfigChartScatter* config, int baseType)
    : TYRNChartXY(vds, config, baseType) {
  mcRegisterTYRNClass("TYRNChartScatter", "TYRNChartXY", nullptr);
  if (!config) AdoptConfig(new TYRNConfigChartScatter());
  CreateAxis();
}

TYRNChartScatter::~TYRNChartScatter() = default;

// Both axes are numeric here, since x is a measured value and not the position of a group.
void TYRNChartScatter::CreateAxis() { CreateAxes(false); }

void TYRNChartScatter::DrawSeries() {
  const Layout l = GetLayout();
  const TYRNConfigChartXYAxis* across = GetXYConfig()->GetXAxisConfig();
  const double range = across->GetMaxTick() - across->GetMinTick();
  // The horizontal ticks need their own check, as usable covers only the value axis. Written this
  // way, the test also turns away a NaN range.
  if (!l.usable || !(range > 0.0)) return;
  const double kx = l.categoryLength / range;
  const auto* config = static_cast<const TYRNConfigChartScatter*>(GetConfig());
  // For base type 0 the group is the point's index and the member its series; for any other type
  // the two swap roles. The x lookup below has to follow the same rule as GetDataValue, or x and y
  // would come from different points.
  const bool base = GetChartBaseType() != 0;
  // Nodes are drawn for every point that can be placed, while the points are joined by lines only
  // for scatter type 1.
  DrawMembers(
      l,
      [&](int g, int m, double* x, double* y) {
        // The x value of the very point whose y value (g, m) names.
        TYRNChartSeries* s = GetSeries(base ? g : m);
        *x = (s ? s->GetXDataValue(base ? m : g) : 0.0) * kx;
        *y = GetDataValue(g, m) * l.scale;
      },
      config->GetScatterLineWidth(), config->GetScatterType() == 1, config);
}
