// The style panels the program has, by class: what each opening of a style panel makes, shows and raises.
#include <strings.h>

#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/areapanel.h"
#include "cv/panels/mappropertiespanel.h"
#include "cv/panels/rstpropertiespanel.h"
#include "cv/panels/symbolpropertiespanel.h"
#include "cv/panels/vlayerpanel.h"
#include "cv/styles/repcodepanel.h"
#include "cv/styles/repeditorpanel.h"
#include "cv/styles/stylepanels.h"
#include "cv/styles/symedit.h"
#include "wux/window.h"

namespace {

// Each maker casts the object to the type its panel edits. A null object or one of another type
// fails the cast and gives null, which OpenOnce takes as no panel.
TYRNObject* MakeMapProperties(WUXParent* parent, TYRNObject* object, const char* title, int, const char*) {
  auto* map = dynamic_cast<TYRNMap*>(object);
  return map ? new MapPropertiesPanel(map, parent, title) : nullptr;
}

TYRNObject* MakeRSTProperties(WUXParent* parent, TYRNObject* object, const char* title, int, const char*) {
  auto* rst = dynamic_cast<RSTAbstract*>(object);
  return rst ? new RSTPropertiesPanel(rst, parent, title) : nullptr;
}

// The index is the symbol file's place in the table. OpenSymbolProperties has already refused -1
// and files without a name before this runs.
TYRNObject* MakeSymbolProperties(WUXParent* parent, TYRNObject* object, const char* title, int index, const char*) {
  auto* rst = dynamic_cast<RSTAbstract*>(object);
  return rst ? new SymbolPropertiesPanel(rst, index, parent, title) : nullptr;
}

TYRNObject* MakeRepCodeSelection(WUXParent* parent, TYRNObject* object, const char* title, int, const char*) {
  auto* map = dynamic_cast<TYRNMap*>(object);
  return map ? new RepCodeSelection(map, parent, title, nullptr, 0) : nullptr;
}

// One panel per layer: a second opening raises it, on the tab asked for.
TYRNObject* MakeVectorLayerProperties(WUXParent* parent, TYRNObject* object, const char* title, int, const char* tab) {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(object);
  VLayerPropertiesPanel* panel = layer ? FindOrMakeVectorLayerPropertiesPanel(layer, parent, title, nullptr) : nullptr;
  if (panel && tab) {
    // The panel is popped up before the tab is selected, so on this path it is on screen before
    // the show hook runs. Without a tab, showing is left to the hook.
    panel->Popup();
    panel->SelectTab(tab);
  }
  return panel;
}

// One panel per area, kept under the area.
TYRNObject* MakeAreaProperties(WUXParent* parent, TYRNObject* object, const char* title, int, const char*) {
  auto* area = dynamic_cast<TYRNMapArea*>(object);
  return area ? FindOrMakeAreaPropertiesPanel(area, parent, title, nullptr) : nullptr;
}

// On a layer the editor edits the layer's table and its special fields.
TYRNObject* MakeRepEditor(WUXParent* parent, TYRNObject* object, const char*, int, const char*) {
  // The layer is tried first, because it hands the editor both its table and itself. A bare style
  // table goes in with no layer.
  if (auto* layer = dynamic_cast<TYRNMapLayer*>(object))
    return new CRERepEditorPanel(parent, layer->GetRST(0), 0, layer);
  if (auto* table = dynamic_cast<RSTAbstract*>(object)) return new CRERepEditorPanel(parent, table, 0, nullptr);
  return nullptr;
}

// One editor per symbol file: the opening keeps it under the file's name.
TYRNObject* MakeSymbolEditor(WUXParent*, TYRNObject* object, const char*, int index, const char*) {
  auto* rst = dynamic_cast<RSTAbstract*>(object);
  // The index is turned into a file name here, as the editor finds its file by name. A null name
  // gives no editor.
  const char* file = rst ? rst->GetSymbolFileName(index) : nullptr;
  return file ? new SYMEdit(rst, file) : nullptr;
}

struct PanelClass {
  const char* name;
  // Arguments a class has no use for are left unnamed in its maker, so that one signature serves
  // the whole table.
  TYRNObject* (*make)(WUXParent* parent, TYRNObject* object, const char* title, int index, const char* tab);
};
// A class missing here is not offered: its entries stay greyed.
const PanelClass kPanelClasses[] = {
    {"MapPropertiesPanel", MakeMapProperties},
    {"RSTPropertiesPanel", MakeRSTProperties},
    {"SymbolPropertiesPanel", MakeSymbolProperties},
    {"RepCodeSelection", MakeRepCodeSelection},
    {"VectorLayerPropertiesPanel", MakeVectorLayerProperties},
    {"AreaPropertiesPanel", MakeAreaProperties},
    {"CRERepEditorPanel", MakeRepEditor},
    {"SYMEdit", MakeSymbolEditor},
};

// The case of the letters does not matter: "symedit" finds the "SYMEdit" row. A null name matches
// no row.
const PanelClass* Find(const char* name) {
  for (const PanelClass& row : kPanelClasses)
    if (name && strcasecmp(row.name, name) == 0) return &row;
  return nullptr;
}

TYRNObject* CreatePanel(const char* panelClass, WUXParent* parent, TYRNObject* object, const char* title, int index,
                        const char* tab) {
  const PanelClass* row = Find(panelClass);
  return row ? row->make(parent, object, title, index, tab) : nullptr;
}

// The two editors have a Show of their own and are tried before the general Panel. A null panel
// fails all three casts, and nothing happens.
void ShowPanel(TYRNObject* panel) {
  if (auto* editor = dynamic_cast<CRERepEditorPanel*>(panel))
    editor->Show(0);
  else if (auto* symbols = dynamic_cast<SYMEdit*>(panel))
    symbols->Show();
  else if (auto* shown = dynamic_cast<Panel*>(panel))
    shown->Popup();
}

// Only the representation editor is raised differently; for the others a second showing serves as
// the raise.
void RaisePanel(TYRNObject* panel) {
  auto* editor = dynamic_cast<CRERepEditorPanel*>(panel);
  if (!editor) {
    ShowPanel(panel);
    return;
  }
  // The window is moved to the front without calling Show again. An editor that has no window is
  // left as it is.
  if (editor->GetWindow()) editor->GetWindow()->ZOrderPromote(0);
}

int Offers(const char* panelClass) { return Find(panelClass) != nullptr; }

// The order follows the fields of TYRNStylePanelHooks: createPanel, show, raise, offers. The table
// is static because the pointer to it is kept after the call.
const TYRNStylePanelHooks kProgramPanels = {CreatePanel, ShowPanel, RaisePanel, Offers};

}  // namespace

// The symbol editor's own hooks are set whatever happens to the panel table below.
void TYRNInstallStylePanels() {
  SYMInstallEditor();
  // Setting is the only way to learn of an earlier table, so ours goes in first. If a former one
  // comes back it is put in again and wins; a null answer leaves ours in place.
  const TYRNStylePanelHooks* former = TYRNSetStylePanelHooks(&kProgramPanels);
  if (former) TYRNSetStylePanelHooks(former);
}
