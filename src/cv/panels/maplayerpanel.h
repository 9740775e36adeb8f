// The properties dialog of one map layer: its General page (description,
// read-only, visible, selectable, priority), the source pages that rebind
// the layer's ports to layers of the project's open files, and the holder
// of the Display page that the image-layer panel fills. Nothing reaches
// the layer before Apply; each Apply is one undo step.
#pragma once

#include <string>
#include <vector>

#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class FMLayerInfo;
class TYRNMapLayer;
class TYRNMapLayerPort;
class WUXCheckBox;
class WUXOptionMenu;
class WUXTextField;
class XOMEvent;

// The text without its leading white space; when what remains is a plain
// decimal number with a point ("12.7", also across line ends), its
// integer part written "%d" ("12"). Any other text comes back as it is.
ZYQ_API std::string NormaliseNumberText(const char* text);

class ZYQ_API TYRNMapLayerPropertiesPanel : public PropertiesPanel {
 public:
  TYRNMapLayerPropertiesPanel(TYRNMapLayer* layer, WUXParent* parent, const char* title, int modal,
                              const char* helpTopic);
  ~TYRNMapLayerPropertiesPanel() override;
  const char* GetClassName() const override { return "TYRNMapLayerPropertiesPanel"; }
  void DestroyRespond() override;

  // The pages of a plain map-layer panel: General and the source pages of
  // the layer's ports. The viewer's panels choose their own.
  void BuildPages() override;
  // What the pages show is loaded when they are built and after Apply,
  // never behind the user's back while they edit.
  void Update(XOMEvent*) override {}

  void BuildGeneralTab();
  void LoadGeneralTab();
  // The Display page's content; the image-layer panel has one.
  virtual void BuildDisplayTab() {}

  // Null once the layer is gone (the panel goes with it at once).
  TYRNMapLayer* GetLayer() const { return layer; }
  // The tab control's page named "…A" for the page's name, or null.
  WUXElement* FindPage(const char* name) const;
  WUXCheckBox* GetSelectableBox() const { return selectableBox; }

  // Shared by the properties panels on their tab control's TabSelect: the
  // help topic becomes the panel's entry for (the help key given as user
  // data, the selected tab's text). The event's target is the panel.
  static void TabHelpCB(XOMEvent* event);

 protected:
  // "Imagery" (and "LUTs" for an RGB layer) over the layer's source ports.
  void BuildSourceTabs();

 private:
  void StopWatchingLayer();
  void ApplyGeneralTab();
  void PriorityEntered();
  static void LayerGoneCB(XOMEvent* event);
  static void ApplyGeneralTabCB(XOMEvent* event);
  static void PriorityValidateCB(XOMEvent* event);

  WUXTextField* descriptionField = nullptr;
  WUXCheckBox* readOnlyBox = nullptr;
  WUXCheckBox* visibleBox = nullptr;
  // Null when the layer has no GDB layer.
  WUXCheckBox* selectableBox = nullptr;
  WUXTextField* priorityField = nullptr;
  TYRNMapLayer* layer;
};

// The Display page of a panel: an area of that name and title in the
// panel's tab control, filled by the panel's BuildDisplayTab.
class ZYQ_API TYRNDisplayOptionTab : public TYRNObject {
 public:
  TYRNDisplayOptionTab(TYRNMapLayerPropertiesPanel* panel, const char* name, const char* title);
  const char* GetClassName() const override { return "TYRNDisplayOptionTab"; }
  TYRNMapLayerPropertiesPanel* GetPanel() const { return panel; }

 private:
  TYRNMapLayerPropertiesPanel* panel;
};

// A source page: for each port named, a framed section with a file menu
// (the project's open files) and a layer menu (that file's layers of the
// kinds the port takes). Apply rebinds the ports as chosen.
class ZYQ_API TYRNMLPSourceTab : public TYRNObject {
 public:
  // ports: the port names joined by "|", e.g. "RedImage|GreenImage|BlueImage".
  TYRNMLPSourceTab(TYRNMapLayerPropertiesPanel* panel, const char* name, const char* title, const char* ports);
  ~TYRNMLPSourceTab() override;
  const char* GetClassName() const override { return "TYRNMLPSourceTab"; }
  void DestroyRespond() override;

  struct Record {
    std::string port;
    TYRNMapLayerPort* object = nullptr;
    WUXOptionMenu* fileMenu = nullptr;
    std::vector<int> fileIds;
    WUXOptionMenu* layerMenu = nullptr;
    // The layers the layer menu lists, in its order.
    std::vector<FMLayerInfo*> layers;
  };
  int GetRecordCount() const { return static_cast<int>(records.size()); }
  const Record& GetRecord(int i) const { return records[static_cast<size_t>(i)]; }
  // The section's label of a port, or null for a port without one; a page
  // of one port shows "RedImage" as the grey image and "RedLUT" as "LUT".
  static const char* PortLabel(const char* port, int single);

 private:
  void FillFileMenus();
  // initial 1: the first fill; menu: only the record of that file menu.
  void UpdateLayerMenus(int initial, WUXOptionMenu* menu);
  void FillLayerMenu(Record& record);
  void ApplySourceTab();
  void StopWatchingPorts();
  static void FileChosenCB(XOMEvent* event);
  static void PortModifiedCB(XOMEvent* event);
  static void ApplySourceTabCB(XOMEvent* event);

  TYRNMapLayerPropertiesPanel* panel;
  std::vector<Record> records;
};

// Opens the properties panel of a map layer (the image-layer panel for the
// raster kinds), with its General, Source and, for rasters, Display pages;
// it closes when cancelled or confirmed, or when the layer goes. Null for
// a meta layer or no layer.
ZYQ_API TYRNMapLayerPropertiesPanel* OpenMapLayerProperties(TYRNMapLayer* layer, WUXParent* parent);
