// The graph's construction, ranges and the transforms between graph, plot
// and pixmap, the drawing primitives owners use, the redraw, layout, axes,
// titles and legend. Zooming and output live in yxtgraphzoom.cpp.
#include "wux/yxt/yxtgraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/vector/layergeometry.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"
#include "base/raster/nicelabels.h"
#include "base/xom/dispatcher.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/pixmap.h"
#include "wux/region.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtgraphcontrols.h"
#include "wux/yxt/yxtgraphshared.h"

using yxtgraph::kAllQueues;
using yxtgraph::Owner;
using yxtgraph::Truncate;

namespace {

const XOMColor kBlack(0, 0, 0);
const XOMColor kWhite(255, 255, 255);
// Lines are clipped to this square of plot pixels before they are rounded.
const double kClipEdge = 2048;

// Half away from zero; values far outside any screen are held at its edge
// so that no conversion leaves the range of an int.
int Round(double v) {
  // The test is written as a negated comparison so that NaN, which fails every comparison, also
  // ends here and never reaches lround. Two held values differ by at most 2000000000, which still
  // fits a 32-bit int; DrawFillRect needs that when it subtracts two rounded edges.
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return static_cast<int>(std::lround(v));
}

char* CopyText(const char* text) { return text ? _HString(text) : nullptr; }

// The old string is freed before the new one is copied, so text must not point into *field. A null
// text leaves the field null, which Empty treats like "".
void ReplaceText(char** field, const char* text) {
  std::free(*field);
  *field = CopyText(text);
}

int Empty(const char* text) { return !text || !*text; }

// The regions are laid out by the graph alone; their own redraw would ask
// the pixmap for another expose and so for another layout.
void PutRegion(WUXElement* element, int x, int y, int w, int h) {
  // Layout arithmetic can give a negative size in a small window, so sizes are held at 0 here.
  element->_Move(x, y);
  element->_Resize(std::max(0, w), std::max(0, h));
}

}  // namespace

// --- construction ------------------------------------------------------------------

YXTGraph::YXTGraph(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXArea(parent, name, WUXResList()) {
  // The base class gets an empty list and the caller's list is applied here, after the graph's own
  // resources are registered. An empty list from the caller builds nothing: pixmap, regions and
  // context then stay null, which is why so many methods test for them.
  YXTRegisterResources();
  SetResources(resources);
}

YXTGraph::~YXTGraph() {
  delete controls;
  controls = nullptr;
  DisablePopupControl();
  delete context;
  context = nullptr;
  delete cache;
  std::free(xTitle);
  std::free(yTitle);
  std::free(rtYTitle);
  std::free(legendTitle);
  DestroyStringList(legendTexts);
  std::free(markers);
  // Events still queued for us must not outlive us.
  if (pixmap) DestroyMatchingEvents(kAllQueues, -1, pixmap, this, nullptr, nullptr);
}

// Runs once, from the first list that is not empty. The pixmap comes first because the regions and
// the drawing context are made on it, and the controls come last, when the graph they are given
// has all of these.
void YXTGraph::Build(const WUXResList& resources) {
  pixmap = new WUXPixmap(this, "YXTGraphP", wuxBackingStore, resources.GetInt(wuxBackingStore, 0), wuxDoubleBuffer, 1,
                         wuxResizable, 3, wuxBackground, &kWhite, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  plotRegion = new WUXRegion(pixmap, "YXTGraphRegionR", wuxResizable, 3, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  plotRegion->AddCallback(WUXButtonReleaseEvent::Code, ZoomCB, EvImmediate, this, nullptr);
  xAxisRegion = new WUXRegion(pixmap, "YXTGraphXAxis", wuxResizable, 3, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  yAxisRegion = new WUXRegion(pixmap, "YXTGraphYAxis", wuxResizable, 3, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  legendRegion = new WUXRegion(pixmap, "YXTGraphLegend", wuxResizable, 3, wuxXOff, 0, wuxYOff, 0, wuxEnd);
  // The legend starts hidden, so CalculateLegendSize gives it no room until a text, a title or a
  // size makes it visible.
  legendRegion->SetVisible(0);
  context = new WUXDrawContext(pixmap, wuxDrawColor, &kBlack, wuxEnd);
  if (resources.GetInt(YXTResGraphControls, 1)) controls = new YXTGraphControls(this);
}

void YXTGraph::SetResources(const WUXResList& resources) {
  WUXArea::SetResources(resources);
  // An empty list changes nothing, but any other list is a full reset: ranges, titles, markers,
  // cache and modes go back to their defaults, even those the list doesn't mention.
  if (resources.IsEmpty()) return;
  delete cache;
  cache = nullptr;
  xMin = xMax = yMin = yMax = rtYMin = rtYMax = 0;
  dragStartX = dragStartY = dragX = dragY = 0;
  legendWidth = legendHeight = 0;
  markersOn = markerCount = 0;
  std::free(markers);
  markers = nullptr;
  aspectFixed = 0;
  dragMode = 1;
  zoomable = 1;
  zoomButton = 1;
  zoomModifier = 0;
  useRightAxis = 0;
  useYAxisLabels = 1;
  // The mode decides the y axes: 1 draws the left one, 2 only the right one, 3 both with the same
  // scale, 4 both with a range of their own for the right. Out of range values are pulled in, so 7
  // becomes 4, and -2 becomes 0 and then 1.
  yAxisMode = std::clamp(resources.GetInt(YXTResYAxisLayout, 1), 0, 4);
  if (yAxisMode == 0) yAxisMode = 1;
  // Here 1 puts the labels below the plot, 2 above it and 3 on both sides.
  xAxisMode = std::clamp(resources.GetInt(YXTResXAxisLayout, 1), 0, 3);
  if (xAxisMode == 0) xAxisMode = 1;
  int w = 0, h = 0;
  // The parent's client area is used only when neither size is given and wuxRightStretch is on. If
  // just one size is given, the other counts as 0.
  if (resources.Exist(wuxXSize) || resources.Exist(wuxYSize) || !resources.GetInt(wuxRightStretch, 0)) {
    w = resources.GetInt(wuxXSize, 0);
    h = resources.GetInt(wuxYSize, 0);
  } else if (parent) {
    w = parent->GetClientXSize();
    h = parent->GetClientYSize();
  }
  const int first = pixmap == nullptr;
  if (first) Build(resources);
  const int b = margin;
  pixmap->Resize(std::max(0, w - 2 * b), std::max(0, h - 2 * b));
  // This size is provisional. RecomputeRegions replaces it at the next layout, once the room for
  // axes and legend is known.
  PutRegion(plotRegion, plotRegion->GetXOff(), plotRegion->GetYOff(), w - 3 * b, h - 3 * b);
  // Height over width, so a plot of 400 by 300 gives 0.75; 1 stands in when there is no width to
  // divide by.
  viewAspect = w - 3 * b > 0 ? static_cast<double>(h - 3 * b) / (w - 3 * b) : 1;
  const struct {
    int code;
    XOMEventCallback fn;
  } mouse[] = {{WUXExposeEvent::Code, RefreshCB},
               {WUXButtonMotionEvent::Code, BMotionCB},
               {WUXButtonPressEvent::Code, BPressCB},
               {WUXButtonReleaseEvent::Code, BReleaseCB}};
  // A later list registers again: each once, so one expose is one redraw.
  for (const auto& m : mouse) {
    pixmap->RemoveCallback(m.code, m.fn, EvAny, this, nullptr);
    pixmap->AddCallback(m.code, m.fn, EvLow, this, nullptr);
  }
  dragMode = 0;
  // The default ranges go through the setters so that transforms, stored ranges and controls
  // agree. yAxisMode must be settled by now, because SetYRange looks at it. The redraws the
  // setters ask for are only queued, so the titles and ticks set below are in place when one runs.
  SetXRange(0, 255);
  SetYRange(0, 255);
  ReplaceText(&xTitle, "X Label");
  ReplaceText(&yTitle, "Y Label");
  ReplaceText(&rtYTitle, nullptr);
  // The graph's title is the element's own text; DrawTitles reads it back with GetText.
  WUXElement::_SetText("Graph Title", 0);
  xTick = yTick = 10;
  xLabelSpacing = 1.1;
  yLabelSpacing = 1.0;
  background = kBlack;
  // The icon size, the spacing and the default legend title are set only with the first list, so a
  // later list leaves the legend's texts and title as they are.
  if (first) {
    WUXStringSize(this, "XXX", &iconWidth, &iconHeight, -1);
    legendIconRegion = new WUXRegion(pixmap, "YXTGraphLegendIcont", wuxResizable, 3, wuxXSize, iconWidth, wuxYSize,
                                     iconHeight, wuxXOff, 0, wuxYOff, 0, wuxEnd);
    legendSpacing = 3;
    DestroyStringList(legendTexts);
    legendTexts = nullptr;
    ReplaceText(&legendTitle, "Legend");
  }
}

void YXTGraph::ChangeGeometry() {
  WUXArea::ChangeGeometry();
  if (!pixmap) return;
  // Margin and frame are taken off both sides: with 5 pixels of the two together, a graph 400 wide
  // has a pixmap 390 wide.
  const int inset = 2 * (margin + frameWidth);
  pixmap->Resize(std::max(0, width - inset), std::max(0, height - inset));
  // Without any width the previous proportions are kept rather than dividing by zero.
  if (pixmap->GetXSize() > 0) viewAspect = static_cast<double>(pixmap->GetYSize()) / pixmap->GetXSize();
  RecomputeRegions();
}

// --- ranges and transforms ---------------------------------------------------------------

void YXTGraph::SetXRange(double min, double max) {
  // Each transform's source rectangle is read first so that its y bounds survive the change of x.
  // Both transforms take the new x range, since the left and the right scale share one x axis.
  // xMin and xMax record the full range beside the one currently shown.
  double a, b, c, d;
  leftTransform.GetSrcRect(&a, &b, &c, &d);
  leftTransform.SetSrcRect(min, b, max, d);
  rightTransform.GetSrcRect(&a, &b, &c, &d);
  rightTransform.SetSrcRect(min, b, max, d);
  xMin = min;
  xMax = max;
  if (controls) controls->SetXRange(min, max);
  Refresh(0);
}

void YXTGraph::SetYRange(double min, double max) {
  double a, b, c, d;
  leftTransform.GetSrcRect(&a, &b, &c, &d);
  leftTransform.SetSrcRect(a, min, c, max);
  // In mode 4 the right scale has its own range and is changed by SetRightYRange alone; in the
  // other modes it follows the left one.
  if (yAxisMode != 4) {
    rightTransform.GetSrcRect(&a, &b, &c, &d);
    rightTransform.SetSrcRect(a, min, c, max);
  }
  yMin = min;
  yMax = max;
  if (controls) controls->SetYRange(min, max);
  Refresh(0);
}

void YXTGraph::SetRightYRange(double min, double max) {
  // Outside mode 4 the call is dropped without storing anything, so GetRightYRange doesn't report
  // the values either.
  if (yAxisMode != 4) return;
  double a, b, c, d;
  rightTransform.GetSrcRect(&a, &b, &c, &d);
  rightTransform.SetSrcRect(a, min, c, max);
  rtYMin = min;
  rtYMax = max;
  Refresh(0);
}

// Returns the range last set, while GetCurXRange asks the transform for the range on show. The two
// differ when only the transform has been changed.
void YXTGraph::GetXRange(double* min, double* max) const {
  if (min) *min = xMin;
  if (max) *max = xMax;
}

void YXTGraph::GetYRange(double* min, double* max) const {
  if (min) *min = yMin;
  if (max) *max = yMax;
}

void YXTGraph::GetRightYRange(double* min, double* max) const {
  if (min) *min = rtYMin;
  if (max) *max = rtYMax;
}

// Labels and markers use this range and not xMin and xMax, so that they match what is drawn.
void YXTGraph::GetCurXRange(double* min, double* max) const { leftTransform.GetSrcRect(min, nullptr, max, nullptr); }

void YXTGraph::GetCurYRange(double* min, double* max) const { leftTransform.GetSrcRect(nullptr, min, nullptr, max); }

void YXTGraph::GetCurRightYRange(double* min, double* max) const {
  rightTransform.GetSrcRect(nullptr, min, nullptr, max);
}

// The result is in pixels of the plot region, not of the pixmap, and y follows the left scale.
// Graph2Pixmap adds the region's offset.
void YXTGraph::Graph2Screen(double* x, double* y) const { leftTransform.Src2Dest(x, y); }

void YXTGraph::Screen2Graph(double* x, double* y) const { leftTransform.Dest2Src(x, y); }

void YXTGraph::Graph2Pixmap(double* x, double* y) const {
  leftTransform.Src2Dest(x, y);
  if (!plotRegion) return;
  // The smallest x of the shown range maps to plot pixel 0; with the plot 50 pixels into the
  // pixmap the result is 50.
  if (x) *x += plotRegion->GetXOff();
  if (y) *y += plotRegion->GetYOff();
}

void YXTGraph::Pixmap2Graph(double* x, double* y) const {
  // The steps of Graph2Pixmap in reverse: the offset has to come off first, because the transform
  // knows only plot pixels.
  if (plotRegion) {
    if (x) *x -= plotRegion->GetXOff();
    if (y) *y -= plotRegion->GetYOff();
  }
  leftTransform.Dest2Src(x, y);
}

// The plot in pixmap pixels, the frame of reference for everything drawn around it: labels, ticks,
// titles and frame. It is empty before the regions exist.
XOMRect YXTGraph::GetPlotRect() const {
  if (!plotRegion) return XOMRect();
  return XOMRect(plotRegion->GetXOff(), plotRegion->GetYOff(), plotRegion->GetXSize(), plotRegion->GetYSize());
}

// --- titles and legend ---------------------------------------------------------------------

void YXTGraph::SetXAxisTitle(const char* title) { ReplaceText(&xTitle, title); }

// The title is only stored and no redraw is queued. An empty y title also takes away the axis's
// room, since CalculateYAxisWidth then returns 0.
void YXTGraph::SetYAxisTitle(const char* title) { ReplaceText(&yTitle, title); }

void YXTGraph::SetRtYAxisTitle(const char* title) {
  // Mode 1 has no right axis, so the title is ignored there.
  if (yAxisMode != 1) ReplaceText(&rtYTitle, title);
}

void YXTGraph::SetLegendText(const char** list) {
  DestroyStringList(legendTexts);
  // The graph keeps its own copy of the list, and it is kept even if the legend is switched off,
  // so the texts are there when it is shown again.
  legendTexts = list ? DuplicateStringList(const_cast<StringList>(list)) : nullptr;
  // A legend the user switched off stays off for new texts.
  if (controls && !controls->DrawLegend()) return;
  if (legendRegion) legendRegion->SetVisible(1);
  Refresh(0);
}

void YXTGraph::SetLegendTitle(const char* title) {
  ReplaceText(&legendTitle, title);
  // A title alone draws no legend, because LegendFits wants at least one text.
  if (legendRegion) legendRegion->SetVisible(1);
  Refresh(0);
}

void YXTGraph::SetLegendSize(int w, int h) {
  legendWidth = w;
  legendHeight = h;
  // A zero in either size hides the legend. The numbers themselves last only until the next
  // layout, where CalculateLegendSize works the size out afresh from texts and fonts.
  if (legendRegion) legendRegion->SetVisible(w != 0 && h != 0);
  Refresh(0);
}

void YXTGraph::DisableLegendToggle(int disabled) {
  if (controls) controls->DisableLegendToggle(disabled);
}

void YXTGraph::GetLegendSize(int* w, int* h) const {
  // A hidden legend reports 0 by 0 even while the fields still hold the size of the last layout.
  const int shown = legendRegion && legendRegion->IsVisible();
  if (w) *w = shown ? legendWidth : 0;
  if (h) *h = shown ? legendHeight : 0;
}

// --- drawing ---------------------------------------------------------------------------------

void YXTGraph::SetColor(const XOMColor* newColor) {
  // Null means keep the current colour; DrawGraphFrame relies on this when DrawTitles passes it
  // none.
  if (!newColor) return;
  color = *newColor;
  if (context) context->Change(wuxDrawColor, &color);
}

void YXTGraph::SetGraphBackground(const XOMColor* newColor) {
  if (newColor) background = *newColor;
}

void YXTGraph::TargetPlot() {
  // From here on coordinates are relative to the plot and drawing is clipped to it. The region is
  // set again only if its offset or size differs from what the context already has, which spares a
  // change for each line of a long curve. The caller must have checked that there is a context.
  const WUXDCAttrib* a = context->GetDCAttrib();
  if (a->xOffset != plotRegion->GetPixmapXOff() || a->yOffset != plotRegion->GetPixmapYOff() ||
      a->clip.width != plotRegion->GetXSize() || a->clip.height != plotRegion->GetYSize())
    context->Change(wuxDrawRegion, static_cast<const void*>(plotRegion));
}

void YXTGraph::TargetPixmap() {
  // Dropping region and clip makes the pixmap the frame of reference again. Labels and titles need
  // this, as they lie outside the plot and would be clipped away.
  context->Change(wuxDrawRegion, static_cast<const void*>(nullptr), wuxClipRect, static_cast<const void*>(nullptr));
}

void YXTGraph::DrawMappedLine(double x1, double y1, double x2, double y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  // Clipping moves an end along the line and so keeps its slope: (0,0) to (4096,2048) becomes
  // (0,0) to (2048,1024). Leaving far ends to Round would hold x and y separately and tilt the
  // line.
  if (!ClipVector(&x1, &y1, &x2, &y2, 0, kClipEdge, 0, kClipEdge)) return;
  context->DrawLine(Round(x1), Round(y1), Round(x2), Round(y2));
}

void YXTGraph::DrawLine(double x1, double y1, double x2, double y2, const XOMColor* lineColor, int xorDraw) {
  if (!context) return;
  if (lineColor) color = *lineColor;
  // Inverting the same line a second time gives the old pixels back, so a temporary line can be
  // removed without a redraw.
  if (xorDraw)
    context->Change(wuxDrawFunction, WUXDrawInvert);
  else
    context->Change(wuxDrawColor, &color);
  const XOMTranslate& t = Transform();
  TargetPlot();
  DrawMappedLine(t.Src2DestX(x1), t.Src2DestY(y1), t.Src2DestX(x2), t.Src2DestY(y2));
}

void YXTGraph::DrawLineArray(const double* points, int count, const XOMColor* lineColor) {
  // count is the number of doubles, not of points: 6 values are 3 points and so 2 lines. An odd
  // value at the end is ignored, and fewer than 2 points draw nothing.
  const int n = points ? count / 2 : 0;
  if (n < 2 || !context) return;
  if (lineColor) color = *lineColor;
  context->Change(wuxDrawColor, &color);
  TargetPlot();
  const XOMTranslate& t = Transform();
  double px = t.Src2DestX(points[0]), py = t.Src2DestY(points[1]);
  for (int i = 1; i < n; ++i) {
    const double qx = t.Src2DestX(points[2 * i]), qy = t.Src2DestY(points[2 * i + 1]);
    // A point that isn't finite drops both segments that touch it and leaves a gap in the curve.
    // The mapped end is carried over as the next start, so each point is transformed once.
    DrawMappedLine(px, py, qx, qy);
    px = qx;
    py = qy;
  }
}

void YXTGraph::FillLineArray(const double* points, int count, const XOMColor* fillColor) {
  const int n = points ? count / 2 : 0;
  if (n < 2 || !context) return;
  if (fillColor) color = *fillColor;
  context->Change(wuxDrawColor, &color);
  TargetPlot();
  const XOMTranslate& t = Transform();
  // The three extra corners close the area under the curve: down from the last point, back below
  // the first and up to it again.
  std::vector<WUXPoint> polygon(static_cast<size_t>(n) + 3);
  for (int i = 0; i < n; ++i)
    polygon[i] = WUXPoint{Round(t.Src2DestX(points[2 * i])), Round(t.Src2DestY(points[2 * i + 1]))};
  // The pixmap's height lies at or below the plot's lower edge, and the clip set by TargetPlot
  // cuts the surplus. A curve from x 10 to 50 in a pixmap 300 high gets the corners (50,300) and
  // (10,300).
  const int bottom = pixmap->GetYSize();
  polygon[n] = WUXPoint{polygon[n - 1].x, bottom};
  polygon[n + 1] = WUXPoint{polygon[0].x, bottom};
  polygon[n + 2] = polygon[0];
  context->FillPolygon(polygon.data(), n + 3);
}

void YXTGraph::DrawCross(double x, double y, const XOMColor* crossColor, int size) {
  if (!context) return;
  const XOMTranslate& t = Transform();
  const double mx = t.Src2DestX(x), my = t.Src2DestY(y);
  if (!std::isfinite(mx) || !std::isfinite(my)) return;
  // Halving rounds down, so a size of 5 gives arms from 2 pixels before the centre to 2 after it.
  const int cx = Round(mx), cy = Round(my), half = size / 2;
  // Unlike the line and fill primitives, the cross doesn't change the graph's current colour:
  // without a colour it uses a default XOMColor, and the context gets the current one back at the
  // end.
  const XOMColor drawn = crossColor ? *crossColor : XOMColor();
  context->Change(wuxDrawColor, &drawn);
  TargetPlot();
  context->DrawLine(cx - half, cy, cx + half, cy);
  context->DrawLine(cx, cy - half, cx, cy + half);
  context->Change(wuxDrawColor, &color);
}

void YXTGraph::DrawFillRect(double x1, double y1, double x2, double y2, const XOMColor* fillColor) {
  if (!context) return;
  if (fillColor) color = *fillColor;
  const XOMTranslate& t = Transform();
  const int ax = Round(t.Src2DestX(x1)), ay = Round(t.Src2DestY(y1));
  const int bx = Round(t.Src2DestX(x2)), by = Round(t.Src2DestY(y2));
  // At least one pixel wide, so that a bar narrower than a pixel still shows.
  const int w = std::max(bx - ax, 1);
  // While a cache image exists the rectangle is written into its three colour planes and not to
  // the pixmap.
  if (cache) {
    const int iw = cache->GetXSize(), ih = cache->GetYSize();
    const int col0 = std::max(ax, 0), col1 = std::min(ax + std::min(w, iw), iw);
    // Graph y grows upwards, so by is often above ay. With ay 100 and by 90 the loop fills rows 89
    // to 98; with ay 90 and by 100 it fills rows 90 to 99. Equal edges fill nothing.
    int row0 = by >= ay ? ay : by - 1;
    int row1 = by >= ay ? by : ay - 1;
    row0 = std::max(row0, 0);
    row1 = std::min(row1, ih);
    for (int r = row0; r < row1; ++r)
      for (int c = col0; c < col1; ++c) {
        const size_t at = static_cast<size_t>(r) * static_cast<size_t>(iw) + static_cast<size_t>(c);
        cache->GetRedData()[at] = static_cast<unsigned char>(color.GetRed());
        cache->GetGreenData()[at] = static_cast<unsigned char>(color.GetGreen());
        cache->GetBlueData()[at] = static_cast<unsigned char>(color.GetBlue());
      }
    return;
  }
  context->Change(wuxDrawColor, &color);
  TargetPlot();
  context->FillRectangle(ax, ay, w, by - ay);
}

void YXTGraph::DrawText(double x, double y, const char* text, const XOMColor* textColor) {
  if (!context || !text) return;
  if (textColor) color = *textColor;
  context->Change(wuxDrawColor, &color);
  TargetPlot();
  // Text is placed by the left scale, while the lines, fills and crosses above take theirs from
  // Transform().
  const double mx = leftTransform.Src2DestX(x), my = leftTransform.Src2DestY(y);
  if (!std::isfinite(mx) || !std::isfinite(my)) return;
  context->DrawText(Round(mx), Round(my), text);
}

WUXImage* YXTGraph::GetImage(WUXImageFormat format, int x, int y, int w, int h) {
  if (!pixmap) return nullptr;
  // The rectangle asked for is in pixmap pixels, so it can take in axes and titles as well as the
  // plot.
  TargetPixmap();
  return pixmap->GetImage(format, x, y, w, h);
}

// --- redraw ------------------------------------------------------------------------------------

void YXTGraph::Refresh(int immediate) {
  if (!pixmap) return;
  // A delayed redraw is just an expose sent to the pixmap, which comes back through RefreshCB as
  // Refresh(1). Several changes in a row cost one redraw: SetXRange and SetYRange queue two
  // exposes, and the first to be handled removes the other at the end of this method.
  if (!immediate) {
    auto* expose = new WUXExposeEvent;
    expose->rect = XOMRect(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
    pixmap->SendEvent(expose);
    return;
  }
  // Layout comes first, since labels, titles and background are all placed by the regions and
  // transforms it sets.
  RecomputeRegions();
  TargetPixmap();
  // Everything is drawn into the back buffer and copied to the front in one go, so no half
  // finished graph appears.
  context->Change(wuxDrawBuffer, WUXDrawBack);
  context->ClearArea(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
  DrawXAxisLabels();
  DrawYAxisLabels();
  DrawTitles();
  context->Change(wuxDrawColor, &background);
  TargetPlot();
  context->FillRectangle(0, 0, plotRegion->GetXSize() + 1, plotRegion->GetYSize() + 1);
  context->Change(wuxDrawColor, &color);
  // The owner draws its data in answer to this event. It has to come after the background, which
  // would cover the data, and before the copy to the front.
  SendEvent(new YXTGraphExposeEvent);
  RefreshLegend();
  // Outside a redraw both buffers are drawn to, so what an owner adds later shows at once and is
  // still there after the next copy.
  context->Change(wuxDrawBuffer, WUXDrawFront | WUXDrawBack);
  pixmap->BackToFront(0, 0, 0, 0, pixmap->GetXSize(), pixmap->GetYSize());
  // Exposes that queued up meanwhile ask for the picture just drawn, so they are dropped.
  DestroyMatchingEvents(kAllQueues, WUXExposeEvent::Code, pixmap, this, RefreshCB, nullptr);
  DestroyMatchingEvents(kAllQueues, YXTGraphExposeEvent::Code, this, nullptr, nullptr, nullptr);
}

void YXTGraph::RefreshCB(XOMEvent* event) { Owner(event)->Refresh(1); }

// --- layout ------------------------------------------------------------------------------------

char** YXTGraph::GetXAxisLabels(int* w, int* h) {
  double lo, hi;
  GetCurXRange(&lo, &hi);
  // The number of labels depends on their width, and their width on the number, as more labels may
  // need more digits. The search starts at 2 and stops once the count reaches what fits, or after
  // five rounds. With 450 pixels, labels 40 wide and a spacing of 1.1, 10 fit; if those 10 turn
  // out 50 wide, only 8 do, and 8 are asked for below.
  int count = 2, fit = 2, n = 0, widest = 0, tall = 0;
  for (int round = 0; round < 5; ++round) {
    HeapList labels(GetNiceGraphLabels(lo, hi, count, &n));
    if (n > 0)
      WUXStringListSize(this, labels.get(), &widest, &tall, GetFont(YXTGFXAxisHeight));
    else
      WUXStringSize(this, "XXXXX", &widest, &tall, GetFont(YXTGFXAxisHeight));
    // plotWidth is still the previous layout's when RecomputeRegions calls this; it wants only the
    // label height from that call. DrawXAxisLabels calls again with the final width.
    fit = widest > 0 ? Truncate(plotWidth / (widest * xLabelSpacing)) : count;
    if (count >= fit) break;
    count = fit;
  }
  // At least 2 labels are asked for, even when no plot width is known yet. The list belongs to the
  // caller, who must free it with DestroyStringList or hold it in a HeapList.
  char** labels = GetNiceGraphLabels(lo, hi, std::max(fit, 2), &n);
  widest = tall = 0;
  WUXStringListSize(this, labels, &widest, &tall, GetFont(YXTGFXAxisHeight));
  // Without any labels one line's height is still reported, so the axis keeps its room.
  if (tall == 0) WUXStringSize(this, "X", nullptr, &tall, GetFont(YXTGFXAxisHeight));
  if (w) *w = widest;
  if (h) *h = tall;
  return labels;
}

char** YXTGraph::GetYAxisLabels(int* w, int* h, const XOMTranslate* transform) {
  double lo, hi;
  transform->GetSrcRect(nullptr, &lo, nullptr, &hi);
  int n = 0, widest = 0, tall = 0;
  {
    // Text height doesn't depend on how many labels there are, so a list for 2 is enough to
    // measure it and no repeated search as for the x axis is needed.
    HeapList probe(GetNiceGraphLabels(lo, hi, 2, &n));
    WUXStringListSize(this, probe.get(), &widest, &tall, GetFont(YXTGFYLabels));
  }
  // With a spacing of 1, a plot 300 pixels high holds 20 labels 15 high. The transform passed in
  // decides whose range is labelled, and the returned list is the caller's to free.
  const int count = tall > 0 ? Truncate(plotRegion->GetYSize() / (tall * yLabelSpacing)) : 2;
  char** labels = GetNiceGraphLabels(lo, hi, count, &n);
  widest = 0;
  WUXStringListSize(this, labels, &widest, &tall, GetFont(YXTGFYLabels));
  if (w) *w = widest;
  if (h) *h = tall;
  return labels;
}

int YXTGraph::CalculateYAxisWidth() {
  if (Empty(yTitle)) return 0;
  int widest = 0, xx = 0;
  DestroyStringList(GetYAxisLabels(&widest, nullptr, &leftTransform));
  WUXStringSize(this, "XX", &xx, nullptr, GetFont(YXTGFAxisWidth));
  // Room for the tick, for the vertical title with some air, and for the widest label: 10 + 16 +
  // 30 gives 56.
  return yTick + xx + widest;
}

int YXTGraph::CalculateRtYAxisWidth() {
  if (yAxisMode == 1 || Empty(yTitle)) return 0;
  int widest = 0, xxx = 0;
  // Only mode 4 labels the right side from its own scale; modes 2 and 3 repeat the left one's
  // values there.
  DestroyStringList(GetYAxisLabels(&widest, nullptr, yAxisMode == 4 ? &rightTransform : &leftTransform));
  WUXStringSize(this, "XXX", &xxx, nullptr, GetFont(YXTGFAxisWidth));
  return yTick + xxx + widest;
}

// The plot's place before centring counts, not where the last layout put
// it: that place holds half the room the legend left over, and counting it
// again would keep the legend out of every layout after the first.
int YXTGraph::LegendFits() const {
  const int W = pixmap->GetXSize();
  const int ahead = yAxisMode == 2 ? 0 : leftAxisWidth;
  // With an axis of 56, a spacing of 3, a legend of 100 and a pixmap of 500, a plot of 338 just
  // fits and one of 339 doesn't.
  return CountStringList(legendTexts) > 0 && plotWidth >= iconWidth && plotRegion->GetYSize() >= 3 * iconHeight &&
         ahead + 2 * legendSpacing + legendWidth + plotWidth <= W;
}

void YXTGraph::RecomputeRegions() {
  if (!pixmap) return;
  // The order matters: axis and legend sizes first, then the plot from what is left, then the test
  // whether the legend fits, and only then the places. The transforms come last because they need
  // the final plot size.
  const int W = pixmap->GetXSize(), H = pixmap->GetYSize();
  int labelHeight = 0, threeLines = 0;
  DestroyStringList(GetXAxisLabels(nullptr, &labelHeight));
  WUXStringSize(this, "X\nX\nX", nullptr, &threeLines, GetFont(YXTGFXAxisHeight));
  xAxisHeight = xTick + threeLines + labelHeight;
  leftAxisWidth = CalculateYAxisWidth();
  rightAxisWidth = CalculateRtYAxisWidth();
  const int left = leftAxisWidth, right = rightAxisWidth;
  int mw = 0, mh = 0, xxx = 0;
  WUXStringSize(this, "XX\nXX", &mw, &mh, GetFont(YXTGFAxisWidth));
  WUXStringSize(this, "XXX", &xxx, nullptr, GetFont(YXTGFAxisWidth));
  CalculateLegendSize();
  // Mode 3 has the same labels on both sides and so reserves the left width twice, while mode 4
  // reserves a width measured for its right scale. mw is the free margin, two characters wide.
  switch (yAxisMode) {
    case 3:
      plotWidth = W - 2 * left - legendWidth - mw - 3;
      break;
    case 4:
      plotWidth = W - legendWidth - right - left - mw - 3;
      break;
    default:
      plotWidth = W - legendWidth - left - mw - 3;
  }
  if (!Empty(rtYTitle)) plotWidth -= xxx;
  // Labels above and below need two bands. In a pixmap 500 high with mh 30 and an axis height of
  // 70 the plot gets 310, or 240 in mode 3.
  int plotHeight = H - 4 * mh - (xAxisMode == 3 ? 2 : 1) * xAxisHeight;
  if (aspectFixed && W > 0 && viewAspect > 0) {
    // With fixed proportions the tighter direction rules: in a pixmap taller than the wanted shape
    // the height follows from the width, otherwise the width from the height.
    if (static_cast<double>(H) / W >= viewAspect)
      plotHeight = Round(viewAspect * plotWidth) - Round(mh / viewAspect);
    else
      plotWidth = Round(plotHeight / viewAspect);
  }
  int legendCounts = LegendFits();
  if (!legendCounts) {
    int d;
    switch (yAxisMode) {
      case 3:
        d = W - 2 * left - mw;
        break;
      case 4:
        d = W - right - mw - left;
        break;
      default:
        d = W - 2 * legendSpacing - iconWidth - mw - left;
    }
    // The legend's room goes back to the plot. With fixed proportions the wider plot is taken only
    // if its height, scaled by the pixmap's shape, stays within plotHeight: 300 wide in a pixmap
    // of 400 by 300 needs 225.
    if (!aspectFixed || W <= 0 || Round(static_cast<double>(d) * H / W) <= plotHeight) plotWidth = d;
  }
  // While the proportions are free they follow the pixmap, so fixing them later starts from the
  // shape last seen.
  if (!aspectFixed && W > 0) viewAspect = static_cast<double>(H) / W;
  // A window smaller than its axes would give zero or negative sizes here.
  plotWidth = std::max(plotWidth, 1);
  plotHeight = std::max(plotHeight, 1);
  const int yOffset = (H - 2 * mh - plotHeight) / 2;
  int used = (legendCounts ? legendWidth : 0) + plotWidth + left;
  if (yAxisMode == 3) used += left;
  if (yAxisMode == 4) used += right;
  // What isn't used is split evenly. In a pixmap of 500 with a left axis of 50, a plot of 300 and
  // a legend of 100, xOffset is 25, the plot starts at 75 and the legend at 378.
  xOffset = (W - used) / 2;
  const int plotX = yAxisMode == 2 ? xOffset : xOffset + left;
  const int plotY = yOffset + mh;
  PutRegion(plotRegion, plotX, plotY, plotWidth, plotHeight);
  int legendX = xOffset + plotWidth + left + 3;
  if (yAxisMode == 3) legendX += left;
  if (yAxisMode == 4) legendX += right;
  const int legendY = plotHeight / 2 + mh + yOffset - legendHeight / 2 - 6;
  PutRegion(legendRegion, legendX, legendY, legendWidth, legendHeight);
  PutRegion(xAxisRegion, left + xOffset, plotHeight + 2 * mh + yOffset, plotWidth, xAxisHeight);
  if (yAxisMode != 2) PutRegion(yAxisRegion, xOffset, yOffset + mh, left, plotHeight);
  // The vertical ends are swapped because pixel rows grow downwards: in a plot 310 high the
  // smallest y lands on row 309 and the largest on row 0. Both transforms share this target and
  // differ only in their source ranges.
  leftTransform.SetDestRect(0, plotHeight - 1, plotWidth - 1, 0);
  rightTransform.SetDestRect(0, plotHeight - 1, plotWidth - 1, 0);
}

// --- axes --------------------------------------------------------------------------------------

void YXTGraph::DrawXAxisLabels() {
  if (!context) return;
  SetColor(&kBlack);
  TargetPixmap();
  int widest = 0, tall = 0;
  HeapList labels(GetXAxisLabels(&widest, &tall));
  const XOMRect plot = GetPlotRect();
  const int bottom = plot.y + plot.height;
  for (char** p = labels.get(); p && *p; ++p) {
    // The position is read back from the label's text, so a tick stands exactly at the value
    // printed beside it.
    const double at = leftTransform.Src2DestX(std::atof(*p));
    if (!std::isfinite(at)) continue;
    const int pixel = Truncate(at);
    // A label right on the far edge is still drawn; those outside the plot are skipped.
    if (pixel < 0 || pixel > plot.width) continue;
    const int e = pixel + plot.x;
    int lw = 0, lh = 0;
    WUXStringSize(this, *p, &lw, &lh, GetFont(YXTGFXAxisHeight));
    if (xAxisMode == 1 || xAxisMode == 3) {
      // The label is centred on its tick: at pixel 200 a text 30 wide starts at 185.
      const XOMRect box(e - lw / 2, bottom + xTick, lw, lh);
      context->DrawText(&box, WUXJCenter, *p);
      context->DrawLine(e, bottom, e, bottom + xTick / 2);
    }
    if (xAxisMode == 2 || xAxisMode == 3) {
      const XOMRect box(e - lw / 2, plot.y - 2 * xTick, lw, lh);
      context->DrawText(&box, WUXJCenter, *p);
      context->DrawLine(e, plot.y - xTick / 2, e, plot.y);
    }
  }
  if (!markersOn || markerCount <= 0) return;
  double lo, hi;
  GetCurXRange(&lo, &hi);
  // Markers outside the shown range are moved to its nearer end: with 0 to 100 on show, one at 200
  // is passed on as 100. The work is done on a copy, so SetXMarkers isn't handed the array it
  // replaces.
  std::vector<double> kept(markers, markers + markerCount);
  int moved = 0;
  for (double& v : kept) {
    if (v < lo) v = lo, moved = 1;
    if (v > hi) v = hi, moved = 1;
  }
  if (moved) SetXMarkers(markerCount, kept.data());
  DrawXMarkers();
}

void YXTGraph::DrawYAxisLabels() {
  if (!context || !useYAxisLabels) return;
  SetColor(&kBlack);
  TargetPixmap();
  const XOMRect plot = GetPlotRect();
  // Draws one axis; the transform gives the scale and onLeft the side. The boxes all have the
  // widest label's width and are right aligned, so the digits line up.
  auto side = [&](const XOMTranslate* transform, int onLeft) {
    int widest = 0, tall = 0;
    HeapList labels(GetYAxisLabels(&widest, &tall, transform));
    for (char** p = labels.get(); p && *p; ++p) {
      const double at = transform->Src2DestY(std::atof(*p));
      if (!std::isfinite(at)) continue;
      const int pixel = Truncate(at);
      if (pixel < 0 || pixel > plot.height) continue;
      const int m = pixel + plot.y;
      if (onLeft) {
        const XOMRect box(plot.x - yTick - widest, m - tall / 2, widest, tall);
        context->DrawText(&box, WUXJRight, *p);
        context->DrawLine(plot.x, m, plot.x - yTick / 2, m);
      } else {
        const XOMRect box(plot.x + yTick + plot.width, m - tall / 2, widest, tall);
        context->DrawText(&box, WUXJRight, *p);
        context->DrawLine(plot.x + plot.width, m, plot.x + plot.width + yTick / 2, m);
      }
    }
  };
  if (yAxisMode != 2) side(&leftTransform, 1);
  if (yAxisMode == 2 || yAxisMode == 3) side(&leftTransform, 0);
  if (yAxisMode == 4) {
    Debug("XOMTrans: Different Y axes\n");
    side(&rightTransform, 0);
  }
}

// --- titles ------------------------------------------------------------------------------------

void YXTGraph::DrawVerticalTitle(const char* title, int x) {
  int cw = 0, ch = 0;
  WUXStringSize(this, "X", &cw, &ch, GetFont(YXTGFAxisWidth));
  const XOMRect plot = GetPlotRect();
  const int length = static_cast<int>(std::strlen(title));
  // The letters are stacked one below the other, with the stack centred on the plot. Five letters
  // 12 high beside a plot at 95 and 310 high start at 220. The title must not be null, which both
  // callers check.
  int y = plot.y + plot.height / 2 - length * ch / 2;
  for (int i = 0; i < length; ++i, y += ch) {
    const char one[2] = {title[i], 0};
    const XOMRect cell(x, y, cw, ch);
    context->DrawText(&cell, WUXJBottom, one);
  }
}

void YXTGraph::DrawTitles() {
  if (!context) return;
  SetColor(&kBlack);
  TargetPixmap();
  const XOMRect plot = GetPlotRect();
  const char* title = GetText() ? GetText() : "";
  const XOMRect top(plot.x - 1, 0, plot.width, plot.y);
  context->DrawText(&top, WUXJTop, title);
  if (*title) {
    // Measuring with one more letter makes the underline reach a little beyond the title on both
    // sides.
    std::string withX = std::string(title) + "X";
    int tw = 0, th = 0;
    WUXStringSize(this, withX.c_str(), &tw, &th, -1);
    const int centre = top.x + top.width / 2;
    context->DrawLine(centre - tw / 2, th, centre + tw / 2, th);
  }
  if (!Empty(xTitle)) {
    const XOMRect axis(xAxisRegion->GetXOff(), xAxisRegion->GetYOff(), xAxisRegion->GetXSize(),
                       xAxisRegion->GetYSize());
    context->DrawText(&axis, WUXJTop, xTitle);
  }
  if (yAxisMode != 2 && !Empty(yTitle)) DrawVerticalTitle(yTitle, xOffset);
  if (!Empty(rtYTitle)) {
    int cw = 0;
    WUXStringSize(this, "X", &cw, nullptr, GetFont(YXTGFAxisWidth));
    DrawVerticalTitle(rtYTitle, rightAxisWidth + plot.width + plot.x - 2 * cw);
  }
  // Null keeps the black set above for the frame and the stored colour for the background.
  DrawGraphFrame(nullptr);
  DrawGraphBackground(nullptr);
}

void YXTGraph::DrawGraphFrame(const XOMColor* frameColor) {
  if (!context) return;
  SetColor(frameColor);
  context->Change(wuxDrawColor, &color);
  TargetPixmap();
  const XOMRect plot = GetPlotRect();
  // The frame lies one pixel outside the plot, so filling the plot doesn't paint over its top and
  // left lines.
  context->DrawRectangle(plot.x - 1, plot.y - 1, plot.width + 2, plot.height + 2);
}

void YXTGraph::DrawGraphBackground(const XOMColor* fill) {
  if (!context) return;
  SetGraphBackground(fill);
  context->Change(wuxDrawColor, &background);
  TargetPlot();
  context->FillRectangle(0, 0, plotRegion->GetXSize() + 1, plotRegion->GetYSize() + 1);
  context->Change(wuxDrawColor, &color);
}

// --- legend ------------------------------------------------------------------------------------

void YXTGraph::CalculateLegendSize() {
  const int H = pixmap ? pixmap->GetYSize() : 0;
  if (!legendRegion || !legendRegion->IsVisible() || H == 0) {
    legendWidth = legendHeight = 0;
    return;
  }
  const int n = CountStringList(legendTexts);
  int tw = 0, th = 0, ew = 0, lh = 0;
  WUXStringSize(this, legendTitle ? legendTitle : "", &tw, &th, GetFont(YXTGFLegend));
  if (n > 0) {
    WUXStringListSize(this, legendTexts, &ew, &lh, GetFont(YXTGFLegend));
    // A new column starts for each pixmap height the entries would fill: 30 entries 15 high with a
    // title 15 high need 540 pixels, which in a pixmap of 500 makes 2 columns.
    legendColumns = (n * lh + 6 * th) / H + 1;
  }
  if (legendColumns <= 0) {
    legendWidth = legendHeight = 0;
    return;
  }
  // With an icon width of 24, a spacing of 3 and texts 60 wide, two columns take 2 * 93 = 186. A
  // long title can ask for more than the entries do.
  legendWidth = std::max(legendColumns * (iconWidth + 3 * legendSpacing + ew), 2 * legendSpacing + tw);
  legendHeight = (n * lh + (n * lh) % legendColumns) / legendColumns + th + 6 * legendSpacing;
}

void YXTGraph::RefreshLegend() {
  // The same test as in the layout, so a legend for which no room was kept isn't drawn over the
  // plot.
  if (!pixmap || !LegendFits() || legendWidth < 1 || legendHeight < 1) return;
  const int w = legendWidth, h = legendHeight, sp = legendSpacing;
  // A context of its own, aimed at the legend region and the back buffer, leaves the colour and
  // region of the graph's context alone.
  std::unique_ptr<WUXDrawContext> dc(new WUXDrawContext(pixmap, wuxDrawColor, &color, wuxDrawRegion,
                                                        static_cast<const void*>(legendRegion), wuxDrawBuffer,
                                                        WUXDrawBack, wuxEnd));
  dc->ClearArea(0, 0, w, h);
  dc->Change(wuxDrawColor, &kBlack);
  int tw = 0, th = 0;
  WUXStringSize(this, legendTitle ? legendTitle : "", &tw, &th, GetFont(YXTGFLegend));
  // The top line is broken around the title. With a width of 186 and a title of 50 it runs from 0
  // to 65 and from 121 to 185.
  const int c = 3 * th / 2, d = (w - tw) / 2;
  dc->DrawLine(0, c, d - sp, c);
  dc->DrawLine(0, c, 0, h - 1);
  dc->DrawLine(0, h - 1, w - 1, h - 1);
  dc->DrawLine(w - 1, h - 1, w - 1, c);
  dc->DrawLine(w - 1, c, d + sp + tw, c);
  if (legendTitle) dc->DrawText(w / 2 - tw / 2, 2 * th, legendTitle);
  const XOMColor fore = pixmap->GetForeground();
  const int n = CountStringList(legendTexts);
  int ew = 0, lh = 0;
  WUXStringListSize(this, legendTexts, &ew, &lh, GetFont(YXTGFLegend));
  const int columns = std::max(legendColumns, 1);
  // An odd entry out lengthens the first column: 31 entries in 2 columns give 16 rows. At least 1
  // is kept because the loop divides by it.
  const int rows = std::max((n + n % columns) / columns, 1);
  for (int i = 0; i < n; ++i) {
    // Entries run down a column before the next begins: with 16 rows, entry 20 is in row 4 of
    // column 1.
    const int row = i % rows, column = (i - row) / rows;
    // The owner drew the last sample in a colour of its own.
    dc->Change(wuxDrawColor, &fore);
    dc->DrawText(column * ew + (column + 1) * (iconWidth + 2 * sp), (row + 2) * th + sp + th, legendTexts[i]);
    auto* entry = new YXTGraphDrawLegendEvent;
    entry->rect = XOMRect(column * (2 * sp + iconWidth + ew) + 3, sp + th + (row + 1) * th, iconWidth, iconHeight);
    // The owner draws the sample of the entry into rect with this context. The context is
    // destroyed when the method returns and the label is the graph's own string, so a handler must
    // use both at once and keep neither.
    entry->drawContext = dc.get();
    entry->index = i;
    entry->label = legendTexts[i];
    SendEvent(entry);
  }
}
