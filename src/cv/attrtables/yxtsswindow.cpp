// The attribute window's opening and lookup by layer, its bars and layout, view switches and preferences,
// saving and exporting of the layer, closing when layer or project goes, and its commands.
#include "cv/attrtables/yxtsswindow.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/utilities.h"
#include "base/raster/rasterattributes.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/dispatcher.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/attrtables/acdialog.h"
#include "cv/attrtables/ssfrselect.h"
#include "cv/attrtables/ssstatusbar.h"
#include "cv/attrtables/yxtgdbtabless.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/saveaspanel.h"
#include "cv/viewer/analysiscommands.h"
#include "gearkit/compat.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"

namespace {

const int kMemoryFormat = 60;
const int kTableLayerType = 7;
const int kVectorSegment = 116;
const int kQuestionDialog = 2;

// A nested Geometry event while any window lays out is skipped.
int gLayingOut = 0;

// The absent value is both what ReadOn stores for a key not yet present and what it goes by on
// that first read, so an "OFF" here means the option starts switched off.
struct Preference {
  const char* key;
  const char* absent;
};
const Preference kPrefRecordView{"SS_Preference_RecordViewMode", "OFF"};
const Preference kPrefSelectedRecords{"SS_Preference_SelectedRecordsMode", "OFF"};
const Preference kPrefStatusBar{"SS_Preference_StatusBar", "ON"};
const Preference kPrefToolbar{"SS_Preference_Toolbar", "ON"};
const Preference kPrefQueryBySubset{"SS_Preference_QueryBySubset", "OFF"};

// 1 when the stored value is "ON"; a missing key is added with its default.
int ReadOn(const Preference& p) {
  const char* value = WPrefFetch(p.key);
  if (!value) {
    WPrefAdd(p.key, p.absent);
    value = p.absent;
  }
  // Case is ignored, so "on" counts as set. Any other stored text, such as "1" or "yes", reads as
  // off.
  return strcasecmp(value, "ON") == 0;
}

void WriteOn(const Preference& p, int on) { WPrefSet(p.key, on ? "ON" : "OFF"); }

GDBLayer_t* GDBOf(TYRNMapVectorLayer* layer) { return layer ? layer->GetGDBLayer() : nullptr; }

int IsMemoryFile(GDBLayer_t* gdb) {
  FILE* fp = gdb ? GDBLayer2fp(gdb) : nullptr;
  return fp && fp2type(fp) == kMemoryFormat;
}

// A layer of attributes alone: no GDB layer behind its vector layer, or a
// table.
int IsAttributeLayer(TYRNMapVectorLayer* layer) {
  GDBLayer_t* gdb = GDBOf(layer);
  // A null layer also ends up here as an attribute layer, since GDBOf gives null for it.
  return !gdb || static_cast<int>(GDBGetLayerType(gdb, 0)) == kTableLayerType;
}

// Walks the element tree depth first and returns the first attribute window whose layer has this
// GDB layer. The pointers are compared, so the same segment opened twice counts as two layers. A
// null gdb would match a window that has no layer, which is why FindForLayer turns null away
// first.
YXTSSWindow* SearchBelow(WUXElement* element, GDBLayer_t* gdb) {
  if (!element) return nullptr;
  if (element->IsWindow() && strcasecmp(element->GetClassName(), "YXTSSWindow") == 0) {
    auto* window = static_cast<YXTSSWindow*>(element);
    if (GDBOf(window->GetLayerObject()) == gdb) return window;
  }
  auto* parent = dynamic_cast<WUXParent*>(element);
  if (!parent) return nullptr;
  const WUXArray& children = parent->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i)
    if (YXTSSWindow* found = SearchBelow(static_cast<WUXElement*>(children[i]), gdb)) return found;
  return nullptr;
}

}  // namespace

// A save-as panel the window waits for. The panel's destroy callback and
// the wait share it; whichever finishes last frees it, and a window that
// goes first clears its pointer, so neither side touches a freed window.
struct YXTSSWindow::SaveWait {
  // Null once the window has gone or is closing for a gone layer. PanelGoneCB then skips
  // SaveAsEnded, and a waiting SaveAs leaves its loop.
  YXTSSWindow* window;
  int done;
  // Says who frees the record: while it is 1 SaveAs does, after its loop; at 0 it falls to
  // PanelGoneCB.
  int waiting;
};

// ------------------------------------------------------------ opening

char* YXTSSWindow::DescribeLayer(TYRNMapVectorLayer* layer) {
  // The result is a fresh string for the caller to free, or null without a GDB layer. Segment 4
  // named ROADS in roads.pix, described as "Main roads", gives "roads.pix - 4 [VEC] ROADS:Main
  // roads"; the same layer in memory gives "Main roads (In Memory)".
  GDBLayer_t* gdb = GDBOf(layer);
  if (!gdb) return nullptr;
  FILE* fp = GDBLayer2fp(gdb);
  const char* path = fp ? fp2filename(fp) : nullptr;
  GlobPtr glob(path ? IMPFile2Glob(path, IMP_PATH_PARSE) : nullptr);
  const HeapText file(glob ? IMPGetFilename(glob.get(), 0) : _HString(""));
  const int segment = GDBLayer2Segment(gdb);
  // Starts empty because the read below is skipped when the layer has no file, and the text is
  // formatted either way.
  char description[GDB_DESCRIPTION_SIZE + 1] = "";
  if (fp) GDBSegDescIO(fp, 0, kVectorSegment, segment, description);
  if (layer->IsInMemory()) return HSPrintf("%s (%s)", description, NLSLookup("@InMemory:In Memory"));
  return HSPrintf("%s - %d [VEC] %s:%s", file.get() ? file.get() : "", segment,
                  layer->GetNameRef() ? layer->GetNameRef() : "", description);
}

void OpenSSWindow(WUXParent* parent, TYRNMapVectorLayer* layerObject, int writable, int rasterChannel,
                  TYRNMapLayer* sourceLayer) {
  // Without a GDB layer no window opens and the caller is not told, so a caller that needs the
  // window looks it up afterwards, as the openSpreadsheet hook does.
  if (!GDBOf(layerObject)) return;
  const HeapText description(YXTSSWindow::DescribeLayer(layerObject));
  auto* window = new YXTSSWindow(parent, description.get(), layerObject, writable);
  window->SetRasterChannel(rasterChannel);
  window->SetSourceLayer(sourceLayer);
  // The constructor already updated the menus, but before the channel was known; a real channel
  // therefore needs a second pass. The value -1 stands for no channel.
  if (rasterChannel != -1) window->UpdateMenuSensitivity();
}

YXTSSWindow* YXTSSWindow::FindForLayer(GDBLayer_t* gdbLayer) {
  if (!gdbLayer) return nullptr;
  TKVApp* app = GetTKVApp();
  WUXElement* root = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  return SearchBelow(root, gdbLayer);
}

YXTSSWindow* YXTSSWindow::FindForMapLayer(TYRNMapVectorLayer* layerObject) { return FindForLayer(GDBOf(layerObject)); }

// The order matters. Build makes the spreadsheet and bars that the size limits and preferences
// work on, and the preferences are applied before Popup so that the window first shows in its
// stored view. The layer's events are hooked only once the menus and the new-layer flag are set.
YXTSSWindow::YXTSSWindow(WUXParent* parent, const char* description, TYRNMapVectorLayer* layerObject, int writable)
    : WUXWindow(parent, MkName("SSWindow %s", description ? description : ""), wuxResizable, 3, wuxMargin, 0, wuxEnd),
      writable(writable) {
  GDBLayer_t* gdb = GDBOf(layerObject);
  selectable = gdb ? !GDBGetLockLayerSelectionStatus(gdb) : 1;
  AddCallback(WUXGeometryEvent::Code, GeometryCB, EvLow, this, nullptr);
  AddCallback(WUXRealizeEvent::Code, GeometryCB, EvLow, this, nullptr);
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvLow, this, nullptr);
  Build(layerObject, writable);
  // Made at its layer's size, so that the first popup centres the window
  // for that size; growing it only after it shows would leave it partly
  // off the screen.
  ComputeSizeLimits();
  Resize(minWidth, minHeight);
  ReadPreferences();
  Popup(0, static_cast<const WUXArray*>(nullptr));
  UpdateMenuSensitivity();
  ComputeNewLayerFlag();
  HookLayerEvents();
  AddCallback(WUXGainFocusEvent::Code, GainFocusCB, EvLow, this, nullptr);
  TKVApp* app = GetTKVApp();
  project = app ? app->GetProject(0) : nullptr;
  // Immediate delivery lets ProjectDestroyedCB clear the pointer while the project is still being
  // destroyed, so the destructor does not call into a project that is gone.
  if (project) project->AddCallback(WObjectDestroyEvent::Code, ProjectDestroyedCB, EvImmediate, this, nullptr);
}

YXTSSWindow::~YXTSSWindow() {
  if (pendingSave) pendingSave->window = nullptr;
  // Does nothing after a normal close, which has already unhooked and cleared both pointers; it
  // matters when the window is destroyed without UserClose or CloseForGoneLayer.
  UnhookLayerEvents();
  if (project) project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  DestroyFindPanel();
}

void YXTSSWindow::Build(TYRNMapVectorLayer* layerObject, int editable) {
  centerArea = new WUXArea(this, "CenterA", wuxResizable, 3, wuxYOff, 0, wuxLeftFlush, 1, wuxMargin, 0, wuxEnd);
  // The spreadsheet, its grid and its statistics follow the sizes the
  // window's layout gives them: an element that is not resizable keeps
  // the size it was made with.
  spreadsheet = new YXTSpreadSheet(centerArea, "SSWindowTable", wuxResizable, 3, wuxEnd);
  spreadsheet->SetHost(this);
  spreadsheet->SetLayer(layerObject, editable);
  const char* own = GetName() ? GetName() : "";
  tableBar = new YXTButconBar(this, MkName("%s-%s", own, "SSButconBarTableBCB"), wuxTopFlush, 0, wuxButtonStyle, 5,
                              wuxFrameStyle, 14, wuxMargin, 2, wuxEnd);
  recordBar = new YXTButconBar(this, MkName("%s-%s", own, "SSButconBarRecordBCB"), wuxTopFlush, 0, wuxButtonStyle, 5,
                               wuxFrameStyle, 14, wuxMargin, 2, wuxEnd);
  BuildButtons();
  currentBar = tableBar;
  UpdateBars();
  BuildMenus();
  RefreshTitle();
}

// The spreadsheet's table is the one source for the layer shown. After a closing has detached it
// with SetLayer(nullptr, 1), code that still needs the layer must have fetched it beforehand.
TYRNMapVectorLayer* YXTSSWindow::GetLayerObject() const {
  YXTGDBTableSS* table = spreadsheet ? spreadsheet->GetTable() : nullptr;
  return table ? table->GetLayer() : nullptr;
}

void YXTSSWindow::RefreshTitle() {
  TYRNMapVectorLayer* layer = GetLayerObject();
  const HeapText description(layer ? DescribeLayer(layer) : nullptr);
  const HeapText title(
      HSPrintf("%s %s", NLSLookup("@AttributeManagerName:Attribute Manager:"), description ? description.get() : ""));
  SetText(title.get(), 0);
}

void YXTSSWindow::ComputeNewLayerFlag() {
  TYRNMapVectorLayer* layer = GetLayerObject();
  TYRNVectorLayer* data = layer ? layer->GetDataLayer() : nullptr;
  // A layer counts as new, and UserClose asks about saving it, when its file is a memory file or
  // when it is an in-memory layer of attributes alone. An in-memory layer with shapes over an
  // ordinary file does not count, nor does one whose data is marked for deletion.
  isNewLayer = layer && !(data && data->IsMarkedForDeletion()) &&
               (IsMemoryFile(GDBOf(layer)) || (layer->IsInMemory() && IsAttributeLayer(layer)));
}

// ------------------------------------------------------------ preferences

void YXTSSWindow::ReadPreferences() {
  if (ReadOn(kPrefRecordView)) ShowRecordDisplay();
  // ShowSelectedRecords leaves all records showing when nothing is selected, so a stored "ON"
  // takes effect only if the layer already has a selection.
  if (ReadOn(kPrefSelectedRecords)) ShowSelectedRecords();
  if (!ReadOn(kPrefStatusBar)) ShowStatusBar(0);
  if (!ReadOn(kPrefToolbar)) ShowButtonBar(0);
  if (ReadOn(kPrefQueryBySubset)) queryBySubset = 1;
}

// Stores what the window shows at this moment, read partly from the spreadsheet and its table.
// Both ways of closing therefore call it before the layer is detached.
void YXTSSWindow::WritePreferences() {
  WriteOn(kPrefRecordView, !tableDisplay);
  WriteOn(kPrefSelectedRecords, ShowsSelectedRecords());
  WriteOn(kPrefStatusBar, spreadsheet && spreadsheet->GetStatusBar() && spreadsheet->GetStatusBar()->IsVisible());
  WriteOn(kPrefToolbar, buttonBarShown);
  WriteOn(kPrefQueryBySubset, queryBySubset);
}

int YXTSSWindow::ShowsSelectedRecords() const {
  YXTGDBTableSS* table = spreadsheet ? spreadsheet->GetTable() : nullptr;
  return table && table->ShowsSelectedRecordsOnly();
}

void YXTSSWindow::ApplySpreadsheetOptions() {
  if (!spreadsheet) return;
  spreadsheet->UpdateStatistics(GetLayerObject());
  if (YXTGDBTableSS* table = spreadsheet->GetTable()) table->SetOptions(YXTSpreadSheet::GetCursorOptions());
}

// ------------------------------------------------------------ layout

int YXTSSWindow::BarHeight() const {
  // A hidden bar takes no room, so callers can add or subtract the result without checking whether
  // the bar is shown.
  if (!buttonBarShown || !currentBar) return 0;
  return currentBar->GetYSize() + currentBar->GetMargin();
}

void YXTSSWindow::UpdateBars() {
  // Both bars exist for the window's whole life and only their visibility changes. The current bar
  // follows the view even while bars are hidden, so showing them again brings up the right one.
  currentBar = tableDisplay ? tableBar : recordBar;
  if (tableBar) tableBar->SetVisible(buttonBarShown && tableDisplay);
  if (recordBar) recordBar->SetVisible(buttonBarShown && !tableDisplay);
}

// Takes the spreadsheet's preferred and maximum sizes and adds the bar. With a preferred size of
// 300 x 200, a maximum of 900 x 600 and a bar of 30, the width may run from 380 to 900 and the
// height from 230 to 630.
void YXTSSWindow::ComputeSizeLimits() {
  if (!spreadsheet) return;
  int least = 380, leastHeight = 0, most = 380, mostHeight = 0;
  spreadsheet->GetPreferredSize(&least, &leastHeight);
  spreadsheet->GetMaximumSize(&most, &mostHeight);
  minWidth = std::max(least, 380);
  minHeight = leastHeight;
  maxWidth = std::max(most, minWidth);
  maxHeight = mostHeight;
  minHeight += BarHeight();
  maxHeight += BarHeight();
  // Keeps the maximum from falling below the minimum; otherwise the clamp in Layout, which applies
  // the maximum last, would make the window smaller than its minimum.
  maxHeight = std::max(maxHeight, minHeight);
}

void YXTSSWindow::Layout(int realizing) {
  if (centerArea) centerArea->SendEvent(new WUXGeometryEvent);
  const int statistics = spreadsheet && spreadsheet->IsStatisticsShown();
  // Other layouts reuse the limits from the last computation, so code that changes what the
  // spreadsheet needs calls ComputeSizeLimits itself.
  if (realizing || statistics) ComputeSizeLimits();
  int width = GetClientXSize(), height = GetClientYSize();
  if (realizing) {
    // Only realizing forces the size into the limits. With limits of 380 and 900, a width of 1200
    // becomes 900 and one of 200 becomes 380. Later the user may size the window freely, apart
    // from the statistics case below.
    const int w = std::min(std::max(width, minWidth), maxWidth);
    const int h = std::min(std::max(height, minHeight), maxHeight);
    if (w != width || h != height) {
      ResizeClientRegion(w, h);
      width = w;
      height = h;
    }
  } else if (statistics && height < minHeight) {
    // Statistics need their full height, so the window grows to the minimum but is not shrunk, and
    // its width stays as it is.
    ResizeClientRegion(width, minHeight);
    height = minHeight;
  }
  const int bar = BarHeight();
  if (centerArea) {
    centerArea->Move(0, bar);
    // At least one pixel is kept, since a window no taller than its bar would otherwise give a
    // zero or negative height.
    centerArea->Resize(width, std::max(height - bar, 1));
  }
  if (spreadsheet) {
    // The position is relative to the centre area, which already starts below the bar, so the
    // bar's height is not added again.
    spreadsheet->Move(0, 0);
    spreadsheet->Resize(width, std::max(height - bar, 1));
  }
}

void YXTSSWindow::GeometryCB(XOMEvent* event) {
  auto* self = static_cast<YXTSSWindow*>(event->GetTarget());
  // The closing test keeps late geometry events from laying out a window that is only waiting for
  // its deferred delete.
  if (gLayingOut || self->closing) return;
  const int code = event->GetCode();
  // Drops events of the same code still queued for this window, so that a burst of requests costs
  // one layout.
  DestroyMatchingEvents(EvAny, code, nullptr, self, GeometryCB, nullptr);
  gLayingOut = 1;
  self->Layout(code == WUXRealizeEvent::Code);
  gLayingOut = 0;
}

// ------------------------------------------------------------ view

void YXTSSWindow::ShowTableDisplay() {
  // Remembered before the flag is set, because SwitchLayout must run only on a real change of
  // view; asking for the view already shown just refreshes the bars and the layout.
  const int changed = !tableDisplay;
  tableDisplay = 1;
  UpdateBars();
  if (changed && spreadsheet) spreadsheet->SwitchLayout();
  SendEvent(new WUXGeometryEvent);
}

void YXTSSWindow::ShowRecordDisplay() {
  const int changed = tableDisplay;
  tableDisplay = 0;
  UpdateBars();
  if (changed && spreadsheet) spreadsheet->SwitchLayout();
  ComputeSizeLimits();
  SendEvent(new WUXGeometryEvent);
}

void YXTSSWindow::ShowAllRecords() {
  YXTGDBTableSS* table = spreadsheet ? spreadsheet->GetTable() : nullptr;
  if (!table) return;
  // The call below is a toggle, so without this test a window already showing all records would
  // switch to the selected ones.
  if (table->ShowsSelectedRecordsOnly()) {
    table->ToggleAllOrSelectedRecords();
    spreadsheet->UpdateStatusBar();
  }
  if (tableDisplay && table->GetRows() != 20) {
    ComputeSizeLimits();
    SendEvent(new WUXGeometryEvent);
  }
}

void YXTSSWindow::ShowSelectedRecords() {
  YXTGDBTableSS* table = spreadsheet ? spreadsheet->GetTable() : nullptr;
  if (!table || table->ShowsSelectedRecordsOnly()) return;
  // A negative count is treated as nothing selected.
  const int selected = std::max(0, GDBGetLayerSelectionCount(GDBOf(GetLayerObject())));
  // Nothing selected: the window stays with all records.
  if (selected == 0) return;
  table->ToggleAllOrSelectedRecords();
  spreadsheet->UpdateStatusBar();
  // A selection of 5 records brings new limits and a new layout; one of 25 leaves the window's
  // size alone.
  if (tableDisplay && selected < 20) {
    ComputeSizeLimits();
    SendEvent(new WUXGeometryEvent);
  }
}

void YXTSSWindow::ShowStatusBar(int flag) {
  if (!spreadsheet) return;
  spreadsheet->ShowStatusBar(flag);
  ComputeSizeLimits();
  if (centerArea) {
    centerArea->ResizeClientRegion(GetClientXSize(), std::max(GetClientYSize() - BarHeight(), 1));
    centerArea->SendEvent(new WUXGeometryEvent);
  }
}

void YXTSSWindow::ShowButtonBar(int flag) {
  // Brought to 0 or 1 so that it compares properly with the stored flag: a caller passing 5 while
  // the bar is shown changes nothing.
  flag = flag ? 1 : 0;
  if (flag == buttonBarShown) return;
  buttonBarShown = flag;
  UpdateBars();
  SendEvent(new WUXGeometryEvent);
}

void YXTSSWindow::SetSelectable(int flag) {
  selectable = flag ? 1 : 0;
  if (selectableBox) selectableBox->SetPressed(selectable, 0);
  GDBLayer_t* gdb = GDBOf(GetLayerObject());
  // The layer holds a lock, the opposite of selectable. It is written only when it differs, since
  // SelectableChangedCB calls this method with the layer's own state and must not set off another
  // change.
  if (gdb && GDBGetLockLayerSelectionStatus(gdb) != !selectable) GDBSetLockLayerSelectionStatus(gdb, !selectable);
}

// The pointers are cleared so that the destructor can call this again after a close has already
// destroyed the panels.
void YXTSSWindow::DestroyFindPanel() {
  if (findPanel) findPanel->DestroyNow();
  findPanel = nullptr;
  if (findSelect) findSelect->DestroyNow();
  findSelect = nullptr;
}

// ------------------------------------------------------------ layer events

void YXTSSWindow::HookLayerEvents() {
  TYRNMapVectorLayer* layer = GetLayerObject();
  if (!layer || hookedLayer) return;
  // The layer and its data are remembered as hooked, because by the time of unhooking the table
  // may show no layer at all. A second call while hooked does nothing, which keeps callbacks from
  // being added twice.
  hookedLayer = layer;
  if (TYRNVectorLayer* data = layer->GetDataLayer()) {
    hookedData = data;
    data->AddCallback(JSelectionChangeEvent::Code, SelectionChangeCB, EvLow, this, nullptr);
    data->AddCallback(JVLYRSelectableChangedEvent::Code, SelectableChangedCB, EvLow, this, nullptr);
  }
  // Runs inside the layer's destruction, while its pointer can still be used for unhooking and
  // detaching.
  layer->AddCallback(WObjectDestroyEvent::Code, LayerDestroyedCB, EvImmediate, this, nullptr);
  layer->AddCallback(LYRPropertiesChangedEvent::Code, PropertiesChangedCB, EvUrgent, this, nullptr);
}

TYRNMapVectorLayer* YXTSSWindow::UnhookLayerEvents() {
  // The -1 and the null callback stand for any event and any function, so everything registered
  // with this window as target goes in one call.
  if (hookedData) hookedData->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (hookedLayer) hookedLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  TYRNMapVectorLayer* layer = hookedLayer;
  hookedLayer = nullptr;
  hookedData = nullptr;
  return layer;
}

void YXTSSWindow::SelectionChangeCB(XOMEvent* event) {
  static_cast<YXTSSWindow*>(event->GetTarget())->UpdateMenuSensitivity();
}

void YXTSSWindow::SelectableChangedCB(XOMEvent* event) {
  auto* self = static_cast<YXTSSWindow*>(event->GetTarget());
  if (GDBLayer_t* gdb = GDBOf(self->GetLayerObject())) self->SetSelectable(!GDBGetLockLayerSelectionStatus(gdb));
  self->UpdateMenuSensitivity();
}

void YXTSSWindow::PropertiesChangedCB(XOMEvent* event) {
  static_cast<YXTSSWindow*>(event->GetTarget())->UpdateMenuSensitivity();
}

void YXTSSWindow::GainFocusCB(XOMEvent* event) {
  auto* self = static_cast<YXTSSWindow*>(event->GetTarget());
  if (self->spreadsheet) self->spreadsheet->LocateCurrentShape();
}

// ------------------------------------------------------------ saving

TYRNMapVectorLayer* YXTSSWindow::ObjectToSave() const {
  // A window opened with a map vector layer as its source saves that layer instead of the one in
  // its table; a source of another kind is ignored.
  if (sourceLayer && sourceLayer->IsA("TYRNMapVectorLayer")) return static_cast<TYRNMapVectorLayer*>(sourceLayer);
  return GetLayerObject();
}

void YXTSSWindow::SaveLayer() {
  TYRNMapVectorLayer* layer = ObjectToSave();
  if (!layer) return;
  // These layers cannot be committed in place: they live in memory, or are writable while their
  // source is locked. They go through the save-as panel, without waiting for it.
  if (IsMemoryFile(GDBOf(layer)) || layer->IsInMemory() || (layer->IsWritable() && layer->HasLockedSource())) {
    SaveLayerAs(0);
    return;
  }
  layer->Commit();
  UpdateMenuSensitivity();
}

void YXTSSWindow::SaveLayerAs(int waitUntilClosed) { SaveAs(waitUntilClosed); }

// Returns 0 only when the window went away during the wait, and the caller must then touch no
// member. A 1 does not mean saved: it also covers a cancelled panel, no panel and a save already
// pending, so UserClose checks isNewLayer afterwards.
int YXTSSWindow::SaveAs(int waitUntilClosed) {
  TYRNMapVectorLayer* layer = ObjectToSave();
  // One panel at a time: it is the single save-as panel.
  if (!layer || pendingSave) return 1;
  const int asNewFile =
      IsMemoryFile(GDBOf(layer)) || layer->IsInMemory() || (layer->IsWritable() && layer->HasLockedSource());
  WUXWindow* panel = LYRSaveAsPanelInstance(layer, asNewFile, IsAttributeLayer(layer));
  if (!panel) return 1;
  auto* wait = new SaveWait{this, 0, waitUntilClosed};
  pendingSave = wait;
  // The target is null and the record travels as user data, so that removing this window's own
  // callbacks leaves this one in place and the record is still freed if the window goes first.
  panel->AddCallback(WObjectDestroyEvent::Code, PanelGoneCB, EvImmediate, nullptr, wait);
  panel->Popup(0, static_cast<const WUXArray*>(nullptr));
  if (!waitUntilClosed) return 1;
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  // The wait also ends when this window closes meanwhile (its layer or the
  // project was destroyed): then nothing of it is touched any more.
  while (dispatcher && !wait->done && wait->window) dispatcher->Dispatch(EvAllButLowest);
  // Read from the record and not from a member, since the window itself may have been freed while
  // events were dispatched.
  const int alive = wait->window != nullptr;
  if (alive) pendingSave = nullptr;
  // If the panel has ended, its callback saw a waiting save and left the record to be freed here.
  // If the window went first, the panel is still up, and clearing the flag hands the record over
  // to PanelGoneCB.
  if (wait->done)
    delete wait;
  else
    wait->waiting = 0;
  return alive;
}

void YXTSSWindow::SaveAsEnded(SaveWait* wait, int saved) {
  // A waiting save lets its wait clear the slot, so that the window's
  // going meanwhile still reaches the wait.
  if (!wait->waiting) pendingSave = nullptr;
  // A cancelled or failed save keeps isNewLayer set, which is how UserClose learns that the layer
  // still needs saving.
  if (!saved) return;
  RefreshTitle();
  isNewLayer = 0;
  UpdateMenuSensitivity();
}

void YXTSSWindow::PanelGoneCB(XOMEvent* event) {
  auto* wait = static_cast<SaveWait*>(event->GetUserData());
  auto* panel = dynamic_cast<WUXWindow*>(event->GetSource());
  // A window can announce its destruction more than once; the wait is
  // answered by the first.
  if (event->GetSource()) event->GetSource()->RemoveCallback(-1, PanelGoneCB, EvAny, nullptr, wait);
  wait->done = 1;
  if (wait->window) wait->window->SaveAsEnded(wait, !LYRSaveAsPanelFailed(panel));
  if (!wait->waiting) delete wait;
}

void YXTSSWindow::ExportAttributes() {
  TYRNMapVectorLayer* layer = GetLayerObject();
  if (!layer || pendingSave) return;
  // Takes the layer shown in the table, not the source layer that SaveLayer prefers, and asks for
  // a new file with attributes alone.
  WUXWindow* panel = LYRSaveAsPanelInstance(layer, 1, 1);
  if (!panel) return;
  panel->SetText("@ExportAttributes:Export Attributes", 0);
  pendingSave = new SaveWait{this, 0, 0};
  panel->AddCallback(WObjectDestroyEvent::Code, PanelGoneCB, EvImmediate, nullptr, pendingSave);
  panel->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// ------------------------------------------------------------ closing

void YXTSSWindow::UserClose() {
  TYRNMapVectorLayer* layer = GetLayerObject();
  if (layer && isNewLayer) {
    const HeapText question(
        HSPrintf(NLSLookup("@SSRemoveLayer:\"%s\" is a new layer.\nDo you want to save it?"), layer->GetNameRef()));
    // Asked on the window's own screen, where the user is looking.
    WUXDisplay* screen = GetDisplay();
    const int answer = screen ? screen->PopupDialog(kQuestionDialog, "@@Question", question.get(), "@@Yes|@@No", 1)
                              : PopupQuestion(question.get(), "@@Yes", "@@No", nullptr);
    // Only the first button, Yes, leads to a save; any other answer closes the window and leaves
    // the layer unsaved.
    if (answer == 1) {
      // The window may close while the panel is up: then it is left alone.
      if (!SaveAs(1)) return;
      // The layer is still new, so the save was cancelled or failed. The window is shown again, as
      // it may already have been popped down, and the close is abandoned.
      if (isNewLayer) {
        Popup(0, static_cast<const WUXArray*>(nullptr));
        return;
      }
    }
  }
  // Set before Popdown below, whose event would otherwise bring PopdownCB back into this method
  // and ask the question again.
  closing = 1;
  DestroyFindPanel();
  WritePreferences();
  UnhookLayerEvents();
  RequestDeferredDelete();
  if (IsShowing()) Popdown();
  // A layer without a parent has no other owner here, so it goes with its window. The hooks are
  // already off, so its destruction does not reach LayerDestroyedCB, and the table lets go of it
  // first.
  if (layer && !layer->GetParent()) {
    spreadsheet->SetLayer(nullptr, 1);
    layer->DestroyNow();
  }
}

void YXTSSWindow::PopdownCB(XOMEvent* event) {
  auto* self = static_cast<YXTSSWindow*>(event->GetTarget());
  if (!self->closing) self->UserClose();
}

void YXTSSWindow::CloseForGoneLayer() {
  if (closing) return;
  // Inside the layer's own destruction only the closing is safe: a save
  // of the layer here would run the dispatcher over a half-gone layer.
  closing = 1;
  if (pendingSave) {
    // Clearing the record's window ends a wait in SaveAs, which then returns 0, and makes the
    // panel's callback skip this window.
    pendingSave->window = nullptr;
    pendingSave = nullptr;
  }
  DestroyFindPanel();
  WritePreferences();
  UnhookLayerEvents();
  if (spreadsheet) spreadsheet->SetLayer(nullptr, 1);
  RequestDeferredDelete();
  if (IsShowing()) Popdown();
}

void YXTSSWindow::LayerDestroyedCB(XOMEvent* event) {
  static_cast<YXTSSWindow*>(event->GetTarget())->CloseForGoneLayer();
}

void YXTSSWindow::ProjectDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<YXTSSWindow*>(event->GetTarget());
  self->project = nullptr;
  // Fetched before the closing, which detaches the layer from the table. A layer with a parent is
  // left to that parent and the window stays open.
  TYRNMapVectorLayer* layer = self->GetLayerObject();
  if (!layer || layer->GetParent()) return;
  self->CloseForGoneLayer();
  // Comes after the closing has removed the hooks, so destroying the layer does not lead back into
  // this window.
  layer->DestroyNow();
}

void YXTInstallSpreadsheetActions() {
  // Static because its address is handed over at the end and must stay valid. Hooks installed
  // earlier are copied in first and only empty entries are filled, so another module's functions
  // are kept.
  static TYRNAnalysisHooks hooks{};
  if (const TYRNAnalysisHooks* former = TYRNSetAnalysisHooks(nullptr)) hooks = *former;
  if (!hooks.findSpreadsheet)
    hooks.findSpreadsheet = [](TYRNObject* object) -> WUXWindow* {
      auto* layer = dynamic_cast<TYRNMapVectorLayer*>(object);
      return layer ? YXTSSWindow::FindForMapLayer(layer) : nullptr;
    };
  if (!hooks.openSpreadsheet)
    hooks.openSpreadsheet = [](TYRNObject* object) -> WUXWindow* {
      // Only map layers have a window yet; a file's own layer or a
      // channel's table first needs a map layer to show it through.
      auto* layer = dynamic_cast<TYRNMapVectorLayer*>(object);
      if (!layer) return nullptr;
      TKVApp* app = GetTKVApp();
      WUXParent* parent = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
      if (!parent) return nullptr;
      OpenSSWindow(parent, layer, layer->IsWritable(), -1, nullptr);
      // OpenSSWindow returns nothing, so the new window is found through its layer; the result is
      // null when the layer had no GDB layer to open.
      return YXTSSWindow::FindForMapLayer(layer);
    };
  if (!hooks.popupSpreadsheet)
    hooks.popupSpreadsheet = [](WUXWindow* window) { window->Popup(0, static_cast<const WUXArray*>(nullptr)); };
  // A channel's default attributes: one point per class with its value,
  // area and, when asked, perimeter.
  if (!hooks.rasterAttributes)
    hooks.rasterAttributes = [](TYRNObject* object, GDBLayer_t* output, int perimeter) -> int {
      auto* channel = dynamic_cast<TYRNRasterLayer*>(object);
      if (!channel || !output) return 0;
      RasterAttributes op;
      op.SetLayer(channel->GetFilePointer(), LAYERDEF_IMAGE, channel->GetIndex(), 0);
      // The points go into the vector segment of the output layer, addressed through the channel's
      // own file, so both must lie in the same file.
      op.SetOutput(channel->GetFilePointer(), LAYERDEF_VECTOR, GDBLayer2Segment(output));
      op.SetGeneratePerimeter(perimeter);
      return op.Run();
    };
  TYRNSetAnalysisHooks(&hooks);
}
