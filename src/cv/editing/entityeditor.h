// The editors behind the viewer's vector editing tools. Each works on the
// one shape that the map's vertex selection holds: it finds end vertices
// under the pointer within the snap tolerance, draws the rubber-band line
// of a drag, and the node editor changes the shape's vertices. Positions
// from the mouse are view pixels of the active view; vertices the editors
// keep are in the edited layer's georeferencing.
#pragma once

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

#include <cstdint>

class SelectionNode;
class TYRNMap;
class TYRNMapLayer;
class TYRNMapVectorLayer;
class TYRNWUXView;
struct GDBLayer_t;
struct GDBShape;

// A shape and one ring of it, both copies owned here. Setting a new pair
// frees the old shape and ring when they differ from the new ones.
class ZYQ_API ShapeHolder {
 public:
  ShapeHolder() = default;
  ~ShapeHolder() { Reset(); }
  ShapeHolder(const ShapeHolder&) = delete;
  ShapeHolder& operator=(const ShapeHolder&) = delete;

  void Set(GDBLayer_t* layer, GDBShape* shape, GDBShape* ring, int ringIndex);
  void Reset();
  int GetRingIndex() const { return ringIndex; }
  GDBShape* GetShape() const { return shape; }
  GDBShape* GetRing() const { return ring; }

 private:
  int32_t ringIndex = -1;
  GDBLayer_t* layer = nullptr;
  GDBShape* shape = nullptr;
  GDBShape* ring = nullptr;
};

class ZYQ_API EntityEditor {
 public:
  explicit EntityEditor(SelectionNode* node);
  virtual ~EntityEditor() = default;
  virtual const char* GetClassName() const { return "EntityEditor"; }
  EntityEditor(const EntityEditor&) = delete;
  EntityEditor& operator=(const EntityEditor&) = delete;

  TYRNMapVectorLayer* GetLayer() const;
  int GetLayerId() const;
  int GetShapeId() const;
  SelectionNode* GetSelectionNode() const { return selectionNode; }
  void SetSelectionNode(SelectionNode* node);
  static TYRNMap* GetLayerMap(TYRNMapLayer* layer);

  // 1 when a first or last vertex of a ring of the shape lies within the
  // snap distance of the view position.
  int FindEndVertex(TYRNMap* map, double x, double y, int layerId, int shapeId);
  // FindEndVertex, then that vertex selected through the map's selector
  // and remembered with its neighbour along the ring.
  int PickEndVertex(TYRNMap* map, double x, double y, int layerId, int shapeId);
  // The application's snap tolerance in the edited layer's units.
  double GetSnapDistance() const;
  // 1 when the picked ring is open and its other end lies within the snap
  // distance of the picked end.
  int IsOtherEndNear() const;
  // One line in the inverting mode: drawn twice, it is gone.
  void DrawRubberLine(const GDBVertex& from, const GDBVertex& to) const;

  int GetVertexIndex() const { return vertexIndex; }
  int GetRingIndex() const { return ringIndex; }
  const GDBVertex& GetPickedVertex() const { return picked; }
  const GDBVertex& GetNeighbourVertex() const { return neighbour; }

  // View pixels of the active view to the layer's georeferencing and
  // back; 0 without a view or an area.
  static int ViewToLayer(TYRNMapLayer* layer, double x, double y, GDBVertex* out);
  static int LayerToView(TYRNMapLayer* layer, const GDBVertex& point, double* x, double* y);
  static TYRNWUXView* ActiveView();

 protected:
  int32_t vertexIndex = -1;
  int32_t ringIndex = -1;
  // Borrowed from the layer's own shape: only good until the layer reads
  // the shape again, so it is used between a pick and its operation only.
  const GDBShape* ring = nullptr;
  GDBVertex picked{};
  GDBVertex neighbour{};
  SelectionNode* selectionNode = nullptr;
};

class ZYQ_API SplitEditor : public EntityEditor {
 public:
  explicit SplitEditor(SelectionNode* node) : EntityEditor(node) {}
  ~SplitEditor() override { flag = 1; }
  const char* GetClassName() const override { return "SplitEditor"; }

 private:
  int32_t flag = 1;
};

class ZYQ_API NodeEditor : public EntityEditor {
 public:
  explicit NodeEditor(SelectionNode* node) : EntityEditor(node) {}
  const char* GetClassName() const override { return "NodeEditor"; }

  int PickContinuationVertex(TYRNMap* map, double x, double y);
  // The n points start at the continuation vertex, which they repeat.
  int JoinEntityToDigPolyline(int n, const GDBVertex* points);
  int IsANodeCouldBeInsert(double x, double y, int* segment, GDBVertex* point);
  int AddVertices(double x, double y);
  int RemoveVertices();
  void ReverseVertices();
  // A drag step in view pixels: previewed by the vertex selection, kept
  // inside the map area; the part cut off at the border is carried.
  int MoveSelectedVertices(double dx, double dy);
  void ClampDisplacement(double* dx, double* dy, int zero);
  void ApplyMove();

  double GetCarriedX() const { return carriedX; }
  double GetCarriedY() const { return carriedY; }
  int GetContinuationVertex() const { return continuationVertex; }

 private:
  ShapeHolder insertion;
  int32_t continuationLayer = -1;
  int32_t continuationShape = -1;
  int32_t continuationVertex = -1;
  int32_t continuationRing = -1;
  int32_t insertionSegment = -1;
  int32_t insertionRing = -1;
  double carriedX = 0.0;
  double carriedY = 0.0;
};
