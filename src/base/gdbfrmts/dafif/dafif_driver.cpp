// The driver record of DAFIF data sets: a read-only vector data set of
// four layers over the record reader.
#include "base/gdbfrmts/dafif/dafif.h"

#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/openlayers.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"

namespace {

// The width of every field, in the order of DAFIFFieldNames.
const int kWidths[DAFIF_LAYER_COUNT][10] = {
    {7, 4, 38, 2, 4, 5, 1, 2, 6},
    {7, 6, 5, 5, 3, 5, 5, 5, 5, 6},
    {7, 4, 38, 2, 4, 5, 1, 6},
    {4, 4, 38, 8, 4, 4, 3, 6},
};
// Airports and runways share one name, so a name cannot tell these two layers apart; OwnerOf goes
// by the description, which differs for each kind.
const char* const kLayerNames[DAFIF_LAYER_COUNT] = {"AIRPORT", "AIRPORT", "HELIPORT", "NAVAID"};

struct DAFIFFileInfo {
  DAFIFFileInfo* next = nullptr;
  FILE* handle = nullptr;  // the directory's entry in the open-file table
  DAFIFDataSet* dataSet = nullptr;
  GDBLayer_t* layers[DAFIF_LAYER_COUNT] = {};
  // Each layer's reusable shape; the data access layer copies it.
  GDBShape shapes[DAFIF_LAYER_COUNT] = {};
};

DAFIFFileInfo* gFiles = nullptr;

// A successful Promote leaves the matching record at the head of the list, which is why the head
// is the answer and why Close may unlink gFiles itself.
DAFIFFileInfo* Find(const void* handle) { return handle && Promote(handle, &gFiles) ? gFiles : nullptr; }

// The data set and kind of a layer of ours; null for any other layer.
DAFIFFileInfo* OwnerOf(GDBLayer_t* layer, int* kind) {
  // The handle finds the file and the description gives the kind, but only the pointer comparison
  // at the end proves the layer is the one this file made. A layer with a changed description gets
  // null.
  if (!layer) return nullptr;
  DAFIFFileInfo* file = Find(layer->fp);
  if (!file) return nullptr;
  *kind = DAFIFLayerByDescription(layer->pszDescription);
  return *kind >= 0 && file->layers[*kind] == layer ? file : nullptr;
}

// The layer supplies the number of field values to free, so this has to run before the layer
// itself is freed.
void FreeShape(const GDBLayer_t* layer, GDBShape* shape) {
  if (shape->pasRecord)
    for (int i = 0; i < layer->nFields; i++) std::free(shape->pasRecord[i].s);
  std::free(shape->pasRecord);
  std::free(shape->pasVertices);
  *shape = GDBShape{};
}

void Release(DAFIFFileInfo* file) {
  for (int kind = 0; kind < DAFIF_LAYER_COUNT; kind++) {
    GDBLayer_t* layer = file->layers[kind];
    if (!layer) continue;
    // An error raised while unregistering is trapped here, so that the remaining layers, the data
    // set and the handle are still released.
    IMPTrapHere([&] { GDBUnregisterOpenLayer(file->handle, layer); });
    FreeShape(layer, &file->shapes[kind]);
    GDBLayerFree(layer);
  }
  DAFIFCloseDataSet(file->dataSet);
  if (file->handle) fpDealloc(file->handle);
  delete file;
}

// Segments count from 1 while kinds count from 0: airports are segment 1 and navaids segment 4.
// GetLayer undoes this by subtracting 1.
GDBLayer_t* MakeLayer(FILE* fp, DAFIFLayerKind kind, int count) {
  GDBLayer_t* layer = GDBLayerAlloc(fp);
  layer->nSegment = kind + 1;
  std::free(layer->pszName);
  layer->pszName = _HString(kLayerNames[kind]);
  std::free(layer->pszDescription);
  layer->pszDescription = _HString(DAFIFLayerDescription(kind));
  // Names and widths are matched by position, so a field added to DAFIFFieldNames needs its width
  // at the same place in kWidths, whose rows hold ten at most.
  const std::vector<const char*>& names = DAFIFFieldNames(kind);
  for (size_t i = 0; i < names.size(); i++)
    GDBDefineNewField(layer, names[i], nullptr, GDB_FIELD_STRING, nullptr,
                      GDBGenFieldFormat(GDB_FIELD_STRING, kWidths[kind][i], 0, 0));
  layer->nShapes = count;
  layer->bShapeCountValid = 1;
  return layer;
}

int Probe(const GDBTestInfo* probe) {
  return probe && probe->kind == GDB_PROBE_DIRECTORY && DAFIFHasFiles(probe->path) ? 1 : 0;
}

// The mode is ignored because the driver only reads. A directory that does not open returns null
// before anything has been allocated here.
FILE* Open(const char* path, const char* /*mode*/) {
  DAFIFDataSet* dataSet = DAFIFOpenDataSet(path);
  if (!dataSet) return nullptr;
  auto* file = new DAFIFFileInfo;
  file->dataSet = dataSet;
  file->handle = static_cast<FILE*>(fpAlloc(path, DAFIF_FORMAT, nullptr));
  for (int kind = 0; kind < DAFIF_LAYER_COUNT; kind++) {
    DAFIFLayer& reader = dataSet->layers[kind];
    file->layers[kind] = MakeLayer(file->handle, reader.kind, reader.count);
    GDBShape& shape = file->shapes[kind];
    // The zeroed memory matters: GetShape frees the old text of each field before storing a new
    // one, and at the first read that must be a null pointer. Two vertices are the most a
    // DAFIFShape holds.
    shape.pasRecord = static_cast<GDBField*>(std::calloc(DAFIFFieldNames(reader.kind).size(), sizeof(GDBField)));
    shape.pasVertices = static_cast<GDBVertex*>(std::calloc(2, sizeof(GDBVertex)));
  }
  file->next = gFiles;
  gFiles = file;
  return file->handle;
}

int Close(FILE* fp) {
  // The lines below count on this error not returning, since the head of the list would then be
  // some other file or null.
  if (!Find(fp)) IMPErrChar(11, IMP_ERROR, "fp", fp2name(fp));
  DAFIFFileInfo* file = gFiles;
  gFiles = file->next;
  Release(file);
  return 0;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  DAFIFFileInfo* file = Find(fp);
  if (!file || segment < 1 || segment > DAFIF_LAYER_COUNT) return nullptr;
  return file->layers[segment - 1];
}

// Starting from 0 the answers run 1, 2, 3, 4 and then -1.
int SegNext(FILE* /*fp*/, int layerType, int previous) {
  if (layerType != GDB_SEG_VECTOR) return -1;
  if (previous <= 0) return 1;
  return previous + 1 <= DAFIF_LAYER_COUNT ? previous + 1 : -1;
}

int GetProjectionInfo(GDBLayer_t* /*layer*/, ProjInfo_t* projection) { return DAFIFProjectionInfo(projection); }

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  int kind;
  DAFIFFileInfo* file = OwnerOf(layer, &kind);
  if (!file) return -1;
  // Ids start at 1, and both -1 and 0 ask for the first shape. With three shapes the walk is -1,
  // 1, 2, 3, -1.
  if (previous == -1) return file->dataSet->layers[kind].count > 0 ? 1 : -1;
  return previous >= 0 && previous < file->dataSet->layers[kind].count ? previous + 1 : -1;
}

// The shape returned belongs to the file record and is overwritten by the next successful read
// from the same layer. A failed read returns null and leaves the earlier contents as they were.
GDBShape* GetShape(GDBLayer_t* layer, int id) {
  int kind;
  DAFIFFileInfo* file = OwnerOf(layer, &kind);
  if (!file) return nullptr;
  const DAFIFShape* read = DAFIFReadShape(&file->dataSet->layers[kind], id);
  if (!read) return nullptr;
  GDBShape& shape = file->shapes[kind];
  for (size_t i = 0; i < read->values.size(); i++) {
    std::free(shape.pasRecord[i].s);
    shape.pasRecord[i].s = _HString(read->values[i].c_str());
  }
  shape.nVertices = read->vertexCount;
  for (int v = 0; v < read->vertexCount; v++)
    shape.pasVertices[v] = {read->vertices[v].x, read->vertices[v].y, read->vertices[v].z};
  return &shape;
}

}  // namespace

GDBInfo_s* DAFIFRegister() {
  GDBInfo_s* info = GDBRegister(DAFIF_FORMAT);
  if (!info) return nullptr;
  info->Open = Open;
  info->Test = Probe;
  info->Close = Close;
  info->GetLayer = GetLayer;
  info->GetNextShapeId = GetNextShapeId;
  info->GetShape = GetShape;
  info->SegNext = SegNext;
  info->GetProjectionInfo = GetProjectionInfo;
  std::strcpy(info->ShortName, "DAFI");
  info->Description = "DAFIF";
  GDBCaps_t& c = info->Caps;
  c.CapWord1 = c.CapWord3 = c.MaxChannels = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.CapWord19 = c.CapWord20 = 1;
  c.CapWord5 = c.CapWord6 = c.CanModifyShapes = c.UpdateModeDefault = c.CanModifyAttributes = c.NoImageCreate = 0;
  // ShapesHandedOver stays 0 because GetShape keeps ownership of its shape and Release frees it.
  c.CapWord14 = c.CapWord15 = c.ShapesHandedOver = c.CapWord23 = c.CapWord27 = c.CapWord28 = 0;
  return info;
}
