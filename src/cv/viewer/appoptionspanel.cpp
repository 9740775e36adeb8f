// The options window: the page base, the tree of pages with OK, Cancel, Apply and Help over all of them, the page
// table the program's parts fill, and the application's window with its pages that follows the project.
#include "cv/viewer/appoptionspanel.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "base/low/nls.h"
#include "base/xom/events.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "cv/styles/defaultreppage.h"
#include "cv/viewer/appoptionpages.h"
#include "cv/viewer/viewwindow.h"
#include "cv/viewer/wysiwygpanel.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/resources.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttree.h"

namespace {

// Builds a tree of option pages in which one page is visible at a time, and runs its buttons over
// all pages rather than the visible one. The application's window is built from a fixed table of
// rows, where a maker registered from elsewhere takes precedence over the row's own. A shared
// pointer holds the live window. Pop-down applies nothing itself: it tells the pages, clears that
// pointer and destroys the window, so the next opening builds new pages. The project's destruction
// leads to the same end by another route, and a flag keeps the two from both running.
enum Button { kOk, kCancel, kApply, kHelp };

// Set by Instance() and cleared on pop-down, on the project's end and in the destructor, in each
// case only while it still points at that panel.
AppOptionsPanel* gPanel = nullptr;

struct PageRow {
  const char* name;
  const char* title;
  // The element name of the page it stands under, or null.
  const char* parent;
  // The program's own page; one registered for the name comes first.
  AppOptionPageMaker own = nullptr;
};
// A parent row must stand before its sub-page rows and be top-level itself, because the
// constructor looks for it among the top pages made so far. The names are also the keys for
// AppOptionsRegisterPage, so their spelling must match the registering code.
const PageRow kPages[] = {
    {"GeneralOptionA", "@GeneralInterface:General interface", nullptr, MakeGeneralOptionArea},
    {"GeneralDDAWarningA", "@DDAWarnings:Warnings", "GeneralOptionA", MakeDDAWarningsOptionArea},
    {"ImageryOptionA", "@@Layers", nullptr, MakeImageryOptionArea},
    {"AppInitialDisplayA", "@DefaultRepresentation:Default representation", nullptr, MakeAppInitialDisplayArea},
    {"VectorEditingOptionA", "@VectorEditing:Vector editing", nullptr, MakeVectorEditingOptionArea},
    {"MemoryCacheOptionA", "@MemoryCache:Memory cache", nullptr, MakeMemoryCacheOptionArea},
    {"OverviewOptionsA", "@OverviewWindow:Overview window", nullptr, MakeOverviewOptionArea},
    {"ZoomOptionsA", "@ZoomWindow:Zoom Window", nullptr, MakeZoomOptionArea},
    {"LayerManagerOptionsA", "@LayerManager:Layer manager", nullptr, MakeLayerManagerOptionArea},
    {"OpenGLOptionA", "@OpenGLSettings:OpenGL settings", nullptr, MakeOpenGLOptionArea},
    {"SelectionOptionsA", "@@Selection", nullptr, MakeSelectionOptionArea},
    {"PointSelectionOptionsA", "@@Points", "SelectionOptionsA", MakePointSelectionOptionArea},
    {"LineSelectionOptionsA", "@@Lines", "SelectionOptionsA", MakeLineSelectionOptionArea},
    {"PolygontSelectionOptionsA", "@@Polygons", "SelectionOptionsA", MakePolygonSelectionOptionArea},
    {"TextSelectionOptionsA", "@@Texts", "SelectionOptionsA", MakeTextSelectionOptionArea},
    {"RastertSelectionOptionsA", "@@Raster", "SelectionOptionsA", MakeRasterSelectionOptionArea},
    {"DIGTabletOptionA", "@DigitizingTablet:Digitizing tablet", nullptr, MakeDIGTabletOptionArea},
    {"GPSReceiverOptionA", "@GPSReceiver:GPS receiver", nullptr, MakeGPSReceiverOptionArea},
    {"MeasureUnitsOptionsA", "@Measurement:Measurement", nullptr, MakeMeasureUnitsOptionArea},
};

// A function-local static is built on first use, so a registration made during static
// initialisation of another source file finds a ready list.
std::vector<std::pair<std::string, AppOptionPageMaker>>& Makers() {
  static std::vector<std::pair<std::string, AppOptionPageMaker>> makers;
  return makers;
}

AppOptionPageMaker MakerOf(const char* name) {
  for (const auto& [page, make] : Makers())
    if (strcasecmp(page.c_str(), name) == 0) return make;
  return nullptr;
}

// Null as soon as any link is absent: the application, its project 0, or that project's viewer
// window.
WUXWindow* ViewerWindowOfProject() {
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  auto* view = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  return view ? view->GetToolkitWindow() : nullptr;
}

}  // namespace

// ------------------------------------------------------------ pages

AppOptionPage::AppOptionPage(WUXParent* parent, const char* name, const char* title)
    : WUXArea(parent, name,
              WUXResList(wuxKeyFromList, wuxTitle, title ? title : "", wuxResizable, int(WUXOBoth), wuxEnd)) {}

// Drops pointers without deleting: the application's sub-pages are made under the shared page
// area, not under this page.
AppOptionPage::~AppOptionPage() { subPages.clear(); }

void AppOptionPage::ShowHelp() {
  if (helpTopic) WUXHtmlHelpSetTopic(helpTopic, nullptr);
}

// A second registration for a name, compared without case, replaces the first, so the list holds
// no duplicates. Registering null brings the row's own maker back. A window already built keeps
// its pages.
void AppOptionsRegisterPage(const char* name, AppOptionPageMaker make) {
  if (!name || !*name) return;
  for (auto& [page, maker] : Makers())
    if (strcasecmp(page.c_str(), name) == 0) {
      maker = make;
      return;
    }
  Makers().emplace_back(name, make);
}

// ------------------------------------------------------------ the tree window

TreeOptionsPanel::TreeOptionsPanel(WUXParent* parent, const char* name, const char* title)
    : WUXWindow(parent, name, WUXResList(wuxKeyFromList, wuxTitle, title ? title : "", wuxEnd)) {
  tree = new YXTTree(this, "TreeT", wuxXSize, 220, wuxYSize, 300, wuxEnd);
  rootItem = new YXTTreeItem(tree, "RootTI", wuxEnd);
  tree->SetRoot(rootItem);
  pageArea = new WUXArea(this, "RootA", wuxEnd);
  pageArea->Place(wuxLeftAttach, tree, wuxTopAlign, tree);
  const int tags[] = {kOk, kCancel, kApply, kHelp};
  AddOkCancelApplyHelp(this, ButtonCB, tags);
  // The panel is passed as the target, which SelectCB reads back and by which the destructor
  // removes the callback.
  tree->AddCallback(YXTSelectEvent::Code, SelectCB, EvImmediate, this, nullptr);
}

TreeOptionsPanel::~TreeOptionsPanel() {
  // The callback goes first, so that taking the tree apart cannot call into a half-destroyed
  // panel. The root is then detached before it is deleted, so the tree does not keep a dangling
  // item.
  if (tree) tree->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (tree) tree->SetRoot(nullptr);
  items.clear();
  delete rootItem;
  rootItem = nullptr;
}

void TreeOptionsPanel::AddPages(const std::vector<AppOptionPage*>& list) {
  for (AppOptionPage* page : list) {
    if (!page) continue;
    pages.push_back(page);
    const char* title = page->GetText() ? page->GetText() : "";
    auto* item = new YXTTreeItem(rootItem, title, wuxEnd);
    items.emplace_back(item, page);
    page->SetVisible(0);
    for (AppOptionPage* sub : page->GetSubPages()) {
      // The tree text joins both titles, so untranslated Points below Selection reads "Selection -
      // Points". SelectPage must be given that whole text to find the sub-page.
      const std::string text = std::string(NLSLookup(title)) + " - " + NLSLookup(sub->GetText() ? sub->GetText() : "");
      items.emplace_back(new YXTTreeItem(item, text.c_str(), wuxEnd), sub);
      sub->SetVisible(0);
    }
  }
  // A later call adds pages without changing the one on display.
  if (!current && !pages.empty()) Show(pages.front());
}

// Hiding the old page before showing the new one keeps at most one page visible. A repeated
// request for the current page does nothing.
void TreeOptionsPanel::Show(AppOptionPage* page) {
  if (!page || page == current) return;
  if (current) current->SetVisible(0);
  current = page;
  current->SetVisible(1);
}

// Goes one level deep, as AddPages does: sub-pages of a sub-page would not be reached.
void TreeOptionsPanel::ForEachPage(void (*each)(AppOptionPage* page)) {
  for (AppOptionPage* page : pages) {
    each(page);
    for (AppOptionPage* sub : page->GetSubPages()) each(sub);
  }
}

void TreeOptionsPanel::ApplyAll() {
  ForEachPage([](AppOptionPage* page) { page->Apply(); });
}

void TreeOptionsPanel::ClosingAll() {
  ForEachPage([](AppOptionPage* page) { page->Closing(); });
}

void TreeOptionsPanel::SelectPage(const char* key) {
  if (!key) return;
  const char* wanted = NLSLookup(key);
  std::pair<YXTTreeItem*, AppOptionPage*> found{nullptr, nullptr};
  for (const auto& entry : items)
    if (entry.first->GetText() && strcasecmp(NLSLookup(entry.first->GetText()), wanted) == 0) found = entry;
  if (!found.second) return;
  Show(found.second);
  // The page is already shown by now, so a disabled window just goes without the highlight in the
  // tree.
  if (IsEnabled()) found.first->SelectAndHighligth(0);
}

void TreeOptionsPanel::SelectCB(XOMEvent* event) {
  auto* panel = static_cast<TreeOptionsPanel*>(event->GetTarget());
  YXTTreeItem** selection = panel->tree->GetSelection();
  // With no selection, or with the root item, which is not in the list, nothing matches and the
  // current page stays.
  YXTTreeItem* chosen = selection ? selection[0] : nullptr;
  for (const auto& entry : panel->items)
    if (entry.first == chosen) panel->Show(entry.second);
}

void TreeOptionsPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<TreeOptionsPanel*>(event->GetTarget());
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOk:
      panel->ApplyAll();
      // In the application's window pop-down leads to Destroy, so the pages must be applied before
      // it and the panel left alone after it.
      panel->Popdown();
      break;
    case kCancel:
      panel->Popdown();
      break;
    case kApply:
      panel->ApplyAll();
      break;
    case kHelp:
      if (panel->current) panel->current->ShowHelp();
      break;
    default:
      break;
  }
}

void TreeOptionsPanel::OnProjectDestroyed(XOMEvent* event) {
  auto* panel = static_cast<TreeOptionsPanel*>(event->GetTarget());
  // The pages are told while they still exist, and nothing is applied.
  panel->ClosingAll();
  panel->Destroy();
}

// ------------------------------------------------------------ the application's window

AppOptionsPanel::AppOptionsPanel(WUXParent* parent) : TreeOptionsPanel(parent, "AppOptionsP", "@@Options") {
  AddCallback(WUXPopupEvent::Code, OnPopup, EvUrgent, this, nullptr);
  AddCallback(WUXPopdownEvent::Code, OnPopdown, EvUrgent, this, nullptr);
  std::vector<AppOptionPage*> top;
  for (const PageRow& row : kPages) {
    AppOptionPageMaker make = MakerOf(row.name);
    // Order of choice: the registered maker, then the row's own, then a blank page, which also
    // stands in when a maker returns null.
    if (!make) make = row.own;
    AppOptionPage* page = make ? make(GetPageParent(), row.name, row.title) : nullptr;
    if (!page) page = new AppOptionPage(GetPageParent(), row.name, row.title);
    if (!row.parent) {
      top.push_back(page);
      continue;
    }
    for (AppOptionPage* above : top)
      if (above->GetName() && strcasecmp(above->GetName(), row.parent) == 0) above->AddSubPage(page);
  }
  // Must follow the loop, since AddPages reads the sub-page lists and a sub-page attached later
  // would get no tree item.
  AddPages(top);
}

// Also covers destruction without a pop-down, where the project would otherwise keep a callback to
// a dead panel.
AppOptionsPanel::~AppOptionsPanel() {
  StopFollowingProject();
  if (gPanel == this) gPanel = nullptr;
}

// Without a viewer window nothing is remembered, so a later call tries again.
AppOptionsPanel* AppOptionsPanel::Instance() {
  if (gPanel) return gPanel;
  WUXWindow* parent = ViewerWindowOfProject();
  if (!parent) return nullptr;
  gPanel = new AppOptionsPanel(parent);
  return gPanel;
}

AppOptionsPanel* AppOptionsPanel::Current() { return gPanel; }

void AppOptionsPanel::Open() {
  if (AppOptionsPanel* panel = Instance()) panel->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// Harmless when nothing is followed, so it may be called repeatedly.
void AppOptionsPanel::StopFollowingProject() {
  if (followed) followed->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  followed = nullptr;
}

void AppOptionsPanel::OnPopup(XOMEvent* event) {
  auto* panel = static_cast<AppOptionsPanel*>(event->GetTarget());
  // Dropping the earlier callback first keeps a second pop-up from registering twice.
  panel->StopFollowingProject();
  TKVApp* app = GetTKVApp();
  TYRNProject* project = app ? app->GetProject(0) : nullptr;
  if (!project) return;
  panel->followed = project;
  project->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, panel, nullptr);
}

void AppOptionsPanel::ProjectGoneCB(XOMEvent* event) {
  auto* panel = static_cast<AppOptionsPanel*>(event->GetTarget());
  // The project is going: nothing may touch it later, and the next request
  // makes a window of its own.
  panel->followed = nullptr;
  if (gPanel == panel) gPanel = nullptr;
  if (panel->closed) return;
  // Set before the teardown, so that a pop-down raised by it returns early and the pages are not
  // told twice.
  panel->closed = 1;
  OnProjectDestroyed(event);
}

void AppOptionsPanel::OnPopdown(XOMEvent* event) {
  auto* panel = static_cast<AppOptionsPanel*>(event->GetTarget());
  if (panel->closed) return;
  panel->closed = 1;
  panel->StopFollowingProject();
  // The pages show the stored settings as they were when the window was
  // made: the next opening makes them afresh, so what was not applied is
  // gone and what was is shown.
  panel->ClosingAll();
  // Cleared before Destroy so that Instance() cannot hand out a window that is going away.
  if (gPanel == panel) gPanel = nullptr;
  panel->Destroy();
}
