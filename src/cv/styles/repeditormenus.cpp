// The representation editor's pop-up menus: one per column for a cell with
// a style, one for several highlighted cells, one per column heading; and
// the clicks on the table that sort, make a row current or open them.
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/rst.h"
#include "cv/styles/repeditor.h"
#include "cv/styles/rsteditor.h"
#include "cv/viewer/treepopups.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/window.h"

namespace {

// The values start at 1 and travel as the user data of each menu entry's callback. MenuClipboard
// also takes kCut, kCopy and kPaste as its command argument, so both switch on the same numbers.
enum Command {
  kAdd = 1,
  kRemove,
  kCut,
  kCopy,
  kPaste,
  kSwap,
  kRamp,
  kSortAscending,
  kSortDescending,
  kChooser,
};

// A null row, or a row without a table, counts as not default, so it leaves the menus' editing
// entries enabled. The 8 here is a table type and has nothing to do with clipboard kind 8 in
// Holds.
int IsDefaultRow(const CREStyleRow* row) { return row && row->rst && row->rst->GetRSTType() == 8; }

// Without a hasKind hook each kind counts as absent, which greys out the pastes that depend on it.
int Holds(int kind) {
  const TKVClipBoardHooks& clip = TKVGetClipBoardHooks();
  return clip.hasKind && clip.hasKind(kind);
}

}  // namespace

// The editor keeps one menu at a time. The old one is destroyed before the new one is stored
// because its destroy callback nulls the menu field; run later, that callback would wipe the
// pointer to the new menu. Returns null when the editor has no window, and the builders then stop
// without adding entries.
WUXPopupItem* CRERepresentationEditor::NewMenu(const char* name) {
  if (menu) menu->DestroyNow();
  menu = nullptr;
  WUXWindow* window = GetWindow();
  if (!window) return nullptr;
  menu = new WUXPopupItem(window, name, wuxEnd);
  // Keeps the field from dangling when the menu is destroyed by something other than NewMenu.
  menu->AddCallback(
      WObjectDestroyEvent::Code,
      [](XOMEvent* event) {
        if (auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget())) editor->menu = nullptr;
      },
      EvImmediate, this, nullptr);
  return menu;
}

// Adds to the menu NewMenu made last and does nothing if there is none. The command number is
// widened to intptr_t and carried in the callback's pointer argument; MenuCB casts it back, so no
// storage has to outlive the menu.
void CRERepresentationEditor::MenuEntry(const char* name, const char* label, int command, int enabled) {
  if (!menu) return;
  WUXPopupItem* item = AddPopupEntry(menu, name, NLSLookup(label));
  item->SetSensitive(enabled ? 1 : 0);
  item->AddCallback(WUXSelectEvent::Code, MenuCB, EvImmediate, this, reinterpret_cast<void*>(intptr_t{command}));
}

void CRERepresentationEditor::MenuCB(XOMEvent* event) {
  auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget());
  if (!editor) return;
  // The builders record the row and column when the menu is built, and this callback reads them
  // when an entry is chosen. The row is null for a heading menu.
  CREStyleRow* row = editor->menuRow;
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kAdd:
      // The group is found from the menu's row, or from the current row when the menu has none;
      // without a group nothing is added. The table is resized before it is redrawn so that the
      // redraw has room for the new row.
      if (CREGroupEntry* group = editor->FindGroupContainingEntry(row ? row : editor->GetCurrentEntry())) {
        CRECreateNewStyleUnderEntry(group, 6, 1);
        editor->AdjustTableSize();
        editor->UpdateTable(1, -1, -1, -1, -1);
      }
      break;
    case kRemove:
      editor->treeActive = 0;
      editor->TBRemoveCB();
      break;
    case kCut:
      editor->MenuClipboard(kCut, row);
      break;
    case kCopy:
      editor->MenuClipboard(kCopy, row);
      break;
    case kPaste:
      editor->MenuClipboard(kPaste, row);
      break;
    case kSwap:
      editor->TBSwapStylesCB();
      break;
    case kRamp:
      editor->TBRampColorCB();
      break;
    case kChooser:
      editor->PopupChooserForEntry(row);
      break;
    case kSortAscending:
    case kSortDescending:
      // Both sort commands share this branch and differ only in the comparison: kSortAscending (8)
      // passes 1, kSortDescending (9) passes 0.
      editor->SortByMenu(editor->menuColumn,
                         static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData())) == kSortAscending);
      break;
    default:
      break;
  }
}

// The cell menus' clipboard entries act on the menu's row by its column;
// several highlighted cells, or cells on the clipboard for a paste, make it
// a rectangle's.
void CRERepresentationEditor::MenuClipboard(int command, CREStyleRow* row) {
  treeActive = 0;
  int count = 0;
  // Only the count matters here, but the returned array belongs to the caller and must be freed.
  YXTCellPosition_t* cells = table->GetHighlightedCells(&count);
  free(cells);
  // With one highlighted cell and a kind 8 entry on the clipboard, Copy still goes to the routine
  // of the menu's column, while Paste goes to PasteMultiCells.
  const bool multi = count > 1 || (command == kPaste && Holds(8));
  if (multi || !row) {
    if (command == kCut) CutMultiCells();
    if (command == kCopy) CopyMultiCells();
    if (command == kPaste) PasteMultiCells();
    return;
  }
  // The values column has no cut and the count column only copies, matching the entries
  // BuildTextPopupMenu offers for them.
  switch (menuColumn) {
    case ColumnStyle:
      if (command == kCut) CutStyleCells(row);
      if (command == kCopy) CopyStyleCells(row);
      if (command == kPaste) PasteStyleCells(row);
      break;
    case ColumnValues:
      if (command == kCopy) CopyValueCells(row);
      if (command == kPaste) PasteValueCells(row);
      break;
    case ColumnDescription:
      if (command == kCut) CutDescCells(row);
      if (command == kCopy) CopyDescCells(row);
      if (command == kPaste) PasteDescCells(row);
      break;
    case ColumnCount:
      if (command == kCopy) CopyCountCells(row);
      break;
    default:
      break;
  }
}

void CRERepresentationEditor::SortByMenu(Column column, int ascending) {
  // With no column recorded for the menu, the column of the active cell is used.
  if (column == ColumnNone) {
    int c = 0, r = 0;
    table->GetActiveCell(&c, &r);
    column = ColumnOf(c);
  }
  sortColumn = column;
  sortAscending = ascending;
  // A left press on a cell clears sortEnabled. The chosen column and direction are still recorded
  // then, but SortBy is not called here.
  if (sortEnabled) SortBy(column, ascending);
  UpdateTable(1, -1, -1, -1, -1);
}

// ---- the cell menus ----

void CRERepresentationEditor::BuildStylePopupMenu(CREStyleRow* row) {
  if (!NewMenu("CRETableStylePopupRoot")) return;
  menuRow = row;
  menuColumn = ColumnStyle;
  const int editable = !IsDefaultRow(row);
  int count = 0;
  YXTCellPosition_t* cells = table->GetHighlightedCells(&count);
  // A copied rectangle on the clipboard takes precedence and must suit the highlighted cells;
  // otherwise a kind 7 entry is enough.
  const int paste = Holds(8) ? IsPasteAvailable(cells, count) : Holds(7);
  free(cells);
  MenuEntry("CRETableStylePopupNewStyle", "Add", kAdd, editable);
  MenuEntry("CRETableStylePopupRemoveStyle", "Remove", kRemove, editable);
  AddSeparator(menu);
  MenuEntry("CRETableStylePopupCut", "@@Cut", kCut, editable);
  MenuEntry("CRETableStylePopupCopy", "@@Copy", kCopy, 1);
  MenuEntry("CRETableStylePopupPaste", "@@Paste", kPaste, paste);
  AddSeparator(menu);
  MenuEntry("CRETableStylePopupSwap", "@CRETableStylePopupSwap:Swap Styles", kSwap, 1);
  MenuEntry("CRETableStylePopupRampColors", "Ramp Colors", kRamp, 1);
  AddSeparator(menu);
  MenuEntry("CRETableStylePopupChooser", "@CRETableStylePopupChooser:Choose Style...", kChooser, 1);
}

// Shared by the values, description and count columns. Both name tables are indexed by the Column
// value, so slot 0, the style column, is null. For ColumnDescription (2) the stem
// "CRETableDescPopup" gives entries such as "CRETableDescPopupCopy".
void CRERepresentationEditor::BuildTextPopupMenu(CREStyleRow* row, Column column) {
  static const char* const roots[] = {nullptr, "CRETableValuePopupRoot", "CRETableDescPopupRoot",
                                      "CRETableCountPopupRoot"};
  static const char* const stems[] = {nullptr, "CRETableValuePopup", "CRETableDescPopup", "CRETableCountPopup"};
  // The range test must come first: it keeps the index inside the tables and off the null slot
  // before NewMenu is called.
  if (column < ColumnValues || column > ColumnCount || !NewMenu(roots[column])) return;
  menuRow = row;
  menuColumn = column;
  const std::string stem = stems[column];
  const int editable = !IsDefaultRow(row);
  MenuEntry((stem + "NewStyle").c_str(), column == ColumnValues ? "Add" : "@@Add", kAdd, editable);
  MenuEntry((stem + "RemoveStyle").c_str(), "@@Remove", kRemove, editable);
  AddSeparator(menu);
  if (column == ColumnDescription) MenuEntry("CRETableDescPopupCut", "@@Cut", kCut, editable);
  MenuEntry((stem + "Copy").c_str(), "@@Copy", kCopy, 1);
  if (column != ColumnCount) {
    int count = 0;
    YXTCellPosition_t* cells = table->GetHighlightedCells(&count);
    int paste = 0;
    if (Holds(8)) {
      paste = IsPasteAvailable(cells, count);
    } else {
      WUXDisplay* display = GetDisplay();
      // The application's own clipboard text is enough at any time, but the display's text counts
      // only while a cell is being edited. The returned text is freed here, and freeing null does
      // nothing.
      char* text = table->IsEditing() && display ? display->GetClipboardText() : nullptr;
      paste = Holds(0) || (text && *text);
      free(text);
    }
    free(cells);
    MenuEntry((stem + "Paste").c_str(), "@@Paste", kPaste, paste);
  }
  AddSeparator(menu);
  MenuEntry((stem + "SortAscending").c_str(), "@SortAscending:Sort Ascending", kSortAscending, 1);
  MenuEntry((stem + "SortDescending").c_str(), "@SortDescending:Sort Descending", kSortDescending, 1);
}

void CRERepresentationEditor::BuildValuePopupMenu(CREStyleRow* row) { BuildTextPopupMenu(row, ColumnValues); }
void CRERepresentationEditor::BuildDescPopupMenu(CREStyleRow* row) { BuildTextPopupMenu(row, ColumnDescription); }
void CRERepresentationEditor::BuildCountPopupMenu(CREStyleRow* row) { BuildTextPopupMenu(row, ColumnCount); }

void CRERepresentationEditor::BuildMultiPopupMenu() {
  if (!NewMenu("CRETableStylePopupRoot")) return;
  int count = 0;
  YXTCellPosition_t* cells = table->GetHighlightedCells(&count);
  int editable = 1;
  // One default row among the highlighted cells is enough to disable Add, Remove and Cut for the
  // whole selection.
  for (int i = 0; i < count; ++i)
    if (IsDefaultRow(GetRowRecord(cells[i].row))) editable = 0;
  const int cut = editable && IsCutAvailable(cells, count);
  const int copy = IsCopyAvailable(cells, count);
  // Unlike the single cell menus, this one accepts only a copied rectangle, not a lone style or
  // text.
  const int paste = Holds(8) && IsPasteAvailable(cells, count);
  int column = 0, row = 0;
  // The active cell supplies the menu's row, which Add uses to find its group.
  table->GetActiveCell(&column, &row);
  menuRow = GetRowRecord(row);
  menuColumn = ColumnOf(column);
  free(cells);
  MenuEntry("CRETableStylePopupNewStyle", "@@Add", kAdd, editable);
  MenuEntry("CRETableStylePopupRemoveStyle", "@@Remove", kRemove, editable);
  AddSeparator(menu);
  MenuEntry("CRETableStylePopupCut", "@@Cut", kCut, cut);
  MenuEntry("CRETableStylePopupCopy", "Copy", kCopy, copy);
  MenuEntry("CRETableStylePopupPaste", "@@Paste", kPaste, paste);
  AddSeparator(menu);
  MenuEntry("CRETableStylePopupSwap", "@CRETableStylePopupSwap:Swap Styles", kSwap, 1);
  MenuEntry("CRETableStylePopupRampColors", "@RampColors:Ramp Colors", kRamp, 1);
}

// ---- the heading menus ----

void CRERepresentationEditor::BuildHeaderPopupMenu(Column column) {
  // A heading has no row. The column is kept because SortByMenu needs it when a sort entry is
  // chosen.
  menuRow = nullptr;
  menuColumn = column;
  switch (column) {
    case ColumnStyle:
      if (!NewMenu("CRETableStyleHeaderPopupRoot")) return;
      MenuEntry("CRETableStyleHeaderPopupSwap", "@CRETableStylePopupSwap:Swap Styles", kSwap, 1);
      MenuEntry("CRETableStyleHeaderPopupRampColors", "@RampColors:Ramp Colors", kRamp, 1);
      break;
    case ColumnValues:
    case ColumnDescription:
    case ColumnCount: {
      // The values root is not its stem plus "Root", so roots and stems need separate tables.
      static const char* const roots[] = {nullptr, "CRETableCountValuePopupRoot", "CRETableDescHeaderPopupRoot",
                                          "CRETableCountHeaderPopupRoot"};
      static const char* const stems[] = {nullptr, "CRETableValueHeaderPopup", "CRETableDescHeaderPopup",
                                          "CRETableCountHeaderPopup"};
      if (!NewMenu(roots[column])) return;
      const std::string stem = stems[column];
      MenuEntry((stem + "SortAscending").c_str(), "@SortAscending:Sort Ascending", kSortAscending, 1);
      MenuEntry((stem + "SortDescending").c_str(), "@SortDescending:Sort Descending", kSortDescending, 1);
      break;
    }
    default:
      break;
  }
}

// ---- the style's own window ----

// The detailed editor of the row's style in a window of its own, one per
// editor: a second request shows the same window on the new row.
void CRERepresentationEditor::PopupChooserForEntry(CREStyleRow* row) {
  if (!row || !row->rst) return;
  if (!styleWindow) {
    styleWindow =
        new WUXWindow(GetWindow(), "CREStyleEditorW", wuxTitle, NLSLookup("@CREStyleEditor:Style Selector"), wuxEnd);
    // Closing only hides the window. Both pointers stay set, so the next request reuses the window
    // and its editor.
    styleWindow->AddCallback(
        WUXCloseRequestEvent::Code,
        [](XOMEvent* event) {
          if (auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget())) editor->styleWindow->Popdown();
        },
        EvImmediate, this, nullptr);
    // Both pointers are cleared together, because the reuse branch tests only styleWindow before
    // it uses styleEditor.
    styleWindow->AddCallback(
        WObjectDestroyEvent::Code,
        [](XOMEvent* event) {
          if (auto* editor = dynamic_cast<CRERepresentationEditor*>(event->GetTarget())) {
            editor->styleWindow = nullptr;
            editor->styleEditor = nullptr;
          }
        },
        EvImmediate, this, nullptr);
    styleEditor =
        new RSTEditor(styleWindow, "DetailedStyleEditorA", row->rst, row->repCode, 0, 1, row->rst->GetRSTType(), 6);
    styleEditor->Resize(360, 320);
  } else {
    styleEditor->SetStyle(row->repCode, 0, row->rst);
  }
  styleWindow->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// ---- clicks ----

void CRERepresentationEditor::ProcessMouseClick(int column, int row, int button, int x, int y) {
  treeActive = 0;
  // A right press ends an open edit before the row is looked up and a menu is built.
  if (button == 3 && table->IsEditing()) table->FinishEditText();
  WUXPixmap* drawing = table->GetPixmap();
  // An installed popup hook replaces the real display. Otherwise the menu opens one pixel right of
  // and below the press: with a drawing offset of 100 and x of 20 it appears at 121.
  auto popup = [&] {
    if (!menu) return;
    if (Hooks().popup)
      Hooks().popup(menu);
    else if (drawing)
      menu->Popup(drawing->GetWinXOff() + x + 1, drawing->GetWinYOff() + y + 1, 3);
  };
  if (row == -1 && column >= 0) {
    const Column which = ColumnOf(column);
    if (button == 3) {
      table->SetHighlight(column, 0, 1, table->GetRows(), 1, 1);
      BuildHeaderPopupMenu(which);
      popup();
      return;
    }
    // The style column does not sort, and a press that is resizing columns must not sort either.
    if (button != 1 || table->AreColumnsBeingResized() || which == ColumnStyle || which == ColumnNone) return;
    Debug("Enabling Sort\n");
    sortEnabled = 1;
    // Must run before sortColumn is overwritten. From the initial -1, a first press on the
    // description heading sorts ascending, a second descending, and a press on the count heading
    // then starts ascending again.
    sortAscending = sortColumn == which ? !sortAscending : 1;
    sortColumn = which;
    SortBy(which, sortAscending);
    UpdateTable(1, -1, -1, -1, -1);
    table->SetHighlight(column, 0, 1, table->GetRows(), 1, 1);
    return;
  }
  // The corner between the headings: a left press highlights the whole table.
  if (row == -1 && column == -1) {
    if (button == 1) table->SetHighlight(0, 0, table->GetColumns(), table->GetRows(), 1, 1);
    return;
  }
  CREStyleRow* record = GetRowRecord(row);
  if (column == -1) {
    if (button == 1 && record) {
      SetCurrentEntry(record);
      table->Draw(0);
    }
    return;
  }
  if (!record) return;
  if (button == 1) {
    Debug("Disabling Sort\n");
    // Sorting stays off until a heading is pressed with the left button.
    sortEnabled = 0;
    SetCurrentEntry(record);
    UpdateToolbarButtons();
    return;
  }
  if (button != 3) return;
  SetCurrentEntry(record);
  // The focus moves to the pressed cell before the highlight is counted, and that count picks
  // between the menu for several cells and the one for a single column.
  table->SetFocusRect(column, row);
  int count = 0;
  YXTCellPosition_t* cells = table->GetHighlightedCells(&count);
  free(cells);
  if (count >= 2) {
    BuildMultiPopupMenu();
  } else {
    switch (ColumnOf(column)) {
      case ColumnStyle:
        BuildStylePopupMenu(record);
        break;
      case ColumnValues:
        BuildValuePopupMenu(record);
        break;
      case ColumnDescription:
        BuildDescPopupMenu(record);
        break;
      case ColumnCount:
        BuildCountPopupMenu(record);
        break;
      default:
        // Returns without calling popup, since no menu was built for this press and the field may
        // still hold an earlier one.
        return;
    }
  }
  popup();
}
