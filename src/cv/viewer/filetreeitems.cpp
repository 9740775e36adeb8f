// The file node's workings (its type folders, filling layer items from the file, saving and discarding, following
// its entry, its pop-up menu), the folders and the layer items.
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
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdbfrmts/cmb/cmb.h"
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
#include "cv/attrtables/dclselect.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/tyrnaction.h"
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
  const char* className;
  int kind;
  const char* label;
  const char* icon;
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

int SlotOf(int layerType) {
  for (int i = 0; i < TYRNFileNodeTI::kFolderSlots; ++i)
    if (kFolders[i].types[0] == layerType || kFolders[i].types[1] == layerType) return i;
  return -1;
}

// The layer item classes that add nothing but their icon.
struct PlainItem {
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

enum Command { kSave, kRemove, kDelete, kNewRaster, kNewVector, kNewCombined, kNewBitmap, kNewLUT, kNewPCT, kExport };

bool IsSymbolFile(const FMGDBFile* entry) {
  if (entry->GetFileType() != GDB_FORMAT_NATIVE || !entry->GetPath()) return false;
  const char* dot = std::strrchr(entry->GetPath(), '.');
  return dot && strcasecmp(dot, ".sym") == 0;
}

std::string DisplayLabel(const FMGDBFile* entry) {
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
    std::unique_ptr<XOMArray> ports(layer->GetSourcePorts());
    for (int i = 0; i < ports->GetCount(); ++i)
      if (static_cast<TYRNMapLayerPort*>((*ports)[i])->GetFileId() == fileId) return true;
  }
  for (int i = 0; object && i < object->GetChildCount(); ++i)
    if (DrawsFrom(object->GetChild(i), fileId)) return true;
  return false;
}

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
  entry->AddCallback(WObjectDestroyEvent::Code, EntryCB, EvImmediate, this, nullptr);
  entry->AddCallback(JDataLayerAddedEvent::Code, EntryCB, EvImmediate, this, nullptr);
  SetEditable(0);
  if (GetOpenMode() == 1) SetIconPrefix(kReadOnlyMarker);
  const int format = entry->GetFileType();
  if ((format == GDB_FORMAT_RST && entry->GetPath()) || IsSymbolFile(entry)) {
    inRepresentationFiles = 1;
    YXTTreeItem* group = fileList ? fileList->FindImmediateChildByText(kRepresentationFiles) : nullptr;
    if (!group && fileList) group = new RepresentationFilesItem(fileList, project);
    if (group) {
      fileList->Remove(this);
      group->Add(this, -1);
    }
  } else {
    FillFromFile();
  }
  SetState(YXTExpanded, 0);
  if (YXTTree* tree = GetTree()) tree->Draw();
}

TYRNFileNodeTI::~TYRNFileNodeTI() { Detach(); }

void TYRNFileNodeTI::Detach() {
  for (TYRNTypesTI*& folder : folders) {
    if (folder) folder->RemoveCallback(-1, FolderGoneCB, EvAny, this, nullptr);
    folder = nullptr;
  }
  if (entry) entry->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  entry = nullptr;
}

TYRNFile* TYRNFileNodeTI::GetFile() const { return entry ? entry->GetTYRNFile() : nullptr; }

int TYRNFileNodeTI::GetOpenMode() const { return entry ? entry->GetAccessMode() : 0; }

GDBInfo_s* TYRNFileNodeTI::DriverRecord() const {
  TYRNFile* file = GetFile();
  return file ? file->GetGDBInfo() : nullptr;
}

TYRNTypesTI* TYRNFileNodeTI::GetTypeFolder(FMLayerInfo* layer) {
  if (!layer) return nullptr;
  const int type = layer->GetLayerType();
  const int slot = SlotOf(type);
  if (slot < 0 || (type == 116 && layer->IsInRSTFile())) return nullptr;
  if (!folders[slot] && GetProject()) {
    folders[slot] = new TYRNTypesTI(this, GetProject(), slot);
    folders[slot]->AddCallback(WObjectDestroyEvent::Code, FolderGoneCB, EvImmediate, this,
                               reinterpret_cast<void*>(intptr_t{slot}));
  }
  return folders[slot];
}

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
  FMLayerInfo* info = entry->FindLayerInfo(layer->GetType(), layer->GetIndex());
  return info ? AddLayerItem(info) : nullptr;
}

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

void TYRNFileNodeTI::Save() {
  if (TYRNFile* file = GetFile()) file->Commit();
}

void TYRNFileNodeTI::DiscardChanges() {
  if (TYRNFile* file = GetFile()) file->DiscardChanges();
}

void TYRNFileNodeTI::EntryCB(XOMEvent* event) {
  auto* node = static_cast<TYRNFileNodeTI*>(event->GetTarget());
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    if (event->GetSource() != node->entry) return;
    node->Detach();
    node->ObjectGone();
    return;
  }
  if (!node->AddLayerByNumber(static_cast<JDataLayerAddedEvent*>(event)->GetLayer())) return;
  if (YXTTree* tree = node->GetTree()) {
    tree->RemakeTree();
    tree->Draw();
  }
}

void TYRNFileNodeTI::FolderGoneCB(XOMEvent* event) {
  auto* node = static_cast<TYRNFileNodeTI*>(event->GetTarget());
  const auto slot = static_cast<int>(reinterpret_cast<intptr_t>(event->GetUserData()));
  if (slot < 0 || slot >= kFolderSlots || node->folders[slot] != event->GetSource()) return;
  node->folders[slot]->RemoveCallback(-1, FolderGoneCB, EvAny, node, nullptr);
  node->folders[slot] = nullptr;
}

// ------------------------------------------------------------ the menu

namespace {
void Bind(WUXElement* item, TYRNFileNodeTI* node, Command command, XOMEventCallback callback) {
  if (item)
    item->AddCallback(WUXSelectEvent::Code, callback, EvImmediate, node, reinterpret_cast<void*>(intptr_t{command}));
}
}  // namespace

void TYRNFileNodeTI::AddSaveItems(WUXParent* menu) {
  WUXPopupItem* save = AddPopupEntry(menu, "SaveMI", "@@Save");
  save->SetSensitive(GetOpenMode() != 1 && IsModified());
  Bind(save, this, kSave, MenuCB);
  if (!inRepresentationFiles) {
    // The export is the file utilities' own, on this file.
    WUXPopupItem* exportItem = AddPopupEntry(menu, "ExportMI", "@Action-TranslateExport:Translate (Export)...");
    exportItem->SetSensitive(PopupRuleHolds(this, "FileUtilityAvailable"));
    Bind(exportItem, this, kExport, MenuCB);
  }
}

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
  const int maxLayers = info->Caps.MaxLayers;
  set("VectorPI", info->CreateLayer && !(maxLayers != 0 && fp && VectorSegmentCount(fp) >= maxLayers));
  // Combined layers live in native files only.
  set("CombinedVectorPI", entry && entry->GetFileType() == GDB_FORMAT_NATIVE);
  const int segments = info->SegCreate && info->Caps.CanModifyShapes;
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
    SetNewSensitivity(submenu, submenu);
  }
  Bind(AddPopupEntry(menu, "RemoveFileMI", "@@Remove"), this, kRemove, MenuCB);
  WUXPopupItem* remove = AddPopupEntry(menu, "DeleteFileMI", "@@Delete");
  remove->SetSensitive(GetOpenMode() != 1);
  Bind(remove, this, kDelete, MenuCB);
}

void TYRNFileNodeTI::BuildPopupMenu() {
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
      if (TYRNViewerPanels().fileUtility && node->entry)
        TYRNViewerPanels().fileUtility("ExportToNew", node->GetProject(), node->entry->GetGDBFile());
      break;
    case kNewCombined:
      node->NewCombinedLayer();
      break;
  }
}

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
  new DCLSelect(tree ? tree->GetWindow() : nullptr, fp, -1, nullptr);
}

int TYRNFileNodeTI::RemoveFile() {
  TYRNFile* file = GetFile();
  if (!file || !entry) return 0;
  if (IsModified()) {
    WUXDisplay* display = WUXDisplay::GetDefaultDisplay();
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
  const char* question = strncasecmp(name.c_str(), "ORA:", 4) == 0
                             ? "@DeleteTable:Delete Table/View from database: '%s' ?"
                             : "@DeleteFileQuery:Delete File from disk: '%s' ?";
  const HeapText text(HSPrintf(NLSLookup(question), name.c_str()));
  if (AskYesNo(text.get()) != 1) return 0;
  const int format = entry->GetFileType();
  FMFileManager* files = GetProject() ? GetProject()->GetFileManager() : nullptr;
  FILE* handle = entry->GetGDBFile();
  const int id = entry->GetFileId();
  delete this;
  if (!files) return 0;
  files->CloseFile(id, 0);
  IMPFatalScope trappable;
  IMPTrapCallHere([&] {
    if (handle && fpValidate(handle)) GDBClose(handle);
  });
  IMPTrapCallHere([&] { GDBDelete(format, name.c_str()); });
  return 1;
}

void TYRNFileNodeTI::ActionWhenDoubleClicked() {
  if (entry && entry->GetFileType() == GDB_FORMAT_RST) {
    if (TYRNAction* properties = FindAction("Properties")) properties->Invoke(GetFile(), 0, nullptr);
    return;
  }
  SetState(GetState() == YXTExpanded ? YXTCollapsed : YXTExpanded, 1);
}

int TYRNFileNodeTI::CompareItems(YXTTreeItem* other) {
  if (dynamic_cast<RepresentationFilesItem*>(other)) return 1;
  auto* node = dynamic_cast<TYRNFileNodeTI*>(other);
  if (!node || !entry || !node->entry || !entry->GetPath() || !node->entry->GetPath()) return 0;
  return strcasecmp(FileNameOf(entry->GetPath()), FileNameOf(node->entry->GetPath()));
}

// ------------------------------------------------------------ folders

TYRNTypesTI::TYRNTypesTI(TYRNFileNodeTI* node, TYRNProject* project, int slot)
    : GenericItem(node, project, kFolders[slot].label, kFolders[slot].icon, 0), slot(slot) {
  SetState(YXTCollapsed, 0);
  SetEditable(0);
}

const char* TYRNTypesTI::GetClassName() const { return kFolders[slot].className; }
int TYRNTypesTI::GetKind() const { return kFolders[slot].kind; }

int TYRNTypesTI::CompareItems(YXTTreeItem* other) {
  auto* generic = dynamic_cast<GenericItem*>(other);
  if (!generic) return 0;
  if (generic->GetKind() != GetKind()) return GetKind() < generic->GetKind() ? -1 : 1;
  return strcasecmp(GetText() ? GetText() : "", other->GetText() ? other->GetText() : "");
}

// ------------------------------------------------------------ layer items

namespace {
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
  SetObject(entry->GetLayer());
  entry->AddCallback(WObjectDestroyEvent::Code, EntryCB, EvImmediate, this, nullptr);
  entry->AddCallback(JDescriptionChangedEvent::Code, EntryCB, EvNormal, this, nullptr);
  if (GetLayerType() == 1 || IsReadOnly())
    SetEditable(0);
  else
    MarkLocked();
}

TYRNLanthryLayerTI::~TYRNLanthryLayerTI() { TYRNLanthryLayerTI::Detach(); }

void TYRNLanthryLayerTI::Detach() {
  if (entry) entry->RemoveCallback(-1, EntryCB, EvAny, this, nullptr);
  entry = nullptr;
}

void TYRNLanthryLayerTI::MarkLocked() {
  TYRNLayer* layer = GetLayer();
  SetIconPrefix(layer && layer->IsLocked() ? kReadOnlyMarker : kPlainMarker);
}

TYRNLayer* TYRNLanthryLayerTI::GetLayer() const { return entry ? entry->GetLayer() : nullptr; }
int TYRNLanthryLayerTI::GetLayerType() const { return entry ? entry->GetLayerType() : -1; }
int TYRNLanthryLayerTI::GetLayerNumber() const { return entry ? entry->GetLayerNumber() : -1; }
FMGDBFile* TYRNLanthryLayerTI::GetFileEntry() const {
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

const char* TYRNLanthryLayerTI::GetEditText() {
  TYRNLayer* layer = GetLayer();
  int real = 0;
  return layer ? layer->GetDescriptionRef(&real) : GetText();
}

void TYRNLanthryLayerTI::ActionWhenNameChanged() {
  if (TYRNLayer* layer = GetLayer()) layer->SetDescription(GetText());
}

void TYRNLanthryLayerTI::ActionWhenDoubleClicked() {
  if (TYRNAction* properties = FindAction("Properties")) properties->Invoke(GetLayer(), 0, nullptr);
}

int TYRNLanthryLayerTI::CompareItems(YXTTreeItem* other) {
  auto* item = dynamic_cast<TYRNLanthryLayerTI*>(other);
  if (!item) return 0;
  if (item->GetLayerType() != GetLayerType()) return GetLayerType() < item->GetLayerType() ? -1 : 1;
  return strcasecmp(GetText() ? GetText() : "", other->GetText() ? other->GetText() : "");
}

void TYRNLanthryLayerTI::EntryCB(XOMEvent* event) {
  auto* item = static_cast<TYRNLanthryLayerTI*>(event->GetTarget());
  if (event->GetSource() != item->entry) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    item->Detach();
    item->ObjectGone();
    return;
  }
  item->SetText(LayerLabel(item->entry).c_str(), 0);
  if (YXTTree* tree = item->GetTree()) tree->Draw();
}

TYRNImageLayerTI::TYRNImageLayerTI(TYRNProject* project, YXTTreeItem* folder, FMLayerInfo* layer)
    : TYRNLanthryLayerTI(project, folder, layer, "tl_bw.bmp"), watched(GetLayer()) {
  if (watched) watched->AddCallback(JMiscChangedEvent::Code, ChangedCB, EvUrgent, this, nullptr);
}

TYRNImageLayerTI::~TYRNImageLayerTI() { TYRNImageLayerTI::Detach(); }

void TYRNImageLayerTI::Detach() {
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
  if (!gdb) return;
  static const char* const kIcons[] = {"tl_vector.bmp",       "tl_vecline_topo.bmp",   "tl_vecpoly_topo.bmp",
                                       "tl_vecpnt_topo.bmp",  "tl_vecwholep_topo.bmp", "tl_vecpnt_topo.bmp",
                                       "tl_vecline_topo.bmp", "tl_vector.bmp"};
  const unsigned type = GDBGetLayerType(gdb, 0);
  if (type < sizeof kIcons / sizeof *kIcons) SetIconSuffix(kIcons[type]);
}

void TYRNVectorLayerTI::BuildPopupMenu() {
  if (!NewTreePopup(this, popupMenu, GetTree(), "VectorLayerPopupMenu")) return;
  AddCombinedLayerItem(popupMenu);
}

void TYRNVectorLayerTI::AddCombinedLayerItem(WUXParent* menu) {
  WUXPopupItem* item = AddPopupEntry(menu, "CombineLayerPI", "@EditComboLyrs:Edit Combined Layers...");
  FMGDBFile* file = GetFileEntry();
  FILE* fp = file ? file->GetGDBFile() : nullptr;
  const int segment = GetLayerNumber();
  int members = 0;
  if (fp) IMPTrapCallHere([&] { members = GDBGetNumCmb(fp, segment); });
  item->SetSensitive(members > 0);
  item->AddCallback(WUXSelectEvent::Code, EditCombinedCB, EvImmediate, this, nullptr);
}

void TYRNVectorLayerTI::EditCombinedCB(XOMEvent* event) {
  static_cast<TYRNVectorLayerTI*>(event->GetTarget())->EditCombinedLayers();
}

void TYRNVectorLayerTI::EditCombinedLayers() {
  FMGDBFile* file = GetFileEntry();
  FILE* fp = file ? file->GetGDBFile() : nullptr;
  if (!fp) return;
  YXTTree* tree = GetTree();
  new DCLSelect(tree ? tree->GetWindow() : nullptr, fp, GetLayerNumber(), nullptr);
}

void TYRNVectorLayerTI::MetaDataCB(XOMEvent* event) {
  auto* item = static_cast<TYRNVectorLayerTI*>(event->GetTarget());
  if (item->watched == event->GetSource()) item->UpdateIcon();
}

// ------------------------------------------------------------ the seam

void TYRNInstallFileTreeItems() {
  static TYRNProjectViewHooks hooks{};
  if (const TYRNProjectViewHooks* former = TYRNSetProjectViewHooks(nullptr)) hooks = *former;
  if (!hooks.makeFileItem)
    hooks.makeFileItem = [](TYRNFileListTI* root, FMGDBFile* entry, int) -> GenericItem* {
      return new TYRNFileNodeTI(root->GetProject(), root, entry);
    };
  TYRNSetProjectViewHooks(&hooks);
}
