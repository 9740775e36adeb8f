// The module manager panel: its two trees and their items, moving modules and categories to the active side,
// the active items' pop-up menus, the properties panels by kind, and the command that opens the panel.
#include "modelgui/guimodulemgr.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/mapmodel/project.h"
#include "cv/shellbase/guiconfigtree.h"
#include "cv/viewer/editcommands.h"
#include "model/mgzcatalogue.h"
#include "modelgui/guimgzmodules.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// Keeps two trees beside one module manager: the available tree mirrors the manager's categories,
// and each item under the active root stands for a module that the manager made. Double clicks and
// the move button lead to AddOne, which has the manager create the module before the item appears.
// RemoveActive goes the other way, with the manager first and the item second. Menu entries and
// buttons carry a Command as callback data, and MenuCB or ButtonCB turns it back into a call on
// the panel. When the panel is opened through LaunchGeneralizationModules, popping it down also
// destroys it.
const int kSelectCode = 213;

// The underlying type is pointer sized because each value travels through a callback's void* user
// data and is cast back in MenuCB or ButtonCB.
enum Command : intptr_t { kMove = 1, kOk = 2, kCancel = 3, kRemove = 4, kProperties = 5, kRemoveAll = 6 };

// Tree roots pass 0 for displayable and items below a parent pass 1. The const_cast is there only
// because the resource list takes a plain pointer.
WUXResList ItemResources(const char* icon, int displayable) {
  WUXResList list;
  list.AddPtr(YXTResImageName, const_cast<char*>(icon));
  list.AddInt(YXTResDisplayable, displayable);
  return list;
}

struct PanelKind {
  int kind;
  const char* panel;
};
// Each name must match a class registered by GUIMGZRegisterPanels, since OpenProperties looks its
// create function up by this string. A kind left out, such as 3, simply has no properties panel.
const PanelKind kPanels[] = {{0, "GUIMGZModCollapse"},
                             {1, "GUIMGZModMinimalArea"},
                             {2, "GUIMGZModSaalfeld"},
                             {4, "GUIMGZModJoinning"},
                             {5, "GUIMGZModAreaClosure"},
                             {6, "GUIMGZModOverUnderShoot"},
                             {7, "GUIMGZModSmoothMcMaster"},
                             {8, "GUIMGZModSmoothBoyle"},
                             {9, "GUIMGZModSmoothChaiken"},
                             {10, "GUIMGZModFilterDouglas"},
                             {11, "GUIMGZModFilterDistTolerance"},
                             {12, "GUIMGZModFilterAnglTolerance"},
                             {13, "GUIMGZModFilterSegmTolerance"},
                             {14, "GUIMGZModFilterButtenfield"},
                             {19, "GUIMGZModEdgeMatch"}};

// The target is cast without a check, so these entries may only be attached to GUIMGZActiveModule
// items.
void MenuCB(XOMEvent* event) {
  auto* item = static_cast<GUIMGZActiveModule*>(event->GetTarget());
  GUIModuleMgr* panel = item ? item->GetPanel() : nullptr;
  if (!panel) return;
  switch (reinterpret_cast<intptr_t>(event->GetUserData())) {
    case kRemove:
      panel->RemoveActive(item);
      break;
    case kProperties:
      panel->OpenProperties(item->GetModule());
      break;
    case kRemoveAll: {
      // The item is the parent of the selection; the selected ones go, the
      // last first.
      YXTTree* tree = panel->GetActiveTree();
      // The selection is copied before anything is removed, because RemoveActive deletes items
      // that the tree's own null-terminated list points to. A selected root does no harm: it has
      // no module, so RemoveActive refuses it.
      std::vector<GUIMGZActiveModule*> selected;
      for (YXTTreeItem** s = tree ? tree->GetSelection() : nullptr; s && *s; ++s)
        if (auto* active = dynamic_cast<GUIMGZActiveModule*>(*s)) selected.push_back(active);
      for (auto it = selected.rbegin(); it != selected.rend(); ++it) panel->RemoveActive(*it);
      break;
    }
    default:
      break;
  }
}

// Builds a fresh menu on each call and drops the one held in the slot first. Without a tree or a
// parent for it, the result is null and the slot keeps what it had.
WUXPopupItem* NewMenu(YXTTreeItem* item, WUXPopupItem** slot, const char* name) {
  YXTTree* tree = item->GetTree();
  WUXParent* parent = tree ? tree->GetParent() : nullptr;
  if (!parent) return nullptr;
  GUIForgetItemMenu(slot);
  *slot = new WUXPopupItem(parent, name, wuxEnd);
  return *slot;
}

// The item becomes the callback's target and the command its user data, which is the pair MenuCB
// unpacks.
void AddEntry(WUXPopupItem* menu, const char* name, const char* text, YXTTreeItem* item, Command command) {
  auto* entry = new WUXMenuItem(menu, name, wuxText, text, wuxEnd);
  entry->AddCallback(WUXSelectEvent::Code, MenuCB, EvNormal, item, reinterpret_cast<void*>(command));
}

}  // namespace

// ================================================================ items

GUIMGZGeneric::GUIMGZGeneric(GUIModuleMgr* owner, YXTTree* tree, const char* text, const char* icon, void* datum)
    : YXTTreeItem(tree, text, ItemResources(icon, 0), 0), panel(owner), data(datum) {
  SetEditable(0);
}

GUIMGZGeneric::GUIMGZGeneric(GUIModuleMgr* owner, YXTTreeItem* parent, const char* text, const char* icon, void* datum)
    : YXTTreeItem(parent, text, ItemResources(icon, 1), 0), panel(owner), data(datum) {
  SetEditable(0);
}

// The root of the available tree is also of this class but has a null datum, so double-clicking it
// adds nothing.
void GUIMGZCategorieItem::ActionWhenDoubleClicked() {
  if (panel && GetCategorie()) panel->AddCategorie(GetCategorie());
}

// Answers -1 against a module item, while a module item answers 1 against a category, so both
// directions agree whichever item is asked. Two categories compare as equal.
int GUIMGZCategorieItem::CompareItems(YXTTreeItem* other) {
  if (dynamic_cast<GUIMGZModuleItem*>(other)) return -1;
  return dynamic_cast<GUIMGZCategorieItem*>(other) ? 0 : 1;
}

void GUIMGZModuleItem::ActionWhenDoubleClicked() {
  if (panel && GetModule()) panel->AddModule(GetModule());
}

int GUIMGZModuleItem::CompareItems(YXTTreeItem* other) { return dynamic_cast<GUIMGZCategorieItem*>(other) ? 1 : 0; }

void GUIMGZActiveModule::BuildPopupMenu() {
  WUXPopupItem* menu = NewMenu(this, &popupMenu, "GUIMGZActiveModulePopup");
  if (!menu) return;
  AddEntry(menu, "GUIMGZActiveModulePopup1", "Remove", this, kRemove);
  AddEntry(menu, "GUIMGZActiveModulePopup2", "Properties", this, kProperties);
}

// Offers only removal, since a properties panel belongs to a single module. It shares the
// popupMenu slot with BuildPopupMenu, so building either menu replaces the other.
void GUIMGZActiveModule::BuildMultiSelectionPopupMenu() {
  WUXPopupItem* menu = NewMenu(this, &popupMenu, "GUIMGZParentActiveModulePopup");
  if (menu) AddEntry(menu, "GUIMGZParentActiveModulePopup1", "Remove", this, kRemoveAll);
}

void GUIMGZActiveModule::ActionWhenDoubleClicked() {
  if (panel && GetModule()) panel->OpenProperties(GetModule());
}

// Only a root says yes, and only to an item whose class name equals its own. The names are
// compared as text, so an item of a derived class that reports another name is turned down.
int GUIMGZActiveModule::IsValidParent(YXTTreeItem* item) {
  return IsRoot() && item && std::string(item->GetClassName()) == GetClassName();
}

// ================================================================ the panel

GUIModuleMgr::GUIModuleMgr(WUXParent* parent, const char* title) : Panel(parent, 0) {
  // The window's name is the title with a W added: "Available Modules" gives "Available ModulesW".
  // A null title counts as empty.
  const std::string windowName = std::string(title ? title : "") + "W";
  WUXDisplay* display = parent ? parent->GetDisplay() : WUXDisplay::GetDefaultDisplay();
  const int indent = display ? display->GetIndent() : 6;
  pWindow = new WUXWindow(parent, windowName.c_str(), wuxTitle, title ? title : "", wuxResizable, 3, wuxEnd);
  auto* main = new WUXArea(pWindow, "ModuleMgrMainArea", wuxResizable, 3, wuxEnd);
  auto* available =
      new WUXArea(main, "AvailableA", wuxTitle, "@TKVModuleMgrAAvailable:Available modules", wuxResizable, 3, wuxEnd);
  availableTree = new YXTTree(available, "AvailableTree", wuxXSize, 200, wuxYSize, 200, wuxHasScrollBar, 3,
                              wuxResizable, 3, wuxListStyle, 1, YXTResDragAndDropMode, 2);
  auto* move = new WUXButton(main, "LeftToRightButton", wuxText, NLSLookup("@@-->"), wuxLeftAttach, available,
                             wuxVerCenter, available, wuxXOff, indent, wuxEnd);
  move->AddCallback(WUXSelectEvent::Code, ButtonCB, EvNormal, this, reinterpret_cast<void*>(kMove));
  auto* activeArea = new WUXArea(main, "ActiveA", wuxTitle, "@TKVModuleMgrAActive:Active modules", wuxLeftAttach, move,
                                 wuxXOff, indent, wuxResizable, 3, wuxEnd);
  activeTree = new YXTTree(activeArea, "ActiveTree", wuxXSize, 200, wuxYSize, 200, wuxHasScrollBar, 3, wuxResizable, 3,
                           wuxListStyle, 1, YXTResDragAndDropMode, 0);
  // The manager must exist before the trees are filled, because the categories come from it. Both
  // roots get a null datum, which the item actions and RemoveActive rely on to leave them alone.
  manager = new MGZModuleMgr(nullptr, "ModuleMgr", 1);
  availableRoot = new GUIMGZCategorieItem(this, availableTree, "Available modules", "directory.ppm", nullptr);
  activeRoot = new GUIMGZActiveModule(this, activeTree, "Active modules", "file.ppm", nullptr);
  for (MGZAvCategorie* category : manager->GetCategories()) FillCategorie(availableRoot, category);
  const struct {
    const char* name;
    const char* text;
    Command command;
  } buttons[] = {{"Pref-OkB", "@@OK", kOk}, {"Pref-CancelB", "@@Cancel", kCancel}};
  for (const auto& b : buttons)
    pWindow->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, kSelectCode, wuxCallbackFunction, ButtonCB,
                             wuxCallbackTarget, this, wuxCallbackData, reinterpret_cast<void*>(b.command), wuxEnd);
  pWindow->AddActionButton("Pref-HelpB", wuxText, "@@Help", wuxEnd);
  Popup();
}

GUIModuleMgr::~GUIModuleMgr() {
  // The tree pointers are cleared first, so that AddOne, AddSelected and the redraws find null and
  // do nothing if they are reached during teardown.
  availableRoot = activeRoot = nullptr;
  availableTree = activeTree = nullptr;
  if (manager) manager->DestroyNow();
  manager = nullptr;
  // The pointer is kept in a local because ForgetWindow cuts the panel's link to the window.
  // Callbacks aimed at this panel are taken off before the window is destroyed, so none can reach
  // a half-destroyed object.
  if (WUXWindow* gone = pWindow) {
    ForgetWindow();
    gone->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    gone->DestroyNow();
  }
}

// Recurses through the category tree, placing subcategories ahead of a category's own modules.
// Each item stores the catalogue object as its datum, and the double-click handlers and
// AddSelected read it back.
void GUIModuleMgr::FillCategorie(YXTTreeItem* under, MGZAvCategorie* category) {
  auto* item = new GUIMGZCategorieItem(this, under, category->GetDisplayName(), "directory.ppm", category);
  for (MGZAvCategorie* sub : category->GetSubCategories()) FillCategorie(item, sub);
  for (MGZAvModule* module : category->GetModules())
    new GUIMGZModuleItem(this, item, MGZModuleKindName(module->GetKind()), "file.ppm", module);
}

// Nothing is pending here: adding and removing modules act on the manager at once, so OK and
// Cancel both leave the active modules as they are.
void GUIModuleMgr::Apply() { DebugOver(2, "GUIModuleMgr::ApplyChanges called\n"); }

void GUIModuleMgr::Cancel() { Popdown(); }

void GUIModuleMgr::Popup() {
  Panel::Popup();
  if (availableTree) availableTree->Draw();
}

// The item is made only if the manager returns a module, so every item added here has one behind
// it. No check is made for a kind already active: adding the same entry twice asks the manager for
// two modules. Redrawing is left to the callers.
void GUIModuleMgr::AddOne(MGZAvModule* module) {
  if (!manager || !activeTree || !activeRoot || !module) return;
  if (MGZModule* made = manager->CreateModule(module->GetKind()))
    new GUIMGZActiveModule(this, activeRoot, MGZModuleKindName(made->GetKind()), "file.ppm", made);
}

// Activates the modules of all nested subcategories before the category's own. A null category, as
// the available root supplies, adds nothing.
void GUIModuleMgr::AddAll(MGZAvCategorie* category) {
  if (!category) return;
  for (MGZAvCategorie* sub : category->GetSubCategories()) AddAll(sub);
  for (MGZAvModule* module : category->GetModules()) AddOne(module);
}

void GUIModuleMgr::AddModule(MGZAvModule* module) {
  AddOne(module);
  if (activeTree) activeTree->Draw();
}

void GUIModuleMgr::AddCategorie(MGZAvCategorie* category) {
  AddAll(category);
  if (activeTree) activeTree->Draw();
}

// The selection is copied before modules are added, so the loop does not depend on the tree's list
// staying unchanged. If a category and a module inside it are both selected, that module is added
// once for each. The active tree is redrawn once at the end.
void GUIModuleMgr::AddSelected() {
  if (!availableTree) return;
  std::vector<YXTTreeItem*> selected;
  for (YXTTreeItem** s = availableTree->GetSelection(); s && *s; ++s) selected.push_back(*s);
  for (YXTTreeItem* item : selected) {
    if (auto* module = dynamic_cast<GUIMGZModuleItem*>(item)) AddOne(module->GetModule());
    if (auto* category = dynamic_cast<GUIMGZCategorieItem*>(item)) AddAll(category->GetCategorie());
  }
  if (activeTree) activeTree->Draw();
}

// The tests run in order, and DestroyModule comes last because it has an effect. If the manager
// refuses, the item stays and still matches a live module. After a result of 1 the caller must not
// touch the item again.
int GUIModuleMgr::RemoveActive(GUIMGZActiveModule* item) {
  if (!manager || !item || !item->GetModule() || !manager->DestroyModule(item->GetModule())) return 0;
  delete item;
  return 1;
}

// For example, kind 10 gives "GUIMGZModFilterDouglas" and kind 3 gives null.
const char* GUIModuleMgr::PropertiesClass(int kind) {
  for (const PanelKind& entry : kPanels)
    if (entry.kind == kind) return entry.panel;
  return nullptr;
}

// Registration has to come before the registry lookup, or the create function would not be found.
// A null module, a kind without a panel or the lack of a current project gives null before
// anything is created.
TYRNObject* GUIModuleMgr::OpenProperties(MGZModule* module) {
  GUIMGZRegisterPanels();
  const char* className = module ? PropertiesClass(module->GetKind()) : nullptr;
  TYRNProject* project = TYRNGetCurrentProject();
  TYRNCreateFunc create = className ? GetTYRNRegistry()->GetCreateFunc(className) : nullptr;
  if (!create || !project) return nullptr;
  // The module's panel is made for it under the project and shows itself.
  TYRNObject* made = create(module, className, nullptr);
  if (auto* shown = dynamic_cast<Panel*>(made)) shown->Popup();
  return made;
}

// Cancel has no case of its own: kCancel and any unknown value take the default branch, which only
// pops the panel down.
void GUIModuleMgr::ButtonCB(XOMEvent* event) {
  auto* self = static_cast<GUIModuleMgr*>(event->GetTarget());
  if (!self) return;
  switch (reinterpret_cast<intptr_t>(event->GetUserData())) {
    case kMove:
      self->AddSelected();
      break;
    case kOk:
      self->Apply();
      self->Popdown();
      break;
    default:
      self->Cancel();
      break;
  }
}

// ================================================================ the command

namespace {

// OK and Cancel both end in Popdown, so either one leads here. A panel popped down this way is not
// shown again; the command makes a new one.
void PoppedDownCB(XOMEvent* event) {
  if (auto* panel = dynamic_cast<GUIModuleMgr*>(event->GetSource())) panel->Destroy();
}

// Adapts the launcher to the opener's void signature. The returned panel can be dropped because
// its pop-down callback destroys it.
void OpenFromCommand(WUXParent* parent) { LaunchGeneralizationModules(parent); }

// The command reaches the panel as soon as the editor is part of the
// program.
struct InstallAtStart {
  InstallAtStart() { TYRNSetGeneralizationModulesOpener(OpenFromCommand); }
} gInstallAtStart;

}  // namespace

// The constructor already shows the panel, so the pop-down callback is attached to a visible one.
// A panel constructed directly lacks that callback and is not destroyed on pop-down.
GUIModuleMgr* LaunchGeneralizationModules(WUXParent* parent) {
  if (GetDebugMode() <= 0 || !parent) return nullptr;
  auto* panel = new GUIModuleMgr(parent, "Available Modules");
  panel->AddCallback(WUXPopdownEvent::Code, PoppedDownCB, EvNormal, panel, nullptr);
  return panel;
}
