// The property windows of the vector clean-up modules: input layer, new
// layer, selection or representation-code filter and parameters, applied
// to the module and run.
#pragma once

#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/stringlist.h"
#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class MGZModEdgeMatch;
class MGZModSimpleModule;
class MGZModule;
class RSTSelector;
class TYRNMapArea;
class TYRNMapVectorLayer;
class TYRNProject;
class WUXArea;
class WUXButton;
class WUXCheckBox;
class WUXElement;
class WUXDrawContext;
class WUXList;
class WUXOptionMenu;
class WUXPixmap;
class WUXTextField;
class XOMEvent;
class YXTTabControl;
class YXTTable;

// A module's window: the module it edits and the project whose active
// object is the input.
class ZYQ_API GUIMGZModule : public Panel {
 public:
  GUIMGZModule(MGZModule* module, TYRNProject* context);
  const char* GetClassName() const override { return "GUIMGZModule"; }
  MGZModule* GetModule() const { return module; }
  // Null once the project is gone.
  TYRNProject* GetContext() const;
  // The project's active object.
  TYRNObject* GetActiveObject() const;

 protected:
  MGZModule* module;
};

class ZYQ_API GUIMGZModSimple : public GUIMGZModule {
 public:
  GUIMGZModSimple(MGZModule* module, TYRNProject* context);
  ~GUIMGZModSimple() override;
  const char* GetClassName() const override { return "GUIMGZModSimple"; }

  virtual void Show();
  virtual void Build();
  virtual void BuildWindow();
  virtual void BuildContents();
  virtual void BuildParametersTab();
  virtual void BuildDataTab();
  virtual void BuildFilterTab();
  virtual void ApplyDataAndFilter();
  virtual void ApplyParameters();
  virtual void UpdateLayerList();
  // 0 after use-selection was checked, 1 after select-by-code.
  virtual void SetFilterMode(int byREPCode);
  void Ok() override;
  void Apply() override;
  void Cancel() override;
  void Popup() override { Show(); }

  YXTTabControl* GetTabControl() const { return tabControl; }
  WUXList* GetLayerList() const { return layerList; }
  WUXCheckBox* GetUseSelectionBox() const { return useSelectionBox; }
  WUXCheckBox* GetNewLayerBox() const { return newLayerBox; }
  WUXCheckBox* GetREPCodeBox() const { return repCodeBox; }
  WUXButton* GetBrowseButton() const { return browseButton; }
  WUXList* GetUsedREPCodeList() const { return usedCodeList; }
  const std::vector<WUXElement*>& GetParameterWidgets() const { return parameterWidgets; }
  // The chosen codes' keys, shown in the used-code list as "%s -%s".
  void SetREPCodeKeys(const StringList keys);
  StringList GetREPCodeKeys() const { return repCodeKeys.get(); }
  // The style table of the input layer in a selector, whose accepted code
  // entries become the chosen codes.
  void Browse();
  RSTSelector* GetSelector() const { return selector; }

 private:
  MGZModSimpleModule* Simple() const;
  static void ButtonCB(XOMEvent* event);
  static void ActiveChangedCB(XOMEvent* event);
  static void SelectorCB(XOMEvent* event);

  YXTTabControl* tabControl = nullptr;
  WUXList* layerList = nullptr;
  WUXCheckBox* useSelectionBox = nullptr;
  WUXCheckBox* newLayerBox = nullptr;
  WUXButton* browseButton = nullptr;
  WUXList* usedCodeList = nullptr;
  WUXCheckBox* repCodeBox = nullptr;
  HeapList repCodeKeys;
  RSTSelector* selector = nullptr;
  std::vector<WUXElement*> parameterWidgets;
};

#define GUIMGZ_DECLARE_PANEL(Class)                              \
  class ZYQ_API Class : public GUIMGZModSimple {                 \
   public:                                                       \
    Class(MGZModule* module, TYRNProject* context);              \
    const char* GetClassName() const override { return #Class; } \
  }

GUIMGZ_DECLARE_PANEL(GUIMGZModSmoothMcMaster);
GUIMGZ_DECLARE_PANEL(GUIMGZModSmoothBoyle);
GUIMGZ_DECLARE_PANEL(GUIMGZModSmoothChaiken);
GUIMGZ_DECLARE_PANEL(GUIMGZModMinimalArea);
GUIMGZ_DECLARE_PANEL(GUIMGZModSaalfeld);
GUIMGZ_DECLARE_PANEL(GUIMGZModFilterDouglas);
GUIMGZ_DECLARE_PANEL(GUIMGZModFilterDistTolerance);
GUIMGZ_DECLARE_PANEL(GUIMGZModFilterAnglTolerance);
GUIMGZ_DECLARE_PANEL(GUIMGZModFilterSegmTolerance);
GUIMGZ_DECLARE_PANEL(GUIMGZModFilterButtenfield);
GUIMGZ_DECLARE_PANEL(GUIMGZModJoinning);
GUIMGZ_DECLARE_PANEL(GUIMGZModAreaClosure);
GUIMGZ_DECLARE_PANEL(GUIMGZModOverUnderShoot);
GUIMGZ_DECLARE_PANEL(GUIMGZModCollapse);

// The edge-matching window: the vector layers of the active map area in a
// table of used and fixed layers, their extents, the seam with its preview,
// the attributes the used layers share, and the tolerances.
class ZYQ_API GUIMGZModEdgeMatch : public GUIMGZModule {
 public:
  // Per vector layer of the area.
  struct LayerRecord {
    TYRNMapVectorLayer* layer = nullptr;
    int used = 0;
    int fixed = 0;
    GDBVertex min{1.7976931348623157e308, 1.7976931348623157e308, 0.0};
    GDBVertex max{-1.7976931348623157e308, -1.7976931348623157e308, 0.0};
  };
  enum { kPreviewSize = 150 };

  GUIMGZModEdgeMatch(MGZModule* module, TYRNProject* context);
  ~GUIMGZModEdgeMatch() override;
  const char* GetClassName() const override { return "GUIMGZModEdgeMatch"; }

  // Builds on first use, fills the table from the active map area and
  // pops up.
  virtual void Show();
  // The window and its tabs, once.
  void Build();
  void Popup() override { Show(); }
  void Ok() override;
  void Apply() override;
  void Cancel() override;

  // A click on a cell of the used or fixed column.
  void ToggleCell(int column, int row);
  // Table, extents, seam, preview and attributes brought up to date.
  void Refresh();
  // A seam field was edited: 0..3 for x1, y1, x2, y2.
  void SeamFieldChanged(int field);

  YXTTabControl* GetTabControl() const { return tabControl; }
  YXTTable* GetTable() const { return table; }
  WUXCheckBox* GetUseREPCodeBox() const { return useREPCodeBox; }
  WUXList* GetAttributeList() const { return attributeList; }
  WUXTextField* GetEdgeToleranceField() const { return edgeToleranceField; }
  WUXTextField* GetMatchToleranceField() const { return matchToleranceField; }
  WUXOptionMenu* GetEdgeTypeMenu() const { return edgeTypeMenu; }
  // xmin, ymin, xmax, ymax.
  WUXTextField* GetFixedExtentField(int i) const { return fixedFields[i]; }
  WUXTextField* GetVariableExtentField(int i) const { return variableFields[i]; }
  // x1, y1, x2, y2.
  WUXTextField* GetSeamField(int i) const { return seamFields[i]; }
  WUXPixmap* GetPreview() const { return preview; }
  const std::vector<LayerRecord>& GetLayers() const { return layers; }
  const std::vector<std::string>& GetAvailableAttributes() const { return attributes; }
  const GDBVertex& GetSeamStart() const { return seamStart; }
  const GDBVertex& GetSeamEnd() const { return seamEnd; }

 private:
  MGZModEdgeMatch* EdgeMatch() const;
  TYRNMapArea* Area() const;
  void BuildDataTab();
  void BuildEdgeTab();
  void BuildAttributesTab();
  void BuildParametersTab();
  void FillTable();
  void ReadTable();
  void ShowFields();
  void DrawPreview();
  void UpdateAttributes();
  static void ButtonCB(XOMEvent* event);
  static void PressCB(XOMEvent* event);
  static void SeamCB(XOMEvent* event);

  YXTTabControl* tabControl = nullptr;
  YXTTable* table = nullptr;
  WUXCheckBox* useREPCodeBox = nullptr;
  WUXList* attributeList = nullptr;
  WUXTextField* edgeToleranceField = nullptr;
  WUXTextField* matchToleranceField = nullptr;
  WUXOptionMenu* edgeTypeMenu = nullptr;
  WUXTextField* fixedFields[4] = {};
  WUXTextField* variableFields[4] = {};
  WUXTextField* seamFields[4] = {};
  WUXPixmap* preview = nullptr;
  WUXDrawContext* previewContext = nullptr;
  std::vector<LayerRecord> layers;
  GDBVertex fixedMin{1.7976931348623157e308, 1.7976931348623157e308, 0.0};
  GDBVertex fixedMax{-1.7976931348623157e308, -1.7976931348623157e308, 0.0};
  GDBVertex variableMin{1.7976931348623157e308, 1.7976931348623157e308, 0.0};
  GDBVertex variableMax{-1.7976931348623157e308, -1.7976931348623157e308, 0.0};
  GDBVertex seamStart{0.0, 0.0, 0.0};
  GDBVertex seamEnd{0.0, 0.0, 0.0};
  std::vector<std::string> attributes;
};

// Registers the window classes by kind, once; the module manager calls it
// before it looks a module's window up.
ZYQ_API void GUIMGZRegisterPanels();
