// The layer's members: its data set and type, description, history records (the eight newest kept), metadata with
// its cache and held changes, commit and discard, the marks and flags, index changes and the dump.

#include "base/render/objects/tyrnlayer.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/impinfo.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/low/paths.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/textutil.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// Descriptions are at most this long.
const size_t kDescriptionLength = 80;
// Room for what a driver writes into a description buffer.
const size_t kDescriptionBuffer = 1024;

// SetHistory cuts a record's body to 55 characters and AddHistoryRecord searches for this whole
// text, so it has to stay within 55; it now has 43.
const char* const kAbortedRecord = "*** Operation Aborted Before Completion ***";

// Copies at most the description length into the buffer.
void CopyDescription(char* buffer, const char* text) {
  // strncpy writes no terminator when the text has 80 characters or more, so the next line sets
  // one. The buffer needs room for at least 81 characters.
  std::strncpy(buffer, text, kDescriptionLength);
  buffer[kDescriptionLength] = '\0';
}

// The form of a history line: a program name of seven characters and a
// colon.
bool HistoryShaped(const char* text) { return std::strlen(text) > 7 && text[7] == ':'; }

// Moves every one-digit history record n to n + 1, the eighth to 1, and
// then puts the new record in place of number 1, so that the eight newest
// stay. A record of an aborted operation in place 1 is overwritten
// instead.
StringList AddHistoryRecord(StringList list, const char* record) {
  const char* first = FetchAuxEntry(list, "_HISTORY_1");
  if (first && !std::strstr(first, kAbortedRecord)) {
    for (int i = 0; list && list[i]; ++i) {
      char* entry = list[i];
      // A match must be the prefix, one digit and a colon, so entry + 10 below starts at the
      // colon: "_HISTORY_3: x" becomes "_HISTORY_4: x".
      if (strncasecmp(entry, "_HISTORY_", 9) != 0 || entry[10] != ':' || entry[9] < '0' || entry[9] > '9') continue;
      const int n = entry[9] - '0';
      // The old eighth record takes the name _HISTORY_1 only for a moment: the SetAuxEntry call
      // after the loop replaces its value with the new record, which is how the oldest one drops
      // out.
      const int next = n == 8 ? 1 : n + 1;
      char* renamed = HSPrintf("_HISTORY_%d%s", next, entry + 10);
      std::free(entry);
      list[i] = renamed;
    }
  }
  return SetAuxEntry(list, "_HISTORY_1", record);
}

// The record of a vector segment's layer, as the vector layer object of the
// handle's file object holds it; null when there is none.
const GDBLayer_t* VectorLayerOf(FILE* fp, int segment) {
  // The class is checked before the static_cast, because the lookup goes by type and index and
  // answers a plain TYRNLayer pointer.
  TYRNLayer* layer = TYRNLayerOfHandle(fp, 116, segment);
  return layer && layer->IsA("TYRNVectorLayer") ? static_cast<TYRNVectorLayer*>(layer)->GetGDBLayer() : nullptr;
}

}  // namespace

TYRNLayer::TYRNLayer(FILE* handle, TYRNObject* parent, const char* name, int index, int type)
    : TYRNUndo(parent, name), handle(handle), index(index), type(type) {
  mcRegisterTYRNClass("TYRNLayer", "TYRNUndo", nullptr);
  DebugOver(1, "TYRNLayer::TYRNLayer: %p: %s: %p\n", static_cast<void*>(this), name ? name : "NULL",
            static_cast<void*>(parent));
  // A layer under a file object starts with the file's undo and hold settings. Virtual calls made
  // in a constructor reach this class's versions, not a subclass's override, and switching hold on
  // already sends JMiscChangedEvent.
  if (parent && parent->IsA("TYRNFile")) {
    // The file object is a layer itself (type 1 of its own handle).
    const TYRNLayer* file = static_cast<const TYRNLayer*>(parent);
    EnableUndo(file->IsUndoEnabled());
    SetHoldTillCommit(file->GetHoldTillCommit());
  }
}

// The undo stack is cleaned up first, while the members still have their values. The destructor
// does not call Commit, so metadata still held is freed with the list, and the handle is only
// forgotten, not closed.
TYRNLayer::~TYRNLayer() {
  CleanupUndoStack();
  handle = nullptr;
  index = -1;
  type = 0;
  DestroyStringList(metadata);
  metadata = nullptr;
  std::free(description);
  description = nullptr;
  flags = 0;
}

void TYRNLayer::DestroyRespond() { TYRNUndo::DestroyRespond(); }

// ---- the data set ----

const char* TYRNLayer::GetFilename() const { return fp2filename(handle); }

int TYRNLayer::GetFileType() const { return fp2type(handle); }

GDBInfo_s* TYRNLayer::GetGDBInfo() const {
  if (!handle || !fpValidate(handle)) return nullptr;
  return GDBGetFormatInfo(fp2type(handle));
}

// The parent is preferred; the lookup by handle serves layers that do not sit directly under a
// file object. The answer can be null, so callers test it.
TYRNFile* TYRNLayer::GetTYRNFile() const {
  TYRNObject* parent = GetParent();
  if (parent && parent->IsA("TYRNFile")) return dynamic_cast<TYRNFile*>(parent);
  return handle ? TYRNFileOfHandle(handle) : nullptr;
}

int TYRNLayer::IsEditable() const { return !locked && handle && fpTestFlag(handle, FPF_WRITE) ? 1 : 0; }

const char* TYRNLayer::GetLongTypeDescription() const { return GDBLayerTypeToLongName(type); }

// For type 2 the data type of the channel is shown instead of the type's name. The index must lie
// between 1 and the channel count, otherwise data type 0 is described and the file is not asked.
const char* TYRNLayer::GetShortTypeDescription() const {
  if (type != 2) return GDBLayerTypeToShortName(type);
  const bool known = IMPHandleValid(handle) && index >= 1 && index <= GDBChanNum(handle);
  return GDBChanDataType2String(known ? GDBChanType(handle, index) : 0);
}

// ---- description ----

const char* TYRNLayer::GetDescriptionRef(int* isReal) const {
  // The kept text answers without asking the driver. One that fails the description test or looks
  // like a history line is worked out again on each call.
  if (description && GDBTestDescription(description) && !HistoryShaped(description)) {
    if (isReal) *isReal = 1;
    return description;
  }
  char buffer[kDescriptionBuffer];
  std::memset(buffer, 0, sizeof buffer);
  // The default text goes in before the driver is asked, so a driver that writes nothing leaves it
  // there, and the comparisons below can recognise that case.
  CopyDescription(buffer, GDBContentsNotSpecified());
  int found = 0;
  GDBInfo_s* info = GetGDBInfo();
  if (type == 2) {
    if (info && info->ChanDescIO) {
      info->ChanDescIO(handle, 0, index, buffer);
      found = 1;
    }
  } else if (type == 150) {
    if (info && info->SegDescIO) {
      info->SegDescIO(handle, 0, type, index, buffer);
      if (strcasecmp(buffer, GDBContentsNotSpecified()) == 0)
        CopyDescription(buffer, "Master Georeferencing Segment for File");
      found = 1;
    }
  } else if (info && info->SegDescIO) {
    info->SegDescIO(handle, 0, type, index, buffer);
    if (type == 1 && index == 0 && strcasecmp(buffer, GDBContentsNotSpecified()) == 0) {
      const char* name = GetFilename();
      if (!name) name = "";
      const size_t length = std::strlen(name);
      // A long file name keeps its end, which tells more than its start: from 100 characters,
      // "..." and the last 77 (from offset 23) make exactly the 80 allowed.
      if (length > kDescriptionLength)
        std::snprintf(buffer, sizeof buffer, "...%s", name + length - 77);
      else
        CopyDescription(buffer, name);
    }
    found = 1;
  } else if (type == 116) {
    const GDBLayer_t* record = VectorLayerOf(handle, index);
    const char* text = record ? record->pszDescription : nullptr;
    if (text && *text) {
      CopyDescription(buffer, text);
      found = 1;
    }
  }
  buffer[kDescriptionLength] = '\0';

  // A history line, or nothing from the store: the description the layer
  // keeps in its metadata.
  const bool historyShaped = HistoryShaped(buffer);
  // Clearing the mark sends a history-shaped text on to the metadata, and if nothing is kept
  // there, to the newest history record.
  if (historyShaped) found = 0;
  if ((historyShaped || !found) && info && info->MetaDataIO) {
    if (const char* kept = GetMetaDataEntryRef("_LayerDescription")) {
      CopyDescription(buffer, kept);
      found = 1;
    }
  }

  if (!GDBTestDescription(buffer) || !found) {
    const TYRNLayer* same = TYRNLayerOfHandle(handle, type, index);
    const char* record = same ? same->GetHistoryRef(1) : nullptr;
    // SetHistory writes 7 characters, a colon, 55 characters and a space, so the time starts at
    // offset 64. A colon at 66 and a space at 69 recognise it, and cutting at 64 leaves only
    // program and body. Changing that format means changing these offsets too.
    if (record && *record) {
      CopyDescription(buffer, record);
      // Without the time stamp of the record.
      if (std::strlen(buffer) > 69 && buffer[66] == ':' && buffer[69] == ' ') buffer[64] = '\0';
    }
    found = 0;
  }

  LSCEatWSBack(buffer);
  if (LSCIsEmptyString(buffer)) CopyDescription(buffer, GDBContentsNotSpecified());
  if (isReal) *isReal = found;
  // Replacing the text ends the life of the pointer an earlier call handed out, so callers that
  // need it longer must copy it.
  char* copy = _HString(buffer);
  std::free(description);
  description = copy;
  return description;
}

int TYRNLayer::SetDescription(const char* text) {
  if (!text) text = "";
  int real = 0;
  const char* current = GetDescriptionRef(&real);
  // An unchanged text counts as success without a write or an event, but only when the current one
  // came from a store; a fallback with the same words is still written.
  if (real && current && std::strcmp(current, text) == 0) return 1;
  GDBInfo_s* info = GetGDBInfo();
  if (!info) return 0;
  HeapText writable(_HString(text));
  // In these driver calls a second argument of 1 writes and 0 reads. The driver's description
  // store is written at once even when the layer holds changes; only the metadata copy can wait
  // for Commit.
  if ((type == 2 && info->ChanDescIO) || (type != 2 && info->SegDescIO)) {
    if (type == 2)
      info->ChanDescIO(handle, 1, index, writable.get());
    else
      info->SegDescIO(handle, 1, type, index, writable.get());
    // The store takes a text shaped like a history line ("Aborted: ...")
    // for one, and its next history record takes the description's place:
    // such a text is kept in the metadata too, where reading looks for it.
    if (info->MetaDataIO) {
      if (HistoryShaped(text))
        SetMetaDataEntry("_LayerDescription", text);
      else if (GetMetaDataEntryRef("_LayerDescription"))
        SetMetaDataEntry("_LayerDescription", nullptr);
    }
  } else if (info->MetaDataIO) {
    TYRNSetLayerMetaDataEntry(handle, type, index, "_LayerDescription", text);
    SetModified(1);
  } else {
    return 0;
  }
  char* copy = _HString(text);
  std::free(description);
  description = copy;
  SendEvent(new JDescriptionChangedEvent(nullptr));
  return 1;
}

char* TYRNLayer::GetFullDescription(int withFile, int withLayerName) const {
  const char* d = GetDescriptionRef(nullptr);
  if (type == 1) return _HString(d);
  const char* name = GetFilename();
  IMPGlob* glob = IMPFile2Glob(name ? name : "", IMP_PATH_HOST);
  HeapText shortPath(glob ? IMPAbbreviatePath(glob, IMP_PATH_HOST, 14) : _HString(""));
  if (glob) IMPDestroyGlob(glob);
  // Declared outside the block below because d may point into it until the final text is
  // formatted.
  HeapText named;
  if (type == 116 && withLayerName) {
    const GDBLayer_t* record = VectorLayerOf(handle, index);
    const char* layerName = record ? record->pszName : nullptr;
    if (layerName && *layerName) {
      named.reset(HSPrintf("%s:%s", layerName, d));
      d = named.get();
    }
  }
  if (withFile)
    return HSPrintf("%s: %3d [%s] %s", shortPath ? shortPath.get() : "", index, GetShortTypeDescription(), d);
  return HSPrintf("%3d [%s] %s", index, GetShortTypeDescription(), d);
}

// ---- history ----

const char* TYRNLayer::GetHistoryRef(int number) const {
  if (number < 1) number = 1;
  GDBInfo_s* info = GetGDBInfo();
  // The driver's own history reader comes first. Otherwise the records are metadata entries, so
  // number 3 is read from "_HISTORY_3", and changes still held in the cache are visible here.
  if (info && info->ReadHistory) return info->ReadHistory(handle, type, index, number);
  if (info && info->MetaDataIO) {
    char key[32];
    std::snprintf(key, sizeof key, "_HISTORY_%d", number);
    const char* value = GetMetaDataEntryRef(key);
    return value ? value : "";
  }
  return "";
}

int TYRNLayer::SetHistory(const char* text) {
  const char* body = kAbortedRecord;
  // A leading program name of seven characters and its colon are cut off, so that a record copied
  // from another layer carries the current task's name rather than two names.
  if (text) body = std::strlen(text) >= 8 && text[7] == ':' ? text + 8 : text;
  HeapText record(HSPrintf("%-7.7s:%-55.55s %s", IMPInfo.taskName, body, IMPTime(nullptr, 8)));
  GDBInfo_s* info = GetGDBInfo();
  if (info && info->WriteHistory) {
    info->WriteHistory(handle, type, index, record.get());
  } else if (info && info->MetaDataIO) {
    // The list is read afresh from the driver instead of taken from the cache: it is written back
    // at once, even in hold mode, and held changes must not go out with it.
    StringList list = info->MetaDataIO(handle, 0, type, index, nullptr);
    list = AddHistoryRecord(list, record.get());
    HeapList owned(list);
    info->MetaDataIO(handle, 1, type, index, list);
    // The cache must not go on showing the old records; held changes keep
    // the new ones so that a later commit does not write them away.
    if (flags & kMetaDataModified)
      metadata = AddHistoryRecord(metadata, record.get());
    else
      DropMetaDataCache();
  }
  SendEvent(new JHistoryChangedEvent(nullptr));
  return 1;
}

// ---- metadata ----

void TYRNLayer::DropMetaDataCache() const {
  // The modified bit is left as it is. Dropping a list whose changes are not yet written would
  // lose them, so a caller has to check or write first. Pointers from GetMetaDataRef are dead
  // afterwards.
  DestroyStringList(metadata);
  metadata = nullptr;
  flags &= ~kMetaDataCached;
}

char** TYRNLayer::GetMetaDataRef() const {
  // The flag and not the pointer tells whether the list was read, so a driver that answers no list
  // is asked only once.
  if (flags & kMetaDataCached) return metadata;
  GDBInfo_s* info = GetGDBInfo();
  StringList list = info && info->MetaDataIO ? info->MetaDataIO(handle, 0, type, index, nullptr) : nullptr;
  DestroyStringList(metadata);
  metadata = list ? list : DuplicateStringList(nullptr);
  flags |= kMetaDataCached;
  return metadata;
}

const char* TYRNLayer::GetMetaDataEntryRef(const char* key) const { return FetchAuxEntry(GetMetaDataRef(), key); }

void TYRNLayer::SetMetaData(char** list) {
  GDBInfo_s* info = GetGDBInfo();
  if (!info || !info->MetaDataIO) return;
  if (GetHoldTillCommit() && IsEditable())
    flags |= kMetaDataModified;
  else
    info->MetaDataIO(handle, 1, type, index, list);
  // Copied before the old list is destroyed, since the caller may pass the very list that
  // GetMetaDataRef returned.
  StringList copy = DuplicateStringList(list);
  DestroyStringList(metadata);
  metadata = copy;
  flags |= kMetaDataCached;
  SendEvent(new JMetaDataChangedEvent(nullptr));
}

void TYRNLayer::SetMetaDataEntry(const char* key, const char* value) {
  GDBInfo_s* info = GetGDBInfo();
  if (!info || !info->MetaDataIO || !key) return;
  // This lookup also fills the cache, which the edit below depends on: the driver gets the whole
  // list, so editing an unread one would write away the other entries.
  const char* current = GetMetaDataEntryRef(key);
  if (current && value && std::strcmp(current, value) == 0) return;
  if (value)
    metadata = SetAuxEntry(metadata, key, value);
  else
    metadata = DeleteAuxEntries(metadata, key, nullptr, 0);
  if (!GetHoldTillCommit() || !IsEditable()) {
    // After a direct write the list is read back, so the cache shows what the driver really kept.
    info->MetaDataIO(handle, 1, type, index, metadata);
    DropMetaDataCache();
    GetMetaDataRef();
  } else if (strcasecmp(key, "Extents") != 0) {
    // The extents are derived data: kept in the cache, never a reason to
    // write.
    flags |= kMetaDataModified;
  }
  SendEvent(new JMetaDataChangedEvent(nullptr, key));
}

void TYRNLayer::CommitMetaData() {
  if (!(flags & kMetaDataModified)) return;
  GDBInfo_s* info = GetGDBInfo();
  if (!info || !info->MetaDataIO) return;
  // One write covers all edits held since the last commit. The cache is dropped afterwards and the
  // next reader fetches the list from the driver.
  info->MetaDataIO(handle, 1, type, index, metadata);
  DestroyStringList(metadata);
  metadata = nullptr;
  flags &= ~(kMetaDataCached | kMetaDataModified);
}

void TYRNLayer::FlushReadCache() {
  DebugOver(1, "<TYRNLayer[%s/%s]::FlushReadCache()>\n", GetNameRef(), GetClassName());
  // Held changes are no read cache: they stay until committed or
  // discarded.
  if ((flags & kMetaDataCached) && !(flags & kMetaDataModified)) DropMetaDataCache();
}

// ---- commit, discard and marks ----

void TYRNLayer::Commit() {
  CommitMetaData();
  if (flags & kModified) {
    // The mark is cleared before the event, so a listener that asks GetModified no longer sees it.
    // Held metadata alone does not lead to this event.
    flags &= ~kModified;
    SendEvent(new JLayerCommitedEvent(nullptr));
  }
}

void TYRNLayer::DiscardChanges() {
  // The driver is not touched and no event is sent; the next metadata read fetches the stored list
  // again.
  DestroyStringList(metadata);
  metadata = nullptr;
  flags &= ~(kMetaDataCached | kMetaDataModified | kModified);
}

int TYRNLayer::ChangeFlag(int bit, int on) {
  // Both sides are reduced to true or false first, so any nonzero value of on counts as set,
  // whatever the bit's own value.
  if (((flags & bit) != 0) == (on != 0)) return 0;
  if (on)
    flags |= bit;
  else
    flags &= ~bit;
  SendEvent(new JMiscChangedEvent(nullptr));
  return 1;
}

void TYRNLayer::SetHoldTillCommit(int hold) {
  // Leaving hold mode writes what was held. The bit is already clear when Commit runs, and setting
  // the same mode again does nothing.
  if (ChangeFlag(kHoldTillCommit, hold) && !hold) Commit();
}

void TYRNLayer::SetModified(int modified) { ChangeFlag(kModified, modified); }

// The answer is a bit mask, 4, 8 or both as 12, so test it against zero and not against 1.
int TYRNLayer::GetModified() const { return flags & (kMetaDataModified | kModified); }

void TYRNLayer::SetLocked(int lock) { locked = lock; }

int TYRNLayer::IsRotated(double* angle) {
  if (angle) *angle = 0;
  return 0;
}

void TYRNLayer::MarkForDeletion(int mark) { ChangeFlag(kMarkedForDeletion, mark); }

int TYRNLayer::ChangeIndex(int newIndex, int* previousIndex) {
  if (newIndex == index) return 0;
  const int old = index;
  // The new index is in place before the renaming and the event, so listeners already see it.
  // Without a generated name the old one stays.
  index = newIndex;
  TYRNFile* file = GetTYRNFile();
  HeapText name(file ? file->GenerateLayerName(type, newIndex) : nullptr);
  if (name) SetName(name.get());
  SendEvent(new JDataLayerRemappedEvent(nullptr));
  if (previousIndex) *previousIndex = old;
  return 1;
}

// ---- dump ----

void TYRNLayer::Dump(FILE* file) const {
  std::fputs("<TYRNLayer:\n", file);
  TYRNObject::Dump(file);
  // The flags print as their bit values, so a set mark shows as bModified=8 and not 1. The
  // description is the kept text only, so printing it starts no lookup.
  std::fprintf(file, "bModified=%d HoldTillCommit=%d MetaDataSet=%d MetaDataMod=%d\n  Desc=%s\n", flags & kModified,
               flags & kHoldTillCommit, flags & kMetaDataCached, flags & kMetaDataModified,
               description ? description : "");
  // This may read from the driver and fill the metadata cache, so the flags printed above show the
  // state before it.
  const char* history = GetHistoryRef(1);
  if (history && *history) std::fprintf(file, "  History_1=%s\n", history);
  std::fputs(">\n", file);
}
