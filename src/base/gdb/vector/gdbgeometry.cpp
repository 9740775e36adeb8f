// The geometry classes' constructors, clones and iterators, and the extents of any geometry over its parts.
#include "base/gdb/vector/gdbgeometry.h"

#include <cfloat>
#include <cstdlib>
#include <memory>

#include "base/gdb/vector/shapes.h"

namespace {

// A missing array has no vertices, whatever count comes with it.
int UsableCount(const GDBVertex* vertices, int count) { return vertices && count > 0 ? count : 0; }

}  // namespace

// ---- iterator ----

GDBGeometryIterator::GDBGeometryIterator(const GDBGeometryIF* geometry) : single_(geometry) {}

GDBGeometryIterator::GDBGeometryIterator(const GDBGeometryList* parts) : parts_(parts) {}

// Only the walk over parts has a position to rewind here; the list itself may be empty, in which
// case IsDone is true at once.
void GDBGeometryIterator::First() {
  if (parts_) position_ = 0;
}

// The position may run past the end: IsDone compares with >= and > 0, so further calls leave a
// finished walk finished.
void GDBGeometryIterator::Next() { ++position_; }

// A parts walk asks the list for its size each time. A single geometry is done as soon as the
// position leaves 0, and a null one before the first step.
bool GDBGeometryIterator::IsDone() const {
  if (parts_) return position_ >= parts_->size();
  return !single_ || position_ > 0;
}

const GDBGeometryIF* GDBGeometryIterator::Current() const {
  if (IsDone()) return nullptr;
  return parts_ ? (*parts_)[position_] : single_;
}

// ---- shape ----

GDBGShape::GDBGShape(const GDBVertex* vertices, int count)
    : vertices_(GDBVertexCopy(vertices, UsableCount(vertices, count))), count_(UsableCount(vertices, count)) {}

GDBGShape::~GDBGShape() { std::free(vertices_); }

GDBGeometryIterator* GDBGShape::GetIterator() const { return new GDBGeometryIterator(this); }

GDBGeometryIF* GDBGShape::Clone() const { return new GDBGShape(vertices_, count_); }

// ---- point ----

GDBGPoint::GDBGPoint(const GDBVertex* vertex) : vertex_(vertex ? *vertex : GDBVertex{0, 0, 0}) {}

GDBGeometryIterator* GDBGPoint::GetIterator() const { return new GDBGeometryIterator(this); }

GDBGeometryIF* GDBGPoint::Clone() const { return new GDBGPoint(&vertex_); }

// ---- rectangle ----

GDBGRectangle::GDBGRectangle(const GDBVertex* first, const GDBVertex* second) {
  // One missing corner drops the other too: (5, 5) with a null second corner gives two corners at
  // the origin, not a box reaching to (5, 5). Given corners stay in the order passed and are not
  // sorted into minimum and maximum.
  corners_[0] = first && second ? *first : GDBVertex{0, 0, 0};
  corners_[1] = first && second ? *second : GDBVertex{0, 0, 0};
}

GDBGeometryIterator* GDBGRectangle::GetIterator() const { return new GDBGeometryIterator(this); }

GDBGeometryIF* GDBGRectangle::Clone() const { return new GDBGRectangle(&corners_[0], &corners_[1]); }

// ---- multi-geometry ----

GDBGMultiGeometry::GDBGMultiGeometry(const GDBVertex* vertices, int count, const int* ringStarts) {
  AddShapes(vertices, count, ringStarts);
}

GDBGMultiGeometry::~GDBGMultiGeometry() {
  // The parts come from new, either in AddShapes or through a part's Clone, so delete is the
  // matching release.
  for (GDBGeometryIF* part : parts_) delete part;
}

GDBGeometryIterator* GDBGMultiGeometry::GetIterator() const { return new GDBGeometryIterator(&parts_); }

GDBGeometryIF* GDBGMultiGeometry::Clone() const {
  auto* copy = new GDBGMultiGeometry;
  // AddGeometry clones the part, which makes nested multi-geometries copy themselves to every
  // depth.
  for (const GDBGeometryIF* part : parts_) copy->AddGeometry(part);
  return copy;
}

void GDBGMultiGeometry::AddShapes(const GDBVertex* vertices, int count, const int* ringStarts) {
  if (!vertices) return;
  // A negative count becomes 0, which still appends one empty shape; only a null array appends
  // nothing.
  count = UsableCount(vertices, count);
  int rings = ringStarts && ringStarts[0] > 0 ? ringStarts[0] : 0;
  // Starts that run backwards or past the vertices come from damaged
  // fields: they are held inside the array, so such a ring is empty
  // rather than a read outside it.
  int start = 0;
  // One pass more than there are starts, because ring 0 has no entry. With 10 vertices and the
  // list {2, 4, 7} the passes take vertices 0-3, 4-6 and 7-9.
  for (int r = 0; r <= rings; ++r) {
    int end = r < rings ? ringStarts[r + 1] : count;
    // Starts {7, 4} over 10 vertices give 0-6, an empty ring and 7-9. The empty ring is still
    // appended, so the parts keep the numbering of the rings.
    if (end < start) end = start;
    // start never exceeds count, so this cap cannot bring end below start again.
    if (end > count) end = count;
    parts_.push_back(new GDBGShape(vertices + start, end - start));
    start = end;
  }
}

void GDBGMultiGeometry::AddGeometry(const GDBGeometryIF* geometry) {
  if (geometry) parts_.push_back(geometry->Clone());
}

// ---- shape id ----

GDBGeometryIterator* GDBGShapeId::GetIterator() const { return new GDBGeometryIterator(this); }

GDBGeometryIF* GDBGShapeId::Clone() const { return new GDBGShapeId(id_); }

// ---- raster footprint ----

GDBRaster::GDBRaster(const GDBVertex* vertices, int count, TYRNRasterLayer* raster)
    : vertices_(UsableCount(vertices, count) > 0 ? GDBVertexCopy(vertices, count) : nullptr),
      count_(UsableCount(vertices, count)),
      raster_(raster) {}

GDBRaster::~GDBRaster() { std::free(vertices_); }

GDBGeometryIterator* GDBRaster::GetIterator() const { return new GDBGeometryIterator(this); }

// The vertices are copied, but the clone points to the same raster layer, which must outlive both.
GDBGeometryIF* GDBRaster::Clone() const { return new GDBRaster(vertices_, count_, raster_); }

// ---- extents ----

void GetExtentsFromGeometry(const GDBGeometryIF* geometry, GDBVertex* minimum, GDBVertex* maximum) {
  // The box starts inside out, so the first part with vertices replaces all four limits.
  GDBVertex low = {DBL_MAX, DBL_MAX, 0};
  GDBVertex high = {-DBL_MAX, -DBL_MAX, 0};
  if (geometry) {
    std::unique_ptr<GDBGeometryIterator> it(geometry->GetIterator());
    for (it->First(); !it->IsDone(); it->Next()) {
      const GDBGeometryIF* part = it->Current();
      GDBVertex partLow, partHigh;
      if (part->GetGeometryType() == GDBGT_MultiGeometry) {
        // Only a multi-geometry recurses. A plain geometry's iterator yields the geometry itself,
        // so recursing on it would never end. An empty nested one answers the inside-out box,
        // which loses the four comparisons below and changes nothing.
        GetExtentsFromGeometry(part, &partLow, &partHigh);
      } else {
        // A shape id or an empty shape has no box to add.
        const GDBVertex* vertices = part->GetVertices();
        if (!vertices || part->GetCount() <= 0) continue;
        GDBFindExtents(vertices, part->GetCount(), &partLow, &partHigh);
      }
      if (partLow.x < low.x) low.x = partLow.x;
      if (partLow.y < low.y) low.y = partLow.y;
      if (partHigh.x > high.x) high.x = partHigh.x;
      if (partHigh.y > high.y) high.y = partHigh.y;
    }
  }
  if (minimum) *minimum = low;
  if (maximum) *maximum = high;
}
