// The file node's workings (its type folders, filling layer items from the file, saving and discarding, following
// its entry, its pop-up menu), the folders and the layer items with their pop-ups, and the deletion of layers.
#include "cv/viewer/filetreeitems.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/cmb/cmb.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/app/tkvapp.h"
#include "cv/attrtables/dclselect.h"
#include "cv/attrtables/yxtsswindow.h"
#include "cv/classification/metalayer.h"
#include "cv/classification/session.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/layerviewer.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/segviewer.h"
#include "cv/viewer/treepopups.h"
#include "cv/viewer/viewerpanels.h"
#include "gearkit/compat.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/yxt/yxtcustomdialog.h"
#include "wux/yxt/yxttree.h"

namespace {

// The folder slots, in the node's order, with the layer types they hold.
struct Folder {
  // Answered by the folder as its class name, since the slots other than the rasters share one C++
  // class.
  const char* className;
  // Sorts the folders in the tree, which is not the slot order: Vectors have slot 3 but kind 21,
  // so they come before Bitmaps, slot 2 with kind 22.
  int kind;
  const char* label;
  const char* icon;
  // Two layer types may share a folder; a folder with a single type repeats it. Types 170 and 172
  // both lead to slot 1.
  int types[2];
};
const Folder kFolders[TYRNFileNodeTI::kFolderSlots] = {
    {"TYRNChannelsTI", 20, "@@Rasters", "tl_bw.bmp", {2, 2}},
    {"TYRN_LUTS_TI", 23, "@LUTS_TI:Look-Up Tables", "tl_lut.bmp", {170, 172}},
    {"TYRNBitmapsTI", 22, "@@Bitmaps", "tl_bitmap.bmp", {101, 101}},
    {"TYRNVectorsTI", 21, "@@Vectors", "tl_vector.bmp", {116, 116}},
    {"TYRNSignaturesTI", 26, "@@Signatures", "tl_sig.bmp", {121, 121}},
    {"TYRNTextsTI", 27, "@@Text", "tl_text.bmp", {140, 140}},
    {"TYRN_PCTS_TI", 24, "@PCTSegs:Pseudo-Color Tables", "tl_pct.bmp", {171, 173}},
    {"TYRNOrbitsTI", 28, "@@Orbits", "tl_orbit.bmp", {160, 160}},
    {"TYRNBinariesTI", 29, "@@Binarys", "tl_binary.bmp", {180, 180}},
    {"TYRNArraysTI", 30, "@@Arrays", "tl_array.bmp", {181, 181}},
    {"TYRN_GCPS_TI", 25, "@GrndCtrlPoints:Ground Control Points", "tl_gcps.bmp", {214, 214}},
};

// Answers -1 for a type without a folder, and GetTypeFolder then gives such a layer no item. Type
// 173, for example, matches the second type of slot 6.
int SlotOf(int layerType) {
  for (int i = 0; i < TYRNFileNodeTI::kFolderSlots; ++i)
    if (kFolders[i].types[0] == layerType || kFolders[i].types[1] == layerType) return i;
  return -1;
}

// The layer item classes that add nothing but their icon.
struct PlainItem {
  // Looked up by CreateLayerItem. Types 2 and 116 are missing here because they have item classes
  // of their own.
  int type;
  const char* className;
  const char* icon;
};
const PlainItem kPlainItems[] = {
    {101, "TYRNBitmapLayerTI", "tl_bitmap.bmp"}, {121, "TYRNSIGLayerTI", "tl_sig.bmp"},
    {140, "TYRNTextLayerTI", "tl_text.bmp"},     {160, "TYRNOrbLayerTI", "tl_orbit.bmp"},
    {170, "TYRNLUTLayerTI", "tl_lut.bmp"},       {172, "TYRNLUTLayerTI", "tl_lut.bmp"},
    {171, "TYRNPCTLayerTI", "tl_pct.bmp"},       {173, "TYRNPCTLayerTI", "tl_pct.bmp"},
    {180, "TYRNBinLayerTI", "tl_binary.bmp"},    {181, "TYRNArrLayerTI", "tl_array.bmp"},
    {214, "TYRNGCPLayerTI", "tl_gcps.bmp"},
};

const char kReadOnlyMarker[] = "tl_readonly.bmp";
const char kPlainMarker[] = "tl_10x16_dots.bmp";
const char kRepresentationFiles[] = "@SymFileTI:Representation Files";

// These values travel as callback data from Bind to MenuCB, which casts them back.
enum Command { kSave, kRemove, kDelete, kNewRaster, kNewVector, kNewCombined, kNewBitmap, kNewLUT, kNewPCT, kExport };

// Only a native file whose path ends in ".sym", in either case, counts. The constructor puts such
// a file under the representation files instead of listing its layers.
bool IsSymbolFile(const FMGDBFile* entry) {
  if (entry->GetFileType() != GDB_FORMAT_NATIVE || !entry->GetPath()) return false;
  const char* dot = std::strrchr(entry->GetPath(), '.');
  return dot && strcasecmp(dot, ".sym") == 0;
}

std::string DisplayLabel(const FMGDBFile* entry) {
  // The display name is heap text owned here. The path stands in when there is none, and an empty
  // label when there is no path either.
  const HeapText name(entry->GetDisplayName());
  if (name) return name.get();
  return entry->GetPath() ? entry->GetPath() : "";
}

// The name after the last folder separator, either kind.
const char* FileNameOf(const char* path) {
  const char* name = path;
  for (const char* c = path; *c; ++c)
    if (*c == '/' || *c == '\\') name = c + 1;
  return name;
}

// Asked and told on the application's screen, where the tree is.
enum { kQuestionDialog = 2, kWarningDialog = 3 };
// Answers 1 for yes. Callers compare with 1, so closing the dialog in some other way counts as a
// refusal.
int AskYesNo(const char* text) {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  return display ? display->PopupDialog(kQuestionDialog, "@@Question", text, "@@Yes|@@No", 1)
                 : PopupQuestion(text, "@@Yes", "@@No", nullptr);
}
void Warn(const char* text) {
  WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
  if (display)
    display->PopupDialog(kWarningDialog, "@@Warning", text, "@@OK", 1);
  else
    PopupWarning(text, nullptr);
}

// Whether a layer below the object draws from the file. A map layer holds
// no use of the file's entry: the file a view shows counts one use, as a
// file only listed in the project does.
bool DrawsFrom(TYRNObject* object, int fileId) {
  if (auto* layer = dynamic_cast<TYRNMapLayer*>(object)) {
    // The port array is a new one that this code must free, hence the unique_ptr.
    std::unique_ptr<XOMArray> ports(layer->GetSourcePorts());
    for (int i = 0; i < ports->GetCount(); ++i)
      if (static_cast<TYRNMapLayerPort*>((*ports)[i])->GetFileId() == fileId) return true;
  }
  // Searches the whole tree below the object, stopping at the first layer that matches. A null
  // object has no children to visit and answers false.
  for (int i = 0; object && i < object->GetChildCount(); ++i)
    if (DrawsFrom(object->GetChild(i), fileId)) return true;
  return false;
}

// One raster layer with overviews is enough. A null file answers false.
bool HasOverviews(const TYRNFile* file) {
  for (int i = 0; file && i < file->GetChildCount(); ++i)
    if (auto* channel = dynamic_cast<TYRNRasterLayer*>(file->GetChild(i)); channel && channel->LayerHasOverviews())
      return true;
  return false;
}

bool ShownByMapLayers(TYRNProject* project, int fileId) {
  const XOMArray* maps = project ? &project->GetMaps() : nullptr;
  for (int i = 0; maps && i < maps->GetCount(); ++i)
    if (DrawsFrom(static_cast<TYRNObject*>((*maps)[i]), fileId)) return true;
  return false;
}

// Walks the segments of type 116 from number 0 until the driver answers no further one. If the
// walk fails, the trap ends it and the count reached so far stands.
int VectorSegmentCount(FILE* fp) {
  int count = 0;
  IMPTrapCallHere([&] {
    for (int s = GDBSegNext(fp, 116, 0); s > 0; s = GDBSegNext(fp, 116, s)) ++count;
  });
  return count;
}

}  // namespace

// ------------------------------------------------------------ the file node

TYRNFileNodeTI::TYRNFileNodeTI(TYRNProject* project, TYRNFileListTI* fileList, FMGDBFile* fileEntry)
    : GenericItem(fileList, project, fileEntry ? DisplayLabel(fileEntry).c_str() : "", "tl_file.bmp", 0),
      entry(fileEntry) {
  SetObject(entry);
  if (!entry) return;
  // Immediate, so the node drops its entry while the destroy event is being sent and does not keep
  // a pointer to a dead object.
  entry->AddCallback(WObjectDestroyEvent::Code, EntryCB, EvImmediate, this, nullptr);
  entry->AddCallback(JDataLayerAddedEvent::Code, EntryCB, EvImmediate, this, nullptr);
  SetEditable(0);
  if (GetOpenMode() == 1) SetIconPrefix(kReadOnlyMarker);
  const int format = entry->GetFileType();
  if ((format == GDB_FORMAT_RST && entry->GetPath()) || IsSymbolFile(entry)) {
    inRepresentationFiles = 1;
    // The group is shared by all such files of the list: the first one makes it, later ones find
    // it by its label.
    YXTTreeItem* group = fileList ? fileList->FindImmediateChildByText(kRepresentationFiles) : nullptr;
    if (!group && fileList) group = new RepresentationFilesItem(fileList, project);
    if (group) {
      // The base class was given the file list as parent, so the node leaves it before it joins
      // the group.
      fileList->Remove(this);
      group->Add(this, -1);
    }
  } else {
    // Only ordinary files show their layers; a representation file stays a single row.
    FillFromFile();
  }
  SetState(YXTExpanded, 0);
  if (YXTTree* tree = GetTree()) tree->Draw();
}

TYRNFileNodeTI::~TYRNFileNodeTI() { Detach(); }

// Lets go of folders and entry, and can run twice: EntryCB calls it when the entry dies and the
// destructor calls it again, finding only null pointers. The folder callbacks must go, or a folder
// dying later would call into a node that is gone.
void TYRNFileNodeTI::Detach() {
  for (TYRNTypesTI*& folder : folders) {
    if (folder) folder->RemoveCallback(-1, FolderGoneCB, EvAny, this, nullptr);
    folder = nullptr;
  }
  if (entry) entry->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  entry = nullptr;
}

// Null once the entry is gone or while it has no file object, so callers test it.
TYRNFile* TYRNFileNodeTI::GetFile() const { return entry ? entry->GetTYRNFile() : nullptr; }

int TYRNFileNodeTI::GetOpenMode() const { return entry ? entry->GetAccessMode() : 0; }

GDBInfo_s* TYRNFileNodeTI::DriverRecord() const {
  TYRNFile* file = GetFile();
  return file ? file->GetGDBInfo() : nullptr;
}

// Makes a folder when its first layer arrives, so a file shows only folders it needs. Answers null
// for types without a slot and for vector layers inside an RST file, which get no item.
TYRNTypesTI* TYRNFileNodeTI::GetTypeFolder(FMLayerInfo* layer) {
  if (!layer) return nullptr;
  const int type = layer->GetLayerType();
  const int slot = SlotOf(type);
  if (slot < 0 || (type == 116 && layer->IsInRSTFile())) return nullptr;
  if (!folders[slot] && GetProject()) {
    // The raster folder has a class of its own because its view menu offers grey, pseudocolour and
    // RGB displays.
    folders[slot] = slot == 0 ? new TYRNChannelsTI(this, GetProject()) : new TYRNTypesTI(this, GetProject(), slot);
    // The slot number goes along as callback data, so that FolderGoneCB knows which pointer to
    // clear when the folder is destroyed.
    folders[slot]->AddCallback(WObjectDestroyEvent::Code, FolderGoneCB, EvImmediate, this,
                               reinterpret_cast<void*>(intptr_t{slot}));
  }
  return folders[slot];
}

// Picks the item class by layer type: 2 a raster, 116 a vector, the rest from the table. A type
// found nowhere gives null. The new item is built with the folder as its parent, so the caller
// need not add it.
GenericItem* TYRNFileNodeTI::CreateLayerItem(TYRNProject* project, TYRNTypesTI* folder, FMLayerInfo* layer) {
  if (!folder || !layer) return nullptr;
  const int type = layer->GetLayerType();
  if (type == 2) return new TYRNImageLayerTI(project, folder, layer);
  if (type == 116) return new TYRNVectorLayerTI(project, folder, layer);
  for (const PlainItem& plain : kPlainItems)
    if (plain.type == type) return new TYRNPlainLayerTI(project, folder, layer, plain.className, plain.icon);
  return nullptr;
}

GenericItem* TYRNFileNodeTI::AddLayerItem(FMLayerInfo* layer) {
  TYRNTypesTI* folder = GetTypeFolder(layer);
  return folder ? CreateLayerItem(GetProject(), folder, layer) : nullptr;
}

GenericItem* TYRNFileNodeTI::AddLayerByNumber(TYRNLayer* layer) {
  if (!entry || !layer) return nullptr;
  // The event carries a layer object while the items are built on the file manager's record of it,
  // so the record is looked up by type and index.
  FMLayerInfo* info = entry->FindLayerInfo(layer->GetType(), layer->GetIndex());
  return info ? AddLayerItem(info) : nullptr;
}

// Answers the number of layers visited, not of items made: a layer whose type has no folder is
// counted too.
int TYRNFileNodeTI::FillFromFile() {
  if (!entry) return 0;
  int visited = 0;
  FMLayerIterator layers;
  layers.Start(entry, 0);
  for (FMLayerInfo* info = layers.First(); info; info = layers.Next()) {
    ++visited;
    AddLayerItem(info);
  }
  layers.Destroy();
  return visited;
}

int TYRNFileNodeTI::IsModified() {
  TYRNFile* file = GetFile();
  return file && file->GetModified();
}

// Does nothing for a node whose file object is missing; DiscardChanges behaves the same way.
void TYRNFileNodeTI::Save() {
  if (TYRNFile* file = GetFile()) file->Commit();
}

void TYRNFileNodeTI::DiscardChanges() {
  if (TYRNFile* file = GetFile()) file->DiscardChanges();
}

void TYRNFileNodeTI::EntryCB(XOMEvent* event) {
  auto* node = static_cast<TYRNFileNodeTI*>(event->GetTarget());
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // Only the death of the node's own entry ends the node.
    if (event->GetSource() != node->entry) return;
    // Detach comes first, so that nothing of the dying entry is used by ObjectGone. The return
    // keeps the code below from touching the node after it.
    node->Detach();
    node->ObjectGone();
    return;
  }
  // No item, for example for a type without a folder, means nothing changed in the tree and no
  // redraw is needed.
  if (!node->AddLayerByNumber(static_cast<JDataLayerAddedEvent*>(event)->GetLayer())) return;
  if (YXTTree* tree = node->GetTree()) {
    tree->RemakeTree();
    tree->Draw();
  }
}

void TYRNFileNodeTI::FolderGoneCB(XOMEvent* event) {
  auto* node = static_cast<TYRNFileNodeTI*>(event->GetTarget());
  const auto slot = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  // The source is compared with the slot's present folder, so a late event from a former folder
  // cannot clear the pointer to a newer one.
  if (slot < 0 || slot >= kFolderSlots || node->folders[slot] != event->GetSource()) return;
  node->folders[slot]->RemoveCallback(-1, FolderGoneCB, EvAny, node, nullptr);
  node->folders[slot] = nullptr;
}

// ------------------------------------------------------------ the menu

namespace {
// A null item is passed over. The node goes along as the callback's target and the command as its
// data, which is how one MenuCB serves all the entries.
void Bind(WUXElement* item, TYRNFileNodeTI* node, Command command, XOMEventCallback callback) {
  if (item)
    item->AddCallback(WUXSelectEvent::Code, callback, EvImmediate, node, reinterpret_cast<void*>(intptr_t{command}));
}
}  // namespace

void TYRNFileNodeTI::AddSaveItems(WUXParent* menu) {
  WUXPopupItem* save = AddPopupEntry(menu, "SaveMI", "@@Save");
  // Access mode 1 is read-only, as the constructor's icon marker shows. Save is offered only for a
  // writable file with unsaved changes.
  save->SetSensitive(GetOpenMode() != 1 && IsModified());
  Bind(save, this, kSave, MenuCB);
  if (!inRepresentationFiles) {
    // The export is the file utilities' own, on this file.
    WUXPopupItem* exportItem = AddPopupEntry(menu, "ExportMI", "@Action-TranslateExport:Translate (Export)...");
    exportItem->SetSensitive(PopupRuleHolds(this, "FileUtilityAvailable"));
    Bind(exportItem, this, kExport, MenuCB);
  }
}

// Sets the entries of the New submenu by what the file's driver can do. A read-only file, or a
// driver that can add neither channels, layers nor segments, disables the submenu as a whole. With
// no driver record the entries stay as they were made.
void TYRNFileNodeTI::SetNewSensitivity(WUXParent* submenu, WUXElement* newItem) {
  GDBInfo_s* info = DriverRecord();
  if (GetOpenMode() == 1) {
    newItem->SetSensitive(0);
    return;
  }
  if (!info) return;
  if (!info->ChanAdd && !info->CreateLayer && !info->SegCreate) {
    newItem->SetSensitive(0);
    return;
  }
  FILE* fp = entry ? entry->GetGDBFile() : nullptr;
  auto set = [&](const char* name, int on) {
    if (WUXElement* item = submenu->FindElement(name)) item->SetSensitive(on);
  };
  set("ImagePI", info->ChanAdd && PopupRuleHolds(this, "AddChannelAvailable"));
  // A limit of 0 means none. With a limit of 1 and one vector segment already in the file the
  // entry is disabled, since 1 >= 1. Without an open handle the segments cannot be counted and the
  // limit is not applied.
  const int maxLayers = info->Caps.MaxLayers;
  set("VectorPI", info->CreateLayer && !(maxLayers != 0 && fp && VectorSegmentCount(fp) >= maxLayers));
  // Combined layers live in native files only.
  set("CombinedVectorPI", entry && entry->GetFileType() == GDB_FORMAT_NATIVE);
  const int segments = info->SegCreate && info->Caps.CanModifyShapes;
  // The three kinds share one switch because NewSegment makes each of them through SegCreate.
  for (const char* name : {"BitmapPI", "LUTPI", "PCTPI"}) set(name, segments);
}

void TYRNFileNodeTI::AddFileItems(WUXParent* menu) {
  if (!inRepresentationFiles) {
    WUXPopupItem* submenu = AddPopupEntry(menu, "NewPI", "@@New");
    const struct {
      const char* name;
      const char* label;
      Command command;
    } kNew[] = {{"ImagePI", "@ImgLyr:Raster Layer...", kNewRaster},
                {"VectorPI", "@VectorLayer:Vector Layer", kNewVector},
                {"CombinedVectorPI", "@CombVecLyr:Combined Vector Layer...", kNewCombined},
                {"BitmapPI", "@BitmapLayer:Bitmap Layer", kNewBitmap},
                {"LUTPI", "@LUTLayer:LUT Layer", kNewLUT},
                {"PCTPI", "@PCTLayer:PCT Layer", kNewPCT}};
    for (const auto& n : kNew) Bind(AddPopupEntry(submenu, n.name, n.label), this, n.command, MenuCB);
    // The submenu is passed twice: once as the place where the entries are found by name, once as
    // the element to disable when nothing can be added.
    SetNewSensitivity(submenu, submenu);
  }
  Bind(AddPopupEntry(menu, "RemoveFileMI", "@@Remove"), this, kRemove, MenuCB);
  WUXPopupItem* remove = AddPopupEntry(menu, "DeleteFileMI", "@@Delete");
  remove->SetSensitive(GetOpenMode() != 1);
  Bind(remove, this, kDelete, MenuCB);
}

void TYRNFileNodeTI::BuildPopupMenu() {
  // A false answer means there is no new menu to fill, so nothing more is added.
  if (!NewTreePopup(this, popupMenu, GetTree(), "FileNodePopupMenu")) return;
  TYRNFile* file = GetFile();
  AddSaveItems(popupMenu);
  AddSeparator(popupMenu);
  AddFileItems(popupMenu);
  AddSeparator(popupMenu);
  if (!inRepresentationFiles) AddActionItem(popupMenu, "TileToolViewWindow", file);
  if (file) {
    // The row's own file; overviews are deleted only where there are some.
    AddActionItem(popupMenu, "BuildPyramids", file);
    if (WUXElement* remove = AddActionItem(popupMenu, "DeletePyramids", file))
      remove->SetSensitive(remove->IsSensitive() && HasOverviews(file));
  }
  AddSeparator(popupMenu);
  if (!inRepresentationFiles) {
    AddActionItem(popupMenu, "LaunchModeler", file);
    AddSeparator(popupMenu);
    AddActionItem(popupMenu, "Properties", file);
  }
}

// Remove and Delete can destroy the node, so nothing may read it after those calls; every case
// just breaks out and the handler ends.
void TYRNFileNodeTI::MenuCB(XOMEvent* event) {
  auto* node = static_cast<TYRNFileNodeTI*>(event->GetTarget());
  switch (static_cast<Command>(reinterpret_cast<intptr_t>(event->GetUserData()))) {
    case kSave:
      node->Save();
      break;
    case kRemove:
      node->RemoveFile();
      break;
    case kDelete:
      node->DeleteFile();
      break;
    case kNewVector:
      node->NewSegment(116);
      break;
    case kNewBitmap:
      node->NewSegment(101);
      break;
    case kNewLUT:
      node->NewSegment(170);
      break;
    case kNewPCT:
      node->NewSegment(171);
      break;
    case kNewRaster:
      if (TYRNViewerPanels().addChannelUtility) TYRNViewerPanels().addChannelUtility(node->GetFile());
      break;
    case kExport:
      // The panels are hooks that may not be installed, so they are tested before the call. The
      // node's open handle names the file to export.
      if (TYRNViewerPanels().fileUtility && node->entry)
        TYRNViewerPanels().fileUtility("ExportToNew", node->GetProject(), node->entry->GetGDBFile());
      break;
    case kNewCombined:
      node->NewCombinedLayer();
      break;
  }
}

// Makes an empty segment with a default name and a description such as "New" followed by the
// type's long name. Vectors are made as layers, the other types as segments, and a driver without
// SegCreate gets a warning instead.
void TYRNFileNodeTI::NewSegment(int layerType) {
  TYRNFile* file = GetFile();
  GDBInfo_s* info = DriverRecord();
  if (!file) return;
  const char* kind = GDBLayerTypeToLongName(layerType);
  if (!kind) kind = "";
  if (!info || !info->SegCreate) {
    const HeapText text(
        HSPrintf(NLSLookup("@BadCreateLayer:Cannot create a new %s.  Your\nfile format may not support %s creation ?"),
                 kind, kind));
    Warn(text.get());
    return;
  }
  const HeapText description(HSPrintf("%s %s", NLSLookup("@@New"), kind));
  // Stays -1 when creation fails, and then the file is not told of a new segment.
  int segment = -1;
  if (layerType == 116) {
    GDBLayer_t* layer = file->CreateLayer("NEWVEC", description.get(), nullptr);
    if (layer) segment = GDBLayer2Segment(layer);
  } else {
    segment = file->SegCreate("NEWSEG", description.get(), layerType);
  }
  if (segment > 0) file->SetNewSegmentAdded(segment);
}

void TYRNFileNodeTI::NewCombinedLayer() {
  GDBInfo_s* info = DriverRecord();
  FILE* fp = entry ? entry->GetGDBFile() : nullptr;
  if (!fp) return;
  if (!info || !info->CreateLayer) {
    Warn(
        NLSLookup("@BadCreateCombinedVectorLayer:Cannot create Combined Vector Layers.  Does your file\nformat support "
                  "Combined Vector Layer creation?"));
    return;
  }
  YXTTree* tree = GetTree();
  // Segment -1 and no map layer ask the dialog for a new combined layer; an existing one is edited
  // through EditCombinedLayers with its real segment number.
  new DCLSelect(tree ? tree->GetWindow() : nullptr, fp, -1, nullptr);
}

// Takes the file out of the project but leaves it on disk. Unsaved changes are settled first.
// Answers 1 once the file manager was told to close it, 0 when the user cancels or something
// needed is missing.
int TYRNFileNodeTI::RemoveFile() {
  TYRNFile* file = GetFile();
  if (!file || !entry) return 0;
  if (IsModified()) {
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
    // Without a display the question cannot be put, so the file stays rather than losing its
    // changes.
    if (!display) return 0;
    const HeapText message(HSPrintf(NLSLookup("@SaveModifiedFile:Do you want to save the changes to \n\"%s\" ?"),
                                    file->GetFilename() ? file->GetFilename() : ""));
    auto* dialog = new YXTCustomDialog(display, "FileModifiedD", "@ModifiedFileDetected:Modified File Detected", 1, 2,
                                       message.get(), "@@Yes|@@No|@@Cancel", 0, nullptr);
    switch (SVLAskQuestion(dialog)) {
      case 1:
        Save();
        break;
      case 2:
        DiscardChanges();
        break;
      // Cancel, or any answer other than the first two buttons, leaves file and node alone.
      default:
        return 0;
    }
  }
  FMFileManager* files = GetProject() ? GetProject()->GetFileManager() : nullptr;
  if (!files) return 0;
  // The node goes with its entry.
  files->CloseFile(entry->GetFileId(), 1);
  return 1;
}

// Deletes the file from disk, or the table or view from its database, after asking. Read-only
// files and files still in use are refused. The node itself is destroyed on the way, so callers
// must not use it after agreement.
int TYRNFileNodeTI::DeleteFile() {
  if (!entry || GetOpenMode() == 1) return 0;
  const std::string name = entry->GetPath() ? entry->GetPath() : "";
  // Another user of the file (a map layer, a window) would be left with a
  // file that no longer exists.
  if (entry->GetUseCount() > 1 || ShownByMapLayers(GetProject(), entry->GetFileId())) {
    const HeapText text(HSPrintf(
        NLSLookup("@DeleteFileInUse:'%s' is still shown by map layers or windows.\nRemove them before deleting the "
                  "file."),
        name.c_str()));
    Warn(text.get());
    return 0;
  }
  // A path beginning with "ORA:", in either case, names a database table, so the question speaks
  // of a table or view instead of a disk file.
  const char* question = strncasecmp(name.c_str(), "ORA:", 4) == 0
                             ? "@DeleteTable:Delete Table/View from database: '%s' ?"
                             : "@DeleteFileQuery:Delete File from disk: '%s' ?";
  const HeapText text(HSPrintf(NLSLookup(question), name.c_str()));
  if (AskYesNo(text.get()) != 1) return 0;
  // Format, manager, handle and number are copied into locals here because the node is deleted
  // before they are used.
  const int format = entry->GetFileType();
  FMFileManager* files = GetProject() ? GetProject()->GetFileManager() : nullptr;
  FILE* handle = entry->GetGDBFile();
  const int id = entry->GetFileId();
  delete this;
  if (!files) return 0;
  files->CloseFile(id, 0);
  IMPFatalScope trappable;
  // The handle may have been closed along with the entry. fpValidate tells whether it is still
  // open, so that it is not closed twice, and the file must be closed before it is deleted.
  IMPTrapCallHere([&] {
    if (handle && fpValidate(handle)) GDBClose(handle);
  });
  // Works from the saved format and name alone, as both node and entry may be gone by now.
  IMPTrapCallHere([&] { GDBDelete(format, name.c_str()); });
  return 1;
}

// An RST file has no layers to unfold, so a double click shows its properties. Other files open or
// close their branch.
void TYRNFileNodeTI::ActionWhenDoubleClicked() {
  if (entry && entry->GetFileType() == GDB_FORMAT_RST) {
    if (TYRNAction* properties = FindAction("Properties")) properties->Invoke(GetFile(), 0, nullptr);
    return;
  }
  SetState(GetState() == YXTExpanded ? YXTCollapsed : YXTExpanded, 1);
}

int TYRNFileNodeTI::CompareItems(YXTTreeItem* other) {
  // The group of representation files compares lower than any file, so a file sorts after it.
  if (dynamic_cast<RepresentationFilesItem*>(other)) return 1;
  auto* node = dynamic_cast<TYRNFileNodeTI*>(other);
  if (!node || !entry || !node->entry || !entry->GetPath() || !node->entry->GetPath()) return 0;
  // Files are ordered by name without folder and without regard to case: "/z/a.pix" comes before
  // "/b/c.pix".
  return strcasecmp(FileNameOf(entry->GetPath()), FileNameOf(node->entry->GetPath()));
}

// ------------------------------------------------------------ folders

TYRNTypesTI::TYRNTypesTI(TYRNFileNodeTI* node, TYRNProject* project, int slot)
    : GenericItem(node, project, kFolders[slot].label, kFolders[slot].icon, 0), slot(slot) {
  // Folders start closed, and their names are fixed labels the user cannot edit.
  SetState(YXTCollapsed, 0);
  SetEditable(0);
}

const char* TYRNTypesTI::GetClassName() const { return kFolders[slot].className; }
int TYRNTypesTI::GetKind() const { return kFolders[slot].kind; }

int TYRNTypesTI::CompareItems(YXTTreeItem* other) {
  auto* generic = dynamic_cast<GenericItem*>(other);
  if (!generic) return 0;
  // The kind decides first and the text only among equals. Rasters (20) thus come before Vectors
  // (21) and Ground Control Points (25) before Signatures (26).
  if (generic->GetKind() != GetKind()) return GetKind() < generic->GetKind() ? -1 : 1;
  return strcasecmp(GetText() ? GetText() : "", other->GetText() ? other->GetText() : "");
}

// ------------------------------------------------------------ layer items

namespace {
// A layer of type 1 stands for the whole file and takes the file's label; any other layer shows
// its full description. Missing values give an empty label.
std::string LayerLabel(FMLayerInfo* layer) {
  if (!layer) return "";
  if (layer->GetLayerType() == 1) {
    auto* file = dynamic_cast<FMGDBFile*>(layer->GetParent());
    return file ? DisplayLabel(file) : "";
  }
  const char* description = layer->GetFullDescription();
  return description ? description : "";
}
}  // namespace

TYRNLanthryLayerTI::TYRNLanthryLayerTI(TYRNProject* project, YXTTreeItem* folder, FMLayerInfo* layer, const char* icon)
    : GenericItem(folder, project, LayerLabel(layer).c_str(), icon, 0), entry(layer) {
  if (!entry) return;
  // The tree item stands for the layer object, while the item itself follows the file manager's
  // record, whose events tell of renaming and destruction.
  SetObject(entry->GetLayer());
  entry->AddCallback(WObjectDestroyEvent::Code, EntryCB, EvImmediate, this, nullptr);
  entry->AddCallback(JDescriptionChangedEvent::Code, EntryCB, EvNormal, this, nullptr);
  // A layer standing for the file, or one in a read-only file, cannot be renamed and gets no lock
  // marker here.
  if (GetLayerType() == 1 || IsReadOnly())
    SetEditable(0);
  else
    MarkLocked();
}

// The qualified call runs this class's own Detach, as the derived part of the item has already
// been destroyed.
TYRNLanthryLayerTI::~TYRNLanthryLayerTI() { TYRNLanthryLayerTI::Detach(); }

// After this the entry is null, and the getters below answer null, -1 or 0 instead of reading a
// record that is gone. A second call does nothing.
void TYRNLanthryLayerTI::Detach() {
  if (entry) entry->RemoveCallback(-1, EntryCB, EvAny, this, nullptr);
  entry = nullptr;
}

void TYRNLanthryLayerTI::MarkLocked() {
  TYRNLayer* layer = GetLayer();
  // An unlocked layer gets the dotted marker in place of the lock, so the prefix is always set and
  // an old lock sign is replaced.
  SetIconPrefix(layer && layer->IsLocked() ? kReadOnlyMarker : kPlainMarker);
}

TYRNLayer* TYRNLanthryLayerTI::GetLayer() const { return entry ? entry->GetLayer() : nullptr; }
int TYRNLanthryLayerTI::GetLayerType() const { return entry ? entry->GetLayerType() : -1; }
int TYRNLanthryLayerTI::GetLayerNumber() const { return entry ? entry->GetLayerNumber() : -1; }
FMGDBFile* TYRNLanthryLayerTI::GetFileEntry() const {
  // Null when the record's parent is not a file; GetOpenMode then answers 0.
  return entry ? dynamic_cast<FMGDBFile*>(entry->GetParent()) : nullptr;
}
int TYRNLanthryLayerTI::GetOpenMode() const {
  FMGDBFile* file = GetFileEntry();
  return file ? file->GetAccessMode() : 0;
}
int TYRNLanthryLayerTI::IsLayerModified() const {
  TYRNLayer* layer = GetLayer();
  return layer && layer->GetModified();
}

// Editing starts from the layer's own description, which may differ from the label shown. Without
// a layer the label is used.
const char* TYRNLanthryLayerTI::GetEditText() {
  TYRNLayer* layer = GetLayer();
  int real = 0;
  return layer ? layer->GetDescriptionRef(&real) : GetText();
}

void TYRNLanthryLayerTI::ActionWhenNameChanged() {
  // The edited text is written to the layer as its description; the label follows through the
  // description event in EntryCB.
  if (TYRNLayer* layer = GetLayer()) layer->SetDescription(GetText());
}

void TYRNLanthryLayerTI::ActionWhenDoubleClicked() {
  if (TYRNAction* properties = FindAction("Properties")) properties->Invoke(GetLayer(), 0, nullptr);
}

int TYRNLanthryLayerTI::CompareItems(YXTTreeItem* other) {
  auto* item = dynamic_cast<TYRNLanthryLayerTI*>(other);
  if (!item) return 0;
  // Layers of different types keep the order of their type numbers; within a type the labels are
  // compared without regard to case.
  if (item->GetLayerType() != GetLayerType()) return GetLayerType() < item->GetLayerType() ? -1 : 1;
  return strcasecmp(GetText() ? GetText() : "", other->GetText() ? other->GetText() : "");
}

void TYRNLanthryLayerTI::EntryCB(XOMEvent* event) {
  auto* item = static_cast<TYRNLanthryLayerTI*>(event->GetTarget());
  // An event from some other record, or one that arrives after Detach, does not match and is
  // dropped.
  if (event->GetSource() != item->entry) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // Callbacks and entry are let go before ObjectGone, and nothing of the item is used
    // afterwards.
    item->Detach();
    item->ObjectGone();
    return;
  }
  // The label is built anew from the record, since the event says only that the description
  // changed.
  item->SetText(LayerLabel(item->entry).c_str(), 0);
  if (YXTTree* tree = item->GetTree()) tree->Draw();
}

TYRNImageLayerTI::TYRNImageLayerTI(TYRNProject* project, YXTTreeItem* folder, FMLayerInfo* layer)
    : TYRNLanthryLayerTI(project, folder, layer, "tl_bw.bmp"), watched(GetLayer()) {
  // The layer object is watched besides the record, so that locking or unlocking it changes the
  // marker in ChangedCB.
  if (watched) watched->AddCallback(JMiscChangedEvent::Code, ChangedCB, EvUrgent, this, nullptr);
}

TYRNImageLayerTI::~TYRNImageLayerTI() { TYRNImageLayerTI::Detach(); }

void TYRNImageLayerTI::Detach() {
  // The pointer kept in watched is used, not GetLayer, so the callback is removed from the very
  // object it was put on. The base class then lets go of the record.
  if (watched) watched->RemoveCallback(-1, ChangedCB, EvAny, this, nullptr);
  watched = nullptr;
  TYRNLanthryLayerTI::Detach();
}

void TYRNImageLayerTI::ChangedCB(XOMEvent* event) {
  auto* item = static_cast<TYRNImageLayerTI*>(event->GetTarget());
  if (item->watched == event->GetSource()) item->MarkLocked();
}

TYRNVectorLayerTI::TYRNVectorLayerTI(TYRNProject* project, YXTTreeItem* folder, FMLayerInfo* layer)
    : TYRNLanthryLayerTI(project, folder, layer, "tl_vector.bmp") {
  // For any other type no layer is watched and the icon stays as the base class set it.
  if (GetLayerType() != 116) return;
  watched = GetLayer();
  if (watched) watched->AddCallback(JMetaDataChangedEvent::Code, MetaDataCB, EvLow, this, nullptr);
  UpdateIcon();
}

TYRNVectorLayerTI::~TYRNVectorLayerTI() { TYRNVectorLayerTI::Detach(); }

void TYRNVectorLayerTI::Detach() {
  if (watched) watched->RemoveCallback(-1, MetaDataCB, EvAny, this, nullptr);
  watched = nullptr;
  TYRNLanthryLayerTI::Detach();
}

void TYRNVectorLayerTI::UpdateIcon() {
  // The file layer keeps the segment's vector layer open; asking the
  // driver again would hand out another one at every change.
  auto* layer = dynamic_cast<TYRNVectorLayer*>(GetLayer());
  GDBInfo_s* info = layer ? layer->GetGDBInfo() : nullptr;
  GDBLayer_t* gdb = info && info->GetLayer ? layer->GetGDBLayer() : nullptr;
  // A driver without GetLayer, or a layer that could not be opened, leaves the icon as it is.
  if (!gdb) return;
  static const char* const kIcons[] = {"tl_vector.bmp",       "tl_vecline_topo.bmp",   "tl_vecpoly_topo.bmp",
                                       "tl_vecpnt_topo.bmp",  "tl_vecwholep_topo.bmp", "tl_vecpnt_topo.bmp",
                                       "tl_vecline_topo.bmp", "tl_vector.bmp"};
  const unsigned type = GDBGetLayerType(gdb, 0);
  // The layer type indexes the table: type 1 gives the line icon, type 2 the polygon icon, type 7
  // the plain vector icon. A number of 8 or more has no entry and changes nothing.
  if (type < sizeof kIcons / sizeof *kIcons) SetIconSuffix(kIcons[type]);
}

void TYRNVectorLayerTI::MetaDataCB(XOMEvent* event) {
  auto* item = static_cast<TYRNVectorLayerTI*>(event->GetTarget());
  if (item->watched == event->GetSource()) item->UpdateIcon();
}

// ------------------------------------------------------------ layer item menus

namespace {

// The combined-layer dialog of this program; a map layer that is not the
// dialog's own stays with its owner.
void OpenCombinedLayerDialog(WUXParent* parent, FILE* file, int segment, TYRNMapLayer* layer, int owned) {
  // A layer owned by someone else is not handed on, and the dialog then works from file and
  // segment number alone.
  if (layer && !owned) layer = nullptr;
  new DCLSelect(parent, file, segment, layer);
}

// The segment's own viewer, by its kind, under the application's display.
void ViewSegment(WUXParent* parent, TYRNLayer* layer) {
  FILE* fp = layer ? layer->GetFilePointer() : nullptr;
  if (!fp) return;
  TKVApp* app = GetTKVApp();
  // The application's display replaces the given parent when there is one; the parent serves
  // otherwise.
  if (app && app->GetDisplay()) parent = app->GetDisplay();
  HeapText title(layer->GetFullDescription());
  const char* shown = title ? title.get() : "";
  switch (layer->GetType()) {
    case GDB_SEG_GCP:
      ShowGCPSegment(parent, fp, layer->GetIndex(), shown);
      break;
    case 121:
      ShowSignatureSegment(parent, fp, layer->GetIndex(), shown);
      break;
    case 140:
      ShowTextSegment(parent, fp, layer->GetIndex(), shown);
      break;
    case 160:
      ShowOrbitSegment(parent, fp, layer->GetIndex(), shown);
      break;
    case 181:
      ShowArraySegment(parent, fp, layer->GetIndex(), shown);
      break;
    // Types without a viewer open nothing.
    default:
      break;
  }
}

const TYRNLayerItemHooks kDefaultLayerItemHooks{OpenCombinedLayerDialog, ViewSegment};
// A working copy of the hooks. The pointer below remembers what was installed and stays null while
// the defaults are in force.
TYRNLayerItemHooks gLayerItemHooks = kDefaultLayerItemHooks;
const TYRNLayerItemHooks* gLayerItemHooksInstalled = nullptr;

enum LayerCommand {
  // Layer commands count from 100 and folder commands from 200, so the two sets do not overlap:
  // the last layer command is 108, the first folder command 200.
  kSaveLayer = 100,
  kDeleteLayer,
  kViewLayer,
  kViewGrey,
  kViewPseudo,
  kTransferFile,
  kExportFile,
  kCombined,
  kViewSegment
};
enum FolderCommand {
  kSaveSelected = 200,
  kDeleteSelected,
  kViewSelected,
  kViewSelectedGrey,
  kViewSelectedPseudo,
  kViewSelectedRGB
};

// How each plain item's menu is made: its element name, what "View" does
// (0 none, 1 the layer in a map, 2 the segment's own viewer) and whether
// the file's export is offered.
struct PlainMenu {
  const char* className;
  const char* menu;
  int view;
  int exportable;
};
// Items without a row, such as TYRNBinLayerTI, get the standard menu of the base class.
const PlainMenu kPlainMenus[] = {
    {"TYRNLUTLayerTI", "LUTLayerPopupMenu", 0, 1},       {"TYRNPCTLayerTI", "PCTLayerPopupMenu", 0, 1},
    {"TYRNBitmapLayerTI", "BitmapLayerPopupMenu", 1, 1}, {"TYRNGCPLayerTI", "PCTLayerPopupMenu", 2, 1},
    {"TYRNSIGLayerTI", "PCTLayerPopupMenu", 2, 1},       {"TYRNOrbLayerTI", "PCTLayerPopupMenu", 2, 1},
    {"TYRNTextLayerTI", "PCTLayerPopupMenu", 2, 0},      {"TYRNArrLayerTI", "PCTLayerPopupMenu", 2, 0},
};

TYRNLayerViewer* ViewerOf(const GenericItem* item) {
  return item->GetProject() ? TYRNLayerViewer::GetInstance(item->GetProject()) : nullptr;
}

// The window the tree's dialogs and counters belong to.
WUXParent* TreeWindow(const GenericItem* item) {
  YXTTree* tree = item->GetTree();
  return tree ? static_cast<WUXParent*>(tree->GetWindow()) : nullptr;
}

// Whether the layer is a vector layer of the current session's mask.
bool IsSessionMask(const TYRNSession* session, const TYRNLayer* layer) {
  // The mask is either a bitmap or a vector layer of the session's class display. The bitmap is
  // looked for first, and the vector only if there is none. The layer is part of the session when
  // the mask's port has its index.
  auto* meta = dynamic_cast<TYRNMetaLayer*>(session->GetClassMetaLayer());
  if (!meta) return false;
  TYRNMapLayerPort* mask = nullptr;
  if (auto* bitmap = dynamic_cast<TYRNMapBitmapLayer*>(meta->FindMapLayer("Bitmap Mask")))
    mask = bitmap->FindPort("BitmapImage");
  else if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(meta->FindMapLayer("Vector Layer")))
    mask = vector->FindPort("Vector");
  return mask && mask->GetLayerIndex() == layer->GetIndex();
}

bool LayerInActiveSession(const TYRNLayer* layer) {
  const TYRNSession* session = TYRNSession::GetCurrent();
  // Channel and segment numbers mean something only within one file, so the session must be on the
  // same file handle before they are compared.
  if (!session || !layer || session->GetFile() != layer->GetFilePointer()) return false;
  if (layer->GetType() != 2) return IsSessionMask(session, layer);
  const int channel = layer->GetIndex();
  const char* name = layer->GetNameRef() ? layer->GetNameRef() : "";
  // A channel counts when it is an input, the training or the result channel, or when it bears one
  // of the two names given to classification images.
  return session->HasInputChannel(channel) || session->GetTrainingChannel() == channel ||
         session->GetResultChannel() == channel || std::strcmp(name, "Classified Image") == 0 ||
         std::strcmp(name, "Reference Image") == 0;
}

// Apart from type 1, only layers of native files can be deleted. Channels and vectors also need
// the driver's own function; other segments do not, as DeleteSegment removes them directly.
bool IsDeletableLayer(const TYRNLayer* layer) {
  if (!layer) return false;
  if (layer->GetType() == 1) return true;
  if (layer->GetFileType() != GDB_FORMAT_NATIVE) return false;
  GDBInfo_s* info = layer->GetGDBInfo();
  if (layer->GetType() == 2) return info && info->ChanDelete;
  if (layer->GetType() == 116) return info && info->DeleteLayer;
  return true;
}

// Deletes the channels of one file at once behind a progress counter with
// the title; their unsaved changes go first.
void DeleteChannels(WUXParent* parent, const char* title, FILE* file, const std::vector<TYRNLayer*>& channels) {
  std::vector<int> numbers;
  for (TYRNLayer* channel : channels) {
    // Done for every channel before any is deleted, since the layer objects may not outlive the
    // deletion. Their numbers are collected in the same pass for that reason.
    IMPTrapCallHere([&] { channel->DiscardChanges(); });
    numbers.push_back(channel->GetIndex());
  }
  FBDeleteChannels(parent, title, file, numbers);
}

// One segment (a vector layer or another kind) out of its file.
void DeleteSegment(TYRNLayer* layer) {
  // File and number are taken first, because the layer object cannot be asked once its segment is
  // gone.
  FILE* file = layer->GetFilePointer();
  const int number = layer->GetIndex();
  // Vector layers, and all layers of files that are not native, are deleted by the driver. The
  // other segments of a native file are taken out by segment number.
  const bool throughDriver = layer->GetFileType() != GDB_FORMAT_NATIVE || layer->GetType() == 116;
  IMPTrapCallHere([&] { layer->DiscardChanges(); });
  // A topology's link record names its layers: it goes before any of them
  // does, or the layers left would point into it.
  auto* vector = dynamic_cast<TYRNVectorLayer*>(layer);
  if (GDBLayer_t* gdb = vector ? vector->GetGDBLayer() : nullptr; gdb && gdb->psTopo)
    IMPTrapCallHere([&] { GDBUnlinkTopoLayers(gdb); });
  // The layer object goes with its segment: nothing of it is read after.
  IMPTrapCallHere([&] {
    if (throughDriver)
      GDBDeleteLayer(file, number);
    else
      IDBSegDelete(file, number);
  });
  IMPSetErrno(0);
}

// The layers of a deletion set, by number, looked up again each time: an
// earlier deletion may have taken a later entry's layer object along.
struct Pending {
  int number;
  int type;
  FILE* file;
  TYRNLayer* Current() const {
    TYRNFile* tyrn = file ? fp2TYRNFile(file) : nullptr;
    // CheckLayerRef is asked first, so a layer that went with an earlier one gives null and is
    // skipped by the callers.
    return tyrn && tyrn->CheckLayerRef(type, number) ? tyrn->GetLayerRef(type, number) : nullptr;
  }
};
std::vector<Pending> PendingOf(const TYRNDeletionSet& set) {
  std::vector<Pending> pending;
  // File, type and number are copied out while all layer objects are still alive.
  for (const auto& [number, layer] : set)
    if (layer) pending.push_back({number, layer->GetType(), layer->GetFilePointer()});
  return pending;
}

std::string Formatted(const char* key, const char* value) {
  const HeapText text(HSPrintf(NLSLookup(key), value ? value : ""));
  return text ? text.get() : "";
}

}  // namespace

// Null brings the defaults back. The structure is copied, so a later change to the caller's own
// has no effect until it is set again. The answer is the former pointer, null for the defaults,
// and can be passed back to restore it.
const TYRNLayerItemHooks* TYRNSetLayerItemHooks(const TYRNLayerItemHooks* hooks) {
  const TYRNLayerItemHooks* former = gLayerItemHooksInstalled;
  gLayerItemHooksInstalled = hooks;
  gLayerItemHooks = hooks ? *hooks : kDefaultLayerItemHooks;
  return former;
}

int IsTableLayer(TYRNLayer* layer) {
  auto* vector = dynamic_cast<TYRNVectorLayer*>(layer);
  GDBLayer_t* gdb = vector ? vector->GetGDBLayer() : nullptr;
  // A layer that is not a vector layer or cannot be opened counts as a table. If reading the type
  // fails, the trap gives 0, which is not a table.
  return !gdb || IMPTrapCallValue(0u, [&] { return GDBGetLayerType(gdb, 1); }) == 7;
}

namespace {

// The progress of the channel deletion under way; the driver's progress
// report carries no data of its own.
Counter_t* gDeletionCounter = nullptr;
int DeletionProgress(double fraction, const char*, void*) {
  // The counter is reached through the global, so only one deletion can report progress at a time.
  if (gDeletionCounter) CounterSetValue(gDeletionCounter, fraction);
  return 1;
}

}  // namespace

// Deletes the numbered channels in one driver call and answers what the driver returned, or 0 when
// it failed. The failure is trapped and cleared, so callers see it only through the answer.
int FBDeleteChannels(WUXParent* parent, const char* title, FILE* file, const std::vector<int>& numbers) {
  Counter_t* counter = CreateCounter(parent, title);
  gDeletionCounter = counter;
  if (counter) CounterSetValue(counter, 0);
  int done = 0;
  IMPTrapCallHere(
      [&] { done = GDBChanDelete(file, static_cast<int>(numbers.size()), numbers.data(), DeletionProgress); });
  IMPSetErrno(0);
  // Cleared before the counter closes, so that a late report finds no counter to write to.
  gDeletionCounter = nullptr;
  // A value of 1 closes the counter's window.
  if (counter) CounterSetValue(counter, 1.0);
  return done;
}

void FBFileSync(FILE* file) {
  IMPTrapCallHere([&] {
    GDBInfo_s* info = GDBGetFormatInfo(fp2type(file));
    // Skipped for a format without a Sync function and for a file whose flag is not set. Any
    // failure is trapped and cleared.
    if (info && info->Sync && fpTestFlag(file, 2)) {
      DebugOver(0, "<FBFileSync calling GDBSync>\n");
      GDBSync(file);
    }
  });
  IMPSetErrno(0);
}

int TYRNLanthryLayerTI::IsDeletable() const { return IsDeletableLayer(GetLayer()); }
int TYRNLanthryLayerTI::IsInActiveSession() const { return LayerInActiveSession(GetLayer()); }

void TYRNLanthryLayerTI::AddSaveDeleteItems(WUXParent* menu) {
  WUXElement* save = AddCommand(menu, "SaveMI", "@@Save", kSaveLayer);
  WUXElement* remove = AddCommand(menu, "DeleteLayerMI", "@@Delete", kDeleteLayer);
  // Save needs a writable file and a changed layer. Delete is shown for each writable layer;
  // whether the format allows it is checked in DeleteLayer, which then explains the refusal.
  save->SetSensitive(!IsReadOnly() && IsLayerModified());
  remove->SetSensitive(!IsReadOnly());
}

void TYRNLanthryLayerTI::AddExportMenu(WUXParent* menu) {
  WUXPopupItem* submenu = AddPopupEntry(menu, "ExportPopup", "@ExportSaveAs:Export (Save As)");
  // Both exports need the file utility to be installed as well as the rule that permits it.
  const int available = TYRNViewerPanels().fileUtility && PopupRuleHolds(this, "FileUtilityAvailable");
  AddCommand(submenu, "TransferTI", "@ExistingFileExport:To Existing File", kTransferFile)->SetSensitive(available);
  AddCommand(submenu, "ExportTI", "@NewFileExport:To New File", kExportFile)->SetSensitive(available);
}

void TYRNLanthryLayerTI::BuildPopupMenu() {
  if (!NewTreePopup(this, popupMenu, GetTree(), "StandardDefaultPopupMenu")) return;
  AddSaveDeleteItems(popupMenu);
  AddSeparator(popupMenu);
  AddActionItem(popupMenu, "Properties", GetLayer());
}

void TYRNPlainLayerTI::BuildPopupMenu() {
  const PlainMenu* shape = nullptr;
  for (const PlainMenu& row : kPlainMenus)
    if (std::strcmp(row.className, className) == 0) shape = &row;
  if (!shape) {
    TYRNLanthryLayerTI::BuildPopupMenu();
    return;
  }
  if (!NewTreePopup(this, popupMenu, GetTree(), shape->menu)) return;
  AddSaveDeleteItems(popupMenu);
  AddSeparator(popupMenu);
  if (shape->view) {
    WUXElement* view = AddCommand(popupMenu, "ViewPI", "@@View", shape->view == 1 ? kViewLayer : kViewSegment);
    // A segment's viewer is a hook that can be missing, and the entry is then shown but disabled.
    // Viewing in a map needs no hook.
    if (shape->view == 2) view->SetSensitive(gLayerItemHooks.viewSegment != nullptr);
    AddSeparator(popupMenu);
  }
  if (shape->exportable) {
    AddExportMenu(popupMenu);
    AddSeparator(popupMenu);
  }
  AddActionItem(popupMenu, "Properties", GetLayer());
}

void TYRNImageLayerTI::AddViewMenu(WUXParent* menu) {
  WUXPopupItem* submenu = AddPopupEntry(menu, "ViewPopup", "@@View");
  AddCommand(submenu, "ViewGreyScaleMI", "@ViewGreyScaleMI:As Grayscale", kViewGrey);
  AddCommand(submenu, "ViewPseudocolouredMI", "@ViewPseudocoloured:As Pseudocolor", kViewPseudo);
}

void TYRNImageLayerTI::BuildPopupMenu() {
  if (!NewTreePopup(this, popupMenu, GetTree(), "ImageLayerPopupMenu")) return;
  TYRNLayer* layer = GetLayer();
  AddSaveDeleteItems(popupMenu);
  AddSeparator(popupMenu);
  AddViewMenu(popupMenu);
  AddSeparator(popupMenu);
  if (WUXElement* sheet = AddActionItem(popupMenu, "SpreadSheet", layer)) {
    // Only the native file keeps a channel's attribute table of its own.
    FILE* file = layer ? layer->GetFilePointer() : nullptr;
    // Attribute joins of the channel, where 0 also stands for no file or a failed count. The entry
    // is disabled only when there are no joins and the layer is not in a native file.
    const int joins = file ? IMPTrapCallValue(0, [&] { return GDBGetNumberJoins(file, 2, GetLayerNumber()); }) : 0;
    if (joins == 0 && (!layer || layer->GetFileType() != GDB_FORMAT_NATIVE)) sheet->SetSensitive(0);
  }
  AddExportMenu(popupMenu);
  AddActionItem(popupMenu, "HistogramStats", layer);
  AddActionItem(popupMenu, "BuildPyramids", layer);
  AddActionItem(popupMenu, "DeletePyramids", layer);
  AddSeparator(popupMenu);
  AddActionItem(popupMenu, "Properties", layer);
}

void TYRNVectorLayerTI::BuildPopupMenu() {
  if (!NewTreePopup(this, popupMenu, GetTree(), "VectorLayerPopupMenu")) return;
  TYRNLayer* layer = GetLayer();
  AddSaveDeleteItems(popupMenu);
  AddSeparator(popupMenu);
  // A table with records has nothing to draw.
  auto* vector = dynamic_cast<TYRNVectorLayer*>(layer);
  GDBLayer_t* gdb = vector ? vector->GetGDBLayer() : nullptr;
  // 0 when the layer cannot be opened or the count fails. View is then offered even for a table.
  const int shapes = gdb ? IMPTrapCallValue(0, [&] { return GDBGetNumShapes(gdb); }) : 0;
  AddCommand(popupMenu, "ViewPI", "@@View", kViewLayer)->SetSensitive(!(IsTableLayer(layer) && shapes > 0));
  AddSeparator(popupMenu);
  AddActionItem(popupMenu, "SpreadSheet", nullptr);
  AddExportMenu(popupMenu);
  AddSeparator(popupMenu);
  AddActionItem(popupMenu, "Properties", layer);
  FILE* file = layer ? layer->GetFilePointer() : nullptr;
  const int combined = file ? IMPTrapCallValue(0, [&] { return GDBGetNumCmb(file, GetLayerNumber()); }) : 0;
  // Offered only for a layer that takes part in at least one combined layer, and only while the
  // dialog hook is set.
  AddCommand(popupMenu, "CombineLayerPI", "@EditComboLyrs:Edit Combined Layers...", kCombined)
      ->SetSensitive(combined > 0 && gLayerItemHooks.editCombinedLayers != nullptr);
}

// Opens the combined layer dialog with a map layer of this segment. A new map layer belongs to the
// dialog; one borrowed from a spreadsheet does not, and the owned flag tells the hook which it is.
void TYRNVectorLayerTI::EditCombinedLayers(WUXParent* parent) {
  TYRNLayer* layer = GetLayer();
  FILE* file = layer ? layer->GetFilePointer() : nullptr;
  if (!file || !gLayerItemHooks.editCombinedLayers || !GetProject()) return;
  const int segment = GetLayerNumber();
  TYRNMapLayer* shown = TYRNMapLayerFactory::Instance(GetProject())->CreateVectorLayer(file, segment);
  int owned = 1;
  // A spreadsheet on the layer already has a map layer of it: the dialog
  // shares that one and must leave it to the spreadsheet.
  auto* vector = dynamic_cast<TYRNVectorLayer*>(layer);
  if (YXTSSWindow* sheet = vector ? YXTSSWindow::FindForLayer(vector->GetGDBLayer()) : nullptr) {
    // The layer made above is not needed when the spreadsheet's is used, and is destroyed here
    // because nothing else holds it.
    if (shown) shown->DestroyNow();
    shown = sheet->GetLayerObject();
    owned = 0;
  }
  gLayerItemHooks.editCombinedLayers(parent, file, segment, shown, owned);
}

void TYRNVectorLayerTI::RunCommand(int command) {
  if (command == kCombined) {
    EditCombinedLayers(TreeWindow(this));
    return;
  }
  // Commands common to all layer items are left to the base class.
  TYRNLanthryLayerTI::RunCommand(command);
}

void TYRNLanthryLayerTI::AddToMap() {
  TYRNLayer* layer = GetLayer();
  if (!layer || !GetProject()) return;
  // Shows the busy cursor until the function returns; the two displays below do the same.
  TKVBusyCursor busy;
  GetProject()->AddFileToMap(layer->GetFilePointer(), GetLayerType(), GetLayerNumber(), 0, nullptr, nullptr);
}

void TYRNLanthryLayerTI::ShowAsPseudocolour() {
  TYRNLayer* layer = GetLayer();
  TYRNLayerViewer* viewer = ViewerOf(this);
  if (!layer || !viewer) return;
  TKVBusyCursor busy;
  viewer->ShowLayerWindow(layer->GetFilePointer(), GetLayerNumber());
}

void TYRNLanthryLayerTI::ShowAsGreyscale() {
  TYRNLayer* layer = GetLayer();
  TYRNLayerViewer* viewer = ViewerOf(this);
  if (!layer || !viewer) return;
  TKVBusyCursor busy;
  viewer->ShowGreyLevelLayer(layer->GetFilePointer(), GetLayerNumber());
}

void TYRNLanthryLayerTI::DeleteFromMenu() {
  // Node, folder and slot are found before the deletion, because the item and its parent links may
  // be gone after it.
  auto* node = dynamic_cast<TYRNFileNodeTI*>(GetParent() ? GetParent()->GetParent() : nullptr);
  auto* folder = dynamic_cast<TYRNTypesTI*>(GetParent());
  const int slot = folder ? folder->GetSlot() : -1;
  // The item is gone once its layer went.
  if (!DeleteLayer(-1) || !node || slot < 0) return;
  // The folder is fetched again by slot, as it may itself have gone meanwhile. Only an empty one
  // is removed.
  folder = node->GetFolderSlot(slot);
  if (!folder || folder->GetCount() > 0) return;
  // Kept for the redraw, since the folder cannot be asked after its destruction.
  YXTTree* tree = folder->GetTree();
  // Told as it goes, so that the node lets go of its slot.
  folder->DestroyNow();
  if (tree) {
    tree->RemakeTree();
    tree->Draw();
  }
}

void TYRNLanthryLayerTI::RunCommand(int command) {
  switch (command) {
    case kSaveLayer:
      if (TYRNLayer* layer = GetLayer()) layer->Commit();
      break;
    case kDeleteLayer:
      DeleteFromMenu();
      break;
    case kViewLayer:
      AddToMap();
      break;
    case kViewGrey:
      ShowAsGreyscale();
      break;
    case kViewPseudo:
      ShowAsPseudocolour();
      break;
    case kViewSegment:
      if (gLayerItemHooks.viewSegment && GetLayer()) gLayerItemHooks.viewSegment(TreeWindow(this), GetLayer());
      break;
    case kTransferFile:
    case kExportFile: {
      FMGDBFile* file = GetFileEntry();
      // Both exports act on the whole file of the layer; the command only chooses the utility's
      // mode.
      if (TYRNViewerPanels().fileUtility && file)
        TYRNViewerPanels().fileUtility(command == kTransferFile ? "Transfer" : "ExportToNew", GetProject(),
                                       file->GetGDBFile());
      break;
    }
    default:
      break;
  }
}

// Puts the layer, and the layers tied to it by topology, into the set and answers the names of the
// others for the question, such as 'Nodes' or 'Areas' and 'Nodes'. An empty text means the layer
// goes alone.
std::string TYRNLanthryLayerTI::CollectLinkedTopoLayers(TYRNLayer* layer, TYRNDeletionSet* set) {
  if (!layer || !set) return "";
  auto* vector = dynamic_cast<TYRNVectorLayer*>(layer);
  GDBLayer_t* gdb = vector ? vector->GetGDBLayer() : nullptr;
  const int kind = gdb ? IMPTrapCallValue(0, [&] { return GDBIsTopoLayer(gdb); }) : 0;
  // A layer of the active session, or one that is not of an arc, area or node kind, is entered by
  // itself.
  if (LayerInActiveSession(layer) || kind < GDB_TOPO_ARCS || kind > GDB_TOPO_NODES) {
    set->emplace(layer->GetIndex(), layer);
    return "";
  }
  IMPTrapCallHere([&] {
    // The layer is passed in the place of its own kind and the others are left null for the
    // library to find. Whether that worked is seen from psTopo, which stays null when there is no
    // link.
    GDBLinkTopoLayers(kind == GDB_TOPO_ARCS ? gdb : nullptr, kind == GDB_TOPO_NODES ? gdb : nullptr,
                      kind == GDB_TOPO_AREAS ? gdb : nullptr);
  });
  const GDBTopoLink* link = gdb->psTopo;
  if (!link) {
    set->emplace(layer->GetIndex(), layer);
    return "";
  }
  const int own = GDBLayer2Segment(gdb);
  set->emplace(own, layer);
  std::string text;
  for (GDBLayer_t* other : {link->psArcLayer, link->psAreaLayer, link->psNodeLayer}) {
    const int segment = other ? GDBLayer2Segment(other) : -1;
    // Skips kinds the topology lacks and the layer itself, which is among the three and is already
    // in the set.
    if (segment <= 0 || segment == own) continue;
    TYRNFile* file = fp2TYRNFile(other->fp);
    TYRNLayer* linked = file ? file->GetLayerRef(116, segment) : nullptr;
    // A linked segment without a layer object in the file is neither named nor deleted.
    if (!linked) continue;
    set->emplace(segment, linked);
    const HeapText description(linked->GetFullDescription());
    const std::string name = description ? description.get() : "";
    if (text.empty()) {
      text = "'" + name + "'";
    } else {
      const HeapText joined(HSPrintf("%s and '%s'", text.c_str(), name.c_str()));
      text = joined ? joined.get() : text;
    }
  }
  return text;
}

// With -1 the user is asked first; any other number skips the question and appears in the progress
// title. Either way it is the item's own layer that goes. Answers 1 after the deletion was run, 0
// on refusal.
int TYRNLanthryLayerTI::DeleteLayer(int number) {
  TYRNLayer* layer = GetLayer();
  if (!layer) return 0;
  if (!IsDeletable()) {
    Warn(
        NLSLookup("@NotAbleToDeleteLayer:Cannot delete the selected layer because the\nfile format may not support "
                  "layer deletion."));
    return 0;
  }
  const int inSession = IsInActiveSession();
  const HeapText described(layer->GetFullDescription(1, 1));
  // Points into the heap text above, which must live until the questions are built.
  const char* description = described ? described.get() : "";
  WUXParent* window = TreeWindow(this);
  // Channels go through the driver with a counter and have no topology, so they are finished here;
  // everything below deals with segments.
  if (GetLayerType() == 2) {
    if (number == -1) {
      const std::string question = Formatted(
          inSession ? "@DeleteImageLayerQueryWithNote:Delete image layer '%s' from file?\nNOTE: this layer is part of "
                      "a currently active classification session."
                    : "@DeleteImageLayerQuery:Delete image layer '%s' from file?",
          description);
      if (AskYesNo(question.c_str()) != 1) return 0;
    }
    const HeapText title(
        HSPrintf(NLSLookup("@DoingDelImage:Deleting image channel %d ..."), number == -1 ? layer->GetIndex() : number));
    // The item goes with the channel: nothing of it is read after this.
    FILE* file = layer->GetFilePointer();
    DeleteChannels(window, title.get(), file, {layer});
    // On the disk at once, as a selection's deletion is: the file stays
    // open while views show it, and what was deleted must not come back.
    FBFileSync(file);
    return 1;
  }
  TYRNDeletionSet set;
  // Collected before the question, which has to name the layers that go along.
  const std::string linked = CollectLinkedTopoLayers(layer, &set);
  if (number == -1) {
    std::string question;
    if (inSession) {
      question = Formatted(
          "@DeleteLayerQueryWithNote:Delete layer '%s' from file?\nNOTE: this layer is part of a currently active "
          "classification session.",
          description);
    } else if (!linked.empty()) {
      const std::string also = Formatted("This will also delete layer %s.", linked.c_str());
      const HeapText text(
          HSPrintf(NLSLookup("@DeleteLayerQueryTopo:Delete layer '%s' from file?\n%s"), description, also.c_str()));
      question = text ? text.get() : "";
    } else {
      question = Formatted("@DeleteLayerQuery:Delete layer '%s' from file?", description);
    }
    if (AskYesNo(question.c_str()) != 1) return 0;
  }
  for (const Pending& entry : PendingOf(set)) {
    // A layer taken along by an earlier deletion is no longer found and is passed over. The file
    // is written after each entry all the same.
    if (TYRNLayer* current = entry.Current()) DeleteSegment(current);
    FBFileSync(entry.file);
  }
  return 1;
}

// ------------------------------------------------------------ folder menus

void TYRNTypesTI::BuildMultiSelectionPopupMenu() {
  if (!NewTreePopup(this, popupMenu, GetTree(), "ImageLayerPopupMenu")) return;
  AddCommand(popupMenu, "SaveMI", "@@Save", kSaveSelected);
  AddCommand(popupMenu, "DeleteLayerMI", "@@Delete", kDeleteSelected);
  AddSeparator(popupMenu);
  // The raster folder overrides this call and puts a submenu here in place of the single entry.
  AddViewItem(popupMenu);
}

void TYRNTypesTI::AddViewItem(WUXParent* menu) {
  if (menu) AddCommand(menu, "ViewTI", "@@View", kViewSelected);
}

void TYRNChannelsTI::AddViewItem(WUXParent* menu) {
  if (!menu) return;
  WUXPopupItem* submenu = AddPopupEntry(menu, "ViewPopup", "@@View");
  YXTTree* tree = GetTree();
  // RGB needs one channel for each of three colours, so the entry appears only when exactly three
  // rows are selected.
  if (tree && tree->GetSelectionCount() == 3) AddCommand(submenu, "ViewRGBMI", "@ViewRGB:As RGB", kViewSelectedRGB);
  AddCommand(submenu, "ViewGreyScaleMI", "@ViewGreyScaleMI:As Grayscale", kViewSelectedGrey);
  AddCommand(submenu, "ViewPseudocolouredMI", "@ViewPseudocoloured:As Pseudocolor", kViewSelectedPseudo);
}

std::vector<TYRNLanthryLayerTI*> TYRNTypesTI::SelectedLayerItems() const {
  std::vector<TYRNLanthryLayerTI*> items;
  YXTTree* tree = GetTree();
  YXTTreeItem** selection = tree ? tree->GetSelection() : nullptr;
  // The selection is a list ended by null and belongs to the whole tree. Selected rows that are
  // not layers, such as folders or files, are left out.
  for (int i = 0; selection && selection[i]; ++i)
    if (auto* item = dynamic_cast<TYRNLanthryLayerTI*>(selection[i])) items.push_back(item);
  return items;
}

void TYRNTypesTI::SaveSelected() {
  for (TYRNLanthryLayerTI* item : SelectedLayerItems())
    if (TYRNLayer* layer = item->GetLayer()) layer->Commit();
}

void TYRNTypesTI::ViewSelected() {
  for (TYRNLanthryLayerTI* item : SelectedLayerItems()) item->AddToMap();
}

void TYRNChannelsTI::ViewSelectedAs(int pseudocolour) {
  for (TYRNLanthryLayerTI* item : SelectedLayerItems()) {
    if (pseudocolour)
      item->ShowAsPseudocolour();
    else
      item->ShowAsGreyscale();
  }
}

void TYRNChannelsTI::ViewAsRGB() {
  const std::vector<TYRNLanthryLayerTI*> items = SelectedLayerItems();
  // The menu counted selected rows, while here only layer items count, so the number is checked
  // again.
  if (items.size() < 3 || !GetProject()) return;
  int guns[3] = {1, 2, 3};
  for (int i = 0; i < 3; ++i)
    if (TYRNLayer* layer = items[i]->GetLayer()) guns[i] = layer->GetIndex();
  // The first item gives the file in which the three channel numbers are looked up, so without its
  // layer nothing can be shown.
  TYRNLayer* first = items[0]->GetLayer();
  if (!first) return;
  TKVBusyCursor busy;
  TYRNLayerViewer::GetInstance(GetProject())->ShowChannelWindow(first->GetFilePointer(), guns[0], guns[1], guns[2]);
}

void TYRNTypesTI::CollectSelectedLayers(const std::vector<TYRNLanthryLayerTI*>& items, TYRNDeletionSet* set) {
  for (TYRNLanthryLayerTI* item : items) {
    TYRNLayer* layer = item ? item->GetLayer() : nullptr;
    // Layers that cannot be deleted are dropped silently, so the question names only those that
    // can go.
    if (layer && IsDeletableLayer(layer)) set->emplace(layer->GetIndex(), layer);
  }
}

void TYRNTypesTI::CollectLinkedTopoLayers(const TYRNDeletionSet& set, TYRNDeletionSet* linked) {
  for (const auto& [number, layer] : set) {
    if (!layer || layer->GetType() != 116) continue;
    TYRNDeletionSet topology;
    TYRNLanthryLayerTI::CollectLinkedTopoLayers(layer, &topology);
    // Keeps only layers the user did not select: with 4 selected and a topology of 4, 5 and 6, the
    // linked set receives 5 and 6.
    for (const auto& [other, otherLayer] : topology)
      if (!set.count(other)) linked->emplace(other, otherLayer);
  }
}

std::string TYRNTypesTI::FormatLayerNumbers(const TYRNDeletionSet& set) {
  std::string text;
  int written = 0;
  for (const auto& entry : set) {
    // At most 11 numbers are written. Eleven layers are listed in full; with twelve the text ends
    // in "..." directly after the eleventh.
    if (written == 11) return text + "...";
    text += (written ? ", " : "") + std::to_string(entry.first);
    ++written;
  }
  return text;
}

// Deletes the selected layers that can be deleted, together with the layers their topology ties to
// them, after a single question. Answers the number of layers handed to deletion, and 0 when
// nothing qualifies or the user declines.
int TYRNTypesTI::DeleteSelected() {
  TYRNDeletionSet set;
  CollectSelectedLayers(SelectedLayerItems(), &set);
  if (set.empty()) return 0;
  TYRNDeletionSet linked;
  CollectLinkedTopoLayers(set, &linked);
  std::string question = Formatted("@DeleteLayersQuery:Deleting layers %s from file?", FormatLayerNumbers(set).c_str());
  if (!linked.empty()) {
    question += Formatted("\nThis will also delete layer %s.", FormatLayerNumbers(linked).c_str());
    // The linked layers join the set only after both texts are made, so that each number is named
    // in the right sentence.
    set.insert(linked.begin(), linked.end());
  }
  if (AskYesNo(question.c_str()) != 1) return 0;
  WUXParent* window = TreeWindow(this);
  // From here on the set's layer pointers are not used; each layer is looked up again when its
  // turn comes.
  const std::vector<Pending> pending = PendingOf(set);
  int deleted = 0;
  bool channelsDone = false;
  // Every entry the question named goes; the channels all at once, where
  // the first of them stands.
  for (const Pending& entry : pending) {
    if (entry.type == 2) {
      if (channelsDone) continue;
      channelsDone = true;
      std::vector<TYRNLayer*> channels;
      for (const Pending& other : pending)
        if (other.type == 2 && other.file == entry.file)
          if (TYRNLayer* channel = other.Current()) channels.push_back(channel);
      if (channels.empty()) continue;
      DeleteChannels(window, NLSLookup("@FBMain-DeleteCounter:Deleting image channel(s)..."), entry.file, channels);
      deleted += static_cast<int>(channels.size());
    } else if (TYRNLayer* layer = entry.Current()) {
      DeleteSegment(layer);
      ++deleted;
    }
    FBFileSync(entry.file);
  }
  return deleted;
}

void TYRNTypesTI::RunCommand(int command) {
  switch (command) {
    case kSaveSelected:
      SaveSelected();
      break;
    case kDeleteSelected:
      DeleteSelected();
      break;
    case kViewSelected:
      ViewSelected();
      break;
    default:
      break;
  }
}

void TYRNChannelsTI::RunCommand(int command) {
  switch (command) {
    case kViewSelectedGrey:
      ViewSelectedAs(0);
      break;
    case kViewSelectedPseudo:
      ViewSelectedAs(1);
      break;
    case kViewSelectedRGB:
      ViewAsRGB();
      break;
    default:
      // Save, delete and the plain view are common to all folders.
      TYRNTypesTI::RunCommand(command);
  }
}

// ------------------------------------------------------------ the seam

void TYRNInstallFileTreeItems() {
  // Static because the project view is given its address, which must stay valid after this
  // function returns.
  static TYRNProjectViewHooks hooks{};
  // Setting null is the way to learn the hooks in force. They are copied, so the other hooks
  // survive, and a file item maker set earlier keeps its place. A second call finds its own
  // structure and changes nothing.
  if (const TYRNProjectViewHooks* former = TYRNSetProjectViewHooks(nullptr)) hooks = *former;
  if (!hooks.makeFileItem)
    hooks.makeFileItem = [](TYRNFileListTI* root, FMGDBFile* entry, int) -> GenericItem* {
      return new TYRNFileNodeTI(root->GetProject(), root, entry);
    };
  TYRNSetProjectViewHooks(&hooks);
}
