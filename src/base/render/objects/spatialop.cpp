// The spatial operators: the shared base (carrying coordinates into the layer's system, pixel values to shapes), then
// within, crosses, beyond, in a rectangle, within a distance, nearest and adjacent, and the edit checks' crossing hook.

#include "base/render/objects/spatialop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/pointtests.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// Answers which shapes of a layer stand in a spatial relation to a geometry, such as inside a
// polygon or nearest to a point. An operator keeps its own copies of the geometry and its
// georeference. BrokerResult lets the operand narrow the candidates, then picks the overload for
// the kind of layer, which brings the coordinates into that layer's system. Vector overloads
// mostly set the search switches and call GDBQueryLayer; raster overloads collect pixel values,
// which RasterValuesToShapes turns into joined shapes. Adjacency instead calls an installed
// analysis function.
enum { kOpenLine = 1 };

// Null until TYRNSetNeighborAnalysis installs a function; until then the adjacent operator answers
// an empty list.
TYRNNeighborAnalysis gNeighbors = nullptr;

GDBShapeIdList* NewEmpty() { return new (std::nothrow) GDBShapeIdList(nullptr, 0, 0); }

GDBGeometryType_t TypeOf(const GDBGeometryIF* geometry) { return geometry->GetGeometryType(); }

// The candidates' ids for a search: a null array with 0 for an all list
// that stores none (every shape).
void CandidateIds(const GDBShapeIdList* candidates, const int** ids, int* count) {
  // An all list that does store its ids is searched by those ids, like an explicit list.
  const bool every = candidates->IsAll() && !candidates->GetShapeIds();
  *ids = every ? nullptr : candidates->GetShapeIds();
  *count = every ? 0 : candidates->GetCount();
}

// Runs one layer search over the candidates and wraps its answer.
template <class... Args>
GDBShapeIdList* Search(TYRNVectorLayer* layer, const GDBShapeIdList* candidates, int kind, Args... args) {
  const int* ids = nullptr;
  int idCount = 0;
  CandidateIds(candidates, &ids, &idCount);
  int count = 0;
  // The trailing arguments depend on the kind of search and are passed on with the types the
  // caller gave them, which is why callers cast their vertex pointers to const first.
  int* found = GDBQueryLayer(layer->GetGDBLayer(), &count, ids, idCount, kind, args...);
  if (!found) count = 0;
  GDBShapeIdList* result = new (std::nothrow) GDBShapeIdList(found, count, 0);
  // The list owns the found ids once it exists; only a failed allocation leaves them to be freed
  // here.
  if (!result) std::free(found);
  return result;
}

// A malloc'ed vertex array, freed with its owner.
struct VertexCopy {
  GDBVertex* vertices = nullptr;
  int count = 0;
  ~VertexCopy() { std::free(vertices); }
};

// Null counts as empty here, although a null passed to the public GetResult means every shape.
// BrokerResult has already turned that null into an all list before an overload sees it.
bool Empty(const GDBShapeIdList* candidates) { return !candidates || candidates->IsEmpty(); }

}  // namespace

void TYRNSetNeighborAnalysis(TYRNNeighborAnalysis analysis) { gNeighbors = analysis; }

// ---- the base ----

GDBSpatialOp::GDBSpatialOp(const GDBGeometryIF* geometry, const TYRNGeoref* georef, GDBOperatorIF* operand)
    : GDBUnaryOp(operand) {
  // Both setters copy what they are given, so the caller keeps its geometry and georeference and
  // may drop them once the operator is made.
  SetGeometry(geometry);
  SetFrom(georef);
}

GDBSpatialOp::~GDBSpatialOp() {
  if (georef) georef->DestroyNow();
  delete geometry;
}

// Replaces the operator's copy of the georeference. Null leaves it without one, and GeorefToGeoref
// then takes the coordinates as already being in the layer's system.
void GDBSpatialOp::SetFrom(const TYRNGeoref* from) {
  if (georef) georef->DestroyNow();
  georef = nullptr;
  if (!from) return;
  // Every spatial operator names its copy alike.
  georef = new TYRNGeoref(nullptr, "GDBSpatialOpWithin");
  georef->SetFrom(from);
}

void GDBSpatialOp::SetGeometry(const GDBGeometryIF* from) {
  delete geometry;
  geometry = from ? from->Clone() : nullptr;
}

// Converts the vertices in place. They stay untouched, with 1 as the answer, when the operator has
// no georeference or its system is compatible with the target's.
int GDBSpatialOp::GeorefToGeoref(TYRNGeoref* target, GDBVertex* vertices, int count) {
  if (!georef || georef->IsGeosysCompatible(target)) return 1;
  if (!georef->Projectable(target))
    IMPError(-1, IMP_ERROR, "%s", NLSLookup("@ErrCoordNotReprojectable:Error: Coordinates are not reprojectable.\n"));
  return georef->GeorefToGeoref(target, vertices, count);
}

// Makes no spatial test: a class that does not override it answers with its operand's list, or
// with the candidates.
GDBShapeIdList* GDBSpatialOp::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  return GDBUnaryOp::GetResult(layer, candidates);
}

// The common path of the spatial operators: the operand narrows the candidates first, and the
// virtual overload for the layer's kind then searches what is left. Null means that the operand
// could make no list.
GDBShapeIdList* GDBSpatialOp::BrokerResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  // Owned across the search, which an error may leave.
  std::unique_ptr<GDBShapeIdList> shapes(GDBUnaryOp::GetResult(layer, candidates));
  if (!shapes) return nullptr;
  return GetResultBroker(layer, shapes.get());
}

// Works on a copy so that the stored geometry stays in its own system and the same operator can be
// asked about another layer. On true the caller owns the malloc'ed copy; on false there were no
// vertices or no memory, and the outputs are null and 0.
bool GDBSpatialOp::ConvertedVertices(TYRNGeoref* target, GDBVertex** vertices, int* count) {
  *vertices = nullptr;
  *count = 0;
  if (!geometry || !geometry->GetVertices() || geometry->GetCount() <= 0) return false;
  const int n = geometry->GetCount();
  GDBVertex* copy = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * static_cast<size_t>(n)));
  if (!copy) return false;
  std::memcpy(copy, geometry->GetVertices(), sizeof(GDBVertex) * static_cast<size_t>(n));
  *vertices = copy;
  *count = n;
  GeorefToGeoref(target, copy, n);
  return true;
}

// Finds the distance in the target's units by converting a second point that lies that far along
// x. For a distance of 100 at (500, 200), the second point is (600, 200); if the two convert to
// (250, 100) and (300, 100), the radius is 50. The geometry must have a vertex, so the callers
// test for a point first.
void GDBSpatialOp::CentreAndRadius(TYRNGeoref* target, double distance, GDBVertex* centre, double* radius) {
  GDBVertex point = geometry->GetVertices()[0];
  GDBVertex moved = point;
  moved.x += distance;
  GeorefToGeoref(target, &point, 1);
  GeorefToGeoref(target, &moved, 1);
  *centre = point;
  *radius = std::fabs(moved.x - point.x);
}

GDBShapeIdList* GDBSpatialOp::RasterValuesToShapes(TYRNRasterLayer* layer, int* values, int count,
                                                   const GDBShapeIdList* candidates) {
  // Takes over the malloc'ed values at once, so they are freed on every way out of the method.
  std::unique_ptr<int, decltype(&std::free)> owned(values, &std::free);
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) {
    // A value without a joined shape gives -1 and is dropped, since pixels may hold values the
    // table does not know.
    const int id = layer->ValueToShapeId(static_cast<double>(values[i]));
    if (id != -1) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  int* array = nullptr;
  if (!ids.empty()) {
    array = static_cast<int*>(std::malloc(sizeof(int) * ids.size()));
    if (!array) return nullptr;
    std::copy(ids.begin(), ids.end(), array);
  }
  std::unique_ptr<GDBShapeIdList> found(new (std::nothrow) GDBShapeIdList(array, static_cast<int>(ids.size()), 0));
  if (!found) {
    std::free(array);
    return nullptr;
  }
  // The raster search has looked at all values in the area, so the candidates are applied only
  // now. And builds a new list, and found is freed on return.
  return found->And(candidates);
}

namespace {

LayerDef DefinitionOf(const TYRNLayer* layer) {
  return LayerDef(layer->GetFilePointer(), layer->GetType(), layer->GetIndex(), 0);
}

// A one-ring start list.
const int32_t kOneRing[1] = {0};

}  // namespace

// ---- within a polygon ----

GDBSpatialOpWithin::GDBSpatialOpWithin(const GDBGeometryIF* geometry, const TYRNGeoref* georef, GDBOperatorIF* operand,
                                       int whollyWithin, int useInside)
    : GDBSpatialOp(geometry, georef, operand), whollyWithin(whollyWithin), useInside(useInside) {}

GDBShapeIdList* GDBSpatialOpWithin::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  // BrokerResult comes back to one of the two overloads below, with the operand's list as the
  // candidates.
  return BrokerResult(layer, candidates);
}

GDBShapeIdList* GDBSpatialOpWithin::GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) {
  // Another kind of geometry is answered with an empty list rather than an error, as in the other
  // operators.
  if (!geometry || TypeOf(geometry) != GDBGT_Shape || Empty(candidates)) return NewEmpty();
  VertexCopy v;
  if (!ConvertedVertices(layer->GetGeorefRef(), &v.vertices, &v.count)) return NewEmpty();
  // These switches are not arguments of the search but settings shared by the searches, so they
  // are set right before it. Otherwise the values left by another operator would apply.
  GDBSetUseInside(useInside);
  GDBSetWhollyWithin(whollyWithin);
  return Search(layer, candidates, GDB_SEARCH_POLYGON, static_cast<const GDBVertex*>(v.vertices), v.count);
}

GDBShapeIdList* GDBSpatialOpWithin::GetResult(TYRNRasterLayer* layer, const GDBShapeIdList* candidates) {
  if (!geometry || TypeOf(geometry) != GDBGT_Shape || Empty(candidates)) return NewEmpty();
  VertexCopy v;
  // Raster overloads convert into the file's georeference, not into the layer's own as the vector
  // overloads do, because the pixels are read from the file.
  if (!ConvertedVertices(layer->GetFileGeorefRef(), &v.vertices, &v.count)) return NewEmpty();
  int* values = nullptr;
  // The start list kOneRing declares the vertices to be a single ring that begins at index 0.
  const int n = GDBGetRasterWithin(DefinitionOf(layer), v.vertices, v.count, kOneRing, whollyWithin, &values);
  return RasterValuesToShapes(layer, n > 0 ? values : nullptr, n, candidates);
}

// ---- crossing the boundary ----

GDBSpatialOpCrosses::GDBSpatialOpCrosses(const GDBGeometryIF* geometry, const TYRNGeoref* georef,
                                         GDBOperatorIF* operand, int useInside)
    : GDBSpatialOp(geometry, georef, operand), useInside(useInside) {}

GDBShapeIdList* GDBSpatialOpCrosses::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  return BrokerResult(layer, candidates);
}

// Gets the crossing shapes as a difference of two searches with the same ring: those wholly within
// it, and those that reach into it at all. If the first finds {3} and the second {3, 7}, shape 7
// lies partly outside and is the answer.
GDBShapeIdList* GDBSpatialOpCrosses::GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) {
  if (!geometry || TypeOf(geometry) != GDBGT_Shape || Empty(candidates)) return NewEmpty();
  VertexCopy v;
  if (!ConvertedVertices(layer->GetGeorefRef(), &v.vertices, &v.count)) return NewEmpty();
  const GDBVertex* ring = v.vertices;
  GDBSetUseInside(useInside);
  GDBSetWhollyWithin(1);
  std::unique_ptr<GDBShapeIdList> inside(Search(layer, candidates, GDB_SEARCH_POLYGON, ring, v.count));
  GDBSetWhollyWithin(0);
  // Shapes that only touch the ring are no part of the answer; the switch
  // is the caller's again afterwards.
  struct BoundaryOff {
    // The member initialiser switches the boundary off and keeps the former setting, and the
    // destructor puts it back even if the search is left by an exception.
    int former = GDBSetUseBoundary(0);
    ~BoundaryOff() { GDBSetUseBoundary(former); }
  };
  std::unique_ptr<GDBShapeIdList> touching;
  {
    BoundaryOff off;
    touching.reset(Search(layer, candidates, GDB_SEARCH_POLYGON, ring, v.count));
  }
  // Both lists come from Search and are never inverse, so XOr can compare them. If either could
  // not be made, the answer is an empty list.
  GDBShapeIdList* result = inside && touching ? touching->XOr(inside.get()) : nullptr;
  return result ? result : NewEmpty();
}

// ---- beyond ----

GDBSpatialOpBeyond::GDBSpatialOpBeyond(const GDBGeometryIF* geometry, const TYRNGeoref* georef, GDBOperatorIF* operand)
    : GDBSpatialOp(geometry, georef, operand) {}

// ---- in a rectangle ----

GDBSpatialOpRect::GDBSpatialOpRect(const GDBGeometryIF* geometry, const TYRNGeoref* georef, GDBOperatorIF* operand,
                                   int whollyWithin, int useInside)
    : GDBSpatialOp(geometry, georef, operand), whollyWithin(whollyWithin), useInside(useInside) {}

GDBShapeIdList* GDBSpatialOpRect::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  return BrokerResult(layer, candidates);
}

GDBShapeIdList* GDBSpatialOpRect::GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) {
  if (!geometry || TypeOf(geometry) != GDBGT_Rectangle || Empty(candidates)) return NewEmpty();
  // A rectangle is given by two opposite corners. They are copied and converted one by one, so the
  // search gets the rectangle they span in the layer's system.
  GDBVertex first = geometry->GetVertices()[0], second = geometry->GetVertices()[1];
  GeorefToGeoref(layer->GetGeorefRef(), &first, 1);
  GeorefToGeoref(layer->GetGeorefRef(), &second, 1);
  GDBSetUseInside(useInside);
  GDBSetWhollyWithin(whollyWithin);
  return Search(layer, candidates, GDB_SEARCH_RECTANGLE, static_cast<const GDBVertex*>(&first),
                static_cast<const GDBVertex*>(&second));
}

// Reads the pixels under the rectangle itself, gathers their distinct values and looks these up in
// the joined table.
GDBShapeIdList* GDBSpatialOpRect::GetResult(TYRNRasterLayer* layer, const GDBShapeIdList* candidates) {
  if (!geometry || TypeOf(geometry) != GDBGT_Rectangle || Empty(candidates)) return NewEmpty();
  FILE* fp = layer->GetFilePointer();
  const int channel = layer->GetIndex();
  // Without a joined table no value can lead to a shape, so the pixels need not be read.
  if (!GDBRasterGetJoinLayer(fp, channel, nullptr)) return NewEmpty();
  const char* entry = layer->GetMetaDataEntryRef("NO_DATA_VALUE");
  // Without an entry the smallest 32-bit integer stands in as the value to skip.
  const int noData = entry ? std::atoi(entry) : INT32_MIN;

  TYRNGeoref* file = layer->GetFileGeorefRef();
  if (!file) return NewEmpty();
  GDBVertex lowerLeft = geometry->GetVertices()[0], upperRight = geometry->GetVertices()[1];
  GeorefToGeoref(file, &lowerLeft, 1);
  GeorefToGeoref(file, &upperRight, 1);
  // From here on x is a column and y a line of the raster.
  file->GeorefToRaster(&lowerLeft, 1);
  file->GeorefToRaster(&upperRight, 1);
  int firstColumn = static_cast<int>(std::floor(lowerLeft.x));
  int lastColumn = static_cast<int>(std::ceil(upperRight.x));
  int firstLine = static_cast<int>(std::floor(upperRight.y));
  int lastLine = static_cast<int>(std::ceil(lowerLeft.y));
  const int width = layer->GetXSize(), height = layer->GetYSize();
  // A rectangle wholly off the raster has to be caught before clamping, which would otherwise pull
  // it onto the edge pixels.
  if (firstColumn > width || firstLine > height || lastColumn < 0 || lastLine < 0) return NewEmpty();
  firstColumn = std::max(firstColumn, 0);
  firstLine = std::max(firstLine, 0);
  lastColumn = std::min(lastColumn, width - 1);
  lastLine = std::min(lastLine, height - 1);
  const int columns = lastColumn - firstColumn + 1;
  // A first column equal to the width passes the test above; clamping then leaves width - 1 as the
  // last column and a count of 0.
  if (columns <= 0 || lastLine < firstLine) return NewEmpty();

  std::vector<float> line(static_cast<size_t>(columns));
  // Holds each value once, so a value shared by thousands of pixels is looked up a single time.
  std::set<int> found;
  for (int y = firstLine; y <= lastLine; ++y) {
    // One line is read at a time, so the buffer stays as small as the rectangle is wide.
    GDBRealChanIO(fp, 0, firstColumn, y, columns, 1, line.data(), columns, 1, 1, &channel);
    for (float value : line) {
      // Cuts the fraction off, as ValueToShapeId does for integer keys, so the value can be
      // compared with noData.
      const int v = static_cast<int>(std::trunc(value));
      if (v != noData) found.insert(v);
    }
  }
  // The array must come from malloc, because RasterValuesToShapes releases it with free.
  int* values = found.empty() ? nullptr : static_cast<int*>(std::malloc(sizeof(int) * found.size()));
  if (values) std::copy(found.begin(), found.end(), values);
  return RasterValuesToShapes(layer, values, values ? static_cast<int>(found.size()) : 0, candidates);
}

// ---- within a distance ----

GDBSpatialOpDistance::GDBSpatialOpDistance(const GDBGeometryIF* geometry, double distance, const TYRNGeoref* georef,
                                           GDBOperatorIF* operand, int whollyWithin, int useInside)
    : GDBSpatialOp(geometry, georef, operand), distance(distance), whollyWithin(whollyWithin), useInside(useInside) {}

GDBShapeIdList* GDBSpatialOpDistance::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  return BrokerResult(layer, candidates);
}

GDBGeometryIF* GDBSpatialOpDistance::PrepareBuffShape() {
  // The buffer builder of the vector geometry library is not part of this
  // library yet: no buffer polygon can be made.
  return nullptr;
}

namespace {

// Projects p onto the line through a and b and clamps the foot to the segment. For p (5, 3), a (0,
// 0) and b (4, 0), t is 20 / 16 = 1.25, clamped to 1, so the distance is measured to b: about
// 3.16. A segment of no length takes t = 0, which avoids the division and measures to a.
double PointToSegment(const GDBVertex& p, const GDBVertex& a, const GDBVertex& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The sign tells on which side of the line from o to a the point b lies, and 0 means on it. For o
// (0, 0), a (4, 0) and b (1, 2) the result is 8, the left side with y upwards.
double Cross(const GDBVertex& o, const GDBVertex& a, const GDBVertex& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Two segments meet when the ends of each lie on different sides of the other, or on its line. The
// range tests are needed for segments on one line: (0, 0)-(1, 0) and (2, 0)-(3, 0) give four zeros
// but do not meet, as 2 is beyond 1.
bool SegmentsMeet(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c, const GDBVertex& d) {
  const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0) != (d2 > 0) || d1 == 0 || d2 == 0) && ((d3 > 0) != (d4 > 0) || d3 == 0 || d4 == 0) &&
         std::min(a.x, b.x) <= std::max(c.x, d.x) && std::min(c.x, d.x) <= std::max(a.x, b.x) &&
         std::min(a.y, b.y) <= std::max(c.y, d.y) && std::min(c.y, d.y) <= std::max(a.y, b.y);
}

double SegmentToSegment(const GDBVertex& a, const GDBVertex& b, const GDBVertex& c, const GDBVertex& d) {
  if (SegmentsMeet(a, b, c, d)) return 0;
  // Segments that do not meet are closest at an end of one of them, so four point distances are
  // enough.
  return std::min(std::min(PointToSegment(a, c, d), PointToSegment(b, c, d)),
                  std::min(PointToSegment(c, a, b), PointToSegment(d, a, b)));
}

// A chain of vertices: the query ring, or one ring of a candidate shape.
struct Chain {
  // Borrowed: the vertices must outlive the chain.
  const GDBVertex* v;
  int n;
};

// Takes the smallest distance over all pairs of edges. A chain of one vertex serves as a segment
// of no length, which is what the odd loop conditions allow. Chains are not closed here, so a ring
// has to repeat its first vertex at the end. An empty chain gives HUGE_VAL.
double ChainToChain(const Chain& p, const Chain& q) {
  double best = HUGE_VAL;
  if (p.n == 1 && q.n == 1) return std::hypot(p.v[0].x - q.v[0].x, p.v[0].y - q.v[0].y);
  for (int i = 0; i + 1 < p.n || (p.n == 1 && i == 0); ++i) {
    const GDBVertex& a = p.v[i];
    const GDBVertex& b = p.n == 1 ? p.v[0] : p.v[i + 1];
    for (int j = 0; j + 1 < q.n || (q.n == 1 && j == 0); ++j) {
      best = std::min(best, SegmentToSegment(a, b, q.v[j], q.n == 1 ? q.v[0] : q.v[j + 1]));
      if (best == 0) return 0;
    }
  }
  return best;
}

// The distance of a point to an area (0 inside it) or to a line.
double PointToQuery(const GDBVertex& p, const Chain& query, bool area) {
  // The edges alone would give a point deep inside the area a positive distance, so the inside
  // test comes first.
  if (area && PointInPolygonRings(p.x, p.y, query.v, query.n, nullptr)) return 0;
  return ChainToChain({&p, 1}, query);
}

}  // namespace

// Measures the candidates one by one instead of searching with a buffer polygon. The geometry is
// in the layer's system by then, so distance is compared in the layer's units.
GDBShapeIdList* GDBSpatialOpDistance::ShapesNearGeometry(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) {
  VertexCopy v;
  if (!ConvertedVertices(layer->GetGeorefRef(), &v.vertices, &v.count) || v.count <= 0) return NewEmpty();
  const Chain query{v.vertices, v.count};
  // An area needs a closed ring, and the smallest is a triangle with its first vertex repeated, 4
  // in all. Anything else is measured as a line.
  const bool queryArea =
      v.count >= 4 && v.vertices[0].x == v.vertices[v.count - 1].x && v.vertices[0].y == v.vertices[v.count - 1].y;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  if (!gdb) return NewEmpty();
  const int* ids = nullptr;
  int idCount = 0;
  CandidateIds(candidates, &ids, &idCount);
  std::vector<int> shapeIds;
  // A null array stands for every shape, so the ids are then collected by walking the layer.
  if (ids)
    shapeIds.assign(ids, ids + idCount);
  else
    for (int id = GDBGetFirst(gdb); id != -1; id = GDBGetNext(gdb, id)) shapeIds.push_back(id);
  std::vector<int> found;
  for (int id : shapeIds) {
    const GDBShape* shape = GDBGetShapeRef(gdb, id);
    if (!shape || shape->nVertices <= 0) continue;
    const int32_t* starts = _GDBGetRingStartList(gdb, shape);
    if (whollyWithin) {
      // Every vertex of the shape within the distance of the geometry.
      bool all = true;
      for (int i = 0; all && i < shape->nVertices; ++i)
        all = PointToQuery(shape->pasVertices[i], query, queryArea) <= distance;
      if (all) found.push_back(id);
      continue;
    }
    // The shape's area holding the geometry, or the geometry's area holding
    // the shape, is a distance of 0; else the closest pair of edges.
    const GDBVertex& first = shape->pasVertices[0];
    const bool shapeArea =
        GDBGetLayerType(gdb, 0) == GDB_LTYPE_WHOLE_POLYGONS || GDBGetLayerType(gdb, 0) == GDB_LTYPE_TOPO_AREAS;
    // Starts with the shape's first vertex, which gives 0 when the shape lies wholly inside the
    // query area. Trying one vertex is enough, because a shape that is only partly inside crosses
    // the query ring, and the edges below find that.
    double best = PointToQuery(first, query, queryArea);
    if (best > 0 && shapeArea &&
        PointInPolygonRings(query.v[0].x, query.v[0].y, shape->pasVertices, shape->nVertices, starts))
      best = 0;
    const int rings = GDBGetRingCount(gdb, shape, starts);
    // Only whether the shape is near enough matters, so the loop ends once best is within the
    // distance. With a distance of 10, rings at 25 and 8 settle the matter at the second, whatever
    // follows.
    for (int r = 0; best > distance && r < rings; ++r) {
      int from = 0, to = 0;
      if (!GDBGetRingInfo(gdb, shape, r, &from, &to, starts)) continue;
      // The end index is inclusive: a ring from 4 to 8 has 5 vertices.
      best = std::min(best, ChainToChain({shape->pasVertices + from, to - from + 1}, query));
    }
    if (best <= distance) found.push_back(id);
  }
  // At least one element is requested, since malloc(0) may return null and would look like a lack
  // of memory.
  auto* ownIds = static_cast<int*>(std::malloc(sizeof(int) * (found.empty() ? 1 : found.size())));
  if (!ownIds) return NewEmpty();
  std::copy(found.begin(), found.end(), ownIds);
  GDBShapeIdList* result = new (std::nothrow) GDBShapeIdList(ownIds, static_cast<int>(found.size()), 0);
  if (!result) std::free(ownIds);
  return result;
}

GDBShapeIdList* GDBSpatialOpDistance::GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) {
  if (!geometry || Empty(candidates)) return NewEmpty();
  TYRNGeoref* target = layer->GetGeorefRef();
  if (TypeOf(geometry) == GDBGT_Point) {
    GDBVertex centre;
    double radius = 0;
    // A point needs no buffer: its surroundings are a circle, searched with the radius in the
    // layer's units.
    CentreAndRadius(target, distance, &centre, &radius);
    GDBSetUseInside(useInside);
    GDBSetWhollyWithin(whollyWithin);
    return Search(layer, candidates, GDB_SEARCH_RADIUS, static_cast<const GDBVertex*>(&centre), radius);
  }
  if (TypeOf(geometry) != GDBGT_Shape) return NewEmpty();
  std::unique_ptr<GDBGeometryIF> buffer(PrepareBuffShape());
  // Without a buffer polygon the distance is measured shape by shape.
  if (!buffer || !buffer->GetVertices() || buffer->GetCount() <= 0) return ShapesNearGeometry(layer, candidates);
  std::vector<GDBVertex> ring(buffer->GetVertices(), buffer->GetVertices() + buffer->GetCount());
  GeorefToGeoref(target, ring.data(), static_cast<int>(ring.size()));
  GDBSetUseInside(useInside);
  GDBSetWhollyWithin(whollyWithin);
  return Search(layer, candidates, GDB_SEARCH_POLYGON, static_cast<const GDBVertex*>(ring.data()),
                static_cast<int>(ring.size()));
}

GDBShapeIdList* GDBSpatialOpDistance::GetResult(TYRNRasterLayer* layer, const GDBShapeIdList* candidates) {
  if (!geometry || Empty(candidates)) return NewEmpty();
  TYRNGeoref* file = layer->GetFileGeorefRef();
  const LayerDef def = DefinitionOf(layer);
  // Compared as an int, because kOpenLine is a constant of this file and not one of the geometry
  // type's own names.
  const int type = static_cast<int>(TypeOf(geometry));
  int* values = nullptr;
  int n = 0;
  if (type == GDBGT_Point) {
    GDBVertex centre;
    double radius = 0;
    CentreAndRadius(file, distance, &centre, &radius);
    n = GDBGetRasterRadius(def, &centre, radius, whollyWithin, &values);
  } else if (type == kOpenLine || type == GDBGT_Shape) {
    // The converted vertices are needed only for the call in this branch and are freed at its end;
    // values is a separate array and lives on.
    VertexCopy v;
    if (!ConvertedVertices(file, &v.vertices, &v.count)) return NewEmpty();
    // A line counts its distance only; a shape also its inside.
    n = type == kOpenLine
            ? GDBGetRasterDistance(def, v.vertices, v.count, nullptr, distance, whollyWithin, &values, 0)
            : GDBGetRasterDistance(def, v.vertices, v.count, kOneRing, distance, whollyWithin, &values, 1);
  } else {
    return NewEmpty();
  }
  return RasterValuesToShapes(layer, n > 0 ? values : nullptr, n, candidates);
}

// ---- nearest ----

GDBSpatialOpNearest::GDBSpatialOpNearest(const GDBGeometryIF* geometry, const TYRNGeoref* georef,
                                         GDBOperatorIF* operand)
    : GDBSpatialOp(geometry, georef, operand) {}

GDBShapeIdList* GDBSpatialOpNearest::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  return BrokerResult(layer, candidates);
}

GDBShapeIdList* GDBSpatialOpNearest::GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) {
  if (!geometry || TypeOf(geometry) != GDBGT_Point || Empty(candidates)) return NewEmpty();
  // The point is converted as a copy, so the stored geometry stays in its own system.
  GDBVertex point = geometry->GetVertices()[0];
  GeorefToGeoref(layer->GetGeorefRef(), &point, 1);
  GDBSetUseInside(0);
  return Search(layer, candidates, GDB_SEARCH_NEAREST, static_cast<const GDBVertex*>(&point));
}

// ---- adjacent ----

GDBSpatialOpAdjacent::GDBSpatialOpAdjacent(const GDBGeometryIF* geometry, const TYRNGeoref* georef,
                                           GDBOperatorIF* operand)
    : GDBSpatialOp(geometry, georef, operand) {}

GDBShapeIdList* GDBSpatialOpAdjacent::GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) {
  return BrokerResult(layer, candidates);
}

namespace {

// The neighbours of the shape the geometry names; only a shape id names
// one.
GDBShapeIdList* Neighbours(const LayerDef& def, int analysis, const GDBGeometryIF* geometry,
                           const GDBShapeIdList* candidates) {
  // The type test also makes the cast to GDBGShapeId below valid.
  if (!gNeighbors || !geometry || geometry->GetGeometryType() != GDBGT_ShapeId) return NewEmpty();
  const int* ids = nullptr;
  int idCount = 0;
  CandidateIds(candidates, &ids, &idCount);
  int count = 0;
  int* found = gNeighbors(def, analysis, ids, idCount, static_cast<const GDBGShapeId*>(geometry)->GetShapeId(), &count);
  if (!found) count = 0;
  GDBShapeIdList* result = new (std::nothrow) GDBShapeIdList(found, count, 0);
  if (!result) std::free(found);
  return result;
}

}  // namespace

GDBShapeIdList* GDBSpatialOpAdjacent::GetResult(TYRNRasterLayer* layer, const GDBShapeIdList* candidates) {
  if (Empty(candidates)) return NewEmpty();
  // Raster layers have an analysis of their own, so no choice by topology is needed as it is for
  // vector layers.
  return Neighbours(DefinitionOf(layer), TYRN_NEIGHBOR_THM_RASTER, geometry, candidates);
}

// Chooses the analysis by how the layer keeps its areas. A layer that fits none of the cases
// leaves -1 and gets an empty list.
GDBShapeIdList* GDBSpatialOpAdjacent::GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) {
  if (Empty(candidates)) return NewEmpty();
  const LayerDef def = DefinitionOf(layer);
  GDBLayer_t* shapes = def.GetGDBLayer();
  if (!shapes) return NewEmpty();
  int analysis = -1;
  switch (GDBIsTopoLayer(shapes)) {
    case GDB_TOPO_AREAS:
      analysis = TYRN_NEIGHBOR_ADJACENT_TOPO;
      break;
    case GDB_TOPO_WHOLE:
      analysis = TYRN_NEIGHBOR_ADJACENT_PLG;
      break;
    case GDB_TOPO_NONE: {
      int points = 0, lines = 0, areas = 0;
      GDBGetNumOfShapesByType(shapes, &points, &lines, &areas);
      // Without topology the layer must hold polygons alone: counts of 0 points, 0 lines and 12
      // areas qualify, while a single point among them rules the layer out.
      if (points == 0 && lines == 0 && areas > 0) analysis = TYRN_NEIGHBOR_ADJACENT_PLG;
      break;
    }
    default:
      break;
  }
  if (analysis == -1) return NewEmpty();
  return Neighbours(def, analysis, geometry, candidates);
}

// ---- the edit checks' crossing arcs ----

namespace {

// Runs the crossing operator for the edit checks and returns a malloc'ed array of ids. Null means
// the question could not be answered, for want of a valid file, a layer object or memory.
int* CrossingShapes(GDBLayer_t* layer, const GDBVertex* ring, int ringCount, int* count) {
  *count = 0;
  if (!layer || !ring || ringCount <= 0 || !layer->fp || !fpValidate(layer->fp)) return nullptr;
  TYRNVectorLayer* owner = layer->poOwner;
  if (!owner) {
    // The layer object is made on demand: it is what the operator asks.
    TYRNFile* file = fp2TYRNFile(layer->fp);
    TYRNLayer* made = file ? file->GetLayerRef(GDB_SEG_VECTOR, layer->nSegment) : nullptr;
    if (made && made->IsA("TYRNVectorLayer")) owner = static_cast<TYRNVectorLayer*>(made);
  }
  if (!owner) return nullptr;
  GDBGShape shape(ring, ringCount);
  // No georeference is given, so the ring is taken to be in the layer's own coordinates.
  GDBSpatialOpCrosses crosses(&shape, nullptr, nullptr, 1);
  // The cast to TYRNLayer selects the general GetResult, where null candidates mean every shape.
  // The vector overload would take the null for an empty list and find nothing.
  std::unique_ptr<GDBShapeIdList> list(crosses.GetResult(static_cast<TYRNLayer*>(owner), nullptr));
  if (!list) return nullptr;
  // Never null for an answer, even an empty one.
  int* ids = static_cast<int*>(std::malloc(sizeof(int) * (static_cast<size_t>(list->GetCount()) + 1)));
  if (!ids) return nullptr;
  if (list->GetCount() > 0) std::memcpy(ids, list->GetShapeIds(), sizeof(int) * static_cast<size_t>(list->GetCount()));
  *count = list->GetCount();
  return ids;
}

}  // namespace

void TYRNInstallSpatialOpHooks() {
  // Starts from the hooks already set and changes one, so that those installed by others are kept.
  GDBEditCheckHooks hooks = GDBGetEditCheckHooks();
  hooks.SpatialOpCrosses = CrossingShapes;
  GDBSetEditCheckHooks(&hooks);
}
