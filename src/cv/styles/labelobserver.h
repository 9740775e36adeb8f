// The label observer: keeps a label layer in step with its source layer
// (visibility, edits of the labelled attribute, removal from the area) and
// the source's pointer to the label file in step with the project's name.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNMapVectorLayer;

class ZYQ_API TYRNLabelObserver : public TYRNObserver {
 public:
  // A child of the label layer watching the object; the watched object
  // attaches it for the event code its name stands for.
  TYRNLabelObserver(TYRNMapVectorLayer* labelLayer, const char* name, TYRNObject* watched);
  const char* GetClassName() const override { return "TYRNLabelObserver"; }
  void Update(TYRNObject* sender, XOMEvent* event) override;

  TYRNMapVectorLayer* GetLabelSourceLayer() const;
  int GetLabelSourceLayerId() const;
  // The label layer's "LABEL_ATTRIBUTE", or null.
  const char* GetLabelAttribute() const;
  // The label shape of the source shape, or -1.
  int FindLabelShape(int sourceId) const;

 private:
  void CopyFieldValue(TYRNMapVectorLayer* source, int shapeId, int field);
  void RewriteLabelFileName();
  void LayerRemoved(TYRNObject* area, XOMEvent* event);
};

// The label manager's observer hook.
ZYQ_API TYRNObserver* TYRNMakeLabelObserver(TYRNMapVectorLayer* labelled, const char* name, TYRNObject* watched);
