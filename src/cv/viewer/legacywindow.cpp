// The legacy image window's guns, its event handler with the coalescing
// repaint queue, its zoom steps and resize constraints.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/low/debug.h"
#include "base/omxrst/pixmap.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycompose.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacycoords.h"
#include "cv/viewer/legacyvectors.h"
#include "gearkit/wuevents.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace {

// The first three texts are picked by gun - 1 and the last one by gun 4, which fills all three
// places. TieImageToGun relies on this order.
const char* const kInUse[4] = {" <TieImageToGun RedGun already in use> ", " <TieImageToGun GreenGun already in use> ",
                               " <TieImageToGun BlueGun already in use> ",
                               " <TieImageToGun Red, Green and/or Blue gun already in use> "};

// What a window listens for on each plane it shows. TieImageToGun subscribes to these one by one;
// a code added here also needs a case in ImageWindowManage, or it ends in the default branch
// there.
const int kPlaneCodes[] = {WDataChangeEvent::Code, WLUTChangeEvent::Code, WPCTChangeEvent::Code, WResizeEvent::Code,
                           WObjectDestroyEvent::Code};

// Every window set up and not yet destroyed, so that a pixmap finds its
// window.
std::vector<ImageWindow_t*>& LivingWindows() {
  // Built on the first call, so a window set up during static initialisation still finds a
  // constructed list. The pointers are not owned: ImageWindowInit adds a window and the destructor
  // takes it out.
  static std::vector<ImageWindow_t*> windows;
  return windows;
}

void RequestWholeRepaint(ImageWindow_t* window) { window->SendEvent(new WRepaintEvent(window)); }

// The rectangle with -1 in all four fields is the marker for everything. It must be tested for
// before any arithmetic, since its width and height are no real sizes.
bool IsWhole(const XOMRect& r) { return r.x == -1 && r.y == -1 && r.width == -1 && r.height == -1; }

// Widening one factor first makes the product 64 bits wide: 70000 by 70000 is 4.9 billion, too
// much for a 32-bit int.
int64_t Area(const XOMRect& r) { return int64_t{r.width} * r.height; }

// The window's georeferencing from the planes it shows.
void RecomputeWindowGeoref(ImageWindow_t* window) {
  Debug("IMGeo");
  // A locked georeferencing keeps what it holds, whatever planes come or go.
  if (!window->georef || window->georef->lock) return;
  // The merge starts from an empty object, so that planes no longer shown leave no trace in the
  // result. Copying it over at the end keeps the window's own object, and with it the callback
  // ImageWindowInit put on it.
  Georef_t merged;
  // Mode 0 takes no gun, mode 1 takes all three, and other modes take the first alone. The
  // graphic's entries count in every mode, entry i when bit i of bitMask is set: a mask of 5 takes
  // entries 0 and 2.
  if (window->mode != 0 && window->guns[0]) GeorefMerge(window->guns[0]->georef, &merged);
  if (window->mode == 1)
    for (int gun = 1; gun <= 2; gun++)
      if (window->guns[gun]) GeorefMerge(window->guns[gun]->georef, &merged);
  if (GraphicData_t* graphic = window->graphicData)
    for (size_t i = 0; i < graphic->georefs.size(); i++)
      if (window->bitMask & (1 << i)) GeorefMerge(graphic->georefs[i], &merged);
  GeorefCopy(&merged, window->georef);
}

// The coalescing repaint: queued repaints that overlap enough join this
// one; the others stay queued.
void CoalesceRepaint(ImageWindow_t* window, XOMRect p) {
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  // The priority and code must match what ImageWindowInit registers for repaints, or nothing is
  // found to merge. Each event fetched is settled below: it is either queued again or deleted.
  XOMContainer* queued =
      dispatcher ? dispatcher->FetchMatchingEvents(EvLow, WRepaintEvent::Code, window, window, nullptr, nullptr)
                 : nullptr;
  bool requeued = false;
  if (queued) {
    XOMIter it;
    for (XOMObject* o = it.Start(queued); o; o = it.Next()) {
      auto* event = static_cast<WRepaintEvent*>(o);
      const XOMRect r = event->rect;
      const bool whole = IsWhole(p) || IsWhole(r);
      // Stays the whole marker when either side is whole, so that joining the two gives a whole
      // repaint.
      XOMRect bound(-1, -1, -1, -1);
      int64_t u;
      if (whole) {
        u = int64_t{window->windowWidth} * window->windowHeight;
      } else {
        const int x0 = std::min(p.x, r.x), y0 = std::min(p.y, r.y);
        const int x1 = std::max(p.x + p.width, r.x + r.width), y1 = std::max(p.y + p.height, r.y + r.height);
        bound = XOMRect(x0, y0, x1 - x0, y1 - y0);
        u = Area(bound);
      }
      const int64_t a = IsWhole(p) ? u : Area(p), f = IsWhole(r) ? u : Area(r);
      // Joins only if the bounding box is at most two thirds of the two areas together. Two 100 by
      // 100 squares shifted by 20 have a box of 12000, and 18000 is not above 20000, so they join;
      // shifted by 50 the box is 15000, and 22500 keeps them apart.
      if (u * 1.5 > static_cast<double>(a + f)) {
        dispatcher->QueueEvent(event);
        requeued = true;
      } else {
        // The grown rectangle is what the following events are compared with, so the outcome
        // depends on their order.
        p = bound;
        delete event;
      }
    }
    delete queued;
  }
  // Cleared before painting, so that a view change sent by a repaint function can ask for a new
  // repaint. It stays set while an event was put back.
  if (!requeued) window->repaintQueued = 0;
  RepaintImageWindow(window, &p);
}

}  // namespace

// The true-colour layout of windows whose display gave none.
PMHPreferPixmap* DefaultPixelFormat() {
  // Built once and shared by the windows CreateImageWindow makes, so a change through the returned
  // pointer reaches all of them. With these shifts a pixel reads 0x00RRGGBB in its four bytes.
  static PMHPreferPixmap format = [] {
    PMHPreferPixmap f{};
    f.bytesPerPixel = 4;
    f.depth = 24;
    f.rowAlignment = 4;
    f.redShift = 16;
    f.greenShift = 8;
    f.blueShift = 0;
    f.rowsTopDown = 1;
    return f;
  }();
  return &format;
}

// The primary cursor to the image pixel under the pointer; the window's
// listeners learn of it as of any cursor move.
void CursorToPointer(ImageWindow_t* window, int x, int y) {
  double dx = 0, dy = 0;
  WindowToData(window, x, y, &dx, &dy);
  if (window->cursorVisible[0] || window->cursorVisible[1]) SetImageWindowCursor(window, 0, dx, dy);
  // If the cursor already holds this position by now, listeners get no event; a pointer that stays
  // on one spot does not flood them.
  if (window->cursor[0] == dx && window->cursor[1] == dy) return;
  window->cursor[0] = dx;
  window->cursor[1] = dy;
  window->SendEvent(new WCursorMoveEvent(window));
}

// Turns the toolkit's events on the pixmap into the window's own. The target is the window handed
// to AddCallback in CreateImageWindow, not the pixmap.
void PixmapEvents(XOMEvent* event) {
  auto* window = static_cast<ImageWindow_t*>(event->GetTarget());
  const int code = event->GetCode();
  if (code == WUXButtonPressEvent::Code || code == WUXButtonReleaseEvent::Code) {
    // A press or release moves the cursor there first, then is told with
    // its button number.
    auto* button = static_cast<WUXButtonEvent*>(event);
    CursorToPointer(window, button->x, button->y);
    if (code == WUXButtonPressEvent::Code) {
      auto* down = new WButtonDownEvent(window);
      down->value = button->button;
      window->SendEvent(down);
    } else {
      auto* up = new WButtonUpEvent(window);
      up->value = button->button;
      window->SendEvent(up);
    }
  } else if (code == WUXButtonMotionEvent::Code) {
    // Only a drag with a button held moves the cursor.
    auto* motion = static_cast<WUXButtonEvent*>(event);
    if (motion->button) CursorToPointer(window, motion->x, motion->y);
  } else if (code == WUXExposeEvent::Code) {
    auto* repaint = new WRepaintEvent(window);
    repaint->rect = static_cast<WUXExposeEvent*>(event)->rect;
    window->SendEvent(repaint);
  } else if (event->GetCode() == WObjectDestroyEvent::Code) {
    // The pixmap goes with its parent; its draw context goes first.
    delete window->drawContext;
    // The null pointers tell the destructor that there is no pixmap left to unhook and no draw
    // context left to delete.
    window->drawContext = nullptr;
    window->pixmap = nullptr;
  }
}

// The pixmap itself is left to its parent. If it still lives, its callbacks must go, or it would
// later call PixmapEvents with a deleted window.
ImageWindow_t::~ImageWindow_t() {
  std::vector<ImageWindow_t*>& windows = LivingWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  if (pixmap) {
    pixmap->RemoveCallback(-1, PixmapEvents, EvAny, this, nullptr);
    delete drawContext;
  }
  delete georef;
}

// The flags are set before ImageWindowInit, and the pixmap is hooked up last, when the window is
// ready to take its events. The caller gets a window that shows no image until TieImageToGun gives
// it a plane.
ImageWindow_t* CreateImageWindow(WUXParent* parent, int flags, const char* name, int width, int height, int x, int y) {
  auto* window = new ImageWindow_t;
  window->flags = flags;
  ImageWindowInit(window, name, width, height);
  window->pixelFormat = DefaultPixelFormat();
  window->pixmap = new WUXPixmap(parent, name, wuxXSize, width, wuxYSize, height, wuxXOff, x, wuxYOff, y, wuxEnd);
  window->pixmap->AddCallback(WUXExposeEvent::Code, PixmapEvents, EvImmediate, window, nullptr);
  window->pixmap->AddCallback(WObjectDestroyEvent::Code, PixmapEvents, EvImmediate, window, nullptr);
  for (int code : {int{WUXButtonPressEvent::Code}, int{WUXButtonReleaseEvent::Code}, int{WUXButtonMotionEvent::Code}})
    window->pixmap->AddCallback(code, PixmapEvents, EvImmediate, window, nullptr);
  return window;
}

void ImageWindow_t::SetResizeConstraints(int maximumWidth, int maximumHeight, int minimumWidth, int minimumHeight) {
  // Unchanged limits send no event, so repeating a call costs the listeners nothing.
  if (maxWidth == maximumWidth && maxHeight == maximumHeight && minWidth == minimumWidth && minHeight == minimumHeight)
    return;
  Debug("<ImageWindow_t::SetResizeConstraints(%s,%d,%d,%d,%d)>\n", name.c_str(), maximumWidth, maximumHeight,
        minimumWidth, minimumHeight);
  maxWidth = maximumWidth;
  maxHeight = maximumHeight;
  minWidth = minimumWidth;
  minHeight = minimumHeight;
  SendEvent(new WMiscChangeEvent(this));
}

ImageWindow_t* FindImageWindowForPixmap(const XOMEvObject* pixmap) {
  // Needed because a window whose pixmap is gone holds null there and would otherwise match a null
  // argument.
  if (!pixmap) return nullptr;
  for (ImageWindow_t* window : LivingWindows())
    if (window->pixmap == pixmap) return window;
  return nullptr;
}

void ImageWindowInit(ImageWindow_t* window, const char* name, int width, int height) {
  std::vector<ImageWindow_t*>& windows = LivingWindows();
  // The search keeps a window from being listed twice when it is set up again.
  if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
  window->name = name ? name : "";
  window->windowWidth = width;
  window->windowHeight = height;
  window->view = XOMRect(0, 0, width, height);
  window->cursor[0] = window->cursor[1] = 1.0;
  if (!window->georef) window->georef = CreateGeoref();
  // A size of 0 by 0 means no image yet; the first plane tied then sets it.
  window->width = window->height = 0;
  // Run in this order by RepaintImageWindow: the image first, then the vectors over it, then the
  // cursors on top.
  window->repaintFunctions = {StandardRepaintImage, RepaintVectorData, RepaintImageWindowCursors};
  const int normal[] = {WLUTChangeEvent::Code,    WPCTChangeEvent::Code,   WDataMappingEvent::Code,
                        WGeorefChangeEvent::Code, WColorChangeEvent::Code, WModeChangeEvent::Code};
  for (int code : normal) window->AddCallback(code, ImageWindowManage, EvNormal, window, nullptr);
  // View changes and keys go ahead of the normal events, repaints behind them, so that repaints
  // gather in the queue for CoalesceRepaint to merge.
  window->AddCallback(WViewChangeEvent::Code, ImageWindowManage, EvUrgent, window, nullptr);
  window->AddCallback(WKeyEvent::Code, ImageWindowManage, EvUrgent, window, nullptr);
  window->AddCallback(WRepaintEvent::Code, ImageWindowManage, EvLow, window, nullptr);
  window->AddCallback(WObjectDestroyEvent::Code, ImageWindowManage, EvLow, window, nullptr);
  window->georef->AddCallback(WMiscChangeEvent::Code, ImageWindowManage, EvNormal, window, nullptr);
}

// Guns count from 1 while the array counts from 0; gun 4 puts one plane into all three places.
// Wrong arguments are ignored without a word. The plane must have a georef, which is used
// unchecked.
void TieImageToGun(ImageWindow_t* window, ImageData_t* plane, XOMEventCallback handler, int gun) {
  if (!window || !plane || gun < 1 || gun > 4) return;
  // The first plane sets the image size, and unless flag 4 is set it also limits resizing to
  // between 1 by 1 and that size.
  if (window->width == 0 && window->height == 0) {
    window->width = plane->width;
    window->height = plane->height;
    if (!(window->flags & 4)) window->SetResizeConstraints(plane->width, plane->height, 1, 1);
  }
  if (gun == 4) {
    if (window->guns[0] || window->guns[1] || window->guns[2]) Debug("%s", kInUse[3]);
    window->guns[0] = window->guns[1] = window->guns[2] = plane;
  } else {
    if (window->guns[gun - 1]) Debug("%s", kInUse[gun - 1]);
    window->guns[gun - 1] = plane;
  }
  // A caller's own handler replaces ImageWindowManage for this plane's events, with the window
  // still as their target.
  if (!handler) handler = ImageWindowManage;
  for (int code : kPlaneCodes) plane->AddCallback(code, handler, EvNormal, window, nullptr);
  plane->georef->AddCallback(WGeorefChangeEvent::Code, handler, EvNormal, window, nullptr);
  if (window->georef) GeorefMerge(plane->georef, window->georef);
  window->SendEvent(new WDataMappingEvent(window));
}

void UntieImageFromGun(ImageWindow_t* window, int gun) {
  if (!window || gun < 1 || gun > 4) return;
  // Gun 4 walks places 0 to 2, another gun just its own: gun 2 runs from 1 to 1.
  for (int g = gun == 4 ? 0 : gun - 1; g <= (gun == 4 ? 2 : gun - 1); g++) {
    ImageData_t* plane = window->guns[g];
    // Emptied before the search below, which then tells whether another gun still shows the plane.
    // A plane tied to all three keeps its callbacks for places 0 and 1 and loses them at 2.
    window->guns[g] = nullptr;
    if (!plane || std::find(std::begin(window->guns), std::end(window->guns), plane) != std::end(window->guns))
      continue;
    plane->RemoveCallback(-1, nullptr, EvAny, window, nullptr);
    plane->georef->RemoveCallback(-1, nullptr, EvAny, window, nullptr);
  }
  // Back to no image, so that the next plane tied sets the size anew.
  if (!window->guns[0] && !window->guns[1] && !window->guns[2] && !window->graphicData)
    window->width = window->height = 0;
  window->SendEvent(new WDataMappingEvent(window));
  RecomputeWindowGeoref(window);
}

// Factor 0 stands for the whole image. Zooming in runs 0, 1, 2, 4 up to 128 and stays there;
// zooming out halves, so 8 gives 4, and 1 or 0 gives 0.
int ImageWindowZoomStep(int factor, int in) {
  if (in) return factor == 0 ? 1 : std::min(128, factor * 2);
  return factor <= 1 ? 0 : factor / 2;
}

// A zoomRequest handler takes over completely: it gets -10 for in or -20 for out, and the view is
// left alone here.
void ImageWindowZoom(ImageWindow_t* window, int in) {
  if (window->zoomRequest) {
    window->zoomRequest(window, in ? -10 : -20);
    return;
  }
  const int factor = ImageWindowZoomStep(ImageWindowSubsampleFactor(window), in);
  if (factor > 0) {
    // Rounded up so that the view fills the window: 500 pixels at factor 8 need 63 image pixels,
    // where 62 would cover only 496.
    window->view.width = (window->windowWidth + factor - 1) / factor;
    window->view.height = (window->windowHeight + factor - 1) / factor;
    ClampRectToImage(&window->view, window->width, window->height);
  } else {
    window->view = XOMRect(0, 0, window->width, window->height);
  }
  window->SendEvent(new WViewChangeEvent(window));
}

void RepaintImageWindow(ImageWindow_t* window, const XOMRect* rect) {
  XOMRect r = *rect;
  Debug("repaint: %d %d %d %d\n", r.x, r.y, r.width, r.height);
  if (r.width < -1 || r.height < -1) {
    Debug(" <repaint_area: illegal area!> ");
    return;
  }
  // The marker must become a real rectangle before the arithmetic below.
  if (IsWhole(r)) r = XOMRect(0, 0, window->windowWidth, window->windowHeight);
  int fx, fy;
  ImageWindowZoomFactors(window, &fx, &fy);
  // Widens the area to whole zoomed pixels, as part of one cannot be drawn alone. With a factor of
  // 4, x 10 and width 5 become x 8 and width 8. The test also keeps a factor of 0 out of the
  // divisions.
  if (fx > 0 && fy > 0) {
    const int dx = r.x % fx, dy = r.y % fy;
    r.x -= dx;
    r.width += dx;
    r.y -= dy;
    r.height += dy;
    r.width = (r.width + fx - 1) / fx * fx;
    r.height = (r.height + fy - 1) / fy * fy;
  }
  XOMRect image(0, 0, window->windowWidth, window->windowHeight);
  if (window->width > 0) {
    // The part of the window the image covers.
    XOMRect covered(0, 0, window->width, window->height);
    DataRectToWindow(window, &covered);
    image.width = std::min(image.width, covered.x + covered.width);
    image.height = std::min(image.height, covered.y + covered.height);
  }
  // Trimmed after the rounding, which may have pushed the right or bottom edge past the image or
  // the window.
  r.width = std::min(r.width, image.width - r.x);
  r.height = std::min(r.height, image.height - r.y);
  if (r.width <= 0 || r.height <= 0) return;
  for (auto fn : window->repaintFunctions) fn(window, &r);
}

// One handler for the window, its planes and the georeferencing objects: the target is the window,
// while the source tells who sent the event.
void ImageWindowManage(XOMEvent* event) {
  auto* window = static_cast<ImageWindow_t*>(event->GetTarget());
  DebugOver(2, "=");
  switch (event->GetCode()) {
    case WDataChangeEvent::Code: {
      auto* change = static_cast<WDataChangeEvent*>(event);
      auto* plane = static_cast<ImageData_t*>(event->GetSource());
      XOMRect r = change->rect;
      // A change of the full plane skips the conversion and asks for a whole repaint.
      if (IsWhole(r) || (r.x == 0 && r.y == 0 && r.width == plane->width && r.height == plane->height)) {
        RequestWholeRepaint(window);
        break;
      }
      DataRectToWindow(window, &r);
      // One pixel more each way, so that rounding in the conversion leaves no stale edge.
      r.width++;
      r.height++;
      if (ClipRectToWindow(window, &r)) {
        auto* repaint = new WRepaintEvent(window);
        repaint->rect = r;
        window->SendEvent(repaint);
      }
      break;
    }
    case WObjectDestroyEvent::Code:
      if (event->GetSource() == window) {
        // Further requests to destroy this window are dropped first, so that none is handled after
        // the delete. The planes are untied while the window still exists.
        DropQueuedEvents(WObjectDestroyEvent::Code, window, nullptr);
        Debug(" DestroyImageWindow(%s) ", window->name.c_str());
        UntieImageFromGun(window, 4);
        delete window;
        break;
      }
      // The plane is going: it must not be shown any longer.
      for (int g = 0; g < 3; g++)
        if (window->guns[g] == event->GetSource()) UntieImageFromGun(window, g + 1);
      break;
    case WResizeEvent::Code: {
      int w = window->width, h = window->height;
      // The first gun decides the size, then the graphic; with neither, the old size stays and
      // nothing happens.
      if (window->guns[0]) {
        w = window->guns[0]->width;
        h = window->guns[0]->height;
      } else if (window->graphicData) {
        w = window->graphicData->width;
        h = window->graphicData->height;
      }
      if (w == window->width && h == window->height) break;
      window->width = w;
      window->height = h;
      if (!(window->flags & 4)) window->SetResizeConstraints(w, h, 1, 1);
      Debug(" IMAGE_WIN_DATA_RESIZE(%d,%d) ", w, h);
      // A view reaching past the new edge is reset to the whole image: x 300 with width 200 ends
      // at 500, too far for a width of 400. The view change then brings the repaint.
      if (window->view.x + window->view.width > w || window->view.y + window->view.height > h) {
        window->view = XOMRect(0, 0, w, h);
        window->SendEvent(new WViewChangeEvent(window));
      } else {
        RequestWholeRepaint(window);
      }
      break;
    }
    case WLUTChangeEvent::Code:
    case WColorChangeEvent::Code:
      // The overlay's tables must be rebuilt before the repaint that uses them.
      if (window->graphicData && event->GetSource() == window->graphicData) BuildOverlayColourTables(window);
      RequestWholeRepaint(window);
      break;
    case WPCTChangeEvent::Code:
      // Planes send this code too, but only the window's own, in mode 2, matters here.
      if (window->mode == 2 && event->GetSource() == window) RequestWholeRepaint(window);
      break;
    case WViewChangeEvent::Code:
      // A run of view changes shares one repaint until CoalesceRepaint clears the flag.
      if (!window->repaintQueued) {
        window->repaintQueued = 1;
        RequestWholeRepaint(window);
      }
      break;
    case WRepaintEvent::Code:
      CoalesceRepaint(window, static_cast<WRepaintEvent*>(event)->rect);
      break;
    case WModeChangeEvent::Code:
    case WDataMappingEvent::Code:
      RequestWholeRepaint(window);
      RecomputeWindowGeoref(window);
      break;
    case WMiscChangeEvent::Code:
    case WGeorefChangeEvent::Code:
      // One recomputation answers all the events of this code waiting for the window.
      DropQueuedEvents(event->GetCode(), nullptr, window);
      RecomputeWindowGeoref(window);
      break;
    case WKeyEvent::Code: {
      const int key = static_cast<WKeyEvent*>(event)->value;
      if (key == 65542 || key == 65543) ImageWindowZoom(window, key == 65543);
      break;
    }
    default:
      Debug("\nImageWindowManage: Unrecognised event (%d)\n", event->GetCode());
      break;
  }
}
