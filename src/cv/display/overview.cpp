// The pixmap overview's fitting, rendering and box, the viewer's overview, and the subset overview with its
// tiles and the dragging and resizing of its box with the mouse.
#include "cv/display/overview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "base/gdb/vector/gdbgeometry.h"
#include "base/low/debug.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/display/overviewarea.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wuxview.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace {

// A copy of the installed hooks, so the constructors below can test each member without first
// checking a pointer; with nothing installed, they all count as absent.
TYRNOverviewHooks gHooks{};
// Kept only to be handed back as the former hooks; calls go through the copy in gHooks, so later
// changes to the caller's struct are not seen until it is installed again.
const TYRNOverviewHooks* gInstalled = nullptr;

// The constructor and the destructor both walk this list, so a code added here is registered and
// removed alike.
constexpr int kMapCodes[] = {MAPVectorLayerListChangedEvent::Code, MAPPaperSizeChangedEvent::Code, ANCMovedEvent::Code,
                             MAPImageLayerListChangedEvent::Code};

// Releases with free, so the planes must come from malloc. The pointers are nulled, which makes a
// second call harmless.
void FreePlanes(unsigned char** planes) {
  for (int i = 0; i < 3; ++i) {
    std::free(planes[i]);
    planes[i] = nullptr;
  }
}

// Copies of three planes of n bytes; all null when one cannot be made.
bool CopyPlanes(unsigned char* const* from, unsigned char** to, size_t n) {
  // The entries of "to" must be null on entry: on a failure at plane 0, FreePlanes also frees
  // entries 1 and 2, which have not been assigned yet.
  for (int i = 0; i < 3; ++i) {
    to[i] = static_cast<unsigned char*>(std::malloc(n));
    if (!to[i] || !from[i]) {
      FreePlanes(to);
      return false;
    }
    std::memcpy(to[i], from[i], n);
  }
  return true;
}

}  // namespace

const TYRNOverviewHooks* TYRNSetOverviewHooks(const TYRNOverviewHooks* hooks) {
  const TYRNOverviewHooks* former = gInstalled;
  gInstalled = hooks;
  gHooks = hooks ? *hooks : TYRNOverviewHooks{};
  return former;
}

// ---- the pixmap overview ----

TYRNPixmapOverview::TYRNPixmapOverview(TYRNObject* parent, const char* name, WUXPixmap* pixmap, WUXDrawContext* context,
                                       TYRNMap* map, TYRNMapArea* area)
    : TYRNRasterView(parent, name, map, area), pixmap(pixmap), context(context) {
  mcRegisterTYRNClass("TYRNPixmapOverview", "TYRNRasterView", nullptr);
  // Only a context made here goes into ownContext and is deleted by the destructor; one passed in
  // stays the caller's. The parameter hides the member, hence "this->".
  if (!context && pixmap) this->context = ownContext = new WUXDrawContext(pixmap, wuxEnd);
  SetSerializable(0);
  if (map)
    for (int code : kMapCodes) map->AddCallback(code, MapChangedCB, EvNormal, this, nullptr);
}

TYRNPixmapOverview::~TYRNPixmapOverview() {
  if (TYRNMap* map = GetMap())
    for (int code : kMapCodes) map->RemoveCallback(code, MapChangedCB, EvAny, this, nullptr);
  // The observer may outlive this object, so its callbacks to it must go. The observer itself is
  // not deleted here.
  if (observer) observer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  FreePlanes(cached);
  delete ownContext;
}

TYRNMap* TYRNPixmapOverview::GetMap() const { return dynamic_cast<TYRNMap*>(map); }

// Null means the overview shows the whole map's paper instead of one area; Fit, PaperBounds,
// Refresh and DrawBox all branch on this.
TYRNMapArea* TYRNPixmapOverview::GetArea() const { return dynamic_cast<TYRNMapArea*>(GetLink("ViewArea", 0)); }

void TYRNPixmapOverview::MapChangedCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNPixmapOverview*>(event->GetTarget());
  if (self && self->pixmap) self->Fit(self->pixmap->GetXSize(), self->pixmap->GetYSize());
}

// Runs when the observer is destroyed first. Clearing the pointer keeps the destructor from
// calling into an object that no longer exists.
void TYRNPixmapOverview::ObserverGoneCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNPixmapOverview*>(event->GetTarget());
  if (!self || !self->observer) return;
  self->observer->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->observer = nullptr;
}

// The area's corners may come in either order, so they are sorted here; callers can rely on x0 <=
// x1 and y0 <= y1 for an area.
void TYRNPixmapOverview::PaperBounds(double* x0, double* y0, double* x1, double* y1) const {
  if (TYRNMapArea* area = GetArea()) {
    const ANCRect paper = area->GetPaperRect();
    *x0 = std::min(paper.x0, paper.x1), *x1 = std::max(paper.x0, paper.x1);
    *y0 = std::min(paper.y0, paper.y1), *y1 = std::max(paper.y0, paper.y1);
    return;
  }
  TYRNPaperRect paper{};
  if (TYRNMap* m = GetMap()) m->GetPaperRect(&paper);
  *x0 = paper.x, *y0 = paper.y, *x1 = paper.x + paper.width, *y1 = paper.y + paper.height;
}

void TYRNPixmapOverview::Fit(int pixmapWidth, int pixmapHeight) {
  if (TYRNMapArea* area = GetArea()) {
    const ANCRect paper = area->GetPaperRect();
    FitRect(std::min(paper.x0, paper.x1), std::min(paper.y0, paper.y1), std::fabs(paper.x1 - paper.x0),
            std::fabs(paper.y1 - paper.y0), pixmapWidth, pixmapHeight);
    return;
  }
  TYRNPaperRect paper{};
  if (TYRNMap* m = GetMap()) m->GetPaperRect(&paper);
  // Without an area the fitted rectangle starts at the origin, not at the paper's corner: paper at
  // x 1 with width 8 is fitted as 0 to 9.
  FitRect(0, 0, paper.x + paper.width, paper.y + paper.height, pixmapWidth, pixmapHeight);
}

// Chooses the raster size of the whole map so that the given paper rectangle just fits the pixmap
// with its proportions kept, then centres the view on the rectangle.
void TYRNPixmapOverview::FitRect(double x, double y, double width, double height, int pixmapWidth, int pixmapHeight) {
  if (!map) return;
  // The lower bounds here and on the map size keep the divisions below from dividing by zero for
  // an empty rectangle or map.
  width = std::max(width, 1e-7);
  height = std::max(height, 1e-7);
  const double across = std::max(map->GetXSize(), 1e-7), down = std::max(map->GetYSize(), 1e-7);
  // Fits the width first and falls back to the height when the rectangle comes out too tall. A 20
  // by 10 map with a 10 by 10 rectangle in a 200 by 100 pixmap first gives 400 by 200; the
  // rectangle would be 200 high, so the raster becomes 200 by 100.
  double sx = across / width * pixmapWidth;
  double sy = down / across * sx;
  if (height / down * sy > pixmapHeight) {
    sy = down / height * pixmapHeight;
    sx = across / down * sy;
  }
  SetRasterSize(sx, sy);
  SetViewport(0, 0, static_cast<int>(pixmapWidth + 0.5), static_cast<int>(pixmapHeight + 0.5));
  ChangeResolution(1.0, x + width / 2, y + height / 2);
}

void TYRNPixmapOverview::SetBoxColor(unsigned char red, unsigned char green, unsigned char blue) {
  if (!boxColor) boxColor = new TYRNColor(this, "OverviewBBoxColor");
  boxColor->SetRGBColor(red, green, blue);
}

// Returns 0 when no preference is set, which the subset overview uses to pick its own default. The
// colour object belongs to this method and is deleted here.
int TYRNPixmapOverview::UsePreferredBoxColor() {
  XOMColor* colour = TKVAppPreferences::GetOverviewBBoxColor();
  if (!colour) return 0;
  SetBoxColor(static_cast<unsigned char>(colour->red), static_cast<unsigned char>(colour->green),
              static_cast<unsigned char>(colour->blue));
  delete colour;
  return 1;
}

// The planes must hold exactly pixmapRegion.width by pixmapRegion.height bytes each, as Refresh
// and SetBox provide; the image is drawn at the region's place in the pixmap.
void TYRNPixmapOverview::Show(unsigned char* red, unsigned char* green, unsigned char* blue) {
  if (!context) return;
  WUXImage image(WUXImageRGB, pixmapRegion.width, pixmapRegion.height, red, green, blue, 0);
  context->DrawImage(&image, 0, 0, pixmapRegion.x, pixmapRegion.y, pixmapRegion.width, pixmapRegion.height);
}

// Renders the requested part, or the whole viewport when null, keeps a copy without the box and
// then draws the box and shows the result. Returns 0 when there is nothing to render or rendering
// gave no usable planes.
int TYRNPixmapOverview::Refresh(XOMRect* requested, int) {
  WUXWindow* window = pixmap ? pixmap->GetWindow() : nullptr;
  // A hidden window needs no rendering, and this counts as success. An overview without a pixmap
  // goes on.
  if (pixmap && (!window || !window->IsShowing())) return 1;
  const XOMRect viewport = GetViewport();
  XOMRect region;
  int clear = 0;
  if (requested) {
    int x = 0, y = 0;
    // The request is in view pixels while the viewport and the cached region are in raster pixels
    // of the view layer, so it is converted before the two are intersected.
    ViewToViewLayer(requested->x, requested->y, &x, &y);
    region = viewport.RectIntersect(XOMRect(x, y, requested->width, requested->height));
  } else {
    region = viewport;
    // A viewport smaller than the pixmap leaves a margin that the image does not cover and that
    // could still show an earlier picture.
    if (pixmap && (viewport.width < pixmap->GetXSize() || viewport.height < pixmap->GetYSize())) clear = 1;
  }
  if (region.width <= 0 || region.height <= 0) {
    ::Debug("Refresh area size is zero.  Bailing out of refresh.\n");
    return 0;
  }
  if (GetArea() && GetViewLayerRef()) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    PaperBounds(&x0, &y0, &x1, &y1);
    MapToRaster(x0, y1, &c0, &r0);
    MapToRaster(x1, y0, &c1, &r1);
    // The corners are sorted and rounded outwards so that partly covered pixels stay in: columns
    // 10.3 to 20.2 give left 10 and width 11.
    const int left = static_cast<int>(std::floor(std::min(c0, c1))),
              top = static_cast<int>(std::floor(std::min(r0, r1)));
    const XOMRect limit(left, top, static_cast<int>(std::ceil(std::max(c0, c1))) - left,
                        static_cast<int>(std::ceil(std::max(r0, r1))) - top);
    if (limit.x > region.x || limit.y > region.y || limit.x + limit.width < region.x + region.width ||
        limit.y + limit.height < region.y + region.height)
      clear = 1;
    // Parts of the region beyond the area's paper are not rendered; the test above has already
    // asked for them to be cleared.
    region = region.RectIntersect(limit);
    if (region.width <= 0 || region.height <= 0) return 0;
  }
  unsigned char* planes[3] = {nullptr, nullptr, nullptr};
  ++renders;
  GetRenderedBuffers(&region, &planes[0], &planes[1], &planes[2]);
  // From raster to pixmap position: with the viewport starting at column 100, a region at column
  // 130 is placed at 30.
  const XOMRect place(region.x - viewport.x, region.y - viewport.y, region.width, region.height);
  if (!planes[0] || !planes[1] || !planes[2] || place.width <= 0 || place.height <= 0 || place.x < 0 || place.y < 0 ||
      place.x >= GetRasterXSize() || place.y >= GetRasterYSize()) {
    FreePlanes(planes);
    return 0;
  }
  if (clear && context && pixmap) {
    const int w = pixmap->GetXSize(), h = pixmap->GetYSize();
    // Clears the four strips around the image: above, below, left and right. With a 200 by 100
    // pixmap and the image at 50, 0 sized 100 by 100, the first two are empty and the others are
    // 50 wide each.
    context->ClearArea(0, 0, w, place.y);
    context->ClearArea(0, place.y + place.height, w, h - place.y - place.height);
    context->ClearArea(0, place.y, place.x, place.height);
    context->ClearArea(place.x + place.width, place.y, w - place.x - place.width, place.height);
  }
  FreePlanes(cached);
  // Both regions must be set before DrawBox and Show, which use them to shift the box into the
  // planes and to size and place the image.
  cachedRegion = region;
  pixmapRegion = place;
  // Copied before the box is drawn, so that SetBox can move the box without rendering again. If
  // the copy fails the cache stays null and SetBox asks for a refresh instead.
  CopyPlanes(planes, cached, static_cast<size_t>(region.width) * static_cast<size_t>(region.height));
  DrawBox(planes[0], planes[1], planes[2], nullptr);
  Show(planes[0], planes[1], planes[2]);
  FreePlanes(planes);
  if (TKVApp* app = GetTKVApp()) {
    app->ShowProgress(0.0);
    app->ShowMessage("", 0, 0);
  }
  return 1;
}

// Takes two corners in raster pixels and stores x, y, width and height. With a box inside the
// cached region, a fresh copy of the cached planes is drawn, which also removes the former box;
// otherwise a refresh event is sent.
void TYRNPixmapOverview::SetBox(double x1, double y1, double x2, double y2) {
  box[0] = x1, box[1] = y1, box[2] = x2 - x1, box[3] = y2 - y1;
  if (!cached[0]) return;
  const XOMRect& c = cachedRegion;
  if (box[0] >= c.x && box[1] >= c.y && box[0] + box[2] <= c.x + c.width && box[1] + box[3] <= c.y + c.height) {
    unsigned char* copy[3] = {nullptr, nullptr, nullptr};
    if (!CopyPlanes(cached, copy, static_cast<size_t>(c.width) * static_cast<size_t>(c.height))) return;
    DrawBox(copy[0], copy[1], copy[2], nullptr);
    Show(copy[0], copy[1], copy[2]);
    FreePlanes(copy);
    return;
  }
  SendEvent(new JViewRefreshEvent(this));
}

// Draws a one pixel frame; the coordinates are relative to the planes. A side beyond the planes is
// moved to their border, so a left of -5 is drawn in column 0, while a box wholly outside draws
// nothing.
void TYRNPixmapOverview::Outline(unsigned char* planes[3], double left, double top, double right, double bottom) {
  const int w = pixmapRegion.width, h = pixmapRegion.height;
  unsigned char rgb[3] = {0, 0, 0};
  if (boxColor) boxColor->GetRGBColor(&rgb[0], &rgb[1], &rgb[2]);
  const int l = std::max(0, static_cast<int>(std::floor(left))), t = std::max(0, static_cast<int>(std::floor(top)));
  const int r = std::min(w - 1, static_cast<int>(std::floor(right))),
            b = std::min(h - 1, static_cast<int>(std::floor(bottom)));
  if (l > r || t > b) return;
  auto put = [&](int x, int y) {
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
    for (int c = 0; c < 3; ++c) planes[c][i] = rgb[c];
  };
  for (int x = l; x <= r; ++x) {
    put(x, t);
    put(x, b);
  }
  for (int y = t; y <= b; ++y) {
    put(l, y);
    put(r, y);
  }
}

// Draws "given" (x, y, width, height in raster pixels) or, when null, the stored box. A box with
// almost no width or height is skipped.
void TYRNPixmapOverview::DrawBox(unsigned char* red, unsigned char* green, unsigned char* blue, const double* given) {
  const double* b = given ? given : box;
  if (pixmapRegion.width <= 0 || pixmapRegion.height <= 0 || std::fabs(b[2]) < 1e-9 || std::fabs(b[3]) < 1e-9) return;
  double x0 = b[0], y0 = b[1], x1 = b[0] + b[2], y1 = b[1] + b[3];
  if (GetArea() && GetViewLayerRef()) {
    double px0 = 0, py0 = 0, px1 = 0, py1 = 0, c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    PaperBounds(&px0, &py0, &px1, &py1);
    MapToRaster(px0, py1, &c0, &r0);
    MapToRaster(px1, py0, &c1, &r1);
    // Keeps the frame on the area's paper; a box that misses the paper altogether is not drawn.
    x0 = std::max(x0, std::min(c0, c1)), x1 = std::min(x1, std::max(c0, c1));
    y0 = std::max(y0, std::min(r0, r1)), y1 = std::min(y1, std::max(r0, r1));
    if (x0 >= x1 || y0 >= y1) return;
  }
  unsigned char* planes[3] = {red, green, blue};
  // The 1 is taken off because Outline includes its last column and row: a box at 10 with width 5
  // covers columns 10 to 14.
  Outline(planes, x0 - cachedRegion.x, y0 - cachedRegion.y, x1 - cachedRegion.x - 1, y1 - cachedRegion.y - 1);
}

// ---- the viewer's overview ----

TYRNOverview::TYRNOverview(TYRNObject* parent, const char* name, WUXPixmap* pixmap, WUXDrawContext* context,
                           TYRNMap* map, TYRNMapArea* area)
    : TYRNPixmapOverview(parent, name, pixmap, context, map, area) {
  mcRegisterTYRNClass("TYRNOverview", "TYRNPixmapOverview", nullptr);
  UsePreferredBoxColor();
  if (gHooks.createOverviewCursor) gHooks.createOverviewCursor(this, pixmap);
  // An observer is made only when the parent is a viewer's view; otherwise the pointer stays null
  // and the other code checks for that.
  auto* view = dynamic_cast<TYRNWUXView*>(parent);
  if (view && gHooks.createOverviewObserver) observer = gHooks.createOverviewObserver(this, view);
  if (observer) observer->AddCallback(WObjectDestroyEvent::Code, ObserverGoneCB, EvImmediate, this, nullptr);
}

TYRNOverview::~TYRNOverview() = default;

// ---- the subset overview ----

TYRNSubsetOverview::TYRNSubsetOverview(TYRNObject* parent, const char* name, WUXPixmap* pixmap, WUXDrawContext* context,
                                       TYRNMap* map, TYRNMapArea* area)
    : TYRNPixmapOverview(parent, name, pixmap, context, map, area) {
  mcRegisterTYRNClass("TYRNSubsetOverview", "TYRNPixmapOverview", nullptr);
  if (!UsePreferredBoxColor()) SetBoxColor(0, 0, 255);
  if (gHooks.createSubsetObserver) observer = gHooks.createSubsetObserver(this, parent);
  if (observer) observer->AddCallback(WObjectDestroyEvent::Code, ObserverGoneCB, EvImmediate, this, nullptr);
  // There is no subset geometry yet, so the box starts out draggable.
  InstallMouse(1);
}

TYRNSubsetOverview::~TYRNSubsetOverview() {
  // Done here while this is still a subset overview, since MouseCB casts its target to that class.
  InstallMouse(0);
  delete geometry;
}

// Takes ownership of the geometry but only copies the georeference, so the caller keeps that one.
// Either may be null.
void TYRNSubsetOverview::SetSubsetGeometry(GDBGeometryIF* next, const TYRNGeoref* georef) {
  // Passing the geometry already held must not delete it, as it stays in use.
  if (next != geometry) delete geometry;
  geometry = next;
  if (georefCopy) georefCopy->DestroyNow();
  georefCopy = nullptr;
  if (georef) {
    georefCopy = new TYRNGeoref(this, "GeorefCopy");
    georefCopy->SetFrom(georef);
  }
  // The mouse is switched off only when both a geometry and its georeference are there; a null for
  // either brings back the box that can be dragged.
  InstallMouse(geometry && georefCopy ? 0 : 1);
}

// Traces the outline of a geometry into the planes, taking each vertex from its own coordinates to
// the area's, then to paper, raster and finally plane pixels. A multi-geometry is drawn part by
// part through recursion.
void TYRNSubsetOverview::DrawGeometry(unsigned char* planes[3], const GDBGeometryIF* part) {
  TYRNMap* m = GetMap();
  TYRNMapArea* area = m ? m->GetCurrentArea() : nullptr;
  if (!part || !area) return;
  const GDBGeometryType_t type = part->GetGeometryType();
  if (type == GDBGT_Rectangle) return;
  if (type == GDBGT_MultiGeometry) {
    std::unique_ptr<GDBGeometryIterator> parts(part->GetIterator());
    // A part equal to the geometry itself is passed over, as drawing it would recurse without end.
    for (parts->First(); !parts->IsDone(); parts->Next())
      if (parts->Current() != part) DrawGeometry(planes, parts->Current());
    return;
  }
  const GDBVertex* vertices = part->GetVertices();
  const int count = part->GetCount();
  if (!vertices || count < 1) return;
  TYRNGeoref* target = area->GetGeorefRef();
  // Vertices are converted only when the copied georeference and the area's are not compatible;
  // without a copy they are taken as already in the area's system.
  const bool convert = georefCopy && target && !georefCopy->IsGeosysCompatible(target);
  unsigned char rgb[3] = {0, 0, 0};
  if (boxColor) boxColor->GetRGBColor(&rgb[0], &rgb[1], &rgb[2]);
  const int w = pixmapRegion.width, h = pixmapRegion.height;
  auto put = [&](int x, int y) {
    // Pixels outside are dropped rather than moved to the border as in Outline, so a line leaving
    // the region does not smear along its edge.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
    for (int c = 0; c < 3; ++c) planes[c][i] = rgb[c];
  };
  bool havePrevious = false;
  double px = 0, py = 0;
  for (int i = 0; i < count; ++i) {
    double x = vertices[i].x, y = vertices[i].y, paperX = 0, paperY = 0, col = 0, row = 0;
    // A vertex that cannot be brought into the area breaks the line.
    if (convert && !georefCopy->GeorefToGeoref(x, y, target, &x, &y)) {
      havePrevious = false;
      continue;
    }
    area->GeorefToPaper(x, y, &paperX, &paperY);
    MapToRaster(paperX, paperY, &col, &row);
    col -= cachedRegion.x, row -= cachedRegion.y;
    // Only the first vertex of a run is plotted here, so a single point still shows; later ones
    // are the last step of their line.
    if (!havePrevious) put(static_cast<int>(std::floor(col)), static_cast<int>(std::floor(row)));
    if (havePrevious) {
      // One pixel per step along the longer axis.
      const int steps = static_cast<int>(std::ceil(std::max(std::fabs(col - px), std::fabs(row - py))));
      // From 0,0 to 4,2 there are 4 steps, the second landing on 2,1. Step 0 is left out because
      // the previous vertex is already drawn. A line of 2^20 steps or more is not drawn at all, so
      // a vertex far away cannot stall the loop.
      for (int k = 1; k <= steps && steps < (1 << 20); ++k)
        put(static_cast<int>(std::floor(px + (col - px) * k / steps)),
            static_cast<int>(std::floor(py + (row - py) * k / steps)));
    }
    px = col, py = row, havePrevious = true;
  }
}

// Asking for the state already in force does nothing, so the callbacks are not registered twice
// and the calls need not be paired.
void TYRNSubsetOverview::InstallMouse(int on) {
  if (!pixmap || on == mouse) return;
  mouse = on;
  // These are the codes MouseCB handles: it names 200, 201 and 202, and 205 and 209 fall to its
  // default case.
  for (int code : {200, 201, 202, 205, 209}) {
    if (on)
      pixmap->AddCallback(code, MouseCB, EvImmediate, this, nullptr);
    else
      pixmap->RemoveCallback(code, MouseCB, EvAny, this, nullptr);
  }
}

// Back to a plain box: one tile each way and no tile size makes DrawBox skip both tile branches.
// Neither this nor the setters below redraw; a change shows when the box is next drawn.
void TYRNSubsetOverview::ResetTiles() {
  across = down = 1;
  tileWidth = tileHeight = 0;
  overlapAcross = overlapDown = 0;
}

// Counts win over a tile size: DrawBox looks at the size only when neither count is above 1.
void TYRNSubsetOverview::SetTileCounts(int a, int d) {
  across = a;
  down = d;
}

void TYRNSubsetOverview::SetTileOverlap(double a, double d) {
  overlapAcross = a;
  overlapDown = d;
}

// The size is in paper units; DrawBox scales it to raster pixels.
void TYRNSubsetOverview::SetTileSize(double width, double height) {
  tileWidth = width;
  tileHeight = height;
}

// Works out the paper size of a tile of so many image pixels, using the georeference of the first
// source layer of the current area's first layer. If any step is missing or fails, the former size
// stays.
void TYRNSubsetOverview::SetTileSizeFromImage(double pixelsAcross, double pixelsDown) {
  TYRNMap* m = GetMap();
  TYRNMapArea* area = m ? m->GetCurrentArea() : nullptr;
  TYRNMapLayer* first = area ? area->GetFirstLayer() : nullptr;
  // The array returned is owned here and freed on every way out.
  std::unique_ptr<XOMArray> sources(first ? first->GetSourceLayers() : nullptr);
  XOMObject* source = sources && sources->GetCount() > 0 ? static_cast<XOMObject*>((*sources)[0]) : nullptr;
  TYRNGeoref* georef = nullptr;
  if (auto* raster = dynamic_cast<TYRNRasterLayer*>(source)) georef = raster->GetFileGeorefRef();
  if (auto* vector = dynamic_cast<TYRNVectorLayer*>(source)) georef = vector->GetGeorefRef();
  if (!georef) return;
  double x[2] = {0, pixelsAcross}, y[2] = {0, pixelsDown}, px[2] = {0, 0}, py[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    if (!georef->RasterToGeoref(x[k], y[k], &x[k], &y[k])) return;
    area->GeorefToPaper(x[k], y[k], &px[k], &py[k]);
  }
  // Image rows run downwards and paper y upwards, so the height is the first y less the second: 8
  // and 5 give 3.
  SetTileSize(px[1] - px[0], py[0] - py[1]);
}

// Draws the geometry, if there is one, and then the first of these that applies: tiles by count,
// tiles by size, or the plain box when there is no geometry.
void TYRNSubsetOverview::DrawBox(unsigned char* red, unsigned char* green, unsigned char* blue, const double* given) {
  const double* b = given ? given : box;
  if (geometry && red && green && blue) {
    unsigned char* planes[3] = {red, green, blue};
    DrawGeometry(planes, geometry);
  }
  if (across > 1 || down > 1) {
    // Without overlap, a box 100 wide with 4 tiles across gives tiles 25 wide, starting at 0, 25,
    // 50 and 75 from its left edge.
    const double w = b[2] / std::max(across, 1) - overlapAcross, h = b[3] / std::max(down, 1) - overlapDown;
    for (int row = 0; row < down; ++row)
      for (int col = 0; col < across; ++col) {
        const double tile[4] = {b[0] + col * w, b[1] + row * h, w, h};
        // The base method is named explicitly: a virtual call would come back here and split each
        // tile again without end.
        TYRNPixmapOverview::DrawBox(red, green, blue, tile);
      }
    return;
  }
  if (tileWidth > 0 || tileHeight > 0) {
    const double paperAcross = map ? std::max(map->GetXSize(), 1e-7) : 1,
                 paperDown = map ? std::max(map->GetYSize(), 1e-7) : 1;
    // A tile 2 paper units wide on a map 20 wide with a raster of 400 columns becomes 40 pixels.
    const double w = (tileWidth - overlapAcross) * GetRasterXSize() / paperAcross;
    const double h = (tileHeight - overlapDown) * GetRasterYSize() / paperDown;
    if (w <= 0 || h <= 0) return;
    // Rounded to whole tiles: a box 130 wide with tiles of 40 gets 3 columns, and one narrower
    // than half a tile gets none. The check above keeps the divisor positive.
    const int cols = static_cast<int>(std::lround(b[2] / w)), rows = static_cast<int>(std::lround(b[3] / h));
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < cols; ++col) {
        const double tile[4] = {b[0] + col * w, b[1] + row * h, w, h};
        TYRNPixmapOverview::DrawBox(red, green, blue, tile);
      }
    return;
  }
  if (!geometry) TYRNPixmapOverview::DrawBox(red, green, blue, b);
}

// Holds the box within the rendered region before the base stores it, so that the cached planes
// can normally serve the redraw.
void TYRNSubsetOverview::SetBox(double x1, double y1, double x2, double y2) {
  const XOMRect& c = cachedRegion;
  x1 = std::max(x1, static_cast<double>(c.x));
  y1 = std::max(y1, static_cast<double>(c.y));
  x2 = std::min(x2, static_cast<double>(c.x + c.width));
  y2 = std::min(y2, static_cast<double>(c.y + c.height));
  TYRNPixmapOverview::SetBox(x1, y1, x2, y2);
}

// Returns 0 outside, 1 to 4 for the top, right, bottom and left sides, 5 to 8 for the corners
// clockwise from top left, and 9 for the inside. Drag and the cursor table in MouseCB depend on
// these numbers.
int TYRNSubsetOverview::HitTest(double x, double y) const {
  // The grip reaches this far to both sides of an edge. It is a quarter of the box width, held
  // between 1 and 16 pixels: width 40 gives 10, width 100 gives 16.
  const double t = std::min(16.0, std::max(1.0, box[2] / 4));
  const double bx = box[0], by = box[1], bw = box[2], bh = box[3];
  if (x < bx - t || x > bx + bw + t || y < by - t || y > by + bh + t) return 0;
  // In a box so small that the grips meet, top wins over bottom and left over right.
  const bool top = y <= by + t, bottom = y >= by + bh - t;
  if (x <= bx + t) return top ? 5 : bottom ? 8 : 4;
  if (x >= bx + bw - t) return top ? 6 : bottom ? 7 : 2;
  return top ? 1 : bottom ? 3 : 9;
}

void TYRNSubsetOverview::BeginDrag(int which, double x, double y) {
  handle = which;
  dragX = x;
  dragY = y;
}

// Applies the pointer's movement since the last call to the sides named by the HitTest code, then
// stores, redraws and announces the box.
void TYRNSubsetOverview::Drag(int which, double x, double y) {
  // Both at -1 is how EndDrag marks that no drag is under way.
  if (dragX < 0 && dragY < 0) return;
  double bx = box[0], by = box[1];
  const double bw = box[2], bh = box[3];
  double x2 = bx + bw, y2 = by + bh;
  const double dx = x - dragX, dy = y - dragY;
  const double farX = cachedRegion.x + cachedRegion.width, farY = cachedRegion.y + cachedRegion.height;
  // The moved side stops one pixel short of the opposite one: with the bottom at 30, a top at 10
  // moved by 25 stops at 29. The next three lines do the same for their sides.
  if (which == 1 || which == 5 || which == 6) by = std::min(by + dy, y2 - 1);
  if (which == 4 || which == 5 || which == 8) bx = std::min(bx + dx, x2 - 1);
  if (which == 2 || which == 6 || which == 7) x2 = std::max(x2 + dx, bx + 1);
  if (which == 3 || which == 7 || which == 8) y2 = std::max(y2 + dy, by + 1);
  if (which == 9) {
    // A move keeps the box's size, and each axis moves only if the whole box still fits. With the
    // far edge at 200, a box 50 wide at 140 moved by 20 would end at 210, so x stays while y may
    // still change.
    if (std::max(0.0, bx + dx) + bw <= farX) {
      bx = std::max(0.0, bx + dx);
      x2 = bx + bw;
    }
    if (std::max(0.0, by + dy) + bh <= farY) {
      by = std::max(0.0, by + dy);
      y2 = by + bh;
    }
  }
  bx = std::max(0.0, bx);
  by = std::max(0.0, by);
  x2 = std::min(x2, farX);
  y2 = std::min(y2, farY);
  SetBox(bx, by, x2, y2);
  // The event is filled from the stored box, after SetBox has limited it, so listeners get what is
  // drawn. An empty box is not announced.
  if (box[2] > 0 && box[3] > 0) {
    auto* event = new JOverviewRefreshEvent(this);
    event->area.x = box[0];
    event->area.y = box[1];
    event->area.width = box[2];
    event->area.height = box[3];
    SendEvent(event);
  }
  // The next movement counts from here, even if the box was stopped at an edge, so it moves back
  // as soon as the pointer turns round.
  dragX = x;
  dragY = y;
}

void TYRNSubsetOverview::EndDrag() {
  if (pixmap && pixmap->GetDisplay()) pixmap->GetDisplay()->SetCursor(0, nullptr);
  handle = 0;
  dragX = dragY = -1;
}

void TYRNSubsetOverview::MouseCB(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNSubsetOverview*>(event->GetTarget());
  auto* button = dynamic_cast<WUXButtonEvent*>(event);
  if (!self || !button) return;
  const double x = button->GetXPos(), y = button->GetYPos();
  const bool dragging = self->handle != 0;
  switch (event->GetCode()) {
    case 200:
      if (dragging) {
        self->Drag(self->handle, x, y);
      } else if (self->pixmap && self->pixmap->GetDisplay()) {
        // Indexed by the HitTest code, so the order must follow it. Entry 0, for outside the box,
        // is the same cursor that EndDrag sets.
        static const int kCursors[] = {0, 8, 11, 9, 10, 12, 13, 15, 14, 4};
        self->pixmap->GetDisplay()->SetCursor(kCursors[self->HitTest(x, y)], nullptr);
      }
      break;
    case 201:
      // A press outside the box gives 0 and starts no drag.
      if (int which = self->HitTest(x, y)) self->BeginDrag(which, x, y);
      break;
    case 202:
      self->EndDrag();
      break;
    default:
      // The remaining codes take a running drag one step further without ending it, or else reset
      // the cursor and the drag state.
      if (dragging)
        self->Drag(self->handle, x, y);
      else
        self->EndDrag();
  }
}

// ---- the viewer window's overview ----

namespace {

// The overview each viewer window shows, forgotten when it goes.
std::map<TYRNViewWindow*, TYRNOverview*>& Shown() {
  static std::map<TYRNViewWindow*, TYRNOverview*> shown;
  return shown;
}

// Only compares the pointer and does not use the object, which is being destroyed. It returns
// right after the erase because the iterator is then invalid.
void OverviewGoneCB(XOMEvent* event) {
  for (auto it = Shown().begin(); it != Shown().end(); ++it)
    if (it->second == event->GetSource()) {
      Shown().erase(it);
      return;
    }
}

// The holder may be the pixmap itself or a parent with the pixmap among its direct children;
// deeper levels are not searched. Null when there is none.
WUXPixmap* OverviewPixmap(TYRNViewWindow* window) {
  WUXElement* holder = window->GetOverviewHolder();
  if (auto* pixmap = dynamic_cast<WUXPixmap*>(holder)) return pixmap;
  if (auto* parent = dynamic_cast<WUXParent*>(holder))
    for (int i = 0; i < parent->GetNumChildren(); ++i)
      if (auto* pixmap = dynamic_cast<WUXPixmap*>(parent->GetChildren()[i])) return pixmap;
  return nullptr;
}

void ClearOverview(TYRNViewWindow* window) {
  auto it = Shown().find(window);
  if (it == Shown().end()) return;
  TYRNOverview* overview = it->second;
  // Removed before the overview is destroyed, so that OverviewGoneCB finds no entry left for it.
  Shown().erase(it);
  // A host that still holds this overview lets go of it itself; in any other case it is destroyed
  // here.
  if (auto* host = dynamic_cast<TYRNOverviewArea*>(window->GetOverviewHolder()))
    if (host->GetOverview() == overview) return host->DetachOverview();
  overview->DestroyNow();
}

void ShowOverview(TYRNViewWindow* window, TYRNWUXView* view, TYRNMap* map, TYRNMapArea* area) {
  // The former overview goes first, even if the checks below then find nothing to show, so the
  // window never keeps an overview of an old view.
  ClearOverview(window);
  WUXPixmap* pixmap = OverviewPixmap(window);
  if (!pixmap || !view || !map) return;
  auto* host = dynamic_cast<TYRNOverviewArea*>(window->GetOverviewHolder());
  TYRNOverview* overview =
      host ? host->AttachViewOverview(view, map, area) : new TYRNOverview(view, "Overview", pixmap, nullptr, map, area);
  if (!overview) return;
  overview->AddCallback(WObjectDestroyEvent::Code, OverviewGoneCB, EvImmediate, nullptr, nullptr);
  Shown()[window] = overview;
  // Fit sets the raster size and viewport that Refresh reads, so it must come before the refresh
  // event.
  overview->Fit(pixmap->GetXSize(), pixmap->GetYSize());
  overview->SendEvent(new JViewRefreshEvent(overview));
}

}  // namespace

void TYRNInstallOverviews() {
  // Static because the window code is given its address and uses it after this function returns.
  static TYRNViewWindowHooks seams;
  // Installing null is only a way to get at the present hooks; the completed set is installed at
  // the end.
  const TYRNViewWindowHooks* former = TYRNSetViewWindowHooks(nullptr);
  seams = former ? *former : TYRNViewWindowHooks{};
  // Only empty entries are filled, so a hook that someone installed earlier stays in force, and
  // calling this again changes nothing.
  if (!seams.showOverview) seams.showOverview = ShowOverview;
  if (!seams.clearOverview) seams.clearOverview = ClearOverview;
  TYRNSetViewWindowHooks(&seams);
}
