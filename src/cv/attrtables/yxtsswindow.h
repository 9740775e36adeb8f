// The "Attribute Manager" window: the spreadsheet of one vector layer's
// attributes with its tool-button bars and menus. It is found again by
// its layer, follows the layer and the project until it closes, keeps the
// spreadsheet's view preferences, and offers to save a layer that has no
// file of its own before it closes on it.
#pragma once

#include <string>
#include <vector>

#include "cv/attrtables/yxtspreadsheet.h"
#include "platform/export/zyqapi.h"
#include "wux/window.h"

class SSFRSelect;
class TYRNMapLayer;
class TYRNMapVectorLayer;
class TYRNObject;
class WUXArea;
class WUXCheckBox;
class XOMEvent;
class YXTButconBar;
class YXTButconDefn;
struct GDBLayer_t;

class ZYQ_API YXTSSWindow : public WUXWindow, public YXTSpreadSheetHost {
 public:
  YXTSSWindow(WUXParent* parent, const char* description, TYRNMapVectorLayer* layerObject, int writable);
  ~YXTSSWindow() override;
  YXTSSWindow(const YXTSSWindow&) = delete;
  YXTSSWindow& operator=(const YXTSSWindow&) = delete;
  const char* GetClassName() const override { return "YXTSSWindow"; }

  // The open window showing the layer; null when there is none.
  static YXTSSWindow* FindForLayer(GDBLayer_t* gdbLayer);
  static YXTSSWindow* FindForMapLayer(TYRNMapVectorLayer* layerObject);
  // The window's description for the layer object: a new text.
  static char* DescribeLayer(TYRNMapVectorLayer* layerObject);

  void RefreshTitle();
  void HookLayerEvents();
  TYRNMapVectorLayer* UnhookLayerEvents();
  void ApplySpreadsheetOptions();
  void SetFindPanel(WUXElement* panel) { findPanel = panel; }
  void DestroyFindPanel();
  void SetSelectable(int flag);
  void ShowTableDisplay();
  void ShowRecordDisplay();
  void ShowAllRecords();
  void ShowSelectedRecords();
  void ShowStatusBar(int flag);
  void ShowButtonBar(int flag);
  void SaveLayer();
  void SaveLayerAs(int waitUntilClosed);
  void ExportAttributes();
  // Recomputes the sensitivity of every menu entry and tool button, and
  // the labels of the "Go To" entries; nothing before the menus exist.
  void UpdateMenuSensitivity();
  void UpdateMenus() override { UpdateMenuSensitivity(); }
  // The window's commands, as its menu entries and buttons run them (data
  // is the entry's word: 1 for the "All" width entries).
  enum Command {
    kSave,
    kSaveAs,
    kExport,
    kClose,
    kSelectable,
    kPrint,
    kUndo,
    kRedo,
    kCut,
    kCopy,
    kPaste,
    kFind,
    kReplace,
    kGoFirst,
    kGoLast,
    kGoNext,
    kGoPrevious,
    kFirstRecord,
    kPreviousRecord,
    kNextRecord,
    kLastRecord,
    kTableDefinition,
    kPreferences,
    kQueryBySubset,
    kSetZ,
    kTableDisplay,
    kRecordDisplay,
    kSelectedRecords,
    kAllRecords,
    kStatusBar,
    kButtonBar,
    kViewFile,
    kZoomToSelected,
    kSelectRecord,
    kSelectAllRecords,
    kInvertRecordSelection,
    kClearRecordSelection,
    kAddRecord,
    kDeleteRecords,
    kQueryCurrent,
    kQueryExcluding,
    kSortAscending,
    kSortDescending,
    kSelectField,
    kSelectAllFields,
    kInvertFieldSelection,
    kClearFieldSelection,
    kAddField,
    kDeleteFields,
    kAutoFit,
    kDefaultWidth,
    kHideFields,
    kShowAllFields,
    kCompute,
    kUpdateGeometry,
    kTableJoins,
    kAreaNeighbors,
    kAggregate,
    kHelp,
    kQueryByExample
  };
  void RunCommand(int command, int data, XOMEvObject* source);
  // Deletes the selected records, asking first to unlock a locked
  // selection.
  void DeleteRecords();
  // Deletes the highlighted fields (the current one when none is) after
  // the question; required system fields stay, a joined field refuses.
  void DeleteFields();
  // The question asked before fields are deleted, from the names of the
  // required system, read-only and plain fields chosen among selected.
  static std::string FieldDeletionQuestion(const std::vector<std::string>& required,
                                           const std::vector<std::string>& readOnly,
                                           const std::vector<std::string>& plain, int selected);
  // A tool button by its name without the window's prefix, or null.
  YXTButconDefn* FindButton(const char* name) const;
  WUXParent* GetMenu(const char* name) const;
  void SetRasterChannel(int channel) { rasterChannel = channel; }
  int GetRasterChannel() const { return rasterChannel; }
  void SetSourceLayer(TYRNMapLayer* layer) { sourceLayer = layer; }

  YXTSpreadSheet* GetSpreadSheet() const { return spreadsheet; }
  SSFRSelect* GetFindSelect() const { return findSelect; }
  TYRNMapVectorLayer* GetLayerObject() const;
  WUXArea* GetCenterArea() const { return centerArea; }
  YXTButconBar* GetTableBar() const { return tableBar; }
  YXTButconBar* GetRecordBar() const { return recordBar; }
  YXTButconDefn* GetSaveButton() const { return saveButton; }
  int IsTableDisplay() const { return tableDisplay; }
  int IsButtonBarShown() const { return buttonBarShown; }
  int IsNewLayer() const { return isNewLayer; }
  int IsSelectable() const { return selectable; }
  int IsQueryBySubset() const { return queryBySubset; }
  int ShowsSelectedRecords() const;
  int GetMinWidth() const { return minWidth; }
  int GetMinHeight() const { return minHeight; }

 private:
  struct SaveWait;
  void Build(TYRNMapVectorLayer* layerObject, int writable);
  void BuildButtons();
  void BuildMenus();
  void SyncViewChecks();
  void Refresh();
  void OpenFindPanel(int replace);
  void UpdateGeometry();
  // The button (from 1) the user answers the question with.
  int Ask(const char* question, const char* buttons, const char* title = "@@Question");
  void ReadPreferences();
  void WritePreferences();
  void ComputeNewLayerFlag();
  void ComputeSizeLimits();
  void Layout(int realizing);
  void UpdateBars();
  int BarHeight() const;
  void UserClose();
  void CloseForGoneLayer();
  // 0 when the window closed while it waited.
  int SaveAs(int waitUntilClosed);
  void SaveAsEnded(SaveWait* wait, int saved);
  TYRNMapVectorLayer* ObjectToSave() const;
  static void GeometryCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void GainFocusCB(XOMEvent* event);
  static void ProjectDestroyedCB(XOMEvent* event);
  static void LayerDestroyedCB(XOMEvent* event);
  static void SelectionChangeCB(XOMEvent* event);
  static void SelectableChangedCB(XOMEvent* event);
  static void PropertiesChangedCB(XOMEvent* event);
  static void PanelGoneCB(XOMEvent* event);
  static void CommandCB(XOMEvent* event);

  WUXArea* centerArea = nullptr;
  YXTButconBar* tableBar = nullptr;
  YXTButconBar* recordBar = nullptr;
  YXTButconBar* currentBar = nullptr;
  YXTSpreadSheet* spreadsheet = nullptr;
  WUXElement* findPanel = nullptr;
  // The find and replace dialog the Edit menu opened, if any.
  SSFRSelect* findSelect = nullptr;
  WUXCheckBox* selectableBox = nullptr;
  YXTButconDefn* saveButton = nullptr;
  std::vector<YXTButconDefn*> buttons;
  WUXParent* layerMenu = nullptr;
  WUXParent* editMenu = nullptr;
  WUXParent* viewMenu = nullptr;
  WUXParent* recordMenu = nullptr;
  WUXParent* fieldMenu = nullptr;
  WUXParent* toolsMenu = nullptr;
  WUXParent* helpMenu = nullptr;
  int tableDisplay = 1;
  int buttonBarShown = 1;
  int writable = 0;
  int selectable = 1;
  int queryBySubset = 0;
  int isNewLayer = 0;
  int minWidth = 380, minHeight = 380;
  int maxWidth = 800, maxHeight = 600;
  int rasterChannel = -1;
  TYRNMapLayer* sourceLayer = nullptr;
  // Where the layer callbacks were added, so that they go again.
  TYRNMapVectorLayer* hookedLayer = nullptr;
  XOMEvObject* hookedData = nullptr;
  TYRNObject* project = nullptr;
  // The save the window is waiting for, if any; it outlives the window
  // when the window goes first.
  SaveWait* pendingSave = nullptr;
  int closing = 0;
};

// 1 for a system field the layer needs: any but its length, area and
// perimeter fields.
ZYQ_API int IsRequiredSysField(GDBLayer_t* layer, int field);

// Opens a new window on the layer object (nothing without a GDB layer);
// callers look for an open one with FindForLayer first.
ZYQ_API void OpenSSWindow(WUXParent* parent, TYRNMapVectorLayer* layerObject, int writable, int rasterChannel,
                          TYRNMapLayer* sourceLayer);

// The table-join panel is another subsystem's: Tools > Table Joins... is
// greyed until that subsystem installs the function that opens it on the
// window and the vector layer. Answers the function installed before.
typedef void (*YXTSSTableJoinOpener)(YXTSSWindow* window, TYRNMapVectorLayer* vector);
ZYQ_API YXTSSTableJoinOpener YXTSSSetTableJoinOpener(YXTSSTableJoinOpener open);

// Fills the "SpreadSheet" action's window steps that are still empty: a
// map vector layer's open window is found and raised, or a new one opened.
ZYQ_API void YXTInstallSpreadsheetActions();
