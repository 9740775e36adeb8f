// The spatial overlay's inputs and carried-over fields, its walk of shapes under the region and mask, and its
// point, line, arc and area outputs.
#include "base/vector/analysis/spatialoverlay.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/topo/topoarea.h"
#include "base/gdb/topo/topobuild.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/ringvertices.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/analysisprogress.h"
#include "base/vector/analysis/linebreak.h"
#include "base/vector/analysis/overlayparts.h"
#include "base/vector/analysis/vectorclean.h"
#include "base/vector/geometry/segments.h"
#include "base/vector/geometry/worklists.h"

// Crossing points met again by later lines come to the point made first.
struct OverlaySpatial::PointCache {
  // Maps the truncated coordinates to a position in points. The shapes belong to the cache's user,
  // which writes and frees them once the walk is done.
  std::map<std::pair<double, double>, size_t> index;
  std::vector<GDBShape*> points;
};

namespace {

bool IsLineKind(int kind) { return kind == GDB_LTYPE_TOPO_ARCS || kind == GDB_LTYPE_ARCS; }
bool IsPolygonKind(int kind) { return kind == GDB_LTYPE_TOPO_AREAS || kind == GDB_LTYPE_WHOLE_POLYGONS; }

// Output names of the fields an output layer computes itself.
bool IsComputedName(const char* name) {
  // Case is ignored and just the beginning is compared, so "AREA_1" counts as computed as well as
  // "Area".
  for (const char* word : {"Area", "Perimeter", "Length"})
    if (strncasecmp(name, word, std::strlen(word)) == 0) return true;
  return false;
}

// Tells whether a field may still be filled by the two-sided transfer. A real value equal to the
// default looks unfilled too, a null string equals an empty one, and field types without a case
// here report false and are left as they are.
bool HoldsDefault(const FieldTransferSpec& transfer, const GDBField& value) {
  switch (transfer.type) {
    case GDB_FIELD_FLOAT:
      return value.f == transfer.defaultValue.f;
    case GDB_FIELD_DOUBLE:
      return value.d == transfer.defaultValue.d;
    case GDB_FIELD_STRING:
      return std::strcmp(value.s ? value.s : "", transfer.defaultValue.s ? transfer.defaultValue.s : "") == 0;
    case GDB_FIELD_INTEGER:
      return value.i == transfer.defaultValue.i;
    default:
      return false;
  }
}

// The box holds smallest x, smallest y, largest x, largest y. At least one vertex is needed, as
// the first is read unconditionally.
void Extents(const GDBVertex* v, int n, double box[4]) {
  box[0] = box[2] = v[0].x;
  box[1] = box[3] = v[0].y;
  for (int i = 1; i < n; ++i) {
    box[0] = std::min(box[0], v[i].x);
    box[1] = std::min(box[1], v[i].y);
    box[2] = std::max(box[2], v[i].x);
    box[3] = std::max(box[3], v[i].y);
  }
}

// Boxes that only touch count as overlapping: x ranges 0 to 5 and 5 to 9 go on to the segment
// test, so a crossing on a shared border is not lost.
bool ExtentsOverlap(const GDBVertex* a, int na, const GDBVertex* b, int nb) {
  double ba[4], bb[4];
  Extents(a, na, ba);
  Extents(b, nb, bb);
  return !(ba[0] > bb[2] || bb[0] > ba[2] || ba[1] > bb[3] || bb[1] > ba[3]);
}

// Writes a new shape of the layer with these vertices and the given record
// (null: the layer's defaults).
void WriteShape(GDBLayer_t* layer, const std::vector<GDBVertex>& vertices, GDBShape* shape) {
  // The shape's own vertices are replaced by a copy; the shape itself stays the caller's to free.
  std::free(shape->pasVertices);
  shape->pasVertices = GDBVertexCopy(vertices.data(), static_cast<int>(vertices.size()));
  shape->nVertices = static_cast<int32_t>(vertices.size());
  const int id = GDBCreateShape(layer, -1);
  if (id >= 0) GDBSetShape(layer, id, shape);
}

void EnsureLengthField(GDBLayer_t* layer) {
  if (GDBGetFieldIndex(layer, "Length") < 0) GDBAddField(layer, "Length", GDB_FIELD_DOUBLE, nullptr);
  GDBSetLengthField(layer, "Length");
}

}  // namespace

OverlaySpatial::OverlaySpatial() { InitProjInfo(&Projection, 0); }

OverlaySpatial::~OverlaySpatial() {
  // The default values are copies made for each transfer in SetAttributeStuffs, so they are
  // released here by field type.
  for (FieldTransferSpec& transfer : Transfers) GDBFieldFree(transfer.type, &transfer.defaultValue);
}

int OverlaySpatial::InitializeLayers() {
  InputCount = static_cast<int>(Layers.size());
  if (InputCount < 2) return 0;
  Output = OutputDef.GetGDBLayer();
  if (!Output) return 0;
  // The order matters: SetAttributeStuffs reads the source layers from Inputs, which
  // SetLayerStuffs fills with one entry per layer at the same position.
  if (!SetLayerStuffs() || !SetAttributeStuffs()) return 0;
  Tolerance = 1e-07;
  return 1;
}

int OverlaySpatial::SetLayerStuffs() {
  Inputs.clear();
  bool projected = false;
  for (const LayerDef& def : Layers) {
    OverlayInput input;
    input.fp = def.GetFILEPtr();
    input.layer = def.GetGDBLayer();
    if (def.GetType() != LAYERDEF_VECTOR) {
      // Raster class boundaries are not walked by this overlay: refused
      // rather than passed over as if they held nothing.
      IMPError(-1, IMP_WARNING, "%s", NLSLookup("@OverlayRasterInput:Raster inputs cannot be overlaid spatially."));
      return 0;
    }
    if (!input.layer) return 0;
    input.selected = def.GetSelection();
    const int topo = GDBIsTopoLayer(input.layer);
    // Within this range the topology kind serves directly as the layer kind, so no shapes need
    // counting.
    if (topo >= GDB_TOPO_ARCS && topo <= GDB_TOPO_WHOLE) {
      input.kind = topo;
    } else {
      int points = 0, lines = 0, areas = 0;
      GDBGetNumOfShapesByType(input.layer, &points, &lines, &areas);
      // Mixed layers are refused: 3 points and 2 lines make a sum of 2. One geometry type gives 1
      // and an empty layer 0, and both go on.
      if ((points > 0) + (lines > 0) + (areas > 0) > 1) return 0;
      // A layer without shapes offers nothing to cut: walked as lines it
      // adds no crossing.
      input.kind = points ? GDB_LTYPE_POINTS : areas ? GDB_LTYPE_WHOLE_POLYGONS : GDB_LTYPE_ARCS;
    }
    // The first input decides the output's projection; those of later inputs are not read.
    if (!projected) {
      GDBGetProjectionInfo(input.layer, &Projection);
      projected = true;
    }
    Inputs.push_back(input);
  }
  return 1;
}

// Builds the list that says which source field fills which output field. The field numbers it
// records are used again on every output record, so the output's fields must keep their places
// afterwards.
int OverlaySpatial::SetAttributeStuffs() {
  for (size_t i = 0; i < Layers.size(); ++i) {
    GDBLayer_t* source = Inputs[i].layer;
    for (const AttAggrDef& def : Layers[i].GetAttDefs()) {
      const char* name = def.GetOutputName();
      if (IsComputedName(name)) continue;
      FieldTransferSpec transfer;
      transfer.layer = source;
      // A field index outside the source's fields becomes -1, which stands for the source shape's
      // id. Such an output field is an integer, and the transfers write the id into it.
      transfer.sourceField =
          def.GetFieldIndex() >= 0 && def.GetFieldIndex() < source->nFields ? def.GetFieldIndex() : -1;
      transfer.type = transfer.sourceField >= 0 ? source->pasFieldDefn[transfer.sourceField].nType : GDB_FIELD_INTEGER;
      const GDBField value = def.GetDefaulValue();
      transfer.defaultValue = GDBFieldCopy(transfer.type, &value);
      transfer.outputField = GDBAddField(Output, name, transfer.type, nullptr);
      // Stored before the result is tested, so that the destructor frees the default value even
      // when the field could not be added.
      Transfers.push_back(transfer);
      if (transfer.outputField < 0) return 0;
    }
  }
  if (OutLayerType == GDB_LTYPE_TOPO_ARCS || OutLayerType == GDB_LTYPE_ARCS) EnsureLengthField(Output);
  return 1;
}

int OverlaySpatial::Execute() {
  switch (OutLayerType) {
    case GDB_LTYPE_TOPO_ARCS:
      return OverlayTopoArc(0, 1);
    case GDB_LTYPE_TOPO_AREAS:
      return OverlayTopoArea(Output, 0, 1);
    case GDB_LTYPE_WHOLE_POLYGONS:
      return OverlayVecPolygon1(0, 1);
    case GDB_LTYPE_POINTS:
      return OverlayVecPoint(0, 1);
    case GDB_LTYPE_ARCS:
      return OverlayVecLine(0, 1);
    default:
      return 0;
  }
}

// Returns the next usable shape after the given id, cut to region and mask, for the caller to
// free. The start is passed by value, so callers hand in the same variable for start and result;
// -1 begins the walk, and the end gives null with id -1.
GDBShape* OverlaySpatial::GetNextSelectShape(GDBLayer_t* layer, int selected, int after, int* id) {
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *areas = nullptr;
  int left = -1, right = -1;
  const bool topoArcs = selected == 1 && GDBIsTopoLayer(layer) == GDB_TOPO_ARCS;
  // With a selection in force, an arc is chosen by the areas beside it and not by its own
  // selection, so the arcs are linked and the two side fields looked up first.
  if (topoArcs && GDBGetTopoLayers(layer, &arcs, &nodes, &areas) && areas) {
    GDBLinkTopoLayers(arcs, nodes, areas);
    left = GDBGetFieldIndex(layer, "LeftAreaId");
    right = GDBGetFieldIndex(layer, "RightAreaId");
  }
  // The look-up by name keeps repeated walks over one layer from adding the field again.
  if ((RegionClip || MaskClip) && GDBGetFieldIndex(layer, "RingStart") < 0)
    GDBAddField(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
  for (int next = GDBGetNext(layer, after); next >= 0; next = GDBGetNext(layer, next)) {
    if (topoArcs) {
      const GDBField* record = GDBGetRecordRef(layer, next);
      auto areaSelected = [&](int field) {
        return areas && record && field >= 0 && record[field].i >= 0 && GDBIsShapeSelected(areas, record[field].i);
      };
      // One selected side is enough. A negative area id or a missing side field counts as not
      // selected.
      if (!areaSelected(left) && !areaSelected(right)) continue;
    } else if (selected == 1 && !GDBIsShapeSelected(layer, next)) {
      continue;
    }
    GDBShape* shape = GDBGetShape(layer, next);
    if (!shape) continue;
    // The copy is clipped, not the layer's shape. One with nothing left under the mask is freed
    // and the walk goes on, so callers do not meet an empty shape.
    GetUnderMaskVector(layer, shape);
    if (shape->nVertices <= 0) {
      GDBShapeFree(layer, shape);
      continue;
    }
    *id = next;
    return shape;
  }
  *id = -1;
  return nullptr;
}

void OverlaySpatial::DisplayProgress(int* done, int total, double start, double span) {
  // The planned total can be too small: WalkTotal counts the areas of a topology while the walk
  // may run over its arcs. With 12 areas and 30 arcs the thirteenth step starts again at 0, which
  // keeps the fraction from passing 1.
  if (*done > total) *done = 0;
  if (!Progress) return;
  void* window = IMPCreateCumulativeProgress(start, span, Progress, ProgressData);
  const char* message = MkName(NLSLookup("@OverlaySpatialProgress:Overlay Spatial: %i/%i"), *done, total);
  // A total of zero reports completion instead of dividing by it. The window is made for this one
  // report and freed before a cancel is passed on.
  const int go = IMPCumulativeProgress(total > 0 ? static_cast<double>(*done) / total : 1.0, message, window);
  std::free(window);
  if (!go) VCTCancelled();
}

// Counts whole layers, without regard to selection, region or mask, so it is an estimate for the
// progress display and not a loop bound.
int OverlaySpatial::WalkTotal(const std::vector<int>& inputs) {
  int total = 0;
  for (int k : inputs) total += GDBGetNumShapes(Inputs[static_cast<size_t>(k)].layer);
  return total;
}

// Starts a record with every transferred field at its default. The two-sided transfer depends on
// this, as it recognises unfilled fields by that value.
GDBShape* OverlaySpatial::CreateNewOutputShape() {
  GDBShape* shape = GDBShapeAlloc(Output);
  for (const FieldTransferSpec& transfer : Transfers) {
    if (!shape->pasRecord) break;
    // The old value is freed before it is replaced, and the new one is a copy, so the record can
    // be freed without touching the transfer's default.
    GDBFieldFree(transfer.type, &shape->pasRecord[transfer.outputField]);
    shape->pasRecord[transfer.outputField] = GDBFieldCopy(transfer.type, &transfer.defaultValue);
  }
  return shape;
}

// Fills the fields that come from one layer, replacing whatever they held; fields from other
// layers are untouched. The same output can therefore be passed once for each input, as the area
// pass does.
void OverlaySpatial::TransferFieldsValue(GDBShape* output, GDBLayer_t* layer, int id, const GDBShape* feature) {
  if (!output->pasRecord) return;
  for (const FieldTransferSpec& transfer : Transfers) {
    if (transfer.layer != layer) continue;
    GDBField& target = output->pasRecord[transfer.outputField];
    GDBFieldFree(transfer.type, &target);
    if (transfer.sourceField < 0) {
      target.i = id;
    } else if (feature && feature->pasRecord) {
      target = GDBFieldCopy(transfer.type, &feature->pasRecord[transfer.sourceField]);
    } else {
      target = GDBFieldCopy(transfer.type, &transfer.defaultValue);
    }
  }
}

void OverlaySpatial::TransferFieldsValue(GDBShape* output, GDBLayer_t* layerA, int idA, const GDBShape* featureA,
                                         GDBLayer_t* layerB, int idB, const GDBShape* featureB) {
  if (!output->pasRecord) return;
  for (const FieldTransferSpec& transfer : Transfers) {
    GDBField& target = output->pasRecord[transfer.outputField];
    // The first value wins. When several line pairs meet in one point, later pairs fill what is
    // still at its default and do not overwrite earlier values.
    if (!HoldsDefault(transfer, target)) continue;
    const bool fromA = transfer.layer == layerA;
    // A null second layer matches no transfer, so a call with one known side fills just that side.
    // Should both sides be the same layer, the first is used.
    if (!fromA && transfer.layer != layerB) continue;
    const GDBShape* feature = fromA ? featureA : featureB;
    // Without a source record the default stays; an id needs no record and is written regardless.
    if (transfer.sourceField >= 0 && !(feature && feature->pasRecord)) continue;
    GDBFieldFree(transfer.type, &target);
    if (transfer.sourceField < 0)
      target.i = fromA ? idA : idB;
    else
      target = GDBFieldCopy(transfer.type, &feature->pasRecord[transfer.sourceField]);
  }
}

// Gives the layer whose shapes can be walked as lines. A topology's areas are replaced by their
// arcs, and areas then tells the caller to take fields from there; other layers come back as they
// are, with areas null. Null means there are no arcs to walk.
GDBLayer_t* OverlaySpatial::LinesOf(const OverlayInput& input, GDBLayer_t** areas) {
  *areas = nullptr;
  if (input.kind != GDB_LTYPE_TOPO_AREAS) return input.layer;
  GDBLayer_t *arcs = nullptr, *nodes = nullptr, *found = nullptr;
  if (!GDBGetTopoLayers(input.layer, &arcs, &nodes, &found) || !arcs) return nullptr;
  GDBLinkTopoLayers(arcs, nodes, found);
  *areas = input.layer;
  return arcs;
}

// ---- points ----

int OverlaySpatial::OverlayVecPoint(double start, double span) {
  // Points arise where a line input meets any other input. Two polygon inputs crossing each other
  // give none, since the outer walk takes line kinds alone.
  GDBSetProjectionInfo(Output, &Projection);
  PointCache cache;
  std::vector<int> lines;
  for (int j = 0; j < InputCount; ++j)
    if (IsLineKind(Inputs[static_cast<size_t>(j)].kind)) lines.push_back(j);
  const int total = WalkTotal(lines);
  int done = 0;
  DisplayProgress(&done, total, start, span);
  for (int j : lines) {
    GDBLayer_t* layer = Inputs[static_cast<size_t>(j)].layer;
    int id = -1;
    while (GDBShape* line = GetNextSelectShape(layer, Inputs[static_cast<size_t>(j)].selected, id, &id)) {
      // Pairs of line inputs are visited once, from the earlier one.
      for (int k = 0; k < InputCount; ++k)
        if (k != j && (!IsLineKind(Inputs[static_cast<size_t>(k)].kind) || k > j))
          FindNodesByLineOnLine(cache, layer, id, line, k);
      GDBShapeFree(layer, line);
      ++done;
      DisplayProgress(&done, total, start, span);
    }
  }
  // Written after the whole walk, because a cached point can still gain field values from later
  // lines.
  for (GDBShape* point : cache.points) {
    const int id = GDBCreateShape(Output, -1);
    if (id >= 0) GDBSetShape(Output, id, point);
    GDBShapeFree(Output, point);
  }
  return 1;
}

void OverlaySpatial::FindNodesByLineOnLine(PointCache& cache, GDBLayer_t* layer, int id, const GDBShape* line, int k) {
  GDBLayer_t* areas = nullptr;
  GDBLayer_t* other = LinesOf(Inputs[static_cast<size_t>(k)], &areas);
  if (!other) return;
  // The parts of the outer line are found once and reused against every shape of the other input.
  const std::vector<ShapePart> lineParts = ShapePartsOf(layer, line);
  int otherId = -1;
  while (GDBShape* shape = GetNextSelectShape(other, Inputs[static_cast<size_t>(k)].selected, otherId, &otherId)) {
    for (const ShapePart& b : ShapePartsOf(other, shape))
      for (const ShapePart& a : lineParts)
        FindNodesCrossLines(cache, layer, id, line, a, other, otherId, shape, b, areas);
    GDBShapeFree(other, shape);
  }
}

GDBShape* OverlaySpatial::GetAreaUseArc(GDBLayer_t* areas, const GDBShape* arc, int* id) {
  *id = -1;
  if (!arc->pasRecord || !areas) return nullptr;
  GDBLayer_t* arcs = nullptr;
  GDBLayer_t *nodes = nullptr, *found = nullptr;
  if (!GDBGetTopoLayers(areas, &arcs, &nodes, &found) || !arcs) return nullptr;
  const int left = GDBGetFieldIndex(arcs, "LeftAreaId"), right = GDBGetFieldIndex(arcs, "RightAreaId");
  // The left area is preferred and the right one used when the left is -1: sides 4 and 7 give 4,
  // sides -1 and 7 give 7. The result is a reference into the area layer and must not be freed by
  // the caller.
  int area = left >= 0 ? arc->pasRecord[left].i : -1;
  if (area == -1 && right >= 0) area = arc->pasRecord[right].i;
  if (area == -1) return nullptr;
  *id = area;
  return GDBGetShapeRef(areas, area);
}

void OverlaySpatial::FindNodesCrossLines(PointCache& cache, GDBLayer_t* layerA, int idA, const GDBShape* shapeA,
                                         const ShapePart& a, GDBLayer_t* layerB, int idB, const GDBShape* shapeB,
                                         const ShapePart& b, GDBLayer_t* areas) {
  if (!ExtentsOverlap(a.vertices, a.count, b.vertices, b.count)) return;
  GDBLayer_t* sideLayer = layerB;
  int sideId = idB;
  const GDBShape* side = shapeB;
  // The transfers name the area layer as their source, not its arcs, so an arc is exchanged here
  // for an area beside it before any fields are carried over.
  if (areas) {
    sideLayer = areas;
    side = GetAreaUseArc(areas, shapeB, &sideId);
  }
  for (int s = 0; s + 1 < a.count; ++s)
    for (int t = 0; t + 1 < b.count; ++t) {
      const GDBVertex *p = a.vertices + s, *q = b.vertices + t;
      double x = 0, y = 0;
      if (!GetSegmentCrossing(p[0].x, p[0].y, p[1].x, p[1].y, q[0].x, q[0].y, q[1].x, q[1].y, &x, &y, Tolerance))
        continue;
      // Crossings that agree to 1e-8 are one point, whichever pair of
      // lines found it.
      x = std::trunc(x * 1e8) / 1e8;
      // Cutting goes towards zero and does not round: 2.123456781 and 2.123456789 both become
      // 2.12345678. The results are then equal as map keys.
      y = std::trunc(y * 1e8) / 1e8;
      auto found = cache.index.find({x, y});
      GDBShape* point;
      if (found != cache.index.end()) {
        point = cache.points[found->second];
      } else {
        point = CreateNewOutputShape();
        const GDBVertex vertex{x, y, 0};
        std::free(point->pasVertices);
        point->pasVertices = GDBVertexCopy(&vertex, 1);
        point->nVertices = 1;
        // The index is stored before the point is added, when the size is still the position the
        // point will take.
        cache.index.emplace(std::make_pair(x, y), cache.points.size());
        cache.points.push_back(point);
      }
      // An arc without a usable area beside it still makes a point, but one filled from the first
      // line alone.
      if (side || !areas)
        TransferFieldsValue(point, layerA, idA, shapeA, sideLayer, sideId, side);
      else
        TransferFieldsValue(point, layerA, idA, shapeA, nullptr, -1, nullptr);
    }
}

// ---- lines ----

int OverlaySpatial::OverlayVecLine(double start, double span) {
  GDBSetProjectionInfo(Output, &Projection);
  // Only line inputs are written out. Polygon inputs still take part, as their boundaries cut the
  // lines.
  std::vector<int> lines;
  for (int j = 0; j < InputCount; ++j)
    if (IsLineKind(Inputs[static_cast<size_t>(j)].kind)) lines.push_back(j);
  CutInputs(lines, Output, false, start, span);
  return 1;
}

// Cuts every part of the listed inputs at its crossings with all other inputs and writes the
// pieces to the target. Shapes of the same input are not tested against each other here. With arcs
// set, the pieces are raw material for a topology and carry no fields.
void OverlaySpatial::CutInputs(const std::vector<int>& inputs, GDBLayer_t* target, bool arcs, double start,
                               double span) {
  const int total = WalkTotal(inputs);
  int done = 0;
  DisplayProgress(&done, total, start, span);
  for (int j : inputs) {
    GDBLayer_t* areas = nullptr;
    GDBLayer_t* layer = LinesOf(Inputs[static_cast<size_t>(j)], &areas);
    if (!layer) continue;
    int id = -1;
    while (GDBShape* shape = GetNextSelectShape(layer, Inputs[static_cast<size_t>(j)].selected, id, &id)) {
      for (const ShapePart& part : ShapePartsOf(layer, shape)) {
        // One list for each part, since the segment numbers it stores count from that part's first
        // vertex.
        IntersectionList list;
        for (int i = 0; i < InputCount; ++i)
          if (i != j) FindCrossByLineOnLine(list, part, i, j < i);
        if (list.GetCount() > 1) {
          // A borrowed view of the part's vertices without a record; it owns nothing and must not
          // be freed. Sorting is needed because MakeLineLayer moves along the part in one
          // direction and cannot go back for an earlier crossing.
          GDBShape view{const_cast<GDBVertex*>(part.vertices), part.count, nullptr};
          list.SortAlongShape(&view, Tolerance);
        }
        MakeLineLayer(list, layer, part, id, shape, target, arcs);
      }
      GDBShapeFree(layer, shape);
      ++done;
      DisplayProgress(&done, total, start, span);
    }
  }
}

void OverlaySpatial::FindCrossByLineOnLine(IntersectionList& list, const ShapePart& part, int i, bool jBeforeI) {
  GDBLayer_t* areas = nullptr;
  GDBLayer_t* other = LinesOf(Inputs[static_cast<size_t>(i)], &areas);
  if (!other) return;
  int id = -1;
  while (GDBShape* shape = GetNextSelectShape(other, Inputs[static_cast<size_t>(i)].selected, id, &id)) {
    for (const ShapePart& b : ShapePartsOf(other, shape)) FindCrossByLineSegment(list, part, b, jBeforeI);
    GDBShapeFree(other, shape);
  }
}

void OverlaySpatial::FindCrossByLineSegment(IntersectionList& list, const ShapePart& a, const ShapePart& b,
                                            bool aFirst) {
  if (!ExtentsOverlap(a.vertices, a.count, b.vertices, b.count)) return;
  for (int s = 0; s + 1 < a.count; ++s)
    for (int t = 0; t + 1 < b.count; ++t) {
      const GDBVertex *p = a.vertices + s, *q = b.vertices + t;
      double x = 0, y = 0;
      // The earlier input's segment goes first, so the two lines of a pair
      // are cut at the very same point.
      const int crossed =
          aFirst
              ? GetSegmentCrossing(p[0].x, p[0].y, p[1].x, p[1].y, q[0].x, q[0].y, q[1].x, q[1].y, &x, &y, Tolerance)
              : GetSegmentCrossing(q[0].x, q[0].y, q[1].x, q[1].y, p[0].x, p[0].y, p[1].x, p[1].y, &x, &y, Tolerance);
      // The stored segment number is that of the line being cut, whichever order the crossing was
      // computed in.
      if (crossed) list.AddIntersection(s, t, x, y);
    }
}

// Walks the part once, ending a piece at each crossing and starting the next from it. With
// vertices v0 to v3 and a crossing P on segment 1, the pieces are v0 v1 P and P v2 v3.
void OverlaySpatial::MakeLineLayer(IntersectionList& list, GDBLayer_t* layer, const ShapePart& part, int id,
                                   const GDBShape* shape, GDBLayer_t* target, bool arcs) {
  auto write = [&](const std::vector<GDBVertex>& piece) {
    // Arcs take their fields from the areas they bound once those exist.
    GDBShape* out = arcs ? GDBShapeAlloc(target) : CreateNewOutputShape();
    if (!arcs) TransferFieldsValue(out, layer, id, shape);
    WriteShape(target, piece, out);
    GDBShapeFree(target, out);
  };
  auto longEnough = [&](const std::vector<GDBVertex>& piece) {
    // A crossing at the very end of a line would leave a piece without length, which line output
    // drops. Arc output may keep such pieces, as OverlayTopoArea cleans its arcs afterwards.
    return GDBCompute2DLength(piece.data(), static_cast<int>(piece.size())) > 0;
  };
  std::vector<GDBVertex> piece;
  int v = 0;
  bool first = true;
  GDBVertex previous{};
  while (CrossingRecord* crossing = list.GetFirstUnused()) {
    // Marked at once, since the loop asks for the first unused crossing and ends when there is
    // none.
    crossing->used = 1;
    piece.clear();
    if (!first) piece.push_back(previous);
    // Copies vertices up to the start of the crossed segment. A second crossing on the same
    // segment finds none left to copy, and its piece runs straight from crossing to crossing.
    for (; v <= crossing->segment && v < part.count; ++v) piece.push_back(part.vertices[v]);
    const GDBVertex point{crossing->x, crossing->y, 0};
    if (arcs && first) {
      // A crossing at the vertex just copied is not repeated.
      if (piece.empty() || piece.back().x != point.x || piece.back().y != point.y) piece.push_back(point);
      // A crossing right at the first vertex leaves a single point here, which is not written; the
      // next piece begins at that crossing, so nothing of the line is lost.
      if (piece.size() >= 2) write(piece);
    } else {
      piece.push_back(point);
      if (arcs || longEnough(piece)) write(piece);
    }
    previous = point;
    first = false;
  }
  piece.clear();
  if (!first) piece.push_back(previous);
  for (; v < part.count; ++v) piece.push_back(part.vertices[v]);
  // The remainder after the last crossing, or the whole part when there was none. An uncrossed arc
  // needs two vertices, an uncrossed line some length.
  if (first ? (arcs ? piece.size() >= 2 : longEnough(piece)) : (arcs || longEnough(piece))) write(piece);
}

// ---- arcs and areas ----

int OverlaySpatial::OverlayTopoArc(double start, double span) {
  // Cutting takes the first half of the progress range and building the topology the second: 0 to
  // 0.5 and 0.5 to 1 for a full run.
  if (!OverlayVecLine(start, span / 2)) return 0;
  GDBSetProjectionInfo(Output, &Projection);
  EnsureLengthField(Output);
  GDBSyncLayer(Output);
  void* window = Progress ? IMPCreateCumulativeProgress(start + span / 2, span / 2, Progress, ProgressData) : nullptr;
  const int built = GDBPolig(Output, window ? IMPCumulativeProgress : nullptr, window);
  std::free(window);
  return built ? 1 : 0;
}

// Removes a vertex equal to the one kept before it, packing the rest to the front: A A B B A
// becomes A B A. Equality is exact. A shape whose vertices all coincide is left with one, which
// the callers' RemovePointShape step is there to take out.
void DeleteDuplicateVertices(GDBLayer_t* layer) {
  for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id)) {
    GDBShape* shape = GDBGetShape(layer, id);
    if (!shape) continue;
    int kept = shape->nVertices > 0 ? 1 : 0;
    for (int i = 1; i < shape->nVertices; ++i) {
      const GDBVertex& v = shape->pasVertices[i];
      // The comparison is with the last vertex kept, not the last one read, so longer runs shrink
      // to one vertex as well.
      const GDBVertex& before = shape->pasVertices[kept - 1];
      if (v.x == before.x && v.y == before.y) continue;
      shape->pasVertices[kept++] = v;
    }
    if (kept != shape->nVertices) {
      shape->nVertices = kept;
      GDBSetShape(layer, id, shape);
    }
    GDBShapeFree(layer, shape);
  }
}

// Builds areas in five progress steps: cut all inputs into arcs, remove doubled segments, break at
// remaining intersections, build the topology, and carry the fields over. The node and arc layers
// are created in the area layer's own file and stay there.
int OverlaySpatial::OverlayTopoArea(GDBLayer_t* areaLayer, double start, double span) {
  FILE* fp = GDBLayer2fp(areaLayer);
  const char* name = areaLayer->pszName ? areaLayer->pszName : "";
  const std::string nodeName = MkName("%s_Node", name), nodeText = MkName("Nodes of %s", name);
  GDBLayer_t* nodes = GDBCreateLayer(fp, nodeName.c_str(), nodeText.c_str(), nullptr);
  const std::string arcName = MkName("%s_Arc", name), arcText = MkName("Arcs of %s", name);
  GDBLayer_t* arcs = GDBCreateLayer(fp, arcName.c_str(), arcText.c_str(), nullptr);
  if (!nodes || !arcs) return 0;
  GDBSetProjectionInfo(arcs, &Projection);
  const double step = span / 5;
  auto window = [&](int k) {
    return Progress ? IMPCreateCumulativeProgress(start + k * step, step, Progress, ProgressData) : nullptr;
  };

  std::vector<int> all;
  for (int j = 0; j < InputCount; ++j) all.push_back(j);
  // Here polygon boundaries are written as well as lines, because all of them may bound an area. A
  // part with a single vertex yields no arc.
  CutInputs(all, arcs, true, start, step);

  DeleteDuplicateVertices(arcs);
  void* w2 = window(1);
  const int truncated = GDBTruncateDupArcSegments(arcs, w2 ? IMPCumulativeProgress : nullptr, w2, 1, 0, 0);
  std::free(w2);
  if (!truncated) VCTCancelled();
  void* w3 = window(2);
  BreakAtIntersection(arcs, w3 ? IMPCumulativeProgress : nullptr, w3);
  std::free(w3);
  // The first input's tolerance decides which loose ends are joined. Joining moves or adds
  // geometry, so the duplicate checks are run again after it.
  JoinDangles(arcs, GDBGetLayerTolerance(Inputs[0].layer), nullptr, nullptr);
  DeleteDuplicateVertices(arcs);
  RemovePointShape(arcs);
  GDBTruncateDupArcSegments(arcs, nullptr, nullptr, 1, 0, 0);
  // The last cut can leave a piece starting with its end point twice, or
  // within the layer's tolerance of it, which the topology refuses as a
  // whole: cleaned once more.
  RemoveDuplicateVertices(arcs);
  RemovePointShape(arcs);
  EnsureLengthField(arcs);
  GDBSyncLayer(arcs);
  void* w4 = window(3);
  const int built = GDBPolig(arcs, nodes, areaLayer, w4 ? IMPCumulativeProgress : nullptr, w4);
  std::free(w4);
  // Without a topology there are no areas: the run did not do its work.
  if (built != 2) return 0;
  // The fields come last, as there are no areas to receive them until the topology is built.
  CopyAttFromOriginalLayer(areaLayer, start + 4 * step, step);
  return 1;
}

// Finds a point by cutting the polygon with a horizontal line and taking the middle of the first
// stretch inside. For a rectangle from (0,0) to (4,2) the line lies at 1, the crossings are 0 and
// 4, and the point is (2,1).
int OverlaySpatial::FindPointInsideArea(GDBLayer_t* areas, int id, double* x, double* y) {
  int32_t* rings = nullptr;
  int error = 0;
  GDBShape* polygon = GDBGetWholePolygon(areas, id, &rings, 0, &error);
  // A closed ring needs at least four vertices, a triangle plus its repeated first point.
  if (!polygon || polygon->nVertices < 4) {
    GDBShapeFree(areas, polygon);
    std::free(rings);
    return 0;
  }
  // The line runs through the middle of the extents; where a vertex lies
  // at that height it moves up to halfway to the next vertex height, so
  // that the point found is never on a horizontal edge of the area.
  std::vector<double> heights;
  for (int i = 0; i < polygon->nVertices; ++i) heights.push_back(polygon->pasVertices[i].y);
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  double at = (heights.front() + heights.back()) / 2;
  const auto same = std::lower_bound(heights.begin(), heights.end(), at);
  // With vertex heights 0, 1 and 2 the middle, 1, is itself a vertex height, so the line moves to
  // 1.5.
  if (same != heights.end() && *same == at && same + 1 != heights.end()) at = (*same + *(same + 1)) / 2;
  std::vector<double> crossings;
  // Element 0 counts the further rings, whose start positions follow; the first ring starts at 0
  // without an entry. The list 2, 5, 9 with 13 vertices gives rings 0 to 4, 5 to 8 and 9 to 12.
  const int ringCount = rings ? rings[0] + 1 : 1;
  for (int r = 0; r < ringCount; ++r) {
    const int first = r == 0 ? 0 : rings[r];
    const int end = r + 1 < ringCount ? rings[r + 1] : polygon->nVertices;
    const GDBVertex* v = polygon->pasVertices;
    // Stops before the ring's last vertex, so that no edge is made from one ring to the next.
    for (int i = first; i + 1 < end; ++i) {
      const double y1 = v[i].y - at, y2 = v[i + 1].y - at;
      // Half-open on each edge: a vertex on the line counts once where the
      // ring passes through, not where it only touches.
      if ((y1 > 0) != (y2 > 0))
        crossings.push_back(v[i].x + (v[i + 1].x - v[i].x) * (at - v[i].y) / (v[i + 1].y - v[i].y));
    }
  }
  GDBShapeFree(areas, polygon);
  std::free(rings);
  // Once sorted, the crossings alternate between entering and leaving, holes included. With 0, 3,
  // 5, 8 the hole lies between 3 and 5, and the first pair gives 1.5.
  std::sort(crossings.begin(), crossings.end());
  // A vertex touched from above crosses twice at one x: the first pair
  // that spans some width holds the point.
  for (size_t k = 0; k + 1 < crossings.size(); k += 2)
    if (crossings[k + 1] > crossings[k]) {
      *x = (crossings[k] + crossings[k + 1]) / 2;
      *y = at;
      return 1;
    }
  // Nothing with any width was crossed, as with a flat polygon; the caller then treats the area as
  // lying in no input.
  return 0;
}

// Searches the input in shape order and returns the first polygon holding the point, for the
// caller to free. Where an input's polygons overlap, the others contribute nothing. A selection
// limits the search.
GDBShape* OverlaySpatial::FindAreaShapePointIn(const OverlayInput& input, double x, double y, int* id) {
  *id = -1;
  const bool topo = input.kind == GDB_LTYPE_TOPO_AREAS;
  for (int next = GDBGetNext(input.layer, -1); next >= 0; next = GDBGetNext(input.layer, next)) {
    if (input.selected == 1 && !GDBIsShapeSelected(input.layer, next)) continue;
    int32_t* rings = nullptr;
    GDBShape* shape = nullptr;
    if (topo) {
      int error = 0;
      shape = GDBGetWholePolygon(input.layer, next, &rings, 0, &error);
    } else {
      shape = GDBGetShape(input.layer, next);
      // Copied so that the ring list can be freed below in the same way as the one made for a
      // topology's area.
      if (shape) rings = GDBCountedIntListCopy(_GDBGetRingStartList(input.layer, shape));
    }
    const bool inside =
        shape && IsPointInVertexRings(x, y, shape->pasVertices, shape->nVertices, rings, Tolerance) != 0;
    std::free(rings);
    if (inside) {
      if (topo) {
        // The whole polygon's record is the area's own.
        GDBShapeFree(input.layer, shape);
        shape = GDBGetShape(input.layer, next);
      }
      *id = next;
      return shape;
    }
    GDBShapeFree(input.layer, shape);
  }
  return nullptr;
}

void OverlaySpatial::CopyAttFromOriginalLayer(GDBLayer_t* areas, double start, double span) {
  int polygonInputs = 0;
  // Line and point inputs are left out of the count, since no area can lie inside them.
  for (const OverlayInput& input : Inputs) polygonInputs += IsPolygonKind(input.kind) ? 1 : 0;
  const int total = GDBGetNumShapes(areas);
  int done = 0;
  std::vector<int> doomed;
  for (int id = GDBGetNext(areas, -1); id >= 0; id = GDBGetNext(areas, id)) {
    GDBShape* area = GDBGetShape(areas, id);
    if (!area) continue;
    if (area->pasRecord)
      for (const FieldTransferSpec& transfer : Transfers) {
        // Each area starts again from the defaults, so a field whose input does not cover the area
        // ends up with its default value.
        GDBFieldFree(transfer.type, &area->pasRecord[transfer.outputField]);
        area->pasRecord[transfer.outputField] = GDBFieldCopy(transfer.type, &transfer.defaultValue);
      }
    int inside = 0;
    double x = 0, y = 0;
    if (FindPointInsideArea(areas, id, &x, &y))
      for (const OverlayInput& input : Inputs) {
        if (!IsPolygonKind(input.kind)) continue;
        int found = -1;
        GDBShape* polygon = FindAreaShapePointIn(input, x, y, &found);
        if (!polygon) continue;
        TransferFieldsValue(area, input.layer, found, polygon);
        GDBShapeFree(input.layer, polygon);
        ++inside;
      }
    GDBSetShape(areas, id, area);
    GDBShapeFree(areas, area);
    // With three polygon inputs, an area inside two of them is deleted for an intersection and
    // kept otherwise. An area inside none goes in either case, such as a gap closed off by
    // surrounding boundaries.
    if (inside == 0 || (Method == OVERLAY_INTERSECTION && inside < polygonInputs)) doomed.push_back(id);
    ++done;
    DisplayProgress(&done, total, start, span);
  }
  // Deleted after the walk, which still needs each id to find the one after it.
  for (int id : doomed) GDBDeleteTopoShape(areas, id);
  GDBSyncLayer(areas);
}

int OverlaySpatial::OverlayVecPolygon1(double start, double span) {
  // The areas are built in a file of their own, whose node and arc layers
  // are not the user's, and come back as whole polygons with their holes.
  FILE* temp = GDBCreate(GDB_FORMAT_MEMORY, MkName("OverlaySpatial%p", static_cast<void*>(this)), 512, 512, 0, 1, "");
  if (!temp) return 0;
  GDBLayer_t* areas = GDBCreateLayer(temp, "TempArea", "TempArea", nullptr);
  int result = 0;
  // The copy must come before the overlay: the transfers address fields by the output's field
  // numbers, so the temporary layer needs the same fields at the same places.
  if (areas &&
      GDBVectorCopy(GDBLayer2fp(Output), GDBLayer2Segment(Output), temp, GDBLayer2Segment(areas), nullptr, nullptr,
                    nullptr) > 0 &&
      OverlayTopoArea(areas, start, span)) {
    if (GDBGetFieldIndex(Output, "RingStart") < 0) GDBAddField(Output, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    const int rings = GDBGetFieldIndex(Output, "RingStart");
    // Pairs each output field with the temporary layer's field of the same name. Those left at -1
    // keep what a new shape is given, and the ring field is excluded because it is filled from the
    // assembled polygon.
    std::vector<int> from(static_cast<size_t>(Output->nFields), -1);
    for (int f = 0; f < Output->nFields; ++f)
      if (f != rings) from[static_cast<size_t>(f)] = GDBGetFieldIndex(areas, Output->pasFieldDefn[f].pszName);
    for (int id = GDBGetNext(areas, -1); id >= 0; id = GDBGetNext(areas, id)) {
      int32_t* starts = nullptr;
      int error = 0;
      GDBShape* polygon = GDBGetWholePolygon(areas, id, &starts, 0, &error);
      // The values come from the area's own record; the assembled polygon supplies the vertices
      // and ring starts.
      const GDBField* record = GDBGetRecordRef(areas, id);
      if (polygon && polygon->nVertices > 0) {
        GDBShape* out = GDBShapeAlloc(Output);
        for (int f = 0; out->pasRecord && record && f < Output->nFields; ++f) {
          const int source = from[static_cast<size_t>(f)];
          if (source < 0) continue;
          const int type = Output->pasFieldDefn[f].nType;
          GDBFieldFree(type, &out->pasRecord[f]);
          out->pasRecord[f] = GDBFieldCopy(type, &record[source]);
        }
        if (out->pasRecord && rings >= 0 && starts) {
          GDBFieldFree(GDB_FIELD_COUNTED_INT, &out->pasRecord[rings]);
          // The output shape gets its own copy, as both it and the original list are freed in this
          // round.
          out->pasRecord[rings].l = GDBCountedIntListCopy(starts);
        }
        WriteShape(Output, std::vector<GDBVertex>(polygon->pasVertices, polygon->pasVertices + polygon->nVertices),
                   out);
        GDBShapeFree(Output, out);
      }
      GDBShapeFree(areas, polygon);
      std::free(starts);
    }
    GDBDeleteField(Output, "ArcIdList");
    // The kind holds for this session; no type entry is written.
    Output->nLayerType = GDB_LTYPE_WHOLE_POLYGONS;
    // The topology's links are undone while its layers still exist, before the file is closed
    // below.
    GDBUnlinkTopoLayers(areas);
    result = 1;
  }
  GDBClose(temp);
  return result;
}
