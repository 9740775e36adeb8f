// The properties panels of the raster kinds of map layer: thematic,
// bitmap (with its display colour), pseudo-colour and RGB or grey (with
// resampling and the enhancement in force). Each is the image-layer panel
// with the tabs of its kind and a zoom-scale page, kept as a named child of
// its layer so that a second request shows the panel that is open.
#pragma once

#include <string>

#include "cv/panels/imagelayerpanel.h"
#include "platform/export/zyqapi.h"

class TYRNColor;
class TYRNDisinzsTab;
class TYRNMap;
class TYRNMapRGBLayer;
class WUXLabel;
class WUXOptionMenu;

// What the "More..." colour entries ask of the layer-colour panel: a
// panel on the layer's colour whose choice reaches the layer at once.
// Until the panel's maker installs it, "More" opens nothing.
struct TYRNLayerColourPanelHooks {
  void (*openMore)(TYRNMapLayer* layer, WUXParent* parent);
};
// Answers the table installed before; null installs none.
ZYQ_API const TYRNLayerColourPanelHooks* TYRNSetLayerColourPanelHooks(const TYRNLayerColourPanelHooks* hooks);
// 1 when a "More..." panel can be opened.
ZYQ_API int TYRNLayerColourPanelAvailable();
// Runs the installed "More..." opener for the layer; 0 when there is none.
ZYQ_API int TYRNOpenMoreLayerColour(TYRNMapLayer* layer, WUXParent* parent);
// The named colour (a colour-table name, or "RGB:" and three numbers)
// becomes the layer's colour; 0 for a text that names no colour.
ZYQ_API int TYRNSetLayerColourByName(TYRNMapLayer* layer, const char* name);

// What the four raster panels share: the zoom-scale page, whose rejection
// keeps OK open, and help rows kept under the panel's own class name,
// where its Help button looks them up.
class ZYQ_API TYRNZoomedImageLayerPropertiesPanel : public TYRNMapImageLayerPropertiesPanel {
 public:
  TYRNZoomedImageLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent, const char* title, const char* helpTopic);
  const char* GetClassName() const override { return "TYRNZoomedImageLayerPropertiesPanel"; }
  void DestroyRespond() override;
  TYRNDisinzsTab* GetZoomTab() const { return zoomTab; }
  // The pages and the Display page, what the kind applies before the zoom
  // page, the zoom page (whose refusal keeps OK open), then what the kind
  // applies last.
  void Apply() override;

 protected:
  void BuildZoomTab();
  virtual void ApplyBeforeZoom() {}
  virtual void ApplyAfterZoom() {}
  void AddTopic(const char* tabLabel, const char* topic);
  void WatchTabsForHelp();

 private:
  TYRNDisinzsTab* zoomTab = nullptr;
};

class ZYQ_API TYRNMapThematicLayerPropertiesPanel : public TYRNZoomedImageLayerPropertiesPanel {
 public:
  TYRNMapThematicLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent, const char* title, TYRNObject* editor);
  const char* GetClassName() const override { return "TYRNMapThematicLayerPropertiesPanel"; }
  void BuildPages() override;
};

class ZYQ_API TYRNMapPCTLayerPropertiesPanel : public TYRNZoomedImageLayerPropertiesPanel {
 public:
  TYRNMapPCTLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent, const char* title, TYRNObject* editor);
  const char* GetClassName() const override { return "TYRNMapPCTLayerPropertiesPanel"; }
  void BuildPages() override;
};

class ZYQ_API TYRNMapBitmapLayerPropertiesPanel : public TYRNZoomedImageLayerPropertiesPanel {
 public:
  TYRNMapBitmapLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent, const char* title, TYRNObject* editor);
  ~TYRNMapBitmapLayerPropertiesPanel() override;
  const char* GetClassName() const override { return "TYRNMapBitmapLayerPropertiesPanel"; }
  void DestroyRespond() override;
  void BuildPages() override;
  // Last: the colour the menu names, when it names one.
  void ApplyAfterZoom() override;
  // The colour from before "More" comes back, then the panel hides.
  void Cancel() override;
  void OnColourMenuChanged();

  WUXOptionMenu* GetColourMenu() const { return colourMenu; }
  const TYRNColor* GetSavedColour() const { return savedColour; }
  // The layer's colour as the menu names it ("@@None" without one).
  static std::string CurrentColourName(const TYRNMapLayer* layer);

 private:
  void BuildImageryTab();
  static void ColourMenuCB(XOMEvent* event);

  WUXOptionMenu* colourMenu = nullptr;
  TYRNColor* savedColour = nullptr;
};

class ZYQ_API TYRNMapRGBLayerPropertiesPanel : public TYRNZoomedImageLayerPropertiesPanel {
 public:
  TYRNMapRGBLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent, const char* title, TYRNObject* editor,
                                 const char* helpTopic);
  ~TYRNMapRGBLayerPropertiesPanel() override;
  const char* GetClassName() const override { return "TYRNMapRGBLayerPropertiesPanel"; }
  void DestroyRespond() override;
  void BuildPages() override;
  // The resampling method, when another was chosen.
  void ApplyBeforeZoom() override;
  void UpdateEnhancementLabel();

  WUXOptionMenu* GetResampleMenu() const { return resampleMenu; }
  WUXLabel* GetEnhancementLabel() const { return enhancementLabel; }
  // The label's text for an enhancement kind; empty for a kind without one.
  static const char* EnhancementText(int kind);

 private:
  void BuildResampleRows();
  void StopWatchingMap();
  static void EnhancementChangedCB(XOMEvent* event);

  TYRNMapRGBLayer* rgbLayer;
  TYRNMap* watchedMap = nullptr;
  WUXOptionMenu* resampleMenu = nullptr;
  WUXLabel* enhancementLabel = nullptr;
};

// Each shows the layer's panel of that kind: the open one, else a new one
// made a child of the layer, destroyed once it pops down or ends.
ZYQ_API TYRNMapThematicLayerPropertiesPanel* OpenThematicLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent,
                                                                              const char* title, TYRNObject* editor);
ZYQ_API TYRNMapBitmapLayerPropertiesPanel* OpenBitmapLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent,
                                                                          const char* title, TYRNObject* editor);
ZYQ_API TYRNMapPCTLayerPropertiesPanel* OpenPCTLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent,
                                                                    const char* title, TYRNObject* editor);
ZYQ_API TYRNMapRGBLayerPropertiesPanel* OpenRGBLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent,
                                                                    const char* title, TYRNObject* editor,
                                                                    const char* helpTopic);
