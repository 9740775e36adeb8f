// The stored layer type read, cached and written, the type derived by looking at the shapes, and the counts of
// points, lines and areas set and updated shape by shape.
#include "base/gdb/vector/layertype.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"

namespace {

// Answers what kind of geometry a layer holds from the cheapest source that knows: the cached
// nLayerType (-1 when empty), then the metadata entry, then, where needed, a walk over the shapes.
// The answer is cached in the handle, so later calls skip the slower steps. The point, line and
// area counts come from such a walk or, once the type is known, from the number of shapes, and are
// then kept up shape by shape while bCountsByTypeValid is set. This table is indexed by the layer
// type code, so its order must follow the enum.
const char* const kStoredNames[] = {"UNKNOWN",        "TOPO_ARCS", "TOPO_AREAS", "TOPO_NODES",
                                    "WHOLE_POLYGONS", "POINTS",    "ARCS",       "TABLE"};

}  // namespace

unsigned GDBLayerTypeFromText(const char* value) {
  if (!value) return GDB_LTYPE_UNKNOWN;
  auto starts = [&](const char* prefix) { return strncasecmp(value, prefix, std::strlen(prefix)) == 0; };
  // The prefixes accept singular and plural forms, and "TOPO_ARC" cannot catch "TOPO_AREAS"
  // because the two differ at the eighth letter. Each text in kStoredNames comes back as its own
  // index.
  if (starts("TOPO_ARC")) return GDB_LTYPE_TOPO_ARCS;
  if (starts("TOPO_NODE")) return GDB_LTYPE_TOPO_NODES;
  if (strcasecmp(value, "TOPO_AREAS") == 0) return GDB_LTYPE_TOPO_AREAS;
  if (starts("WHOLE_P")) return GDB_LTYPE_WHOLE_POLYGONS;
  if (starts("ARCS")) return GDB_LTYPE_ARCS;
  if (starts("POINT")) return GDB_LTYPE_POINTS;
  if (starts("TABLE")) return GDB_LTYPE_TABLE;
  return GDB_LTYPE_UNKNOWN;
}

namespace {

// The cached type, else the stored one (then cached); 0 when none.
unsigned StoredType(GDBLayer_t* layer) {
  if (layer->nLayerType != -1) return static_cast<unsigned>(layer->nLayerType);
  if (!layer->bTypeInMetadata || !layer->fp) return 0;
  const char* value = GDBFetchMetaDataEntry(layer->fp, GDB_SEG_VECTOR, layer->nSegment, "LAYER_TYPE");
  if (!value) value = GDBFetchMetaDataEntry(layer->fp, GDB_SEG_VECTOR, layer->nSegment, "LAYERTYPE");
  if (!value) {
    // Clearing the flag spares later calls the two lookups. nLayerType stays -1, so the caller can
    // still tell that no type is known and look at the shapes.
    layer->bTypeInMetadata = 0;
    return 0;
  }
  unsigned type = GDBLayerTypeFromText(value);
  layer->nLayerType = static_cast<int>(type);
  return type;
}

int ClassifyShape(GDBLayer_t* layer, int id) {
  int count = 0;
  const GDBVertex* v = GDBGetVerticesRef(layer, id, &count);
  if (!v || count < 1) return GDB_SHAPE_NONE;
  if (count == 1) return GDB_SHAPE_POINT;
  // A usable l[1] shortens the count, so that the closing test below looks at the first ring
  // alone: with 10 vertices and l[1] = 5, v[0] is compared with v[4], not with v[9].
  if (layer->nRingStartField >= 0)
    if (const GDBField* rings = GDBGetFieldValue(layer, id, layer->nRingStartField))
      if (rings->l && rings->l[0] > 0 && rings->l[1] > 0 && rings->l[1] <= count) count = rings->l[1];
  // A closed run needs more than two vertices; two that coincide still make a line.
  if (count > 2 && std::fabs(v[0].x - v[count - 1].x) < 1e-9 && std::fabs(v[0].y - v[count - 1].y) < 1e-9)
    return GDB_SHAPE_AREA;
  // The count can have dropped to 1 through the ring field, hence the second test for a point.
  return count < 2 ? GDB_SHAPE_POINT : GDB_SHAPE_LINE;
}

void SetCounts(GDBLayer_t* layer, int points, int lines, int areas) {
  layer->nPoints = points;
  layer->nLines = lines;
  layer->nAreas = areas;
  layer->bCountsByTypeValid = 1;
}

}  // namespace

int GDBSetLayerType(GDBLayer_t* layer, unsigned type) {
  if (!layer) return 0;
  layer->nLayerType = static_cast<int>(type);
  // The type is unsigned, so -1 arrives as a huge value, fails this test and goes on to the
  // removal below, while the cast above has already put -1 back in the cache.
  if (type <= GDB_LTYPE_TABLE) {
    layer->bTypeInMetadata = 1;
    return layer->fp ? GDBSetMetaDataEntry(layer->fp, GDB_SEG_VECTOR, layer->nSegment, "LAYER_TYPE", kStoredNames[type])
                     : 0;
  }
  if (layer->fp) GDBDeleteMetaDataEntries(layer->fp, GDB_SEG_VECTOR, layer->nSegment, "LAYER_TYPE", nullptr, 0);
  layer->bTypeInMetadata = 0;
  return 0;
}

unsigned GDBGetLayerType(GDBLayer_t* layer, int inspect) {
  if (!layer) return 0;
  if (layer->nLayerType != -1) return static_cast<unsigned>(layer->nLayerType);
  if (unsigned stored = StoredType(layer)) return stored;
  // A stored "UNKNOWN" also makes StoredType answer 0, but it leaves 0 in the cache. This second
  // look tells it from a missing entry and keeps the shapes from being inspected.
  if (layer->nLayerType != -1) return static_cast<unsigned>(layer->nLayerType);
  if (!inspect) return 0;
  unsigned type = 0;
  if (!layer->bCountsByTypeValid) {
    int common = 0;
    for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
      int kind = ClassifyShape(layer, id);
      // The first differing class ends the walk with 0. The counts then stay invalid, because not
      // all shapes were seen.
      if (common && kind != common) {
        common = 0;
        break;
      }
      common = kind;
    }
    if (common) {
      int n = GDBGetNumShapes(layer);
      SetCounts(layer, common == GDB_SHAPE_POINT ? n : 0, common == GDB_SHAPE_LINE ? n : 0,
                common == GDB_SHAPE_AREA ? n : 0);
      // Shapes that all lack geometry share class 7, so the layer becomes GDB_LTYPE_TABLE with
      // three counts of 0.
      type = static_cast<unsigned>(common);  // the classes share the codes of the layer types
    }
  } else {
    int p = layer->nPoints, l = layer->nLines, a = layer->nAreas;
    if (p > 0 && !l && !a)
      type = GDB_LTYPE_POINTS;
    else if (l > 0 && !p && !a)
      type = GDB_LTYPE_ARCS;
    else if (a > 0 && !p && !l)
      type = GDB_LTYPE_WHOLE_POLYGONS;
  }
  layer->nLayerType = static_cast<int>(type);
  return type;
}

const char* GDBGetLayerTypeName(GDBLayer_t* layer) {
  static const char* const kKeys[] = {"@@Unstructured",
                                      nullptr,
                                      "@TopologicalPolygon:Topological Polygon",
                                      "@TopologicalNode:Topological Node",
                                      "@WholePolygon:Whole Polygon",
                                      "@@Point",
                                      "@@Line",
                                      "@@Table"};
  unsigned type = GDBGetLayerType(layer, 0);
  // This type is answered before the table is used, which is why its entry there can be null.
  if (type == GDB_LTYPE_TOPO_ARCS)
    return NLSLookup(GDBTopoHasAreaLayer(layer) ? "@TopoPolyArc:Topological Polygon Lines"
                                                : "@TopologicalLine:Topological Line");
  return NLSLookup(type <= GDB_LTYPE_TABLE ? kKeys[type] : "@@Unknown");
}

int GDBGetShapeType(GDBLayer_t* layer, int id) {
  if (!layer) return 0;
  // A cached type counts as stored here, also one derived from the shapes, so the result may be
  // any layer type code and not just a shape class.
  if (unsigned stored = StoredType(layer)) return static_cast<int>(stored);
  return ClassifyShape(layer, id);
}

GDBLayer_t* GDBSetNumOfShapesByType(GDBLayer_t* layer, int points, int lines, int areas) {
  // One negative count rejects all three.
  if (layer && points >= 0 && lines >= 0 && areas >= 0) SetCounts(layer, points, lines, areas);
  return layer;
}

void GDBGetNumOfShapesByType(GDBLayer_t* layer, int* points, int* lines, int* areas) {
  if (!layer || !points || !lines || !areas) return;
  if (!layer->bCountsByTypeValid) {
    int p = 0, l = 0, a = 0;
    // Inspection is left off because the walk for the unknown type below both counts and
    // classifies, and unlike an inspection it goes on through mixed layers.
    unsigned type = GDBGetLayerType(layer, 0);
    switch (type) {
      case GDB_LTYPE_TOPO_ARCS:
      case GDB_LTYPE_ARCS:
        l = GDBGetNumShapes(layer);
        break;
      case GDB_LTYPE_TOPO_AREAS:
      case GDB_LTYPE_WHOLE_POLYGONS:
        a = GDBGetNumShapes(layer);
        break;
      case GDB_LTYPE_TOPO_NODES:
      case GDB_LTYPE_POINTS:
        p = GDBGetNumShapes(layer);
        break;
      case GDB_LTYPE_UNKNOWN:
        for (int id = GDBGetFirst(layer); id >= 0; id = GDBGetNext(layer, id)) {
          int kind = ClassifyShape(layer, id);
          p += kind == GDB_SHAPE_POINT;
          l += kind == GDB_SHAPE_LINE;
          a += kind == GDB_SHAPE_AREA;
        }
        // 12 areas and nothing else cache whole polygons; one point among them makes the layer
        // unknown. The metadata entry is not written.
        layer->nLayerType = a > 0 && !l && !p   ? GDB_LTYPE_WHOLE_POLYGONS
                            : l > 0 && !a && !p ? GDB_LTYPE_ARCS
                            : p > 0 && !a && !l ? GDB_LTYPE_POINTS
                                                : GDB_LTYPE_UNKNOWN;
        break;
      default:
        break;
    }
    SetCounts(layer, p, l, a);
  }
  *points = layer->nPoints;
  *lines = layer->nLines;
  *areas = layer->nAreas;
}

void GDBUpdateShapeByType(GDBLayer_t* layer, int id, int delta) {
  // Without valid counts there is nothing to adjust: the next GDBGetNumOfShapesByType counts
  // afresh.
  if (!layer || layer->bFlushing || !layer->bCountsByTypeValid || (delta != 1 && delta != -1)) return;
  int32_t* count = nullptr;
  // The codes may be layer types or shape classes, so the topological and the plain code of each
  // kind share a counter. For a removal the shape must still be readable, as its vertices may
  // decide the class.
  switch (GDBGetShapeType(layer, id)) {
    case 1:
    case 6:
      count = &layer->nLines;
      break;
    case 2:
    case 4:
      count = &layer->nAreas;
      break;
    case 3:
    case 5:
      count = &layer->nPoints;
      break;
    default:
      break;
  }
  if (count) *count += delta;
}

int GDBTopoHasAreaLayer(GDBLayer_t* layer) { return layer && layer->psTopo && layer->psTopo->psAreaLayer ? 1 : 0; }
