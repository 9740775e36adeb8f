// The Data Merge Wizard, its three pages and their trees.
#include "cv/rastertools/datamergewiz.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/gctptran.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/gatewaypanels.h"
#include "cv/rastertools/datamergeparams.h"
#include "cv/viewer/rastercommands.h"
#include "cv/viewer/treepopups.h"
#include "gearkit/compat.h"
#include "gearkit/sfselector.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/menu.h"
#include "wux/monitor.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace {

const WUXDialogType kWarningDialog = 3;
const XOMColor kGrey(127, 127, 127);
const XOMColor kBlack(0, 0, 0);
// File-wide state, so one value serves each setup panel in the process. While it is negative,
// UpdateDatabaseSize asks the user what to do with a non-integral size; from 0 upwards the value
// is taken as the answer and no question is shown. SetSizeAnswer is what changes it.
int gSizeAnswer = -1;

// Compares five characters without regard to case, so "METRE", "metre" and a longer string such as
// "Metre 11" all match, while a null pointer does not. Callers use it to let plain metre
// coordinates through where a map transform would be refused.
bool IsMetre(const char* geosys) { return geosys && strncasecmp(geosys, "METRE", 5) == 0; }

// Hands back the element it was given, so a widget can be created, placed and stored in one
// expression. A null on either side skips the placing and still returns the element, which lets a
// caller start a column with nothing above it.
WUXElement* Below(WUXElement* element, WUXElement* above) {
  if (element && above) element->Place(wuxTopAttach, above, wuxEnd);
  return element;
}
WUXElement* RightOf(WUXElement* element, WUXElement* left) {
  if (element && left) element->Place(wuxLeftAttach, left, wuxEnd);
  return element;
}

// Has the plain signature of a text callback because RunMerge passes it to MergeRunLayers as well;
// the pages of the wizard call it directly.
void Warn(const std::string& text) { PopupWarning(text.c_str(), nullptr); }

// ------------------------------------------------------------ input tree

class MergeFileLayerTI;

// A file row of the input tree, whose check mark summarises its layers. Checking or unchecking the
// row pushes the state down to the layers, and UpdateCheckStates then derives the row's own mark
// back from them, so the layers hold the real choice and the file row holds none of its own.
class MergeFileTypesTI : public YXTTreeItem {
 public:
  MergeFileTypesTI(YXTTreeItem* root, FMGDBFile* file, TYRNMergeInputPanel* owner)
      : YXTTreeItem(root, fp2filename(file->GetGDBFile()), YXTResImageName, "tl_file.bmp", YXTResShowCheckBox, 1,
                    wuxEnd),
        entry(file),
        panel(owner) {}
  const char* GetClassName() const override { return "MergeFileTypesTI"; }
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;
  void ActionWhenSelected(YXTTIRelPosition) override;
  void ActionWhenUnSelected() override { panel->UpdateCheckStates(); }
  void BuildPopupMenu() override;
  void BuildMultiSelectionPopupMenu() override;
  // Borrowed from the file manager and compared by AddFile to recognise a file that is listed
  // already. The row neither closes nor deletes it.
  FMGDBFile* entry;
  TYRNMergeInputPanel* panel;
};

// A layer row of the input tree. It keeps its own copy of the MergeInputLayer built by AddFile,
// and CheckedLayers hands out pointers to that copy, so a row must outlive the use of such a
// pointer.
class MergeFileLayerTI : public YXTTreeItem {
 public:
  MergeFileLayerTI(MergeFileTypesTI* file, FMLayerInfo* info, const MergeInputLayer& layer)
      : YXTTreeItem(file, info->GetFullDescription(), YXTResImageName, LayerTypeIconName(layer.layerType),
                    YXTResShowCheckBox, 1, wuxEnd),
        input(layer),
        panel(file->panel) {}
  const char* GetClassName() const override { return "MergeFileLayerTI"; }
  void ActionWhenChecked() override {
    // A layer whose file gave no projection cannot be placed in the output grid, so the check is
    // taken back after the warning. The second 0 keeps the uncheck action from running; the update
    // below then covers both outcomes once.
    if (!input.hasProjection) {
      if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
        display->PopupDialog(kWarningDialog, "Warning",
                             NLSLookup("@DMG-Warn:The Layer with no Projection cannot be used in merging files"),
                             "@@OK", 1);
      SetChecked(0, 0);
    }
    panel->UpdateCheckStates();
  }
  void ActionWhenUnChecked() override { panel->UpdateCheckStates(); }
  void ActionWhenDoubleClicked() override { ShowProperties(); }
  void BuildPopupMenu() override;
  void BuildMultiSelectionPopupMenu() override;
  void ShowProperties() {
    // Both the layer info and the layer behind it may be missing, in which case the double click
    // or menu choice does nothing.
    if (TYRNLayer* layer = input.info ? input.info->GetLayer() : nullptr) ShowPropertiesPanel(layer);
  }
  MergeInputLayer input;
  TYRNMergeInputPanel* panel;
};

void MergeFileTypesTI::ActionWhenChecked() {
  // The second argument 1 runs each layer's own check action, so a layer without projection
  // refuses its check here just as it does when clicked. Checking a file of three layers, one of
  // them without projection, therefore ends with two checked and the file's mark grey.
  for (int i = 0; i < GetCount(); ++i) GetItem(i)->SetChecked(1, 1);
  panel->UpdateCheckStates();
}

void MergeFileTypesTI::ActionWhenUnChecked() {
  // The layers' uncheck actions are left out, as they would do no more than refresh the page once
  // per layer; the single UpdateCheckStates below does it for the whole file.
  for (int i = 0; i < GetCount(); ++i) GetItem(i)->SetChecked(0, 0);
  panel->UpdateCheckStates();
}

// Selecting a file changes no check mark, but the Remove button is enabled from the count of
// selected files, which UpdateCheckStates works out.
void MergeFileTypesTI::ActionWhenSelected(YXTTIRelPosition) { panel->UpdateCheckStates(); }

void MergeFileTypesTI::BuildPopupMenu() {
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "MergeFileListPopup");
  if (!popup) return;
  AddPopupEntry(popup, "RemoveFile", "Remove File From List")
      ->AddCallback(
          WUXSelectEvent::Code,
          [](XOMEvent* e) {
            // The event's target is the row itself, because the callback is added with `this` as
            // the target. RemoveFileItem may therefore not delete the row outright while the
            // callback is still running on it.
            auto* item = static_cast<MergeFileTypesTI*>(e->GetTarget());
            item->panel->RemoveFileItem(item);
          },
          EvLow, this, nullptr);
  AddPopupEntry(popup, "FileProperties", "Properties")
      ->AddCallback(
          WUXSelectEvent::Code,
          [](XOMEvent* e) {
            auto* item = static_cast<MergeFileTypesTI*>(e->GetTarget());
            if (TYRNFile* file = item->entry ? item->entry->GetTYRNFile() : nullptr) ShowPropertiesPanel(file);
          },
          EvLow, this, nullptr);
}

// Several selected items all take the opposite of the first one's check,
// without the items' own actions.
void BuildMultiCheckMenu(XOMEvObject* owner, WUXPopupItem*& slot, YXTTree* tree, TYRNMergeInputPanel* panel) {
  // The selection is an array closed by a null pointer, so an empty one shows as a null first
  // element. Both cases leave the slot without a new menu.
  YXTTreeItem** selection = tree ? tree->GetSelection() : nullptr;
  if (!selection || !selection[0]) return;
  WUXPopupItem* popup = NewTreePopup(owner, slot, tree, "MultiPopup");
  if (!popup) return;
  // The wording is settled when the menu is built, from the first selected item. The callback
  // reads the selection and that item's check again when the entry is chosen, so it acts on what
  // is selected at that moment.
  AddPopupEntry(popup, "MultiAddList", selection[0]->IsChecked() ? "Remove from Selected List" : "Add to Selected List")
      ->AddCallback(
          WUXSelectEvent::Code,
          [](XOMEvent* e) {
            auto* page = static_cast<TYRNMergeInputPanel*>(e->GetUserData());
            YXTTree* inputs = page->GetTree();
            YXTTreeItem** selected = inputs ? inputs->GetSelection() : nullptr;
            if (!selected || !selected[0]) return;
            // With the first item checked and two others unchecked, state becomes 0 and all three
            // end unchecked. The items are thus brought to one common state instead of being
            // toggled one by one.
            const int state = selected[0]->IsChecked() ? 0 : 1;
            for (int i = 0; selected[i]; ++i) selected[i]->SetChecked(state, 0);
            // SetChecked was told to skip the item actions, so the file marks, the Next button and
            // the Remove button have not followed yet. This one call brings them up to date.
            page->UpdateCheckStates();
          },
          EvLow, nullptr, panel);
}

void MergeFileTypesTI::BuildMultiSelectionPopupMenu() { BuildMultiCheckMenu(this, popupMenu, GetTree(), panel); }

void MergeFileLayerTI::BuildMultiSelectionPopupMenu() { BuildMultiCheckMenu(this, popupMenu, GetTree(), panel); }

void MergeFileLayerTI::BuildPopupMenu() {
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "MergeFileLayerPopup");
  if (!popup) return;
  // The menu offers the one change that makes sense for the present state. Selecting passes 1 as
  // the second argument, so the check action runs and a layer without projection is refused here
  // too.
  if (IsChecked())
    // Without the uncheck action: the file's mark and Next wait for the
    // next update.
    AddPopupEntry(popup, "RemoveList", "Clear Layer")
        ->AddCallback(
            WUXSelectEvent::Code, [](XOMEvent* e) { static_cast<MergeFileLayerTI*>(e->GetTarget())->SetChecked(0, 0); },
            EvLow, this, nullptr);
  else
    AddPopupEntry(popup, "AddtoList", "Select Layer")
        ->AddCallback(
            WUXSelectEvent::Code, [](XOMEvent* e) { static_cast<MergeFileLayerTI*>(e->GetTarget())->SetChecked(1, 1); },
            EvLow, this, nullptr);
  AddPopupEntry(popup, "Properties", "Properties...")
      ->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent* e) { static_cast<MergeFileLayerTI*>(e->GetTarget())->ShowProperties(); },
          EvLow, this, nullptr);
}

// ------------------------------------------------------------ output tree

int SourceDataType(FILE* fp, int channel) {
  // Zero is the result when the trapped call does not get as far as assigning a type, so AddFile
  // can go on listing the layer.
  int type = 0;
  IMPTrapCallHere([&] { type = GDBChanType(fp, channel); });
  return type;
}

}  // namespace

// ------------------------------------------------------------ input panel

TYRNMergeInputPanel::TYRNMergeInputPanel(TYRNDataMergeWiz* wizard, TYRNProject* project, WUXElement* nextButton,
                                         HelpTopicTable* help)
    : MergewizPanel(wizard, "MergeInputPanel"), owner(project), next(nextButton) {
  mcRegisterTYRNClass("TYRNMergeInputPanel", "MergewizPanel", nullptr);
  if (help) help->Add("TYRNDataMergeWiz", "TYRNMergeInputPanel", "Vezide_Rozezi|Tools_File_Merge_Wizard");
  WUXArea* area = GetArea();
  auto* description = new WUXArea(area, "DescriptionA", wuxEnd);
  new WUXLabel(description, "DescL1", wuxText,
               "@DMG-Desc:In the Available Files/Layers list,select the layers of your choice.", wuxEnd);
  auto* buttons = Below(new WUXArea(area, "ButtonsA", wuxEnd), description);
  auto* add = new WUXButton(static_cast<WUXArea*>(buttons), "AddB", wuxText, "@@Browse...", wuxEnd);
  add->AddCallback(
      WUXSelectEvent::Code, [](XOMEvent* e) { static_cast<TYRNMergeInputPanel*>(e->GetUserData())->Browse(); },
      EvImmediate, nullptr, this);
  removeButton = new WUXButton(static_cast<WUXArea*>(buttons), "RemoveB", wuxText, "@@Remove", wuxEnd);
  RightOf(removeButton, add);
  removeButton->SetSensitive(0);
  removeButton->AddCallback(
      WUXSelectEvent::Code,
      [](XOMEvent* e) { static_cast<TYRNMergeInputPanel*>(e->GetUserData())->RemoveSelectedFile(); }, EvImmediate,
      nullptr, this);
  auto* files = new WUXArea(area, "FilesArea", wuxTitle, "@AvFiles:Available Files/Layers", wuxEnd);
  Below(files, buttons);
  tree = new MergeInputTree(files, this,
                            WUXResList(wuxKeyFromList, wuxXSize, 540, wuxYSize, 600, YXTResDragAndDropMode, 2,
                                       YXTResUseCheckMark, 1, YXTResCheckMarkColor, &kBlack, YXTResCellHeight2, 17,
                                       YXTResItemSpacing, 0, YXTResBoxSize, 9, YXTResChildIndent, 22, YXTResBoxToIcon,
                                       0, YXTResIconToText, 2, YXTResImageAlignment, 6, YXTResImageXSize, 29, wuxEnd));
  root = new YXTTreeItem(tree, "MergeFiles", wuxEnd);
  // Nothing is checked at the start, so the wizard cannot move on. UpdateCheckStates turns the
  // button on once a layer is checked.
  if (next) next->SetSensitive(0);
  FMFileManager* manager = owner ? owner->GetFileManager() : nullptr;
  if (manager) {
    // Set only when there is a manager to listen to. It doubles as the mark that the manager is
    // still alive: ManagerGoneCB clears it, and both FileAddedCB and the destructor test it first.
    fileManager = manager;
    manager->AddCallback(FMFileAddedEvent::Code, FileAddedCB, EvLow, nullptr, this);
    // Delivered immediately, unlike the file-added callback, so the pointer is cleared while the
    // manager is being destroyed and not at some later turn of the dispatcher.
    manager->AddCallback(WObjectDestroyEvent::Code, ManagerGoneCB, EvImmediate, nullptr, this);
    FMFileIterator walk;
    walk.Start(manager, 6);
    // Files the project has open already produce no added event for this page, so they are listed
    // here; later ones arrive through FileAddedCB. The tree is rebuilt once, after the walk.
    for (FMGDBFile* entry = walk.First(); entry; entry = walk.Next()) AddFile(entry);
    walk.Destroy();
  }
  Rebuild();
}

TYRNMergeInputPanel::~TYRNMergeInputPanel() {
  // File-added events use low priority and may still be waiting when the page goes. They carry
  // `this` as user data, so they are destroyed first; otherwise one could be delivered to a
  // deleted panel. The callbacks on the manager come off next, if it still exists.
  DestroyMatchingEvents(EvAny, -1, nullptr, nullptr, FileAddedCB, this);
  if (fileManager) fileManager->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
}

void TYRNMergeInputPanel::FileAddedCB(XOMEvent* event) {
  auto* panel = static_cast<TYRNMergeInputPanel*>(event->GetUserData());
  FMGDBFile* entry = static_cast<FMFileAddedEvent*>(event)->file;
  // The event may concern a file that has been closed since, or a manager that is gone, so each
  // link is tested before the file is listed. AddFile's result then tells whether the tree has
  // changed at all.
  if (!panel || !panel->fileManager || !entry || !entry->GetGDBFile()) return;
  if (panel->AddFile(entry)) {
    panel->Rebuild();
    panel->UpdateCheckStates();
  }
}

void TYRNMergeInputPanel::ManagerGoneCB(XOMEvent* event) {
  static_cast<TYRNMergeInputPanel*>(event->GetUserData())->fileManager = nullptr;
}

// RemakeTree takes up items that were added or removed, and Draw shows them. AddFile leaves this
// to its callers, so that a loop adding many files pays for it once.
void TYRNMergeInputPanel::Rebuild() {
  if (!tree) return;
  tree->RemakeTree();
  tree->Draw();
}

// Lists one file with its mergeable layers, and returns 1 only if a row was really added. A file
// that is closed, excluded by its extension or class bits, listed already or without a usable
// layer gives 0 and leaves no row behind. It does not redraw: the caller follows with Rebuild.
int TYRNMergeInputPanel::AddFile(FMGDBFile* entry) {
  FILE* fp = entry ? entry->GetGDBFile() : nullptr;
  if (!fp || !root) return 0;
  const char* name = fp2filename(fp);
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  // The last separator of either kind. The dot counts as an extension only when it lies behind it:
  // in "/maps.rst/base" the dot comes before the last slash, so the file is not taken for an rst
  // file.
  const char* slash = name ? std::max(std::strrchr(name, '/'), std::strrchr(name, '\\')) : nullptr;
  if (dot && (!slash || dot > slash) && strcasecmp(dot + 1, "rst") == 0) return 0;
  if (entry->GetClassBits() & 1) return 0;
  // A file listed once: two items of one file would merge its layers twice
  // without the user seeing why.
  for (int i = 0; i < root->GetCount(); ++i)
    if (auto* item = dynamic_cast<MergeFileTypesTI*>(root->GetItem(i)))
      if (item->entry == entry || item->entry->GetGDBFile() == fp) return 0;
  auto* fileItem = new MergeFileTypesTI(root, entry, this);
  // Size and projection belong to the file, so they are read once and copied into each layer. They
  // start at zero, and a trapped call that does not finish leaves them so; the file is then still
  // listed, with hasProjection 0 barring its layers from being checked.
  int pixels = 0, lines = 0, channels = 0;
  IMPTrapCallHere([&] { GDBSizeInfo(fp, &pixels, &lines, &channels); });
  ProjInfo_t projection{};
  int hasProjection = 0;
  IMPTrapCallHere([&] { hasProjection = GDBProjectionIO(fp, 0, &projection) ? 1 : 0; });
  FMLayerIterator layers;
  layers.Start(entry, -1);
  for (FMLayerInfo* info = layers.First(); info; info = layers.Next()) {
    const int type = info->GetLayerType();
    // The entry for the file as a whole and the georeferencing segment hold nothing to merge; the
    // grid they describe is already in `projection`.
    if (type == GDB_LAYERTYPE_FILE || type == GDB_SEG_GEOREF) continue;
    // The positions follow the member order of MergeInputLayer, so a member added there must be
    // added here as well. The 0 after the layer number is the data type, which the next line fills
    // in for image layers and which stays 0 for the others.
    MergeInputLayer layer{info, fp, type, info->GetLayerNumber(), 0, projection, pixels, lines, hasProjection};
    if (type == GDB_LAYERTYPE_IMAGE) layer.dataType = SourceDataType(fp, layer.layerNumber);
    new MergeFileLayerTI(fileItem, info, layer);
  }
  layers.Destroy();
  // With no layer left there is nothing to check, so the row is taken out again. It can be deleted
  // at once, since it was created in this call and no menu or pending event refers to it.
  if (fileItem->GetCount() == 0) {
    root->Remove(fileItem);
    delete fileItem;
    return 0;
  }
  return 1;
}

// Derives everything that depends on the check marks and the selection in one pass: each file's
// mark and its colour, the Next button and the Remove button. It can be called after any change,
// as it reads the rows afresh and keeps no counts between calls.
void TYRNMergeInputPanel::UpdateCheckStates() {
  int checkedLayers = 0;
  int selected = 0;
  for (int i = 0; root && i < root->GetCount(); ++i) {
    YXTTreeItem* file = root->GetItem(i);
    int checked = 0;
    for (int j = 0; j < file->GetCount(); ++j) checked += file->GetItem(j)->IsChecked() ? 1 : 0;
    checkedLayers += checked;
    selected += file->IsSelected();
    // The 0 keeps the file's own check action from running. With it, a file having two of five
    // layers checked would push its new mark down and end with all five checked.
    file->SetChecked(checked > 0, 0);
    // Two of five layers checked gives a grey mark, five of five a black one. With none checked
    // the colour is set to black as well, ready for the next check.
    const bool some = checked > 0 && checked < file->GetCount();
    file->Change(YXTResCheckMarkColor, some ? &kGrey : &kBlack, wuxEnd);
  }
  if (next) next->SetSensitive(checkedLayers > 0);
  if (removeButton) removeButton->SetSensitive(selected > 0);
  if (tree) tree->Draw();
}

// Clears files and layers without their actions, which would refresh the page again and again, and
// then sets the one button that depends on the checks. The selection is untouched, so the Remove
// button keeps its state.
void TYRNMergeInputPanel::ClearAll() {
  for (int i = 0; root && i < root->GetCount(); ++i) {
    YXTTreeItem* file = root->GetItem(i);
    file->SetChecked(0, 0);
    for (int j = 0; j < file->GetCount(); ++j) file->GetItem(j)->SetChecked(0, 0);
  }
  if (next) next->SetSensitive(0);
  if (tree) tree->Draw();
}

void TYRNMergeInputPanel::RemoveSelectedFile() {
  for (int i = 0; root && i < root->GetCount(); ++i) {
    auto* file = dynamic_cast<MergeFileTypesTI*>(root->GetItem(i));
    // Stops at the first selected file, so one press removes one file. Removing also changes the
    // row indexes, which would make it wrong to go on with this loop.
    if (file && file->IsSelected()) return RemoveFileItem(file);
  }
}

void TYRNMergeInputPanel::RemoveFileItem(YXTTreeItem* file) {
  // A row that has already been taken out no longer has the root as parent, so a second request
  // for it is ignored.
  if (!root || !file || file->GetParent() != root) return;
  root->Remove(file);
  // Its menu may be what is being chosen from: the item goes once that is
  // done.
  file->Destroy();
  Rebuild();
  UpdateCheckStates();
}

void TYRNMergeInputPanel::Browse() {
  // Raster formats first, and "All Files" for the vector and other ones.
  char* mask = GDBListFileMask(GDB_LAYERTYPE_IMAGE, 0, 1, nullptr, 0);
  SFSelector::Open(
      SFS_MUST_EXIST | SFS_MULTI_SELECT, mask,
      [](const char* path, XOMEvObject* page) {
        if (path) static_cast<TYRNMergeInputPanel*>(page)->AddPath(path);
      },
      this, "Vezide_Rozezi|File_Open_Add", 0, 0, nullptr);
  // The mask was allocated for this call and is released here; the selector has been given it only
  // for the duration of Open.
  std::free(mask);
  if (const char* report = SFSelector::GetMultiSelectReport(); report && *report) PostMessageText(report);
}

void TYRNMergeInputPanel::AddPath(const char* path) {
  FMFileManager* manager = owner ? owner->GetFileManager() : nullptr;
  if (!manager || !path) return;
  // Opening goes through the manager, so the project owns the file and a file it already has is
  // reused. Should the manager's added event also reach FileAddedCB, AddFile finds the entry
  // listed and returns 0, so the file still gets one row.
  FMGDBFile* entry = manager->FindOrOpenForDisplay(path);
  if (!entry) return;
  AddFile(entry);
  Rebuild();
  UpdateCheckStates();
}

// ------------------------------------------------------------ input tree

MergeInputTree::MergeInputTree(WUXParent* parent, TYRNMergeInputPanel* page, const WUXResList& resources)
    : YXTTree(parent, "FileTree", resources, 0), panel(page) {}

void MergeInputTree::BuildPopupMenu() {
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, this, "TYRNFileTreePopup");
  if (!popup) return;
  AddPopupEntry(popup, "AddFileToProject", "@@Browse...")
      ->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent* e) { static_cast<TYRNMergeInputPanel*>(e->GetUserData())->Browse(); },
          EvLow, nullptr, panel);
  AddSeparator(popup);
  AddPopupEntry(popup, "UncheckFileinTreeList", "@ClearAll:Clear All")
      ->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent* e) { static_cast<TYRNMergeInputPanel*>(e->GetUserData())->ClearAll(); },
          EvLow, nullptr, panel);
}

// Walks files in tree order and layers within each file, so the layers of one file come out next
// to each other; the extents computation relies on that. The pointers lead into the tree's rows
// and hold only until a row is removed, so they are meant to be used at once and not stored.
std::vector<const MergeInputLayer*> TYRNMergeInputPanel::CheckedLayers() const {
  std::vector<const MergeInputLayer*> out;
  for (int i = 0; root && i < root->GetCount(); ++i) {
    YXTTreeItem* file = root->GetItem(i);
    for (int j = 0; j < file->GetCount(); ++j)
      if (auto* layer = dynamic_cast<MergeFileLayerTI*>(file->GetItem(j)))
        if (layer->IsChecked()) out.push_back(&layer->input);
  }
  return out;
}

// ------------------------------------------------------------ setup panel

namespace {

struct FieldRow {
  const char* name;
  const char* label;
  const char* initial;
};

// The grid of a file on disk: its projection record and size; false when
// it cannot be opened or has no georeferencing.
bool ReadFileGrid(const std::string& name, ProjInfo_t* p, int* pixels, int* lines) {
  // An empty name or a name with no file on disk is turned down before any open is tried, which
  // matters because the file fields run their handlers while the user is still typing.
  if (name.empty() || !DKCheck(name.c_str())) return false;
  FILE* fp = IMPWithoutFatal([&] { return GDBOpen(name.c_str(), "r"); });
  if (!fp) return false;
  int channels = 0, read = 0;
  *pixels = *lines = 0;
  IMPTrapCallHere([&] {
    // The size is read before the projection, so a file without georeferencing returns false but
    // still leaves its pixel and line counts in the caller's variables. OnOutputFileChanged makes
    // use of that to show the size of such a file.
    GDBSizeInfo(fp, pixels, lines, &channels);
    read = GDBProjectionIO(fp, 0, p) ? 1 : 0;
  });
  GDBClose(fp);
  return read != 0;
}

// The grid of the file a file field names.
bool ReadFieldGrid(WUXTextField* field, ProjInfo_t* p, int* pixels, int* lines) {
  return ReadFileGrid(field && field->GetText() ? field->GetText() : "", p, pixels, lines);
}

// The file's system, corners and pixel sizes into the setup's fields.
void ShowGrid(TYRNMergeSetupPanel* panel, const ProjInfo_t& p, int pixels, int lines) {
  auto set = [&](const char* field, const std::string& value) {
    if (WUXElement* f = panel->GetField(field)) f->SetText(value.c_str(), 0);
  };
  set("ProjectionTF", p.geosys);
  set("ULXTF", MergePrintf("%f", p.ul_x));
  set("ULYTF", MergePrintf("%f", p.ul_y));
  set("LRXTF", MergePrintf("%f", p.ul_x + pixels * p.pixel_x));
  set("LRYTF", MergePrintf("%f", p.ul_y + lines * p.pixel_y));
  set("XPxSizeTF", MergePrintf("%f", std::fabs(p.pixel_x)));
  set("YPxSizeTF", MergePrintf("%f", std::fabs(p.pixel_y)));
}

using SetupHandler = void (TYRNMergeSetupPanel::*)();

// A radio manager of the modes, or a text field for a file's name, whose
// change runs the panel's handler.
template <SetupHandler handler>
void BindSetupHandler(WUXElement* element, int code, TYRNMergeSetupPanel* panel) {
  element->AddCallback(
      code, [](XOMEvent* e) { (static_cast<TYRNMergeSetupPanel*>(e->GetUserData())->*handler)(); }, EvImmediate,
      nullptr, panel);
}

// "From File" stands last in each of the three mode lists, so its button is the one the file field
// is placed under. The list must hold at least one button, since the index is the count less one.
WUXElement* LastButton(WUXRadioManager* modes) {
  const WUXArray& buttons = modes->GetRadioButtons();
  return static_cast<WUXElement*>(buttons[buttons.GetCount() - 1]);
}

WUXTextField* FileField(WUXArea* area, const char* name, WUXElement* above) {
  auto* field = new WUXTextField(area, name, wuxWidthInChars, 40, wuxEnd);
  Below(field, above);
  // Starts closed because the modes start at "User-entered"; FollowMode opens it when the mode
  // changes to the file one.
  field->SetSensitive(0);
  return field;
}

// A corner carried from the file's system into the output's; the same
// system keeps it exact, as the transform would round it.
bool CarryCorner(ProjInfo_t* from, double x, double y, ProjInfo_t* to, double* ox, double* oy) {
  // The systems are compared by their text without regard to case. Two different spellings of one
  // system therefore go through the transform, which is slower and may round but gives a usable
  // corner. False means the transform failed, and then the outputs are not to be used.
  if (strcasecmp(from->geosys, to->geosys) == 0) {
    *ox = x;
    *oy = y;
    return true;
  }
  return GCTPTransform(from, x, y, to, ox, oy) != 0;
}

// The order fixes the selection indexes used elsewhere: 0 is typed in, 1 is taken from a file. The
// extents list has two more modes in between, so there the file mode is 3.
const char* const kUserOrFile = "@DMG-Userenter:User-entered|@FromFile:From File";

}  // namespace

TYRNMergeSetupPanel::TYRNMergeSetupPanel(TYRNDataMergeWiz* wizard, TYRNProject*, WUXElement* nextButton,
                                         HelpTopicTable* help)
    : MergewizPanel(wizard, "MergeSetupPanel"), next(nextButton) {
  mcRegisterTYRNClass("TYRNMergeSetupPanel", "MergewizPanel", nullptr);
  if (help) help->Add("TYRNDataMergeWiz", "TYRNMergeSetupPanel", "Vezide_Rozezi|Tools_File_Merge_Wizard|Choose_Output");
  WUXArea* area = GetArea();
  auto* description = new WUXArea(area, "DescriptionA", wuxEnd);
  WUXElement* line = new WUXLabel(
      description, "DescL3", wuxText,
      "@DMG-Desc3:Select a new or existing file in the top section, then set up the projection, extents and", wuxEnd);
  line = Below(
      new WUXLabel(description, "DescL4", wuxText, "@DMG-Desc4:resolution of the file in the middle section", wuxEnd),
      line);
  Below(new WUXLabel(description, "DescL5", wuxText,
                     "@DMG-Desc5:The bottom section sets the default parameters to be used for all layers in the "
                     "process",
                     wuxEnd),
        line);
  auto* fileArea = Below(new WUXArea(area, "OutputFileA", wuxTitle, "@OutputFile:Output File", wuxEnd), description);
  auto* fa = static_cast<WUXArea*>(fileArea);
  WUXElement* nameLabel = new WUXLabel(fa, "NameL", wuxText, "@@Name", wuxEnd);
  name = static_cast<WUXTextField*>(RightOf(new WUXTextField(fa, "OutFileCB", wuxWidthInChars, 40, wuxEnd), nameLabel));
  name->AddCallback(
      WUXValueChangedEvent::Code,
      [](XOMEvent* e) { static_cast<TYRNMergeSetupPanel*>(e->GetUserData())->OnOutputFileChanged(); }, EvImmediate,
      nullptr, this);
  // The formats whose drivers can create files, native first.
  std::string list;
  // `formats` runs parallel to the entries of the menu: entry i stands for formats[i], and
  // GetFormat and SetFormat convert between the two by position. A format skipped here must be
  // missing from both.
  for (int f : {GDB_FORMAT_NATIVE}) {
    const GDBInfo_s* info = GDBGetFormatInfo(f);
    if (!info) continue;
    formats.push_back(f);
    list += MergePrintf("%s:%s", info->ShortName, info->Description ? info->Description : "");
  }
  for (int f = 0; f < GDB_MAX_FORMATS; ++f) {
    const GDBInfo_s* info = f == GDB_FORMAT_NATIVE ? nullptr : GDBGetFormatInfo(f);
    // Left out are formats with no driver, with no way to create a file, flagged to stay off the
    // list, or without a short name, which could give neither a menu text nor an extension. The
    // native format is skipped as the loop above has entered it.
    if (!info || !info->Create || info->Caps.NoCreateList || !info->ShortName[0]) continue;
    formats.push_back(f);
    if (!list.empty()) list += "|";
    list += MergePrintf("%s:%s", info->ShortName, info->Description ? info->Description : "");
  }
  auto* formatArea = Below(new WUXArea(fa, "OutFormatA", wuxEnd), nameLabel);
  formatMenu = new WUXOptionMenu(static_cast<WUXArea*>(formatArea), "FormatOM", wuxTokenString, list.c_str(), wuxEnd);
  formatMenu->SetSelection(0, 0, 0);
  formatMenu->AddCallback(
      WUXSelectEvent::Code, [](XOMEvent* e) { static_cast<TYRNMergeSetupPanel*>(e->GetUserData())->OnFormatChanged(); },
      EvImmediate, nullptr, this);
  RightOf(new WUXTextField(static_cast<WUXArea*>(formatArea), "OptionsTF", wuxWidthInChars, 20, wuxEnd), formatMenu);

  georefArea = Below(new WUXArea(area, "GeoRefA", wuxTitle, "@DMG-GeoRef:Geo-referencing Setup", wuxEnd), fileArea);
  auto* ga = static_cast<WUXArea*>(georefArea);
  projectionMode = new WUXRadioManager(ga, "ProjRM", wuxTokenString, kUserOrFile, wuxEnd);
  projectionMode->SetSelection(0, 0, 0);
  BindSetupHandler<&TYRNMergeSetupPanel::OnProjectionModeChanged>(projectionMode, WUXSelectEvent::Code, this);
  projectionFile = FileField(ga, "ProjFileCB", LastButton(projectionMode));
  BindSetupHandler<&TYRNMergeSetupPanel::OnProjectionFileChanged>(projectionFile, WUXValueChangedEvent::Code, this);
  WUXElement* above = projectionFile;
  const FieldRow rows[] = {{"ProjectionTF", "@@Projection", "UTM 11 E000"},
                           {"ULXTF", "@DMG-ULX:Upper Left X:", "0.000000"},
                           {"ULYTF", "@DMG-ULY:Upper Left Y:", "1.000000"},
                           {"LRXTF", "@DMG-LRX:Lower Right X:", "1.000000"},
                           {"LRYTF", "@DMG-LRY:Lower Right Y:", "0.000000"}};
  // Each label goes below the one before, and the field takes its top from the same element, so
  // label and field share a row. The fields get their initial text on creation, before the
  // callback is added, so building the page starts no size computation.
  for (const FieldRow& r : rows) {
    WUXElement* label = Below(new WUXLabel(ga, nullptr, wuxText, r.label, wuxEnd), above);
    auto* field = new WUXTextField(ga, r.name, wuxText, r.initial, wuxWidthInChars, 20, wuxEnd);
    field->Place(wuxLeftAttach, label, wuxEnd);
    if (above) field->Place(wuxTopAttach, above, wuxEnd);
    field->AddCallback(
        WUXValueChangedEvent::Code,
        [](XOMEvent* e) { static_cast<TYRNMergeSetupPanel*>(e->GetUserData())->UpdateDatabaseSize(); }, EvImmediate,
        nullptr, this);
    above = label;
  }
  WUXElement* extentsLabel = Below(new WUXLabel(ga, "ExtentsL", wuxText, "@DMG-Extents:Extents:", wuxEnd), above);
  extentsMode = new WUXRadioManager(ga, "ExtentsRM", wuxTokenString,
                                    "@DMG-Userenter:User-entered|@DMG-union:Union of Input Data|@DMG-intersect:"
                                    "Intersection of Input Data|@FromFile:From File",
                                    wuxTopAttach, extentsLabel, wuxEnd);
  extentsMode->SetSelection(0, 0, 0);
  BindSetupHandler<&TYRNMergeSetupPanel::OnExtentsModeChanged>(extentsMode, WUXSelectEvent::Code, this);
  extentsFile = FileField(ga, "ExFileCB", LastButton(extentsMode));
  BindSetupHandler<&TYRNMergeSetupPanel::OnExtentsFileChanged>(extentsFile, WUXValueChangedEvent::Code, this);
  WUXElement* resolutionLabel = Below(new WUXLabel(ga, "ResolutionL", wuxText, "@@Resolution", wuxEnd), extentsFile);
  resolutionMode =
      new WUXRadioManager(ga, "ResolutionRM", wuxTokenString, kUserOrFile, wuxTopAttach, resolutionLabel, wuxEnd);
  resolutionMode->SetSelection(0, 0, 0);
  BindSetupHandler<&TYRNMergeSetupPanel::OnResolutionModeChanged>(resolutionMode, WUXSelectEvent::Code, this);
  resolutionFile = FileField(ga, "ResFileCB", LastButton(resolutionMode));
  BindSetupHandler<&TYRNMergeSetupPanel::OnResolutionFileChanged>(resolutionFile, WUXValueChangedEvent::Code, this);
  WUXElement* lastMode = resolutionFile;
  WUXElement* pixelLabel = Below(new WUXLabel(ga, "PixelL", wuxText, "@PixelSizeL:Pixel Size:", wuxEnd), lastMode);
  WUXElement* left = pixelLabel;
  for (const char* f : {"XPxSizeTF", "YPxSizeTF"}) {
    auto* field = new WUXTextField(ga, f, wuxText, "1.000000", wuxWidthInChars, 16, wuxEnd);
    field->Place(wuxLeftAttach, left, wuxTopAttach, lastMode, wuxEnd);
    field->AddCallback(
        WUXValueChangedEvent::Code,
        [](XOMEvent* e) { static_cast<TYRNMergeSetupPanel*>(e->GetUserData())->UpdateDatabaseSize(); }, EvImmediate,
        nullptr, this);
    left = field;
  }
  WUXElement* sizeLabel =
      Below(new WUXLabel(ga, "DBPixelL", wuxText, "@DMG-DBPixelL:Output Database Size  Pixel:", wuxEnd), pixelLabel);
  WUXElement* pixels = new WUXLabel(ga, "PixelCountL", wuxText, "1", wuxEnd);
  pixels->Place(wuxLeftAttach, sizeLabel, wuxTopAttach, pixelLabel, wuxEnd);
  WUXElement* lineLabel = new WUXLabel(ga, "SizeXL", wuxText, "@DMG-DBLineL:Line: ", wuxEnd);
  lineLabel->Place(wuxLeftAttach, pixels, wuxTopAttach, pixelLabel, wuxEnd);
  WUXElement* lines = new WUXLabel(ga, "SizeYL", wuxText, "1", wuxEnd);
  lines->Place(wuxLeftAttach, lineLabel, wuxTopAttach, pixelLabel, wuxEnd);

  auto* reprojection = Below(
      new WUXArea(area, "ReprojectionA", wuxTitle, "@DMG-Reprojection:Reprojection Parameters", wuxEnd), georefArea);
  auto* ra = static_cast<WUXArea*>(reprojection);
  WUXElement* rl = new WUXLabel(ra, "ResamplingL", wuxText, "@ResamplingL:Resampling:", wuxEnd);
  resampling = new WUXOptionMenu(ra, "SamplingOM", wuxTokenString, "@@Nearest|@BiLinearRB:Bi-Linear|@@Cubic", wuxEnd);
  RightOf(resampling, rl);
  WUXElement* ol = Below(new WUXLabel(ra, "OrderL", wuxText, "@TransformOrderL:Transform Order:", wuxEnd), rl);
  order = new WUXOptionMenu(ra, "OrderOM", wuxTokenString,
                            "@OExact:Exact|@OTPS:Thin Plate Spline|@O1st:1st Order|@O2nd:2nd Order|@O3rd:3rd "
                            "Order|@O4th:4th Order|@O5th:5th Order",
                            wuxEnd);
  order->Place(wuxLeftAttach, ol, wuxTopAttach, rl, wuxEnd);
  WUXElement* sl = Below(new WUXLabel(ra, "SamplingL", wuxText, "@SamplingIntervalL:Sampling Interval:", wuxEnd), ol);
  auto* sampling = new WUXTextField(ra, "SamplingTF", wuxText, "1", wuxWidthInChars, 2, wuxEnd);
  sampling->Place(wuxLeftAttach, sl, wuxTopAttach, ol, wuxEnd);
  // Closed until an output name has been entered: whether the user may set the georeferencing
  // depends on whether that file exists.
  georefArea->SetSensitive(0);
}

// Static, as the answer holds for whichever setup panel asks next. A negative value brings the
// question back.
void TYRNMergeSetupPanel::SetSizeAnswer(int answer) { gSizeAnswer = answer; }

// Searches the page by widget name, so the names given in the constructor must stay in step with
// the strings used by the handlers. The result is null for an unknown name; callers that do not
// test it ask for fields the constructor has created.
WUXElement* TYRNMergeSetupPanel::GetField(const char* field) const { return MergeFindBelow(GetArea(), field); }

std::string TYRNMergeSetupPanel::GetOutputName() const {
  const char* text = name ? name->GetText() : nullptr;
  return text ? text : "";
}

int TYRNMergeSetupPanel::GetFormat() const {
  const int i = formatMenu ? formatMenu->GetSelection() : 0;
  // A menu without a selection, or an index beyond the list, falls back to the native format, so
  // callers get a format they can use.
  return i >= 0 && i < static_cast<int>(formats.size()) ? formats[static_cast<size_t>(i)] : GDB_FORMAT_NATIVE;
}

// A format that is not in the menu changes nothing. Otherwise the handler is called by hand, since
// the selection is set without it, and the output name takes the new extension.
void TYRNMergeSetupPanel::SetFormat(int format) {
  for (size_t i = 0; i < formats.size(); ++i)
    if (formats[i] == format) {
      formatMenu->SetSelection(static_cast<int>(i), 0, 0);
      OnFormatChanged();
    }
}

// Splits on whether the named file exists. An existing output fixes the projection, extents and
// resolution, so the fields are filled from it and closed; a new one opens them for the user with
// modes and pixel sizes reset. The format is then chosen from the extension. Text changes made by
// the panel itself return at the first line.
void TYRNMergeSetupPanel::OnOutputFileChanged() {
  if (updating) return;
  const std::string text = GetOutputName();
  if (text.empty()) {
    if (next) next->SetSensitive(0);
    georefArea->SetSensitive(0);
    return;
  }
  if (next) next->SetSensitive(1);
  auto set = [&](const char* field, const std::string& value) {
    if (WUXElement* f = GetField(field)) f->SetText(value.c_str(), 0);
  };
  ProjInfo_t p{};
  int pixels = 0, lines = 0;
  const bool exists = DKCheck(text.c_str()) != 0;
  // A counter and not a flag, because guarded sections nest: SetFormat is called further down with
  // it raised, and OnFormatChanged raises it to 2 and lowers it to 1 again. A flag would be
  // cleared by the inner section while the outer one is still writing fields.
  ++updating;
  if (exists) {
    if (ReadFileGrid(text, &p, &pixels, &lines)) ShowGrid(this, p, pixels, lines);
    // All three from the output itself, without their handlers.
    for (WUXTextField* f : {projectionFile, extentsFile, resolutionFile}) f->SetText(text.c_str(), 0);
    // The indexes are the "From File" entries: 1 for projection and resolution, 3 for extents,
    // whose list has four modes.
    projectionMode->SetSelection(1, 0, 0);
    extentsMode->SetSelection(3, 0, 0);
    resolutionMode->SetSelection(1, 0, 0);
    set("PixelCountL", MergePrintf("%d", pixels));
    set("SizeYL", MergePrintf("%d", lines));
    // The georeferencing of an existing output is its own.
    georefArea->SetSensitive(0);
  } else {
    georefArea->SetSensitive(1);
    for (WUXTextField* f : {projectionFile, extentsFile, resolutionFile}) {
      f->SetText("", 0);
      f->SetSensitive(0);
    }
    projectionMode->SetSelection(0, 0, 0);
    extentsMode->SetSelection(0, 0, 0);
    resolutionMode->SetSelection(0, 0, 0);
    set("XPxSizeTF", "1.000000");
    set("YPxSizeTF", "1.000000");
    set("PixelCountL", "1");
    set("SizeYL", "1");
    // Needed because the modes were set without their handlers; it makes the projection and the
    // four corners editable again after an existing output had closed them.
    UpdateGeoEditSensitivity();
  }
  --updating;
  // The format from the name's extension.
  const char* dot = std::strrchr(text.c_str(), '.');
  // A slash after the dot means the dot belongs to a directory: in "/data.v2/out" the last dot
  // starts ".v2/out", and the format is left as it is.
  if (dot && !std::strchr(dot, '/'))
    for (int f : formats) {
      const GDBInfo_s* info = GDBGetFormatInfo(f);
      // A format with an empty or blank extension is matched by its short name, the same text that
      // OnFormatChanged uses for building an extension. The comparison ignores case, so "OUT.TIF"
      // and "out.tif" choose alike.
      const char* ext = info && info->Extension[0] && info->Extension[0] != ' ' ? info->Extension : info->ShortName;
      if (info && strcasecmp(ext, dot + 1) == 0) {
        if (f != GetFormat()) {
          ++updating;
          SetFormat(f);
          --updating;
        }
        break;
      }
    }
}

// Puts the format's short name, in lower case, on the output name as its extension. With no name
// entered, or a format that has no short name, there is nothing to do. The guard around SetText
// stops OnOutputFileChanged from answering with another choice of format, which would send the two
// handlers round in a circle.
void TYRNMergeSetupPanel::OnFormatChanged() {
  const std::string text = GetOutputName();
  const int format = GetFormat();
  const GDBInfo_s* info = format >= 1 && format < GDB_MAX_FORMATS ? GDBGetFormatInfo(format) : nullptr;
  if (text.empty() || !info || !info->ShortName[0]) return;
  std::string code = info->ShortName;
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  char* renamed = IMPSetExtension(text.c_str(), code.c_str());
  if (!renamed) return;
  ++updating;
  name->SetText(renamed, 0);
  --updating;
  std::free(renamed);
}

namespace {

// A file field is open while its mode is "From File", emptied otherwise.
int FollowMode(WUXRadioManager* modes, int fileMode, WUXTextField* file) {
  // `fileMode` is the index of "From File" in that manager's own list. The result is also
  // returned, so that OnResolutionModeChanged can close the pixel fields by the same test.
  const int fromFile = modes->GetSelection() == fileMode;
  if (!fromFile) file->SetText("", 0);
  file->SetSensitive(fromFile);
  return fromFile;
}

}  // namespace

void TYRNMergeSetupPanel::OnProjectionModeChanged() {
  FollowMode(projectionMode, 1, projectionFile);
  UpdateGeoEditSensitivity();
}

void TYRNMergeSetupPanel::OnProjectionFileChanged() {
  ProjInfo_t p{};
  int pixels = 0, lines = 0;
  // The handler runs as the name is being typed, so an incomplete name, or a file without
  // georeferencing, just leaves the fields as they are.
  if (!ReadFieldGrid(projectionFile, &p, &pixels, &lines)) return;
  // The file's whole grid: its projection, extents and size.
  extentsMode->SetSelection(3, 0, 0);
  extentsFile->SetText(projectionFile->GetText(), 0);
  extentsFile->SetSensitive(1);
  ++updating;
  ShowGrid(this, p, pixels, lines);
  --updating;
  // Comes after the counter is lowered, as UpdateDatabaseSize returns at once while it is raised.
  // The fields are then all in place, and the size is computed once from the complete set.
  UpdateDatabaseSize();
  UpdateGeoEditSensitivity();
}

// Takes the extents of another file but expresses them in the projection the user has set, so two
// corners are carried from the file's system into the output's. If either cannot be carried, the
// user is warned and the present corners stay.
void TYRNMergeSetupPanel::OnExtentsFileChanged() {
  ProjInfo_t p{};
  int pixels = 0, lines = 0;
  if (!ReadFieldGrid(extentsFile, &p, &pixels, &lines)) return;
  const char* geosys = GetField("ProjectionTF")->GetText();
  ProjInfo_t out{};
  // Only the system matters here: the origin 0,0 and the pixel sizes 1 and -1 are fillers that
  // make a complete record for the transform.
  Geosys2ProjInfo(&out, geosys ? geosys : "", 0, 0, 1, -1);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!CarryCorner(&p, p.ul_x, p.ul_y, &out, &x0, &y0) ||
      !CarryCorner(&p, p.ul_x + pixels * p.pixel_x, p.ul_y + lines * p.pixel_y, &out, &x1, &y1)) {
    Warn(MergePrintf(NLSLookup("@FBR-DstWarning5:Unable to reproject from `%s' to `%s'.\nMost likely the ellipsoids "
                               "are incompatible, or the\ntransformation is ill-defined at the origin.\n"),
                     p.geosys, out.geosys));
    return;
  }
  SetCorners(x0, y0, x1, y1);
  UpdateGeoEditSensitivity();
}

// Changing the mode in either direction puts both pixel sizes back to 1.000000, so a size read
// from an earlier file does not stay behind as if typed in. The fields can be edited only while
// the mode is not the file one.
void TYRNMergeSetupPanel::OnResolutionModeChanged() {
  const int fromFile = FollowMode(resolutionMode, 1, resolutionFile);
  ++updating;
  for (const char* f : {"XPxSizeTF", "YPxSizeTF"})
    if (auto* field = dynamic_cast<WUXTextField*>(GetField(f))) {
      field->SetText("1.000000", 0);
      field->SetEditable(!fromFile);
    }
  --updating;
}

void TYRNMergeSetupPanel::OnResolutionFileChanged() {
  ProjInfo_t p{};
  int pixels = 0, lines = 0;
  if (!ReadFieldGrid(resolutionFile, &p, &pixels, &lines)) return;
  // In the file's own units.
  ++updating;
  GetField("XPxSizeTF")->SetText(MergePrintf("%f", std::fabs(p.pixel_x)).c_str(), 0);
  GetField("YPxSizeTF")->SetText(MergePrintf("%f", std::fabs(p.pixel_y)).c_str(), 0);
  --updating;
  // The new pixel sizes are applied to the corners now in the fields, so the counts of pixels and
  // lines change while the extents are the starting point.
  UpdateDatabaseSize();
}

// Keeps the rule that a value taken from elsewhere cannot be typed over: the projection is locked
// while it comes from a file, and the corners are open only in the user-entered mode, not for
// union, intersection or file. It reads the modes afresh, so it can be called after any change of
// them.
void TYRNMergeSetupPanel::UpdateGeoEditSensitivity() {
  if (auto* projection = dynamic_cast<WUXTextField*>(GetField("ProjectionTF")))
    projection->SetEditable(projectionMode->GetSelection() != 1);
  const int userExtents = extentsMode->GetSelection() == 0;
  for (const char* f : {"ULXTF", "ULYTF", "LRXTF", "LRYTF"})
    if (WUXElement* field = GetField(f)) field->SetSensitive(userExtents);
}

// For union and intersection, the box of each checked file is brought into the output's system and
// combined with the others. The user-entered and file modes stop after the field states are set:
// the first waits for typing, the second for a file name.
void TYRNMergeSetupPanel::OnExtentsModeChanged() {
  const int mode = extentsMode->GetSelection();
  FollowMode(extentsMode, 3, extentsFile);
  UpdateGeoEditSensitivity();
  if ((mode != 1 && mode != 2) || !input) return;
  const char* geosys = GetField("ProjectionTF") ? GetField("ProjectionTF")->GetText() : "";
  ProjInfo_t out{};
  Geosys2ProjInfo(&out, geosys ? geosys : "", 0, 0, 1, -1);
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  FILE* last = nullptr;
  for (const MergeInputLayer* l : input->CheckedLayers()) {
    // These three types are placed by the grid of their file, so they count for the extents.
    // Layers of other types are passed over.
    if (l->layerType != GDB_LAYERTYPE_IMAGE && l->layerType != GDB_SEG_BITMAP && l->layerType != GDB_SEG_VECTOR)
      continue;
    // The layers of one file share its grid.
    if (l->fp == last) continue;
    // Remembering the last file is enough, since CheckedLayers returns the layers of one file in a
    // row. A file with twenty checked layers is transformed once.
    last = l->fp;
    ProjInfo_t p = l->projection;
    // All four corners are needed, not two: a box that is upright in its own system can come out
    // turned or skewed in the output's, and its extreme values may then lie at any corner.
    const double cx[4] = {p.ul_x, p.ul_x + l->pixels * p.pixel_x, p.ul_x + l->pixels * p.pixel_x, p.ul_x};
    const double cy[4] = {p.ul_y, p.ul_y, p.ul_y + l->lines * p.pixel_y, p.ul_y + l->lines * p.pixel_y};
    double tx[4], ty[4];
    bool moved = true;
    // Once a corner fails the short circuit skips the remaining transforms, so tx and ty may be
    // partly unset; both branches below either leave the method or overwrite them completely.
    for (int i = 0; i < 4; ++i) moved = moved && CarryCorner(&p, cx[i], cy[i], &out, &tx[i], &ty[i]);
    if (!moved) {
      if (!IsMetre(p.geosys)) {
        Warn(MergePrintf(NLSLookup("@DMG-NoTransform:Layer:%d from file:%s\nCannot be transformed for extents.\nUnits "
                                   "are not compatible.\n"),
                         l->layerNumber, fp2filename(l->fp)));
        extentsMode->SetSelection(0, 0, 0);
        return;
      }
      // Plain metre coordinates have no map system to transform from, so they are taken as they
      // stand and treated as if they were already in the output's units.
      std::copy(cx, cx + 4, tx);
      std::copy(cy, cy + 4, ty);
    }
    const double lx0 = *std::min_element(tx, tx + 4), lx1 = *std::max_element(tx, tx + 4);
    // y grows upwards, so the top is the largest value and the bottom the smallest; that is why y0
    // and y1 are compared the other way round from x0 and x1 in the union and the intersection
    // below.
    const double ly0 = *std::max_element(ty, ty + 4), ly1 = *std::min_element(ty, ty + 4);
    if (!any) {
      // The first box is taken as it is. Starting from the zeros would stretch a union out to the
      // origin.
      x0 = lx0, y0 = ly0, x1 = lx1, y1 = ly1;
      any = true;
    } else if (mode == 1) {
      x0 = std::min(x0, lx0), x1 = std::max(x1, lx1), y0 = std::max(y0, ly0), y1 = std::min(y1, ly1);
    } else {
      // With x from 0 to 100 and from 50 to 150, the union is 0 to 150 and the intersection 50 to
      // 100. A further box from 200 to 300 gives nx0 200 and nx1 100, which do not overlap, so it
      // is passed over and the running box stays 50 to 100.
      const double nx0 = std::max(x0, lx0), nx1 = std::min(x1, lx1), ny0 = std::min(y0, ly0), ny1 = std::max(y1, ly1);
      if (nx0 <= nx1 && ny0 >= ny1) x0 = nx0, x1 = nx1, y0 = ny0, y1 = ny1;
    }
  }
  SetCorners(x0, y0, x1, y1);
}

// Writes the four corners as one change. Without the guard, the first field would start a size
// computation from one new and three old corners, and its result would be written back over the
// others.
void TYRNMergeSetupPanel::SetCorners(double x0, double y0, double x1, double y1) {
  ++updating;
  GetField("ULXTF")->SetText(MergePrintf("%f", x0).c_str(), 0);
  GetField("ULYTF")->SetText(MergePrintf("%f", y0).c_str(), 0);
  GetField("LRXTF")->SetText(MergePrintf("%f", x1).c_str(), 0);
  GetField("LRYTF")->SetText(MergePrintf("%f", y1).c_str(), 0);
  --updating;
  UpdateDatabaseSize();
}

// Recomputes the output's pixel and line counts from the corners and pixel sizes, and writes the
// adjusted values back into the same fields. Those writes would bring it here again, so it returns
// while `updating` is raised and raises it itself around them.
void TYRNMergeSetupPanel::UpdateDatabaseSize() {
  if (updating) return;
  auto value = [&](const char* field) {
    WUXElement* f = GetField(field);
    return f && f->GetText() ? std::atof(f->GetText()) : 0.0;
  };
  const char* px = GetField("XPxSizeTF") ? GetField("XPxSizeTF")->GetText() : nullptr;
  const char* py = GetField("YPxSizeTF") ? GetField("YPxSizeTF")->GetText() : nullptr;
  // While both pixel sizes are blank there is nothing to divide by, as when the user is clearing
  // the fields to retype them.
  if ((!px || !*px) && (!py || !*py)) return;
  // The y size is shown without sign but handed over as negative, because lines run downwards
  // while y grows upwards. The two zeros are the counts to be worked out.
  MergeSize s{
      value("ULXTF"), value("ULYTF"), value("LRXTF"), value("LRYTF"), value("XPxSizeTF"), -value("YPxSizeTF"), 0, 0};
  // Called when the size does not come out whole: 0 to 100 at a pixel size of 30 would be 3.33
  // pixels. A preset gSizeAnswer is returned unasked; otherwise a pressed value of 1, changing the
  // resolution, becomes 0 and other results become 1, changing the lower right corner.
  auto ask = [] {
    if (gSizeAnswer >= 0) return gSizeAnswer;
    const int pressed = PopupQuestion(
        NLSLookup("@DMG-ResOrLR:The provided pixel size, and georeferenced bounds imply\na non-integral database "
                  "size.  Either the pixel size can\nbe rounded off or lower right corner can be changed slightly."),
        "@ChRes:Change Resolution", "@ChLowerRight:Change Lower Right", nullptr);
    return pressed == 1 ? 0 : 1;
  };
  // sizeAsked and sizeAnswer are members passed by address, so an answer can be kept from one
  // field change to the next; Next clears the question when the page is entered. On failure the
  // fields keep what the user typed.
  if (!MergeDatabaseSize(&s, &sizeAsked, &sizeAnswer, ask)) {
    Warn(
        NLSLookup("@DMG-TooLarge:The output would be larger than a file can hold.\nPlease choose a larger pixel "
                  "size or smaller extents."));
    return;
  }
  ++updating;
  GetField("LRXTF")->SetText(MergePrintf("%f", s.x1).c_str(), 0);
  GetField("LRYTF")->SetText(MergePrintf("%f", s.y1).c_str(), 0);
  // One decimal more than the corners get, since an error in the pixel size is multiplied by the
  // number of pixels: a third written as 0.333333 is off by 0.003 over 10000 pixels, as 0.3333333
  // by a tenth of that.
  GetField("XPxSizeTF")->SetText(MergePrintf("%-.7f", s.px).c_str(), 0);
  GetField("YPxSizeTF")->SetText(MergePrintf("%-.7f", s.py).c_str(), 0);
  GetField("PixelCountL")->SetText(MergePrintf("%lld", static_cast<long long>(s.pixels)).c_str(), 0);
  GetField("SizeYL")->SetText(MergePrintf("%lld", static_cast<long long>(s.lines)).c_str(), 0);
  --updating;
}

// Turns the page's texts into the settings the merge works with. The structure is filled in either
// case; the result is 0 when the pixel or line count is not positive.
int TYRNMergeSetupPanel::GetSettings(MergeSettings* settings) const {
  auto text = [&](const char* field) {
    WUXElement* f = GetField(field);
    return std::string(f && f->GetText() ? f->GetText() : "");
  };
  settings->name = GetOutputName();
  settings->format = GetFormat();
  settings->options = text("OptionsTF");
  settings->pixels = std::atoi(text("PixelCountL").c_str());
  settings->lines = std::atoi(text("SizeYL").c_str());
  // The menu counts from 0 and the setting from 1, so Nearest is stored as 1 and Cubic as 3. The
  // transform order below is stored as the plain menu index.
  settings->resampling = resampling->GetSelection() + 1;
  settings->order = order->GetSelection();
  // An empty, unreadable or zero interval becomes 1, as an interval below one pixel would not
  // advance.
  settings->sampling = std::max(1, std::atoi(text("SamplingTF").c_str()));
  const double ulx = std::atof(text("ULXTF").c_str()), uly = std::atof(text("ULYTF").c_str());
  const double lrx = std::atof(text("LRXTF").c_str()), lry = std::atof(text("LRYTF").c_str());
  double px = std::atof(text("XPxSizeTF").c_str()), py = std::atof(text("YPxSizeTF").c_str());
  // The signs follow from the corners, as the fields show sizes without one. With upper left 0,100
  // and lower right 100,0 and a size of 10, px becomes 10 and py -10; with the two y values
  // exchanged py would be 10.
  px = lrx >= ulx ? std::fabs(px) : -std::fabs(px);
  py = lry <= uly ? -std::fabs(py) : std::fabs(py);
  settings->projection = ProjInfo_t{};
  Geosys2ProjInfo(&settings->projection, text("ProjectionTF").c_str(), ulx, uly, px, py);
  return settings->pixels > 0 && settings->lines > 0;
}

// ------------------------------------------------------------ output items

OutputFileLayerTI::OutputFileLayerTI(YXTTreeItem* parent, const MergeLayerEntry& e, const char* text, const char* layer,
                                     const std::string& outputName)
    : YXTTreeItem(parent, text, YXTResImageName, LayerTypeIconName(e.layerType), wuxEnd),
      entry(e),
      description(layer ? layer : ""),
      output(outputName) {}

// Closes the parameter window along with the row. The slot is taken away before Cancel, so that
// the closing panel does not write into the `panel` member of a row being destroyed.
OutputFileLayerTI::~OutputFileLayerTI() {
  // An open parameter window would write into an entry that is gone.
  if (MergeParameterPanel* open = panel) {
    panel = nullptr;
    open->SetSlot(nullptr);
    open->Cancel();
  }
}

// One row has at most one parameter window: while `panel` is set, the open window is brought up
// again. The window edits the row's entry in place through the pointer in the target, and it
// clears `panel` through the slot when it goes, so the next call makes a new one.
MergeParameterPanel* OutputFileLayerTI::OpenParameters() {
  if (!panel) {
    MergeParameterTarget target;
    target.entry = &entry;
    target.outputName = output;
    target.inputFile = entry.source && fp2filename(entry.source) ? fp2filename(entry.source) : "";
    target.inputLayer = description;
    panel = MergeParameterPanel::Make(target);
    panel->SetSlot(&panel);
  }
  panel->Popup();
  return panel;
}

void OutputFileLayerTI::Remove() {
  // Parent and tree are fetched while the row is still attached. The tree is rebuilt without the
  // row before it is destroyed, so the drawing does not meet a row that is going away. Destroy is
  // used instead of delete, as this runs from the row's own menu.
  YXTTreeItem* parent = GetParent();
  YXTTree* owner = GetTree();
  if (parent) parent->Remove(this);
  if (owner) {
    owner->RemakeTree();
    owner->Draw();
  }
  Destroy();
}

void OutputFileLayerTI::BuildPopupMenu() {
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "OutputFileLayerPopup");
  if (!popup) return;
  AddPopupEntry(popup, "RenamePI", "@@Rename")
      ->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent* e) { static_cast<OutputFileLayerTI*>(e->GetTarget())->EditText(); }, EvLow,
          this, nullptr);
  AddPopupEntry(popup, "RemovePI", "@@Remove")
      ->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent* e) { static_cast<OutputFileLayerTI*>(e->GetTarget())->Remove(); }, EvLow,
          this, nullptr);
  // Only a raster layer can go into a channel the output already has.
  if (entry.layerType == GDB_LAYERTYPE_IMAGE && !entry.newOutput) {
    // The output is read when the menu is built, so the list shows its present channels. When the
    // file cannot be opened the list is empty and the submenu is left out.
    const auto channels = MergeExistingOutputLayers(output, GDB_LAYERTYPE_IMAGE);
    if (!channels.empty()) {
      WUXPopupItem* submenu = AddPopupEntry(popup, "ChooseLPI", "@DMG-ChOutLayer:Choose Output Layer");
      for (const auto& channel : channels) {
        const std::string name = MergePrintf("DescLPI%d", channel.first);
        AddPopupEntry(submenu, name.c_str(), channel.second.c_str())
            ->AddCallback(
                WUXSelectEvent::Code,
                [](XOMEvent* e) {
                  auto* item = static_cast<OutputFileLayerTI*>(e->GetTarget());
                  // The channel number itself travels in the user data pointer, so nothing has to
                  // be allocated or released for the menu's entries.
                  const int number = static_cast<int>(reinterpret_cast<intptr_t>(e->GetUserData()));
                  item->entry.target = number;
                  item->entry.menuIndex = number;
                },
                EvLow, this, reinterpret_cast<void*>(static_cast<intptr_t>(channel.first)));
      }
    }
  }
  AddPopupEntry(popup, "SetParameter", "Set Parameters")
      ->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent* e) { static_cast<OutputFileLayerTI*>(e->GetTarget())->OpenParameters(); },
          EvLow, this, nullptr);
}

namespace {

// The menu of several selected layers, kept in the slot of the item the
// tree asked; its entry removes every selected layer of the file.
void BuildMultiRemoveMenu(XOMEvObject* owner, WUXPopupItem*& slot, OutputFileListTI* file) {
  WUXPopupItem* popup = file ? NewTreePopup(owner, slot, file->GetTree(), "MultiPopup") : nullptr;
  if (!popup) return;
  AddPopupEntry(popup, "MRemove", "@@Remove")
      ->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent* e) { static_cast<OutputFileListTI*>(e->GetTarget())->RemoveSelected(); },
          EvLow, file, nullptr);
}

}  // namespace

void OutputFileLayerTI::BuildMultiSelectionPopupMenu() {
  BuildMultiRemoveMenu(this, popupMenu, dynamic_cast<OutputFileListTI*>(GetParent()));
}

OutputFileListTI::OutputFileListTI(YXTTreeItem* root, const char* text)
    : YXTTreeItem(root, text, YXTResImageName, "tl_file.bmp", wuxEnd) {}

void OutputFileListTI::BuildMultiSelectionPopupMenu() { BuildMultiRemoveMenu(this, popupMenu, this); }

void OutputFileListTI::RemoveSelected() {
  // The rows are collected before the first is removed. Removing row 0 during the walk would move
  // row 1 into its place, and the index would step over it.
  std::vector<OutputFileLayerTI*> selected;
  for (int i = 0; i < GetCount(); ++i)
    if (auto* layer = dynamic_cast<OutputFileLayerTI*>(GetItem(i)); layer && layer->IsSelected())
      selected.push_back(layer);
  for (OutputFileLayerTI* layer : selected) layer->Remove();
}

// ------------------------------------------------------------ output panel

TYRNMergeOutputPanel::TYRNMergeOutputPanel(TYRNDataMergeWiz* wizard, TYRNProject*, HelpTopicTable* help)
    : MergewizPanel(wizard, "MergeOutputPanel") {
  mcRegisterTYRNClass("TYRNMergeOutputPanel", "MergewizPanel", nullptr);
  if (help)
    help->Add("TYRNDataMergeWiz", "TYRNMergeOutputPanel", "Vezide_Rozezi|Tools_File_Merge_Wizard|Output_Output_Layers");
  WUXArea* area = GetArea();
  auto* description = new WUXArea(area, "DescriptionA", wuxEnd);
  new WUXLabel(description, "DescL6", wuxText,
               "@DMG-Desc6:Arrange the output layers; double-click a layer to set its parameters.", wuxEnd);
  auto* files =
      Below(new WUXArea(area, "OutputArea", wuxTitle, "@DMG-OutputLayers:Output Layers", wuxEnd), description);
  // Mode 0: items are dragged between others, and the order is kept.
  tree = new YXTTree(static_cast<WUXArea*>(files), "OutputTree",
                     WUXResList(wuxKeyFromList, wuxXSize, 540, wuxYSize, 600, YXTResDragAndDropMode, 0,
                                YXTResCellHeight2, 17, YXTResItemSpacing, 0, YXTResBoxSize, 9, YXTResChildIndent, 22,
                                YXTResImageAlignment, 6, YXTResImageXSize, 29, wuxEnd),
                     0);
  root = new YXTTreeItem(tree, "OutputFiles", wuxEnd);
}

// Rebuilds the list of output layers from the checked inputs and the settings, which must be
// filled in beforehand. The former list is dropped, and with it the order, names and parameters
// set there. A layer that cannot be placed in the output is reported and left out, and the others
// go on.
void TYRNMergeOutputPanel::BuildOutputTree(const std::vector<const MergeInputLayer*>& layers) {
  if (settings.name.empty()) return;
  if (fileItem) {
    root->Remove(fileItem);
    delete fileItem;
  }
  fileItem = new OutputFileListTI(root, settings.name.c_str());
  ProjInfo_t out = settings.projection;
  // Decided by whether the file exists at this moment and copied into each entry; the row's menu
  // offers existing channels only when it is 0.
  const int newOutput = DKCheck(settings.name.c_str()) ? 0 : 1;
  // The first pass takes the image layers and the second the rest, each in input order. Vector A,
  // image B, bitmap C and image D thus become B, D, A, C.
  for (int pass = 0; pass < 2; ++pass)
    for (const MergeInputLayer* l : layers) {
      const bool raster = l->layerType == GDB_LAYERTYPE_IMAGE;
      if (raster != (pass == 0)) continue;
      ProjInfo_t p = l->projection;
      const char* file = fp2filename(l->fp);
      if (raster && !IsMetre(p.geosys)) {
        double x = 0, y = 0;
        if (!IsProjectable(p.geosys, &p)) {
          Warn(MergePrintf(
              NLSLookup("@DMG-DstWarning1:Layer:%d from file:%s `%s' is not reprojectable.\nPlease choose a "
                        "valid world projection."),
              l->layerNumber, file, p.geosys));
          continue;
        }
        // Only the upper left corner is tried, as a quick proof that the two systems can be
        // transformed into each other; the coordinates it yields are not used. Images in plain
        // metres skip both tests.
        if (!GCTPTransform(&p, p.ul_x, p.ul_y, &out, &x, &y)) {
          Warn(MergePrintf(NLSLookup("@DMG-DstWarning2:Layer:%d from file:%s.\nUnable to reproject from `%s' to "
                                     "`%s'.\nMost likely the ellipsoids are incompatible, or the\ntransformation is "
                                     "ill-defined at the origin.\n"),
                           l->layerNumber, file, p.geosys, out.geosys));
          continue;
        }
      }
      // These types have an area set by their file's grid that can be compared with the output's.
      // Other types have none and are accepted without the test.
      const bool tested = raster || l->layerType == GDB_SEG_BITMAP || l->layerType == GDB_SEG_VECTOR;
      if (tested && !MergeLayerOverlapsOutput(&p, &out, l->pixels, l->lines, settings.pixels, settings.lines)) {
        Warn(MergePrintf(NLSLookup("@DMG-NoGeorefArea:Layer:%d from file:%s.There appears to be no overlap between the "
                                   "selected Layer area\nand the region defined in the Output file.\n"),
                         l->layerNumber, file));
        continue;
      }
      MergeLayerEntry e;
      e.source = l->fp;
      e.layerType = l->layerType;
      e.layerNumber = l->layerNumber;
      e.resampling = settings.resampling;
      e.order = settings.order;
      e.sampling = settings.sampling;
      e.dataType = raster ? l->dataType : 0;
      e.newOutput = newOutput;
      const char* slash = file ? std::max(std::strrchr(file, '/'), std::strrchr(file, '\\')) : nullptr;
      // The name is the layer's description and the file without its directories: "Elevation" from
      // "/data/dem.pix" becomes "Elevation[dem.pix]". That keeps layers of the same description
      // from different files apart.
      e.label = MergePrintf("%s[%s]", l->info ? l->info->GetFullDescription() : "",
                            slash  ? slash + 1
                            : file ? file
                                   : "");
      new OutputFileLayerTI(fileItem, e, e.label.c_str(), l->info ? l->info->GetFullDescription() : "", settings.name);
    }
  fileItem->SetState(YXTExpanded, 0);
  tree->RemakeTree();
  tree->Draw();
}

std::vector<YXTTreeItem*> TYRNMergeOutputPanel::Items() const {
  std::vector<YXTTreeItem*> items;
  for (int i = 0; fileItem && i < fileItem->GetCount(); ++i) items.push_back(fileItem->GetItem(i));
  return items;
}

// Returns copies in the order of the rows, which is the order the user has arranged. The label
// comes from the row's present text, since renaming edits the text and not the entry.
std::vector<MergeLayerEntry> TYRNMergeOutputPanel::Entries() const {
  std::vector<MergeLayerEntry> entries;
  for (YXTTreeItem* item : Items())
    if (auto* layer = dynamic_cast<OutputFileLayerTI*>(item)) {
      MergeLayerEntry e = layer->entry;
      if (layer->GetText()) e.label = layer->GetText();
      entries.push_back(e);
    }
  return entries;
}

void TYRNMergeOutputPanel::MoveItem(YXTTreeItem* item, int index) {
  if (!fileItem || !item || item->GetParent() != fileItem) return;
  fileItem->Remove(item);
  // The index counts the places after the item has been taken out. Of three rows, moving the first
  // to index 5 leaves two, so it is put at index 2, the end.
  fileItem->Add(item, std::min(index, fileItem->GetCount()));
  tree->RemakeTree();
  tree->Draw();
}

// ------------------------------------------------------------ the wizard

TYRNDataMergeWiz::TYRNDataMergeWiz(TYRNProject* project, WUXParent* parent, const char* title)
    : Mergewiz(parent, title), owner(project) {
  mcRegisterTYRNClass("TYRNDataMergeWiz", "Mergewiz", nullptr);
  if (owner) ChangeParent(owner);
  // OpenDataMergeWizard looks for this very name among the project's children to find a wizard
  // that is already open, so the two strings must stay the same.
  SetName("TYRNDataMergeWiz", owner);
  help = new HelpTopicTable;
  // The panels are created in the order of the steps, and Next, Back and ShowPage go by the
  // matching indexes 0, 1 and 2. The setup page is given the input page afterwards, as it needs
  // the checked layers for union and intersection.
  inputPanel = new TYRNMergeInputPanel(this, owner, GetNextButton(), help);
  setupPanel = new TYRNMergeSetupPanel(this, owner, GetNextButton(), help);
  outputPanel = new TYRNMergeOutputPanel(this, owner, help);
  setupPanel->SetInput(inputPanel);
  if (WUXElement* button = GetHelpButton()) {
    // The button's present callback on this wizard is taken off first; left in place it would
    // answer the same press as ShowHelp.
    button->RemoveCallback(WUXSelectEvent::Code, nullptr, EvAny, this, nullptr);
    button->AddCallback(WUXSelectEvent::Code, ShowHelp, EvImmediate, this, nullptr);
  }
}

TYRNDataMergeWiz::~TYRNDataMergeWiz() { delete help; }

void TYRNDataMergeWiz::ShowPage() {
  Mergewiz::ShowCurrentPanel();
  if (GetIndex() == 0) inputPanel->Rebuild();
  if (GetIndex() == 1 && setupPanel->GetOutputName().empty()) setupPanel->GetGeorefArea()->SetSensitive(0);
}

namespace {

void SetTitle(TYRNDataMergeWiz* wizard, const char* key) {
  if (WUXWindow* window = wizard->GetWindow()) window->SetText(NLSLookup(key), 0);
}

}  // namespace

// The base class moves to the next page first, and the page just reached is then prepared or
// refused. Step 2 needs a checked layer; step 3 needs a format that can hold the layers, after
// which the settings are read and the output tree is built from them. A refusal goes back one page
// and says why.
void TYRNDataMergeWiz::Next() {
  Mergewiz::Next();
  const int index = GetIndex();
  if (index == 1) {
    SetTitle(this, "@DataMergeStep2:Data Merge Wizard-Step 2 of 3-Setup Output");
    setupPanel->ClearSizeQuestion();
    if (inputPanel->CheckedLayers().empty()) {
      PopupWarning(NLSLookup("@DMG-NoCheckedLayers: Please check at least one of the layer's to run\n application."),
                   nullptr);
      Back();
      return;
    }
    // The page may be entered again with a name from before, so Next follows the name and not the
    // checks of the page just left.
    GetNextButton()->SetSensitive(!setupPanel->GetOutputName().empty());
  } else if (index == 2) {
    const std::vector<const MergeInputLayer*> layers = inputPanel->CheckedLayers();
    const int format = setupPanel->GetFormat();
    // The native format skips the test. For others the layer and data types are handed over, and a
    // non-empty text is the reason for the refusal.
    if (format != GDB_FORMAT_NATIVE) {
      std::vector<MergeCheckedLayer> checked;
      for (const MergeInputLayer* l : layers) checked.push_back({l->layerType, l->dataType});
      const std::string refused = MergeFormatCheck(format, checked);
      if (!refused.empty()) {
        Mergewiz::Back();
        SetTitle(this, "@DataMergeStep2:Data Merge Wizard-Step 2 of 3-Setup Output");
        if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
          display->PopupDialog(kWarningDialog, "@@Warning", refused.c_str(), "@@OK", 1);
        return;
      }
    }
    SetTitle(this, "@DataMergeStep3:Data Merge Wizard-Step 3 of 3-Setup Output Layers");
    // Must come before the tree is built: BuildOutputTree takes the name, grid and default
    // parameters from these settings, and RunMerge later uses the same copy.
    setupPanel->GetSettings(&outputPanel->settings);
    outputPanel->BuildOutputTree(layers);
  }
}

void TYRNDataMergeWiz::Back() {
  Mergewiz::Back();
  switch (GetIndex()) {
    case 0:
      SetTitle(this, "@DataMergeStep1:Data Merge Wizard-Step 1 of 3-Choose Input Layers");
      GetNextButton()->SetSensitive(1);
      break;
    case 1:
      SetTitle(this, "@DataMergeStep2:Data Merge Wizard-Step 2 of 3-Setup Output");
      break;
    default:
      break;
  }
}

void TYRNDataMergeWiz::ShowHelp(XOMEvent* event) {
  auto* wizard = static_cast<TYRNDataMergeWiz*>(event->GetTarget());
  MergewizPanel* page = wizard ? wizard->GetCurrentPanel() : nullptr;
  if (!page) return;
  // The topic is found by the class name of the page shown, under which each panel added its entry
  // in its constructor. A renamed panel class needs the same change there.
  const std::string topic = wizard->help->Lookup("TYRNDataMergeWiz", page->GetClassName());
  WUXHelpSetTopic(topic.c_str(), nullptr);
}

void TYRNDataMergeWiz::RunMerge(XOMEvent* event) {
  auto* wizard = static_cast<TYRNDataMergeWiz*>(event->GetUserData());
  if (!wizard) return;
  // The settings and entries are copied out of the page before the run, so the merge does not
  // depend on the rows staying as they are while progress is being shown.
  MergeSettings settings = wizard->outputPanel->settings;
  std::vector<MergeLayerEntry> entries = wizard->outputPanel->Entries();
  // What the run is at, in a status line, and a bar for the transfer and
  // each reprojection; both go with the run.
  WUXWindow* window = nullptr;
  WUXMonitor* monitor = nullptr;
  WUXElement* line = nullptr;
  if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay()) {
    window = new WUXWindow(display, "ProgressW", wuxTitle, "@DMG-ProgressW:Processing Layer(s)", wuxEnd);
    line = new WUXLabel(window, "ProgressL", wuxText, "", wuxWidthInChars, 80, wuxEnd);
    window->Popup(0, static_cast<WUXWindow*>(nullptr));
    monitor = new WUXMonitor(display, "ReprojectM", wuxText, "@@Reprojecting...", wuxEnd);
    monitor->Popup(0, static_cast<const WUXArray*>(nullptr));
  }
  MergeProgress progress;
  progress.status = [line](const std::string& text) {
    if (line) line->SetText(text.c_str(), 0);
  };
  if (monitor) {
    progress.progress = WUXMonitorProgress;
    progress.data = monitor;
  }
  const int written = MergeRunLayers(settings, entries, Warn, &progress);
  // The status callback and the progress data point at these windows, so they are taken down only
  // after MergeRunLayers has returned.
  for (WUXWindow* shown : {static_cast<WUXWindow*>(monitor), window})
    if (shown) {
      shown->Popdown();
      shown->Destroy();
    }
  TYRNProject* project = wizard->owner;
  FMFileManager* manager = project ? project->GetFileManager() : nullptr;
  // The output is added to the project when something was written and the manager does not have it
  // yet; an existing output that was already open is not opened twice.
  if (written && manager && !manager->FindByName(settings.name.c_str())) manager->OpenForDisplay(settings.name.c_str());
  // The wizard goes whether or not anything was written, and it comes last because its owner and
  // pages are used above.
  wizard->Destroy();
}

// Returns the project's open wizard if there is one and makes one otherwise. Without a project
// there is nowhere to look, so a new wizard is made on each call. The callbacks are added at
// creation only, so that reopening does not make the merge run twice.
TYRNDataMergeWiz* OpenDataMergeWizard(TYRNObject* owner, WUXParent* parent) {
  auto* project = dynamic_cast<TYRNProject*>(owner);
  TYRNDataMergeWiz* wizard =
      project ? dynamic_cast<TYRNDataMergeWiz*>(project->GetNamedChild("TYRNDataMergeWiz")) : nullptr;
  if (!wizard) {
    wizard = new TYRNDataMergeWiz(project, parent,
                                  NLSLookup("@DMG-Title:Data Merge Wizard-Step 1 of 3 - Choose Input Layer"));
    wizard->AddCallback(
        WIZCancelEvent::Code, [](XOMEvent* e) { static_cast<TYRNDataMergeWiz*>(e->GetUserData())->Destroy(); }, EvLow,
        nullptr, wizard);
    wizard->AddCallback(WIZTerminateEvent::Code, TYRNDataMergeWiz::RunMerge, EvLow, nullptr, wizard);
  }
  wizard->ShowPage();
  wizard->GetNextButton()->SetSensitive(0);
  return wizard;
}

void TYRNInstallDataMergeWizard() {
  // Static because its address is registered and has to stay valid after this function returns.
  static TYRNRasterToolHooks hooks{};
  // The call with nullptr serves to obtain the table in force. Its entries are copied, so tools
  // installed earlier keep their hooks, and a dataMerge hook that is already set is left as it is.
  const TYRNRasterToolHooks* former = TYRNSetRasterToolHooks(nullptr);
  hooks = former ? *former : TYRNRasterToolHooks{};
  if (!hooks.dataMerge)
    hooks.dataMerge = [](TYRNObject* object, TYRNViewWindow*) {
      TYRNProject* project = dynamic_cast<TYRNProject*>(object);
      // The command may come with an object that is not a project; the current project then takes
      // its place.
      if (!project) project = TYRNGetCurrentProject();
      OpenDataMergeWizard(project, nullptr);
    };
  TYRNSetRasterToolHooks(&hooks);
}
