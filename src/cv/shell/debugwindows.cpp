// The clipboard viewer, the undo viewer and the event sniffer.
#include "cv/shell/debugwindows.h"

#include <fnmatch.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/low/stringlist.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/tkvapp.h"
#include "cv/viewer/launchcommands.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/textblock.h"
#include "wux/titlebar.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Shows the clipboard's text, the undo manager's steps and the events that pass through the event
// hook, each in a debugging window. The clipboard and undo viewers exist once, in globals that
// their destructors clear; there may be several sniffers, of which at most one records. Callbacks
// reach static methods with the viewer as target, and these reread the shown state. Pointers to
// objects that may have died are checked with the registry before use. TKVInstallDebugWindows
// enters the openers in the hook table, and exit functions destroy what is left.
WUXParent* ToolkitDisplay() {
  TKVApp* app = GetTKVApp();
  if (app && app->GetDisplay()) return app->GetDisplay();
  return WUXDisplay::GetDefaultDisplay();
}

// The format must take a string and then an address. The result is cut at 511 characters.
std::string Format(const char* format, const char* text, const void* address) {
  char line[512];
  std::snprintf(line, sizeof line, format, text, address);
  return line;
}

// ---------------------------------------------------------------- clipboard viewer

CLPBDViewer* gClipboardViewer = nullptr;

// The global is cleared first, so that nothing called during the deletion can find the dying
// viewer.
void DestroyCLPBDViewer() {
  Debug("<CLPBDViewer::DestroyCLPBDViewer>\n");
  CLPBDViewer* viewer = gClipboardViewer;
  gClipboardViewer = nullptr;
  delete viewer;
}

}  // namespace

// Builds no window. GetClipboardViewer does that after construction, and Popup does it again once
// the close box has taken the window away.
CLPBDViewer::CLPBDViewer() {
  Debug("<CLPBDViewer::CLPBDViewer>\n");
  Debug("<CLPBDViewer::Initialize>\n");
}

// The members are cleared and the callbacks removed before the window is destroyed, so no late
// event reaches a dead text box.
CLPBDViewer::~CLPBDViewer() {
  if (WUXWindow* former = window) {
    window = nullptr;
    textBlock = nullptr;
    former->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    former->DestroyNow();
  }
  if (gClipboardViewer == this) gClipboardViewer = nullptr;
}

// With a null parent this is a mere lookup and may answer null. A parent counts only for the first
// call, which builds the viewer.
CLPBDViewer* CLPBDViewer::GetClipboardViewer(WUXParent* parent) {
  if (!parent || gClipboardViewer) return gClipboardViewer;
  gClipboardViewer = new CLPBDViewer;
  gClipboardViewer->BuildGUI(parent);
  gClipboardViewer->PlaceElements();
  if (!IMPRegisteredForExit(DestroyCLPBDViewer)) IMPAtExit(DestroyCLPBDViewer);
  return gClipboardViewer;
}

void CLPBDViewer::BuildGUI(WUXParent* parent) {
  Debug("<CLPBDViewer::BuildGUI>\n");
  if (!parent) return;
  window = new WUXWindow(parent, "CLPBDViewerW", wuxTitle, "Clipboard Viewer", wuxResizable, 1, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseRequestCB, EvImmediate, this, nullptr);
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
  textBlock =
      new WUXTextBlock(window, "ViewTB", wuxWidthInChars, 100, wuxHeightInChars, 50, wuxHasScrollBar, 3, wuxEnd);
  if (WUXElement* update = window->AddActionButton("UpdateB", wuxText, "Update content", wuxEnd))
    update->AddCallback(
        WUXSelectEvent::Code, [](XOMEvent* event) { static_cast<CLPBDViewer*>(event->GetTarget())->Update(); },
        EvImmediate, this, nullptr);
  if (WUXElement* close = window->AddActionButton("CloseB", wuxText, "Close", wuxEnd))
    close->AddCallback(WUXSelectEvent::Code, CloseCB, EvImmediate, this, nullptr);
}

void CLPBDViewer::PlaceElements() { Debug("<CLPBDViewer::PlaceElements>\n"); }

void CLPBDViewer::Update() {
  Debug("<CLPBDViewer::Update>\n");
  if (!window || !textBlock) return;
  // Each link of this chain may be missing: no clipboard, no contents or no text all end in an
  // empty box. Instance is asked only when a clipboard is available.
  const CLPBDClipboard* clipboard = CLPBDClipboard::IsInstanceAvailable() ? CLPBDClipboard::Instance() : nullptr;
  const CLPBDFiller* contents = clipboard ? clipboard->GetContentsRef() : nullptr;
  const char* text = contents ? contents->GetTextDataRef() : nullptr;
  textBlock->SetText(text ? text : "", 0);
}

// The text is read afresh at each pop-up, as the viewer does not follow changes of the clipboard;
// while the window is open, the Update button does the same.
void CLPBDViewer::Popup() {
  Debug("<CLPBDViewer::Popup>\n");
  if (!window) {
    BuildGUI(ToolkitDisplay());
    PlaceElements();
  }
  Update();
  if (window) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// The button only hides the window and keeps its elements, whereas the close box, handled by
// CloseRequestCB, destroys them.
void CLPBDViewer::CloseCB(XOMEvent* event) {
  Debug("<CLPBDViewer::CloseCB>\n");
  auto* viewer = static_cast<CLPBDViewer*>(event->GetTarget());
  if (viewer->window) viewer->window->Popdown();
}

void CLPBDViewer::CloseRequestCB(XOMEvent* event) {
  Debug("<CLPBDViewer::CloseRequestCB>\n");
  auto* viewer = static_cast<CLPBDViewer*>(event->GetTarget());
  // The window goes with the close box; the next pop-up builds a new one.
  if (WUXWindow* former = viewer->window) {
    // Cleared before the window is taken down, so that GeometryCB, Update and Popup see at once
    // that there is none.
    viewer->window = nullptr;
    viewer->textBlock = nullptr;
    former->RemoveCallback(-1, nullptr, EvAny, viewer, nullptr);
    former->Popdown();
    former->Destroy();
  }
}

void CLPBDViewer::GeometryCB(XOMEvent* event) {
  auto* viewer = static_cast<CLPBDViewer*>(event->GetTarget());
  // The callback is registered before the text box is made, so it may come while textBlock is
  // still null.
  if (!viewer->window || !viewer->textBlock) return;
  viewer->textBlock->Resize(viewer->window->GetClientXSize(), viewer->window->GetClientYSize());
}

// ---------------------------------------------------------------- undo viewer

namespace {

UndoViewer* gUndoViewer = nullptr;

void DestroyUndoViewer() {
  UndoViewer* viewer = gUndoViewer;
  gUndoViewer = nullptr;
  delete viewer;
}

// The rows stay the caller's, who destroys them after this returns; null rows stand for an empty
// list.
void ShowList(WUXList* list, StringList rows) {
  if (!list) return;
  list->SetList(0, wuxStringList, rows, wuxEnd);
}

}  // namespace

// Builds the window, sends itself a pop-up event, looks up the undo manager and fills the lists. A
// missing manager is allowed: the lists are then empty, the amounts 0 and Undo and Redo disabled.
UndoViewer::UndoViewer(WUXParent* parent) {
  window = new WUXWindow(parent, "UndoViewerW", wuxTitle, "Undo Manager Viewer", wuxEnd);
  window->AddCallback(WUXPopdownEvent::Code, EventCB, EvImmediate, this, nullptr);
  auto* undoArea = new WUXArea(window, "UndoListA", wuxTitle, "Undo Steps", wuxEnd);
  undoList = new WUXList(undoArea, "UndoListL", wuxWidthInChars, 30, wuxHeightInChars, 10, wuxEnd);
  auto* redoArea = new WUXArea(window, "RedoListA", wuxTitle, "Redo Steps", wuxEnd);
  redoList = new WUXList(redoArea, "RedoListL", wuxWidthInChars, 30, wuxHeightInChars, 10, wuxEnd);

  auto* control = new WUXArea(window, "ControlA", wuxEnd);
  auto* memory = new WUXArea(control, "MemoryA", wuxTitle, "Memory Use (Bytes)", wuxEnd);
  auto* currentLabel = new WUXLabel(memory, "MemCurrentL", wuxText, "Current (K):", wuxEnd);
  memAmount = new WUXLabel(memory, "MemAmountL", wuxText, "000000000", wuxEnd);
  auto* quotaLabel = new WUXLabel(memory, "MemQuotaL", wuxText, "Quota (K):", wuxEnd);
  memQuota = new WUXTextField(memory, "MemQuotaTF", wuxText, "1", wuxEnd);
  memQuota->AddCallback(WUXValueChangedEvent::Code, QuotaCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, currentLabel, wuxElement, memAmount, wuxElement, quotaLabel,
                 wuxElement, memQuota, wuxEnd);
  auto* commands = new WUXArea(control, "CmdA", wuxTitle, "Commands", wuxEnd);
  undoButton = new WUXButton(commands, "UndoB", wuxText, "Undo", wuxEnd);
  redoButton = new WUXButton(commands, "RedoB", wuxText, "Redo", wuxEnd);
  auto* newStep = new WUXButton(commands, "NewStepB", wuxText, "NewStep", wuxEnd);
  auto* refresh = new WUXButton(commands, "RefreshB", wuxText, "Refresh", wuxEnd);
  // These three share ButtonCB, which tells them apart by the event's source. Refresh goes to
  // EventCB instead, where its code falls into the default branch.
  for (WUXButton* button : {undoButton, redoButton, newStep})
    button->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this, nullptr);
  refresh->AddCallback(WUXSelectEvent::Code, EventCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, undoButton, wuxElement, redoButton, wuxElement, newStep,
                 wuxElement, refresh, wuxEnd);
  commands->Place(wuxTopAttach, memory, wuxEnd);

  auto* objects = new WUXArea(window, "UndoStepA", wuxTitle, "Undo Objects", wuxEnd);
  objectList = new WUXList(objects, "UndoObjL", wuxWidthInChars, 30, wuxHeightInChars, 10, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, undoArea, wuxElement, redoArea, wuxElement, control, wuxElement,
                 objects, wuxEnd);

  AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, nullptr);
  // The viewer is a source of events itself. OpenUndoViewer sends this same event to bring an
  // existing viewer up again.
  AddCallback(WUXPopupEvent::Code, EventCB, EvImmediate, this, nullptr);
  SendEvent(new WUXPopupEvent(this));
  // Changes of the undo manager fall into EventCB's default branch too, so the lists follow them
  // without a press of Refresh.
  if ((manager = TYRNUndoManager::Get())) manager->AddCallback(JUndoChangedEvent::Code, EventCB, EvLow, this, nullptr);
  Refresh();
}

UndoViewer::~UndoViewer() {
  // The manager may have been destroyed before the viewer; the registry is asked whether the
  // pointer is still live before anything is called on it.
  if (manager && GetTYRNRegistry()->Verify(manager, nullptr))
    manager->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (WUXWindow* former = window) {
    window = nullptr;
    former->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    former->DestroyNow();
  }
  if (gUndoViewer == this) gUndoViewer = nullptr;
}

void UndoViewer::Refresh() {
  // Done before any use of the manager, since it can go while the viewer is open. Once it has been
  // dropped, the viewer goes on with empty lists.
  if (manager && !GetTYRNRegistry()->Verify(manager, nullptr)) manager = nullptr;
  const int canUndo = manager && manager->CanUndo();
  const int canRedo = manager && manager->CanRedo();
  // The list is made for this call and destroyed after it has been shown; the redo list and the
  // object rows are handled likewise.
  StringList undo = canUndo ? manager->GetUndoList() : nullptr;
  ShowList(undoList, undo);
  DestroyStringList(undo);
  undoButton->SetSensitive(canUndo);
  StringList redo = canRedo ? manager->GetRedoList() : nullptr;
  ShowList(redoList, redo);
  DestroyStringList(redo);
  redoButton->SetSensitive(canRedo);
  char text[32];
  // Bytes are shown in whole K, rounded down: 3500000 bytes appear as 3417.
  std::snprintf(text, sizeof text, "%d", manager ? static_cast<int>(manager->GetMemUsed() / 1024) : 0);
  memAmount->SetText(text, 0);
  std::snprintf(text, sizeof text, "%d", manager ? static_cast<int>(manager->GetMemQuota() / 1024) : 0);
  memQuota->SetText(text, 0);
  StringList rows = nullptr;
  // Without a step to undo or redo the array is not asked for, and the object list is emptied.
  if (canUndo || canRedo)
    if (XOMArray* array = manager->GetArray())
      for (int i = 0; i < array->GetMaxIndex(); ++i) {
        // GetMaxIndex serves as an excluded upper bound here: with 3 the indices 0, 1 and 2 are
        // read.
        XOMObject* object = (*array)[i];
        // A destroyed object of the step has no class to show.
        if (!object || !GetTYRNRegistry()->Verify(object, nullptr)) continue;
        char row[512];
        std::snprintf(row, sizeof row, "%p %s", static_cast<const void*>(object), object->GetClassName());
        rows = AddStringToList(rows, row);
      }
  ShowList(objectList, rows);
  DestroyStringList(rows);
}

// One handler for the events of the viewer, its window, the Refresh button and the undo manager.
// Whatever is neither a destruction nor a pop-up or popdown means that the lists may be stale.
void UndoViewer::EventCB(XOMEvent* event) {
  auto* viewer = static_cast<UndoViewer*>(event->GetTarget());
  switch (event->GetCode()) {
    case WObjectDestroyEvent::Code:
      // Deferred because the viewer is still in the middle of handling its own event; deleting it
      // here would pull it from under the caller.
      viewer->RequestDeferredDelete();
      break;
    case WUXPopdownEvent::Code:
      if (viewer->window) viewer->window->Popdown();
      break;
    case WUXPopupEvent::Code:
      if (viewer->window) viewer->window->Popup(0, static_cast<const WUXArray*>(nullptr));
      break;
    default:
      viewer->Refresh();
      break;
  }
}

void UndoViewer::ButtonCB(XOMEvent* event) {
  auto* viewer = static_cast<UndoViewer*>(event->GetTarget());
  TYRNUndoManager* manager = viewer->manager;
  if (!manager) return;
  if (event->GetSource() == viewer->undoButton) {
    manager->Undo();
  } else if (event->GetSource() == viewer->redoButton) {
    manager->Redo();
  } else {
    char label[32];
    // A step started by hand has no command to name it, so it is labelled with the next number of
    // the viewer's counter.
    std::snprintf(label, sizeof label, "%d", ++viewer->stepCounter);
    manager->StartNewUndoStep(label);
  }
  viewer->Refresh();
}

// The field is in K: "512" sets 512 * 1024 = 524288 bytes. strtol stops at the first character
// that is no digit, so "12abc" counts as 12 and a text without a number as 0.
void UndoViewer::QuotaCB(XOMEvent* event) {
  auto* viewer = static_cast<UndoViewer*>(event->GetTarget());
  const char* text = viewer->memQuota->GetText();
  if (!viewer->manager || !text) return;
  viewer->manager->SetMemQuota(static_cast<int64_t>(std::strtol(text, nullptr, 10)) * 1024);
  viewer->Refresh();
}

// There is one viewer at most: an existing one is only popped up again. Without a display nothing
// is made, and a later call can try again.
void OpenUndoViewer() {
  if (gUndoViewer) {
    gUndoViewer->SendEvent(new WUXPopupEvent(gUndoViewer));
    return;
  }
  WUXParent* display = ToolkitDisplay();
  if (!display) return;
  gUndoViewer = new UndoViewer(display);
  if (!IMPRegisteredForExit(DestroyUndoViewer)) IMPAtExit(DestroyUndoViewer);
}

UndoViewer* GetUndoViewer() { return gUndoViewer; }

// ---------------------------------------------------------------- sniffer

struct Sniffer::Record {
  // The record's own duplicate, freed with it; the event that was sent does not belong to the
  // sniffer.
  std::unique_ptr<XOMEvent> event;
  std::string text;
  // Copied as text when the event is recorded, because the source and the target may be gone by
  // the time the record is looked at.
  std::string eventClass, sourceClass, targetClass;
  // Kept as bare addresses, to be printed and looked up. NameOf checks them with the registry
  // before it treats them as objects.
  const void* source = nullptr;
  const void* target = nullptr;
  Record* next = nullptr;
};

namespace {

// The one sniffer that records, or null after it was closed or destroyed. Another does not take
// over by itself; recording resumes when a new one is made.
Sniffer* gActiveSniffer = nullptr;
XOMEventHook gFormerHook = nullptr;
// The hook stays installed when the sniffers are gone and then merely passes events on to the
// former one.
bool gHookInstalled = false;
// Refreshing the window sends events of its own; they are not recorded.
bool gInsideSniffer = false;
// The sniffers not yet destroyed, closed ones included, so that the exit function can delete them.
std::vector<Sniffer*> gSniffers;

void DestroySniffers() {
  std::vector<Sniffer*> all;
  // The list is emptied into a local one first, since each destructor erases itself from gSniffers
  // and would otherwise change the vector during the loop.
  all.swap(gSniffers);
  for (Sniffer* sniffer : all) delete sniffer;
}

const char* const kMenuNames[] = {"EventTypeOM", "ObjectOM", "RequestorOM"};
// The order of the entries matters to ChooseMenuEntry: index 0 is Any, index 1 is Add, and from
// index 2 on an entry's own name serves as the pattern.
const char* const kMenuEntries[] = {"@@Any|@@Add|@@None|WUXValueChangedEvent", "@@Any|@@Add", "@@Any|@@Add"};

// File-name patterns with "*", "?" and brackets, in any case.
bool Matches(const std::string& pattern, const char* name) { return fnmatch(pattern.c_str(), name, FNM_CASEFOLD) == 0; }

const char* ClassOf(const XOMEvObject* object, const char* none) { return object ? object->GetClassName() : none; }

// The live registered object's name after a blank, else nothing.
std::string NameOf(const void* object) {
  // The address may be that of an object that has died or was never registered. Only after Verify
  // may it be cast and asked for its name.
  if (!object || !GetTYRNRegistry()->Verify(object, nullptr)) return "";
  const char* name = static_cast<const TYRNObject*>(object)->GetNameRef();
  return name ? std::string(" ") + name : "";
}

}  // namespace

// Without a display no window is made, but the sniffer still records: Keep and Refresh test their
// widgets for null. The new sniffer becomes the active one at once, and an older one keeps its
// history without receiving more.
Sniffer::Sniffer() {
  // A copy for each sniffer, because AddEntryCB appends the user's patterns to it.
  for (int m = 0; m < kMenus; ++m) menuEntries[m] = kMenuEntries[m];
  WUXParent* display = ToolkitDisplay();
  if (display) {
    window = new WUXWindow(display, "Sniffer", wuxTitle, "@SNF-Title:XOM Event Sniffer", wuxEnd);
    window->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvImmediate, this, nullptr);
    if (WUXElement* close = window->AddActionButton("CloseB", wuxText, "@@Close", wuxEnd))
      close->AddCallback(WUXSelectEvent::Code, WUXPopdownWindowCB, EvImmediate, nullptr, nullptr);
    if (WUXElement* help = window->AddActionButton("HelpB", wuxText, "@@Help", wuxEnd))
      help->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent*) { YXTShowHelp("SNIFFER"); }, EvImmediate, this, nullptr);
    auto* criteria = new WUXTitleBar(window, "CriteriaTB", wuxText, "@SNF-CriteriaTB:Event Selection Criteria", wuxEnd);
    auto* grid = new WUXArea(window, "CriteriaA", wuxEnd);
    auto* eventLabel = new WUXLabel(grid, "EventTypeL", wuxText, "@SNF-EventTypeL:Event:", wuxEnd);
    menus[kEventMenu] =
        new WUXOptionMenu(grid, kMenuNames[kEventMenu], wuxTokenString, kMenuEntries[kEventMenu], wuxEnd);
    auto* priorityLabel = new WUXLabel(grid, "PriorityL", wuxText, "@PriorityL:Priority:", wuxEnd);
    priorityMenu =
        new WUXOptionMenu(grid, "PriorityOM", wuxTokenString, "@@Any|@@Immediate|@@High|@@Medium|@@Low", wuxEnd);
    auto* objectLabel = new WUXLabel(grid, "ObjectL", wuxText, "@SNF-ObjectL:Object:", wuxEnd);
    menus[kObjectMenu] =
        new WUXOptionMenu(grid, kMenuNames[kObjectMenu], wuxTokenString, kMenuEntries[kObjectMenu], wuxEnd);
    auto* includeLabel = new WUXLabel(grid, "IncludeL", wuxText, "@SNF-IncludeL:Include:", wuxEnd);
    includeField = new WUXTextField(grid, "IncludeTF", wuxWidthInChars, 20, wuxText, "*", wuxEnd);
    auto* requestorLabel = new WUXLabel(grid, "RequestorL", wuxText, "@SNF-RequestorL:Requestor:", wuxEnd);
    menus[kRequestorMenu] =
        new WUXOptionMenu(grid, kMenuNames[kRequestorMenu], wuxTokenString, kMenuEntries[kRequestorMenu], wuxEnd);
    auto* excludeLabel = new WUXLabel(grid, "ExcludeL", wuxText, "@SNF-ExcludeL:Exclude:", wuxEnd);
    excludeField = new WUXTextField(grid, "ExcludeTF", wuxWidthInChars, 20, wuxEnd);
    WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, eventLabel, wuxElement, menus[kEventMenu], wuxElement,
                   priorityLabel, wuxElement, priorityMenu, wuxElement, objectLabel, wuxElement, menus[kObjectMenu],
                   wuxElement, includeLabel, wuxElement, includeField, wuxElement, requestorLabel, wuxElement,
                   menus[kRequestorMenu], wuxElement, excludeLabel, wuxElement, excludeField, wuxEnd);
    grid->Place(wuxTopAttach, criteria, wuxEnd);
    for (WUXOptionMenu* menu : menus) menu->AddCallback(WUXValueChangedEvent::Code, MenuCB, EvImmediate, this, nullptr);

    auto* historyBar = new WUXTitleBar(window, "HistoryTB", wuxText, "@@History", wuxEnd);
    historyBar->Place(wuxTopAttach, grid, wuxEnd);
    auto* clear = new WUXButton(window, "ClearB", wuxText, "@SNF-ClearB:Clear History", wuxEnd);
    clear->Place(wuxTopAttach, grid, wuxLeftAttach, historyBar, wuxEnd);
    clear->AddCallback(WUXSelectEvent::Code, ClearCB, EvImmediate, this, nullptr);
    historyList = new WUXList(window, "HistoryLST", wuxWidthInChars, 70, wuxHeightInChars, 6, wuxEnd);
    historyList->Place(wuxTopAttach, clear, wuxEnd);
    historyList->AddCallback(WUXValueChangedEvent::Code, HistoryCB, EvImmediate, this, nullptr);
    // The element the next detail row hangs under: first the history list, then the Dump button of
    // the row before.
    WUXElement* above = historyList;
    const char* const dumps[] = {"DumpEventB", "DumpObjectB", "DumpRequestorB"};
    const char* const labels[] = {"Event:", "Object:", "Requestor:"};
    for (int i = 0; i < 3; ++i) {
      auto* dump = new WUXButton(window, dumps[i], wuxText, "@@Dump", wuxEnd);
      dump->Place(wuxTopAttach, above, wuxEnd);
      detailLabels[i] = new WUXLabel(window, "EventL", wuxText, labels[i], wuxWidthInChars, 60, wuxEnd);
      detailLabels[i]->Place(wuxTopAttach, above, wuxLeftAttach, dump, wuxEnd);
      above = dump;
    }
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
  }
  gActiveSniffer = this;
  gSniffers.push_back(this);
  if (!IMPRegisteredForExit(DestroySniffers)) IMPAtExit(DestroySniffers);
  // Installed once for all sniffers. A second time would make Hook its own former hook, and it
  // would call itself without end.
  if (!gHookInstalled) {
    gFormerHook = InstallEventHook(Hook);
    gHookInstalled = true;
  }
}

// Takes the sniffer out of the globals first, so the hook and the exit function no longer reach
// it, and then frees the history and the windows.
Sniffer::~Sniffer() {
  if (gActiveSniffer == this) gActiveSniffer = nullptr;
  for (size_t i = 0; i < gSniffers.size(); ++i)
    if (gSniffers[i] == this) gSniffers.erase(gSniffers.begin() + static_cast<long>(i));
  // The former value is put back at the end rather than false, so that a deletion inside a guarded
  // stretch does not lift the outer guard.
  const bool inside = gInsideSniffer;
  gInsideSniffer = true;
  while (Record* record = history) {
    history = record->next;
    delete record;
  }
  // The window for new entries goes first, since it was built with the main window as its parent.
  for (WUXWindow* former : {addWindow, window})
    if (former) {
      former->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
      former->DestroyNow();
    }
  addWindow = window = nullptr;
  gInsideSniffer = inside;
}

Sniffer* Sniffer::GetActive() { return gActiveSniffer; }

// The caller need not keep the result: the sniffer enters itself in gSniffers and is deleted at
// exit if nobody did so before.
Sniffer* LaunchSniffer() { return new Sniffer; }

// The former hook is called first and for each event, whether or not the sniffer records it. Left
// out are events sent while a sniffer refreshes or is destroyed, and those aimed at the active
// sniffer, such as presses of its own buttons.
void Sniffer::Hook(XOMEvent* event) {
  if (gFormerHook) gFormerHook(event);
  Sniffer* sniffer = gActiveSniffer;
  if (!sniffer || gInsideSniffer || !event || event->GetTarget() == sniffer) return;
  sniffer->Keep(event);
}

// An event is kept only if its class, its source's class and its target's class match the three
// patterns and the priority fits. The patterns "WUX*", "*" and "*" keep the events whose class
// name begins with WUX, from and to anything.
void Sniffer::Keep(XOMEvent* event) {
  const char* eventClass = event->GetClassName();
  const char* sourceClass = ClassOf(event->GetSource(), "NoSource");
  const char* targetClass = ClassOf(event->GetTarget(), "NoCallbacks");
  if (!Matches(patterns[kEventMenu], eventClass) || !Matches(patterns[kObjectMenu], sourceClass) ||
      !Matches(patterns[kRequestorMenu], targetClass))
    return;
  const int priority = priorityMenu ? priorityMenu->GetSelection() : 0;
  // Entry 0 of the menu is Any; the others stand one above the value of EvPriority, so entry 2 is
  // compared with the value 1.
  if (priority > 0 && event->GetPriority() != static_cast<EvPriority>(priority - 1)) return;
  auto* record = new Record;
  record->event.reset(event->Duplicate());
  char text[512];
  std::snprintf(text, sizeof text, "%s (%s -> %s)", eventClass, sourceClass, targetClass);
  record->text = text;
  record->eventClass = eventClass;
  record->sourceClass = sourceClass;
  record->targetClass = event->GetTarget() ? targetClass : "";
  record->source = event->GetSource();
  record->target = event->GetTarget();
  // New records go to the head, so index 0 is the newest in the history list and in GetRecordText.
  record->next = history;
  history = record;
  ++count;
  // The new head moves the older records down by one; a selection at 2 becomes 3 and so stays on
  // the same record.
  if (selected >= 0) ++selected;
  Refresh();
}

// Walks the list from the newest record. A negative index or one past the end answers null; the
// text belongs to the record and is gone after ClearHistory.
const char* Sniffer::GetRecordText(int index) const {
  const Record* record = history;
  for (int i = 0; record && i < index; ++i) record = record->next;
  return index >= 0 && record ? record->text.c_str() : nullptr;
}

void Sniffer::Refresh() {
  // Filling the widgets sends events. The guard keeps them out of the history and makes HistoryCB
  // ignore the selection set below; the former value is restored for nested calls.
  const bool inside = gInsideSniffer;
  gInsideSniffer = true;
  // A selection of -1 stands for none, and the detail labels then show their bare headings.
  if (selected >= count) selected = -1;
  if (historyList) {
    StringList rows = nullptr;
    for (const Record* r = history; r; r = r->next) rows = AddStringToList(rows, r->text.c_str());
    historyList->SetList(0, wuxStringList, rows, wuxEnd);
    DestroyStringList(rows);
    historyList->SetSelection(selected, 0, 0);
  }
  std::string texts[3] = {"Event:", "Object:", "Requestor:"};
  if (selected >= 0) {
    const Record* record = history;
    for (int i = 0; record && i < selected; ++i) record = record->next;
    if (record) {
      texts[0] = "Event: " + record->eventClass;
      texts[1] = Format("Object: %s (%p)", record->sourceClass.c_str(), record->source) + NameOf(record->source);
      // An event without a target was delivered to no callback, so there is no class or address to
      // print.
      texts[2] = record->target ? Format("Requestor: %s (%p)", record->targetClass.c_str(), record->target) +
                                      NameOf(record->target)
                                : "Requestor: <not delivered>";
    }
  }
  for (int i = 0; i < 3; ++i)
    if (detailLabels[i]) detailLabels[i]->SetText(texts[i].c_str(), 0);
  gInsideSniffer = inside;
}

void Sniffer::ClearHistory() {
  while (Record* record = history) {
    history = record->next;
    delete record;
  }
  // Reset before the refresh, so that it does not look for a selected record in the emptied list.
  count = 0;
  selected = -1;
  Refresh();
}

// Closing the window ends the recording but keeps the sniffer and its history until it is deleted.
void Sniffer::PopdownCB(XOMEvent* event) {
  if (gActiveSniffer == event->GetTarget()) gActiveSniffer = nullptr;
}

void Sniffer::ClearCB(XOMEvent* event) { static_cast<Sniffer*>(event->GetTarget())->ClearHistory(); }

void Sniffer::HistoryCB(XOMEvent* event) {
  auto* sniffer = static_cast<Sniffer*>(event->GetTarget());
  // Refresh sets the list's selection itself; without this test that change would come back here
  // and start another refresh.
  if (gInsideSniffer || !sniffer->historyList) return;
  sniffer->selected = sniffer->historyList->GetSelection();
  sniffer->Refresh();
}

void Sniffer::MenuCB(XOMEvent* event) {
  auto* sniffer = static_cast<Sniffer*>(event->GetTarget());
  if (gInsideSniffer) return;
  // The callback is shared by the menus, so the source of the event tells which pattern is to
  // change.
  for (int m = 0; m < kMenus; ++m)
    if (event->GetSource() == sniffer->menus[m]) sniffer->ChooseMenuEntry(m);
}

// Turns the chosen entry into the menu's pattern. Any becomes "*"; from the third entry on, the
// entry's name is the pattern itself.
void Sniffer::ChooseMenuEntry(int menu) {
  WUXOptionMenu* options = menus[menu];
  const int index = options->GetSelection();
  if (index == 0) {
    patterns[menu] = "*";
  } else if (index == 1) {
    // An empty pattern matches no class name, so nothing is recorded until the user has entered
    // the new one.
    patterns[menu].clear();
    OpenAddWindow(menu);
  } else if (char* entry = options->GetOptionItemName(index)) {
    patterns[menu] = entry;
    // GetOptionItemName hands over heap text; the pattern holds a copy, so it is freed here.
    std::free(entry);
  }
}

void Sniffer::OpenAddWindow(int menu) {
  // One window serves all the menus and is reused, so it has to be noted which menu the next entry
  // belongs to.
  addMenu = menu;
  if (!addWindow && window) {
    addWindow = new WUXWindow(window, "SNF-AddW", wuxTitle, "@SNF-AddT:Add Menu Item", wuxEnd);
    auto* description = new WUXLabel(addWindow, "DescL", wuxText, "@SNF-DescL:Indicate new menu entry", wuxEnd);
    auto* entry = new WUXTextField(addWindow, "EntryTF", wuxWidthInChars, 30, wuxEnd);
    entry->Place(wuxTopAttach, description, wuxEnd);
    entry->AddCallback(WUXSelectEvent::Code, AddEntryCB, EvImmediate, this, nullptr);
  }
  if (addWindow) addWindow->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void Sniffer::AddEntryCB(XOMEvent* event) {
  auto* sniffer = static_cast<Sniffer*>(event->GetTarget());
  auto* field = dynamic_cast<WUXTextField*>(event->GetSource());
  const int menu = sniffer->addMenu;
  // addMenu is used as an index into three arrays below, so a value outside the menus is refused
  // first.
  if (!field || menu < 0 || menu >= kMenus) return;
  const char* text = field->GetText();
  if (text && *text) {
    // Entries are separated by "|": "@@Any|@@Add" with the text "TYRN*" becomes
    // "@@Any|@@Add|TYRN*", and the new entry gets index 2.
    sniffer->menuEntries[menu] += std::string("|") + text;
    WUXOptionMenu* options = sniffer->menus[menu];
    options->SetList(0, wuxTokenString, sniffer->menuEntries[menu].c_str(), wuxEnd);
    options->SetSelection(options->GetOptionItemIndex(text), 0, 0);
    // Set directly, so the filter does not depend on the menu reporting the selection just made.
    sniffer->patterns[menu] = text;
  }
  if (sniffer->addWindow) sniffer->addWindow->Popdown();
}

// ---------------------------------------------------------------- installation

void TKVInstallDebugWindows() {
  // Static because the table stays installed by address after the return. Hooks of the former
  // table are carried over, but the three set below replace whatever stood there.
  static TYRNDebugWindowHooks windows;
  const TYRNDebugWindowHooks* former = TYRNSetDebugWindowHooks(nullptr);
  windows = former ? *former : TYRNDebugWindowHooks{};
  windows.sniffer = [](const char*, const char*, const char*) { LaunchSniffer(); };
  windows.clipboardViewer = [] {
    // Without a display there is no viewer to get, and the hook then does nothing.
    if (CLPBDViewer* viewer = CLPBDViewer::GetClipboardViewer(ToolkitDisplay())) viewer->Popup();
  };
  windows.undoViewer = OpenUndoViewer;
  TYRNSetDebugWindowHooks(&windows);
}
