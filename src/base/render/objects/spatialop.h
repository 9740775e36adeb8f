// Spatial selection operators: the shapes of a layer that lie inside a
// polygon, cross its boundary, lie in a rectangle, within a distance of a
// point, line or shape, nearest to a point, or next to a given shape.
//
// An operator holds its own copy of the query geometry and of the
// georeferencing its coordinates are given in (none: they are in the
// layer's system already) and carries the coordinates into the system of
// the layer it is asked about. On a vector layer the layer search
// (GDBQueryLayer) does the work under the process-wide search switches,
// which each evaluation sets and leaves set (the boundary switch of
// Crosses excepted), so operators are evaluated on one thread at a time.
// On a raster layer whose pixel values are joined to the shapes of a
// table (a thematic raster), the pixel values found in the region are
// mapped to the table's shapes.
//
// A geometry of a type an operator does not handle, and an empty candidate
// list, give an empty list. Coordinates that cannot be carried into the
// layer's system are error -1, which unwinds to the caller's trap.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "base/render/objects/queryoperators.h"
#include "platform/export/zyqapi.h"

class GDBGeometryIF;
class LayerDef;
class TYRNGeoref;

class ZYQ_API GDBSpatialOp : public GDBUnaryOp {
 public:
  ~GDBSpatialOp() override;
  // As GDBUnaryOp: the operand's answer, the candidates, or all.
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;
  // Replaces the georef copy (null: coordinates are the layer's own).
  virtual void SetFrom(const TYRNGeoref* georef);
  // Converts the vertices in place from the operator's georef to the
  // target's; 1 when nothing needed converting.
  virtual int GeorefToGeoref(TYRNGeoref* target, GDBVertex* vertices, int count);
  // Replaces the geometry clone (null: none).
  virtual void SetGeometry(const GDBGeometryIF* geometry);
  TYRNGeoref* GetGeoref() const { return georef; }

 protected:
  // The geometry and the georef are copied, the operand is taken over.
  GDBSpatialOp(const GDBGeometryIF* geometry, const TYRNGeoref* georef, GDBOperatorIF* operand);

  // The candidates as GDBUnaryOp gives them, answered by the kind of layer.
  GDBShapeIdList* BrokerResult(TYRNLayer* layer, const GDBShapeIdList* candidates);
  // The geometry's vertices carried into the target's system.
  bool ConvertedVertices(TYRNGeoref* target, GDBVertex** vertices, int* count);
  // The centre of a point geometry and the radius a distance around it
  // spans in the target's system (the distance is given in the
  // operator's system, along x).
  void CentreAndRadius(TYRNGeoref* target, double distance, GDBVertex* centre, double* radius);
  // Maps pixel values of a thematic raster to shapes of its table and
  // keeps those among the candidates; the values array is freed.
  static GDBShapeIdList* RasterValuesToShapes(TYRNRasterLayer* layer, int* values, int count,
                                              const GDBShapeIdList* candidates);

  TYRNGeoref* georef = nullptr;
  GDBGeometryIF* geometry = nullptr;
};

class ZYQ_API GDBSpatialOpWithin : public GDBSpatialOp {
 public:
  GDBSpatialOpWithin(const GDBGeometryIF* geometry, const TYRNGeoref* georef, GDBOperatorIF* operand, int whollyWithin,
                     int useInside);
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;
  void SetWholyWithin(int on) { whollyWithin = on; }
  int IsWholyWithin() const { return whollyWithin; }
  void SetUseInside(int on) { useInside = on; }
  int IsUseInside() const { return useInside; }

 protected:
  GDBShapeIdList* GetResult(TYRNRasterLayer* layer, const GDBShapeIdList* candidates) override;
  GDBShapeIdList* GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) override;

 private:
  int whollyWithin;
  int useInside;
};

class ZYQ_API GDBSpatialOpCrosses : public GDBSpatialOp {
 public:
  GDBSpatialOpCrosses(const GDBGeometryIF* geometry, const TYRNGeoref* georef, GDBOperatorIF* operand, int useInside);
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;
  void SetUseInside(int on) { useInside = on; }
  int IsUseInside() const { return useInside; }

 protected:
  GDBShapeIdList* GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) override;
  using GDBSpatialOp::GetResult;

 private:
  int useInside;
};

// The candidates (or all) whatever the geometry.
class ZYQ_API GDBSpatialOpBeyond : public GDBSpatialOp {
 public:
  GDBSpatialOpBeyond(const GDBGeometryIF* geometry, const TYRNGeoref* georef, GDBOperatorIF* operand);
};

class ZYQ_API GDBSpatialOpRect : public GDBSpatialOp {
 public:
  GDBSpatialOpRect(const GDBGeometryIF* geometry, const TYRNGeoref* georef, GDBOperatorIF* operand, int whollyWithin,
                   int useInside);
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;
  void SetWholyWithin(int on) { whollyWithin = on; }
  int IsWholyWithin() const { return whollyWithin; }
  void SetUseInside(int on) { useInside = on; }
  int IsUseInside() const { return useInside; }

 protected:
  GDBShapeIdList* GetResult(TYRNRasterLayer* layer, const GDBShapeIdList* candidates) override;
  GDBShapeIdList* GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) override;

 private:
  int whollyWithin;
  int useInside;
};

class ZYQ_API GDBSpatialOpDistance : public GDBSpatialOp {
 public:
  GDBSpatialOpDistance(const GDBGeometryIF* geometry, double distance, const TYRNGeoref* georef, GDBOperatorIF* operand,
                       int whollyWithin, int useInside);
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;
  void SetWholyWithin(int on) { whollyWithin = on; }
  int IsWholyWithin() const { return whollyWithin; }
  void SetUseInside(int on) { useInside = on; }
  int IsUseInside() const { return useInside; }
  // The unit text is borrowed.
  const char* GetUnit() const { return unit; }
  void SetUnit(const char* text) { unit = text; }
  double GetLinearConversionFactor() const { return linearFactor; }
  void SetLinearConversionFactor(double factor) { linearFactor = factor; }

 protected:
  GDBShapeIdList* GetResult(TYRNRasterLayer* layer, const GDBShapeIdList* candidates) override;
  GDBShapeIdList* GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) override;

 private:
  // The buffer polygon around a shape geometry; null without one.
  GDBGeometryIF* PrepareBuffShape();
  // The candidates within the distance of the shape geometry (wholly: every
  // vertex within it), measured edge to edge in the layer's system.
  GDBShapeIdList* ShapesNearGeometry(TYRNVectorLayer* layer, const GDBShapeIdList* candidates);

  double distance;
  int whollyWithin;
  int useInside;
  const char* unit = nullptr;
  // The buffer builder divides the distance by it: 1 until set.
  double linearFactor = 1.0;
};

class ZYQ_API GDBSpatialOpNearest : public GDBSpatialOp {
 public:
  GDBSpatialOpNearest(const GDBGeometryIF* geometry, const TYRNGeoref* georef, GDBOperatorIF* operand);
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;

 protected:
  GDBShapeIdList* GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) override;
  using GDBSpatialOp::GetResult;
};

class ZYQ_API GDBSpatialOpAdjacent : public GDBSpatialOp {
 public:
  GDBSpatialOpAdjacent(const GDBGeometryIF* geometry, const TYRNGeoref* georef, GDBOperatorIF* operand);
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;

 protected:
  GDBShapeIdList* GetResult(TYRNRasterLayer* layer, const GDBShapeIdList* candidates) override;
  GDBShapeIdList* GetResult(TYRNVectorLayer* layer, const GDBShapeIdList* candidates) override;
};

// The neighbour analyses of the vector analysis library, which installs
// them here; until it does, Adjacent answers an empty list. Answers the
// neighbours of shape `id` among the candidate ids (null with 0: all) as
// a new malloc'ed array and their number in *count.
enum { TYRN_NEIGHBOR_ADJACENT_TOPO = 0, TYRN_NEIGHBOR_ADJACENT_PLG = 1, TYRN_NEIGHBOR_THM_RASTER = 2 };
typedef int* (*TYRNNeighborAnalysis)(const LayerDef& layer, int analysis, const int* ids, int idCount, int id,
                                     int* count);
void TYRNSetNeighborAnalysis(TYRNNeighborAnalysis analysis);

// Installs the crossing-arcs answer of the topological edit checks
// (GDBEditCheckHooks::SpatialOpCrosses): part of the layer's start-up.
void TYRNInstallSpatialOpHooks();
