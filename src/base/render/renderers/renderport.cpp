// The render port's members: its bounds and class, slot access through links, setting a slot with the renderer told
// first, and the check that every required slot is filled.

#include "base/render/renderers/renderport.h"

#include <cstdlib>
#include <cstring>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/renderer.h"

namespace {

const char* kLinkName = "PortLayer";

char* CopyText(const char* text) { return strdup(text ? text : ""); }

}  // namespace

TYRNRenderPort::TYRNRenderPort(TYRNObject* parent, const char* name, int minimum, int maximum, const char* className)
    : TYRNObject(parent, name),
      portName(CopyText(name)),
      layerClass(CopyText(className)),
      minLayers(minimum),
      maxLayers(maximum) {
  mcRegisterTYRNClass("TYRNRenderPort", "TYRNObject", nullptr);
}

TYRNRenderPort::~TYRNRenderPort() {
  std::free(portName);
  std::free(layerClass);
  vds = nullptr;
  layers.Empty();
}

void TYRNRenderPort::DestroyRespond() { TYRNObject::DestroyRespond(); }

void TYRNRenderPort::BreakLink(TYRNObject* target, const char* name) {
  TYRNObject::BreakLink(target, name);
  // A replacement puts its own slot right.
  if (replacing || !target) return;
  for (int i = 0; i < layers.GetMaxIndex(); ++i)
    if (layers[i] == target) layers.SetAt(i, nullptr);
}

// A slot index is never negative, whatever the bounds admit: a minimum of
// 0 would otherwise let -1 through to the array.
int TYRNRenderPort::IsInRange(int index) const {
  if (index < 0) return 0;
  return (minLayers == -1 || index >= minLayers - 1) && (maxLayers == -1 || index < maxLayers);
}

TYRNObject* TYRNRenderPort::GetLayerRef(int index) const {
  if (!IsInRange(index)) {
    IMPError(-1, IMP_FATAL, "%s",
             NLSLookup("@RequestedLayerOutOfRange:The requested layer is out of range for this rendering port."));
    return nullptr;
  }
  return static_cast<TYRNObject*>(layers[index]);
}

void TYRNRenderPort::SetLayer(TYRNObject* layer, int index) {
  if ((layer && !layer->Verify(layerClass)) || !IsInRange(index)) {
    IMPError(
        -1, IMP_FATAL, "%s",
        MkName(NLSLookup("@Layer_SEG_CouldNotBeSetInRendPort:Layer %d could not be set in rendering port."), index));
    return;
  }
  TYRNObject* old = static_cast<TYRNObject*>(layers[index]);
  if (old == layer) return;
  auto* renderer = dynamic_cast<TYRNRenderer*>(GetParent());
  if (renderer) renderer->PortUpdated(this, index, old, layer);
  if (old) {
    replacing = 1;
    BreakLink(old, kLinkName);
    replacing = 0;
  }
  if (layer) MakeLink(layer, kLinkName, 0);
  layers.SetAt(index, layer);
  // Optimizing before the slot holds the new object would never see the
  // last input of a renderer set up port by port.
  if (renderer) renderer->OptimizeInputs();
}

int TYRNRenderPort::TestPort() const {
  const int n = minLayers == -1 ? layers.GetMaxIndex() : minLayers;
  for (int i = 0; i < n; ++i)
    if (!layers[i]) return 0;
  return 1;
}
