// The overview mode's hit-testing of the box and its corners, the drags that track them, and the pan or zoom
// of the main view on release.
#include "cv/editing/pedoverview.h"

#include <algorithm>
#include <cmath>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/display/overview.h"
#include "cv/viewer/viewzoomer.h"
#include "cv/viewer/wuxview.h"

namespace {

// Lets the user steer a main view through the box drawn in an overview picture. A press decides
// between dragging a corner, moving the whole box and doing nothing, and records the fixed points
// for it. Each drag goes through Track, which keeps to the paper's bounds and redraws the box
// through the overview. The release tracks once more, then zooms the main view after a corner drag
// or pans it after a move, and clears the drag state.
constexpr double kEpsilon = 1e-9;
constexpr double kCornerReach = 5;

}  // namespace

PEDOverview::PEDOverview(TYRNObject* machine, const char* name, TYRNPixmapOverview* overview, TYRNWUXView* mainView)
    : PEDMode(machine, name), mainView(mainView), overview(overview) {
  mcRegisterTYRNClass("PEDOverview", "PEDMode", nullptr);
}

PEDOverview::~PEDOverview() {
  // The idle function holds a bare pointer to this mode, so one still waiting after a release has
  // to be withdrawn before the object goes.
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->DeregisterIdleFunction(UpdateCursorOnce, this);
  overview = nullptr;
  mainView = nullptr;
}

void PEDOverview::Reset() {
  SetCursor(0);
  lastCursor = 0;
}

void PEDOverview::EnteringMode() {
  PEDMode::EnteringMode();
  Reset();
}

int PEDOverview::GetBox(double* box) const {
  if (!overview) return 0;
  const double* b = overview->GetBox();
  // The four values are left, top, width and height, whereas SetBox takes two opposite corners;
  // the callers convert.
  for (int i = 0; i < 4; ++i) box[i] = b[i];
  return 1;
}

int PEDOverview::IsInside(double x, double y) const {
  double b[4];
  if (!GetBox(b)) return 0;
  return x >= b[0] && x <= b[0] + b[2] && y >= b[1] && y <= b[1] + b[3];
}

int PEDOverview::HitCorner(double x, double y) const {
  double b[4];
  if (!GetBox(b)) return 0;
  const double corners[4][2] = {{b[0], b[1]}, {b[0] + b[2], b[1]}, {b[0] + b[2], b[1] + b[3]}, {b[0], b[1] + b[3]}};
  // Tested in the order top-left, top-right, bottom-right, bottom-left.
  const int numbers[4] = {1, 2, 4, 3};
  for (int i = 0; i < 4; ++i)
    if (std::fabs(x - corners[i][0]) <= kCornerReach && std::fabs(y - corners[i][1]) <= kCornerReach) return numbers[i];
  return 0;
}

int PEDOverview::Motion(TKVMouseButtonEvent* event) {
  const double x = event->RasterX, y = event->RasterY;
  static const int kCorners[5] = {0, 12, 13, 14, 15};
  const int at = HitCorner(x, y);
  // A corner goes before the inside, as the two overlap near it. The corner's number is the index
  // into the table, whose first entry is never reached from here.
  lastCursor = at ? kCorners[at] : IsInside(x, y) ? 4 : 0;
  SetCursor(lastCursor);
  return 0;
}

int PEDOverview::LeftButtonPressed(TKVMouseButtonEvent* event) {
  double b[4];
  if (!GetBox(b)) return 0;
  const double x = event->RasterX, y = event->RasterY;
  const double left = b[0], top = b[1], right = b[0] + b[2], bottom = b[1] + b[3];
  // From here on at most one of corner and moving is set. The anchor is the corner opposite the
  // one grabbed, and dragged starts at the box's real corner, not at the pointer, which may be a
  // few pixels off.
  corner = HitCorner(x, y);
  moving = 0;
  switch (corner) {
    case 1:
      anchor[0] = right, anchor[1] = bottom, dragged[0] = left, dragged[1] = top;
      break;
    case 2:
      anchor[0] = left, anchor[1] = bottom, dragged[0] = right, dragged[1] = top;
      break;
    case 3:
      anchor[0] = right, anchor[1] = top, dragged[0] = left, dragged[1] = bottom;
      break;
    case 4:
      anchor[0] = left, anchor[1] = top, dragged[0] = right, dragged[1] = bottom;
      break;
    default:
      if (IsInside(x, y)) {
        moving = 1;
        anchor[0] = dragged[0] = x;
        anchor[1] = dragged[1] = y;
      }
  }
  pressed[0] = last[0] = x;
  pressed[1] = last[1] = y;
  offset[0] = offset[1] = 0;
  SetCursor(lastCursor);
  return 0;
}

int PEDOverview::LeftDrag(TKVMouseButtonEvent* event) {
  if (corner || moving) Track(event->RasterX, event->RasterY);
  return 0;
}

int PEDOverview::LeftDragReleased(TKVMouseButtonEvent* event) { return Release(event->RasterX, event->RasterY); }

int PEDOverview::LeftButtonReleased(TKVMouseButtonEvent* event) { return Release(event->RasterX, event->RasterY); }

int PEDOverview::Release(double x, double y) {
  if (!corner && !moving) return 0;
  // The button may come up at a place no drag event has reported, so the box follows once more.
  // The main view is changed before the offset is cleared, because PanMainView reads it.
  Track(x, y);
  if (corner)
    ZoomMainView();
  else
    PanMainView();
  corner = 0;
  moving = 0;
  offset[0] = offset[1] = 0;
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->RegisterIdleFunction(UpdateCursorOnce, 50, this);
  return 0;
}

void PEDOverview::UpdateCursorOnce(void* data) {
  auto* self = static_cast<PEDOverview*>(data);
  if (self->mainView) self->mainView->UpdateCursor();
  // Withdraws itself after the first call, with the same data pointer it was registered with, so
  // that it runs once per release.
  XOMGetDispatcher()->DeregisterIdleFunction(UpdateCursorOnce, data);
}

void PEDOverview::Track(double x, double y) {
  if (!overview) return;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  overview->PaperBounds(&x0, &y0, &x1, &y1);
  if (corner) {
    double mx = 0, my = 0;
    overview->RasterToMap(x, y, &mx, &my);
    // Limited in map units, where the paper's bounds are given, and then taken back to pixels.
    mx = std::min(std::max(mx, x0), x1);
    my = std::min(std::max(my, y0), y1);
    double px = x, py = y;
    overview->MapToRaster(mx, my, &px, &py);
    if (std::fabs(px - dragged[0]) < kEpsilon && std::fabs(py - dragged[1]) < kEpsilon) return;
    // On the line from the anchor through the dragged corner, so that the
    // box keeps its proportions.
    const double dx = dragged[0] - anchor[0], dy = dragged[1] - anchor[1];
    // The pointer's x leads and y follows: with the anchor at (0, 0) and the corner at (100, 50),
    // an x of 60 gives 60 * 50 / 100 = 30. A box without width lets y lead instead.
    if (std::fabs(dx) >= kEpsilon)
      py = anchor[1] + (px - anchor[0]) * dy / dx;
    else if (std::fabs(dy) >= kEpsilon)
      px = anchor[0] + (py - anchor[1]) * dx / dy;
    dragged[0] = px;
    dragged[1] = py;
    overview->SetBox(std::min(anchor[0], px), std::min(anchor[1], py), std::max(anchor[0], px),
                     std::max(anchor[1], py));
    return;
  }
  if (!moving) return;
  double b[4];
  GetBox(b);
  // The box as it was at the press, moved by the pointer's way since then.
  const double startX = b[0] - offset[0], startY = b[1] - offset[1];
  double want[2] = {x - pressed[0], y - pressed[1]};
  // Limited in map units so that the whole box stays on the paper.
  double c0[2], c1[2];
  overview->RasterToMap(startX + want[0], startY + want[1], &c0[0], &c0[1]);
  overview->RasterToMap(startX + want[0] + b[2], startY + want[1] + b[3], &c1[0], &c1[1]);
  double shift[2] = {0, 0};
  // Sorted because the map's axes may run against the raster's.
  const double lowX = std::min(c0[0], c1[0]), highX = std::max(c0[0], c1[0]);
  const double lowY = std::min(c0[1], c1[1]), highY = std::max(c0[1], c1[1]);
  if (lowX < x0) shift[0] = x0 - lowX;
  if (highX > x1) shift[0] = x1 - highX;
  if (lowY < y0) shift[1] = y0 - lowY;
  if (highY > y1) shift[1] = y1 - highY;
  if (shift[0] != 0 || shift[1] != 0) {
    double r0[2], r1[2];
    overview->MapToRaster(c0[0] + shift[0], c0[1] + shift[1], &r0[0], &r0[1]);
    overview->MapToRaster(c0[0], c0[1], &r1[0], &r1[1]);
    // The shift is in map units; the difference of two converted points turns it into pixels.
    want[0] += r0[0] - r1[0];
    want[1] += r0[1] - r1[1];
  }
  last[0] = x;
  last[1] = y;
  if (std::fabs(want[0] - offset[0]) < kEpsilon && std::fabs(want[1] - offset[1]) < kEpsilon) return;
  offset[0] = want[0];
  offset[1] = want[1];
  overview->SetBox(startX + want[0], startY + want[1], startX + want[0] + b[2], startY + want[1] + b[3]);
}

void PEDOverview::ZoomMainView() {
  double b[4];
  if (!GetBox(b) || !mainView || !mainView->GetZoomer()) return;
  // The box goes from overview pixels to the map and on to the main view's pixels, and is sorted
  // there for the zoomer.
  double m0[2], m1[2], r0[2], r1[2];
  overview->RasterToMap(b[0], b[1], &m0[0], &m0[1]);
  overview->RasterToMap(b[0] + b[2], b[1] + b[3], &m1[0], &m1[1]);
  mainView->MapToRaster(m0[0], m0[1], &r0[0], &r0[1]);
  mainView->MapToRaster(m1[0], m1[1], &r1[0], &r1[1]);
  mainView->GetZoomer()->ZoomToRegion(
      static_cast<int>(std::min(r0[0], r1[0])), static_cast<int>(std::min(r0[1], r1[1])),
      static_cast<int>(std::max(r0[0], r1[0])), static_cast<int>(std::max(r0[1], r1[1])));
}

void PEDOverview::PanMainView() {
  if (!overview || !mainView || !mainView->GetZoomer()) return;
  // From the press to where the box went, which is the release unless the
  // paper's edge held the box back.
  double m0[2], m1[2], r0[2], r1[2];
  overview->RasterToMap(pressed[0], pressed[1], &m0[0], &m0[1]);
  overview->RasterToMap(pressed[0] + offset[0], pressed[1] + offset[1], &m1[0], &m1[1]);
  mainView->MapToRaster(m0[0], m0[1], &r0[0], &r0[1]);
  mainView->MapToRaster(m1[0], m1[1], &r1[0], &r1[1]);
  // Only the difference counts: if an overview pixel covers 20 in the main view, an offset of 10
  // pans by 200. A click without movement pans by nothing.
  mainView->GetZoomer()->Pan(static_cast<int>(r1[0] - r0[0]), static_cast<int>(r1[1] - r0[1]));
}
