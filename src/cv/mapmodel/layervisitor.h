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

// Finds whether a map layer other than the one ignored still draws from
// the sought file layer; Found() once one has.
class ZYQ_API SourceUseCallback : public TYRNLayerCallback {
 public:
  SourceUseCallback(TYRNObject* sought, TYRNObject* ignored) : sought(sought), ignored(ignored) {}
  int Test(TYRNObject* layer) override;
  int Visit(TYRNObject* layer) override;
  int Found() const { return result == 0; }

 private:
  TYRNObject* sought;
  TYRNObject* ignored;
  int result = 1;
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
