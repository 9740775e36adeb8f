// The vertex editor of one shape of a vector map layer, normally the single
// selected shape of its map: the selected vertex indexes of every ring,
// their markers drawn on the view that is active at the moment, a pending
// move previewed with the edges that meet the moved vertices, and the
// write-back of the moved vertices with the topology check.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

#include "base/gdb/vector/mat3d.h"
#include "base/xom/events.h"
#include "cv/mapmodel/boundingbox.h"

class TYRNObject;
class TYRNMapVectorLayer;
class TYRNRasterView;
struct GDBLayer_t;
struct GDBShape;
struct VDS_t;

// A change of the vertex selection: the vertex's index in the whole shape.
class ZYQ_API JSelectedVertexChangedEvent : public XOMEvent {
 public:
  enum { Code = 2835 };
  explicit JSelectedVertexChangedEvent(XOMEvObject* source = nullptr, int32_t vertex = -1)
      : XOMEvent(source), vertexIndex(vertex) {}
  const char* GetClassName() const override { return "JSelectedVertexChangedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }
  int32_t vertexIndex;
};

// The selected vertex indexes of one ring, kept in descending order, so
// that the k-th in ascending order is element count-1-k.
class ZYQ_API NodeIndexList {
 public:
  NodeIndexList() = default;
  ~NodeIndexList();
  NodeIndexList(const NodeIndexList&) = delete;
  NodeIndexList& operator=(const NodeIndexList&) = delete;

  int GetCount() const { return count; }
  int GetCapacity() const { return capacity; }
  int32_t Get(int i) const { return values[i]; }
  // The k-th index in ascending order; -1 out of range.
  int32_t GetAscending(int k) const { return k >= 0 && k < count ? values[count - 1 - k] : -1; }
  // Where the index would go, or -1 when it is already present.
  int FindInsertPosition(int32_t index) const;
  int Contains(int32_t index) const;
  // 1 when the index was added, 0 when it was there.
  int Insert(int32_t index);
  int Remove(int32_t index);
  void Empty() { count = 0; }

 private:
  int32_t* values = nullptr;
  int count = 0;
  int capacity = 0;
};

class ZYQ_API SelectionNode : public XOMEvObject {
 public:
  // Needs the application object; it follows the application's current
  // view from now on.
  SelectionNode();
  ~SelectionNode() override;
  const char* GetClassName() const override { return "SelectionNode"; }

  // Takes the view (or none) and follows its destruction.
  void SetView(TYRNObject* view);
  TYRNObject* GetView() const { return view; }

  // Markers shown, every vertex shown, and whether Update takes effect.
  int32_t GetHighlighting() const { return highlighting; }
  int32_t GetShowVertices() const { return showVertices; }
  int32_t GetTracking() const { return tracking; }
  TYRNMapVectorLayer* GetLayer() const { return layer; }
  int32_t GetShapeId() const { return shapeId; }
  int32_t GetRingSlotCount() const { return ringSlotCount; }
  NodeIndexList* GetRingSlot(int index) const {
    return index >= 0 && index < ringSlotCount ? nodeRings[index] : nullptr;
  }
  const BoundingBox& GetBounds() const { return bounds; }
  const Mat3D& GetStepTransform() const { return stepTransform; }
  const Mat3D& GetPendingTransform() const { return pendingTransform; }
  const GDBVertex& GetLowerOffset() const { return lowerOffset; }
  const GDBVertex& GetUpperOffset() const { return upperOffset; }

  // ---- target ----
  void Update(int shapeId, TYRNMapVectorLayer* layer);
  void SetActive(int on);
  void SetShowAllNodes(int on);
  void AllocMemForNodeRingIfNeeded();
  void Reset();

  // ---- node selection ----
  int AddNode(int index, int ring);
  int RemoveNode(int index, int ring);
  void RemoveSelectedNodes();
  int IsNodeSelected(int index, int ring) const;
  int IsNodeSelectionEmpty() const;
  int IsRingSelectionEmpty(int ring) const;
  int CountSelectedNodes() const;
  int CountRingSelectedNodes(int ring) const;
  int GetSelectedNode(int k, int ring) const;
  // The vertex of the ring, or null.
  const GDBVertex* GetVertex(int index, int ring);

  // ---- hit tests ----
  double GetTolerance();
  int IsOnSelectedNode(double screenX, double screenY);
  int FindNodeAt(double paperX, double paperY, int* index, int* ring);

  // ---- pending transform ----
  int Move(double dx, double dy);
  int MoveByScreen(double screenX, double screenY);
  void ApplyTransformation();
  void GetMoveLimits(GDBVertex* low, GDBVertex* high) const;

  // ---- drawing, in the inverting mode ----
  void HighlightAllNodes();
  void UnHighlightAllNodes();
  void HiglightShowNode(int index, int ring);
  int OnImpendingRefresh();
  int OnCompletedRefresh(double dx, double dy);
  void SetHighlighting(int on) { highlighting = on ? 1 : 0; }

  static void CurrentViewChangedCB(XOMEvent* event);
  static void ViewDestroyedCB(XOMEvent* event);

 private:
  GDBLayer_t* DataLayer() const;
  TYRNRasterView* View() const;
  GDBShape* GetShape();
  GDBShape* GetRing(int ring);
  void FreeCachedShape();
  int RingStart(int ring);
  int IsClosedRing(const GDBShape* ring) const;
  int LayerToScreen(const GDBVertex& point, double* x, double* y) const;
  int ScreenToLayer(double x, double y, GDBVertex* out) const;
  void ResetLimits();
  void AddNodeToBounds(int index, int ring);
  void RemoveNodeFromBounds(int index, int ring);
  void RecomputeBounds();
  void UpdateMoveLimits();
  void DrawAllNodes();
  void DrawNode(VDS_t* device, const GDBVertex& vertex, int index, int count, int closed, int selected, int hollowOnly);
  void ToggleNodeMarker(int index, int ring);
  void DrawPreview();
  void DrawSegment(VDS_t* device, const GDBVertex& a, const GDBVertex& b);
  // The edges of other shapes' arcs that meet the topological node at the
  // vertex's place, drawn to where the vertex moves.
  void DrawNeighbourEdges(VDS_t* device, const GDBVertex& unmoved, const GDBVertex& moved);
  void Detach();
  static void LayerGoneCB(XOMEvent* event);
  static void VectorChangeCB(XOMEvent* event);

  int32_t highlighting = 0;
  int32_t showVertices = 0;
  int32_t tracking = 1;
  TYRNMapVectorLayer* layer = nullptr;
  int32_t shapeId = -1;
  NodeIndexList** nodeRings = nullptr;
  int32_t ringSlotCount = 0;
  BoundingBox bounds;
  Mat3D stepTransform{1, 1};
  Mat3D pendingTransform{1, 1};
  GDBVertex lowerOffset{};
  GDBVertex upperOffset{};
  TYRNObject* view = nullptr;
  // The shape last read, with its ring starts; both ours when the shape is
  // a whole-polygon copy.
  GDBLayer_t* shapeLayerHandle = nullptr;
  GDBShape* shape = nullptr;
  int32_t* shapeBuffer = nullptr;
  int32_t shapeOwned = 0;
  TYRNObject* watchedMap = nullptr;
};
