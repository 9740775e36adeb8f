// The drawing strategies' base, the shared utility that caches frames and draws images and the cursor, the
// display strategy's render, scroll and refresh, and the tile-tools strategy with its area outlines.
#include "cv/display/drawingstrategy.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/gdb/vector/gdbvertex.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/abstractmap.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/wuxview.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace {

// The three planes of one render, freed on every way out.
struct Planes {
  // The planes are released with std::free, so whatever fills them must allocate with malloc. A
  // packed render fills red only and leaves green and blue null.
  unsigned char* red = nullptr;
  unsigned char* green = nullptr;
  unsigned char* blue = nullptr;
  Planes() = default;
  // A copy would own the same three buffers and free them a second time.
  Planes(const Planes&) = delete;
  Planes& operator=(const Planes&) = delete;
  ~Planes() { Free(); }
  // Resetting the pointers lets the destructor run after an explicit Free, as happens in
  // RenderRegion when the view is gone.
  void Free() {
    std::free(red);
    std::free(green);
    std::free(blue);
    red = green = blue = nullptr;
  }
  unsigned char* buffers[3];
  // Rebuilds the array from the current pointers on each call. The result points into this object
  // and must not be used after it goes out of scope.
  unsigned char** Array() {
    buffers[0] = red;
    buffers[1] = green;
    buffers[2] = blue;
    return buffers;
  }
};

void ClearMessageBar() {
  if (TKVApp* app = GetTKVApp()) {
    app->ShowProgress(0.0);
    app->ShowMessage("", 0, 0);
  }
}

// Takes over the image and deletes it even when the view has no draw context, so callers must not
// touch it afterwards. The position is relative to the pixmap, not to the view layer.
void DrawWholeImage(TYRNWUXView* view, WUXImage* image, int x, int y, int width, int height) {
  if (WUXDrawContext* context = view->GetDrawContext()) context->DrawImage(image, 0, 0, x, y, width, height);
  delete image;
}

// The rectangle is written into the event before it is sent, so callers pass a fresh event for
// each target.
void SendRectEvent(XOMEvObject* target, XOMRectEvent* event, const XOMRect& rect) {
  event->rect = rect;
  target->SendEvent(event);
}

// The area's rectangle in the view layer's raster (truncated corners, the
// extent rounded outwards); 0 when a corner does not convert.
int AreaRasterRect(TYRNViewLayer* layer, TYRNMapArea* area, XOMRect* out) {
  const ANCRect paper = area->GetPaperRect();
  double c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  // Raster rows grow downwards while paper y grows upwards, so the top left corner pairs x0 with
  // y1 and the bottom right one x1 with y0.
  layer->MapToRaster(paper.x0, paper.y1, &c0, &r0);
  layer->MapToRaster(paper.x1, paper.y0, &c1, &r1);
  if (!std::isfinite(c0) || !std::isfinite(r0) || !std::isfinite(c1) || !std::isfinite(r1)) return 0;
  // With columns from 10.4 to 20.2 the rectangle starts at 10 and is 21 - 10 = 11 wide, so it
  // covers the partly touched columns 10 and 20.
  out->Set(static_cast<int>(std::trunc(c0)), static_cast<int>(std::trunc(r0)),
           static_cast<int>(std::trunc(std::ceil(c1) - std::floor(c0))),
           static_cast<int>(std::trunc(std::ceil(r1) - std::floor(r0))));
  return 1;
}

// Null when the view has no such link or when the linked object is not a map area.
TYRNMapArea* ViewArea(TYRNWUXView* view) { return dynamic_cast<TYRNMapArea*>(view->GetLink("ViewArea", 0)); }

TYRNObject* CreateDefaultStrategy(TYRNWUXView* view) { return new TYRNDisplayStrategy(view, "Default Strategy"); }

// Answers 0, as for a refresh that painted nothing, when the object is not a drawing strategy.
int RefreshThroughStrategy(TYRNObject* strategy, XOMRect* rect, int flags) {
  auto* drawing = dynamic_cast<TYRNDrawingStrategy*>(strategy);
  return drawing ? drawing->Refresh(rect, flags) : 0;
}

}  // namespace

void TYRNInstallDrawingStrategies() {
  // Passing null hands back the hooks installed so far. Only two entries are replaced before the
  // set goes back in, so the other hooks keep the values they had.
  TYRNWUXViewHooks seams = TYRNSetWUXViewHooks(nullptr);
  seams.createDefaultStrategy = CreateDefaultStrategy;
  seams.refreshStrategy = RefreshThroughStrategy;
  TYRNSetWUXViewHooks(&seams);
}

// ---- the base ----

TYRNDrawingStrategy::TYRNDrawingStrategy(TYRNObject* view, const char* name) : TYRNObject(view, name) {
  mcRegisterTYRNClass("TYRNDrawingStrategy", "TYRNObject", nullptr);
  SetSerializable(0);
}

TYRNDrawingStrategy::~TYRNDrawingStrategy() = default;

// The base adds nothing. An override draws into the planes in place, before the image is built
// from them. From RenderRegion the region is relative to the viewport, and for a packed render
// green and blue are null, so an override there must cope with both.
void TYRNDrawingStrategy::DecorateBuffers(const XOMRect*, unsigned char*, unsigned char*, unsigned char*) {}

// The cast is made anew on each call because the parent can vanish while a strategy is running;
// callers have to check for null.
TYRNWUXView* TYRNDrawingStrategy::GetView() const { return dynamic_cast<TYRNWUXView*>(GetParent()); }

// ---- the utility ----

TYRNDrawingUtility::TYRNDrawingUtility() : TYRNObject(nullptr, "TYRNDrawingUtility") {
  mcRegisterTYRNClass("TYRNDrawingUtility", "TYRNObject", nullptr);
  SetSerializable(0);
}

TYRNDrawingUtility::~TYRNDrawingUtility() = default;

// Renders the source at the view's current viewport and resolution. On entry rect is the rectangle
// cached last time, on return the one rendered. The caller owns the planes and passes either null
// or malloc'ed pointers. An answer of 1 means a view layer was found; the planes themselves still
// need checking.
int TYRNDrawingUtility::CacheFrame(TYRNWUXView* view, XOMRect* rect, TYRNAbstractMap* source, unsigned char** red,
                                   unsigned char** green, unsigned char** blue) {
  if (!source || !view) return 0;
  // Must run before rect is overwritten, since it compares the old frame's size with the present
  // viewport.
  FitPixmapToViewport(view, rect);
  *rect = view->GetViewport();
  TYRNViewLayer* own = view->GetViewLayerRef();
  if (!own) return 0;
  void* area = nullptr;
  if (view->GetLink("ViewArea", 0))
    if (auto* map = dynamic_cast<TYRNMap*>(source)) area = map->GetCurrentArea();
  // The view's own red or packed layer sets the resolution, so that the source is rendered at the
  // same scale as the picture it replaces. Without either layer it stays at 1.
  double xResolution = 1.0, yResolution = 1.0;
  if (TYRNTileLayer* tiles = own->GetRedLayer() ? own->GetRedLayer() : own->GetPackedLayer()) {
    xResolution = tiles->GetXSize();
    yResolution = tiles->GetYSize();
  }
  TYRNViewLayer* layer = source->FindViewLayer(view, area, xResolution, yResolution);
  // The old planes go before the layer is tested, so a failed lookup leaves nulls and not the
  // previous frame. The earlier returns leave the planes as they were.
  for (unsigned char** plane : {red, green, blue}) {
    std::free(*plane);
    *plane = nullptr;
  }
  if (!layer) return 0;
  Debug("Caching Frame for a simple strategy\n");
  // The render may adjust the rectangle it is given, and the adjusted one is what the caller has
  // to store with the planes.
  XOMRect copy = *rect;
  layer->GetRenderedBuffers(&copy, red, green, blue);
  *rect = copy;
  return 1;
}

// The rectangle is in view layer coordinates: with the viewport at (100, 50), one at (120, 70) is
// drawn at (20, 20). The image is deleted by the call.
void TYRNDrawingUtility::DrawImage(TYRNWUXView* view, const XOMRect* rect, WUXImage* image) {
  const XOMRect viewport = view->GetViewport();
  DrawWholeImage(view, image, rect->x - viewport.x, rect->y - viewport.y, rect->width, rect->height);
  ClearMessageBar();
}

void TYRNDrawingUtility::DrawCursorInBuffers(TYRNWUXView* view, const XOMRect* rect, unsigned char* red,
                                             unsigned char* green, unsigned char* blue) {
  const XOMRect viewport = view->GetViewport();
  XOMRect local(rect->x - viewport.x, rect->y - viewport.y, rect->width, rect->height);
  unsigned char* buffers[3] = {red, green, blue};
  // The 0 asks for no erasing of an old cursor, because the planes hold a newly rendered frame.
  view->DrawCursor(&local, buffers, 0);
}

// Clears the margin only when the viewport is smaller than the old frame in some direction. Going
// from 800x600 to 640x600 clears what lies right of column 640; a frame of equal or larger size
// covers the old one itself. A rectangle still at its initial -1 size never triggers it.
void TYRNDrawingUtility::FitPixmapToViewport(TYRNWUXView* view, const XOMRect* rect) {
  const XOMRect viewport = view->GetViewport();
  if (viewport.width < rect->width || viewport.height < rect->height) {
    XOMRect inside(0, 0, viewport.width, viewport.height);
    view->ClearOutside(&inside);
  }
}

// ---- the display strategy ----

TYRNDisplayStrategy::TYRNDisplayStrategy(TYRNObject* view, const char* name) : TYRNDrawingStrategy(view, name) {
  mcRegisterTYRNClass("TYRNDisplayStrategy", "TYRNDrawingStrategy", nullptr);
}

TYRNDisplayStrategy::~TYRNDisplayStrategy() = default;

// Clips the request, then either scrolls the existing picture or renders. Only a request that
// comes to exactly the whole viewport may scroll or count as a full refresh. 0 covers a cancelled
// render, an empty rectangle and the scrolling path, so it does not by itself mean failure.
int TYRNDisplayStrategy::Refresh(const XOMRect* requested, int immediate) {
  TYRNWUXView* view = GetView();
  if (!view) return 0;
  WUXPixmap* pixmap = view->GetPixmap();
  WUXWindow* window = pixmap ? pixmap->GetWindow() : nullptr;
  // A window that is not showing has nothing to paint, so the request counts as done.
  if (!window || !window->IsShowing()) return 1;
  if (rendering) {
    // Reached from the dispatch loop of our own render: that render is
    // stale now, and the whole view it requeues covers this request.
    TYRNTaskCancel();
    return 0;
  }

  XOMRect rect;
  int clearOutside = 0;
  ComputeRefreshRect(requested, &rect, &clearOutside);
  if (rect.width <= 0 || rect.height <= 0) return 0;

  int full = 0;
  const XOMRect viewport = view->GetViewport();
  if (rect.x == viewport.x && rect.y == viewport.y && rect.width == viewport.width && rect.height == viewport.height) {
    // Cursor moves still queued for this view are pointless once the whole picture, cursor
    // included, is repainted.
    DestroyMatchingEvents(EvAny, JCursorPositionChangedEvent::Code, nullptr, view, nullptr, nullptr);
    if (CanScroll()) {
      ScrollRefresh(&rect);
      return 0;
    }
    full = 1;
  }
  return RenderRegion(&rect, immediate, clearOutside, full);
}

// Turns a request in view coordinates, or null for the whole viewport, into a view layer rectangle
// clipped to the viewport and to the view's area. It also sets wholeView, which RenderRegion reads
// and resets.
void TYRNDisplayStrategy::ComputeRefreshRect(const XOMRect* requested, XOMRect* rect, int* clearOutside) {
  *clearOutside = 0;
  wholeView = 0;
  TYRNWUXView* view = GetView();
  if (!view) {
    rect->Set(0, 0, 0, 0);
    return;
  }
  const XOMRect viewport = view->GetViewport();
  if (requested) {
    int x = 0, y = 0;
    // Only the corner is converted; width and height carry over unchanged.
    view->ViewToViewLayer(requested->x, requested->y, &x, &y);
    *rect = viewport.RectIntersect(XOMRect(x, y, requested->width, requested->height));
    Debug(
        "Computed intersection of viewport [(%d, %d), (%d, %d)] and requested refresh rect [(%d, %d), (%d, "
        "%d)] \n   is [(%d, %d), (%d, %d)].\n",
        viewport.x, viewport.y, viewport.width, viewport.height, requested->x, requested->y, requested->width,
        requested->height, rect->x, rect->y, rect->width, rect->height);
  } else {
    *rect = viewport;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    view->ViewLayerToView(viewport.x, viewport.y, &x0, &y0);
    view->ViewLayerToView(viewport.x + viewport.width, viewport.y + viewport.height, &x1, &y1);
    // The viewport does not fill the pixmap, for example when its right edge maps to 500 in a
    // pixmap 640 wide, and the margin would keep old pixels.
    if (x0 > 0 || y0 > 0 || x1 < view->GetPixmapWidth() || y1 < view->GetPixmapHeight()) *clearOutside = 1;
    // The whole picture is drawn anew, the old cursor with it.
    wholeView = 1;
  }
  TYRNMapArea* area = ViewArea(view);
  TYRNViewLayer* layer = view->GetViewLayerRef();
  XOMRect limit;
  if (area && layer && AreaRasterRect(layer, area, &limit)) {
    // The sizes must be compared before the intersection; afterwards the rectangle could no longer
    // exceed the limit.
    if (limit.width < rect->width || limit.height < rect->height) *clearOutside = 1;
    *rect = rect->RectIntersect(limit);
  }
}

int TYRNDisplayStrategy::CanScroll() {
  TYRNWUXView* view = GetView();
  // While scrolling, the uncovered strips have to be rendered; scrolling again from inside would
  // never paint them.
  if (!view || scrolling) return 0;
  const int dx = view->GetXShift(), dy = view->GetYShift();
  if (dx == 0 && dy == 0) return 0;
  const XOMRect viewport = view->GetViewport();
  // A shift beyond the viewport leaves no pixels to reuse. The shifts are dropped here so that the
  // full render which follows starts without them.
  if (viewport.width < std::abs(dx) || viewport.height < std::abs(dy)) {
    view->ResetHardwareShifts();
    return 0;
  }
  return !view->NeedsFullRefresh();
}

// Moves the pixels already on screen by the pending shift and renders only the strips this
// uncovers, one for x and one for y. With both shifts set, the strips overlap in a corner, which
// is simply drawn twice.
void TYRNDisplayStrategy::ScrollRefresh(const XOMRect* rect) {
  TYRNWUXView* view = GetView();
  if (!view) return;
  // The shifts are copied first because ResetHardwareShifts below clears them while the strips
  // still depend on them.
  const int dx = view->GetXShift(), dy = view->GetYShift();
  const XOMRect viewport = view->GetViewport();
  Debug("--++Performing hardware refresh.  Shift (%d, %d)\n", dx, dy);
  // Until this is cleared, CanScroll refuses, and RenderRegion leaves the rest of the picture
  // alone and checks the viewport against snapshot.
  scrolling = 1;
  SendRectEvent(view, new JImpendingRefreshEvent(view), *rect);
  WUXPixmap* pixmap = view->GetPixmap();
  pixmap->ScrollWindow(dx, dy);
  view->ResetHardwareShifts();
  SendRectEvent(view, new JCompletedRefreshEvent(view), *rect);
  // Exposures queued for the pixmap are dropped, since the strips below repaint what the scroll
  // uncovered.
  DestroyMatchingEvents(EvAny, WUXExposeEvent::Code, pixmap, nullptr, nullptr, nullptr);
  if (dx != 0) {
    // For a viewport at x 100 and 400 wide, a shift of 30 uncovers columns 100 to 129 on the left,
    // and a shift of -30 gives 100 + 400 - 30 = 470, so columns 470 to 499 on the right.
    XOMRect strip(dx > 0 ? viewport.x : viewport.x + viewport.width + dx, viewport.y, std::abs(dx), viewport.height);
    snapshot = viewport;
    if (!view->RefreshInViewLayerCoords(&strip, 1)) view->SetXShift(0);
  }
  if (dy != 0) {
    XOMRect strip(viewport.x, dy > 0 ? viewport.y : viewport.y + viewport.height + dy, viewport.width, std::abs(dy));
    // Taken again because events handled during the first strip may have moved the viewport.
    snapshot = viewport;
    if (!view->RefreshInViewLayerCoords(&strip, 1)) view->SetYShift(0);
  }
  scrolling = 0;
}

// Renders the region, then paints it unless the render was cancelled, the view went away or the
// viewport moved under a scroll. The rectangle is in view layer coordinates and the render may
// change it. The result is 1 when the image was drawn or when there was nothing to draw, otherwise
// 0.
int TYRNDisplayStrategy::RenderRegion(const XOMRect* requested, int immediate, int clearOutside, int full) {
  TYRNWUXView* view = GetView();
  if (!view) return 0;
  XOMRect rect = *requested;
  // A partial repaint has to remove the old cursor from the screen first; a whole one paints over
  // it.
  const int eraseCursorFirst = !wholeView;
  wholeView = 0;
  Debug("--++Performing regular refresh on region (%d, %d),(%d, %d).\n", rect.x, rect.y, rect.width, rect.height);
  TYRNOwned<TYRNTask> task;
  // Only a render that is not immediate gets a task and can be cancelled. The link to the view
  // serves as a sign of life: it is gone once the view is destroyed.
  if (!immediate) {
    task.reset(new TYRNTask(nullptr, "RefreshTYRNWUXViewTask"));
    task->InstallAsCurrent();
    task->MakeLink(view, "VodidFor", 0);
  }
  DestroyMatchingEvents(EvAny, JCacheTileEvent::Code, nullptr, nullptr, nullptr, nullptr);

  Planes planes;
  {
    // The render may dispatch events: a refresh of this strategy arriving
    // there must not start a second render, and a destroy of the view must
    // not delete this strategy under the running call.
    IncReferenceCount();
    rendering = 1;
    view->GetRenderedBuffers(&rect, &planes.red, &planes.green, &planes.blue);
    rendering = 0;
    DecReferenceCount();
  }
  if (!GetParent()) {
    // The view went during the render and left this strategy behind as an
    // orphan that nobody else will free. The view's links are broken, so
    // nothing is requeued.
    Debug("<TYRNWUXView::Refresh()- Cancelled and view destroyed ... no requeue>\n");
    // Everything that needs releasing goes before DestroyNow, which ends this object. After it no
    // member may be touched, and the locals' destructors find nothing left to free.
    task.reset();
    planes.Free();
    DestroyNow();
    return 0;
  }

  if (task) {
    // A cancelled render may be incomplete, so its planes are discarded and the view is asked to
    // refresh again, provided it still exists.
    if (task->Check()) {
      if (task->GetLink("VodidFor", 0)) {
        Debug("<TYRNWUXView::Refresh()- Cancelled ... requeueing work>\n");
        view->SendEvent(new JViewRefreshEvent(view));
      } else {
        Debug("<TYRNWUXView::Refresh()- Cancelled and view destroyed ... no requeue>\n");
      }
      return 0;
    }
    task.reset();
  }
  if (!planes.red) {
    Debug("Bailing out of refresh.\n");
    return 1;
  }

  SendRectEvent(view, new JImpendingRefreshEvent(view), rect);
  // Read only after the impending event has been sent, as its handlers may move the viewport.
  const XOMRect viewport = view->GetViewport();
  // The strip was computed for the viewport in snapshot; if that has moved since, it would be
  // painted in the wrong place.
  if (scrolling && (viewport.x != snapshot.x || viewport.y != snapshot.y || viewport.width != snapshot.width ||
                    viewport.height != snapshot.height)) {
    Debug("Bailing out of hardware refresh.\n");
    return 0;
  }
  XOMRect local(rect.x - viewport.x, rect.y - viewport.y, rect.width, rect.height);
  Debug("####-- Viewport offset (%d, %d).\n", viewport.x, viewport.y);
  const double rasterX = view->GetRasterXSize(), rasterY = view->GetRasterYSize();
  // Only the top left corner is tested against the raster size; the region may extend past the far
  // edges.
  if (!(local.width > 0 && local.height > 0 && local.x >= 0 && local.x < rasterX && local.y >= 0 &&
        local.y < rasterY)) {
    Debug(
        "Warning:  Refresh rectangle does not intersect with with viewport.\n          Rectangle (%d, %d), "
        "(%d, %d).\n          Raster size (%d, %d).\n",
        local.x, local.y, local.width, local.height, static_cast<int>(rasterX), static_cast<int>(rasterY));
    return 0;
  }
  // During a scroll the region is just a strip, and clearing outside it would wipe the pixels that
  // were moved.
  if (clearOutside && !scrolling) view->ClearOutside(&local);
  // Decorations go in before the cursor so that the cursor stays on top.
  DecorateBuffers(&local, planes.red, planes.green, planes.blue);
  WUXImage* image = nullptr;
  // A red plane alone means one packed buffer. DrawCursor works on three planes and is not called
  // for it.
  if (planes.red && !planes.green) {
    Debug("Using packed cache...\n");
    image = new WUXImage(WUXImagePacked, local.width, local.height, planes.red, nullptr, nullptr, 0);
  } else {
    Debug("Using regular cache...\n");
    view->DrawCursor(&local, planes.Array(), eraseCursorFirst);
    Debug("Actual region refreshed: (%d, %d), (%d, %d).\n", local.x, local.y, local.width, local.height);
    image = new WUXImage(WUXImageRGB, local.width, local.height, planes.red, planes.green, planes.blue, 0);
  }
  // The image is deleted here, while the planes it was built from still exist; they are freed on
  // return.
  DrawWholeImage(view, image, local.x, local.y, local.width, local.height);
  ClearMessageBar();
  SendRectEvent(view, new JCompletedRefreshEvent(view), rect);
  if (TKVApp* app = GetTKVApp()) SendRectEvent(app, new JCompletedRefreshEvent(app), rect);
  if (full) {
    view->SetNeedsFullRefresh(0);
    // The picture now shows this viewport: shifts left from a move that
    // was repainted instead of scrolled would scroll it again.
    view->ResetHardwareShifts();
  }
  view->RefreshCompleted();
  // Reached only after drawing, so the early returns above leave a pending raster size pending.
  view->SetRasterSizePending(0);
  return 1;
}

// ---- the tile-tools strategy ----

TYRNDisplayTileToolsStrategy::TYRNDisplayTileToolsStrategy(TYRNObject* view, const char* name)
    : TYRNDrawingStrategy(view, name) {
  mcRegisterTYRNClass("TYRNDisplayTileToolsStrategy", "TYRNDrawingStrategy", nullptr);
  device = OMXCreateVDS();
  // The size is only a starting value: DecorateBuffers points the device at the actual planes and
  // their size before each drawing.
  OMXOpenDevice(device, "Memory", 512, 512);
  utility = new TYRNDrawingUtility();
}

TYRNDisplayTileToolsStrategy::~TYRNDisplayTileToolsStrategy() {
  // Only the copied array is freed; the areas its entries point to belong to others.
  std::free(outlines);
  if (device) {
    OMXCloseDevice(device);
    OMXDestroyVDS(device);
  }
  // Created without a parent, so no other object destroys it.
  if (utility) utility->DestroyNow();
}

// Replaces the list with a shallow copy, so the areas must outlive it or the list be set again.
// Null or a count of 0 clears it. The count includes the terminating entry: two outlines need a
// count of 3.
void TYRNDisplayTileToolsStrategy::SetTileOutlines(const TYRNTileOutline* entries, int count) {
  std::free(outlines);
  outlines = nullptr;
  if (!entries || count <= 0) return;
  outlines = static_cast<TYRNTileOutline*>(std::calloc(static_cast<size_t>(count), sizeof(TYRNTileOutline)));
  std::memcpy(outlines, entries, static_cast<size_t>(count) * sizeof(TYRNTileOutline));
  // The walk stops at a null area: a list given without its terminating
  // entry still ends inside the copy.
  outlines[count - 1].area = nullptr;
}

void TYRNDisplayTileToolsStrategy::SetOutlineColor(const TYRNTileOutline* entry) {
  static const unsigned char kColours[4][3] = {{64, 128, 128}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // An unknown kind leaves the device colour alone, so that outline takes the colour of the one
  // before it, or white if it is the first.
  if (!entry || entry->kind < 0 || entry->kind > 3) return;
  const unsigned char* c = kColours[entry->kind];
  OMXSetRgbColor(device, c[0], c[1], c[2]);
}

int TYRNDisplayTileToolsStrategy::Refresh(const XOMRect* requested, int) {
  TYRNWUXView* view = GetView();
  // This strategy repaints the whole view only; a request for a part is answered with 0 and
  // nothing is drawn.
  if (requested || !view || !utility) return 0;
  XOMRect rect = view->GetViewport();
  Planes planes;
  view->GetRenderedBuffers(&rect, &planes.red, &planes.green, &planes.blue);
  if (!planes.red) return 0;
  WUXImage* image = nullptr;
  if (planes.green) {
    // Unlike in RenderRegion, the region keeps its viewport offset here, and DrawAreaOutline
    // subtracts it from the raster positions.
    DecorateBuffers(&rect, planes.red, planes.green, planes.blue);
    image = new WUXImage(WUXImageRGB, rect.width, rect.height, planes.red, planes.green, planes.blue, 0);
  } else {
    // One packed buffer has no planes to draw outlines into.
    image = new WUXImage(WUXImagePacked, rect.width, rect.height, planes.red, nullptr, nullptr, 0);
  }
  // Margins of the pixmap that the image does not reach would otherwise keep old pixels.
  if (rect.width < view->GetPixmapWidth() || rect.height < view->GetPixmapHeight()) {
    XOMRect inside(0, 0, rect.width, rect.height);
    view->ClearOutside(&inside);
  }
  utility->DrawImage(view, &rect, image);
  if (TKVApp* app = GetTKVApp()) app->SetCursor(0, 0);
  return 1;
}

void TYRNDisplayTileToolsStrategy::DrawAreaOutline(TYRNWUXView* view, TYRNMapArea* area, const XOMRect* region) {
  const ANCRect paper = area->GetPaperRect();
  const double corners[4][2] = {{paper.x0, paper.y0}, {paper.x1, paper.y0}, {paper.x1, paper.y1}, {paper.x0, paper.y1}};
  GDBVertex points[5];
  // The fifth point repeats the first corner through i % 4, which closes the outline.
  for (int i = 0; i < 5; ++i) {
    double x = 0, y = 0;
    view->MapToRaster(corners[i % 4][0], corners[i % 4][1], &x, &y);
    // The device counts y upwards from the region's bottom edge.
    points[i].x = x - region->x;
    // In a region at y 50 and 200 high, raster row 60 becomes 200 - (60 - 50) = 190.
    points[i].y = region->height - (y - region->y);
    points[i].z = 0;
  }
  OMXLine(device, points, 5);
}

void TYRNDisplayTileToolsStrategy::DecorateBuffers(const XOMRect* region, unsigned char* red, unsigned char* green,
                                                   unsigned char* blue) {
  TYRNWUXView* view = GetView();
  if (!view || !device) return;
  // Binds the device to the caller's planes, so the lines drawn below land directly in them.
  OMXSetMedia(device, red, green, blue, region->width, region->height);
  TYRNViewLayer* layer = view->GetViewLayerRef();
  if (!layer) return;
  OMXSetWidth(device, 4);
  // Origin at the bottom edge and a y scale of -1 undo the flip made in DrawAreaOutline: 190 in a
  // region 200 high lands on row 10.
  const double origin[2] = {0.0, static_cast<double>(region->height)};
  OMXSetOrigin(device, origin);
  OMXSetVec2PixScale(device, 1, -1);
  OMXSetRgbColor(device, 255, 255, 255);
  OMXSetWidth(device, 1);
  if (TYRNAbstractMap* map = layer->GetMap()) {
    for (int i = 0; i < map->GetChildCount(); ++i) {
      auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i));
      if (area && area->IsUserVisible()) DrawAreaOutline(view, area, region);
    }
  }
  if (!outlines) return;
  // The chosen outlines are thicker and drawn last, so they cover the thin white ones of the same
  // areas.
  OMXSetWidth(device, 4);
  for (const TYRNTileOutline* entry = outlines; entry->area && entry->area->IsUserVisible(); ++entry) {
    SetOutlineColor(entry);
    DrawAreaOutline(view, entry->area, region);
  }
}
