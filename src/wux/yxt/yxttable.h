// The grid widget: a rectangle of cells with an optional heading column and
// heading row, drawn by the table itself into a pixmap with two scroll
// bars. It holds only the cells on screen and asks its owner for exactly
// those (TableDataFetch), unless it keeps every cell itself (container
// mode). The user selects, edits in place, copies and pastes, resizes and
// moves rows and columns; the owner learns of it through events.
#pragma once

#include <cstdint>

#include "base/xom/color.h"
#include "base/xom/rect.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/wuxapi.h"
#include "wux/yxt/yxtbitflags.h"
#include "wux/yxt/yxtcellmatrix.h"
#include "wux/yxt/yxttableprint.h"

// Declares one object that is at once a widget area, a matrix of row and column sizes and a source
// of text for printing. A redraw goes from DrawNow to DrawCells, which lets FetchData point the
// single store at the wanted block and ask the owner to fill it, and then paints from that store.
// The heading row and the heading column are addressed as index -1, next to data cells counted
// from 0. Outside container mode the store describes only the block fetched last, so cell pointers
// do not outlive a draw. Dragging in the headings is left to a friend helper, which calls back
// into the table to scroll, resize and highlight.
class WUXDrawContext;
class WUXPixmap;
class WUXPixmapEditor;
class WUXPopupItem;
class WUXScrollBar;
class XOMEvent;
class YXTTable;
class YXTTableDragHelper;

// SetupGridStyle uses values 0 to 8 as indexes into its table of border widths and border
// functions, so the order here and there must stay the same. WUXGridKeep changes neither widths
// nor function, and any other number gets the borders of WUXGridHeadings.
enum WUXGridStyle {
  WUXGridNone = 0,
  WUXGridLines = 1,
  WUXGridBoxes = 2,
  WUXGridFrames = 3,
  WUXGridRaised = 4,
  WUXGridIndented = 5,
  WUXGridDefault = 6,
  WUXGridButton = 7,
  WUXGridHeadings = 8,
  WUXGridKeep = 9
};

struct YXTCellPosition_t {
  int32_t column;
  int32_t row;
};

// Table, drawing context, column, row, background rectangle, cell record
// (or null), highlighted flag.
typedef void (*YXTHighlightPainter)(YXTTable* table, WUXDrawContext* context, int column, int row,
                                    const XOMRect* background, YXTCell_t* cell, int highlighted);
class YXTTableDrawBorderEvent;
// DrawCells calls this after a cell's background, image and text, with the clip set to the cell's
// background rectangle. The event is a local variable there, so the function must not keep its
// address. It may change the clip, because DrawCells sets or clears it again afterwards.
typedef void (*YXTBorderFunction)(YXTTable* table, YXTTableDrawBorderEvent* event);

class WUX_API YXTTable : public WUXArea, public YXTCellMatrix, public YXTPrintableTable {
 public:
  // The trailing 0 selects the constructor below, which takes a finished list, and MakeList
  // supplies that list.
  template <class... A>
  YXTTable(WUXParent* parent, const char* name, A... args) : YXTTable(parent, name, MakeList(args...), 0) {}
  YXTTable(WUXParent* parent, const char* name, const WUXResList& resources, int);
  ~YXTTable() override;

  const char* GetClassName() const override { return "YXTTable"; }
  int GetClassIndex() const override { return 31; }
  void SetVisible(int on) override;
  void ChangeGeometry() override;
  void Resize(int width, int height) override;

  virtual void SetupResources(const WUXResList& resources);
  // Null stands for the data cells now showing. A rectangle that starts at -1 in either direction
  // is a heading pass, which does not redraw the table frame.
  virtual void DrawCells(const XOMRect* cells);
  // DrawCells calls this last for each cell it paints, after the border and the cell's own
  // painter, so an override can draw over the finished cell.
  virtual void DrawHighlight(int, int) {}
  virtual int IsHighlighted(int column, int row);
  // The highlighted argument is also nonzero for the cell being edited, even when IsHighlighted
  // answers 0 for it.
  virtual void DrawCellBackground(const XOMRect* rect, int highlighted, int column, int row, YXTCell_t* cell);
  // The corner's pop-up "MainPopupPI" with "Print to file...", made on
  // first use.
  virtual WUXPopupItem* GetMainPopup();
  virtual void EditCell(int column, int row);
  virtual void EditNewCell(int column, int row);
  virtual int EditingWithCursorEnabled() { return editingWithCursor; }
  virtual void MoveFocusRect(int key, int modifiers);
  virtual void ProcessMouseOrKeyEvent(XOMEvent* event);
  virtual void TraverseAndEnterCell(XOMEvent* keyEvent);

  // The matrix's hooks.
  void SetSize(int columns, int rows) override;
  int IsRowVisible(int row) override;
  int IsColumnVisible(int column) override;
  void DimensionsHaveChanged() override;

  void SetValues(const WUXResList& resources);
  template <class... A>
  void Change(int firstKey, A... args) {
    // The arguments go on as given; unlike MakeList, this adds no wuxEnd behind them.
    SetValues(WUXResList(firstKey, args...));
  }
  void SetOptions(unsigned bits);
  unsigned GetOptions() const { return options; }
  void UseNLS(int on) { useNLS = on; }

  // Cells.
  YXTCell_t* GetYXTCell(int column, int row) { return store.GetYXTCell(column, row); }
  YXTCell_t* GetCellDefault() { return store.GetDefaultCell(); }
  template <class... A>
  int SetCellValues(int column, int row, int firstKey, A... args) {
    return SetCellValues(column, row, WUXResList(firstKey, args...));
  }
  int SetCellValues(int column, int row, const WUXResList& resources);
  int SetYXTCell(const WUXResList& resources, YXTCell_t* cell);
  int SetYXTCell(const YXTCell_t* source, YXTCell_t* target);
  void* GetCellValue(int column, int row, int key);
  template <class... A>
  void SetDefaultCellValues(int firstKey, A... args) {
    SetDefaultCellValues(WUXResList(firstKey, args...));
  }
  void SetDefaultCellValues(const WUXResList& resources);
  void ClearCell(int column, int row, int columnCount, int rowCount);
  void SetCellDefault(const YXTCell_t* cell);
  YXTCellData* GetCellData() { return &store; }

  // Cells and pixels.
  int GetCellRect(int column, int row, XOMRect* rect);
  int GetCellContentRect(int column, int row, XOMRect* rect);
  int GetCellHighlightRect(int column, int row, XOMRect* rect);
  int ScreenToCell(XOMEvent* event, int* column, int* row);
  int ScreenToCell(XOMRect* rect);
  int GetNumColumnsShowing();
  int GetNumRowsShowing();
  int GetStartX() const { return firstColumn; }
  int GetStartY() const { return firstRow; }
  // GetCellRect leaves this shift out. Callers add it to the x of any column but -1, since the row
  // headings do not scroll sideways.
  int GetXScrollOffset() const { return offsetActive ? hOffset : 0; }
  void GetMaximumTableSize(int* width, int* height);
  void GetMaximumTableSize(int* width, int* height, int withVertical, int withHorizontal);

  // Scrolling.
  void SetStartingCell(int column, int row);
  void MakeCellVisible(int column, int row);
  void SetContinuousScroll(int horizontal, int vertical);
  int GetContinuousScroll() const { return continuousScroll; }
  WUXScrollBar* GetHorizontalScrollBar() const { return hBar; }
  WUXScrollBar* GetVerticalScrollBar() const { return vBar; }
  WUXPixmap* GetPixmap() const { return pixmap; }
  WUXDrawContext* GetDrawContext() const { return context; }

  // Size.
  void SetWidth(int column, int outerWidth);
  void SetHeight(int row, int outerHeight);
  void ShowHeadings(int columnHeadings, int rowHeadings);
  int SetRowVisible(int row, int visible);
  int SetColumnVisible(int column, int visible);
  void DeleteColumn(int column);
  void DeleteRow(int row);
  void ResizeInNumberOfCells(int columns, int rows);
  void SetContainerMode(int on);
  int GetContainerMode() const { return containerMode; }
  void Enable(int on);
  int IsDrawingEnabled() const { return drawingEnabled; }

  // Drawing.
  void Draw(int now);
  void DrawFocusRect();
  void DrawTableFrame();
  void SetupGridStyle(int style);
  int GetGridStyle() const { return gridStyle; }

  // Highlight.
  void HighlightCell(int column, int row, int update, int select);
  void UnhighlightCell(int column, int row, int update, int select);
  void SetHighlight(int column, int row, int columnCount, int rowCount, int update, int clearFirst);
  void RemoveHighlight(int column, int row, int columnCount, int rowCount, int update);
  int* GetHighlightedRows(int* count);
  int* GetHighlightedColumns(int* count);
  YXTCellPosition_t* GetHighlightedCells(int* count);
  XOMRect GetHighlightRect() const { return XOMRect(0, 0, 0, 0); }
  static void RowSelectCB(XOMEvent* event);
  static void RowHeaderSelectCB(XOMEvent* event);

  // Focus and editing.
  void SetFocusRect(int column, int row);
  void GetActiveCell(int* column, int* row) const;
  void GetFocusCell(int* column, int* row) const;
  static int TraversalKey(int key);
  void EditText(int x, int y);
  void FinishEditText();
  int IsEditing() const;
  WUXPixmapEditor* GetEditor() const { return editor; }
  void Cut();
  void Copy();
  void Paste();
  int AreColumnsBeingResized();

  // Writing cells to a text file (the print panel, or directly).
  void PopupPrintPanel() { YXTPopupPrintPanel(this); }
  int PrintContents(const char* fileName, const XOMRect& cells) { return YXTPrintContents(this, fileName, cells); }
  int GetPrintRows() const override { return rows; }
  int GetPrintColumns() const override { return columns; }
  // The range is tested before the bit set is read, so the heading row, -1, and rows past the end
  // count as not hidden.
  int IsRowHidden(int row) const override { return row >= 0 && row < rows && hiddenRows.IsSet(row); }
  int IsColumnHidden(int column) const override {
    return column >= 0 && column < columns && hiddenColumns.IsSet(column);
  }
  int ShowsRowHeadings() const override { return showRowHeadings; }
  int ShowsColumnHeadings() const override { return showColumnHeadings; }
  void GetShownCells(int* firstShownColumn, int* firstShownRow, int* columnCount, int* rowCount) const override;
  // The first argument picks one of three print stores, 0 to 2; GetPrintText must be given the
  // same number to read the texts back.
  void FetchForPrint(int store, int column, int row, int columnCount, int rowCount) override;
  const char* GetPrintText(int store, int column, int row) const override;

  // The drawing operations' colours, for painters and border functions.
  const XOMColor& GetLightColor() const { return light; }
  const XOMColor& GetDarkColor() const { return dark; }
  const XOMColor& GetBackgroundColor() const { return background; }

 protected:
  // With a second store, the texts and justifications fetched are also copied there, where the
  // next fetch into the table's own store cannot disturb them.
  void FetchData(const XOMRect* cells, YXTCellData* second);
  // The store's texts and justifications of the cells, copied into another.
  void CopyTexts(const XOMRect& cells, YXTCellData* second);

 private:
  friend class YXTTableDragHelper;
  template <class... A>
  static WUXResList MakeList(A... args) {
    // Registration runs before the WUXResList is built, so the keys are registered in time even
    // for the first table made this way.
    RegisterKeys();
    return WUXResList(wuxKeyFromList, args..., wuxEnd);
  }
  static void RegisterKeys();
  static void CleanupDefaults();
  void RepositionElements();
  void DrawNow();
  void RecalculateScrollBars();
  int DataX();
  int DataY();
  int UsableHeight();
  void SendUpdate();
  void SendSelect();
  void FinishEdit();
  void SetupForEditing(int column, int row, XOMEvent* event);
  void ProcessMultiSelection(int column, int row, XOMEvent* event);
  void RowSelect(int row, int modifiers);
  int RowHighlighted(int row);
  // The bit of a cell, or -1 for one the sets cannot hold.
  int64_t BitOf(int column, int row) const;
  void SizeHighlight(BITFlags* set, int64_t bit);
  void MergeDragged();
  void ShiftCellsLeft(int column);
  void ShiftCellsUp(int row);
  void HorizontalScroll(int value);
  void VerticalScroll(int value);
  static void UpdateCB(XOMEvent* event);
  static void OriginCB(XOMEvent* event);
  static void PixmapCB(XOMEvent* event);
  static void RedrawRequestCB(XOMEvent* event);
  static void BarCB(XOMEvent* event);
  static void TextChangedCB(XOMEvent* event);
  static void PopupGoneCB(XOMEvent* event);

  WUXDrawContext* context = nullptr;
  WUXPixmapEditor* editor = nullptr;
  // DrawFocusRect reads x as the focus column and y as the focus row; these are cell indexes, not
  // pixels.
  XOMRect focus{0, 0, 1, 1};
  BITFlags highlighted;
  BITFlags dragged;
  YXTBorderFunction borderFunction = nullptr;
  // -100 means that no cell is being edited. -1 could not serve for this, because it is the index
  // of the headings.
  int32_t editColumn = -100, editRow = -100;
  // Starts at 0, and until it is set DrawNow and DrawCells return without painting or fetching.
  int drawingEnabled = 0;
  XOMColor white{255, 255, 255}, dataGrey{240, 240, 240}, black{0, 0, 0};
  // When set, FetchData returns at once and the owner is not asked for cells; drawing and printing
  // use what the store already holds.
  int containerMode = 0;
  int multiSelection = 0;
  int32_t activeColumn = -1, activeRow = -1;
  // The cells that painting reads. Outside container mode its rectangle changes with each pass, so
  // during one redraw it holds the corner, then each heading strip, then the data block.
  YXTCellData store;
  int32_t firstColumn = 0, firstRow = 0;
  int32_t anchorRow = -1, endRow = -1;
  int showColumnHeadings = 1, showRowHeadings = 1;
  int gridStyle = WUXGridDefault;
  // The default highlightText is white because DrawCellBackground fills a highlighted cell with
  // black unless a highlightPainter is set.
  XOMColor light{230, 230, 230}, highlightText{255, 255, 255}, dark{64, 64, 64}, foreground{0, 0, 0},
      background{255, 255, 255};
  WUXScrollBar* hBar = nullptr;
  WUXScrollBar* vBar = nullptr;
  WUXPixmap* pixmap = nullptr;
  // hOffset counts only while offsetActive is set. It is added to the x of data cells and column
  // headings, so a negative value moves them left under the row headings.
  int offsetActive = 0, hOffset = 0, continuousScroll = 0;
  int useNLS = 1;
  int editingWithCursor = 0;
  YXTTableDragHelper* dragHelper = nullptr;
  // The helper reads 0x10 as resizing rows, 0x20 as resizing columns, 0x40 as moving rows and 0x80
  // as moving columns, and DrawFocusRect reads 0x1 as showing the focus frame. The default 0x823
  // is 0x800 + 0x20 + 0x2 + 0x1, so the focus frame and column resizing start on, while row
  // resizing and both kinds of moving start off.
  unsigned options = 0x823;
  // Belongs to the parent, which may destroy it first; PopupGoneCB then sets this back to null.
  WUXPopupItem* mainPopup = nullptr;
  // What printing fetched: the heading row, a slice's data cells and its
  // heading cells.
  YXTCellData printStores[3];
  // When set, it paints the background of highlighted cells in place of the black fill.
  YXTHighlightPainter highlightPainter = nullptr;
  int setUp = 0;
  int sized = 0;
};
