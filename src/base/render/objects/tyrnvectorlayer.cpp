// The vector layer object's members: its projection as a georef, commit and discard of held shape changes, undo by
// shape journals, and the entry points through which the data access layer reports changes and sets projections.

#include "base/render/objects/tyrnvectorlayer.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercache.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorseams.h"
#include "base/low/cchcache.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "base/proj/userproj.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"

// Ties a layer object to the GDBLayer_t of the data access layer, which points back to it through
// poOwner. Changes arrive through the free functions near the end, which send events or fill the
// undo journal. Undo does not copy the layer: SaveState hangs an empty journal on the GDBLayer_t,
// edits add the former shapes, and RestoreState replays them backwards while a new journal records
// the replay. A new projection goes through the georef and is written at once or held until
// Commit. DetachGDBLayer cuts the links between the two sides, after which journals can be freed
// but not replayed.
enum { kJournalDeleted = 0, kJournalCreated = 1, kJournalChanged = 2, kJournalRepTable = 3 };

// One shape change recorded for undo, with the shape as it was before the
// change (none for a creation). The record keeps the field types of the
// shape, so that it can be freed after its layer is gone.
struct GDBUndoJournalEntry {
  int op;
  int id;
  GDBShape* shape;
  std::vector<int> fieldTypes;
  // The size reported when the entry was added; the same figure is taken off when the journal is
  // destroyed.
  int bytes;
  // The representation table replaced (kind 3), owned.
  ARTStyleList_t* table = nullptr;
};

// The state a vector layer keeps for one undo step: the changes made to
// its GDBLayer_t since the step's mark, in order. Each layer object keeps
// its journals in a list so that it can let them go with the layer.
struct GDBUndoJournal {
  // Null once the layer is detached; RestoreState then replays nothing.
  GDBLayer_t* layer;
  TYRNVectorLayer* owner;
  std::vector<GDBUndoJournalEntry> entries;
  GDBUndoJournal* next;
};

namespace {

enum {
  kVectorLayer = GDB_SEG_VECTOR,
  kCombinedFormat = GDB_FORMAT_COMBINED,
  kMemoryFormat = GDB_FORMAT_MEMORY,
  kNodesKind = 3
};

// Asks the registry by address, so that this code need not dereference a pointer whose object may
// be gone. Without a registry nothing counts as live.
bool IsLive(const void* object, const char* className) {
  TYRNRegistry* registry = TYRNRegistryIfAny();
  return registry && registry->Verify(object, className);
}

// The live layer object behind a GDBLayer_t, or null.
TYRNVectorLayer* OwnerOf(const GDBLayer_t* layer) {
  if (!layer || !layer->poOwner) return nullptr;
  return IsLive(layer->poOwner, "TYRNVectorLayer") ? layer->poOwner : nullptr;
}

// ---- journal shapes ----

void FreeJournalShape(GDBUndoJournalEntry& e) {
  GDBDestroyStyleList(e.table);
  e.table = nullptr;
  if (!e.shape) return;
  if (e.shape->pasRecord)
    for (size_t i = 0; i < e.fieldTypes.size(); ++i) GDBFieldFree(e.fieldTypes[i], &e.shape->pasRecord[i]);
  std::free(e.shape->pasRecord);
  std::free(e.shape->pasVertices);
  std::free(e.shape);
  e.shape = nullptr;
}

// Adds up the entry, the shape with its vertices, and one GDBField per field plus the text or list
// it points to. A creation has no shape and counts as the bare entry.
int ShapeBytes(const GDBLayer_t* layer, const GDBShape* shape) {
  int bytes = static_cast<int>(sizeof(GDBUndoJournalEntry));
  if (!shape) return bytes;
  bytes += static_cast<int>(sizeof(GDBShape)) + shape->nVertices * static_cast<int>(sizeof(GDBVertex));
  for (int i = 0; shape->pasRecord && i < layer->nFields; ++i) {
    bytes += static_cast<int>(sizeof(GDBField));
    const int type = layer->pasFieldDefn[i].nType;
    if (type == GDB_FIELD_STRING && shape->pasRecord[i].s)
      bytes += static_cast<int>(std::strlen(shape->pasRecord[i].s)) + 1;
    // Element 0 holds the number of values that follow: with l[0] at 4 the list takes 5 integers,
    // 20 bytes.
    if (type == GDB_FIELD_COUNTED_INT && shape->pasRecord[i].l)
      bytes += (shape->pasRecord[i].l[0] + 1) * static_cast<int>(sizeof(int32_t));
  }
  return bytes;
}

int JournalBytes(const GDBUndoJournal* journal) {
  int bytes = 0;
  for (const GDBUndoJournalEntry& e : journal->entries) bytes += e.bytes;
  return bytes;
}

// ---- held changes of a GDBLayer_t ----

// Writes the changes the layer holds to its driver.
void SyncHeldChanges(GDBLayer_t* layer) {
  // The bFlushing test keeps a call made during a flush from starting another one.
  if (!layer || !(layer->nFlags & GDB_LAYER_MODIFIED) || layer->bFlushing) return;
  GDBFlushCache(layer);
  layer->nFlags &= ~static_cast<uint32_t>(GDB_LAYER_MODIFIED);
}

void DropPendingShape(CCHCache* cache, CCHPair* pair, void* user) {
  GDBShapeFree(static_cast<GDBLayer_t*>(user), static_cast<GDBShape*>(CCHDelete(cache, pair->key)));
}

// Forgets the changes the layer holds, without writing them, and has the
// driver read the layer again.
void DropHeldChanges(GDBLayer_t* layer) {
  if (!GDBLayerCanHoldTillCommit(layer)) return;
  CCHCache* cache = layer->psModifyCache;
  const CCHReleaseFunc release = cache->release;
  void* const user = cache->userData;
  // For one flush the cache frees its pending shapes instead of handing them to its own release
  // function. Function and user data are put back afterwards because the cache stays in use. The
  // cache is emptied before GDBFlushCache, so that none of the dropped shapes is left in it by
  // then.
  cache->release = DropPendingShape;
  cache->userData = layer;
  CCHFlushCache(cache);
  cache->release = release;
  cache->userData = user;
  GDBFlushCache(layer);
  layer->nFlags &= ~static_cast<uint32_t>(GDB_LAYER_MODIFIED);
  layer->bShapeCountValid = 0;
  if (layer->psInfo && layer->psInfo->FlushVectorLayer) layer->psInfo->FlushVectorLayer(layer);
}

// An empty selection, announced as a change of the whole selection.
void ClearSelection(GDBLayer_t* layer) {
  if (!layer || layer->nSelectionLock || (layer->nSelection == 0 && !layer->panSelection)) return;
  // Noted before the count is cleared: a selection that is allocated but empty is freed without an
  // event.
  const bool changed = layer->nSelection != 0;
  std::free(layer->panSelection);
  layer->panSelection = nullptr;
  layer->nSelection = 0;
  if (changed) TYRNVectorLayerSelectionChanged(OwnerOf(layer), -1);
}

// The layer kind that the layer keeps or its metadata names, without
// looking at the shapes; 0 when none is known.
int StoredLayerKind(GDBLayer_t* layer, const TYRNLayer* object) {
  // -1 stands for a kind not yet known. A kind found in the metadata is kept here, and a failed
  // search clears bTypeInMetadata, so neither search is repeated until MetaDataChangedCB resets
  // both.
  if (layer->nLayerType != -1) return layer->nLayerType;
  if (!layer->bTypeInMetadata) return 0;
  const char* value = object->GetMetaDataEntryRef("LAYER_TYPE");
  if (!value) value = object->GetMetaDataEntryRef("LAYERTYPE");
  if (!value) {
    layer->bTypeInMetadata = 0;
    return 0;
  }
  int kind = static_cast<int>(GDBLayerTypeFromText(value));
  layer->nLayerType = kind;
  return kind;
}

// The vector layer object of a GDBLayer_t as its file object has it;
// error 11 for a bad layer, handle or missing object.
TYRNVectorLayer* LayerObjectOf(GDBLayer_t* layer, const char* badHandleText) {
  // Each check guards the next: the layer before its handle, the handle before the file lookup.
  // This relies on IMPError leaving the function, so both callers run it inside IMPTrap.
  if (!layer)
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@IllegalGDBlayerInGDBProjetctionInfo:Illegal GDBLayer in GDBGetProjectionInfo().\n"));
  if (!layer->fp || !fpValidate(layer->fp))
    IMPError(11, IMP_ERROR, NLSLookup(badHandleText), static_cast<void*>(layer->fp));
  TYRNLayer* object = fp2TYRNFile(layer->fp)->GetLayerRef(kVectorLayer, layer->nSegment);
  if (!object || !object->IsA("TYRNVectorLayer"))
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@IllegalGDBLayerInGDBGetProjectionInfo:Illegal GDBLayer in GDBGetProjectionInfo()."));
  return static_cast<TYRNVectorLayer*>(object);
}

}  // namespace

// ---- construction ----

TYRNVectorLayer::TYRNVectorLayer(int segment, FILE* fp, TYRNObject* parent, const char* name)
    : TYRNLayer(fp, parent, name, segment, kVectorLayer) {
  mcRegisterTYRNClass("TYRNVectorLayer", "TYRNLayer", nullptr);
  // Drivers without any vector interface have no layers to hand out.
  GDBInfo_s* info = GetGDBInfo();
  // Returning here leaves the object without a GDBLayer_t, a case that members such as Commit and
  // GetModified test for.
  if (!fp || !info || (!info->GetLayer && !info->VectorIO)) return;
  gdbLayer = GDBGetLayer(fp, segment);
  if (!gdbLayer) return;
  const char* layerName = gdbLayer->pszName;
  // Locks layers of the combined format and node layers. The name test compares four letters
  // without regard to case, so NODES and node_2 match as well.
  if (GDBLayer2Type(gdbLayer) == kCombinedFormat || StoredLayerKind(gdbLayer, this) == kNodesKind ||
      (layerName && strncasecmp(layerName, "Node", 4) == 0))
    SetLocked(1);
  gdbLayer->poOwner = this;
  AddCallback(JVectorChangeEvent::Code, VectorChangeCB, EvUrgent, this, nullptr);
  AddCallback(JMetaDataChangedEvent::Code, MetaDataChangedCB, EvImmediate, this, nullptr);
  // A layer made under a file that holds its changes holds them too.
  if (GetHoldTillCommit()) GDBLayerHoldTillCommit(gdbLayer);
}

TYRNVectorLayer::~TYRNVectorLayer() {
  RemoveCallback(JVectorChangeEvent::Code, VectorChangeCB, EvAny, this, nullptr);
  RemoveCallback(JMetaDataChangedEvent::Code, MetaDataChangedCB, EvAny, this, nullptr);
  // Has to run here, while DestroyState still means this class's version; from the base destructor
  // it would reach TYRNUndo's, which frees no journal.
  CleanupUndoStack();
  // Journals the undo stack no longer lists (none, normally) go as well.
  while (journals) {
    GDBUndoJournal* j = journals;
    journals = j->next;
    for (GDBUndoJournalEntry& e : j->entries) FreeJournalShape(e);
    delete j;
  }
}

// Clears poOwner and psUndoJournal only where they point to this object or its journals, so links
// set for another owner survive. The journals stay listed, because the undo stack still holds them
// and has to free them later.
void TYRNVectorLayer::DetachGDBLayer() {
  if (gdbLayer) {
    for (GDBUndoJournal* j = journals; j; j = j->next)
      if (gdbLayer->psUndoJournal == j) gdbLayer->psUndoJournal = nullptr;
    if (gdbLayer->poOwner == this) gdbLayer->poOwner = nullptr;
  }
  // What the journals recorded cannot be replayed without the layer.
  for (GDBUndoJournal* j = journals; j; j = j->next) j->layer = nullptr;
  gdbLayer = nullptr;
}

void TYRNVectorLayer::DestroyRespond() {
  DetachGDBLayer();
  // A held projection can no longer be written, so its mark is dropped. The georef was made with
  // this object as its parent; here just the pointer is forgotten.
  georefModified = 0;
  georef = nullptr;
  TYRNLayer::DestroyRespond();
}

// ---- projection ----

TYRNGeoref* TYRNVectorLayer::GetGeorefRef() {
  if (!georef) ReadGeoref();
  return georef;
}

// Loads the driver's projection over whatever the georef held and clears the modified mark. An
// existing georef is reused, so pointers from GetGeorefRef stay good.
void TYRNVectorLayer::ReadGeoref() {
  DebugOver(1, "<TYRNVectorLayer[%s/%d]::ReadGeoref()>\n", fp2name(GetFilePointer()), GetIndex());
  if (!georef) {
    georef = new TYRNGeoref(this, "VectorProjection");
    // A georef made after undo was enabled has missed the layer's EnableUndo and UndoMark, so both
    // are made up for before a projection is set.
    if (IsUndoEnabled()) {
      georef->EnableUndo(1);
      georef->UndoMark();
    }
  }
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  if (gdbLayer && gdbLayer->psInfo && gdbLayer->psInfo->GetProjectionInfo) {
    gdbLayer->psInfo->GetProjectionInfo(gdbLayer, &projection);
    ProjNormalize(&projection);
    // The layer uses no pixel grid: origin 0 and pixel size 1, the same values that the fallback
    // below passes.
    projection.ul_x = projection.ul_y = 0;
    projection.pixel_x = projection.pixel_y = 1;
  } else {
    Geosys2ProjInfo(&projection, "METRE", 0, 0, 1, 1);
  }
  georef->SetProjection(&projection);
  georefModified = 0;
}

void TYRNVectorLayer::WriteGeoref() {
  DebugOver(1, "<TYRNVectorLayer[%s/%d]::WriteGeoref()>\n", fp2name(GetFilePointer()), GetIndex());
  if (gdbLayer && georef && gdbLayer->psInfo && gdbLayer->psInfo->SetProjectionInfo) {
    ProjInfo_t projection;
    georef->GetProjectionRef(&projection);
    gdbLayer->psInfo->SetProjectionInfo(gdbLayer, &projection);
    // Without this flag SyncHeldChanges would skip the layer at commit.
    gdbLayer->nFlags |= GDB_LAYER_MODIFIED;
  }
  georefModified = 0;
  // Reads back what the driver now reports, so that the georef shows the stored projection rather
  // than the requested one.
  ReadGeoref();
}

int TYRNVectorLayer::IsRotated(double* angle) { return TYRNFile::GeorefRotation(georef, angle); }

// ---- commit, discard, holding ----

void TYRNVectorLayer::Commit() {
  // The projection goes first, because WriteGeoref sets GDB_LAYER_MODIFIED, which SyncHeldChanges
  // tests further down.
  if (georefModified) WriteGeoref();
  if (gdbLayer) {
    if (GetMetaDataEntryRef("Extents") && gdbLayer->bExtentsStale) {
      // Extents computed before the shapes changed must not outlive them.
      StringList copy = DuplicateStringList(GetMetaDataRef());
      copy = SetAuxEntry(copy, "Extents", nullptr);
      SetMetaData(copy);
      DestroyStringList(copy);
    }
    SyncHeldChanges(gdbLayer);
  }
  TYRNLayer::Commit();
}

// DropHeldChanges returns early for a layer that cannot hold changes, so the flush here still
// serves such a layer. The selection goes because it may name shapes that were dropped.
void TYRNVectorLayer::DiscardGDBChanges(GDBLayer_t* layer) {
  if (!layer) return;
  DropHeldChanges(layer);
  GDBFlushCache(layer);
  ClearSelection(layer);
}

void TYRNVectorLayer::DiscardChanges() {
  DiscardGDBChanges(gdbLayer);
  if (georefModified) {
    georefModified = 0;
    ReadGeoref();
  }
  if (GetFilePointer() && GetFileType() == kMemoryFormat) MarkForDeletion(1);
  TYRNLayer::DiscardChanges();
}

void TYRNVectorLayer::SetHoldTillCommit(int hold) {
  // Read before the base call changes it: the GDBLayer_t is told when holding goes from off to on,
  // not again while it is on.
  const int was = GetHoldTillCommit();
  TYRNLayer::SetHoldTillCommit(hold);
  if (hold && !was && gdbLayer) GDBLayerHoldTillCommit(gdbLayer);
}

// Answers 0 without a GDBLayer_t. A pending shape in the modify cache is enough to count as
// modified.
int TYRNVectorLayer::GetModified() const {
  if (!gdbLayer) return 0;
  if (TYRNLayer::GetModified() || georefModified) return 1;
  return gdbLayer->psModifyCache && CCHGetNumEntries(gdbLayer->psModifyCache) > 0 ? 1 : 0;
}

// ---- undo ----

void TYRNVectorLayer::EnableUndo(int on) {
  TYRNUndo::EnableUndo(on);
  if (georef) georef->EnableUndo(on);
}

void TYRNVectorLayer::UndoMark() {
  TYRNUndo::UndoMark();
  if (georef) georef->UndoMark();
}

// Starts an empty journal, so the cost of a step follows the number of edits and not the size of
// the layer.
void* TYRNVectorLayer::SaveState() {
  if (!gdbLayer || !IsUndoEnabled()) return nullptr;
  // The state of a step is what the layer's edits record from now on.
  GDBUndoJournal* journal = new GDBUndoJournal{gdbLayer, this, {}, journals};
  journals = journal;
  // Edits now go into this journal; the one before it gets no further entries.
  gdbLayer->psUndoJournal = journal;
  return journal;
}

// Unlinks the journal from the object's list and, if edits still go to it, from the layer, so that
// neither keeps a pointer to freed memory.
void TYRNVectorLayer::DestroyState(void* state, int) {
  GDBUndoJournal* journal = static_cast<GDBUndoJournal*>(state);
  if (!journal) return;
  for (GDBUndoJournal** link = &journals; *link; link = &(*link)->next)
    if (*link == journal) {
      *link = journal->next;
      break;
    }
  if (gdbLayer && gdbLayer->psUndoJournal == journal) gdbLayer->psUndoJournal = nullptr;
  const int bytes = JournalBytes(journal);
  for (GDBUndoJournalEntry& e : journal->entries) FreeJournalShape(e);
  delete journal;
  if (bytes) UMemFreed(bytes);
}

// Undo and redo are the same operation here: the journal is replayed backwards, and with
// keepCurrent the replay's own edits fill a new journal that takes its place. The direction
// argument is therefore not looked at.
void* TYRNVectorLayer::RestoreState(void* state, int, int keepCurrent) {
  GDBUndoJournal* journal = static_cast<GDBUndoJournal*>(state);
  // The record goes however the replay ends.
  struct Release {
    TYRNVectorLayer* self;
    GDBUndoJournal* journal;
    ~Release() {
      self->DestroyState(journal, 0);
      // Edits made after the replay must not slip into the redo record, so recording stops until
      // the next mark.
      if (self->gdbLayer) self->gdbLayer->psUndoJournal = nullptr;
    }
  } release{this, journal};
  void* saved = nullptr;
  if (keepCurrent) {
    // The replay is recorded, and replaying that record redoes the step.
    saved = SaveState();
    // Stored before the replay: if an error ends it, the stack already holds the new journal and
    // not the one that Release frees.
    Set(saved);
  }
  GDBLayer_t* layer = gdbLayer;
  // A journal from a detached layer is not replayed; the caller still gets what SaveState
  // answered.
  if (!journal || !layer || journal->layer != layer) return saved;
  // Latest change first. If a step created shape 7 and then moved it, the entries are created 7,
  // changed 7: the old form is set first, then 7 is deleted. Going forward, the form would be set
  // on a shape already deleted.
  for (auto e = journal->entries.rbegin(); e != journal->entries.rend(); ++e) {
    switch (e->op) {
      case kJournalDeleted: {
        int id = GDBCreateShape(layer, e->id);
        if (id == -1 && GDBLayerCanHoldTillCommit(layer)) {
          // A deletion held till commit: the driver still has the shape.
          id = GDBUnDeleteShape(layer, e->id, e->shape);
          // Recorded by hand as a creation, so that replaying the new journal deletes the shape
          // again.
          if (id != -1) TYRNVectorLayerJournalAdd(layer, kJournalCreated, id, nullptr);
        } else if (id != -1 && e->shape) {
          GDBSetShape(layer, id, e->shape);
        }
        break;
      }
      case kJournalCreated:
        GDBDeleteShape(layer, e->id);
        break;
      case kJournalChanged:
        if (e->shape) GDBSetShape(layer, e->id, e->shape);
        break;
      case kJournalRepTable:
        GDBSetRepTable(layer, e->table);
        break;
      default:
        break;
    }
  }
  return saved;
}

// ---- callbacks ----

void TYRNVectorLayer::VectorChangeCB(XOMEvent* event) {
  TYRNVectorLayer* self = static_cast<TYRNVectorLayer*>(event->GetTarget());
  if (!IsLive(self, "TYRNVectorLayer") || !self->changePending) return;
  // Cleared before sending: the event has the code this callback is registered for, so the call it
  // causes stops at the test above. The number -1 stands for no single shape.
  self->changePending = 0;
  self->SendEvent(new JVectorChangeEvent(self->gdbLayer, -1, nullptr, nullptr));
}

// Resets both things StoredLayerKind remembers, the kind and a failed search, so that its next
// call reads the metadata again.
void TYRNVectorLayer::MetaDataChangedCB(XOMEvent* event) {
  TYRNVectorLayer* self = static_cast<TYRNVectorLayer*>(event->GetTarget());
  if (!IsLive(self, "TYRNVectorLayer") || !self->gdbLayer) return;
  self->gdbLayer->bTypeInMetadata = 1;
  self->gdbLayer->nLayerType = -1;
}

// ---- what the data access layer calls ----

void TYRNVectorLayerChange(GDBLayer_t* layer, int shapeId, GDBShape* shape, XOMEvent* event) {
  // Takes over the inner event, which is thus freed even when nothing is sent, and lives until
  // SendEvent has returned.
  std::unique_ptr<XOMEvent> inner(event);
  TYRNVectorLayer* owner = OwnerOf(layer);
  if (!owner || owner->GetBatchMode()) return;
  owner->SendEvent(new JVectorChangeEvent(layer, shapeId, shape, inner.get()));
}

namespace {

// The same test as in TYRNVectorLayerChange, made earlier so that no inner event is built for a
// layer in batch mode or without a live owner.
bool SendsShapeEvents(const GDBLayer_t* layer) {
  TYRNVectorLayer* owner = OwnerOf(layer);
  return owner && !owner->GetBatchMode();
}

}  // namespace

void TYRNVectorLayerShapeCreated(GDBLayer_t* layer, int shapeId, GDBShape* shape) {
  if (!SendsShapeEvents(layer)) return;
  TYRNVectorLayerChange(layer, shapeId, shape, new JVLYRShapeCreatedEvent(layer, shapeId, nullptr, shape));
}

void TYRNVectorLayerShapeModified(GDBLayer_t* layer, int shapeId, GDBShape* oldShape, GDBShape* current) {
  if (!SendsShapeEvents(layer)) return;
  TYRNVectorLayerChange(layer, shapeId, current, new JVLYRShapeModifiedEvent(layer, shapeId, oldShape, current));
}

void TYRNVectorLayerShapeDeleted(GDBLayer_t* layer, int shapeId, GDBShape* oldShape) {
  if (!SendsShapeEvents(layer)) return;
  TYRNVectorLayerChange(layer, shapeId, nullptr, new JVLYRShapeDeletedEvent(layer, shapeId, oldShape, nullptr));
}

// Like the code, field and angle changes below, this passes null as the shape; the details travel
// in the inner event.
void TYRNVectorLayerShapeTextModified(GDBLayer_t* layer, int shapeId, const char* oldText, const char* current) {
  if (!SendsShapeEvents(layer)) return;
  TYRNVectorLayerChange(layer, shapeId, nullptr, new JVLYRShapeTextModifiedEvent(layer, shapeId, oldText, current));
}

void TYRNVectorLayerShapeRepCodeModified(GDBLayer_t* layer, int shapeId, const char* oldCode, const char* current) {
  if (!SendsShapeEvents(layer)) return;
  TYRNVectorLayerChange(layer, shapeId, nullptr, new JVLYRShapeRepCodeModifiedEvent(layer, shapeId, oldCode, current));
}

void TYRNVectorLayerShapeFieldModified(GDBLayer_t* layer, int shapeId, int field) {
  if (!SendsShapeEvents(layer)) return;
  TYRNVectorLayerChange(layer, shapeId, nullptr, new JVLYRShapeFieldModifiedEvent(layer, shapeId, field));
}

void TYRNVectorLayerShapeAngleModified(GDBLayer_t* layer, int shapeId, double oldAngle, double current) {
  if (!SendsShapeEvents(layer)) return;
  TYRNVectorLayerChange(layer, shapeId, nullptr, new JVLYRShapeAngleModifiedEvent(layer, shapeId, oldAngle, current));
}

void TYRNVectorLayerSelectionChanged(TYRNVectorLayer* layer, int value) {
  if (!IsLive(layer, "TYRNVectorLayer")) return;
  JSelectionChangeEvent* event = new JSelectionChangeEvent(nullptr);
  event->value = value;
  layer->SendEvent(event);
}

void TYRNVectorLayerExtentsChanged(TYRNVectorLayer* layer) {
  if (IsLive(layer, "TYRNVectorLayer")) layer->SendEvent(new JVLayerExtentsChangeEvent(nullptr));
}

void TYRNVectorLayerSelectableChanged(TYRNVectorLayer* layer) {
  if (IsLive(layer, "TYRNVectorLayer")) layer->SendEvent(new JVLYRSelectableChangedEvent(nullptr));
}

// Batch mode silences the shape events. Journal entries are still recorded, since
// TYRNVectorLayerJournalAdd does not look at it.
void TYRNVectorLayerSetBatchMode(GDBLayer_t* layer, int batch) {
  if (TYRNVectorLayer* owner = OwnerOf(layer)) owner->SetBatchMode(batch);
}

int TYRNVectorLayerGetBatchMode(GDBLayer_t* layer) {
  TYRNVectorLayer* owner = OwnerOf(layer);
  return owner && owner->GetBatchMode() ? 1 : 0;
}

void TYRNVectorLayerResetGDBLayer(GDBLayer_t* layer) {
  if (TYRNVectorLayer* owner = OwnerOf(layer)) owner->DetachGDBLayer();
  // Also needed when the owner is no longer registered, since DetachGDBLayer does not run then and
  // poOwner would keep the old address.
  if (layer) layer->poOwner = nullptr;
}

void TYRNVectorLayerUMemUsed(TYRNVectorLayer* layer, int bytes) {
  if (IsLive(layer, "TYRNVectorLayer")) layer->UMemUsed(bytes);
}

void TYRNVectorLayerUMemFreed(TYRNVectorLayer* layer, int bytes) {
  if (IsLive(layer, "TYRNVectorLayer")) layer->UMemFreed(bytes);
}

void TYRNVectorLayerFlushReadCache(GDBLayer_t* layer) {
  if (TYRNVectorLayer* owner = OwnerOf(layer)) owner->FlushReadCache();
}

// Has to come before the edit: SaveState hangs the journal on the layer, and
// TYRNVectorLayerJournalAdd records nothing without one.
void TYRNVectorLayerUndoMark(TYRNVectorLayer* layer) {
  if (IsLive(layer, "TYRNVectorLayer")) layer->UndoMark();
}

// Takes the shape as it was before the edit, null for a creation, and keeps its own copy. An entry
// is listed before its size is reported, so that JournalBytes later sums to what was charged.
void TYRNVectorLayerJournalAdd(GDBLayer_t* layer, int kind, int shapeId, const GDBShape* shape) {
  if (!layer || !layer->psUndoJournal) return;
  GDBUndoJournal* journal = layer->psUndoJournal;
  GDBUndoJournalEntry entry{kind, shapeId, shape ? GDBShapeCopy(layer, shape) : nullptr, {}, 0};
  if (entry.shape && entry.shape->pasRecord)
    for (int i = 0; i < layer->nFields; ++i) entry.fieldTypes.push_back(layer->pasFieldDefn[i].nType);
  entry.bytes = ShapeBytes(layer, shape);
  journal->entries.push_back(std::move(entry));
  TYRNVectorLayerUMemUsed(journal->owner, journal->entries.back().bytes);
}

// Takes the table as it stands before the replacement. The entry uses -1 because no shape is
// involved, and its size leaves out the table's own memory.
void TYRNVectorLayerJournalRepTable(GDBLayer_t* layer, const ARTStyleList_t* current) {
  if (!layer || !layer->psUndoJournal) return;
  ARTStyleList_t* copy = GDBCopyStyleList(current);
  // Without a copy (no style library) an undo would clear the table: the
  // replacement is then not undoable rather than destructive.
  if (current && !copy) return;
  GDBUndoJournal* journal = layer->psUndoJournal;
  GDBUndoJournalEntry entry{kJournalRepTable, -1, nullptr, {}, static_cast<int>(sizeof(GDBUndoJournalEntry))};
  entry.table = copy;
  journal->entries.push_back(std::move(entry));
  TYRNVectorLayerUMemUsed(journal->owner, journal->entries.back().bytes);
}

// ---- projection entry points ----

int GDBSetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  // IMPTrap answers false when an error ended the block, and the error number is returned. A
  // result of 0 does not prove a change: a driver without the function, a null projection or a
  // refusal by the georef also ends the block quietly.
  if (!IMPTrap([&] {
        TYRNVectorLayer* object =
            LayerObjectOf(layer,
                          "@InvalidFILE_EXP_PassedToGDBGetProjectionInfo:Invalidate FILE * (%p) passed to "
                          "GDBGetProjectionInfo()");
        if (!layer->psInfo || !layer->psInfo->SetProjectionInfo) {
          Debug(
              "<GDBSetProjectionInfo() called on a vector segment\n without a SetProjectionInfo() function ... "
              "no change.>\n");
          return;
        }
        if (!projection) return;
        TYRNGeoref* georef = object->GetGeorefRef();
        if (!georef || !georef->SetProjection(projection)) return;
        // While changes are held the new projection waits in the georef for Commit; otherwise the
        // driver gets it now.
        if (object->GetHoldTillCommit())
          object->georefModified = 1;
        else
          object->WriteGeoref();
      }))
    return imp_errno;
  return 0;
}

int TYRNVectorLayerProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  int code = 0;
  // GetProjectionRef is handed the caller's record, and the code is decoded from the projection it
  // answers. An error or a missing georef gives 0.
  if (!IMPTrap([&] {
        TYRNVectorLayer* object =
            LayerObjectOf(layer,
                          "@InvalidateFILE_EXP_PassedToGDBGetProjectionInfo:Invalidate FILE * (%p) passed to "
                          "GDBGetProjectionInfo().");
        TYRNGeoref* georef = object->GetGeorefRef();
        if (!georef) return;
        const ProjInfo_t* own = georef->GetProjectionRef(projection);
        code = DecodeGeosys(own->geosys, nullptr);
      }))
    return 0;
  return code;
}
