// The spreadsheet area's binding to a layer, its statistics and status bar, the record layout's controls,
// the grid's mouse and keys, the following of the layer's changes, and its sizing.
#include "cv/attrtables/yxtspreadsheet.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/tkvapp.h"
#include "cv/attrtables/ssstatusbar.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/attrtables/yxtstatstable.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selectionnode.h"
#include "cv/mapmodel/tyrnmap.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wpref.h"
#include "wux/diagnostics.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxtresources.h"

namespace {

// One press state serves every spreadsheet in the process. GridInputCB arms it on a button press,
// motion may turn it into a drag, and the release disarms it.
YXTSpreadSheet::DragState gDrag = {0, 0, 0, 0, 0.0};
// Set while Relayout sizes and moves the children, so that a Relayout reached from inside one
// returns at once instead of recursing.
int gRelayoutGuard = 0;
// Written when SwitchLayout leaves the grid layout and read when it comes back, because the
// statistics table is hidden in between.
int gStatisticsShownAtSwitch = 0;
// The shape the viewer's cursor was last placed on; LocateCurrentShape does nothing while the
// current shape equals it.
int gLocatedShape = -1;
WUXHintBroadcaster* gHints = nullptr;

const int kStatsGap = 15;
// A press must have lasted at least this long before a motion counts as a drag, so a quick click
// with a shaky hand stays a click.
const double kDragSeconds = 0.1;

// The fixed options of the spreadsheet's grid.
const unsigned kGridOptions = 32801;

// The time arrives as text and is parsed into a number; callers use only the difference of two
// readings.
double NowSeconds() {
  char buffer[32];
  return std::atof(IMPTime(buffer, 14));
}

// Preference values are message keys: the texts behind them are compared.
bool SameText(const char* stored, const char* key) {
  // Both texts are copied into strings before the comparison, so the result does not depend on
  // whether a second lookup reuses the buffer of the first.
  const std::string a = NLSLookup(stored), b = NLSLookup(key);
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Pairs the message key kept in the preferences with the grid option bits it stands for.
struct CursorChoice {
  const char* value;
  unsigned bits;
};

// The fallback is an index into the choices. A preference that was not set is stored with the
// fallback's key; a stored text that matches no choice gives the fallback's bits but stays stored
// as it is.
unsigned ReadCursorPreference(const char* key, const CursorChoice* choices, int count, int fallback) {
  const char* stored = WPrefFetch(key);
  if (!stored) {
    WPrefSet(key, choices[fallback].value);
    return choices[fallback].bits;
  }
  for (int i = 0; i < count; ++i)
    if (SameText(stored, choices[i].value)) return choices[i].bits;
  return choices[fallback].bits;
}

// Tests ASCII letters only, and a null or empty text has none.
int HasLetter(const char* text) {
  for (const char* p = text; p && *p; ++p)
    if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) return 1;
  return 0;
}

// Blanks, a sign and decimal digits; 0 when the text starts otherwise.
int LeadingNumber(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  int sign = 1;
  if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
  long long n = 0;
  // Clamping after each digit keeps the value within int range and the next multiplication far
  // from overflowing long long. " -12abc" gives -12, and a run of twenty nines gives 2147483647.
  for (; *p >= '0' && *p <= '9'; ++p) n = std::min<long long>(n * 10 + (*p - '0'), 0x7fffffff);
  return static_cast<int>(sign * n);
}

// The keys after which GridInputCB reads the active cell again; it ignores the others because they
// do not move from cell to cell.
int IsTraversalKey(int key) {
  switch (key) {
    case WUXKeyReturn:
    case WUXKeyTab:
    case WUXKeyLeft:
    case WUXKeyRight:
    case WUXKeyUp:
    case WUXKeyDown:
    case WUXKeyPageUp:
    case WUXKeyPageDown:
    case WUXKeyHome:
    case WUXKeyEnd:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

YXTSpreadSheet::DragState& YXTSpreadSheet::GetDragState() { return gDrag; }
int YXTSpreadSheet::GetLocatedShape() { return gLocatedShape; }
void YXTSpreadSheet::SetLocatedShape(int shape) { gLocatedShape = shape; }

// The broadcaster goes only with its display.
static void HintsGoneCB(XOMEvent*) { gHints = nullptr; }

// Created on first use and shared by all spreadsheets. Without a display it returns null and
// stores nothing, so a later call tries again; after HintsGoneCB has cleared the pointer the next
// call makes a new broadcaster.
WUXHintBroadcaster* YXTSpreadSheet::GetHintBroadcaster() {
  if (gHints) return gHints;
  WUXDisplay* display = WUGetPrimaryDisplay();
  if (!display) return nullptr;
  gHints = new WUXHintBroadcaster(display, "WUXHintBroadcaster");
  gHints->AddCallback(WObjectDestroyEvent::Code, HintsGoneCB, EvImmediate, nullptr, nullptr);
  return gHints;
}

int YXTSpreadSheet::IsSamePreferenceText(const char* stored, const char* key) { return SameText(stored, key); }

unsigned YXTSpreadSheet::GetCursorOptions() {
  static const CursorChoice enter[] = {{"@SelectEntireField:Select Entire Cell", 2},
                                       {"@GoToStartOfField:Go To Start Of Cell", 4},
                                       {"@GoToEndOfField:Go To End Of Cell", 8}};
  static const CursorChoice leave[] = {{"@MovesToNextField:Moves To Next Field", 1024},
                                       {"@MovesToNextRecord:Moves To Next Record", 2048},
                                       {"@DoesNotMove:Does Not Move", 4096}};
  // The last arguments, 0 and 1, are the fallback indexes: select the entire cell (2) and move to
  // the next record (2048). With neither preference set the result is 2 | 2048 | 32801 = 34851.
  return ReadCursorPreference("Spreadsheet_CursorEnterCell", enter, 3, 0) |
         ReadCursorPreference("Spreadsheet_CursorLeaveCell", leave, 3, 1) | kGridOptions;
}

// Builds the children and wires their events. The statistics table is left out, since it needs a
// layer and is made by the first SetLayer that brings one.
void YXTSpreadSheet::Construct() {
  char name[256];
  std::snprintf(name, sizeof name, "%sGDB", GetName() ? GetName() : "");
  grid = new YXTGDBTableSS(this, name, YXTResOptions, static_cast<int>(GetCursorOptions()), wuxResizable, 3);
  grid->SetContinuousScroll(0, 0);

  recordArea = new WUXArea(this, "RecArea", wuxMargin, 0, wuxResizable, 3, wuxEnd);
  recordLabel = new WUXLabel(recordArea, "CurRecL", wuxText, "@CurrentRecord:Current Record: ", wuxEnd);
  recordField = new WUXTextField(recordArea, "CurRecTF", wuxWidthInChars, 8, wuxEnd);
  totalLabel = new WUXLabel(recordArea, "TotalRec", wuxText, "@SSZeroRecord: of 000 Records", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, recordLabel, wuxElement, recordField, wuxElement, totalLabel,
                 wuxEnd);
  // Confirming the field and changing its value both lead to GoToTypedRecord.
  recordField->AddCallback(WUXSelectEvent::Code, TypedRecordCB, EvImmediate, this, nullptr);
  recordField->AddCallback(WUXValueChangedEvent::Code, TypedRecordCB, EvImmediate, this, nullptr);

  // The parent's parent is taken as the window that holds the status bar; when there is none, the
  // bar becomes a child of the spreadsheet itself. PlaceStatusBar and the destructor handle both
  // cases.
  WUXParent* window = GetParent() ? GetParent()->GetParent() : nullptr;
  std::snprintf(name, sizeof name, "StatusBar%s", GetName() ? GetName() : "");
  statusBar = new SSStatusBar(window ? window : this, name);
  statusBar->AddCallback(WObjectDestroyEvent::Code, StatusBarGoneCB, EvImmediate, this, nullptr);
  if (WUXHintBroadcaster* hints = GetHintBroadcaster()) {
    if (window) window->SetHintElement(hints);
    hints->Add(statusBar);
  }

  // The widgets start in the grid layout: grid and bar visible, the record controls hidden until
  // SwitchLayout shows them.
  grid->SetVisible(1);
  statusBar->SetVisible(1);
  recordLabel->SetVisible(0);
  recordField->SetVisible(0);
  totalLabel->SetVisible(0);
  recordArea->SetVisible(0);

  if (GetParent()) GetParent()->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvLow, this, nullptr);
  // Mouse and keys are taken from the grid's pixmap with the grid as target and the spreadsheet as
  // user data, which is why GridInputCB finds its object through GetUserData while the other
  // callbacks use GetTarget.
  if (WUXPixmap* pixmap = grid->GetPixmap())
    for (int code : {static_cast<int>(WUXButtonPressEvent::Code), static_cast<int>(WUXButtonReleaseEvent::Code),
                     static_cast<int>(WUXButtonMotionEvent::Code), static_cast<int>(WUXKeyPressEvent::Code)})
      pixmap->AddCallback(code, GridInputCB, EvImmediate, grid, this);
  grid->AddCallback(YXTOriginChangeEvent::Code, GridOriginCB, EvImmediate, this, nullptr);
  grid->AddCallback(YXTUpdateEvent::Code, GridUpdateCB, EvImmediate, this, nullptr);
  grid->AddCallback(WObjectDestroyEvent::Code, GridGoneCB, EvImmediate, this, nullptr);
}

YXTSpreadSheet::~YXTSpreadSheet() {
  // Selection changes still queued for this object are dropped first, as their callback would
  // otherwise run on a destroyed spreadsheet.
  DestroyMatchingEvents(EvAny, JSelectionChangeEvent::Code, nullptr, this, SelectionChangeCB, nullptr);
  DetachLayer();
  if (GetParent()) GetParent()->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (grid) grid->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (stats) stats->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The bar lives in the window, beside the spreadsheet, and may have gone
  // first with it.
  if (statusBar) {
    // The callbacks are removed before the bar is destroyed, so that StatusBarGoneCB is not called
    // back into this half-destroyed object. Only a bar that lives in the window is destroyed here.
    statusBar->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (statusBar->GetParent() != this) statusBar->DestroyNow();
  }
  // A press that was never released must not carry over into another spreadsheet, since the state
  // is shared.
  if (gDrag.pressPending) gDrag = DragState{0, 0, 0, 0, 0.0};
}

TYRNMapVectorLayer* YXTSpreadSheet::Layer() const {
  // Null when the grid is gone or its layer is invalid. Callers rely on this: a non-null result
  // also means that the grid exists.
  return grid && !grid->IsLayerInvalid() ? grid->GetLayer() : nullptr;
}

void YXTSpreadSheet::GridGoneCB(XOMEvent* event) {
  auto* self = static_cast<YXTSpreadSheet*>(event->GetTarget());
  // The layer's callbacks work through the grid, so they are removed together with it.
  self->DetachLayer();
  self->grid = nullptr;
}

void YXTSpreadSheet::StatusBarGoneCB(XOMEvent* event) {
  static_cast<YXTSpreadSheet*>(event->GetTarget())->statusBar = nullptr;
}

void YXTSpreadSheet::AskForMenus() {
  if (host) host->UpdateMenus();
}

void YXTSpreadSheet::SendWindowGeometry() {
  // Asks for a new layout by way of the parent: the event comes back through GeometryCB, which
  // ends in Relayout.
  if (WUXParent* parent = GetParent()) parent->SendEvent(new WUXGeometryEvent);
}

// ---- binding ----

void YXTSpreadSheet::DetachLayer() {
  // The watched pointers are kept apart from the grid's own layer, so the callbacks can be removed
  // from the right objects even after the grid has become invalid or taken another layer.
  if (watchedLayer) watchedLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (watchedData) watchedData->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedLayer = nullptr;
  watchedData = nullptr;
}

void YXTSpreadSheet::AttachLayer(TYRNMapVectorLayer* layer) {
  watchedLayer = layer;
  layer->AddCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, this, nullptr);
  // A layer without a data layer is still watched for its destruction, but no selection or vector
  // changes are followed.
  if (TYRNVectorLayer* data = layer->GetDataLayer()) {
    watchedData = data;
    data->AddCallback(JSelectionChangeEvent::Code, SelectionChangeCB, EvNormal, this, layer);
    data->AddCallback(JVectorChangeEvent::Code, VectorChangeCB, EvNormal, this, nullptr);
  }
}

void YXTSpreadSheet::LayerDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<YXTSpreadSheet*>(event->GetTarget());
  DebugOver(0, "Layer has been destroyed\n");
  self->DetachLayer();
}

void YXTSpreadSheet::ReadSelectionCount() {
  TYRNMapVectorLayer* layer = Layer();
  // Without a layer, or when the library returns a negative count, the selection counts as empty.
  selectionCount = layer ? std::max(0, GDBGetLayerSelectionCount(layer->GetGDBLayer())) : 0;
}

void YXTSpreadSheet::SetRecordFieldNumber(int number) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", number);
  recordField->SetText(text, 0);
}

// Shows selectionCount as it was last read and does not refresh it; a caller that needs the
// present number calls ReadSelectionCount first. Both message texts are formats that take one
// integer.
void YXTSpreadSheet::SetTotalText() {
  TYRNMapVectorLayer* layer = Layer();
  if (!layer) return;
  char text[256];
  if (grid->ShowsSelectedRecordsOnly())
    std::snprintf(text, sizeof text, NLSLookup("@SSTotalSelectedRecords: of %d Selected Records"), selectionCount);
  else
    std::snprintf(text, sizeof text, NLSLookup("@SSTotalRecords: of %d Records"),
                  GDBGetNumShapes(layer->GetGDBLayer()));
  totalLabel->SetText(text, 0);
}

void YXTSpreadSheet::SetLayer(TYRNMapVectorLayer* layer, int owner) {
  if (!grid) return;
  // The old layer is let go before the grid takes the new one. A null layer stops after that,
  // leaving the spreadsheet attached to nothing.
  DetachLayer();
  grid->SetLayer(layer, owner);
  if (!layer) return;
  AttachLayer(layer);
  if (!stats)
    CreateStatistics(layer);
  else
    stats->BindLayer(layer);
  // The statistics start hidden for each new layer; UpdateStatistics below shows them again if
  // shapes are selected, the grid layout is on and the user has not hidden them.
  stats->SetVisible(0);
  const int row = grid->RowOfShape(grid->GetCurrentShape());
  ReadSelectionCount();
  if (selectionCount > 0) UpdateStatistics(layer);
  UpdateStatusBar();
  // Rows count from 0 and the field from 1; a current shape without a row gives -1, so the field
  // shows 0.
  SetRecordFieldNumber(row + 1);
  SetTotalText();
  LocateCurrentShape();
}

void YXTSpreadSheet::CreateStatistics(TYRNMapVectorLayer* layer) {
  char name[256];
  std::snprintf(name, sizeof name, "(%sStats)", grid->GetName());
  stats = new YXTStatsTable(this, name, wuxResizable, 3, wuxFrameStyle, 0, YXTResLeftBorder, 2, YXTResTopBorder, 2,
                            YXTResRightBorder, 2, YXTResBottomBorder, 2);
  stats->ShowHeadings(0, 1);
  stats->BindLayer(layer);
  stats->AddCallback(YXTOriginChangeEvent::Code, StatsOriginCB, EvImmediate, this, nullptr);
  // The two entries exist only when the grid has a cell menu, so other methods test the pointers
  // before using them.
  if (WUXPopupItem* menu = grid->GetCellMenu()) {
    showStats = new WUXMenuItem(menu, "SCShowStats", wuxText, "Show Statisics Table", wuxEnd);
    hideStats = new WUXMenuItem(menu, "SCHideStats", wuxText, "Hide Statisics Table", wuxEnd);
    for (WUXMenuItem* item : {showStats, hideStats}) {
      // Both stay hidden until ShowStatistics, or ReleaseCB for the third button, decides which
      // one to offer.
      item->SetVisible(0);
      item->AddCallback(WUXSelectEvent::Code, StatsMenuCB, EvImmediate, this, item);
    }
  }
}

void YXTSpreadSheet::StatsMenuCB(XOMEvent* event) {
  auto* self = static_cast<YXTSpreadSheet*>(event->GetTarget());
  auto* item = static_cast<WUXMenuItem*>(event->GetUserData());
  // One callback serves both entries and tells them apart by the widget's name, so renaming
  // SCShowStats would make that entry hide the table.
  self->ShowStatistics(strcasecmp(item->GetName(), "SCShowStats") == 0);
}

void YXTSpreadSheet::GridOriginCB(XOMEvent* event) {
  auto* self = static_cast<YXTSpreadSheet*>(event->GetTarget());
  // Only the starting column is passed on, so the two tables scroll sideways together while each
  // keeps its own starting row. StatsOriginCB does the same in the other direction.
  if (self->stats && self->grid) self->stats->SetStartingCell(self->grid->GetStartX(), self->stats->GetStartY());
}

void YXTSpreadSheet::StatsOriginCB(XOMEvent* event) {
  auto* self = static_cast<YXTSpreadSheet*>(event->GetTarget());
  if (self->stats && self->grid) self->grid->SetStartingCell(self->stats->GetStartX(), self->grid->GetStartY());
}

void YXTSpreadSheet::GridUpdateCB(XOMEvent* event) {
  auto* self = static_cast<YXTSpreadSheet*>(event->GetTarget());
  // The widths are copied only under the conditions in which the statistics belong under the grid;
  // a hidden table is left alone.
  if (self->gridLayout && self->selectionCount > 0 && !self->statisticsHiddenByUser && self->stats && self->grid)
    self->stats->CopyColumnWidths(self->grid);
}

// ---- statistics ----

void YXTSpreadSheet::ShowStatistics(int shown) {
  if (!stats) return;
  stats->SetVisible(shown);
  // Remembers the user's choice, so that UpdateStatistics does not bring the table back at the
  // next selection. It must be set before the call at the end, which reads it.
  statisticsHiddenByUser = !shown;
  if (hideStats) hideStats->SetVisible(shown);
  if (showStats) showStats->SetVisible(!shown);
  SendWindowGeometry();
  UpdateStatistics(Layer());
}

void YXTSpreadSheet::UpdateStatistics(TYRNMapVectorLayer* layer) {
  if (!stats || !layer) return;
  stats->Recompute(layer);
  stats->ReadPreferences(layer);
  // With no statistics rows the visibility is left as it is. Otherwise the table follows the
  // selection: it hides when the count drops to 0 and returns when there is one, unless the user
  // hid it or the record layout is on.
  if (stats->GetRowCount() > 0) {
    ReadSelectionCount();
    if (stats->IsVisible() && selectionCount == 0) {
      stats->SetVisible(0);
      // A new layout is requested only when the visibility really changed, because the grid then
      // gains or loses the room of the table.
      SendWindowGeometry();
    } else if (!stats->IsVisible() && selectionCount > 0 && gridLayout && !statisticsHiddenByUser) {
      stats->SetVisible(1);
      SendWindowGeometry();
    }
  }
  stats->Draw(1);
}

int YXTSpreadSheet::IsStatisticsShown() const { return stats && stats->IsVisible(); }

int YXTSpreadSheet::GetStatisticsRowCount() const { return stats ? stats->GetRowCount() : 0; }

// ---- layouts and records ----

void YXTSpreadSheet::SwitchLayout() {
  if (!grid) return;
  if (gridLayout) {
    gridLayout = 0;
    // Must be read before the next line hides the table, or the state to restore would be lost.
    gStatisticsShownAtSwitch = IsStatisticsShown();
    if (stats) stats->SetVisible(0);
    recordArea->SetVisible(1);
    recordLabel->SetVisible(1);
    recordField->SetVisible(1);
    totalLabel->SetVisible(1);
    SetRecordFieldNumber(grid->RowOfShape(grid->GetCurrentShape()) + 1);
    ReadSelectionCount();
    UpdateRecordCounts();
    // Only the record layout listens to data fetches. The other branch removes the callback with
    // the same arguments, so switching back and forth does not pile up registrations.
    grid->AddCallback(YXTTableDataFetchEvent::Code, DataFetchCB, EvLow, this, nullptr);
  } else {
    gridLayout = 1;
    if (stats && gStatisticsShownAtSwitch) stats->SetVisible(1);
    recordLabel->SetVisible(0);
    recordField->SetVisible(0);
    totalLabel->SetVisible(0);
    recordArea->SetVisible(0);
    grid->RemoveCallback(YXTTableDataFetchEvent::Code, DataFetchCB, EvLow, this, nullptr);
  }
  // The grid changes its display after the widgets are shown or hidden, and Relayout comes last
  // because the sizes depend on both gridLayout and that display.
  grid->ToggleDisplayMode();
  Relayout();
}

void YXTSpreadSheet::DataFetchCB(XOMEvent* event) {
  auto* self = static_cast<YXTSpreadSheet*>(event->GetTarget());
  // A fetch in the record display can mean that another record is shown, so the number, the total
  // and the viewer's cursor are brought up to date.
  self->UpdateRecordCounts();
  self->AskForMenus();
}

void YXTSpreadSheet::UpdateRecordCounts() {
  if (!Layer()) return;
  const int row = grid->RowOfShape(grid->GetCurrentShape());
  // In a table of selected records the current shape may just have lost its selection. If it lies
  // past the last selected one, that one becomes current: with 3, 5 and 9 selected and 12 current,
  // RowToShapeId(2, 1) gives 9, which is below 12. The numbers are not written on this path.
  if (grid->ShowsSelectedRecordsOnly() && row == -1 && selectionCount > 0 &&
      grid->RowToShapeId(selectionCount - 1, 1) < grid->GetCurrentShape()) {
    grid->GoToLastSelected();
    return;
  }
  SetTotalText();
  SetRecordFieldNumber(row + 1);
  LocateCurrentShape();
}

void YXTSpreadSheet::GoToFirstRecord() {
  if (!grid || grid->GetCurrentShape() == -1) return;
  // The record buttons write a number into the field and let GoToTypedRecord move there, so typed
  // and stepped moves share one path.
  SetRecordFieldNumber(1);
  GoToTypedRecord();
}

void YXTSpreadSheet::GoToPreviousRecord() {
  if (!grid || grid->GetCurrentShape() == -1) return;
  const int row = grid->RowOfShape(grid->GetCurrentShape());
  // The zero-based row equals the one-based number of the record before it: on row 4, the fifth
  // record, 4 is written. On row 0, or without a row, it stays at 1.
  SetRecordFieldNumber(row <= 0 ? 1 : row);
  GoToTypedRecord();
}

void YXTSpreadSheet::GoToNextRecord() {
  TYRNMapVectorLayer* layer = Layer();
  if (!layer) return;
  ReadSelectionCount();
  const int rows = grid->ShowsSelectedRecordsOnly() ? selectionCount : GDBGetNumShapes(layer->GetGDBLayer());
  const int row = grid->RowOfShape(grid->GetCurrentShape());
  // Stays on the last record and otherwise steps one further: of 10 rows, row 9 writes 10 again
  // and row 3 writes 5. A current shape without a row (-1) goes to record 1 when there are rows.
  SetRecordFieldNumber(row + 1 >= rows ? row + 1 : row + 2);
  GoToTypedRecord();
}

void YXTSpreadSheet::GoToLastRecord() {
  TYRNMapVectorLayer* layer = Layer();
  if (!layer || grid->GetCurrentShape() == -1) return;
  ReadSelectionCount();
  // The number of records is also the one-based number of the last one; which count applies
  // depends on whether only selected records are shown.
  SetRecordFieldNumber(grid->ShowsSelectedRecordsOnly() ? selectionCount : GDBGetNumShapes(layer->GetGDBLayer()));
  GoToTypedRecord();
}

void YXTSpreadSheet::GoToTypedRecord() {
  if (!Layer()) return;
  const char* text = recordField->GetText();
  // A letter anywhere in the text rejects the entry: the field gets back the number of the current
  // record and the grid does not move.
  if (HasLetter(text)) {
    SetRecordFieldNumber(grid->RowOfShape(grid->GetCurrentShape()) + 1);
  } else {
    // Turns the typed number into a zero-based row: 12 gives row 11, while 0, a negative number
    // and an empty field all give row 0.
    const int row = std::max(LeadingNumber(text) - 1, 0);
    grid->SetCurrentShape(grid->RowToShapeId(row, grid->ShowsSelectedRecordsOnly()));
    grid->Draw(1);
  }
  LocateCurrentShape();
}

void YXTSpreadSheet::TypedRecordCB(XOMEvent* event) {
  static_cast<YXTSpreadSheet*>(event->GetTarget())->GoToTypedRecord();
}

// ---- status bar ----

void YXTSpreadSheet::UpdateStatusBar() {
  TYRNMapVectorLayer* layer = Layer();
  if (!layer || !statusBar) return;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  // Read afresh into a local, so the bar is right even when the selectionCount member has not been
  // refreshed yet.
  const int selected = std::max(0, GDBGetLayerSelectionCount(gdb));
  const int fields = GDBGetNumFields(gdb), shapes = GDBGetNumShapes(gdb);
  int activeColumn = 0, activeRow = 0;
  grid->GetActiveCell(&activeColumn, &activeRow);
  int column = 0, row = 0, highlighted = 0;
  if (gridLayout) {
    column = activeColumn + 1;
    row = activeRow + 1;
    int count = 0;
    int* lit = grid->GetHighlightedColumns(&count);
    // Columns 0 to fields are the ShapeID and the fields; an index outside that range is not
    // counted. The array belongs to the caller and is freed below.
    for (int i = 0; i < count; ++i) highlighted += lit[i] >= 0 && lit[i] <= fields;
    free(lit);
  } else {
    row = grid->RowOfShape(grid->GetCurrentShape()) + 1;
    // In the record display the fields run down the rows, so the active row supplies the column
    // number and the current shape supplies the record number.
    column = activeRow + 1;
    free(grid->GetHighlightedRows(&highlighted));
  }
  // Starts at 1 for the ShapeID, which is not among the layer's fields: 5 fields with 2 hidden
  // give 4.
  int visibleFields = 1;
  for (int f = 0; f < fields; ++f) visibleFields += !GDBIsFieldHidden(gdb, f);
  statusBar->Update(column, row, selected, shapes, highlighted, visibleFields);
}

void YXTSpreadSheet::ShowStatusBar(int shown) {
  // Reduced to 0 or 1, so that any nonzero argument compares equal to the stored state and a
  // repeated call does no layout.
  shown = shown ? 1 : 0;
  if (shown == statusBarShown || !statusBar) return;
  statusBarShown = shown;
  statusBar->SetVisible(shown);
  Relayout();
}

// ---- the viewer's cursor ----

void YXTSpreadSheet::LocateCurrentShape() {
  TYRNMapVectorLayer* layer = Layer();
  if (!layer) return;
  const int shape = grid->GetCurrentShape();
  // This is called after nearly every input and update, so a shape that is already located is
  // skipped before the map is searched.
  if (shape == -1 || shape == gLocatedShape) return;
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  auto* map = project ? dynamic_cast<TYRNMap*>(project->GetCurrentMap()) : nullptr;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  // The cursor moves only if this layer is part of the current map and can be displayed there.
  TYRNMapLayer* shown = map ? map->FindLayerById(map->FindVectorLayerIdByGDBLayer(gdb)) : nullptr;
  if (!shown || !shown->IsDisplayable()) return;
  int error = 0;
  // The interior point is a heap copy owned by this method; it is freed as soon as its map
  // position has been worked out.
  GDBVertex* point = GDBGetInteriorPoint(gdb, shape, 0, 0, &error);
  if (!point) return;
  double x = 0, y = 0;
  const int placed = shown->GeorefPointToArea(point->x, point->y, &x, &y);
  free(point);
  if (!placed || !app->SetCursorPosition(x, y)) return;
  // Remembered only after the cursor was really placed, so a failed attempt is repeated at the
  // next call.
  gLocatedShape = shape;
}

// ---- input on the grid ----

void YXTSpreadSheet::GridInputCB(XOMEvent* event) {
  auto* self = static_cast<YXTSpreadSheet*>(event->GetUserData());
  YXTGDBTableSS* grid = self->grid;
  if (!grid) return;
  const int code = event->GetCode();
  if (code == WUXKeyPressEvent::Code) {
    if (!IsTraversalKey(static_cast<WUXKeyEvent*>(event)->GetKey())) return;
    int column = 0, row = 0;
    grid->GetActiveCell(&column, &row);
    // In table display the active row names a record. In the record display row 0 is the ShapeID
    // and row r holds field r - 1, so there the key changes the field instead.
    if (self->gridLayout && row >= 0)
      grid->SetCurrentShape(grid->RowToShapeId(row, grid->ShowsSelectedRecordsOnly()));
    else if (!self->gridLayout && row > 0)
      grid->SetCurrentField(row - 1);
    self->UpdateStatusBar();
    self->LocateCurrentShape();
    return;
  }
  auto* button = dynamic_cast<WUXButtonEvent*>(event);
  int column = -1, row = -1;
  if (!button || !grid->ScreenToCell(event, &column, &row)) return;
  if (code == WUXButtonMotionEvent::Code) {
    TYRNMapVectorLayer* layer = self->Layer();
    std::string message;
    // Row -1 is the heading row and column 0 the ShapeID, which has no field description. Over any
    // other place the message stays empty, which wipes the previous text from the bar.
    if (layer && row == -1 && column > 0) {
      GDBLayer_t* gdb = layer->GetGDBLayer();
      const char* description = GDBGetFieldDesc(gdb, column - 1);
      message = description ? description : "";
      const char* unit = GDBGetFieldConversionName(gdb, column - 1);
      // The unit is added in brackets, so a description "Length" with the unit "Meters" reads
      // "Length (Meters)".
      if (unit && *unit) message += std::string(" (") + unit + ")";
    }
    if (self->statusBar) self->statusBar->SetText(message.c_str(), 0);
    // A drag needs both a move of at least one pixel and the minimum time since the press. Once
    // detected it stays so until the release or the next press.
    if (gDrag.pressPending && !gDrag.dragDetected &&
        (std::abs(button->GetXPos() - gDrag.x) >= 1 || std::abs(button->GetYPos() - gDrag.y) >= 1) &&
        NowSeconds() - gDrag.pressTime >= kDragSeconds)
      gDrag.dragDetected = 1;
    return;
  }
  if (code == WUXButtonPressEvent::Code) {
    if (button->GetButton() == 1) {
      // Row 0 of the record display is the ShapeID and is no field, so a press there leaves the
      // current field unchanged.
      if (!self->gridLayout && row > 0) {
        grid->SetCurrentField(row - 1);
      } else if (self->gridLayout && row != -1) {
        grid->SetCurrentShape(grid->RowToShapeId(row, grid->ShowsSelectedRecordsOnly()));
        if (column != -1) grid->SetCurrentField(column);
      }
    }
    // Armed for every button, with the position and time that later motions are measured against.
    gDrag.pressPending = 1;
    gDrag.dragDetected = 0;
    gDrag.x = button->GetXPos();
    gDrag.y = button->GetYPos();
    gDrag.pressTime = NowSeconds();
  } else if (code == WUXButtonReleaseEvent::Code) {
    // A release without a drag is a click and goes on to ReleaseCB; a drag skips that, so it does
    // not change the current record, and marks the grid's column widths for a resync instead.
    if (!gDrag.dragDetected) {
      self->ReleaseCB(button->GetButton());
      self->AskForMenus();
    } else {
      gDrag.dragDetected = 0;
      grid->SetWidthsResyncPending();
      self->UpdateStatusBar();
    }
    gDrag.pressPending = 0;
  } else {
    return;
  }
  // Presses and releases end here; keys have located the shape on their own path, and motions have
  // returned without doing so.
  self->LocateCurrentShape();
}

void YXTSpreadSheet::ReleaseCB(int button) {
  if (!gridLayout) {
    UpdateStatusBar();
    return;
  }
  // The third button opens the cell menu, so the matching entry is chosen here: Show when the user
  // hid the table or it has no rows, otherwise Hide. With nothing selected the entries stay as
  // they were.
  if (selectionCount > 0 && button == 3 && showStats && hideStats) {
    const int offerShow = (statisticsHiddenByUser && !IsStatisticsShown()) || GetStatisticsRowCount() == 0;
    showStats->SetVisible(offerShow);
    hideStats->SetVisible(!offerShow);
  }
  int column = 0, row = 0;
  grid->GetActiveCell(&column, &row);
  // The record is taken from the active cell as it stands at the release, which may differ from
  // the cell under the press.
  if (row >= 0) grid->SetCurrentShape(grid->RowToShapeId(row, grid->ShowsSelectedRecordsOnly()));
  if (column >= 0) grid->SetCurrentField(column);
  UpdateStatusBar();
}

// ---- the layer's changes ----

void YXTSpreadSheet::SelectionChangeCB(XOMEvent* event) {
  auto* self = static_cast<YXTSpreadSheet*>(event->GetTarget());
  YXTGDBTableSS* grid = self->grid;
  if (!grid || !self->Layer()) return;
  TYRNMapVectorLayer* layer = self->Layer();
  // The map's current entry is the shape its vertex editor follows: a
  // change that names no shape goes to it, and while it lies in another
  // layer this table keeps its record.
  TYRNMap* map = layer->GetMap();
  SelectionNode* node = map ? map->GetSelectionNode() : nullptr;
  const int entryShape = node ? node->GetShapeId() : -1;
  TYRNMapVectorLayer* entryLayer = entryShape != -1 ? node->GetLayer() : nullptr;
  // The shape is looked for in three places in turn: the one the event names, the map's current
  // entry, and last the record this table already shows.
  int shape = static_cast<JSelectionChangeEvent*>(event)->value;
  if (shape == -1) shape = entryShape;
  if (shape == -1) shape = grid->GetCurrentShape();
  // A selection change can alter which rows exist, so the row map and the grid's size are renewed
  // before RowOfShape is asked below.
  grid->BuildRowMap();
  grid->ResizeToLayer();
  // An entry in this layer moves the table to its shape, or to the first selected one if the shape
  // has no row. With no entry at all the shape found above becomes current. An entry in another
  // layer leaves the current record alone in this step.
  if (entryLayer == layer) {
    if (shape == -1 || grid->RowOfShape(shape) == -1) {
      grid->GoToFirstSelected();
    } else {
      grid->SetCurrentShape(shape);
    }
    grid->ShowCurrentRecord(0);
    self->ReadSelectionCount();
  } else if (!entryLayer) {
    self->ReadSelectionCount();
    grid->SetCurrentShape(shape);
  }
  // The statistics come before the layout because they may show or hide their table, which changes
  // the room left for the grid.
  self->UpdateStatistics(self->Layer());
  self->UpdateStatusBar();
  self->UpdateRecordCounts();
  self->Relayout();
  self->AskForMenus();
  DebugOver(2, "<YXTSpreadsheet:VectorLayerSelectionChange Drawing table again>\n");
  grid->Draw(1);
}

void YXTSpreadSheet::VectorChangeCB(XOMEvent* event) {
  auto* self = static_cast<YXTSpreadSheet*>(event->GetTarget());
  YXTGDBTableSS* grid = self->grid;
  TYRNMapVectorLayer* layer = self->Layer();
  if (!grid || !layer) return;
  const int current = grid->GetCurrentShape();
  const int shapes = GDBGetNumShapes(layer->GetGDBLayer());
  self->ReadSelectionCount();
  // Field f sits one position further on in the grid, after the ShapeID, hence the + 1.
  grid->ShowCurrentRecord(grid->GetCurrentField() + 1);
  self->UpdateStatistics(layer);
  self->UpdateStatusBar();
  // Records have appeared while none was current, as when the first shape is added to an empty
  // layer; the table then starts at its first row.
  if (shapes > 0 && current == -1) {
    grid->SetCurrentShape(grid->RowToShapeId(0, grid->ShowsSelectedRecordsOnly()));
    self->GoToFirstRecord();
  }
  self->UpdateRecordCounts();
  DebugOver(2, "<YXTSpreadsheet:VectorChange Drawing table again>\n");
  grid->Draw(1);
}

// ---- layout ----

void YXTSpreadSheet::GeometryCB(XOMEvent* event) {
  auto* self = static_cast<YXTSpreadSheet*>(event->GetTarget());
  // Relayout reads the parent's size at the moment it runs, so one run answers all geometry events
  // still waiting from this source and they are dropped.
  DestroyMatchingEvents(EvAny, WUXGeometryEvent::Code, event->GetSource(), self, GeometryCB, nullptr);
  DebugOver(2, "<YXTSpreadsheet::Geometry requested by YXTSpreadsheet>\n");
  self->Relayout();
}

void YXTSpreadSheet::Relayout() {
  if (gRelayoutGuard || !grid) return;
  gRelayoutGuard = 1;
  // Sizes come first, because the positions below are derived from them.
  if (WUXParent* parent = GetParent()) Resize(parent->GetClientXSize(), parent->GetClientYSize());
  const int margin = GetParent() ? GetParent()->GetMargin() : 0;
  if (gridLayout) {
    grid->Move(margin, margin);
    // Placed under the grid with the gap between: a grid at 5 that is 300 high puts the statistics
    // at 5 + 300 + 15 = 320.
    if (stats) stats->Move(margin, grid->GetYOff() + grid->GetYSize() + kStatsGap);
  } else {
    recordArea->Move(0, 0);
    grid->Move(0, recordArea->GetYSize());
  }
  gRelayoutGuard = 0;
  // Drawn after the guard is released, once the table has its final size and place.
  if (stats && stats->IsVisible()) stats->Draw(1);
}

// The status bar belongs to the window, so that its hints reach it from
// every part; it sits under the spreadsheet's own room, at the bottom
// of the spreadsheet counted in the window's coordinates.
void YXTSpreadSheet::PlaceStatusBar() {
  // The caller must have checked that the bar exists.
  WUXParent* owner = statusBar->GetParent();
  int x = 0, y = GetYSize() - statusBar->GetYSize();
  // Adds up the offsets from the spreadsheet to the bar's parent. With a height of 400, a bar of
  // 20 and offsets of 10 and 30 on the way, y becomes 380 + 10 + 30 = 420. If the bar is a child
  // of the spreadsheet, the loop ends after adding nothing wrongly placed beyond its own level.
  for (WUXElement* e = this; e && e != owner; e = e->GetParent()) {
    x += e->GetXOff();
    y += e->GetYOff();
  }
  if (statusBar->GetXOff() != x || statusBar->GetYOff() != y) statusBar->Move(x, y);
}

void YXTSpreadSheet::Resize(int width, int height) {
  WUXArea::Resize(width, height);
  if (!grid) return;
  int rest = height;
  if (statusBar && statusBarShown) {
    // In the grid layout the bar is resized only when its width differs; in the record layout it
    // is resized each time.
    if (statusBar->GetXSize() != width || !gridLayout) statusBar->Resize(width, statusBar->GetYSize());
    rest -= statusBar->GetYSize();
    PlaceStatusBar();
  }
  if (!gridLayout) {
    // Leaves 10 pixels beside the height of the record controls. Here and below the grid keeps at
    // least 1 pixel, however small the window gets.
    grid->Resize(width, std::max(rest - recordArea->GetYSize() - 10, 1));
    return;
  }
  if (!IsStatisticsShown()) {
    grid->Resize(width, std::max(rest, 1));
    return;
  }
  int statsWidth = 0, statsHeight = 0;
  stats->GetMaximumTableSize(&statsWidth, &statsHeight);
  WUXScrollBar* bar = stats->GetHorizontalScrollBar();
  // The table's maximum size includes its horizontal scroll bar, so a hidden one is taken off
  // again.
  if (bar && !bar->IsVisible()) statsHeight -= bar->GetYSize();
  // The statistics get their full height and the grid the remainder: of 500, a bar of 20,
  // statistics of 90 and the gap of 15 leave 375.
  grid->Resize(width, std::max(rest - statsHeight - kStatsGap, 1));
  // The grid may have become shorter, so the current record is brought into view again.
  grid->ShowCurrentRecord(0);
  stats->Resize(width, statsHeight);
}

void YXTSpreadSheet::GetPreferredSize(int* width, int* height) {
  TYRNMapVectorLayer* layer = Layer();
  // The width is both input and output: the value passed in limits the grid layout to four times
  // itself, so it must be read before it is cleared.
  const int base = *width;
  *width = *height = 0;
  if (!layer) return;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  const int fields = GDBGetNumFields(gdb), shapes = GDBGetNumShapes(gdb);
  WUXScrollBar* vertical = grid->GetVerticalScrollBar();
  WUXScrollBar* horizontal = grid->GetHorizontalScrollBar();
  const int statsShown = IsStatisticsShown() && !statisticsHiddenByUser;
  int statsWidth = 0, statsHeight = 0;
  if (stats) stats->GetMaximumTableSize(&statsWidth, &statsHeight);
  ReadSelectionCount();
  int rows = 0;
  if (gridLayout) {
    int sum = 0;
    // At most the first six columns count towards the width, the ShapeID included.
    for (int c = 0; c < std::min(fields + 1, 6); ++c) sum += grid->GetCellWidth(c);
    if (vertical && vertical->IsVisible()) sum += vertical->GetXSize() + 2;
    if (grid->ShowsRowHeadings()) sum += grid->GetCellWidth(-1);
    *width = std::min(4 * base, sum);
    // Room for at least 1 and at most 20 rows, so an empty table still shows a line and a long one
    // scrolls.
    rows = std::max(1, std::min(grid->ShowsSelectedRecordsOnly() ? selectionCount : shapes, 20));
  } else {
    int maxWidth = 0, maxHeight = 0;
    grid->GetMaximumTableSize(&maxWidth, &maxHeight);
    // The maximum size counts the vertical scroll bar and 2 pixels beside it even when the bar is
    // hidden.
    if (vertical && !vertical->IsVisible()) maxWidth -= vertical->GetXSize() + 2;
    *width = std::max(maxWidth, recordLabel->GetXSize() + recordField->GetXSize() + totalLabel->GetXSize());
    rows = std::min(fields + 1, 20);
  }
  // Also bounded by the rows the grid really has, since the number above is at least 1 even for an
  // empty table.
  for (int r = 0; r < rows && r < grid->GetRows(); ++r) *height += grid->GetCellHeight(r);
  if (gridLayout && statsShown) {
    // Up to 13 records the statistics add their height and the gap; from 14 on only the gap is
    // added, which keeps the preferred window from growing further.
    const int count = grid->ShowsSelectedRecordsOnly() ? selectionCount : shapes;
    *height += (grid->ShowsSelectedRecordsOnly() ? count > 13 : count >= 14) ? kStatsGap : statsHeight + kStatsGap;
  } else if (!gridLayout) {
    *height += recordField->GetYSize() + 10;
  }
  if (grid->ShowsColumnHeadings()) *height += grid->GetCellHeight(-1);
  if (horizontal && horizontal->IsVisible()) *height += horizontal->GetYSize() + 2;
  if (statusBar && statusBarShown) *height += statusBar->GetYSize();
}

void YXTSpreadSheet::GetMaximumSize(int* width, int* height) {
  *width = *height = 0;
  TYRNMapVectorLayer* layer = Layer();
  // Unlike the preferred size, this needs only the grid: without a layer the grid's own maximum is
  // still returned.
  if (!grid) return;
  grid->GetMaximumTableSize(width, height);
  WUXScrollBar* vertical = grid->GetVerticalScrollBar();
  WUXScrollBar* horizontal = grid->GetHorizontalScrollBar();
  if (!gridLayout) {
    if (vertical && !vertical->IsVisible()) *width -= vertical->GetXSize() + 2;
    if (horizontal && !horizontal->IsVisible()) *height -= horizontal->GetYSize() + 2;
    *height += recordField->GetYSize() + 10;
    *width = std::max(*width, recordLabel->GetXSize() + recordField->GetXSize() + totalLabel->GetXSize());
  } else if (layer && IsStatisticsShown() && !statisticsHiddenByUser) {
    int statsWidth = 0, statsHeight = 0;
    stats->GetMaximumTableSize(&statsWidth, &statsHeight);
    ReadSelectionCount();
    // The statistics' full height is added while there are fewer than 10 shapes or fewer than 10
    // selected ones; beyond that only the gap is.
    const int shapes = GDBGetNumShapes(layer->GetGDBLayer());
    *height += shapes < 10 || selectionCount < 10 ? statsHeight + kStatsGap : kStatsGap;
  }
  if (statusBar && statusBarShown) *height += statusBar->GetYSize();
}
