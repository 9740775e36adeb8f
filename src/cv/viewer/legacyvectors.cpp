// Reading vector segments into a context's pixel coordinates, the spatial
// tree over their shapes, drawing them over image windows, and the
// windows' cursor crosses and the panning that follows the cursor.
#include "cv/viewer/legacyvectors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/debugheap.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycompose.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacycoords.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"
#include "wux/drawcontext.h"
#include "wux/pixmap.h"

namespace {

const XOMColor kPresets[16] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},
                               {255, 0, 255}, {0, 255, 255}, {255, 255, 255}, {128, 128, 128},
                               {0, 77, 255},  {200, 255, 0}, {153, 0, 125},   {139, 10, 50},
                               {39, 99, 139}, {255, 50, 50}, {0, 178, 139},   {255, 255, 100}};
int gNextPreset = 0;
// ReadVectorSegment asks for at most this many shapes per call, so 12000 shapes take one call for
// 10000 and one for 2000.
constexpr int kChunk = 10000;

// The vertices of the shapes lie together in buffer, so the pointer array and the buffer are freed
// and no shape by itself. Parts not yet allocated are null, which lets CreateVectorData use this
// for a half-made object.
void FreeParts(VectorData_t* data) {
  std::free(data->description);
  std::free(data->name);
  std::free(data->source.fileName);
  std::free(data->vertexCounts);
  std::free(data->types);
  std::free(data->groups);
  std::free(data->attributes);
  std::free(data->vertices);
  std::free(data->buffer);
  DestroyVectorTree(static_cast<VectorTreeNode_t*>(data->tree));
  data->tree = nullptr;
}

void VectorDataDestroyHandler(XOMEvent* event) {
  auto* data = static_cast<VectorData_t*>(event->GetTarget());
  FreeParts(data);
  delete data;
}

// The box of a shape's vertices.
void ShapeBox(const VectorData_t* data, int shape, double* xmin, double* xmax, double* ymin, double* ymax) {
  // Vertices are stored as x, y pairs. The first one starts the box, so the shape must have at
  // least one; the callers check that.
  const double* v = data->vertices[shape];
  *xmin = *xmax = v[0];
  *ymin = *ymax = v[1];
  for (int i = 1; i < data->vertexCounts[shape]; i++) {
    *xmin = std::fmin(*xmin, v[2 * i]);
    *xmax = std::fmax(*xmax, v[2 * i]);
    *ymin = std::fmin(*ymin, v[2 * i + 1]);
    *ymax = std::fmax(*ymax, v[2 * i + 1]);
  }
}

struct DataRect {
  int left, right, top, bottom;
};

bool ShapeMeets(const VectorData_t* data, int shape, const DataRect& r) {
  // A shape without vertices has no box and meets nothing.
  if (data->vertexCounts[shape] < 1 || !data->vertices[shape]) return false;
  double xmin, xmax, ymin, ymax;
  ShapeBox(data, shape, &xmin, &xmax, &ymin, &ymax);
  // Edges are compared as whole pixels with one pixel to spare on the right and at the bottom: a
  // shape starting at x 10.9 still meets a rectangle whose right edge is 9.
  return static_cast<int>(xmax) >= r.left && static_cast<int>(xmin) <= r.right + 1 && static_cast<int>(ymax) >= r.top &&
         static_cast<int>(ymin) <= r.bottom + 1;
}

// Window pixels per data pixel, then the data position shown at the window's upper left corner.
struct Scale {
  double sx, sy, vx, vy;
};

void RepaintNode(ImageWindow_t* window, const VectorData_t* data, const VectorTreeNode_t* node, const DataRect& r,
                 const Scale& s) {
  if (!node) return;
  // A child's box lies inside its parent's, so a node clear of the rectangle is skipped with
  // everything below it.
  if (node->xmin > r.right || node->xmax < r.left || node->ymin > r.bottom || node->ymax < r.top) return;
  // The node's box is usually wider than its shapes, so each shape is still tested by its own box.
  for (int shape : node->shapes)
    if (ShapeMeets(data, shape, r)) DrawVectorShape(window, data, shape, s.sx, s.sy, s.vx, s.vy);
  for (const VectorTreeNode_t* child : node->children) RepaintNode(window, data, child, r, s);
}

void RequestRepaint(ImageWindow_t* window, const XOMRect& box) {
  auto* repaint = new WRepaintEvent(window);
  repaint->rect = box;
  window->SendEvent(repaint);
}

// The cursor's box when it is to be drawn now; while channels load the box
// is only queued for repainting.
bool CursorBoxToDraw(ImageWindow_t* window, int which, XOMRect* box) {
  // An empty box means that the cursor lies outside the window, so there is nothing to draw or to
  // queue.
  ImageWindowCursorBox(window, which, box);
  if (box->width <= 0 || box->height <= 0) return false;
  if (!window->loading) return true;
  RequestRepaint(window, *box);
  return false;
}

double* CursorPosition(ImageWindow_t* window, int which) {
  return which == 0 ? window->cursor : window->secondaryCursor;
}

}  // namespace

VectorData_t* CreateVectorData(int shapeCapacity, int vertexCapacity) {
  if (shapeCapacity < 0 || vertexCapacity < 0) return nullptr;
  auto* data = new VectorData_t;
  // The extra place keeps the arrays non-empty for a capacity of 0, so a null pointer below can
  // only mean that memory ran out.
  const size_t n = static_cast<size_t>(shapeCapacity) + 1;
  data->vertexCounts = static_cast<int*>(std::calloc(n, sizeof(int)));
  data->types = static_cast<int*>(std::calloc(n, sizeof(int)));
  data->groups = static_cast<int*>(std::calloc(n, sizeof(int)));
  data->attributes = static_cast<int*>(std::calloc(n, sizeof(int)));
  data->vertices = static_cast<double**>(std::calloc(n, sizeof(double*)));
  // Counted in bytes and in 64 bits: 1000 vertices give 16000. The buffer itself is one vertex
  // longer than this says.
  data->bufferCapacity = int64_t{vertexCapacity} * 2 * static_cast<int64_t>(sizeof(double));
  data->buffer = static_cast<double*>(std::calloc(static_cast<size_t>(vertexCapacity) * 2 + 2, sizeof(double)));
  if (!data->vertexCounts || !data->types || !data->groups || !data->attributes || !data->vertices || !data->buffer) {
    FreeParts(data);
    delete data;
    return nullptr;
  }
  data->capacity = shapeCapacity;
  data->source.kind = 2;
  SetGeorefUnits(&data->georef, "PIXEL", nullptr);
  data->name = strdup("");
  data->description = strdup("");
  data->AddCallback(WObjectDestroyEvent::Code, VectorDataDestroyHandler, EvLow, data, nullptr);
  return data;
}

void AssignVectorDataColour(VectorData_t* data) {
  data->colour = kPresets[gNextPreset];
  gNextPreset = (gNextPreset + 1) % 16;
  data->SendEvent(new WColorChangeEvent(data));
}

int VectorTreeDepth(int shapes) {
  // Each level splits a node in four, so the depth grows with the base-4 logarithm of the hundreds
  // of shapes. 1000 shapes give 2.7 and so 2 levels, 10000 give 4.3 and so 4; the result stays
  // between 2 and 6.
  const double levels = std::log((shapes + 99) / 100.0) / std::log(4.0) + 1;
  const int depth = static_cast<int>(levels);
  return depth < 2 ? 2 : depth > 6 ? 6 : depth;
}

// Puts the shape into the deepest node that holds its whole box, going at most depth levels down.
// Returns 0, without storing the shape, when the box reaches outside this node.
int VectorTreeInsert(VectorTreeNode_t* node, int shape, double xmin, double xmax, double ymin, double ymax, int depth) {
  if (xmin < node->xmin || xmax > node->xmax || ymin < node->ymin || ymax > node->ymax) return 0;
  if (depth > 1) {
    const double x0 = node->xmin, x1 = node->xmax, y0 = node->ymin, y1 = node->ymax;
    // The children overlap, each covering two thirds of a side: from 0 to 9 they span 0 to 6 and 3
    // to 9. A small shape across the middle, say 4 to 5, therefore still goes down and does not
    // pile up here.
    const double lowX[2] = {x0, (2 * x0 + x1) / 3}, highX[2] = {(x0 + 2 * x1) / 3, x1};
    const double lowY[2] = {y0, (2 * y0 + y1) / 3}, highY[2] = {(y0 + 2 * y1) / 3, y1};
    for (int c = 0; c < 4; c++) {
      VectorTreeNode_t*& child = node->children[c];
      if (!child) {
        child = new VectorTreeNode_t;
        // The low bit of c chooses the half in x and the high bit the half in y.
        child->xmin = lowX[c & 1];
        child->xmax = highX[c & 1];
        child->ymin = lowY[c >> 1];
        child->ymax = highY[c >> 1];
      }
      // The first child that takes the shape ends the search, so a shape in the overlap is stored,
      // and later drawn, just once.
      if (VectorTreeInsert(child, shape, xmin, xmax, ymin, ymax, depth - 1)) return 1;
    }
  }
  // Reached on the last level or when no child holds the whole box.
  node->shapes.push_back(shape);
  return 1;
}

void DestroyVectorTree(VectorTreeNode_t* node) {
  if (!node) return;
  for (VectorTreeNode_t* child : node->children) DestroyVectorTree(child);
  delete node;
}

void BuildVectorTree(VectorData_t* data) {
  double* b = data->bounds;
  // Four zeros mean that the bounds are not known yet, so they are gathered from the shapes that
  // have vertices.
  if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0 && data->count > 0) {
    bool first = true;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (int s = 0; s < data->count; s++) {
      if (data->vertexCounts[s] < 1 || !data->vertices[s]) continue;
      double a, bb, c, d;
      ShapeBox(data, s, &a, &bb, &c, &d);
      xmin = first ? a : std::fmin(xmin, a);
      xmax = first ? bb : std::fmax(xmax, bb);
      ymin = first ? c : std::fmin(ymin, c);
      ymax = first ? d : std::fmax(ymax, d);
      first = false;
    }
    b[0] = xmin;
    b[1] = ymin;
    // The last two bounds are a width and a height, not the far corner.
    b[2] = xmax - xmin;
    b[3] = ymax - ymin;
  }
  // Bounds without width or height get no tree, and RepaintVectorData then goes through the shapes
  // one by one.
  if (std::fabs(b[2]) < 1e-7 || std::fabs(b[3]) < 1e-7) return;
  auto* root = new VectorTreeNode_t;
  // The root reaches a little past the bounds so that shapes at the edge fit: bounds from 0 to 100
  // give -3 to 106.
  root->xmin = b[0] - 3;
  root->xmax = b[0] + b[2] + 6;
  root->ymin = b[1] - 3;
  root->ymax = b[1] + b[3] + 6;
  Debug(" <Vector Layer Bounds: (%lg,%lg) - (%lg,%lg)> ", root->xmin, root->ymin, root->xmax, root->ymax);
  data->treeDepth = VectorTreeDepth(data->count);
  for (int s = 0; s < data->count; s++) {
    if (data->vertexCounts[s] < 1 || !data->vertices[s]) continue;
    double xmin, xmax, ymin, ymax;
    ShapeBox(data, s, &xmin, &xmax, &ymin, &ymax);
    if (!VectorTreeInsert(root, s, xmin, xmax, ymin, ymax, data->treeDepth)) {
      // A shape outside the given bounds is kept in the root's own list, so that it is not left
      // out of the tree.
      root->shapes.push_back(s);
      Debug(" VectorTreeInsert -- Forced Insertion ");
      Debug(" <%lg,%lg - %lg,%lg>\n", xmin, xmax, ymin, ymax);
    }
  }
  data->tree = root;
}

// Closes the gaps left by empty shapes, in place and in the same order: vertex counts 4, 0, 3
// become 4, 3 and the count 2. Returns 1 if a shape was dropped. Just the entries move; no
// vertices are copied or freed.
int CompactVectorShapes(int* count, double** vertices, int* vertexCounts, int* types, int* groups, int* attributes) {
  int kept = 0;
  for (int k = 0; k < *count; k++) {
    if (!vertices[k] || vertexCounts[k] == 0) continue;
    // kept never runs ahead of k, so an entry is read before its place is written over.
    vertices[kept] = vertices[k];
    vertexCounts[kept] = vertexCounts[k];
    types[kept] = types[k];
    groups[kept] = groups[k];
    attributes[kept] = attributes[k];
    kept++;
  }
  const int moved = kept != *count;
  *count = kept;
  return moved;
}

// Reads a segment and turns its vertices into pixel coordinates of the context. Returns null for a
// bad handle, failing segment information or missing memory; a read that stops short still returns
// the shapes it got.
VectorData_t* ReadVectorSegment(FILE* file, int segment, Context_t* context, LoadPanel_t*) {
  if (!IMPHandleValid(file)) return nullptr;
  GDBVecInfo info{};
  if (!GDBVectorInfo(file, 0, segment, &info)) return nullptr;
  if (info.yMin > info.yMax) std::swap(info.yMin, info.yMax);
  // The width and height are divided by below, so a flat box is widened slightly.
  if (info.xMin == info.xMax) info.xMax += 0.01;
  if (info.yMin == info.yMax) info.yMax += 0.01;
  const int former = HMHandler(1);
  VectorData_t* data = CreateVectorData(info.structureCount + 200, info.vertexCount + 200);
  // The former setting comes back right after the allocation, whether that succeeded or not.
  HMHandler(former);
  if (!data) {
    Debug("ReadVectorSegment: no memory for %d shapes\n", info.structureCount);
    return nullptr;
  }
  AssignVectorDataColour(data);
  ReadVectorGeoref(file, segment, &data->georef);

  double sx = 1, ox = 0, sy = 1, oy = 0;
  // A georeferencing can be used only if it is set and in the segment's own system, since the
  // vertices are scaled and shifted but not projected.
  auto qualifies = [&](const Georef_t* g) {
    return g && g->kind != -1 && g->kind != 0 && GeorefSameSystem(g, &data->georef);
  };
  const Georef_t* windowGeoref = context && context->imageWindow ? context->imageWindow->georef : nullptr;
  // The context's georeferencing comes first, then its window's; if neither can be used, the box
  // is spread over the image below.
  const Georef_t* chosen = context && qualifies(context->georef) ? context->georef
                           : qualifies(windowGeoref)             ? windowGeoref
                                                                 : nullptr;
  if (chosen) {
    GeorefCopy(chosen, &data->georef);
    const double* t = chosen->transform;
    // The transform leads from pixels to ground, so its inverse is needed. With A 30 and X0 6000,
    // sx is 1/30 and ox is -200, and x 6300 lands on pixel 10.
    sx = 1 / t[Georef_t::A];
    ox = -t[Georef_t::X0] / t[Georef_t::A];
    sy = 1 / t[Georef_t::E];
    oy = -t[Georef_t::Y0] / t[Georef_t::E];
  } else if (context && context->imageWindow) {
    // Nothing to line up with, so the segment's box is stretched over the context's whole size.
    sx = context->width / (info.xMax - info.xMin);
    ox = -info.xMin * sx;
    if (data->georef.kind == 5) {
      sy = context->height / (info.yMax - info.yMin);
      oy = -info.yMin * sy;
    } else {
      // Outside a pixel system y grows upwards and has to be turned over. For y from 0 to 50 and a
      // height of 100, sy is -2 and oy is 100, so y 50 lands on row 0 and y 0 on row 100.
      sy = -context->height / (info.yMax - info.yMin);
      oy = -info.yMax * sy;
    }
    // The georeferencing keeps the inverse of the scaling, so it leads from the new pixel
    // coordinates back to the segment's own.
    GeorefSetIfChanged(&data->georef, -ox / sx, 1 / sx, -oy / sy, 1 / sy, 0);
  } else {
    // Without a context to fit, the scale stays 1 and the vertices keep the segment's coordinates.
    GeorefSetIfChanged(&data->georef, 0, 1, 0, 1, 0);
  }
  double px[2], py[2];
  GeorefToData(&data->georef, info.xMin, info.yMin, &px[0], &py[0]);
  GeorefToData(&data->georef, info.xMax, info.yMax, &px[1], &py[1]);
  // An axis that was turned over swaps the corners, hence the smaller value and the absolute
  // difference.
  data->bounds[0] = std::fmin(px[0], px[1]);
  data->bounds[1] = std::fmin(py[0], py[1]);
  data->bounds[2] = std::fabs(px[1] - px[0]);
  data->bounds[3] = std::fabs(py[1] - py[0]);

  int read = 0;
  int64_t used = 0;
  const int total = info.structureCount;
  while (read < total) {
    const int want = std::min(kChunk, total - read);
    // The room left is counted in doubles, although bufferCapacity is in bytes.
    const int room = static_cast<int>(data->bufferCapacity / static_cast<int64_t>(sizeof(double)) - used);
    const int got =
        GDBVectorIO(&info, 0, read, want, data->vertexCounts + read, data->types + read, data->groups + read,
                    data->attributes + read, data->vertices + read, data->buffer + used, room);
    // Two doubles per vertex; the next call writes right behind the shapes already read.
    for (int k = read; k < read + got; k++) used += 2 * int64_t{data->vertexCounts[k]};
    read += got;
    if (got < want) {
      Debug("ReadVectorSegment: didn't get as many structures as expected from GDBVectorIO().\n");
      break;
    }
  }
  // After a short read just the shapes that arrived are counted, and the loops below stop there.
  data->count = read;
  data->bufferUsed = used * static_cast<int64_t>(sizeof(double));
  // The scaling waits until the reading is done and changes the vertices in place, so it must run
  // exactly once.
  for (int k = 0; k < data->count; k++) {
    double* v = data->vertices[k];
    for (int i = 0; v && i < data->vertexCounts[k]; i++) {
      v[2 * i] = sx * v[2 * i] + ox;
      v[2 * i + 1] = sy * v[2 * i + 1] + oy;
    }
  }
  // The bounds are in pixels, so the tree is built only after the vertices are too.
  BuildVectorTree(data);

  std::free(data->source.fileName);
  data->source.fileName = strdup(fp2filename(file) ? fp2filename(file) : "");
  data->source.channel = segment;
  data->source.source = XOMRect(0, 0, GDBChanXSize(file), GDBChanYSize(file));
  data->source.destination = XOMRect(0, 0, 0, 0);
  char text[GDB_DESCRIPTION_SIZE + 1] = {};
  GDBSegDescIO(file, 0, GDB_SEG_VECTOR, segment, text);
  std::free(data->description);
  data->description = strdup(text);
  if (fp2type(file) == GDB_FORMAT_NATIVE) {
    char name[16] = {};
    IDBSegInfoIO(file, segment, 0, nullptr, nullptr, name, nullptr, nullptr);
    std::free(data->name);
    data->name = strdup(name);
  }
  if (context) {
    // The context gets the data once it is complete, and its event follows when the list already
    // contains it.
    context->vectorSegments.push_back(data);
    context->SendEvent(new WDataMappingEvent(context));
  }
  return data;
}

void DrawVectorShape(ImageWindow_t* window, const VectorData_t* data, int shape, double sx, double sy, double viewX,
                     double viewY) {
  WUXDrawContext* dc = ImageWindowDrawContext(window);
  if (!dc) return;
  const int n = data->vertexCounts[shape];
  const double* v = data->vertices[shape];
  auto at = [&](int i) {
    // The view's origin is taken off before scaling: with a scale of 2 and the view at 100, x
    // 105.5 gives window pixel 11.
    return WUXPoint{static_cast<int>(sx * (v[2 * i] - viewX)), static_cast<int>(sy * (v[2 * i + 1] - viewY))};
  };
  // A single vertex makes no line, so it is shown as a small cross reaching 3 pixels each way.
  if (n == 1) {
    const WUXPoint p = at(0);
    dc->DrawLine(p.x, p.y - 3, p.x, p.y + 3);
    dc->DrawLine(p.x - 3, p.y, p.x + 3, p.y);
    return;
  }
  // Grows only, so long lines are not allocated at every repaint.
  static std::vector<WUXPoint> points;
  // The buffer is shared by all calls, so shapes must be drawn by one thread at a time.
  if (points.size() < static_cast<size_t>(n)) points.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) points[static_cast<size_t>(i)] = at(i);
  // An earlier, longer shape may have left more points in the buffer, so the count comes from this
  // shape.
  dc->DrawLines(points.data(), n);
}

void RepaintVectorData(ImageWindow_t* window, const XOMRect* rect) {
  if (window->vectorSets.empty() || window->drawingHeld) return;
  int fx = 0, fy = 0;
  ImageWindowZoomFactors(window, &fx, &fy);
  Scale s{static_cast<double>(fx), static_cast<double>(fy), static_cast<double>(window->view.x),
          static_cast<double>(window->view.y)};
  // Without whole zoom factors the scale comes from the sizes: a window of 400 pixels showing 800
  // data pixels gives 0.5.
  if (fx <= 0 || fy <= 0) {
    if (window->view.width <= 0 || window->view.height <= 0) return;
    s.sx = static_cast<double>(window->windowWidth) / window->view.width;
    s.sy = static_cast<double>(window->windowHeight) / window->view.height;
  }
  DataRect r;
  // The rectangle goes from window to data pixels and its far edges are rounded up. With a scale
  // of 2 and the view at 100, x 10 and width 30 give 105 to 120.
  r.left = static_cast<int>(rect->x / s.sx + s.vx);
  r.right = static_cast<int>(std::ceil(rect->width / s.sx + r.left));
  r.top = static_cast<int>(rect->y / s.sy + s.vy);
  r.bottom = static_cast<int>(std::ceil(rect->height / s.sy + r.top));
  WUXDrawContext* dc = ImageWindowDrawContext(window);
  if (!dc) return;
  for (const VectorData_t* data : window->vectorSets) {
    if (!data) continue;
    dc->Change(wuxDrawColor, &data->colour, wuxLineWidth, data->lineWidth, wuxEnd);
    // The tree skips whole regions outside the rectangle; without one, each shape's box is tested.
    if (data->tree) {
      RepaintNode(window, data, static_cast<const VectorTreeNode_t*>(data->tree), r, s);
      continue;
    }
    for (int shape = 0; shape < data->count; shape++)
      if (ShapeMeets(data, shape, r)) DrawVectorShape(window, data, shape, s.sx, s.sy, s.vx, s.vy);
  }
}

void ImageWindowCursorBox(const ImageWindow_t* window, int which, XOMRect* box) {
  const double* at = which == 0 ? window->cursor : window->secondaryCursor;
  int wx = 0, wy = 0;
  DataToWindow(window, at[0], at[1], &wx, &wy);
  // The box is 15 pixels wide with the cursor in the middle, cut at the window's edges. In a
  // window of 100, a cursor at 3 gives 0 with extent 11 and one at 98 gives 91 with extent 9. Far
  // outside the extent becomes 0, which CursorBoxToDraw takes as nothing to draw.
  auto axis = [](int w, int size, int* x, int* extent) {
    *x = w - 7;
    *extent = 15;
    if (*x < 0) {
      *x = 0;
      *extent = w + 8;
    }
    if (*x + *extent >= size) *extent = size - *x;
    if (*extent < 0) *extent = 0;
  };
  axis(wx, window->windowWidth, &box->x, &box->width);
  axis(wy, window->windowHeight, &box->y, &box->height);
}

void DrawImageWindowCursor(ImageWindow_t* window, int which) {
  // A drawing function set on the window replaces everything below, including the tests for held
  // drawing and visibility.
  if (window->drawCursor) {
    window->drawCursor(window, which);
    return;
  }
  if (window->drawingHeld) return;
  // cursorsSuppressed is tested here for cursor 0 alone; cursor 1 depends just on its own flag.
  if (which == 0 && (!window->cursorVisible[0] || window->cursorsSuppressed)) return;
  if (which == 1 && !window->cursorVisible[1]) return;
  XOMRect box;
  if (!CursorBoxToDraw(window, which, &box)) return;
  WUXDrawContext* dc = ImageWindowDrawContext(window);
  if (!dc) return;
  const double* at = CursorPosition(window, which);
  int wx = 0, wy = 0;
  DataToWindow(window, at[0], at[1], &wx, &wy);
  dc->Change(wuxDrawColor, &window->cursorColour[which], wuxEnd);
  // The bars cross at the cursor's position and not at the middle of the box, which differs where
  // the box is cut at an edge.
  dc->FillRectangle(box.x, wy, box.width, 1);
  dc->FillRectangle(wx, box.y, 1, box.height);
}

void EraseImageWindowCursor(ImageWindow_t* window, int which) {
  if (window->drawingHeld) return;
  XOMRect box;
  if (!CursorBoxToDraw(window, which, &box)) return;
  // The cursor is wiped by repainting its box while it counts as hidden, so the repaint does not
  // draw it again. Its former flag is put back afterwards.
  const int visible = window->cursorVisible[which];
  window->cursorVisible[which] = 0;
  RepaintImageWindow(window, &box);
  window->cursorVisible[which] = visible;
}

void RepaintImageWindowCursors(ImageWindow_t* window, const XOMRect* rect) {
  if (!window->cursorVisible[0] || window->cursorsSuppressed) return;
  // Cursor 0 is drawn last, so it lies on top where the two cross.
  for (int which : {1, 0}) {
    XOMRect box;
    ImageWindowCursorBox(window, which, &box);
    if (box.x <= rect->x + rect->width && box.x + box.width >= rect->x && box.y <= rect->y + rect->height &&
        box.y + box.height >= rect->y)
      DrawImageWindowCursor(window, which);
  }
}

// Moves the view so that the cursor is in its middle, if it has come too near the window's edge.
// Returns 1 when the view moved, and has then sent the view and the cursor events itself. A
// divisor of 1 or less centres without looking at the margin, even where panning is disabled.
int PanImageWindowToCursor(ImageWindow_t* window, int divisor) {
  if ((window->panDisabled || (window->flags & 8)) && divisor > 1) return 0;
  if (divisor < 1) divisor = 1;
  // The margin is a fraction of the window: 640 pixels and a divisor of 32 give 20.
  const int mx = window->windowWidth / divisor, my = window->windowHeight / divisor;
  int wx = 0, wy = 0;
  DataToWindow(window, window->cursor[0], window->cursor[1], &wx, &wy);
  XOMRect& view = window->view;
  // A cursor inside the margin does not count when the view already touches that edge of the data,
  // since it could not move further that way.
  auto stays = [](int w, int margin, int size, int origin, int extent, int dataSize) {
    if (w < margin) return origin <= 0;
    if (w > size - margin) return origin + extent >= dataSize;
    return true;
  };
  const bool centre = divisor == 1;
  if (!centre && stays(wx, mx, window->windowWidth, view.x, view.width, window->width) &&
      stays(wy, my, window->windowHeight, view.y, view.height, window->height))
    return 0;
  // The upper limit is applied before the lower one, so a view larger than the data ends at 0. For
  // a position of 900, a view of 200 and data of 950, the origin goes from 800 back to 750.
  auto origin = [](double at, int extent, int dataSize) {
    int o = static_cast<int>(at) - extent / 2;
    if (o > dataSize - extent) o = dataSize - extent;
    if (o < 0) o = 0;
    return o;
  };
  const int x = origin(window->cursor[0], view.width, window->width);
  const int y = origin(window->cursor[1], view.height, window->height);
  // The limits can lead back to the present origin, and then no events are sent.
  if (x == view.x && y == view.y) return 0;
  view.x = x;
  view.y = y;
  window->SendEvent(new WViewChangeEvent(window));
  window->SendEvent(new WCursorMoveEvent(window));
  return 1;
}

void SetImageWindowCursor(ImageWindow_t* window, int which, double x, double y) {
  // A value of which other than 0 or 1 moves cursor 0, and does so even when the position is
  // unchanged.
  double* at = CursorPosition(window, which == 1 ? 1 : 0);
  if ((which == 0 || which == 1) && at[0] == x && at[1] == y) return;
  // While both cursors are hidden the new position is not stored.
  if (!window->cursorVisible[0] && !window->cursorVisible[1]) return;
  // The box to erase is computed from the stored position, so this must come before the new one is
  // written.
  if (window->cursorVisible[which == 1] && !window->pointerIsCursor) EraseImageWindowCursor(window, which == 1);
  at[0] = x;
  at[1] = y;
  // When the view moved, the pan has already sent the cursor event and the view event stands for
  // the redrawing, so neither is done again here.
  if (!PanImageWindowToCursor(window, 32)) {
    if (!window->pointerIsCursor) DrawImageWindowCursor(window, which == 1);
    window->SendEvent(new WCursorMoveEvent(window));
  }
}
