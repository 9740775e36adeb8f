// The views of the representation editor's style table: how the rows of
// styles are laid out, sorted and drawn (a detailed view with a drawn
// preview, the key, the description and a feature count, and an icon
// layout), the manager that owns them and knows the current one, and the
// count of a data layer's shapes per style key that the Count column shows.
#pragma once

#include <memory>
#include <string>

#include "cv/styles/crecolumns.h"
#include "platform/export/zyqapi.h"
#include "wux/parent.h"

class RSTAbstract;
class RSTPreview;
class RSTWorking;
class TYRNMapLayer;
class WUXPixmapButton;
class YXTTable;
struct CREStyleRow;
struct GDBLayer_t;

// The localised name of the table's unit.
ZYQ_API const char* RSTUnitName(RSTAbstract* table);

class ZYQ_API CRERSTTableView {
 public:
  CRERSTTableView(YXTTable* table, const char* name, const char* hint, CREColumnSet* columns);
  virtual ~CRERSTTableView();
  CRERSTTableView(const CRERSTTableView&) = delete;
  CRERSTTableView& operator=(const CRERSTTableView&) = delete;

  virtual int IsSortable() const { return 0; }
  virtual void ActivateView() = 0;
  virtual void SetCountInfo(TYRNMapLayer* layer, GDBLayer_t* dataLayer);
  virtual const char* GetIcon() const = 0;
  // The row record shown at the cell, or null.
  virtual CREStyleRow* GetEntry(int column, int tableRow);
  virtual void Sort() {}
  virtual void FillTable(int, int, int, int) {}
  virtual void DrawEntry(CREStyleRow*, int) {}
  // Gives each shown column its width from the table's client width.
  virtual void Resize(YXTTable* table);
  virtual void EnterEditMode(CREStyleRow*) {}
  virtual void InitializePreviewParam(RSTAbstract**, int, TYRNMapLayer*) {}
  virtual int GetPrimitiveKind() const { return 6; }

  // The preview aspect is one setting of the whole program: relative
  // sizes, or each style fitted to its picture.
  static int SetRelativePreview(int flag);
  static void TogglePreview();
  static int IsRelativePreview();

  void SetField(const char* fieldName);
  void SetEntries(CREStyleRow** rows, int count);
  void SortByColumn(int column);
  void SetSortOrder(int ascending) { this->ascending = ascending ? 1 : 0; }
  void ToggleSortOrder() { ascending = !ascending; }
  void SetSortEnabled(int on) { sortEnabled = on ? 1 : 0; }
  WUXPixmapButton* GetWUXPixmapButton(WUXParent* parent);

  const char* GetName() const { return name; }
  const char* GetHint() const { return hint; }
  int GetSortColumn() const { return sortColumn; }
  int IsAscending() const { return ascending; }
  CREColumnSet* GetColumns() const { return columns.get(); }
  YXTTable* GetTable() const { return table; }
  TYRNMapLayer* GetLayer() const { return layer; }
  GDBLayer_t* GetDataLayer() const { return dataLayer; }
  CREStyleRow** GetRows() const { return rows; }
  int GetRowCount() const { return rowCount; }
  const char* GetField() const { return hasField ? fieldName.c_str() : nullptr; }

 protected:
  const char* name;
  const char* hint;
  WUXPixmapButton* button = nullptr;
  int sortColumn = -1;
  int ascending = 1;
  std::unique_ptr<CREColumnSet> columns;
  YXTTable* table;
  TYRNMapLayer* layer = nullptr;
  GDBLayer_t* dataLayer = nullptr;
  CREStyleRow** rows = nullptr;
  int rowCount = 0;
  std::string fieldName;
  int hasField = 0;
  int sortEnabled = 1;
};

class ZYQ_API CRERSTTableDetailedView : public CRERSTTableView {
 public:
  explicit CRERSTTableDetailedView(YXTTable* table);
  ~CRERSTTableDetailedView() override;

  int IsSortable() const override { return 1; }
  void ActivateView() override;
  void SetCountInfo(TYRNMapLayer* layer, GDBLayer_t* dataLayer) override;
  const char* GetIcon() const override { return "cv_hand.bmp"; }
  void Sort() override;
  void FillTable(int firstRow, int lastRow, int firstColumn, int lastColumn) override;
  void DrawEntry(CREStyleRow* row, int tableRow) override;
  void EnterEditMode(CREStyleRow* row) override;
  void InitializePreviewParam(RSTAbstract** tables, int count, TYRNMapLayer* layer) override;
  int GetPrimitiveKind() const override { return primitiveKind; }

  double GetUserScale() const { return userScale; }
  double GetDefaultScale() const { return defaultScale; }

 private:
  RSTAbstract* PaperTable(RSTAbstract* rst);
  double userScale = 0;
  double defaultScale = 0;
  RSTWorking* workingCopy = nullptr;
  RSTAbstract* copiedTable = nullptr;
  int primitiveKind = 6;
  int primitiveFixed = 0;
  TYRNMapLayer* fixedLayer = nullptr;
  std::unique_ptr<RSTPreview> preview;
};

class ZYQ_API CRERSTTableIconView : public CRERSTTableView {
 public:
  explicit CRERSTTableIconView(YXTTable* table);
  void ActivateView() override;
  const char* GetIcon() const override { return "cv_areaview.bmp"; }
  CREStyleRow* GetEntry(int column, int tableRow) override;
  void Resize(YXTTable*) override {}
};

class ZYQ_API CRERSTTableViewManager : public WUXArea {
 public:
  CRERSTTableViewManager(WUXParent* parent, const char* name, YXTTable* table);
  ~CRERSTTableViewManager() override;
  const char* GetClassName() const override { return "CRERSTTableViewManager"; }

  void SetCurrentView(CRERSTTableView* view);
  CRERSTTableView* GetCurrentView() const { return current; }
  CRERSTTableView* GetView(int index) const { return index >= 0 && index < 2 ? views[index] : nullptr; }
  void FillTable(int firstRow, int lastRow, int firstColumn, int lastColumn);
  void SetCountInfo(TYRNMapLayer* layer, GDBLayer_t* dataLayer);

 private:
  CRERSTTableView* views[2] = {nullptr, nullptr};
  CRERSTTableView* current = nullptr;
  YXTTable* table;
  WUXParent* buttonParent = nullptr;
};

// Counts the data layer's shapes by the key of the user table's style their
// field value names (the field's text, or the shape id for "<Shape Id>"),
// and gives each row the count of its key; rows of other tables get the
// count of the default style of their shapes' kind (codes 0 point, 1 line,
// 2 area). Without a data layer every count is 0.
ZYQ_API void CRECountRows(CREStyleRow** rows, int count, RSTAbstract* userTable, GDBLayer_t* dataLayer,
                          const char* fieldName);
