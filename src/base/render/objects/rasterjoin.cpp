// The attribute table joined to an image channel, as its raster layer
// keeps it, and the data access layer's access to it by file and channel.
#include <cmath>

#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/keyindex.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/xom/events.h"

namespace {

// Ties the pixel values of a raster layer to the shapes of an attribute table. InitializeJoin
// reads the file's joins on first need and keeps the table, its key index and the key's type in
// the layer; the lookups and setters call it before they use those fields. RemoveJoin clears them,
// also when the object that owns the table is destroyed. The functions at the end find the raster
// layer of a file and channel and are installed as the hooks through which the data access layer
// reaches the joined table.
enum { kOneBit = 10 };

// Whether the key index of this join still stands.
bool Joined(const GDBKeyIndex_t* index, const GDBLayer_t* table) { return index && table; }

}  // namespace

// Reports a standing join without making one; InitializeJoin is the call that reads it from the
// file.
GDBLayer_t* TYRNRasterLayer::GetGDBLayer() const {
  return GetFilePointer() && Joined(keyIndex, joinLayer) ? joinLayer : nullptr;
}

GDBLayer_t* TYRNRasterLayer::InitializeJoin(int* keyField) {
  if (Joined(keyIndex, joinLayer)) {
    if (keyField) *keyField = joinKeyField;
    return joinLayer;
  }
  FILE* fp = GetFilePointer();
  if (!fp || GetDataType() == kOneBit) return nullptr;
  GDBJoinInfo_t* joins = GDBRasterReadJoins(fp, GetIndex());
  if (!joins) return nullptr;
  int active = 0, key = -1;
  GDBLayer_t* table = nullptr;
  // The entry with nJoin -1 ends the list. The key and table of the last active join win, but they
  // are used only when exactly one was counted, so two active joins give a warning and no join.
  for (const GDBJoinInfo_t* j = joins; j->nJoin != -1; ++j)
    if (j->nStatus == 1) {
      ++active;
      key = j->nForeignKey;
      table = j->psLayer;
    }
  if (active > 1)
    IMPError(-1, IMP_WARNING, "%s",
             NLSLookup("@RasterJoinWithMoreThan1ActiveJointNotSupp:Raster Join with more than 1 active join is "
                       "not supported."));
  GDBKeyIndex_t* index = nullptr;
  if (active == 1 && table) {
    index = GDBKeyIndexInit();
    if (index) GDBKeyIndexCreateFromLayer(index, table, key, 1);
  }
  if (!index) {
    // Nothing is kept, so that a later call reads the joins again.
    GDBDestroyJoinInfo(joins);
    return nullptr;
  }
  joinInfo = joins;
  keyIndex = index;
  keyType = GDBKeyIndexType(index);
  joinKeyField = key;
  joinLayer = table;
  // The table may belong to a layer object with a life of its own, so this layer listens for that
  // object's destruction in order to drop joinLayer.
  if (table->poOwner) {
    joinOwner = table->poOwner;
    joinOwner->AddCallback(WObjectDestroyEvent::Code, AttributeDestroyedCB, EvImmediate, this, this);
  }
  if (keyField) *keyField = joinKeyField;
  // Sent after the fields are set, so a listener that asks for the joined layer already gets it.
  SendEvent(new JAttributesAddedEvent(nullptr));
  return joinLayer;
}

void TYRNRasterLayer::RemoveJoin() {
  if (!joinInfo && !keyIndex) return;
  // The owner may already be gone, so the registry is asked before the object is touched.
  if (joinOwner && GetTYRNRegistry()->Verify(joinOwner, nullptr))
    joinOwner->RemoveCallback(WObjectDestroyEvent::Code, AttributeDestroyedCB, EvAny, this, this);
  joinOwner = nullptr;
  GDBDestroyJoinInfo(joinInfo);
  // Cleared together with keyIndex, so a second call finds nothing to do and returns at the top.
  joinInfo = nullptr;
  GDBKeyIndexFree(keyIndex);
  keyIndex = nullptr;
  joinLayer = nullptr;
  keyType = 0;
  SendEvent(new JAttributesRemovedEvent(nullptr));
}

void TYRNRasterLayer::AttributeDestroyedCB(XOMEvent* event) {
  void* user = event->GetUserData();
  if (!GetTYRNRegistry()->Verify(user, "TYRNRasterLayer")) return;
  TYRNRasterLayer* self = static_cast<TYRNRasterLayer*>(user);
  // Which join ends: the one this layer used, not simply the first.
  int join = 0;
  // The number has to be read before RemoveJoin, which frees joinInfo. If no join is active it
  // stays 0 and the file is left alone.
  if (self->joinInfo)
    for (const GDBJoinInfo_t* j = self->joinInfo; j->nJoin != -1; ++j)
      if (j->nStatus == 1) join = j->nJoin;
  self->RemoveJoin();
  FILE* fp = self->GetFilePointer();
  if (join > 0 && fp && fpValidate(fp)) {
    GDBRasterRemoveJoin(fp, self->GetIndex(), join);
    self->Commit();
  }
}

// Converts the pixel value to the index's key type before the search: with integer keys, 7.9 looks
// up 7 and -2.5 looks up -2. The answer is -1 without a usable join, for a key type not listed
// here, or when the key has no shape.
int TYRNRasterLayer::ValueToShapeId(double value) {
  if (!InitializeJoin(nullptr)) return -1;
  GDBField key;
  switch (keyType) {
    case GDB_KEY_FLOAT:
      key.f = static_cast<float>(value);
      break;
    case GDB_KEY_DOUBLE:
      key.d = value;
      break;
    case GDB_KEY_INTEGER:
      key.i = static_cast<int32_t>(std::trunc(value));
      break;
    default:
      IMPError(-1, IMP_ERROR,
               NLSLookup("@UnsupportedDataType_NUM_ForRaserJoin:Unsupported data type, %d, for raster join."), keyType);
      return -1;
  }
  return GDBKeyIndexGetShapeId(keyIndex, &key, keyType, nullptr);
}

GDBShape* TYRNRasterLayer::GetShapeRef(double value) {
  const int id = ValueToShapeId(value);
  // An id other than -1 implies that InitializeJoin succeeded, so joinLayer is set.
  return id == -1 ? nullptr : GDBGetShapeRef(joinLayer, id);
}

GDBField* TYRNRasterLayer::GetRecordRef(double value) {
  const int id = ValueToShapeId(value);
  return id == -1 ? nullptr : GDBGetRecordRef(joinLayer, id);
}

int TYRNRasterLayer::KeyToShapeId(const GDBField* key) {
  if (!InitializeJoin(nullptr) || !key) return -1;
  int id = GDBKeyIndexGetShapeId(keyIndex, key, keyType, nullptr);
  if (id != -1) return id;
  id = GDBCreateShape(joinLayer, -1);
  // The index was filled from the table when the join was made, so a new shape has to be entered
  // by hand. Without this the next lookup of the key would miss it and create another shape.
  if (id != -1) GDBKeyIndexAddShapeId(keyIndex, key, id, 1);
  return id;
}

void TYRNRasterLayer::SetShape(const GDBShape* shape) {
  // The shape's own record supplies the key, so without a record there is no telling which shape
  // to replace.
  if (!shape || !shape->pasRecord || !InitializeJoin(nullptr) || joinKeyField < 0) return;
  const int id = KeyToShapeId(&shape->pasRecord[joinKeyField]);
  if (id != -1) GDBSetShape(joinLayer, id, shape);
}

void TYRNRasterLayer::SetRecord(const GDBField* record) {
  if (!record || !InitializeJoin(nullptr) || joinKeyField < 0) return;
  const int id = KeyToShapeId(&record[joinKeyField]);
  if (id != -1) GDBSetRecord(joinLayer, id, record);
}

// ---- the data access layer's side ----

namespace {

// The raster layer of an image channel; null when the file has none.
TYRNRasterLayer* ChannelLayer(FILE* fp, int channel) {
  if (!fp || !fpValidate(fp) || channel < 1) return nullptr;
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNLayer* layer = file ? file->GetLayerRef(GDB_LAYERTYPE_IMAGE, channel) : nullptr;
  return layer && layer->IsA("TYRNRasterLayer") ? static_cast<TYRNRasterLayer*>(layer) : nullptr;
}

GDBLayer_t* GetJoinLayer(FILE* fp, int channel, int* keyField, int* found) {
  TYRNRasterLayer* layer = ChannelLayer(fp, channel);
  // Tells a channel without a raster layer (0) from a raster layer without a usable join (1 with a
  // null answer).
  if (found) *found = layer ? 1 : 0;
  return layer ? layer->InitializeJoin(keyField) : nullptr;
}

GDBField* GetRecordRef(FILE* fp, int channel, double value) {
  TYRNRasterLayer* layer = ChannelLayer(fp, channel);
  return layer ? layer->GetRecordRef(value) : nullptr;
}

GDBShape* GetShapeRef(FILE* fp, int channel, double value) {
  TYRNRasterLayer* layer = ChannelLayer(fp, channel);
  return layer ? layer->GetShapeRef(value) : nullptr;
}

// The 1 reports that a raster layer was found, whether or not the setter could store the record.
// SetShape below answers alike.
int SetRecord(FILE* fp, int channel, const GDBField* record) {
  TYRNRasterLayer* layer = ChannelLayer(fp, channel);
  if (!layer) return 0;
  layer->SetRecord(record);
  return 1;
}

int SetShape(FILE* fp, int channel, const GDBShape* shape) {
  TYRNRasterLayer* layer = ChannelLayer(fp, channel);
  if (!layer) return 0;
  layer->SetShape(shape);
  return 1;
}

}  // namespace

void TYRNInstallRasterJoinHooks() {
  const GDBRasterJoinHooks hooks = {GetJoinLayer, GetRecordRef, GetShapeRef, SetRecord, SetShape};
  GDBSetRasterJoinHooks(&hooks);
  // The raster modelling layer, which starts later, adds the statistics.
  const GDBRasterAttrHooks attributes = {TYRNVectorLayerJournalRepTable, nullptr};
  GDBSetRasterAttrHooks(&attributes);
}
