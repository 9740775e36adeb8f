// Window and georeferenced coordinates of a vector data's view, and the
// plain drawing of its rings, highlights and active-vertex box.
#include "cv/viewer/legacyvecview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/quadtree.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/proj/gctptran.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycompose.h"
#include "cv/viewer/legacycoords.h"
#include "cv/viewer/legacyvecdata.h"
#include "gearkit/wuevents.h"
#include "wux/drawcontext.h"
#include "wux/pixmap.h"

namespace {

// UsesStyles reads this at call time for views that follow the global setting. The constructor
// also copies it into styleDrawing, which counts once followGlobal is 0.
int gStyleDrawing = 0;
// Window points up to this are handed to the toolkit as they are.
constexpr int kSafeCoordinate = 4095;

// A view ends through its destroy event, which deletes it here, so it has to be allocated with
// new.
void ViewDestroyHandler(XOMEvent* event) { delete static_cast<GDBVecView*>(event->GetTarget()); }

void ViewGeorefChanged(XOMEvent* event) {
  auto* view = static_cast<GDBVecView*>(event->GetTarget());
  if (view->window) view->window->SendEvent(new WRepaintEvent(view->window));
}

// Once window is null, the drawing methods return early and the coordinate conversions skip their
// window step.
void WindowGone(XOMEvent* event) {
  auto* view = static_cast<GDBVecView*>(event->GetTarget());
  view->window = nullptr;
}

void SyncHandler(XOMEvent* event) { static_cast<GDBVecView*>(event->GetTarget())->SyncGeoref(); }

// The georef is reached through vectorData, so the view's callback is taken off it before the
// pointer is cleared. Repaint and DrawShapes test vectorData before they use layer.
void DataGone(XOMEvent* event) {
  auto* view = static_cast<GDBVecView*>(event->GetTarget());
  if (view->vectorData && view->vectorData->georef)
    view->vectorData->georef->RemoveCallback(-1, nullptr, EvAny, view, nullptr);
  view->vectorData = nullptr;
}

// Cuts the segment to the box; false when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double width, double height) {
  // The part inside is kept as a range t0 to t1 along the segment, narrowed by each of the four
  // edges in turn. With a 100 by 100 box, (-50, 10) to (150, 10) gives t0 = 50/200 = 0.25 and t1 =
  // 149/200 = 0.745, so x runs from 0 to 99.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0, width - 1 - x0, y0, height - 1 - y0};
  for (int i = 0; i < 4; i++) {
    // The segment runs parallel to this edge: it is either wholly outside it or not limited by it,
    // and the division below must not happen.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    // A negative p means the segment enters across this edge, so it raises the start; a positive
    // one means it leaves, so it lowers the end.
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  // The new start waits in ax and ay because the end is still computed from the old x0 and y0.
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  return true;
}

// Each box is given as its minimum and maximum corner. Boxes that only share an edge count as
// meeting.
bool BoxesMeet(const GDBVertex& a0, const GDBVertex& a1, const GDBVertex& b0, const GDBVertex& b1) {
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y;
}

// The points to convert: the given ones, or a copy the caller frees.
GDBVertex* ConvertedPoints(GDBVertex* in, int count, int copy) {
  if (!copy) return in;
  // A count of zero still allocates one element, so the caller gets a block to free as usual.
  auto* out = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * static_cast<size_t>(count > 0 ? count : 1)));
  if (count > 0) std::memcpy(out, in, sizeof(GDBVertex) * static_cast<size_t>(count));
  return out;
}

}  // namespace

void SetVecViewStyleDrawing(int on) { gStyleDrawing = on; }

// Changes of the window's or the data's georef lead to SyncGeoref, and changes of viewGeoref lead
// to a repaint. The constructor does not sync by itself, so viewGeoref stays as created until
// SyncGeoref first runs.
GDBVecView::GDBVecView(GDBVecData* data, ImageWindow_t* shownIn) : vectorData(data), window(shownIn) {
  viewGeoref = CreateGeoref();
  layer = data ? data->layer : nullptr;
  styleDrawing = gStyleDrawing;
  InitProjInfo(&dataProjection, 0);
  InitProjInfo(&windowProjection, 0);
  AddCallback(WObjectDestroyEvent::Code, ViewDestroyHandler, EvNormal, this, nullptr);
  viewGeoref->AddCallback(WGeorefChangeEvent::Code, ViewGeorefChanged, EvNormal, this, nullptr);
  if (window) {
    viewGeoref->AddCallback(WGeorefChangeEvent::Code, ImageWindowManage, EvNormal, window, nullptr);
    window->AddCallback(WObjectDestroyEvent::Code, WindowGone, EvImmediate, this, nullptr);
    if (window->georef) window->georef->AddCallback(WGeorefChangeEvent::Code, SyncHandler, EvNormal, this, nullptr);
  }
  if (data) {
    if (data->georef) data->georef->AddCallback(WGeorefChangeEvent::Code, SyncHandler, EvNormal, this, nullptr);
    data->AddCallback(WObjectDestroyEvent::Code, DataGone, EvImmediate, this, nullptr);
  }
}

GDBVecView::~GDBVecView() { SendDestroy(viewGeoref); }

int GDBVecView::UsesStyles() const { return followGlobal ? gStyleDrawing : styleDrawing; }

// Chooses the system viewGeoref describes, from the cheapest case to the last resort. The
// conversions below rely on viewGeoref, reproject and the two projections being set together here.
void GDBVecView::SyncGeoref() {
  if (!vectorData || !window) return;
  const Georef_t* data = vectorData->georef;
  const Georef_t* shown = window->georef;
  // Cleared first, so that only the branch that fills both projections leaves it on.
  reproject = 0;
  if (data->kind == 5) {
    GeorefCopy(data, viewGeoref);
    GeorefSetIfChanged(viewGeoref, 0, 1, 0, 1, 1);
    return;
  }
  // Without a usable window georef there is nothing to match, and viewGeoref keeps what it held.
  if (!shown || shown->kind == -1 || shown->kind == 0) return;
  if (GeorefSameSystem(shown, data)) {
    GeorefCopy(shown, viewGeoref);
    return;
  }
  // Here viewGeoref is in the window's system while the vertices stay in the data's, so each point
  // also goes through GCTPTransform.
  if (vectorData->CanProjectInto(shown)) {
    GeorefCopy(shown, viewGeoref);
    reproject = 1;
    data->GetProjInfo(&dataProjection);
    shown->GetProjInfo(&windowProjection);
    return;
  }
  // Neither system fits the other, so the data sets up viewGeoref for this window itself, and
  // points are converted without reprojection.
  vectorData->SetViewGeoref(viewGeoref, window);
}

// Goes from window pixel to image position, then through viewGeoref, then into the data's
// projection if reproject is set. GeorefToWindow takes the same steps backwards, so a change to
// one needs the matching change in the other. The z value is left alone.
GDBVertex* GDBVecView::WindowToGeoref(GDBVertex* in, int count, int copy) {
  GDBVertex* out = ConvertedPoints(in, count, copy);
  for (int i = 0; i < count; i++) {
    double x = out[i].x, y = out[i].y;
    // Window positions are whole pixels: an x of 10.9 is converted as 10.
    if (window) WindowToData(window, static_cast<int>(x), static_cast<int>(y), &x, &y);
    DataToGeoref(viewGeoref, x, y, &x, &y);
    if (reproject) GCTPTransform(&windowProjection, x, y, &dataProjection, &x, &y);
    out[i].x = x;
    out[i].y = y;
  }
  return out;
}

GDBVertex* GDBVecView::GeorefToWindow(GDBVertex* in, int count, int copy) {
  GDBVertex* out = ConvertedPoints(in, count, copy);
  for (int i = 0; i < count; i++) {
    double x = out[i].x, y = out[i].y;
    if (reproject) GCTPTransform(&dataProjection, x, y, &windowProjection, &x, &y);
    GeorefToData(viewGeoref, x, y, &x, &y);
    // These truncated image positions are the result when the view has no window; otherwise
    // DataToWindow replaces them.
    int wx = static_cast<int>(x), wy = static_cast<int>(y);
    if (window) DataToWindow(window, x, y, &wx, &wy);
    out[i].x = wx;
    out[i].y = wy;
  }
  return out;
}

// Fits a scale and an offset per axis through two opposite window corners, so that pixel x = A * x
// + X0. For a window 101 wide whose corners lie at x 500 and 700, A = 100/200 = 0.5 and X0 = -250,
// which puts x 600 at pixel 50.
void GDBVecView::ComputeWindowTransform() {
  if (!window) return;
  GDBVertex corners[2] = {{0, 0, 0}, {double(window->windowWidth - 1), double(window->windowHeight - 1), 0}};
  // Reprojection is switched off for the corners, so the transform is in viewGeoref's system and
  // not in the data's. The flag must be restored before any shape is converted.
  const int keep = reproject;
  reproject = 0;
  WindowToGeoref(corners, 2, 0);
  reproject = keep;
  double* t = windowTransform.transform;
  const double dx = corners[1].x - corners[0].x, dy = corners[1].y - corners[0].y;
  t[Georef_t::A] = dx != 0 ? (window->windowWidth - 1) / dx : 0;
  t[Georef_t::X0] = -t[Georef_t::A] * corners[0].x;
  t[Georef_t::E] = dy != 0 ? (window->windowHeight - 1) / dy : 0;
  t[Georef_t::Y0] = -t[Georef_t::E] * corners[0].y;
}

void GDBVecView::ReprojectRectBounds(const XOMRect* rect, GDBVertex* minimum, GDBVertex* maximum) {
  // A reprojected rectangle need not stay upright, so the bounds are taken over all four corners
  // instead of two.
  GDBVertex c[4] = {{double(rect->x), double(rect->y), 0},
                    {double(rect->x + rect->width), double(rect->y), 0},
                    {double(rect->x), double(rect->y + rect->height), 0},
                    {double(rect->x + rect->width), double(rect->y + rect->height), 0}};
  WindowToGeoref(c, 4, 0);
  *minimum = *maximum = c[0];
  GDBFindExtents2(c, 4, minimum, maximum);
}

void GDBVecView::WindowRectToGeoref(const XOMRect* rect, GDBVertex* minimum, GDBVertex* maximum) {
  if (reproject) {
    ReprojectRectBounds(rect, minimum, maximum);
    return;
  }
  // The converted corners can come out in either order, for instance when georeferenced y grows
  // upwards, so the smaller and larger value are picked for each axis.
  GDBVertex c[2] = {{double(rect->x), double(rect->y), 0},
                    {double(rect->x + rect->width), double(rect->y + rect->height), 0}};
  WindowToGeoref(c, 2, 0);
  *minimum = GDBVertex{std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y), 0};
  *maximum = GDBVertex{std::max(c[0].x, c[1].x), std::max(c[0].y, c[1].y), 0};
}

// Converts a copy, so the layer's vertices stay georeferenced. The outline is not closed here:
// count points give count - 1 segments, and a closed ring has to repeat its first vertex.
void GDBVecView::DrawRing(const GDBVertex* vertices, int count, int clip) {
  WUXDrawContext* dc = window ? ImageWindowDrawContext(window) : nullptr;
  if (!dc || count < 1) return;
  std::vector<GDBVertex> at(vertices, vertices + count);
  GeorefToWindow(at.data(), count, 0);
  // One vertex has no segment to draw, so it shows as a cross reaching three pixels each way.
  if (count == 1) {
    const int x = static_cast<int>(at[0].x), y = static_cast<int>(at[0].y);
    dc->DrawLine(x - 3, y, x + 3, y);
    dc->DrawLine(x, y - 3, x, y + 3);
    return;
  }
  bool far = false;
  for (const GDBVertex& v : at) far = far || v.x < 0 || v.x > kSafeCoordinate || v.y < 0 || v.y > kSafeCoordinate;
  if (far && clip) {
    // Far points would wrap in the toolkit's 16-bit coordinates.
    for (int i = 0; i + 1 < count; i++) {
      // ClipSegment overwrites its arguments, so it gets copies; at[i + 1] is needed unchanged as
      // the start of the next segment.
      double x0 = at[i].x, y0 = at[i].y, x1 = at[i + 1].x, y1 = at[i + 1].y;
      if (ClipSegment(x0, y0, x1, y1, window->windowWidth, window->windowHeight))
        dc->DrawLine(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1));
    }
    return;
  }
  std::vector<WUXPoint> line(static_cast<size_t>(count));
  for (int i = 0; i < count; i++) line[i] = WUXPoint{static_cast<int>(at[i].x), static_cast<int>(at[i].y)};
  dc->DrawLines(line.data(), count);
}

void GDBVecView::Repaint(const XOMRect* rect, void* buffers) {
  if (!vectorData || !window) return;
  // The handler replaces the whole drawing below, including the colour change and the window
  // transform.
  if (window->specialVectorRepaint) {
    Debug("Calling special vector repaint handler...\n");
    window->specialVectorRepaint(this, rect, buffers);
    return;
  }
  WUXDrawContext* dc = ImageWindowDrawContext(window);
  if (!dc) return;
  dc->Change(wuxDrawColor, &vectorData->colour, wuxEnd);
  // With the flag at 0, UnmarkActiveVertex does nothing until MarkActiveVertex draws the box
  // again.
  activeVertexShown = 0;
  ComputeWindowTransform();
  GDBVertex minimum, maximum;
  WindowRectToGeoref(rect, &minimum, &maximum);
  // Drawing with styles needs the style buckets, which arrive with them.
  std::vector<int> all;
  // The quadtree, where the layer has one, narrows the shapes to the nodes for the rectangle;
  // without a node list the layer is queried further down.
  GDBQuadNode** nodes = layer && layer->psQuadTree
                            ? GDBGetInclusiveNodeList(layer->psQuadTree, minimum.x, minimum.y, maximum.x, maximum.y)
                            : nullptr;
  auto drawShape = [&](int id, bool inside) {
    GDBShape* shape = GDBGetShapeRef(layer, id);
    if (!shape) return;
    const int rings = GDBGetRingCount(layer, shape, nullptr);
    for (int r = 0; r < rings; r++) {
      GDBShape* ring = GDBGetRingRef(layer, shape, r, nullptr);
      if (!ring || ring->nVertices < 1) continue;
      // Shapes from a node wholly inside the rectangle skip the extents test; the others are
      // tested ring by ring, so a shape may be drawn in part.
      if (!inside) {
        GDBVertex low, high;
        GDBFindExtents(ring->pasVertices, ring->nVertices, &low, &high);
        if (!BoxesMeet(low, high, minimum, maximum)) continue;
      }
      const std::vector<GDBVertex> copy(ring->pasVertices, ring->pasVertices + ring->nVertices);
      DrawRing(copy.data(), static_cast<int>(copy.size()), 1);
    }
  };
  if (nodes) {
    // The node list ends with a null pointer. Only the list is freed afterwards, as the nodes
    // belong to the tree.
    for (GDBQuadNode** n = nodes; *n; n++) {
      const GDBQuadNode* node = *n;
      const bool inside = node->minimum.x >= minimum.x && node->maximum.x <= maximum.x &&
                          node->minimum.y >= minimum.y && node->maximum.y <= maximum.y;
      for (int i = 0; i < node->idCount; i++) drawShape(node->ids[i], inside);
    }
    std::free(nodes);
    return;
  }
  int count = 0;
  int* ids = GDBQueryLayer(layer, &count, nullptr, 0, 5, &minimum, &maximum);
  for (int i = 0; i < count; i++) drawShape(ids[i], false);
  std::free(ids);
}

// Draws the given shapes straight over the window, with no test against a rectangle. Calling it
// again with highlight 0 draws them in the normal colour.
void GDBVecView::DrawShapes(const int* ids, int count, int highlight) {
  if (!window || !vectorData || window->specialVectorRepaint) return;
  WUXDrawContext* dc = ImageWindowDrawContext(window);
  if (!dc) return;
  dc->Change(wuxDrawColor, highlight ? &vectorData->secondColour : &vectorData->colour, wuxEnd);
  for (int i = 0; i < count; i++) {
    GDBShape* shape = GDBGetShapeRef(layer, ids[i]);
    if (!shape || shape->nVertices < 1) continue;
    const int rings = GDBGetRingCount(layer, shape, nullptr);
    for (int r = 0; r < rings; r++) {
      GDBShape* ring = GDBGetRingRef(layer, shape, r, nullptr);
      if (!ring || ring->nVertices < 1) continue;
      const std::vector<GDBVertex> copy(ring->pasVertices, ring->pasVertices + ring->nVertices);
      DrawRing(copy.data(), static_cast<int>(copy.size()), 0);
    }
  }
}

void GDBVecView::MarkActiveVertex(const GDBVertex* point) {
  if (!window || !vectorData || window != GDBVecData::EditedWindow()) return;
  // activeVertexBox holds a single box, so the old one must be erased before its position is
  // overwritten.
  UnmarkActiveVertex();
  GDBVertex at = *point;
  GeorefToWindow(&at, 1, 0);
  // The box is centred on the vertex: at (100, 50) it starts at (96, 46) and is 9 pixels each way.
  activeVertexBox = XOMRect(static_cast<int>(at.x) - 4, static_cast<int>(at.y) - 4, 9, 9);
  if (WUXDrawContext* dc = ImageWindowDrawContext(window)) {
    dc->Change(wuxDrawColor, &vectorData->secondColour, wuxEnd);
    dc->DrawRectangle(activeVertexBox.x, activeVertexBox.y, activeVertexBox.width, activeVertexBox.height);
  }
  activeVertexShown = 1;
}

void GDBVecView::UnmarkActiveVertex() {
  if (!window || window != GDBVecData::EditedWindow() || !activeVertexShown) return;
  activeVertexShown = 0;
  // The box is erased by repainting the window beneath it, not by drawing over it.
  RepaintImageWindow(window, &activeVertexBox);
}

void GDBVecView::RepaintBetween(const GDBVertex* p, const GDBVertex* q) {
  if (!window) return;
  GDBVertex a[2] = {*p, *q};
  GeorefToWindow(a, 2, 0);
  auto* repaint = new WRepaintEvent(window);
  // The rectangle has a margin of one pixel on each side: x values 10 and 20 give a start of 9 and
  // a width of 13, covering 9 to 21.
  repaint->rect =
      XOMRect(static_cast<int>(std::min(a[0].x, a[1].x)) - 1, static_cast<int>(std::min(a[0].y, a[1].y)) - 1,
              static_cast<int>(std::fabs(a[1].x - a[0].x)) + 3, static_cast<int>(std::fabs(a[1].y - a[0].y)) + 3);
  window->SendEvent(repaint);
}

void RepaintWindowVectorViews(ImageWindow_t* window, const XOMRect* rect, void* buffers) {
  if (!window->showsVectors) return;
  // Later entries are drawn over earlier ones, and data without a view for this window is passed
  // over.
  for (GDBVecData* data : window->vecData)
    if (GDBVecView* view = data->ViewFor(window)) view->Repaint(rect, buffers);
}
