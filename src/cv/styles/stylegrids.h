// The grids of small pictures the symbol and style choosers pick from: one
// cell for every symbol of a set of symbol files, or for every style of a
// list of style tables that passes a kind mask. Both fill themselves when
// their window pops up, frame the chosen cell in red and tell of a choice
// with WUXValueChangedEvent (and of a double click with WUXSelectEvent).
#pragma once

#include <memory>
#include <vector>

#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/yxt/yxtresources.h"

class RSTAbstract;
class RSTPreview;
class RSTWorking;
class WUXDrawContext;
class WUXWindow;
class XOMEvent;
class XOMRect;
class YXTTable;
struct ARTStyle_t;
struct YXTCell_t;

// The grids' own resources.
enum SymbolGridResKey : int {
  // A style table whose symbol files may be shown too (not owned).
  SymbolGridResSourceRST = 1034,
  // Which symbol files are shown: bit 0 "terravane.sym", bit 1
  // "hatches.sym", bit 2 those of the source table.
  SymbolGridResSymbolFiles = 1040
};

// What one filled cell shows: the grid's table, the style table the style
// came from (null for a symbol) and the grid's own copy of the style.
struct ZYQ_API SymbolGridCellRecord {
  YXTTable* table = nullptr;
  RSTAbstract* rst = nullptr;
  ARTStyle_t* style = nullptr;
};

// Non-zero when the style's kind (1 point to 5 raster) has its bit (bit 0
// to bit 4) set in the mask; 0 for a null style or a style of mixed kind.
ZYQ_API int StyleKindMatches(int mask, const ARTStyle_t* style);

// A point style of the working table's symbol id in its symbol file of the
// index, in the group, scaled so that the symbol fills most of a preview of
// the side (pixels); not yet in the table (the caller adds or destroys it).
// Null when the style cannot be made.
ZYQ_API ARTStyle_t* MakeSymbolPreviewStyle(RSTAbstract* working, int file, int id, int group, int side);

class ZYQ_API SymbolGridArea : public WUXArea {
 public:
  // Without resources only "terravane.sym" is shown; with resources that
  // do not say which files, all three kinds are.
  template <class... A>
  SymbolGridArea(WUXParent* parent, const char* name, A... args)
      : SymbolGridArea(parent, name, MakeList(args...), BuildTag{}) {}
  ~SymbolGridArea() override;

  const char* GetClassName() const override { return "WUXArea"; }

  // Runs when the holding window pops up; nothing while it is not realized.
  virtual void Fill();
  virtual void SelectCell(int column, int row);

  // The style of the cell, of the selected cell when either is -1; null for
  // an empty cell.
  ARTStyle_t* GetSelectedStyle(int column, int row);
  SymbolGridCellRecord* GetCellRecord(int column, int row);

  void GetSelectedCell(int* column, int* row) const;
  // The id of the symbol the selected cell shows, -1 for none.
  int GetSelectedSymbol() const { return selectedSymbol; }
  YXTTable* GetTable() const { return table; }
  RSTWorking* GetWorkingRST() const { return working; }
  RSTAbstract* GetSourceRST() const { return source; }
  int GetSymbolFileFlags() const { return symbolFiles; }

 protected:
  struct BuildTag {};
  template <class... A>
  static WUXResList MakeList(A... args) {
    // The grid's keys are registered with the composite widgets' own.
    YXTRegisterResources();
    return WUXResList(wuxKeyFromList, args..., wuxEnd);
  }
  // An empty list stands for no resources.
  SymbolGridArea(WUXParent* parent, const char* name, const WUXResList& resources, BuildTag);

  // The area takes the resources, and the grid its source table and file
  // flags from them.
  void ApplyGridResources(const WUXResList& resources);
  // The cell painter: the picture, and the red frame when highlighted.
  static void PaintCell(WUXDrawContext* context, int column, int row, const XOMRect* content, YXTCell_t* cell,
                        int highlighted);
  // The cell becomes the selection, or the former one stays when the cell
  // is empty; 0 when the cell was selected already.
  int TakeSelection(int column, int row);
  SymbolGridCellRecord* AddRecord(RSTAbstract* rst, const ARTStyle_t* style);
  void FreeRecords();
  // Puts the preview's picture with the record into cell n, growing the
  // rows when the cell lies below them.
  void PutCell(int n, SymbolGridCellRecord* record);
  // Hands the toolkit its pending messages; 0 when the widget was
  // destroyed meanwhile (a callback may do so), and then nothing of it may
  // be touched any more.
  int PumpToolkitWhileAlive();
  int IsHolderRealized() const;

  RSTAbstract* source = nullptr;
  RSTWorking* working = nullptr;
  YXTTable* table = nullptr;
  int selectedColumn = -1;
  int selectedRow = -1;
  int selectedSymbol = -1;
  std::unique_ptr<RSTPreview> preview;
  std::vector<std::unique_ptr<SymbolGridCellRecord>> records;
  int symbolFiles = 1;

 private:
  struct FillGuard;
  void LinkSymbolFiles();
  static void PopupCB(XOMEvent* event);
  static void PressCB(XOMEvent* event);
  static void DoublePressCB(XOMEvent* event);
  static void FocusCB(XOMEvent* event);

  WUXWindow* holder = nullptr;
  FillGuard* fills = nullptr;
};

class ZYQ_API StyleGridArea : public SymbolGridArea {
 public:
  template <class... A>
  StyleGridArea(WUXParent* parent, const char* name, A... args)
      : StyleGridArea(parent, name, MakeList(args...), BuildTag{}) {}
  ~StyleGridArea() override;

  void Fill() override;
  void SelectCell(int column, int row) override;

  // A null-terminated list; each table's styles are shown when they pass
  // the kind mask.
  void AddTables(RSTAbstract** tables);
  // Tables whose styles are all shown, whatever the mask.
  void AddUnfilteredTables(RSTAbstract** tables);
  void RemoveTable(RSTAbstract* table);
  void RemoveAllTables();
  void Clear();
  void ClearHighlight();
  void SetCurrentStyle(ARTStyle_t* style);
  void SetKindMask(int mask);
  void SetWholeStylePreview(int on) { wholeStyle = on ? 1 : 0; }

  ARTStyle_t* GetCurrentStyle() const { return current; }
  int GetKindMask() const { return kindMask; }
  int GetWholeStylePreview() const { return wholeStyle; }
  int GetCount() const { return count; }
  const XOMArray& GetTables() const { return tables; }
  const XOMArray& GetUnfilteredTables() const { return unfiltered; }

 private:
  StyleGridArea(WUXParent* parent, const char* name, const WUXResList& resources, BuildTag);
  // Appends the tables the list lacks and asks for a refill.
  void Append(XOMArray& list, RSTAbstract** added);
  void Watch(RSTAbstract* table);
  void Unwatch(RSTAbstract* table);
  void ListsChanged();
  static void RefillCB(XOMEvent* event);
  static void RealizeCB(XOMEvent* event);
  static void TableGoneCB(XOMEvent* event);

  XOMArray tables;
  XOMArray unfiltered;
  int count = 0;
  ARTStyle_t* current = nullptr;
  int kindMask = 31;
  int wholeStyle = 0;
  // Counts the changes of the table lists, so that a fill that handed the
  // toolkit its messages sees that the lists changed under it.
  unsigned listChanges = 0;
};
