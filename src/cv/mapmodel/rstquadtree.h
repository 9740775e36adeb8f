// The spatial index of one vector map layer for drawing and hit tests.
// Every shape is filed once per part of the style that draws it, with the
// shape's extent widened by what that part draws, in the deepest square of
// a fixed five-level grid that holds it. Beside the grid a key index keeps
// the filings of each (table type, key) so that a change to one style
// re-files only the shapes drawn with it. The index follows the layer, its
// area and the layer's style tables through their events.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class LayerPVREntry;
class LayerPVRTable;
class RSTAbstract;
class StyleKeyIndex;
class TYRNMapVectorLayer;
struct ARTPart_t;
struct ARTStyle_t;
struct GDBVertex;

class ZYQ_API RSTQuadtree : public XOMEvObject {
 public:
  // A packed tree of a node's item boxes, made by the first search that
  // meets a crowded node after its list changed.
  struct ItemIndex;
  struct Node {
    int smallestId = -1;
    int largestId = -1;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // 0 upper left, 1 upper right, 2 lower left, 3 lower right; none in a
    // leaf.
    Node* children[4] = {};
    LayerPVRTable* items = nullptr;
    int level = 1;
    ItemIndex* index = nullptr;
  };

  explicit RSTQuadtree(TYRNMapVectorLayer* owner);
  ~RSTQuadtree() override;
  RSTQuadtree(const RSTQuadtree&) = delete;
  RSTQuadtree& operator=(const RSTQuadtree&) = delete;
  const char* GetClassName() const override { return "RSTQuadtree"; }

  void Build();
  void Rebuild();
  // Part -1 files every part of the shape's style; 1 when anything was
  // filed.
  int InsertShape(int shapeId, int partIndex, int quick);
  void RemoveShape(int shapeId);
  void UpdateShape(int shapeId);

  // Arrays the caller frees with free(). Node tables of the nodes whose box
  // meets (touching counts) the rectangle, children before their parent.
  LayerPVRTable** QueryBox(int* count, const GDBVertex* min, const GDBVertex* max);
  // Filings of part 0 whose box meets the rectangle strictly: of selected
  // shapes, or their shape ids.
  LayerPVREntry** QuerySelected(int* count, const GDBVertex* min, const GDBVertex* max);
  int* QueryShapeIds(int* count, const GDBVertex* min, const GDBVertex* max);

  // 1 point, 2 line, 3 polygon, 0 none, from the layer type read at fill.
  int GetShapeKind(int shapeId);
  // The key the table files the shape under; a new text the caller frees,
  // or null.
  char* GetKeyForShape(RSTAbstract* table, int shapeId);

  // Style changes re-file the shapes they touch.
  void ModifiedStyle(int listType, const char* key, int part, int defer);
  void NewPartAdded(int listType, const char* key, int part);
  void TableDestroyed(RSTAbstract* table);

  Node* GetRoot() const { return root; }
  StyleKeyIndex* GetRenderMap() const { return renderMap; }
  TYRNMapVectorLayer* GetOwner() const { return owner; }
  int GetCount(int kind) const;
  int GetLayerType() const { return layerType; }
  // How many filings the root's own list holds.
  int GetRootItemCount() const;

 private:
  void Fill();
  void DeleteTree();
  // The tree and the layer's default style references go; the next use
  // builds them again.
  void Drop();
  void Subscribe();
  void Unsubscribe();
  void SubscribeTables();
  int InsertPart(RSTAbstract* table, int listType, const char* key, ARTStyle_t* style, int partIndex, GDBVertex* low,
                 GDBVertex* high, int shapeId);
  void WidenForPart(RSTAbstract* table, ARTPart_t* part, int shapeId, GDBVertex* low, GDBVertex* high);
  // A paper length as a length in the layer's units; within one fill each
  // length is converted once, as nothing moves the area meanwhile.
  void PaperToLayer(double* length);
  LayerPVREntry* File(Node* node, const GDBVertex& low, const GDBVertex& high, const char* key, int priority,
                      ARTStyle_t* style, ARTPart_t* part, int shapeId);
  void Redraw();
  // A style replaced through deletion and a new one (a change of group)
  // sent its shapes to the default style in between: the shapes of the
  // key that draw with the default style are filed again.
  void RefileDefaultDrawn(int listType, const char* key);
  // Brings the layer's style references of the table's type up to a change
  // the table sent.
  void RebindReferences(RSTAbstract* table, int code, const char* key, int part);
  static void LayerEventCB(XOMEvent* event);
  static void TableEventCB(XOMEvent* event);
  static void AreaEventCB(XOMEvent* event);

  int32_t pointCount = 0, lineCount = 0, polygonCount = 0;
  // The items filed without a style, which no key set holds, by shape:
  // removing a shape finds them without a walk of the tree.
  std::unordered_multimap<int, LayerPVREntry*> looseItems;
  // The paper lengths converted during the fill under way; null outside
  // one.
  std::unordered_map<double, double>* fillLengths = nullptr;
  Node* root = nullptr;
  StyleKeyIndex* renderMap = nullptr;
  TYRNMapVectorLayer* owner = nullptr;
  XOMEvObject* watchedArea = nullptr;
  XOMEvObject* watchedTables[3] = {};
  int32_t layerType = 0;
};
