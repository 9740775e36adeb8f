// The table under mouse and keyboard: the highlight, the focus rectangle
// and keyboard traversal, in-place editing and the clipboard.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/xom/dispatcher.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/pixmapeditor.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"
#include "wux/yxt/yxttabledrag.h"

namespace {

// The sets count in 32-bit indices and round their size up to whole bytes.
const int64_t kMaxBits = INT32_MAX - 7;

// The array comes from malloc and belongs to the caller, who frees it. With no items the count is
// 0 and the result null. The bytes are copied with memcpy, so T must be a plain type.
template <class T>
T* ToArray(const std::vector<T>& items, int* count) {
  if (count) *count = static_cast<int>(items.size());
  if (items.empty()) return nullptr;
  auto* array = static_cast<T*>(malloc(sizeof(T) * items.size()));
  memcpy(array, items.data(), sizeof(T) * items.size());
  return array;
}

}  // namespace

// --- highlight -----------------------------------------------------------------------

int64_t YXTTable::BitOf(int column, int row) const {
  // Heading cells have bits too, so a row takes columns + 1 of them. With 3 columns, (-1,-1) is
  // bit 0, (0,0) is 1 * 4 + 1 = 5 and (2,1) is 2 * 4 + 3 = 11. The number depends on the column
  // count, so bits set under one count name other cells under another. The sum is made in 64 bits
  // to keep large tables from overflowing before the test.
  const int64_t bit = (int64_t{row} + 1) * (int64_t{columns} + 1) + (int64_t{column} + 1);
  if (bit < 0 || bit >= kMaxBits) {
    DebugOver(1, "<YXTTable::HighlightCell> cell (%d,%d) is beyond what the highlight can hold\n", column, row);
    return -1;
  }
  return bit;
}

// The sets grow as far as the highest bit asked for, doubling, rather than
// to every cell at once: a highlight in a table of millions of rows would
// otherwise cost a bit for each of its cells.
void YXTTable::SizeHighlight(BITFlags* set, int64_t bit) {
  const int64_t all = (int64_t{columns} + 1) * (int64_t{rows} + 1);
  const int64_t full = all < kMaxBits ? all : kMaxBits;
  if (bit < set->GetSize()) return;
  // A set of 8192 bits asked for bit 9000 grows to 2 * 8192 + 4096 = 20480, if the table has that
  // many cells. In a table of 3 columns and 2 rows, an empty set goes straight to all 12 bits. The
  // outer max makes sure the bit itself fits when doubling falls short.
  const int64_t grown = std::max(bit + 1, std::min(full, 2 * int64_t{set->GetSize()} + 4096));
  set->SetSize(static_cast<int>(std::min(grown, full)));
}

// Both sets are brought to the larger of the two sizes, so neither loses bits. The dragged set
// keeps its cells after the merge; callers that want it empty clear it themselves.
void YXTTable::MergeDragged() {
  const int size = std::max(highlighted.GetSize(), dragged.GetSize());
  if (size == 0) return;
  highlighted.SetSize(size);
  dragged.SetSize(size);
  highlighted.Add(&dragged);
}

int YXTTable::IsHighlighted(int column, int row) {
  // The pair (-32768, -32768) names no cell; it asks whether anything at all is lit, in either
  // set.
  if (column == -32768 && row == -32768) return highlighted.GetSetCount() > 0 || dragged.GetSetCount() > 0;
  // The bounds matter beyond plain tidiness: with 3 columns, (3,0) would come out as bit 8, which
  // belongs to the heading cell (-1,1).
  if (column >= columns || row >= rows || column < -1 || row < -1) return 0;
  const int64_t bit = (int64_t{row} + 1) * (int64_t{columns} + 1) + (int64_t{column} + 1);
  if (bit >= kMaxBits) return 0;
  return highlighted.IsSet(static_cast<int>(bit)) || dragged.IsSet(static_cast<int>(bit));
}

void YXTTable::HighlightCell(int column, int row, int update, int select) {
  DebugOver(2, "<YXTTable::HighlightCell(%d,%d)>\n", column, row);
  if (column < -1 || column >= columns || row < -1 || row >= rows) return;
  // A heading cell needs only its own row or column to be visible, a data cell needs both.
  if ((column == -1 && !IsRowVisible(row)) || (row == -1 && !IsColumnVisible(column))) return;
  if (column != -1 && row != -1 && (!IsRowVisible(row) || !IsColumnVisible(column))) return;
  const int64_t bit = BitOf(column, row);
  // A cell already lit in either set returns here, so lighting it again sends neither an update
  // nor a select event.
  if (bit < 0 || dragged.IsSet(static_cast<int>(bit)) || highlighted.IsSet(static_cast<int>(bit))) return;
  SizeHighlight(&highlighted, bit);
  highlighted.Set(static_cast<int>(bit), 1);
  if (update) SendUpdate();
  if (select) SendSelect();
}

void YXTTable::UnhighlightCell(int column, int row, int update, int select) {
  DebugOver(2, "<YXTTable::UnhighlightCell(%d,%d)>\n", column, row);
  if (column < -1 || column >= columns || row < -1 || row >= rows) return;
  // A data cell stays lit as long as its row heading or its column heading is; whole rows and
  // columns are put out through RemoveHighlight.
  if (column != -1 && row != -1 && (IsHighlighted(-1, row) || IsHighlighted(column, -1))) return;
  const int64_t bit = BitOf(column, row);
  if (bit < 0 || !highlighted.Clear(static_cast<int>(bit), 1)) return;
  if (update) SendUpdate();
  if (select) SendSelect();
}

// Column -1 lights whole rows and ignores columnCount; row -1 lights whole columns and ignores
// rowCount. Otherwise it is a plain rectangle, and counts below 1 are taken as 1. Cells are lit
// with both event flags off, so the call ends in a single select event and at most one update
// instead of one for each cell.
void YXTTable::SetHighlight(int column, int row, int columnCount, int rowCount, int update, int clearFirst) {
  if (columnCount <= 0) columnCount = 1;
  if (rowCount <= 0) rowCount = 1;
  // Only the highlighted set is emptied. Cells in the dragged set stay lit, which is why
  // ProcessMultiSelection clears that set itself before a plain press.
  if (clearFirst) highlighted.Clear(-1, 0);
  if (column == -1) {
    for (int r = row; r < row + rowCount; ++r)
      for (int c = -1; c < columns; ++c) HighlightCell(c, r, 0, 0);
  } else if (row == -1) {
    for (int c = column; c < column + columnCount; ++c)
      for (int r = -1; r < rows; ++r) HighlightCell(c, r, 0, 0);
  } else {
    for (int r = row; r < row + rowCount; ++r)
      for (int c = column; c < column + columnCount; ++c) HighlightCell(c, r, 0, 0);
  }
  if (update) SendUpdate();
  SendSelect();
}

void YXTTable::RemoveHighlight(int column, int row, int columnCount, int rowCount, int update) {
  if (column == -32768 && row == -32768) {
    // The row anchor goes with the highlight, so RowSelect has to set anchorRow after this call,
    // not before it.
    anchorRow = endRow = -1;
    // Asked before the sets are cleared, so that the select event goes out only if something was
    // lit.
    const int had = IsHighlighted(-32768, -32768);
    highlighted.Clear(-1, 0);
    dragged.Clear(-1, 0);
    if (had) SendSelect();
  } else if (column == -1 || row == -1) {
    // Whole rows from column -1 across, or whole columns from row -1 down.
    const int c0 = column == -1 ? -1 : column, r0 = row == -1 ? -1 : row;
    // Column 2, row -1 and a columnCount of 3 give columns 2 to 4 and rows -1 to the last. With
    // both at -1 the range covers the whole table, headings included.
    const int c1 = column == -1 ? columns - 1 : column + (columnCount > 0 ? columnCount : 1) - 1;
    const int r1 = row == -1 ? rows - 1 : row + (rowCount > 0 ? rowCount : 1) - 1;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        // The bits are cleared directly because UnhighlightCell would refuse a cell whose column
        // heading is still lit when a row is put out. Cells hidden since they were lit are cleared
        // as well.
        const int64_t bit = BitOf(c, r);
        if (bit >= 0) highlighted.Clear(static_cast<int>(bit), 1);
      }
    SendSelect();
  }
  if (update) SendUpdate();
}

// A row counts when its heading cell is lit; lighting each of its data cells one by one does not
// make it count. The caller frees the array, which is null when no row is found.
int* YXTTable::GetHighlightedRows(int* count) {
  std::vector<int> found;
  if (IsHighlighted(-32768, -32768))
    for (int r = 0; r < rows; ++r)
      if (IsHighlighted(-1, r)) found.push_back(r);
  return ToArray(found, count);
}

int* YXTTable::GetHighlightedColumns(int* count) {
  std::vector<int> found;
  if (IsHighlighted(-32768, -32768))
    for (int c = 0; c < columns; ++c)
      if (IsHighlighted(c, -1)) found.push_back(c);
  return ToArray(found, count);
}

// Only data cells are listed, row by row; heading cells are left out. Without a count pointer
// there is no array at all, otherwise the caller frees the result even when the count is 0.
YXTCellPosition_t* YXTTable::GetHighlightedCells(int* count) {
  DebugOver(2, "<YXTTable::GetHighlightedCells>");
  if (!count) return nullptr;
  std::vector<YXTCellPosition_t> found;
  if (IsHighlighted(-32768, -32768))
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        if (IsHighlighted(c, r)) found.push_back({c, r});
  *count = static_cast<int>(found.size());
  // Possibly empty, never null: callers free what they get.
  auto* array = static_cast<YXTCellPosition_t*>(malloc(sizeof(YXTCellPosition_t) * (found.size() + 1)));
  if (!found.empty()) memcpy(array, found.data(), sizeof(YXTCellPosition_t) * found.size());
  return array;
}

int YXTTable::RowHighlighted(int row) { return IsHighlighted(-1, row); }

// A plain press starts a new highlight, Shift adds the rectangle from the active cell to the
// pressed one, and Control adds a single cell. Shift is tested first, so Shift with Control acts
// as Shift. The event must be a button event, since it is cast without a check.
void YXTTable::ProcessMultiSelection(int column, int row, XOMEvent* event) {
  const int modifiers = static_cast<WUXBaseButtonEvent*>(event)->GetModifier();
  DebugOver(2, "In  YXTTable::ProcessMouseOrKeyEvent with modifier: %d\n", modifiers);
  if (modifiers == 0) {
    // Set here as well as in SetFocusRect, because that method returns early without option 0x1
    // and a later Shift press still needs this cell as its corner.
    activeColumn = column;
    activeRow = row;
    dragged.Clear(-1, 0);
    SetHighlight(column, row, 1, 1, 1, 1);
    SetupForEditing(column, row, event);
  } else if (modifiers & WUXModShift) {
    dragged.Clear(-1, 0);
    // The active cell may lie on either side of the pressed one: from (4,6) to (2,9) the rectangle
    // is columns 2 to 4, rows 6 to 9. The active cell is not moved, so the next Shift press
    // measures from the same corner.
    const int c0 = std::min(activeColumn, column), c1 = std::max(activeColumn, column);
    const int r0 = std::min(activeRow, row), r1 = std::max(activeRow, row);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (IsRowVisible(r) && IsColumnVisible(c)) {
          const int64_t bit = BitOf(c, r);
          if (bit < 0) continue;
          SizeHighlight(&dragged, bit);
          dragged.Set(static_cast<int>(bit), 1);
        }
    MergeDragged();
    SendUpdate();
    SendSelect();
  } else if ((modifiers & ~WUXModAlt) == WUXModControl) {
    activeColumn = column;
    activeRow = row;
    // Takes a rectangle left by a Shift press into the lasting highlight before the new cell is
    // added.
    MergeDragged();
    SetHighlight(column, row, 1, 1, 1, 0);
    SetupForEditing(column, row, event);
  }
}

// Works on whole rows by their heading cells. anchorRow is the fixed end of a Shift range and
// endRow its moving end; an endRow of -1 means that no range has been drawn from this anchor yet.
void YXTTable::RowSelect(int row, int modifiers) {
  if (row < 0 || row >= rows) return;
  if (modifiers == 0) {
    RemoveHighlight(-32768, -32768, 0, 0, 1);
    SetHighlight(-1, row, 1, 1, 1, 0);
    anchorRow = row;
    endRow = -1;
  } else if (modifiers == WUXModControl) {
    if (RowHighlighted(row))
      RemoveHighlight(-1, row, 1, 1, 1);
    else
      SetHighlight(-1, row, 1, 1, 1, 0);
    anchorRow = row;
    endRow = -1;
  } else if (modifiers == WUXModShift) {
    if (anchorRow < 0) {
      int count = 0;
      int* lit = GetHighlightedRows(&count);
      // Without an anchor, a single lit row takes its place. With none or several there is no
      // clear start and the press is ignored. The array is null when the count is 0, which free
      // accepts.
      const int only = count == 1 ? lit[0] : -1;
      free(lit);
      if (only < 0) return;
      anchorRow = only;
    }
    if (endRow >= 0) {
      // With anchor 3 and an earlier range down to row 7, a Shift press on row 5 puts out rows 3
      // to 7 and then lights 3 to 5, so a range can shrink as well as grow.
      const int a = std::min(anchorRow, endRow), b = std::max(anchorRow, endRow);
      RemoveHighlight(-1, a, 1, b - a + 1, 0);
    }
    const int a = std::min(anchorRow, row), b = std::max(anchorRow, row);
    // SetHighlight sends a select event, and a handler that calls RemoveHighlight for everything
    // would reset anchorRow. The copy puts the anchor back.
    const int anchor = anchorRow;
    SetHighlight(-1, a, 1, b - a + 1, 1, 1);
    anchorRow = anchor;
    endRow = row;
  }
}

// Takes a press of button 1 on any cell of the row; other events and presses outside the cells are
// ignored. RowSelect turns away the heading row.
void YXTTable::RowSelectCB(XOMEvent* event) {
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  auto* table = static_cast<YXTTable*>(event->GetTarget());
  if (!press || !table || press->GetButton() != 1) return;
  int column = 0, row = 0;
  if (!table->ScreenToCell(event, &column, &row)) return;
  table->RowSelect(row, press->GetModifier());
}

void YXTTable::RowHeaderSelectCB(XOMEvent* event) {
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  auto* table = static_cast<YXTTable*>(event->GetTarget());
  if (!press || !table || press->GetButton() != 1) return;
  int column = 0, row = 0;
  // Unlike RowSelectCB, this one accepts only presses in the heading column.
  if (!table->ScreenToCell(event, &column, &row) || column != -1) return;
  table->RowSelect(row, press->GetModifier());
}

// --- focus and traversal -------------------------------------------------------------

void YXTTable::SetFocusRect(int column, int row) {
  if (!(options & 0x1)) return;
  DebugOver(2, "<YXTTable::SetFocusRect> (%d,%d)\n", column, row);
  const bool moved = focus.x != column || focus.y != row;
  focus.Set(column, row, 1, 1);
  activeColumn = column;
  activeRow = row;
  // Sent after the focus has its new place, so a handler that asks GetFocusCell gets the new cell.
  // Setting the same cell again only redraws.
  if (moved) SendRecordableEvent(new YXTFocusRectChangeEvent);
  Draw(0);
}

// The active cell can differ from the focus cell: ProcessMultiSelection moves it even when option
// 0x1 is off and the focus stays put.
void YXTTable::GetActiveCell(int* column, int* row) const {
  if (column) *column = activeColumn;
  if (row) *row = activeRow;
}

void YXTTable::GetFocusCell(int* column, int* row) const {
  if (column) *column = focus.x;
  if (row) *row = focus.y;
}

int YXTTable::TraversalKey(int key) {
  switch (key) {
    case WUXKeyLeft:
    case WUXKeyRight:
    case WUXKeyUp:
    case WUXKeyDown:
    case WUXKeyPageDown:
    case WUXKeyPageUp:
    case WUXKeyHome:
    case WUXKeyEnd:
    case WUXKeyTab:
    case WUXKeyBackSpace:
      return 1;
    default:
      return 0;
  }
}

void YXTTable::MoveFocusRect(int key, int modifiers) {
  DebugOver(2, "<YXTTable::MoveFocusRect>\n");
  // Tab becomes Right and Shift Tab becomes Left; with other modifiers it stays Tab and moves
  // nothing. The three rewrites depend on their order: in a table of one column, Tab turns into
  // Right here and then into Down two lines on.
  if (key == WUXKeyTab) key = modifiers & WUXModShift ? WUXKeyLeft : modifiers == 0 ? WUXKeyRight : key;
  if (key == WUXKeyReturn && (options & 0x400)) key = WUXKeyRight;
  if (columns == 1) key = key == WUXKeyRight ? WUXKeyDown : key == WUXKeyLeft ? WUXKeyUp : key;
  // Starting from the present focus, a key the switch does not handle leaves the rectangle where
  // it is.
  int c = focus.x, r = focus.y;
  switch (key) {
    case WUXKeyReturn:
    case WUXKeyDown:
      GetNextCell(WUXDirDown, focus.x, focus.y, &c, &r, 1);
      break;
    case WUXKeyUp:
      GetNextCell(WUXDirUp, focus.x, focus.y, &c, &r, 1);
      break;
    case WUXKeyLeft:
      GetNextCell(WUXDirLeft, focus.x, focus.y, &c, &r, 1);
      break;
    case WUXKeyRight:
      GetNextCell(WUXDirRight, focus.x, focus.y, &c, &r, 1);
      break;
    // Counts above 1 never wrap.
    case WUXKeyPageDown:
      GetNextCell(WUXDirDown, focus.x, focus.y, &c, &r, std::max(2, GetNumRowsShowing()));
      break;
    case WUXKeyPageUp:
      GetNextCell(WUXDirUp, focus.x, focus.y, &c, &r, std::max(2, GetNumRowsShowing()));
      break;
    case WUXKeyHome:
      GetFirstCell(&c, &r);
      break;
    case WUXKeyEnd:
      GetLastCell(&c, &r);
      break;
    default:
      break;
  }
  SetFocusRect(c, r);
  MakeCellVisible(focus.x, focus.y);
  Draw(0);
}

// Ends the present edit, moves the focus by the key and opens the editor in the new cell. EditCell
// may refuse that cell, so the editor is asked whether it is enabled before its text is touched.
// The event must be a key event.
void YXTTable::TraverseAndEnterCell(XOMEvent* event) {
  FinishEdit();
  if (!(options & 0x1)) return;
  auto* key = static_cast<WUXKeyEvent*>(event);
  MoveFocusRect(key->GetKey(), key->GetModifier());
  Draw(1);
  EditCell(focus.x, focus.y);
  if (editor->IsEnabled()) {
    if (options & 0x2)
      editor->HighlightText();
    else
      editor->SetCursorPos(options & 0x4 ? 0 : static_cast<int>(strlen(editor->GetText())));
  }
  // Cleared so that Left, Right, Home and End go on moving between cells; once a press has entered
  // the text they move within it instead.
  editingWithCursor = 0;
}

// --- events --------------------------------------------------------------------------

void YXTTable::ProcessMouseOrKeyEvent(XOMEvent* event) {
  const int code = event->GetCode();
  DebugOver(2, "In  YXTTable::ProcessMouseOrKeyEvent with code : %d\n", code);
  switch (code) {
    case WUXButtonMotionEvent::Code:
      if (dragHelper->Motion(event)) return;
      if (static_cast<WUXButtonEvent*>(event)->GetButton() == 1 && IsEditing()) editor->ProcessMouseOrKeyEvent(event);
      return;
    case WUXButtonPressEvent::Code:
    case WUXDoubleButtonPressEvent::Code: {
      auto* press = static_cast<WUXButtonEvent*>(event);
      int c = 0, r = 0;
      if (!ScreenToCell(event, &c, &r)) return;
      // Index -1 is a heading and skips the visibility test, which is meant for data rows and
      // columns.
      if ((c != -1 && !IsColumnVisible(c)) || (r != -1 && !IsRowVisible(r))) return;
      const int button = press->GetButton();
      if (button == 1 || button == 2) {
        if (dragHelper->ButtonPress(event)) return;
        // A press in the cell being edited belongs to the text, so the edit goes on and the arrow
        // keys now move the cursor. A press elsewhere ends the edit first.
        if (IsEditing() && c == editColumn && r == editRow) {
          editor->ProcessMouseOrKeyEvent(event);
          editingWithCursor = 1;
          return;
        }
        FinishEdit();
        if (c != -1 && r != -1 && multiSelection)
          ProcessMultiSelection(c, r, event);
        else
          SetupForEditing(c, r, event);
      } else if (button == 3 && c == -1 && r == -1 && (options & 0x200)) {
        if (WUXPopupItem* popup = GetMainPopup())
          popup->Popup(pixmap->GetWinXOff() + press->x + 1, pixmap->GetWinYOff() + press->y + 1, button);
      }
      return;
    }
    case WUXButtonReleaseEvent::Code:
      if (dragHelper->ButtonRelease(event)) return;
      if (IsEditing()) editor->ProcessMouseOrKeyEvent(event);
      return;
    case WUXEnterEvent::Code:
      return;
    case WUXKeyPressEvent::Code: {
      const int key = static_cast<WUXKeyEvent*>(event)->GetKey();
      switch (key) {
        case WUXKeyReturn:
          if (!(options & 0x1000)) TraverseAndEnterCell(event);
          return;
        case WUXKeyLeft:
        case WUXKeyRight:
        case WUXKeyHome:
        case WUXKeyEnd:
          // editingWithCursor decides between moving in the text and leaving the cell. Up, Down,
          // the page keys and Tab leave the cell in either case.
          if (IsEditing() && editingWithCursor)
            editor->ProcessMouseOrKeyEvent(event);
          else
            TraverseAndEnterCell(event);
          return;
        case WUXKeyUp:
        case WUXKeyDown:
        case WUXKeyPageDown:
        case WUXKeyPageUp:
        case WUXKeyTab:
          TraverseAndEnterCell(event);
          return;
        default:
          // Other keys reach the editor only during an edit; typing does not open a cell.
          if (IsEditing()) editor->ProcessMouseOrKeyEvent(event);
          return;
      }
    }
    case WUXLeaveEvent::Code:
      if (GetDisplay()) GetDisplay()->SetCursor(0, nullptr);
      // Leaving the table with the pointer ends the edit only with option 0x100, while losing the
      // focus ends it regardless of options.
      if (options & 0x100) {
        DebugOver(1, "Finish editing %x\n", options);
        FinishEdit();
      }
      return;
    case WUXLoseFocusEvent::Code:
      if (GetDisplay()) GetDisplay()->SetCursor(0, nullptr);
      if (IsEditing()) {
        DebugOver(1, "Finishing Editing\n");
        FinishEdit();
      }
      return;
    default:
      if (IsEditing()) editor->ProcessMouseOrKeyEvent(event);
  }
}

void YXTTable::SetupForEditing(int column, int row, XOMEvent* event) {
  DebugOver(2, "In  YXTTable::SetupForEditing : %d\n", event ? event->GetCode() : 0);
  if (column == -1 || row == -1) return;
  // The focus moves before the cell is checked, so a cell that cannot be edited still gets the
  // focus.
  SetFocusRect(column, row);
  YXTCell_t* cell = store.GetYXTCell(column, row);
  if (!cell || !cell->editable) return;
  EditCell(column, row);
  if (!editor->IsEnabled()) return;
  editingWithCursor = 1;
  // The press that opened the cell is passed on to the editor as well. The text is highlighted
  // after that, so the editor's handling of a double press comes first.
  if (event) editor->ProcessMouseOrKeyEvent(event);
  if (event && event->GetCode() == WUXDoubleButtonPressEvent::Code) editor->HighlightText();
}

// --- editing -------------------------------------------------------------------------

int YXTTable::IsEditing() const { return editor && editor->IsEnabled(); }

void YXTTable::EditCell(int column, int row) {
  DebugOver(1, "Editing cell %d %d\n", column, row);
  DebugOver(2, "<YXTTable::_EditCell>\n");
  if (column < 0 || column >= columns || row < 0 || row >= rows || !editor) return;
  YXTCell_t* cell = store.GetYXTCell(column, row);
  // Cells with an image, cells not marked editable and texts with a line break are refused.
  // Callers learn of it only by asking the editor whether it is enabled.
  if (!cell || cell->image || !cell->editable || (cell->text && strchr(cell->text, '\n'))) return;
  if (editor->IsEnabled()) {
    if (column == editColumn && row == editRow) return;
    // Closed while editColumn and editRow still name the old cell, because TextChangedCB uses them
    // to find where a text belongs.
    editor->Enable(0);
  }
  editColumn = column;
  editRow = row;
  XOMRect rect;
  GetCellRect(column, row, &rect);
  // The offset widens the first column and shifts the others: with hOffset 15, a first column 80
  // wide becomes 95 and a later one at x 200 starts at 215.
  if (offsetActive) {
    if (column == firstColumn)
      rect.width += hOffset;
    else
      rect.x += hOffset;
  }
  // The borders are taken off so that the editor does not cover the lines at the right and bottom
  // of the cell.
  rect.width -= rightBorder;
  rect.height -= bottomBorder;
  const YXTCell_t* def = store.GetDefaultCell();
  const XOMColor* text = cell->foreground ? cell->foreground : def->foreground ? def->foreground : &black;
  // The cell's own colour wins. In the two grid styles dataGrey comes before the default cell's
  // background, so that one counts only in other styles, with the table's background as the last
  // resort.
  const XOMColor* back = cell->background                                              ? cell->background
                         : gridStyle == WUXGridDefault || gridStyle == WUXGridHeadings ? &dataGrey
                         : def->background                                             ? def->background
                                                                                       : &background;
  editor->Change(wuxTextRect, &rect, wuxDrawColor, text, wuxBackground, back, wuxText, cell->text ? cell->text : "",
                 wuxJustify, cell->justification, wuxClipRect, &rect, wuxEnd);
  editor->Enable(1);
}

void YXTTable::EditNewCell(int column, int row) {
  if (pixmap) pixmap->SetFocus();
  EditCell(column, row);
  if (!editor->IsEnabled()) return;
  if (options & 0x2)
    editor->HighlightText();
  else
    editor->SetCursorPos(options & 0x4 ? 0 : static_cast<int>(strlen(editor->GetText())));
  editor->Enable(1);
}

void YXTTable::EditText(int x, int y) {
  // A press event is made up only because ScreenToCell reads its position from an event.
  WUXButtonPressEvent at;
  at.x = x;
  at.y = y;
  int c = 0, r = 0;
  if (ScreenToCell(&at, &c, &r)) EditCell(c, r);
}

void YXTTable::FinishEdit() {
  DebugOver(1, "In YXTTable::FinishEdit\n");
  if (editor) editor->Enable(0);
  // -100 matches neither a cell nor a heading at -1, so no later press is taken for one in the
  // edited cell. It is set after the editor is closed, for the same reason as in EditCell.
  editColumn = editRow = -100;
}

void YXTTable::FinishEditText() {
  DebugOver(1, "YXTTable::FinishEditText called\n");
  FinishEdit();
}

void YXTTable::TextChangedCB(XOMEvent* event) {
  auto* self = static_cast<YXTTable*>(event->GetTarget());
  YXTCell_t* cell = self->store.GetYXTCell(self->editColumn, self->editRow);
  if (!cell) return;
  const char* text = self->editor->GetText();
  DebugOver(1, "SettingText for %d %d \"%s\"\n", self->editColumn, self->editRow, text ? text : "");
  // Copied before the old text is freed; the cell owns the copy, and it is released with free, so
  // it has to come from malloc or strdup.
  char* copy = text ? strdup(text) : nullptr;
  free(cell->text);
  cell->text = copy;
  auto* change = new YXTCellChangeEvent(self);
  // The rectangle tells handlers which cell changed: x is the column, y the row, one cell in size.
  change->rect.Set(self->editColumn, self->editRow, 1, 1);
  self->SendEvent(change);
}

void YXTTable::OriginCB(XOMEvent* event) {
  auto* self = static_cast<YXTTable*>(event->GetTarget());
  if (!self->IsEditing()) return;
  const int c = self->editColumn, r = self->editRow;
  if (self->IsColumnVisible(c) && self->IsRowVisible(r)) {
    // EditCell returns at once for the cell already being edited, so the editor is closed first to
    // make it work out the rectangle anew. The position is kept in c and r because the fields are
    // reset here.
    self->editor->Enable(0);
    self->editColumn = self->editRow = -100;
    self->EditCell(c, r);
    if (self->editor->IsEnabled()) self->editor->HighlightText();
  } else {
    self->FinishEdit();
  }
}

// --- clipboard -----------------------------------------------------------------------

void YXTTable::Cut() {
  if (!IsEditing()) return;
  editor->Cut();
  editor->Enable(1);
  editor->HighlightText();
}

void YXTTable::Copy() {
  // During an edit the editor decides what is copied. Otherwise the whole text of the focus cell
  // goes, and an empty cell leaves the clipboard as it was.
  if (IsEditing()) {
    editor->Copy();
    return;
  }
  YXTCell_t* cell = store.GetYXTCell(focus.x, focus.y);
  if (cell && cell->text && *cell->text && GetDisplay()) GetDisplay()->SetClipboardText(cell->text);
}

void YXTTable::Paste() {
  YXTCell_t* cell = store.GetYXTCell(focus.x, focus.y);
  if (!editor || !cell) return;
  const int c = focus.x, r = focus.y;
  // The text goes to the focus cell, so an editor open on another cell is asked to move there
  // first.
  if (!IsEditing() || editColumn != c || editRow != r) EditCell(c, r);
  if (!IsEditing()) {
    editor->SetText(cell->text ? cell->text : "", 0);
    editor->SetCursorPos(static_cast<int>(strlen(editor->GetText())));
  }
  editor->Paste();
  const char* text = editor->GetText();
  DebugOver(1, "Pasting Text in cell %d %d \"%s\"\n", c, r, text ? text : "");
  char* copy = text ? strdup(text) : nullptr;
  free(cell->text);
  cell->text = copy;
  auto* change = new YXTCellChangeEvent(this);
  change->rect.Set(c, r, 1, 1);
  SendEvent(change);
  // Returns at once if the editor is still open on this cell; if a handler of the change event
  // closed it, the cell is opened again.
  EditCell(c, r);
  if (IsEditing()) editor->HighlightText();
}

// The answer comes from the drag helper's busy state; without a helper it is 0.
int YXTTable::AreColumnsBeingResized() {
  DebugOver(2, "<YXTTable::AreColumnsBeingResized>\n");
  return dragHelper && dragHelper->IsBusy();
}
