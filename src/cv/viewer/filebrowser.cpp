// The File Utility window: following the context's file, the tree of the
// file's nodes, the menus and their sensitivity, and the views of the
// selected node.
#include "cv/viewer/filebrowser.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/dbcreate.h"
#include "cv/viewer/fbadd.h"
#include "cv/viewer/fbexport.h"
#include "cv/viewer/fbimport.h"
#include "cv/viewer/fbpyramid.h"
#include "cv/viewer/fbreproj.h"
#include "cv/viewer/fbsubset.h"
#include "cv/viewer/fbtransfer.h"
#include "cv/viewer/fileselect.h"
#include "cv/viewer/filetreeitems.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/recentfiles.h"
#include "gearkit/fbnodes.h"
#include "gearkit/legacylayer.h"
#include "gearkit/textformat.h"
#include "gearkit/wuevents.h"
#include "gearkit/yxttviewtable.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"

namespace {

// Shows the context's file as a tree of nodes with a table for the selected one, and writes edited
// cells back. A file change on the context leads to HandleNewContextFile, which opens the file,
// builds its nodes and mirrors them as tree items. Selecting an item runs UpdateTView, which sets
// current and lets the node show itself; an edit then goes to the Write method that fits current's
// type. The widget pointers are null while there is no window, so most methods test them first.
// The closing flag keeps the several ways of closing from destroying the panel twice.
FBMainPanel* gBrowser = nullptr;

// The name serves twice: OpenFileBrowser finds or creates the context under it, and the destructor
// compares against it to decide whether to detach the file.
const char kDefaultContext[] = "FUtilityDefault";

// The layer type of a text segment.
constexpr int kTextSegment = 140;

// Numbering starts at 1 because BuildMenus takes 0 to mean an item without a command. The values
// travel as user data and are switched on in MenuCB.
enum MenuCommand {
  kFileClose = 1,
  kFileOpen,
  kFileNew,
  kFileDelete,
  kFileExport,
  kFileImport,
  kFileLink,
  kViewRefresh,
  kViewClear,
  kViewCollapse,
  kEditDeleteLayers,
  kEditAddMetaData,
  kEditDeleteMetaData,
  kEditDeleteOverviews,
  kEditCreateLUT,
  kEditCreatePCT,
  kEditCreateText,
  kEditAddChannels,
  kEditPyramids,
  kToolsSubset,
  kToolsReproject,
  kToolsTransfer
};

bool Writable(FILE* file) { return file && fpTestFlag(file, FPF_WRITE); }

}  // namespace

FBMainPanel* GetFileBrowser() { return gBrowser; }

// Without a context the default one is looked up, and created only when the lookup fails. An
// existing browser is bound to the new context instead of a second one being made. The context is
// set before the popup event is sent, because BuildWindow, reached through OpenWindowCB, reads the
// context's file.
FBMainPanel* OpenFileBrowser(Context_t* context) {
  if (!context) context = FindContext(kDefaultContext);
  if (!context) context = CreateNamedContext(kDefaultContext, 512, 512, 0);
  if (!gBrowser) gBrowser = new FBMainPanel(WUGetPrimaryDisplay());
  gBrowser->SetContext(context);
  gBrowser->SendEvent(new WPopupEvent(gBrowser));
  return gBrowser;
}

// ---- tree items ----

FBTreeItem::FBTreeItem(YXTTreeItem* parentItem, FBMainPanel* owner, FBNode* shown)
    : YXTTreeItem(parentItem, shown->GetText(),
                  WUXResList(wuxKeyFromList, YXTResImageName, shown->GetBitmapName(), YXTResDisplayable, 1,
                             YXTResInitialState, 0, wuxEnd),
                  0),
      panel(owner),
      node(shown) {
  // The item holds a plain pointer to its node, and either may go first. If the node goes,
  // NodeGoneCB clears the pointer and destroys the item; if the item goes, its destructor
  // unregisters from the node.
  node->AddCallback(WObjectDestroyEvent::Code, NodeGoneCB, EvImmediate, this, nullptr);
}

// Makes the root item, which is not displayed and has no node. That is why the destructor and
// UpdateTView test for a node before using it.
FBTreeItem::FBTreeItem(YXTTree* owner, FBMainPanel* browser, const char* name)
    : YXTTreeItem(owner, name, WUXResList(wuxKeyFromList, YXTResDisplayable, 0, wuxEnd), 0), panel(browser) {}

FBTreeItem::~FBTreeItem() {
  if (node) node->RemoveCallback(WObjectDestroyEvent::Code, NodeGoneCB, EvAny, this, nullptr);
}

void FBTreeItem::NodeGoneCB(XOMEvent* event) {
  auto* item = static_cast<FBTreeItem*>(event->GetTarget());
  item->node->RemoveCallback(WObjectDestroyEvent::Code, NodeGoneCB, EvAny, item, nullptr);
  // Cleared before DestroyNow, so that the item's destructor does not turn to a node that is
  // already being destroyed.
  item->node = nullptr;
  item->DestroyNow();
}

void FBTreeItem::ActionWhenSelected(YXTTIRelPosition) {
  if (panel) panel->ItemSelected();
}

// ---- the panel ----

FBMainPanel::FBMainPanel(WUXParent* owner) : parent(owner) {
  // The constructor builds no widgets. The window is made when the popup event arrives, so a panel
  // can exist with a null window.
  AddCallback(WPopupEvent::Code, OpenWindowCB, EvNormal, this, nullptr);
  AddCallback(WPopdownEvent::Code, CloseWindowCB, EvNormal, this, nullptr);
  AddCallback(WObjectDestroyEvent::Code, ObjectDestroyCB, EvLow, this, nullptr);
}

FBMainPanel::~FBMainPanel() {
  // Set before the teardown starts: the window's close and destroy callbacks may fire below, and
  // the flag stops them from calling DestroyNow on a panel that is already in its destructor.
  closing = 1;
  // Unregistering first means that detaching the file from the default context further down does
  // not come back as a file change.
  RemoveContextCallbacks();
  // The files go before the window because CloseAllFiles resets the table and the title, which are
  // widgets of that window.
  CloseAllFiles();
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    window->DestroyNow();
  }
  window = nullptr;
  // A browser of its own default context leaves that context without the
  // file it browsed.
  if (context && context->name && strcasecmp(context->name, kDefaultContext) == 0) {
    DebugOver(1, "Setting current context file to NULL.\n");
    context->AttachFile(nullptr, 0);
  }
  if (gBrowser == this) gBrowser = nullptr;
}

void FBMainPanel::SetContext(Context_t* next) {
  // Must run while context still points to the old one, since the removal works on that member.
  // Null is accepted on either side: both helpers return at once without a context.
  RemoveContextCallbacks();
  context = next;
  AddContextCallbacks();
}

void FBMainPanel::AddContextCallbacks() {
  if (!context) return;
  context->AddCallback(WFileChangeEvent::Code, ContextFileChangeCB, EvNormal, this, nullptr);
  context->AddCallback(WObjectDestroyEvent::Code, ContextDestroyCB, EvImmediate, this, nullptr);
  context->AddCallback(WDataMappingEvent::Code, ContextDataMappingCB, EvUrgent, this, nullptr);
}

void FBMainPanel::RemoveContextCallbacks() {
  if (!context) return;
  context->RemoveCallback(WFileChangeEvent::Code, ContextFileChangeCB, EvAny, this, nullptr);
  context->RemoveCallback(WObjectDestroyEvent::Code, ContextDestroyCB, EvAny, this, nullptr);
  context->RemoveCallback(WDataMappingEvent::Code, ContextDataMappingCB, EvAny, this, nullptr);
}

void FBMainPanel::OpenWindowCB(XOMEvent* event) {
  auto* self = static_cast<FBMainPanel*>(event->GetTarget());
  if (self->window) {
    self->window->Popup(0, static_cast<const WUXArray*>(nullptr));
    self->UpdateMenuItemSensitivities();
    return;
  }
  self->BuildWindow();
}

void FBMainPanel::CloseWindowCB(XOMEvent* event) {
  // The panel arrives in two ways. For its own popdown event it is the target and the user data is
  // null; for the window's close and popdown events it was registered as user data with a null
  // target. The user data is therefore looked at first.
  auto* self = static_cast<FBMainPanel*>(event->GetUserData() ? event->GetUserData() : event->GetTarget());
  if (self && !self->closing) self->DestroyNow();
}

void FBMainPanel::ObjectDestroyCB(XOMEvent* event) {
  auto* self = static_cast<FBMainPanel*>(event->GetTarget());
  if (self && !self->closing) self->DestroyNow();
}

// Clears the pointers to widgets that die with the window. The menu item pointers stay set, but
// UpdateMenuItemSensitivities, which uses them, returns early when the window is null.
void FBMainPanel::WindowDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<FBMainPanel*>(event->GetUserData());
  if (!self) return;
  self->window = nullptr;
  self->tree = nullptr;
  self->rootItem = nullptr;
  self->table = nullptr;
  self->titleLabel = nullptr;
}

void FBMainPanel::ContextDestroyCB(XOMEvent* event) {
  auto* self = static_cast<FBMainPanel*>(event->GetTarget());
  if (!self) return;
  // Cleared before DestroyNow, so that the destructor neither unregisters from the dying context
  // nor attaches a null file to it.
  self->context = nullptr;
  if (!self->closing) self->DestroyNow();
}

void FBMainPanel::ContextFileChangeCB(XOMEvent* event) {
  auto* self = static_cast<FBMainPanel*>(event->GetTarget());
  if (!self) return;
  // The tree is brought up to date before the event is passed on, so that listeners of the browser
  // find the new file in place.
  self->HandleNewContextFile();
  self->SendEvent(new WFileChangeEvent(self));
}

// Another user of the context changed the file's layers: the tree is
// rebuilt from what the file now holds.
void FBMainPanel::ContextDataMappingCB(XOMEvent* event) {
  auto* self = static_cast<FBMainPanel*>(event->GetTarget());
  if (!self || !self->window) return;
  self->RefreshHView(1);
  self->SendEvent(new WDataMappingEvent(self));
}

void FBMainPanel::BuildWindow() {
  current = nullptr;
  window = new WUXWindow(parent, "FBMainPanelW", wuxTitle, "@FileUtility:File Utility", wuxResizable, 3, wuxEnd);
  window->AddCallback(WObjectDestroyEvent::Code, WindowDestroyedCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseWindowCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXPopdownEvent::Code, CloseWindowCB, EvImmediate, nullptr, this);
  // The menus have to exist before the first UpdateMenuItemSensitivities, which uses the stored
  // items without testing them for null.
  BuildMenus();
  auto* treeArea = new WUXArea(window, "FBMainTViewTLA", wuxFrameStyle, 4, wuxResizable, 3, wuxEnd);
  tree = new YXTTree(treeArea, "FBMainHViewTL",
                     WUXResList(wuxKeyFromList, wuxXSize, 480, wuxYSize, 270, wuxResizable, 3, wuxEnd), 0);
  rootItem = new FBTreeItem(tree, this, "RootNode");
  tree->SetRoot(rootItem);
  auto* titleArea =
      new WUXArea(window, "FBMainTViewTypeA", wuxFrameStyle, 4, wuxResizable, 3, wuxTopAttach, treeArea, wuxEnd);
  titleLabel = new WUXLabel(titleArea, "FBMainTViewTypeL", wuxText, " ", wuxMaxChars, 40, wuxEnd);
  auto* tableArea =
      new WUXArea(window, "FBMainTViewTA", wuxFrameStyle, 4, wuxResizable, 3, wuxTopAttach, titleArea, wuxEnd);
  table = new YXTTViewTable(tableArea, "FBMainTViewT",
                            WUXResList(wuxKeyFromList, wuxXSize, 480, wuxYSize, 240, wuxResizable, 3, wuxEnd), 0);
  table->Reset();
  table->AddCallback(YXTCellChangeEvent::Code, TViewTableCellEditCB, EvImmediate, this, nullptr);
  table->AddCallback(WColorChangeEvent::Code, TViewTableColorChangeCB, EvNormal, this, nullptr);
  window->Popup(0, static_cast<const WUXArray*>(nullptr));
  // Done only now because it fills the tree, title and table made above. The three calls after it
  // give a browser without a file its empty table, its title and its disabled menu items.
  if (context && context->file) HandleNewContextFile();
  UpdateTView(1);
  UpdateWindowTitle();
  UpdateMenuItemSensitivities();
}

void FBMainPanel::BuildMenus() {
  // Makes a menu item and connects it to MenuCB unless the command is 0, as for the Help entry.
  // Only the items whose sensitivity changes are kept in members; the others, such as Open and the
  // Tools entries, stay as they were made.
  auto item = [this](WUXParent* menu, const char* name, const char* text, int command) {
    auto* made = new WUXMenuItem(menu, name, wuxText, text, wuxEnd);
    if (command)
      made->AddCallback(WUXSelectEvent::Code, MenuCB, EvNormal, this, reinterpret_cast<void*>(intptr_t{command}));
    return made;
  };
  auto* file = new WUXMenuItem(window, "FBMainFileMI", wuxText, "@@File", wuxMnemonic, int('F'), wuxEnd);
  item(file, "FBMainFileOpenMI", "@@Open...", kFileOpen);
  item(file, "FBMainFileNewMI", "@New...:New...", kFileNew);
  exportItem = item(file, "FBMainFileExportMI", "@FB-ExportMI:Export to...", kFileExport);
  importItem = item(file, "FBMainFileImportMI", "@ImportToZYQDSKLLL:Import to ZYQDSK...", kFileImport);
  linkItem = item(file, "FBMainFileLinkMI", "@FBMain-FileLinkMI:Create ZYQDSK Link...", kFileLink);
  deleteItem = item(file, "FBMainFileDeleteMI", "@@Delete", kFileDelete);
  RFLManager::Create(file, context);
  item(file, "FBMainFileExitMI", "@@Close", kFileClose);
  auto* edit = new WUXMenuItem(window, "FBMainEditMI", wuxText, "@@Edit", wuxMnemonic, int('E'), wuxEnd);
  item(edit, "FBMainEditAddChanMI", "@AddChan:Add Channels...", kEditAddChannels);
  deleteLayersItem =
      item(edit, "FBMainEditDeleteLayersMI", "@FBMain-EditDeleteLayersMI:Delete Layers", kEditDeleteLayers);
  addMetaItem = item(edit, "FBMainEditAddMetaDataMI", "@FBMain-EditAddMetaDataMI:Add MetaData", kEditAddMetaData);
  deleteMetaItem =
      item(edit, "FBMainEditDeleteMetaDataMI", "@FBMain-EditDeleteMetaDataMI:Delete MetaData", kEditDeleteMetaData);
  pyramidsItem = item(edit, "FBMainEditPyramidsMI", "@BuildOverviewsL:Build Overviews...", kEditPyramids);
  deleteOverviewsItem =
      item(edit, "FBMainEditDeleteOverviewsMI", "@DeleteOverviews:Delete Overviews", kEditDeleteOverviews);
  createLUTItem =
      item(edit, "FBMainEditCreateLUTSegmentMI", "@FBMain-EditCreateLUTSegmentMI:Create LUT Segment", kEditCreateLUT);
  createPCTItem =
      item(edit, "FBMainEditCreatePCTSegmentMI", "@FBMain-EditCreatePCTSegmentMI:Create PCT Segment", kEditCreatePCT);
  createTextItem = item(edit, "FBMainEditCreateTextSegmentMI", "@FBMain-EditCreateTextSegmentMI:Create Text Segment",
                        kEditCreateText);
  auto* view = new WUXMenuItem(window, "FBMainViewMI", wuxText, "@@View", wuxMnemonic, int('V'), wuxEnd);
  refreshItem = item(view, "FBMainViewRefreshMI", "@@Refresh", kViewRefresh);
  clearItem = item(view, "FBMainViewClearSelectionsMI", "@FBMain-ViewClearSelectionsMI:Clear Selections", kViewClear);
  collapseItem = item(view, "FBMainViewCollapseMI", "@FBMain-ViewCollapseMI:Collapse All", kViewCollapse);
  auto* tools = new WUXMenuItem(window, "FBMainToolsMI", wuxText, "@@Tools", wuxMnemonic, int('T'), wuxEnd);
  item(tools, "FBMainToolsSubsetMI", "@FB-Subset:Subset...", kToolsSubset);
  item(tools, "FBMainToolsReprojectMI", "@@Reproject...", kToolsReproject);
  item(tools, "FBMainToolsTransferMI", "@TransLayersLLL:Transfer Layers...", kToolsTransfer);
  auto* help = new WUXMenuItem(window, "HelpMI", wuxText, "@@Help", wuxMnemonic, int('H'), wuxEnd);
  item(help, "FBMainHelpFileUtilityMI", "@FileUtility:File Utility", 0);
}

void FBMainPanel::MenuCB(XOMEvent* event) {
  auto* self = static_cast<FBMainPanel*>(event->GetTarget());
  if (!self) return;
  switch (static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kFileClose:
      // The panel is gone after this, so the handler returns without touching self again.
      self->DestroyNow();
      return;
    case kFileOpen:
      OpenContextDatabaseSelector(self->context, 0);
      break;
    case kFileNew:
      OpenCreationManager(self->context, nullptr, 0);
      break;
    case kFileExport:
      OpenExportPanel(self->context);
      break;
    case kFileImport:
      OpenImportPanel(self->context);
      break;
    case kFileLink:
      OpenLinkPanel(self->context);
      break;
    case kToolsSubset:
      OpenSubsetPanel(self->context);
      break;
    case kToolsReproject:
      OpenReprojectPanel(self->context);
      break;
    case kFileDelete:
      self->FileDelete();
      break;
    case kEditAddChannels:
      OpenAddChannelsPanel(self->context);
      break;
    case kEditPyramids:
      OpenPyramidPanel(self);
      break;
    case kToolsTransfer:
      OpenTransferLayersPanel(self->context);
      break;
    case kEditDeleteLayers:
      self->HandleDeleteLayers();
      break;
    case kEditAddMetaData:
      self->HandleAddMetaData();
      break;
    case kEditDeleteMetaData:
      self->HandleDeleteMetaData();
      break;
    case kEditDeleteOverviews:
      self->DeleteOverviews();
      break;
    case kEditCreateLUT:
      self->HandleCreateNewSegment(GDB_SEG_LUT);
      break;
    case kEditCreatePCT:
      self->HandleCreateNewSegment(GDB_SEG_PCT);
      break;
    case kEditCreateText:
      self->HandleCreateNewSegment(kTextSegment);
      break;
    case kViewRefresh:
      self->RefreshHView(1);
      break;
    case kViewClear:
      self->ClearSelections();
      break;
    case kViewCollapse:
      // The selection is dropped first because RefreshHView deletes the nodes it stands for; the
      // rebuilt tree is then left collapsed.
      self->ClearSelections();
      self->RefreshHView(0);
      break;
    default:
      break;
  }
}

// Tries to open for update and falls back to read-only, so a file without write permission can
// still be browsed. Errors of both attempts are trapped and the error number is reset. The answer
// is null for a missing name or when both attempts fail.
FILE* FBMainPanel::OpenFile(const char* name) {
  if (!name || !*name) return nullptr;
  FILE* file = nullptr;
  IMPTrapCallHere([&] { file = GDBOpen(name, "r+"); });
  IMPSetErrno(0);
  if (!file) IMPTrapCallHere([&] { file = GDBOpen(name, "r"); });
  IMPSetErrno(0);
  return file;
}

void FBMainPanel::HandleNewContextFile() {
  if (!window || !context) return;
  if (!context->file) {
    CloseAllFiles();
    UpdateWindowTitle();
    UpdateTView(0);
    UpdateMenuItemSensitivities();
    return;
  }
  // The handle already shown needs no rebuild. The test compares handles, not names, so another
  // handle on the same file does replace the tree.
  if (FBFileNode* shown = GetFileNode())
    if (shown->GetFile() == context->file) return;
  CloseAllFiles();
  // Opens a handle of the browser's own by name, which can give write access even where the
  // context's handle was opened read-only.
  FILE* file = OpenFile(fp2filename(context->file));
  if (!file) {
    file = context->file;
    // Here the browser shares the context's handle. The extra reference pays for the GDBClose that
    // CloseAllFiles later makes on it, so the context does not lose its file.
    fpReference(file);
  }
  if (Writable(file)) FBFileSync(file);
  // The nodes are built before the handle is attached below. If attaching raises a file change,
  // the nested call finds this handle already shown and returns.
  ConstructFileNode(file);
  // The context follows the handle the browser writes through.
  if (file != context->file) context->AttachFile(file, 0);
  UpdateWindowTitle();
  UpdateTView(0);
  UpdateMenuItemSensitivities();
}

void FBMainPanel::AddItems(FBNode* node, YXTTreeItem* parentItem) {
  // The groups are shown expanded, so their channels and segments show
  // their own labels at once.
  if ((node->GetNodeType() == 3 || node->GetNodeType() == 5) && !node->IsRead()) node->Read();
  // Made after the read above because the item's constructor takes its label and bitmap from the
  // node at that moment. The recursion then hangs the node's children under this item, so the tree
  // items repeat the shape of the node tree.
  auto* item = new FBTreeItem(parentItem, this, node);
  for (int i = 0; i < node->ChildCount(); ++i) AddItems(node->ChildAt(i), item);
}

// Takes over one reference to the file, which CloseAllFiles gives back through the node's GetFile.
// The node goes to the front of the list, where RefreshHView looks for it, while its item is added
// last under the root; hence the expansion of the item at GetCount() - 1. Without a root item only
// the nodes are built.
void FBMainPanel::ConstructFileNode(FILE* file) {
  FBFileNode* node = FBBuildFileTree(this, file, showGeoSegments);
  fileNodes.insert(fileNodes.begin(), node);
  if (rootItem) {
    AddItems(node, rootItem);
    if (rootItem->GetCount() > 0) rootItem->GetItem(rootItem->GetCount() - 1)->SetState(YXTExpanded, 0);
    tree->RemakeTree();
    tree->Draw();
  }
}

// Deleting a node raises its destroy event, and NodeGoneCB removes the matching tree item, so the
// items need no separate cleanup. The pointer to the current node is cleared because that node is
// among those deleted.
void FBMainPanel::DeleteTree() {
  for (FBFileNode* node : fileNodes) FBDeleteTree(node);
  fileNodes.clear();
  current = nullptr;
}

void FBMainPanel::CloseAllFiles() {
  // The handles are copied out first, since they can only be reached through the nodes. The nodes
  // are then deleted before the files are closed, which leaves no node on a closed handle.
  std::vector<FILE*> files;
  for (FBFileNode* node : fileNodes) files.push_back(node->GetFile());
  DeleteTree();
  for (FILE* file : files) {
    IMPTrapCallHere([&] { GDBClose(file); });
    IMPSetErrno(0);
  }
  if (table) table->Reset();
  ShowTitle(" ");
}

void FBMainPanel::RefreshHView(int expand) {
  if (!window || fileNodes.size() != 1) return;
  FILE* file = fileNodes.front()->GetFile();
  // Keeps the handle open while the tree is rebuilt. If the browser holds one reference, this
  // makes two, CloseAllFiles takes one away, and the new file node carries on with the one that
  // remains.
  fpReference(file);
  if (Writable(file)) FBFileSync(file);
  CloseAllFiles();
  ConstructFileNode(file);
  // ConstructFileNode leaves the file's item expanded, so collapsing is a step of its own after
  // it.
  if (!expand && rootItem && rootItem->GetCount() > 0) rootItem->GetItem(0)->SetState(YXTCollapsed, 0);
  UpdateMenuItemSensitivities();
}

void FBMainPanel::UpdateWindowTitle() {
  if (!window) return;
  const FBFileNode* node = GetFileNode();
  const std::string title = node ? std::string(NLSLookup("@FBMain-FileTitle:File Utility: ")) + node->GetText()
                                 : NLSLookup("@FBMain-NoFileTitle:File Utility: (No file selected)");
  window->SetText(title.c_str(), 0);
}

void FBMainPanel::UpdateMenuItemSensitivities() {
  if (!window) return;
  const FBFileNode* node = GetFileNode();
  const bool one = fileNodes.size() == 1;
  FILE* file = node ? node->GetFile() : nullptr;
  const bool writable = Writable(file);
  const bool native = file && fp2type(file) == GDB_FORMAT_NATIVE;
  const int selected = tree ? tree->GetSelectionCount() : 0;
  deleteItem->SetSensitive(one);
  refreshItem->SetSensitive(one);
  exportItem->SetSensitive(one);
  importItem->SetSensitive(one);
  linkItem->SetSensitive(one);
  // New segments can be created only in a file of the native format that is open for update.
  for (WUXMenuItem* create : {createLUTItem, createPCTItem, createTextItem})
    create->SetSensitive(one && native && writable);
  clearItem->SetSensitive(selected > 0);
  // Both conditions count: an item can be selected without standing for a node, and then current
  // is null.
  const bool oneSelected = selected == 1 && current;
  const int kind = current ? current->GetNodeType() : -1;
  // Metadata can be added to a node of type 1, 3 or 5 that has no child of type 6, the type whose
  // edits go to WriteMetaDataInfo. A channel that already has such a child therefore has this item
  // disabled, and selecting the child enables the delete item instead.
  addMetaItem->SetSensitive(oneSelected && writable && (kind == 1 || kind == 3 || kind == 5) && !current->FindChild(6));
  deleteMetaItem->SetSensitive(oneSelected && writable && kind == 6);
  const std::vector<FBNode*> selection = GetSelectedNodes();
  deleteLayersItem->SetSensitive(CanDeleteLayers(selection));
  pyramidsItem->SetSensitive(one);
  // Enabled for two reasons: the selection consists of overviews, or the file has some, whatever
  // is selected. The file is looked at only when there is a node, so it is not null there.
  deleteOverviewsItem->SetSensitive(SelectionIsOverviews(selection) || (node && FBFileHasOverviews(file)));
  collapseItem->SetSensitive(node != nullptr);
}

void FBMainPanel::ItemSelected() {
  SendEvent(new WDataChangeEvent(this));
  UpdateTView(0);
  UpdateMenuItemSensitivities();
}

// Makes current follow the tree's selection. The last selected item that has a node wins: with
// channels 1 and 2 listed in that order, channel 2 is shown. The same node is not shown again
// unless force is set, which leaves the table as it is. With no node selected, the table and title
// are emptied, but only if something was shown or force is set.
void FBMainPanel::UpdateTView(int force) {
  if (!window || !tree) return;
  YXTTreeItem** selection = tree->GetSelection();
  FBNode* last = nullptr;
  for (int i = 0; selection && selection[i]; ++i)
    if (auto* item = dynamic_cast<FBTreeItem*>(selection[i]))
      if (item->GetNode()) last = item->GetNode();
  if (last) {
    if (last != current || force) {
      // Set before Select, so that current already names the node whose values go into the table;
      // the edit callbacks rely on that match.
      current = last;
      last->Select();
    }
  } else if (force || current) {
    current = nullptr;
    if (table) table->Reset();
    ShowTitle(" ");
  }
}

void FBMainPanel::ClearSelections() {
  if (tree) tree->FlushSelection(nullptr);
  UpdateTView(0);
  UpdateMenuItemSensitivities();
}

void FBMainPanel::ShowTitle(const char* text) {
  // The label is null before the window is built and after it is destroyed, and CloseAllFiles can
  // call this at both times.
  if (titleLabel) titleLabel->SetText(text, 0);
}

const char* FBMainPanel::GetViewTitle() const { return titleLabel ? titleLabel->GetText() : ""; }

void FBMainPanel::ShowFileTView(FBFileNode* node) {
  if (!table) return;
  ShowTitle(NLSLookup("@FileInfo:File Information"));
  // The rows point at the node's own strings and copy nothing. The table is sized from this array,
  // so adding a row here is enough to have it shown.
  const std::pair<const char*, const std::string*> rows[] = {
      {"File Type", &node->fileType},        {"Imagery", &node->imagery},
      {"DB Layout", &node->dbLayout},        {"Version", &node->version},
      {"File Size", &node->fileSize},        {"Created", &node->created},
      {"Last Update", &node->updated},       {"Identification", &node->identification},
      {"Facility", &node->facility},         {"Description 1", &node->description1},
      {"Description 2", &node->description2}};
  table->SetupOneColumn(static_cast<int>(std::size(rows)));
  for (size_t i = 0; i < std::size(rows); ++i)
    table->SetOneColumnRow(static_cast<int>(i), rows[i].first, rows[i].second->c_str(), 0);
  table->FitToSize();
}

void FBMainPanel::ShowLayerTypeTView(FBLayerTypeNode* node) {
  ShowTitle(node->GetText());
  if (table) table->Reset();
}

void FBMainPanel::ShowRasterLayerTView(FBRasterLayerNode* node) {
  if (!table) return;
  ShowTitle(NLSLookup("@FBMain-TViewTypeLICI:Image Channel Information"));
  // The description must stay in row 0: TViewTableCellEditCB writes an edit back for column 0, row
  // 0 alone.
  const std::pair<const char*, const std::string*> rows[] = {{"Description", &node->description},
                                                             {"Size", &node->size},
                                                             {"Type", &node->type},
                                                             {"Created", &node->created},
                                                             {"Last Update", &node->updated}};
  // The extra row is for Locking, whose text comes from a method and not from a stored string.
  // Five strings and that row make six, with Locking at index 5.
  table->SetupOneColumn(static_cast<int>(std::size(rows)) + 1);
  for (size_t i = 0; i < std::size(rows); ++i)
    table->SetOneColumnRow(static_cast<int>(i), rows[i].first, rows[i].second->c_str(), 0);
  table->SetOneColumnRow(static_cast<int>(std::size(rows)), "Locking", node->GetLockingText(), 1);
  // Only the description can be changed, and only in a file open for update.
  if (node->IsWritable()) table->SetCellValues(0, 0, wuxIsEditable, 1, wuxEnd);
}

void FBMainPanel::ShowSegmentLayerTView(FBSegmentLayerNode* node) {
  if (!table) return;
  ShowTitle(GKFormat(NLSLookup("@_EXP_Information:%s Information"), node->GetSegmentTypeName()).c_str());
  const std::pair<const char*, const std::string*> rows[] = {
      {"Description", &node->description}, {"Name", &node->name},          {"Size", &node->size}, {"Type", &node->type},
      {"Created", &node->created},         {"Last Update", &node->updated}};
  table->SetupOneColumn(static_cast<int>(std::size(rows)));
  for (size_t i = 0; i < std::size(rows); ++i)
    table->SetOneColumnRow(static_cast<int>(i), rows[i].first, rows[i].second->c_str(), 0);
  table->FitToSize();
}

void FBMainPanel::ShowMetaDataTView(FBMetaDataNode* node) {
  if (!table) return;
  ShowTitle(NLSLookup("@FBMain-TViewTypeLMI:MetaData Information"));
  // Leaves room below the pairs for typing a new one. With 3 keys 5 rows are set up: rows 0 to 2
  // are filled, and row 3 is the empty one that WriteMetaDataInfo recognises because its index
  // equals the number of keys.
  const int rows = static_cast<int>(node->keys.size()) + 2;
  table->SetupNameValue(rows, node->IsWritable());
  for (size_t i = 0; i < node->keys.size(); ++i)
    table->SetNameValueRow(static_cast<int>(i), node->keys[i].c_str(), node->values[i].c_str(), 0);
  table->FitToSize();
}

void FBMainPanel::ShowLUTSegmentDataTView(FBLUTSegmentDataNode* node) {
  if (!table) return;
  ShowTitle(NLSLookup("@FBMain-TViewTypeLLD:LUT Segment Data"));
  if (node->data.actualType == GDB_SEG_BREAKPOINT_LUT)
    table->SetupBreakPointLUT(node->data.points.data(), static_cast<int>(node->data.points.size()), node->IsWritable());
  else
    table->SetupLUT(node->data.table, node->IsWritable());
}

// ---- write-back of edited cells ----

void FBMainPanel::TViewTableCellEditCB(XOMEvent* event) {
  auto* self = static_cast<FBMainPanel*>(event->GetTarget());
  auto* change = dynamic_cast<YXTCellChangeEvent*>(event);
  if (!self || !change || !self->current) return;
  // The rectangle of the change holds the column in x and the row in y. Which Write method runs
  // depends on the type of the current node, so current and the table's content have to match.
  // Changes of palette colours do not come this way but through TViewTableColorChangeCB.
  const int column = change->rect.x, row = change->rect.y;
  switch (self->current->GetNodeType()) {
    case 3:
      if (column == 0 && row == 0) self->WriteRasterLayerDescInfo();
      break;
    case 6:
      self->WriteMetaDataInfo(row);
      break;
    case 8:
      self->WriteLUTSegmentData(row);
      break;
    case 7:
      self->WriteGCPSegmentData(row);
      break;
    default:
      break;
  }
}

void FBMainPanel::WriteRasterLayerDescInfo() {
  auto* node = dynamic_cast<FBRasterLayerNode*>(current);
  if (!node || !node->IsWritable() || !table) return;
  char text[GDB_DESCRIPTION_SIZE + 1] = {};
  // Longer text is cut to GDB_DESCRIPTION_SIZE characters; the buffer's extra byte holds the
  // terminator.
  std::snprintf(text, sizeof text, "%s", table->CellText(0, 0).c_str());
  IMPTrapCallHere([&] { GDBChanDescIO(node->GetFile(), 1, node->channel, text); });
  IMPSetErrno(0);
  FBFileSync(node->GetFile());
  // Reads the channel again so that the node holds what the file now has. The label of the tree
  // item is then taken from the node and not from the typed text.
  node->Read();
  if (YXTTreeItem* item = tree ? tree->FindItemWithReference(node) : nullptr)
    item->Change(wuxText, node->GetText(), wuxEnd);
}

void FBMainPanel::WriteMetaDataInfo(int row) {
  auto* node = dynamic_cast<FBMetaDataNode*>(current);
  if (!node || !node->IsWritable() || !table) return;
  // A pair typed into the empty row gets a new empty row below it.
  if (row == static_cast<int>(node->keys.size())) table->AddNameValueRow(1);
  // The whole table is collected again, not just the edited row, and the last row is left out.
  // Rows with a blank name are skipped. Names are compared without regard to case: the rows
  // "Sensor" with A and "sensor" with B give the single entry "Sensor: B", with the first spelling
  // and position but the later value.
  std::vector<std::string> names, values;
  for (int r = 0; r < table->GetRows() - 1; ++r) {
    std::string name = table->CellText(0, r);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (name.empty()) continue;
    const std::string value = table->CellText(1, r);
    // A later row of the same name replaces an earlier one.
    auto same = std::find_if(names.begin(), names.end(),
                             [&](const std::string& n) { return strcasecmp(n.c_str(), name.c_str()) == 0; });
    if (same != names.end()) {
      values[same - names.begin()] = value;
      continue;
    }
    names.push_back(name);
    values.push_back(value);
  }
  std::vector<std::string> entries;
  for (size_t i = 0; i < names.size(); ++i) entries.push_back(names[i] + ": " + values[i]);
  FBMetaDataIO(node->GetFile(), 1, node->layerType, node->number, entries, GetDebugMode() > 0);
  FBFileSync(node->GetFile());
  // Reading back renews the node's keys, whose number tells the next edit which row is the empty
  // one.
  node->Read();
}

void FBMainPanel::WriteLUTSegmentData(int row) {
  auto* node = dynamic_cast<FBLUTSegmentDataNode*>(current);
  if (!node || !table || node->data.actualType != GDB_SEG_LUT || row < 0 || row > 255) return;
  const int value = table->GetLUTValue(row);
  // An entry has to fit a byte. If 300 is typed, the cell goes back to the value last stored in
  // the node and nothing is written.
  if (value < 0 || value > 255) {
    table->SetLUTValue(row, node->data.table[row]);
    return;
  }
  table->SetLUTValue(row, value);
  uint8_t values[256];
  // GDBLutIO gets the full table of 256 entries, so a change to one row still collects the others
  // from the view.
  for (int i = 0; i < 256; ++i) values[i] = static_cast<uint8_t>(table->GetLUTValue(i));
  // Starts at 0, so an error trapped before the assignment counts as a failed write, and the cell
  // is put back.
  int written = 0;
  IMPTrapCallHere([&] { written = GDBLutIO(node->GetFile(), 1, node->data.segment, values); });
  IMPSetErrno(0);
  if (!written) {
    table->SetLUTValue(row, node->data.table[row]);
    return;
  }
  // The node's copy changes only after a successful write. Until then it holds the values that a
  // refused edit falls back to.
  std::memcpy(node->data.table, values, sizeof values);
  FBFileSync(node->GetFile());
}

void FBMainPanel::ShowPCTSegmentDataTView(FBPCTSegmentDataNode* node) {
  if (!table) return;
  ShowTitle(NLSLookup("@FBMain-TViewTypeLPD:PCT Segment Data"));
  // A breakpoint table is shown read-only, in line with WritePCTSegmentData, which accepts the
  // plain type alone.
  if (node->data.actualType == GDB_SEG_BREAKPOINT_PCT)
    table->SetupBreakPointPCT(node->data.points.data(), static_cast<int>(node->data.points.size()), 0);
  else
    table->SetupPCT(node->data.table, node->IsWritable());
}

// A set of more points than the classic form writes is shown read-only, so
// that no edit can cut it short.
void FBMainPanel::ShowGCPSegmentDataTView(FBGCPSegmentDataNode* node) {
  if (!table) return;
  ShowTitle(NLSLookup("@FBMain-TViewTypeLGD:GCP Segment Data"));
  table->SetupGCPTable(node->IsEditable(), node->rasterGeosys, node->rasterElevationUnit, node->groundGeosys,
                       node->groundElevationUnit, node->count, node->ids.data(), node->pixel.data(), node->line.data(),
                       node->rasterElevation.data(), node->groundX.data(), node->groundY.data(),
                       node->groundElevation.data());
}

void FBMainPanel::ShowHistoryTView(FBHistoryNode* node) {
  if (!table) return;
  ShowTitle(NLSLookup("@FBMain-TViewTypeLHI:History Information"));
  table->SetupOneColumn(static_cast<int>(node->lines.size()) + 1);
  for (size_t i = 0; i < node->lines.size(); ++i) {
    const std::string& line = node->lines[i];
    const size_t colon = line.find(':');
    // Splits a line at its first colon into a label and a value: "Run:10:30" becomes "Run" and
    // "10:30". A line with no colon, or whose first colon is its first or last character, is shown
    // whole beside a blank label.
    if (colon != std::string::npos && colon != 0 && colon != line.size() - 1)
      table->SetOneColumnRow(static_cast<int>(i), line.substr(0, colon).c_str(), line.substr(colon + 1).c_str(), 0);
    else
      table->SetOneColumnRow(static_cast<int>(i), " ", line.c_str(), 0);
  }
  table->FitToSize();
}

void FBMainPanel::WriteGCPSegmentData(int row) {
  auto* node = dynamic_cast<FBGCPSegmentDataNode*>(current);
  if (!node || !table || row < 0 || row > 255 || !node->IsEditable()) return;
  // The row only has to pass the range check. The node's arrays are refilled from every point of
  // the table, with x1, y1 and elev1 as the raster side and x2, y2 and elev2 as the ground side,
  // and Write then works from those arrays.
  for (int i = 0; i < node->count; ++i) {
    const YXTTVGCPRow r = table->GetGCPRow(i);
    node->ids[i] = r.id;
    node->pixel[i] = r.x1;
    node->line[i] = r.y1;
    node->rasterElevation[i] = r.elev1;
    node->groundX[i] = r.x2;
    node->groundY[i] = r.y2;
    node->groundElevation[i] = r.elev2;
  }
  if (node->Write()) FBFileSync(node->GetFile());
}

void FBMainPanel::WritePCTSegmentData() {
  auto* node = dynamic_cast<FBPCTSegmentDataNode*>(current);
  if (!node || !table || node->data.actualType != GDB_SEG_PCT || !node->IsWritable()) return;
  uint8_t values[768];
  // Works on a copy, so that the node's table keeps its old colours unless GDBPctIO reports
  // success.
  std::memcpy(values, table->GetPCTCopy(), sizeof values);
  int written = 0;
  IMPTrapCallHere([&] { written = GDBPctIO(node->GetFile(), 1, node->data.segment, values); });
  IMPSetErrno(0);
  if (!written) return;
  std::memcpy(node->data.table, values, sizeof values);
  FBFileSync(node->GetFile());
}

// The event brings no row to check. WritePCTSegmentData tests the type of the current node itself,
// so a colour change while some other node is current writes nothing.
void FBMainPanel::TViewTableColorChangeCB(XOMEvent* event) {
  auto* self = static_cast<FBMainPanel*>(event->GetTarget());
  if (self) self->WritePCTSegmentData();
}
