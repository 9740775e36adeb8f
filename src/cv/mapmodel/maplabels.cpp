// The layer factory's label operations (telling label layers, finding their source, linking them again) and the
// map labels object that loads a vector layer's label layers beside it.
#include "cv/mapmodel/maplabels.h"

#include <strings.h>
#include <cstdlib>
#include <memory>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/labelmanager.h"
#include "cv/mapmodel/layerviewer.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// The one kind number for reading segment metadata, walking a label file and adding the layers
// found there, so these uses stay in step.
constexpr int kVectorSegment = 116;

// Answers null for a null layer or an invalid file handle, so callers can pass on the result of a
// failed lookup without testing it first.
const char* SegmentEntry(GDBLayer_t* layer, const char* key) {
  if (!layer || !IMPHandleValid(layer->fp)) return nullptr;
  return GDBFetchMetaDataEntry(layer->fp, kVectorSegment, layer->nSegment, key);
}

// The layer that holds a joined label layer's own records.
GDBLayer_t* RecordLayerOf(GDBLayer_t* layer) {
  // Only a join has a primary layer to ask. Other formats give null, which SegmentEntry accepts
  // and answers with null.
  return layer && IMPHandleValid(layer->fp) && fp2type(layer->fp) == GDB_FORMAT_JOIN ? GGJGetPrimaryLayer(layer)
                                                                                     : nullptr;
}

}  // namespace

// ---- the factory's label operations ----

int TYRNMapLayerFactory::IsLabelLayer(TYRNMapLayer* layer) {
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(layer);
  // The presence of the entry decides, not its value.
  return vector && SegmentEntry(vector->GetGDBLayer(), "LABEL_LAYER") ? 1 : 0;
}

// Works in three steps: metadata names the source file and segment, the file manager turns the two
// into a GDB layer, and the map's vector layers are searched for one showing that same GDB layer,
// compared by pointer.
TYRNMapVectorLayer* TYRNMapLayerFactory::FindLabelSource(TYRNMapLayer* labelLayer) {
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(labelLayer);
  GDBLayer_t* gdb = vector ? vector->GetGDBLayer() : nullptr;
  const char* fileName = SegmentEntry(gdb, "LAYER_FILE_NAME");
  const char* segment = SegmentEntry(gdb, "LAYER_SEG_NO");
  // When either entry is missing both are read again from the join's primary layer, so a file name
  // and a segment number from different layers are not mixed.
  if (!fileName || !segment) {
    GDBLayer_t* records = RecordLayerOf(gdb);
    fileName = SegmentEntry(records, "LAYER_FILE_NAME");
    segment = SegmentEntry(records, "LAYER_SEG_NO");
  }
  FMFileManager* files = GetProjectFileManager();
  // An id of -1 stands for a missing manager, name or segment alike, which leaves one test for the
  // next step.
  const int fileId = files && fileName && segment ? files->FindFileIdByName(fileName) : -1;
  GDBLayer_t* sourceGDB = fileId >= 0 ? files->GetGDBLayer(fileId, std::atoi(segment)) : nullptr;
  if (!sourceGDB) return nullptr;
  TYRNProject* project = TYRNGetCurrentProject();
  auto* map = dynamic_cast<TYRNMap*>(project ? project->GetCurrentMap() : nullptr);
  // The current map goes first and the label layer's own map is the fallback. The vector pointer
  // cannot be null here, because without it no source layer would have been found above.
  if (!map) map = vector->GetMap();
  if (!map) return nullptr;
  // The array belongs to this function and is freed on both ways out; the layers in it are not.
  std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto* candidate = dynamic_cast<TYRNMapVectorLayer*>((*layers)[i]);
    if (candidate && candidate != vector && candidate->GetGDBLayer() == sourceGDB) return candidate;
  }
  return nullptr;
}

// Does nothing when the source is not on the map, so a label layer may stay unlinked.
void TYRNMapLayerFactory::RelinkLabelLayer(TYRNMapLayer* layer) {
  if (!IsLabelLayer(layer)) return;
  if (TYRNMapVectorLayer* source = FindLabelSource(layer)) LinkLabelLayer(layer, source);
}

// The label manager is reached through the label layer's map, so the layer has to be in a map
// before it is linked. AddLabelLayer keeps that order.
void TYRNMapLayerFactory::LinkLabelLayer(TYRNMapLayer* labelLayer, TYRNMapVectorLayer* source) {
  auto* labels = dynamic_cast<TYRNMapVectorLayer*>(labelLayer);
  TYRNLabelManager* manager = labels ? TYRNMap::GetLabelManager(labels->GetMap()) : nullptr;
  if (manager) manager->AttachLabelObservers(labels, source);
}

// ---- the map labels ----

TYRNMapLabels::TYRNMapLabels() : TYRNObject(GetTKVApp(), "TYRNMapLabels") {
  // A function-local static runs the registration once, at the first construction.
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNMapLabels", "TYRNObject", nullptr);
    return 1;
  }();
  (void)registered;
}

// Created on the first call, and created anew on the next call after the old one was destroyed.
TYRNMapLabels* TYRNMapLabels::Instance() {
  static TYRNMapLabels* instance = nullptr;
  if (!instance) {
    instance = new TYRNMapLabels;
    // A later application takes it over; one destroyed with its parent
    // must not be answered again.
    instance->AddCallback(
        WObjectDestroyEvent::Code, [](XOMEvent*) { instance = nullptr; }, EvImmediate, nullptr, nullptr);
  }
  return instance;
}

void TYRNMapLabels::LoadLabelLayers(TYRNMapLayer* layer) {
  auto* source = dynamic_cast<TYRNMapVectorLayer*>(layer);
  GDBLayer_t* sourceGDB = source ? source->GetGDBLayer() : nullptr;
  const char* labelFile = SegmentEntry(sourceGDB, "LABEL_FILENAME");
  FMFileManager* files = GetProjectFileManager();
  // A label file name can only come from a valid source layer, so past this test source and
  // sourceGDB are not null.
  if (!labelFile || !files) return;
  int fileId = files->FindFileIdByName(labelFile);
  // A file the manager already knows is reused; otherwise it is opened for update.
  if (fileId < 0) fileId = files->OpenFile(labelFile, "r+");
  FMGDBFile* entry = fileId >= 0 ? files->GetEntry(fileId) : nullptr;
  const char* sourceName = files->GetFileName(source->GetFileId());
  if (!entry || !sourceName) return;
  FMLayerIterator walk;
  walk.Start(entry, kVectorSegment);
  for (FMLayerInfo* info = walk.First(); info; info = walk.Next()) {
    GDBLayer_t* candidate = files->GetGDBLayer(fileId, info->GetLayerNumber());
    const char* named = SegmentEntry(candidate, "LAYER_FILE_NAME");
    const char* segment = SegmentEntry(candidate, "LAYER_SEG_NO");
    // One label file can hold labels of several sources, so both the file name, without regard to
    // case, and the segment must match. For a source in segment 3, a label layer with "3" is added
    // and one with "4" is passed over.
    if (named && segment && strcasecmp(named, sourceName) == 0 && std::atoi(segment) == sourceGDB->nSegment)
      AddLabelLayer(files->GetFileHandle(fileId), kVectorSegment, info->GetLayerNumber(), source);
  }
  walk.Destroy();
}

TYRNMapLayer* TYRNMapLabels::AddLabelLayer(FILE* file, int kind, int number, TYRNMapVectorLayer* source) {
  TYRNProject* project = TYRNGetCurrentProject();
  if (!project || !source) return nullptr;
  TYRNMapLayer* layer =
      TYRNLayerViewer::GetInstance(project)->AddLayerOfKind(file, kind, number, source->GetMap(), source->GetArea());
  if (!layer) return nullptr;
  TYRNMapLayerFactory::LinkLabelLayer(layer, source);
  layer->SetUserVisible(0);
  GDBLayer_t* gdb = layer->GetGDBLayer();
  // The attribute is read from the join's primary layer; for a layer that is not a join it stays
  // null and the text field is left as it is.
  const char* attribute = RecordLayerOf(gdb) ? SegmentEntry(RecordLayerOf(gdb), "LABEL_ATTRIBUTE") : nullptr;
  if (attribute) {
    GDBSetTextField(gdb, attribute);
    // The source sends this event, not the label layer, and only after the text field has been
    // set.
    source->SendEvent(new LYRAttributeChangedEvent(source));
  }
  return layer;
}
