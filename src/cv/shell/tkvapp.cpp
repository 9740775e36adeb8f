// The application object's implementation: its hooks, life and actions, the start-up stages it registers, the busy
// state and window, the message bar, the text editing manager, and the way to the active view and map.
#include "cv/app/tkvapp.h"

#include <strings.h>
#include <cmath>
#include <cstdlib>

#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/progress.h"
#include "base/low/startup.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/rstdriver.h"
#include "base/render/objects/clipboard.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/chartconfig.h"
#include "base/render/renderers/rasterview.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/uniquepanel.h"
#include "cv/layout/idxindex.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/initialdisplay.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tkvclipboard.h"
#include "cv/shell/commandpanel.h"
#include "cv/shell/debugwindows.h"
#include "cv/shell/initmanager.h"
#include "cv/shell/startup.h"
#include "cv/shell/tabletdigitizer.h"
#include "cv/shell/updatecheck.h"
#include "cv/shellbase/menuitems.h"
#include "cv/shellbase/recentlist.h"
#include "cv/shellbase/scriptrun.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewwindowfactory.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/window.h"

namespace {

// The current application object, which GetTKVApp hands out. It is a plain pointer with no
// ownership: SetTKVApp changes it without destroying the former object, and the destructor clears
// it only if it still points at the object being destroyed.
TKVApp* gApp = nullptr;
// A flag, not a count: 1 from ShowBusyWindow until HideBusyWindow or the destructor sets it back
// to 0. Repeated shows do not nest, so one hide ends them all.
int gBusy = 0;
// The even percentage the message bar shows, 0 for none.
int gLastPercent = 0;
// The table is kept by address, so it must outlive its installation. Both the table and its single
// entries may be null, which is why users in this file test the pointer and then the entry before
// a call.
const TKVAppHooks* gLinks = nullptr;
// Also kept by address and possibly null; the ModelEditorIntrinsics start-up step reads it when it
// runs, so a table has to be installed before that step to take effect there.
const TKVModelEditorHooks* gModelEditor = nullptr;

// The busy window catches all input through the toolkit's modal state
// while nothing of it is mapped: a window merely placed off the screen may
// be moved back into view by a window manager.
class BusyWindow : public WUXWindow {
 public:
  using WUXWindow::WUXWindow;
  void NTVPopup() override {}
};

// A call of a start-up step whose piece is not in the program yet: it only
// says that it was skipped.
void NotYet(const char* step) { DebugOver(1, "<TKVAppInitialization: %s not available>\n", step); }

}  // namespace

TKVApp* GetTKVApp() { return gApp; }

// Returns the object that was current, so a caller can put it back later; passing null leaves the
// program without a current application.
TKVApp* SetTKVApp(TKVApp* app) {
  TKVApp* former = gApp;
  gApp = app;
  return former;
}

int TKVAppIsBusy() { return gBusy; }

const TKVAppHooks* TKVGetAppHooks() { return gLinks; }

// Null is a legal argument and takes the links away, after which methods such as GetActiveView and
// ShowMessage answer null or 0. The former table is returned so that it can be restored.
const TKVAppHooks* TKVSetAppHooks(const TKVAppHooks* links) {
  const TKVAppHooks* former = gLinks;
  gLinks = links;
  return former;
}

const TKVModelEditorHooks* TKVGetModelEditorHooks() { return gModelEditor; }

const TKVModelEditorHooks* TKVSetModelEditorHooks(const TKVModelEditorHooks* hooks) {
  const TKVModelEditorHooks* former = gModelEditor;
  gModelEditor = hooks;
  return former;
}

// Forwards to the installed link and hands back its result. Without a link it logs the skipped
// step and returns 0, so start-up goes on.
int UpdateCheck(WUXDisplay* parent, const char* installName, const char* release, int word, int periodSeconds) {
  if (!gLinks || !gLinks->updateCheck) {
    NotYet("UpdateCheck");
    return 0;
  }
  return gLinks->updateCheck(parent, installName, release, word, periodSeconds);
}

// --- life -----------------------------------------------------------------------

TKVApp::TKVApp(const char* name, int count, char** args) : TYRNObject(nullptr, "TKVApp"), argc(count), argv(args) {
  mcRegisterTYRNClass("TKVApp", "TYRNObject", nullptr);
  // A heap copy owned by this object, released with std::free in SetInstallName and in the
  // destructor.
  installName = _HString(name);
  progressHook = IMPProgressCounterGate(IMPDummyProgress, nullptr, nullptr);
  uniquePanel = new UniquePanel;
  // Hands this object to the manager as the data of its stages, so the object must still exist
  // when those stages run.
  RegisterInitSteps();
}

// Takes down what depends on the object first: the command panel, the project, the busy window and
// the unique panel. The global pointer is cleared last, so GetTKVApp can still find the object
// during the teardown. If DestroyRespond ran before, project is already null and its block is
// skipped.
TKVApp::~TKVApp() {
  Debug("Call to ~TKVApp Destructor\n");
  CloseCommandPanel();
  if (project) {
    project->DestroyNow();
    project = nullptr;
  }
  if (busyWindow) {
    // The idle function was registered with this object as its data. Left in place, the dispatcher
    // could later call HideBusyWindow on a destroyed object.
    if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->DeregisterIdleFunction(HideBusyWindow, this);
    busyWindow->Popdown();
    busyWindow->DestroyNow();
    busyWindow = nullptr;
    gBusy = 0;
  }
  std::free(toolbarFile);
  std::free(installName);
  if (uniquePanel) {
    // Two passes are needed because this object can appear in a callback in two places: as the
    // target, removed here, and as the user data, removed by the next call.
    uniquePanel->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    uniquePanel->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    uniquePanel->DestroyNow();
    uniquePanel = nullptr;
  }
  // Another application may have been made current through SetTKVApp meanwhile; its pointer must
  // survive this destructor.
  if (gApp == this) gApp = nullptr;
}

// Drops the project's callbacks that target this object while the project pointer is still at
// hand, then lets the base class respond. The pointer is only forgotten here, not destroyed, and
// the null keeps the destructor from touching the project again.
void TKVApp::DestroyRespond() {
  if (project) project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  TYRNObject::DestroyRespond();
  project = nullptr;
}

// The returned pointer is the object's own copy and stays valid only until the next call or the
// destructor, both of which free it.
const char* TKVApp::SetInstallName(const char* name) {
  std::free(installName);
  installName = _HString(name);
  return installName;
}

// Handlers are bound only when the definitions load. The start-up table runs this after
// MapModelClasses, which installs a link table with bindActionHandlers if none is there; run
// earlier, the actions could stay without handlers.
void TKVApp::CreateActions() {
  if (!LoadActionDefinitions("actions")) return;
  if (gLinks && gLinks->bindActionHandlers) gLinks->bindActionHandlers(this);
}

int TKVApp::IsWebServerMode() {
  // A negative value means not looked up yet. It is set to 0 before the search, so the arguments
  // are scanned once and later calls return the stored 0 or 1.
  if (webServerMode < 0) {
    webServerMode = 0;
    // The list ends with a null entry and may itself be null. The comparison ignores case, so
    // "-WebServer" at any position also turns the mode on.
    StringList args = IMPGetArgs(nullptr);
    for (int i = 0; args && args[i]; ++i)
      if (strcasecmp(args[i], "-webserver") == 0) webServerMode = 1;
  }
  return webServerMode;
}

// --- start-up stages --------------------------------------------------------------

namespace {

TKVApp* StageApp(void* data) { return static_cast<TKVApp*>(data); }

// The font list is found and read where fonts are first used; the stage
// keeps nothing.
void FontInitializationStage(void*) {}

void SurroundInitializationStage(void*) { RegisterSurroundClasses(); }

// The empty string stands in for a missing install name only in the debug line; UpdateCheck
// receives the pointer as it is, null included.
void CheckForUpdateStage(void* data) {
  TKVApp* app = StageApp(data);
  app->Debug("pszInstallName = %s\n", app->GetInstallName() ? app->GetInstallName() : "");
  UpdateCheck(app->GetDisplay(), app->GetInstallName(), ProgramReleaseText(), 0, 60);
}

}  // namespace

// Each call names an existing stage, then the new step linked to it, so the strings must match
// exactly. For example, CheckForUpdate is linked to BuildInitialView, that to BuildProject, and
// that to RunTKVApp. Without a manager nothing is registered.
void TKVApp::RegisterInitSteps() {
  InitManager* manager = GetInitManager();
  if (!manager) return;
  manager->AddStep("MainInitialization", "TKVAppInitialization", this, TKVAppInitialization);
  manager->AddStep("TKVAppInitialization", "FontInitialization", this, FontInitializationStage);
  manager->AddStep("TKVAppInitialization", "SurroundInitialization", this, SurroundInitializationStage);
  manager->AddStep("TKVAppInitialization", "AttemptProjectLoad", this, AttemptProjectLoadStage);
  manager->AddStep("RunTKVApp", "BuildProject", this, BuildProjectStage);
  manager->AddStep("BuildProject", "BuildInitialView", this, BuildInitialViewStage);
  manager->AddStep("BuildInitialView", "CheckForUpdate", this, CheckForUpdateStage);
}

// Walks one static table from top to bottom. The order matters: the application and display are
// set before steps that use them, the map model's links before CreateActions and ViewerStartup,
// and the interpreter before its bindings. A step reports no result, so none can stop the ones
// after it.
void TKVAppInitialization(void* data) {
  // The steps in their order; a null call is a piece that is not in the
  // program yet.
  struct Step {
    // Read only for the log line of a step whose call is null; for the others it serves as a label
    // in the table.
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing; what they need
    // comes through app or the file's globals.
    void (*call)(TKVApp* app);
  };
  static const Step kSteps[] = {
      {"SetTKVApp",
       [](TKVApp* app) {
         // Must come first, so that code called from later steps finds this object through
         // GetTKVApp. The display fetched below may be null, which the tool tip step and SetCursor
         // both check.
         SetTKVApp(app);
         TKVAppInstallProjectHooks();
         app->display = WUGetPrimaryDisplay();
       }},
      {"SetShowToolTip",
       [](TKVApp* app) {
         if (app->display) app->display->SetShowToolTip(TKVApp::GetShowToolTip());
       }},
      {"ClearProject", [](TKVApp* app) { app->project = nullptr; }},
      {"CLPBDClipboard", [](TKVApp* app) { CLPBDClipboard::InitializeClass(app, "Clipboard"); }},
      {"CLPBDFlavourRegistry", [](TKVApp* app) { CLPBDFlavourRegistry::InitializeClass(app); }},
      {"CLPBDNativeFlavour", [](TKVApp*) { CLPBDNativeFlavour::InitializeClass(); }},
      {"FLVRShapeSelection", nullptr},
      {"ClipboardEventObject", [](TKVApp*) { TKVClipBoard::CreateClipBoard(); }},
      {"FormBuilderIntrinsics", nullptr},
      {"ModelEditorIntrinsics",
       [](TKVApp*) {
         const TKVModelEditorHooks* editor = TKVGetModelEditorHooks();
         if (editor && editor->registerIntrinsics)
           editor->registerIntrinsics();
         else
           NotYet("ModelEditorIntrinsics");
       }},
      {"ALLRegister", [](TKVApp*) { ALLRegister(); }},
      {"GDBRSTRegister", [](TKVApp*) { GDBRSTRegister(); }},
      {"MRYRegister", [](TKVApp*) { MRYRegister(); }},
      {"CMLRegister", [](TKVApp*) { CMLRegister(); }},
      {"RegisterOMXDevice", [](TKVApp*) { RegisterOMXDevice(); }},
      {"ARTInitSystem", [](TKVApp*) { ARTInitSystem(); }},
      {"VORNInitInterpreter", [](TKVApp*) { VORNInitInterpreter(); }},
      {"ClearTextEditingManager", [](TKVApp* app) { app->textManager = nullptr; }},
      {"RegisterActionScriptClass", [](TKVApp*) { RegisterActionScriptClass(); }},
      {"MapModelClasses", [](TKVApp*) { TKVAppInstallMapModel(); }},
      {"CreateActions", [](TKVApp* app) { app->CreateActions(); }},
      {"TreeScriptClasses",
       [](TKVApp*) {
         const VORNRunnerHooks* interpreter = VORNGetRunnerHooks();
         if (interpreter && interpreter->registerApplicationBindings)
           interpreter->registerApplicationBindings();
         else
           NotYet("TreeScriptClasses");
       }},
      {"ApplicationCallbacks",
       [](TKVApp* app) {
         // The application registers on itself and is also the target, which is how
         // CompletedRefreshCB gets it back from the event.
         app->AddCallback(JActionRequestEvent::Code, TKVApp::ActionRequestCB, EvLow, app, nullptr);
         app->AddCallback(JCompletedRefreshEvent::Code, TKVApp::CompletedRefreshCB, EvImmediate, app, nullptr);
       }},
      {"RecentProjectList",
       [](TKVApp* app) {
         app->recentList = new TYRNCentrixRecentFileList(app, "RecentProjectList", 5);
         InstallRecentProjectLink();
       }},
      {"FactoryClasses",
       [](TKVApp*) {
         TKVAppInstallViewWindows();
         TKVInstallUpdateCheck();
         TKVInstallCommandPanel();
         TKVInstallDebugWindows();
       }},
      {"ToolbarClasses",
       [](TKVApp*) {
         RegisterToolbarClasses();
         RegisterMenuItemClasses();
       }},
      {"TYRNColor",
       [](TKVApp*) {
         GetTYRNRegistry()->RegisterClass(nullptr, "TYRNColor", "TYRNObject", TYRNColor::CreateTYRNColor);
       }},
      {"ViewerStartup",
       [](TKVApp* app) {
         // Without the viewer the layers still need their initial display.
         if (gLinks && gLinks->viewerStartup)
           gLinks->viewerStartup(app);
         else
           TYRNInitialDisplay::ReadAtStartup();
       }},
      {"RegisterChartClasses", [](TKVApp*) { RegisterChartClasses(); }},
      {"IDXSrcArea",
       [](TKVApp*) {
         // A generated index area read back from a project keeps its link.
         GetTYRNRegistry()->RegisterClass(nullptr, "IDXSrcArea", "TYRNMapArea", IDXSrcArea::Create);
       }},
      {"FileEntryClasses", nullptr},
      {"ProgressDisplay",
       [](TKVApp* app) {
         TYRNProgressMonitor* monitor = GetTYRNProgressMonitor();
         const int codes[] = {JProgressEvent::Code, JCacheTileEvent::Code, JProcessProgressEvent::Code,
                              JWarpingProgressEvent::Code};
         // One handler serves the whole set of codes. The application is passed as the target,
         // from which TKVAppProgressCB recovers it, and events of another type are filtered out
         // there.
         for (int code : codes) monitor->AddCallback(code, TKVAppProgressCB, EvImmediate, app, nullptr);
       }},
      {"DIGWintabTablet",
       [](TKVApp*) {
         DIGWintabTablet::RegisterLibrary();
         RegisterTabletDigitizerClass();
       }},
  };
  for (const Step& step : kSteps) {
    if (step.call)
      step.call(StageApp(data));
    else
      NotYet(step.name);
  }
}

// Resets the cursor after a refresh only if it is cursor 1; a different cursor set in the meantime
// is left alone. The second 0 keeps the reset from opening a busy window.
void TKVApp::CompletedRefreshCB(XOMEvent* event) {
  auto* app = static_cast<TKVApp*>(event->GetTarget());
  if (app && app->display && app->display->GetCursor() == 1) app->SetCursor(0, 0);
}

// --- busy state -------------------------------------------------------------------

WUXDisplay* TKVApp::SetCursor(int cursor, int withBusyWindow) {
  // Without a display the whole request is dropped, including the busy window, and null tells the
  // caller so.
  if (!display) return nullptr;
  if (withBusyWindow) ShowBusyWindow(nullptr);
  display->SetCursor(cursor, nullptr);
  return display;
}

// Keeps at most one busy window: while one exists, a further call neither creates another nor
// registers the idle function again. With neither a parent nor a display of its own it does
// nothing, and the busy flag stays 0.
void TKVApp::ShowBusyWindow(WUXDisplay* parent) {
  Debug("CreateModalWindow\n");
  if (busyWindow) return;
  if (!parent) parent = display;
  if (!parent) return;
  busyWindow = new BusyWindow(parent, "OperationProcessW", wuxTitle, "@OperationProcessW-Title:Operation in process",
                              wuxWindowStyle, 3, wuxEnd);
  busyWindow->Move(8000, 0);
  busyWindow->Popup(1, static_cast<const WUXArray*>(nullptr));
  // Nobody has to end the busy state by hand: the dispatcher's idle call runs HideBusyWindow.
  // Without a dispatcher the window stays until HideBusyWindow is called directly or the
  // application is destroyed.
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->RegisterIdleFunction(HideBusyWindow, 5000.0, this);
  gBusy = 1;
}

// Serves as the idle callback and can be called directly as well, since it copes with a null
// application and with no window being up.
void TKVApp::HideBusyWindow(void* data) {
  auto* app = static_cast<TKVApp*>(data);
  if (!app) return;
  if (app->busyWindow) {
    app->busyWindow->Popdown();
    app->busyWindow->DestroyNow();
    app->busyWindow = nullptr;
  }
  // Takes the function off the dispatcher from within its own call, so each show leads to one hide
  // instead of repeated idle calls.
  if (XOMDispatcher* dispatcher = XOMGetDispatcher()) dispatcher->DeregisterIdleFunction(HideBusyWindow, app);
  gBusy = 0;
  app->SetCursor(0, 0);
  // Comes last on purpose: handlers that run from here already see the busy flag at 0, no busy
  // window and the normal cursor, and may start a new busy state themselves.
  WUDispatchEvents(EvLow);
}

// --- views and the message bar ----------------------------------------------------

TYRNObject* TKVApp::GetActiveView() {
  if (!gLinks || !gLinks->activeView) return nullptr;
  return gLinks->activeView(this);
}

TYRNObject* TKVApp::GetActiveWUXView() {
  TYRNObject* view = GetActiveView();
  // Narrows the active view by class name; ActiveCursor relies on this before it passes the view
  // to the viewCursor link.
  return view && view->IsA("TYRNWUXView") ? view : nullptr;
}

TYRNAbstractMap* TKVApp::GetActiveMap() {
  // The cast gives null both for no active view and for an object that is not a TYRNView, so one
  // test below covers both.
  auto* view = dynamic_cast<TYRNView*>(GetActiveView());
  return view ? view->GetMap() : nullptr;
}

int TKVApp::RasterToMap(int column, int row, double* mapX, double* mapY) {
  TYRNObject* view = GetActiveView();
  if (!view) return 0;
  // The conversion is done by raster views only. With an active view of another kind the method
  // still returns 1, and mapX and mapY keep the values the caller put in them.
  if (auto* raster = dynamic_cast<TYRNRasterView*>(view)) raster->RasterToMap(column, row, mapX, mapY);
  return 1;
}

int TKVApp::MapToRaster(double mapX, double mapY, int* column, int* row) {
  TYRNObject* view = GetActiveView();
  if (!view) return 0;
  if (auto* raster = dynamic_cast<TYRNRasterView*>(view)) raster->MapToRaster(mapX, mapY, column, row);
  return 1;
}

TYRNObject* TKVApp::GetActiveArea() {
  // The viewer window's own area comes first. If a link, the viewer or its area is missing, the
  // search falls through to the current area of the active map, which needs the currentArea link.
  if (gLinks && gLinks->viewerWindow && gLinks->viewerArea)
    if (TYRNObject* viewer = gLinks->viewerWindow(this))
      if (TYRNObject* area = gLinks->viewerArea(viewer)) return area;
  TYRNAbstractMap* map = GetActiveMap();
  if (!map || !gLinks || !gLinks->currentArea) return nullptr;
  return gLinks->currentArea(map);
}

namespace {

TKVViewCursor* ActiveCursor(TKVApp* app) {
  if (!gLinks || !gLinks->viewCursor) return nullptr;
  TYRNObject* view = app->GetActiveWUXView();
  return view ? gLinks->viewCursor(view) : nullptr;
}

}  // namespace

// Returns 0 and leaves x and y untouched when there is no link, no suitable active view or no
// cursor.
int TKVApp::GetCursorPosition(double* x, double* y) {
  TKVViewCursor* cursor = ActiveCursor(this);
  if (!cursor) return 0;
  cursor->GetPosition(x, y);
  return 1;
}

int TKVApp::SetCursorPosition(double x, double y) {
  TKVViewCursor* cursor = ActiveCursor(this);
  return cursor ? cursor->SetPosition(x, y) : 0;
}

int TKVApp::GetCursorGeoPosition(double* geoX, double* geoY, TYRNObject* area, TYRNObject** usedArea) {
  TKVViewCursor* cursor = ActiveCursor(this);
  // The cursor answers with the area whose coordinates it used, and null means no position was
  // found. That area decides the return value and goes to usedArea, which may be null if the
  // caller does not want it.
  TYRNObject* used = cursor ? cursor->GetGeoPosition(geoX, geoY, area) : nullptr;
  if (usedArea) *usedArea = used;
  return used ? 1 : 0;
}

SRDQuickStyleManager* TKVApp::GetQuickStyleManager() {
  if (!gLinks || !gLinks->quickStyleManager) return nullptr;
  return gLinks->quickStyleManager(this);
}

// --- the text editing manager -------------------------------------------------------

namespace {

// Creation and both lookups use this one name; a manager created under another name would be
// neither reused nor removed with its viewer.
const char kTextManagerName[] = "TextEditingManager";

void ActivateTextManager(TYRNObject* manager, int on) {
  if (gLinks && gLinks->activateTextManager) gLinks->activateTextManager(manager, on);
}

}  // namespace

// Returns 1 only when a new manager was created. An existing one is activated again and gives 0,
// as do the failures, so 0 alone does not mean that there is no manager.
int TKVApp::EnsureTextEditingManager() {
  if (!gLinks || !gLinks->viewerWindow) return 0;
  TYRNObject* viewer = gLinks->viewerWindow(this);
  if (!viewer) return 0;
  // The viewer's child is looked up by name rather than through textManager, so a manager
  // belonging to a different viewer is not mistaken for this one's.
  if (TYRNObject* existing = viewer->GetNamedChild(kTextManagerName)) {
    ActivateTextManager(existing, 1);
    return 0;
  }
  if (!gLinks->createTextManager) return 0;
  TYRNObject* manager = gLinks->createTextManager(viewer, kTextManagerName);
  if (!manager) return 0;
  // Added only on the path that creates a manager, so reactivating an existing one does not add
  // the callback a second time.
  viewer->AddCallback(JParentChangedEvent::Code, ViewerParentChangedCB, EvImmediate, this, nullptr);
  textManager = manager;
  ActivateTextManager(manager, 1);
  return 1;
}

// A viewer window taken out of the tree takes its text editor down with it;
// a viewer merely moved elsewhere keeps it.
void TKVApp::ViewerParentChangedCB(XOMEvent* event) {
  auto* app = static_cast<TKVApp*>(event->GetTarget());
  auto* viewer = dynamic_cast<TYRNObject*>(event->GetSource());
  // A viewer that still has a parent was only moved, so nothing is torn down and the callback
  // stays for the next change.
  if (!app || !viewer || viewer->GetParent()) return;
  viewer->RemoveCallback(JParentChangedEvent::Code, ViewerParentChangedCB, EvAny, app, nullptr);
  if (TYRNObject* manager = viewer->GetNamedChild(kTextManagerName)) {
    // The manager is switched off while it is still in the tree, then detached from the viewer,
    // then destroyed.
    ActivateTextManager(manager, 0);
    manager->ChangeParent(nullptr);
    manager->DestroyNow();
  }
  app->textManager = nullptr;
}

// --- the message bar ------------------------------------------------------------------

namespace {

// The link stands for the whole chain: project, viewer window, message bar
// and pane.
TKVMessagePane* Pane(TKVApp* app, const char* name) {
  if (!gLinks || !gLinks->messagePane) return nullptr;
  return gLinks->messagePane(app, name);
}

}  // namespace

int TKVApp::ShowMessage(const char* text, intptr_t, intptr_t) {
  TKVMessagePane* pane = Pane(this, "Messages");
  if (!pane) return 0;
  pane->SetText(text);
  return 1;
}

int TKVApp::ShowProgress(double fraction) {
  TKVMessagePane* pane = Pane(this, "Progress");
  if (!pane) return 0;
  pane->SetFraction(fraction);
  return 1;
}

// Gives 1 only if the pane exists and is visible; TKVAppProgressCB asks this before it moves or
// clears the bar.
int TKVApp::IsProgressShown() {
  TKVMessagePane* pane = Pane(this, "Progress");
  return pane && pane->IsVisible() ? 1 : 0;
}

// Turns a progress event into an even percentage, and updates the text and the bar only when that
// percentage differs from the last one shown. This keeps a stream of small steps from redrawing
// the bar each time.
void TKVAppProgressCB(XOMEvent* event) {
  // Code 751 is shared with the tile cache's event, which carries no
  // progress.
  auto* progress = dynamic_cast<JProgressEvent*>(event);
  auto* app = event ? static_cast<TKVApp*>(event->GetTarget()) : nullptr;
  if (!progress || !app) return;
  const char* name = progress->GetString() ? progress->GetString() : "";
  const double done = progress->GetCurrent(), total = progress->GetTotal();
  DebugOver(2, "++Progress %s:  %f, %f.\n", name, done, total);
  // A total of practically zero cannot be divided by, so such an event is logged and then ignored.
  if (total > -1e-9 && total < 1e-9) return;
  const double start = progress->GetStartPercent(), end = progress->GetEndPercent();
  // Maps the share done into the event's own slice of the whole. With start 0.5, end 1.0, done 25
  // and total 100, this gives (0.5 + 0.25 * 0.5) * 100 = 62.5.
  const double percent = (start + done / total * (end - start)) * 100.0;
  // Anything else (a done far past its total, NaN) has no whole percentage
  // to show and would not even fit an int.
  if (!(percent >= 0.0 && percent <= 100.0)) return;
  // Rounds down to an even number: 63.9 is cut to 63, halved to 31.5, cut to 31 and doubled to 62.
  // Anything below 2 becomes 0, which leads to the clearing branch.
  const int even = 2 * static_cast<int>(static_cast<int>(percent) * 0.5);
  char* message = nullptr;
  if (even > 0 && even <= 100) {
    if (even == gLastPercent) return;
    message = HSPrintf("%s:", name);
    // The bar moves only if its pane is visible, while the message text below is set either way.
    if (app->IsProgressShown()) app->ShowProgress(even * 0.01);
    gLastPercent = even;
  } else if (app->IsProgressShown()) {
    app->ClearProgress();
  }
  app->ShowMessage(message ? message : "", 0, 0);
  // On the clearing path message is still null, and freeing null does nothing.
  std::free(message);
}
