// The viewer window factories, and the links through which projects and
// the application open and track their main viewer window.
#include "cv/viewer/viewwindowfactory.h"

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/attrtables/acdialog.h"
#include "cv/attrtables/aggregatedissolve.h"
#include "cv/attrtables/areaneighbors.h"
#include "cv/attrtables/bufferwizard.h"
#include "cv/attrtables/filterpanel.h"
#include "cv/attrtables/importasciiwizard.h"
#include "cv/attrtables/overlaywizard.h"
#include "cv/attrtables/spatsel.h"
#include "cv/attrtables/yxtgdbrecview.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/display/overview.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/editing/pixmapcursor.h"
#include "cv/editing/pvdmodifypanels.h"
#include "cv/editing/pvdpopups.h"
#include "cv/editing/pvdtoolbarmanager.h"
#include "cv/editing/selectionsbox.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/atcorpanel.h"
#include "cv/rastertools/datamergewiz.h"
#include "cv/rastertools/dempanel.h"
#include "cv/rastertools/histogrampanels.h"
#include "cv/rastertools/imagemapper.h"
#include "cv/rastertools/pcteditor.h"
#include "cv/rastertools/scatterplotpanel.h"
#include "cv/rastertools/spectralpanel.h"
#include "cv/rastertools/tileview.h"
#include "cv/styles/savefilterpanel.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/cursormap.h"
#include "cv/viewer/filetreeitems.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/maplayertreeitems.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/metalayertreeitems.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewcommands.h"
#include "cv/viewer/viewerhelpers.h"
#include "cv/viewer/viewwindowcommands.h"
#include "cv/viewer/wuxview.h"

// ------------------------------------------------------------ base factory

TYRNViewWindowFactory::TYRNViewWindowFactory(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  SetSerializable(0);
}

TYRNViewWindowFactory::~TYRNViewWindowFactory() { SetCurrentWindow(nullptr); }

void TYRNViewWindowFactory::DestroyRespond() {
  SetCurrentWindow(nullptr);
  TYRNObject::DestroyRespond();
}

TYRNViewWindow* TYRNViewWindowFactory::Create(TYRNObject*) { return nullptr; }

void TYRNViewWindowFactory::SetCurrentWindow(TYRNViewWindow* window) {
  if (window == current) return;
  if (current) current->RemoveCallback(WObjectDestroyEvent::Code, WindowDestroyedCB, EvAny, this, nullptr);
  current = window;
  // A window the factory still pointed at after its end would be handed
  // to the next caller: forget it as it goes.
  if (current) current->AddCallback(WObjectDestroyEvent::Code, WindowDestroyedCB, EvImmediate, this, nullptr);
}

void TYRNViewWindowFactory::WindowDestroyedCB(XOMEvent* event) {
  auto* factory = dynamic_cast<TYRNViewWindowFactory*>(event->GetTarget());
  if (factory && event->GetSource() == factory->current) factory->current = nullptr;
}

// ------------------------------------------------------------ main factory

namespace {
TYRNMainViewWindowFactory* gMainFactory = nullptr;
}

TYRNMainViewWindowFactory::TYRNMainViewWindowFactory(TYRNObject* parent)
    : TYRNViewWindowFactory(parent, "TYRNMainViewWindowFactory") {}

TYRNMainViewWindowFactory::~TYRNMainViewWindowFactory() {
  if (gMainFactory == this) gMainFactory = nullptr;
}

TYRNMainViewWindowFactory* TYRNMainViewWindowFactory::Instance() {
  if (!gMainFactory) gMainFactory = new TYRNMainViewWindowFactory(GetTKVApp());
  return gMainFactory;
}

TYRNViewWindow* TYRNMainViewWindowFactory::Create(TYRNObject* object) {
  auto* project = dynamic_cast<TYRNProject*>(object);
  if (!project) return nullptr;
  // The current window is handed on: a project that replaces another takes
  // over the window the other left (detached as it went), which then shows
  // the new project's maps; a second window would stand over it. A window
  // another project still holds stays with that project.
  if (TYRNViewWindow* window = GetCurrentWindow())
    if (!window->GetParent() || window->GetParent() == project) return window;
  return new TYRNMainView(project, "CommonViewer");
}

// --------------------------------------------------------------- the links

namespace {

TYRNObject* OpenProjectViewWindow(TYRNProject* project, TYRNObject* mapObject, int showTreeList, int) {
  if (!project) return nullptr;
  TYRNViewWindow* window = TYRNMainViewWindowFactory::Instance()->Create(project);
  if (!window) return nullptr;
  auto* map = dynamic_cast<TYRNMap*>(mapObject);
  TYRNMapArea* area = map ? map->GetCurrentArea() : nullptr;
  TKVApp* app = GetTKVApp();
  window->ShowProjectView(showTreeList);
  window->Build(project, map, area, app ? app->GetInstallName() : nullptr, -1, -1, 0, 0);
  project->SetViewWindow(window);
  window->Activate();
  return window;
}

void WindowMadeCurrent(TYRNObject* window) {
  TYRNMainViewWindowFactory::Instance()->SetCurrentWindow(dynamic_cast<TYRNViewWindow*>(window));
}

TYRNObject* CreateCursorMap(int size, int type) { return new TYRNCursorMap(size, type); }

void UpdateMessagePanes(MessageBar* bar, int flag) {
  if (bar) bar->UpdatePanes(flag);
}

// A selection change in a view shows in its window's panes.
void UpdateWindowPanes(TYRNObject* object) {
  auto* window = dynamic_cast<TYRNViewWindow*>(object);
  UpdateMessagePanes(window ? window->GetMessageBar() : nullptr, 1);
}

TYRNObject* CreateSelectionBox(TYRNWUXView* view) { return new SelectionsBoundingBox(view); }

// The active view is the view of the current project's viewer window.
TYRNObject* ActiveView(TKVApp* app) {
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  return project ? project->GetActiveView() : nullptr;
}

TYRNViewWindow* MakeMainView(TYRNObject* parent, const char* name) { return new TYRNMainView(parent, name); }

void ExitApplication() {
  if (TKVApp* app = GetTKVApp()) app->AskSaveBeforeExit();
}

TKVMessagePane* FindMessagePane(TKVApp* app, const char* name) {
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  auto* window = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  MessageBar* bar = window ? window->GetMessageBar() : nullptr;
  return bar ? bar->FindPane(name) : nullptr;
}

// A viewer's edit-mode machine follows the cursor of its current view.
FSMPED* CreateEditMachine(TYRNViewWindow* window) { return new FSMPED(window, "FSMPED"); }

const int kObservedCodes[] = {JViewportChangedEvent::Code, JImpendingRefreshEvent::Code, JCompletedRefreshEvent::Code};

// The observer goes with the view it watched.
void ObservedViewGone(FSMPedObserver* observer) {
  if (TYRNObject* watched = observer->GetSubject()) watched->RemoveCallback(-1, nullptr, EvAny, observer, nullptr);
  observer->DestroyNow();
}

void ObservedViewGoneCB(XOMEvent* event) { ObservedViewGone(static_cast<FSMPedObserver*>(event->GetTarget())); }

// The drawing events of the window's current view reach the machine
// through one observer, the machine's child, made anew for each view: the
// modes draw their feedback on that view alone. The events are taken as
// they are sent, so that feedback goes before the redraw and comes back
// after it.
void AttachEditMachine(FSMPED* machine, TYRNWUXView*, TYRNWUXView* newView, TKVCursor* cursor) {
  auto* observer = dynamic_cast<FSMPedObserver*>(machine->GetNamedChild("FSMPedObserver"));
  if (observer && observer->GetSubject() != newView) {
    ObservedViewGone(observer);
    observer = nullptr;
  }
  if (newView && !observer) {
    observer = new FSMPedObserver(machine, "FSMPedObserver", newView, machine);
    for (int code : kObservedCodes) newView->Attach(observer, code, EvImmediate);
    newView->AddCallback(WObjectDestroyEvent::Code, ObservedViewGoneCB, EvImmediate, observer, nullptr);
  }
  if (cursor) machine->SetEventSource(static_cast<TYRNAbstractCursor*>(cursor));
}

const FSMPedObserverHooks kPedSeams = {
    [](FSMPED* machine, double x, double y) { machine->BroadcastViewportChanged(x, y); },
    [](FSMPED* machine, const XOMRect& rect) {
      XOMRect copy = rect;
      machine->BroadcastImpendingRefresh(&copy);
    },
    [](FSMPED* machine, const XOMRect& rect) {
      XOMRect copy = rect;
      machine->BroadcastCompletedRefresh(&copy);
    },
};

// The mode present is left and entered again, so that it takes up the new
// active layer.
void ReinstallEditMode(FSMPED* machine) {
  PEDMode* mode = machine->GetCurrentMode();
  if (!mode) return;
  machine->RemoveMode(mode, 1);
  machine->InstallMode(mode, 1, 1);
}

void LabelZoomScales(TYRNViewWindow* window, int byScale) {
  if (byScale)
    LabelZoomItemsByScale(window);
  else
    LabelZoomItemsByPercent(window);
}

// Each entry is filled only where the table has none yet, so that a
// table put in place before (a fuller one, or a test's stand-ins) keeps
// its own.
template <class T>
void FillEmpty(T& entry, T value) {
  if (!entry) entry = value;
}

}  // namespace

void TKVAppInstallViewWindows() {
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "TYRNViewWindowFactory", "TYRNObject", nullptr);
  registry->RegisterClass(nullptr, "TYRNMainViewWindowFactory", "TYRNViewWindowFactory", nullptr);
  registry->RegisterClass(nullptr, "TYRNMainView", "TYRNViewWindow", TYRNViewWindow::CreateTYRNViewWindow);
  registry->RegisterClass(nullptr, "TYRNCursorMap", "TYRNObject", nullptr);
  registry->RegisterClass(nullptr, "FSMPedObserver", "TYRNObserver", nullptr);

  static TYRNProjectHooks projectLinks;
  projectLinks = *TYRNGetProjectHooks();
  FillEmpty(projectLinks.windowMadeCurrent, WindowMadeCurrent);
  FillEmpty(projectLinks.createCursorMap, CreateCursorMap);
  TYRNSetProjectHooks(&projectLinks);

  static TYRNViewWindowHooks windowSeams;
  const TYRNViewWindowHooks* formerSeams = TYRNSetViewWindowHooks(nullptr);
  windowSeams = formerSeams ? *formerSeams : TYRNViewWindowHooks{};
  FillEmpty(windowSeams.createMessageBar, CreateViewerMessageBar);
  FillEmpty(windowSeams.updateMessagePanes, UpdateMessagePanes);
  FillEmpty(windowSeams.makeWindow, MakeMainView);
  FillEmpty(windowSeams.exitApplication, ExitApplication);
  FillEmpty(windowSeams.createEditMachine, CreateEditMachine);
  FillEmpty(windowSeams.attachPedObserver, AttachEditMachine);
  FillEmpty(windowSeams.reinstallEditMode, ReinstallEditMode);
  FillEmpty(windowSeams.fillScaleTable, ViewerFillScaleTable);
  FillEmpty(windowSeams.labelZoomScales, LabelZoomScales);
  FillEmpty(windowSeams.updateEnhanceItem, ViewerUpdateEnhanceItem);
  FillEmpty(windowSeams.updateColourButtons, ViewerUpdateColourButtons);
  TYRNSetViewWindowHooks(&windowSeams);
  TYRNInstallMapLayerItems();
  TYRNInstallMetaLayerItems();
  TYRNInstallFileTreeItems();
  YXTInstallSpreadsheetActions();
  InstallAreaNeighborsDialog();
  ACInstallCalculatorPanels();
  InstallBufferWizard();
  InstallOverlayWizard();
  InstallImportAsciiTPWizard();
  InstallAggregateDissolveDialog();
  InstallRecordView();
  SpatSelInstallQueries();
  TYRNInstallOverviews();
  TYRNInstallPixmapCursor();
  TYRNInstallUpdateItems();
  TYRNInstallProjectViewSeams();
  TYRNInstallStylePanels();
  TBInstallToolbarConfig();
  PVDInstallToolbarManager();
  PVDInstallPopups();
  PVDInstallModifyPanels();
  TYRNInstallProfileAndScatterPanels();
  TYRNInstallHistogramPanels();
  TYRNInstallImageMapper();
  TYRNInstallPCTEditor();
  TYRNInstallDataMergeWizard();
  TYRNInstallTileView();
  TYRNInstallDEMPanel();
  TYRNInstallSaveFilterPanel();
  TYRNInstallFilterPanel();
  TYRNInstallAtcorPanels();
  TYRNInstallSpectralPanel();
  if (const FSMPedObserverHooks* formerPed = FSMPedSetObserverHooks(&kPedSeams)) FSMPedSetObserverHooks(formerPed);

  TYRNWUXViewHooks viewSeams = TYRNSetWUXViewHooks(nullptr);
  FillEmpty(viewSeams.updateMessagePanes, UpdateWindowPanes);
  FillEmpty(viewSeams.createSelectionBox, CreateSelectionBox);
  TYRNSetWUXViewHooks(&viewSeams);

  static TKVAppHooks appLinks;
  appLinks = TKVGetAppHooks() ? *TKVGetAppHooks() : TKVAppHooks{};
  FillEmpty(appLinks.openProjectViewWindow, OpenProjectViewWindow);
  FillEmpty(appLinks.messagePane, FindMessagePane);
  FillEmpty(appLinks.activeView, ActiveView);
  FillEmpty(appLinks.refreshTreeListLegends, TYRNRefreshTreeListLegends);
  TKVSetAppHooks(&appLinks);
}
