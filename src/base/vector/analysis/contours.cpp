// The contour tracer: starts found row by row, each line followed from
// corner to corner along the pixel boundaries that separate values at or
// above the level from values below it, with linear interpolation between
// pixel centres.
#include "base/vector/analysis/contours.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// Reads a raster window into memory and writes one vector line per contour found at each requested
// level. GenerateContours picks a float or a 16-bit reader by channel type; each reader fills a
// grid, takes the map frame from the file's projection and runs a ContourTracer through
// TraceLevels. For each level the tracer scans for starts, follows a line corner by corner and
// emits it in map coordinates. Corner (x, y) is the upper left corner of pixel (x, y), so pixel
// centres lie at halves. The marks show which pixels a line has used and hold for one level only.
enum Heading { EAST, SOUTH, WEST, NORTH };
// Follow goes on after a straight step or a turn alike. Stopped means the border or no-data lies
// ahead, dead end that no neighbouring pair crosses the level.
enum StepStatus { STEP_STRAIGHT, STEP_TURNED, STEP_STOPPED, STEP_DEAD_END };

// In pixels of the window, not yet in map units.
struct ContourPoint {
  double x, y;
};

// Map position of the window's corner and the pixel size; a point maps to x0 + x * dx, y0 + y *
// dy.
struct Frame {
  double x0, y0, dx, dy;
};

// Owns its grid and marks but not the layer it writes to. Level may be called repeatedly, as it
// resets what the previous level left.
template <typename T>
class ContourTracer {
 public:
  ContourTracer(std::vector<T> grid, int w, int h, double noData, bool deadEndStops, const Frame& frame,
                GDBLayer_t* layer, int field)
      : grid_(std::move(grid)),
        w_(w),
        h_(h),
        noData_(noData),
        deadEndStops_(deadEndStops),
        frame_(frame),
        layer_(layer),
        field_(field),
        marks_(static_cast<size_t>(w) * h / 8 + 1) {}

  // Rows run downwards and each row from right to left, an order TryStart and the startRow limit
  // build on. Pixel (0, 0) has neither a left nor an upper neighbour to pair with.
  void Level(double level) {
    level_ = level;
    std::fill(marks_.begin(), marks_.end(), 0);
    for (int j = 0; j < h_; ++j)
      for (int k = w_ - 1; k >= 0; --k)
        if (j != 0 || k != 0) TryStart(k, j);
  }

 private:
  bool Inside(int i, int j) const { return i >= 0 && j >= 0 && i < w_ && j < h_; }
  T At(int i, int j) const { return grid_[static_cast<size_t>(j) * w_ + i]; }
  // Outside counts as no-data, so the steps can test pixels beyond the edge without reading the
  // grid there. The value must equal noData exactly.
  bool NoData(int i, int j) const { return !Inside(i, j) || static_cast<double>(At(i, j)) == noData_; }
  // A value equal to the level counts as above it.
  bool Above(int i, int j) const { return static_cast<double>(At(i, j)) >= level_; }
  // The no-data tests come first because At does not check its indices.
  bool Cross(int ai, int aj, int bi, int bj) const {
    return !NoData(ai, aj) && !NoData(bi, bj) && Above(ai, aj) != Above(bi, bj);
  }
  void Mark(int i, int j) {
    if (!Inside(i, j)) return;
    const size_t n = static_cast<size_t>(j) * w_ + i;
    // One bit per pixel, highest bit first: pixel 10 is bit 0x20 of byte 1.
    marks_[n / 8] |= static_cast<uint8_t>(0x80 >> (n % 8));
  }
  bool Marked(int i, int j) const {
    const size_t n = static_cast<size_t>(j) * w_ + i;
    return (marks_[n / 8] & (0x80 >> (n % 8))) != 0;
  }
  // Crossing of the left/right pair whose right pixel is (i, j).
  double CrossX(int i, int j) const {
    const T a = At(i - 1, j), b = At(i, j);
    // Equal values would divide by zero, so the boundary itself is taken.
    if (a == b) return i;
    // Runs from the left centre, i - 0.5, to the right one: with i = 3, values 10 and 20 and level
    // 12 it gives 2.7.
    return i - 0.5 + (level_ - a) / (static_cast<double>(b) - a);
  }
  // Crossing of the upper/lower pair whose lower pixel is (i, j).
  double CrossY(int i, int j) const {
    const T a = At(i, j - 1), b = At(i, j);
    if (a == b) return j;
    return j - 0.5 + (level_ - a) / (static_cast<double>(b) - a);
  }

  // Moves one pixel edge on from the corner, trying left turn, straight on, then right turn, so
  // where several pairs cross the leftmost wins. Heading and corner change only when a step is
  // made.
  StepStatus ContourStep(Heading* heading, int* x, int* y, int startRow) {
    const int X = *x, Y = *y;
    // The four pixels round the corner.
    const int ul[2] = {X - 1, Y - 1}, ur[2] = {X, Y - 1}, ll[2] = {X - 1, Y}, lr[2] = {X, Y};
    auto cross = [&](const int* a, const int* b) { return Cross(a[0], a[1], b[0], b[1]); };
    auto bothNoData = [&](const int* a, const int* b) { return NoData(a[0], a[1]) && NoData(b[0], b[1]); };
    // An edge leaving the corner separates two pixels, and the line may take it only if their
    // values lie on different sides of the level.
    struct Move {
      Heading to;
      const int *a, *b;    // the pair that must cross
      const int *m1, *m2;  // the pixels marked
    };
    Move moves[3];
    switch (*heading) {
      case EAST:
        if (X == w_ || bothNoData(ur, lr)) return STEP_STOPPED;
        moves[0] = {NORTH, ul, ur, ur, nullptr};
        moves[1] = {EAST, ur, lr, ur, lr};
        moves[2] = {SOUTH, ll, lr, lr, nullptr};
        break;
      case SOUTH:
        if (Y == h_ || bothNoData(ll, lr)) return STEP_STOPPED;
        moves[0] = {EAST, ur, lr, lr, nullptr};
        moves[1] = {SOUTH, ll, lr, ll, lr};
        moves[2] = {WEST, ul, ll, ll, nullptr};
        break;
      case WEST:
        if (X == 0 || bothNoData(ul, ll)) return STEP_STOPPED;
        moves[0] = {SOUTH, ll, lr, ll, nullptr};
        moves[1] = {WEST, ul, ll, ul, ll};
        moves[2] = {NORTH, ul, ur, ul, nullptr};
        break;
      default:
        if (Y == 0 || bothNoData(ul, ur)) return STEP_STOPPED;
        moves[0] = {WEST, ul, ll, ul, nullptr};
        moves[1] = {NORTH, ul, ur, ul, ur};
        moves[2] = {EAST, ur, lr, ur, nullptr};
        break;
    }
    for (int m = 0; m < 3; ++m) {
      const Move& move = moves[m];
      if (!cross(move.a, move.b)) continue;
      // The line never climbs above the row it started from; the next move is tried instead.
      if (move.to == NORTH && Y - 1 < startRow) continue;
      // A turn marks one pixel, a straight step both pixels of the pair.
      Mark(move.m1[0], move.m1[1]);
      if (move.m2) Mark(move.m2[0], move.m2[1]);
      *heading = move.to;
      if (move.to == EAST) *x = X + 1;
      if (move.to == WEST) *x = X - 1;
      if (move.to == SOUTH) *y = Y + 1;
      if (move.to == NORTH) *y = Y - 1;
      return m == 1 ? STEP_STRAIGHT : STEP_TURNED;
    }
    return STEP_DEAD_END;
  }

  // The vertex of the heading at the corner; the offset lies to the left of
  // the heading going forward, to its right going back.
  ContourPoint Vertex(Heading heading, int x, int y, bool stopped, bool forward) const {
    const double o = forward ? 0.01 : -0.01;
    switch (heading) {
      case EAST:
        return {stopped ? x : x - 0.5, CrossY(x - 1, y) - o};
      case SOUTH:
        return {CrossX(x, y - 1) + o, stopped ? y : y - 0.5};
      case WEST:
        return {stopped ? x : x + 0.5, CrossY(x, y) + o};
      default:
        return {CrossX(x, y) - o, stopped ? y : y + 0.5};
    }
  }

  // Drops a repeated point and merges runs that share an exact x or y: (1.5, 2), (2.5, 2), (3.5,
  // 2) keeps its two ends. Slanted runs are left as they are.
  static void Keep(std::vector<ContourPoint>& points, const ContourPoint& p) {
    const size_t n = points.size();
    if (n > 0 && points[n - 1].x == p.x && points[n - 1].y == p.y) return;
    if (n >= 2) {
      const ContourPoint &a = points[n - 2], &b = points[n - 1];
      if ((a.x == b.x && b.x == p.x) || (a.y == b.y && b.y == p.y)) {
        points[n - 1] = p;
        return;
      }
    }
    points.push_back(p);
  }

  // Stopped covers both the border and no-data; only a dead end can make the caller drop the
  // contour.
  enum TraceEnd { TRACE_CLOSED, TRACE_STOPPED, TRACE_DEAD_END };

  // Follows the line until the closing corner, a stop or a dead end.
  TraceEnd Follow(std::vector<ContourPoint>& points, Heading heading, int x, int y, int closeX, int closeY,
                  int startRow, bool forward) {
    for (;;) {
      const StepStatus status = ContourStep(&heading, &x, &y, startRow);
      if (status == STEP_DEAD_END) return TRACE_DEAD_END;
      if (status == STEP_STOPPED) {
        const bool border = (heading == EAST && x == w_) || (heading == SOUTH && y == h_) ||
                            (heading == WEST && x == 0) || (heading == NORTH && y == 0);
        // A stop at no-data would only repeat the last point.
        if (border) {
          const ContourPoint p = Vertex(heading, x, y, true, forward);
          if (forward)
            Keep(points, p);
          else
            points.push_back(p);
        }
        return TRACE_STOPPED;
      }
      const ContourPoint p = Vertex(heading, x, y, false, forward);
      if (forward)
        Keep(points, p);
      else
        points.push_back(p);
      // Only the corner is compared, whatever the heading on arrival.
      if (x == closeX && y == closeY) return TRACE_CLOSED;
    }
  }

  void TryStart(int k, int j) {
    std::vector<ContourPoint> points;
    bool openStart = false;
    Heading heading;
    int x, y;
    // In the top row, or below no-data, there is no upper pixel to compare, so the line starts
    // between left and right pixel and runs SOUTH. Elsewhere it starts between upper and lower
    // pixel and runs EAST.
    if (j == 0 || (k > 0 && NoData(k, j - 1))) {
      // When both pixels are marked a line of this level has already passed here.
      if (k == 0 || (Marked(k - 1, j) && Marked(k, j)) || !Cross(k - 1, j, k, j)) return;
      const double xs = CrossX(k, j);
      // The first point lies on the upper edge of the row, the second level with the pixel
      // centres, both shifted to the left of the heading as in Vertex.
      points = {{xs + 0.01, static_cast<double>(j)}, {xs + 0.01, j + 0.5}};
      Mark(k - 1, j);
      Mark(k, j);
      openStart = true;
      heading = SOUTH;
      x = k;
      y = j + 1;
    } else {
      if ((Marked(k, j - 1) && Marked(k, j)) || At(k, j - 1) == At(k, j)) return;
      // In a run of equal pixels only the leftmost may start a line this way.
      if (k > 0 && At(k - 1, j) == At(k, j)) return;
      if (!Cross(k, j - 1, k, j)) return;
      const double ys = CrossY(k, j);
      points = {{static_cast<double>(k), ys - 0.01}, {k + 0.5, ys - 0.01}};
      Mark(k, j - 1);
      Mark(k, j);
      // With no-data to the upper left the line begins here and is not continued backwards.
      openStart = k > 0 && NoData(k - 1, j - 1);
      heading = EAST;
      x = k + 1;
      y = j;
    }
    TraceEnd end = Follow(points, heading, x, y, k, j, j, true);
    if (end == TRACE_DEAD_END) {
      // The whole contour is dropped, or ends where it got stuck, as the reader chose.
      if (!deadEndStops_) return;
      end = TRACE_STOPPED;
    }
    // A closed line loses its provisional first point on the pixel's left edge and repeats its new
    // first point at the end.
    if (end == TRACE_CLOSED && j > 0) {
      if (k > 0 && !openStart) {
        points.erase(points.begin());
        points.push_back(points.front());
      }
    } else if (k > 0 && j > 0 && !openStart) {
      if (!Backward(points, k, j)) return;
    }
    Emit(points);
  }

  // Continues the line from the start the other way round; false when the
  // whole contour is dropped.
  bool Backward(std::vector<ContourPoint>& points, int k, int j) {
    std::reverse(points.begin(), points.end());
    // After the reversal the provisional first point is last; it is removed so that the other half
    // joins on.
    points.pop_back();
    const double a = At(k - 1, j), b = At(k, j);
    // The only way back that is tried is down between the left pixel and this one, so the level
    // must lie between their values, ends included.
    if (!((a >= level_ && b <= level_) || (a <= level_ && b >= level_))) return false;
    points.push_back({CrossX(k, j) - 0.01, j + 0.5});
    Mark(k - 1, j);
    const TraceEnd end = Follow(points, SOUTH, k, j + 1, k, j, j, false);
    return end != TRACE_DEAD_END || deadEndStops_;
  }

  void Emit(std::vector<ContourPoint>& points) {
    std::vector<ContourPoint> kept;
    for (const ContourPoint& p : points)
      if (kept.empty() || kept.back().x != p.x || kept.back().y != p.y) kept.push_back(p);
    const size_t m = kept.size();
    if (m <= 1) return;
    // A line that runs out and returns over itself, such as A B A, reads the same both ways and is
    // dropped; a ring A B C A is kept.
    bool palindrome = true;
    for (size_t p = 0; p < m / 2 && palindrome; ++p)
      palindrome = kept[p].x == kept[m - 1 - p].x && kept[p].y == kept[m - 1 - p].y;
    if (palindrome) return;
    std::vector<GDBVertex> vertices;
    vertices.reserve(m);
    for (const ContourPoint& p : kept)
      vertices.push_back({frame_.x0 + p.x * frame_.dx, frame_.y0 + p.y * frame_.dy, level_});
    // If the layer gives no shape the line is skipped and tracing goes on.
    const int id = GDBCreateShape(layer_, -1);
    if (id < 0) return;
    GDBSetVertices(layer_, id, static_cast<int>(m), vertices.data());
    // The level is also every vertex's z; a negative field means no attribute is written.
    if (field_ >= 0) GDBSetValue(layer_, id, field_, level_);
  }

  std::vector<T> grid_;
  int w_, h_;
  double noData_;
  // True for the 16-bit reader, false for the float one.
  bool deadEndStops_;
  Frame frame_;
  GDBLayer_t* layer_;
  int field_;
  std::vector<uint8_t> marks_;
  double level_ = 0;
};

// Also gives the layer the file's projection. The origin is shifted by the window offset: a left
// edge of 1000 with pixels of 30 and an offset of 10 gives 1300.
Frame WindowFrame(FILE* fp, GDBLayer_t* layer, int xOffset, int yOffset) {
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBProjectionIO(fp, 0, &projection);
  GDBSetProjectionInfo(layer, &projection);
  return {projection.ul_x + xOffset * projection.pixel_x, projection.ul_y + yOffset * projection.pixel_y,
          projection.pixel_x, projection.pixel_y};
}

// Returns 0 as soon as progress answers 0; lines of finished levels stay in the layer. The
// callback is called untested, so it must not be null.
template <typename T>
int TraceLevels(ContourTracer<T>& tracer, const double* levels, int levelCount, IMPProgressFunc progress, void* data) {
  if (!progress(0.0, nullptr, data)) return 0;
  for (int i = 0; i < levelCount; ++i) {
    if (!progress(static_cast<double>(i) / levelCount, nullptr, data)) return 0;
    if (DebugMode) fprintf(stderr, "contour value=%f\n", levels[i]);
    tracer.Level(levels[i]);
  }
  progress(1.0, nullptr, data);
  return 1;
}

}  // namespace

// Reads the window in one call. An empty window or level list returns 0 before the layer is
// touched.
int ContourTraceReal(FILE* fp, int channel, int xOffset, int yOffset, int width, int height, const double* levels,
                     int levelCount, double noData, GDBLayer_t* layer, int field, IMPProgressFunc progress,
                     void* data) {
  if (levelCount < 1 || width < 1 || height < 1) return 0;
  std::vector<float> grid(static_cast<size_t>(width) * height);
  GDBRealChanIO(fp, 0, xOffset, yOffset, width, height, grid.data(), width, height, 1, &channel);
  const Frame frame = WindowFrame(fp, layer, xOffset, yOffset);
  ContourTracer<float> tracer(std::move(grid), width, height, noData, false, frame, layer, field);
  return TraceLevels(tracer, levels, levelCount, progress, data);
}

int ContourTraceInt16(FILE* fp, int channel, int xOffset, int yOffset, int width, int height, const double* levels,
                      int levelCount, double noData, GDBLayer_t* layer, int field, IMPProgressFunc progress,
                      void* data) {
  if (levelCount < 1 || width < 1 || height < 1) return 0;
  std::vector<int16_t> grid(static_cast<size_t>(width) * height);
  std::vector<int32_t> line(static_cast<size_t>(width));
  for (int j = 0; j < height; ++j) {
    GDBIntChanIO(fp, 0, xOffset, yOffset + j, width, 1, line.data(), width, 1, 1, &channel);
    // Values are narrowed to 16 bits, and noData is compared with the narrowed value.
    for (int i = 0; i < width; ++i) grid[static_cast<size_t>(j) * width + i] = static_cast<int16_t>(line[i]);
  }
  const Frame frame = WindowFrame(fp, layer, xOffset, yOffset);
  ContourTracer<int16_t> tracer(std::move(grid), width, height, noData, true, frame, layer, field);
  return TraceLevels(tracer, levels, levelCount, progress, data);
}

int GenerateContours(FILE* fp, int channel, int xOffset, int yOffset, int width, int height, const double* levels,
                     int levelCount, double noData, GDBLayer_t* layer, int field, IMPProgressFunc progress,
                     void* data) {
  if (levelCount < 1) return 0;
  // The readers need a callback, so a dummy stands in for null.
  if (!progress) progress = IMPDummyProgress;
  const int type = GDBChanType(fp, channel);
  // Unsigned 16-bit values such as 40000 do not fit the signed grid, but a float holds them
  // exactly; the remaining types take the 16-bit reader.
  if (type == GDB_CHAN_16U || type == GDB_CHAN_32R)
    return ContourTraceReal(fp, channel, xOffset, yOffset, width, height, levels, levelCount, noData, layer, field,
                            progress, data);
  return ContourTraceInt16(fp, channel, xOffset, yOffset, width, height, levels, levelCount, noData, layer, field,
                           progress, data);
}
