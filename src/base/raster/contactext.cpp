// Contact extension: the signed distances of DEM pixels from a dipping
// plane, the crossings between neighbours of opposite sign, and the
// crossings chained into polylines by nearness.
#include "base/raster/contactext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/raster/strikedip.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// Traces where a dipping plane through one observed point cuts a DEM and writes the trace as
// polylines. Run takes the first vertex of the input shape as the point, settles the angles,
// brings the point into the DEM's projection and may shrink the window, all through the shared
// ContactParms. FindCrossings then reads the window line by line and collects the crossings, Chain
// links them by nearness, and Run writes a shape per chain. The georeferencing must be read before
// the window is shrunk or a crossing placed, since both depend on the pixel size.
constexpr double kDegrees = 57.29577951308232;
// A pixel closer to the plane than this counts as lying on it: it gives one vertex at its own
// position, and its neighbours do not interpolate towards it, so the same spot is not recorded
// twice.
constexpr double kOnPlane = 1e-10;
constexpr int kVectorSegment = 116;

// Errors are expected to leave through the trap set in ContactExtension; the abort keeps the
// noreturn promise should IMPError ever come back.
[[noreturn]] void Fail(const char* message) {
  IMPError(11, IMP_ERROR, "%s", NLSLookup(message));
  std::abort();
}

// The shape at that position in layer order, -1 when there is none.
int ShapeAt(GDBLayer_t* layer, int position) {
  // Shape ids need not equal positions, so the list is walked from the first shape; a position
  // past the end stops at the -1 that ends the list.
  if (position < 0) return -1;
  int id = GDBGetFirst(layer);
  for (int k = 0; k < position && id != -1; ++k) id = GDBGetNext(layer, id);
  return id;
}

[[noreturn]] void NoVertices(const ContactParms* p) {
  IMPError(11, IMP_ERROR,
           NLSLookup("@NoVerticeInLayer_NUM_Shape_NUM_NoDipAndStrikeAngles:No vertices in the layer %d shape "
                     "%d.\nShape does not contain dip and strike angles.\n"),
           p->inputSegment, p->shapeNumber);
  std::abort();
}

// The contact point's angles from its "Dip" and "Strike" fields.
void ReadAngles(ContactParms* p, int vertices) {
  const int dip = GDBGetFieldIndex(p->inputLayer, "Dip");
  const int strike = GDBGetFieldIndex(p->inputLayer, "Strike");
  // The fields are checked before the vertex count, so a shape lacking both is reported for its
  // missing fields.
  if (dip < 0 || strike < 0) Fail("@ShapeNotContainDipAndStrikeAngle:Shape does not contain dip and strike angles.\n");
  if (vertices <= 0) NoVertices(p);
  const double d = GDBGetValue(p->inputLayer, p->shapeId, dip);
  const double s = GDBGetValue(p->inputLayer, p->shapeId, strike);
  if (d < 0 && s < 0) Fail("@NegativeDipAndStrikeAnglesUndefined:Negative dip and strike angles are undefined.\n");
  // The table holds degrees; from here on the parameters hold radians, as they do when the caller
  // supplies the angles, and Run turns them back when it writes the fields.
  p->dip = d / kDegrees;
  p->strike = s / kDegrees;
}

// The window cut to the square of the radius around the point.
void ShrinkWindow(ContactParms* p, int fileWidth, int fileHeight) {
  const double r = p->radius;
  // Floor rather than a cast, so that a position left of or above the raster gets a negative pixel
  // instead of being rounded into pixel 0.
  auto column = [&](double x) { return static_cast<int>(std::floor((x - p->upperLeftX) / p->pixelWidth)); };
  auto line = [&](double y) { return static_cast<int>(std::floor((y - p->upperLeftY) / p->pixelHeight)); };
  // The smaller and larger of both ends are taken because the sign of the pixel size decides which
  // end has the lower pixel number; a north-up file has a negative pixel height.
  int x0 = std::min(column(p->x - r), column(p->x + r)), x1 = std::max(column(p->x - r), column(p->x + r));
  int y0 = std::min(line(p->y + r), line(p->y - r)), y1 = std::max(line(p->y + r), line(p->y - r));
  int* w = p->window;
  if (x0 < w[0] || x0 >= w[0] + w[2]) x0 = w[0];
  if (y0 < w[1] || y0 >= w[1] + w[3]) y0 = w[1];
  x1 = std::min({x1, x0 + w[2] - 1, fileWidth - 1});
  y1 = std::min({y1, y0 + w[3] - 1, fileHeight - 1});
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  w[0] = x0;
  w[1] = y0;
  // An empty result becomes size 0 rather than a negative size, and FindCrossings then returns no
  // vertices.
  w[2] = std::max(0, x1 - x0 + 1);
  w[3] = std::max(0, y1 - y0 + 1);
}

// The current and the previous DEM line side by side: crossings are sought only to the left and
// upward, so two lines are enough for a window of whatever height.
struct Scan {
  std::vector<float> values, previousValues;
  std::vector<double> distances, previousDistances;
  std::vector<char> valid, previousValid;
};

// Crossings of the plane along the window's lines and columns. A crossing
// takes the elevation interpolated between the two pixels it lies between.
std::vector<GDBVertex> FindCrossings(ContactParms* p, IMPGatedProgressFunc progress) {
  // The upward normal of the plane, with strike clockwise from north. Its length is 1, so the dot
  // product below is a true signed distance: with strike 0 and dip 45 degrees it is (0.707, 0,
  // 0.707), and a pixel 10 units east and 10 units lower than the point is at distance 0.
  const double n[3] = {std::sin(p->dip) * std::cos(p->strike), -std::sin(p->dip) * std::sin(p->strike),
                       std::cos(p->dip)};
  const int x0 = p->window[0], y0 = p->window[1], width = p->window[2], height = p->window[3];
  std::vector<GDBVertex> found;
  if (width <= 0 || height <= 0) return found;
  Scan s;
  s.values.resize(width);
  s.distances.resize(width);
  s.valid.resize(width);
  s.previousValues.resize(width);
  s.previousDistances.resize(width);
  // No pixel above the first line counts as valid, which keeps the first line from being compared
  // with distances that were never computed.
  s.previousValid.assign(width, 0);
  auto at = [&](double column, double row, double z) {
    found.push_back({p->upperLeftX + column * p->pixelWidth, p->upperLeftY + row * p->pixelHeight, z});
  };
  int channel = p->demChannel;
  for (int r = 0; r < height; ++r) {
    const int row = y0 + r;
    GDBRealChanIO(p->demFile, 0, x0, row, width, 1, s.values.data(), width, 1, 1, &channel);
    for (int c = 0; c < width; ++c) {
      const float value = s.values[c];
      // A value equal to the background is still data. Distances of invalid pixels are left stale
      // from an earlier line, so the valid flag must be tested before a neighbour's distance is
      // used.
      s.valid[c] = !(value < p->background) && !std::isnan(value);
      if (!s.valid[c]) continue;
      const int column = x0 + c;
      const double dx = p->upperLeftX + column * p->pixelWidth - p->x;
      const double dy = p->upperLeftY + row * p->pixelHeight - p->y;
      const double d = n[0] * dx + n[1] * dy + n[2] * (value - p->z);
      s.distances[c] = d;
      if (std::fabs(d) < kOnPlane) {
        at(column, row, value);
        continue;
      }
      auto cross = [&](double other, float otherValue, double column2, double row2) {
        // The same sign means that the plane does not pass between the two pixels; a neighbour on
        // the plane has already put down its own vertex.
        if (std::fabs(other) < kOnPlane || other * d >= 0) return;
        // Fraction of the way to the neighbour at which the distance reaches 0: with 3 here and -1
        // there, t = 3 / 4, so the vertex lies three quarters of the way over.
        const double t = d / (d - other);
        at(column + t * (column2 - column), row + t * (row2 - row), value + t * (otherValue - value));
      };
      if (c > 0 && s.valid[c - 1]) cross(s.distances[c - 1], s.values[c - 1], column - 1, row);
      if (s.previousValid[c]) cross(s.previousDistances[c], s.previousValues[c], column, row - 1);
    }
    // Swapping the vectors makes this line the previous one without copying; the old buffers are
    // overwritten by the next read.
    std::swap(s.values, s.previousValues);
    std::swap(s.distances, s.previousDistances);
    std::swap(s.valid, s.previousValid);
    if (progress) progress(static_cast<double>(r + 1) / height);
  }
  return found;
}

// Polylines in buffer order, each grown from its last vertex to the
// nearest unused vertex closer than two pixel widths.
std::vector<std::vector<GDBVertex>> Chain(const std::vector<GDBVertex>& v, double pixelWidth) {
  // The square of two pixel widths, compared with squared distances to spare the roots: with 30 m
  // pixels the limit is 3600, or 60 m. The distance includes the height difference, so crossings
  // on a steep slope can fall into separate lines.
  const double limit = 4 * pixelWidth * pixelWidth;
  std::vector<char> used(v.size(), 0);
  std::vector<std::vector<GDBVertex>> lines;
  // A line grows at its end and not at its start, so a trace whose first vertex in buffer order
  // lies in its middle comes out as two lines. A vertex with no near neighbour becomes a line of
  // one vertex. The search costs the square of the number of crossings.
  for (size_t start = 0; start < v.size(); ++start) {
    if (used[start]) continue;
    used[start] = 1;
    std::vector<GDBVertex> line{v[start]};
    size_t last = start;
    for (;;) {
      double best = limit;
      size_t next = v.size();
      for (size_t k = 0; k < v.size(); ++k) {
        if (used[k]) continue;
        const double dx = v[k].x - v[last].x, dy = v[k].y - v[last].y, dz = v[k].z - v[last].z;
        const double d2 = dx * dx + dy * dy + dz * dz;
        // Strictly closer, so of equally near vertices the first in the buffer wins.
        if (d2 < best) {
          best = d2;
          next = k;
        }
      }
      if (next == v.size()) break;
      DebugOver(2, "%d->%d \tMin distance = %f\n", static_cast<int>(last), static_cast<int>(next), std::sqrt(best));
      used[next] = 1;
      line.push_back(v[next]);
      last = next;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Fills in the derived members of the parameters in the order the later steps need them, then
// scans, chains and writes. Progress runs from 0 to 1 twice, once for the scan and once for the
// writing.
int Run(ContactParms* p, IMPGatedProgressFunc progress) {
  if (fp2type(p->outputFile) == IDB_FORMAT) IDBSegAbortHis(p->outputFile, GDBLayer2Segment(p->outputLayer));
  p->vertexCount = 0;
  p->inputLayer = GDBGetLayer(p->inputFile, p->inputSegment);
  if (!p->inputLayer)
    IMPError(23, IMP_ERROR, NLSLookup("@UnableToOpenInputLayer_SEG_On_FLN_:Unable to open input layer %d on file %s."),
             p->inputSegment, fp2name(p->inputFile) ? fp2name(p->inputFile) : "");
  p->shapeId = ShapeAt(p->inputLayer, p->shapeNumber);
  if (p->shapeId == -1) return 0;

  char geosys[20] = {0};
  GDBGeorefIO(p->demFile, 0, geosys, &p->upperLeftX, &p->pixelWidth, &p->upperLeftY, &p->pixelHeight);
  ProjInfo_t demGeoref{}, layerGeoref{};
  InitProjInfo(&demGeoref, 0);
  InitProjInfo(&layerGeoref, 0);
  GDBProjectionIO(p->demFile, 0, &demGeoref);
  ProjInfo_t outputGeoref = demGeoref;
  GDBSetProjectionInfo(p->outputLayer, &outputGeoref);
  if (p->pixelWidth == 0 || p->pixelHeight == 0)
    IMPError(11, IMP_ERROR, "The elevation file has no pixel size to place contacts with.\n");

  int count = 0;
  const GDBVertex* vertex = GDBGetVerticesRef(p->inputLayer, p->shapeId, &count);
  if (!p->dipFlag) ReadAngles(p, count);
  // Needed even when the caller gives the angles, because the first vertex is read just below.
  if (count <= 0) NoVertices(p);
  p->x = vertex->x;
  p->y = vertex->y;
  p->z = vertex->z;
  GDBGetProjectionInfo(p->inputLayer, &layerGeoref);
  // The transform starts from the vertex's own coordinates and replaces the x and y set above; the
  // elevation is taken over unchanged.
  if (!ProjCompatible(&layerGeoref, &demGeoref) &&
      !GCTPTransform(&layerGeoref, vertex->x, vertex->y, &demGeoref, &p->x, &p->y))
    IMPError(35, IMP_ERROR, NLSLookup("@FailedToReprojectFrom_UNITS_UNITS_:Failed to reproject from `%s' to `%s'."),
             layerGeoref.geosys, demGeoref.geosys);

  // Must follow the reprojection, since the square is laid around the point in the DEM's
  // coordinates.
  if (p->radiusFlag) ShrinkWindow(p, GDBChanXSize(p->demFile), GDBChanYSize(p->demFile));
  const int dipField = DipAngleField(p->outputLayer, "Dip");
  const int strikeField = DipAngleField(p->outputLayer, "Strike");

  const std::vector<GDBVertex> crossings = FindCrossings(p, progress);
  p->vertexCount = static_cast<int>(crossings.size());
  const std::vector<std::vector<GDBVertex>> lines = Chain(crossings, p->pixelWidth);
  size_t written = 0;
  // Without crossings no shape is made, yet the call still answers 1; vertexCount tells the caller
  // that the plane missed the terrain.
  for (const std::vector<GDBVertex>& line : lines) {
    const int id = GDBCreateShape(p->outputLayer, -1);
    GDBSetVertices(p->outputLayer, id, static_cast<int>(line.size()), line.data());
    GDBField value;
    value.d = p->dip * kDegrees;
    GDBSetFieldValue(p->outputLayer, id, dipField, value);
    value.d = p->strike * kDegrees;
    GDBSetFieldValue(p->outputLayer, id, strikeField, value);
    Debug("Shape %d\tVertex in shape %d\n", id, static_cast<int>(line.size()));
    written += line.size();
    if (progress) progress(static_cast<double>(written) / static_cast<double>(crossings.size()));
  }
  GDBSyncLayer(p->outputLayer);
  char description[96];
  std::snprintf(description, sizeof description, "From channel %d layer %d shape %d", p->demChannel, p->inputSegment,
                p->shapeNumber);
  GDBSegDescIO(p->outputFile, 1, kVectorSegment, GDBLayer2Segment(p->outputLayer), description);
  return 1;
}

}  // namespace

int ContactExtension(ContactParms* parms, IMPGatedProgressFunc progress) {
  return IMPTrapValue(0, [&] { return Run(parms, progress); });
}
