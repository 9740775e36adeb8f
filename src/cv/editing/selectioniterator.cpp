// The selection iterator's collection of the map's vector layers and its steps through their selected
// shapes.
#include "cv/editing/selectioniterator.h"

#include <memory>

#include "base/xom/containers.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// A null list, an index out of range and an entry of another class all give null, so callers have
// one result to test.
TYRNMapVectorLayer* VectorAt(const XOMArray* layers, int index) {
  return layers && index >= 0 && index < layers->GetCount() ? dynamic_cast<TYRNMapVectorLayer*>((*layers)[index])
                                                            : nullptr;
}

}  // namespace

SelectionIterator::SelectionIterator(TYRNMap* on) : layers(new XOMArray) { SetMap(on); }

SelectionIterator::~SelectionIterator() {
  SetMap(nullptr);
  delete layers;
}

void SelectionIterator::SetMap(TYRNMap* on) {
  if (on == map) return;
  map = on;
  ResetLayer();
  ResetShape();
}

void SelectionIterator::ResetLayer() {
  currentLayer = nullptr;
  currentLayerId = -1;
  layerIndex = -1;
  layerValid = 0;
  layerSelection = nullptr;
  layerCount = 0;
}

void SelectionIterator::ResetShape() {
  currentShape = -1;
  shapeIndex = -1;
  shapeValid = 0;
}

// Copies the map's list into the iterator's own, so later steps walk the layers as they stood
// here; the list the map handed out is freed on return. When no layer has a selected shape, the
// state stays as ResetLayer left it and First answers -1.
void SelectionIterator::CollectLayers() {
  ResetLayer();
  if (!map) return;
  std::unique_ptr<XOMArray> fresh(map->GetVectorLayers());
  delete layers;
  layers = fresh ? new XOMArray(*fresh) : new XOMArray;
  for (int i = 0; i < layers->GetCount(); ++i)
    if (EnterLayer(i)) return;
}

// The fields are written only once the layer is known to hold a selected shape, so a refused index
// leaves the state as it was. The count is taken here and bounds NextShape until another layer is
// entered.
int SelectionIterator::EnterLayer(int index) {
  TYRNMapVectorLayer* layer = VectorAt(layers, index);
  Selection* selection = layer ? layer->GetSelection() : nullptr;
  if (!selection || selection->GetCount() < 1) return 0;
  currentLayer = layer;
  currentLayerId = layer->GetLayerId();
  layerIndex = index;
  layerValid = 1;
  layerSelection = selection;
  layerCount = selection->GetCount();
  return 1;
}

// Running out of layers falls through to ResetLayer. That clears layerValid, which makes the
// FirstShape that follows in Next reset the shape too, and so the walk ends in -1.
void SelectionIterator::NextLayer() {
  if (map && layers && layerValid) {
    for (int i = layerIndex + 1; i < layers->GetCount(); ++i)
      if (EnterLayer(i)) return;
  }
  ResetLayer();
}

void SelectionIterator::FirstShape() {
  if (!layerValid) {
    ResetShape();
    return;
  }
  currentShape = layerSelection->GetShapeId(0);
  if (currentShape == -1) {
    ResetShape();
    return;
  }
  shapeIndex = 0;
  shapeValid = 1;
}

void SelectionIterator::NextShape() {
  if (!shapeValid || !layerValid) {
    ResetShape();
    return;
  }
  ++shapeIndex;
  if (shapeIndex < layerCount) {
    currentShape = layerSelection->GetShapeId(shapeIndex);
    return;
  }
  ResetShape();
}

int SelectionIterator::First(int* layerId) {
  CollectLayers();
  FirstShape();
  return GetCurrentShape(layerId);
}

// With 2, 0 and 1 shapes selected in three layers, First gives the first shape, Next the second,
// and the following Next runs past layerCount, skips the empty layer and gives the third layer's
// shape. One more gives -1 for shape and layer, and so does each later call until First collects
// again.
int SelectionIterator::Next(int* layerId) {
  NextShape();
  if (!shapeValid) {
    NextLayer();
    FirstShape();
  }
  return GetCurrentShape(layerId);
}

int SelectionIterator::GetCurrentShape(int* layerId) const {
  if (layerId) *layerId = currentLayerId;
  return currentShape;
}

TYRNMapVectorLayer* SelectionIterator::GetCurrent(int* layerId) const {
  if (layerId) *layerId = currentLayerId;
  return currentLayer;
}

// Fetches its own list and leaves the walk's position alone, so it can be called between two
// steps.
int SelectionIterator::Count() const {
  if (!map) return 0;
  std::unique_ptr<XOMArray> all(map->GetVectorLayers());
  int total = 0;
  for (int i = 0; all && i < all->GetCount(); ++i)
    if (TYRNMapVectorLayer* layer = VectorAt(all.get(), i)) total += layer->GetSelection()->GetCount();
  return total;
}
