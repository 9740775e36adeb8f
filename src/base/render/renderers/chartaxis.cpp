// The chart axes' drawing: tick sets (numeric ticks with their range and step, data ticks with their labels), the
// axis line, label and grid lines, and the numeric and data axes.

#include "base/render/renderers/chartaxis.h"

#include <climits>
#include <cmath>
#include <string>

#include "base/low/utilities.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/render/renderers/chart.h"
#include "base/render/renderers/chartdrawing.h"

namespace {

// Anchors 2 and 3 each centre one direction only, and 4 centres both: anchor 2 answers true for
// the horizontal axis and false for the vertical one.
bool Centred(bool horizontal, int anchor) {
  return horizontal ? (anchor == 2 || anchor == 4) : (anchor == 3 || anchor == 4);
}

// Tick values are ints; data far outside their range must not overflow
// the conversion.
int TruncatedValue(double v) {
  // The limit is 536870911, a quarter of the int range, so that ComputeTickLimits can still add 5,
  // change the sign and round up to a multiple of ten without overflow: the largest top,
  // 536870916, becomes 536870920.
  constexpr double kLimit = INT_MAX / 4;
  // Written as a negated comparison so that NaN lands here too and takes the lower limit;
  // converting it to int would be undefined.
  if (!(v > -kLimit)) return static_cast<int>(-kLimit);
  if (v > kLimit) return static_cast<int>(kLimit);
  return static_cast<int>(v);
}

}  // namespace

// ---- tick sets ----

TYRNChartAxisTick::TYRNChartAxisTick(VDS_t* context, TYRNConfigChartXYAxisTick* given, TYRNChartDataInfoIF* data)
    : TYRNObject(nullptr, nullptr), info(data), config(given), vds(context) {
  // The other methods use config without a null check, so there must be one from here on. Only a
  // configuration made here goes into ownConfig; a given one is not released by the tick set.
  if (!config) {
    config = new TYRNConfigChartXYAxisTick(0);
    ownConfig.reset(config);
  }
}

TYRNChartAxisTick::~TYRNChartAxisTick() = default;

double TYRNChartAxisTick::AxisStart(double length) const {
  return Centred(OnHorizontalAxis(), anchor) ? -length / 2 : 0.0;
}

// DrawTick draws back from the point it is given by the whole tick length, so passing half of it
// across the axis makes the mark straddle the line: length 6 runs from -3 to 3.
void TYRNChartAxisTick::DrawTickAt(double along, double spacing, int tick) {
  const double t = config->GetAxisTickLength();
  if (OnHorizontalAxis())
    DrawTick(along, t / 2, spacing, tick);
  else
    DrawTick(t / 2, along, spacing, tick);
}

// The limits come first because GetTickScale divides by the tick count that ComputeTickLimits has
// just stored in the configuration.
void TYRNChartAxisTick::Draw(double length) {
  ComputeTickLimits();
  const double s = GetTickScale(length);
  const int n = config->GetNumTicks();
  if (n <= 0 || !(s > 0.0)) return;
  // Tick i sits i steps from the axis line's start; on a centred category
  // axis that is still the centre of category i - 1.
  const double start = AxisStart(length);
  // Counting starts at 1, so the axis start itself gets no mark. A category axis of length 100
  // with 4 groups has a step of 20 and ticks at 20, 40, 60 and 80.
  for (int i = 1; i <= n; ++i) DrawTickAt(start + i * s, s, i);
}

void TYRNChartAxisTick::DrawTick(double x, double y, double spacing, int tick) {
  const double t = config->GetAxisTickLength();
  ChartSetColor(vds, config->GetAxisTickColor());
  OMXSetWidth(vds, config->GetAxisTickWidth());
  const bool horizontal = OnHorizontalAxis();
  if (horizontal)
    ChartLine(vds, x, y - t, x, y);
  else
    ChartLine(vds, x - t, y, x, y);
  const char* label = GetTickLabel(tick);
  if (!label) return;
  // The label lives in a buffer that the drawing calls may reuse.
  const std::string text(label);
  const double along = horizontal ? x : y;
  // A tick less than one unit from the origin, such as 0.8 or -0.8, keeps its mark but gets no
  // label, as the other axis passes there.
  if (config->IsDisplayTickLabel() && std::trunc(along) != 0.0) DrawTickLabel(x, y, spacing, text.c_str());
}

// The anchor code is written into the configuration itself, so each call replaces whatever code
// the label had. The offsets are worked out after ChartShrinkToFit because they depend on the font
// size it returns; horizontal labels are given the tick spacing less 2 as their room.
void TYRNChartAxisTick::DrawTickLabel(double x, double y, double spacing, const char* text) {
  TYRNConfigChartLabel* label = config->GetTickLabelConfig();
  double f = label->GetFontSize();
  ChartSetFont(vds, label, f);
  double px, py;
  if (OnHorizontalAxis()) {
    label->GetAnchor()->code = 1;
    f = ChartShrinkToFit(vds, text, f, spacing - 2);
    px = x;
    py = y - f - 4;
  } else {
    label->GetAnchor()->code = 2;
    px = x - 4;
    py = y - f;
  }
  OMXSetFontAnchor(vds, label->GetAnchor());
  ChartText(vds, text, px, py);
}

double TYRNChartAxisNumericTick::GetTickScale(double length) {
  const int n = config->GetNumTicks();
  // With n steps the last tick falls on the end of the axis: length 100 and 10 ticks give a step
  // of 10.
  return n > 0 ? length / n : 0.0;
}

// Works out the range from the data on each call unless it was set by hand, in which case the
// configuration stays untouched. For anchor 1 and a maximum of 42.7, top is 42 + 5 = 47, the space
// 5 and the ticks run from 0 to 50.
void TYRNChartAxisNumericTick::ComputeTickLimits() {
  if (config->IsTickSetManually()) return;
  double minimum = 0.0, maximum = 0.0;
  if (info) info->GetMinMaxDataValue(&minimum, &maximum);
  int top = TruncatedValue(maximum) + 5;
  int minTick = 0;
  const bool fromZero = anchor == 1 || anchor == 2;
  // Under anchors 3 and 4 the larger magnitude of the two ends serves both sides. A minimum of
  // -63.2 and a maximum of 42 give bottom -68 and top 68, hence space 7 and a range of -70 to 70.
  if (!fromZero) {
    const int bottom = TruncatedValue(minimum) - 5;
    if (top < std::abs(bottom)) top = std::abs(bottom);
    minTick = -top;
  }
  // Integer division rounded up, so that ten steps reach at least top: 47 gives 4, and as 40 is
  // short of 47, the space becomes 5.
  int space = top / 10;
  if (10 * space < top) ++space;
  const int maxTick = 10 * space;
  if (!fromZero) minTick = -maxTick;
  config->SetNumTicks(10);
  config->SetMinTick(minTick);
  config->SetMaxTick(maxTick);
  config->SetTickSpace(space);
}

const char* TYRNChartAxisNumericTick::GetTickLabel(int tick) {
  // Widened before the multiplication so that a large tick number times a large space cannot
  // overflow an int. With space 7 and minimum -70, tick 13 reads 21.
  const long long value = static_cast<long long>(tick) * config->GetTickSpace() + config->GetMinTick();
  return MkName("%lld", value);
}

void TYRNChartAxisNumericTick::Draw(double length) {
  if (!Centred(OnHorizontalAxis(), anchor) && (anchor == 1 || anchor == 2)) {
    TYRNChartAxisTick::Draw(length);
    return;
  }
  // Centred or symmetric: each tick stands where the chart draws the value
  // it names, v * length / (maximum - minimum) from the origin, on both
  // sides of it and within the axis line.
  ComputeTickLimits();
  const double space = config->GetTickSpace();
  const double minTick = config->GetMinTick();
  const double range = static_cast<double>(config->GetMaxTick()) - minTick;
  if (config->GetNumTicks() <= 0 || !(space > 0.0) || !(range > 0.0) || !(length > 0.0)) return;
  // Drawing units per data unit. A centred axis of length 280 over -70 to 70 has unit 2 and starts
  // at -140, so first is 0, last is 20 and the ticks stand 14 apart.
  const double unit = length / range;
  const double start = AxisStart(length);
  const double first = std::ceil((start / unit - minTick) / space);
  const double last = std::floor(((start + length) / unit - minTick) / space);
  for (double n = first; n <= last; ++n) {
    const double value = n * space + minTick;
    // Zero lies where the axes meet, so it gets neither mark nor label.
    if (value == 0.0) continue;
    DrawTickAt(value * unit, space * unit, static_cast<int>(n));
  }
}

double TYRNChartAxisDataTick::GetTickScale(double length) {
  const int n = config->GetNumTicks();
  // One step more than there are groups keeps both ends of the axis free of ticks. The test admits
  // n = 0, which gives the whole length, but Draw stops before using it.
  return n >= 0 ? length / (n + 1) : 0.0;
}

void TYRNChartAxisDataTick::ComputeTickLimits() {
  int groups = 0, members = 0;
  if (info) info->GetIteratorMax(&groups, &members);
  // Without a data source groups stays 0 and no ticks are drawn. The count is overwritten each
  // time, even if the configuration was set by hand.
  config->SetNumTicks(groups);
  config->SetMinTick(0);
  config->SetMaxTick(groups);
  config->SetTickSpace(1);
}

// Ticks count from 1 and groups from 0. A null label makes DrawTick stop after the mark.
const char* TYRNChartAxisDataTick::GetTickLabel(int tick) { return info ? info->GetDataLabel(tick - 1) : nullptr; }

// ---- axes ----

TYRNChartAxisAbstract::TYRNChartAxisAbstract(VDS_t* context, TYRNConfigChartXYAxis* given, TYRNChartDataInfoIF* data)
    : TYRNObject(nullptr, nullptr), info(data), config(given), vds(context) {
  if (!config) {
    config = new TYRNConfigChartXYAxis(0);
    ownConfig.reset(config);
  }
}

TYRNChartAxisAbstract::~TYRNChartAxisAbstract() {
  for (TYRNChartAxisTick* t : ticks) t->DestroyNow();
  ticks.clear();
}

TYRNChartAxisTick* TYRNChartAxisAbstract::GetTick(int index) const {
  return index >= 0 && index < GetTickCount() ? ticks[index] : nullptr;
}

// The anchor is handed over before the constructors call ComputeTickLimits, since it decides
// whether a numeric range starts at zero.
void TYRNChartAxisAbstract::AddTick(TYRNChartAxisTick* tick) {
  tick->SetAnchor(anchor);
  ticks.push_back(tick);
}

void TYRNChartAxisAbstract::SetVDS(VDS_t* value) {
  vds = value;
  for (TYRNChartAxisTick* t : ticks) t->SetVDS(value);
}

// Each tick set keeps its own copy of the anchor, so both must change together. The tick range
// follows at the next Draw, which computes the limits again.
void TYRNChartAxisAbstract::SetAxisAnchor(int value) {
  anchor = value;
  for (TYRNChartAxisTick* t : ticks) t->SetAnchor(value);
}

double TYRNChartAxisAbstract::Start() const { return Centred(IsHorizontal(), anchor) ? -length / 2 : 0.0; }

double TYRNChartAxisAbstract::End() const { return Centred(IsHorizontal(), anchor) ? length / 2 : length; }

// Label, line and ticks share one drawing context, and each sets its own colour and width before
// drawing.
void TYRNChartAxisAbstract::Draw() {
  if (config->IsAxisLabelDisplay()) DrawAxisLabel();
  DrawAxis();
  for (TYRNChartAxisTick* t : ticks) t->Draw(length);
}

void TYRNChartAxisAbstract::DrawAxis() {
  ChartSetColor(vds, config->GetAxisColor());
  OMXSetWidth(vds, config->GetAxisWidth());
  if (IsHorizontal())
    ChartLine(vds, Start(), 0.0, End(), 0.0);
  else
    ChartLine(vds, 0.0, Start(), 0.0, End());
}

void TYRNChartAxisAbstract::DrawAxisLabel() {
  TYRNConfigChartLabel* label = config->GetAxisLabelConfig();
  ChartSetColor(vds, label->GetColor());
  double f = label->GetFontSize();
  ChartSetFont(vds, label, f);
  OMXSetFontAnchor(vds, label->GetAnchor());
  const bool horizontal = IsHorizontal();
  f = ChartShrinkToFit(vds, label->GetText(), f, horizontal ? length : 50.0);
  // The label sits at the middle of its own axis line, just outside the
  // plot area: below it for the horizontal axis, left of it for the
  // vertical one.
  const double outside = -2 * (f + 3);
  double x, y;
  if (horizontal) {
    x = (anchor == 1 || anchor == 3) ? length / 2 : 0.0;
    // Under anchors 3 and 4 the plot reaches below the origin, so the label moves down by half of
    // this axis's own length as well: length 100 and size 10 give -76.
    y = (anchor == 1 || anchor == 2) ? outside : -length / 2 + outside;
  } else {
    x = (anchor == 1 || anchor == 3) ? outside : -length / 2 + outside;
    y = (anchor == 1 || anchor == 2) ? length / 2 : 0.0;
  }
  ChartText(vds, label->GetText(), x, y);
}

// In both directions a is added to x and b to y, so for a vertical axis a places the line across
// it and b shifts it along.
void TYRNChartAxisAbstract::DrawGridLine(double a, double b) {
  if (IsHorizontal())
    ChartLine(vds, Start() + a, b, End() + a, b);
  else
    ChartLine(vds, a, Start() + b, a, End() + b);
}

TYRNChartNumericAxis::TYRNChartNumericAxis(VDS_t* context, TYRNConfigChartXYAxis* given, TYRNChartDataInfoIF* data)
    : TYRNChartAxisAbstract(context, given, data) {
  // Read once: asking for a tick configuration past the list adds one and
  // raises the count.
  const int count = config->GetNumTicksType();
  if (count == 0) {
    auto* tick = new TYRNChartAxisNumericTick(vds, config->GetTickConfig(0), info);
    AddTick(tick);
    tick->ComputeTickLimits();
    // GetTickConfig(0) may already have raised the count by adding an entry; setting it leaves
    // exactly 1 whether the entry was added or found.
    config->SetNumTicksType(1);
    return;
  }
  for (int i = 0; i < count; ++i) {
    auto* tick = new TYRNChartAxisNumericTick(vds, config->GetTickConfig(i), info);
    AddTick(tick);
    tick->ComputeTickLimits();
  }
}

TYRNChartNumericAxis::~TYRNChartNumericAxis() = default;

TYRNChartDataAxis::TYRNChartDataAxis(VDS_t* context, TYRNConfigChartXYAxis* given, TYRNChartDataInfoIF* data)
    : TYRNChartAxisAbstract(context, given, data) {
  // A category axis uses only the first tick configuration, which GetTickConfig makes if the list
  // is empty.
  auto* tick = new TYRNChartAxisDataTick(vds, config->GetTickConfig(0), info);
  AddTick(tick);
  tick->ComputeTickLimits();
}

TYRNChartDataAxis::~TYRNChartDataAxis() = default;
