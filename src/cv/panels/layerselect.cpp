// Finding or making an owner's layer selection panel through the hooks, popping it up and destroying it when it
// pops down.
#include "cv/panels/layerselect.h"

#include "base/render/objects/tyrnobject.h"
#include "cv/app/tkvapp.h"
#include "wux/events.h"

namespace {

TYRNLayerSelectPanelHooks gLayerSelectHooks{};

void DestroyOnPopdownCB(XOMEvent* event) {
  if (auto* panel = static_cast<TYRNObject*>(event->GetUserData())) panel->DestroyNow();
}

}  // namespace

void TYRNSetLayerSelectPanelHooks(const TYRNLayerSelectPanelHooks* hooks) {
  gLayerSelectHooks = hooks ? *hooks : TYRNLayerSelectPanelHooks{};
}

TYRNObject* FindOrCreateLayerSelectPanel(WUXParent* parent, TYRNObject* owner, const char* name, const char* title,
                                         const char* const* texts, int flags, int popupMode) {
  TKVBusyCursor busy;
  TYRNObject* panel = owner && name ? owner->GetNamedChild(name) : nullptr;
  if (panel) {
    if (gLayerSelectHooks.popup) gLayerSelectHooks.popup(panel, popupMode);
    return panel;
  }
  if (!gLayerSelectHooks.create) return nullptr;
  panel = gLayerSelectHooks.create(parent, owner, name, title, texts, flags, popupMode);
  if (!panel) return nullptr;
  panel->AddCallback(WUXPopdownEvent::Code, DestroyOnPopdownCB, EvLow, nullptr, panel);
  if (gLayerSelectHooks.popup) gLayerSelectHooks.popup(panel, popupMode);
  return panel;
}
