// The graph's interactive side and its output: mouse events forwarded in
// graph units, rubber-band and click zoom, the pop-up menu, x markers, the
// rectangle cache, and the picture written as a raster file or as
// encapsulated PostScript.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/region.h"
#include "wux/yxt/yxtgraph.h"
#include "wux/yxt/yxtgraphcontrols.h"
#include "wux/yxt/yxtgraphshared.h"

using yxtgraph::kAllQueues;
using yxtgraph::Owner;
using yxtgraph::Truncate;

namespace {

// The narrowest window a zoom may show, as a share of the data range.
const double kMinShare = 0.0009765625;

// A window of the given width about c, kept inside lo .. hi where it fits.
void Window(double c, double width, double lo, double hi, double* from, double* to) {
  // The window is slid back into the range before it is cut. With a range of 0 to 100 and a width
  // of 50, centre 10 gives 0 to 50 and centre 90 gives 50 to 100. A width of 200 fits nowhere and
  // ends as the whole range, 0 to 100.
  double a = c - width / 2;
  if (a <= lo) a = lo;
  double b = a + width;
  // The negated comparison also catches a NaN, so a centre that is not a number yields the last
  // window of the range.
  if (!(b < hi)) b = hi;
  a = b - width;
  if (a <= lo) a = lo;
  *from = a;
  *to = b;
}

// Closes the data set on every way out.
struct DataSetClose {
  // The smart pointer calls this for a non-null pointer only, so a data set that failed to open
  // never reaches GDBClose.
  void operator()(FILE* fp) const { GDBClose(fp); }
};

}  // namespace

// --- zoom ----------------------------------------------------------------------------------------

void YXTGraph::SetZoom(int flag) {
  // Puts the modifier and button back to plain button 1, so calling this after the two-argument
  // form discards the choice made there.
  zoomable = flag;
  zoomModifier = 0;
  zoomButton = 1;
}

// Switches zooming on as well. The modifier is an addition and not a demand: BPressCB starts a
// drag with no modifier held or with this one.
void YXTGraph::SetZoom(int modifier, int button) {
  zoomable = 1;
  zoomModifier = modifier;
  zoomButton = button;
}

// Sets both corners, so the first motion undraws a band from this press and not one left over from
// an earlier drag.
void YXTGraph::SetInitDrag(int x, int y) {
  dragStartX = dragX = x;
  dragStartY = dragY = y;
}

// Each limit is 1/1024 of its data range: an x range of 0 to 2048 allows windows down to a width
// of 2. A range of zero extent has a limit of 0 and so accepts a window of width 0, while a NaN
// fails.
int YXTGraph::CheckZoom(double w, double h, double rw) const {
  return w >= (xMax - xMin) * kMinShare && h >= (yMax - yMin) * kMinShare && rw >= (rtYMax - rtYMin) * kMinShare;
}

void YXTGraph::Zoom(double cx, double cy, double fx, double fy) {
  // Written as negations so that a NaN factor is refused together with zero and negative ones,
  // before the divisions below.
  if (!(fx > 0) || !(fy > 0)) return;
  double x1, y1, x2, y2, r1, r2;
  leftTransform.GetSrcRect(&x1, &y1, &x2, &y2);
  rightTransform.GetSrcRect(nullptr, &r1, nullptr, &r2);
  // Factors above 1 narrow the view and factors below 1 widen it. A view 100 wide becomes 50 with
  // factor 2 and 200 with factor 0.5; Window later cuts the wide one to the data range.
  const double w = (x2 - x1) / fx, h = (y2 - y1) / fy, rh = (r2 - r1) / fy;
  Debug("<YXTGraph::Zoom(): dNewXRange %lf vs %lf, dNewYRange %lf vs %lf, dNewRtRange %lf vs %lf>\n", w,
        (xMax - xMin) * kMinShare, h, (yMax - yMin) * kMinShare, rh, (rtYMax - rtYMin) * kMinShare);
  if (!CheckZoom(w, h, rh)) return;
  // Has to come before the transforms change, because the marker positions to clear are computed
  // from the left transform. It also comes after the limit check, so a refused zoom leaves the
  // markers on screen.
  EraseXMarkers();
  double xlo, xhi, ylo, yhi, rlo, rhi;
  Window(cx, w, xMin, xMax, &xlo, &xhi);
  Window(cy, h, yMin, yMax, &ylo, &yhi);
  Window(cy, rh, rtYMin, rtYMax, &rlo, &rhi);
  leftTransform.SetSrcRect(xlo, ylo, xhi, yhi);
  // Both transforms get the same x window, which keeps data on the left and right axes lined up.
  rightTransform.SetSrcRect(xlo, rlo, xhi, rhi);
  if (controls) controls->Refresh();
  Refresh(0);
}

int YXTGraph::ClampsToData() const { return !controls || controls->GetViewMode(); }

// Returns 0 for a box that is empty after clamping and 1 otherwise. A result of 1 does not promise
// a new view, since Zoom may still refuse the window.
int YXTGraph::BoxDrag(double x1, double y1, double x2, double y2, int larger) {
  double xlo = std::min(x1, x2), xhi = std::max(x1, x2);
  double ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  if (ClampsToData()) {
    xlo = std::max(xlo, xMin);
    ylo = std::max(ylo, yMin);
    xhi = std::min(xhi, xMax);
    yhi = std::min(yhi, yMax);
  } else {
    xlo = std::max(xlo, -32767.0);
    ylo = std::max(ylo, -32767.0);
    xhi = std::min(xhi, 32768.0);
    yhi = std::min(yhi, 32768.0);
  }
  double rlo = rtYMin, rhi = rtYMax;
  // Carries the box's y limits over to the right axis in proportion. With left 0 to 10 and right 0
  // to 100, a box from 2 to 5 becomes 20 to 50. A flat left range would divide by zero, so the
  // whole right range is kept instead.
  if (yMax != yMin) {
    rlo = rtYMin + (rtYMax - rtYMin) * (ylo - yMin) / (yMax - yMin);
    rhi = rtYMin + (rtYMax - rtYMin) * (yhi - yMin) / (yMax - yMin);
  }
  rlo = std::max(rlo, rtYMin);
  rhi = std::min(rhi, rtYMax);
  // Clamping can turn a box inside out: with data from 0 to 10, a box from 12 to 15 becomes 12 to
  // 10 and is rejected here. The negation rejects NaN limits too.
  if (!(xlo < xhi) || !(ylo < yhi)) return 0;
  double cx1, cy1, cx2, cy2;
  leftTransform.GetSrcRect(&cx1, &cy1, &cx2, &cy2);
  const double fx = (cx2 - cx1) / (xhi - xlo), fy = (cy2 - cy1) / (yhi - ylo);
  // With factors 4 and 2, the smaller one keeps the whole box in view and the larger one fills the
  // view but cuts the box along one axis.
  const double f = larger ? std::max(fx, fy) : std::min(fx, fy);
  // With a free aspect the box itself becomes the view, each axis scaled on its own. Otherwise
  // Zoom below centres on the box and uses one factor for both axes. Testing f first keeps zero
  // out of the divisions.
  if (!aspectFixed && f > 0 && CheckZoom((xhi - xlo) / f, (yhi - ylo) / f, (rhi - rlo) / f)) {
    EraseXMarkers();
    leftTransform.SetSrcRect(xlo, ylo, xhi, yhi);
    rightTransform.SetSrcRect(xlo, rlo, xhi, rhi);
    if (controls) controls->Refresh();
    Refresh(0);
    return 1;
  }
  Zoom((xlo + xhi) / 2, (ylo + yhi) / 2, f, f);
  return 1;
}

void YXTGraph::ViewAll() {
  EraseXMarkers();
  leftTransform.SetSrcRect(xMin, yMin, xMax, yMax);
  rightTransform.SetSrcRect(xMin, rtYMin, xMax, rtYMax);
  Refresh(0);
}

// The borders count as inside: a plot at x 10 with width 100 accepts 10 to 110, two pixels more
// than ClampToPlot allows for the band.
int YXTGraph::ClickOnGraph(int x, int y) const {
  const XOMRect plot = GetPlotRect();
  return x >= plot.x && x <= plot.x + plot.width && y >= plot.y && y <= plot.y + plot.height;
}

// --- mouse ---------------------------------------------------------------------------------------

namespace {

// The pointer as the latest of the events of the same kind still queued
// for the handler shows it; those are dropped, so a burst of motions costs
// one band, drawn where the pointer is now. The owner gets its twin in
// graph units.
struct Pointer {
  int x, y, button, modifier;
};

// The cast is unchecked, so only button events may come here. Forward keeps to that by fetching
// queued events with the same code as the one being handled.
Pointer Read(const XOMObject* event) {
  const auto* b = static_cast<const WUXButtonEvent*>(event);
  return Pointer{b->x, b->y, b->button, b->modifier};
}

template <class Event>
Pointer Forward(XOMEvent* event, XOMEventCallback handler, int withModifier) {
  YXTGraph* graph = Owner(event);
  Pointer latest = Read(event);
  if (XOMDispatcher* d = XOMGetDispatcher()) {
    // Matching on source, graph and handler as well as code leaves events queued for other
    // listeners untouched.
    std::unique_ptr<XOMContainer> waiting(
        d->FetchMatchingEvents(kAllQueues, event->GetCode(), event->GetSource(), graph, handler, nullptr));
    if (waiting) {
      XOMIter it;
      // Read copies the values out, so the result stays valid after the contents are destroyed.
      // The container itself is freed by the smart pointer, which does not cover the events in it.
      for (XOMObject* o = it.Start(waiting.get()); o; o = it.Next()) latest = Read(o);
      waiting->DestroyContents();
    }
  }
  double x = latest.x, y = latest.y;
  graph->Pixmap2Graph(&x, &y);
  auto* twin = new Event;
  // The twin carries whole graph units, cut towards zero: 2.9 becomes 2 and -2.9 becomes -2. The
  // drag code therefore works from the returned pixel position and not from the twin.
  twin->x = Truncate(x);
  twin->y = Truncate(y);
  twin->button = latest.button;
  if (withModifier) twin->modifier = latest.modifier;
  graph->SendEvent(twin);
  return latest;
}

}  // namespace

// The same call draws the band and removes it, provided the caller has set the invert function and
// the corners have not changed in between. The corners are kept in pixels and converted here
// because DrawLine is given graph units.
void YXTGraph::DragRectangle() {
  double ax = dragStartX, ay = dragStartY, bx = dragX, by = dragY;
  Pixmap2Graph(&ax, &ay);
  Pixmap2Graph(&bx, &by);
  DrawLine(ax, ay, bx, ay, nullptr, 1);
  DrawLine(bx, ay, bx, by, nullptr, 1);
  DrawLine(bx, by, ax, by, nullptr, 1);
  DrawLine(ax, by, ax, ay, nullptr, 1);
}

// Keeps the band one pixel inside the border: x 10 with width 100 gives 11 to 109. The inner max
// serves plots under two pixels, where the upper limit would fall below the lower one and
// std::clamp would be undefined.
void YXTGraph::ClampToPlot(int* x, int* y) const {
  const XOMRect plot = GetPlotRect();
  *x = std::clamp(*x, plot.x + 1, std::max(plot.x + 1, plot.x + plot.width - 1));
  *y = std::clamp(*y, plot.y + 1, std::max(plot.y + 1, plot.y + plot.height - 1));
}

void YXTGraph::BPressCB(XOMEvent* event) {
  YXTGraph* g = Owner(event);
  // Forwarding comes first, so the owner hears of the press whether or not it starts a drag.
  const Pointer pressed = Forward<WUXButtonPressEvent>(event, BPressCB, 0);
  if (g->ClickOnGraph(pressed.x, pressed.y) && g->zoomable &&
      (pressed.modifier == 0 || pressed.modifier == g->zoomModifier) && pressed.button == g->zoomButton) {
    g->SetInitDrag(pressed.x, pressed.y);
    g->dragMode = 1;
  }
}

void YXTGraph::BMotionCB(XOMEvent* event) {
  YXTGraph* g = Owner(event);
  const Pointer moved = Forward<WUXButtonMotionEvent>(event, BMotionCB, 0);
  if (!g->dragMode || !g->context) return;
  // Inverting the old band a second time restores the pixels under it, after which the new one is
  // drawn. The copy function is put back at the end because other drawing shares this context.
  g->context->Change(wuxDrawFunction, WUXDrawInvert);
  g->ClampToPlot(&g->dragX, &g->dragY);
  g->DragRectangle();
  g->dragX = moved.x;
  g->dragY = moved.y;
  g->ClampToPlot(&g->dragX, &g->dragY);
  g->DragRectangle();
  g->context->Change(wuxDrawFunction, WUXDrawCopy);
}

void YXTGraph::BReleaseCB(XOMEvent* event) {
  YXTGraph* g = Owner(event);
  const Pointer released = Forward<WUXButtonReleaseEvent>(event, BReleaseCB, 1);
  if (!g->dragMode || !g->context) return;
  g->context->Change(wuxDrawFunction, WUXDrawInvert);
  // The band is undrawn at its last drawn corners, so this must happen before the release position
  // replaces them.
  g->DragRectangle();
  g->context->Change(wuxDrawFunction, WUXDrawCopy);
  g->dragMode = 0;
  // The box ends where the button was let go, also when the motions on the
  // way there were dropped while an older one was still waiting.
  g->dragX = released.x;
  g->dragY = released.y;
  g->ClampToPlot(&g->dragX, &g->dragY);
  // Both sides must span at least 4 pixels, so a click with a slight tremble, or a 40 by 3 sliver,
  // does not zoom.
  if (std::abs(g->dragX - g->dragStartX) > 3 && std::abs(g->dragY - g->dragStartY) > 3) {
    double ax = g->dragStartX, ay = g->dragStartY, bx = g->dragX, by = g->dragY;
    g->Pixmap2Graph(&ax, &ay);
    g->Pixmap2Graph(&bx, &by);
    g->BoxDrag(ax, ay, bx, by, 0);
  }
}

// Leaving abandons the drag: the band is undrawn and no zoom follows. The owner gets its leave
// event in either case.
void YXTGraph::LeaveCB(XOMEvent* event) {
  YXTGraph* g = Owner(event);
  if (g->dragMode && g->context) {
    g->context->Change(wuxDrawFunction, WUXDrawInvert);
    g->DragRectangle();
    g->context->Change(wuxDrawFunction, WUXDrawCopy);
  }
  g->dragMode = 0;
  g->SendEvent(new WUXLeaveEvent);
}

void YXTGraph::GraphResizeCB(XOMEvent* event) {
  YXTGraph* g = Owner(event);
  // The vertical limits are swapped because pixel rows grow downwards: at height 200 the lowest
  // graph value lands on row 199 and the highest on row 0.
  g->leftTransform.SetDestRect(0, g->height - 1, g->width - 1, 0);
  g->rightTransform.SetDestRect(0, g->height - 1, g->width - 1, 0);
}

void YXTGraph::ZoomCB(XOMEvent* event) {
  YXTGraph* g = Owner(event);
  const auto* release = static_cast<const WUXButtonEvent*>(event);
  double x = release->x, y = release->y;
  g->Screen2Graph(&x, &y);
  // Roaming ignores the modifier and a running drag; the zooms below need exactly Control and no
  // drag.
  if (release->button == 2) g->Roam(x, y);
  if (release->modifier != WUXModControl || g->dragMode) return;
  if (release->button == 1) g->Zoom(x, y, 2, 2);
  if (release->button == 3) g->Zoom(x, y, 0.5, 0.5);
}

// --- pop-up menu ---------------------------------------------------------------------------------

WUXParent* YXTGraph::GetParentWindow(WUXParent* element) {
  // The search starts with the element itself, which is also the answer when no window is found
  // above it.
  WUXParent* p = element;
  while (p && !p->IsWindow()) p = p->GetParent();
  return p ? p : element;
}

// May be called again to change the button or modifier: the menu is built once and the callback
// registered once, however often this runs.
void YXTGraph::EnablePopupControl(int button, int modifier) {
  if (!pixmap) return;
  popupButton = button;
  popupModifier = modifier;
  popupEnabled = 1;
  if (!popup) {
    popup = new WUXPopupItem(GetParentWindow(this), "PopupControl", wuxEnd);
    const struct {
      const char* name;
      const char* text;
      XOMEventCallback fn;
    } items[] = {{"ZoomIn", "@ZoomIn:Zoom In", ZoomInCB},
                 {"ZoomOut", "@ZoomOut:Zoom Out", ZoomOutCB},
                 {"ShowAll", "@ShowAll:Show All", ShowAllCB},
                 {"GraphControls", "@GraphControlsLLL:Graph Controls...", GraphControlsCB}};
    for (const auto& item : items) {
      if (item.fn == GraphControlsCB && !controls) continue;
      auto* entry = new WUXPopupItem(popup, item.name, wuxText, item.text, wuxEnd);
      entry->AddCallback(WUXSelectEvent::Code, item.fn, EvImmediate, nullptr, this);
    }
  }
  if (!popupRegistered) {
    plotRegion->AddCallback(WUXButtonPressEvent::Code, PopupControlCB, EvUrgent, nullptr, this);
    popupRegistered = 1;
  }
}

// The menu is kept, so enabling again only has to register the callback.
void YXTGraph::DisablePopupControl() {
  if (popupRegistered && plotRegion)
    plotRegion->RemoveCallback(WUXButtonPressEvent::Code, PopupControlCB, EvAny, nullptr, this);
  popupRegistered = 0;
  popupEnabled = 0;
}

void YXTGraph::PopupControlCB(XOMEvent* event) {
  auto* g = static_cast<YXTGraph*>(event->GetUserData());
  const auto* press = static_cast<const WUXButtonEvent*>(event);
  if (press->modifier != g->popupModifier || press->button != g->popupButton || !g->popup) return;
  // Remembered because the menu entries send their own select events; ZoomInCB and ZoomOutCB take
  // their centre from this point.
  g->popupX = press->x;
  g->popupY = press->y;
  g->popup->Popup(g->plotRegion->GetWinXOff() + press->x + 1, g->plotRegion->GetWinYOff() + press->y + 1,
                  press->button);
}

void YXTGraph::ZoomInCB(XOMEvent* event) {
  auto* g = static_cast<YXTGraph*>(event->GetUserData());
  double x = g->popupX, y = g->popupY;
  g->Screen2Graph(&x, &y);
  g->Zoom(x, y, 2, 2);
}

void YXTGraph::ZoomOutCB(XOMEvent* event) {
  auto* g = static_cast<YXTGraph*>(event->GetUserData());
  double x = g->popupX, y = g->popupY;
  g->Screen2Graph(&x, &y);
  g->Zoom(x, y, 0.5, 0.5);
}

void YXTGraph::ShowAllCB(XOMEvent* event) { static_cast<YXTGraph*>(event->GetUserData())->ViewAll(); }

void YXTGraph::GraphControlsCB(XOMEvent* event) { static_cast<YXTGraph*>(event->GetUserData())->OpenGraphControls(1); }

void YXTGraph::OpenGraphControls(int viewMode) {
  if (controls) controls->Open(viewMode);
}

void YXTGraph::InstallPrintCB(void (*callback)(XOMEvent*), XOMEvObject* target) {
  if (controls) controls->InstallPrintCB(callback, target);
}

// --- x markers -----------------------------------------------------------------------------------

int YXTGraph::MarkerPixel(double value) const { return GetPlotRect().x + Truncate(leftTransform.Src2DestX(value)); }

void YXTGraph::SetXMarkers(int count, const double* values) {
  // The old markers are erased from their stored values, so this must precede any change to the
  // array.
  if (markersOn) EraseXMarkers();
  markersOn = 1;
  count = std::max(count, 0);
  if (count != markerCount) {
    std::free(markers);
    markers = count ? static_cast<double*>(std::calloc(static_cast<size_t>(count), sizeof(double))) : nullptr;
    markerCount = count;
  }
  // With null values, a changed count leaves zeros from calloc, while an unchanged count keeps the
  // former values.
  if (values && count) std::copy(values, values + count, markers);
}

void YXTGraph::EraseXMarkers() {
  if (!markersOn || !context) return;
  TargetPixmap();
  const XOMRect plot = GetPlotRect();
  const int bottom = plot.y + plot.height;
  // Covers what DrawXMarkers paints: for a marker at x 50, columns 46 to 54 and the eight rows
  // below the plot's bottom line. That line itself is spared, since the marker's stem starts on
  // it.
  for (int i = 0; i < markerCount; ++i) context->ClearArea(MarkerPixel(markers[i]) - 4, bottom + 1, 9, 8);
}

void YXTGraph::DrawXMarkers() {
  if (!markersOn || !context) return;
  TargetPixmap();
  const XOMRect plot = GetPlotRect();
  const int bottom = plot.y + plot.height;
  for (int i = 0; i < markerCount; ++i) {
    const int x = MarkerPixel(markers[i]);
    context->DrawLine(x, bottom, x, bottom + 4);
    context->FillRectangle(x - 4, bottom + 4, 9, 4);
  }
}

// --- cache ---------------------------------------------------------------------------------------

void YXTGraph::StartCache() {
  if (!plotRegion) return;
  // A cache that was never flushed is dropped here with its contents.
  delete cache;
  cache = new WUXImage(std::max(plotRegion->GetXSize(), 1), std::max(plotRegion->GetYSize(), 1), background);
}

void YXTGraph::FlushCache() {
  if (!cache) return;
  // Without a context the cache is discarded undrawn.
  if (context) context->DrawImage(cache, 0, 0, 0, 0, cache->GetXSize(), cache->GetYSize());
  delete cache;
  cache = nullptr;
}

// --- output --------------------------------------------------------------------------------------

WUXImage* YXTGraph::TakePicture() {
  if (!pixmap) return nullptr;
  WUXImage* image = GetImage(WUXImageRGB, 0, 0, pixmap->GetXSize(), pixmap->GetYSize());
  // The writers below read separate red, green and blue planes, so a packed image is split first.
  // The caller owns the result.
  if (image && image->GetFormat() == WUXImagePacked) {
    WUXDisplay* shown = GetDisplay() ? GetDisplay() : WUXDisplay::GetDefaultDisplay();
    image->Unpack(shown ? shown->GetPreferPixmap() : nullptr);
  }
  return image;
}

int YXTGraph::CreateZyqFile(const char* name, int format) {
  std::unique_ptr<WUXImage> image(TakePicture());
  if (!image || !name) return 0;
  const int w = image->GetXSize(), h = image->GetYSize();
  // A data set that could not be made has been reported by the data
  // access layer; there is nothing to write into.
  std::unique_ptr<FILE, DataSetClose> fp(GDBCreate(format, name, w, h, 3, GDB_CHAN_8U, ""));
  if (!fp) return 0;
  unsigned char* planes[3] = {image->GetRedData(), image->GetGreenData(), image->GetBlueData()};
  for (int c = 0; c < 3; ++c) {
    // The data access layer numbers channels from 1, the planes array from 0.
    const int channel = c + 1;
    GDBByteChanIO(fp.get(), 1, 0, 0, w, h, planes[c], w, h, 1, &channel);
  }
  return 1;
}

int YXTGraph::CreatePSFile(const char* name) {
  std::unique_ptr<WUXImage> image(TakePicture());
  if (!image || !name) return 0;
  FILE* out = DKOpen(name, 4, "w");
  if (!out) return 0;
  const int w = image->GetXSize(), h = image->GetYSize();
  // The picture is scaled to a width of 540 with its proportions kept, then centred vertically in
  // 792. For 400 by 200 pixels s is 270 and t is 261; a picture taller than 792 starts at 0.
  const double s = w > 0 ? h * 540.0 / w : 0;
  const int t = static_cast<int>(std::max((792 - s) / 2, 0.0));
  std::fprintf(out, "%s\n", "%!PS-Adobe-3.0 EPSF-3.0");
  std::fprintf(out, "%s %d %d %d %d\n", "%%BoundingBox: ", 0, 0, w, h);
  for (const char* line : {"%%EndProlog", "%%BeginSetup", "%%EndSetup", "%%Page: ? 1"}) std::fprintf(out, "%s\n", line);
  // The closing restore needs its save: without it an interpreter stops
  // with an error, and a document that embeds the file loses its own state.
  std::fprintf(out, "%s\n", "save");
  std::fprintf(out, "/#copies %d def\n", 1);
  // The string holds w bytes, a third of a row of RGB data, so the read procedure runs three times
  // for each row.
  std::fprintf(out, "/picstr %d string def\n", w);
  std::fprintf(out, "%d %d translate\n", 36, t);
  std::fprintf(out, "%e %e scale\n", 540.0, s);
  std::fprintf(out, "%d %d 8\n", w, h);
  // The negative height flips the image: the data starts with the top row, while PostScript's y
  // axis points up.
  std::fprintf(out, "[ %d 0 0 -%d 0 %d ]\n", w, h, h);
  std::fprintf(out, "{currentfile\n picstr readhexstring pop}\n");
  std::fprintf(out, "false 3 colorimage\n\n");
  const unsigned char *r = image->GetRedData(), *g = image->GetGreenData(), *b = image->GetBlueData();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Widened before multiplying so that a large picture cannot overflow an int.
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      std::fprintf(out, "%02X%02X%02X", r[at], g[at], b[at]);
      // Breaks the line after 66 hex digits. The reader skips white space, so the breaks do not
      // have to match the rows.
      if ((x + 1) % 11 == 0) std::fputc('\n', out);
    }
    std::fputc('\n', out);
  }
  std::fprintf(out, "%s\n", "showpage");
  std::fprintf(out, "\n\n%s\n", "restore");
  DKClose(out);
  Debug("<YXTGraphControls::CreatePSFile()> Done!\n");
  return 1;
}
