// The geometry of a table (rows, columns, their sizes, borders, margins and
// hidden rows and columns, and walking from cell to cell) and the store of
// the cells a table holds at one time. Coordinates are (column, row);
// column -1 is the row-heading column and row -1 the column-heading row.
#pragma once

#include <cstdint>

#include "base/xom/rect.h"
#include "wux/wuxapi.h"
#include "wux/yxt/yxtbitflags.h"
#include "wux/yxt/yxtcell.h"

class WUXResList;

enum WUXDirection { WUXDirUp = 0, WUXDirDown = 1, WUXDirLeft = 2, WUXDirRight = 3 };
// The corners of WUXJustify, which names only its first five values.
enum { WUXJTopLeft = 5, WUXJTopRight = 6, WUXJBottomLeft = 7, WUXJBottomRight = 8 };

class WUX_API YXTCellMatrix {
 public:
  YXTCellMatrix() = default;
  YXTCellMatrix(const YXTCellMatrix&) = delete;
  YXTCellMatrix& operator=(const YXTCellMatrix&) = delete;

  virtual void SetSize(int columns, int rows);
  virtual int IsRowVisible(int row);
  virtual int IsColumnVisible(int column);
  virtual ~YXTCellMatrix();
  // Told of every change of the geometry.
  virtual void DimensionsHaveChanged() = 0;

  void SetValues(const WUXResList& resources);
  void SetContentWidth(int column, int width);
  void SetContentHeight(int row, int height);
  void SetWidth(int column, int outerWidth);
  void SetHeight(int row, int outerHeight);
  void SetDefaultCellSize(int width, int height);
  int GetContentWidth(int column);
  int GetContentHeight(int row);
  int GetCellWidth(int column);
  int GetCellHeight(int row);
  void CellRectToContentRect(int column, int row, XOMRect* rect);
  int GetMinimumWidth();
  int GetMinimumHeight();
  int SetRowVisible(int row, int visible);
  int SetColumnVisible(int column, int visible);
  void GetNextCell(int direction, int column, int row, int* outColumn, int* outRow, int count);
  void GetFirstCell(int* column, int* row) { GetNextCell(WUXDirRight, -1, 0, column, row, 1); }
  void GetLastCell(int* column, int* row) { GetNextCell(WUXDirLeft, columns, rows - 1, column, row, 1); }
  int TableEmpty() const { return rows == 0 && columns == 0; }

  int GetRows() const { return rows; }
  int GetColumns() const { return columns; }
  int GetDefaultWidth() const { return defaultWidth; }
  int GetDefaultHeight() const { return defaultHeight; }
  int GetTableMarginWidth() const { return tableMarginWidth; }
  int GetTableMarginHeight() const { return tableMarginHeight; }
  int GetLeftBorderWidth(int = 0) const { return leftBorder; }
  int GetRightBorderWidth(int = 0) const { return rightBorder; }
  int GetTopBorderHeight(int = 0) const { return topBorder; }
  int GetBottomBorderHeight(int = 0) const { return bottomBorder; }
  int GetMarginWidth(int = 0) const { return marginWidth; }
  int GetMarginHeight(int = 0) const { return marginHeight; }
  // The per-column widths, null until one column has its own.
  const int32_t* GetColumnWidths() const { return columnWidths; }
  const int32_t* GetRowHeights() const { return rowHeights; }

 protected:
  int32_t rows = 0;
  int32_t columns = 0;
  int32_t defaultWidth = 10;
  int32_t defaultHeight = 10;
  int32_t* rowHeights = nullptr;
  int32_t* columnWidths = nullptr;
  int32_t marginWidth = 1;
  int32_t marginHeight = 1;
  int32_t rightBorder = 3;
  int32_t bottomBorder = 3;
  int32_t leftBorder = 1;
  int32_t topBorder = 1;
  int32_t tableMarginWidth = 1;
  int32_t tableMarginHeight = 1;
  int32_t headingWidth = 10;
  int32_t headingHeight = 10;
  BITFlags hiddenRows;
  BITFlags hiddenColumns;

 private:
  void ResizeArrays(int newColumns, int newRows);
};

class WUX_API YXTCellData {
 public:
  YXTCellData() = default;
  ~YXTCellData();
  YXTCellData(const YXTCellData&) = delete;
  YXTCellData& operator=(const YXTCellData&) = delete;

  YXTCell_t* GetYXTCell(int column, int row);
  void SetOffset(int firstColumn, int firstRow);
  void Resize(int columnCount, int rowCount);
  void SetRect(const XOMRect& rect);
  void ClearAllCells(int reinitialise);
  void InitDefaults(YXTCell_t* cell) const;
  void ClearCell(int column, int row);
  static void ClearYXTCell(YXTCell_t* cell);
  static void NULLYXTCell(YXTCell_t* cell);
  void Empty();
  int64_t GetCapacity() const { return int64_t{window.width} * window.height; }
  const XOMRect& GetWindow() const { return window; }
  YXTCell_t* GetCells() const { return cells; }
  YXTCell_t* GetDefaultCell() { return &defaultCell; }

  // Applies the cell keys of the list (20, 13, 19, 18, 37, 14, 1, 1025,
  // 1026); with lookUp the text goes through the message catalogue first.
  // 1 when one of them was present.
  static int ApplyResources(const WUXResList& resources, YXTCell_t* cell, int lookUp);
  // Attributes always, contents only where the source has them, copied.
  static int ApplyCell(const YXTCell_t* source, YXTCell_t* target);
  // The target becomes exactly what the source holds (copies), nothing of
  // its own kept.
  static void TakeOver(const YXTCell_t* source, YXTCell_t* target);

 private:
  XOMRect window{0, 0, 0, 0};
  YXTCell_t* cells = nullptr;
  YXTCell_t defaultCell{};
};
