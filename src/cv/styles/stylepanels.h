// The panels the style-table commands open: the representation-code
// chooser of a map, the representation and symbol editors, and the
// property panels of maps, areas, style tables, symbol files and vector
// layers. Each exists once per object: a second request raises the first.
#pragma once

#include "platform/export/zyqapi.h"

class RSTAbstract;
class TYRNMap;
class TYRNMapArea;
class TYRNMapLayer;
class TYRNObject;
class TYRNViewWindow;
class WUXParent;

// What opening a panel asks of the pieces that make the panels. A null
// entry leaves the panel out.
struct TYRNStylePanelHooks {
  // The panel of that class for the object, not yet shown: "RepCodeSelection"
  // (a map), "CRERepEditorPanel" (a style table, or a
  // layer with its current table), "SYMEdit" (a style table
  // and its symbol file index), "MapPropertiesPanel" (a map),
  // "AreaPropertiesPanel" (an area), "RSTPropertiesPanel" (a style table),
  // "SymbolPropertiesPanel" (a style table and index) and
  // "VectorLayerPropertiesPanel" (a layer, with the tab to select or null).
  TYRNObject* (*createPanel)(const char* panelClass, WUXParent* parent, TYRNObject* object, const char* title,
                             int index, const char* tab);
  void (*show)(TYRNObject* panel);
  void (*raise)(TYRNObject* panel);
  // Whether the panel of that class can be made; null: every class.
  int (*offers)(const char* panelClass);
};
// Answers the table installed before; null installs none.
ZYQ_API const TYRNStylePanelHooks* TYRNSetStylePanelHooks(const TYRNStylePanelHooks* hooks);

// Whether the panels can be made at all: the program that has them
// installs their hooks.
ZYQ_API int StylePanelsAvailable();
// Whether the panel of that class can be made.
ZYQ_API int StylePanelAvailable(const char* panelClass);
// Installs the program's own panels, unless a table was installed before.
ZYQ_API void TYRNInstallStylePanels();

// Each answers the panel shown or raised, or null.
// The style-attribute chooser of the map's current vector layer, when that
// layer has a style table.
ZYQ_API TYRNObject* OpenRepCodeSelection(TYRNMap* map, WUXParent* parent);
ZYQ_API TYRNObject* OpenRepresentationEditor(TYRNViewWindow* window, RSTAbstract* rst);
// The editor of the layer's style table, kept under the layer.
ZYQ_API TYRNObject* OpenLayerRepresentationEditor(TYRNViewWindow* window, TYRNMapLayer* layer);
// The symbol editor of one symbol file, kept under the file's name.
ZYQ_API TYRNObject* OpenSymbolEditor(WUXParent* parent, RSTAbstract* rst, int index);
ZYQ_API TYRNObject* OpenMapProperties(TYRNMap* map, WUXParent* parent);
ZYQ_API TYRNObject* OpenRSTPropertiesPanel(RSTAbstract* rst, WUXParent* parent);
ZYQ_API TYRNObject* OpenSymbolProperties(RSTAbstract* rst, WUXParent* parent, int index);
ZYQ_API TYRNObject* OpenAreaProperties(WUXParent* parent, TYRNMapArea* area);
ZYQ_API TYRNObject* OpenVectorLayerProperties(WUXParent* parent, TYRNMapLayer* layer, const char* tab);
// Destroys the open panel of the class for the object and qualifier (the
// symbol file's name for a symbol file's panels), if any.
ZYQ_API void CloseStylePanel(const char* panelClass, TYRNObject* object, const char* qualifier);
