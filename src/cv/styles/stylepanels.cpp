// Opening each style panel once per object through the hooks, raising it on a second request, and closing it.
#include "cv/styles/stylepanels.h"

#include "base/low/nls.h"
#include "base/omxrst/rsttable.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/uniquepanel.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewwindow.h"
#include "wux/events.h"
#include "wux/window.h"

namespace {

// With all entries null this stands for no hooks, so that gHooks is never null and the code below
// tests only the entries.
const TYRNStylePanelHooks kNoHooks{};
const TYRNStylePanelHooks* gHooks = &kNoHooks;

// The user data is the panel itself, as OpenOnce registers it. Destroy is used here, not
// DestroyNow, because the call comes from one of the panel's own events.
void DestroyPanelCB(XOMEvent* event) {
  if (auto* panel = static_cast<TYRNObject*>(event->GetUserData())) panel->Destroy();
}

WUXParent* ToolkitWindow(const TYRNViewWindow* window) { return window ? window->GetToolkitWindow() : nullptr; }

// Null without an application. OpenOnce then still makes panels but cannot find them again, so
// each request gives a new one.
UniquePanel* Registry() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetUniquePanel() : nullptr;
}

// The open panel of the class for the object (and qualifier) comes to the
// front; otherwise a new one is made, kept in the registry under the
// object, shown, and destroyed once it is closed or ended.
TYRNObject* OpenOnce(const char* panelClass, TYRNObject* key, const char* qualifier, WUXParent* parent,
                     TYRNObject* object, const char* title, int index, const char* tab) {
  UniquePanel* registry = Registry();
  // The lookup uses class, key and qualifier together, so two symbol files of one table can each
  // have a properties panel. An open panel is raised and returned as it is; title, index and tab
  // play no part then.
  if (auto* open = registry ? dynamic_cast<TYRNObject*>(registry->Find(panelClass, key, qualifier)) : nullptr) {
    if (gHooks->raise) gHooks->raise(open);
    return open;
  }
  if (!gHooks->createPanel) return nullptr;
  // The title is translated here, so the makers receive finished text; a null title is passed on
  // as null.
  TYRNObject* panel = gHooks->createPanel(panelClass, parent, object, title ? NLSLookup(title) : nullptr, index, tab);
  if (!panel) return nullptr;
  // The registry lets go of a panel as it is destroyed.
  if (registry) registry->Add(panel, key, qualifier);
  // Closing and ending arrive as two different events, and either one has to destroy the panel.
  // They are registered before the show hook, so a panel that closes while being shown is caught
  // too.
  panel->AddCallback(WUXPopdownEvent::Code, DestroyPanelCB, EvLow, nullptr, panel);
  panel->AddCallback(PANTerminateEvent::Code, DestroyPanelCB, EvNormal, nullptr, panel);
  if (gHooks->show) gHooks->show(panel);
  return panel;
}

}  // namespace

const TYRNStylePanelHooks* TYRNSetStylePanelHooks(const TYRNStylePanelHooks* hooks) {
  // The empty table is reported as null, so a caller can tell whether real hooks were there and
  // can pass the answer back in unchanged.
  const TYRNStylePanelHooks* former = gHooks == &kNoHooks ? nullptr : gHooks;
  gHooks = hooks ? hooks : &kNoHooks;
  return former;
}

int StylePanelsAvailable() { return gHooks->createPanel != nullptr; }

int StylePanelAvailable(const char* panelClass) {
  // Without an offers entry any class counts as available, even a null name. With one, a null name
  // is refused before the hook is asked.
  return gHooks->createPanel && (!gHooks->offers || (panelClass && gHooks->offers(panelClass)));
}

TYRNObject* OpenRepCodeSelection(TYRNMap* map, WUXParent* parent) {
  // A map without areas has no layer to style, so the request ends before the layer is looked up.
  if (!map || map->GetAreaCount() < 1) return nullptr;
  // The active layer when it is one of the map's, else the current area's
  // first vector layer; an active layer of another kind gives none.
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(map->GetCurrentLayer("TYRNMapVectorLayer"));
  if (!layer || !layer->GetRST(0)) return nullptr;
  // The panel is kept under the map, not the layer: while it is open, a request made with another
  // current layer raises the same panel.
  return OpenOnce("RepCodeSelection", map, nullptr, parent, map, "@SetStyleAttribute:Set Style Attribute", -1, nullptr);
}

// The key is the table, whereas the layer variant below uses the layer. The same table can
// therefore be open in one editor of its own and in another for a layer.
TYRNObject* OpenRepresentationEditor(TYRNViewWindow* window, RSTAbstract* rst) {
  if (!rst) return nullptr;
  return OpenOnce("CRERepEditorPanel", rst, nullptr, ToolkitWindow(window), rst, nullptr, -1, nullptr);
}

TYRNObject* OpenLayerRepresentationEditor(TYRNViewWindow* window, TYRNMapLayer* layer) {
  RSTAbstract* rst = layer ? layer->GetRST(0) : nullptr;
  if (!rst) return nullptr;
  return OpenOnce("CRERepEditorPanel", layer, nullptr, ToolkitWindow(window), layer, nullptr, -1, nullptr);
}

TYRNObject* OpenSymbolEditor(WUXParent* parent, RSTAbstract* rst, int index) {
  const char* file = rst && index != -1 ? rst->GetSymbolFileName(index) : nullptr;
  if (!file || !*file || !GetTKVApp()) return nullptr;
  // The key is the application and the qualifier the file name, so two style tables that use the
  // same symbol file share one editor. To close it, CloseStylePanel needs that same key and name.
  return OpenOnce("SYMEdit", GetTKVApp(), file, parent, rst, nullptr, index, nullptr);
}

TYRNObject* OpenMapProperties(TYRNMap* map, WUXParent* parent) {
  if (!map) return nullptr;
  return OpenOnce("MapPropertiesPanel", map, nullptr, parent, map, "@MapProperties:Map Properties", -1, nullptr);
}

TYRNObject* OpenRSTPropertiesPanel(RSTAbstract* rst, WUXParent* parent) {
  if (!rst) return nullptr;
  return OpenOnce("RSTPropertiesPanel", rst, nullptr, parent, rst, "@RSTProp:RST Properties", -1, nullptr);
}

TYRNObject* OpenSymbolProperties(RSTAbstract* rst, WUXParent* parent, int index) {
  const char* file = rst && index != -1 ? rst->GetSymbolFileName(index) : nullptr;
  if (!file) return nullptr;
  return OpenOnce("SymbolPropertiesPanel", rst, file, parent, rst, "@SymbProp:Symbol Properties", index, nullptr);
}

TYRNObject* OpenAreaProperties(WUXParent* parent, TYRNMapArea* area) {
  if (!area) return nullptr;
  return OpenOnce("AreaPropertiesPanel", area, nullptr, parent, area, "@AreaProperties:Area Properties", -1, nullptr);
}

TYRNObject* OpenVectorLayerProperties(WUXParent* parent, TYRNMapLayer* layer, const char* tab) {
  // The cast also refuses a null layer, so no separate test is needed.
  if (!dynamic_cast<TYRNMapVectorLayer*>(layer)) return nullptr;
  return OpenOnce("VectorLayerPropertiesPanel", layer, nullptr, parent, layer, "@VectorProp:Vector Layer Properties",
                  -1, tab);
}

// The object and qualifier must be those OpenOnce registered, or nothing is found and nothing
// happens. The panel is gone when this returns, unlike the Destroy that follows a popdown.
void CloseStylePanel(const char* panelClass, TYRNObject* object, const char* qualifier) {
  UniquePanel* registry = Registry();
  if (!registry || !object) return;
  if (auto* open = dynamic_cast<TYRNObject*>(registry->Find(panelClass, object, qualifier))) open->DestroyNow();
}
