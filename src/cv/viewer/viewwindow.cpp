// The viewer window: building, layout, scroll bars, areas, events and the
// project's parse tree.
#include "cv/viewer/viewwindow.h"

#include <strings.h>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnundo.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedvectortoolsgui.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shellbase/scriptrun.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/tyrnfinder.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "wux/diagnostics.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/window.h"

namespace {

// Builds and runs a viewer window: a toolkit window with a drawing pixmap, scroll bars, docked
// tool areas and a message bar. Build makes the elements once; ShowArea then swaps views through
// SetView and keeps one viewport record per map and area, so that returning to an area restores
// its place. ResizeElements fits the contents to the window, RecalculateWindow fits the window to
// the pixmap, and both reach FitScrollBars. Callbacks carry the window as their target, and most
// go through HandleEvent. Parts made elsewhere are reached through a hook table whose null entries
// skip the step.
const TYRNViewWindowHooks kNoSeams{};
const TYRNViewWindowHooks* gSeams = nullptr;
const TYRNViewWindowHooks& Seams() { return gSeams ? *gSeams : kNoSeams; }

const int kDefaultPixmapSize = 512;

// Only -1 stands for the default size; any other value is passed through unchanged.
int DefaultSize(int size) { return size == -1 ? kDefaultPixmapSize : size; }

// Starts at the parent, so a project passed in does not find itself; the nearest project above
// wins.
TYRNProject* ProjectOf(const TYRNObject* object) {
  for (TYRNObject* p = object ? object->GetParent() : nullptr; p; p = p->GetParent())
    if (auto* project = dynamic_cast<TYRNProject*>(p)) return project;
  return nullptr;
}

TYRNProject* CurrentProject() {
  TKVApp* app = GetTKVApp();
  return app ? app->GetProject(0) : nullptr;
}

WUXElement* MessageBarElement(MessageBar* bar) { return bar; }

int IsShown(const WUXElement* element) { return element && element->IsVisible(); }

// The raster extent of the view's area, or of its whole raster without an
// area: x0..x1 and y0..y1 in view-layer raster coordinates.
struct Extent {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// Maps two opposite corners of the area's paper rectangle to raster coordinates. Without an area
// or a view layer the extent runs from 0 to the full raster size.
Extent RasterExtent(TYRNWUXView* view) {
  Extent e;
  TYRNMapArea* area = view->GetMapArea();
  TYRNViewLayer* layer = view->GetViewLayerRef();
  if (area && layer) {
    const ANCRect paper = area->GetPaperRect();
    double fx = 0, fy = 0, sx = 0, sy = 0;
    layer->MapToRaster(paper.x0, paper.y0, &fx, &fy);
    layer->MapToRaster(paper.x1, paper.y1, &sx, &sy);
    // Raster rows grow downward while paper y grows upward: the first
    // corner is the bottom one.
    e.x0 = std::max(0.0, fx);
    e.x1 = sx;
    // If the bottom corner maps to row 900 and the top one to row 100, the extent is 100 to 900. A
    // top edge above the raster, say row -20, is held at 0.
    e.y0 = std::max(0.0, sy);
    e.y1 = fy;
    return e;
  }
  e.x1 = view->GetRasterXSize();
  e.y1 = view->GetRasterYSize();
  return e;
}

// A bar value from a raster coordinate, held inside the int range.
int ToBarValue(double value) {
  // Converting a value that is not finite, or is outside the int range, to int is undefined in
  // C++, so both cases are settled before the cast. A NaN or an infinity becomes 0.
  if (!std::isfinite(value)) return 0;
  if (value > 2147483647.0) return 2147483647;
  if (value < -2147483647.0) return -2147483647;
  return static_cast<int>(value);
}

}  // namespace

// The pointer is kept, not the table's contents, so the table must outlive its installation. After
// null, Seams() answers the empty table, whose entries are all null.
const TYRNViewWindowHooks* TYRNSetViewWindowHooks(const TYRNViewWindowHooks* seams) {
  const TYRNViewWindowHooks* former = gSeams;
  gSeams = seams;
  return former;
}

// ------------------------------------------------------------------ life

TYRNViewWindow::TYRNViewWindow(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  // The class is registered once per process, when the first window is constructed; from then on
  // the registry can make such windows by name.
  static int registered = 0;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNViewWindow", "TYRNObject", CreateTYRNViewWindow);
    registered = 1;
  }
  // No element exists yet, so these calls only store the preferences in the flags. Build may clear
  // some of them again through InitOverviewState, CreateProjectView and InitButconBarState.
  SetButconBarState(TKVAppPreferences::GetShowButtonBar());
  ShowProjectView(TKVAppPreferences::GetShowTreeList());
  ShowMessageBar(TKVAppPreferences::GetShowMessageBar(), 0);
  ShowOverview(TKVAppPreferences::GetShowOverviewWindow());
  if (GetParent()) TYRNUndoManager::SetCurrent(GetParent()->GetClassName());
}

TYRNViewWindow::~TYRNViewWindow() {
  UnwatchRecordSubjects();
  mapViews.DestroyContents();
  // After DestroyRespond the title is already null, and freeing null does nothing.
  free(title);
}

// Takes the window apart. For the objects it destroys, the pattern is to copy the pointer, clear
// the member and then destroy, so that code run by the destruction finds null rather than an
// object half gone. Callbacks are taken off watched objects that live on, because they would
// otherwise call a window that no longer exists.
void TYRNViewWindow::DestroyRespond() {
  UnwatchArea();
  RemoveMapCallbacks();
  if (vectorToolsPanel) {
    TYRNObject* panel = vectorToolsPanel;
    vectorToolsPanel = nullptr;
    // With its callbacks removed first, the panel's destruction does not come back through
    // VectorToolsGoneCB.
    panel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    panel->DestroyNow();
  }
  // The machine is only forgotten here, not destroyed. From now on AttachPedObserver does nothing.
  editMachine = nullptr;
  if (pixmap) pixmap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (xScrollBar) xScrollBar->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (yScrollBar) yScrollBar->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (messageBar) {
    WUXElement* bar = MessageBarElement(messageBar);
    messageBar = nullptr;
    if (bar->GetParent()) bar->GetParent()->RemoveElement(bar);
    bar->DestroyNow();
  }
  // The view draws on the pixmap: it goes before the toolkit window.
  if (TYRNWUXView* shown = view) {
    // This must run while view is still set: RemoveViewCallbacks returns at once for a null view,
    // and the map and cursor would then keep calling this window.
    RemoveViewCallbacks();
    view = nullptr;
    shown->DestroyNow();
  }
  if (toolkitWindow) {
    WUXWindow* window = toolkitWindow;
    toolkitWindow = nullptr;
    // These elements sit inside the toolkit window, so their pointers are dropped together with
    // it, before it is destroyed.
    pixmap = nullptr;
    workingArea = nullptr;
    xScrollBar = yScrollBar = nullptr;
    window->Popdown();
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
  }
  if (subclassElement) {
    WUXElement* element = subclassElement;
    subclassElement = nullptr;
    element->DestroyNow();
  }
  RemoveCallback(JActiveObjectChangedEvent::Code, EventCB, EvAny, this, nullptr);
  if (watchedUndo) watchedUndo->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedUndo = nullptr;
  if (TKVApp* app = GetTKVApp()) app->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (subclassObject) {
    TYRNObject* object = subclassObject;
    subclassObject = nullptr;
    object->DestroyNow();
  }
  // The records name the watched maps and areas, so the callbacks have to come off before the
  // records are deleted in the next step.
  UnwatchRecordSubjects();
  mapViews.DestroyContents();
  free(title);
  title = nullptr;
  if (buttonBarHolder) {
    TYRNObject* holder = buttonBarHolder;
    buttonBarHolder = nullptr;
    holder->DestroyNow();
  }
  dockingManager = nullptr;
  if (attachedPanel) {
    TYRNObject* panel = attachedPanel;
    attachedPanel = nullptr;
    panel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    panel->DestroyNow();
  }
  updateItem = nullptr;
  view = nullptr;
  viewMap = nullptr;
  TYRNProject* project = ProjectOf(this);
  // The window may have been made the viewer window of a project that is not above it in the tree;
  // the application's current project is then tried instead.
  if (!project || project->GetViewWindow() != this) project = CurrentProject();
  // Cleared only when the project still points here; another window that has taken over stays in
  // place.
  if (project && project->GetViewWindow() == this) project->SetViewWindow(nullptr);
  TYRNObject::DestroyRespond();
}

// ----------------------------------------------------------------- hooks

void TYRNViewWindow::CreateEditMachine() {
  // An existing machine is kept. Build calls this before any view exists, so the machine is first
  // told of no view, and SetView hands it the real one later.
  if (!editMachine && Seams().createEditMachine) editMachine = Seams().createEditMachine(this);
  AttachPedObserver(nullptr, nullptr, nullptr);
}

void TYRNViewWindow::AttachPedObserver(TYRNWUXView* oldView, TYRNWUXView* newView, TKVCursor* cursor) {
  if (editMachine && Seams().attachPedObserver) Seams().attachPedObserver(editMachine, oldView, newView, cursor);
}

WUXWindow* TYRNViewWindow::CreateToolkitWindow(WUXParent* parent, int x, int y) {
  char* windowName = HSPrintf("ViewW-%s", GetNameRef() ? GetNameRef() : "");
  WUXResList resources(wuxKeyFromList, wuxText, title ? title : "", wuxPopdownWindow, 0, wuxResizable, 3, wuxMargin, 0);
  // Only positive offsets are handed to the toolkit, held to the parent's last pixel: on a parent
  // 1920 wide, an x of 2500 becomes 1919. The -1 of an unsaved position sets no offset.
  if (x > 0 || y > 0) {
    const int maxX = parent ? parent->GetXSize() - 1 : x;
    const int maxY = parent ? parent->GetYSize() - 1 : y;
    if (x > 0) resources.AddInt(wuxXOff, std::min(x, maxX));
    if (y > 0) resources.AddInt(wuxYOff, std::min(y, maxY));
  }
  auto* window = new WUXWindow(parent, windowName, resources);
  free(windowName);
  window->AddCallback(WUXCloseRequestEvent::Code, EventCB, EvImmediate, this, nullptr);
  return window;
}

// Called by Activate each time it finds the window not showing, so a body put here can run more
// than once in the window's life.
void TYRNViewWindow::OnFirstPopup(WUXWindow*) {}
void TYRNViewWindow::HookOne(void*) {}
// The constructor may have set this flag from the preferences; this window builds no overview, so
// the flag goes back to 0.
void TYRNViewWindow::InitOverviewState() { hasOverview = 0; }
void TYRNViewWindow::CreateWorkingAreaContents() {}
// No project pane is made here, so the flag is cleared and the layout gives the whole width to the
// view.
void TYRNViewWindow::CreateProjectView(WUXParent*, int) { hasProjectView = 0; }
// With no manager buttonBarHolder stays null, and HandDisplayToolbar then does nothing.
TYRNObject* TYRNViewWindow::CreateToolbarManager() { return nullptr; }

void TYRNViewWindow::CreateUpdateItem() {
  if (Seams().createUpdateItem) updateItem = Seams().createUpdateItem(this);
}

void TYRNViewWindow::Redraw() {
  // Sizes come before places, since PlaceElements attaches each element to the edge of a
  // neighbour.
  ResizeElements();
  PlaceElements();
}

MessageBar* TYRNViewWindow::CreateMessageBar() {
  return Seams().createMessageBar ? Seams().createMessageBar(this, toolkitWindow) : nullptr;
}

// Clears the preference the constructor stored. CreateTYRNViewWindow can set it again from a saved
// project after Build.
void TYRNViewWindow::InitButconBarState() { hasButconBar = 0; }

void TYRNViewWindow::UpdateSensitivity() {
  if (!updateItem || !Seams().updateSensitivity) return;
  TYRNMap* map = GetMap();
  // The hook gets the project pane's default object and the object the map links as active; either
  // can be null.
  Seams().updateSensitivity(updateItem, GetDefaultObject(), map ? map->GetLink("MapActiveObjectLink", 0) : nullptr);
}

TYRNObject* TYRNViewWindow::GetDefaultObject() {
  if (!projectView) return nullptr;
  // Without the hook the tab counts as 0, which selects the tree list's object.
  const int tab = Seams().projectViewTab ? Seams().projectViewTab(this) : 0;
  return GetNamedChild(tab == 1 ? "MapFileListDefaultObject" : "MapTreeListDefaultObject");
}

void TYRNViewWindow::MakeUndoContextCurrent() {
  if (GetParent()) TYRNUndoManager::SetCurrent(GetParent()->GetClassName());
}

void TYRNViewWindow::UpdateTitle() {
  // The direct parent must be the project here, unlike in ProjectOf, which climbs further up.
  // Otherwise the title falls back to the application's install name.
  TYRNProject* project = dynamic_cast<TYRNProject*>(GetParent());
  if (view && project && view->GetTYRNMap()) {
    view->SetName("View");
    const char* path = project->GetPath();
    const char* base = path ? path : "";
    // Keeps what follows the last slash or backslash, whichever comes later: "/data/site.pix"
    // gives "site.pix".
    for (const char* p = base; *p; ++p)
      if (*p == '/' || *p == '\\') base = p + 1;
    char* text = HSPrintf("%s: %s", base, view->GetTYRNMap()->GetNameRef());
    if (toolkitWindow) toolkitWindow->SetText(text, 0);
    free(text);
    return;
  }
  if (view) view->ClearOutside(nullptr);
  TKVApp* app = GetTKVApp();
  if (toolkitWindow) toolkitWindow->SetText(app && app->GetInstallName() ? app->GetInstallName() : "", 0);
}

int TYRNViewWindow::Activate() {
  if (!toolkitWindow) return 0;
  // Done before the window shows, so that the project already names it as the viewer window when
  // it appears.
  if (TYRNProject* project = ProjectOf(this)) project->SetViewWindow(this);
  if (!toolkitWindow->IsShowing()) OnFirstPopup(toolkitWindow);
  // The window takes the size of its pixmap and bars before it shows: the
  // first size, from its children as built (tool bars in one long row),
  // would place it for a width it does not keep.
  if (!toolkitWindow->IsRealized()) {
    // The shell is realized first because Resize and the layout steps test for a realized window.
    // The recalculation here runs only on the first activation.
    toolkitWindow->RealizeShell();
    RecalculateWindow();
  }
  toolkitWindow->Popup(0, static_cast<WUXWindow*>(nullptr));
  return 1;
}

void TYRNViewWindow::HookTwo(void*, void*) {}

// -------------------------------------------------------------- building

namespace {

// Where top-level viewer windows live: the application's display, else
// the process's primary one.
WUXParent* ToolkitParent() {
  TKVApp* app = GetTKVApp();
  if (app && app->GetDisplay()) return app->GetDisplay();
  return WUGetPrimaryDisplay();
}

char* CopyText(const char* text) { return text ? strdup(text) : nullptr; }

}  // namespace

// Makes the toolkit elements on the first call and hands later calls to Rebuild, which keeps them.
// The order counts: the working area's contents decide which container takes the pixmap, and the
// pixmap must exist before ShowArea, which refuses a map without one.
void TYRNViewWindow::Build(TYRNObject* parent, TYRNMap* map, TYRNMapArea* area, const char* text, int width, int height,
                           int x, int y) {
  if (toolkitWindow) {
    Rebuild(parent, text, map, area, width, height, x, y);
    return;
  }
  if (parent && parent != GetParent()) ChangeParent(parent);
  // Copied before the old title is freed, because the text passed in may be that title.
  char* copy = CopyText(text);
  free(title);
  title = copy;
  width = DefaultSize(width);
  height = DefaultSize(height);

  toolkitWindow = CreateToolkitWindow(ToolkitParent(), x, y);
  workingArea = new WUXArea(toolkitWindow, "MainWorkingArea", wuxResizable, 3, wuxFrame, 1, wuxMargin, 0);
  if (TYRNProject* project = ProjectOf(this)) project->SetViewWindow(this);

  CreateWorkingAreaContents();
  // When CreateWorkingAreaContents made a split area, bars and pixmap go into its right pane and
  // the project view into its left one; otherwise both use the working area itself.
  WUXParent* container = splitArea && splitArea->right ? static_cast<WUXParent*>(splitArea->right) : workingArea;
  xScrollBar = new WUXScrollBar(container, "XPixmapS", wuxOrientation, 1, wuxResizable, 1, WUXScrollBar::OptionsKey, 1);
  yScrollBar = new WUXScrollBar(container, "YPixmapS", wuxOrientation, 2, wuxResizable, 2, WUXScrollBar::OptionsKey, 1);
  xScrollBar->Resize(width, xScrollBar->GetYSize());
  yScrollBar->Resize(yScrollBar->GetXSize(), height);
  // Both bars start hidden; FitScrollBars shows them when the raster is larger than the pixmap.
  xScrollBar->SetVisible(0);
  yScrollBar->SetVisible(0);
  pixmap = new WUXPixmap(container, "ViewP", wuxBackingStore, 1, wuxResizable, 3);
  // The requested size is the pixmap's, not the window's. RecalculateWindow later works out the
  // window around it.
  pixmap->Resize(width, height);
  pixmap->Place(wuxLeftFlush, 1, wuxTopFlush, 1);

  CreateProjectView(splitArea && splitArea->left ? static_cast<WUXParent*>(splitArea->left) : workingArea, height);
  InitOverviewState();
  CreateEditMachine();
  CreateUpdateItem();
  buttonBarHolder = CreateToolbarManager();
  InitButconBarState();

  // A harmless range until a view is shown; FitScrollBars then sets the raster's own range.
  xScrollBar->SetValues(0, 1, 1, 1, 0, 0);
  yScrollBar->SetValues(0, 1, 1, 1, 0, 0);

  messageBar = CreateMessageBar();
  if (messageBar) MessageBarElement(messageBar)->SetVisible(hasMessageBar);
  // Without a map this leaves the window with no view and hidden scroll bars, and the rest of the
  // setup still runs.
  ShowArea(map, area);
  PlaceElements();

  watchedUndo = TYRNUndoManager::Get();
  // The manager's end is watched too: HandleEvent then clears watchedUndo, so DestroyRespond does
  // not use a manager that has gone.
  if (watchedUndo) {
    watchedUndo->AddCallback(JUndoChangedEvent::Code, EventCB, EvUrgent, this, nullptr);
    watchedUndo->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, nullptr);
  }
  AddCallback(JActiveObjectChangedEvent::Code, EventCB, EvNormal, this, nullptr);
  toolkitWindow->AddCallback(WUXRealizeEvent::Code, EventCB, EvLow, this, nullptr);
  toolkitWindow->AddCallback(WUXGeometryEvent::Code, EventCB, EvLow, this, nullptr);
  toolkitWindow->AddCallback(WUXGainFocusEvent::Code, EventCB, EvImmediate, this, nullptr);
  // Both kinds of bar event lead to ScrollCB, which reads the bar's current value, so it does not
  // matter which one arrives.
  for (WUXScrollBar* bar : {xScrollBar, yScrollBar}) {
    bar->AddCallback(WUXValueChangedEvent::Code, ScrollCB, EvNormal, this, nullptr);
    bar->AddCallback(WUXSelectEvent::Code, ScrollCB, EvNormal, this, nullptr);
  }
  pixmap->AddCallback(WUXButtonPressEvent::Code, EventCB, EvImmediate, this, nullptr);
  pixmap->AddCallback(WUXEnterEvent::Code, EventCB, EvUrgent, this, nullptr);
  pixmap->AddCallback(WUXLeaveEvent::Code, EventCB, EvUrgent, this, nullptr);
  pixmap->AddCallback(WUXMouseWheelMotionEvent::Code, EventCB, EvUrgent, this, nullptr);

  if (Seams().fillScaleTable) Seams().fillScaleTable(this);
}

// Reuses the built elements for another map, title, size or place. It does nothing before Build
// has made the toolkit window.
void TYRNViewWindow::Rebuild(TYRNObject* parent, const char* text, TYRNMap* map, TYRNMapArea* area, int width,
                             int height, int x, int y) {
  if (!toolkitWindow) return;
  WUXParent* screen = toolkitWindow->GetParent();
  if (screen && x > 0) x = std::min(x, screen->GetXSize() - 1);
  if (screen && y > 0) y = std::min(y, screen->GetYSize() - 1);
  char* copy = CopyText(text);
  free(title);
  title = copy;
  width = DefaultSize(width);
  height = DefaultSize(height);
  Reparent(parent);
  ShowArea(map, area);
  if (Seams().clearOverview) Seams().clearOverview(this);
  toolkitWindow->SetText(title ? title : "", 0);
  // Both coordinates must be positive, and at least one must differ from the present position, for
  // the window to move.
  if (x > 0 && y > 0 && (x != toolkitWindow->GetXOff() || y != toolkitWindow->GetYOff())) toolkitWindow->Move(x, y);
  if (pixmap && (width != pixmap->GetXSize() || height != pixmap->GetYSize())) {
    // The window changes by the difference the pixmap needs. A window 700 wide with a pixmap of
    // 512 and a wanted width of 600 becomes 700 + 600 - 512 = 788.
    Resize(toolkitWindow->GetXSize() + width - pixmap->GetXSize(),
           toolkitWindow->GetYSize() + height - pixmap->GetYSize());
    Redraw();
  }
}

void TYRNViewWindow::Reparent(TYRNObject* parent) {
  if (parent == GetParent()) return;
  ChangeParent(parent);
  // Told only after the parent has changed, so the hook sees the new one.
  if (Seams().projectViewReparented) Seams().projectViewReparented(this);
}

void TYRNViewWindow::Popdown() {
  if (toolkitWindow) toolkitWindow->Popdown();
}

void TYRNViewWindow::Move(int x, int y) {
  // A coordinate of 0 or less means no position, and then neither axis is moved.
  if (!toolkitWindow || x <= 0 || y <= 0) return;
  if (x == toolkitWindow->GetXOff() && y == toolkitWindow->GetYOff()) return;
  toolkitWindow->Move(x, y);
}

void TYRNViewWindow::Resize(int width, int height) {
  Debug("<TYRNViewWindow::Resize(%d,%d)>\n", width, height);
  // Before the window is realized the request is dropped; its first size comes from
  // RecalculateWindow.
  if (!toolkitWindow || !toolkitWindow->IsRealized()) return;
  if (width == toolkitWindow->GetXSize() && height == toolkitWindow->GetYSize()) return;
  toolkitWindow->Resize(width, height);
}

// ---------------------------------------------------------------- flags

void TYRNViewWindow::SetButconBarState(int on) {
  // Reduced to 0 or 1 first, so that the comparison with the stored flag also works for other
  // nonzero values.
  on = on != 0;
  if (on == hasButconBar) return;
  hasButconBar = on;
  // Without any docking area there is nothing to show or hide; the flag alone is kept for Build's
  // steps and Serialize.
  if (!dockingManager && !dockAreas[0] && !dockAreas[1] && !dockAreas[2] && !dockAreas[3]) return;
  for (WUXElement* area : dockAreas)
    if (area) area->SetVisible(on);
  if (toolkitWindow && toolkitWindow->IsRealized()) Redraw();
}

void TYRNViewWindow::ShowProjectView(int on) {
  on = on != 0;
  if (on == hasProjectView) return;
  hasProjectView = on;
  // Before the split area exists only the flag changes, and LayOutSplitArea reads it later.
  if (!splitArea || !splitArea->left) return;
  splitArea->left->SetVisible(on);
  if (!toolkitWindow || !toolkitWindow->IsRealized()) return;
  // The window keeps its size and place on the screen: the view takes the
  // pane's room when the pane goes and gives it back when it comes.
  ArrangeWorkingArea();
}

void TYRNViewWindow::SetToolbarState(int on) { ShowProjectView(on); }

void TYRNViewWindow::ShowMessageBar(int on, int relayout) {
  on = on != 0;
  if (on == hasMessageBar) return;
  hasMessageBar = on;
  if (messageBar) MessageBarElement(messageBar)->SetVisible(on);
  // A caller that lays the window out itself passes relayout 0; the constructor does so as well,
  // having no window yet.
  if (relayout && toolkitWindow && toolkitWindow->IsRealized()) Redraw();
}

void TYRNViewWindow::ShowOverview(int on) {
  on = on != 0;
  if (on == hasOverview) return;
  hasOverview = on;
  if (overviewHolder) overviewHolder->SetVisible(on);
  // The overview sits under the project view in the left pane, so without that pane, or while the
  // window is down, only the flag and the holder's visibility change.
  if (!hasProjectView || !projectView || !splitArea || !toolkitWindow || !toolkitWindow->IsShowing()) return;
  ArrangeWorkingArea();
  // Cleared before it may be filled again, so an overview switched off keeps no old picture and
  // one switched on starts afresh.
  if (Seams().clearOverview) Seams().clearOverview(this);
  if (view && on && Seams().showOverview) Seams().showOverview(this, view, GetMap(), GetArea());
}

// ---------------------------------------------------------------- layout

namespace {

// Index order of the docking sides, 0 to 3, as used by dockAreas and the layout loops. The names
// serve the debug traces only.
const char* const kSideNames[4] = {"North", "West", "South", "East"};

}  // namespace

// A hidden area answers null like a missing one, so the layout code gives it no room.
WUXElement* TYRNViewWindow::DockArea(int side) const {
  WUXElement* area = dockAreas[side];
  return area && area->IsVisible() ? area : nullptr;
}

int TYRNViewWindow::DockHeightAt(int side, int width) const {
  WUXElement* area = DockArea(side);
  if (!area) return 0;
  TBDockingStation* station = dockingManager ? dockingManager->FindStation(side) : nullptr;
  // A station can say how high its rows become at a given width before it is resized. An area that
  // does not belong to the station counts with its present height.
  return station && station->GetArea() == area ? station->HeightAt(width) : area->GetYSize();
}

// Chains the elements by attachment: the top area first, the left one and the working area below
// it, the right one beside the working area and the bottom one under it. An absent neighbour is
// replaced by the window's edge.
void TYRNViewWindow::PlaceElements() {
  Debug("<TYRNViewWindow::PlaceElements>\n");
  if (!workingArea) return;
  WUXElement* north = DockArea(0);
  WUXElement* west = DockArea(1);
  WUXElement* south = DockArea(2);
  WUXElement* east = DockArea(3);
  if (north) {
    north->Place(wuxLeftFlush, 1, wuxTopFlush, 1);
    if (west) {
      west->Place(wuxTopAttach, north, wuxLeftFlush, 1);
      workingArea->Place(wuxTopAttach, north, wuxLeftAttach, west);
      Debug("Placing left area\n");
    } else {
      workingArea->Place(wuxTopAttach, north, wuxLeftFlush, 1);
    }
    if (east) {
      east->Place(wuxTopAttach, north, wuxLeftAttach, workingArea);
      Debug("Placing east area\n");
    }
  } else {
    if (west) {
      west->Place(wuxLeftFlush, 1, wuxTopFlush, 1);
      workingArea->Place(wuxLeftAttach, west, wuxTopFlush, 1);
      Debug("Placing west area\n");
    } else {
      workingArea->Place(wuxLeftFlush, 1, wuxTopFlush, 1);
    }
    if (east) {
      east->Place(wuxLeftAttach, workingArea, wuxTopFlush, 1);
      Debug("Placing east area\n");
    }
  }
  // The message bar hangs below the lowest element present: the bottom docking area if there is
  // one, else the working area.
  WUXElement* reference = workingArea;
  if (south) {
    south->Place(wuxTopAttach, workingArea, wuxLeftFlush, 1);
    Debug("Placing south area\n");
    reference = south;
  }
  if (messageBar && hasMessageBar) MessageBarElement(messageBar)->Place(wuxTopAttach, reference, wuxLeftFlush, 0);
}

// Shares out the window's client area from the outside in. With a client area of 1000 by 800, a
// top area of 60, a message bar of 20 and a left area of 40, the working area gets 960 by 720.
int TYRNViewWindow::ResizeElements() {
  if (!toolkitWindow || !workingArea) return 0;
  const int clientWidth = toolkitWindow->GetClientXSize();
  int width = clientWidth;
  int height = toolkitWindow->GetClientYSize();
  Debug("<TYRNViewWindow::ResizeElements(%d, %d)> for %s\n", width, height, GetNameRef());
  WUXElement* bar = messageBar && hasMessageBar ? MessageBarElement(messageBar) : nullptr;
  // The stations above and below span the window, their rows wrapped to
  // its width.
  int dockHeights[4] = {0, 0, 0, 0};
  for (int side : {0, 2}) {
    if (WUXElement* area = DockArea(side)) {
      dockHeights[side] = DockHeightAt(side, clientWidth);
      height -= dockHeights[side];
      Debug("%s Area X: %d, Y: %d\n", kSideNames[side], area->GetXSize(), dockHeights[side]);
    }
  }
  if (bar) {
    height -= bar->GetYSize();
    Debug("Message Bar X: %d, Y: %d\n", bar->GetXSize(), bar->GetYSize());
  }
  // The side areas keep their own width and take it from the working area; their height is what
  // the top, bottom and message bar leave.
  for (int side : {1, 3}) {
    if (WUXElement* area = DockArea(side)) {
      width -= area->GetXSize();
      Debug("%s Area X: %d, Y: %d\n", kSideNames[side], area->GetXSize(), area->GetYSize());
    }
  }
  // A window smaller than its bars gives sizes of 0 rather than negative ones.
  width = std::max(width, 0);
  height = std::max(height, 0);
  for (int side : {0, 2})
    if (WUXElement* area = DockArea(side)) area->Resize(clientWidth, dockHeights[side]);
  if (bar) bar->Resize(clientWidth, bar->GetYSize());
  for (int side : {1, 3})
    if (WUXElement* area = DockArea(side)) area->Resize(area->GetXSize(), height);
  // An unchanged working area is not arranged again, but the bars are still fitted, since the
  // raster or viewport may have changed.
  if (workingArea->GetXSize() != width || workingArea->GetYSize() != height) ResizeWorkingArea(width, height);
  FitScrollBars();
  return 1;
}

void TYRNViewWindow::ResizeWorkingArea(int width, int height) {
  Debug("<TYRNViewWindow::ResizeWorkingArea(%d, %d)> for %s\n", width, height, GetNameRef());
  if (!workingArea) return;
  workingArea->Resize(width, height);
  ArrangeWorkingArea();
}

// The left pane keeps its width and the right one gets the rest: with 1000 inside, a left pane of
// 250 and a separator of 6, the right pane is 744 wide and starts at 256. With the project view
// off, the right pane takes everything.
void TYRNViewWindow::LayOutSplitArea(int width, int height) {
  splitArea->whole->Resize(width, height);
  const int innerWidth = splitArea->whole->GetClientXSize();
  const int innerHeight = splitArea->whole->GetClientYSize();
  WUXArea* left = splitArea->left;
  WUXArea* right = splitArea->right;
  if (left && hasProjectView) {
    left->Resize(left->GetXSize(), innerHeight);
    left->Place(wuxLeftFlush, 1, wuxTopFlush, 1);
    const int rest = std::max(0, innerWidth - left->GetXSize() - splitArea->separatorWidth);
    if (right) {
      right->Resize(rest, innerHeight);
      right->Move(left->GetXSize() + splitArea->separatorWidth, 0);
    }
  } else if (right) {
    right->Resize(innerWidth, innerHeight);
    right->Move(0, 0);
  }
}

void TYRNViewWindow::ArrangeWorkingArea() {
  Debug("<TYRNViewWindow::ArrangeWorkingArea()> for %s\n", GetNameRef());
  if (!workingArea || !pixmap) return;
  int width = workingArea->GetClientXSize();
  int height = workingArea->GetClientYSize();
  if (splitArea && splitArea->whole) {
    LayOutSplitArea(width, height);
    if (hasProjectView && splitArea->left && projectView) {
      const int paneWidth = splitArea->left->GetClientXSize();
      int paneHeight = splitArea->left->GetClientYSize();
      // The project view and the overview share the pane equally; an odd height loses a pixel, so
      // 601 gives 300 each.
      if (hasOverview) paneHeight /= 2;
      projectView->Resize(paneWidth, paneHeight);
      if (overviewHolder) {
        if (hasOverview) {
          overviewHolder->Place(wuxTopAttach, projectView);
          overviewHolder->Resize(paneWidth, paneHeight);
        } else {
          // A hidden overview is also moved to the corner, away from its attachment below the
          // project view.
          overviewHolder->SetVisible(0);
          overviewHolder->Place(wuxLeftFlush, 1, wuxTopFlush, 1);
        }
      }
    }
    if (splitArea->right) {
      width = splitArea->right->GetClientXSize();
      height = splitArea->right->GetClientYSize();
    }
  }
  // The bars now showing take their room first. FitScrollBars at the end decides anew whether they
  // are needed and corrects the pixmap.
  if (IsShown(xScrollBar)) height = std::max(0, height - xScrollBar->GetYSize());
  if (IsShown(yScrollBar)) width = std::max(0, width - yScrollBar->GetXSize());
  pixmap->Resize(width, height);
  PlaceScrollBars();
  Debug("Pixmap X: %d, Y: %d\n", pixmap->GetXSize(), pixmap->GetYSize());
  FitScrollBars();
}

// The bars take their length and place from the pixmap, so it must have its new size before this
// is called.
void TYRNViewWindow::PlaceScrollBars() {
  xScrollBar->Resize(pixmap->GetXSize(), xScrollBar->GetYSize());
  xScrollBar->Place(wuxTopAttach, pixmap, wuxLeftFlush, 1);
  yScrollBar->Resize(yScrollBar->GetXSize(), pixmap->GetYSize());
  yScrollBar->Place(wuxLeftAttach, pixmap, wuxTopFlush, 1);
}

// The counterpart of ResizeElements: starts from the pixmap's size and adds panes, docking areas
// and message bar outward until the window's client size is known.
void TYRNViewWindow::RecalculateWindow() {
  Debug("TYRNViewWindow::RecalculateWindow\n");
  if (!toolkitWindow || !workingArea || !pixmap) return;
  int width = pixmap->GetXSize() + (IsShown(yScrollBar) ? yScrollBar->GetXSize() : 0);
  int height = pixmap->GetYSize() + (IsShown(xScrollBar) ? xScrollBar->GetYSize() : 0);
  if (splitArea && splitArea->right) {
    // Sets the client region and reads back the outer size, so each container's frame is added on
    // the way out.
    splitArea->right->ResizeClientRegion(width, height);
    width = splitArea->right->GetXSize();
    height = splitArea->right->GetYSize();
    if (hasProjectView && splitArea->left) {
      splitArea->left->Resize(splitArea->left->GetXSize(), height);
      width += splitArea->left->GetXSize() + splitArea->separatorWidth;
    }
    if (splitArea->whole) {
      splitArea->whole->ResizeClientRegion(width, height);
      width = splitArea->whole->GetXSize();
      height = splitArea->whole->GetYSize();
    }
  }
  workingArea->ResizeClientRegion(width, height);
  // Gives the inner elements their final places within the new size; the outer size is read again
  // afterwards for the steps below.
  ArrangeWorkingArea();
  width = workingArea->GetXSize();
  height = workingArea->GetYSize();
  if (hasButconBar) {
    // The side areas are added first because the top and bottom areas wrap their rows to the
    // complete width, which must be known by then.
    for (int side : {1, 3})
      if (WUXElement* area = DockArea(side)) {
        width += area->GetXSize();
        Debug("%s Area X: %d, Y: %d\n", kSideNames[side], area->GetXSize(), area->GetYSize());
      }
    // At the window's width, which the stations above and below span; they
    // take that size now, so that the view lies below their last line from
    // the first showing on.
    for (int side : {0, 2})
      if (WUXElement* area = DockArea(side)) {
        const int dockHeight = DockHeightAt(side, width);
        // Resized only when something changes, which spares needless geometry work.
        if (area->GetXSize() != width || area->GetYSize() != dockHeight) area->Resize(width, dockHeight);
        height += dockHeight;
        Debug("%s Area X: %d, Y: %d\n", kSideNames[side], area->GetXSize(), dockHeight);
      }
  }
  if (messageBar && hasMessageBar) {
    height += MessageBarElement(messageBar)->GetYSize();
    Debug("Message Bar Y: %d\n", MessageBarElement(messageBar)->GetYSize());
  }
  // The stations' new heights move what lies below them.
  if (hasButconBar) PlaceElements();
  toolkitWindow->ResizeClientRegion(width, height);
}

// ----------------------------------------------------------- scroll bars

void TYRNViewWindow::FitScrollBars() {
  if (!pixmap || !xScrollBar || !yScrollBar) return;
  if (!view) {
    HideScrollBars(1);
    return;
  }
  // Works out which bars are needed, gives the pixmap the room that is left and sets the bars'
  // ranges from the raster extent and their positions from the viewport.
  const Extent extent = RasterExtent(view);
  int width = pixmap->GetXSize();
  int height = pixmap->GetYSize();
  int showX = IsShown(xScrollBar);
  int showY = IsShown(yScrollBar);
  // Showing one bar takes room from the pixmap, which can make the other
  // one needed: decide twice.
  for (int pass = 0; pass < 2; ++pass) {
    // Example with a pixmap of 500 by 400, bars 16 thick and a raster of 490 by 450. The first
    // pass needs no horizontal bar but a vertical one, which leaves a width of 484. The second
    // pass finds 484 less than 490, adds the horizontal bar and leaves a height of 384.
    const int needX = width < extent.x1 - extent.x0;
    if (needX != showX) {
      // The pixmap's size already leaves out a bar that is shown, so its thickness is added or
      // taken only when the bar's state changes.
      height += needX ? -xScrollBar->GetYSize() : xScrollBar->GetYSize();
      showX = needX;
    }
    const int needY = height < extent.y1 - extent.y0;
    if (needY != showY) {
      width += needY ? -yScrollBar->GetXSize() : yScrollBar->GetXSize();
      showY = needY;
    }
  }
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width != pixmap->GetXSize() || height != pixmap->GetYSize()) pixmap->Resize(width, height);
  xScrollBar->SetVisible(showX);
  yScrollBar->SetVisible(showY);
  PlaceScrollBars();
  // The pixmap's size is the visible length of the range, and Wheel uses it as the step for
  // paging.
  xScrollBar->SetValues(ToBarValue(extent.x0), ToBarValue(extent.x1), 1, width, view->GetViewportXOff(), 0);
  yScrollBar->SetValues(ToBarValue(extent.y0), ToBarValue(extent.y1), 1, height, view->GetViewportYOff(), 0);
}

// Hides or shows both bars whatever the raster needs, and gives the pixmap the freed room or takes
// it away. A bar already in the wanted state changes nothing.
void TYRNViewWindow::HideScrollBars(int hide) {
  if (!pixmap || !xScrollBar || !yScrollBar) return;
  int width = pixmap->GetXSize();
  int height = pixmap->GetYSize();
  if (hide) {
    if (IsShown(xScrollBar)) height += xScrollBar->GetYSize();
    if (IsShown(yScrollBar)) width += yScrollBar->GetXSize();
  } else {
    if (!IsShown(xScrollBar)) height -= xScrollBar->GetYSize();
    if (!IsShown(yScrollBar)) width -= yScrollBar->GetXSize();
  }
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width != pixmap->GetXSize() || height != pixmap->GetYSize()) pixmap->Resize(width, height);
  xScrollBar->SetVisible(!hide);
  yScrollBar->SetVisible(!hide);
  PlaceScrollBars();
}

int TYRNViewWindow::ExceedsPixmap(double width, double height) const {
  if (!pixmap) return 0;
  // The room the view has once no bar is shown.
  const int roomX = pixmap->GetXSize() + (IsShown(yScrollBar) ? yScrollBar->GetXSize() : 0);
  const int roomY = pixmap->GetYSize() + (IsShown(xScrollBar) ? xScrollBar->GetYSize() : 0);
  // Fractions of a pixel are cut off: with room for 512, a width of 512.9 fits and one of 513 does
  // not.
  return roomX < std::trunc(width) || roomY < std::trunc(height);
}

void TYRNViewWindow::ScrollCB(XOMEvent* event) {
  auto* window = static_cast<TYRNViewWindow*>(event->GetTarget());
  auto* bar = static_cast<WUXScrollBar*>(event->GetSource());
  // The bar's present value is read below, so events of the same kind still waiting would only
  // repeat the scroll; a fast drag is answered once.
  DestroyMatchingEvents(EvAny, event->GetCode(), bar, window, ScrollCB, nullptr);
  TYRNWUXView* view = window->view;
  if (!view) return;
  if (bar == window->xScrollBar)
    view->SetViewportOrigin(bar->GetValue(), view->GetViewportYOff());
  else if (bar == window->yScrollBar)
    view->SetViewportOrigin(view->GetViewportXOff(), bar->GetValue());
}

void TYRNViewWindow::Wheel(int kind, int direction) {
  if (!xScrollBar || !yScrollBar) return;
  // Kinds 1 and 5 scroll sideways and the others up and down; kinds 4 and 5 move by a visible
  // length instead of a click. HandleEvent passes the wheel event's modifier as the kind.
  WUXScrollBar* bar = kind == 1 || kind == 5 ? xScrollBar : yScrollBar;
  const int byPage = kind == 5 || kind == 4;
  const int step = byPage ? bar->GetViewLength() : bar->GetClickInc();
  bar->SetValue(bar->GetValue() + (direction ? step : -step), 1);
}

// ----------------------------------------------------------------- areas

TYRNMapArea* TYRNViewWindow::GetArea() const { return view ? view->GetMapArea() : nullptr; }
TYRNMap* TYRNViewWindow::GetMap() const { return view ? view->GetTYRNMap() : nullptr; }
TKVCursor* TYRNViewWindow::GetCursor() const { return view ? view->GetCursor() : nullptr; }

// Records are matched by the pair of pointers. A null area is a key of its own and stands for the
// view of the whole map.
MapView* TYRNViewWindow::FindMapView(const TYRNMap* map, const TYRNMapArea* area) const {
  for (int i = 0; i < mapViews.GetCount(); ++i) {
    auto* record = static_cast<MapView*>(mapViews[i]);
    if (record && record->map == map && record->area == area) return record;
  }
  return nullptr;
}

// Stores the present viewport and cursor under the view's map and area, making the record on first
// use and overwriting it afterwards. Without a view or a map nothing is stored.
void TYRNViewWindow::SaveMapView() {
  TYRNMap* map = view ? view->GetTYRNMap() : nullptr;
  if (!map) return;
  TYRNMapArea* area = view->GetMapArea();
  MapView* record = FindMapView(map, area);
  if (!record) {
    record = new MapView(map, area);
    mapViews.Add(record);
    // A record must not outlive what it names: an object made later at the
    // same address would inherit its viewport.
    map->AddCallback(WObjectDestroyEvent::Code, RecordSubjectGoneCB, EvImmediate, this, nullptr);
    if (area) area->AddCallback(WObjectDestroyEvent::Code, RecordSubjectGoneCB, EvImmediate, this, nullptr);
  }
  record->xOff = view->GetXOff();
  record->yOff = view->GetYOff();
  record->xSize = view->GetXSize();
  record->ySize = view->GetYSize();
  if (TKVCursor* cursor = view->GetCursor()) {
    // A view without a cursor leaves an earlier cursor position in the record.
    cursor->GetPosition(&record->cursorX, &record->cursorY);
    record->hasCursor = 1;
  }
}

void TYRNViewWindow::DropMapViewsOf(const TYRNObject* object) {
  // The array is kept packed: its filled slots are 0 .. count - 1.
  const int count = mapViews.GetCount();
  for (int i = 0; i < count; ++i) {
    auto* record = static_cast<MapView*>(mapViews[i]);
    if (!record || (record->map != object && record->area != object)) continue;
    // The slot is emptied and not removed, so the indexes stay valid until Pack closes the gaps.
    mapViews.SetAt(i, nullptr);
    // The map of a dropped area record may still be named by another.
    TYRNObject* subjects[2] = {record->map, record->area};
    delete record;
    for (TYRNObject* subject : subjects)
      if (subject && subject != object && !NamedByRecord(subject, count))
        subject->RemoveCallback(WObjectDestroyEvent::Code, RecordSubjectGoneCB, EvAny, this, nullptr);
  }
  mapViews.Pack();
}

int TYRNViewWindow::NamedByRecord(const TYRNObject* object, int slots) const {
  for (int i = 0; i < slots; ++i) {
    auto* record = static_cast<MapView*>(mapViews[i]);
    if (record && (record->map == object || record->area == object)) return 1;
  }
  return 0;
}

// Runs when a recorded map or area is destroyed; the source serves only as an address to find its
// records.
void TYRNViewWindow::RecordSubjectGoneCB(XOMEvent* event) {
  auto* window = static_cast<TYRNViewWindow*>(event->GetTarget());
  window->DropMapViewsOf(static_cast<TYRNObject*>(event->GetSource()));
}

// Takes off the callbacks but keeps the records, so the caller deletes those next.
void TYRNViewWindow::UnwatchRecordSubjects() {
  for (int i = 0; i < mapViews.GetCount(); ++i) {
    auto* record = static_cast<MapView*>(mapViews[i]);
    if (!record) continue;
    record->map->RemoveCallback(WObjectDestroyEvent::Code, RecordSubjectGoneCB, EvAny, this, nullptr);
    if (record->area)
      record->area->RemoveCallback(WObjectDestroyEvent::Code, RecordSubjectGoneCB, EvAny, this, nullptr);
  }
}

// One area is watched at a time, the one on show, so its end can lead to another area through
// OnAreaDestroyed.
void TYRNViewWindow::WatchArea(TYRNMapArea* area) {
  if (area == watchedArea) return;
  UnwatchArea();
  watchedArea = area;
  if (area) area->AddCallback(WObjectDestroyEvent::Code, AreaDestroyedCB, EvImmediate, this, nullptr);
}

void TYRNViewWindow::UnwatchArea() {
  if (!watchedArea) return;
  watchedArea->RemoveCallback(WObjectDestroyEvent::Code, AreaDestroyedCB, EvAny, this, nullptr);
  watchedArea = nullptr;
}

void TYRNViewWindow::WatchMap(TYRNMap* map) {
  // Taking the old callbacks off first keeps a map from being registered twice when the same one
  // is watched again.
  RemoveMapCallbacks();
  watchedMap = map;
  if (!map) return;
  map->AddCallback(JMapChangedEvent::Code, EventCB, EvLow, this, nullptr);
  map->AddCallback(JEnhancementMapChangeEvent::Code, EventCB, EvLow, this, nullptr);
  // This event has its own callback, since it is passed on to the window's listeners rather than
  // handled here.
  map->AddCallback(JActiveChildChangedEvent::Code, MapChildCB, EvLow, this, nullptr);
}

void TYRNViewWindow::RemoveMapCallbacks() {
  if (!watchedMap) return;
  watchedMap->RemoveCallback(JActiveChildChangedEvent::Code, MapChildCB, EvAny, this, nullptr);
  watchedMap->RemoveCallback(JEnhancementMapChangeEvent::Code, EventCB, EvAny, this, nullptr);
  watchedMap->RemoveCallback(JMapChangedEvent::Code, EventCB, EvAny, this, nullptr);
  watchedMap = nullptr;
}

// Makes a new view for the map and area, or clears the window for a null map. The old viewport is
// saved before SetView destroys the old view, and a record for the new pair is applied once the
// new view is in place.
void TYRNViewWindow::ShowArea(TYRNMap* map, TYRNMapArea* area) {
  // The pair already on show keeps its view and viewport, and no change event is sent.
  if (view && map && view->GetTYRNMap() == map && view->GetMapArea() == area) return;
  // A view draws on the pixmap: nothing can be shown before Build.
  if (map && !pixmap) return;
  RemoveMapCallbacks();
  if (map) {
    SaveMapView();
    SetView(new TYRNWUXView(this, "View", map, area, pixmap, -1, -1));
    WatchArea(area);
    if (const MapView* record = FindMapView(map, area)) {
      // The saved yOff less the height gives the offset that SetPaperViewport takes: 900 with a
      // height of 300 gives 600. A result below 0 is held at 0.
      view->SetPaperViewport(record->xOff, std::max(0.0, record->yOff - record->ySize), record->xSize, record->ySize);
      if (record->hasCursor && view->GetCursor()) view->GetCursor()->SetPosition(record->cursorX, record->cursorY);
    }
    // Watched last, because the callbacks of the former map were taken off at the start and
    // SetView does not set these.
    WatchMap(map);
  } else {
    UnwatchArea();
    SetView(nullptr);
    // No map is shown: the last view's picture goes with it.
    if (pixmap) WUXDrawContext(pixmap, wuxEnd).ClearArea(0, 0, pixmap->GetXSize(), pixmap->GetYSize());
  }
  // Sent for the cleared window too, so listeners learn that no map is shown.
  SendEvent(new JCurrentMapChangedEvent(this));
}

void TYRNViewWindow::RemoveViewCallbacks() {
  if (!view) return;
  Debug("Removing callbacks on all events of WUXView %p with ViewLayer %p\n\n", static_cast<void*>(view),
        static_cast<void*>(view->GetViewLayerRef()));
  view->RemoveCallback(-1, ViewEventCB, EvAny, this, nullptr);
  // The watched map and cursor are kept in members of their own, so the callbacks come off exactly
  // the objects they were added to.
  if (viewMap) {
    viewMap->RemoveCallback(WObjectDestroyEvent::Code, EventCB, EvAny, this, nullptr);
    viewMap->RemoveCallback(MAPDescriptionChangedEvent::Code, EventCB, EvAny, this, nullptr);
    viewMap = nullptr;
  }
  if (viewCursor) {
    viewCursor->RemoveCallback(JCursorPositionChangedEvent::Code, EventCB, EvAny, this, nullptr);
    viewCursor = nullptr;
  }
}

// Exchanges the shown view and moves everything that hangs on it. The new view may be null, which
// empties the window.
void TYRNViewWindow::SetView(TYRNWUXView* next) {
  if (next == view) return;
  TYRNWUXView* old = view;
  // The edit machine hears of the exchange while the old view still exists, so it can let go of
  // it.
  AttachPedObserver(old, next, next ? next->GetCursor() : nullptr);
  if (old) {
    RemoveViewCallbacks();
    Debug("Destroy Of the old WUXView %p\n", static_cast<void*>(old));
    if (hasOverview && Seams().clearOverview) Seams().clearOverview(this);
    // Cleared before the view is destroyed; ViewEventCB ignores events whose source is not the
    // current view.
    view = nullptr;
    old->DestroyNow();
  }
  view = next;
  // Needs the new view in the member: the title is built from its map.
  UpdateTitle();
  if (next) {
    TYRNMap* map = next->GetTYRNMap();
    if (hasOverview && Seams().showOverview) Seams().showOverview(this, next, map, next->GetMapArea());
    next->AddCallback(JRasterSizeChangedEvent::Code, ViewEventCB, EvUrgent, this, nullptr);
    next->AddCallback(JViewportChangedEvent::Code, ViewEventCB, EvUrgent, this, nullptr);
    next->AddCallback(WObjectDestroyEvent::Code, ViewEventCB, EvImmediate, this, nullptr);
    if (map) {
      // Kept so that HandleEvent can recognise the shown map's destruction by its address.
      viewMap = map;
      map->AddCallback(WObjectDestroyEvent::Code, EventCB, EvImmediate, this, nullptr);
      map->AddCallback(MAPDescriptionChangedEvent::Code, EventCB, EvUrgent, this, nullptr);
      const TYRNProjectHooks* links = TYRNGetProjectHooks();
      if (links->linkActiveEntry) links->linkActiveEntry(map, this);
    }
    UpdateSensitivity();
    if (TKVCursor* cursor = next->GetCursor()) {
      viewCursor = cursor;
      cursor->AddCallback(JCursorPositionChangedEvent::Code, EventCB, EvUrgent, this, nullptr);
    }
    next->SendEvent(new JViewRefreshEvent(next));
  }
  // Also run without a view, in which case both bars are hidden.
  FitScrollBars();
  if (TYRNObject* parent = GetParent()) parent->SendEvent(new JCurrentViewChangedEvent(parent));
}

// Switches the shown map to one of its areas, or to the whole map for a null area. The zoom scale
// hook is told 1 for an area and 0 for the whole map.
void TYRNViewWindow::SetArea(TYRNMapArea* area) {
  if (view && area == view->GetMapArea()) return;
  UnwatchArea();
  if (area) {
    ShowArea(area->GetMap(), area);
    // Does nothing after a switch that already watched the area. When ShowArea returned early the
    // area was unwatched above and is taken up again here.
    WatchArea(area);
    if (Seams().labelZoomScales) Seams().labelZoomScales(this, 1);
  } else {
    ShowArea(GetMap(), nullptr);
    if (Seams().labelZoomScales) Seams().labelZoomScales(this, 0);
  }
  FitScrollBars();
}

void TYRNViewWindow::AreaDestroyedCB(XOMEvent* event) {
  auto* window = static_cast<TYRNViewWindow*>(event->GetTarget());
  window->OnAreaDestroyed(static_cast<TYRNMapArea*>(event->GetSource()));
}

// Finds a replacement for a dying area: the other area of highest priority in the same map, or the
// whole map when there is none.
void TYRNViewWindow::OnAreaDestroyed(TYRNMapArea* area) {
  // Taken off first, so the switch below starts with no watched area.
  UnwatchArea();
  // When the dying area is the one on show the view supplies the map; otherwise the area itself
  // does.
  TYRNMap* map = view && view->GetMapArea() == area ? view->GetTYRNMap() : area->GetMap();
  TYRNMapArea* best = nullptr;
  for (int i = 0; map && i < map->GetChildCount(); ++i) {
    auto* other = dynamic_cast<TYRNMapArea*>(map->GetChild(i));
    // Among equal priorities the later child wins.
    if (other && other != area && (!best || other->GetPriority() >= best->GetPriority())) best = other;
  }
  Debug("Area destroyed \n for view window %p and WUXView %p\n", static_cast<void*>(this), static_cast<void*>(view));
  if (best) {
    SetArea(best);
  } else if (view && view->GetMapArea() == area) {
    ShowArea(map, nullptr);
  }
  // The switch saved the dying area's viewport: it goes with the area.
  DropMapViewsOf(area);
}

void TYRNViewWindow::ViewEventCB(XOMEvent* event) {
  auto* window = static_cast<TYRNViewWindow*>(event->GetTarget());
  // Events that still arrive from a replaced view are dropped here.
  if (event->GetSource() != window->view) return;
  switch (event->GetCode()) {
    case WObjectDestroyEvent::Code:
      window->RemoveViewCallbacks();
      // The view is being destroyed from outside SetView, so it is only forgotten; destroying it
      // again would be an error.
      window->view = nullptr;
      break;
    case JRasterSizeChangedEvent::Code:
    case JViewportChangedEvent::Code:
      // One fit covers all waiting events of the kind, since FitScrollBars reads the view's state
      // and not the event.
      DestroyMatchingEvents(EvAny, event->GetCode(), window->view, window, ViewEventCB, nullptr);
      window->FitScrollBars();
      if (Seams().refreshZoomReadouts) Seams().refreshZoomReadouts(window);
      break;
    default:
      break;
  }
}

// Shows the area that is active in the project, else the one under the other window's cursor.
// Cursor and areas are compared in paper coordinates, and with no area at that point the window
// stays as it is.
void TYRNViewWindow::ShowAreaAtCursor(TYRNViewWindow* other, TYRNFinder* finder) {
  // Stays set, and from then on OnMapChanged no longer gives this window a map when it has none.
  areaByCursor = 1;
  TYRNObject* active = GetActiveObject();
  if (auto* area = dynamic_cast<TYRNMapArea*>(active)) {
    SetArea(area);
    return;
  }
  TKVCursor* cursor = other ? other->GetCursor() : nullptr;
  if (!cursor) return;
  double x = 0, y = 0;
  cursor->GetPosition(&x, &y);
  TYRNFinder own(GetMap());
  // The caller's finder is preferred; the local one searches this window's own map.
  TYRNFinder* search = finder ? finder : &own;
  if (TYRNMapArea* area = search->FindAreaAt(x, y)) SetArea(area);
}

// ----------------------------------------------------- cursor following

namespace {

// Set while a window moves the cursors of the windows that follow it, so
// that their own change events do not move cursors back and forth.
int gFollowing = 0;

// Counts up for its lifetime and down when it goes, so every way out of FollowCursor resets the
// state.
struct FollowingScope {
  FollowingScope() { ++gFollowing; }
  ~FollowingScope() { --gFollowing; }
  FollowingScope(const FollowingScope&) = delete;
  FollowingScope& operator=(const FollowingScope&) = delete;
};

}  // namespace

// Moves the cursors of the other windows in the project to the same ground position as this one.
// The cursor position becomes a georeferenced one, is converted to each follower's system where
// that differs, and then becomes a paper position in the follower's area.
void TYRNViewWindow::FollowCursor() {
  TKVCursor* cursor = GetCursor();
  TYRNProject* project = ProjectOf(this);
  // Within a move started by another window this returns at once, which stops the windows from
  // answering each other.
  if (!cursor || !project || gFollowing) return;
  double gx = 0, gy = 0;
  auto* source = dynamic_cast<TYRNMapArea*>(cursor->GetGeoPosition(&gx, &gy, GetArea()));
  if (!source || !source->GetGeorefRef()) return;
  FollowingScope scope;
  for (int i = 0; i < project->GetChildCount(); ++i) {
    auto* other = dynamic_cast<TYRNViewWindow*>(project->GetChild(i));
    if (!other || other == this || !other->cursorFollow || !other->GetCursor()) continue;
    TKVCursor* target = other->GetCursor();
    double ox = 0, oy = 0;
    target->GetPosition(&ox, &oy);
    TYRNMapArea* area = other->GetArea();
    // A follower that shows a whole map has no area of its own, so the georeferenced area under
    // its present cursor is used.
    if (!area && other->GetMap()) area = TYRNFinder(other->GetMap()).FindGeorefAreaAt(ox, oy);
    if (!area || !area->GetGeorefRef()) continue;
    double tx = gx, ty = gy;
    TYRNGeoref* from = source->GetGeorefRef();
    TYRNGeoref* to = area->GetGeorefRef();
    // Compatible systems share coordinates, so tx and ty keep the values they were given above.
    if (!from->IsGeosysCompatible(to)) {
      if (!from->Projectable(to) || !from->GeorefToGeoref(gx, gy, to, &tx, &ty)) break;
    }
    double px = 0, py = 0;
    if (!area->GeorefToPaper(tx, ty, &px, &py)) continue;
    // The cursor moves only when a whole paper unit changes: from 10.2 to 10.9 it stays, from 10.9
    // to 11.0 it moves. Rounding in the conversions thus causes no small jumps.
    if (std::trunc(px) != std::trunc(ox) || std::trunc(py) != std::trunc(oy)) target->SetPosition(px, py);
  }
}

// ---------------------------------------------------------------- events

namespace {

int IsColouredLayer(const TYRNObject* object) {
  return object &&
         (object->IsA("TYRNMapVectorLayer") || object->IsA("TYRNMapRGBLayer") || object->IsA("TYRNMapBitmapLayer"));
}

}  // namespace

void TYRNViewWindow::EventCB(XOMEvent* event) { static_cast<TYRNViewWindow*>(event->GetTarget())->HandleEvent(event); }

void TYRNViewWindow::MapChildCB(XOMEvent* event) {
  auto* window = static_cast<TYRNViewWindow*>(event->GetTarget());
  // The copy gets this window as its source, so that listeners on the window hear of the map's
  // active child without following which map is shown. The event received keeps its own source.
  XOMEvent* copy = event->Duplicate();
  if (!copy) return;
  copy->SetSource(window);
  window->SendEvent(copy);
}

// Sorts the window's events by code, and by source where several objects send the same code. A
// destroy event can come from the undo manager or from the shown map.
void TYRNViewWindow::HandleEvent(XOMEvent* event) {
  TYRNProject* project = ProjectOf(this);
  switch (event->GetCode()) {
    case WObjectDestroyEvent::Code:
      if (event->GetSource() == watchedUndo) watchedUndo = nullptr;
      if (event->GetSource() == viewMap) {
        // The pointer is kept because ShowArea ends in RemoveViewCallbacks, which clears viewMap,
        // and the records of this map still have to be dropped.
        TYRNMap* map = viewMap;
        ShowArea(nullptr, nullptr);
        DropMapViewsOf(map);
      }
      break;
    case WUXButtonPressEvent::Code:
    case WUXGainFocusEvent::Code:
      // A click or the focus makes this the project's viewer window, the one that DestroyRespond
      // and OnCloseRequest later give up.
      if (project) project->SetViewWindow(this);
      break;
    case WUXEnterEvent::Code:
    case WUXLeaveEvent::Code:
      if (TKVApp* app = GetTKVApp()) app->SetCursor(0, 0);
      break;
    case WUXMouseWheelMotionEvent::Code: {
      auto* wheel = static_cast<WUXMouseWheelMotionEvent*>(event);
      Wheel(wheel->modifier, wheel->direction);
      break;
    }
    case WUXGeometryEvent::Code:
      OnWindowGeometry();
      break;
    case WUXCloseRequestEvent::Code:
      OnCloseRequest();
      break;
    case WUXRealizeEvent::Code:
      // The elements' sizes are known once the window is realized, so the window is worked out
      // again from the pixmap.
      RecalculateWindow();
      UpdateSensitivity();
      if (Seams().labelZoomScales) Seams().labelZoomScales(this, GetArea() != nullptr);
      break;
    case JUndoChangedEvent::Code:
      if (Seams().refreshZoomReadouts) Seams().refreshZoomReadouts(this);
      break;
    case MAPDescriptionChangedEvent::Code:
      UpdateTitle();
      break;
    case JActiveObjectChangedEvent::Code: {
      if (Seams().refreshZoomReadouts) Seams().refreshZoomReadouts(this);
      TYRNObject* active = GetActiveObject();
      // For any other kind of object the colour buttons keep what they showed.
      if (IsColouredLayer(active) && Seams().updateColourButtons) Seams().updateColourButtons(this, active);
      break;
    }
    case JCursorPositionChangedEvent::Code:
      // Listeners on this window are told before the following windows are moved.
      SendEvent(new JCursorPositionChangedEvent(this));
      FollowCursor();
      break;
    case JMapChangedEvent::Code:
      OnMapChanged();
      break;
    case JEnhancementMapChangeEvent::Code:
      if (Seams().updateEnhanceItem)
        Seams().updateEnhanceItem(this, static_cast<JEnhancementMapChangeEvent*>(event)->value);
      break;
    default:
      break;
  }
}

// Answers a new window size: lays the elements out, then fits the view to the pixmap.
void TYRNViewWindow::OnWindowGeometry() {
  Redraw();
  if (view && pixmap) {
    const XOMRect stored = view->GetViewport();
    // When the pixmap's size no longer matches the view's viewport, the viewport is saved and the
    // same paper rectangle is asked for again, so the visible part of the map is kept.
    if (stored.width != pixmap->GetXSize() || stored.height != pixmap->GetYSize()) {
      SaveMapView();
      if (const MapView* record = FindMapView(view->GetTYRNMap(), view->GetMapArea()))
        view->SetPaperViewport(record->xOff, std::max(0.0, record->yOff - record->ySize), record->xSize, record->ySize);
    }
  }
  // Geometry events still waiting, including those the layout itself raised, are covered by this
  // pass; answering them would lay the window out again and again.
  if (toolkitWindow) DestroyMatchingEvents(EvAny, WUXGeometryEvent::Code, toolkitWindow, this, EventCB, nullptr);
}

void TYRNViewWindow::OnCloseRequest() {
  // When the command "FM-Close" exists it decides what closing means, and nothing below runs.
  if (TYRNAction* action = FindAction("FM-Close")) {
    action->Invoke(this, 0, nullptr);
    return;
  }
  TYRNProject* project = ProjectOf(this);
  // Closing the project's last main view ends the application; any other window only goes itself.
  if (project && IsA("TYRNMainView") && project->CountChildrenOfClass("TYRNMainView") <= 1) {
    if (Seams().exitApplication) Seams().exitApplication();
    return;
  }
  if (project && project->GetViewWindow() == this) project->SetViewWindow(nullptr);
  Destroy();
}

void TYRNViewWindow::OnMapChanged() {
  TYRNMap* map = GetMap();
  TYRNProject* project = ProjectOf(this);
  // A map not visible to the user is not spread to other windows.
  if (!map || !project || !map->IsUserVisible()) return;
  for (int i = 0; i < project->GetChildCount(); ++i) {
    auto* other = dynamic_cast<TYRNViewWindow*>(project->GetChild(i));
    // Only a window that shows no map, and does not choose its area by cursor, takes over this
    // window's map and area.
    if (other && other != this && !other->GetMap() && !other->areaByCursor) other->ShowArea(map, GetArea());
  }
}

void TYRNViewWindow::MapListCB(XOMEvent* event) {
  auto* window = static_cast<TYRNViewWindow*>(event->GetTarget());
  // The event's user data is tested for being a map; anything else is ignored. The map is then
  // shown whole, without an area.
  auto* map = dynamic_cast<TYRNMap*>(static_cast<TYRNObject*>(event->GetUserData()));
  if (window && map) window->ShowArea(map, nullptr);
}

void TYRNViewWindow::ResizeAreaCB(XOMEvent* event) {
  auto* window = static_cast<TYRNViewWindow*>(event->GetTarget());
  window->Debug("<TYRNViewWindow::ResizeAreaCB>\n");
  window->ArrangeWorkingArea();
}

// Adds or removes the callback on the application. A caller that has added it can rely on
// DestroyRespond, which takes off all of this window's callbacks there.
void TYRNViewWindow::SetCursorPositionCallback(int add) {
  TKVApp* app = GetTKVApp();
  if (!app) return;
  if (add)
    app->AddCallback(JCursorPositionChangedEvent::Code, AppCursorCB, EvUrgent, this, nullptr);
  else
    app->RemoveCallback(JCursorPositionChangedEvent::Code, AppCursorCB, EvAny, this, nullptr);
}

// The application's copy tells of the active view's cursor, whichever
// window holds it: the window passes it on to its listeners but follows
// only its own cursor's events, so that a follower never answers its
// leader's move by moving the leader back.
void TYRNViewWindow::AppCursorCB(XOMEvent* event) {
  auto* window = static_cast<TYRNViewWindow*>(event->GetTarget());
  window->SendEvent(new JCursorPositionChangedEvent(window));
}

// -------------------------------------------------- active objects, panels

TYRNObject* TYRNViewWindow::GetActiveObject() const {
  TYRNProject* project = ProjectOf(this);
  return project ? project->GetActiveObject(nullptr) : nullptr;
}

void TYRNViewWindow::SetActiveObject(TYRNObject* object) {
  TYRNProject* project = ProjectOf(this);
  if (!project) return;
  if (object != project->GetActiveObject(nullptr)) project->SetActiveObject(object);
  TYRNObject* layer = project->GetActiveObject("MapActiveLayer");
  // The edit mode is installed again even when the active object did not change, so that it meets
  // the current layer. A layer whose name contains "Training Channel", in exactly that spelling,
  // is left out.
  if (layer && layer->GetNameRef() && !strstr(layer->GetNameRef(), "Training Channel") && editMachine &&
      Seams().reinstallEditMode)
    Seams().reinstallEditMode(editMachine);
}

void TYRNViewWindow::SelectInTree(TYRNObject* object) {
  if (Seams().selectInTree) Seams().selectInTree(this, object);
}

// Answers the paper rectangle of the area that holds the active layer, in the order x0, y0, x1,
// y1. On 0 the caller's array is untouched: no project, no raster or vector layer, or a layer
// outside an area.
int TYRNViewWindow::GetActiveLayerExtents(double rect[4]) const {
  TYRNProject* project = ProjectOf(this);
  TYRNObject* layer = project ? project->GetActiveObject("MapActiveLayer") : nullptr;
  if (!layer || !(layer->IsA("TYRNMapRasterLayer") || layer->IsA("TYRNMapVectorLayer"))) return 0;
  auto* area = dynamic_cast<TYRNMapArea*>(layer->GetParent());
  if (!area) return 0;
  const ANCRect paper = area->GetPaperRect();
  rect[0] = paper.x0;
  rect[1] = paper.y0;
  rect[2] = paper.x1;
  rect[3] = paper.y1;
  return 1;
}

TYRNObject* TYRNViewWindow::GetPane(int) const { return nullptr; }
TYRNObject* TYRNViewWindow::GetStandardButconBar() const { return nullptr; }
PEDVectorToolsGUI* TYRNViewWindow::GetVectorToolsPanel() const {
  return dynamic_cast<PEDVectorToolsGUI*>(vectorToolsPanel);
}

TYRNObject* TYRNViewWindow::GetToolPanelTool() const {
  // A tool is reported only while the panel exists; the cast then leaves null for a mode that is
  // not a vector tool.
  PEDMode* mode = editMachine && vectorToolsPanel ? editMachine->GetCurrentMode() : nullptr;
  return dynamic_cast<PEDVectorTools*>(mode);
}

void TYRNViewWindow::VectorToolsGoneCB(XOMEvent* event) {
  static_cast<TYRNViewWindow*>(event->GetTarget())->vectorToolsPanel = nullptr;
}

void TYRNViewWindow::ShowVectorTools(WUXWindow*) {
  if (!editMachine) return;
  // One panel is made and used again until it is destroyed; VectorToolsGoneCB then clears the
  // pointer, so the next call makes a new one.
  if (!vectorToolsPanel) {
    auto* panel = new PEDVectorToolsGUI(editMachine, toolkitWindow, GetNameRef(), ProjectOf(this));
    vectorToolsPanel = panel;
    panel->AddCallback(WObjectDestroyEvent::Code, VectorToolsGoneCB, EvImmediate, this, nullptr);
  }
  GetVectorToolsPanel()->ActivateFind();
}

void TYRNViewWindow::RefreshAttachedPanel() {
  if (attachedPanel) attachedPanel->SendEvent(new PANUpdateEvent(attachedPanel));
}

// The window takes charge of the panel: a new one replaces and destroys the old, and null destroys
// it without a successor. Passing the present panel again changes nothing.
void TYRNViewWindow::SetAttachedPanel(TYRNObject* panel) {
  if (panel == attachedPanel) return;
  if (TYRNObject* old = attachedPanel) {
    attachedPanel = nullptr;
    // Removed before the destruction, so AttachedPanelGoneCB runs only for a panel that goes by
    // itself.
    old->RemoveCallback(WObjectDestroyEvent::Code, AttachedPanelGoneCB, EvAny, this, nullptr);
    old->DestroyNow();
  }
  attachedPanel = panel;
  if (panel) panel->AddCallback(WObjectDestroyEvent::Code, AttachedPanelGoneCB, EvImmediate, this, nullptr);
}

void TYRNViewWindow::AttachedPanelGoneCB(XOMEvent* event) {
  auto* window = static_cast<TYRNViewWindow*>(event->GetTarget());
  // The comparison keeps a late event of a former panel from clearing the pointer to its
  // successor.
  if (event->GetSource() == window->attachedPanel) window->attachedPanel = nullptr;
}

void TYRNViewWindow::SetupMenus(WUXElement* bar) {
  auto* parent = dynamic_cast<WUXParent*>(bar);
  if (!parent) return;
  // A preference may be given several times; each fetch continues after the value found before.
  // The "disable-menu" values are applied before the "menu" entries are added, so they act on the
  // menu bar as it stood.
  for (const char* value = WPrefFetch("disable-menu"); value; value = WPrefFetchNext("disable-menu", value))
    ApplyDisableMenuPreference(parent, value);
  for (const char* value = WPrefFetch("menu"); value; value = WPrefFetchNext("menu", value))
    AddMenubarEntry(parent, value);
}

WUXHintBroadcaster* TYRNViewWindow::GetHintBroadcaster() {
  // Made on first use, on the primary display, and kept for later calls.
  if (!hintBroadcaster) hintBroadcaster = new WUXHintBroadcaster(WUGetPrimaryDisplay(), "WUXHintBroadcaster");
  return hintBroadcaster;
}

void TYRNViewWindow::HandDisplayToolbar(YXTButconBar* bar) {
  if (bar && buttonBarHolder && Seams().takeDisplayToolbar) Seams().takeDisplayToolbar(buttonBarHolder, bar);
}

// ----------------------------------------------------------- persistence

int TYRNViewWindow::Serialize(PTNSubTree* tree) const {
  // Writes the keys that CreateTYRNViewWindow reads back. Without a tree nothing is written and
  // the answer is 0.
  if (!tree) return 0;
  tree->AddChild(new PTNString("Title", title ? title : ""));
  // The room of the pixmap and its shown bars: the window is built with
  // hidden bars, and a restored window must not shrink by a bar each time
  // the project is saved.
  int width = kDefaultPixmapSize, height = kDefaultPixmapSize;
  if (pixmap) {
    // A pixmap 496 wide beside a shown bar of 16 is saved as 512, the width it has once the bar is
    // hidden.
    width = pixmap->GetXSize() + (IsShown(yScrollBar) ? yScrollBar->GetXSize() : 0);
    height = pixmap->GetYSize() + (IsShown(xScrollBar) ? xScrollBar->GetYSize() : 0);
  }
  tree->AddChild(new PTNInteger("PixmapXSize", width));
  tree->AddChild(new PTNInteger("PixmapYSize", height));
  // The place the window is built at again: its outer corner, not its
  // client area's.
  int x = -1, y = -1;
  // Without a window both stay -1, which sets no position when the window is built again.
  if (toolkitWindow) toolkitWindow->GetFramePosition(&x, &y);
  tree->AddChild(new PTNInteger("XOffset", x));
  tree->AddChild(new PTNInteger("YOffset", y));
  tree->AddChild(new PTNInteger("HasButconBar", hasButconBar));
  tree->AddChild(new PTNInteger("HasProjectView", hasProjectView));
  if (hasProjectView && Seams().saveProjectViewState)
    Seams().saveProjectViewState(const_cast<TYRNViewWindow*>(this), tree);
  tree->AddChild(new PTNInteger("HasMessageBar", hasMessageBar));
  tree->AddChild(new PTNInteger("IsShowing", toolkitWindow ? toolkitWindow->IsShowing() : 0));
  return 1;
}

TYRNObject* TYRNViewWindow::CreateTYRNViewWindow(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  TKVApp* app = GetTKVApp();
  // In web-server mode no viewer window is made, even when a saved project names one.
  if (app && app->IsWebServerMode()) return nullptr;
  // Reads an integer from the saved tree, with the default for a missing key or a missing tree.
  auto integer = [tree](const char* key, int byDefault) {
    return tree && tree->GetChild(key) ? tree->GetChildAsInteger(key) : byDefault;
  };
  const char* text = tree && tree->GetChild("Title") ? tree->GetChildAsString("Title") : nullptr;
  TYRNViewWindow* window = Seams().makeWindow ? Seams().makeWindow(parent, name) : new TYRNViewWindow(parent, name);
  if (!window) return nullptr;
  // Built without a map: the saved view arrives as a child object, and AdoptRestoredView takes it
  // over once creation is complete.
  window->Build(parent, nullptr, nullptr, text ? text : "View", integer("PixmapXSize", kDefaultPixmapSize),
                integer("PixmapYSize", kDefaultPixmapSize), integer("XOffset", -1), integer("YOffset", -1));
  window->Reparent(parent);
  // Applied after Build, whose steps may have cleared the flags. A key that was not saved leaves
  // the present state alone.
  if (tree && tree->GetChild("HasButconBar")) window->SetButconBarState(integer("HasButconBar", 0));
  if (tree && tree->GetChild("HasProjectView")) {
    window->ShowProjectView(integer("HasProjectView", 0));
    auto* state = dynamic_cast<PTNSubTree*>(tree->GetChild("ProjectViewState"));
    if (state && Seams().restoreProjectViewState) Seams().restoreProjectViewState(window, state);
  }
  if (tree && tree->GetChild("HasMessageBar")) window->ShowMessageBar(integer("HasMessageBar", 0), 1);
  // Only remembered here; CreateCompleteCB shows the window once its view is in place.
  window->showOnRestore = integer("IsShowing", 0);
  window->AddCallback(JCreateCompleteEvent::Code, CreateCompleteCB, EvUrgent, window, nullptr);
  return window;
}

void TYRNViewWindow::CreateCompleteCB(XOMEvent* event) {
  auto* window = static_cast<TYRNViewWindow*>(event->GetTarget());
  // The callback serves once and is taken off before the work, so a second event of the kind
  // cannot adopt or show again.
  window->RemoveCallback(JCreateCompleteEvent::Code, CreateCompleteCB, EvAny, window, nullptr);
  // Adopted before the window is activated, so its first showing already has the view, its title
  // and its scroll bars.
  window->AdoptRestoredView();
  if (window->showOnRestore) window->Activate();
}

// Takes over a view restored from a saved project as if ShowArea had made it. The child named
// "View" is preferred; failing that, the first child that is a view is taken and gets that name.
void TYRNViewWindow::AdoptRestoredView() {
  TYRNWUXView* restored = dynamic_cast<TYRNWUXView*>(GetNamedChild("View"));
  for (int i = 0; !restored && i < GetChildCount(); ++i) {
    restored = dynamic_cast<TYRNWUXView*>(GetChild(i));
    if (restored) restored->SetName("View");
  }
  if (!restored || restored == view) return;
  SetView(restored);
  // SetView does not watch the area or the map for these events; ShowArea does so for the views it
  // makes, so the restored one needs both calls here.
  WatchArea(restored->GetMapArea());
  WatchMap(restored->GetTYRNMap());
  // Records the restored viewport at once, so a later return to this map and area finds it.
  SaveMapView();
  // The area becomes the active object and is selected in the tree, or the map when the view shows
  // no area.
  TYRNObject* active = restored->GetMapArea();
  if (!active) active = restored->GetTYRNMap();
  SetActiveObject(active);
  SelectInTree(active);
}
