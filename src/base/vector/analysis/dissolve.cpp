// The dissolve base's members: the output layer chosen, made or taken from an existing file, fields added to the
// target, attribute groups, counted id lists, multi-part shape assembly, progress, and cleaning up a discarded file.
#include "base/vector/analysis/dissolve.h"

#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/topo/topology.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/gdb/vector/vectorcopy.h"
#include "base/gdbfrmts/dlg/dlg.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/tempnames.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "base/raster/layeroverlay.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/vector/analysis/aggregateshapes.h"
#include "base/vector/geometry/shapegroup.h"

namespace {

// A text with the layer name put in for its one "%s".
std::string Named(const char* pattern, const std::string& name) {
  // The pattern must contain "%s"; without it replace throws std::out_of_range.
  std::string out(pattern);
  out.replace(out.find("%s"), 2, name);
  return out;
}

// Appends one int to a counted list (count first), growing it.
int32_t* AppendToCountedList(int32_t* list, int32_t value) {
  // A null list counts as empty. Adding 12 to {2, 5, 9} gives {3, 5, 9, 12}; when memory runs out
  // the old list comes back unchanged, without the value.
  const int32_t n = list ? list[0] : 0;
  auto* grown = static_cast<int32_t*>(realloc(list, sizeof(int32_t) * (static_cast<size_t>(n) + 2)));
  if (!grown) return list;
  grown[0] = n + 1;
  grown[n + 1] = value;
  return grown;
}

void CopyGeoreferencing(FILE* from, FILE* to) {
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  GDBProjectionIO(from, 0, &projection);
  GDBProjectionIO(to, 1, &projection);
}

// A file without channels of the input's format, size and georeferencing.
FILE* CreateLike(FILE* in, const char* name) {
  FILE* fp = GDBCreate(fp2type(in), name, GDBChanXSize(in), GDBChanYSize(in), 0, 1, "");
  if (fp) CopyGeoreferencing(in, fp);
  return fp;
}

// A file the run made and cannot use is not left behind. A memory-resident
// data set goes when it is closed; deleting by its name would remove a
// disk file of the same name that is not ours.
void DeleteFileWeMade(FILE* fp, const std::string& name) {
  // The format is read first because fp can no longer be asked once it is closed.
  const int format = fp2type(fp);
  // Closing leaves the link records of the file's topologies behind.
  for (int kind : {GDB_TOPO_ARCS, GDB_TOPO_AREAS, GDB_TOPO_NODES})
    for (int seg = GDBTopoSegNext(fp, kind, 0); seg > 0; seg = GDBTopoSegNext(fp, kind, seg))
      if (GDBLayer_t* layer = GDBGetLayer(fp, seg))
        if (layer->psTopo) GDBUnlinkTopoLayers(layer);
  GDBClose(fp);
  if (format != GDB_FORMAT_MEMORY) GDBDelete(format, name.c_str());
}

}  // namespace

// Takes its own copies of the input and output definitions, so later changes through SetOutLayer
// do not reach the window state. The target stays unset until SetTargetFile needs a temporary
// file.
DLLayer::DLLayer(DLWindowState* state) : WindowState(state) {
  const LayerDef& in = state->InputLayer;
  const LayerDef& out = state->OutputLayer;
  InLayerDef.Set(in.GetFILEPtr(), in.GetType(), in.GetIndex(), 0);
  OutLayerDef.Set(out.GetFILEPtr(), out.GetType(), out.GetIndex(), 0);
  TargetLayerDef.Set(nullptr, -1, -1, 0);
  InputGDBLayer = InLayerDef.GetGDBLayer();
  ShapeCount = InputGDBLayer ? GDBGetNumShapes(InputGDBLayer) : 0;
  NewOutputLayer = state->OutputSegment == -1 ? 1 : 0;
  UseAllShapes = 1;
  // A selection that covers the whole layer is treated like no selection, which spares the
  // separate pass over unselected shapes in EachGroup.
  if (state->SelectedOnly == 1 && InputGDBLayer && GDBGetLayerSelectionCount(InputGDBLayer) != ShapeCount)
    UseAllShapes = 0;
}

// A replacement that was not finished leaves no temporary file behind, because discarding it is
// part of destruction.
DLLayer::~DLLayer() {
  DiscardTargetFile();
  delete Groups;
  delete Aggregator;
}

// Collects the field numbers of the definitions marked AGGR_BASED_ON. The array needs room for one
// number per definition, since nothing here checks its size.
int DLLayer::GetMatchedFields(int* fields, int* count) {
  *count = 0;
  for (const AttAggrDef& def : WindowState->InputLayer.GetAttDefs())
    if (def.GetAggrFunc() == AGGR_BASED_ON) fields[(*count)++] = def.GetFieldIndex();
  return *count > 0 ? 1 : 0;
}

// Builds the groups that EachGroup later walks. With all shapes in use the id list is ignored;
// otherwise a null list means the layer's selection, and count is then replaced too. Key fields
// take precedence over the style list, and with neither the shapes stay as SetShapeIds arranged
// them.
int DLLayer::GetAttrGroupData(const int* ids, int count) {
  delete Groups;
  Groups = new ShapeGroup();
  if (UseAllShapes == 1) {
    if (!Groups->SetShapeIds(InputGDBLayer, 0)) return 0;
  } else {
    if (!ids) {
      ids = GDBGetLayerSelectionRef(InputGDBLayer);
      count = GDBGetLayerSelectionCount(InputGDBLayer);
    }
    if (!Groups->SetShapeIds(InputGDBLayer, ids, count)) return 0;
  }
  // Sized by the definitions rather than the fields: each key is one of
  // them, whatever field number it names.
  std::vector<int> keys(WindowState->InputLayer.GetAttDefs().size() + 1);
  int keyCount = 0;
  if (GetMatchedFields(keys.data(), &keyCount)) return Groups->AttrGrouping(keys.data(), keyCount, nullptr, nullptr);
  if (WindowState->UseStyleList == 1 && WindowState->StyleList) return Groups->RSTGrouping(WindowState->StyleList);
  return 1;
}

// Classifies the run by comparing files first and layer numbers second. For an output in the
// input's own file, the input's number means in place, -1 means a new layer and any other number
// replaces that layer. Without an output file the run makes a new one.
DLOperateType DLLayer::GetOutFileType() {
  FILE* out = OutLayerDef.GetFILEPtr();
  if (!out) return DL_OP_NEW_FILE;
  // A layer still to be made has the georeferencing of its file.
  LayerDef compared = OutLayerDef;
  if (OutLayerDef.GetType() == LAYERDEF_VECTOR && !OutLayerDef.GetGDBLayer()) compared.Set(out, LAYERDEF_IMAGE, 1, 0);
  if (!LayerOverlay::IsCompataible(compared, InLayerDef)) return DL_OP_INVALID;
  const int number = OutLayerDef.GetIndex();
  if (out == InLayerDef.GetFILEPtr()) {
    if (number == InLayerDef.GetIndex()) return DL_OP_IN_PLACE;
    return number == -1 ? DL_OP_SAME_FILE_NEW_LAYER : DL_OP_SAME_FILE_REPLACE_LAYER;
  }
  return number == -1 ? DL_OP_OTHER_FILE_NEW_LAYER : DL_OP_OTHER_FILE_REPLACE_LAYER;
}

// Both shapes and attributes must be changeable, because a run writes both; a null file or an
// unknown format answers 0.
int DLLayer::IsFileToModify(FILE* fp) {
  const int format = fp ? fp2type(fp) : 0;
  if (format <= 0) return 0;
  const GDBInfo_s* info = GDBGetFormatInfo(format);
  if (!info) return 0;
  return info->Caps.CanModifyShapes == 1 && info->Caps.CanModifyAttributes == 1 ? 1 : 0;
}

// Creates the layer for one kind of output and records it in def. Topological arcs need two layers
// that refer to each other, and the arc layer is the one returned and recorded.
GDBLayer_t* DLLayer::AddVectorSegments(FILE* fp, DLOutLayerType kind, LayerDef& def) {
  if (kind == DL_OUT_RASTER || kind < DL_OUT_PLAIN || kind > DL_OUT_WHOLE_POLYGONS) return nullptr;
  const std::string& name = WindowState->LayerName;
  const char* description = WindowState->LayerDescription.c_str();
  GDBLayer_t* made = nullptr;
  GDBLayer_t* nodes = nullptr;
  switch (kind) {
    case DL_OUT_TOPO_ARCS:
      made = GDBCreateLayer(fp, Named("Arc-%s", name).c_str(), description, "");
      if (made) nodes = GDBCreateLayer(fp, Named("Node-%s", name).c_str(), description, "");
      if (made && nodes) {
        GDBAddField(made, "StartNodeId", GDB_FIELD_INTEGER, nullptr);
        GDBAddField(made, "EndNodeId", GDB_FIELD_INTEGER, nullptr);
        GDBAddField(nodes, "ArcIdList", GDB_FIELD_COUNTED_INT, nullptr);
        GDBSetLayerType(made, GDB_LTYPE_TOPO_ARCS);
        GDBSetLayerType(nodes, GDB_LTYPE_TOPO_NODES);
        GDBSetVectorLayerREF(made, "NODE_REF", nodes);
        GDBSetVectorLayerREF(nodes, "ARC_REF", made);
        // The link comes last, after both layers have their types and references; if it fails, the
        // whole creation counts as failed.
        if (!GDBLinkTopoLayers(made, nodes, nullptr)) made = nullptr;
      } else {
        made = nullptr;
      }
      break;
    case DL_OUT_ARCS:
      made = GDBCreateLayer(fp, Named("Arc-%s", name).c_str(), description, "");
      break;
    default:
      made = GDBCreateLayer(fp, name.c_str(), description, "");
      if (made && kind == DL_OUT_TOPO_NODES) GDBSetLayerType(made, GDB_LTYPE_TOPO_NODES);
      if (made && kind == DL_OUT_WHOLE_POLYGONS) GDBSetLayerType(made, GDB_LTYPE_WHOLE_POLYGONS);
      break;
  }
  if (!made) {
    // On failure CreateNewLayer deletes the file, so def must stop pointing at it; AbandonTarget
    // would otherwise close it a second time.
    def.Set(nullptr, LAYERDEF_VECTOR, -1, 0);
    return nullptr;
  }
  ProjInfo_t projection;
  InitProjInfo(&projection, 0);
  // Only a projection read from the input layer is passed on; without one the new layers are left
  // as they were created.
  if (InputGDBLayer && GDBGetProjectionInfo(InputGDBLayer, &projection)) {
    GDBSetProjectionInfo(made, &projection);
    if (nodes) GDBSetProjectionInfo(nodes, &projection);
  }
  def.Set(fp, LAYERDEF_VECTOR, GDBLayer2Segment(made), 0);
  return made;
}

// Makes a new file like the input, with either vector layers or one channel of the input's type.
// For raster output the returned layer is the table with the PixelValue field, while OutLayerDef
// names the channel.
GDBLayer_t* DLLayer::CreateNewLayer(DLOutLayerType kind) {
  FILE* in = InLayerDef.GetFILEPtr();
  const char* name = WindowState->OutputFileName.c_str();
  if (kind != DL_OUT_RASTER) {
    FILE* fp = CreateLike(in, name);
    if (!fp) return nullptr;
    GDBLayer_t* made = AddVectorSegments(fp, kind, OutLayerDef);
    if (!made) DeleteFileWeMade(fp, name);
    return made;
  }
  const int channelType = GDBChanType(in, InLayerDef.GetIndex());
  FILE* fp = GDBCreate(fp2type(in), name, GDBChanXSize(in), GDBChanYSize(in), 1, channelType, "BAND NOZERO");
  if (!fp) return nullptr;
  CopyGeoreferencing(in, fp);
  const int channel = GetChannelAdded(fp, LAYERDEF_IMAGE);
  char description[] = "New Layer";
  GDBChanDescIO(fp, 1, channel, description);
  GDBLayer_t* vector = GDBCreateLayer(fp, "Vector", WindowState->LayerDescription.c_str(), "");
  if (!vector || GDBAddField(vector, "PixelValue", GDB_FIELD_INTEGER, nullptr) < 0) {
    DeleteFileWeMade(fp, name);
    return nullptr;
  }
  // Set only after the table and its field exist, so a failure above leaves no definition pointing
  // at the deleted file.
  OutLayerDef.Set(fp, LAYERDEF_IMAGE, channel, 0);
  return vector;
}

// A layer supplied by the caller wins over creating one. Otherwise the old output definition is
// cleared first, so that nothing of it remains if creation fails.
GDBLayer_t* DLLayer::CreateOutputLayer(DLOutLayerType kind) {
  if (WindowState->ExistingOutputLayer) return WindowState->ExistingOutputLayer;
  // Never over a file the user already has.
  if (DKCheck(WindowState->OutputFileName.c_str())) return nullptr;
  SetOutLayer(nullptr, -1, InLayerDef.GetType(), 1);
  return CreateNewLayer(kind);
}

GDBLayer_t* DLLayer::GetOutLayer(DLOutLayerType kind) {
  switch (OperateType) {
    case DL_OP_IN_PLACE:
    case DL_OP_SAME_FILE_REPLACE_LAYER:
    case DL_OP_OTHER_FILE_REPLACE_LAYER:
      // Replacing runs write to the temporary target; the old layer stays untouched until
      // FinishReplacement.
      return TargetLayerDef.GetGDBLayer();
    case DL_OP_NEW_FILE:
      return CreateOutputLayer(kind);
    default:
      return OutLayerDef.GetGDBLayer();
  }
}

void DLLayer::SetOutLayer(FILE* fp, int number, int kind, int isNew) {
  OutLayerDef.Set(fp, kind, number, 0);
  NewOutputLayer = isNew;
}

// Prepares the place the result is written to, depending on the operation: a temporary file for a
// replacement, an added layer in an open file, or a new file. A type not listed, such as
// DL_OP_INVALID, gives 0.
int DLLayer::SetTargetFile(DLOperateType type, DLOutLayerType kind) {
  switch (type) {
    case DL_OP_IN_PLACE:
    case DL_OP_SAME_FILE_REPLACE_LAYER:
    case DL_OP_OTHER_FILE_REPLACE_LAYER: {
      // The result is made apart and copied over the old layers only once
      // it is complete.
      DiscardTargetFile();
      TempPath = IMPTempName();
      // The name's placeholder goes: a format may refuse to create over
      // an existing file.
      if (DKCheck(TempPath.c_str())) DKDelete(TempPath.c_str());
      TempFile = CreateLike(InLayerDef.GetFILEPtr(), TempPath.c_str());
      if (TempFile && AddVectorSegments(TempFile, kind, TargetLayerDef)) return 1;
      // Covers both failures, a file that could not be created and one whose layers could not be
      // made.
      DiscardTargetFile();
      return 0;
    }
    case DL_OP_SAME_FILE_NEW_LAYER:
    case DL_OP_OTHER_FILE_NEW_LAYER: {
      GDBLayer_t* made = AddVectorSegments(OutLayerDef.GetFILEPtr(), kind, OutLayerDef);
      if (!made) return 0;
      made->bDirectWrite = 1;
      return 1;
    }
    case DL_OP_NEW_FILE:
      return CreateNewLayer(kind) ? 1 : 0;
    default:
      return 0;
  }
}

// For images the channel count doubles as the number of the newest channel, since channels count
// from 1. Call it directly after the channel was added.
int DLLayer::GetChannelAdded(FILE* fp, int kind) {
  return kind == LAYERDEF_IMAGE ? GDBChanNum(fp) : GDBSegCount(fp, GDB_SEG_VECTOR);
}

// Vector segments are looked up first, so a number that is both a vector segment and a channel is
// reported as vector. When the answer is 0, kind is left unchanged.
int DLLayer::IsSegmentInFile(FILE* fp, int number, int* kind) {
  if (!fp || number == -1) return 0;
  if (GDBSegExist(fp, GDB_SEG_VECTOR, number)) {
    *kind = LAYERDEF_VECTOR;
    return 1;
  }
  if (number >= 1 && number <= GDBChanNum(fp)) {
    *kind = LAYERDEF_IMAGE;
    return 1;
  }
  return 0;
}

// Chooses an output in an existing file. A segment of the input's kind is taken over, a number
// that does not exist creates a vector layer for vector input, and anything else clears the file.
// For a raster channel the return is null even on success; OutLayerDef tells the difference.
GDBLayer_t* DLLayer::SetLayerFromExistingFile(FILE* fp, int number) {
  const bool rasterInput = InLayerDef.GetType() == LAYERDEF_IMAGE;
  int kind = 0;
  if (IsSegmentInFile(fp, number, &kind)) {
    if (kind == InLayerDef.GetType()) {
      if (fp != InLayerDef.GetFILEPtr() || rasterInput) {
        SetOutLayer(fp, number, kind, 0);
        return kind == LAYERDEF_VECTOR ? OutLayerDef.GetGDBLayer() : nullptr;
      }
      GDBLayer_t* layer = GDBGetLayer(fp, number);
      GDBTopoLink* topo = InputGDBLayer ? InputGDBLayer->psTopo : nullptr;
      // Writing into a layer of the input's own topology would change the input's arcs, areas or
      // nodes during the run, so such a layer is refused.
      const bool ownTopology =
          topo && layer && (layer == topo->psArcLayer || layer == topo->psAreaLayer || layer == topo->psNodeLayer);
      if (layer && !ownTopology) {
        SetOutLayer(fp, number, LAYERDEF_VECTOR, 0);
        return layer;
      }
    }
  } else if (!rasterInput && fp) {
    GDBLayer_t* made = GDBCreateLayer(fp, WindowState->LayerName.c_str(), WindowState->LayerDescription.c_str(), "");
    if (made) {
      SetOutLayer(fp, GDBLayer2Segment(made), LAYERDEF_VECTOR, 1);
      return made;
    }
  }
  // Reached for a segment of the wrong kind, a refused layer or a failed creation; without a file,
  // GetOutFileType will later choose a new one.
  OutLayerDef.SetFILEPtr(nullptr);
  NewOutputLayer = 0;
  return nullptr;
}

void DLLayer::DeleteMetaEntry(FILE* fp, int number, const char* key) {
  if (GDBFetchMetaDataEntry(fp, GDB_SEG_VECTOR, number, key))
    GDBDeleteMetaDataEntries(fp, GDB_SEG_VECTOR, number, key, nullptr, 1);
}

int DLLayer::CopyLayer(FILE* source, int sourceNumber, FILE* destination, int destinationNumber) {
  // The caller learns whether the copy is whole: a replacement must not
  // go on over a half-copied layer.
  IMPFatalScope trappable(0);
  const GDBVectorCpOps none{};
  return GDBVectorCp(source, sourceNumber, destination, destinationNumber, &none, 0) > 0 ? 1 : 0;
}

int DLLayer::AddNewFieldsToTargetLayer(GDBLayer_t* target, GDBLayer_t* source, std::map<int, int>& fieldMap) {
  // Target fields that are already mapped are off limits, so two source fields do not end up in
  // the same target field.
  std::set<int> taken;
  for (const auto& entry : fieldMap) taken.insert(entry.second);
  const int sourceFields = GDBGetNumFields(source);
  for (int f = 0; f < sourceFields; ++f) {
    const char* name = GDBGetFieldName(source, f);
    // An aggregated name such as "SUM(POP)" matches on the part its
    // parentheses allow; a span too short for that falls back to the name.
    size_t length = strlen(name);
    const char* open = strchr(name, '(');
    const char* close = open ? strchr(open, ')') : nullptr;
    if (close && close - open > 3) length = static_cast<size_t>(close - open - 3);
    int match = -1;
    const int targetFields = GDBGetNumFields(target);
    for (int t = 0; t < targetFields && match < 0; ++t)
      if (!taken.count(t) && strncasecmp(name, GDBGetFieldName(target, t), length) == 0) match = t;
    if (match < 0) {
      match = GDBAddField(target, name, GDBGetFieldType(source, f), nullptr);
      // A field that cannot be added gets no map entry, and the remaining fields are still
      // handled.
      if (match < 0) continue;
      GDBDefn* added = GDBGetFieldDefn(target, match);
      const GDBDefn* from = GDBGetFieldDefn(source, f);
      if (added && from && from->pszFormat) {
        free(added->pszFormat);
        // The target field gets its own copy of the format, because each definition frees its own
        // string.
        added->pszFormat = strdup(from->pszFormat);
      }
    }
    taken.insert(match);
    fieldMap[f] = match;
  }
  return 1;
}

int DLLayer::BeginProcessMonitor(const char* message) {
  PMStartProcess();
  return WindowState->Progress(0.0, NLSLookup(message), WindowState->ProgressData);
}

// Without progress data the run goes on unmonitored and 1 is returned. With data but no function,
// or when the first call asks to stop, the answer is 0.
int DLLayer::StartProcessMonitor(const char* message) {
  MonitorActive = 0;
  if (!WindowState->ProgressData) return 1;
  if (!WindowState->Progress || !BeginProcessMonitor(message)) return 0;
  ProgressDone = ProgressStep = 0;
  MonitorActive = 1;
  return 1;
}

int DLLayer::AdvanceProcessMonitor(int units, const char* message) {
  if (MonitorActive != 1 || ShapeCount <= 0) return 1;
  ProgressDone += units;
  const double fraction = static_cast<double>(ProgressDone) / static_cast<double>(ShapeCount);
  const int step = static_cast<int>(fraction * 20.0);
  if (step <= ProgressStep) return 1;
  if (!WindowState->Progress(fraction, NLSLookup(message), WindowState->ProgressData)) {
    MonitorActive = 0;
    return 0;
  }
  ProgressStep = step;
  return 1;
}

int DLLayer::GetTotalVertexNum(GDBLayer_t* layer, const int* ids, int count, int* total, int* largest) {
  *total = 0;
  if (largest) *largest = 0;
  for (int k = 0; k < count; ++k) {
    // Reset for each shape, so a shape without vertices does not inherit the previous count.
    int n = 0;
    GDBGetVerticesRef(layer, ids[k], &n);
    *total += n;
    if (largest && n > *largest) *largest = n;
  }
  return 1;
}

// Drops the shape's old vertices and ring list and reserves zeroed memory for new ones. nVertices
// starts at 0 although space is reserved, because DLAddRingToShape uses it as the place to append.
int DLLayer::AllocShapeVertexMem(GDBShape* shape, int vertexCount, int partCount) {
  free(shape->pasVertices);
  shape->pasVertices =
      vertexCount > 0 ? static_cast<GDBVertex*>(calloc(static_cast<size_t>(vertexCount), sizeof(GDBVertex))) : nullptr;
  shape->nVertices = 0;
  if (shape->pasRecord) {
    GDBField& rings = shape->pasRecord[RingIndex];
    free(rings.l);
    rings.l = static_cast<int32_t*>(calloc(static_cast<size_t>(partCount < 0 ? 0 : partCount) + 2, sizeof(int32_t)));
  }
  return 1;
}

// Appends a ring and lists its start, except for the first ring, whose start at 0 is implied.
// Rings of 5, 4 and 6 vertices give the list {2, 5, 9} and 15 vertices.
int DLLayer::DLAddRingToShape(GDBShape* shape, const GDBVertex* vertices, int count) {
  if (count <= 0) return 1;
  // Must come before nVertices grows, since the old total is the index where the new ring begins.
  if (shape->nVertices > 0 && shape->pasRecord)
    shape->pasRecord[RingIndex].l = AppendToCountedList(shape->pasRecord[RingIndex].l, shape->nVertices);
  const size_t total = static_cast<size_t>(shape->nVertices) + static_cast<size_t>(count);
  auto* grown = static_cast<GDBVertex*>(realloc(shape->pasVertices, total * sizeof(GDBVertex)));
  if (!grown) return 0;
  memcpy(grown + shape->nVertices, vertices, static_cast<size_t>(count) * sizeof(GDBVertex));
  shape->pasVertices = grown;
  shape->nVertices = static_cast<int32_t>(total);
  return 1;
}

// The caller frees the array, which has one slot to spare so that it is not of size 0. The walk
// also stops at ShapeCount, the number the array was sized for.
int DLLayer::GetUnSelectedShapeIds(int** ids) {
  *ids = static_cast<int*>(malloc(sizeof(int) * (static_cast<size_t>(ShapeCount) + 1)));
  int n = 0;
  for (int id = GDBGetNext(InputGDBLayer, -1); id >= 0 && n < ShapeCount; id = GDBGetNext(InputGDBLayer, id))
    if (!GDBIsShapeSelected(InputGDBLayer, id)) (*ids)[n++] = id;
  return n;
}

// Returns the keys of UnusedIds in an array that the caller has to free.
int DLLayer::GetUnUsedShapeIds(int** ids) {
  *ids = static_cast<int*>(malloc(sizeof(int) * (UnusedIds.size() + 1)));
  int n = 0;
  for (const auto& entry : UnusedIds) (*ids)[n++] = entry.first;
  return n;
}

// Can be called repeatedly: file and path are cleared, so a second call finds nothing to remove.
// An open file is closed and deleted, while a path without an open file is only removed from disk.
void DLLayer::DiscardTargetFile() {
  if (TempFile)
    DeleteFileWeMade(TempFile, TempPath);
  else if (!TempPath.empty() && DKCheck(TempPath.c_str()))
    DKDelete(TempPath.c_str());
  TempFile = nullptr;
  TempPath.clear();
  TargetLayerDef.Set(nullptr, -1, -1, 0);
}

// Last step of a replacing run. The old layers are touched only if the result is complete and the
// target layer exists; otherwise the temporary file goes and null is returned.
GDBLayer_t* DLLayer::FinishReplacement(int kind, int complete) {
  // A result that lacks shapes must never take the old layers' place.
  if (!complete || !TargetLayerDef.GetGDBLayer()) {
    DiscardTargetFile();
    return nullptr;
  }
  return ReplaceOldLayers(kind) ? OutLayerDef.GetGDBLayer() : nullptr;
}

// Undoes what BuildNodesInMemory set up. The topology record must forget the nodes before the file
// that holds them is closed, or it would keep a pointer to a closed layer.
int DLLayer::ReleaseNodeLayer(FILE* fp, GDBLayer_t* layer) {
  if (GDBTopoLink* topo = layer ? layer->psTopo : nullptr) {
    // The area layer shares this record, so it forgets the nodes too.
    topo->psNodeLayer = nullptr;
    topo->nNodeArcListField = -1;
  }
  if (fp) GDBClose(fp);
  return 1;
}

GDBLayer_t* DLLayer::AddRasterChannel(FILE* fp, int channelType) {
  GDBSync(fp);
  const int before = GDBChanNum(fp);
  GDBChanAdd(fp, channelType, 1, nullptr);
  // Success is judged by the channel count having grown.
  if (GDBChanNum(fp) <= before) return nullptr;
  const int channel = GetChannelAdded(fp, LAYERDEF_IMAGE);
  char description[GDB_DESCRIPTION_SIZE] = "";
  GDBChanDescIO(InLayerDef.GetFILEPtr(), 0, InLayerDef.GetIndex(), description);
  GDBChanDescIO(fp, 1, channel, description);
  // A unique description tells this table apart from others of the file;
  // the placeholder file that reserved the name is not kept.
  std::string unique = IMPTempName();
  if (DKCheck(unique.c_str())) DKDelete(unique.c_str());
  // The length test avoids an unsigned wrap: a name of four characters or fewer becomes empty
  // instead of keeping its full length.
  unique = unique.substr(0, unique.size() > 4 ? unique.size() - 4 : 0).substr(0, 83);
  GDBLayer_t* table = GDBCreateLayer(fp, WindowState->LayerName.c_str(), unique.c_str(), "");
  if (!table) return nullptr;
  const int field = GDBAddField(table, "PixelValue", GDB_FIELD_INTEGER, nullptr);
  if (field < 0) return nullptr;
  // Ties the pixel values of the new channel to the PixelValue field of the table, which is what
  // connects the two.
  GDBRasterAddJoin(fp, channel, table, field);
  OutLayerDef.Set(fp, LAYERDEF_IMAGE, channel, 0);
  return table;
}

// Runs the checks before anything is created: an existing output layer gets its topology linked,
// then the shapes are grouped, the operation is classified and the file's abilities are tested.
// Only then does SetTargetFile make files or layers, so an earlier failure leaves none to clean
// up.
int DLLayer::PrepareRun(DLOutLayerType kind, const int* ids, int count) {
  FILE* out = OutLayerDef.GetFILEPtr();
  const int number = OutLayerDef.GetIndex();
  if (out && number > 0) {
    if (GDBLayer_t* existing = GDBGetLayer(out, number)) {
      // The link call takes arcs, nodes and areas in that order, so each case puts the existing
      // layer in its own position.
      switch (GDBIsTopoLayer(existing)) {
        case GDB_TOPO_ARCS:
          GDBLinkTopoLayers(existing, nullptr, nullptr);
          break;
        case GDB_TOPO_AREAS:
          GDBLinkTopoLayers(nullptr, nullptr, existing);
          break;
        case GDB_TOPO_NODES:
          GDBLinkTopoLayers(nullptr, existing, nullptr);
          break;
        default:
          break;
      }
    }
  }
  if (!GetAttrGroupData(ids, count)) return 0;
  OperateType = GetOutFileType();
  if (OperateType == DL_OP_INVALID) return 0;
  // A new file is exempt, as it does not exist yet and has no format to ask.
  if (OperateType != DL_OP_NEW_FILE && !IsFileToModify(OutLayerDef.GetFILEPtr())) return 0;
  return SetTargetFile(OperateType, kind);
}

void DLLayer::AbandonTarget() {
  if (WritesThroughTemporary()) {
    DiscardTargetFile();
  } else if (OperateType == DL_OP_NEW_FILE && OutLayerDef.GetFILEPtr()) {
    // Only the run holds the new file; the input's file and another file
    // the user has open stay open.
    GDBClose(OutLayerDef.GetFILEPtr());
    OutLayerDef.Set(nullptr, LAYERDEF_VECTOR, -1, 0);
  }
  // Otherwise CreateOutputLayer would hand out this old layer again on the next run.
  if (WindowState) WindowState->ExistingOutputLayer = nullptr;
}

// Calls take once per nonempty group with single 0, then, if only a selection is in use, once per
// unselected shape with single 1. A 0 from take ends the walk and is returned. GetAttrGroupData
// must have built the groups before.
int DLLayer::EachGroup(const std::function<int(const int* ids, int count, int single)>& take) {
  const int groupCount = Groups->GetNumberGroups();
  Groups->MoveToFirstGroup();
  for (int g = 0; g < groupCount; ++g) {
    int* ids = nullptr;
    const int count = Groups->GetShapeIdArray(&ids);
    const int ok = count <= 0 || take(ids, count, 0);
    // The ids belong to this loop and are freed after each call, so take must copy what it wants
    // to keep.
    free(ids);
    if (!ok) return 0;
    if (!Groups->MoveToNextGroup()) break;
  }
  if (UseAllShapes != 0) return 1;
  int* unselected = nullptr;
  const int n = GetUnSelectedShapeIds(&unselected);
  int ok = 1;
  for (int k = 0; k < n && ok; ++k) ok = take(&unselected[k], 1, 1);
  free(unselected);
  return ok;
}

// Builds the node layer of the arcs in a memory-resident file and returns that file. The caller
// hands it back through ReleaseNodeLayer, which also clears the arcs' reference to the nodes.
FILE* DLLayer::BuildNodesInMemory(GDBLayer_t* arcs) {
  FILE* fp = GDBCreate(GDB_FORMAT_MEMORY, "InMemory", 512, 512, 0, 1, "");
  if (!fp) return nullptr;
  GDBLayer_t* nodes = nullptr;
  // A node layer alone is not enough: the arcs' topology record must point to exactly this layer,
  // otherwise everything is released and null returned.
  if (!DLGDBTopoBuildNodes(arcs, fp, 0, &nodes, nullptr) || !nodes || !arcs->psTopo ||
      arcs->psTopo->psNodeLayer != nodes) {
    ReleaseNodeLayer(fp, arcs);
    return nullptr;
  }
  return fp;
}
