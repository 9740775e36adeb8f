// Walks the layers of a project: project -> maps -> areas -> layers, asking
// a callback object about each map layer. The walk stops as soon as a
// callback's Visit answers 0.
#pragma once

#include "platform/export/zyqapi.h"

class TYRNObject;

class TYRNLayerCallback {
 public:
  virtual ~TYRNLayerCallback() = default;
  // Whether the layer is to be visited at all.
  virtual int Test(TYRNObject* layer);
  // 0 stops the walk.
  virtual int Visit(TYRNObject* layer) = 0;
};

class ZYQ_API TYRNLayerVisitor {
 public:
  // Non-null when a callback stopped the walk; null when there is no root
  // or every layer was seen.
  TYRNObject* VisitMaps(TYRNLayerCallback* callback, TYRNObject* root);
  void VisitAreas(TYRNLayerCallback* callback, TYRNObject* map);
  void VisitLayers(TYRNLayerCallback* callback, TYRNObject* area);
  // The walker's last step once its user is done with it.
  void ResetStopping() { stop = 1; }
  int Stopped() const { return stop; }

 private:
  int stop = 0;
};
