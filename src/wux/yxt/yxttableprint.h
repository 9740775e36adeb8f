// Writing a rectangle of a table's cells to a plain text file: the cells
// are fetched from the table's owner in slices and written as right-aligned
// columns separated by blanks. One panel for the whole process asks for
// the file and the rows and columns; the table's main pop-up reaches it.
#pragma once

#include "base/xom/rect.h"
#include "wux/wuxapi.h"

class WUXParent;
class WUXPopupItem;
class WUXWindow;

// What the writer and the panel need of a table. Rows and columns count
// from 0; column -1 is the heading column, row -1 the heading row.
class WUX_API YXTPrintableTable {
 public:
  virtual ~YXTPrintableTable() = default;
  virtual int GetPrintRows() const = 0;
  virtual int GetPrintColumns() const = 0;
  virtual int IsRowHidden(int row) const = 0;
  virtual int IsColumnHidden(int column) const = 0;
  virtual int ShowsRowHeadings() const = 0;
  virtual int ShowsColumnHeadings() const = 0;
  // The first row and column on screen and how many are on screen.
  virtual void GetShownCells(int* firstColumn, int* firstRow, int* columns, int* rows) const = 0;
  // Asks the owner for the rectangle's texts into one of two print stores
  // (0 the heading row, 1 the slice); earlier texts of that store go.
  virtual void FetchForPrint(int store, int column, int row, int columns, int rows) = 0;
  // A text of the last fetch into the store, null where there is none.
  virtual const char* GetPrintText(int store, int column, int row) const = 0;
};

// Writes the cells (x first column, y first row, width columns, height
// rows); 1 written, 0 when the file could not be made (nothing written).
WUX_API int YXTPrintContents(YXTPrintableTable* table, const char* fileName, const XOMRect& cells);
// Shows the print panel for the table.
WUX_API void YXTPopupPrintPanel(YXTPrintableTable* table);
// The panel's window, null before its first showing.
WUX_API WUXWindow* YXTGetPrintPanelWindow();
// Forgets the table (it is going away) if the panel shows it.
WUX_API void YXTForgetPrintTable(YXTPrintableTable* table);
// The table's main pop-up "MainPopupPI" with its "Print to file..." item.
WUX_API WUXPopupItem* YXTMakeTableMainPopup(WUXParent* parent, YXTPrintableTable* table);
