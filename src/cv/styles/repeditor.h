// The representation editor of one map layer: a tool bar over the tree of
// the layer's style tables and the table of their styles with keys,
// descriptions and feature counts; its clipboard of cells, rows and tree
// items, its row operations and key edits, and its menus and tool bar.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cv/mapmodel/clipboardentry.h"
#include "cv/styles/creentries.h"
#include "platform/export/zyqapi.h"
#include "wux/parent.h"
#include "wux/yxt/yxttable.h"

class CRERSTTabControl;
class RSTAbstract;
class RSTEditor;
class WUXWindow;
class TYRNMapLayer;
class TYRNObject;
class WUXPopupItem;
class YXTButconBar;
class YXTButconDefn;
class YXTSplitter;
class YXTTreeItem;
struct ARTStyle_t;
struct GDBLayer_t;

// A text on the application's clipboard (kind 0).
class ZYQ_API CRETextClip : public TKVClipBoardEntry {
 public:
  explicit CRETextClip(const char* value) : TKVClipBoardEntry(0), text(value ? value : "") {}
  int IsText() const override { return 1; }
  const char* GetText() const override { return text.c_str(); }

 private:
  std::string text;
};

// A copied rectangle of the editor's table (kind 8): whole rows from the
// first to the last highlighted row, their styles copied into a working
// table of their own under offsets 0, 1, ... as codes.
class ZYQ_API CRETableEntryClpb : public TKVClipBoardEntry {
 public:
  CRETableEntryClpb(const YXTCellPosition_t* cells, int count, const std::vector<CREStyleRow*>& rows);
  ~CRETableEntryClpb() override;
  CRETableEntryClpb(const CRETableEntryClpb&) = delete;
  CRETableEntryClpb& operator=(const CRETableEntryClpb&) = delete;
  const char* GetClassName() const { return "CRETableEntryClpb"; }
  int IsCellsEntry() const override { return 1; }

  // A new copy of row i's style the caller owns, or null.
  ARTStyle_t* GetStyle(int i) const;
  std::string GetDescription(int i) const;
  std::string GetKey(int i) const;
  int GetCount(int i) const;
  int IsVector() const;
  RSTAbstract* GetWorkingTable() const { return working; }

  int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0, cellCount = 0;

 private:
  RSTAbstract* working = nullptr;
  std::vector<int> counts;
};

// The hooks through which the editor asks its user; tests answer them.
struct CREEditorHooks {
  // A warning of the key edits (title, message).
  void (*warn)(const char* title, const char* message);
  // A menu to pop up at the pointer.
  void (*popup)(WUXPopupItem* menu);
};
ZYQ_API const CREEditorHooks* CRESetEditorHooks(const CREEditorHooks* hooks);
ZYQ_API const CREEditorHooks& CREGetEditorHooks();

class ZYQ_API CRERepresentationEditor : public WUXArea {
 public:
  enum Column { ColumnStyle = 0, ColumnValues = 1, ColumnDescription = 2, ColumnCount = 3, ColumnNone = -1 };

  CRERepresentationEditor(WUXParent* parent, const char* name, const WUXResList& resources);
  ~CRERepresentationEditor() override;
  const char* GetClassName() const override { return "CRERepresentationEditor"; }

  // ---- used by the hosting panel ----
  void AddRST(RSTAbstract* rst, int announce);
  void RemoveRST(RSTAbstract* rst);
  void SetLayer(TYRNMapLayer* layer, GDBLayer_t* dataLayer);
  void SetField(const char* fieldName, int update);
  void UpdateAll();
  void UpdateTable(int redraw, int firstRow, int lastRow, int firstColumn, int lastColumn);

  // ---- rows ----
  void SetEntries(CREEntryBag* selected);
  void UpdateEntries();
  void UpdateCountColumn();
  void UpdateInvalidEntries();
  void SetCurrentEntry(CREStyleRow* row);
  CREGroupEntry* FindGroupContainingEntry(const CREStyleRow* row) const;
  void RemoveEntryFromList(CREStyleRow* row);
  void AdjustTableSize();
  // The table rows from the tree's selection again.
  void RefreshFromTree();
  const std::vector<std::unique_ptr<CREStyleRow>>& GetRows() const { return rows; }
  CREStyleRow* GetCurrentEntry() const { return current; }
  CREStyleRow* GetRowRecord(int tableRow) const;

  // ---- clipboard ----
  void Cut();
  void Copy();
  void Paste();
  void CopyValueCells(CREStyleRow* row);
  void CopyDescCells(CREStyleRow* row);
  void CopyCountCells(CREStyleRow* row);
  void CopyStyleCells(CREStyleRow* row);
  void CutStyleCells(CREStyleRow* row);
  void CutDescCells(CREStyleRow* row);
  void PasteStyleCells(CREStyleRow* row);
  void PasteValueCells(CREStyleRow* row);
  void PasteDescCells(CREStyleRow* row);
  void CopyMultiCells();
  void CutMultiCells();
  void PasteMultiCells();
  int IsSelectionRectangle(const YXTCellPosition_t* cells, int count) const;
  int IsCopyAvailable(const YXTCellPosition_t* cells, int count) const;
  int IsCutAvailable(const YXTCellPosition_t* cells, int count) const;
  int IsSelelectionClipable(const YXTCellPosition_t* cells, int count) const;
  int IsMultiPasteAvailable(const YXTCellPosition_t* cells, int count) const;
  int IsPasteAvailable(const YXTCellPosition_t* cells, int count) const;

  // ---- row operations and key edits ----
  void TBAddCB();
  void TBRemoveCB();
  void TBSwapStylesCB();
  void TBRampColorCB();
  void CellValueModified(int column, int tableRow);
  int UpdateStyleKey(CREStyleRow* row, const char* text);
  int UpdateStyleDesc(CREStyleRow* row, const char* text);

  // ---- input, menus and tool bar ----
  // A press of the button on a cell of the table (-1 for a heading), at
  // (x, y) of the table's drawing.
  void ProcessMouseClick(int column, int row, int button, int x, int y);
  void BuildStylePopupMenu(CREStyleRow* row);
  void BuildValuePopupMenu(CREStyleRow* row);
  void BuildDescPopupMenu(CREStyleRow* row);
  void BuildCountPopupMenu(CREStyleRow* row);
  void BuildMultiPopupMenu();
  void BuildHeaderPopupMenu(Column column);
  // The detailed editor of the row's style in a window of its own.
  void PopupChooserForEntry(CREStyleRow* row);
  RSTEditor* GetStyleEditor() const { return styleEditor; }
  WUXPopupItem* GetMenu() const { return menu; }
  int IsSortEnabled() const { return sortEnabled; }
  int GetSortColumn() const { return sortColumn; }
  int IsSortAscending() const { return sortAscending; }
  void UpdateToolbarButtons();
  YXTButconDefn* GetButton(const char* label) const;
  // The column a table column shows, by its heading.
  Column ColumnOf(int column) const;

  CRERSTTabControl* GetTabControl() const { return tabControl; }
  YXTTable* GetTable() const { return table; }
  YXTButconBar* GetToolBar() const { return toolBar; }
  TYRNMapLayer* GetLayer() const { return layer; }
  int IsTreeActive() const { return treeActive; }
  void SetTreeActive(int flag) { treeActive = flag; }

 private:
  void BuildToolBar();
  void Layout();
  void FillTable();
  int CountOf(const TKVLutEntry_t* entry, const void* histogram) const;
  std::vector<CREStyleRow*> OperationRows() const;
  RSTAbstract* ChosenTable(const std::vector<CREStyleRow*>& list) const;
  void Warn(const char* title, const char* message) const;
  CREStyleRow* AppendNewRowInGroup(CREGroupEntry* group);
  void SortBy(Column column, int ascending);
  WUXPopupItem* NewMenu(const char* name);
  void MenuEntry(const char* name, const char* label, int command, int enabled);
  void MenuClipboard(int command, CREStyleRow* row);
  void BuildTextPopupMenu(CREStyleRow* row, Column column);
  void SortByMenu(Column column, int ascending);
  static const CREEditorHooks& Hooks();
  static void MenuCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void TabNoticeCB(XOMEvent* event);
  static void FocusCB(XOMEvent* event);
  static void CellChangeCB(XOMEvent* event);
  static void FocusRectCB(XOMEvent* event);
  static void PressCB(XOMEvent* event);
  static void DoublePressCB(XOMEvent* event);
  static void KeyCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);

  YXTSplitter* splitter = nullptr;
  CRERSTTabControl* tabControl = nullptr;
  WUXArea* toolsArea = nullptr;
  YXTButconBar* toolBar = nullptr;
  std::map<std::string, YXTButconDefn*> buttons;
  WUXArea* tableArea = nullptr;
  YXTTable* table = nullptr;
  std::vector<std::unique_ptr<CREStyleRow>> rows;
  CREStyleRow* current = nullptr;
  TYRNMapLayer* layer = nullptr;
  GDBLayer_t* dataLayer = nullptr;
  std::string fieldName;
  std::multimap<std::string, int> userIndex;
  std::multimap<std::string, int> defaultIndex;
  YXTTreeItem* activeGroupItem = nullptr;
  int treeActive = 1;
  int rowsStale = 1;
  int sortColumn = -1;
  int sortAscending = 1;
  int sortEnabled = 1;
  int laying = 0;
  WUXPopupItem* menu = nullptr;
  WUXWindow* styleWindow = nullptr;
  RSTEditor* styleEditor = nullptr;
  CREStyleRow* menuRow = nullptr;
  Column menuColumn = ColumnNone;
  int panesPlaced = 0;
  int tableWidth = 0, tableHeight = 0;
};
