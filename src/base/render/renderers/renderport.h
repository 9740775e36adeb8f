// Render ports: the named, typed slot lists through which a renderer takes
// its inputs (tile layers, lookup tables, colour objects, pixel operators
// or a drawing context). A port checks the class of every object put into
// it and tells its renderer before each change, so that the renderer can
// rewire the callbacks it keeps on its inputs.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/objects/tyrnobject.h"
#include "base/xom/containers.h"

struct VDS_t;

class ZYQ_API TYRNRenderPort : public TYRNObject {
 public:
  // minLayers: leading slots that must be filled for the port to be
  // ready, -1 for every slot up to the count; maxLayers: exclusive bound
  // of a slot index, -1 for none. The parent is the owning renderer.
  TYRNRenderPort(TYRNObject* parent, const char* name, int minLayers, int maxLayers, const char* layerClass);
  ~TYRNRenderPort() override;
  const char* GetClassName() const override { return "TYRNRenderPort"; }
  void DestroyRespond() override;
  // A slot whose link breaks otherwise than by SetLayer (its object is
  // being destroyed) is emptied, so that the port never hands out or
  // replaces a freed object: the renderer that made an object may go
  // before the renderers that read it.
  void BreakLink(TYRNObject* target, const char* name) override;

  // An object of another class, or an index out of range, is an error
  // that unwinds; the slot is then unchanged.
  void SetLayer(TYRNObject* layer, int index);
  // The object in the slot, or null; an index out of range is an error.
  TYRNObject* GetLayerRef(int index) const;
  // 1 when every slot the port needs is filled.
  int TestPort() const;

  const char* GetLayerClass() const { return layerClass; }
  // One past the highest filled slot.
  int GetNumLayers() const { return layers.GetMaxIndex(); }
  int GetMinLayers() const { return minLayers; }
  int GetMaxLayers() const { return maxLayers; }
  void SetVDS(VDS_t* context) { vds = context; }
  VDS_t* GetVDSRef() const { return vds; }

 private:
  int IsInRange(int index) const;

  char* portName = nullptr;
  char* layerClass = nullptr;
  int minLayers;
  int maxLayers;
  VDS_t* vds = nullptr;
  int replacing = 0;
  // Not owned. Mutable for the array's counting, which packs nothing.
  mutable XOMArray layers;
};
