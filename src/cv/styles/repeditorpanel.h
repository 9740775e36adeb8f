// The window in which a user edits a layer's style table, or a table on
// its own, through a working copy: the representation editor, the row
// that picks the attribute field, and a folding lower area with the style
// generator and the single-style editor. OK and Apply merge the working
// copy back into the table the layer uses.
#pragma once

#include <string>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class CREGeneratingArea;
class CRERepresentationEditor;
class RSTAbstract;
class RSTEditor;
class TYRNMapLayer;
class WUXButton;
class WUXLabel;
class WUXOptionMenu;
class WUXWindow;
class YXTTabControl;
struct GDBLayer_t;

// The single-style editor as a tab of the lower area: the detailed editor
// of one style of the working copy. It tells its listeners of every
// change to the style with a ValueChanged event.
class ZYQ_API CREStyleEditorTab : public WUXArea {
 public:
  // Primitive type 0 to 5 filters the primitives offered, 6 offers all.
  CREStyleEditorTab(WUXParent* parent, const char* name, const char* label, int primitiveType, RSTAbstract* table,
                    int repCode);
  ~CREStyleEditorTab() override;
  const char* GetClassName() const override { return "CREStyleEditorTab"; }

  void SetTable(RSTAbstract* table);
  // -1 shows no style.
  void SetStyle(int repCode);
  int GetStyleId() const;
  RSTEditor* GetEditor() const { return editor; }
  void ChangeGeometry() override;

 private:
  void Watch(RSTAbstract* table, int on);
  static void StyleModifiedCB(XOMEvent* event);

  RSTEditor* editor = nullptr;
  RSTAbstract* table = nullptr;
  int primitiveType = 6;
};

class ZYQ_API CRERepEditorPanel : public TYRNObject {
 public:
  // A table and no layer, or a layer and its current table; reserved is
  // not read.
  CRERepEditorPanel(WUXParent* parent, RSTAbstract* table, int reserved, TYRNMapLayer* layer);
  ~CRERepEditorPanel() override;
  const char* GetClassName() const override { return "CRERepEditorPanel"; }

  void Show(int flag);
  void Close();
  void SetLayer(TYRNMapLayer* layer);
  void SetRST(RSTAbstract* table);
  // 1 when it laid the window out.
  int FitGeometry();
  void ComputeMinimumSize();
  void ToggleMore();
  void CreateStyleTabs();
  void FieldSelected();
  void Apply();
  void ApplySpecialFields();
  void ApplyDefaultRST();
  void Commit();
  // The source's name, classification settings, groups, symbol files and
  // styles into the target, when both exist and the source is modified.
  static void MergeRST(RSTAbstract* target, RSTAbstract* source, int events);
  void SwitchRST(RSTAbstract* table, int fresh);
  void Unlink();
  void Save();
  // The link dialog's and the Advanced Attributes dialog's choices.
  void LinkChosen(RSTAbstract* chosen);
  void SetSpecialFields(const char* repCode, const char* text, const char* angle);

  // ---- what a person sees and the tests read ----
  WUXWindow* GetWindow() const { return window; }
  CRERepresentationEditor* GetEditor() const { return editor; }
  CREStyleEditorTab* GetStyleEditor() const { return styleEditor; }
  CREGeneratingArea* GetGenerator() const { return generator; }
  WUXOptionMenu* GetFieldMenu() const { return fieldMenu; }
  WUXButton* GetMoreButton() const { return moreButton; }
  WUXButton* GetAdvancedButton() const { return advancedButton; }
  WUXArea* GetStyleArea() const { return styleArea; }
  RSTAbstract* GetLinkedRST() const { return linked; }
  RSTAbstract* GetWorkingRST() const { return working; }
  RSTAbstract* GetWorkingDefaultRST() const { return workingDefault; }
  RSTAbstract* GetPendingRST() const { return pending; }
  TYRNMapLayer* GetLayer() const { return layer; }
  GDBLayer_t* GetAttributeLayer() const { return attributeLayer; }
  const char* GetREPCodeField() const { return repCodeField.empty() ? nullptr : repCodeField.c_str(); }
  const char* GetTextField() const { return textField.empty() ? nullptr : textField.c_str(); }
  const char* GetAngleField() const { return angleField.empty() ? nullptr : angleField.c_str(); }
  int IsStyleAreaShown() const;
  static int GetMinimumWidth();
  static int GetMinimumHeight(int styleAreaShown);
  // The width and height remembered across the panels of the process.
  static void GetRememberedSize(int* width, int* height);
  static void SetRememberedSize(int width, int height);

 private:
  void ShowSelectionInStyleEditor();
  void ListenToTable(RSTAbstract* table, int on);
  void DropWorking(RSTAbstract* table);
  void PrepareLayerForTable();
  void SetLayerTable(RSTAbstract* table);
  void OpenLinkDialog();
  void OpenAdvancedDialog();
  void LayoutFieldRow();
  static void WindowCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void EditorCB(XOMEvent* event);
  static void CopyCB(XOMEvent* event);
  static void LinkedGoneCB(XOMEvent* event);
  static void LayerCB(XOMEvent* event);
  static void DialogCB(XOMEvent* event);

  WUXWindow* window = nullptr;
  CRERepresentationEditor* editor = nullptr;
  CREStyleEditorTab* styleEditor = nullptr;
  CREGeneratingArea* generator = nullptr;
  WUXArea* fieldArea = nullptr;
  WUXArea* styleArea = nullptr;
  WUXOptionMenu* fieldMenu = nullptr;
  WUXLabel* fieldLabel = nullptr;
  WUXButton* advancedButton = nullptr;
  RSTAbstract* linked = nullptr;
  RSTAbstract* working = nullptr;
  RSTAbstract* workingDefault = nullptr;
  RSTAbstract* pending = nullptr;
  RSTAbstract* kept = nullptr;
  int saveRequested = 0;
  std::string saveFileName;
  TYRNMapLayer* layer = nullptr;
  GDBLayer_t* attributeLayer = nullptr;
  YXTTabControl* moreTab = nullptr;
  WUXButton* moreButton = nullptr;
  int resizing = 0;
  int lastWidth = -1, lastHeight = -1;
  std::string repCodeField, textField, angleField;
  int regenerated = 0;
  // The linked table was made by this editor for a layer that had none.
  int linkedMadeHere = 0;
  // The working copy was made fresh (from Unlink) rather than from a
  // table the user chose.
  int workingFresh = 0;
  TYRNObject* linkDialog = nullptr;
  TYRNObject* advancedDialog = nullptr;
  int closing = 0;
};
