// Gridding of vector lines and polygons into a raster channel or bitmap,
// strip by strip under a memory budget, with the scan-line burner of
// pixel-coordinate rings.
#include "base/raster/grdpol.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/fieldmapping.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/process.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "base/raster/chanrange.h"
#include "base/raster/grdpolscan.h"

namespace grdpol {

// A source of 0 or more is a field number; -1 takes the z of the first vertex, or the id when the
// shape has none; other negative sources take the id.
float ShapeValue(GDBLayer_t* layer, int id, int source, const GDBShape* shape) {
  if (source >= 0) return static_cast<float>(GDBGetValue(layer, id, source));
  if (source == -1) {
    if (shape && shape->nVertices > 0) return static_cast<float>(shape->pasVertices[0].z);
    return static_cast<float>(id);
  }
  return static_cast<float>(id);
}

// Callers skip the layer when this is false, so info must not be used then.
bool LayerTransform(FILE* output, GDBLayer_t* layer, VTranInfo* info) {
  ProjInfo_t image{}, vector{};
  GDBProjectionIO(output, 0, &image);
  GDBGetProjectionInfo(layer, &vector);
  return VTranSetup(&image, &vector, info) == 1;
}

// Steps along the longer axis from centre to centre and sets one cell per step, plus the cells of
// both ends, so a cell may be set twice. Coordinates are truncated, so they must not be negative;
// the callers clip them first.
void ThinLine(double x1, double y1, double x2, double y2, const std::function<void(int, int)>& set) {
  set(static_cast<int>(x1), static_cast<int>(y1));
  if (x1 == x2 && y1 == y2) return;
  if (std::fabs(y2 - y1) > std::fabs(x2 - x1)) {
    // Cannot divide by zero: the y extent is strictly greater than the x extent here.
    const double slope = (x2 - x1) / (y2 - y1);
    if (y2 > y1) {
      // The first centre strictly past the start: y1 = 2.2 gives 2.5, while y1 = 2.7 gives 3.5.
      double yc = std::floor(y1) + 0.5;
      if (!(yc > y1)) yc += 1.0;
      // From (1.0, 2.2) to (3.0, 6.2) the slope is 0.5, and x at the centres 2.5, 3.5, 4.5 and 5.5
      // is 1.15, 1.65, 2.15 and 2.65: cells (1,2), (1,3), (2,4), (2,5), then the end cell (3,6).
      for (; yc <= y2; yc += 1.0) set(static_cast<int>(x1 + (yc - y1) * slope), static_cast<int>(yc));
    } else {
      double yc = std::floor(y1) + 0.5;
      if (!(yc < y1)) yc -= 1.0;
      for (; yc >= y2; yc -= 1.0) set(static_cast<int>(x1 + (yc - y1) * slope), static_cast<int>(yc));
    }
  } else {
    // Lines at exactly 45 degrees come here too. x1 and x2 differ, since a single point has
    // already returned.
    const double slope = (y2 - y1) / (x2 - x1);
    if (x2 > x1) {
      double xc = std::floor(x1) + 0.5;
      if (!(xc > x1)) xc += 1.0;
      for (; xc < x2; xc += 1.0) set(static_cast<int>(xc), static_cast<int>(y1 + (xc - x1) * slope));
    } else {
      double xc = std::floor(x1) + 0.5;
      if (!(xc < x1)) xc -= 1.0;
      for (; xc > x2; xc -= 1.0) set(static_cast<int>(xc), static_cast<int>(y1 + (xc - x1) * slope));
    }
  }
  set(static_cast<int>(x2), static_cast<int>(y2));
}

namespace {

// Generic layers (0, 4) and topological area layers whose topology links.
bool PolygonLayer(GDBLayer_t* layer) {
  const int kind = GDBIsTopoLayer(layer);
  if (kind == GDB_TOPO_NONE || kind == GDB_TOPO_WHOLE) return true;
  if (kind != GDB_TOPO_AREAS) return false;
  // An area layer that is not linked yet still counts when its arc and area layers can be found.
  if (GDBIsTopoLayerLinked(layer)) return true;
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  return GDBGetTopoLayers(layer, &arcs, &nodes, &areas) == 1 && arcs && areas;
}

}  // namespace

// With filter set, the values of all shapes in polygon layers are ranged; without it, those of
// one-vertex shapes in any layer. Answers false only when the values or the background do not fit
// the output channel.
bool ValueScan(GrdpolParams* params, bool filter, GrdpolStats* stats, float* background, float* edge) {
  float minimum = 0, maximum = 0;
  bool any = false, zero = false;
  for (int k = 0; k < params->layerCount; ++k) {
    GDBLayer_t* layer = GDBGetLayer(params->input, params->segments[k]);
    if (!layer) continue;
    if (filter && !PolygonLayer(layer)) continue;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      // Counted before the seed test, so shapes also includes those whose value is not used;
      // callers take it as the total for their progress.
      ++stats->shapes;
      GDBShape* shape = GDBGetShapeRef(layer, id);
      const bool seed = shape && shape->nVertices == 1;
      if (seed) ++stats->seeds;
      if (!filter && !seed) continue;
      const float value = ShapeValue(layer, id, params->valueSources[k], shape);
      if (!any || value < minimum) minimum = value;
      if (!any || value > maximum) maximum = value;
      if (value == 0.0f) zero = true;
      any = true;
    }
  }
  // Zero serves as background unless a shape has that value; then it is one below the minimum.
  // Values 3 and 7 give 0; values -4 and 0 give -5.
  const float b = zero ? minimum - 1.0f : 0.0f;
  *background = b;
  // Below both the background and the smallest value, so a barrier cannot be mistaken for either.
  if (edge) *edge = (any ? std::min(b, minimum) : b) - 1.0f;
  // A bitmap stores no values, and without shapes there are none, so there is no range to check.
  if (stats->shapes == 0 || params->bitmap) return true;
  // The background is burnt too: a background the channel cannot hold
  // would read back as some class value.
  const float low = std::min(any ? minimum : b, b), high = std::max(any ? maximum : b, b);
  // A real channel holds whatever is burnt into it.
  const int type = GDBChanType(params->output, *params->channel);
  double lo = 0, hi = 0;
  if (type == 4 || !ChanTypeValueRange(type, &lo, &hi)) return true;
  // On a channel holding 0 to 255, values 0 to 10 fail: the zero moves the background to -1, which
  // does not fit.
  if (low < lo || high > hi) {
    IMPError(-1, IMP_WARNING, "%s",
             NLSLookup("@ValuesRasterizedOutOfRangeForRasterType:Values being rasterized out of range for raster "
                       "type "));
    return false;
  }
  return true;
}

}  // namespace grdpol

void GrdpolParamInit(GrdpolParams* params) {
  // Every option starts off or null and only the budget and the progress function get defaults, so
  // the caller sets input, output, channel and segments after this call, not before.
  std::memset(params, 0, sizeof *params);
  // A twentieth of what IMPGetMemory reports, cut to what the 32-bit field can hold.
  params->memory = static_cast<int32_t>(std::min<int64_t>(IMPGetMemory(nullptr) / 20, INT32_MAX));
  params->progress = IMPDummyProgress;
}

namespace {

// The whole raster's lines top ... top + lines - 1 in memory.
struct Strip {
  int width = 0, height = 0, top = 0, lines = 0;
  std::vector<float> values;  // float output
  std::vector<uint8_t> bits;  // bitmap output: the whole raster
  bool bitmap = false;
  float value = 0;

  // Takes whole-raster coordinates and ignores pixels outside the strip, so the drawing functions
  // can pass a shape's full extent in every strip.
  void Set(int column, int row) {
    if (column < 0 || column >= width || row < top || row >= top + lines) return;
    if (bitmap) {
      // bits covers the whole raster and is indexed from row 0, while values starts at the strip's
      // top line.
      const int64_t k = static_cast<int64_t>(row) * width + column;
      bits[static_cast<size_t>(k >> 3)] |= static_cast<uint8_t>(0x80 >> (k & 7));
    } else {
      values[static_cast<size_t>(static_cast<int64_t>(row - top) * width + column)] = value;
    }
  }
};

// Sets the pixels whose centres lie within g of the point. Around (5.5, 5.5) with g = 1.5 that is
// a 3 x 3 block: the corner centres are at squared distance 2, within 2.25, and the next centres
// out at 4.
void Disc(Strip& strip, double x, double y, double g) {
  for (int i = static_cast<int>(y - g); i <= static_cast<int>(y + g); ++i)
    for (int j = static_cast<int>(x - g); j <= static_cast<int>(x + g); ++j)
      if ((i + 0.5 - y) * (i + 0.5 - y) + (j + 0.5 - x) * (j + 0.5 - x) <= g * g) strip.Set(j, i);
}

// The half span of a thick line across a pixel row: g * sqrt(1 + t^2),
// near enough for slopes up to 1.
double HalfSpan(double g, double t) { return g * (1.0 + 0.045587 * std::fabs(t) + 0.377036 * t * t); }

// Two discs make the round ends, and between them each row or column along the longer axis gets a
// span around the centre line. Stepping along the longer axis keeps the slope within 1, as
// HalfSpan needs.
void ThickLine(Strip& strip, double x1, double y1, double x2, double y2, double w) {
  const double g = w / 2;
  Disc(strip, x1, y1, g);
  if (x1 != x2 || y1 != y2) {
    if (std::fabs(y2 - y1) > std::fabs(x2 - x1)) {
      const double t = (x2 - x1) / (y2 - y1);
      const double s = y2 > y1 ? 1.0 : -1.0;
      double yc = std::floor(y1) + 0.5;
      // s is the direction of travel, so one loop serves both ways. Downwards from 2.7 the first
      // centre is 3.5; upwards from 2.2 it is 1.5.
      if (s * (yc - y1) < 0) yc += s;
      for (; s * (y2 - yc) > 0; yc += s) {
        // The span is measured along the row, not square to the line, so it widens with the slope:
        // at t = 1 the factor is 1.4226, where the exact one is 1.4142.
        const double x = x1 + (yc - y1) * t, u = HalfSpan(g, t);
        for (int j = static_cast<int>(x - u); j <= static_cast<int>(x + u); ++j) strip.Set(j, static_cast<int>(yc));
      }
    } else {
      const double t = (y2 - y1) / (x2 - x1);
      const double s = x2 > x1 ? 1.0 : -1.0;
      double xc = std::floor(x1) + 0.5;
      if (!(s * (xc - x1) > 0)) xc += s;
      for (; s * (x2 - xc) > 0; xc += s) {
        const double y = y1 + (xc - x1) * t, u = HalfSpan(g, t);
        for (int i = static_cast<int>(y - u); i <= static_cast<int>(y + u); ++i) strip.Set(static_cast<int>(xc), i);
      }
    }
  }
  Disc(strip, x2, y2, g);
}

// Segments are clipped to the raster less a margin of w for thick lines,
// the same rectangle in every strip, and each strip sets the pixels of its
// own lines: clipping to the strip instead would set the pixels of the cut
// ends, which differ with the strip height.
void BurnArcLayer(GrdpolParams* params, int k, GDBLayer_t* layer, VTranInfo* info, Strip& strip) {
  const double w = params->lineWidth;
  // Lines of width 1 or less are drawn thin and need no margin.
  const double m = w > 1 ? w : 0;
  const double xmin = m, xmax = strip.width - m - 0.00001;
  const double ymin = m, ymax = strip.height - m - 0.00001;
  // A thick line colours rows beyond its own end points, so segments a little outside the strip
  // must still be drawn.
  const double reach = w > 1 ? w + 1 : 1;
  const double low = strip.top - reach, high = strip.top + strip.lines + reach;
  std::vector<double> px, py;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    GDBShape* shape = GDBGetShapeRef(layer, id);
    if (!shape || shape->nVertices <= 0) continue;
    // Held in the strip for the whole shape, because Set takes only coordinates.
    strip.value = grdpol::ShapeValue(layer, id, params->valueSources[k], shape);
    const int n = shape->nVertices;
    px.resize(static_cast<size_t>(n));
    py.resize(static_cast<size_t>(n));
    for (int v = 0; v < n; ++v) VTranToPixel(info, shape->pasVertices[v].x, shape->pasVertices[v].y, &px[v], &py[v]);
    // A shape of one vertex is drawn as a segment from the vertex to itself, which gives a single
    // pixel or a disc.
    const int segments = n == 1 ? 1 : n - 1;
    for (int s = 0; s < segments; ++s) {
      const int e = n == 1 ? 0 : s + 1;
      double x1 = px[s], y1 = py[s], x2 = px[e], y2 = py[e];
      if (std::max(y1, y2) < low || std::min(y1, y2) > high) continue;
      if (!ClipVector(&x1, &y1, &x2, &y2, xmin, xmax, ymin, ymax)) continue;
      if (w > 1)
        ThickLine(strip, x1, y1, x2, y2, w);
      else
        grdpol::ThinLine(x1, y1, x2, y2, [&](int c, int r) { strip.Set(c, r); });
    }
  }
}

}  // namespace

// Reads all layers again for each strip, which keeps the memory use bounded however many shapes
// there are. A bitmap is done in one strip of the full height.
void GridArcs(GrdpolParams* params) {
  IMPTrap([&] {
    int width = 0, height = 0, channels = 0;
    GDBSizeInfo(params->output, &width, &height, &channels);
    if (width <= 0 || height <= 0) return;
    const double w = params->lineWidth;
    // Width 3 gives an overlap of 8 lines; thin lines need none.
    const int overlap = w > 1 ? 2 * static_cast<int>(w + 1) : 0;
    Strip strip;
    strip.width = width;
    strip.height = height;
    strip.bitmap = params->bitmap != 0;
    int size = height;
    if (strip.bitmap) {
      strip.bits.assign(static_cast<size_t>((static_cast<int64_t>(width) * height + 7) / 8), 0);
    } else {
      const int64_t fit = params->memory / (static_cast<int64_t>(width) * 4);
      size = static_cast<int>(std::min<int64_t>(fit, height));
      // Twice the overlap at least, so that each strip moves on by no less than the overlap and
      // the loop ends.
      size = std::max(size, 2 * overlap);
      size = std::max(size, 5);
      strip.values.assign(static_cast<size_t>(static_cast<int64_t>(width) * size), 0.0f);
    }
    strip.top = 0;
    strip.lines = std::min(size, height);
    for (;;) {
      for (int k = 0; k < params->layerCount; ++k) {
        GDBLayer_t* layer = GDBGetLayer(params->input, params->segments[k]);
        if (!layer) continue;
        Debug("Gridding arc layer: segment %d\n", params->segments[k]);
        VTranInfo info;
        if (!grdpol::LayerTransform(params->output, layer, &info)) continue;
        BurnArcLayer(params, k, layer, &info, strip);
      }
      if (strip.bitmap) {
        GDBBitmapIO(params->output, 1, *params->channel, 0, 0, width, height, strip.bits.data(), width, height);
      } else {
        GDBRealChanIO(params->output, 1, 0, strip.top, width, strip.lines, strip.values.data(), width, strip.lines, 1,
                      params->channel);
      }
      const int end = strip.top + strip.lines;
      if (strip.bitmap || end >= height) break;
      // The last lines stay for the next strip, so that a thick line
      // crossing the boundary is drawn whole in one of the two.
      const size_t keep = static_cast<size_t>(overlap) * width;
      // Start of the last overlap lines. They move to the front of the buffer with what is drawn
      // on them, and the rest is cleared.
      const size_t from = static_cast<size_t>(strip.lines - overlap) * width;
      std::copy(strip.values.begin() + static_cast<std::ptrdiff_t>(from),
                strip.values.begin() + static_cast<std::ptrdiff_t>(from + keep), strip.values.begin());
      std::fill(strip.values.begin() + static_cast<std::ptrdiff_t>(keep), strip.values.end(), 0.0f);
      strip.top = end - overlap;
      strip.lines = std::min(strip.top + size, height) - strip.top;
    }
  });
}

// Fills by the even-odd rule: crossings of each line centre with the sides of all rings are sorted
// and filled in pairs, so a ring inside another leaves a hole. Rings are x, y pairs in pixel
// coordinates and need no repeated closing vertex.
void BurnPolygonsInImage(int ringCount, const int* counts, float* const* rings, float value, const GrdpolStrip* strip) {
  struct Edge {
    // u is the end with the smaller y, l the one with the larger; slope is the change of x per
    // line.
    double ux, uy, lx, ly, slope;
    bool bottomExtremum;
  };
  std::vector<Edge> edges;
  int total = 0;
  for (int r = 0; r < ringCount; ++r) total += std::max(counts[r], 0);
  if (total < 3) return;
  edges.reserve(static_cast<size_t>(total));
  double ymin = 0, ymax = 0;
  bool any = false;
  for (int r = 0; r < ringCount; ++r) {
    const int n = counts[r];
    const float* ring = rings[r];
    // Wraps the index both ways, so that with n = 4 vertex -1 is vertex 3.
    auto X = [&](int i) { return static_cast<double>(ring[2 * (((i % n) + n) % n)]); };
    auto Y = [&](int i) { return static_cast<double>(ring[2 * (((i % n) + n) % n) + 1]); };
    for (int i = 0; i < n; ++i) {
      // The side from vertex i to the one before it.
      const double ay = Y(i), by = Y(i - 1);
      // Sides level in y are left out; the sides joining them supply the crossings, and slope
      // never divides by zero.
      if (ay == by) continue;
      Edge e{};
      double beyond;
      if (ay < by) {
        e = Edge{X(i), ay, X(i - 1), by, 0, false};
        // The vertex after the lower end, seen from this side, tells whether the outline turns
        // back up there.
        beyond = Y(i - 2);
      } else {
        e = Edge{X(i - 1), by, X(i), ay, 0, false};
        beyond = Y(i + 1);
      }
      e.slope = (e.lx - e.ux) / (e.ly - e.uy);
      e.bottomExtremum = e.ly > beyond;
      if (!any || e.uy < ymin) ymin = e.uy;
      if (!any || e.ly > ymax) ymax = e.ly;
      any = true;
      edges.push_back(e);
    }
  }
  if (!any) return;
  ymin = std::max(ymin, static_cast<double>(strip->top));
  ymax = std::min(ymax, static_cast<double>(strip->top) + strip->lines);
  if (ymin > ymax) return;
  std::vector<double> xs;
  xs.reserve(edges.size());
  // The first line centre at or after ymin: 2.2 gives 2.5, and 2.7 gives 3.5.
  for (double y = std::ceil(ymin - 0.5) + 0.5; y <= ymax; y += 1.0) {
    const int k = static_cast<int>(y - 0.5);
    if (k < strip->top || k >= strip->top + strip->lines) continue;
    xs.clear();
    for (const Edge& e : edges) {
      if (e.uy > y || y > e.ly) continue;
      // Keeps the crossings paired at vertices. The upper end of a side always counts, the lower
      // end only at a bottom tip. So a vertex the outline passes through counts once, a top or
      // bottom tip twice, and a level bottom side not at all.
      if (e.ly == y && !e.bottomExtremum) continue;
      xs.push_back(e.ux + e.slope * (y - e.uy));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t p = 0; p + 1 < xs.size(); p += 2) {
      // Pixels whose centres lie between the crossings: 2.3 and 5.6 give columns 2 to 5. A centre
      // exactly on the left crossing is left out and one on the right crossing is taken, so two
      // polygons sharing a vertical side do not both claim it.
      int first = static_cast<int>(std::floor(xs[p] + 0.5));
      int last = static_cast<int>(std::floor(xs[p + 1] - 0.5));
      // Checked before the clamping, which would otherwise pull a span lying wholly outside onto
      // the border column.
      if (last < 0 || first >= strip->width) continue;
      first = std::max(first, 0);
      last = std::min(last, strip->width - 1);
      const int64_t row = static_cast<int64_t>(k - strip->top) * strip->width;
      for (int c = first; c <= last; ++c) {
        if (strip->values) {
          float& pixel = strip->values[row + c];
          // Without keep a later polygon overwrites an earlier one; with it, the first nonzero
          // value stays.
          if (!strip->keep || pixel == 0.0f) pixel = value;
        }
        if (strip->bits) {
          // Counted from the strip's first line, unlike the arc gridding's bitmap, which counts
          // from the raster's.
          const int64_t bit = row + c;
          strip->bits[bit >> 3] |= static_cast<uint8_t>(0x80 >> (bit & 7));
        }
      }
    }
  }
}

namespace {

// The polygons of one layer into the strip. Counts only on the first call
// of a run, so that strips and layers are not counted again.
void BurnPolygonLayer(GrdpolParams* params, int k, GDBLayer_t* layer, VTranInfo* info, GrdpolStrip* strip,
                      bool topological, bool record, GrdpolStats* stats, int scanned) {
  std::vector<std::vector<float>> rings;
  std::vector<float*> ringPointers;
  std::vector<int> counts;
  int handled = 0;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    if (params->selectedOnly && !GDBIsShapeSelected(layer, id)) continue;
    // A whole polygon from the topology is made for this call and freed below, along with its ring
    // starts; the reference from a generic layer is not freed.
    GDBShape* owned = nullptr;
    int32_t* ringStarts = nullptr;
    const GDBShape* shape = nullptr;
    if (topological) {
      int error = 0;
      owned = GDBGetWholePolygon(layer, id, &ringStarts, 0, &error);
      shape = owned;
    } else {
      shape = GDBGetShapeRef(layer, id);
    }
    if (shape && shape->nVertices > 0) {
      const float value = grdpol::ShapeValue(layer, id, params->valueSources[k], shape);
      const int32_t* list = topological ? ringStarts : nullptr;
      const int ringCount = GDBGetRingCount(layer, shape, list);
      rings.clear();
      for (int r = 0; r < ringCount; ++r) {
        const GDBShape* ring = GDBGetRingRef(layer, shape, r, list);
        if (!ring) continue;
        int n = ring->nVertices;
        const GDBVertex* v = ring->pasVertices;
        // The burner closes rings itself, so the repeated last vertex is dropped: a triangle
        // stored with 4 vertices goes on with 3.
        if (n > 1 && v[n - 1].x == v[0].x && v[n - 1].y == v[0].y) {
          // Only a shape with a single ring is refused for being open. Open rings of a shape with
          // several are kept and closed by the burner.
          --n;
        } else if (ringCount == 1 && n > 2) {
          if (record) {
            Debug("Shape #%d is not a closed polygon. It is ignored.\n", id);
            ++stats->nonClosedShapes;
          }
          continue;
        }
        if (n <= 2) {
          if (record) {
            Debug("Shape #%d Ring #%d has less than 3 vertices. It is ignored.\n", id, r);
            ++stats->shortRings;
          }
          continue;
        }
        std::vector<float> pixels(static_cast<size_t>(2 * n));
        for (int i = 0; i < n; ++i) {
          double x = 0, y = 0;
          VTranToPixel(info, v[i].x, v[i].y, &x, &y);
          pixels[2 * i] = static_cast<float>(x);
          pixels[2 * i + 1] = static_cast<float>(y);
        }
        rings.push_back(std::move(pixels));
      }
      if (!rings.empty()) {
        ringPointers.clear();
        counts.clear();
        for (auto& ring : rings) {
          ringPointers.push_back(ring.data());
          counts.push_back(static_cast<int>(ring.size() / 2));
        }
        // All rings of the shape go in one call; burnt one at a time, a hole would be filled
        // instead of cut out.
        BurnPolygonsInImage(static_cast<int>(rings.size()), counts.data(), ringPointers.data(), value, strip);
        if (record) {
          ++stats->griddedPolygons;
          stats->rings += static_cast<int32_t>(rings.size());
        }
      }
    }
    if (owned) GDBShapeFree(layer, owned);
    std::free(ringStarts);
    ++handled;
    // Burning takes the first half of the strip's progress, writing the second. For a bitmap no
    // scan was made, scanned is 0, and nothing is reported here.
    if (scanned > 0) CumuCounterProgress(0.5 * handled / scanned);
  }
}

// Copies the records of the first input layer, without geometry, into a table in the output and
// joins it to the channel.
void WriteAttributeTable(GrdpolParams* params) {
  GDBLayer_t* source = GDBGetLayer(params->input, params->segments[0]);
  if (!source) return;
  GDBLayer_t* table = GDBCreateLayer(params->output, "Attrib", "", "");
  if (!table) return;
  GDBSetLayerType(table, GDBGetLayerType(source, 0));
  GDBCopyLayerStructure(source, table);
  int* mapping = GDBGetLayerStructureMapping(source, table);
  for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id)) {
    // The same selection as in the burning, so the table has no record for a shape that was passed
    // over.
    if (params->selectedOnly && !GDBIsShapeSelected(source, id)) continue;
    GDBShape* copy = GDBGetShape(source, id);
    if (!copy) continue;
    GDBRemapRecord(source, table, mapping, copy);
    std::free(copy->pasVertices);
    // Cleared after the free, so that neither GDBSetShape nor GDBShapeFree meets the old pointer.
    copy->pasVertices = nullptr;
    copy->nVertices = 0;
    GDBSetShape(table, GDBCreateShape(table, id), copy);
    GDBShapeFree(table, copy);
  }
  std::free(mapping);
  GDBSetLayerType(table, GDB_LTYPE_TABLE);
  GDBRasterAddJoin(params->output, *params->channel, table, -1);
}

}  // namespace

void GridPolygons(GrdpolParams* params, GrdpolStats* statsOut) {
  GrdpolStats stats{};
  IMPTrap([&] {
    float background = 0;
    // Values that do not fit the channel end the run before anything is written. A bitmap skips
    // the scan, so its background and shape count stay 0.
    if (!params->bitmap && !grdpol::ValueScan(params, true, &stats, &background, nullptr)) return;
    CumuCounterInit(params->progress ? params->progress : IMPDummyProgress, params->progressData);
    int width = 0, height = 0, channels = 0;
    GDBSizeInfo(params->output, &width, &height, &channels);
    if (width <= 0 || height <= 0) return;
    // Lines that fit the budget at 4 bytes a pixel: 4000000 bytes at width 1000 give 1000 lines.
    // The result is then cut to the height, or raised to 5.
    int size = static_cast<int>(std::min<int64_t>(params->memory / (static_cast<int64_t>(width) * 4), INT32_MAX));
    if (height < size)
      size = height;
    else
      size = std::max(size, 5);
    std::vector<float> values;
    std::vector<uint8_t> bits;
    if (params->bitmap) {
      bits.assign(static_cast<size_t>((static_cast<int64_t>(width) * size + 7) / 8), 0);
    } else {
      values.assign(static_cast<size_t>(static_cast<int64_t>(width) * size), 0.0f);
      // The background depends on the values, so it is recorded with the channel for readers to
      // recognise.
      GDBSetMetaDataEntry(params->output, 2, *params->channel, "NO_DATA_VALUE",
                          MkName("%24.15E", static_cast<double>(background)));
    }
    CumuCounterNewLevel();
    if (!params->bitmap) GDBChanFlush(params->output, *params->channel);
    bool first = true;
    for (int top = 0; top < height; top += size) {
      const int bottom = std::min(top + size, height);
      const int lines = bottom - top;
      Debug("Current strip: top = %d, bottom = %d\n", top, bottom - 1);
      // The buffer is reused, so each strip starts afresh: empty bits, the channel's present
      // pixels under keep, or the background.
      if (params->bitmap) {
        std::fill(bits.begin(), bits.end(), 0);
      } else if (params->keep) {
        GDBRealChanIOLow(params->output, 0, 0, top, width, lines, values.data(), width, lines, 1, params->channel);
      } else {
        std::fill(values.begin(), values.end(), background);
      }
      // Exactly one of the two buffers is passed, and the burner writes to whichever is not null.
      GrdpolStrip strip{width,
                        height,
                        top,
                        lines,
                        params->bitmap ? nullptr : values.data(),
                        params->bitmap ? bits.data() : nullptr,
                        0,
                        params->keep};
      // Each strip gets a share of the progress in proportion to its lines; the level opened next
      // is closed at the end of the strip.
      CumuCounterSetRange(static_cast<double>(top) / height, static_cast<double>(lines) / height);
      CumuCounterNewLevel();
      for (int k = 0; k < params->layerCount; ++k) {
        GDBLayer_t* layer = GDBGetLayer(params->input, params->segments[k]);
        if (!layer) continue;
        Debug("Gridding polygon layer: segment %d\n", params->segments[k]);
        VTranInfo info;
        if (!grdpol::LayerTransform(params->output, layer, &info)) continue;
        const int kind = GDBIsTopoLayer(layer);
        bool topological = false;
        if (kind == GDB_TOPO_NONE || kind == GDB_TOPO_WHOLE) {
          Debug("This is a generic vector layer.\n");
        } else if (kind == GDB_TOPO_AREAS) {
          Debug("This is a Topology Area layer.\n");
          GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
          // An unlinked area layer is usable if its arc layer can be found, since whole polygons
          // are put together from arcs.
          if (!GDBIsTopoLayerLinked(layer) && !(GDBGetTopoLayers(layer, &arcs, &nodes, &areas) == 1 && arcs)) {
            Debug("Unable to link with Topology Arc layer. Ignore Area layer.\n");
            continue;
          }
          topological = true;
        } else {
          Debug("This is a Topology Arc or Node layer. It is igored.\n");
          continue;
        }
        BurnPolygonLayer(params, k, layer, &info, &strip, topological, first, &stats, stats.shapes);
        if (first) ++stats.burningCalls;
        // Recording stops after the first layer burnt, so the polygon and ring counts describe
        // that layer alone.
        first = false;
      }
      if (params->bitmap) {
        GDBBitmapIOLow(params->output, 1, *params->channel, 0, top, width, lines, bits.data(), width, lines);
        CumuCounterProgress(1.0);
      } else {
        // Written a line at a time so that progress can move during the output.
        for (int l = 0; l < lines; ++l) {
          GDBRealChanIOLow(params->output, 1, 0, top + l, width, 1, values.data() + static_cast<int64_t>(l) * width,
                           width, 1, 1, params->channel);
          CumuCounterProgress(0.5 + 0.5 * (l + 1) / lines);
        }
      }
      CumuCounterExitLevel();
    }
    CumuCounterExitLevel();
    CumuCounterProgress(1.0);
    if (Report) {
      std::fprintf(Report, "\n\tNumber of gridded polygons:\t\t\t%d\n", stats.griddedPolygons);
      std::fprintf(Report, "\tTotal number of rings in gridded polygons:\t%d\n", stats.rings);
      std::fprintf(Report, "\tBackground is filled with value: \t\t%.0f\n", static_cast<double>(background));
      if (stats.shortRings)
        std::fprintf(Report, "\tNumber of rings discarded for < 3 vertices:\t%d\n", stats.shortRings);
      if (stats.nonClosedShapes)
        std::fprintf(Report, "\tNumber of non-closed shapes discarded:\t\t%d\n", stats.nonClosedShapes);
      std::fprintf(Report, "\n");
    }
    // Runs after the channel is complete; an early return above leaves no table behind.
    if (params->attributeTable && params->layerCount > 0) WriteAttributeTable(params);
  });
  if (statsOut) *statsOut = stats;
}
