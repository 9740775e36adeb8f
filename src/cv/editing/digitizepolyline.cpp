// The polyline digitizer: taking, moving and removing vertices with the constraint's check, converting
// between view and raster positions, and drawing the figure and its rubber band round the view's refreshes.
#include "cv/editing/digitizepolyline.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/lscgeometry.h"
#include "base/low/debug.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/render/objects/tyrnevents.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/pointconstraint.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/wuxview.h"

namespace {

// Layer units. Coordinates closer than this count as equal, which absorbs the rounding left by
// conversions and scaling.
constexpr double kSame = 1e-9;

// Shared by every digitizer: a scrolled refresh of a plain polyline erases
// the whole figure before and draws it after, and these remember that the
// other half is due.
int gImpendingRefresh = 0;
// Set by CompletedRefresh on a scrolled call and cleared by its next unscrolled one.
int gCompletedRefresh = 0;

// Without a view the layer position comes back unchanged, so callers need no branch of their own
// for that case.
GDBVertex ToView(TYRNWUXView* view, const GDBVertex& v) {
  GDBVertex out{v.x, v.y, 0};
  if (view) view->ViewLayerToView(v.x, v.y, &out.x, &out.y);
  return out;
}

// The inverse of ToView, on the view active at the time of the call. With no active view the
// numbers pass through as they are.
GDBVertex FromView(double x, double y) {
  GDBVertex out{x, y, 0};
  if (TYRNWUXView* view = TYRNGetActiveWUXView()) view->ViewToViewLayer(x, y, &out.x, &out.y);
  return out;
}

// Adds a half and truncates, so from 0 upwards 2.4 becomes 2 and 2.5 becomes 3.
int Round(double v) { return static_cast<int>(v + 0.5); }

// Offsets within kSame of zero on both axes count as no scroll: (0, 0) gives 0, (0, -3) gives 1.
int Scrolled(double sx, double sy) { return !(sx > -kSame && sx < kSame && sy > -kSame && sy < kSame); }

}  // namespace

DigitizePolyline::DigitizePolyline(int feedback, int isClosed, int maxCount, PointConstraint* given) {
  ::Debug("Building the object: %s\n", "DigitizePolyline");
  Initialise(feedback, isClosed, maxCount, given);
}

// Runs inside the constructor, where the virtual GetClassName still resolves to this class even
// when a derived digitizer is being built.
void DigitizePolyline::Initialise(int feedback, int isClosed, int maxCount, PointConstraint* given) {
  ::Debug("Initialzing the object: %s\n", GetClassName());
  showFeedback = feedback;
  closed = isClosed;
  mnMaxCount = maxCount;
  // Owned from here on; the destructor deletes it.
  constraint = given;
  rasterResized = 0;
  vertices = nullptr;
  mnCountVertices = 0;
  // With no active view the raster size stays 0 and no callback is registered. RescaleToRaster
  // then answers a first size with a factor of 1.
  if (TYRNWUXView* view = TYRNGetActiveWUXView()) {
    scaleX = scaleY = 1.0;
    rasterWidth = view->GetRasterXSize();
    rasterHeight = view->GetRasterYSize();
    watchedView = view;
    // Both callbacks carry this object as their target, so they have to be removed before it dies;
    // the destructor and ViewDestroyedCB do that.
    view->AddCallback(JRasterSizeChangedEvent::Code, RasterSizeChangedCB, EvUrgent, this, nullptr);
    view->AddCallback(WObjectDestroyEvent::Code, ViewDestroyedCB, EvImmediate, this, nullptr);
  }
  ::Debug("mnMaxCount = %d\tmnCountVertices = %d\n", mnMaxCount, mnCountVertices);
}

// Virtual calls made from here reach this class's versions and no longer those of a derived
// digitizer. A derived class that owns storage or draws its own figure therefore resets itself in
// its own destructor. That leaves no vertices, and the Reset below then draws nothing.
DigitizePolyline::~DigitizePolyline() {
  ::Debug("Destroying the object: %s\n", "DigitizePolyline");
  DigitizePolyline::Reset();
  delete constraint;
  // The callbacks went to the view active at construction.
  if (watchedView) watchedView->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// Keeps the vertices on the same spot of the picture when the raster changes size, by scaling them
// to the new size.
void DigitizePolyline::RasterSizeChangedCB(XOMEvent* event) {
  auto* self = static_cast<DigitizePolyline*>(event->GetTarget());
  auto* view = dynamic_cast<TYRNWUXView*>(event->GetSource());
  // A burst of size changes is taken once, at its last size.
  DestroyMatchingEvents(EvUrgent, JRasterSizeChangedEvent::Code, event->GetSource(), self, RasterSizeChangedCB,
                        nullptr);
  if (!view) return;
  self->RescaleToRaster(view->GetRasterXSize(), view->GetRasterYSize());
  // Tells the next CompletedRefresh that the vertices have moved, so a plain polyline is drawn
  // whole and not just inside the refreshed rectangle.
  self->rasterResized = 1;
}

// The unfinished figure is dropped with its view. Clearing watchedView keeps the destructor from
// calling a view that is gone.
void DigitizePolyline::ViewDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<DigitizePolyline*>(event->GetTarget());
  self->Reset();
  if (self->watchedView) self->watchedView->RemoveCallback(-1, nullptr, EvAny, self, nullptr);
  self->watchedView = nullptr;
}

// ---- points ----

int DigitizePolyline::IsValidPoint(double* x, double* y) {
  if (!constraint) return 1;
  // The constraint sees the vertices taken so far and may write a corrected position back through
  // x and y.
  return constraint->Accept(*x, *y, x, y, vertices, mnCountVertices);
}

int DigitizePolyline::AddPoint(double x, double y) { return AppendVertex(x, y); }

// The order matters: count limit, constraint, rubber band, then the new current point. With a
// limit of 2 the third point is refused before the constraint is asked or anything is drawn.
int DigitizePolyline::AppendVertex(double x, double y) {
  if (mnMaxCount != -1 && mnCountVertices >= mnMaxCount) return 0;
  if (!IsValidPoint(&x, &y)) return 0;
  // Has to come before current changes, because the band is erased by drawing it again to the old
  // current point.
  TrackRubberBand(x, y);
  current = {x, y, 0};
  // The result goes to a separate pointer, so a failed realloc leaves the old list valid and still
  // owned.
  auto* grown = static_cast<GDBVertex*>(std::realloc(vertices, (mnCountVertices + 1) * sizeof(GDBVertex)));
  if (!grown) return 0;
  vertices = grown;
  vertices[mnCountVertices++] = current;
  return 1;
}

// Used by AddViewPoint for the first vertex, when no rubber band exists that would need the old
// current point.
int DigitizePolyline::SetCurrentAndAdd(double x, double y) {
  current.x = x;
  current.y = y;
  return AddPoint(x, y);
}

// Cannot start a figure: without a vertex to compare with it returns 0. The point is adjusted
// before the comparison, so a second click that adjusts to the last vertex adds nothing.
int DigitizePolyline::AddIfNew(double x, double y) {
  AdjustPoint(&x, &y);
  if (!vertices || mnCountVertices == 0) return 0;
  const GDBVertex& last = vertices[mnCountVertices - 1];
  if (std::fabs(last.x - x) < kSame && std::fabs(last.y - y) < kSame) return 0;
  return AddPoint(x, y);
}

int DigitizePolyline::AddViewPoint(double viewX, double viewY) {
  const GDBVertex p = FromView(viewX, viewY);
  return mnCountVertices == 0 ? SetCurrentAndAdd(p.x, p.y) : AddIfNew(p.x, p.y);
}

// Redraws just the band that hangs on the current point. It returns 0 before the first vertex,
// since nothing follows the mouse yet.
int DigitizePolyline::MoveTo(double viewX, double viewY) {
  GDBVertex p = FromView(viewX, viewY);
  if (mnCountVertices == 0) return 0;
  // Adjusting comes before the check, so the constraint has the last word on the position.
  AdjustPoint(&p.x, &p.y);
  if (!IsValidPoint(&p.x, &p.y)) return 0;
  TrackRubberBand(p.x, p.y);
  current = {p.x, p.y, 0};
  return 1;
}

// Like MoveTo, but takes off the whole figure with the old current point and draws it whole with
// the new one.
int DigitizePolyline::MoveToRedraw(double viewX, double viewY) {
  GDBVertex p = FromView(viewX, viewY);
  if (mnCountVertices == 0) return 0;
  AdjustPoint(&p.x, &p.y);
  if (!IsValidPoint(&p.x, &p.y)) return 0;
  DrawPolyline();
  current = {p.x, p.y, 0};
  DrawPolyline();
  return 1;
}

int DigitizePolyline::ReplaceLastPoint(double viewX, double viewY) {
  double x = viewX;
  double y = viewY;
  // Asked before the last vertex is taken off, so a point refused here leaves the figure as it
  // was.
  if (constraint && !constraint->Accept(x, y, &x, &y, vertices, mnCountVertices)) return 0;
  if (!RemoveLastPoint()) return 0;
  return AddViewPoint(x, y);
}

// An empty figure counts as success. The first drawing erases the figure with the vertex, the
// second shows it without; the array keeps its size, and the next append reallocates it.
int DigitizePolyline::RemoveLastPoint() {
  if (mnCountVertices == 0) return 1;
  DrawPolyline();
  --mnCountVertices;
  DrawPolyline();
  TYRNWUXView* view = TYRNGetActiveWUXView();
  TKVCursor* cursor = view ? view->GetCursor() : nullptr;
  // The cursor is put on the vertex that is now last, so the band starts again from there. When
  // the only vertex was removed the cursor stays where it is.
  if (mnCountVertices > 0 && cursor) {
    const GDBVertex& last = vertices[mnCountVertices - 1];
    double vx = 0, vy = 0;
    view->ViewLayerToView(static_cast<double>(static_cast<int>(last.x)), static_cast<double>(static_cast<int>(last.y)),
                          &vx, &vy);
    cursor->SetViewPosition(static_cast<int>(vx), static_cast<int>(vy));
  }
  return 1;
}

// Frees without drawing. Anything still on the screen must be erased first, as Reset does.
void DigitizePolyline::ResetVertices() {
  std::free(vertices);
  vertices = nullptr;
  mnCountVertices = 0;
}

// Ignores mnMaxCount on purpose: shapes store outlines here that are longer than their click
// limit, and the larger count then makes their limit checks refuse further points.
int DigitizePolyline::ReplaceVertices(const GDBVertex* list, int count) {
  // Copied before the old list is freed, so the source may lie inside it and a failure changes
  // nothing. A count of 0 still asks for one record, because malloc(0) may return null.
  auto* copy = static_cast<GDBVertex*>(std::malloc(static_cast<size_t>(count > 0 ? count : 1) * sizeof(GDBVertex)));
  if (!copy) return 0;
  if (count > 0) std::memcpy(copy, list, static_cast<size_t>(count) * sizeof(GDBVertex));
  std::free(vertices);
  vertices = copy;
  mnCountVertices = count;
  return 1;
}

int DigitizePolyline::StartAt(double x, double y) {
  current = {x, y, 0};
  // The check works on copies, which is how its correction gets dropped.
  double tx = x, ty = y;
  if (!IsValidPoint(&tx, &ty)) return 0;
  return ReplaceVertices(&current, 1);
}

// The inverting second drawing takes the figure off the screen. It needs the vertices, so it comes
// before they are freed, and it is virtual so that a shape erases its own outline.
void DigitizePolyline::Reset() {
  DrawFigure();
  ResetVertices();
}

GDBVertex DigitizePolyline::GetViewVertex(int index) const {
  if (!vertices || index < 0 || index >= mnCountVertices) return {0, 0, 0};
  return ToView(TYRNGetActiveWUXView(), vertices[index]);
}

GDBVertex* DigitizePolyline::GetVertices(int* count) {
  if (!count) return nullptr;
  *count = 0;
  if (!vertices || mnCountVertices == 0) return nullptr;
  // A closed figure of 3 vertices gives 4 records; a closed one of a single vertex gives 1.
  const int records = mnCountVertices + (closed && mnCountVertices > 1 ? 1 : 0);
  auto* out = static_cast<GDBVertex*>(std::calloc(records, sizeof(GDBVertex)));
  TYRNWUXView* view = TYRNGetActiveWUXView();
  for (int i = 0; i < mnCountVertices; ++i) out[i] = ToView(view, vertices[i]);
  if (records > mnCountVertices) out[records - 1] = out[0];
  *count = records;
  return out;
}

int DigitizePolyline::Translate(double dx, double dy) {
  double x = current.x + dx;
  double y = current.y + dy;
  // The moved point is only asked about; the digitizer moves by (dx, dy).
  if (!IsValidPoint(&x, &y)) return 0;
  // Draws nothing. The derived shapes call this first and shift their own points after it
  // succeeds.
  for (int i = 0; i < mnCountVertices; ++i) {
    vertices[i].x += dx;
    vertices[i].y += dy;
  }
  current.x += dx;
  current.y += dy;
  return mnCountVertices > 0 ? 1 : 0;
}

// Going from a width of 400 to 800 gives a factor of 2, so a vertex at x 100 moves to 200. The
// factors stay in scaleX and scaleY for derived classes, which apply them to their own points
// afterwards.
void DigitizePolyline::RescaleToRaster(double width, double height) {
  scaleX = rasterWidth > 0 ? width / rasterWidth : 1.0;
  // A height of 0 or less means it is not known: y then follows the x factor and the old height is
  // kept.
  scaleY = height > 0 && rasterHeight > 0 ? height / rasterHeight : scaleX;
  rasterWidth = width;
  if (height > 0) rasterHeight = height;
  current.x *= scaleX;
  current.y *= scaleY;
  for (int i = 0; i < mnCountVertices; ++i) {
    vertices[i].x *= scaleX;
    vertices[i].y *= scaleY;
  }
}

int DigitizePolyline::GetShapeKind() const {
  // The limit wins over closed. An ellipse without extent sets its limit to 1 and is reported as a
  // point through this test.
  if (mnMaxCount == 1) return 1;
  return closed ? 10 : 2;
}

GDBVertex DigitizePolyline::GetCurrentViewPoint() const { return ToView(TYRNGetActiveWUXView(), current); }

// ---- drawing ----

void DigitizePolyline::Segment(const GDBVertex& a, const GDBVertex& b) {
  TYRNWUXView* view = showFeedback == 1 ? TYRNGetActiveWUXView() : nullptr;
  VDS_t* device = view ? view->GetScreenDevice() : nullptr;
  if (!device) return;
  const GDBVertex va = ToView(view, a);
  const GDBVertex vb = ToView(view, b);
  if (std::fabs(va.x - vb.x) < kSame && std::fabs(va.y - vb.y) < kSame) return;
  // Mode 0 inverts, so the same segment drawn twice vanishes. Mode 1 is set again at the end for
  // whoever draws on the device next.
  OMXSetMixMode(device, 0);
  OMXSetRgbColor(device, 0, 0, 0);
  OMXSetWidth(device, 1);
  OMXLineWUX(device, Round(va.x), Round(va.y), Round(vb.x), Round(vb.y));
  OMXSetMixMode(device, 1);
}

// Draws the complete figure: the edges between vertices, the edge to the current point and, when
// closed, the one from there back to the first vertex.
void DigitizePolyline::DrawPolyline() {
  const int n = mnCountVertices;
  if (n < 1) return;
  for (int i = 1; i < n; ++i) Segment(vertices[i - 1], vertices[i]);
  Segment(vertices[n - 1], current);
  if (closed && n > 1) Segment(vertices[0], current);
}

void DigitizePolyline::DrawFigure() {
  const int n = mnCountVertices;
  if (n == 0) return;
  for (int i = 1; i < n; ++i) Segment(vertices[i - 1], vertices[i]);
  Segment(vertices[n - 1], current);
  // With two vertices and the current point on the second, the closing edge would retrace the
  // single real edge, and inverting ink would wipe it out.
  const bool differsFromSecond = n == 2 && (current.x != vertices[1].x || current.y != vertices[1].y);
  if (closed && (n > 2 || differsFromSecond)) Segment(vertices[0], current);
}

// Draws the last fixed edge and the edges at the current point; earlier edges are left alone.
void DigitizePolyline::DrawRubberBand() {
  const int n = mnCountVertices;
  if (n < 1) return;
  if (n > 1) Segment(vertices[n - 2], vertices[n - 1]);
  Segment(vertices[n - 1], current);
  if (closed && n > 2) Segment(vertices[0], current);
}

// Erases the edges to the old current point and draws those to the new one. The caller updates
// current afterwards. If the point has not moved, the two strokes from the last vertex cancel out
// and the screen stays as it was.
void DigitizePolyline::TrackRubberBand(double x, double y) {
  const int n = mnCountVertices;
  if (!vertices || n == 0) return;
  const GDBVertex to{x, y, 0};
  const bool moved = x != current.x || y != current.y;
  Segment(vertices[n - 1], current);
  // Right after the second click of a closed figure, with vertices (0,0) and (10,0) and current at
  // (10,0), no separate closing edge shows yet. Erasing one would remove the real edge.
  if (closed && n > 1 && moved && !(n == 2 && current.x == vertices[1].x && current.y == vertices[1].y))
    Segment(vertices[0], current);
  Segment(vertices[n - 1], to);
  if (closed && n > 1 && moved) Segment(vertices[0], to);
}

// Returns 1 when there is nothing to draw and 0 when feedback is off or no screen device is at
// hand. The rectangle is in layer coordinates.
int DigitizePolyline::DrawInRect(const XOMRect* rect) {
  const int n = mnCountVertices;
  if (!rect || n < 1) return 1;
  TYRNWUXView* view = showFeedback == 1 ? TYRNGetActiveWUXView() : nullptr;
  if (!view || !view->GetScreenDevice()) return 0;
  ::Debug("(%d XSize ,%d YSize )\n", rect->width, rect->height);
  // The first corner is repeated as the fifth, so corners i and i + 1 give the four sides.
  const GDBVertex corners[5] = {{double(rect->x), double(rect->y), 0},
                                {double(rect->x), double(rect->y + rect->height), 0},
                                {double(rect->x + rect->width), double(rect->y + rect->height), 0},
                                {double(rect->x + rect->width), double(rect->y), 0},
                                {double(rect->x), double(rect->y), 0}};
  GDBVertex edges[5];
  for (int i = 0; i < 5; ++i) edges[i] = ToView(view, corners[i]);
  // Opposite corners are sorted after conversion, so the bounds hold even if the view flips an
  // axis.
  const int x0 = static_cast<int>(std::fmin(edges[0].x, edges[2].x));
  const int x1 = static_cast<int>(std::fmax(edges[0].x, edges[2].x));
  const int y0 = static_cast<int>(std::fmin(edges[0].y, edges[2].y));
  const int y1 = static_cast<int>(std::fmax(edges[0].y, edges[2].y));
  auto inside = [&](const GDBVertex& p) {
    const int px = static_cast<int>(p.x);
    const int py = static_cast<int>(p.y);
    return px >= x0 && px <= x1 && py >= y0 && py <= y1;
  };
  // Crossing a side is not enough as a test: an edge lying wholly inside the rectangle crosses
  // none, so its ends are tested too.
  auto touching = [&](const GDBVertex& a, const GDBVertex& b) {
    const GDBVertex va = ToView(view, a);
    const GDBVertex vb = ToView(view, b);
    for (int i = 0; i < 4; ++i) {
      GDBVertex hit{};
      if (GetIntersectioOfLines(&hit, va, vb, edges[i], edges[i + 1])) return true;
    }
    return inside(va) || inside(vb);
  };
  auto tryDraw = [&](const GDBVertex& a, const GDBVertex& b) {
    if (touching(a, b)) Segment(a, b);
  };
  // The same edges as in DrawPolyline, so that the two can erase each other's strokes.
  for (int i = 1; i < n; ++i) tryDraw(vertices[i - 1], vertices[i]);
  tryDraw(vertices[n - 1], current);
  if (closed && n > 1) tryDraw(vertices[0], current);
  return 1;
}

// ---- around view refreshes ----

int DigitizePolyline::IsPlainPolyline() const { return strcasecmp(GetClassName(), "DigitizePolyline") == 0; }

// Draws the figure's half that is due before a refresh. A plain polyline is drawn whole on a
// scrolled call, and the flag makes the next unscrolled call draw it whole again; without a scroll
// the refreshed rectangle is enough.
int DigitizePolyline::ImpendingRefresh(const XOMRect* rect, double sx, double sy) {
  if (!Scrolled(sx, sy)) {
    if (gImpendingRefresh) {
      DrawPolyline();
      gImpendingRefresh = 0;
      return 1;
    }
    if (rect && IsPlainPolyline()) return DrawInRect(rect);
    DrawRubberBand();
    return 1;
  }
  if (IsPlainPolyline()) {
    DrawPolyline();
    gImpendingRefresh = 1;
  } else {
    DrawRubberBand();
  }
  return 1;
}

// The counterpart after the refresh, with its own flag. A resize also forces the whole polyline,
// since its vertices have been rescaled.
int DigitizePolyline::CompletedRefresh(const XOMRect* rect, double sx, double sy) {
  if (!Scrolled(sx, sy)) {
    if (gCompletedRefresh || (rasterResized && IsPlainPolyline())) {
      DrawPolyline();
      gCompletedRefresh = 0;
    } else if (rect && IsPlainPolyline()) {
      return DrawInRect(rect);
    } else {
      DrawRubberBand();
    }
    // The early return above skips this line only for a plain polyline that was not resized, so no
    // set flag is left behind.
    rasterResized = 0;
    return 0;
  }
  if (IsPlainPolyline()) {
    DrawPolyline();
    gCompletedRefresh = 1;
  } else {
    DrawRubberBand();
  }
  return 1;
}

// Tests the segments pairwise and stops at the first hit: 4 points against 3 take at most 3 * 2 =
// 6 tests. The closing edge of a ring counts only if its first point is repeated at the end, and a
// figure lying wholly inside another gives 0.
int PolylinesIntersect(const GDBVertex* first, int firstCount, const GDBVertex* second, int secondCount) {
  if (!first || firstCount < 2) return 0;
  if (!second || secondCount < 2) return 0;
  for (int i = 0; i + 1 < firstCount; ++i)
    for (int j = 0; j + 1 < secondCount; ++j) {
      GDBVertex hit{};
      if (GetIntersectioOfLines(&hit, first[i], first[i + 1], second[j], second[j + 1])) return 1;
    }
  return 0;
}
