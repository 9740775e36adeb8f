// The symbol grid and the style grid: their tables of 32 by 32 pixel previews, the filling when the window pops up,
// the cell painter with its red frame, selection by click, double click and focus, and the style grid's table lists.
#include "cv/styles/stylegrids.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/gdb/core/stylepools.h"
#include "base/gdb/vector/gdbvertex.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "base/xom/omxcolor.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/rstpreview.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/win/winmain.h"
#include "wux/window.h"
#include "wux/yxt/yxtcell.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"

namespace {

// The cells and the preview picture share this side, so the painter can copy a picture into its
// cell without scaling.
constexpr int kPreviewSize = 32;
// This is the symbol grid's width and the least width of the style grid, which may widen when
// realized. RowsFor goes on counting by ten, so a wider table still gets enough rows.
constexpr int kColumns = 10;
constexpr int kShownRows = 5;
// Where the symbol grid's preview styles live in its working table.
constexpr int kPreviewGroup = 0;
// The preview drawer's text position (the middle of the picture) and its
// automatic shape kind.
constexpr int kTextInMiddle = 3;
constexpr int kOwnShapeKind = 6;

// Takes every slot of the object out of the list and closes the gaps, so
// that the list can be walked by index.
void RemoveFromList(XOMArray& list, XOMObject* object) {
  while (list.Remove(object)) {
  }
  list.Pack();
}

// The rows that hold count cells of ten to a row.
int RowsFor(int count) { return (count + kColumns - 1) / kColumns; }

// The scale at which a symbol of the box fills most of a preview of the
// side: 80 % of it over the box's larger side. A box with neither width
// nor height (a symbol of one point) has no such scale and is drawn at
// 1.0, as is a symbol whose scale comes out nearly zero.
double PreviewScale(const GDBVertex& low, const GDBVertex& high, int side) {
  // A box 40 wide and 10 high in a preview of 32 gives 0.8 * 32 / 40 = 0.64, which draws the
  // symbol 25.6 pixels wide.
  const double extent = std::max(high.x - low.x, high.y - low.y);
  double scale = extent != 0.0 ? 0.8 * side / extent : 1.0;
  // A box with a NaN or infinite side, or one so tiny that the division overflows, ends here as
  // well and is drawn at 1.0.
  if (!std::isfinite(scale) || (scale > -1e-9 && scale < 1e-9)) scale = 1.0;
  return scale;
}

}  // namespace

// The style is made before its scale is known, because the symbol's box can only be asked for
// through a part of a finished style. The scale is then set on the same style. The caller owns the
// result, which is null without a working table or when the style cannot be made.
ARTStyle_t* MakeSymbolPreviewStyle(RSTAbstract* working, int file, int id, int group, int side) {
  if (!working) return nullptr;
  ARTStyleList_t* list = working->GetREPStyleList();
  const char* path = working->GetSymbolFileName(file);
  // The symbol reference takes a writable character pointer, so the name is copied. The string has
  // to live until the style has been made from the reference.
  std::string fileName = path ? path : "";
  ARTSymbolStruct_t symbol{id, fileName.data()};
  const char* symbolName = ARTGetSymbolNameUsingIndex(list, id, file);
  const int code = working->GetNewREPCodeIdInGroup(group);
  const OMXColor2_t black = OMXMakeRGB(0, 0, 0);
  ARTStyle_t* style =
      REPCreatePointSymbol(symbolName ? symbolName : "", code, 0, 0, group, "", &black, 5.0, &symbol, 0.0);
  if (!style) return nullptr;
  // This value stays when the style has no first part or the part carries no symbol, as there is
  // then no box to measure.
  double scale = 1.0;
  const void* reference = nullptr;
  if (ARTPart_t* part = ARTGetPart(style, 0); part && ARTGetPartParam(part, ART_PARAM_SYMBOLID, &reference) == 0) {
    GDBVertex low{0, 0, 0}, high{0, 0, 0};
    working->GetSymbolPartBBox(part, low, high);
    scale = PreviewScale(low, high, side);
  }
  ARTSetStyleParam(style, 0, ART_PARAM_SCALE, ART_TYPE_DOUBLE, ARTValue_t::Double(scale));
  return style;
}

// Kind k is tested against bit k - 1 of the mask, so kind 3 shows when the mask contains 4. Kinds
// outside 1 to 5 match no mask, not even one with all bits set, and this check also keeps the
// shift in range.
int StyleKindMatches(int mask, const ARTStyle_t* style) {
  if (!style) return 0;
  const int kind = ARTGetStyleType(style, 1);
  if (kind < 1 || kind > 5) return 0;
  return (mask & (1 << (kind - 1))) != 0;
}

// A fill in progress that handed the toolkit its messages: the destructor
// marks every such fill, so that none touches the widget after it.
struct SymbolGridArea::FillGuard {
  int alive = 1;
  // Fills can nest, since an event handled during one may start another. The guards live on the
  // stack and form a chain from the innermost outwards.
  FillGuard* outer = nullptr;
};

// ---------------------------------------------------------------- symbols

SymbolGridArea::SymbolGridArea(WUXParent* parent, const char* name, const WUXResList& resources, BuildTag)
    : WUXArea(parent, name, wuxEnd) {
  working = RSTMgr::NewWorkingRSTCopy(1, nullptr);
  if (working) working->CreateGroup("Permanent Styles", kPreviewGroup, 0);
  // The resources must be in before the linking, which reads the file flags and the source table.
  // The style grid passes an empty list here and applies its own resources after this constructor.
  if (!resources.IsEmpty()) ApplyGridResources(resources);
  LinkSymbolFiles();

  // The symbols are counted in the same walk that Fill makes later, so that the table has its rows
  // before the window shows and a picture is drawn.
  int symbols = 0;
  if (working) {
    ARTStyleList_t* list = working->GetREPStyleList();
    for (int f = 0; f < working->GetNumberOfSymbolFiles(); ++f)
      for (int id = ARTGetFirstSymbolUsingIndex(list, f); id != -1; id = ARTGetNextSymbolUsingIndex(list, id, f))
        ++symbols;
  }

  table = new YXTTable(this, "SymbolTBL", YXTResCellWidth, kPreviewSize, YXTResCellHeight, kPreviewSize,
                       wuxRightStretch, 1, wuxResizable, 3, YXTResGridStyle, 4, YXTResOptions, 1);
  table->SetDefaultCellValues(YXTResCellUserData, static_cast<void*>(nullptr), wuxEnd);
  // Presses arrive at the table's drawing pixmap and not at the table itself. Each callback is
  // registered with this widget as target, which is how the static handlers find their grid again.
  if (WUXPixmap* drawing = table->GetPixmap()) {
    drawing->AddCallback(WUXButtonPressEvent::Code, PressCB, EvLow, this, nullptr);
    drawing->AddCallback(WUXDoubleButtonPressEvent::Code, DoublePressCB, EvLow, this, nullptr);
  }
  table->AddCallback(YXTFocusRectChangeEvent::Code, FocusCB, EvUrgent, this, nullptr);
  table->ShowHeadings(0, 0);
  table->SetContainerMode(1);
  // With 73 symbols this makes 8 rows. The height below is then cut to five of them, and the rest
  // are reached by scrolling.
  table->SetSize(kColumns, RowsFor(symbols));
  int width = 0, height = 0;
  table->GetMaximumTableSize(&width, &height);
  if (table->GetRows() > kShownRows) height = table->GetCellHeight(0) * kShownRows;
  table->Resize(width, height);

  preview = std::make_unique<RSTPreview>(nullptr, kPreviewSize, kPreviewSize);
  // The window is remembered because the destructor has to take the popup callback off the same
  // one.
  holder = GetWindow();
  if (holder) holder->AddCallback(WUXPopupEvent::Code, PopupCB, EvLow, this, nullptr);
}

SymbolGridArea::~SymbolGridArea() {
  // Running fills are marked first, so that each returns without touching a member once control
  // gets back to it. The callbacks come off next, before the data they would use is freed.
  for (FillGuard* fill = fills; fill; fill = fill->outer) fill->alive = 0;
  fills = nullptr;
  if (holder) holder->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (table) {
    table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (WUXPixmap* drawing = table->GetPixmap()) drawing->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
  if (working) working->DestroyNow();
  working = nullptr;
  FreeRecords();
  if (preview) preview->Detach();
  preview.reset();
}

void SymbolGridArea::ApplyGridResources(const WUXResList& resources) {
  SetResources(resources);
  source = static_cast<RSTAbstract*>(resources.GetPtr(SymbolGridResSourceRST, source));
  // The default 7 is 1 + 2 + 4: both standard files and the files of the source table.
  symbolFiles = resources.GetInt(SymbolGridResSymbolFiles, 7);
}

void SymbolGridArea::LinkSymbolFiles() {
  if (!working) return;
  // Both names are looked up whatever the flags say, because the walk over the source's files
  // needs them to leave the standard ones out. With flag 4 alone, a standard file linked by the
  // source is therefore not linked here.
  HeapText terravane(IMPFindFile("etc", "terravane.sym"));
  HeapText hatches(IMPFindFile("etc", "hatches.sym"));
  if ((symbolFiles & 1) && terravane) working->LinkSymbolDataSet(terravane.get());
  if ((symbolFiles & 2) && hatches) working->LinkSymbolDataSet(hatches.get());
  if (!(symbolFiles & 4) || !source) return;
  for (int i = 0; i < source->GetNumberOfSymbolFiles(); ++i) {
    const char* name = source->GetSymbolFileName(i);
    if (!name || !*name) continue;
    // The standard files come once, under the flags that ask for them.
    if ((hatches && !strcasecmp(name, hatches.get())) || (terravane && !strcasecmp(name, terravane.get()))) continue;
    working->LinkSymbolDataSet(name);
  }
}

int SymbolGridArea::IsHolderRealized() const {
  WUXWindow* window = GetWindow();
  return window && window->IsRealized();
}

// Handles the waiting events until none is left or one of them destroys this widget. After a
// result of 0 the caller must return at once without using a member.
int SymbolGridArea::PumpToolkitWhileAlive() {
  FillGuard guard;
  guard.outer = fills;
  fills = &guard;
  while (guard.alive && WUXProcessEvent()) {
  }
  // The guard is on the stack and can still be read, but the widget may be freed, so its chain of
  // fills must not be restored here.
  if (!guard.alive) return 0;
  fills = guard.outer;
  // A deferred destruction takes the widget out of its parent at once.
  return GetParent() != nullptr;
}

// The record keeps its own copy of the style, so it does not depend on the table the style came
// from. Records are allocated singly because the cells hold their addresses, which must not move
// when the vector grows.
SymbolGridCellRecord* SymbolGridArea::AddRecord(RSTAbstract* rst, const ARTStyle_t* style) {
  auto record = std::make_unique<SymbolGridCellRecord>();
  record->table = table;
  record->rst = rst;
  record->style = style ? ARTCreateStyleCopy(style) : nullptr;
  records.push_back(std::move(record));
  return records.back().get();
}

// The copies were made by AddRecord and are destroyed here. While the table stays in use its cells
// must be cleared first, as their user data points at the records.
void SymbolGridArea::FreeRecords() {
  for (std::unique_ptr<SymbolGridCellRecord>& record : records)
    if (record->style) ARTDestroyStyle(record->style);
  records.clear();
}

// Cells fill row by row: with ten columns, n = 23 lands in column 3 of row 2. The picture is the
// one now in the preview, so the caller draws the style just before. A row is added when the table
// was sized too small.
void SymbolGridArea::PutCell(int n, SymbolGridCellRecord* record) {
  const int columns = std::max(1, table->GetColumns());
  const int column = n % columns, row = n / columns;
  if (row >= table->GetRows()) table->SetSize(columns, row + 1);
  std::unique_ptr<WUXImage> picture(preview ? preview->GetImage() : nullptr);
  table->SetCellValues(column, row, YXTResCellDrawFunction, PaintCell, wuxImage, picture.get(), YXTResCellUserData,
                       static_cast<void*>(record), wuxEnd);
}

void SymbolGridArea::PaintCell(WUXDrawContext* context, int, int, const XOMRect* content, YXTCell_t* cell,
                               int highlighted) {
  if (!context || !content || !cell) return;
  // The picture is copied at its own size and cut off at the cell's edge if the cell is smaller.
  if (WUXImage* picture = cell->image)
    context->DrawImage(picture, 0, 0, content->x, content->y, std::min(picture->GetXSize(), content->width),
                       std::min(picture->GetYSize(), content->height));
  if (!highlighted) return;
  // The colour and line width are put back after the frame, so that later drawing in this context
  // is not red.
  const WUXDCAttrib before = *context->GetDCAttrib();
  const XOMColor red(255, 0, 0);
  context->Change(wuxDrawColor, &red, wuxLineWidth, 2, wuxEnd);
  // The inset of one pixel leaves room for the line of width 2: in a cell of 32 the frame starts
  // at 1 and measures 30.
  context->DrawRectangle(content->x + 1, content->y + 1, content->width - 2, content->height - 2);
  context->Change(wuxDrawColor, &before.color, wuxLineWidth, before.lineWidth, wuxEnd);
}

void SymbolGridArea::Fill() {
  if (!IsHolderRealized() || !working || !table) return;
  // A second showing starts over rather than adding the symbols again.
  table->ClearCell(0, 0, table->GetColumns(), table->GetRows());
  FreeRecords();
  working->ClearAllStyles(0, 0);

  ARTStyleList_t* list = working->GetREPStyleList();
  int n = 0;
  for (int f = 0; f < working->GetNumberOfSymbolFiles(); ++f) {
    for (int id = ARTGetFirstSymbolUsingIndex(list, f); id != -1; id = ARTGetNextSymbolUsingIndex(list, id, f)) {
      ARTStyle_t* style = MakeSymbolPreviewStyle(working, f, id, kPreviewGroup, kPreviewSize);
      // A symbol without a style takes no cell and n stays as it is, so no gap appears in the
      // grid.
      if (!style) continue;
      // A result of 0 or more is the id under which the working table now holds the style. A
      // negative one leaves the style with this function.
      const int added = working->AddStyle(style, nullptr, 1);
      if (added >= 0) {
        preview->DrawPart(working, 1.0, added, -1, nullptr, 0.0, nullptr, kTextInMiddle, kOwnShapeKind);
        PutCell(n, AddRecord(nullptr, working->GetStyleById(added)));
      } else {
        // Refused by the table: the cell still shows, without a picture.
        PutCell(n, AddRecord(nullptr, style));
        // The record holds a copy, so the refused original has no further use.
        ARTDestroyStyle(style);
      }
      ++n;
    }
  }
  table->Draw(0);
}

void SymbolGridArea::GetSelectedCell(int* column, int* row) const {
  if (column) *column = selectedColumn;
  if (row) *row = selectedRow;
}

// A -1 in either coordinate stands for the selected cell. The result is null for a cell outside
// the table and for one that was never filled, since the default user data is null.
SymbolGridCellRecord* SymbolGridArea::GetCellRecord(int column, int row) {
  if (column == -1 || row == -1) {
    column = selectedColumn;
    row = selectedRow;
  }
  if (!table || column < 0 || row < 0 || column >= table->GetColumns() || row >= table->GetRows()) return nullptr;
  return static_cast<SymbolGridCellRecord*>(table->GetCellValue(column, row, YXTResCellUserData));
}

// The style belongs to the cell's record and is valid only until the grid is cleared or filled
// again.
ARTStyle_t* SymbolGridArea::GetSelectedStyle(int column, int row) {
  SymbolGridCellRecord* record = GetCellRecord(column, row);
  return record ? record->style : nullptr;
}

// Returns 0 only when the cell is already selected. An empty cell is refused, yet the result is 1:
// with (2, 0) selected, a click on an empty (7, 3) restores (2, 0), and the caller highlights that
// cell again.
int SymbolGridArea::TakeSelection(int column, int row) {
  if (column == selectedColumn && row == selectedRow) return 0;
  const int formerColumn = selectedColumn, formerRow = selectedRow;
  selectedColumn = column;
  selectedRow = row;
  if (!GetCellRecord(column, row)) {
    selectedColumn = formerColumn;
    selectedRow = formerRow;
  }
  return 1;
}

void SymbolGridArea::SelectCell(int column, int row) {
  if (!TakeSelection(column, row)) return;
  // The selection is read back through -1, as TakeSelection may have kept the former cell instead
  // of the one asked for.
  if (ARTStyle_t* style = GetSelectedStyle(-1, -1)) {
    const void* reference = nullptr;
    if (ARTGetStyleParam(style, 0, ART_PARAM_SYMBOLID, &reference) != 0 || !reference) return;
    selectedSymbol = static_cast<const ARTSymbolStruct_t*>(reference)->id;
  } else {
    selectedColumn = selectedRow = 0;
    selectedSymbol = -1;
  }
  table->SetHighlight(selectedColumn, selectedRow, 1, 1, 1, 1);
  SendEvent(new WUXValueChangedEvent(this));
}

void SymbolGridArea::PopupCB(XOMEvent* event) {
  if (auto* grid = dynamic_cast<SymbolGridArea*>(event->GetTarget())) grid->Fill();
}

void SymbolGridArea::PressCB(XOMEvent* event) {
  auto* grid = dynamic_cast<SymbolGridArea*>(event->GetTarget());
  int column = -1, row = -1;
  if (grid && grid->table && grid->table->ScreenToCell(event, &column, &row)) grid->SelectCell(column, row);
}

void SymbolGridArea::DoublePressCB(XOMEvent* event) {
  auto* grid = dynamic_cast<SymbolGridArea*>(event->GetTarget());
  if (!grid) return;
  // The press is handled first, so that the selection is up to date when the select event goes
  // out.
  PressCB(event);
  grid->SendEvent(new WUXSelectEvent(grid));
}

void SymbolGridArea::FocusCB(XOMEvent* event) {
  auto* grid = dynamic_cast<SymbolGridArea*>(event->GetTarget());
  if (!grid || !grid->table) return;
  int column = -1, row = -1;
  grid->table->GetActiveCell(&column, &row);
  // The active cell may be -1, for instance after ClearHighlight has taken the focus rectangle
  // away, and such a position must not reach the selection.
  if (column >= 0 && row >= 0 && column < grid->table->GetColumns() && row < grid->table->GetRows())
    grid->SelectCell(column, row);
}

// ---------------------------------------------------------------- styles

StyleGridArea::StyleGridArea(WUXParent* parent, const char* name, const WUXResList& resources, BuildTag tag)
    : SymbolGridArea(parent, name, WUXResList(), tag) {
  if (!resources.IsEmpty()) ApplyGridResources(resources);
  table->SetSize(kColumns, kShownRows);
  // Five rows show, however few symbols the base found to size it by.
  int width = 0, height = 0;
  table->GetMaximumTableSize(&width, &height);
  table->Resize(width, height);
  if (WUXPixmap* drawing = table->GetPixmap())
    drawing->AddCallback(WUXRealizeEvent::Code, RealizeCB, EvUrgent, this, nullptr);
  AddCallback(YXTUpdateEvent::Code, RefillCB, EvLow, this, nullptr);
}

StyleGridArea::~StyleGridArea() {
  // This has to happen here, while the cell table and records of the base class still exist. It
  // also takes the callbacks off style tables that may outlive the grid.
  RemoveAllTables();
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void StyleGridArea::Watch(RSTAbstract* rst) {
  rst->AddCallback(WObjectDestroyEvent::Code, TableGoneCB, EvImmediate, this, nullptr);
}

// A table can be in both lists, so the callback stays until neither holds it. Callers therefore
// take the table out of its list first.
void StyleGridArea::Unwatch(RSTAbstract* rst) {
  if (!tables.IsMember(rst) && !unfiltered.IsMember(rst))
    rst->RemoveCallback(WObjectDestroyEvent::Code, TableGoneCB, EvAny, this, nullptr);
}

// A running Fill compares this count with the value at its start. A counter, unlike a flag, serves
// nested fills without one resetting it for another.
void StyleGridArea::ListsChanged() { ++listChanges; }

// The array ends with a null entry, and a null array adds nothing. Tables already in this list are
// skipped. The grid is refilled through an event, so several calls in a row can share one refill.
void StyleGridArea::Append(XOMArray& list, RSTAbstract** added) {
  for (RSTAbstract** t = added; t && *t; ++t) {
    if (list.IsMember(*t)) continue;
    list.Add(*t);
    Watch(*t);
  }
  ListsChanged();
  SendEvent(new YXTUpdateEvent(this));
}

void StyleGridArea::AddTables(RSTAbstract** list) { Append(tables, list); }

void StyleGridArea::AddUnfilteredTables(RSTAbstract** list) { Append(unfiltered, list); }

// Only the filtered list is touched; a table that is also in the unfiltered one stays shown and
// watched.
void StyleGridArea::RemoveTable(RSTAbstract* rst) {
  if (!rst) return;
  RemoveFromList(tables, rst);
  Unwatch(rst);
  ListsChanged();
  SendEvent(new YXTUpdateEvent(this));
}

void StyleGridArea::RemoveAllTables() {
  // The tables are copied out before the lists are emptied, because Unwatch does nothing for a
  // table that is still a member of one.
  XOMArray all(tables);
  for (int i = 0; i < unfiltered.GetCount(); ++i) all.Add(unfiltered[i]);
  tables.Empty();
  unfiltered.Empty();
  for (int i = 0; i < all.GetCount(); ++i) Unwatch(static_cast<RSTAbstract*>(all[i]));
  ListsChanged();
  Clear();
}

void StyleGridArea::TableGoneCB(XOMEvent* event) {
  auto* grid = dynamic_cast<StyleGridArea*>(event->GetTarget());
  auto* gone = static_cast<RSTAbstract*>(event->GetSource());
  if (!grid || !gone) return;
  // The table is on its way out, so its pointer serves only for comparing and its callback is not
  // removed.
  RemoveFromList(grid->tables, gone);
  RemoveFromList(grid->unfiltered, gone);
  // Its cells go with the refill; until then no record names the table.
  for (std::unique_ptr<SymbolGridCellRecord>& record : grid->records)
    if (record->rst == gone) record->rst = nullptr;
  grid->ListsChanged();
  grid->SendEvent(new YXTUpdateEvent(grid));
}

void StyleGridArea::Clear() {
  count = 0;
  if (table) {
    table->ClearCell(0, 0, table->GetColumns(), table->GetRows());
    table->Draw(0);
  }
  // The cells no longer point at the records.
  FreeRecords();
}

void StyleGridArea::ClearHighlight() {
  if (!table) return;
  table->RemoveHighlight(-32768, -32768, 1, 1, 1);
  table->SetFocusRect(-1, -1);
}

// Fill finds this style by its address among the listed tables' own styles, so a record's copy
// would not be found. The highlight in the grid is only placed by the next fill.
void StyleGridArea::SetCurrentStyle(ARTStyle_t* style) {
  if (style == current) return;
  current = style;
  SendEvent(new WUXValueChangedEvent(this));
}

void StyleGridArea::SetKindMask(int mask) {
  if (mask == kindMask) return;
  kindMask = mask;
  SendEvent(new YXTUpdateEvent(this));
}

void StyleGridArea::Fill() {
  if (!IsHolderRealized() || !table) return;
  // Cells of an earlier fill that this one would not reach must not stay.
  if (!records.empty()) Clear();
  struct Listed {
    RSTAbstract* rst;
    int all;
  };
  // The filtered tables come first and the unfiltered ones after them. The pointers in this
  // snapshot stay usable only while the lists are unchanged, which is checked each time events
  // have run.
  std::vector<Listed> joined;
  for (int i = 0; i < tables.GetCount(); ++i) joined.push_back({static_cast<RSTAbstract*>(tables[i]), 0});
  for (int i = 0; i < unfiltered.GetCount(); ++i) joined.push_back({static_cast<RSTAbstract*>(unfiltered[i]), 1});
  const unsigned changesAtStart = listChanges;
  auto shows = [this](const Listed& listed, const ARTStyle_t* style) {
    return listed.all || StyleKindMatches(kindMask, style);
  };

  int n = 0, total = 0, foundColumn = -1, foundRow = -1;
  for (const Listed& listed : joined) {
    for (ARTStyle_t* style = listed.rst->GetFirstStyle(); style; style = listed.rst->GetNextStyle(style))
      if (shows(listed, style)) ++total;
    // The table grows as each style table is counted: 12 styles need 2 rows and get the minimum of
    // 5, and 45 more make 57 and 6 rows.
    table->SetSize(table->GetColumns(), std::max(kShownRows, RowsFor(total)));
    // Other events run meanwhile: the widget or a table may be gone after
    // it, or the lists changed, when the refill they asked for redoes the
    // grid.
    if (!PumpToolkitWhileAlive()) return;
    if (listChanges != changesAtStart) return;

    // The style walk is shared by the whole process: the styles are taken
    // first, then drawn.
    std::vector<ARTStyle_t*> shown;
    // The styles are walked again because the events just handled may have added or removed some
    // since the count. PutCell makes room if there are now more.
    for (ARTStyle_t* style = listed.rst->GetFirstStyle(); style; style = listed.rst->GetNextStyle(style))
      if (shows(listed, style)) shown.push_back(style);
    for (ARTStyle_t* style : shown) {
      if (wholeStyle)
        preview->DrawStyle(listed.rst, 1.0, style->id, -1, nullptr, 0.0, nullptr, kTextInMiddle, kOwnShapeKind);
      else
        preview->DrawPart(listed.rst, 1.0, style->id, -1, nullptr, 0.0, nullptr, kTextInMiddle, kOwnShapeKind);
      SymbolGridCellRecord* record = AddRecord(listed.rst, style);
      const int columns = std::max(1, table->GetColumns());
      // Only the first match counts, as a table in both lists shows the current style twice.
      if (foundColumn < 0 && current && style == current) {
        foundColumn = n % columns;
        foundRow = n / columns;
      }
      PutCell(n, record);
      ++n;
    }
    count = n;
  }
  // Resizing the matrix drops the highlights of single cells: the current
  // style's is set once all tables are in.
  if (foundColumn >= 0) table->SetHighlight(foundColumn, foundRow, 1, 1, 0, 1);
  table->Draw(0);
  // Without a current style in the grid, the view goes back to the first cell.
  table->MakeCellVisible(foundColumn >= 0 ? foundColumn : 0, foundRow >= 0 ? foundRow : 0);
}

void StyleGridArea::SelectCell(int column, int row) {
  if (!TakeSelection(column, row)) return;
  // When the former cell is empty too, as after a refill with fewer styles, the selection falls
  // back to the first cell.
  if (!GetCellRecord(-1, -1)) selectedColumn = selectedRow = 0;
  table->SetHighlight(selectedColumn, selectedRow, 1, 1, 1, 1);
  SendEvent(new WUXValueChangedEvent(this));
}

void StyleGridArea::RefillCB(XOMEvent* event) {
  auto* grid = dynamic_cast<StyleGridArea*>(event->GetTarget());
  if (!grid) return;
  // Updates still waiting are dropped, since this refill covers them. That is done before the
  // fill, so that a change made while it runs still gets its own update.
  DestroyMatchingEvents(EvAny, YXTUpdateEvent::Code, grid, nullptr, nullptr, nullptr);
  // The grid is cleared here as well because Fill returns at once while the window is not
  // realized, and old cells would stay.
  grid->Clear();
  grid->Fill();
}

void StyleGridArea::RealizeCB(XOMEvent* event) {
  auto* grid = dynamic_cast<StyleGridArea*>(event->GetTarget());
  YXTTable* table = grid ? grid->table : nullptr;
  if (!table) return;
  table->Resize(grid->GetClientXSize(), table->GetYSize());
  const int cellWidth = table->GetCellWidth(0);
  WUXScrollBar* bar = table->GetVerticalScrollBar();
  // One and a half scroll bar widths are kept free. A client width of 424 with a bar of 16 leaves
  // 400, which holds 12 cells of 32.
  const double usable = table->GetClientXSize() - 1.5 * (bar ? bar->GetXSize() : 0);
  // The grid never goes below its ten columns; a narrower area keeps the layout from the
  // constructor.
  if (cellWidth <= 0 || usable <= kColumns * cellWidth) return;
  const int columns = static_cast<int>(usable / cellWidth);
  if (columns != kColumns) table->SetSize(columns, kShownRows);
}
