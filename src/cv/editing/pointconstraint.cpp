// The point constraints: the chain's base, a minimum distance from the last point, a rectangle, the bounds
// of the active map area and the inside of a shape, with the factories that make them.
#include "cv/editing/pointconstraint.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/pointinpoly.h"
#include "base/render/renderers/viewlayer.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maprasterlayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/viewer/wuxview.h"

// Decides whether a digitized point may be used by passing it down a chain of constraints. Each
// override calls this base method first, so the innermost constraint tests first and a refusal
// ends the questioning before the outer ones run. The end of the chain accepts. Deleting the
// outermost constraint deletes the rest, so a chain has one owner. The area constraint also
// listens to the viewer window, and so has to let go of it when either of them dies.
int PointConstraint::Accept(double x, double y, double* outX, double* outY, const GDBVertex* vertices, int index) {
  return next ? next->Accept(x, y, outX, outY, vertices, index) : 1;
}

// ---- minimum distance ----

MinDistanceConstraint::MinDistanceConstraint(PointConstraint* nextOne, double given)
    : PointConstraint(nextOne), distance(given) {
  if (distance < 0) {
    TKVApp* app = GetTKVApp();
    // Without an application the distance becomes 0, which switches the test off in Accept.
    distance = app ? app->GetWeedTolerance() : 0.0;
  }
}

int MinDistanceConstraint::Accept(double x, double y, double* outX, double* outY, const GDBVertex* vertices,
                                  int index) {
  if (!PointConstraint::Accept(x, y, outX, outY, vertices, index)) return 0;
  // The first vertex has no vertex before it to be measured from.
  if (!vertices || index == 0 || distance <= 0) return 1;
  const GDBVertex& before = vertices[index - 1];
  // A point exactly at the distance passes. With distance 5 and the last vertex at (10, 10), the
  // point (13, 14) lies 5 away and is accepted, while (12, 13) lies about 3.6 away and is refused.
  return distance > std::hypot(x - before.x, y - before.y) ? 0 : 1;
}

// ---- rectangle ----

RectConstraint::RectConstraint(PointConstraint* nextOne, const double* given) : PointConstraint(nextOne) {
  SetRect(given);
}

RectConstraint::~RectConstraint() { delete[] rect; }

void RectConstraint::SetRect(const double* given) {
  // The old rectangle is freed before the new one is read, so the argument must not be the pointer
  // that GetRect returned.
  delete[] rect;
  rect = nullptr;
  if (!given) return;
  rect = new double[4];
  for (int i = 0; i < 4; ++i) rect[i] = given[i];
}

int RectConstraint::Accept(double x, double y, double* outX, double* outY, const GDBVertex* vertices, int index) {
  if (!PointConstraint::Accept(x, y, outX, outY, vertices, index)) return 0;
  // The digitizers' points are raster positions of the view's view layer,
  // not view positions: the rectangle is taken there too.
  TYRNWUXView* view = TYRNGetActiveWUXView();
  TYRNViewLayer* layer = view ? view->GetViewLayerRef() : nullptr;
  // Without a rectangle or a view layer there is nothing to compare with, and the point passes
  // unchanged.
  if (!rect || !layer) return 1;
  double left = 0, bottom = 0, right = 0, top = 0;
  // The first corner is the lower left in map coordinates. Raster rows grow downwards, so its row
  // is the larger one and the tests below expect top <= bottom.
  layer->MapToRaster(rect[0], rect[1], &left, &bottom);
  layer->MapToRaster(rect[2], rect[3], &right, &top);
  int inside = 1;
  // Only the out positions given are written.
  if (x < left) {
    if (outX) *outX = left;
    inside = 0;
  } else if (x > right) {
    if (outX) *outX = right;
    inside = 0;
  }
  if (y < top) {
    if (outY) *outY = top;
    inside = 0;
  } else if (y > bottom) {
    if (outY) *outY = bottom;
    inside = 0;
  }
  return inside;
}

// ---- the active layer's area ----

AreaBoundsConstraint::AreaBoundsConstraint(PointConstraint* nextOne, XOMEvObject* given)
    : RectConstraint(nextOne, nullptr), window(given) {
  // The callbacks find their constraint through this pointer, so it is set before they are added.
  receiver.owner = this;
  if (!window) {
    TYRNProject* project = TYRNGetCurrentProject();
    window = project ? project->GetViewWindow() : nullptr;
  }
  ReadRect();
  if (window) {
    window->AddCallback(WObjectDestroyEvent::Code, WindowDestroyedCB, EvImmediate, &receiver, nullptr);
    window->AddCallback(JActiveObjectChangedEvent::Code, ActiveObjectChangedCB, EvImmediate, &receiver, nullptr);
  }
}

AreaBoundsConstraint::~AreaBoundsConstraint() {
  // The receiver is a member and dies with this object, so the window must forget it first. If the
  // window died earlier, WindowDestroyedCB has already cleared the pointer.
  if (window) window->RemoveCallback(-1, nullptr, EvAny, &receiver, nullptr);
}

void AreaBoundsConstraint::ReadRect() {
  // Clearing first means that each early return below leaves no limit at all, not the rectangle of
  // the layer that was active before.
  SetRect(nullptr);
  TYRNProject* project = TYRNGetCurrentProject();
  TYRNObject* active = project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  auto* layer = dynamic_cast<TYRNMapLayer*>(active);
  if (!layer || !(dynamic_cast<TYRNMapRasterLayer*>(layer) || dynamic_cast<TYRNMapVectorLayer*>(layer))) return;
  TYRNMapArea* area = layer->GetArea();
  if (!area) return;
  double x = 0, y = 0, width = 0, height = 0;
  area->GetPaperPosition(&x, &y);
  area->GetPaperSize(&width, &height);
  // Position and size become two opposite corners: an area at (2, 3) sized 10 by 5 gives 2, 3, 12,
  // 8.
  const double corners[4] = {x, y, x + width, y + height};
  SetRect(corners);
}

void AreaBoundsConstraint::WindowDestroyedCB(XOMEvent* event) {
  // The last rectangle stays.
  static_cast<Receiver*>(event->GetTarget())->owner->window = nullptr;
}

void AreaBoundsConstraint::ActiveObjectChangedCB(XOMEvent* event) {
  static_cast<Receiver*>(event->GetTarget())->owner->ReadRect();
}

// ---- inside one shape ----

int InsideShapeConstraint::Accept(double x, double y, double* outX, double* outY, const GDBVertex* vertices,
                                  int index) {
  if (!PointConstraint::Accept(x, y, outX, outY, vertices, index)) return 0;
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  TYRNWUXView* view = TYRNGetActiveWUXView();
  // Unlike the rectangle, this test refuses the point when anything it needs is absent.
  if (!gdb || !area || !view) return 0;
  int32_t* starts = nullptr;
  int error = 0;
  GDBShape* raw = GDBGetWholePolygon(gdb, shapeId, &starts, 0, &error);
  // Both results are put under owners before the error check, so the early return frees them too.
  // The ring starts go back through free, the shape through its layer.
  std::unique_ptr<int32_t, decltype(&std::free)> rings(starts, &std::free);
  auto shapeFree = [gdb](GDBShape* s) { GDBShapeFree(gdb, s); };
  std::unique_ptr<GDBShape, decltype(shapeFree)> shape(raw, shapeFree);
  if (!shape || error || shape->nVertices < 1) return 0;
  double mapX = 0, mapY = 0;
  // The shape's vertices are in the layer's own coordinates, so the point goes from raster to map
  // and then to the layer's georeference.
  view->RasterToMap(x, y, &mapX, &mapY);
  GDBVertex point{0, 0, 0};
  area->PaperToLayerGeoref(mapX, mapY, layer, &point.x, &point.y);
  const double p[2] = {point.x, point.y};
  if (GDBIsPointInsideOrOnVertices(p, shape->nVertices, shape->pasVertices, rings.get(), 1)) return 1;
  // A point on an edge counts as inside, within a tolerance of 1e-9 in layer coordinates.
  return IsPointOnEntity(shape->pasVertices, shape->nVertices, &point, 1e-9) ? 1 : 0;
}

// ---- the chains the viewer builds ----

PointConstraint* MakeDigitizeConstraint(XOMEvObject* window) {
  // The area is asked first and the distance second. The -1 selects the application's tolerance.
  // The caller owns the returned constraint and, through it, the inner one.
  return new MinDistanceConstraint(new AreaBoundsConstraint(nullptr, window), -1);
}

PointConstraint* MakeAreaConstraint(XOMEvObject* window) { return new AreaBoundsConstraint(nullptr, window); }

PointConstraint* MakeInsideShapeConstraint(TYRNMapVectorLayer* layer, int shapeId) {
  return new InsideShapeConstraint(nullptr, layer, shapeId);
}
