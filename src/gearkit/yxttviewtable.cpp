// The table view of segment data: its layouts, the values read back from
// the cells, the check box and the row highlight on a click.
#include "gearkit/yxttviewtable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "gearkit/colormix.h"
#include "gearkit/textformat.h"
#include "gearkit/wuevents.h"
#include "wux/drawcontext.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/scrollbar.h"
#include "wux/win/wincontrols.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace {

// Null gives an empty string. Blanks go from the end only, so "METRE  " becomes "METRE" and a text
// of blanks becomes empty.
std::string Trailless(const char* text) {
  std::string out = text ? text : "";
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

YXTTViewTable::YXTTViewTable(WUXParent* parent, const char* name, const WUXResList& resources, int)
    : YXTTable(parent, name, resources, 0) {
  // The table holds every cell itself: its owners set them all at once.
  SetContainerMode(1);
  // The cell size the table starts with, to which every layout returns.
  defaultWidth = GetDefaultWidth();
  defaultHeight = GetDefaultHeight();
  if (WUXPixmap* pixmap = GetPixmap())
    pixmap->AddCallback(WUXButtonPressEvent::Code, ButtonPressCB, EvImmediate, this, nullptr);
  // The table listens to itself: the mixer is given this table as its notify target. The table is
  // passed in the slot that the handler reads back with GetTarget.
  AddCallback(WColorChangeEvent::Code, PCTColorChangeCB, EvImmediate, this, nullptr);
}

YXTTViewTable::~YXTTViewTable() {
  if (WUXPixmap* pixmap = GetPixmap())
    pixmap->RemoveCallback(WUXButtonPressEvent::Code, ButtonPressCB, EvAny, this, nullptr);
  // The deletion is deferred, so the mixer outlives this table for a while; its pointers to the
  // table and to currentColour have to be cut first.
  if (mixer) {
    // The mixer edits this table's colour and tells this table: both go.
    mixer->callerColour = nullptr;
    mixer->notifyTarget = nullptr;
    mixer->SendEvent(new WObjectDestroyEvent(mixer));
    mixer->RequestDeferredDelete();
  }
}

// Loads the row's colour into currentColour and pops up the mixer. The palette holds 256 reds,
// then 256 greens, then 256 blues, so row 10 is read at 10, 266 and 522. The row limit also keeps
// out the filler row 256.
void YXTTViewTable::OpenPCTColorEditor(int row) {
  if (row < 0 || row >= 256 || !pctEditable) return;
  currentColour = XOMColor(pct[row], pct[row + 256], pct[row + 512]);
  currentRow = row;
  // Made once and then reused. It holds the address of currentColour, so it edits that member in
  // place, and a reused mixer has to be told the new row's colour by SetColor below.
  if (!mixer)
    mixer = CreateColorMixWindow("YXTTViewTableColorMixer", "PCT Color Editing", kColorMixSample, &currentColour, this,
                                 nullptr, nullptr);
  mixer->SetColor(currentColour);
  mixer->SendEvent(new WPopupEvent(mixer));
}

void YXTTViewTable::PCTColorChangeCB(XOMEvent* event) {
  auto* table = static_cast<YXTTViewTable*>(event->GetTarget());
  // Only the table's own mixer tells it of colour changes.
  if (!table || !table->mixer) return;
  // The mixer has already written the new colour into currentColour, so it is taken from there and
  // not from the event.
  table->UpdateRGBEntriesFromColor(table->currentRow, table->currentColour);
  table->SendEvent(new YXTUpdateEvent(table));
}

// The base class goes first, because the fit reads the table's new size.
void YXTTViewTable::Resize(int width, int height) {
  YXTTable::Resize(width, height);
  FitToSize();
}

// The setup methods call this before SetSize, so the loops run over the old layout's columns and
// rows. Indices start at -1 for the headings, which is why the counts passed are one larger.
// Without the return to the default sizes, widths stretched for one layout would carry over into
// the next.
void YXTTViewTable::Clear() {
  RemoveHighlight(-1, -1, GetColumns() + 1, GetRows() + 1, 0);
  ClearCell(-1, -1, GetColumns() + 1, GetRows() + 1);
  checkShown = 0;
  checkColumn = checkRow = -1;
  SetDefaultCellSize(defaultWidth, defaultHeight);
  for (int c = -1; c < GetColumns(); ++c) SetContentWidth(c, defaultWidth);
  for (int r = -1; r < GetRows(); ++r) SetContentHeight(r, defaultHeight);
  SetStartingCell(0, 0);
}

void YXTTViewTable::SetText(int column, int row, const std::string& text, int justify, int editable) {
  SetCellValues(column, row, wuxText, text.c_str(), wuxJustify, justify, wuxIsEditable, editable, wuxEnd);
}

// A cell without text gives an empty string, so callers can parse or measure the result without a
// null test.
std::string YXTTViewTable::CellText(int column, int row) {
  const char* text = static_cast<const char*>(GetCellValue(column, row, wuxText));
  return text ? text : "";
}

int YXTTViewTable::TextWidth(const char* text) {
  int w = 0, h = 0;
  WUXElement* pixmap = GetPixmap();
  if (pixmap && pixmap->IsRealized() && text && *text) WINTextExtent(pixmap, 0, text, &w, &h);
  // Unrealised, a character is taken as 7 pixels wide.
  if (w == 0 && text) w = 7 * static_cast<int>(std::strlen(text));
  return w;
}

void YXTTViewTable::Reset() {
  Clear();
  mode = kReset;
  SetSize(0, 0);
  ShowHeadings(0, 0);
}

// The row count includes a filler at the end: with 5 rows, rows 0 to 3 are numbered 1 to 4 and
// take the editable flag, while row 4 stays unnumbered and locked.
void YXTTViewTable::SetupNameValue(int rows, int editable) {
  Clear();
  mode = kNameValue;
  SetupGridStyle(6);
  ShowHeadings(1, 1);
  SetSize(2, rows);
  SetText(0, -1, NLSLookup("@@Name"), WUXJCenter, 0);
  SetText(1, -1, NLSLookup("@@Value"), WUXJCenter, 0);
  for (int r = 0; r < rows; ++r) {
    const bool last = r == rows - 1;
    if (!last) SetText(-1, r, GKFormat("%d", r + 1), WUXJCenter, 0);
    for (int c = 0; c < 2; ++c) SetText(c, r, "", WUXJCenter, last ? 0 : editable);
  }
  // Sized for the row count itself, the longest number that can be needed: 10 rows give 2
  // characters, or 14 + 2 = 16 pixels while the table is unrealised.
  SetWidth(-1, TextWidth(GKFormat("%d", rows).c_str()) + 2);
  FitToSize();
}

// Keeps the filler at the end while the table grows. With 3 rows before the call, row 2 becomes
// editable and gets the number 3, and the new row 3 is the locked filler. An empty table just gets
// the filler.
void YXTTViewTable::AddNameValueRow(int numberIt) {
  const int rows = GetRows();
  SetSize(2, rows + 1);
  // The former last row becomes the new empty row; a fresh last row
  // follows it.
  if (numberIt && rows > 0) {
    SetText(-1, rows - 1, GKFormat("%d", rows), WUXJCenter, 0);
    SetWidth(-1, TextWidth(GKFormat("%d", rows + 1).c_str()) + 2);
  }
  for (int c = 0; c < 2; ++c) {
    if (rows > 0) SetText(c, rows - 1, "", WUXJCenter, 1);
    SetText(c, rows, "", WUXJCenter, 0);
  }
  StretchLastRow();
}

// Does not go through SetText, because that would also set the editable flag; here the flag chosen
// at setup is left as it is. When filling many rows, pass refit with the last one, since a fit can
// measure the text of the whole table.
void YXTTViewTable::SetNameValueRow(int row, const char* name, const char* value, int refit) {
  SetCellValues(0, row, wuxText, name ? name : "", wuxJustify, WUXJCenter, wuxEnd);
  SetCellValues(1, row, wuxText, value ? value : "", wuxJustify, WUXJCenter, wuxEnd);
  if (refit) FitToSize();
}

// Lays out the grid without texts; SetOneColumnRow fills it. The row heading at column -1 holds
// the label, so the one column counted is the value's.
void YXTTViewTable::SetupOneColumn(int rows) {
  Clear();
  mode = kOneColumn;
  SetupGridStyle(6);
  ShowHeadings(0, 1);
  SetSize(1, rows);
}

void YXTTViewTable::SetOneColumnRow(int row, const char* heading, const char* value, int refit) {
  SetText(-1, row, heading ? heading : "", WUXJLeft, 0);
  SetText(0, row, value ? value : "", WUXJLeft, 0);
  if (refit) FitToSize();
}

void YXTTViewTable::SetupTwoColumns(int rows) {
  Clear();
  mode = kTwoColumns;
  SetupGridStyle(6);
  ShowHeadings(0, 1);
  SetSize(2, rows);
}

// Same scheme as SetOneColumnRow with a second value; the cells are locked, and a null text is
// shown as empty.
void YXTTViewTable::SetTwoColumnRow(int row, const char* heading, const char* first, const char* second, int refit) {
  SetText(-1, row, heading ? heading : "", WUXJLeft, 0);
  SetText(0, row, first ? first : "", WUXJLeft, 0);
  SetText(1, row, second ? second : "", WUXJLeft, 0);
  if (refit) FitToSize();
}

// Shows the second system's coordinates in columns 0 to 2 and the first system's in 3 to 5, the
// reverse of the parameter order. GetGCPRow depends on this order. The seven arrays must hold at
// least count entries.
void YXTTViewTable::SetupGCPTable(int editable, const char* firstUnits, const char* firstElevationUnits,
                                  const char* secondUnits, const char* secondElevationUnits, int count, const int* ids,
                                  const double* x1, const double* y1, const double* elev1, const double* x2,
                                  const double* y2, const double* elev2) {
  Clear();
  units[0] = Trailless(firstUnits);
  units[1] = Trailless(firstElevationUnits);
  units[2] = Trailless(secondUnits);
  units[3] = Trailless(secondElevationUnits);
  mode = kGCP;
  gcpEditable = editable;
  // One column and one row more than the data: 10 points give 11 rows, with row 10 empty. These
  // fillers take the stretch in FitToSize, so the data cells need not grow to fill the view.
  SetSize(7, count + 1);
  ShowHeadings(1, 1);
  SetText(-1, -1, NLSLookup("@FBMain-GCPTVGCPId:GCP Id"), WUXJCenter, 0);
  const std::string headings[6] = {
      GKFormat("X2\n(%s)", units[2].c_str()),    GKFormat("Y2\n(%s)", units[2].c_str()),
      GKFormat("Elev2\n(%s)", units[3].c_str()), GKFormat("X1\n(%s)", units[0].c_str()),
      GKFormat("Y1\n(%s)", units[0].c_str()),    GKFormat("Elev1\n(%s)", units[1].c_str()),
  };
  for (int c = 0; c < 6; ++c) SetText(c, -1, headings[c], WUXJCenter, 0);
  for (int i = 0; i < count; ++i) {
    SetText(-1, i, GKFormat("%d", ids[i]), WUXJLeft, 0);
    SetText(0, i, GKFormat(" %.11f ", x2[i]), WUXJRight, editable);
    SetText(1, i, GKFormat(" %.11f ", y2[i]), WUXJRight, editable);
    SetText(2, i, GKFormat(" %.1f ", elev2[i]), WUXJRight, editable);
    SetText(3, i, GKFormat(" %.2f ", x1[i]), WUXJRight, editable);
    SetText(4, i, GKFormat(" %.2f ", y1[i]), WUXJRight, editable);
    SetText(5, i, GKFormat(" %.1f ", elev1[i]), WUXJRight, editable);
  }
  const int width = TextWidth("   Elev2  ");
  for (int c = -1; c < 7; ++c) SetContentWidth(c, width);
  // The headings hold a line break before the units, so the heading row needs the height of two
  // lines.
  SetContentHeight(-1, 2 * defaultHeight);
  FitToSize();
}

// Parses the cell texts, so edits made by the user are included, but values come back rounded as
// printed: an x1 of 1234.567 returns as 1234.57. Empty or non-numeric text gives 0, so the filler
// row reads as zeros.
YXTTVGCPRow YXTTViewTable::GetGCPRow(int row) {
  YXTTVGCPRow r;
  r.id = std::atoi(CellText(-1, row).c_str());
  r.x2 = std::atof(CellText(0, row).c_str());
  r.y2 = std::atof(CellText(1, row).c_str());
  r.elev2 = std::atof(CellText(2, row).c_str());
  r.x1 = std::atof(CellText(3, row).c_str());
  r.y1 = std::atof(CellText(4, row).c_str());
  r.elev1 = std::atof(CellText(5, row).c_str());
  return r;
}

// Shows 256 entries and a filler row 256, which a click cannot select. Column 1 has no cell text
// and takes the spare width. The source must be readable for the full size of lut, as it is copied
// without a null test.
void YXTTViewTable::SetupLUT(const uint8_t* table256, int editable) {
  Clear();
  mode = kLUT;
  lutEditable = editable;
  SetSize(2, 257);
  ShowHeadings(1, 1);
  std::memcpy(lut, table256, sizeof lut);
  SetText(-1, -1, NLSLookup("@@Index"), WUXJCenter, 0);
  SetText(0, -1, NLSLookup("@@Value"), WUXJCenter, 0);
  for (int i = 0; i < 256; ++i) {
    SetText(-1, i, GKFormat("%d", i), WUXJLeft, 0);
    SetText(0, i, GKFormat(" %d ", lut[i]), WUXJLeft, editable);
  }
  const int width = TextWidth(" Index ");
  for (int c = -1; c < 2; ++c) SetContentWidth(c, width);
  FitToSize();
}

// Unlike the 256-entry layout, this one has a row for each point and no filler row. It shares the
// mode kLUT, but column 0 holds the input here and not the output value.
void YXTTViewTable::SetupBreakPointLUT(const GDBLutBreakPoint* points, int count, int editable) {
  Clear();
  mode = kLUT;
  lutEditable = editable;
  SetSize(3, count);
  ShowHeadings(1, 1);
  SetText(-1, -1, NLSLookup("@@Index"), WUXJCenter, 0);
  SetText(0, -1, NLSLookup("@@Input"), WUXJCenter, 0);
  SetText(1, -1, NLSLookup("@@Output"), WUXJCenter, 0);
  for (int i = 0; i < count; ++i) {
    SetText(-1, i, GKFormat("%d", i), WUXJLeft, 0);
    // Going through float limits the value to single precision before printing: 16777217 is shown
    // as 16777216.0000000.
    SetText(0, i, GKFormat("%14.7f", static_cast<double>(static_cast<float>(points[i].input))), WUXJLeft, editable);
    SetText(1, i, GKFormat("%14.7f", static_cast<double>(static_cast<float>(points[i].output))), WUXJLeft, editable);
  }
  const int width = TextWidth(" Index ");
  for (int c = -1; c < 3; ++c) SetContentWidth(c, width);
  FitToSize();
}

// Reads column 0, which is the table value in the 256-entry layout but the input in the
// break-point layout.
int YXTTViewTable::GetLUTValue(int row) { return std::atoi(CellText(0, row).c_str()); }

// Keeps the low 8 bits, so 256 is shown as 0 and -1 as 255. The editable flag of the cell is not
// touched.
void YXTTViewTable::SetLUTValue(int row, int value) {
  SetCellValues(0, row, wuxText, GKFormat(" %d ", value & 0xFF).c_str(), wuxEnd);
}

// Columns 0 to 2 hold red, green and blue, column 3 the colour patch and column 4 the spare width.
// The total of 5 matters beyond the layout: GetRowColor and CellPressed use it to tell this table
// from the break-point one.
void YXTTViewTable::SetupPCT(const uint8_t* table768, int editable) {
  Clear();
  mode = kPCT;
  pctEditable = editable;
  SetSize(5, 257);
  ShowHeadings(1, 1);
  std::memcpy(pct, table768, sizeof pct);
  const char* headings[] = {"@@Index", "@@Red", "@@Green", "@@Blue", "@@Color"};
  for (int c = -1; c < 4; ++c) SetText(c, -1, NLSLookup(headings[c + 1]), WUXJCenter, 0);
  for (int i = 0; i < 256; ++i) {
    SetText(-1, i, GKFormat("%d", i), WUXJLeft, 0);
    // Colours change only through the colour editor.
    for (int k = 0; k < 3; ++k) SetText(k, i, GKFormat(" %d ", pct[i + 256 * k]), WUXJLeft, 0);
    // The patch stores no colour. DrawColorCell finds the table through the user data and works
    // the colour out from the row's texts at each drawing, so it follows a changed text.
    SetCellValues(3, i, YXTResCellDrawFunction, reinterpret_cast<void*>(DrawColorCell), YXTResCellUserData, this,
                  wuxEnd);
  }
  const int width = TextWidth(" Green ");
  for (int c = -1; c < 5; ++c) SetContentWidth(c, width);
  FitToSize();
}

// An input column comes first, so the colours sit in columns 1 to 3 and the patch in 4. The colour
// texts take the editable flag here, because a click opens the mixer only in the 5-column layout.
void YXTTViewTable::SetupBreakPointPCT(const GDBPctBreakPoint* entries, int count, int editable) {
  Clear();
  mode = kPCT;
  pctEditable = editable;
  SetSize(6, count);
  ShowHeadings(1, 1);
  const char* headings[] = {"@@Index", "@@Input", "@@Red", "@@Green", "@@Blue", "@@Color"};
  for (int c = -1; c < 5; ++c) SetText(c, -1, NLSLookup(headings[c + 1]), WUXJCenter, 0);
  for (int i = 0; i < count; ++i) {
    SetText(-1, i, GKFormat("%d", i), WUXJLeft, 0);
    SetText(0, i, GKFormat("%14.7f", static_cast<double>(static_cast<float>(entries[i].value))), WUXJLeft, editable);
    SetText(1, i, GKFormat(" %d ", entries[i].red), WUXJLeft, editable);
    SetText(2, i, GKFormat(" %d ", entries[i].green), WUXJLeft, editable);
    SetText(3, i, GKFormat(" %d ", entries[i].blue), WUXJLeft, editable);
    SetCellValues(4, i, YXTResCellDrawFunction, reinterpret_cast<void*>(DrawColorCell), YXTResCellUserData, this,
                  wuxEnd);
  }
  const int width = TextWidth(" Green ");
  for (int c = -1; c < 6; ++c) SetContentWidth(c, width);
  FitToSize();
}

// Reads the shown texts and not the pct array, so a typed value counts at the next drawing. With 6
// columns it reads 1 to 3, otherwise 0 to 2.
XOMColor YXTTViewTable::GetRowColor(int row) {
  // The 256-entry layout has no input column in front of the colours.
  const int first = GetColumns() == 6 ? 1 : 0;
  return XOMColor(std::atoi(CellText(first, row).c_str()), std::atoi(CellText(first + 1, row).c_str()),
                  std::atoi(CellText(first + 2, row).c_str()));
}

// Changes both the pct array, from which OpenPCTColorEditor reads, and the cell texts, from which
// the patch gets its colour; updating one alone would make them disagree. The columns written are
// those of the 256-entry layout. A row outside 0 to 255 is ignored.
void YXTTViewTable::UpdateRGBEntriesFromColor(int row, const XOMColor& colour) {
  if (row < 0 || row > 255) return;
  pct[row] = static_cast<uint8_t>(colour.GetRed());
  pct[row + 256] = static_cast<uint8_t>(colour.GetGreen());
  pct[row + 512] = static_cast<uint8_t>(colour.GetBlue());
  for (int k = 0; k < 3; ++k) SetCellValues(k, row, wuxText, GKFormat(" %d ", pct[row + 256 * k]).c_str(), wuxEnd);
  Draw(0);
}

void YXTTViewTable::SetCheckBox(int column, int row, const char* checked, const char* unchecked) {
  // The table has a single check box. The old one has to go before its column and row are
  // overwritten, or its cell would keep the draw function.
  RemoveCheckBox();
  checkColumn = column;
  checkRow = row;
  checkShown = 1;
  checkState = 0;
  checkedText = checked ? checked : "";
  uncheckedText = unchecked ? unchecked : "";
  SetCellValues(column, row, YXTResCellDrawFunction, reinterpret_cast<void*>(DrawCheckBox), YXTResCellUserData, this,
                wuxEnd);
  Draw(0);
}

void YXTTViewTable::RemoveCheckBox() {
  if (checkShown)
    SetCellValues(checkColumn, checkRow, YXTResCellDrawFunction, nullptr, YXTResCellUserData, nullptr, wuxEnd);
  checkShown = 0;
  checkColumn = checkRow = -1;
}

void YXTTViewTable::SetCheckBoxState(int state, int notify) {
  // An unchanged state sends no events. Otherwise the state is stored before the events go out, so
  // a handler that runs during the sending sees the new value.
  if (state == checkState) return;
  checkState = state;
  // The update event redraws the table.
  SendEvent(new YXTUpdateEvent(this));
  if (notify) SendEvent(new YXTTVTCheckBoxEvent(this));
}

void YXTTViewTable::DrawCheckBox(WUXDrawContext* context, int column, int row, const XOMRect* content, YXTCell_t* cell,
                                 int) {
  auto* table = cell ? static_cast<YXTTViewTable*>(cell->userData) : nullptr;

  // The cell's own position is compared with the recorded one, so a draw function left on another
  // cell paints nothing. The next test covers a table that has since shrunk.
  if (!table || !table->checkShown || column != table->checkColumn || row != table->checkRow) return;
  if (column >= table->GetColumns() || row >= table->GetRows()) return;
  const int side = table->GetContentHeight(row);
  XOMRect whole;
  table->GetCellRect(column, row, &whole);
  // Centres the square in the full cell: a cell 24 high with a content height of 20 puts the box 2
  // pixels down.
  const int inset = (whole.height - side) / 2;
  const int x = content->x, y = whole.y + inset;
  // Recorded at each drawing, because CellPressed tests clicks against this square and it moves
  // when the table scrolls or is resized.
  table->checkRect.Set(x, y, side, side);
  const XOMColor light(230, 230, 230), dark(90, 90, 90), black(0, 0, 0);
  // Swapping the two edge colours makes the checked box look pressed in and the unchecked one
  // raised.
  const XOMColor& topLeft = table->checkState ? dark : light;
  const XOMColor& bottomRight = table->checkState ? light : dark;
  // Two passes give an edge 2 pixels thick, the second one pixel further in. This is why the fill
  // below starts at 2 and is side - 4 wide, 16 for a side of 20.
  for (int k = 0; k < 2; ++k) {
    context->Change(wuxDrawColor, &topLeft, wuxEnd);
    context->DrawLine(x + k, y + k, x + side - 1 - k, y + k);
    context->DrawLine(x + k, y + k, x + k, y + side - 1 - k);
    context->Change(wuxDrawColor, &bottomRight, wuxEnd);
    context->DrawLine(x + k, y + side - 1 - k, x + side - 1 - k, y + side - 1 - k);
    context->DrawLine(x + side - 1 - k, y + k, x + side - 1 - k, y + side - 1 - k);
  }
  const XOMColor inside = table->GetBackground();
  context->Change(wuxDrawColor, &inside, wuxEnd);
  context->FillRectangle(x + 2, y + 2, side - 4, side - 4);
  context->Change(wuxDrawColor, &black, wuxEnd);
  const std::string& text = table->checkState ? table->checkedText : table->uncheckedText;
  // The label gets what is left of the content to the right of the box, and is dropped when
  // nothing is left.
  XOMRect beside(x + side + kSpacing, content->y, content->width - side - kSpacing, content->height);
  if (!text.empty() && beside.width > 0) context->DrawText(&beside, WUXJLeft, text.c_str());
}

void YXTTViewTable::DrawColorCell(WUXDrawContext* context, int, int row, const XOMRect* content, YXTCell_t* cell, int) {
  auto* table = cell ? static_cast<YXTTViewTable*>(cell->userData) : nullptr;
  // The mode test keeps a leftover patch cell from reading colours out of a layout that has none.
  if (!table || table->mode != kPCT) return;
  const XOMColor colour = table->GetRowColor(row);
  context->Change(wuxDrawColor, &colour, wuxEnd);
  context->FillRectangle(content->x, content->y, content->width, content->height);
}

void YXTTViewTable::DrawCrossedColorCell(WUXDrawContext* context, int, int, const XOMRect* content, YXTCell_t* cell,
                                         int) {
  // Here the user data is the colour itself and not the table, so whoever sets it must keep that
  // colour alive as long as the cell can be drawn.
  const auto* colour = cell ? static_cast<const XOMColor*>(cell->userData) : nullptr;
  if (!colour) return;
  context->Change(wuxDrawColor, colour, wuxEnd);
  context->FillRectangle(content->x, content->y, content->width, content->height);
  // The X inverts what lies beneath it, so the patch has to be filled first.
  context->Change(wuxDrawFunction, WUXDrawInvert2, wuxEnd);
  context->DrawText(content, 0, "X");
}

// Works in two passes. The last column first takes the free width, then a column whose widest text
// or heading still does not fit is widened. The second pass can therefore make the table wider
// than the view.
void YXTTViewTable::FitColumns() {
  if (!stretchColumns || GetColumns() == 0) return;
  int used = ShowsRowHeadings() ? GetCellWidth(-1) : 0;
  for (int c = 0; c < GetColumns() - 1; ++c) used += GetCellWidth(c);
  WUXScrollBar* bar = GetVerticalScrollBar();
  // With a view of 400, a scroll bar of 16 and 250 used by the other columns, the last one gets
  // 134. At 0 or less it keeps its width.
  const int free = GetXSize() - (bar ? bar->GetXSize() : 0) - used;
  if (free > 0) SetContentWidth(GetColumns() - 1, free);
  for (int c = ShowsRowHeadings() ? -1 : 0; c < GetColumns(); ++c) {
    int widest = GetContentWidth(c);
    for (int r = ShowsColumnHeadings() ? -1 : 0; r < GetRows(); ++r) {
      const std::string text = CellText(c, r);
      if (!text.empty()) widest = std::max(widest, TextWidth(text.c_str()));
    }
    if (widest > GetContentWidth(c)) SetContentWidth(c, widest);
  }
}

// Gives the height left over by the heading, the other rows and the scroll bar to the last row;
// when nothing is left, that row keeps its height.
void YXTTViewTable::StretchLastRow() {
  if (!stretchRows || GetRows() == 0) return;
  int used = ShowsColumnHeadings() ? GetCellHeight(-1) : 0;
  for (int r = 0; r < GetRows() - 1; ++r) used += GetCellHeight(r);
  WUXScrollBar* bar = GetHorizontalScrollBar();
  const int free = GetYSize() - (bar ? bar->GetYSize() : 0) - used;
  if (free > 0) SetContentHeight(GetRows() - 1, free);
}

void YXTTViewTable::FitToSize() {
  FitColumns();
  StretchLastRow();
}

// A click on the check box square toggles it and then still counts as a click on the row. The old
// highlight goes before the row is tested, so clicking a heading or the last row leaves none.
void YXTTViewTable::CellPressed(int column, int row, int x, int y) {
  if (checkShown && column == checkColumn && row == checkRow && checkRect.Contains(x, y))
    SetCheckBoxState(!checkState, 1);
  RemoveHighlight(-1, -1, GetColumns() + 1, GetRows() + 1, 1);
  // The last row is the filler of the layouts (or, in the break-point
  // tables, their last entry): a click never selects it.
  const bool selectable = row >= 0 && row <= GetRows() - 2;
  if ((mode == kNameValue || mode == kGCP || mode == kLUT) && selectable)
    SetHighlight(-1, row, GetColumns() + 1, 1, 1, 1);
  if (mode == kPCT && selectable) {
    SetHighlight(-1, row, GetColumns() + 1, 1, 1, 1);
    // Only the patch column opens the editor. A click elsewhere in the row moves currentColour and
    // currentRow along, so that an existing mixer shows this row and its next change lands here.
    if (GetColumns() == 5 && column == 3) {
      OpenPCTColorEditor(row);
    } else if (GetColumns() == 5) {
      currentColour = GetRowColor(row);
      currentRow = row;
      if (mixer) mixer->SetColor(currentColour);
    }
  }
}

void YXTTViewTable::ButtonPressCB(XOMEvent* event) {
  auto* table = static_cast<YXTTViewTable*>(event->GetTarget());
  auto* button = dynamic_cast<WUXButtonEvent*>(event);
  if (!table || !button) return;
  int column = 0, row = 0;
  // Outside the cells there is nothing to select, so the press is dropped and the present
  // highlight stays.
  if (!table->ScreenToCell(event, &column, &row)) return;
  table->CellPressed(column, row, button->GetXPos(), button->GetYPos());
}
