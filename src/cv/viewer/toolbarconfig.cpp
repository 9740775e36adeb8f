// Tool-bar configurations: the "Toolbars" menu and its check boxes, reading and writing the tool-bar file, the
// default and symbol-editor sets, and building a window's bars.
#include "cv/viewer/toolbarconfig.h"

#include <strings.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "base/xom/parsetree.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/shellbase/menuitems.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/toolbars.h"
#include "cv/viewer/viewwindow.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxtbutconbar.h"

namespace {

// The configurations alive, to find the current window's.
std::vector<TBToolbarConfig*>& Configs() {
  // The list holds plain pointers and owns nothing: the constructor adds a configuration and the
  // destructor takes it out. As a local static it exists before its first use, whatever the order
  // in which files are initialised.
  static std::vector<TBToolbarConfig*> configs;
  return configs;
}

// Copies the bars into a vector and frees the array that GetToolbars allocated, so callers here
// have nothing to delete. The cast holds because GetToolbars collects only objects verified as
// TBToolbar.
std::vector<TBToolbar*> ToolbarList(const TBToolbarConfig* config) {
  std::vector<TBToolbar*> bars;
  XOMArray* all = config->GetToolbars();
  for (int i = 0; i < all->GetCount(); ++i) bars.push_back(static_cast<TBToolbar*>((*all)[i]));
  delete all;
  return bars;
}

// Creation and lookup of a check box must build the same name, so both go through here. A bar
// whose translated name is Zoom gets ZoomCB in the menu and ZoomPI in the pop-up. Two bars of one
// name would share a box name.
std::string CheckBoxName(const TBToolbar* toolbar, int menu) {
  return std::string(NLSLookup(toolbar->GetNameRef())) + (menu ? "CB" : "PI");
}

// A null holder, or one that is no parent, gives null, so updating works before the menu or the
// pop-up has been built.
WUXCheckBox* FindCheckBox(WUXElement* holder, const std::string& name) {
  auto* parent = dynamic_cast<WUXParent*>(holder);
  return parent ? dynamic_cast<WUXCheckBox*>(parent->FindElement(name.c_str())) : nullptr;
}

}  // namespace

// ---- the configuration ----

TBToolbarConfig::TBToolbarConfig(TYRNViewWindow* owner, const char* name) : TYRNObject(nullptr, name), window(owner) {
  mcRegisterTYRNClass("TBToolbarConfig", "TYRNObject", Create);
  Configs().push_back(this);
  if (!window) return;
  // The configuration watches for the window's end because the destructor and ApplyLayout both
  // call into the window.
  window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  window->SetAttachedPanel(this);
}

TBToolbarConfig::~TBToolbarConfig() {
  // A window that has gone was already cleared by WindowGoneCB, so this call is made on a living
  // one only.
  if (window) window->RemoveCallback(-1, WindowGoneCB, EvAny, this, nullptr);
  auto& configs = Configs();
  for (auto it = configs.begin(); it != configs.end(); ++it)
    if (*it == this) {
      configs.erase(it);
      break;
    }
}

// A configuration needs a view window as its parent. Recreating one from a file under any other
// parent yields null, which ReadObjectsFromFile passes on as a failed read.
TYRNObject* TBToolbarConfig::Create(TYRNObject* parent, const char* name, PTNSubTree*) {
  auto* window = dynamic_cast<TYRNViewWindow*>(parent);
  return window ? new TBToolbarConfig(window, name) : nullptr;
}

void TBToolbarConfig::WindowGoneCB(XOMEvent* event) {
  auto* self = static_cast<TBToolbarConfig*>(event->GetTarget());
  if (self->window == event->GetSource()) self->window = nullptr;
}

TBToolbarConfig* TBToolbarConfig::OfCurrentWindow() {
  TYRNProject* project = TYRNGetCurrentProject();
  TYRNObject* current = project ? project->GetViewWindow() : nullptr;
  // The test for a current window matters: a configuration whose window has gone holds null and
  // would otherwise match when there is no current window.
  for (TBToolbarConfig* config : Configs())
    if (current && config->window == current) return config;
  return nullptr;
}

// Walks two levels, the docking stations and then the bars on each, and passes over children of
// other classes. The caller deletes the array but not the bars, which stay children of their
// stations.
XOMArray* TBToolbarConfig::GetToolbars() const {
  auto* bars = new XOMArray;
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* station = GetChild(i);
    if (!station->Verify("TBDockingStation")) continue;
    for (int j = 0; j < station->GetChildCount(); ++j)
      if (station->GetChild(j)->Verify("TBToolbar")) bars->Add(station->GetChild(j));
  }
  return bars;
}

WUXElement* TBToolbarConfig::BuildToolbarsMenu(WUXParent* parent) {
  // Without a parent nothing is built, and the answer is the menu made earlier, if there is one.
  if (!parent) return menu.Get();
  auto* item = new WUXMenuItem(parent, "ToolbarsMI", wuxText, "@@Toolbars", WUXMenuItem::MenuHasImageKey, 1, wuxEnd);
  menu.Set(item);
  AddToolbarItems(item, 1);
  return item;
}

void TBToolbarConfig::AddToolbarItems(WUXParent* parent, int inMenu) {
  if (!parent) return;
  // Both holders are remembered, the pop-up here and the menu in BuildToolbarsMenu, so that
  // UpdateToolbarItems can find their check boxes again.
  if (!inMenu) popup.Set(parent);
  for (TBToolbar* toolbar : ToolbarList(this)) {
    const std::string name = CheckBoxName(toolbar, inMenu);
    auto* box = new WUXCheckBox(parent, name.c_str(), wuxText, NLSLookup(toolbar->GetNameRef()), wuxEnd);
    box->SetPressed(toolbar->GetVisible(), 0);
    // The bar travels as user data, and nothing withdraws it when the bar is deleted. CheckBoxCB
    // therefore has to check the pointer before using it.
    box->AddCallback(WUXSelectEvent::Code, CheckBoxCB, EvImmediate, this, toolbar);
  }
  if (TYRNAction* customise = FindAction("CustomizationPanel")) customise->CreateMenuItem(parent, nullptr);
}

void TBToolbarConfig::CheckBoxCB(XOMEvent* event) {
  auto* self = static_cast<TBToolbarConfig*>(event->GetTarget());
  // The bar may have gone (a station dropped it) while its box lives on.
  auto* toolbar = static_cast<TYRNObject*>(event->GetUserData());
  // The registry is asked first because it needs only the pointer. IsDescendant is called on the
  // object itself, which is allowed only once the registry has confirmed that it lives.
  if (!GetTYRNRegistry()->Verify(toolbar, "TBToolbar") || !toolbar->IsDescendant(self)) return;
  self->ToggleToolbarVisibility(static_cast<TBToolbar*>(toolbar), 1);
}

// One bar can have a box in the menu and another in the pop-up. Both are set from the bar's
// visibility, so a change made through one shows in the other.
void TBToolbarConfig::UpdateToolbarItems() {
  for (TBToolbar* toolbar : ToolbarList(this)) {
    if (WUXCheckBox* box = FindCheckBox(menu.Get(), CheckBoxName(toolbar, 1)))
      box->SetPressed(toolbar->GetVisible(), 0);
    if (WUXCheckBox* box = FindCheckBox(popup.Get(), CheckBoxName(toolbar, 0)))
      box->SetPressed(toolbar->GetVisible(), 0);
  }
}

// With save 0 only the flag is flipped, and the caller has to call ApplyLayout to bring the check
// boxes and stations up to date. With save set, the layout is applied first and the whole
// configuration is then written to the user's file. A failed write brings a warning, but the bar
// keeps its new state.
void TBToolbarConfig::ToggleToolbarVisibility(TBToolbar* toolbar, int save) {
  if (!toolbar) return;
  DebugOver(1, "<TBToolbarConfig::ToggleToolbarVisibility> for %s\n", toolbar->GetNameRef());
  toolbar->SetVisible(!toolbar->GetVisible());
  if (!save) return;
  ApplyLayout();
  HeapText path(_HString(IMPMunge("$USERHOME/toolbars.prf")));
  if (path && WriteObjectToFile(this, path.get())) return;
  IMPError(-1, IMP_WARNING, NLSLookup("@CantWriteToolbarFile:Failed to write toolbar configuration file\n\t%s\n"),
           path ? path.get() : "");
}

// The check boxes are brought up to date even without a window. The stations are laid out before
// the geometry event, so whoever handles it finds the new sizes.
void TBToolbarConfig::ApplyLayout() {
  UpdateToolbarItems();
  if (!window) return;
  if (TBDSManager* manager = window->GetDockingManager()) manager->LayoutStations();
  if (WUXWindow* element = window->GetToolkitWindow()) element->SendEvent(new WUXGeometryEvent(element));
}

// ---- the file ----

TBToolbarConfig* ReadObjectsFromFile(const char* path, TYRNObject* parent) {
  // Stays null until the last step of the trapped body. Each early return, and an error caught by
  // the trap, therefore reaches the caller as the same null, and the caller falls back to a built
  // set.
  TBToolbarConfig* config = nullptr;
  IMPTrapCallBody([&] {
    if (!path || !*path || !DKCheck(path)) return;
    FILE* fp = IMPWithoutFatal([&] { return DKOpen(path, 4, "r"); });
    if (!fp) return;
    // Closes the file on each way out of the body below, whether the content is refused or read.
    DKCloser closer(fp);
    IMPSetErrno(0);
    // The content is checked before the tree is built, so a file of another kind is turned away
    // before any object is created.
    if (!PTNSubTree::PTNValidateFile(fp, "TBToolbarConfig")) return;
    PTNSubTree root("Root");
    root.BuildFromFile(fp);
    const auto* node = static_cast<const PTNSubTree*>(root.GetChild("TBToolbarConfig", "PTNSubTree"));
    TYRNObject* object = node ? GetTYRNRegistry()->RecreateSerializedObjects(node, parent) : nullptr;
    if (!object) return;
    // The recreated object has already been attached to the parent given, so one of the wrong
    // class is destroyed and not merely ignored.
    if (!object->Verify("TBToolbarConfig")) {
      object->DestroyNow();
      return;
    }
    config = static_cast<TBToolbarConfig*>(object);
  });
  return config;
}

int WriteObjectToFile(const TYRNObject* object, const char* path) {
  if (!object || !path || !*path) return 0;
  std::unique_ptr<PTNSubTree> tree(object->SerializeTree());
  if (!tree) return 0;
  const std::string beside = std::string(path) + ".new";
  int written = 0;
  IMPTrapCallBody([&] {
    FILE* fp = IMPWithoutFatal([&] { return DKOpen(beside.c_str(), 4, "w"); });
    if (!fp) return;
    {
      // The inner block ends before DKReplace so that the file is closed by then. A failed sync
      // leaves the body with written still 0, and the clean-up below removes the partial file.
      DKCloser closer(fp);
      tree->WriteToFile(fp);
      if (DKSync(fp) != 0) return;
    }
    // A rename never replaces a file; the configuration read before must
    // give way to the one written.
    written = DKReplace(beside.c_str(), path);
  });
  // The clean-up has a trap of its own, so trouble while deleting the leftover does not reach the
  // caller, who still gets 0.
  if (!written)
    IMPTrapCallBody([&] {
      if (DKCheck(beside.c_str())) DKDelete(beside.c_str());
    });
  return written;
}

// ---- the default sets ----

namespace {

// The kind picks the button class in BuildSet, and a letter not handled there becomes an action
// button. The name and group go to that button unchanged.
struct DefaultButton {
  const char* name;
  char kind;  // A action, P edit mode, D pull-down, S special operation
  int group;
};

// The place of a bar comes from column and row and not from its position in the list. In the
// default set Window is listed sixth but stands in column 2.
struct DefaultToolbar {
  const char* label;
  int column, row;
  std::vector<DefaultButton> buttons;
};

// Puts all bars on a single station, DS0. The new objects are not kept in variables that outlive
// the loop, because each is handed its parent on construction and is reached later as that
// parent's child. A null configuration is ignored.
void BuildSet(TBToolbarConfig* config, const std::vector<DefaultToolbar>& bars) {
  if (!config) return;
  auto* station = new TBDockingStation(config, "DS0");
  station->SetPosition(0);
  station->SetMargin(2);
  for (const DefaultToolbar& bar : bars) {
    auto* toolbar = new TBToolbar(station, bar.label);
    toolbar->SetPosition(bar.column, bar.row);
    // Marks each bar built here as a system bar, which holds for the default set and the symbol
    // editor's set alike.
    toolbar->SetSystemToolbar(1);
    for (const DefaultButton& b : bar.buttons) {
      switch (b.kind) {
        case 'P':
          new TBPEDModeButton(toolbar, b.name, b.group);
          break;
        case 'D':
          new TBPulldownButton(toolbar, b.name, b.group);
          break;
        case 'S':
          new TBSpecialOpButton(toolbar, b.name, b.group);
          break;
        default:
          new TBActionButton(toolbar, b.name, b.group);
      }
    }
  }
}

}  // namespace

// Fills two rows, columns 1 to 6 in the first and 1 to 3 in the second. A new bar needs a pair of
// column and row not yet taken. This only creates objects; they get their place in the window in
// BuildStations.
void BuildDefaultToolbars(TBToolbarConfig* config) {
  BuildSet(config, {{"@@Project",
                     1,
                     1,
                     {{"NewProject", 'A', 0}, {"OpenProject", 'A', 0}, {"SaveProject", 'A', 0}, {"PrintMap", 'A', 0}}},
                    {"@@Maps", 3, 1, {{"NewMap", 'A', 0}, {"NewArea", 'A', 0}, {"AddLayer", 'A', 0}}},
                    {"@@Clipboard",
                     4,
                     1,
                     {{"Cut", 'A', 0}, {"Copy", 'A', 0}, {"Paste", 'A', 0}, {"Undo", 'A', 1}, {"Redo", 'A', 0}}},
                    {"@@Zoom",
                     5,
                     1,
                     {{"ZoomToOverview", 'A', 0},
                      {"PEDZoomArea", 'P', 0},
                      {"ZoomIn", 'A', 0},
                      {"ZoomOut", 'A', 0},
                      {"ZoomOneToOne", 'A', 0},
                      {"PEDELT", 'P', 0}}},
                    {"@@Tools", 6, 1, {{"CursorPanel", 'A', 0}, {"Spreadsheet", 'A', 0}, {"NumericValues", 'A', 0}}},
                    {"@@Window", 2, 1, {{"ToggleTreelist", 'A', 0}, {"ChainedWindow", 'A', 0}}},
                    {"@@Editing",
                     1,
                     2,
                     {{"SelectionTools", 'D', 0},
                      {"OpenVecEditTools", 'A', 0},
                      {"NewShapes", 'D', 0},
                      {"NewText", 'A', 0},
                      {"RasterErase", 'D', 0}}},
                    {"@@Display",
                     2,
                     2,
                     {{"SetSymbolColor", 'S', 0},
                      {"SetSymbolStyle", 'S', 0},
                      {"SetLineColor", 'S', 0},
                      {"SetLineStyle", 'S', 0},
                      {"SetAreaColor", 'S', 0},
                      {"SetAreaStyle", 'S', 0},
                      {"SetTextColor", 'S', 0},
                      {"SetTextStyle", 'S', 0}}},
                    {"@@Raster", 3, 2, {{"Enhance", 'D', 0}, {"Contrast", 'D', 0}, {"Brightness", 'D', 0}}}});
}

// A smaller set in one row. Cut and ZoomIn carry group 1 where their neighbours have 0, as Undo
// does in the default set.
void BuildSymbolEditorToolbars(TBToolbarConfig* config) {
  BuildSet(config, {{"SymEditorStandard",
                     1,
                     1,
                     {{"NewSymbol", 'A', 0},
                      {"SelectSymbol", 'A', 0},
                      {"Cut", 'A', 1},
                      {"Copy", 'A', 0},
                      {"Paste", 'A', 0},
                      {"ZoomIn", 'A', 1},
                      {"ZoomOut", 'A', 0}}},
                    {"SymEditorEditing",
                     2,
                     1,
                     {{"SelectionTools", 'D', 0},
                      {"SYMNewShapes", 'D', 0},
                      {"NewText", 'A', 0},
                      {"OpenVecEditTools", 'A', 0},
                      {"PEDRotate", 'P', 0}}}});
}

// ---- a window's tool bars ----

TBToolbarConfig* TBBuildWindowToolbars(TYRNViewWindow* window, TBDSManager* manager) {
  if (!window) return nullptr;
  TKVApp* app = GetTKVApp();
  // Takes over the path text and frees it at the end. Without an application the path is null,
  // which reads as a missing file and so leads to the default set.
  HeapText path(app ? app->GetToolbarConfigFile(1) : nullptr);
  return TBBuildToolbarsFrom(window, manager, path.get(), 1);
}

namespace {

// Each docking station of the configuration gets its area in the window
// and joins the manager, which then lays them out.
void BuildStations(TYRNViewWindow* window, TBDSManager* manager, TBToolbarConfig* config) {
  // The order within a station matters: its factory builds it in the window, the bars are then
  // sized, and only then does it join the manager. A station without a docking station factory is
  // left out altogether.
  for (int i = 0; i < config->GetChildCount(); ++i) {
    TYRNObject* child = config->GetChild(i);
    if (!child->Verify("TBDockingStation")) continue;
    auto* station = static_cast<TBDockingStation*>(child);
    TYRNFactory* factory = station->GetFactory();
    if (!factory || !factory->Verify("TBDockingStationFactory")) continue;
    static_cast<TBDockingStationFactory*>(factory)->BuildStation(window);
    // A bar takes the size its buttons need, which the layout adds up.
    for (int j = 0; j < station->GetChildCount(); ++j) {
      TYRNObject* bar = station->GetChild(j);
      // A child that is no tool bar, or a bar that has no element, is passed over, since there is
      // nothing to measure.
      YXTButconBar* element = bar->Verify("TBToolbar") ? static_cast<TBToolbar*>(bar)->GetElement() : nullptr;
      if (!element) continue;
      int width = 0, height = 0;
      element->CalculateNeededSize(&width, &height, nullptr, nullptr, 1, 1);
      element->Resize(width, height);
    }
    if (manager) manager->AddStation(station);
  }
  // Laid out once, after the last station has joined, because the layout needs the sizes of them
  // all.
  if (manager) manager->LayoutStations();
}

void WarnUnreadToolbars(const char* path) {
  PostMessageF(
      "@NoToolbarFileUseDefaultInstead:Failed to read toolbar configuration file\n\t%s\nThe default toolbar will be "
      "constructed instead.",
      path ? path : "");
}

}  // namespace

// Works the same way for a file's set and a built one: both end in BuildStations. Null comes back
// without a window, or when the file could not be read and withDefault is 0; the warning is posted
// in that last case too.
TBToolbarConfig* TBBuildToolbarsFrom(TYRNViewWindow* window, TBDSManager* manager, const char* path, int withDefault) {
  if (!window) return nullptr;
  TBToolbarConfig* config = ReadObjectsFromFile(path, window);
  if (!config) {
    WarnUnreadToolbars(path);
    if (!withDefault) return nullptr;
    config = new TBToolbarConfig(window, "TBToolbarConfig");
    BuildDefaultToolbars(config);
  }
  BuildStations(window, manager, config);
  return config;
}

// Unlike TBBuildToolbarsFrom, this always falls back to a built set, so only a null window gives
// null. The warning is optional, and it names symtoolbars.cfg when no path was given.
TBToolbarConfig* TBBuildSymbolToolbars(TYRNViewWindow* window, TBDSManager* manager, const char* path, int warn) {
  if (!window) return nullptr;
  TBToolbarConfig* config = ReadObjectsFromFile(path, window);
  if (!config) {
    if (warn) WarnUnreadToolbars(path ? path : "symtoolbars.cfg");
    config = new TBToolbarConfig(window, "TBSymbolToolbarConfig");
    BuildSymbolEditorToolbars(config);
    // A file that could not be read is replaced by the set built, so that
    // the next window reads it; a file read as it is stays untouched.
    if (path && *path) WriteObjectToFile(config, path);
  }
  BuildStations(window, manager, config);
  return config;
}

// Has to run before any tool-bar file is read. The constructor registers the class as well, but a
// file's objects are recreated through the registry, which must know Create before the first
// configuration exists.
void TBInstallToolbarConfig() {
  RegisterToolbarClasses();
  GetTYRNRegistry()->RegisterClass(nullptr, "TBToolbarConfig", "TYRNObject", TBToolbarConfig::Create);
  // The configuration is looked up when the menu is built and not now, so each window's menu shows
  // its own bars. If the current window has no configuration, nothing is added to the menu.
  CMenuSetToolbarsBuilder([](WUXParent* parent) {
    if (TBToolbarConfig* config = TBToolbarConfig::OfCurrentWindow()) config->BuildToolbarsMenu(parent);
  });
}
