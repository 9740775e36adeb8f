// The clipping toolkits: the vector toolkit's clipping path and its cutting of polygons and lines, the raster
// toolkit's slice burnt from the area and its filling of pixels outside with no data, and the mediator over both.

#include "base/render/renderers/clippingtoolkit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdbgeometry.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/nearest.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/tempnames.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnresample.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/geometry/clipshape.h"

namespace {

using Ring = std::vector<GDBVertex>;

// Vertices in place from one georef's system into another's: nothing to
// do without either, for the same one or for compatible systems; 0 when
// the systems cannot be converted.
int Convert(TYRNGeoref* from, TYRNGeoref* to, GDBVertex* vertices, int count) {
  // The null tests come first because the system comparison is made on the georefs themselves.
  // Returning 1 with the vertices untouched lets callers treat a missing georef just like a
  // finished conversion.
  if (!from || !to || from == to || from->IsGeosysCompatible(to)) return 1;
  if (!from->Projectable(to)) return 0;
  return from->GeorefToGeoref(to, vertices, count);
}

// The ring of a geometry: a rectangle's or a raster's outline closed, any
// other geometry's vertices as they are.
Ring Outline(const GDBGeometryIF* geometry) {
  // A geometry without vertices gives an empty ring, which the callers test for before they take
  // its first vertex or hand it to the clipper.
  const GDBVertex* v = geometry->GetVertices();
  const int n = geometry->GetCount();
  if (!v || n <= 0) return {};
  // A rectangle stores two opposite corners, so its ring has to be spelled out: (0,0) and (4,2)
  // become (0,0), (4,0), (4,2), (0,2), (0,0).
  if (geometry->GetGeometryType() == GDBGT_Rectangle && n == 2)
    return {{v[0].x, v[0].y, 0}, {v[1].x, v[0].y, 0}, {v[1].x, v[1].y, 0}, {v[0].x, v[1].y, 0}, {v[0].x, v[0].y, 0}};
  Ring ring(v, v + n);
  // A raster's outline may be stored open, as the four corners BitmapOf gives it are. The first
  // vertex is repeated unless the last one already equals it in x and y.
  if (geometry->GetGeometryType() == GDBGT_Raster &&
      (ring.front().x != ring.back().x || ring.front().y != ring.back().y))
    ring.push_back(ring.front());
  return ring;
}

// Calls visit(part) for each part the geometry's iterator yields.
template <class Visit>
void ForEachPart(const GDBGeometryIF* geometry, Visit visit) {
  // The iterator is handed over to the caller, so the unique_ptr deletes it at the end, also when
  // a visit throws.
  std::unique_ptr<GDBGeometryIterator> it(geometry->GetIterator());
  for (it->First(); !it->IsDone(); it->Next()) visit(it->Current());
}

// The contour only borrows the ring's storage for the call. Callers reuse or destroy their ring
// right afterwards while the polygon lives on, so this depends on gpc_add_contour copying the
// vertices.
void AddRing(gpc_polygon* polygon, Ring& ring, int hole) {
  if (ring.empty()) return;
  gpc_contour contour = {int(ring.size()), ring.data()};
  gpc_add_contour(polygon, &contour, hole);
}

// A geometry's rings (multi-geometries part by part), moved from its
// georef into the toolkit's; rings that cannot be moved are left out.
void AddGeometryRings(gpc_polygon* polygon, const GDBGeometryIF* geometry, TYRNGeoref* from, TYRNGeoref* to) {
  // Nested multi-geometries are walked by recursion, and their rings all join one flat polygon
  // with hole flag 0. Which areas are filled is then left to the clipper's even-odd reading of
  // overlapping rings.
  ForEachPart(geometry, [&](const GDBGeometryIF* part) {
    if (part->GetGeometryType() == GDBGT_MultiGeometry) {
      AddGeometryRings(polygon, part, from, to);
      return;
    }
    // Outline returns a copy, so the conversion in place does not move the geometry's own
    // vertices.
    Ring ring = Outline(part);
    if (!ring.empty() && Convert(from, to, ring.data(), int(ring.size()))) AddRing(polygon, ring, 0);
  });
}

// The contours as a multi-geometry of closed rings in the target's
// coordinates; null when none is left.
GDBGeometryIF* ToMultiGeometry(const gpc_polygon& polygon, TYRNGeoref* from, TYRNGeoref* to) {
  // Hole flags are not carried over: each contour, outline or hole, becomes a part of its own. The
  // caller owns the returned geometry.
  auto* multi = new GDBGMultiGeometry();
  int parts = 0;
  for (int c = 0; c < polygon.count; ++c) {
    const gpc_contour& contour = polygon.contours[c];
    Ring ring(contour.vertices, contour.vertices + contour.count);
    // The clipper's contours close implicitly, whereas the geometry's ring names its first vertex
    // again: four vertices become five.
    ring.push_back(ring.front());
    if (!Convert(from, to, ring.data(), int(ring.size()))) continue;
    const GDBGShape part(ring.data(), int(ring.size()));
    multi->AddGeometry(&part);
    ++parts;
  }
  if (parts) return multi;
  delete multi;
  return nullptr;
}

// Null for a layer that is not a vector layer. Convert then leaves the coordinates alone, so they
// count as lying in the toolkit's system already.
TYRNGeoref* LayerGeoref(TYRNLayer* layerObject) {
  auto* vectorLayer = dynamic_cast<TYRNVectorLayer*>(layerObject);
  return vectorLayer ? vectorLayer->GetGeorefRef() : nullptr;
}

// Twice the signed area of a contour (closed implicitly) and its length
// around.
double SignedArea2(const gpc_contour& c) {
  // The shoelace sum. Starting j at the last vertex adds the closing edge first. The square (0,0),
  // (2,0), (2,2), (0,2) gives 0 + 0 + 4 + 4 = 8, twice its area of 4; the opposite winding gives
  // -8, which is why callers take the absolute value.
  double a = 0;
  for (int i = 0, j = c.count - 1; i < c.count; j = i++)
    a += c.vertices[j].x * c.vertices[i].y - c.vertices[i].x * c.vertices[j].y;
  return a;
}

// Walks the edges as SignedArea2 does, including the one from the last vertex back to the first; a
// square of side 2 gives 8.
double Perimeter(const gpc_contour& c) {
  double p = 0;
  for (int i = 0, j = c.count - 1; i < c.count; j = i++)
    p += std::hypot(c.vertices[i].x - c.vertices[j].x, c.vertices[i].y - c.vertices[j].y);
  return p;
}

// Counts the edges crossed by a ray going right from p; an odd count means inside. For the square
// from 0 to 2 and the point (1,1), the side at x = 2 flips the answer and the side at x = 0 does
// not, so the result is true.
bool Inside(const gpc_contour& c, const GDBVertex& p) {
  bool in = false;
  for (int i = 0, j = c.count - 1; i < c.count; j = i++) {
    const GDBVertex &a = c.vertices[i], &b = c.vertices[j];
    // Comparing one end with > on each side counts a vertex on the ray's height once and passes
    // over horizontal edges, so b.y - a.y is not zero when the division is reached.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// The outer contour a hole belongs to: the smallest one holding one of
// its vertices (they may touch the outline, never cross it); -1 for none.
int OwnerOf(const gpc_polygon& p, int hole) {
  // The smallest container matters when outlines are nested: with outlines of area 100 and 9 both
  // around the hole, the one of 9 wins whichever comes first.
  int best = -1;
  double bestArea = 0;
  GDBVertex holeLow, holeHigh;
  GDBFindExtents(p.contours[hole].vertices, p.contours[hole].count, &holeLow, &holeHigh);
  for (int c = 0; c < p.count; ++c) {
    if (p.holes[c]) continue;
    GDBVertex low, high;
    GDBFindExtents(p.contours[c].vertices, p.contours[c].count, &low, &high);
    // An outline that holds the hole also has extents that hold the hole's extents, so this cheap
    // test spares the vertex walk for most distant outlines without losing an owner.
    if (holeLow.x < low.x || holeLow.y < low.y || holeHigh.x > high.x || holeHigh.y > high.y) continue;
    const double area = std::fabs(SignedArea2(p.contours[c]));
    // A candidate no smaller than the best one cannot win. The areas are doubled on both sides,
    // which does not change the comparison.
    if (best >= 0 && area >= bestArea) continue;
    // One vertex found inside is enough. Several have to be tried, because a vertex lying on the
    // outline may test as outside.
    for (int v = 0; v < p.contours[hole].count; ++v)
      if (Inside(p.contours[c], p.contours[hole].vertices[v])) {
        best = c;
        bestArea = area;
        break;
      }
  }
  return best;
}

// The x/y extents of a polygon's contours; false for none.
bool Extents(const gpc_polygon& polygon, GDBVertex* low, GDBVertex* high) {
  // Without contours low and high are not written, so a caller has to look at the result or set
  // them beforehand.
  for (int c = 0; c < polygon.count; ++c) {
    GDBVertex lo, hi;
    GDBFindExtents(polygon.contours[c].vertices, polygon.contours[c].count, &lo, &hi);
    // The first contour seeds the extents; the minimum and maximum below then have real values to
    // compare with.
    if (c == 0) *low = lo, *high = hi;
    low->x = std::min(low->x, lo.x), low->y = std::min(low->y, lo.y);
    high->x = std::max(high->x, hi.x), high->y = std::max(high->y, hi.y);
  }
  return polygon.count > 0;
}

// The default file extension of a format: its own, else its short name,
// "zyq" when it has neither.
std::string FormatExtension(int format) {
  const GDBInfo_s* info = IMPWithoutFatal([&] { return GDBGetFormatInfo(format); });
  // An extension of a single blank is not used as one, and the next test does not let the short
  // name stand in for it either, so such a format ends up with "zyq".
  if (info && info->Extension[0] && strcmp(info->Extension, " ") != 0) return info->Extension;
  if (info && !info->Extension[0] && info->ShortName[0]) return info->ShortName;
  return "zyq";
}

// A scratch data set in memory, closed however the scope ends.
struct ScratchFile {
  // Copying is ruled out because two holders of the same file would both close it. The close is
  // trapped so that an error in it does not leave the destructor.
  FILE* fp = nullptr;
  ScratchFile() = default;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    if (fp) IMPTrapHere([&] { GDBClose(fp); });
  }
};

}  // namespace

// ---- the abstract toolkit ----

ClippingAbstractToolKit::ClippingAbstractToolKit(GDBGeometryIF* area, TYRNGeoref* georef)
    : georef(georef), area(area) {}

// The rectangle is the toolkit's own copy. The area and the georef are borrowed and must outlive
// the toolkit.
ClippingAbstractToolKit::~ClippingAbstractToolKit() { delete rectangle; }

// Keeps a copy of the rectangle in the toolkit's coordinates; null leaves the current one in
// place. A rectangle given by two corners is converted when both georefs are known, and the result
// is the upright rectangle through the two moved corners. Otherwise the clone keeps the
// coordinates it came with.
void ClippingAbstractToolKit::SetRectClipping(GDBGeometryIF* newRectangle, TYRNGeoref* rectangleGeoref) {
  if (!newRectangle) return;
  GDBGeometryIF* copy = newRectangle->Clone();
  if (newRectangle->GetGeometryType() == GDBGT_Rectangle && newRectangle->GetCount() == 2 && rectangleGeoref &&
      georef) {
    GDBVertex corners[2] = {newRectangle->GetVertices()[0], newRectangle->GetVertices()[1]};
    if (Convert(rectangleGeoref, georef, corners, 2)) {
      delete copy;
      copy = new GDBGRectangle(&corners[0], &corners[1]);
    }
  }
  // The old rectangle goes last, after the new one has been read and copied, so passing in the
  // toolkit's present rectangle works too.
  delete rectangle;
  rectangle = copy;
}

// Goes from the toolkit's system to the target's, in place.
int ClippingAbstractToolKit::GeorefToGeoref(TYRNGeoref* target, GDBVertex* vertices, int count) {
  return Convert(georef, target, vertices, count);
}

// ---- the vector toolkit ----

ClippingVectorToolKit::ClippingVectorToolKit(GDBGeometryIF* area, TYRNGeoref* georef)
    : ClippingAbstractToolKit(area, georef) {}

ClippingVectorToolKit::~ClippingVectorToolKit() {
  gpc_free_polygon(&path);
  DropClipFile();
}

// Undoes whatever CreateTempVectorFile got done, in the order the steps depend on: the file is
// closed, then deleted, then its directory goes. Clearing the members makes a second call find
// nothing to do, as when the destructor follows a failed creation.
void ClippingVectorToolKit::DropClipFile() {
  IMPFatalScope quiet;
  if (clipFile) IMPTrapHere([&] { GDBClose(clipFile); });
  if (!clipFileName.empty()) IMPTrapHere([&] { GDBDelete(GDB_FORMAT_NATIVE, clipFileName.c_str()); });
  if (!clipDirectory.empty()) {
    // With an error_code remove_all reports a failure instead of throwing, which matters in a
    // function the destructor calls.
    std::error_code ignored;
    std::filesystem::remove_all(clipDirectory, ignored);
  }
  clipFile = nullptr;
  clipLayer = nullptr;
  clipFileName.clear();
  clipDirectory.clear();
}

// Writes the finished path as polygons into a temporary layer, which ClipLine later cuts lines
// against. With an empty path or no temporary directory clipLayer stays null, and ClipVector then
// leaves lines alone.
void ClippingVectorToolKit::CreateTempVectorFile(TYRNGeoref* projectionGeoref) {
  const char* directory = IMPGetTempDir();
  if (!directory || !path.count) return;
  // The driver makes its file by checking the name and then opening it:
  // in the shared directory another user could plant a link in between.
  // A directory of our own, which no one else may enter, leaves no such
  // moment; the reservation in it is dropped before the driver creates.
  std::string pattern = directory;
  // The separator is added when missing, so that the new directory lies inside the temporary one
  // and not beside it under a longer name.
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += "zyqclip-XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so it needs the string's own writable
  // buffer. The directory it makes is open to its owner alone.
  if (!mkdtemp(&pattern[0])) return;
  // Recorded before anything is made inside it, so that DropClipFile can remove the directory
  // whichever later step fails.
  clipDirectory = pattern;
  clipFileName = IMPRelTempNameExt(clipDirectory.c_str(), FormatExtension(GDB_FORMAT_NATIVE).c_str());
  DKDelete(clipFileName.c_str());
  const int made = IMPTrapHere([&] {
    // The result goes straight into the member, so the file can still be closed after an error. A
    // return in here leaves just the lambda; the test of clipLayer at the end catches it.
    clipFile = GDBCreate(GDB_FORMAT_NATIVE, clipFileName.c_str(), 512, 512, 0, 1, nullptr);
    if (!clipFile) return;
    ProjInfo_t projection;
    // Filled with defaults first, so that without a georef there is still an initialised
    // projection to write.
    InitProjInfo(&projection, 0);
    if (projectionGeoref) projectionGeoref->GetProjectionRef(&projection);
    GDBProjectionIO(clipFile, 1, &projection);
    clipLayer = GDBCreateLayer(clipFile, "Clip vector layer", "Clipping area", "");
    if (!clipLayer) return;
    if (GDBInfo_s* info = GDBHandleInfo(clipFile, 11); info && info->SetProjectionInfo)
      info->SetProjectionInfo(clipLayer, &projection);
    GDBSetLayerType(clipLayer, GDB_LTYPE_WHOLE_POLYGONS);
    // The indexes are kept because a field that could not be added has a negative one, and its
    // value is then skipped below.
    const int areaField = GDBAddField(clipLayer, "Area", GDB_FIELD_DOUBLE, nullptr);
    const int perimeterField = GDBAddField(clipLayer, "Perimeter", GDB_FIELD_DOUBLE, nullptr);
    GDBAddField(clipLayer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);

    // Each outer contour makes a shape; its holes follow as further rings.
    std::vector<std::vector<int>> holesOf(path.count);
    // The holes are sorted by owner before any shape is made, since a hole may come before its
    // outline in the path. A hole without an owner gets no ring in the layer.
    for (int c = 0; c < path.count; ++c)
      if (path.holes[c]) {
        const int owner = OwnerOf(path, c);
        if (owner >= 0) holesOf[owner].push_back(c);
      }
    for (int c = 0; c < path.count; ++c) {
      if (path.holes[c]) continue;
      GDBOwnedShape shape(clipLayer, GDBShapeAlloc(clipLayer));
      // Holds twice the area until it is stored. For an outline of side 4 with a hole of side 1 it
      // starts at 32, the hole takes off 2, and 30 / 2 = 15 is written; the perimeter adds up both
      // rings to 16 + 4 = 20.
      double area2 = std::fabs(SignedArea2(path.contours[c])), perimeter = 0;
      // The outline comes first and its holes after it, so that the shape's first ring is the
      // outer one.
      std::vector<int> rings = {c};
      rings.insert(rings.end(), holesOf[c].begin(), holesOf[c].end());
      for (int r : rings) {
        const gpc_contour& contour = path.contours[r];
        // vertexBuffer is a member shared by several methods as working space, refilled for each
        // ring. Nothing in it lasts beyond the current ring.
        vertexBuffer.assign(contour.vertices, contour.vertices + contour.count);
        vertexBuffer.push_back(vertexBuffer.front());
        GDBAddRingToShape(clipLayer, shape.shape, vertexBuffer.data(), int(vertexBuffer.size()));
        if (r != c) area2 -= std::fabs(SignedArea2(contour));
        perimeter += Perimeter(contour);
      }
      if (areaField >= 0) shape.shape->pasRecord[areaField].d = area2 / 2;
      if (perimeterField >= 0) shape.shape->pasRecord[perimeterField].d = perimeter;
      GDBSetShape(clipLayer, GDBCreateShape(clipLayer, -1), shape.shape);
    }
    GDBVertex low, high;
    if (Extents(path, &low, &high)) _GDBSetExtents(clipLayer, &low, &high);
  });
  // Covers both ways to fail: an error that was trapped, and a quiet return before there was a
  // layer. Either way the toolkit ends up with no clip file at all.
  if (!made || !clipLayer) DropClipFile();
}

// Turns the area into the single path that all vector clipping uses. The flag is set before the
// work, so an area that gives no path is not tried again for each shape; callers see path.count at
// zero instead.
void ClippingVectorToolKit::InitializeClippingPath() {
  pathBuilt = true;
  if (!area) return;
  // A bitmap area is the polygons of its set pixels, in its file's
  // coordinates, held within the bitmap's own outline.
  const GDBGeometryIF* source = area;
  // The one outline the finished path is cut to: the clipping rectangle, or for a bitmap area the
  // outline of the bitmap.
  const GDBGeometryIF* box = rectangle;
  // Becomes the projection written to the clip file, so it has to follow the coordinates the
  // source polygons are in.
  TYRNGeoref* clipGeoref = georef;
  if (area->GetGeometryType() == GDBGT_Raster) {
    // The geometry type has just been tested, which makes the static_cast valid. The dynamic_cast
    // then asks for a bitmap layer, since vectorising is called on that class.
    auto* bitmap = dynamic_cast<TYRNBitmapLayer*>(static_cast<const GDBRaster*>(area)->GetRaster());
    if (!bitmap) return;
    source = bitmap->VectorizeBitmap(nullptr, nullptr, nullptr);
    if (!source) return;
    if (area->GetCount() > 0) box = area;
    clipGeoref = bitmap->GetFileGeorefRef();
  }
  struct Contour {
    Ring ring;
    bool hole;
  };
  std::vector<Contour> contours;
  // In a multi-geometry the first part is the outline and the others are its holes, the form in
  // which ClipWholePolygonsOf stores each polygon. A part that stands alone is an outline.
  ForEachPart(source, [&](const GDBGeometryIF* part) {
    if (part->GetGeometryType() == GDBGT_MultiGeometry) {
      bool first = true;
      ForEachPart(part, [&](const GDBGeometryIF* sub) {
        contours.push_back({Outline(sub), !first});
        first = false;
      });
    } else {
      contours.push_back({Outline(part), false});
    }
  });
  bool empty = true;
  for (Contour& c : contours) {
    if (c.ring.empty()) continue;
    gpc_polygon contour = {0, nullptr, nullptr};
    AddRing(&contour, c.ring, c.hole);
    // The first ring with vertices has nothing to be combined with and becomes the path itself.
    // The path takes over its storage, so this contour must not be freed.
    if (empty) {
      path = contour;
      empty = false;
      continue;
    }
    // Outlines join the path, holes cut themselves out of it (and fill
    // where they fall outside, as their even-odd sum says).
    gpc_polygon combined = {0, nullptr, nullptr};
    // A hole works on the path as it stands so far: a square from 0 to 4 loses the part from 1 to
    // 2 by the exclusive or. An outline that comes later and covers the hole fills it again, so
    // the order of the contours counts.
    gpc_polygon_clip(c.hole ? GPC_XOR : GPC_UNION, &contour, &path, &combined);
    gpc_free_polygon(&contour);
    gpc_free_polygon(&path);
    // Both operands have been freed by now, and the path takes over the storage of the combined
    // polygon.
    path = combined;
  }
  if (box && path.count) {
    gpc_polygon outline = {0, nullptr, nullptr};
    Ring ring = Outline(box);
    AddRing(&outline, ring, 0);
    gpc_polygon_clip(GPC_INTERSECTION, &path, &outline, &path);
    gpc_free_polygon(&outline);
  }
  // Comes last because the layer is written from the finished path, after the cut to the box.
  CreateTempVectorFile(clipGeoref);
}

// Moves the geometry's rings into the toolkit's coordinates, applies the operation there and
// brings the result back. Null comes back for an empty path whatever the operation is, for a
// missing georef, and when nothing is left. The caller owns the answer.
GDBGeometryIF* ClippingVectorToolKit::GetPolygonClip(gpc_op op, GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref) {
  if (!pathBuilt) InitializeClippingPath();
  if (!geometry || !path.count || !geometryGeoref) return nullptr;
  gpc_polygon input = {0, nullptr, nullptr}, result = {0, nullptr, nullptr};
  AddGeometryRings(&input, geometry, geometryGeoref, georef);
  // The geometry is the first operand and the path the second. That matters for the difference,
  // which is the geometry less the clip area.
  gpc_polygon_clip(op, &input, &path, &result);
  gpc_free_polygon(&input);
  GDBGeometryIF* answer = ToMultiGeometry(result, georef, geometryGeoref);
  gpc_free_polygon(&result);
  return answer;
}

// Keeps what lies outside the clip area: a square from 0 to 4 with a clip area over x below 1
// leaves x from 1 to 4.
GDBGeometryIF* ClippingVectorToolKit::GetPolygonClipDIFF(GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref) {
  return GetPolygonClip(GPC_DIFFERENCE, geometry, geometryGeoref);
}

GDBGeometryIF* ClippingVectorToolKit::GetPolygonClipINT(GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref) {
  return GetPolygonClip(GPC_INTERSECTION, geometry, geometryGeoref);
}

// Keeps what is covered by exactly one of the geometry and the clip area, so parts of the clip
// area away from the geometry appear in the result as well.
GDBGeometryIF* ClippingVectorToolKit::GetPolygonClipXOR(GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref) {
  return GetPolygonClip(GPC_XOR, geometry, geometryGeoref);
}

// The result takes in the whole clip area, also where the geometry does not reach.
GDBGeometryIF* ClippingVectorToolKit::GetPolygonClipUNION(GDBGeometryIF* geometry, TYRNGeoref* geometryGeoref) {
  return GetPolygonClip(GPC_UNION, geometry, geometryGeoref);
}

// The given polygon is not changed, since its contours are copied before they are converted. A
// null georef is accepted here and means that the coordinates are the toolkit's own. A result
// belongs to the caller, both the contours and the allocated struct.
gpc_polygon* ClippingVectorToolKit::GetPolygonClipINT(gpc_polygon* polygon, TYRNGeoref* polygonGeoref) {
  if (!pathBuilt) InitializeClippingPath();
  if (!polygon || !path.count) return nullptr;
  gpc_polygon input = {0, nullptr, nullptr};
  for (int c = 0; c < polygon->count; ++c) {
    Ring ring(polygon->contours[c].vertices, polygon->contours[c].vertices + polygon->contours[c].count);
    if (!ring.empty() && Convert(polygonGeoref, georef, ring.data(), int(ring.size()))) AddRing(&input, ring, 0);
  }
  auto* result = new gpc_polygon{0, nullptr, nullptr};
  gpc_polygon_clip(GPC_INTERSECTION, &input, &path, result);
  gpc_free_polygon(&input);
  // The result's vertices are this function's own, so they can be moved back in place.
  for (int c = 0; c < result->count; ++c)
    Convert(georef, polygonGeoref, result->contours[c].vertices, result->contours[c].count);
  if (result->count) return result;
  delete result;
  return nullptr;
}

// Gathers the shape's rings into a polygon and leaves the cutting to the overload above. Without a
// layer the ring bounds cannot be asked for, and all the vertices count as one ring.
gpc_polygon* ClippingVectorToolKit::GetPolygonClipINT(const GDBLayer_t* layer, const GDBShape* shape,
                                                      TYRNGeoref* shapeGeoref) {
  if (!shape || !shape->pasVertices || shape->nVertices <= 0) return nullptr;
  gpc_polygon rings = {0, nullptr, nullptr};
  const int count = layer ? GDBGetRingCount(layer, shape, nullptr) : 1;
  for (int r = 0; r < count; ++r) {
    int first = 0, last = shape->nVertices - 1;
    if (layer && (!GDBGetRingInfo(layer, shape, r, &first, &last, nullptr) || last < first)) continue;
    // Both bounds belong to the ring, hence the + 1. The contour points into the shape itself; the
    // shape stays unmoved because the overload converts copies.
    gpc_contour contour = {last - first + 1, shape->pasVertices + first};
    gpc_add_contour(&rings, &contour, r > 0);
  }
  gpc_polygon* result = GetPolygonClipINT(&rings, shapeGeoref);
  gpc_free_polygon(&rings);
  return result;
}

// Appends what the clip area leaves of the source shape to the target shape, in the layer's
// coordinates. It returns 1 when the target shape got at least one ring, and 0 when it got none.
int ClippingVectorToolKit::ClipVector(GDBLayer_t* sourceLayer, const GDBShape* sourceShape, GDBLayer_t* targetLayer,
                                      GDBShape* targetShape, TYRNLayer* layerObject) {
  if (!pathBuilt) InitializeClippingPath();
  if (!sourceShape || !targetShape || !path.count) return 0;
  TYRNGeoref* layerGeoref = LayerGeoref(layerObject);
  // A line is cut by the clip layer's areas, never turned into an area
  // itself: without the clip layer it is left alone.
  if (!GDBIsShapeClosed(sourceLayer, sourceShape))
    return clipLayer ? ClipLine(sourceLayer, sourceShape, targetLayer, targetShape, layerGeoref) : 0;
  gpc_polygon input = {0, nullptr, nullptr}, result = {0, nullptr, nullptr};
  const int rings = GDBGetRingCount(sourceLayer, sourceShape, nullptr);
  for (int r = 0; r < rings; ++r) {
    int first = 0, last = -1;
    if (!GDBGetRingInfo(sourceLayer, sourceShape, r, &first, &last, nullptr) || last < first) continue;
    // last is the ring's final vertex, so the end of the copy is one beyond it: 3 to 7 gives five
    // vertices.
    vertexBuffer.assign(sourceShape->pasVertices + first, sourceShape->pasVertices + last + 1);
    if (Convert(layerGeoref, georef, vertexBuffer.data(), int(vertexBuffer.size())))
      AddRing(&input, vertexBuffer, r > 0);
  }
  // Most shapes of a layer lie well inside or outside a large area: only
  // those its outline comes near are cut by the whole path; the others
  // keep what the clipper makes of them alone.
  GDBVertex low = {0, 0, 0}, high = {0, 0, 0};
  // 0 means outside, 1 inside and 2 that the outline comes near. Without a convertible ring the
  // input has no extents and counts as outside, which leaves the result empty.
  const int where = Extents(input, &low, &high) ? Locate(low, high) : 0;
  if (where == 2) {
    gpc_polygon_clip(GPC_INTERSECTION, &input, &path, &result);
  } else if (where == 1) {
    // The box reaches beyond the shape on each side, so the intersection removes nothing but still
    // passes the rings through the clipper. A shape from 10 to 14 across and 20 to 22 up has
    // margin 1 + 4 = 5 and box 5 to 19 by 15 to 27. The 1 keeps the box open for a shape without
    // extent.
    const double margin = 1 + std::max(high.x - low.x, high.y - low.y);
    const double x0 = low.x - margin, y0 = low.y - margin, x1 = high.x + margin, y1 = high.y + margin;
    Ring ring = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    gpc_polygon box = {0, nullptr, nullptr};
    AddRing(&box, ring, 0);
    gpc_polygon_clip(GPC_INTERSECTION, &input, &box, &result);
    gpc_free_polygon(&box);
  }
  gpc_free_polygon(&input);
  int added = 0;
  for (int c = 0; c < result.count; ++c) {
    const gpc_contour& contour = result.contours[c];
    vertexBuffer.assign(contour.vertices, contour.vertices + contour.count);
    vertexBuffer.push_back(vertexBuffer.front());
    if (!Convert(georef, layerGeoref, vertexBuffer.data(), int(vertexBuffer.size()))) continue;
    // Counted by ring, since one ring that fails to convert or to be added does not spoil the
    // others.
    if (GDBAddRingToShape(targetLayer, targetShape, vertexBuffer.data(), int(vertexBuffer.size())) >= 0) ++added;
  }
  gpc_free_polygon(&result);
  return added ? 1 : 0;
}

// The path's edges by the cells of a grid over its extents.
struct ClippingVectorToolKit::EdgeGrid {
  // An n by n table stored row by row. An edge is listed in each cell that its bounding box
  // touches, so some cells name an edge that misses them, but no cell lacks one that enters it.
  GDBVertex low, high;
  int n = 1;
  double cellWidth = 1, cellHeight = 1;
  std::vector<std::vector<std::pair<int, int>>> cells;  // contour, first vertex of the edge

  // Positions outside the extents go to the border cells, which keeps the index within the table.
  // With low.x 0, cell width 2 and n 5, x = 7 gives column 3, x = 10 gives 5 and is held to 4, and
  // x = -3 gives 0.
  int Column(double x) const { return std::min(n - 1, std::max(0, int((x - low.x) / cellWidth))); }
  int Row(double y) const { return std::min(n - 1, std::max(0, int((y - low.y) / cellHeight))); }
};

// Tells how a box lies to the path: 0 outside, 1 wholly inside, 2 when an edge's bounding box
// meets it. The grid is built on the first call and kept, which holds good because the path no
// longer changes once it is built.
int ClippingVectorToolKit::Locate(const GDBVertex& low, const GDBVertex& high) {
  if (!edges) {
    edges = std::make_unique<EdgeGrid>();
    EdgeGrid& g = *edges;
    Extents(path, &g.low, &g.high);
    int64_t total = 0;
    for (int c = 0; c < path.count; ++c) total += path.contours[c].count;
    // The square root gives about as many cells as there are edges: 400 vertices make a 20 by 20
    // grid. The cap of 256 holds the table's size down for very detailed paths; 100000 vertices
    // would ask for 316.
    g.n = int(std::min<int64_t>(256, std::max<int64_t>(1, int64_t(std::sqrt(double(total))))));
    // The tiny lower bound keeps Column and Row from dividing by zero when the path has no width
    // or height.
    g.cellWidth = std::max((g.high.x - g.low.x) / g.n, 1e-300);
    g.cellHeight = std::max((g.high.y - g.low.y) / g.n, 1e-300);
    g.cells.resize(size_t(g.n) * g.n);
    for (int c = 0; c < path.count; ++c) {
      const gpc_contour& contour = path.contours[c];
      for (int i = 0; i < contour.count; ++i) {
        // The modulo joins the last vertex to the first, the closing edge that the contour does
        // not spell out.
        const GDBVertex &a = contour.vertices[i], &b = contour.vertices[(i + 1) % contour.count];
        for (int row = g.Row(std::min(a.y, b.y)); row <= g.Row(std::max(a.y, b.y)); ++row)
          for (int col = g.Column(std::min(a.x, b.x)); col <= g.Column(std::max(a.x, b.x)); ++col)
            g.cells[size_t(row) * g.n + col].push_back({c, i});
      }
    }
  }
  const EdgeGrid& g = *edges;
  // Boxes that merely touch are not turned away here; they go on to the edge test.
  if (high.x < g.low.x || low.x > g.high.x || high.y < g.low.y || low.y > g.high.y) return 0;
  for (int row = g.Row(low.y); row <= g.Row(high.y); ++row)
    for (int col = g.Column(low.x); col <= g.Column(high.x); ++col)
      for (const auto& [c, i] : g.cells[size_t(row) * g.n + col]) {
        const gpc_contour& contour = path.contours[c];
        // The edge's bounding box is compared, not the edge itself. A slanted edge that passes the
        // box by may thus give 2, which costs a full cut but does not change the outcome.
        const GDBVertex &a = contour.vertices[i], &b = contour.vertices[(i + 1) % contour.count];
        if (std::max(a.x, b.x) >= low.x && std::min(a.x, b.x) <= high.x && std::max(a.y, b.y) >= low.y &&
            std::min(a.y, b.y) <= high.y)
          return 2;
      }
  // No edge comes into the box: its centre tells for all of it.
  const GDBVertex centre = {(low.x + high.x) / 2, (low.y + high.y) / 2, 0};
  // The count runs over outlines and holes alike. A centre inside an outline and also inside its
  // hole flips twice and comes out as outside.
  bool inside = false;
  for (int c = 0; c < path.count; ++c)
    if (Inside(path.contours[c], centre)) inside = !inside;
  return inside ? 1 : 0;
}

// Cuts a line by each polygon of the clip layer in turn. When the target layer has a RingStart
// field, the pieces become rings of the target shape and 1 is returned. Otherwise each piece is
// stored in the target layer as a shape of its own, and 0 says that the target shape itself
// received nothing.
int ClippingVectorToolKit::ClipLine(GDBLayer_t* sourceLayer, const GDBShape* sourceShape, GDBLayer_t* targetLayer,
                                    GDBShape* targetShape, TYRNGeoref* layerGeoref) {
  if (!sourceShape->pasVertices || sourceShape->nVertices <= 0) return 0;
  // The line in the toolkit's coordinates; its record goes along as it is.
  std::vector<GDBVertex> line(sourceShape->pasVertices, sourceShape->pasVertices + sourceShape->nVertices);
  if (!Convert(layerGeoref, georef, line.data(), int(line.size()))) return 0;
  // Borrows the converted vertices and the source's record, so it is a plain struct that must not
  // be freed as a shape.
  const GDBShape moved = {line.data(), int(line.size()), sourceShape->pasRecord};

  const bool ringStarts = GDBGetFieldIndex(targetLayer, "RingStart") >= 0;
  // Declared ahead of the loop so that the scratch layer outlives the pieces made on it.
  ScratchFile scratch;
  GDBLayer_t* output = targetLayer;
  if (!ringStarts) {
    // The pieces need ring starts of their own before they become shapes.
    IMPTrapHere([&] {
      scratch.fp = GDBCreate(GDB_FORMAT_MEMORY, "clip", 512, 512, 0, 1, nullptr);
      if (!scratch.fp) return;
      output = GDBCreateLayer(scratch.fp, "name", "desc", "");
      if (output) GDBAddField(output, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    });
    // The three tests match the three ways to fail: no file was made, an error came before output
    // was assigned, or no layer was returned.
    if (!scratch.fp || output == targetLayer || !output) return 0;
  }

  int added = 0;
  for (int id = GDBGetFirst(clipLayer); id != -1; id = GDBGetNext(clipLayer, id)) {
    const GDBShape* clip = GDBGetShapeRef(clipLayer, id);
    if (!clip) continue;
    // A line that crosses several clip polygons yields a piece for each, and the owner frees it on
    // the layer it was made for before the next round.
    GDBOwnedShape piece(output, GDBGetClipShape(sourceLayer, &moved, clipLayer, clip, output, 0, 1));
    if (!piece.shape) continue;
    const int rings = GDBGetRingCount(output, piece.shape, nullptr);
    for (int r = 0; r < rings; ++r) {
      int first = 0, last = -1;
      if (!GDBGetRingInfo(output, piece.shape, r, &first, &last, nullptr) || last < first) continue;
      vertexBuffer.assign(piece.shape->pasVertices + first, piece.shape->pasVertices + last + 1);
      if (!Convert(georef, layerGeoref, vertexBuffer.data(), int(vertexBuffer.size()))) continue;
      if (ringStarts) {
        if (GDBAddRingToShape(targetLayer, targetShape, vertexBuffer.data(), int(vertexBuffer.size())) >= 0) ++added;
        continue;
      }
      // The copy of the target shape brings its record along, so each piece keeps the attributes.
      // The copied vertices are freed and replaced by the piece's, which the owner then frees with
      // the shape.
      GDBOwnedShape made(targetLayer, GDBShapeCopy(targetLayer, targetShape));
      std::free(made.shape->pasVertices);
      made.shape->pasVertices = GDBVertexCopy(vertexBuffer.data(), int(vertexBuffer.size()));
      made.shape->nVertices = int(vertexBuffer.size());
      GDBSetShape(targetLayer, GDBCreateShape(targetLayer, -1), made.shape);
      ++added;
    }
  }
  return ringStarts && added ? 1 : 0;
}

// ---- the raster toolkit ----

namespace {

// The no-data value as a value of the range [low, high]: a value outside
// it, or one that is not a number, must never reach a conversion.
double Clamped(double value, double low, double high) {
  // The test comes first because min and max would let a value that is not a number through. In
  // the range 0 to 255, 300 becomes 255 and -5 becomes 0; not a number becomes 0 where the range
  // holds it, else the lower end.
  if (std::isnan(value)) return low <= 0 && high >= 0 ? 0 : low;
  return std::min(std::max(value, low), high);
}

// Writes the value into every channel of each pixel whose slice bit is
// clear.
template <class T>
void Fill(T* values, const uint8_t* slice, int64_t pixels, int channels, T value) {
  // The slice holds one bit per pixel, highest bit first, with the rows following each other
  // without padding. Pixel 10 is in byte 1 at bit 7 - 2 = 5. Each round takes the eight pixels of
  // one byte.
  for (int64_t first = 0; first < pixels; first += 8) {
    const uint8_t bits = slice[first >> 3];
    // Most of a slice is wholly inside or wholly outside.
    if (bits == 0xFF) continue;
    // The last byte may stand for fewer than eight pixels; with 10 pixels the second round ends at
    // 10 and not at 16, which would be past the buffer.
    const int64_t end = std::min<int64_t>(first + 8, pixels);
    if (bits == 0) {
      std::fill(values + first * channels, values + end * channels, value);
      continue;
    }
    for (int64_t k = first; k < end; ++k) {
      if ((bits >> (7 - (k & 7))) & 1) continue;
      // The channels of a pixel lie next to each other, so pixel k starts at k * channels.
      T* pixel = values + k * channels;
      for (int c = 0; c < channels; ++c) pixel[c] = value;
    }
  }
}

}  // namespace

ClippingRasterToolKit::ClippingRasterToolKit(GDBGeometryIF* area, TYRNGeoref* georef, double noDataValue)
    : ClippingAbstractToolKit(area, georef), noData(new DoubleNoDataValue(noDataValue)) {
  BaseInit();
}

// Takes just the value out of the given object, which stays the caller's; null means 0.
ClippingRasterToolKit::ClippingRasterToolKit(GDBGeometryIF* area, TYRNGeoref* georef, const NoDataValueIF* noDataValue)
    : ClippingRasterToolKit(area, georef, noDataValue ? noDataValue->GetNoDataValue() : 0.0) {}

ClippingRasterToolKit::~ClippingRasterToolKit() { delete noData; }

// No current layer and an empty slice: the next ClipBuffer starts at the top of the area, and
// GetSlice refuses to work until a slice has been set.
void ClippingRasterToolKit::BaseInit() {
  currentLayer = nullptr;
  areaRect = XOMTRect<int>();
  sliceRect = XOMTRect<int>();
}

// Two steps, from the toolkit's system to the target's and from there to pixels, and both must
// succeed. Without a target the coordinates are taken to be pixels already.
int ClippingRasterToolKit::GeorefToRaster(TYRNGeoref* target, GDBVertex* vertices, int count) {
  if (!target) return 1;
  return GeorefToGeoref(target, vertices, count) && target->GeorefToRaster(vertices, count);
}

// Writes the no-data value into the buffer's pixels that lie outside the area. Successive calls
// for one layer are taken as strips going down the area, so the strips must come in order and
// without gaps. It returns 0 when no slice could be made or the data type is not handled, with the
// buffer untouched.
int ClippingRasterToolKit::ClipBuffer(int width, int height, int channels, int dataType, void* buffer,
                                      TYRNLayer* layer) {
  if (!buffer || width <= 0 || height <= 0 || channels <= 0) return 0;
  auto* raster = dynamic_cast<TYRNRasterLayer*>(layer);
  TYRNGeoref* layerGeoref = raster ? raster->GetFileGeorefRef() : nullptr;
  if (layer && layer == currentLayer) {
    // Moves on by the height of the strip before, so this has to precede the new height. With the
    // area at rows 100 to 350 and strips of 100 rows, the strips start at 100, 200 and 300; the
    // third ends at 400, beyond the area, and the layer is forgotten so that the next call starts
    // afresh.
    sliceRect.y += sliceRect.height;
    sliceRect.width = width;
    sliceRect.height = height;
    if (sliceRect.y + sliceRect.height >= areaRect.y + areaRect.height) currentLayer = nullptr;
  } else if (area) {
    GDBVertex corners[2];
    GetExtentsFromGeometry(area, &corners[0], &corners[1]);
    if (corners[0].x <= corners[1].x && corners[0].y <= corners[1].y && GeorefToRaster(layerGeoref, corners, 2)) {
      GDBVertex low, high;
      // Sorted again after the conversion, since rows usually count downwards while map
      // coordinates grow upwards, which swaps the two corners.
      GDBFindExtents(corners, 2, &low, &high);
      // Extents beyond what a pixel number can hold make no slice.
      const double limit = INT32_MAX / 2;
      // Half the integer range for each side also keeps the differences below within an int. A
      // coordinate that is not a number fails these comparisons and makes no slice either.
      if (std::fabs(low.x) < limit && std::fabs(low.y) < limit && std::fabs(high.x) < limit &&
          std::fabs(high.y) < limit) {
        const int x0 = int(low.x), y0 = int(low.y), x1 = int(high.x), y1 = int(high.y);
        areaRect = XOMTRect<int>(x0, y0, x1 - x0, y1 - y0);
        // The strip starts at the area's corner but has the size of the buffer, as each buffer
        // pixel needs its own bit.
        sliceRect = XOMTRect<int>(x0, y0, width, height);
        currentLayer = layer;
      }
    }
  }

  const std::vector<uint8_t> slice = GetSlice(layerGeoref, layer);
  if (slice.empty()) return 0;
  const int64_t pixels = int64_t{width} * height;
  const double value = noData->GetNoDataValue();
  switch (dataType) {
    case 1:
      Fill(static_cast<uint8_t*>(buffer), slice.data(), pixels, channels, uint8_t(Clamped(value, 0, 255)));
      break;
    case 2:
      // This type and the next use 32-bit elements in the buffer, though the value is held to a
      // 16-bit range, signed here and unsigned there.
      Fill(static_cast<int32_t*>(buffer), slice.data(), pixels, channels, int32_t(Clamped(value, -32768, 32767)));
      break;
    case 3:
      Fill(static_cast<int32_t*>(buffer), slice.data(), pixels, channels, int32_t(Clamped(value, 0, 65535)));
      break;
    case 4:
      // Not a number is a proper value for floats and is kept. Other values are held to what a
      // float can store before they are narrowed.
      Fill(static_cast<float*>(buffer), slice.data(), pixels, channels,
           std::isnan(value) ? NAN : float(Clamped(value, -FLT_MAX, FLT_MAX)));
      break;
    case 10: {
      auto* bits = static_cast<uint8_t*>(buffer);
      // Here the samples are single bits, and a pixel outside has its bits cleared whatever the
      // no-data value is. With one channel, pixel 3 uses the mask 0x80 >> 3 = 0x10, and the other
      // seven bits of the byte stay as they are.
      for (int64_t k = 0; k < pixels; ++k) {
        if ((slice[k >> 3] >> (7 - (k & 7))) & 1) continue;
        for (int c = 0; c < channels; ++c) {
          const int64_t bit = k * channels + c;
          bits[bit >> 3] &= uint8_t(~(0x80u >> (bit & 7)));
        }
      }
      break;
    }
    default:
      return 0;
  }
  return 1;
}

// An empty vector stands for no slice, which ClipBuffer reports as 0. The type test here is what
// makes the cast in GetSliceFromRasterGeometry valid.
std::vector<uint8_t> ClippingRasterToolKit::GetSlice(TYRNGeoref* layerGeoref, TYRNLayer* layer) {
  if (!area || sliceRect.width <= 0 || sliceRect.height <= 0) return {};
  return area->GetGeometryType() == GDBGT_Raster ? GetSliceFromRasterGeometry(layer)
                                                 : GetSliceFromVectorGeometry(layerGeoref);
}

std::vector<uint8_t> ClippingRasterToolKit::GetSliceFromRasterGeometry(TYRNLayer* layer) {
  TYRNRasterLayer* bitmap = static_cast<const GDBRaster*>(area)->GetRaster();
  auto* clipped = dynamic_cast<TYRNRasterLayer*>(layer);
  // The bits are read at the clipped layer's pixel positions: a bitmap of
  // another grid would be read at the wrong places, or past its end.
  if (!bitmap || !clipped || bitmap->GetXSize() != clipped->GetXSize() || bitmap->GetYSize() != clipped->GetYSize())
    return {};
  // The full resolution tiles are preferred, and the layer's ordinary ones serve when there are
  // none.
  TYRNTileLayer* tiles = bitmap->GetFullResTileLayerRef();
  if (!tiles) tiles = bitmap->GetTileLayerRef();
  if (!tiles) return {};
  ::Debug("[ ** SUBSET ** ]Rendering slice for raster clipping \nXYOff (%d, %d) XYSize(%d, %d)\n", sliceRect.x,
          sliceRect.y, sliceRect.width, sliceRect.height);
  // The extra byte takes the bits left over by the division: 10 by 3 pixels are 30 bits, 3 whole
  // bytes and 1 more. The 64-bit product keeps a large slice from overflowing.
  std::vector<uint8_t> slice(size_t(int64_t{sliceRect.width} * sliceRect.height / 8 + 1), 0);
  // The source window and the target have the same size, so each bit is taken over without
  // scaling.
  TYRNResampleBitBufferFromTileLayer(slice.data(), sliceRect.width, sliceRect.height, tiles, sliceRect.x, sliceRect.y,
                                     sliceRect.width, sliceRect.height);
  return slice;
}

std::vector<uint8_t> ClippingRasterToolKit::GetSliceFromVectorGeometry(TYRNGeoref* layerGeoref) {
  std::vector<uint8_t> slice(size_t(int64_t{sliceRect.width} * sliceRect.height / 8 + 1), 0);
  RegisterOMXDevice();
  // The device draws straight into the slice's bytes. Being declared after the slice, it is closed
  // while those bytes still exist.
  OMXOwnedDevice device;
  VDS_t* vds = device.vds;
  if (!OMXOpenDevice(vds, "MemoryBit", sliceRect.width, sliceRect.height, 0, slice.data())) return {};
  OMXSetSpeed(vds, 15);
  ::Debug("[ ** SUBSET ** ]Rendering slice for raster clipping (vector)\nXYOff (%d, %d) XYSize(%d, %d)\n", sliceRect.x,
          sliceRect.y, sliceRect.width, sliceRect.height);
  // Layer pixel (x + i, y + j) lands on bit (i, j).
  OMXSetRep2PixScale(vds, 1.0);
  // The vertical scale is negative because the layer's rows count downwards, and the origin is
  // therefore put below the slice's last row: a slice at (10, 100) with 50 rows has its origin at
  // (10, 150).
  OMXSetVec2PixScale(vds, 1.0, -1.0);
  const double origin[2] = {double(sliceRect.x), double(sliceRect.y) + sliceRect.height};
  OMXSetOrigin(vds, origin);
  OMXInitClip(vds);
  // Set before the parts are burnt, so that it limits the plain ones. BurnGeometry sets it again
  // after a part that used a mask.
  SetUpBBoxClipping(vds, layerGeoref);
  ForEachPart(area, [&](const GDBGeometryIF* part) { BurnGeometry(vds, part, layerGeoref); });
  return slice;
}

// Limits drawing to the clipping rectangle. Without one, or when its corners cannot be brought to
// pixels, no limit is set.
void ClippingRasterToolKit::SetUpBBoxClipping(VDS_t* vds, TYRNGeoref* layerGeoref) {
  if (!rectangle || rectangle->GetCount() <= 0) return;
  std::vector<GDBVertex> corners(rectangle->GetVertices(), rectangle->GetVertices() + rectangle->GetCount());
  if (!GeorefToRaster(layerGeoref, corners.data(), int(corners.size()))) return;
  GDBVertex low, high;
  // A rectangle from x = 10 to 20 is handed on below as 10.5 to 19.5, which are the centres of
  // pixels 10 and 19.
  GDBFindExtents(corners.data(), int(corners.size()), &low, &high);
  // The device takes whole pixels from corners it counts inclusively;
  // half a pixel in from each edge keeps the pixels whose centres lie
  // inside, as the polygons are filled.
  OMXRectClip(vds, low.x + 0.5, high.y - 0.5, high.x - 0.5, low.y + 0.5);
}

// Gives the part's outline in the layer's pixels. An empty result covers both a part without
// vertices and one that cannot be converted, and the callers skip either.
std::vector<GDBVertex> ClippingRasterToolKit::SetUpVectorClipping(const GDBGeometryIF* part, TYRNGeoref* layerGeoref) {
  Ring ring = Outline(part);
  if (ring.empty() || !GeorefToRaster(layerGeoref, ring.data(), int(ring.size()))) return {};
  return ring;
}

// A simple part is filled directly. A multi-geometry first sets up a mask from its rings, then
// fills them through it, and finally puts the device's clipping back as it was.
void ClippingRasterToolKit::BurnGeometry(VDS_t* vds, const GDBGeometryIF* part, TYRNGeoref* layerGeoref) {
  if (part->GetGeometryType() != GDBGT_MultiGeometry) {
    const Ring ring = SetUpVectorClipping(part, layerGeoref);
    if (!ring.empty()) OMXFilledPolygon(vds, ring.data(), int(ring.size()));
    return;
  }
  // The later parts cut holes into the first through the device's mask.
  bool first = true;
  ForEachPart(part, [&](const GDBGeometryIF* sub) {
    const Ring ring = SetUpVectorClipping(sub, layerGeoref);
    if (ring.empty()) return;
    OMXClip(vds, ring.data(), int(ring.size()), first ? 2 : 3);
    first = false;
  });
  // The rectangle goes into this part's mask as well, so that it limits the fill together with the
  // rings.
  if (rectangle) {
    const Ring box = SetUpVectorClipping(rectangle, layerGeoref);
    if (!box.empty()) OMXClip(vds, box.data(), int(box.size()), 1);
  }
  // The hole rings are filled too, but the mask holds their pixels back, so the holes stay clear
  // in the slice.
  ForEachPart(part, [&](const GDBGeometryIF* sub) {
    const Ring ring = SetUpVectorClipping(sub, layerGeoref);
    if (!ring.empty()) OMXFilledPolygon(vds, ring.data(), int(ring.size()));
  });
  // This part's mask must not limit the parts drawn after it.
  OMXInitClip(vds);
  // Resetting the clipping has also dropped the rectangle, which the following parts still need.
  SetUpBBoxClipping(vds, layerGeoref);
}

// ---- the mediator ----

GDBGMultiGeometry* ClipWholePolygonsOf(const LayerDef& definition) {
  // Gathers the layer's whole polygons, or just the selected ones, into one area that the caller
  // owns. A definition without a layer gives null, whereas a layer or selection without polygons
  // gives an area with no parts.
  GDBLayer_t* layer = definition.GetGDBLayer();
  if (!layer) return nullptr;
  std::vector<int> ids;
  if (definition.GetSelection()) {
    // The list belongs to the layer, so the ids are copied before the calls that read polygons
    // from that layer.
    const int* selected = GDBGetLayerSelectionRef(layer);
    const int n = GDBGetLayerSelectionCount(layer);
    if (selected && n > 0) ids.assign(selected, selected + n);
  } else {
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) ids.push_back(id);
  }
  auto* area = new GDBGMultiGeometry();
  for (int id : ids) {
    int32_t* starts = nullptr;
    int error = 0;
    GDBOwnedShape polygon(layer, GDBGetWholePolygon(layer, id, &starts, 0, &error));
    if (polygon.shape && polygon.shape->nVertices > 0) {
      // Each polygon becomes one nested multi-geometry, with starts telling where its rings begin.
      // That grouping is how the toolkits tell an outline from its holes.
      const GDBGMultiGeometry whole(polygon.shape->pasVertices, polygon.shape->nVertices, starts);
      area->AddGeometry(&whole);
    }
    // Allocated anew for each polygon and needed until the geometry above has been built. Freeing
    // null is harmless when the call gave no starts.
    std::free(starts);
  }
  return area;
}

namespace {

// The footprint of a bitmap segment: its raster's corners on the map.
GDBGeometryIF* BitmapOf(const LayerDef& definition) {
  TYRNFile* file = definition.GetFILEPtr() ? fp2TYRNFile(definition.GetFILEPtr()) : nullptr;
  auto* bitmap =
      file ? dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(GDB_SEG_BITMAP, definition.GetIndex())) : nullptr;
  if (!bitmap) return nullptr;
  // The corners start out in pixels and are moved to the map in place. A bitmap without a georef
  // keeps the pixel coordinates.
  const double w = bitmap->GetXSize(), h = bitmap->GetYSize();
  GDBVertex corners[4] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}};
  if (TYRNGeoref* georef = bitmap->GetFileGeorefRef()) georef->RasterToGeoref(corners, 4);
  // The geometry carries the bitmap along with its footprint, and both toolkits get at the pixels
  // through GetRaster.
  return new GDBRaster(corners, 4, bitmap);
}

}  // namespace

void ClippingToolKitMediator::Register() { mcRegisterTYRNClass("ClippingToolKitManager", "TYRNObject", nullptr); }

// The area is cloned, so the caller's may go. The georef and the rectangle are kept as pointers
// and are not deleted here; they must stay valid until the toolkits have been made, and the georef
// for as long as they are used.
ClippingToolKitMediator::ClippingToolKitMediator(GDBGeometryIF* area, TYRNGeoref* georef, double noDataValue,
                                                 GDBGeometryIF* rectangle)
    : TYRNObject(nullptr, "ClippingToolKitManager"),
      area(area ? area->Clone() : nullptr),
      georef(georef),
      rectangle(rectangle),
      noData(new DoubleNoDataValue(noDataValue)) {
  Register();
}

// The area is built here from the layer and owned by the mediator. A layer that is neither a
// vector nor a bitmap segment leaves it unset.
ClippingToolKitMediator::ClippingToolKitMediator(LayerDef* layer, GDBGeometryIF* rectangle, NoDataValueIF* noDataValue)
    : TYRNObject(nullptr, "ClippingToolKitManager"),
      rectangle(rectangle),
      noData(new DoubleNoDataValue(noDataValue ? noDataValue->GetNoDataValue() : 0.0)) {
  Register();
  if (!layer) return;
  // Errors reading the layer leave the mediator without an area.
  IMPTrapHere([&] {
    if (layer->GetType() == GDB_SEG_VECTOR) area = ClipWholePolygonsOf(*layer);
    if (layer->GetType() == GDB_SEG_BITMAP) area = BitmapOf(*layer);
  });
}

// The toolkits go before the area, since they hold a pointer to it without owning it.
ClippingToolKitMediator::~ClippingToolKitMediator() {
  delete vectorKit;
  delete rasterKit;
  delete noData;
  delete area;
}

// True for an area that is a rectangle with a single part. A multi-geometry is turned down at
// once, even if its one part is a rectangle.
int ClippingToolKitMediator::IsClippingFromBBox() const {
  if (!area || area->GetGeometryType() != GDBGT_Rectangle) return 0;
  int parts = 0;
  ForEachPart(area, [&](const GDBGeometryIF*) { ++parts; });
  return parts == 1 ? 1 : 0;
}

// The toolkit is made on first use and then kept, because ClipBuffer remembers between calls which
// strip of the layer comes next. The null georef leaves the rectangle's coordinates as they are,
// taken to be in the toolkit's system.
int ClippingToolKitMediator::RasterClip(int width, int height, int channels, int dataType, void* buffer,
                                        TYRNLayer* layer) {
  if (!rasterKit) {
    rasterKit = new ClippingRasterToolKit(area, georef, noData);
    rasterKit->SetRectClipping(rectangle, nullptr);
  }
  return rasterKit->ClipBuffer(width, height, channels, dataType, buffer, layer);
}

// One toolkit serves all shapes, so the clipping path, its grid and the temporary layer are built
// once and not for each shape.
int ClippingToolKitMediator::VectorClip(GDBLayer_t* sourceLayer, const GDBShape* sourceShape, GDBLayer_t* targetLayer,
                                        GDBShape* targetShape, TYRNLayer* layerObject) {
  if (!vectorKit) {
    vectorKit = new ClippingVectorToolKit(area, georef);
    vectorKit->SetRectClipping(rectangle, nullptr);
  }
  return vectorKit->ClipVector(sourceLayer, sourceShape, targetLayer, targetShape, layerObject);
}
