// The overlay wizard's input tree: which layers each input page offers,
// what checking and unchecking them do, and the marking of the layers that
// cannot be overlaid with the checked ones.
#include "cv/attrtables/overlaytree.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/low/nls.h"
#include "base/proj/projinfo.h"
#include "base/raster/layeroverlay.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "cv/attrtables/overlaywizard.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/project.h"
#include "cv/panels/compatselector.h"
#include "cv/panels/gatewaypanels.h"
#include "cv/panels/overlaypages.h"
#include "cv/viewer/treepopups.h"
#include "gearkit/sfselector.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Lets the user check layers, file by file, as inputs for an overlay. The hook functions at the
// end create the tree for a file selector, add files to it and count its checked layers. Checking
// or unchecking a layer tests it, then updates the tree's reference layer, the selector's summary,
// the page's selected-shapes option and the wizard's Next button, and recolours the tree through
// MarkCompatible. A file's check box is derived from its layers by ShowCheckState. Layer items
// hold no pointer to their layer but look it up by title when it is needed.
const int kChannel = 2;
// These codes are compared with LayerDef::GetType() and FMLayerInfo::GetLayerType(). A LayerDef
// type of -1 stands for a layer that could not be found.
const int kVector = 116;
const XOMColor kPartial(127, 127, 127);
const XOMColor kRefused(255, 0, 0);
const XOMColor kNormal(0, 0, 0);

// Without a default display the text is dropped silently, so callers must undo a refused action
// themselves and not rely on the dialog.
void Warn(const char* text) {
  if (WUXDisplay* display = WUXDisplay::GetDefaultDisplay())
    display->PopupDialog(YXTDialogWarning, "@@Warning", text, "@@OK", 0);
}

// The looked-up text is itself the printf format, so a translation may hold one %s and no other
// conversion. Results longer than 1023 characters are cut, and a null value prints as empty text.
std::string Formatted(const char* key, const char* value) {
  char text[1024];
  std::snprintf(text, sizeof text, NLSLookup(key), value ? value : "");
  return text;
}

// Null while no project is current; FindLayer then finds nothing and its callers treat the layer
// as gone.
FMFileManager* Files() {
  TYRNProject* project = TYRNGetCurrentProject();
  return project ? project->GetFileManager() : nullptr;
}

FileLayerT* TreeOf(const YXTTreeItem* item) { return item ? dynamic_cast<FileLayerT*>(item->GetTree()) : nullptr; }

// Walks from the tree to its selector and on to the page that holds it. A null tree, a missing
// owner or a page of another class gives null, which callers take as "no option or button to
// update".
OverlayWizardInputLayer* InputPageOf(FileLayerT* tree) {
  YXTCompatibleFileSelector* owner = tree ? tree->GetOwner() : nullptr;
  return owner ? dynamic_cast<OverlayWizardInputLayer*>(owner->GetOwnerPage()) : nullptr;
}

void SetNext(FileLayerT* tree, int sensitive) {
  OverlayWizardInputLayer* page = InputPageOf(tree);
  Wizard* wizard = page ? page->GetWizard() : nullptr;
  if (wizard && wizard->GetNextButton()) wizard->GetNextButton()->SetSensitive(sensitive);
}

// The resource list of Change is variadic, so it needs the closing wuxEnd; the local copy gives it
// a non-const colour to point to.
void Look(YXTTreeItem* item, const XOMColor& colour) {
  XOMColor c = colour;
  item->Change(YXTResNormalTextColor, &c, wuxEnd);
}

// Every layer item of the tree, file by file.
std::vector<LayerTI*> LayerItems(const FileLayerT* tree) {
  // The result is a snapshot of item pointers: it does not follow later additions or removals, and
  // must not be kept once an item may have been destroyed.
  std::vector<LayerTI*> items;
  YXTTreeItem* root = tree ? tree->GetRoot() : nullptr;
  for (int f = 0; root && f < root->GetCount(); ++f)
    for (int l = 0; l < root->GetItem(f)->GetCount(); ++l)
      if (auto* layer = dynamic_cast<LayerTI*>(root->GetItem(f)->GetItem(l))) items.push_back(layer);
  return items;
}

// Whether the layer's file carries a coordinate system that can be read.
int HasProjection(const LayerDef& def) {
  // The projection that is read is thrown away, since success alone matters here. A layer without
  // a file gives 0, which also covers a layer that has gone.
  ProjInfo_t projection{};
  return def.GetFILEPtr() && GDBProjectionIO(def.GetFILEPtr(), 0, &projection) != 0;
}

int HasSelection(GDBLayer_t* layer) { return layer && GDBGetLayerSelectionCount(layer) > 0; }

}  // namespace

// ---------------------------------------------------------------- the tree

FileLayerT::FileLayerT(WUXParent* parent, const char* name, const WUXResList& resources,
                       YXTCompatibleFileSelector* owner)
    : YXTTree(parent, name, resources, 0), owner(owner) {
  mcRegisterTYRNClass("FileLayerT", "YXTTree", nullptr);
}

int FileLayerT::PageIndex() const {
  auto* page = owner ? dynamic_cast<OverlayWizardPage*>(owner->GetOwnerPage()) : nullptr;
  return page ? page->GetPageIndex() : -1;
}

// The file item is created first because layer items need it as their parent, and it is deleted
// again when no layer was taken. A file with three layers of which one fits the page therefore
// shows one child; a file with none leaves no trace in the tree.
void FileLayerT::AddFile(YXTTreeItem* parent, FMGDBFile* entry, int pageIndex, int warn) {
  if (!parent || !entry || entry->IsHidden()) return;
  auto* file = new FileTI(parent, entry);
  // Layer infos are built on first use, so an entry that already has them is not scanned again.
  if (!entry->HasLayerInfos()) entry->BuildLayerInfos();
  int offered = 0;
  // Raster channels are added before vector layers. FindLayer searches in the same order.
  for (int kind : {kChannel, kVector}) {
    XOMArray* infos = entry->GetLayerInfos(kind);
    for (int i = 0; infos && i < infos->GetCount(); ++i) {
      auto* info = static_cast<FMLayerInfo*>((*infos)[i]);
      FILE* fp = info->GetGDBFile();
      int take = 0;
      if (kind == kChannel) {
        int key = -1;
        // A channel is taken when it has a joined attribute layer, whatever the overlay page; page
        // index -1 takes none. The file is tested first because the join lookup needs it.
        take = pageIndex != -1 && fp && GDBRasterGetJoinLayer(fp, info->GetLayerNumber(), &key) != nullptr;
      } else if (pageIndex == 1) {
        GDBLayer_t* layer = entry->GetGDBLayer(info->GetLayerNumber());
        const unsigned type = layer ? GDBGetLayerType(layer, 1) : 0;
        // Vector layers are offered on the spatial page alone, and there just the arc and area
        // types: a point layer is left out.
        take = type == GDB_LTYPE_TOPO_ARCS || type == GDB_LTYPE_TOPO_AREAS || type == GDB_LTYPE_WHOLE_POLYGONS ||
               type == GDB_LTYPE_ARCS;
      }
      if (!take) continue;
      new LayerTI(file, info);
      ++offered;
    }
    // The array belongs to the caller, but the FMLayerInfo objects in it do not: FindLayer returns
    // one of them after deleting its array.
    delete infos;
  }
  if (offered) {
    Draw();
    return;
  }
  const std::string name = entry->GetPath() ? entry->GetPath() : "";
  // The empty file item goes before any message appears, so the user does not see it behind the
  // dialog.
  delete file;
  if (!warn) return;
  // Pages other than 1 and 6 have no message, so there the file is dropped without a word even
  // when warn is set.
  if (pageIndex == 1)
    Warn(Formatted("@Olay_NoLayerInFileWarnSpat:File - %s\ndoesn't contain valid layer to be used in spatial overlay.",
                   name.c_str())
             .c_str());
  else if (pageIndex == 6)
    Warn(Formatted(
             "@Olay_NoLayerInFileWarnSuit:File - %s\ndoesn't contain valid layer to be used in suitability overlay.",
             name.c_str())
             .c_str());
}

int FileLayerT::CheckedLayerCount() const {
  int checked = 0;
  for (LayerTI* item : LayerItems(this)) checked += item->IsChecked() ? 1 : 0;
  return checked;
}

// The parts are copied into the tree's own LayerDef, so callers may pass the address of a local,
// as the layer items do. hasReference tells an empty reference from one that was set.
void FileLayerT::SetReference(const LayerDef* def) {
  hasReference = def != nullptr;
  reference = def ? LayerDef(def->GetFILEPtr(), def->GetType(), def->GetIndex(), 0) : LayerDef();
}

// Works bottom up: the layers get their state first, then the file is made sensitive if at least
// one layer is usable. For a file with three layers of which one fits, usable is 1 and the file
// stays open; with none it turns red and grey as well.
void FileLayerT::MarkCompatible(const LayerDef* ref, int enableAll) {
  YXTTreeItem* root = GetRoot();
  for (int f = 0; root && f < root->GetCount(); ++f) {
    auto* file = dynamic_cast<FileTI*>(root->GetItem(f));
    if (!file) continue;
    int usable = 0;
    for (int l = 0; l < file->GetCount(); ++l) {
      auto* item = dynamic_cast<LayerTI*>(file->GetItem(l));
      if (!item) continue;
      const LayerDef def = item->GetLayerDef();
      // With a reference the compatibility test decides and enableAll has no effect. A layer that
      // has gone has type -1 and is refused before the test is made.
      const int fits = ref ? def.GetType() != -1 && LayerOverlay::IsCompataible(*ref, def) : enableAll;
      item->SetSensitive(fits, 1u);
      Look(item, fits ? kNormal : kRefused);
      usable += fits;
    }
    file->SetSensitive(usable > 0, 1u);
    Look(file, usable > 0 ? kNormal : kRefused);
    // This must follow the two lines above, because ShowCheckState reads the file's sensitivity:
    // it recolours a sensitive file but leaves the red of a greyed one.
    file->ShowCheckState();
  }
  Draw();
}

// The second argument 0 of SetChecked suppresses the items' own handlers, so the work they would
// do is done here once: Next off, selected-shapes option off, reference and summary emptied.
// MarkCompatible comes last and opens the layers that an earlier reference had greyed.
void FileLayerT::ClearAll() {
  for (LayerTI* item : LayerItems(this)) item->SetChecked(0, 0);
  YXTTreeItem* root = GetRoot();
  for (int f = 0; root && f < root->GetCount(); ++f) root->GetItem(f)->SetChecked(0, 0);
  SetNext(this, 0);
  if (OverlayWizardInputLayer* page = InputPageOf(this)) page->SetSelectedShapesOption(0, 0);
  SetReference(nullptr);
  if (owner) owner->ClearSummary(nullptr);
  MarkCompatible(nullptr, 1);
}

// The callbacks capture nothing; the tree travels as the event's target and is cast back there.
// The item menus below work the same way.
void FileLayerT::BuildPopupMenu() {
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, this, "FileLayerTPM");
  if (!popup) return;
  AddPopupEntry(popup, "AddFileToProject", "@@Browse...")
      ->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent* event) { static_cast<FileLayerT*>(event->GetTarget())->Browse(); }, EvLow,
          this, nullptr);
  AddSeparator(popup);
  AddPopupEntry(popup, "UncheckFileinTreeList", "@ClearAll:Clear All")
      ->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent* event) { static_cast<FileLayerT*>(event->GetTarget())->ClearAll(); },
          EvLow, this, nullptr);
}

void FileLayerT::Browse() {
  if (!owner) return;
  // The spatial page takes vector layers, so it offers every vector format;
  // the other pages take joined raster channels of these formats.
  char* built = PageIndex() == 1 ? GDBListFileMask(1, 0, 1, nullptr, 0) : nullptr;
  // The mask is copied into a string so that the C buffer can be freed before the dialog opens.
  // For the other pages built is null, and freeing null does nothing.
  const std::string mask =
      built ? built
            : "ZYQDSK (.zyq) *.zyq|Arc/Info Import/Export (.e00) *.e00|MAVRO GIS Map (.hdr) *.hdr|llwis 2.x Raster "
              "(.mpr) *.mpr";
  std::free(built);
  // The selector's owner is handed over as the callback's object, so chosen files go through the
  // selector's AddFile rather than straight into this tree.
  SFSelector::Open(
      SFS_MUST_EXIST | SFS_MULTI_SELECT, mask.c_str(),
      [](const char* path, XOMEvObject* selector) {
        // A null path brings no file and is skipped.
        if (path) static_cast<YXTCompatibleFileSelector*>(selector)->AddFile(path);
      },
      owner, "Vezide_Rozezi|File_Open_Add", 0, 0, nullptr);
  if (const char* report = SFSelector::GetMultiSelectReport(); report && *report) PostMessageText(report);
}

// ---------------------------------------------------------------- file items

FileTI::FileTI(YXTTreeItem* parent, FMGDBFile* entry)
    : YXTTreeItem(parent, entry && entry->GetPath() ? entry->GetPath() : "", YXTResImageName, "tl_file.bmp",
                  YXTResShowCheckBox, 1, wuxEnd),
      entry(entry) {
  mcRegisterTYRNClass("FileTI", "YXTTreeItem", nullptr);
}

void FileTI::ActionWhenSelected(YXTTIRelPosition) {
  FileLayerT* tree = TreeOf(this);
  if (tree && tree->GetOwner()) tree->GetOwner()->SetRemoveSensitive(1);
}

// Other items may still be selected after this one is left, so the Remove button follows the count
// instead of simply going off.
void FileTI::ActionWhenUnSelected() {
  FileLayerT* tree = TreeOf(this);
  if (!tree || !tree->GetOwner()) return;
  tree->GetOwner()->SetRemoveSensitive(tree->GetSelectionCount() > 0);
}

// Derives the box from the layers: with three layers, two checked give a checked box in grey,
// three a checked box in the normal colour, and none an empty box in the normal colour. The box is
// set without notification, so this does not start ActionWhenChecked or ActionWhenUnChecked again.
void FileTI::ShowCheckState() {
  int checked = 0, layers = 0;
  for (int l = 0; l < GetCount(); ++l) {
    ++layers;
    checked += GetItem(l)->IsChecked() ? 1 : 0;
  }
  const int sensitive = IsSensitive(1u) != 0;
  // The check box of a greyed item cannot change: it is opened for the
  // moment it takes its state.
  if (!sensitive) SetSensitive(1, 1u);
  SetChecked(checked > 0, 0);
  if (!sensitive) SetSensitive(0, 1u);
  // A greyed file keeps the colour that MarkCompatible gave it.
  if (sensitive) Look(this, checked > 0 && checked < layers ? kPartial : kNormal);
}

// With no layer checked yet, the layers are checked with notification, so they pass through
// LayerTI::ActionWhenChecked and a refused one unchecks itself. Layers that were already checked
// are left as they are. The final ShowCheckState corrects the box: if every layer was refused, it
// ends up empty again.
void FileTI::ActionWhenChecked() {
  int checked = 0;
  for (int l = 0; l < GetCount(); ++l) checked += GetItem(l)->IsChecked() ? 1 : 0;
  if (checked == 0)
    for (int l = 0; l < GetCount(); ++l) GetItem(l)->SetChecked(1, 1);
  ShowCheckState();
}

// Each layer is unchecked with notification and so updates the reference and the Next button.
// While some layers are still checked, their handler's ShowCheckState can tick the file's box
// again; the last layer leaves it empty.
void FileTI::ActionWhenUnChecked() {
  Look(this, kNormal);
  for (int l = 0; l < GetCount(); ++l) GetItem(l)->SetChecked(0, 1);
}

void FileTI::BuildPopupMenu() {
  if (!entry) return;
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "FileTIPM");
  if (!popup) return;
  AddPopupEntry(popup, "Remove", "@@Remove")
      ->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent* event) { static_cast<FileTI*>(event->GetTarget())->Destroy(); }, EvLow,
          this, nullptr);
  AddSeparator(popup);
  AddPopupEntry(popup, "Properties", "@@Properties...")
      ->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent* event) { static_cast<FileTI*>(event->GetTarget())->ShowProperties(); },
          EvLow, this, nullptr);
}

void FileTI::ShowProperties() {
  if (TYRNFile* file = entry ? entry->GetTYRNFile() : nullptr) ShowPropertiesPanel(file);
}

void FileTI::ActionWhenDoubleClicked() { ShowProperties(); }

// ---------------------------------------------------------------- layer items

LayerTI::LayerTI(FileTI* parent, FMLayerInfo* info)
    : YXTTreeItem(parent, info && info->GetFullDescription() ? info->GetFullDescription() : "", YXTResImageName,
                  info && info->GetLayerType() == kVector ? "tl_vector.bmp" : "tl_bw.bmp", YXTResShowCheckBox, 1,
                  wuxEnd) {
  mcRegisterTYRNClass("LayerTI", "YXTTreeItem", nullptr);
}

// The file is found by the item's path and the layer by its full description. If two layers of a
// file share a description, the first match wins, with channels searched before vector layers.
FMLayerInfo* LayerTI::FindLayer() const {
  auto* file = dynamic_cast<FileTI*>(GetParent());
  FMFileManager* files = Files();
  FMGDBFile* entry = file && files ? files->FindByName(file->GetText()) : nullptr;
  if (!entry) return nullptr;
  for (int kind : {kChannel, kVector}) {
    XOMArray* infos = entry->GetLayerInfos(kind);
    FMLayerInfo* found = nullptr;
    for (int i = 0; infos && i < infos->GetCount() && !found; ++i) {
      auto* info = static_cast<FMLayerInfo*>((*infos)[i]);
      const char* description = info->GetFullDescription();
      if (description && GetText() && !std::strcmp(description, GetText())) found = info;
    }
    // The array is released on both ways out, found or not, before the result is returned.
    delete infos;
    if (found) return found;
  }
  return nullptr;
}

LayerDef LayerTI::GetLayerDef() const {
  FMLayerInfo* info = FindLayer();
  if (!info) return LayerDef();
  return LayerDef(info->GetGDBFile(), info->GetLayerType(), info->GetLayerNumber(), 0);
}

// For a vector layer this is the layer itself, fetched through the file item's entry. For a
// channel it is the attribute layer joined to it, so HasSelection looks at the selected records of
// that join.
GDBLayer_t* LayerTI::GetGDBLayer() const {
  FMLayerInfo* info = FindLayer();
  FILE* fp = info ? info->GetGDBFile() : nullptr;
  if (!fp) return nullptr;
  if (info->GetLayerType() == kVector) {
    auto* file = dynamic_cast<FileTI*>(GetParent());
    return file && file->GetEntry() ? file->GetEntry()->GetGDBLayer(info->GetLayerNumber()) : nullptr;
  }
  int key = -1;
  return GDBRasterGetJoinLayer(fp, info->GetLayerNumber(), &key);
}

// Runs after the box was ticked, so a refusal has to take the tick back. The tests go from the
// layer itself (projection, then shape type) to its match with another checked layer. Shared state
// changes only once they are passed, so a refused layer leaves the reference, summary and Next
// button untouched.
void LayerTI::ActionWhenChecked() {
  FileLayerT* tree = TreeOf(this);
  FMLayerInfo* info = FindLayer();
  if (!tree || !info) return;
  const LayerDef def = GetLayerDef();
  if (!HasProjection(def)) {
    Warn("@Olay_Warn:The Layer with no Projection cannot be used.");
    // Unchecked without notification: ActionWhenUnChecked would recompute the reference and the
    // summary, though this layer never became part of them.
    SetChecked(0, 0);
    return;
  }
  // A kind of 0 means the layer states no type and its shapes do not settle on one. Channels skip
  // this test.
  if (def.GetType() == kVector && OverlayWizard::LayerKindOf(GetGDBLayer()) == 0) {
    Warn(Formatted("@Olay_NoTypeWarn:Layer - %s\nwithout Type can not be used in spatial overlay.", GetText()).c_str());
    SetChecked(0, 0);
    return;
  }
  const std::vector<LayerTI*> items = LayerItems(tree);
  LayerTI* other = nullptr;
  int checked = 0;
  for (LayerTI* item : items) {
    if (!item->IsChecked()) continue;
    ++checked;
    if (!other && item != this && std::strcmp(item->GetText(), GetText()) != 0) other = item;
  }
  if (other) {
    const LayerDef first = other->GetLayerDef();
    if (first.GetType() == -1) return;
    if (!LayerOverlay::IsCompataible(first, def)) {
      Warn(Formatted("@Olay_UncompWarn:Layer - %s\nwith uncompatible projection can not be used in overlay layers",
                     GetText())
               .c_str());
      SetChecked(0, 0);
      // The file's box may have been derived while this layer was still ticked, so it is derived
      // again.
      if (auto* file = dynamic_cast<FileTI*>(GetParent())) file->ShowCheckState();
      return;
    }
  }
  // The count includes this layer, so the second checked layer is the one that opens Next.
  SetNext(tree, checked >= 2);
  tree->SetReference(&def);
  if (YXTCompatibleFileSelector* owner = tree->GetOwner()) {
    TYRNFile* file = info->GetLayer() ? info->GetLayer()->GetTYRNFile() : nullptr;
    if (file) owner->ShowSummary(file->GetGeorefRef(), def.GetType());
  }
  if (HasSelection(GetGDBLayer()))
    if (OverlayWizardInputLayer* page = InputPageOf(tree)) page->SetSelectedShapesOption(1, 0);
  // The newly checked layer becomes the yardstick for the tree, and layers that do not fit it are
  // greyed. The 0 has no effect while a reference is given.
  tree->MarkCompatible(&def, 0);
}

void LayerTI::ActionWhenUnChecked() {
  FileLayerT* tree = TreeOf(this);
  if (!tree) return;
  OverlayWizardInputLayer* page = InputPageOf(tree);
  // The option is switched off first and on again in the loop if a layer that is still checked has
  // selected shapes.
  if (page) page->SetSelectedShapesOption(0, 0);
  int checked = 0, raster = 0;
  LayerDef remaining;
  for (LayerTI* item : LayerItems(tree)) {
    if (!item->IsChecked()) continue;
    ++checked;
    const LayerDef def = item->GetLayerDef();
    // The first checked layer in tree order becomes the new reference, not the one checked last.
    if (checked == 1) remaining = def;
    raster |= def.GetType() == kChannel;
    if (page && HasSelection(item->GetGDBLayer())) page->SetSelectedShapesOption(1, 0);
  }
  YXTCompatibleFileSelector* owner = tree->GetOwner();
  // With nothing left, the tree returns to its starting state: no reference and no layer greyed.
  if (checked == 0) {
    if (owner) owner->ClearSummary(nullptr);
    tree->SetReference(nullptr);
    tree->MarkCompatible(nullptr, 1);
  } else {
    // As long as a channel is still checked the summary stays as it is.
    if (owner && !raster) {
      FMLayerInfo* info = FindLayer();
      TYRNFile* file = info && info->GetLayer() ? info->GetLayer()->GetTYRNFile() : nullptr;
      owner->ClearSummary(file ? file->GetGeorefRef() : nullptr);
    }
    tree->SetReference(&remaining);
    tree->MarkCompatible(&remaining, 1);
  }
  // By now this item counts as unchecked, so the file's box shows what is left.
  if (auto* file = dynamic_cast<FileTI*>(GetParent())) file->ShowCheckState();
  SetNext(tree, checked >= 2);
}

void LayerTI::BuildPopupMenu() {
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "LayerTIPM");
  if (!popup) return;
  // The wording is settled when the menu is built; the callback reads the state again when it is
  // chosen and toggles that.
  WUXPopupItem* entry = IsChecked() ? AddPopupEntry(popup, "ClearLayer", "@ClearLayerMI:Clear Layer")
                                    : AddPopupEntry(popup, "SelectLayer", "@SelectLayer:Select Layer");
  // A layer greyed as incompatible cannot be checked through the menu either.
  entry->SetSensitive(IsSensitive(1u) != 0);
  entry->AddCallback(
      WUXSelectEvent::Code,
      [](XOMEvent* event) {
        auto* item = static_cast<LayerTI*>(event->GetTarget());
        // Notification is on, so the menu runs the same tests and updates as a click on the box.
        item->SetChecked(!item->IsChecked(), 1);
      },
      EvLow, this, nullptr);
  AddSeparator(popup);
  AddPopupEntry(popup, "Properties", "@@Properties...")
      ->AddCallback(
          WUXSelectEvent::Code, [](XOMEvent* event) { static_cast<LayerTI*>(event->GetTarget())->ShowProperties(); },
          EvLow, this, nullptr);
}

void LayerTI::ShowProperties() {
  FMLayerInfo* info = FindLayer();
  if (TYRNLayer* layer = info ? info->GetLayer() : nullptr) ShowPropertiesPanel(layer);
}

void LayerTI::ActionWhenDoubleClicked() { ShowProperties(); }

// ---------------------------------------------------------------- hooks

namespace {

// The three hooks create the tree, add a file and count checked layers, in this order. The casts
// guard against a selector whose tree is of another class: adding then does nothing and the count
// is 0.
const YXTCompatibleTreeHooks kTreeHooks = {
    [](WUXParent* parent, const char* name, const WUXResList& resources,
       YXTCompatibleFileSelector* selector) -> YXTTree* { return new FileLayerT(parent, name, resources, selector); },
    [](YXTCompatibleFileSelector* selector, YXTTreeItem* root, FMGDBFile* entry, int warn) {
      if (auto* tree = dynamic_cast<FileLayerT*>(selector->GetTree()))
        tree->AddFile(root, entry, tree->PageIndex(), warn);
    },
    [](YXTCompatibleFileSelector* selector) {
      auto* tree = dynamic_cast<FileLayerT*>(selector->GetTree());
      return tree ? tree->CheckedLayerCount() : 0;
    }};

}  // namespace

// The hooks are passed by address, which holds because kTreeHooks lives as long as the program.
void InstallOverlayTree() { YXTSetCompatibleTreeHooks(&kTreeHooks); }
