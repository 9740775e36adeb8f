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
#include <string>
#include <vector>

class SelectionNode;
class TYRNClickFinder;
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
  GDBLayer_t* GetLayer() const { return layer; }

  // The held shape record's operations. Init empties the record without
  // freeing. Set takes a complete pair only (a null shape, ring or layer
  // changes nothing) and frees, with the old layer, what it replaces.
  // Release frees what is held and empties the record.
  void Init();
  void Set(GDBShape* newShape, GDBShape* newRing, int newRingIndex, GDBLayer_t* newLayer);
  void Release();

 private:
  int32_t ringIndex = -1;
  GDBLayer_t* layer = nullptr;
  GDBShape* ring = nullptr;
  GDBShape* shape = nullptr;
};
// The entity editors' name for the record.
using HeldShape = ShapeHolder;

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
  // A view position as a paper position of the active view; 0 without one.
  static int ViewToPaper(double x, double y, double* px, double* py);
  // Opens the undo step that the edit's changes go to.
  static void StartUndoStep(const char* label, TYRNMapVectorLayer* layer);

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

// Joins the end of the edited line to an end of another line of the same
// layer (join), or keeps doing so from the growing line's end while one
// line continues it (merge), closing the line when it comes back to its
// own start. Results: 0 nothing joined, 1 joined, 2 several candidates (the
// user picks one of the highlighted), 3 another layer, 4 another
// representation, 5 the same end or an already closed ring.
class ZYQ_API JoinMergeEditor : public EntityEditor {
 public:
  explicit JoinMergeEditor(SelectionNode* node) : EntityEditor(node) {}
  ~JoinMergeEditor() override { ClearCandidates(); }
  const char* GetClassName() const override { return "JoinMergeEditor"; }

  int PickStartVertex(TYRNMap* map, double x, double y);
  int PickTargetVertex(TYRNMap* map, double x, double y);
  int JoinEntity();
  void JoinRing(TYRNMapVectorLayer* layer);
  int JoinWithinShape(TYRNMapVectorLayer* layer);
  void CloseEntity();
  int CollectCandidates(TYRNMap* map);
  int ChooseCandidate(TYRNMap* map, double x, double y);
  void SelectCandidates();
  void UnselectCandidates();
  void ClearCandidates();
  void SetTarget(int layerId, int shapeId, int vertex, int ring);
  void AddCandidate(int shapeId);
  int FindCandidate(int shapeId) const;
  int JoinOrClose(int shapeId);

  int GetCandidateCount() const { return static_cast<int>(candidateShapes.size()); }
  int GetCandidateShape(int i) const { return candidateShapes[static_cast<size_t>(i)]; }
  int GetClosing() const { return closing; }
  int GetStartVertex() const { return startVertex; }
  int GetStartShape() const { return startShape; }
  int GetTargetShape() const { return targetShape; }

 private:
  // The finder over the map (or one layer of it) with the snap tolerance.
  TYRNClickFinder* MakeFinder(TYRNMap* map) const;
  std::string RepCode(GDBLayer_t* layer, int shapeId) const;
  int SameDirectStyles(TYRNMapVectorLayer* layer) const;

  std::vector<int32_t> candidateVertices;
  std::vector<int32_t> candidateRings;
  std::vector<const GDBShape*> candidateRingRefs;
  std::vector<int32_t> candidateShapes;
  int32_t closing = 0;
  int32_t found = 0;
  ShapeHolder target;
  ShapeHolder start;
  int32_t startVertex = -1;
  int32_t startRing = -1;
  int32_t targetVertex = -1;
  int32_t targetRing = -1;
  int32_t targetLayer = -1;
  int32_t targetShape = -1;
  int32_t startLayer = -1;
  int32_t startShape = -1;
};

// Drags an end of an open line along the straight line of its end segment,
// kept inside the map area and, when asked, snapped to where that line
// crosses another shape of the layer; the release writes it.
class ZYQ_API ExtentSnapEditor : public EntityEditor {
 public:
  explicit ExtentSnapEditor(SelectionNode* node) : EntityEditor(node) {}
  const char* GetClassName() const override { return "ExtentSnapEditor"; }

  int StartExtend(TYRNMap* map, double x, double y);
  // View pixels in, the dragged end's view position out.
  void StartDrag(double* x, double* y);
  void MoveEnd(double* x, double* y);
  int SnapToCrossingLine(double* x, double* y);
  // Minimum x, minimum y, maximum x, maximum y in the layer's units.
  void ClipToArea(const double* rect);
  void ApplyExtent();
  void DrawExtentLine() const { DrawRubberLine(anchor, end); }

  const GDBVertex& GetEnd() const { return end; }

 private:
  int32_t extendLayer = -1;
  int32_t extendShape = -1;
  int32_t extendVertex = -1;
  int32_t extendRing = -1;
  GDBVertex end{};
  GDBVertex anchor{};
  GDBVertex next{};
  double dx = 0.0;
  double dy = 0.0;
  double slope = 1.0;
};
