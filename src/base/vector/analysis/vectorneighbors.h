// The area neighbourhood analyses of vector layers: the shared measuring
// helpers and the adjacent, contain and inside relations on whole-polygon
// and topological area layers, made for the data access layer's neighbour
// report through the maker that VCTAreaNeighborsInit installs.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/vector/areaneighbors.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// A result array of the neighbourhood analyses: a malloc'ed copy of the
// values, null when there are none.
template <typename T>
T* NeighborHeapCopy(const std::vector<T>& values) {
  if (values.empty()) return nullptr;
  T* out = static_cast<T*>(std::malloc(sizeof(T) * values.size()));
  std::memcpy(out, values.data(), sizeof(T) * values.size());
  return out;
}

class ZYQ_API VectorAreaNeighbors : public AreaNeighbors {
 public:
  // The rows of every input area, each area's rows as Run(int) left them.
  void Run() override;
  using AreaNeighbors::Run;

  // Distance of two points: great-circle kilometres on a layer in degrees,
  // else the plane distance.
  double GetProjLength(double x1, double y1, double x2, double y2) const;
  double GetArcPerimeter(const GDBVertex* vertices, int count) const;
  double GetPolygonPerimeter(const GDBShape* shape) const;
  // From an arc id list [n, ids...] with -1 between rings.
  double GetTopoAreaPerimeter(const int32_t* list) const;
  // Length of the common part of two segments, with the configuration's
  // code (1..18) when it is not 0.
  double GetCommonLength(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                         int* code) const;
  // Stretches of common boundary of two closed rings: their number, 0, or -1
  // when the walk fails; *lengths is a new array the caller frees.
  int GetRingSharedPerimeters(const GDBVertex* a, int countA, const GDBVertex* b, int countB, double** lengths) const;
  // The same for two polygons of the area layer; a polygon touching at a
  // vertex only gives one stretch of 0.
  int GetSharedPerimeter(int idA, int idB, double** lengths) const;
  using AreaNeighbors::GetSharedPerimeter;
  int InFilterList(int id) const;

  // Clean-ups of the rows of one input area.
  void MergeConnectArcs();
  void MergeSeparateArcs();
  void RemoveOutsideArcs();
  void RemoveNonfilterArcs();

  struct Row {
    int neighbor;
    double shared, percent;
    int level;
  };
  const std::vector<Row>& Rows() const { return Rows_; }

 protected:
  VectorAreaNeighbors(GDBLayer_t* areas, double tolerance);
  int GetNextShapeId(GDBLayer_t* layer, int id) const;
  void AddRow(int neighbor, double shared, double perimeter, int level = 1);
  // Hands the rows of one area out as the result arrays (levels only when
  // asked).
  void PublishRows(bool levels);
  // Whether Run() sets the levels itself after each Run(int), and how.
  virtual bool LevelsAfterRun() const { return false; }
  virtual void FindLevels() {}
  virtual bool HasLevels() const { return false; }
  void FreeResults();
  // The polygons within the outer ring of the input (contained) or whose
  // outer ring holds the input, each with its summed shared boundary.
  void RunEnclosure(int id, bool contained);

  GDBLayer_t* AreaLayer = nullptr;
  GDBLayer_t* ArcLayer = nullptr;
  double Tolerance = 0;
  bool Geographic = false;
  std::vector<Row> Rows_;
};

class ZYQ_API NeighborAdjacentPlg : public VectorAreaNeighbors {
 public:
  explicit NeighborAdjacentPlg(const LayerDef& input);
  void Run(int id) override;
  using VectorAreaNeighbors::Run;
  // Whether a vertex of either polygon but its last lies strictly inside the
  // other.
  int IsOverlaped2Shapes(int idA, int idB) const;
};

class ZYQ_API NeighborContainPlg : public VectorAreaNeighbors {
 public:
  explicit NeighborContainPlg(const LayerDef& input);
  void Run(int id) override;
  using VectorAreaNeighbors::Run;
  // The candidates lying within the shape's outer ring: a new array (null
  // when none) with its count.
  int* GetContainPolyIds(GDBLayer_t* layer, const GDBShape* shape, const int* ids, int count, int* found) const;

 protected:
  bool LevelsAfterRun() const override { return true; }
  bool HasLevels() const override { return true; }
  void FindLevels() override;
};

class ZYQ_API NeighborInsidePlg : public VectorAreaNeighbors {
 public:
  explicit NeighborInsidePlg(const LayerDef& input);
  void Run(int id) override;
  using VectorAreaNeighbors::Run;
  // The candidates whose outer ring holds the whole shape.
  int* GetInsidePolyIds(GDBLayer_t* layer, const GDBShape* shape, const int* ids, int count, int* found) const;

 protected:
  bool LevelsAfterRun() const override { return true; }
  bool HasLevels() const override { return true; }
  void FindLevels() override;
};

// The topological variants read areas through their arc id lists.
class ZYQ_API TopoAreaNeighbors : public VectorAreaNeighbors {
 protected:
  explicit TopoAreaNeighbors(const LayerDef& input);
  // The area's arc id list (counted), empty when it has none.
  std::vector<int32_t> ArcList(int area) const;
  // The area across the arc from the area; -1 the outside.
  int Across(int arc, int area) const;
  double ArcLength(int arc) const;
  int ArcListField = -1, LeftAreaField = -1, RightAreaField = -1;
};

class ZYQ_API NeighborAdjacentTopo : public TopoAreaNeighbors {
 public:
  explicit NeighborAdjacentTopo(const LayerDef& input) : TopoAreaNeighbors(input) {}
  void Run(int id) override;
  using VectorAreaNeighbors::Run;
};

class ZYQ_API NeighborContainTopo : public TopoAreaNeighbors {
 public:
  explicit NeighborContainTopo(const LayerDef& input) : TopoAreaNeighbors(input) {}
  void Run(int id) override;
  using VectorAreaNeighbors::Run;

 protected:
  bool HasLevels() const override { return true; }
  void FindOtherLevels(int id);
};

class ZYQ_API NeighborInsideTopo : public TopoAreaNeighbors {
 public:
  explicit NeighborInsideTopo(const LayerDef& input) : TopoAreaNeighbors(input) {}
  void Run(int id) override;
  using VectorAreaNeighbors::Run;
  // 1 when area a fills a hole of area b.
  int IsInsideRing(int a, int b) const;

 protected:
  bool HasLevels() const override { return true; }
};

// Installs the maker of the vector and thematic raster analyses.
void VCTAreaNeighborsInit();
