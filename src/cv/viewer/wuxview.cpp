// The viewer's raster view: construction and teardown, saving, sizes and the clamped viewport, zooming, drawing
// through its strategy, the cursor and the pixmap's events.
#include "cv/viewer/wuxview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/viewzoomer.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/pixmap.h"

namespace {

// One set of hooks serves all views. An unset hook is null, so each use tests it first and then
// skips the step, or for the cursor size falls back to 5.
TYRNWUXViewHooks gSeams{};

// The largest raster side a view can take: the pixel counts are ints.
constexpr double kLargestRasterSide = 2147483647.0;
// Paper rectangles are never narrower or lower than this, so that the
// zoom factor stays finite.
constexpr double kSmallestPaperSide = 1e-7;

// Null before the application exists; the code here uses the project at index 0.
TYRNProject* CurrentProject() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetProject(0) : nullptr;
}

// The viewer window that owns the view, or none (a view may be made on a
// bare pixmap).
TYRNViewWindow* WindowOf(const TYRNWUXView* view) { return dynamic_cast<TYRNViewWindow*>(view->GetParent()); }

// The fallback of 5 matches the 5 by 5 square with which the constructor fills cursorRect.
int CursorSize(TYRNWUXView* view) { return gSeams.cursorSize ? gSeams.cursorSize(view) : 5; }

// Cuts toward zero and limits the value before the cast, because casting a double beyond int is
// undefined. So 12.9 gives 12, -12.9 gives -12, and 3e9 gives 2147483647. A NaN also ends at the
// upper limit, as std::min keeps its first argument when the comparison fails.
int Truncated(double value) {
  return static_cast<int>(
      std::max<double>(-kLargestRasterSide, std::min<double>(kLargestRasterSide, std::trunc(value))));
}

}  // namespace

// Swaps the whole set at once and hands back the former one, so that a caller can put it back
// later. Null clears every hook. Views already made keep the selection box and strategy they got
// from the former set.
TYRNWUXViewHooks TYRNSetWUXViewHooks(const TYRNWUXViewHooks* seams) {
  const TYRNWUXViewHooks former = gSeams;
  gSeams = seams ? *seams : TYRNWUXViewHooks{};
  return former;
}

// ---- construction and teardown ----

TYRNWUXView::TYRNWUXView(TYRNObject* parent, const char* name, TYRNMap* map, TYRNMapArea* area, WUXPixmap* pixmap,
                         double rasterXSize, double rasterYSize)
    : TYRNRasterView(parent, name, map, area), pixmap(pixmap), cursorRect(0, 0, 5, 5) {
  mcRegisterTYRNClass("TYRNWUXView", "TYRNRasterView", CreateTYRNWUXView);
  if (pixmap) drawContext = new WUXDrawContext(pixmap, wuxEnd);
  if (gSeams.createSelectionBox) selectionBox = gSeams.createSelectionBox(this);
  // A size below 1 means "not given": CreateTYRNWUXView passes -1 for both when the tree holds no
  // raster size. One missing side is enough to have both fitted to the pixmap.
  if (rasterXSize < 1 || rasterYSize < 1) FitRasterSize(&rasterXSize, &rasterYSize);
  SetRasterSize(rasterXSize, rasterYSize);
  if (area) {
    watchedArea = area;
    area->AddCallback(ANCMovedEvent::Code, EventCB, EvImmediate, this, nullptr);
    area->AddCallback(WObjectDestroyEvent::Code, WatchedDestroyedCB, EvImmediate, this, nullptr);
    // Clamping needs the area's place in the raster, so it comes after SetRasterSize. Later moves
    // of the area come back through EventCB and clamp again.
    SetViewportClamped(0, 0);
  } else {
    SetViewportOrigin(0, 0);
  }
  cursor = new TKVCursor(this, pixmap);
  // The cursor is centred before InstallCallbacks attaches CursorRedrawCB to it, so this first
  // move does not ask for a redraw of a view that is still being built.
  UpdateCursor();
  InstallCallbacks();
  zoomer = new ViewZoomer(this);
  cursorDrawing = 1;
  // Nothing has been painted yet. With this flag set, EraseCursor returns at once until DrawCursor
  // has painted a cursor and cleared the flag.
  cursorCleared = 1;
  cursorRect = XOMRect(0, 0, 5, 5);
  paintXOffset = paintYOffset = 0;
  UseDefaultStrategy();
}

// After DestroyRespond the pointers are already null, so the same steps run again here without
// effect. They matter for a view deleted without it.
TYRNWUXView::~TYRNWUXView() {
  RemoveCallbacks();
  delete zoomer;
  delete drawContext;
}

// Finds the widest raster whose paper still fits the pixmap in height. With an 800 by 400 pixmap,
// a 100 by 100 paper would need 800 rows at full width, so the width drops to 400. A 200 by 50
// paper needs only 200 rows and keeps 800. Without a map or a paper size the pixmap's width is
// used, and the result is never below 1.
void TYRNWUXView::FitRasterSize(double* xSize, double* ySize) const {
  const double width = GetPixmapWidth(), height = GetPixmapHeight();
  const double paperWidth = map ? map->GetXSize() : 0, paperHeight = map ? map->GetYSize() : 0;
  *xSize = width;
  if (paperWidth > 0 && paperHeight > 0 && paperHeight / paperWidth * width > height)
    *xSize = std::min(width, height * paperWidth / paperHeight);
  *xSize = std::max(1.0, *xSize);
  *ySize = 0;
}

// Must run after the cursor is made, since it attaches to it. Each watched object is remembered in
// a member of its own, so that RemoveCallbacks detaches from the very object used here, even if
// the project or map has since turned to another.
void TYRNWUXView::InstallCallbacks() {
  if (pixmap) {
    pixmap->AddCallback(WUXGeometryEvent::Code, EventCB, EvNormal, this, nullptr);
    pixmap->AddCallback(WUXExposeEvent::Code, EventCB, EvLow, this, nullptr);
    pixmap->AddCallback(WObjectDestroyEvent::Code, WatchedDestroyedCB, EvImmediate, this, nullptr);
  }
  // An expose repaints what it uncovered, not the whole view: the view
  // answers its own expose events in place of the plain view's handler.
  RemoveCallback(JViewExposeEvent::Code, TYRNView::RefreshCB, EvAny, this, nullptr);
  AddCallback(JViewExposeEvent::Code, EventCB, EvLow, this, nullptr);
  if (map) {
    map->AddCallback(MAPVectorLayerListChangedEvent::Code, EventCB, EvImmediate, this, nullptr);
    map->AddCallback(MAPImageLayerListChangedEvent::Code, EventCB, EvImmediate, this, nullptr);
    map->AddCallback(MAPPaperSizeChangedEvent::Code, EventCB, EvImmediate, this, nullptr);
    if (auto* tmap = GetTYRNMap()) {
      // The selection object dies with its map, before the view learns of it.
      watchedMap = tmap;
      tmap->AddCallback(WObjectDestroyEvent::Code, WatchedDestroyedCB, EvImmediate, this, nullptr);
      watchedSelection = tmap->GetSelectionNode();
      if (watchedSelection)
        watchedSelection->AddCallback(JSelectionChangeEvent::Code, EventCB, EvNormal, this, nullptr);
    }
  }
  AddCallback(JViewportChangedEvent::Code, EventCB, EvImmediate, this, nullptr);
  AddCallback(JRasterSizeChangedEvent::Code, EventCB, EvImmediate, this, nullptr);
  AddCallback(JRasterSizeUnchangedEvent::Code, EventCB, EvLow, this, nullptr);
  if (TKVApp* app = GetTKVApp()) app->AddCallback(JCurrentViewChangedEvent::Code, EventCB, EvLow, this, nullptr);
  if (cursor) cursor->AddCallback(JCursorPositionChangedEvent::Code, CursorRedrawCB, EvNormal, this, nullptr);
  if (TYRNProject* project = CurrentProject()) {
    watchedCursorMap = project->GetCursorMap();
    if (watchedCursorMap) {
      watchedCursorMap->AddCallback(JCursorMapChangeEvent::Code, CursorRedrawCB, EvNormal, this, nullptr);
      // The cursor map belongs to the project, not to the view, and may go first; this callback
      // then clears the pointer before RemoveCallbacks could use it.
      watchedCursorMap->AddCallback(WObjectDestroyEvent::Code, WatchedDestroyedCB, EvImmediate, this, nullptr);
    }
  }
  AddCallback(JFullRefreshRequestEvent::Code, FullRefreshCB, EvLow, this, nullptr);
}

// Runs from both DestroyRespond and the destructor. Each pointer is set to null once its callbacks
// are gone, which makes a second run harmless. Afterwards the pixmap sizes read as 0, the cursor
// methods return early and Refresh no longer reaches a strategy.
void TYRNWUXView::RemoveCallbacks() {
  if (pixmap) {
    pixmap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    pixmap = nullptr;
  }
  if (watchedMap) watchedMap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedMap = nullptr;
  if (watchedSelection) watchedSelection->RemoveCallback(-1, EventCB, EvAny, this, nullptr);
  watchedSelection = nullptr;
  if (watchedArea) watchedArea->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedArea = nullptr;
  if (watchedCursorMap) watchedCursorMap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedCursorMap = nullptr;
  if (TKVApp* app = GetTKVApp()) app->RemoveCallback(-1, EventCB, EvAny, this, nullptr);
  // The cursor and the strategy are children: they go with the view's
  // children, after this.
  if (cursor) cursor->RemoveCallback(-1, CursorRedrawCB, EvAny, this, nullptr);
  cursor = nullptr;
  strategy = nullptr;
  RemoveCallback(-1, EventCB, EvAny, this, nullptr);
  RemoveCallback(-1, FullRefreshCB, EvAny, this, nullptr);
  // Nothing queued for a view on its way out may reach it.
  DestroyMatchingEvents(EvAny, -1, nullptr, this, EventCB, nullptr);
  DestroyMatchingEvents(EvAny, -1, nullptr, this, CursorRedrawCB, nullptr);
  DestroyMatchingEvents(EvAny, -1, nullptr, this, FullRefreshCB, nullptr);
}

// The order matters: callbacks go first, so that no event arrives while members are being freed,
// and the base class comes last, because the members released here are still needed until then.
// Each pointer is cleared after its release, which keeps the destructor from freeing it again.
void TYRNWUXView::DestroyRespond() {
  RemoveCallbacks();
  if (screenDevice) {
    // The device is closed before it is destroyed; GetScreenDevice opened it on the pixmap.
    OMXCloseDevice(screenDevice);
    OMXDestroyVDS(screenDevice);
    screenDevice = nullptr;
  }
  delete zoomer;
  zoomer = nullptr;
  delete drawContext;
  drawContext = nullptr;
  if (selectionBox) {
    selectionBox->DestroyNow();
    selectionBox = nullptr;
  }
  cursorRect = XOMRect();
  TYRNRasterView::DestroyRespond();
}

// One handler serves the area, the map, the cursor map and the pixmap, told apart by the event's
// source. Clearing the matching pointer keeps later code, above all RemoveCallbacks, from calling
// into an object that is gone.
void TYRNWUXView::WatchedDestroyedCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNWUXView*>(event->GetTarget());
  if (!self) return;
  XOMEvObject* source = event->GetSource();
  if (source == self->watchedArea) {
    self->watchedArea->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
    self->watchedArea = nullptr;
  } else if (source == self->watchedMap) {
    self->watchedMap->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
    self->watchedMap = nullptr;
    if (self->watchedSelection) self->watchedSelection->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
    self->watchedSelection = nullptr;
  } else if (source == self->watchedCursorMap) {
    self->watchedCursorMap->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
    self->watchedCursorMap = nullptr;
  } else if (self->pixmap && source == self->pixmap) {
    // The pixmap takes its draw contexts with it.
    self->pixmap->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
    self->pixmap = nullptr;
    // Cleared without a delete, so that the deletes in DestroyRespond and the destructor meet a
    // null pointer and do not free the context twice.
    self->drawContext = nullptr;
  }
}

// ---- serialization ----

int TYRNWUXView::Serialize(PTNSubTree* info) const {
  if (!TYRNRasterView::Serialize(info)) return 0;
  if (map && map->GetNameRef()) info->AddChild(new PTNString("MapName", map->GetNameRef()));
  if (TYRNObject* area = GetArea()) {
    if (area->GetNameRef()) info->AddChild(new PTNString("AreaName", area->GetNameRef()));
  }
  return 1;
}

// Rebuilds a view from the tree. The map is sought among the children of the parent's own parent,
// so it must already stand beside the view's parent under that name; the area is then sought among
// the map's children.
TYRNObject* TYRNWUXView::CreateTYRNWUXView(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  // A missing key reads as an empty text.
  const char* mapName = tree && tree->GetChild("MapName") ? tree->GetChildAsString("MapName") : nullptr;
  if (!mapName || !*mapName) IMPError(-1, IMP_ERROR, "TYRNWUXView::CreateTYRNWUXView() missing map name.");
  TYRNObject* owner = parent ? parent->GetParent() : nullptr;
  auto* map = dynamic_cast<TYRNMap*>(owner ? owner->GetNamedChild(mapName) : nullptr);
  if (!map) IMPError(-1, IMP_ERROR, "TYRNWUXView::CreateTYRNWUXView() cannot find map %s.", mapName);
  TYRNMapArea* area = nullptr;
  if (tree->GetChild("AreaName")) {
    const char* areaName = tree->GetChildAsString("AreaName");
    area = dynamic_cast<TYRNMapArea*>(map->GetNamedChild(areaName));
    if (!area) IMPError(-1, IMP_ERROR, "TYRNWUXView::CreateTYRNWUXView() cannot find area %s.", areaName);
  }
  // Stays at -1 unless both sizes are present, which makes the constructor fit the raster to the
  // pixmap.
  double rasterX = -1, rasterY = -1;
  XOMParseTreeNode* xNode = tree->GetChild("RasterXSize");
  XOMParseTreeNode* yNode = tree->GetChild("RasterYSize");
  if (xNode && yNode) {
    // The size may have been written as a real or as a whole number; a node that is not a
    // PTNDouble is read through its key as an integer.
    auto read = [&](XOMParseTreeNode* node, const char* key) {
      if (auto* real = dynamic_cast<PTNDouble*>(node)) return real->GetValue();
      return static_cast<double>(tree->GetChildAsInteger(key));
    };
    rasterX = read(xNode, "RasterXSize");
    rasterY = read(yNode, "RasterYSize");
  }
  // A parent that is not a viewer window gives no pixmap. The view is still made, with pixmap
  // sizes of 0.
  auto* window = dynamic_cast<TYRNViewWindow*>(parent);
  WUXPixmap* pixmap = window ? window->GetPixmap() : nullptr;
  auto* view = new TYRNWUXView(parent, name, map, area, pixmap, rasterX, rasterY);
  auto has = [tree](const char* key) { return tree->GetChild(key) != nullptr; };
  // A complete viewport in raster pixels wins over the offsets and sizes below. If one of its four
  // keys is missing, the other three are ignored, and the offset pair and the size pair are each
  // applied only when whole.
  if (has("ViewportXOff") && has("ViewportYOff") && has("ViewportXSize") && has("ViewportYSize")) {
    view->SetViewport(tree->GetChildAsInteger("ViewportXOff"), tree->GetChildAsInteger("ViewportYOff"),
                      tree->GetChildAsInteger("ViewportXSize"), tree->GetChildAsInteger("ViewportYSize"));
    // The constructor centred the cursor on its own first viewport, so it has to be centred again
    // on the restored one.
    view->UpdateCursor();
  } else {
    if (has("XOff") && has("YOff")) view->SetOffset(tree->GetChildAsDouble("XOff"), tree->GetChildAsDouble("YOff"));
    if (has("XSize") && has("YSize")) view->Resize(tree->GetChildAsDouble("XSize"), tree->GetChildAsDouble("YSize"));
  }
  return view;
}

// ---- sizes and viewport ----

TYRNMap* TYRNWUXView::GetTYRNMap() const { return dynamic_cast<TYRNMap*>(map); }

TYRNMapArea* TYRNWUXView::GetMapArea() const { return dynamic_cast<TYRNMapArea*>(GetArea()); }

XOMArray* TYRNWUXView::GetZoomStack() const { return zoomer ? zoomer->GetZoomStack() : nullptr; }

int TYRNWUXView::GetPixmapWidth() const { return pixmap ? pixmap->GetXSize() : 0; }

int TYRNWUXView::GetPixmapHeight() const { return pixmap ? pixmap->GetYSize() : 0; }

// The viewport is as large as the pixmap, so calling this with the present offsets is also how the
// view takes over a new pixmap size.
void TYRNWUXView::SetViewportOrigin(int x, int y) { SetViewport(x, y, GetPixmapWidth(), GetPixmapHeight()); }

// Gives the area's lower left corner in x0, y0 and its upper right corner in x1, y1. Raster rows
// grow downwards while paper heights grow upwards, so y0 is the larger row. Without an area or a
// view layer it returns 0 and leaves the outputs untouched.
int TYRNWUXView::AreaRasterRect(double* x0, double* y0, double* x1, double* y1) {
  TYRNMapArea* area = GetMapArea();
  TYRNViewLayer* layer = GetViewLayerRef();
  if (!area || !layer) return 0;
  const ANCRect paper = area->GetPaperRect();
  layer->MapToRaster(paper.x0, paper.y0, x0, y0);
  layer->MapToRaster(paper.x1, paper.y1, x1, y1);
  return 1;
}

// Keeps the viewport from starting left of the area or above its top. In a raster 1000 high with
// the area's top at row 200, topFromBottom is 800 and firstRow is 200, so a request for row 150
// becomes 200. Without an area the request passes unchanged.
void TYRNWUXView::SetViewportClamped(int x, int y) {
  double left = 0, bottom = 0, right = 0, top = 0;
  if (AreaRasterRect(&left, &bottom, &right, &top)) {
    // The rows are counted up from the raster's bottom edge here: the
    // area's top row lies that far below the raster's top, and an area
    // reaching below the raster's bottom pulls the viewport up with it.
    const double height = GetViewLayerRef()->GetYSize();
    const double topFromBottom = height - top, bottomFromBottom = height - bottom;
    double cx = x, cy = y;
    if (cx < left) cx = left;
    const double firstRow = height - std::max(0.0, topFromBottom);
    if (cy < firstRow)
      cy = firstRow;
    else if (bottomFromBottom < 0)
      cy += bottomFromBottom;
    x = Truncated(cx);
    y = Truncated(cy);
  }
  SetViewportOrigin(x, y);
}

// Chooses the raster size at which the paper rectangle just fits the pixmap, the tighter side
// deciding. Take paper 200 by 100, a rectangle of 50 by 50 and a pixmap of 800 by 600. The width
// asks for a raster of 3200 by 1600, where the rectangle would be 800 rows high. That exceeds 600,
// so the height decides: 1200 rows and 2400 columns.
void TYRNWUXView::SetPaperViewport(double x, double y, double width, double height) {
  // Non-finite requests come from broken arithmetic upstream; acting on
  // them would turn into undefined integer conversions.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) || !map) return;
  const double paperWidth = map->GetXSize(), paperHeight = map->GetYSize();
  // Written as a negated comparison so that a NaN paper size is turned away too, along with zero
  // and negative ones.
  if (!(paperWidth > 0) || !(paperHeight > 0)) return;
  const double pixWidth = std::max(1, GetPixmapWidth()), pixHeight = std::max(1, GetPixmapHeight());
  width = std::max(width, kSmallestPaperSide);
  height = std::max(height, kSmallestPaperSide);
  // Sizes are worked out in doubles and capped before anything becomes an
  // int: a tiny rectangle would otherwise ask for a raster beyond int.
  double rasterX = paperWidth / width * pixWidth;
  if (rasterX > kLargestRasterSide) {
    rasterX = kLargestRasterSide;
    // The width is worked back from the capped raster: it becomes the stretch of paper that the
    // pixmap can show at that size.
    width = paperWidth * pixWidth / rasterX;
  }
  double rasterY = paperHeight / paperWidth * rasterX;
  if (height / paperHeight * rasterY > pixHeight) {
    rasterY = paperHeight / height * pixHeight;
    if (rasterY > kLargestRasterSide) {
      rasterY = kLargestRasterSide;
      height = paperHeight * pixHeight / rasterY;
    }
    rasterX = std::min(kLargestRasterSide, paperWidth / paperHeight * rasterY);
  }
  ::Debug("<TYRNWUXView::SetPaperViewport raster (%.2f, %.2f)>\n", rasterX, rasterY);
  // The view is centred on the rectangle only if the raster size really changed. ZoomToPaperRect
  // does not depend on this, since it sets the origin itself afterwards.
  if (zoomer && zoomer->SetRasterSizeIfChanged(rasterX, rasterY)) {
    ChangeResolution(1.0, x + width / 2, y + height / 2);
  } else if (TKVApp* app = GetTKVApp()) {
    app->SetCursor(0, 0);
  }
}

// Zooms to the rectangle and then places its corner exactly, where SetPaperViewport alone only
// centres. The scroll bars are settled first, so that the zoom reads the pixmap size that holds
// after them. Their test uses the raster that the width alone asks for, which can be larger than
// the one finally chosen.
void TYRNWUXView::ZoomToPaperRect(double x, double y, double width, double height) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) || !map) return;
  const double paperWidth = map->GetXSize(), paperHeight = map->GetYSize();
  if (paperWidth > 0 && paperHeight > 0) {
    const double rasterX =
        std::min(kLargestRasterSide, paperWidth / std::max(width, kSmallestPaperSide) * std::max(1, GetPixmapWidth()));
    const double rasterY = std::min(kLargestRasterSide, paperHeight / paperWidth * rasterX);
    if (TYRNViewWindow* window = WindowOf(this)) window->HideScrollBars(!window->ExceedsPixmap(rasterX, rasterY));
  }
  SetPaperViewport(x, y, width, height);
  TYRNViewLayer* layer = GetViewLayerRef();
  if (!layer) return;
  // The rectangle's top-left corner becomes the viewport's origin.
  double left = 0, top = 0, right = 0, bottom = 0;
  // Mapped only now, because the zoom above may have changed the raster size and with it every
  // raster position. Paper heights grow upwards, so y + height is the top edge.
  layer->MapToRaster(x, y + height, &left, &top);
  layer->MapToRaster(x + width, y, &right, &bottom);
  double ox = std::trunc(left), oy = std::trunc(top);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (AreaRasterRect(&x0, &y0, &x1, &y1)) {
    // Holds the viewport's right and bottom edges within the area. With the area ending at column
    // 1000 and a pixmap 800 wide, the origin can be at most 200.
    ox = std::min(ox, x1 - GetPixmapWidth());
    oy = std::min(oy, y0 - GetPixmapHeight());
  }
  SetViewportOrigin(Truncated(ox), Truncated(oy));
}

// At this lowest resolution the paper takes up a third of the pixmap: 900 pixels and a paper 300
// wide give 1 pixel per paper unit, so the paper covers 300 pixels. Without a pixmap, a map or a
// paper size the answer is 1.
double TYRNWUXView::GetMinXDPmm() {
  return pixmap && map && map->GetXSize() > 0 ? GetPixmapWidth() / (3 * map->GetXSize()) : 1.0;
}

double TYRNWUXView::GetMinYDPmm() {
  return pixmap && map && map->GetYSize() > 0 ? GetPixmapHeight() / (3 * map->GetYSize()) : 1.0;
}

// At this highest resolution two paper units fill the pixmap: 800 pixels give 400 per unit.
double TYRNWUXView::GetMaxXDPmm() { return pixmap && map ? GetPixmapWidth() / 2.0 : 1.0; }

double TYRNWUXView::GetMaxYDPmm() { return pixmap && map ? GetPixmapHeight() / 2.0 : 1.0; }

// Measures how many raster columns one image pixel covers at the present zoom. The image points
// (0, 0) and (1, 1) are taken through the layer's georeference to the paper and on to the raster,
// and their distance in x is the result. Every failure on the way gives 1.0.
double TYRNWUXView::GetOneToOneResolution(TYRNMapLayer* layer) {
  if (!layer) return 1.0;
  const char* image = nullptr;
  if (layer->IsA("TYRNMapRGBLayer"))
    image = "RedImage";
  else if (layer->IsA("TYRNMapPCTLayer") || layer->IsA("TYRNMapThematicLayer"))
    image = "PCTImage";
  else if (layer->IsA("TYRNMapBitmapLayer"))
    image = "BitmapImage";
  if (!image) {
    IMPError(-1, IMP_WARNING, NLSLookup("@ViewWindow-OneToOneError: %s not an image layer."),
             layer->GetNameRef() ? layer->GetNameRef() : "");
    return 1.0;
  }
  TYRNGeoref* georef = layer->GetGeorefRef();
  TYRNMapArea* area = layer->GetArea();
  TYRNViewLayer* viewLayer = GetViewLayerRef();
  if (!georef || !area || !viewLayer) return 1.0;
  double xs[2] = {0, 1}, ys[2] = {0, 1};
  if (!georef->RasterToGeoref(xs, ys, 2)) return 1.0;
  double rasterX[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    double px = 0, py = 0, ry = 0;
    if (!area->LayerGeorefToPaper(layer, xs[i], ys[i], &px, &py)) return 1.0;
    if (!viewLayer->MapToRaster(px, py, &rasterX[i], &ry)) return 1.0;
  }
  const double distance = rasterX[1] - rasterX[0];
  if (!std::isfinite(distance)) return 1.0;
  const double whole = std::round(distance);
  // Removes the rounding noise of the chained conversions: 3.9999999 becomes 4, while 2.5 stays as
  // it is.
  return std::fabs(distance - whole) <= 1e-6 ? whole : distance;
}

// The outputs receive the position even when it lies outside. The upper limits are exclusive: in a
// raster 800 wide, column 799 is inside and 800 is not.
int TYRNWUXView::IsRasterPosInside(int x, int y, int* outX, int* outY) {
  if (outX) *outX = x;
  if (outY) *outY = y;
  return x >= 0 && y >= 0 && x < GetRasterXSize() && y < GetRasterYSize();
}

int TYRNWUXView::IsPixmapPosInside(int x, int y, int* outX, int* outY) {
  if (outX) *outX = x;
  if (outY) *outY = y;
  return x >= 0 && y >= 0 && x < GetPixmapWidth() && y < GetPixmapHeight();
}

// Tests a rectangle against the area and, if only one axis fails, replaces that coordinate with
// the present viewport offset, so movement goes on along the other. With an area over columns 100
// to 900 and rows 50 to 650, a 200 by 100 rectangle at (800, 100) ends at column 1000. The rows
// fit, so outX takes the viewport's offset and the result is 1. If both axes fail the result is 0.
int TYRNWUXView::ClipToArea(int x, int y, int width, int height, int* outX, int* outY) {
  if (outX) *outX = x;
  if (outY) *outY = y;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (AreaRasterRect(&x0, &y0, &x1, &y1)) {
    const double left = std::max(0.0, x0), top = std::max(0.0, y1);
    const int fitsX = x >= left && double(x) + width <= x1;
    const int fitsY = y >= top && double(y) + height <= y0;
    if (fitsX && fitsY) return 1;
    if (!fitsX && !fitsY) {
      ::Debug("<< Not within extents >>\n");
      return 0;
    }
    if (fitsY) {
      if (outX) *outX = GetViewportXOff();
    } else if (outY) {
      *outY = GetViewportYOff();
    }
    return 1;
  }
  TYRNViewLayer* layer = GetViewLayerRef();
  const double xSize = layer ? layer->GetXSize() : 1.0, ySize = layer ? layer->GetYSize() : 1.0;
  // Without an area the whole view layer is the limit, and the outputs keep the position as given.
  return x >= 0 && y >= 0 && double(x) + width <= xSize && double(y) + height <= ySize;
}

// Opened on first use and then kept until DestroyRespond closes it. Without a pixmap nothing is
// created, so a later call can still succeed.
VDS_t* TYRNWUXView::GetScreenDevice() {
  if (screenDevice || !pixmap) return screenDevice;
  screenDevice = OMXCreateVDS();
  if (screenDevice) OMXOpenDevice(screenDevice, "GDIScreen", pixmap);
  return screenDevice;
}

// ---- cursor ----

int TYRNWUXView::CursorRasterPosition(int* x, int* y) {
  if (!cursor) return 0;
  double mapX = 0, mapY = 0;
  cursor->GetPosition(&mapX, &mapY);
  MapToRaster(mapX, mapY, x, y);
  return 1;
}

// Puts the cursor in the middle of the visible paper. yOff is the top edge and paper heights grow
// upwards, hence the minus: with yOff 200 and ySize 80 the centre is at 160.
void TYRNWUXView::UpdateCursor() {
  if (cursor) cursor->SetPosition(xOff + xSize / 2, yOff - ySize / 2);
}

void TYRNWUXView::DrawCursor(XOMRect* rect, unsigned char** buffers, int redraw) {
  int x = 0, y = 0;
  if (!CursorRasterPosition(&x, &y)) return;
  // The old cursor must be erased before cursorRect is overwritten below, since EraseCursor
  // refreshes the square stored there.
  if (redraw) EraseCursor();
  const int size = CursorSize(this);
  // The square is centred with integer halves: size 5 at (100, 60) starts at (98, 58). It is
  // recorded even while cursor drawing is switched off.
  cursorRect = XOMRect(x - size / 2, y - size / 2, size, size);
  if (!cursorDrawing) return;
  if (gSeams.paintCursor) gSeams.paintCursor(this, rect, buffers, x, y);
  ::Debug("Setting bCursorCleared to FALSE.\n");
  cursorCleared = 0;
}

void TYRNWUXView::EraseCursor() {
  if (cursorRect.width <= 0 || cursorRect.height <= 0 || cursorCleared) return;
  // Set before the refresh, so that a DrawCursor reached from it finds nothing left to erase and
  // the two do not call each other without end.
  cursorCleared = 1;
  ::Debug("######Calling refresh to erase old cursor.  Refresh region (%d, %d), (%d, %d).\n", cursorRect.x,
          cursorRect.y, cursorRect.width, cursorRect.height);
  // A copy is passed because drawing the cursor during the refresh would overwrite cursorRect
  // while it is in use.
  XOMRect area = cursorRect;
  Refresh(&area, 0);
}

// Moving the cursor takes two small refreshes, one of the old square and one of the new, in place
// of redrawing the view. While a raster size change is pending the move is ignored.
void TYRNWUXView::CursorRedrawCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNWUXView*>(event->GetTarget());
  if (!self || self->rasterSizePending) return;
  int x = 0, y = 0;
  if (!self->CursorRasterPosition(&x, &y)) return;
  if (self->cursorDrawing) self->ResetHardwareShifts();
  self->EraseCursor();
  if (!self->cursorDrawing) return;
  const int size = CursorSize(self);
  XOMRect square(x - size / 2, y - size / 2, size, size);
  ::Debug("Cursor refresh Callback\n");
  self->Refresh(&square, 0);
}

// ---- zoom ----

void TYRNWUXView::RecentreAndPush() {
  if (zoomer) zoomer->ApplyZoom();
}

void TYRNWUXView::ZoomByFactor(double factor) {
  if (zoomer) zoomer->ZoomByFactor(factor);
}

// ---- drawing ----

int TYRNWUXView::Refresh(XOMRect* rect, int flags) {
  TYRNRasterView::Refresh(rect, flags);
  if (!strategy || !gSeams.refreshStrategy) return 0;
  return gSeams.refreshStrategy(strategy, rect, flags);
}

int TYRNWUXView::RefreshInViewLayerCoords(XOMRect* rect, int flags) {
  ::Debug("RefreshInViewLayerCoords\n");
  if (!rect) return Refresh(nullptr, flags);
  // Only the corner is converted, in a copy; width and height carry over and the caller's
  // rectangle stays as it was.
  XOMRect inView = *rect;
  ViewLayerToView(rect->x, rect->y, &inView.x, &inView.y);
  return Refresh(&inView, flags);
}

void TYRNWUXView::GetRenderedBuffers(XOMRect* rect, unsigned char** red, unsigned char** green, unsigned char** blue) {
  TYRNRasterView::GetRenderedBuffers(rect, red, green, blue);
  if (!rect) return;
  // Keeps the corners of the last two rendered rectangles, the newest at index 0. The older one
  // must be moved along before index 0 is overwritten. A null rectangle leaves both alone.
  lastRendered[1] = lastRendered[0];
  lastRendered[0].x = rect->x;
  lastRendered[0].y = rect->y;
}

// Clears the pixmap around the rectangle in up to four strips that do not overlap. For (100, 50)
// sized 600 by 400 in an 800 by 600 pixmap, the top strip is 50 rows and the bottom one 150, both
// at full width. The side strips are 100 wide and only as high as the rectangle. Null clears
// everything and leaves the paint offsets unchanged.
void TYRNWUXView::ClearOutside(XOMRect* rect) {
  if (!drawContext) return;
  const int width = GetPixmapWidth(), height = GetPixmapHeight();
  if (!rect) {
    drawContext->ClearArea(0, 0, width, height);
    return;
  }
  paintXOffset = rect->x;
  paintYOffset = rect->y;
  const int right = rect->x + rect->width, bottom = rect->y + rect->height;
  if (rect->y > 0) drawContext->ClearArea(0, 0, width, rect->y);
  if (rect->x > 0) drawContext->ClearArea(0, rect->y, rect->x, rect->height);
  if (right < width) drawContext->ClearArea(right, rect->y, width - right, rect->height);
  if (bottom < height) drawContext->ClearArea(0, bottom, width, height - bottom);
}

// Accepts only a child of this view, because RemoveChild is what clears the pointer when the
// strategy goes. Any other object is ignored and the present strategy stays; null switches drawing
// through a strategy off.
void TYRNWUXView::SetDrawingStrategy(TYRNObject* next) {
  if (next && next->GetParent() != this) return;
  strategy = next;
}

// Keeps the strategy pointer from outliving its object: when the strategy in use is removed, the
// default one takes over. If the default is itself the child being removed, the view is left
// without a strategy.
void TYRNWUXView::RemoveChild(TYRNObject* child) {
  TYRNRasterView::RemoveChild(child);
  if (!child || child != strategy) return;
  TYRNObject* fallback = GetNamedChild("Default Strategy");
  strategy = fallback != child ? fallback : nullptr;
}

// An existing default child is used again, so repeated calls do not make a second one.
void TYRNWUXView::UseDefaultStrategy() {
  strategy = GetNamedChild("Default Strategy");
  if (!strategy && gSeams.createDefaultStrategy) strategy = gSeams.createDefaultStrategy(this);
}

// ---- events ----

void TYRNWUXView::FullRefreshCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNWUXView*>(event->GetTarget());
  if (!self) return;
  ::Debug("FullRefreshCB\n");
  // Raised before Refresh, so that the drawing done inside it can already see the flag.
  self->fullRefresh = 1;
  self->Refresh(nullptr, 0);
}

void TYRNWUXView::EventCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNWUXView*>(event->GetTarget());
  if (!self) return;
  switch (event->GetCode()) {
    // The pixmap's expose is passed on as the view's own event, which comes back to the next case
    // for the repaint. Whoever exposes the view directly thus takes the same path.
    case WUXExposeEvent::Code: {
      ::Debug("Expose event.  Sending refresh.\n");
      auto* expose = new JViewExposeEvent(self);
      expose->rect = static_cast<XOMRectEvent*>(event)->rect;
      self->SendEvent(expose);
      break;
    }
    case JViewExposeEvent::Code: {
      XOMRect rect = static_cast<XOMRectEvent*>(event)->rect;
      ::Debug("Expose event rect: (%d, %d), (%d, %d).\n", rect.x, rect.y, rect.width, rect.height);
      self->ResetHardwareShifts();
      self->Refresh(&rect, 0);
      break;
    }
    // The sizes are read from the pixmap, not from the event, so one pass already covers every
    // geometry event still waiting. Those are dropped at the end, and a burst of resizes costs a
    // single refresh.
    case WUXGeometryEvent::Code:
      if (self->screenDevice) OMXSetMedia(self->screenDevice, self->GetPixmapWidth(), self->GetPixmapHeight());
      self->SetViewportOrigin(self->GetViewportXOff(), self->GetViewportYOff());
      self->SendEvent(new JViewRefreshEvent(self));
      DestroyMatchingEvents(EvAny, WUXGeometryEvent::Code, nullptr, self, EventCB, nullptr);
      break;
    case JRasterSizeChangedEvent::Code:
      self->SetViewportOrigin(self->GetViewportXOff(), self->GetViewportYOff());
      // From here on CursorRedrawCB ignores cursor moves until the flag is cleared.
      self->rasterSizePending = 1;
      break;
    case JSelectionChangeEvent::Code:
      if (gSeams.updateMessagePanes) {
        // A view made on a bare pixmap has no window and so no panes to update.
        if (TYRNViewWindow* window = WindowOf(self)) gSeams.updateMessagePanes(window);
      }
      break;
    // The size stayed the same, so the application is told right away that the refresh is
    // complete.
    case JRasterSizeUnchangedEvent::Code:
      if (TKVApp* app = GetTKVApp()) app->SendEvent(new JCompletedRefreshEvent(app));
      break;
    case MAPPaperSizeChangedEvent::Code:
      self->SetViewportClamped(self->GetViewportXOff(), self->GetViewportYOff());
      if (self->zoomer) self->zoomer->SetRasterSizeIfChanged(self->GetRasterXSize(), self->GetRasterYSize());
      break;
    // Sent by the area that the constructor watches; the viewport is held to the area's new place.
    case ANCMovedEvent::Code:
      self->SetViewportClamped(self->GetViewportXOff(), self->GetViewportYOff());
      break;
    default:
      break;
  }
}

// ---- helpers ----

void SendFullRefreshRequest(XOMEvObject* object) {
  if (object) object->SendEvent(new JFullRefreshRequestEvent(object));
}

TYRNObject* GetNamedChildOf(TYRNObject* object, const char* name) {
  return object ? object->GetNamedChild(name) : nullptr;
}

// Null without an application, and also when the active view is of another class.
TYRNWUXView* TYRNGetActiveWUXView() {
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNWUXView*>(app->GetActiveWUXView()) : nullptr;
}
