// Pairing two area layers by interior points inside whole polygons, the field mapping by name that leaves the
// topology's own fields alone, the copy of values across, and extents of a query's shapes.
#include "base/gdb/topo/topoattrs.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbquery.h"
#include "base/gdb/vector/pointinpoly.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcalls.h"

namespace {

// Fields a copy of area attributes never takes from the source nor
// overwrites in the destination: the topology's own links and the
// measures each layer computes from its own geometry.
bool IsTopologyField(const char* name) {
  static const char* const kNames[] = {"rightareaid", "leftareaid", "endnodeid",
                                       "startnodeid", "ArcIdList",  "RingStart"};
  for (const char* n : kNames)
    if (strcasecmp(name, n) == 0) return true;
  return false;
}

// Besides the link names, this matches the layer's registered area, perimeter and length fields by
// index, so a measure field is recognised whatever it is called.
bool IsKept(GDBLayer_t* layer, int field) {
  return IsTopologyField(GDBGetFieldName(layer, field)) || field == GDBGetAreaFieldIndex(layer) ||
         field == GDBGetPerimeterFieldIndex(layer) || field == GDBGetLengthFieldIndex(layer);
}

// Tests the interior point of one record against the whole polygon of another. The ring starts are
// passed along so that holes count, and only a result of exactly 1 is taken as inside.
bool Inside(const AreaShapeRec_tp& point, const AreaShapeRec_tp& area) {
  double p[2] = {point.psInteriorPoint->x, point.psInteriorPoint->y};
  return GDBIsPointInsideVertices(p, area.psShape->nVertices, area.psShape->pasVertices, area.panRingStarts) == 1;
}

// Owns the records for one correlation and releases them through the layer they were read from
// when it goes out of scope.
struct Records {
  std::vector<AreaShapeRec_tp> list;
  GDBLayer_t* layer;
  explicit Records(GDBLayer_t* l) : layer(l) {}
  ~Records() { DestroyAreaShapeRecVec(list, layer); }
};

}  // namespace

// Areas without a usable polygon or interior point are left out and turn the result to 0, but the
// walk goes on, so the caller still gets the other records.
int FillAreaShapeRecVec(GDBLayer_t* layer, std::vector<AreaShapeRec_tp>& records) {
  if (!layer) return 0;
  int result = 1;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    // Passes the result so far as the report flag: 1 until the first failing area, 0 for those
    // after it.
    int report = result, error = 0;
    int32_t* starts = nullptr;
    GDBShape* whole = GDBGetWholePolygon(layer, id, &starts, report, &error);
    GDBVertex* point = whole && !error ? GDBGetInteriorPoint(layer, id, 0, report, &error) : nullptr;
    // A record takes ownership only when it is complete, so whatever was obtained for a failing
    // area is released here.
    if (!whole || error || !point) {
      GDBShapeFree(layer, whole);
      std::free(starts);
      std::free(point);
      result = 0;
      continue;
    }
    records.push_back({id, whole, starts, point, 0});
  }
  return result;
}

void DestroyAreaShapeRecVec(std::vector<AreaShapeRec_tp>& records, GDBLayer_t* layer) {
  for (AreaShapeRec_tp& r : records) {
    GDBShapeFree(layer, r.psShape);
    std::free(r.panRingStarts);
    std::free(r.psInteriorPoint);
  }
  records.clear();
}

// Works in three passes from strict to loose: equal interior points, then free areas of b, then
// areas of b already taken. An earlier match keeps an area out of the later passes over a.
int GDBCorrelateTopoAreas(GDBLayer_t* a, GDBLayer_t* b, std::vector<ShapeIdRec_tp>& pairs) {
  Records ra(a), rb(b);
  FillAreaShapeRecVec(a, ra.list);
  FillAreaShapeRecVec(b, rb.list);
  for (AreaShapeRec_tp& x : ra.list)
    for (AreaShapeRec_tp& y : rb.list) {
      if (x.bMatched) break;
      // The comparison is exact, so this pass pairs areas whose interior point came out identical
      // in both layers. Both sides are marked, which makes these pairs one to one.
      if (x.psInteriorPoint->x != y.psInteriorPoint->x || x.psInteriorPoint->y != y.psInteriorPoint->y) continue;
      pairs.push_back({x.nAreaId, y.nAreaId});
      x.bMatched = y.bMatched = 1;
    }
  // An area of a may be split in b: it takes every free area it lies in.
  for (AreaShapeRec_tp& x : ra.list) {
    if (x.bMatched) continue;
    bool matched = false;
    for (AreaShapeRec_tp& y : rb.list) {
      if (y.bMatched || !Inside(x, y)) continue;
      pairs.push_back({x.nAreaId, y.nAreaId});
      y.bMatched = 1;
      matched = true;
    }
    if (matched) x.bMatched = 1;
  }
  for (AreaShapeRec_tp& x : ra.list) {
    // Areas of a still without a partner may share one of b that is taken. If area 7 of b covers 3
    // and 4 of a, the second pass gives (3,7) and this one adds (4,7).
    if (x.bMatched) continue;
    for (AreaShapeRec_tp& y : rb.list)
      if (Inside(x, y)) {
        pairs.push_back({x.nAreaId, y.nAreaId});
        x.bMatched = 1;
      }
  }
  // Areas that gave no record are missing from the list, so its size is compared with the shape
  // count before the match flags are looked at.
  int result = ra.list.size() == static_cast<size_t>(GDBGetNumShapes(a)) ? 1 : 0;
  for (const AreaShapeRec_tp& x : ra.list) result &= x.bMatched ? 1 : 0;
  return result;
}

// Names are compared without regard to case. The loop does not stop at a missing field, so a given
// map is filled for each field of a and needs that many entries.
int GDBGetSchemaMapping(GDBLayer_t* a, GDBLayer_t* b, int* map) {
  if (!a || !b) return 0;
  int complete = 1;
  for (int i = 0; i < GDBGetNumFields(a); ++i) {
    int found = -1;
    for (int j = 0; j < GDBGetNumFields(b) && found < 0; ++j)
      if (strcasecmp(GDBGetFieldName(a, i), GDBGetFieldName(b, j)) == 0) found = j;
    if (map) map[i] = found;
    if (found < 0) complete = 0;
  }
  return complete;
}

int GDBCopyAttrValues(GDBLayer_t* source, int sourceId, GDBLayer_t* destination, int destinationId, const int* map) {
  const GDBField* from = GDBGetRecordRef(source, sourceId);
  if (!from || !map) return 0;
  // The reference stays valid: the copy below reads another layer.
  GDBField* to = GDBGetRecord(destination, destinationId);
  if (!to) return 0;
  for (int i = 0; i < GDBGetNumFields(destination); ++i) {
    int j = map[i];
    int type = GDBGetFieldType(destination, i);
    // Values cross only between fields of one type.
    if (j < 0 || j >= GDBGetNumFields(source) || GDBGetFieldType(source, j) != type) continue;
    // The old value is released before its slot is overwritten; the whole record is freed after
    // GDBSetRecord has taken it.
    GDBFieldFree(type, &to[i]);
    to[i] = GDBFieldCopy(type, &from[j]);
  }
  GDBSetRecord(destination, destinationId, to);
  GDBRecordFree(destination, to);
  return 1;
}

// Adds the source's missing fields first, then pairs with the destination as layer a, so several
// destination areas can receive the values of one source area. Where one destination area has
// several partners, the last pair copied decides its values.
int GDBCopyTopoAreaAttributes(GDBLayer_t* source, GDBLayer_t* destination) {
  if (!source || !destination) return 0;
  if (GDBGetNumFields(source) == 0) return 1;
  bool any = false;
  for (int i = 0; i < GDBGetNumFields(source); ++i) {
    if (IsKept(source, i)) continue;
    const char* name = GDBGetFieldName(source, i);
    // A field the destination has (from an earlier copy) is filled again.
    if (GDBGetFieldIndex(destination, name) < 0)
      GDBAddField(destination, name, GDBGetFieldType(source, i), GDBGetFieldDefault(source, i));
    any = true;
  }
  if (!any) return 1;
  std::vector<ShapeIdRec_tp> pairs;
  int result = GDBCorrelateTopoAreas(destination, source, pairs);
  std::vector<int> map(GDBGetNumFields(destination) + 1, -1);
  GDBGetSchemaMapping(destination, source, map.data());
  for (int i = 0; i < GDBGetNumFields(destination); ++i) {
    // Kept fields are unmapped even when the source has one of the same name, so links and
    // measures survive the copy.
    if (IsKept(destination, i)) {
      map[i] = -1;
    } else if (map[i] < 0) {
      return 0;
    }
  }
  for (const ShapeIdRec_tp& p : pairs)
    if (!GDBCopyAttrValues(source, p.nIdB, destination, p.nIdA, map.data())) result = 0;
  return result;
}

int GDBCalcExtentsWithQuerry(GDBLayer_t* layer, GDBVertex& min, GDBVertex& max, char* query) {
  if (!query) {
    GDBCalcExtents(layer, &min, &max);
    return 1;
  }
  int count = 0;
  int* ids = GDBQuery(layer, &count, nullptr, 0, query);
  // Frees the id list on each return below, including the one for an empty selection.
  struct Freed {
    int* p;
    ~Freed() { std::free(p); }
  } freed{ids};
  if (!ids || count <= 0) return 0;
  GDBVertex lo, hi;
  // The first shape seeds the box, so no artificial starting limits are needed. The box grows in
  // locals and reaches the caller at the end.
  int all = GDBFindShapeExtents(layer, ids[0], &lo, &hi, 1);
  for (int k = 1; k < count; ++k) {
    GDBVertex a, b;
    all = GDBFindShapeExtents(layer, ids[k], &a, &b, all);
    lo.x = std::min(lo.x, a.x);
    lo.y = std::min(lo.y, a.y);
    lo.z = std::min(lo.z, a.z);
    hi.x = std::max(hi.x, b.x);
    hi.y = std::max(hi.y, b.y);
    hi.z = std::max(hi.z, b.z);
  }
  min = lo;
  max = hi;
  return 1;
}
