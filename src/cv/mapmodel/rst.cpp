// The style-table kinds at work: the common table (loading, file link, release and destruction, saving, symbol
// files, classification source), then the shared, working, direct and composite tables.
#include "cv/mapmodel/rst.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/paths.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/lscfiles.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/project.h"

namespace {

// Governs how style tables are loaded, shared, saved and destroyed, and how a shape is matched to
// its key, code, style and part. A table works on its own copy of the stored style list and
// watches its file entry, because the end of that entry ends the table or cuts it loose.
// Destruction has two stages: with a manager present, DestroyNow hands over to DeleteRST until the
// deleting flag is set, and only then destroys. The shared table finds styles through a key, the
// direct one takes the shape id as style id, and the composite passes each question along its
// links until one answers.
const RSTManagerHooks* gManagerHooks = nullptr;

// Hooks without an Unregister function count as no manager, and DestroyNow then destroys at once
// instead of going through DeleteRST.
bool ManagerExists() { return gManagerHooks && gManagerHooks->Unregister; }

// The flag is a static of the calling class, so each class registers with its first object. Base
// constructors run first, which puts RST in the registry before the classes that name it as their
// super.
void RegisterClassOnce(TYRNObject* object, bool& done, const char* name, const char* super) {
  if (done) return;
  done = true;
  GetTYRNRegistry()->RegisterClass(object, name, super, nullptr);
}

}  // namespace

// Only the pointer is kept, so the hooks must outlive their installation. The former ones are
// returned so that a caller can put them back.
const RSTManagerHooks* RSTSetManagerHooks(const RSTManagerHooks* hooks) {
  const RSTManagerHooks* former = gManagerHooks;
  gManagerHooks = hooks;
  return former;
}

const RSTManagerHooks* RSTGetManagerHooks() { return gManagerHooks; }

// ---- RST ----

void RST::RegisterOnce() {
  static bool done = false;
  RegisterClassOnce(this, done, "RST", "RSTAbstract");
}

RST::RST(int isVector, const char* name, int listType) : RSTAbstract(isVector, name, listType), TKVClipBoardEntry(4) {
  RegisterOnce();
}

RST::RST(RSTAbstract* source) : RSTAbstract(source), TKVClipBoardEntry(4) { RegisterOnce(); }

RST::RST(int id, int layer) : RSTAbstract(), TKVClipBoardEntry(4) {
  RegisterOnce();
  mnUniqueId = NextUniqueId();
  fileId = id;
  layerNumber = layer;
  // The null name makes LoadFromFile reopen the file that fileId names, so fileId and layerNumber
  // must be set before this call.
  LoadFromFile(nullptr);
}

RST::RST(const char* fileName, int layer) : RSTAbstract(), TKVClipBoardEntry(4) {
  RegisterOnce();
  layerNumber = layer;
  // A null name is replaced because LoadFromFile would take it as a request to go by fileId.
  LoadFromFile(fileName ? fileName : "");
}

RST::RST(ARTStyleList_t* styleList, int copy, int listType) : RSTAbstract(styleList, copy), TKVClipBoardEntry(4) {
  RegisterOnce();
  if (mpStyleList) {
    ARTSetListType(mpStyleList, listType);
    SetModifiedFlag(ARTStyleListGetModifiedFlag(mpStyleList));
  }
}

RST::~RST() {
  ::Debug("++++++++ RST::~RST(%p)\n", static_cast<void*>(this));
  fileId = -1;
  layerNumber = 0;
}

void RST::LoadFromFile(const char* fileName) {
  FMFileManager* files = GetProjectFileManager();
  if (!files) return;
  // Both ways open a use of the file that belongs to this table and is marked in ownsFile. If
  // reopening by id fails, the given id stays but ownsFile is not set, so the table does not claim
  // a use it never opened.
  if (fileName) {
    fileId = files->OpenFile(fileName, "r+");
    ownsFile = 1;
    if (fileId == -1) return;
  } else {
    const char* name = files->GetFileName(fileId);
    if (!name) return;
    const int opened = files->OpenFile(name, "r+");
    if (opened == -1) return;
    fileId = opened;
    ownsFile = 1;
  }
  WatchFileEntry();
  if (ARTStyleList_t* stored = files->GetRepTable(fileId, layerNumber)) {
    // The stored list stays with the file manager; edits go to the copy until Save writes it back.
    // The modified flag is taken from the stored list.
    mpStyleList = ARTCopyStyleList(stored);
    ARTSetListType(mpStyleList, 0);
    mbOwnsStyleList = 1;
    SetModifiedFlag(ARTStyleListGetModifiedFlag(stored));
  }
}

// Works only for a table without a file. The id must name a file the manager knows, and a further
// use is opened under its name; on 0 the table is unchanged. No styles are read or written here.
int RST::SetFileLink(int id, int layer) {
  FMFileManager* files = GetProjectFileManager();
  const char* name = files && fileId == -1 ? files->GetFileName(id) : nullptr;
  const int opened = name ? files->OpenFile(name, "r+") : -1;
  if (opened == -1) return 0;
  fileId = opened;
  layerNumber = layer;
  ownsFile = 1;
  WatchFileEntry();
  return 1;
}

void RST::WatchFileEntry() {
  FMFileManager* files = GetProjectFileManager();
  FMGDBFile* entry = files ? files->GetEntry(fileId) : nullptr;
  if (!entry) return;
  // The former watch is dropped before the new one is set, so a table has one callback at most.
  // When the id has no entry, the existing watch stays.
  UnwatchFileEntry();
  watchedEntry = entry;
  watchedEntry->AddCallback(WObjectDestroyEvent::Code, FileEntryDestroyedCB, EvImmediate, this, nullptr);
}

void RST::UnwatchFileEntry() {
  if (!watchedEntry) return;
  watchedEntry->RemoveCallback(WObjectDestroyEvent::Code, FileEntryDestroyedCB, EvAny, this, nullptr);
  watchedEntry = nullptr;
}

void RST::FileEntryDestroyedCB(XOMEvent* event) {
  RST* table = static_cast<RST*>(static_cast<TYRNObject*>(event->GetTarget()));
  // The entry is already on its way out, so the watch is dropped and ownsFile cleared: there is no
  // use left to close.
  table->UnwatchFileEntry();
  table->ownsFile = 0;
  if (table->refCount >= 1 && table->GetRSTType() == 0) {
    // Holders keep the table, but the id now names no file and may be
    // handed to another one: the table goes on without a file.
    table->fileId = -1;
    table->SendEvent(new RSTDeletedEvent(table));
    return;
  }
  // With deleting set, DestroyNow destroys instead of turning back to DeleteRST. This is also how
  // a shared table ends after its last release has closed the file, since its count is 0 by then.
  table->deleting = 1;
  table->DestroyNow();
}

void RST::UnregisterFromManager() {
  if (ManagerExists()) gManagerHooks->Unregister(this);
}

void RST::ReleaseOne() {
  // With three holders the count falls to 2 and the table lives on; at 1 or 0 it is unregistered
  // and destroyed.
  if (refCount > 1) {
    --refCount;
    return;
  }
  UnregisterFromManager();
  deleting = 1;
  DestroyNow();
}

// The qualified call runs this class's DestroyNow even where a derived class overrides it.
void RST::Destroy() { RST::DestroyNow(); }

void RST::DestroyNow() {
  // For a managed table the first call is only a release: DeleteRST decides, and the table may
  // still be alive on return. The code that really ends a table sets deleting and calls again.
  if (ManagerExists() && !deleting) {
    Debug("++++++++ Calling RST::DeleteRST(%p)\n", static_cast<void*>(this));
    DeleteRST();
    return;
  }
  // Dropping the id makes DestroyRespond skip its closing branch. The use was closed elsewhere or
  // went with the entry, and the number may already name another file.
  if (deleting) fileId = -1;
  TYRNObject::DestroyNow();
}

void RST::DestroyRespond() {
  Debug("++++++++ RST::DestroyRespond(%p)\n", static_cast<void*>(this));
  // The watch must go before the file is closed. Closing the last use destroys the entry, and its
  // callback would otherwise start destroying this table a second time.
  UnwatchFileEntry();
  if (fileId != -1) {
    if (FMFileManager* files = GetProjectFileManager()) {
      if (ownsFile || (IsForSurround() && files->GetEntry(fileId))) files->CloseFile(fileId, 0);
    }
    fileId = -1;
  }
  RSTAbstract::DestroyRespond();
}

int RST::Save(const char* fileName, int) {
  FMFileManager* files = GetProjectFileManager();
  if (!files || !mpStyleList) return 0;
  // Without a name the table goes back to its present file and layer; with one it moves to that
  // file first. Whenever 0 is returned the modified flag is left as it was.
  const int changed = fileName && *fileName ? 1 : 0;
  if (changed && !SaveAsNewFile(files, fileName)) return 0;
  const int written = fileId == -1 ? 0 : files->SetRepTable(fileId, layerNumber, mpStyleList);
  if (!written) return 0;
  // Sent only after the write succeeded, so listeners that read the new file id find a table that
  // has been stored.
  if (changed) SendEvent(new RSTFileIdChangeEvent(this));
  SetModifiedFlag(0);
  SendEvent(new JMiscEvent(this));
  return written;
}

int RST::SaveAsNewFile(FMFileManager* files, const char* fileName) {
  // Creating the table's file empties it, so the table is written under a
  // name of its own beside the target and only a complete file takes the
  // target's place: a save that fails on the way keeps the old file.
  char* temporary = LSCTempFileNameRel(fileName);
  if (!temporary) return 0;
  // The layer number doubles as the success mark: it stays -1 if the layer cannot be made and is
  // set back to -1 if the table cannot be written.
  int number = -1;
  const int tempId = files->CreateFile(GDB_FORMAT_RST, temporary, 512, 512, 0, 1, "");
  if (tempId != -1) {
    if (FILE* handle = files->GetFileHandle(tempId)) {
      if (GDBLayer_t* layer = GDBCreateLayer(handle, GetName(), GetName(), "")) number = layer->nSegment;
    }
    if (number != -1 && !files->SetRepTable(tempId, number, mpStyleList)) number = -1;
    // The file is closed after a failure too, and in any case before its size is checked and it is
    // moved or deleted.
    files->CloseFile(tempId, 1);
  }
  // The driver puts a table into its file only once the whole text is
  // written, so an empty file is a table that was not saved.
  const bool complete = number != -1 && DKCheck(temporary) && DKSize(temporary) > 0;
  const bool replaced = complete && DKReplace(temporary, fileName);
  if (!replaced && DKCheck(temporary)) DKDelete(temporary);
  std::free(temporary);
  if (!replaced) return 0;
  if (fileId != -1) {
    // Without this, closing the last use of the old file would run the entry's callback and could
    // destroy the table in the middle of its own save.
    UnwatchFileEntry();
    files->CloseFile(fileId, 0);
    fileId = -1;
    layerNumber = -1;
  }
  fileId = files->OpenFile(fileName, "r+");
  // The new file is in place but could not be opened: the table is left without a file, with layer
  // number -1, and Save reports 0.
  if (fileId == -1) return 0;
  layerNumber = number;
  ownsFile = 1;
  WatchFileEntry();
  return 1;
}

// Symbols that already have a file are written back to it, and new ones get a file named after the
// table's own. A result of 1 says that the index was valid, not that something was written: a
// table without a file also answers 1.
int RST::CommitSymbolFile(int index, int) {
  if (!mpStyleList || index < 0 || index >= GetNumberOfSymbolFiles()) return 0;
  if (!IsNewSymbols(index)) {
    if (GDBLayer_t* layer = GetSymbolGDBLayer(GetSymbolFileName(index))) GDBSyncLayer(layer);
    if (ARTSymbolDataSet_t* record = ARTGetSymbolDataSet(mpStyleList, index)) record->modified = 0;
    SendEvent(new RSTSymbolFilesModifiedEvent(this));
    return 1;
  }
  FMFileManager* files = GetProjectFileManager();
  const char* tableFile = files && fileId != -1 ? files->GetFileName(fileId) : nullptr;
  if (!tableFile) return 1;
  // A table in roads.rst proposes roads.sym. If that name is taken, a fresh one is derived from
  // it, so an existing symbol file is not overwritten.
  char* name = IMPSetExtension(tableFile, "sym");
  if (!name) return 1;
  if (DKCheck(name)) {
    char* fresh = LSCCreateNewFilename(name);
    std::free(name);
    name = fresh;
  }
  // The fresh name may be null, in which case nothing is saved; freeing null is harmless.
  if (name) SaveAsSymbolFile(index, name);
  std::free(name);
  return 1;
}

int RST::IsWritable() const {
  if (fileId == -1) return 1;
  FMFileManager* files = GetProjectFileManager();
  if (!files) return 0;
  FILE* handle = files->GetFileHandle(fileId);
  // This looks at the open stream itself, whereas CanBeModified goes by the mode the file manager
  // has on record. A table without a file passes both tests.
  return handle && fpTestFlag(handle, FPF_WRITE) ? 1 : 0;
}

int RST::CanBeModified() const {
  if (fileId == -1) return 1;
  FMFileManager* files = GetProjectFileManager();
  return files && files->GetOpenMode(fileId) == 2 ? 1 : 0;
}

void RST::SetUserVisible(int flag) {
  RSTAbstract::SetUserVisible(flag);
  FMFileManager* files = GetProjectFileManager();
  if (files && fileId != -1) files->SetUserVisible(fileId, flag);
}

namespace {
struct TempHolder : FMTempRSTHolder {};
}  // namespace

int RST::AttachToTempFile() {
  FMFileManager* files = GetProjectFileManager();
  if (!files) return -1;
  TempHolder holder;
  // The holder carries the present file and layer in and brings the layer number back. A table
  // without a file passes -1 for both.
  holder.tempRSTFileId = fileId;
  holder.tempRSTLayer = fileId == -1 ? -1 : layerNumber;
  const int id = files->EnsureTempRSTFile(&holder);
  // An unchanged id means the table is already in that file, so its layer number and ownership
  // stay.
  if (id != -1 && id != fileId) {
    fileId = id;
    layerNumber = holder.tempRSTLayer;
    ownsFile = 1;
  }
  if (files->GetEntry(id)) WatchFileEntry();
  // The styles are written at once, so the file holds the present table and not only an empty
  // layer.
  if (id != -1 && mpStyleList) files->SetRepTable(fileId, layerNumber, mpStyleList);
  return id;
}

void RST::ReplaceStyleList(ARTStyleList_t* styleList) {
  // The old list is let go before the new one is copied, so the argument must not be the table's
  // own list. Style and part pointers taken from the old list must be fetched again afterwards.
  DestroyREPStyleList();
  mpStyleList = styleList ? ARTCopyStyleList(styleList) : nullptr;
  mbOwnsStyleList = mpStyleList ? 1 : 0;
  // Listeners run before the modified flag is set, so during this event they still see its former
  // value.
  SendEvent(new RSTStyleListModifiedEvent(this));
  SetModifiedFlag(1);
}

// The text belongs to the style list. It is valid until the source is set again or the list is
// replaced.
const char* RST::GetClassificationSource() const {
  return mpStyleList && IsClassificationRST() ? mpStyleList->clsText : nullptr;
}

int RST::SetClassificationSource(const char* source) {
  if (!mpStyleList || !IsClassificationRST()) return 0;
  // The old text is freed before the new one is duplicated, so the pointer from
  // GetClassificationSource must not be passed back in.
  std::free(mpStyleList->clsText);
  mpStyleList->clsText = source ? strdup(source) : nullptr;
  SetModifiedFlag(1);
  return 1;
}

// ---- RSTIndirect ----

void RSTIndirect::RegisterOnce() {
  static bool done = false;
  RegisterClassOnce(this, done, "RSTIndirect", "RST");
}

RSTIndirect::RSTIndirect(int isVector, const char* name, int listType) : RST(isVector, name, listType) {
  RegisterOnce();
  gtdFlag = 0;
  ::Debug("++++++++ RSTIndirect::RSTIndirect(%p)\n", static_cast<void*>(this));
}

RSTIndirect::RSTIndirect(RSTAbstract* source) : RST(source) {
  RegisterOnce();
  // Only another shared table hands its flag on; a copy made from any other kind starts at 0.
  const RST* table = source && source->IsA("RSTIndirect") ? static_cast<RST*>(source) : nullptr;
  gtdFlag = table ? table->GetGTDFlag() : 0;
  ::Debug("++++++++ RSTIndirect::RSTIndirect(%p)\n", static_cast<void*>(this));
}

RSTIndirect::RSTIndirect(int id, int layer) : RST(id, layer) {
  RegisterOnce();
  // This relies on the base constructor, which has set fileId by now.
  SetGTDFromFile();
}

RSTIndirect::RSTIndirect(const char* fileName, int layer) : RST(fileName, layer) {
  RegisterOnce();
  SetGTDFromFile();
}

RSTIndirect::RSTIndirect(ARTStyleList_t* styleList, int copy, int listType) : RST(styleList, copy, listType) {
  RegisterOnce();
  gtdFlag = 0;
  ::Debug("++++++++ RSTIndirect::RSTIndirect(%p)\n", static_cast<void*>(this));
}

RSTIndirect::~RSTIndirect() { ::Debug("++++++++ RSTIndirect::Destructor(%p)\n", static_cast<void*>(this)); }

void RSTIndirect::SetGTDFromFile() {
  ::Debug("++++++++ RSTIndirect::RSTIndirect(%p)\n", static_cast<void*>(this));
  gtdFlag = 0;
  FMFileManager* files = GetProjectFileManager();
  const char* name = files ? files->GetFileName(fileId) : nullptr;
  if (!name) return;
  GlobPtr glob(IMPFile2Glob(name, 0));
  // Letter case does not matter: both map.gtd and map.GTD give 1. A table without a file name
  // gives 0.
  gtdFlag = glob && glob->extension && !strcasecmp(glob->extension, "GTD") ? 1 : 0;
}

void RSTIndirect::DeleteRST() {
  FMFileManager* files = GetProjectFileManager();
  const bool hasEntry = files && fileId != -1 && files->GetEntry(fileId);
  if (refCount > 1) {
    --refCount;
    // Holders are counted twice, in refCount and as uses of the file, so each release gives one of
    // both back. With refCount 3, one release leaves 2 and closes one use.
    if (hasEntry) DecrementReferenceOnFile(fileId);
    return;
  }
  if (refCount == 1) {
    // The count must be 0 before the file is closed: FileEntryDestroyedCB keeps a table with one
    // holder or more and destroys one with none.
    refCount = 0;
    if (!IsForSurround() && hasEntry) {
      // The table stays registered until its file goes; that may be now,
      // and then the table is gone on return.
      DecrementReferenceOnFile(fileId);
      return;
    }
    // Guards against a second pass while the table is already being destroyed.
    if (deleting) return;
    deleting = 1;
    Debug("++++++++ RST Indirect Ready to delete(%p)\n", static_cast<void*>(this));
    // A table that still has a file id is only marked here and not destroyed.
    if (fileId == -1) {
      UnregisterFromManager();
      DestroyNow();
    }
    return;
  }
  // The table had no holders at all, so there is no use to give back and it goes directly.
  UnregisterFromManager();
  deleting = 1;
  DestroyNow();
}

void RSTIndirect::DecrementReferenceOnFile(int id) {
  ::Debug("++++++++ DecrementReferenceOnFile(%d)\n", id);
  FMFileManager* files = GetProjectFileManager();
  if (id == -1 || !files) return;
  // Closing the last use destroys the file entry, whose callback may
  // destroy this table: nothing of it is touched afterwards.
  if (files->CloseFile(fileId, 0))
    ::Debug(
        "+++++++++++ Closing the FileId of the RSTIndirect after DecrementReferenceOnFile...  Danger!!! Please, No "
        "more access to this object...\n");
}

void RSTIndirect::IncrementReferenceOnFile(const char* fileName, int) {
  FMFileManager* files = GetProjectFileManager();
  if (!files || !fileName) return;
  // The returned id is not needed, because opening is itself the added use.
  // DecrementReferenceOnFile is the counterpart that closes one.
  files->OpenFile(fileName, "r+");
  ::Debug("++++++++ IncrementReferenceOnFile(%s)\n", fileName);
}

void RSTIndirect::IncrementReferenceOnFile(int, int layer) {
  FMFileManager* files = GetProjectFileManager();
  const char* name = files ? files->GetFileName(fileId) : nullptr;
  if (name) IncrementReferenceOnFile(name, layer);
}

// The pointer may lead into keyBuffer, which a later call writes over, or into the layer's or the
// table's own data. Copy the text before asking about another shape.
const char* RSTIndirect::GetShapeKey(GDBLayer_t* layer, int shapeId, int) {
  if (!layer) return nullptr;
  const char* key = nullptr;
  if (layer->nREPCodeField == GDB_FIELD_NONE) {
    // A layer without a key field can be served only by a table classified by shape id; shape 12
    // then has the key "12".
    const char* source = GetClassificationSource();
    if (!source || strcasecmp(source, "<Shape Id>") != 0) return nullptr;
    std::snprintf(keyBuffer, sizeof keyBuffer, "%d", shapeId);
    key = keyBuffer;
  } else {
    key = LUTGetRepCode2(layer, shapeId);
  }
  if (!key || !*key) return nullptr;
  const TKVLutEntry_t* entry = GetEntryByKey(key);
  // A value covered by a range entry is answered with the key of that entry, so all values in the
  // range share one key. A value without an entry is returned unchanged; GetShapeREPCode is where
  // it comes to nothing.
  if (entry && (entry->flags & TKV_LUT_RANGE_KEY)) key = entry->key;
  return key && *key ? key : nullptr;
}

int RSTIndirect::GetShapeREPCode(GDBLayer_t* layer, int shapeId, int geometryKind) {
  const char* key = GetShapeKey(layer, shapeId, geometryKind);
  return key ? GetREPCodeByKey(key) : -1;
}

ARTStyle_t* RSTIndirect::GetShapeStyle(GDBLayer_t* layer, int shapeId, int, int geometryKind) {
  const int code = GetShapeREPCode(layer, shapeId, geometryKind);
  // The -1 for "no key or no code" is stopped here and never used as a style id.
  return code == -1 ? nullptr : GetStyleById(code);
}

ARTPart_t* RSTIndirect::GetShapePart(GDBLayer_t* layer, int shapeId, int partIndex, int geometryKind) {
  ARTStyle_t* style = GetShapeStyle(layer, shapeId, 0, geometryKind);
  return style ? ARTGetPart(style, partIndex) : nullptr;
}

// The table names itself only if the shape's key has a code, which lets a composite tell which
// link serves the shape.
RST* RSTIndirect::FindShapeRST(GDBLayer_t* layer, int shapeId) {
  return GetShapeREPCode(layer, shapeId, 0) != -1 ? this : nullptr;
}

StringList RSTIndirect::GetUsedKeys(GDBLayer_t* layer) {
  if (!layer) return nullptr;
  StringList keys = nullptr;
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    const char* key = GetShapeKey(layer, id, 0);
    const TKVLutEntry_t* entry = key ? GetEntryByKey(key) : nullptr;
    // The entry's key is listed, so a range appears once however many values fall into it, and
    // keys without an entry are left out. The result is null when no shape has a usable key.
    if (entry && entry->key && !IsInStringList(keys, entry->key)) keys = AddStringToList(keys, entry->key);
  }
  return keys;
}

// ---- RSTWorking ----

void RSTWorking::RegisterOnce() {
  static bool done = false;
  RegisterClassOnce(this, done, "RSTWorking", "RST");
}

RSTWorking::RSTWorking(int isVector, int listType) : RST(isVector, nullptr, listType) {
  RegisterOnce();
  ::Debug("++++++++ RSTWorking::RSTWorking(%p)\n", static_cast<void*>(this));
}

// The styles come from the given table, and its pointer is kept in source; the destructor does
// nothing with it.
RSTWorking::RSTWorking(RSTAbstract* from) : RST(from), source(from) {
  RegisterOnce();
  ::Debug("++++++++ RSTWorking::RSTWorking(%p)\n", static_cast<void*>(this));
}

RSTWorking::RSTWorking(ARTStyleList_t* styleList, int copy, int listType) : RST(styleList, copy, listType) {
  RegisterOnce();
  ::Debug("++++++++ RSTWorking::RSTWorking(%p)\n", static_cast<void*>(this));
}

RSTWorking::RSTWorking(const char* fileName, int layer) : RST(fileName, layer) {
  RegisterOnce();
  ::Debug("++++++++ RSTWorking::RSTWorking(%p)\n", static_cast<void*>(this));
}

RSTWorking::~RSTWorking() { ::Debug("++++++++ RSTWorking::Destructor(%p)\n", static_cast<void*>(this)); }

// ---- RSTDirect ----

void RSTDirect::RegisterOnce() {
  static bool done = false;
  RegisterClassOnce(this, done, "RSTDirect", "RST");
}

// The layer is only recorded. The lookups below ignore their layer argument and treat the shape id
// as the style id, so shape 7 has style 7.
RSTDirect::RSTDirect(GDBLayer_t* layer, int isVector, const char* name, int listType)
    : RST(isVector, name, listType), boundLayer(layer) {
  RegisterOnce();
  ::Debug("++++++++ RSTDirect::RSTDirect(%p)\n", static_cast<void*>(this));
}

RSTDirect::RSTDirect(GDBLayer_t* layer, ARTStyleList_t* styleList, int copy, int listType)
    : RST(styleList, copy, listType), boundLayer(layer) {
  RegisterOnce();
  ::Debug("++++++++ RSTDirect::RSTDirect(%p)\n", static_cast<void*>(this));
}

RSTDirect::~RSTDirect() { ::Debug("++++++++ RSTDirect::Destructor(%p)\n", static_cast<void*>(this)); }

const char* RSTDirect::GetShapeKey(GDBLayer_t*, int shapeId, int) {
  // The style is checked first, so a shape without one gives null rather than a key, and a
  // composite goes on to its next link.
  return GetStyleById(shapeId) ? GetKeyByREPCode(shapeId) : nullptr;
}

int RSTDirect::GetShapeREPCode(GDBLayer_t*, int shapeId, int) { return GetStyleById(shapeId) ? shapeId : -1; }

ARTStyle_t* RSTDirect::GetShapeStyle(GDBLayer_t*, int shapeId, int, int) { return GetStyleById(shapeId); }

ARTPart_t* RSTDirect::GetShapePart(GDBLayer_t*, int shapeId, int partIndex, int) {
  ARTStyle_t* style = GetStyleById(shapeId);
  return style ? ARTGetPart(style, partIndex) : nullptr;
}

RST* RSTDirect::FindShapeRST(GDBLayer_t*, int shapeId) { return GetStyleById(shapeId) ? this : nullptr; }

// ---- RSTComposite ----

void RSTComposite::RegisterOnce() {
  static bool done = false;
  RegisterClassOnce(this, done, "RSTComposite", "RST");
}

RSTComposite::RSTComposite(int isVector, const char* name, int listType) : RST(isVector, name, listType) {
  RegisterOnce();
  ::Debug("++++++++ RSTComposite::RSTComposite(%p)\n", static_cast<void*>(this));
}

RSTComposite::~RSTComposite() { ::Debug("++++++++ RSTComposite::Destructor(%p)\n", static_cast<void*>(this)); }

RSTComposite* RSTComposite::Create() { return new RSTComposite(1, "RSTComposite", 16); }

// This bypasses RST::DestroyNow and with it the reference count: a composite ends at the first
// call, after letting go of its links.
void RSTComposite::DestroyNow() {
  Debug("++++++++ RSTComposite::DestroyNow(%p)\n", static_cast<void*>(this));
  DeleteRST();
  TYRNObject::DestroyNow();
}

void RSTComposite::DeleteRST() {
  // The shared table is only forgotten, since others may hold it, while the direct and default
  // tables are destroyed or released below.
  indirectLink = nullptr;
  // Cleared before the release, so the destroy callback of a table that
  // goes now finds nothing to clear.
  for (RST** slot : {&directLink, &defaultLink}) {
    RST* held = *slot;
    *slot = nullptr;
    if (held) held->DestroyNow();
  }
}

// The address of the slot is returned so that callers can read and clear it alike. Types other
// than 0, 1 and 8 have no slot and give null.
RST** RSTComposite::LinkSlot(int listType) {
  switch (listType) {
    case 0:
      return &indirectLink;
    case 1:
      return &directLink;
    case 8:
      return &defaultLink;
    default:
      return nullptr;
  }
}

RST* RSTComposite::GetLink(int listType) const {
  return const_cast<RSTComposite*>(this)->LinkSlot(listType) ? *const_cast<RSTComposite*>(this)->LinkSlot(listType)
                                                             : nullptr;
}

void RSTComposite::LinkRST(RST* rst, int listType) {
  // The former table goes first and may be destroyed by this, so rst must not be the table already
  // linked. Its own type should equal listType, because unlinking and the destroy callback find
  // the slot by GetRSTType.
  UnlinkRST(GetLink(listType));
  RST** slot = LinkSlot(listType);
  if (!slot) return;
  const char* which = listType == 0 ? "Indirect" : listType == 1 ? "Direct" : "Default";
  Debug("++++++++ RST::LinkRST %s - old(%p) -- new(%p)\n", which, static_cast<void*>(*slot), static_cast<void*>(rst));
  *slot = rst;
  // If the table is destroyed elsewhere, the callback empties the slot, so no dangling pointer is
  // asked later. A null rst just leaves the slot empty.
  if (rst) rst->AddCallback(WObjectDestroyEvent::Code, LinkDestroyedCB, EvImmediate, this, nullptr);
}

void RSTComposite::UnlinkRST(RST* rst) {
  if (!rst) return;
  const int listType = rst->GetRSTType();
  // The slot is found by type alone, so the table released is the one held there, whichever table
  // of that type was passed.
  RST** slot = LinkSlot(listType);
  if (!slot || !*slot) return;
  RST* held = *slot;
  // Removed before the table goes, so that LinkDestroyedCB is not called for a slot that is
  // already being cleared.
  held->RemoveCallback(WObjectDestroyEvent::Code, LinkDestroyedCB, EvAny, this, nullptr);
  *slot = nullptr;
  if (listType == 0) return;
  // A port that holds the default table owns it.
  if (listType == 8 && held->GetParent() && held->GetParent()->IsA("TYRNMapLayerPort")) return;
  held->DestroyNow();
}

void RSTComposite::LinkDestroyedCB(XOMEvent* event) {
  auto* composite = static_cast<RSTComposite*>(static_cast<TYRNObject*>(event->GetTarget()));
  auto* gone = static_cast<RST*>(static_cast<TYRNObject*>(event->GetSource()));
  // The composite is the event's target and the dying table its source. The type is read from the
  // table while it still exists.
  RST** slot = composite->LinkSlot(gone->GetRSTType());
  gone->RemoveCallback(WObjectDestroyEvent::Code, LinkDestroyedCB, EvAny, composite, nullptr);
  if (slot) *slot = nullptr;
}

namespace {

// Asks the links in order, direct and shared only when they hold styles,
// and answers the first answer that is not the "none" value.
template <class T, class Ask>
T AskChain(RST* direct, RST* indirect, RST* fallback, T none, Ask ask) {
  // If the direct table answers -1 for shape 5 and the shared one answers 3, the result is 3 and
  // the default is not asked. The default is asked even when it is empty.
  for (RST* link : {direct, indirect}) {
    if (!link || link->IsEmpty()) continue;
    T answer = ask(link);
    if (answer != none) return answer;
  }
  if (fallback) {
    T answer = ask(fallback);
    if (answer != none) return answer;
  }
  return none;
}

}  // namespace

// Each question runs its own chain. A shared table can return a key for which it has no style, so
// the key and the style of one shape may come from different links.
const char* RSTComposite::GetShapeKey(GDBLayer_t* layer, int shapeId, int geometryKind) {
  return AskChain<const char*>(directLink, indirectLink, defaultLink, nullptr,
                               [&](RST* link) { return link->GetShapeKey(layer, shapeId, geometryKind); });
}

int RSTComposite::GetShapeREPCode(GDBLayer_t* layer, int shapeId, int geometryKind) {
  return AskChain<int>(directLink, indirectLink, defaultLink, -1,
                       [&](RST* link) { return link->GetShapeREPCode(layer, shapeId, geometryKind); });
}

ARTStyle_t* RSTComposite::GetShapeStyle(GDBLayer_t* layer, int shapeId, int flags, int geometryKind) {
  return AskChain<ARTStyle_t*>(directLink, indirectLink, defaultLink, nullptr,
                               [&](RST* link) { return link->GetShapeStyle(layer, shapeId, flags, geometryKind); });
}

RST* RSTComposite::FindShapeRST(GDBLayer_t* layer, int shapeId) {
  RST* found = AskChain<RST*>(directLink, indirectLink, defaultLink, nullptr,
                              [&](RST* link) { return link->FindShapeRST(layer, shapeId); });
  // When no link claims the shape it is credited to the shared table, so the result is null only
  // if that link is missing too.
  return found ? found : indirectLink;
}

StringList RSTComposite::GetUsedKeysOfListType(GDBLayer_t* layer, int listType) {
  if (!layer) return nullptr;
  StringList keys = nullptr;
  RST* link = GetLink(listType);
  for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
    RST* found = FindShapeRST(layer, id);
    // A shape counts only for the link that serves it: one drawn from the direct table adds
    // nothing to the keys of type 0. Shapes that no link claims count for the shared table.
    if (!found || found->GetRSTType() != listType || !link) continue;
    const char* key = link->GetShapeKey(layer, id, 0);
    // Unlike RSTIndirect::GetUsedKeys, this also lists keys that have no entry in the table.
    if (key && *key && !IsInStringList(keys, key)) keys = AddStringToList(keys, key);
  }
  return keys;
}
