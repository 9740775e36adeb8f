// Regions handed to spatial queries, clipping and overlays: a polygon, a
// point, a rectangle, a set of polygons with holes, one shape of a layer
// named by its id, or the footprint of a raster layer. Callers build the
// concrete objects and pass them as GDBGeometryIF.
//
// Every geometry owns its vertices and, for a multi-geometry, its parts.
// Copies are made with Clone, which is deep; geometries are never copied by
// value. What GetIterator and Clone answer belongs to the caller.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstddef>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"

class TYRNRasterLayer;
class GDBGeometryIterator;

enum GDBGeometryType_t {
  GDBGT_Shape = 0,
  GDBGT_Rectangle = 4,
  GDBGT_Point = 5,
  GDBGT_MultiGeometry = 6,
  GDBGT_ShapeId = 7,
  GDBGT_Raster = 8
};

class ZYQ_API GDBGeometryIF {
 public:
  GDBGeometryIF() = default;
  GDBGeometryIF(const GDBGeometryIF&) = delete;
  GDBGeometryIF& operator=(const GDBGeometryIF&) = delete;
  virtual ~GDBGeometryIF() = default;

  // A new iterator over the geometry's parts (the geometry itself when it
  // has none); it must not outlive the geometry.
  virtual GDBGeometryIterator* GetIterator() const = 0;
  virtual GDBGeometryType_t GetGeometryType() const = 0;
  // The geometry's own vertices, or null; GetCount says how many.
  virtual const GDBVertex* GetVertices() const = 0;
  virtual int GetCount() const = 0;
  virtual GDBGeometryIF* Clone() const = 0;
};

// The parts of a multi-geometry, in order.
typedef std::vector<GDBGeometryIF*> GDBGeometryList;

// Walks one geometry (yielding it once) or the parts of a multi-geometry.
// It owns nothing it walks.
class ZYQ_API GDBGeometryIterator {
 public:
  explicit GDBGeometryIterator(const GDBGeometryIF* geometry);
  explicit GDBGeometryIterator(const GDBGeometryList* parts);

  void First();
  void Next();
  bool IsDone() const;
  // The current part; null once the walk is done.
  const GDBGeometryIF* Current() const;

 private:
  const GDBGeometryIF* single_ = nullptr;
  const GDBGeometryList* parts_ = nullptr;
  std::size_t position_ = 0;
};

// A polygon or line: a copy of its vertices.
class ZYQ_API GDBGShape : public GDBGeometryIF {
 public:
  GDBGShape(const GDBVertex* vertices, int count);
  ~GDBGShape() override;
  GDBGeometryIterator* GetIterator() const override;
  GDBGeometryType_t GetGeometryType() const override { return GDBGT_Shape; }
  const GDBVertex* GetVertices() const override { return vertices_; }
  int GetCount() const override { return count_; }
  GDBGeometryIF* Clone() const override;

 private:
  GDBVertex* vertices_;
  int count_;
};

class ZYQ_API GDBGPoint : public GDBGeometryIF {
 public:
  explicit GDBGPoint(const GDBVertex* vertex);
  GDBGeometryIterator* GetIterator() const override;
  GDBGeometryType_t GetGeometryType() const override { return GDBGT_Point; }
  const GDBVertex* GetVertices() const override { return &vertex_; }
  int GetCount() const override { return 1; }
  GDBGeometryIF* Clone() const override;

 private:
  GDBVertex vertex_;
};

// Two corners; both are (0, 0, 0) when either is missing.
class ZYQ_API GDBGRectangle : public GDBGeometryIF {
 public:
  GDBGRectangle(const GDBVertex* first, const GDBVertex* second);
  GDBGeometryIterator* GetIterator() const override;
  GDBGeometryType_t GetGeometryType() const override { return GDBGT_Rectangle; }
  const GDBVertex* GetVertices() const override { return corners_; }
  int GetCount() const override { return 2; }
  GDBGeometryIF* Clone() const override;

 private:
  GDBVertex corners_[2];
};

// An ordered set of owned parts, walked by its iterator; it has no
// vertices of its own.
class ZYQ_API GDBGMultiGeometry : public GDBGeometryIF {
 public:
  GDBGMultiGeometry() = default;
  GDBGMultiGeometry(const GDBVertex* vertices, int count, const int* ringStarts);
  ~GDBGMultiGeometry() override;
  GDBGeometryIterator* GetIterator() const override;
  GDBGeometryType_t GetGeometryType() const override { return GDBGT_MultiGeometry; }
  const GDBVertex* GetVertices() const override { return nullptr; }
  int GetCount() const override { return 0; }
  GDBGeometryIF* Clone() const override;

  // Appends the vertices as one shape per ring. The ring start list is
  // laid out like the RingStart field: its first element n counts the
  // starts that follow; ring 0 starts at vertex 0. Without a list (or with
  // n <= 0) all vertices make one shape. Nothing without vertices.
  void AddShapes(const GDBVertex* vertices, int count, const int* ringStarts);
  // Appends a clone of the geometry; nothing for none.
  void AddGeometry(const GDBGeometryIF* geometry);

 private:
  GDBGeometryList parts_;
};

// One shape of a layer, by id (-1 none).
class ZYQ_API GDBGShapeId : public GDBGeometryIF {
 public:
  explicit GDBGShapeId(int id) : id_(id) {}
  GDBGeometryIterator* GetIterator() const override;
  GDBGeometryType_t GetGeometryType() const override { return GDBGT_ShapeId; }
  const GDBVertex* GetVertices() const override { return nullptr; }
  int GetCount() const override { return id_ != -1 ? 1 : 0; }
  GDBGeometryIF* Clone() const override;
  int GetShapeId() const { return id_; }

 private:
  int id_;
};

// The footprint of a raster layer: a copy of its outline and the layer it
// covers (not owned).
class ZYQ_API GDBRaster : public GDBGeometryIF {
 public:
  GDBRaster(const GDBVertex* vertices, int count, TYRNRasterLayer* raster);
  ~GDBRaster() override;
  GDBGeometryIterator* GetIterator() const override;
  GDBGeometryType_t GetGeometryType() const override { return GDBGT_Raster; }
  const GDBVertex* GetVertices() const override { return vertices_; }
  int GetCount() const override { return count_; }
  GDBGeometryIF* Clone() const override;
  TYRNRasterLayer* GetRaster() const { return raster_; }

 private:
  GDBVertex* vertices_;
  int count_;
  TYRNRasterLayer* raster_;
};

// The x/y bounding box of a geometry, z 0. Parts without vertices add
// nothing, so an empty multi-geometry leaves the minimum at the largest
// double and the maximum at its negative.
ZYQ_API void GetExtentsFromGeometry(const GDBGeometryIF* geometry, GDBVertex* minimum, GDBVertex* maximum);
