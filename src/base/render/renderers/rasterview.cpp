// The views: the map rectangle, offsets, sizes and refresh requests; the raster view's view layer, resolution changes,
// viewport and hardware shifts, rendered buffers, and view, view-layer and map conversions.

#include "base/render/renderers/rasterview.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/renderers/abstractmap.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"

namespace {

// The constructor and destructor both loop over this table, so each subscription is matched by a
// removal. JViewLayerModifiedEvent is absent because a raster view subscribes to it on its view
// layer, not on itself.
constexpr int kRefreshCodes[] = {JViewRefreshEvent::Code, JPartialViewRefreshEvent::Code, JViewExposeEvent::Code};
// One below the largest int: raster sizes are held as doubles, but Contains and ClampViewport
// convert them to int.
constexpr double kLargestRaster = 2147483646.0;

// A raster size for a trace: sizes out of the int range are shown at its
// edge rather than converted with undefined results.
int TraceInt(double v) { return static_cast<int>(std::max<double>(INT_MIN, std::min<double>(INT_MAX, v))); }

// The view registers itself as the callback's target, so the view to detach is found in the event
// and not in its source, the map.
void MapDestroyedCB(XOMEvent* event) {
  if (auto* view = dynamic_cast<TYRNView*>(event->GetTarget())) view->ForgetMap();
}

}  // namespace

MapRasterConverterIF::~MapRasterConverterIF() = default;

// ---- view ----

TYRNView::TYRNView(TYRNObject* parent, const char* name, TYRNAbstractMap* map, TYRNObject* area)
    : TYRNObject(parent, name), map(map) {
  mcRegisterTYRNClass("TYRNView", "TYRNObject", nullptr);
  // The area is held only as a link; GetArea looks it up each time, so breaking the link is enough
  // to make the view forget it.
  if (area) MakeLink(area, "ViewArea", 0);
  if (map) {
    // The y offset starts at the map's x extent, not 0: a first
    // SetOffset(0, 0) moves the view.
    yOff = map->GetXSize();
    xSize = map->GetXSize();
    ySize = map->GetYSize();
    // A map going away must not be asked for a new view layer by the view
    // layers it takes with it.
    map->AddCallback(WObjectDestroyEvent::Code, MapDestroyedCB, EvImmediate, this, nullptr);
  }
  // The null test must come first, as strcasecmp cannot take a null name. An unnamed view
  // therefore listens, while "PrintView" in any letter case does not and gets no refresh through
  // its own events.
  if (!name || strcasecmp(name, "PrintView") != 0) {
    listens = 1;
    for (int code : kRefreshCodes) AddCallback(code, RefreshCB, EvLow, this, nullptr);
  }
}

TYRNView::~TYRNView() {
  ::Debug("<~TYRNView destroy > %p\n", static_cast<void*>(this));
  if (listens)
    for (int code : kRefreshCodes) RemoveCallback(code, RefreshCB, EvAny, this, nullptr);
  // The map can outlive the view, so its destroy callback must not keep this view as target.
  ForgetMap();
}

// Reached from the destructor and from the map's destroy callback. Clearing the pointer makes a
// second call do nothing.
void TYRNView::ForgetMap() {
  if (map) map->RemoveCallback(WObjectDestroyEvent::Code, MapDestroyedCB, EvAny, this, nullptr);
  map = nullptr;
}

void TYRNView::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  if (file)
    std::fprintf(file, "([map=%s] dXOff=%f, dYOff=%f, dXSize=%f, dYSize=%f)\n",
                 map && map->GetNameRef() ? map->GetNameRef() : "", xOff, yOff, xSize, ySize);
}

int TYRNView::Serialize(PTNSubTree* info) const {
  info->AddChild(new PTNDouble("XOff", xOff));
  info->AddChild(new PTNDouble("YOff", yOff));
  info->AddChild(new PTNDouble("XSize", xSize));
  info->AddChild(new PTNDouble("YSize", ySize));
  return 1;
}

TYRNObject* TYRNView::GetArea() const { return GetLink("ViewArea", 0); }

// Both edges count as inside: with xOff 10 and xSize 5, x = 15 is contained. The pixel test of the
// raster view excludes its far edge instead.
int TYRNView::Contains(double x, double y) const {
  return x >= xOff && x <= xOff + xSize && y >= yOff && y <= yOff + ySize;
}

// An offset outside the map is ignored without a warning or an event; one equal to the map's size
// is still accepted. TYRNRasterView overrides this with a stricter upper bound.
void TYRNView::SetOffset(double x, double y) {
  if (x == xOff && y == yOff) return;
  if (!map || x < 0 || x > map->GetXSize() || y < 0 || y > map->GetYSize()) return;
  xOff = x;
  yOff = y;
  SendEvent(new JViewRefreshEvent(this));
}

void TYRNView::Resize(double newXSize, double newYSize) {
  if (newXSize == xSize && newYSize == ySize) return;
  xSize = newXSize;
  ySize = newYSize;
  SendEvent(new JViewRefreshEvent(this));
}

// Draws nothing itself, but keeps the state a refresh must leave behind: later refresh events no
// longer reset the shifts for a new resolution, and the next viewport move starts its shifts from
// zero. An override that skips this call has to do the same, for instance through
// RefreshCompleted.
int TYRNView::Refresh(XOMRect*, int) {
  resolutionChanged = 0;
  refreshedSinceShift = 1;
  return 1;
}

// Zooms so that the given map rectangle, widened by 1 per cent, fits the view, then centres on it.
// The tighter axis decides: a view of 200 by 100 asked for 50 by 50 gives w = h = 50.5, and as 2
// >= 1 the factor is 100 / 50.5, about 1.98. The lower limit of 1e-7 keeps an empty rectangle from
// dividing by zero.
void TYRNView::SetPaperViewport(double x, double y, double width, double height) {
  const double w = std::max(width * 1.01, 1e-7), h = std::max(height * 1.01, 1e-7);
  const double factor = xSize / ySize >= w / h ? ySize / h : xSize / w;
  ChangeResolution(factor, x + width / 2, y + height / 2);
}

// Answers both the events a view sends itself and those of its view layer; the target is the view
// in either case. Partial refreshes are drawn one by one, whereas full ones are merged by event
// code.
void TYRNView::RefreshCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNView*>(event->GetTarget());
  if (!self) return;
  const int code = event->GetCode();
  auto* raster = dynamic_cast<TYRNRasterView*>(self);
  ::Debug("TYRNView::RefreshCB(%s)\n", event->GetClassName());
  ::Debug("TYRNView received event %d.\n", code);
  ::Debug("bResolutionChangedSinceLastRefresh = %d.\n", self->resolutionChanged);
  if (code == JPartialViewRefreshEvent::Code) {
    // A copy, because the conversion below rewrites the position and the event's own rectangle
    // should stay as sent.
    XOMRect rect = static_cast<XOMRectEvent*>(event)->rect;
    ::Debug("TYRNView:: JRPartialViewRefresh: (%d, %d), (%d, %d)\n", rect.x, rect.y, rect.width, rect.height);
    auto* source = dynamic_cast<TYRNObject*>(event->GetSource());
    // A rectangle sent by a view layer is in raster pixels and has to be moved into view pixels;
    // one from another source is taken as view pixels already. Only the position changes, since
    // both systems have the same scale.
    if (raster && source && source->IsA("TYRNViewLayer")) raster->ViewLayerToView(rect.x, rect.y, &rect.x, &rect.y);
    self->Refresh(&rect, 0);
    return;
  }
  if (code == JViewExposeEvent::Code) {
    const XOMRect& rect = static_cast<XOMRectEvent*>(event)->rect;
    ::Debug("Expose event rect: (%d, %d), (%d, %d).\n", rect.x, rect.y, rect.width, rect.height);
    if (raster) ::Debug("Current hardware shifts: (%d, %d)\n", raster->GetXShift(), raster->GetYShift());
  }
  // These cases need the whole picture drawn anew, so shifts of the old picture must be gone
  // before Refresh runs. A plain refresh after a viewport move keeps them, so that Refresh can
  // still read how far the picture has moved.
  if (raster && (code == JViewLayerModifiedEvent::Code || code == JViewExposeEvent::Code ||
                 (code == JViewRefreshEvent::Code && self->resolutionChanged)))
    raster->ResetHardwareShifts();
  // One full refresh absorbs every one still waiting.
  DestroyMatchingEvents(EvLow, code, nullptr, self, RefreshCB, nullptr);
  self->Refresh(nullptr, 0);
}

// ---- raster view ----

TYRNRasterView::TYRNRasterView(TYRNObject* parent, const char* name, TYRNAbstractMap* map, TYRNObject* area)
    : TYRNView(parent, name, map, area) {
  mcRegisterTYRNClass("TYRNRasterView", "TYRNView", nullptr);
}

// After DestroyRespond the view layer is already null and this does nothing; otherwise it keeps
// the layer from calling back into a view that is gone.
TYRNRasterView::~TYRNRasterView() { RemoveViewLayerCallbacks(); }

void TYRNRasterView::DestroyRespond() {
  // The map finds a view layer by its view, so nothing can take this one
  // over: left in the map it would keep its tiles and its watches on the
  // map and the area for as long as the map lives.
  TYRNViewLayer* own = viewLayer;
  // Clears viewLayer, hence the copy taken before. The tests that follow must come after it, once
  // this view has given back its own hold; a layer still locked or tied to a view is left alone.
  ReleaseViewLayer();
  if (own && !own->IsLocked() && !own->GetView()) own->Destroy();
  TYRNView::DestroyRespond();
}

void TYRNRasterView::Dump(FILE* file) const {
  TYRNView::Dump(file);
  if (file)
    std::fprintf(file, "([sViewport] XOff=%d, YOff=%d, XSize=%d, YSize=%d)\n", viewport.x, viewport.y, viewport.width,
                 viewport.height);
}

int TYRNRasterView::Serialize(PTNSubTree* info) const {
  TYRNView::Serialize(info);
  info->AddChild(new PTNDouble("RasterXSize", GetRasterXSize()));
  info->AddChild(new PTNDouble("RasterYSize", GetRasterYSize()));
  info->AddChild(new PTNInteger("ViewportXOff", viewport.x));
  info->AddChild(new PTNInteger("ViewportYOff", viewport.y));
  info->AddChild(new PTNInteger("ViewportXSize", viewport.width));
  info->AddChild(new PTNInteger("ViewportYSize", viewport.height));
  return 1;
}

// Without a view layer the raster counts as 1 by 1. Divisions by the size stay defined, and the
// first ChangeResolution takes its factor as the raster width: a factor of 800 asks for 800
// pixels.
double TYRNRasterView::GetRasterXSize() const { return viewLayer ? viewLayer->GetXSize() : 1.0; }
double TYRNRasterView::GetRasterYSize() const { return viewLayer ? viewLayer->GetYSize() : 1.0; }

int TYRNRasterView::Contains(int x, int y) const {
  return x >= 0 && x < static_cast<int>(GetRasterXSize()) && y >= 0 && y < static_cast<int>(GetRasterYSize());
}

void TYRNRasterView::ResetHardwareShifts() {
  ::Debug("Resetting hardware shifts.\n");
  xShift = yShift = 0;
}

// Goes through whole raster pixels: SetViewport clamps the position and recomputes xOff and yOff
// from it, so the stored offset can differ slightly from the one requested. A missing map or view
// layer ends in the same warning as an offset out of range.
void TYRNRasterView::SetOffset(double x, double y) {
  if (x == xOff && y == yOff) return;
  if (map && viewLayer && x >= 0 && x < map->GetXSize() && y >= 0 && y < map->GetYSize()) {
    double rx = 0, ry = 0;
    viewLayer->MapToRaster(x, y, &rx, &ry);
    SetViewport(static_cast<int>(std::floor(rx)), static_cast<int>(std::floor(ry)), viewport.width, viewport.height);
    return;
  }
  IMPError(-1, IMP_WARNING, "%s",
           MkName(NLSLookup("@_FNCT_SetOffsetInvalidOffset:%s: SetOffset() called with an invalid offset."),
                  "TYRNRasterView"));
}

void TYRNRasterView::Resize(double newXSize, double newYSize) {
  if (newXSize == xSize && newYSize == ySize) return;
  if (map && newXSize > 0 && newXSize <= map->GetXSize() && newYSize > 0 && newYSize <= map->GetYSize()) {
    const double rx = GetRasterXSize(), ry = GetRasterYSize();
    // Scales map units to pixels, then cuts the size at the raster's edge so that the offset stays
    // put. With a raster 1000 wide, a map 200 wide and viewport.x = 800, a new size of 50 gives
    // 250 pixels, cut to 200.
    int width = static_cast<int>(rx * newXSize / map->GetXSize());
    int height = static_cast<int>(ry * newYSize / map->GetYSize());
    if (viewport.x + width > rx) width = static_cast<int>(rx - viewport.x);
    if (viewport.y + height > ry) height = static_cast<int>(ry - viewport.y);
    SetViewport(viewport.x, viewport.y, width, height);
    return;
  }
  IMPError(-1, IMP_WARNING, "%s",
           MkName(NLSLookup("@_FNCT_ResizeCalledWithInvalidSize:%s: Resize() called with an invalid size."),
                  "TYRNRasterView"));
}

void TYRNRasterView::ValidatezoomFactor(double* factor) {
  if (!factor) return;
  const double rx = GetRasterXSize(), ry = GetRasterYSize();
  const double xs = rx * *factor, ys = ry * *factor;
  if (xs < 0 || ys < 0) {
    ::Debug("RasterSize problem negative value XSize = %d YSize = %d\n", TraceInt(xs), TraceInt(ys));
    *factor = -1.0;
    return;
  }
  // Each axis gets its own limit and the smaller factor wins, so both sides keep one scale. For a
  // raster of 1000 by 4000 and a factor of 1000000, x would fit, but y is limited to
  // trunc(2147483646 / 4000) = 536870, which then applies to both.
  double fx = *factor, fy = *factor;
  if (xs > kLargestRaster) {
    ::Debug("Cannot zoom in any further (X limit)\n");
    fx = std::trunc(kLargestRaster / rx);
  } else if (xs < 1) {
    ::Debug("Cannot zoom out any further (nRasterXSize = %d)\n", TraceInt(xs));
    fx = 1;
  }
  if (ys > kLargestRaster) {
    ::Debug("Cannot zoom in any further (X limit)\n");
    fy = std::trunc(kLargestRaster / ry);
  } else if (ys < 1) {
    ::Debug("Cannot zoom out any further  (nRasterYSize = %d)\n", TraceInt(ys));
    fy = 1;
  }
  *factor = std::min(fx, fy);
}

// Zooms by factor and puts the given map point in the middle of the viewport. A factor of 1 only
// recentres; a factor rejected with -1 leaves the view as it was.
void TYRNRasterView::ChangeResolution(double factor, double mapX, double mapY) {
  ::Debug("ChangeResolution() - factor=%f (%f,%f)\n", factor, mapX, mapY);
  if (factor != 1 && map) {
    ValidatezoomFactor(&factor);
    if (factor == -1.0) return;
    SetRasterSize(GetRasterXSize() * factor, 0.0);
  }
  if (!viewLayer) return;
  double x = 0, y = 0;
  // Has to follow SetRasterSize, because the point must be converted by the new view layer. For x
  // = 500.7 and w = 301 the viewport starts at 500 - 150 = 350, before clamping at the raster's
  // edges.
  viewLayer->MapToRaster(mapX, mapY, &x, &y);
  const int w = viewport.width, h = viewport.height;
  SetViewport(static_cast<int>(std::trunc(x)) - w / 2, static_cast<int>(std::trunc(y)) - h / 2, w, h);
}

// The callbacks go before the Unlock, so that whatever the map then does with the layer no longer
// reaches ViewLayerDestroyedCB. The pointer is cleared last, as each step before needs it.
void TYRNRasterView::ReleaseViewLayer() {
  if (!viewLayer) return;
  viewLayer->BreakLink(this, "Uses");
  RemoveViewLayerCallbacks();
  if (map) map->Unlock(viewLayer);
  viewLayer = nullptr;
}

// Sends no events and leaves the viewport alone, unlike SetRasterSize; the caller sees to both. A
// null layer leaves the view without one.
TYRNViewLayer* TYRNRasterView::ReplaceViewLayer(TYRNViewLayer* layer, double x, double y) {
  TYRNViewLayer* former = viewLayer;
  ReleaseViewLayer();
  viewLayer = layer;
  if (layer) {
    layer->MakeLink(this, "Uses", 0);
    AddViewLayerCallbacks();
  }
  xResolution = x;
  yResolution = y;
  resolutionChanged = 1;
  return former;
}

void TYRNRasterView::SetRasterSize(double newXSize, double newYSize) {
  ::Debug("<TYRNRasterView::SetRasterSize(%.2f,%.2f)>", newXSize, newYSize);
  if (viewLayer) {
    // Only the width is compared; ChangeResolution passes 0.0 as the height.
    if (std::fabs(GetRasterXSize() - newXSize) < 1e-9) {
      ::Debug("<TYRNRasterView::SetRasterSize Unchanged Event\n");
      SendEvent(new JRasterSizeUnchangedEvent(this));
      return;
    }
    ReleaseViewLayer();
  }
  if (!map) return;
  viewLayer = map->FindViewLayer(this, GetArea(), newXSize, newYSize);
  // The old layer has been released by now, so a failed search leaves the view without one, with a
  // 1 by 1 raster, and sends no event.
  if (!viewLayer) return;
  viewLayer->MakeLink(this, "Uses", 0);
  ::Debug("<TYRNRasterView::SetRasterSize New ViewLayer > %p \n", static_cast<void*>(viewLayer));
  AddViewLayerCallbacks();
  ::Debug("Previous resolution (%g, %g)\n", xResolution, yResolution);
  // Resolution is raster pixels per map unit: 1000 pixels over a map 200 wide give 5. A height of
  // 0 takes over the x resolution.
  xResolution = newXSize / map->GetXSize();
  yResolution = newYSize > 0 ? newYSize / map->GetYSize() : xResolution;
  ::Debug("New resolution (%g, %g)\n", xResolution, yResolution);
  // Set before any refresh event is sent, since RefreshCB reads it to drop shifts that belong to
  // the old raster.
  resolutionChanged = 1;
  SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  SendEvent(new JRasterSizeChangedEvent(this));
  // SetViewport asks for a refresh only when the viewport changes, but a new raster needs drawing
  // even under the same viewport. RefreshCB merges the two requests if both are waiting.
  SendEvent(new JViewRefreshEvent(this));
}

XOMRect TYRNRasterView::ClampViewport(int x, int y, int width, int height) const {
  // 64-bit arithmetic, because x + width can exceed the int range near the largest raster. The
  // size is limited first and the position then pulled back: on a raster 1000 wide, x = 900 with
  // width 300 becomes x = 700.
  const int64_t cx = static_cast<int64_t>(std::ceil(GetRasterXSize()));
  const int64_t cy = static_cast<int64_t>(std::ceil(GetRasterYSize()));
  int64_t w = width <= 0 ? 1 : std::min<int64_t>(width, cx);
  int64_t h = height <= 0 ? 1 : std::min<int64_t>(height, cy);
  int64_t nx = std::max(x, 0), ny = std::max(y, 0);
  if (nx + w > cx) nx = cx - w;
  if (ny + h > cy) ny = cy - h;
  return XOMRect(static_cast<int>(nx), static_cast<int>(ny), static_cast<int>(w), static_cast<int>(h));
}

void TYRNRasterView::SetViewport(int x, int y, int width, int height) {
  const XOMRect next = ClampViewport(x, y, width, height);
  ::Debug("TYRNRasterView::SetViewport( Offset=(%d,%d) Size=(%d,%d) )\n", next.x, next.y, next.width, next.height);
  if (next.x == viewport.x && next.y == viewport.y && next.width == viewport.width && next.height == viewport.height) {
    SendEvent(new JViewportUnchangedEvent(this));
    return;
  }
  // A render for the old viewport is abandoned.
  TYRNTaskCancel();
  // A picture of another size cannot be reused by moving it, so there is no shift to keep.
  if (next.width != viewport.width || next.height != viewport.height) {
    xShift = yShift = 0;
  } else if (refreshedSinceShift) {
    // The first move after a refresh replaces the shift and later ones add to it. Moving x from
    // 100 to 130 gives -30; going on to 150 without a refresh gives -50. xShift + viewport.x thus
    // stays 100, the position at which the picture was drawn.
    xShift = viewport.x - next.x;
    yShift = viewport.y - next.y;
    refreshedSinceShift = 0;
  } else {
    xShift += viewport.x - next.x;
    yShift += viewport.y - next.y;
    ::Debug("No refresh since last shift calculation.  Current shift now (%d, %d).\n", xShift, yShift);
  }
  viewport = next;
  ::Debug("Setting viewport to (%d, %d), (%d, %d).\n", viewport.x, viewport.y, viewport.width, viewport.height);
  if (viewLayer && map) {
    // Derives the map rectangle from the viewport; raster y runs down while map y runs up. For a
    // map of 200 by 100, a raster of 1000 by 500 and a viewport at (250, 100) of 400 by 200, xOff
    // is 50, yOff is 100 - 20 = 80, and the size is 80 by 40.
    const double mx = map->GetXSize(), my = map->GetYSize();
    const double rx = GetRasterXSize(), ry = GetRasterYSize();
    xOff = mx * viewport.x / rx;
    yOff = my - my * viewport.y / ry;
    xSize = mx * viewport.width / rx;
    ySize = my * viewport.height / ry;
  }
  // Sent only after the viewport, shifts and map rectangle agree, so that receivers read the new
  // state.
  SendEvent(new JViewportChangedEvent(this));
  SendEvent(new JViewRefreshEvent(this));
}

// Callers must expect null buffers: they are what a cancelled task or a view without a view layer
// gets.
void TYRNRasterView::GetRenderedBuffers(XOMRect* rect, unsigned char** red, unsigned char** green,
                                        unsigned char** blue) {
  if (viewLayer && !TYRNTaskCheckCancel()) {
    viewLayer->GetRenderedBuffers(rect, red, green, blue);
    return;
  }
  for (unsigned char** out : {red, green, blue})
    if (out) *out = nullptr;
}

// ---- conversions, in view pixels relative to the visible window ----

int TYRNRasterView::ViewToViewLayer(double x, double y, double* outX, double* outY) {
  // Adding the shift refers the position to the picture as drawn. After a move from 100 to 130
  // with shift -30, x = 10 still gives 110, the raster pixel it showed before. The outputs are
  // written even when the result is 0.
  const double rx = x + xShift + viewport.x, ry = y + yShift + viewport.y;
  if (outX) *outX = rx;
  if (outY) *outY = ry;
  // The sign is tested before truncating, since -0.5 would otherwise truncate to zero and count as
  // inside.
  return rx >= 0 && std::trunc(rx) < std::trunc(GetRasterXSize()) && ry >= 0 &&
         std::trunc(ry) < std::trunc(GetRasterYSize());
}

int TYRNRasterView::ViewToViewLayer(int x, int y, int* outX, int* outY) {
  double rx = 0, ry = 0;
  const int inside = ViewToViewLayer(double(x), double(y), &rx, &ry);
  if (outX) *outX = static_cast<int>(rx);
  if (outY) *outY = static_cast<int>(ry);
  return inside;
}

// Inverse of ViewToViewLayer. The result tests the view position against the size of the whole
// raster, not of the viewport.
int TYRNRasterView::ViewLayerToView(double x, double y, double* outX, double* outY) {
  const double vx = x - (xShift + viewport.x), vy = y - (yShift + viewport.y);
  if (outX) *outX = vx;
  if (outY) *outY = vy;
  return vx >= 0 && std::trunc(vx) < std::trunc(GetRasterXSize()) && vy >= 0 &&
         std::trunc(vy) < std::trunc(GetRasterYSize());
}

int TYRNRasterView::ViewLayerToView(int x, int y, int* outX, int* outY) {
  double vx = 0, vy = 0;
  const int inside = ViewLayerToView(double(x), double(y), &vx, &vy);
  if (outX) *outX = static_cast<int>(vx);
  if (outY) *outY = static_cast<int>(vy);
  return inside;
}

int TYRNRasterView::RasterToMap(double x, double y, double* mapX, double* mapY) {
  double rx = 0, ry = 0;
  ViewToViewLayer(x, y, &rx, &ry);
  // Without a view layer the outputs are not written, so the result has to be checked before they
  // are used.
  return viewLayer ? viewLayer->RasterToMap(rx, ry, mapX, mapY) : 0;
}

int TYRNRasterView::RasterToMap(int x, int y, double* mapX, double* mapY) {
  return RasterToMap(double(x), double(y), mapX, mapY);
}

int TYRNRasterView::MapToRaster(double mapX, double mapY, double* x, double* y) {
  double rx = 0, ry = 0;
  if (viewLayer) viewLayer->MapToRaster(mapX, mapY, &rx, &ry);
  return ViewLayerToView(rx, ry, x, y);
}

int TYRNRasterView::MapToRaster(double mapX, double mapY, int* x, int* y) {
  double rx = 0, ry = 0;
  if (viewLayer) viewLayer->MapToRaster(mapX, mapY, &rx, &ry);
  // Rounds down rather than towards zero: with no shift and the viewport at 0, a point at -0.3
  // becomes pixel -1 and is reported outside instead of landing on pixel 0.
  return ViewLayerToView(static_cast<int>(std::floor(rx)), static_cast<int>(std::floor(ry)), x, y);
}

// Falls as the map grows: a map 200 wide gives 800 / 600, about 1.33.
double TYRNRasterView::GetMinXDPmm() { return map ? 800 / (map->GetXSize() * 3) : 1.0; }
double TYRNRasterView::GetMinYDPmm() { return map ? 600 / (map->GetYSize() * 3) : 1.0; }

// ---- the view layer's events ----

void TYRNRasterView::AddViewLayerCallbacks() {
  // Clears earlier subscriptions first, so that a repeated call does not have each event answered
  // twice.
  RemoveViewLayerCallbacks();
  if (!viewLayer) return;
  ::Debug("TYRNRasterView::AddViewLayerCallbacks()\n");
  viewLayer->SetCachingCallback();
  viewLayer->AddCallback(JPartialViewRefreshEvent::Code, RefreshCB, EvLow, this, nullptr);
  viewLayer->AddCallback(JViewLayerModifiedEvent::Code, RefreshCB, EvLow, this, nullptr);
  // Immediate, unlike the two refresh callbacks, so that the view lets go of the layer while it is
  // being destroyed and not at some later turn of the queue.
  viewLayer->AddCallback(WObjectDestroyEvent::Code, ViewLayerDestroyedCB, EvImmediate, this, nullptr);
}

void TYRNRasterView::RemoveViewLayerCallbacks() {
  if (!viewLayer) return;
  ::Debug("TYRNRasterView::RemoveViewLayerCallbacks()\n");
  viewLayer->RemoveCallback(JPartialViewRefreshEvent::Code, RefreshCB, EvAny, this, nullptr);
  viewLayer->RemoveCallback(JViewLayerModifiedEvent::Code, RefreshCB, EvAny, this, nullptr);
  viewLayer->RemoveCallback(WObjectDestroyEvent::Code, ViewLayerDestroyedCB, EvAny, this, nullptr);
}

// Replaces a view layer that is destroyed under the view by one of the same raster size, worked
// out from the stored resolutions: a map 200 wide at 5 pixels per unit gives 1000 again.
void TYRNRasterView::ViewLayerDestroyedCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNRasterView*>(event->GetTarget());
  if (!self || !self->viewLayer) return;
  TYRNViewLayer* dead = self->viewLayer;
  const double mx = self->map ? self->map->GetXSize() : 1.0, my = self->map ? self->map->GetYSize() : 1.0;
  const double xs = std::max(mx * self->xResolution, 1.0), ys = my * self->yResolution;
  self->RemoveViewLayerCallbacks();
  if (TYRNObject* area = self->GetArea(); area && !dead->GetArea()) {
    // With the link broken, GetArea no longer hands this area to the search in SetRasterSize.
    self->BreakLink(area, "ViewArea");
    if (self->map) self->map->Unlock(dead);
  }
  // Must be null before SetRasterSize, which would otherwise compare widths with the dying layer,
  // find them equal and return without a replacement.
  self->viewLayer = nullptr;
  // Drops the view's waiting events to itself; this has to come before SetRasterSize, whose own
  // events must survive.
  DestroyMatchingEvents(EvAny, -1, self, self, nullptr, nullptr);
  self->SetRasterSize(xs, ys);
}
