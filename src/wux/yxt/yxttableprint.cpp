// The print panel with its row and column fields, the write of a cell
// rectangle in slices of fifty rows, column widths set by the first slice,
// and the table's main pop-up that opens the panel.
#include "wux/yxt/yxttableprint.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxtfilesel.h"
#include "wux/yxt/yxthelp.h"

namespace {

// With 120 rows starting at row 0 the fetches begin at rows 0, 50 and 100, the last for 20 rows
// only, so the table's owner is asked for at most fifty rows of texts at a time.
const int kSlice = 50;
// A fetch drops the earlier texts of its own store. The first slice reads the heading row, the
// cells and the row headings side by side, so each needs a store of its own.
enum { kHeadingStore = 0, kSliceStore = 1, kSliceHeadingStore = 2 };

// The text right-aligned in the width; a missing text is one blank, and a
// longer one is written whole.
void PutRight(std::string* line, const char* text, size_t width) {
  if (!text) text = " ";
  const size_t n = std::strlen(text);
  // In a width of 6, "ab" gets four blanks in front and "abcdefgh" gets none. The test also keeps
  // the unsigned subtraction from wrapping round when the text is longer than the width.
  if (n < width) line->append(width - n, ' ');
  line->append(text, n);
}

// A null text counts as 0, so a missing text does not widen its column.
size_t Length(const char* text) { return text ? std::strlen(text) : 0; }

// The print panel, one for the process; it forgets its widgets when the
// display takes its window down.
struct PrintPanel {
  WUXWindow* window = nullptr;
  YXTFileSel* fileSel = nullptr;
  WUXElement* printButton = nullptr;
  // start row, end row, start column, end column
  WUXTextField* fields[4] = {nullptr, nullptr, nullptr, nullptr};
  // Not owned, and null once YXTForgetPrintTable has dropped it, so the callbacks test it before
  // use.
  YXTPrintableTable* table = nullptr;
};
PrintPanel gPanel;

// A missing field, a null text or one that does not start with a number reads as 0. PrintCB
// subtracts 1 and clamps, so such a start field means the first row or column.
int FieldValue(int i) {
  const char* text = gPanel.fields[i] ? gPanel.fields[i]->GetText() : nullptr;
  int v = 0;
  return text && std::sscanf(text, "%d", &v) == 1 ? v : 0;
}

void SetField(int i, int value) {
  if (gPanel.fields[i]) gPanel.fields[i]->SetText(std::to_string(value).c_str(), 0);
}

// The fields number the end by visible rows, not by the table's own row numbers; PrintCB uses Span
// to add the hidden ones back.
int CountVisibleRows(const YXTPrintableTable* t) {
  int n = 0;
  for (int r = 0; r < t->GetPrintRows(); ++r) n += !t->IsRowHidden(r);
  return n;
}

int CountVisibleColumns(const YXTPrintableTable* t) {
  int n = 0;
  for (int c = 0; c < t->GetPrintColumns(); ++c) n += !t->IsColumnHidden(c);
  return n;
}

// How many rows (or columns) from the first hold that many visible ones.
template <class Hidden>
int Span(int first, int visible, int limit, Hidden hidden) {
  int count = visible;
  // From row 0, with 8 visible rows wanted and rows 3 and 5 hidden, the loop stops after row 9 and
  // the count is 10. Hidden rows behind the last wanted one are not counted. A visible count of
  // zero or less skips the loop and comes back unchanged; YXTPrintContents takes a negative size
  // as 0.
  for (int i = first, seen = 0; seen < visible && i < limit; ++i) {
    if (hidden(i))
      ++count;
    else
      ++seen;
  }
  return count;
}

// Runs on the button and also at each showing of the panel, when YXTPopupPrintPanel sends the
// button a select event, so the fields start out with the whole table.
void EntireCB(XOMEvent*) {
  if (!gPanel.table) return;
  SetField(0, 1);
  SetField(2, 1);
  SetField(1, CountVisibleRows(gPanel.table));
  SetField(3, CountVisibleColumns(gPanel.table));
}

void VisibleCB(XOMEvent*) {
  YXTPrintableTable* t = gPanel.table;
  if (!t) return;
  int column = 0, row = 0, columns = 0, rows = 0;
  t->GetShownCells(&column, &row, &columns, &rows);
  int hiddenRows = 0, hiddenColumns = 0;
  for (int r = row; r < row + rows; ++r) hiddenRows += t->IsRowHidden(r) ? 1 : 0;
  for (int c = column; c < column + columns; ++c) hiddenColumns += t->IsColumnHidden(c) ? 1 : 0;
  SetField(0, row + 1);
  SetField(2, column + 1);
  // With row 20 first on screen, ten rows showing and two of them hidden, the fields become 21 and
  // 28. PrintCB then looks for 28 - 20 = 8 visible rows from row 20, and Span gives the ten rows
  // back.
  SetField(1, row + rows - hiddenRows);
  SetField(3, column + columns - hiddenColumns);
}

// Build leaves the write button insensitive; the first file choice turns it on.
void FileChosenCB(XOMEvent*) {
  if (gPanel.printButton) gPanel.printButton->SetSensitive(1);
}

// The window is only taken down, not destroyed, so its widgets serve the next showing.
void CancelCB(XOMEvent*) {
  if (gPanel.window) gPanel.window->Popdown();
}

void HelpCB(XOMEvent*) { YXTShowHelp("Vezide_Rozezi|Print_To_File"); }

// Without a window or a display the message is dropped silently.
void Warn(const char* message) {
  if (WUXDisplay* d = gPanel.window ? gPanel.window->GetDisplay() : nullptr)
    d->PopupDialog(YXTDialogWarning, "@@Warning", message, "@@OK", 1);
}

// Turns the four fields into a rectangle that counts from 0 and includes hidden rows and columns,
// then hands it to YXTPrintContents. The panel goes down only after a write that returned 1.
void PrintCB(XOMEvent*) {
  YXTPrintableTable* t = gPanel.table;
  if (!t || !gPanel.fileSel) return;
  const std::string name = gPanel.fileSel->GetFileName();
  if (name.empty()) return;
  struct stat st;
  if (DKStat(name.c_str(), &st)) {
    const std::string question = "File <" + name + "> alread exists. Overwrite?";
    WUXDisplay* d = gPanel.window->GetDisplay();
    // Any answer but 1, or no display to ask on, leaves both the existing file and the panel as
    // they are.
    if (!d || d->PopupDialog(YXTDialogQuestion, "@YXTTPFileExist:File Exists", question.c_str(), "Yes|No", 1) != 1)
      return;
  }
  const int firstColumn = std::max(0, FieldValue(2) - 1), firstRow = std::max(0, FieldValue(0) - 1);
  // The end field less the start counted from 0 is the number of visible columns: start 3 and end
  // 5 give firstColumn 2 and 5 - 2 = 3 columns.
  const int columns =
      Span(firstColumn, FieldValue(3) - firstColumn, t->GetPrintColumns(), [t](int c) { return t->IsColumnHidden(c); });
  const int rows =
      Span(firstRow, FieldValue(1) - firstRow, t->GetPrintRows(), [t](int r) { return t->IsRowHidden(r); });
  if (!YXTPrintContents(t, name.c_str(), XOMRect(firstColumn, firstRow, columns, rows))) {
    // Nothing was written: the user must hear of it and keep the panel.
    std::string text = NLSLookup("@YXTTPCannotCreate:The file\n%s\ncould not be created.");
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    Warn(text.c_str());
    return;
  }
  gPanel.window->Popdown();
}

// Clearing the whole record drops the pointers to the widgets that went with the window. The null
// window makes the next YXTPopupPrintPanel build a new panel.
void WindowGoneCB(XOMEvent*) { gPanel = PrintPanel(); }

void Build() {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (!display) return;
  auto* w = new WUXWindow(display, "YXTTablePrint", wuxTitle, "@YXTTPWindowTitle:Write table to ASCII file.",
                          wuxPopdownWindow, 1, wuxEnd);
  gPanel.window = w;
  w->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, nullptr, nullptr);
  gPanel.printButton = w->AddActionButton("PrintB", wuxText, "@YXTTPWrite:Write to File", wuxCallbackCode,
                                          WUXSelectEvent::Code, wuxCallbackFunction, PrintCB, wuxEnd);
  if (gPanel.printButton) gPanel.printButton->SetSensitive(0);
  w->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                     CancelCB, wuxEnd);
  w->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, HelpCB,
                     wuxEnd);
  gPanel.fileSel = new YXTFileSel(w, "FileSelYXT", wuxFileMask, "ASCII File (*.txt) *.txt", YXTResHelpTopic,
                                  "Vezide Rozezi|FileSelection", wuxFileSelectorType, 1, wuxRightStretch, 1, wuxEnd);
  gPanel.fileSel->AddCallback(WUXValueChangedEvent::Code, FileChosenCB, EvImmediate, nullptr, nullptr);
  auto* area = new WUXArea(w, "RegionToPrintA", wuxTitle, "@YXTTBRegionToPrint:Region to Print", wuxFrameStyle, 4,
                           wuxTopAttach, gPanel.fileSel, wuxRightStretch, 1, wuxEnd);
  const char* fieldNames[4] = {"StartRowTF", "EndRowTF", "StartColTF", "EndColTF"};
  const char* labelNames[4] = {"RowL", "ToL", "ColumnL", "ToL"};
  const char* labelTexts[4] = {"@@Row", "@@To", "@@Column", "@@To"};
  WUXResList grid;
  // Label and field go into the grid in turn, in the order of the fields array. That order is
  // relied on elsewhere: 0 and 1 are rows, 2 and 3 columns, with the start before the end.
  for (int i = 0; i < 4; ++i) {
    auto* label = new WUXLabel(area, labelNames[i], wuxText, labelTexts[i], wuxEnd);
    gPanel.fields[i] = new WUXTextField(area, fieldNames[i], wuxFieldType, 1, wuxWidthInChars, 5, wuxMin, 1.0,
                                        wuxClickInc, 1.0, wuxEnd);
    grid.AddPtr(wuxElement, label);
    grid.AddPtr(wuxElement, gPanel.fields[i]);
  }
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, grid);
  auto* entire =
      new WUXButton(area, "EntireTableB", wuxText, "@YXTTBEntireTable:Entire Table", wuxTopAttach, gPanel.fields[2],
                    wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, EntireCB, wuxEnd);
  new WUXButton(area, "VisibleRegionB", wuxText, "@YXTTBVisibleRegion:Visible Region", wuxTopAttach, gPanel.fields[2],
                wuxLeftAttach, entire, wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, VisibleCB, wuxEnd);
}

void PopupPrintCB(XOMEvent* event) { YXTPopupPrintPanel(static_cast<YXTPrintableTable*>(event->GetUserData())); }

}  // namespace

// Hidden rows and columns inside the rectangle are fetched with the rest and skipped on writing.
// The column widths come from the first slice alone, so the file is written in one pass without
// holding the whole table's texts.
int YXTPrintContents(YXTPrintableTable* table, const char* fileName, const XOMRect& cells) {
  if (!table || !fileName) return 0;
  const int first = cells.x, columns = std::max(0, cells.width);
  std::vector<size_t> widths(static_cast<size_t>(columns), 0);
  size_t headingWidth = 0;
  const int rowHeadings = table->ShowsRowHeadings(), columnHeadings = table->ShowsColumnHeadings();
  // Row -1 is the heading row. It is fetched once, since its texts are used only for the header
  // line.
  if (columnHeadings) table->FetchForPrint(kHeadingStore, first, -1, columns, 1);
  FILE* fp = IMPWithoutFatal([&] { return DKOpen(fileName, 4, "wt"); });
  // PrintCB takes this 0 as a file that could not be made and shows its warning.
  if (!fp) return 0;
  std::vector<char> hidden(static_cast<size_t>(columns));
  // Hidden flags are indexed from the rectangle's first column, as the widths are, while the
  // table's calls need first + c.
  for (int c = 0; c < columns; ++c) hidden[static_cast<size_t>(c)] = table->IsColumnHidden(first + c) ? 1 : 0;
  std::string line;
  const int end = cells.y + std::max(0, cells.height);
  for (int slice = cells.y; slice < end; slice += kSlice) {
    const int n = std::min(kSlice, end - slice);
    table->FetchForPrint(kSliceStore, first, slice, columns, n);
    if (rowHeadings) table->FetchForPrint(kSliceHeadingStore, -1, slice, 1, n);
    if (slice == cells.y) {
      // The first slice sets the widths; later texts may push a line out.
      for (int r = slice; r < slice + n; ++r)
        if (rowHeadings && !table->IsRowHidden(r))
          headingWidth = std::max(headingWidth, Length(table->GetPrintText(kSliceHeadingStore, -1, r)));
      for (int c = 0; c < columns; ++c) {
        if (hidden[static_cast<size_t>(c)]) continue;
        // The heading competes with the cells for the width: a heading of 4 characters over texts
        // of 2 and 6 gives a width of 6.
        size_t w = columnHeadings ? Length(table->GetPrintText(kHeadingStore, first + c, -1)) : 0;
        for (int r = slice; r < slice + n; ++r) {
          if (table->IsRowHidden(r)) continue;
          const char* text = table->GetPrintText(kSliceStore, first + c, r);
          DebugOver(1, "%d %d %s\n", first + c, r, text ? text : "");
          w = std::max(w, Length(text));
        }
        widths[static_cast<size_t>(c)] = w;
        DebugOver(1, "Width %d %d \n", first + c, static_cast<int>(w));
      }
      line.clear();
      // Blanks as wide as the row headings move the column headings over their columns.
      if (rowHeadings) line.append(headingWidth, ' ');
      if (columnHeadings)
        for (int c = 0; c < columns; ++c) {
          if (hidden[static_cast<size_t>(c)]) continue;
          line += "   ";
          PutRight(&line, table->GetPrintText(kHeadingStore, first + c, -1), widths[static_cast<size_t>(c)]);
        }
      // The line end is written even when the table shows no column headings, so the cells start
      // on the second line of the file.
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), fp);
    }
    for (int r = slice; r < slice + n; ++r) {
      if (table->IsRowHidden(r)) continue;
      line.clear();
      if (rowHeadings) PutRight(&line, table->GetPrintText(kSliceHeadingStore, -1, r), headingWidth);
      for (int c = 0; c < columns; ++c) {
        if (hidden[static_cast<size_t>(c)]) continue;
        line += "   ";
        PutRight(&line, table->GetPrintText(kSliceStore, first + c, r), widths[static_cast<size_t>(c)]);
      }
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), fp);
    }
  }
  // A table of no rows still has its header line.
  if (cells.height <= 0) std::fputc('\n', fp);
  DKClose(fp);
  return 1;
}

void YXTPopupPrintPanel(YXTPrintableTable* table) {
  if (!table) return;
  if (!gPanel.window) Build();
  if (!gPanel.window) return;
  // Set before the select event below, because EntireCB reads the table from here and does nothing
  // without one. A later call for another table takes the same panel over.
  gPanel.table = table;
  for (int i = 0; i < 4; ++i) {
    if (!gPanel.fields[i]) continue;
    // Fields 0 and 1 are bounded by the rows, 2 and 3 by the columns. The limits are set at each
    // showing because the panel may have served a table of another size.
    gPanel.fields[i]->SetMax(i < 2 ? table->GetPrintRows() : table->GetPrintColumns());
  }
  if (WUXElement* entire = gPanel.window->FindElement("RegionToPrintA|EntireTableB"))
    entire->SendEvent(new WUXSelectEvent);
  gPanel.window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

WUXWindow* YXTGetPrintPanelWindow() { return gPanel.window; }

void YXTForgetPrintTable(YXTPrintableTable* table) {
  // The panel may stay on screen; its callbacks then do nothing until YXTPopupPrintPanel gives it
  // a table again.
  if (gPanel.table == table) gPanel.table = nullptr;
}

WUXPopupItem* YXTMakeTableMainPopup(WUXParent* parent, YXTPrintableTable* table) {
  auto* popup = new WUXPopupItem(parent, "MainPopupPI", wuxEnd);
  auto* item = new WUXPopupItem(popup, "PrintPI", wuxText, "@YXTPTF:Print to file...", wuxEnd);
  // The item keeps the bare pointer as user data, and PopupPrintCB casts it back to this same
  // type. YXTForgetPrintTable does not reach it, so the table must outlive the item.
  item->AddCallback(WUXSelectEvent::Code, PopupPrintCB, EvImmediate, nullptr, table);
  return popup;
}
