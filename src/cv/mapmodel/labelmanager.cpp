// The label manager at work: following its map and source layer, making the label file and label layer, placing
// labels and refreshing them, and keeping the label parameters in the label segment's metadata.
#include "cv/mapmodel/labelmanager.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <memory>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/labelplacer.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

constexpr int kVectorSegment = 116;
// Each bit is 1 << kind for kinds 0, 1 and 2. CreateParameterObjects tests the mask that way, so
// the values cannot be changed alone.
constexpr int kPointClass = 1, kLineClass = 2, kAreaClass = 4;
// The prefixes of the parameter kinds' metadata keys.
const char* const kKindPrefix[3] = {"POINT", "LINE", "AREA"};

// The hooks start out null, so each use tests its pointer first.
TYRNLabelHooks gHooks{};

void SetSegmentEntry(GDBLayer_t* layer, const char* key, const char* value) {
  if (!layer || !layer->fp || !key || !value) return;
  // Old entries under the key are deleted first, so the new value replaces them.
  GDBDeleteMetaDataEntries(layer->fp, kVectorSegment, layer->nSegment, key, nullptr, 1);
  GDBSetMetaDataEntry(layer->fp, kVectorSegment, layer->nSegment, key, value);
}

// The caller owns the result. Any kind other than 0 or 1 gives area parameters.
LabelStyleDesc* MakeParameters(int kind, LabelStyleOwner* owner) {
  switch (kind) {
    case 0:
      return new PointLabelStyleDesc(owner);
    case 1:
      return new LineLabelStyleDesc(owner);
    default:
      return new AreaLabelStyleDesc(owner);
  }
}

// The parameter kind that labels a shape of that type.
int KindOfShapeType(int type) {
  // Follows the grouping of TYRNLabelGeometryClasses: 2 and 4 are areas, 1 and 6 lines. Everything
  // else, 3 and 5 included, counts as points.
  if (type == 2 || type == 4) return 2;
  if (type == 1 || type == 6) return 1;
  return 0;
}

}  // namespace

// Returns the former hooks so that a caller can put them back later. Null clears them all.
TYRNLabelHooks TYRNSetLabelHooks(const TYRNLabelHooks* hooks) {
  const TYRNLabelHooks previous = gHooks;
  gHooks = hooks ? *hooks : TYRNLabelHooks{};
  return previous;
}

// Gives a mask of the geometry classes a layer can hold: type 0 gives all three (7), type 6 only
// lines (2). An unknown type gives -1, which has every bit set, so callers must test for a
// negative result before they test bits.
int TYRNLabelGeometryClasses(unsigned layerType) {
  switch (layerType) {
    case 0:
      return kPointClass | kLineClass | kAreaClass;
    case 3:
    case 5:
      return kPointClass;
    case 1:
    case 6:
      return kLineClass;
    case 2:
    case 4:
      return kAreaClass;
    default:
      return -1;
  }
}

TYRNLabelManager::TYRNLabelManager(TYRNObject* map) : TYRNObject(map, "TYRNLabelManager") {
  // The static initializer runs once, so later managers do not register the class again.
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNLabelManager", "TYRNObject", nullptr);
    return 1;
  }();
  (void)registered;
  // The registrations go with whichever of the two objects goes first.
  if (map) {
    // Both callbacks answer the same event: this one may delete the label file, the next may
    // rename it. They are written to work in either order.
    map->AddCallback(WObjectDestroyEvent::Code, MapDestroyedCB, EvImmediate, this, nullptr);
    map->AddCallback(WObjectDestroyEvent::Code, MapDestroyedRenameCB, EvImmediate, this, nullptr);
  }
  if (TYRNProject* project = TYRNGetCurrentProject())
    project->AddCallback(JPreSerializeEvent::Code, PreSerializeCB, EvImmediate, this, nullptr);
}

void TYRNLabelManager::MapDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNLabelManager*>(event->GetTarget());
  if (XOMEvObject* map = event->GetSource())
    map->RemoveCallback(WObjectDestroyEvent::Code, MapDestroyedCB, EvImmediate, self, nullptr);
  TYRNLabelFileManager* files = self->fileManager;
  if (!files) return;
  // A saved project keeps a label file with label layers in it; an unsaved
  // one keeps no file it made itself.
  if (self->projectSaving ? files->HoldsNoVectorSegment() : files->IsNewlyCreated()) {
    // The flag tells MapDestroyedRenameCB that the file is gone, so it does not try to rename it.
    files->CloseAndDeleteFile();
    self->labelFileDeleted = 1;
  }
}

void TYRNLabelManager::MapDestroyedRenameCB(XOMEvent* event) {
  auto* self = static_cast<TYRNLabelManager*>(event->GetTarget());
  if (XOMEvObject* map = event->GetSource())
    map->RemoveCallback(WObjectDestroyEvent::Code, MapDestroyedRenameCB, EvImmediate, self, nullptr);
  TYRNLabelFileManager* files = self->fileManager;
  // The file took the source's name while the project had none; saved,
  // the project now names it. A file left without label layers is deleted
  // instead, whichever of the two map callbacks the map runs first.
  if (files && !self->labelFileDeleted && self->projectSaving && !files->HoldsNoVectorSegment() &&
      files->IsNewlyCreated() && files->IsNamedAfterSource())
    files->RenameAfterProject();
}

// Notes that the project is being saved, which both map callbacks read when they decide what
// becomes of the label file. Without a file manager there is nothing to decide and the flag stays
// as it is.
void TYRNLabelManager::PreSerializeCB(XOMEvent* event) {
  auto* self = static_cast<TYRNLabelManager*>(event->GetTarget());
  if (!self->fileManager) return;
  self->projectSaving = 1;
  self->fileManager->DeleteDroppedSegments();
}

// The file manager is not owned here. Clearing the pointer when it is destroyed lets the null
// tests elsewhere hold, and Prepare can then ask the hook for another.
void TYRNLabelManager::FileManagerGoneCB(XOMEvent* event) {
  static_cast<TYRNLabelManager*>(event->GetTarget())->fileManager = nullptr;
}

TYRNLabelManager::~TYRNLabelManager() {
  std::free(labelAttribute);
  std::free(labelName);
  for (LabelStyleDesc*& p : parameters) {
    delete p;
    p = nullptr;
  }
  // The style table is released only in mode 0; in the other modes it is left alone.
  if (mode == 0) ReleaseLabelRST();
  DropPrepared();
}

// Only a table that is an RST is deleted; for any other kind just the pointer is dropped. A null
// table passes through harmlessly.
void TYRNLabelManager::ReleaseLabelRST() {
  if (auto* rst = dynamic_cast<RST*>(labelRST)) rst->DeleteRST();
  labelRST = nullptr;
}

void TYRNLabelManager::DropPrepared() {
  // The writer was built on the placers, so it goes before them.
  delete writer;
  writer = nullptr;
  delete placers;
  placers = nullptr;
  delete copier;
  copier = nullptr;
  // Makes the next Prepare build the helpers again.
  prepared = 0;
}

void TYRNLabelManager::SetOwnerLayer(TYRNMapVectorLayer* layer) {
  if (layer == sourceLayer) return;
  // The first layer needs no reset, as nothing has been derived from an earlier one.
  const int first = sourceLayer == nullptr;
  sourceLayer = layer;
  if (!first) ResetForOwner();
}

void TYRNLabelManager::ResetForOwner() {
  // The cached layer, the placers and the writer all belong to the old source layer, so keeping
  // them would label the wrong data.
  sourceGDBLayer = nullptr;
  DropPrepared();
  if (mode == 0) ReleaseLabelRST();
}

void TYRNLabelManager::SetLabelRST(RSTAbstract* rst) {
  // Setting the table already held must stop here, or it would be released and then stored as a
  // dangling pointer.
  if (rst == labelRST) return;
  ReleaseLabelRST();
  labelRST = rst;
}

GDBLayer_t* TYRNLabelManager::SourceGDBLayer() {
  if (!sourceGDBLayer && sourceLayer) sourceGDBLayer = sourceLayer->GetGDBLayer();
  return sourceGDBLayer;
}

// Returns whether the entry exists, and leaves the value untouched when it does not. Text that is
// not a number still returns 1, with a value of 0. A null value pointer just tests for presence.
int TYRNLabelManager::ReadLabelNumber(const char* key, double* value) {
  const char* text = FetchLabelEntry(key);
  if (!text) return 0;
  if (value) *value = std::atof(text);
  return 1;
}

// Replaces the parameter objects with fresh ones for the classes the source layer can hold. Layer
// type 1 gives mask 2, so only parameters[1] is made and the other two become null. If the layer
// is absent or its type unknown, the present objects stay.
int TYRNLabelManager::CreateParameterObjects() {
  GDBLayer_t* source = SourceGDBLayer();
  if (!source) return 0;
  const int classes = TYRNLabelGeometryClasses(GDBGetLayerType(source, 0));
  if (classes < 0) return 0;
  for (int kind = 0; kind < 3; ++kind) {
    delete parameters[kind];
    parameters[kind] = (classes & (1 << kind)) ? MakeParameters(kind, this) : nullptr;
  }
  return 1;
}

void TYRNLabelManager::SetParameters(int kind, LabelStyleDesc* given) {
  // The given object is owned from here on and freed on every return, so the caller must not use
  // it afterwards. Its settings are copied into the present object, whose address does not change.
  std::unique_ptr<LabelStyleDesc> owned(given);
  LabelStyleDesc* present = GetParameters(kind);
  if (!present || !given) return;
  // With selectedOnly set, equal parameters are applied again too, since the selected shapes may
  // not have them yet.
  if (!present->Equals(*given) || selectedOnly) {
    changed = 1;
    present->Assign(*given);
    if (prepared && placers) placers->Replace(kind);
  }
}

void TYRNLabelManager::SetEditedLabelLayer(TYRNMapVectorLayer* layer) {
  labelMapLayer = layer;
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  // For a joined layer the primary layer is used, so that metadata is read from and written to
  // that layer's own segment.
  GDBLayer_t* primary = gdb && fp2type(GDBLayer2fp(gdb)) == GDB_FORMAT_JOIN ? GGJGetPrimaryLayer(gdb) : nullptr;
  labelGDBLayer = primary ? primary : gdb;
  if (labelGDBLayer) labelSegment = GDBLayer2Segment(labelGDBLayer);
}

// Works only on a joined label layer with a valid file handle; anything else is left unchanged.
void TYRNLabelManager::SetLabelTextField(const char* text, TYRNMapVectorLayer* labelLayer) {
  GDBLayer_t* gdb = labelLayer && text ? labelLayer->GetGDBLayer() : nullptr;
  if (!gdb || !IMPHandleValid(GDBLayer2fp(gdb)) || fp2type(GDBLayer2fp(gdb)) != GDB_FORMAT_JOIN) return;
  const int angle = GDBGetFieldIndex(gdb, "Label_Angle");
  // The angle field is set only if it exists and is not already the one in use.
  if (angle >= 0 && gdb->nAngleField != angle) GDBSetAngleField(gdb, "Label_Angle");
  GDBSetTextField(gdb, text);
  labelLayer->SendEvent(new LYRAttributeChangedEvent(labelLayer));
}

// ---- generation ----

GDBLayer_t* TYRNLabelManager::GetOrMakeLabelGDBLayer() {
  // Mode 2 works on labels that already exist, so it must not create a layer.
  if (mode == 2) return nullptr;
  if (labelGDBLayer) return labelGDBLayer;
  FILE* file = fileManager ? fileManager->GetLabelFile() : nullptr;
  if (!file) return nullptr;
  labelGDBLayer = GDBCreateLayer(file, NLSLookup("@LabelLayer:Label Vector"), "Label Layer", "");
  if (labelGDBLayer) labelSegment = GDBLayer2Segment(labelGDBLayer);
  return labelGDBLayer;
}

int TYRNLabelManager::Prepare() {
  if (!prepared) {
    if (!fileManager && gHooks.fileManager) {
      fileManager = gHooks.fileManager(this);
      if (fileManager)
        fileManager->AddCallback(WObjectDestroyEvent::Code, FileManagerGoneCB, EvImmediate, this, nullptr);
    }
    if (!fileManager) return 0;
  }
  // Runs even when prepared is set: Generate clears labelGDBLayer in mode 1, so each run needs a
  // new label layer while the placers and the writer are reused.
  GetOrMakeLabelGDBLayer();
  if (prepared) return 1;
  GDBLayer_t* source = SourceGDBLayer();
  const int classes = source ? TYRNLabelGeometryClasses(GDBGetLayerType(source, 0)) : -1;
  if (classes < 0) return 0;
  // Each helper is made only if missing, so a call after a partial failure carries on with what is
  // already there.
  if (!placers && gHooks.createPlacers) placers = gHooks.createPlacers(this, source, classes);
  if (!placers) return 0;
  if (!writer) writer = new LabelPlacer(placers, source);
  if (!copier) copier = new LayerLabelJoin;
  prepared = 1;
  return 1;
}

void TYRNLabelManager::UpdateLabels() {
  GDBLayer_t* labels = labelMapLayer ? labelMapLayer->GetGDBLayer() : nullptr;
  GDBLayer_t* source = SourceGDBLayer();
  if (!labels || !writer || !labelRST || !source) return;
  if (!parameters[0] && !parameters[1] && !parameters[2]) return;
  FILE* file = GDBLayer2fp(labels);
  // Takes the parameters of the given kind or, failing that, the first that exist. With only
  // parameters[0] set, kind 2 gets the point look; kind -1 goes straight to the first.
  auto lookOf = [&](int kind) -> ARTStyle_t* {
    LabelStyleDesc* look = kind >= 0 ? parameters[kind] : nullptr;
    for (int k = 0; !look && k < 3; ++k) look = parameters[k];
    return look ? look->GetTextStyle() : nullptr;
  };
  if (selectedOnly == 1) {
    // Each geometry kind of the selection with its own look.
    std::vector<int> ids[3];
    // Shape ids are sorted by geometry kind, so that LabelShapes can be called once per kind with
    // one look.
    for (int i = 0; i < source->nSelection; ++i)
      ids[KindOfShapeType(GDBGetShapeType(source, source->panSelection[i]))].push_back(source->panSelection[i]);
    for (int kind = 0; kind < 3; ++kind)
      if (ARTStyle_t* look = ids[kind].empty() ? nullptr : lookOf(kind))
        writer->LabelShapes(file, labelRST, look, ids[kind].data(), static_cast<int>(ids[kind].size()),
                            updateStyle ? 1 : 2, 0);
  } else if (updateStyle) {
    // Without a restriction to the selection, labels are touched only when updateStyle is set.
    if (ARTStyle_t* look = lookOf(-1)) writer->UpdateAll(file, labelRST, look);
  }
}

void TYRNLabelManager::PlaceLabels() {
  if (mode == 2) {
    UpdateLabels();
    return;
  }
  if (mode != 1 || !labelGDBLayer || !writer) return;
  // Generate has released the table in mode 1, so each run starts with a new one.
  if (!labelRST) {
    auto* table = new RSTIndirect(1, GetLabelName(), 0);
    table->CreateGroup("Label Styles", 0, 0);
    labelRST = table;
  }
  GDBLayer_t* source = SourceGDBLayer();
  if (!source || (!parameters[0] && !parameters[1] && !parameters[2])) return;
  std::vector<int> ids;
  // Labels either the source's selection or each of its shapes; GDBGetNext ends the walk with -1.
  if (selectedOnly == 1)
    ids.assign(source->panSelection, source->panSelection + source->nSelection);
  else
    for (int id = GDBGetFirst(source); id != -1; id = GDBGetNext(source, id)) ids.push_back(id);
  // Both fields must be there before the first label is made. If one cannot be added, no labels
  // are created.
  for (const char* field : {"SrcShapeId", "Label_Angle"})
    if (GDBGetFieldIndex(labelGDBLayer, field) < 0 && !AddLabelField(labelGDBLayer, field)) return;
  for (int id : ids) {
    LabelStyleDesc* look = parameters[KindOfShapeType(GDBGetShapeType(source, id))];
    // A shape whose own kind has no parameters takes the first ones that exist, as in
    // UpdateLabels.
    for (int kind = 0; !look && kind < 3; ++kind) look = parameters[kind];
    if (look && look->GetTextStyle()) writer->CreateLabel(id, labelGDBLayer, labelRST, look->GetTextStyle());
  }
  // Set after the loop, once each CreateLabel call has had the table to work with.
  GDBSetRepTable(labelGDBLayer, labelRST->GetREPStyleList());
}

void TYRNLabelManager::CreateLabelMapLayer() {
  if (!fileManager || labelSegment < 0) return;
  auto* layer = new TYRNMapVectorLayer(fileManager->GetLabelFileId(), labelSegment, nullptr, 0);
  layer->SetDescription("Label Layer");
  layer->SetName("Label_Layer");
  // Both flags are off before AddLayer, so the layer enters the map that way.
  layer->SetUserVisible(0);
  layer->SetDisplayable(0);
  labelMapLayer = layer;
  TYRNMapArea* area = sourceLayer ? sourceLayer->GetArea() : nullptr;
  TYRNMap* map = area ? area->GetMap() : nullptr;
  // Without a map the layer stays recorded in labelMapLayer, but gets no projection and no
  // observers.
  if (!map) return;
  const ProjInfo_t* projection = area->GetGeorefRef() ? area->GetGeorefRef()->GetProjectionRef() : nullptr;
  if (projection) {
    // GDBSetProjectionInfo takes a pointer it could write through, so it gets a copy and the
    // area's own projection stays as it is.
    ProjInfo_t copy = *projection;
    GDBSetProjectionInfo(labelGDBLayer, &copy);
  }
  map->AddLayer(layer, area, 1, 1, 0);
  // Comes after AddLayer because one of the observers watches the label layer's parent.
  AttachLabelObservers(layer, sourceLayer);
}

// Must run before Finish, which clears labelGDBLayer in mode 1: WriteLabelEntry writes nothing
// without that layer.
void TYRNLabelManager::WriteLabelMetadata() {
  char number[32];
  if (mode == 1) {
    GDBJoinInfo_t* joins = GDBReadJoins(labelGDBLayer);
    if (joins && joins[0].nJoin != -1) {
      // Type 5 is one that TYRNLabelGeometryClasses counts as points.
      GDBSetLayerType(labelGDBLayer, 5);
      WriteLabelEntry("LABEL_LAYER", "LABEL_LAYER");
      WriteLabelEntry("LAYER_FILE_NAME", joins[0].pszPath);
      std::snprintf(number, sizeof number, "%d", joins[0].nSegment);
      WriteLabelEntry("LAYER_SEG_NO", number);
    }
    if (joins) GDBDestroyJoinInfo(joins);
    if (labelName) WriteLabelEntry("LABEL_LAYER_NAME", labelName);
  }
  if (labelAttribute) WriteLabelEntry("LABEL_ATTRIBUTE", labelAttribute);
  for (int kind = 0; kind < 3; ++kind) {
    const LabelStyleDesc* p = parameters[kind];
    if (!p) continue;
    WriteOffsets(kKindPrefix[kind], p->GetOffsetX(), p->GetOffsetY());
    // Position and alignment along a line are kept for kind 1 only.
    if (kind != 1) continue;
    std::snprintf(number, sizeof number, "%d", p->GetLinePosition());
    WriteLabelEntry("LINE_POSITION", number);
    std::snprintf(number, sizeof number, "%d", p->GetLineAlignment());
    WriteLabelEntry("LINE_ALIGNMENT", number);
  }
  // Unlike the entries above, this goes on the source layer, so that the label file can be found
  // from there.
  if (mode == 1 && fileManager) SetSegmentEntry(SourceGDBLayer(), "LABEL_FILENAME", fileManager->GetLabelFileName());
}

void TYRNLabelManager::Finish() {
  if (mode != 1) return;
  // Moves on to the next default name, from "Label_1" to "Label_2" say. The metadata has been
  // written by now, so it keeps the name this run used.
  SetLabelNumber(labelNumber);
  changed = 0;
  labelGDBLayer = nullptr;
  ReleaseLabelRST();
  // Back in mode 0, a further Generate does nothing until the mode is set again. Mode 2 never gets
  // here and stays as it was.
  mode = 0;
}

// Runs one pass: mode 1 makes a new label layer, mode 2 updates existing labels, and other modes
// return 1 at once. Only a failed Prepare returns 0. The steps depend on their order, since
// placing needs the label layer from Prepare, and the metadata is written from the joins and needs
// the layer that Finish lets go.
int TYRNLabelManager::Generate(int /*flag*/) {
  if (mode != 1 && mode != 2) return 1;
  if (mode == 1) {
    changed = 0;
    // Forgetting the earlier layer makes Prepare create a new segment instead of adding to the
    // last one.
    labelGDBLayer = nullptr;
    ReleaseLabelRST();
  }
  if (!Prepare()) return 0;
  PlaceLabels();
  // The styles belong to the label segment: saved with the project, the
  // table is found in the label file again.
  if (mode == 1 && labelGDBLayer && fileManager)
    if (auto* table = dynamic_cast<RST*>(labelRST)) table->SetFileLink(fileManager->GetLabelFileId(), labelSegment);
  if (mode == 1) CreateLabelMapLayer();
  if (fileManager && labelMapLayer) fileManager->NoteLabelLayer(labelMapLayer);
  if (mode == 1 && copier) copier->Bind(labelGDBLayer, SourceGDBLayer());
  WriteLabelMetadata();
  Finish();
  return 1;
}

// ---- observers ----

void TYRNLabelManager::AttachLabelObservers(TYRNMapVectorLayer* labelLayer, TYRNMapVectorLayer* source) {
  if (!labelLayer || !source || !gHooks.createObserver) return;
  struct Row {
    const char* name;
    TYRNObject* watched;
    int code;
    EvPriority priority;
  };
  const Row rows[] = {
      {"TYRNLabelObsOnVisibChange", source, LYRVisibleChangedEvent::Code, EvLow},
      {"TYRNLabelObsOnFieldValueChange", source, JVectorChangeEvent::Code, EvNormal},
      {"TYRNLabelObsOnRemovedLayer", labelLayer->GetParent(), ARELayerRemovedEvent::Code, EvImmediate},
      {"TYRNLabelObsSavedProject", TYRNGetCurrentProject(), JPreSerializeEvent::Code, EvImmediate},
  };
  for (const Row& row : rows) {
    // The project or the label layer's parent may be missing; that row is skipped and the others
    // are still attached.
    if (!row.watched) continue;
    if (TYRNObserver* observer = gHooks.createObserver(labelLayer, row.name, row.watched))
      row.watched->Attach(observer, row.code, row.priority);
  }
}

void TYRNLabelManager::SetLabelAttribute(const char* field) {
  // Names are compared without regard to case, and the same name marks the manager unchanged.
  // Passing the stored pointer itself also ends here, before it would be freed.
  if (labelAttribute && field && strcasecmp(labelAttribute, field) == 0) {
    changed = 0;
    return;
  }
  std::free(labelAttribute);
  labelAttribute = field ? strdup(field) : nullptr;
  changed = 1;
}

void TYRNLabelManager::MakeDefaultName() {
  char text[32];
  // Number 3 gives "Label_3". The buffer has room for any int.
  std::snprintf(text, sizeof text, "Label_%d", labelNumber);
  std::free(labelName);
  labelName = strdup(text);
}

void TYRNLabelManager::SetLabelName(const char* name) {
  if (!name) {
    MakeDefaultName();
    return;
  }
  // Copied before the old name is freed, since the caller may pass the pointer it got from
  // GetLabelName.
  char* copy = strdup(name);
  std::free(labelName);
  labelName = copy;
}

void TYRNLabelManager::SetLabelNumber(int n) {
  // Stores the number after the one given, so 4 makes the name "Label_5". A name set earlier is
  // replaced.
  labelNumber = n + 1;
  MakeDefaultName();
}

// Makes the default name on demand. The pointer is good only until the name is next changed.
const char* TYRNLabelManager::GetLabelName() {
  if (!labelName) MakeDefaultName();
  return labelName;
}

void TYRNLabelManager::SetSelectedOnly(int value) {
  // A value of -1 is stored without marking a change.
  if (value != -1 && value != selectedOnly) changed = 1;
  selectedOnly = value;
}

const char* TYRNLabelManager::FetchLabelEntry(const char* key) const {
  if (!labelGDBLayer || !labelGDBLayer->fp) return nullptr;
  return GDBFetchMetaDataEntry(labelGDBLayer->fp, kVectorSegment, labelGDBLayer->nSegment, key);
}

// A missing entry and an offset of zero both give 0.0; ReadLabelNumber can tell them apart.
double TYRNLabelManager::GetOffsetParameter(const char* key) const {
  const char* value = FetchLabelEntry(key);
  return value ? std::atof(value) : 0.0;
}

int TYRNLabelManager::GetLinePosition() const {
  const char* value = FetchLabelEntry("LINE_POSITION");
  // 2 is the position used when the segment has no entry, just as GetLineAlignment falls back to
  // 3.
  return value ? std::atoi(value) : 2;
}

int TYRNLabelManager::GetLineAlignment() const {
  const char* value = FetchLabelEntry("LINE_ALIGNMENT");
  return value ? std::atoi(value) : 3;
}

void TYRNLabelManager::WriteLabelEntry(const char* key, const char* value) const {
  if (!labelGDBLayer || !labelGDBLayer->fp || !key) return;
  GDBDeleteMetaDataEntries(labelGDBLayer->fp, kVectorSegment, labelGDBLayer->nSegment, key, nullptr, 1);
  GDBSetMetaDataEntry(labelGDBLayer->fp, kVectorSegment, labelGDBLayer->nSegment, key, value);
}

void TYRNLabelManager::WriteOffsets(const char* prefix, double x, double y) const {
  char key[64];
  char value[64];
  for (int axis = 0; axis < 2; ++axis) {
    // The prefix "AREA" with offsets 1.5 and -2 writes AREA_OFFSET_X as "1.500000" and
    // AREA_OFFSET_Y as "-2.000000".
    std::snprintf(key, sizeof key, "%s_OFFSET_%c", prefix, axis ? 'Y' : 'X');
    std::snprintf(value, sizeof value, "%f", axis ? y : x);
    WriteLabelEntry(key, value);
  }
}

// Finds the map's manager by the child name its constructor gives it, and makes one if there is
// none, so repeated calls share a single manager per map. An object that is not a map gives null.
TYRNLabelManager* TYRNMap::GetLabelManager(TYRNObject* object) {
  auto* map = dynamic_cast<TYRNMap*>(object);
  if (!map) return nullptr;
  if (auto* own = dynamic_cast<TYRNLabelManager*>(map->GetNamedChild("TYRNLabelManager"))) return own;
  return new TYRNLabelManager(map);
}
