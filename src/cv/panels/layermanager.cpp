// The layer manager's window: its table and headings, the columns the user's preferences show, the buttons and
// the warning of Apply, the row highlight, the column pop-up and the column window.
#include "cv/panels/layermanager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/rect.h"
#include "cv/app/tkvapp.h"
#include "gearkit/compat.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/win/wincontrols.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxtresources.h"
#include "wux/yxt/yxttable.h"

namespace {

// The one panel, or null while there is none. Instance sets it before Build runs, so a call to
// Instance made during the build gets the same panel. DestroyRespond and the destructor clear it,
// but only if it still points at the object going away.
LayerManager* gInstance = nullptr;
// Borrowed, not copied: whoever sets the hooks keeps the structure alive until others are set.
// While it is null, Apply asks through AskByDialog.
const LayerManagerHooks* gHooks = nullptr;

const char kHelpTopic[] = "Vezide_Rozezi|Layer_Manager";

// Indexed by column number, so the order must follow the LM_ column constants. The line breaks
// matter: TextWidth takes the widest line for the column and adds up the lines for the heading
// height.
const char* const kHeadings[LM_COLUMNS] = {"@Name_:Name ",
                                           "@LyrMgr_LayerVisibility:Layer \nVisible ",
                                           "@LyrMgr_LegendItemVisible:Legend \nItems \nVisible ",
                                           "@LyrMgr_ReadOnly:Read \nOnly ",
                                           "@LyrMgr_LayerPriority:Layer \nPriority ",
                                           "@LyrMgr_ZoomScaleActive:Zoom \nScale \nActive ",
                                           "@LyrMgr_MinZoomScale:Min.\nZoom \nScale ",
                                           "@LyrMgr_MaxZoomScale:Max.\nZoom \nScale ",
                                           "@LyrMgr_Selectable:Selectable ",
                                           "@LyrMgr_TransparencyActive:Transparency \nActive ",
                                           "@LyrMgr_TransparencyValue:Transparency \nValue ",
                                           "@LyrMgr_OpacityActive:Opacity \nActive ",
                                           "@LyrMgr_OpacityPercent:Opacity \n% ",
                                           "@LyrMgr_ViewNoDataValue:View \n'No Data \nValue' ",
                                           "@LyrMgr_NoDataColor:'No Data' \nColor "};

// Buttons of both windows share ButtonCB, so the numbers must stay distinct across the main window
// and the column window.
enum Button { kOk, kCancel, kApply, kHelp, kColumnsOk, kColumnsApply, kColumnsCancel };

// The number itself travels as the pointer value; nothing is allocated, and the pointer must never
// be dereferenced. ButtonCB casts it back the same way.
void* Tag(Button b) { return reinterpret_cast<void*>(intptr_t(b)); }

// Has the signature of the askWarning hook, so Apply can call either one; the key and description
// are not used here. Only a result of 1 counts as consent, and any other answer leaves Apply
// undone.
int AskByDialog(const char*, const char*, const char* message, const char* question) {
  const std::string text = std::string(NLSLookup(message)) + NLSLookup(question);
  return PopupQuestion(text.c_str(), "@@Yes", "@@No", nullptr) == 1;
}

// The cast is unchecked, so it may serve only callbacks registered with a LayerManager as their
// target, as Build and the other methods here do by passing this.
LayerManager* PanelOf(XOMEvent* event) { return static_cast<LayerManager*>(event->GetTarget()); }

}  // namespace

// Hands back the former hooks so that a caller can install its own for a while and then restore
// them.
const LayerManagerHooks* LayerManagerSetHooks(const LayerManagerHooks* hooks) {
  const LayerManagerHooks* former = gHooks;
  gHooks = hooks;
  return former;
}

// Builds the panel on the first call. With neither an application display nor a default one it
// returns null and remembers nothing, so a later call tries again.
LayerManager* LayerManager::Instance() {
  if (gInstance) return gInstance;
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  if (!display) return nullptr;
  gInstance = new LayerManager();
  gInstance->Build();
  return gInstance;
}

// Unlike Instance, this never creates the panel.
int LayerManager::Exists() { return gInstance != nullptr; }

void LayerManager::Open() {
  if (LayerManager* panel = Instance()) panel->Popup();
}

LayerManager::LayerManager() : TYRNObject(nullptr, "LayerManager") {
  mcRegisterTYRNClass("LayerManager", "TYRNObject", nullptr);
  options.Clear();
}

LayerManager::~LayerManager() {
  if (gInstance == this) gInstance = nullptr;
}

// Each member is cleared before its object is destroyed, and the callbacks go first. Otherwise
// destroying the root would come back through RootGoneCB, which would start destroying this panel
// a second time.
void LayerManager::DestroyRespond() {
  if (gInstance == this) gInstance = nullptr;
  if (root) {
    root->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    LMRootItem* item = root;
    root = nullptr;
    item->DestroyNow();
  }
  if (columnPopup) {
    columnPopup->DestroyNow();
    columnPopup = nullptr;
  }
  // Only forgotten here, as it was created with window as its parent. With the pointer null,
  // ColumnWindowCB ignores its destroy event.
  columnWindow = nullptr;
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    WUXWindow* gone = window;
    window = nullptr;
    // The table sits inside the window, so its pointer must not outlive the window.
    table = nullptr;
    gone->DestroyNow();
  }
  options.Clear();
  TYRNObject::DestroyRespond();
}

void LayerManager::Build() {
  TKVApp* app = GetTKVApp();
  WUXDisplay* display = app && app->GetDisplay() ? app->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  window = new WUXWindow(display, "LayerManager", wuxTitle, "@LayerManager:Layer Manager", wuxResizable, 1, wuxEnd);
  window->AddCallback(WUXPopupEvent::Code, WindowCB, EvUrgent, this, nullptr);
  window->AddCallback(WUXGeometryEvent::Code, WindowCB, EvUrgent, this, nullptr);
  window->AddCallback(WUXCloseRequestEvent::Code, WindowCB, EvImmediate, this, nullptr);
  const struct {
    const char* name;
    const char* text;
    Button button;
  } kButtons[] = {{"LayerManagerOkB", "@@Ok", kOk},
                  {"LayerManagerCancelB", "@@Cancel", kCancel},
                  {"LayerManagerApplyB", "@@Apply", kApply},
                  {"LayerManagerHelpB", "@@Help", kHelp}};
  for (const auto& b : kButtons)
    window->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                            ButtonCB, wuxCallbackTarget, this, wuxCallbackData, Tag(b.button), wuxEnd);
  auto* area = new WUXArea(window, "LayerMgrA", wuxResizable, 3, wuxEnd);
  table = new YXTTable(area, "LayerMgrTBL", wuxResizable, 3, YXTResColumns, int(kColumns), YXTResRows,
                       int(kMinimumRows), YXTResHighlightPainter, reinterpret_cast<void*>(HighlightPainter));
  table->SetContainerMode(1);
  table->ShowHeadings(1, 0);
  WriteHeadings();
  GetRootItem();
  // Sizes the table before the items fill it; the second run below counts the rows again after the
  // refresh.
  SetupRows();
  RefreshItems();
  // Nine columns and five rows show at first; the rest scroll.
  SetupRows();
  table->ResizeInNumberOfCells(9, kMinimumRows);
  // The table never shrinks below its first size with the window.
  minimumWidth = table->GetXSize();
  minimumHeight = table->GetYSize();
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, table, wuxEnd);
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, area, wuxEnd);
}

// Accepts plain text or a message key with its default, and treats null as empty. For "Layer
// \nPriority " it returns the width of the wider line and sets the height to twice the taller
// line.
int LayerManager::TextWidth(const char* text, int* height) const {
  int width = 0, tall = 0;
  const char* shown = NLSLookup(text ? text : "");
  // The widest line of the text, and the height of all its lines.
  std::string all(shown);
  size_t start = 0;
  int lines = 0, lineHeight = 0;
  // With <= an empty text still counts as one line: start 0 gives an empty line, then start
  // becomes 1 and the loop ends.
  while (start <= all.size()) {
    const size_t end = std::min(all.find('\n', start), all.size());
    const std::string line = all.substr(start, end - start);
    int w = 0, h = 0;
    if (table && table->GetPixmap())
      WINTextExtent(table->GetPixmap(), table->GetPixmap()->GetFont(), line.c_str(), &w, &h);
    // Without a drawing area, or when measuring gives no height, a line is estimated at 13 high
    // and 7 per character, so "Ag" becomes 14 by 13.
    if (h == 0) h = 13, w = static_cast<int>(line.size()) * 7;
    width = std::max(width, w);
    lineHeight = std::max(lineHeight, h);
    ++lines;
    start = end + 1;
  }
  tall = lines * lineHeight;
  if (height) *height = tall;
  return width;
}

void LayerManager::WriteHeadings() {
  if (!table) return;
  int tallest = 0;
  for (int c = 0; c < kColumns; ++c) {
    table->SetCellValues(c, -1, wuxText, NLSLookup(kHeadings[c]), wuxEnd);
    int height = 0;
    int width = TextWidth(kHeadings[c], &height);
    // The column holds layer names, which run longer than its heading. By the estimate, a heading
    // of "Name " is 35 wide and the column gets 280.
    if (c == LM_NAME) width *= 8;
    // Leaves room for seven digits. By the estimate, "Scale " needs 42 and the digits 49, so 49
    // wins.
    if (c == LM_MINSCALE || c == LM_MAXSCALE) width = std::max(width, TextWidth("8888888", nullptr));
    if (c == LM_TRANSPARENT_VALUES) width = std::max(width, TextWidth(" R255G255B255 ", nullptr));
    table->SetContentWidth(c, width);
    tallest = std::max(tallest, height);
  }
  // Row -1 is the heading row. It takes the tallest heading, so a three-line heading is not cut
  // off beside one-line ones.
  table->SetContentHeight(-1, tallest);
}

// Created on first use. The destroy callback lets the panel close itself when something else
// destroys the root.
LMRootItem* LayerManager::GetRootItem() {
  if (!root) {
    root = new LMRootItem(this, nullptr, "RootItem");
    root->AddCallback(WObjectDestroyEvent::Code, RootGoneCB, EvImmediate, this, nullptr);
  }
  return root;
}

void LayerManager::SetupRows() {
  // May be less than the number of table rows, which never drops below kMinimumRows. The surplus
  // rows have no item, which is why PressCB checks for a null one.
  rowCount = root ? root->CountRows() - 1 : 1;
  if (!table) return;
  table->SetSize(kColumns, std::max(rowCount, int(kMinimumRows)));
  // A row is as high as a line of text or an icon, whichever is taller.
  int lineHeight = 0;
  TextWidth("Ag", &lineHeight);
  // With the estimated text height of 13, rows become 16 high.
  lineHeight = std::max(lineHeight, 16);
  for (int r = 0; r < table->GetRows(); ++r) table->SetContentHeight(r, lineHeight);
  if (WUXPixmap* pixmap = table->GetPixmap()) {
    // This method runs several times for one panel. Removing before adding keeps a single
    // registration, so one press does not toggle a cell twice.
    pixmap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    pixmap->AddCallback(WUXButtonPressEvent::Code, PressCB, EvImmediate, this, nullptr);
    pixmap->AddCallback(WUXButtonReleaseEvent::Code, ReleaseCB, EvImmediate, this, nullptr);
  }
  table->RemoveCallback(YXTCellChangeEvent::Code, CellChangedCB, EvAny, this, nullptr);
  table->AddCallback(YXTCellChangeEvent::Code, CellChangedCB, EvUrgent, this, nullptr);
}

int LayerManager::RefreshItems() {
  if (!root) return 0;
  root->FillRows(0);
  return 1;
}

void LayerManager::UpdateColumnVisibility() {
  if (!table) return;
  WriteHeadings();
  // Starts at 1 because the name column is not subject to the preferences.
  for (int c = 1; c < kColumns; ++c) table->SetColumnVisible(c, LayerManagerOptions::IsColumnShownByPreference(c));
}

// Returns 0 when there is no root or the user declines the warning, and Ok then leaves the window
// open.
int LayerManager::Apply() {
  if (!root) return 0;
  // Asks once for all incomplete rows together. A refusal returns before CheckRows and
  // root->Apply, so nothing has been applied by then.
  if (root->ChildIncomplete()) {
    const char* key = "DDAWARNING_LAYER_MANAGER_PREFERENCE";
    const char* description =
        "@DDAWARNING_LAYER_MANAGER_PREFERENCE_DESC:Required input is missing in the Layer Manager";
    const char* message =
        "@DDAWARNING_LAYER_MANAGER_PREFERENCE_MESSAGE:Input is mandatory for cells with a red border.\nIf left blank "
        "the property will be turned off.\n\n";
    const char* question = "@DDAWARNING_LAYER_MANAGER_PREFERENCE_QUESTION:Turn property off?";
    auto ask = gHooks && gHooks->askWarning ? gHooks->askWarning : AskByDialog;
    if (!ask(key, description, message, question)) return 0;
    root->CheckRows(0);
  }
  root->Apply();
  RefreshItems();
  return 1;
}

void LayerManager::Ok() {
  if (Apply()) Cancel();
}

// Destroys the panel instead of hiding it, so the next Open builds a new one. Treat the panel as
// gone after this call.
void LayerManager::Cancel() {
  if (window) window->Popdown();
  Destroy();
}

void LayerManager::Popup() {
  if (!window) return;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The table's drawing area exists once the window is shown.
  SetupRows();
  // Measures the headings again, since widths taken without a drawing area were only estimates.
  UpdateColumnVisibility();
  RefreshItems();
}

// Runs when the root is destroyed from elsewhere. Clearing root keeps DestroyRespond from
// destroying it again, and the callbacks are dropped before the table pointer that leads to them.
void LayerManager::RootGone() {
  if (table) {
    table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (WUXPixmap* pixmap = table->GetPixmap()) pixmap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
  table = nullptr;
  root = nullptr;
  if (window) window->Popdown();
  Destroy();
}

void LayerManager::OpenColumnPopup(int x, int y) {
  if (!window) return;
  // Discards the menu of the previous right click, so at most one is kept.
  if (columnPopup) columnPopup->DestroyNow();
  columnPopup = new WUXPopupItem(window, "LyrMgr-MainColumnVisiblePI", wuxEnd);
  auto* entry = new WUXPopupItem(columnPopup, "LyrMgr-MainColumnVisiblePI", wuxText,
                                 "@LyrMgr-ColumnVisiblePI:Columns Visible...", wuxEnd);
  entry->AddCallback(WUXSelectEvent::Code, ColumnPopupCB, EvImmediate, this, nullptr);
  columnPopup->Popup(x, y, 3);
}

void LayerManager::OpenColumnWindow() {
  if (!window) return;
  // A second request shows the window already open, so options is not built twice.
  if (columnWindow) {
    columnWindow->Popup(0, static_cast<const WUXArray*>(nullptr));
    return;
  }
  columnWindow = new WUXWindow(window, "LyrMgr-ColumnVisibleW", wuxTitle, "@ColumnsVisible:Columns visible", wuxEnd);
  // Covers the window being destroyed other than by its own buttons; columnWindow would otherwise
  // dangle.
  columnWindow->AddCallback(WObjectDestroyEvent::Code, ColumnWindowCB, EvImmediate, this, nullptr);
  const struct {
    const char* name;
    const char* text;
    Button button;
  } kButtons[] = {{"LyrMgr-ColumnVisibleOkB", "@@Ok", kColumnsOk},
                  {"LayerManagerApplyB", "@@Apply", kColumnsApply},
                  {"LyrMgr-ColumnVisibleCancelB", "@@Cancel", kColumnsCancel}};
  for (const auto& b : kButtons)
    columnWindow->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, int(WUXSelectEvent::Code),
                                  wuxCallbackFunction, ButtonCB, wuxCallbackTarget, this, wuxCallbackData,
                                  Tag(b.button), wuxEnd);
  auto* area = new WUXArea(columnWindow, "LyrMgr-ColumnVisibleA", wuxEnd);
  options.Build(area, 10, 1);
  WUXArrangeGrid(WUXOVertical, 1, 0, 0, wuxElement, area, wuxEnd);
  columnWindow->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// ------------------------------------------------------------------ callbacks

void LayerManager::ButtonCB(XOMEvent* event) {
  LayerManager* panel = PanelOf(event);
  switch (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOk:
      panel->Ok();
      break;
    case kCancel:
      panel->Cancel();
      break;
    case kApply:
      panel->Apply();
      break;
    case kHelp:
      YXTShowHelp(kHelpTopic);
      break;
    case kColumnsOk:
    case kColumnsCancel:
      // OK and Cancel differ only here. Saving has to come before options.Clear and the
      // destruction of the window.
      if (static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData())) == kColumnsOk) panel->options.Save();
      if (WUXWindow* columns = panel->columnWindow) {
        // Cleared first, so that ColumnWindowCB no longer recognises the window as the current
        // one.
        panel->columnWindow = nullptr;
        panel->options.Clear();
        columns->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
        columns->Popdown();
        columns->Destroy();
      }
      break;
    case kColumnsApply:
      // The window stays open, so the options are saved but not cleared.
      panel->options.Save();
      break;
  }
}

void LayerManager::WindowCB(XOMEvent* event) {
  LayerManager* panel = PanelOf(event);
  const int code = event->GetCode();
  if (code == WUXPopupEvent::Code) {
    panel->UpdateColumnVisibility();
    panel->RefreshItems();
  } else if (code == WUXGeometryEvent::Code) {
    // Build adds this callback before it creates the table, so the event can arrive while table is
    // null. If the table began 600 wide and the window shrinks to 400, the table stays at 600.
    if (panel->table && panel->window)
      panel->table->Resize(std::max(panel->window->GetClientXSize(), panel->minimumWidth),
                           std::max(panel->window->GetClientYSize(), panel->minimumHeight));
  } else if (code == WUXCloseRequestEvent::Code) {
    panel->Cancel();
  }
}

void LayerManager::CellChangedCB(XOMEvent* event) {
  LayerManager* panel = PanelOf(event);
  auto* change = dynamic_cast<YXTCellChangeEvent*>(event);
  if (!change || !panel->root || !panel->table) return;
  // The event's rectangle is in cells, not pixels: x is the column and y the row.
  const int column = change->rect.x, row = change->rect.y;
  LMGenItem* item = panel->root->ItemOfRow(row);
  YXTCell_t* cell = panel->table->GetYXTCell(column, row);
  if (item) item->CellEdited(column, cell ? cell->text : nullptr);
}

void LayerManager::PressCB(XOMEvent* event) {
  LayerManager* panel = PanelOf(event);
  auto* press = dynamic_cast<WUXButtonEvent*>(event);
  if (!press || !panel->table) return;
  // Tested before the root and the cell position, so the column menu opens wherever in the table
  // the press falls.
  if (press->GetButton() == 3) {
    panel->OpenColumnPopup(press->x, press->y);
    return;
  }
  int column = 0, row = 0;
  if (press->GetButton() != 1 || !panel->root) return;
  // Headings are row -1, so a press on them stops here.
  if (!panel->table->ScreenToCell(event, &column, &row) || column < 0 || row < 0) return;
  LMGenItem* item = panel->root->ItemOfRow(row);
  if (!item) {
    // A press on a surplus row below the last item clears the highlight of the whole table.
    panel->table->RemoveHighlight(0, 0, kColumns, panel->table->GetRows(), 1);
    return;
  }
  item->ToggleCell(column);
}

void LayerManager::ReleaseCB(XOMEvent*) {}

void LayerManager::RootGoneCB(XOMEvent* event) {
  LayerManager* panel = PanelOf(event);
  if (panel->root && event->GetSource() == panel->root) panel->RootGone();
}

void LayerManager::ColumnPopupCB(XOMEvent* event) { PanelOf(event)->OpenColumnWindow(); }

void LayerManager::ColumnWindowCB(XOMEvent* event) {
  LayerManager* panel = PanelOf(event);
  // ButtonCB has already cleared the pointer when it closes the window itself, so this acts only
  // on a destruction from elsewhere.
  if (event->GetSource() == panel->columnWindow) {
    panel->columnWindow = nullptr;
    panel->options.Clear();
  }
}

// Paints a cell of a highlighted row. The first highlighted row gets a yellow outline; a call for
// another row moves the highlight there and redraws the table instead of painting.
void LayerManager::HighlightPainter(YXTTable* table, WUXDrawContext* context, int, int row, const XOMRect* background,
                                    YXTCell_t* cell, int) {
  if (!table || !context || !background) return;
  int count = 0;
  int* rows = table->GetHighlightedRows(&count);
  const int first = rows && count > 0 ? rows[0] : -1;
  // The array belongs to the caller, so its first entry is read before it is freed.
  free(rows);
  if (row != first) {
    table->MakeCellVisible(0, row);
    table->SetHighlight(0, row, kColumns, 1, 0, 1);
    table->Draw(0);
    return;
  }
  // The cell's own background colour takes precedence over the table's.
  const XOMColor fill = cell && cell->background ? *cell->background : table->GetBackgroundColor();
  context->Change(wuxDrawColor, &fill, wuxEnd);
  context->FillRectangle(background->x, background->y, background->width, background->height);
  XOMRect left, right;
  if (!table->GetCellRect(0, row, &left) || !table->GetCellRect(kColumns - 1, row, &right)) return;
  const XOMColor yellow(255, 255, 0);
  context->Change(wuxDrawColor, &yellow, wuxEnd);
  // Outlines the whole row, not just this cell, because the fill above has just painted over this
  // cell's part of the outline. With left.x 0, right.x 500 and a last column 60 wide, the width
  // passed is 559.
  context->DrawRectangle(left.x, left.y, right.x + right.width - left.x - 1, left.height - 1);
}
