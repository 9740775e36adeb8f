// The program's single application object: its start-up stages, its
// command line, the busy state, the progress display in the message bar and
// the way to the active view. The stage "CreateTKVApp" makes it; it becomes
// reachable through GetTKVApp only when its own stage
// "TKVAppInitialization" runs, so code of the earlier stages cannot lean on
// it by accident. This header is what every folder of the program sees of
// it; its members are defined by the shell (cv/shell/tkvapp.cpp,
// tkvrun.cpp, tkvprojects.cpp, tkvmapmodel.cpp), which puts the program
// together, and reach upward through the hook tables below.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "base/render/objects/tyrnobject.h"
#include "cv/app/tkvprefs.h"
#include "platform/export/zyqapi.h"

class DIGTablet;
class SRDQuickStyleManager;
class TYRNAbstractMap;
class TYRNProject;
class TYRNRecentFileList;
struct TYRNProjectAppHooks;
class UniquePanel;
class WUXDisplay;
class WUXElement;
class WUXWindow;
class XOMEvent;

// The digitizer tablet's buttons by number: the role ("None", "Left Mouse
// Click", "Enter", an action name, ...) and the modifier sent with it.
using TYRNButtonAssignments = std::map<int, std::pair<std::string, int>>;

class ZYQ_API TKVApp : public TYRNObject, public TKVAppPreferences {
 public:
  // The install name is copied; the arguments are kept as given (they live
  // as long as the process).
  TKVApp(const char* installName, int argc, char** argv);
  ~TKVApp() override;

  const char* GetClassName() const override { return "TKVApp"; }
  void DestroyRespond() override;
  // Loads the action definitions and, when they were read, binds the
  // program's handlers to them.
  virtual void CreateActions();
  // Adds the application's seven start-up stages.
  void RegisterInitSteps();

  const char* SetInstallName(const char* name);
  const char* GetInstallName() const { return installName; }
  // The toolbar configuration file: a copy is kept only of a path that
  // names an existing file; anything else clears it. Answers the kept path.
  const char* SetToolbarConfigFile(const char* path);
  const char* GetToolbarConfigFile() const { return toolbarFile; }
  // The toolbar configuration to read (non-zero) or to write (0): the
  // user's own file, else the kept one, else "toolbars.cfg" of the etc
  // directories. Always a new text the caller frees, or null.
  char* GetToolbarConfigFile(int forReading) const;

  // Serves the messages queued during start-up, takes the application's
  // share of the command line and runs the start-up commands; answers 0.
  int Run();
  void ProcessCommandLine(int count, char** args);
  WUXDisplay* GetDisplay() const { return display; }
  WUXWindow* GetBusyWindow() const { return busyWindow; }
  // The registry of the panels that exist once per object.
  UniquePanel* GetUniquePanel() const { return uniquePanel; }

  // Busy state.
  WUXDisplay* SetCursor(int cursor, int withBusyWindow);
  void ShowBusyWindow(WUXDisplay* parent);
  // The idle function that ends the busy state; data is the application.
  static void HideBusyWindow(void* app);

  // The active view of the current project, or null.
  TYRNObject* GetActiveView();
  // The active view when it is a viewer window's view, else null.
  TYRNObject* GetActiveWUXView();
  // The map the active view shows, or null.
  TYRNAbstractMap* GetActiveMap();
  // Through the active view's map-raster converter; 1 when there is an
  // active view, else 0.
  int RasterToMap(int column, int row, double* mapX, double* mapY);
  int MapToRaster(double mapX, double mapY, int* column, int* row);
  // The area the project's viewer window shows, else the current area of
  // the active map; null when there is neither.
  TYRNObject* GetActiveArea();
  // The digitizer tablet made from the "DIG-" preferences for the viewer
  // window's element, or null; the caller owns it.
  DIGTablet* CreateTabletDevice(WUXElement* element);
  // The button assignments of the "DIG-ButtonAssignment %d" preferences.
  TYRNButtonAssignments* ReadButtonAssignments();

  // The cursor of the active viewer view: its map position, and its
  // georeferenced position in the given area (null: the area under the
  // cursor), whose area is passed back through usedArea when asked. The
  // getters answer 1 when the view's cursor answered, else 0 and write
  // nothing; the setter answers the cursor's own answer, 0 without one.
  int GetCursorPosition(double* x, double* y);
  int SetCursorPosition(double x, double y);
  int GetCursorGeoPosition(double* geoX, double* geoY, TYRNObject* area = nullptr, TYRNObject** usedArea = nullptr);

  // The map-layout quick-style manager, or null.
  SRDQuickStyleManager* GetQuickStyleManager();

  // Activates the text editing manager of the project's viewer window,
  // making it first when the viewer has none: 1 when it was made, 0 when it
  // existed or there is no viewer window to hold one.
  int EnsureTextEditingManager();

  // The panes "Messages" and "Progress" of the message bar of the project's
  // viewer window; 0 when one of the links is missing.
  int ShowMessage(const char* text, intptr_t word1, intptr_t word2);
  int ShowProgress(double fraction);
  int ClearProgress() { return ShowProgress(0.0); }
  // The progress function of the application's progress gate, to which
  // the nested progress stages report.
  using ProgressHook = int (*)(double);
  ProgressHook GetProgressHook() const { return progressHook; }
  void SetProgressHook(ProgressHook hook) { progressHook = hook; }
  int IsProgressShown();

  // 1 when "-webserver" (any letter case) is one of the program's arguments.
  int IsWebServerMode();

  // ---- the current project ----
  // Opens a data file for viewing in the current project, making one first.
  void OpenFile(const char* path);
  // The current project; with create set, one is made when there is none.
  TYRNProject* GetProject(int create);
  // Makes a project current (null: none), destroying the previous one.
  void SetProject(TYRNProject* project);
  // The project went: the field is cleared when it was the current one.
  void ForgetProject(TYRNObject* destroyed);
  void UpdateProjectVariable();
  // 1 when the project file was loaded (or nothing was recorded against
  // it), 0 after a warning that names the file and the reason.
  int ReadProjectFile(const char* path);
  // Opens a viewer window on the project's current map unless it has one.
  void EnsureViewWindow(TYRNProject* project);
  // The recent project list, made by the stage "TKVAppInitialization";
  // null before.
  TYRNRecentFileList* GetRecentList() const { return recentList; }
  // The application's callback for JActionRequestEvent: "LoadProject" and
  // "StartShutdown". It takes the event's text over.
  static void ActionRequestCB(XOMEvent* event);
  // The exit routine: the program ends through the request
  // "StartShutdown", at once when the project holds no changes, else after
  // the user said whether to save it first.
  void AskSaveBeforeExit();

 private:
  friend void TKVAppInitialization(void* app);

  static void CompletedRefreshCB(XOMEvent* event);
  static void ViewerParentChangedCB(XOMEvent* event);

  char* installName = nullptr;
  char* toolbarFile = nullptr;
  TYRNProject* project = nullptr;
  WUXDisplay* display = nullptr;
  TYRNObject* textManager = nullptr;
  TYRNRecentFileList* recentList = nullptr;
  WUXWindow* busyWindow = nullptr;
  UniquePanel* uniquePanel = nullptr;
  int argc = 0;
  char** argv = nullptr;
  int (*progressHook)(double) = nullptr;
  int webServerMode = -1;
};

// The stages that load a project named on the command line, make sure a
// project exists and open the first viewer window; data is the application.
void AttemptProjectLoadStage(void* app);
void BuildProjectStage(void* app);
void BuildInitialViewStage(void* app);
// Zooms the active viewer view, when there is one, to the overview of the
// area it shows (of its map's current area when it shows none).
void TKVZoomActiveViewToArea(TKVApp* app);
// 1 for a name longer than the extension that ends in ".gpr", in any case.
int TKVHasProjectExtension(const char* path);
// Lets projects made under the application become its project; answers
// the table installed before.
const TYRNProjectAppHooks* TKVAppInstallProjectHooks();
// Registers the map model's classes and installs its links to the project
// and the application where no links are installed yet.
void TKVAppInstallMapModel();

// The stage "TKVAppInitialization" of the application given as data:
// registrations of the drivers, devices and classes, the clipboard, the
// actions and the progress display.
void TKVAppInitialization(void* app);

ZYQ_API TKVApp* GetTKVApp();
// Installs the object (null: none); answers the one installed before.
ZYQ_API TKVApp* SetTKVApp(TKVApp* app);

// 1 while the busy window is up; the application pump keeps the busy
// cursor then.
int TKVAppIsBusy();

// The busy cursor for the length of a scope, put back on every way out.
class TKVBusyCursor {
 public:
  TKVBusyCursor() {
    if (TKVApp* app = GetTKVApp()) app->SetCursor(1, 0);
  }
  ~TKVBusyCursor() {
    if (TKVApp* app = GetTKVApp()) app->SetCursor(0, 0);
  }
  TKVBusyCursor(const TKVBusyCursor&) = delete;
  TKVBusyCursor& operator=(const TKVBusyCursor&) = delete;
};

// The progress display: a progress event of the monitor shown in the
// message bar as the task's name and an even whole percentage.
void TKVAppProgressCB(XOMEvent* event);

// One pane of the message bar of the project's viewer window.
class TKVMessagePane {
 public:
  virtual ~TKVMessagePane() = default;
  virtual void SetText(const char* text) = 0;
  virtual void SetFraction(double fraction) = 0;
  virtual int IsVisible() const = 0;
};

// The cursor of a viewer view.
class TKVViewCursor {
 public:
  virtual ~TKVViewCursor() = default;
  virtual void GetPosition(double* x, double* y) = 0;
  // 1 when the new position lies on the view's pixmap.
  virtual int SetPosition(double x, double y) = 0;
  // The area whose georeferencing was used (null: the given one, or the
  // area under the cursor), or null when there is none.
  virtual TYRNObject* GetGeoPosition(double* geoX, double* geoY, TYRNObject* area) = 0;
};

// Where the application meets pieces of the program that come later (the
// viewer window with its message bar and cursor, the project's views, the
// viewer's command handlers, the update check, the map model, the map
// layout's quick styles and the text editor). A null entry, or no table,
// means the piece is not there: the application answers null or 0 and goes
// on.
struct TKVAppHooks {
  TKVMessagePane* (*messagePane)(TKVApp* app, const char* name);
  TYRNObject* (*activeView)(TKVApp* app);
  void (*bindActionHandlers)(TKVApp* app);
  // The viewer's start-up: its initial display read or built, and the
  // problems of the start shown in the message centre.
  void (*viewerStartup)(TKVApp* app);
  int (*updateCheck)(WUXDisplay* parent, const char* installName, const char* release, int word, int periodSeconds);
  // The project's viewer window, and the area it shows.
  TYRNObject* (*viewerWindow)(TKVApp* app);
  TYRNObject* (*viewerArea)(TYRNObject* viewer);
  // The current area of a map.
  TYRNObject* (*currentArea)(TYRNAbstractMap* map);
  // The cursor of a viewer view.
  TKVViewCursor* (*viewCursor)(TYRNObject* view);
  SRDQuickStyleManager* (*quickStyleManager)(TKVApp* app);
  // The viewer's text editing manager: made under the viewer with a name,
  // switched on (1) and off (0).
  TYRNObject* (*createTextManager)(TYRNObject* viewer, const char* name);
  void (*activateTextManager)(TYRNObject* manager, int on);
  // The script commands of "-cmd" and of the preference "LaunchCommand".
  void (*runStartupCommands)(TKVApp* app);
  // Installs a web-server factory for the port (the former one goes) and
  // creates the server through it; a failure is recorded as a runtime
  // error, never unwound.
  void (*startWebServer)(int port);
  // The first entry of the recent project list, or null.
  const char* (*recentProject)(TKVApp* app);
  // Zooms a viewer view to the overview of its area.
  void (*zoomToAreaOverview)(TYRNObject* view);
  // Opens a viewer window on a map of the project, with the tree list
  // shown or not and with or without the layers of an earlier window.
  TYRNObject* (*openProjectViewWindow)(TYRNProject* project, TYRNObject* map, int showTreeList, int copyLayers);
  // Sets the interpreter's global object variable of that name; 1 when
  // there was one to set.
  int (*setScriptObjectVariable)(const char* name, TYRNObject* value);
  // Forgets the program-wide pointers that remember the current project's
  // pieces (the map model's vector-layer legend).
  void (*clearProjectCaches)();
  // Brings the tree-list legends of the current project's window up to
  // date after their preference changed.
  void (*refreshTreeListLegends)();
};
// Answers the table installed before.
const TKVAppHooks* TKVSetAppHooks(const TKVAppHooks* links);
// The installed table, or null.
const TKVAppHooks* TKVGetAppHooks();

// The model editor, which sits above the shell: the start-up stage
// "ModelEditorIntrinsics" registers its script intrinsics through the
// table, and the command "LaunchModeller" opens its canvas window.
struct TKVModelEditorHooks {
  void (*registerIntrinsics)();
  void (*start)();
};
// Answers the table installed before; null empties it.
ZYQ_API const TKVModelEditorHooks* TKVSetModelEditorHooks(const TKVModelEditorHooks* hooks);
// The installed table, or null.
ZYQ_API const TKVModelEditorHooks* TKVGetModelEditorHooks();

// The periodic update check of the stage "CheckForUpdate"; 0 when there is
// none.
int UpdateCheck(WUXDisplay* parent, const char* installName, const char* release, int word, int periodSeconds);
