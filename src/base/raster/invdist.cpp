// Inverse-distance gridding: the points binned into cells of a grid over
// the output enlarged by the largest radius, then each pixel's neighbours
// gathered from the cells of a square window around it.
#include "base/raster/invdist.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"

namespace {

// Adds a half and cuts toward zero, so 3.33 gives 3 and 3.5 gives 4. The callers here pass ratios
// of absolute radii to absolute pixel sizes, never negative ones.
int64_t Round(double v) { return static_cast<int64_t>(std::trunc(v + 0.5)); }

// One point of a cell: its offset from the cell's corner in 1/256 of a
// pixel and its value (never exactly 0, so that a stored 0 means none).
struct CellPoint {
  int32_t column;
  uint8_t dx, dy;
  float value;
};

// Sparse storage: a grid row is a vector holding just its occupied cells, sorted by column, so
// memory follows the points rather than the grid area. Neither Put nor Visit checks the row index;
// InvDistInterp does so before calling them.
class PointGrid {
 public:
  PointGrid(int64_t rows, int64_t columns) : rows_(static_cast<size_t>(rows)), columns_(columns) {}
  // A later point of the same cell replaces the earlier one.
  void Put(int64_t r, int64_t c, uint8_t dx, uint8_t dy, float value) {
    std::vector<CellPoint>& row = rows_[static_cast<size_t>(r)];
    // The first cell not left of c is either the cell itself or the place to insert, which keeps
    // the row sorted for the binary searches here and in Visit.
    auto at = std::lower_bound(row.begin(), row.end(), c,
                               [](const CellPoint& p, int64_t column) { return p.column < column; });
    const CellPoint point{static_cast<int32_t>(c), dx, dy, value};
    if (at != row.end() && at->column == c)
      *at = point;
    else
      row.insert(at, point);
  }
  // Both column bounds are inclusive. They may lie outside the grid, since they are only compared
  // with stored columns.
  template <class F>
  void Visit(int64_t r, int64_t c0, int64_t c1, F f) const {
    const std::vector<CellPoint>& row = rows_[static_cast<size_t>(r)];
    auto at = std::lower_bound(row.begin(), row.end(), c0,
                               [](const CellPoint& p, int64_t column) { return p.column < column; });
    for (; at != row.end() && at->column <= c1; ++at) f(*at);
  }
  int64_t Rows() const { return static_cast<int64_t>(rows_.size()); }
  int64_t Columns() const { return columns_; }

 private:
  std::vector<std::vector<CellPoint>> rows_;
  int64_t columns_;
};

}  // namespace

// Runs in two stages: every layer's vertices are reprojected if needed and binned into the grid,
// then the output is computed row by row from the grid alone. A row is written as soon as it is
// done, so a stop requested through the progress function leaves the earlier rows in place.
int InvDistInterp(InvDistParams* p) {
  FILE* out = p->outputFile;
  int window[4] = {0, 0, 0, 0};
  if (p->window) {
    std::memcpy(window, p->window, sizeof window);
    CheckWin(out, "DBOW", window);
  }
  const int channel = p->outputChannel;
  CheckChan(out, "DBOC", &channel, 1);
  GDBSegCheck(p->vectorFile, p->layers, p->layerCount, 116, "DBVS");

  ProjInfo_t georef;
  InitProjInfo(&georef, 0);
  GDBProjectionIO(out, 0, &georef);
  const double dx = georef.pixel_x, dy = georef.pixel_y;
  const double adx = std::fabs(dx), ady = std::fabs(dy);
  // Written as negated comparisons so that a NaN size is refused too; both sizes are divisors
  // further on.
  if (!(adx > 0) || !(ady > 0)) IMPError(-1, IMP_ERROR, "The output raster has no pixel size.\n");
  int width = GDBChanXSize(out), height = GDBChanYSize(out);
  if (p->window) {
    width = std::min(width, window[2]);
    height = std::min(height, window[3]);
  }
  // The two radii may come in either order or with a sign; the smaller absolute value starts the
  // search and the larger one limits it.
  const double rmin = std::min(std::fabs(p->startRadius), std::fabs(p->maxRadius));
  const double rmax = std::max(std::fabs(p->startRadius), std::fabs(p->maxRadius));
  // With exponent 2 the squared distances are kept as they are, which saves the root and makes 1 /
  // g below already the inverse square.
  const bool squared = p->exponent == 2;
  const float empty = p->useEmptyValue ? p->emptyValue : FLT_MIN;

  // The margin lets points outside the output still reach its edge pixels. With a radius of 100
  // and pixels of 30 it is 3 cells, so an output 10 wide has 16 grid columns and pixel j sits in
  // column j + 3.
  const int64_t mx = Round(rmax / adx), my = Round(rmax / ady);
  const double left = georef.ul_x - mx * dx, top = georef.ul_y - my * dy;
  const double right = georef.ul_x + (width + mx) * dx, bottom = georef.ul_y + (height + my) * dy;
  const int64_t nc = static_cast<int64_t>(std::fabs(right - left) / adx);
  const int64_t nr = static_cast<int64_t>(std::fabs(bottom - top) / ady);
  PointGrid grid(nr, nc);
  int64_t points = 0;

  for (int l = 0; l < p->layerCount; ++l) {
    GDBLayer_t* layer = GDBGetLayer(p->vectorFile, p->layers[l]);
    if (!layer) continue;
    const int field = p->fieldName ? GDBGetFieldIndex(layer, p->fieldName) : -1;
    ProjInfo_t own;
    InitProjInfo(&own, 0);
    bool reproject = false;
    // A layer without a known system is taken to be in the output's coordinates, with a warning,
    // and is not transformed.
    if (GDBGetProjectionInfo(layer, &own) <= 0 && own.geosys[0] == '\0') {
      IMPError(32, IMP_WARNING, "%s",
               NLSLookup("@GeoRefUnknownOutputRasterSystem:Georeferencing unknown, output raster system used.\n"));
    } else {
      reproject = ProjCompatible(&own, &georef) == 0;
    }
    // A failed transform is raised inside this trap; the false result then raises one message for
    // the layer, outside the trap, which ends the call.
    const bool read = IMPTrapHere([&] {
      for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
        int count = 0;
        const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
        // The field is read once per shape and given to each of its vertices; without a field each
        // vertex brings its own z.
        const double fieldValue = field >= 0 ? GDBGetValue(layer, id, field) : 0;
        for (int k = 0; k < count; ++k) {
          double x = v[k].x, y = v[k].y;
          if (reproject && !GCTPTransform(&own, v[k].x, v[k].y, &georef, &x, &y)) IMPError(35, IMP_ERROR, "transform");
          // Dividing by the signed pixel size gives cell numbers that grow from the corner
          // whichever way the axes run. The negated tests on the next line also drop NaN
          // coordinates.
          const double cy = (y - top) / dy, cx = (x - left) / dx;
          if (!(cy >= 0) || !(cx >= 0) || cy >= nr || cx >= nc) continue;
          const int64_t r = static_cast<int64_t>(cy), c = static_cast<int64_t>(cx);
          const double ox = x - (left + c * dx), oy = y - (top + r * dy);
          float value = static_cast<float>(field >= 0 ? fieldValue : v[k].z);
          if (value == 0) value = FLT_MIN;
          // An offset of 7.5 in a pixel of 30 is stored as 64. The limit of 255 matters because a
          // rounded offset can reach 256, which would wrap to 0 in a byte.
          grid.Put(r, c, static_cast<uint8_t>(std::min(255.0, std::trunc(std::fabs(ox) * 256 / adx))),
                   static_cast<uint8_t>(std::min(255.0, std::trunc(std::fabs(oy) * 256 / ady))), value);
          // Counts vertices binned, including those that replaced another; it serves only to skip
          // the search when there are none.
          ++points;
        }
      }
    });
    if (!read)
      IMPError(35, IMP_ERROR, "%s",
               NLSLookup("@TroubleWithCoordConverForLayer:Trouble with coordinate conversion for layer.\n"));
  }

  if (p->progress) p->progress(-1.0, nullptr, p->progressData);
  std::vector<float> line(static_cast<size_t>(width));
  std::vector<float> distances, values;
  const double xSign = dx < 0 ? -1 : 1, ySign = dy < 0 ? -1 : 1;
  for (int i = 0; i < height; ++i) {
    for (int j = 0; j < width; ++j) {
      float result = empty;
      if (points > 0) {
        const double X = georef.ul_x + j * dx, Y = georef.ul_y + i * dy;
        double r = rmin;
        bool enough = false;
        // Each step doubles the search area. From 10 with a maximum of 30 the radii tried are 10,
        // 14.1, 20 and 28.3; the next, 40, ends the loop. The lists are rebuilt at each step
        // because the larger circle covers the smaller one again.
        while (r <= rmax) {
          distances.clear();
          values.clear();
          const int64_t wr = Round(r / ady), wc = Round(r / adx);
          const double r2 = r * r;
          for (int64_t row = i + my - wr; row <= i + my + wr; ++row) {
            if (row < 0 || row >= grid.Rows()) continue;
            grid.Visit(row, j + mx - wc, j + mx + wc, [&](const CellPoint& cp) {
              // The stored offsets are magnitudes, so the axis sign is put back here; the position
              // is good to 1/256 of a pixel.
              const double px = left + cp.column * dx + xSign * cp.dx * adx / 256;
              const double py = top + row * dy + ySign * cp.dy * ady / 256;
              const double ddx = px - X, ddy = py - Y;
              if (ddx * ddx > r2) return;
              const double d2 = ddx * ddx + ddy * ddy;
              if (d2 > r2) return;
              distances.push_back(static_cast<float>(squared ? d2 : std::sqrt(d2)));
              values.push_back(cp.value);
            });
          }
          if (static_cast<int>(distances.size()) >= p->minPoints) {
            enough = true;
            break;
          }
          r *= 1.4142135;
        }
        // A pixel whose last radius still held too few points stays empty, even if some were
        // found. The second test covers a minimum of 0, where the search succeeds with no points
        // at all.
        if (enough && !distances.empty()) {
          double sw = 0, swz = 0;
          if (!p->weighted) {
            // A point at distance 0 would divide by zero, so such points alone decide the pixel,
            // by their plain mean.
            double coincident = 0;
            int coincidentCount = 0;
            for (size_t k = 0; k < distances.size(); ++k)
              if (distances[k] == 0) {
                coincident += values[k];
                ++coincidentCount;
              }
            if (coincidentCount) {
              result = static_cast<float>(coincident / coincidentCount);
            } else {
              // For exponent 2, points at distances 1 and 2 with values 10 and 20 weigh 1 and
              // 0.25, giving 15 / 1.25 = 12.
              for (size_t k = 0; k < distances.size(); ++k) {
                double g = distances[k], w;
                if (p->exponent >= 3) {
                  double power = 1;
                  for (int e = 0; e < p->exponent; ++e) power *= g;
                  w = 1 / power;
                } else {
                  w = 1 / g;
                }
                sw += w;
                swz += w * values[k];
              }
              result = static_cast<float>(swz / sw);
            }
          } else {
            for (size_t k = 0; k < distances.size(); ++k) {
              const double d = squared ? std::sqrt(static_cast<double>(distances[k])) : distances[k];
              // Here r is the radius that succeeded. With r = 10 a point at 2 weighs 16, one at 5
              // weighs 1 and one at 10 nothing; a coincident point gets the finite weight r * r,
              // so it dominates without excluding the others.
              const double w = d == 0 ? r * r : ((r - d) / d) * ((r - d) / d);
              sw += w;
              swz += w * values[k];
            }
            // All weights are 0 when every point lies exactly on the radius; the plain mean then
            // avoids 0 / 0.
            if (sw == 0) {
              sw = 0;
              swz = 0;
              for (float z : values) swz += z;
              result = static_cast<float>(swz / values.size());
            } else {
              result = static_cast<float>(swz / sw);
            }
          }
        }
      }
      line[static_cast<size_t>(j)] = result;
    }
    if (p->progress && !p->progress(static_cast<double>(i) / height, "IDInterpolation ", p->progressData)) return 0;
    int c = channel;
    GDBRealChanIO(out, 1, 0, i, width, 1, line.data(), width, 1, 1, &c);
  }
  if (p->progress) p->progress(1.1, nullptr, p->progressData);
  if (p->useEmptyValue)
    GDBSetMetaDataEntry(out, 2, channel, "NO_DATA_VALUE", MkName("%g", static_cast<double>(p->emptyValue)));
  return 1;
}
