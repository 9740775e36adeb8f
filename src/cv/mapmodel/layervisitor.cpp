// The walk over maps, areas and layers, and the callback that tells whether any other layer uses a given source.
#include "cv/mapmodel/layervisitor.h"

#include "base/render/objects/tyrnobject.h"
#include "cv/mapmodel/layerport.h"

int TYRNLayerCallback::Test(TYRNObject*) { return 1; }

int SourceUseCallback::Test(TYRNObject* layer) { return layer != ignored; }

int SourceUseCallback::Visit(TYRNObject* layer) {
  for (int i = 0; i < layer->GetChildCount(); ++i) {
    auto* port = dynamic_cast<TYRNMapLayerPort*>(layer->GetChild(i));
    TYRNObject* bound = port ? port->GetObject() : nullptr;
    if (bound && bound == sought && bound->IsA("TYRNLayer")) {
      result = 0;
      return 0;
    }
  }
  return 1;
}

TYRNObject* TYRNLayerVisitor::VisitMaps(TYRNLayerCallback* callback, TYRNObject* root) {
  if (!root || !callback) return nullptr;
  for (int i = 0; i < root->GetChildCount() && !stop; ++i) {
    TYRNObject* map = root->GetChild(i);
    if (!map || !map->IsA("TYRNMap")) continue;
    VisitAreas(callback, map);
    // The map on which the walk was stopped is the non-null answer.
    if (stop) return map;
  }
  return nullptr;
}

void TYRNLayerVisitor::VisitAreas(TYRNLayerCallback* callback, TYRNObject* map) {
  if (!map || !callback) return;
  for (int i = 0; i < map->GetChildCount() && !stop; ++i) {
    TYRNObject* area = map->GetChild(i);
    if (area && area->IsA("TYRNMapArea")) VisitLayers(callback, area);
  }
}

void TYRNLayerVisitor::VisitLayers(TYRNLayerCallback* callback, TYRNObject* area) {
  if (!area || !callback) return;
  for (int i = 0; i < area->GetChildCount() && !stop; ++i) {
    TYRNObject* layer = area->GetChild(i);
    if (layer && layer->IsA("TYRNMapLayer") && callback->Test(layer) && !callback->Visit(layer)) stop = 1;
  }
}
