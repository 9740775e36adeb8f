// Plane fits over sliding windows of vertices giving strike and dip, the
// dip point layer they are written to, DEM elevations given to vertices,
// and the elevation-unit names the dip tool takes.
#include "base/raster/strikedip.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/proj/geosys.h"
#include "base/proj/lsqsolve.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/elevation.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// Slides a window of consecutive vertices along a vector layer, fits a plane to each window and
// writes strike and dip to one output point per vertex; apart from that, it drapes vertices on a
// DEM and normalises unit names. RunDipLayer reads vertices into a ring, Convert gives each its
// working metres and grid convergence, DSCalc fits the ring and GiveAngles writes the result.
// These steps share one DipContext, whose georeferencing must be decoded before the first Convert
// and whose ring must be full before DSCalc. The exported entry points run their workers inside an
// error trap that answers 0.
constexpr double kSmall = 0.00001;
constexpr double kDegrees = 57.29577951308232;
constexpr double kFoot = 0.3048;
constexpr int kVectorSegment = 116;

// Unit vector from a to b and its length.
double Direction(const double* a, const double* b, double* u) {
  double len = 0;
  for (int k = 0; k < 3; ++k) {
    u[k] = b[k] - a[k];
    len += u[k] * u[k];
  }
  len = std::sqrt(len);
  // Below kSmall the difference is left undivided, so u is not a unit vector and the caller must
  // test the returned length before using it. From (1, 1, 1) to (4, 5, 1) the length is 5 and u is
  // (0.6, 0.8, 0).
  if (len >= kSmall)
    for (int k = 0; k < 3; ++k) u[k] /= len;
  return len;
}

// Whether two unit vectors point along different lines. A direction and
// its reverse lie on one line, so both u - v and u + v are looked at; a
// component-wise comparison of magnitudes alone would take mirror-image
// directions such as (1, 1) and (1, -1) for one line.
bool Differ(const double* u, const double* v) {
  // Each axis can only clear a flag. For (0.6, 0.8, 0) and (-0.6, -0.8, 0) the first axis clears
  // same, but opposite survives all three, so the answer is false.
  bool same = true, opposite = true;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(u[k] - v[k]) >= kSmall) same = false;
    if (std::fabs(u[k] + v[k]) >= kSmall) opposite = false;
  }
  return !same && !opposite;
}

bool OnOneLine(const std::vector<double>& p, int n) {
  // Every triple i < k < j is tried, comparing the direction i to k with k to j, and the first
  // bend ends the search. Points that all coincide offer no direction to compare and count as one
  // line.
  for (int i = 0; i < n; ++i)
    for (int k = i + 1; k < n; ++k)
      for (int j = k + 1; j < n; ++j) {
        double u[3], v[3];
        // Coincident points have no direction, so such a triple says nothing about a bend; another
        // triple with distinct points still can.
        if (Direction(&p[3 * i], &p[3 * k], u) < kSmall) continue;
        if (Direction(&p[3 * k], &p[3 * j], v) < kSmall) continue;
        if (Differ(u, v)) return false;
      }
  return true;
}

// Strike and dip of the plane with orientation vector (x, y, z) = (a, b, -c).
int Orientation(double x, double y, double z, double* strike, double* dip) {
  // Scaling by the largest magnitude keeps the ratios, and so the angles, while making the kSmall
  // tests below relative: (0.002, 0, -0.001) becomes (1, 0, -0.5). A vector too small to scale
  // fails all three tests and ends as undefined.
  const double m = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
  if (m >= kSmall) {
    x /= m;
    y /= m;
    z /= m;
  }
  Debug("\nPlane N: %e * x + %e * y - %e * z = 0\n", x, y, z);
  const bool sx = std::fabs(x) < kSmall, sy = std::fabs(y) < kSmall, sz = std::fabs(z) < kSmall;
  // Compass direction of the horizontal line in the plane, between 0 and 180; y must not be zero.
  // For x = y = 1 the arctangent is -45 and the result 135.
  auto s = [&] { return 90.0 - std::atan(-x / y) * kDegrees; };
  // Angle between the plane and the horizontal, from the horizontal part of the normal over its
  // vertical part. For (1, 0, -1) it is 45.
  auto delta = [&] { return std::fabs(std::atan(std::sqrt(x * x + y * y) / z)) * kDegrees; };
  // A vertical plane is settled first because delta divides by z. With no horizontal part either
  // there is no plane, and 0 is returned with both angles at -1.
  if (sz) {
    if (sx && sy) {
      *strike = *dip = -1;
      return 0;
    }
    *dip = 90;
    *strike = sx ? 90 : sy ? 0 : s();
    return 1;
  }
  // A level plane has dip 0 but no strike, and still counts as found. Otherwise the sign of z
  // against x or y picks, of two opposite strikes, the one with the downhill side on its right.
  // For (1, 1, -1) the surface falls to the north-east, so 135 becomes 315, and 45 lies to its
  // right.
  if (sx && sy) {
    *strike = -1;
    *dip = 0;
  } else if (sy) {
    *strike = z * x > 0 ? 180 : 0;
    *dip = delta();
  } else {
    *strike = s() + (z * y < 0 ? 180 : 0);
    *dip = delta();
  }
  return 1;
}

const char* FileName(FILE* fp) {
  // The empty string replaces a null name because the result goes to %s in messages.
  const char* name = fp2name(fp);
  return name ? name : "";
}

[[noreturn]] void NoInputLayer(int segment, FILE* fp) {
  IMPError(23, IMP_ERROR, NLSLookup("@UnableToOpenInputLayer_SEG_On_FLN_:Unable to open input layer %d on file %s."),
           segment, FileName(fp));
  // Keeps the noreturn promise even if IMPError comes back, so callers may use the layer pointer
  // without another test.
  std::abort();
}

}  // namespace

int DipAngleField(GDBLayer_t* layer, const char* name) {
  const int found = GDBGetFieldIndex(layer, name);
  // An existing field is reused only when it holds doubles, since GiveAngles stores its values
  // through the double member.
  if (found >= 0 && GDBGetFieldType(layer, found) == GDB_FIELD_DOUBLE) return found;
  GDBField undefined;
  // The default of -1 is the same mark for an undefined angle that DSCalc sets.
  undefined.d = -1;
  const int index = GDBAddField(layer, name, GDB_FIELD_DOUBLE, &undefined);
  if (index < 0) IMPError(11, IMP_ERROR, "Unable to add the field %s to the output layer.\n", name);
  return index;
}

namespace {

// Grid convergence in degrees at a geographic position.
double Convergence(const DipContext* c, double longitude, double latitude) {
  Debug("\n\nCalc Convergence from Longitude/Latitude\n");
  // An earth model of "000" gives no correction, which also covers a negative ellipsoid number
  // clamped to 0 by DecodeLayerGeoref.
  if (std::atoi(c->earthModel) == 0) return 0;
  int zone = 0;
  UTMZone(longitude, latitude, &zone, nullptr);
  // Distance in radians from the zone's central meridian, 6 * zone - 183. Zone 17 has its meridian
  // at -81, so longitude -79 gives 2 degrees, or about 0.035.
  const double dl = (longitude - (6.0 * zone - 183)) / kDegrees;
  const double phi = latitude / kDegrees;
  // Past 84 degrees of latitude, or more than about 9.2 degrees from the meridian, the strike is
  // left uncorrected.
  if (std::fabs(phi) > 84 / kDegrees || std::fabs(dl) > 0.16) return 0;
  // First-order convergence, positive east of the meridian in the north: 2 degrees east at
  // latitude 43 gives 2 * 0.682, about 1.36 degrees.
  const double gamma = dl * std::sin(phi) * kDegrees;
  Debug("Zone = %d\tEllipse=%s\tConvergence=%f\n", zone, c->earthModel, gamma);
  return gamma;
}

std::string EarthCode(const DipContext* c) {
  char code[8] = "D000";
  GetEarthModel(c->geosys, code);
  return code;
}

// The georeferencing part of the context from the layer's system.
void DecodeLayerGeoref(DipContext* c, const char* layerGeosys) {
  char canonical[40] = {0};
  c->projKind = DecodeGeosys(layerGeosys, canonical);
  // Sixteen characters are the full width of a system name as Convert also builds it, and fit the
  // 20-byte field with its terminator.
  std::snprintf(c->geosys, sizeof c->geosys, "%.16s", canonical);
  size_t word = std::strcspn(c->geosys, " ");
  std::snprintf(c->projection, sizeof c->projection, "%.*s", static_cast<int>(word), c->geosys);
  // The clamp keeps the number to three digits, all that earthModel can hold with its terminator:
  // 7 becomes "007" and -1 becomes "000".
  std::snprintf(c->earthModel, sizeof c->earthModel, "%03d", std::clamp(GetEllipsoid(c->geosys), 0, 999));
  // Zero means no zone yet; for a geographic layer, Convert fills it from the first vertex.
  c->zone = 0;
  if (c->projKind == 1 || c->projKind == 2) {
    const char* p = c->geosys + 3;
    while (*p == ' ') ++p;
    c->zone = std::atoi(p);
    // The system's rows C to M lie south of the equator.
    const char row = c->geosys[10];
    // The absolute value comes first so that the sign depends on the row letter alone: zone 17 in
    // row H becomes -17.
    if (row >= 'C' && row <= 'M') c->zone = -std::abs(c->zone);
  }
}

// The working position of a newly read point.
void Convert(DipContext* c, DipPoint* p) {
  p->wx = p->x;
  p->wy = p->y;
  // Heights are brought to metres like the horizontal position, because mixed units would falsify
  // the slope: 100 feet become 30.48.
  p->wz = c->zUnit == 1 ? p->z * kFoot : p->z;
  p->convergence = 0;
  p->longitude = p->latitude = 0;
  // The padded name and the four-character earth model make 16 characters, the same width as the
  // UTM name below.
  const std::string longLat = "LONG/LAT    " + EarthCode(c);
  if (c->projKind == 1 || c->projKind == 2) {
    // Convergence needs longitude and latitude, so a projected point is transformed back first. If
    // that fails, the convergence stays 0 and the strike is written uncorrected.
    if (GCTPSimpleTransform(c->geosys, p->x, p->y, longLat.c_str(), &p->longitude, &p->latitude))
      p->convergence = Convergence(c, p->longitude, p->latitude);
  } else if (c->projKind == 3) {
    p->longitude = p->x;
    p->latitude = p->y;
    p->convergence = Convergence(c, p->x, p->y);
    // A geographic layer records no zone: the whole layer takes the zone
    // of its first vertex, so that one window never straddles two.
    if (c->zone == 0) {
      char row = 'N';
      UTMZone(p->x, p->y, &c->zone, &row);
      if (row >= 'C' && row <= 'M') c->zone = -c->zone;
    }
    // The row letter here only carries the hemisphere, C for south and N for north, and stands at
    // index 10, where DecodeLayerGeoref looks for it. Zone -17 is written as 17 with row C.
    char utm[40];
    std::snprintf(utm, sizeof utm, "UTM   %3d %c %4s", std::abs(c->zone), c->zone < 0 ? 'C' : 'N',
                  EarthCode(c).c_str());
    // Degrees cannot be fitted against heights in metres, so the working position is replaced by
    // its UTM metres.
    GCTPSimpleTransform(longLat.c_str(), p->x, p->y, utm, &p->wx, &p->wy);
  } else if (c->projKind == 6) {
    // Kind 6 has horizontal coordinates in feet; they are scaled like the heights so that all
    // three axes agree.
    p->wx = p->x * kFoot;
    p->wy = p->y * kFoot;
  }
}

void GiveAngles(DipContext* c, DipPoint* p, int dipField, int strikeField) {
  // The context holds the angles of the latest window, so this must run before the next DSCalc and
  // before the point's ring slot is reused.
  p->dip = c->dip;
  // An undefined strike stays -1 whatever the convergence.
  p->strike = c->strike < 0 ? c->strike : c->strike + p->convergence;
  // The point is stored with the coordinates as read, not the working metres, which serve only the
  // fit.
  const GDBVertex v{p->x, p->y, p->z};
  GDBSetVertices(c->outputLayer, p->shape, 1, &v);
  GDBField value;
  value.d = p->dip;
  GDBSetFieldValue(c->outputLayer, p->shape, dipField, value);
  value.d = p->strike;
  GDBSetFieldValue(c->outputLayer, p->shape, strikeField, value);
  Debug("\nVertex:\t%f\t%f\t%f", p->x, p->y, p->z);
  Debug("\nAngles:\t%f\t%f\t%f", p->dip, p->strike, p->convergence);
}

int RunDipLayer(DipContext* c, IMPProgressFunc progress, void* data) {
  const int w = c->windowSize;
  // An odd size gives each window a middle vertex to take its angles, and three points are the
  // fewest that fix a plane.
  if (w < 3 || w % 2 == 0) IMPErrInt(43, IMP_ERROR, "windowSize", w, 0);
  // The output layer is cleared before the input vertices are read for fitting, so writing onto
  // the input would destroy it.
  if (c->inputFile == c->outputFile && c->inputSegment == c->outputSegment)
    IMPError(11, IMP_ERROR, "The dip layer cannot replace its own input layer %d.\n", c->inputSegment);
  // The ring is local to this run, and the owner's destructor resets c->points on leaving, so the
  // caller's record does not keep a pointer to freed memory.
  std::vector<DipPoint> ring(w);
  struct RingOwner {
    DipContext* c;
    ~RingOwner() { c->points = nullptr; }
  } owner{c};
  c->points = ring.data();
  // Starting at -1 puts the first vertex in slot 0 after the increment.
  c->ringIndex = -1;
  c->firstWindow = 0;

  c->inputLayer = GDBGetLayer(c->inputFile, c->inputSegment);
  if (!c->inputLayer) NoInputLayer(c->inputSegment, c->inputFile);
  // A missing output layer is made below; only a format without vector
  // layers ends the run here.
  c->outputLayer = nullptr;
  int lookup = 0;
  if (!IMPTrapHere([&] { c->outputLayer = GDBGetLayer(c->outputFile, c->outputSegment); })) lookup = IMPErrno();
  if (!c->outputLayer && lookup == 338)
    IMPError(338, IMP_ERROR,
             NLSLookup("@FormatOf_FLN_DoesntSuportVectorLayers:Format of output file %s\ndoesn't support vector "
                       "layers.\n"),
             FileName(c->outputFile));
  ProjInfo_t layerGeoref{};
  InitProjInfo(&layerGeoref, 0);
  const int georeferenced = GDBGetProjectionInfo(c->inputLayer, &layerGeoref);
  if (!c->outputLayer) {
    char name[64], description[64];
    std::snprintf(name, sizeof name, "Dip%2d_%2d", c->inputSegment, c->outputSegment);
    std::snprintf(description, sizeof description, "From layer %d to %d", c->inputSegment, c->outputSegment);
    c->outputLayer = GDBCreateLayer(c->outputFile, name, description, nullptr);
    if (!c->outputLayer)
      IMPError(11, IMP_ERROR,
               NLSLookup("@UnblToCrtOutptVctLayer_FLN_FrInput_SEG_FLN_:Unable to create output vector layer "
                         "(segment)\non file %s corresponding to input layer\n%d on file %s.\n"),
               FileName(c->outputFile), c->inputSegment, FileName(c->inputFile));
    // The points are the input vertices, so they take the input layer's
    // system; the file's only when the layer has none.
    ProjInfo_t georef = layerGeoref;
    if (!georeferenced) GDBProjectionIO(c->inputFile, 0, &georef);
    GDBSetProjectionInfo(c->outputLayer, &georef);
  }
  // Must come before the first Convert, which depends on the kind, zone and earth model set here.
  DecodeLayerGeoref(c, layerGeoref.geosys);

  int total = 0, shapes = 0;
  // A first pass counts the vertices, for the size test below and as the divisor for progress.
  for (int id = GDBGetFirst(c->inputLayer); id != -1; id = GDBGetNext(c->inputLayer, id)) {
    int count = 0;
    GDBGetVerticesRef(c->inputLayer, id, &count);
    total += count;
    ++shapes;
  }
  // Tested before GDBClearLayer, so too short an input leaves the points of an existing output
  // layer in place.
  if (total < w) {
    IMPErrInt(224, IMP_WARNING, "nSumVertex", total, 0);
    return 0;
  }
  GDBClearLayer(c->outputLayer);
  const int dipField = DipAngleField(c->outputLayer, "Dip");
  const int strikeField = DipAngleField(c->outputLayer, "Strike");

  const int half = (w - 1) / 2;
  // Wraps a slot number in both directions; the second remainder is needed because % keeps the
  // sign. With w = 5, slot -1 gives -1, then 4.
  auto at = [&](int k) -> DipPoint* { return &ring[((k % w) + w) % w]; };
  int done = 0;
  char message[64];
  std::snprintf(message, sizeof message, "Angle Calculation Layer:%d", c->inputSegment);
  for (int id = GDBGetFirst(c->inputLayer); id != -1; id = GDBGetNext(c->inputLayer, id)) {
    int count = 0;
    const GDBVertex* ref = GDBGetVerticesRef(c->inputLayer, id, &count);
    // Works on a copy, so the loop does not depend on the returned pointer staying valid while
    // shapes are created and written.
    const std::vector<GDBVertex> vertices(ref, ref + count);
    // The ring is not emptied between shapes, so a window can span the end of one shape and the
    // start of the next.
    for (const GDBVertex& v : vertices) {
      // The point is created as soon as its vertex is read, keeping output in input order although
      // its angles may come later.
      const int shape = GDBCreateShape(c->outputLayer, -1);
      c->ringIndex = (c->ringIndex + 1) % w;
      DipPoint* p = &ring[c->ringIndex];
      *p = DipPoint{};
      p->x = v.x;
      p->y = v.y;
      p->z = v.z;
      p->shape = shape;
      Convert(c, p);
      // Nothing is fitted until the ring is full. With w = 5, the fifth vertex triggers the first
      // fit, and the middle point, two slots back, takes the angles.
      if (++done < w) continue;
      DSCalc(c);
      GiveAngles(c, at(c->ringIndex - half), dipField, strikeField);
      // The vertices before the first middle have no window centred on them and take the first
      // window's angles. With w = 5 and ringIndex 4, slots 5 and 6 wrap to 0 and 1, the first two
      // vertices.
      if (!c->firstWindow) {
        c->firstWindow = 1;
        for (int k = 1; k <= half; ++k) GiveAngles(c, at(c->ringIndex + k), dipField, strikeField);
      }
    }
    if (!progress(static_cast<double>(done) / total, message, data)) return 0;
  }
  // The last half window takes the angles of the final fit, still in the context. Of 7 vertices
  // with w = 5, the windows centre on 3 to 5 and this loop serves 6 and 7.
  for (int k = half - 1; k >= 0; --k) GiveAngles(c, at(c->ringIndex - k), dipField, strikeField);
  char description[64];
  std::snprintf(description, sizeof description, "From layer %d", c->inputSegment);
  GDBSyncLayer(c->outputLayer);
  GDBSegDescIO(c->outputFile, 1, kVectorSegment, GDBLayer2Segment(c->outputLayer), description);
  return 1;
}

// The channel's no-data value, when it declares one.
int ChannelNoData(FILE* fp, int channel, double* value) {
  const char* entry = GDBFetchMetaDataEntry(fp, 2, channel, "NO_DATA_VALUE");
  // Value is left untouched when the entry is absent or empty, so the caller's default stands.
  if (!entry || !*entry) return 0;
  *value = std::atof(entry);
  return 1;
}

int RunSetElev(FILE* vectorFile, FILE* demFile, int segment, int channel, IMPProgressFunc progress, void* data) {
  GDBLayer_t* layer = GDBGetLayer(vectorFile, segment);
  if (!layer) NoInputLayer(segment, vectorFile);
  const int shapes = GDBGetNumShapes(layer);
  if (shapes <= 0) {
    IMPError(11, IMP_WARNING, NLSLookup("@NoShapeInLayer_SEG_:No shape in layer %d.\n"), segment);
    return 0;
  }
  ProjInfo_t vectorGeoref{}, demGeoref{};
  InitProjInfo(&vectorGeoref, 0);
  InitProjInfo(&demGeoref, 0);
  GDBGetProjectionInfo(layer, &vectorGeoref);
  GDBProjectionIO(demFile, 0, &demGeoref);
  // Decided once for the whole layer; compatible systems skip the transform for every vertex.
  const bool reproject = !ProjCompatible(&vectorGeoref, &demGeoref);
  double noData = GETELEV_DEFAULT_NODATA;
  const int haveNoData = ChannelNoData(demFile, channel, &noData);
  progress(-1, nullptr, data);
  int done = 0;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    int count = 0;
    const GDBVertex* ref = GDBGetVerticesRef(layer, id, &count);
    std::vector<GDBVertex> vertices(ref, ref + count);
    for (GDBVertex& v : vertices) {
      // The transformed position serves only the DEM lookup; the vertex keeps its own x and y.
      double x = v.x, y = v.y;
      if (reproject && !GCTPTransform(&vectorGeoref, v.x, v.y, &demGeoref, &x, &y))
        IMPError(35, IMP_ERROR, NLSLookup("@FailedToReprojectFrom_UNITS_UNITS_:Failed to reproject from `%s' to `%s'."),
                 vectorGeoref.geosys, demGeoref.geosys);
      double z = 0;
      // Only a successful lookup changes the height, so the old z remains otherwise.
      if (GetElev(demFile, channel, x, y, &z, haveNoData, noData)) v.z = z;
    }
    if (count > 0) GDBSetVertices(layer, id, count, vertices.data());
    if (!progress(static_cast<double>(++done) / shapes, "Set Elevation", data)) {
      // Syncing on cancel keeps the heights of the shapes already finished.
      GDBSyncLayer(layer);
      return 0;
    }
  }
  GDBSyncLayer(layer);
  return 1;
}

}  // namespace

int DSCalc(DipContext* c) {
  const int n = c->windowSize;
  std::vector<double> p(3 * static_cast<size_t>(n));
  // Points are taken in slot order rather than vertex order, which does not matter because neither
  // the line test nor the fit depends on order. Each row of p is one point.
  for (int i = 0; i < n; ++i) {
    p[3 * i] = c->points[i].wx;
    p[3 * i + 1] = c->points[i].wy;
    p[3 * i + 2] = c->points[i].wz;
  }
  // Each axis shifted so that its smallest value is 1, which keeps the
  // plane a*x + b*y + c*z = 1 away from the origin for the usual windows.
  Debug("\n\n Coefficients before moving to Z = 1\n");
  // Shifting moves the plane without turning it, so the angles hold, and it removes large map
  // offsets: 500000, 500010 and 500030 become 1, 11 and 31.
  for (int k = 0; k < 3; ++k) {
    double least = p[k];
    for (int i = 1; i < n; ++i) least = std::min(least, p[3 * i + k]);
    for (int i = 0; i < n; ++i) p[3 * i + k] += 1 - least;
  }
  // Points on one line admit many planes, so no fit is tried. RunDipLayer does not look at the
  // return value; it writes the -1 angles as they are.
  if (n < 3 || OnOneLine(p, n)) {
    c->dip = c->strike = -1;
    return 0;
  }
  std::vector<double> rhs(n, 1.0), rsd(n);
  Debug("\n\n Least-Squares before normalization\n");
  // Both sides of each equation are divided by its largest term, so distant points do not dominate
  // the fit by size. A row (1, 11, 5) with right side 1 becomes about (0.09, 1, 0.45) with 0.09.
  for (int i = 0; i < n; ++i) {
    const double s = std::max({std::fabs(p[3 * i]), std::fabs(p[3 * i + 1]), std::fabs(p[3 * i + 2]), 1.0});
    if (s >= kSmall) {
      for (int k = 0; k < 3; ++k) p[3 * i + k] /= s;
      rhs[i] /= s;
    }
  }
  Debug("\n Least-Squares after normalization\n");
  double b[3] = {0, 0, 0}, qraux[3], work[3];
  int jpvt[3] = {0, 0, 0}, rank = 0, status = 0;
  dqrlsc(p.data(), n, 3, kSmall, &rank, rhs.data(), b, rsd.data(), jpvt, qraux, work, 1, &status);
  c->plane[0] = b[0];
  c->plane[1] = b[1];
  c->plane[2] = b[2];
  // The right-hand side was 1 before scaling, so d is 1, in the shifted frame and not in map
  // coordinates.
  c->plane[3] = 1;
  Debug("\nPlane Coefficients: %e %e %e\n", b[0], b[1], b[2]);
  // The third coefficient is negated because Orientation expects (a, b, -c); its choice between
  // opposite strikes depends on that sign.
  return Orientation(b[0], b[1], -b[2], &c->strike, &c->dip);
}

int DipLayer(DipContext* context, IMPProgressFunc progress, void* data) {
  // The worker calls progress without testing it, so a null callback is replaced here.
  if (!progress) progress = IMPDummyProgress;
  return IMPTrapValue(0, [&] { return RunDipLayer(context, progress, data); });
}

int SetElev(FILE* vectorFile, FILE* demFile, int segment, int channel, IMPProgressFunc progress, void* data) {
  if (!progress) progress = IMPDummyProgress;
  return IMPTrapValue(0, [&] { return RunSetElev(vectorFile, demFile, segment, channel, progress, data); });
}

int ZUnitType(char* unit) {
  if (!unit) return -1;
  // Rewrites the caller's buffer, which must be writable. Each replacement is no longer than the
  // name it replaces, so the buffer is large enough.
  if (strcasecmp(unit, "FOOT") == 0 || strcasecmp(unit, "FEET") == 0) std::strcpy(unit, "FEET");
  for (const char* metre : {"METER", "METERS", "METRES", "METRE"})
    if (strcasecmp(unit, metre) == 0) std::strcpy(unit, "METRE");
  // Exact comparison suffices because accepted spellings in whatever case have been rewritten by
  // now; other names stay unchanged and give -1.
  if (std::strcmp(unit, "METRE") == 0) return 0;
  if (std::strcmp(unit, "FEET") == 0) return 1;
  return -1;
}
