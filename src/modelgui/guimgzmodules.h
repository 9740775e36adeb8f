// The property windows of the vector clean-up modules: input layer, new
// layer, selection or representation-code filter and parameters, applied
// to the module and run.
#pragma once

#include <vector>

#include "base/low/stringlist.h"
#include "cv/mapmodel/panel.h"
#include "platform/export/zyqapi.h"

class MGZModSimpleModule;
class MGZModule;
class RSTSelector;
class TYRNProject;
class WUXArea;
class WUXButton;
class WUXCheckBox;
class WUXElement;
class WUXList;
class XOMEvent;
class YXTTabControl;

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

// Registers the window classes by kind, once; the module manager calls it
// before it looks a module's window up.
ZYQ_API void GUIMGZRegisterPanels();
