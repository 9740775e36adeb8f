// The main viewer window: the splitter with the project view and the
// overview, the menus with Help, the tool bars, the overview's mode and the
// view's pop-up menu, filled into the stages of the plain viewer window.
#include "cv/viewer/mainview.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/display/overview.h"
#include "cv/display/overviewarea.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedoverview.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/activeobjects.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/shellbase/guiconfig.h"
#include "cv/shellbase/scriptrun.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/namedregion.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewwindowcommands.h"
#include "cv/viewer/wuxview.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/menu.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxtsplitter.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Looks at direct children only, not at layers nested deeper.
bool HoldsLayer(const TYRNObject* area) {
  for (int i = 0; i < area->GetChildCount(); ++i)
    if (dynamic_cast<TYRNMapLayer*>(area->GetChild(i))) return true;
  return false;
}

// Stands in when no hooks are set, so MainViewHooks can hand out a reference in either case. Its
// members are null, which is why callers test each hook before calling it.
const TYRNMainViewHooks kNoMainViewHooks{};
// Not owned: the caller's object must outlive its use here.
const TYRNMainViewHooks* gMainViewHooks = nullptr;
const TYRNMainViewHooks& MainViewHooks() { return gMainViewHooks ? *gMainViewHooks : kNoMainViewHooks; }

const char kMainHelpTopic[] = "Vezide_Rozezi|Main_Panel";
const int kProjectViewWidth = 250;
// Narrower, the tree's tabs and icons would be cut off.
const int kMinLeftPaneWidth = 40;

// What the Help entries do, passed as their callbacks' data.
enum HelpEntry : intptr_t { kGeneralHelp = 1, kUpdateCheck = 2, kAbout = 3 };

// The search begins at the object's parent, so a project passed in does not find itself. Null, or
// no project above, gives null.
TYRNProject* WindowProject(const TYRNObject* object) {
  for (TYRNObject* p = object ? object->GetParent() : nullptr; p; p = p->GetParent())
    if (auto* project = dynamic_cast<TYRNProject*>(p)) return project;
  return nullptr;
}

// The project's n-th map that a user may see, counted from 1.
TYRNMap* NthMap(const TYRNProject* project, int n) {
  // Hidden maps and other children do not count: with a visible map, a hidden one and another
  // visible one, n = 2 gives the third child. A number past the end gives null, which is what ends
  // the loop in BuildViewPopup.
  for (int i = 0, seen = 0; project && i < project->GetChildCount(); ++i) {
    auto* map = dynamic_cast<TYRNMap*>(project->GetChild(i));
    if (map && map->IsUserVisible() && ++seen == n) return map;
  }
  return nullptr;
}

// The action's pop-up item, or null when there is no such action.
WUXElement* AddActionPopupItem(WUXParent* menu, const char* name, TYRNObject* target = nullptr) {
  TYRNAction* action = FindAction(name);
  return action ? action->CreatePopupItem(menu, target) : nullptr;
}

void AddPopupSeparator(WUXParent* menu) { new WUXPopupItem(menu, "SEPARATOR", wuxEnd); }

// The overview shown for the window's view, or null.
TYRNPixmapOverview* ShownOverview(TYRNViewWindow* window) {
  // A window with its own overview area answers from it alone, even if the area holds no overview
  // at the moment.
  if (auto* host = dynamic_cast<TYRNOverviewArea*>(window->GetOverviewHolder())) return host->GetOverview();
  TYRNWUXView* view = window->GetView();
  return view ? dynamic_cast<TYRNPixmapOverview*>(view->GetNamedChild("Overview")) : nullptr;
}

// Taken out of its parent before it is destroyed. FillNamedRegionMenu counts on this, since its
// loop runs until the menu has no children.
void DropElement(WUXElement* element) {
  if (!element) return;
  if (element->GetParent()) element->GetParent()->RemoveElement(element);
  element->DestroyNow();
}

}  // namespace

// Returns the former hooks so that a caller can put them back; null brings back the built-in
// behaviour.
const TYRNMainViewHooks* TYRNSetMainViewHooks(const TYRNMainViewHooks* hooks) {
  const TYRNMainViewHooks* former = gMainViewHooks;
  gMainViewHooks = hooks;
  return former;
}

TYRNMainView::TYRNMainView(TYRNObject* parent, const char* name) : TYRNViewWindow(parent, name) {
  // The class is registered once per process, by whichever main view is made first.
  static int registered = 0;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMainView", "TYRNViewWindow", CreateTYRNViewWindow);
    registered = 1;
  }
}

// For a window whose DestroyRespond has not run. After it, the splitter pointer is null and the
// call does nothing.
TYRNMainView::~TYRNMainView() { ForgetSplitter(); }

// Takes down what this class added and leaves the rest to the base class at the end. Members are
// set to null before their objects are destroyed, so that callbacks running meanwhile do not find
// a dying object.
void TYRNMainView::DestroyRespond() {
  ForgetSplitter();
  if (WUXPopupItem* popup = viewPopup) {
    viewPopup = nullptr;
    DropElement(popup);
  }
  if (overviewMode) {
    PEDOverview* mode = overviewMode;
    overviewMode = nullptr;
    // The machine must let go of the mode before the mode is destroyed.
    if (overviewMachine) overviewMachine->RemoveMode(mode, 0);
    mode->DestroyNow();
  }
  overviewMachine = nullptr;
  // The pixmap may outlive this step, and must not report the pointer's comings and goings to a
  // window that is going.
  if (overviewPixmap) overviewPixmap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  overviewPixmap = nullptr;
  for (GUIConfig** config : {&menuConfig, &toolbarGUIConfig})
    if (GUIConfig* gone = *config) {
      *config = nullptr;
      gone->DestroyNow();
    }
  // The stations' areas go with the toolkit window; the manager only
  // points at them.
  delete dockingManager;
  dockingManager = nullptr;
  for (WUXElement*& area : dockAreas) area = nullptr;
  toolbarConfig = nullptr;
  TYRNViewWindow::DestroyRespond();
}

// Reached from the destructor, from DestroyRespond and from the splitter's own destroy event,
// whichever comes first; later calls return at once. The callbacks go first, so the splitter
// cannot call a window that has forgotten it.
void TYRNMainView::ForgetSplitter() {
  if (!splitter) return;
  splitter->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  splitter = nullptr;
  panes = SplitArea{};
  splitArea = nullptr;
}

// ------------------------------------------------------------ the splitter

void TYRNMainView::CreateWorkingAreaContents() {
  splitter = new YXTSplitter(GetWorkingArea(), "Splitter", wuxResizable, 3, wuxFrameStyle, 4, wuxMargin, 0, wuxEnd);
  splitter->SetMinLeftAreaWidth(kMinLeftPaneWidth);
  panes.whole = splitter;
  panes.left = splitter->GetLeftArea();
  panes.right = splitter->GetRightArea();
  panes.separatorWidth = splitter->GetGap();
  // Points into this object, so the two must be reset together, as ForgetSplitter does.
  splitArea = &panes;
  // A released bar lays out the working area again. Destruction is heard at once instead of being
  // queued, so that the pointers are cleared before the panes are gone.
  splitter->AddCallback(WUXSplitterBarReleaseEvent::Code, SplitterCB, EvLow, this, nullptr);
  splitter->AddCallback(WObjectDestroyEvent::Code, SplitterCB, EvImmediate, this, nullptr);
}

void TYRNMainView::SplitterCB(XOMEvent* event) {
  auto* window = static_cast<TYRNMainView*>(event->GetTarget());
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // The overview and the project view sit inside the splitter and go with it. With these
    // pointers cleared, DestroyRespond will not touch the dead pixmap.
    window->overviewHolder = nullptr;
    window->overviewPixmap = nullptr;
    window->projectView = nullptr;
    window->ForgetSplitter();
    return;
  }
  window->ArrangeWorkingArea();
}

// --------------------------------------------------- project view, overview

void TYRNMainView::CreateProjectView(WUXParent* parent, int height) {
  // The project view is not kept here but found again through TYRNGetProjectView; only its tab
  // control is remembered. The cast gives null for a window whose parent is no project.
  auto* view = new TYRNProjectView(this, parent, kProjectViewWidth, height, dynamic_cast<TYRNProject*>(GetParent()));
  projectView = view->GetTabControl();
  // They stand for the selection of each list when an action asks for
  // its target; the window makes them again each time it is built.
  for (const char* name : {"MapTreeListDefaultObject", "MapFileListDefaultObject"}) {
    auto* object = new TYRNObject(this, name);
    object->SetSerializable(0);
  }
  // The flag keeps what the preferences or the caller asked for: the
  // project view exists either way, and Redraw shows or hides its pane.
  if (panes.left) panes.left->SetVisible(HasProjectView());
}

void TYRNMainView::InitOverviewState() {
  // Without a left pane to put the overview in, the plain window's version does the work.
  if (!splitter || !panes.left) {
    TYRNViewWindow::InitOverviewState();
    return;
  }
  auto* area = new TYRNOverviewArea(panes.left, "OverviewA", wuxResizable, 3, wuxMargin, 0, wuxEnd);
  WUXPixmap* pixmap = area->GetPixmap();
  pixmap->Place(wuxLeftFlush, 1, wuxTopFlush, 1);
  // The drawing surface fills the area whatever size the layout gives it.
  area->AddCallback(WUXGeometryEvent::Code, YXTSplitter::ExpandContractCB, EvImmediate, nullptr, pixmap);
  // Crossing the pixmap's border switches the overview's mode on and off in OnOverviewCrossing.
  pixmap->AddCallback(WUXEnterEvent::Code, OverviewCB, EvLow, this, nullptr);
  pixmap->AddCallback(WUXLeaveEvent::Code, OverviewCB, EvLow, this, nullptr);
  overviewHolder = area;
  overviewPixmap = pixmap;
  area->SetVisible(HasOverview());
}

void TYRNMainView::OverviewCB(XOMEvent* event) {
  static_cast<TYRNMainView*>(event->GetTarget())->OnOverviewCrossing(event->GetCode() == WUXEnterEvent::Code);
}

// The machine is made on the first entry and kept, while the mode is made on entry and destroyed
// on leaving. The next entry therefore ties a new mode to the overview and view shown at that
// time.
void TYRNMainView::OnOverviewCrossing(int entered) {
  TYRNPixmapOverview* overview = ShownOverview(this);
  if (!overviewHolder || !GetView() || !overview) return;
  if (entered) {
    if (!overviewMachine) overviewMachine = new FSMPED(this, "FSMPEDOverview");
    if (!overviewMode) overviewMode = new PEDOverview(overviewMachine, "PEDOverview", overview, GetView());
    // The machine is pointed at the overview before the mode that works on it is installed.
    overviewMachine->SetEventSource(overview);
    overviewMachine->InstallMode(overviewMode, 1, 1);
    return;
  }
  if (!overviewMode) return;
  PEDOverview* mode = overviewMode;
  overviewMode = nullptr;
  // The default mode takes over first, so that the machine no longer uses the mode about to be
  // destroyed.
  if (overviewMachine) overviewMachine->InstallDefault();
  mode->DestroyNow();
}

// ------------------------------------------------------------------ redraw

void TYRNMainView::Redraw() {
  // Both sides are compared as truth values, since two different nonzero numbers still mean
  // visible. The pane is touched only when its state really changes.
  if (splitter && panes.left && (HasProjectView() != 0) != (panes.left->IsVisible() != 0))
    panes.left->SetVisible(HasProjectView());
  TYRNViewWindow::Redraw();
  if (HasProjectView())
    if (TYRNProjectView* view = TYRNGetProjectView(this)) view->RedrawCurrentTree();
}

// ----------------------------------------------------------------- menus

void TYRNMainView::OnFirstPopup(WUXWindow* window) {
  // A window shown again after it was hidden keeps the menus it has.
  if (!window || menuConfig || window->FindElement("HelpMI")) return;
  toolbarGUIConfig = GUIConfig::ReadConfigFile("toolbars", "ToolbarGUIConfig");
  menuConfig = GUIConfig::ReadConfigFile("menu", "MenuGUIConfig");
  // The entries are made between this call and EndMenuChanges, so each path below must reach the
  // end of the function.
  WUXMenuItem::StartMenuChanges(window);
  if (menuConfig) {
    // The recent-project entries follow the application's list, which the
    // configuration finds itself whenever it builds them.
    static_cast<MenuGUIConfig*>(menuConfig)->SetMenu(window);
    menuConfig->CreateGUIItems(window);
  }
  // Help is added even without a menu configuration. It comes after the configured menus and
  // before the "disable-menu" entries, which can thus grey Help entries too; what "menu" adds
  // further down is not subject to them.
  HookOne(window);
  // The main window greys what a "disable-menu" entry names: the user
  // still sees where the entry would be.
  for (const char* value = WPrefFetch("disable-menu"); value; value = WPrefFetchNext("disable-menu", value))
    if (WUXElement* entry = FindDisableMenuTarget(window, value)) entry->SetSensitive(0);
  for (const char* value = WPrefFetch("menu"); value; value = WPrefFetchNext("menu", value))
    AddMenubarEntry(window, value);
  WUXMenuItem::EndMenuChanges();
}

void TYRNMainView::HookOne(void* menuBar) {
  auto* bar = static_cast<WUXParent*>(menuBar);
  if (!bar) return;
  // The name matters: OnFirstPopup looks for it to see whether a window already has its menus.
  auto* help = new WUXMenuItem(bar, "HelpMI", wuxText, "@@Help", wuxMnemonic, int('H'), wuxEnd);
  struct Entry {
    const char* name;
    const char* text;
    char mnemonic;
    HelpEntry what;
  };
  // An entry without a name becomes a separator. The last field travels as the callback's data and
  // selects the case in HelpCB.
  const Entry entries[] = {{"GeneralMI", "@GeneralLLL:General...", 'G', kGeneralHelp},
                           {"UpdateMI", "@CheckForUpdates:Check For Updates", 'C', kUpdateCheck},
                           {nullptr, nullptr, 0, kAbout},
                           {"AboutCVMI", "@CVMenu-Help-AboutZYQMI1:About Terravane Centrix", 'A', kAbout}};
  for (const Entry& e : entries) {
    if (!e.name) {
      new WUXMenuItem(help, "SEPARATOR", wuxEnd);
      continue;
    }
    auto* item = new WUXMenuItem(help, e.name, wuxText, e.text, wuxMnemonic, int(e.mnemonic), wuxEnd);
    item->AddCallback(WUXSelectEvent::Code, HelpCB, EvNormal, this, reinterpret_cast<void*>(e.what));
    // Greyed where the program has no update check.
    if (e.what == kUpdateCheck) item->SetSensitive(ViewerCanCheckForUpdates());
    // Called inside this pass, so the web links land right after the update check and before the
    // separator.
    if (e.what == kUpdateCheck) BuildWebLinks(help);
  }
}

void TYRNMainView::BuildWebLinks(WUXParent* help) {
  auto* links = new WUXMenuItem(help, "WebLinksMI", wuxText, "@WebLinks:On the Web", wuxEnd);
  // The list restarts with each new menu, because its positions are the data of the entries below.
  webLinks.clear();
  for (const char* value = WPrefFetch("weblink"); value; value = WPrefFetchNext("weblink", value)) {
    const char* bar = strchr(value, '|');
    // A value reads as text, a bar, then the address. One without a bar, without text before it or
    // with an address that is not accepted is logged and skipped.
    if (!bar || bar == value || !ViewerIsWebAddress(bar + 1)) {
      Debug("<Web link ignored: %s>\n", value);
      continue;
    }
    char name[32];
    // Names count from 1, the callback's data from 0: the first accepted link is WebLink1MI with
    // index 0. Ignored values use up no number.
    snprintf(name, sizeof name, "WebLink%zuMI", webLinks.size() + 1);
    const std::string text(value, bar);
    auto* entry = new WUXMenuItem(links, name, wuxText, text.c_str(), wuxEnd);
    entry->AddCallback(WUXSelectEvent::Code, WebLinkCB, EvNormal, this, reinterpret_cast<void*>(webLinks.size()));
    // Appended after the size was read for the callback, so that the index given there is the
    // place this address takes.
    webLinks.emplace_back(bar + 1);
  }
  if (!webLinks.empty()) return;
  // Still shown as a menu, greyed.
  new WUXMenuItem(links, "WebLinksChildMI", wuxEnd);
  links->SetSensitive(0);
}

void TYRNMainView::WebLinkCB(XOMEvent* event) {
  auto* window = static_cast<TYRNMainView*>(event->GetTarget());
  const auto index = reinterpret_cast<uintptr_t>(event->GetUserData());
  // The check covers an entry whose index no longer fits the list, which BuildWebLinks may have
  // filled anew.
  if (index < window->webLinks.size()) ViewerHelpLink(window->webLinks[index].c_str());
}

void TYRNMainView::HelpCB(XOMEvent* event) {
  switch (reinterpret_cast<intptr_t>(event->GetUserData())) {
    case kGeneralHelp:
      // A program embedding the viewer may show the topic its own way; otherwise the toolkit's
      // help does.
      if (MainViewHooks().showHelp)
        MainViewHooks().showHelp(kMainHelpTopic);
      else
        WUXHelpSetTopic(kMainHelpTopic, nullptr);
      break;
    case kUpdateCheck:
      ViewerCheckForUpdates();
      break;
    case kAbout:
      ViewerAbout(static_cast<TYRNMainView*>(event->GetTarget()));
      break;
    default:
      break;
  }
}

// -------------------------------------------------------------- tool bars

TYRNObject* TYRNMainView::CreateToolbarManager() {
  // Without a hook there is no manager, and callers get null.
  return MainViewHooks().createToolbarManager ? MainViewHooks().createToolbarManager(this) : nullptr;
}

void TYRNMainView::InitButconBarState() {
  // The stage may run again, so an earlier manager goes first; on the first run the pointer is
  // null and the delete does nothing.
  delete dockingManager;
  dockingManager = new TBDSManager(this);
  toolbarConfig = TBBuildWindowToolbars(this, dockingManager);
  for (int side = 0; side < 4; ++side) {
    // Read after the tool bars are built. A side may have no area, hence the test; the areas stay
    // the toolkit window's property.
    dockAreas[side] = dockingManager->GetStationArea(side);
    if (dockAreas[side]) dockAreas[side]->SetVisible(HasButconBar());
  }
  if (TBToolbar* display = dockingManager->FindToolbar("@@Display")) HandDisplayToolbar(display->GetElement());
}

// ----------------------------------------------------------- active object

void TYRNMainView::UpdateSensitivity() {
  TYRNMap* map = GetMap();
  auto* link = map ? dynamic_cast<TYRNActiveMapObjectLink*>(map->GetLink("MapActiveObjectLink", 0)) : nullptr;
  TYRNViewWindow::UpdateSensitivity();
  TYRNProjectView* view = HasProjectView() ? TYRNGetProjectView(this) : nullptr;
  if (!view) return;
  // A map shown here for the first time (or whose area went) gets its
  // active area and layer, so that its rows and the commands that work on
  // the active layer have one. Not while the user drags or renames in the
  // tree, whose rows the choice redraws.
  TYRNCVTree* tree = view->GetTree(0);
  // Only an idle tree is interfered with. The link may be null when there is no map or the map has
  // none.
  if (link && tree && tree->GetMode() == YXTModeSafe) {
    TYRNObject* area = link->GetActiveObject("MapActiveArea");
    // A missing layer counts only if the area has one to offer; an area without layers would
    // otherwise be chosen again at each update.
    const bool noLayer = !link->GetActiveObject("MapActiveLayer") && area && HoldsLayer(area);
    // Three cases call for a new choice: no active area, an area that belongs to another map, or
    // no active layer where one could be had.
    if (!area || area->GetParent() != map || noLayer) link->SetActiveObject(map);
  }
  // Sent whether or not the choice changed, but not for a window without a project view, which has
  // returned above.
  SendEvent(new JActiveObjectChangedEvent(this));
}

// ------------------------------------------------------------ view pop-up

void TYRNMainView::PopupContextMenu(int x, int y) { ShowViewPopup(x, y); }

void TYRNMainView::ShowViewPopup(int x, int y) {
  // Without a view or a toolkit window there is no menu, and the request passes silently.
  if (WUXPopupItem* popup = BuildViewPopup()) popup->Popup(x, y, 3);
}

// Builds the menu afresh each time, so that maps, regions and sensitivities match the moment it
// opens. The window keeps it in viewPopup until the next one is built or the window is destroyed.
WUXPopupItem* TYRNMainView::BuildViewPopup() {
  WUXWindow* window = GetToolkitWindow();
  if (!GetView() || !window) return nullptr;
  if (WUXPopupItem* old = viewPopup) {
    // Cleared before the old menu is destroyed, as in DestroyRespond, so that viewPopup does not
    // point at a dying menu.
    viewPopup = nullptr;
    DropElement(old);
  }
  auto* popup = new WUXPopupItem(window, "ViewPopupPI", wuxEnd);
  viewPopup = popup;
  AddActionPopupItem(popup, "CloneViewWindow");

  auto* maps = new WUXPopupItem(popup, "ViewMapPI", wuxText, "@ViewPopup-ViewMapPI:View Map", wuxEnd);
  TYRNProject* project = WindowProject(this);
  for (int n = 1; TYRNMap* map = NthMap(project, n); ++n) {
    // An empty description counts as none, and the map's name is shown instead.
    const char* text = map->GetDescription() && *map->GetDescription() ? map->GetDescription() : map->GetNameRef();
    auto* item = new WUXPopupItem(maps, MkName("Map_%dPI", n), wuxText, text ? text : "", wuxEnd);
    // The map is found again by its place when chosen: it may be gone by
    // then.
    item->AddCallback(WUXSelectEvent::Code, MapItemCB, EvNormal, this, reinterpret_cast<void*>(intptr_t(n)));
  }

  auto* zoom = new WUXPopupItem(popup, "ZoomViewToPI", wuxText, "@ZoomTo:Zoom To", wuxEnd);
  // The item keeps its own text for a whole map and is renamed only when the window shows a single
  // area.
  if (WUXElement* overview = AddActionPopupItem(zoom, "ZoomToOverview"))
    if (GetArea()) overview->SetText("@Action-OverviewOfArea:Overview of Area", 0);
  AddActionPopupItem(zoom, "ZoomIn");
  AddActionPopupItem(zoom, "ZoomOut");
  if (WUXElement* one = AddActionPopupItem(zoom, "ZoomOneToOne")) {
    TYRNUpdateItem* rules = GetUpdateItem();
    // The condition is evaluated once, now. Without rules to ask, the item stays greyed.
    one->SetSensitive(rules && rules->EvaluateCondition("CursorIsOverImage"));
  }
  auto* ratios = new WUXPopupItem(zoom, "ZoomToRatioPI", wuxText, "@ZoomPercent:Zoom Percent", wuxEnd);
  for (int i = 1; i <= 7; ++i) AddActionPopupItem(ratios, MkName("ZoomToRatio%d", i));
  // The zoom items must exist by now, as these calls relabel them: by scale with an area shown, by
  // percent without one.
  if (GetArea())
    LabelZoomItemsByScale(this);
  else
    LabelZoomItemsByPercent(this);
  auto* regions = new WUXPopupItem(zoom, "ZoomToNamedRegionsPI", wuxText, "@VNRPopupItemText:Named Region", wuxEnd);
  FillNamedRegionMenu(regions);

  AddPopupSeparator(popup);
  auto* shapes = new WUXPopupItem(popup, "NewShapesPI", wuxText, "@NewShapes:New Shapes", wuxEnd);
  for (const char* name :
       {"NewPoints", "NewLine", "NewPolygon", "NewRectangleSquare", "NewEllipseCircle", "NewTrace", "PolygonSeeding"})
    AddActionPopupItem(shapes, name);

  AddPopupSeparator(popup);
  TYRNMap* map = GetMap();
  // Null when there is no map or no selection; the three clipboard items are then made without a
  // target.
  TYRNObject* selection = map ? map->GetNamedChild("CLPBDSelection") : nullptr;
  for (const char* name : {"ShapeCut", "ShapeCopy", "ShapePaste"}) AddActionPopupItem(popup, name, selection);
  AddPopupSeparator(popup);
  AddActionPopupItem(popup, "OpenVecEditTools");
  AddPopupSeparator(popup);
  AddActionPopupItem(popup, "SetRepCode");
  return popup;
}

void TYRNMainView::MapItemCB(XOMEvent* event) {
  auto* window = static_cast<TYRNMainView*>(event->GetTarget());
  // The number is the one BuildViewPopup stored. Maps added or removed since shift the count, and
  // if no map is left at that place nothing happens.
  const int n = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  if (TYRNMap* map = NthMap(WindowProject(window), n)) window->ShowArea(map, nullptr);
}

// ------------------------------------------------------------ named regions

void FillNamedRegionMenu(WUXElement* element) {
  // Fills either kind of menu, a pop-up or a menu bar entry; an element that cannot hold children
  // is left as it is.
  auto* menu = dynamic_cast<WUXParent*>(element);
  TKVApp* app = GetTKVApp();
  // The regions come from the view window of the application's first project, not from the window
  // the menu belongs to.
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  auto* window = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  if (!menu || !window) return;
  while (menu->GetNumChildren() > 0) DropElement(menu->GetChildren()[menu->GetNumChildren() - 1]);
  // Regions of the shown area come first; the map's are used only when no area is shown.
  TYRNObject* holder = window->GetArea();
  if (!holder) holder = window->GetMap();
  const bool popup = dynamic_cast<WUXPopupItem*>(menu) != nullptr;
  // If the action is missing, the loop does not run and the menu ends up greyed like one without
  // regions.
  TYRNAction* zoom = FindAction("ZoomToNamedRegion");
  int added = 0;
  for (int i = 0; holder && zoom && i < holder->GetChildCount(); ++i) {
    TYRNObject* region = holder->GetChild(i);
    if (!region->IsA("TYRNNamedRegion")) continue;
    // The region becomes the action's target, so one action serves all the entries.
    WUXElement* item = popup ? zoom->CreatePopupItem(menu, region) : zoom->CreateMenuItem(menu, region);
    if (!item) continue;
    // A region is known to the user by its description.
    auto* named = dynamic_cast<TYRNNamedRegion*>(region);
    const char* text = named && named->GetDescription() ? named->GetDescription() : region->GetNameRef();
    item->SetText(text ? text : "", 0);
    // Counts the items really made, as an action may decline to give one.
    ++added;
  }
  // An empty menu gets one placeholder child, so that it still shows as a submenu, and is greyed
  // below.
  if (!added) {
    if (popup)
      new WUXPopupItem(menu, "ZoomToNamedRegionsChildMI", wuxEnd);
    else
      new WUXMenuItem(menu, "ZoomToNamedRegionsChildMI", wuxEnd);
  }
  menu->SetSensitive(added > 0);
}
