// The symbol editor's window (menus from "symmenu", tool bars from "symtoolbars.cfg", message bar with the
// symbol and code panes, context menu, undo context), the id and description dialogs with their checks,
// and the observers by which the editor's windows follow each other.
#include "cv/styles/symview.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/omxrst/artsymbols.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shellbase/guiconfig.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/wuxview.h"
#include "cv/viewer/zoomview.h"
#include "gearkit/validate.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// Runs the symbol editor's window, the dialogs that ask for a symbol's id, and the observers that
// make one viewer window follow another. The window keeps no symbol data: its status panes and its
// close box ask the editor through the hook table below, which all symbol windows share. Menus are
// built on first popup or in Realize, with the "FileMI" element as the sign that they exist. A
// dialog stores its answer before it announces its popdown. Observers turn cursor and map events
// into calls on the controlled window and drop their pointer to a window once it is destroyed.
const SYMViewEditorHooks kNoEditor{};
// Points at the empty table when nothing is installed, so callers test the entries and not the
// pointer. The table is not copied and has to outlive its installation.
const SYMViewEditorHooks* gEditor = &kNoEditor;
// Raised by each constructor and not lowered on destruction, so it counts windows made, not
// windows open.
int gWindowCount = 0;

// The upper bound Ok() gives the field check. The lower bound there is 1, which leaves -1 free to
// mean that no id was chosen.
const int kLargestSymbolId = 16777215;

// Turns null into an empty string, so the "%s" formats and strtol below do not receive a null
// pointer.
std::string Text(const char* text) { return text ? text : ""; }

// Climbs from the object to its enclosing project; null for a null object or one that stands
// outside a project.
TYRNProject* ProjectOf(const TYRNObject* object) {
  return object ? dynamic_cast<TYRNProject*>(object->FindAncestorMatchingClassName("TYRNProject")) : nullptr;
}

}  // namespace

// The built-in empty table is reported as null. Passing the answer back in later therefore
// restores exactly the state before the call.
const SYMViewEditorHooks* SYMSetViewEditorHooks(const SYMViewEditorHooks* hooks) {
  const SYMViewEditorHooks* former = gEditor == &kNoEditor ? nullptr : gEditor;
  gEditor = hooks ? hooks : &kNoEditor;
  return former;
}

// ------------------------------------------------------------------ the window

TYRNSYMView::TYRNSYMView(TYRNObject* parent, const char* name, TYRNObject* editor)
    : TYRNViewWindow(parent, name), editor(editor) {
  // The class is registered by the first window made in the process; later windows skip it.
  static int registered = 0;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNSYMView", "TYRNViewWindow", nullptr);
    registered = 1;
  }
  ++gWindowCount;
  // In the constructor this call runs this class's version, not an override further down. It needs
  // just the name, which the base constructor has already received.
  MakeUndoContextCurrent();
}

TYRNSYMView::~TYRNSYMView() = default;

void TYRNSYMView::DestroyRespond() {
  // Taking the callbacks off before dropping the pointer keeps the menu's later destruction from
  // calling MenuGoneCB on a window that is going away.
  if (contextMenu) contextMenu->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  contextMenu = nullptr;
  if (menuConfig) menuConfig->DestroyNow();
  menuConfig = nullptr;
  if (MessageBar* bar = GetMessageBar()) bar->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The manager is the window's own; the stations it lays out go with
  // the window's tool bar configuration.
  delete dockingManager;
  // This member is inherited, so it is cleared before the base class tears down its own part and
  // might look at it.
  dockingManager = nullptr;
  TYRNViewWindow::DestroyRespond();
}

int TYRNSYMView::GetWindowCount() { return gWindowCount; }

// The window's name selects the undo context, which is how edits made in one symbol window stay
// apart from those of another name.
void TYRNSYMView::MakeUndoContextCurrent() { TYRNUndoManager::SetCurrent(GetNameRef()); }

int TYRNSYMView::Activate() {
  // The context is switched before the base activation, so whatever that sets off already finds
  // this window's undo context.
  MakeUndoContextCurrent();
  return TYRNViewWindow::Activate();
}

void TYRNSYMView::OnFirstPopup(WUXWindow* window) {
  if (window && !window->FindElement("FileMI")) BuildMenuBar(window);
}

// Has no guard against running twice: a second call would add another Help menu. Both callers in
// this code look for "FileMI" first.
void TYRNSYMView::BuildMenuBar(WUXWindow* window) {
  if (!window) return;
  // Closing the window is the editor's close, which saves first.
  window->RemoveCallback(WUXCloseRequestEvent::Code, nullptr, EvAny, this, nullptr);
  // The removal above keeps a single handler on the window when the menu bar is built again, so
  // one close request is not handled twice.
  window->AddCallback(WUXCloseRequestEvent::Code, CloseRequestCB, EvImmediate, this, nullptr);
  // The configuration is read once and kept until DestroyRespond.
  if (!menuConfig) menuConfig = GUIConfig::ReadConfigFile("symmenu", "MenuGUIConfig");
  // Pairs with EndMenuChanges below; a return added between the two would leave the menu change
  // open.
  WUXMenuItem::StartMenuChanges(window);
  // If the file gave no menu configuration the cast yields null, and the window ends up with the
  // Help menu alone.
  if (auto* menus = dynamic_cast<MenuGUIConfig*>(menuConfig)) {
    menus->SetMenu(window);
    menus->CreateGUIItems(window);
  }
  auto* help = new WUXMenuItem(window, "HelpMI", wuxText, "@@Help", wuxEnd);
  auto* item = new WUXMenuItem(help, "HelpInfoMI", wuxText, "@@Help", wuxEnd);
  item->AddCallback(WUXSelectEvent::Code, HelpCB, EvNormal, this, nullptr);
  WUXMenuItem::EndMenuChanges();
}

// The docking manager is made on the first call and reused by later ones, while the tool bars
// themselves are built anew from the file.
TBToolbarConfig* TYRNSYMView::BuildToolbars() {
  if (!dockingManager) dockingManager = new TBDSManager(this);
  HeapText path(IMPFindFile("etc", "symtoolbars.cfg"));
  TBToolbarConfig* config = TBBuildSymbolToolbars(this, dockingManager, path.get(), !toolbarWarned);
  // The warning is given once per window.
  toolbarWarned = 1;
  // The areas are fetched after the tool bars are built, one for each of the four sides, and kept
  // in the member array.
  for (int side = 0; side < 4; ++side) dockAreas[side] = dockingManager->GetStationArea(side);
  return config;
}

// Pane names are lookup keys: UpdateStatusFields finds "Symbol Id" and "RepCode Desc" by this text
// and silently skips a pane it cannot find. The 6 passed below is the number of rows and has to
// change with the table.
MessageBar* TYRNSYMView::CreateMessageBar() {
  static const MessageBarPaneLayout kPanes[] = {
      {"Messages", "A Full Message Bar Description Component...", 0, 0},
      {"Zoom Scale", "12345678901234567890", 0, 1},
      {"CursorMessage", "R: 888 G: 888 B: 8888", 0, 1},
      {"Selection Value", "R: 888 G: 888 B: 8888", 0, 1},
      {"Symbol Id", "Symbol: 123456789 - Symbol Desc.", 0, 1},
      {"RepCode Desc", "RepCode: 123456789 - Simple Line", 0, 1},
  };
  return CreateMessageBarWithPanes(this, GetToolkitWindow(), 0, kPanes, 6);
}

void TYRNSYMView::Realize() {
  // Done before the toolkit window is checked, so the project knows this window even when there is
  // nothing to pop up yet.
  if (TYRNProject* project = ProjectOf(this)) project->SetViewWindow(this);
  WUXWindow* window = GetToolkitWindow();
  if (!window) return;
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  if (!window->FindElement("FileMI")) {
    BuildMenuBar(window);
  } else if (MessageBar* bar = GetMessageBar()) {
    // Removing the handler before adding it keeps one registration however often Realize runs, so
    // one event refreshes the panes once.
    bar->RemoveCallback(JMiscEvent::Code, StatusCB, EvAny, this, nullptr);
    bar->AddCallback(JMiscEvent::Code, StatusCB, EvNormal, this, nullptr);
  }
}

void TYRNSYMView::UpdateStatusFields() {
  MessageBar* bar = GetMessageBar();
  if (!bar) return;
  const char* description = nullptr;
  // Without an editor or a hook the id falls back to -1 and the pane reads "Symbol: None". An id
  // of 12 with the description "River" gives "Symbol: 12 - River".
  const int id = gEditor->currentSymbol && editor ? gEditor->currentSymbol(editor, &description) : -1;
  // Shared by both panes. A longer description is cut at 511 characters, and snprintf still ends
  // the text.
  char text[512];
  if (id < 0)
    std::snprintf(text, sizeof text, "Symbol: None");
  else
    std::snprintf(text, sizeof text, "Symbol: %i - %s", id, Text(description).c_str());
  if (MessageBarPane* pane = bar->FindPane("Symbol Id")) pane->SetText(text, 0);
  const char* code = gEditor->repCodeText && editor ? gEditor->repCodeText(editor) : nullptr;
  std::snprintf(text, sizeof text, "RepCode: %s", Text(code).c_str());
  if (MessageBarPane* pane = bar->FindPane("RepCode Desc")) pane->SetText(text, 0);
}

void TYRNSYMView::ViewPopup(int x, int y) {
  if (WUXPopupItem* menu = BuildViewPopup()) menu->Popup(x, y, 3);
}

// Builds the menu from the current state on each call, so the clipboard entries get the selection
// object of the map that is current now.
WUXPopupItem* TYRNSYMView::BuildViewPopup() {
  WUXWindow* window = GetToolkitWindow();
  if (!GetView() || !window) return nullptr;
  // Destroying the old menu may clear contextMenu through MenuGoneCB; the next line sets it again
  // either way.
  if (contextMenu) contextMenu->DestroyNow();
  contextMenu = new WUXPopupItem(window, "ViewPopupPI", wuxEnd);
  contextMenu->AddCallback(WObjectDestroyEvent::Code, MenuGoneCB, EvImmediate, this, nullptr);
  // An action that is not registered simply leaves its entry out of the menu.
  auto entry = [this](WUXParent* parent, const char* name, TYRNObject* target) {
    if (TYRNAction* action = FindAction(name)) action->CreatePopupItem(parent, target);
  };
  auto separator = [](WUXParent* parent) { new WUXPopupItem(parent, "SEPARATOR", wuxEnd); };
  separator(contextMenu);
  auto* shapes = new WUXPopupItem(contextMenu, "NewShapesPI", wuxText, "@NewShapes:New Shapes", wuxEnd);
  for (const char* name : {"NewPoints", "NewLine", "NewPolygon", "NewRectangleSquare", "NewEllipseCircle", "NewTrace"})
    entry(shapes, name, nullptr);
  separator(contextMenu);
  TYRNProject* project = ProjectOf(this);
  TYRNObject* map = project ? project->GetCurrentMap() : nullptr;
  // The cut, copy and paste entries act on this named child of the current map. Without a project
  // or a map they are created with a null target.
  TYRNObject* clipboard = map ? map->GetNamedChild("CLPBDSelection") : nullptr;
  for (const char* name : {"ShapeCut", "ShapeCopy", "ShapePaste"}) entry(contextMenu, name, clipboard);
  separator(contextMenu);
  entry(contextMenu, "OpenVecEditTools", nullptr);
  separator(contextMenu);
  entry(contextMenu, "SetRepCode", nullptr);
  return contextMenu;
}

void TYRNSYMView::CloseRequestCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSYMView*>(event->GetTarget());
  if (gEditor->closeView && self->editor)
    gEditor->closeView(self->editor);
  else
    // Without an editor to save first there is nothing to wait for.
    self->Popdown();
}

void TYRNSYMView::HelpCB(XOMEvent*) { WUXHtmlHelpSetTopic(NLSLookup("Vezide_Rozezi|Symbol_Editor"), nullptr); }

void TYRNSYMView::StatusCB(XOMEvent* event) { static_cast<TYRNSYMView*>(event->GetTarget())->UpdateStatusFields(); }

void TYRNSYMView::MenuGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNSYMView*>(event->GetTarget());
  // The source is compared because an older menu may report its end after a new one was built;
  // that must not clear the pointer to the new one.
  if (self->contextMenu == event->GetSource()) self->contextMenu = nullptr;
}

// ------------------------------------------------------------- the id dialog

SYMIdDialog::SYMIdDialog(WUXParent* parent, const ARTStyleList_t* symbols, int currentId, const char* description,
                         const char* prompt, int forNewSymbol)
    : symbols(symbols), startId(currentId), forNewSymbol(forNewSymbol) {
  window = new WUXWindow(parent, "AttrW", wuxTitle, "@@Attributes", wuxEnd);
  auto* area = new WUXArea(window, "AttrA", wuxEnd);
  auto* heading = new WUXLabel(area, "AttrL", wuxText,
                               prompt ? prompt : "@SymEdit-Label:Enter the attributes for the new symbol", wuxEnd);
  auto* idLabel = new WUXLabel(area, "GroupIdL", wuxText, "@SymEdit-GroupIdL:Current SymbolId:", wuxEnd);
  idLabel->Place(wuxTopAttach, heading, wuxEnd);
  auto* idNew = new WUXLabel(area, "Attr0L", wuxText, "@AttrNew:New:", wuxEnd);
  idNew->Place(wuxTopAttach, heading, wuxLeftAttach, idLabel, wuxEnd);
  char shown[32] = "";
  // A negative id leaves the field empty instead of showing -1.
  if (currentId >= 0) std::snprintf(shown, sizeof shown, "%i", currentId);
  idField = new WUXTextField(area, "GroupIDTF", wuxWidthInChars, 10, wuxText, shown, wuxEnd);
  idField->Place(wuxTopAttach, heading, wuxLeftAttach, idNew, wuxEnd);
  auto* textLabel = new WUXLabel(area, "StringL", wuxText, "@DescriptionL:Description:", wuxEnd);
  textLabel->Place(wuxTopAttach, idField, wuxEnd);
  auto* textNew = new WUXLabel(area, "Attr1L", wuxText, "@AttrNew:New:", wuxEnd);
  textNew->Place(wuxTopAttach, idField, wuxLeftAttach, textLabel, wuxEnd);
  descriptionField =
      new WUXTextField(area, "StringTF", wuxWidthInChars, 24, wuxText, description ? description : "", wuxEnd);
  descriptionField->Place(wuxTopAttach, idField, wuxLeftAttach, textNew, wuxEnd);
  // The role travels as the callback's data pointer: 1 arrives as non-null and means OK, 0 arrives
  // as null and means Cancel.
  const struct {
    const char* name;
    const char* text;
    intptr_t role;
  } kButtons[] = {{"OkB", "@@OK", 1}, {"CancelB", "@@Cancel", 0}};
  for (const auto& b : kButtons)
    window->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                            ButtonCB, wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(b.role),
                            wuxEnd);
  // The null data makes the close box take the same way as the Cancel button.
  window->AddCallback(WUXCloseRequestEvent::Code, ButtonCB, EvImmediate, this, nullptr);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

SYMIdDialog::~SYMIdDialog() {
  if (WUXWindow* shown = window) {
    // The member is cleared and the callbacks are removed first, so the window cannot call into a
    // dialog that is gone. Deletion is deferred so that an event still being handled by the window
    // can finish.
    window = nullptr;
    shown->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    shown->RequestDeferredDelete();
  }
}

int SYMIdDialog::Ok() {
  if (!idField || !ValidateIntField(idField, 1, kLargestSymbolId, 1)) return 0;
  const int id = static_cast<int>(std::strtol(Text(idField->GetText()).c_str(), nullptr, 10));
  // A new symbol needs an id of its own; an existing one may keep its own
  // id but not take another symbol's.
  const int keepsItsOwn = !forNewSymbol && id == startId;
  // Say startId is 7. For a new symbol 7 counts as taken even if the list lacks it. For an
  // existing symbol 7 passes without a look at the list, while 8 is refused if the list holds it.
  // With a null list just the startId rule is left.
  const int taken = (forNewSymbol && id == startId) || (!keepsItsOwn && symbols && ARTSymbolExist(symbols, id));
  if (taken) {
    // Clears an id left from an earlier OK, so a refused entry cannot be read as the answer.
    chosenId = -1;
    ShowWarningWindow(window ? window->GetDisplay() : nullptr, "@@Warning",
                      NLSLookup("@SymEdit-IDAlreadyUsed:There is already a symbol\nbearing the Id you gave.\nPlease "
                                "enter a new Id."));
    return 0;
  }
  // Id and description are stored before Close, because listeners read them while handling the
  // popdown event.
  chosenId = id;
  chosenDescription = Text(descriptionField->GetText());
  Close();
  return 1;
}

void SYMIdDialog::Cancel() {
  // Only the id is reset; the description keeps its former value, so a reader has to test the id
  // first.
  chosenId = -1;
  Close();
}

// The window is popped down but lives on until the destructor, so its fields can still be reached
// from the popdown handler.
void SYMIdDialog::Close() {
  if (window) window->Popdown();
  SendEvent(new WUXPopdownEvent(this));
}

void SYMIdDialog::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<SYMIdDialog*>(event->GetTarget());
  if (event->GetUserData())
    self->Ok();
  else
    self->Cancel();
}

// ------------------------------------------------------------- the observers

TYRNViewObserver::TYRNViewObserver(TYRNObject* parent, const char* name, TYRNViewWindow* observed,
                                   TYRNViewWindow* controlled)
    : TYRNObserver(parent, name, observed), observed(observed), controlled(controlled) {
  static int registered = 0;
  if (!registered) {
    // The two derived observers inherit this constructor and have none of their own, so their
    // classes are registered here too.
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNViewObserver", "TYRNObserver", nullptr);
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMainViewObserver", "TYRNViewObserver", nullptr);
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNZoomViewObserver", "TYRNViewObserver", nullptr);
    registered = 1;
  }
  if (observed) {
    observed->Attach(this, JCursorPositionChangedEvent::Code, EvNormal);
    observed->Attach(this, JCurrentMapChangedEvent::Code, EvNormal);
  }
  // Either window may go first: the observer then forgets it.
  for (TYRNViewWindow* window : {observed, controlled})
    if (window) window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
}

TYRNViewObserver::~TYRNViewObserver() {
  // A window destroyed earlier was set to null by WindowGoneCB, so detaching touches just the
  // windows that are left.
  if (observed) {
    observed->Detach(this, JCursorPositionChangedEvent::Code);
    observed->Detach(this, JCurrentMapChangedEvent::Code);
  }
  for (TYRNViewWindow* window : {observed, controlled})
    if (window) window->RemoveCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvAny, this, nullptr);
  observed = nullptr;
  controlled = nullptr;
}

void TYRNViewObserver::WindowGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNViewObserver*>(event->GetTarget());
  // Two separate tests, since one window may stand in both roles and then has to be forgotten in
  // both.
  if (event->GetSource() == self->observed) self->observed = nullptr;
  if (event->GetSource() == self->controlled) self->controlled = nullptr;
}

// Events from other senders are dropped, which includes late ones after the observed window is
// gone. The calls are virtual, so the main and zoom observers add their own behaviour here.
void TYRNViewObserver::Notify(TYRNObject* sender, XOMEvent* event) {
  if (!event || sender != observed) return;
  if (event->GetCode() == JCursorPositionChangedEvent::Code) OnCursorPositionChanged(sender, event);
  if (event->GetCode() == JCurrentMapChangedEvent::Code) OnCurrentMapChanged(sender, event);
}

void TYRNViewObserver::OnCursorPositionChanged(TYRNObject* sender, XOMEvent*) {
  auto* from = dynamic_cast<TYRNViewWindow*>(sender);
  TKVCursor* cursor = from ? from->GetCursor() : nullptr;
  TKVCursor* target = controlled ? controlled->GetCursor() : nullptr;
  if (!cursor || !target) return;
  double x = 0, y = 0;
  // Outside a map area the paper position is copied as it is. Inside one the position goes from
  // geographic coordinates through the controlled window's georeference back to paper, and a
  // failure on the way leaves the target cursor where it was.
  if (!from->GetArea()) {
    cursor->GetPosition(&x, &y);
  } else {
    double gx = 0, gy = 0;
    auto* fromArea = dynamic_cast<TYRNMapArea*>(cursor->GetGeoPosition(&gx, &gy, from->GetArea()));
    if (!fromArea) return;
    TYRNMapArea* area = controlled->GetArea();
    // A controlled window without an area of its own uses the area its cursor's geographic
    // position is reported in.
    if (!area) {
      double ax = 0, ay = 0;
      area = dynamic_cast<TYRNMapArea*>(target->GetGeoPosition(&ax, &ay, nullptr));
    }
    if (!area) return;
    TYRNGeoref* source = fromArea->GetGeorefRef();
    TYRNGeoref* destination = area->GetGeorefRef();
    // Coordinates are converted in place, and only between georeferences that are not compatible;
    // if one of them is missing they are used unchanged.
    if (source && destination && !source->IsGeosysCompatible(destination) &&
        !source->GeorefToGeoref(gx, gy, destination, &gx, &gy))
      return;
    if (!area->GeorefToPaper(gx, gy, &x, &y)) return;
  }
  // With the target at (10.2, 5.7), a new position of (10.9, 5.1) truncates to the same (10, 5)
  // and is dropped, while (11.0, 5.1) moves it. Truncation goes toward zero, so -0.4 and 0.4 also
  // count as equal.
  double tx = 0, ty = 0;
  target->GetPosition(&tx, &ty);
  // A move within the same paper unit is no move: the windows would
  // otherwise keep echoing each other's rounding.
  if (std::trunc(x) == std::trunc(tx) && std::trunc(y) == std::trunc(ty)) return;
  target->SetPosition(x, y);
}

void TYRNViewObserver::OnCurrentMapChanged(TYRNObject* sender, XOMEvent*) {
  auto* from = dynamic_cast<TYRNViewWindow*>(sender);
  if (!from || !controlled) return;
  controlled->ShowArea(from->GetMap(), from->GetArea());
  // Re-centring follows ShowArea so that it works on the newly shown map.
  if (TYRNWUXView* view = controlled->GetView()) view->RecentreAndPush();
}

void TYRNViewObserver::KeepCursorVisible() {
  TYRNWUXView* view = controlled ? controlled->GetView() : nullptr;
  TKVCursor* cursor = controlled ? controlled->GetCursor() : nullptr;
  if (!view || !cursor) return;
  double x = 0, y = 0;
  cursor->GetPosition(&x, &y);
  int rx = 0, ry = 0;
  if (!view->MapToRaster(x, y, &rx, &ry)) return;
  const XOMRect port = view->GetViewport();
  // The edges count as inside: with x 0 and width 100, column 100 is still visible and column 101
  // re-centres the view.
  const int inside = rx >= port.x && rx <= port.x + port.width && ry >= port.y && ry <= port.y + port.height;
  if (!inside) view->RecentreAndPush();
}

void TYRNMainViewObserver::OnCursorPositionChanged(TYRNObject* sender, XOMEvent* event) {
  // The base call moves the cursor first; the visibility check then judges its new place.
  TYRNViewObserver::OnCursorPositionChanged(sender, event);
  KeepCursorVisible();
}

void TYRNZoomViewObserver::OnCursorPositionChanged(TYRNObject* sender, XOMEvent* event) {
  TYRNViewObserver::OnCursorPositionChanged(sender, event);
  auto* from = dynamic_cast<TYRNViewWindow*>(sender);
  if (!from || !controlled) return;
  // A window without an area counts as showing the same one, so the view is held back just when
  // both have areas and these differ.
  const int sameArea = !from->GetArea() || !controlled->GetArea() || from->GetArea() == controlled->GetArea();
  auto* zoom = dynamic_cast<TYRNZoomView*>(controlled);
  // A locked zoom window still gets the cursor but is not scrolled. A controlled window of another
  // class has no lock and follows.
  if (sameArea && !(zoom && zoom->IsLocked())) KeepCursorVisible();
}

void TYRNZoomViewObserver::OnCurrentMapChanged(TYRNObject* sender, XOMEvent* event) {
  OnCursorPositionChanged(sender, event);
  auto* from = dynamic_cast<TYRNViewWindow*>(sender);
  if (!from || !controlled) return;
  auto* zoom = dynamic_cast<TYRNZoomView*>(controlled);
  // The lock holds while both windows show an area or neither does. If one has an area and the
  // other does not, even a locked window takes over the map.
  const int bothOrNeither = (from->GetArea() != nullptr) == (controlled->GetArea() != nullptr);
  if (zoom && zoom->IsLocked() && bothOrNeither) return;
  TYRNViewObserver::OnCurrentMapChanged(sender, event);
}
