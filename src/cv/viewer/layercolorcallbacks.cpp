// The pop-up entries' callbacks: each reads its entry's target and data and hands them to a viewer command, an
// action or the layer colour panel.
#include "cv/viewer/layercolorcallbacks.h"

#include <cstdint>
#include <set>

#include "base/omxrst/rsttable.h"
#include "base/render/renderers/tyrncolor.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/colorselect.h"
#include "cv/styles/stylecommands.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/mapcommands.h"
#include "cv/viewer/viewwindow.h"
#include "wux/events.h"
#include "wux/window.h"

namespace {

template <class T>
T* TargetAs(XOMEvent* event) {
  return dynamic_cast<T*>(event->GetTarget());
}
// The data values are bound by the menus as objects of the kinds each
// callback names.
template <class T>
T* DataAs(XOMEvent* event) {
  return dynamic_cast<T*>(static_cast<XOMEvObject*>(event->GetUserData()));
}
int DataIndex(XOMEvent* event) { return static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())); }

// The window of the entry's menu, where the dialogs of the choice belong:
// the menu itself goes at its next opening, and would take them along.
WUXParent* MenuWindowOf(XOMEvent* event) {
  auto* entry = dynamic_cast<WUXElement*>(event->GetSource());
  return entry ? static_cast<WUXParent*>(entry->GetWindow()) : nullptr;
}

// The colour panels whose OK was pressed: only those change the layer.
std::set<const XOMEvObject*>& ChosenPanels() {
  static std::set<const XOMEvObject*> chosen;
  return chosen;
}
void PanelChosenCB(XOMEvent* event) { ChosenPanels().insert(event->GetSource()); }
void PanelGoneCB(XOMEvent* event) { ChosenPanels().erase(event->GetSource()); }

// The panel goes once it popped down, whatever was chosen.
void DropPanel(ColorPanel* panel) {
  panel->RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
  ChosenPanels().erase(panel);
  panel->Destroy();
}

}  // namespace

void LayerColorCallbacks::Bind(WUXElement* entry, XOMEventCallback callback, XOMEvObject* target, void* data) {
  // At once: a queued choice could outlive what its values name.
  if (entry) entry->AddCallback(WUXSelectEvent::Code, callback, EvImmediate, target, data);
}

void LayerColorCallbacks::NewVectorRST(XOMEvent* event) {
  if (auto* map = DataAs<TYRNMap>(event)) ::NewVectorRST(map);
}

void LayerColorCallbacks::LoadRSTIntoMap(XOMEvent* event) {
  if (auto* map = DataAs<TYRNMap>(event)) OpenRSTFile(TargetAs<WUXParent>(event), map);
}

void LayerColorCallbacks::RemoveMapCommand(XOMEvent* event) {
  if (auto* map = TargetAs<TYRNMap>(event)) RemoveMap(map);
}

void LayerColorCallbacks::RemoveAreaCommand(XOMEvent* event) {
  if (auto* area = TargetAs<TYRNMapArea>(event)) RemoveArea(area);
}

void LayerColorCallbacks::OpenMapPropertiesPanel(XOMEvent* event) {
  if (auto* map = DataAs<TYRNMap>(event)) OpenMapProperties(map, TargetAs<WUXParent>(event));
}

void LayerColorCallbacks::OpenAreaPropertiesPanel(XOMEvent* event) {
  if (auto* area = TargetAs<TYRNMapArea>(event)) OpenAreaProperties(DataAs<WUXParent>(event), area);
}

void LayerColorCallbacks::ChangeLayerColorByNameCB(XOMEvent* event) {
  auto* layer = TargetAs<TYRNMapLayer>(event);
  const auto* name = static_cast<const char*>(event->GetUserData());
  TYRNAction* action = FindAction("ChangeLayerColorByName");
  if (!layer || !name || !action) return;
  VORNNode* argument = NewStringValue(name);
  action->Invoke(layer, 1, &argument);
  FreeValueNode(argument);
}

void LayerColorCallbacks::OpenLayerColorPanel(XOMEvent* event) {
  auto* layer = DataAs<TYRNMapLayer>(event);
  const TYRNColor* current = layer ? layer->GetColor() : nullptr;
  OpenColorPanelFor(layer, "@ChangeColour:Change Color", current ? current->GetXOMColor() : XOMColor());
}

ColorPanel* LayerColorCallbacks::OpenColorPanelFor(TYRNMapLayer* layer, const char* title, const XOMColor& colour) {
  WUXWindow* active = WUXWindow::GetActiveWindow();
  if (!layer || !active) return nullptr;
  auto* panel = new ColorPanel(active, nullptr, "LayerColorPanel", title, &colour);
  panel->AddCallback(WUXValueChangedEvent::Code, PanelChosenCB, EvImmediate, nullptr, nullptr);
  panel->AddCallback(WObjectDestroyEvent::Code, PanelGoneCB, EvImmediate, nullptr, nullptr);
  panel->Popup(1);
  panel->AddCallback(WUXPopdownEvent::Code, ApplyLayerColorPanel, EvLow, nullptr, layer);
  return panel;
}

void LayerColorCallbacks::ApplyLayerColorPanel(XOMEvent* event) {
  auto* panel = dynamic_cast<ColorPanel*>(event->GetSource());
  if (!panel) return;
  auto* layer = DataAs<TYRNMapLayer>(event);
  TYRNColor* chosen = layer && ChosenPanels().count(panel) ? panel->CreateColor() : nullptr;
  if (!chosen) {
    DropPanel(panel);
    return;
  }
  if (TYRNAction* action = FindAction("ChangeLayerColorByColor")) {
    unsigned char rgb[3] = {0, 0, 0};
    chosen->GetRGBColor(&rgb[0], &rgb[1], &rgb[2]);
    VORNNode* arguments[3] = {NewNumberValue(rgb[0]), NewNumberValue(rgb[1]), NewNumberValue(rgb[2])};
    action->Invoke(layer, 3, arguments);
    for (VORNNode* argument : arguments) FreeValueNode(argument);
  }
  chosen->DestroyNow();
  DropPanel(panel);
}

void LayerColorCallbacks::LinkNewClassificationRST(XOMEvent* event) {
  auto* layer = DataAs<TYRNMapLayer>(event);
  if (!layer) return;
  auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(LinkNewRST(layer, 0));
  RSTAbstract* rst = thematic ? thematic->GetRST(0) : nullptr;
  if (rst && rst->GetREPStyleList() && rst->IsClassificationRST())
    OpenLayerRepresentationEditor(TargetAs<TYRNViewWindow>(event), thematic);
}

void LayerColorCallbacks::OpenRepEditorForLayer(XOMEvent* event) {
  if (auto* layer = DataAs<TYRNMapLayer>(event)) OpenLayerRepresentationEditor(TargetAs<TYRNViewWindow>(event), layer);
}

void LayerColorCallbacks::OpenRepEditorForRST(XOMEvent* event) {
  auto* rst = DataAs<RSTAbstract>(event);
  if (rst && rst->GetREPStyleList()) OpenRepresentationEditor(TargetAs<TYRNViewWindow>(event), rst);
}

void LayerColorCallbacks::SaveRSTWithSymbols(XOMEvent* event) {
  if (auto* rst = DataAs<RSTAbstract>(event)) SaveRSTItem(rst);
}

void LayerColorCallbacks::SaveRSTWithSymbolsAs(XOMEvent* event) {
  if (auto* rst = DataAs<RSTAbstract>(event)) SaveRSTItemAs(rst);
}

void LayerColorCallbacks::SaveSymbolDataSet(XOMEvent* event) {
  if (auto* rst = TargetAs<RSTAbstract>(event)) SaveSymbolSet(rst, DataIndex(event));
}

void LayerColorCallbacks::SaveSymbolDataSetAs(XOMEvent* event) {
  if (auto* rst = TargetAs<RSTAbstract>(event)) SaveSymbolSetAs(rst, DataIndex(event));
}

void LayerColorCallbacks::OpenSymbolPropertiesPanel(XOMEvent* event) {
  if (auto* rst = TargetAs<RSTAbstract>(event)) OpenSymbolProperties(rst, MenuWindowOf(event), DataIndex(event));
}
