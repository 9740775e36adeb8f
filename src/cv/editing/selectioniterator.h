// Walks the selected shapes of every vector layer of one map, layer by
// layer and in each layer in ascending id order, giving each shape id with
// the id of the layer that holds it.
#pragma once

#include <cstdint>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class Selection;
class TYRNMap;
class TYRNMapVectorLayer;
class XOMArray;

class ZYQ_API SelectionIterator : public XOMEvObject {
 public:
  explicit SelectionIterator(TYRNMap* map);
  ~SelectionIterator() override;
  SelectionIterator(const SelectionIterator&) = delete;
  SelectionIterator& operator=(const SelectionIterator&) = delete;
  const char* GetClassName() const override { return "SelectionIterator"; }

  // The same map keeps the position; another starts afresh.
  void SetMap(TYRNMap* map);
  // Each answers a shape id, or -1 past the end; the optional out argument
  // gets the id of the shape's layer.
  int First(int* layerId);
  int Next(int* layerId);
  int GetCurrentShape(int* layerId) const;
  TYRNMapVectorLayer* GetCurrent(int* layerId) const;
  // The selected shapes of all vector layers of the map.
  int Count() const;

 private:
  void ResetLayer();
  void ResetShape();
  void CollectLayers();
  int EnterLayer(int index);
  void NextLayer();
  void FirstShape();
  void NextShape();

  TYRNMap* map = nullptr;
  XOMArray* layers = nullptr;
  TYRNMapVectorLayer* currentLayer = nullptr;
  int32_t currentLayerId = -1;
  int32_t layerIndex = -1;
  int32_t layerValid = 0;
  Selection* layerSelection = nullptr;
  int32_t layerCount = 0;
  int32_t currentShape = -1;
  int32_t shapeIndex = -1;
  int32_t shapeValid = 0;
};
