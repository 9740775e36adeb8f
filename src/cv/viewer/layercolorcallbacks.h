// The small callbacks that the project tree's, the map layers' and the
// style tables' pop-up entries are bound to. Each is the choice callback
// of one entry (WUXSelectEvent) and reads the two values the entry was
// bound with, its target and its data, then runs the viewer's command on
// them. A value a callback needs that is null makes it do nothing. The
// layer colour ones also run the colour panel that recolours a map layer.
#pragma once

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class ColorPanel;
class TYRNMapLayer;
class WUXElement;
class XOMColor;

class ZYQ_API LayerColorCallbacks {
 public:
  // Binds the callback to the entry's choice with its target and data.
  static void Bind(WUXElement* entry, XOMEventCallback callback, XOMEvObject* target, void* data);

  // ---- maps and areas ----
  // data: the map. A new vector style table in it.
  static void NewVectorRST(XOMEvent* event);
  // target: the parent window; data: the map. A style table file chosen
  // by the user joins the map.
  static void LoadRSTIntoMap(XOMEvent* event);
  // target: the map / the area; its modified layers are offered for saving
  // first.
  static void RemoveMapCommand(XOMEvent* event);
  static void RemoveAreaCommand(XOMEvent* event);
  // data: the map; target: the parent window.
  static void OpenMapPropertiesPanel(XOMEvent* event);
  // target: the area; data: the parent window.
  static void OpenAreaPropertiesPanel(XOMEvent* event);

  // ---- map layer colour ----
  // target: the map layer; data: the colour's name ("Blue"), a text that
  // outlives the entry.
  static void ChangeLayerColorByNameCB(XOMEvent* event);
  // data: the map layer. The "Change Color" panel on the layer's colour;
  // its closing runs ApplyLayerColorPanel.
  static void OpenLayerColorPanel(XOMEvent* event);
  // The same panel with its own title, starting on the colour; null
  // without a layer or an active window.
  static ColorPanel* OpenColorPanelFor(TYRNMapLayer* layer, const char* title, const XOMColor& colour);
  // source: the colour panel; data: the map layer. The chosen colour goes
  // to the layer; a cancelled panel changes nothing. The panel goes in
  // every case.
  static void ApplyLayerColorPanel(XOMEvent* event);

  // ---- representation editors ----
  // data: the map layer; target: the viewer window. A raster layer is
  // linked to a new classification table first (shown as a thematic layer
  // in its place); the editor opens only on a classification table.
  static void LinkNewClassificationRST(XOMEvent* event);
  // target: the viewer window; data: the map layer.
  static void OpenRepEditorForLayer(XOMEvent* event);
  // data: the style table; target: the viewer window. Only a table with
  // style data is opened.
  static void OpenRepEditorForRST(XOMEvent* event);

  // ---- saving style tables and symbol sets ----
  // data: the style table.
  static void SaveRSTWithSymbols(XOMEvent* event);
  static void SaveRSTWithSymbolsAs(XOMEvent* event);
  // target: the style table; data: the symbol set's index.
  static void SaveSymbolDataSet(XOMEvent* event);
  static void SaveSymbolDataSetAs(XOMEvent* event);
  // target: the style table; data: the symbol set's index; the panel goes
  // on the window of the entry's menu.
  static void OpenSymbolPropertiesPanel(XOMEvent* event);
};
