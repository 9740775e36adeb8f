// The common ground of the map's selectors: the context they share (the map
// and its click finder, the active view that shows the map), the selection
// interface with the answers of a selector that handles nothing, the base
// of the vector selectors, and the region operator that narrows a search
// through a layer's drawing index.
#pragma once

#include <cstdint>

#include "base/gdb/vector/gdbvertex.h"
#include "base/render/objects/spatialop.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class RSTQuadtree;
class Selection;
class SelectionNode;
class SelectionsBoundingBox;
class TYRNClickFinder;
class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNWUXView;
struct GDBLayer_t;

// Selection kinds and modes of the selection interface.
enum SelectorKind { kSelectAnyKind = 0, kSelectVectorKind = 1, kSelectRasterKind = 2 };
enum SelectorMode {
  kSelectReplace = 0,
  kSelectAdd = 1,
  kSelectToggle = 2,
  // Regions only: within the current selection's bounds, replacing it.
  kSelectWithinSelection = 3,
  // Picks only: find, select nothing.
  kSelectFindOnly = 4,
  kSelectFindOnlyAll = 5
};
// Region search types.
enum SelectorSearch { kSearchCircle = 4, kSearchRectangle = 5, kSearchPolygon = 6, kSearchPolygonWhole = 18 };

// A region in view positions of the active view: a circle (centre and
// radius), a rectangle (two corners) or a polygon (the vertices, borrowed).
struct ZYQ_API SelectorRegion {
  double centreX = 0, centreY = 0, radius = 0;
  GDBVertex corner[2]{};
  const GDBVertex* vertices = nullptr;
  int32_t count = 0;
};

// Asked for each shape a region found: non-zero keeps it.
typedef int (*SelectorFilter)(TYRNMapLayer* layer, int shapeId, void* data);

// What a selector needs of the map it works on. The second object is the
// map's click finder, owned by whoever made the context.
class ZYQ_API SelectionContext {
 public:
  SelectionContext() = default;
  SelectionContext(TYRNMap* map, TYRNClickFinder* finder) : map(map), selection(finder) {}
  virtual ~SelectionContext() = default;
  SelectionContext(const SelectionContext&) = delete;
  SelectionContext& operator=(const SelectionContext&) = delete;

  // The active view when it shows the context's map; null otherwise, so
  // that positions are never converted through a view of another map.
  virtual TYRNWUXView* GetActiveViewObject() const;
  // The map area the active view shows; null without one.
  virtual TYRNMapArea* GetViewArea() const;
  virtual TYRNMap* GetMap() const { return map; }
  virtual void SetMap(TYRNMap* value) { map = value; }
  virtual TYRNClickFinder* GetSelection() const { return selection; }
  virtual void SetSelection(TYRNClickFinder* value) { selection = value; }

  // View position to paper and back through the active view; 0 without
  // one.
  int ViewToPaper(double x, double y, double* px, double* py) const;
  int PaperToView(double px, double py, double* x, double* y) const;
  // The active view's selections box, or null.
  SelectionsBoundingBox* GetSelectionsBox() const;

 private:
  TYRNMap* map = nullptr;
  TYRNClickFinder* selection = nullptr;
};

class ZYQ_API SelectorAbstract : public XOMEvObject {
 public:
  explicit SelectorAbstract(SelectionContext* context = nullptr) : context(context) {}
  ~SelectorAbstract() override = default;
  SelectorAbstract(const SelectorAbstract&) = delete;
  SelectorAbstract& operator=(const SelectorAbstract&) = delete;
  const char* GetClassName() const override { return "SelectorAbstract"; }

  SelectionContext* GetContext() const { return context; }
  // The data layer behind a layer id; null in the base.
  virtual GDBLayer_t* GetLayerHandle(int layerId);
  TYRNMapLayer* GetMapLayer(int layerId) const;
  // The click finder's tolerance, 5.0 without a click finder.
  double GetContextValue() const;

  // ---- the selection interface; every operation first checks its kind ----
  virtual int AcceptsKind(int kind) const;
  virtual void Deselect(int layerId, int itemId, int kind);
  virtual void ClearLayer(int layerId, int kind);
  virtual void ClearAll(int kind);
  virtual void Select(int layerId, int itemId, int kind);
  virtual void SelectAllInLayer(int layerId, int kind);
  virtual void SelectAll(int kind);
  // 1 when there is a map, the item is not -1 and the map has the layer.
  virtual int IsSelectable(int layerId, int itemId) const;
  virtual int IsSelected(int layerId, int itemId);
  virtual void SetMap(TYRNMap* map);
  virtual void SetTolerance(double tolerance);
  virtual double GetTolerance() const;
  // Positions are view positions of the active view; layerId is in and out.
  virtual int Pick(double x, double y, int* layerId, int mode, int kind);
  virtual int PickNode(double x, double y, int layerId, int shapeId, int mode, int kind);
  virtual int PickText(double x, double y, int* layerId, int mode, int kind);
  virtual int PickPoint(double x, double y, int* layerId, int mode, int kind);
  virtual int GetPickCandidate(int* layerId);
  virtual int SelectNode(int layerId, int shapeId, int nodeIndex, int ringIndex, int mode, int kind);
  virtual int UpdateNodeEditing(int layerId, int itemId, int mode, int kind);
  virtual void SetSelection(int layerId, int itemId, int kind);
  virtual void AddToSelection(int layerId, int itemId, int kind);
  virtual void ToggleSelection(int layerId, int itemId, int kind);
  virtual void SelectNodesInRect(int layerId, int shapeId, double x1, double y1, double x2, double y2, int mode,
                                 int kind);
  virtual void SelectInRegion(int mode, SelectorFilter filter, void* filterData, int kind, int searchType,
                              const SelectorRegion& region);
  // The short form: no filter.
  virtual void SelectInRegion(int mode, int kind, int searchType, const SelectorRegion& region);
  virtual void AddSelector(SelectorAbstract* selector);
  virtual void RemoveSelector(SelectorAbstract* selector);

 protected:
  TYRNMap* Map() const;

 private:
  SelectionContext* context;
};

// The base of the selectors of vector shapes and their vertices.
class ZYQ_API VectorSelector : public SelectorAbstract {
 public:
  explicit VectorSelector(SelectionContext* context = nullptr) : SelectorAbstract(context) {}
  const char* GetClassName() const override { return "VectorSelector"; }

  int AcceptsKind(int kind) const override { return kind == kSelectAnyKind || kind == kSelectVectorKind; }
  GDBLayer_t* GetLayerHandle(int layerId) override;
  // The selection object of a vector layer of the map, or null.
  Selection* GetLayerSelection(int layerId) const;
  SelectionNode* GetSelectionNode() const;
  int IsSelected(int layerId, int itemId) override;
  // The node editor follows the layer's single selected shape, or is
  // cleared; 0 when the kind is not ours or there is no node editor.
  int UpdateNodeEditing(int layerId, int itemId, int mode, int kind) override;
};

// Narrows what a region operator found to the shapes the layer's drawing
// index holds within the query rectangle (given in the operator's
// georeferencing).
class ZYQ_API QuadtreeRegionOperator : public GDBSpatialOp {
 public:
  QuadtreeRegionOperator(const GDBGeometryIF* source, RSTQuadtree* quadtree, const TYRNGeoref* georef,
                         GDBOperatorIF* operand);
  GDBShapeIdList* GetResult(TYRNLayer* layer, const GDBShapeIdList* candidates) override;
  RSTQuadtree* GetQuadtree() const { return quadtree; }

 private:
  RSTQuadtree* quadtree;
};
