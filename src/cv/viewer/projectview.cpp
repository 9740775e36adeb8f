// The maps and files trees with their pop-up menus, the files tree's file list and representation files, the
// items of both trees saving and restoring their open state, and the project view that holds the two.
#include "cv/viewer/projectview.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imptrapcall.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/clipboardcommands.h"
#include "cv/viewer/treepopups.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/sfselector.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

const TYRNProjectViewHooks kNoHooks{};
// Never null: with no hooks installed it points at the empty set, so callers test only the single
// hook they want to call.
const TYRNProjectViewHooks* gHooks = &kNoHooks;

// A null item or one that is no GenericItem gives -1, which matches none of the kinds tested here,
// so callers may pass the result of GetItem or GetParent unchecked.
int KindOf(const YXTTreeItem* item) {
  auto* generic = dynamic_cast<const GenericItem*>(item);
  return generic ? generic->GetKind() : -1;
}

// Names go by position, not by what the item shows. Saving and restoring must both use this
// function, and a saved state follows the place of a row: if a row is inserted before it, the
// state lands on the neighbour.
std::string ItemName(int index) { return "Item_" + std::to_string(index); }

// Writes one node per item and descends only through expanded ones. An expanded root with two
// collapsed children gives Item_0 holding ChildCount 2, an empty Item_0 and an empty Item_1. A
// collapsed or childless item stays an empty node, so whatever was open below a collapsed item is
// not recorded.
void SaveItemState(PTNSubTree* node, YXTTreeItem* item, int index) {
  auto* own = new PTNSubTree(ItemName(index).c_str());
  node->AddChild(own);
  if (item->GetCount() == 0 || item->GetState() != YXTExpanded) return;
  own->AddChild(new PTNInteger("ChildCount", item->GetCount()));
  // Layer rows are skipped but still use up their index. With a layer row at position 1 of three,
  // the nodes are Item_0 and Item_2, and these match the positions that RestoreItemState asks for.
  for (int j = 0; j < item->GetCount(); ++j)
    if (!TYRNIsLayerItemKind(KindOf(item->GetItem(j)))) SaveItemState(own, item->GetItem(j), j);
}

// Counterpart of SaveItemState, walking the live items and looking up a node for each. An item
// without a node, such as one beyond the saved children, keeps the state it has; a layer row is
// left alone together with everything below it.
void RestoreItemState(const PTNSubTree* node, YXTTreeItem* item) {
  if (!node || !item || TYRNIsLayerItemKind(KindOf(item))) return;
  // Only the presence of ChildCount matters: it marks an item that was expanded. Its value is not
  // compared with the present number of children, so a tree that has grown or shrunk is still
  // restored as far as the positions match.
  if (!node->GetChild("ChildCount")) {
    item->SetState(YXTCollapsed, 0);
    return;
  }
  item->SetState(YXTExpanded, 0);
  for (int j = 0; j < item->GetCount(); ++j)
    RestoreItemState(dynamic_cast<PTNSubTree*>(node->GetChild(ItemName(j).c_str())), item->GetItem(j));
}

// One resource list shared by both trees; the maps tree adds a check mark.
WUXResList TreeResources(int width, int height, int mapsTree) {
  // Static because the list carries the addresses of these colours and is handed back to the
  // caller; locals would be gone by the time a tree reads them.
  static XOMColor grey(128, 128, 128), black(0, 0, 0), dormant(215, 210, 205);
  WUXResList list;
  list.AddInt(wuxXSize, width);
  list.AddInt(wuxYSize, height);
  list.AddInt(32, 3);
  list.AddInt(16, 3);
  list.AddInt(YXTResDragAndDropMode, 1);
  list.AddInt(70, 0);
  list.AddInt(21, 1);
  list.AddInt(YXTResCellHeight2, 17);
  list.AddInt(YXTResItemSpacing, 0);
  list.AddInt(YXTResBoxSize, 9);
  list.AddInt(YXTResChildIndent, 22);
  list.AddInt(YXTResBoxToIcon, 0);
  list.AddInt(YXTResIconToText, 2);
  list.AddInt(YXTResImageAlignment, 6);
  list.AddInt(YXTResImageXSize, 29);
  list.AddPtr(YXTResLineColor, &grey);
  list.AddPtr(YXTResBoxColor, &grey);
  list.AddPtr(YXTResCheckMarkColor, &black);
  list.AddPtr(YXTResDormantColor, &dormant);
  if (mapsTree) list.AddInt(YXTResUseCheckMark, 1);
  return list;
}

// What the files tree's representation-file entries do.
enum RepresentationFileCommand { kOpenRepresentationFile, kNewStyleTableFile, kNewSymbolFile, kFileUtility };

const char kOpenAddHelp[] = "Vezide_Rozezi|File_Open_Add";

// Opened into the project as the File menu's Open opens a named file.
void OpenIntoProject(const char* path) {
  // The argument node and the node that Invoke returns are both freed here. If no Open action is
  // registered, nothing is opened and only the argument is released.
  VORNNode* argument = NewStringValue(path);
  if (TYRNAction* open = FindAction("Open")) FreeValueNode(open->Invoke(nullptr, 1, &argument));
  FreeValueNode(argument);
}

void OpenChosenCB(const char* path, XOMEvObject*) {
  if (path && *path) OpenIntoProject(path);
}

// The file is made under the chosen name with the kind's own extension,
// and only a file that was made is opened.
void CreateChosen(const char* path, int kind) {
  if (!path || !*path) return;
  // The extension must be chosen as CreateRepresentationFile chooses it, since that function gets
  // the plain path and works out its own target. If the two rules differed, the file opened would
  // not be the file made.
  char* target = IMPSetExtension(path, kind == GDB_FORMAT_RST ? "rst" : "sym");
  if (target && CreateRepresentationFile(path, kind)) OpenIntoProject(target);
  free(target);
}

void NewStyleTableChosenCB(const char* path, XOMEvObject*) { CreateChosen(path, GDB_FORMAT_RST); }
void NewSymbolFileChosenCB(const char* path, XOMEvObject*) { CreateChosen(path, GDB_FORMAT_NATIVE); }

void RepresentationFileCB(XOMEvent* event) {
  TYRNProject* project = TYRNGetCurrentProject();
  // The command travels as a small integer inside the user data pointer, put there by
  // AddRepresentationFileEntry. Nothing is allocated for it, so nothing is to be freed.
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kOpenRepresentationFile:
      SFSelector::Open(SFS_MUST_EXIST | SFS_MULTI_SELECT,
                       "ZYQ Representation Style Table (.rst) *.rst|ZYQ Terravane 8 Thematic Display (.gtd) "
                       "*.gtd|ZYQ Symbols (.sym) *.sym",
                       OpenChosenCB, project, kOpenAddHelp, 0, 0, nullptr);
      break;
    case kNewStyleTableFile:
      SFSelector::Open(SFS_CONFIRM_OVERWRITE,
                       "ZYQ Representation Style Table (.rst) *.rst|ZYQ Terravane 8 Thematic Display (.gtd) *.gtd",
                       NewStyleTableChosenCB, project, kOpenAddHelp, 0, 0, nullptr);
      break;
    case kNewSymbolFile:
      SFSelector::Open(SFS_CONFIRM_OVERWRITE, "ZYQ Symbols (.sym) *.sym", NewSymbolFileChosenCB, project, kOpenAddHelp,
                       0, 0, nullptr);
      break;
    case kFileUtility:
      if (TYRNAction* utility = FindAction("FileUtility")) FreeValueNode(utility->Invoke(nullptr, 0, nullptr));
      break;
    default:
      break;
  }
}

// The file utility entry is there only when its command could run.
void AddRepresentationFileEntry(WUXParent* popup, const char* name, const char* text, int command) {
  WUXPopupItem* entry = AddPopupEntry(popup, name, text);
  entry->AddCallback(WUXSelectEvent::Code, RepresentationFileCB, EvNormal, nullptr,
                     reinterpret_cast<void*>(static_cast<intptr_t>(command)));
  if (command == kFileUtility) {
    TYRNAction* utility = FindAction("FileUtility");
    // Decided once, while the menu is being built. With no such action registered the entry still
    // appears, but greyed out.
    entry->SetSensitive(utility && utility->IsSensitiveFor(nullptr));
  }
}

// A symbol file is a native file whose path ends in .sym in either case, so "marks.SYM" counts and
// "marks.sym.bak" does not, as only the text from the last dot is compared. An entry without a
// path is no symbol file.
bool IsSymbolEntry(const FMGDBFile* entry) {
  if (entry->GetFileType() != GDB_FORMAT_NATIVE || !entry->GetPath()) return false;
  const char* dot = strrchr(entry->GetPath(), '.');
  return dot && strcasecmp(dot, ".sym") == 0;
}

}  // namespace

// The one list of kinds that count as layer rows. Saving and restoring the open state both consult
// it, so a kind added here drops out of both at once.
bool TYRNIsLayerItemKind(int kind) { return kind == 7 || kind == 8 || kind == 10 || kind == 11 || kind == 12; }

namespace {

void ForgetPopupCB(XOMEvent* event) {
  auto** slot = static_cast<WUXPopupItem**>(event->GetUserData());
  // Clears the slot only while it still names the popup being destroyed. Should the slot already
  // hold a newer popup, a late event from the old one must not wipe it.
  if (*slot == event->GetSource()) *slot = nullptr;
}

}  // namespace

// Replaces the popup held in the slot: the former one is destroyed first, so an owner has at most
// one. Without a tree or a window the result is null and the slot stays empty, which is why the
// fill functions start by testing their popup.
WUXPopupItem* NewTreePopup(XOMEvObject* owner, WUXPopupItem*& slot, YXTTree* tree, const char* name) {
  if (slot) slot->DestroyNow();
  slot = nullptr;
  WUXWindow* window = tree ? tree->GetWindow() : nullptr;
  if (!window) return nullptr;
  slot = new WUXPopupItem(window, name, wuxEnd);
  // The address of the slot itself is the user data, so the slot must stay in place as long as the
  // callback can run. A member of the owner will do; a local variable would leave the callback
  // writing to a dead address.
  slot->AddCallback(WObjectDestroyEvent::Code, ForgetPopupCB, EvImmediate, owner, &slot);
  return slot;
}

WUXPopupItem* AddPopupEntry(WUXParent* popup, const char* name, const char* text) {
  // Room for an image as the actions' entries have, so that all labels
  // start in one column.
  return new WUXPopupItem(popup, name, wuxText, text, WUXMenuItem::MenuHasImageKey, 1, wuxEnd);
}

// An action that is not registered adds no entry and gives null. Menus can therefore name actions
// freely, but a caller that goes on to use the element must test it, as is done for SaveProject.
WUXElement* AddActionItem(WUXParent* popup, const char* name, TYRNObject* target, int argc, VORNNode** argv) {
  TYRNAction* action = FindAction(name);
  return action ? action->CreatePopupItem(popup, target, argc, argv) : nullptr;
}

void AddSeparator(WUXParent* popup) { new WUXPopupItem(popup, "SEPARATOR", wuxEnd); }

// A rule counts as not holding when any link on the way to it is absent: the item, its window or
// the window's update item.
int PopupRuleHolds(const GenericItem* item, const char* rule) {
  TYRNViewWindow* window = item ? item->GetViewWindow() : nullptr;
  TYRNUpdateItem* rules = window ? window->GetUpdateItem() : nullptr;
  return rules && rules->EvaluateCondition(rule);
}

// Keeps the pointer and does not copy the hooks, so the structure must outlive its use here. Null
// goes back to the empty set, and null is also what is returned when the empty set was in place,
// so the result can be passed back later to restore the former state.
const TYRNProjectViewHooks* TYRNSetProjectViewHooks(const TYRNProjectViewHooks* hooks) {
  const TYRNProjectViewHooks* former = gHooks == &kNoHooks ? nullptr : gHooks;
  gHooks = hooks ? hooks : &kNoHooks;
  return former;
}

const TYRNProjectViewHooks& TYRNProjectViewSeams() { return *gHooks; }

// ------------------------------------------------------------ trees

TYRNCVTree::TYRNCVTree(WUXParent* parent, const char* name, const char* label, const WUXResList& resources)
    : YXTTree(parent, name, resources, 0), label(label ? label : "") {
  SetText(label, 0);
}

TYRNCVTree::~TYRNCVTree() = default;

void TYRNCVTree::SetProject(TYRNProject* newProject) {
  // Text is blanked only when a project already held gives way to another or to none. The first
  // project leaves the label from the constructor standing.
  if (project && newProject != project) SetText("", 0);
  project = newProject;
}

void TYRNCVTree::SetAlternateLook(int on) {
  alternateLook = on != 0;
  SetAlternateSelectionLook(alternateLook);
}

WUXPopupItem* TYRNCVTree::NewPopup(const char* name) { return NewTreePopup(this, popupMenu, this, name); }

TYRNMapTree::TYRNMapTree(WUXParent* parent, const char* name, const WUXResList& resources)
    : TYRNCVTree(parent, name, "@@Maps", resources) {}

namespace {

void FillMapTreePopup(WUXPopupItem* popup, TYRNProject* p) {
  if (!popup) return;
  BuildActionPopupMenu(popup, p, 0, 0, 1, 0, 1);
  // Saving is offered only for a project with unsaved changes. The test is made while the menu is
  // built, so it holds for a menu made afresh each time.
  if (WUXElement* save = AddActionItem(popup, "SaveProject", p)) save->SetSensitive(p && p->IsModified());
  AddActionItem(popup, "SaveProjectAs", p);
  AddSeparator(popup);
  AddActionItem(popup, "Open", p);
  AddActionItem(popup, "NewProject", p);
  AddSeparator(popup);
  AddActionItem(popup, "NewMap", p);
  // The action is looked up before the separator is added, or a program without it would show a
  // separator with nothing below.
  if (FindAction("OpenLayerManager")) {
    AddSeparator(popup);
    AddActionItem(popup, "OpenLayerManager", p);
  }
}

void FillFileTreePopup(WUXPopupItem* popup, TYRNProject* p) {
  if (!popup) return;
  AddActionItem(popup, "AddFileToProject", p);
  if (FindAction("DataMerge")) {
    AddSeparator(popup);
    AddActionItem(popup, "DataMerge", p);
  }
  AddSeparator(popup);
  WUXPopupItem* utilities = AddPopupEntry(popup, "UtilityMI", "@@Utility");
  AddActionItem(utilities, "Import", p);
  AddActionItem(utilities, "Link", p);
  WUXPopupItem* exports = AddPopupEntry(utilities, "ExportMI", "@@Export");
  AddActionItem(exports, "ExportToNew", p);
  AddActionItem(exports, "Transfer", p);
  AddActionItem(utilities, "Reproject", p);
  AddActionItem(utilities, "Subset", p);
  if (GetDebugMode()) {
    AddSeparator(popup);
    AddRepresentationFileEntry(popup, "FileBrowserMI", "@FileUtilityLLL:File Utility...", kFileUtility);
  }
  AddSeparator(popup);
  AddRepresentationFileEntry(popup, "NewRepMI", "@RepresentationFilesPopup-AddRSTMI:New Representation File...",
                             kNewStyleTableFile);
  AddRepresentationFileEntry(popup, "NewSymMI", "@RepresentationFilesPopup-AddSymMI:New Symbol File...",
                             kNewSymbolFile);
}

}  // namespace

void TYRNMapTree::BuildPopupMenu() { FillMapTreePopup(NewPopup("TYRNMapTreePopup"), GetProject()); }

TYRNFileTree::TYRNFileTree(WUXParent* parent, const char* name, const WUXResList& resources)
    : TYRNCVTree(parent, name, "@@Files", resources) {}

void TYRNFileTree::BuildPopupMenu() { FillFileTreePopup(NewPopup("TYRNFileTreePopup"), GetProject()); }

// The roots stand for the whole project: their rows offer their tree's menu.
void ProjectItem::BuildPopupMenu() {
  FillMapTreePopup(NewTreePopup(this, popupMenu, GetTree(), "TYRNMapTreePopup"), GetProject());
}

void TYRNFileListTI::BuildPopupMenu() {
  FillFileTreePopup(NewTreePopup(this, popupMenu, GetTree(), "TYRNFileTreePopup"), GetProject());
}

// ------------------------------------------------------------ files tree items

TYRNFileListTI::TYRNFileListTI(YXTTree* tree, TYRNProject* project, TYRNProjectView* view)
    : GenericItem(tree, project, "@@Files", "tl_noicon.bmp", 0) {
  SetProjectView(view);
  SetObject(project);
  if (FMFileManager* files = project ? project->GetFileManager() : nullptr) {
    // The file manager now holds this item as a callback target, so the item must not be destroyed
    // without Detach, which the destructor calls.
    files->AddCallback(FMFileAddedEvent::Code, FileAddedCB, EvImmediate, this, nullptr);
    files->AddCallback(FMFileRemovedEvent::Code, FileRemovedCB, EvImmediate, this, nullptr);
  }
}

TYRNFileListTI::~TYRNFileListTI() { Detach(); }

void TYRNFileListTI::Detach() {
  // The file manager is reached through the project, so this has to run while the project can
  // still be used. TYRNProjectView::SetProject keeps to that by destroying the roots before it
  // lets go of its project.
  if (FMFileManager* files = GetProject() ? GetProject()->GetFileManager() : nullptr)
    files->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void TYRNFileListTI::Populate() {
  FMFileManager* files = GetProject() ? GetProject()->GetFileManager() : nullptr;
  if (!files) return;
  for (int n = 0; n < files->GetChildCount(); ++n)
    if (FMGDBFile* entry = files->GetEntryAt(n)) AddFileItem(entry);
}

// Gives the row for an entry, making it only if there is none yet, so repeated calls do not
// produce duplicates. The result is null for a null entry, for a hidden one outside debug mode,
// and when no hook for making rows is installed.
GenericItem* TYRNFileListTI::AddFileItem(FMGDBFile* entry) {
  if (!entry || !gHooks->makeFileItem) return nullptr;
  // Internal files stay out of sight unless the program is being debugged.
  if (entry->IsHidden() && !GetDebugMode()) return nullptr;
  if (GenericItem* existing = FindFileItem(entry)) return existing;
  // The kind sorts rows, not formats. A style table gets GDB_FORMAT_RST, a native file ending in
  // .sym gets GDB_FORMAT_NATIVE, and any other file gets 19, native ones without that extension
  // included.
  const int kind = entry->GetFileType() == GDB_FORMAT_RST ? GDB_FORMAT_RST
                   : IsSymbolEntry(entry)                 ? GDB_FORMAT_NATIVE
                                                          : 19;
  return gHooks->makeFileItem(this, entry, kind);
}

// Searches the direct children and one level further inside the representation files node, whose
// kind is 52. A null entry is turned away first, since it would otherwise match any row that has
// no object.
GenericItem* TYRNFileListTI::FindFileItem(const FMGDBFile* entry) {
  if (!entry) return nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    auto* child = dynamic_cast<GenericItem*>(GetItem(i));
    if (!child) continue;
    if (child->GetKind() == 52) {
      for (int j = 0; j < child->GetCount(); ++j)
        if (auto* inner = dynamic_cast<GenericItem*>(child->GetItem(j)))
          if (inner->GetObject() == entry) return inner;
    } else if (child->GetObject() == entry) {
      return child;
    }
  }
  return nullptr;
}

GenericItem* TYRNFileListTI::GetRepresentationFiles(int create) {
  for (int i = 0; i < GetCount(); ++i)
    if (KindOf(GetItem(i)) == 52) return static_cast<GenericItem*>(GetItem(i));
  return create ? new RepresentationFilesItem(this, GetProject()) : nullptr;
}

void TYRNFileListTI::FileAddedCB(XOMEvent* event) {
  auto* item = static_cast<TYRNFileListTI*>(event->GetTarget());
  FMGDBFile* entry = static_cast<FMFileAddedEvent*>(event)->file;
  // AddFileItem would hand back an existing row as if it had succeeded, and the project would then
  // be marked as modified for nothing. Hence the separate search before it.
  if (!entry || !entry->GetTYRNFile() || item->FindFileItem(entry)) return;
  // A hidden file gets no row, and so causes neither a redraw nor a modified project.
  if (!item->AddFileItem(entry)) return;
  if (YXTTree* tree = item->GetTree()) {
    tree->RemakeTree();
    tree->Draw();
  }
  if (TYRNProject* p = item->GetProject()) SetModifiedAndNotify(p, 1);
}

void TYRNFileListTI::FileRemovedCB(XOMEvent* event) {
  auto* item = static_cast<TYRNFileListTI*>(event->GetTarget());
  FMGDBFile* entry = static_cast<FMFileRemovedEvent*>(event)->file;
  GenericItem* fileItem = item->FindFileItem(entry);
  if (!fileItem) return;
  // The parent and its kind are read before the row is deleted, because afterwards the row can no
  // longer be asked.
  YXTTreeItem* holder = fileItem->GetParent();
  const bool representation = KindOf(holder) == 52;
  delete fileItem;
  // The node of the representation files goes with its last file.
  if (representation && holder->GetCount() == 0) delete holder;
  if (YXTTree* tree = item->GetTree()) {
    tree->RemakeTree();
    tree->Draw();
  }
}

RepresentationFilesItem::RepresentationFilesItem(GenericItem* parent, TYRNProject* project)
    : GenericItem(parent, project, "@SymFileTI:Representation Files", "tl_rst.bmp", 0) {
  SetEditable(0);
}

void RepresentationFilesItem::BuildPopupMenu() {
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "RepresentationFilesPopup");
  if (!popup) return;
  AddRepresentationFileEntry(popup, "RepresentationFilesPopup-OpenRSTMI",
                             "@RepresentationFilesPopup-OpenRSTMI:Open ...", kOpenRepresentationFile);
  AddSeparator(popup);
  AddRepresentationFileEntry(popup, "RepresentationFilesPopup-AddRSTMI",
                             "@RepresentationFilesPopup-AddRSTMI:New Representation File...", kNewStyleTableFile);
  AddRepresentationFileEntry(popup, "RepresentationFilesPopup-AddSymMI",
                             "@RepresentationFilesPopup-AddSymMI:New Symbol File...", kNewSymbolFile);
}

// ------------------------------------------------------------ the view

TYRNProjectView::TYRNProjectView(TYRNObject* mainView, WUXParent* parent, int width, int height, TYRNProject* shown)
    : TYRNObject(mainView, "Root_of_all_Evil") {
  DebugOver(2, "TabControl X Size : %d Y Size : % d\n", width, height);
  tabControl = new YXTTabControl(parent, "ProjectViewTC", wuxXSize, width, wuxYSize, height, wuxEnd);
  tabControl->AddCallback(YXTTabSelectEvent::Code, TabSelectedCB, EvImmediate, this, nullptr);
  tabControl->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvNormal, this, nullptr);
  tabControl->AddCallback(WObjectDestroyEvent::Code, WidgetGoneCB, EvImmediate, this, nullptr);
  // The watched window is the parent's parent, not the parent itself. Its popup event redraws the
  // current tree through ParentPopupCB.
  watchedParent = parent ? parent->GetParent() : nullptr;
  if (watchedParent) watchedParent->AddCallback(WUXPopupEvent::Code, ParentPopupCB, EvUrgent, this, nullptr);
  SetProject(shown);
}

TYRNProjectView::~TYRNProjectView() {
  DestroyRoots();
  if (project) project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  // The trees and the tab control belong to the toolkit window, which
  // destroys them with itself.
}

// Null has two meanings for callers: the index is out of range, or that tree has not been built or
// is already destroyed.
TYRNCVTree* TYRNProjectView::GetTree(int index) const {
  return index >= 0 && index < kTreeCount ? trees[index] : nullptr;
}

int TYRNProjectView::GetCurrentTab() const { return tabControl ? tabControl->GetSelectedTabIndex() : 0; }

TYRNCVTree* TYRNProjectView::GetCurrentTree() const { return GetTree(GetCurrentTab() == kFilesTab ? 1 : 0); }

TYRNViewWindow* TYRNProjectView::GetViewWindow() const { return dynamic_cast<TYRNViewWindow*>(GetParent()); }

void TYRNProjectView::DestroyRoots() {
  for (TYRNCVTree* tree : trees)
    if (tree && tree->GetRoot()) {
      YXTTreeItem* root = tree->GetRoot();
      // The tree lets go of its root before the root is deleted, so nothing that reaches the tree
      // during the deletion finds a half-destroyed item.
      tree->SetRoot(nullptr);
      delete root;
    }
}

// The order matters: the old items go first, as they still use the old project to detach from its
// file manager; then the trees and the callback are switched over, and only then are new items
// built. Null leaves the trees in place without roots. Passing the same project again rebuilds all
// items.
void TYRNProjectView::SetProject(TYRNProject* newProject) {
  DestroyRoots();
  for (TYRNCVTree* tree : trees)
    if (tree) tree->SetProject(newProject);
  if (project) project->RemoveCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvAny, this, nullptr);
  project = newProject;
  if (project) {
    project->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, this, nullptr);
    BuildTrees();
  }
  RedrawCurrentTree();
}

// The tree widgets are made once and reused for later projects; only the roots are new each time.
// Old roots are not removed here, so DestroyRoots must have run, as it does in SetProject. Without
// a tab control there is nothing to put the trees in and the call does nothing.
void TYRNProjectView::BuildTrees() {
  if (!tabControl) return;
  const int width = tabControl->GetClientXSize(), height = tabControl->GetClientYSize();
  DebugOver(2, "Tree X Size : %d Y Size : % d\n", width, height);
  if (!trees[kMapsTab]) trees[kMapsTab] = new TYRNMapTree(tabControl, "MapTree", TreeResources(width, height, 1));
  if (!trees[kFilesTab]) trees[kFilesTab] = new TYRNFileTree(tabControl, "FileTree", TreeResources(width, height, 0));
  for (TYRNCVTree* tree : trees) {
    tree->AddCallback(WObjectDestroyEvent::Code, WidgetGoneCB, EvImmediate, this, nullptr);
    tree->SetProjectView(this);
    tree->SetProject(project);
  }
  auto* maps = new ProjectItem(trees[kMapsTab], project, this);
  trees[kMapsTab]->SetRoot(maps);
  maps->Populate();
  auto* files = new TYRNFileListTI(trees[kFilesTab], project, this);
  trees[kFilesTab]->SetRoot(files);
  files->Populate();
  for (TYRNCVTree* tree : trees) tree->RemakeTree();
}

void TYRNProjectView::RedrawCurrentTree() {
  if (TYRNCVTree* tree = GetCurrentTree()) tree->Draw();
}

// Losing the input clears the dormant mark on the selected items, whose list ends with a null
// pointer. An edit in progress is ended whether the input comes or goes. The look set at the end
// is also the record of the flag that IsViewHoldingInput reads.
void TYRNProjectView::SetViewHasInput(int flag) {
  TYRNCVTree* tree = GetCurrentTree();
  if (!tree) return;
  if (!flag) {
    for (YXTTreeItem** item = tree->GetSelection(); item && *item; ++item) (*item)->Change(YXTResDormant, 0);
  }
  tree->TerminateEdition();
  tree->Draw();
  tree->SetAlternateLook(flag);
}

int TYRNProjectView::IsViewHoldingInput() const {
  TYRNCVTree* tree = GetCurrentTree();
  // The answer is kept per tree, in its alternate look, so it speaks for the tree of the current
  // tab and can differ after a tab switch.
  return tree ? tree->GetAlternateLook() : 0;
}

// Looks only in the tree of the current tab. An object that has its row in the other tree is not
// selected, and the tab is not changed to reach it.
void TYRNProjectView::SelectObject(TYRNObject* object) {
  TYRNCVTree* tree = GetCurrentTree();
  auto* root = tree ? dynamic_cast<GenericItem*>(tree->GetRoot()) : nullptr;
  if (GenericItem* item = root ? root->FindItemFor(object) : nullptr) item->SelectAndHighligth(0);
}

// The caller receives a new node and has to place or free it; the window's seam adds it to the
// tree being saved. It holds SelectedTab, TreeCount and one Item_ node per tree, numbered by tree
// index. A tree without a root is left out and its number stays unused.
PTNSubTree* TYRNProjectView::SaveState() const {
  auto* node = new PTNSubTree("ProjectViewState");
  node->AddChild(new PTNInteger("SelectedTab", GetCurrentTab()));
  node->AddChild(new PTNInteger("TreeCount", kTreeCount));
  for (int i = 0; i < kTreeCount; ++i)
    if (trees[i] && trees[i]->GetRoot()) SaveItemState(node, trees[i]->GetRoot(), i);
  return node;
}

void TYRNProjectView::RestoreState(const PTNSubTree* state) {
  if (!state) return;
  const int tab = state->GetChild("SelectedTab") ? state->GetChildAsInteger("SelectedTab") : 0;
  const int count = state->GetChild("TreeCount") ? state->GetChildAsInteger("TreeCount") : 0;
  if (tabControl && tab != tabControl->GetSelectedTabIndex()) tabControl->SelectTab(tab);
  // Bounded by both the saved count and the trees that exist here, so a state naming five trees
  // restores no more than kTreeCount. A state without TreeCount counts as 0 and restores the tab
  // alone.
  for (int i = 0; i < count && i < kTreeCount; ++i) {
    if (!trees[i] || !trees[i]->GetRoot()) continue;
    RestoreItemState(dynamic_cast<PTNSubTree*>(state->GetChild(ItemName(i).c_str())), trees[i]->GetRoot());
    trees[i]->RemakeTree();
  }
}

void TYRNProjectView::ProjectGoneCB(XOMEvent* event) {
  auto* view = static_cast<TYRNProjectView*>(event->GetTarget());
  // The source is compared so that an event from a project already replaced does not empty the
  // view of its successor.
  if (event->GetSource() == view->project) view->SetProject(nullptr);
}

void TYRNProjectView::TabSelectedCB(XOMEvent* event) {
  auto* view = static_cast<TYRNProjectView*>(event->GetTarget());
  TYRNCVTree* tree = view->GetCurrentTree();
  if (tree) tree->Expose();
  // The tree may be null here, when none has been built yet, and is passed on as such to the hook
  // and to the update item.
  if (gHooks->treeSwitched) gHooks->treeSwitched(view->GetViewWindow(), tree);
  TYRNViewWindow* window = view->GetViewWindow();
  if (TYRNUpdateItem* item = window ? window->GetUpdateItem() : nullptr) item->SetTree(tree);
}

void TYRNProjectView::GeometryCB(XOMEvent* event) {
  auto* view = static_cast<TYRNProjectView*>(event->GetTarget());
  if (!view->tabControl) return;
  const int width = view->tabControl->GetClientXSize(), height = view->tabControl->GetClientYSize();
  for (TYRNCVTree* tree : view->trees)
    if (tree && (tree->GetXSize() != width || tree->GetYSize() != height)) tree->Resize(width, height);
}

void TYRNProjectView::WidgetGoneCB(XOMEvent* event) {
  // The toolkit window went first and takes the trees and their items:
  // the view must not reach them afterwards.
  auto* view = static_cast<TYRNProjectView*>(event->GetTarget());
  if (event->GetSource() == view->tabControl) view->tabControl = nullptr;
  // The loop variable is a reference to the pointer in the array; a plain copy would clear only
  // itself and leave the member dangling. With the pointers null, the other methods fall through
  // their tests and do nothing.
  for (TYRNCVTree*& tree : view->trees)
    if (event->GetSource() == tree) tree = nullptr;
}

void TYRNProjectView::ParentPopupCB(XOMEvent* event) {
  static_cast<TYRNProjectView*>(event->GetTarget())->RedrawCurrentTree();
}

// ------------------------------------------------------------ the window's seams

TYRNProjectView* TYRNGetProjectView(TYRNViewWindow* window) {
  // Found by the same name the view's constructor passes to its base class, so the two strings
  // have to change together.
  return window ? dynamic_cast<TYRNProjectView*>(window->GetNamedChild("Root_of_all_Evil")) : nullptr;
}

void TYRNInstallProjectViewSeams() {
  // The rows' property entries and editors open the style panels.
  TYRNRegisterFacilityTerm("StylePanelsAvailable", StylePanelsAvailable);
  // Static because the window keeps using the hooks after this function has returned.
  static TYRNViewWindowHooks seams;
  // Setting null is how the hooks in force are obtained. They are copied, so entries not assigned
  // below keep working, and the merged set is put in place at the end. On a second call the former
  // set may be this same structure, and copying it onto itself does no harm.
  const TYRNViewWindowHooks* former = TYRNSetViewWindowHooks(nullptr);
  seams = former ? *former : TYRNViewWindowHooks{};
  seams.selectInTree = [](TYRNViewWindow* window, TYRNObject* object) {
    if (TYRNProjectView* view = TYRNGetProjectView(window)) view->SelectObject(object);
  };
  seams.projectViewTab = [](TYRNViewWindow* window) {
    TYRNProjectView* view = TYRNGetProjectView(window);
    return view ? view->GetCurrentTab() : 0;
  };
  seams.saveProjectViewState = [](TYRNViewWindow* window, PTNSubTree* tree) {
    if (TYRNProjectView* view = TYRNGetProjectView(window)) tree->AddChild(view->SaveState());
  };
  seams.restoreProjectViewState = [](TYRNViewWindow* window, const PTNSubTree* state) {
    if (TYRNProjectView* view = TYRNGetProjectView(window)) view->RestoreState(state);
  };
  seams.projectViewReparented = [](TYRNViewWindow* window) {
    TYRNProjectView* view = TYRNGetProjectView(window);
    // The window's parent is the project to show. If the parent is no project the cast gives null,
    // and the view is emptied.
    if (view) view->SetProject(dynamic_cast<TYRNProject*>(window->GetParent()));
  };
  TYRNSetViewWindowHooks(&seams);
}

// ------------------------------------------------------------ new representation files

namespace {

// The new symbol file: one vector layer of symbols with its fields.
int CreateSymbolFile(const char* path, const char* baseName) {
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path, 512, 512, 0, GDB_CHAN_8U, nullptr);
  if (!fp) return 0;
  GDBLayer_t* layer = GDBCreateLayer(fp, "Symbol", baseName, nullptr);
  if (!layer) {
    GDBClose(fp);
    return 0;
  }
  static const struct {
    const char* name;
    int type;
  } kFields[] = {{"Angle", GDB_FIELD_DOUBLE},          {"REPCode", GDB_FIELD_STRING},  {"TextString", GDB_FIELD_STRING},
                 {"RingStart", GDB_FIELD_COUNTED_INT}, {"GroupId", GDB_FIELD_INTEGER}, {"GroupDesc", GDB_FIELD_STRING}};
  for (const auto& field : kFields) GDBAddField(layer, field.name, field.type, nullptr);
  // The two fields with a special role are named by text, so these names must match entries of the
  // table above and the fields must already have been added.
  GDBSetRepCodeField(layer, "REPCode");
  GDBSetGroupIdField(layer, "GroupId");
  GDBSync(fp);
  GDBClose(fp);
  return 1;
}

int CreateStyleTableFile(const char* path, const char* baseName) {
  // A table of its own: a shared one of the same name would be moved onto
  // the new file.
  auto* table = new RSTIndirect(1, baseName, RSTMgr::kIndirectList);
  if (RSTMgr* manager = RSTMgr::Instance()) manager->RegisterRST(table);
  const int saved = table->Save(path);
  // The table served only to write the file, so it goes whether or not the save succeeded. The
  // result was taken beforehand and does not depend on it.
  table->DestroyNow();
  return saved;
}

}  // namespace

int CreateRepresentationFile(const char* path, int kind) {
  if (!path || (kind != GDB_FORMAT_RST && kind != GDB_FORMAT_NATIVE)) return 0;
  IMPGlob* glob = IMPFile2Glob(path, IMP_PATH_HOST);
  // The name is copied into a string because the glob that owns it is destroyed on the next line.
  const std::string baseName = glob && glob->name ? glob->name : "";
  IMPDestroyGlob(glob);
  // A path that names only a device or a directory makes nothing.
  if (baseName.empty()) return 0;
  char* target = IMPSetExtension(path, kind == GDB_FORMAT_RST ? "rst" : "sym");
  if (!target) return 0;
  // Remembered before anything is written, so that the clean-up can tell a leftover of this call
  // from a file the user already had. If creation fails, a new file is removed, while one that
  // existed before is not deleted.
  const int existed = DKCheck(target);
  // Starts at 0 and is set only when a creator returns. An error that breaks off the creation
  // leaves it 0, and success needs both an undisturbed run and a nonzero result.
  int made = 0;
  // Errors inside are this call's failure, not the caller's.
  const int ran = IMPTrapCallHere([&] {
    made = kind == GDB_FORMAT_RST ? CreateStyleTableFile(target, baseName.c_str())
                                  : CreateSymbolFile(target, baseName.c_str());
  });
  const int ok = ran && made;
  // What a failed creation left behind is no file a user could open.
  if (!ok && !existed && DKCheck(target)) remove(target);
  free(target);
  return ok;
}
