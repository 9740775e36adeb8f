// The conversions, built on filtered layer copies: line to topological lines and back, polygons and topological
// areas to lines, polygons and topological lines to whole polygons through a scratch file, and vertices added.
#include "base/vector/analysis/layerconvert.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/tempnames.h"
#include "base/low/vocabulary.h"
#include "base/vector/analysis/analysisprogress.h"
#include "base/vector/analysis/linebreak.h"
#include "base/vector/analysis/vectorclean.h"
#include "base/vector/geometry/duparcs.h"

namespace {

// Which shapes a filtered copy takes: 1 arcs on a side of a selected area
// of the linked area layer, 2 and 4 the selected shapes themselves, any
// other value every shape. One value for the process, set by one
// conversion at a time for the length of its copy.
int gFilterKind = 0;

// Puts the old kind back when the scope ends, so an early return or a nested scope leaves no stale
// kind for the next copy. It has to be alive before CopyLayer starts, because SelectionFilter
// reads the global again for each shape.
class FilterKindScope {
 public:
  explicit FilterKindScope(int kind) : saved_(gFilterKind) { gFilterKind = kind; }
  ~FilterKindScope() { gFilterKind = saved_; }
  FilterKindScope(const FilterKindScope&) = delete;
  FilterKindScope& operator=(const FilterKindScope&) = delete;

 private:
  int saved_;
};

// Returns 1 to take a shape and 0 to leave it out. The answer depends on gFilterKind as well as on
// the arguments, so the function means nothing outside a FilterKindScope.
int SelectionFilter(GDBLayer_t* source, int id, GDBShape* shape, GDBLayer_t*, GDBShape*, int, void**, int) {
  if (gFilterKind == 1) {
    const GDBTopoLink* link = source->psTopo;
    GDBLayer_t* areas = link ? link->psAreaLayer : nullptr;
    // Without a linked area layer or an attribute record the sides of an arc can't be known, and
    // the arc is left out.
    if (!areas || !shape || !shape->pasRecord) return 0;
    // One selected side is enough. An arc with area 7 on its left and 9 on its right is taken when
    // only 9 is selected: the first pass finds nothing, the second returns 1. A negative index
    // means the link has no such field, and it must not reach pasRecord.
    for (int field : {link->nLeftAreaField, link->nRightAreaField})
      if (field >= 0 && GDBIsShapeSelected(areas, shape->pasRecord[field].i)) return 1;
    return 0;
  }
  if (gFilterKind == 2 || gFilterKind == 4) return GDBIsShapeSelected(source, id);
  return 1;
}

// The conversions count on this not returning: after a failed GDBCreateLayer, for instance, the
// null layer would otherwise be passed straight on.
void Fail() { IMPError(11, IMP_ERROR, "%s", "The layer copy failed."); }

// Copies the source into the output, through the selection filter when
// asked; a cancelled or failed copy ends the conversion.
void CopyLayer(GDBLayer_t* source, GDBLayer_t* out, bool filtered) {
  GDBVectorCpOps ops = {};
  if (filtered) ops.ShapeCallback = SelectionFilter;
  const int segment =
      GDBVectorCp(GDBLayer2fp(source), GDBLayer2Segment(source), GDBLayer2fp(out), GDBLayer2Segment(out), &ops, 0);
  // Zero is a cancel and a negative result a failure. They are raised separately so that a user's
  // cancel is not reported as a failed copy; a positive result is the segment written.
  if (segment == 0) VCTCancelled();
  if (segment < 0) Fail();
}

// Stores each shape again with its geometry unchanged. Shapes written before a field was given its
// role went through GDBSetShape without that role, so EnsureLength and EnsureArea run this pass
// after adding one, and skip its cost otherwise.
void RewriteShapes(GDBLayer_t* layer) {
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    GDBOwnedShape shape(layer, GDBGetShape(layer, id));
    if (shape.shape) GDBSetShape(layer, id, shape.shape);
  }
}

// Adds the field (type Double, default 0) and gives it the role when the
// layer has no field in that role; 1 when added.
int EnsureRole(GDBLayer_t* layer, int index, const char* name, int (*setRole)(GDBLayer_t*, const char*)) {
  if (index >= 0) return 0;
  GDBField zero;
  zero.d = 0;
  // A field that already has the name is reused, whatever its type, and only gets the role. The
  // add is tried just when the lookup fails, and if that fails too the role is left unset and 0
  // tells the caller that nothing changed.
  if (GDBGetFieldIndex(layer, name) < 0 && GDBAddField(layer, name, GDB_FIELD_DOUBLE, &zero) < 0) return 0;
  setRole(layer, name);
  return 1;
}

void EnsureLength(GDBLayer_t* layer) {
  if (EnsureRole(layer, GDBGetLengthFieldIndex(layer), "Length", GDBSetLengthField)) RewriteShapes(layer);
}

void EnsureArea(GDBLayer_t* layer) {
  int added = EnsureRole(layer, GDBGetAreaFieldIndex(layer), "Area", GDBSetAreaField);
  // The bitwise form matters: with a short-circuiting "or", a newly added area field would keep
  // the perimeter from being looked at. Both roles are settled first, so one rewrite serves the
  // two.
  added |= EnsureRole(layer, GDBGetPerimeterFieldIndex(layer), "Perimeter", GDBSetPerimeterField);
  if (added) RewriteShapes(layer);
}

// Takes field indexes of the source but deletes by name, since the same field may stand at another
// index in the output. Names are gathered before the first deletion, and negative indexes, which
// stand for roles the source lacks, are skipped.
void DeleteFieldsNamedLike(GDBLayer_t* out, GDBLayer_t* source, std::initializer_list<int> fields) {
  std::vector<std::string> names;
  for (int f : fields)
    if (f >= 0) names.emplace_back(GDBGetFieldName(source, f));
  for (const std::string& name : names) GDBDeleteField(out, name.c_str());
}

// The layer's kind: its role in a topology (or as whole polygons), which
// uses the same codes, else its stored type.
int KindOf(GDBLayer_t* layer) {
  if (const int topo = GDBIsTopoLayer(layer)) return topo;
  return static_cast<int>(GDBGetLayerType(layer, 0));
}

// Null when the layer has no linked arcs, so callers run LinkByKind first and test the result.
GDBLayer_t* ArcsOf(GDBLayer_t* layer) {
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  GDBGetTopoLayers(layer, &arcs, &nodes, &areas);
  return arcs;
}

// Links the layer's topology by its own kind; its record, or null.
GDBTopoLink* LinkByKind(GDBLayer_t* layer) {
  switch (GDBIsTopoLayer(layer)) {
    case 1:
      GDBLinkTopoLayers(layer, nullptr, nullptr);
      break;
    case 2:
      GDBLinkTopoLayers(nullptr, nullptr, layer);
      break;
    case 3:
      GDBLinkTopoLayers(nullptr, layer, nullptr);
      break;
    default:
      break;
  }
  return layer->psTopo;
}

// A scratch native file, closed and deleted however the scope ends.
class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile() {
    // The file is closed before it is deleted, as some platforms refuse to delete an open file.
    // Both tests let an object whose Create was never called end without doing anything.
    if (fp_) GDBClose(fp_);
    if (!path_.empty()) GDBDelete(GDB_FORMAT_NATIVE, path_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  // Meant to be called once per object: a second call would overwrite the handle and path of the
  // first, which would then be neither closed nor deleted. The object keeps ownership of the
  // returned file, so callers must not close it.
  FILE* Create(int pixels, int lines) {
    path_ = IMPRelTempName(IMPGetTempDir());
    // The name was taken by making an empty file; the native file is made
    // anew in its place.
    std::remove(path_.c_str());
    fp_ = GDBCreate(GDB_FORMAT_NATIVE, path_.c_str(), pixels, lines, 0, 1, "BAND");
    return fp_;
  }

 private:
  FILE* fp_ = nullptr;
  std::string path_;
};

}  // namespace

int GDBLineToTopoLines(GDBLayer_t* in, GDBLayer_t* out, IMPProgressFunc progress, void* data) {
  if (!in || !out) return 0;
  return IMPTrapValue(0, [&] {
    GDBTopoCopyProjection(in, out);
    if (GDBVectorCopy(GDBLayer2fp(in), GDBLayer2Segment(in), GDBLayer2fp(out), GDBLayer2Segment(out), nullptr, nullptr,
                      nullptr) <= 0)
      Fail();
    // The order of these steps matters. Duplicate stretches go first, then lines are cut where
    // they meet, and only then are nodes made, because the cutting creates new line ends that need
    // nodes.
    if (!GDBTruncateDupArcSegments(out, progress, data, 1, 0, 0)) VCTCancelled();
    BreakAtIntersection(out, progress, data);
    GDBCreateNodes(out, progress, data);
    GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
    GDBGetTopoLayers(out, &arcs, &nodes, &areas);
    if (nodes) GDBTopoCopyProjection(in, nodes);
    GDBDeleteField(out, "LeftAreaId");
    GDBDeleteField(out, "RightAreaId");
    EnsureLength(out);
    GDBSyncLayer(out);
    return 1;
  });
}

int GDBPolygonToLines(GDBLayer_t* in, GDBLayer_t* out, int selectedOnly, IMPProgressFunc, void*) {
  if (!in || !out) return 0;
  return IMPTrapValue(0, [&] {
    GDBLayer_t* source = in;
    // An area layer is replaced by the arcs that bound it. The kind is read only after this
    // switch, so for a selection the filter tests the areas on both sides of an arc instead of the
    // arc's own selection.
    if (KindOf(in) == GDB_LTYPE_TOPO_AREAS) {
      LinkByKind(in);
      source = ArcsOf(in);
      if (!source) return 0;
    }
    const int kind = KindOf(source);
    FilterKindScope filter(kind);
    GDBTopoCopyProjection(source, out);
    CopyLayer(source, out, selectedOnly != 0);
    // The output is a plain line layer, so copied node and area ids would refer to nothing there.
    // The link is read from the source because its field indexes belong to that layer.
    if (kind == GDB_LTYPE_TOPO_ARCS && source->psTopo) {
      const GDBTopoLink* link = source->psTopo;
      DeleteFieldsNamedLike(out, source,
                            {link->nStartNodeField, link->nEndNodeField, link->nLeftAreaField, link->nRightAreaField});
    }
    EnsureLength(out);
    GDBSetLayerType(out, GDB_LTYPE_ARCS);
    return 1;
  });
}

int GDBTopoPolygonToTopoLines(GDBLayer_t* in, GDBLayer_t* out, int selectedOnly, IMPProgressFunc, void*) {
  if (!in || !out) return 0;
  return IMPTrapValue(0, [&] {
    LinkByKind(in);
    GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
    GDBGetTopoLayers(in, &arcs, &nodes, &areas);
    if (!areas || !arcs || !arcs->psTopo) return 0;
    FilterKindScope filter(KindOf(in));
    GDBTopoCopyProjection(areas, out);
    GDBSetLayerType(out, GDB_LTYPE_TOPO_ARCS);
    CopyLayer(arcs, out, selectedOnly != 0);
    // Only the two area fields go, as no areas are built for the output. The node fields stay,
    // since the output remains a topological arc layer and gets its own node layer below.
    DeleteFieldsNamedLike(out, arcs, {arcs->psTopo->nLeftAreaField, arcs->psTopo->nRightAreaField});
    GDBLayer_t* node = GDBCreateLayer(GDBLayer2fp(out), "Node", "Node Layer", "");
    if (!node) Fail();
    GDBTopoCopyProjection(areas, node);
    GDBPolig(out, node, nullptr, nullptr, nullptr);
    EnsureLength(out);
    return 1;
  });
}

int GDBTopoLineToLines(GDBLayer_t* in, GDBLayer_t* out, IMPProgressFunc, void*) {
  if (!in || !out) return 0;
  return IMPTrapValue(0, [&] {
    LinkByKind(in);
    GDBLayer_t* arcs = ArcsOf(in);
    if (!arcs || !arcs->psTopo) return 0;
    GDBTopoCopyProjection(arcs, out);
    if (GDBVectorCopy(GDBLayer2fp(arcs), GDBLayer2Segment(arcs), GDBLayer2fp(out), GDBLayer2Segment(out), nullptr,
                      nullptr, nullptr) <= 0)
      Fail();
    const GDBTopoLink* link = arcs->psTopo;
    DeleteFieldsNamedLike(out, arcs,
                          {link->nStartNodeField, link->nEndNodeField, link->nLeftAreaField, link->nRightAreaField});
    EnsureLength(out);
    GDBSetLayerType(out, GDB_LTYPE_ARCS);
    return 1;
  });
}

int GDBPolygonToWholePoly(GDBLayer_t* in, GDBLayer_t* out, int selectedOnly, IMPProgressFunc, void*) {
  if (!in || !out) return 0;
  return IMPTrapValue(0, [&] {
    if (!LinkByKind(in)) return 0;
    GDBSetLayerType(out, GDB_LTYPE_WHOLE_POLYGONS);
    FilterKindScope filter(selectedOnly ? 2 : 0);
    CopyLayer(in, out, selectedOnly != 0);
    EnsureArea(out);
    return 1;
  });
}

int GDBTopoLineToWholePoly(GDBLayer_t* in, GDBLayer_t* out, IMPProgressFunc progress, void* data) {
  if (!in || !out) return 0;
  // Declared outside the trapped body because the temporary areas live in this file and must last
  // until their rings have been copied into the output.
  ScratchFile scratch;
  return IMPTrapValue(0, [&] {
    if (!LinkByKind(in)) return 0;
    GDBLayer_t* arcs = in->psTopo->psArcLayer;
    if (!arcs) return 0;
    GDBField zero;
    zero.d = 0;
    // The roles are set before any shape is written, so the EnsureArea call near the end normally
    // finds them in place and has no need to rewrite every shape.
    if (GDBGetAreaFieldIndex(out) < 0) {
      if (GDBGetFieldIndex(out, "Area") < 0) GDBAddField(out, "Area", GDB_FIELD_DOUBLE, &zero);
      GDBSetAreaField(out, "Area");
    }
    if (GDBGetPerimeterFieldIndex(out) < 0) {
      if (GDBGetFieldIndex(out, "Perimeter") < 0) GDBAddField(out, "Perimeter", GDB_FIELD_DOUBLE, &zero);
      GDBSetPerimeterField(out, "Perimeter");
    }
    GDBTopoCopyProjection(in, out);
    GDBLayer_t* areas = arcs->psTopo ? arcs->psTopo->psAreaLayer : nullptr;
    // Areas that already exist are used directly. Otherwise the arcs are copied to the scratch
    // file and the topology is built there, which keeps the new nodes and areas out of the input's
    // file. The size is raised to at least 1 by 1.
    if (!areas) {
      FILE* fp = GDBLayer2fp(arcs);
      FILE* temp = scratch.Create(std::max(1, GDBChanXSize(fp)), std::max(1, GDBChanYSize(fp)));
      if (!temp) Fail();
      GDBLayer_t* tempArcs = GDBCreateLayer(temp, "Arc", "Temp Arc.", "");
      GDBLayer_t* tempNodes = GDBCreateLayer(temp, "Node", "Temp Node.", "");
      GDBLayer_t* tempAreas = GDBCreateLayer(temp, "Area", "Temp Area.", "");
      if (!tempArcs || !tempNodes || !tempAreas) Fail();
      GDBCopyLayerStructure(arcs, tempArcs);
      GDBSetLayerType(tempArcs, GDB_LTYPE_TOPO_ARCS);
      GDBTopoCopyProjection(arcs, tempArcs);
      if (GDBVectorCopy(fp, GDBLayer2Segment(arcs), temp, GDBLayer2Segment(tempArcs), nullptr, nullptr, nullptr) <= 0)
        Fail();
      GDBPolig(tempArcs, tempNodes, tempAreas, progress, data);
      areas = tempAreas;
    }
    GDBAddVerticesToWholePolyLayer(areas, out);
    EnsureArea(out);
    GDBSetLayerType(out, GDB_LTYPE_WHOLE_POLYGONS);
    GDBTopoCopyProjection(in, out);
    GDBSync(GDBLayer2fp(out));
    return 1;
  });
}

int GDBAddVerticesToWholePolyLayer(GDBLayer_t* areas, GDBLayer_t* target) {
  if (!areas || !target) return 1;
  // Read before the loop, which adds shapes itself. An empty target gets a new shape per area,
  // while a filled one is matched by id. Sorting makes the order of creation follow the ids: areas
  // met as 3, 1, 2 are created as 1, 2, 3.
  const bool hadShapes = GDBGetFirst(target) != -1;
  std::vector<int> ids;
  for (int id = GDBGetFirst(areas); id != -1; id = GDBGetNext(areas, id)) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  for (int id : ids) {
    int32_t* rawStarts = nullptr;
    int error = 0;
    GDBOwnedShape whole(areas, GDBGetWholePolygon(areas, id, &rawStarts, 0, &error));
    std::unique_ptr<int32_t, HeapFree> starts(rawStarts);
    // Skipped before a target shape is created, so an unreadable or empty area leaves no empty
    // shape behind.
    if (!whole.shape || error || whole.shape->nVertices < 1) continue;
    int targetId = -1;
    GDBOwnedShape shape(target, nullptr);
    if (!hadShapes) {
      targetId = GDBCreateShape(target, -1);
      shape.shape = GDBShapeAlloc(target);
    } else {
      targetId = id;
      shape.shape = GDBGetShape(target, id);
    }
    if (targetId == -1 || !shape.shape) continue;
    // The area's rings take the place of what the shape held, so that a
    // second conversion into the same layer does not double its rings.
    std::free(shape.shape->pasVertices);
    shape.shape->pasVertices = nullptr;
    shape.shape->nVertices = 0;
    if (int32_t* own = _GDBGetRingStartList(target, shape.shape)) own[0] = 0;
    const GDBVertex* v = whole.shape->pasVertices;
    const int n = whole.shape->nVertices;
    const int32_t* list = starts.get();
    if (!list || list[0] == 0) {
      GDBAddRingToShape(target, shape.shape, v, n);
    } else {
      int from = 0;
      // The first entry counts the rings after the outer one, and the rest are their start
      // vertices. With list 2, 5, 9 and n 14 the passes end at 5, 9 and 14, giving vertices 0 to
      // 4, 5 to 8 and 9 to 13. The last ring has no following start, so n closes it.
      for (int r = 0; r <= list[0]; ++r) {
        const int to = r < list[0] ? list[r + 1] : n;
        if (to > from) GDBAddRingToShape(target, shape.shape, v + from, to - from);
        from = to;
      }
    }
    GDBSetShape(target, targetId, shape.shape);
  }
  return 1;
}

int GDBWholePolygonToLines(GDBLayer_t* in, GDBLayer_t* out, int selectedOnly, int mode, int buildNodes,
                           IMPProgressFunc progress, void* data) {
  if (!in || !out) return 0;
  return IMPTrapValue(0, [&] {
    GDBTopoCopyProjection(in, out);
    {
      CheckDupArcs finder;
      finder.SetLayer(LayerDef(GDBLayer2fp(in), LAYERDEF_VECTOR, GDBLayer2Segment(in), 0));
      finder.SetSelection(selectedOnly);
      finder.SetProgress(progress, data);
      // A cancelled search or cutting is a failure, not an empty success.
      if (!finder.FindDupArcs()) return 0;
      // The cutting works from what the finder has collected, so the search must have completed on
      // the same input and selection. The finder is gone by the time nodes are built.
      if (!GDBTruncateDupArcs(&finder, in, out, selectedOnly, mode, progress, data)) return 0;
    }
    if (buildNodes) {
      GDBLayer_t* node = GDBCreateLayer(GDBLayer2fp(out), "Node", "Temp Node.", "");
      if (!node) Fail();
      GDBPolig(out, node, nullptr, progress, data);
      GDBSetLayerType(out, GDB_LTYPE_TOPO_ARCS);
    } else {
      GDBSetLayerType(out, GDB_LTYPE_ARCS);
    }
    GDBSync(GDBLayer2fp(out));
    return 1;
  });
}
