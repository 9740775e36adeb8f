// Label layers found again: when a vector layer is added whose segment
// names a label file, the label layers of that file that were made for it
// join the map beside it, tied to it by the label observers.
#pragma once

#include <cstdio>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNMapLayer;
class TYRNMapVectorLayer;

class ZYQ_API TYRNMapLabels : public TYRNObject {
 public:
  const char* GetClassName() const override { return "TYRNMapLabels"; }
  // The one instance, under the application object when there is one.
  static TYRNMapLabels* Instance();

  // Adds the label layers of the layer's label file that label it.
  void LoadLabelLayers(TYRNMapLayer* layer);
  // One label layer of the file for the source: added beside it, linked
  // to it and hidden from the layer lists. The new layer, or null.
  TYRNMapLayer* AddLabelLayer(FILE* file, int kind, int number, TYRNMapVectorLayer* source);

 private:
  TYRNMapLabels();
};
