// The services that the data access layer and the native driver take from
// the file object and the vector layer object, installed in their seams
// when the library is loaded.
#include <cstdlib>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbseams.h"
#include "base/gdb/core/infoseams.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layercommit.h"
#include "base/gdb/vector/vectorhooks.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace {

// The handle's file object when it has one; none is made.
TYRNFile* ExistingFileOf(FILE* fp) { return IMPHandleValid(fp) ? TYRNFindFileObject(fp) : nullptr; }

// ---- the file object's seams in the data access layer ----

void BuildFileObject(FILE* fp) { TYRNFileOfHandle(fp); }

// Asks for an existing layer, so the question itself does not build a file object. The other layer
// services here, such as GetDescription, go through TYRNLayerOfHandle, which makes one on first
// use.
int HasLayer(FILE* fp, int type, int number) { return TYRNExistingLayerOfHandle(fp, type, number) ? 1 : 0; }

const char* GetDescription(FILE* fp, int type, int number) {
  TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number);
  return layer ? layer->GetDescriptionRef(nullptr) : nullptr;
}

void SetDescription(FILE* fp, int type, int number, const char* text) {
  if (TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number)) layer->SetDescription(text);
}

// Goes through TYRNFileOfHandle, so asking makes the file object when the handle is open and has
// none yet. A 0 therefore means that no object could be had, not that none had been made so far.
int HasFileObject(FILE* fp) { return TYRNFileOfHandle(fp) ? 1 : 0; }

// Picks the GetGeorefRef overload that fills a record. The answer is 0 both when there is no file
// object and when the file has no georeferencing object.
int GetGeoref(FILE* fp, ProjInfo_t* georef) {
  TYRNFile* file = TYRNFileOfHandle(fp);
  return file ? file->GetGeorefRef(georef) : 0;
}

void SetGeoref(FILE* fp, const ProjInfo_t* georef) {
  if (TYRNFile* file = TYRNFileOfHandle(fp)) file->SetGeoref(georef);
}

const char* GetHistory(FILE* fp, int type, int number, int record) {
  TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number);
  return layer ? layer->GetHistoryRef(record) : nullptr;
}

void AddHistory(FILE* fp, int type, int number, const char* text) {
  if (TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number)) layer->SetHistory(text);
}

// The status is cleared before the lookup, so a caller reads 0 and not an unset value when there
// is no layer.
const char* GetLayerDescription(FILE* fp, int type, int number, int* status) {
  if (status) *status = 0;
  TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number);
  return layer ? layer->GetDescriptionRef(status) : nullptr;
}

int SetLayerDescription(FILE* fp, int type, int number, const char* text) {
  TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number);
  return layer ? layer->SetDescription(text) : 0;
}

void CommitLayer(FILE* fp, int type, int number) {
  if (TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number)) layer->Commit();
}

// The 1 tells the caller that a layer object was there and was told to flush; with 0 nothing was
// flushed.
int FlushLayerReadCache(FILE* fp, int type, int number) {
  TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number);
  if (!layer) return 0;
  layer->FlushReadCache();
  return 1;
}

int ChanAdd(FILE* fp, int dataType, int count, GDBProgressFunc progress) {
  TYRNFile* file = TYRNFileOfHandle(fp);
  return file ? file->ChanAdd(dataType, count, progress) : 0;
}

int ChanDelete(FILE* fp, int count, const int* channels, GDBProgressFunc progress) {
  TYRNFile* file = TYRNFileOfHandle(fp);
  return file ? file->ChanDelete(count, channels, progress) : 0;
}

// Without a file object this answers -1, the value TYRNFile::SegCreate gives after a trapped
// error, where ChanAdd and ChanDelete answer 0 and CreateVectorLayer null. Callers can thus treat
// both failures alike.
int SegCreate(FILE* fp, const char* name, const char* description, int type) {
  TYRNFile* file = TYRNFileOfHandle(fp);
  return file ? file->SegCreate(name, description, type) : -1;
}

// Type 2 is the layer type of an image channel. The event goes to that channel's layer, not to the
// file object.
void OverviewChanged(FILE* fp, int channel) {
  if (TYRNLayer* layer = TYRNLayerOfHandle(fp, 2, channel)) layer->SendEvent(new JOverviewChangedEvent(nullptr));
}

GDBLayer_t* CreateVectorLayer(FILE* fp, const char* name, const char* description, const char* options) {
  TYRNFile* file = TYRNFileOfHandle(fp);
  return file ? file->CreateLayer(name, description, options) : nullptr;
}

// The owner object has moved to the joined view: it and the file object's
// layer of the segment work on the view from now on.
void LayerJoined(FILE* fp, int segment, GDBLayer_t*, GDBLayer_t* joined) {
  // The owner object is switched to the joined view first. This does not depend on the file
  // object, so it happens even when the lookup below finds no layer.
  if (joined && joined->poOwner) joined->poOwner->ResetGDBLayerAfterJoin(joined);
  // Looks for an existing layer without making one: a layer that was never built holds no old
  // handle that would have to be replaced.
  TYRNLayer* layer = TYRNExistingLayerOfHandle(fp, 116, segment);
  if (!layer || !joined) return;
  // The handle is replaced before the read cache is flushed, so what the layer reads from then on
  // comes from the joined view.
  layer->ResetFilePointerAfterJoin(joined->fp);
  layer->SetHoldTillCommit(0);
  layer->FlushReadCache();
}

// Answers the handle the layer itself works on. It can differ from fp, since LayerJoined moves a
// layer to the handle of the joined view.
FILE* MetaDataLayerHandle(FILE* fp, int type, int number) {
  TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number);
  return layer ? layer->GetFilePointer() : nullptr;
}

char** GetLayerMetaData(FILE* fp, int type, int number) {
  TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number);
  return layer ? layer->GetMetaDataRef() : nullptr;
}

void SetLayerMetaData(FILE* fp, int type, int number, char** list) {
  if (TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number)) layer->SetMetaData(list);
}

const char* GetLayerMetaDataEntry(FILE* fp, int type, int number, const char* key) {
  TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number);
  return layer ? layer->GetMetaDataEntryRef(key) : nullptr;
}

void SetLayerMetaDataEntry(FILE* fp, int type, int number, const char* key, const char* value) {
  if (TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number)) layer->SetMetaDataEntry(key, value);
}

// Sends the event and leaves the list alone; storing the entry is the work of
// SetLayerMetaDataEntry.
void MetaDataChanged(FILE* fp, int type, int number, const char* key) {
  if (TYRNLayer* layer = TYRNLayerOfHandle(fp, type, number)) layer->SendEvent(new JMetaDataChangedEvent(nullptr, key));
}

// ---- the native driver's ----

void DataMappingChanged(FILE* fp) {
  // Uses the existing file object or does nothing. An object made just for this event would have
  // no listeners yet.
  if (TYRNFile* file = ExistingFileOf(fp)) file->SendEvent(new JDataMappingEvent(nullptr));
}

// A segment about to be deleted: its layer object writes what it holds and
// goes.
void DropSegmentLayer(FILE* fp, int type, int segment) {
  TYRNFile* file = ExistingFileOf(fp);
  if (!file) return;
  // The name is made and looked up among the children instead of calling GetLayerRef, which would
  // make a missing layer just to destroy it. GenerateLayerName answers null for a segment that
  // does not exist, so this has to run while the segment is still in the file.
  char* name = file->GenerateLayerName(type, segment);
  TYRNObject* child = name ? file->GetNamedChild(name) : nullptr;
  std::free(name);
  if (!child || !child->IsA("TYRNLayer")) return;
  // Changes held till commit are written before the object goes; in the other order they would be
  // lost with it.
  static_cast<TYRNLayer*>(child)->Commit();
  child->DestroyNow();
}

// ---- the vector layer object's seams ----

void ExtentsChanged(GDBLayer_t* layer) {
  // The layer may be null here, so it is tested before its owner is read. The two functions below
  // keep the same rule.
  if (layer) TYRNVectorLayerExtentsChanged(layer->poOwner);
}

void SelectionChanged(GDBLayer_t* layer, int value) {
  if (layer) TYRNVectorLayerSelectionChanged(layer->poOwner, value);
}

void SelectableChanged(GDBLayer_t* layer) {
  if (layer) TYRNVectorLayerSelectableChanged(layer->poOwner);
}

// The layer is being freed: its object lets go of it.
void ReleaseLayer(GDBLayer_t* layer) { TYRNVectorLayerResetGDBLayer(layer); }

}  // namespace

// Sets members of tables that the caller passes in and installs nothing itself. Members not named
// here keep their values, which lets other files fill the same tables before or after this one.
void TYRNFillDataAccessHooks(GDBFileObjectHooks& objects, GDBFileServiceHooks& services) {
  objects.BuildFileObject = BuildFileObject;
  objects.DestroyFileObject = GDBCloseTYRNFile;
  objects.HasLayer = HasLayer;
  objects.GetDescription = GetDescription;
  objects.SetDescription = SetDescription;
  objects.CreateLayer = CreateVectorLayer;
  objects.LayerJoined = LayerJoined;
  objects.MetaDataLayerHandle = MetaDataLayerHandle;
  objects.GetLayerMetaData = GetLayerMetaData;
  objects.SetLayerMetaData = SetLayerMetaData;
  objects.GetLayerMetaDataEntry = GetLayerMetaDataEntry;
  objects.SetLayerMetaDataEntry = SetLayerMetaDataEntry;
  objects.MetaDataChanged = MetaDataChanged;

  services.HasFileObject = HasFileObject;
  services.GetGeoref = GetGeoref;
  services.SetGeoref = SetGeoref;
  services.GetHistory = GetHistory;
  services.AddHistory = AddHistory;
  services.GetLayerDescription = GetLayerDescription;
  services.SetLayerDescription = SetLayerDescription;
  services.CommitLayer = CommitLayer;
  services.FlushLayerReadCache = FlushLayerReadCache;
}

void TYRNInstallFileObjectHooks() {
  // The channel frame's table starts empty and replaces the installed one as a whole, as does the
  // native driver's below. The two vector tables further down are fetched, changed and put back,
  // so members set elsewhere stay.
  GDBFrameHooks frame = {};
  frame.ChanAdd = ChanAdd;
  frame.ChanDelete = ChanDelete;
  frame.SegCreate = SegCreate;
  frame.OverviewChanged = OverviewChanged;
  GDBSetFrameHooks(&frame);

  IDBHooks native = {};
  native.DataMappingChanged = DataMappingChanged;
  native.DropSegmentLayer = DropSegmentLayer;
  // These three take the same arguments: a map from new channel numbers to old ones, its length
  // and the old channel count.
  native.ChannelsAdded = GDBTYRNFillChannelsAddedList;
  native.RemapChannelAdditions = GDBTYRNRemapAndCommitChannelAdditions;
  native.RemapChannelDeletions = GDBTYRNRemapAndCommitChannelDeletions;
  IDBSetHooks(&native);

  GDBVectorLayerHooks vectors = GDBGetVectorLayerHooks();
  vectors.GetBatchMode = TYRNVectorLayerGetBatchMode;
  vectors.SetBatchMode = TYRNVectorLayerSetBatchMode;
  vectors.ShapeCreated = TYRNVectorLayerShapeCreated;
  vectors.ShapeModified = TYRNVectorLayerShapeModified;
  vectors.ShapeDeleted = TYRNVectorLayerShapeDeleted;
  vectors.FieldModified = TYRNVectorLayerShapeFieldModified;
  vectors.RepCodeModified = TYRNVectorLayerShapeRepCodeModified;
  vectors.TextModified = TYRNVectorLayerShapeTextModified;
  vectors.AngleModified = TYRNVectorLayerShapeAngleModified;
  vectors.ExtentsChanged = ExtentsChanged;
  vectors.SelectionChanged = SelectionChanged;
  vectors.SelectableChanged = SelectableChanged;
  vectors.GetProjectionInfo = TYRNVectorLayerProjectionInfo;
  vectors.SetProjectionInfo = GDBSetProjectionInfo;
  GDBSetVectorLayerHooks(&vectors);

  GDBVectorEditHooks edits = GDBGetVectorEditHooks();
  edits.JournalAdd = TYRNVectorLayerJournalAdd;
  edits.ReleaseLayer = ReleaseLayer;
  GDBSetVectorEditHooks(&edits);
}

void TYRNInstallDataAccessHooks() {
  // Both shared tables are fetched before they are filled. Starting from empty ones would drop
  // members that other files installed, such as the ClassicGCPs service of the GCP layer.
  GDBFileObjectHooks objects = GDBGetFileObjectHooks();
  GDBFileServiceHooks services = GDBGetFileServiceHooks();
  TYRNFillDataAccessHooks(objects, services);
  GDBSetFileObjectHooks(&objects);
  GDBSetFileServiceHooks(&services);
  TYRNInstallFileObjectHooks();
}
