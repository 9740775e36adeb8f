// The class table's rows and columns, its cells, selection and sorting, the plot toggles of means and
// ellipses, the colour editor, and the edits and list events it follows. The wider commands are elsewhere.
#include "cv/classification/classlisttable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/raster/rgbihs.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/classification/cellpainters.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classinitpanel.h"
#include "cv/classification/classlist.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigobject.h"
#include "cv/panels/colorselect.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/win/wincontrols.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace {

// FetchCB and FillDataCells hand these to SetCellValues by address: blue for headings and row
// numbers, red for duplicates, grey behind the cells of a table that can't be edited.
const XOMColor kBlue(0, 0, 255);
const XOMColor kRed(255, 0, 0);
const XOMColor kGrey(210, 210, 210);
const XOMColor kBlack(0, 0, 0);

// Turns a null string into an empty one, so that strcmp and the %s formats below get a valid
// pointer.
const char* Text(const char* text) { return text ? text : ""; }

// The comparators get pointers to array slots, hence the double indirection. They dereference the
// classes unchecked, so no slot of rows may be null when a sort runs. Subtracting two comparisons
// gives -1, 0 or 1 without the overflow a plain difference could have: 7 against 3 gives 1 - 0 =
// 1.
int CompareValues(const void* a, const void* b) {
  const auto* x = *static_cast<TYRNClassInfo* const*>(a);
  const auto* y = *static_cast<TYRNClassInfo* const*>(b);
  return (x->GetValue() > y->GetValue()) - (x->GetValue() < y->GetValue());
}

// The order is that of strcmp, by character code, so capitals come first: "Zebra" sorts before
// "apple". A null name sorts as an empty one, ahead of the rest.
int CompareNames(const void* a, const void* b) {
  const auto* x = *static_cast<TYRNClassInfo* const*>(a);
  const auto* y = *static_cast<TYRNClassInfo* const*>(b);
  return std::strcmp(Text(x->GetName()), Text(y->GetName()));
}

int CompareDescriptions(const void* a, const void* b) {
  const auto* x = *static_cast<TYRNClassInfo* const*>(a);
  const auto* y = *static_cast<TYRNClassInfo* const*>(b);
  return std::strcmp(Text(x->GetDescription()), Text(y->GetDescription()));
}

int CompareColorSlots(const void* a, const void* b) {
  return TYRNYXTClassListTable::CompareColors(*static_cast<TYRNClassInfo* const*>(a),
                                              *static_cast<TYRNClassInfo* const*>(b));
}

// A class may lack a signature object, and that object may lack a record. Either gap, like a null
// class, ends in null, which the readers below turn into 0.0.
SigRecord* RecordOf(const TYRNClassInfo* classInfo) {
  TYRNSigObject* sig = classInfo ? classInfo->GetSigObject() : nullptr;
  return sig ? sig->GetSignature() : nullptr;
}

// A class without a record counts as 0.0, so it is displayed and sorted exactly like one whose
// threshold really is zero.
double ThresholdOf(const TYRNClassInfo* c) {
  const SigRecord* r = RecordOf(c);
  return r ? r->Threshold : 0.0;
}

double BiasOf(const TYRNClassInfo* c) {
  const SigRecord* r = RecordOf(c);
  return r ? r->Bias : 0.0;
}

// The sign is taken by comparison, because a difference cast to int would lose fractions: 0.25 -
// 0.75 = -0.5 would become 0 and make the two look equal.
int CompareThresholds(const void* a, const void* b) {
  const double x = ThresholdOf(*static_cast<TYRNClassInfo* const*>(a));
  const double y = ThresholdOf(*static_cast<TYRNClassInfo* const*>(b));
  return (x > y) - (x < y);
}

int CompareBiases(const void* a, const void* b) {
  const double x = BiasOf(*static_cast<TYRNClassInfo* const*>(a));
  const double y = BiasOf(*static_cast<TYRNClassInfo* const*>(b));
  return (x > y) - (x < y);
}

// The cast is unchecked: it holds only for callbacks registered with the table as their user data,
// the last argument of AddCallback.
TYRNYXTClassListTable* TableOf(XOMEvent* event) { return static_cast<TYRNYXTClassListTable*>(event->GetUserData()); }

}  // namespace

void TYRNYXTClassListTable::Construct() {
  static const XOMColor selectionText(0, 0, 0);
  SetValues(WUXResList(YXTResHighlightPainter, SelectionPainter, YXTResHighlightTextColor, &selectionText, wuxEnd));
  // The menus' entries call back into the table: they are its own
  // children, so that they go with it.
  WUXParent* menuParent = this;
  // The three arrays run in step: entry i supplies the label, means[i] and ellipses[i] the action.
  // A new entry needs its place in all three and a higher loop bound.
  struct Entry {
    const char* name;
    const char* label;
  } entries[] = {{"DisAll", "Plot All"}, {"DisNone", "Plot None"}, {"DisSelect", "Plot Selected"}};
  XOMEventCallback means[] = {AllMeansCB, NoMeansCB, SelectedMeansCB};
  XOMEventCallback ellipses[] = {AllEllipsesCB, NoEllipsesCB, SelectedEllipsesCB};
  meansMenu = new WUXPopupItem(menuParent, "Popup", wuxEnd);
  ellipseMenu = new WUXPopupItem(menuParent, "Popup", wuxEnd);
  for (int i = 0; i < 3; ++i) {
    auto* mean = new WUXMenuItem(meansMenu, entries[i].name, wuxText, entries[i].label, wuxEnd);
    mean->AddCallback(WUXSelectEvent::Code, means[i], EvImmediate, nullptr, this);
    auto* ellipse = new WUXMenuItem(ellipseMenu, entries[i].name, wuxText, entries[i].label, wuxEnd);
    ellipse->AddCallback(WUXSelectEvent::Code, ellipses[i], EvImmediate, nullptr, this);
  }
  // This is only the default. FillDataCells states the editability of each data cell it fills and
  // so overrides it there.
  SetDefaultCellValues(wuxIsEditable, 1, wuxEnd);
  LayoutColumns();
  // Cell contents are not stored up front: the table asks for a range of cells and FetchCB fills
  // just those.
  AddCallback(YXTTableDataFetchEvent::Code, FetchCB, EvImmediate, nullptr, this);
  SetContinuousScroll(1, 0);
}

// DetachList has to run while the list pointer is still set, so that the list keeps no callback
// whose user data is a destroyed table. Emptying rows drops pointers only, as the classes belong
// to the list.
TYRNYXTClassListTable::~TYRNYXTClassListTable() {
  delete initPanel;
  DetachList();
  rows.Empty();
}

// --- rows --------------------------------------------------------------------

int TYRNYXTClassListTable::IsShown(TYRNClassInfo* classInfo) const {
  return classInfo && (showReserved || !classInfo->IsReserved());
}

// A table row is not an index into rows, since reserved classes may be hidden. With rows A
// (reserved), B, C and showReserved off, the count is 2, B is row 0 and C is row 1. This method,
// GetRowClass and GetClassRow must all go by IsShown to stay in agreement.
int TYRNYXTClassListTable::GetRowCount() const {
  int n = 0;
  for (int i = 0; i < rows.GetCount(); ++i)
    if (IsShown(static_cast<TYRNClassInfo*>(rows[i]))) ++n;
  return n;
}

// Gives null for the heading row, which is -1, and for a row past the last shown one, so callers
// can pass on a clicked or highlighted row unchecked.
TYRNClassInfo* TYRNYXTClassListTable::GetRowClass(int row) const {
  if (row < 0) return nullptr;
  for (int i = 0; i < rows.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(rows[i]);
    // The countdown happens only for shown classes, because && stops before it for hidden ones.
    // For row 1 of A (reserved), B, C: A is skipped, B sees 1 and leaves 0, C sees 0 and is
    // returned.
    if (IsShown(c) && row-- == 0) return c;
  }
  return nullptr;
}

// The inverse of GetRowClass. A null, hidden or unknown class gives -1, which HighlightClass
// treats as nothing to highlight.
int TYRNYXTClassListTable::GetClassRow(TYRNClassInfo* classInfo) const {
  int row = 0;
  for (int i = 0; i < rows.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(rows[i]);
    if (!IsShown(c)) continue;
    if (c == classInfo) return row;
    ++row;
  }
  return -1;
}

// The description is the last column, so its index moves with the optional groups: 3 of 4 columns
// without them, 5 of 6 with the plot pair, 6 of 7 with the three signature columns. Ask here
// instead of storing the number.
int TYRNYXTClassListTable::GetDescriptionColumn() const { return signatureColumns ? 6 : plotColumns ? 5 : 3; }

// Copies the pointers in the list's own order, so an earlier sort of the table is lost. Without a
// list the table ends up empty.
void TYRNYXTClassListTable::ReloadRows() {
  rows.Empty();
  if (!classList) return;
  XOMArray& classes = classList->GetClasses();
  for (int i = 0; i < classes.GetCount(); ++i)
    if (classes[i]) rows.Add(classes[i]);
}

// --- layout --------------------------------------------------------------------

void TYRNYXTClassListTable::LayoutColumns() {
  // Nine counts both optional groups. The setters keep them exclusive, so the result is 4, 6 or 7:
  // with the signature columns on, 9 - 2 - 0 = 7.
  const int columnCount = 9 - (plotColumns ? 0 : 2) - (signatureColumns ? 0 : 3);
  // The table's size is a copy of the row count, so whoever changes rows must call LayoutColumns
  // afterwards.
  SetSize(columnCount, GetRowCount());
  WUXPixmap* pixmap = GetPixmap();
  // A column is as wide as the wider of a sample text and its heading, plus 3 on each side: a
  // sample of 40 and a heading of 52 give 58. Null or empty texts are passed over, and without a
  // pixmap just the 6 remains.
  auto width = [pixmap](const char* a, const char* b) {
    int widest = 0;
    for (const char* text : {a, b}) {
      int w = 0, h = 0;
      if (pixmap && text && *text) WINTextExtent(pixmap, pixmap->GetFont(), text, &w, &h);
      widest = std::max(widest, w);
    }
    return widest + 2 * 3;
  };
  SetContentWidth(-1, width("XXX", nullptr));
  SetContentWidth(kValueColumn, width("000", NLSLookup("@@Value")));
  SetContentWidth(kNameColumn, width("XXXXXXXXXXX", NLSLookup("@@Name")));
  SetContentWidth(kColorColumn, width(NLSLookup("@@Color"), nullptr));
  SetContentWidth(GetDescriptionColumn(),
                  width("This should be an average length description.", NLSLookup("@@Description")));
  if (signatureColumns) {
    SetContentWidth(kThresholdColumn, width("0000.00", NLSLookup("@@Threshold")));
    SetContentWidth(kBiasColumn, width("0000.00", NLSLookup("@@Bias")));
    SetContentWidth(kImportedColumn, width(NLSLookup("@swlclImportSig:Imported Sig"), nullptr));
  } else if (plotColumns) {
    SetContentWidth(kPlotMeanColumn, width(NLSLookup("@ms_swlclMean:Plot Mean"), nullptr));
    SetContentWidth(kPlotEllipseColumn, width(NLSLookup("@ms_swlclEllipse:Plot Ellipse"), nullptr));
  }
  // A table with rows should not be left without a highlight. Select is 0, so this does not change
  // the list's current class.
  if (GetRowCount() > 0 && !GetFirstSelectedClass()) HighlightClass(GetRowClass(0), 0, 1);
}

// Both groups sit just before the description column, so switching one on switches the other off.
// Switching one off does not bring the other back.
void TYRNYXTClassListTable::SetSignatureColumns(int on) {
  signatureColumns = on ? 1 : 0;
  if (on) plotColumns = 0;
  LayoutColumns();
}

void TYRNYXTClassListTable::SetPlotColumns(int on) {
  plotColumns = on ? 1 : 0;
  if (on) signatureColumns = 0;
  LayoutColumns();
}

// No new layout is needed: the flag changes no column, only the cells' background and editability
// and whether a click on a colour opens the editor.
void TYRNYXTClassListTable::SetEditable(int on) {
  editable = on ? 1 : 0;
  Redraw();
}

void TYRNYXTClassListTable::SetMultiSelect(int on) {
  // Reduced to 0 or 1 first, so that the comparison with the stored flag works: a call with 5
  // while the flag is 1 changes nothing.
  on = on ? 1 : 0;
  if (on == multipleSelection) return;
  multipleSelection = on;
  if (WUXPixmap* pixmap = GetPixmap()) {
    // AttachList may already have registered this same callback. Removing it first keeps a press
    // from being handled twice.
    pixmap->RemoveCallback(WUXButtonPressEvent::Code, RowSelectCB, EvImmediate, this, nullptr);
    pixmap->AddCallback(WUXButtonPressEvent::Code, RowSelectCB, EvImmediate, this, nullptr);
  }
  DebugOver(1, "Table Multiselect %d\n", on);
  Redraw();
}

// Takes fractions: 2.5 gives the row numbers, columns 0 and 1 in full and half of column 2. If
// that column has content 60 and margins of 2, the half adds 0.5 * 64 = 32.
void TYRNYXTClassListTable::ResizeToColumns(double columnCount) {
  // The small addition keeps a computed count such as 2.99999 from being cut down to 2.
  const int whole = static_cast<int>(columnCount + 0.0001);
  int width = 0;
  for (int c = -1; c < whole && c < GetColumns(); ++c) width += GetContentWidth(c) + 2 * GetMarginWidth();
  if (whole < GetColumns())
    width += static_cast<int>((columnCount - whole) * (GetContentWidth(whole) + 2 * GetMarginWidth()));
  // A visible scroll bar takes its space from the columns, so its width is added on top.
  if (WUXScrollBar* bar = GetVerticalScrollBar())
    if (bar->IsVisible()) width += bar->GetXSize();
  Resize(width, GetYSize());
}

// --- the list --------------------------------------------------------------------

TYRNClassInfo* TYRNYXTClassListTable::SetClassList(TYRNClassInfoList* list) {
  // The old list must be let go before classList is overwritten, as DetachList finds the callbacks
  // to remove through that pointer.
  DetachList();
  classList = list;
  // Highlights are kept by row number and would otherwise carry over to unrelated classes of the
  // new list.
  RemoveHighlight(-32768, -32768, 0, 0, 0);
  ReloadRows();
  AttachList();
  if (list && (list->GetRole() == 1 || list->GetRole() == 2)) ShowHeadings(1, 0);
  LayoutColumns();
  Redraw();
  TYRNClassInfo* shown = GetFirstSelectedClass();
  // The highlight is set with select 0, so the list's current class stays as it was. The caller
  // gets the class shown as selected, or null if no row is shown.
  if (!shown && GetRowCount() > 0) {
    HighlightClass(GetRowClass(0), 0, 1);
    shown = GetFirstSelectedClass();
  }
  return shown;
}

// Each registration has its counterpart in DetachList with the same event, function, priority and
// user data, except RowSelectCB, which stays on the pixmap. Change the two methods together.
void TYRNYXTClassListTable::AttachList() {
  if (WUXPixmap* pixmap = GetPixmap()) {
    pixmap->AddCallback(WUXButtonPressEvent::Code, HeadingClickCB, EvUrgent, nullptr, this);
    pixmap->AddCallback(WUXButtonPressEvent::Code, PlotClickCB, EvUrgent, nullptr, this);
    if (!multipleSelection) {
      multipleSelection = 1;
      pixmap->AddCallback(WUXButtonPressEvent::Code, RowSelectCB, EvImmediate, this, nullptr);
    }
  }
  AddCallback(YXTCellChangeEvent::Code, CellEditCB, EvImmediate, nullptr, this);
  AddCallback(WUXSelectEvent::Code, ManagerCB, EvLow, nullptr, this);
  // Without a list the table's own callbacks are in place all the same, so the handlers must cope
  // with a null classList.
  if (!classList) return;
  classList->AddCallback(WSigObjectChangeEvent::Code, SigChangeCB, EvLow, nullptr, this);
  classList->AddCallback(JClassChangeEvent::Code, SigChangeCB, EvLow, nullptr, this);
  classList->AddCallback(JClassCreationEvent::Code, ClassCreationCB, EvUrgent, nullptr, this);
  // A deleted class is freed soon after its deletion is announced: its row
  // goes at once, so that no fetch in between reads it.
  classList->AddCallback(JClassDeletionEvent::Code, ClassDeletionCB, EvImmediate, nullptr, this);
  classList->AddCallback(WClassInfoListInitEvent::Code, ManagerCB, EvImmediate, nullptr, this);
  // The low priority matters: ManagerCB discards the queued copies of this event by that same
  // priority, and a change here alone would leave them to run.
  classList->AddCallback(WCurrentClassChangeEvent::Code, ManagerCB, EvLow, nullptr, this);
  classList->AddCallback(WObjectDestroyEvent::Code, ClassListDestroyCB, EvImmediate, nullptr, this);
}

// Can be called with nothing attached, as on the first SetClassList. It leaves rows untouched, so
// each caller must empty or reload them before they are read again.
void TYRNYXTClassListTable::DetachList() {
  if (WUXPixmap* pixmap = GetPixmap()) {
    pixmap->RemoveCallback(WUXButtonPressEvent::Code, HeadingClickCB, EvUrgent, nullptr, this);
    pixmap->RemoveCallback(WUXButtonPressEvent::Code, PlotClickCB, EvUrgent, nullptr, this);
  }
  RemoveCallback(YXTCellChangeEvent::Code, CellEditCB, EvImmediate, nullptr, this);
  RemoveCallback(WUXSelectEvent::Code, ManagerCB, EvLow, nullptr, this);
  if (!classList) return;
  classList->RemoveCallback(WSigObjectChangeEvent::Code, SigChangeCB, EvLow, nullptr, this);
  classList->RemoveCallback(JClassChangeEvent::Code, SigChangeCB, EvLow, nullptr, this);
  classList->RemoveCallback(JClassCreationEvent::Code, ClassCreationCB, EvUrgent, nullptr, this);
  classList->RemoveCallback(JClassDeletionEvent::Code, ClassDeletionCB, EvImmediate, nullptr, this);
  classList->RemoveCallback(WClassInfoListInitEvent::Code, ManagerCB, EvImmediate, nullptr, this);
  classList->RemoveCallback(WCurrentClassChangeEvent::Code, ManagerCB, EvLow, nullptr, this);
  classList->RemoveCallback(WObjectDestroyEvent::Code, ClassListDestroyCB, EvImmediate, nullptr, this);
  // The null marks the table as detached: FetchCB, HeadingClickCB, CellEditCB and ManagerCB return
  // early on it, and a second DetachList skips the list.
  classList = nullptr;
}

void TYRNYXTClassListTable::ClassListDestroyCB(XOMEvent* event) {
  // The list destroys its classes with it: no row may outlive its class.
  TYRNYXTClassListTable* self = TableOf(event);
  self->DetachList();
  self->rows.Empty();
  // Comes after rows is emptied, so the table shrinks to no rows and the layout's first-row
  // highlight finds no class to read.
  self->LayoutColumns();
}

// --- cells --------------------------------------------------------------------

void TYRNYXTClassListTable::FetchCB(XOMEvent* event) {
  TYRNYXTClassListTable* self = TableOf(event);
  auto* fetch = static_cast<YXTDataFetchEvent*>(event);
  TYRNClassInfoList* list = self->classList;
  if (!list) return;
  // Duplicates are searched for here and not on each change: SigChangeCB only sets the flag, so
  // ten changes before a fetch cost one search. It must come before the headings and cells, which
  // read its result.
  if (self->duplicatesStale) {
    list->FindDuplicates();
    self->duplicatesStale = 0;
  }
  char text[64];
  if (fetch->firstColumn == -1) {
    // Column -1 holds the row numbers, counted from 1: row 0 shows "1". A range that starts at the
    // heading row is raised to 0, so the corner cell gets no number.
    for (int r = std::max(fetch->firstRow, 0); r <= fetch->lastRow; ++r) {
      std::snprintf(text, sizeof text, "%d", r + 1);
      self->SetCellValues(-1, r, wuxText, text, wuxForeground, &kBlue, wuxEnd);
    }
  }
  if (fetch->firstRow == -1) {
    // The description's index varies, so it is compared as a value, ahead of the optional groups.
    const int description = self->GetDescriptionColumn();
    for (int c = std::max(fetch->firstColumn, 0); c <= fetch->lastColumn && c < self->GetColumns(); ++c) {
      const char* title = "";
      const XOMColor* colour = &kBlue;
      if (c == kValueColumn) {
        title = "@@Value";
      } else if (c == kNameColumn) {
        title = "@@Name";
        if (list->HasDuplicateNames()) colour = &kRed;
      } else if (c == kColorColumn) {
        title = "@@Color";
        // Clashing colours are flagged by this heading alone, since a colour cell's foreground is
        // the class colour itself. Duplicate names turn red in their cells as well.
        if (list->HasDuplicateColors()) colour = &kRed;
      } else if (c == description) {
        title = "@@Description";
      } else if (self->signatureColumns) {
        title = c == kThresholdColumn ? "@@Threshold" : c == kBiasColumn ? "@@Bias" : "@swlclImportSig:Imported Sig";
      } else if (self->plotColumns) {
        title = c == kPlotMeanColumn ? "@ms_swlclMean:Plot Mean" : "@ms_swlclEllipse:Plot Ellipse";
      }
      self->SetCellValues(c, -1, wuxText, NLSLookup(title), wuxForeground, colour, wuxEnd);
    }
  }
  // A fetch of headings only, with both rows -1, becomes the range 0 to -1, so the loop in
  // FillDataCells does not run.
  self->FillDataCells(std::max(fetch->firstRow, 0), fetch->lastRow, std::max(fetch->firstColumn, 0), fetch->lastColumn);
}

void TYRNYXTClassListTable::FillDataCells(int firstRow, int lastRow, int firstColumn, int lastColumn) {
  const int description = GetDescriptionColumn();
  // Counted once, as each count walks through all of rows. GetRowClass also searches from the
  // start for each row, so the cost grows with the range times the number of classes.
  const int shown = GetRowCount();
  XOMObject* window = PlotWindow();
  char text[512];
  for (int r = firstRow; r <= lastRow && r < shown; ++r) {
    TYRNClassInfo* c = GetRowClass(r);
    if (!c) break;
    for (int col = firstColumn; col <= lastColumn && col < GetColumns(); ++col) {
      // Null means that the cell gets no background of its own. Grey shows that the table can't be
      // edited.
      const XOMColor* background = editable ? nullptr : &kGrey;
      int canEdit = editable;
      const XOMColor* foreground = &kBlack;
      YXTCellDrawFunction painter = nullptr;
      const char* value = "";
      TYRNSigObject* sig = c->GetSigObject();
      if (col == kValueColumn) {
        std::snprintf(text, sizeof text, "%d", c->GetValue());
        value = text;
      } else if (col == kNameColumn) {
        value = Text(c->GetName());
        if (classList && classList->IsNameDuplicated(c)) foreground = &kRed;
      } else if (col == kColorColumn) {
        // The class colour travels as the cell's foreground for the painter to use. Text editing
        // is off because the colour is changed through the panel that a click opens.
        foreground = &c->GetColor();
        painter = TYRNColorCellPainter;
        canEdit = 0;
      } else if (col == description) {
        const int role = classList ? classList->GetRole() : 0;
        // Under role 1 the column reports an assignment instead of the description: the first
        // associated class and the source text, as in "Set to Forest (plot 4)", or "Not assigned"
        // if there is none.
        if (role == 1) {
          auto* first = c->GetAssociatedClasses().GetCount() > 0
                            ? static_cast<TYRNClassInfo*>(c->GetAssociatedClasses()[0])
                            : nullptr;
          if (first) {
            std::snprintf(text, sizeof text, "Set to %s (%s)", Text(first->GetName()),
                          Text(c->GetAggregateSourceText()));
            value = text;
          } else {
            value = "Not assigned";
          }
        } else if (role == 2) {
          // Under role 2 a class's own description wins, and the source text stands in when that
          // is null or empty.
          value = *Text(c->GetDescription()) ? c->GetDescription() : Text(c->GetAggregateSourceText());
        } else {
          value = Text(c->GetDescription());
        }
      } else if (signatureColumns && (col == kThresholdColumn || col == kBiasColumn)) {
        std::snprintf(text, sizeof text, "%5.2f", col == kThresholdColumn ? ThresholdOf(c) : BiasOf(c));
        value = text;
      } else if (signatureColumns && col == kImportedColumn) {
        canEdit = 0;
        if (sig && sig->IsCustom()) painter = TYRNTickCellPainter;
      } else if (plotColumns && (col == kPlotMeanColumn || col == kPlotEllipseColumn)) {
        canEdit = 0;
        // A class without a signature object counts as not plotted and gets no tick.
        const int plotted =
            sig && (col == kPlotMeanColumn ? sig->IsMeanPlottedIn(window) : sig->IsEllipsePlottedIn(window));
        if (plotted) painter = TYRNTickCellPainter;
      }
      // The resource list is a fixed argument list ending in wuxEnd, so leaving out the background
      // takes a second call.
      if (background)
        SetCellValues(col, r, wuxText, value, wuxForeground, foreground, wuxIsEditable, canEdit, YXTResCellDrawFunction,
                      painter, wuxBackground, background, wuxEnd);
      else
        SetCellValues(col, r, wuxText, value, wuxForeground, foreground, wuxIsEditable, canEdit, YXTResCellDrawFunction,
                      painter, wuxEnd);
    }
  }
}

void TYRNYXTClassListTable::SelectionPainter(YXTTable* table, WUXDrawContext* context, int column, int,
                                             const XOMRect* background, YXTCell_t* cell, int) {
  if (!context || !background) return;
  // Static, because their addresses go into the context and the table's resources and must stay
  // valid after the call.
  static const XOMColor white(255, 255, 255), light(240, 240, 240), red(255, 0, 0), black(0, 0, 0);
  const XOMRect& b = *background;
  if (column == -1) {
    context->Change(wuxDrawColor, &white, wuxEnd);
    context->FillRectangle(b.x, b.y, b.width, b.height);
    table->SetValues(WUXResList(YXTResHighlightTextColor, &white, wuxEnd));
    return;
  }
  // A cell's own background shows through the highlight, so the grey of a read-only table stays.
  // Other cells get a light fill.
  context->Change(wuxDrawColor, cell && cell->background ? cell->background : &light, wuxEnd);
  context->FillRectangle(b.x, b.y, b.width, b.height);
  context->Change(wuxDrawColor, &red, wuxEnd);
  // Each cell draws its part of one red frame around the row: top and bottom everywhere, the left
  // edge in column 0, the right edge in the last column. The bottom line lies 3 above the cell's
  // end: for y 100 and height 20, at 117.
  context->DrawLine(b.x, b.y, b.x + b.width - 1, b.y);
  context->DrawLine(b.x, b.y + b.height - 3, b.x + b.width - 1, b.y + b.height - 3);
  if (column == 0) context->DrawLine(b.x, b.y, b.x, b.y + b.height - 1);
  if (column == table->GetColumns() - 1)
    context->DrawLine(b.x + b.width - 3, b.y, b.x + b.width - 3, b.y + b.height - 1);
  // The highlight text colour belongs to the whole table, not to a cell. The row-number branch
  // leaves it white, so the data cells must set it back to black.
  table->SetValues(WUXResList(YXTResHighlightTextColor, &black, wuxEnd));
}

// --- selection --------------------------------------------------------------------

TYRNClassInfo* TYRNYXTClassListTable::GetFirstSelectedClass() {
  int count = 0;
  int* lit = GetHighlightedRows(&count);
  TYRNClassInfo* first = nullptr;
  // A highlighted row with no class behind it gives null and is passed over, so the first row that
  // still has a class counts.
  for (int i = 0; i < count && !first; ++i) first = GetRowClass(lit[i]);
  // The array of row numbers belongs to the caller and is released with free, not delete. A null
  // array does no harm.
  std::free(lit);
  return first;
}

// Appends to the array without emptying it first. Only pointers are added, so the classes still
// belong to the list.
void TYRNYXTClassListTable::GetSelectedClasses(XOMArray* out) {
  if (!out) return;
  int count = 0;
  int* lit = GetHighlightedRows(&count);
  for (int i = 0; i < count; ++i)
    if (TYRNClassInfo* c = GetRowClass(lit[i])) out->Add(c);
  std::free(lit);
}

// With select set, the class replaces the present highlight and, if followCurrent is on, becomes
// the list's current class. Without it, the row is lit in addition and the list is not told.
void TYRNYXTClassListTable::HighlightClass(TYRNClassInfo* classInfo, int select, int makeVisible) {
  rows.Pack();
  const int r = classInfo ? GetClassRow(classInfo) : -1;
  if (r < 0) {
    // A null or hidden class with select set means that nothing is to be selected, so the
    // highlight is cleared. Without select it is left alone.
    if (select) RemoveHighlight(-32768, -32768, 0, 0, 1);
    return;
  }
  // A row already lit is not selected again. This ends the circle in which SetCurrentClass raises
  // an event that leads back here through ManagerCB.
  if (!IsHighlighted(-1, r)) {
    DebugOver(1, "HIGHLIGHT: YXTCL::HighlightClass %s Highlighting class %d %s\n", Text(GetName()),
              classInfo->GetValue(), Text(classInfo->GetName()));
    if (select) {
      RemoveHighlight(-32768, -32768, 0, 0, 0);
      if (followCurrent && classList) {
        DebugOver(1, "HIGHLIGHT: YXTCL::HighlightClass %s Set Current class %d %s\n", Text(GetName()),
                  classInfo->GetValue(), Text(classInfo->GetName()));
        classList->SetCurrentClass(classInfo);
      }
    }
    SetHighlight(-1, r, 1, 1, 1, select);
  }
  // Outside the test above, so a row that was already lit is scrolled into view too.
  if (makeVisible) MakeCellVisible(0, r);
}

// --- sorting --------------------------------------------------------------------

int TYRNYXTClassListTable::CompareColors(TYRNClassInfo* a, TYRNClassInfo* b) {
  float ihs[6];
  const XOMColor& x = a->GetColor();
  const XOMColor& y = b->GetColor();
  // Both colours are converted in one call: the first three results belong to a, the last three to
  // b.
  const float rgb[6] = {float(x.GetRed()), float(x.GetGreen()), float(x.GetBlue()),
                        float(y.GetRed()), float(y.GetGreen()), float(y.GetBlue())};
  // Each triple comes back as intensity, hue, saturation.
  RGBToIHSTransform(ihs, rgb, 2, 1, "HEXCONE");
  // Hue decides first, then saturation, then intensity, so similar shades end up together. Index 1
  // is the hue: ihs[1] is compared with ihs[4], and only a tie moves on to ihs[2] and ihs[5].
  for (int k : {1, 2, 0}) {
    if (ihs[k] < ihs[3 + k]) return -1;
    if (ihs[k] > ihs[3 + k]) return 1;
  }
  return 0;
}

// A column without a comparator, such as the imported or plot ones, leaves the order as it is, but
// the remaining steps still run.
void TYRNYXTClassListTable::SortByColumn(int column) {
  XOMArray::CompareFunc compare = nullptr;
  if (column == kValueColumn)
    compare = CompareValues;
  else if (column == kNameColumn)
    compare = CompareNames;
  else if (column == kColorColumn)
    compare = CompareColorSlots;
  else if (column == GetDescriptionColumn())
    compare = CompareDescriptions;
  else if (signatureColumns && column == kThresholdColumn)
    compare = CompareThresholds;
  else if (signatureColumns && column == kBiasColumn)
    compare = CompareBiases;
  // The class is remembered, not its row, because sorting moves it: what was row 4 may be row 0
  // afterwards.
  TYRNClassInfo* remembered = GetFirstSelectedClass();
  // An open edit must end before the rows move. CellEditCB finds its class by row number, so after
  // the sort the text would go to whichever class had moved there.
  FinishEditText();
  // Sorts only the table's copy. The list keeps its order, and ReloadRows returns to it.
  if (compare) rows.StandartSort(compare);
  Redraw();
  DebugOver(1, "Highlighting %s\n", remembered ? Text(remembered->GetName()) : "");
  HighlightClass(remembered, 1, remembered ? 1 : 0);
  SendEvent(new JClassValueChangeEvent());
}

// --- mouse --------------------------------------------------------------------

void TYRNYXTClassListTable::HeadingClickCB(XOMEvent* event) {
  TYRNYXTClassListTable* self = TableOf(event);
  int column = 0, row = 0;
  if (!self->classList || !self->ScreenToCell(event, &column, &row)) return;
  // Row -1 is the heading. Its corner, column -1, scrolls to the first highlighted row, while the
  // other headings sort by their column.
  if (row == -1) {
    self->SendEvent(new JClassChangeEvent());
    if (column == -1) {
      int count = 0;
      int* lit = self->GetHighlightedRows(&count);
      if (count > 0) self->MakeCellVisible(0, lit[0]);
      std::free(lit);
      return;
    }
    self->SortByColumn(column);
    return;
  }
  // Despite its name the callback also serves the data rows: a press on a colour cell opens the
  // editor, if the table can be edited.
  if (column == kColorColumn && self->editable)
    if (TYRNClassInfo* c = self->GetRowClass(row)) self->EditClassColor(c);
}

// Plots are tracked per window. This is the window that the ticks, the toggles and the menus all
// ask about, so they must all get it here.
XOMObject* TYRNYXTClassListTable::PlotWindow() const { return GetWindow(); }

void TYRNYXTClassListTable::PlotClickCB(XOMEvent* event) {
  TYRNYXTClassListTable* self = TableOf(event);
  if (!self->plotColumns) return;
  int column = 0, row = 0;
  if (!self->ScreenToCell(event, &column, &row)) return;
  if (column != kPlotMeanColumn && column != kPlotEllipseColumn) return;
  // On the heading the press opens the menu for the whole column. The event is cast because the
  // menu needs the position and button of the press.
  if (row == -1) {
    auto* press = dynamic_cast<WUXButtonEvent*>(event);
    WUXPopupItem* menu = column == kPlotMeanColumn ? self->meansMenu : self->ellipseMenu;
    if (menu && press) menu->Popup(press->GetXPos(), press->GetYPos(), press->GetButton());
    return;
  }
  TYRNClassInfo* c = self->GetRowClass(row);
  TYRNSigObject* sig = c ? c->GetSigObject() : nullptr;
  if (!sig) return;
  XOMObject* window = self->PlotWindow();
  if (column == kPlotMeanColumn) {
    // The window plot and the ROI plot are each flipped from their own state, so neither is set to
    // match the other.
    const int plotted = sig->IsMeanPlottedIn(window);
    sig->PlotMean(!plotted, window);
    sig->PlotROIMean(!sig->IsROIMeanShown());
  } else {
    const int plotted = sig->IsEllipsePlottedIn(window);
    sig->PlotEllipse(!plotted, window);
    sig->PlotROIEllipse(!sig->IsROIEllipseShown());
  }
  self->Redraw();
}

// Mode 0 plots all classes, 1 none, 2 only the selected ones. A nonzero ellipse picks ellipses
// instead of means. The loop goes over rows itself, so hidden reserved classes are switched too.
void TYRNYXTClassListTable::PlotAll(int ellipse, int mode) {
  XOMObject* window = PlotWindow();
  XOMArray selected;
  if (mode == 2) GetSelectedClasses(&selected);
  for (int i = 0; i < rows.GetCount(); ++i) {
    auto* c = static_cast<TYRNClassInfo*>(rows[i]);
    TYRNSigObject* sig = c ? c->GetSigObject() : nullptr;
    if (!sig) continue;
    // In mode 2 the classes outside the selection are switched off, not left as they were. The ROI
    // plots are changed only in modes 0 and 1.
    const int on = mode == 0 ? 1 : mode == 1 ? 0 : selected.IsMember(c);
    if (ellipse) {
      sig->PlotEllipse(on, window);
      if (mode != 2) sig->PlotROIEllipse(on);
    } else {
      sig->PlotMean(on, window);
      if (mode != 2) sig->PlotROIMean(on);
    }
  }
  selected.Empty();
  Redraw();
}

// The six menu callbacks differ only in the arguments to PlotAll: first 0 for means or 1 for
// ellipses, then the mode.
void TYRNYXTClassListTable::AllMeansCB(XOMEvent* event) {
  DebugOver(1, "ROISCPLOT:YXTCL::AllMeansCB\n");
  TableOf(event)->PlotAll(0, 0);
}
void TYRNYXTClassListTable::NoMeansCB(XOMEvent* event) {
  DebugOver(1, "ROISCPLOT:YXTCL::NoMeansCB\n");
  TableOf(event)->PlotAll(0, 1);
}
void TYRNYXTClassListTable::SelectedMeansCB(XOMEvent* event) { TableOf(event)->PlotAll(0, 2); }
void TYRNYXTClassListTable::AllEllipsesCB(XOMEvent* event) { TableOf(event)->PlotAll(1, 0); }
void TYRNYXTClassListTable::NoEllipsesCB(XOMEvent* event) {
  DebugOver(1, "ROISCPLOT:YXTCL::NoEllipsesCB\n");
  TableOf(event)->PlotAll(1, 1);
}
void TYRNYXTClassListTable::SelectedEllipsesCB(XOMEvent* event) { TableOf(event)->PlotAll(1, 2); }

// --- colour editor --------------------------------------------------------------------

void TYRNYXTClassListTable::EditClassColor(TYRNClassInfo* classInfo) {
  if (!classInfo) return;
  char name[300];
  // The text, such as "3 : Water", is both the panel's title and the key by which an open panel is
  // found again among the class's children.
  std::snprintf(name, sizeof name, "%d : %s", classInfo->GetValue(), Text(classInfo->GetName()));
  auto* panel = dynamic_cast<ColorPanel*>(classInfo->GetNamedChild(name));
  if (!panel) {
    WUXWindow* window = GetWindow();
    if (!window) return;
    const XOMColor colour = classInfo->GetColor();
    // The class is made the panel's parent: the lookup above relies on that, and ColorAppliedCB
    // gets back from panel to class through GetParent.
    panel = new ColorPanel(window, classInfo, name, name, &colour);
    // Registered only for a new panel, so that bringing up an existing one does not double the
    // callbacks.
    panel->AddCallback(WUXValueChangedEvent::Code, ColorAppliedCB, EvUrgent, nullptr, this);
    panel->AddCallback(WUXPopdownEvent::Code, ColorPopdownCB, EvNormal, nullptr, this);
    panel->AddCallback(WObjectDestroyEvent::Code, ColorPanelDestroyCB, EvImmediate, nullptr, this);
  }
  panel->Popup(0);
}

void TYRNYXTClassListTable::ColorAppliedCB(XOMEvent* event) {
  TYRNYXTClassListTable* self = TableOf(event);
  auto* panel = dynamic_cast<ColorPanel*>(static_cast<XOMEvObject*>(event->GetSource()));
  // The class comes from the panel, not from the selection, which may have moved on while the
  // panel was open.
  auto* classInfo = panel ? dynamic_cast<TYRNClassInfo*>(panel->GetParent()) : nullptr;
  if (!classInfo) return;
  XOMColor chosen;
  panel->GetColor(&chosen);
  classInfo->SetColor(chosen, 1);
  self->Redraw();
}

// A closed panel is destroyed, not kept, so the next click builds one that starts from the class's
// colour at that time.
void TYRNYXTClassListTable::ColorPopdownCB(XOMEvent* event) {
  if (auto* panel = dynamic_cast<ColorPanel*>(static_cast<XOMEvObject*>(event->GetSource()))) panel->Destroy();
}

void TYRNYXTClassListTable::ColorPanelDestroyCB(XOMEvent* event) {
  TYRNYXTClassListTable* self = TableOf(event);
  auto* panel = dynamic_cast<ColorPanel*>(static_cast<XOMEvObject*>(event->GetSource()));
  if (!panel) return;
  // Each removal repeats the arguments used in EditClassColor. A callback added there needs its
  // removal here.
  panel->RemoveCallback(WUXValueChangedEvent::Code, ColorAppliedCB, EvUrgent, nullptr, self);
  panel->RemoveCallback(WUXPopdownEvent::Code, ColorPopdownCB, EvNormal, nullptr, self);
  panel->RemoveCallback(WObjectDestroyEvent::Code, ColorPanelDestroyCB, EvImmediate, nullptr, self);
}

// --- edits and list events --------------------------------------------------------------------

void TYRNYXTClassListTable::CellEditCB(XOMEvent* event) {
  TYRNYXTClassListTable* self = TableOf(event);
  // The rectangle gives the cell: x is the column and y the table row, which GetRowClass turns
  // into a class.
  const XOMRect& at = static_cast<XOMRectEvent*>(event)->rect;
  TYRNClassInfo* c = self->GetRowClass(at.y);
  if (!c || !self->classList) return;
  const char* text = Text(static_cast<const char*>(self->GetCellValue(at.x, at.y, wuxText)));
  if (at.x == kNameColumn) {
    c->SetName(text, 1);
  } else if (at.x == self->GetDescriptionColumn()) {
    c->SetDescription(text, 1);
  } else if (self->signatureColumns && at.x == kThresholdColumn) {
    if (c->GetSigObject()) c->GetSigObject()->SetThreshold(ScanDouble(text, 0));
  } else if (self->signatureColumns && at.x == kBiasColumn) {
    if (c->GetSigObject()) c->GetSigObject()->SetBias(ScanDouble(text, 0));
  } else if (at.x == kValueColumn && self->classList->GetRole() == 3) {
    // Values can be changed only under role 3, and only to one that no class in the list has. With
    // classes 1, 2 and 3, changing 3 to 2 is ignored and 3 to 5 is accepted. Text that is not a
    // number reads as 0.
    const int value = std::atoi(text);
    if (!self->classList->FindClass(value)) c->SetValue(value);
  }
  self->Redraw();
}

// Keeps the table and the list's current class in step both ways: a selection in the table sets
// the current class, and a change of the current class moves the highlight. A list initialisation
// reloads the rows.
void TYRNYXTClassListTable::ManagerCB(XOMEvent* event) {
  TYRNYXTClassListTable* self = TableOf(event);
  TYRNClassInfoList* list = self->classList;
  if (!list) return;
  const int code = event->GetCode();
  if (code == WUXSelectEvent::Code) {
    if (!self->followCurrent) return;
    TYRNClassInfo* selected = self->GetFirstSelectedClass();
    if (TYRNClassInfo* current = list->GetCurrentClass(); selected && current)
      DebugOver(1, "HIGHLIGHT: YXTCL::ManagerCB %s WUXRSelect class = %d, %s\n", Text(self->GetName()),
                current->GetValue(), Text(current->GetName()));
    // The comparison keeps the two directions from answering each other endlessly. With nothing
    // selected, the current class becomes null.
    if (selected != list->GetCurrentClass()) list->SetCurrentClass(selected);
  } else if (code == WCurrentClassChangeEvent::Code) {
    // A burst of current-class changes highlights once: the copies still
    // queued for this table would only repeat the highlight.
    DestroyMatchingEvents(EvLow, WCurrentClassChangeEvent::Code, list, nullptr, ManagerCB, self);
    // Read from the list, not from the event, so the one event that is handled shows the latest
    // class even if several changes came before it.
    TYRNClassInfo* current = list->GetCurrentClass();
    if (!self->followCurrent || !current) return;
    DebugOver(1, "HIGHLIGHT: YXTCL::ManagerCB %s CurrentClassChange class = %d, %s\n", Text(self->GetName()),
              current->GetValue(), Text(current->GetName()));
    self->HighlightClass(current, 1, 1);
  } else if (code == WClassInfoListInitEvent::Code) {
    // The rows come first, because the layout takes the table's size from them.
    self->ReloadRows();
    self->LayoutColumns();
    self->Redraw();
  }
}

void TYRNYXTClassListTable::ClassCreationCB(XOMEvent* event) {
  TYRNYXTClassListTable* self = TableOf(event);
  TYRNClassInfo* c = static_cast<JClassCreationEvent*>(event)->classInfo;
  if (!c) return;
  // The class may already be here, for instance if ReloadRows picked it up from the list before
  // this event arrived.
  if (self->rows.IsMember(c)) {
    DebugOver(1, "Ignoring duplicate class to be added.\n");
    return;
  }
  // The new class goes to the end even if the table was sorted. The layout must follow before the
  // highlight, so that the new row exists.
  self->rows.Add(c);
  self->LayoutColumns();
  DebugOver(1, "HIGHLIGHT: YXTCL::ClassCreationCB %s Create Class = %d, %s\n", Text(self->GetName()), c->GetValue(),
            Text(c->GetName()));
  self->HighlightClass(c, 1, 1);
  self->Redraw();
}

void TYRNYXTClassListTable::ClassDeletionCB(XOMEvent* event) {
  TYRNYXTClassListTable* self = TableOf(event);
  TYRNClassInfo* gone = static_cast<JClassDeletionEvent*>(event)->classInfo;
  // Closes gaps first, so that the index and the neighbours found from it refer to rows without
  // empty slots.
  self->rows.Pack();
  const int index = gone ? self->rows.GetIndex(gone) : -1;
  if (index < 0) return;
  // The neighbour among the shown rows: the next one, else the one before.
  TYRNClassInfo* neighbour = nullptr;
  // Searched before the class is removed, while its index is still valid. With A, B, C, deleting B
  // picks C and deleting C picks B; hidden classes are passed over.
  for (int i = index + 1; i < self->rows.GetCount() && !neighbour; ++i)
    if (self->IsShown(static_cast<TYRNClassInfo*>(self->rows[i])))
      neighbour = static_cast<TYRNClassInfo*>(self->rows[i]);
  for (int i = index - 1; i >= 0 && !neighbour; --i)
    if (self->IsShown(static_cast<TYRNClassInfo*>(self->rows[i])))
      neighbour = static_cast<TYRNClassInfo*>(self->rows[i]);
  // The slot is cleared and Pack closes the gap, so the rows after it move up by one.
  self->rows.SetAt(index, nullptr);
  self->rows.Pack();
  // The highlighted numbers no longer match their classes after the move, so they are cleared
  // before the neighbour is highlighted.
  self->RemoveHighlight(-32768, -32768, 0, 0, 0);
  self->LayoutColumns();
  if (neighbour) self->HighlightClass(neighbour, 1, 1);
  self->Redraw();
}

void TYRNYXTClassListTable::SigChangeCB(XOMEvent* event) {
  TYRNYXTClassListTable* self = TableOf(event);
  // Only marks the duplicates as out of date. The search is left to the next FetchCB, so a run of
  // changes stays cheap.
  self->duplicatesStale = 1;
  self->Redraw();
}
