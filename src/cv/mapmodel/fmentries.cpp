// The file entries' opening, committing and closing and their layer entries, the deletion of temporary files
// no one holds, and the iterators over files and layers.
#include "cv/mapmodel/fmentries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptrapcall.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/guifactory.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapmodel/tyrnaction.h"

namespace {

// Read when an entry closes, not when its file is made, so a change also affects temporary files
// already open. Files already waiting in the deletion list go regardless of it.
int gDeleteTempFiles = 1;

// Kinds a layer iterator knows beyond the layer types.
constexpr int kAnyLayer = 0;
constexpr int kAllButFile = -1;
constexpr int kJoinedChannels = 65654;

// Routes the runtime's warnings to the message centre while it lives.
struct WarningsToMessageCentre {
  // The handler is removed again when the object leaves scope, so each instance must end before
  // one that was installed earlier does.
  WarningsToMessageCentre() { InstallIMPWarningHandler(PostMessageText); }
  ~WarningsToMessageCentre() { PopIMPWarningHandler(); }
  // A copy would remove a handler in its destructor that it never installed.
  WarningsToMessageCentre(const WarningsToMessageCentre&) = delete;
  WarningsToMessageCentre& operator=(const WarningsToMessageCentre&) = delete;
};

// Temporary files closed by their entry while another holder still had
// them open, waiting for that holder to close them too.
struct TempFileToDelete {
  // Stored because deletion needs the format number and the entry has lost its file object by
  // then.
  int type;
  std::string path;
  // Compared instead of the path, so a holder that opened the file under another spelling still
  // counts.
  FMFileIdentity identity;
};

std::vector<TempFileToDelete>& TempFilesToDelete() {
  // Never destroyed: the exit function below still reads it.
  static auto* files = new std::vector<TempFileToDelete>;
  return *files;
}

// Compares by device and inode. A handle whose name has no file on disk gets an invalid identity
// and never matches. The list from fpFileList is freed here, while the handles in it stay open.
int IsOpenInGDB(const FMFileIdentity& identity) {
  void** handles = fpFileList();
  int open = 0;
  for (void** h = handles; h && *h && !open; ++h) open = FMFileIdentity::Of(fp2filename(*h)).SameAs(identity) ? 1 : 0;
  free(handles);
  return open;
}

// With force set (at exit) every waiting file goes, held or not.
void DeleteUnheldTempFiles(int force) {
  std::vector<TempFileToDelete>& files = TempFilesToDelete();
  // The index advances only past files that stay. With a held file at 0 and free ones at 1 and 2,
  // erasing number 1 moves the last one to 1, where the next round finds it.
  for (size_t i = 0; i < files.size();) {
    if (!force && IsOpenInGDB(files[i].identity)) {
      ++i;
      continue;
    }
    // Copied because erasing ends the reference into the vector. The record leaves the list before
    // the deletion, so a file that fails to delete is not tried again.
    const TempFileToDelete going = files[i];
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
    FMGDBFile::DeleteClosedFile(going.type, going.path.c_str());
  }
}

void DeleteTempFilesAtExit() { DeleteUnheldTempFiles(1); }

void KeepForDeletion(int type, const char* path) {
  // Must be taken while the file still exists. Without a valid identity the data set could not be
  // recognised among the open handles, so it is not queued.
  const FMFileIdentity identity = FMFileIdentity::Of(path);
  if (!identity.valid) return;
  TempFilesToDelete().push_back({type, path, identity});
  // Many files may be queued in one run, but the exit function is registered once.
  if (!IMPRegisteredForExit(DeleteTempFilesAtExit)) IMPAtExit(DeleteTempFilesAtExit);
}

// Counterpart of the MarkAllSeen call in FMGDBFile::Open: what is unseen here arrived during that
// open. The action may not be registered, in which case nothing opens; the value node it returns
// is freed here.
void OpenMessageCentreWhenUnseen() {
  if (GetMessageCentre()->GetUnseenCount() <= 0) return;
  TYRNAction* action = FindAction("OpenMessageCentre");
  if (action) FreeValueNode(action->Invoke(nullptr, 0, nullptr));
}

// Answers 2 for update, 1 for read and 0 for anything else, null and "w" included. Case is
// ignored, so "R+" also gives 2.
int ModeOf(const char* mode) {
  if (!mode) return 0;
  if (!strcasecmp(mode, "r+")) return 2;
  if (!strcasecmp(mode, "r")) return 1;
  return 0;
}

// Recreates a saved entry from its tree. It opens through the manager instead of constructing an
// FMGDBFile directly, so the id and the sharing of entries stay the manager's business.
TYRNObject* CreateFMGDBFile(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  if (!parent || !tree || !parent->Verify("FMFileManager") || !name) return nullptr;
  auto* manager = static_cast<FMFileManager*>(parent);
  // Serialize writes FileAccess as 1 for read-only entries and leaves it out otherwise, so a
  // missing value means update.
  const char* mode = tree->GetChild("FileAccess") && tree->GetChildAsInteger("FileAccess") == 1 ? "r" : "r+";
  HeapText fileName(_HString(IMPMunge("%s", name)));
  if (tree->GetChild("RealFile") && tree->GetChild("Filename"))
    fileName.reset(_HString(tree->GetChildAsString("Filename")));
  int id = manager->OpenFile(fileName.get(), mode);
  // Tried only when the saved path did not open. If this fails too, FindById gets an unknown id,
  // answers null, and the missing-file message follows.
  if (id == -1) id = manager->OpenFromSearchPath(fileName.get(), mode, "etc|qkstyles");
  FMGDBFile* entry = manager->FindById(id);
  if (!entry) {
    PostMessageF("@FMGDBFI-MissingFile:Missing File:\n%s", fileName.get());
    return nullptr;
  }
  if (tree->GetChild("UserVisible")) entry->SetUserVisible(tree->GetChildAsInteger("UserVisible"));
  entry->BuildLayerInfos();
  return entry;
}

}  // namespace

void FMRegisterEntryClasses() {
  GetTYRNRegistry()->RegisterClass(nullptr, "FMGDBFile", "TYRNFactoryBuilder", CreateFMGDBFile);
  // The entries build no interface, but are asked for one like any other
  // builder; their factories must be known before the first entry is.
  RegisterFileEntryFactories();
}

void SetDeleteTempFiles(int on) { gDeleteTempFiles = on; }
int GetDeleteTempFiles() { return gDeleteTempFiles; }

// Both numbers are needed, since an inode number is unique only within its device. A null or empty
// path, or one that cannot be examined, leaves valid at 0, and SameAs then never matches, not even
// another invalid identity.
FMFileIdentity FMFileIdentity::Of(const char* path) {
  FMFileIdentity identity;
  struct stat status;
  if (path && *path && DKStat(path, &status)) {
    identity.device = static_cast<uint64_t>(status.st_dev);
    identity.inode = static_cast<uint64_t>(status.st_ino);
    identity.valid = 1;
  }
  return identity;
}

// ---------------------------------------------------------------- FMGDBFile

FMGDBFile::FMGDBFile(FMFileManager* manager, int id, const char* pathOf, const char* mode, int isHidden)
    : TYRNFactoryBuilder(manager, pathOf),
      fileId(id),
      hidden(isHidden ? 1 : 0),
      userVisible(isHidden ? 0 : 1),
      path(_HString(pathOf)) {
  mcRegisterTYRNClass("FMGDBFile", "TYRNFactoryBuilder", CreateFMGDBFile);
  // A constructor cannot report failure: whoever creates the entry must check GetTYRNFile, which
  // is null when the open failed.
  OpenFile(mode);
}

FMGDBFile::FMGDBFile(FMFileManager* manager, TYRNFile* created, int id, int isHidden)
    : TYRNFactoryBuilder(manager, nullptr),
      accessMode(2),
      fileId(id),
      hidden(isHidden ? 1 : 0),
      userVisible(isHidden ? 0 : 1) {
  mcRegisterTYRNClass("FMGDBFile", "TYRNFactoryBuilder", CreateFMGDBFile);
  // The entry starts without name or path here; SetFile takes both from the file object.
  SetFile(created);
  if (created) {
    created->SetHoldTillCommit(1);
    BuildLayerInfos();
  }
}

// Only the path is freed. Detaching and closing the file belong to DestroyRespond, which runs
// while the entry is still a whole object.
FMGDBFile::~FMGDBFile() { free(path); }

void FMGDBFile::DestroyRespond() {
  CloseFile();
  TYRNFactoryBuilder::DestroyRespond();
}

TYRNFactory* FMGDBFile::CreateFactory() { return CreateRegisteredFactory("FCTRY_FMGDBFileUI"); }

void FMGDBFile::SetPath(const char* newPath) {
  // Copied before the old text is freed, because SetFile passes the entry's own path to refresh
  // the identity.
  char* copy = _HString(newPath);
  free(path);
  path = copy;
  identity = FMFileIdentity::Of(path);
  SetName(path);
}

void FMGDBFile::SetAccessMode(const char* mode) { accessMode = ModeOf(mode); }

// Opens the data set and answers its file object without attaching it; OpenFile does that through
// SetFile. Afterwards accessMode tells what was obtained, not what was asked: "r+" on a file that
// can only be read ends as 1, and a failure as 0.
TYRNFile* FMGDBFile::Open(const char* mode) {
  ::Debug("Attempting to open file %s::%s\n", path ? path : "", mode ? mode : "");
  SetAccessMode(mode);
  FILE* handle = nullptr;
  {
    IMPFatalScope notFatal;
    WarningsToMessageCentre warnings;
    // Marks older messages as seen, so that only warnings from this open can bring up the message
    // centre below.
    GetMessageCentre()->MarkAllSeen();
    handle = GDBOpen(path, mode);
    if (!handle && accessMode == 2) {
      handle = GDBOpen(path, "r");
      accessMode = 1;
    }
  }
  // Kept before anything else can replace the runtime's error text.
  openFailure = !handle && IMPErrString() ? IMPErrString() : "";
  // Runs after the block above has ended, when the warning handler has been removed again.
  OpenMessageCentreWhenUnseen();
  TYRNFile* opened = handle ? fp2TYRNFile(handle) : nullptr;
  if (!opened) accessMode = 0;
  return opened;
}

int FMGDBFile::OpenFile(const char* mode) {
  // A path refused here never reaches Open, so openFailure stays as it was and a file already
  // attached remains attached.
  if (!path || !*path || !ModeOf(mode) || !GDBTestOpen(path)) return 0;
  SetFile(Open(mode));
  if (!file) return 0;
  BuildLayerInfos();
  return 1;
}

// The one place that ties a file object to the entry: the callbacks on the former file go before
// those on the new one are added. Null merely detaches and keeps path and identity.
void FMGDBFile::SetFile(TYRNFile* newFile) {
  if (file) file->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  file = newFile;
  if (!file) return;
  // The file object's own name wins over the path given at opening. SetPath also refreshes
  // identity and object name; when the names agree it is called only if the identity is not valid
  // yet.
  const char* name = file->GetFilename();
  if (name && (!path || strcmp(path, name) != 0))
    SetPath(name);
  else if (path && !identity.valid)
    SetPath(path);
  file->AddCallback(WObjectDestroyEvent::Code, FileGoneCB, EvImmediate, this, nullptr);
  file->AddCallback(JDataLayerAddedEvent::Code, LayerAddedCB, EvImmediate, this, nullptr);
}

// The file object is going away by itself. The pointer is cleared before DestroyNow so that
// CloseFile, reached through DestroyRespond, finds no handle and does not close it again.
void FMGDBFile::FileGoneCB(XOMEvent* event) {
  auto* entry = static_cast<FMGDBFile*>(event->GetTarget());
  entry->file->RemoveCallback(-1, nullptr, EvAny, entry, nullptr);
  entry->file = nullptr;
  entry->DestroyNow();
}

// The info is added first, so listeners of the entry's own event already find the new layer among
// its children.
void FMGDBFile::LayerAddedCB(XOMEvent* event) {
  auto* entry = static_cast<FMGDBFile*>(event->GetTarget());
  TYRNLayer* layer = static_cast<JDataLayerAddedEvent*>(event)->GetLayer();
  if (!layer) return;
  entry->AddLayerInfo(layer);
  entry->SendEvent(new JDataLayerAddedEvent(layer));
}

void FMGDBFile::Commit() {
  if (file) file->Commit();
}

int FMGDBFile::CloseFile() {
  ::Debug("FMGDBFile::CloseFile()\n");
  ::Debug("      Closing file=%s with %d references\n", path ? path : "", useCount);
  FILE* handle = GetGDBFile();
  if (!handle) {
    ::Debug("Not opened ... cannot close\n");
    return 0;
  }
  // Must be read before the file is detached: without a file object GetFileType answers 200, which
  // DeleteClosedFile refuses.
  const int type = GetFileType();
  HeapText closedPath(_HString(path));
  // Detached before closing; otherwise the file object's destroy event would reach FileGoneCB and
  // destroy the entry in the middle of this method.
  SetFile(nullptr);
  // Counted before the close, while the handle is certain to be good. This entry's own reference
  // is one, so anything above that belongs to another holder.
  const int heldElsewhere = fpGetRefCount(handle) > 1;
  StringList joined = nullptr;
  if (GDBCloseJoinedLayers(handle, &joined)) {
    GDBCloseJoinFiles(joined);
  } else {
    WarningsToMessageCentre warnings;
    if (heldElsewhere) ::Debug("Closing %s in TYRN but still open in GDB.\n", closedPath.get());
    GDBClose(handle);
  }
  DestroyStringList(joined);
  ::Debug("Closed successfully\n");
  // A temporary file goes once nobody reads it any more. Another holder's
  // handle stays good until that holder closes it; the file waits for that
  // and goes at a later close or at exit.
  if (GetDeleteTempFiles() && deleteAtClose) {
    if (heldElsewhere)
      KeepForDeletion(type, closedPath.get());
    else
      DeleteClosedFile(type, closedPath.get());
  }
  // Done at every close, not just that of a temporary file, since this one may have ended the last
  // hold on a waiting file.
  DeleteUnheldTempFiles(0);
  return 1;
}

// Accepts types 1 to 199; 200 is the answer of GetFileType without a file object. The result 1
// means that deletion was attempted, not that it succeeded.
int FMGDBFile::DeleteClosedFile(int fileType, const char* pathOf) {
  if (fileType <= 0 || fileType >= 200 || !pathOf) {
    ::Debug("File not closed.  Cannot delete file that is not closed\n");
    return 0;
  }
  IMPWithoutFatal([&] { GDBDelete(fileType, pathOf); });
  return 1;
}

int FMGDBFile::GetFileType() const { return file ? file->GetFileType() : 200; }

FILE* FMGDBFile::GetGDBFile() const { return file ? file->GetFilePointer() : nullptr; }

const char* FMGDBFile::GetDescription() const { return file ? file->GetDescriptionRef(nullptr) : nullptr; }

char* FMGDBFile::GetDisplayName() const {
  if (!path || !*path) return nullptr;
  FILE* handle = GetGDBFile();
  const GDBInfo_s* info = handle ? IMPWithoutFatal([&] { return GDBGetFormatInfo(fp2type(handle)); }) : nullptr;
  if (!info) return nullptr;
  if (info->Caps.NameIsNotPath) return _HString(info->Description);
  // Up to 24 characters are shown whole. Longer paths keep their last 22 behind three dots: one of
  // 30 characters is cut at offset 8 and shown as 25.
  const size_t length = strlen(path);
  if (length <= 24) return _HString(path);
  return _HString(IMPMunge("...%s", path + length - 22));
}

GDBLayer_t* FMGDBFile::GetGDBLayer(int number) const {
  FILE* handle = GetGDBFile();
  if (!handle) return nullptr;
  GDBLayer_t* layer = nullptr;
  // If the call is trapped, layer keeps its null and the caller sees the same answer as for a
  // missing layer.
  IMPTrapCallBody([&] { layer = IMPWithoutFatal([&] { return GDBGetLayer(handle, number); }); });
  return layer;
}

ARTStyleList_t* FMGDBFile::GetRepTable(int number) const {
  GDBLayer_t* layer = GetGDBLayer(number);
  return layer ? GDBGetRepTable(layer) : nullptr;
}

int FMGDBFile::SetRepTable(int number, ARTStyleList_t* table) {
  GDBLayer_t* layer = GetGDBLayer(number);
  // A layer can only have come from an open handle, so testing it first guarantees that fpTestFlag
  // does not get null.
  if (!layer || !table || !fpTestFlag(GetGDBFile(), FPF_WRITE)) return 0;
  GDBSetRepTable(layer, table);
  return 1;
}

// Replaces all children by fresh infos: the file itself, then the image channels, then the
// segments in the order of the type table. It can be repeated without doubling them. Pointers to
// earlier infos are invalid afterwards.
void FMGDBFile::BuildLayerInfos() {
  const int built = IMPTrapCallBody([&] {
    DestroyChildren();
    if (!GetParent() || !file) return;
    new FMLayerInfo(this, file);
    FILE* handle = GetGDBFile();
    const int channels = GDBChanNum(handle);
    for (int channel = 1; channel <= channels; ++channel) {
      TYRNLayer* layer = file->GetLayerRef(GDB_LAYERTYPE_IMAGE, channel);
      if (layer) new FMLayerInfo(this, layer);
    }
    for (const GDBLayerTypeEntry* t = GDBGetTypeTable(); t->type != -1; ++t) {
      // File and image layers were handled above, and system segments get no info.
      if (t->type == GDB_LAYERTYPE_FILE || t->type == GDB_LAYERTYPE_IMAGE || t->type == GDB_SEG_SYSTEM) continue;
      // Starting from 0 yields the first segment of the type; each further call continues after
      // the number given, until the answer is no longer positive.
      for (int segment = GDBSegNext(handle, t->type, 0); segment > 0; segment = GDBSegNext(handle, t->type, segment)) {
        TYRNLayer* layer = file->GetLayerRef(t->type, segment);
        if (layer) new FMLayerInfo(this, layer);
      }
    }
  });
  // A trapped error leaves the entry without a file object. The infos still count as built, so
  // look-ups walk whatever children exist instead of answering null.
  if (!built) SetFile(nullptr);
  layerInfosBuilt = 1;
}

// Adds one info without rebuilding the rest, so pointers to existing infos stay good. Children
// that are not layer infos come first, then the infos by type and number: adding (1,2) to (1,1),
// (1,3), (5,2) puts it second.
FMLayerInfo* FMGDBFile::AddLayerInfo(TYRNLayer* layer) {
  auto* added = new FMLayerInfo(this, layer);
  XOMArray others;
  XOMArray infos;
  // The new info is already a child, made so by its constructor, and is therefore collected here
  // with the others.
  for (int i = 0; i < GetChildCount(); ++i) {
    TYRNObject* child = GetChild(i);
    if (dynamic_cast<FMLayerInfo*>(child))
      infos.Add(child);
    else
      others.Add(child);
  }
  const int count = infos.GetCount();
  auto** sorted = static_cast<FMLayerInfo**>(calloc(static_cast<size_t>(count) + 1, sizeof(FMLayerInfo*)));
  for (int i = 0; i < count; ++i) sorted[i] = static_cast<FMLayerInfo*>(infos[i]);
  // Stable, so that infos of equal type and number keep their order.
  for (int i = 1; i < count; ++i) {
    FMLayerInfo* key = sorted[i];
    int j = i - 1;
    auto after = [](const FMLayerInfo* a, const FMLayerInfo* b) {
      if (a->GetLayerType() != b->GetLayerType()) return a->GetLayerType() > b->GetLayerType();
      return a->GetLayerNumber() > b->GetLayerNumber();
    };
    while (j >= 0 && after(sorted[j], key)) {
      sorted[j + 1] = sorted[j];
      --j;
    }
    sorted[j + 1] = key;
  }
  for (int i = 0; i < count; ++i) others.Add(sorted[i]);
  free(sorted);
  ReorderChildren(&others);
  return added;
}

// Null means that the infos were never built, while an empty array means that no layer is of this
// kind.
XOMArray* FMGDBFile::GetLayerInfos(int kind) const {
  if (!layerInfosBuilt) return nullptr;
  auto* infos = new XOMArray;
  FMLayerIterator walk;
  walk.Start(const_cast<FMGDBFile*>(this), kind);
  for (FMLayerInfo* info = walk.First(); info; info = walk.Next()) infos->Add(info);
  return infos;
}

// Numbers are unique only within a type. With kind 0 or -1 the first child with that number wins,
// whatever its type.
FMLayerInfo* FMGDBFile::FindLayerInfo(int kind, int number) const {
  if (!layerInfosBuilt) return nullptr;
  FMLayerIterator walk;
  walk.Start(const_cast<FMGDBFile*>(this), kind);
  for (FMLayerInfo* info = walk.First(); info; info = walk.Next())
    if (info->GetLayerNumber() == number) return info;
  return nullptr;
}

int FMGDBFile::GetClassBits() const {
  // Exactly two bits are set, one of each pair: an ordinary entry gives 2 + 4 = 6, a hidden one
  // that the user does not see 1 + 8 = 9.
  return (hidden ? kHidden : kNotHidden) | (userVisible ? kUserVisible : kNotUserVisible);
}

int FMGDBFile::Serialize(PTNSubTree* instanceInfo) const {
  // Hidden entries are not saved with the project, nor are those without a parent.
  if (!instanceInfo || hidden || !GetParent()) return 0;
  // Opened read-only by choice although the file could be written: it
  // must reopen read-only.
  if (accessMode == 1 && path && access(path, W_OK) == 0) instanceInfo->AddChild(new PTNInteger("FileAccess", 1));
  instanceInfo->AddChild(new PTNInteger("UserVisible", userVisible));
  return 1;
}

// -------------------------------------------------------------- FMLayerInfo

FMLayerInfo::FMLayerInfo(FMGDBFile* entry, TYRNLayer* layerOf)
    : TYRNFactoryBuilder(entry, "FMLayerInfo"), layer(layerOf) {
  mcRegisterTYRNClass("FMLayerInfo", "TYRNFactoryBuilder", nullptr);
  if (!layer) return;
  layer->SetHoldTillCommit(1);
  // The layer may vanish before the info does, so the info must hear of it at once to drop its
  // pointer.
  layer->AddCallback(WObjectDestroyEvent::Code, LayerGoneCB, EvImmediate, this, nullptr);
  layer->AddCallback(JDescriptionChangedEvent::Code, DescriptionChangedCB, EvNormal, this, nullptr);
  layer->AddCallback(JDataLayerRemappedEvent::Code, DescriptionChangedCB, EvUrgent, this, nullptr);
}

FMLayerInfo::~FMLayerInfo() {
  if (layer) layer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  free(fullDescription);
}

TYRNFactory* FMLayerInfo::CreateFactory() { return CreateRegisteredFactory("FCTRY_FMFileInfoUI"); }

// The callbacks go and the pointer is cleared before DestroyNow, so the destructor does not touch
// the vanishing layer.
void FMLayerInfo::LayerGoneCB(XOMEvent* event) {
  auto* info = static_cast<FMLayerInfo*>(event->GetTarget());
  info->layer->RemoveCallback(-1, nullptr, EvAny, info, nullptr);
  info->layer = nullptr;
  info->DestroyNow();
}

// Serves both description changes and remapping. The kept text is dropped before listeners are
// told, so one that asks for it at once gets the new wording.
void FMLayerInfo::DescriptionChangedCB(XOMEvent* event) {
  auto* info = static_cast<FMLayerInfo*>(event->GetTarget());
  free(info->fullDescription);
  info->fullDescription = nullptr;
  info->SendEvent(new JDescriptionChangedEvent(info));
}

int FMLayerInfo::GetFileId() const {
  auto* entry = static_cast<FMGDBFile*>(GetParent());
  return entry ? entry->GetFileId() : -1;
}

int FMLayerInfo::GetLayerType() const { return layer ? layer->GetType() : 0; }

int FMLayerInfo::GetLayerNumber() const { return layer ? layer->GetIndex() : 0; }

const char* FMLayerInfo::GetLayerName() const { return layer ? layer->GetDescriptionRef(nullptr) : nullptr; }

// The text belongs to the info; callers must not free it or hold it past the next change of the
// description.
const char* FMLayerInfo::GetFullDescription() {
  if (!fullDescription && layer) fullDescription = layer->GetFullDescription(0, 1);
  return fullDescription;
}

FMFileManager* FMLayerInfo::GetFileManager() const {
  TYRNObject* entry = GetParent();
  return entry ? static_cast<FMFileManager*>(entry->GetParent()) : nullptr;
}

FILE* FMLayerInfo::GetGDBFile() const {
  auto* entry = static_cast<FMGDBFile*>(GetParent());
  return entry ? entry->GetGDBFile() : nullptr;
}

int FMLayerInfo::IsInRSTFile() const {
  auto* entry = static_cast<FMGDBFile*>(GetParent());
  return entry && entry->GetFileType() == GDB_FORMAT_RST ? 1 : 0;
}

// ------------------------------------------------------------- iterators

void FMFileIterator::Start(FMFileManager* managerOf, int maskOf) {
  manager = managerOf;
  mask = maskOf;
  // Set before the first child, so Next directly after Start behaves like First.
  index = -1;
  current = nullptr;
}

void FMFileIterator::Destroy() { Start(nullptr, 0); }

// Walks by child position, so adding or removing entries during a walk can make it skip or repeat
// one. At the end current is null.
FMGDBFile* FMFileIterator::Seek(int from) {
  current = nullptr;
  if (!manager) return nullptr;
  for (index = from; index < manager->GetChildCount(); ++index) {
    FMGDBFile* entry = manager->GetEntryAt(index);
    if (!entry) continue;
    const int bits = entry->GetClassBits();
    // Both bits of the entry must be in the mask. With mask 6 an ordinary entry (6) passes; a
    // hidden one marked visible has 1 + 4 = 5, of which only 4 remains, and is passed over.
    if ((bits & mask) == bits) return current = entry;
  }
  return nullptr;
}

FMGDBFile* FMFileIterator::First() { return Seek(0); }

FMGDBFile* FMFileIterator::Next() { return Seek(index + 1); }

char* FMFileIterator::CurrentName(int wantPath) const {
  if (!current) return nullptr;
  return wantPath ? _HString(current->GetPath()) : current->GetDisplayName();
}

StringList FMFileIterator::NameList(int wantPath) {
  StringList names = nullptr;
  for (FMGDBFile* entry = First(); entry; entry = Next()) {
    HeapText name(CurrentName(wantPath));
    // An entry without a display name adds an empty string, so that positions in the list still
    // match those of the walk.
    names = AddStringToList(names, name ? name.get() : "");
  }
  return names;
}

void FMLayerIterator::Start(FMGDBFile* entryOf, int kindOf) {
  entry = entryOf;
  kind = kindOf;
  index = -1;
}

void FMLayerIterator::Destroy() { Start(nullptr, 0); }

int FMLayerIterator::Matches(FMLayerInfo* info) const {
  const int type = info->GetLayerType();
  if (kind == kAnyLayer) return 1;
  if (kind == kAllButFile) return type != GDB_LAYERTYPE_FILE;
  if (kind == type) return 1;
  // Joins are looked up in the open data set at each test, not kept in the info, so a join made
  // since then is noticed.
  return kind == kJoinedChannels && type == GDB_LAYERTYPE_IMAGE &&
         GDBGetNumberJoins(entry->GetGDBFile(), GDB_LAYERTYPE_IMAGE, info->GetLayerNumber()) > 0;
}

FMLayerInfo* FMLayerIterator::Seek(int from) {
  if (!entry) return nullptr;
  for (index = from; index < entry->GetChildCount(); ++index) {
    // An entry may have children of other classes, as AddLayerInfo also allows for; the cast
    // passes over them.
    auto* info = dynamic_cast<FMLayerInfo*>(entry->GetChild(index));
    if (info && Matches(info)) return info;
  }
  return nullptr;
}

FMLayerInfo* FMLayerIterator::First() { return Seek(0); }

FMLayerInfo* FMLayerIterator::Next() { return Seek(index + 1); }
