// The DVOF driver: files recognised by their name, one layer of four text
// fields over the records, shapes read by position into one reusable shape.
#include "base/gdbfrmts/dvof/dvof.h"

#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/openlayers.h"
#include "base/gdbfrmts/common/featurelayer.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/paths.h"
#include "base/low/promote.h"
#include "base/low/vocabulary.h"

namespace {

// Serves point files through the driver record that DVOFRegister fills. Open builds the layer, its
// text fields and one shape, and links them into a list of open files; later calls look their file
// up by handle, and Find brings the match to the head of that list. Shape ids start at 1 and map
// straight onto record positions, so GetShape needs no index and no earlier read. The shape it
// returns belongs to the file: the next read overwrites it and Close frees it with the layer.
struct Field {
  const char* name;
  int offset;
  int width;
};
// Open defines the layer's fields in this order and GetShape fills them by the same index. One
// byte lies between neighbours: ID takes bytes 0 to 10, TYPE 12 to 25, LATITUDE 27 to 33 and
// LONGITUDE 35 to 42.
const Field kFields[] = {{"ID", 0, 11}, {"TYPE", 12, 14}, {"LATITUDE", 27, 7}, {"LONGITUDE", 35, 8}};
constexpr int kFieldCount = 4;

struct DVOFFileInfo {
  DVOFFileInfo* next = nullptr;
  FILE* handle = nullptr;  // the open file
  GDBLayer_t* layer = nullptr;
  GDBShape* shape = nullptr;  // reused by every read; the data access layer copies it
  int lastShape = 0;          // 0 before the first read
};

DVOFFileInfo* gFiles = nullptr;

// A match is left at the head of gFiles, which Close relies on when it unlinks the head.
DVOFFileInfo* Find(const void* handle) { return handle && Promote(handle, &gFiles) ? gFiles : nullptr; }

DVOFFileInfo* OwnerOf(const GDBLayer_t* layer) {
  DVOFFileInfo* file = layer ? Find(layer->fp) : nullptr;
  return file && file->layer == layer ? file : nullptr;
}

// A character that is no digit counts as zero but still shifts the value: " 73" gives 73 and "1 3"
// gives 103.
int Digits(const char* text, int count) {
  int value = 0;
  for (int i = 0; i < count; i++) value = value * 10 + (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0);
  return value;
}

// Only the file's own name tells the format; the content is not looked at.
int Probe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path) return 0;
  const char* name = IMPExtractFilenameRef(probe->path, IMP_PATH_HOST);
  if (!name) return 0;
  const bool dvof = std::strstr(name, "DVOF") || std::strstr(name, "dvof");
  const bool dat = std::strstr(name, "dat") || std::strstr(name, "DAT");
  return dvof && dat ? 1 : 0;
}

void Release(DVOFFileInfo* file) {
  if (file->layer) {
    // Unregistering needs the handle, so it comes before the file is closed; the trap keeps an
    // error here from skipping the frees below.
    IMPTrapHere([&] { GDBUnregisterOpenLayer(file->handle, file->layer); });
    GDBShapeFree(file->layer, file->shape);
    GDBLayerFree(file->layer);
  }
  if (file->handle) DKClose(file->handle);
  delete file;
}

FILE* Open(const char* path, const char* /*mode*/) {
  return IMPTrapValue<FILE*>(nullptr, [&]() -> FILE* {
    FILE* fp = DKOpen(path, DVOF_FORMAT, "r");
    if (!fp) return nullptr;
    auto* file = new DVOFFileInfo;
    file->handle = fp;
    file->next = gFiles;
    gFiles = file;
    GDBLayer_t* layer = GDBLayerAlloc(fp);
    file->layer = layer;
    layer->nSegment = 1;
    std::free(layer->pszName);
    layer->pszName = _HString("DVOF");
    std::free(layer->pszDescription);
    layer->pszDescription = _HString("DVOF");
    for (const Field& f : kFields)
      GDBDefineNewField(layer, f.name, nullptr, GDB_FIELD_STRING, nullptr,
                        GDBGenFieldFormat(GDB_FIELD_STRING, f.width, 0, 0));
    const int64_t size = DKSize(path);
    // Only whole records count: a file of 250 bytes has 2 shapes, and its last 48 bytes are
    // ignored.
    layer->nShapes = size > 0 ? static_cast<int>(size / DVOF_RECORD_SIZE) : 0;
    layer->bShapeCountValid = 1;
    file->shape = GDBShapeAlloc(layer);
    return fp;
  });
}

int Close(FILE* fp) {
  if (!Find(fp)) return 0;
  DVOFFileInfo* file = gFiles;
  gFiles = file->next;
  Release(file);
  return 0;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  DVOFFileInfo* file = Find(fp);
  return file && segment == 1 ? file->layer : nullptr;
}

int SegNext(FILE* fp, int layerType, int previous) {
  if (!Find(fp) || layerType != GDB_SEG_VECTOR) return -1;
  return previous <= 0 ? 1 : -1;
}

// With 3 shapes, -1 leads to 1, 1 to 2, 2 to 3, and 3 ends the walk with -1.
int GetNextShapeId(GDBLayer_t* layer, int previous) {
  if (!OwnerOf(layer)) return -1;
  if (previous == -1) return layer->nShapes > 0 ? 1 : -1;
  return previous >= 0 && previous < layer->nShapes ? previous + 1 : -1;
}

GDBShape* GetShape(GDBLayer_t* layer, int id) {
  DVOFFileInfo* file = OwnerOf(layer);
  if (!file || id < 1) return nullptr;
  char record[DVOF_RECORD_SIZE + 1] = {};
  // Record 3 starts at byte 2 * 101 = 202; a read that comes back short gives no shape.
  if (DKRead(file->handle, record, int64_t{id - 1} * DVOF_RECORD_SIZE, DVOF_RECORD_SIZE) != DVOF_RECORD_SIZE) {
    file->lastShape = 0;
    return nullptr;
  }
  file->lastShape = id;
  GDBShape* shape = file->shape;
  for (int i = 0; i < kFieldCount; i++) {
    std::free(shape->pasRecord[i].s);
    // The extra zeroed byte terminates the text, since the record's fields carry no terminator of
    // their own.
    shape->pasRecord[i].s = static_cast<char*>(std::calloc(kFields[i].width + 1, 1));
    std::memcpy(shape->pasRecord[i].s, record + kFields[i].offset, kFields[i].width);
  }
  std::free(shape->pasVertices);
  shape->pasVertices = static_cast<GDBVertex*>(std::calloc(1, sizeof(GDBVertex)));
  shape->nVertices = 1;
  // "0731530W" is read as 73 + 15/60 + 30/3600, about 73.2583, and the W makes it negative.
  shape->pasVertices[0].x = DVOFReadAngle(record + 35, 3, 'W');
  shape->pasVertices[0].y = DVOFReadAngle(record + 27, 2, 'S');
  shape->pasVertices[0].z = 0;
  return shape;
}

int GetProjectionInfo(GDBLayer_t*, ProjInfo_t* projection) { return LongLatLayerProjection(projection); }

}  // namespace

double DVOFReadAngle(const char* text, int degreeDigits, char negative) {
  const double value =
      Digits(text, degreeDigits) + Digits(text + degreeDigits, 2) / 60.0 + Digits(text + degreeDigits + 2, 2) / 3600.0;
  return text[degreeDigits + 4] == negative ? -value : value;
}

GDBInfo_s* DVOFRegister() {
  GDBInfo_s* info = GDBRegister(DVOF_FORMAT);
  if (!info) return nullptr;
  info->Test = Probe;
  info->Open = Open;
  info->Close = Close;
  info->GetLayer = GetLayer;
  info->GetNextShapeId = GetNextShapeId;
  info->GetShape = GetShape;
  info->SegNext = SegNext;
  info->GetProjectionInfo = GetProjectionInfo;
  std::strcpy(info->ShortName, "DVOF");
  info->Description = "DVOF";
  FeatureLayerCaps(info->Caps);
  return info;
}
