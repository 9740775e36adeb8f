// The matrix's row and column sizes, minimum sizes, hidden rows and
// columns and the walk to the next visible cell; the cell store's offset,
// resizing, clearing and the resources applied to a cell.
#include "wux/yxt/yxtcellmatrix.h"

#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/xom/color.h"
#include "wux/image.h"
#include "wux/resources.h"
#include "wux/yxt/yxtresources.h"

namespace {

// A new array of count entries, the first `keep` taken from the old one
// and the rest -1; the old one is freed.
int32_t* Regrow(int32_t* old, int oldCount, int count) {
  // At least one entry is allocated, so a count of 0 does not depend on what malloc(0) returns. An
  // entry of -1 means the default size applies: {20, 30} regrown to 4 gives {20, 30, -1, -1}, and
  // regrown to 1 gives {20}.
  auto* grown = static_cast<int32_t*>(malloc(sizeof(int32_t) * (count > 0 ? count : 1)));
  for (int i = 0; i < count; ++i) grown[i] = i < oldCount && old ? old[i] : -1;
  free(old);
  return grown;
}

// The copy comes from strdup and has to be released with free, while the colour and image copies
// below need delete. Null stays null in all three.
char* CopyText(const char* text) { return text ? strdup(text) : nullptr; }
XOMColor* CopyColor(const XOMColor* c) { return c ? new XOMColor(*c) : nullptr; }
WUXImage* CopyImage(const WUXImage* i) { return i ? new WUXImage(*i) : nullptr; }

}  // namespace

// --- the matrix ----------------------------------------------------------------------

YXTCellMatrix::~YXTCellMatrix() {
  free(rowHeights);
  free(columnWidths);
}

// Must run before columns and rows are updated, because Regrow takes the old lengths from them.
// Size arrays that do not exist yet stay null, while the hidden flags are resized in any case.
void YXTCellMatrix::ResizeArrays(int newColumns, int newRows) {
  if (columnWidths && newColumns != columns) columnWidths = Regrow(columnWidths, columns, newColumns);
  if (rowHeights && newRows != rows) rowHeights = Regrow(rowHeights, rows, newRows);
  hiddenColumns.SetSize(newColumns);
  hiddenRows.SetSize(newRows);
}

void YXTCellMatrix::SetSize(int newColumns, int newRows) {
  ResizeArrays(newColumns, newRows);
  // Compared before the assignments below, which would make old and new equal.
  const bool changed = newColumns != columns || newRows != rows;
  columns = newColumns;
  rows = newRows;
  if (changed) DimensionsHaveChanged();
}

void YXTCellMatrix::SetValues(const WUXResList& list) {
  bool changed = false;
  // Either key is enough; the missing count keeps its current value. The counts are applied first,
  // so the same list can also give a size to a row or column it has just added.
  if (list.Exist(YXTResColumns) || list.Exist(YXTResRows)) {
    const int c = list.GetInt(YXTResColumns, columns), r = list.GetInt(YXTResRows, rows);
    ResizeArrays(c, r);
    columns = c;
    rows = r;
    changed = true;
  }
  if (list.Exist(YXTResCellWidth)) {
    // The heading column follows the cell width here; a heading width of its own has to be set
    // afterwards, through column -1.
    defaultWidth = headingWidth = list.GetInt(YXTResCellWidth, defaultWidth);
    changed = true;
  }
  if (list.Exist(YXTResCellHeight)) {
    defaultHeight = headingHeight = list.GetInt(YXTResCellHeight, defaultHeight);
    changed = true;
  }
  // Both keys are needed. SetContentHeight reports its own change, so the changed flag is left
  // alone, and one list can cause several DimensionsHaveChanged calls.
  if (list.Exist(YXTResRow) && list.Exist(YXTResRowHeight))
    SetContentHeight(list.GetInt(YXTResRow, 0), list.GetInt(YXTResRowHeight, -1));
  if (list.Exist(YXTResColumn) && list.Exist(YXTResColumnWidth))
    SetContentWidth(list.GetInt(YXTResColumn, 0), list.GetInt(YXTResColumnWidth, -1));
  const struct {
    int key;
    int32_t* field;
  } borders[] = {{YXTResLeftBorder, &leftBorder},
                 {YXTResRightBorder, &rightBorder},
                 {YXTResTopBorder, &topBorder},
                 {YXTResBottomBorder, &bottomBorder}};
  for (const auto& b : borders)
    if (list.Exist(b.key)) {
      *b.field = list.GetInt(b.key, *b.field);
      changed = true;
    }
  if (changed) DimensionsHaveChanged();
}

// Negative widths are refused, so the -1 marker cannot be written through here and a column that
// has its own width cannot return to the default this way.
void YXTCellMatrix::SetContentWidth(int column, int width) {
  if (width < 0) return;
  int32_t* slot = nullptr;
  if (column == -1) {
    slot = &headingWidth;
  } else if (column >= 0 && column < columns) {
    // The array appears with the first column that gets its own width; the other entries start at
    // -1 and go on using the default.
    if (!columnWidths) columnWidths = Regrow(nullptr, 0, columns);
    slot = &columnWidths[column];
  }
  // An index out of range leaves slot null and changes nothing. Storing a width equal to the
  // default still counts as a change when the entry was -1, because the column then stops
  // following the default.
  if (!slot || *slot == width) return;
  *slot = width;
  DimensionsHaveChanged();
}

void YXTCellMatrix::SetContentHeight(int row, int height) {
  if (height < 0) return;
  int32_t* slot = nullptr;
  if (row == -1) {
    slot = &headingHeight;
  } else if (row >= 0 && row < rows) {
    if (!rowHeights) rowHeights = Regrow(nullptr, 0, rows);
    slot = &rowHeights[row];
  }
  if (!slot || *slot == height) return;
  *slot = height;
  DimensionsHaveChanged();
}

// The reverse of GetCellWidth. With the initial margin 1 and borders 1 and 3, an outer width of 26
// gives 26 - 2 - 1 - 3 = 20 for the content. An outer width smaller than the frame is stored as 0,
// which makes the whole column take no space.
void YXTCellMatrix::SetWidth(int column, int outerWidth) {
  const int content = outerWidth - 2 * marginWidth - leftBorder - rightBorder;
  SetContentWidth(column, content < 0 ? 0 : content);
}

void YXTCellMatrix::SetHeight(int row, int outerHeight) {
  const int content = outerHeight - 2 * marginHeight - topBorder - bottomBorder;
  SetContentHeight(row, content < 0 ? 0 : content);
}

void YXTCellMatrix::SetDefaultCellSize(int width, int height) {
  defaultWidth = headingWidth = width;
  defaultHeight = headingHeight = height;
}

// The heading column is answered before the range test, which would reject -1. A hidden or unknown
// column has width 0, and an entry of -1 falls back to the default.
int YXTCellMatrix::GetContentWidth(int column) {
  if (column == -1) return headingWidth;
  if (column < 0 || column >= columns || !IsColumnVisible(column)) return 0;
  return columnWidths && columnWidths[column] >= 0 ? columnWidths[column] : defaultWidth;
}

int YXTCellMatrix::GetContentHeight(int row) {
  if (row == -1) return headingHeight;
  if (row < 0 || row >= rows || !IsRowVisible(row)) return 0;
  return rowHeights && rowHeights[row] >= 0 ? rowHeights[row] : defaultHeight;
}

int YXTCellMatrix::GetCellWidth(int column) {
  const int content = GetContentWidth(column);
  // No content means no borders or margins either, so a hidden column adds nothing to a sum of
  // widths.
  return content == 0 ? 0 : leftBorder + content + 2 * marginWidth + rightBorder;
}

int YXTCellMatrix::GetCellHeight(int row) {
  const int content = GetContentHeight(row);
  return content == 0 ? 0 : topBorder + content + 2 * marginHeight + bottomBorder;
}

// Changes the rectangle in place. Only its position is used; the size comes from the matrix. With
// the initial margins and borders, a cell at (100, 50) has its content at (102, 52).
void YXTCellMatrix::CellRectToContentRect(int column, int row, XOMRect* rect) {
  rect->Set(rect->x + leftBorder + marginWidth, rect->y + topBorder + marginHeight, GetContentWidth(column),
            GetContentHeight(row));
}

int YXTCellMatrix::GetMinimumWidth() {
  int least;
  if (!columnWidths) {
    // No column has its own width, so all visible ones are equally wide: 1 + 2 + 3 + 10 = 16 with
    // the initial values.
    least = leftBorder + 2 * marginWidth + rightBorder + defaultWidth;
  } else {
    least = GetCellWidth(0);
    // Hidden columns are left out because their width of 0 would win the comparison.
    for (int c = 1; c < columns; ++c)
      if (IsColumnVisible(c) && GetCellWidth(c) < least) least = GetCellWidth(c);
  }
  // The result is at least 1, even when the widths are 0.
  return least <= 0 ? 1 : least;
}

int YXTCellMatrix::GetMinimumHeight() {
  int least;
  if (!rowHeights) {
    least = topBorder + 2 * marginHeight + bottomBorder + defaultHeight;
  } else {
    least = GetCellHeight(0);
    for (int r = 1; r < rows; ++r)
      if (IsRowVisible(r) && GetCellHeight(r) < least) least = GetCellHeight(r);
  }
  return least <= 0 ? 1 : least;
}

// Only the flag changes, so the row gets its old height back when shown again. Listeners are told
// even if the row was already in that state; an index out of range returns 0 and tells nobody.
int YXTCellMatrix::SetRowVisible(int row, int visible) {
  DebugOver(2, "<YXTCellMatrix::SetRowVisible(%d,%d)\n", row, visible);
  if (row < 0 || row >= rows) return 0;
  if (visible)
    hiddenRows.Clear(row, 1);
  else
    hiddenRows.Set(row, 1);
  DimensionsHaveChanged();
  return 1;
}

int YXTCellMatrix::SetColumnVisible(int column, int visible) {
  DebugOver(2, "<YXTCellMatrix::SetColumnVisible(%d,%d)\n", column, visible);
  if (column < 0 || column >= columns) return 0;
  if (visible)
    hiddenColumns.Clear(column, 1);
  else
    hiddenColumns.Set(column, 1);
  DimensionsHaveChanged();
  return 1;
}

int YXTCellMatrix::IsRowVisible(int row) { return row >= 0 && row < rows && !hiddenRows.IsSet(row); }
int YXTCellMatrix::IsColumnVisible(int column) {
  return column >= 0 && column < columns && !hiddenColumns.IsSet(column);
}

// The outputs start as the given cell and move on with each visible cell found, so they hold the
// start when there is none. An empty table or a count below 1 leaves them untouched.
void YXTCellMatrix::GetNextCell(int direction, int column, int row, int* outColumn, int* outRow, int count) {
  if (!outColumn || !outRow || count <= 0 || rows == 0 || columns == 0) return;
  *outColumn = column;
  *outRow = row;
  // A single step wraps round the table, while a longer move stops at the edge on the last visible
  // cell. With 5 columns and column 2 hidden, moving right from column 0 by 3 passes 1, 3 and 4;
  // moving by 10 also ends at 4.
  const bool wrap = count == 1;
  int c = column, r = row, found = 0;
  // Each step visits one cell; a full round over every cell (and the
  // start) means nothing else is visible.
  const int64_t limit = int64_t{rows + 1} * (columns + 1) + 2;
  for (int64_t step = 0; step < limit && found < count; ++step) {
    switch (direction) {
      case WUXDirUp:
        if (--r < 0) {
          if (!wrap) return;
          r = rows - 1;
          // Leaving the top continues at the bottom of the column before, and from the first
          // column in the last one: with 3 columns and 2 rows, up from (0, 0) goes to (2, 1).
          c = c <= 0 ? columns - 1 : c - 1;
        }
        break;
      case WUXDirDown:
        if (++r >= rows) {
          if (!wrap) return;
          r = 0;
          c = c >= columns - 1 ? 0 : c + 1;
        }
        break;
      case WUXDirLeft:
        if (--c < 0) {
          if (!wrap) return;
          c = columns - 1;
          r = r <= 0 ? rows - 1 : r - 1;
        }
        break;
      case WUXDirRight:
        // Wrapping moves on in reading order: with 3 columns and 2 rows, right from (2, 0) goes to
        // (0, 1), and from (2, 1) to (0, 0).
        if (++c >= columns) {
          if (!wrap) return;
          c = 0;
          r = r >= rows - 1 ? 0 : r + 1;
        }
        break;
      default:
        return;
    }
    // Back at the start after a full round: no other cell is visible, and the outputs still hold
    // the start.
    if (c == column && r == row) return;
    if (IsRowVisible(r) && IsColumnVisible(c)) {
      ++found;
      *outColumn = c;
      *outRow = r;
    }
  }
}

// --- the store -----------------------------------------------------------------------

YXTCellData::~YXTCellData() {
  // Clearing comes before the array is freed because each cell owns its image, text and colours.
  // The default cell lies outside the array and needs its own call.
  ClearAllCells(0);
  ClearYXTCell(&defaultCell);
  free(cells);
}

// Takes table coordinates and subtracts the window's origin. With the origin at (10, 5) and a
// width of 4, cell (12, 6) is slot 1 * 4 + 2 = 6. Cells outside the window give null, and the
// pointer is valid only until the next Resize or Empty.
YXTCell_t* YXTCellData::GetYXTCell(int column, int row) {
  const int c = column - window.x, r = row - window.y;
  if (!cells || c < 0 || r < 0 || c >= window.width || r >= window.height) return nullptr;
  return &cells[int64_t{r} * window.width + c];
}

void YXTCellData::SetOffset(int firstColumn, int firstRow) {
  window.x = firstColumn;
  window.y = firstRow;
  // Each slot now stands for another table cell, so the old contents must go. The slots are left
  // zeroed, without the default attributes.
  ClearAllCells(0);
}

void YXTCellData::Resize(int columnCount, int rowCount) {
  if (columnCount < 0) columnCount = 0;
  if (rowCount < 0) rowCount = 0;
  if (columnCount == window.width && rowCount == window.height) return;
  const int64_t count = int64_t{columnCount} * rowCount;
  auto* grown = static_cast<YXTCell_t*>(calloc(count > 0 ? count : 1, sizeof(YXTCell_t)));
  // New slots get the default attributes first; a cell moved below overwrites them with its own.
  for (int64_t i = 0; i < count; ++i) InitDefaults(&grown[i]);
  for (int r = 0; r < window.height; ++r)
    for (int c = 0; c < window.width; ++c) {
      YXTCell_t* old = &cells[int64_t{r} * window.width + c];
      if (c < columnCount && r < rowCount) {
        // Cells keep their column and row within the window, but the index changes with the width:
        // growing from 3 to 4 columns moves cell (1, 1) from index 4 to 5. The plain copy hands
        // over the owned pointers, and zeroing the old slot leaves them with one owner.
        grown[int64_t{r} * columnCount + c] = *old;
        NULLYXTCell(old);
      } else {
        ClearYXTCell(old);
      }
    }
  free(cells);
  cells = grown;
  window.width = columnCount;
  window.height = rowCount;
}

void YXTCellData::SetRect(const XOMRect& rect) {
  // The offset goes first, so the old contents are released before Resize and only empty slots are
  // moved.
  SetOffset(rect.x, rect.y);
  Resize(rect.width, rect.height);
}

void YXTCellData::ClearAllCells(int reinitialise) {
  if (!cells) return;
  const int64_t count = GetCapacity();
  for (int64_t i = 0; i < count; ++i) {
    ClearYXTCell(&cells[i]);
    // Has to follow the clearing, which zeroes the attributes too.
    if (reinitialise) InitDefaults(&cells[i]);
  }
}

// Frees nothing and leaves the other fields alone, so the cell should already be zeroed. The
// colours are not copied: null there already stands for the default cell's.
void YXTCellData::InitDefaults(YXTCell_t* cell) const {
  cell->justification = defaultCell.justification;
  cell->font = defaultCell.font;
  cell->editable = defaultCell.editable;
  cell->drawFunction = defaultCell.drawFunction;
}

void YXTCellData::ClearCell(int column, int row) {
  if (YXTCell_t* cell = GetYXTCell(column, row)) ClearYXTCell(cell);
}

// Releases what the cell owns and zeroes the rest, so a second call does no harm. The user data
// pointer is dropped without being freed.
void YXTCellData::ClearYXTCell(YXTCell_t* cell) {
  delete cell->image;
  free(cell->text);
  delete cell->foreground;
  delete cell->background;
  NULLYXTCell(cell);
}

// Frees nothing: call it only when the owned pointers were released or handed to another cell.
void YXTCellData::NULLYXTCell(YXTCell_t* cell) { memset(cell, 0, sizeof *cell); }

void YXTCellData::Empty() {
  ClearAllCells(0);
  free(cells);
  cells = nullptr;
  // The zero size keeps the window in step with the null array, so a later Resize finds no old
  // cells to move.
  window.Set(-100, -100, 0, 0);
}

// Only keys present in the list change the cell. A present image, text or colour key with a null
// value removes what the cell had.
int YXTCellData::ApplyResources(const WUXResList& list, YXTCell_t* cell, int lookUp) {
  int any = 0;
  const struct {
    int key;
    int* field;
  } plain[] = {{wuxJustify, &cell->justification}, {wuxFont, &cell->font}, {wuxIsEditable, &cell->editable}};
  for (const auto& p : plain)
    if (list.Exist(p.key)) {
      *p.field = list.GetInt(p.key, *p.field);
      any = 1;
    }
  if (list.Exist(wuxImage)) {
    delete cell->image;
    cell->image = CopyImage(static_cast<const WUXImage*>(list.GetPtr(wuxImage, nullptr)));
    // An image without a justification in the same list moves the cell to top left, replacing an
    // earlier setting; a justification given along with it was stored above and stays.
    if (!list.Exist(wuxJustify)) cell->justification = WUXJTopLeft;
    any = 1;
  }
  if (list.Exist(wuxText)) {
    const auto* text = static_cast<const char*>(list.GetPtr(wuxText, nullptr));
    // Copied before the old text is freed, so the list may point at the cell's own text.
    char* copy = CopyText(text && lookUp ? NLSLookup(text) : text);
    free(cell->text);
    cell->text = copy;
    any = 1;
  }
  const struct {
    int key;
    XOMColor** field;
  } colors[] = {{wuxForeground, &cell->foreground}, {wuxBackground, &cell->background}};
  for (const auto& c : colors)
    if (list.Exist(c.key)) {
      // Copied before the delete, so the cell's own colour may be passed back in.
      XOMColor* copy = CopyColor(static_cast<const XOMColor*>(list.GetPtr(c.key, nullptr)));
      delete *c.field;
      *c.field = copy;
      any = 1;
    }
  if (list.Exist(YXTResCellDrawFunction)) {
    cell->drawFunction = reinterpret_cast<YXTCellDrawFunction>(list.GetPtr(YXTResCellDrawFunction, nullptr));
    any = 1;
  }
  if (list.Exist(YXTResCellUserData)) {
    cell->userData = list.GetPtr(YXTResCellUserData, nullptr);
    any = 1;
  }
  return any;
}

// Merges rather than replaces: a source with text but no image changes the target's text and keeps
// its image. Applying a cell to itself returns 1 without touching it.
int YXTCellData::ApplyCell(const YXTCell_t* source, YXTCell_t* target) {
  if (!source || !target) return 0;
  if (source == target) return 1;
  target->justification = source->justification;
  target->font = source->font;
  target->editable = source->editable;
  if (source->image) {
    delete target->image;
    target->image = CopyImage(source->image);
  }
  if (source->text) {
    char* copy = CopyText(source->text);
    free(target->text);
    target->text = copy;
  }
  const struct {
    XOMColor* from;
    XOMColor** to;
  } colors[] = {{source->foreground, &target->foreground}, {source->background, &target->background}};
  for (const auto& c : colors)
    if (c.from) {
      delete *c.to;
      *c.to = CopyColor(c.from);
    }
  if (source->drawFunction) target->drawFunction = source->drawFunction;
  if (source->userData) target->userData = source->userData;
  return 1;
}

void YXTCellData::TakeOver(const YXTCell_t* source, YXTCell_t* target) {
  // Needed because the clearing below would destroy the source as well.
  if (source == target) return;
  // ApplyCell skips contents the source lacks, so the target's old ones must go first. A null
  // source therefore leaves the target empty.
  ClearYXTCell(target);
  ApplyCell(source, target);
}
