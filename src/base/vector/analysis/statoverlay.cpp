// The statistical overlay of two vector layers: the fields it adds to the source, the walk over source features,
// and the closest-feature, crossing and containment searches over the target.
#include "base/vector/analysis/statoverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/aggregate.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/layergeometry.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/measures.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/ringvertices.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/projinfo.h"
#include "base/raster/polycontainras.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/analysisprogress.h"
#include "base/vector/analysis/overlayparts.h"
#include "base/vector/geometry/polyclip.h"
#include "base/vector/geometry/segments.h"

namespace {

// SetOtherAttributes also writes this number as a double literal for the field default. Text and
// literal must stay the same value, or a feature left at its default would no longer match the
// field's no-data text.
const char* const kDoubleNoData = "-1.7976931348623158e+308";
const char* const kIntegerNoData = "-2147483648";

// These functions can give a fraction even over whole numbers: the mean of 1 and 2 is 1.5. Both
// attribute setters therefore make the output field a double for them, whatever the type of the
// source field or raster.
bool IsDoubleFunction(int function) {
  return function == AGGR_MEAN || function == AGGR_MEDIAN || function == AGGR_STDDEV || function == AGGR_WEIGHTED;
}

// The no-data text a new field of the type gets when its source field has
// none.
const char* TypeNoData(int type) {
  // The text serves twice, parsed into the default value of the new field and stored as its
  // no-data text, so it must be readable as a value of that type. Types without a case of their
  // own share the integer text.
  switch (type) {
    case GDB_FIELD_FLOAT:
      return "-3.402823466e+38";
    case GDB_FIELD_DOUBLE:
      return kDoubleNoData;
    case GDB_FIELD_STRING:
      return "NoData";
    default:
      return kIntegerNoData;
  }
}

// A cheap bounding-box test ahead of the segment and clipping work. The comparisons are strict, so
// boxes that merely touch, such as x from 0 to 1 and x from 1 to 2, count as overlapping and go on
// to the exact test. An empty list overlaps nothing, which also lets callers read the first vertex
// afterwards.
bool Overlap(const GDBVertex* a, int na, const GDBVertex* b, int nb) {
  if (na <= 0 || nb <= 0) return false;
  double ax0 = a[0].x, ay0 = a[0].y, ax1 = ax0, ay1 = ay0, bx0 = b[0].x, by0 = b[0].y, bx1 = bx0, by1 = by0;
  for (int i = 1; i < na; ++i) {
    ax0 = std::min(ax0, a[i].x), ay0 = std::min(ay0, a[i].y), ax1 = std::max(ax1, a[i].x), ay1 = std::max(ay1, a[i].y);
  }
  for (int i = 1; i < nb; ++i) {
    bx0 = std::min(bx0, b[i].x), by0 = std::min(by0, b[i].y), bx1 = std::max(bx1, b[i].x), by1 = std::max(by1, b[i].y);
  }
  return !(ax0 > bx1 || bx0 > ax1 || ay0 > by1 || by0 > ay1);
}

// The rings of a counted ring-start list over count vertices.
std::vector<ShapePart> RingsOf(const GDBVertex* v, int count, const int32_t* rings) {
  // The list holds the number of further rings, then their start indexes; the first ring starts at
  // 0 without being listed. With 10 vertices and the list {1, 6} the rings are vertices 0 to 5 and
  // 6 to 9. A null list or a count of 0 gives one ring over all the vertices. The parts point into
  // v, so v must outlive them.
  std::vector<ShapePart> parts;
  const int n = rings ? rings[0] : 0;
  int first = 0;
  for (int r = 0; r <= n; ++r) {
    const int end = r < n ? rings[r + 1] : count;
    // Empty rings and rings that run past the vertex count are dropped, so no part reaches beyond
    // the array or has a count of 0.
    if (end > first && end <= count) parts.push_back(ShapePart{v + first, end - first});
    first = std::max(first, end);
  }
  return parts;
}

// Stores an aggregated value in a field of the given type, converting
// between the numeric types.
void StoreValue(GDBField* target, int type, const GDBFatField& value) {
  // The old value is released first because a string field owns memory that the assignment below
  // would otherwise lose. The type passed must be the one the field was created with, since it
  // decides how the union is freed and read.
  GDBFieldFree(type, target);
  if (type == value.nType || type == GDB_FIELD_STRING || type == GDB_FIELD_COUNTED_INT) {
    *target = type == value.nType ? GDBFieldCopy(type, &value.uValue) : GDBFieldCopy(type, nullptr);
    return;
  }
  const double number = GDBGetValue(value);
  if (type == GDB_FIELD_DOUBLE) target->d = number;
  if (type == GDB_FIELD_FLOAT) target->f = static_cast<float>(number);
  // Casting a double outside the 32-bit range to int is undefined in C++, so the number is clamped
  // first: 3e9 becomes 2147483647. Within the range the fraction is cut off, 2.7 giving 2.
  if (type == GDB_FIELD_INTEGER) target->i = static_cast<int32_t>(std::clamp(number, -2147483648.0, 2147483647.0));
}

// Returns 1 when the polygon holds the line. With partial set, a start inside or one crossing with
// a ring is enough. Without it the start must be inside, and the walk over the segments looks for
// a reason to refuse: a crossing away from both ends of a segment, or a segment end found outside.
int IsPolygonContainLine(const GDBVertex* polygon, int count, const int32_t* rings, const GDBVertex* line, int n,
                         bool partial, double t) {
  if (!Overlap(polygon, count, line, n)) return 0;
  auto inside = [&](const GDBVertex& v) { return IsPointInVertexRings(v.x, v.y, polygon, count, rings, t) != 0; };
  const bool start = inside(line[0]);
  if (partial && start) return 1;
  if (!partial && !start) return 0;
  const std::vector<ShapePart> ringParts = RingsOf(polygon, count, rings);
  for (int i = 0; i + 1 < n; ++i) {
    const GDBVertex &a = line[i], &b = line[i + 1];
    bool met = false;
    for (const ShapePart& ring : ringParts)
      for (int k = 0; k + 1 < ring.count; ++k) {
        const GDBVertex &c = ring.vertices[k], &d = ring.vertices[k + 1];
        double x = 0, y = 0;
        if (!GetSegmentCrossing(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, &x, &y, t)) continue;
        met = true;
        if (partial) return 1;
        // A crossing at an end of the segment means the line touches the outline there, which does
        // not yet show that it leaves. The opposite end decides: if that one is outside, the line
        // is not contained. A crossing far from both ends is refused just above these tests.
        const bool nearA = std::fabs(x - a.x) < t && std::fabs(y - a.y) < t;
        const bool nearB = std::fabs(x - b.x) < t && std::fabs(y - b.y) < t;
        const bool farA = std::fabs(x - a.x) > t || std::fabs(y - a.y) > t;
        const bool farB = std::fabs(x - b.x) > t || std::fabs(y - b.y) > t;
        if (farA && farB) return 0;
        if (nearA && !inside(b)) return 0;
        if (nearB && !inside(a)) return 0;
      }
    // A segment that meets no ring lies wholly on one side of the outline, so testing its first
    // vertex settles the whole segment.
    if (!met) {
      if (partial && inside(a)) return 1;
      if (!partial && !inside(a)) return 0;
    }
  }
  return start ? 1 : 0;
}

// The ring is closed by repeating its first vertex before it is measured, as the contours from the
// clipper do not repeat it. The absolute value makes the result independent of the direction of
// the vertices; the caller applies the sign for holes.
double ContourArea(const gpc_contour& c) {
  std::vector<GDBVertex> ring(c.vertices, c.vertices + c.count);
  if (!ring.empty()) ring.push_back(ring.front());
  return std::fabs(GDBComputeRingArea(ring.data(), static_cast<int>(ring.size())));
}

// Builds the clipper's polygon from the rings, holes included, all added with hole flag 0. The
// result must be released with gpc_free_polygon, as IsPolyContainPoly does once the intersection
// has been measured.
void ToClipper(const GDBVertex* v, int count, const int32_t* rings, gpc_polygon* polygon) {
  *polygon = gpc_polygon{0, nullptr, nullptr};
  for (const ShapePart& ring : RingsOf(v, count, rings)) {
    gpc_contour contour{ring.count, const_cast<GDBVertex*>(ring.vertices)};
    gpc_add_contour(polygon, &contour, 0);
  }
}

// Decides containment of b in a by area: b is inside when cutting it with a leaves its area
// unchanged to within t. If b measures 90 and the intersection 90, it is contained; if the
// intersection measures 60, it joins only with partial set.
int IsPolyContainPoly(const GDBVertex* a, int na, const int32_t* ra, const GDBVertex* b, int nb, const int32_t* rb,
                      bool partial, double t) {
  if (!Overlap(a, na, b, nb)) return 0;
  gpc_polygon pa, pb, cut{0, nullptr, nullptr};
  ToClipper(a, na, ra, &pa);
  ToClipper(b, nb, rb, &pb);
  double targetArea = 0;
  const std::vector<ShapePart> targetRings = RingsOf(b, nb, rb);
  for (size_t k = 0; k < targetRings.size(); ++k) {
    const double area = std::fabs(GDBComputeRingArea(targetRings[k].vertices, targetRings[k].count));
    // The first ring counts as the outline and the later ones as holes, so an outline of 100 with
    // a hole of 10 gives 90. Ring order in the target therefore matters.
    targetArea += k == 0 ? area : -area;
  }
  gpc_polygon_clip(GPC_INTERSECTION, &pa, &pb, &cut);
  double area = 0;
  for (int k = 0; k < cut.count; ++k) area += (cut.holes && cut.holes[k] ? -1 : 1) * ContourArea(cut.contours[k]);
  const bool empty = cut.count == 0;
  gpc_free_polygon(&pa);
  gpc_free_polygon(&pb);
  gpc_free_polygon(&cut);
  // Polygons that share just an edge or a corner have an intersection with next to no area. They
  // are taken as apart here, before partial is looked at.
  if (empty || area < t) return 0;
  if (partial) return 1;
  return std::fabs(targetArea - area) < t ? 1 : 0;
}

// The distance from a point to the outline of a polygon, ring by ring.
double PointOutlineDistance(const GDBVertex& p, const GDBVertex* v, int count, const int32_t* rings, double t) {
  // Without a usable ring the result stays infinite, and the caller's strict comparison then never
  // picks that polygon as the closest.
  double best = std::numeric_limits<double>::infinity();
  for (const ShapePart& ring : RingsOf(v, count, rings))
    best = std::min(best, GetPointPolylineDistance(p.x, p.y, ring.vertices, ring.count, t));
  return best;
}

}  // namespace

// Compares the segments of both lines pair by pair and stops at the first crossing, so the cost
// grows with the product of the vertex counts when the boxes overlap. A line of a single vertex
// has no segments and crosses nothing.
int DoPolylinesCross(const GDBVertex* a, int na, const GDBVertex* b, int nb, double t) {
  if (!Overlap(a, na, b, nb)) return 0;
  for (int i = 0; i + 1 < na; ++i)
    for (int k = 0; k + 1 < nb; ++k) {
      double x = 0, y = 0;
      if (GetSegmentCrossing(a[i].x, a[i].y, a[i + 1].x, a[i + 1].y, b[k].x, b[k].y, b[k + 1].x, b[k + 1].y, &x, &y, t))
        return 1;
    }
  return 0;
}

// True when the line meets a ring or lies inside the polygon. Once no ring is crossed, the whole
// line is on one side of the outline, so the first vertex alone answers the containment question.
int IsPolylineOnPolygon(const GDBVertex* line, int n, const GDBVertex* polygon, int count, const int32_t* rings,
                        double t) {
  if (n <= 0 || count <= 0) return 0;
  for (const ShapePart& ring : RingsOf(polygon, count, rings))
    if (DoPolylinesCross(line, n, ring.vertices, ring.count, t)) return 1;
  return IsPointInVertexRings(line[0].x, line[0].y, polygon, count, rings, t) ? 1 : 0;
}

// A polygon as plain copies: its vertices, and a counted ring-start list as RingsOf reads it. The
// list is never left empty; the single 0 means one ring, and code here reads rings[0] without
// testing the size.
struct OverlayStatistical::Polygon {
  std::vector<GDBVertex> vertices;
  std::vector<int32_t> rings{0};
};

// Needs two layers, the source first. The source's batch mode is remembered before it is switched
// on, and batchSet_ records that it has to be switched back. The target may be null here:
// ExecuteBody refuses that for a vector target and takes it as a plain raster for an image.
int OverlayStatistical::InitializeLayers() {
  if (Layers.size() < 2) return 0;
  source_ = Layers[0].GetGDBLayer();
  target_ = Layers[1].GetGDBLayer();
  if (!source_) return 0;
  batchMode_ = TYRNVectorLayerGetBatchMode(source_);
  TYRNVectorLayerSetBatchMode(source_, 1);
  batchSet_ = true;
  sourceSelected_ = Layers[0].GetSelection();
  targetSelected_ = Layers[1].GetSelection();
  return 1;
}

namespace {

// The kind of a vector input; KIND_NONE for a mix. A target without lines
// or polygons is taken as points.
int VectorKind(GDBLayer_t* layer, int topo, bool asTarget) {
  if (topo == GDB_TOPO_ARCS) return OverlayStatistical::KIND_LINE;
  if (topo == GDB_TOPO_NODES) return OverlayStatistical::KIND_POINT;
  if (topo == GDB_TOPO_AREAS || topo == GDB_TOPO_WHOLE) return OverlayStatistical::KIND_POLYGON;
  // Without topology the kind comes from counting shapes, and a layer must be uniform: 3 points
  // and 2 lines give KIND_NONE. ExecuteBody then fails for a source, but for a target it adds the
  // fields and ends well with the defaults in them.
  int points = 0, lines = 0, areas = 0;
  GDBGetNumOfShapesByType(layer, &points, &lines, &areas);
  if (asTarget && !lines && !areas) return OverlayStatistical::KIND_POINT;
  if (points && !lines && !areas) return OverlayStatistical::KIND_POINT;
  if (lines && !points && !areas) return OverlayStatistical::KIND_LINE;
  if (areas && !points && !lines) return OverlayStatistical::KIND_POLYGON;
  return OverlayStatistical::KIND_NONE;
}

}  // namespace

int OverlayStatistical::Execute() {
  const int done = ExecuteBody();
  // A failed run switches the source back from batch mode, so that its
  // views follow its changes again; Terminate does it after a good one.
  if (!done && batchSet_) {
    TYRNVectorLayerSetBatchMode(source_, batchMode_);
    batchSet_ = false;
  }
  return done;
}

// The checks on layers, kinds and georeferences come before the two attribute setters because
// those add fields to the source. A refusal made earlier leaves the source's table as it was. The
// walks come last, as they write through the field indexes the setters record.
int OverlayStatistical::ExecuteBody() {
  // Raster sources and polygons over thematic rasters are not measured by
  // this overlay: a run that left every field at its default would pass
  // for a result.
  const bool rasterTarget = Layers[1].GetType() == LAYERDEF_IMAGE;
  auto refuse = [] {
    IMPError(-1, IMP_WARNING, "%s",
             NLSLookup("@OverlayStatRaster:This statistical overlay of a thematic raster is not available."));
    return 0;
  };
  if (Layers[0].GetType() != LAYERDEF_VECTOR || (Layers[1].GetType() != LAYERDEF_VECTOR && !rasterTarget))
    return refuse();
  if (GDBGetNumShapes(source_) <= 0) return 0;
  sourceTopo_ = GDBIsTopoLayer(source_);
  sourceKind_ = VectorKind(source_, sourceTopo_, false);
  if (sourceKind_ == KIND_NONE) return 0;
  if (rasterTarget) {
    // For an image layer, a non-null target_ is the table joined to the raster, which makes the
    // raster thematic. Without one it is measured as plain pixel values.
    if (target_ && sourceKind_ == KIND_POLYGON) return refuse();
    if (!SetRasterTarget()) return 0;
    targetKind_ = target_ ? KIND_THEMATIC : KIND_RASTER;
    // Fills classField_, which GetClassShapeId uses to turn a pixel value into a shape of the
    // table.
    if (target_) GDBRasterGetJoinLayer(rasterFile_, rasterChannel_, &classField_);
  } else {
    if (!target_ || GDBGetNumShapes(target_) <= 0) return 0;
    targetTopo_ = GDBIsTopoLayer(target_);
    targetKind_ = VectorKind(target_, targetTopo_, true);
  }
  if (!SetAggrAttributes(Layers[0], Layers[1]) || !SetOtherAttributes()) return 0;
  if (targetKind_ == KIND_NONE) return 1;
  if (targetKind_ == KIND_THEMATIC) {
    OverlayVectorTHMR();
  } else if (targetKind_ == KIND_RASTER) {
    if (sourceKind_ == KIND_POINT)
      OverlayPointRaster();
    else if (sourceKind_ == KIND_LINE)
      OverlayLineRaster();
    else
      OverlayPolygonRaster();
  } else if (sourceKind_ == KIND_POINT && targetKind_ == KIND_POLYGON) {
    OverlayPointPolygon();
  } else if ((sourceKind_ == KIND_POINT && targetKind_ != KIND_POLYGON) ||
             (sourceKind_ == KIND_LINE && targetKind_ == KIND_POINT)) {
    OverlayClosest();
  } else if (sourceKind_ == KIND_LINE) {
    OverlayLineCrossing();
  } else {
    OverlayPolygonContain();
  }
  return 1;
}

// Collects what the raster walks share: channel, no-data value, size, both georeferences and the
// pixel area. A raster without a georeference ends the run, as nothing could be placed on it. A
// source without one is tolerated, and its coordinates are then taken as already being in the
// raster's system.
int OverlayStatistical::SetRasterTarget() {
  rasterFile_ = Layers[1].GetFILEPtr();
  rasterChannel_ = Layers[1].GetIndex();
  rasterType_ = rasterFile_ ? GDBChanType(rasterFile_, rasterChannel_) : 0;
  if (rasterType_ == 0) return 0;
  const char* text = GDBFetchMetaDataEntry(rasterFile_, LAYERDEF_IMAGE, rasterChannel_, "NO_DATA_VALUE");
  // Pixels are read as floats and compared with this value for equality, so the no-data text has
  // to be narrowed to float as well. A double parsed from a text such as 0.1 would differ from the
  // float pixel.
  rasterNoData_ = static_cast<float>(std::atof(text ? text : "-2147483648"));
  rasterWidth_ = GDBChanXSize(rasterFile_);
  rasterHeight_ = GDBChanYSize(rasterFile_);
  TYRNFile* file = fp2TYRNFile(rasterFile_);
  auto* raster = file ? dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(LAYERDEF_IMAGE, rasterChannel_)) : nullptr;
  targetGeoref_ = raster ? raster->GetFileGeorefRef() : nullptr;
  TYRNFile* sourceFile = fp2TYRNFile(Layers[0].GetFILEPtr());
  auto* vector = sourceFile
                     ? dynamic_cast<TYRNVectorLayer*>(sourceFile->GetLayerRef(LAYERDEF_VECTOR, Layers[0].GetIndex()))
                     : nullptr;
  sourceGeoref_ = vector ? vector->GetGeorefRef() : nullptr;
  if (!targetGeoref_) return 0;
  reproject_ = sourceGeoref_ && !sourceGeoref_->IsGeosysCompatible(targetGeoref_);
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBProjectionIO(rasterFile_, 0, &projection);
  // The pixel sizes may be signed, so each is made positive: sizes of 30 and -30 give an area of
  // 900. This is the flat area of a pixel, without regard to height.
  pixelArea_ = std::fabs(projection.pixel_x) * std::fabs(projection.pixel_y);
  return 1;
}

// Puts back the mode that InitializeLayers remembered, then reports the field changes, so that the
// notice goes out with the source in its former mode. The specs are dropped because their field
// indexes belong to this run.
int OverlayStatistical::Terminate() {
  TYRNVectorLayerSetBatchMode(source_, batchMode_);
  batchSet_ = false;
  specs_.clear();
  TYRNVectorLayerShapeFieldModified(source_, -1, -1);
  return 1;
}

// Adds one output field to the source for each requested aggregation. specs_ stays parallel to
// defs_, entry k describing the result of definition k, and AddAggregateAtt relies on that order.
// A failure part way returns 0, so no walk ever runs with a shorter list. No definitions is a
// valid case: the other fields may be all that is wanted.
int OverlayStatistical::SetAggrAttributes(const LayerDef&, const LayerDef& target) {
  defs_ = target.GetAttDefs();
  specs_.clear();
  if (defs_.empty()) return 1;
  if (!target_) return SetAggrPixelAttributes();
  int* types = GDBGetAggrFieldTypes(target_, defs_.data(), static_cast<int>(defs_.size()));
  for (size_t k = 0; k < defs_.size(); ++k) {
    const AttAggrDef& def = defs_[k];
    AggregateFieldSpec aggregate;
    aggregate.field = def.GetFieldIndex();
    aggregate.function = def.GetAggrFunc();
    aggregate.weightField = def.GetWeightField();
    // An index outside the table, such as -1, stands for the shape id, which is an integer and is
    // named ShapeId in the new field's name.
    const bool field = aggregate.field >= 0 && aggregate.field < target_->nFields;
    aggregate.type = field ? target_->pasFieldDefn[aggregate.field].nType : GDB_FIELD_INTEGER;
    if (aggregate.weightField >= 0 && aggregate.weightField < target_->nFields)
      aggregate.weightType = target_->pasFieldDefn[aggregate.weightField].nType;
    const char* base = field ? GDBGetFieldName(target_, aggregate.field) : "ShapeId";
    const char* weight = aggregate.function == AGGR_WEIGHTED && aggregate.weightType
                             ? GDBGetFieldName(target_, aggregate.weightField)
                             : nullptr;
    const std::string name = GDBAggrFieldName(aggregate.function, base, weight);
    // A count holds a number whatever the field counted: the field takes
    // the type the aggregation yields.
    const int type = IsDoubleFunction(aggregate.function) ? GDB_FIELD_DOUBLE : types ? types[k] : aggregate.type;
    // The source field's own no-data text is reused only if the new field keeps its type. A
    // maximum over an integer field marked -9999 keeps -9999, while a number computed from a text
    // field takes the standard text of the number's type.
    const char* noData = IsDoubleFunction(aggregate.function) ? kDoubleNoData
                         : type == aggregate.type && field && GDBGetFieldNoDataValue(target_, aggregate.field)
                             ? GDBGetFieldNoDataValue(target_, aggregate.field)
                             : TypeNoData(type);
    const std::string text = noData;
    GDBField value{};
    GDBSetFieldValueString(&value, type, text.c_str());
    // The default matters beyond creation: Store leaves a feature without any match untouched, so
    // this no-data value is what such a feature goes on showing.
    aggregate.outputField = GDBAddField(source_, name.c_str(), type, &value);
    GDBFieldFree(type, &value);
    if (aggregate.outputField < 0) {
      std::free(types);
      return 0;
    }
    GDBSetFieldNoDataValue(source_, aggregate.outputField, text.c_str());
    // Up to here type described the field being aggregated; from now on it is the type of the
    // output field, which StoreValue needs to write the right member of the union.
    aggregate.type = type;
    specs_.push_back(aggregate);
  }
  std::free(types);
  return 1;
}

// The counterpart of SetAggrAttributes for a raster without a table. There is one value per pixel
// and no field to choose, so definitions supply just their function. Unless the function yields a
// double, the new field takes over the raster's no-data value: -9999 becomes the text -9999 in an
// integer field.
int OverlayStatistical::SetAggrPixelAttributes() {
  for (const AttAggrDef& def : defs_) {
    AggregateFieldSpec aggregate;
    aggregate.function = def.GetAggrFunc();
    aggregate.type = rasterType_ == 4 ? GDB_FIELD_FLOAT : GDB_FIELD_INTEGER;
    const bool real = IsDoubleFunction(aggregate.function);
    const int type = real ? GDB_FIELD_DOUBLE : aggregate.type;
    const std::string text = real                      ? std::string(kDoubleNoData)
                             : type == GDB_FIELD_FLOAT ? MkName("%f", static_cast<double>(rasterNoData_))
                                                       : MkName("%i", static_cast<int>(rasterNoData_));
    GDBField value{};
    GDBSetFieldValueString(&value, type, text.c_str());
    aggregate.outputField =
        GDBAddField(source_, GDBAggrFieldName(aggregate.function, "PixelValue", nullptr), type, &value);
    if (aggregate.outputField < 0) return 0;
    GDBSetFieldNoDataValue(source_, aggregate.outputField, text.c_str());
    aggregate.type = type;
    specs_.push_back(aggregate);
  }
  return 1;
}

// Adds the fields that are switched on and stops at the first failure. A field that is off leaves
// its index alone, and the storing methods test the index before writing.
int OverlayStatistical::SetOtherAttributes() {
  auto add = [&](bool on, const std::string& name, int type, int* field) {
    if (!on) return true;
    // An integer field starts at 0 although its no-data text is -2147483648, so a feature with no
    // match shows a count of 0. A double field starts at its no-data value, since 0 would be a
    // real distance, area or length.
    GDBField value{};
    if (type == GDB_FIELD_DOUBLE) value.d = -1.7976931348623158e+308;
    *field = GDBAddField(source_, name.c_str(), type, &value);
    if (*field < 0) return false;
    GDBSetFieldNoDataValue(source_, *field, type == GDB_FIELD_DOUBLE ? kDoubleNoData : kIntegerNoData);
    return true;
  };
  return add(count_, "OverlayCount", GDB_FIELD_INTEGER, &countField_) &&
                 add(countPixelOn_, MkName("OverlayCount(%i)", static_cast<int>(countPixel_)), GDB_FIELD_INTEGER,
                     &countPixelField_) &&
                 add(distance_, "OverlayDistance", GDB_FIELD_DOUBLE, &distanceField_) &&
                 add(surfaceArea_, "SurfaceArea", GDB_FIELD_DOUBLE, &surfaceAreaField_) &&
                 add(areaPixelOn_, MkName("SurfaceArea(%i)", static_cast<int>(areaPixel_)), GDB_FIELD_DOUBLE,
                     &areaPixelField_) &&
                 add(surfaceLength_, "SurfaceLength", GDB_FIELD_DOUBLE, &surfaceLengthField_) &&
                 add(lengthPixelOn_, MkName("SurfaceLength(%i)", static_cast<int>(lengthPixel_)), GDB_FIELD_DOUBLE,
                     &lengthPixelField_)
             ? 1
             : 0;
}

int OverlayStatistical::GetFirstShapeId(GDBLayer_t* layer, int selected) { return GetNextShapeId(layer, -1, selected); }

// Starting from -1 gives the first shape, which is all GetFirstShapeId does. With selected at 0 no
// shape is skipped; -1 as a result marks the end of the layer.
int OverlayStatistical::GetNextShapeId(GDBLayer_t* layer, int id, int selected) {
  for (int next = GDBGetNext(layer, id); next >= 0; next = GDBGetNext(layer, next))
    if (!selected || GDBIsShapeSelected(layer, next)) return next;
  return -1;
}

void OverlayStatistical::DisplayProgress(int done, int total) {
  if (!Progress) return;
  const char* message = MkName(NLSLookup("@OverlayStatProgress:Overlay Statistic: %i/%i"), done, total);
  // With a total of 0 the bar is shown as complete, which avoids dividing by zero.
  VCTAdvance(Progress, ProgressData, total > 0 ? static_cast<double>(done) / total : 1.0, message);
}

// Drives all the searches: the callback handles one source feature and may write it back. The next
// id is looked up from the current one after the callback returns, so the callback must not remove
// the shape it was given. Returning early from the callback ends that feature alone.
void OverlayStatistical::WalkSource(const std::function<void(int)>& each) {
  const int total = GDBGetNumShapes(source_);
  int done = 0;
  DisplayProgress(0, total);
  for (int id = GetFirstShapeId(source_, sourceSelected_); id >= 0; id = GetNextShapeId(source_, id, sourceSelected_)) {
    each(id);
    DisplayProgress(++done, total);
  }
}

// Aggregates the target shapes in ids and writes one result per spec into the feature's record.
// The feature is the caller's copy; nothing reaches the layer until Store sets it. The result
// array is released in two steps, its contents first and then the array.
void OverlayStatistical::AddAggregateAtt(GDBShape* feature, const std::vector<int>& ids) {
  if (specs_.empty() || !feature->pasRecord) return;
  GDBFatField* record =
      GDBGetAggrField(target_, ids.data(), static_cast<int>(ids.size()), defs_.data(), static_cast<int>(defs_.size()));
  if (!record) return;
  for (size_t k = 0; k < specs_.size(); ++k)
    StoreValue(&feature->pasRecord[specs_[k].outputField], specs_[k].type, record[k]);
  GDBFatRecordFree(static_cast<int>(specs_.size()), record);
  std::free(record);
}

// Turns the raw hits of a search into the stored result. Searches may push -1 for no hit and the
// same id for several parts: {7, -1, 3, 7} becomes {3, 7} with a count of 2. Sorting must come
// before unique, which removes only neighbouring equals.
void OverlayStatistical::Store(int id, std::vector<int>& ids, double distance, bool withDistance, bool counted) {
  ids.erase(std::remove(ids.begin(), ids.end(), -1), ids.end());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  // With no hits the feature is not written at all and keeps the defaults of its new fields.
  if (ids.empty()) return;
  GDBShape* feature = GDBGetShape(source_, id);
  if (!feature) return;
  AddAggregateAtt(feature, ids);
  if (feature->pasRecord && countField_ >= 0 && counted)
    feature->pasRecord[countField_].i = static_cast<int32_t>(ids.size());
  if (feature->pasRecord && distanceField_ >= 0 && withDistance) feature->pasRecord[distanceField_].d = distance;
  GDBSetShape(source_, id, feature);
  GDBShapeFree(source_, feature);
}

// Fills the caller's buffers with a copy, so the polygon stays valid while other shapes are read,
// and it may be changed freely. An area of a topological layer has to be assembled first and the
// result freed here; otherwise the shape is borrowed from the layer. False means there are no
// vertices, and callers skip the shape.
bool OverlayStatistical::GetPolygon(GDBLayer_t* layer, int topo, int id, Polygon* polygon) {
  polygon->vertices.clear();
  polygon->rings.assign(1, 0);
  if (topo == GDB_TOPO_AREAS) {
    int32_t* rings = nullptr;
    int error = 0;
    GDBShape* whole = GDBGetWholePolygon(layer, id, &rings, 0, &error);
    if (whole && whole->nVertices > 0) {
      polygon->vertices.assign(whole->pasVertices, whole->pasVertices + whole->nVertices);
      if (rings) polygon->rings.assign(rings, rings + 1 + rings[0]);
    }
    GDBShapeFree(layer, whole);
    std::free(rings);
  } else {
    const GDBShape* shape = GDBGetShapeRef(layer, id);
    if (shape && shape->nVertices > 0) {
      polygon->vertices.assign(shape->pasVertices, shape->pasVertices + shape->nVertices);
      const int32_t* rings = _GDBGetRingStartList(layer, shape);
      if (rings) polygon->rings.assign(rings, rings + 1 + rings[0]);
    }
  }
  return !polygon->vertices.empty();
}

// Finds the closest target for each part of a source feature, then stores the distinct targets
// with the smallest distance. A feature of two parts, 5 and 2 away from different targets, gets
// both targets aggregated, a count of 2 and a distance of 2.
void OverlayStatistical::OverlayClosest() {
  const double t = GDBGetLayerTolerance(target_);
  WalkSource([&](int id) {
    const GDBShape* feature = GDBGetShapeRef(source_, id);
    if (feature && feature->nVertices > 0) {
      std::vector<int> found;
      double nearest = std::numeric_limits<double>::infinity();
      // The shape is read again for each part: a target read may move the
      // layer's caches.
      GDBShape* copy = GDBShapeCopy(source_, feature);
      for (const ShapePart& part : ShapePartsOf(source_, copy)) {
        int best = -1;
        double bestDistance = std::numeric_limits<double>::infinity();
        // The search ends once a distance of 0 is found, as nothing can be closer. At equal
        // distances the strict comparison below keeps the target met first.
        for (int tid = GetFirstShapeId(target_, targetSelected_); tid >= 0 && bestDistance > 0;
             tid = GetNextShapeId(target_, tid, targetSelected_)) {
          const GDBShape* other = GDBGetShapeRef(target_, tid);
          if (!other) continue;
          for (const ShapePart& o : ShapePartsOf(target_, other)) {
            double d;
            if (sourceKind_ == KIND_POINT && targetKind_ == KIND_POINT)
              d = std::hypot(o.vertices[0].x - part.vertices[0].x, o.vertices[0].y - part.vertices[0].y);
            else if (sourceKind_ == KIND_POINT)
              d = GetPointPolylineDistance(part.vertices[0].x, part.vertices[0].y, o.vertices, o.count, t);
            else
              d = GetPointPolylineDistance(o.vertices[0].x, o.vertices[0].y, part.vertices, part.count, t);
            if (d < bestDistance) {
              bestDistance = d;
              best = tid;
            }
            if (bestDistance == 0) break;
          }
        }
        // If no target was available, best is still -1. Store drops it, and the infinite distance
        // is kept out of nearest.
        found.push_back(best);
        if (best >= 0) nearest = std::min(nearest, bestDistance);
      }
      GDBShapeFree(source_, copy);
      Store(id, found, nearest, true);
    }
  });
}

// For each point, all the polygons that contain it count, so a point in two overlapping polygons
// yields both. Only a point in none falls back to the one polygon with the nearest outline. The
// stored distance is 0 as soon as one part of the feature is contained.
void OverlayStatistical::OverlayPointPolygon() {
  const double t = GDBGetLayerTolerance(target_);
  Polygon polygon;
  WalkSource([&](int id) {
    GDBShape* feature = GDBGetShape(source_, id);
    if (feature && feature->nVertices > 0) {
      std::vector<int> found;
      double nearest = std::numeric_limits<double>::infinity();
      for (const ShapePart& part : ShapePartsOf(source_, feature)) {
        const GDBVertex p = part.vertices[0];
        bool contained = false;
        int closest = -1;
        double closestDistance = std::numeric_limits<double>::infinity();
        for (int tid = GetFirstShapeId(target_, targetSelected_); tid >= 0;
             tid = GetNextShapeId(target_, tid, targetSelected_)) {
          if (!GetPolygon(target_, targetTopo_, tid, &polygon)) continue;
          const int n = static_cast<int>(polygon.vertices.size());
          if (IsPointInVertexRings(p.x, p.y, polygon.vertices.data(), n, polygon.rings.data(), t)) {
            found.push_back(tid);
            // Once a containing polygon is known the closest one is no longer used, so the outline
            // distances of the remaining polygons are not computed.
            contained = true;
          } else if (!contained) {
            const double d = PointOutlineDistance(p, polygon.vertices.data(), n, polygon.rings.data(), t);
            if (d < closestDistance) {
              closestDistance = d;
              closest = tid;
            }
          }
        }
        if (contained) {
          nearest = 0;
        } else if (closest >= 0) {
          found.push_back(closest);
          nearest = std::min(nearest, closestDistance);
        }
      }
      Store(id, found, nearest, true);
    }
    GDBShapeFree(source_, feature);
  });
}

// Collects the targets that a line crosses, or, for polygons, that it crosses or lies in. One part
// of either feature is enough. No distance is handed to Store, so an OverlayDistance field keeps
// its no-data default for these features.
void OverlayStatistical::OverlayLineCrossing() {
  const double t = GDBGetLayerTolerance(target_);
  Polygon polygon;
  WalkSource([&](int id) {
    // An owned copy, because parts points into its vertices throughout the walk over the target,
    // while shapes are being read from that layer.
    GDBShape* feature = GDBGetShape(source_, id);
    if (feature && feature->nVertices > 0) {
      const std::vector<ShapePart> parts = ShapePartsOf(source_, feature);
      std::vector<int> found;
      for (int tid = GetFirstShapeId(target_, targetSelected_); tid >= 0;
           tid = GetNextShapeId(target_, tid, targetSelected_)) {
        bool joins = false;
        if (targetKind_ == KIND_LINE) {
          const GDBShape* other = GDBGetShapeRef(target_, tid);
          if (!other) continue;
          for (const ShapePart& o : ShapePartsOf(target_, other))
            for (const ShapePart& part : parts)
              joins = joins || DoPolylinesCross(part.vertices, part.count, o.vertices, o.count, t);
        } else if (GetPolygon(target_, targetTopo_, tid, &polygon)) {
          for (const ShapePart& part : parts)
            joins = joins || IsPolylineOnPolygon(part.vertices, part.count, polygon.vertices.data(),
                                                 static_cast<int>(polygon.vertices.size()), polygon.rings.data(), t);
        }
        if (joins) found.push_back(tid);
      }
      Store(id, found, 0, false);
    }
    GDBShapeFree(source_, feature);
  });
}

// Finds the targets that lie in each source polygon. The tolerance is the source's here, as its
// outlines are the ones being tested, while the other vector searches use the target's.
void OverlayStatistical::OverlayPolygonContain() {
  const double t = GDBGetLayerTolerance(source_);
  Polygon area, other;
  WalkSource([&](int id) {
    if (GetPolygon(source_, sourceTopo_, id, &area)) {
      const GDBVertex* v = area.vertices.data();
      const int n = static_cast<int>(area.vertices.size());
      std::vector<int> found;
      for (int tid = GetFirstShapeId(target_, targetSelected_); tid >= 0;
           tid = GetNextShapeId(target_, tid, targetSelected_)) {
        bool joins = false;
        if (targetKind_ == KIND_POLYGON) {
          joins = GetPolygon(target_, targetTopo_, tid, &other) &&
                  IsPolyContainPoly(v, n, area.rings.data(), other.vertices.data(),
                                    static_cast<int>(other.vertices.size()), other.rings.data(), partial_, t);
        } else {
          const GDBShape* shape = GDBGetShapeRef(target_, tid);
          if (!shape) continue;
          const std::vector<ShapePart> parts = ShapePartsOf(target_, shape);
          int passed = 0;
          for (const ShapePart& part : parts) {
            if (targetKind_ == KIND_POINT)
              passed +=
                  IsPointInVertexRings(part.vertices[0].x, part.vertices[0].y, v, n, area.rings.data(), t) ? 1 : 0;
            else
              passed += IsPolygonContainLine(v, n, area.rings.data(), part.vertices, part.count, partial_, t);
          }
          // A point target joins with any of its parts inside, whatever partial_ says. A line
          // target needs all its parts to pass unless partial_ is set: with 2 of 3 parts contained
          // it joins only in the partial case. The test for empty parts keeps 0 of 0 from counting
          // as contained.
          joins = targetKind_ == KIND_POINT || partial_ ? passed > 0 : !parts.empty() && passed == (int)parts.size();
        }
        if (joins) found.push_back(tid);
      }
      Store(id, found, 0, false);
    }
  });
}

// ---- over a plain raster ----

float OverlayStatistical::GetPointOnPixel(const GDBVertex& point, bool* inside) {
  // The point goes from the source's system to the raster's, if they differ, and then to raster
  // coordinates. The order is fixed, since GeorefToRaster belongs to the target's georeference.
  double x = point.x, y = point.y;
  if (reproject_) sourceGeoref_->GeorefToGeoref(x, y, targetGeoref_, &x, &y);
  targetGeoref_->GeorefToRaster(x, y, &x, &y);
  *inside = x >= 0 && y >= 0 && x < rasterWidth_ && y < rasterHeight_;
  // The upper limits are exclusive: in a raster 100 wide, x of 99.9 falls in column 99 and x of
  // 100 is outside. Outside points return 0, so a caller that must tell them from real zeros has
  // to look at inside.
  if (!*inside) return 0;
  float value = 0;
  GDBRealChanIOLow(rasterFile_, 0, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), 1, 1, &value, 1, 1,
                   1, &rasterChannel_);
  return value;
}

// Collects the values of the pixels whose centres are in the polygon, along with the window read
// and a mask of the pixels taken. The polygon is changed in place into shifted raster coordinates,
// so it must be fetched anew before any other use, and it must have at least one vertex. All
// outputs are emptied first, and stay so when the polygon is off the raster.
void OverlayStatistical::GetPolygonContainPixels(Polygon& polygon, std::vector<float>* values,
                                                 std::vector<float>* window, std::vector<int>* mask, int* width,
                                                 int* height) {
  values->clear();
  window->clear();
  mask->clear();
  *width = *height = 0;
  std::vector<GDBVertex>& v = polygon.vertices;
  for (GDBVertex& p : v) {
    if (reproject_) sourceGeoref_->GeorefToGeoref(p.x, p.y, targetGeoref_, &p.x, &p.y);
    targetGeoref_->GeorefToRaster(p.x, p.y, &p.x, &p.y);
  }
  double x0 = v[0].x, x1 = x0, y0 = v[0].y, y1 = y0;
  for (const GDBVertex& p : v)
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  if (x1 < 0 || x0 >= rasterWidth_ || y1 < 0 || y0 >= rasterHeight_) return;
  const int c0 = std::max(0, static_cast<int>(std::floor(x0))), c1 = std::min(rasterWidth_ - 1, static_cast<int>(x1));
  const int r0 = std::max(0, static_cast<int>(std::floor(y0))), r1 = std::min(rasterHeight_ - 1, static_cast<int>(y1));
  *width = c1 - c0 + 1;
  *height = r1 - r0 + 1;
  window->assign(static_cast<size_t>(*width) * static_cast<size_t>(*height), 0.0f);
  mask->assign(window->size(), 0);
  GDBRealChanIOLow(rasterFile_, 0, c0, r0, *width, *height, window->data(), *width, *height, 1, &rasterChannel_);
  // A pixel is within the polygon when its centre is: shifted by half a
  // pixel, the centres lie on the whole numbers the scan lines run along.
  for (GDBVertex& p : v) p.x -= 0.5, p.y -= 0.5;
  const int* rings = polygon.rings[0] > 0 ? polygon.rings.data() : nullptr;
  PolyContainRas scan(v.data(), static_cast<int>(v.size()), rings, r0, r1);
  for (int r = r0; r <= r1; ++r) {
    double* crossings = nullptr;
    const int n = scan.GetScanLine(r, &crossings);
    // The crossings are taken in pairs, entering and leaving, so the stretch between two pairs,
    // such as a hole, is left out. Clamping to c0 and c1 keeps the index within the window.
    for (int k = 0; k + 1 < n; k += 2) {
      const int from = std::max(c0, static_cast<int>(std::ceil(crossings[k])));
      const int to = std::min(c1, static_cast<int>(std::floor(crossings[k + 1])));
      for (int c = from; c <= to; ++c) {
        const size_t at = static_cast<size_t>(r - r0) * static_cast<size_t>(*width) + static_cast<size_t>(c - c0);
        // No-data pixels get neither a value nor a mask entry, so they are missing from the
        // aggregates, the counts and the surface area alike.
        if ((*window)[at] == rasterNoData_) continue;
        values->push_back((*window)[at]);
        (*mask)[at] = 1;
      }
    }
    // GetScanLine hands over a new array for each row, which has to be released here before the
    // next call.
    delete[] crossings;
  }
}

void OverlayStatistical::AddAggregatePixelAtt(GDBShape* feature, const std::vector<float>& values) {
  if (!feature->pasRecord || values.empty()) return;
  for (const AggregateFieldSpec& aggregate : specs_) {
    // Without an aggregation function the first collected value stands for the feature. The values
    // are never empty at this point, so front is valid.
    const double value = aggregate.function == AGGR_NONE
                             ? values.front()
                             : GDBAggregateValues(values.data(), static_cast<int>(values.size()), aggregate.function);
    GDBField& target = feature->pasRecord[aggregate.outputField];
    if (aggregate.type == GDB_FIELD_DOUBLE)
      target.d = value;
    else if (aggregate.type == GDB_FIELD_FLOAT)
      target.f = static_cast<float>(value);
    else
      target.i = static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
  }
}

// Writes the pixel results of one feature. Without values the feature keeps its defaults. Lines
// get the two lengths computed by the caller; points and polygons get surface as their area, while
// the area for a single pixel value is worked out here from the values, so ofValue matters for
// lines alone.
void OverlayStatistical::StorePixels(int id, const std::vector<float>& values, double surface, double ofValue) {
  if (values.empty()) return;
  GDBShape* feature = GDBGetShape(source_, id);
  if (!feature) return;
  AddAggregatePixelAtt(feature, values);
  if (GDBField* r = feature->pasRecord) {
    const int n = static_cast<int>(values.size());
    if (countField_ >= 0) r[countField_].i = n;
    // Counts exact matches of the float value: values 3, 3 and 5 with countPixel_ at 3 give 2.
    if (countPixelField_ >= 0)
      r[countPixelField_].i = static_cast<int32_t>(std::count(values.begin(), values.end(), countPixel_));
    if (sourceKind_ == KIND_LINE) {
      if (surfaceLengthField_ >= 0) r[surfaceLengthField_].d = surface;
      if (lengthPixelField_ >= 0) r[lengthPixelField_].d = ofValue;
    } else {
      if (surfaceAreaField_ >= 0) r[surfaceAreaField_].d = surface;
      if (areaPixelField_ >= 0) r[areaPixelField_].d = GetSurfaceArea(n, values.data(), areaPixel_);
    }
  }
  GDBSetShape(source_, id, feature);
  GDBShapeFree(source_, feature);
}

// Flat area by pixel count: 4 pixels of 900 each give 3600.
double OverlayStatistical::GetSurfaceArea(int count) const { return count * pixelArea_; }

double OverlayStatistical::GetSurfaceArea(int count, const float* values, float value) const {
  return static_cast<double>(std::count(values, values + count, value)) * pixelArea_;
}

// Measures the surface as triangles between neighbouring pixel centres, the pixel values being the
// heights. A block of 2 by 2 centres adds two triangles when all four are in the mask, one when
// three are, and nothing otherwise. A flat 3 by 3 region of pixels 10 by 10 has four blocks and
// measures 400.
double OverlayStatistical::GetSurfaceArea(const float* z, const int* mask, int width, int height, int value) const {
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBProjectionIO(rasterFile_, 0, &projection);
  const double pw = std::fabs(projection.pixel_x), ph = std::fabs(projection.pixel_y);
  auto in = [&](int r, int c) { return mask[static_cast<size_t>(r) * width + c] == value; };
  auto at = [&](int r, int c) { return static_cast<double>(z[static_cast<size_t>(r) * width + c]); };
  // Sides between pixel centres over the surface: vertical, horizontal and
  // diagonal neighbours.
  auto side = [&](int ra, int ca, int rb, int cb) {
    // The length of a side in space: a height difference of 3 over a pixel width of 4 gives 5.
    const double dz = at(ra, ca) - at(rb, cb);
    const double dy = ra != rb ? ph : 0, dx = ca != cb ? pw : 0;
    return std::sqrt(dz * dz + dx * dx + dy * dy);
  };
  double area = 0;
  for (int r = 0; r + 1 < height; ++r)
    for (int c = 0; c + 1 < width; ++c) {
      if (!in(r, c)) continue;
      // Covers the block to the left when just its upper left centre is missing. That block is
      // never visited from its own corner, because the loop skips centres outside the mask, so its
      // triangle is added from the upper right one.
      if (c > 0 && !in(r, c - 1) && in(r + 1, c - 1) && in(r + 1, c))
        area += GetTriangleAreaFromSides(side(r, c, r + 1, c), side(r + 1, c - 1, r + 1, c), side(r, c, r + 1, c - 1));
      // This triangle and the next are the lower left and upper right halves of the block. Split
      // along the same diagonal, they fill a complete block without overlapping.
      if (in(r + 1, c) && in(r + 1, c + 1))
        area += GetTriangleAreaFromSides(side(r, c, r + 1, c), side(r + 1, c, r + 1, c + 1), side(r, c, r + 1, c + 1));
      if (in(r, c + 1) && in(r + 1, c + 1))
        area += GetTriangleAreaFromSides(side(r, c + 1, r + 1, c + 1), side(r, c, r, c + 1), side(r, c, r + 1, c + 1));
      // With the lower right centre missing, neither half above applies, so the triangle of the
      // other three centres is added along the opposite diagonal.
      if (!in(r + 1, c + 1) && in(r + 1, c) && in(r, c + 1))
        area += GetTriangleAreaFromSides(side(r, c, r + 1, c), side(r, c, r, c + 1), side(r + 1, c, r, c + 1));
    }
  return area;
}

void OverlayStatistical::OverlayPointRaster() {
  WalkSource([&](int id) {
    GDBShape* feature = GDBGetShape(source_, id);
    if (feature && feature->nVertices > 0) {
      std::vector<float> values;
      for (const ShapePart& part : ShapePartsOf(source_, feature)) {
        bool inside = false;
        // A point off the raster reads 0, a value like any other unless 0
        // is the no-data value.
        const float value = GetPointOnPixel(part.vertices[0], &inside);
        if (value != rasterNoData_) values.push_back(value);
      }
      // The area is the number of points with a value times the pixel area, so two points in the
      // same pixel count that pixel twice.
      StorePixels(id, values, GetSurfaceArea(static_cast<int>(values.size())));
    }
    GDBShapeFree(source_, feature);
  });
}

void OverlayStatistical::OverlayPolygonRaster() {
  Polygon polygon;
  std::vector<float> values, window;
  std::vector<int> mask;
  WalkSource([&](int id) {
    // Leaves just this feature; the walk goes on with the next one.
    if (!GetPolygon(source_, sourceTopo_, id, &polygon)) return;
    int width = 0, height = 0;
    GetPolygonContainPixels(polygon, &values, &window, &mask, &width, &height);
    // The mask marks collected pixels with 1, which is the value passed as the region to measure.
    StorePixels(id, values, values.empty() ? 0 : GetSurfaceArea(window.data(), mask.data(), width, height, 1));
  });
}

// Prepares one line part for the pixel walks: its vertices in raster coordinates and the pixels
// under its bounding box, clipped to the raster. Window entries run row by row from column c0 and
// row r0, so a pixel is found by subtracting these. False means the box misses the raster, and the
// window must then not be used. The part needs at least one vertex.
bool OverlayStatistical::PartWindow(const ShapePart& part, std::vector<GDBVertex>* raster, std::vector<float>* window,
                                    int* c0, int* r0, int* width, int* height) {
  raster->assign(part.vertices, part.vertices + part.count);
  for (GDBVertex& p : *raster) {
    if (reproject_) sourceGeoref_->GeorefToGeoref(p.x, p.y, targetGeoref_, &p.x, &p.y);
    targetGeoref_->GeorefToRaster(p.x, p.y, &p.x, &p.y);
  }
  double x0 = (*raster)[0].x, x1 = x0, y0 = (*raster)[0].y, y1 = y0;
  for (const GDBVertex& p : *raster)
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  if (x1 < 0 || x0 >= rasterWidth_ || y1 < 0 || y0 >= rasterHeight_) return false;
  *c0 = std::max(0, static_cast<int>(std::floor(x0)));
  *r0 = std::max(0, static_cast<int>(std::floor(y0)));
  const int c1 = std::min(rasterWidth_ - 1, static_cast<int>(std::floor(x1)));
  const int r1 = std::min(rasterHeight_ - 1, static_cast<int>(std::floor(y1)));
  *width = c1 - *c0 + 1;
  *height = r1 - *r0 + 1;
  window->assign(static_cast<size_t>(*width) * static_cast<size_t>(*height), 0.0f);
  GDBRealChanIOLow(rasterFile_, 0, *c0, *r0, *width, *height, window->data(), *width, *height, 1, &rasterChannel_);
  return true;
}

// Tests each pixel of a part's window against the line and keeps the values of those it crosses.
// Parts are handled one after the other with windows of their own, so a pixel crossed by two parts
// gives two values.
void OverlayStatistical::GetLineOnPixels(GDBShape* line, std::vector<float>* values) {
  values->clear();
  std::vector<GDBVertex> v;
  std::vector<float> window;
  int c0 = 0, r0 = 0, w = 0, h = 0;
  for (const ShapePart& part : ShapePartsOf(source_, line)) {
    if (!PartWindow(part, &v, &window, &c0, &r0, &w, &h)) continue;
    // A pixel covers its own square of raster coordinates, as for points.
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        const double x = c0 + c, y = r0 + r;
        // A part of one vertex has no segment to test, so the pixel holding the point is taken.
        // The half-open limits give a point on a shared edge to exactly one pixel.
        const bool under = v.size() == 1
                               ? v[0].x >= x && v[0].x < x + 1 && v[0].y >= y && v[0].y < y + 1
                               : DoesPolylineCrossRect(v.data(), static_cast<int>(v.size()), x, y, x + 1, y + 1) != 0;
        const float value = window[static_cast<size_t>(r) * w + c];
        if (under && value != rasterNoData_) values->push_back(value);
      }
  }
}

namespace {

// The samples along a segment of raster coordinates every half pixel, the
// last at its end.
template <class Step>
void WalkSegment(const GDBVertex& a, const GDBVertex& b, const Step& step) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  // Skips segments of no length, which would otherwise divide by zero. A segment of length 1.2 is
  // walked as 0 to 0.5, 0.5 to 1 and 1 to 1.2.
  if (!(length > 0)) return;
  for (double t = 0; t < length; t += 0.5) {
    const double u = std::min(t + 0.5, length);
    step(a.x + (b.x - a.x) * t / length, a.y + (b.y - a.y) * t / length, a.x + (b.x - a.x) * u / length,
         a.y + (b.y - a.y) * u / length);
  }
}

}  // namespace

// Cuts the line into half-pixel steps and reports for each the pixel value at both ends, whether
// each end is on the raster, and the step's length. Both GetSurfaceLength methods sum over these
// steps and differ only in what they make of the values.
void OverlayStatistical::WalkLineSteps(
    GDBShape* line, const std::function<void(bool onA, float a, bool onB, float b, double planar)>& step) {
  std::vector<GDBVertex> v;
  std::vector<float> window;
  int c0 = 0, r0 = 0, w = 0, h = 0;
  for (const ShapePart& part : ShapePartsOf(source_, line)) {
    if (!PartWindow(part, &v, &window, &c0, &r0, &w, &h)) continue;
    auto sample = [&](double x, double y, bool* on) {
      *on = x >= 0 && x < rasterWidth_ && y >= 0 && y < rasterHeight_;
      const int c = static_cast<int>(std::floor(x)) - c0, r = static_cast<int>(std::floor(y)) - r0;
      // Off the raster the no-data value is returned, with on telling the caller why. The window
      // limits are tested as well, since the index below is not otherwise checked.
      if (!*on || c < 0 || r < 0 || c >= w || r >= h) return rasterNoData_;
      return window[static_cast<size_t>(r) * w + c];
    };
    for (size_t k = 0; k + 1 < v.size(); ++k)
      WalkSegment(v[k], v[k + 1], [&](double xa, double ya, double xb, double yb) {
        bool onA = false, onB = false;
        const float za = sample(xa, ya, &onA), zb = sample(xb, yb, &onB);
        // The step is measured in the raster's map units rather than in pixels, so its ends are
        // converted back. The conversion overwrites its arguments and therefore works on copies.
        double ga[2] = {xa, ya}, gb[2] = {xb, yb};
        targetGeoref_->RasterToGeoref(&ga[0], &ga[1], 1);
        targetGeoref_->RasterToGeoref(&gb[0], &gb[1], 1);
        step(onA, za, onB, zb, std::hypot(gb[0] - ga[0], gb[1] - ga[1]));
      });
  }
}

// The length along the surface. With both ends valid, a step of 4 that rises 3 adds 5. When one
// end is off the raster and the other valid, half the flat length, 2, is added. When both ends are
// on the raster but one has no data, the step adds nothing.
double OverlayStatistical::GetSurfaceLength(GDBShape* line) {
  double total = 0;
  WalkLineSteps(line, [&](bool onA, float za, bool onB, float zb, double planar) {
    const bool validA = onA && za != rasterNoData_, validB = onB && zb != rasterNoData_;
    if (onA && onB) {
      if (validA && validB) total += std::sqrt(planar * planar + (zb - za) * static_cast<double>(zb - za));
    } else if (validA || validB) {
      total += planar / 2;
    }
  });
  return total;
}

// The flat length over pixels of one value, heights being ignored. A step of 4 adds 4 when both
// ends have the value and 2 when one has it. Pixel values are cut to whole numbers before the
// comparison, so 5.7 counts as 5.
double OverlayStatistical::GetSurfaceLength(GDBShape* line, int value) {
  double total = 0;
  WalkLineSteps(line, [&](bool onA, float za, bool onB, float zb, double planar) {
    const bool a = onA && static_cast<int>(za) == value, b = onB && static_cast<int>(zb) == value;
    if (onA && onB)
      total += a && b ? planar : a != b ? planar / 2 : 0;
    else if (a || b)
      total += planar / 2;
  });
  return total;
}

void OverlayStatistical::OverlayLineRaster() {
  std::vector<float> values;
  WalkSource([&](int id) {
    GDBShape* feature = GDBGetShape(source_, id);
    if (feature && feature->nVertices > 0) {
      GetLineOnPixels(feature, &values);
      if (!values.empty())
        StorePixels(id, values, surfaceLength_ ? GetSurfaceLength(feature) : 0,
                    lengthPixelOn_ ? GetSurfaceLength(feature, static_cast<int>(lengthPixel_)) : 0);
    }
    GDBShapeFree(source_, feature);
  });
}

// ---- over a thematic raster ----

int OverlayStatistical::GetClassShapeId(int value) {
  // Without a join field the pixel value is itself the shape id, provided such a shape exists.
  // With one, the value is looked up in a map from field value to shape id; -1 means no class.
  if (classField_ < 0) return value >= 0 && GDBGetShapeRef(target_, value) ? value : -1;
  // The map is built on the first lookup and kept, which spares a walk through the table for each
  // pixel. When several rows share a value, emplace keeps the first one, so the lowest row visited
  // wins.
  if (classIds_.empty()) {
    const int type = target_->pasFieldDefn[classField_].nType;
    for (int id = GDBGetNext(target_, -1); id >= 0; id = GDBGetNext(target_, id)) {
      const GDBField* v = GDBGetFieldValue(target_, id, classField_);
      if (!v) continue;
      const int key = type == GDB_FIELD_INTEGER  ? v->i
                      : type == GDB_FIELD_FLOAT  ? static_cast<int>(v->f)
                      : type == GDB_FIELD_DOUBLE ? static_cast<int>(std::clamp(v->d, -2147483648.0, 2147483647.0))
                                                 : -1;
      classIds_.emplace(key, id);
    }
    // An empty table still needs a map to look in.
    classIds_.emplace(std::numeric_limits<int>::min(), -1);
  }
  const auto found = classIds_.find(value);
  return found == classIds_.end() ? -1 : found->second;
}

// Translates the pixels under a feature into shapes of the joined table and aggregates those.
// Store removes repeats, so pixels of classes 2, 2 and 5 aggregate two rows, each once, however
// many pixels they cover. The count is stored for line sources and left out for points.
void OverlayStatistical::OverlayVectorTHMR() {
  std::vector<float> values;
  WalkSource([&](int id) {
    GDBShape* feature = GDBGetShape(source_, id);
    if (feature && feature->nVertices > 0) {
      std::vector<int> classes;
      if (sourceKind_ == KIND_POINT) {
        // A point off the raster reads 0 like a pixel of class 0.
        for (const ShapePart& part : ShapePartsOf(source_, feature)) {
          bool inside = false;
          classes.push_back(GetClassShapeId(static_cast<int>(GetPointOnPixel(part.vertices[0], &inside))));
        }
      } else {
        GetLineOnPixels(feature, &values);
        for (float v : values) classes.push_back(GetClassShapeId(static_cast<int>(v)));
      }
      Store(id, classes, 0, false, sourceKind_ == KIND_LINE);
    }
    GDBShapeFree(source_, feature);
  });
}
