// The viewer window: a toolkit window whose working area holds the map
// view's pixmap and its two scroll bars, with optional docking stations,
// project view, overview and message bar around it. It shows one map area
// at a time through a TYRNWUXView, which it replaces (never reuses) when
// the area changes, and remembers the last viewport and cursor of every
// (map, area) it has shown so that coming back finds them again.
// Subclasses (the main window and the specialised viewers) fill the hooks.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

class FSMPED;
class PEDVectorToolsGUI;
class MessageBar;
class PTNSubTree;
class TBDSManager;
class TKVCursor;
class TYRNFinder;
class TYRNMap;
class TYRNMapArea;
class TYRNUpdateItem;
class TYRNWUXView;
class WUXArea;
class WUXElement;
class WUXHintBroadcaster;
class WUXParent;
class WUXPixmap;
class WUXScrollBar;
class WUXWindow;
class XOMEvent;
class YXTButconBar;

// The remembered state of one (map, area) a window has shown; the area
// may be null. Paper units throughout.
class ZYQ_API MapView : public XOMObject {
 public:
  MapView(TYRNMap* map, TYRNMapArea* area) : map(map), area(area) {}
  const char* GetClassName() const override { return "MapView"; }

  TYRNMap* map;
  TYRNMapArea* area;
  double xOff = 0, yOff = 0, xSize = 0, ySize = 0;
  double cursorX = 0, cursorY = 0;
  int hasCursor = 0;
};

class ZYQ_API TYRNViewWindow : public TYRNObject {
 public:
  // A window always has a parent (the project, or the application while
  // a project is being read).
  TYRNViewWindow(TYRNObject* parent, const char* name);
  ~TYRNViewWindow() override;
  // The create function of "TYRNViewWindow" and "TYRNMainView" trees; null
  // in web-server mode or when the window cannot be made.
  static TYRNObject* CreateTYRNViewWindow(TYRNObject* parent, const char* name, PTNSubTree* tree);

  const char* GetClassName() const override { return "TYRNViewWindow"; }
  int Serialize(PTNSubTree* tree) const override;
  void DestroyRespond() override;

  // ---- hooks, in this order; the base behaviour is the plain one ----
  virtual void CreateEditMachine();
  virtual void AttachPedObserver(TYRNWUXView* oldView, TYRNWUXView* newView, TKVCursor* cursor);
  virtual WUXWindow* CreateToolkitWindow(WUXParent* parent, int x, int y);
  virtual void OnFirstPopup(WUXWindow* window);
  virtual void HookOne(void* argument);
  virtual void InitOverviewState();
  virtual void CreateWorkingAreaContents();
  virtual void CreateProjectView(WUXParent* parent, int height);
  virtual TYRNObject* CreateToolbarManager();
  virtual void CreateUpdateItem();
  virtual int ResizeElements();
  virtual void Redraw();
  virtual MessageBar* CreateMessageBar();
  virtual void InitButconBarState();
  virtual void UpdateSensitivity();
  virtual TYRNObject* GetDefaultObject();
  virtual void MakeUndoContextCurrent();
  virtual void UpdateTitle();
  virtual int Activate();
  virtual void HookTwo(void* first, void* second);
  // The right-click menu of the view at a position of the view area's
  // parent; a window without one does nothing.
  virtual void PopupContextMenu(int, int) {}

  // ---- building and placement ----
  // -1 sizes mean 512; x or y <= 0 leaves the position to the window
  // system. Runs Rebuild when the toolkit window exists already.
  void Build(TYRNObject* parent, TYRNMap* map, TYRNMapArea* area, const char* title, int width, int height, int x,
             int y);
  void Rebuild(TYRNObject* parent, const char* title, TYRNMap* map, TYRNMapArea* area, int width, int height, int x,
               int y);
  void Reparent(TYRNObject* parent);
  void Popdown();
  void Move(int x, int y);
  void Resize(int width, int height);
  void PlaceElements();
  void ResizeWorkingArea(int width, int height);
  void ArrangeWorkingArea();
  void RecalculateWindow();
  // Shows and sizes the bars for the present view, extent and viewport.
  void FitScrollBars();
  void HideScrollBars(int hide);
  // The pixmap, enlarged by the room of hidden bars, is narrower or lower
  // than the size.
  int ExceedsPixmap(double width, double height) const;

  // ---- show flags ----
  void SetButconBarState(int on);
  void ShowProjectView(int on);
  // The tabs beside the view (the project, maps and layers lists).
  void SetToolbarState(int on);
  void ShowMessageBar(int on, int relayout = 1);
  void ShowOverview(int on);
  int HasButconBar() const { return hasButconBar; }
  int HasProjectView() const { return hasProjectView; }
  int HasMessageBar() const { return hasMessageBar; }
  int HasOverview() const { return hasOverview; }
  // The element that holds the overview's pixmap, null when none is built.
  WUXElement* GetOverviewHolder() const { return overviewHolder; }

  // ---- areas ----
  void ShowArea(TYRNMap* map, TYRNMapArea* area);
  void SetArea(TYRNMapArea* area);
  void SetView(TYRNWUXView* view);
  TYRNMapArea* GetArea() const;
  TYRNMap* GetMap() const;
  TKVCursor* GetCursor() const;
  TYRNWUXView* GetView() const { return view; }
  // The record of (map, area), or null.
  MapView* FindMapView(const TYRNMap* map, const TYRNMapArea* area) const;
  int GetMapViewCount() const { return mapViews.GetCount(); }
  void ShowAreaAtCursor(TYRNViewWindow* other, TYRNFinder* finder);
  int GetCursorFollow() const { return cursorFollow; }
  void SetCursorFollow(int on) { cursorFollow = on; }
  int GetAreaByCursor() const { return areaByCursor; }

  // ---- active objects, tree and side panels ----
  TYRNObject* GetActiveObject() const;
  void SetActiveObject(TYRNObject* object);
  void SelectInTree(TYRNObject* object);
  int GetActiveLayerExtents(double rect[4]) const;
  TYRNObject* GetPane(int index) const;
  TYRNObject* GetStandardButconBar() const;
  TYRNObject* GetToolPanelTool() const;
  // Makes the vector editing tools on first use and shows them with the
  // find tool.
  void ShowVectorTools(WUXWindow* window);
  PEDVectorToolsGUI* GetVectorToolsPanel() const;
  void RefreshAttachedPanel();
  void ClearTableWindow() { tableWindow = nullptr; }
  void SetTableWindow(TYRNObject* window) { tableWindow = window; }
  void SetAttachedPanel(TYRNObject* panel);
  void SetupMenus(WUXElement* bar);
  WUXHintBroadcaster* GetHintBroadcaster();
  // Gives the "@@Display" tool bar's bar to the window's tool-bar manager,
  // which finds its colour and style buttons there; nothing without one.
  void HandDisplayToolbar(YXTButconBar* bar);
  // What CreateToolbarManager made, or null.
  TYRNObject* GetToolbarManager() const { return buttonBarHolder; }

  // ---- parts, for subclasses and commands ----
  WUXWindow* GetToolkitWindow() const { return toolkitWindow; }
  WUXPixmap* GetPixmap() const { return pixmap; }
  WUXArea* GetWorkingArea() const { return workingArea; }
  WUXScrollBar* GetXScrollBar() const { return xScrollBar; }
  WUXScrollBar* GetYScrollBar() const { return yScrollBar; }
  MessageBar* GetMessageBar() const { return messageBar; }
  TBDSManager* GetDockingManager() const { return dockingManager; }
  FSMPED* GetEditMachine() const { return editMachine; }
  TYRNUpdateItem* GetUpdateItem() const { return updateItem; }
  const char* GetTitle() const { return title; }
  int* GetScaleTable() { return scaleTable; }
  // Entry 0 for an index outside the table.
  int GetScale(int index) const { return scaleTable[index >= 0 && index < 21 ? index : 0]; }
  // A chained window follows the zooms and pans of the others.
  int IsChained() const { return chained; }
  void SetChained(int on) { chained = on != 0; }

  // Callbacks: the map list's show-map entry (the map is the user data)
  // and a subclass's split area.
  static void MapListCB(XOMEvent* event);
  static void VectorToolsGoneCB(XOMEvent* event);
  static void ResizeAreaCB(XOMEvent* event);
  // Adds (1) or removes (0) the window's cursor-position callback on the
  // application.
  void SetCursorPositionCallback(int add);

  // The sides of a split area made by a subclass: the left pane holds the
  // project view, the right pane the pixmap and bars.
  struct SplitArea {
    WUXArea* whole;
    WUXArea* left;
    WUXArea* right;
    int separatorWidth;
  };

 protected:
  // Set by subclasses; the window destroys what it owns.
  WUXElement* subclassElement = nullptr;
  TYRNObject* subclassObject = nullptr;
  TBDSManager* dockingManager = nullptr;
  // The four docking areas (north, west, south, east) of the docking
  // manager; a subclass that makes one sets them.
  WUXElement* dockAreas[4] = {nullptr, nullptr, nullptr, nullptr};
  WUXElement* overviewHolder = nullptr;
  SplitArea* splitArea = nullptr;
  // The project view's tab control, when a subclass makes one.
  WUXElement* projectView = nullptr;
  FSMPED* editMachine = nullptr;

 private:
  static void EventCB(XOMEvent* event);
  static void ScrollCB(XOMEvent* event);
  static void AreaDestroyedCB(XOMEvent* event);
  static void ViewEventCB(XOMEvent* event);
  static void MapChildCB(XOMEvent* event);
  static void CreateCompleteCB(XOMEvent* event);
  static void RecordSubjectGoneCB(XOMEvent* event);
  static void AttachedPanelGoneCB(XOMEvent* event);
  static void AppCursorCB(XOMEvent* event);
  void HandleEvent(XOMEvent* event);
  void OnWindowGeometry();
  void OnCloseRequest();
  void OnMapChanged();
  void OnAreaDestroyed(TYRNMapArea* area);
  void Wheel(int kind, int direction);
  // A docking area that is there and shown, or null (0 north, 1 west,
  // 2 south, 3 east).
  WUXElement* DockArea(int side) const;
  // The height of the shown station of the side at that window width.
  int DockHeightAt(int side, int width) const;
  void LayOutSplitArea(int width, int height);
  void PlaceScrollBars();
  void WatchArea(TYRNMapArea* area);
  void UnwatchArea();
  void WatchMap(TYRNMap* map);
  void RemoveMapCallbacks();
  void RemoveViewCallbacks();
  void SaveMapView();
  void DropMapViewsOf(const TYRNObject* object);
  // Whether a record among the first slots names the object.
  int NamedByRecord(const TYRNObject* object, int slots) const;
  void UnwatchRecordSubjects();
  void FollowCursor();
  void AdoptRestoredView();

  TYRNObject* vectorToolsPanel = nullptr;
  TYRNObject* attachedPanel = nullptr;
  TYRNObject* tableWindow = nullptr;
  WUXHintBroadcaster* hintBroadcaster = nullptr;
  int cursorFollow = 0;
  int areaByCursor = 0;
  TYRNObject* buttonBarHolder = nullptr;
  TYRNWUXView* view = nullptr;
  WUXWindow* toolkitWindow = nullptr;
  WUXPixmap* pixmap = nullptr;
  WUXArea* workingArea = nullptr;
  WUXScrollBar* xScrollBar = nullptr;
  WUXScrollBar* yScrollBar = nullptr;
  MessageBar* messageBar = nullptr;
  int scaleTable[21] = {};
  int chained = 0;
  int hasButconBar = 0, hasProjectView = 0, hasMessageBar = 0, hasOverview = 0;
  char* title = nullptr;
  TYRNUpdateItem* updateItem = nullptr;
  XOMArray mapViews;
  // What the window listens to: the shown area's destruction, the shown
  // map's changes, the view's map and cursor.
  TYRNMapArea* watchedArea = nullptr;
  TYRNMap* watchedMap = nullptr;
  TYRNMap* viewMap = nullptr;
  TKVCursor* viewCursor = nullptr;
  XOMEvObject* watchedUndo = nullptr;
  // "IsShowing" of a window read from a project, applied once its
  // children are read.
  int showOnRestore = 0;
};

// What the window asks of pieces built elsewhere (message bar, edit
// machine, sensitivity rules, project view, overview, zoom-scale items,
// window factory, application). A null entry leaves that step out.
struct TYRNViewWindowHooks {
  // ---- message bar ----
  // Builds the window's message bar under parent.
  MessageBar* (*createMessageBar)(TYRNViewWindow* window, WUXParent* parent);
  void (*updateMessagePanes)(MessageBar* bar, int flag);
  // The "Zoom Scale" and "Zoom Image Pixel" readouts.
  void (*refreshZoomReadouts)(TYRNViewWindow* window);
  // ---- edit machine ----
  FSMPED* (*createEditMachine)(TYRNViewWindow* window);
  // Gives the machine the new cursor and the new view an observer.
  void (*attachPedObserver)(FSMPED* machine, TYRNWUXView* oldView, TYRNWUXView* newView, TKVCursor* cursor);
  // Installs the machine's present mode again.
  void (*reinstallEditMode)(FSMPED* machine);
  // ---- sensitivity rules ----
  TYRNUpdateItem* (*createUpdateItem)(TYRNViewWindow* window);
  void (*updateSensitivity)(TYRNUpdateItem* item, TYRNObject* defaultObject, TYRNObject* activeLink);
  // ---- project view ----
  void (*selectInTree)(TYRNViewWindow* window, TYRNObject* object);
  int (*projectViewTab)(TYRNViewWindow* window);
  // Writes and reads the "ProjectViewState" subtree.
  void (*saveProjectViewState)(TYRNViewWindow* window, PTNSubTree* tree);
  void (*restoreProjectViewState)(TYRNViewWindow* window, const PTNSubTree* state);
  void (*projectViewReparented)(TYRNViewWindow* window);
  // ---- overview ----
  void (*showOverview)(TYRNViewWindow* window, TYRNWUXView* view, TYRNMap* map, TYRNMapArea* area);
  void (*clearOverview)(TYRNViewWindow* window);
  // ---- zoom-scale items and button bar ----
  void (*fillScaleTable)(TYRNViewWindow* window);
  // Labels the zoom-scale items with scales (1) or percentages (0).
  void (*labelZoomScales)(TYRNViewWindow* window, int byScale);
  // The colour buttons of the active layer's style.
  void (*updateColourButtons)(TYRNViewWindow* window, TYRNObject* layer);
  // The map's enhancement changed to the kind.
  void (*updateEnhanceItem)(TYRNViewWindow* window, int kind);
  // The manager made by CreateToolbarManager takes the display tool bar.
  void (*takeDisplayToolbar)(TYRNObject* manager, YXTButconBar* bar);
  // ---- window factory and application ----
  // The window the view-window factory makes for parent, not yet built.
  TYRNViewWindow* (*makeWindow)(TYRNObject* parent, const char* name);
  // The application's exit routine with its save question.
  void (*exitApplication)();
};
// Answers the table installed before (null when none).
ZYQ_API const TYRNViewWindowHooks* TYRNSetViewWindowHooks(const TYRNViewWindowHooks* seams);
