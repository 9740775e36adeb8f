// The properties panel of one map vector layer: its General page
// (description, visibility, selectability, read-only state, priority, the
// embedding of its drawn styles into the file, and file information), its
// zoom-scale page and its Labels page. Apply acts on the page shown.
#pragma once

#include "cv/panels/maplayerpanel.h"
#include "platform/export/zyqapi.h"

class TYRNDisinzsTab;
class TYRNMap;
class TYRNMapVectorLayer;
class WUXArea;
class WUXButton;
class WUXCheckBox;
class WUXLabel;
class WUXTextField;
class XOMEvent;

// The label settings area of a vector layer on the Labels page. The label
// layers' table fills it; until then it holds the area alone.
class ZYQ_API VectorLabelTool : public TYRNObject {
 public:
  VectorLabelTool(TYRNMapVectorLayer* layer, WUXParent* parentArea, const char* elementName);
  const char* GetClassName() const override { return "VectorLabelTool"; }
  // Writes the settings when the layer has shapes; 1 when it did.
  virtual int Apply();
  WUXArea* GetArea() const { return area; }

 private:
  TYRNMapVectorLayer* layer;
  WUXArea* area = nullptr;
};

class ZYQ_API VLayerPropertiesPanel : public TYRNMapLayerPropertiesPanel {
 public:
  VLayerPropertiesPanel(TYRNMapVectorLayer* layer, WUXParent* viewer, const char* title, TYRNObject* editor);
  ~VLayerPropertiesPanel() override;
  const char* GetClassName() const override { return "VLayerPropertiesPanel"; }
  void DestroyRespond() override;

  // The selected page's changes as one undo step, then PANApplyEvent.
  void Apply() override;
  // Every event of the layer shows its state again on the General page.
  void Update(XOMEvent*) override { UpdateGeneralPage(1); }
  void BuildPages() override;

  // flag 1 loads the controls from the layer too; the file information
  // is loaded always.
  void UpdateGeneralPage(int flag);
  void ApplyGeneralPage();
  void ApplyLabelsPage();
  // Labels are kept beside a named project, for layers of native,
  // Arc/Info interchange and shape files that hold more than one field.
  int LabelsAvailable() const;
  void EmbedStyles();
  void ClearEmbeddedStyles();

  TYRNMapVectorLayer* GetVectorLayer() const { return vectorLayer; }
  TYRNDisinzsTab* GetZoomTab() const { return zoomTab; }
  VectorLabelTool* GetLabelTool() const { return labelTool; }

 private:
  void BuildGeneralPage();
  void BuildLabelsPage();
  void StopWatching();
  static void LayerRemovedCB(XOMEvent* event);
  static void GoneCB(XOMEvent* event);
  static void TabChangedCB(XOMEvent* event);
  static void ClearCB(XOMEvent* event);
  static void EmbedCB(XOMEvent* event);

  TYRNMapVectorLayer* vectorLayer;
  TYRNMap* map = nullptr;
  int priority = 0;
  TYRNDisinzsTab* zoomTab = nullptr;
  WUXTextField* descriptionField = nullptr;
  WUXCheckBox* readOnlyBox = nullptr;
  WUXCheckBox* visibleBox = nullptr;
  WUXCheckBox* selectableBox = nullptr;
  WUXLabel* fileNameLabel = nullptr;
  WUXLabel* segmentLabel = nullptr;
  WUXLabel* modifiedLabel = nullptr;
  WUXTextField* priorityField = nullptr;
  WUXButton* clearButton = nullptr;
  WUXButton* embedButton = nullptr;
  VectorLabelTool* labelTool = nullptr;
};

// The panel of the layer, kept as the layer's child
// "MapVectorLayerPropertiesPanel": the one there is, else a new one. It is
// popped up either way and goes when it is closed or confirmed.
ZYQ_API VLayerPropertiesPanel* ShowVectorLayerPropertiesPanel(TYRNMapVectorLayer* layer, WUXParent* viewer,
                                                              const char* title, TYRNObject* editor);

// The same panel, not yet shown.
ZYQ_API VLayerPropertiesPanel* FindOrMakeVectorLayerPropertiesPanel(TYRNMapVectorLayer* layer, WUXParent* viewer,
                                                                    const char* title, TYRNObject* editor);

// The ctime text with its day and month in the user's language; the
// answer lives in a buffer the next call overwrites.
ZYQ_API const char* LocalizeTimeString(const char* text);
