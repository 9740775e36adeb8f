// The Oracle plug-in's geometry values to and from shapes: element info
// and ordinate arrays read into rings (arcs and circles densified) and
// rings written back as a geometry value of two dimensions.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "gdbfrmtsdyn/ora/orarecords.h"

namespace {

// One degree in radians, pi / 180.
constexpr double kDegree = 0.017453292519943295;
// Arcs and circles are cut into chords of at most this angle: a chord
// strays at most radius × (1 − cos 5°), about 0.0038 radius, from the arc.
constexpr double kArcStep = 10 * kDegree;

void Unsupported(const char* what, int value) { IMPError(101, IMP_ERROR, "%s %d is not supported", what, value); }

// Keeps the latest status in gORAStatus and reports only these two values. Other results, such as
// OCI_SUCCESS_WITH_INFO, pass as success.
void Check(ORASession_t* s, sword status, const char* context) {
  gORAStatus = status;
  if (status == OCI_ERROR || status == OCI_INVALID_HANDLE) _ORAReportError(s, context);
}

// Element i (from 0) of a number array as a double.
double _GetArrayValue(ORASession_t* s, const OCIArray* array, int i) {
  // An index past the end is not an error status in OCI: it comes back as success with exists at
  // 0, so it needs its own test before element is used.
  int exists = 0;
  void* element = nullptr;
  Check(s, OCICollGetElem(s ? s->env : nullptr, s ? s->err : nullptr, array, i, &exists, &element, nullptr),
        "Failure in _GetArrayValue");
  if (!exists) IMPError(101, IMP_ERROR, "%s", "Failure in _GetArrayValue... : no element at that index");
  double value = 0;
  Check(s, OCINumberToReal(s ? s->err : nullptr, static_cast<OCINumber*>(element), sizeof value, &value),
        "Failure in _GetArrayValue");
  return value;
}

// The ordinate array of one geometry value with its length and the number of ordinates per vertex,
// so that Element can read vertices by their offset.
struct Arrays {
  ORASession_t* s;
  const OCIArray* ordinates;
  int count, dims;
  // Reads the vertex that starts at ordinate p, counted from 1, while the array itself counts from
  // 0: p = 3 reads indexes 2 and 3, and index 4 for z. With dims2 at 2, or when the array ends
  // before z, z stays 0.
  GDBVertex At(int p, int dims2) const {
    // Ordinate offsets count from 1.
    if (p < 1 || p + 1 > count) IMPError(101, IMP_ERROR, "%s", "The ordinates end before the element's vertices");
    GDBVertex v{_GetArrayValue(s, ordinates, p - 1), _GetArrayValue(s, ordinates, p), 0};
    if (dims2 == 3 && p + 2 <= count) v.z = _GetArrayValue(s, ordinates, p + 1);
    return v;
  }
};

void AddRing(GDBLayer_t* layer, GDBShape* shape, const std::vector<GDBVertex>& ring) {
  if (!ring.empty()) GDBAddRingToShape(layer, shape, ring.data(), static_cast<int>(ring.size()));
}

// The arc from a through b to c as vertices from a to c.
void Arc(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c, std::vector<GDBVertex>* out) {
  // This is four times the signed area of the triangle a, b, c: positive when the points turn
  // counterclockwise, zero when they lie on one line. For (1,0), (0,1), (-1,0) it is 4, and the
  // centre below comes out as (0,0) with radius 1.
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  // In a chain of arcs the start is already there as the end of the arc before, so it is added
  // only for the first arc.
  if (out->empty()) out->push_back(a);
  if (std::fabs(d) < 1e-300) {
    // Three points on one line: the straight path through them.
    out->push_back(b);
    out->push_back(c);
    return;
  }
  const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
  const double cx = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
  const double cy = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
  const double r = std::hypot(a.x - cx, a.y - cy);
  const double start = std::atan2(a.y - cy, a.x - cx), end = std::atan2(c.y - cy, c.x - cx);
  const bool ccw = d > 0;
  double sweep = end - start;
  // atan2 gives angles from -180 to 180 degrees, so the plain difference can run the wrong way
  // round. A counterclockwise arc from 170 to -170 degrees gives -340, and a full turn added makes
  // it 20.
  if (ccw && sweep <= 0) sweep += 2 * M_PI;
  if (!ccw && sweep >= 0) sweep -= 2 * M_PI;
  // The small subtraction keeps rounding from adding a step when the sweep is a whole multiple of
  // kArcStep: a half circle gives 18 steps, not 19. At least two steps are taken, so even a very
  // short arc keeps a vertex between its ends.
  const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / kArcStep - 1e-9)));
  for (int k = 1; k < steps; ++k) {
    const double t = static_cast<double>(k) / steps, angle = start + sweep * t;
    // z runs evenly from a to c; the z of the middle point b is not used on a curved arc.
    out->push_back({cx + r * std::cos(angle), cy + r * std::sin(angle), a.z + (c.z - a.z) * t});
  }
  // The end is stored as given rather than computed, so the next arc starts exactly on it and a
  // closed chain keeps equal first and last vertices.
  out->push_back(c);
}

// The circle through three points as a closed ring of 37 vertices.
std::vector<GDBVertex> Circle(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c) {
  // d1, d2 and d3 are the dot products of the two sides that meet at a, b and c; from them come
  // the weights that place the centre. For (1,0), (0,1), (-1,0) they are 2, 0 and 2, so sum is 4,
  // the centre is (0,0) and r is 1.
  const double d1 = (b.x - a.x) * (c.x - a.x) + (b.y - a.y) * (c.y - a.y);
  const double d2 = (a.x - b.x) * (c.x - b.x) + (a.y - b.y) * (c.y - b.y);
  const double d3 = (a.x - c.x) * (b.x - c.x) + (a.y - c.y) * (b.y - c.y);
  const double c1 = d2 * d3, c2 = d3 * d1, c3 = d1 * d2, sum = c1 + c2 + c3;
  // The sum is four times the square of the triangle's area, so it is zero when the points lie on
  // one line or two of them coincide. The divisions below need it to be nonzero.
  if (sum == 0) IMPError(101, IMP_ERROR, "%s", "The three points of a circle lie on one line");
  const double x = ((c2 + c3) * a.x + (c3 + c1) * b.x + (c1 + c2) * c.x) / (2 * sum);
  const double y = ((c2 + c3) * a.y + (c3 + c1) * b.y + (c1 + c2) * c.y) / (2 * sum);
  const double r = 0.5 * std::sqrt((d1 + d2) * (d2 + d3) * (d3 + d1) / sum);
  std::vector<GDBVertex> ring;
  for (int i = 0; i <= 36; ++i) {
    // The remainder brings the last vertex back to angle 0, so it equals the first exactly and the
    // ring passes an exact test for closure. The ring starts at angle 0, not at one of the three
    // given points.
    const double angle = (i % 36) * kArcStep;
    ring.push_back({x + r * std::cos(angle), y + r * std::sin(angle), 0});
  }
  return ring;
}

// Turns one element info triplet into rings. offset counts ordinates from 1, and end is the first
// ordinate past the element, so offset 1 and end 9 in two dimensions give four vertices.
void Element(const Arrays& in, GDBLayer_t* layer, GDBShape* shape, int offset, int type, int interpretation, int end) {
  const int dims = in.dims;
  if (type == 1) {
    // For points the interpretation is their number, and each point becomes a ring of one vertex.
    // Zero or a negative number adds nothing.
    for (int k = 0; k < std::max(interpretation, 0); ++k) AddRing(layer, shape, {in.At(offset + k * dims, dims)});
    return;
  }
  const bool line =
      type == 2 || type == 3 || type == 1003 || type == 1005 || type == 2002 || type == 2003 || type == 2005;
  if (!line) Unsupported("Element type", type);
  std::vector<GDBVertex> ring;
  switch (interpretation) {
    case 1:
      for (int p = offset; p < end; p += dims) ring.push_back(in.At(p, dims));
      break;
    case 2: {
      std::vector<GDBVertex> points;
      for (int p = offset; p < end; p += dims) points.push_back(in.At(p, dims));
      // Arcs share their end points, so n arcs need 2n + 1 vertices: five give the arcs 0-1-2 and
      // 2-3-4, while four raise the error.
      if (points.size() < 3 || points.size() % 2 == 0)
        IMPError(101, IMP_ERROR, "An arc string of %d vertices is not a chain of three-point arcs",
                 static_cast<int>(points.size()));
      // Each arc is its start, a point on it and its end; the end starts the next.
      for (size_t k = 0; k + 2 < points.size(); k += 2) Arc(points[k], points[k + 1], points[k + 2], &ring);
      break;
    }
    case 3: {
      const GDBVertex a = in.At(offset, 2), b = in.At(offset + 2, 2);
      // Two opposite corners become a closed ring of five vertices: (0,0) and (4,2) give (0,0),
      // (0,2), (4,2), (4,0), (0,0).
      ring = {{a.x, a.y, 0}, {a.x, b.y, 0}, {b.x, b.y, 0}, {b.x, a.y, 0}, {a.x, a.y, 0}};
      break;
    }
    case 4:
      ring = Circle(in.At(offset, 2), in.At(offset + 2, 2), in.At(offset + 4, 2));
      break;
    default:
      Unsupported("Interpretation", interpretation);
  }
  AddRing(layer, shape, ring);
}

int Int(ORASession_t* s, const OCINumber* n, const char* context) {
  int32_t v = 0;
  Check(s, OCINumberToInt(s ? s->err : nullptr, n, sizeof v, OCI_NUMBER_SIGNED, &v), context);
  return v;
}

}  // namespace

// A missing value or a NULL type is not a failure: it gives 1 with *gtype at -1. The result is 0
// only when the number cannot be converted.
int _ORAGetSdoGType(ORASession_t* s, void* object, void* indicator, int* gtype) {
  return IMPTrapCallValue(0, [&] {
    const auto* g = static_cast<const OCISdoGeometry*>(object);
    const auto* ind = static_cast<const OCISdoGeometryInd*>(indicator);
    *gtype = !g || !ind || ind->gtype == -1 ? -1 : Int(s, &g->gtype, "Failure in _ORAGetSdoGType");
    return 1;
  });
}

// Replaces the shape's contents with the geometry value. The old vertices go first, so a NULL
// geometry returns 1 with an empty shape; 0 means the value could not be read.
int _ORAGetSdoGeometry(ORASession_t* s, void* object, void* indicator, GDBLayer_t* layer, GDBShape* shape) {
  std::free(shape->pasVertices);
  shape->pasVertices = nullptr;
  shape->nVertices = 0;
  int32_t* starts = _GDBGetRingStartList(layer, shape);
  if (starts) starts[0] = 0;
  const auto* g = static_cast<const OCISdoGeometry*>(object);
  const auto* ind = static_cast<const OCISdoGeometryInd*>(indicator);
  if (!g || !ind || ind->atomic == -1) return 1;
  int gtype = -1;
  if (!_ORAGetSdoGType(s, object, indicator, &gtype)) return 0;
  // Zero stands for a type that cannot be read, and is reported inside the trap below, where
  // raising an error is allowed. Codes 1 to 9 carry no dimension digit and are read as
  // two-dimensional.
  int dims = 0;
  if ((gtype >= 1 && gtype <= 9) || (gtype >= 2000 && gtype <= 2009)) dims = 2;
  if (gtype >= 3000 && gtype <= 3009) dims = 3;
  return IMPTrapCallValue(0, [&] {
    if (!dims) Unsupported("Geometry type", gtype);
    // An indicator of 0 means the value is present. A point that is present decides the result,
    // and the two arrays are then not read.
    if (ind->point.atomic == 0) {
      if (ind->point.x != 0 || ind->point.y != 0)
        IMPError(101, IMP_ERROR, "%s", "Failure in _ORAGetSdoPoint... : the point has no x or y");
      GDBVertex v{g->point.x.value, g->point.y.value, 0};
      if (dims == 3 && ind->point.z == 0) v.z = g->point.z.value;
      AddRing(layer, shape, {v});
      return 1;
    }
    if (ind->elemInfo != 0 || ind->ordinates != 0) Unsupported("A geometry without point or arrays, type", gtype);
    sb4 infoCount = 0, ordinateCount = 0;
    Check(s, OCICollSize(s ? s->env : nullptr, s ? s->err : nullptr, g->elemInfo, &infoCount),
          "Failure in _ORAAllocateVerticesBuffer");
    Check(s, OCICollSize(s ? s->env : nullptr, s ? s->err : nullptr, g->ordinates, &ordinateCount),
          "Failure in _ORAAllocateVerticesBuffer");
    if (infoCount % 3 != 0)
      IMPError(101, IMP_ERROR, "The element info's %d numbers are not triplets", static_cast<int>(infoCount));
    const Arrays in{s, g->ordinates, ordinateCount, dims};
    const int triplets = infoCount / 3;
    // These two follow a compound element, whose header triplet is followed by as many triplets as
    // its interpretation says. With two parts, left starts at 3, is 2 at the first part and 1 at
    // the last, and compound ends at the triplet after them.
    bool compound = false;
    int left = 0;
    for (int i = 0; i < triplets; ++i) {
      if (compound && --left <= 0) compound = false;
      const int offset = static_cast<int>(_GetArrayValue(s, g->elemInfo, 3 * i));
      const int type = static_cast<int>(_GetArrayValue(s, g->elemInfo, 3 * i + 1));
      const int interpretation = static_cast<int>(_GetArrayValue(s, g->elemInfo, 3 * i + 2));
      // A header has no vertices of its own; it only starts the count for the parts that follow.
      if (type == 4 || type == 5 || type == 1005 || type == 2005) {
        compound = true;
        left = interpretation + 1;
        continue;
      }
      // The last element runs to the end of the array. The offset is one past it because offsets
      // count from 1: ten ordinates give 11.
      int end = ordinateCount + 1;
      if (i + 1 < triplets)
        end = static_cast<int>(_GetArrayValue(s, g->elemInfo, 3 * (i + 1))) + (compound && left > 1 ? dims : 0);
      Element(in, layer, shape, offset, type, interpretation, end);
    }
    return 1;
  });
}

namespace {

// 3 when the ring's first and last vertex meet in x and y, else 2.
int _ORAVerifyIfShapeIsPoly(const GDBVertex* v, int count) {
  if (count <= 0) {
    Debug("Failure in _ORAVerifyIfShapeIsPoly\n");
    return -1;
  }
  // The comparison is exact and leaves z out, so ends that differ by rounding count as open.
  return v[0].x == v[count - 1].x && v[0].y == v[count - 1].y ? 3 : 2;
}

// OCICollAppend stores a copy of the element, so the local number may go out of scope. The null
// indicator pointer marks the element as not NULL.
void AppendNumber(ORASession_t* s, OCIArray* array, double value, const char* context) {
  OCINumber n;
  Check(s, OCINumberFromReal(s->err, &value, sizeof value, &n), context);
  Check(s, OCICollAppend(s->env, s->err, &n, nullptr, array), context);
}

}  // namespace

// Builds the value in f->geometryObject for the file at the head of gORAFiles, so the caller must
// have put its file there first. Returns 0 if there is no file or session, or if a step fails.
int _ORASetSdoGeometry(ORASession_t* s, GDBShape* shape, GDBLayer_t* layer) {
  ORAFile_t* f = gORAFiles;
  if (!f || !s) return 0;
  return IMPTrapCallValue(0, [&] {
    // _ORASetAllocSdoObject: a new value and its indicators.
    if (f->geometryObject) OCIObjectFree(s->env, s->err, f->geometryObject, 0);
    // Both pointers are cleared before the new object is made, so a failure on the way cannot
    // leave them pointing at the freed one. The indicator needs no free of its own, since it
    // belongs to the object.
    f->geometryObject = f->geometryIndicator = nullptr;
    // The type is looked up once and kept in the session; later geometries reuse it, which saves a
    // call to the server for each row.
    OCIType* type = s->geometryType;
    if (!type)
      Check(s,
            OCITypeByName(s->env, s->err, s->svc, "MDSYS", 5, "SDO_GEOMETRY", 12, nullptr, 0, OCI_DURATION_SESSION,
                          OCI_TYPEGET_ALL, &type),
            "Fsilure in _ORASetAllocSdoObject");
    s->geometryType = type;
    Check(s,
          OCIObjectNew(s->env, s->err, s->svc, OCI_TYPECODE_OBJECT, type, nullptr, OCI_DURATION_SESSION, 0,
                       &f->geometryObject),
          "Fsilure in _ORASetAllocSdoObject");
    Check(s, OCIObjectGetInd(s->env, s->err, f->geometryObject, &f->geometryIndicator),
          "Fsilure in _ORASetAllocSdoObject");
    auto* g = static_cast<OCISdoGeometry*>(f->geometryObject);
    auto* ind = static_cast<OCISdoGeometryInd*>(f->geometryIndicator);
    const int vertices = shape ? shape->nVertices : 0;
    if (vertices <= 0) return 1;  // every indicator stays NULL: a NULL geometry
    const int rings = GDBGetRingCount(layer, shape, nullptr);
    // _ORASetSdoGType; the ring roles decide it for several rings.
    struct Ring {
      // first is an index into the shape's vertices, and type is the element type written for the
      // ring.
      int first, count, type;
    };
    std::vector<Ring> parts;
    int gtype = vertices == 1 ? 2001 : vertices == 2 ? 2002 : 0;
    if (!gtype) {
      int first = 0, last = -1;
      if (rings <= 1) {
        // The test gives 3 for a closed ring and 2 for an open one, which makes the type 2003 or
        // 2002.
        gtype = 2000 + _ORAVerifyIfShapeIsPoly(shape->pasVertices, vertices);
        parts.push_back({0, vertices, gtype == 2003 ? 3 : 2});
      } else {
        // A closed ring inside the last outer ring is its hole; one
        // outside it starts a new polygon, so multi-polygons keep their
        // parts. Several open rings are a multi-line.
        int outer = -1, polygons = 0, lines = 0;
        for (int r = 0; r < rings && GDBGetRingInfo(layer, shape, r, &first, &last, nullptr); ++r) {
          const int n = last - first + 1;
          const GDBVertex* v = shape->pasVertices + first;
          int role = n == 1 ? 1 : n == 2 ? 2 : _ORAVerifyIfShapeIsPoly(v, n) == 3 ? 1003 : 2;
          if (role == 1003 && outer >= 0) {
            const double point[2] = {v[0].x, v[0].y};
            // Only the ring's first vertex is tested, and only against the latest outer ring, so a
            // hole is recognised when it comes after its own outer ring and before the next one.
            if (GDBIsPointInsideVertices(point, parts[static_cast<size_t>(outer)].count,
                                         shape->pasVertices + parts[static_cast<size_t>(outer)].first, nullptr))
              role = 2003;
          }
          // The index is taken before the push below, so it is the place this ring is about to get
          // in parts.
          if (role == 1003) outer = static_cast<int>(parts.size()), ++polygons;
          if (role == 2) ++lines;
          parts.push_back({first, n, role});
        }
        // What remains are holes and single points. An outer ring with its hole gives 2003, two
        // separate outer rings 2007, two open rings 2006, and an open ring followed by a single
        // point 2004.
        const int rest = static_cast<int>(parts.size()) - polygons - lines;
        const bool closed = _ORAVerifyIfShapeIsPoly(shape->pasVertices + parts[0].first, parts[0].count) == 3;
        if (closed && polygons > 0)
          gtype = polygons > 1 ? 2007 : 2003;
        else if (!closed && lines > 0 && polygons == 0 && rest == 0)
          gtype = lines > 1 ? 2006 : 2002;
        else
          gtype = 2004;
      }
    }
    int32_t value = gtype;
    Check(s, OCINumberFromInt(s->err, &value, sizeof value, OCI_NUMBER_SIGNED, &g->gtype),
          "Failure in _ORASetSdoGType");
    // Indicators start as NULL, so each attribute that is filled must also have its indicator set
    // to 0, or the server would take it as NULL.
    ind->atomic = ind->gtype = 0;
    // _ORASetSdoSrId.
    if (!f->srid) f->srid = _ORAGeosysToSrId(s, f->projection.geosys);
    if (f->srid == -1) {
      // Zero means not looked up yet. Putting it back before raising the error makes the next
      // geometry look the projection up again instead of using -1 as an SRID.
      f->srid = 0;
      IMPError(101, IMP_ERROR, "Failure in _ORASetSdoSrId... : the projection \"%s\" has no SRID",
               f->projection.geosys);
    }
    value = f->srid;
    Check(s, OCINumberFromInt(s->err, &value, sizeof value, OCI_NUMBER_SIGNED, &g->srid), "Failure in _ORASetSdoSrId");
    ind->srid = 0;
    if (gtype == 2001) {
      // _ORASetSdoPoint: x and y; z is not written.
      f->pointGeometry = 1;
      Check(s, OCINumberFromReal(s->err, &shape->pasVertices[0].x, sizeof(double), &g->point.x),
            "Failure in _ORASetSdoPoint");
      Check(s, OCINumberFromReal(s->err, &shape->pasVertices[0].y, sizeof(double), &g->point.y),
            "Failure in _ORASetSdoPoint");
      // z stays NULL, and so do both arrays; _ORAGetSdoGeometry reads such a value back through
      // its point branch.
      ind->point.atomic = ind->point.x = ind->point.y = 0;
      return 1;
    }
    f->pointGeometry = 0;
    // Only a shape of two vertices arrives here without parts, and it is written as one line.
    if (parts.empty()) parts.push_back({0, vertices, 2});
    for (const Ring& r : parts) {
      int type = r.type;
      if (rings > 1 && r.count > 2 && type == 3) type = 1003;
      // Each vertex takes two ordinates and offsets count from 1, so a ring that starts at vertex
      // 5 has offset 11.
      AppendNumber(s, g->elemInfo, 2.0 * r.first + 1, "Failure in _ORASetSdoElemInfo");
      AppendNumber(s, g->elemInfo, type, "Failure in _ORASetSdoElemInfo");
      // Interpretation 1 means straight segments, so arcs and circles that were cut into chords on
      // reading are written back as those chords.
      AppendNumber(s, g->elemInfo, 1, "Failure in _ORASetSdoElemInfo");
    }
    // All vertices are written in order without gaps; the offsets above rely on that.
    for (int i = 0; i < vertices; ++i) {
      AppendNumber(s, g->ordinates, shape->pasVertices[i].x, "Failure in _ORASetSdoOrdinates");
      AppendNumber(s, g->ordinates, shape->pasVertices[i].y, "Failure in _ORASetSdoOrdinates");
    }
    ind->elemInfo = ind->ordinates = 0;
    return 1;
  });
}
