// The extend editor: dragging a line's end along its last segment, kept inside the map area and snapped to
// the nearest crossing line, and writing the new end to the layer.
#include <cmath>
#include <memory>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/lscgeometry.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "cv/app/tkvapp.h"
#include "cv/editing/clickfinder.h"
#include "cv/editing/entityeditor.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Lengths in layer units and slopes smaller than this count as zero.
constexpr double kFlat = 1e-9;
constexpr double kCrossingTolerance = 1e-10;

}  // namespace

// The pick is copied into this class's own fields because later picks overwrite those of the base.
// anchor and next stay put for the whole drag and fix the line; only end moves along it.
int ExtentSnapEditor::StartExtend(TYRNMap* map, double x, double y) {
  extendLayer = GetLayerId();
  extendShape = GetShapeId();
  if (!PickEndVertex(map, x, y, extendLayer, extendShape)) return 0;
  TYRNMapVectorLayer* layer = GetLayer();
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  GDBShape* shape = data ? GDBGetShapeRef(data, extendShape) : nullptr;
  // The ring is looked up again: the selection may have read the shape.
  const GDBShape* view = shape ? GDBGetRingRef(data, shape, ringIndex, nullptr) : nullptr;
  // PickEndVertex has already selected the vertex by now, so refusing a closed or too short ring
  // also has to take that selection back.
  if (!view || view->nVertices < 2 || LSCVertexEqual(&view->pasVertices[0], &view->pasVertices[view->nVertices - 1])) {
    // A closed ring has no end to pull.
    if (selectionNode) selectionNode->RemoveNode(vertexIndex, ringIndex);
    return 0;
  }
  extendVertex = vertexIndex;
  extendRing = ringIndex;
  anchor = picked;
  next = neighbour;
  end = picked;
  return 1;
}

// The direction runs from next to anchor: next (2,1) and anchor (6,3) give dx 4, dy 2 and slope
// 0.5. A vertical segment gets slope 0 to avoid dividing by zero, so slope alone can't tell it
// from a horizontal one and MoveEnd looks at dx too.
void ExtentSnapEditor::StartDrag(double* x, double* y) {
  dx = anchor.x - next.x;
  dy = anchor.y - next.y;
  slope = dx <= -kFlat || dx >= kFlat ? dy / dx : 0.0;
  MoveEnd(x, y);
}

void ExtentSnapEditor::MoveEnd(double* x, double* y) {
  TYRNMapVectorLayer* layer = GetLayer();
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  GDBVertex q{};
  if (!area || !ViewToLayer(layer, *x, *y, &q)) return;
  const double z = end.z;
  // The pointer leads on the axis along which the segment runs further, so a small pointer step
  // can't throw the end far off. With anchor (6,3) and slope 0.5, pointer x 10 gives y 3 + 0.5 * 4
  // = 5. With slope 2, pointer y 7 gives x 6 + 4 / 2 = 8.
  if (slope > -1 && slope < 1 && std::fabs(dx) >= kFlat) {
    // A flat end segment: x follows the pointer.
    end.x = q.x;
    end.y = anchor.y + slope * (q.x - anchor.x);
  } else {
    end.y = q.y;
    end.x = slope > -kFlat && slope < kFlat ? anchor.x : anchor.x + (q.y - anchor.y) / slope;
  }
  end.z = z;
  const ANCRect paper = area->GetPaperRect();
  GDBVertex a{}, b{};
  area->PaperToLayerGeoref(paper.x0, paper.y0, layer, &a.x, &a.y);
  area->PaperToLayerGeoref(paper.x1, paper.y1, layer, &b.x, &b.y);
  // The two paper corners may swap order in the layer's georeferencing, and ClipToArea needs the
  // minimum first.
  const double rect[4] = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
  ClipToArea(rect);
  LayerToView(layer, end, x, y);
}

// Pulls the end back along the line from anchor, first to the x bounds and then to the y bounds.
// With bounds 0 to 10, anchor (6,3) and end (14,7), the first step gives (10,5), which the second
// leaves alone. Without a reported crossing the end stays where it was.
void ExtentSnapEditor::ClipToArea(const double* rect) {
  GDBVertex crossing{};
  if (end.x < rect[0] || end.x > rect[2]) {
    const double bound = end.x < rect[0] ? rect[0] : rect[2];
    if (GetPreciseLineIntersection(kCrossingTolerance, &crossing, anchor, end, GDBVertex{bound, rect[1], 0},
                                   GDBVertex{bound, rect[3], 0}))
      end = crossing;
  }
  if (end.y < rect[1] || end.y > rect[3]) {
    const double bound = end.y < rect[1] ? rect[1] : rect[3];
    if (GetPreciseLineIntersection(kCrossingTolerance, &crossing, anchor, end, GDBVertex{rect[0], bound, 0},
                                   GDBVertex{rect[2], bound, 0}))
      end = crossing;
  }
}

int ExtentSnapEditor::SnapToCrossingLine(double* x, double* y) {
  TYRNMapVectorLayer* layer = GetLayer();
  TYRNMap* map = GetLayerMap(layer);
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  TKVApp* app = GetTKVApp();
  if (!data || !map || !ActiveView()) return 0;
  double pixels = app ? app->GetPickTolerance() : 0.0;
  if (pixels < 1) pixels = 30;
  GDBVertex a{}, b{};
  // The pixel tolerance becomes a layer distance, measured between two view points that many
  // pixels apart. As the starting value of best, it lets only crossings closer to the end than
  // that count.
  ViewToLayer(layer, pixels, 0, &a);
  ViewToLayer(layer, 0, 0, &b);
  double best = std::fabs(a.x - b.x);
  double ax = 0, ay = 0, bx = 0, by = 0, px = 0, py = 0;
  // The finder searches in paper units, so the same tolerance is converted a second time.
  ViewToPaper(0, 0, &ax, &ay);
  ViewToPaper(pixels, 0, &bx, &by);
  ViewToPaper(*x, *y, &px, &py);
  int snapped = 0;
  GDBVertex nearest{};
  {
    std::unique_ptr<TYRNClickFinder> finder(TYRNClickFinder::Create(map, std::hypot(bx - ax, by - ay)));
    int layerId = -1;
    for (int hit = finder->FindFirst(px, py, &layerId); hit != -1; hit = finder->FindNext(&layerId)) {
      if (layerId != extendLayer || hit == extendShape) continue;
      int count = 0;
      const GDBVertex* v = GDBGetVerticesRef(data, hit, &count);
      for (int i = 1; v && i < count; ++i) {
        GDBVertex crossing{};
        if (!GetPreciseLineIntersection(kCrossingTolerance, &crossing, anchor, end, v[i - 1], v[i])) continue;
        // The crossing must lie on the other shape's segment, not just on its continuation.
        if (!IsOnTheLine(&v[i - 1], &v[i], &crossing)) continue;
        const double distance = std::hypot(crossing.x - end.x, crossing.y - end.y);
        // With a tolerance of 5, crossings at distances 4, 2 and 3 take best from 5 to 4 to 2, and
        // the last is passed over.
        if (distance < best) {
          best = distance;
          nearest = crossing;
          snapped = 1;
        }
      }
    }
  }
  if (!snapped) return 0;
  // The zero height doesn't reach the layer, since ApplyExtent writes x and y only.
  end = GDBVertex{nearest.x, nearest.y, 0.0};
  LayerToView(layer, end, x, y);
  return 1;
}

void ExtentSnapEditor::ApplyExtent() {
  TYRNMapVectorLayer* layer = GetLayer();
  GDBLayer_t* data = layer ? layer->GetGDBLayer() : nullptr;
  if (!data || !ActiveView()) return;
  StartUndoStep("@ApplyExtent:Apply Extent", layer);
  GDBShape* shape = GDBGetShape(data, extendShape);
  const GDBShape* view = shape ? GDBGetRingRef(data, shape, extendRing, nullptr) : nullptr;
  // The index dates from the pick, so it is checked against the ring as it is now.
  if (view && extendVertex >= 0 && extendVertex < view->nVertices) {
    // The vertices seen through view belong to the shape about to be changed, so the edit is made
    // on a copy.
    std::vector<GDBVertex> ring(view->pasVertices, view->pasVertices + view->nVertices);
    // Only the place changes; the vertex keeps its height.
    ring[static_cast<size_t>(extendVertex)].x = end.x;
    ring[static_cast<size_t>(extendVertex)].y = end.y;
    if (selectionNode) selectionNode->RemoveSelectedNodes();
    GDBSetRingVertices(data, shape, extendRing, ring.data(), static_cast<int>(ring.size()), nullptr);
    layer->UpdateShape(extendShape, shape);
  }
  GDBShapeFree(data, shape);
}
