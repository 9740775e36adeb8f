// The table through which the user sees and edits the classes of a class
// list: one row per class with its value, name, colour and description,
// and either the signature's threshold, bias and imported state or whether
// the class mean and ellipse are plotted in the table's window. It follows
// the list's class events, sorts its rows by any column, marks duplicate
// names and colours in red and opens a colour editor for a class.
#pragma once

#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"
#include "wux/yxt/yxttable.h"

class JMSClassListInitPanel;
class TYRNClassInfo;
class TYRNClassInfoList;
class TYRNMapLayer;
class TYRNObject;
class WUXPopupItem;
class WUXWindow;

class ZYQ_API TYRNYXTClassListTable : public YXTTable {
 public:
  // The columns that every mode shows first.
  enum { kValueColumn = 0, kNameColumn = 1, kColorColumn = 2, kThresholdColumn = 3, kBiasColumn = 4 };
  enum { kImportedColumn = 5, kPlotMeanColumn = 3, kPlotEllipseColumn = 4 };

  template <class... A>
  TYRNYXTClassListTable(WUXParent* parent, const char* name, A... args) : YXTTable(parent, name, args...) {
    Construct();
  }
  ~TYRNYXTClassListTable() override;
  const char* GetClassName() const override { return "TYRNYXTClassListTable"; }

  // Attaches the list (null: none); returns the class left highlighted.
  TYRNClassInfo* SetClassList(TYRNClassInfoList* list);
  TYRNClassInfoList* GetClassList() const { return classList; }
  void SetSignatureColumns(int on);
  void SetPlotColumns(int on);
  int HasSignatureColumns() const { return signatureColumns; }
  int HasPlotColumns() const { return plotColumns; }
  void SetEditable(int on);
  void SetShowReserved(int on) { showReserved = on; }
  void SetFollowCurrent(int on) { followCurrent = on; }
  void SetMultiSelect(int on);

  // The shown rows: every class, or those not reserved.
  int GetRowCount() const;
  TYRNClassInfo* GetRowClass(int row) const;
  // The row a class is shown in, or -1.
  int GetClassRow(TYRNClassInfo* classInfo) const;
  int GetDescriptionColumn() const;
  TYRNClassInfo* GetFirstSelectedClass();
  void GetSelectedClasses(XOMArray* out);
  void HighlightClass(TYRNClassInfo* classInfo, int select, int makeVisible);
  // Sorts the rows by a column as a click on its heading does.
  void SortByColumn(int column);
  void EditClassColor(TYRNClassInfo* classInfo);
  // Highlights the class of the pixel under the active viewer's cursor in
  // the map layer's class image.
  void SelectClassAtCursor(TYRNMapLayer* mapLayer);
  // Opens the class merge panel on the list with the selected classes.
  void MergeSelected();
  void ResizeToColumns(double columns);
  void LayoutColumns();
  WUXPopupItem* GetMeansMenu() const { return meansMenu; }
  WUXPopupItem* GetEllipseMenu() const { return ellipseMenu; }

  // Hue, then saturation, then value of the hexcone model, ascending.
  static int CompareColors(TYRNClassInfo* a, TYRNClassInfo* b);
  static void SelectionPainter(YXTTable* table, WUXDrawContext* context, int column, int row, const XOMRect* background,
                               YXTCell_t* cell, int highlighted);

  // The "Init" command: the table's one class list initialisation panel,
  // made on first use and pointed at the table's list, popped up.
  void OpenInitPanel();
  JMSClassListInitPanel* GetInitPanel() const { return initPanel; }
  static void ClassListInitCB(XOMEvent* event);

  static void FetchCB(XOMEvent* event);
  static void HeadingClickCB(XOMEvent* event);
  static void PlotClickCB(XOMEvent* event);
  static void CellEditCB(XOMEvent* event);
  static void ManagerCB(XOMEvent* event);
  static void ClassCreationCB(XOMEvent* event);
  static void ClassDeletionCB(XOMEvent* event);
  static void SigChangeCB(XOMEvent* event);
  static void ClassListDestroyCB(XOMEvent* event);
  static void ColorAppliedCB(XOMEvent* event);
  static void ColorPopdownCB(XOMEvent* event);
  static void ColorPanelDestroyCB(XOMEvent* event);
  static void AllMeansCB(XOMEvent* event);
  static void NoMeansCB(XOMEvent* event);
  static void SelectedMeansCB(XOMEvent* event);
  static void AllEllipsesCB(XOMEvent* event);
  static void NoEllipsesCB(XOMEvent* event);
  static void SelectedEllipsesCB(XOMEvent* event);

 private:
  void Construct();
  void AttachList();
  void DetachList();
  void ReloadRows();
  void Redraw() { Draw(1); }
  int IsShown(TYRNClassInfo* classInfo) const;
  void FillDataCells(int firstRow, int lastRow, int firstColumn, int lastColumn);
  // Sets the mean (0) or ellipse (1) plot of every signed class: all on,
  // all off, or on for the selected classes only.
  void PlotAll(int ellipse, int mode);
  XOMObject* PlotWindow() const;

  TYRNClassInfoList* classList = nullptr;
  JMSClassListInitPanel* initPanel = nullptr;
  XOMArray rows;
  int editable = 1;
  WUXPopupItem* meansMenu = nullptr;
  WUXPopupItem* ellipseMenu = nullptr;
  int signatureColumns = 1;
  int plotColumns = 0;
  int duplicatesStale = 0;
  int followCurrent = 0;
  int showReserved = 0;
  int multipleSelection = 0;
};
