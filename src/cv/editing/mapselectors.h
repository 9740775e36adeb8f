// The selector every map owns: a composite through which all interactive
// selection on the map passes, and its three members, for the shapes of
// vector layers, the classes of raster layers shown through a colour
// table, and the vertices of the shape under node editing. Each member
// answers only for its own kind; the composite drives them all and relays
// the selection events of the map's data layers as its own.
#pragma once

#include <vector>

#include "cv/editing/selectors.h"

class TYRNMapRasterLayer;
class TYRNMapVectorLayer;
class XOMEvent;

class ZYQ_API VShapeSelector : public VectorSelector {
 public:
  explicit VShapeSelector(SelectionContext* context) : VectorSelector(context) {}
  const char* GetClassName() const override { return "VShapeSelector"; }

  void Deselect(int layerId, int itemId, int kind) override;
  void ClearLayer(int layerId, int kind) override;
  void ClearAll(int kind) override;
  void Select(int layerId, int itemId, int kind) override;
  void SelectAllInLayer(int layerId, int kind) override;
  void SelectAll(int kind) override;
  int Pick(double x, double y, int* layerId, int mode, int kind) override;
  int PickText(double x, double y, int* layerId, int mode, int kind) override;
  int PickPoint(double x, double y, int* layerId, int mode, int kind) override;
  int GetPickCandidate(int* layerId) override;
  void SelectInRegion(int mode, SelectorFilter filter, void* filterData, int kind, int searchType,
                      const SelectorRegion& region) override;
  using SelectorAbstract::SelectInRegion;

 private:
  // Text (1) or point (2) shapes only.
  int PickShapeOfKind(double x, double y, int* layerId, int mode, int kind, int shapeKind);
};

class ZYQ_API RasterSelector : public SelectorAbstract {
 public:
  explicit RasterSelector(SelectionContext* context) : SelectorAbstract(context) {}
  const char* GetClassName() const override { return "RasterSelector"; }

  int AcceptsKind(int kind) const override { return kind == kSelectAnyKind || kind == kSelectRasterKind; }
  // The data layer behind the colour table the raster layer shows; null
  // for any other layer.
  GDBLayer_t* GetLayerHandle(int layerId) override;
  void Deselect(int layerId, int itemId, int kind) override;
  void ClearLayer(int layerId, int kind) override;
  void ClearAll(int kind) override;
  void Select(int layerId, int itemId, int kind) override;
  void SelectAllInLayer(int layerId, int kind) override;
  void SelectAll(int kind) override;
  int IsSelected(int layerId, int itemId) override;
  int Pick(double x, double y, int* layerId, int mode, int kind) override;
  void SelectInRegion(int mode, SelectorFilter filter, void* filterData, int kind, int searchType,
                      const SelectorRegion& region) override;
  using SelectorAbstract::SelectInRegion;

  // The data layer a raster map layer selects through: a grey RGB layer's
  // "RedImage", a pseudo-colour layer's "PCTImage", a thematic layer's
  // "BitmapImage" or "PCTImage"; null for any other.
  static GDBLayer_t* DataLayerOf(TYRNMapLayer* layer);
};

class ZYQ_API VNodeSelector : public VectorSelector {
 public:
  explicit VNodeSelector(SelectionContext* context) : VectorSelector(context) {}
  const char* GetClassName() const override { return "VNodeSelector"; }

  int PickNode(double x, double y, int layerId, int shapeId, int mode, int kind) override;
  int SelectNode(int layerId, int shapeId, int nodeIndex, int ringIndex, int mode, int kind) override;
  void SelectNodesInRect(int layerId, int shapeId, double x1, double y1, double x2, double y2, int mode,
                         int kind) override;

 private:
  // The node editor pointed at the shape; null when there is none.
  SelectionNode* NodeEditorFor(TYRNMapVectorLayer* layer, int shapeId);
  static void ActOnNode(SelectionNode* node, int index, int ring, int mode);
};

class ZYQ_API CompositeSelector : public SelectorAbstract {
 public:
  // Makes the context with a click finder for the map at the tolerance.
  CompositeSelector(TYRNMap* map, double tolerance);
  ~CompositeSelector() override;
  const char* GetClassName() const override { return "CompositeSelector"; }

  int AcceptsKind(int) const override { return 0; }
  void Deselect(int layerId, int itemId, int kind) override;
  void ClearLayer(int layerId, int kind) override;
  void ClearAll(int kind) override;
  void Select(int layerId, int itemId, int kind) override;
  void SelectAllInLayer(int layerId, int kind) override;
  void SelectAll(int kind) override;
  int IsSelected(int layerId, int itemId) override;
  void SetMap(TYRNMap* map) override;
  int Pick(double x, double y, int* layerId, int mode, int kind) override;
  int PickNode(double x, double y, int layerId, int shapeId, int mode, int kind) override;
  int PickText(double x, double y, int* layerId, int mode, int kind) override;
  int PickPoint(double x, double y, int* layerId, int mode, int kind) override;
  int GetPickCandidate(int* layerId) override;
  int SelectNode(int layerId, int shapeId, int nodeIndex, int ringIndex, int mode, int kind) override;
  int UpdateNodeEditing(int layerId, int itemId, int mode, int kind) override;
  void SetSelection(int layerId, int itemId, int kind) override;
  void AddToSelection(int layerId, int itemId, int kind) override;
  void ToggleSelection(int layerId, int itemId, int kind) override;
  void SelectNodesInRect(int layerId, int shapeId, double x1, double y1, double x2, double y2, int mode,
                         int kind) override;
  void SelectInRegion(int mode, SelectorFilter filter, void* filterData, int kind, int searchType,
                      const SelectorRegion& region) override;
  void SelectInRegion(int mode, int kind, int searchType, const SelectorRegion& region) override;
  // Adds a member once; the composite owns its members.
  void AddSelector(SelectorAbstract* selector) override;
  // Takes a member out; the caller owns it again.
  void RemoveSelector(SelectorAbstract* selector) override;

  int GetSelectorCount() const { return static_cast<int>(members.size()); }
  SelectorAbstract* GetSelector(int index) const;
  int GetWatchedCount() const { return static_cast<int>(watched.size()); }

 private:
  // Watches the data layers of every map layer but the one leaving.
  void WatchDataLayers(const TYRNMapLayer* leaving);
  void UnwatchAll();
  static void MapLayersCB(XOMEvent* event);
  static void LayerDestroyedCB(XOMEvent* event);
  static void DataDestroyedCB(XOMEvent* event);
  static void DataSelectionCB(XOMEvent* event);

  TYRNMap* map;
  SelectionContext context;
  std::vector<SelectorAbstract*> members;
  std::vector<XOMEvObject*> watched;
  std::vector<TYRNMapLayer*> watchedLayers;
};

// The map's selector as the map model makes it: a composite at the
// "SearchTolerance" preference with a shape, a raster and a node selector.
ZYQ_API CompositeSelector* TYRNCreateMapSelector(TYRNMap* map);
// Every new map gets its selector from now on.
ZYQ_API void TYRNInstallMapSelectors();
// The map's selector, or null.
ZYQ_API SelectorAbstract* TYRNGetMapSelector(const TYRNMap* map);
